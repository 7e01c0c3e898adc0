// Graphic objects: the common header that starts every graphic object, the
// table of type rows that gives each type its callbacks, reference counting,
// loading from a graphic-object file and drawing an object's visual.
//
// Code outside a type's own module reaches a graphic object only through
// its header and its row.
#pragma once
#include "platform/p32.h"
#include "platform/types.h"

struct GRO_tdst_Object;
struct OBJ_tdst_Visual;
struct OBJ_tdst_GameObject;
struct WOR_tdst_World;
struct GDI_tdst_DisplayData;
struct MATH_tdst_Vector;

// One row of the type table. Rows are static; an object's header points at
// the row of its type.
struct GRO_tdst_Type {
  i32 l_Type;  // the row's own index
  GRO_tdst_Object* (*CreateEmpty)(i32 type) = nullptr;
  GRO_tdst_Object* (*CreateFromData)(GRO_tdst_Object* header, u8** cursor, WOR_tdst_World* world, u32 version) = nullptr;
  GRO_tdst_Object* (*Duplicate)(GRO_tdst_Object* object) = nullptr;
  i32 (*Release)(GRO_tdst_Object* object) = nullptr;
  void (*ListTextures)(GRO_tdst_Object* object, u8* used, GRO_tdst_Object* material) = nullptr;  // may be null
  i32 (*PreRender)(OBJ_tdst_Visual* visual, GRO_tdst_Object** out) = nullptr;
  void (*Render)(OBJ_tdst_GameObject* object) = nullptr;  // may be null: never drawn
  GRO_tdst_Object* (*AddRef)(GRO_tdst_Object* object) = nullptr;
  void (*Reinit)(GRO_tdst_Object* object) = nullptr;
  u32 (*GetInfo)(GRO_tdst_Object* object, i32 index) = nullptr;
};

// The header at the start of every graphic object.
struct GRO_tdst_Object {
  P32<GRO_tdst_Type> pst_Type;
  i32 l_RefCount;
};
static_assert(sizeof(GRO_tdst_Object) == 8);

constexpr i32 GRO_Cl_Default = 0;
constexpr i32 GRO_Cl_Geometry = 1;
constexpr i32 GRO_Cl_Light = 2;
constexpr i32 GRO_Cl_MultiMaterial = 4;
constexpr i32 GRO_Cl_SingleMaterial = 5;
constexpr i32 GRO_Cl_DataObject = 6;
constexpr i32 GRO_Cl_Static = 7;
constexpr i32 GRO_Cl_LODSwitch = 8;
constexpr i32 GRO_Cl_Text = 10;
constexpr i32 GRO_Cl_ParticleGenerator = 11;
constexpr i32 GRO_Cl_Number = 14;

extern GRO_tdst_Type GRO_gast_TypeTable[GRO_Cl_Number];
// The statically allocated type-7 object; it is never freed.
extern GRO_tdst_Object GRO_gst_StaticObject;
// The world being loaded, handed to CreateFromData.
extern WOR_tdst_World* GRO_gpst_LoadingWorld;
// Length of the graphic-object file being loaded.
extern u32 GRO_gul_LoadedFileLength;

// The type number of a graphic object (-1 for none).
inline i32 GRO_GetTypeOf(const GRO_tdst_Object* object) {
  return object && object->pst_Type ? object->pst_Type->l_Type : -1;
}

// Every row gets its index and the default callbacks.
void GRO_InitTypeTable();
// Row 7: the static object, whose Release does nothing.
void GRO_StaticObjectRegister();
GRO_tdst_Object* GRO_Init(GRO_tdst_Object* object, i32 type);
GRO_tdst_Object* GRO_CreateEmpty(i32 type);

// Default callbacks.
GRO_tdst_Object* GRO_DefaultCreate(i32 type);
GRO_tdst_Object* GRO_DefaultCreateFromData(GRO_tdst_Object* header, u8** cursor, WOR_tdst_World* world,
                                           u32 version);
i32 GRO_DefaultRelease(GRO_tdst_Object* object);
i32 GRO_DefaultPreRender(OBJ_tdst_Visual* visual, GRO_tdst_Object** out);
// One more holder of the graphic object.
GRO_tdst_Object* GRO_AddRef(GRO_tdst_Object* object);

// Release and AddRef through the object's row (a null object is ignored).
i32 GRO_Release(GRO_tdst_Object* object);
GRO_tdst_Object* GRO_AddRefObject(GRO_tdst_Object* object);

// Reads the 8-byte file header into a temporary header; returns 8.
u32 GRO_ReadHeader(GRO_tdst_Object* header, const u8* data, u32* version);
// The loader callback of graphic-object files.
void* GRO_Load(u32 position);

// Drawing one game object's visual.
void GRO_RenderObjectVisual(OBJ_tdst_GameObject* object);
void GRO_RenderObjectVisualEntry(OBJ_tdst_GameObject* object);
void GRO_PushFacingMatrix(GDI_tdst_DisplayData* dd, OBJ_tdst_GameObject* object);
// One byte per texture index, 1 for each texture the world draws with.
u8* GRO_CollectUsedTextures(GDI_tdst_DisplayData* dd, u32 size, WOR_tdst_World* world);

// A shared data block: the third byte counts uses, bit 0 of the fourth says
// the data is not owned.
struct GRO_tdst_DataBlock {
  u8 uc_Byte0;
  u8 uc_Byte1;
  u8 uc_UseCount;
  u8 uc_Flags;
  u32 ul_Word1;
  P32<void> p_Data;
};
static_assert(sizeof(GRO_tdst_DataBlock) == 12);

// Registry of the shared data blocks.
struct GRO_tdst_DataBlockRegistry {
  u32 ul_Count;
  P32<P32<GRO_tdst_DataBlock>> dpst_Blocks;
};
extern GRO_tdst_DataBlockRegistry GRO_gst_DataBlockRegistry;
u32 GRO_ReleaseDataBlock(GRO_tdst_DataBlock* block);

// Reference handling of the visual part of a game object.
void OBJ_VisualFreeExtras(OBJ_tdst_Visual* visual);
void OBJ_VisualCopy(const OBJ_tdst_Visual* source, OBJ_tdst_Visual* destination);
// Releases the visual's graphic object and material when it holds references
// on them, and clears both.
void OBJ_VisualReleaseGraphics(OBJ_tdst_Visual* visual);

// ---------------------------------------------------------------------------
// The types themselves (their own modules).

// The vertices of a geometry (type 1), null when it has none.
const MATH_tdst_Vector* GEO_GetVertices(GRO_tdst_Object* geometry, u32* count);
// The alternate geometry of a geometry, or null.
GRO_tdst_Object* GEO_GetAltGeometry(GRO_tdst_Object* geometry);
// Points the geometry's bounding-volume pointer at a volume.
void GEO_SetBV(GRO_tdst_Object* geometry, void* bv);
// The kind of a light (type 2): its flags & 0xF, and its far distance.
u32 LIGHT_GetKind(GRO_tdst_Object* light);
float LIGHT_GetFar(GRO_tdst_Object* light);

void GRO_MaterialRegister();           // types 4 and 5
void GRO_GeometryRegister();           // type 1
void GRO_LODRegister();                // type 8
void GRO_DataObjectRegister();         // type 6
void GRO_ParticleGeneratorRegister();  // type 11
