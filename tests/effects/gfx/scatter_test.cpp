// Surface sprite scatter: a triangle in front of an identity camera, a
// descriptor texture, a recording request entry.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "base/math/math.h"
#include "base/memory/allocator.h"
#include "effects/gfx/gfx_scatter.h"
#include "gfx/gdi/gdi.h"
#include "gfx/geo/geo.h"
#include "gfx/mat/mat.h"
#include "gfx/tex/tex.h"
#include "platform/crt.h"
#include "platform/debug_output.h"

namespace scatter_test {

namespace {

struct Request {
  u32 id;
  GFX_tdst_ScatterSprite sprite;
};
std::vector<Request> g_requests;
i16 g_drawTexture = -100;

u32 Bits(float f) { return MATH_FloatBits(f); }

class Scatter : public ::testing::Test {
 protected:
  void SetUp() override {
    MATH_InitModule();
    TEX_InitList();
    GFX_gb_ScatterTablesBuilt = false;
    plat::SRand(1);
    sprites_ = TEX_AddTexture(0x7001, 1);
    layerTexture_ = TEX_AddTexture(0x7000, 1);
    TEX_tdst_Texture* row = TEX_GetTexture(layerTexture_);
    row->uw_Flags |= TEX_Cuw_Descriptor;
    // The texture row keeps the descriptor's address in a 4-byte word: an
    // engine block.
    descriptorBlock_ = static_cast<TEX_tdst_Descriptor*>(MEM_AllocZeroed(sizeof(TEX_tdst_Descriptor)));
    TEX_tdst_Descriptor& d = *descriptorBlock_;
    d.w_TextureSlot = sprites_;
    d.f_0 = 10.0f;    // size, hundredths
    d.f_5 = 1.0f;     // band density
    d.f_6 = 1.2f;     // stretch limit
    d.f_8 = 0.0f;     // size variance
    d.ul_3 = Bits(0.0f);  // push-out
    d.ul_4 = Bits(0.0f);  // jitter
    TEX_SetTextureDescriptor(row, descriptorBlock_);
    layer_ = {};
    layer_.w_Texture = layerTexture_;

    dd_ = GDI_CreateDisplayData();
    dd_->st_Driver.Request = [](u32 id, uintptr_t arg) -> u32 {
      Request r{id, {}};
      if (id == GDI_Cul_Request_SpecialLayerPrimitive)
        std::memcpy(&r.sprite, reinterpret_cast<const void*>(arg), sizeof r.sprite);
      g_requests.push_back(r);
      return 0;
    };
    dd_->st_Driver.SetDrawMode = [](i16 texture, u32, u32) { g_drawTexture = texture; };
    GDI_InitMatrixStack(&dd_->st_MatrixStack, nullptr);
    dd_->st_Camera.f_FieldOfVision = 1.0f;
    g_requests.clear();

    // One triangle facing the camera 3 units ahead, u along x, v along y.
    geo_ = GRO_GeometryCreate(3, 3, 1, 0);
    const MATH_tdst_Vector points[3] = {{-1, -1, 3}, {1, -1, 3}, {-1, 1, 3}};
    for (int i = 0; i < 3; ++i) {
      geo_->dst_Point.get()[i] = points[i];
      geo_->dst_Normal.get()[i] = {0, 0, -1};
    }
    SetUVs({{0, 0}, {1, 0}, {0, 1}});
    element_ = &geo_->dst_Element.get()[0];
    element_->l_NbTriangles = 1;
    GRO_ElementAllocTriangles(element_);
    GRO_tdst_Triangle& t = element_->dst_Triangle.get()[0];
    for (u16 k = 0; k < 3; ++k) t.auw_Index[k] = t.auw_UV[k] = k;
    GRO_gst_VertexWork.pul_Colors = nullptr;
    GRO_gst_VertexWork.ul_ColorConstant = 0xFF808080u;
    GRO_gst_VertexWork.ul_AlphaOverride = 0;
  }
  void TearDown() override {
    GRO_GeometryFree(geo_);
    MEM_Free(geo_);
    GDI_DestroyDisplayData(dd_);
    TEX_CloseList();
    MEM_Free(descriptorBlock_);
  }
  void SetUVs(std::vector<std::vector<float>> uv) {
    for (int i = 0; i < 3; ++i) {
      geo_->dst_UV.get()[i][0] = uv[i][0];
      geo_->dst_UV.get()[i][1] = uv[i][1];
    }
  }
  void Draw() {
    g_requests.clear();
    GFX_DrawSpriteLayer(dd_, geo_, &layer_, element_);
  }
  std::vector<GFX_tdst_ScatterSprite> Sprites() const {
    std::vector<GFX_tdst_ScatterSprite> out;
    for (const Request& r : g_requests)
      if (r.id == GDI_Cul_Request_SpecialLayerPrimitive) out.push_back(r.sprite);
    return out;
  }
  std::vector<u32> Ids() const {
    std::vector<u32> ids;
    for (const Request& r : g_requests)
      if (ids.empty() || ids.back() != r.id) ids.push_back(r.id);
    return ids;
  }

  i16 sprites_ = -1, layerTexture_ = -1;
  TEX_tdst_Descriptor* descriptorBlock_ = nullptr;
  TEX_tdst_Descriptor& Descriptor() { return *descriptorBlock_; }
  GRO_tdst_MaterialLayer layer_{};
  GDI_tdst_DisplayData* dd_ = nullptr;
  GRO_tdst_Geometry* geo_ = nullptr;
  GRO_tdst_Element* element_ = nullptr;
};

TEST_F(Scatter, OneSpritePerCellBetweenBeginAndEnd) {
  Draw();
  EXPECT_EQ(Ids(), (std::vector<u32>{18, 19, 20}));
  EXPECT_EQ(g_drawTexture, sprites_);
  // Row r holds the cells of v below 32 - r: 32 + 31 + ... + 1.
  EXPECT_EQ(Sprites().size(), 528u);
  EXPECT_TRUE(GFX_gb_ScatterTablesBuilt);
}

TEST_F(Scatter, ACellsSpriteFacesTheScreenAtItsSize) {
  Draw();
  const std::vector<GFX_tdst_ScatterSprite> s = Sprites();
  ASSERT_FALSE(s.empty());
  // No jitter or lift: the first sprite sits on the cell (0, 0), the
  // triangle's first point. One cell is 2/32 wide: k = 200 / 16 = 12.5, the
  // size 10 hundredths of it.
  const float size = 0.1f * 12.5f;
  const MATH_tdst_Vector c{-1, -1, 3};
  // Screen axes of an identity camera: X = (-1, 0, 0), Y = (0, 1, 0).
  const float expected[4][2] = {{c.x + size, c.y - size}, {c.x - size, c.y - size}, {c.x - size, c.y + size},
                                {c.x + size, c.y + size}};
  for (int k = 0; k < 4; ++k) {
    EXPECT_NEAR(s[0].ast_Corner[k].x, expected[k][0], 1e-4f) << k;
    EXPECT_NEAR(s[0].ast_Corner[k].y, expected[k][1], 1e-4f) << k;
    EXPECT_FLOAT_EQ(s[0].ast_Corner[k].z, 3.0f);
  }
  // Grey at 0.9 x 128 + 0.05, opaque at 0.9 x 255 + 0.05.
  EXPECT_EQ(s[0].ul_Color, 0xE5737373u);
  // The next sprite of the row is one cell up in v.
  EXPECT_NEAR(s[1].ast_Corner[0].y - s[0].ast_Corner[0].y, 2.0f / 32.0f, 1e-5f);
}

TEST_F(Scatter, OnlyTheUnitSquareWithoutTilingAndTheSameSpritesEveryFrame) {
  SetUVs({{-1, -1}, {2, -1}, {-1, 2}});
  // Twice the size in every direction: a cell is as large as before.
  for (int i = 0; i < 3; ++i) {
    MATH_tdst_Vector& p = geo_->dst_Point.get()[i];
    p.x = p.x * 3.0f + 2.0f;
    p.y = p.y * 3.0f + 2.0f;
    p.z = 12.0f;
  }
  Descriptor().ul_4 = Bits(1.0f);  // with jitter
  Draw();
  const std::vector<GFX_tdst_ScatterSprite> first = Sprites();
  EXPECT_EQ(first.size(), 528u);
  Draw();
  const std::vector<GFX_tdst_ScatterSprite> second = Sprites();
  ASSERT_EQ(second.size(), first.size());
  EXPECT_EQ(std::memcmp(first.data(), second.data(), first.size() * sizeof(first[0])), 0);
  // Tiling in u and v covers the whole triangle.
  layer_.ul_Flags = 0x3;
  Draw();
  EXPECT_GT(Sprites().size(), 4000u);
  layer_.ul_Flags = 0x1;  // u only: rows beyond 0..32, columns within
  Draw();
  const size_t uOnly = Sprites().size();
  EXPECT_GT(uOnly, 528u);
  EXPECT_LE(uOnly, 96u * 32u);
}

TEST_F(Scatter, TrianglesThatGiveNoSprites) {
  struct Case {
    const char* what;
    std::vector<std::vector<float>> uvs;
    u32 layerFlags;
  };
  const Case cases[] = {
      {"stretched beyond the limit", {{0, 0}, {1, 0}, {0, 0.1f}}, 0},
      {"no extent in u", {{0.5f, 0}, {0.5f, 1}, {0.5f, 0.5f}}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetUVs(c.uvs);
    layer_.ul_Flags = c.layerFlags;
    Draw();
    EXPECT_EQ(Ids(), (std::vector<u32>{18, 20}));
  }
}

TEST_F(Scatter, ATriangleOfTooManyCellsIsSkipped) {
  // Cells as large as the first test's, but 300 texture units each way
  // (about 46 million cells): skipped whole, though its visible part would
  // give a few thousand sprites. 100 units (about 5 million) likewise; a
  // triangle of 45 x 45 units at the same cell size (about 1 million) too,
  // and one of 7 x 7 (about 25,000) is drawn.
  struct Case {
    float units;
    bool any;
  };
  for (const Case c : {Case{300, false}, Case{100, false}, Case{45, false}, Case{7, true}}) {
    SCOPED_TRACE(c.units);
    const float half = c.units;  // 2 world units per texture unit
    geo_->dst_Point.get()[0] = {-half, -half, 3};
    geo_->dst_Point.get()[1] = {half, -half, 3};
    geo_->dst_Point.get()[2] = {-half, half, 3};
    SetUVs({{0, 0}, {c.units, 0}, {0, c.units}});
    layer_.ul_Flags = 0x3;
    Draw();
    EXPECT_EQ(!Sprites().empty(), c.any);
  }
}

TEST_F(Scatter, TheJitterTablesComeFromTheGeneratorAndAreMirrored) {
  Draw();
  plat::SRand(1);
  for (int i = 0; i < 128; ++i) {
    const float t1 = ((static_cast<float>(plat::Rand() & 255) / 255.0f) - 0.5f) * 0.1f;
    const float t2 = ((static_cast<float>(plat::Rand() & 255) / 255.0f) - 0.5f) * 0.1f;
    const float t3 = static_cast<float>(plat::Rand() & 255) / 255.0f - 0.5f;
    ASSERT_EQ(GFX_gaf_ScatterT1[i], t1) << i;
    ASSERT_EQ(GFX_gaf_ScatterT2[i], t2) << i;
    ASSERT_EQ(GFX_gaf_ScatterT3[i], t3) << i;
    ASSERT_EQ(GFX_gaf_ScatterT1[255 - i], t1) << i;
    ASSERT_EQ(GFX_gaf_ScatterT2[255 - i], t2) << i;
    ASSERT_EQ(GFX_gaf_ScatterT3[255 - i], t3) << i;
  }
}

TEST_F(Scatter, EachCellsJitterComesFromItsRowAndColumn) {
  // One sprite of cell (row r, column c) moves by T1 x jitter along the
  // per-row gradient (x here) and T2 x jitter along the per-column one (y),
  // at the table index of the cell's hash.
  Descriptor().ul_4 = Bits(1.0f);
  Draw();
  const std::vector<GFX_tdst_ScatterSprite> s = Sprites();
  ASSERT_EQ(s.size(), 528u);
  const float cell = 2.0f / 32.0f, size = 0.1f * 12.5f;
  size_t k = 0;
  for (u32 r = 0; r < 32; ++r)
    for (u32 c = 0; c < 32 - r; ++c, ++k) {
      const u32 h = ((1u << (r & 15u)) + ((r >> 1) & 15u) + ((r >> 2) & 7u) + c) & 255u;
      const u32 i = (h ^ (r & 255u)) & 255u;
      const float x = -1.0f + cell * (static_cast<float>(r) + GFX_gaf_ScatterT1[i]);
      const float y = -1.0f + cell * (static_cast<float>(c) + GFX_gaf_ScatterT2[i]);
      // Corner 0 is the centre - size (X + Y), X = (-1, 0, 0), Y = (0, 1, 0).
      ASSERT_NEAR(s[k].ast_Corner[0].x, x + size, 1e-4f) << r << " " << c;
      ASSERT_NEAR(s[k].ast_Corner[0].y, y - size, 1e-4f) << r << " " << c;
    }
}

TEST_F(Scatter, CoordinatesByPointWhenTheDisplaySaysSo) {
  // UV indices that name nothing: with coordinates by point the point
  // indices serve.
  for (u16 k = 0; k < 3; ++k) element_->dst_Triangle.get()[0].auw_UV[k] = static_cast<u16>(200 + k);
  Draw();
  EXPECT_TRUE(Sprites().empty());
  dd_->ul_DrawState |= 0x2;
  Draw();
  EXPECT_EQ(Sprites().size(), 528u);
}

TEST_F(Scatter, DistanceBandsAndTheView) {
  struct Case {
    const char* what;
    float z;
    float shiftX;
    bool any;
  };
  // Far limit: density 1 x 12.5 x cot(0.5) x 0.8, about 18.3.
  const Case cases[] = {{"inside the near band", 1.0f, 0, true}, {"in the far band", 10.0f, 0, true},
                        {"beyond the far limit", 40.0f, 0, false}, {"behind the camera", -3.0f, 0, false},
                        {"off to the side", 3.0f, 20.0f, false}};
  const MATH_tdst_Vector base[3] = {{-1, -1, 0}, {1, -1, 0}, {-1, 1, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (int i = 0; i < 3; ++i) geo_->dst_Point.get()[i] = {base[i].x + c.shiftX, base[i].y, c.z};
    Draw();
    EXPECT_EQ(!Sprites().empty(), c.any);
  }
  // With the band fade and size by weight, a far sprite is smaller and
  // fainter than a near one.
  Descriptor().ul_1 = GFX_Cuw_Scatter_BandFade | GFX_Cuw_Scatter_SizeByWeight;
  layer_.ul_Flags = 0;
  auto sizeAt = [&](float z, u32* color) {
    for (int i = 0; i < 3; ++i) geo_->dst_Point.get()[i] = {base[i].x, base[i].y, z};
    Draw();
    const std::vector<GFX_tdst_ScatterSprite> s = Sprites();
    EXPECT_FALSE(s.empty());
    if (s.empty()) return 0.0f;
    *color = s[0].ul_Color;
    return std::fabs(s[0].ast_Corner[2].x - s[0].ast_Corner[0].x) / 2.0f;
  };
  // Nearer than the near limit (about 2.29) the weight is 1; at 15 it is
  // (18.33 - 15) / (18.33 - 2.29).
  u32 nearColor = 0, farColor = 0;
  const float nearSize = sizeAt(2.0f, &nearColor);
  const float farSize = sizeAt(15.0f, &farColor);
  EXPECT_FLOAT_EQ(nearSize, 1.25f);
  const float far = 12.5f * std::cos(0.5f) / std::sin(0.5f) * 0.8f;
  EXPECT_NEAR(farSize, 1.25f * (far - 15.0f) / (far - far * 0.125f), 0.02f);
  EXPECT_GT(nearColor >> 24, farColor >> 24);  // alpha fades (blend mode below 4)
  EXPECT_EQ(nearColor & 0xFFFFFF, farColor & 0xFFFFFF);
}

TEST_F(Scatter, LayersThatDrawNothing) {
  // No normals.
  MEM_Free(geo_->dst_Normal.get());
  geo_->dst_Normal = nullptr;
  Draw();
  EXPECT_TRUE(g_requests.empty());
  geo_->dst_Normal = static_cast<MATH_tdst_Vector*>(MEM_AllocZeroed(3 * sizeof(MATH_tdst_Vector)));
  // A sprite texture outside the list.
  Descriptor().w_TextureSlot = TEX_Cl_MaxTextures + 5;
  Draw();
  EXPECT_TRUE(g_requests.empty());
  Descriptor().w_TextureSlot = sprites_;
  // Indices past the points or coordinates skip the triangle.
  element_->dst_Triangle.get()[0].auw_Index[1] = 3;
  Draw();
  EXPECT_EQ(Ids(), (std::vector<u32>{18, 20}));
  element_->dst_Triangle.get()[0].auw_Index[1] = 1;
  element_->dst_Triangle.get()[0].auw_UV[2] = 7;
  Draw();
  EXPECT_EQ(Ids(), (std::vector<u32>{18, 20}));
  element_->dst_Triangle.get()[0].auw_UV[2] = 2;
  // Blend mode 4 or more without colour, or no alpha where alpha counts.
  GRO_gst_VertexWork.ul_ColorConstant = 0xFF030303u;
  layer_.ul_Flags = 4u << 16;
  Draw();
  EXPECT_EQ(Ids(), (std::vector<u32>{18, 20}));
  GRO_gst_VertexWork.ul_ColorConstant = 0x03808080u;
  layer_.ul_Flags = 0;
  Descriptor().ul_1 = GFX_Cuw_Scatter_SizeByAlpha;
  Draw();
  EXPECT_EQ(Ids(), (std::vector<u32>{18, 20}));
  // An alpha of 4 in any one corner is enough.
  u32 colors[3] = {0x03808080u, 0x03808080u, 0x04808080u};
  GRO_gst_VertexWork.pul_Colors = colors;
  Draw();
  EXPECT_FALSE(Sprites().empty());
  GRO_gst_VertexWork.pul_Colors = nullptr;
  Descriptor().ul_1 = 0;
  Draw();
  EXPECT_EQ(Sprites().size(), 528u);
}

TEST_F(Scatter, StripsGiveTheirTriangles) {
  // A strip of four entries: two triangles over the unit square.
  GRO_tdst_Geometry* g = GRO_GeometryCreate(4, 4, 1, 0);
  const MATH_tdst_Vector points[4] = {{-1, -1, 3}, {1, -1, 3}, {-1, 1, 3}, {1, 1, 3}};
  const float uvs[4][2] = {{0, 0}, {1, 0}, {0, 1}, {1, 1}};
  for (int i = 0; i < 4; ++i) {
    g->dst_Point.get()[i] = points[i];
    g->dst_Normal.get()[i] = {0, 0, -1};
    g->dst_UV.get()[i][0] = uvs[i][0];
    g->dst_UV.get()[i][1] = uvs[i][1];
  }
  g->ul_StripFlags = 1;
  GRO_tdst_Element* e = &g->dst_Element.get()[0];
  static GRO_tdst_StripPair pairs[4] = {{0, 0}, {1, 1}, {2, 2}, {3, 3}};
  static GRO_tdst_StripPair pair2[2] = {{0, 0}, {1, 1}};
  static GRO_tdst_Strip strip[2] = {{4, pairs}, {2, pair2}};
  static GRO_tdst_Strips strips{};
  strips.l_NbStrips = 2;
  strips.pst_Strip = strip;
  e->pst_Strips = &strips;
  g_requests.clear();
  GFX_DrawSpriteLayer(dd_, g, &layer_, e);
  // The whole square, once (the two-entry strip gives nothing).
  EXPECT_EQ(Sprites().size(), 1024u);
  e->pst_Strips = nullptr;
  GRO_GeometryFree(g);
  MEM_Free(g);
}

TEST_F(Scatter, ThePCDriverAnswersNoneOfTheRequests) {
  GDI_tdst_DisplayData* pc = GDI_CreateDisplayData();
  ASSERT_EQ(GDI_InstallPCDriver(pc), 1);
  dd_->st_Driver.Request = pc->st_Driver.Request;
  GDI_DestroyDisplayData(pc);
  std::string seen;
  plat::SetDebugSink([&](const char* t) { seen += t; });
  GFX_DrawSpriteLayer(dd_, geo_, &layer_, element_);
  plat::SetDebugSink({});
  EXPECT_NE(seen.find("Unsupported request id (0x00000012)"), std::string::npos);
  EXPECT_NE(seen.find("Unsupported request id (0x00000013)"), std::string::npos);
  EXPECT_NE(seen.find("Unsupported request id (0x00000014)"), std::string::npos);
}

// A row whose values add up past the float range is checked cell by cell:
// a sprite whose size overflows is left out, one still finite is drawn.
TEST(ScatterSpan, AnOverflowingRowDrawsOnlyItsFiniteSprites) {
  const struct {
    float weight;
    i32 sprites;
  } cases[] = {{1.0f, 1}, {2.0f, 0}};  // size 3e38 x weight
  for (const auto& c : cases) {
    SCOPED_TRACE(c.weight);
    GFX_tdst_ScatterWork w{};
    w.st_Params.uw_Flags = GFX_Cuw_Scatter_SizeByWeight;
    w.f_Size = 3e38f;
    GFX_tdst_ScatterVertex left{}, right{};
    for (GFX_tdst_ScatterVertex* v : {&left, &right}) {
      v->f[0] = 2e38f;  // x: with the size, past the float range
      v->f[1] = 0.5f;
      v->f[3] = c.weight;
    }
    right.f[9] = 1.0f;  // v: one column, 0
    GFX_ScatterSpan(&w, 0, left, right);
    EXPECT_EQ(w.l_Sprites, c.sprites);
  }
}

}  // namespace

}  // namespace scatter_test
