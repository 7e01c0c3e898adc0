// Small track functions of the hero: the probe for ground one step to the
// side and ahead, the charged strike, the landing on a hold and the arrival
// of a walk-to approach.
#include "ai/library/ai_act.h"
#include "ai/library/ai_ani.h"
#include "ai/library/ai_col.h"
#include "ai/library/ai_control.h"
#include "ai/library/ai_dyn.h"
#include "ai/library/ai_math.h"
#include "ai/library/ai_obj.h"
#include "ai/library/ai_time.h"
#include "engine/obj/obj.h"
#include "models/runtime/models.h"
#include "models/hero/tarvek/tarvek.h"
#include "models/hero/tarvek/tarvek_hero.h"
#include "models/hero/tarvek/tarvek_vars.h"

using namespace tarvek;

namespace {

constexpr MATH_tdst_Vector kZero{0, 0, 0};
constexpr i32 kSweptCollision = static_cast<i32>(0x40000000u);
constexpr i32 kChargeButton = 3;
constexpr i32 kCharging = 1141, kStruck = 1142, kFightSubState = 1106;
constexpr float kStrikeDelay = 0.7f, kSpawnDelay = 0.35f;

// Shared by the strike and the landing. Get looks the references up again only when the stamp
// asks, so callers take them through it and not from the fields.
struct Refs {
  MOD_tdst_ProcStamp stamp;
  AI_tdst_Function *fight = nullptr, *hold = nullptr;
  u32 strikeObject = 0;
  const Refs& Get() {
    if (stamp.MustResolve()) {
      fight = MOD_ResolveFunction(0x057ccb4du);
      hold = MOD_ResolveFunction(0x4e000910u);
      strikeObject = MOD_ResolveObject(0x057ccbb3u);
    }
    return *this;
  }
};
Refs g_refs;

// A vector of the hero's frame turned into the world.
MATH_tdst_Vector ToWorld(OBJ_tdst_GameObject* hero, MATH_tdst_Vector local) {
  MATH_tdst_Vector out;
  AI_EvalFunc_MATHLocalToGlobal_C(hero, &local, &out);
  return out;
}

// The vector without its height, set to the length (no direction: zero).
MATH_tdst_Vector FlatOfLength(MATH_tdst_Vector v, float length) {
  v.z = 0.0f;
  // A vector with no length cannot be normalized, so it is caught before the division.
  if (v.x == 0.0f && v.y == 0.0f) return kZero;
  MATH_NormalizeEqualVector(&v);
  return Scale(v, length);
}

}  // namespace

// Casts three rays in a chain, to the side, ahead and down, each from the end of the one before.
// The result is zeroed first, so a zero v_SideLandingPoint means no landing was found.
int Tarvek_ProbeSideLanding() {
  OBJ_tdst_GameObject* hero = AI_gpst_CurrentGameObject;
  Tarvek_tdst_Vars* v = Tarvek_Vars(AI_gpst_CurrentInstance);
  if (!hero || !v) return MOD_C_Done;
  v->v_SideLandingPoint = kZero;
  MATH_tdst_Vector up;
  AI_EvalFunc_OBJGetBanking_C(hero, &up);
  MATH_tdst_Vector origin = Add(Position(hero), up);
  // A centred stick counts as the positive side.
  const float side = v->v_StickInput.x < 0.0f ? -1.0f : 1.0f;
  const MATH_tdst_Vector aside = FlatOfLength(ToWorld(hero, V(side, 0.0f, 0.0f)), 1.0f);
  // A hit here or on the next ray means the way is blocked, and the search stops with the point
  // still zero.
  if (AI_EvalFunc_COLRayCast_C(hero, &origin, &aside, -1, 0, 0, 1)) return MOD_C_Done;
  origin = Add(origin, aside);
  const MATH_tdst_Vector ahead = FlatOfLength(ToWorld(hero, V(0.0f, -0.5f, 0.0f)), 0.5f);
  if (AI_EvalFunc_COLRayCast_C(hero, &origin, &ahead, -1, 0, 0, 1)) return MOD_C_Done;
  origin = Add(origin, ahead);
  // The chain starts one up vector above the hero. Upright at height 10 he probes from 11 down to
  // 9.5, so ground up to 0.5 below him is found.
  const MATH_tdst_Vector down{0.0f, 0.0f, -1.5f};
  OBJ_tdst_GameObject* ground = AI_EvalFunc_COLRayCast_C(hero, &origin, &down, -1, 0, 0, 1);
  // The object the hero is already using does not count as a landing. The hit point belongs to the
  // last ray cast, so no other cast may come in between.
  if (ground && ground != v->o_InteractionObject.Get()) AI_EvalFunc_COLGetRayHitPoint_C(hero, &v->v_SideLandingPoint);
  return MOD_C_Done;
}

// While button 3 is held, sub-state 1141 waits. Letting go either strikes, leading to 1142, or
// returns to the fight; 1142 then creates the strike object and returns to the fight as well.
int Tarvek_PowerStrike() {
  const Refs& r = g_refs.Get();
  OBJ_tdst_GameObject* hero = AI_gpst_CurrentGameObject;
  Tarvek_tdst_Vars* v = Tarvek_Vars(AI_gpst_CurrentInstance);
  if (!hero || !v) return MOD_C_Done;
  const float now = AI_EvalFunc_TIMEGet_C();
  if (v->i_SubState == kCharging) {
    i32 started = 0;
    // Tried before the button is read, so this attack can break off a charge that is still held.
    Tarvek_TryStartButton5Attack(hero, &started);
    if (started) return MOD_SwitchCurrentTrack(r.fight);
    if (Down(hero, v, kChargeButton)) return MOD_C_Done;
    if (now - v->f_PowerStrikeTime >= kStrikeDelay) {
      // Takes 2 only when at least 2 are there, so the gauge does not go below zero: 3 becomes 1,
      // and 1 stays 1. The strike goes ahead either way.
      if (v->i_PowerGauge > 1) v->i_PowerGauge -= 2;
      if (OBJ_tdst_GameObject* weapon = v->o_SecondWeapon.Get()) {
        const MATH_tdst_Vector scale{3.0f, 3.0f, 3.0f};
        OBJ_SetScale(weapon, &scale);
      }
      // The same field now times the 0.35 s until the strike object appears.
      v->f_PowerStrikeTime = now;
      AI_EvalFunc_ACTSetAction_C(hero, 458);
      v->i_SubState = kStruck;
      return MOD_C_Done;
    }
    // Let go before 0.7 s: no strike, no cost, straight back to the fight stance.
    v->i_SubState = kFightSubState;
    AI_EvalFunc_ACTSetAction_C(hero, 450);
    return MOD_SwitchCurrentTrack(r.fight);
  }
  if (now - v->f_PowerStrikeTime < kSpawnDelay) return MOD_C_Done;
  const MATH_tdst_Vector at = Add(Position(hero), ToWorld(hero, V(-0.35f, -0.92f, 0.0f)));
  // If no copy could be made, the hero still goes back to the fight.
  if (OBJ_tdst_GameObject* copy = AI_EvalFunc_OBJDuplicate_C(Obj(r.strikeObject), &at, hero))
    AI_EvalFunc_OBJMoveToGlobalWorld_C(copy);
  return MOD_SwitchCurrentTrack(r.fight);
}

// Runs twice through the finished test. Action 206 leads to 207 or 208, and when that one ends the
// hero takes action 197 and the hold function.
int Tarvek_LandOnHold() {
  const Refs& r = g_refs.Get();
  OBJ_tdst_GameObject* hero = AI_gpst_CurrentGameObject;
  Tarvek_tdst_Vars* v = Tarvek_Vars(AI_gpst_CurrentInstance);
  if (!hero || !v) return MOD_C_Done;
  if (!AI_EvalFunc_ACTIsActionFinished_C(hero)) return MOD_C_Done;
  if (AI_EvalFunc_ACTGetAction_C(hero) == 206) {
    AI_EvalFunc_ACTSetAction_C(hero, v->b_HoldLandAlt ? 208 : 207);
    // The choice holds for one landing, so the flag is cleared once used.
    v->b_HoldLandAlt = 0;
    return MOD_C_Done;
  }
  Tarvek_fn_StartFootPlacementBlend(hero, 1, -1.0f, 0.0f);
  AI_EvalFunc_DYNSetFlags_C(hero, kSweptCollision, 0);
  AI_EvalFunc_ACTSetAction_C(hero, 197);
  Tarvek_fn_SetExpression(hero, 4, 0, 3.0f);
  const MATH_tdst_Vector at = Position(hero);
  // The ground is probed 0.5 above the hero's position and 0.2 along his sight, while the
  // particles appear at the position itself.
  const MATH_tdst_Vector probe = Add(Add(at, V(0.0f, 0.0f, 0.5f)), Scale(Sight(hero), 0.2f));
  Tarvek_fn_ProbeGroundSurface(hero, &probe, 1);
  Tarvek_fn_SpawnLandingParticles(hero, &at, 1.5f);
  return MOD_SwitchCurrentTrack(r.hold);
}

// Closes the approach: the flags report it done, the object is let go, and the hero stands still
// in action 1 before the track ends.
int Tarvek_WalkToArrived() {
  OBJ_tdst_GameObject* hero = AI_gpst_CurrentGameObject;
  Tarvek_tdst_Vars* v = Tarvek_Vars(AI_gpst_CurrentInstance);
  if (!hero || !v) return MOD_C_Done;
  v->b_WalkToTarget = 0;
  v->b_InteractionDone = 1;
  v->o_InteractionObject.Set(nullptr);
  // Only an approach started with this bit stops the secondary action and snaps the sword.
  if (v->i_WalkToFlags & 0x10) {
    AI_EvalFunc_ANIStopSecondaryAction_C(hero);
    Tarvek_fn_SnapSword(hero, 0, 3);
  }
  v->i_PrevMoveMode = 0;
  v->i_MoveSpeed = 0;
  AI_EvalFunc_ACTSetAction_C(hero, 1);
  AI_EvalFunc_DYNSetSpeed_C(hero, &kZero);
  AI_EvalFunc_AITrackCurEnd_C();
  return MOD_C_Done;
}
