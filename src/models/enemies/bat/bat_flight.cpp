// The bat's flight: the wait for the start, network and path flight (behind
// the flock leader when it has one), flock flight around the hero, the
// approach to the hover point, the hover and the dive; seeking with
// arrival, the hover point and the flight animation.
#include <algorithm>
#include <cmath>

#include "ai/interp/ai.h"
#include "ai/library/ai_act.h"
#include "ai/library/ai_ani.h"
#include "ai/library/ai_bv.h"
#include "ai/library/ai_col.h"
#include "ai/library/ai_control.h"
#include "ai/library/ai_dyn.h"
#include "ai/library/ai_ino.h"
#include "ai/library/ai_math.h"
#include "ai/library/ai_model.h"
#include "ai/library/ai_obj.h"
#include "ai/library/ai_time.h"
#include "ai/library/ai_way.h"
#include "engine/obj/obj.h"
#include "models/managers/actor_list/actor_list.h"
#include "models/enemies/bat/bat_internal.h"
#include "models/managers/flock_manager/flock_manager.h"

using namespace BatVar;
using namespace bat;

namespace {

// Byte position inside the hero's own variable block, read as a 4-byte int by HeroBehaviour; it
// depends on the hero's layout, not on BatVar, and has to move with that layout.
constexpr u32 kHeroBehaviourAt = 1208;
// An eighth of a turn (45 degrees) in radians, the limit on either side.
constexpr float kMaxBank = 0.785398f;
const V kUp{0.0f, 0.0f, 1.0f};

AI_tdst_Function* FunctionOf(u32 key) { return MOD_ResolveFunction(key); }

OBJ_tdst_GameObject* Hero() { return MOD_Object(References().hero); }
// Gives 0 without a hero, so the tests for 7 to 9 in the hover point and for 21 before a dive both
// fail then.
i32 HeroBehaviour() {
  i32 b = 0;
  if (OBJ_tdst_GameObject* hero = Hero()) MOD_ReadOtherVar(plat::PtrToWord(hero), kHeroBehaviourAt, &b, 4);
  return b;
}
V HeroSpeed() {
  V s{0.0f, 0.0f, 0.0f};
  if (OBJ_tdst_GameObject* hero = Hero()) AI_EvalFunc_DYNGetSpeed_C(hero, &s);
  return Finite(s);
}

float Lerp(float a, float b, float t) { return a + (b - a) * t; }
V LerpV(const V& a, const V& b, float t) { return V{Lerp(a.x, b.x, t), Lerp(a.y, b.y, t), Lerp(a.z, b.z, t)}; }

// The speed set to a length inside [min, max], the maximum tested first.
V Limited(const V& s, float minSpeed, float maxSpeed) {
  const float n = Length(s);
  float length = n;
  if (length > maxSpeed)
    length = maxSpeed;
  else if (length < minSpeed)
    length = minSpeed;
  return WithLength(s, length);
}

// Stores the same finite vector in v_Speed and in the dynamics, so the banking, facing and
// animation that follow read the speed the body was given.
void GiveSpeed(const Bat& b, const V& s) {
  const V speed = Finite(s);
  b.SetVec(v_Speed, speed);
  AI_EvalFunc_DYNSetSpeed_C(b.o, &speed);
}

// The banking of the frame: f_Bank follows 20 x the turn from the previous
// speed, and up turns about the speed by it.
V Bank(const Bat& b) {
  // v_PrevSpeed must have been saved before the new speed was stored. The flight routines do that
  // ahead of steering; otherwise both vectors are equal and the bat never banks.
  const V speed = b.Vec(v_Speed), prev = b.Vec(v_PrevSpeed);
  float a = 0.0f;
  // With no previous speed there is no turn to measure; the wanted bank stays 0 and f_Bank levels
  // out.
  if (!IsNull(prev)) {
    V axis = kUp;
    // An angle of 0.02 asks for a bank of 0.4; from about 0.04 on, the limit holds.
    a = std::clamp(20.0f * AI_EvalFunc_MATHVecAngleSigned_C(&speed, &prev, &axis), -kMaxBank, kMaxBank);
  }
  // A frame of 0.02 s closes a fifth of the gap. The clamp makes frames of 0.1 s and longer land
  // on the wanted bank instead of overshooting it.
  const float t = std::clamp(AI_EvalFunc_TIMEGetDt_C() * 10.0f, 0.0f, 1.0f);
  float bank = Lerp(b.Float(f_Bank), a, t);
  // The stored bank feeds the next frame's blend, so one bad value would otherwise persist.
  if (!std::isfinite(bank)) bank = 0.0f;
  b.SetFloat(f_Bank, bank);
  V axis = speed;
  V banking = kUp;
  if (!IsNull(axis)) AI_EvalFunc_MATHVecRotate_C(&kUp, &axis, bank, &banking);
  return Finite(banking);
}

void Orient(const Bat& b, const V& sight, const V& banking) {
  // Without a direction the bat keeps its present orientation.
  if (IsNull(sight)) return;
  AI_EvalFunc_OBJOrientBySight_C(b.o, &sight, &banking);
}

// Steps 5-6 of the common step: bank, face the speed, animate.
void BankAndOrient(const Bat& b) {
  // Works on the stored v_Speed, so it has to come after GiveSpeed.
  const V banking = Bank(b);
  Orient(b, Normalised(b.Vec(v_Speed)), banking);
  Bat_fn_UpdateFlightAnimation(b.o);
}

OBJ_tdst_GameObject* Manager(const Bat& b) { return b.Obj(o_FlockManager); }

void RemoveFromFlock(const Bat& b) {
  // The procedure wants a place for its result, which is not needed here. The routines leave the
  // flock first and vanish afterwards.
  float ignored = 0.0f;
  FlockManager_fn_RemoveMember(Manager(b), &ignored, b.o);
}

void CommonFlightStep(const Bat& b) {
  // Kept for Bank before GiveSpeed overwrites v_Speed at the end of this step.
  b.SetVec(v_PrevSpeed, b.Vec(v_Speed));
  OBJ_tdst_GameObject* leader = nullptr;
  if (OBJ_tdst_GameObject* manager = Manager(b))
    FlockManager_fn_GetLeader(manager, &leader);
  else
    AI_ModelErrorReport("");
  V speed = b.Vec(v_Speed);
  V step{0.0f, 0.0f, 0.0f};
  // A follower seeks the leader's position and is pushed off its neighbours; the leader, or a bat
  // with no leader, seeks its own v_Target without separation.
  if (leader && leader != b.o) {
    V s{0.0f, 0.0f, 0.0f};
    FlockManager_fn_GetSeparation(Manager(b), &s, b.o, 1.0f);
    // The factor is 1 at 60 frames a second and 2 at 30, so the push per second does not depend on
    // the frame rate.
    speed = Add(speed, Scale(Shortened(s, 0.25f), AI_EvalFunc_TIMEGetDt_C() * 60.0f));
    const V to = Position(leader);
    Bat_fn_GetSeekStep(b.o, &step, &to);
  } else {
    const V target = b.Vec(v_Target);
    Bat_fn_GetSeekStep(b.o, &step, &target);
  }
  speed = Add(speed, step);
  // Only the leader itself gets the leader range; a bat with no leader flies to its own target but
  // within f_MinSpeed and f_MaxSpeed.
  if (leader == b.o)
    speed = Limited(speed, b.Float(f_LeaderMinSpeed), b.Float(f_LeaderMaxSpeed));
  else
    speed = Limited(speed, b.Float(f_MinSpeed), b.Float(f_MaxSpeed));
  GiveSpeed(b, speed);
  BankAndOrient(b);
}

// The next target: the waypoint with a random height inside its volume.
void TargetWaypoint(const Bat& b, OBJ_tdst_GameObject* w) {
  MOD_SetObjectWord(b.v, o_Waypoint, plat::PtrToWord(w));
  V lo{0.0f, 0.0f, 0.0f}, hi{0.0f, 0.0f, 0.0f};
  if (w) {
    AI_EvalFunc_COLGetBVMin_C(w, &lo);
    AI_EvalFunc_COLGetBVMax_C(w, &hi);
  }
  // The volume's bounds are used as offsets from the waypoint's position: bounds of -1 and 3 on a
  // waypoint at height 10 put the target between 9 and 13.
  float h = AI_EvalFunc_MATHRandFloat_C(lo.z, hi.z);
  if (!std::isfinite(h)) h = 0.0f;
  b.SetFloat(f_WaypointHeight, h);
  b.SetVec(v_Target, Finite(Add(Position(w), V{0.0f, 0.0f, h})));
}

// Shared by network and path flight; only a b_InFlock of exactly 1 gives the tighter radius.
float ArrivalRadius(const Bat& b) { return b.Int(b_InFlock) == 1 ? 2.0f : 5.0f; }

// d: from the bat to the hero, flat.
V FlatToHero(const Bat& b) {
  // Not normalised: its length is the flat distance. The zero height keeps the bat level when it
  // turns towards the hero.
  const V d = Sub(Position(Hero()), b.Vec(v_Position));
  return V{d.x, d.y, 0.0f};
}

// Changes the track but does not end the routine; the caller must return MOD_Return() right after.
// f_HoverStart and f_HoverTime are left alone, so time spent diving counts towards the hover.
void EnterHover(const Bat& b) {
  AI_EvalFunc_ACTSetAction_C(b.o, 11);
  AI_EvalFunc_AITrackCurChange_C(FunctionOf(BAT_C_KeyHover));
}

}  // namespace

// ---------------------------------------------------------------------------
// Behaviours.

int Bat_Start() {
  const Bat b = Current();
  // Waits here, frame after frame, until b_Go is set.
  if (!b.o || !b.Int(b_Go)) return MOD_C_Done;
  if (b.Int(b_InFlock)) {
    SetState(b, 5, 500);
    return MOD_SwitchCurrentTrack(FunctionOf(BAT_C_KeyFlock));
  }
  // No previous waypoint is passed, as the flight is only starting.
  OBJ_tdst_GameObject* w = AI_EvalFunc_TABNetworkChooseNext_C(b.o, b.Network(), nullptr, 1, -1);
  MOD_SetObjectWord(b.v, o_Waypoint, plat::PtrToWord(w));
  // The first target is the waypoint's own position; the random height comes in with
  // TargetWaypoint from the next one on.
  b.SetVec(v_Target, Finite(Position(w)));
  b.SetInt(b_Go, 0);
  const float now = AI_EvalFunc_TIMEGet_C();
  b.SetFloat(f_FlightStart, now);
  b.SetFloat(f_WanderStart, now);
  b.SetFloat(f_WanderTime, AI_EvalFunc_MATHRandFloat_C(5.0f, 20.0f));
  SetState(b, 2, 200);
  AI_EvalFunc_ACTSetAction_C(b.o, 2);
  return MOD_SwitchCurrentTrack(FunctionOf(BAT_C_KeyWander));
}

int Bat_Wander() {
  References();
  const Bat b = Current();
  if (!b.o) return MOD_C_Done;
  // Tested before any steering, so a frame that switches makes no flight step. A lone bat keeps
  // its state number, since the approach does not set one.
  if (AI_EvalFunc_INOIsCode_C(163)) {
    if (b.Int(b_InFlock)) {
      SetState(b, 5, 500);
      return MOD_SwitchCurrentTrack(FunctionOf(BAT_C_KeyFlock));
    }
    return MOD_SwitchCurrentTrack(FunctionOf(BAT_C_KeyApproachHero));
  }
  if (Length(Sub(b.Vec(v_Position), b.Vec(v_Target))) < ArrivalRadius(b)) {
    SetState(b, 2, 200);
    TargetWaypoint(b, AI_EvalFunc_TABNetworkChooseNext_C(b.o, b.Network(), b.Obj(o_Waypoint), 1, -1));
  }
  // A null speed has no direction to carry on in. A small upward speed is stored in the variable
  // alone, and the flight step starts from it on a later frame.
  if (IsNull(b.Vec(v_Speed))) {
    b.SetVec(v_Speed, V{0.0f, 0.0f, 0.1f});
    return MOD_C_Done;
  }
  CommonFlightStep(b);
  return MOD_C_Done;
}

int Bat_FollowPath() {
  References();
  const Bat b = Current();
  if (!b.o) return MOD_C_Done;
  if (Length(Sub(b.Vec(v_Position), b.Vec(v_Target))) < ArrivalRadius(b)) {
    SetState(b, 2, 200);
    // The list is used from its end: a count of 3 visits entries 2, 1 and 0, and the next arrival
    // gives -1, which ends the flight. Entry 2 lies at a_Path + 12, past the header word.
    const i32 left = b.Int(i_PathCount) - 1;
    b.SetInt(i_PathCount, left);
    if (left < 0) {
      RemoveFromFlock(b);
      Bat_fn_Vanish(b.o);
      return MOD_C_Done;
    }
    // Entries past the list's end count as none.
    OBJ_tdst_GameObject* w =
        left < BAT_C_PathEntries ? b.Obj(a_Path + 4 + 4 * static_cast<u32>(left)) : nullptr;
    TargetWaypoint(b, w);
  }
  if (!IsNull(b.Vec(v_Speed)))
    CommonFlightStep(b);
  else
    b.SetVec(v_Speed, V{0.0f, 0.0f, 0.1f});
  return MOD_C_Done;
}

int Bat_Flock() {
  References();
  const Bat b = Current();
  if (!b.o) return MOD_C_Done;
  // Saved before the bounce and the steering, so the banking sees the whole turn of the frame.
  b.SetVec(v_PrevSpeed, b.Vec(v_Speed));
  OBJ_tdst_GameObject* hero = Hero();
  if (AI_EvalFunc_AIEvery11Frames_C(b.o)) {
    const V d = Sub(Position(b.o), Position(hero));
    // Squared distance: more than 20 from the hero, the bat leaves the flock and vanishes.
    if (Dot(d, d) > 400.0f) {
      RemoveFromFlock(b);
      Bat_fn_Vanish(b.o);
      return MOD_C_Done;
    }
  }
  V n{0.0f, 0.0f, 0.0f};
  bool bounce = false;
  // The mean normals of the three kinds of contact are summed, so a bat touching two surfaces is
  // pushed away from both.
  for (i32 mask : {0x40, 0x80, 0x100000}) {
    V mean{0.0f, 0.0f, 0.0f};
    if (AI_EvalFunc_COLHasReport_C(b.o, mask) && AI_EvalFunc_COLGetReportsMeanNormal_C(b.o, mask, &mean)) {
      n = Add(n, mean);
      bounce = true;
    }
  }
  // The old direction is dropped: a speed of length 8 becomes one of length 4 along the summed
  // normal.
  if (bounce) b.SetVec(v_Speed, Finite(Scale(Normalised(n), 0.5f * Length(b.Vec(v_Speed)))));
  V speed = b.Vec(v_Speed);
  // For a recalled bat v_Target is an offset in the view object's axes, turned and added to its
  // position each frame, so the exit point moves with the view.
  if (b.Int(i_Flags) & 0x1) {
    OBJ_tdst_GameObject* view = MOD_Object(References().view);
    const V local = b.Vec(v_Target);
    V turned = local;
    if (view) AI_EvalFunc_MATHLocalToGlobal_C(view, &local, &turned);
    const V point = Add(Position(view), turned);
    // Speed is both input and result here, which the procedure allows because it writes the same
    // vector to both.
    Bat_fn_SteerToPoint(b.o, &speed, &point, &speed);
    b.SetVec(v_Speed, Finite(speed));
    if (Length(Sub(b.Vec(v_Position), point)) < 3.0f) {
      RemoveFromFlock(b);
      Bat_fn_Vanish(b.o);
      return MOD_C_Done;
    }
  } else {
    V s{0.0f, 0.0f, 0.0f};
    const float r = b.Float(f_FlockRadius);
    // The flock passes its squared radius, where network and path flight pass 1.
    FlockManager_fn_GetSeparation(Manager(b), &s, b.o, r * r);
    speed = Add(speed, Scale(Shortened(s, 0.25f), AI_EvalFunc_TIMEGetDt_C() * 60.0f));
    const V hv = HeroSpeed(), at = Position(hero);
    // Aims half a second ahead of the hero and 1 above: a hero at the origin moving at 4 along x
    // gives (2, 0, 1).
    const V point{at.x + 0.5f * hv.x, at.y + 0.5f * hv.y, at.z + 0.5f * hv.z + 1.0f};
    Bat_fn_SteerToPoint(b.o, &speed, &point, &speed);
    b.SetVec(v_Speed, Finite(speed));
  }
  // While an action flagged 1 is still running, v_Speed goes on being steered but the dynamics,
  // facing and animation are left alone.
  if (!AI_EvalFunc_ACTTestItemFlags_C(b.o, 1) || AI_EvalFunc_ACTIsActionFinished_C(b.o)) {
    V limited = Limited(b.Vec(v_Speed), b.Float(f_FlockMinSpeed), b.Float(f_FlockMaxSpeed));
    // Applied after the limits, so a slowed bat may fly below the flock's minimum: 4 at a factor
    // of 0.5 gives 2.
    limited = Scale(limited, b.Float(f_TimeFactor));
    GiveSpeed(b, limited);
    BankAndOrient(b);
  }
  return MOD_C_Done;
}

int Bat_ApproachHero() {
  References();
  const Bat b = Current();
  if (!b.o) return MOD_C_Done;
  V target{0.0f, 0.0f, 0.0f};
  Bat_fn_GetHoverPoint(b.o, &target);
  b.SetVec(v_Target, target);
  const float distance = Length(Sub(b.Vec(v_Position), target));
  // Arrival fixes the length of the whole hover and the wait before the first dive; later waits
  // are drawn when a dive ends.
  if (distance < 4.0f) {
    b.SetFloat(f_HoverStart, AI_EvalFunc_TIMEGet_C());
    b.SetFloat(f_DiveDelay, AI_EvalFunc_MATHRandFloat_C(3.0f, 6.0f));
    b.SetFloat(f_HoverTime, AI_EvalFunc_MATHRandFloat_C(15.0f, 30.0f));
    AI_EvalFunc_AITrackCurChange_C(FunctionOf(BAT_C_KeyHover));
    AI_EvalFunc_ACTSetAction_C(b.o, 11);
    return MOD_Return();
  }
  b.SetVec(v_PrevSpeed, b.Vec(v_Speed));
  V speed = b.Vec(v_Speed);
  Bat_fn_SteerToPoint(b.o, &speed, &target, &speed);
  GiveSpeed(b, speed);
  const V banking = Bank(b);
  // Closer than 4 has already returned, so between 4 and 5 the bat starts turning to the hero;
  // farther out it faces its flight.
  const V sight = distance < 5.0f ? LerpV(b.Vec(v_Sight), FlatToHero(b), AI_EvalFunc_TIMEGetDt_C() * 10.0f)
                                  : Normalised(b.Vec(v_Speed));
  Orient(b, Finite(sight), banking);
  Bat_fn_UpdateFlightAnimation(b.o);
  return MOD_C_Done;
}

int Bat_Hover() {
  References();
  const Bat b = Current();
  if (!b.o) return MOD_C_Done;
  V target{0.0f, 0.0f, 0.0f};
  Bat_fn_GetHoverPoint(b.o, &target);
  b.SetVec(v_Target, target);
  // v_Target still holds the hover point and o_Waypoint the last waypoint, so network flight heads
  // for the former and then picks its next waypoint from the latter.
  if (AI_EvalFunc_TIMEElapsed_C(b.Float(f_HoverStart), b.Float(f_HoverTime))) {
    b.SetFloat(f_WanderStart, AI_EvalFunc_TIMEGet_C());
    b.SetFloat(f_WanderTime, AI_EvalFunc_MATHRandFloat_C(5.0f, 20.0f));
    SetState(b, 2, 200);
    AI_EvalFunc_ACTSetAction_C(b.o, 2);
    return MOD_SwitchCurrentTrack(FunctionOf(BAT_C_KeyWander));
  }
  const V at = b.Vec(v_Position);
  // A dive needs the wait to be over and the bat near its hover point, less than 5 away and less
  // than 3 in height.
  if (AI_EvalFunc_TIMEElapsed_C(b.Float(f_LastDiveEnd), b.Float(f_DiveDelay)) && Length(Sub(at, target)) < 5.0f &&
      HeroBehaviour() != 21 && std::fabs(at.z - target.z) < 3.0f) {
    // Clears the victims of the last dive, which would otherwise count against this one's limit.
    // The dive then gathers speed from zero.
    Bat_fn_ResetWeaponHits(b.o);
    b.SetVec(v_Speed, V{0.0f, 0.0f, 0.0f});
    b.SetFloat(f_DiveSpeed, 0.0f);
    AI_EvalFunc_ACTSetAction_C(b.o, 12);
    return MOD_SwitchCurrentTrack(FunctionOf(BAT_C_KeyDive));
  }
  b.SetVec(v_PrevSpeed, b.Vec(v_Speed));
  V speed = b.Vec(v_Speed);
  Bat_fn_SteerToPoint(b.o, &speed, &target, &speed);
  GiveSpeed(b, speed);
  const V sight = LerpV(b.Vec(v_Sight), FlatToHero(b), AI_EvalFunc_TIMEGetDt_C() * 10.0f);
  // Plain up is passed: the bat does not bank while hovering.
  Orient(b, Finite(sight), kUp);
  return MOD_C_Done;
}

int Bat_Dive() {
  References();
  const Bat b = Current();
  if (!b.o) return MOD_C_Done;
  OBJ_tdst_GameObject* hero = Hero();
  const V heroAt = Position(hero);
  const V d = Sub(heroAt, b.Vec(v_Position));
  const float dt = AI_EvalFunc_TIMEGetDt_C();
  const i32 action = AI_EvalFunc_ACTGetAction_C(b.o);
  // The action number drives the dive: 12 rushes at the hero, 9 strikes, and whatever else is
  // playing, normally 13, is waited out before hovering again.
  if (action == 12) {
    // Gains 20 per second, so 10 after half a second; the direction is taken anew from the hero's
    // position each frame.
    b.SetFloat(f_DiveSpeed, b.Float(f_DiveSpeed) + 20.0f * dt);
    GiveSpeed(b, Scale(Normalised(d), b.Float(f_DiveSpeed)));
    const float flat = std::sqrt(d.x * d.x + d.y * d.y);
    // The strike starts at the hero's height plus 0.5, give or take 0.5: for a hero at height 2,
    // with the bat between 2 and 3 and less than 3 away on the flat.
    if (std::fabs(b.Vec(v_Position).z - (heroAt.z + 0.5f)) < 0.5f && flat < 3.0f) {
      AI_EvalFunc_ACTSetAction_C(b.o, 9);
    } else if (AI_EvalFunc_COLHasReport_C(b.o, 0x80)) {
      // Touching the hero strikes at once; touching anything else skips the strike and goes
      // straight to 13.
      AI_EvalFunc_ACTSetAction_C(b.o, AI_EvalFunc_COLGetReportOther_C(b.o, 0x80) == hero ? 9 : 13);
    }
  } else if (action == 9) {
    // Brakes at the rate it gained speed; the floor keeps the bat from backing away from the hero.
    b.SetFloat(f_DiveSpeed, std::max(b.Float(f_DiveSpeed) - 20.0f * dt, 0.0f));
    GiveSpeed(b, Scale(Normalised(d), b.Float(f_DiveSpeed)));
    // The weapon is tested only during item 1 of the strike. This can span several frames, and the
    // victim list keeps one dive from hitting the same object twice.
    if (AI_EvalFunc_ACTGetActionItem_C(b.o) == 1) {
      i32 hits = 0;
      Bat_fn_CheckForWeaponCollision(b.o, &hits);
    }
    if (AI_EvalFunc_ACTIsActionFinished_C(b.o)) AI_EvalFunc_ACTSetAction_C(b.o, 13);
  } else if (AI_EvalFunc_ACTIsActionFinished_C(b.o)) {
    // The next wait runs from here, not from the start of the dive.
    b.SetFloat(f_LastDiveEnd, AI_EvalFunc_TIMEGet_C());
    b.SetFloat(f_DiveDelay, AI_EvalFunc_MATHRandFloat_C(2.0f, 6.0f));
    b.SetVec(v_Speed, V{0.0f, 0.0f, 0.0f});
    EnterHover(b);
    return MOD_Return();
  }
  const V sight = LerpV(b.Vec(v_Sight), V{d.x, d.y, 0.0f}, dt * 3.0f);
  Orient(b, Finite(sight), kUp);
  return MOD_C_Done;
}

// ---------------------------------------------------------------------------
// Procedures.

void Bat_fn_SteerToPoint(OBJ_tdst_GameObject* bat, MATH_tdst_Vector* out, const MATH_tdst_Vector* target,
                         MATH_tdst_Vector* speed) {
  MOD_ProcFrame frame(bat);
  const Bat b{bat, VarsOf(frame.Instance())};
  const V t = *target;
  if (!b.v) {
    *out = V{0.0f, 0.0f, 0.0f};
    return;
  }
  const V d = Sub(t, b.Vec(v_Position));
  const float e = Length(d);
  // Written as a negation so that a distance that is not a number also stops here. Callers that
  // pass one vector as speed and out get their speed zeroed too.
  if (!(e > 0.0001f)) {
    *out = V{0.0f, 0.0f, 0.0f};
    return;
  }
  const float dt = AI_EvalFunc_TIMEGetDt_C();
  // f_TimeFactor scales the change of speed, so a slowed bat also turns more sluggishly.
  V s = Add(*speed, Scale(Shortened(d, 0.25f), dt * 60.0f * b.Float(f_TimeFactor)));
  const float seekMax = b.Float(f_SeekMaxSpeed);
  const float l = std::clamp(Length(s), 0.0f, seekMax);
  // Arrival: with a slow-down distance of 10 and a top speed of 8, a bat 5 away is held to 4. From
  // 10 outwards the cap has no effect.
  const float cap = e / b.Float(f_SlowDownDistance) * seekMax;
  float length = l;
  // The cap is tested before the minimum, so a bat closing in may drop below f_LeaderMinSpeed.
  if (length > cap)
    length = cap;
  else if (length < b.Float(f_LeaderMinSpeed))
    length = b.Float(f_LeaderMinSpeed);
  s = Finite(WithLength(s, length));
  *speed = s;
  *out = s;
}

void Bat_fn_GetSeekStep(OBJ_tdst_GameObject* bat, MATH_tdst_Vector* out, const MATH_tdst_Vector* point) {
  MOD_ProcFrame frame(bat);
  const Bat b{bat, VarsOf(frame.Instance())};
  *out = V{0.0f, 0.0f, 0.0f};
  // Out is already zero, so a caller adding the step keeps its speed. Unlike Bat_fn_SteerToPoint,
  // this gives only the change and does not brake near the point.
  if (!b.v) return;
  *out = Finite(Scale(Shortened(Sub(*point, b.Vec(v_Position)), 0.25f), AI_EvalFunc_TIMEGetDt_C() * 60.0f));
}

void Bat_fn_GetHoverPoint(OBJ_tdst_GameObject* bat, MATH_tdst_Vector* out) {
  MOD_ProcFrame frame(bat);
  OBJ_tdst_GameObject* hero = Hero();
  const V heroAt = Position(hero);
  V p = heroAt;
  const i32 behaviour = HeroBehaviour();
  // For these behaviours the point lies 4 behind the hero, against his sight, and no slot is
  // taken.
  if (behaviour >= 7 && behaviour <= 9) {
    p = Sub(heroAt, Scale(SightOf(hero, V{0.0f, 1.0f, 0.0f}), 4.0f));
  } else {
    OBJ_tdst_GameObject* list = MOD_Object(References().actorList);
    V a{0.0f, 0.0f, 0.0f}, c{0.0f, 0.0f, 0.0f};
    if (list) {
      // Has to run before the two reads, which fetch the positions of the slot chosen for this
      // bat.
      MatrixLayout_TakeSlot(list, hero, bat, 63);
      MOD_ReadOtherVar(plat::PtrToWord(list), MATRIXLAYOUT_C_ChosenSlotPos, &a, 12);
      MOD_ReadOtherVar(plat::PtrToWord(list), MATRIXLAYOUT_C_ChosenSlotPos2, &c, 12);
    }
    // The middle of both positions is moved 4 further from the hero: (4, 0, 0) and (8, 0, 0)
    // around a hero at the origin give (6, 0, 0), then (10, 0, 0), before the height of 3.5 is
    // added.
    const V m = Scale(Add(a, c), 0.5f);
    p = Add(m, Scale(Normalised(Sub(m, heroAt)), 4.0f));
  }
  *out = Finite(Add(p, V{0.0f, 0.0f, 3.5f}));
}

void Bat_fn_UpdateFlightAnimation(OBJ_tdst_GameObject* bat) {
  MOD_ProcFrame frame(bat);
  const Bat b{bat, VarsOf(frame.Instance())};
  if (!b.v) return;
  const float vz = b.Vec(v_Speed).z;
  const bool flock = b.Int(b_InFlock) != 0;
  // A new action is chosen only once the running one has finished, so none is cut short. Flock
  // bats need a steeper descent: at -1.5 a lone bat takes 3 and a flock bat stays with 2.
  if (AI_EvalFunc_ACTIsActionFinished_C(bat)) {
    i32 action = 2;
    if (flock)
      action = vz < -4.0f ? 4 : (vz < -2.0f ? 3 : 2);
    else
      action = vz < -3.0f ? 4 : (vz < -1.0f ? 3 : 2);
    AI_EvalFunc_ACTSetAction_C(bat, action);
  }
  // Read again, so an action 2 chosen just above gets its weight in the same frame.
  if (AI_EvalFunc_ACTGetAction_C(bat) == 2) {
    const float a = std::clamp(vz, -1.0f, 4.0f);
    // A climb of 1.5 gives 10 plus the base: 15 for a lone bat, 70 in a flock. The ranges are 5 to
    // 25 and 60 to 80.
    const float w = (a + 1.0f) / 5.0f * 20.0f + (flock ? 60.0f : 5.0f);
    float weight = Lerp(b.Float(f_FlapWeight), w, AI_EvalFunc_TIMEGetDt_C() * 10.0f);
    // Falls back to the wanted weight, so the stored value can be blended from again next frame.
    if (!std::isfinite(weight)) weight = w;
    b.SetFloat(f_FlapWeight, weight);
    AI_EvalFunc_ANISetLayerWeight_C(bat, 0, weight);
  }
}
