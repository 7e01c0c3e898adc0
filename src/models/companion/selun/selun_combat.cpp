// The companion's bow combat (state 5): joining and leaving it, the aim
// point ahead of a moving target, and the per-frame draw, aim, shot and
// ready cycle with its aim blends and turns.
#include <algorithm>
#include <cmath>

#include "ai/library/ai_act.h"
#include "ai/library/ai_ani.h"
#include "ai/library/ai_control.h"
#include "ai/library/ai_dyn.h"
#include "ai/library/ai_math.h"
#include "ai/library/ai_model.h"
#include "ai/library/ai_msg.h"
#include "ai/library/ai_obj.h"
#include "ai/library/ai_snd.h"
#include "ai/library/ai_time.h"
#include "models/managers/actor_list/actor_list.h"
#include "models/managers/actor_models/actor_models.h"
#include "models/runtime/call_log.h"
#include "models/managers/global/global.h"
#include "models/companion/selun/selun.h"
#include "models/companion/selun/selun_access.h"

using namespace SelunVar;
using namespace selun;

namespace {

constexpr u32 kCombatKey = 0x33000764u, kFightersKey = 0x08002717u, kGlobalKey = 0x4e000254u;
constexpr u32 kArrowKey = 0x33000767u, kMarkerKey = 0xbb0000ddu, kReleaseSound = 0xf0060039u;
// Angles are in radians: kQuarter is 45 degrees, kFarOff 105 and kShotCone 10.
constexpr float kArrowSpeed = 40.0f, kQuarter = 0.785398163f, kFarOff = 1.832596f, kShotCone = 0.174533f;
constexpr float kThird = 1.047198f, kTurnTime = 0.533f, kMinLaunch = 7.0f;
const V kUp{0.0f, 0.0f, 1.0f}, kNull{0.0f, 0.0f, 0.0f};

u32 W(const OBJ_tdst_GameObject* o) { return plat::PtrToWord(o); }
V Add(const V& a, const V& b) { return V{a.x + b.x, a.y + b.y, a.z + b.z}; }
V Scale(const V& a, float s) { return V{a.x * s, a.y * s, a.z * s}; }
float Dot(const V& a, const V& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
float Length(const V& a) { return std::sqrt(Dot(a, a)); }
bool IsNull(const V& a) { return AI_EvalFunc_MATHVecIsNull_C(&a) != 0; }
V Vec(const u8* v, u32 at) {
  V out;
  MOD_GetVector(v, at, &out);
  return out;
}
OBJ_tdst_GameObject* Fighters() { return MOD_Object(MOD_ResolveObject(kFightersKey)); }
bool Chance() { return AI_EvalFunc_MATHRandFloat_C(0.0f, 1.0f) < 0.5f; }

// The horizontal unit vector from p to the target, left as it is when null.
V TowardTarget(const V& p, OBJ_tdst_GameObject* target) {
  // A null result means no direction; Selun_Bhv_Combat tests for it before it turns her.
  if (!target) return kNull;
  V d = Sub(PositionOf(target), p);
  // Height goes before the null test, so a target straight above or below her counts as having no
  // direction.
  d.z = 0.0f;
  if (!IsNull(d)) AI_EvalFunc_MATHVecNormalize_C(&d, &d);
  return d;
}

// The current order's priority (0 without an order).
i32 OrderPriority(const u8* v) {
  const i32 slot = Int(v, mi_CurrentOrder);
  if (slot < 0 || slot >= SELUN_C_OrderSlots) return 0;
  i32 priority = 0;
  const u32 order = AIC_ResolveSpecialActor(MOD_GetObjectWord(v, SlotAt(mo_Orders, slot)));
  // An order that cannot be resolved or read counts as priority 0, well under the 200 that Cycle
  // compares with.
  if (!order || !MOD_ReadOtherVar(order, SelunOrderVar::i_OrderPriority, &priority, 4)) return 0;
  return priority;
}

bool SequenceRunning() {
  OBJ_tdst_GameObject* global = MOD_Object(MOD_ResolveObject(kGlobalKey));
  i32 running = 0;
  if (global) Global_IsSequenceRunning(global, &running);
  return running != 0;
}

// The flight value of the arrow message for the target's distance.
float LaunchValue(float distance) {
  if (distance < 3.0f) return 10.0f;
  if (distance < 10.0f) return 20.0f;
  if (distance < 20.0f) return 30.0f;
  return 60.0f;
}

// The arrow off the bow: the nocked one hidden, a copy of the template at
// its place flying along the launch vector towards the aim point.
void Shoot(OBJ_tdst_GameObject* self, u8* v, OBJ_tdst_GameObject* target, const V& position, V aim) {
  const V offset = Vec(v, mv_AimOffset);
  V launch = Sub(Add(aim, offset), Add(position, V{0.0f, 0.0f, 1.5f}));
  const float length = Length(launch);
  if (length > 0.0f && length < kMinLaunch) launch = Scale(launch, kMinLaunch / length);
  // The offset joins aim only now because launch has already added it for itself. aim is a copy,
  // so the caller's point does not move.
  aim = Add(aim, offset);
  OBJ_tdst_GameObject* nocked = AI_EvalFunc_ANIGetBoneByChannel_C(self, 2);
  V at = Add(position, V{0.0f, 0.0f, 1.5f});
  if (nocked) {
    AI_EvalFunc_OBJHide_C(nocked, 1);
    at = PositionOf(nocked);
  }
  OBJ_tdst_GameObject* source = MOD_Object(MOD_ResolveObject(kArrowKey));
  OBJ_tdst_GameObject* arrow = source ? AI_EvalFunc_OBJDuplicate_C(source, &at, self) : nullptr;
  if (!arrow) return;
  if (!IsNull(launch)) AI_EvalFunc_OBJOrientBySight_C(arrow, &launch, &kUp);
  const V flight{LaunchValue(Length(Sub(PositionOf(target), position))), 25.0f, 15.0f};
  AI_EvalFunc_MSGSendFull_C(arrow, 2, self, target, &flight, &aim, 15.0f, 0.2f, 500, 0);
  AI_EvalFunc_SNDPlay_C(arrow, 2, MOD_ResolveSound(kReleaseSound));
}

// Sub-state 5002: the aim at the target, its blends and turn, and the shot.
// False when the frame ends here.
bool Aim(OBJ_tdst_GameObject* self, u8* v, OBJ_tdst_GameObject* target, const V& position, const V& aim) {
  const float now = AI_EvalFunc_TIMEGet_C(), dt = AI_EvalFunc_TIMEGetDt_C();
  V sight{0.0f, 1.0f, 0.0f};
  AI_EvalFunc_OBJGetSight_C(self, &sight);
  const V here = PositionOf(self);
  const V hand = Add(Add(here, Scale(sight, 0.2f)), V{0.0f, 0.0f, 1.25f});
  // This is a vector from a point 0.2 ahead of her and 1.25 up, so mv_AimPoint, which follows it,
  // is relative to her and not a world position.
  const V a = Sub(Add(aim, Vec(v, mv_AimOffset)), hand);
  // A null vector marks a fresh aim, as 5003 leaves it: the new vector is then taken whole instead
  // of swinging over from the previous shot.
  V point = Vec(v, mv_AimPoint);
  if (IsNull(point))
    point = a;
  else
    AI_EvalFunc_MATHVecSlerp_C(&point, &a, dt * 10.0f, &point);
  MOD_SetVector(v, mv_AimPoint, &point);
  const bool up = point.z > 0.0f;
  const V flat{point.x, point.y, 0.0f};
  const V axisY{0.0f, 1.0f, 0.0f};
  const float hz = -AI_EvalFunc_MATHVecAngleSigned_C(&sight, &flat, &kUp);
  const float vt = AI_EvalFunc_MATHVecAngleSigned_C(&point, &flat, &axisY);
  const float r = std::fabs(hz), q = std::fabs(vt);
  const bool turning = Int(v, mi_AimTurning) != 0;
  if (r < kFarOff) {
    i32 action;
    float w, s;
    bool first;
    // The larger angle picks the action pair, and the sign of the smaller one picks which blend
    // entry gets the greater share.
    if (q > r) {
      action = up ? 110 : 111;
      w = std::min(q, kQuarter) / kQuarter;
      // w grows to 1 at 45 degrees and s is the favoured entry's part of it. With q 0.4 and r 0.2,
      // w is 0.51 and s is 0.75 of that, 0.38, which leaves 0.13 for the other entry. q is above r
      // here, so it cannot be zero.
      s = (q + r) / (2.0f * q) * w;
      first = hz < 0.0f;
    } else {
      action = hz < 0.0f ? 112 : 113;
      w = std::min(r, kQuarter) / kQuarter;
      // Dead ahead there is no spread between the two entries.
      s = r > 0.0f ? (q + r) / (2.0f * r) * w : 0.0f;
      first = up;
    }
    AI_EvalFunc_ACTSetAction_C(self, action);
    AI_EvalFunc_ANIBlendSetWeight_C(self, first ? 1 : 2, s);
    AI_EvalFunc_ANIBlendSetWeight_C(self, first ? 2 : 1, w - s);
    // Past 45 degrees the blend is at its limit, so her body must turn too. This only records the
    // start; Selun_Bhv_Combat swings her from the saved sight, and mi_AimTurning keeps a running
    // turn from being restarted.
    if (r > kQuarter && !turning) {
      SetInt(v, mi_AimTurning, 1);
      V wanted = flat;
      if (!IsNull(wanted)) AI_EvalFunc_MATHVecNormalize_C(&wanted, &wanted);
      MOD_SetVector(v, mv_WantedDirection, &wanted);
      const V saved{sight.x, sight.y, 0.0f};
      MOD_SetVector(v, mv_SavedSight, &saved);
      SetFloat(v, mf_AimStartTime, now);
      AI_EvalFunc_ANIPlaySecondaryAction_C(self, 124);
    }
  } else if (!turning) {
    AI_EvalFunc_ACTSetAction_C(self, 29);
    return false;
  }
  // No arrow leaves during a turn; true lets the caller go on and advance that turn.
  if (Int(v, mi_AimTurning)) return true;
  const float start = Float(v, mf_CombatStartTime);
  const float distance = Length(Sub(PositionOf(target), position));
  // A near target shortens the wait: at 2.0 she is ready after 2.75 seconds, at 8.0 after 5.5.
  const bool ready = AI_EvalFunc_TIMEElapsed_C(start, 5.5f) || (distance < 3.0f && AI_EvalFunc_TIMEElapsed_C(start, 2.75f));
  // A target other than actor slot 0 needs both the wait and an angle below 10 degrees; otherwise
  // she keeps aiming in 5002.
  if (target != AI_EvalFunc_AIGetActorSlot_C(0) && !(r < kShotCone && ready)) return true;
  Shoot(self, v, target, position, aim);
  const i32 held = AI_EvalFunc_ACTGetAction_C(self);
  // Each aim action has its counterpart ten higher, so 112 becomes 122.
  if (held >= 110 && held <= 113) AI_EvalFunc_ACTSetAction_C(self, held + 10);
  AI_EvalFunc_ANIBlendSetEntryFlags_C(self, 1, 1, 1);
  AI_EvalFunc_ANIBlendSetEntryFlags_C(self, 2, 1, 1);
  SetInt(v, mi_SubState, 5003);
  SetInt(v, mi_AimTurning, 0);
  return true;
}

bool MayFight(const u8* v) { return Int(v, mi_CombatEnabled) != 0 && Int(v, mi_TooFar) == 0; }

// Step through the sub-states; false when the frame ends.
bool Cycle(OBJ_tdst_GameObject* self, u8* v, OBJ_tdst_GameObject* target, const V& position, const V& aim) {
  const float now = AI_EvalFunc_TIMEGet_C();
  switch (Int(v, mi_SubState)) {
    case 5001:
      // Aim counts its 2.75 and 5.5 seconds from here, so each pass through 5001 starts a new
      // wait.
      SetFloat(v, mf_CombatStartTime, now);
      if (target && target == AI_EvalFunc_AIGetActorSlot_C(0)) {
        SetObj(v, mo_CombatTarget, nullptr);
        target = nullptr;
      }
      if (target) {
        SetInt(v, mi_SubState, 5002);
        AI_EvalFunc_ACTSetAction_C(self, Chance() ? 31 : 83);
        return true;
      }
      AI_EvalFunc_ACTSetAction_C(self, 79);
      SetInt(v, mi_SubState, 5005);
      return false;
    case 5002:
      if (!target || target == self) {
        AI_EvalFunc_ACTSetAction_C(self, 79);
        SetInt(v, mi_SubState, 5005);
        return false;
      }
      if (!MayFight(v)) {
        Selun_LeaveCombat(self, 79);
        return false;
      }
      return Aim(self, v, target, position, aim);
    case 5003:
      // 5003 undoes what the shot left behind: the entry flags, the aim vector and the turn mark.
      // The next step draws again from 5001 unless one of the checks takes her out of combat.
      AI_EvalFunc_ANIBlendSetEntryFlags_C(self, 1, 0, 0);
      AI_EvalFunc_ANIBlendSetEntryFlags_C(self, 2, 0, 0);
      MOD_SetVector(v, mv_AimPoint, &kNull);
      SetInt(v, mi_SubState, 5001);
      if (!MayFight(v)) {
        Selun_LeaveCombat(self, 79);
        return false;
      }
      if (OrderPriority(v) > 200) Selun_LeaveCombat(self, 79);
      SetInt(v, mi_AimTurning, 0);
      return false;
    case 5005:
      if (!MayFight(v)) {
        Selun_LeaveCombat(self, 2);
        return false;
      }
      if (!target || OrderPriority(v) > 200) {
        // The timer holds a start time, with -1.0 for none. Without a start, or three seconds
        // after it, she leaves; until then she waits in 5005.
        const float idle = Float(v, mf_CombatIdleTimer);
        if (idle == -1.0f || AI_EvalFunc_TIMEElapsed_C(idle, 3.0f)) {
          Selun_LeaveCombat(self, 2);
          SetFloat(v, mf_CombatIdleTimer, -1.0f);
          return false;
        }
        return true;
      }
      if (target == self || SequenceRunning()) {
        AI_EvalFunc_ACTSetAction_C(self, 104);
        return false;
      }
      AI_EvalFunc_ACTSetAction_C(self, 28);
      SetInt(v, mi_SubState, 5002);
      return true;
    case 5006:
      AI_EvalFunc_ACTSetAction_C(self, 79);
      SetInt(v, mi_SubState, 5005);
      return true;
    default:
      return true;
  }
}

}  // namespace

// Puts her in state 5 and starts the combat behaviour. The action decides where Cycle begins: 28
// enters at 5001 to draw, 79 at 5005 to wait, and any other leaves the sub-state as it was.
// Nothing happens when her variables do not bind.
void Selun_JoinCombat(OBJ_tdst_GameObject* companion, i32 action) {
  MOD_LogCall("Selun_JoinCombat %u %d", W(companion), action);
  MOD_ProcFrame frame(companion);
  u8* v = Vars(frame);
  if (!v) return;
  AI_EvalFunc_ACTSetAction_C(companion, action);
  SetInt(v, mi_State, SELUN_C_StateCombat);
  SetFloat(v, mf_CombatStartTime, AI_EvalFunc_TIMEGet_C());
  SetFloat(v, mf_AimBlend, 0.0f);
  V offset{0.0f, 0.0f, 1.0f};
  // The offset is worked out for the target she has on joining; Aim and Shoot add it to the aim
  // point.
  Selun_GetInteractionOffset(companion, &offset, Obj(v, mo_CombatTarget));
  MOD_SetVector(v, mv_AimOffset, &offset);
  if (action == 28) SetInt(v, mi_SubState, 5001);
  if (action == 79) SetInt(v, mi_SubState, 5005);
  if (Global_GameStateInt(304)) {
    i32 added = 0;
    if (OBJ_tdst_GameObject* fighters = Fighters()) ActorList_AddActor(fighters, companion, 2, &added);
    if (!added) AI_ModelErrorReport("Unable to join combat");
  }
  AI_EvalFunc_AITrackChange_C(2, MOD_FunctionOfKey<kCombatKey>());
}

// Counterpart of Selun_JoinCombat: it clears the target, takes her off the same list under the
// same game state, and hands over to Selun_ReturnToFollow with the given action.
void Selun_LeaveCombat(OBJ_tdst_GameObject* companion, i32 action) {
  MOD_LogCall("Selun_LeaveCombat %u %d", W(companion), action);
  MOD_ProcFrame frame(companion);
  u8* v = Vars(frame);
  if (!v) return;
  SetObj(v, mo_CombatTarget, nullptr);
  if (Global_GameStateInt(304))
    if (OBJ_tdst_GameObject* fighters = Fighters()) ActorList_RemoveActor(fighters, 2, companion);
  Selun_ReturnToFollow(companion, action);
}

// Solves |t + u * time - s| = speed * time, a quadratic with the coefficients a, m and d * d. A
// shooter at the origin, a target at (30, 0, 0) moving at (0, 24, 0) and speed 40 give a = -1024,
// m = 0, root = 1920 and time 0.9375, so the aim is (30, 22.5, 0).
void Selun_ComputeIntercept(OBJ_tdst_GameObject* companion, MATH_tdst_Vector* out, const MATH_tdst_Vector* shooter,
                            const MATH_tdst_Vector* target, float speed, const MATH_tdst_Vector* velocity) {
  MOD_ProcFrame frame(companion);
  const V s = *shooter, t = *target, u = *velocity;
  const float su = Length(u);
  const V back = Sub(s, t);
  const float d = Length(back);
  // A still target is aimed at directly; this also keeps su * d from being zero in the next
  // division.
  if (AI_EvalFunc_MATHIsZero_C(su) || d == 0.0f) {
    *out = t;
    return;
  }
  const float c = Dot(u, back) / (su * d);
  const float a = su * su - speed * speed;
  const float m = -2.0f * d * su * c;
  float time;
  if (a == 0.0f) {
    // A target as fast as the arrow: the equation is linear.
    time = d / (2.0f * su * c);
    // A target of equal speed that does not come closer gives no positive finite time; the
    // shooter's own point then stands for no hit.
    if (!(time > 0.0f) || !std::isfinite(time)) {
      *out = s;
      return;
    }
  } else {
    const float disc = m * m - 4.0f * a * d * d;
    if (disc < 0.0f) {
      *out = s;
      return;
    }
    const float root = std::sqrt(disc);
    const float t1 = (root - m) / (2.0f * a), t2 = (-root - m) / (2.0f * a);
    // For a slower target a is negative and root exceeds the size of m, so t2 is the single
    // positive root.
    time = t2 > 0.0f ? t2 : t1;
  }
  *out = Add(t, Scale(u, time));
}

// Each frame it computes the aim point, lets Cycle take a step if the action allows it, then
// applies the tracking blend and the turns. When Cycle returns false these are skipped, which
// covers the steps where she has just left combat.
int Selun_Bhv_Combat() {
  OBJ_tdst_GameObject* self = AI_gpst_CurrentGameObject;
  MOD_ProcFrame frame(self);
  u8* v = Vars(frame);
  if (!v) return MOD_C_Done;
  const float dt = AI_EvalFunc_TIMEGetDt_C();
  if (AI_EvalFunc_AIEvery11Frames_C(self) && AI_EvalFunc_AIEvery5Frames_C(self))
    Selun_SetLinkedObjectAction(self, Chance() ? 9 : 10);
  const V position = Vec(v, mv_Position);
  if (OBJ_tdst_GameObject* main = AI_EvalFunc_AIGetActorSlot_C(0)) {
    const V d = Sub(position, PositionOf(main));
    if (Dot(d, d) < 225.0f && AI_EvalFunc_AIEvery11Frames_C(self) && AI_EvalFunc_AIEvery2Frames_C(self)) {
      i32 missing = 0;
      Selun_IsGroundMissing(self, &missing);
      if (missing == 1) {
        Selun_StartFall(self, 20, 0, 0, -1, 0, 0);
        // The fall has already changed her state and behaviour, so the rest of the combat frame
        // must not run.
        return MOD_C_Done;
      }
    }
  }
  SetFloat(v, mf_AlertTime, 1.0f);
  OBJ_tdst_GameObject* target = Obj(v, mo_CombatTarget);
  V aim;
  if (target && target != self) {
    const V at = PositionOf(target);
    V speed{0.0f, 0.0f, 0.0f};
    AI_EvalFunc_DYNGetSpeed_C(target, &speed);
    Selun_ComputeIntercept(self, &aim, &position, &at, kArrowSpeed, &speed);
  } else {
    aim = Scale(Vec(v, mv_Facing), 10.0f);
  }
  V wanted = TowardTarget(position, target);
  MOD_SetVector(v, mv_WantedDirection, &wanted);
  if (OBJ_tdst_GameObject* marker = MOD_Object(MOD_ResolveObject(kMarkerKey)))
    AI_EvalFunc_OBJSetPosition_C(marker, &aim);
  // An action item with flag 1 holds the sub-state until the action is finished.
  if (!AI_EvalFunc_ACTTestItemFlags_C(self, 1) || AI_EvalFunc_ACTIsActionFinished_C(self)) {
    if (!Cycle(self, v, target, position, aim)) return MOD_C_Done;
    // Cycle may have cleared the target, and the pointer read above would be out of date.
    target = Obj(v, mo_CombatTarget);
  }
  const i32 sub = Int(v, mi_SubState);
  // 5002 and 5003 handle the blend entries themselves, so this looser tracking stays out of them.
  if (AI_EvalFunc_ANIBlendHasEntry_C(self, 1) && !Int(v, mi_AimTurning) && sub != 5002 && sub != 5003 && target &&
      target != self) {
    V sight{0.0f, 1.0f, 0.0f};
    AI_EvalFunc_OBJGetSight_C(self, &sight);
    sight.z = 0.0f;
    const V to = TowardTarget(position, target);
    // Limited to 60 degrees either side and divided by that, an angle of 30 degrees heads for a
    // blend of 0.5. The sign then picks entry 1 or entry 2.
    const float angle = std::clamp(AI_EvalFunc_MATHVecAngleSigned_C(&sight, &to, &kUp), -kThird, kThird);
    const float blend = AI_EvalFunc_MATHLerp_C(Float(v, mf_AimBlend), angle / kThird, dt * 10.0f);
    SetFloat(v, mf_AimBlend, blend);
    if (blend > 0.0f)
      AI_EvalFunc_ANIBlendSetWeight_C(self, 1, blend);
    else
      AI_EvalFunc_ANIBlendSetWeight_C(self, 2, -blend);
  }
  // Computed again because Cycle may have dropped the target, which makes the direction null and
  // stops the turn below.
  wanted = TowardTarget(position, target);
  MOD_SetVector(v, mv_WantedDirection, &wanted);
  if (!AI_EvalFunc_ACTTestItemFlags_C(self, 2) && !IsNull(wanted)) {
    V facing = Vec(v, mv_Facing);
    AI_EvalFunc_MATHVecSlerp_C(&facing, &wanted, dt * 10.0f, &facing);
    MOD_SetVector(v, mv_Facing, &facing);
    if (!IsNull(facing)) AI_EvalFunc_OBJOrientBySight_C(self, &facing, &kUp);
  }
  // The turn that Aim started comes last, so its orientation replaces the one set just above. It
  // runs over 0.533 seconds: 0.2665 in, t is 0.5 and she is halfway between both directions.
  if (Int(v, mi_AimTurning)) {
    const float t = (AI_EvalFunc_TIMEGet_C() - Float(v, mf_AimStartTime)) / kTurnTime;
    const V saved = Vec(v, mv_SavedSight);
    if (t > 1.0f && !IsNull(wanted)) {
      AI_EvalFunc_OBJOrientBySight_C(self, &wanted, &kUp);
      SetInt(v, mi_AimTurning, 0);
    } else if (!IsNull(saved) && !IsNull(wanted)) {
      V sight;
      AI_EvalFunc_MATHVecLerp_C(&saved, &wanted, t, &sight);
      if (!IsNull(sight)) AI_EvalFunc_OBJOrientBySight_C(self, &sight, &kUp);
    }
  }
  return MOD_C_Done;
}
