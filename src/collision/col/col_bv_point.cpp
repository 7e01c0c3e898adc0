// Whether an object's position lies inside another object's bounding volume.
#include "base/log/log.h"
#include "collision/col/col.h"
#include "engine/obj/obj.h"

// Tells whether one object's position lies in the bounding volume of the other; bAIsPoint picks
// which of the two gives the point. The volume is moved by its owner's position alone, so the
// owner's rotation and scale do not count. A null or inactive object, a missing volume or a
// missing matrix gives 0.
i32 COL_IsPositionInBV(OBJ_tdst_GameObject* a, OBJ_tdst_GameObject* b, i32 bAIsPoint) {
  if (!a || !b) return 0;
  if (!(a->ul_StatusFlags & OBJ_C_StatusFlag_Active) || !(b->ul_StatusFlags & OBJ_C_StatusFlag_Active)) return 0;
  OBJ_tdst_GameObject* point = bAIsPoint ? a : b;
  OBJ_tdst_GameObject* owner = bAIsPoint ? b : a;
  const OBJ_tdst_BV* bv = owner->pst_BV.get();
  if (!bv || !point->pst_Matrix || !owner->pst_Matrix) return 0;
  const MATH_tdst_Vector* p = OBJ_pst_GetPosition(point);
  const MATH_tdst_Vector* t = OBJ_pst_GetPosition(owner);
  switch (OBJ_BV_GetType(bv)) {
    case OBJ_C_BV_AABBox: {
      MATH_tdst_Vector lo, hi;
      MATH_AddVector(&lo, &bv->st_Min, t);
      MATH_AddVector(&hi, &bv->st_Max, t);
      if (!(lo.x < hi.x) || !(lo.y < hi.y) || !(lo.z < hi.z)) return 0;
      return p->x > lo.x && p->x < hi.x && p->y > lo.y && p->y < hi.y && p->z > lo.z && p->z < hi.z ? 1 : 0;
    }
    case OBJ_C_BV_Sphere: {
      // A sphere keeps its centre in st_Min and its radius in st_Max.x.
      const float r = bv->st_Max.x;
      if (r == 0.0f) return 0;
      MATH_tdst_Vector c, d;
      MATH_AddVector(&c, &bv->st_Min, t);
      MATH_SubVector(&d, p, &c);
      return MATH_SqrNormVector(&d) < r * r ? 1 : 0;
    }
    case OBJ_C_BV_Cylinder: {
      const float r = bv->st_Max.x;
      const float half = bv->st_Max.y;
      if (r == 0.0f) return 0;
      MATH_tdst_Vector c, d;
      MATH_AddVector(&c, &bv->st_Min, t);
      MATH_SubVector(&d, p, &c);
      const float dz = d.z < 0.0f ? -d.z : d.z;
      // The rim counts as inside, the caps do not: with r 2 and half 1, offset (2, 0, 0) passes
      // and (0, 0, 1) fails.
      return d.x * d.x + d.y * d.y <= r * r && dz < half ? 1 : 0;
    }
    default:
      ERR_AssertFailed(1, "COL", __LINE__, "0", "Unknown BV type.", nullptr, 1);
  }
}
