// Effect types 19 (screen text) and 17 (object redraw).
#include "effects/gfx/gfx_screen_text.h"

#include <cstddef>

#include "base/clock/engine_clock.h"
#include "base/memory/allocator.h"
#include "effects/gfx/gfx_overlays.h"
#include "effects/gfx/gfx_particles.h"
#include "effects/gfx/gfx_screen_draw.h"
#include "effects/gfx/gfx_types.h"
#include "engine/ani/ani.h"
#include "engine/obj/obj.h"
#include "gfx/color/color.h"
#include "gfx/gro/gro.h"
#include "gfx/str/str.h"

namespace {

// Turns one string of the owner's text visual into textured quads for five seconds, and separately
// draws an owner a second time in the same frame. Setting integer 19100 lays out the letters once,
// as fractions of the viewport, so the per-frame draw only scales them to the current viewport and
// writes them into the shared geometry. Letter arrays belong to the screen-text effect and are
// replaced on each rebuild; the owner object is only pointed to. The redraw borrows the owner
// itself, changing its matrix, fade and status for one draw and then putting them back.
constexpr u16 Of(size_t offset) { return static_cast<u16>(offset); }

// Leaves an empty, reusable state: with the count at 0 the draw returns early and never touches
// the null arrays, so this serves both a rebuild and the final destroy.
void FreeLetters(GFX_tdst_ScreenText* s) {
  MEM_Free(s->dst_Corners);
  MEM_Free(s->dst_UVs);
  s->dst_Corners = nullptr;
  s->dst_UVs = nullptr;
  s->l_NbLetters = 0;
}

// The font the text's letters of font page f use.
STR_tdst_Font* PageFont(STR_tdst_Text* text, u32 page) {
  // The text caches its last font, so a run of letters from one page costs a single lookup. The
  // result can be null, which BuildLetters checks for.
  if (static_cast<u32>(text->w_CurrentFont) != page) {
    text->w_CurrentFont = static_cast<i16>(page);
    OBJ_tdst_Visual* shared = STR_gpst_SharedObject ? OBJ_pst_GetVisual(STR_gpst_SharedObject) : nullptr;
    text->pst_CurrentFont = STR_GetFont(shared ? shared->pst_Material.get() : nullptr, static_cast<i32>(page));
  }
  return text->pst_CurrentFont.get();
}

void BuildLetters(GFX_tdst_ScreenText* s, i32 index) {
  STR_tdst_Text* text = STR_GetObjectText(s->pst_Object);
  if (!text) return;
  // The old letters go before the string is checked, so an index that fails a later test leaves
  // the effect empty instead of showing the previous string.
  FreeLetters(s);
  const i32 n = STR_GetStringLength(text, index);
  STR_tdst_String* string = STR_GetString(text, index);
  if (n <= 0 || !string || !text->dst_Letter) return;
  // The sub-string must lie in the letter pool, and the layout units must
  // not be zero (every corner would be divided by them).
  if (static_cast<i64>(string->uw_First) + n > static_cast<i64>(text->l_NbLetters)) return;
  if (text->uw_Width == 0 || text->uw_Height == 0) return;
  s->dst_Corners = static_cast<GFX_tdst_LetterCorners*>(gfx_particles::AllocSlots(n, sizeof(GFX_tdst_LetterCorners)));
  s->dst_UVs = static_cast<GFX_tdst_LetterUVs*>(gfx_particles::AllocSlots(n, sizeof(GFX_tdst_LetterUVs)));
  s->l_NbLetters = n;

  // Letter positions and sizes are in layout units; dividing by the layout's width and height
  // gives fractions, so 160 units in a width of 640 become 0.25.
  const float W = static_cast<float>(text->uw_Width), H = static_cast<float>(text->uw_Height);
  float sx = string->f_X, sy = string->f_Y;
  const u32 align = string->ul_Flags;
  // Bits 0-1 select the horizontal alignment and bits 2-3 the vertical one; with all four clear
  // the string's position is used unshifted and no box is measured.
  if (align & 0xFu) {
    MATH_tdst_Vector lo, hi;
    STR_GetLettersBox(text, index, 0, -1, &lo, &hi);
    lo.x /= W;
    hi.x /= W;
    lo.y /= H;
    hi.y /= H;
    // Mode 1 subtracts the box's middle and mode 2 its width. With lo.x 0 and hi.x 0.4 the text
    // moves left by 0.2, centred on f_X, or by 0.4, ending at f_X.
    if ((align & 3u) == 1u) sx -= (hi.x + lo.x) / 2.0f;
    else if ((align & 3u) == 2u) sx -= hi.x - lo.x;
    if ((align & 0xCu) == 4u) sy -= (hi.y + lo.y) / 2.0f;
    else if ((align & 0xCu) == 8u) sy -= hi.y - lo.y;
  }
  const STR_tdst_Letter* letters = text->dst_Letter.get() + string->uw_First;
  for (i32 k = 0; k < n; ++k) {
    const STR_tdst_Letter& l = letters[k];
    const STR_tdst_Font* font = PageFont(text, STR_LetterFont(l));
    const float X = static_cast<float>(l.w_X) / W + sx, Y = static_cast<float>(l.w_Y) / H + sy;
    const float w = static_cast<float>(l.w_W) / W, h = static_cast<float>(l.w_H) / H;
    MATH_tdst_Vector* c = s->dst_Corners[k].ast_Corner;
    // The corners run (X, Y), down to Y + h, across to X + w, and back up to Y. The texture
    // coordinates below and the colours and triangles in the draw rely on this order.
    c[0] = {X, Y, GFX_Cf_ScreenTextDepth};
    c[1] = {X, Y + h, GFX_Cf_ScreenTextDepth};
    c[2] = {X + w, Y + h, GFX_Cf_ScreenTextDepth};
    c[3] = {X + w, Y, GFX_Cf_ScreenTextDepth};
    float(*uv)[2] = s->dst_UVs[k].af_UV;
    if (!font) continue;  // zeroed
    const u32 code = STR_LetterChar(l);
    // Font rows start at character 32, so code 65 reads row 33; codes below 32 share row 0 instead
    // of wrapping to a huge index.
    const STR_tdst_FontRow& r = font->ast_Row[code < 32 ? 0 : code - 32];
    uv[0][0] = r.f_U0, uv[0][1] = r.f_V1;
    uv[1][0] = r.f_U0, uv[1][1] = r.f_V0;
    uv[2][0] = r.f_U1, uv[2][1] = r.f_V0;
    uv[3][0] = r.f_U1, uv[3][1] = r.f_V1;
  }
}

}  // namespace

// The first entry goes through the setter because its value must rebuild the letters; the two
// colours are plain stores at their field offsets.
const GFX_tdst_ParamEntry GFX_gast_ScreenTextInts[3] = {
    {GFX_C_Field_Setter, 0},
    {GFX_C_Field_Long, Of(offsetof(GFX_tdst_ScreenText, ul_ColorTop))},
    {GFX_C_Field_Long, Of(offsetof(GFX_tdst_ScreenText, ul_ColorBottom))}};
const GFX_tdst_ParamEntry GFX_gast_ObjectRedrawFloats[1] = {
    {GFX_C_Field_Float, Of(offsetof(GFX_tdst_ObjectRedraw, f_Reserved))}};
const GFX_tdst_ParamEntry GFX_gast_ObjectRedrawVectors[1] = {
    {GFX_C_Field_Vector, Of(offsetof(GFX_tdst_ObjectRedraw, st_Pos))}};

void* GFX_ScreenTextCreate(OBJ_tdst_GameObject* owner) {
  // An owner without a text visual gets no effect. The zero-filled block starts with no letters
  // until 19100 is set.
  if (!STR_GetObjectText(owner)) return nullptr;
  auto* s = static_cast<GFX_tdst_ScreenText*>(MEM_AllocZeroed(sizeof(GFX_tdst_ScreenText)));
  s->ul_ColorTop = 0xFFFFFFFFu;
  s->ul_ColorBottom = 0xFFFFFF00u;
  s->f_Timer = GFX_Cf_ScreenTextLife;
  s->pst_Object = owner;
  return s;
}

void GFX_ScreenTextDestroy(void* data) { FreeLetters(static_cast<GFX_tdst_ScreenText*>(data)); }

void GFX_ScreenTextSetInt(void* data, i32 id, i32 value) {
  if (id == 19100) BuildLetters(static_cast<GFX_tdst_ScreenText*>(data), value);
}

i32 GFX_ScreenTextDraw(void* data) {
  auto* s = static_cast<GFX_tdst_ScreenText*>(data);
  const i32 n = s->l_NbLetters;
  // Without letters the effect stays alive and its timer does not run, so the five seconds count
  // from the first draw that has something to show.
  if (n <= 0) return 1;
  s->f_Timer -= ENG_gf_FrameTime;
  if (s->f_Timer < 0.0f) return 0;
  // The text fades in over the first 0.2 s: at 4.9 s left the factor is 0.1 x 5 = 0.5, and at 4.8
  // it reaches 1. There is no fade-out; the draw returns 0 once the timer is below zero.
  const float alpha = s->f_Timer > 4.8f ? (GFX_Cf_ScreenTextLife - s->f_Timer) * 5.0f : 1.0f;
  const u32 A = COLOR_Blend(0, s->ul_ColorTop, alpha), B = COLOR_Blend(0, s->ul_ColorBottom, alpha);
  gfx_overlay::Viewport v;
  if (!gfx_overlay::CurrentViewport(&v)) return 1;
  const u32 points = 4 * static_cast<u32>(n);
  // Four points, four UVs and two triangles per letter: 3 letters ask for 12, 12 and 6. This must
  // precede fetching the point and colour pointers, since growing the geometry replaces its
  // arrays.
  GFX_PrepareSharedGeometry1(points, points, 2 * static_cast<u32>(n), 1);
  GRO_tdst_Element* e = gfx_screen::ElementOf(0);
  e->l_MaterialId = 0;
  MATH_tdst_Vector* p = gfx_particles::Points();
  u32* colors = gfx_particles::Colors();
  for (u32 k = 0; k < static_cast<u32>(n); ++k) {
    const u32 b = 4 * k;
    for (u32 i = 0; i < 4; ++i) {
      const MATH_tdst_Vector& c = s->dst_Corners[k].ast_Corner[i];
      p[b + i] = gfx_overlay::ScreenPoint(v.L + v.W * c.x, v.T + v.H * c.y, c.z);
      gfx_screen::SetUV(b + i, s->dst_UVs[k].af_UV[i][0], s->dst_UVs[k].af_UV[i][1]);
    }
    // Corners 0 and 3 lie on the letter's Y edge and take the first colour, corners 1 and 2 on the
    // Y + h edge take the second, giving a vertical gradient.
    colors[b] = A;
    colors[b + 1] = B;
    colors[b + 2] = B;
    colors[b + 3] = A;
    // Each corner has its own texture coordinates.
    const auto i = static_cast<u16>(b);
    gfx_screen::SetTriangle(e, 2 * k, i, static_cast<u16>(i + 1), static_cast<u16>(i + 2));
    gfx_screen::SetTriangle(e, 2 * k + 1, static_cast<u16>(i + 2), static_cast<u16>(i + 3), i);
  }
  gfx_particles::DrawShared(gfx_particles::kDF_Cleared, gfx_particles::kDF_Set);
  return 1;
}

void* GFX_ObjectRedrawCreate(OBJ_tdst_GameObject* owner) {
  if (!owner || (!OBJ_pst_GetVisual(owner) && !OBJ_pst_GetAnim(owner))) return nullptr;
  auto* r = static_cast<GFX_tdst_ObjectRedraw*>(MEM_AllocZeroed(sizeof(GFX_tdst_ObjectRedraw)));
  r->pst_Object = owner;
  r->st_Pos = {1.0f, 1.0f, 1.0f};
  return r;
}

void GFX_ObjectRedrawDraw(void* data) {
  auto* r = static_cast<GFX_tdst_ObjectRedraw*>(data);
  OBJ_tdst_GameObject* o = r->pst_Object;
  if (!o || !o->pst_Matrix) return;
  // Status, fade and matrix are saved here and restored at the end. A return added in between
  // would leave the owner displaced for the rest of the frame.
  const u32 status = o->ul_StatusFlags;
  const u8 fade = o->uc_Fade;
  o->ul_StatusFlags |= 0x2u;
  if (o->uc_Fade == 0) o->uc_Fade = 1;
  // The whole matrix is kept so that the translation flag comes back too.
  const MATH_tdst_Matrix saved = *OBJ_pst_GetAbsoluteMatrix(o);
  MATH_tdst_Vector* T = OBJ_pst_GetPosition(o);
  const u16 flags = gfx_particles::DrawnFlags();
  // The offset bit is tested first and wins if both are set; with neither, st_Pos is a world
  // position. In screen mode without a viewport the owner is redrawn where it stands.
  if (flags & GFX_C_Redraw_Offset) {
    *T = gfx_particles::Add(*T, r->st_Pos);
  } else if (flags & GFX_C_Redraw_Screen) {
    gfx_overlay::Viewport v;
    if (gfx_overlay::CurrentViewport(&v))
      *T = gfx_overlay::ScreenPoint(v.L + v.W * r->st_Pos.x, v.T + v.H * r->st_Pos.y, r->st_Pos.z);
  } else {
    OBJ_SetTranslation(o, &r->st_Pos);
  }
  // An animated owner is drawn bone by bone after its display is prepared; one flagged as animated
  // but without animation data falls back to its own visual.
  if ((o->ul_IdentityFlags & OBJ_C_IdentityFlag_Anims) && OBJ_pst_GetAnim(o)) {
    ANI_PrepareDisplay(o);
    OBJ_DisplaySkeletonBones(o);
  } else {
    GRO_RenderObjectVisual(o);
  }
  *OBJ_pst_GetAbsoluteMatrix(o) = saved;
  o->uc_Fade = fade;
  o->ul_StatusFlags = status;
}
