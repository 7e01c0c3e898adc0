// The waypoint flyer: its variables, its table routines (initialisation,
// placing, messages, start, flight, destruction of what it carries) and its
// procedures.
#include "models/enemies/waypoint_flyer/waypoint_flyer.h"

#include <algorithm>
#include <cmath>

#include "ai/library/ai_ani.h"
#include "ai/library/ai_control.h"
#include "ai/library/ai_math.h"
#include "ai/library/ai_msg.h"
#include "ai/library/ai_obj.h"
#include "ai/library/ai_time.h"
#include "ai/library/ai_way.h"
#include "models/runtime/model_vectors.h"
#include "models/hero/tarvek/tarvek.h"

using namespace WaypointFlyerVar;

namespace {

using K = MOD_VarKind;
using V = MATH_tdst_Vector;

// Pairs each variable's place with its kind and name; the two arrays also carry their slot count.
// p_Network is listed as a plain Int although Flyer::Network turns its word into a pointer. A new
// variable needs a row here, and the model's row count follows by itself.
const MOD_tdst_VarLayout kLayout[] = {
    {f_TargetSpeed, K::Float, K::Float, {}, "f_TargetSpeed"},
    {o_CurrentWaypoint, K::Object, K::Object, {}, "o_CurrentWaypoint"},
    {f_SpeedLowA, K::Float, K::Float, {}, "f_SpeedLowA"},
    {f_TimeLowA, K::Float, K::Float, {}, "f_TimeLowA"},
    {a_Templates, K::Array1, K::Object, {WAYPOINTFLYER_C_Slots}, "a_Templates"},
    {o_NextWaypoint, K::Object, K::Object, {}, "o_NextWaypoint"},
    {v_Direction, K::Vector, K::Vector, {}, "v_Direction"},
    {f_Speed, K::Float, K::Float, {}, "f_Speed"},
    {f_SpeedHighA, K::Float, K::Float, {}, "f_SpeedHighA"},
    {b_SpawnRequest, K::Int, K::Int, {}, "b_SpawnRequest"},
    {f_TimeHighA, K::Float, K::Float, {}, "f_TimeHighA"},
    {b_Started, K::Int, K::Int, {}, "b_Started"},
    {f_PauseStart, K::Float, K::Float, {}, "f_PauseStart"},
    {f_AccelTarget, K::Float, K::Float, {}, "f_AccelTarget"},
    {f_DecelLow, K::Float, K::Float, {}, "f_DecelLow"},
    {f_DecelHigh, K::Float, K::Float, {}, "f_DecelHigh"},
    {o_StartWaypoint, K::Object, K::Object, {}, "o_StartWaypoint"},
    {f_Accel, K::Float, K::Float, {}, "f_Accel"},
    {f_TimeLowB, K::Float, K::Float, {}, "f_TimeLowB"},
    {a_Carried, K::Array1, K::Object, {WAYPOINTFLYER_C_Slots}, "a_Carried"},
    {f_AccelLow, K::Float, K::Float, {}, "f_AccelLow"},
    {f_TimeHighB, K::Float, K::Float, {}, "f_TimeHighB"},
    {p_Network, K::Int, K::Int, {}, "p_Network"},
    {f_AccelHigh, K::Float, K::Float, {}, "f_AccelHigh"},
    {f_MoveSpeed, K::Float, K::Float, {}, "f_MoveSpeed"},
    {f_SpeedLowB, K::Float, K::Float, {}, "f_SpeedLowB"},
    {f_PhaseTimer, K::Float, K::Float, {}, "f_PhaseTimer"},
    {f_SpeedHighB, K::Float, K::Float, {}, "f_SpeedHighB"},
    {b_PhaseB, K::Int, K::Int, {}, "b_PhaseB"},
    {f_PauseDuration, K::Float, K::Float, {}, "f_PauseDuration"},
    {f_TurnRate, K::Float, K::Float, {}, "f_TurnRate"},
};

// Used both to add and to remove the reflex that runs DestroyCarried; the two have to agree, or
// the removal would not match.
constexpr i32 kRemovedReflex = 6;
constexpr i32 kStartId = 110, kControlId = 7, kDestroyType = 5;
constexpr i32 kPauseFlag = 0x1;
constexpr float kPauseSeconds = 5.0f;
constexpr float kMaxTurnRate = 1.5f;
constexpr float kArrivalTolerance = 1.0f;
// Squares of 3 and 10 units, compared with a squared distance.
constexpr float kNearSq = 9.0f, kFarSq = 100.0f;
constexpr V kUp{0.0f, 0.0f, 1.0f};

AI_tdst_Function* ReadMessagesFunction() { return MOD_FunctionOfKey<WAYPOINTFLYER_C_KeyReadMessages>(); }
AI_tdst_Function* FlyFunction() { return MOD_FunctionOfKey<WAYPOINTFLYER_C_KeyFly>(); }
AI_tdst_Function* StartFunction() { return MOD_FunctionOfKey<WAYPOINTFLYER_C_KeyStart>(); }
AI_tdst_Function* DestroyFunction() { return MOD_FunctionOfKey<WAYPOINTFLYER_C_KeyDestroyCarried>(); }

u8* VarsOf(AI_tdst_Instance* instance) { return MOD_VarsOf<u8>(WAYPOINTFLYER_gst_Model, instance); }

using modvec::Position;
V Sight(OBJ_tdst_GameObject* o) { return modvec::SightOf(o, V{0.0f, 0.0f, 0.0f}); }
// The unit vector of v; a null vector stays null (the flyer then keeps its
// sight) instead of turning into non-numbers.
V Unit(const V& v) {
  // A huge vector can overflow to an infinite length, and the negated comparison also catches a
  // non-number; both give the null vector.
  const float n = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
  if (!(n > 0.0f) || !std::isfinite(n)) return V{0.0f, 0.0f, 0.0f};
  return V{v.x / n, v.y / n, v.z / n};
}

// One flyer: its object and variables.
struct Flyer : MOD_tdst_ObjectVars {
  // The elements start four bytes into the array and take four bytes each, so slot 2 lies at array
  // + 12. The index is not checked; the loops here stay below WAYPOINTFLYER_C_Slots.
  u32 SlotAt(u32 array, i32 i) const { return array + 4 + 4 * static_cast<u32>(i); }
  OBJ_tdst_GameObject* Template(i32 i) const { return Obj(SlotAt(a_Templates, i)); }
  // The raw word lets CreateCarried and DestroyCarried tell a filled slot from an empty one
  // without resolving the object.
  u32 CarriedWord(i32 i) const { return Word(SlotAt(a_Carried, i)); }
  OBJ_tdst_GameObject* Carried(i32 i) const { return Obj(SlotAt(a_Carried, i)); }
  void SetCarried(i32 i, OBJ_tdst_GameObject* c) const { SetObj(SlotAt(a_Carried, i), c); }
  WOR_tdst_Network* Network() const { return plat::WordToPtr<WOR_tdst_Network>(Word(p_Network)); }
};

// For the table routines, which run on the current instance. Without variables the object is left
// null too, so a caller's single test of the result covers both.
Flyer Current() {
  u8* v = VarsOf(AI_gpst_CurrentInstance);
  return Flyer{{v ? AI_gpst_CurrentGameObject : nullptr, v}};
}

// For the procedures, which are handed an object and need a frame on it. The frame has to be
// declared before f, because f is built from the frame's instance and members are initialised in
// the order of their declaration.
struct Proc {
  MOD_ProcFrame frame;
  Flyer f;
  explicit Proc(OBJ_tdst_GameObject* flyer) : frame(flyer), f{{flyer, VarsOf(frame.Instance())}} {}
  bool ok() const { return f.o != nullptr && f.v != nullptr; }
};

// The object turned to the sight, its banking up.
void Face(OBJ_tdst_GameObject* o, const V& sight) { AI_EvalFunc_OBJSetSightAndBanking_C(o, &sight, &kUp); }

// A uniform draw in [low, high].
float Draw(const Flyer& f, u32 low, u32 high) { return AI_EvalFunc_MATHRandFloat_C(f.Float(low), f.Float(high)); }

// The speed phase timer: at its end the next phase (A or B by b_PhaseB)
// gets its length and its speed, and the acceleration is chosen again.
void StepPhase(const Flyer& f, float dt) {
  // The timer counts down by dt and only a value below zero starts a new phase; exactly zero waits
  // for the next call.
  f.SetFloat(f_PhaseTimer, f.Float(f_PhaseTimer) - dt);
  if (!(f.Float(f_PhaseTimer) < 0.0f)) return;
  // b_PhaseB names the phase that comes next, not the one running: it is cleared when B begins and
  // set when A begins. StepSpeed relies on this, so while the flag is set, phase A is under way.
  if (f.Int(b_PhaseB)) {
    f.SetFloat(f_PhaseTimer, Draw(f, f_TimeLowB, f_TimeHighB));
    f.SetFloat(f_TargetSpeed, Draw(f, f_SpeedLowB, f_SpeedHighB));
    f.SetInt(b_PhaseB, 0);
  } else {
    f.SetFloat(f_PhaseTimer, Draw(f, f_TimeLowA, f_TimeHighA));
    f.SetFloat(f_TargetSpeed, Draw(f, f_SpeedLowA, f_SpeedHighA));
    f.SetInt(b_PhaseB, 1);
  }
  // Zero marks the acceleration as not chosen; StepSpeed draws a new one for the new target speed.
  f.SetFloat(f_AccelTarget, 0.0f);
}

// The speed towards the target speed through the acceleration, which moves
// towards its own target first.
void StepSpeed(const Flyer& f, float dt) {
  const float speed = f.Float(f_Speed), target = f.Float(f_TargetSpeed);
  // At the target speed nothing is left to change, so the acceleration just takes over its own
  // target, which is 0 after a phase change.
  if (speed == target) {
    f.SetFloat(f_Accel, f.Float(f_AccelTarget));
    return;
  }
  const float accelTarget = f.Float(f_AccelTarget);
  // This call only draws the new acceleration target, from the acceleration or the deceleration
  // range, and leaves the speed as it is. The change begins with the next call.
  if (accelTarget == 0.0f) {
    f.SetFloat(f_AccelTarget, target > speed ? Draw(f, f_AccelLow, f_AccelHigh) : Draw(f, f_DecelLow, f_DecelHigh));
    return;
  }
  float accel = f.Float(f_Accel);
  if (accel != accelTarget) {
    // The step is a share of the target itself, so a start from 0 takes about one second: for a
    // target of 4 at dt 0.1 it goes 0.4, 0.8 and so on. min and max stop it exactly on the target,
    // which the comparison above depends on.
    accel = accel < accelTarget ? std::min(accel + dt * accelTarget, accelTarget)
                                : std::max(accel - dt * accelTarget, accelTarget);
    f.SetFloat(f_Accel, accel);
  }
  // While the flag is set, during phase A, the speed rises, otherwise it falls. The target is the
  // limit: from 2 with acceleration 4 and dt 0.1 the sum is 2.4, but a target of 2.3 gives 2.3.
  // Landing exactly on it makes the equality test at the top work.
  f.SetFloat(f_Speed, f.Int(b_PhaseB) ? std::min(speed + dt * accel, target) : std::max(speed - dt * accel, target));
}

// The flyer and what it carries move forward along their sight and turn
// towards the next waypoint.
void Move(const Flyer& f, float dt) {
  const V sight = Sight(f.o);
  const V toward = f.Vec(v_Direction);
  V turned{0.0f, 0.0f, 0.0f};
  // Turns by a share of the remaining angle, not by a fixed angle. The flyer's sight is read once,
  // before anything moves, and the one result serves for the carried objects as well.
  AI_EvalFunc_MATHVecSlerp_C(&sight, &toward, dt * f.Float(f_TurnRate), &turned);
  // Negative because forward is the negative local y axis.
  const float step = -dt * f.Float(f_MoveSpeed);
  // The step is taken along the old sight and the turn follows. Flyer and carried objects get the
  // same step and the same new sight, so they stay together.
  auto carry = [&](OBJ_tdst_GameObject* o) {
    V move{0.0f, step, 0.0f};  // the library scales it in place
    AI_EvalFunc_OBJMoveLocal_C(o, &move);
    Face(o, turned);
  };
  carry(f.o);
  for (i32 i = 0; i < WAYPOINTFLYER_C_Slots; ++i)
    if (OBJ_tdst_GameObject* c = f.Carried(i)) carry(c);
}

}  // namespace

const MOD_tdst_Model WAYPOINTFLYER_gst_Model = {"WaypointFlyer", kLayout,
                                                static_cast<i32>(sizeof(kLayout) / sizeof(kLayout[0]))};

// ---------------------------------------------------------------------------
// Procedures

void WaypointFlyer_CreateCarried(OBJ_tdst_GameObject* flyer) {
  Proc p(flyer);
  if (!p.ok()) return;
  const Flyer& f = p.f;
  // Empty templates and filled slots are passed over, so a repeated call makes no second copy.
  // Start and ReadMessages can therefore both call this.
  for (i32 i = 0; i < WAYPOINTFLYER_C_Slots; ++i) {
    OBJ_tdst_GameObject* source = f.Template(i);
    if (!source || f.CarriedWord(i) != 0) continue;
    const V at = Position(f.o);
    OBJ_tdst_GameObject* copy = AI_EvalFunc_OBJDuplicate_C(source, &at, source);
    // Stored before the null test: a failed copy leaves the slot empty, and a later call tries
    // again.
    f.SetCarried(i, copy);
    if (!copy) continue;
    AI_EvalFunc_OBJMoveToGlobalWorld_C(copy);
    Face(copy, Sight(f.o));
    // The modifier of the bone on channel 0 is given the waypoint network as its target; the call
    // takes an object pointer, hence the cast.
    if (OBJ_tdst_GameObject* bone = AI_EvalFunc_ANIGetBoneByChannel_C(copy, 0))
      AI_EvalFunc_OBJSetModifierTarget_C(bone, reinterpret_cast<OBJ_tdst_GameObject*>(f.Network()));
  }
}

void WaypointFlyer_UpdateHeroEffect(OBJ_tdst_GameObject* flyer) {
  MOD_ProcFrame frame(flyer);
  OBJ_tdst_GameObject* hero = AI_EvalFunc_AIGetActorSlot_C(0);
  if (!hero || !flyer) return;
  const V a = Position(flyer), b = Position(hero);
  const V d{a.x - b.x, a.y - b.y, a.z - b.z};
  // The clamp keeps the result below between 0 and 1. It falls with the squared distance: 1 up to
  // 3 units, about 0.82 at 5 units (1 - 16/91), 0 from 10 units on.
  const float d2 = std::clamp(d.x * d.x + d.y * d.y + d.z * d.z, kNearSq, kFarSq);
  Tarvek_fn_RaiseOverlayTarget(hero, 1.0f - (d2 - kNearSq) / (kFarSq - kNearSq));
}

// ---------------------------------------------------------------------------
// Table routines

int WaypointFlyer_Init() {
  AI_EvalFunc_MSGActivate_C(AI_gpst_CurrentGameObject);
  const Flyer f = Current();
  if (!f) return MOD_C_Done;
  // CreateCarried fills only slots whose word is 0, so they have to be emptied before its first
  // call.
  for (i32 i = 0; i < WAYPOINTFLYER_C_Slots; ++i) f.SetCarried(i, nullptr);
  // Place depends on the start waypoint stored here. Without one, the problem is reported and the
  // pass is stopped.
  if (f.Network()) {
    OBJ_tdst_GameObject* first = AI_EvalFunc_TABNetworkGetFirst_C(f.Network());
    f.SetObj(o_StartWaypoint, first);
    if (first) return MOD_C_Done;
  }
  MOD_Report("WaypointFlyer_Init: no network or no first waypoint", f.o);
  return static_cast<int>(AI_C_StopPass);
}

int WaypointFlyer_Place() {
  const Flyer f = Current();
  if (!f) return MOD_C_Done;
  OBJ_tdst_GameObject* start = f.Obj(o_StartWaypoint);
  if (!start) {
    MOD_Report("WaypointFlyer_Place: no start waypoint", f.o);
    return static_cast<int>(AI_C_StopPass);
  }
  const V at = Position(start);
  AI_EvalFunc_OBJSetPosition_C(f.o, &at);
  // Looks towards a possible next waypoint; without one the flyer takes over the sight of the
  // start waypoint. The choice is used only for this first sight, and Fly chooses again.
  if (OBJ_tdst_GameObject* next = AI_EvalFunc_TABNetworkChooseNext_C(f.o, f.Network(), start, 0, 0)) {
    const V p = Position(next);
    Face(f.o, Unit(V{p.x - at.x, p.y - at.y, p.z - at.z}));
  } else {
    Face(f.o, Sight(start));
  }
  // Current and next are made equal on purpose: Fly takes equality as the sign to choose the next
  // waypoint.
  f.SetObj(o_CurrentWaypoint, start);
  f.SetObj(o_NextWaypoint, start);
  AI_EvalFunc_AIReflexAdd_C(f.o, f.o, kRemovedReflex, DestroyFunction());
  AI_EvalFunc_AITrackChange_C(0, ReadMessagesFunction());
  // A flyer whose b_Started is already set starts without a message, and ReadMessages then ignores
  // a start message.
  if (f.Int(b_Started)) AI_EvalFunc_AITrackChange_C(2, StartFunction());
  return MOD_C_Done;
}

int WaypointFlyer_ReadMessages() {
  const Flyer f = Current();
  if (!f) return AIC_DrainMessages();
  // At most 256 messages are handled in one pass, so a queue that keeps filling cannot hold the
  // routine for ever.
  for (i32 guard = 0; AI_EvalFunc_MSGGetNumber_C(f.o) != 0 && guard < 256; ++guard) {
    AI_tdst_Message* m = AI_EvalFunc_MSGGetNext_C(f.o);
    if (!m) break;
    if (m->i_Id == kStartId) {
      // Further start messages are ignored, otherwise each would put track 2 back to Start in the
      // middle of the flight.
      if (f.Int(b_Started) == 0) {
        f.SetInt(b_Started, 1);
        AI_EvalFunc_AITrackChange_C(2, StartFunction());
      }
    } else if (m->i_Id == kControlId && m->i_Type == kDestroyType) {
      // Runs the destruction at once within this pass. If its result has to be passed on, the
      // routine ends here and the reflex, the remaining messages and the spawn request are left as
      // they are.
      const u32 r = AI_EvalFunc_AIExecute_C(DestroyFunction());
      if (MOD_PassOn(r)) return static_cast<int>(r);
      AI_EvalFunc_AIReflexRemove_C(f.o, f.o, kRemovedReflex, DestroyFunction());
    }
  }
  // Handled after the messages, so a destroy message and a request in the same pass end with fresh
  // copies.
  if (f.Int(b_SpawnRequest)) {
    WaypointFlyer_CreateCarried(f.o);
    f.SetInt(b_SpawnRequest, 0);
  }
  return MOD_C_Done;
}

int WaypointFlyer_Start() {
  const Flyer f = Current();
  if (!f) return MOD_C_Done;
  WaypointFlyer_CreateCarried(f.o);
  // Added here as well as in Place, because a destroy message before the start has removed it.
  AI_EvalFunc_AIReflexAdd_C(f.o, f.o, kRemovedReflex, DestroyFunction());
  // Start runs once: it hands track 2 over to Fly.
  return MOD_SwitchTrack(2, FlyFunction());
}

int WaypointFlyer_DestroyCarried() {
  const Flyer f = Current();
  if (!f) return MOD_C_Done;
  for (i32 i = 0; i < WAYPOINTFLYER_C_Slots; ++i) {
    if (f.CarriedWord(i) == 0) continue;
    const u32 r = AI_EvalFunc_OBJDestroy_C(f.Carried(i));
    // The slot is cleared only once nothing has to be passed on; until then it and the slots after
    // it keep their objects for a later run.
    if (MOD_PassOn(r)) return static_cast<int>(r);
    f.SetCarried(i, nullptr);
  }
  return MOD_C_Done;
}

int WaypointFlyer_bhv_Fly() {
  const Flyer f = Current();
  if (!f) return MOD_C_Done;
  // Comes before the pause test, so the effect on the hero keeps following the distance while the
  // flyer waits.
  WaypointFlyer_UpdateHeroEffect(f.o);
  if (!AI_EvalFunc_TIMEElapsed_C(f.Float(f_PauseStart), f.Float(f_PauseDuration)))
    return static_cast<int>(AI_C_StopPass);
  WOR_tdst_Network* network = f.Network();
  OBJ_tdst_GameObject* current = f.Obj(o_CurrentWaypoint);
  // Equal waypoints mean that the flyer has just been placed or has arrived. If the choice gives
  // the same one again, it is reported and the next call chooses anew.
  if (current == f.Obj(o_NextWaypoint)) {
    OBJ_tdst_GameObject* next = AI_EvalFunc_TABNetworkChooseNext_C(f.o, network, current, 0, 0);
    if (next == current) MOD_Report("WaypointFlyer_bhv_Fly: the next waypoint is the same one", f.o);
    f.SetObj(o_NextWaypoint, next);
  }
  const float dt = AI_EvalFunc_TIMEGetDt_C();
  // The phase goes first: it may set a new target speed and void the acceleration, which StepSpeed
  // then has to see in the same call.
  StepPhase(f, dt);
  StepSpeed(f, dt);
  OBJ_tdst_GameObject* next = f.Obj(o_NextWaypoint);
  const V at = Position(f.o), goal = Position(next);
  f.SetVec(v_Direction, Unit(V{goal.x - at.x, goal.y - at.y, goal.z - at.z}));
  const float speed = f.Float(f_Speed);
  // At a speed of exactly 0 the last move speed and turn rate stay in force.
  if (speed != 0.0f) {
    f.SetFloat(f_MoveSpeed, speed);
    // A negative speed from the level's data has no root: the turn is then
    // as fast as it may be, never a non-number that would reach the position.
    const float rate = std::sqrt(speed);
    // The turn rate grows with the root of the speed: 1 gives 1, 2.25 gives 1.5, and anything
    // faster stays at 1.5.
    f.SetFloat(f_TurnRate, rate < kMaxTurnRate ? rate : kMaxTurnRate);
  }
  Move(f, dt);
  const V now = Position(f.o);
  // Tested after the move, with the new position against the goal read before it.
  if (AI_EvalFunc_MATHVecEqualTol_C(&now, &goal, kArrivalTolerance)) {
    // The flags belong to the link from current to next, so they have to be read before current is
    // overwritten below.
    if (AI_EvalFunc_TABGetLinkFlags_C(network, f.Obj(o_CurrentWaypoint), next) & kPauseFlag) {
      f.SetFloat(f_PauseStart, AI_EvalFunc_TIMEGet_C());
      f.SetFloat(f_PauseDuration, kPauseSeconds);
    }
    // Makes both waypoints equal again, which lets the next call that is not paused choose the
    // following one.
    f.SetObj(o_CurrentWaypoint, next);
  }
  return MOD_C_Done;
}
