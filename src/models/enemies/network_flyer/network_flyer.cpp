// The network flyer: start-up, the per-frame state and time factor, its
// commands, the flight from waypoint to waypoint, steering, banking and the
// flight animation.
#include "models/enemies/network_flyer/network_flyer.h"

#include <algorithm>
#include <cmath>

#include "ai/interp/ai.h"
#include "ai/library/ai_act.h"
#include "ai/library/ai_ani.h"
#include "ai/library/ai_bv.h"
#include "ai/library/ai_control.h"
#include "ai/library/ai_dyn.h"
#include "ai/library/ai_math.h"
#include "ai/library/ai_msg.h"
#include "ai/library/ai_obj.h"
#include "ai/library/ai_time.h"
#include "ai/library/ai_way.h"
#include "models/runtime/model_vectors.h"

using namespace NetworkFlyerVar;

namespace {

using V = MATH_tdst_Vector;

// Flies an object from waypoint to waypoint, with all lasting state in its variable block. Update
// stores position and sight, moves the time factor and hands messages of id 2 to the command
// procedure, whose start command picks a network and first waypoint and puts Fly on track 2. Fly
// then chooses targets, adds the steering change to the velocity, banks the body and paces the
// animation. Fly and Steer measure from the position Update stored, so their distances are only as
// fresh as the last Update.
constexpr i32 kSlowedBit = 0x2;
constexpr u32 kStartedBit = 0x80000000u;
// About 45 degrees in radians, the limit for banking to either side.
constexpr float kMaxBank = 0.785398f;
constexpr float kArrival = 5.0f;
const V kUp{0.0f, 0.0f, 1.0f};

// The network is declared as an Int because the block holds it as a plain word, which
// Flyer::Network turns back into a pointer.
const MOD_tdst_VarLayout kLayout[] = {
    {v_PrevVelocity, MOD_VarKind::Vector, MOD_VarKind::Vector, {}, "v_PrevVelocity"},
    {f_SlowStart, MOD_VarKind::Float, MOD_VarKind::Float, {}, "f_SlowStart"},
    {o_Waypoint, MOD_VarKind::Object, MOD_VarKind::Object, {}, "o_Waypoint"},
    {f_WaypointHeight, MOD_VarKind::Float, MOD_VarKind::Float, {}, "f_WaypointHeight"},
    {v_Velocity, MOD_VarKind::Vector, MOD_VarKind::Vector, {}, "v_Velocity"},
    {f_TimeFactor, MOD_VarKind::Float, MOD_VarKind::Float, {}, "f_TimeFactor"},
    {v_TargetPos, MOD_VarKind::Vector, MOD_VarKind::Vector, {}, "v_TargetPos"},
    {f_Bank, MOD_VarKind::Float, MOD_VarKind::Float, {}, "f_Bank"},
    {f_FlapRate, MOD_VarKind::Float, MOD_VarKind::Float, {}, "f_FlapRate"},
    {i_Flags, MOD_VarKind::Int, MOD_VarKind::Int, {}, "i_Flags"},
    {o_Network, MOD_VarKind::Int, MOD_VarKind::Int, {}, "o_Network"},
    {v_Pos, MOD_VarKind::Vector, MOD_VarKind::Vector, {}, "v_Pos"},
    {f_MinSpeed, MOD_VarKind::Float, MOD_VarKind::Float, {}, "f_MinSpeed"},
    {f_MaxSpeed, MOD_VarKind::Float, MOD_VarKind::Float, {}, "f_MaxSpeed"},
    {v_Sight, MOD_VarKind::Vector, MOD_VarKind::Vector, {}, "v_Sight"},
};

u8* VarsOf(AI_tdst_Instance* instance) { return MOD_VarsOf<u8>(NETWORKFLYER_gst_Model, instance); }

struct Flyer : MOD_tdst_ObjectVars {
  WOR_tdst_Network* Network() const { return plat::WordToPtr<WOR_tdst_Network>(Word(o_Network)); }
};

// Without a variable block the object is returned as null too, so callers need to test only f.o.
Flyer Current() {
  u8* v = VarsOf(AI_gpst_CurrentInstance);
  return Flyer{{v ? AI_gpst_CurrentGameObject : nullptr, v}};
}

// The frame must stay declared before f: members are initialised in declaration order, and f takes
// its variables from the frame's instance.
struct Proc {
  MOD_ProcFrame frame;
  Flyer f;
  explicit Proc(OBJ_tdst_GameObject* flyer) : frame(flyer), f{{flyer, VarsOf(frame.Instance())}} {}
  bool ok() const { return f.v != nullptr && f.o != nullptr; }
};

using modvec::IsFinite;
using modvec::IsNull;
using modvec::Length;
using modvec::Position;
using modvec::Scale;
using modvec::Sub;
using modvec::WithLength;

AI_tdst_Function* FlyFunction() { return MOD_FunctionOfKey<NETWORKFLYER_C_KeyFly>(); }

}  // namespace

const MOD_tdst_Model NETWORKFLYER_gst_Model = {"NetworkFlyer", kLayout,
                                               static_cast<i32>(sizeof(kLayout) / sizeof(kLayout[0]))};

// ---------------------------------------------------------------------------
// Table routines.

int NetworkFlyer_Init() {
  const Flyer f = Current();
  if (!f.o) return MOD_C_Done;
  AI_EvalFunc_OBJHide_C(f.o, 0);
  AI_EvalFunc_AISetPriority_C(f.o, 127);
  AI_EvalFunc_MSGActivate_C(f.o);
  AI_EvalFunc_DYNActivate_C(f.o);
  // The OR goes through u32 because bit 31 is the sign bit; the other flags are kept.
  f.SetInt(i_Flags, static_cast<i32>(static_cast<u32>(f.Int(i_Flags)) | kStartedBit));
  return MOD_C_Done;
}

int NetworkFlyer_Update() {
  const Flyer f = Current();
  if (!f.o) return MOD_C_Done;
  f.SetVec(v_Pos, Position(f.o));
  f.SetVec(v_Sight, modvec::SightOf(f.o, V{0.0f, 1.0f, 0.0f}));
  const float dt = AI_EvalFunc_TIMEGetDt_C();
  float factor = f.Float(f_TimeFactor);
  // The factor moves by dt per update, so with dt 0.1 it goes from 1.0 to 0.9 while slowed, down
  // to 0.05, and climbs back to 1 afterwards. The update that clears the bit still lowers the
  // factor; the rise starts with the next one.
  if (f.Int(i_Flags) & kSlowedBit) {
    if (AI_EvalFunc_TIMEElapsed_C(f.Float(f_SlowStart), 10.0f)) f.SetInt(i_Flags, f.Int(i_Flags) & ~kSlowedBit);
    factor = std::max(factor - dt, 0.05f);
  } else {
    factor = std::min(factor + dt, 1.0f);
  }
  f.SetFloat(f_TimeFactor, factor);
  if (factor < 1.0f) AI_EvalFunc_OBJSetBaseFactor_C(f.o, factor);
  OBJ_tdst_GameObject* self = f.o;
  MOD_ForEachMessage(self, [&](const AI_tdst_Message& taken) {
    if (taken.i_Id != 2) return;
    const AI_tdst_Message m = taken;
    i32 answer = 0;
    NetworkFlyer_OnCommand(self, &answer, &m);
  });
  return MOD_C_Done;
}

int NetworkFlyer_Fly() {
  const Flyer f = Current();
  if (!f.o) return MOD_C_Done;
  // A new waypoint is chosen only within 5 units of the target. If none is found, the old target
  // position stays and the stored waypoint becomes null, so the next choice starts from no
  // waypoint.
  if (Length(Sub(f.Vec(v_Pos), f.Vec(v_TargetPos))) < kArrival) {
    OBJ_tdst_GameObject* next = AI_EvalFunc_TABNetworkChooseNext_C(f.o, f.Network(), f.Obj(o_Waypoint), 1, -1);
    f.SetObj(o_Waypoint, next);
    if (next) {
      V lo{0.0f, 0.0f, 0.0f}, hi{0.0f, 0.0f, 0.0f};
      AI_EvalFunc_COLGetBVMin_C(next, &lo);
      AI_EvalFunc_COLGetBVMax_C(next, &hi);
      // A random height between the waypoint's bounding volume limits varies the path; a result
      // that is not finite counts as 0.
      float h = AI_EvalFunc_MATHRandFloat_C(lo.z, hi.z);
      if (!std::isfinite(h)) h = 0.0f;
      f.SetFloat(f_WaypointHeight, h);
      const V at = Position(next);
      f.SetVec(v_TargetPos, V{at.x, at.y, at.z + h});
    }
  }
  // A zero velocity has no direction to scale or orient by, so it gets a small upward one first.
  if (IsNull(f.Vec(v_Velocity))) f.SetVec(v_Velocity, V{0.0f, 0.0f, 0.1f});
  f.SetVec(v_PrevVelocity, f.Vec(v_Velocity));
  V change{0.0f, 0.0f, 0.0f};
  const V target = f.Vec(v_TargetPos);
  NetworkFlyer_Steer(f.o, &change, &target);
  V velocity = f.Vec(v_Velocity);
  velocity = V{velocity.x + change.x, velocity.y + change.y, velocity.z + change.z};
  float length = Length(velocity);
  // The minimum is applied before the maximum, so the maximum wins if the two ever conflict.
  if (length < f.Float(f_MinSpeed)) length = f.Float(f_MinSpeed);
  if (length > f.Float(f_MaxSpeed)) length = f.Float(f_MaxSpeed);
  velocity = WithLength(velocity, length);
  if (!IsFinite(velocity)) velocity = f.Vec(v_PrevVelocity);
  f.SetVec(v_Velocity, velocity);
  AI_EvalFunc_DYNSetSpeed_C(f.o, &velocity);
  // Banking: a tenfold turn from the previous velocity, smoothed.
  const V prev = f.Vec(v_PrevVelocity);
  float a = 0.0f;
  if (!IsNull(prev)) {
    // A turn of 0.05 radians gives a bank of 0.5; from about 0.079 radians on, the limit holds.
    a = std::clamp(10.0f * AI_EvalFunc_MATHVecAngleSigned_C(&velocity, &prev, &kUp), -kMaxBank, kMaxBank);
    if (!std::isfinite(a)) a = 0.0f;
  }
  // With dt 0.02, t is 0.2, so a bank of 0 moves to 0.1 for a goal of 0.5. Capping t at 1 keeps a
  // long frame from overshooting the goal.
  const float t = std::clamp(AI_EvalFunc_TIMEGetDt_C() * 10.0f, 0.0f, 1.0f);
  f.SetFloat(f_Bank, (1.0f - t) * f.Float(f_Bank) + t * a);
  V axis = velocity;
  V up = kUp;
  // Turning the up vector about the flight direction rolls the body without changing where it
  // points.
  AI_EvalFunc_MATHVecRotate_C(&kUp, &axis, f.Float(f_Bank), &up);
  const V sight = WithLength(velocity, 1.0f);
  if (!IsNull(sight) && IsFinite(up)) AI_EvalFunc_OBJOrientBySight_C(f.o, &sight, &up);
  NetworkFlyer_Animate(f.o);
  return MOD_C_Done;
}

// ---------------------------------------------------------------------------
// Procedures.

void NetworkFlyer_OnCommand(OBJ_tdst_GameObject* flyer, i32* out, const AI_tdst_Message* message) {
  *out = 0;
  Proc p(flyer);
  if (!p.ok() || !message) return;
  const Flyer& f = p.f;
  if (message->i_Type == 550) {
    AI_EvalFunc_OBJHide_C(flyer, 0);
    if (OBJ_tdst_GameObject* o = message->pst_Object.get())
      f.SetInt(o_Network, static_cast<i32>(plat::PtrToWord(AI_EvalFunc_TABGetObjectNetwork_C(o))));
    // No current waypoint is passed, as the flight is only starting. The first target is the
    // waypoint's own position; random heights begin with the next one.
    OBJ_tdst_GameObject* w = AI_EvalFunc_TABNetworkChooseNext_C(flyer, f.Network(), nullptr, 1, -1);
    f.SetObj(o_Waypoint, w);
    f.SetVec(v_TargetPos, Position(w));
    AI_EvalFunc_ACTSetAction_C(flyer, 0);
    AI_EvalFunc_AITrackChange_C(2, FlyFunction());
  } else if (message->i_Type == 527) {
    // Only track 2 stops and the variables stay as they are, so a later 550 can show the flyer and
    // start it again.
    AI_EvalFunc_OBJHide_C(flyer, 1);
    AI_EvalFunc_AITrackStop_C(2);
  }
}

void NetworkFlyer_Steer(OBJ_tdst_GameObject* flyer, MATH_tdst_Vector* out, const MATH_tdst_Vector* target) {
  *out = V{0.0f, 0.0f, 0.0f};
  Proc p(flyer);
  if (!p.ok() || !target) return;
  V d = Sub(*target, p.f.Vec(v_Pos));
  // Caps the pull at 0.25, so distant targets all pull equally and only the last quarter unit
  // weakens it. Scaling by dt * 60 makes the change 0.25 at dt 1/60 and 0.5 at dt 1/30, keeping
  // the acceleration independent of frame rate.
  if (Length(d) > 0.25f) d = WithLength(d, 0.25f);
  const V change = Scale(d, AI_EvalFunc_TIMEGetDt_C() * 60.0f);
  if (IsFinite(change)) *out = change;
}

void NetworkFlyer_Animate(OBJ_tdst_GameObject* flyer) {
  Proc p(flyer);
  if (!p.ok()) return;
  const float climb = p.f.Vec(v_Velocity).z;
  // The action changes only once the current one has finished: a climb of -4 selects 2, -2 selects
  // 1, and -1 or more selects 0.
  if (AI_EvalFunc_ACTIsActionFinished_C(flyer))
    AI_EvalFunc_ACTSetAction_C(flyer, climb < -3.0f ? 2 : (climb < -1.0f ? 1 : 0));
  if (AI_EvalFunc_ACTGetAction_C(flyer) != 0) return;
  const float c = std::clamp(climb, -1.0f, 4.0f);
  // Maps climb linearly to a goal of 10 to 30: -1 gives 10, 1.5 gives 20, and 4 or more gives 30.
  // Only action 0 gets this far.
  const float goal = (c + 1.0f) / 5.0f * 20.0f + 10.0f;
  float rate = AI_EvalFunc_MATHLerp_C(p.f.Float(f_FlapRate), goal, AI_EvalFunc_TIMEGetDt_C() * 10.0f);
  if (!std::isfinite(rate)) rate = goal;
  p.f.SetFloat(f_FlapRate, rate);
  AI_EvalFunc_ANISetLayerWeight_C(flyer, 0, rate);
}
