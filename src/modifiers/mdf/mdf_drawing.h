// The data records of the modifier types that draw: halo sprites (type 32),
// gizmo ribbon trails (type 9), light beam overlays (type 23), staged
// effects (type 28) and surface point clouds (type 11).
#pragma once
#include "base/math/math.h"
#include "gfx/geo/geo.h"
#include "gfx/pcrender/pc_occlusion_mgr.h"
#include "platform/p32.h"
#include "platform/types.h"

struct MDF_tdst_Modifier;
struct GRO_tdst_Object;

// ---------------------------------------------------------------------------
// Type 32: a flickering camera-facing sprite at a point of the owner.

constexpr u32 MDF_C_Type_Halo = 32;

// What the renderer's halo batch (the occlusion queries) keeps of a halo:
// its sizes and its drawing, and the modifier it draws.
struct MDF_tdst_HaloSource : PCOcclusionSource {
  MDF_tdst_Modifier* pst_Modifier = nullptr;
};

struct MDF_tdst_Halo {
  u32 b_Enabled;  // the batch takes the halo only while non-zero
  float f_OcclusionSize;
  float f_SpriteSize;
  MATH_tdst_Vector st_Offset;  // in the owner's space
  float f_IntensityMin;        // 0 to 255: 255 keeps the material's colour
  float f_IntensityMax;
  float f_CameraPull;  // the sprite moves this far toward the camera
  P32<GRO_tdst_Object> pst_Material;  // not reference-counted
  u32 ul_MaterialKey;                 // 0xFFFFFFFF: none
  GRO_tdst_Geometry st_Geometry;      // one point, one sprite element
  P32<MATH_tdst_Vector> pst_Points;   // null until the geometry is built
  GRO_tdst_SpriteElement st_Sprite;   // ul_Param1: half size, ul_Param2: width factor (f32)
  u32 ul_SpriteEntry;                 // reads as f32 1.0; low 16 bits: point 0
  MDF_tdst_HaloSource st_Source;
};

// Builds the one-point geometry that draws the sprite.
void MDF_Halo_BuildGeometry(MDF_tdst_Halo* halo);
// The halo batch's draw of a registered halo: its brightness scaled by the
// visibility (0 to 1) that the queries measured; the sprite's size is what
// the sprite element holds.
void MDF_Halo_DrawWithVisibility(MDF_tdst_Modifier* modifier, float visibility);
