// Worlds: the world record with its object tables and views, world files and
// world loading, the table passes of the per-world update, and object
// activation.
//
// At run time one container world holds every loaded object; a world file
// loads as a light world (an object list only) that is merged into the
// container and then destroyed.
#pragma once
#include "base/lst/list.h"
#include "base/math/math.h"
#include "base/tab/table.h"
#include "collision/col/col_world.h"
#include "platform/p32.h"
#include "platform/types.h"

struct GDI_tdst_DisplayData;
struct GFX_tdst_Effect;
struct GRID_tdst_Group;
struct COL_tdst_BroadPhase;
struct COL_tdst_Report;
struct MDF_tdst_Modifier;
struct OBJ_tdst_GameObject;
struct OBJ_tdst_NetworkLinks;
struct OBJ_tdst_NetworkLink;
struct OBJ_tdst_NetworkLinkEntry;
struct OBJ_tdst_Visual;
struct WOR_tdst_World;

// ---------------------------------------------------------------------------
// Records.

struct WOR_tdst_View {
  MATH_tdst_Matrix st_CameraMatrix;   // identity at creation
  MATH_tdst_Matrix st_Matrix2;        // identity at creation
  OBJ_tdst_GameObject* pst_Follow;    // the default callback copies its matrix
  u8 uc_ViewFlags;                    // bit 0: in use and drawn
  GDI_tdst_DisplayData* pst_DisplayData;  // views without one are not updated
  float f_FieldOfView;
  float f_ViewportX, f_ViewportY, f_ViewportW, f_ViewportH;  // screen fractions
  void (*pfn_Callback)(WOR_tdst_View* view);  // null: a free view
};
constexpr u8 WOR_C_ViewFlag_Used = 0x01;

// A sorted list of world keys.
struct WOR_tdst_IdList {
  u32 ul_Count;
  u32* pul_Keys;
};

struct WOR_tdst_Network {
  P32<OBJ_tdst_GameObject> pst_Root;  // root waypoint
  u32 ul_Flags;                       // 0x4: a container network at a merge
};
static_assert(sizeof(WOR_tdst_Network) == 8);

struct WOR_tdst_NetworkList {
  P32<WOR_tdst_Network>* ppst_Networks;  // array of network words, may be null
  u32 ul_Count;
  // Worlds that name the list's file share the loaded list: each holds one
  // reference, and the last release frees it.
  u32 ul_RefCount;
};

struct WOR_tdst_ObjectArray {
  OBJ_tdst_GameObject** ppst_Objects;
  u32 ul_Count;
};

// Copies the object pointers into a new array (engine memory).
void WOR_ObjectArray_Init(WOR_tdst_ObjectArray* array, OBJ_tdst_GameObject** objects, u32 count);
void WOR_ObjectArray_Free(WOR_tdst_ObjectArray* array);
// Clears the portal-hidden status of every hidden object the current frustum does not cull.
void WOR_ObjectArray_Show(WOR_tdst_ObjectArray* array);

// A world portal: one per portal object of the world.
struct WOR_tdst_Portal {
  MATH_tdst_Vector st_Position;  // the owner's translation
  MATH_tdst_Vector st_Origin;    // the position transformed by the owner's matrix
  MATH_tdst_Vector st_Axis;      // the owner matrix's second row
  float f_RadiusSqr;
  P32<OBJ_tdst_GameObject>* ppst_Objects;  // objects that receive the portal message
  u32 ul_NbObjects;
  OBJ_tdst_GameObject* pst_Owner;
  MATH_tdst_Matrix st_InvMatrix;
  MATH_tdst_Vector st_BoxMin;
  MATH_tdst_Vector st_BoxMax;
  u32 ul_WordA;
  u32 ul_MessageValue;
  u32 ul_WordB;
};

struct WOR_tdst_World {
  u32 ul_NbObjects;
  u32 ul_NbViews;
  u32 b_AISortPending;
  u32 b_BroadPhaseDirty;
  TAB_tdst_Table st_AllObjects;
  COL_tdst_BroadPhase* pst_BroadPhase;
  WOR_tdst_View* dst_View;
  WOR_tdst_View* pst_CurrentView;
  LST_tdst_List st_DisplayList;
  TAB_tdst_Table st_ActiveObjects;
  TAB_tdst_Table st_Lights;
  TAB_tdst_Table st_DisplayTable;
  // The feature tables, in this order (WOR_InitTables / WOR_FreeTables).
  TAB_tdst_Table st_AnimObjects;
  TAB_tdst_Table st_DynaObjects;
  TAB_tdst_Table st_AIObjects;
  TAB_tdst_Table st_CobObjects;
  TAB_tdst_Table st_ZDMObjects;
  TAB_tdst_Table st_ZDEObjects;
  TAB_tdst_Table st_EventObjects;
  TAB_tdst_Table st_HierarchyObjects;
  TAB_tdst_Table st_BoneChildren;
  TAB_tdst_Table st_FrameModifierObjects;
  TAB_tdst_Table st_WorldModifierObjects;
  u32 ul_WorldWord;
  P32<WOR_tdst_NetworkList> pst_Networks;
  char sz_Name[60];
  P32<GRID_tdst_Group> pst_AllGrids;
  MATH_tdst_Matrix st_Matrix;
  i32 l_NbReports;
  u32 aul_CollisionWork1[4];
  COL_tdst_Report* dst_Reports;
  u32 aul_CollisionWork2[4];
  // The last ray hit and the objects the casts crossed; the two detection
  // lists of the scripts.
  COL_tdst_RayResult st_RayResult;
  COL_tdst_CrossedList st_Crossed;
  COL_tdst_DetectionList ast_DetectionLists[2];
  u32 ul_AIPassCounter;
  u32 ul_DynaPassCounter;
  u32 ul_HierarchyPassCounter;
  // The graphic-effect lists: dynamic keys, fixed keys (the screen overlay),
  // late keys.
  GFX_tdst_Effect* pst_GFXList;
  GFX_tdst_Effect* pst_GFXFixedList;
  GFX_tdst_Effect* pst_GFXLateList;
  i32 l_SizeThreshold;
  u32 ul_NbPortals;
  WOR_tdst_Portal** dpst_Portals;
  P32<WOR_tdst_IdList> pst_SoundFilter;
  u32 ul_Key;
  u32 ul_TextKey;
  WOR_tdst_ObjectArray* pst_PortalObjects;
  // The clear colour of the world's frames (0xAABBGGRR).
  u32 ul_BackgroundColor;
  // The network list refers to networks that the merged worlds own.
  u8 b_NetworksShared;
};

// Capacities of the tables of a container world.
constexpr u32 WOR_C_ActiveCapacity = 1000;
constexpr u32 WOR_C_DisplayTableCapacity = 100;
constexpr u32 WOR_C_FeatureCapacity = 500;
constexpr u32 WOR_C_BoneChildrenCapacity = 32;
constexpr u32 WOR_C_FrameModifierCapacity = 150;
constexpr u32 WOR_C_WorldModifierCapacity = 32;
constexpr u32 WOR_C_ReportCount = 1000;
constexpr float WOR_C_TableThreshold = 0.1f;

// The ".wow" file.
constexpr u32 WOR_C_WowTag = 0x776F772Eu;  // ".wow" read as a little-endian word
constexpr u32 WOR_C_WowVersion = 3;

// ---------------------------------------------------------------------------
// Globals of world management.

extern WOR_tdst_World* WOR_gpst_CurrentWorld;
extern WOR_tdst_World* WOR_gpst_DisplayedWorld;
extern WOR_tdst_World* WOR_gpst_ContainerWorld;
extern u8 WOR_gc_PendingWorld;
// The world whose object list is being read.
extern WOR_tdst_World* WOR_gpst_LoadingWorld;
// The text-bank key of the world loaded last (-1: none).
extern u32 WOR_gul_CurrentTextKey;
// Raised by one at every world load, world-list load and world
// re-initialisation, before the loaded scripts run; compiled models compare
// it with the stamps of their cached references.
extern i32 WOR_gi_LoadCounter;

// The worlds that the game step updates: a key table of {world, flags}
// elements; flags bit 0 = active.
extern TAB_tdst_Table WOR_gst_WorldTable;

void WOR_InitWorldTable();
void WOR_CloseAllWorlds();
void WOR_LoadFirstWorld(u32 key);
void WOR_ResetWorld(WOR_tdst_World* world, i32 reason);
void WOR_FlushDeferredDeletions(i32 all);
// Rebuild the world's table of objects with a father and its bone-children
// table from the active table (used while rewinding).
void WOR_RebuildFatherTable(WOR_tdst_World* world);
void WOR_RebuildBoneChildren(WOR_tdst_World* world);
// The portal check of the hero: may start background loading.
void WOR_CheckPortals(OBJ_tdst_GameObject* mainActor, i32 allowLoading);
// Forgets the pending portal of the portal check (also whenever a script
// moves the hero or the hero changes world, so that the check starts afresh).
void WOR_ForgetPendingPortal();
// The portal the hero was near without crossing it on an earlier frame.
struct WOR_tdst_Portal;
extern WOR_tdst_Portal* WOR_gpst_PendingPortal;
// The objects of a world's all-objects table by slot (a hole gives null).
u32 WOR_World_ObjectCount(WOR_tdst_World* world);
OBJ_tdst_GameObject* WOR_World_GetObject(WOR_tdst_World* world, u32 index);
u32 WOR_Object_IdentityFlags(OBJ_tdst_GameObject* object);
// Refreshes the world's three graphic-effect lists (when it is attached to a display).
void WOR_RefreshGfxLists(WOR_tdst_World* world);
// The world display pass of the view bound to the display.
void WOR_Display(WOR_tdst_World* world, GDI_tdst_DisplayData* dd);
struct CAM_tdst_Camera;
// The object's size on screen (0-255) seen from the camera at the given
// squared distance.
u8 OBJ_ComputeScreenSize(OBJ_tdst_GameObject* object, CAM_tdst_Camera* camera, float sqrDistance);
// The display-list order: -1 puts the new object before the existing one.
i32 WOR_DisplayListCompare(OBJ_tdst_GameObject* added, OBJ_tdst_GameObject* existing);
// The display camera takes the view's camera, field of view and viewport.
void WOR_View_SetupCamera(WOR_tdst_View* view);
void WOR_ComputeObjectVisibility(WOR_tdst_World* world, GDI_tdst_DisplayData* dd);
void WOR_DisplayObjects(WOR_tdst_World* world, GDI_tdst_DisplayData* dd);

// Closes and frees a world; 0 on success (a null world gives 0).
i32 WOR_FreeWorld(WOR_tdst_World* world);
// Generated objects are listed in their world's all-objects table.
void WOR_RemoveFromAllObjects(WOR_tdst_World* world, OBJ_tdst_GameObject* object);
void WOR_AddToAllObjects(WOR_tdst_World* world, OBJ_tdst_GameObject* object);
// Clears every link a script set (flags 0x10, 0x20) on the world's objects.
void WOR_ClearVisualLinks(WOR_tdst_World* world);
// The object linked to object in the world's link table with all the wanted
// link flags, else with the fallback flags, else null.
OBJ_tdst_GameObject* WOR_FindLinkedObject(OBJ_tdst_GameObject* object, WOR_tdst_World* world, u32 wanted,
                                          u32 fallback);
// Releases a visual record with what it holds.
void WOR_ReleaseVisual(OBJ_tdst_Visual* visual);
// Reads the world-list table (key 0x0D0A899F) when the bigfile is opened.
void WOR_LoadListTable();

// ---------------------------------------------------------------------------
// World record and world loading.

WOR_tdst_World* WOR_World_New();
void WOR_World_Init(WOR_tdst_World* world, u32 objectCount, bool bContainer);
u32 WOR_View_Add(WOR_tdst_World* world);
// The default view callback: the camera matrix is the followed object's
// global matrix.
void WOR_DefaultViewCallback(WOR_tdst_View* view);
// The view's viewport, in fractions of the screen.
void WOR_SetViewport(WOR_tdst_View* view, float left, float top, float right, float bottom);
void WOR_InitTables(WOR_tdst_World* world);
void WOR_FreeTables(WOR_tdst_World* world);

WOR_tdst_World* WOR_World_Load(u32 key, WOR_tdst_World* container, bool bReinit);
void WOR_PrepareObject(WOR_tdst_World* world, OBJ_tdst_GameObject* object, bool bReinit, bool bActivate);
void WOR_ActivateLoadedObject(WOR_tdst_World* world, OBJ_tdst_GameObject* object, bool bInsert);
void WOR_ResolveObjectKeys(WOR_tdst_World* world);
void WOR_ClearTemporaryRefs(WOR_tdst_World* world);

// Loader callbacks (called with the file position).
void* WOR_LoadWorldFile(u32 position);
void* WOR_LoadObjectList(u32 position);
void* WOR_LoadSoundFilter(u32 position);
void* WOR_LoadNetworkList(u32 position);
void* WOR_LoadNetwork(u32 position);

void WOR_FreeNetworkList(WOR_tdst_NetworkList* list);
void WOR_FreeSoundFilter(P32<WOR_tdst_IdList>* list);
// The sound filter that applies while the hero touches an object of another
// world: found again once per game time; without a new contact the previous
// answer stands.
WOR_tdst_IdList* WOR_GetSoundFilter();
// Forgets the cached answer (a new run, a freed list).
void WOR_ForgetSoundFilter();
// The world of the other object of the first collision report flagged 0x40
// in which the hero takes part, or null.
WOR_tdst_World* WOR_HeroReportWorld(WOR_tdst_World* world, OBJ_tdst_GameObject* hero);
i32 WOR_IsSoundAllowed(u32 worldKey);
// Whether a sorted key list holds the key (binary search).
i32 WOR_IdList_Contains(const WOR_tdst_IdList* list, u32 key);

// World portals.
WOR_tdst_Portal* WOR_Portal_Init(WOR_tdst_Portal* portal, OBJ_tdst_GameObject* owner, u32 wordA, u32 messageValue,
                                 OBJ_tdst_GameObject** objects, u32 count, u32 wordB);
bool WOR_Portal_IsNear(WOR_tdst_Portal* portal, OBJ_tdst_GameObject* object, float* outSqrDistance);
bool WOR_Portal_IsCrossed(WOR_tdst_Portal* portal, OBJ_tdst_GameObject* object);
void WOR_Portal_Notify(WOR_tdst_Portal* portal);
// The point tests that the portal check uses (the two above); tests may put
// their own in place.
using WOR_tdpfnPortalIsNear = bool (*)(WOR_tdst_Portal* portal, OBJ_tdst_GameObject* object, float* outSqrDistance);
using WOR_tdpfnPortalIsCrossed = bool (*)(WOR_tdst_Portal* portal, OBJ_tdst_GameObject* object);
extern WOR_tdpfnPortalIsNear WOR_gpfn_PortalIsNear;
extern WOR_tdpfnPortalIsCrossed WOR_gpfn_PortalIsCrossed;
// Frees the portal's copy of its object array.
void WOR_Portal_Free(WOR_tdst_Portal* portal);

// ---------------------------------------------------------------------------
// Table passes and waypoint distances.

void WOR_RefreshTableCache(TAB_tdst_Table* table);
void WOR_RemoveChangedEntries(TAB_tdst_Table* table, u32 mask);
void WOR_FilterTableByIdentity(TAB_tdst_Table* destination, u32 mask, TAB_tdst_Table* source);
void WOR_RebuildBoneChildren(TAB_tdst_Table* hierarchyTable);
void WOR_AddModifierObject(OBJ_tdst_GameObject* object, WOR_tdst_World* world);
void WOR_SortAITable(WOR_tdst_World* world);
void WOR_SortAITable(TAB_tdst_Table* table);
OBJ_tdst_NetworkLinkEntry* OBJ_FindNetworkLinks(OBJ_tdst_GameObject* object, WOR_tdst_Network* network);
OBJ_tdst_NetworkLink* OBJ_FindLinkToWaypoint(OBJ_tdst_NetworkLinkEntry* entry, OBJ_tdst_GameObject* waypoint);
void OBJ_ResetNetworkLinks(OBJ_tdst_NetworkLinks* links);
void WOR_ComputeNetworkLengths(WOR_tdst_World* world);
void WOR_ComputeLinkLengths(WOR_tdst_Network* network, OBJ_tdst_GameObject* waypoint, OBJ_tdst_GameObject* stop);
void WOR_InitLinkVisitedSet();
void WOR_FreeLinkVisitedSet();

// ---------------------------------------------------------------------------
// Object activation and display tables.

u32 WOR_ActivateObject(OBJ_tdst_GameObject* object, WOR_tdst_World* world);
void WOR_DeactivateObject(OBJ_tdst_GameObject* object, WOR_tdst_World* world);
void WOR_AddObjectToDisplay(OBJ_tdst_GameObject* object, WOR_tdst_World* world);
void WOR_RemoveObjectFromDisplay(OBJ_tdst_GameObject* object, WOR_tdst_World* world);
i32 OBJ_NeedsDisplay(OBJ_tdst_GameObject* object);
void WOR_AddObject(WOR_tdst_World* world, OBJ_tdst_GameObject* object, u32 key);
void WOR_DetachObject(WOR_tdst_World* world, OBJ_tdst_GameObject* object);
u32 WOR_GetChildren(WOR_tdst_World* world, OBJ_tdst_GameObject* father, OBJ_tdst_GameObject** out, u32 max);
void WOR_MarkAllReady(WOR_tdst_World* world);
void WOR_UnreadyObjects(TAB_tdst_Table* table);
// The display compare of the display list.
i32 WOR_DisplayCompare(LST_tdst_Node* newNode, LST_tdst_Node* existing);
