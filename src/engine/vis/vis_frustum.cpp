// Frustum tests against the cached world-space planes of the current camera.
#include "engine/ani/ani.h"
#include "engine/obj/obj.h"
#include "engine/vis/vis.h"
#include "gfx/cam/camera.h"

// Decides whether boxes, spheres and objects fall outside the camera's view. VIS_SetupFrustum
// fills this shared cache with world-space planes, and the tests read it, so it has to run again
// after the camera moves or its planes change. VIS_IsBoxCulledByCamera alone works from the camera
// passed in. A result of 1 means culled; 0 means only that no single plane rejects the volume, so
// something just outside a frustum corner can still pass.
VIS_tdst_FrustumCache VIS_gst_FrustumCache;

namespace {

// A zero component gives 0; either extreme would serve, as that axis adds nothing to the dot
// product.
void Signs(u8* out, const MATH_tdst_Vector* n) {
  out[0] = n->x > 0.0f ? 1 : 0;
  out[1] = n->y > 0.0f ? 1 : 0;
  out[2] = n->z > 0.0f ? 1 : 0;
}

// The box corner furthest along the normal (far = 1) or nearest (far = 0).
void Corner(MATH_tdst_Vector* out, const MATH_tdst_Vector* min, const MATH_tdst_Vector* max, const u8* sign, u8 far) {
  // Signs (1, 0, 0) with far 1 give (max.x, min.y, min.z); far 0 gives the opposite corner (min.x,
  // max.y, max.z).
  out->x = (sign[0] == far) ? max->x : min->x;
  out->y = (sign[1] == far) ? max->y : min->y;
  out->z = (sign[2] == far) ? max->z : min->z;
}

float Distance(const MATH_tdst_Vector* n, const MATH_tdst_Vector* p, const MATH_tdst_Vector* origin) {
  MATH_tdst_Vector d;
  MATH_SubVector(&d, p, origin);
  return MATH_DotProduct(n, &d);
}

struct Plane {
  const MATH_tdst_Vector* normal;
  const u8* sign;
};

// Direction, then the side planes in test order 2, 3, 0, 1.
void TestOrder(Plane* planes) {
  VIS_tdst_FrustumCache& c = VIS_gst_FrustumCache;
  // The direction plane must stay at index 0: BoxCulled reports that index as near, and the sphere
  // test skips it.
  planes[0] = {&c.st_Direction, c.auc_DirectionSign};
  planes[1] = {&c.st_Plane2, c.auc_Plane2Sign};
  planes[2] = {&c.st_Plane3, c.auc_Plane3Sign};
  planes[3] = {&c.st_Plane0, c.auc_Plane0Sign};
  planes[4] = {&c.st_Plane1, c.auc_Plane1Sign};
}

i32 BoxCulled(const MATH_tdst_Vector* min, const MATH_tdst_Vector* max, const MATH_tdst_Vector* origin, u8* clipFlags) {
  Plane planes[5];
  TestOrder(planes);
  const float offset = VIS_gst_FrustumCache.f_Offset;
  for (int i = 0; i < 5; ++i) {
    MATH_tdst_Vector p;
    Corner(&p, min, max, planes[i].sign, 1);
    // If even the furthest corner is below the threshold, the whole box is.
    if (Distance(planes[i].normal, &p, origin) < offset) return 1;
    if (clipFlags) {
      Corner(&p, min, max, planes[i].sign, 0);
      // The furthest corner passed, so a nearest corner below the threshold means the box
      // straddles this plane. Bits are only added; the caller clears them first.
      if (Distance(planes[i].normal, &p, origin) < offset) *clipFlags |= (i == 0) ? VIS_Cuc_ClipNear : VIS_Cuc_ClipSide;
    }
  }
  return 0;
}

// Here st_Min holds the local centre and st_Max.x the radius, which is not scaled by the object.
i32 SphereCulledAt(OBJ_tdst_GameObject* object, const OBJ_tdst_BV* bv) {
  MATH_tdst_Vector centre;
  MATH_TransformVertexNoScale(&centre, OBJ_pst_GetAbsoluteMatrix(object), &bv->st_Min);
  return VIS_IsSphereCulled(&centre, bv->st_Max.x);
}

}  // namespace

void VIS_SetupFrustum(const CAM_tdst_Camera* camera) {
  VIS_tdst_FrustumCache& c = VIS_gst_FrustumCache;
  const MATH_tdst_Matrix* m = &camera->st_Matrix;
  // A factor of 2 and a zoom of 5 give -10: boxes pass until they are more than 10 behind a plane.
  c.f_Offset = (camera->ul_Flags & CAM_Cul_Flags_Perspective) ? 0.0f : -(camera->f_IsoFactor * camera->f_IsoZoom);
  c.st_Direction = m->K;
  c.st_Position = m->T;
  MATH_TransformVector(&c.st_Plane0, m, &camera->ast_Planes[0]);
  MATH_TransformVector(&c.st_Plane1, m, &camera->ast_Planes[1]);
  // Cache planes 2 and 3 take camera planes 3 and 2: the indices are crossed.
  MATH_TransformVector(&c.st_Plane2, m, &camera->ast_Planes[3]);
  MATH_TransformVector(&c.st_Plane3, m, &camera->ast_Planes[2]);
  Signs(c.auc_DirectionSign, &c.st_Direction);
  Signs(c.auc_Plane3Sign, &c.st_Plane3);
  Signs(c.auc_Plane2Sign, &c.st_Plane2);
  Signs(c.auc_Plane1Sign, &c.st_Plane1);
  Signs(c.auc_Plane0Sign, &c.st_Plane0);
}

i32 VIS_IsBoxCulled(const MATH_tdst_Vector* min, const MATH_tdst_Vector* max, u8* clipFlags) {
  return BoxCulled(min, max, &VIS_gst_FrustumCache.st_Position, clipFlags);
}

i32 VIS_IsRelativeBoxCulled(const MATH_tdst_Vector* min, const MATH_tdst_Vector* max) {
  const MATH_tdst_Vector origin{0.0f, 0.0f, 0.0f};
  return BoxCulled(min, max, &origin, nullptr);
}

i32 VIS_IsSphereCulled(const MATH_tdst_Vector* centre, float radius) {
  Plane planes[5];
  TestOrder(planes);
  for (int i = 1; i < 5; ++i) {
    const u8* s = planes[i].sign;
    // Moves the centre by the radius on each axis, which reaches at least as far as the sphere
    // does along the normal.
    MATH_tdst_Vector p{centre->x + (s[0] ? radius : -radius), centre->y + (s[1] ? radius : -radius),
                       centre->z + (s[2] ? radius : -radius)};
    if (Distance(planes[i].normal, &p, &VIS_gst_FrustumCache.st_Position) < 0.0f) return 1;
  }
  return 0;
}

i32 VIS_IsObjectCulled(OBJ_tdst_GameObject* object) {
  const OBJ_tdst_BV* bv = object->pst_BV.get();
  // Without a usable volume the object counts as visible.
  if (!bv || OBJ_BV_IsEmpty(bv)) return 0;
  if (OBJ_BV_GetType(bv) != OBJ_C_BV_AABBox) return SphereCulledAt(object, bv);
  const MATH_tdst_Vector* t = OBJ_pst_GetPosition(object);
  MATH_tdst_Vector min, max;
  MATH_AddVector(&min, &bv->st_Min, t);
  MATH_AddVector(&max, &bv->st_Max, t);
  u8* clip = nullptr;
  if (ANI_tdst_Anim* anim = OBJ_pst_GetAnim(object)) {
    clip = ANI_GetClipFlags(anim);
  } else if (OBJ_tdst_Visual* visual = OBJ_pst_GetVisual(object)) {
    clip = &visual->uc_ClipFlags;
  }
  // Cleared before the test, which only sets bits. The sphere path above leaves the flags as they
  // were.
  if (clip) *clip = 0;
  return VIS_IsBoxCulled(&min, &max, clip);
}

i32 VIS_IsObjectCulledRelative(OBJ_tdst_GameObject* object) {
  const OBJ_tdst_BV* bv = object->pst_BV.get();
  if (!bv || OBJ_BV_IsEmpty(bv)) return 0;
  if (OBJ_BV_GetType(bv) != OBJ_C_BV_AABBox) return SphereCulledAt(object, bv);
  MATH_tdst_Vector offset;
  // Taking the camera position off first lets the box be tested around a zero origin; the sphere
  // path still works in world space.
  MATH_SubVector(&offset, OBJ_pst_GetPosition(object), &VIS_gst_FrustumCache.st_Position);
  MATH_tdst_Vector min, max;
  MATH_AddVector(&min, &bv->st_Min, &offset);
  MATH_AddVector(&max, &bv->st_Max, &offset);
  return VIS_IsRelativeBoxCulled(&min, &max);
}

i32 VIS_IsBoxCulledByCamera(const MATH_tdst_Vector* min, const MATH_tdst_Vector* max, const MATH_tdst_Matrix* objectMatrix,
                            const CAM_tdst_Camera* camera) {
  MATH_tdst_Vector corners[8];
  for (int i = 0; i < 8; ++i) {
    // Bits 0, 1 and 2 of i choose max for x, y and z: i = 5 gives (max.x, min.y, max.z).
    MATH_tdst_Vector local{(i & 1) ? max->x : min->x, (i & 2) ? max->y : min->y, (i & 4) ? max->z : min->z};
    MATH_tdst_Vector world;
    MATH_TransformVertex(&world, objectMatrix, &local);
    MATH_TransformVertex(&corners[i], &camera->st_InverseMatrix, &world);
  }
  float depth = -10000.0f;
  for (const MATH_tdst_Vector& c : corners)
    if (c.z > depth) depth = c.z;
  // The largest z is negative, so all eight corners lie behind the camera.
  if (depth < 0.0f) return 1;
  static const int kOrder[4] = {3, 0, 2, 1};
  for (int n : kOrder) {
    float best = -10000.0f;
    for (const MATH_tdst_Vector& c : corners) {
      // Both sides are in camera space here, so the planes need no transform and pass through the
      // origin.
      const float d = MATH_DotProduct(&camera->ast_Planes[n], &c);
      if (d > best) best = d;
    }
    if (best < 0.0f) return 1;
  }
  return 0;
}
