// The companion's per-frame bookkeeping: the supervisor (position, world,
// what she stands on, her messages, her orders, idle and alert times, her
// life, her combat target, the distance flag), the head look-at on track 3,
// the remark arming, and the object whose action follows her talking.
#include <cmath>

#include "ai/library/ai_act.h"
#include "ai/library/ai_col.h"
#include "ai/library/ai_control.h"
#include "ai/library/ai_math.h"
#include "ai/library/ai_obj.h"
#include "ai/library/ai_time.h"
#include "models/runtime/call_log.h"
#include "models/managers/actor_manager/actor_manager.h"
#include "models/managers/global/global.h"
#include "models/companion/selun/selun.h"
#include "models/companion/selun/selun_access.h"

using namespace SelunVar;
using namespace selun;

namespace {

// Keeps the companion's shared variable block current and acts on it: the supervisor writes
// position, frame time, life, target and distance flag there, and the look behaviour keeps its
// look vectors and weight in the same block. Messages are read before the orders and the state
// tests, so later steps of the frame see what the messages changed. Say starts a timed action on
// the linked object, and the look behaviour ends that action once its time is up. Linked holds
// back all three linked-object functions while a sequence runs.
constexpr u32 kReadMessagesKey = 0x0a0004e9u, kGlobalKey = 0x4e000254u, kActorManagerKey = 0x080003b6u;
constexpr u32 kFatherModels[2] = {0x080015abu, 0x32002572u};
constexpr i32 kTalkAction = 22;
constexpr i32 kGroundReport = 64;
// The last two are squared distances, 15 * 15 and 10 * 10, compared with a squared length so that
// no root is needed. The first two are seconds.
constexpr float kLifeStep = 5.0f, kRegenerate = 30.0f, kFar = 225.0f, kNearAgain = 100.0f;

OBJ_tdst_GameObject* GlobalObject() { return MOD_Object(MOD_ResolveObject(kGlobalKey)); }

bool SequenceRunning() {
  OBJ_tdst_GameObject* global = GlobalObject();
  if (!global) return false;
  i32 running = 0;
  Global_IsSequenceRunning(global, &running);
  return running == 1;
}

// Her linked object while no sequence runs, else null.
OBJ_tdst_GameObject* Linked(const u8* v) {
  OBJ_tdst_GameObject* linked = Obj(v, mo_LinkedObject);
  if (!linked || SequenceRunning()) return nullptr;
  return linked;
}

// A key that resolves to no model is skipped, so it can't count as a match.
bool RunsFatherModel(OBJ_tdst_GameObject* o) {
  for (u32 key : kFatherModels)
    if (AI_tdst_Model* m = MOD_ResolveModel(key); m && AI_EvalFunc_AIHasModel_C(o, m)) return true;
  return false;
}

V Neg(const V& a) { return V{-a.x, -a.y, -a.z}; }
V Slerp(const V& a, const V& b, float t) {
  V out;
  AI_EvalFunc_MATHVecSlerp_C(&a, &b, t, &out);
  return out;
}

void UpdateLife(OBJ_tdst_GameObject* self, u8* v) {
  const float now = AI_EvalFunc_TIMEGet_C();
  const float timer = Float(v, mf_LifeTimer);
  // A timer of -1 is off. Once due, it is set 5 seconds ahead and one life is taken per step.
  if (timer != -1.0f && now >= timer) {
    SetFloat(v, mf_LifeTimer, now + kLifeStep);
    if (AI_EvalFunc_TIMEElapsed_C(Float(v, mf_LastHurtLineTime), 1.0f)) {
      if (const i32 line = LifeLine(Int(v, mi_Life))) Say(self, v, line, 0, 1.0f);
      SetFloat(v, mf_LastHurtLineTime, now);
    }
    SetInt(v, mi_Life, Int(v, mi_Life) - 1);
    SetFloat(v, mf_LifeChangeTime, now);
    // Life 0 still survives a step; only the step to -1 kills. From life 5 that is the sixth step,
    // 25 seconds after the first.
    if (Int(v, mi_Life) < 0) {
      Selun_Die(self, 75);
      SetFloat(v, mf_LifeTimer, -1.0f);
    }
  } else if (AI_EvalFunc_TIMEElapsed_C(Float(v, mf_LifeChangeTime), kRegenerate) && Int(v, mi_Life) < 5) {
    SetInt(v, mi_Life, Int(v, mi_Life) + 1);
    // Each life regained also forgives one hit by the hero, never below zero.
    const i32 hits = Int(v, mi_HeroHitCount) - 1;
    SetInt(v, mi_HeroHitCount, hits < 0 ? 0 : hits);
    SetFloat(v, mf_LifeChangeTime, now);
  }
}

}  // namespace

namespace selun {

// Lives 3 and 2 share a line; any value outside 2 to 5 gives 0, which UpdateLife takes as nothing
// to say.
i32 LifeLine(i32 life) {
  switch (life) {
    case 5:
      return 34;
    case 4:
      return 35;
    case 3:
    case 2:
      return 36;
    default:
      return 0;
  }
}

// The voice line is spoken even when the talk action can't start, for instance without a linked
// object. The talk argument is how long that action lasts, apart from the delay of the line.
void Say(OBJ_tdst_GameObject* companion, const u8* v, i32 line, i32 mode, float delay, float talk) {
  Selun_PlayTalkAction(companion, talk);
  MOD_SayLine(companion, Int(v, mi_VoiceBank), line, mode, delay);
}

}  // namespace selun

int Selun_Supervisor() {
  OBJ_tdst_GameObject* self = AI_gpst_CurrentGameObject;
  MOD_ProcFrame frame(self);
  u8* v = Vars(frame);
  if (!v) return MOD_C_Done;
  V p, sight;
  AI_EvalFunc_OBJGetPosition_C(self, &p);
  AI_EvalFunc_OBJGetSight_C(self, &sight);
  MOD_SetVector(v, mv_Position, &p);
  MOD_SetVector(v, mv_Facing, &sight);
  const float dt = AI_EvalFunc_TIMEGetDt_C();
  SetFloat(v, mf_FrameTime, dt);

  if (OBJ_tdst_GameObject* hero = MOD_Object(References().hero); hero && !AI_EvalFunc_OBJInSameWorld_C(self, hero))
    AI_EvalFunc_OBJJoinWorldOf_C(self, hero);

  // Ground contact decides what she is attached to. Without contact she is detached, unless her
  // father runs one of the two father models, which may hold her off the ground.
  if (AI_EvalFunc_COLHasReport_C(self, kGroundReport)) {
    Selun_StandOn(self, AI_EvalFunc_COLGetReportOther_C(self, kGroundReport));
  } else if (OBJ_tdst_GameObject* father = AI_EvalFunc_OBJGetFather_C(self); father && !RunsFatherModel(father)) {
    AI_EvalFunc_OBJDetachFather_C(self);
  }

  if (AI_tdst_Function* read = MOD_FunctionOfKey<kReadMessagesKey>()) {
    const u32 result = AI_EvalFunc_AIExecute_C(read);
    // A result that must be passed on ends the frame here, before orders, life and target are
    // touched.
    if (MOD_PassOn(result)) return static_cast<int>(result);
  }
  if (Int(v, mi_State) != SELUN_C_StateHeld) Selun_fn_RefreshOrders(self);
  // A dead companion stops here: her times, life, combat target and distance flag stay as they
  // were.
  if (Int(v, mi_State) == SELUN_C_StateDead) return MOD_Return();

  const i32 action = AI_EvalFunc_ACTGetAction_C(self);
  if (action == 1 || action == 2) {
    // Counts down only while positive, so it may end slightly below zero: 0.01 less a frame of
    // 0.03 leaves -0.02 and stays there.
    if (Float(v, mf_AlertTime) > 0.0f) SetFloat(v, mf_AlertTime, Float(v, mf_AlertTime) - dt);
    // Action 1 adds to the idle time and action 2 resets it; under other actions both times stand
    // still.
    SetFloat(v, mf_IdleTime, action == 1 ? Float(v, mf_IdleTime) + dt : 0.0f);
  }

  UpdateLife(self, v);

  OBJ_tdst_GameObject* main = AI_EvalFunc_AIGetActorSlot_C(0);
  if (AI_EvalFunc_AIEvery11Frames_C(self) && AI_EvalFunc_AIEvery2Frames_C(self)) {
    // A target that is already the actor in slot 0 is kept. Otherwise the manager chooses again,
    // and with no manager or no choice the target is cleared.
    if (!main || Obj(v, mo_CombatTarget) != main) {
      OBJ_tdst_GameObject* chosen = nullptr;
      if (OBJ_tdst_GameObject* actors = MOD_Object(MOD_ResolveObject(kActorManagerKey)))
        Actor_Manager_GetCompanionTarget(actors, &chosen);
      SetObj(v, mo_CombatTarget, chosen);
    }
    if (OBJ_tdst_GameObject* target = Obj(v, mo_CombatTarget)) {
      V offset;
      Selun_GetInteractionOffset(self, &offset, target);
      MOD_SetVector(v, mv_AimOffset, &offset);
    }
  }

  // The old flag picks the threshold, so it must be read before the next line clears it. At 12
  // units the square is 144: below 225 an unset flag stays unset, above 100 a set one stays set.
  const float threshold = Int(v, mi_TooFar) ? kNearAgain : kFar;
  SetInt(v, mi_TooFar, 0);
  if (main && (static_cast<u32>(Int(v, mi_Flags)) & SELUN_C_FlagFollow)) {
    const V d = Sub(PositionOf(main), p);
    if (d.x * d.x + d.y * d.y + d.z * d.z > threshold) SetInt(v, mi_TooFar, 1);
  }
  return MOD_C_Done;
}

void Selun_StandOn(OBJ_tdst_GameObject* companion, OBJ_tdst_GameObject* ground) {
  MOD_ProcFrame frame(companion);
  if (ground && AI_EvalFunc_OBJTestTypeFlags_C(ground, 1)) {
    // The father is set only when it changes, so standing on the same object doesn't attach her
    // again each frame.
    if (AI_EvalFunc_OBJGetFather_C(companion) != ground) AI_EvalFunc_OBJSetFather_C(companion, ground);
  } else if (AI_EvalFunc_OBJGetFather_C(companion)) {
    AI_EvalFunc_OBJDetachFather_C(companion);
  }
}

int Selun_Bhv_Look() {
  OBJ_tdst_GameObject* self = AI_gpst_CurrentGameObject;
  MOD_ProcFrame frame(self);
  u8* v = Vars(frame);
  if (!v) return MOD_C_Done;
  const u32 flags = static_cast<u32>(Int(v, mi_Flags));
  // The urgent flag expires 1.5 seconds after its order, and this comes before the sequence test
  // so that it also expires during a sequence.
  if ((flags & SELUN_C_FlagUrgent) && AI_EvalFunc_TIMEElapsed_C(Float(v, mf_UrgentOrderTime), 1.5f))
    SetInt(v, mi_Flags, static_cast<i32>(flags & ~SELUN_C_FlagUrgent));
  if (SequenceRunning()) return MOD_Return();
  const float dt = AI_EvalFunc_TIMEGetDt_C();
  if (AI_EvalFunc_ACTGetAction_C(self) == 1) {
    SetFloat(v, mf_LookWeight, 1.0f);
  } else {
    // Outside action 1 the weight fades by 1 per second, so the head takes one second to return to
    // its own pose.
    const float w = Float(v, mf_LookWeight) - dt;
    SetFloat(v, mf_LookWeight, w < 0.0f ? 0.0f : w);
  }
  if (OBJ_tdst_GameObject* head = Obj(v, mo_LookObject)) {
    V s, b, sight, banking, target;
    AI_EvalFunc_OBJGetSight_C(head, &s);
    AI_EvalFunc_OBJGetBanking_C(head, &b);
    MOD_GetVector(v, mv_LookSight, &sight);
    MOD_GetVector(v, mv_LookBanking, &banking);
    MOD_GetVector(v, mv_LookTarget, &target);
    const V h{sight.x, sight.y, 0.0f};
    // The flattened sight turned a quarter about z: (1, 0, 0) gives (0, -1, 0).
    const V k{h.y, -h.x, 0.0f};
    const float weight = Float(v, mf_LookWeight);
    // The stored vectors point opposite to the head's axes, hence the negations here and on
    // writing back. The inner blend moves toward the target by dt * 7, 0.14 at a frame of 0.02;
    // the outer one mixes in the head's own direction as the weight falls.
    sight = Slerp(Neg(s), Slerp(sight, target, dt * 7.0f), weight);
    banking = Slerp(Neg(b), Slerp(banking, k, dt * 7.0f), weight);
    MOD_SetVector(v, mv_LookSight, &sight);
    MOD_SetVector(v, mv_LookBanking, &banking);
    // A sight straight up or down flattens to a null vector and gives no usable axis, so the head
    // is left alone.
    if (!AI_EvalFunc_MATHVecIsNull_C(&sight) && !AI_EvalFunc_MATHVecIsNull_C(&h)) {
      const V back = Neg(banking), look = Neg(sight);
      AI_EvalFunc_OBJSetSightAndBanking_C(head, &h, &back);
      AI_EvalFunc_OBJSetSight_C(head, &look);
    }
  }
  Selun_UpdateLinkedObjectAction(self);
  return MOD_C_Done;
}

int Selun_ArmRemark() {
  MOD_ProcFrame frame(AI_gpst_CurrentGameObject);
  if (u8* v = Vars(frame)) {
    SetFloat(v, mf_RemarkArmed, 1.0f);
    SetFloat(v, mf_RemarkArmTime, AI_EvalFunc_TIMEGet_C());
  }
  return MOD_C_Done;
}

void Selun_PlayTalkAction(OBJ_tdst_GameObject* companion, float seconds) {
  MOD_ProcFrame frame(companion);
  u8* v = Vars(frame);
  if (!v) return;
  OBJ_tdst_GameObject* linked = Linked(v);
  if (!linked) return;
  const i32 action = AI_EvalFunc_ACTGetAction_C(linked);
  // Leaving early keeps the saved action: a second call would otherwise save the talk action
  // itself as the one to restore. It also means that a second line doesn't extend the end time.
  if (action == kTalkAction) return;
  SetInt(v, mi_LinkedRestoreAction, action);
  AI_EvalFunc_ACTSetAction_C(linked, kTalkAction);
  SetFloat(v, mf_LinkedActionEnd, AI_EvalFunc_TIMEGet_C() + seconds);
}

void Selun_SetLinkedObjectAction(OBJ_tdst_GameObject* companion, i32 action) {
  MOD_ProcFrame frame(companion);
  u8* v = Vars(frame);
  if (!v) return;
  OBJ_tdst_GameObject* linked = Linked(v);
  if (!linked) return;
  // While she talks the new action only replaces the one to restore, so it appears when the talk
  // action ends.
  if (AI_EvalFunc_ACTGetAction_C(linked) == kTalkAction)
    SetInt(v, mi_LinkedRestoreAction, action);
  else
    AI_EvalFunc_ACTSetAction_C(linked, action);
}

void Selun_UpdateLinkedObjectAction(OBJ_tdst_GameObject* companion) {
  MOD_ProcFrame frame(companion);
  u8* v = Vars(frame);
  if (!v) return;
  OBJ_tdst_GameObject* linked = Linked(v);
  // If something else has already changed the action, nothing is restored over it.
  if (!linked || AI_EvalFunc_ACTGetAction_C(linked) != kTalkAction) return;
  if (AI_EvalFunc_TIMEGet_C() < Float(v, mf_LinkedActionEnd)) return;
  AI_EvalFunc_ACTSetAction_C(linked, Int(v, mi_LinkedRestoreAction));
  SetFloat(v, mf_LinkedActionEnd, 0.0f);
}
