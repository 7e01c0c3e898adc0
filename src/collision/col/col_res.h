// Loaded collision data of an object: collision objects (cobs) and their
// sets, zone models and zone sets, game-material tables, and the box tree of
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

struct COL_tdst_LineEventList;
struct GRO_tdst_Object;

// ---------------------------------------------------------------------------
// Surfaces: what a contact touched, by the surface identifier of a triangle
// element or primitive.

struct COL_tdst_Surface {
  u32 ul_Flags;  // low 16 bits: crossing bits; the rest for the scripts
  u32 ul_Value1;  // two floats for the scripts
  u32 ul_Value2;
  u8 uc_SoundMaterial;
  u8 uc_Type;
  u16 uw_Id;
};
static_assert(sizeof(COL_tdst_Surface) == 16);

// Shared and reference counted; identifiers ascending.
struct COL_tdst_SurfaceTable {
  u32 ul_Count;
  P32<u32> pul_Ids;
  P32<COL_tdst_Surface> dst_Surfaces;
  u32 ul_Refs;  // 0 at load
};
static_assert(sizeof(COL_tdst_SurfaceTable) == 16);

// ---------------------------------------------------------------------------
// The cell table of a mesh: boxes (minimum first) listing, per element, the
// triangles that overlap them; built by the box tree.

struct COL_tdst_CobCellEntry {
  u16 uw_Element;
  u16 uw_NbTriangles;
  P32<u16> puw_Triangles;  // null when the count is 0
};
static_assert(sizeof(COL_tdst_CobCellEntry) == 8);

struct COL_tdst_CobCell {
  MATH_tdst_Vector st_Min;
  MATH_tdst_Vector st_Max;
  i32 l_NbEntries;
  P32<COL_tdst_CobCellEntry> dst_Entries;
};
static_assert(sizeof(COL_tdst_CobCell) == 32);

struct COL_tdst_CobCellTable {
  u32 ul_NbCells;
  P32<COL_tdst_CobCell> dst_Cells;  // grows in steps of 50 nodes
};
static_assert(sizeof(COL_tdst_CobCellTable) == 8);

constexpr u32 COL_C_BoxTreeMaxTriangles = 75;
constexpr u32 COL_C_BoxTreeGrowth = 50;

// ---------------------------------------------------------------------------
// Collision objects.

constexpr u8 COL_C_CobBox = 1;
constexpr u8 COL_C_CobSphere = 2;
constexpr u8 COL_C_CobCylinder = 3;
constexpr u8 COL_C_CobMesh = 5;

constexpr u8 COL_C_CobFlag_Surfaces = 0x01;
constexpr u8 COL_C_CobFlag_CellTable = 0x08;

constexpr u32 COL_C_NeighbourMarker = 0xFFFEDCBAu;
constexpr u16 COL_C_NoNeighbour = 0xFFFF;

// Shapes of collision objects and zones; boxes are stored maximum first.
struct COL_tdst_BoxShape {
  MATH_tdst_Vector st_Max;
  MATH_tdst_Vector st_Min;
};
static_assert(sizeof(COL_tdst_BoxShape) == 24);

struct COL_tdst_SphereShape {
  MATH_tdst_Vector st_Center;
  float f_Radius;
};
static_assert(sizeof(COL_tdst_SphereShape) == 16);

// Vertical in the object's frame.
struct COL_tdst_CylinderShape {
  MATH_tdst_Vector st_Center;
  float f_Radius;
  float f_HalfHeight;
};
static_assert(sizeof(COL_tdst_CylinderShape) == 20);

// Types 1-3.
struct COL_tdst_CobShape {
  P32<void> p_Geometry;  // box, sphere or cylinder shape by the cob's type
  u32 ul_SurfaceId;
};
static_assert(sizeof(COL_tdst_CobShape) == 8);

// Three vertex indices, then the running index of the neighbouring triangle
// across edge 0-1, edge 0-2 and edge 1-2 (COL_C_NoNeighbour: none).
constexpr int COL_C_N01 = 0;
constexpr int COL_C_N02 = 1;
constexpr int COL_C_N12 = 2;
struct COL_tdst_CobTriangle {
  u16 auw_Index[3];
  u16 auw_Neighbour[3];
};
static_assert(sizeof(COL_tdst_CobTriangle) == 12);

struct COL_tdst_CobElement {
  u16 uw_NbTriangles;
  u16 uw_Word;  // carried, not used
  u32 ul_SurfaceId;
  P32<COL_tdst_CobTriangle> dst_Triangles;
};
static_assert(sizeof(COL_tdst_CobElement) == 12);

// Type 5. Vertices are stored multiplied by the object's scale. Face
// normals: one unit vector per triangle by running index (elements in
// order), zero for a degenerate triangle. With a saved vertex copy the
// vertices may have moved and the cell table is not used.
struct COL_tdst_CobMesh {
  u32 ul_NbVertices;
  u32 ul_NbTriangles;
  u32 ul_NbElements;
  P32<MATH_tdst_Vector> dst_Vertices;
  P32<MATH_tdst_Vector> dst_FaceNormals;
  P32<COL_tdst_CobElement> dst_Elements;
  P32<COL_tdst_CobCellTable> pst_CellTable;
  P32<MATH_tdst_Vector> dst_SavedVertices;
};
static_assert(sizeof(COL_tdst_CobMesh) == 32);

struct COL_tdst_Cob {
  u8 uc_Type;
  u8 uc_Flags;
  u16 uw_Refs;  // 0 at load
  P32<COL_tdst_SurfaceTable> pst_Surfaces;
  P32<void> p_Shape;  // COL_tdst_CobShape (types 1-3) or COL_tdst_CobMesh (type 5)
  P32<COL_tdst_LineEventList> pst_LineEvents;
};
static_assert(sizeof(COL_tdst_Cob) == 16);

// Bit i of the activity mask: cob i takes part in contacts, rays and
// queries.
constexpr u32 COL_C_MaxCobs = 8;
struct COL_tdst_CobSet {
  u8 uc_NbCobs;
  u8 uc_ActivityMask;  // 255 at creation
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

// Zone flags.
constexpr u8 COL_C_ZoneFlag_Cobs = 0x01;         // meets collision objects
constexpr u8 COL_C_ZoneFlag_NoScale = 0x08;      // placed and sized without the object's scale
constexpr u8 COL_C_ZoneFlag_Crossable = 0x10;    // also meets surfaces flagged 0x200000
constexpr u8 COL_C_ZoneFlag_IgnoreCobs = 0x80;   // ignores cobs flagged 0x10

// A zone (ZDE): a volume in its object's frame.
struct COL_tdst_Zone {
  u8 uc_Flags;
  u8 uc_Type;   // box, sphere or cylinder
  u8 uc_Third;  // carried as read
  u8 uc_Tag;    // the scripts' byte
  // COL_tdst_BoxShape, COL_tdst_SphereShape or COL_tdst_CylinderShape by
  // the type.
  P32<void> p_Geometry;
};
static_assert(sizeof(COL_tdst_Zone) == 8);

// The zones shared by the objects of one zone file. The number table maps
// zone number n (0..15, the number the scripts use) to a slot, 255 for none.
constexpr u32 COL_C_ZoneNumbers = 16;
constexpr u8 COL_C_NoZoneSlot = 255;
struct COL_tdst_ZoneModel {
  u8 uc_NbZones;
  u8 uc_Byte;  // carried as read
  u16 uw_Refs;
  P32<COL_tdst_Zone> dst_Zones;
  P32<u8> puc_NumberTable;  // 16 bytes
};
static_assert(sizeof(COL_tdst_ZoneModel) == 12);

// Bits of uw_CollisionFlags, the collision pass's marks.
constexpr u16 COL_C_ZDE_MovedBack = 0x0002;
constexpr u16 COL_C_ZDE_GroundNotCrossed = 0x0004;
constexpr u16 COL_C_ZDE_RecheckReasons = 0x03F0;
constexpr u16 COL_C_ZDE_KeptContact = 0x4000;
constexpr u16 COL_C_ZDE_Resting = 0x8000;

// An object's zones: slots naming model zones or its own zones.
struct COL_tdst_ZoneSet {
  P32<COL_tdst_ZoneModel> pst_Model;
  u8 uc_NbZones;  // slots
  u8 uc_NbModelSlots;
  u8 uc_NbOwn;
  u8 uc_PushPriority;
  P32<u32> p_Slots;  // zone indices at load, zone pointers after activation
  P32<COL_tdst_Zone> dst_Own;
  u16 uw_ActivationMask;  // bit n: zone number n is active; 0xFFFF at load
  u16 uw_OwnMask;         // bit i: slot i is an own zone
  // The ZDE flag word: crossing bits low, the pass's marks high.
  u16 uw_CrossingBits;
  u16 uw_CollisionFlags;
  u8 uc_Byte4;  // carried as read
  u8 uc_Byte5;
  u16 uw_Pad;
  u32 ul_Loaded;  // 1 after a full load
  // Where the object stood at the end of the last collision pass.
  P32<MATH_tdst_Matrix> pst_RefMatrix;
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
// The cob record in data (length bytes): the cob, or null with an error line
// for a bad record; a surface-table key is queued with the loader.
COL_tdst_Cob* COL_ReadCob(u8* data, u32 length);
void* COL_LoadZoneModel(u32 position);
// COL_LoadCobSet and COL_LoadZoneSet are declared in col.h.

// An empty shared zone model whose number table names no slot.
COL_tdst_ZoneModel* COL_NewZoneModel();

// Sum of the triangle counts of every loaded mesh element.
extern u32 COL_gul_NbTrianglesLoaded;

// Reference counting of the shared records. Each release frees the record
// (and forgets it in the loader's address table) when its count reaches 0.
void COL_ReleaseCob(COL_tdst_Cob* cob);
void COL_ReleaseGameMaterialTable(COL_tdst_SurfaceTable* table);
void COL_ReleaseZoneModel(COL_tdst_ZoneModel* list);

// ---------------------------------------------------------------------------
// Box tree.

// Builds the tree of the object's first collision object when it is a
// triangle mesh.
void COL_BuildBoxTree(OBJ_tdst_GameObject* object, bool bCollisionLayout, bool bRebuild);
void COL_FreeBoxTree(COL_tdst_CobCellTable* tree);

// ---------------------------------------------------------------------------
// Collision objects built at run time.

constexpr u32 COL_C_MaxMeshTriangles = 65535;
constexpr u32 COL_C_WalkMaxTriangles = 15;

// COL_CreateCob (col.h) appends to the object's set: type 2 a sphere (source
// cob and centre may be null), type 5 a mesh from the geometry or the
// object's visual, any other type an empty cob. A ninth cob stops the
// program.
void COL_CobInitSphere(COL_tdst_Cob* cob, const COL_tdst_Cob* source, const MATH_tdst_Vector* centre);
// Makes the cob a mesh of the geometry (the object's visual geometry when
// null); nothing without a usable geometry or with more than 65535
// triangles.
void COL_CobBuildMesh(COL_tdst_Cob* cob, GRO_tdst_Object* geometry, OBJ_tdst_GameObject* object);
// Fills the neighbours of every triangle; the mesh, null for another cob.
COL_tdst_CobMesh* COL_CobComputeAdjacency(COL_tdst_Cob* cob);
// The surface of the element's identifier (null element: the primitive's);
// null when the cob has no table or the identifier is not listed.
COL_tdst_Surface* COL_CobGetSurface(COL_tdst_Cob* cob, const COL_tdst_CobElement* element);
void COL_CobKeepVertexCopy(COL_tdst_Cob* cob);
// The first triangle of the element other than excluded whose vertices
// include both a and b (compared as addresses into the mesh's vertices).
COL_tdst_CobTriangle* COL_CobFindTriangleByEdge(const MATH_tdst_Vector* a, const MATH_tdst_Vector* b,
                                                COL_tdst_CobMesh* mesh, COL_tdst_CobElement* element,
                                                const COL_tdst_CobTriangle* excluded);
// The exit edge (corner numbers) of the slope walk on the triangle of these
// three corners from the point, with the level direction.
void COL_CobChooseWalkEdge(const MATH_tdst_Vector* corners, const MATH_tdst_Vector* point,
                           const MATH_tdst_Vector* level, i32 bDown, i32* e0, i32* e1);
// Follows the steepest line of the mesh touched by the object's first wall
// or ceiling report (or by the world's last ray with bFromRay), down or up,
// and gives the point where it leaves the element; the zero point when there
// is no start.
void COL_CobWalkLevelLine(OBJ_tdst_GameObject* object, MATH_tdst_Vector* out, float margin, i32 bDown,
                          i32 bFromRay);
