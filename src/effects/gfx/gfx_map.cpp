// The on-screen map: set-up from its material, the open and close animation,
// the quad in screen space (fixed or turning with the camera), the marker
// icons on the material's layers, the palette rows of the map texture, and
// the markers that scripts keep.
#include "effects/gfx/gfx_map.h"

#include <cmath>
#include <cstddef>
#include <cstring>

#include "base/clock/engine_clock.h"
#include "base/memory/allocator.h"
#include "effects/gfx/gfx.h"
#include "effects/gfx/gfx_effect.h"
#include "effects/gfx/gfx_screen_draw.h"
#include "effects/gfx/gfx_types.h"
#include "engine/obj/obj.h"
#include "engine/world/world.h"
#include "gfx/cam/camera.h"
#include "gfx/color/color.h"
#include "gfx/gdi/gdi.h"
#include "gfx/geo/geo.h"
#include "gfx/gro/gro.h"
#include "gfx/mat/mat.h"
#include "gfx/tex/tex.h"

using namespace gfx_screen;

// Draws the map as one quad whose material is rewritten on each visible draw: layer 1 holds the
// map texture, and the layers after it show marker icons through their texture offsets. Scripts
// change the state through GFX_MapSetInt and GFX_MapSetMarker, and GFX_MapDraw acts on it later.
// Marker 0 is the place the turning map centres on, and nothing is drawn without it. The first
// draw with a marker saves the palette colours and icon textures before anything overwrites them,
// and GFX_MapDestroy puts them back. Hidden, opening and closing are flag bits sharing one timer.
const GFX_tdst_ParamEntry GFX_gast_MapFloats[4] = {
    {GFX_C_Field_Float, offsetof(GFX_tdst_Map, f_Zoom)},
    {GFX_C_Field_Float, offsetof(GFX_tdst_Map, f_BlinkPeriod)},
    {GFX_C_Field_Float, offsetof(GFX_tdst_Map, f_OpenTime)},
    {GFX_C_Field_Float, offsetof(GFX_tdst_Map, f_OpenTimer)},
};
// The three setter entries carry no field offset: GFX_MapSetInt handles 16100 to 16102, where a
// change does more than store a value.
const GFX_tdst_ParamEntry GFX_gast_MapInts[6] = {
    {GFX_C_Field_Setter, 0},
    {GFX_C_Field_Setter, 0},
    {GFX_C_Field_Setter, 0},
    {GFX_C_Field_Long, offsetof(GFX_tdst_Map, ul_RowMask)},
    {GFX_C_Field_Byte, offsetof(GFX_tdst_Map, c_Corner)},
    {GFX_C_Field_Byte, offsetof(GFX_tdst_Map, c_BlinkRow)},
};
const GFX_tdst_ParamEntry GFX_gast_MapVectors[7] = {
    {GFX_C_Field_Vector, offsetof(GFX_tdst_Map, st_Rect0)},
    {GFX_C_Field_Vector, offsetof(GFX_tdst_Map, st_Rect1)},
    {GFX_C_Field_Vector, offsetof(GFX_tdst_Map, st_WorldMin)},
    {GFX_C_Field_Vector, offsetof(GFX_tdst_Map, st_WorldSize)},
    {GFX_C_Field_Vector, offsetof(GFX_tdst_Map, st_IconOffset)},
    {GFX_C_Field_Vector, offsetof(GFX_tdst_Map, st_FixedRect0)},
    {GFX_C_Field_Vector, offsetof(GFX_tdst_Map, st_FixedRect1)},
};

namespace {

constexpr u8 kMapType = 16;
constexpr float kRowFlashTime = 2.0f;
// Palette: 32 rows of 8 entries; rows 1 to 31 follow the mask bits 0 to 30.
constexpr i32 kRowEntries = 8;
// 32 rows of 8 make 256 entries, which is why 16-colour palettes are refused below.
constexpr i32 kPaletteRows = 32;
constexpr i32 kFirstIconLayer = 2;  // layer 3, counted from 0

// Layer-2 flag bits that the draw sets and clears.
constexpr u32 kColorSourceBits = 0xE000u;
// The low and high parts together make up kColorSourceBits, so the draw either sets all three bits
// or leaves just the high one.
constexpr u32 kColorSourceLow = 0x6000u;
constexpr u32 kColorSourceHigh = 0x8000u;
constexpr u32 kFixedClear = 0x10000u | 0x20000u | 0x80000u;
constexpr u32 kFixedSet = 0x40000u;
// Drawing flags around the draw.
constexpr u32 kDF_Cleared = 0x20u | 0x100u;
constexpr u32 kDF_Set = 0x800u;

// A texture offset that would divide by a zero world size or zoom has no
// value: the layer keeps the offset it had.
constexpr float kNoOffset = HUGE_VALF;
// Also refuses NaN, which comes up when one missing offset is subtracted from another.
bool HasValue(float offset) { return std::isfinite(offset); }

// The colours of a texture's palette when it has all 256 entries (the
// colour sets and rows need them); null otherwise.
u32* FullPaletteColors(const TEX_tdst_Texture* texture) {
  if (!texture || !(texture->uw_Flags & TEX_Cuw_Palettized)) return nullptr;
  TEX_tdst_Palette* palette = TEX_GetPalette(texture->w_Palette);
  if (!palette || !palette->pul_Colors || (palette->uw_Flags & TEX_Cuw_Pal16)) return nullptr;
  // Points into the live palette, so writing through it changes the texture's colours.
  return palette->pul_Colors.get();
}

GRO_tdst_MaterialLayer* Layer(GRO_tdst_Object* material, i32 index) {
  return GRO_MaterialGetLayer(material, 0, index);
}

void SetLayerOffsets(GRO_tdst_MaterialLayer* layer, float u, float v) {
  // The axes are tested apart: a zero world size in x still lets v move.
  if (HasValue(u)) GRO_PackedUVSetOffset(&layer->ul_UVWordU, u);
  if (HasValue(v)) GRO_PackedUVSetOffset(&layer->ul_UVWordV, v);
}
void ShowIcon(GRO_tdst_MaterialLayer* layer, i32 icon) {
  layer->w_Texture = static_cast<i16>(icon);
  layer->ul_Flags &= ~GRO_Cul_LF_Hidden;
}

// Reversing a close mirrors the timer so that the size does not jump. With an open time of 0.2 and
// 0.05 left, the quad is at a quarter of its size; the timer becomes 0.15 and 1 - 0.15 / 0.2 is
// again a quarter. A map already open or opening is left alone.
void Open(GFX_tdst_Map* map) {
  if (map->ul_Flags & GFX_Cul_Map_Hidden) {
    map->f_OpenTimer = map->f_OpenTime;
    map->ul_Flags = (map->ul_Flags & ~GFX_Cul_Map_Hidden) | GFX_Cul_Map_Opening;
  } else if (map->ul_Flags & GFX_Cul_Map_Closing) {
    map->f_OpenTimer = map->f_OpenTime - map->f_OpenTimer;
    map->ul_Flags = (map->ul_Flags & ~GFX_Cul_Map_Closing) | GFX_Cul_Map_Opening;
  }
}

// The mirror of Open: an opening map turns back from its current size, a fully open one starts a
// whole close, and a hidden or closing one is left alone.
void Close(GFX_tdst_Map* map) {
  if (map->ul_Flags & GFX_Cul_Map_Hidden) return;
  if (map->ul_Flags & GFX_Cul_Map_Opening) {
    map->f_OpenTimer = map->f_OpenTime - map->f_OpenTimer;
    map->ul_Flags = (map->ul_Flags & ~GFX_Cul_Map_Opening) | GFX_Cul_Map_Closing;
  } else if (!(map->ul_Flags & GFX_Cul_Map_Closing)) {
    map->f_OpenTimer = map->f_OpenTime;
    map->ul_Flags |= GFX_Cul_Map_Closing;
  }
}

// Reads the colour sets (from a full palette of the map texture) and the
// icon textures from the material.
void SetUp(GFX_tdst_Map* map, GRO_tdst_Object* material, GRO_tdst_MaterialLayer* mapLayer) {
  // The sets are the first rows of the palette, and GFX_MapUpdatePalette overwrites rows 1 and up.
  // Reading them after that would pick up changed colours.
  if (const u32* colors = FullPaletteColors(TEX_GetTexture(mapLayer->w_Texture)))
    std::memcpy(map->aul_ColorSets, colors, sizeof(map->aul_ColorSets));
  for (i32 i = 0; i < GFX_Cl_MapMaxMarkers; ++i) {
    GRO_tdst_MaterialLayer* layer = Layer(material, kFirstIconLayer + i);
    if (!layer) break;
    map->al_Icons[i] = layer->w_Texture;
  }
  // Set even when no full palette or icon layer was found, so the draw does not repeat the set-up.
  map->ul_Flags |= GFX_Cul_Map_SetUp;
}

// The direction the map turns to: the first view's camera looking along -Y,
// else the display camera's Z axis; false when it has no length on the map.
bool Heading(const CAM_tdst_Camera* cam, float* fx, float* fy) {
  WOR_tdst_World* world = WOR_gpst_CurrentWorld;
  if (world && world->ul_NbViews > 0 && world->dst_View) {
    const MATH_tdst_Matrix& m = world->dst_View[0].st_CameraMatrix;
    *fx = -m.J.x;
    *fy = -m.J.y;
  } else {
    *fx = cam->st_Matrix.K.x;
    *fy = cam->st_Matrix.K.y;
  }
  // Avoids dividing by zero below. The unit length matters too, as the draw uses the pair as sine
  // and cosine and would otherwise resize the quad.
  if (*fx == 0.0f && *fy == 0.0f) return false;
  const float n = std::sqrt(*fx * *fx + *fy * *fy);
  *fx /= n;
  *fy /= n;
  return true;
}

// The fraction of the map's width at a world position along one axis
// (kNoOffset for a zero world size).
float MapFraction(float position, float worldMin, float worldSize) {
  return worldSize != 0.0f ? (position - worldMin) / worldSize : kNoOffset;
}

// The texture offset of a world position along one axis, before the half
// texture is taken off (kNoOffset for a zero world size or zoom).
float MapOffset(float position, float worldMin, float worldSize, float zoom) {
  const float f = MapFraction(position, worldMin, worldSize);
  // The fraction is counted from the far side. With a minimum of 100, a size of 200 and a position
  // of 150 it is 0.25, and a zoom of 2 gives (1 - 0.25) / 2 = 0.375.
  return HasValue(f) && zoom != 0.0f ? (1.0f - f) / zoom : kNoOffset;
}

}  // namespace

// The zeroed memory supplies the empty marker list. The map starts hidden, and equal masks with no
// blinking row mean the palette is left alone until something changes.
GFX_tdst_Map* GFX_MapCreate() {
  auto* map = static_cast<GFX_tdst_Map*>(MEM_AllocZeroed(sizeof(GFX_tdst_Map)));
  map->f_OpenTime = 0.2f;
  map->c_BlinkRow = -1;
  map->ul_RowMask = 0xFFFFFFFFu;
  map->ul_AppliedMask = 0xFFFFFFFFu;
  map->f_RowTimer = kRowFlashTime;
  map->ul_Flags = GFX_Cul_Map_Hidden | GFX_Cul_Map_SetA;
  return map;
}

void GFX_MapDestroy(GFX_tdst_Map* map, GRO_tdst_Object* material) {
  if (!map) return;
  // The material is touched only while it is still referenced, is a single material and was read
  // by SetUp; without that last test, zeros would be written over its colours and icons.
  if (material && material->l_RefCount > 0 && GRO_GetTypeOf(material) == GRO_Cl_SingleMaterial &&
      (map->ul_Flags & GFX_Cul_Map_SetUp))
  {
    if (GRO_tdst_MaterialLayer* mapLayer = Layer(material, 1)) {
      if (u32* colors = FullPaletteColors(TEX_GetTexture(mapLayer->w_Texture)))
        std::memcpy(colors, map->aul_ColorSets, sizeof(map->aul_ColorSets));
    }
    for (i32 i = 0; i < GFX_Cl_MapMaxMarkers; ++i) {
      GRO_tdst_MaterialLayer* layer = Layer(material, kFirstIconLayer + i);
      // Stops at the first missing layer just as SetUp does, so the layers written back are those
      // that were read.
      if (!layer) break;
      layer->w_Texture = static_cast<i16>(map->al_Icons[i]);
    }
  }
  // Dropping the set-up flag keeps a second call from restoring again. The map block itself is not
  // freed here.
  map->ul_Flags = 0;
}

// Values other than 0 and 1 are ignored, and asking for the state already in force changes
// nothing.
void GFX_MapSetInt(GFX_tdst_Map* map, i32 id, i32 value) {
  switch (id) {
    case 16100:
      if (value == 1) Open(map);
      else if (value == 0) Close(map);
      break;
    case 16101:
      if (value == 1 && (map->ul_Flags & GFX_Cul_Map_SetA)) {
        map->ul_Flags &= ~GFX_Cul_Map_SetA;
        // Makes the next drawn frame rewrite the rows with the other clear set. If the row mask is
        // itself all ones there is no mismatch, but then the rows all use the third set and the
        // clear set does not show.
        map->ul_AppliedMask = 0xFFFFFFFFu;
      } else if (value == 0 && !(map->ul_Flags & GFX_Cul_Map_SetA)) {
        map->ul_Flags |= GFX_Cul_Map_SetA;
        map->ul_AppliedMask = 0xFFFFFFFFu;
      }
      break;
    case 16102:
      if (value == 1 && (map->ul_Flags & GFX_Cul_Map_Fixed)) {
        // Leaving the fixed view hides the map at once, without the closing animation; entering it
        // below opens the map if it was hidden or closing.
        map->ul_Flags = (map->ul_Flags & ~GFX_Cul_Map_Fixed) | GFX_Cul_Map_Hidden;
      } else if (value == 0 && !(map->ul_Flags & GFX_Cul_Map_Fixed)) {
        map->ul_Flags |= GFX_Cul_Map_Fixed;
        Open(map);
      }
      break;
    default:
      break;
  }
}

void GFX_MapInvalidateCache(GFX_tdst_Map* map) { map->ul_AppliedMask = 0xFFFFFFFFu; }

void GFX_MapUpdatePalette(GFX_tdst_Map* map, i16 textureIndex) {
  TEX_tdst_Texture* texture = TEX_GetTexture(textureIndex);
  if (!texture || !(texture->uw_Flags & TEX_Cuw_Palettized)) return;
  TEX_tdst_Palette* palette = TEX_GetPalette(texture->w_Palette);
  if (!palette || !palette->pul_Colors || !(palette->uw_Flags & 0x8) || (palette->uw_Flags & TEX_Cuw_Pal16)) return;
  u32* colors = palette->pul_Colors.get();
  // Recorded only once the palette has passed the checks. After an early return the masks still
  // differ, and the draw relies on that.
  map->ul_AppliedMask = map->ul_RowMask;
  const u32* setA = &map->aul_ColorSets[0];
  const u32* setB = &map->aul_ColorSets[kRowEntries];
  const u32* setC = &map->aul_ColorSets[2 * kRowEntries];
  const u32* clearSet = (map->ul_Flags & GFX_Cul_Map_SetA) ? setA : setB;
  for (i32 k = 0; k < kPaletteRows - 1; ++k) {
    // Bit k governs row k + 1 and row 0 is left alone. A mask of 5 gives rows 1 and 3 the third
    // set and row 2 the clear set.
    const u32* set = ((map->ul_RowMask >> k) & 1u) ? setC : clearSet;
    std::memcpy(&colors[(k + 1) * kRowEntries], set, kRowEntries * sizeof(u32));
  }
  if (map->c_BlinkRow != -1) {
    map->f_RowTimer -= ENG_gf_FrameTime;
    if (map->f_RowTimer < 0.0f) {
      map->f_RowTimer = kRowFlashTime;
      // The rows were rewritten just above, so the flash ends on the steady colours.
      map->c_BlinkRow = -1;
    } else {
      const float s = std::fabs(MATH_FastSin(map->f_RowTimer * 12.566371f));
      // The sine pulses four times a second while the threshold climbs from 0 to 1, so t is 1 for
      // a shrinking part of each pulse. At 1.125 seconds left the threshold is 0.4375 and the sine
      // 1, giving 1; at 1.0 left the sine is 0, giving 0.
      const float t = 1.0f - map->f_RowTimer / 2.0f < s ? 1.0f : 0.0f;
      // Only rows of the palette flash (a script may store any byte).
      const i32 row = map->c_BlinkRow + 1;
      if (row >= 0 && row < kPaletteRows) {
        for (i32 i = 0; i < kRowEntries; ++i) {
          u32& entry = colors[row * kRowEntries + i];
          // With t at 0 or 1 this picks one of two colours. It starts from the row's steady colour
          // because the loop above restores the row on each call.
          entry = COLOR_Blend(entry, clearSet[i], t);
        }
      }
    }
  }
  GDI_tdst_DisplayData* dd = GDI_gpst_CurrentDisplayData;
  // The colours changed in memory, so the driver is asked to reload them. The cast through u16
  // keeps a negative index from being sign-extended.
  if (dd && dd->st_Driver.Request)
    dd->st_Driver.Request(GDI_Cul_Request_ReloadPalette, static_cast<uintptr_t>(static_cast<u16>(texture->w_Palette)));
}

i32 GFX_MapDraw(GFX_tdst_Map* map, GRO_tdst_Object* material, OBJ_tdst_GameObject* owner) {
  if (!map || GRO_GetTypeOf(material) != GRO_Cl_SingleMaterial || !owner) return 1;
  if (map->l_NbMarkers == 0 || !map->apst_Markers[0]) return 1;
  GRO_tdst_MaterialLayer* mapLayer = Layer(material, 1);
  if (!mapLayer) return 1;
  // Runs before the hidden test, so the original colours and icons are saved even while the map is
  // not shown.
  if (!(map->ul_Flags & GFX_Cul_Map_SetUp)) SetUp(map, material, mapLayer);
  if (map->ul_Flags & GFX_Cul_Map_Hidden) return 1;
  GDI_tdst_DisplayData* dd = GDI_gpst_CurrentDisplayData;
  if (!dd) return 1;
  CAM_tdst_Camera* cam = &dd->st_Camera;
  const bool fixed = (map->ul_Flags & GFX_Cul_Map_Fixed) != 0;

  // Corners in screen space.
  const float vx = static_cast<float>(cam->l_ViewportX), vy = static_cast<float>(cam->l_ViewportY);
  const float vw = cam->f_ViewportWidth, vh = cam->f_ViewportHeight;
  const MATH_tdst_Vector& r0 = fixed ? map->st_FixedRect0 : map->st_Rect0;
  const MATH_tdst_Vector& r1 = fixed ? map->st_FixedRect1 : map->st_Rect1;
  // The rectangles are given as fractions of the viewport: 0.5 in x lies at half its width from
  // its left edge.
  const float xa = vx + vw * r0.x, xb = vx + vw * r1.x;
  const float ya = vy + vh * r0.y, yb = vy + vh * r1.y;
  // The depth comes from st_Rect0 in the fixed view as well.
  const float z = map->st_Rect0.z;
  const float cx = (xa + xb) * 0.5f, cy = (ya + yb) * 0.5f;
  const float corners[4][2] = {{xa, ya}, {xb, ya}, {xb, yb}, {xa, yb}};
  MATH_tdst_Vector points[4];
  if (fixed) {
    // c_Corner shifts which vertex lands on which corner, turning the picture by quarter turns.
    // With 1, the first corner goes to vertex 1 and the last to vertex 0; the mask wraps the
    // index.
    for (i32 k = 0; k < 4; ++k) points[(map->c_Corner + k) & 3] = {corners[k][0], corners[k][1], z};
  } else {
    float fx, fy;
    // Returns before the timers below, so opening and blinking stand still while there is no
    // heading.
    if (!Heading(cam, &fx, &fy)) return 1;
    for (i32 k = 0; k < 4; ++k) {
      const float dx = corners[k][0] - cx, dy = corners[k][1] - cy;
      // Rotates the corner about the centre. A heading of (0, 1) leaves it where it is, and (1, 0)
      // turns (dx, dy) into (dy, -dx).
      points[k] = {cx + dy * fx + dx * fy, cy + dy * fy - dx * fx, z};
    }
  }

  GFX_PrepareSharedGeometry(4, 4, 1, 2, 0);
  GRO_tdst_Element* element = ElementOf(0);
  element->l_MaterialId = 0;
  SetTriangle(element, 0, 0, 1, 2);
  SetTriangle(element, 1, 2, 3, 0);
  SetUV(0, 1.0f, 0.0f);
  SetUV(1, 0.0f, 0.0f);
  SetUV(2, 0.0f, 1.0f);
  SetUV(3, 1.0f, 1.0f);

  // Opening and closing scale the quad about its centre.
  if (map->ul_Flags & (GFX_Cul_Map_Opening | GFX_Cul_Map_Closing)) {
    map->f_OpenTimer -= ENG_gf_FrameTime;
    float e = map->f_OpenTimer / map->f_OpenTime;
    if (map->ul_Flags & GFX_Cul_Map_Opening) {
      // The timer runs down to zero in both directions: opening uses 1 - e as the scale and
      // closing uses e. Overshooting snaps to full size here and to nothing below.
      if (map->f_OpenTimer < 0.0f) {
        map->ul_Flags &= ~GFX_Cul_Map_Opening;
        e = 1.0f;
      } else {
        e = 1.0f - e;
      }
    } else if (e < 0.0f) {
      // This frame still goes on with a quad of no size; later draws stop at the hidden test.
      map->ul_Flags = (map->ul_Flags & ~GFX_Cul_Map_Closing) | GFX_Cul_Map_Hidden;
      e = 0.0f;
    }
    for (MATH_tdst_Vector& p : points) {
      p.x = cx + (p.x - cx) * e;
      p.y = cy + (p.y - cy) * e;
    }
  }
  // Done after turning and scaling, which work in screen space, while the shared geometry takes
  // world points.
  for (i32 k = 0; k < 4; ++k) CAM_ScreenToWorld(cam, &GFX_gpst_SharedGeometry->dst_Point.get()[k], &points[k]);

  map->f_BlinkTimer -= ENG_gf_FrameTime;
  if (map->f_BlinkTimer < 0.0f) {
    // A period of zero toggles the blink on each draw that has a positive frame time.
    map->f_BlinkTimer = map->f_BlinkPeriod;
    map->ul_Flags ^= GFX_Cul_Map_BlinkOn;
  }

  // Palette rows and the map layer's colour source.
  if (map->ul_RowMask == map->ul_AppliedMask && map->c_BlinkRow == -1) {
    // Keeps the timer full while nothing flashes, so the next flash lasts its whole two seconds.
    map->f_RowTimer = kRowFlashTime;
  } else {
    GFX_MapUpdatePalette(map, mapLayer->w_Texture);
    // The masks still differ after the update only when it returned early, so this branch covers a
    // palette that could not be rewritten.
    if (map->ul_RowMask != map->ul_AppliedMask && (map->ul_Flags & GFX_Cul_Map_SetA))
      mapLayer->ul_Flags |= kColorSourceBits;
    else
      mapLayer->ul_Flags = (mapLayer->ul_Flags & ~kColorSourceLow) | kColorSourceHigh;
  }
  if (fixed) {
    mapLayer->ul_Flags = (mapLayer->ul_Flags & ~kFixedClear) | kFixedSet;
    // Scale 1 with the zero offset set below shows the whole map once, whatever the zoom.
    GRO_PackedUVSetScale(&mapLayer->ul_UVWordU, 1.0f);
    GRO_PackedUVSetScale(&mapLayer->ul_UVWordV, 1.0f);
  }

  // Markers on the icon layers.
  const MATH_tdst_Vector& p0 = *OBJ_pst_GetPosition(map->apst_Markers[0]);
  GRO_tdst_MaterialLayer* layer = Layer(material, kFirstIconLayer);
  if (fixed) {
    SetLayerOffsets(mapLayer, 0.0f, 0.0f);
    if (layer) {
      // The low four bits of a kind choose the icon; the blink flag is tested separately in the
      // loop for the other markers.
      ShowIcon(layer, map->al_Icons[map->al_MarkerKinds[0] & 15]);
      SetLayerOffsets(layer,
                      -(1.0f - MapFraction(p0.x, map->st_WorldMin.x, map->st_WorldSize.x)) + map->st_IconOffset.x,
                      -(1.0f - MapFraction(p0.y, map->st_WorldMin.y, map->st_WorldSize.y)) + map->st_IconOffset.y);
      // Moves past the first icon, so the hiding loop below removes the rest: the fixed view shows
      // marker 0 alone.
      layer = Layer(material, kFirstIconLayer + 1);
    }
  } else {
    const float B0 = MapOffset(p0.x, map->st_WorldMin.x, map->st_WorldSize.x, map->f_Zoom);
    const float C0 = MapOffset(p0.y, map->st_WorldMin.y, map->st_WorldSize.y, map->f_Zoom);
    // Taking off half a texture puts marker 0 in the middle of the quad.
    const float u = B0 - 0.5f, o = C0 - 0.5f;
    SetLayerOffsets(mapLayer, u, o);
    if (layer) {
      SetLayerOffsets(layer, map->st_IconOffset.x - 0.5f, map->st_IconOffset.y - 0.5f);
      ShowIcon(layer, map->al_Icons[map->al_MarkerKinds[0] & 15]);
      i32 next = kFirstIconLayer + 1;
      layer = Layer(material, next);
      // Ends at the first empty marker or missing layer, whichever comes first.
      for (i32 i = 1; i < map->l_NbMarkers && map->apst_Markers[i] && layer; ++i) {
        const i32 kind = map->al_MarkerKinds[i];
        if ((map->ul_Flags & GFX_Cul_Map_BlinkOn) || !(kind & GFX_Cl_MapKindBlink)) {
          const MATH_tdst_Vector& p = *OBJ_pst_GetPosition(map->apst_Markers[i]);
          const float Bi = MapOffset(p.x, map->st_WorldMin.x, map->st_WorldSize.x, map->f_Zoom);
          const float Ci = MapOffset(p.y, map->st_WorldMin.y, map->st_WorldSize.y, map->f_Zoom);
          // The half is already in u and o, so a marker at marker 0's position gets the same
          // offsets as its icon. With a zoom of 0.5 and fractions 0.5 and 0.6, B0 is 1 and Bi is
          // 0.8, so u - Bi is -0.3.
          SetLayerOffsets(layer, u - Bi + map->st_IconOffset.x, o - Ci + map->st_IconOffset.y);
          ShowIcon(layer, map->al_Icons[kind & 15]);
        } else {
          // A blinked-out marker still uses up its layer, so the markers after it stay on theirs.
          layer->ul_Flags |= GRO_Cul_LF_Hidden;
        }
        layer = Layer(material, ++next);
      }
    }
  }
  // Every remaining layer is hidden (bounded: the walk from data might loop).
  for (i32 n = kFirstIconLayer + GFX_Cl_MapMaxMarkers; layer && n > 0; --n) {
    layer->ul_Flags |= GRO_Cul_LF_Hidden;
    // A stored word of all ones ends the chain just as null does.
    layer = layer->pst_Next.word() == 0xFFFFFFFFu ? nullptr : layer->pst_Next.get();
  }

  const u32 savedMask = dd->ul_CurrentDrawMask;
  dd->ul_CurrentDrawMask = (savedMask & ~kDF_Cleared) | kDF_Set;
  RenderShared();
  // The draw mask belongs to the display data, so it is put back for whatever is drawn next.
  dd->ul_CurrentDrawMask = savedMask;
  return 1;
}

void GFX_MapSetMarker(GFX_tdst_Effect* list, u16 key, OBJ_tdst_GameObject* object, i32 mode, i32 kind) {
  GFX_tdst_Effect* effect = GFX_Find(list, key);
  if (!effect || effect->c_Type != kMapType || !effect->p_Data) return;
  auto* map = static_cast<GFX_tdst_Map*>(effect->p_Data);
  switch (mode) {
    case 0:
      // Raises the count only from zero: replacing marker 0 leaves the other markers in place.
      if (map->l_NbMarkers == 0) map->l_NbMarkers = 1;
      map->apst_Markers[0] = object;
      map->al_MarkerKinds[0] = kind;
      break;
    case 1:
      // A full list drops the new marker silently. The same object may be added twice, as nothing
      // looks for it first.
      if (map->l_NbMarkers < GFX_Cl_MapMaxMarkers) {
        map->apst_Markers[map->l_NbMarkers] = object;
        map->al_MarkerKinds[map->l_NbMarkers] = kind;
        ++map->l_NbMarkers;
      }
      break;
    case -1:
      for (i32 i = 0; i < map->l_NbMarkers; ++i) {
        if (map->apst_Markers[i] != object) continue;
        const i32 last = map->l_NbMarkers - 1;
        // The last marker fills the gap, so order is not kept. Removing the first of three makes
        // the third one marker 0, and the map then centres on it. One call removes one match.
        map->apst_Markers[i] = map->apst_Markers[last];
        map->al_MarkerKinds[i] = map->al_MarkerKinds[last];
        map->apst_Markers[last] = nullptr;
        map->al_MarkerKinds[last] = 0;
        map->l_NbMarkers = last;
        break;
      }
      break;
    default:
      break;
  }
}
