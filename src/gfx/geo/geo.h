// Geometry objects (graphic-object type 1): indexed triangle meshes made of
// elements, each drawn with one sub-material; loading from geometry files of
// every version, creation and release, and drawing through the driver table.
#pragma once
#include "base/math/math.h"
#include "gfx/gro/gro.h"
#include "platform/p32.h"
#include "platform/types.h"

struct GRO_tdst_Triangle {
  u16 auw_Index[3];  // point indices
  u16 auw_UV[3];     // texture-coordinate indices
  u32 ul_Flags;      // smoothing/flags word; -1 marks the end of an element
};
static_assert(sizeof(GRO_tdst_Triangle) == 16);

struct GRO_tdst_StripPair {
  u16 uw_Point;
  u16 uw_UV;
};
static_assert(sizeof(GRO_tdst_StripPair) == 4);

struct GRO_tdst_Strip {
  u32 l_NbVertices;
  P32<GRO_tdst_StripPair> pst_Pairs;
};
static_assert(sizeof(GRO_tdst_Strip) == 8);

struct GRO_tdst_Strips {
  u32 ul_StripWord;
  u32 l_NbStrips;
  P32<GRO_tdst_Strip> pst_Strip;
  P32<GRO_tdst_StripPair> pst_Merged;  // every strip points into it
  u32 aul_Zero[3];
};
static_assert(sizeof(GRO_tdst_Strips) == 28);

struct GRO_tdst_Element {
  i32 l_NbTriangles;
  i32 l_MaterialId;
  P32<GRO_tdst_Triangle> dst_Triangle;  // l_NbTriangles + 1, the last an end mark
  P32<GRO_tdst_Strips> pst_Strips;
  P32<void> p_IndexBuffer;
};
static_assert(sizeof(GRO_tdst_Element) == 20);

struct GRO_tdst_SpriteElement {
  i32 l_NbSprites;
  i32 l_MaterialId;
  P32<GRO_tdst_StripPair> pst_Sprites;  // {point index, second index}
  u32 ul_Param1;
  u32 ul_Param2;
};
static_assert(sizeof(GRO_tdst_SpriteElement) == 20);

struct GRO_tdst_Geometry {
  GRO_tdst_Object st_Header;
  i32 l_NbPoints;
  P32<MATH_tdst_Vector> dst_Point;
  P32<MATH_tdst_Vector> dst_Normal;
  P32<u32> pul_Colors;  // {count, colours}; three spare words before it
  i32 l_NbUVs;
  P32<float[2]> dst_UV;
  i32 l_NbElements;
  P32<GRO_tdst_Element> dst_Element;
  P32<void> p_BV;  // the bounding volume last built from these points
  P32<void> p_Skin;
  u32 ul_StripFlags;
  P32<GRO_tdst_Object> pst_AltGeometry;
  i32 l_NbSprites;
  P32<GRO_tdst_SpriteElement> dst_Sprite;
  P32<void> p_Extra;
  u32 ul_Flags;
  i32 l_BufferKind;
  P32<void> pst_DeviceBuffer;
  i32 b_NoDeviceBuffer;
};
static_assert(sizeof(GRO_tdst_Geometry) == 84);

constexpr u32 GRO_Cul_SkinMarker = 0xC0DE2002;
constexpr u32 GRO_Cul_Triangle_EndMark = 0xFFFFFFFF;

// Normalises the flags word of a geometry file.
u32 GRO_GeometryNormaliseFlags(u32 flags);

GRO_tdst_Geometry* GRO_GeometryCreate(i32 points, i32 uvs, i32 elements, i32 colors);
void GRO_GeometryAllocArrays(GRO_tdst_Geometry* geometry, bool normals);
void GRO_ElementAllocTriangles(GRO_tdst_Element* element);
void GRO_ElementFree(GRO_tdst_Element* element);
void GRO_GeometryFree(GRO_tdst_Geometry* geometry);
// The triangles of every element added up; 0 for null.
u32 GEO_GetTriangleCount(const GRO_tdst_Geometry* geometry);

void GRO_GeometryRegister();
GRO_tdst_Object* GRO_GeometryLoad(GRO_tdst_Object* header, u8** cursor, WOR_tdst_World* world, u32 version);
i32 GRO_GeometryRelease(GRO_tdst_Object* object);
void GRO_GeometryListTextures(GRO_tdst_Object* object, u8* used, GRO_tdst_Object* material);
i32 GRO_GeometryPreRender(OBJ_tdst_Visual* visual, GRO_tdst_Object** out);
void GRO_GeometryRender(OBJ_tdst_GameObject* object);
void GRO_GeometrySetupColors(GDI_tdst_DisplayData* dd, GRO_tdst_Geometry* geometry, OBJ_tdst_Visual* visual);

// Renderer side of geometries (skinning, normals).
void GRO_SkinVertices(OBJ_tdst_GameObject* object, GRO_tdst_Geometry* geometry);
void GRO_ComputeNormals(GRO_tdst_Geometry* geometry, const MATH_tdst_Vector* points);
