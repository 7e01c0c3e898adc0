// The hero in the air: the air behaviour of track 2 (falls and jumps, the
// wall rebound) and the airborne handling of the same time, from leaving the
// ground to landing: the reach, the fall loop, the apex and the fall height,
// the catches, side contacts and the landing outcomes.
#include <cmath>

#include "ai/interp/ai.h"
#include "ai/interp/ai_tables.h"
#include "ai/library/ai_act.h"
#include "ai/library/ai_ani.h"
#include "ai/library/ai_col.h"
#include "ai/library/ai_control.h"
#include "ai/library/ai_dyn.h"
#include "ai/library/ai_math.h"
#include "ai/library/ai_obj.h"
#include "ai/library/ai_snd.h"
#include "ai/library/ai_time.h"
#include "models/managers/actor_manager/actor_manager.h"
#include "models/managers/actor_models/actor_models.h"
#include "models/managers/global/global.h"
#include "models/runtime/models.h"
#include "models/runtime/other_arrays.h"
#include "models/mechanisms/swing_pole/swing_pole.h"
#include "models/level/timed_queue/timed_queue.h"
#include "models/hero/tarvek/tarvek.h"
#include "models/hero/tarvek/tarvek_hero.h"
#include "models/hero/tarvek/tarvek_vars.h"

namespace {

constexpr MATH_tdst_Vector kUp{0, 0, 1};
constexpr MATH_tdst_Vector kZero{0, 0, 0};
constexpr MATH_tdst_Vector kKeepPosition{100000.0f, 100000.0f, 100000.0f};
constexpr i32 kReportGround = 64;
constexpr i32 kReportWall = 128;
constexpr i32 kSweptCollision = static_cast<i32>(0x40000000u);
constexpr i32 kZoneFlagDescending = 512;
constexpr i32 kZoneFlagHanging = 32;
constexpr i32 kFallLoopAction = 59;
constexpr float kDeadlyFall = 8.75f;
constexpr float kHardFall = 6.25f;
constexpr i32 kFallDamage = 10;

// What both air functions resolve by key.
struct Refs {
  u32 global = 0, actorManager = 0, heroObject = 0, rayOwner = 0, queue = 0, layoutOwner = 0;
  u32 fallCry = 0, groundHit = 0;
  AI_tdst_Model* swingPole = nullptr;
  AI_tdst_Function *hang = nullptr, *guard = nullptr, *drain = nullptr, *inAir = nullptr;

  void Resolve() {
    global = MOD_ResolveObject(0x4e000254u);
    actorManager = MOD_ResolveObject(0x080003b6u);
    heroObject = MOD_ResolveObject(0xcc000431u);
    rayOwner = MOD_ResolveObject(0x330057fdu);
    fallCry = MOD_ResolveSound(0xf00f0010u);
    groundHit = MOD_ResolveSound(0xf00f0043u);
    swingPole = MOD_ResolveModel(0x33000f88u);
    hang = MOD_ResolveFunction(0xbb000019u);
    guard = MOD_ResolveFunction(0x330008d9u);
    drain = MOD_ResolveFunction(0x0a000529u);
    inAir = MOD_ResolveFunction(0xbb000016u);
    queue = MOD_ResolveObject(0x320031fau);
    layoutOwner = MOD_ResolveObject(0x08002717u);
  }
};

// How a queue entry is added: through the queue model's procedure, or
// written straight into the queue object's variables.
enum class QueueWay { kProcedure, kDirect };

// The state of one frame of an air function.
struct Air {
  OBJ_tdst_GameObject* hero;
  Tarvek_tdst_Vars* v;
  const Refs& refs;
  QueueWay queueWay;
  float now = 0, dt = 0;
  MATH_tdst_Vector pos{}, speed{}, sight{};
  i32 act = 0;
  bool u = false;  // the next action item moves the hero by its animation
  float h = 0;     // fall height from the apex

  i32 Pad() const { return v->i_PadIndex; }
  bool ItemFlag(i32 mask) const { return AI_EvalFunc_ACTTestItemFlags_C(hero, mask) != 0; }
  bool Within(i32 button, float seconds) const {
    i32 b = 0;
    Tarvek_fn_bWasButtonPressedWithin(hero, Pad(), button, seconds, &b);
    return b != 0;
  }
  void Forces0() const { AI_EvalFunc_DYNSetForcesVector_C(hero, &kZero); }
  void Speed0() const { AI_EvalFunc_DYNSetSpeed_C(hero, &kZero); }
  void Queue(float duration, float value) const;
};

// A timed entry written as the queue's mode 1 does: when fewer than 10 are
// queued, entry i of the three float arrays (time left at +120, strengths
// at +4 and +52) and the count at +0 raised. The queue object's variables
// are outside data: a count outside 0..9, a variable its file does not
// declare, or an array too short for the entry, adds nothing.
void AddQueueEntry(u32 queue, float duration, float value1, float value2, float dt) {
  if (!queue) return;
  u8* countVar = MOD_CacheOtherVar(queue, 0, MOD_VarKind::Int);
  if (!countVar) return;
  const i32 count = MOD_GetInt(countVar, 0);
  if (count < 0 || count >= 10) return;
  constexpr u32 kArrays[3] = {120, 4, 52};
  u8* arrays[3];
  for (i32 i = 0; i < 3; ++i) {
    arrays[i] = MOD_CacheOtherArray(queue, kArrays[i], MOD_VarKind::Float, 1);
    if (!arrays[i] || count >= MOD_GetInt(arrays[i], 0)) return;
  }
  float left = duration - dt;
  if (!(left >= 0.0001f)) left = 0.0001f;
  MOD_SetFloat(MOD_Element1D(2, arrays[0], count), 0, left);
  MOD_SetFloat(MOD_Element1D(2, arrays[1], count), 0, value1);
  MOD_SetFloat(MOD_Element1D(2, arrays[2], count), 0, value2);
  MOD_SetInt(countVar, 0, count + 1);
}

void Air::Queue(float duration, float value) const {
  if (queueWay == QueueWay::kDirect) {
    AddQueueEntry(refs.queue, duration, value, value, dt);
  } else {
    TimedQueue_AddEntry(MOD_Object(refs.queue), 1, duration, value, value);
  }
}

bool Finite(const MATH_tdst_Vector& p) { return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z); }

// Reads the frame's state; the fall height follows the apex.
void Begin(Air* a) {
  a->now = AI_EvalFunc_TIMEGet_C();
  a->dt = AI_EvalFunc_TIMEGetDt_C();
  AI_EvalFunc_OBJGetPosition_C(a->hero, &a->pos);
  AI_EvalFunc_DYNGetSpeed_C(a->hero, &a->speed);
  AI_EvalFunc_OBJGetSight_C(a->hero, &a->sight);
  a->act = a->v->i_CurrentAction;
  a->u = AI_EvalFunc_ACTTestNextItemFlags_C(a->hero, 4096) != 0;
}

// The two checks that only report: swept collision on, or no gravity.
void ReportChecks(OBJ_tdst_GameObject* hero) {
  if (AI_EvalFunc_DYNGetFlags_C(hero) & kSweptCollision) MOD_Report();
  MATH_tdst_Vector g;
  AI_EvalFunc_DYNGetGravity_C(hero, &g);
  if (g.x == 0.0f && g.y == 0.0f && g.z == 0.0f) MOD_Report();
}

void Repulse(const Air& a) {
  if (a.ItemFlag(8) || a.act == 48 || a.act == 479) return;
  OBJ_tdst_GameObject* centre = MOD_Object(a.refs.heroObject);
  MATH_tdst_Vector at = a.pos;
  if (centre) AI_EvalFunc_OBJGetPosition_C(centre, &at);
  Actor_Manager_fn_Repulse_At(MOD_Object(a.refs.actorManager), centre, &at, 1.3f, 0.1f, 100.0f, -3.0f, 3.0f);
}

void Straighten(const Air& a) {
  if (a.act != 259 && a.act != 268) return;
  MATH_tdst_Vector banking, to;
  AI_EvalFunc_OBJGetBanking_C(a.hero, &banking);
  AI_EvalFunc_MATHVecLerp_C(&banking, &kUp, 5.0f * a.dt, &to);
  if (tarvek::IsDirection(to)) AI_EvalFunc_OBJSetSightAndBanking_C(a.hero, &a.sight, &to);
}

// The mid-air reach: a ray 4 m along the sight from 1 m above the feet.
void Reach(const Air& a) {
  if (a.u || a.act == 48 || a.act == 333 || a.act == 479 || a.v->b_AirReachDone) return;
  i32 pressed = 0;
  Tarvek_fn_bIsButtonJustPressed(a.hero, a.Pad(), 0, &pressed);
  if (!pressed) return;
  const MATH_tdst_Vector origin{a.pos.x, a.pos.y, a.pos.z + 1.0f};
  const MATH_tdst_Vector ray{4.0f * a.sight.x, 4.0f * a.sight.y, 4.0f * a.sight.z};
  if (!AI_EvalFunc_COLRayCast_C(a.hero, &origin, &ray, -1, 0, 0, 1)) return;
  // Mask 0xffff: the surface of the world's last ray hit.
  if (AI_EvalFunc_COLGetReportSurfaceFlags_C(a.hero, 0xffff) != 0) return;
  a.v->b_AirReachDone = 1;
  MATH_tdst_Vector hit;
  AI_EvalFunc_COLGetRayHitPoint_C(a.hero, &hit);
  const float dx = hit.x - origin.x, dy = hit.y - origin.y, dz = hit.z - origin.z;
  if (dx * dx + dy * dy + dz * dz > 1.0f) AI_EvalFunc_ANIPlaySecondaryAction_C(a.hero, 222);
}

void FallLoop(const Air& a) {
  const Tarvek_tdst_Vars* v = a.v;
  if (((v->b_AirTargetPending || v->b_OrientAfterTakeOff) && !v->b_EdgeJumpDone) || a.act == 70) return;
  if (!AI_EvalFunc_ACTIsActionFinished_C(a.hero)) return;
  if (Finite(v->v_FallLoopSpeed)) AI_EvalFunc_DYNSetSpeed_C(a.hero, &v->v_FallLoopSpeed);
  AI_EvalFunc_ACTSetAction_C(a.hero, kFallLoopAction);
}

void Apex(Air* a) {
  Tarvek_tdst_Vars* v = a->v;
  if (!v->b_Descending && a->speed.z <= 0.0f) {
    v->i_MoveSpeed = 2;
    v->b_Descending = 1;
    v->f_FallStartZ = a->pos.z;
  }
  a->h = v->f_FallStartZ - a->pos.z;
}

// The edge a jump was aimed at, found at the grab point: the hero hangs from
// it at the jump target (or climbs on at once after action 191).
int CatchEdge(const Air& a, OBJ_tdst_GameObject* edge) {
  Tarvek_tdst_Vars* v = a.v;
  Tarvek_fn_AttachToPlatform(a.hero, edge);
  a.Speed0();
  if (Finite(v->v_JumpTarget)) AI_EvalFunc_OBJSetPosition_C(a.hero, &v->v_JumpTarget);
  const MATH_tdst_Vector probe{v->v_EdgeGrabPoint.x + 0.1f * a.sight.x, v->v_EdgeGrabPoint.y + 0.1f * a.sight.y,
                               v->v_EdgeGrabPoint.z + 0.5f + 0.1f * a.sight.z};
  Tarvek_fn_ProbeGroundSurface(a.hero, &probe, 1);
  Tarvek_fn_SpawnLandingParticles(a.hero, &v->v_EdgeGrabPoint, a.h);
  v->i_Behaviour = 7;
  if (a.act == 191) {
    AI_EvalFunc_ACTSetAction_C(a.hero, 192);
    v->i_SubState = 1071;
  } else {
    if (a.refs.swingPole && AI_EvalFunc_AIHasModel_C(edge, a.refs.swingPole)) {
      v->o_InteractionObject.Set(edge);
      SwingPole_SetGrabType(edge, 0);
    }
    const MATH_tdst_Vector offset{0, 0.3f, 0};
    Tarvek_fn_StartZdeCentreBlend(a.hero, &offset, 0.5f);
    AI_EvalFunc_COLSetZDEActivation_C(a.hero, 0, 18);
    Tarvek_fn_SetExpression(a.hero, 1, 0, 5.0f);
    Tarvek_fn_PlayReaction(a.hero, 0, 0.5f);
    v->i_SubState = 1073;
    AI_EvalFunc_ACTSetAction_C(a.hero, v->i_HangIdleAction);
  }
  AI_EvalFunc_COLSetZDEFlags_C(a.hero, kZoneFlagHanging, kZoneFlagDescending);
  a.Forces0();
  v->i_HangSide = 0;
  v->b_HangSettled = 0;
  v->f_MoveBlend = 0;
  v->i_AirLandingMark = 0;
  return MOD_SwitchCurrentTrack(a.refs.hang);
}

constexpr int kGoOn = -1;  // a step that leaves the frame to the next one

// The edge the jump was aimed at, looked for at the grab point once the
// hero falls: caught, or the fall loop; kGoOn when the frame goes on.
int AimedEdge(const Air& a) {
  a.v->b_OrientAfterTakeOff = 0;
  a.v->b_EdgeJumpDone = 0;
  OBJ_tdst_GameObject* edge = nullptr;
  Tarvek_GetEdgeObjectAtGrabPoint(a.hero, &edge);
  if (edge) return CatchEdge(a, edge);
  AI_EvalFunc_ACTSetAction_C(a.hero, kFallLoopAction);
  return kGoOn;
}

// A wall edge, bar or hang point caught from the air; the air behaviour
// also clears the descending zone flag.
bool CaughtInAir(const Air& a, bool clearZoneFlag) {
  i32 caught = 0;
  Tarvek_TryCatchInAir(a.hero, &caught);
  if (!caught) return false;
  if (clearZoneFlag) AI_EvalFunc_COLSetZDEFlags_C(a.hero, 0, kZoneFlagDescending);
  a.v->b_KnockedOff = 0;
  a.v->i_AirLandingMark = 0;
  a.v->b_OrientAfterTakeOff = 0;
  a.v->b_EdgeJumpDone = 0;
  a.Forces0();
  return true;
}

// A column, pole or edge caught near the hero: the sword goes to its rest.
bool GrabColumn(const Air& a) {
  i32 grabbed = 0;
  Tarvek_TryGrabHangPoint(a.hero, -1, &grabbed);
  if (!grabbed) return false;
  Tarvek_fn_SnapSword(a.hero, 0, 3);
  return true;
}

bool Hit(const Air& a, i32 mask, i32 needTwo) {
  i32 hit = 0;
  Tarvek_fn_bHitTouchedObjects(a.hero, mask, needTwo, &hit);
  return hit != 0;
}
bool Push(const Air& a, i32 mask) {
  i32 pushed = 0;
  Tarvek_fn_bPushTouchedObjects(a.hero, mask, &pushed);
  return pushed != 0;
}
bool PushOff(const Air& a, i32 mask) {
  i32 pushed = 0;
  Tarvek_PushOffTouchingObjects(a.hero, mask, &pushed);
  return pushed != 0;
}

// The edge, blocker and touched-object reactions that take a landing over.
bool LandingTakenOver(const Air& a) {
  i32 r = 0;
  Tarvek_CheckFallOff(a.hero, 0, &r);
  if (r) {
    Hit(a, 0xc0, 1);
    if (Push(a, 0xc0)) Tarvek_fn_SetRandomHorizontalSpeed(a.hero, 5.0f, 3.0f);
    return true;
  }
  Tarvek_PushAwayFromBlocker(a.hero, &r);
  if (r) {
    Hit(a, 0xc0, 0);
    Push(a, 0xc0);
    return true;
  }
  return PushOff(a, kReportGround) || a.v->b_HoldLanding;
}

// The part of a landing every outcome shares.
void Touchdown(const Air& a) {
  Tarvek_tdst_Vars* v = a.v;
  if (!a.u) Tarvek_fn_StartFootPlacementBlend(a.hero, 1, -1.0f, 0.0f);
  v->b_AirReachDone = 0;
  v->b_ClearModeOnTurn = 1;
  if (!v->b_WalkToTarget) v->o_InteractionObject.ul_Word = 0;
  v->i_MoveSpeed = -2;
  AI_EvalFunc_COLSetZDEFlags_C(a.hero, 0, kZoneFlagDescending);
  Tarvek_fn_AttachToPlatform(a.hero, AI_EvalFunc_COLGetReportOther_C(a.hero, kReportGround));
}

// The death of a fall: the death actions kept for the dying behaviour.
void FallDeath(const Air& a, i32 action, i32 transition, i32 flags, i32 frames) {
  Tarvek_tdst_Vars* v = a.v;
  v->b_Dead = 1;
  if (a.u) {
    v->i_DeathAction = 429;
    v->i_DeathLyingAction = 430;
  } else {
    v->i_DeathAction = 64;
    v->i_DeathLyingAction = 65;
  }
  Tarvek_StartDeath(a.hero, action, transition, flags, frames, 3.0f, 0);
}

void GroundBanking(const Air& a) {
  MATH_tdst_Vector n;
  AI_EvalFunc_COLGetReportNormal_C(a.hero, kReportGround, &n);
  AI_EvalFunc_OBJSetBanking_C(a.hero, &n);
}

// Health after a hard landing (below 1: dead).
i32 TakeFallDamage(Tarvek_tdst_Vars* v) {
  float left = static_cast<float>(v->i_Health) - static_cast<float>(kFallDamage);
  if (left < 0.0f) left = 0.0f;
  v->i_Health = MOD_FloatToInt(left);
  return v->i_Health;
}

// The roll out of an animation-driven landing into the guard stance.
int RollIntoGuard(const Air& a, float queueTime) {
  Tarvek_tdst_Vars* v = a.v;
  v->i_Behaviour = 18;
  v->i_SubState = 1804;
  Tarvek_fn_PlayReaction(a.hero, 3, 1.5f);
  Tarvek_SetupZde(a.hero, 5);
  AI_EvalFunc_ACTSetAction_C(a.hero, 400);
  a.Queue(queueTime, 140.0f);
  return MOD_SwitchTrack(2, a.refs.guard);
}

// Into the finishing move on the enemy below.
int IntoDrain(const Air& a, i32 action, bool withTransition) {
  Tarvek_tdst_Vars* v = a.v;
  AI_EvalFunc_DYNSetFlags_C(a.hero, kSweptCollision, 0);
  const MATH_tdst_Vector down{0, 0, -1};
  AI_EvalFunc_DYNSetExtraVector_C(a.hero, &down);
  a.Forces0();
  if (withTransition) {
    AI_EvalFunc_ACTSetActionWithTransition_C(a.hero, action, 504, 16, 4);
  } else {
    AI_EvalFunc_ACTSetAction_C(a.hero, action);
  }
  v->i_Behaviour = 10;
  v->i_SubState = 1143;
  return MOD_SwitchTrack(2, a.refs.drain);
}

int Fight(const Air& a, i32 action) {
  Tarvek_fn_TransitionToFight(a.hero, action);
  return MOD_Return();
}


// The landings of fight jumps (actions 506, 507) and of flag-8 items; kGoOn
// when the landing goes on to movement with the landing mode in i_MoveSpeed.
int FightLanding(const Air& a, bool queueAfterFight) {
  Tarvek_tdst_Vars* v = a.v;
  auto fight = [&](i32 action) {
    if (queueAfterFight) a.Queue(0.1f, 140.0f);
    return Fight(a, action);
  };
  if (v->b_FightLanding && (a.act == 506 || a.act == 507)) {
    const i32 kind = v->i_FightLandingKind;
    if (a.act == 506) {
      if (kind == 2) return fight(502);
      if (kind == 3 && v->b_TimePowersEnabled) {
        i32 answer = 0;
        ActorModels_DoInteraction(MOD_Object(a.refs.layoutOwner), v->o_FightTarget.Get(), &answer);
        if (answer != 2) {
          if (queueAfterFight) a.Queue(0.1f, 140.0f);
          return IntoDrain(a, 591, true);
        }
      }
      return fight(510);
    }
    if (kind == 2) {
      i32 agreed = 0;
      if (v->o_FightTarget.ul_Word)
        ActorModels_HeroInteraction(MOD_Object(a.refs.layoutOwner), a.hero, v->o_FightTarget.Get(), 6, &agreed);
      return fight(agreed ? 503 : 502);
    }
    return fight(kind == 3 ? 501 : 510);
  }
  if (!v->b_FightLanding) {
    if (!a.ItemFlag(8)) {
      if (a.act == 523 || a.act == 524) return Fight(a, a.act);
    } else {
      if (a.Within(2, 0.5f)) return fight(500);
      if (v->b_TimePowersEnabled && a.Within(3, 0.5f)) return fight(501);
      return fight(510);
    }
  }
  v->i_MoveSpeed = a.act == 86 ? 0 : -1;
  return kGoOn;
}

// ---------------------------------------------------------------------------
// The air behaviour (track 2).

// What the two air functions do differently once a landing is theirs: the
// fall death (the air behaviour also plays the ground hit, sets the banking
// and stops the hero; the airborne handling dies with its own actions), the
// guard roll's queue time, whether fight landings queue an entry, and
// whether a stick turned far away makes the hero wait.
struct LandingRules {
  bool airBehaviour;
  float rollQueue;
};

int FallDeathLanding(const Air& a, const LandingRules& rules, bool deadly) {
  if (!rules.airBehaviour) {
    if (a.u) {
      FallDeath(a, 426, 400, 16, 2);
    } else {
      FallDeath(a, 62, -2, 0, 0);
    }
    a.Queue(0.2f, 180.0f);
    GroundBanking(a);
    return MOD_Return();
  }
  FallDeath(a, a.u ? 63 : 62, -2, 0, 0);
  if (deadly) AI_EvalFunc_SNDPlay_C(a.hero, 2, a.refs.groundHit);
  a.Queue(0.2f, 180.0f);
  if (deadly) {
    GroundBanking(a);
    a.Speed0();
  }
  return MOD_Return();
}

// The landing after the touchdown: a pole grab, the fall height's outcome
// (death, damage, roll), the fights and other behaviours, else movement.
int LandingOutcome(Air& a, const LandingRules& rules) {
  Tarvek_tdst_Vars* v = a.v;
  if (a.act == v->i_PoleLandAction) {
    i32 grabbed = 0;
    Tarvek_TryGrabPole(a.hero, &grabbed);
    if (grabbed) {
      a.Queue(0.1f, 140.0f);
      return MOD_Return();
    }
  }
  Tarvek_fn_SpawnImpactParticles(a.hero, a.h);
  Tarvek_fn_StopSecondaryAction222(a.hero);
  if (a.h > kDeadlyFall) return FallDeathLanding(a, rules, true);

  i32 cone = 0;
  Tarvek_fn_bIsStickInCone(a.hero, 1.047198f, 0.25f, 0, &cone);
  bool roll = false;
  if (a.h > kHardFall) {
    if (!cone || a.u) {
      if (TakeFallDamage(v) < 1) return FallDeathLanding(a, rules, false);
      Tarvek_fn_NotifySpecialActor(a.hero, 340, a.hero);
      if (a.u) {
        roll = true;
      } else {
        AI_EvalFunc_ACTSetAction_C(a.hero, 61);
        a.Queue(0.2f, 140.0f);
      }
    } else {
      AI_EvalFunc_ACTSetAction_C(a.hero, 60);
    }
  }
  if (a.h <= kHardFall || roll) {
    if (a.u) return RollIntoGuard(a, rules.rollQueue);
    if (a.act == 508) {
      a.Queue(0.1f, 140.0f);
      return IntoDrain(a, 509, false);
    }
    const int r = FightLanding(a, rules.airBehaviour);
    if (r != kGoOn) return r;
  }

  a.Queue(0.1f, 140.0f);
  if (v->b_SwordDrawn && v->o_FightTarget.ul_Word) return Fight(a, 450);
  if (rules.airBehaviour && v->i_MoveSpeed == -1) {
    MATH_tdst_Vector turned, axis = kUp;
    AI_EvalFunc_MATHVecRotate_C(&a.sight, &axis, -v->f_MoveStickAngle, &turned);
    if (AI_EvalFunc_MATHVecAngle_C(&a.sight, &turned) > 2.181662f) v->i_MoveSpeed = 0;
  }
  Tarvek_fn_TransitionToMovement(a.hero, v->i_MoveSpeed, -2, 0, 0);
  return MOD_Return();
}

int InAirLanding(Air& a) {
  Tarvek_tdst_Vars* v = a.v;
  v->i_AirLandingMark = 0;
  v->b_KnockedOff = 0;
  if (!AI_EvalFunc_TIMEElapsed_C(v->f_EdgeStopTime, 0.5f)) return MOD_Return();
  i32 stopped = 0;
  Tarvek_TryStopAtSlipEdge(a.hero, &stopped);
  if (!stopped && a.u) Tarvek_TryStopAtEdgeMoving(a.hero, &stopped);
  if (stopped) {
    a.Queue(0.15f, 180.0f);
    return MOD_Return();
  }
  if (LandingTakenOver(a)) return MOD_Return();
  Touchdown(a);
  return LandingOutcome(a, LandingRules{true, 0.2f});
}

// One orient step (no move, up (0, 0, 1), 0.133 s) into the rebound.
int StartRebound(const Air& a, const MATH_tdst_Vector& facing, i32 action) {
  Tarvek_fn_SetNbBhv_OrientToObjectTransitions(a.hero, 1);
  Tarvek_fn_TransitionToBhv_OrientToObject(a.hero, 0, &kKeepPosition, &facing, &kUp, 0.133f, action, 0,
                                           a.refs.inAir, -2);
  Tarvek_fn_StartBhv_OrientToObject(a.hero, 0, 1);
  a.v->i_SubState = 1043;
  return MOD_Return();
}

// Whether the hero may reach for a wall's top: not in an animation-driven
// or flag-8 item, a fall under 6 m, not in action 88, not on surface 54.
bool WallInReachTest(const Air& a) {
  return !a.u && !a.ItemFlag(8) && a.h < 6.0f && a.act != 88 &&
         AI_EvalFunc_COLGetReportSurfaceId_C(a.hero, kReportWall) != 54;
}

// Under the reach test (forces cleared): the lowest of up to 15 wall
// contact points, c above the hero's feet, ends the frame when c > 1, or
// when c < 1 while rising.
bool WallOutOfReach(const Air& a) {
  if (!WallInReachTest(a)) return false;
  a.Forces0();
  // A script array of 15 vectors: the count word, then the elements.
  constexpr i32 kPoints = 15;
  alignas(4) u8 points[4 + kPoints * 12];
  MOD_SetInt(points, 0, kPoints);
  const i32 n = AI_EvalFunc_COLListReportPoints_C(a.hero, points, kPoints, kReportWall);
  if (n <= 0) return false;
  auto z = [&points](i32 i) {
    MATH_tdst_Vector p;
    MOD_GetVector(MOD_Element1D(AI_C_TypeRow_Vector, points, i), 0, &p);
    return p.z;
  };
  float lowest = z(0);
  for (i32 i = 1; i < n; ++i) lowest = std::fmin(lowest, z(i));
  const float c = lowest - a.pos.z;
  return (a.speed.z > 0.0f && c < 1.0f) || c > 1.0f;
}

// A wall met in the air: touched objects, the column catch and the rebound.
// kGoOn when the frame goes on.
int WallContact(const Air& a) {
  Tarvek_tdst_Vars* v = a.v;
  if (a.speed.x * a.speed.x + a.speed.y * a.speed.y > 0.01f) Hit(a, 0xc0, 0);
  if (Push(a, 0xc0) || PushOff(a, kReportWall)) return MOD_Return();
  if (WallOutOfReach(a)) return MOD_Return();
  if (GrabColumn(a)) return MOD_Return();

  MATH_tdst_Vector vh{a.speed.x, a.speed.y, 0};
  MATH_tdst_Vector against = a.sight;
  if (!(vh.x == 0.0f && vh.y == 0.0f) && a.act != 268) AI_EvalFunc_MATHVecNormalize_C(&vh, &against);
  MATH_tdst_Vector n;
  if (!AI_EvalFunc_COLFindReportNormal_C(a.hero, kReportWall, &against, 0.5f, &n)) return MOD_Return();
  AI_EvalFunc_MATHVecNormalizeXY_C(&n);
  const MATH_tdst_Vector t{-n.y, n.x, 0};
  MATH_tdst_Vector w;
  AI_EvalFunc_MATHProjectOnPlaneAlong0_C(&vh, &t, &t, &w);
  if (MATH_NormVector(&w) < 0.4f && a.act != 268) return MOD_Return();

  if (!a.ItemFlag(0x80) || -(a.sight.x * n.x + a.sight.y * n.y + a.sight.z * n.z) <= 0.5f) return kGoOn;
  v->o_InteractionObject.ul_Word = 0;
  const MATH_tdst_Vector down{0, 0, -1.6f};
  OBJ_tdst_GameObject* source = MOD_Object(a.refs.rayOwner);
  bool free = !AI_EvalFunc_COLRayCastEx_C(source ? source : a.hero, &a.pos, &down, -1, 0, 0, 1,
                                          AI_EvalFunc_COLGetZDEFlags_C(a.hero), MOD_Object(a.refs.heroObject));
  if (!free) {
    MATH_tdst_Vector hit;
    AI_EvalFunc_COLGetRayHitPoint_C(a.hero, &hit);
    AI_EvalFunc_COLDetectSphere_C(a.hero, 0, &hit, 0.5f);
    free = AI_EvalFunc_COLDetectFindNearest_C(0, &hit, 1, 0x80400) >= 0;
  }
  if (!free) return kGoOn;
  a.Queue(0.1f, 165.0f);
  AI_EvalFunc_COLSetZDEFlags_C(a.hero, 0, kZoneFlagDescending);
  i32 action = v->i_JumpOffSide ? 217 : 218;
  if (v->b_AirReachDone && AI_EvalFunc_ANIGetSecondaryAction_C(a.hero) == 222) {
    AI_EvalFunc_ANIStopSecondaryAction_C(a.hero);
    action = 223;
  }
  const MATH_tdst_Vector facing{-n.x, -n.y, -n.z};
  return StartRebound(a, facing, action);
}

int InAirFalling(Air& a) {
  Tarvek_tdst_Vars* v = a.v;
  Tarvek_BufferAttackButton(a.hero);
  const bool stuckAction = a.act == 59 || a.act == 399 || a.act == 69 || a.act == 70;
  if (stuckAction && AI_EvalFunc_TIMEElapsed_C(v->f_EdgeStopTime, 0.5f)) {
    if (v->i_StillFrameCount > 20 &&
        (AI_EvalFunc_COLHasReport_C(a.hero, kReportWall) || AI_EvalFunc_COLHasReport_C(a.hero, kReportGround)))
      Tarvek_fn_SetRandomHorizontalSpeed(a.hero, 10.0f, 3.0f);
  } else {
    v->i_StillFrameCount = 0;
  }
  Repulse(a);
  Straighten(a);
  Reach(a);
  FallLoop(a);
  Apex(&a);
  if (a.h > 9.0f && !v->b_FallCryPlayed && AI_EvalFunc_TIMEElapsed_C(v->f_EdgeStopTime, 0.3f)) {
    v->b_FallCryPlayed = 1;
    AI_EvalFunc_SNDVoiceSkip_C();
    AI_EvalFunc_SNDPlay_C(a.hero, 2, a.refs.fallCry);
  }
  if (v->b_Descending && a.h > 0.1f) {
    AI_EvalFunc_COLSetZDEFlags_C(a.hero, kZoneFlagDescending, 0);
    Hit(a, 0x2000, 0);
  }
  if (!a.u) {
    if (v->b_OrientAfterTakeOff && a.speed.z < 0.0f) {
      const int r = AimedEdge(a);
      if (r != kGoOn) return r;
    }
    v->b_AirTargetPending = 0;
    if (!(v->b_Descending && a.h >= 7.0f) && !a.ItemFlag(8) && GrabColumn(a)) {
      a.Forces0();
      AI_EvalFunc_COLSetZDEFlags_C(a.hero, 0, kZoneFlagDescending);
      return MOD_Return();
    }
  }
  if (a.act == 371 && AI_EvalFunc_ANIGetLayerFrame_C(a.hero, 0) < 9.0f) return MOD_Return();
  if (!a.u && ((!v->b_AirTargetPending && !v->b_OrientAfterTakeOff) || v->b_EdgeJumpDone) && a.act != 48 &&
      CaughtInAir(a, true))
    return MOD_Return();
  if (AI_EvalFunc_COLHasReport_C(a.hero, kReportGround) && v->b_Descending) return InAirLanding(a);

  // Still in the air.
  if (a.act == 89 && AI_EvalFunc_ANIGetLayerFrame_C(a.hero, 0) < 6.0f && a.Within(0, 0.1f)) {
    v->o_InteractionObject.ul_Word = 0;
    const int r = StartRebound(a, a.sight, 218);
    v->v_JumpStartPos = a.pos;
    v->b_Descending = 0;
    v->f_FallStartZ = a.pos.z;
    return r;
  }
  if (AI_EvalFunc_COLHasReport_C(a.hero, kReportWall)) {
    const int r = WallContact(a);
    if (r != kGoOn) return r;
    const float frame = AI_EvalFunc_ANIGetLayerFrame_C(a.hero, 0);
    if (a.act == 479 && frame > 3.0f && frame < 10.0f) {
      if (a.Within(2, 0.2f)) {
        AI_EvalFunc_ACTSetAction_C(a.hero, 481);
        return MOD_Return();
      }
      if (v->b_TimePowersEnabled && a.Within(3, 0.2f)) {
        AI_EvalFunc_ACTSetAction_C(a.hero, 482);
        return MOD_Return();
      }
    }
  }
  // The timed turn in the air.
  if (!(v->v_TurnToSight.x == 0.0f && v->v_TurnToSight.y == 0.0f && v->v_TurnToSight.z == 0.0f)) {
    float k = (a.now - v->f_TurnStartTime) / 0.2f;
    if (!(k < 1.0f)) k = 1.0f;
    MATH_tdst_Vector sight;
    AI_EvalFunc_MATHVecLerp_C(&v->v_RefSight, &v->v_TurnToSight, k, &sight);
    if (tarvek::IsDirection(sight)) AI_EvalFunc_OBJSetSightAndBanking_C(a.hero, &sight, &kUp);
    if (k >= 1.0f) v->v_TurnToSight = kZero;
  }
  return MOD_C_Done;
}

int InAirRebound(Air& a) {
  Tarvek_tdst_Vars* v = a.v;
  if (a.act == 223 && AI_EvalFunc_COLHasReport_C(a.hero, kReportGround)) {
    v->i_SubState = 1042;
    return MOD_Return();
  }
  const bool finished = AI_EvalFunc_ACTIsActionFinished_C(a.hero) != 0;
  if (a.ItemFlag(1) && !finished) return MOD_C_Done;
  auto leave = [&]() {
    if (!v->b_KeepFather) AI_EvalFunc_OBJDetachFather_C(a.hero);
    v->v_TurnToSight = kZero;
    v->i_SubState = 1042;
  };
  if (a.act != 223 && (a.ItemFlag(0x40) || a.Within(0, 0.5f))) {
    // A chained rebound off the wall just left.
    const MATH_tdst_Vector back{-a.sight.x, -a.sight.y, -a.sight.z};
    AI_EvalFunc_OBJSetSightAndBanking_C(a.hero, &back, &kUp);
    MATH_tdst_Vector d;
    Tarvek_fn_vScanForNearbyAutoOrientObject(a.hero, &back, 3.0f, 8.0f, 0.52359f, 624, &d);
    if (d.x == 0.0f && d.y == 0.0f && d.z == 0.0f) d = back;
    AI_EvalFunc_ACTSetAction_C(a.hero, v->i_JumpOffSide ? 216 : 215);
    Tarvek_fn_PlayReaction(a.hero, 0, 0.5f);
    v->b_AirReachDone = 0;
    v->i_JumpOffSide = !v->i_JumpOffSide;
    v->v_JumpStartPos = a.pos;
    v->b_Descending = 0;
    AI_EvalFunc_OBJSetSightAndBanking_C(a.hero, &d, &kUp);
    leave();
    MATH_tdst_Vector step{0.02f * d.x, 0.02f * d.y, 0.02f * d.z};
    AI_EvalFunc_OBJMove_C(a.hero, &step);
    return MOD_C_Done;
  }
  if (a.act != 217 && a.act != 218) {
    if (a.act == 223) {
      AI_EvalFunc_ACTSetAction_C(a.hero, kFallLoopAction);
      v->i_SubState = 1042;
    } else {
      leave();
    }
    return MOD_C_Done;
  }
  AI_EvalFunc_ACTSetAction_C(a.hero, v->i_JumpOffSide ? 221 : 220);
  return MOD_C_Done;
}

// ---------------------------------------------------------------------------
// The airborne handling.

int AirborneLanding(Air& a) {
  Tarvek_tdst_Vars* v = a.v;
  v->i_AirLandingMark = 0;
  v->b_KnockedOff = 0;
  a.Queue(0.1f, 140.0f);
  if (a.u) {
    i32 stopped = 0;
    Tarvek_TryStopAtEdgeMoving(a.hero, &stopped);
    if (stopped) {
      a.Queue(0.15f, 180.0f);
      return MOD_Return();
    }
  }
  if (LandingTakenOver(a)) return MOD_Return();
  Touchdown(a);
  return LandingOutcome(a, LandingRules{false, 0.1f});
}

int AirborneFalling(Air& a) {
  Tarvek_tdst_Vars* v = a.v;
  Repulse(a);
  Straighten(a);
  Reach(a);
  FallLoop(a);
  Apex(&a);
  if (v->b_Descending && a.h > 6.0f) {
    AI_EvalFunc_COLSetZDEFlags_C(a.hero, kZoneFlagDescending, 0);
    Hit(a, 0x2000, 0);
  }
  if (!a.u) {
    if (v->b_OrientAfterTakeOff && v->b_Descending) {
      const int r = AimedEdge(a);
      if (r != kGoOn) return r;
    }
    if (!(v->b_Descending && a.h >= 7.0f) && !a.ItemFlag(8) && GrabColumn(a)) {
      a.Forces0();
      return MOD_Return();
    }
  }
  if (a.act == 371 && AI_EvalFunc_ANIGetLayerFrame_C(a.hero, 0) < 9.0f) return MOD_Return();
  if (!a.u && !(v->b_AirTargetPending && !v->b_EdgeJumpDone) && a.act != 48 && CaughtInAir(a, false))
    return MOD_Return();
  if (AI_EvalFunc_COLHasReport_C(a.hero, kReportGround) && v->b_Descending) return AirborneLanding(a);
  if (AI_EvalFunc_COLHasReport_C(a.hero, kReportWall)) {
    Hit(a, 0xc0, 0);
    if (Push(a, 0xc0) || PushOff(a, kReportWall)) return MOD_Return();
    if (WallOutOfReach(a)) return MOD_Return();
    if (WallInReachTest(a) && GrabColumn(a)) return MOD_Return();
  }
  return MOD_C_Done;
}

}  // namespace

int Tarvek_InAir() {
  static Refs s_refs;
  if (MOD_RoutineMustResolve()) s_refs.Resolve();
  OBJ_tdst_GameObject* hero = AI_gpst_CurrentGameObject;
  Tarvek_tdst_Vars* v = Tarvek_Vars(AI_gpst_CurrentInstance);
  if (!hero || !v) return MOD_C_Done;
  ReportChecks(hero);
  Air a{hero, v, s_refs, QueueWay::kProcedure};
  Begin(&a);
  if (a.pos.z < -200.0f) {
    Global_OpenInterfaceMenu(MOD_Object(s_refs.global));
    return MOD_Return();
  }
  if (v->i_SubState == 1042) return InAirFalling(a);
  if (v->i_SubState == 1043) return InAirRebound(a);
  return MOD_C_Done;
}

int Tarvek_Airborne() {
  static Refs s_refs;
  if (MOD_RoutineMustResolve()) s_refs.Resolve();
  OBJ_tdst_GameObject* hero = AI_gpst_CurrentGameObject;
  Tarvek_tdst_Vars* v = Tarvek_Vars(AI_gpst_CurrentInstance);
  if (!hero || !v) return MOD_C_Done;
  ReportChecks(hero);
  if (v->i_SubState != 1042) return MOD_C_Done;
  Air a{hero, v, s_refs, QueueWay::kDirect};
  Begin(&a);
  return AirborneFalling(a);
}
