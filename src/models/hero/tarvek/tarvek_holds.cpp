// Taking hold of a pole, climbing onto an edge, and leaving the holds: the
// column release, letting go of a hang or a swing pole, and being knocked
// off a hold by a hit.
#include <cmath>

#include "ai/library/ai_act.h"
#include "ai/library/ai_col.h"
#include "ai/library/ai_dyn.h"
#include "ai/library/ai_math.h"
#include "ai/library/ai_obj.h"
#include "ai/library/ai_snd.h"
#include "ai/library/ai_time.h"
#include "models/runtime/models.h"
#include "models/mechanisms/swing_pole/swing_pole.h"
#include "models/hero/tarvek/tarvek.h"
#include "models/hero/tarvek/tarvek_hang_common.h"
#include "models/hero/tarvek/tarvek_hero.h"
#include "models/hero/tarvek/tarvek_vars.h"
#include "models/level/timed_queue/timed_queue.h"
#include "sound/sndi/sndi.h"

using namespace tarvek_hang;

namespace {

constexpr i32 kSwept = 0x40000000;
// Passed as the action to the release functions, it asks them to choose the fall action from the
// hero's state.
constexpr i32 kNoAction = -2;
constexpr i32 kSoundOnObject = 2;
constexpr i32 kPlainEdge = 4096;
constexpr i32 kPoleKinds = 0x1000a;

struct HoldRefs {
  AI_tdst_Function* hold = nullptr;
  AI_tdst_Function* hang = nullptr;
  AI_tdst_Function* movement = nullptr;
  u32 leaveColumn = 0;
  AI_tdst_Model* swingPole = nullptr;
  u32 queue = 0;
};

// The references live in a function static and are resolved again whenever the stamp asks, so
// callers fetch them here on each call and do not keep copies.
const HoldRefs& Refs() {
  static MOD_tdst_ProcStamp stamp;
  static HoldRefs r;
  if (stamp.MustResolve()) {
    r.hold = MOD_ResolveFunction(0x4e000910u);
    r.hang = MOD_ResolveFunction(0xbb000019u);
    r.movement = MOD_ResolveFunction(0xbb000013u);
    r.leaveColumn = MOD_ResolveSound(0xf00300d7u);
    r.swingPole = MOD_ResolveModel(0x33000f88u);
    r.queue = MOD_ResolveObject(0x320031fau);
  }
  return r;
}

float Now() { return AI_EvalFunc_TIMEGet_C(); }

void Fall(OBJ_tdst_GameObject* hero, i32 action, i32 transition = kNoAction, i32 transitionFlags = 0,
          i32 transitionBlend = 0, i32 flags = 0) {
  Tarvek_fn_TransitionToFall(hero, action, 0, 0, transition, transitionFlags, transitionBlend, flags);
}

// A held swing pole is told it is let go; nothing is held afterwards.
void ReleaseHeld(Tarvek_tdst_Vars* v, const HoldRefs& r) {
  // Must come before the clearing, since Carrier reads the same variable. An object of another
  // model is dropped without a message.
  if (OBJ_tdst_GameObject* pole = Carrier(v, r.swingPole)) SwingPole_StartWobble(pole);
  v->o_InteractionObject.Set(nullptr);
}

// The fall measured from the hands: the hero's position plus the hang offset.
void FallFromHands(OBJ_tdst_GameObject* hero, Tarvek_tdst_Vars* v) {
  v->b_Descending = 1;
  v->v_JumpStartPos = Add(Position(hero), v->v_HangOffset);
  // Tarvek_TryGrabPole subtracts the hero's height from this to get the fall height: hands at 4.8
  // and a grab at 1.0 give 3.8.
  v->f_FallStartZ = v->v_JumpStartPos.z;
}

// The exact comparison matches only a stored marker, never a real point that is merely close to
// it.
bool IsMarker(const V& p) { return p.x == 100000.0f && p.y == 100000.0f && p.z == 100000.0f; }

}  // namespace

// Looks for a pole within 0.3 of the hero and starts the turn toward it. When none is found the
// hero's variables stay as they were, but detection list 0 has been overwritten.
void Tarvek_TryGrabPole(OBJ_tdst_GameObject* hero, i32* out) {
  *out = 0;
  MOD_ProcFrame frame(hero);
  Tarvek_tdst_Vars* v = Tarvek_Vars(frame.Instance());
  if (!v) return;
  const HoldRefs& r = Refs();
  AI_EvalFunc_COLDetectSphereLocal_C(hero, 0, &kZero, 0.3f);
  const V pos = Position(hero);
  const i32 e = AI_EvalFunc_COLDetectFindNearest_C(0, &pos, 1, kPoleKinds);
  if (e < 0) return;
  V n, d;
  AI_EvalFunc_COLDetectGetNearestPoint_C(0, e, &n);
  AI_EvalFunc_COLDetectGetDirection_C(0, e, &d);
  v->f_IdleTimerStart = Now();
  v->f_MoveBlend = 0.0f;
  // Tested before i_Behaviour becomes 8 below. The fall height counts only while descending,
  // otherwise it is 0.
  if (v->i_Behaviour == 4) {
    const float height = v->b_Descending ? v->f_FallStartZ - pos.z : 0.0f;
    // Half a unit above the grab point and 0.2 beyond it as the hero will face: for a point at the
    // origin and d (0,-1,0), the probe is (0,0.2,0.5).
    const V probe = Sub(Add(n, V{0.0f, 0.0f, 0.5f}), Mul(d, 0.2f));
    Tarvek_fn_ProbeGroundSurface(hero, &probe, 1);
    Tarvek_fn_SpawnLandingParticles(hero, &n, height);
  }
  v->i_Behaviour = 8;
  v->i_SubState = 1081;
  AI_EvalFunc_COLSetZDEActivation_C(hero, 19, 0);
  // The variable holds an action number here, not a speed; a stick angle of exactly 0 gives 197.
  v->i_MoveSpeed = v->f_StickAngle > 0.0f ? 198 : 197;
  v->i_CurrentStep = 0;
  v->i_NbTransitions = 1;
  // The edge direction points out from the pole, so its reverse turns the hero to face it.
  const V sight = Neg(d);
  Tarvek_fn_TransitionToBhv_OrientToObject(hero, 0, &n, &sight, &kUp, 0.2f, v->i_MoveSpeed, 0, r.hold,
                                           v->i_MoveSpeed);
  Tarvek_fn_StartBhv_OrientToObject(hero, 0, 0);
  Tarvek_fn_SetExpression(hero, 4, 1, 1.0f);
  *out = 1;
}

namespace {

// Over the edge: down to the ground close below, or a hang from the far
// side when the ground is far and steep or missing.
int OverTheEdge(OBJ_tdst_GameObject* hero, Tarvek_tdst_Vars* v, const HoldRefs& r) {
  // Cleared at once so that Tarvek_ClimbOntoEdge stops pulling the hero toward the old target.
  v->b_ClimbHasTarget = 0;
  // The ray starts one sight length ahead, past the edge, not under the hero's feet.
  const V origin = Add(Position(hero), Sight(hero));
  const V ray{0.0f, 0.0f, -3.5f};
  bool drop = false;
  if (AI_EvalFunc_COLRayCast_C(hero, &origin, &ray, -1, 0, 0, 1)) {
    V hit, normal;
    AI_EvalFunc_COLGetRayHitPoint_C(hero, &hit);
    AI_EvalFunc_COLGetRayHitNormal_C(hero, &normal);
    // 0.785398 is 45 degrees. Ground 2.5 below with a 30 degree slope means a drop, with a 60
    // degree slope a hang; a ray that hits nothing within 3.5 also leads to the hang.
    drop = origin.z - hit.z <= 1.5f || AI_EvalFunc_MATHVecAngle_C(&normal, &kUp) <= 0.785398f;
  }
  if (drop) {
    Fall(hero, 59);
    return MOD_Return();
  }
  Tarvek_fn_SetupHangType(hero, 32);
  AI_EvalFunc_COLSetZDEFlags_C(hero, 32, 0);
  AI_EvalFunc_ACTSetAction_C(hero, 372);
  v->i_HangSide = 0;
  v->b_HangSettled = 0;
  // Set by hand because the track is switched directly below, where ToMovement hands its pair to
  // Tarvek_fn_ChangeBehaviour.
  v->i_Behaviour = 7;
  v->i_SubState = 1073;
  return MOD_SwitchCurrentTrack(r.hang);
}

int ToMovement(OBJ_tdst_GameObject* hero, Tarvek_tdst_Vars* v, const HoldRefs& r) {
  i32 cone = 0;
  Tarvek_fn_bIsStickInCone(hero, 2.2f, 0.25f, 0, &cone);
  v->i_PrevMoveMode = -2;
  // A stick outside the cone counts as one at rest. The result in i_MoveSpeed picks the entry of
  // ai_MoveActions below, so this must run first.
  Tarvek_fn_iGetMovementActionBasedOnJoy(hero, cone ? v->f_StickRatio : 0.0f, &v->i_MoveSpeed);
  v->f_MoveBlend = 0.0f;
  v->v_RefSight = Sight(hero);
  v->f_HorizontalSpeed = 0.0f;
  AI_EvalFunc_COLSetZDEActivation_C(hero, 19, 0);
  AI_EvalFunc_DYNSetFlags_C(hero, kSwept, 0);
  Tarvek_fn_ChangeBehaviour(hero, r.movement, v->ai_MoveActions(v->i_MoveSpeed, v->i_MoveSet), 3, 1031);
  Tarvek_fn_StartFootPlacementBlend(hero, 1, 10.0f, 0.5f);
  return MOD_C_Done;
}

}  // namespace

// Turns and moves the hero while the climbing action plays, and chooses the way out only once it
// has finished: over the edge, onto a pole, or back to movement.
int Tarvek_ClimbOntoEdge() {
  OBJ_tdst_GameObject* hero = AI_gpst_CurrentGameObject;
  Tarvek_tdst_Vars* v = Tarvek_Vars(AI_gpst_CurrentInstance);
  if (!hero || !v) return MOD_C_Done;
  const HoldRefs& r = Refs();
  // The share of the remaining way covered in one frame: at 60 frames a second it is about 0.17.
  // Each blend starts from the current value, so the motion slows as it nears its goal.
  const float k = 10.0f * AI_EvalFunc_TIMEGetDt_C();
  if (v->b_ClimbHasTarget || v->b_ClimbFlag2) {
    const V from = Sight(hero), to = Neg(v->v_RefSight);
    V sight;
    AI_EvalFunc_MATHVecLerp_C(&from, &to, k, &sight);
    Face(hero, sight);
  }
  if (v->b_ClimbHasTarget && !AI_EvalFunc_TIMEElapsed_C(v->f_EdgeClimbStartTime, 0.2f)) {
    const V from = Position(hero);
    // Takes the hero's own height, so the pull is horizontal and leaves the climb's rise alone. It
    // acts only in the first 0.2 seconds.
    const V to{v->v_ClimbTarget.x, v->v_ClimbTarget.y, from.z};
    V p;
    AI_EvalFunc_MATHVecLerp_C(&from, &to, k, &p);
    SetPosition(hero, p);
  }
  if (!Finished(hero)) return MOD_C_Done;
  // Checked before b_ClimbFlag2, so with both set the edge wins.
  if (v->b_ClimbHasTarget) return OverTheEdge(hero, v, r);
  if (v->b_ClimbFlag2) {
    Tarvek_fn_SheatheWithAction(hero, 437);
    AI_EvalFunc_DYNSetFlags_C(hero, kSwept, 0);
    i32 grabbed = 0;
    Tarvek_TryGrabPole(hero, &grabbed);
    // Cleared whether or not a pole was taken; if none was, the next run with the action finished
    // goes on to ToMovement.
    v->b_ClimbFlag2 = 0;
    return MOD_Return();
  }
  return ToMovement(hero, v, r);
}

// Undoes the column hold, then falls. With -2 as the action the hero must be in sub-state 1091 or
// 1093, which supply the transition.
void Tarvek_fn_ReleaseFromColumn(OBJ_tdst_GameObject* hero, i32 action) {
  MOD_ProcFrame frame(hero);
  Tarvek_tdst_Vars* v = Tarvek_Vars(frame.Instance());
  if (!v) return;
  const HoldRefs& r = Refs();
  if (AI_SNDIsOn()) SNDI_Stop(v->i_SlideSoundHandle, 0.0f);
  // Forgets the handle even when sound is off, so a later release does not stop it again.
  v->i_SlideSoundHandle = -2;
  AI_EvalFunc_SNDPlay_C(hero, kSoundOnObject, r.leaveColumn);
  AI_EvalFunc_OBJDetachFather_C(hero);
  AI_EvalFunc_COLSetZDEFlags_C(hero, 128, 10);
  AI_EvalFunc_COLSetZDEActivation_C(hero, 19, 0);
  v->o_ClimbSupport.Set(nullptr);
  V flat = Sight(hero);
  flat.z = 0.0f;
  // A sight straight up or down has no horizontal part; the test then avoids a division by zero
  // and keeps the facing.
  if (HorizontalLength(flat) > 0.0f) Face(hero, Mul(flat, 1.0f / HorizontalLength(flat)));
  Tarvek_fn_SetCameraFocusPoint(hero, &kZero);
  Tarvek_SetWeaponZonesActive(hero, -1, 0);
  Tarvek_SetWeaponTrailsEnabled(hero, -1, 0);
  Tarvek_fn_StartZdeCentreBlend(hero, &kZero, 0.2f);
  v->v_TurnToSight = kZero;
  // A given action skips the sub-state choice and snaps the sword first.
  if (action != kNoAction) {
    Tarvek_fn_SnapSword(hero, 0, 3);
    Fall(hero, action);
    return;
  }
  switch (v->i_SubState) {
    case 1091: Fall(hero, 59, 237, 16, 4); break;
    case 1093: Fall(hero, 59, 312, 16, 8); break;
    default: MOD_Report("Tarvek : Can't call fn_ReleaseFromColumn() in this context"); break;
  }
}

// Lets go of a hang or swing pole. An action other than -2 is used as it is; otherwise the edge
// held and what lies below decide.
void Tarvek_LetGoAndFall(OBJ_tdst_GameObject* hero, i32 action) {
  MOD_ProcFrame frame(hero);
  Tarvek_tdst_Vars* v = Tarvek_Vars(frame.Instance());
  if (!v) return;
  const HoldRefs& r = Refs();
  ReleaseHeld(v, r);
  Tarvek_fn_StartZdeCentreBlend(hero, &kZero, 0.2f);
  if (action == kNoAction) {
    // A plain edge takes the lean action and needs no search below.
    if (v->i_HangEdgeFlags == kPlainEdge) {
      Tarvek_fn_iGetLeanAction(hero, nullptr, &action);
    } else {
      i32 below = 0;
      Tarvek_FindEdgeBelow(hero, &below);
      // The order matters: idle action 123 takes the pole landing for anything found. Otherwise
      // 0x4 gives 160, 0x8 gives the pole landing, both together give 160, and 0 gives
      // i_HangAction2304.
      if (v->i_HangIdleAction == 123 && below != 0)
        action = v->i_PoleLandAction;
      else if (below & 0x8005)
        action = 160;
      else if (below & kPoleKinds)
        action = v->i_PoleLandAction;
      else
        action = v->i_HangAction2304;
    }
  }
  v->f_LetGoTime = Now();
  v->v_TurnToSight = kZero;
  AI_EvalFunc_COLSetZDEActivation_C(hero, 19, 0);
  // Backs the hero off by a hundredth of a unit from what it faces before the fall starts.
  SetPosition(hero, Sub(Position(hero), Mul(Sight(hero), 0.01f)));
  Fall(hero, action);
  FallFromHands(hero, v);
  Tarvek_fn_SetCameraFocusPoint(hero, &kZero);
  Tarvek_fn_StartHandPlacementBlend(hero, 0, 5.0f);
}

// Undoes the hold after a hit, takes the damage off and then either falls or dies, depending on
// the health left.
void Tarvek_TakeHitAndFall(OBJ_tdst_GameObject* hero, float damage) {
  MOD_ProcFrame frame(hero);
  Tarvek_tdst_Vars* v = Tarvek_Vars(frame.Instance());
  if (!v) return;
  const HoldRefs& r = Refs();
  v->b_KnockedOff = 1;
  Tarvek_fn_SnapSword(hero, 0, 3);
  Tarvek_fn_StartZdeCentreBlend(hero, &kZero, 0.2f);
  if (v->i_HangEdgeFlags != kPlainEdge) {
    i32 below = 0;
    Tarvek_FindEdgeBelow(hero, &below);
    const V g = v->v_EdgeGrabPoint;
    // Takes x and y from the grab point, keeps the hero's height and steps half a unit back: grab
    // (2,5), height 3 and sight (0,1,0) give (2,4.5,3).
    if (!IsMarker(g)) SetPosition(hero, Sub(V{g.x, g.y, Position(hero).z}, Mul(Sight(hero), 0.5f)));
  }
  ReleaseHeld(v, r);
  const float now = Now();
  v->f_LetGoTime = now;
  v->f_KnockOffTime = now;
  v->v_TurnToSight = kZero;
  if (!v->b_NoHealthLoss) {
    // Never below zero: 30 health and 45 damage store 0. A remainder of 0.2 is also stored as 0
    // and so leads to the death branch.
    const float left = static_cast<float>(v->i_Health) - damage;
    v->i_Health = MOD_FloatToInt(left > 0.0f ? left : 0.0f);
  }
  TimedQueue_AddEntry(MOD_Object(r.queue), 2, 0.2f, 60.0f, 40.0f);
  AI_EvalFunc_OBJDetachFather_C(hero);
  AI_EvalFunc_COLSetZDEActivation_C(hero, 19, 0);
  Tarvek_fn_StartHandPlacementBlend(hero, 0, 5.0f);
  Tarvek_fn_StartFootPlacementBlend(hero, 0, 5.0f, 0.0f);
  Tarvek_SetWeaponZonesActive(hero, -1, 0);
  Tarvek_SetWeaponTrailsEnabled(hero, -1, 0);
  if (v->i_Health > 0) {
    // Reached only with health left, and after any shift to the grab point, so the fall is
    // measured from the new position.
    FallFromHands(hero, v);
    Fall(hero, 396, kNoAction, 0, 0, 1);
    // Removes the speed the hero had, so the fall starts from rest.
    AI_EvalFunc_DYNSetSpeed_C(hero, &kZero);
    v->b_OrientAfterTakeOff = 0;
    return;
  }
  v->i_DeathAction = 64;
  v->i_DeathLyingAction = 65;
  Tarvek_StartDeath(hero, 59, 396, 16, 2, 4.0f, 0);
  // Written after Tarvek_StartDeath so that 2101 is the sub-state left when the function returns.
  v->i_SubState = 2101;
}
