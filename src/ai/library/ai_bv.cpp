// The applied object's bounding volume for scripts: its size, its box
// corners and a random point inside it.
#include "ai/library/ai_bv.h"

#include <algorithm>

#include "ai/library/ai_frame.h"
#include "engine/obj/obj.h"
#include "platform/crt.h"

using namespace ailib;

namespace {

// Folds a null object and an object without a volume into one null result, so callers test a
// single pointer. The object keeps ownership.
OBJ_tdst_BV* BVOf(OBJ_tdst_GameObject* o) { return o ? o->pst_BV.get() : nullptr; }

bool IsBox(const OBJ_tdst_BV* bv) { return OBJ_BV_GetType(bv) == OBJ_C_BV_AABBox; }

// Sphere and cylinder keep the radius in the working maximum's place.
float RadiusOf(const OBJ_tdst_BV* bv) { return bv->st_Max.x; }

// Maps a draw of 0 to 0.0 and a draw of 32767 to 1.0, so both ends of a range can be reached.
float Fraction() { return static_cast<float>(plat::Rand()) / 32767.0f; }

}  // namespace

float AI_EvalFunc_COLGetBVRadius_C(OBJ_tdst_GameObject* object) {
  OBJ_tdst_BV* bv = BVOf(object);
  if (!bv) return 0.0f;
  if (!IsBox(bv)) return RadiusOf(bv);
  const MATH_tdst_Vector& a = bv->st_Min;
  const MATH_tdst_Vector& b = bv->st_Max;
  // Half of the longest side: a box from (-1,-1,0) to (1,1,4) has sides 2, 2 and 4 and gives 2.
  // The corners lie further out than this.
  return std::max({b.x - a.x, b.y - a.y, b.z - a.z}) * 0.5f;
}

void AI_EvalFunc_COLGetBVMin_C(OBJ_tdst_GameObject* object, MATH_tdst_Vector* out) {
  OBJ_tdst_BV* bv = BVOf(object);
  if (!bv) {
    *out = MATH_tdst_Vector{0.0f, 0.0f, 0.0f};
  } else if (IsBox(bv)) {
    *out = bv->st_BoxMin;
  } else {
    // Sphere and cylinder both answer with a cube of half-side r about the origin; a cylinder's
    // height plays no part.
    const float r = RadiusOf(bv);
    *out = MATH_tdst_Vector{-r, -r, -r};
  }
}

void AI_EvalFunc_COLGetBVMax_C(OBJ_tdst_GameObject* object, MATH_tdst_Vector* out) {
  OBJ_tdst_BV* bv = BVOf(object);
  if (!bv) {
    *out = MATH_tdst_Vector{0.0f, 0.0f, 0.0f};
  } else if (IsBox(bv)) {
    *out = bv->st_BoxMax;
  } else {
    const float r = RadiusOf(bv);
    *out = MATH_tdst_Vector{r, r, r};
  }
}

// Box: a point of the working box at the object's position, at half height
// with middle set. Sphere or cylinder: a point of the square around the
// centre at the centre's height (a third value is drawn without middle).
void AI_COLGetBVRandomPoint(OBJ_tdst_GameObject* object, i32 middle, MATH_tdst_Vector* out) {
  OBJ_tdst_BV* bv = BVOf(object);
  // A volume implies an object, so the matrix test comes second and never reads through a null
  // object.
  if (!bv || !object->pst_Matrix) {
    *out = MATH_tdst_Vector{0.0f, 0.0f, 0.0f};
    return;
  }
  const MATH_tdst_Matrix* m = OBJ_pst_GetAbsoluteMatrix(object);
  if (IsBox(bv)) {
    MATH_tdst_Vector lo, hi;
    // Only the translation is added, so the box stays aligned to the world axes however the object
    // is turned.
    MATH_AddVector(&lo, &bv->st_Min, &m->T);
    MATH_AddVector(&hi, &bv->st_Max, &m->T);
    out->x = lo.x + (hi.x - lo.x) * Fraction();
    out->y = lo.y + (hi.y - lo.y) * Fraction();
    out->z = lo.z + (hi.z - lo.z) * (middle ? 0.5f : Fraction());
    return;
  }
  MATH_tdst_Vector c;
  // For these shapes the working minimum is the centre in the object's own space, so it goes
  // through the matrix, without its scale.
  MATH_TransformVertexNoScale(&c, m, &bv->st_Min);
  const float r = RadiusOf(bv);
  // With c.x = 10, r = 2 and a fraction of 0.25 this gives 9. Points near the square's corners are
  // further than r from the centre.
  out->x = (c.x - r) + 2.0f * r * Fraction();
  out->y = (c.y - r) + 2.0f * r * Fraction();
  // The value is thrown away, but the draw keeps the random sequence in step with the box case:
  // three draws without middle, two with it.
  if (!middle) Fraction();
  out->z = c.z;
}

#define H(name) AI_tdst_Node* AI_EvalFunc_##name(AI_tdst_Node* node)

H(COLGetBVRadius) {
  AI_PushFloat(AI_EvalFunc_COLGetBVRadius_C(TakeApplied()));
  return Next(node);
}
// Same as the radius above, except that a box answers with half its shortest side.
H(COLGetBVMinRadius) {
  OBJ_tdst_BV* bv = BVOf(TakeApplied());
  float r = 0.0f;
  if (bv && !IsBox(bv)) {
    r = RadiusOf(bv);
  } else if (bv) {
    const MATH_tdst_Vector& a = bv->st_Min;
    const MATH_tdst_Vector& b = bv->st_Max;
    r = std::min({b.x - a.x, b.y - a.y, b.z - a.z}) * 0.5f;
  }
  AI_PushFloat(r);
  return Next(node);
}
H(COLGetBVMin) {
  MATH_tdst_Vector v;
  AI_EvalFunc_COLGetBVMin_C(TakeApplied(), &v);
  PushVector(v);
  return Next(node);
}
H(COLGetBVMax) {
  MATH_tdst_Vector v;
  AI_EvalFunc_COLGetBVMax_C(TakeApplied(), &v);
  PushVector(v);
  return Next(node);
}
H(COLSetBVMin) {
  // The vector lies on top of the stack and must come off before the applied object is taken.
  const MATH_tdst_Vector v = TakeVector();
  OBJ_tdst_BV* bv = BVOf(TakeApplied());
  // Both copies are written, because COLGetBVMin reads the stored box while the radius and random
  // point read the working one. Other shapes stay unchanged, though the arguments are still
  // consumed.
  if (bv && IsBox(bv)) bv->st_BoxMin = bv->st_Min = v;
  return Next(node);
}
H(COLSetBVMax) {
  const MATH_tdst_Vector v = TakeVector();
  OBJ_tdst_BV* bv = BVOf(TakeApplied());
  // The box test matters here: in other shapes st_Max.x is the radius, and writing a corner would
  // resize them.
  if (bv && IsBox(bv)) bv->st_BoxMax = bv->st_Max = v;
  return Next(node);
}
H(COLGetBVRandomPoint) {
  const i32 middle = AI_TakeInt();
  MATH_tdst_Vector v;
  AI_COLGetBVRandomPoint(TakeApplied(), middle, &v);
  PushVector(v);
  return Next(node);
}
