// Skinning: positions weighted over bone matrices on the CPU, the positions
// a modifier left in the work block as the source, bones the object lacks,
// mirrored objects, the bone palette of skinned static buffers, and the
// mirrored product itself.
#include <gtest/gtest.h>

#include <bit>
#include <cstring>
#include <vector>

#include "base/memory/allocator.h"
#include "engine/obj/obj.h"
#include "gfx/gdi/gdi.h"
#include "gfx/geo/geo.h"
#include "gfx/geo/geo_pc.h"
#include "gfx/mat/mat.h"
#include "gfx/pcrender/pc_render_state.h"

namespace geo_skin_test {

namespace {

// One skin word: the weight's float with the vertex index in its low bits.
u32 Entry(u16 vertex, float weight) { return (std::bit_cast<u32>(weight) & 0xFFFF0000u) | vertex; }

// One bone as a test writes it down: its index among the object's extra matrices, the offset
// applied before that matrix, and its packed skin words. An empty entries list is allowed and
// gives a bone that sits in the table but moves nothing.
struct BoneSpec {
  u16 bone;
  MATH_tdst_Vector offset;  // translation of the offset matrix
  std::vector<u32> entries;
};

// The type word gets the translation bit together with T, so that it agrees with what the matrix
// holds.
MATH_tdst_Matrix Translation(MATH_tdst_Vector t) {
  MATH_tdst_Matrix m;
  MATH_SetIdentityMatrix(&m);
  m.T = t;
  m.lType |= MATH_Ci_Translation;
  return m;
}

// Table slots are filled as the loader fills them: the file's first bone in
// the last slot.
void AttachSkin(GRO_tdst_Geometry* g, const std::vector<BoneSpec>& specs) {
  auto* table = static_cast<GRO_tdst_BoneTable*>(MEM_AllocZeroed(sizeof(GRO_tdst_BoneTable)));
  table->uw_NbBones = static_cast<u16>(specs.size());
  // A slot is one 4-byte word. The extra 4 bytes keep the size above zero for an empty list; three
  // bones ask for 16 bytes.
  auto* slots = static_cast<P32<GRO_tdst_Bone>*>(MEM_AllocZeroed(static_cast<u32>(specs.size()) * 4 + 4));
  table->dpst_Bones = slots;
  for (size_t i = 0; i < specs.size(); ++i) {
    auto* b = static_cast<GRO_tdst_Bone*>(MEM_AllocZeroed(sizeof(GRO_tdst_Bone)));
    b->uw_Bone = specs[i].bone;
    b->st_Offset = Translation(specs[i].offset);
    b->uw_NbEntries = static_cast<u16>(specs[i].entries.size());
    // Four zeroed words follow the entries, so even a bone without entries gets a real block: two
    // entries ask for (2 + 4) * 4 = 24 bytes.
    auto* words = static_cast<u32*>(MEM_AllocZeroed(static_cast<u32>(specs[i].entries.size() + 4) * 4));
    // An empty vector may hand out a null pointer, which memcpy must not be given even for zero
    // bytes.
    if (!specs[i].entries.empty()) std::memcpy(words, specs[i].entries.data(), specs[i].entries.size() * 4);
    b->pul_Entries = words;
    slots[specs.size() - 1 - i] = b;
  }
  g->p_Skin = table;
}

class Skinning : public ::testing::Test {
 protected:
  void SetUp() override {
    GRO_InitTypeTable();
    GRO_MaterialRegister();
    GRO_GeometryRegister();
    dd_ = GDI_tdst_DisplayData{};
    dd_.ul_CurrentDrawMask = GDI_Cul_DF_Skinning;
    GDI_gpst_CurrentDisplayData = &dd_;
    object_ = OBJ_GameObject_Create(OBJ_C_IdentityFlag_BaseObject);
    OBJ_SetExtraMatrixCount(object_, 2, false);
    auto* bones = static_cast<MATH_tdst_Matrix*>(object_->pst_Body->pst_ExtraMatrices->p_Array.get());
    // The two bones move along different axes, so a result shows which bone acted and with what
    // weight.
    bones[0] = Translation({10, 0, 0});
    bones[1] = Translation({0, 0, 5});
    geometry_ = GRO_GeometryCreate(3, 0, 1, 0);
    MATH_tdst_Vector* p = geometry_->dst_Point.get();
    p[0] = {1, 0, 0};
    p[1] = {0, 1, 0};
    p[2] = {0, 0, 1};
  }
  void TearDown() override {
    // Forces the count to one so that the release below is the last, whatever the test left there.
    geometry_->st_Header.l_RefCount = 1;
    GRO_Release(&geometry_->st_Header);
    OBJ_GameObject_Remove(object_, 0);
    GDI_gpst_CurrentDisplayData = nullptr;
    // The render state outlives the fixture, so the count of 3 from the palette test would
    // otherwise carry over into later tests.
    PCRenderState::Get().SetBoneCount(0);
  }
  const MATH_tdst_Vector& At(u32 i) const { return dd_.pst_CurrentPoints[i]; }

  GDI_tdst_DisplayData dd_{};
  OBJ_tdst_GameObject* object_ = nullptr;
  GRO_tdst_Geometry* geometry_ = nullptr;
};

void ExpectNear(const MATH_tdst_Vector& got, MATH_tdst_Vector want, const char* what) {
  EXPECT_NEAR(got.x, want.x, 1e-4f) << what;
  EXPECT_NEAR(got.y, want.y, 1e-4f) << what;
  EXPECT_NEAR(got.z, want.z, 1e-4f) << what;
}

TEST_F(Skinning, PositionsAreWeightedOverTheBonesOnTheCpu) {
  // Point 0 wholly on bone 0 (offset +y 2 first, then the bone's +x 10);
  // point 1 split evenly between the bones; point 2 on no bone at all.
  AttachSkin(geometry_, {{0, {0, 2, 0}, {Entry(0, 1.0f), Entry(1, 0.5f)}}, {1, {0, 0, 0}, {Entry(1, 0.5f)}}});
  GRO_SkinVertices(object_, geometry_);
  ASSERT_EQ(dd_.pst_CurrentPoints, GRO_gst_VertexWork.ast_Skinned[0]);
  EXPECT_TRUE(dd_.ul_DrawState & GDI_Cul_DS_PositionsInWork);
  ExpectNear(At(0), {11, 2, 0}, "one bone");
  // Bone 0 gives (0, 1 + 2, 0) + (10, 0, 0) = (10, 3, 0), halved to (5, 1.5, 0); bone 1 adds half
  // of (0, 1, 5), which is (0, 0.5, 2.5).
  ExpectNear(At(1), {5, 2, 2.5f}, "half on each: (10, 3, 0) and (0, 1, 5)");
  ExpectNear(At(2), {0, 0, 0}, "no bone lists it: the cleared destination");
  ExpectNear(geometry_->dst_Point.get()[0], {1, 0, 0}, "the geometry's own points are untouched");
}

TEST_F(Skinning, NothingWithoutTheDrawingFlagOrBoneMatrices) {
  AttachSkin(geometry_, {{0, {0, 0, 0}, {Entry(0, 1.0f)}}});
  const MATH_tdst_Vector* loaded = geometry_->dst_Point.get();
  struct Case {
    u32 drawMask;
    bool boneMatrices;
  } cases[] = {{0, true}, {GDI_Cul_DF_Skinning, false}};
  for (const Case& c : cases) {
    dd_.ul_CurrentDrawMask = c.drawMask;
    dd_.ul_DrawState = 0;
    dd_.pst_CurrentPoints = loaded;
    // Only the flag goes; the matrices stay in memory, so the flag alone must stop the skinning.
    if (!c.boneMatrices) object_->ul_IdentityFlags &= ~OBJ_C_IdentityFlag_ExtraMatrices;
    GRO_SkinVertices(object_, geometry_);
    EXPECT_EQ(dd_.pst_CurrentPoints, loaded);
    EXPECT_EQ(dd_.ul_DrawState, 0u);
  }
  // Put back so that TearDown removes the object with the same flags it was set up with.
  object_->ul_IdentityFlags |= OBJ_C_IdentityFlag_ExtraMatrices;
}

TEST_F(Skinning, MissingBonesAreTheIdentityAndStrayVerticesAreSkipped) {
  // Bone 7 is past the object's two matrices; vertex 3 is past the points.
  AttachSkin(geometry_, {{7, {0, 0, 1}, {Entry(0, 1.0f), Entry(3, 1.0f)}}});
  GRO_SkinVertices(object_, geometry_);
  ExpectNear(At(0), {1, 0, 1}, "offset only");
}

TEST_F(Skinning, PositionsAlreadyInTheWorkBlockAreTheSource) {
  AttachSkin(geometry_, {{1, {0, 0, 0}, {Entry(0, 1.0f), Entry(1, 1.0f), Entry(2, 1.0f)}}});
  MATH_tdst_Vector* moved = GRO_gst_VertexWork.ast_Skinned[0];
  moved[0] = {3, 3, 3};
  moved[1] = {4, 4, 4};
  moved[2] = {5, 5, 5};
  dd_.pst_CurrentPoints = moved;
  dd_.ul_DrawState = GDI_Cul_DS_PositionsInWork;
  GRO_SkinVertices(object_, geometry_);
  // Source and destination are the same block here, so the moved points must be read before the
  // destination is cleared or written.
  ASSERT_EQ(dd_.pst_CurrentPoints, GRO_gst_VertexWork.ast_Skinned[0]);
  ExpectNear(At(0), {3, 3, 8}, "skinned from the moved point, not the loaded one");
  ExpectNear(At(2), {5, 5, 10}, "");
}

TEST_F(Skinning, MirroredObjectsMirrorThroughTheOffset) {
  AttachSkin(geometry_, {{0, {1, 0, 0}, {Entry(0, 1.0f), Entry(1, 1.0f)}}});
  dd_.ul_CurrentDrawMask |= GDI_Cul_DF_Mirrored;
  GRO_SkinVertices(object_, geometry_);
  ExpectNear(At(0), {8, 0, 0}, "x of (1 + 1) negated, then the bone's +10");
  ExpectNear(At(1), {9, 1, 0}, "");
  MATH_tdst_Matrix out[1];
  // One matrix per bone of the table, so a single output is enough. Its x translation is the
  // offset's 1 negated, plus the bone's 10.
  GRO_ComputeBoneMatrices(object_, geometry_, out);
  EXPECT_FLOAT_EQ(out[0].T.x, 9.0f) << "the modifiers get the same matrices";
  EXPECT_FLOAT_EQ(out[0].I.x, -1.0f);
}

TEST_F(Skinning, SkinnedStaticBuffersLoadTheBonePalette) {
  AttachSkin(geometry_, {{0, {0, 0, 0}, {Entry(0, 1.0f)}}, {1, {0, 0, 0}, {}}, {1, {0, 0, 2}, {Entry(1, 1.0f)}}});
  geometry_->l_BufferKind = GRO_Cl_PCKindSkinned;
  geometry_->b_NoDeviceBuffer = 0;
  static u32 fakeBuffer;  // only looked at for being there
  geometry_->pst_DeviceBuffer = &fakeBuffer;
  PCRenderState& rs = PCRenderState::Get();
  // Three bones of three registers with four floats each. Starting from zero is what lets the
  // check on slot 1 show that nothing was written there.
  std::memset(rs.Register(PCRS_FirstBone), 0, 3 * 3 * 4 * sizeof(float));
  const MATH_tdst_Vector* loaded = geometry_->dst_Point.get();
  dd_.pst_CurrentPoints = loaded;
  GRO_SkinVertices(object_, geometry_);
  // Taken away before TearDown releases the geometry, since this address is not a device buffer
  // that could be freed.
  geometry_->pst_DeviceBuffer = nullptr;
  // The count covers the whole table, including the bone without entries, so slot numbers stay
  // valid as palette indices.
  EXPECT_EQ(rs.m_BoneCount, 3u);
  EXPECT_TRUE(rs.m_Mode & PCRS_Skinning);
  // Slot 2 holds the file's first bone, slot 0 its last; rows are the
  // transposed columns, translation last.
  EXPECT_FLOAT_EQ(rs.Register(PCRS_FirstBone + 3 * 2)[3], 10.0f);
  // Index 3 + 8 skips two rows of four floats and takes the last float of the third row, the z
  // translation.
  EXPECT_FLOAT_EQ(rs.Register(PCRS_FirstBone + 3 * 0)[3 + 8], 7.0f) << "offset z 2 then bone 1's z 5";
  EXPECT_FLOAT_EQ(rs.Register(PCRS_FirstBone + 3 * 1)[0], 0.0f) << "a bone with no vertices is not sent";
  EXPECT_EQ(dd_.pst_CurrentPoints, loaded) << "the vertex shader skins; the CPU positions stay";
}

TEST(MatrixMirrored, NegatesTheFirstOperandsFirstColumnAndRestoresIt) {
  MATH_tdst_Matrix a;
  MATH_SetIdentityMatrix(&a);
  a.T = {2, 3, 4};
  a.lType = MATH_Ci_Translation;
  MATH_tdst_Matrix before = a;
  MATH_tdst_Matrix b = Translation({1, 0, 0});
  MATH_tdst_Matrix out;
  MATH_MulMatrixMirrored(&out, &a, &b);
  // Comparing bytes also tells 0 from -0, which a float comparison would treat as equal after a
  // sign change.
  EXPECT_EQ(std::memcmp(&a, &before, sizeof a), 0) << "the operand comes back bit for bit";
  MATH_tdst_Vector p{5, 6, 7}, q;
  MATH_TransformVertex(&q, &out, &p);
  EXPECT_FLOAT_EQ(q.x, -7.0f + 1.0f) << "x of (5 + 2) negated, then b's +1";
  EXPECT_FLOAT_EQ(q.y, 9.0f);
  EXPECT_FLOAT_EQ(q.z, 11.0f);
}

}  // namespace

}  // namespace geo_skin_test
