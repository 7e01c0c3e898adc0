// Loaded collision data of an object: collision objects (cobs) and their
// sets, zone lists and zone sets, game-material tables, and the box tree of
// triangle-mesh cobs.
//
// Every record here may be referenced from 4-byte words (the object's
// collision record, the loader's slots): all come from the engine
// allocators and keep their references in P32 words.
#pragma once
#include "base/math/math.h"
#include "collision/col/col.h"
#include "platform/p32.h"
#include "platform/types.h"

// ---------------------------------------------------------------------------
// Game materials.

struct COL_tdst_GameMaterial {
  u32 ul_Flags;
  u32 ul_Word1;
  u32 ul_Word2;
  u8 uc_SoundMaterial;
  u8 uc_Byte;
  u16 uw_Word;
};
static_assert(sizeof(COL_tdst_GameMaterial) == 16);

struct COL_tdst_GameMaterialTable {
  u32 ul_Count;
  P32<u32> pul_Ids;
  P32<COL_tdst_GameMaterial> dst_Materials;
  u32 ul_Refs;  // 0 at load
};
static_assert(sizeof(COL_tdst_GameMaterialTable) == 16);

// ---------------------------------------------------------------------------
// Box tree over the triangles of a mesh.

struct COL_tdst_BoxList {
  u16 uw_Element;
  u16 uw_NbTriangles;
  P32<u16> puw_Triangles;  // null when the count is 0
};
static_assert(sizeof(COL_tdst_BoxList) == 8);

struct COL_tdst_BoxNode {
  MATH_tdst_Vector st_Min;
  MATH_tdst_Vector st_Max;
  i32 l_NbLists;
  P32<COL_tdst_BoxList> dst_Lists;
};
static_assert(sizeof(COL_tdst_BoxNode) == 32);

struct COL_tdst_BoxTree {
  u32 ul_NbNodes;
  P32<COL_tdst_BoxNode> dst_Nodes;  // grows in steps of 50 nodes
};
static_assert(sizeof(COL_tdst_BoxTree) == 8);

constexpr u32 COL_C_BoxTreeMaxTriangles = 75;
constexpr u32 COL_C_BoxTreeGrowth = 50;

// ---------------------------------------------------------------------------
// Collision objects.

constexpr u8 COL_C_CobBox = 1;
constexpr u8 COL_C_CobSphere = 2;
constexpr u8 COL_C_CobCylinder = 3;
constexpr u8 COL_C_CobMesh = 5;

constexpr u8 COL_C_CobFlag_Materials = 0x01;
constexpr u8 COL_C_CobFlag_BoxTree = 0x08;

constexpr u32 COL_C_NeighbourMarker = 0xFFFEDCBAu;
constexpr u16 COL_C_NoNeighbour = 0xFFFF;

struct COL_tdst_BoxShape {
  MATH_tdst_Vector st_Min;
  MATH_tdst_Vector st_Max;
};
static_assert(sizeof(COL_tdst_BoxShape) == 24);

struct COL_tdst_SphereShape {
  MATH_tdst_Vector st_Center;
  float f_Radius;
};
static_assert(sizeof(COL_tdst_SphereShape) == 16);

struct COL_tdst_CylinderShape {
  MATH_tdst_Vector st_Center;
  float f_Value1;
  float f_Value2;
};
static_assert(sizeof(COL_tdst_CylinderShape) == 20);

// Types 1-3.
struct COL_tdst_CobShape {
  P32<void> p_Geometry;  // box, sphere or cylinder shape by the cob's type
  u32 ul_Word;
};
static_assert(sizeof(COL_tdst_CobShape) == 8);

// Three vertex indices, then for each edge the neighbouring triangle sharing
// it (COL_C_NoNeighbour: none).
struct COL_tdst_CobTriangle {
  u16 auw_Index[3];
  u16 auw_Neighbour[3];
};
static_assert(sizeof(COL_tdst_CobTriangle) == 12);

struct COL_tdst_CobElement {
  u16 uw_NbTriangles;
  u16 uw_Word;
  u32 ul_Word;
  P32<COL_tdst_CobTriangle> dst_Triangles;
};
static_assert(sizeof(COL_tdst_CobElement) == 12);

// Type 5.
struct COL_tdst_CobMesh {
  u32 ul_NbVertices;
  u32 ul_NbVectors2;
  u32 ul_NbElements;
  P32<MATH_tdst_Vector> dst_Vertices;
  P32<MATH_tdst_Vector> dst_Vectors2;
  P32<COL_tdst_CobElement> dst_Elements;
  P32<COL_tdst_BoxTree> pst_BoxTree;
  P32<MATH_tdst_Vector> dst_InitialVertices;
};
static_assert(sizeof(COL_tdst_CobMesh) == 32);

struct COL_tdst_Cob {
  u8 uc_Type;
  u8 uc_Flags;
  u16 uw_Refs;  // 0 at load
  P32<COL_tdst_GameMaterialTable> pst_Materials;
  P32<void> p_Shape;  // COL_tdst_CobShape (types 1-3) or COL_tdst_CobMesh (type 5)
  P32<void> p_Extra;  // line events
};
static_assert(sizeof(COL_tdst_Cob) == 16);

struct COL_tdst_CobSet {
  u8 uc_NbCobs;
  u8 uc_Current;  // 255: none
  u8 uc_Byte2;
  u8 uc_Byte3;
  P32<P32<COL_tdst_Cob>> dpst_Cobs;
};
static_assert(sizeof(COL_tdst_CobSet) == 8);

// ---------------------------------------------------------------------------
// Zones.

constexpr u8 COL_C_ZoneBox = 1;
constexpr u8 COL_C_ZoneSphere = 2;
constexpr u8 COL_C_ZoneCylinder = 3;

struct COL_tdst_Zone {
  u8 uc_Byte0;
  u8 uc_Kind;
  u8 uc_Byte2;
  u8 uc_Byte3;
  // Box: two vectors; sphere: vector and a word; cylinder: vector and two
  // words.
  P32<void> p_Geometry;
};
static_assert(sizeof(COL_tdst_Zone) == 8);

struct COL_tdst_ZoneList {
  u8 uc_NbZones;
  u8 uc_Byte;
  u16 uw_Refs;
  P32<COL_tdst_Zone> dst_Zones;
  P32<u32> pul_Block;  // four words
};
static_assert(sizeof(COL_tdst_ZoneList) == 12);

struct COL_tdst_ZoneSet {
  P32<COL_tdst_ZoneList> pst_List;
  u8 uc_NbZones;
  u8 uc_NbShared;
  u8 uc_NbPrivate;
  u8 uc_Byte;
  P32<u32> p_Index;  // zone indices at load, zone pointers after activation
  P32<COL_tdst_Zone> dst_Private;
  i16 w_First;  // -1 at creation
  u16 uw_PrivateMask;  // bit i: zone i is private
  i16 w_Second;
  i16 w_Third;
  u8 uc_ByteA;
  u8 uc_ByteB;
  u16 uw_Pad;
  u32 ul_Loaded;  // 1 after a full load
  P32<MATH_tdst_Matrix> pst_Matrix;
};
static_assert(sizeof(COL_tdst_ZoneSet) == 36);

// ---------------------------------------------------------------------------
// Loader callbacks (file position -> record). The cob-set and zone-set
// loaders are called again for a key already loaded (LOA_kCallWhenLoaded):
// the set is shared and counts one more holder; freeing it through an
// object's collision parts drops one holder and frees it with the last.

// Objects holding a loaded cob set or zone set.
u32 COL_SetHolders(const void* record);

void* COL_LoadGameMaterialTable(u32 position);
void* COL_LoadCob(u32 position);
void* COL_LoadZoneList(u32 position);
// COL_LoadCobSet and COL_LoadZoneSet are declared in col.h.

// An empty shared zone list whose block holds four -1 words.
COL_tdst_ZoneList* COL_NewZoneList();

// Sum of the triangle counts of every loaded mesh element.
extern u32 COL_gul_NbTrianglesLoaded;

// Reference counting of the shared records. Each release frees the record
// (and forgets it in the loader's address table) when its count reaches 0.
void COL_ReleaseCob(COL_tdst_Cob* cob);
void COL_ReleaseGameMaterialTable(COL_tdst_GameMaterialTable* table);
void COL_ReleaseZoneList(COL_tdst_ZoneList* list);

// ---------------------------------------------------------------------------
// Box tree.

// Builds the tree of the object's first collision object when it is a
// triangle mesh.
void COL_BuildBoxTree(OBJ_tdst_GameObject* object, bool bCollisionLayout, bool bRebuild);
void COL_FreeBoxTree(COL_tdst_BoxTree* tree);
