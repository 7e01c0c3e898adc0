// The on-screen map (effect type 16): a screen quad drawn with a material
// whose second layer is the map texture and whose further layers are the
// marker icons; centred on marker 0, turning with the camera or fixed,
// opening and closing with a scaling animation, its paletted rows coloured
// from a row mask.
#pragma once
#include "base/math/math.h"
#include "platform/types.h"

struct GRO_tdst_Object;
struct OBJ_tdst_GameObject;

constexpr i32 GFX_Cl_MapMaxMarkers = 16;

// ul_Flags bits.
constexpr u32 GFX_Cul_Map_SetUp = 0x1;      // colour sets and icons read from the material
constexpr u32 GFX_Cul_Map_BlinkOn = 0x2;    // blinking markers are shown
constexpr u32 GFX_Cul_Map_Hidden = 0x4;
constexpr u32 GFX_Cul_Map_Opening = 0x8;
constexpr u32 GFX_Cul_Map_Closing = 0x10;
constexpr u32 GFX_Cul_Map_SetA = 0x20;      // a clear mask bit gives set A (else set B)
constexpr u32 GFX_Cul_Map_Fixed = 0x40;     // the quad does not turn, the texture does not scroll

// Marker kinds: bits 0-3 the icon, 0x10 blinking.
constexpr i32 GFX_Cl_MapKindBlink = 0x10;

struct GFX_tdst_Map {
  MATH_tdst_Vector st_Rect0;  // z: depth of the quad
  MATH_tdst_Vector st_Rect1;
  MATH_tdst_Vector st_WorldMin;
  MATH_tdst_Vector st_WorldSize;
  MATH_tdst_Vector st_IconOffset;
  MATH_tdst_Vector st_FixedRect0;
  MATH_tdst_Vector st_FixedRect1;
  float f_Zoom;
  float f_BlinkPeriod;
  float f_OpenTime;
  float f_OpenTimer;
  i8 c_BlinkRow;  // -1: none
  i8 c_Corner;    // quarter turns of the fixed quad's corners
  u32 ul_RowMask;
  u32 ul_AppliedMask;  // -1 forces a rewrite
  OBJ_tdst_GameObject* apst_Markers[GFX_Cl_MapMaxMarkers];
  i32 al_MarkerKinds[GFX_Cl_MapMaxMarkers];
  i32 al_Icons[GFX_Cl_MapMaxMarkers];
  i32 l_NbMarkers;
  u32 aul_ColorSets[24];  // sets A, B, C of 8 colours
  float f_BlinkTimer;
  float f_RowTimer;
  u32 ul_Flags;
};

// Effect manager routines (row 16 of the type table).
GFX_tdst_Map* GFX_MapCreate();
void GFX_MapDestroy(GFX_tdst_Map* map, GRO_tdst_Object* material);
void GFX_MapSetInt(GFX_tdst_Map* map, i32 id, i32 value);
i32 GFX_MapDraw(GFX_tdst_Map* map, GRO_tdst_Object* material, OBJ_tdst_GameObject* owner);
void GFX_MapInvalidateCache(GFX_tdst_Map* map);
// Rewrites palette rows 1-31 of a paletted texture from the row mask and
// flashes the blink row; the driver then reloads the palette.
void GFX_MapUpdatePalette(GFX_tdst_Map* map, i16 texture);
