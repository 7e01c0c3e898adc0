// The water disturber (type 24) and the generator link (type 30): stored
// forms, the points and amplitudes sent to a water surface, the random
// period, and a link without a generator.
#include <gtest/gtest.h>

#include <vector>

#include "base/clock/engine_clock.h"
#include "base/loader/loa_read.h"
#include "base/loader/loader.h"
#include "base/math/math.h"
#include "base/memory/allocator.h"
#include "collision/dyn/dyn.h"
#include "engine/ani/ani.h"
#include "engine/obj/gao_load.h"
#include "engine/obj/obj.h"
#include "gfx/geo/geo.h"
#include "gfx/gro/gro.h"
#include "gfx/pcrender/pc_offscreen_target.h"
#include "mdf/mdf_writer.h"
#include "modifiers/mdf/mdf.h"
#include "modifiers/mdf/mdf_data.h"
#include "modifiers/mdf/mdf_types.h"
#include "modifiers/mdf/mdf_water.h"
#include "platform/crt.h"

namespace mdf_water_disturber_test {

using V = MATH_tdst_Vector;

// Fixture that puts a one-cell water surface in the global surface list and gives each test
// helpers to make owners and disturbers. The tests drive Unapply and Apply by hand, then read
// either the disturber's own buffers or the impulses queued on the surface's single patch.
class WaterDisturber : public ::testing::Test {
 protected:
  void SetUp() override {
    MATH_InitModule();
    GRO_InitTypeTable();
    MDF_InitTypes();
    LOA_gb_BigEndianData = 0;
    // The list is a global, so it is emptied before the surface is created; a surface left from an
    // earlier test could otherwise take the impulses.
    MDF_gpst_WaterSurfaceList = nullptr;
    savedFrameTime = ENG_gf_FrameTime;
    // A water surface of one cell from (0, 0) to (4, 4) at z = 0.
    water = OBJ_GameObject_Create(OBJ_C_IdentityFlag_BaseObject | OBJ_C_IdentityFlag_Visu);
    MATH_SetIdentityMatrix(OBJ_pst_GetAbsoluteMatrix(water));
    // Type 21 is the water surface. A null third argument creates a modifier with default data,
    // while a non-null one is the data to copy from.
    surfaceModifier = MDF_CreateModifier(water, 21, nullptr);
    surface = static_cast<MDF_tdst_WaterSurface*>(surfaceModifier->p_Data.get());
    grid = GRO_GeometryCreate(4, 0, 1, 0);
    V* p = grid->dst_Point.get();
    p[0] = {0, 0, 0};
    p[1] = {4, 0, 0};
    p[2] = {0, 4, 0};
    p[3] = {4, 4, 0};
    // The patch can be fetched once the surface has been built from the grid's four points.
    ASSERT_TRUE(MDF_WaterSurface_Build(surface, grid));
    patch = MDF_WaterSurface_Patch(surface, 0, 0);
  }
  // gtest runs this even when an ASSERT in SetUp fails. The modifiers go before the grid that the
  // surface was built from, and the globals the tests touch are put back for the next test.
  void TearDown() override {
    for (MDF_tdst_Modifier* m : modifiers) MDF_Modifier_Delete(m);
    MDF_Modifier_Delete(surfaceModifier);
    GRO_GeometryFree(grid);
    MDF_gpst_WaterSurfaceList = nullptr;
    PCOffscreenTarget::Get().m_Hooks = {};
    ENG_gf_FrameTime = savedFrameTime;
  }
  // The base object flag is added here, so callers pass just the extra identities, such as Dyna or
  // Anims, or 0 for a plain object.
  OBJ_tdst_GameObject* Wader(u32 identity, const V& at) {
    OBJ_tdst_GameObject* o = OBJ_GameObject_Create(OBJ_C_IdentityFlag_BaseObject | identity);
    MATH_SetIdentityMatrix(OBJ_pst_GetAbsoluteMatrix(o));
    OBJ_pst_GetAbsoluteMatrix(o)->T = at;
    return o;
  }
  // The modifier is recorded in the list that TearDown deletes, so tests must not delete it
  // themselves.
  MDF_tdst_Modifier* Disturber(OBJ_tdst_GameObject* o) {
    MDF_tdst_Modifier* m = MDF_CreateModifier(o, 24, nullptr);
    modifiers.push_back(m);
    return m;
  }
  static MDF_tdst_WaterDisturber* Data(MDF_tdst_Modifier* m) {
    return static_cast<MDF_tdst_WaterDisturber*>(m->p_Data.get());
  }

  float savedFrameTime = 0;
  OBJ_tdst_GameObject* water = nullptr;
  MDF_tdst_Modifier* surfaceModifier = nullptr;
  MDF_tdst_WaterSurface* surface = nullptr;
  GRO_tdst_Geometry* grid = nullptr;
  MDF_tdst_WaterPatch* patch = nullptr;
  std::vector<MDF_tdst_Modifier*> modifiers;
};

// Versions 0 and 1 take 8 bytes and leave the defaults in place; versions 2 and 5 take 60 bytes
// and fill the rest. Each version is read in both byte orders.
TEST_F(WaterDisturber, StoredForms) {
  MDF_tdst_Modifier* m = Disturber(Wader(0, {1, 1, -1}));
  EXPECT_EQ(m->ul_Flags, MDF_C_Flag_DisplayTime);
  // The scale is 1 on creation but 1.8 after any of the loads below, whatever the version.
  EXPECT_FLOAT_EQ(Data(m)->f_Scale, 1.0f);
  struct Case {
    u32 version;
    u32 used;
  };
  for (const Case& c : {Case{1, 8}, Case{0, 8}, Case{2, 60}, Case{5, 60}}) {
    for (bool big : {false, true}) {
      mdftool::WaterDisturber w;
      w.version = c.version;
      w.random = 1;
      w.randomAmplitude = 3.0f;
      w.randomPeriod = 0.5f;
      w.values[0] = 7.0f;
      w.values[2] = 9.0f;
      // This key stands for no object, so the group's object pointer must come out null.
      w.keys[0] = 0xFFFFFFFFu;
      w.words[2] = 44;
      w.last = 55;
      mdftool::Bytes b = mdftool::WaterDisturberData(w, {false, big});
      // One extra byte follows the record; exactly one byte left afterwards shows that the loader
      // stopped at the record's end.
      b.push_back(0xEE);
      LOA_gb_BigEndianData = big;
      // A new modifier for each case, so values from an earlier load cannot pass for defaults or
      // for freshly read ones.
      MDF_tdst_Modifier* fresh = Disturber(Wader(0, {}));
      LOA_tdst_Cursor cur{b.data(), b.data() + b.size(), false};
      EXPECT_EQ(MDF_WaterDisturber_Load(fresh, &cur), c.used) << c.version;
      EXPECT_EQ(cur.Left(), 1u);
      const MDF_tdst_WaterDisturber* d = Data(fresh);
      EXPECT_FLOAT_EQ(d->f_Scale, 1.8f);
      const bool full = c.version >= 2;
      EXPECT_EQ(d->b_Random, full ? 1u : 0u);
      EXPECT_FLOAT_EQ(d->f_RandomAmplitude, full ? 3.0f : 1.0f);
      EXPECT_FLOAT_EQ(d->f_RandomPeriod, full ? 0.5f : 0.0f);
      EXPECT_FLOAT_EQ(d->ast_Groups[0].f_Value, full ? 7.0f : 0.0f);
      EXPECT_FLOAT_EQ(d->ast_Groups[2].f_Value, full ? 9.0f : 0.0f);
      EXPECT_EQ(d->ast_Groups[2].ul_Word, full ? 44u : 0u);
      EXPECT_EQ(d->ul_LastWord, full ? 55u : 0u);
      EXPECT_EQ(d->ast_Groups[0].pst_Object.get(), nullptr);
    }
  }
  LOA_gb_BigEndianData = 0;
  // Cut short: refused.
  mdftool::Bytes b = mdftool::WaterDisturberData({});
  LOA_tdst_Cursor cur{b.data(), b.data() + b.size() - 4, false};
  MDF_WaterDisturber_Load(m, &cur);
  EXPECT_TRUE(cur.b_Bad);
}

TEST_F(WaterDisturber, NothingBeforeTheFirstUnapplyThenOnePointOfMovement) {
  OBJ_tdst_GameObject* o = Wader(0, {1, 1, -1});
  MDF_tdst_Modifier* m = Disturber(o);
  MDF_WaterDisturber_Apply(m, nullptr);  // no buffers yet
  EXPECT_EQ(patch->uc_NbImpulses, 0);
  MDF_WaterDisturber_Unapply(m, nullptr);
  // The point buffers come from Unapply, not Apply, so Unapply has to run once before Apply can
  // send anything.
  ASSERT_EQ(Data(m)->ul_NbPoints, 1u);
  MDF_WaterDisturber_Apply(m, nullptr);  // from (0, 0, 0): |s| = sqrt(3), not vertical
  ASSERT_EQ(patch->uc_NbImpulses, 1);
  EXPECT_FLOAT_EQ(patch->ast_Impulses[0].x, 1.0f);
  // The amplitude was raised by 1000 once the surface took it.
  EXPECT_NEAR(Data(m)->pf_Amplitudes.get()[0], 1000.0f + std::sqrt(3.0f), 1e-3f);
  EXPECT_FLOAT_EQ(patch->ast_Impulses[0].force, 0.8f);  // clamped to 1, times the input factor
  // A mostly vertical move downwards: |s| k + |s.z| k 5.
  patch->uc_NbImpulses = 0;
  // The first Apply stored (1, 1, -1) as the previous position, so this move is s = (0, 0, -0.1).
  // With k = 1 the amplitude is 0.1 + 0.1 * 5 = 0.6.
  OBJ_pst_GetAbsoluteMatrix(o)->T = V{1, 1, -1.1f};
  Data(m)->f_Scale = 1.0f;
  MDF_WaterDisturber_Apply(m, nullptr);
  // The result is near 1000.6, not 2000.6: the amplitude is computed afresh on each Apply and does
  // not build on the earlier 1000.
  EXPECT_NEAR(Data(m)->pf_Amplitudes.get()[0], 1000.0f + 0.1f + 0.5f, 1e-3f);
}

// The two additional points lie 0.05 to either side of the owner in x, so an owner at x = 2 gives
// 1.95 and 2.05.
TEST_F(WaterDisturber, AnimatedOwnerWithDynamicsAndSkeletonSendsThreePoints) {
  OBJ_tdst_GameObject* o = Wader(OBJ_C_IdentityFlag_Anims | OBJ_C_IdentityFlag_Dyna, {2, 2, -1});
  ASSERT_NE(OBJ_pst_GetAnim(o), nullptr);
  GRP_tdst_Group* skeleton = GRP_Create();
  GRP_AddObject(skeleton, Wader(0, {}));
  OBJ_pst_GetAnim(o)->pst_Skeleton = skeleton;
  MDF_tdst_Modifier* m = Disturber(o);
  MDF_WaterDisturber_Unapply(m, nullptr);
  ASSERT_EQ(Data(m)->ul_NbPoints, 3u);
  MDF_WaterDisturber_Apply(m, nullptr);
  const V* pts = Data(m)->pst_Points.get();
  EXPECT_FLOAT_EQ(pts[1].x, 1.95f);
  EXPECT_FLOAT_EQ(pts[1].y, 1.95f);
  EXPECT_FLOAT_EQ(pts[2].x, 2.05f);
  EXPECT_EQ(patch->uc_NbImpulses, 3);
  // The link is cleared before the second disturber runs Unapply, because that call is where the
  // number of points is chosen.
  OBJ_pst_GetAnim(o)->pst_Skeleton = nullptr;
  // Without the skeleton (or without dynamics): one point.
  MDF_tdst_Modifier* plain = Disturber(o);
  MDF_WaterDisturber_Unapply(plain, nullptr);
  EXPECT_EQ(Data(plain)->ul_NbPoints, 1u);
}

// A floating body sends the bottom of its most vertical axis: on a tie Z
// before Y before X, moved down along that axis by
// 0.5 sqrt(1.5 m (Ij + Ik - Ii)).
TEST_F(WaterDisturber, FloatingBodiesSendTheBottomOfTheirMostVerticalAxis) {
  const float h = std::sqrt(0.5f);
  struct Case {
    const char* name;
    V i, j, k;
    V bottom;  // in the owner's space
  };
  // With m = 1 and inertia (4, 4, 1), Z gives 0.5 sqrt(1.5 * 7), about 1.62, and X or Y gives 0.5
  // sqrt(1.5 * 1), about 0.61. The lengths differ, so picking the wrong one of Z and Y shows in
  // the result.
  const float eZ = 0.5f * std::sqrt(1.5f * (4 + 4 - 1)), eXY = 0.5f * std::sqrt(1.5f * (1 + 4 - 4));
  const Case cases[] = {
      {"upright: Z", {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {0, 0, -eZ}},
      {"Y and Z tie: Z", {1, 0, 0}, {0, h, h}, {0, -h, h}, {0, 0, -eZ}},
      {"X and Y tie, Y pointing down: Y, moved up it", {0.5f, 0.5f, h}, {0.5f, 0.5f, -h}, {h, -h, 0}, {0, eXY, 0}},
      {"upside down: Z, moved up it", {1, 0, 0}, {0, -1, 0}, {0, 0, -1}, {0, 0, eZ}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    OBJ_tdst_GameObject* o = Wader(OBJ_C_IdentityFlag_Dyna, {2, 2, 0});
    MATH_tdst_Matrix* m = OBJ_pst_GetAbsoluteMatrix(o);
    m->I = c.i;
    m->J = c.j;
    m->K = c.k;
    // The matrix was set to identity in Wader; the type flag must now say that its axes hold a
    // rotation.
    m->lType |= MATH_Ci_Rotation;
    DYN_tdst_Dynamics* dyn = o->pst_Body->pst_Dyna.get();
    ASSERT_NE(dyn, nullptr);
    // The dynamics store the inverse mass, so 1 means m = 1 in the formula.
    dyn->f_InvMass = 1.0f;
    auto* body = static_cast<DYN_tdst_RigidBody*>(MEM_AllocZeroed(sizeof(DYN_tdst_RigidBody)));
    body->st_Inertia.I.x = 4;
    body->st_Inertia.J.y = 4;
    body->st_Inertia.K.z = 1;
    dyn->pst_RigidBody = body;
    MDF_tdst_Modifier* md = Disturber(o);
    MDF_WaterDisturber_Unapply(md, nullptr);
    ASSERT_EQ(Data(md)->ul_NbPoints, 1u);
    MDF_WaterDisturber_Apply(md, nullptr);
    V want;
    // The expected point is given in the owner's space, while the disturber keeps world positions.
    // In the upside-down case +eZ along K = (0, 0, -1) ends up below the owner.
    MATH_TransformVertex(&want, m, &c.bottom);
    const V got = Data(md)->pst_Points.get()[0];
    EXPECT_NEAR(got.x, want.x, 1e-5f);
    EXPECT_NEAR(got.y, want.y, 1e-5f);
    EXPECT_NEAR(got.z, want.z, 1e-5f);
    // The test allocated the body itself, so it is unlinked before being freed and the dynamics
    // keep no dangling pointer.
    dyn->pst_RigidBody = nullptr;
    MEM_Free(body);
  }
}

// The sum must exceed the period, not just reach it: 0.25, 0.5, then 0.75 fires on frame 3. The
// period is then subtracted, leaving 0.25, so the next ones come two frames later, on 5 and 7. A
// reset to zero would give 3 and 6.
TEST_F(WaterDisturber, RandomImpulsesOnceTheSumExceedsThePeriod) {
  OBJ_tdst_GameObject* o = Wader(0, {1, 1, -1});
  MDF_tdst_Modifier* m = Disturber(o);
  Data(m)->b_Random = 1;
  Data(m)->f_RandomPeriod = 0.5f;
  // If the amplitude were used as the period by mistake, 0.25 would already exceed 0.125 and frame
  // 1 would fire.
  Data(m)->f_RandomAmplitude = 0.125f;  // not the period
  MDF_WaterDisturber_Unapply(m, nullptr);
  ENG_gf_FrameTime = 0.25f;
  // A fixed seed makes the random draws repeatable.
  plat::SRand(3);
  std::vector<int> fired;
  for (int frame = 1; frame <= 8; ++frame) {
    // Cleared each frame, so a non-zero count means that this very frame sent an impulse.
    patch->uc_NbImpulses = 0;
    MDF_WaterDisturber_Apply(m, nullptr);
    if (patch->uc_NbImpulses) fired.push_back(frame);
  }
  EXPECT_EQ(fired, (std::vector<int>{3, 5, 7}));
}

TEST_F(WaterDisturber, GeneratorLinkWithoutGeneratorDoesNothing) {
  OBJ_tdst_GameObject* o = Wader(0, {});
  MDF_tdst_Modifier* m = MDF_CreateModifier(o, 30, nullptr);
  modifiers.push_back(m);
  for (bool big : {false, true}) {
    // The two words are 9 and 1, and the generator key 0 resolves to no generator.
    mdftool::Bytes b = mdftool::GeneratorLinkData(9, 1, 0, {false, big});
    LOA_gb_BigEndianData = big;
    LOA_tdst_Cursor cur{b.data(), b.data() + b.size(), false};
    EXPECT_EQ(MDF_GeneratorLink_Load(m, &cur), 16u);
    const auto* d = static_cast<MDF_tdst_GeneratorLink*>(m->p_Data.get());
    EXPECT_EQ(d->ul_Value, 9u);
    EXPECT_EQ(d->ul_Flags, 1u);
    EXPECT_EQ(d->pst_Generator.get(), nullptr);
  }
  LOA_gb_BigEndianData = 0;
  mdftool::Bytes cut = mdftool::GeneratorLinkData(9, 1, 0);
  // One missing byte is enough for the load to return 0 and mark the cursor bad.
  LOA_tdst_Cursor shortCursor{cut.data(), cut.data() + cut.size() - 1, false};
  EXPECT_EQ(MDF_GeneratorLink_Load(m, &shortCursor), 0u);
  EXPECT_TRUE(shortCursor.b_Bad);
  MDF_GeneratorLink_Unapply(m, nullptr);  // nothing to run
  // A copy takes the source's words.
  MDF_tdst_Modifier* copy = MDF_CreateModifier(o, 30, m->p_Data.get());
  modifiers.push_back(copy);
  EXPECT_EQ(static_cast<MDF_tdst_GeneratorLink*>(copy->p_Data.get())->ul_Value, 9u);
}

}  // namespace mdf_water_disturber_test
