// The hero's fight stance with the sword drawn (keeping or choosing the
// target, strafing, guarding, turning, handing over to the fight moves and
// leaving), the glowing power state it starts, and the end of that state.
#include <algorithm>
#include <cmath>

#include "ai/library/ai_act.h"
#include "ai/library/ai_ani.h"
#include "ai/library/ai_cam.h"
#include "ai/library/ai_col.h"
#include "ai/library/ai_control.h"
#include "ai/library/ai_dyn.h"
#include "ai/library/ai_gfx.h"
#include "ai/library/ai_math.h"
#include "ai/library/ai_msg.h"
#include "ai/library/ai_obj.h"
#include "ai/library/ai_snd.h"
#include "ai/library/ai_time.h"
#include "models/managers/actor_manager/actor_manager.h"
#include "models/managers/actor_models/actor_models.h"
#include "models/managers/actor_list/actor_list.h"
#include "models/managers/game_interface/game_interface.h"
#include "models/runtime/models.h"
#include "models/hero/tarvek/tarvek.h"
#include "models/hero/tarvek/tarvek_fight.h"
#include "models/hero/tarvek/tarvek_vars.h"
#include "models/mechanisms/vcr_control/vcr_control.h"

namespace {

using tarvek::Add;
using tarvek::Down;
using tarvek::Fight;
using tarvek::IsNull;
using tarvek::Position;
using tarvek::Pressed;
using tarvek::PressedWithin;
using tarvek::Scale;
using tarvek::Sight;
using tarvek::Sub;
using Vec = MATH_tdst_Vector;

constexpr float kHalfPi = 1.570796f;
// One distance in world units serves three uses: how far a held target may drift, how far a new
// one is searched for, and how near one must be for the hero to turn to it.
constexpr float kRange = 6.0f;
constexpr i32 kReportGround = 64;
// Passed as the report id straight after a ray cast, to read the surface that ray struck.
constexpr i32 kLastRayHit = 0xffff;
constexpr i32 kSwept = 0x40000000;
constexpr i32 kEffectType = 26, kEffectState = 26100, kEffectFlash = 26101;
// Parking place for the target marker while there is no target; the marker is moved away rather
// than switched off.
constexpr Vec kHidden{100000.0f, 100000.0f, 100000.0f};
constexpr Vec kDown{0.0f, 0.0f, -1.0f};

// Object and sound handles shared by the stance, the power state and its end. Get() looks them up
// again only when the stamp asks for it, so call it at the start of an entry point before using
// any field.
struct Refs {
  MOD_tdst_ProcStamp stamp;
  u32 marker = 0, interface = 0, powerCopy = 0, rewind = 0;
  u32 powerSound = 0, powerSound2 = 0, powerEnd = 0;
  const Refs& Get() {
    if (stamp.MustResolve()) {
      marker = MOD_ResolveObject(0xbb0000ddu);
      interface = MOD_ResolveObject(0x0e00027fu);
      powerCopy = MOD_ResolveObject(0x057ccbb3u);
      rewind = MOD_ResolveObject(0x0a000411u);
      powerSound = MOD_ResolveSound(0xf00e0000u);
      powerSound2 = MOD_ResolveSound(0xf00e0008u);
      powerEnd = MOD_ResolveSound(0xf00e0009u);
    }
    return *this;
  }
};
Refs g_refs;

// Height is dropped, so the result is zero when one point stands exactly above the other; callers
// that normalize it must handle that case.
Vec FlatTo(const Vec& from, const Vec& to) { return Vec{to.x - from.x, to.y - from.y, 0.0f}; }

Vec TurnedAboutZ(const Vec& v, float angle) {
  Vec axis = MATH_gst_BaseVectorK, out;
  AI_EvalFunc_MATHVecRotate_C(&v, &axis, angle, &out);
  return out;
}

// A marker that does not resolve, or a position that is not finite, leaves things as they are.
void Place(u32 marker, const Vec& at) {
  if (OBJ_tdst_GameObject* m = MOD_Object(marker))
    if (MATH_IsFiniteVector(&at)) AI_EvalFunc_OBJSetPosition_C(m, &at);
}

// The stick's direction in the world: the camera frame's, with the camera's
// pitch taken out.
Vec StickInWorld(const Tarvek_tdst_Vars* v) {
  OBJ_tdst_GameObject* camera = AI_EvalFunc_CAMGetViewObject_C(0);
  if (!camera) return Vec{0.0f, 0.0f, 0.0f};
  Vec w, up, x;
  AI_EvalFunc_MATHLocalToGlobal_C(camera, &v->v_StickInput, &w);
  AI_EvalFunc_OBJGetBanking_C(camera, &up);
  AI_EvalFunc_OBJGetHorizontal_C(camera, &x);
  // The stick vector first tilts with the camera. The signed angle from the camera's up to the
  // world's up, measured about its horizontal axis, is the tilt to undo, and rotating by it about
  // that same axis brings the vector level.
  const float pitch = AI_EvalFunc_MATHVecAngleSigned_C(&up, &MATH_gst_BaseVectorK, &x);
  AI_EvalFunc_MATHVecRotate_C(&w, &x, pitch, &w);
  return w;
}

// One frame of the stance. Time, item flags and the finished state are read once when it is built,
// so every step judges the action that was playing at the start of the frame, even after an
// earlier step has set another.
struct Stance {
  OBJ_tdst_GameObject* hero;
  Tarvek_tdst_Vars* v;
  const Refs& refs;
  float now, dt;
  i32 flags;
  bool finished;

  // The guard button alone is not enough: half a second must also have passed since
  // f_SwordToggleTime, so until then a held guard still gets the open stance.
  bool Guarded() const { return v->b_GuardEntry && now - v->f_SwordToggleTime >= 0.5f; }
  // Bit 1 locks the action and bit 2 lifts that lock: flags 0 and 3 are unlocked, flags 1 is
  // locked.
  bool Unlocked() const { return !(flags & 1) || (flags & 2); }

  // Only the extra vector is put right here, back to straight down; the other conditions are
  // reported and the frame goes on.
  void Checks() {
    if (!(AI_EvalFunc_DYNGetFlags_C(hero) & kSwept)) MOD_Report();
    Vec g;
    AI_EvalFunc_DYNGetGravity_C(hero, &g);
    if (IsNull(g)) MOD_Report();
    if (v->o_InteractionObject.ul_Word && !v->b_WalkToTarget) MOD_Report();
    Vec extra;
    AI_EvalFunc_DYNGetExtraVector_C(hero, &extra);
    if (extra.x != kDown.x || extra.y != kDown.y || extra.z != kDown.z) {
      MOD_Report();
      AI_EvalFunc_DYNSetExtraVector_C(hero, &kDown);
    }
  }

  // Step 3: keep, drop or choose the target.
  void Target() {
    // While this flag is set the target is frozen, even if it has gone out of range.
    if (flags & 16) return;
    OBJ_tdst_GameObject* dispatcher = MOD_Object(Fight().dispatcher);
    OBJ_tdst_GameObject* manager = MOD_Object(Fight().actorManager);
    if (OBJ_tdst_GameObject* t = v->o_FightTarget.Get()) {
      const i32 answer = tarvek::InteractionOf(t);
      const Vec d = Sub(Position(t), Position(hero));
      // Answer bits 0x04 and 0x40 drop the target unless an attack has started. Distance counts in
      // either case and includes height: at 6.0 the target is kept, at 6.1 it is lost even in
      // mid-attack.
      const bool keep = (!(answer & (0x04 | 0x40)) || v->b_AttackStarted) && MATH_NormVector(&d) <= kRange;
      if (!keep) v->o_FightTarget.ul_Word = 0;
    }
    // Read again because the check above may just have cleared it; a dropped target can then be
    // replaced in the same frame.
    OBJ_tdst_GameObject* target = v->o_FightTarget.Get();
    if (!target) {
      OBJ_tdst_GameObject* found = nullptr;
      Actor_Manager_GetNearestTarget(manager, &found, 1, hero, kRange);
      v->o_FightTarget.Set(found);
      return;
    }
    // The ray starts 1.2 above the hero's position and runs level, so a target's height does not
    // tilt it.
    const Vec origin = Add(Position(hero), Vec{0.0f, 0.0f, 1.2f});
    const Vec ray = FlatTo(Position(hero), Position(target));
    OBJ_tdst_GameObject* hit = AI_EvalFunc_COLRayCast_C(hero, &origin, &ray, -1, 0, 0, 1);
    // Only a hit on surface 54 can change the target from here on; no hit, or one on another
    // surface, leaves the current one in place.
    if (!hit || AI_EvalFunc_COLGetReportSurfaceId_C(hero, kLastRayHit) != 54) return;
    if (hit == target) return;
    i32 agrees = 0;
    // Something else stands in the way. It becomes the target only if none of the bits 0x02, 0x04
    // and 0x40 is set in its answer and the dispatcher then agrees; otherwise agrees stays 0 and
    // the manager is asked below.
    if (!(tarvek::InteractionOf(hit) & 0x46)) ActorModels_StartInteraction(dispatcher, 2, hit, &agrees);
    if (agrees) {
      v->o_FightTarget.Set(hit);
      return;
    }
    const Vec sight = Sight(hero);
    OBJ_tdst_GameObject* best = nullptr;
    Actor_Manager_fno_GetBestActorForMultiTarget(manager, 1, hero, static_cast<i32>(v->o_FightTarget.ul_Word), &sight,
                                                 3.141593f, kRange, 1, &best);
    v->o_FightTarget.Set(best);
  }

  // Step 5, the jump-away; true when the frame ends here.
  bool JumpAway(int* result) {
    const float frame = AI_EvalFunc_ANIGetLayerFrame_C(hero, 0);
    const bool ground = AI_EvalFunc_COLHasReport_C(hero, kReportGround) != 0;
    // The flag is touched only off the ground and inside two windows of the animation: frame 5
    // counts, frame 7 does not, and anything past 8.7 does.
    if (((frame > 4.0f && frame < 6.0f) || frame > 8.7f) && !ground) AI_EvalFunc_DYNSetFlags_C(hero, 0, 0x40000);
    // Until the jump's action has finished, the rest of the stance still runs for this frame.
    if (!finished) return false;
    if (!ground) {
      Tarvek_fn_TransitionToFall(hero, 59, 0, 0, -2, 0, 0, 0);
      *result = MOD_Return();
      return true;
    }
    // Holding button 0 on landing chains another jump. The sub-state stays 1112, so this method
    // also handles the next one.
    if (Down(hero, v, 0)) {
      AI_EvalFunc_ACTSetAction_C(hero, AI_EvalFunc_MATHRandInt_C(0, 10) < 5 ? 466 : 465);
      *result = MOD_Return();
      return true;
    }
    // A plain landing returns false on purpose: Strafe() then sees the finished action and picks
    // the next stance, which is what leaves sub-state 1112.
    Tarvek_fn_StartFootPlacementBlend(hero, 1, 5.0f, 0.0f);
    return false;
  }

  void WeaponsQuiet() {
    Tarvek_SetWeaponTrailsEnabled(hero, -1, 0);
    Tarvek_SetWeaponZonesActive(hero, -1, 0);
  }

  // Step 11: the strafe and the standing actions.
  void Strafe() {
    const bool guarded = Guarded();
    // A new stance may replace the action only when the guard is up and flag 0x20 allows it, when
    // the action is unlocked, or when it has finished. Otherwise the current action plays on
    // untouched.
    if (((flags & 0x20) && guarded) || Unlocked() || finished) {
      // Stick and guard pick one of four sub-states: 1102 moving, 1103 moving on guard, 1106
      // standing, 1107 standing on guard. Each setup runs only on entry, so an action is not set
      // again on every frame.
      if (v->f_StickRatio > 0.25f) {
        const Vec w = StickInWorld(v);
        if (!guarded) {
          if (v->i_SubState != 1102) {
            Tarvek_ResetAttackState(hero);
            v->v_StrafeDir = w;
            AI_EvalFunc_ACTSetAction_C(hero, 452);
            Tarvek_fn_SetExpression(hero, 6, 1, 2.0f);
            v->i_SubState = 1102;
          }
        } else if (v->i_SubState != 1103) {
          WeaponsQuiet();
          Tarvek_ResetAttackState(hero);
          // The guarded strafe starts from zero and builds up through the lerp below, whereas the
          // open one starts at the stick's full direction.
          v->v_StrafeDir = Vec{0.0f, 0.0f, 0.0f};
          Tarvek_fn_SetExpression(hero, 7, 1, 2.0f);
          AI_EvalFunc_ACTSetAction_C(hero, 453);
          v->i_SubState = 1103;
        }
        // The direction closes on the stick by a share of 10 * dt: half the gap at dt 0.05. The
        // cap at 1 keeps a long frame from overshooting.
        AI_EvalFunc_MATHVecLerp_C(&v->v_StrafeDir, &w, std::min(10.0f * dt, 1.0f), &v->v_StrafeDir);
        const Vec sight = Sight(hero);
        const float b = AI_EvalFunc_MATHVecAngleSigned_C(&v->v_StrafeDir, &sight, &MATH_gst_BaseVectorK);
        const float k = std::min(1.0f, MATH_NormVector(&v->v_StrafeDir));
        // Strength k is mapped so that 0.25 gives 0, 0.625 gives 0.5 and 1 gives 1. It goes below
        // 0 while a guarded strafe is still building up from zero.
        v->f_MoveBlend += ((k - 0.25f) / 0.75f - v->f_MoveBlend) * std::min(dt, 1.0f);
        const float q = kHalfPi, m = std::fabs(b);
        // The angle between strafe and sight shares k between neighbouring blend channels. At b =
        // -3/4 pi, channels 2 and 1 get half of k each; at -pi/2 channel 2 gets it all, and near
        // either pi channel 1 does. Positive angles use channel 3 in place of 2.
        if (b < -q) {
          AI_EvalFunc_ANIBlendSetWeight_C(hero, 2, (1.0f - (m - q) / q) * k);
          AI_EvalFunc_ANIBlendSetWeight_C(hero, 1, ((m - q) / q) * k);
        } else if (b < 0.0f) {
          AI_EvalFunc_ANIBlendSetWeight_C(hero, 2, (m / q) * k);
        } else if (b <= q) {
          AI_EvalFunc_ANIBlendSetWeight_C(hero, 3, (m / q) * k);
        } else {
          AI_EvalFunc_ANIBlendSetWeight_C(hero, 3, (1.0f - (m - q) / q) * k);
          AI_EvalFunc_ANIBlendSetWeight_C(hero, 1, ((m - q) / q) * k);
        }
        // Channel 4 takes what the strafe leaves over, so a weak stick blends toward it.
        AI_EvalFunc_ANIBlendSetWeight_C(hero, 4, 1.0f - k);
        AI_EvalFunc_ANIBlendSetFlag2_C(hero, 1);
      } else if (!guarded) {
        // An action with flag 2 can be broken by moving, but not by standing still: with the stick
        // at rest it first plays to its end.
        if ((!(flags & 2) || finished) && v->i_SubState != 1106) {
          Tarvek_ResetAttackState(hero);
          v->f_SecondBlendWeight = 15.0f;
          AI_EvalFunc_ACTSetAction_C(hero, 450);
          // Starts the four-second wait after which Leave() treats standing without a target as
          // idle.
          v->f_FightEntryTime = now;
          Tarvek_fn_SetExpression(hero, 6, 1, 2.0f);
          v->i_SubState = 1106;
        }
      } else if (v->i_SubState != 1107) {
        WeaponsQuiet();
        Tarvek_ResetAttackState(hero);
        Tarvek_fn_SetExpression(hero, 7, 1, 2.0f);
        AI_EvalFunc_ACTSetAction_C(hero, 451);
        v->i_SubState = 1107;
      }
    }
    // The combo is forgotten half a second after f_ComboTime, but not while the action carries
    // flag 2.
    if (!(flags & 2) && now - v->f_ComboTime >= 0.5f) v->i_ComboStep = -1;
  }

  // Step 12: the power start, or the refusal flash.
  bool PowerStart(int* result) {
    // Power can start only from the two guarded sub-states. Strafe() runs earlier in the frame, so
    // a guard taken up in this frame already counts.
    if ((v->i_SubState != 1103 && v->i_SubState != 1107) || !v->b_TimePowersEnabled || !Pressed(hero, v, 4))
      return false;
    // Both stores must be exactly full: with a maximum of 5 tanks that means 5 tanks and a gauge
    // of 10. A refusal only flashes the effect and lets the frame go on.
    if (!(v->i_RewindTanks == v->i_RewindTankMax && v->i_PowerGauge == 2 * v->i_RewindTankMax)) {
      const i32 flash = AI_EvalFunc_GFXCreate_C(hero, kEffectType);
      AI_EvalFunc_GFXSetInt_C(hero, flash, kEffectState, 5);
      AI_EvalFunc_GFXSetInt_C(hero, flash, kEffectFlash, 2);
      return false;
    }
    v->i_PowerGauge = 0;
    AI_tdst_Message m = MOD_NewMessage();
    m.pst_Sender = hero;
    m.i_Id = 1;
    m.i_Type = 0x200012;
    AI_EvalFunc_MSGBroadcast_C(&m);
    ActorList_fn_SetFastForward(MOD_Object(Fight().dispatcher), 1);
    GameInterfaceManager_SetGaugeMode(MOD_Object(refs.interface), 3);
    AI_EvalFunc_SNDPlay_C(hero, 2, refs.powerSound);
    AI_EvalFunc_SNDPlay_C(hero, 2, refs.powerSound2);
    v->i_Behaviour = 23;
    v->i_SubState = 2301;
    v->i_FightResetMark = 0;
    // Stored as a whole number, so the fifteen seconds that Tarvek_PowerState() measures from it
    // can be off by part of a second.
    v->i_PowerStartTime = MOD_FloatToInt(now);
    v->v_PowerStartPos = Position(hero);
    v->i_PowerHitCount = 0;
    if (OBJ_tdst_GameObject* source = MOD_Object(refs.powerCopy))
      if (OBJ_tdst_GameObject* copy = AI_EvalFunc_OBJDuplicate_C(source, &v->v_PowerStartPos, hero))
        AI_EvalFunc_OBJMoveToGlobalWorld_C(copy);
    // The id is kept because both ways of ending the power must set the state of this same effect.
    v->i_PowerEffectId = AI_EvalFunc_GFXCreate_C(hero, kEffectType);
    AI_EvalFunc_GFXSetInt_C(hero, v->i_PowerEffectId, kEffectFlash, 2);
    AI_EvalFunc_GFXSetInt_C(hero, v->i_PowerEffectId, kEffectState, 1);
    AI_EvalFunc_ACTSetAction_C(hero, 526);
    AI_EvalFunc_AITrackChange_C(2, Fight().powerState);
    *result = MOD_Return();
    return true;
  }

  // Steps 14 and 15: the wanted sight and the turn toward it.
  void Turn(OBJ_tdst_GameObject* target, float d) {
    // Zero stands for no wish to turn; if no branch below fills it, the hero keeps his present
    // sight.
    v->v_TurnToSight = Vec{0.0f, 0.0f, 0.0f};
    const Vec sight = Sight(hero);
    float r = 0.0f, limit = 0.0f;
    OBJ_tdst_GameObject* face = target;
    if (!face) {
      // Without a target, the object held in b_GuardTargetLock is faced instead. Its distance is
      // not measured; 2.0 simply passes the range test.
      face = MOD_Object(static_cast<u32>(v->b_GuardTargetLock));
      d = 2.0f;
    }
    if (face && !(flags & 4) && d < kRange) {
      Vec to = FlatTo(Position(hero), Position(face));
      // Directly above or below, the level direction is zero and cannot be normalized, so the
      // present sight stands in.
      if (to.x == 0.0f && to.y == 0.0f) to = sight;
      MATH_NormalizeVector(&to, &to);
      v->v_TurnToSight = to;
      // Sub-states 1110 and 1111 face the target at once, since a share of 1 reaches it in one
      // step. The others turn gradually: at dt 0.02 the share is 0.2 and the limit 0.08 radians.
      const bool quick = v->i_SubState == 1110 || v->i_SubState == 1111;
      r = quick ? 1.0f : 10.0f * dt;
      limit = quick ? 6.283185f : 4.0f * dt;
      // In 1136 the motion is bent toward the target as well. The full speed, any vertical part
      // included, is laid along the new direction, so its length stays the same.
      if (v->i_SubState == 1136) {
        Vec speed;
        AI_EvalFunc_DYNGetSpeed_C(hero, &speed);
        const Vec turned = Scale(to, MATH_NormVector(&speed));
        AI_EvalFunc_DYNSetSpeed_C(hero, &turned);
      }
    } else if (!target && v->f_MoveStickRatio > 0.25f) {
      // With nothing to face, the stick's direction is rebuilt by turning the sight back by the
      // stick's angle. The sub-state then decides how the body lies to it: opposed in 1112, a
      // quarter turn off in 1110 and 1111. Other cases give zero and so no turn, except 1101
      // during actions 598 to 602.
      Vec w = TurnedAboutZ(sight, -v->f_MoveStickAngle);
      switch (v->i_SubState) {
        case 1112: w = Scale(w, -1.0f); break;
        case 1110: w = TurnedAboutZ(w, -kHalfPi); break;
        case 1111: w = TurnedAboutZ(w, kHalfPi); break;
        case 1101:
          if (v->i_CurrentAction < 598 || v->i_CurrentAction > 602) w = Vec{0.0f, 0.0f, 0.0f};
          break;
        default: w = Vec{0.0f, 0.0f, 0.0f}; break;
      }
      v->v_TurnToSight = w;
      r = limit = 2.0f * dt;
    }

    const Vec want = v->v_TurnToSight;
    if (IsNull(want) || !MATH_IsFiniteVector(&want)) {
      v->v_RefSight = sight;
    } else {
      Vec s;
      AI_EvalFunc_MATHVecSlerp_C(&sight, &want, std::min(r, 1.0f), &s);
      const float a = AI_EvalFunc_MATHVecAngleSigned_C(&sight, &s, &MATH_gst_BaseVectorK);
      // The limit is the least turn per frame, not the greatest. With share 0.2 and limit 0.08, a
      // gap of 1.0 turns by 0.2; a gap of 0.3 would give only 0.06, so it turns by 0.08; a gap of
      // 0.05 lands on the wanted sight. This keeps the end of a turn from creeping.
      if (!(limit > 0.0f) || std::fabs(a) >= limit)
        v->v_RefSight = s;
      else if (AI_EvalFunc_MATHVecAngle_C(&sight, &want) > limit)
        v->v_RefSight = TurnedAboutZ(sight, a < 0.0f ? -limit : limit);
      else
        v->v_RefSight = want;
    }
    // A null or non-finite sight must not reach the object's axes, so the last orientation stays
    // in that case.
    if (MATH_IsFiniteVector(&v->v_RefSight) && !IsNull(v->v_RefSight))
      AI_EvalFunc_OBJSetSightAndBanking_C(hero, &v->v_RefSight, &MATH_gst_BaseVectorK);
  }

  // Step 16: leaving the fight; true when the stance hands over.
  bool Leave(OBJ_tdst_GameObject* target) {
    if (now - v->f_SwordToggleTime < 0.5f) return false;
    const bool x = PressedWithin(hero, v, 1, 0.2f);
    // Without a target, moving unguarded leaves the fight at once, while standing must last four
    // seconds.
    const bool idle = !target && ((v->i_SubState == 1106 && now - v->f_FightEntryTime >= 4.0f) || v->i_SubState == 1102);
    // Even a wanted exit waits until the action is unlocked, judged by the flags from the start of
    // the frame.
    if (!(idle || v->b_WalkToTarget || x) || !Unlocked()) return false;
    if (x) {
      // Only the button press puts the sword away here; the idle and walk-to-target exits skip
      // this block.
      Tarvek_fn_SheatheWithAction(hero, 437);
      v->b_SwordDrawn = 0;
      i32 state = 0;
      ActorModels_GetInteraction(MOD_Object(Fight().dispatcher), target, &state);
      if (state != 2 && state != 3) Tarvek_fn_NotifySpecialActor(hero, 341, nullptr);
    }
    i32 inCone = 0, mode = 0;
    // A stick outside the cone counts as released, so the movement mode is chosen with a ratio of
    // 0.
    Tarvek_fn_bIsStickInCone(hero, kHalfPi, 0.25f, 0, &inCone);
    Tarvek_fn_iGetMovementActionBasedOnJoy(hero, inCone ? v->f_StickRatio : 0.0f, &mode);
    v->i_MoveSpeed = mode;
    Tarvek_fn_TransitionToMovement(hero, mode, -2, 0, 0);
    v->o_FightTarget.ul_Word = 0;
    v->b_GuardTargetLock = 0;
    return true;
  }

  // Runs the steps in a fixed order, and a step that takes over ends the frame early. Target
  // choice comes before guard and input, which depend on it, and the sub-state is settled before
  // the power start and the turn read it.
  int Run() {
    int result = MOD_C_Done;
    Checks();
    i32 out = 0;
    if (now - v->f_WeaponFxTime >= 0.3f) {
      Tarvek_CheckFallOff(hero, 1, &out);
      if (out) return MOD_Return();
    }
    Vec speed;
    AI_EvalFunc_DYNGetSpeed_C(hero, &speed);
    // Falling or rising must not count as running, so only level speed decides between modes 1 and
    // 2.
    speed.z = 0.0f;
    v->i_MoveSpeed = MATH_NormVector(&speed) > 1.0f ? 2 : 1;
    // The chained jumps skip the hang and grab test.
    if (v->i_CurrentAction != 465 && v->i_CurrentAction != 466) {
      Tarvek_TryDropToHangOrGrab(hero, 0, &out);
      if (out) return MOD_Return();
    }
    const float a = std::fabs(v->f_StickAngle);
    if (now - v->f_GuardTargetTime >= 0.5f) v->b_GuardTargetLock = 0;

    // Taken before Target() can clear or replace it, so the loss time is stamped only on the frame
    // the target goes.
    const bool hadTarget = v->o_FightTarget.Get() != nullptr;
    Target();
    OBJ_tdst_GameObject* target = v->o_FightTarget.Get();
    float d = 0.0f;
    if (!target) {
      if (hadTarget) v->f_TargetLostTime = now;
      Place(refs.marker, kHidden);
    } else {
      v->b_RunInAttack = 1;
      Place(refs.marker, Add(Position(target), Vec{0.0f, 0.0f, 2.0f}));
      const Vec to = Sub(Position(target), Position(hero));
      d = MATH_NormVector(&to);
    }

    if (v->i_SubState == 1112 && JumpAway(&result)) return result;
    Tarvek_TryStartButton5Attack(hero, &out);
    if (out) return MOD_Return();

    const i32 item = AI_EvalFunc_ACTGetActionItem_C(hero);
    if (v->i_SubState == 1131) {
      // A press up to half a second old still counts, so the button may come slightly before the
      // landing. Button 2 is tested first and wins if both were pressed; button 3 also needs item
      // 1 and the time powers.
      const bool landed = ((v->i_CurrentAction == 523 || v->i_CurrentAction == 524) && finished) || item == 1;
      if (landed && PressedWithin(hero, v, 2, 0.5f)) {
        v->i_FightResetMark = 0;
        AI_EvalFunc_ACTSetAction_C(hero, 462);
        v->i_SubState = 1132;
        return MOD_Return();
      }
      if (v->b_TimePowersEnabled && item == 1 && PressedWithin(hero, v, 3, 0.5f)) {
        v->i_FightResetMark = 0;
        AI_EvalFunc_ACTSetAction_C(hero, 463);
        v->i_SubState = 1132;
        return MOD_Return();
      }
    }
    if ((flags & 0x40) && v->i_StanceItemMark == 0) AI_EvalFunc_ACTSetAction_C(hero, 577);

    // Guard is decided afresh each frame and needs a target, so losing the target lowers it even
    // with the button held.
    if (target && Down(hero, v, 5)) {
      v->b_GuardEntry = 1;
      v->i_FightHoldMark = 0;
    } else {
      v->b_GuardEntry = 0;
    }
    if (Pressed(hero, v, 3)) v->b_DrainStrikeSeen = 0;
    // Letting go of button 3 clears both marks, so the next hold starts anew.
    if (!Down(hero, v, 3)) v->i_FightHoldMark = v->b_DrainStrikeDone = 0;

    const i32 secondary = AI_EvalFunc_ANIGetSecondaryAction_C(hero);
    // During these two secondary actions fight input waits until 0.3 seconds after
    // f_SwordToggleTime, and nearby objects are not tried.
    if (secondary == 439 || secondary == 440) {
      if (now - v->f_SwordToggleTime >= 0.3f) {
        Tarvek_ProcessFightInput(hero, &out, v->f_StickRatio, a);
        if (out) return MOD_Return();
      }
    } else if (!v->b_AttackStarted && !v->b_GuardEntry) {
      // Button 3 is offered to a nearby object before it can count as fight input; if the object
      // takes it, the target is let go.
      if (Pressed(hero, v, 3)) {
        Tarvek_TryUseNearbyObject(hero, &out);
        if (out) {
          v->o_FightTarget.ul_Word = 0;
          return MOD_Return();
        }
      }
      Tarvek_ProcessFightInput(hero, &out, v->f_StickRatio, a);
      if (out) {
        Tarvek_fn_PlayReaction(hero, 1, 0.5f);
        WeaponsQuiet();
        v->f_GuardReactTime = now;
        return MOD_Return();
      }
    }

    Strafe();
    if (PowerStart(&result)) return result;
    if (v->i_SubState == 1106) {
      // Set to 15 on entering 1106, the weight falls by 3 per second and rests at 5 after about
      // 3.3 seconds.
      v->f_SecondBlendWeight = std::clamp(v->f_SecondBlendWeight - 3.0f * dt, 5.0f, 15.0f);
      AI_EvalFunc_ANISetLayerWeight_C(hero, 0, v->f_SecondBlendWeight);
    }
    Turn(target, d);
    // The answer can be ignored because nothing follows; the frame ends the same way whether or
    // not the hero left.
    Leave(target);
    return MOD_C_Done;
  }
};

// The end of the glow's show on the body and its carriers.
void GlowOff(Tarvek_tdst_Vars* v) {
  OBJ_tdst_GameObject* carriers[4] = {v->o_BodyVisual.Get(), v->o_GlowPart2.Get(), v->o_GlowPart3.Get(),
                                      v->o_GlowPart4.Get()};
  for (OBJ_tdst_GameObject* c : carriers) AI_EvalFunc_OBJSetModifierInactive_C(c, 23, 0, 1);
  v->f_PowerGlow = 0.0f;
}

}  // namespace

int Tarvek_FightStance() {
  const Refs& refs = g_refs.Get();
  Fight();
  OBJ_tdst_GameObject* hero = AI_gpst_CurrentGameObject;
  Tarvek_tdst_Vars* v = Tarvek_Vars(AI_gpst_CurrentInstance);
  if (!hero || !v) return MOD_C_Done;
  // The values are matched to the fields by position, so their order must follow the declarations
  // in Stance.
  Stance s{hero,
           v,
           refs,
           AI_EvalFunc_TIMEGet_C(),
           AI_EvalFunc_TIMEGetDt_C(),
           AI_EvalFunc_ACTGetItemFlags_C(hero),
           AI_EvalFunc_ACTIsActionFinished_C(hero) != 0};
  return s.Run();
}

// Runs the power after PowerStart(). It lasts at least about fifteen seconds unless button 1 ends
// it, and a timed end waits for the current action to unlock or finish. Until then action 528 is
// set again whenever the last one is done.
int Tarvek_PowerState() {
  const Refs& refs = g_refs.Get();
  Fight();
  OBJ_tdst_GameObject* hero = AI_gpst_CurrentGameObject;
  Tarvek_tdst_Vars* v = Tarvek_Vars(AI_gpst_CurrentInstance);
  if (!hero || !v) return MOD_C_Done;
  const float now = AI_EvalFunc_TIMEGet_C();
  const bool over = now - static_cast<float>(v->i_PowerStartTime) >= 15.0f;
  const i32 flags = AI_EvalFunc_ACTGetItemFlags_C(hero);
  bool end = false;
  if (!(flags & 1) || AI_EvalFunc_ACTIsActionFinished_C(hero)) {
    if (over)
      end = true;
    else
      AI_EvalFunc_ACTSetAction_C(hero, 528);
  }
  if (!end) {
    if (!Pressed(hero, v, 1)) {
      Tarvek_fn_FadePowerGlow(hero);
      // A strike needs button 2 and at least 0.3 seconds since f_ModeChangeTime. Once the time is
      // up no new strike starts, so the end cannot be put off that way.
      if (over || now - v->f_ModeChangeTime < 0.3f || !Pressed(hero, v, 2)) return MOD_C_Done;
      i32 struck = 0;
      Tarvek_StrikeTarget(hero, &struck);
      return struck ? MOD_Return() : MOD_C_Done;
    }
  }
  // At least three hits are needed for this notice.
  if (v->i_PowerHitCount > 2) Tarvek_fn_NotifySpecialActor(hero, 345, nullptr);
  ActorList_fn_SetFastForward(MOD_Object(Fight().dispatcher), 0);
  VCR_Control_RaiseAvailableTime(MOD_Object(refs.rewind), 1.0f);
  // The write copies 4 bytes from this address, so the variable must stay an i32.
  const i32 off = 0;
  MOD_WriteOtherVar(refs.interface, 12, &off, 4);
  AI_EvalFunc_GFXSetInt_C(hero, v->i_PowerEffectId, kEffectState, 2);
  AI_EvalFunc_SNDPlay_C(hero, 2, refs.powerEnd);
  Tarvek_fn_StopPowerGlow(hero);
  Tarvek_fn_TransitionToFight(hero, 527);
  return MOD_Return();
}

// Ends the power from outside its own state and does nothing unless behaviour 23 is running.
// Unlike the regular end it raises no available time, sends no notice and leaves the interface
// variable alone. With withFight at 0 it does not change the behaviour itself, so the caller must
// move the hero on.
void Tarvek_EndPowerGlow(OBJ_tdst_GameObject* hero, i32 withFight) {
  const Refs& refs = g_refs.Get();
  Fight();
  MOD_ProcFrame frame(hero);
  // The variables come from the frame opened for this hero, not from the current instance, as the
  // caller may be running for another object.
  Tarvek_tdst_Vars* v = Tarvek_Vars(frame.Instance());
  if (!v || v->i_Behaviour != 23) return;
  ActorList_fn_SetFastForward(MOD_Object(Fight().dispatcher), 0);
  AI_EvalFunc_GFXSetInt_C(hero, v->i_PowerEffectId, kEffectState, 2);
  AI_EvalFunc_SNDPlay_C(hero, 2, refs.powerEnd);
  GlowOff(v);
  if (withFight) Tarvek_fn_TransitionToFight(hero, 527);
}
