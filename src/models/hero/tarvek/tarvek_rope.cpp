// The hero swinging on a rope: the jump off while the rope swings forward
// (or just after it turned), kicks against walls, pushes by the stick, the
// swing blend of the pose, the swing scale near obstacles of a turning
// rope, and the way back to climbing.
#include <cmath>

#include "ai/library/ai_ani.h"
#include "ai/library/ai_col.h"
#include "ai/library/ai_control.h"
#include "ai/library/ai_snd.h"
#include "models/hero/tarvek/tarvek_rope_ops.h"
#include "models/hero/tarvek/tarvek_support_common.h"
#include "sound/sndi/sndi.h"

using namespace tarvek_support;
namespace rope = tarvek_rope;

namespace {

// Each call works down a list of cases and leaves at the first that applies: a wall kick in
// progress, the actions of item 1, the jump off, the return to climbing, a new wall kick, a stick
// push. Only when none applies is the pose blended to the swing. i_RopeSwingStep, i_RopeSwingSide,
// f_ClimbStartTime and f_RopeSwingTimer carry the state from call to call, so the order of the
// cases matters. The rope itself is read and driven through tarvek_rope.
constexpr V kDown{0.0f, 0.0f, -1.0f};

struct Refs {
  AI_tdst_Function* climb = nullptr;
};
Refs g_Refs;

void Resolve() { g_Refs.climb = MOD_ResolveFunction(0xbb000024u); }

// The signed angle from the hero (seen from the rope's hanging point) to
// straight down, about the hero's side axis.
float AngleToDown(OBJ_tdst_GameObject* hero, OBJ_tdst_GameObject* pivot) {
  const V d = Unit(Sub(Position(hero), pivot ? Position(pivot) : Position(hero)));
  return SignedAngle(d, kDown, SideAxis(hero));
}

// The distance of the jump off the rope, before the swing amount.
float JumpReach(float distance, float ropeSize) {
  // A rope without a usable length gets the full reach and avoids the division.
  if (!(ropeSize > 0.0f)) return 6.0f;
  // With a rope of size 10, a hero 3.3 from the pivot reaches 3, one at 6.6 reaches 6, and one at
  // 2 is raised from about 1.8 to 2.5.
  return Clamp(6.0f * distance / (0.66f * ropeSize), 2.5f, 6.0f);
}

int JumpOff(OBJ_tdst_GameObject* hero, Tarvek_tdst_Vars* v, OBJ_tdst_GameObject* r) {
  OBJ_tdst_GameObject* pivot = v->o_InteractionObject.Get();
  // Refuses the jump on this side of the vertical before anything is changed, so the hero simply
  // keeps swinging.
  if (AngleToDown(hero, pivot) < 0.0f) return Restart();
  if (v->i_SlideSoundHandle != -2 && AI_SNDIsOn()) SNDI_Stop(v->i_SlideSoundHandle, 0.0f);
  v->i_SlideSoundHandle = -2;
  // The hero must be free of the rope before the fall and the ballistic speed can move it.
  AI_EvalFunc_OBJDetachFather_C(hero);
  AI_EvalFunc_COLSetZDEFlags_C(hero, 0, 2);
  rope::StartFreeSwing(r);
  rope::ReleaseAll(r);
  Fall(hero, 268);
  const V p = Position(hero);
  const float distance = pivot ? Length(Sub(p, Position(pivot))) : 0.0f;
  // The swing amount can only shorten the reach: 6 at half swing becomes 3. It applies after the
  // lower limit, so the result may be less than 2.5.
  const float f = JumpReach(distance, rope::Size(r)) * std::fmin(rope::SwingAmount(r), 1.0f);
  V target;
  Tarvek_GetEdgeBelowPoint(hero, f, &target);
  // A zero vector means no edge was found; the hero then aims f units straight ahead at its own
  // height.
  if (target.x == 0.0f && target.y == 0.0f && target.z == 0.0f) target = Add(p, Mul(FlatUnit(Sight(hero)), f));
  AI_EvalFunc_DYNSetBallisticSpeed_C(hero, &target, 1.5f);
  return Restart();
}

// The push direction: the world axis nearest to the stick's direction.
V PushAxis(float b) {
  // The limits are 45 and 135 degrees in radians, so each axis covers a quarter turn. An angle of
  // 1.57 gives the negative x axis.
  if (std::fabs(b) < 0.785398f) return V{0.0f, -1.0f, 0.0f};
  if (b > 0.785398f && b < 2.356194f) return V{-1.0f, 0.0f, 0.0f};
  if (b > -2.356194f && b < -0.785398f) return V{1.0f, 0.0f, 0.0f};
  return V{0.0f, 1.0f, 0.0f};
}

int Swing(OBJ_tdst_GameObject* hero, Tarvek_tdst_Vars* v) {
  OBJ_tdst_GameObject* r = v->o_ClimbSupport.Get();
  OBJ_tdst_GameObject* pivot = v->o_InteractionObject.Get();
  const float now = Now();
  const float s = Sign(rope::SwingRate(r));
  AI_EvalFunc_COLSetZDEActivation_C(hero, 0, 19);
  if (s < 0.0f) {
    // Set only on the first call with a negative rate, so it keeps the moment the rope turned
    // back; any other rate resets it to -1.
    if (v->f_RopeSwingTimer < 0.0f) v->f_RopeSwingTimer = now;
  } else {
    v->f_RopeSwingTimer = -1.0f;
  }

  if (v->i_RopeSwingStep != 0) {
    // The kick lasts 0.4 seconds, and until then nothing below runs, neither jump nor push.
    if (now - v->f_ClimbStartTime >= 0.4f) {
      rope::HoldPoint(r, 0);
      // Flipping the side makes the wall test wait for the opposite half of the swing instead of
      // kicking the same wall again.
      v->i_RopeSwingSide = -v->i_RopeSwingSide;
      v->f_ClimbStartTime = -1.0f;
      v->i_RopeSwingStep = 0;
    }
    return Restart();
  }
  const i32 act = v->i_CurrentAction;
  if (Item(hero, 1)) {
    if (act == 266 && Finished(hero)) {
      Play(hero, 267);
      // The rope's largest angle as a share of 45 degrees.
      const float k = rope::SwingAngle(r) / 0.785398f;
      float c = 0.0f;
      Tarvek_fn_fGetProximityCoef(hero, pivot, &c);
      // Little room weakens the swing, but not below a floor: with c at 0.5 and k at 1 the values
      // are 2.5 and 0.4, the latter raised from 0.375.
      rope::StartSwing(r, -1, Clamp(5.0f * c, 2.0f, 5.0f) * k, 0.0f, Clamp(0.75f * c, 0.4f, 0.75f) * k);
      v->i_RopeSwingSide = -1;
      v->f_ClimbStartTime = now;
    } else if ((act == 264 || act == 265) && Finished(hero)) {
      if (v->i_RopeSwingSide == 1)
        PlayThrough(hero, 262, 262, 16, 20);
      else
        PlayThrough(hero, 261, 261, 16, 20);
    }
    return Restart();
  }
  const bool turning = rope::Turning(r);
  // The jump is allowed while the rate is positive and for half a second after it turned negative:
  // turned at 12.0, a press counts until 12.5.
  if (!turning && JustPressed(hero, v, 0) && (s > 0.0f || now - v->f_RopeSwingTimer < 0.5f))
    return JumpOff(hero, v, r);
  if (!v->b_RopeSwinging) return Done();

  // Despite its name, f_RopeSwingStrength serves here as the least number of seconds to swing
  // before climbing resumes.
  if (!Down(hero, v, 5) && !turning && now - v->f_RopeSwingStartTime >= v->f_RopeSwingStrength) {
    rope::StartFreeSwing(r);
    PlayThrough(hero, 253, 253, 16, 15);
    AI_EvalFunc_AITrackCurChange_C(g_Refs.climb);
    v->b_RopeSwinging = 0;
    return Restart();
  }

  // Reset on every call, so a reduction made for an earlier obstacle does not outlast it.
  rope::SetSwingScale(r, 1.0f);
  if (turning) {
    const V u{0.0f, 0.0f, Sign(rope::TurnSpeed(r))};
    const V here = Position(hero);
    V h = pivot ? FlatUnit(Sub(here, Position(pivot))) : kZero;
    // Directly below the pivot there is no outward direction, so the hero's sight stands in.
    if (Length(h) == 0.0f) h = FlatUnit(Sight(hero));
    // Crossing the signed vertical with the outward direction gives the way the hero is carried by
    // the turn; the ray looks 3 units along it.
    const V ray = Mul(Cross(u, h), 3.0f);
    if (AI_EvalFunc_COLRayCast_C(hero, &here, &ray, -1, 0, 0, 1)) {
      V hit;
      AI_EvalFunc_COLGetRayHitPoint_C(hero, &hit);
      // Maps a hit distance of 1 to 3 onto 0 to 1: an obstacle at 2 halves the scale, one at 1 or
      // nearer makes it 0.
      const float k = (Clamp(Length(Sub(hit, here)), 1.0f, 3.0f) - 1.0f) / 2.0f;
      if (k < 1.0f) rope::SetSwingScale(r, k);
    }
  }

  const float a = AngleToDown(hero, pivot);
  const i32 side = v->i_RopeSwingSide;
  if ((a > 0.0f && side == 1) || (a < 0.0f && side == -1)) {
    // Probes slightly ahead or behind, depending on the side, and a little above the hero's
    // position.
    const V at = Add(Add(Position(hero), Mul(FlatUnit(Sight(hero)), 0.2f * static_cast<float>(side))),
                     V{0.0f, 0.0f, 0.2f});
    u32 found[1 + 10] = {10};
    if (AI_EvalFunc_COLGetCobObjectsNearPoint_C(hero, reinterpret_cast<u8*>(found), &at, 0.5f, -1, 0, 0, 2, 10) > 0) {
      rope::HoldPoint(r, 1);
      if (a > 0.0f)
        PlayThrough(hero, 262 | kForced, 269, 80, 15);
      else
        PlayThrough(hero, 261 | kForced, 270, 80, 15);
      v->f_ClimbStartTime = now;
      v->i_RopeSwingStep = 1;
      return Restart();
    }
  }

  if (v->f_StickRatio > 0.25f && !turning && std::fabs(v->f_StickAngle) > 0.785398f) {
    V w;
    Tarvek_fn_vGetStickWorldDirection(hero, &w);
    const V back{0.0f, -1.0f, 0.0f};
    const V d = PushAxis(SignedAngle(back, w, kUp));
    // Plays the action only if the push points more than 135 degrees away from where the hero
    // looks.
    if (Dot(FlatUnit(Sight(hero)), d) < -0.707107f) Play(hero, 265);
    v->v_ClimbFacing = d;
    rope::Push(r, d, 2.0f, 0.4f);
    return Restart();
  }

  const float g = rope::SwingBlend(r);
  bool confirmed = false;
  // Near the turning point the rate is too small to tell the side, so the side is kept to prevent
  // flicker.
  if (std::fabs(rope::SwingRate(r)) > 0.2f) {
    const i32 now_side = g < 0.0f ? -1 : 1;
    if (now_side != v->i_RopeSwingSide) {
      v->i_RopeSwingSide = now_side;
      Play(hero, now_side == 1 ? 261 : 262);
    } else {
      confirmed = true;
    }
  }
  if (AI_EvalFunc_ANIBlendIsEnabled_C(hero)) {
    AI_EvalFunc_ANIBlendReset_C(hero);
    // The sign picks the blend slot and the size its weight: -0.3 puts 0.3 on slot 2.
    if (g >= 0.0f)
      AI_EvalFunc_ANIBlendSetWeight_C(hero, 1, g);
    else
      AI_EvalFunc_ANIBlendSetWeight_C(hero, 2, -g);
    AI_EvalFunc_ANIBlendSetFlag2_C(hero, 1);
    if (!confirmed) AI_EvalFunc_ANIRefreshPose_C(hero);
  }
  return Done();
}

}  // namespace

int Tarvek_RopeSwing() { return RunRoutine<Resolve, Swing>(); }
