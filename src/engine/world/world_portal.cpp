// World portals: a plane with a box around a portal object; objects that
// cross it are told through a script message.
#include <cstring>

#include "ai/interp/ai.h"
#include "base/memory/allocator.h"
#include "collision/col/col.h"
#include "collision/col/col_intersect.h"
#include "engine/obj/obj.h"
#include "engine/world/world.h"

// Turns an owner's matrix and bounding volume into a plane, a radius and a local box, and tests
// other objects against them. The placement is copied at Init, so an owner that moves later does
// not take the portal along. WOR_Portal_IsNear is the cheap distance test; WOR_Portal_IsCrossed
// also looks at the path since the previous position. The objects to notify are copied too, and
// WOR_Portal_Free releases that array but not the portal.
WOR_tdst_Portal* WOR_Portal_Init(WOR_tdst_Portal* portal, OBJ_tdst_GameObject* owner, u32 wordA, u32 messageValue,
                                 OBJ_tdst_GameObject** objects, u32 count, u32 wordB) {
  MATH_tdst_Matrix* m = owner->pst_Matrix.get();
  portal->st_Position = m->T;
  MATH_TransformVertex(&portal->st_Origin, m, &portal->st_Position);
  portal->st_Axis = m->J;
  OBJ_tdst_BV* bv = owner->pst_BV.get();
  // Without a bounding volume the radius is 0, and WOR_Portal_IsNear is then false for every
  // object.
  const float radius = bv ? bv->st_Max.x : 0.0f;
  portal->f_RadiusSqr = radius * radius;
  portal->pst_Owner = owner;
  MATH_InvertMatrix(&portal->st_InvMatrix, m);
  if (bv && OBJ_BV_IsSphere(bv)) {
    // A sphere keeps its centre, radius and form marker where a box keeps
    // its corners (the marker reads as no number, so no point would ever be
    // inside): the box is the cube around the sphere.
    const MATH_tdst_Vector& c = bv->st_Min;
    portal->st_BoxMin = MATH_tdst_Vector{c.x - radius, c.y - radius, c.z - radius};
    portal->st_BoxMax = MATH_tdst_Vector{c.x + radius, c.y + radius, c.z + radius};
  } else if (bv) {
    portal->st_BoxMin = bv->st_BoxMin;
    portal->st_BoxMax = bv->st_BoxMax;
  } else {
    portal->st_BoxMin = portal->st_BoxMax = MATH_tdst_Vector{0.0f, 0.0f, 0.0f};
  }
  // Gives a thin box some depth along local y: a range of 0 to 0.5 becomes -0.1 to 2. Larger boxes
  // are unchanged.
  if (portal->st_BoxMin.y > -0.1f) portal->st_BoxMin.y = -0.1f;
  if (portal->st_BoxMax.y < 2.0f) portal->st_BoxMax.y = 2.0f;
  portal->ul_WordA = wordA;
  portal->ul_MessageValue = messageValue;
  portal->ul_WordB = wordB;
  portal->ppst_Objects = nullptr;
  portal->ul_NbObjects = count;
  if (count) {
    portal->ppst_Objects = static_cast<P32<OBJ_tdst_GameObject>*>(
        Allocator::MallocOrThrow(MEM_GetDefaultAllocator(), count * sizeof(P32<OBJ_tdst_GameObject>)));
    for (u32 i = 0; i < count; ++i) portal->ppst_Objects[i] = objects[i];
  }
  return portal;
}

void WOR_Portal_Free(WOR_tdst_Portal* portal) {
  MEM_Free(portal->ppst_Objects);
  portal->ppst_Objects = nullptr;
  portal->ul_NbObjects = 0;
}

bool WOR_Portal_IsNear(WOR_tdst_Portal* portal, OBJ_tdst_GameObject* object, float* outSqrDistance) {
  MATH_tdst_Vector d;
  MATH_SubVector(&d, OBJ_pst_GetPosition(object), &portal->st_Position);
  const float sqr = MATH_SqrNormVector(&d);
  if (outSqrDistance) *outSqrDistance = sqr;
  return sqr < portal->f_RadiusSqr;
}

bool WOR_Portal_IsCrossed(WOR_tdst_Portal* portal, OBJ_tdst_GameObject* object) {
  const MATH_tdst_Vector* now = OBJ_pst_GetPosition(object);
  MATH_tdst_Vector d;
  MATH_SubVector(&d, now, &portal->st_Position);
  // The object must now be in front of the plane, so passing from front to back does not count.
  if (!(MATH_DotProduct(&d, &portal->st_Axis) > 0.0f)) return false;
  if (COL_IsLocalPointInBox(&portal->st_BoxMin, &portal->st_BoxMax, now, &portal->st_InvMatrix)) return true;
  const MATH_tdst_Vector* before = DYN_GetPreviousPosition(object);
  if (!before) return false;
  // Where the segment from the previous position meets the portal plane.
  MATH_tdst_Vector step;
  MATH_SubVector(&step, now, before);
  const float denom = MATH_DotProduct(&step, &portal->st_Axis);
  // A path parallel to the plane, or no movement at all, has no meeting point and would divide by
  // zero.
  if (denom == 0.0f) return false;
  MATH_tdst_Vector fromPlane;
  MATH_SubVector(&fromPlane, before, &portal->st_Position);
  // From 1 unit behind the plane to 3 in front, the distances are -1 and 4, so t is 0.25. Outside
  // 0 to 1 the plane was not met during this step.
  const float t = -MATH_DotProduct(&fromPlane, &portal->st_Axis) / denom;
  if (t < 0.0f || t > 1.0f) return false;
  MATH_tdst_Vector hit{before->x + step.x * t, before->y + step.y * t, before->z + step.z * t};
  return COL_IsLocalPointInBox(&portal->st_BoxMin, &portal->st_BoxMax, &hit, &portal->st_InvMatrix) != 0;
}

void WOR_Portal_Notify(WOR_tdst_Portal* portal) {
  for (u32 i = 0; i < portal->ul_NbObjects; ++i)
    if (OBJ_tdst_GameObject* o = portal->ppst_Objects[i].get())
      AI_EvalFunc_MSGSendIdValue_C(o, 2, 206, static_cast<i32>(portal->ul_MessageValue));
}

