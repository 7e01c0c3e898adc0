// Object-level tests of the scripts and the renderer: bounding volumes,
// positions and zones of two objects, and the objects of a world that pass
// such a test.
#pragma once
#include "base/math/math.h"
#include "platform/types.h"

struct OBJ_tdst_GameObject;
struct WOR_tdst_World;
struct COL_tdst_Zone;

i32 COL_BVIntersect(OBJ_tdst_GameObject* a, OBJ_tdst_GameObject* b);
// The receiver's volume meets the caster's (active or not): the shadow
// projection's test.
i32 COL_ObjectsOverlap(OBJ_tdst_GameObject* receiver, OBJ_tdst_GameObject* caster);
i32 COL_BVIntersectOriented(OBJ_tdst_GameObject* a, OBJ_tdst_GameObject* b, i32 bOrientedA, i32 bOrientedB,
                            i32 bBroadPhase);
// Box zone: a = world minimum, b = world maximum; sphere zone: a = world
// centre, b.x = world radius.
void COL_ZoneToWorld(const COL_tdst_Zone* zone, OBJ_tdst_GameObject* object, MATH_tdst_Vector* a,
                     MATH_tdst_Vector* b);
// bAIsPoint: A is the point object and B owns the zone or volume.
i32 COL_IsBVCenterInZone(OBJ_tdst_GameObject* a, u32 zone, OBJ_tdst_GameObject* b, i32 bAIsPoint);
i32 COL_IsPositionInZone(OBJ_tdst_GameObject* a, u32 zone, OBJ_tdst_GameObject* b, i32 bAIsPoint);
i32 COL_IsPositionInBV(OBJ_tdst_GameObject* a, OBJ_tdst_GameObject* b, i32 bAIsPoint);
i32 COL_IsPointInBV(OBJ_tdst_GameObject* object, const MATH_tdst_Vector* point);
// A's zone (B's with bSwap) meets the other object's volume.
i32 COL_ZoneVsBV(OBJ_tdst_GameObject* a, u32 zone, OBJ_tdst_GameObject* b, i32 bSwap);
i32 COL_ZoneVsZone(OBJ_tdst_GameObject* a, u32 zoneA, u32 zoneB, OBJ_tdst_GameObject* b);
// The objects of a table that pass the test the code names; at most
// capacity (and 255) are written. Returns the number written.
i32 COL_QueryObjects(OBJ_tdst_GameObject* object, u32 include, u32 exclude, i32 criterion, u32 zone,
                     WOR_tdst_World* world, OBJ_tdst_GameObject** out, u8 code, i32 capacity);
OBJ_tdst_GameObject* COL_FindObjectNearPoint(WOR_tdst_World* world, const MATH_tdst_Vector* point, float radius,
                                             u32 include, u32 exclude, i32 criterion);
i32 COL_ListDisplayedObjects(WOR_tdst_World* world, u32 include, u32 exclude, i32 criterion,
                             OBJ_tdst_GameObject** out, i32 capacity);
// p1, p2 in A's frame: the quad they swept since the last pass meets B's zone.
i32 COL_SegmentSweepHitsZone(OBJ_tdst_GameObject* a, const MATH_tdst_Vector* p1, const MATH_tdst_Vector* p2,
                             OBJ_tdst_GameObject* b, u32 zone);
i32 COL_ListObjectsCrossingSegment(WOR_tdst_World* world, OBJ_tdst_GameObject* object, const MATH_tdst_Vector* p1,
                                   const MATH_tdst_Vector* p2, u32 zone, u32 include, u32 exclude, i32 criterion,
                                   OBJ_tdst_GameObject** out, i32 capacity);
