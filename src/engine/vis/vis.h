// Visibility: a world-space copy of the current camera's frustum planes with
// box and sphere tests against it, and sector/portal culling that hides the
// objects of neighbouring worlds that no visible portal lets the camera see.
#pragma once
#include "base/math/math.h"
#include "platform/p32.h"
#include "platform/types.h"

struct CAM_tdst_Camera;
struct LOA_tdst_Handle;
struct OBJ_tdst_GameObject;
struct OBJ_tdst_BV;
struct WOR_tdst_World;

// The frustum of the current camera in world space. Every plane passes
// through st_Position; a point is inside when dot(N, P - position) is not
// below the plane's threshold. The sign bytes say, per axis, which box
// extreme lies furthest along the normal (1: the maximum).
struct VIS_tdst_FrustumCache {
  float f_Offset;  // threshold of the box tests: 0 for a perspective camera, minus the half width otherwise
  MATH_tdst_Vector st_Direction;
  MATH_tdst_Vector st_Position;
  MATH_tdst_Vector st_Plane3;
  MATH_tdst_Vector st_Plane2;
  MATH_tdst_Vector st_Plane1;
  MATH_tdst_Vector st_Plane0;
  u8 auc_DirectionSign[3];
  u8 auc_Plane3Sign[3];
  u8 auc_Plane2Sign[3];
  u8 auc_Plane1Sign[3];
  u8 auc_Plane0Sign[3];
};

extern VIS_tdst_FrustumCache VIS_gst_FrustumCache;

// Clip-flag bits written by the box test.
constexpr u8 VIS_Cuc_ClipNear = 0x01;  // the box crosses the direction plane
constexpr u8 VIS_Cuc_ClipSide = 0x02;  // the box crosses a side plane

void VIS_SetupFrustum(const CAM_tdst_Camera* camera);
i32 VIS_IsBoxCulled(const MATH_tdst_Vector* min, const MATH_tdst_Vector* max, u8* clipFlags);
i32 VIS_IsSphereCulled(const MATH_tdst_Vector* centre, float radius);
i32 VIS_IsRelativeBoxCulled(const MATH_tdst_Vector* min, const MATH_tdst_Vector* max);
i32 VIS_IsObjectCulled(OBJ_tdst_GameObject* object);
i32 VIS_IsObjectCulledRelative(OBJ_tdst_GameObject* object);
i32 VIS_IsBoxCulledByCamera(const MATH_tdst_Vector* min, const MATH_tdst_Vector* max, const MATH_tdst_Matrix* objectMatrix,
                            const CAM_tdst_Camera* camera);

// ---------------------------------------------------------------------------
// Sectors and portals. A sector is a volume owned by an object and stands for
// a world; a portal joins the worlds of two sectors.

constexpr u32 VIS_C_MaxSectors = 16;
constexpr u32 VIS_C_MaxPortals = 64;
constexpr u32 VIS_C_MaxSectorPortals = 11;
constexpr u32 VIS_C_MaxPortalObjects = 1024;
constexpr u32 VIS_C_MaxOtherWorlds = 8;
constexpr u32 VIS_C_MaxPortalsPerWorld = 8;

struct VIS_tdst_Sector {
  P32<LOA_tdst_Handle> pst_World;
  P32<OBJ_tdst_BV> pst_BV;
  P32<MATH_tdst_Vector> pst_Position;
  u8 uc_NbPortals;
  u8 auc_Portals[VIS_C_MaxSectorPortals];
};
static_assert(sizeof(VIS_tdst_Sector) == 24);

struct VIS_tdst_Portal {
  P32<LOA_tdst_Handle> pst_WorldA;
  P32<LOA_tdst_Handle> pst_WorldB;
  P32<OBJ_tdst_BV> pst_BV;
  P32<MATH_tdst_Vector> pst_Position;
};
static_assert(sizeof(VIS_tdst_Portal) == 16);

struct VIS_tdst_PortalManager {
  VIS_tdst_Sector ast_Sectors[VIS_C_MaxSectors];
  u32 ul_NbSectors;
  VIS_tdst_Portal ast_Portals[VIS_C_MaxPortals];
  u32 ul_NbPortals;
  P32<LOA_tdst_Handle> pst_CurrentWorld;  // null: portal culling inactive
  P32<CAM_tdst_Camera> pst_CameraSave;
};

extern VIS_tdst_PortalManager VIS_gst_PortalManager;
extern i32 VIS_gi_PortalCulling;  // the portal culling switch, initially 1

// The room (sector) and portal registry. A room takes a handle of its world
// key and points at its owner's bounding volume and position; a portal
// takes handles of its two rooms' keys. Additions beyond the capacities
// are refused (return 0); 1 when added. Removal finds the entry by its
// keys, releases its handles and moves the last entry into the hole. Every
// change ends with LinkPortals: each room lists the portals that name it.
i32 VIS_RoomPortals_AddRoom(VIS_tdst_PortalManager* registry, u32 worldKey, OBJ_tdst_GameObject* owner);
void VIS_RoomPortals_RemoveRoom(VIS_tdst_PortalManager* registry, u32 worldKey);
i32 VIS_RoomPortals_AddPortal(VIS_tdst_PortalManager* registry, u32 worldKeyA, u32 worldKeyB,
                              OBJ_tdst_GameObject* owner);
void VIS_RoomPortals_RemovePortal(VIS_tdst_PortalManager* registry, u32 worldKeyA, u32 worldKeyB);
void VIS_RoomPortals_LinkPortals(VIS_tdst_PortalManager* registry);
void VIS_ClipCameraToPortal(const VIS_tdst_Portal* portal, CAM_tdst_Camera* camera);
void VIS_BuildWorldObjectList(LOA_tdst_Handle* world);
WOR_tdst_World* VIS_CullPortals(CAM_tdst_Camera* camera, WOR_tdst_World* world);
// Forgets every sector and portal, releasing their handles.
void VIS_ResetPortals();
