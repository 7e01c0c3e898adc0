// The surfaces under and against the hero, probed at most every few seconds,
// and the particles of its landings, impacts, exertions and steps.
#include <initializer_list>

#include "ai/library/ai_col.h"
#include "ai/library/ai_gro.h"
#include "ai/library/ai_math.h"
#include "ai/library/ai_obj.h"
#include "ai/library/ai_time.h"
#include "models/managers/global/global.h"
#include "models/runtime/models.h"
#include "models/hero/tarvek/tarvek.h"
#include "models/hero/tarvek/tarvek_vars.h"

namespace {

using V = MATH_tdst_Vector;

constexpr u32 kGlobalObject = 0x4e000254u;
constexpr u32 kProbeObject = 0x330057fdu;
constexpr u32 kHeroObject = 0xcc000431u;
constexpr u32 kParticleEmitter = 0x8700536eu;
constexpr u32 kImpactEmitter = 0x2e010ecfu;
constexpr u32 kSoftImpactObject = 0x33000d47u;

constexpr V kZero{0.0f, 0.0f, 0.0f};
constexpr V kDown{0.0f, 0.0f, -1.0f};
constexpr i32 kNoSurface = -1;
// Passed instead of a report number to read the surface of the ray just cast, so the read has to
// follow its own cast directly.
constexpr i32 kLastRayHit = 0xffff;
constexpr i32 kGroundReport = 64;
// Both the length of the emission window and the divisor of the gap's growth, so changing it
// stretches the two together.
constexpr float kEmitSpan = 10.0f;

struct Refs {
  u32 global = 0, probe = 0, hero = 0, emitter = 0, impact = 0, soft = 0;
};
// Object references are looked up again only when the stamp asks for it. They are kept as u32
// values, and callers turn them into pointers with MOD_Object at each use instead of storing the
// pointers.
const Refs& Resolve() {
  static MOD_tdst_ProcStamp stamp;
  static Refs refs;
  if (stamp.MustResolve()) {
    refs.global = MOD_ResolveObject(kGlobalObject);
    refs.probe = MOD_ResolveObject(kProbeObject);
    refs.hero = MOD_ResolveObject(kHeroObject);
    refs.emitter = MOD_ResolveObject(kParticleEmitter);
    refs.impact = MOD_ResolveObject(kImpactEmitter);
    refs.soft = MOD_ResolveObject(kSoftImpactObject);
  }
  return refs;
}

V Position(OBJ_tdst_GameObject* o) {
  V p;
  AI_EvalFunc_OBJGetPosition_C(o, &p);
  return p;
}

// The surface type the ray hits, or kNoSurface.
i32 ProbeSurface(OBJ_tdst_GameObject* hero, const V& origin, const V& ray) {
  const Refs& refs = Resolve();
  if (!AI_EvalFunc_COLRayCastEx_C(MOD_Object(refs.probe), &origin, &ray, -1, 0, 0, 1,
                                  AI_EvalFunc_COLGetZDEFlags_C(hero), MOD_Object(refs.hero)))
    return kNoSurface;
  return AI_EvalFunc_COLGetReportSurfaceType_C(hero, kLastRayHit);
}

// The extra particles of a landing or impact at this speed: count and
// scatter radius.
struct Burst {
  i32 count;
  float radius;
};
// Each limit belongs to the band above it: a speed of exactly 5.0 gives 4 particles within 0.6,
// while 4.9 gives 2 within 0.4.
Burst BurstOf(float speed) {
  if (speed < 2.0f) return Burst{0, 0.0f};
  if (speed < 5.0f) return Burst{2, 0.4f};
  if (speed < 8.0f) return Burst{4, 0.6f};
  return Burst{6, 0.8f};
}
// Points scatter over a square, not a disc, because x and y are drawn separately; the height stays
// that of the centre. At speed 6 the callback runs 4 times, each offset lying between -0.6 and
// 0.6. Below 2.0 it doesn't run, so callers emit the centre point themselves.
template <class F>
void ForEachBurstPoint(const V& at, float speed, F&& particle) {
  const Burst b = BurstOf(speed);
  for (i32 i = 0; i < b.count; ++i) {
    const float u = AI_EvalFunc_MATHRandFloat_C(-b.radius, b.radius);
    const float v = AI_EvalFunc_MATHRandFloat_C(-b.radius, b.radius);
    particle(V{at.x + u, at.y + v, at.z});
  }
}

// Whether an emission is due: within the ten seconds from start, with a gap
// from the last emission growing from 0.2 s to 1.0 s.
bool EmissionDue(float start, float lastEmission) {
  const float since = AI_EvalFunc_TIMEGet_C() - start;
  // Written as a negated test so that a NaN time also ends the emission.
  if (!(since < kEmitSpan)) return false;
  // Five seconds after the start the gap is 0.8 * 0.5 + 0.2 = 0.6 s, so particles thin out until
  // the window closes.
  return AI_EvalFunc_TIMEElapsed_C(lastEmission, 0.8f * (since / kEmitSpan) + 0.2f) != 0;
}

void Emit(OBJ_tdst_GameObject* emitter, OBJ_tdst_GameObject* at) {
  const V p = Position(at);
  AI_EvalFunc_GROAddElement_C(emitter, &p, &kZero, &kZero, &kZero, nullptr);
}

// The body and foot emissions share one emitter object but use different spreads, so this has to
// run before each group of Emit calls; otherwise the other's spread and an outdated hero height
// would still apply.
void PrepareEmitter(OBJ_tdst_GameObject* hero, OBJ_tdst_GameObject* emitter, float spread) {
  AI_EvalFunc_GROSetParam_C(emitter, 23, Position(hero).z);
  AI_EvalFunc_GROSetParam_C(emitter, 1, spread);
}

}  // namespace

void Tarvek_fn_ProbeGroundSurface(OBJ_tdst_GameObject* hero, const V* position, i32 force) {
  MOD_ProcFrame frame(hero);
  Tarvek_tdst_Vars* v = Tarvek_Vars(frame.Instance());
  if (!v || (!force && !AI_EvalFunc_TIMEElapsed_C(v->f_GroundProbeTime, 3.0f))) return;
  // A miss stores kNoSurface and still restarts the timer, so without force the next probe waits 3
  // seconds either way.
  v->i_GroundSurface = ProbeSurface(hero, *position, kDown);
  v->f_GroundProbeTime = AI_EvalFunc_TIMEGet_C();
  if (v->b_DebugDisplay) MOD_Report("Tarvek->fn_ProbeGroundSurface", v->i_GroundSurface);
}

void Tarvek_fn_ProbeSurfaceAlongRay(OBJ_tdst_GameObject* hero, const V* origin, const V* ray, i32 force) {
  MOD_ProcFrame frame(hero);
  Tarvek_tdst_Vars* v = Tarvek_Vars(frame.Instance());
  // This probe has its own timer and result, so it neither delays nor overwrites the ground probe.
  if (!v || (!force && !AI_EvalFunc_TIMEElapsed_C(v->f_RayProbeTime, 3.5f))) return;
  v->i_WallSurfaceType = ProbeSurface(hero, *origin, *ray);
  v->f_RayProbeTime = AI_EvalFunc_TIMEGet_C();
  if (v->b_DebugDisplay) MOD_Report("Tarvek->fn_ProbeSurfaceAlongRay", v->i_WallSurfaceType);
}

void Tarvek_fn_SpawnLandingParticles(OBJ_tdst_GameObject* hero, const V* position, float speed) {
  const Refs& refs = Resolve();
  MOD_ProcFrame frame(hero);
  Tarvek_tdst_Vars* v = Tarvek_Vars(frame.Instance());
  // Uses the surface stored by the last ground probe instead of casting here, so a caller that
  // needs the current ground must probe first, with force if the 3 seconds may not have passed.
  if (!v || v->i_GroundSurface == kNoSurface) return;
  OBJ_tdst_GameObject* global = MOD_Object(refs.global);
  const i32 surface = v->i_GroundSurface;
  const V at = *position;
  Global_fn_GenerateEnvironmentParticles(global, 0, surface, &at, &kDown);
  Global_fn_GenerateEnvironmentParticles(global, 2, surface, &at, &kDown);
  // The burst repeats only kind 0; kind 2 is generated once, at the landing point.
  ForEachBurstPoint(at, speed,
                    [&](const V& p) { Global_fn_GenerateEnvironmentParticles(global, 0, surface, &p, &kDown); });
}

void Tarvek_fn_SpawnImpactParticles(OBJ_tdst_GameObject* hero, float speed) {
  const Refs& refs = Resolve();
  MOD_ProcFrame frame(hero);
  // Everything below reads this report, so without ground contact there is nothing to spawn.
  // Unlike the landing, the stored probe result plays no part.
  if (!AI_EvalFunc_COLHasReport_C(hero, kGroundReport)) return;
  const V at = Position(hero);
  // On a surface with this flag a single duplicated object replaces all particles, and the speed
  // has no effect.
  if (AI_EvalFunc_COLGetReportSurfaceFlags_C(hero, kGroundReport) & 0x10) {
    const V above{at.x, at.y, at.z + 0.25f};
    OBJ_tdst_GameObject* copy = AI_EvalFunc_OBJDuplicate_C(MOD_Object(refs.soft), &above, hero);
    if (copy) AI_EvalFunc_OBJMoveToGlobalWorld_C(copy);
    return;
  }
  const i32 surface = AI_EvalFunc_COLGetReportSurfaceType_C(hero, kGroundReport);
  OBJ_tdst_GameObject* other = AI_EvalFunc_COLGetReportOther_C(hero, kGroundReport);
  // With no other object in the report, soft is false and only the environment particles appear.
  const bool soft = other && AI_EvalFunc_OBJTestTypeFlags_C(other, 4u);
  if (surface == kNoSurface) return;
  OBJ_tdst_GameObject* global = MOD_Object(refs.global);
  OBJ_tdst_GameObject* impact = MOD_Object(refs.impact);
  auto particle = [&](const V& p) {
    Global_fn_GenerateEnvironmentParticles(global, 0, surface, &p, &kDown);
    if (!soft) return;
    const V below{p.x, p.y, p.z - 0.5f};
    AI_EvalFunc_GROAddElement_C(impact, &below, &kZero, &kZero, &kZero, nullptr);
  };
  // The centre is emitted at any speed; at speed 6 the burst brings the total to 5 points.
  particle(at);
  ForEachBurstPoint(at, speed, particle);
}

void Tarvek_fn_EmitBodyParticles(OBJ_tdst_GameObject* hero) {
  const Refs& refs = Resolve();
  MOD_ProcFrame frame(hero);
  Tarvek_tdst_Vars* v = Tarvek_Vars(frame.Instance());
  if (!v) return;
  // Each call during one of these actions restarts the window, holding the gap near 0.2 s. Once
  // the action ends or the surface is left, emission carries on, thinning out over ten seconds.
  if (v->b_OnSurface53) {
    for (i32 exertion : {42, 60, 460, 469, 474})
      if (v->i_CurrentAction == exertion) v->f_ExertionTime = AI_EvalFunc_TIMEGet_C();
  }
  if (!EmissionDue(v->f_ExertionTime, v->f_ExertionEmitTime)) return;
  v->f_ExertionEmitTime = AI_EvalFunc_TIMEGet_C();
  const i32 source = AI_EvalFunc_MATHRandInt_C(0, 4);
  // One draw indexes both tables, so a source keeps its partner: index 0 pairs o_Hand1 with
  // o_GlowPart3, while 2 and 3 share o_HeadPoint.
  MOD_tdst_ObjRef* sources[] = {&v->o_Hand1, &v->o_Hand2, &v->o_FxPoint3, &v->o_FxPoint4};
  MOD_tdst_ObjRef* targets[] = {&v->o_GlowPart3, &v->o_GlowPart4, &v->o_HeadPoint, &v->o_HeadPoint};
  OBJ_tdst_GameObject* emitter = MOD_Object(refs.emitter);
  PrepareEmitter(hero, emitter, 0.1f);
  Emit(emitter, sources[source]->Get());
  Emit(emitter, targets[source]->Get());
}

void Tarvek_fn_EmitFootParticles(OBJ_tdst_GameObject* hero) {
  const Refs& refs = Resolve();
  MOD_ProcFrame frame(hero);
  Tarvek_tdst_Vars* v = Tarvek_Vars(frame.Instance());
  // Feet emit only while b_OnSurface53 is clear. The window runs from f_Surface53Time, which is
  // only read here, so this function can't prolong its own emission.
  if (!v || v->b_OnSurface53 || !EmissionDue(v->f_Surface53Time, v->f_FootEmitTime)) return;
  v->f_FootEmitTime = AI_EvalFunc_TIMEGet_C();
  // One foot per emission, picked at random: a draw of 0 takes o_Foot1, anything else o_Foot2.
  OBJ_tdst_GameObject* foot = AI_EvalFunc_MATHRandInt_C(0, 2) ? v->o_Foot2.Get() : v->o_Foot1.Get();
  OBJ_tdst_GameObject* emitter = MOD_Object(refs.emitter);
  PrepareEmitter(hero, emitter, 0.2f);
  Emit(emitter, foot);
}
