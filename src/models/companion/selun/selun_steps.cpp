// The companion's orientation steps (a pose reached over a set time, also on
// a moving father) and what is built on them: ladders, using a switch-like
// object, and climbing onto an object.
#include <algorithm>
#include <cmath>

#include "ai/library/ai_act.h"
#include "ai/library/ai_col.h"
#include "ai/library/ai_control.h"
#include "ai/library/ai_dyn.h"
#include "ai/library/ai_math.h"
#include "ai/library/ai_model.h"
#include "ai/library/ai_obj.h"
#include "ai/library/ai_time.h"
#include "models/runtime/call_log.h"
#include "models/companion/selun/selun.h"
#include "models/companion/selun/selun_access.h"

using namespace SelunVar;
using namespace selun;

namespace {

constexpr u32 kOrientKey = 0x0a000503u, kLadderStartKey = 0x3300096du, kLadderEndKey = 0x33000979u;
constexpr u32 kClimbKey = 0x6400744bu, kOrderDoneWaitKey = 0x0a0004d9u, kMarkerKey = 0xbb0000ddu;
constexpr i32 kDynamicsOn = 0x40000000;
constexpr i32 kSegment = 1, kLadderFlags = 0x10, kEdgeFlags = 0x4ff40f, kFacingFlags = 0x4c1400;
constexpr i32 kWideEdgeFlags = 0x3d00c, kLadderZoneFlag = 8;
// kNone in all three components marks a vector as not given. kMaxAngle is 60 degrees in radians.
// kTwoPi serves as a starting value above any angle between two vectors.
constexpr float kNone = 100000.0f, kMaxAngle = 1.047198f, kTwoPi = 6.28318531f;
// The model keeps one step: every step array holds one element.
constexpr i32 kMaxSteps = 1;
const V kUp{0.0f, 0.0f, 1.0f}, kNull{0.0f, 0.0f, 0.0f}, kSentinel{kNone, kNone, kNone};

u32 W(const OBJ_tdst_GameObject* o) { return plat::PtrToWord(o); }
V Add(const V& a, const V& b) { return V{a.x + b.x, a.y + b.y, a.z + b.z}; }
V Scale(const V& a, float s) { return V{a.x * s, a.y * s, a.z * s}; }
float Dot(const V& a, const V& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
float Length(const V& a) { return std::sqrt(Dot(a, a)); }
bool IsNull(const V& a) { return AI_EvalFunc_MATHVecIsNull_C(&a) != 0; }
// An exact comparison, so the mark has to be passed on untouched; shifting or rotating such a
// vector would turn it into a real, far-off point.
bool IsNone(const V& a) { return a.x == kNone && a.y == kNone && a.z == kNone; }
bool Finite(const V& a) { return std::isfinite(a.x) && std::isfinite(a.y) && std::isfinite(a.z); }
// A null vector comes back null instead of being divided by its zero length.
V Unit(V a) {
  if (!IsNull(a)) AI_EvalFunc_MATHVecNormalize_C(&a, &a);
  return a;
}
V Vec(const u8* v, u32 at) {
  V out;
  MOD_GetVector(v, at, &out);
  return out;
}
// Element 0 of a one-element array variable.
constexpr u32 First(u32 array) { return array + 4; }
u32 Flags(const u8* v) { return static_cast<u32>(Int(v, mi_Flags)); }
// Clears before it sets, so a bit given in both masks ends up set.
void SetFlags(u8* v, u32 set, u32 clear) { SetInt(v, mi_Flags, static_cast<i32>((Flags(v) & ~clear) | set)); }
V SightOf(OBJ_tdst_GameObject* o) {
  V s{0.0f, 1.0f, 0.0f};
  AI_EvalFunc_OBJGetSight_C(o, &s);
  return s;
}
V BankingOf(OBJ_tdst_GameObject* o) {
  V b{0.0f, 0.0f, 1.0f};
  AI_EvalFunc_OBJGetBanking_C(o, &b);
  return b;
}
// Does nothing when the marker object cannot be resolved.
void MoveMarker(const V& p) {
  if (OBJ_tdst_GameObject* marker = MOD_Object(MOD_ResolveObject(kMarkerKey))) AI_EvalFunc_OBJSetPosition_C(marker, &p);
}
bool Runs(OBJ_tdst_GameObject* o, AI_tdst_Model* m) { return o && m && AI_EvalFunc_AIHasModel_C(o, m); }
// Models 1 and 2 of the interactive list are climbed; model 0 is the switch-like one that
// Selun_UseTarget handles apart.
bool Climbable(OBJ_tdst_GameObject* o) {
  return Runs(o, References().interactive[1]) || Runs(o, References().interactive[2]);
}
// Turns about the world's vertical axis only, so a father's pitch or roll is not followed.
V Rotated(const V& a, float angle) {
  V axis = kUp, out = a;
  AI_EvalFunc_MATHVecRotate_C(&a, &axis, angle, &out);
  return out;
}

// One step to the pose, started at once.
void StepTo(OBJ_tdst_GameObject* o, const V& target, const V& sight, const V& banking, float time, i32 startAction,
            i32 fit, AI_tdst_Function* end, i32 endAction, i32 stopSpeed, i32 freeze) {
  // The order matters: the first call puts the index back to 0, the second fills the arrays, and
  // the third reads the start action and time from them and starts the track.
  Selun_fn_SetNbBhv_OrientToObjectTransitions(o, 1);
  Selun_fn_TransitionToBhv_OrientToObject(o, 0, &target, &sight, &banking, time, startAction, fit, end, endAction);
  Selun_StartOrientStep(o, stopSpeed, freeze);
}

}  // namespace

// A wrong count is reported but still stored. Only a count of 1 lets Selun_Bhv_OrientToObject
// reach the end function, because it compares the index after step 0 with this count.
void Selun_fn_SetNbBhv_OrientToObjectTransitions(OBJ_tdst_GameObject* companion, i32 count) {
  MOD_ProcFrame frame(companion);
  u8* v = Vars(frame);
  if (!v) return;
  if (count != kMaxSteps)
    AI_ModelErrorReport(
        "Selun->fn_SetNbBhv_OrientToObjectTransitions : i_NbTransitions > 0 && i_NbTransitions <= "
        "C_MaxTransitionSteps");
  SetInt(v, mi_StepCount, count);
  SetInt(v, mi_StepIndex, 0);
}

// Only stores the step; nothing moves until Selun_StartOrientStep. On a father the target is kept
// as an offset from his position along the world axes. For a father at (10, 0, 0) and a target at
// (12, 1, 0) it stores (2, 1, 0).
void Selun_fn_TransitionToBhv_OrientToObject(OBJ_tdst_GameObject* companion, i32 step, const MATH_tdst_Vector* target,
                                             const MATH_tdst_Vector* sight, const MATH_tdst_Vector* banking,
                                             float seconds, i32 startAction, i32 fitTime,
                                             AI_tdst_Function* endFunction, i32 endAction) {
  MOD_ProcFrame frame(companion);
  u8* v = Vars(frame);
  if (!v) return;
  // Reported without leaving. The behaviour treats such a time as already complete and goes
  // straight to the target pose.
  if (!(seconds > 0.0f)) AI_ModelErrorReport("Selun->fn_TransitionToBhv_OrientToObject : f_Time <= 0.0.");
  // Only step 0 has a place in the arrays.
  if (step < 0 || step >= kMaxSteps) return;
  V at = *target;
  // A target given as "no point" stays so on a father.
  if (OBJ_tdst_GameObject* father = AI_EvalFunc_OBJGetFather_C(companion))
    if (!IsNone(at)) at = Sub(at, PositionOf(father));
  MOD_SetVector(v, First(mv_StepTarget), &at);
  MOD_SetVector(v, First(mv_StepSight), sight);
  MOD_SetVector(v, First(mv_StepBanking), banking);
  SetFloat(v, First(mf_StepTime), seconds);
  SetInt(v, mi_StepStartAction, startAction);
  SetInt(v, mi_StepFitTime, fitTime);
  SetInt(v, mi_StepEndAction, endAction);
  MOD_SetObjectWord(v, First(mk_StepEndFunction), plat::PtrToWord(endFunction));
}

// Records the pose from which the behaviour interpolates, in the same father-relative form as the
// stored target, and then starts the behaviour on track 1. The target must have been stored
// beforehand.
void Selun_StartOrientStep(OBJ_tdst_GameObject* companion, i32 stopSpeed, i32 freeze) {
  MOD_LogCall("Selun_StartOrientStep %u %d %d", W(companion), stopSpeed, freeze);
  MOD_ProcFrame frame(companion);
  u8* v = Vars(frame);
  if (!v) return;
  SetFlags(v, SELUN_C_FlagSteps, 0);
  SetFloat(v, mf_StepStartTime, AI_EvalFunc_TIMEGet_C());
  V start = PositionOf(companion);
  if (OBJ_tdst_GameObject* father = AI_EvalFunc_OBJGetFather_C(companion)) {
    start = Sub(start, PositionOf(father));
    const V fatherSight = SightOf(father);
    // The first turn of the father is measured against this sight, so it has to be taken together
    // with the start position.
    MOD_SetVector(v, mv_StepFatherSight, &fatherSight);
  }
  MOD_SetVector(v, mv_StepStartPos, &start);
  const V sight = SightOf(companion), banking = BankingOf(companion);
  MOD_SetVector(v, mv_StepStartSight, &sight);
  MOD_SetVector(v, mv_StepStartBanking, &banking);
  const i32 action = Int(v, mi_StepStartAction);
  // Set before the fitting below, which takes the duration of whatever item is current. An action
  // of -1 leaves the running one alone.
  if (action != -1) AI_EvalFunc_ACTSetAction_C(companion, action);
  if (Int(v, mi_StepFitTime)) Selun_FitItemTime(companion, Float(v, First(mf_StepTime)));
  if (stopSpeed) AI_EvalFunc_DYNSetSpeed_C(companion, &kNull);
  SetInt(v, mi_StepFreeze, freeze);
  AI_EvalFunc_AITrackChange_C(1, MOD_FunctionOfKey<kOrientKey>());
}

// Runs on track 1 once per step until the time is over. It blends position, sight and banking from
// the stored start to the stored target by the elapsed fraction: 0.15 of 0.3 seconds gives t =
// 0.5. Parts marked as not given stay as they are on the object.
int Selun_Bhv_OrientToObject() {
  OBJ_tdst_GameObject* self = AI_gpst_CurrentGameObject;
  MOD_ProcFrame frame(self);
  u8* v = Vars(frame);
  if (!v) return MOD_C_Done;
  const i32 k = Int(v, mi_StepIndex);
  if (k < 0 || k >= kMaxSteps) {
    // No such step: the steps are over.
    SetFlags(v, 0, SELUN_C_FlagSteps);
    AI_EvalFunc_AITrackStop_C(1);
    return MOD_C_Done;
  }
  const float time = Float(v, First(mf_StepTime));
  const float start = Float(v, mf_StepStartTime);
  const float now = AI_EvalFunc_TIMEGet_C();
  // The clamp keeps a late step from overshooting: the last one before the end places her exactly
  // on the target.
  const float t = time > 0.0f ? std::clamp((now - start) / time, 0.0f, 1.0f) : 1.0f;
  V target = Vec(v, First(mv_StepTarget)), stepSight = Vec(v, First(mv_StepSight));
  const V stepBanking = Vec(v, First(mv_StepBanking));
  V startPos = Vec(v, mv_StepStartPos), startSight = Vec(v, mv_StepStartSight);
  // Starting from the current orientation means a step without sight or banking writes back what
  // she already has.
  V sight = SightOf(self), banking = BankingOf(self);
  V position{0.0f, 0.0f, 0.0f};
  bool place = !IsNone(target);
  OBJ_tdst_GameObject* father = AI_EvalFunc_OBJGetFather_C(self);
  float angle = 0.0f;
  if (father) {
    // The angle covers only the turn since the last step, so the stored sight is renewed each
    // time, even if no position is wanted.
    const V was = Vec(v, mv_StepFatherSight), now_ = SightOf(father);
    angle = AI_EvalFunc_MATHVecAngleSigned_C(&was, &now_, &kUp);
    MOD_SetVector(v, mv_StepFatherSight, &now_);
  }
  if (place) {
    if (father) {
      startPos = Rotated(startPos, angle);
      target = Rotated(target, angle);
      // The rotated vectors are written back because the next angle is again only an increment.
      // Kept local, the earlier turns would be lost and she would drift off a turning father.
      MOD_SetVector(v, mv_StepStartPos, &startPos);
      MOD_SetVector(v, First(mv_StepTarget), &target);
    }
    AI_EvalFunc_MATHVecLerp_C(&startPos, &target, t, &position);
    // The offset is added to the father's position of this moment, so his movement carries her
    // along.
    if (father) position = Add(PositionOf(father), position);
  }
  if (!IsNone(stepSight)) {
    if (father) {
      startSight = Rotated(startSight, angle);
      stepSight = Rotated(stepSight, angle);
      MOD_SetVector(v, mv_StepStartSight, &startSight);
      MOD_SetVector(v, First(mv_StepSight), &stepSight);
    }
    AI_EvalFunc_MATHVecSlerp_C(&startSight, &stepSight, t, &sight);
  }
  if (!IsNone(stepBanking)) {
    const V startBanking = Vec(v, mv_StepStartBanking);
    AI_EvalFunc_MATHVecSlerp_C(&startBanking, &stepBanking, t, &banking);
  }
  // A vector that is not finite, or a null sight, is not passed on to the object; she then keeps
  // her former place or orientation for this step.
  if (place && Finite(position)) AI_EvalFunc_OBJSetPosition_C(self, &position);
  if (!IsNull(sight) && Finite(sight) && Finite(banking)) AI_EvalFunc_OBJOrientBySight_C(self, &sight, &banking);
  if (Int(v, mi_StepFreeze)) AI_EvalFunc_DYNSetSpeed_C(self, &kNull);
  // Comes after the placing, so the final pose is written before the end action and end function
  // take over.
  if (!AI_EvalFunc_TIMEElapsed_C(start, time)) return MOD_C_Done;
  const i32 end = Int(v, mi_StepEndAction);
  if (end != -1) AI_EvalFunc_ACTSetAction_C(self, end);
  SetInt(v, mi_StepIndex, k + 1);
  if (k + 1 == Int(v, mi_StepCount)) {
    SetFlags(v, 0, SELUN_C_FlagSteps);
    const u32 fn = MOD_GetObjectWord(v, First(mk_StepEndFunction));
    // The end function goes on track 2 while this behaviour stops its own track 1. A zero word
    // means there is none, as with the ladder steps.
    if (fn) AI_EvalFunc_AITrackChange_C(2, plat::WordToPtr<AI_tdst_Function>(fn));
    AI_EvalFunc_AITrackStop_C(1);
  } else {
    Selun_StartOrientStep(self, 0, Int(v, mi_StepFreeze));
  }
  return MOD_C_Done;
}

// Finds the nearest ladder segment within 2 units, decides from her height along it whether she
// climbs up or down, and starts an orientation step followed by the ladder behaviour. It needs
// mi_LadderRequest set; out stays 0 whenever she cannot start.
void Selun_UseLadder(OBJ_tdst_GameObject* companion, i32* out) {
  MOD_LogCall("Selun_UseLadder %u", W(companion));
  MOD_ProcFrame frame(companion);
  *out = 0;
  u8* v = Vars(frame);
  if (!v || !Int(v, mi_LadderRequest)) return;
  const V position = Vec(v, mv_Position);
  AI_EvalFunc_COLDetectSphere_C(companion, 0, &position, 2.0f);
  const i32 e = AI_EvalFunc_COLDetectFindNearest_C(0, &position, kSegment, kLadderFlags);
  if (e < 0) return;
  OBJ_tdst_GameObject* ladder = AI_EvalFunc_COLDetectGetObject_C(0, e);
  SetObj(v, mo_Ladder, ladder);
  // Oriented upwards so that end 0 is the foot and end 1 the top; the tests and targets below
  // depend on it.
  AI_EvalFunc_COLDetectOrientSegment_C(0, e, &kUp);
  V e0{0, 0, 0}, e1{0, 0, 0}, n{0, 0, 0}, d{0, 0, 0};
  AI_EvalFunc_COLDetectGetSegmentEnd_C(0, e, 0, &e0);
  AI_EvalFunc_COLDetectGetSegmentEnd_C(0, e, 1, &e1);
  AI_EvalFunc_COLDetectGetNearestPointTo_C(0, e, &position, &n);
  AI_EvalFunc_COLDetectGetDirection_C(0, e, &d);
  const float length = Length(Sub(e1, e0));
  SetFloat(v, mf_LadderLength, length);
  // Distance from the foot to the point nearest her, snapped in steps of 0.5 before it is compared
  // with the ends.
  const float b = AI_EvalFunc_MATHSnap_C(Length(Sub(n, e0)), 0.5f);
  V f = Unit(V{d.x, d.y, 0.0f});
  const V toLadder = Unit(V{n.x - position.x, n.y - position.y, 0.0f});
  // Turns f to point from the ladder towards her, whichever way the segment's direction was
  // stored. Her target lies on that side, and her sight is the opposite of f.
  if (Dot(f, toLadder) > 0.0f) f = Scale(f, -1.0f);
  V target;
  i32 end;
  // For a ladder of length 6, a value up to 0.5 is the foot and one above 4 is the top; 3 is
  // neither and gets reported. The foot is tested first, so it wins on a very short ladder.
  if (b <= 0.5f) {
    SetFlags(v, SELUN_C_FlagLadderBottom, 0);
    end = 40;
    target = Add(e0, Scale(f, 0.5f));
  } else if (length - 2.0f < b) {
    SetFlags(v, 0, SELUN_C_FlagLadderBottom);
    end = 42;
    target = Sub(Add(e1, Scale(f, 0.5f)), Scale(BankingOf(ladder), 0.5f));
  } else {
    AI_ModelErrorReport("Selun is nor near the top or bottom of the ladder when tying to use it.");
    return;
  }
  const V sight = Scale(f, -1.0f), banking = Unit(Sub(e1, e0));
  StepTo(companion, target, sight, banking, 0.3f, -1, 0, nullptr, end, 1, 1);
  AI_EvalFunc_DYNSetFlags_C(companion, 0, kDynamicsOn);
  // Selun_Bhv_LadderEnd takes this zone flag away again.
  AI_EvalFunc_COLSetZDEFlags_C(companion, kLadderZoneFlag, 0);
  AI_EvalFunc_AITrackCurChange_C(MOD_FunctionOfKey<kLadderStartKey>());
  *out = 1;
}

// Picks the next climbing action each time the last one finishes. The bottom flag set by
// Selun_UseLadder means she is going up; without it she goes down.
int Selun_Bhv_LadderStart() {
  OBJ_tdst_GameObject* self = AI_gpst_CurrentGameObject;
  MOD_ProcFrame frame(self);
  u8* v = Vars(frame);
  if (!v || !AI_EvalFunc_ACTIsActionFinished_C(self)) return MOD_C_Done;
  const i32 done = AI_EvalFunc_ACTGetAction_C(self);
  // Measured from a point 0.55 in front of her to the ladder object's own position, so both limits
  // below expect that position to lie at the foot.
  const V reach = Add(PositionOf(self), Scale(SightOf(self), 0.55f));
  const float d = Length(Sub(reach, PositionOf(Obj(v, mo_Ladder))));
  if (Flags(v) & SELUN_C_FlagLadderBottom) {
    // With a length of 6 the climb ends once the distance exceeds 3.4. The end action depends on
    // which of the two climbing actions came last: 44 after 37, otherwise 43.
    if (d > Float(v, mf_LadderLength) - 2.6f) {
      AI_EvalFunc_ACTSetAction_C(self, done == 37 ? 44 : 43);
      AI_EvalFunc_AITrackCurChange_C(MOD_FunctionOfKey<kLadderEndKey>());
    } else {
      // Alternates the two climbing actions: 40 or 38 is followed by 37, and 37 by 38.
      AI_EvalFunc_ACTSetAction_C(self, done == 38 || done == 40 ? 37 : 38);
    }
  } else if (d < 0.6f) {
    AI_EvalFunc_ACTSetAction_C(self, 41);
    AI_EvalFunc_AITrackCurChange_C(MOD_FunctionOfKey<kLadderEndKey>());
  } else {
    AI_EvalFunc_ACTSetAction_C(self, 39);
  }
  return MOD_C_Done;
}

// Straightens her while the end action plays, then hands her back to following. The clean-up waits
// for that action to finish.
int Selun_Bhv_LadderEnd() {
  OBJ_tdst_GameObject* self = AI_gpst_CurrentGameObject;
  MOD_ProcFrame frame(self);
  u8* v = Vars(frame);
  if (!v) return MOD_C_Done;
  V banking = BankingOf(self);
  // Covers a tenth of the remaining way to upright on each call, so it runs fast at first and then
  // ever slower, and its speed depends on the number of calls, not on time.
  AI_EvalFunc_MATHVecLerp_C(&banking, &kUp, 0.1f, &banking);
  const V facing = Vec(v, mv_Facing);
  if (!IsNull(facing) && !IsNull(banking)) AI_EvalFunc_OBJSetSightAndBanking_C(self, &facing, &banking);
  if (!AI_EvalFunc_ACTIsActionFinished_C(self)) return MOD_C_Done;
  AI_EvalFunc_COLSetZDEFlags_C(self, 0, kLadderZoneFlag);
  SetObj(v, mo_InteractionTarget, nullptr);
  // The fallback in case Selun_GetIdleAction leaves the value alone.
  i32 idle = 1;
  Selun_GetIdleAction(self, &idle);
  Selun_ReturnToFollow(self, idle);
  SetInt(v, mi_WayPoint, -1);
  // Without this, Selun_UseLadder would pass its first check again and could send her back onto
  // the ladder.
  SetInt(v, mi_LadderRequest, 0);
  return MOD_C_Done;
}

// Two ways of use, chosen by the target's model: taking the pose of a switch-like object, or
// climbing. Out becomes 1 only once a step has been started, so a caller can tell a refusal from a
// start.
void Selun_UseTarget(OBJ_tdst_GameObject* companion, i32* out) {
  MOD_LogCall("Selun_UseTarget %u", W(companion));
  MOD_ProcFrame frame(companion);
  *out = 0;
  u8* v = Vars(frame);
  if (!v) return;
  OBJ_tdst_GameObject* target = Obj(v, mo_InteractionTarget);
  if (!target) return;
  const V at = PositionOf(target);
  if (Runs(target, References().interactive[0])) {
    // Too far away is not reported; out stays 0 and no state has changed yet.
    if (Length(Sub(at, PositionOf(companion))) > 2.0f) return;
    i32 walk = 3;
    Selun_GetWalkAction(companion, &walk);
    SetInt(v, mi_MoveAction, walk);
    AI_EvalFunc_COLSetZDEActivation_C(companion, 0, 1);
    AI_EvalFunc_COLSetCobFlags_C(companion, 0, 255);
    AI_EvalFunc_COLSetZDEActivation_C(companion, 0, 4);
    float lever = 0.0f;
    // Reads a float from the target's own variables, hence the size of 4. Zero gives action 24,
    // any other value 25.
    MOD_ReadOtherVar(W(target), SelunOrderVar::f_OrderAction, &lever, 4);
    StepTo(companion, at, SightOf(target), kUp, 0.5f, lever != 0.0f ? 25 : 24, 0, nullptr, -1, 0, 0);
    AI_EvalFunc_AITrackCurChange_C(MOD_FunctionOfKey<kOrderDoneWaitKey>());
    *out = 1;
    return;
  }
  if (!Climbable(target)) {
    AI_ModelErrorReport("Selun : Unknown interaction type");
    return;
  }
  V point;
  // Searches from half a unit behind her to 1 unit ahead, at heights 1.0 to 3.2 above her
  // position, and accepts nothing but the target inside the box.
  Selun_FindClimbPoint(companion, &point, -0.5f, 1.0f, 1.0f, 3.2f, 1);
  MOD_SetVector(v, mv_ClimbPoint, &point);
  const V climbSight = Vec(v, mv_ClimbSight);
  if (IsNone(point)) {
    V wanted = climbSight;
    // No suitable edge was even looked at, so the direction comes from the target: its sight
    // crossed with up. A sight of (0, 1, 0) gives (1, 0, 0).
    if (IsNone(wanted)) {
      const V s = SightOf(target);
      wanted = V{s.y * kUp.z - s.z * kUp.y, s.z * kUp.x - s.x * kUp.z, s.x * kUp.y - s.y * kUp.x};
    }
    MOD_SetVector(v, mv_WantedDirection, &wanted);
    SetInt(v, mi_KeepAction, 1);
    return;
  }
  MoveMarker(point);
  SetFlags(v, SELUN_C_FlagRising, 0);
  SetFloat(v, mf_JumpHeight, 0.0f);
  SetInt(v, mi_KeepAction, 0);
  // Must be set before the step ends, because Selun_Bhv_Climb starts as the end function and picks
  // its stage from this value.
  SetInt(v, mi_SubState, 7000);
  // Action 114 is fitted to the 0.3 seconds of the move. Action 115 follows at the end, and the
  // climb's first stage waits for it to finish.
  StepTo(companion, point, climbSight, kUp, 0.3f, 114, 1, MOD_FunctionOfKey<kClimbKey>(), 115, 1, 1);
  AI_EvalFunc_AITrackCurEnd_C();
  *out = 1;
}

// Looks through the segments in a box in front of her for the edge point most nearly straight
// ahead. Out holds the "no point" mark when nothing fits. As side effects it writes the sight for
// climbing, the wanted direction and the ledge kind into her variables.
void Selun_FindClimbPoint(OBJ_tdst_GameObject* companion, MATH_tdst_Vector* out, float nearest, float farthest,
                          float low, float high, i32 onlyTarget) {
  MOD_ProcFrame frame(companion);
  *out = kSentinel;
  u8* v = Vars(frame);
  if (!v) return;
  MOD_SetVector(v, mv_ClimbSight, &kSentinel);
  // Forward is negative y in the box's own axes, hence the swapped and negated distances. With
  // -0.5 and 1.0 the box reaches from y = -1.0 to y = 0.5, and it is 0.6 wide.
  const V lo{-0.3f, -farthest, low}, hi{0.3f, -nearest, high};
  const i32 count = AI_EvalFunc_COLDetectBox_C(companion, 0, &lo, &hi);
  const V here = PositionOf(companion), sight = SightOf(companion);
  OBJ_tdst_GameObject* target = Obj(v, mo_InteractionTarget);
  float best = kTwoPi;
  for (i32 i = 0; i < count; ++i) {
    OBJ_tdst_GameObject* o = AI_EvalFunc_COLDetectGetObject_C(0, i);
    // One wrong object spoils the whole search, even after a good point was found: with onlyTarget
    // anything but the target, otherwise anything climbable.
    if (onlyTarget ? o != target : Climbable(o)) {
      *out = kSentinel;
      return;
    }
    const i32 flags = AI_EvalFunc_COLDetectGetFlags_C(0, i);
    if (AI_EvalFunc_COLDetectGetType_C(0, i) != kSegment || !(flags & kEdgeFlags)) continue;
    V e{0, 0, 0}, a{0, 0, 0}, b{0, 0, 0};
    AI_EvalFunc_COLDetectGetDirection_C(0, i, &e);
    // Edges with these flags may be approached from either side, so their direction is turned
    // against her sight. Others keep their own direction and can fail the angle test below.
    if ((flags & kFacingFlags) && Dot(e, sight) > 0.0f) e = Scale(e, -1.0f);
    const V edgeSight = Scale(e, -1.0f);
    MOD_SetVector(v, mv_ClimbSight, &edgeSight);
    // Edges that would make her turn by 60 degrees or more are passed over.
    if (!(AI_EvalFunc_MATHVecAngle_C(&sight, &edgeSight) < kMaxAngle)) continue;
    AI_EvalFunc_COLDetectGetSegmentEnd_C(0, i, 0, &a);
    AI_EvalFunc_COLDetectGetSegmentEnd_C(0, i, 1, &b);
    V onPlane, p;
    Selun_ComputeAvoidance(companion, &here, &a, &e, &e, &onPlane);
    AI_EvalFunc_MATHSegmentClosestPointMargin_C(&onPlane, &a, &b, 0.4f, &p);
    // Tested again although the box had these limits: a long segment can cross the box while the
    // point chosen on it lies outside.
    if (p.z < here.z + low || p.z > here.z + high) continue;
    const V flat{p.x - here.x, p.y - here.y, 0.0f};
    float distance = Length(flat);
    // Points behind her count as negative, which lets nearest be below zero: with -0.5, a point
    // 0.3 behind is still accepted.
    if (Dot(flat, sight) < 0.0f) distance = -distance;
    if (distance < nearest || distance > farthest) continue;
    // A point exactly above her has no horizontal direction; it counts as straight ahead and
    // cannot be beaten.
    const float angle = IsNull(flat) ? 0.0f : AI_EvalFunc_MATHVecAngle_C(&sight, &flat);
    // The strict comparison keeps the first of two equal candidates.
    if (!(angle < best)) continue;
    best = angle;
    *out = p;
    MOD_SetVector(v, mv_WantedDirection, &edgeSight);
    SetInt(v, mi_LedgeKind, (flags & kWideEdgeFlags) ? 2 : 1);
  }
}

// Finds the object whose edge lies at mv_StandPoint, which the caller has to set first. The result
// is null when no edge is close enough.
void Selun_FindSupport(OBJ_tdst_GameObject* companion, OBJ_tdst_GameObject** out) {
  MOD_ProcFrame frame(companion);
  *out = nullptr;
  u8* v = Vars(frame);
  if (!v) return;
  const V stand = Vec(v, mv_StandPoint);
  AI_EvalFunc_COLDetectSphere_C(companion, 0, &stand, 0.2f);
  const i32 e = AI_EvalFunc_COLDetectFindNearest_C(0, &stand, kSegment, kEdgeFlags);
  if (e < 0) return;
  V p{0, 0, 0};
  AI_EvalFunc_COLDetectGetNearestPointTo_C(0, e, &stand, &p);
  const V d = Sub(p, stand);
  // At most 0.1 off on each axis. The far corner of that cube is about 0.17 away, so the sphere of
  // 0.2 covers it completely.
  if (std::fabs(d.x) <= 0.1f && std::fabs(d.y) <= 0.1f && std::fabs(d.z) <= 0.1f)
    *out = AI_EvalFunc_COLDetectGetObject_C(0, e);
}

// Goes through stages 7000, 7001 and 7003, moving on only when the current action has finished. It
// is entered as the end function of an orientation step, first from Selun_UseTarget and then from
// its own stage 7000.
int Selun_Bhv_Climb() {
  OBJ_tdst_GameObject* self = AI_gpst_CurrentGameObject;
  MOD_ProcFrame frame(self);
  u8* v = Vars(frame);
  if (!v) return MOD_C_Done;
  // Renewed on each call, also while waiting, so Selun_GetWalkAction answers 4 throughout the
  // climb.
  SetFloat(v, mf_AlertTime, 1.0f);
  if (!AI_EvalFunc_ACTIsActionFinished_C(self)) return MOD_C_Done;
  switch (Int(v, mi_SubState)) {
    case 7000: {
      // Stored before the step is started, because the behaviour is entered anew when that step
      // ends and must then find the next stage.
      SetInt(v, mi_SubState, 7001);
      // Her position is brought 2.05 below the edge point: for an edge at height 5 she is placed
      // at 2.95.
      const V below = Sub(Vec(v, mv_ClimbPoint), V{0.0f, 0.0f, 2.05f});
      StepTo(self, below, SightOf(self), kUp, 0.05f, 116, 0, MOD_FunctionOfKey<kClimbKey>(), 117, 1, 1);
      return AI_EvalFunc_AITrackCurEnd_C();
    }
    case 7001: {
      const V point = Vec(v, mv_ClimbPoint);
      // Selun_FindSupport searches around this point, so it has to be stored before that call.
      MOD_SetVector(v, mv_StandPoint, &point);
      OBJ_tdst_GameObject* support = nullptr;
      Selun_FindSupport(self, &support);
      // The support may be null here if no edge lies close enough to the point.
      Selun_StandOn(self, support);
      SetInt(v, mi_SubState, 7003);
      AI_EvalFunc_ACTSetAction_C(self, 118);
      break;
    }
    case 7003:
      Selun_StartFall(self, 119, 0, 0, 20, 0, 10);
      break;
    default:
      break;
  }
  return MOD_C_Done;
}
