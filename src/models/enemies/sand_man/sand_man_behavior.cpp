// The soldier's behaviour switching: an action word becomes the behaviour in
// force (its number, class, track-3 routine and entry steps), and the
// interruption level tells how strongly a candidate may replace the action.
#include <bit>
#include <initializer_list>

#include "ai/library/ai_act.h"
#include "ai/library/ai_col.h"
#include "ai/library/ai_control.h"
#include "ai/library/ai_dyn.h"
#include "ai/library/ai_mdf.h"
#include "ai/library/ai_model.h"
#include "ai/library/ai_msg.h"
#include "ai/library/ai_snd.h"
#include "ai/library/ai_time.h"
#include "models/managers/actor_list/actor_list.h"
#include "models/managers/actor_models/actor_models.h"
#include "models/runtime/call_log.h"
#include "models/enemies/sand_man/sand_man.h"
#include "models/enemies/sand_man/sand_man_refs.h"
#include "models/enemies/sand_man/sand_man_vars.h"
#include "models/managers/actor_list/actor_list_queries.h"
#include "models/managers/spawner/spawner.h"
#include "platform/crt.h"
#include "platform/p32.h"

using namespace SandManVar;
using sandman::Soldier;

namespace {

// This must stay apart from every real special state, 0 included, because 0 is a state that other
// code tests for.
constexpr i32 kKeep = -1000;  // the special state stays as it is
constexpr u32 kTeleportSound = 0xf00500c7u;
constexpr i32 kPelvisModifier = 0;  // key of the pelvis's disintegration modifier
constexpr i32 kHeroLeftBehindType = 336;

// Rows of the behaviour table; the entry steps are told apart by the row.
enum Row {
  // The order is shared with kTable and with the function cache in RowFunction, so a new row needs
  // its table entry at the same position.
  kStand, kWalk, kRun, kTeleport, kIdle, kAttack, kMove, kPlay, kBlock, kCollapse121, kGuard, kJump, kFall,
  kAction34, kPlayOnce, kDeath42, kEnd44, kAction51, kCut, kDeath84, kCollapse87, kCollapse88, kKnockDown,
  kDeath90, kDeath91, kRecover, kDeath96, kDeath97, kAction128, kFrozen, kNbRows
};

// The class is a single bit, while the number may repeat between rows, so neither one identifies a
// row.
struct Behaviour {
  i32 number, klass;
  u32 key;
  i32 specialState;
};

// Several rows share a number and a routine: 121, 87 and 88 all become behaviour 155 with the same
// key. They are separate rows because their entry steps differ.
constexpr Behaviour kTable[kNbRows] = {
    {10, 0x2000, 0x320007d3u, kKeep},  {12, 32, 0x320007d4u, kKeep},     {11, 32, 0x320007d2u, kKeep},
    {80, 32, 0x32001f76u, kKeep},      {120, 0x2000, 0x320007c6u, kKeep}, {50, 16, 0x320007beu, kKeep},
    {90, 32, 0x320007c2u, kKeep},      {150, 16, 0x320007c1u, kKeep},     {70, 512, 0x320007bfu, kKeep},
    {155, 2, 0x320012afu, 2},          {150, 16, 0x320007c3u, kKeep},     {13, 32, 0x320007d1u, kKeep},
    {14, 32, 0x320007d0u, kKeep},      {15, 32, 0x320007c4u, kKeep},      {131, 32, 0x32000da7u, kKeep},
    {34, 64, 0x320012b5u, 13},         {128, 128, 0x320007c9u, 3},        {131, 32, 0x320007d4u, kKeep},
    {160, 2048, 0x320017f5u, 10},      {151, 4, 0x320012b3u, 8},          {155, 2, 0x320012afu, 2},
    {155, 2, 0x320012afu, 2},          {154, 1, 0x320012aeu, 1},          {33, 64, 0x320012b5u, 4},
    {34, 64, 0x320012b5u, kKeep},      {157, 256, 0x320017f4u, 9},        {158, 4, 0x320012b3u, 11},
    {35, 64, 0x320012b5u, 12},         {159, 32, 0x320007c1u, kKeep},     {5, 4096, 0x3200319fu, kKeep},
};

bool In(i32 n, std::initializer_list<i32> set) {
  for (i32 x : set)
    if (x == n) return true;
  return false;
}

bool Ask(void (*query)(OBJ_tdst_GameObject*, i32*, i32), OBJ_tdst_GameObject* o, i32 action) {
  i32 r = 0;
  query(o, &r, action);
  return r != 0;
}

// The row of an action number, -1 for none; the idle and attack lists are
// compared with the second bank's offset taken off, the fixed numbers as
// they are.
i32 FindRow(const Soldier& s, i32 n) {
  // The first matching test wins. The numbers tested before the idle and attack queries cannot be
  // claimed by those lists, while the ones after them are reached only when both lists refuse.
  if (In(n, {0, 50})) return kStand;
  if (n == 1) return kWalk;
  if (n == 3) return kRun;
  if (n == 94) return kTeleport;
  if (Ask(SandMan_fn_IsIdleAction, s.o, n)) return kIdle;
  if (Ask(SandMan_fn_IsAttackAction, s.o, n)) return kAttack;
  if (In(n, {18, 19, 20, 21})) return kMove;
  if (In(n, {25, 39, 46, 120})) return kPlay;
  if (In(n, {30, 58, 59, 60})) return kBlock;
  if (n == 121) return kCollapse121;
  if (In(n, {23, 24, 27, 28, 122, 126})) return kGuard;
  if (n == 4) return kJump;
  if (n == 7) return kFall;
  if (In(n, {34, 35})) return kAction34;
  if (n == 41) return kPlayOnce;
  if (In(n, {42, 43})) return kDeath42;
  if (n == 44) return kEnd44;
  if (n == 51) return kAction51;
  if (In(n, {74, 76})) return kCut;
  if (n == 84) return kDeath84;
  if (n == 87) return kCollapse87;
  if (n == 88) return kCollapse88;
  if (In(n, {89, 124, 125})) return kKnockDown;
  if (n == 90) return kDeath90;
  if (n == 91) return kDeath91;
  if (n == 95) return kRecover;
  if (n == 96) return kDeath96;
  if (n == 97) return kDeath97;
  if (n == 128) return kAction128;
  if (n == 130) return kFrozen;
  return -1;
}

AI_tdst_Function* RowFunction(i32 row) {
  static MOD_tdst_ProcStamp s_stamp;
  static AI_tdst_Function* s_functions[kNbRows];
  // One stamp guards the whole table, so all rows are resolved in the same pass. Resolving just
  // the requested row would leave the others null or out of date once the stamp is satisfied.
  if (s_stamp.MustResolve())
    for (i32 r = 0; r < kNbRows; ++r) s_functions[r] = MOD_ResolveFunction(kTable[r].key);
  return s_functions[row];
}

u32 TeleportSound() {
  static MOD_tdst_ProcStamp s_stamp;
  static u32 s_sound = 0;
  if (s_stamp.MustResolve()) s_sound = MOD_ResolveSound(kTeleportSound);
  return s_sound;
}

float Now() { return AI_EvalFunc_TIMEGet_C(); }

// The entry steps shared by the rows.
struct Entry {
  // The soldier is held by reference, so an Entry must not outlive it; RunEntry makes one on its
  // stack for a single switch.
  const Soldier& s;
  OBJ_tdst_GameObject* list = sandman::References().actorList;

  OBJ_tdst_GameObject* Target() const { return s.Obj(o_Target); }
  bool TimeScaleActive() const { return s.Int(i_TimeScaleCount) > 0; }
  // (A) a dead soldier asked to wait is given life again.
  void LifeCheck() const {
    // Only a life of exactly 0 is repaired, and the repair gives 10 points after the report.
    if (s.Int(i_Life) != 0) return;
    sandman::Report("AI Error: Trying to go in wait when actor is dead");
    s.SetInt(i_Life, 10);
  }
  // (H) the owner learns that the hero is fought.
  void HeroCheck() const {
    OBJ_tdst_GameObject* owner = s.Obj(o_Owner);
    // The flag is raised only when the target is the actor in slot 0; a soldier without an owner
    // or a target leaves it alone.
    if (owner && Target() && Target() == AI_EvalFunc_AIGetActorSlot_C(0)) Spawner_SetFlag(owner, 1);
  }
  // (L) the soldier's own slot flag in the layout cleared.
  void ClearLayoutFlag() const {
    if (s.Word(o_Target)) MatrixLayout_SetSlotFlag(list, s.Obj(o_Self), Target(), 0);
  }
  // (R) the hit sequence starts again.
  void Reset() const {
    s.SetFloat(f_HitSequenceTime, Now());
    s.SetInt(i_HitSequence, 0);
  }
  // (S) the time-scale stack back to normal speed.
  void ResetTimeScale() const {
    if (TimeScaleActive()) SandMan_fn_ResetTimeScale(s.o);
  }
  // (T) the slow-down and speed-up of a hit while a time scale is active.
  void TimeScaleSetup() const {
    if (!TimeScaleActive()) return;
    SandMan_fn_ShortenTimeScale(s.o, 1, 0.15f);
    // The count is read after the shortening, so the branches see the stack as it then stands.
    // With four entries, numbers 2 and 3 are overwritten; with three, one is overwritten and one
    // pushed; otherwise both are pushed. Repeated hits thus reuse the pair instead of piling up
    // new ones.
    const i32 n = s.Int(i_TimeScaleCount);
    if (n == 4) {
      SandMan_fn_SetTimeScale(s.o, 2, 0.05f, 0.1f);
      SandMan_fn_SetTimeScale(s.o, 3, 0.1f, 2.0f);
    } else if (n == 3) {
      SandMan_fn_SetTimeScale(s.o, 2, 0.05f, 0.1f);
      SandMan_fn_PushTimeScale(s.o, 0.1f, 2.0f);
    } else {
      SandMan_fn_PushTimeScale(s.o, 0.05f, 0.1f);
      SandMan_fn_PushTimeScale(s.o, 0.1f, 2.0f);
    }
  }
  // (E) a jump or fall starts here.
  void JumpStart() const {
    // The start point is taken on entry, before the jump routine is put on track 3.
    s.SetVec(v_JumpStart, s.Vec(v_Position));
    AI_EvalFunc_DYNSetFlags_C(s.o, 0, 0x40000000);
    Reset();
  }
  void TriggerPelvis(i32 action) const {
    if (s.Int(b_HasDisintegration)) AI_EvalFunc_MDFType28Trigger_C(s.Obj(o_Pelvis), kPelvisModifier, action);
  }
  // (B) the teleport starts.
  void TeleportStart() const {
    // The report does not stop the teleport; the remaining steps run all the same.
    if (s.Int(b_CanTeleport) != 1) sandman::Report("AI Error: Trying to teleport, but Cannot");
    s.SetInt(b_DodgeMove, 0);
    ResetTimeScale();
    ActorList_MarkTargetTime(list, Target());
    if (!sandman::SceneLocked()) AI_EvalFunc_SNDPlay_C(s.o, 2, TeleportSound());
  }
  // (K) an attack starts.
  void AttackStart(i32 n) const {
    // Here too the entry goes on without a target, which is why the later steps test the pointer
    // before comparing it with the hero.
    if (!s.Word(o_Target)) sandman::Report("AI Error: No Target to attack. Why did I lose'it?");
    s.SetInt(b_DodgeMove, 0);
    s.SetInt(i_RetreatCount, 0);
    s.SetInt(i_EngageCount, 0);
    Reset();
    float delay = 0.0f;
    // The delay depends on the attack number and must be known before the token is taken, because
    // the token receives it.
    SandMan_fn_GetAttackDelay(s.o, &delay, n);
    OBJ_tdst_GameObject* target = Target();
    ActorList_TakeToken(list, target, delay);
    MatrixLayout_CountSlotUse(list, s.Obj(o_Self), target);
    ClearLayoutFlag();
    // Kind 2 sets the count of actions since the last attack to zero and raises the other two.
    SandMan_fn_CountAction(s.o, 2);
    SandMan_fn_ClearHitList(s.o);
    SandMan_fn_CancelTeleport(s.o);
    OBJ_tdst_GameObject* hero = AI_EvalFunc_AIGetActorSlot_C(0);
    if (OBJ_tdst_GameObject* owner = s.Obj(o_Owner)) {
      i32 flag = 0;
      Spawner_GetChildren(owner, &flag);
      // The owner's flag and the target's time marks are touched only when the spawner query
      // leaves 0; an attack by a soldier without an owner skips them altogether.
      if (flag == 0) {
        if (target && target == hero) Spawner_SetFlag(owner, 1);
        const MATH_tdst_Vector at = s.Vec(v_Position);
        ActorList_StampTargetNear(list, target, &at);
        ActorList_NoteHeroTime(list, target);
      }
    }
    OBJ_tdst_GameObject* companion = AI_EvalFunc_AIGetActorSlot_C(1);
    // Side 3 is the quarter behind the target, as SandMan_fn_GetAttackSide numbers it. The
    // companion is told only when it exists and the hero is the one attacked from there.
    if (target && target == hero && s.Int(i_AttackSide) == 3 && companion)
      AI_EvalFunc_MSGSendId_C(companion, 2, kHeroLeftBehindType);
    i32 flags = 0;
    SandMan_fn_GetAttackFlags(s.o, &flags, n);
    // An attack with flag 0x8 is not remembered as the last attack. Its time goes to the list
    // instead, as the raw bits of the float in an integer, so the reader must turn the bits back;
    // a numeric conversion would lose the fraction.
    if (flags & 0x8)
      ActorList_SetByFlag(list, s.Obj(o_Self), 2, std::bit_cast<i32>(Now()));
    else
      s.SetInt(i_LastAttack, n);
    // SandMan_fn_UpdateAttackWish measures its wait from this time, so it is set for both kinds of
    // attack.
    s.SetFloat(f_LastAttackTime, Now());
    if (s.Int(b_WeaponFxStill)) SandMan_fn_SetWeaponFade(s.o, 0, 1);
  }
  // (D) a close hit or guard reaction.
  void CloseAttack(i32 n) const {
    HeroCheck();
    ClearLayoutFlag();
    if (n == 126) s.SetInt(i_RetreatCount, 0);
    // Actions 23, 27 and 28 set a turn time and mark the wound, 24 and 122 only mark it, and 126
    // does neither.
    if (In(n, {23, 27, 28})) {
      SandMan_fn_SetTurnTime(s.o, 0.25f);
      SandMan_fn_MarkWound(s.o, s.Int(i_HurtDirection));
    } else if (In(n, {24, 122})) {
      SandMan_fn_MarkWound(s.o, s.Int(i_HurtDirection));
    }
    if (TimeScaleActive()) {
      TimeScaleSetup();
      // Actions 24 and 122 keep their present sight. The others look at the target or, when there
      // is none, at the next target with a different third argument.
      if (!In(n, {24, 122})) {
        if (s.Word(o_Target))
          SandMan_fn_SetSight(s.o, Target(), 0.75f, 0);
        else
          SandMan_fn_SetSight(s.o, s.Obj(o_NextTarget), 1.0f, 0);
      }
    }
    s.SetInt(i_EngageCount, 0);
  }
  void DeathStart() const {
    ResetTimeScale();
    HeroCheck();
    // The special state itself is already in place when this runs, since the table's value is
    // written before the entry steps, so this time belongs to the new state.
    s.SetFloat(f_SpecialStateTime, Now());
    SandMan_fn_SkipMoundHold(s.o);
    SandMan_fn_RestartStanceTimer(s.o);
    s.SetInt(i_RetreatCount, 0);
  }
};

// The steps run before the action fields are shifted, so i_Action still holds the previous action
// here. The new one is known only through n.
void RunEntry(const Soldier& s, i32 row, i32 n) {
  const Entry e{s};
  switch (row) {
    case kStand:
      e.LifeCheck();
      break;
    case kWalk:
    case kRun:
    case kAction34:
      // The flag was cleared at the start of the switch, so each row that wants it has to set it
      // again.
      s.SetInt(b_AnimFollowsSpeed, 1);
      break;
    case kTeleport:
      e.TeleportStart();
      break;
    case kIdle:
      s.SetInt(b_DodgeMove, 0);
      e.LifeCheck();
      break;
    case kAttack:
      e.AttackStart(n);
      break;
    case kMove:
      s.SetInt(b_AnimFollowsSpeed, 1);
      e.Reset();
      SandMan_fn_CountAction(s.o, 0);
      e.ClearLayoutFlag();
      s.SetInt(i_RetreatCount, 0);
      s.SetInt(i_EngageCount, 0);
      break;
    case kPlay:
      s.SetFloat(f_ActionStartTime, Now());
      s.SetInt(b_DodgeMove, 0);
      if (n == 39) SandMan_fn_RestartStanceTimer(s.o);
      e.TimeScaleSetup();
      SandMan_fn_SetSight(s.o, e.Target(), 1.0f, 1);
      e.ClearLayoutFlag();
      break;
    case kBlock:
      // This uses up the forced block that SandMan_fn_UpdateBlockWish reads from the same bit; if
      // it stayed set, that method would keep answering yes.
      s.SetInt(i_Properties, s.Int(i_Properties) & ~0x20000);
      s.SetInt(i_RetreatCount, 0);
      e.Reset();
      SandMan_fn_CancelTeleport(s.o);
      e.ClearLayoutFlag();
      break;
    case kCollapse121:
      e.ClearLayoutFlag();
      s.SetFloat(f_ActionStartTime, Now());
      SandMan_fn_RestartStanceTimer(s.o);
      e.TimeScaleSetup();
      SandMan_fn_SetSight(s.o, e.Target(), 1.0f, 1);
      s.SetInt(i_LifeReserve, 0);
      break;
    case kGuard:
      e.CloseAttack(n);
      break;
    case kJump:
      e.JumpStart();
      break;
    case kFall:
      e.JumpStart();
      s.SetInt(b_AnimFollowsSpeed, 1);
      break;
    case kPlayOnce:
      break;
    case kDeath42:
      e.Reset();
      break;
    case kEnd44:
      e.ResetTimeScale();
      e.HeroCheck();
      e.Reset();
      e.TriggerPelvis(3);
      break;
    case kAction51:
      s.SetInt(b_AnimFollowsSpeed, 1);
      s.SetInt(b_Action51, 1);
      e.Reset();
      SandMan_fn_UpdateTurnSpeeds(s.o, 0);
      break;
    case kCut:
      e.HeroCheck();
      s.SetInt(i_Life, 0);
      s.SetInt(i_LifeReserve, 0);
      // Track 3 is left out because SandMan_fn_SetBehaviorForAction puts the row's own routine on
      // it right after these steps.
      for (i32 track : {1, 2, 4}) AI_EvalFunc_AITrackStop_C(track);
      break;
    case kDeath84:
      e.DeathStart();
      break;
    case kDeath96:
      e.DeathStart();
      SandMan_fn_SetSight(s.o, e.Target(), 1.0f, 0);
      break;
    case kCollapse87:
      SandMan_fn_SetCollapseState(s.o, 0);
      SandMan_fn_SetSight(s.o, e.Target(), 1.0f, 0);
      s.SetInt(i_RetreatCount, 0);
      break;
    case kCollapse88:
      SandMan_fn_SetCollapseState(s.o, 1);
      s.SetInt(i_RetreatCount, 0);
      break;
    case kKnockDown:
      e.HeroCheck();
      e.ClearLayoutFlag();
      s.SetInt(i_RetreatCount, 0);
      SandMan_fn_MarkWound(s.o, s.Int(i_HurtDirection));
      SandMan_fn_SetTurnTime(s.o, 0.25f);
      if (s.Word(o_Target)) SandMan_fn_SetSight(s.o, e.Target(), 1.0f, 1);
      break;
    case kDeath90:
    case kDeath91:
    case kDeath97:
      e.HeroCheck();
      e.Reset();
      break;
    case kRecover:
      e.Reset();
      e.HeroCheck();
      // The first entry is shortened before two more are pushed.
      SandMan_fn_ShortenTimeScale(s.o, 1, 0.2f);
      SandMan_fn_PushTimeScale(s.o, 0.1f, 0.1f);
      SandMan_fn_PushTimeScale(s.o, 0.1f, 0.75f);
      s.SetInt(i_RetreatCount, 0);
      SandMan_fn_SetSight(s.o, e.Target(), 1.0f, 0);
      // The wound direction is fixed at 5 here, where the other reactions pass the stored hurt
      // direction.
      SandMan_fn_MarkWound(s.o, 5);
      // In spite of the row's name the soldier leaves these steps with neither life nor reserve.
      s.SetInt(i_Life, 0);
      s.SetInt(i_LifeReserve, 0);
      break;
    case kAction128:
      SandMan_fn_SetTurnTime(s.o, 0.0f);
      SandMan_fn_SetTurnSpeed(s.o, 0.0f);
      s.SetFloat(f_ActionStartTime, Now());
      break;
    case kFrozen:
      SandMan_fn_RestartStanceTimer(s.o);
      break;
    default:
      break;
  }
}

}  // namespace

// The low 16 bits of the word are the action number and the bits above travel with it. 0x20012
// selects number 18, the move row, while i_Action stores the full word. The result is that word
// or, for an unsupported number, the action already in force.
void SandMan_fn_SetBehaviorForAction(OBJ_tdst_GameObject* soldier, i32* out, i32 word) {
  MOD_LogCall("SandMan_fn_SetBehaviorForAction %u %d", plat::PtrToWord(soldier), word);
  MOD_ProcFrame frame(soldier);
  *out = word;
  u8* v = sandman::SoldierVars(frame);
  if (!v) return;
  const Soldier s{soldier, v};
  // Both fields are cleared before the lookup, so an unsupported number leaves them at 0 while the
  // behaviour and the action stay as they were.
  s.SetInt(b_AnimFollowsSpeed, 0);
  s.SetInt(i_BehaviorClass, 0);
  const i32 n = word & 0xFFFF;
  const i32 row = FindRow(s, n);
  if (row < 0) {
    sandman::Report("AI Error: Behavior NOT supported in this actor. Tell An Engineer");
    *out = s.Int(i_Action);
    return;
  }
  const Behaviour& b = kTable[row];
  s.SetInt(i_Behavior, b.number);
  s.SetInt(i_BehaviorClass, b.klass);
  // Only rows with a state of their own write it; the others let a running special state continue.
  if (b.specialState != kKeep) s.SetInt(i_SpecialState, b.specialState);
  // The entry steps come before the track change, so the routine finds its flags and times already
  // set.
  RunEntry(s, row, n);
  AI_tdst_Function* f = RowFunction(row);
  if (!f) sandman::Report("Invalid AI Function Call");
  // A routine that is already on the track is not started again. Going from action 87 to 88, for
  // example, runs the new entry steps but lets the shared routine carry on.
  if (!AI_EvalFunc_AITrackIs_C(3, f)) AI_EvalFunc_AITrackChange_C(3, f);
  // The shift must go from the oldest field to the newest; in the other order the new word would
  // fill all three.
  s.SetInt(i_PrevAction2, s.Int(i_PrevAction));
  s.SetInt(i_PrevAction, s.Int(i_Action));
  s.SetInt(i_Action, word);
}

// The level starts at 20 and falls to 5 or 2 when a reason for replacing the action is found. The
// result is set to 20 first and overwritten only at the very end, so every early return means 20.
void SandMan_fn_GetInterruptLevel(OBJ_tdst_GameObject* soldier, i32* out, i32 candidate) {
  MOD_ProcFrame frame(soldier);
  *out = 20;
  u8* v = sandman::SoldierVars(frame);
  if (!v) return;
  const Soldier s{soldier, v};
  const i32 action = s.Int(i_Action);
  const i32 n = action & 0xFFFF;
  const i32 behaviour = s.Int(i_Behavior);
  // A teleport, which is behaviour 80, and a locked scene rule out any lower level.
  if (behaviour == 80 || sandman::SceneLocked()) return;
  i32 level = 20;
  const i32 onReport = s.Int(i_InterruptOnReport);
  // The bits of the field choose which collision reports of the soldier count: bit 1 admits report
  // 0x80 and bit 2 admits report 0x40.
  if ((onReport & 1) && AI_EvalFunc_COLHasReport_C(soldier, 0x80)) level = 5;
  if ((onReport & 2) && AI_EvalFunc_COLHasReport_C(soldier, 0x40) && level > 5) level = 5;
  if (onReport & 4) sandman::Report("Error");
  const i32 state = s.Int(i_StateFlags);
  // Behaviours 13 and 14 are the jump and the fall, which are left out so that this rule cannot
  // lower their level.
  if ((AI_EvalFunc_TIMEElapsed_C(s.Float(f_LandTime), 0.02f) || (state & (1 << 23))) && behaviour != 13 &&
      behaviour != 14 && (state & 0xF00))
    level = 2;
  const bool finished = AI_EvalFunc_ACTIsActionFinished_C(soldier) != 0;
  // The comparison with 5 keeps a level of 2 found earlier from being raised again.
  if (action != -1 && (s.Int(i_ActionFlags) & 0x02000000) && finished && level > 5) level = 5;
  const bool candidateIdle = Ask(SandMan_fn_IsIdleAction, soldier, candidate & 0xFFFF);
  if (AI_EvalFunc_ACTTestNextItemFlags_C(soldier, 0x2000) && candidate != action &&
      (candidateIdle || behaviour == 80))
    level = 5;
  // Only the four bits above the number are compared. A candidate 0x30012 outranks the action
  // 0x20032, although its number 18 is smaller than 50.
  const bool higher = (candidate & 0xF0000) > (action & 0xF0000);
  if (higher && level > 5) level = 5;
  if (!(s.Int(i_NavFlags) & 1)) {
    if (candidateIdle) {
      i32 atEnd = 0, turnFree = 1;
      // The quiet-frame query runs only at the end of the path. Its default of 1 means free, so an
      // idle candidate gets level 2 only when the list says otherwise.
      SandMan_fn_IsAtPathEnd(soldier, &atEnd);
      if (atEnd) ActorList_IsQuietFrame(sandman::References().actorList, &turnFree);
      if (atEnd && !turnFree) level = 2;
    }
  } else if (s.Int(i_BehaviorClass) == 32 &&
             (s.Float(f_SideThreshold) == 9999.0f || s.Float(f_MoveThreshold) == 9999.0f) &&
             AI_EvalFunc_ACTTestNextItemFlags_C(soldier, 1) && higher && (candidate & 0xFFFF) != n && level > 5) {
    level = 5;
  }
  // Each moving action is checked against the cell it heads for: 20 against the left, 21 against
  // the right, and 19, 1 and 3 against the front. A dodge move is exempt from the front test.
  const bool blockedSide =
      (n == 20 && (s.Int(i_CellLeft) & 0x20)) || (n == 21 && (s.Int(i_CellRight) & 0x20)) ||
      ((n == 19 || n == 1 || n == 3) && (s.Int(i_CellFront) & 0x20) && s.Int(b_DodgeMove) == 0);
  if (blockedSide)
    level = 5;
  else if (level == 20)
    return;
  // This block only reports; the level passes through it unchanged.
  if (s.Int(b_HasDisintegration)) {
    OBJ_tdst_GameObject* pelvis = s.Obj(o_Pelvis);
    if (AI_EvalFunc_MDFType28GetParam_C(pelvis, kPelvisModifier, 12) != 0.0f) {
      char text[200];
      plat::Format(text, sizeof(text), "* DEBUG INFO: Desintegration of an actor %d %d %d %d %d %d %d", behaviour,
                   level, candidate, s.Int(i_CellFront), s.Int(i_CellLeft), s.Int(i_CellRight), action);
      sandman::Report(text);
      if (AI_EvalFunc_MDFType28GetParam_C(pelvis, kPelvisModifier, 12) != 0.0f)
        sandman::Report("AI BAD ERROR: The actor is desintegrating itself. Cannot resurrect itself");
    }
  }
  // From here on a lowered level can still be refused: any of these state bits keeps the result at
  // 20.
  if (state & 0x38000) return;
  // Actions 25 and 120 must play to their end before a lower level is let out.
  if ((n == 25 || n == 120) && !finished) return;
  const i32 playing = AI_EvalFunc_ACTGetAction_C(soldier);
  // While action 5 is still playing under a different action word, the level goes back to 20 until
  // it has finished.
  if (playing == 5 && playing != n && !finished) level = 20;
  *out = level;
}
