// Foot and hand placement: the feet put onto the ground under them with the
// body visual lowered by the slope between them, the hands put onto the
// grip points of an edge; both blend in and out over time whenever their
// mode changes.
#include <algorithm>
#include <cmath>

#include "ai/library/ai_act.h"
#include "ai/library/ai_col.h"
#include "ai/library/ai_gro.h"
#include "ai/library/ai_math.h"
#include "ai/library/ai_mdf.h"
#include "ai/library/ai_obj.h"
#include "ai/library/ai_time.h"
#include "models/runtime/models.h"
#include "models/hero/tarvek/tarvek.h"
#include "models/hero/tarvek/tarvek_math.h"
#include "models/hero/tarvek/tarvek_vars.h"

namespace {

using tarvek::Add;
using tarvek::Dot;
using tarvek::Scale;
using tarvek::Sub;
using V = MATH_tdst_Vector;

constexpr u32 kProbeObject = 0x330057fdu;
constexpr u32 kHeroObject = 0xcc000431u;
constexpr u32 kFootprint = 0x3300014au;
constexpr float kHandGateOff = -100000.0f;
constexpr float kProbeLift = 0.5f;
constexpr float kProbeAhead = 0.1f;
constexpr V kProbeRay{0.0f, 0.0f, -1.5f};
constexpr float kBodyDropPerSlope = 0.5f;
constexpr float kBodyDropRate = 10.0f;
constexpr float kGripZ = -0.0716f;
constexpr u32 kRaisedGripEdges = 0x80400u;

struct Refs {
  MOD_tdst_ProcStamp stamp;
  u32 probe = 0, hero = 0, footprint = 0;
  void Resolve() {
    if (!stamp.MustResolve()) return;
    probe = MOD_ResolveObject(kProbeObject);
    hero = MOD_ResolveObject(kHeroObject);
    footprint = MOD_ResolveObject(kFootprint);
  }
};
Refs g_refs;

V Position(OBJ_tdst_GameObject* o) {
  V p{0.0f, 0.0f, 0.0f};
  if (o) AI_EvalFunc_OBJGetPosition_C(o, &p);
  return p;
}
V Sight(OBJ_tdst_GameObject* o) {
  V s{0.0f, 0.0f, 0.0f};
  if (o) AI_EvalFunc_OBJGetSight_C(o, &s);
  return s;
}
// The object's Y axis (its sight points the other way).
V AxisY(OBJ_tdst_GameObject* o) { return Scale(Sight(o), -1.0f); }
V Lerp(const V& a, const V& b, float t) {
  V out;
  AI_EvalFunc_MATHVecLerp_C(&a, &b, t, &out);
  return out;
}
// A target point moves a limb target only when it is a number.
void Reach(OBJ_tdst_GameObject* o, const V& target) {
  if (o && MATH_IsFiniteVector(&target)) AI_EvalFunc_MDFType25Reach_C(o, &target);
}
// The body visual moves only to a point that is a number (the drop and the
// start offsets are variables a file may set).
void Place(OBJ_tdst_GameObject* o, const V& position) {
  if (MATH_IsFiniteVector(&position)) AI_EvalFunc_OBJSetPosition_C(o, &position);
}
// The blend on toward 1 at its rate.
void Advance(float* blend, float rate, float dt) {
  if (*blend < 1.0f) *blend = std::min(*blend + dt * rate, 1.0f);
}
// A new mode's blend: at once for a rate not above 0.
void Restart(float* blend, float* rate, float newRate) {
  if (!(newRate > 0.0f)) {
    *blend = 1.0f;
    *rate = 1.0f;
  } else {
    *blend = 0.0f;
    *rate = newRate;
  }
}

// The ground under one foot: the target moved down onto it (height taken
// relative to the hero), the hit point and the normal; without a hit the
// target stays and the normal is up.
struct FootProbe {
  V target, hit{0.0f, 0.0f, 0.0f}, normal{0.0f, 0.0f, 1.0f};
};
FootProbe ProbeFoot(OBJ_tdst_GameObject* hero, const Tarvek_tdst_Vars* v, OBJ_tdst_GameObject* foot,
                    const V& ahead, const V& p) {
  FootProbe f{Position(foot)};
  V probe = Add(Add(f.target, V{0.0f, 0.0f, kProbeLift}), Scale(ahead, kProbeAhead));
  if (v->i_Behaviour == 15) {
    // On the beam the probe slides along the hero's X axis onto its plane.
    V xAxis, n = AxisY(hero);
    AI_EvalFunc_OBJGetHorizontal_C(hero, &xAxis);
    const float along = Dot(xAxis, n);
    if (along != 0.0f) probe = Sub(probe, Scale(xAxis, Dot(Sub(probe, p), n) / along));
  }
  if (AI_EvalFunc_COLRayCastEx_C(MOD_Object(g_refs.probe), &probe, &kProbeRay, -1, 0, 0, 1,
                                 AI_EvalFunc_COLGetZDEFlags_C(hero), MOD_Object(g_refs.hero))) {
    AI_EvalFunc_COLGetRayHitPoint_C(hero, &f.hit);
    AI_EvalFunc_COLGetRayHitNormal_C(hero, &f.normal);
    f.target.z = f.target.z - p.z + f.hit.z;
    Reach(foot, f.target);
  }
  if (tarvek::Dot(f.hit, f.hit) == 0.0f)
    f.hit = Add(Sub(Position(foot), V{0.0f, 0.0f, 0.1f}), Scale(AxisY(foot), 0.1f));
  return f;
}

// A footprint under the foot on the ground plane of the normal.
void Footprint(OBJ_tdst_GameObject* foot, const FootProbe& f, i32 flags) {
  OBJ_tdst_GameObject* print = MOD_Object(g_refs.footprint);
  if (!print || !foot) return;
  V sight = Sight(foot), xAxis, position;
  sight = Sub(sight, Scale(f.normal, Dot(sight, f.normal)));
  AI_EvalFunc_MATHVecCross_C(&sight, &f.normal, &xAxis);
  const V ahead{0.0f, kProbeAhead, 0.0f};
  AI_EvalFunc_MATHPointLocalToGlobal_C(foot, &ahead, &position);
  position.z = f.hit.z + 0.005f;
  AI_EvalFunc_GROEmitParticle_C(print, &position, &xAxis, &sight, &f.normal, flags);
}

}  // namespace

void Tarvek_fn_StartFootPlacementBlend(OBJ_tdst_GameObject* hero, i32 mode, float rate, float delay) {
  MOD_ProcFrame frame(hero);
  Tarvek_tdst_Vars* v = Tarvek_Vars(frame.Instance());
  if (!v || !v->b_FootPlacementOn || mode == v->i_FootPlacementMode) return;
  v->i_FootPlacementMode = mode;
  v->f_FootModeTime = AI_EvalFunc_TIMEGet_C();
  v->f_FootModeDelay = delay;
  v->v_BodyOffsetStart = v->v_BodyOffset;
  v->v_Foot1OffsetStart = v->v_Foot1Offset;
  v->v_Foot2OffsetStart = v->v_Foot2Offset;
  Restart(&v->f_FootBlend, &v->f_FootBlendRate, rate);
}

void Tarvek_fn_StartHandPlacementBlend(OBJ_tdst_GameObject* hero, i32 mode, float rate) {
  MOD_ProcFrame frame(hero);
  Tarvek_tdst_Vars* v = Tarvek_Vars(frame.Instance());
  if (!v || !v->b_HandPlacementOn || mode == v->i_HandPlacementMode) return;
  v->i_HandPlacementMode = mode;
  v->v_Hand1OffsetStart = v->v_Hand1Offset;
  v->v_Hand2OffsetStart = v->v_Hand2Offset;
  Restart(&v->f_HandBlend, &v->f_HandBlendRate, rate);
}

void Tarvek_fn_UpdateFootPlacement(OBJ_tdst_GameObject* hero) {
  g_refs.Resolve();
  MOD_ProcFrame frame(hero);
  Tarvek_tdst_Vars* v = Tarvek_Vars(frame.Instance());
  if (!v) return;
  if (v->i_FootPlacementMode != 0 && !AI_EvalFunc_TIMEElapsed_C(v->f_FootModeTime, v->f_FootModeDelay)) return;
  const float dt = AI_EvalFunc_TIMEGetDt_C();
  const V p = Position(hero);
  OBJ_tdst_GameObject* feet[2] = {v->o_FootTarget1.Get(), v->o_FootTarget2.Get()};
  OBJ_tdst_GameObject* body = v->o_BodyVisual.Get();
  Advance(&v->f_FootBlend, v->f_FootBlendRate, dt);

  if (v->i_FootPlacementMode != 0) {
    // Both probes step ahead along the second leg's axis.
    const V ahead = AxisY(feet[1]);
    FootProbe f[2] = {ProbeFoot(hero, v, feet[0], ahead, p), ProbeFoot(hero, v, feet[1], ahead, p)};
    V between = Sub(f[0].hit, f[1].hit);
    MATH_tdst_Vector unit;
    AI_EvalFunc_MATHVecNormalize_C(&between, &unit);
    const float slope = std::fabs(unit.z);
    const V drop{0.0f, 0.0f, std::isfinite(slope) ? kBodyDropPerSlope * slope : 0.0f};
    v->v_BodyDrop = Lerp(v->v_BodyDrop, drop, AI_EvalFunc_MATHClamp_C(dt * kBodyDropRate, 0.0f, 1.0f));
    if (body) Place(body, Sub(Position(body), v->v_BodyDrop));
    if (v->f_FootBlend < 1.0f)
      for (i32 k = 0; k < 2; ++k) {
        f[k].target = Lerp(Position(feet[k]), f[k].target, v->f_FootBlend);
        Reach(feet[k], f[k].target);
      }
    v->v_BodyOffset = Sub(Position(body), p);
    v->v_Foot1Offset = Sub(f[0].target, p);
    v->v_Foot2Offset = Sub(f[1].target, p);
    for (i32 k = 0; k < 2; ++k)
      if (v->i_FootprintFlags & (1 << k)) Footprint(feet[k], f[k], k == 0 ? 0 : 16);
  } else if (v->f_FootBlend < 1.0f) {
    const V starts[2] = {v->v_Foot1OffsetStart, v->v_Foot2OffsetStart};
    for (i32 k = 0; k < 2; ++k)
      if (feet[k]) Reach(feet[k], Add(p, Lerp(starts[k], Sub(Position(feet[k]), p), v->f_FootBlend)));
    if (body) {
      const V animated = Sub(Position(body), p);
      const V b = Lerp(v->v_BodyOffsetStart, animated, v->f_FootBlend);
      v->v_BodyDrop = Sub(animated, b);
      Place(body, Add(p, b));
    }
  }
}

void Tarvek_fn_UpdateHandPlacement(OBJ_tdst_GameObject* hero) {
  MOD_ProcFrame frame(hero);
  Tarvek_tdst_Vars* v = Tarvek_Vars(frame.Instance());
  if (!v || v->f_HandPlacementGate == kHandGateOff) return;
  const float dt = AI_EvalFunc_TIMEGetDt_C();
  const V p = Position(hero);
  OBJ_tdst_GameObject* hands[2] = {v->o_Hand1.Get(), v->o_Hand2.Get()};
  const V starts[2] = {v->v_Hand1OffsetStart, v->v_Hand2OffsetStart};
  Advance(&v->f_HandBlend, v->f_HandBlendRate, dt);

  if (v->i_HandPlacementMode != 0) {
    const V grips[2] = {v->v_Hand1Grip, v->v_Hand2Grip};
    const V facings[2] = {v->v_Hand1Facing, v->v_Hand2Facing};
    if (!AI_EvalFunc_ACTTestItemFlags_C(hero, 8)) {
      const V sight = Sight(hero);
      for (i32 k = 0; k < 2; ++k) {
        if (!hands[k]) continue;
        const V against = Scale(facings[k], -1.0f);
        AI_EvalFunc_OBJRotateGlobalZ_C(hands[k],
                                       AI_EvalFunc_MATHVecAngleSigned_C(&sight, &against, &MATH_gst_BaseVectorK));
      }
    }
    const V offset{0.0f, (v->i_HangEdgeFlags & kRaisedGripEdges) ? 0.21f : 0.06f, kGripZ};
    V turned;
    AI_EvalFunc_MATHLocalToGlobal_C(hero, &offset, &turned);
    for (i32 k = 0; k < 2; ++k) {
      V target = Add(turned, grips[k]);
      target.z = target.z - (kGripZ + v->v_HangOffset.z + p.z) + Position(hands[k]).z;
      if (v->f_HandBlend < 1.0f) target = Lerp(Add(p, starts[k]), target, v->f_HandBlend);
      Reach(hands[k], target);
    }
  } else if (v->f_HandBlend < 1.0f) {
    for (i32 k = 0; k < 2; ++k)
      if (hands[k]) Reach(hands[k], Add(p, Lerp(starts[k], Sub(Position(hands[k]), p), v->f_HandBlend)));
  }
  v->v_Hand1Offset = Sub(Position(hands[0]), p);
  v->v_Hand2Offset = Sub(Position(hands[1]), p);
}
