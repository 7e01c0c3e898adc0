// Texture-coordinate sources 2, 3, 6, 8 and 10 of special layers, against
// coordinates computed by hand.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>

#include "base/memory/allocator.h"
#include "engine/obj/obj.h"
#include "gfx/gdi/gdi.h"
#include "gfx/geo/geo.h"
#include "gfx/mat/mat.h"
#include "gfx/tex/tex.h"

namespace texgen_test {

namespace {

// Sets up one object, one triangle's worth of points with normals, and a camera, then runs the
// layer's UV setup on them. The points have differing coordinates so that a swapped axis changes
// the result.
class TexGen : public ::testing::Test {
 protected:
  void SetUp() override {
    GRO_InitTypeTable();
    GRO_MaterialRegister();
    GRO_GeometryRegister();
    TEX_InitList();
    special_ = TEX_AddTexture(0x9100, 1);
    // The descriptor flag makes this a special texture, which is what lets a layer's source bits
    // choose generated coordinates.
    TEX_GetTexture(special_)->uw_Flags |= TEX_Cuw_Descriptor;
    dd_ = GDI_CreateDisplayData();
    GDI_gpst_CurrentDisplayData = dd_;
    object_ = OBJ_GameObject_Create(OBJ_C_IdentityFlag_BaseObject | OBJ_C_IdentityFlag_Visu);
    MATH_SetIdentityMatrix(object_->pst_Matrix.get());
    dd_->pst_CurrentObject = object_;
    geo_ = GRO_GeometryCreate(3, 3, 1, 0);
    MATH_tdst_Vector* p = geo_->dst_Point;
    p[0] = {1, 2, 3};
    p[1] = {0, 0, 0};
    p[2] = {-1, 4, 2};
    MATH_tdst_Vector* n = geo_->dst_Normal;
    n[0] = {0, -1, 0};
    n[1] = {0, 0, 1};
    n[2] = {0, -0.6f, 0.8f};
    // The camera at (0, -10, 0) looking along +y.
    MATH_tdst_Matrix& cam = dd_->st_Camera.st_Matrix;
    MATH_SetIdentityMatrix(&cam);
    // K is the view axis, so depth is measured along +y from y = -10.
    cam.K = {0, 1, 0};
    cam.J = {0, 0, 1};
    cam.T = {0, -10, 0};
  }
  void TearDown() override {
    // The geometry was never given a holder, so the count is set to 1 to make this release the
    // last.
    geo_->st_Header.l_RefCount = 1;
    GRO_Release(&geo_->st_Header);
    OBJ_GameObject_Remove(object_, 0);
    GDI_gpst_CurrentDisplayData = nullptr;
    GDI_DestroyDisplayData(dd_);
    TEX_CloseList();
  }
  // The coordinates a special layer of the source gets.
  const float (*Run(u32 source, u16 level = 0, u32 wordU = 0, u32 wordV = 0))[2] {
    GRO_tdst_MaterialLayer layer{};
    layer.w_Texture = special_;
    // The source number sits from bit 20 up; for source 6 the level then picks the projection.
    layer.ul_Flags = source << 20;
    layer.uw_Level = level;
    layer.ul_UVWordU = wordU;
    layer.ul_UVWordV = wordV;
    // Cleared on every run, so a state bit seen afterwards was set by this run.
    dd_->ul_DrawState = 0;
    // Starts from the geometry's own coordinates, so a different pointer or null afterwards is the
    // setup's doing. Generated coordinates lie in a shared work buffer that the next run
    // overwrites.
    GRO_gst_DrawState.pf_CurrentUVs = geo_->dst_UV.get();
    GRO_LayerSetupUVs(geo_, &geo_->dst_Element.get()[0], &layer);
    return GRO_gst_DrawState.pf_CurrentUVs;
  }

  i16 special_ = -1;
  GDI_tdst_DisplayData* dd_ = nullptr;
  OBJ_tdst_GameObject* object_ = nullptr;
  GRO_tdst_Geometry* geo_ = nullptr;
};

// Mapping kind 3 takes the object's extra matrix named by bits 8 to 10 of
// the layer flags; a number past the object's matrices leaves the identity.
TEST_F(TexGen, MappingKindThreeTakesTheNamedExtraMatrix) {
  OBJ_tdst_GameObject* o = OBJ_GameObject_Create(OBJ_C_IdentityFlag_BaseObject | OBJ_C_IdentityFlag_ExtraMatrices);
  MATH_SetIdentityMatrix(o->pst_Matrix.get());
  OBJ_SetExtraMatrixCount(o, 4, false);
  auto* extra = static_cast<MATH_tdst_Matrix*>(o->pst_Body->pst_ExtraMatrices->p_Array.get());
  for (int i = 0; i < 4; ++i) {
    MATH_SetIdentityMatrix(&extra[i]);
    // Each matrix gets its own translation, so the result tells which one was taken: index 2 gives
    // 21, 22, 23.
    extra[i].T = {10.0f * float(i) + 1, 10.0f * float(i) + 2, 10.0f * float(i) + 3};
  }
  for (u32 index : {0u, 1u, 2u, 3u, 5u}) {
    SCOPED_TRACE(index);
    MATH_tdst_Matrix out;
    GRO_MaterialLayerGetMappingMatrix(dd_, o, (3u << 6) | (index << 8), &out);
    const float x = index < 4 ? 10.0f * float(index) + 1 : 0.0f;
    EXPECT_EQ(out.T.x, x);
    EXPECT_EQ(out.T.y, index < 4 ? x + 1 : 0.0f);
  }
  OBJ_GameObject_Remove(o, 0);
}

TEST_F(TexGen, PlanarProjections) {
  struct Case {
    u16 level;
    float u0, v0, u2, v2;
  };
  // In the isometric row u is (x - y) * 0.7071: the first point gives (1 - 2) * 0.7071 = -0.7071,
  // the third (-1 - 4) * 0.7071 = -3.5355.
  const Case cases[] = {
      {0x00, 2, 3, 4, 2},                       // (y, z)
      {0x10, 1, 3, -1, 2},                      // (x, z)
      {0x20, 1, 2, -1, 4},                      // (x, y)
      {0x30, -0.70710677f, 0.0f, -3.5355339f, 0.57735026f * (2 - 3)},  // isometric
      {0x50, 11, 3, 9, 2},                      // (x, z) after the object's matrix
  };
  // The object is moved for every row, but only 0x50 may show it: x = 1 becomes 11 there and stays
  // 1 in row 0x10.
  object_->pst_Matrix->T = {10, 0, 0};
  object_->pst_Matrix->lType |= MATH_Ci_Translation;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.level);
    // Only the geometry's points get coordinates.
    GRO_gst_VertexWork.af_UV[3][0] = GRO_gst_VertexWork.af_UV[3][1] = 123.0f;
    const float(*uv)[2] = Run(6, c.level);
    ASSERT_EQ(uv, GRO_gst_VertexWork.af_UV);
    EXPECT_EQ(uv[3][0], 123.0f);
    EXPECT_EQ(uv[3][1], 123.0f);
    EXPECT_NEAR(uv[0][0], c.u0, 1e-5f);
    EXPECT_NEAR(uv[0][1], c.v0, 1e-5f);
    EXPECT_NEAR(uv[2][0], c.u2, 1e-5f);
    EXPECT_NEAR(uv[2][1], c.v2, 1e-5f);
    EXPECT_EQ(dd_->ul_DrawState & 0x2, 0x2u);  // indexed by point
  }
}

TEST_F(TexGen, ViewAxisAndWorldX) {
  // With the axis along +y, the first point gives 2 + 10 = 12 and the third 4 + 10 = 14.
  const float(*uv)[2] = Run(8);
  // u = view axis . (p - camera), v = world x.
  EXPECT_NEAR(uv[0][0], 12.0f, 1e-5f);
  EXPECT_NEAR(uv[0][1], 1.0f, 1e-5f);
  EXPECT_NEAR(uv[2][0], 14.0f, 1e-5f);
  // Moving the object along x is square to the view axis, so u stays 12 while v goes from 1 to 11.
  object_->pst_Matrix->T = {10, 0, 0};
  object_->pst_Matrix->lType |= MATH_Ci_Translation;
  uv = Run(8);
  EXPECT_NEAR(uv[0][0], 12.0f, 1e-5f);
  EXPECT_NEAR(uv[0][1], 11.0f, 1e-5f);
}

TEST_F(TexGen, ColourAndFacing) {
  // u is the sum of red, green and blue over 768, without alpha: 0xFF010203 gives 1 + 2 + 3 = 6.
  GRO_gst_VertexWork.aul_Colors[0] = 0x00FF0000u;
  GRO_gst_VertexWork.aul_Colors[1] = 0xFF010203u;
  GRO_gst_VertexWork.aul_Colors[2] = 0xFFFFFFFFu;
  const float(*uv)[2] = Run(3);
  EXPECT_FLOAT_EQ(uv[0][0], 255.0f / 768.0f);
  EXPECT_FLOAT_EQ(uv[1][0], 6.0f / 768.0f);
  EXPECT_FLOAT_EQ(uv[2][0], 765.0f / 768.0f);
  EXPECT_FLOAT_EQ(uv[0][1], 0.1f);  // facing the camera: 1 - 0.967, clamped
  EXPECT_FLOAT_EQ(uv[1][1], 0.9f);  // side on: 1, clamped
  // The third point lies between the clamps: the vector to the camera is (1, -14, -2), its product
  // with the normal is 6.8, and 1 - 6.8 / 14.18 is about 0.52.
  const float d = std::sqrt(1.0f + 196.0f + 4.0f);
  EXPECT_NEAR(uv[2][1], 1.0f - (0.6f * 14.0f - 0.8f * 2.0f) / d, 1e-5f);
  // Without normals there is nothing to make.
  GRO_tdst_Geometry* bare = GRO_GeometryCreate(3, 0, 1, 0);
  MEM_Free(bare->dst_Normal.get());
  // Cleared after the free so that the release below does not free the normals again.
  bare->dst_Normal = nullptr;
  EXPECT_EQ(GRO_GenerateLayerUVs(bare, nullptr, 3), 0u);
  bare->st_Header.l_RefCount = 1;
  GRO_Release(&bare->st_Header);
}

TEST_F(TexGen, DeviceSourcesMakeNoneAndTransformsApplyInPlace) {
  EXPECT_EQ(Run(2), nullptr);
  EXPECT_EQ(Run(10), nullptr);
  // U scaled by 2 (V word 1.0): u' = 2u.
  const float(*uv)[2] = Run(6, 0x20, std::bit_cast<u32>(2.0f), std::bit_cast<u32>(1.0f));
  // Level 0x20 projects to (x, y), so the first point (1, 2) becomes (2, 2): u is doubled and v is
  // kept.
  EXPECT_NEAR(uv[0][0], 2.0f, 1e-5f);
  EXPECT_NEAR(uv[0][1], 2.0f, 1e-5f);
  EXPECT_NEAR(uv[2][0], -2.0f, 1e-5f);
}

}  // namespace

}  // namespace texgen_test
