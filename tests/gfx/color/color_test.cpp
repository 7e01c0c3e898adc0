// Packed colours: blending, scaling, saturating sums and differences, the
// array helpers and the final colour pass, against hand-computed words.
#include <gtest/gtest.h>

#include <vector>

#include "gfx/color/color.h"
#include "gfx/gdi/gdi.h"
#include "gfx/mat/mat.h"

namespace color_test {

namespace {

struct BlendCase {
  u32 a, b;
  float t;
  u32 expected;
};

TEST(ColorBlend, HandComputedTable) {
  COLOR_BuildScaleTable();
  const BlendCase cases[] = {
      {0x00000000u, 0xFFFFFFFFu, 0.5f, 0x7F7F7F7Fu},   // only the 0x80 term takes B
      {0x12345678u, 0x9ABCDEF0u, 0.98f, 0x9ABCDEF0u},  // B exactly from 0.98 up
      {0x12345678u, 0x9ABCDEF0u, 1.5f, 0x9ABCDEF0u},
      {0x12345678u, 0x9ABCDEF0u, 0.02f, 0x12345678u},  // A exactly up to 0.02
      {0x12345678u, 0x9ABCDEF0u, -1.0f, 0x12345678u},
      {0x00000000u, 0xFFFFFFFFu, 0.25f, 0x3F3F3F3Fu},  // F = 0x40: the 0x40 term alone takes B
      {0xFFFFFFFFu, 0x00000000u, 0.25f, 0xB8B8B8B8u},  // 7F+1F+0F+07+03+01 from A
      {0x00000000u, 0x00FF0000u, 0.5f, 0x007F0000u},
      {0x00000000u, 0x00FF8040u, 0.5f, 0x007F4020u},  // the halving of old light files
  };
  for (const BlendCase& c : cases) {
    EXPECT_EQ(COLOR_Blend(c.a, c.b, c.t), c.expected) << std::hex << c.a << " " << c.b << " " << c.t;
  }
}

struct ScaleCase {
  u32 c;
  float t;
  u32 expected;
};

TEST(ColorScale, HandComputedTable) {
  COLOR_BuildScaleTable();
  const ScaleCase cases[] = {
      {0xFFFFFFFFu, 0.5f, 0x7F7F7F7Fu},
      {0xFFFFFFFFu, 0.99f, 0xFFFFFFFFu},  // unchanged from 0.98 up
      {0xFFFFFFFFu, 0.01f, 0x00000000u},  // 0 up to 0.02
      {0xFFFFFFFFu, -0.5f, 0x00000000u},
      {0xFFFFFFFFu, 0.75f, 0xBEBEBEBEu},  // 7F + 3F
      {0xFFFFFFFFu, 0.25f, 0x3F3F3F3Fu},
      {0xFFFFFFFFu, 0.1f, 0x16161616u},   // F = 26: 0x10 and 0x08 terms, 0F + 07
      {0xFFFFFFFFu, 0.03f, 0x07070707u},  // F = 8: the 0x08 term alone
      {0x80402010u, 0.5f, 0x40201008u},
  };
  for (const ScaleCase& c : cases) {
    EXPECT_EQ(COLOR_Scale(c.c, c.t), c.expected) << std::hex << c.c << " " << c.t;
    EXPECT_EQ(COLOR_ScaleNoTable(c.c, c.t), c.expected) << std::hex << c.c << " " << c.t;
  }
}

struct SaturateCase {
  u32 x, c, sum, difference;
};

TEST(ColorSaturate, AddAndSubtractPerChannel) {
  const SaturateCase cases[] = {
      // each saturated channel's carry sets bit 0 of the next channel
      // the difference works on complements, so the lost low bit shows as 1
      {0x00FF00FFu, 0x00FF00FFu, 0x01FF01FFu, 0x01010101u},
      // low bits of both inputs are lost
      {0x10101010u, 0x01010101u, 0x10101010u, 0x11111111u},
      {0x00000003u, 0x00000000u, 0x00000002u, 0x01010103u},
      {0x80808080u, 0x80808080u, 0xFFFFFFFFu, 0x01010101u},
      {0x20406080u, 0x10101010u, 0x30507090u, 0x11315171u},
      {0xFFFFFFFFu, 0x00808080u, 0xFFFFFFFFu, 0xFF7F7F7Fu},
      {0x10101010u, 0x20202020u, 0x30303030u, 0x00000000u},  // difference saturates at 0
  };
  for (const SaturateCase& c : cases) {
    u32 x = c.x;
    COLOR_AddSaturate(&x, c.c);
    EXPECT_EQ(x, c.sum) << std::hex << c.x << " + " << c.c;
    x = c.x;
    COLOR_SubSaturate(&x, c.c);
    EXPECT_EQ(x, c.difference) << std::hex << c.x << " - " << c.c;
  }
}

TEST(ColorArrays, ModulateAndAdd) {
  const u32 src[3] = {0xFF808040u, 0xFFFFFFFFu, 0x00000000u};
  const u32 factors[3] = {0x80FF0080u, 0xFFFFFFFFu, 0xFFFFFFFFu};
  u32 dst[3];
  COLOR_ModulateArray(src, factors, 3, dst);
  EXPECT_EQ(dst[0], 0x7F7F0020u);
  EXPECT_EQ(dst[1], 0xFEFEFEFEu);
  EXPECT_EQ(dst[2], 0x00000000u);

  const u32 add[2] = {0x00FF00FFu, 0x20406080u};
  COLOR_AddArray(0x00FF00FFu, add, 1, dst);
  EXPECT_EQ(dst[0], 0x01FF01FFu);
  COLOR_AddArray(0x10101010u, add + 1, 1, dst);
  EXPECT_EQ(dst[0], 0x30507090u);
}

class ColorFinish : public ::testing::Test {
 protected:
  void SetUp() override {
    dd_ = GDI_CreateDisplayData();
    GDI_gpst_CurrentDisplayData = dd_;
    colors_ = GRO_gst_VertexWork.aul_Colors;
    GRO_gst_DrawState.ul_Ambient = 0;
    GRO_gst_DrawState.pul_GeometryColors = nullptr;
  }
  void TearDown() override {
    GRO_gst_DrawState.pul_GeometryColors = nullptr;
    GDI_DestroyDisplayData(dd_);
  }
  GDI_tdst_DisplayData* dd_ = nullptr;
  u32* colors_ = nullptr;
};

TEST_F(ColorFinish, AmbientThenGeometryColours) {
  u32 geometry[3] = {2, 0xFF808080u, 0xFFFFFFFFu};  // {count, colours}
  colors_[0] = 0x00102030u;
  colors_[1] = 0x00FFFFFFu;
  colors_[2] = 0x12345678u;  // beyond the count
  dd_->ul_CurrentDrawMask = 0x100;
  dd_->ul_DefaultDrawMask = 0;
  GRO_gst_DrawState.ul_Ambient = 0x00202020u;
  GRO_gst_DrawState.pul_GeometryColors = geometry;
  GRO_gst_VertexWork.pul_Colors = nullptr;
  LIGHT_gb_RestrictDirectional = 1;
  COLOR_FinishVertexColors(2, 0);
  EXPECT_EQ(LIGHT_gb_RestrictDirectional, 0);
  EXPECT_EQ(GRO_gst_VertexWork.pul_Colors, colors_);
  // 0x00102030 + 0xFF202020 = 0xFE304050 (low bits lost), then x 0xFF808080 >> 8.
  EXPECT_EQ(colors_[0], 0xFD182028u);
  // alpha and white saturate to 0xFF, then x 0xFF >> 8 = 0xFE.
  EXPECT_EQ(colors_[1], 0xFEFEFEFEu);
  EXPECT_EQ(colors_[2], 0x12345678u);
}

TEST_F(ColorFinish, FlagsSelectThePasses) {
  u32 geometry[2] = {1, 0x80808080u};
  GRO_gst_DrawState.ul_Ambient = 0x00202020u;
  GRO_gst_DrawState.pul_GeometryColors = geometry;

  // Current flag 0x40: no ambient; default flag 0x40: no geometry colours.
  colors_[0] = 0x00404040u;
  dd_->ul_CurrentDrawMask = 0x140;
  dd_->ul_DefaultDrawMask = 0x40;
  COLOR_FinishVertexColors(1, 0);
  EXPECT_EQ(colors_[0], 0x00404040u);

  // No 0x100: no ambient, geometry colours only.
  dd_->ul_CurrentDrawMask = 0;
  dd_->ul_DefaultDrawMask = 0;
  COLOR_FinishVertexColors(1, 0);
  EXPECT_EQ(colors_[0], 0x00202020u);

  // Nothing below one colour, but the restriction is still cleared.
  LIGHT_gb_RestrictDirectional = 1;
  GRO_gst_VertexWork.pul_Colors = nullptr;
  COLOR_FinishVertexColors(0, 0);
  EXPECT_EQ(LIGHT_gb_RestrictDirectional, 0);
  EXPECT_EQ(GRO_gst_VertexWork.pul_Colors, nullptr);
  EXPECT_EQ(colors_[0], 0x00202020u);
}

TEST_F(ColorFinish, AtMost15000ColoursAndNoMoreGeometryColoursThanTheBlockHas) {
  u32 geometry[3] = {2, 0x80808080u, 0x80808080u};
  dd_->ul_CurrentDrawMask = 0x100;
  dd_->ul_DefaultDrawMask = 0;
  GRO_gst_DrawState.ul_Ambient = 0x00FFFFFFu;
  GRO_gst_DrawState.pul_GeometryColors = geometry;
  for (i32 i = 0; i < COLOR_Cl_MaxVertexColors + 1; ++i) colors_[i] = 0;
  COLOR_FinishVertexColors(20000, 0);
  EXPECT_EQ(colors_[0], 0x7F7F7F7Fu);
  EXPECT_EQ(colors_[1], 0x7F7F7F7Fu);
  EXPECT_EQ(colors_[2], 0xFEFEFEFEu);  // beyond the geometry's block
  EXPECT_EQ(colors_[COLOR_Cl_MaxVertexColors - 1], 0xFEFEFEFEu);
  EXPECT_EQ(colors_[COLOR_Cl_MaxVertexColors], 0u);
}

}  // namespace

}  // namespace color_test
