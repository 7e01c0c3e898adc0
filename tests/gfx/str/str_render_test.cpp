// Text visuals drawn: fonts of a material, and the letter and background
// quads of the visible strings against positions computed by hand.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "base/memory/allocator.h"
#include "effects/gfx/gfx.h"
#include "engine/obj/obj.h"
#include "gfx/geo/geo.h"
#include "gfx/gdi/gdi.h"
#include "gfx/mat/mat.h"
#include "gfx/str/str.h"
#include "gfx/str/str_render.h"
#include "gfx/tex/tex.h"

namespace str_render_test {

namespace {

class StrDraw : public ::testing::Test {
 protected:
  void SetUp() override {
    GRO_InitTypeTable();
    GRO_MaterialRegister();
    STR_Init();
    TEX_InitList();
    object_ = OBJ_GameObject_Create(OBJ_C_IdentityFlag_BaseObject | OBJ_C_IdentityFlag_Visu);
    text_ = STR_CreateText(64);
    text_->st_Header.l_RefCount = 1;
    OBJ_pst_GetVisual(object_)->pst_GraphicObject = &text_->st_Header;
    material_ = GRO_CreateEmpty(GRO_Cl_SingleMaterial);
    OBJ_pst_GetVisual(object_)->pst_Material = material_;
  }
  void TearDown() override {
    OBJ_pst_GetVisual(object_)->pst_GraphicObject = nullptr;
    OBJ_pst_GetVisual(object_)->pst_Material = nullptr;
    GRO_Release(&text_->st_Header);
    material_->l_RefCount = 1;
    GRO_Release(material_);
    OBJ_GameObject_Remove(object_, 0);
    TEX_CloseList();
    STR_Close();
  }
  STR_tdst_String& Str(i32 s) { return text_->dst_String.get()[s]; }
  std::vector<STR_tdst_Quad> Build() {
    const i32 elements[1] = {0};
    std::vector<STR_tdst_Quad> q(64);
    q.resize(STR_BuildQuads(text_, material_, elements, q.data(), 64));
    return q;
  }
  static void ExpectBox(const STR_tdst_Quad& q, float left, float top, float right, float bottom) {
    EXPECT_EQ(q.af_Corner[0][0], left);
    EXPECT_EQ(q.af_Corner[0][1], top);
    EXPECT_EQ(q.af_Corner[1][1], bottom);
    EXPECT_EQ(q.af_Corner[2][0], right);
    EXPECT_EQ(q.af_Corner[3][0], right);
    EXPECT_EQ(q.af_Corner[3][1], top);
  }

  OBJ_tdst_GameObject* object_ = nullptr;
  STR_tdst_Text* text_ = nullptr;
  GRO_tdst_Object* material_ = nullptr;
};

TEST_F(StrDraw, FontsOfMaterialsAndOfFontTextures) {
  // A material without a font texture gets a record of its own, once.
  STR_tdst_Font* f = STR_GetFont(material_, 3);
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(f->p_Material.get(), material_);
  EXPECT_EQ(f->ul_TextureKey, 0u);
  EXPECT_EQ(f->ast_Row[10].f_V1, 1.0f);
  EXPECT_EQ(f->ast_Row[10].f_U1, 0.0f);
  EXPECT_EQ(STR_GetFont(material_, 0), f);
  EXPECT_EQ(STR_gl_NumberOfFonts, 1);

  // A first layer with a font texture finds the record of that texture.
  const i16 slot = TEX_AddTexture(0x900, 0);
  STR_GetFont(nullptr, 0);
  auto* textured = reinterpret_cast<GRO_tdst_SingleMaterial*>(GRO_CreateEmpty(GRO_Cl_SingleMaterial));
  auto* layer = static_cast<GRO_tdst_MaterialLayer*>(MEM_AllocZeroed(sizeof(GRO_tdst_MaterialLayer)));
  layer->w_Texture = slot;
  layer->pst_Next = P32<GRO_tdst_MaterialLayer>::FromWord(0xFFFFFFFFu);
  textured->pst_FirstLayer = layer;
  STR_GetFont(material_, 0)->ul_SecondKey = 0x900;  // made for material_, names the key
  EXPECT_EQ(STR_GetFont(&textured->st_Header, 0), &STR_gast_Font[0]);

  // A multi-material gives its sub-material; an index past the count, 0.
  auto* multi = reinterpret_cast<GRO_tdst_MultiMaterial*>(GRO_CreateEmpty(GRO_Cl_MultiMaterial));
  auto* subs = static_cast<P32<GRO_tdst_SingleMaterial>*>(MEM_AllocZeroed(8));
  subs[0] = reinterpret_cast<GRO_tdst_SingleMaterial*>(material_);
  subs[1] = textured;
  multi->dpst_SubMaterial = subs;
  multi->l_NbSubMaterials = 2;
  EXPECT_EQ(STR_GetFont(&multi->st_Header, 1), &STR_gast_Font[0]);
  EXPECT_EQ(STR_GetFont(&multi->st_Header, 7), STR_GetFont(material_, 0));
  EXPECT_EQ(STR_FontCount(&multi->st_Header), 2u);
  EXPECT_EQ(STR_FontCount(material_), 1u);
  MEM_Free(subs);
  MEM_Free(multi);
  textured->pst_FirstLayer = nullptr;
  MEM_Free(layer);
  MEM_Free(textured);
}

TEST_F(StrDraw, LettersAreScaledTowardTheScreenCentre) {
  STR_GetFont(material_, 0)->ast_Row['A' - 32] = {0.1f, 0.2f, 0.3f, 0.4f};
  STR_SetString(object_, 0, "AB\nC");  // letters 32 x 24 at 640 x 480
  Str(0).f_X = 0.5f;
  Str(0).f_Y = 0.25f;
  std::vector<STR_tdst_Quad> q = Build();
  ASSERT_EQ(q.size(), 3u);
  // Line (320, 120); A: left 320, top 480 - 120 = 360; right 320 + 20.8,
  // bottom 360 - 15.6, rounded toward zero.
  ExpectBox(q[0], 320, 360, 340, 344);
  // B at x 32: 320 + 32 x 0.65 = 340.8 -> 340.
  ExpectBox(q[1], 340, 360, 360, 344);
  // C starts the next line at y 24.
  ExpectBox(q[2], 320, 336, 340, 320);
  EXPECT_EQ(q[0].aul_Color[2], 0xFFFFFFFFu);
  EXPECT_FLOAT_EQ(q[0].af_UV[0][0], 0.1f);
  EXPECT_FLOAT_EQ(q[0].af_UV[0][1], 0.4f);
  EXPECT_FLOAT_EQ(q[0].af_UV[2][1], 0.3f);
  EXPECT_FLOAT_EQ(q[0].f_Depth, 0.06f);
  EXPECT_EQ(q[2].l_Letter, 2);
}

TEST_F(StrDraw, CentredStringsCentreEveryLine) {
  STR_SetString(object_, 0, "AB\nC");
  Str(0).f_X = 0.5f;
  Str(0).f_Y = 0.25f;
  Str(0).ul_Flags |= STR_Cul_HCenter;
  std::vector<STR_tdst_Quad> q = Build();
  ASSERT_EQ(q.size(), 3u);
  // First line 0..64 wide: line x 320 - 32 = 288; A at 320 - 32 x 0.65.
  EXPECT_EQ(q[0].af_Corner[0][0], 299.0f);
  EXPECT_EQ(q[1].af_Corner[0][0], 320.0f);
  // Second line 0..32 wide: line x 304.
  EXPECT_EQ(q[2].af_Corner[0][0], 309.0f);
  // Right alignment: line x 320 + 0 - 64.
  Str(0).ul_Flags = (Str(0).ul_Flags & ~3u) | STR_Cul_HRight;
  q = Build();
  EXPECT_EQ(q[0].af_Corner[0][0], 278.0f);  // 320 - 64 x 0.65 = 278.4
}

TEST_F(StrDraw, WindowsBackgroundsAndFontsWithoutRecords) {
  STR_SetString(object_, 0, "ABCD");
  Str(0).f_X = 0.5f;
  Str(0).f_Y = 0.5f;
  // A window from letter 2 begins at the anchor.
  Str(0).uw_CursorStart = 2;
  Str(0).uw_CursorLength = 2;
  std::vector<STR_tdst_Quad> q = Build();
  ASSERT_EQ(q.size(), 2u);
  EXPECT_EQ(q[0].af_Corner[0][0], 320.0f);
  EXPECT_EQ(q[0].l_Letter, 2);
  // Background: a quad of the box, not scaled, in the first corner colour.
  Str(0).ul_Flags |= STR_Cul_Background;
  Str(0).f_BoxLeft = -0.1f;
  Str(0).f_BoxRight = 0.1f;
  Str(0).f_BoxTop = 0.0f;
  Str(0).f_BoxBottom = 0.25f;
  Str(0).f_BoxMargin = 0.0f;
  Str(0).aul_BackColor[0] = 0x80112233u;
  q = Build();
  ASSERT_EQ(q.size(), 3u);
  EXPECT_EQ(q[0].l_Letter, -1);
  EXPECT_FLOAT_EQ(q[0].af_Corner[0][0], 0.4f * 640);
  EXPECT_FLOAT_EQ(q[0].af_Corner[0][1], 0.5f * 480);
  EXPECT_FLOAT_EQ(q[0].af_Corner[2][0], 0.6f * 640);
  EXPECT_FLOAT_EQ(q[0].af_Corner[2][1], 0.25f * 480);
  EXPECT_EQ(q[0].aul_Color[3], 0x80112233u);
  u32 perFont[1] = {};
  EXPECT_EQ(STR_CountQuads(text_, 1, perFont), 3u);
  // An empty window or a hidden string draws nothing at all.
  Str(0).uw_CursorLength = 0;
  EXPECT_TRUE(Build().empty());
  Str(0).uw_CursorLength = 2;
  Str(0).ul_Flags |= STR_Cul_Hidden;
  EXPECT_TRUE(Build().empty());
  // A font without a record takes no quad.
  Str(0).ul_Flags &= ~STR_Cul_Hidden;
  const i32 none[1] = {-1};
  std::vector<STR_tdst_Quad> out(8);
  EXPECT_EQ(STR_BuildQuads(text_, material_, none, out.data(), 8), 0u);
}

TEST_F(StrDraw, ATextIsDrawnOncePerDisplayFrame) {
  GDI_tdst_DisplayData* dd = GDI_CreateDisplayData();
  static int setMatrix = 0;
  setMatrix = 0;
  dd->st_Driver.SetMatrix = [](const MATH_tdst_Matrix*) {
    ++setMatrix;
    return 0;
  };
  GDI_gpst_CurrentDisplayData = dd;
  GDI_InitMatrixStack(&dd->st_MatrixStack, nullptr);
  dd->st_Camera.f_ViewportWidth = 800.0f;
  dd->st_Camera.f_ViewportHeight = 600.0f;
  dd->ul_FrameCounter = 3;
  const u32 state = dd->ul_DrawState, mask = dd->ul_CurrentDrawMask;
  STR_Render(object_);
  STR_Render(object_);  // a second view of the frame
  EXPECT_EQ(setMatrix, 1);
  EXPECT_EQ(text_->uw_Width, 800);
  EXPECT_EQ(text_->uw_Height, 600);
  EXPECT_EQ(dd->ul_DrawState, state);
  EXPECT_EQ(dd->ul_CurrentDrawMask, mask);
  dd->ul_FrameCounter = 4;
  STR_Render(object_);
  EXPECT_EQ(setMatrix, 2);
  GDI_gpst_CurrentDisplayData = nullptr;
  GDI_DestroyDisplayData(dd);
}

// Triangle counts of the elements drawn.
std::vector<i32> g_textDrawn;

TEST_F(StrDraw, LettersReachTheDriverThroughTheSharedGeometry) {
  GRO_GeometryRegister();
  GDI_tdst_DisplayData* dd = GDI_CreateDisplayData();
  dd->st_Driver.SetMatrix = [](const MATH_tdst_Matrix*) { return 0; };
  dd->st_Driver.SetDrawMode = [](i16, u32, u32) {};
  dd->st_Driver.DrawElement = [](const void* e, const MATH_tdst_Vector*, const void*, u32) {
    g_textDrawn.push_back(static_cast<const GRO_tdst_Element*>(e)->l_NbTriangles);
    return 0;
  };
  g_textDrawn.clear();
  GDI_gpst_CurrentDisplayData = dd;
  GDI_InitMatrixStack(&dd->st_MatrixStack, nullptr);
  dd->st_Camera.f_ViewportWidth = 640.0f;
  dd->st_Camera.f_ViewportHeight = 480.0f;
  dd->ul_FrameCounter = 1;
  STR_GetFont(material_, 0)->ast_Row['A' - 32] = {0.1f, 0.2f, 0.3f, 0.4f};
  STR_SetString(object_, 0, "AB\nC");
  STR_Render(object_);
  // Three letters: one element of six triangles over twelve points, white.
  EXPECT_EQ(g_textDrawn, std::vector<i32>{6});
  ASSERT_NE(GFX_gpst_SharedGeometry, nullptr);
  EXPECT_EQ(GFX_gpst_SharedGeometry->l_NbPoints, 12);
  ASSERT_NE(GFX_gpul_SharedColors, nullptr);
  EXPECT_EQ(GFX_gpul_SharedColors[0], 12u);
  EXPECT_EQ(GFX_gpul_SharedColors[1], 0xFFFFFFFFu);
  GFX_FreeSharedGeometry();
  GDI_gpst_CurrentDisplayData = nullptr;
  GDI_DestroyDisplayData(dd);
}

}  // namespace

}  // namespace str_render_test
