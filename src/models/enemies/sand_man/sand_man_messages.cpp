// The soldier's initialisation and its message loop.
#include <cmath>
#include <cstring>
#include <initializer_list>

#include "ai/library/ai_ani.h"
#include "ai/library/ai_col.h"
#include "ai/library/ai_control.h"
#include "ai/library/ai_dyn.h"
#include "ai/library/ai_geo.h"
#include "ai/library/ai_grid.h"
#include "ai/library/ai_math.h"
#include "ai/library/ai_model.h"
#include "ai/library/ai_msg.h"
#include "ai/library/ai_obj.h"
#include "ai/library/ai_time.h"
#include "models/level/scripted_path/scripted_path.h"
#include "models/enemies/sand_man/sand_man.h"
#include "models/enemies/sand_man/sand_man_refs.h"
#include "models/enemies/sand_man/sand_man_vars.h"
#include "models/camera/camera/camera.h"

using namespace SandManVar;

namespace {

constexpr MATH_tdst_Vector kZero{0.0f, 0.0f, 0.0f};
// Given back when a freeze ends, by type 3 in Loop::Freeze. The initialisation and the freeze
// itself set kZero instead.
constexpr MATH_tdst_Vector kGravity{0.0f, 0.0f, -25.0f};
// In two's complement -1 has every bit set, so the freeze switches off all zones with it and the
// unfreeze switches them on again.
constexpr i32 kAllBits = -1;
// Two bits that go together: set at the start, taken away by a freeze and set again when it ends.
constexpr i32 kSweptDynamics = 0x40000004;
constexpr i32 kZoneSetFlags = 7232;
// The value a soldier writes into the grid cell on which it starts.
constexpr i32 kBlockedCell = 32;
constexpr i32 kCombatMode = 2;
constexpr i32 kKept = 4;  // messages held back for the next frame
// The value that HitEcho looks for in a_HitStates and sets back to 0.
constexpr i32 kEchoState = 70;

// A byte pointer, because the variables are reached by their byte offsets. It can be null, and
// both routines below then stop at once.
u8* VarsOf(AI_tdst_Instance* instance) { return MOD_VarsOf<u8>(SANDMAN_gst_Model, instance); }
OBJ_tdst_GameObject* Obj(const u8* vars, u32 at) { return MOD_Object(MOD_GetObjectWord(vars, at)); }
// The elements of an array variable begin 4 bytes after its offset: element 2 of an array of
// 4-byte values lies at array + 4 + 8, so at array + 12.
u32 Element(u32 array, i32 i, u32 size) { return array + 4 + static_cast<u32>(i) * size; }
MATH_tdst_Vector Vec(const u8* vars, u32 at) {
  MATH_tdst_Vector v;
  MOD_GetVector(vars, at, &v);
  return v;
}
// The message is cleared in a local and then copied as bytes, as the variables are plain memory
// addressed by offset.
void ClearMessage(u8* vars, u32 at) {
  AI_tdst_Message m;
  AI_EvalFunc_MSGClear_C(&m);
  std::memcpy(vars + at, &m, sizeof(m));
}

// ---------------------------------------------------------------------------
// The initialisation.

void EngineSettings(OBJ_tdst_GameObject* o) {
  AI_EvalFunc_AISetPriority_C(o, 128);
  AI_EvalFunc_MSGActivate_C(o);
  AI_EvalFunc_DYNActivate_C(o);
  AI_EvalFunc_DYNSetFlags_C(o, kSweptDynamics, 0);
  AI_EvalFunc_DYNSetMass_C(o, 1.0f);
  const MATH_tdst_Vector down{0.0f, 0.0f, -1.0f};
  AI_EvalFunc_DYNSetExtraVector_C(o, &down);
  AI_EvalFunc_DYNSetExtraWord_C(o, 0.5f);
  // The soldier starts without gravity or speed; in the code below, kGravity is set only when a
  // freeze ends.
  AI_EvalFunc_DYNSetGravity_C(o, &kZero);
  AI_EvalFunc_DYNSetSpeed_C(o, &kZero);
  AI_EvalFunc_COLSetZDEFlags_C(o, kZoneSetFlags, 0);
  AI_EvalFunc_OBJHide_C(o, 0);
  AI_EvalFunc_OBJSetUserFlags_C(o, 2, 0);
}

// The plain starting values of the variables (the procedures' own come with
// their steps).
void StartingValues(u8* vars) {
  const MATH_tdst_Vector ones{1.0f, 1.0f, 1.0f};
  // Object variables such as o_Goal are in the list too: a zero word stands for no object.
  for (u32 at : {i_OrderCount, i_Transition, i_TimeScaleCount, i_PrevAction, i_HurtReaction, b_WasHurt, i_HurtType,
                 i_PrevAction2, i_CounterCount, i_HurtDirection, i_HurtBreak, i_ActionFlags, b_OrderQueued,
                 o_Goal, b_OwnerReleased, i_AllyCount, b_WeaponsDrawn, o_ExtraFx, i_ActionsSinceMove,
                 i_ActionsSinceKind1, i_ActionsSinceAttack})
    MOD_SetInt(vars, at, 0);
  for (u32 at : {f_HurtDamage, f_BlockReadyTime, f_BlockSideBonus, f_LastAttackTime, f_AttackSideBonus,
                 f_NoActionTime})
    MOD_SetFloat(vars, at, 0.0f);
  for (u32 at : {v_TargetCell, v_ToAttacker, v_PrevTargetCell, v_AttackerPos}) MOD_SetVector(vars, at, &kZero);
  MOD_SetInt(vars, i_Mode, kCombatMode);
  MOD_SetInt(vars, i_Action, -1);
  MOD_SetInt(vars, i_PathIndex, -1);
  MOD_SetInt(vars, i_NavFlags, 3);
  MOD_SetInt(vars, i_SpawnModeFlags, 4363);
  MOD_SetInt(vars, b_CollapseFxPending, 1);
  MOD_SetInt(vars, b_HitWithoutInteraction, 1);
  MOD_SetFloat(vars, f_DamageScale, 1.0f);
  MOD_SetFloat(vars, f_ScreenPulseTime, 0.5f);
  MOD_SetFloat(vars, f_TargetDistAvg, 0.001f);
  MOD_SetVector(vars, v_TargetDirAvg, &ones);
  // The word of the current turn speed, as it is.
  MOD_SetInt(vars, b_Action34Busy, MOD_GetInt(vars, f_TurnSpeed));
  // The three weapon arrays are cleared side by side, so that no weapon starts active or in the
  // middle of a fade.
  for (i32 i = 0; i < C_NbWeapons; ++i) {
    MOD_SetInt(vars, Element(a_WeaponActive, i, 4), 0);
    MOD_SetInt(vars, Element(a_WeaponFadeKinds, i, 4), 0);
    MOD_SetFloat(vars, Element(a_WeaponFadeTimes, i, 4), 0.0f);
  }
  for (i32 i = 0; i < 6; ++i) MOD_SetInt(vars, Element(a_WoundSlots, i, 4), 0);
  for (i32 i = 0; i < 5; ++i) {
    MOD_SetFloat(vars, Element(a_AllyTimes, i, 4), 0.0f);
    MOD_SetObjectWord(vars, Element(a_Allies, i, 4), 0);
    MOD_SetInt(vars, Element(a_AllySeen, i, 4), 0);
  }
}

// The largest distance of the used attack slots less 0.5, not below 0.
void AttackReach(u8* vars) {
  // With used slots at 2.0 and 3.5 and an unused one at 9.0, the reach is 3.5 less 0.5, so 3.0. A
  // slot counts as used when its action is not 0.
  float reach = 0.0f;
  bool any = false;
  for (i32 i = 0; i < C_NbAttackSlots; ++i) {
    if (!MOD_GetInt(vars, Element(a_AttackActions, i, 4))) continue;
    const float d = MOD_GetFloat(vars, Element(a_AttackDistances, i, 4));
    // The first used slot is taken whatever its distance; after that only a larger one replaces
    // it.
    if (!any || d > reach) reach = d;
    any = true;
  }
  // Without a used slot the reach is still 0: that is reported, becomes -0.5 below and is stored
  // as 0.
  if (!(reach > 0.0f)) sandman::Report("SandMan_bhv_Init");
  reach -= 0.5f;
  MOD_SetFloat(vars, f_AttackReach, reach < 0.0f ? 0.0f : reach);
}

// ---------------------------------------------------------------------------
// The message loop.

struct Loop {
  // One Loop lives for one run of SandMan_bhv_MessageLoop. Handle sorts a message by its id and
  // passes it to Control, Freeze or HitEcho, or deals with it directly; Keep collects those that
  // must wait, and the routine sends them again at the end.
  OBJ_tdst_GameObject* soldier;
  u8* vars;
  AI_tdst_Message kept[kKept];
  i32 nbKept = 0;

  bool Alive() const { return MOD_GetInt(vars, i_DeathState) == 0; }
  // Only reports: the callers go on with the message, while Control returns at once for a soldier
  // that is not alive.
  void NotAliveReport() const {
    if (!Alive()) sandman::Report("SandMan_bhv_MessageLoop");
  }
  void Keep(const AI_tdst_Message& m) {
    // There is room for 4 messages; a fifth is reported and dropped.
    if (nbKept == kKept) {
      sandman::Report("SandMan_bhv_MessageLoop");
      return;
    }
    kept[nbKept++] = m;
  }

  void Control(const AI_tdst_Message& m);
  void Freeze(const AI_tdst_Message& m);
  void HitEcho(const AI_tdst_Message& m);
  void Handle(const AI_tdst_Message& m);
};

// The life given by a notification: nearest whole number; a value that is
// not a number or lies outside the int range gives 0.
i32 LifeOf(float f) {
  // The range is tested before the conversion. 2147483648 is the first value above the int range
  // and is refused, while -2147483648 still fits and is let through.
  if (!std::isfinite(f) || f >= 2147483648.0f || f < -2147483648.0f) return 0;
  return MOD_FloatToInt(f);
}

void Loop::Control(const AI_tdst_Message& m) {
  if (!Alive()) return;
  switch (m.i_Type) {
    case 213:
      // An index of -1 means that no 214 is waiting. One that is found is copied, so that it is
      // sent again after the loop.
      if (const i32 at = AI_EvalFunc_MSGFindIndex_C(soldier, 2, 214); at != -1)
        Keep(*AI_EvalFunc_MSGGet_C(soldier, at));
      SandMan_fn_ClearHitList(soldier);
      SandMan_fn_UpdateWeaponActivation(soldier);
      return;
    case 214:
      // If a 213 is still waiting, switching off is put back: with 214 and then 213 in the queue,
      // the 214 is kept, the 213 switches the weapons on, and the 214 sent again at the end
      // switches them off in a later run.
      if (AI_EvalFunc_MSGTest_C(soldier, 2, 213)) {
        Keep(m);
        return;
      }
      SandMan_fn_ClearHitList(soldier);
      SandMan_fn_DeactivateWeapons(soldier);
      return;
    case 224:
    case 225: {
      i32 weapon = -1;
      SandMan_fn_GetWeaponIndex(soldier, &weapon, m.i_Value);
      // The two types differ only in the kind of fade: 224 gives 1 and 225 gives 2.
      SandMan_fn_SetWeaponFade(soldier, weapon, m.i_Type == 224 ? 1 : 2);
      return;
    }
    case 236:
    // Both types store the owner. Without one GetInteractionState answers 64 and HeroInteraction
    // gives no answer but 0.
    case 551: MOD_SetObjectWord(vars, o_Owner, m.pst_Object.word()); return;
    case 527: SandMan_fn_OnZoneEnter(soldier, m.i_Value); return;
    case 528: SandMan_fn_OnZoneLeave(soldier, m.i_Value); return;
    case 550: SandMan_fn_OnSpawn(soldier, &m); return;
    case 552: {
      const float ratio = MOD_GetFloat(vars, f_AnimRatio);
      if (!(m.f_Float1 > 0.0f)) sandman::Report("SandMan_bhv_MessageLoop");
      // No turn time from a ratio that is not above 0 (it would divide by 0).
      if (!(ratio > 0.0f)) {
        sandman::Report("SandMan_bhv_MessageLoop");
        return;
      }
      // The time is divided by the animation ratio: 0.6 at a ratio of 2.0 gives a turn time of
      // 0.3.
      SandMan_fn_SetTurnTime(soldier, m.f_Float1 / ratio);
      return;
    }
    case 556: {
      const i32 life = LifeOf(m.f_Float1);
      // Life and its maximum are replaced together, so the soldier is at full life afterwards. A
      // value of 0 is stored as well, but reported.
      MOD_SetInt(vars, i_Life, life);
      MOD_SetInt(vars, i_LifeMax, life);
      if (life == 0) sandman::Report("SandMan_bhv_MessageLoop");
      return;
    }
    case 558:
    case 559: SandMan_fn_CheckStopMessage(soldier, &m); return;
    default: return;
  }
}

void Loop::Freeze(const AI_tdst_Message& m) {
  switch (m.i_Type) {
    case 2: {
      NotAliveReport();
      i32 listed = 0;
      IO_ScriptedPath_IsActor(m.pst_Sender.get(), &listed, Obj(vars, o_Self));
      // Only a soldier that the sender lists as its actor goes through a freeze procedure; the
      // physics and the zones below are stopped for any soldier that gets the message.
      if (listed) {
        i32 notFrozen = 0;
        SandMan_fn_IsNotFrozen(soldier, &notFrozen);
        if (notFrozen)
          SandMan_fn_Freeze(soldier);
        else
          SandMan_fn_FreezeNow(soldier);
      }
      AI_EvalFunc_DYNSetGravity_C(soldier, &kZero);
      AI_EvalFunc_DYNSetSpeed_C(soldier, &kZero);
      AI_EvalFunc_DYNSetFlags_C(soldier, 0, kSweptDynamics);
      AI_EvalFunc_COLSetZDEActivation_C(soldier, 0, kAllBits);
      return;
    }
    case 3:
      NotAliveReport();
      // With a freeze action set and the soldier frozen, the end is only noted. The note lasts
      // until the next run of the message loop, which clears it before it reads any message.
      if (MOD_GetInt(vars, i_FreezeAction) != -1 && MOD_GetInt(vars, b_Frozen))
        MOD_SetInt(vars, b_UnfreezeDeferred, 1);
      else
        SandMan_fn_Unfreeze(soldier);
      // Combat mode is brought back because GetInteractionState answers 64 in any other mode.
      if (MOD_GetInt(vars, i_Mode) != kCombatMode) SandMan_fn_EnterCombatMode(soldier);
      // Undoes what type 2 switched off: the same flags and all zones come back, with gravity but
      // with no speed left over.
      AI_EvalFunc_DYNSetFlags_C(soldier, kSweptDynamics, 0);
      AI_EvalFunc_COLSetZDEActivation_C(soldier, kAllBits, 0);
      AI_EvalFunc_DYNSetGravity_C(soldier, &kGravity);
      AI_EvalFunc_DYNSetSpeed_C(soldier, &kZero);
      return;
    case 9:
      NotAliveReport();
      SandMan_fn_SetFreezeOrder(soldier, &m);
      return;
    case 10:
      // Type 10 carries out an order given earlier, so without a stored one it is reported and
      // ignored.
      if (!MOD_GetInt(vars, b_HasFreezeOrder)) {
        sandman::Report("SandMan_bhv_MessageLoop");
        return;
      }
      {
        i32 notFrozen = 0;
        SandMan_fn_IsNotFrozen(soldier, &notFrozen);
        // A soldier that is already frozen is not frozen a second time.
        if (notFrozen) SandMan_fn_Freeze(soldier);
      }
      return;
    default: return;
  }
}

void Loop::HitEcho(const AI_tdst_Message& m) {
  bool echoed = false;
  for (i32 i = 0; i < C_NbHitStates; ++i) {
    const u32 at = Element(a_HitStates, i, 4);
    // The search does not stop at the first match: every entry with the value 70 is set back to 0.
    if (MOD_GetInt(vars, at) != kEchoState) continue;
    MOD_SetInt(vars, at, 0);
    echoed = true;
  }
  // A message that matched at least one entry ends here; only one that matched none shakes the
  // camera.
  if (echoed) return;
  CAM_Main_StartShake(sandman::References().viewObject, m.st_Vector1.x, m.st_Vector1.y, m.st_Vector1.z,
                         MOD_FloatArgToInt(m.st_Vector2.x), m.st_Vector2.y, m.st_Vector2.z);
}

void Loop::Handle(const AI_tdst_Message& m) {
  switch (m.i_Id) {
    case 1: {
      i32 result = 0;
      // The result of the hurt is not used; the call needs a place to write it.
      SandMan_fn_OnHurt(soldier, &result, &m);
      return;
    }
    case 2: Control(m); return;
    case 7: Freeze(m); return;
    case 111: MOD_SetInt(vars, b_Signal111, 1); return;
    case 115: HitEcho(m); return;
    case 2048: {
      NotAliveReport();
      SandMan_fn_QueueOrder(soldier, &m);
      SandMan_fn_PickOrder(soldier, 0, 1);
      i32 stored = 0;
      SandMan_fn_HasStoredOrder(soldier, &stored);
      // If picking left no stored order, track 2 changes to the routine that waits for one.
      if (!stored) AI_EvalFunc_AITrackChange_C(2, sandman::References().awaitOrder);
      return;
    }
    case 9345:
      if (m.i_Type == 6235) SandMan_fn_OnGotoOrder(soldier, &m);
      return;
    default: return;
  }
}

}  // namespace

int SandMan_bhv_Init() {
  OBJ_tdst_GameObject* soldier = AI_gpst_CurrentGameObject;
  MOD_ProcFrame frame(soldier);
  u8* vars = VarsOf(frame.Instance());
  if (!vars) return MOD_C_Done;
  EngineSettings(soldier);
  const float now = AI_EvalFunc_TIMEGet_C();
  // The start times are spread at random around now. With now at 100, this wait ends between 100
  // and 101, while the cooldown and idle times fall between 90 and 103, so soldiers that start
  // together need not act together.
  MOD_SetFloat(vars, f_OrderWaitUntil, now + AI_EvalFunc_MATHRandFloat_C(0.0f, 1.0f));
  MOD_SetFloat(vars, f_LandTime, now);
  MOD_SetFloat(vars, f_CooldownStart, now + AI_EvalFunc_MATHRandFloat_C(-10.0f, 3.0f));
  MOD_SetFloat(vars, f_IdleChangeTime, now + AI_EvalFunc_MATHRandFloat_C(-10.0f, 3.0f));
  // None of the four times set above is among the values written here, so they survive this call.
  StartingValues(vars);

  MOD_SetObjectWord(vars, o_Self, plat::PtrToWord(soldier));
  SandMan_fn_ReadSurroundings(soldier);
  SandMan_fn_SetTarget(soldier, nullptr);

  // The zone tag from the actor type the data gave.
  const i32 dataType = MOD_GetInt(vars, i_ActorType);
  if (dataType == 1) AI_EvalFunc_COLZDESetTag_C(soldier, 2, 2);
  if (dataType == 2) AI_EvalFunc_COLZDESetTag_C(soldier, 2, 1);

  for (i32 i = 0; i < C_NbReceived; ++i) ClearMessage(vars, Element(a_msg_Received, i, sizeof(AI_tdst_Message)));
  for (u32 at : {msg_Order, msg_PendingOrder, msg_PrevOrder, msg_GotoOrder}) ClearMessage(vars, at);

  const MATH_tdst_Vector position = Vec(vars, v_Position);
  // The cell is read before the soldier marks it, so i_SavedCellValue keeps what stood there
  // before.
  const i32 cell = AI_EvalFunc_GRIDGetCellValue_C(soldier, &position);
  MOD_SetInt(vars, i_CellHere, cell);
  MOD_SetInt(vars, i_SavedCellValue, cell);
  SandMan_fn_MarkCell(soldier);

  // From here on GetActorType answers 1, whatever type the data gave.
  MOD_SetInt(vars, i_ActorType, 1);
  SandMan_fn_RegisterActions(soldier);

  MOD_SetInt(vars, i_Life, MOD_GetInt(vars, i_LifeMax));
  if (MOD_GetInt(vars, i_Life) == 0) sandman::Report("SandMan_bhv_Init");
  MOD_SetInt(vars, i_LifeReserve, MOD_GetInt(vars, i_LifeReserveStart));
  // The sand left starts at the full disintegration value. A cancelled retrieve later looks at
  // what remains to choose between an end action and death as sand.
  MOD_SetFloat(vars, f_SandLeft, MOD_GetFloat(vars, f_Disintegrate));

  OBJ_tdst_GameObject* refPoint = AI_EvalFunc_ANIGetBoneByChannel_C(soldier, 30);
  // A missing bone is only reported and the start goes on; GetRefPoint then answers with the
  // origin.
  if (!refPoint) sandman::Report("SandMan_bhv_Init");
  MOD_SetObjectWord(vars, o_RefPointBone, plat::PtrToWord(refPoint));
  OBJ_tdst_GameObject* pelvis = AI_EvalFunc_ANIGetBoneByChannel_C(soldier, MOD_GetInt(vars, i_PelvisChannel));
  if (!pelvis) sandman::Report("SandMan_bhv_Init");
  MOD_SetObjectWord(vars, o_Pelvis, plat::PtrToWord(pelvis));
  MOD_SetObjectWord(vars, o_Channel2Bone, plat::PtrToWord(AI_EvalFunc_ANIGetBoneByChannel_C(soldier, 2)));

  AttackReach(vars);

  MOD_SetFloat(vars, f_AttackAccumulator, AI_EvalFunc_MATHRandFloat_C(0.0f, 100.0f));
  SandMan_fn_SetAttackChance(soldier);
  MOD_SetFloat(vars, f_BlockAccumulator, AI_EvalFunc_MATHRandFloat_C(0.0f, 100.0f));
  SandMan_fn_SetBlockChance(soldier);

  const bool grid = AI_EvalFunc_GRIDGetGridCount_C() > 0;
  MOD_SetInt(vars, b_UseGrid, grid ? 1 : 0);
  if (grid) {
    MOD_SetVector(vars, v_MarkedCell, &position);
    MOD_SetVector(vars, v_StartPos, &position);
    // A cell that already holds 32 is left alone and b_CellMarked is not set here, so the flag
    // tells that the mark was made by this soldier.
    if (AI_EvalFunc_GRIDGetCellValue_C(soldier, &position) != kBlockedCell) {
      AI_EvalFunc_GRIDSetCellValue_C(soldier, &position, kBlockedCell);
      MOD_SetInt(vars, b_CellMarked, 1);
    }
  }

  OBJ_tdst_GameObject* shape = Obj(vars, o_Pelvis);
  // The material is duplicated before the pelvis is passed on as the source of the shared
  // graphics, so that the copy is what the channels share.
  AI_EvalFunc_OBJDuplicateMaterial_C(shape);
  SandMan_fn_ShareChannelGraphics(soldier, soldier, shape);

  MOD_SetFloat(vars, f_TimeScale, 1.0f);
  for (i32 i = 0; i < C_NbTimeScales; ++i)
    for (u32 array : {a_TimeScaleDurations, a_TimeScaleStarts, a_TimeScaleTargets})
      MOD_SetFloat(vars, Element(array, i, 4), 0.0f);
  // Read back from the variable, so f_TimeScale has to be set before this call.
  AI_EvalFunc_OBJSetBaseFactor_C(soldier, MOD_GetFloat(vars, f_TimeScale));

  SandMan_fn_InitBuriedDuration(soldier);
  AI_EvalFunc_COLSetZDEActivation_C(soldier, 3, 4);

  // Track 1 changes to the message loop last, when every variable its handlers read has its
  // starting value.
  AI_EvalFunc_AITrackChange_C(1, sandman::References().messageLoop);
  return MOD_C_Done;
}

int SandMan_bhv_MessageLoop() {
  OBJ_tdst_GameObject* soldier = AI_gpst_CurrentGameObject;
  MOD_ProcFrame frame(soldier);
  u8* vars = VarsOf(frame.Instance());
  if (!vars) return MOD_C_Done;
  // Cleared before the messages are read, since a type 3 freeze message in this same run may set
  // it again.
  MOD_SetInt(vars, b_UnfreezeDeferred, 0);
  Loop loop{soldier, vars, {}, 0};
  // At most 256 messages are handled in one run, so handlers that send new ones cannot hold the
  // loop forever; what is left waits in the queue.
  for (i32 guard = 0; AI_EvalFunc_MSGGetNumber_C(soldier) != 0 && guard < 256; ++guard) {
    // The message is copied, because its handler may itself search or change the queue.
    const AI_tdst_Message m = *AI_EvalFunc_MSGGetNext_C(soldier);
    // Tested anew for each message, as an earlier one in the same run may have changed the state.
    // At 1 the whole queue is emptied and the kept messages are not sent; other states still reach
    // the handlers.
    if (MOD_GetInt(vars, i_DeathState) == 1) {
      AI_EvalFunc_MSGClearAll_C(soldier);
      return MOD_C_Done;
    }
    loop.Handle(m);
  }
  // The kept messages go out only after the loop; sent from within it, they would be read again in
  // the same run.
  for (i32 i = 0; i < loop.nbKept; ++i) AI_EvalFunc_MSGSend_C(soldier, &loop.kept[i]);
  const sandman::Refs& r = sandman::References();
  AI_tdst_Function* decision = AI_EvalFunc_AITrackGet_C(2);
  // Reports a soldier whose action is not done while track 2 runs something other than the dead
  // routine and track 3 is empty. Nothing is changed.
  if (!MOD_GetInt(vars, b_ActionDone) && decision && decision != r.dead && !AI_EvalFunc_AITrackGet_C(3)) {
    sandman::Report("SandMan_bhv_MessageLoop");
    sandman::Report("SandMan_bhv_MessageLoop");
  }
  return MOD_C_Done;
}
