// Bounding volumes: box, sphere and cylinder forms, their conversions, the
// merge of two boxes and the computation of a volume from the object.
#include <bit>
#include <cmath>
#include <cstring>

#include "base/log/log.h"
#include "collision/col/col.h"
#include "engine/ani/ani.h"
#include "engine/obj/obj.h"
#include "gfx/gro/gro.h"

// Keeps, for each game object, one record of the space it fills, and rebuilds it or changes its
// form on demand. st_Min and st_Max hold the current form: two corners for a box, or a centre and
// sizes for a sphere or cylinder, told apart by a marker in the bits of st_Max.z. st_BoxMin and
// st_BoxMax hold a stored box, which the conversions from a box read, so a builder must store its
// box when done. OBJ_ComputeBV drives the rest: it converts a filled volume to another form, or
// picks a builder from what the object carries. Builders seed from a first point, then grow.
void OBJ_BV_Copy(OBJ_tdst_GameObject* source, OBJ_tdst_GameObject* target) {
  // The size follows the source's flag alone, so the target's block must be at least that long.
  // OBJ_GameObject_Duplicate meets this by creating the copy with the source's identity flags.
  u32 size = (source->ul_IdentityFlags & OBJ_C_IdentityFlag_GeoBV) ? OBJ_C_BVLongSize : OBJ_C_BVShortSize;
  std::memcpy(target->pst_BV.get(), source->pst_BV.get(), size);
}

namespace {

constexpr const char* kSource = "OBJBoundingvolume";

// The marker is compared as raw bits, not as a float. It shares its place with a box's upper z, so
// writing a box's st_Max also turns the volume back into a box.
i32 Marker(const OBJ_tdst_BV* bv) { return std::bit_cast<i32>(bv->st_Max.z); }
void SetMarker(OBJ_tdst_BV* bv, i32 marker) { bv->st_Max.z = std::bit_cast<float>(marker); }
float& Radius(OBJ_tdst_BV* bv) { return bv->st_Max.x; }
float& HalfHeight(OBJ_tdst_BV* bv) { return bv->st_Max.y; }

[[noreturn]] void Fatal(i32 line, const char* message, const char* extra) {
  ERR_AssertFailed(1, kSource, line, "0", message, extra, 1);
}

void Scaled(MATH_tdst_Vector* out, const MATH_tdst_Vector* point, const MATH_tdst_Vector* scale) {
  *out = *point;
  if (scale) {
    out->x *= scale->x;
    out->y *= scale->y;
    out->z *= scale->z;
  }
}

// Min and max must already hold a point or an inverted range; otherwise whatever they held before
// stays inside the result.
void Extend(MATH_tdst_Vector* min, MATH_tdst_Vector* max, const MATH_tdst_Vector& v) {
  min->x = std::fmin(min->x, v.x);
  min->y = std::fmin(min->y, v.y);
  min->z = std::fmin(min->z, v.z);
  max->x = std::fmax(max->x, v.x);
  max->y = std::fmax(max->y, v.y);
  max->z = std::fmax(max->z, v.z);
}

// An axis whose extent is nothing gets a hundredth below its maximum.
void FlatAxes(MATH_tdst_Vector* min, const MATH_tdst_Vector* max) {
  // Only an exactly zero extent is widened: 2 to 2 becomes 1.99 to 2, while an extent of 0.001
  // stays.
  if (min->x == max->x) min->x -= 0.01f;
  if (min->y == max->y) min->y -= 0.01f;
  if (min->z == max->z) min->z -= 0.01f;
}

void SetBox(MATH_tdst_Vector* min, MATH_tdst_Vector* max, float lo, float hi) {
  *min = {lo, lo, lo};
  *max = {hi, hi, hi};
}

void SetSphere(OBJ_tdst_BV* bv, float radius) {
  bv->st_Min = MATH_gst_ZeroVector;
  bv->st_Max = {radius, 0.0f, 0.0f};
  // The marker goes in last, because the assignment to st_Max above would overwrite it.
  SetMarker(bv, OBJ_C_BV_SphereMarker);
}

// The separate scale of the global matrix, or null without one.
const MATH_tdst_Vector* ScaleOf(const MATH_tdst_Matrix* m, MATH_tdst_Vector* storage) {
  if (!(m->lType & MATH_Ci_Scale)) return nullptr;
  *storage = {m->Sx, m->Sy, m->Sz};
  // The result points into the caller's storage, which must live as long as the pointer is used.
  // Scaled takes the null case as "leave the point as it is".
  return storage;
}

void BoxAddPoint(OBJ_tdst_BV* bv, const MATH_tdst_Matrix* matrix, const MATH_tdst_Vector* point) {
  MATH_tdst_Vector v;
  MATH_TransformVector(&v, matrix, point);
  Extend(&bv->st_Min, &bv->st_Max, v);
}

void BoxAddPointNoScale(OBJ_tdst_BV* bv, const MATH_tdst_Matrix* matrix, const MATH_tdst_Vector* point,
                        bool first) {
  MATH_tdst_Vector v;
  MATH_TransformVectorNoScale(&v, matrix, point);
  // The first point replaces both corners, so nothing of the former volume, nor a sphere's radius
  // and marker, leaks into the box.
  if (first) {
    bv->st_Min = v;
    bv->st_Max = v;
  } else {
    Extend(&bv->st_Min, &bv->st_Max, v);
  }
}

void StoreBox(OBJ_tdst_BV* bv) {
  bv->st_BoxMin = bv->st_Min;
  bv->st_BoxMax = bv->st_Max;
}

}  // namespace

i32 OBJ_BV_GetType(const OBJ_tdst_BV* bv) {
  i32 m = Marker(bv);
  if (m == OBJ_C_BV_SphereMarker) return OBJ_C_BV_Sphere;
  if (m == OBJ_C_BV_CylinderMarker) return OBJ_C_BV_Cylinder;
  return OBJ_C_BV_AABBox;
}

bool OBJ_BV_IsSphere(const OBJ_tdst_BV* bv) { return Marker(bv) == OBJ_C_BV_SphereMarker; }

bool OBJ_BV_IsEmpty(const OBJ_tdst_BV* bv) {
  // A sphere or cylinder is empty when its radius is zero; its st_Max.z holds the marker and can't
  // be tested. For a box only the maximum corner is read.
  if (OBJ_BV_GetType(bv) != OBJ_C_BV_AABBox) return bv->st_Max.x == 0.0f;
  return bv->st_Max.x == 0.0f && bv->st_Max.y == 0.0f && bv->st_Max.z == 0.0f;
}

// The middle of the stored box and the distance to its maximum corner; the
// stored box itself is left as it is.
void OBJ_BV_BoxToSphere(OBJ_tdst_BV* bv) {
  MATH_tdst_Vector centre;
  MATH_AddVector(&centre, &bv->st_BoxMin, &bv->st_BoxMax);
  MATH_ScaleEqualVector(&centre, 0.5f);
  bv->st_Min = centre;
  // The radius reaches the corner, so the sphere encloses the whole box: corners at -1 and 1 on
  // each axis give a centre of 0 and a radius of about 1.73.
  Radius(bv) = MATH_Distance(&centre, &bv->st_BoxMax);
  SetMarker(bv, OBJ_C_BV_SphereMarker);
}

// As the sphere, with half the box's height as the half height.
void OBJ_BV_BoxToCylinder(OBJ_tdst_BV* bv) {
  MATH_tdst_Vector centre;
  MATH_AddVector(&centre, &bv->st_BoxMin, &bv->st_BoxMax);
  MATH_ScaleEqualVector(&centre, 0.5f);
  bv->st_Min = centre;
  // The distance runs over all three axes, height included: half extents of 3, 4 and 12 give a
  // radius of 13 with a half height of 12.
  Radius(bv) = MATH_Distance(&centre, &bv->st_BoxMax);
  HalfHeight(bv) = (bv->st_BoxMax.z - bv->st_BoxMin.z) * 0.5f;
  SetMarker(bv, OBJ_C_BV_CylinderMarker);
}

// box points to two vectors, the minimum then the maximum, both already seeded. bNoScale is for
// points that must be turned without the matrix's scale.
void OBJ_BV_ExpandBox(MATH_tdst_Vector* box, const MATH_tdst_Matrix* matrix, const MATH_tdst_Vector* vector,
                      i32 bNoScale) {
  MATH_tdst_Vector v;
  if (bNoScale) MATH_TransformVectorNoScale(&v, matrix, vector);
  else MATH_TransformVector(&v, matrix, vector);
  Extend(&box[0], &box[1], v);
}

void OBJ_BV_SphereToBox(OBJ_tdst_BV* bv) {
  // Centre and radius are taken out first because the corners overwrite the same fields. The
  // stored box is replaced too, so going from box to sphere and back grows it: half extents of 1
  // return as about 1.73.
  MATH_tdst_Vector c = bv->st_Min;
  float r = Radius(bv);
  bv->st_BoxMin = {c.x - r, c.y - r, c.z - r};
  bv->st_BoxMax = {c.x + r, c.y + r, c.z + r};
  bv->st_Min = bv->st_BoxMin;
  bv->st_Max = bv->st_BoxMax;
}

void OBJ_BV_CylinderToBox(OBJ_tdst_BV* bv) {
  MATH_tdst_Vector c = bv->st_Min;
  // The cylinder stands along z, so the half height applies to that axis and the radius to x and
  // y.
  float r = Radius(bv), h = HalfHeight(bv);
  bv->st_BoxMin = {c.x - r, c.y - r, c.z - h};
  bv->st_BoxMax = {c.x + r, c.y + r, c.z + h};
  bv->st_Min = bv->st_BoxMin;
  bv->st_Max = bv->st_BoxMax;
}

void OBJ_BV_CylinderToSphere(OBJ_tdst_BV* bv) {
  float r = Radius(bv), h = HalfHeight(bv);
  // The sphere must reach the rim of the end caps: radius 3 and half height 4 give about 5. The
  // centre stays, and the old half height left in st_Max.y is not read for a sphere.
  Radius(bv) = MATH_FastSqrt(r * r + h * h);
  SetMarker(bv, OBJ_C_BV_SphereMarker);
}

// The requested form must differ from the current one: asking a box to become a box ends in Fatal.
// OBJ_ComputeBV compares the types before it calls this. KeepType changes nothing.
void OBJ_BV_Convert(OBJ_tdst_BV* bv, i32 type) {
  i32 current = OBJ_BV_GetType(bv);
  switch (type) {
    case OBJ_C_BV_AABBox:
      if (current == OBJ_C_BV_Sphere) OBJ_BV_SphereToBox(bv);
      else if (current == OBJ_C_BV_Cylinder) OBJ_BV_CylinderToBox(bv);
      else Fatal(177, "Cannot convert AABBox BV to that type.", nullptr);
      return;
    case OBJ_C_BV_Sphere:
      if (current == OBJ_C_BV_AABBox) OBJ_BV_BoxToSphere(bv);
      else if (current == OBJ_C_BV_Cylinder) OBJ_BV_CylinderToSphere(bv);
      else Fatal(163, "Cannot convert spherical BV to that type.", nullptr);
      return;
    case OBJ_C_BV_Cylinder:
      if (current == OBJ_C_BV_AABBox) {
        OBJ_BV_BoxToCylinder(bv);
      } else if (current == OBJ_C_BV_Sphere) {
        // Centre and radius already sit where a cylinder keeps them, so only the half height is
        // added, making the cylinder as tall as the sphere.
        HalfHeight(bv) = Radius(bv);
        SetMarker(bv, OBJ_C_BV_CylinderMarker);
      } else {
        Fatal(191, "Cannot convert cylinder BV to that type.", nullptr);
      }
      return;
    case OBJ_C_BV_KeepType:
      return;
    default:
      Fatal(195, "Unknown BV type", nullptr);
  }
}

// Grows the volume of a to take in that of b, which is unchanged. Only st_Min and st_Max are
// written, so the caller must store the box afterwards if it is to be converted later.
void OBJ_MergeBVs(OBJ_tdst_GameObject* a, OBJ_tdst_GameObject* b) {
  OBJ_tdst_BV* va = a->pst_BV;
  OBJ_tdst_BV* vb = b->pst_BV;
  i32 ta = OBJ_BV_GetType(va), tb = OBJ_BV_GetType(vb);
  // Indexed by the two types, whose values must therefore stay within 0 to 2.
  static const i32 kLines[3][3] = {{0, 0, 576}, {610, 613, 616}, {628, 631, 634}};
  if (ta == OBJ_C_BV_AABBox && tb == OBJ_C_BV_AABBox) {
    MATH_tdst_Vector d, lo, hi;
    // Each box is relative to its own object's position, so b's corners are shifted into a's frame
    // first. With a at x 10 and b at x 13, b's -1 to 1 becomes 2 to 4, and a's 0 to 1 grows to 0
    // to 4.
    MATH_SubVector(&d, OBJ_pst_GetPosition(b), OBJ_pst_GetPosition(a));
    MATH_AddVector(&lo, &vb->st_Min, &d);
    MATH_AddVector(&hi, &vb->st_Max, &d);
    va->st_Min = {std::fmin(va->st_Min.x, lo.x), std::fmin(va->st_Min.y, lo.y), std::fmin(va->st_Min.z, lo.z)};
    va->st_Max = {std::fmax(va->st_Max.x, hi.x), std::fmax(va->st_Max.y, hi.y), std::fmax(va->st_Max.z, hi.z)};
    return;
  }
  // A sphere adds nothing to a box. Apart from two boxes, any other pair is fatal, including a box
  // merged into a sphere.
  if (ta == OBJ_C_BV_AABBox && tb == OBJ_C_BV_Sphere) return;
  Fatal(kLines[ta][tb], "Operation not supported", "Modify OBJ_MergeBVs");
}

void OBJ_BV_GetWorldCenter(OBJ_tdst_GameObject* object, MATH_tdst_Vector* out) {
  OBJ_tdst_BV* bv = object->pst_BV;
  const MATH_tdst_Matrix* m = OBJ_pst_GetAbsoluteMatrix(object);
  MATH_tdst_Vector c;
  // A sphere's or cylinder's centre is in the object's axes with the scale already applied, so it
  // still needs the rotation. A box already lies along the world's axes and needs only its middle.
  // Both are relative to the position, which is added last.
  if (OBJ_BV_GetType(bv) != OBJ_C_BV_AABBox) {
    MATH_TransformVectorNoScale(&c, m, &bv->st_Min);
  } else {
    MATH_AddVector(&c, &bv->st_Min, &bv->st_Max);
    MATH_ScaleEqualVector(&c, 0.5f);
  }
  MATH_AddVector(out, &c, &m->T);
}

// The point is scaled but the radius is stored as given. A radius of zero makes a seed for
// OBJ_BV_GrowSphere.
void OBJ_BV_MakeSphere(OBJ_tdst_BV* bv, const MATH_tdst_Vector* point, float radius, const MATH_tdst_Vector* scale) {
  Scaled(&bv->st_Min, point, scale);
  Radius(bv) = radius;
  SetMarker(bv, OBJ_C_BV_SphereMarker);
}

void OBJ_BV_GrowSphere(OBJ_tdst_BV* bv, const MATH_tdst_Vector* point, const MATH_tdst_Vector* scale) {
  MATH_tdst_Vector p, d;
  Scaled(&p, point, scale);
  MATH_SubVector(&d, &p, &bv->st_Min);
  float length = MATH_NormVector(&d);
  float radius = Radius(bv);
  if (length > radius) {
    // The centre moves towards the point by half the gap, so the far side of the old sphere stays
    // on the surface. From centre 0 and radius 1, a point at 3 moves the centre to 1 and makes the
    // radius 2, covering -1 to 3. A length above the radius also rules out a division by zero.
    MATH_AddScaleVector(&bv->st_Min, &bv->st_Min, &d, (1.0f - radius / length) * 0.5f);
    Radius(bv) = (radius + length) * 0.5f;
  }
}

void OBJ_BV_BoxFromPoint(OBJ_tdst_BV* bv, const MATH_tdst_Matrix* matrix, const MATH_tdst_Vector* point) {
  MATH_tdst_Vector v;
  MATH_TransformVector(&v, matrix, point);
  bv->st_Min = v;
  bv->st_Max = v;
}

// The geometry box keeps the object's own axes: points are scaled but not turned. Use it only on
// objects with the GeoBV flag, whose record is allocated at the long size.
void OBJ_BV_GeoBoxFromPoint(OBJ_tdst_BV* bv, const MATH_tdst_Vector* point, const MATH_tdst_Vector* scale) {
  Scaled(&bv->st_GeoMin, point, scale);
  bv->st_GeoMax = bv->st_GeoMin;
}

void OBJ_BV_GeoBoxAddPoint(OBJ_tdst_BV* bv, const MATH_tdst_Vector* point, const MATH_tdst_Vector* scale) {
  MATH_tdst_Vector p;
  Scaled(&p, point, scale);
  Extend(&bv->st_GeoMin, &bv->st_GeoMax, p);
}

void OBJ_BV_SetHalfUnit(OBJ_tdst_GameObject* object, bool bSphere) {
  OBJ_tdst_BV* bv = object->pst_BV;
  if (bSphere) {
    SetSphere(bv, 0.5f);
  } else {
    SetBox(&bv->st_Min, &bv->st_Max, -0.5f, 0.5f);
    StoreBox(bv);
  }
  // Unlike OBJ_BV_SetUnit, this fills the geometry box in addition to the main volume.
  if (object->ul_IdentityFlags & OBJ_C_IdentityFlag_GeoBV) SetBox(&bv->st_GeoMin, &bv->st_GeoMax, -0.5f, 0.5f);
}

void OBJ_BV_SetUnit(OBJ_tdst_GameObject* object, bool bSphere) {
  OBJ_tdst_BV* bv = object->pst_BV;
  // With a geometry box, that box alone is set: the main volume stays as it was and bSphere has no
  // effect.
  if (object->ul_IdentityFlags & OBJ_C_IdentityFlag_GeoBV) {
    SetBox(&bv->st_GeoMin, &bv->st_GeoMax, -1.0f, 1.0f);
  } else if (bSphere) {
    SetSphere(bv, 1.0f);
  } else {
    SetBox(&bv->st_Min, &bv->st_Max, -1.0f, 1.0f);
    StoreBox(bv);
  }
}

void OBJ_BV_FromLight(OBJ_tdst_GameObject* object) {
  if (!object->pst_Behaviour || !object->pst_Behaviour->pst_Light) return;
  GRO_tdst_Object* light = object->pst_Behaviour->pst_Light;
  u32 kind = LIGHT_GetKind(light);
  // Kind 0 reaches as far as the light does. Kinds 1 to 3 get a zero radius, which OBJ_BV_IsEmpty
  // reports as empty, and other kinds leave the volume alone.
  if (kind == 0) SetSphere(object->pst_BV, LIGHT_GetFar(light));
  else if (kind >= 1 && kind <= 3) SetSphere(object->pst_BV, 0.0f);
}

void OBJ_BV_WorldBoxFromGeoBox(OBJ_tdst_GameObject* object) {
  OBJ_tdst_BV* bv = object->pst_BV;
  const float big = std::bit_cast<float>(0x7F7FFFF8u);
  const float low = std::bit_cast<float>(0xFF7FFFF8u);
  // The range starts inverted, so the first corner replaces both ends.
  MATH_tdst_Vector min{big, big, big}, max{low, low, low};
  const MATH_tdst_Vector& a = bv->st_GeoMin;
  const MATH_tdst_Vector& b = bv->st_GeoMax;
  for (int i = 0; i < 8; ++i) {
    // Each bit of i picks the low or high side of one axis: i = 5 takes b.x, a.y and b.z. All
    // eight corners are needed, since after a turn any of them may be the outermost.
    MATH_tdst_Vector corner{(i & 1) ? b.x : a.x, (i & 2) ? b.y : a.y, (i & 4) ? b.z : a.z};
    MATH_tdst_Vector v;
    // The geometry box already contains the scale, so applying it here would count it twice.
    MATH_TransformVectorNoScale(&v, OBJ_pst_GetAbsoluteMatrix(object), &corner);
    Extend(&min, &max, v);
  }
  bv->st_Min = min;
  bv->st_Max = max;
}

// Takes the middle and half the diagonal of the geometry box: corners at 0 and 2 give centre 1 and
// radius about 1.73. The marker is left to the caller, and without it the record would be read as
// a box.
void OBJ_BV_SphereFromGeoBox(OBJ_tdst_BV* bv) {
  MATH_tdst_Vector h;
  MATH_SubVector(&h, &bv->st_GeoMax, &bv->st_GeoMin);
  MATH_ScaleEqualVector(&h, 0.5f);
  MATH_AddVector(&bv->st_Min, &bv->st_GeoMin, &h);
  Radius(bv) = MATH_NormVector(&h);
}

void OBJ_BV_FromGeometry(OBJ_tdst_GameObject* object, i32 type) {
  GRO_tdst_Object* geometry = OBJ_GetGraphicObject(object);
  if (!geometry) return;
  u32 count = 0;
  const MATH_tdst_Vector* vertices = GEO_GetVertices(geometry, &count);
  if (!vertices || !count) return;
  OBJ_tdst_BV* bv = object->pst_BV;
  const MATH_tdst_Matrix* m = OBJ_pst_GetAbsoluteMatrix(object);
  MATH_tdst_Vector scaleStorage;
  const MATH_tdst_Vector* s = ScaleOf(m, &scaleStorage);
  const u32 id = object->ul_IdentityFlags;
  const bool geoBV = (id & OBJ_C_IdentityFlag_GeoBV) != 0;
  const bool meshes = (id & OBJ_C_IdentityFlag_Cobs) != 0;

  // The geometry box comes first because both the sphere and the box below are derived from it
  // when it exists.
  if (geoBV) {
    OBJ_BV_GeoBoxFromPoint(bv, &vertices[0], s);
    for (u32 i = 1; i < count; ++i) OBJ_BV_GeoBoxAddPoint(bv, &vertices[i], s);
    if (meshes) {
      u32 n = 0;
      // Meshes are asked for by rising index until a null ends the walk; n receives the vertex
      // count of each.
      for (u32 k = 0; const MATH_tdst_Vector* v = COL_GetMeshVertices(object, k, &n); ++k) {
        for (u32 i = 0; i < n; ++i) OBJ_BV_GeoBoxAddPoint(bv, &v[i], nullptr);
      }
    }
    FlatAxes(&bv->st_GeoMin, &bv->st_GeoMax);
  }
  if (type == OBJ_C_BV_Sphere) {
    if (geoBV) {
      OBJ_BV_SphereFromGeoBox(bv);
      SetMarker(bv, OBJ_C_BV_SphereMarker);
    } else {
      OBJ_BV_MakeSphere(bv, &vertices[0], 0.0f, s);
      for (u32 i = 1; i < count; ++i) OBJ_BV_GrowSphere(bv, &vertices[i], s);
    }
  } else if (type == OBJ_C_BV_AABBox) {
    if (geoBV) {
      OBJ_BV_WorldBoxFromGeoBox(object);
    } else {
      // Without a geometry box each vertex is transformed by itself, which gives a box at least as
      // tight as one made from eight turned corners.
      OBJ_BV_BoxFromPoint(bv, m, &vertices[0]);
      for (u32 i = 1; i < count; ++i) BoxAddPoint(bv, m, &vertices[i]);
      if (meshes) {
        u32 n = 0;
        for (u32 k = 0; const MATH_tdst_Vector* v = COL_GetMeshVertices(object, k, &n); ++k) {
          for (u32 i = 0; i < n; ++i) BoxAddPointNoScale(bv, m, &v[i], false);
        }
      }
    }
    // The widening comes before the store, so later conversions also start from a box with some
    // thickness on each axis.
    FlatAxes(&bv->st_Min, &bv->st_Max);
    StoreBox(bv);
  }
  GEO_SetBV(geometry, bv);
}

void OBJ_BV_FromAltGeometry(OBJ_tdst_GameObject* object, i32 type) {
  OBJ_tdst_Visual* visual = OBJ_pst_GetVisual(object);
  if (!visual || !visual->pst_GraphicObject) return;
  GRO_tdst_Object* own = visual->pst_GraphicObject;
  GRO_tdst_Object* alt = GEO_GetAltGeometry(own);
  if (!alt) return;
  // OBJ_BV_FromGeometry finds its geometry through the visual, so the alternative is put there for
  // the call and the object's own is put back right after. The volume is also handed to the
  // alternative geometry.
  visual->pst_GraphicObject = alt;
  OBJ_BV_FromGeometry(object, type);
  visual->pst_GraphicObject = own;
}

void OBJ_BV_FromCollisionMeshes(OBJ_tdst_GameObject* object, i32 type) {
  const u32 id = object->ul_IdentityFlags;
  if (!(id & OBJ_C_IdentityFlag_Cobs)) return;
  OBJ_tdst_BV* bv = object->pst_BV;
  const MATH_tdst_Matrix* m = OBJ_pst_GetAbsoluteMatrix(object);
  MATH_tdst_Vector scaleStorage;
  const MATH_tdst_Vector* s = ScaleOf(m, &scaleStorage);
  const bool geoBV = (id & OBJ_C_IdentityFlag_GeoBV) != 0;

  // Collision meshes are in the object's axes without its scale: every
  // vertex goes through the rotation only, for the geometry box and the box
  // alike; only the sphere's points are scaled.
  bool first = true;
  // The seed flag spans the meshes, so an empty first mesh doesn't use it up. If no vertex turns
  // up at all, the volume is left as it was.
  bool any = false;
  u32 n = 0;
  for (u32 k = 0; const MATH_tdst_Vector* v = COL_GetMeshVertices(object, k, &n); ++k) {
    for (u32 i = 0; i < n; ++i) {
      any = true;
      if (geoBV) {
        if (first) OBJ_BV_GeoBoxFromPoint(bv, &v[i], nullptr);
        else OBJ_BV_GeoBoxAddPoint(bv, &v[i], nullptr);
      }
      if (type == OBJ_C_BV_Sphere && !geoBV) {
        if (first) OBJ_BV_MakeSphere(bv, &v[i], 0.0f, s);
        else OBJ_BV_GrowSphere(bv, &v[i], s);
      } else if (type == OBJ_C_BV_AABBox) {
        BoxAddPointNoScale(bv, m, &v[i], first);
      }
      first = false;
    }
  }
  if (!any) return;
  if (geoBV) FlatAxes(&bv->st_GeoMin, &bv->st_GeoMax);
  if (type == OBJ_C_BV_Sphere && geoBV) {
    OBJ_BV_SphereFromGeoBox(bv);
    SetMarker(bv, OBJ_C_BV_SphereMarker);
  } else if (type == OBJ_C_BV_AABBox) {
    FlatAxes(&bv->st_Min, &bv->st_Max);
    StoreBox(bv);
  }
}

void OBJ_BV_FromSkeleton(OBJ_tdst_GameObject* object) {
  OBJ_tdst_BV* bv = object->pst_BV;
  // The zeroes turn the record into a box, which OBJ_MergeBVs needs as its first operand. They
  // also keep the object's own position inside the result, and with no bones the volume ends up
  // empty.
  bv->st_Min = MATH_gst_ZeroVector;
  bv->st_Max = MATH_gst_ZeroVector;
  if (object->ul_IdentityFlags & OBJ_C_IdentityFlag_Anims) {
    u32 count = ANI_GetBoneCount(object);
    for (u32 i = 0; i < count; ++i) {
      OBJ_tdst_GameObject* bone = ANI_GetBone(object, i);
      if (!bone) continue;
      if (bone->ul_IdentityFlags & OBJ_C_IdentityFlag_GeoBV) OBJ_BV_WorldBoxFromGeoBox(bone);
      OBJ_ComputeGlobalFromLocal(bone);
      OBJ_MergeBVs(object, bone);
    }
  }
  // The merges changed only the current corners, so the stored box is brought level here.
  StoreBox(bv);
}

void OBJ_ComputeBV(OBJ_tdst_GameObject* object, i32 bOnlyIfEmpty, i32 type) {
  if (!object || !object->pst_BV) return;
  OBJ_tdst_BV* bv = object->pst_BV;
  const bool empty = OBJ_BV_IsEmpty(bv);
  if (type == OBJ_C_BV_KeepType) {
    type = OBJ_BV_GetType(bv);
  } else if (!empty && OBJ_BV_GetType(bv) != type) {
    // A filled volume of another form is converted, not rebuilt. This comes before the KeepBV test
    // and applies whatever bOnlyIfEmpty says.
    OBJ_BV_Convert(bv, type);
    return;
  }
  // KeepBV blocks the build unless bOnlyIfEmpty is exactly 1. A value of 0 rebuilds even a filled
  // volume; any other value builds only an empty one.
  if (bOnlyIfEmpty != 1 && (object->ul_StatusFlags & OBJ_C_StatusFlag_KeepBV)) return;
  const bool build = empty || bOnlyIfEmpty == 0;
  if (!build) return;
  const u32 id = object->ul_IdentityFlags;
  // A light decides the volume before any skeleton, visual or collision mesh, and the requested
  // form is ignored.
  if (object->pst_Behaviour && object->pst_Behaviour->pst_Light) {
    OBJ_BV_FromLight(object);
    return;
  }
  if (id & OBJ_C_IdentityFlag_Anims) {
    OBJ_BV_FromSkeleton(object);
    return;
  }
  if (id & OBJ_C_IdentityFlag_Visu) {
    GRO_tdst_Object* go = OBJ_GetGraphicObject(object);
    if (!go) {
      // Collision meshes stand in for a missing graphic object. With neither, the function leaves
      // at once, skipping the unit volume at the end.
      if (!(id & OBJ_C_IdentityFlag_Cobs)) return;
      OBJ_BV_FromCollisionMeshes(object, type);
    } else {
      switch (GRO_GetTypeOf(go)) {
        case GRO_Cl_Geometry: OBJ_BV_FromGeometry(object, type); break;
        case GRO_Cl_DataObject: OBJ_BV_SetHalfUnit(object, type == OBJ_C_BV_Sphere); break;
        case GRO_Cl_LODSwitch: OBJ_BV_FromAltGeometry(object, type); break;
        default: break;
      }
    }
  } else if (id & OBJ_C_IdentityFlag_Cobs) {
    OBJ_BV_FromCollisionMeshes(object, type);
  }
  // This runs after the builders and so overrides their result, though with a geometry box it
  // replaces only that box.
  if (id & 0x80) OBJ_BV_SetUnit(object, type == OBJ_C_BV_Sphere);
}
