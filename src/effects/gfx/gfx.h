// Graphic effects as the graphics core calls them.
#pragma once
#include "platform/types.h"

struct GDI_tdst_DisplayData;
struct GRO_tdst_Geometry;
struct OBJ_tdst_GameObject;
struct STR_tdst_Text;

// The shared drawing object that every effect renderer (and the graphics
// core's text visuals, particles and display lists) fills and draws: a game
// object with a visual whose graphic object is the shared geometry. Null
// until the first preparation, and again after GFX_FreeSharedGeometry.
extern OBJ_tdst_GameObject* GFX_gpst_SharedObject;
extern GRO_tdst_Geometry* GFX_gpst_SharedGeometry;
// Capacities of the shared geometry's arrays (they only grow).
constexpr u32 GFX_Cul_MaxSharedElements = 64;
extern u32 GFX_gul_MaxPoints;
extern u32 GFX_gul_MaxUVs;
extern u32 GFX_gul_MaxElements;
extern u32 GFX_gaul_MaxTriangles[GFX_Cul_MaxSharedElements];
// The shared colour block: a count word then one colour per point (the
// geometry's colour pointer points at the count word), and its capacity.
extern u32* GFX_gpul_SharedColors;
extern u32 GFX_gul_MaxColors;

// Makes the shared geometry hold n points (with normals), u UVs and e
// elements, element 0 with t triangles, and with colours one per point
// (creating the shared object first). Nothing when n is 0.
void GFX_PrepareSharedGeometry(u32 points, u32 uvs, u32 elements, u32 triangles, u32 colors);
// The same with one element.
void GFX_PrepareSharedGeometry1(u32 points, u32 uvs, u32 triangles, u32 colors);
// Makes element n of the shared geometry hold that many triangles (nothing
// for an element past the geometry's count).
void GFX_SetElementTriangles(u32 element, u32 triangles);
// Removes the shared drawing object and frees the shared colour block.
void GFX_FreeSharedGeometry();

inline GRO_tdst_Geometry* GFX_GetSharedGeometry() { return GFX_gpst_SharedGeometry; }
inline OBJ_tdst_GameObject* GFX_GetSharedObject() { return GFX_gpst_SharedObject; }
