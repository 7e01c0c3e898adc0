// Graphic objects as game objects hold them: the common header that starts
// every graphic object, and its type row.
#pragma once
#include "platform/p32.h"
#include "platform/types.h"

// One row of the graphic-object type table; the row's type number comes first.
struct GRO_tdst_Type {
  i32 l_Type;
};

// The header at the start of every graphic object.
struct GRO_tdst_Object {
  P32<GRO_tdst_Type> pst_Type;
  i32 l_RefCount;
};
static_assert(sizeof(GRO_tdst_Object) == 8);

// The type number of a graphic object (-1 for none).
inline i32 GRO_GetTypeOf(const GRO_tdst_Object* object) {
  return object && object->pst_Type ? object->pst_Type->l_Type : -1;
}

constexpr i32 GRO_Cl_Geometry = 1;
constexpr i32 GRO_Cl_Light = 2;
constexpr i32 GRO_Cl_DataObject = 6;
constexpr i32 GRO_Cl_LODSwitch = 8;
constexpr i32 GRO_Cl_ParticleGenerator = 11;

struct MATH_tdst_Vector;

// The vertices of a geometry (type 1), null when it has none.
const MATH_tdst_Vector* GEO_GetVertices(GRO_tdst_Object* geometry, u32* count);
// The alternate geometry of a geometry, or null.
GRO_tdst_Object* GEO_GetAltGeometry(GRO_tdst_Object* geometry);
// Points the geometry's bounding-volume pointer at a volume.
void GEO_SetBV(GRO_tdst_Object* geometry, void* bv);
// The kind of a light (type 2): its flags & 0xF, and its far distance.
u32 LIGHT_GetKind(GRO_tdst_Object* light);
float LIGHT_GetFar(GRO_tdst_Object* light);

// One more holder of the graphic object.
inline GRO_tdst_Object* GRO_AddRef(GRO_tdst_Object* object) {
  object->l_RefCount++;
  return object;
}

// The type table: GRO_InitTypeTable sets every row to its defaults; each type
// then registers its row.
void GRO_InitTypeTable();
void GRO_MaterialRegister();         // types 4 and 5
void GRO_GeometryRegister();         // type 1
void GRO_LODRegister();              // type 8
void GRO_DataObjectRegister();       // type 6
void GRO_ParticleGeneratorRegister();  // type 11

// Loader callback of graphic-object keys: the object loaded at a bigfile
// position, or null.
void* GRO_Load(u32 position);
