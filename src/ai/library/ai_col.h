// The collision family of scripts: zones, collision reports, object
// queries, ray casts, detection lists and collision objects of the current
// world. The C routines take the object first and the script arguments in
// call order; array arguments are array variables (dimension word first).
#pragma once
#include "platform/types.h"

// Declares two layers for each group of collision scripts: plain C routines ending in _C, which
// take typed arguments, and the node handlers that the script interpreter runs. A detection-list
// handler takes its arguments off the script stack, last one first, calls the matching _C routine
// and pushes the result. The detection lists are the part with shared state. A fill routine writes
// list l of the current world, and the readers, searches and orientation calls then address its
// entries by index e, so a list must be filled before reading and an index loses its meaning at
// the next fill.
struct AI_tdst_Node;
struct MATH_tdst_Vector;
struct OBJ_tdst_GameObject;

// ---------------------------------------------------------------------------
// Zones

// The collision module's global factor (0.5 at start-up); kept, read by no
// one.
extern float COL_gf_GlobalFactor;

void AI_EvalFunc_COLSetZDEFlags_C(OBJ_tdst_GameObject* object, i32 set, i32 clear);
i32 AI_EvalFunc_COLGetZDEFlags_C(OBJ_tdst_GameObject* object);
void AI_EvalFunc_COLWriteZDEFlags_C(OBJ_tdst_GameObject* object, i32 value);
void AI_EvalFunc_COLSetZDEActivation_C(OBJ_tdst_GameObject* object, i32 set, i32 clear);
i32 AI_EvalFunc_COLGetZDEActivation_C(OBJ_tdst_GameObject* object);
void AI_EvalFunc_COLSetZDEMatrixPos_C(OBJ_tdst_GameObject* object, const MATH_tdst_Vector* position);
void AI_EvalFunc_COLZDESetCenter_C(OBJ_tdst_GameObject* object, i32 n, const MATH_tdst_Vector* centre);
void AI_EvalFunc_COLZDESetSize_C(OBJ_tdst_GameObject* object, i32 n, const MATH_tdst_Vector* size);
float AI_EvalFunc_COLZDEGetSize_C(OBJ_tdst_GameObject* object, i32 n);
void AI_EvalFunc_COLZDEGetCenter_C(OBJ_tdst_GameObject* object, i32 n, MATH_tdst_Vector* out);
void AI_EvalFunc_COLZDEGetMax_C(OBJ_tdst_GameObject* object, i32 n, MATH_tdst_Vector* out);
void AI_EvalFunc_COLZDEGetMin_C(OBJ_tdst_GameObject* object, i32 n, MATH_tdst_Vector* out);
i32 AI_EvalFunc_COLZDEGetTag_C(OBJ_tdst_GameObject* object, i32 n);
void AI_EvalFunc_COLZDESetTag_C(OBJ_tdst_GameObject* object, i32 n, i32 tag);
i32 AI_EvalFunc_COLZDEExists_C(OBJ_tdst_GameObject* object, i32 n);
void AI_EvalFunc_COLSetGlobalFactor_C(float value);
// The collision pass's slope limit: normals with z at least this are ground.
void AI_EvalFunc_COLSetParameter_C(float value);

// ---------------------------------------------------------------------------
// Reports

i32 AI_EvalFunc_COLHasReport_C(OBJ_tdst_GameObject* object, i32 mask);
// Returns nothing, so the caller gets no result to test, unlike COLFindReportNormal_C, which
// returns an i32 besides writing out.
void AI_EvalFunc_COLGetReportNormal_C(OBJ_tdst_GameObject* object, i32 mask, MATH_tdst_Vector* out);
i32 AI_EvalFunc_COLFindReportNormal_C(OBJ_tdst_GameObject* object, i32 mask, const MATH_tdst_Vector* direction,
                                      float tolerance, MATH_tdst_Vector* out);
void AI_EvalFunc_COLGetReportPoint_C(OBJ_tdst_GameObject* object, i32 mask, MATH_tdst_Vector* out);
OBJ_tdst_GameObject* AI_EvalFunc_COLGetReportOther_C(OBJ_tdst_GameObject* object, i32 mask);
i32 AI_EvalFunc_COLGetReportSurfaceFlags_C(OBJ_tdst_GameObject* object, i32 mask);
i32 AI_EvalFunc_COLGetReportSurfaceType_C(OBJ_tdst_GameObject* object, i32 mask);
i32 AI_EvalFunc_COLGetReportSurfaceId_C(OBJ_tdst_GameObject* object, i32 mask);
i32 AI_EvalFunc_COLFindReportBySurface_C(OBJ_tdst_GameObject* object, i32 mask, i32 bits);
// The handle of the first selected report whose surface id is id; -1 when none.
i32 AI_EvalFunc_COLFindReportBySurfaceId_C(OBJ_tdst_GameObject* object, i32 mask, i32 id);
i32 AI_EvalFunc_COLGetReportsMeanNormal_C(OBJ_tdst_GameObject* object, i32 mask, MATH_tdst_Vector* out);
// The array is passed as raw bytes, so the compiler can't check that its elements suit what this
// routine writes; the same holds for the other u8* array parameters below.
i32 AI_EvalFunc_COLListReportPoints_C(OBJ_tdst_GameObject* object, u8* array, i32 count, i32 mask);
i32 AI_EvalFunc_COLListReportObjects_C(OBJ_tdst_GameObject* object, u8* array, i32 count, i32 mask);
// Has two outputs: the object comes back as the return value and a number through index.
OBJ_tdst_GameObject* AI_EvalFunc_COLGetReportAgainst_C(OBJ_tdst_GameObject* object, const MATH_tdst_Vector* direction,
                                                       float tolerance, i32* index);

// ---------------------------------------------------------------------------
// Object queries

i32 AI_EvalFunc_COLZDEIntersect_C(OBJ_tdst_GameObject* object, OBJ_tdst_GameObject* other, i32 a, i32 b);
i32 AI_EvalFunc_COLIsInBV_C(OBJ_tdst_GameObject* object, OBJ_tdst_GameObject* other);
// Has the same parameter types as COLIsInBV_C, so calling the wrong one of the two, or swapping
// the objects, still compiles.
i32 AI_EvalFunc_COLIsInBVOf_C(OBJ_tdst_GameObject* object, OBJ_tdst_GameObject* other);
i32 AI_EvalFunc_COLIsPointInBV_C(OBJ_tdst_GameObject* object, const MATH_tdst_Vector* point);
// 1 when zone n of other is crossed by the segment a-b that the object
// carries (through its zone-set reference matrix) or by the object's move.
i32 AI_COLSegmentCrossesZDE(OBJ_tdst_GameObject* object, const MATH_tdst_Vector* a, const MATH_tdst_Vector* b,
                            OBJ_tdst_GameObject* other, i32 n);
i32 AI_EvalFunc_COLQueryObjects_C(OBJ_tdst_GameObject* object, u8* array, i32 d, i32 code, i32 include, i32 exclude,
                                  i32 criterion);
i32 AI_EvalFunc_COLQueryObjectsByZDE_C(OBJ_tdst_GameObject* object, u8* array, i32 d, i32 include, i32 exclude,
                                       i32 criterion);
i32 AI_EvalFunc_COLGetObjectsCrossingSegment_C(OBJ_tdst_GameObject* object, u8* array, i32 count,
                                               const MATH_tdst_Vector* a, const MATH_tdst_Vector* b, i32 n,
                                               i32 include, i32 exclude, i32 criterion);

// ---------------------------------------------------------------------------
// Ray casts

OBJ_tdst_GameObject* AI_EvalFunc_COLRayCast_C(OBJ_tdst_GameObject* caster, const MATH_tdst_Vector* origin,
                                              const MATH_tdst_Vector* direction, i32 include, i32 exclude,
                                              i32 criterion, i32 mode);
// Length is an argument of its own here, placed between direction and include; COLRayCast_C takes
// no length.
OBJ_tdst_GameObject* AI_EvalFunc_COLRayCastDir_C(OBJ_tdst_GameObject* caster, const MATH_tdst_Vector* origin,
                                                 const MATH_tdst_Vector* direction, float length, i32 include,
                                                 i32 exclude, i32 criterion, i32 mode);
// Takes the arguments of COLRayCast_C in the same order, with filter and excluded added at the
// end.
OBJ_tdst_GameObject* AI_EvalFunc_COLRayCastEx_C(OBJ_tdst_GameObject* caster, const MATH_tdst_Vector* origin,
                                                const MATH_tdst_Vector* direction, i32 include, i32 exclude,
                                                i32 criterion, i32 mode, i32 filter, OBJ_tdst_GameObject* excluded);
OBJ_tdst_GameObject* AI_EvalFunc_COLRayCastDirEx_C(OBJ_tdst_GameObject* caster, const MATH_tdst_Vector* origin,
                                                   const MATH_tdst_Vector* direction, float length, i32 include,
                                                   i32 exclude, i32 criterion, i32 mode, i32 filter,
                                                   OBJ_tdst_GameObject* excluded);
OBJ_tdst_GameObject* AI_EvalFunc_COLRayCastBV_C(OBJ_tdst_GameObject* caster, const MATH_tdst_Vector* origin,
                                                const MATH_tdst_Vector* direction, i32 include, i32 exclude,
                                                i32 criterion);
// The ray casts above return only an object and have no vector output, so a position has to be
// fetched by a separate call.
void AI_EvalFunc_COLGetRayHitPoint_C(OBJ_tdst_GameObject* object, MATH_tdst_Vector* out);
void AI_EvalFunc_COLGetRayHitNormal_C(OBJ_tdst_GameObject* object, MATH_tdst_Vector* out);
// The free-direction search; flags: bit 0x10 found, bit 0x20 found only from
// the origin.
void AI_COLFindFreeDirection(OBJ_tdst_GameObject* caster, const MATH_tdst_Vector* origin,
                             const MATH_tdst_Vector* direction, i32 include, i32 exclude, i32 criterion, i32 skip,
                             i32* flags, MATH_tdst_Vector* out);

// ---------------------------------------------------------------------------
// Detection lists

i32 AI_EvalFunc_COLDetectSphere_C(OBJ_tdst_GameObject* object, i32 l, const MATH_tdst_Vector* centre, float radius);
// Returns 0 without searching when the current world has no list l, as do the other fill routines;
// otherwise it returns what the collision module's search returns.
i32 AI_EvalFunc_COLDetectSphereLocal_C(OBJ_tdst_GameObject* object, i32 l, const MATH_tdst_Vector* centre,
                                       float radius);
// The two corners go to the local box search unchanged, with no sorting of a and b here.
i32 AI_EvalFunc_COLDetectBox_C(OBJ_tdst_GameObject* object, i32 l, const MATH_tdst_Vector* a,
                               const MATH_tdst_Vector* b);
// a and b are any two opposite corners of a box whose sides follow the world axes. Their order
// doesn't matter, since the centre is their mean and the extents are absolute half differences.
i32 AI_EvalFunc_COLDetectWorldBox_C(OBJ_tdst_GameObject* object, i32 l, const MATH_tdst_Vector* a,
                                    const MATH_tdst_Vector* b);
// Despite its name this runs the local parallelogram search; b and c are handed to it as they
// stand.
i32 AI_EvalFunc_COLDetectOrientedBox_C(OBJ_tdst_GameObject* object, i32 l, const MATH_tdst_Vector* centre, float b,
                                       float c);
// Searches with a flat face spanned by u and v, not with a solid box. u is used exactly as given,
// while v is turned square to u, keeping its length, when the two aren't already perpendicular.
i32 AI_EvalFunc_COLDetectAxesBox_C(OBJ_tdst_GameObject* object, i32 l, const MATH_tdst_Vector* centre,
                                   const MATH_tdst_Vector* u, const MATH_tdst_Vector* v);
// The result is capped at COL_C_DetectMax and is 0 when there is no list l, so a loop from 0 up to
// it needs no separate test for the list.
i32 AI_EvalFunc_COLDetectGetCount_C(i32 l);
// Null when l names no list or e is outside it.
OBJ_tdst_GameObject* AI_EvalFunc_COLDetectGetObject_C(i32 l, i32 e);
// Gives the entry's kind. Several calls below work only on entries of kind COL_C_LineEventKind, so
// a script can test this first. An index outside the list gives 0.
i32 AI_EvalFunc_COLDetectGetType_C(i32 l, i32 e);
i32 AI_EvalFunc_COLDetectGetFlags_C(i32 l, i32 e);
// Meaningful only for entries of kind COL_C_LineEventKind; another kind or a bad index gives 0.0,
// the same value a zero radius would give.
float AI_EvalFunc_COLDetectGetRadius_C(i32 l, i32 e);
// Also limited to COL_C_LineEventKind entries, with 0 for the rest; the stored value is returned
// as a signed integer.
i32 AI_EvalFunc_COLDetectGetSegmentData_C(i32 l, i32 e);
// out is set to kNull before anything is tested, so it holds a defined value even when the result
// is 0. There is no test of the entry's kind here; k is passed on to the list.
i32 AI_EvalFunc_COLDetectGetSegmentEnd_C(i32 l, i32 e, i32 k, MATH_tdst_Vector* out);
// Stricter than COLDetectGetSegmentEnd_C: an entry of a kind other than COL_C_LineEventKind leaves
// out at kNull and returns 0.
i32 AI_EvalFunc_COLDetectGetDirection_C(i32 l, i32 e, MATH_tdst_Vector* out);
// No reference point is passed, so the answer depends on the list itself: its ul_Kind has to be
// box or sphere. With another kind of list it returns 0 and leaves out at kNull.
i32 AI_EvalFunc_COLDetectGetNearestPoint_C(i32 l, i32 e, MATH_tdst_Vector* out);
// The caller supplies the point, so the list's own kind isn't tested as it is in
// COLDetectGetNearestPoint_C.
i32 AI_EvalFunc_COLDetectGetNearestPointTo_C(i32 l, i32 e, const MATH_tdst_Vector* point, MATH_tdst_Vector* out);
// Returns an entry index that can be passed on as e. Without a list the result is -1, because 0 is
// a valid index.
i32 AI_EvalFunc_COLDetectFindNearest_C(i32 l, const MATH_tdst_Vector* point, i32 t, i32 f);
// Changes the stored entry, so later direction or chain queries on this list work from the new
// orientation. A bad index or another kind of entry is ignored silently.
void AI_EvalFunc_COLDetectOrientSegment_C(i32 l, i32 e, const MATH_tdst_Vector* direction);
// Both indices must lie in the same list l, otherwise nothing happens. The order matters: e is the
// entry handed over to be chained after e2.
void AI_EvalFunc_COLDetectOrientAlong_C(i32 l, i32 e, i32 e2);
// -1 when e itself isn't in the list; test for it before using the result as the next e when
// walking along edges.
i32 AI_EvalFunc_COLDetectFindConnected_C(i32 l, i32 e, i32 t, i32 f, i32 m);
// Like COLDetectFindConnected_C but with a direction, which comes before m and not at the end.
i32 AI_EvalFunc_COLDetectFindConnectedAlong_C(i32 l, i32 e, i32 t, i32 f, const MATH_tdst_Vector* direction, i32 m);
// Fills two parallel arrays: indices[i] is the entry whose crossing is points[i]. The number of
// pairs is limited by count, by both array dimensions and by an internal buffer, so unequal arrays
// are allowed and the smaller one decides. With count 10 and dimensions 8 and 6 at most 6 pairs
// are written.
i32 AI_EvalFunc_COLDetectSphereHits_C(i32 l, const MATH_tdst_Vector* centre, float radius, i32 t, i32 f, u8* indices,
                                      u8* points, i32 count);
// Same arrays and limits as COLDetectSphereHits_C; only the search differs, using the list's local
// sphere test.
i32 AI_EvalFunc_COLDetectSphereHitsLocal_C(i32 l, const MATH_tdst_Vector* centre, float radius, i32 t, i32 f,
                                           u8* indices, u8* points, i32 count);
// Returns 1 for a null object. For a real one the answer is whether its zone matrix is in sync,
// not a speed test.
i32 AI_EvalFunc_COLIsAtRest_C(OBJ_tdst_GameObject* object);

// ---------------------------------------------------------------------------
// Collision objects, nearby objects and contact helpers

void AI_EvalFunc_COLSetCobFlags_C(OBJ_tdst_GameObject* object, i32 set, i32 clear);
i32 AI_EvalFunc_COLGetCobFlags_C(OBJ_tdst_GameObject* object);
i32 AI_EvalFunc_COLGetCobElementFlags_C(OBJ_tdst_GameObject* object);
// Registers the object in the current world's broad phase when its status
// lacks 0x80.
void AI_COLRegisterNearby(OBJ_tdst_GameObject* object);
OBJ_tdst_GameObject* AI_EvalFunc_COLGetNearbyObject_C(OBJ_tdst_GameObject* object, i32 include, i32 exclude,
                                                      i32 criterion);
// No count is passed, unlike COLGetCobObjectsNearPoint_C, so the array's own dimension is the only
// size this call receives.
i32 AI_EvalFunc_COLGetNearbyObjects_C(OBJ_tdst_GameObject* object, u8* array, i32 include, i32 exclude,
                                      i32 criterion);
i32 AI_EvalFunc_COLBVIntersect_C(OBJ_tdst_GameObject* object, OBJ_tdst_GameObject* other);
i32 AI_EvalFunc_COLGetCobObjectsNearPoint_C(OBJ_tdst_GameObject* object, u8* array, const MATH_tdst_Vector* point,
                                            float radius, i32 include, i32 exclude, i32 criterion, i32 flags,
                                            i32 count);
i32 AI_EvalFunc_COLAlignOnEdge_C(OBJ_tdst_GameObject* object, float a, float b);
i32 AI_EvalFunc_COLRedirectOnWall_C(OBJ_tdst_GameObject* object);
void AI_EvalFunc_COLStandUp_C(OBJ_tdst_GameObject* object);
// A forward declaration is enough because only a pointer is returned; code that reads the dynamics
// must include its full definition.
struct DYN_tdst_Dynamics;
// The dynamics part of the object's body part; null without one.
DYN_tdst_Dynamics* COL_GetDynamics(OBJ_tdst_GameObject* object);

// ---------------------------------------------------------------------------
// Handlers

#define AI_COL_HANDLERS(X)                                                                                           \
  X(COLGetNearbyCount) X(COLGetNearbyObject) X(COLGetNearbyObjects) X(COLBVIntersect) X(COLRayCastBV)              \
  X(COLRayCastBVVector) X(COLHasReport) X(COLGetReportNormal) X(COLRayCastDir) X(COLRayCast) X(COLGetRayHitPoint)  \
  X(COLGetRayHitNormal) X(COLGetReportOther) X(COLGetReportSurfaceFlags) X(COLGetReportSurfaceFloatA)              \
  X(COLGetReportSurfaceFloatB) X(COLGetReportSoundMaterial) X(COLSetGlobalFactor) X(COLFindSurfaceEdge)            \
  X(COLSetZDEFlags) X(COLGetHittingObjects) X(COLFindFreeDirection) X(COLGetReportAgainst) X(COLGetZDEParam)       \
  X(COLSetZDEParam) X(COLGetCrossedObject) X(COLGetCrossedCount) X(COLGetReportPoint) X(COLGetReportPointBySurface) \
  X(COLGetReportAgainst2) X(COLGetReportSurfaceId) X(COLGetCobObjectsNearPoint) X(COLFindReportNormal)             \
  X(COLFindReportBySurface) X(COLFindReportBySurfaceId) X(COLSegmentCrossesZDE) X(COLGetObjectsCrossingSegment)    \
  X(COLGetReportSurfaceType) X(COLGetZDEFlags) X(COLWriteZDEFlags) X(COLListReportObjects) X(COLRayCastDirEx)      \
  X(COLRayCastEx) X(COLListReportPoints) X(COLQueryObjects) X(COLQueryObjectsBVInZDE) X(COLZDEIntersect)           \
  X(COLZDEMeetsBV) X(COLIsPositionInZDE) X(COLQueryObjectsPosInZDE) X(COLQueryObjectsPosInBV)                      \
  X(COLQueryObjectsByZDE) X(COLQueryObjectsZDEHasPos) X(COLQueryObjectsBVHasPos) X(COLIsInBV) X(COLIsInBVOf)       \
  X(COLIsBVCenterInZDE) X(COLQueryObjectsCenterInZDE) X(COLQueryObjectsZDEHasCenter) X(COLSetZDEMatrixPos)         \
  X(COLFindObjectNear) X(COLIsPointInBV) X(COLGetReportNormals) X(COLGetDisplayedObjects) X(COLGetReportAgainstTol) \
  X(COLCountReportNormals) X(COLGetReportsMeanNormal) X(COLResetStamp) X(COLZDESetCenter) X(COLZDESetSize)         \
  X(COLZDEGetTag) X(COLZDEGetSize) X(COLZDEGetType) X(COLZDEGetMax) X(COLZDEGetMin) X(COLZDEGetCenter)             \
  X(COLZDESetFlag) X(COLZDEClearFlag) X(COLZDEExists) X(COLDetectSphereLocal) X(COLDetectGetCount)                 \
  X(COLDetectGetType) X(COLDetectGetNearestPoint) X(COLDetectGetSegmentEnd) X(COLDetectGetDirection)               \
  X(COLDetectGetRadius) X(COLDetectGetObject) X(COLDetectSphere) X(COLDetectGetFlags) X(COLDetectFindNearest)      \
  X(COLDetectFindConnected) X(COLDetectOrientAlong) X(COLDetectOrientSegment) X(COLDetectGetNearestPointTo)        \
  X(COLDetectBox) X(COLDetectWorldBox) X(COLDetectOrientedBox) X(COLDetectAxesBox) X(COLDetectSphereHits)          \
  X(COLDetectSphereHitsLocal) X(COLDetectFindConnectedAlong) X(COLZDESetTag) X(COLDetectGetSegmentData)            \
  X(COLIsAtRest) X(COLAlignOnEdge) X(COLRedirectOnWall) X(COLStandUp) X(COLGetCobElementFlags)                     \
  X(COLSetZDEActivation) X(COLGetZDEActivation) X(COLSetCobFlags) X(COLGetCobFlags) X(COLSetZDEParams)             \
  X(COLSetZDESwitch)

// Pastes the name between AI_EvalFunc_ and the parameter list, so COLRayCast becomes
// AI_EvalFunc_COLRayCast(AI_tdst_Node* node). The _C suffix on the plain routines keeps the two
// layers from sharing a name.
#define AI_COL_DECLARE(name) AI_tdst_Node* AI_EvalFunc_##name(AI_tdst_Node* node);
// Declares one handler for each name in the list. The list and the _C routines don't match one to
// one: COLGetNearbyCount has a handler but no _C declaration above, and COLSetParameter_C has no
// handler here. A name added to the list also needs a definition if anything refers to it.
AI_COL_HANDLERS(AI_COL_DECLARE)
#undef AI_COL_DECLARE
