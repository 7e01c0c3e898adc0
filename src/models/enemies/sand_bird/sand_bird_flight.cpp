// The sand bird's behaviours: the perch with its neighbours, waypoint
// flight, closing in on the hero, the choice of attack and the attacks
// (dive, hovering attack, wall attack, chase), the repulsion, the weapon
// test, and the damage spots and hit effects of its body.
#include <algorithm>
#include <array>
#include <cmath>

#include "ai/interp/ai.h"
#include "ai/library/ai_act.h"
#include "ai/library/ai_ani.h"
#include "ai/library/ai_bv.h"
#include "ai/library/ai_col.h"
#include "ai/library/ai_control.h"
#include "ai/library/ai_dyn.h"
#include "ai/library/ai_geo.h"
#include "ai/library/ai_gro.h"
#include "ai/library/ai_math.h"
#include "ai/library/ai_mdf.h"
#include "ai/library/ai_model.h"
#include "ai/library/ai_msg.h"
#include "ai/library/ai_obj.h"
#include "ai/library/ai_snd.h"
#include "ai/library/ai_time.h"
#include "ai/library/ai_way.h"
#include "engine/obj/obj.h"
#include "models/managers/actor_list/actor_list.h"
#include "models/managers/actor_models/actor_models.h"
#include "models/runtime/call_log.h"
#include "models/managers/arena_manager/arena_manager.h"
#include "models/enemies/sand_bird/sand_bird_internal.h"
#include "models/hero/tarvek/tarvek.h"
#include "modifiers/mdf/mdf.h"
#include "modifiers/mdf/mdf_drawing.h"

using namespace SandBirdVar;
using namespace sandbird;

namespace {

// Drives the bird as a chain of behaviours, each doing one pass of work on the current bird and
// handing over by changing the track's function. The perch leads through take-off to waypoint
// flight, then to closing in, the approach and an attack, and the attacks lead back to the
// approach. They share the bird's variables: v_Destination says where to go, v_Speed how it moves,
// f_WaitStart and f_AttackStart time the stages. Two orders matter: v_PrevSpeed is saved before
// v_Speed changes, because the bank is measured between them, and the hit list is cleared before
// an attack's weapon tests.
constexpr float kMaxBank = 0.785398f;
constexpr i32 kWeaponZone = 3, kCandidates = 6;
constexpr u32 kRepulseSound = 0xf0030024u;
const V kUp{0.0f, 0.0f, 1.0f};
const V kZero{0.0f, 0.0f, 0.0f};

float Dt() { return AI_EvalFunc_TIMEGetDt_C(); }
float Lerp(float a, float b, float t) { return a + (b - a) * t; }
V LerpV(const V& a, const V& b, float t) { return V{Lerp(a.x, b.x, t), Lerp(a.y, b.y, t), Lerp(a.z, b.z, t)}; }
OBJ_tdst_GameObject* List() { return MOD_Object(References().actorList); }

bool HeroOnWall(i32 behaviour) { return behaviour == 7 || behaviour == 8 || behaviour == 9 || behaviour == 15; }

// The same finite vector goes to v_Speed and to the dynamics, so the speed that later steering and
// banking read is the one the dynamics were given.
void GiveSpeed(const Bird& b, const V& s) {
  const V speed = Finite(s);
  b.SetVec(v_Speed, speed);
  AI_EvalFunc_DYNSetSpeed_C(b.o, &speed);
}

// f_Bank follows gain x the turn from the previous speed to this one, and
// up turns about the speed by it.
V Bank(const Bird& b, float gain, float factor) {
  // The caller must have copied the old v_Speed into v_PrevSpeed before storing the new one;
  // otherwise both are equal, the turn measures zero and the bird levels out.
  const V speed = b.Vec(v_Speed), prev = b.Vec(v_PrevSpeed);
  float target = 0.0f;
  if (!IsNull(prev) && !IsNull(speed)) {
    const V axis = kUp;
    // With a gain of 20, a turn of 0.02 radians asks for a bank of 0.4; a turn of 0.1 would ask
    // for 2.0 and is held at 0.785398, an eighth of a full turn.
    target = std::clamp(gain * AI_EvalFunc_MATHVecAngleSigned_C(&prev, &speed, &axis), -kMaxBank, kMaxBank);
  }
  float bank = Lerp(b.Float(f_Bank), target, Clamp01(factor));
  // The next bank starts from the stored one, so a single non-finite value would otherwise stay in
  // f_Bank for good.
  if (!std::isfinite(bank)) bank = 0.0f;
  b.SetFloat(f_Bank, bank);
  V axis = speed, banking = kUp;
  // A null speed gives no axis to turn about, so the plain up vector is kept.
  if (!IsNull(axis)) AI_EvalFunc_MATHVecRotate_C(&kUp, &axis, bank, &banking);
  return Finite(banking);
}

// A null sight has no direction; the bird then keeps the orientation it has.
void Orient(const Bird& b, const V& sight, const V& banking) {
  const V s = Finite(sight);
  if (IsNull(s)) return;
  AI_EvalFunc_OBJOrientBySight_C(b.o, &s, &banking);
}

// The sight turned toward the hero, flat, by the factor.
void FaceHero(const Bird& b, float factor, const V& banking) {
  // The offset isn't normalised, so distance strengthens the turn. With a unit sight and a hero 9
  // units off to the side, a factor of 0.1 blends 0.9 of the sight with 0.9 toward the hero, which
  // is already a 45 degree turn.
  V d = Sub(Position(Hero()), b.Vec(v_Position));
  d.z = 0.0f;
  Orient(b, LerpV(b.Vec(v_Sight), d, Clamp01(factor)), banking);
}

// Returns the speed that SandBird_fn_Steer updates in place, not its out vector: when the bird has
// arrived, out is zero while the speed passed in is left as it was.
V Steered(const Bird& b, const V& destination) {
  V speed = b.Vec(v_Speed), out{0.0f, 0.0f, 0.0f};
  SandBird_fn_Steer(b.o, &out, &destination, &speed);
  return speed;
}

// The next waypoint from the current one, its volume's random height added.
void NextWaypoint(const Bird& b) {
  OBJ_tdst_GameObject* w = AI_EvalFunc_TABNetworkChooseNext_C(b.o, b.Network(), b.Obj(o_Waypoint), 1, -1);
  b.SetObj(o_Waypoint, w);
  // Without a next waypoint the old v_Destination stays, so the bird keeps a point to fly to.
  if (!w) return;
  V lo{0.0f, 0.0f, 0.0f}, hi{0.0f, 0.0f, 0.0f};
  AI_EvalFunc_COLGetBVMin_C(w, &lo);
  AI_EvalFunc_COLGetBVMax_C(w, &hi);
  // The bounds' z values serve as offsets from the waypoint: with a range of 0 to 3, the
  // destination lies between 0 and 3 above its position.
  float h = AI_EvalFunc_MATHRandFloat_C(lo.z, hi.z);
  if (!std::isfinite(h)) h = 0.0f;
  b.SetVec(v_Destination, Finite(Add(Position(w), V{0.0f, 0.0f, h})));
}

// For callers that need the hits delivered but not the count; the test still sends its messages
// and may repulse the bird.
void Weapon(const Bird& b) {
  i32 ignored = 0;
  SandBird_fn_CheckForWeaponCollision(b.o, &ignored);
}

bool AboveFrame30(const Bird& b) { return AI_EvalFunc_ANIGetLayerFrame_C(b.o, 0) > 30.0f; }

// Common start of the hovering attack, the wall attack and the chase. Clearing the hit list lets
// objects struck in the previous attack be struck again, and f_AttackStart is what the hovering
// attack measures its time limit from.
void StartAttack(const Bird& b, i32 action, u32 key) {
  SandBird_fn_ClearHitList(b.o);
  const float now = Now();
  b.SetFloat(f_WaitStart, now);
  b.SetFloat(f_AttackStart, now);
  b.SetState(3, 302);
  AI_EvalFunc_ACTSetAction_C(b.o, action);
  AI_EvalFunc_AITrackCurChange_C(FunctionOf(key));
}

// The steering of the wall attack and the chase (no dynamics speed).
void SteerClose(const Bird& b, bool stopFlat) {
  b.SetVec(v_PrevSpeed, b.Vec(v_Speed));
  V speed = Steered(b, b.Vec(v_Destination));
  // Only the flat part is dropped, so a bird already close enough can still rise or sink to the
  // height of its destination.
  if (stopFlat) speed.x = speed.y = 0.0f;
  b.SetVec(v_Speed, Finite(speed));
  const V banking = Bank(b, 20.0f, Clamp01(Dt()));
  FaceHero(b, 5.0f * Dt(), banking);
}

// ---------------------------------------------------------------------------
// Damage spots.

// The type-23 modifier of the data id on or off.
void SpotModifier(OBJ_tdst_GameObject* pelvis, i32 dataId, bool active) {
  if (!pelvis) return;
  // The search goes on after a match, so several modifiers with the same data id are switched
  // together; it ends at the first index that finds nothing, or after 256.
  for (i32 i = 0; i < 256; ++i) {
    MDF_tdst_Modifier* m = MDF_FindModifier(pelvis, static_cast<int>(MDF_C_Type_Overlay), true, i);
    if (!m) return;
    const auto* d = static_cast<const MDF_tdst_Overlay*>(MDF_GetModifierData(m));
    if (d && static_cast<i32>(d->ul_DataId) == dataId) {
      if (active)
        MDF_SetFlags(m, 0, 0x2000000u);
      else
        MDF_SetFlags(m, 0x2000000u, 0);
    }
  }
}

// Spots run from 2 to 7 and the array's first four bytes are skipped: spot 2 lies at offset 4,
// spot 7 at offset 24. A spot below 2 would land on or before the skipped word.
u32 SpotState(i32 spot) { return a_SpotStates + 4 + 4 * static_cast<u32>(spot - 2); }
u32 SpotTime(i32 spot) { return a_SpotTimes + 4 + 4 * static_cast<u32>(spot - 2); }

}  // namespace

// ---------------------------------------------------------------------------
// Common flight procedures.

void SandBird_fn_SteerStep(OBJ_tdst_GameObject* bird, MATH_tdst_Vector* out, const MATH_tdst_Vector* destination) {
  // Gives only the change of speed, without touching v_Speed; the caller adds it and limits the
  // result. The factor of 60 makes the step independent of the frame rate: it is scaled by 1 at
  // 1/60 second and by 2 at 1/30.
  Proc p(bird);
  *out = kZero;
  if (!p.ok()) return;
  *out = Finite(Scale(Shortened(Sub(*destination, p.b.Vec(v_Position)), 0.25f), Dt() * 60.0f));
}

// Accelerates the given speed toward the destination and limits its length, writing the result to
// both speed and out. It doesn't store v_Speed; that is left to the caller.
void SandBird_fn_Steer(OBJ_tdst_GameObject* bird, MATH_tdst_Vector* out, const MATH_tdst_Vector* destination,
                       MATH_tdst_Vector* speed) {
  Proc p(bird);
  *out = kZero;
  if (!p.ok()) return;
  const Bird& b = p.b;
  const V d = Sub(*destination, b.Vec(v_Position));
  const float e = Length(d);
  // Close to the destination there is no usable direction. The negated test also stops on a NaN
  // distance, and in both cases the caller's speed is unchanged.
  if (!(e > 0.0001f)) return;
  V s = Add(*speed, Scale(Shortened(d, 0.25f), Dt() * 60.0f * b.Float(f_TimeFactor)));
  const float maxSpeed = b.Float(f_MaxSpeed);
  const float l = std::clamp(Length(s), 0.0f, maxSpeed);
  // The permitted speed falls in proportion to the distance: with a maximum of 10 and a brake
  // distance of 5, a bird 2 units away may do 4.
  const float brake = e / b.Float(f_BrakeDistance) * maxSpeed;
  // Braking wins over f_MinSpeed, so a bird arriving fast can slow below the minimum; the minimum
  // lifts only a speed that is within the brake limit.
  const float length = l > brake ? brake : std::max(l, b.Float(f_MinSpeed));
  s = Finite(WithLength(s, length));
  *speed = s;
  *out = s;
}

void SandBird_fn_AnimateFlight(OBJ_tdst_GameObject* bird) {
  Proc p(bird);
  if (!p.ok()) return;
  const Bird& b = p.b;
  const float vz = b.Vec(v_Speed).z;
  // A new action is picked only once the last has finished: 4 for a descent faster than 3, 3 for
  // one faster than 1, otherwise 2. The thresholds therefore can't cut an action short.
  if (AI_EvalFunc_ACTIsActionFinished_C(bird)) AI_EvalFunc_ACTSetAction_C(bird, vz < -3.0f ? 4 : (vz < -1.0f ? 3 : 2));
  if (AI_EvalFunc_ACTGetAction_C(bird) != 2) return;
  // Maps a vertical speed of -1 to 4 onto a weight of 10 to 30: level flight gives 14, a climb of
  // 1.5 gives 20.
  const float w = (std::clamp(vz, -1.0f, 4.0f) + 1.0f) / 5.0f * 20.0f + 10.0f;
  float weight = Lerp(b.Float(f_FlapWeight), w, Dt() * 10.0f);
  // The weight is eased from its stored value, so a non-finite one is replaced by the target
  // rather than carried on.
  if (!std::isfinite(weight)) weight = w;
  b.SetFloat(f_FlapWeight, weight);
  AI_EvalFunc_ANISetLayerWeight_C(bird, 0, weight);
}

// ---------------------------------------------------------------------------
// The perch.

int SandBird_bhv_PerchIdle() {
  const Bird b = Current();
  if (!b.o) return MOD_C_Done;
  if (b.Int(b_Engaged)) SandBird_fn_ScheduleTakeOff(b.o);
  // Action 37 is set from outside, by a neighbour in SandBird_bhv_PerchPoke. Seeing it here is how
  // this bird learns that it was poked.
  if (AI_EvalFunc_ACTGetAction_C(b.o) == 37) AI_EvalFunc_AITrackChange_C(2, FunctionOf(SANDBIRD_C_KeyPoked));
  if (AI_EvalFunc_TIMEElapsed_C(b.Float(f_WaitStart), b.Float(f_WaitDuration))) {
    switch (AI_EvalFunc_MATHRandInt_C(0, 5)) {
      case 0:
        AI_EvalFunc_ACTSetAction_C(b.o, 28);
        break;
      case 1:
        AI_EvalFunc_ACTSetAction_C(b.o, 29);
        break;
      case 2:
        AI_EvalFunc_ACTSetAction_C(b.o, 0);
        break;
      default:
        // i_PerchSide is zero when the bird has no side to step to, and it then plays an action on
        // the spot instead.
        if (b.Int(i_PerchSide)) {
          // The probe counts the steps taken from here, and SandBird_bhv_StepBack later uses that
          // count to return, so it has to start at zero.
          b.SetInt(i_StepCount, 0);
          AI_EvalFunc_ACTSetAction_C(b.o, b.Int(i_ActStepAside));
          AI_EvalFunc_AITrackChange_C(2, FunctionOf(SANDBIRD_C_KeyPerchProbe));
        } else {
          AI_EvalFunc_ACTSetAction_C(b.o, 36);
        }
        break;
    }
    b.SetFloat(f_WaitStart, Now());
    b.SetFloat(f_WaitDuration, AI_EvalFunc_MATHRandFloat_C(2.0f, 4.0f));
  }
  if (AI_EvalFunc_ACTIsActionFinished_C(b.o)) {
    // The wait starts again when the action ends, so an action that outlasts the wait leads into a
    // fresh pause of 2 to 4 seconds.
    b.SetFloat(f_WaitStart, Now());
    b.SetFloat(f_WaitDuration, AI_EvalFunc_MATHRandFloat_C(2.0f, 4.0f));
    AI_EvalFunc_ACTSetAction_C(b.o, 0);
  }
  return MOD_C_Done;
}

int SandBird_bhv_PerchProbe() {
  References();
  const Bird b = Current();
  if (!b.o) return MOD_C_Done;
  if (b.Int(b_Engaged)) SandBird_fn_ScheduleTakeOff(b.o);
  V origin = Position(b.o);
  origin.z += 1.0f;
  V h{1.0f, 0.0f, 0.0f};
  AI_EvalFunc_OBJGetHorizontal_C(b.o, &h);
  // The sign picks the side: side 1 casts 1.5 along the bird's horizontal axis, other values 1.5
  // the opposite way.
  const V ray = Finite(Scale(h, b.Int(i_PerchSide) == 1 ? 1.5f : -1.5f));
  OBJ_tdst_GameObject* hit = AI_EvalFunc_COLRayCast_C(b.o, &origin, &ray, -1, 0, 0, 1);
  // Only an object with the sand bird's own model is remembered as a neighbour. The time is
  // renewed on each pass that sees it, so the delay before the poke lands runs from the last
  // sighting.
  if (hit && AI_EvalFunc_AIHasModel_C(hit, References().self)) {
    b.SetObj(o_Neighbour, hit);
    b.SetFloat(f_WaitStart, Now());
  }
  if (AI_EvalFunc_ACTIsActionFinished_C(b.o)) {
    b.SetInt(i_StepCount, b.Int(i_StepCount) + 1);
    // Whatever the ray meets ends the walk, bird or not. For something that isn't a bird,
    // o_Neighbour isn't set here; the peck still plays and the bird still returns through the same
    // behaviours.
    if (hit) {
      AI_EvalFunc_ACTSetAction_C(b.o, b.Int(i_ActPeck));
      AI_EvalFunc_AITrackChange_C(2, FunctionOf(SANDBIRD_C_KeyPerchPoke));
    } else {
      AI_EvalFunc_ACTSetAction_C(b.o, b.Int(i_ActStepAside));
    }
  }
  return MOD_C_Done;
}

int SandBird_bhv_PerchPoke() {
  const Bird b = Current();
  if (!b.o) return MOD_C_Done;
  if (b.Int(b_Engaged)) SandBird_fn_ScheduleTakeOff(b.o);
  OBJ_tdst_GameObject* neighbour = b.Obj(o_Neighbour);
  // The half second lets the peck play before the neighbour reacts.
  if (neighbour && AI_EvalFunc_TIMEElapsed_C(b.Float(f_WaitStart), 0.5f)) {
    const i32 mine = b.Int(i_ActStepAside);
    // A negative dot product means that the two birds look in roughly opposite directions, so
    // their left and right are swapped.
    const bool facing = Dot(SightOf(b.o), SightOf(neighbour)) < 0.0f;
    {
      // The braces end the neighbour's Proc before the bird's own variables are written again.
      Proc n(neighbour);
      if (n.ok()) {
        AI_EvalFunc_ACTSetAction_C(neighbour, 37);
        n.b.SetFloat(f_WaitStart, Now());
        n.b.SetFloat(f_WaitDuration, 2.0f);
        // The neighbour has to step away in the same direction in the world. With this bird on 32,
        // a neighbour looking the same way gets 32 and one looking the opposite way gets 33.
        n.b.SetInt(i_ActStepAside, facing ? (mine == 32 ? 33 : 32) : mine);
      }
    }
    // Forgetting the neighbour makes the poke land once, though this behaviour keeps running until
    // its action ends.
    b.SetObj(o_Neighbour, nullptr);
  }
  if (AI_EvalFunc_ACTIsActionFinished_C(b.o)) {
    // Draws 0 and 1 play another action and stay here, so the choice is made again when that one
    // ends; other draws start the way back.
    switch (AI_EvalFunc_MATHRandInt_C(0, 3)) {
      case 0:
        AI_EvalFunc_ACTSetAction_C(b.o, 36);
        break;
      case 1:
        AI_EvalFunc_ACTSetAction_C(b.o, 35);
        break;
      default:
        AI_EvalFunc_ACTSetAction_C(b.o, b.Int(i_ActStepBack));
        AI_EvalFunc_AITrackChange_C(2, FunctionOf(SANDBIRD_C_KeyStepBack));
        break;
    }
  }
  return MOD_C_Done;
}

int SandBird_bhv_StepBack() {
  const Bird b = Current();
  if (!b.o) return MOD_C_Done;
  if (b.Int(b_Engaged)) SandBird_fn_ScheduleTakeOff(b.o);
  if (!AI_EvalFunc_ACTIsActionFinished_C(b.o)) return MOD_C_Done;
  const i32 before = b.Int(i_StepCount);
  b.SetInt(i_StepCount, before - 1);
  // The test uses the count before the decrement, because the caller has already started the first
  // step. A count of 2 plays one more step on the first finish and ends on the second.
  if (before != 1) {
    AI_EvalFunc_ACTSetAction_C(b.o, b.Int(i_ActStepBack));
    return MOD_C_Done;
  }
  // Setting the bird on its waypoint removes what difference remains between the steps out and the
  // steps back; the ground is then looked for from that place.
  if (OBJ_tdst_GameObject* w = b.Obj(o_Waypoint)) {
    const V at = Finite(Position(w));
    AI_EvalFunc_OBJSetPosition_C(b.o, &at);
  }
  SnapToGround(b.o, 5.0f);
  b.SetFloat(f_WaitStart, Now());
  b.SetFloat(f_WaitDuration, AI_EvalFunc_MATHRandFloat_C(2.0f, 4.0f));
  AI_EvalFunc_ACTSetAction_C(b.o, 0);
  AI_EvalFunc_AITrackChange_C(2, FunctionOf(SANDBIRD_C_KeyPerchIdle));
  return MOD_C_Done;
}

int SandBird_bhv_Poked() {
  const Bird b = Current();
  if (!b.o || !AI_EvalFunc_ACTIsActionFinished_C(b.o)) return MOD_C_Done;
  // The reaction is a chain that moves on as each action ends. For a step aside of 32 it runs 37,
  // 32, 35, then 33 back to the place it was pushed from.
  const i32 action = AI_EvalFunc_ACTGetAction_C(b.o), aside = b.Int(i_ActStepAside);
  if (action == 37) {
    AI_EvalFunc_ACTSetAction_C(b.o, aside);
  } else if (action == aside) {
    AI_EvalFunc_ACTSetAction_C(b.o, 35);
  } else if (action == 35) {
    AI_EvalFunc_ACTSetAction_C(b.o, aside == 32 ? 33 : 32);
    // One step was taken aside and its return has just been started, so a count of 1 makes
    // SandBird_bhv_StepBack finish after it.
    b.SetInt(i_StepCount, 1);
    AI_EvalFunc_AITrackChange_C(2, FunctionOf(SANDBIRD_C_KeyStepBack));
  }
  return MOD_C_Done;
}

// ---------------------------------------------------------------------------
// Waypoint flight.

void SandBird_fn_TakeOff(OBJ_tdst_GameObject* bird) {
  Proc p(bird);
  if (!p.ok()) return;
  const Bird& b = p.b;
  if (WOR_tdst_Network* network = b.Network()) {
    // No current waypoint is passed, so the choice doesn't depend on where the bird was;
    // SandBird_fn_ScheduleTakeOff passes o_Waypoint instead.
    OBJ_tdst_GameObject* w = AI_EvalFunc_TABNetworkChooseNext_C(bird, network, nullptr, 1, -1);
    b.SetObj(o_Waypoint, w);
    b.SetVec(v_Destination, Finite(Position(w)));
  }
  b.SetFloat(f_WaitStart, Now());
  b.SetFloat(f_WaitDuration, AI_EvalFunc_MATHRandFloat_C(b.Float(f_WaitMin), b.Float(f_WaitMax)));
  b.SetState(2, 200);
  // Undoes the opposite setting of 0x20 that the chase makes near the hero, in case the bird
  // leaves from there.
  AI_EvalFunc_COLSetZDEFlags_C(bird, 0, 0x20);
  AI_EvalFunc_ACTSetAction_C(bird, 2);
  AI_EvalFunc_AITrackChange_C(2, FunctionOf(SANDBIRD_C_KeyFlyToWaypoint));
}

void SandBird_fn_ScheduleTakeOff(OBJ_tdst_GameObject* bird) {
  Proc p(bird);
  if (!p.ok()) return;
  const Bird& b = p.b;
  if (WOR_tdst_Network* network = b.Network()) {
    OBJ_tdst_GameObject* w = AI_EvalFunc_TABNetworkChooseNext_C(bird, network, b.Obj(o_Waypoint), 1, -1);
    b.SetObj(o_Waypoint, w);
    b.SetVec(v_Destination, Finite(Position(w)));
  }
  AI_EvalFunc_COLSetZDEActivation_C(bird, 0x1, 0);
  b.SetFloat(f_WaitStart, Now());
  // The random delay of up to half a second spreads out the departure of birds that are engaged
  // together. The flight action isn't set here but when SandBird_bhv_TakeOffDelay sees the delay
  // end.
  b.SetFloat(f_WaitDuration, AI_EvalFunc_MATHRandFloat_C(0.0f, 0.5f));
  AI_EvalFunc_COLSetZDEFlags_C(bird, 0, 0x20);
  AI_EvalFunc_AITrackCurChange_C(FunctionOf(SANDBIRD_C_KeyTakeOffDelay));
}

int SandBird_bhv_TakeOffDelay() {
  const Bird b = Current();
  if (!b.o || !AI_EvalFunc_TIMEElapsed_C(b.Float(f_WaitStart), b.Float(f_WaitDuration))) return MOD_C_Done;
  b.SetState(2, 200);
  AI_EvalFunc_ACTSetAction_C(b.o, 2);
  AI_EvalFunc_AITrackCurChange_C(FunctionOf(SANDBIRD_C_KeyFlyToWaypoint));
  return MOD_C_Done;
}

void SandBird_fn_StartCloseIn(OBJ_tdst_GameObject* bird) {
  Proc p(bird);
  if (!p.ok()) return;
  p.b.SetState(2, 200);
  AI_EvalFunc_AITrackCurChange_C(FunctionOf(SANDBIRD_C_KeyCloseIn));
}

int SandBird_bhv_FlyToWaypoint() {
  References();
  const Bird b = Current();
  if (!b.o) return MOD_C_Done;
  if (b.Int(b_Engaged)) SandBird_fn_StartCloseIn(b.o);
  // The destination counts as reached within 2 units, so the bird turns to the next waypoint in
  // flight and needn't hit the point exactly.
  if (Length(Sub(b.Vec(v_Position), b.Vec(v_Destination))) < 2.0f) {
    b.SetState(2, 200);
    NextWaypoint(b);
  }
  // A null speed has no direction to bank about or look along. A small upward one is stored and
  // the steering waits for a later pass.
  if (IsNull(b.Vec(v_Speed))) {
    b.SetVec(v_Speed, V{0.0f, 0.0f, 0.1f});
    return MOD_Return();
  }
  b.SetVec(v_PrevSpeed, b.Vec(v_Speed));
  V step{0.0f, 0.0f, 0.0f};
  const V destination = b.Vec(v_Destination);
  SandBird_fn_SteerStep(b.o, &step, &destination);
  V speed = Add(b.Vec(v_Speed), step);
  const float n = Length(speed);
  // std::clamp needs its lower bound not to exceed the upper one. With a minimum of 5 and a
  // maximum of 3, the inner max makes both bounds 5.
  speed = WithLength(speed, std::clamp(n, b.Float(f_MinFlySpeed), std::max(b.Float(f_MinFlySpeed), b.Float(f_MaxFlySpeed))));
  GiveSpeed(b, speed);
  const V banking = Bank(b, 10.0f, 10.0f * Dt());
  Orient(b, Normalised(b.Vec(v_Speed)), banking);
  SandBird_fn_AnimateFlight(b.o);
  return MOD_C_Done;
}

// ---------------------------------------------------------------------------
// Closing in and the choice of attack.

void SandBird_fn_GetAttackPoint(OBJ_tdst_GameObject* bird, MATH_tdst_Vector* out) {
  Proc p(bird);
  *out = kZero;
  if (!p.ok()) return;
  const Bird& b = p.b;
  if (OBJ_tdst_GameObject* provider = b.Obj(o_PathProvider)) {
    V point{0.0f, 0.0f, 0.0f};
    Arena_Manager_GetFormationPlace(provider, &point, bird);
    point = Finite(point);
    // A null place means that the provider has none for this bird, and the point is then worked
    // out from the hero below. A place that is found is also stored in v_Destination.
    if (!IsNull(point)) {
      b.SetVec(v_Destination, point);
      *out = point;
      return;
    }
  }
  OBJ_tdst_GameObject* hero = Hero();
  const V at = Position(hero), sight = SightOf(hero);
  V point;
  // On a wall the point follows the hero's sight: 4 units against it for 7, 8 and 9, and 4 units
  // along it for 15, raised by 1 or 1.5.
  switch (HeroBehaviour()) {
    case 7:
    case 8:
      point = Add(Sub(at, Scale(sight, 4.0f)), V{0.0f, 0.0f, 1.0f});
      break;
    case 9:
      point = Add(Sub(at, Scale(sight, 4.0f)), V{0.0f, 0.0f, 1.5f});
      break;
    case 15:
      point = Add(Add(at, Scale(sight, 4.0f)), V{0.0f, 0.0f, 1.5f});
      break;
    default: {
      OBJ_tdst_GameObject* list = List();
      V slot{0.0f, 0.0f, 0.0f};
      if (list) {
        // The slot has to be taken before its place is read from the list.
        MatrixLayout_TakeSlot(list, hero, bird, 63);
        ActorList_GetOffsetB(list, &slot);
      }
      // A null slot, or no list, falls back to a point 5 units along the hero's sight.
      if (IsNull(slot)) slot = Add(at, Scale(sight, 5.0f));
      // The slot is pushed 4 units further from the hero and 3.5 up: for a hero at the origin and
      // a slot at (5, 0, 0) the point is (9, 0, 3.5).
      point = Add(Add(slot, Scale(Normalised(Sub(slot, at)), 4.0f)), V{0.0f, 0.0f, 3.5f});
      break;
    }
  }
  *out = Finite(point);
}

// The result is the squared flat distance, so a threshold of 3 means about 1.73 units. 999 stands
// for far away, and is also given when the hero isn't on a wall.
void SandBird_fn_GetHeroDistanceXY(OBJ_tdst_GameObject* bird, float* out, const MATH_tdst_Vector* point) {
  Proc p(bird);
  *out = 999.0f;
  if (!p.ok() || !HeroOnWall(HeroBehaviour())) return;
  const V d = Sub(*point, p.b.Vec(v_Position));
  *out = d.x * d.x + d.y * d.y;
}

int SandBird_bhv_CloseIn() {
  References();
  const Bird b = Current();
  if (!b.o) return MOD_C_Done;
  V point{0.0f, 0.0f, 0.0f};
  SandBird_fn_GetAttackPoint(b.o, &point);
  b.SetVec(v_Destination, point);
  const float distance = Length(Sub(b.Vec(v_Position), point));
  // Both conditions are needed, so a flight action is played out before action 11 begins. The
  // return skips the steering for this pass.
  if (distance < 4.0f && AI_EvalFunc_ACTIsActionFinished_C(b.o)) {
    b.SetFloat(f_AttackStart, Now());
    SandBird_fn_GetAttackPoint(b.o, &point);
    b.SetVec(v_Destination, point);
    AI_EvalFunc_ACTSetAction_C(b.o, 11);
    return MOD_SwitchCurrentTrack(FunctionOf(SANDBIRD_C_KeyApproach));
  }
  b.SetVec(v_PrevSpeed, b.Vec(v_Speed));
  GiveSpeed(b, Steered(b, point));
  const V banking = Bank(b, 20.0f, 10.0f * Dt());
  // Within 5 units the bird turns to the hero instead of along its flight, so it is already coming
  // round when the approach takes over at 4.
  if (distance < 5.0f)
    FaceHero(b, 10.0f * Dt(), banking);
  else
    Orient(b, Normalised(b.Vec(v_Speed)), banking);
  SandBird_fn_AnimateFlight(b.o);
  return MOD_C_Done;
}

// The common way back into the fight from the attacks: it resets the 0x20 flag, the interaction
// and the speed, so the approach starts from a standstill with a fresh attack point.
void SandBird_fn_StartApproach(OBJ_tdst_GameObject* bird) {
  Proc p(bird);
  if (!p.ok()) return;
  const Bird& b = p.b;
  AI_EvalFunc_COLSetZDEFlags_C(bird, 0, 0x20);
  b.SetInt(i_Interaction, 0);
  b.SetState(3, 300);
  b.SetVec(v_Speed, kZero);
  AI_EvalFunc_ACTSetAction_C(bird, 11);
  V point{0.0f, 0.0f, 0.0f};
  SandBird_fn_GetAttackPoint(bird, &point);
  b.SetVec(v_Destination, point);
  AI_EvalFunc_AITrackCurChange_C(FunctionOf(SANDBIRD_C_KeyApproach));
}

int SandBird_bhv_Approach() {
  References();
  const Bird b = Current();
  if (!b.o) return MOD_C_Done;
  if (!b.Int(b_Engaged)) SandBird_fn_TakeOff(b.o);
  // The attack point is refreshed only on some passes; between them the bird steers to the one
  // stored in v_Destination.
  if (AI_EvalFunc_AIEvery11Frames_C(b.o)) {
    V point{0.0f, 0.0f, 0.0f};
    SandBird_fn_GetAttackPoint(b.o, &point);
    b.SetVec(v_Destination, point);
  }
  const i32 behaviour = HeroBehaviour();
  const float reach = HeroOnWall(behaviour) ? 2.0f : 3.0f;
  // The attack is chosen only at the end of an action and within reach. Otherwise action 11 is
  // repeated while the bird goes on steering.
  if (AI_EvalFunc_ACTIsActionFinished_C(b.o)) {
    if (Length(Sub(b.Vec(v_Position), b.Vec(v_Destination))) < reach) {
      if (behaviour == 7 || behaviour == 8 || behaviour == 9) {
        SandBird_fn_StartWallAttack(b.o);
      } else if (behaviour == 15) {
        SandBird_fn_StartChase(b.o);
      } else if (behaviour == 21) {
        AI_EvalFunc_ACTSetAction_C(b.o, 11);
      } else {
        b.SetVec(v_Speed, kZero);
        // The dive builds its speed up from this value, so it must start at zero or the last
        // dive's speed would carry over.
        b.SetFloat(f_DiveSpeed, 0.0f);
        b.SetVec(v_Destination, b.Vec(v_Position));
        AI_EvalFunc_ACTSetAction_C(b.o, 12);
        SandBird_fn_ClearHitList(b.o);
        // SandBird_fn_Repulse reads 301 to recognise a bird countered in its dive and plays action
        // 24 instead of 17.
        b.SetInt(i_StateCode, 301);
        return MOD_SwitchCurrentTrack(FunctionOf(SANDBIRD_C_KeyDive));
      }
    } else {
      AI_EvalFunc_ACTSetAction_C(b.o, 11);
    }
  }
  b.SetVec(v_PrevSpeed, b.Vec(v_Speed));
  GiveSpeed(b, Steered(b, b.Vec(v_Destination)));
  const V banking = Bank(b, 20.0f, Dt());
  FaceHero(b, Dt(), banking);
  return MOD_C_Done;
}

// ---------------------------------------------------------------------------
// Attacks.

int SandBird_bhv_Dive() {
  References();
  const Bird b = Current();
  if (!b.o) return MOD_C_Done;
  Weapon(b);
  OBJ_tdst_GameObject* hero = Hero();
  if (AI_EvalFunc_COLHasReport_C(b.o, 128)) {
    // Touching the hero leads straight to the hovering attack; touching something else plays the
    // missed dive, which returns to the approach.
    if (hero && AI_EvalFunc_COLGetReportOther_C(b.o, 128) == hero) {
      SandBird_fn_StartHoverAttack(b.o);
    } else {
      AI_EvalFunc_ACTSetAction_C(b.o, 13);
      AI_EvalFunc_AITrackCurChange_C(FunctionOf(SANDBIRD_C_KeyDiveMissed));
    }
  }
  const V d = Sub(Position(hero), b.Vec(v_Position));
  // The dive gains 20 units per second each second: 10 after half a second. The direction is taken
  // anew from the hero's position, so the dive follows a moving hero.
  b.SetFloat(f_DiveSpeed, b.Float(f_DiveSpeed) + 20.0f * Dt());
  b.SetVec(v_Speed, Finite(Scale(Normalised(d), b.Float(f_DiveSpeed))));
  FaceHero(b, 3.0f * Dt(), kUp);
  const V speed = b.Vec(v_Speed);
  AI_EvalFunc_DYNSetSpeed_C(b.o, &speed);
  return MOD_C_Done;
}

int SandBird_bhv_DiveMissed() {
  References();
  const Bird b = Current();
  if (!b.o) return MOD_C_Done;
  if (AI_EvalFunc_ACTIsActionFinished_C(b.o)) {
    SandBird_fn_ClearHitList(b.o);
    SandBird_fn_StartApproach(b.o);
  }
  FaceHero(b, 3.0f * Dt(), kUp);
  return MOD_C_Done;
}

void SandBird_fn_StartHoverAttack(OBJ_tdst_GameObject* bird) {
  Proc p(bird);
  if (p.ok()) StartAttack(p.b, 11, SANDBIRD_C_KeyHoverAttack);
}

int SandBird_bhv_HoverAttack() {
  References();
  const Bird b = Current();
  if (!b.o) return MOD_C_Done;
  const V hero = Position(Hero());
  // The attack alternates between two actions: 11 flies to the arena's place, 9 strikes. The
  // strike isn't steered, so the bird carries on with the speed it had.
  if (AI_EvalFunc_ACTGetAction_C(b.o) == 9) {
    b.SetVec(v_Destination, Add(hero, V{0.0f, 0.0f, 1.5f}));
    if (AI_EvalFunc_ACTIsActionFinished_C(b.o)) {
      // The ten seconds are checked only when a strike ends, so the last one isn't cut short even
      // if it runs past the limit.
      if (AI_EvalFunc_TIMEElapsed_C(b.Float(f_AttackStart), 10.0f))
        SandBird_fn_StartApproach(b.o);
      else
        AI_EvalFunc_ACTSetAction_C(b.o, 11);
    }
    if (IsNull(b.Vec(v_Speed))) {
      SandBird_fn_StartApproach(b.o);
    } else if (!IsNull(b.Vec(v_PrevSpeed))) {
      const V banking = Bank(b, 20.0f, Dt());
      FaceHero(b, 5.0f * Dt(), banking);
    }
  } else {
    if (OBJ_tdst_GameObject* provider = b.Obj(o_PathProvider)) {
      V point{0.0f, 0.0f, 0.0f};
      Arena_Manager_GetSinglePlace(provider, &point, b.o);
      point = Finite(point);
      b.SetVec(v_Destination, point);
      // A null place means that the arena has no room for a single attacker, so the bird goes back
      // to the approach.
      if (IsNull(point)) SandBird_fn_StartApproach(b.o);
    }
    b.SetVec(v_PrevSpeed, b.Vec(v_Speed));
    GiveSpeed(b, Steered(b, b.Vec(v_Destination)));
    const V banking = Bank(b, 20.0f, Dt());
    FaceHero(b, 5.0f * Dt(), banking);
    // Within 1 unit of its place the bird strikes; until then action 11 is restarted whenever it
    // ends.
    if (Length(Sub(b.Vec(v_Position), b.Vec(v_Destination))) < 1.0f) AI_EvalFunc_ACTSetAction_C(b.o, 9);
    if (AI_EvalFunc_ACTIsActionFinished_C(b.o)) AI_EvalFunc_ACTSetAction_C(b.o, 11);
  }
  // The approach chooses by the hero's behaviour, so going back to it turns this into a wall
  // attack or a chase when the hero takes to a wall.
  if (HeroOnWall(HeroBehaviour())) SandBird_fn_StartApproach(b.o);
  if (!b.Int(b_Engaged)) SandBird_fn_TakeOff(b.o);
  // The first 30 frames of the animation are the wind-up and hit nothing.
  if (AboveFrame30(b)) Weapon(b);
  return MOD_C_Done;
}

void SandBird_fn_StartWallAttack(OBJ_tdst_GameObject* bird) {
  Proc p(bird);
  if (p.ok()) StartAttack(p.b, HeroBehaviour() == 9 ? 31 : 9, SANDBIRD_C_KeyWallAttack);
}

int SandBird_bhv_WallAttack() {
  References();
  const Bird b = Current();
  if (!b.o) return MOD_C_Done;
  OBJ_tdst_GameObject* hero = Hero();
  const V at = Add(Position(hero), V{0.0f, 0.0f, 0.5f}), sight = SightOf(hero);
  const i32 behaviour = HeroBehaviour();
  // The destination is half a unit above the hero's position and moved against the sight, by its
  // full length for 7 and 8 and by half of it for 9. Another behaviour means that the hero has
  // left these walls, and the approach chooses again.
  if (behaviour == 7 || behaviour == 8)
    b.SetVec(v_Destination, Finite(Sub(at, sight)));
  else if (behaviour == 9)
    b.SetVec(v_Destination, Finite(Sub(at, Scale(sight, 0.5f))));
  else
    SandBird_fn_StartApproach(b.o);
  if (!b.Int(b_Engaged)) SandBird_fn_TakeOff(b.o);
  if (AboveFrame30(b)) Weapon(b);
  if (AI_EvalFunc_ACTIsActionFinished_C(b.o)) {
    SandBird_fn_ClearHitList(b.o);
    SandBird_fn_StartApproach(b.o);
  }
  SteerClose(b, false);
  return MOD_C_Done;
}

void SandBird_fn_StartChase(OBJ_tdst_GameObject* bird) {
  Proc p(bird);
  if (p.ok()) StartAttack(p.b, 9, SANDBIRD_C_KeyChase);
}

int SandBird_bhv_Chase() {
  References();
  const Bird b = Current();
  if (!b.o) return MOD_C_Done;
  if (!b.Int(b_Engaged)) SandBird_fn_TakeOff(b.o);
  const bool finished = AI_EvalFunc_ACTIsActionFinished_C(b.o) != 0;
  if (HeroBehaviour() == 7 || finished) {
    SandBird_fn_StartApproach(b.o);
    return MOD_Return();
  }
  const V destination = Add(Position(Hero()), V{0.0f, 0.0f, 0.5f});
  b.SetVec(v_Destination, destination);
  float q = 999.0f;
  SandBird_fn_GetHeroDistanceXY(b.o, &q, &destination);
  // q is squared, so the 0x20 flag changes within about 1.73 units. When the hero leaves the wall
  // q is 999, which sets the flag back and lets the bird move flat again.
  if (q < 3.0f)
    AI_EvalFunc_COLSetZDEFlags_C(b.o, 0x20, 0);
  else
    AI_EvalFunc_COLSetZDEFlags_C(b.o, 0, 0x20);
  if (AboveFrame30(b)) Weapon(b);
  // Within about 1.22 units the flat movement stops and the bird adjusts its height alone.
  SteerClose(b, q < 1.5f);
  return MOD_C_Done;
}

// ---------------------------------------------------------------------------
// Repulsion and the weapon.

void SandBird_fn_Repulse(OBJ_tdst_GameObject* bird) {
  MOD_LogCall("SandBird_fn_Repulse %u", plat::PtrToWord(bird));
  Proc p(bird);
  if (!p.ok()) return;
  const Bird& b = p.b;
  const V hero = Position(Hero());
  // The effect sits 0.4 units from the hero toward the bird and 1.2 up, between the two where the
  // blow was met.
  const V point = Finite(Add(Add(hero, Scale(Normalised(Sub(Position(bird), hero)), 0.4f)), V{0.0f, 0.0f, 1.2f}));
  if (OBJ_tdst_GameObject* effect = b.Obj(o_RepulseEffect))
    AI_EvalFunc_GROAddElement_C(effect, &point, &kZero, &kZero, &kZero, nullptr);
  AI_EvalFunc_SNDPlay_C(bird, 2, kRepulseSound);
  AI_EvalFunc_ACTSetAction_C(bird, b.Int(i_StateCode) == 301 ? 24 : 17);
  AI_EvalFunc_AITrackChange_C(2, FunctionOf(SANDBIRD_C_KeyRepulsed));
}

int SandBird_bhv_Repulsed() {
  const Bird b = Current();
  if (b.o && AI_EvalFunc_ACTIsActionFinished_C(b.o)) SandBird_fn_StartHoverAttack(b.o);
  return MOD_C_Done;
}

void SandBird_fn_ClearHitList(OBJ_tdst_GameObject* bird) {
  Proc p(bird);
  if (!p.ok()) return;
  p.b.SetInt(i_HitCount, 0);
  // The entries are cleared along with the count because the weapon test compares against the
  // whole array; an entry left behind would spare that object in the next attack.
  for (i32 i = 0; i < SANDBIRD_C_HitObjects; ++i) MOD_SetObjectWord(p.b.v, Bird::a_HitEntry(i), 0);
}

void SandBird_fn_CheckForWeaponCollision(OBJ_tdst_GameObject* bird, i32* out) {
  *out = 0;
  References();
  Proc p(bird);
  if (!p.ok()) return;
  const Bird& b = p.b;
  *out = b.Int(i_HitCount);
  // 0x8 is bit 3, the weapon zone's own number: while that zone is inactive nothing is tested and
  // out keeps the count so far.
  if (!(AI_EvalFunc_COLGetZDEActivation_C(bird) & 0x8)) return;
  OBJ_tdst_GameObject* hero = Hero();
  i32 rating = 0;
  if (hero) Tarvek_GetActionRating(hero, &rating);
  // For a rating of 20 the zone is moved a further unit along its negative y axis for this one
  // query.
  if (rating == 20) {
    const V low{0.0f, -1.5f, 0.0f};
    AI_EvalFunc_COLZDESetCenter_C(bird, kWeaponZone, &low);
  }
  // The candidates: the header word gives the query its room.
  std::array<u32, 1 + kCandidates> list{};
  list[0] = kCandidates;
  const i32 found = AI_EvalFunc_COLQueryObjects_C(bird, reinterpret_cast<u8*>(list.data()), kWeaponZone, 2, 1, 0, 1);
  const V centre{0.0f, -0.5f, 0.0f};
  // Put back before the early return below, or a query that finds nothing would leave the zone
  // shifted.
  AI_EvalFunc_COLZDESetCenter_C(bird, kWeaponZone, &centre);
  if (found <= 0) return;
  AI_tdst_Message hit = MOD_NewMessage();
  hit.pst_Sender = bird;
  hit.i_Id = 1;
  // Action 12, the dive, sends 0x4514; the other attacks send 0x4014.
  hit.i_Type = 0x4014 + (AI_EvalFunc_ACTGetAction_C(bird) == 12 ? 0x500 : 0);
  hit.f_Float1 = b.Float(f_Damage);
  hit.st_Vector2 = b.Vec(v_Sight);
  // Both bounds are needed: found may be smaller than the room in the list, and must not lead past
  // it if it is larger.
  for (i32 i = 0; i < kCandidates && i < found; ++i) {
    OBJ_tdst_GameObject* o = MOD_Object(list[1 + i]);
    if (!o || o == bird) continue;
    if (!(AI_EvalFunc_COLZDEGetTag_C(o, 2) & 0x43)) continue;
    bool known = false;
    // An object is struck once per attack, however many passes the weapon stays inside it, until
    // SandBird_fn_ClearHitList runs.
    for (i32 k = 0; k < SANDBIRD_C_HitObjects; ++k)
      if (b.Word(Bird::a_HitEntry(k)) == plat::PtrToWord(o)) known = true;
    if (known) continue;
    const i32 count = b.Int(i_HitCount);
    // The count is used as an index, so a full list and a negative value are both refused before
    // the write.
    if (count >= SANDBIRD_C_HitObjects || count < 0) {
      AI_ModelErrorReport(
          "SandBird->fn_CheckForWeaponCollision : Too many objects hit during this attack. Ignoring excedent ones");
      continue;
    }
    MOD_SetObjectWord(b.v, Bird::a_HitEntry(count), plat::PtrToWord(o));
    b.SetInt(i_HitCount, count + 1);
    AI_EvalFunc_MSGSend_C(o, &hit);
    i32 answer = 0;
    ActorModels_GetActionFromHero(List(), &answer, o);
    // An answer of 70 or 230 turns the blow back on the bird. The loop goes on, so the remaining
    // candidates are still tested.
    if (answer == 70 || answer == 230) SandBird_fn_Repulse(bird);
  }
  *out = b.Int(i_HitCount);
}

// ---------------------------------------------------------------------------
// Damage visuals.

void SandBird_fn_InitVisuals(OBJ_tdst_GameObject* bird) {
  Proc p(bird);
  if (!p.ok()) return;
  const Bird& b = p.b;
  OBJ_tdst_GameObject* pelvis = b.Obj(o_Pelvis);
  if (pelvis) {
    AI_EvalFunc_OBJSetModifierInactive_C(pelvis, 23, -1, 1);
    SpotModifier(pelvis, 1, true);
    AI_EvalFunc_GEOSetLayerActive_C(pelvis, 6, 0, 1);
    AI_EvalFunc_MDFType23SetParam_C(pelvis, 2, 10, 1.0f);
  }
  // Spot 6 starts at state 1, so SandBird_fn_UpdateDamageGlow runs its glow once and
  // SandBird_fn_ShowDamage passes over it.
  b.SetInt(SpotState(6), 1);
  if (!pelvis) return;
  const struct {
    i32 parameter;
    float value;
  } params[] = {{7, 1.8f}, {8, 2.7f}, {9, -1.0f}, {0, 1.5f}, {1, 10.0f}, {6, 3.0f},
                {5, 7.0f}, {10, 0.3f}, {11, 0.5f}, {3, 10.0f}, {4, 0.1f}, {2, 0.1f}};
  // Parameter 9 gets a random value from 0 to 2, so birds differ from one another; its -1 in the
  // table isn't passed on.
  for (const auto& q : params)
    AI_EvalFunc_MDFType28SetParam_C(pelvis, 0, q.parameter,
                                    q.parameter == 9 ? AI_EvalFunc_MATHRandFloat_C(0.0f, 2.0f) : q.value);
  AI_EvalFunc_GEOSetLayerActive_C(pelvis, 1, 0, 1);
  AI_EvalFunc_MDFType28SetFlag_C(pelvis, 0, 1, 1);
}

void SandBird_fn_ShowDamage(OBJ_tdst_GameObject* bird, i32 direction) {
  Proc p(bird);
  if (!p.ok()) return;
  // Each row lists the spots for one direction in order of preference, and a 0 ends a row shorter
  // than five.
  static const i32 kOrders[][5] = {{6, 2, 3, 4, 5}, {7, 2, 3, 4, 5}, {2, 3, 6, 7, 0}, {4, 5, 6, 7, 0}};
  const i32* order = nullptr;
  switch (direction) {
    case 1: order = kOrders[0]; break;
    case 2: order = kOrders[1]; break;
    case 5: order = kOrders[2]; break;
    case 6: order = kOrders[3]; break;
    default: return;
  }
  // One call shows at most one new spot, the first in the row still at state 0. For direction 1
  // with spot 6 in use, that is spot 2; when the whole row is used nothing changes.
  for (i32 i = 0; i < 5 && order[i]; ++i) {
    const i32 spot = order[i];
    if (p.b.Int(SpotState(spot)) != 0) continue;
    AI_EvalFunc_GEOSetLayerActive_C(p.b.Obj(o_Pelvis), spot, 0, 1);
    p.b.SetInt(SpotState(spot), 1);
    return;
  }
}

void SandBird_fn_UpdateDamageGlow(OBJ_tdst_GameObject* bird) {
  Proc p(bird);
  if (!p.ok()) return;
  const Bird& b = p.b;
  OBJ_tdst_GameObject* pelvis = b.Obj(o_Pelvis);
  if (!pelvis) AI_ModelErrorReport("Graphic object (Pelvis) is invalid");
  const float now = Now();
  // States 1 to 4 are the stages of a glow, while 0 (unhurt) and 5 (finished) are left alone. The
  // tests aren't exclusive, so a stage that ends passes into the next within the same pass, after
  // renewing the spot's time.
  for (i32 spot = 2; spot <= 7; ++spot) {
    i32 state = b.Int(SpotState(spot));
    if (state == 1) {
      SpotModifier(pelvis, spot, true);
      b.SetFloat(SpotTime(spot), now);
      AI_EvalFunc_MDFType23SetParam_C(pelvis, spot, 10, 1.0f);
      state = 2;
    }
    if (state == 2) {
      // Parameter 0 rises from 0 to 1 over half a second.
      const float v = std::min((now - b.Float(SpotTime(spot))) / 0.5f, 1.0f);
      AI_EvalFunc_MDFType23SetParam_C(pelvis, spot, 0, v);
      if (v >= 1.0f) {
        b.SetFloat(SpotTime(spot), now);
        state = 3;
      }
    }
    if (state == 3) {
      // Parameter 0 falls from 0.5 to its floor of 0.1, reached after 0.2 seconds: 0.5 - 0.2 / 0.5
      // = 0.1.
      const float v = std::max(0.5f - (now - b.Float(SpotTime(spot))) / 0.5f, 0.1f);
      AI_EvalFunc_MDFType23SetParam_C(pelvis, spot, 0, v);
      if (v <= 0.1f) {
        b.SetFloat(SpotTime(spot), now);
        state = 4;
      }
    }
    if (state == 4) {
      // Parameter 10 fades from 1 to 0 over one second; the modifier is then switched off and the
      // spot rests at state 5.
      const float v = std::max(1.0f - (now - b.Float(SpotTime(spot))), 0.0f);
      AI_EvalFunc_MDFType23SetParam_C(pelvis, spot, 10, v);
      if (v <= 0.0f) {
        SpotModifier(pelvis, spot, false);
        state = 5;
      }
    }
    b.SetInt(SpotState(spot), state);
  }
}

void SandBird_fn_SpawnHitEffects(OBJ_tdst_GameObject* bird, i32 direction) {
  Proc p(bird);
  if (!p.ok()) return;
  const Bird& b = p.b;
  V h{1.0f, 0.0f, 0.0f}, banking = kUp;
  AI_EvalFunc_OBJGetHorizontal_C(bird, &h);
  AI_EvalFunc_OBJGetBanking_C(bird, &banking);
  const V s = SightOf(bird);
  V a = h, c = s;
  // The direction picks the two axes given to the effects: 1 takes the sight then the horizontal,
  // 2 the same pair reversed, 6 the reverse of the default pair. Other values keep the horizontal
  // then the sight.
  switch (direction) {
    case 1: a = s; c = h; break;
    case 2: a = Scale(s, -1.0f); c = Scale(h, -1.0f); break;
    case 6: a = Scale(h, -1.0f); c = Scale(s, -1.0f); break;
    default: break;
  }
  const V at = Add(Position(bird), V{0.0f, 0.0f, 1.0f});
  OBJ_tdst_GameObject* effects[] = {MOD_Object(References().hitEffectA), MOD_Object(References().hitEffectB),
                                    b.Obj(o_HitEffect)};
  for (OBJ_tdst_GameObject* e : effects)
    if (e) AI_EvalFunc_GROAddElement_C(e, &at, &a, &c, &banking, nullptr);
}
