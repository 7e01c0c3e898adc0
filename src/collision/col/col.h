// Collision and dynamics passes of the per-world update.
#pragma once
#include "platform/types.h"

struct WOR_tdst_World;
struct COL_tdst_BroadPhase;

void COL_WorldCollisionPass(WOR_tdst_World* world);
void COL_WorldSweptCollision(WOR_tdst_World* world);
void DYN_ProcessCollisionReports(WOR_tdst_World* world, i32 flag);
struct OBJ_tdst_GameObject;
// Removes every collision report of the world that names the object.
void COL_RemoveObjectReports(OBJ_tdst_GameObject* object, WOR_tdst_World* world);

// ---------------------------------------------------------------------------
// The collision record of an object's behaviour part and the dynamics part.

#include "platform/p32.h"

struct OBJ_tdst_GameObject;
struct MATH_tdst_Vector;
struct COL_tdst_OverlapList;
struct COL_tdst_ZoneSet;
struct COL_tdst_CobSet;
struct DYN_tdst_Dynamics;

struct COL_tdst_CollisionParts {
  P32<COL_tdst_OverlapList> pst_OverlapList;
  P32<COL_tdst_ZoneSet> pst_Zones;
  P32<COL_tdst_CobSet> pst_Cobs;
};
static_assert(sizeof(COL_tdst_CollisionParts) == 12);

void COL_CreateDetectionList(OBJ_tdst_GameObject* object);
void COL_FreeDetectionList(COL_tdst_CollisionParts* parts);
void COL_FreeZoneSet(COL_tdst_CollisionParts* parts);
void COL_FreeCobSet(COL_tdst_CollisionParts* parts);
// Zone set, detection list, cob set, then the record.
void COL_FreeCollisionParts(OBJ_tdst_GameObject* object);
void COL_DuplicateZoneSet(OBJ_tdst_GameObject* copy, OBJ_tdst_GameObject* source);
void COL_DuplicateCobSet(OBJ_tdst_GameObject* copy, OBJ_tdst_GameObject* source);
// The vertices of collision mesh i (kind-5 collision objects) of the object's
// cob set, in the object's space: null when there is no such mesh.
const MATH_tdst_Vector* COL_GetMeshVertices(OBJ_tdst_GameObject* object, u32 index, u32* count);

// Collision set-up of an object after a load.
void COL_ActivateCollision(OBJ_tdst_GameObject* object);
// Collision state back to its start at an object reset: out of the broad
// phase, detection list emptied, zone set and cob set reset, moved mesh
// vertices restored.
void COL_ResetCollision(OBJ_tdst_GameObject* object);

// Loader callbacks of an object's zone set and cob set.
void* COL_LoadZoneSet(u32 position);
void* COL_LoadCobSet(u32 position);

// A collision object appended to the object's cob set (see col_res.h): its
// index in the set, -1 without a set. geometry: the render geometry of a
// mesh or the source cob of a sphere; centre: a sphere's centre.
i32 COL_CreateCob(OBJ_tdst_GameObject* object, u32 type, void* geometry, void* centre);

// Recomputes what a mesh cob derives from its vertices after they changed.
struct COL_tdst_Cob;
void COL_RefreshMeshData(COL_tdst_Cob* cob);

// An object's overlap list: the objects whose broad-phase intervals overlap
// its own on all three axes. Created with room for 100 (zeroed); an append to
// a list of 100 or more first grows the array to exactly count + 1.
constexpr u32 COL_C_OverlapListRoom = 100;
struct COL_tdst_OverlapList {
  P32<P32<OBJ_tdst_GameObject>> dpst_Objects;
  u32 ul_Count;
};
static_assert(sizeof(COL_tdst_OverlapList) == 8);

// An empty cob set {0 cobs, current 255} in a collision record created when
// missing.
COL_tdst_CobSet* COL_CreateCobSet(OBJ_tdst_GameObject* object);
// The dynamics moves the object with the given velocity; the velocity it
// moves the object with (speed x direction).
void DYN_SetSpeedVector(DYN_tdst_Dynamics* dyna, const MATH_tdst_Vector* velocity);
void DYN_GetSpeedVector(DYN_tdst_Dynamics* dyna, MATH_tdst_Vector* out);

// The collision step of one object against its world's broad phase.
void COL_CollideObject(OBJ_tdst_GameObject* object);

// The dynamics part and its step; the broad phase.
#include "collision/col/broad_phase.h"
#include "collision/dyn/dyn.h"
