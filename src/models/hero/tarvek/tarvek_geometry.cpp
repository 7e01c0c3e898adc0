// Small helpers of the hero model: plane intersections and projections,
// directions snapped to an object's axes, guarded arithmetic that reports
// bad input, probes of the collision world for room around a point, and a
// few movement helpers.
#include <algorithm>
#include <cmath>

#include "ai/library/ai_act.h"
#include "ai/library/ai_col.h"
#include "ai/library/ai_dyn.h"
#include "ai/library/ai_math.h"
#include "ai/library/ai_mdf.h"
#include "ai/library/ai_obj.h"
#include "ai/library/ai_time.h"
#include "models/runtime/models.h"
#include "models/hero/tarvek/tarvek.h"
#include "models/hero/tarvek/tarvek_math.h"
#include "models/hero/tarvek/tarvek_vars.h"

namespace {

using V = MATH_tdst_Vector;

constexpr V kMarker{100000.0f, 100000.0f, 100000.0f};  // no intersection
constexpr V kZero{0.0f, 0.0f, 0.0f};
constexpr V kUp{0.0f, 0.0f, 1.0f};
// The probe object owns the rays, and the hero object is handed over separately so that the rays
// pass through him.
constexpr u32 kProbeObject = 0x330057fdu;
constexpr u32 kHeroObject = 0xcc000431u;

using tarvek::Add;
using tarvek::CobNear;
using tarvek::Dot;
using tarvek::Scale;
using tarvek::Sub;

// The point at t of a-b when the plane through p with normal n meets the line
// a-b; false when the line runs parallel to the plane.
bool PlaneParameter(const V& p, const V& n, const V& a, const V& b, float* t) {
  // The normal need not be unit length, since its length cancels in the division. For a at z = 0,
  // b at z = 4 and a level plane at z = 1, d is 4 and t is 0.25. On a false return t is not
  // written.
  const float d = Dot(Sub(b, a), n);
  if (AI_EvalFunc_MATHIsZero_C(d)) return false;
  *t = Dot(Sub(p, a), n) / d;
  return true;
}

// t is not clamped: 1.5 gives a point half a length beyond b. The line version below depends on
// that.
V Between(const V& a, const V& b, float t) { return Add(Scale(a, 1.0f - t), Scale(b, t)); }

// The references of the room probes, resolved once per world load.
struct Probes {
  OBJ_tdst_GameObject* probe;
  OBJ_tdst_GameObject* hero;
};
// The handles are kept between calls, but the pointers are looked up again each time, so a caller
// should not hold on to them across frames.
Probes ProbeObjects() {
  static MOD_tdst_ProcStamp stamp;
  static u32 probe = 0, hero = 0;
  if (stamp.MustResolve()) {
    probe = MOD_ResolveObject(kProbeObject);
    hero = MOD_ResolveObject(kHeroObject);
  }
  return Probes{MOD_Object(probe), MOD_Object(hero)};
}

// A ray of the probe object filtered by the hero's zone flags, never hitting
// the hero.
bool ProbeHits(OBJ_tdst_GameObject* hero, const V& origin, const V& ray) {
  const Probes p = ProbeObjects();
  return AI_EvalFunc_COLRayCastEx_C(p.probe, &origin, &ray, -1, 0, 0, 1, AI_EvalFunc_COLGetZDEFlags_C(hero), p.hero) !=
         nullptr;
}

}  // namespace

// Opens the file's own probe to the other sources of the hero model.
bool tarvek::ExtendedRayHits(OBJ_tdst_GameObject* hero, const V& origin, const V& ray) {
  return ProbeHits(hero, origin, ray);
}

// Both ends count as part of the segment. A miss gives the far marker point, not a zero vector, so
// callers have to compare with the marker before using the result.
void Tarvek_fn_vIntersectSegmentWithPlane(OBJ_tdst_GameObject* hero, const V* p, const V* n, const V* a, const V* b,
                                          V* out) {
  MOD_ProcFrame frame(hero);
  float t = 0.0f;
  *out = PlaneParameter(*p, *n, *a, *b, &t) && t >= 0.0f && t <= 1.0f ? Between(*a, *b, t) : kMarker;
}

// Same as the segment version without the range test. For a segment from z = 0 to z = 4 and a
// level plane at z = 5, t is 1.25: the segment version gives the marker, this one the point at z =
// 5.
void Tarvek_fn_vIntersectLineWithPlane(OBJ_tdst_GameObject* hero, const V* p, const V* n, const V* a, const V* b,
                                       V* out) {
  MOD_ProcFrame frame(hero);
  float t = 0.0f;
  *out = PlaneParameter(*p, *n, *a, *b, &t) ? Between(*a, *b, t) : kMarker;
}

// The plane passes through the origin, as just its normal is given. The point moves along d until
// its part along n is gone: point (1, 2, 5) with n = (0, 0, 1) and d = (0, 0, -1) has m = -1 and
// ends at (1, 2, 0).
void Tarvek_fn_vProjectOnPlaneAlong(OBJ_tdst_GameObject* hero, const V* p, const V* n, const V* d, V* out) {
  MOD_ProcFrame frame(hero);
  const V point = *p;
  // Along the normal itself the divisor is 1 (+0 and -0 compare equal).
  const float m = d->x == n->x && d->y == n->y && d->z == n->z ? 1.0f : Dot(*n, *d);
  // A direction lying in the plane can never reach it, so the point comes back unchanged instead
  // of being divided by zero.
  if (m == 0.0f) {
    *out = point;
    return;
  }
  *out = Add(point, Scale(*d, -Dot(point, *n) / m));
}

void Tarvek_fn_vGetHorizontalPerpendicular(OBJ_tdst_GameObject* hero, V* a, V* b, V* out) {
  MOD_ProcFrame frame(hero);
  // The caller's own vectors are flattened here, so a and b come back with z = 0.
  a->z = 0.0f;
  b->z = 0.0f;
  V axis = kUp, turned;
  const V chord = Sub(*b, *a);
  // The quarter turn puts the result on a fixed side of the chord; swapping a and b gives the
  // opposite direction.
  AI_EvalFunc_MATHVecRotate_C(&chord, &axis, -1.5707964f, &turned);
  AI_EvalFunc_MATHVecNormalize_C(&turned, out);
}

// Splits the circle round the object's z axis into four quarters centred on its sight, its x axis
// and their opposites. An angle of 1.0 gives minus the x axis, -1.0 the x axis and 3.0 the
// reversed sight. The caller's direction is normalised in place.
void Tarvek_fn_vSnapDirToObjectAxes(OBJ_tdst_GameObject* hero, OBJ_tdst_GameObject* object, V* direction, V* out) {
  MOD_ProcFrame frame(hero);
  constexpr float kQuarter = 0.785398f, kThreeQuarters = 2.356194f;
  AI_EvalFunc_MATHVecNormalizeXY_C(direction);
  V sight, xAxis, zAxis;
  AI_EvalFunc_OBJGetSight_C(object, &sight);
  AI_EvalFunc_OBJGetHorizontal_C(object, &xAxis);
  AI_EvalFunc_OBJGetBanking_C(object, &zAxis);
  const float b = AI_EvalFunc_MATHVecAngleSigned_C(direction, &sight, &zAxis);
  if (std::fabs(b) < kQuarter)
    *out = sight;
  else if (b > kQuarter && b < kThreeQuarters)
    *out = Scale(xAxis, -1.0f);
  else if (b > -kThreeQuarters && b < -kQuarter)
    *out = xAxis;
  else
    *out = Scale(sight, -1.0f);
}

void Tarvek_fn_bIsWithinBox(OBJ_tdst_GameObject* hero, const V* a, const V* b, const V* halfSize, i32* out) {
  MOD_ProcFrame frame(hero);
  // The test runs along the world axes and includes the faces: a half size of 0.5 accepts
  // differences from -0.5 to 0.5. A coordinate that is not a number fails the comparison and gives
  // 0.
  const V d = Sub(*a, *b);
  *out = std::fabs(d.x) <= halfSize->x && std::fabs(d.y) <= halfSize->y && std::fabs(d.z) <= halfSize->z ? 1 : 0;
}

void Tarvek_fn_fGetCoefNormWithBoundary(OBJ_tdst_GameObject* hero, float coef, float min, float max, float* out) {
  MOD_ProcFrame frame(hero);
  *out = 0.0f;
  // Written as a negated range so that a value that is not a number is reported too. On both
  // failures the result stays 0, even when 0 lies outside min and max. A valid 0.25 between 2 and
  // 10 gives 4.
  if (!(coef >= 0.0f && coef <= 1.0f)) {
    MOD_Report("Tarvek->fn_fGetCoefNormWithBoundary : f_NormCoef is not normalised");
    return;
  }
  if (min > max) {
    MOD_Report("Tarvek->fn_fGetCoefNormWithBoundary : f_Min > f_Max");
    return;
  }
  *out = min + coef * (max - min);
}

void Tarvek_fn_fGetTimeToTravelAtSpeed(OBJ_tdst_GameObject* hero, float distance, float speed, float* out) {
  MOD_ProcFrame frame(hero);
  *out = 0.0f;
  if (distance < 0.0f) {
    MOD_Report("Tarvek->fn_fGetTimeToTravelAtSpeed : f_Distance is < 0");
    return;
  }
  // The lower limit keeps the division from blowing up and also turns away negative speeds and
  // values that are not numbers. Failure gives 0, the same as a distance of 0. Six units at speed
  // 3 take 2.
  if (!(speed >= 0.001f)) {
    MOD_Report("Tarvek->fn_fGetTimeToTravelAtSpeed : f_Speed is < 0.001");
    return;
  }
  *out = distance / speed;
}

void Tarvek_fn_fGetProximityCoef(OBJ_tdst_GameObject* hero, OBJ_tdst_GameObject* object, float* out) {
  MOD_ProcFrame frame(hero);
  // The rope's length, held between 3 and 10, is the upper limit for the distance, so the result
  // runs from 0.3 to 1.0. With a length of 6, a distance of 4.5 gives 0.45 and one of 8 gives 0.6;
  // a rope of 3 or less gives 0.3 at any distance.
  const float size = AI_EvalFunc_MATHClamp_C(AI_EvalFunc_MDFRopeGetLength_C(object), 3.0f, 10.0f);
  V from, to;
  AI_EvalFunc_OBJGetPosition_C(hero, &from);
  AI_EvalFunc_OBJGetPosition_C(object, &to);
  const V d = Sub(to, from);
  const float distance = MATH_NormVector(&d);
  *out = std::min(std::max(distance, 3.0f), size) / 10.0f;
}

void Tarvek_fn_vFindFreeDirection(OBJ_tdst_GameObject* hero, const V* position, V* direction, const V* up, V* out) {
  MOD_ProcFrame frame(hero);
  V side;
  // Has to be computed before direction is stretched to 1.2 below; afterwards the sideways offset
  // of the rays would grow from 0.35 to 0.42 for a level unit direction.
  MATH_CrossProduct(&side, direction, &kUp);
  const V high = Add(*position, Scale(*up, 1.8f)), low = Add(*position, Scale(*up, 0.2f));
  const V offset = Scale(side, 0.35f);
  // Four starts, near the head and near the feet on either side, stand for the body. One hit is
  // enough to rule a direction out.
  const V origins[4] = {Add(high, offset), Sub(high, offset), Add(low, offset), Sub(low, offset)};
  auto blocked = [&](const V& ray) {
    for (const V& o : origins)
      if (ProbeHits(hero, o, ray)) return true;
    return false;
  };
  AI_EvalFunc_MATHVecSetNorm_C(direction, 1.2f);
  // The given direction is tried first and its opposite second. If both are blocked the result is
  // zero, which callers must test for, and direction is left reversed and 1.2 long; otherwise
  // direction comes back unit length.
  if (blocked(*direction)) {
    *direction = Scale(*direction, -1.0f);
    if (blocked(*direction)) {
      *out = kZero;
      return;
    }
  }
  AI_EvalFunc_MATHVecNormalize_C(direction, direction);
  *out = *direction;
}

void Tarvek_fn_bHasStandingRoom(OBJ_tdst_GameObject* hero, const V* position, i32* out) {
  MOD_ProcFrame frame(hero);
  // The space is tested round a point 0.6 up with radius 0.4, then by a ray from there that ends
  // 1.8 above the position.
  const V point = Add(*position, V{0.0f, 0.0f, 0.6f});
  const V ray{0.0f, 0.0f, 1.2f};
  *out = !CobNear(hero, point, 0.4f) && !AI_EvalFunc_COLRayCast_C(hero, &point, &ray, -1, 0, 0, 1) ? 1 : 0;
}

void Tarvek_fn_bHasShoulderRoom(OBJ_tdst_GameObject* hero, const V* position, const V* direction, i32* out) {
  MOD_ProcFrame frame(hero);
  V xAxis;
  AI_EvalFunc_OBJGetHorizontal_C(hero, &xAxis);
  // For a unit direction the two rays start 0.2 ahead of the position and run back to 0.4 behind
  // it, 0.8 up and 0.48 to each side. The sides come from the hero's current x axis, not from
  // direction, and both rays must be clear.
  const V centre = Add(Add(*position, Scale(*direction, 0.2f)), V{0.0f, 0.0f, 0.8f});
  const V ray = Scale(*direction, -0.6f);
  const V first = Add(centre, Scale(xAxis, 0.48f)), second = Sub(centre, Scale(xAxis, 0.48f));
  *out = !AI_EvalFunc_COLRayCast_C(hero, &first, &ray, -1, 0, 0, 1) &&
                 !AI_EvalFunc_COLRayCast_C(hero, &second, &ray, -1, 0, 0, 1)
             ? 1
             : 0;
}

// With a unit direction the tested sphere covers from 0.3 to 0.9 ahead of the position.
void Tarvek_fn_bHasRoomAhead(OBJ_tdst_GameObject* hero, const V* position, const V* direction, i32* out) {
  MOD_ProcFrame frame(hero);
  *out = CobNear(hero, Add(*position, Scale(*direction, 0.6f)), 0.3f) ? 0 : 1;
}

void Tarvek_fn_SlideToTarget(OBJ_tdst_GameObject* hero, float rate) {
  MOD_ProcFrame frame(hero);
  Tarvek_tdst_Vars* v = Tarvek_Vars(frame.Instance());
  if (!v || AI_EvalFunc_ACTGetActionItem_C(hero) != 0) return;
  const V target = v->av_StepPosition[0];
  // The share of the remaining way covered in this call: rate 5 at dt = 0.02 closes a tenth of it.
  // The cap at 1 stops a long frame from overshooting the target.
  const float k = std::min(AI_EvalFunc_TIMEGetDt_C() * rate, 1.0f);
  // A target or rate that is not a number never reaches the hero's position.
  if (!MATH_IsFiniteVector(&target) || !std::isfinite(k)) return;
  V position;
  AI_EvalFunc_OBJGetPosition_C(hero, &position);
  position.x = AI_EvalFunc_MATHLerp_C(position.x, target.x, k);
  position.y = AI_EvalFunc_MATHLerp_C(position.y, target.y, k);
  // Outside action 405 the height is left to whatever else moves the hero.
  if (v->i_CurrentAction == 405) position.z = AI_EvalFunc_MATHLerp_C(position.z, target.z, k);
  AI_EvalFunc_OBJSetPosition_C(hero, &position);
}

void Tarvek_fn_SetRandomHorizontalSpeed(OBJ_tdst_GameObject* hero, float verticalSpeed, float horizontalSpeed) {
  MOD_ProcFrame frame(hero);
  V axis = kUp, speed;
  const V flat{horizontalSpeed, 0.0f, 0.0f};
  AI_EvalFunc_MATHVecRotate_C(&flat, &axis, AI_EvalFunc_MATHRandFloat_C(0.0f, 6.283185f), &speed);
  // Set after the rotation, which works on a level vector. The whole speed is replaced, so what
  // the hero had before is lost.
  speed.z = verticalSpeed;
  AI_EvalFunc_DYNSetSpeed_C(hero, &speed);
}

void Tarvek_fn_AttachToPlatform(OBJ_tdst_GameObject* hero, OBJ_tdst_GameObject* object) {
  MOD_ProcFrame frame(hero);
  constexpr u32 kCarries = 1, kNoCarry = 16;
  // Flag 1 is required and flag 16 overrules it. A null or unsuitable object means letting go of
  // the present father, so passing null is the way to detach.
  if (object && AI_EvalFunc_OBJTestTypeFlags_C(object, kCarries) && !AI_EvalFunc_OBJTestTypeFlags_C(object, kNoCarry)) {
    AI_EvalFunc_OBJSetFather_C(hero, object);
    return;
  }
  if (AI_EvalFunc_OBJGetFather_C(hero)) AI_EvalFunc_OBJDetachFather_C(hero);
}

void Tarvek_fn_SnapHeightToInteractionObject(OBJ_tdst_GameObject* hero) {
  MOD_ProcFrame frame(hero);
  Tarvek_tdst_Vars* v = Tarvek_Vars(frame.Instance());
  OBJ_tdst_GameObject* object = v ? v->o_InteractionObject.Get() : nullptr;
  if (!object) return;
  V from, base, local, back;
  AI_EvalFunc_OBJGetPosition_C(hero, &from);
  AI_EvalFunc_OBJGetPosition_C(object, &base);
  // The height is snapped in the object's own axes, so the steps of 0.5 stay fixed to it when it
  // is tilted or has moved. The local x and y are kept.
  const V offset = Sub(from, base);
  AI_EvalFunc_MATHGlobalToLocal_C(object, &offset, &local);
  local.z = AI_EvalFunc_MATHSnap_C(local.z, 0.5f);
  AI_EvalFunc_MATHLocalToGlobal_C(object, &local, &back);
  const V position = Add(base, back);
  AI_EvalFunc_OBJSetPosition_C(hero, &position);
}
