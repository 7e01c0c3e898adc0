// The vizier's frame: his variables, start-up, the message loop with its
// control messages and commands, the start and stop of the encounter, the
// spawning and marking of creatures, the hero's hits, the per-frame update,
// turning, showing and placing.
#include <algorithm>
#include <cmath>

#include "ai/library/ai_act.h"
#include "ai/library/ai_ani.h"
#include "ai/library/ai_col.h"
#include "ai/library/ai_control.h"
#include "ai/library/ai_dyn.h"
#include "ai/library/ai_geo.h"
#include "ai/library/ai_math.h"
#include "ai/library/ai_mdf.h"
#include "ai/library/ai_msg.h"
#include "ai/library/ai_obj.h"
#include "ai/library/ai_time.h"
#include "engine/obj/obj.h"
#include "models/managers/actor_list/actor_list.h"
#include "models/managers/actor_manager/actor_manager.h"
#include "models/runtime/call_log.h"
#include "models/enemies/sand_man/sand_man.h"
#include "models/hero/tarvek/tarvek.h"
#include "models/mechanisms/vcr_control/vcr_control.h"
#include "models/enemies/vizier/vizier.h"
#include "models/enemies/vizier/vizier_internal.h"
#include "models/enemies/vizier_boss/vizier_boss.h"
#include "models/managers/actor_list/actor_list_queries.h"

using namespace VizierVar;

namespace {

using K = MOD_VarKind;

// Runs the vizier's encounter from messages and a per-frame update, with the state they share in
// the variable block laid out here. Initialisation puts message reading on track 0; the first type
// 3 control message puts the update on track 1 and the chapters on track 3, and the second puts
// chapter 7 on track 2. Commands spawn and mark a creature or start effects, hits lead to the
// beaten flag, and the update turns him and resumes a waiting chapter. A type 2 control message
// sets up the props only while the start count is zero, so it belongs before the first start.
const MOD_tdst_VarLayout kLayout[] = {
    {i_HitCount, K::Int, K::Int, {}, "i_HitCount"},
    {v_Sight, K::Vector, K::Vector, {}, "v_Sight"},
    {f_WindowStart, K::Float, K::Float, {}, "f_WindowStart"},
    {b_ReactAttack, K::Int, K::Int, {}, "b_ReactAttack"},
    {b_DroneHitHero, K::Int, K::Int, {}, "b_DroneHitHero"},
    {i_InteractionState, K::Int, K::Int, {}, "i_InteractionState"},
    {b_ReactHurt, K::Int, K::Int, {}, "b_ReactHurt"},
    {o_Drone, K::Object, K::Object, {}, "o_Drone"},
    {f_WindowLength, K::Float, K::Float, {}, "f_WindowLength"},
    {v_DroneSight, K::Vector, K::Vector, {}, "v_DroneSight"},
    {b_HeroSpeaking, K::Int, K::Int, {}, "b_HeroSpeaking"},
    {b_CommentNextHit, K::Int, K::Int, {}, "b_CommentNextHit"},
    {v_HeroSight, K::Vector, K::Vector, {}, "v_HeroSight"},
    {b_Beaten, K::Int, K::Int, {}, "b_Beaten"},
    {b_ReactGuard, K::Int, K::Int, {}, "b_ReactGuard"},
    {v_Position, K::Vector, K::Vector, {}, "v_Position"},
    {f_TauntDelay, K::Float, K::Float, {}, "f_TauntDelay"},
    {f_TauntTime, K::Float, K::Float, {}, "f_TauntTime"},
    {v_DronePosition, K::Vector, K::Vector, {}, "v_DronePosition"},
    {v_HeroPosition, K::Vector, K::Vector, {}, "v_HeroPosition"},
    {f_FlashTime, K::Float, K::Float, {}, "f_FlashTime"},
    {b_Advance, K::Int, K::Int, {}, "b_Advance"},
    {f_DroneFxTime, K::Float, K::Float, {}, "f_DroneFxTime"},
    {b_Reacting, K::Int, K::Int, {}, "b_Reacting"},
    {b_FightStarted, K::Int, K::Int, {}, "b_FightStarted"},
    {i_Step, K::Int, K::Int, {}, "i_Step"},
    {b_Waiting, K::Int, K::Int, {}, "b_Waiting"},
    {b_Vulnerable, K::Int, K::Int, {}, "b_Vulnerable"},
    {i_StartCount, K::Int, K::Int, {}, "i_StartCount"},
    {a_Places, K::Array1, K::Object, {kPlaces}, "a_Places"},
    {o_DroneBone3, K::Object, K::Object, {}, "o_DroneBone3"},
    {f_FlashP4, K::Float, K::Float, {}, "f_FlashP4"},
    {f_MarkRateP10, K::Float, K::Float, {}, "f_MarkRateP10"},
    {b_FxTargetPair, K::Int, K::Int, {}, "b_FxTargetPair"},
    {f_HurtSpanP3, K::Float, K::Float, {}, "f_HurtSpanP3"},
    {o_FxHeroSpark, K::Object, K::Object, {}, "o_FxHeroSpark"},
    {o_PropB, K::Object, K::Object, {}, "o_PropB"},
    {o_Bone3, K::Object, K::Object, {}, "o_Bone3"},
    {i_Chapter, K::Int, K::Int, {}, "i_Chapter"},
    {f_FlashSpanP0, K::Float, K::Float, {}, "f_FlashSpanP0"},
    {f_FlashRateP10, K::Float, K::Float, {}, "f_FlashRateP10"},
    {o_FxBone60A, K::Object, K::Object, {}, "o_FxBone60A"},
    {b_FxDroneFade, K::Int, K::Int, {}, "b_FxDroneFade"},
    {i_DroneCount, K::Int, K::Int, {}, "i_DroneCount"},
    {o_PartnerBone30, K::Object, K::Object, {}, "o_PartnerBone30"},
    {o_FxFlashA, K::Object, K::Object, {}, "o_FxFlashA"},
    {f_FlashRateP3, K::Float, K::Float, {}, "f_FlashRateP3"},
    {f_MarkSpanP10, K::Float, K::Float, {}, "f_MarkSpanP10"},
    {b_FxDroneHurt, K::Int, K::Int, {}, "b_FxDroneHurt"},
    {k_FxAuraOffSound, K::Int, K::Int, {}, "k_FxAuraOffSound"},
    {i_FxFlashStep, K::Int, K::Int, {}, "i_FxFlashStep"},
    {o_FxFlashB, K::Object, K::Object, {}, "o_FxFlashB"},
    {b_FxHandTrails, K::Int, K::Int, {}, "b_FxHandTrails"},
    {o_FxTrailA, K::Object, K::Object, {}, "o_FxTrailA"},
    {b_FxDroneMark, K::Int, K::Int, {}, "b_FxDroneMark"},
    {b_FxAuraOff, K::Int, K::Int, {}, "b_FxAuraOff"},
    {f_HurtRateP10, K::Float, K::Float, {}, "f_HurtRateP10"},
    {o_Bone50, K::Object, K::Object, {}, "o_Bone50"},
    {v_Bone50Position, K::Vector, K::Vector, {}, "v_Bone50Position"},
    {o_FxFlashC, K::Object, K::Object, {}, "o_FxFlashC"},
    {i_FxHandTrailsStep, K::Int, K::Int, {}, "i_FxHandTrailsStep"},
    {o_FxTrailB, K::Object, K::Object, {}, "o_FxTrailB"},
    {i_FxTargetPairDone, K::Int, K::Int, {}, "i_FxTargetPairDone"},
    {b_FxHeroSpark, K::Int, K::Int, {}, "b_FxHeroSpark"},
    {o_HideOnWin2, K::Object, K::Object, {}, "o_HideOnWin2"},
    {o_FxUnused, K::Object, K::Object, {}, "o_FxUnused"},
    {i_FxBlockSparkDone, K::Int, K::Int, {}, "i_FxBlockSparkDone"},
    {o_SpawnPoint, K::Object, K::Object, {}, "o_SpawnPoint"},
    {k_FxAuraOnSound, K::Int, K::Int, {}, "k_FxAuraOnSound"},
    {i_FxDroneMarkStep, K::Int, K::Int, {}, "i_FxDroneMarkStep"},
    {f_MarkRateP3, K::Float, K::Float, {}, "f_MarkRateP3"},
    {i_FxDroneFadeStep, K::Int, K::Int, {}, "i_FxDroneFadeStep"},
    {o_FxBlockA, K::Object, K::Object, {}, "o_FxBlockA"},
    {f_HurtRateP0, K::Float, K::Float, {}, "f_HurtRateP0"},
    {o_PropA, K::Object, K::Object, {}, "o_PropA"},
    {o_Bone10, K::Object, K::Object, {}, "o_Bone10"},
    {o_DroneBone10, K::Object, K::Object, {}, "o_DroneBone10"},
    {o_FxTarget, K::Object, K::Object, {}, "o_FxTarget"},
    {f_FlashSpanP4, K::Float, K::Float, {}, "f_FlashSpanP4"},
    {i_FxBone60PairDone, K::Int, K::Int, {}, "i_FxBone60PairDone"},
    {o_FxBone60B, K::Object, K::Object, {}, "o_FxBone60B"},
    {o_FxBlockB, K::Object, K::Object, {}, "o_FxBlockB"},
    {f_HurtL1, K::Float, K::Float, {}, "f_HurtL1"},
    {k_FxHeroSparkSound, K::Int, K::Int, {}, "k_FxHeroSparkSound"},
    {o_Partner, K::Object, K::Object, {}, "o_Partner"},
    {b_FxFlash, K::Int, K::Int, {}, "b_FxFlash"},
    {f_FlashRateP0, K::Float, K::Float, {}, "f_FlashRateP0"},
    {f_FlashRateP4, K::Float, K::Float, {}, "f_FlashRateP4"},
    {o_FxBone60C, K::Object, K::Object, {}, "o_FxBone60C"},
    {f_MarkSpanP0, K::Float, K::Float, {}, "f_MarkSpanP0"},
    {f_HurtRateL1, K::Float, K::Float, {}, "f_HurtRateL1"},
    {o_NotifyWin, K::Object, K::Object, {}, "o_NotifyWin"},
    {o_NotifyEnd, K::Object, K::Object, {}, "o_NotifyEnd"},
    {k_Chapter4Sound, K::Int, K::Int, {}, "k_Chapter4Sound"},
    {f_FlashProgressRate, K::Float, K::Float, {}, "f_FlashProgressRate"},
    {b_FxBone60Single, K::Int, K::Int, {}, "b_FxBone60Single"},
    {b_FxBone60Pair, K::Int, K::Int, {}, "b_FxBone60Pair"},
    {f_MarkRateP0, K::Float, K::Float, {}, "f_MarkRateP0"},
    {i_FxDroneHurtStep, K::Int, K::Int, {}, "i_FxDroneHurtStep"},
    {f_HurtP10, K::Float, K::Float, {}, "f_HurtP10"},
    {o_DronePropBone30, K::Object, K::Object, {}, "o_DronePropBone30"},
    {f_FlashP0, K::Float, K::Float, {}, "f_FlashP0"},
    {f_FlashSpanP3, K::Float, K::Float, {}, "f_FlashSpanP3"},
    {f_FlashP10, K::Float, K::Float, {}, "f_FlashP10"},
    {f_MarkL1, K::Float, K::Float, {}, "f_MarkL1"},
    {f_Bone40To50, K::Float, K::Float, {}, "f_Bone40To50"},
    {f_FlashProgress, K::Float, K::Float, {}, "f_FlashProgress"},
    {f_MarkRateL1, K::Float, K::Float, {}, "f_MarkRateL1"},
    {f_MarkSpanL0, K::Float, K::Float, {}, "f_MarkSpanL0"},
    {o_FollowFx1, K::Object, K::Object, {}, "o_FollowFx1"},
    {i_FxAuraOffDone, K::Int, K::Int, {}, "i_FxAuraOffDone"},
    {f_HurtP3, K::Float, K::Float, {}, "f_HurtP3"},
    {f_HurtSpanL1, K::Float, K::Float, {}, "f_HurtSpanL1"},
    {i_FxHeroSparkDone, K::Int, K::Int, {}, "i_FxHeroSparkDone"},
    {f_FlashP3, K::Float, K::Float, {}, "f_FlashP3"},
    {b_FxBlockSpark, K::Int, K::Int, {}, "b_FxBlockSpark"},
    {f_HurtSpanP0, K::Float, K::Float, {}, "f_HurtSpanP0"},
    {f_HurtRateP3, K::Float, K::Float, {}, "f_HurtRateP3"},
    {o_Hero, K::Object, K::Object, {}, "o_Hero"},
    {f_FlashSpanP10, K::Float, K::Float, {}, "f_FlashSpanP10"},
    {f_MarkP10, K::Float, K::Float, {}, "f_MarkP10"},
    {o_FxTargetA, K::Object, K::Object, {}, "o_FxTargetA"},
    {o_FxTargetB, K::Object, K::Object, {}, "o_FxTargetB"},
    {o_Bone30, K::Object, K::Object, {}, "o_Bone30"},
    {f_MarkP0, K::Float, K::Float, {}, "f_MarkP0"},
    {f_MarkP3, K::Float, K::Float, {}, "f_MarkP3"},
    {f_MarkSpanP3, K::Float, K::Float, {}, "f_MarkSpanP3"},
    {b_FxAuraOn, K::Int, K::Int, {}, "b_FxAuraOn"},
    {f_HurtP0, K::Float, K::Float, {}, "f_HurtP0"},
    {f_HurtSpanP10, K::Float, K::Float, {}, "f_HurtSpanP10"},
    {o_DroneTemplate, K::Object, K::Object, {}, "o_DroneTemplate"},
    {o_HideOnWin1, K::Object, K::Object, {}, "o_HideOnWin1"},
    {o_FinalPhaseObject, K::Object, K::Object, {}, "o_FinalPhaseObject"},
    {o_Bone40, K::Object, K::Object, {}, "o_Bone40"},
    {v_Bone40Position, K::Vector, K::Vector, {}, "v_Bone40Position"},
    {i_FxBone60SingleDone, K::Int, K::Int, {}, "i_FxBone60SingleDone"},
    {f_MarkSpanL1, K::Float, K::Float, {}, "f_MarkSpanL1"},
    {f_DroneGlowL0, K::Float, K::Float, {}, "f_DroneGlowL0"},
    {f_MarkRateL0, K::Float, K::Float, {}, "f_MarkRateL0"},
    {i_FxAuraOnDone, K::Int, K::Int, {}, "i_FxAuraOnDone"},
    {o_FollowFx2, K::Object, K::Object, {}, "o_FollowFx2"},
};

// The effect objects and the slots that use them.
struct FxObject {
  // The offset of the slot in the variable block, and the key that MOD_ResolveObject turns into
  // the word stored there.
  u32 at, key;
};
// An entry's position is also its index in the cache of FxObjectWord, and the count is taken from
// the table, so a new effect needs an entry here and a slot in the layout but no change to the
// loops.
constexpr FxObject kFxObjects[] = {
    {o_FxHeroSpark, 0x2E005831u}, {o_FxBone60A, 0x87004E39u}, {o_FxFlashA, 0x8700510Du},
    {o_FxFlashB, 0x87005115u},    {o_FxTrailA, 0x87004E61u},  {o_FxFlashC, 0x87005119u},
    {o_FxTrailB, 0x87004E64u},    {o_FxUnused, 0x87004E67u},  {o_FxBlockA, 0x87004E1Du},
    {o_FxBone60B, 0x87004E36u},   {o_FxBlockB, 0x87004E13u},  {o_FxBone60C, 0x87004E69u},
    {o_FollowFx1, 0x87007E1Cu},   {o_FxTargetA, 0x87004E52u}, {o_FxTargetB, 0x87004E43u},
    {o_FollowFx2, 0x87007E1Eu},
};
constexpr i32 kNbFxObjects = static_cast<i32>(sizeof(kFxObjects) / sizeof(kFxObjects[0]));

// The angles are in radians, about 35, 135 and 1 degrees. The turn rate has the same number as the
// side angle but is used differently: it is the share of the remaining turn made per unit of time,
// not an angular speed.
constexpr float kFrontAngle = 0.610865f, kSideAngle = 2.356194f, kTurnRate = 2.356194f, kFaceAngle = 0.017453f;
constexpr i32 kMaxDroneIndex = 3;

using vizier::Of;
using vizier::PositionOf;
using vizier::Resolved;
using vizier::Vec;
using vizier::Viz;

// The whole table is resolved in one go when the stamp asks for it, and otherwise the cached words
// are returned. The index is not checked, so it has to lie below kNbFxObjects.
u32 FxObjectWord(i32 i) {
  static MOD_tdst_ProcStamp s_stamp;
  static u32 s_words[kNbFxObjects];
  if (s_stamp.MustResolve())
    for (i32 j = 0; j < kNbFxObjects; ++j) s_words[j] = MOD_ResolveObject(kFxObjects[j].key);
  return s_words[i];
}

void RaiseRewind(float seconds) { vizier::RewindGuard(seconds); }

// In both calls the value goes first to switch on and second to switch off, with zero in the other
// place, so the two settings always change together.
void ZoneAndDynamics(OBJ_tdst_GameObject* o, bool on) {
  AI_EvalFunc_COLSetZDEActivation_C(o, on ? 1 : 0, on ? 0 : 1);
  AI_EvalFunc_DYNSetFlags_C(o, on ? 0x40000000 : 0, on ? 0 : 0x40000000);
}

// A prop made the child of a bone with the local frame, and shown.
void Hold(OBJ_tdst_GameObject* prop, OBJ_tdst_GameObject* bone, Vec x, Vec sight, Vec z) {
  if (!prop) return;
  const Vec zero{0.0f, 0.0f, 0.0f};
  // The father comes first because the matrix that follows is local, that is, relative to the
  // bone. The zero offset puts the prop's origin on the bone, and the prop is unhidden only once
  // it is in place.
  AI_EvalFunc_OBJSetFather_C(prop, bone);
  AI_EvalFunc_OBJSetLocalMatrix_C(prop, &zero, &x, &sight, &z);
  AI_EvalFunc_OBJHide_C(prop, 0);
}

// Prop A and the partner's prop are the resolved objects themselves, while prop B is a new
// duplicate on every call. The caller therefore limits this to the time before the first start.
void SetUpProps(const Viz& s) {
  const vizier::Refs& r = Resolved();
  OBJ_tdst_GameObject* propA = MOD_Object(r.propA);
  s.SetObj(o_PropA, propA);
  OBJ_tdst_GameObject* bone30 = vizier::Bone(s.o, 30);
  s.SetObj(o_Bone30, bone30);
  Hold(propA, bone30, {0.0f, 0.0f, 1.0f}, {0.0f, -1.0f, 0.0f}, {1.0f, 0.0f, 0.0f});

  const Vec here = PositionOf(s.o);
  OBJ_tdst_GameObject* source = MOD_Object(r.propB);
  OBJ_tdst_GameObject* propB = source ? AI_EvalFunc_OBJDuplicate_C(source, &here, s.o) : nullptr;
  // Without a source the slot is set to null, which the test below and Vizier_fn_Show both pass
  // over.
  s.SetObj(o_PropB, propB);
  OBJ_tdst_GameObject* bone10 = vizier::Bone(s.o, 10);
  s.SetObj(o_Bone10, bone10);
  if (propB) {
    const Vec zero{0.0f, 0.0f, 0.0f}, x{1.0f, 0.0f, 0.0f}, sight{0.0f, -1.0f, 0.0f}, z{0.0f, 0.0f, 1.0f};
    AI_EvalFunc_OBJSetFather_C(propB, bone10);
    AI_EvalFunc_OBJSetLocalMatrix_C(propB, &zero, &x, &sight, &z);
    AI_EvalFunc_MDFType9Enable_C(propB, 0, 0);
    AI_EvalFunc_MDFType9Enable_C(propB, 1, 0);
    AI_EvalFunc_OBJHide_C(propB, 0);
  }

  // This reads the partner slot that Vizier_Init fills, so the props can be set up only after it
  // has run.
  OBJ_tdst_GameObject* partnerBone = vizier::Bone(s.Obj(o_Partner), 30);
  s.SetObj(o_PartnerBone30, partnerBone);
  Hold(MOD_Object(r.propC), partnerBone, {0.0f, 0.0f, 1.0f}, {0.0f, -1.0f, 0.0f}, {1.0f, 0.0f, 0.0f});
}

}  // namespace

const MOD_tdst_Model VIZIER_gst_Model = {"Vizier", kLayout, static_cast<i32>(sizeof(kLayout) / sizeof(kLayout[0]))};

u8* Vizier_Vars(AI_tdst_Instance* instance) { return MOD_VarsOf<u8>(VIZIER_gst_Model, instance); }

namespace vizier {

// The keys are resolved together and kept until the stamp asks again. What is kept are object
// words, not pointers: callers pass them through MOD_Object at the moment of use and have to
// expect null where they test for it.
const Refs& Resolved() {
  static MOD_tdst_ProcStamp s_stamp;
  static Refs s_refs;
  if (s_stamp.MustResolve()) {
    s_refs.partner = MOD_ResolveObject(kPartnerKey);
    s_refs.finalPhase = MOD_ResolveObject(kFinalPhaseKey);
    s_refs.propA = MOD_ResolveObject(kPropAKey);
    s_refs.propB = MOD_ResolveObject(kPropBKey);
    s_refs.propC = MOD_ResolveObject(kPropCKey);
    s_refs.list = MOD_ResolveObject(kListKey);
    s_refs.registry = MOD_ResolveObject(kRegistryKey);
    s_refs.rewind = MOD_ResolveObject(kRewindKey);
  }
  return s_refs;
}

// Joins the frame's object with its variable block. Callers test the result before they touch a
// slot.
Viz Of(const MOD_ProcFrame& frame) { return Viz{frame.Object(), Vizier_Vars(frame.Instance())}; }

// A null object, or one without a matrix, gives the zero vector, so callers can't tell a missing
// object from one standing at the origin.
Vec PositionOf(OBJ_tdst_GameObject* o) {
  Vec v{0.0f, 0.0f, 0.0f};
  if (o && o->pst_Matrix) AI_EvalFunc_OBJGetPosition_C(o, &v);
  return v;
}
// A missing object gives a zero sight, a length that Vizier_fn_TurnTowards tests for before it
// interpolates.
Vec SightOf(OBJ_tdst_GameObject* o) {
  Vec v{0.0f, 0.0f, 0.0f};
  if (o && o->pst_Matrix) AI_EvalFunc_OBJGetSight_C(o, &v);
  return v;
}
// Null passes straight through, so storing the bones of an absent creature clears the slots
// instead of keeping old bones.
OBJ_tdst_GameObject* Bone(OBJ_tdst_GameObject* o, i32 channel) {
  return o ? AI_EvalFunc_ANIGetBoneByChannel_C(o, channel) : nullptr;
}

// Raises the available rewind time unless the actor list reports a nonzero fast spawn value. The
// local starts at zero, so the time is also raised when the list writes nothing to it.
void RewindGuard(float seconds) {
  i32 fast = 0;
  ActorList_GetFastSpawn(MOD_Object(Resolved().list), &fast);
  if (fast == 0) VCR_Control_RaiseAvailableTime(MOD_Object(Resolved().rewind), seconds);
}

void HeroLayoutSwitch(const Viz& s, i32 value) {
  i32 ignored = 0;
  ActorList_SetHeroLayoutSwitch(MOD_Object(Resolved().list), &ignored, s.Obj(o_Hero), value);
}

}  // namespace vizier

// ---------------------------------------------------------------------------
// Start-up.

int Vizier_Init() {
  MOD_ProcFrame frame(AI_gpst_CurrentGameObject);
  const Viz s = Of(frame);
  if (!s) return MOD_C_Done;
  const vizier::Refs& r = Resolved();
  s.SetObj(o_Hero, AI_EvalFunc_AIGetActorSlot_C(0));
  MOD_SetObjectWord(s.v, o_Partner, r.partner);
  // Message reading has track 0 to itself. Vizier_fn_Stop halts only tracks 1 and 3, so a stopped
  // vizier still receives the control message that starts him again.
  AI_EvalFunc_AITrackChange_C(0, MOD_FunctionOfKey<VIZIER_C_ReadMessagesKey>());
  Vizier_fn_InitVisuals(s.o);
  OBJ_tdst_GameObject* final = MOD_Object(r.finalPhase);
  MOD_SetObjectWord(s.v, o_FinalPhaseObject, r.finalPhase);
  // The object for the final phase stays hidden with its collision flags cleared until the second
  // type 3 control message reverses both.
  if (final) {
    AI_EvalFunc_OBJHide_C(final, 1);
    AI_EvalFunc_COLSetCobFlags_C(final, 0, -1);
  }
  return MOD_C_Done;
}

// Hides him and makes him invulnerable while switching on his messages. The hit count, the start
// count and the chapter are not touched here.
int Vizier_Reset() {
  MOD_ProcFrame frame(AI_gpst_CurrentGameObject);
  const Viz s = Of(frame);
  if (!s) return MOD_C_Done;
  AI_EvalFunc_MSGActivate_C(s.o);
  Vizier_fn_Show(s.o, 0);
  s.SetInt(b_Vulnerable, 0);
  return MOD_C_Done;
}

// Fills the effect slots, then the bone slots, and last the values measured from those bones. The
// modifiers and graphic flags need the slots, so they come after the stores.
void Vizier_fn_InitVisuals(OBJ_tdst_GameObject* vizier) {
  MOD_ProcFrame frame(vizier);
  const Viz s = Of(frame);
  if (!s) return;
  for (i32 i = 0; i < kNbFxObjects; ++i) MOD_SetObjectWord(s.v, kFxObjects[i].at, FxObjectWord(i));
  OBJ_tdst_GameObject* bone3 = vizier::Bone(s.o, 3);
  OBJ_tdst_GameObject* bone40 = vizier::Bone(s.o, 40);
  OBJ_tdst_GameObject* bone50 = vizier::Bone(s.o, 50);
  s.SetObj(o_Bone3, bone3);
  s.SetObj(o_Bone40, bone40);
  s.SetObj(o_Bone50, bone50);
  vizier::ModifiersOff(bone3);
  vizier::GraphicFlag(s.Obj(o_FollowFx1), true);
  vizier::GraphicFlag(s.Obj(o_FollowFx2), true);
  // The positions and the distance between the two bones are taken from the pose at this moment. A
  // missing bone counts as the origin, so with both missing the distance is 0.
  const Vec p40 = PositionOf(bone40), p50 = PositionOf(bone50);
  s.SetVec(v_Bone40Position, p40);
  s.SetVec(v_Bone50Position, p50);
  float d = 0.0f;
  Vizier_fn_GetDistance(s.o, &d, &p40, &p50);
  s.SetFloat(f_Bone40To50, d);
}

// The object is not used; the result and both points are dereferenced without a test and have to
// be valid.
void Vizier_fn_GetDistance(OBJ_tdst_GameObject* /*vizier*/, float* out, const MATH_tdst_Vector* a,
                           const MATH_tdst_Vector* b) {
  *out = vizier::Length(vizier::Sub(*a, *b));
}

// ---------------------------------------------------------------------------
// Messages.

int Vizier_ReadMessages() {
  MOD_ProcFrame frame(AI_gpst_CurrentGameObject);
  const Viz s = Of(frame);
  if (!s) return MOD_C_Done;
  MOD_ForEachMessage(s.o, [&](const AI_tdst_Message& taken) {
    // The handler works on this copy, so its message stays the same whatever happens to the queue
    // while it runs.
    const AI_tdst_Message m = taken;
    i32 result = 0;
    if (m.i_Id == 7) Vizier_fn_OnControlMessage(s.o, &result, &m);
    else if (m.i_Id == 1) Vizier_fn_OnHurt(s.o, &result, &m);
    else if (m.i_Id == 2) Vizier_fn_OnCommand(s.o, &result, &m);
  });
  return MOD_C_Done;
}

// Type 2 stops him and type 3 starts him, with i_StartCount choosing what a start means. In
// sequence: type 2 at count 0 sets up the props and stops him, the first type 3 makes the count 1
// and begins chapter 0, the second makes it 2 and begins chapter 7, and a third changes nothing
// and returns 0.
void Vizier_fn_OnControlMessage(OBJ_tdst_GameObject* vizier, i32* out, const AI_tdst_Message* message) {
  MOD_LogCall("Vizier_fn_OnControlMessage %u %d", plat::PtrToWord(vizier), message->i_Type);
  MOD_ProcFrame frame(vizier);
  const Viz s = Of(frame);
  *out = 0;
  if (!s) return;
  if (message->i_Type == 2) {
    // Once he has started, a type 2 message only stops him; the props are already in place and
    // must not be duplicated again.
    if (s.Int(i_StartCount) == 0) SetUpProps(s);
    Vizier_fn_Stop(s.o);
    *out = 1;
    return;
  }
  if (message->i_Type != 3) return;
  const i32 count = s.Int(i_StartCount);
  if (count == 0) {
    ZoneAndDynamics(s.o, true);
    s.SetInt(i_StartCount, 1);
    i32 started = 0;
    Vizier_fn_Start(s.o, &started);
    *out = 1;
  } else if (count == 1) {
    // Undoes what Vizier_Init did to this object: it is shown and gets its collision flags back
    // before chapter 7 begins.
    if (OBJ_tdst_GameObject* final = s.Obj(o_FinalPhaseObject)) {
      AI_EvalFunc_OBJHide_C(final, 0);
      AI_EvalFunc_COLSetCobFlags_C(final, -1, 0);
    }
    ZoneAndDynamics(s.o, true);
    s.SetInt(i_StartCount, 2);
    // Track 2 is separate from the update and the chapters, so this start does not replace what
    // runs on tracks 1 and 3.
    AI_EvalFunc_AITrackChange_C(2, MOD_FunctionOfKey<VIZIER_C_Chapter7Key>());
    *out = 1;
  }
}

// Puts the update and chapter 0 on their tracks and sets chapter and step back to zero, so the
// chapter begins at its first step. Hits already counted are kept.
void Vizier_fn_Start(OBJ_tdst_GameObject* vizier, i32* out) {
  MOD_LogCall("Vizier_fn_Start %u", plat::PtrToWord(vizier));
  MOD_ProcFrame frame(vizier);
  const Viz s = Of(frame);
  *out = 0;
  if (!s) return;
  AI_EvalFunc_AITrackChange_C(1, MOD_FunctionOfKey<VIZIER_C_UpdateKey>());
  AI_EvalFunc_AITrackChange_C(3, MOD_FunctionOfKey<VIZIER_C_Chapter0Key>());
  s.SetInt(i_Chapter, 0);
  s.SetInt(i_Step, 0);
  *out = 1;
}

// The reverse of the first start: zone and dynamics off, update and chapter tracks halted.
// Chapter, step and start count keep their values, so the next type 3 message goes by the count
// reached so far.
void Vizier_fn_Stop(OBJ_tdst_GameObject* vizier) {
  MOD_LogCall("Vizier_fn_Stop %u", plat::PtrToWord(vizier));
  MOD_ProcFrame frame(vizier);
  const Viz s = Of(frame);
  if (!s) return;
  ZoneAndDynamics(s.o, false);
  const Vec zero{0.0f, 0.0f, 0.0f};
  // Clears the speed as well, so that he does not keep a velocity from before the stop.
  AI_EvalFunc_DYNSetSpeed_C(s.o, &zero);
  AI_EvalFunc_AITrackStop_C(1);
  AI_EvalFunc_AITrackStop_C(3);
}

// Type 550 is a question and type 1 an order. An order leaves the result at 0 even when it is
// carried out, so a caller can't read success from it.
void Vizier_fn_OnCommand(OBJ_tdst_GameObject* vizier, i32* out, const AI_tdst_Message* message) {
  MOD_LogCall("Vizier_fn_OnCommand %u %d %d", plat::PtrToWord(vizier), message->i_Type, message->i_Value);
  MOD_ProcFrame frame(vizier);
  const Viz s = Of(frame);
  *out = 0;
  if (!s) return;
  if (message->i_Type == 550) {
    // The answer is 1 for exactly 1, 3 or 4 and 0 for anything else: 3.0 gives 1, 2.0 gives 0.
    // Nothing else changes.
    const float f = message->f_Float1;
    *out = f == 1.0f || f == 3.0f || f == 4.0f ? 1 : 0;
    return;
  }
  if (message->i_Type != 1) return;
  switch (message->i_Value) {
    case 1: Vizier_fn_FxBone60Single(s.o); break;
    case 2: Vizier_fn_FxFlash(s.o); break;
    case 3: Vizier_fn_FxHandTrails(s.o); break;
    case 6: Vizier_fn_FxBone60Pair(s.o); break;
    case 4: {
      // The count comes from the data: a creature's index stays inside 0-3.
      const i32 index = std::clamp(s.Int(i_DroneCount), 0, kMaxDroneIndex);
      Vizier_fn_SpawnDrone(s.o, s.Obj(o_SpawnPoint), index);
      RaiseRewind(2.0f);
      // The stored count stops at the highest index. From 0 the creature gets index 0 and 1 is
      // stored; from 2 it gets 2 and 3 is stored; from 3 on it gets index 3 each time and 3 stays.
      s.SetInt(i_DroneCount, std::min(index + 1, kMaxDroneIndex));
      break;
    }
    case 5: Vizier_fn_MarkDrone(s.o); break;
    default: break;
  }
}

// ---------------------------------------------------------------------------
// Creatures.

void Vizier_fn_SpawnDrone(OBJ_tdst_GameObject* vizier, OBJ_tdst_GameObject* aim, i32 index) {
  MOD_LogCall("Vizier_fn_SpawnDrone %u %u %d", plat::PtrToWord(vizier), plat::PtrToWord(aim), index);
  MOD_ProcFrame frame(vizier);
  const Viz s = Of(frame);
  if (!s) return;
  const Vec zero{0.0f, 0.0f, 0.0f};
  OBJ_tdst_GameObject* source = s.Obj(o_DroneTemplate);
  OBJ_tdst_GameObject* copy = source ? AI_EvalFunc_OBJDuplicate_C(source, &zero, s.o) : nullptr;
  if (copy) {
    const Vec look = vizier::Sub(PositionOf(s.Obj(o_Hero)), PositionOf(aim)), up{0.0f, 0.0f, 1.0f};
    AI_EvalFunc_OBJSetSightAndBanking_C(copy, &look, &up);
    Vizier_Boss_fn_SetOwner(copy, s.o);
    Vizier_Boss_fn_SetSpawnIndex(copy, index);
    // A new creature withdraws any earlier permission to advance, so Vizier_Update holds a waiting
    // chapter until the flag is set again.
    s.SetInt(b_Advance, 0);
    // The ray starts one unit above the copy so that a floor level with its position is still hit.
    // If nothing is hit, the copy stays where it was made.
    const Vec origin = vizier::Add(PositionOf(copy), {0.0f, 0.0f, 1.0f}), down{0.0f, 0.0f, -50.0f};
    if (AI_EvalFunc_COLRayCast_C(copy, &origin, &down, -1, 0, 0, 1)) {
      Vec hit;
      AI_EvalFunc_COLGetRayHitPoint_C(copy, &hit);
      AI_EvalFunc_OBJSetPosition_C(copy, &hit);
      // The collision zone gets the same point as the object, so the two do not drift apart after
      // the move.
      AI_EvalFunc_COLSetZDEMatrixPos_C(copy, &hit);
    }
  }
  // Stored even when it is null: after a failed spawn the update turns him to the hero and not to
  // an earlier creature.
  s.SetObj(o_Drone, copy);
}

// Collects the creature's parts, prepares their materials, moves it to the spawn point and starts
// the mark effect. Without a creature the part slots become null and the steps that need one are
// skipped.
void Vizier_fn_MarkDrone(OBJ_tdst_GameObject* vizier) {
  MOD_LogCall("Vizier_fn_MarkDrone %u", plat::PtrToWord(vizier));
  MOD_ProcFrame frame(vizier);
  const Viz s = Of(frame);
  if (!s) return;
  OBJ_tdst_GameObject* drone = s.Obj(o_Drone);
  OBJ_tdst_GameObject* prop = nullptr;
  if (drone) Vizier_Boss_fn_GetProp(drone, &prop);
  s.SetObj(o_DroneBone3, vizier::Bone(drone, 3));
  s.SetObj(o_DroneBone10, vizier::Bone(drone, 10));
  s.SetObj(o_DronePropBone30, vizier::Bone(prop, 30));
  // Each part gets its own material before the layer values below are written; otherwise the
  // change would show on everything sharing the material.
  for (u32 at : {o_DroneBone3, o_DroneBone10, o_DronePropBone30})
    if (OBJ_tdst_GameObject* o = s.Obj(at)) AI_EvalFunc_OBJDuplicateMaterial_C(o);
  vizier::DroneLayerBytes(s, 0, 255);
  vizier::DroneLayerBytes(s, 1, 255);
  if (drone) {
    const Vec at = PositionOf(s.Obj(o_SpawnPoint));
    AI_EvalFunc_OBJSetPosition_C(drone, &at);
  }
  // The value passed on is the creature's object word as an integer, not a plain on or off.
  Spawner_SetFlag(s.Obj(o_Partner), static_cast<i32>(plat::PtrToWord(drone)));
  vizier::StartDroneMark(s);
}

// ---------------------------------------------------------------------------
// The hero's hits.

void Vizier_fn_OnHurt(OBJ_tdst_GameObject* vizier, i32* out, const AI_tdst_Message* message) {
  MOD_LogCall("Vizier_fn_OnHurt %u %d", plat::PtrToWord(vizier), message->i_Type);
  MOD_ProcFrame frame(vizier);
  const Viz s = Of(frame);
  *out = 0;
  if (!s) return;
  // While he is invulnerable a hit only makes the block spark; neither the count nor his action
  // changes.
  if (!s.Int(b_Vulnerable)) {
    Vizier_fn_FxBlockSpark(s.o);
    *out = 2;
    return;
  }
  // In chapter 6 a single hit beats him, without a reaction and without adding to the count.
  if (s.Int(i_Chapter) == 6) {
    RaiseRewind(2.0f);
    s.SetInt(b_Beaten, 1);
    *out = 1;
    return;
  }
  // The type packs two fields: the kind in the lowest four bits and the side in bits 12 to 14. For
  // example, 0x1004 gives kind 4 and side 1.
  const i32 kind = message->i_Type & 0xF;
  const i32 side = (message->i_Type >> 12) & 7;
  if (kind == 4) {
    // Position and sight are the ones Vizier_Update stored last, not fresh readings. The signed
    // angle about the vertical shows where the sender stands relative to his sight.
    const Vec sight = s.Vec(v_Sight), up{0.0f, 0.0f, 1.0f};
    const Vec offset = vizier::Sub(PositionOf(message->pst_Sender.get()), s.Vec(v_Position));
    const float a = AI_EvalFunc_MATHVecAngleSigned_C(&sight, &offset, &up);
    i32 action = 42;
    // In front, within 35 degrees either way, the side decides: 1 gives action 42, others 41.
    // Outside that, 35 to 135 degrees on the positive side gives 41 and the rest keeps 42. So 60
    // degrees (1.047) gives 41 and -60 gives 42.
    if (a > -kFrontAngle && a < kFrontAngle) action = side == 1 ? 42 : 41;
    else if (a > kFrontAngle && a < kSideAngle) action = 41;
    vizier::Act(s.o, action);
  }
  const i32 hits = s.Int(i_HitCount) + 1;
  s.SetInt(i_HitCount, hits);
  // The third hit sets the interaction state to 8. The fourth sets it again, marks him beaten and
  // clears the flag on the hero; later hits repeat this.
  if (hits > 2) s.SetInt(i_InteractionState, 8);
  if (hits > 3) {
    s.SetInt(b_Beaten, 1);
    Tarvek_fn_SetFlag1796(s.Obj(o_Hero), 0);
  }
  *out = 1;
}

// A direct way into the hit handling for callers that want the result at once. The message id is
// only logged, so the caller has to pass a hit.
void Vizier_HandleMessage(OBJ_tdst_GameObject* vizier, const AI_tdst_Message* message, i32* out) {
  MOD_LogCall("Vizier_HandleMessage %u %d %d", plat::PtrToWord(vizier), message->i_Id, message->i_Type);
  Vizier_fn_OnHurt(vizier, out, message);
}

// ---------------------------------------------------------------------------
// Every frame.

int Vizier_Update() {
  MOD_ProcFrame frame(AI_gpst_CurrentGameObject);
  const Viz s = Of(frame);
  if (!s) return MOD_C_Done;
  OBJ_tdst_GameObject* hero = s.Obj(o_Hero);
  OBJ_tdst_GameObject* drone = s.Obj(o_Drone);
  s.SetVec(v_Position, PositionOf(s.o));
  s.SetVec(v_Sight, vizier::SightOf(s.o));
  s.SetVec(v_HeroPosition, PositionOf(hero));
  s.SetVec(v_HeroSight, vizier::SightOf(hero));
  // Without a creature its stored position and sight keep their last values, so they are
  // meaningful only while o_Drone is set.
  if (drone) {
    s.SetVec(v_DronePosition, PositionOf(drone));
    s.SetVec(v_DroneSight, vizier::SightOf(drone));
  }
  // A creature takes precedence over the hero as the thing he watches.
  const Vec point = s.Vec(drone ? v_DronePosition : v_HeroPosition);
  i32 done = 0;
  Vizier_fn_TurnTowards(s.o, &done, &point, 1.0f);
  if (s.Int(b_Waiting)) {
    const i32 chapter = s.Int(i_Chapter);
    if (!s.Int(b_Reacting)) {
      // A pending reaction goes before an advance. The advance flag is not cleared here, so it is
      // looked at again in a later frame if he is still waiting.
      if (s.Int(b_ReactAttack) || s.Int(b_ReactGuard) || s.Int(b_ReactHurt)) {
        AI_EvalFunc_AITrackChange_C(3, MOD_FunctionOfKey<VIZIER_C_ReactKey>());
      } else if (s.Int(b_Advance)) {
        // The step is set before the chapter function goes back on track 3, and it selects where
        // the chapter resumes: step 16 in chapter 1, step 10 in chapter 3 and step 1 in chapter 5.
        // Other chapters are left waiting.
        if (chapter == 1) {
          s.SetInt(i_Step, 16);
          AI_EvalFunc_AITrackChange_C(3, MOD_FunctionOfKey<VIZIER_C_Chapter1Key>());
        } else if (chapter == 3) {
          s.SetInt(i_Step, 10);
          AI_EvalFunc_AITrackChange_C(3, MOD_FunctionOfKey<VIZIER_C_Chapter3Key>());
        } else if (chapter == 5) {
          s.SetInt(i_Step, 1);
          AI_EvalFunc_AITrackChange_C(3, MOD_FunctionOfKey<VIZIER_C_Chapter5Key>());
        }
      }
    } else if (AI_EvalFunc_ACTIsActionFinished_C(s.o)) {
      if (chapter == 1) {
        vizier::Act(s.o, 94);
        AI_EvalFunc_AITrackChange_C(3, MOD_FunctionOfKey<VIZIER_C_Chapter1Key>());
      } else if (chapter == 3) {
        vizier::Act(s.o, 95);
        AI_EvalFunc_AITrackChange_C(3, MOD_FunctionOfKey<VIZIER_C_Chapter3Key>());
      } else if (chapter == 5) {
        vizier::Act(s.o, 96);
        AI_EvalFunc_AITrackChange_C(3, MOD_FunctionOfKey<VIZIER_C_Chapter5Key>());
      }
      // Cleared in any chapter, so the next frame can take a new reaction or an advance.
      s.SetInt(b_Reacting, 0);
    }
  }
  // The effects follow 1.5 units above the position stored at the top of this frame.
  const Vec above = vizier::Add(s.Vec(v_Position), {0.0f, 0.0f, 1.5f});
  for (u32 at : {o_FollowFx1, o_FollowFx2})
    if (OBJ_tdst_GameObject* fx = s.Obj(at)) AI_EvalFunc_OBJSetPosition_C(fx, &above);
  return MOD_C_Done;
}

// Makes one frame's share of a level turn and sets done to 1 once he faces the point. It relies on
// v_Position and v_Sight, so those have to be stored before the call.
void Vizier_fn_TurnTowards(OBJ_tdst_GameObject* vizier, i32* done, const MATH_tdst_Vector* point, float factor) {
  MOD_ProcFrame frame(vizier);
  const Viz s = Of(frame);
  *done = 0;
  if (!s) return;
  const Vec position = s.Vec(v_Position);
  Vec toward = vizier::Sub(*point, position);
  toward.z = 0.0f;
  const Vec d = vizier::Normalised(toward);
  const Vec sight = vizier::Normalised(s.Vec(v_Sight));
  if (vizier::Length(d) == 0.0f || vizier::Length(sight) == 0.0f) {
    // Straight above or below, or no sight yet: nothing to turn along.
    Vizier_fn_FacePoint(s.o, point, &position);
    *done = 1;
    return;
  }
  // Example: a time step of 0.02 with factor 1 gives 0.047, so about a twentieth of the remaining
  // angle is turned and the motion slows as it nears the goal. A step of 0.5 would give 1.18; the
  // clamp makes that 1, which is the full turn and no overshoot.
  const float t = std::clamp(AI_EvalFunc_TIMEGetDt_C() * kTurnRate * factor, 0.0f, 1.0f);
  Vec r;
  AI_EvalFunc_MATHVecSlerp_C(&sight, &d, t, &r);
  // A turn by shares comes ever closer without arriving, so within about one degree he is set to
  // face the point exactly.
  if (AI_EvalFunc_MATHVecAngle_C(&r, &d) < kFaceAngle) {
    Vizier_fn_FacePoint(s.o, point, &position);
    *done = 1;
    return;
  }
  const Vec up{0.0f, 0.0f, 1.0f};
  AI_EvalFunc_OBJSetSightAndBanking_C(s.o, &r, &up);
}

// ---------------------------------------------------------------------------
// Showing, vulnerability, places.

void Vizier_fn_Show(OBJ_tdst_GameObject* vizier, i32 show) {
  MOD_LogCall("Vizier_fn_Show %u %d", plat::PtrToWord(vizier), show);
  MOD_ProcFrame frame(vizier);
  const Viz s = Of(frame);
  if (!s) return;
  const vizier::Refs& r = Resolved();
  OBJ_tdst_GameObject* list = MOD_Object(r.list);
  OBJ_tdst_GameObject* registry = MOD_Object(r.registry);
  AI_EvalFunc_OBJHide_C(s.o, show ? 0 : 1);
  if (show) {
    if (s.Obj(o_PropA)) {
      AI_EvalFunc_OBJHide_C(s.Obj(o_PropA), 0);
      if (OBJ_tdst_GameObject* b = s.Obj(o_PropB)) AI_EvalFunc_OBJHide_C(b, 0);
    }
    Actor_Manager_AddActor(registry, 1, s.o);
    ActorList_AddLiveActors(list, 1);
    return;
  }
  for (u32 at : {o_PropA, o_PropB})
    if (OBJ_tdst_GameObject* p = s.Obj(at)) AI_EvalFunc_OBJHide_C(p, 1);
  i32 engaged = 0;
  ActorList_GetLiveActors(list, &engaged);
  // Vizier_Reset hides him whether or not he was ever shown. With no live actors listed there is
  // nothing to take off, and the test keeps the count from falling below zero.
  if (engaged > 0) {
    Actor_Manager_RemoveActor(registry, 1, s.o);
    ActorList_RemoveLiveActors(list, 1);
  }
}

// The flag decides in Vizier_fn_OnHurt between a spark and a hit that counts.
void Vizier_fn_SetVulnerable(OBJ_tdst_GameObject* vizier, i32 vulnerable) {
  MOD_ProcFrame frame(vizier);
  if (const Viz s = Of(frame)) s.SetInt(b_Vulnerable, vulnerable);
}

// An index out of range or an empty place leaves him where he stands.
void Vizier_fn_PlaceAt(OBJ_tdst_GameObject* vizier, i32 index) {
  MOD_LogCall("Vizier_fn_PlaceAt %u %d", plat::PtrToWord(vizier), index);
  MOD_ProcFrame frame(vizier);
  const Viz s = Of(frame);
  if (!s) return;
  // The array's size comes from the data.
  const i32 size = s.Int(a_Places);
  // Both limits are needed: the stored size says how many places are in use, and kPlaces keeps the
  // access inside the slot even if that size is larger.
  if (index < 0 || index >= size || index >= kPlaces) return;
  // The array begins with its size in four bytes and the places follow at four bytes each, so
  // index 2 lies 12 bytes after a_Places.
  OBJ_tdst_GameObject* place = s.Obj(a_Places + 4 + 4 * static_cast<u32>(index));
  if (!place) return;
  const Vec at = PositionOf(place);
  // Only the object moves here; v_Position follows at the next update.
  AI_EvalFunc_OBJSetPosition_C(s.o, &at);
}
