// Ray casts and volume queries of the scripts: rays against render
// geometry, against collision objects, against the objects a caster
// overlaps and against bounding volumes alone; objects near a point.
#pragma once
#include "base/math/math.h"
#include "platform/types.h"

struct OBJ_tdst_GameObject;
struct WOR_tdst_World;
struct TAB_tdst_Table;

// Status of objects that casts skip (visuals) or remember (collision objects).
constexpr u32 COL_C_StatusRayFlagged = 0x01000000;

// Object near-point query flags.
constexpr u32 COL_C_NearSkipFlagged = 0x1;
constexpr u32 COL_C_NearCrossing = 0x2;
constexpr u32 COL_C_NearSkip1000 = 0x4;
constexpr u32 COL_C_NearSkip200000 = 0x8;

// Casts keep the nearest hit in the world's ray result and return its
// object, or null. With an any-hit flag the flag is set to 1 at the start,
// and the first hit nearer than the maximum clears it and returns null at
// once, leaving the ray result as it was. The direction is a unit vector.
OBJ_tdst_GameObject* COL_RayCastVisuals(WOR_tdst_World* world, OBJ_tdst_GameObject* excluded,
                                        const MATH_tdst_Vector* origin, const MATH_tdst_Vector* direction,
                                        float maxDistance, u32 include, u32 exclude, i32 criterion, i32* anyHit,
                                        i32 bSkipFlagged);
OBJ_tdst_GameObject* COL_RayCastZones(WOR_tdst_World* world, OBJ_tdst_GameObject* excluded,
                                      const MATH_tdst_Vector* origin, const MATH_tdst_Vector* direction,
                                      float maxDistance, u32 include, u32 exclude, i32 criterion, i32* anyHit,
                                      i32 bRemember, i32 bCrossing, i32 bSkip1000, i32 bSkip200000);
OBJ_tdst_GameObject* COL_RayCastDetected(WOR_tdst_World* world, OBJ_tdst_GameObject* caster,
                                         const MATH_tdst_Vector* origin, const MATH_tdst_Vector* direction,
                                         float maxDistance, u32 include, u32 exclude, i32 criterion,
                                         u32 defaultCrossing, OBJ_tdst_GameObject* excluded, i32* anyHit,
                                         i32 bRemember, i32 bCrossing, i32 bSkip1000, i32 bSkip200000);
// The nearest object of the table whose bounding volume the ray meets;
// distance: the maximum on entry, the hit's on return.
OBJ_tdst_GameObject* COL_PickObjectByBV(TAB_tdst_Table* table, const MATH_tdst_Vector* origin,
                                        const MATH_tdst_Vector* direction, float* distance, u32 include, u32 exclude,
                                        i32 criterion, i32 bSkipFlagged);
// Bounding-volume pre-tests; an origin inside gives distance -1.
i32 COL_RayVsSphereBV(const MATH_tdst_Vector* origin, const MATH_tdst_Vector* direction, OBJ_tdst_GameObject* object,
                      float* distance, float maxDistance);
i32 COL_RayVsBoxBV(const MATH_tdst_Vector* origin, const MATH_tdst_Vector* direction, OBJ_tdst_GameObject* object,
                   float* distance, float maxDistance);
i32 COL_RayVsCylinderBV(const MATH_tdst_Vector* origin, const MATH_tdst_Vector* direction,
                        OBJ_tdst_GameObject* object, float* distance, float maxDistance);
// box: {minimum, maximum}.
i32 COL_RayVsBoxPretest(const MATH_tdst_Vector* origin, const MATH_tdst_Vector* direction,
                        const MATH_tdst_Vector* box, float* distance, float maxDistance);
i32 COL_SphereVsBV(const MATH_tdst_Vector* centre, float radius, OBJ_tdst_GameObject* object);
// Returns the number of touching collision objects and triangles; writes at
// most capacity objects (one entry per touch).
i32 COL_GetCobObjectsNearPoint(WOR_tdst_World* world, OBJ_tdst_GameObject* excluded, const MATH_tdst_Vector* point,
                               float radius, u32 include, u32 exclude, i32 criterion, u32 flags,
                               OBJ_tdst_GameObject** out, i32 capacity);

// The scripts' cast: the vector's length is the range (a null vector casts
// nothing and returns null); mode 0 casts against render geometry (flagged
// objects skipped), modes 1 to 5 against collision objects (flagged objects
// remembered) with the mode's filters:
//   mode:            1    2    3    4    5
//   crossing bits   yes   no  yes  yes   no
//   skip 0x1000     yes  yes   no  yes  yes
//   skip 0x200000    no   no   no  yes  yes
// bDetected: only the caster's overlap list (the default crossing bits
// stand for those of a caster without zones), never the excluded object.
OBJ_tdst_GameObject* COL_RayCastByMode(WOR_tdst_World* world, OBJ_tdst_GameObject* caster,
                                       const MATH_tdst_Vector* origin, const MATH_tdst_Vector* vector, u32 include,
                                       u32 exclude, i32 criterion, i32 mode, i32 bDetected, u32 defaultCrossing,
                                       OBJ_tdst_GameObject* excluded);
