// Text visuals: fonts of a material, and drawing every visible letter and
// string background as screen-aligned quads, one element per font, in the
// shared effect geometry drawn through the shared text object.
#include <cstring>
#include <vector>

#include "base/memory/allocator.h"
#include "effects/gfx/gfx.h"
#include "effects/str/str_effect.h"
#include "engine/eng/eng.h"
#include "engine/obj/obj.h"
#include "frontend/video/video.h"
#include "gfx/gdi/gdi.h"
#include "gfx/geo/geo.h"
#include "gfx/mat/mat.h"
#include "gfx/str/str.h"
#include "gfx/str/str_render.h"
#include "gfx/tex/tex.h"
#include "menu/mnu/menu_system.h"

namespace {

// Size of the per-font arrays on the stack. STR_FontCount never returns more, so a font number
// taken modulo that count stays inside them.
constexpr u32 kMaxFonts = 64;
constexpr float kLetterScale = 0.65f;
constexpr u32 kDS_Text = 0x8;
constexpr u32 kDS_Overlay = 0x800;
constexpr u32 kDS_NoObjectLights = 0x200;
constexpr u32 kDM_Cleared = 0x10120 | 0x1000000 | 0x4000;
constexpr u32 kDM_Set = 0x800;

// Growing the array may move it, so font pointers obtained earlier must not be used after a call.
// The new record is zeroed.
STR_tdst_Font* AppendFont() {
  const i32 n = STR_gl_NumberOfFonts + 1;
  STR_gast_Font = static_cast<STR_tdst_Font*>(Allocator::ReallocOrThrow(
      MEM_GetDefaultAllocator(), STR_gast_Font, static_cast<u32>(n) * static_cast<u32>(sizeof(STR_tdst_Font))));
  STR_tdst_Font* f = &STR_gast_Font[STR_gl_NumberOfFonts];
  STR_gl_NumberOfFonts = n;
  std::memset(static_cast<void*>(f), 0, sizeof(*f));
  return f;
}

// The table starts at character 32: 'A' (65) uses row 33, and codes below 32 share the row of the
// space.
const STR_tdst_FontRow& RowOf(const STR_tdst_Font* font, u32 code) {
  return font->ast_Row[(code < 32 ? 32 : code) - 32];
}

void SetUVs(STR_tdst_Quad* q, const STR_tdst_FontRow& r) {
  // Same corner order as SetCorners: left top, left bottom, right bottom, right top. The top
  // corners take f_V1 and the bottom ones f_V0.
  const float uv[4][2] = {{r.f_U0, r.f_V1}, {r.f_U0, r.f_V0}, {r.f_U1, r.f_V0}, {r.f_U1, r.f_V1}};
  std::memcpy(q->af_UV, uv, sizeof uv);
}

void SetCorners(STR_tdst_Quad* q, float left, float top, float right, float bottom) {
  const float c[4][2] = {{left, top}, {left, bottom}, {right, bottom}, {right, top}};
  std::memcpy(q->af_Corner, c, sizeof c);
}

// Visible window of a string: [start, start + count).
bool Window(const STR_tdst_String& s, i32 letters, i32* start, i32* count) {
  if (s.ul_Flags & STR_Cul_Hidden) return false;
  *start = s.uw_First + s.uw_CursorStart;
  *count = s.uw_CursorLength;
  if (*start >= letters) return false;
  // The window is cut at the end of the letter array: with 30 letters, a start of 15 and a length
  // of 20, the count becomes 15.
  if (*start + *count > letters) *count = letters - *start;
  return *count > 0;
}

// The line x of the line starting at letter `first` (relative to the string)
// for an aligned string.
float AlignLine(STR_tdst_Text* text, i32 s, const STR_tdst_String& string, float lineX, i32 first) {
  // The two low flag bits choose the alignment: 0 leaves the line at the anchor, 1 centres it, 2
  // ends it there. With lineX 320 and an extent from 0 to 101, centring gives 270 (the half width
  // is cut to 50) and right alignment 219.
  const u32 h = string.ul_Flags & 3;
  if (!h) return lineX;
  MATH_tdst_Vector lo, hi;
  STR_GetLineExtent(text, s, string.uw_CursorStart, string.uw_CursorLength, &lo, &hi, first);
  if (h == 1) return lineX - static_cast<float>(static_cast<i32>((lo.x + hi.x) / 2.0f));
  if (h == 2) return lineX + lo.x - hi.x;
  return lineX;
}

}  // namespace

// Searches by texture key first, then by material, and appends a blank record when both fail, so a
// lookup can grow the font array. Null comes back only for a null material or a multi-material
// without a usable sub-material.
STR_tdst_Font* STR_GetFont(GRO_tdst_Object* material, i32 index) {
  if (!material) return nullptr;
  GRO_tdst_Object* m = material;
  if (GRO_GetTypeOf(m) == GRO_Cl_MultiMaterial) {
    auto* multi = reinterpret_cast<GRO_tdst_MultiMaterial*>(m);
    if (multi->l_NbSubMaterials <= 0 || !multi->dpst_SubMaterial) return nullptr;
    // An index out of range falls back to the first sub-material.
    if (index < 0 || index >= multi->l_NbSubMaterials) index = 0;
    GRO_tdst_SingleMaterial* sub = multi->dpst_SubMaterial.get()[index];
    if (!sub) return nullptr;
    m = &sub->st_Header;
  }
  if (GRO_GetTypeOf(m) == GRO_Cl_SingleMaterial) {
    auto* single = reinterpret_cast<GRO_tdst_SingleMaterial*>(m);
    // Both 0 and all ones mean that there is no layer, so the raw word is tested before the
    // pointer is taken.
    const u32 end = single->pst_FirstLayer.word();
    GRO_tdst_MaterialLayer* layer = (end == 0 || end == 0xFFFFFFFFu) ? nullptr : single->pst_FirstLayer.get();
    if (layer && layer->w_Texture != -1) {
      if (TEX_tdst_Texture* t = TEX_GetTexture(layer->w_Texture)) {
        u32 key = t->ul_Key;
        // A palettized texture is looked up under the key of its base texture, and keeps its own
        // key if the base isn't found.
        if (t->uw_Flags & TEX_Cuw_Palettized)
          if (TEX_tdst_Texture* base = TEX_GetTexture(t->w_Base)) key = base->ul_Key;
        for (i32 i = 0; i < STR_gl_NumberOfFonts; ++i)
          if (STR_gast_Font[i].ul_TextureKey == key || STR_gast_Font[i].ul_SecondKey == key) return &STR_gast_Font[i];
      }
    }
  }
  // Finds the blank record that an earlier call appended for this material, so repeated lookups
  // don't add another.
  for (i32 i = 0; i < STR_gl_NumberOfFonts; ++i)
    if (STR_gast_Font[i].p_Material.get() == m) return &STR_gast_Font[i];
  STR_tdst_Font* f = AppendFont();
  f->p_Material = m;
  for (STR_tdst_FontRow& r : f->ast_Row) r = {0.0f, 0.0f, 0.0f, 1.0f};
  return f;
}

u32 STR_FontCount(GRO_tdst_Object* material) {
  if (GRO_GetTypeOf(material) == GRO_Cl_MultiMaterial) {
    const i32 n = reinterpret_cast<GRO_tdst_MultiMaterial*>(material)->l_NbSubMaterials;
    // A count of 0 makes the callers stop before they take a font number modulo it.
    return n <= 0 ? 0 : (static_cast<u32>(n) > kMaxFonts ? kMaxFonts : static_cast<u32>(n));
  }
  return 1;
}

// Window and font choice match STR_BuildQuads, so the total is an upper limit for it. Quads of
// fonts without a record are counted here too; STR_Render leaves them out of its own total.
u32 STR_CountQuads(const STR_tdst_Text* text, u32 fonts, u32* perFont) {
  u32 total = 0;
  const STR_tdst_String* strings = text->dst_String;
  const STR_tdst_Letter* letters = text->dst_Letter;
  if (!strings || !fonts) return 0;
  for (u32 s = 0; s < STR_kNbStrings; ++s) {
    const STR_tdst_String& string = strings[s];
    i32 start, count;
    if (!Window(string, text->l_NbLetters, &start, &count)) continue;
    if (string.ul_Flags & STR_Cul_Background) {
      // Font numbers wrap around the count: with 3 fonts, number 5 uses font 2.
      perFont[string.uc_BackFont % fonts]++;
      ++total;
    }
    for (i32 i = start; i < start + count; ++i) {
      perFont[STR_LetterFont(letters[i]) % fonts]++;
      ++total;
    }
  }
  return total;
}

u32 STR_BuildQuads(STR_tdst_Text* text, GRO_tdst_Object* material, const i32* elementOfFont, STR_tdst_Quad* quads,
                   u32 capacity) {
  const u32 fonts = STR_FontCount(material);
  STR_tdst_String* strings = text->dst_String;
  STR_tdst_Letter* letters = text->dst_Letter;
  if (!strings || !fonts) return 0;
  const float W = text->uw_Width, H = text->uw_Height;
  STR_tdst_Font* cache[kMaxFonts] = {};
  bool looked[kMaxFonts] = {};
  // Looks each font up once per call; `looked` also remembers a null result. The cached pointers
  // need an array that doesn't move, which holds because STR_Render has already looked up every
  // font with an element, so their records exist.
  auto font = [&](u32 f) -> STR_tdst_Font* {
    f %= fonts;
    if (elementOfFont[f] < 0) return nullptr;
    if (!looked[f]) {
      cache[f] = STR_GetFont(material, static_cast<i32>(f));
      looked[f] = true;
    }
    return cache[f];
  };
  i32* letterQuad = text->pl_LetterQuad;
  // Letters not shown this frame have no quad.
  if (letterQuad)
    for (i32 i = 0; i < text->l_NbLetters; ++i) letterQuad[i] = -1;
  u32 n = 0;
  for (u32 s = 0; s < STR_kNbStrings; ++s) {
    STR_tdst_String& string = strings[s];
    i32 start, count;
    if (!Window(string, text->l_NbLetters, &start, &count)) continue;
    // Anchor and the letters' line.
    float ax = string.f_X, ay = string.f_Y;
    // The anchor is a fraction of the viewport, cut to a whole pixel: 0.3 of 640 gives 192.
    float lineX = static_cast<float>(static_cast<i32>(W * ax));
    float lineY = static_cast<float>(static_cast<i32>(H * ay));
    const i32 si = static_cast<i32>(s);
    // The measured box is stored in the string as fractions of the viewport, and must be ready
    // before the background code below reads it. A viewport size of 0 gives 0 instead of a
    // division.
    if (string.ul_Flags & STR_Cul_AutoBox) {
      MATH_tdst_Vector lo, hi;
      STR_GetLettersBox(text, si, 0, -1, &lo, &hi);
      string.f_BoxLeft = W ? lo.x / W : 0.0f;
      string.f_BoxRight = W ? hi.x / W : 0.0f;
      string.f_BoxTop = H ? lo.y / H : 0.0f;
      string.f_BoxBottom = H ? hi.y / H : 0.0f;
    }
    // Moves the background's anchor only, as lineX and lineY were taken before. A centred box from
    // 0 to 0.4 at an anchor of 0.5 begins at 0.3.
    if (string.ul_Flags & STR_Cul_Background) {
      const u32 h = string.ul_Flags & 3, v = string.ul_Flags & 0xC;
      if (h == 1) ax -= (string.f_BoxLeft + string.f_BoxRight) / 2.0f;
      if (h == 2) ax -= string.f_BoxRight - string.f_BoxLeft;
      if (v == 4) ay -= (string.f_BoxTop + string.f_BoxBottom) / 2.0f;
      if (v == 8) ay -= string.f_BoxBottom - string.f_BoxTop;
    }
    // The letters are aligned vertically by their measured box in pixels: 4 centres them on the
    // anchor and 8 ends them there. lineY grows downwards.
    if (string.ul_Flags & 0xC) {
      MATH_tdst_Vector lo, hi;
      STR_GetLettersBox(text, si, 0, -1, &lo, &hi);
      if ((string.ul_Flags & 0xC) == 4) lineY -= (lo.y + hi.y) / 2.0f;
      if ((string.ul_Flags & 0xC) == 8) lineY -= hi.y - lo.y;
    }
    const i32 firstVisible = string.uw_CursorStart;
    // Kept unaligned, because every later line is aligned afresh from it.
    const float anchorX = lineX;
    lineX = AlignLine(text, si, string, lineX, firstVisible);
    const float depth = string.f_Z * 0.01f + 0.06f;
    if (string.ul_Flags & STR_Cul_Background) {
      if (STR_tdst_Font* f = font(string.uc_BackFont); f && n < capacity) {
        STR_tdst_Quad* q = &quads[n++];
        q->l_Element = elementOfFont[string.uc_BackFont % fonts];
        q->l_Letter = -1;
        q->f_Depth = depth;
        const float m = string.f_BoxMargin;
        // The box is measured down from the top while corners have y up, hence the 1 - y: a top
        // edge at 0.1 with height 480 lands at 432. The margin widens all four sides.
        SetCorners(q, (ax + string.f_BoxLeft - m) * W, (1.0f - (ay + string.f_BoxTop - m)) * H,
                   (ax + string.f_BoxRight + m) * W, (1.0f - (ay + string.f_BoxBottom + m)) * H);
        for (u32& c : q->aul_Color) c = string.aul_BackColor[0];
        SetUVs(q, RowOf(f, string.uc_BackChar));
      }
    }
    // The visible window begins at the anchor.
    float shiftX = 0.0f, shiftY = 0.0f;
    if (string.uw_CursorStart != 0 && string.uw_Number > 0) {
      const STR_tdst_Letter& first = letters[string.uw_First];
      const STR_tdst_Letter& visible = letters[start];
      // Letter positions count from the string's first letter. If that one is at x 0 and the first
      // visible one at 120, the shift is -120 and the visible one lands on the anchor.
      shiftX = static_cast<float>(first.w_X - visible.w_X);
      shiftY = static_cast<float>(first.w_Y - visible.w_Y);
      lineX += shiftX;
      lineY += shiftY;
    }
    for (i32 i = start; i < start + count; ++i) {
      STR_tdst_Letter& l = letters[i];
      STR_tdst_Font* f = font(STR_LetterFont(l));
      if (!f) continue;
      // An x of 0 marks the start of a line. Each line has its own width, so it is aligned again
      // from the unshifted anchor, and the window shift has to be added once more.
      if (l.w_X == 0 && i != start && (string.ul_Flags & 3))
        lineX = AlignLine(text, si, string, anchorX, i - string.uw_First) + shiftX;
      const u32 style = STR_LetterStyle(l);
      const float w = l.w_W, h = l.w_H;
      // The half shift wins when both style bits are set.
      const float dx = (style & STR_Cul_Style_HalfLeft) ? w / 2 : (style & STR_Cul_Style_Left) ? w : 0.0f;
      const float dy = (style & STR_Cul_Style_HalfDown) ? h / 2 : (style & STR_Cul_Style_Down) ? h : 0.0f;
      const float left = lineX + static_cast<float>(l.w_X) - dx;
      // Turns the downward line position into y up, so adding dy raises the letter.
      const float top = H - lineY - static_cast<float>(l.w_Y) + dy;
      // Positions shrink towards the viewport's middle in x, while the top edge stays put and the
      // height shrinks below it. With W 640, left 120, top 400 and a 40 by 40 letter, the quad
      // runs from x 190 to 216 and from y 400 down to 374.
      const float left2 = static_cast<float>(static_cast<i32>(W / 2 - (W / 2 - left) * kLetterScale));
      const float right2 = static_cast<float>(static_cast<i32>(left2 + w * kLetterScale));
      const float bottom2 = static_cast<float>(static_cast<i32>(top - h * kLetterScale));
      const float top2 = static_cast<float>(static_cast<i32>(top));
      if (n >= capacity) break;
      STR_tdst_Quad* q = &quads[n];
      q->l_Element = elementOfFont[STR_LetterFont(l) % fonts];
      q->l_Letter = i;
      q->f_Depth = depth;
      SetCorners(q, left2, top2, right2, bottom2);
      for (u32& c : q->aul_Color) c = l.ul_Color;
      SetUVs(q, RowOf(f, STR_LetterChar(l)));
      // Quad k owns points 4k to 4k + 3 of the shared geometry, so this index leads from a letter
      // to its points.
      if (letterQuad) letterQuad[i] = static_cast<i32>(n);
      ++n;
    }
  }
  return n;
}

void STR_Render(OBJ_tdst_GameObject* object) {
  GDI_tdst_DisplayData* dd = GDI_gpst_CurrentDisplayData;
  STR_tdst_Text* text = STR_GetObjectText(object);
  if (!dd || !text) return;
  if (MNU_gp_MenuSystem && MNU_gp_MenuSystem->GetShownPageCount() > 0) return;
  if (VIDEO_gst_State.playing) return;
  // A text is drawn at most once per frame, even if its object is rendered several times.
  if (text->ul_LastFrame == dd->ul_FrameCounter) return;
  text->ul_LastFrame = dd->ul_FrameCounter;
  // Must be set before any measuring or building, which turn fractions into pixels with this size.
  text->uw_Width = static_cast<u16>(static_cast<i32>(dd->st_Camera.f_ViewportWidth));
  text->uw_Height = static_cast<u16>(static_cast<i32>(dd->st_Camera.f_ViewportHeight));

  // Text drawing state.
  static MATH_tdst_Matrix identity;
  // The display data keeps a pointer to this matrix and it isn't reset here, so the matrix is
  // static to outlive the call.
  MATH_SetIdentityMatrix(&identity);
  dd->pst_CurrentMatrix = &identity;
  if (dd->st_Driver.SetMatrix) dd->st_Driver.SetMatrix(&identity);
  // Both values are put back at the end, as is the matrix depth, so no return may be added in
  // between.
  const u32 savedState = dd->ul_DrawState, savedMask = dd->ul_CurrentDrawMask;
  dd->ul_DrawState |= kDS_Text;
  dd->ul_CurrentDrawMask = (dd->ul_CurrentDrawMask & ~kDM_Cleared) | kDM_Set;

  OBJ_tdst_Visual* own = OBJ_pst_GetVisual(object);
  GRO_tdst_Object* material = own ? own->pst_Material.get() : nullptr;
  OBJ_tdst_Visual* shared = STR_gpst_SharedObject ? OBJ_pst_GetVisual(STR_gpst_SharedObject) : nullptr;
  // Lends the text's material to the shared object, which is the one actually rendered below.
  if (shared) shared->pst_Material = material;
  text->pst_CurrentFont = nullptr;
  text->w_CurrentFont = -1;
  GDI_SaveMatrixDepth(&dd->st_MatrixStack);
  if (!(dd->ul_DrawState & kDS_Overlay)) dd->ul_DrawState |= kDS_NoObjectLights;

  const u32 fonts = material ? STR_FontCount(material) : 0;
  if (fonts) {
    u32 perFont[kMaxFonts] = {};
    STR_CountQuads(text, fonts, perFont);
    i32 elementOfFont[kMaxFonts];
    u32 elements = 0, total = 0;
    // Only fonts with quads and a record get an element, numbered without gaps: if fonts 0 and 3
    // are in use, they get elements 0 and 1. These lookups also create missing records before
    // STR_BuildQuads caches pointers to them.
    for (u32 f = 0; f < fonts; ++f) {
      elementOfFont[f] = -1;
      if (!perFont[f] || !STR_GetFont(material, static_cast<i32>(f))) continue;
      elementOfFont[f] = static_cast<i32>(elements++);
      total += perFont[f];
    }
    if (total) {
      // Each quad needs 4 points, 4 UVs and 2 triangles: 10 quads take 40 points and 20 triangles.
      GFX_PrepareSharedGeometry(4 * total, 4 * total, elements, 1, 1);
      for (u32 f = 0; f < fonts; ++f)
        if (elementOfFont[f] >= 0) GFX_SetElementTriangles(static_cast<u32>(elementOfFont[f]), 2 * perFont[f]);
      GRO_tdst_Geometry* geo = GFX_GetSharedGeometry();
      // The arrays are checked against the sizes asked for; if one is absent or too small, nothing
      // is drawn.
      if (geo && shared && geo->dst_Point && geo->dst_UV && geo->dst_Element &&
          static_cast<u32>(geo->l_NbPoints) >= 4 * total && static_cast<u32>(geo->l_NbUVs) >= 4 * total &&
          static_cast<u32>(geo->l_NbElements) >= elements) {
        std::vector<STR_tdst_Quad> quads(total);
        const u32 n = STR_BuildQuads(text, material, elementOfFont, quads.data(), total);
        // The counts restart at 0 and serve as write positions below, so each element ends with
        // just the triangles that were built.
        for (u32 e = 0; e < elements; ++e) geo->dst_Element.get()[e].l_NbTriangles = 0;
        // Point colours begin at entry 1 of the array.
        u32* colors = geo->pul_Colors ? geo->pul_Colors.get() + 1 : nullptr;
        for (u32 k = 0; k < n; ++k) {
          const STR_tdst_Quad& q = quads[k];
          for (u32 c = 0; c < 4; ++c) {
            const MATH_tdst_Vector at{q.af_Corner[c][0], q.af_Corner[c][1], q.f_Depth};
            CAM_ViewportToCamera(&dd->st_Camera, &geo->dst_Point.get()[4 * k + c], &at);
            geo->dst_UV.get()[4 * k + c][0] = q.af_UV[c][0];
            geo->dst_UV.get()[4 * k + c][1] = q.af_UV[c][1];
            if (colors) colors[4 * k + c] = q.aul_Color[c];
          }
          GRO_tdst_Element* e = &geo->dst_Element.get()[q.l_Element];
          GRO_tdst_Triangle* t = e->dst_Triangle.get() + e->l_NbTriangles;
          const u16 b = static_cast<u16>(4 * k);
          // Splits the quad along the diagonal from corner 0 to corner 2: quad 2 gives 8, 9, 10
          // and 8, 10, 11. One index serves both point and UV, as both were written at 4k + c.
          const u16 tri[2][3] = {{b, static_cast<u16>(b + 1), static_cast<u16>(b + 2)},
                                 {b, static_cast<u16>(b + 2), static_cast<u16>(b + 3)}};
          for (int j = 0; j < 2; ++j) {
            for (int c = 0; c < 3; ++c) t[j].auw_Index[c] = t[j].auw_UV[c] = tri[j][c];
            t[j].ul_Flags = 0;
          }
          e->l_NbTriangles += 2;
        }
        // Has to come after the points and letter quad indices are filled in and before the render
        // call that shows the result.
        STR_ApplyLetterEffects(text);
        shared->pst_GraphicObject = &geo->st_Header;
        if (GRO_tdst_Type* row = geo->st_Header.pst_Type; row && row->Render) row->Render(STR_gpst_SharedObject);
        // The geometry is attached only for the render call, so the shared object doesn't hold on
        // to it.
        shared->pst_GraphicObject = nullptr;
      }
    }
  }
  dd->ul_DrawState = savedState;
  dd->ul_CurrentDrawMask = savedMask;
  GDI_RestoreMatrixDepth(&dd->st_MatrixStack);
}
