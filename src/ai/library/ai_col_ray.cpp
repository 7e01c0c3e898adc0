// Ray casts of scripts: the mode table that picks a caster and its filters,
// the casts against bounding volumes, the read-back of the last hit and of
// the crossed objects, and the free-direction search.
#include <cmath>

#include "ai/library/ai_col.h"
#include "ai/library/ai_col_frame.h"
#include "collision/col/col_ray.h"
#include "collision/col/col_world.h"
#include "engine/obj/obj.h"

using namespace ailib;
using namespace ailib::col;

namespace {

using V = MATH_tdst_Vector;

// Modes 1-5: the surface filters of the collision-object casters.
struct ModeFilters {
  i32 crossing;     // faces sharing a bit with the caster's zone flags are skipped
  i32 skip1000;     // faces with surface flag 0x1000 are skipped
  i32 skip200000;   // faces with surface flag 0x200000 are skipped
};
// The row number is the mode. Row 0 is never read, since CastByMode deals with mode 0 before it
// looks here. Mode 4 applies all three filters, mode 3 only the zone-flag one.
constexpr ModeFilters kModes[6] = {{0, 0, 0}, {1, 1, 0}, {0, 1, 0}, {1, 0, 0}, {1, 1, 1}, {0, 1, 1}};

// One cast of the mode along a unit direction over length. detected: only
// the caster's detection list, never the excluded object, the filter word
// standing for the zone flags of a caster without zones.
OBJ_tdst_GameObject* CastByMode(OBJ_tdst_GameObject* caster, const V* origin, const V* direction, float length,
                                i32 include, i32 exclude, i32 criterion, i32 mode, bool detected, i32 filter,
                                OBJ_tdst_GameObject* excluded) {
  WOR_tdst_World* world = World();
  // The range check guards the index into the six rows of kModes; a bad mode gives the same null
  // as a miss.
  if (!world || mode < 0 || mode > 5) return nullptr;
  const u32 inc = static_cast<u32>(include), exc = static_cast<u32>(exclude);
  // Mode 0 returns before the table is read, so detected, the filter word and the excluded object
  // have no effect on it.
  if (mode == 0) return COL_RayCastVisuals(world, caster, origin, direction, length, inc, exc, criterion, nullptr, 1);
  const ModeFilters& m = kModes[mode];
  if (detected)
    return COL_RayCastDetected(world, caster, origin, direction, length, inc, exc, criterion, static_cast<u32>(filter),
                               excluded, nullptr, 1, m.crossing, m.skip1000, m.skip200000);
  return COL_RayCastZones(world, caster, origin, direction, length, inc, exc, criterion, nullptr, 1, m.crossing,
                          m.skip1000, m.skip200000);
}

// The unit direction and length of a vector; false for the null vector.
bool Split(const V* vector, V* unit, float* length) {
  *length = MATH_NormVector(vector);
  // Written as a negation so that a NaN length fails as well as zero. unit stays unset then, so
  // callers must not read it after false.
  if (!(*length > 0.0f)) return false;
  MATH_ScaleVector(unit, vector, 1.0f / *length);
  return true;
}

V RotateZ(const V& v, float angle) {
  const float c = std::cos(angle), s = std::sin(angle);
  return V{v.x * c - v.y * s, v.x * s + v.y * c, v.z};
}

// Right-handed rotation of v about the unit axis.
V RotateAbout(const V& v, const V& axis, float angle) {
  // Rodrigues' rotation formula, which holds only for an axis of length 1.
  const float c = std::cos(angle), s = std::sin(angle);
  V cross;
  MATH_CrossProduct(&cross, &axis, &v);
  const float dot = MATH_DotProduct(&axis, &v);
  return V{v.x * c + cross.x * s + axis.x * dot * (1.0f - c), v.y * c + cross.y * s + axis.y * dot * (1.0f - c),
           v.z * c + cross.z * s + axis.z * dot * (1.0f - c)};
}

// Rounds to one decimal: 0.7071 becomes 0.7. In the default rounding mode ties go to the even
// digit, so 0.25 becomes 0.2.
float Tenth(float x) { return std::nearbyint(x * 10.0f) / 10.0f; }
V Tenths(const V& v) { return V{Tenth(v.x), Tenth(v.y), Tenth(v.z)}; }

}  // namespace

// The vector gives both direction and reach: (0,3,4) casts 5 units along (0,0.6,0.8). A null
// vector returns null without a cast.
OBJ_tdst_GameObject* AI_EvalFunc_COLRayCast_C(OBJ_tdst_GameObject* caster, const V* origin, const V* direction,
                                              i32 include, i32 exclude, i32 criterion, i32 mode) {
  V unit;
  float length;
  if (!Split(direction, &unit, &length)) return nullptr;
  return CastByMode(caster, origin, &unit, length, include, exclude, criterion, mode, false, 0, nullptr);
}

// The direction is passed on as it is, with the reach given apart. CastByMode expects a unit
// vector, and this path doesn't make it one.
OBJ_tdst_GameObject* AI_EvalFunc_COLRayCastDir_C(OBJ_tdst_GameObject* caster, const V* origin, const V* direction,
                                                 float length, i32 include, i32 exclude, i32 criterion, i32 mode) {
  return CastByMode(caster, origin, direction, length, include, exclude, criterion, mode, false, 0, nullptr);
}

OBJ_tdst_GameObject* AI_EvalFunc_COLRayCastEx_C(OBJ_tdst_GameObject* caster, const V* origin, const V* direction,
                                                i32 include, i32 exclude, i32 criterion, i32 mode, i32 filter,
                                                OBJ_tdst_GameObject* excluded) {
  V unit;
  float length;
  if (!Split(direction, &unit, &length)) return nullptr;
  return CastByMode(caster, origin, &unit, length, include, exclude, criterion, mode, true, filter, excluded);
}

OBJ_tdst_GameObject* AI_EvalFunc_COLRayCastDirEx_C(OBJ_tdst_GameObject* caster, const V* origin, const V* direction,
                                                   float length, i32 include, i32 exclude, i32 criterion, i32 mode,
                                                   i32 filter, OBJ_tdst_GameObject* excluded) {
  return CastByMode(caster, origin, direction, length, include, exclude, criterion, mode, true, filter, excluded);
}

namespace {

// Picks among the world's active objects. COL_PickObjectByBV takes the distance by pointer, so it
// gets a local copy, and whatever it may write there is dropped.
OBJ_tdst_GameObject* PickByVolume(const V* origin, const V* direction, float length, i32 include, i32 exclude,
                                  i32 criterion) {
  WOR_tdst_World* world = World();
  if (!world) return nullptr;
  float distance = length;
  return COL_PickObjectByBV(&world->st_ActiveObjects, origin, direction, &distance, static_cast<u32>(include),
                            static_cast<u32>(exclude), criterion, 1);
}

}  // namespace

// Serves the COLRayCastBVVector handler; the COLRayCastBV handler goes straight to PickByVolume
// with a separate length. The object argument is unused.
OBJ_tdst_GameObject* AI_EvalFunc_COLRayCastBV_C(OBJ_tdst_GameObject*, const V* origin, const V* direction,
                                                i32 include, i32 exclude, i32 criterion) {
  V unit;
  float length;
  if (!Split(direction, &unit, &length)) return nullptr;
  return PickByVolume(origin, &unit, length, include, exclude, criterion);
}

void AI_EvalFunc_COLGetRayHitPoint_C(OBJ_tdst_GameObject*, V* out) {
  *out = World() ? World()->st_RayResult.st_Point : kNull;
}

void AI_EvalFunc_COLGetRayHitNormal_C(OBJ_tdst_GameObject*, V* out) {
  *out = World() ? World()->st_RayResult.st_Normal : kNull;
}

// Looks for a direction in which a visual ray as long as the wanted vector hits nothing. Each of
// 17 candidates is cast from the origin in turn, and the first whose end point is also clear from
// the caster's position wins. Failing that, the first candidate clear from the origin is taken.
// out receives the direction times the length.
void AI_COLFindFreeDirection(OBJ_tdst_GameObject* caster, const V* origin, const V* direction, i32 include,
                             i32 exclude, i32 criterion, i32 skip, i32* flags, V* out) {
  // Bits left in flags: 0x10 alone means clear from both places, 0x10 with 0x20 clear from the
  // origin only, neither means nothing found. The other bits are kept, so flags must hold a value
  // on entry.
  constexpr i32 kFound = 0x10, kFromOriginOnly = 0x20;
  constexpr float kPi = 3.14159265358979f;
  *out = kNull;
  V u;
  float length;
  WOR_tdst_World* world = World();
  if (!world || !caster || !caster->pst_Matrix || !Split(direction, &u, &length)) {
    *flags &= ~(kFound | kFromOriginOnly);
    return;
  }
  // The order is the preference: 45 degrees to either side, then 90, then 135, and straight back
  // last.
  const float angles[7] = {kPi / 4, -kPi / 4, kPi / 2, -kPi / 2, 3 * kPi / 4, -3 * kPi / 4, kPi};
  V d[17];
  d[0] = u;
  for (int k = 0; k < 7; ++k) d[1 + k] = RotateZ(u, angles[k]);
  // The same fan again, flattened to z = 0. The loop restores unit length, so (0.6,0,0.8) ends up
  // as (1,0,0). For a u along z these eight vectors are null and get skipped.
  d[8] = V{u.x, u.y, 0.0f};
  for (int k = 0; k < 7; ++k) d[9 + k] = RotateZ(d[8], angles[k]);
  d[16] = RotateAbout(V{1.0f, 0.0f, 0.0f}, u, 1.4707963f);

  const V o = Tenths(*origin);
  const V from = OBJ_pst_GetAbsoluteMatrix(caster)->T;
  const u32 inc = static_cast<u32>(include), exc = static_cast<u32>(exclude);
  bool free[17] = {};
  for (int i = 0; i < 17; ++i) {
    // A candidate without a horizontal part has no direction: never free.
    if (!(MATH_NormVector(&d[i]) > 0.0f)) continue;
    MATH_NormalizeVector(&d[i], &d[i]);
    V r;
    // r keeps the exact vector for the result before d[i] is rounded for the cast. Length 10 at 45
    // degrees in the horizontal plane gives r = (7.07,7.07,0), while the ray runs along
    // (0.7,0.7,0).
    MATH_ScaleVector(&r, &d[i], length);
    d[i] = Tenths(d[i]);
    if (COL_RayCastVisuals(world, caster, &o, &d[i], length, inc, exc, criterion, nullptr, skip != 0)) continue;
    free[i] = true;
    // Vector from the caster's position to the candidate's end point. The origin may lie away from
    // the caster, so a way that is clear from one can be blocked from the other.
    V end{o.x + r.x - from.x, o.y + r.y - from.y, o.z + r.z - from.z};
    V unit;
    float span;
    // If the end point coincides with the caster's position there is no ray to cast; Split returns
    // false and the candidate counts as unblocked.
    const bool blocked = Split(&end, &unit, &span) &&
                         COL_RayCastVisuals(world, caster, &from, &unit, span, inc, exc, criterion, nullptr, skip != 0);
    if (!blocked) {
      *flags = (*flags | kFound) & ~kFromOriginOnly;
      *out = r;
      return;
    }
  }
  for (int i = 0; i < 17; ++i) {
    if (!free[i]) continue;
    // d[i] is already rounded here, so the result can differ a little from r: (7,7,0) instead of
    // (7.07,7.07,0) in the example above.
    MATH_ScaleVector(out, &d[i], length);
    *flags |= kFound | kFromOriginOnly;
    return;
  }
  *flags &= ~(kFound | kFromOriginOnly);
  // A failed search still fills out with the last candidate, so callers must go by bit 0x10. After
  // bad input, by contrast, out is the null vector.
  MATH_ScaleVector(out, &d[16], length);
}

// ---------------------------------------------------------------------------
// Handlers

H(COLRayCast) {
  const i32 mode = AI_TakeInt();
  const Criterion c = TakeCriterion();
  const V direction = TakeVector();
  const V origin = TakeVector();
  PushObject(AI_EvalFunc_COLRayCast_C(TakeApplied(), &origin, &direction, static_cast<i32>(c.include),
                                      static_cast<i32>(c.exclude), c.number, mode));
  return Next(node);
}
H(COLRayCastDir) {
  const i32 mode = AI_TakeInt();
  const Criterion c = TakeCriterion();
  const float length = AI_TakeFloat();
  const V direction = TakeVector();
  const V origin = TakeVector();
  PushObject(AI_EvalFunc_COLRayCastDir_C(TakeApplied(), &origin, &direction, length, static_cast<i32>(c.include),
                                         static_cast<i32>(c.exclude), c.number, mode));
  return Next(node);
}
H(COLRayCastEx) {
  OBJ_tdst_GameObject* excluded = TakeObject();
  const i32 filter = AI_TakeInt();
  const i32 mode = AI_TakeInt();
  const Criterion c = TakeCriterion();
  const V direction = TakeVector();
  const V origin = TakeVector();
  PushObject(AI_EvalFunc_COLRayCastEx_C(TakeApplied(), &origin, &direction, static_cast<i32>(c.include),
                                        static_cast<i32>(c.exclude), c.number, mode, filter, excluded));
  return Next(node);
}
H(COLRayCastDirEx) {
  OBJ_tdst_GameObject* excluded = TakeObject();
  const i32 filter = AI_TakeInt();
  const i32 mode = AI_TakeInt();
  const Criterion c = TakeCriterion();
  const float length = AI_TakeFloat();
  const V direction = TakeVector();
  const V origin = TakeVector();
  PushObject(AI_EvalFunc_COLRayCastDirEx_C(TakeApplied(), &origin, &direction, length, static_cast<i32>(c.include),
                                           static_cast<i32>(c.exclude), c.number, mode, filter, excluded));
  return Next(node);
}
H(COLRayCastBV) {
  const Criterion c = TakeCriterion();
  const float length = AI_TakeFloat();
  const V direction = TakeVector();
  const V origin = TakeVector();
  // The object is taken only to consume the argument. Unlike COLRayCastBVVector, this handler
  // passes the direction on without normalising it.
  TakeApplied();
  PushObject(PickByVolume(&origin, &direction, length, static_cast<i32>(c.include), static_cast<i32>(c.exclude),
                          c.number));
  return Next(node);
}
H(COLRayCastBVVector) {
  const Criterion c = TakeCriterion();
  const V direction = TakeVector();
  const V origin = TakeVector();
  PushObject(AI_EvalFunc_COLRayCastBV_C(TakeApplied(), &origin, &direction, static_cast<i32>(c.include),
                                        static_cast<i32>(c.exclude), c.number));
  return Next(node);
}
H(COLGetRayHitPoint) {
  V v;
  AI_EvalFunc_COLGetRayHitPoint_C(TakeApplied(), &v);
  PushVector(v);
  return Next(node);
}
H(COLGetRayHitNormal) {
  V v;
  AI_EvalFunc_COLGetRayHitNormal_C(TakeApplied(), &v);
  PushVector(v);
  return Next(node);
}
H(COLGetCrossedCount) {
  TakeApplied();
  // Capped like the index test in COLGetCrossedObject, so the indices accepted there run from 0 to
  // this count minus 1.
  AI_PushInt(World() ? static_cast<i32>(std::min(World()->st_Crossed.ul_Count, COL_C_CrossedMax)) : 0);
  return Next(node);
}
H(COLGetCrossedObject) {
  const i32 index = AI_TakeInt();
  TakeApplied();
  WOR_tdst_World* world = World();
  OBJ_tdst_GameObject* o = nullptr;
  // The sign is tested before the cast, which would turn -1 into 4294967295. An index outside the
  // list pushes a null object.
  if (world && index >= 0 && static_cast<u32>(index) < std::min(world->st_Crossed.ul_Count, COL_C_CrossedMax))
    o = world->st_Crossed.apst_Objects[index];
  PushObject(o);
  return Next(node);
}
H(COLFindFreeDirection) {
  u8* flagsRef = TakeRefOf(4);
  const i32 skip = AI_TakeInt();
  const Criterion c = TakeCriterion();
  const V direction = TakeVector();
  const V origin = TakeVector();
  i32 flags = 0;
  // The script's variable is read first so that its other bits survive the write-back. Without a
  // variable the search runs with flags at 0, and only the vector reaches the script.
  if (flagsRef) std::memcpy(&flags, flagsRef, 4);
  V out;
  AI_COLFindFreeDirection(TakeApplied(), &origin, &direction, static_cast<i32>(c.include), static_cast<i32>(c.exclude),
                          c.number, skip, &flags, &out);
  WriteInt(flagsRef, flags);
  PushVector(out);
  return Next(node);
}
