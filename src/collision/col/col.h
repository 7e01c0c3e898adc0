// Collision and dynamics passes of the per-world update.
#pragma once
#include "platform/types.h"

struct WOR_tdst_World;
struct COL_tdst_BroadPhase;

void DYN_UpdateWorld(WOR_tdst_World* world);
void COL_WorldCollisionPass(WOR_tdst_World* world);
void COL_WorldSweptCollision(WOR_tdst_World* world);
void DYN_ProcessCollisionReports(WOR_tdst_World* world, i32 flag);
struct OBJ_tdst_GameObject;
// Removes the object from the world's collision reports (object removal).
void COL_RemoveObjectReports(OBJ_tdst_GameObject* object, WOR_tdst_World* world);
void COL_BroadPhaseSort(COL_tdst_BroadPhase* broadPhase, i32 mode);
void COL_BroadPhaseUpdate(WOR_tdst_World* world);

// ---------------------------------------------------------------------------
// The collision record of an object's behaviour part and the dynamics part.

#include "platform/p32.h"

struct OBJ_tdst_GameObject;
struct MATH_tdst_Vector;
struct COL_tdst_DetectionList;
struct COL_tdst_ZoneSet;
struct COL_tdst_CobSet;
struct DYN_tdst_Dynamics;

struct COL_tdst_CollisionParts {
  P32<COL_tdst_DetectionList> pst_Detection;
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

DYN_tdst_Dynamics* DYN_CreateDynamics();
void DYN_InitDynamics(DYN_tdst_Dynamics* dyna, u32 flags, float mass, float limit1, float limit2,
                      const MATH_tdst_Vector* direction, MATH_tdst_Vector* position);
void DYN_FreeDynamics(DYN_tdst_Dynamics* dyna);
// The dynamics flags word (0x800000: moved this frame); setting allocates or
// frees the optional sub-records to match.
u32 DYN_GetDynamicsFlags(DYN_tdst_Dynamics* dyna);
void DYN_SetDynamicsFlags(DYN_tdst_Dynamics* dyna, u32 newFlags, u32 oldFlags);

// Collision set-up of an object after a load.
void COL_ActivateCollision(OBJ_tdst_GameObject* object);

// Grids of a world: the loader callback of grid keys, and making a world's
// grids current.
void* GRI_LoadGridGroup(u32 position);
void GRI_SetGlobals(void* gridGroup);
void GRI_AttachWorld(WOR_tdst_World* world);

// The object's position before the current step, from its dynamics part; null without one.
const MATH_tdst_Vector* DYN_GetPreviousPosition(OBJ_tdst_GameObject* object);
// Loader callbacks of an object's zone set and cob set.
void* COL_LoadZoneSet(u32 position);
void* COL_LoadCobSet(u32 position);

// Line events of a collision object: reads them from cursor (never past end)
// into the extra slot and returns the bytes used; frees them.
u32 COL_ReadLineEvents(P32<void>* extra, u8* cursor, u8* end);
void COL_FreeCobExtra(void* extra);

// A collision object appended to the object's cob set (type 5: from the
// object's visual geometry); the triangle neighbours of a type-5 cob.
struct COL_tdst_Cob;
i32 COL_CreateCob(OBJ_tdst_GameObject* object, u32 type, void* source, void* extra);
void COL_ComputeTriangleNeighbours(COL_tdst_Cob* cob);

// An object's detection list: a zeroed 400-byte array and a count.
constexpr u32 COL_C_DetectionListBytes = 400;
struct COL_tdst_DetectionList {
  P32<void> p_Entries;
  u32 ul_Count;
};
static_assert(sizeof(COL_tdst_DetectionList) == 8);

// An empty cob set {0 cobs, current 255} in a collision record created when
// missing.
COL_tdst_CobSet* COL_CreateCobSet(OBJ_tdst_GameObject* object);
// Detaches the world's grids; resets every grid of the world's grid group.
void GRI_DetachWorld(WOR_tdst_World* world);
void GRI_ResetAll(WOR_tdst_World* world);
// The dynamics moves the object with the given velocity; the velocity it
// moves the object with (speed x direction).
void DYN_SetSpeedVector(DYN_tdst_Dynamics* dyna, const MATH_tdst_Vector* velocity);
void DYN_GetSpeedVector(DYN_tdst_Dynamics* dyna, MATH_tdst_Vector* out);
