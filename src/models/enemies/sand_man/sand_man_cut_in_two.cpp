// The death of a soldier cut in two (actions 74 and 76): the soldier keeps
// playing one half, a copy of the designer's half template plays the other,
// both dissolve as sand when the pelvis carries the disintegration modifier,
// and the soldier then dies.
#include "ai/library/ai_act.h"
#include "ai/library/ai_ani.h"
#include "ai/library/ai_col.h"
#include "ai/library/ai_geo.h"
#include "ai/library/ai_mdf.h"
#include "ai/library/ai_model.h"
#include "ai/library/ai_obj.h"
#include "ai/library/ai_snd.h"
#include "ai/library/ai_time.h"
#include "ai/library/ai_vcr.h"
#include "models/managers/actor_list/actor_list.h"
#include "models/managers/actor_models/actor_models.h"
#include "models/enemies/sand_man/sand_man.h"
#include "models/enemies/sand_man/sand_man_fight.h"
#include "models/enemies/sand_man/sand_man_refs.h"
#include "models/enemies/sand_man/sand_man_vars.h"
#include "models/mechanisms/vcr_control/vcr_control.h"
#include "models/camera/view_object/view_object.h"
#include "models/managers/actor_list/actor_list_queries.h"
#include "models/managers/spawner/spawner.h"

using namespace SandManVar;
using sandman::Soldier;
using V = MATH_tdst_Vector;

namespace {

constexpr u32 kCutSound = 0xF0030108u;
constexpr i32 kType23 = 23, kType24 = 24;

// What each side of the cut hides, switches off and plays.
struct CutSide {
  i32 side;
  i32 soldierShape, halfShape;
  i32 soldierMaterials[2], halfMaterials[2];
  i32 soldierAction, halfAction;
  i32 soldierSetting, halfSetting;
};
// Row 5 reads: the soldier hides shape 3 and layers 11 and 9, plays action 74 and dissolves with
// setting 4; the half hides shape 2 and layers 12 and 10, plays action 1 and uses setting 3. In
// each row the two sides switch off different layers.
constexpr CutSide kSides[] = {
    {3, 3, 2, {11, 9}, {12, 10}, 76, 3, 4, 3},
    {5, 3, 2, {11, 9}, {12, 10}, 74, 1, 4, 3},
    {1, 1, 0, {11, 12}, {9, 10}, 75, 2, 2, 1},
    {2, 1, 0, {11, 12}, {9, 10}, 75, 2, 2, 1},
};

float Dot(const V& a, const V& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

// Some running actions force side 3 whatever the attacker's direction. This reads i_Action, so it
// has to run before StartHalves sets the death action.
i32 ChooseSide(const Soldier& s) {
  switch (s.Int(i_Action) & 0xFFFF) {
    case 25:
    case 76:
    case 120:
    case 121:
    case 122:
      return 3;
    default:
      break;
  }
  const float d = Dot(s.Vec(v_Sight), s.Vec(v_ToAttacker));
  // 0.866025 is the cosine of 30 degrees. With vectors of length 1, an attacker within 30 degrees
  // of straight ahead or straight behind gives side 5. Otherwise the sign decides: -0.5 gives 1,
  // while 0.5 and 0 give 2.
  if (d > 0.866025f || -d > 0.866025f) return 5;
  return d < 0.0f ? 1 : 2;
}

// A side without a row falls back to the last one, so the reference returned is valid for any
// input.
const CutSide& SideRow(i32 side) {
  for (const CutSide& c : kSides)
    if (c.side == side) return c;
  return kSides[3];
}

// First stage, run once: it prepares the second half but leaves it hidden. The chosen side and
// both new objects are kept in the soldier's variables, because StartHalves runs on a later call
// and reads them from there.
void Split(const Soldier& s) {
  const sandman::Refs& r = sandman::References();
  s.SetInt(i_BehaviorClass, 64);
  ActorList_CountEvent(r.actorList);
  const i32 side = ChooseSide(s);
  s.SetInt(i_HurtDirection, side);
  // A half left from before is reported, then its reference is overwritten below.
  if (OBJ_tdst_GameObject* old = s.Obj(o_Linked)) AI_ModelErrorReport("SandMan_bhv_CutInTwo", old);
  const V at = s.Vec(v_Position);
  OBJ_tdst_GameObject* self = s.Obj(o_Self);
  OBJ_tdst_GameObject* half = AI_EvalFunc_OBJDuplicate_C(s.Obj(o_HalfTemplate), &at, self);
  MOD_SetObjectWord(s.v, o_Linked, plat::PtrToWord(half));
  AI_EvalFunc_OBJCopyMatrix_C(half, self);
  AI_EvalFunc_COLSetZDEMatrixPos_C(half, &at);
  // Hidden until StartHalves has removed the parts that this half must not show.
  AI_EvalFunc_OBJHide_C(half, 1);
  AI_EvalFunc_OBJMoveToGlobalWorld_C(half);
  AI_EvalFunc_OBJSetUserFlags_C(half, 2, 0);
  OBJ_tdst_GameObject* halfPelvis = AI_EvalFunc_ANIGetBoneByChannel_C(half, 3);
  MOD_SetObjectWord(s.v, o_LinkedPelvis, plat::PtrToWord(halfPelvis));
  SandMan_fn_StartDisintegration(s.o, halfPelvis);
  SandMan_fn_StartSliceBeam(s.o, side);
  float remaining = 0.0f;
  SandMan_fn_GetTimeScaleRemaining(s.o, &remaining);
  AI_EvalFunc_MDFType28SetParam_C(halfPelvis, 0, 11, 0.0f);
  AI_EvalFunc_MDFType28SetParam_C(halfPelvis, 0, 3, remaining);
  AI_EvalFunc_MDFType28SetParam_C(halfPelvis, 0, 2, 0.0f);
  AI_EvalFunc_MDFType28SetValue_C(halfPelvis, 0, 0, 0);
  AI_EvalFunc_MDFType28Trigger_C(halfPelvis, 0, 1);
  OBJ_tdst_GameObject* pelvis = s.Obj(o_Pelvis);
  AI_CopyMatrixState(halfPelvis, pelvis);
  AI_EvalFunc_OBJSetModifierInactive_C(halfPelvis, kType23, -1, 1);
  AI_EvalFunc_OBJSetModifierInactive_C(pelvis, kType23, -1, 1);
  AI_EvalFunc_VCRRemoveObject_C(s.o);
  i32 fastForward = 0;
  ActorList_GetFastSpawn(r.actorList, &fastForward);
  // The rewind time is raised only when the actor list does not report a fast spawn.
  if (!fastForward) VCR_Control_RaiseAvailableTime(r.rewindControl, 2.0f);
  AI_EvalFunc_SNDPlay_C(s.o, 2, kCutSound);
  AI_EvalFunc_OBJSetModifierInactive_C(s.o, kType24, -1, 1);
  AI_VisualShareGraphic(halfPelvis, pelvis);
  // The half gets its own material after the graphic is shared, since StartHalves switches off
  // different layers on the two pelvises.
  AI_EvalFunc_OBJDuplicateMaterial_C(halfPelvis);
  SandMan_fn_ShareChannelGraphics(s.o, half, halfPelvis);
  i32 pending = 0;
  Spawner_GetRemaining(s.Obj(o_Owner), &pending);
  // Happens only when the owner reports exactly one remaining, not at zero.
  if (pending == 1) ViewObject_SetFlag664(r.viewObject);
  AI_EvalFunc_ACTSetAction_C(half, 0);
  // The half is put on the soldier's current frame of layer 0, after its own action has been set.
  AI_EvalFunc_ANISetLayerFrame_C(half, 0, AI_EvalFunc_ANIGetLayerFrame_C(s.o, 0), 3);
  AI_EvalFunc_OBJSetBaseFactor_C(half, s.Float(f_TimeScale));
  s.SetInt(i_CutState, 2);
}

// The disintegration modifier of a pelvis set to dissolve from its own
// position along the world axes.
void StartDissolve(OBJ_tdst_GameObject* pelvis, i32 setting) {
  V at{0.0f, 0.0f, 0.0f};
  AI_EvalFunc_OBJGetPosition_C(pelvis, &at);
  const V x{1.0f, 0.0f, 0.0f}, y{0.0f, 1.0f, 0.0f}, z{0.0f, 0.0f, 1.0f};
  AI_EvalFunc_MDFType28SetMatrix_C(pelvis, 0, 0, &at, &x, &y, &z);
  // Split put this value to 0; now it takes the setting of the chosen side, 1 to 4.
  AI_EvalFunc_MDFType28SetValue_C(pelvis, 0, 0, setting);
  AI_EvalFunc_MDFType28SetFlag_C(pelvis, 0, 2, 1);
  AI_EvalFunc_MDFType28Trigger_C(pelvis, 0, 0);
}

// Second stage: turns the two full bodies into matching halves and starts their actions.
void StartHalves(const Soldier& s) {
  const CutSide& c = SideRow(s.Int(i_HurtDirection));
  OBJ_tdst_GameObject* half = s.Obj(o_Linked);
  OBJ_tdst_GameObject* pelvis = s.Obj(o_Pelvis);
  OBJ_tdst_GameObject* halfPelvis = s.Obj(o_LinkedPelvis);
  SandMan_fn_HideShapeChannels(s.o, c.soldierShape, s.Obj(o_Self));
  SandMan_fn_HideShapeChannels(s.o, c.halfShape, half);
  for (i32 m : c.soldierMaterials) AI_EvalFunc_GEOSetLayerActive_C(pelvis, m, 0, 0);
  for (i32 m : c.halfMaterials) AI_EvalFunc_GEOSetLayerActive_C(halfPelvis, m, 0, 0);
  SandMan_fn_SetAction(s.o, c.soldierAction);
  AI_EvalFunc_ACTSetAction_C(half, c.halfAction);
  s.SetFloat(f_DeathTime, AI_EvalFunc_TIMEGet_C());
  // Without the disintegration flag neither half dissolves, and the end of the soldier's action
  // alone leads to death.
  if (s.Int(b_HasDisintegration)) {
    StartDissolve(pelvis, c.soldierSetting);
    StartDissolve(halfPelvis, c.halfSetting);
  }
  // Shown last, after its channels and layers are off and its action is set, so the whole template
  // is never seen.
  AI_EvalFunc_OBJHide_C(half, 0);
  s.SetInt(i_CutState, 3);
}

// Third stage, repeated until the dissolve or the action ends. Parameter 12 is read as the
// progress of the dissolve, with 1 as its end.
void Dissolve(const Soldier& s) {
  if (OBJ_tdst_GameObject* pelvis = s.Obj(o_Pelvis)) {
    const float p = AI_EvalFunc_MDFType28GetParam_C(pelvis, 0, 12);
    if (s.Int(b_HasDisintegration) && p >= 0.75f) {
      SandMan_fn_ResetTimeScale(s.o);
      // Clearing the flag makes the time scale reset happen once, at the first run with progress
      // of 0.75 or more.
      s.SetInt(b_HasDisintegration, 0);
    }
    if (p == 1.0f) {
      AI_EvalFunc_COLSetZDEFlags_C(s.o, 32, 0);
      s.SetInt(i_CutState, 4);
    }
  }
  // A finished action ends the stage too, even when there is no pelvis or the dissolve has not
  // reached 1.
  if (AI_EvalFunc_ACTIsActionFinished_C(s.o)) s.SetInt(i_CutState, 4);
}

// i_CutState drives the sequence 0, 1, 2, 3, 4. The switch runs once per call, so each call does
// one stage: a fresh soldier goes from 0 through 1 to 2 in the first call, and StartHalves waits
// for the second.
void CutInTwo(const Soldier& s) {
  s.SetInt(b_ActionDone, 0);
  if (s.Int(i_CutState) == 0) s.SetInt(i_CutState, 1);
  switch (s.Int(i_CutState)) {
    case 1: Split(s); break;
    case 2: StartHalves(s); break;
    case 3: Dissolve(s); break;
    default: break;
  }
  // Tested after the switch, so the soldier dies in the same call in which Dissolve reaches 4.
  if (s.Int(i_CutState) == 4) SandMan_fn_Die(s.o, 0);
}

}  // namespace

int SandMan_bhv_CutInTwo() {
  sandman::RunOnSoldier<CutInTwo>();
  return MOD_C_Done;
}
