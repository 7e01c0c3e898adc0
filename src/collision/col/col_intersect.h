// Stateless geometric tests and contact constructions of the collision code:
// points, boxes, oriented boxes, parallelograms, planes, spheres, vertical
// cylinders, cones, triangles, rays and segments.
//
// Every routine works in single precision, keeps no state and never fails:
// 0 answers no, 1 (or a small code) yes; optional results go through output
// pointers that may be null and are computed only when asked for.
//
// Boxes are passed minimum corner first, except the bounds helpers, which
// write {maximum, minimum}. Cylinders are vertical: the axis is (0, 0, 1)
// and a cylinder spans centre.z - half height to centre.z + half height.
// Triangle edge 0 is V0-V1, edge 1 V1-V2, edge 2 V2-V0.
#pragma once
#include "base/math/math.h"
#include "platform/types.h"

struct COL_tdst_SphereShape;

struct COL_tdst_OrientedBox {
  MATH_tdst_Vector st_Center;
  MATH_tdst_Vector st_Axis0;  // unit axes
  MATH_tdst_Vector st_Axis1;
  MATH_tdst_Vector st_Axis2;
  float f_Extent0;  // half extents along the axes
  float f_Extent1;
  float f_Extent2;
};
static_assert(sizeof(COL_tdst_OrientedBox) == 60);

// The flat face O + sU + tV, s and t in [0, 1).
struct COL_tdst_Parallelogram {
  MATH_tdst_Vector st_Origin;
  MATH_tdst_Vector st_Normal;
  MATH_tdst_Vector st_U;
  MATH_tdst_Vector st_V;
};
static_assert(sizeof(COL_tdst_Parallelogram) == 48);

// Flag words of the moving-sphere contacts.
constexpr u32 COL_C_ContactBoxPath = 0x210;     // the path met a box face
constexpr u32 COL_C_ContactBoxRest = 0x220;     // the sphere rests against the box
constexpr u32 COL_C_ContactCylinder = 0x420;

// Contact codes of the sphere/triangle contacts.
constexpr u32 COL_C_ContactFace = 0x1;  // with an edge bit: at an end of that edge
constexpr u32 COL_C_ContactEdge01 = 0x2;
constexpr u32 COL_C_ContactEdge20 = 0x4;
constexpr u32 COL_C_ContactEdge12 = 0x8;

// ---------------------------------------------------------------------------
// Points, boxes and distances.

i32 COL_IsPointInBox(const MATH_tdst_Vector* min, const MATH_tdst_Vector* max, const MATH_tdst_Vector* point);
// The point carried through the matrix lies in the box.
i32 COL_IsLocalPointInBox(const MATH_tdst_Vector* min, const MATH_tdst_Vector* max, const MATH_tdst_Vector* point,
                          const MATH_tdst_Matrix* matrix);
// The point carried through the inverse of the matrix lies in the box.
i32 COL_IsPointInLocalBox(const MATH_tdst_Vector* min, const MATH_tdst_Vector* max, const MATH_tdst_Matrix* matrix,
                          const MATH_tdst_Vector* point);
// No axis has the point outside the box by more than epsilon.
i32 COL_IsPointInBoxEps(const MATH_tdst_Vector* point, float epsilon, const MATH_tdst_Vector* min,
                        const MATH_tdst_Vector* max);
i32 COL_IsPointNear(const MATH_tdst_Vector* a, float distance, const MATH_tdst_Vector* b);
// Touching boxes overlap.
i32 COL_BoxHitsBox(const MATH_tdst_Vector* minA, const MATH_tdst_Vector* maxA, const MATH_tdst_Vector* minB,
                   const MATH_tdst_Vector* maxB);

// ---------------------------------------------------------------------------
// Volume overlaps.

i32 COL_SphereHitsSphere(const MATH_tdst_Vector* centreA, float radiusA, const MATH_tdst_Vector* centreB,
                         float radiusB);
i32 COL_SphereHitsBox(const MATH_tdst_Vector* centre, float radius, const MATH_tdst_Vector* min,
                      const MATH_tdst_Vector* max);
// The centre clamped into the box is the closest point.
i32 COL_SphereBoxClosestPoint(const MATH_tdst_Vector* centre, float radius, const MATH_tdst_Vector* min,
                              const MATH_tdst_Vector* max, MATH_tdst_Vector* closest);
i32 COL_SphereHitsTriangle(const MATH_tdst_Vector* centre, float radius, const MATH_tdst_Vector* v0,
                           const MATH_tdst_Vector* v1, const MATH_tdst_Vector* v2);
// A cone of apex, unit axis and half angle (radians); unused is not read.
i32 COL_SphereHitsCone(const MATH_tdst_Vector* centre, float radius, const MATH_tdst_Vector* apex,
                       const MATH_tdst_Vector* axis, float unused, float halfAngle);
// Touching boxes do not overlap.
i32 COL_BoxHitsOrientedBox(const MATH_tdst_Vector* min, const MATH_tdst_Vector* max, const MATH_tdst_Vector* centre,
                           const MATH_tdst_Vector* axis0, const MATH_tdst_Vector* axis1,
                           const MATH_tdst_Vector* axis2, const MATH_tdst_Vector* halfExtents);
i32 COL_BoxHitsTransformedBox(const MATH_tdst_Vector* min, const MATH_tdst_Vector* max,
                              const MATH_tdst_Vector* localMin, const MATH_tdst_Vector* localMax,
                              const MATH_tdst_Matrix* matrix);
i32 COL_TriangleHitsBox(const MATH_tdst_Vector* min, const MATH_tdst_Vector* max, const MATH_tdst_Vector* v0,
                        const MATH_tdst_Vector* v1, const MATH_tdst_Vector* v2);
// Helpers of COL_TriangleHitsBox: 1 when the axis separates the triangle,
// which projects onto p, p + a, p + b (box axes) or p, p + a (edge axes),
// from the box of radius r.
i32 COL_TriBoxAxisSeparated(float p, float a, float b, float r);
i32 COL_TriBoxEdgeAxisSeparated(float p, float a, float r);
i32 COL_CylinderHitsBox(const MATH_tdst_Vector* centre, float radius, float halfHeight, const MATH_tdst_Vector* min,
                        const MATH_tdst_Vector* max);
i32 COL_CylinderHitsCylinder(const MATH_tdst_Vector* centreA, float radiusA, float halfHeightA,
                             const MATH_tdst_Vector* centreB, float radiusB, float halfHeightB);
i32 COL_CylinderHitsSphere(const MATH_tdst_Vector* centre, float radius, float halfHeight,
                           const MATH_tdst_Vector* sphereCentre, float sphereRadius);

// ---------------------------------------------------------------------------
// Rays and segments.

// box: {minimum, maximum}. 0 none; 1 origin inside (parameter -1, hit =
// origin) or x face; 2 y face; 3 z face. On a rejection the hit point may be
// partly written.
i32 COL_RayHitsBox(const MATH_tdst_Vector* origin, const MATH_tdst_Vector* direction, const MATH_tdst_Vector* box,
                   MATH_tdst_Vector* hit, float maxParameter, float* parameter);
// Unit direction. From inside: 1, distance -1, hit left untouched.
i32 COL_RayHitsSphere(const MATH_tdst_Vector* origin, const MATH_tdst_Vector* direction,
                      const COL_tdst_SphereShape* sphere, MATH_tdst_Vector* hit, float maxDistance, float* distance);
// Two-sided. bLine: hits behind the origin count and no parameter is written.
i32 COL_RayHitsTriangle(const MATH_tdst_Vector* origin, const MATH_tdst_Vector* direction, const MATH_tdst_Vector* v0,
                        const MATH_tdst_Vector* v1, const MATH_tdst_Vector* v2, float* parameter,
                        MATH_tdst_Vector* hit, i32 bLine);
// Only the entry crossing of the side is tried; the hit point is zeroed first.
i32 COL_RayHitsCylinder(const MATH_tdst_Vector* origin, const MATH_tdst_Vector* direction,
                        const MATH_tdst_Vector* centre, const MATH_tdst_Vector* axis, float radius, float halfHeight,
                        float maxDistance, float* distance, MATH_tdst_Vector* hit, float* axial);
// The same with base as the bottom point and length as the height.
i32 COL_RayHitsCylinderFromBase(const MATH_tdst_Vector* origin, const MATH_tdst_Vector* direction,
                                const MATH_tdst_Vector* base, const MATH_tdst_Vector* axis, float radius,
                                float length, float maxDistance, float* distance, MATH_tdst_Vector* hit,
                                float* axial);
i32 COL_SegmentHitsPlane(const MATH_tdst_Vector* start, const MATH_tdst_Vector* vector,
                         const MATH_tdst_Vector* planePoint, const MATH_tdst_Vector* normal, MATH_tdst_Vector* point);
i32 COL_SegmentHitsParallelogram(const MATH_tdst_Vector* start, const MATH_tdst_Vector* vector,
                                 const COL_tdst_Parallelogram* face);
i32 COL_SegmentHitsOrientedBox(const MATH_tdst_Vector* start, const MATH_tdst_Vector* vector,
                               const COL_tdst_OrientedBox* box);
// Crossing strictly between A and B; the crossing point is written whenever
// the plane lies between them, then the point-in-triangle test decides.
i32 COL_SegmentHitsTriangle(const MATH_tdst_Vector* a, const MATH_tdst_Vector* b, const MATH_tdst_Vector* v0,
                            const MATH_tdst_Vector* v1, const MATH_tdst_Vector* v2, const MATH_tdst_Vector* normal,
                            MATH_tdst_Vector* point, u8* failingEdge);
// Number of crossings kept (0, 1 or 2); t1 is the farther one.
i32 COL_SegmentHitsSphere(const MATH_tdst_Vector* a, const MATH_tdst_Vector* b, const MATH_tdst_Vector* centre,
                          float radius, float* t1, float* t2, MATH_tdst_Vector* point1, MATH_tdst_Vector* point2);
// The point lies inside the triangle of the given normal; on failure the
// edge that failed (0, 1, 2) is written.
i32 COL_IsPointInTriangle(const MATH_tdst_Vector* point, const MATH_tdst_Vector* v0, const MATH_tdst_Vector* v1,
                          const MATH_tdst_Vector* v2, const MATH_tdst_Vector* normal, u8* failingEdge);

// ---------------------------------------------------------------------------
// Contact constructions.

i32 COL_SphereSphereContact(const MATH_tdst_Vector* centreA, float radiusA, const MATH_tdst_Vector* centreB,
                            float radiusB, MATH_tdst_Vector* normal, MATH_tdst_Vector* point);
// 0 none; 1 perpendicular foot; 2 A; 3 B.
i32 COL_SegmentSphereContact(const MATH_tdst_Vector* a, const MATH_tdst_Vector* b, const MATH_tdst_Vector* centre,
                             float radius, MATH_tdst_Vector* point);
i32 COL_SphereTriangleContact(const MATH_tdst_Vector* centre, float radius, const MATH_tdst_Vector* v0,
                              const MATH_tdst_Vector* v1, const MATH_tdst_Vector* v2, const MATH_tdst_Vector* normal,
                              MATH_tdst_Vector* point, u32* code);
i32 COL_MovingSphereBoxContact(const MATH_tdst_Vector* centre, float radius, const MATH_tdst_Vector* min,
                               const MATH_tdst_Vector* max, const MATH_tdst_Vector* previous,
                               const MATH_tdst_Vector* direction, MATH_tdst_Vector* normal, MATH_tdst_Vector* point,
                               u32* flags);
i32 COL_MovingSphereCylinderContact(const MATH_tdst_Vector* centre, float radius,
                                    const MATH_tdst_Vector* cylinderCentre, float cylinderRadius,
                                    float cylinderHalfHeight, const MATH_tdst_Vector* previous,
                                    const MATH_tdst_Vector* direction, MATH_tdst_Vector* normal,
                                    MATH_tdst_Vector* point, u32* flags);
// The moving sphere is the bounding sphere (centre, boundRadius) cut by the
// tube of tubeRadius around the line through axisPoint along the unit
// direction.
i32 COL_SweptSphereHitsTriangle(const MATH_tdst_Vector* centre, float boundRadius, const MATH_tdst_Vector* axisPoint,
                                float tubeRadius, const MATH_tdst_Vector* direction, const MATH_tdst_Vector* v0,
                                const MATH_tdst_Vector* v1, const MATH_tdst_Vector* v2,
                                const MATH_tdst_Vector* normal, MATH_tdst_Vector* point, u32* code);
// The point is on the triangle's plane; codes 1 inside, 2 edge V0-V1,
// 4 edge V2-V0, 8 edge V1-V2.
void COL_ClosestPointOnTriangle(const MATH_tdst_Vector* v0, const MATH_tdst_Vector* v1, const MATH_tdst_Vector* v2,
                                const MATH_tdst_Vector* normal, const MATH_tdst_Vector* point, MATH_tdst_Vector* out,
                                u32* code);
// The point of segment AB nearest to P, given A - P (P itself is not read).
void COL_ClosestPointOnSegment(const MATH_tdst_Vector* p, const MATH_tdst_Vector* a, const MATH_tdst_Vector* b,
                               const MATH_tdst_Vector* aMinusP, MATH_tdst_Vector* out);

// ---------------------------------------------------------------------------
// Oriented volumes.

// c -/+ a0 -/+ a1 -/+ a2 in the order (-,-,-) (+,-,-) (+,+,-) (-,+,-), then
// the same four with + a2.
void COL_GetOrientedBoxCorners(MATH_tdst_Vector* corners, const COL_tdst_OrientedBox* box);
// bounds: {maximum, minimum}.
void COL_GetOrientedBoxBounds(MATH_tdst_Vector* bounds, const COL_tdst_OrientedBox* box);
void COL_GetParallelogramBounds(MATH_tdst_Vector* bounds, const COL_tdst_Parallelogram* face);
