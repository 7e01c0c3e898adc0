// The hero's per-frame bookkeeping: the previous frame's values, moving
// platforms, the game-over menu after a long fall, the per-frame effects,
// the wall-run button latch, surface 53 and the wind push; the body effects,
// the hand objects and the re-applied set-up.
#include <algorithm>
#include <cmath>

#include "ai/library/ai_act.h"
#include "ai/library/ai_ani.h"
#include "ai/library/ai_col.h"
#include "ai/library/ai_control.h"
#include "ai/library/ai_dyn.h"
#include "ai/library/ai_gro.h"
#include "ai/library/ai_math.h"
#include "ai/library/ai_mdf.h"
#include "ai/library/ai_obj.h"
#include "ai/library/ai_time.h"
#include "ai/library/ai_vcr.h"
#include "models/managers/global/global.h"
#include "models/hero/tarvek/tarvek_hero.h"

using namespace tarvek;

namespace {

// AI_EvalFunc_GROSetFlags_C is given the bits to set and then the bits to clear, so (kHidden, 0)
// hides an object and (0, kHidden) shows it.
constexpr i32 kHidden = 0x40000;

struct FrameRefs {
  u32 global, movingEffect, standingEffect, followVisual;
  AI_tdst_Function *movement, *fightStance, *inAir, *wallRun;
};
// Filled by Resolve() in the routines below that use it, whenever MOD_RoutineMustResolve() asks.
// Objects are kept as handles and turned into pointers through Obj() at each use; functions are
// kept as pointers.
FrameRefs g_refs;

void Resolve() {
  g_refs.global = MOD_ResolveObject(0x4e000254u);
  g_refs.movingEffect = MOD_ResolveObject(0x2e005b8bu);
  g_refs.standingEffect = MOD_ResolveObject(0x2e005b8du);
  g_refs.followVisual = MOD_ResolveObject(0x2e005825u);
  g_refs.movement = MOD_ResolveFunction(0xbb000013u);
  g_refs.fightStance = MOD_ResolveFunction(0x057ccb4du);
  g_refs.inAir = MOD_ResolveFunction(0xbb000016u);
  g_refs.wallRun = MOD_ResolveFunction(0xbb00001cu);
}

// The object is moved before its hidden bit is cleared, so it does not show at its old place.
// Either pointer may be null.
void ShowAt(OBJ_tdst_GameObject* shown, OBJ_tdst_GameObject* hidden, const MATH_tdst_Vector& at) {
  if (shown) {
    AI_EvalFunc_OBJSetPosition_C(shown, &at);
    AI_EvalFunc_GROSetFlags_C(shown, 0, kHidden);
  }
  if (hidden) AI_EvalFunc_GROSetFlags_C(hidden, kHidden, 0);
}

void Surface53(OBJ_tdst_GameObject* hero) {
  OBJ_tdst_GameObject* moving = Obj(g_refs.movingEffect);
  OBJ_tdst_GameObject* standing = Obj(g_refs.standingEffect);
  // Without a contact in report 64, or on a surface other than 53, both effects are hidden again.
  // The check runs each frame, so leaving the surface needs no separate clean-up.
  if (!(AI_EvalFunc_COLHasReport_C(hero, 64) && AI_EvalFunc_COLGetReportSurfaceId_C(hero, 64) == 53)) {
    if (moving) AI_EvalFunc_GROSetFlags_C(moving, kHidden, 0);
    if (standing) AI_EvalFunc_GROSetFlags_C(standing, kHidden, 0);
    return;
  }
  const MATH_tdst_Vector p = Add(Position(hero), V(0.0f, 0.0f, 0.4f));
  // Exactly one of the two effects is shown. A speed of exactly 0.5 still counts as standing.
  if (AI_EvalFunc_DYNGetSpeedNorm_C(hero) > 0.5f)
    ShowAt(moving, standing, p);
  else
    ShowAt(standing, moving, p);
  // The amount of 1.0 is passed once per frame and is not scaled by the time step. Mark 1 is not
  // in the list.
  static const i32 kMarks[4] = {2, 0, 4, 3};
  for (i32 mark : kMarks) Tarvek_fn_ReduceBodyMark(hero, mark, 1.0f);
}

void Wind(OBJ_tdst_GameObject* hero, Tarvek_tdst_Vars* v) {
  const float dt = AI_EvalFunc_TIMEGetDt_C();
  MATH_tdst_Vector w;
  AI_EvalFunc_DYNGetExternalVector_C(hero, &w);
  if (!IsNull(w)) w = V(std::max(0.0f, w.x - 3.0f * dt), std::max(0.0f, w.y - 3.0f * dt), 0.0f);
  AI_tdst_Function* track = AI_EvalFunc_AITrackGet_C(2);
  // The null test on track matters: a function reference that is itself null would otherwise
  // compare equal to an empty track.
  const bool windTrack = track && (track == g_refs.movement || track == g_refs.fightStance ||
                                   track == g_refs.inAir || track == g_refs.wallRun);
  // Mode 1 takes the wind from the variables and mode 2 asks the engine for it. When the mode is
  // 0, input is off or another function runs on the track, w stays the faded external vector and
  // is still added below.
  if (v->i_WindMode != 0 && v->b_InputEnabled && windTrack) {
    if (v->i_WindMode == 1)
      w = v->v_WindVector;
    else if (v->i_WindMode == 2)
      AI_EvalFunc_OBJGetWind_C(hero, &w);
    // On a wall run just the part of the wind along the hero's sight is kept, so it can speed up
    // or slow the run but not push him sideways.
    if (track == g_refs.wallRun) {
      MATH_tdst_Vector sight, along;
      AI_EvalFunc_OBJGetSight_C(hero, &sight);
      AI_EvalFunc_MATHVecProject_C(&w, &sight, &along);
      w = along;
    }
  }
  // A wind from the variables that is not a number would carry the hero's
  // position with it.
  if (!MATH_IsFiniteVector(&w) || !std::isfinite(v->f_WindStrength)) return;
  MATH_tdst_Vector speed;
  AI_EvalFunc_DYNGetSpeed_C(hero, &speed);
  // Layer mode 0 adds the full push each frame, other modes add it per second. With w.x = 1.5,
  // strength 2 and dt = 0.02, the first adds 3.0 to the x speed and the second 0.06. Each branch
  // also sets its own dynamics parameter, so the two must stay paired.
  if (AI_EvalFunc_ANIGetLayerMode_C(hero, 0) == 0) {
    AI_EvalFunc_DYNSetDynamicsParam_C(hero, 2147483648.0f);
    speed = Add(speed, Scale(w, v->f_WindStrength));
  } else {
    AI_EvalFunc_DYNSetDynamicsParam_C(hero, 10.0f);
    speed = Add(speed, Scale(w, dt * v->f_WindStrength));
  }
  AI_EvalFunc_DYNSetSpeed_C(hero, &speed);
}

}  // namespace

int Tarvek_FrameUpdate() {
  if (MOD_RoutineMustResolve()) Resolve();
  OBJ_tdst_GameObject* hero = AI_gpst_CurrentGameObject;
  Tarvek_tdst_Vars* v = Tarvek_Vars(AI_gpst_CurrentInstance);
  if (!v) return MOD_C_Done;
  const float now = AI_EvalFunc_TIMEGet_C();

  v->i_ActionItem = AI_EvalFunc_ACTGetActionItem_C(hero);
  // The old values have to be copied before the new action is read; swapping these two lines would
  // make both actions equal. The stick and auxiliary values below are saved in the same way.
  v->i_PreviousAction = v->i_CurrentAction;
  v->i_CurrentAction = AI_EvalFunc_ACTGetAction_C(hero);
  v->f_PrevStickRatio = v->f_StickRatio;
  v->v_PrevAuxInput = v->v_AuxInput;
  v->f_PrevAuxInputValue = v->f_AuxInputValue;
  // Taken before Wind() runs at the end of the frame, so this speed does not hold the push of the
  // current frame.
  AI_EvalFunc_DYNGetSpeed_C(hero, &v->v_FallLoopSpeed);
  v->v_FrameStartPos = Position(hero);
  v->i_PerFrameFlag = 0;

  OBJ_tdst_GameObject* father = AI_EvalFunc_OBJGetFather_C(hero);
  // Type flag 1 marks a father that carries the hero. Both positions are zero while there is none,
  // so on the first frame on a platform the previous position still reads zero and the difference
  // of the two is not a movement.
  if (father && AI_EvalFunc_OBJTestTypeFlags_C(father, 1)) {
    v->v_PlatformPrevPos = v->v_PlatformPos;
    v->v_PlatformPos = Position(father);
  } else {
    v->v_PlatformPrevPos = v->v_PlatformPos = V(0.0f, 0.0f, 0.0f);
  }

  // The time is refreshed on each frame whose action is neither 59 nor 399, so the difference
  // below measures an unbroken stay in those two. Last refreshed at 100.0, it opens the menu once
  // the clock reaches 115.0.
  if (v->i_CurrentAction != 59 && v->i_CurrentAction != 399) v->f_NotFallingTime = now;
  if (now - v->f_NotFallingTime >= 15.0f) {
    Global_OpenInterfaceMenu(Obj(g_refs.global));
    // Leaves before the effects, the latch and the wind, so none of them run on the frame that
    // opens the menu.
    return MOD_Return();
  }

  Tarvek_CheckWeaponCollision(hero);
  Tarvek_UpdateGlowLayer(hero);
  Tarvek_fn_UpdateFlashLayer(hero);
  Tarvek_fn_StepFadeLevel(hero);
  Tarvek_fn_UpdateZdeCentreBlend(hero);
  Tarvek_fn_RegenerateHealth(hero);
  if (v->i_Behaviour != 17) Tarvek_UpdateExpression(hero);

  // The latch needs a fresh press of button 5 to set and clears on release. If other code clears
  // it while the button is held, it stays off until the next press.
  if (!v->b_WallRunAllowed) {
    if (Pressed(hero, v, 5)) v->b_WallRunAllowed = 1;
  } else if (!Down(hero, v, 5)) {
    v->b_WallRunAllowed = 0;
  }

  Surface53(hero);

  // A factor of 2 gives 30 and 3 gives 45. At 1 or below the weight is left as it is, not set
  // back.
  if (v->i_LayerSpeedFactor > 1)
    AI_EvalFunc_ANISetLayerWeight_C(hero, 0, 15.0f * static_cast<float>(v->i_LayerSpeedFactor));

  Wind(hero, v);
  return MOD_C_Done;
}

int Tarvek_UpdateBodyEffects() {
  if (MOD_RoutineMustResolve()) Resolve();
  OBJ_tdst_GameObject* hero = AI_gpst_CurrentGameObject;
  Tarvek_tdst_Vars* v = Tarvek_Vars(AI_gpst_CurrentInstance);
  if (!v) return MOD_C_Done;
  if (v->b_FootPlacementOn) Tarvek_fn_UpdateFootPlacement(hero);
  if (v->b_HandPlacementOn) Tarvek_fn_UpdateHandPlacement(hero);
  Tarvek_fn_UpdateOverlay(hero);
  OBJ_tdst_GameObject* follower = Obj(g_refs.followVisual);
  // A hidden follower is not moved, and one whose bone cannot be found keeps its last position.
  if (follower && !(AI_EvalFunc_GROGetFlags_C(follower) & kHidden)) {
    if (OBJ_tdst_GameObject* bone = AI_EvalFunc_ANIGetBoneByChannel_C(hero, 4)) {
      const MATH_tdst_Vector p = Position(bone);
      AI_EvalFunc_OBJSetPosition_C(follower, &p);
    }
  }
  Tarvek_fn_EmitFootParticles(hero);
  Tarvek_fn_EmitBodyParticles(hero);
  return MOD_C_Done;
}

// Moves the two hand objects to their grips, or eases them back to where they already are, and
// then records their offsets from the hero. Either hand may be missing.
int Tarvek_PlaceHandObjects() {
  OBJ_tdst_GameObject* hero = AI_gpst_CurrentGameObject;
  Tarvek_tdst_Vars* v = Tarvek_Vars(AI_gpst_CurrentInstance);
  if (!v) return MOD_C_Done;
  const float dt = AI_EvalFunc_TIMEGetDt_C();
  const MATH_tdst_Vector p = Position(hero);
  OBJ_tdst_GameObject* hands[2] = {v->o_Hand1.Get(), v->o_Hand2.Get()};
  const MATH_tdst_Vector starts[2] = {v->v_Hand1OffsetStart, v->v_Hand2OffsetStart};

  // With a rate of 4 and dt = 0.02 the blend grows by 0.08 a call. The cap makes it land on
  // exactly 1.0, which the equality test below relies on.
  if (v->f_HandBlend < 1.0f) v->f_HandBlend = std::min(v->f_HandBlend + dt * v->f_HandBlendRate, 1.0f);
  MATH_tdst_Vector targets[2];
  bool place = true;
  // Mode 0 lets go: the target runs from the stored start offset to the hand's own current offset.
  // A start of 0.4, a hand at 0.8 and a blend of 0.25 give 0.5. At 1.0 nothing is left to correct
  // and the hands are left alone.
  if (v->i_HandPlacementMode == 0) {
    if (v->f_HandBlend == 1.0f) {
      place = false;
    } else {
      for (i32 k = 0; k < 2; ++k) {
        const MATH_tdst_Vector toHand = hands[k] ? Sub(Position(hands[k]), p) : V(0.0f, 0.0f, 0.0f);
        MATH_tdst_Vector offset;
        AI_EvalFunc_MATHVecLerp_C(&starts[k], &toHand, v->f_HandBlend, &offset);
        targets[k] = Add(p, offset);
      }
    }
  } else {
    const MATH_tdst_Vector grips[2] = {v->v_Hand1Grip, v->v_Hand2Grip};
    const MATH_tdst_Vector facings[2] = {v->v_Hand1Facing, v->v_Hand2Facing};
    MATH_tdst_Vector sight;
    AI_EvalFunc_OBJGetSight_C(hero, &sight);
    for (i32 k = 0; k < 2; ++k) {
      const float handZ = hands[k] ? Position(hands[k]).z : 0.0f;
      if (hands[k]) {
        const MATH_tdst_Vector against = Scale(facings[k], -1.0f);
        // Turns the hand about the vertical by the angle from the hero's sight to the reverse of
        // the grip's facing.
        AI_EvalFunc_OBJRotateGlobalZ_C(hands[k],
                                       AI_EvalFunc_MATHVecAngleSigned_C(&sight, &against, &MATH_gst_BaseVectorK));
      }
      targets[k] = grips[k];
      // Keeps the hand's own height over a reference level 0.0716 below the hero's position plus
      // the gate. With a grip at 2.0, hero at 1.0, gate 0 and hand at 1.1, the target is 2.0 -
      // 0.9284 + 1.1 = 2.1716.
      targets[k].z = grips[k].z - (-0.0716f + v->f_HandPlacementGate + p.z) + handZ;
      if (v->f_HandBlend < 1.0f) {
        const MATH_tdst_Vector from = Add(p, starts[k]);
        MATH_tdst_Vector blended;
        AI_EvalFunc_MATHVecLerp_C(&from, &targets[k], v->f_HandBlend, &blended);
        targets[k] = blended;
      }
    }
  }
  // When place is false the targets were never filled, so they must not be read.
  if (place)
    for (i32 k = 0; k < 2; ++k)
      if (hands[k] && MATH_IsFiniteVector(&targets[k])) AI_EvalFunc_MDFType25Reach_C(hands[k], &targets[k]);
  v->v_Hand1Offset = hands[0] ? Sub(Position(hands[0]), p) : V(0.0f, 0.0f, 0.0f);
  v->v_Hand2Offset = hands[1] ? Sub(Position(hands[1]), p) : V(0.0f, 0.0f, 0.0f);
  return MOD_C_Done;
}

// Runs the set-up calls again from the modes kept in the variables, so those must already hold the
// wanted values.
int Tarvek_ReapplySetup() {
  if (MOD_RoutineMustResolve()) Resolve();
  OBJ_tdst_GameObject* hero = AI_gpst_CurrentGameObject;
  Tarvek_tdst_Vars* v = Tarvek_Vars(AI_gpst_CurrentInstance);
  if (!v) return MOD_C_Done;
  Tarvek_SetupZde(hero, v->i_ZdeMode);
  Tarvek_fn_ApplyZdeCentreBlend(hero);
  Tarvek_fn_SetupClimbType(hero, v->i_ClimbType);
  Tarvek_fn_SetupHangType(hero, v->i_EdgeKind);
  Tarvek_fn_ClearGlowLayer(hero);
  if (OBJ_tdst_GameObject* follower = Obj(g_refs.followVisual)) AI_EvalFunc_GROSetFlags_C(follower, kHidden, 0);
  // Zones and trails of the three weapon slots are restored just when the rewind is exhausted;
  // both follow the same stored flag.
  if (AI_EvalFunc_VCRIsRewindExhausted_C())
    for (i32 slot = 0; slot < 3; ++slot) {
      Tarvek_SetWeaponZonesActive(hero, slot, v->ai_WeaponZoneActive[slot]);
      Tarvek_SetWeaponTrailsEnabled(hero, slot, v->ai_WeaponZoneActive[slot]);
    }
  return MOD_C_Done;
}
