// Text visuals: a text written into the texture coordinates of a geometry,
// two triangles per letter.
#include <vector>

#include "engine/obj/obj.h"
#include "gfx/cam/camera.h"
#include "gfx/gdi/gdi.h"
#include "gfx/geo/geo.h"
#include "gfx/str/str.h"

namespace {

// Writes a text onto an existing mesh by changing only its texture coordinates, never its
// vertices. The source string is turned into letters, each letter finds its glyph row in the font,
// and the row's rectangle goes to the UVs of triangles 2i and 2i+1 of the first element. Triangles
// the text doesn't need are blanked.
void SetUV(GRO_tdst_Geometry* geo, u16 index, float u, float v) {
  // An index outside the UV array is ignored.
  if (index >= static_cast<u32>(geo->l_NbUVs)) return;
  geo->dst_UV.get()[index][0] = u;
  geo->dst_UV.get()[index][1] = v;
}

}  // namespace

void STR_SetGeometryText(OBJ_tdst_GameObject* object, const char* source, i32 maxLetters) {
  if (!object || !source) return;
  OBJ_tdst_Visual* visual = OBJ_pst_GetVisual(object);
  if (!visual) return;
  GRO_tdst_Object* gro = visual->pst_GraphicObject.get();
  if (GRO_GetTypeOf(gro) != GRO_Cl_Geometry) return;
  auto* geo = reinterpret_cast<GRO_tdst_Geometry*>(gro);
  if (geo->l_NbElements <= 0 || !geo->dst_Element || !geo->dst_UV) return;
  GRO_tdst_Element* element = geo->dst_Element.get();
  if (!element->dst_Triangle || element->l_NbTriangles <= 0) return;
  STR_tdst_Font* font = STR_GetFont(visual->pst_Material.get(), 0);
  if (!font) return;

  // The letters, laid out in units of the camera viewport.
  STR_tdst_Text units{};
  if (GDI_gpst_CurrentDisplayData) {
    units.uw_Width = static_cast<u16>(GDI_gpst_CurrentDisplayData->st_Camera.f_ViewportWidth);
    units.uw_Height = static_cast<u16>(GDI_gpst_CurrentDisplayData->st_Camera.f_ViewportHeight);
  }
  const i32 count = STR_CountLetters(source);
  // The extra letter keeps data() pointing at real storage when the text is empty.
  std::vector<STR_tdst_Letter> letters(static_cast<size_t>(count) + 1);
  const i32 written = STR_FillLetters(&units, letters.data(), source, count, 0.05f, 0.05f, 0xFFFFFFFFu);

  i32 used = written;
  // Two triangles make a letter, so 7 triangles hold 3 letters. A negative maxLetters sets no
  // further limit.
  if (used > element->l_NbTriangles / 2) used = element->l_NbTriangles / 2;
  if (maxLetters >= 0 && used > maxLetters) used = maxLetters;
  if (used > 0) element->l_MaterialId = static_cast<i32>(STR_LetterFont(letters[0]));

  GRO_tdst_Triangle* tri = element->dst_Triangle.get();
  for (i32 i = 0; i < used; ++i) {
    const u32 c = STR_LetterChar(letters[static_cast<size_t>(i)]);
    STR_tdst_FontRow row{};
    // Glyph rows start at character 32, so 'A' (65) is row 33. Lower codes keep the zero row,
    // which puts all six corners at 0,0.
    if (c >= 32) row = font->ast_Row[c - 32];
    GRO_tdst_Triangle& a = tri[2 * i];
    GRO_tdst_Triangle& b = tri[2 * i + 1];
    SetUV(geo, a.auw_UV[0], row.f_U0, row.f_V1);
    SetUV(geo, a.auw_UV[1], row.f_U0, row.f_V0);
    SetUV(geo, a.auw_UV[2], row.f_U1, row.f_V1);
    SetUV(geo, b.auw_UV[0], row.f_U1, row.f_V1);
    SetUV(geo, b.auw_UV[1], row.f_U0, row.f_V0);
    SetUV(geo, b.auw_UV[2], row.f_U1, row.f_V0);
  }
  // Clears glyphs left by an earlier, longer text, along with an odd last triangle.
  for (i32 t = 2 * used; t < element->l_NbTriangles; ++t) {
    for (u16 uv : tri[t].auw_UV) SetUV(geo, uv, 0.0f, 0.0f);
  }
}
