// The water surface (type 21): patches cut from a grid mesh, their sizes,
// the stored form, rain, impulses, the step and the border trade between
// neighbouring patches.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "base/loader/loa_read.h"
#include "base/loader/loader.h"
#include "base/math/math.h"
#include "base/memory/allocator.h"
#include "engine/obj/obj.h"
#include "gfx/geo/geo.h"
#include "gfx/gro/gro.h"
#include "gfx/pcrender/pc_offscreen_target.h"
#include "mdf/mdf_writer.h"
#include "modifiers/mdf/mdf.h"
#include "modifiers/mdf/mdf_data.h"
#include "modifiers/mdf/mdf_types.h"
#include "modifiers/mdf/mdf_water.h"
#include "base/log/log.h"
#include "platform/crt.h"
#include "platform/path.h"
#include "support/temp_dir.h"

namespace mdf_water_surface_test {

using V = MATH_tdst_Vector;

// A seed whose generator gives 32767 twice in a row: x -> x * 214013 +
// 2531011, output (x >> 16) & 0x7FFF.
static u32 SeedForTwoMaxima() {
  u32 inverse = 214013u;  // Newton's iteration for the inverse modulo 2^32
  for (int i = 0; i < 5; ++i) inverse *= 2u - 214013u * inverse;
  for (u32 hi = 0; hi < 2; ++hi)
    for (u32 lo = 0; lo < 0x10000u; ++lo) {
      const u32 x1 = (hi << 31) | (0x7FFFu << 16) | lo;
      const u32 x2 = x1 * 214013u + 2531011u;
      if (((x2 >> 16) & 0x7FFF) == 0x7FFF) return (x1 - 2531011u) * inverse;
    }
  return 0;
}

class WaterSurface : public ::testing::Test {
 protected:
  void SetUp() override {
    MATH_InitModule();
    GRO_InitTypeTable();
    MDF_InitTypes();
    LOA_gb_BigEndianData = 0;
    MDF_gpst_WaterSurfaceList = nullptr;
    owner = OBJ_GameObject_Create(OBJ_C_IdentityFlag_BaseObject | OBJ_C_IdentityFlag_Visu);
    MATH_SetIdentityMatrix(OBJ_pst_GetAbsoluteMatrix(owner));
    owner->ul_StatusFlags |= 0x2u;
    modifier = MDF_CreateModifier(owner, 21, nullptr);
    surface = static_cast<MDF_tdst_WaterSurface*>(modifier->p_Data.get());
  }
  void TearDown() override {
    MDF_Modifier_Delete(modifier);
    for (GRO_tdst_Geometry* g : geometries) GRO_GeometryFree(g);
    MDF_gpst_WaterSurfaceList = nullptr;
    PCOffscreenTarget::Get().m_Hooks = {};
  }

  // A flat grid of columns x rows cells of the given size (along y: cellY
  // when given), points row by row.
  GRO_tdst_Geometry* Grid(i32 columns, i32 rows, float cell, float cellY = -1) {
    if (cellY < 0) cellY = cell;
    const i32 n = (columns + 1) * (rows + 1);
    GRO_tdst_Geometry* g = GRO_GeometryCreate(n, 0, 1, 0);
    for (i32 r = 0; r <= rows; ++r)
      for (i32 k = 0; k <= columns; ++k)
        g->dst_Point.get()[r * (columns + 1) + k] = V{k * cell, r * cellY, 0.0f};
    geometries.push_back(g);
    return g;
  }
  void Build(i32 columns, i32 rows, float cell) {
    ASSERT_TRUE(MDF_WaterSurface_Build(surface, Grid(columns, rows, cell)));
  }
  MDF_tdst_WaterPatch* Patch(i32 r, i32 k) { return MDF_WaterSurface_Patch(surface, r, k); }
  static float& H(MDF_tdst_WaterPatch* p, i32 row, i32 column) { return p->pf_Height.get()[row * p->uc_W + column]; }
  static void ZeroPatch(MDF_tdst_WaterPatch* p) {
    std::memset(p->pf_Height.get(), 0, p->uc_W * p->uc_H * sizeof(float));
    std::memset(p->pf_Velocity.get(), 0, p->uc_W * p->uc_H * sizeof(float));
  }

  OBJ_tdst_GameObject* owner = nullptr;
  MDF_tdst_Modifier* modifier = nullptr;
  MDF_tdst_WaterSurface* surface = nullptr;
  std::vector<GRO_tdst_Geometry*> geometries;
};

TEST_F(WaterSurface, LoadKeepsFixedValuesWhateverIsStored) {
  struct Case {
    u32 version;
    i32 rain;
    u32 used;
    i32 drops;
    float input;
  };
  for (const Case& c : {Case{3, 0, 116, 0, 1.0f}, Case{4, 0, 120, 0, 1.0f}, Case{4, 5, 120, 8, 1.5f},
                        Case{2, -1, 116, 8, 1.5f}}) {
    SCOPED_TRACE(c.version);
    mdftool::WaterSurface w;
    w.version = c.version;
    w.keep = 0.5f;
    w.speed = 9.0f;
    w.rainForce = 7.0f;
    w.resolution = 11;
    w.rainDrops = c.rain;
    w.impulseScale = 2.5f;
    w.nearDistance = 12.0f;
    w.extra = 77;
    for (bool big : {false, true}) {
      mdftool::Bytes b = mdftool::WaterSurfaceData(w, {false, big});
      b.push_back(0xEE);  // one byte more than the record: it stays unread
      LOA_gb_BigEndianData = big;
      LOA_tdst_Cursor cur{b.data(), b.data() + b.size(), false};
      EXPECT_EQ(MDF_WaterSurface_Load(modifier, &cur), c.used);
      EXPECT_EQ(cur.Left(), 1u);
      EXPECT_FLOAT_EQ(surface->f_Keep, 0.97f);
      EXPECT_FLOAT_EQ(surface->f_Speed, 3.5f);
      EXPECT_EQ(surface->l_Resolution, 300);
      EXPECT_FLOAT_EQ(surface->f_RainForce, -0.2f);
      EXPECT_EQ(surface->l_RainDrops, c.drops);
      EXPECT_FLOAT_EQ(surface->f_ImpulseInput, c.input);
      EXPECT_FLOAT_EQ(surface->f_ImpulseScale, 2.5f);
      // Before version 3 the distances are off and the far keep is the keep.
      EXPECT_FLOAT_EQ(surface->f_NearDistance, c.version < 3 ? 0.0f : 12.0f);
      EXPECT_FLOAT_EQ(surface->f_FarKeep, c.version < 3 ? 0.5f : 0.9f);
      EXPECT_EQ(surface->l_Extra, c.version >= 4 ? 77 : 0);
      EXPECT_EQ(surface->pst_Object.get(), owner);
    }
    LOA_gb_BigEndianData = 0;
  }
  // A record cut short is refused.
  mdftool::Bytes b = mdftool::WaterSurfaceData({});
  LOA_tdst_Cursor cur{b.data(), b.data() + b.size() - 1, false};
  MDF_WaterSurface_Load(modifier, &cur);
  EXPECT_TRUE(cur.b_Bad);
}

TEST_F(WaterSurface, NotAGridAlongXBuildsNothing) {
  GRO_tdst_Geometry* g = Grid(2, 2, 1.0f);
  g->dst_Point.get()[1].x = g->dst_Point.get()[0].x;
  EXPECT_FALSE(MDF_WaterSurface_Build(surface, g));
  EXPECT_FALSE(surface->b_Built);
  EXPECT_EQ(MDF_gpst_WaterSurfaceList.get(), nullptr);
  // One row of points, never back at the first x, and a single point.
  EXPECT_FALSE(MDF_WaterSurface_Build(surface, Grid(3, 0, 1.0f)));
  GRO_tdst_Geometry* one = Grid(0, 0, 1.0f);
  EXPECT_FALSE(MDF_WaterSurface_Build(surface, one));
  EXPECT_FALSE(MDF_WaterSurface_Build(surface, nullptr));
  // Nothing built leaves the visual unmarked; a built surface marks it.
  EXPECT_EQ(OBJ_pst_GetVisual(owner)->uc_WaterMark, 0);
  Build(1, 1, 4.0f);
  EXPECT_EQ(OBJ_pst_GetVisual(owner)->uc_WaterMark, 1);
}

TEST_F(WaterSurface, PatchSizesFollowTheCellAndStayWithinTheLimit) {
  struct Case {
    float cell;
    i32 resolution;
    u8 w, h;
    float cellY = -1;  // the cell's size along y, when not square
  };
  // trunc(res / 100 x cell + 2) in 8 bits, at least 4; W x H at most 4096.
  // The width follows the cell along x, the height along y.
  for (const Case& c : {Case{0.3f, 700, 4, 4}, Case{1.0f, 700, 9, 9}, Case{0.1f, 300, 4, 4}, Case{20.0f, 300, 62, 62},
                        Case{30.0f, 300, 64, 64}, Case{300.0f, 100, 4, 4}, Case{1.0f, 700, 9, 4, 0.3f},
                        Case{0.3f, 700, 4, 9, 1.0f}}) {
    SCOPED_TRACE(c.cell);
    MDF_tdst_Modifier* m = MDF_CreateModifier(owner, 21, nullptr);
    auto* s = static_cast<MDF_tdst_WaterSurface*>(m->p_Data.get());
    s->l_Resolution = c.resolution;
    ASSERT_TRUE(MDF_WaterSurface_Build(s, Grid(2, 2, c.cell, c.cellY)));
    for (i32 r = 0; r < 2; ++r)
      for (i32 k = 0; k < 2; ++k) {
        MDF_tdst_WaterPatch* p = MDF_WaterSurface_Patch(s, r, k);
        ASSERT_NE(p, nullptr);
        EXPECT_LE(p->uc_W * p->uc_H, 4096);
        EXPECT_GE(p->uc_W, 4);
        EXPECT_GE(p->uc_H, 4);
      }
    const MDF_tdst_WaterPatch* first = MDF_WaterSurface_Patch(s, 0, 0);
    if (c.cell < 25.0f) {
      EXPECT_EQ(first->uc_W, c.w);
      EXPECT_EQ(first->uc_H, c.h);
    }
    MDF_Modifier_Delete(m);
  }
}

TEST_F(WaterSurface, CellsWithoutAlphaHaveNoPatchAndNeighboursSeeZeroBorders) {
  GRO_tdst_Geometry* g = Grid(2, 1, 1.0f);
  u32* colors = static_cast<u32*>(MEM_AllocZeroed(4 * 7));
  colors[0] = 6;
  for (int i = 1; i <= 6; ++i) colors[i] = 0xFF000000u;
  colors[1 + 0] = 0x00FFFFFFu;  // point 0: the cell (0, 0) has no water
  OBJ_pst_GetVisual(owner)->pul_VertexColors = colors;
  ASSERT_TRUE(MDF_WaterSurface_Build(surface, g));
  OBJ_pst_GetVisual(owner)->pul_VertexColors = nullptr;
  MEM_Free(colors);
  MDF_tdst_WaterPatch* p = Patch(0, 1);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(Patch(0, 0), nullptr);
  EXPECT_EQ(MDF_gpst_WaterSurfaceList.get(), surface);
  // Waves in the remaining patch: the border towards the missing cell is zero.
  p->ul_Flags = 0;
  for (i32 r = 0; r < p->uc_H; ++r)
    for (i32 c = 0; c < p->uc_W; ++c) H(p, r, c) = 0.5f;
  MDF_WaterSurface_ExchangeBorders(surface);
  for (i32 r = 0; r < p->uc_H; ++r) {
    EXPECT_EQ(H(p, r, p->uc_W - 1), 0.0f) << r;
    EXPECT_EQ(H(p, r, 0), 0.0f) << r;
  }
}

TEST_F(WaterSurface, StoredRainGivesEightDropsPerSixthOfASecond) {
  mdftool::WaterSurface w;
  w.rainDrops = 1;
  w.nearDistance = 0;
  mdftool::Bytes b = mdftool::WaterSurfaceData(w);
  LOA_tdst_Cursor cur{b.data(), b.data() + b.size(), false};
  ASSERT_EQ(MDF_WaterSurface_Load(modifier, &cur), 120u);
  Build(1, 1, 3.0f);
  MDF_tdst_WaterPatch* p = Patch(0, 0);
  struct Case {
    float step;
    int drops;
  };
  // 0.1 s: no whole period yet; the next 0.1 s completes one (8 drops).
  for (const Case& c : {Case{0.1f, 0}, Case{0.1f, 8}, Case{0.2f, 8}, Case{0.34f, 16}}) {
    SCOPED_TRACE(c.step);
    plat::SRand(99);
    MDF_gf_WaterStep = c.step;
    MDF_WaterPatch_Step(surface, p, {});
    const i32 after = plat::Rand();
    // The generator moved on by two values per drop.
    plat::SRand(99);
    for (int i = 0; i < 2 * c.drops; ++i) plat::Rand();
    EXPECT_EQ(after, plat::Rand());
    EXPECT_EQ(p->c_DropSign, 1);  // an even number of drops
  }
  // Far from the camera without far rain: no drops.
  surface->f_NearDistance = 5.0f;
  surface->b_NoFarRain = 1;
  plat::SRand(99);
  MDF_gf_WaterStep = 0.2f;
  MDF_tdst_WaterStepView far;
  far.f_Distance = 6.0f;
  MDF_WaterPatch_Step(surface, p, far);
  const i32 after = plat::Rand();
  plat::SRand(99);
  EXPECT_EQ(after, plat::Rand());
}

TEST_F(WaterSurface, DropAtTheLastRandomValueStaysInside) {
  // The largest patch, 64 x 64: a drop at u = v = 62 touches the points
  // up to 63 (the border), never past the row or past the field.
  surface->l_Resolution = 300;
  Build(1, 1, 30.0f);
  MDF_tdst_WaterPatch* p = Patch(0, 0);
  ASSERT_EQ(p->uc_W, 64);
  ASSERT_EQ(p->uc_H, 64);
  surface->l_RainDrops = 1;
  surface->f_NearDistance = 0;
  const u32 seed = SeedForTwoMaxima();
  plat::SRand(seed);
  EXPECT_EQ(plat::Rand(), 32767);
  EXPECT_EQ(plat::Rand(), 32767);
  plat::SRand(seed);
  MDF_gf_WaterStep = 0.17f;
  MDF_WaterPatch_Step(surface, p, {});
  EXPECT_NE(H(p, 62, 62), 0.0f);
  EXPECT_LT(H(p, 62, 62), 0.0f);  // the first drop pushes down
  // Nothing else of the inner field moved.
  for (i32 r = 1; r < 63; ++r)
    for (i32 c = 1; c < 63; ++c)
      if (r != 62 || c != 62) {
        EXPECT_EQ(H(p, r, c), 0.0f) << r << "," << c;
      }
}

TEST_F(WaterSurface, ImpulsesAddAtOnePointAndStopAtTwenty) {
  Build(1, 1, 4.0f);
  MDF_tdst_WaterPatch* p = Patch(0, 0);
  surface->f_ImpulseInput = 1.0f;
  // Two reports at one point: 0.8 + 0.8 clamped to 1 before the scale.
  V points[2] = {{1.0f, 1.0f, -0.5f}, {1.0f, 1.0f, -0.5f}};
  float amplitudes[2] = {0.8f, 0.8f};
  MDF_WaterSurface_AddImpulses(nullptr, points, amplitudes, 2);
  ASSERT_EQ(p->uc_NbImpulses, 1);
  EXPECT_FLOAT_EQ(p->ast_Impulses[0].force, 1.0f);
  EXPECT_FLOAT_EQ(amplitudes[0], 1000.8f);
  EXPECT_EQ(p->ul_Flags, 0u);
  // A point above the water, or outside the cell, is no impulse.
  V above = {2.0f, 2.0f, 0.5f}, outside = {5.0f, 2.0f, -1.0f};
  float a = 0.5f;
  MDF_WaterSurface_AddImpulses(nullptr, &above, &a, 1);
  MDF_WaterSurface_AddImpulses(nullptr, &outside, &a, 1);
  EXPECT_EQ(p->uc_NbImpulses, 1);
  // Up to 20; the 21st is dropped (and its amplitude left as it was).
  for (int i = 1; i < 21; ++i) {
    V at = {0.1f * static_cast<float>(i), 0.5f, -1.0f};
    float amp = 2.0f;
    MDF_WaterSurface_AddImpulses(nullptr, &at, &amp, 1);
    EXPECT_EQ(p->uc_NbImpulses, i < 20 ? i + 1 : 20);
    EXPECT_FLOAT_EQ(amp, i < 20 ? 1002.0f : 2.0f);
  }
  EXPECT_FLOAT_EQ(p->ast_Impulses[5].force, 1.0f);  // clamped amplitude 2
}

TEST_F(WaterSurface, ImpulsesDuringARewindPushTheOtherWay) {
  Build(1, 1, 4.0f);
  MDF_tdst_WaterPatch* p = Patch(0, 0);
  surface->f_NearDistance = 0;
  MDF_gf_WaterStep = 0.02f;
  std::vector<float> heights[2];
  for (int rewinding = 0; rewinding < 2; ++rewinding) {
    std::memset(p->pf_Height.get(), 0, p->uc_W * p->uc_H * sizeof(float));
    std::memset(p->pf_Velocity.get(), 0, p->uc_W * p->uc_H * sizeof(float));
    V at = {2.0f, 2.0f, -1.0f};
    float amp = 0.5f;
    MDF_WaterSurface_AddImpulses(nullptr, &at, &amp, 1);
    MDF_tdst_WaterStepView view;
    view.b_Rewinding = rewinding != 0;
    MDF_WaterPatch_Step(surface, p, view);
    EXPECT_EQ(p->uc_NbImpulses, 0);
    heights[rewinding].assign(p->pf_Height.get(), p->pf_Height.get() + p->uc_W * p->uc_H);
  }
  float moved = 0.0f;
  for (size_t i = 0; i < heights[0].size(); ++i) {
    EXPECT_FLOAT_EQ(heights[1][i], -heights[0][i]) << i;
    moved += std::fabs(heights[0][i]);
  }
  EXPECT_GT(moved, 0.0f);
}

TEST_F(WaterSurface, ImpulseOutsideTheLocalExtentIsClampedIntoThePatch) {
  Build(1, 1, 4.0f);
  MDF_tdst_WaterPatch* p = Patch(0, 0);
  surface->f_NearDistance = 0;
  MDF_gf_WaterStep = 0.02f;
  // Points far outside the local extent (as a rotated owner can give).
  for (float x : {-1000.0f, 1000.0f, NAN}) {
    p->ast_Impulses[0] = {x, x, 1.0f};
    p->uc_NbImpulses = 1;
    MDF_WaterPatch_Step(surface, p, {});
    for (i32 i = 0; i < p->uc_W * p->uc_H; ++i) EXPECT_TRUE(std::isfinite(p->pf_Height.get()[i]));
  }
}

TEST_F(WaterSurface, StepCalmsFreezesAndHonoursTheOwner) {
  Build(1, 1, 4.0f);
  MDF_tdst_WaterPatch* p = Patch(0, 0);
  surface->f_FarDistance = 20.0f;
  MDF_gf_WaterStep = 0.02f;
  const i32 mid = p->uc_W / 2;
  auto Disturb = [&] {
    p->ul_Flags = 0;
    H(p, mid, mid) = 1.0f;
  };
  // Beyond the far distance: flattened and still.
  Disturb();
  MDF_tdst_WaterStepView view;
  view.f_Distance = 25.0f;
  MDF_WaterPatch_Step(surface, p, view);
  EXPECT_EQ(H(p, mid, mid), 0.0f);
  EXPECT_TRUE(p->ul_Flags & MDF_C_WaterPatch_Still);
  // The owner not active: nothing moves.
  Disturb();
  view.f_Distance = 1.0f;
  view.b_OwnerActive = false;
  MDF_WaterPatch_Step(surface, p, view);
  EXPECT_EQ(H(p, mid, mid), 1.0f);
  // Near: the waves spread to the neighbours.
  view.b_OwnerActive = true;
  MDF_WaterPatch_Step(surface, p, view);
  EXPECT_FALSE(p->ul_Flags & MDF_C_WaterPatch_Still);
  EXPECT_GT(H(p, mid, mid + 1), 0.0f);
  EXPECT_LT(H(p, mid, mid), 1.0f);
  // Out of view: no step of the field, the patch becomes still.
  Disturb();
  p->ul_Flags = MDF_C_WaterPatch_OutOfView;
  MDF_WaterPatch_Step(surface, p, view);
  EXPECT_TRUE(p->ul_Flags & MDF_C_WaterPatch_Still);
  EXPECT_EQ(H(p, mid, mid), 0.0f);
  // Between the near and the far distance the heights are calmed by
  // 1 - (D - near) / (far - near) x 0.5: at 12.5 of 5..20, 0.75.
  Disturb();
  for (i32 i = 0; i < p->uc_W * p->uc_H; ++i) p->pf_Velocity.get()[i] = 0.0f;
  surface->f_NearDistance = 5.0f;
  view.f_Distance = 12.5f;
  MDF_WaterPatch_Step(surface, p, view);
  const float c = 0.02f * surface->f_Speed;
  EXPECT_NEAR(H(p, mid, mid), (1.0f - 8.0f * c * c) * 0.75f, 1e-5f);
  view.f_Distance = 1.0f;
  // A still patch without rain or impulses is left alone.
  p->ul_Flags = MDF_C_WaterPatch_Still;
  H(p, mid, mid) = 1.0f;
  MDF_WaterPatch_Step(surface, p, view);
  EXPECT_EQ(H(p, mid, mid), 1.0f);
}

TEST_F(WaterSurface, MovingNeighboursTradeTheirBorders) {
  Build(2, 2, 1.0f);
  MDF_tdst_WaterPatch* a = Patch(0, 0);
  MDF_tdst_WaterPatch* b = Patch(0, 1);  // right of a
  MDF_tdst_WaterPatch* c = Patch(1, 0);  // below a
  const i32 W = a->uc_W, Hh = a->uc_H;
  for (MDF_tdst_WaterPatch* p : {a, b, c}) {
    p->ul_Flags = 0;
    for (i32 i = 0; i < W * Hh; ++i) p->pf_Height.get()[i] = 0.0f;
  }
  Patch(1, 1)->ul_Flags = MDF_C_WaterPatch_Still;
  for (i32 r = 0; r < Hh; ++r) H(a, r, W - 3) = 0.25f;  // a's third-last column
  for (i32 r = 0; r < Hh; ++r) H(b, r, 2) = 0.5f;       // b's third column
  for (i32 k = 0; k < W; ++k) H(c, 2, k) = 0.75f;       // c's third row
  MDF_WaterSurface_ExchangeBorders(surface);
  // (The last inner lines next to the still corner patch are zeroed first,
  // so the lines are checked short of them.)
  for (i32 r = 1; r < Hh - 2; ++r) {
    EXPECT_FLOAT_EQ(H(a, r, W - 1), 0.5f) << r;  // a's right border: b's third column
    EXPECT_FLOAT_EQ(H(b, r, 0), 0.25f) << r;     // b's left border: a's third-last column
  }
  for (i32 k = 1; k < W - 2; ++k) EXPECT_FLOAT_EQ(H(a, Hh - 1, k), 0.75f) << k;
  EXPECT_EQ(H(a, Hh - 1, W - 2), 0.0f);  // c's last inner column, zeroed against the still patch  // a's bottom: c's third row
  // The outer rim of a is zero.
  for (i32 k = 0; k < W; ++k) EXPECT_EQ(H(a, 0, k), 0.0f);
  // A moving patch next to a still one wakes it where it is not calm.
  EXPECT_FALSE(Patch(1, 1)->ul_Flags & MDF_C_WaterPatch_Still);
}

TEST_F(WaterSurface, AStillPatchBelowOrLeftOfAMovingOneWakesAndTakesItsBorder) {
  const struct {
    i32 columns, rows;
    i32 stillR, stillK, movingR, movingK;
    bool below;  // the still patch lies below the moving one, else left of it
  } cases[] = {{1, 2, 1, 0, 0, 0, true}, {2, 1, 0, 0, 0, 1, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.below);
    Build(c.columns, c.rows, 1.0f);
    MDF_tdst_WaterPatch* still = Patch(c.stillR, c.stillK);
    MDF_tdst_WaterPatch* moving = Patch(c.movingR, c.movingK);
    ASSERT_NE(still, nullptr);
    ASSERT_NE(moving, nullptr);
    ZeroPatch(still);
    ZeroPatch(moving);
    still->ul_Flags = MDF_C_WaterPatch_Still;
    moving->ul_Flags = 0;
    const i32 W = moving->uc_W, Hh = moving->uc_H, mid = W / 2;
    for (i32 i = 0; i < W * Hh; ++i) moving->pf_Height.get()[i] = 0.5f;
    MDF_WaterSurface_ExchangeBorders(surface);
    // Woken, and still in view.
    EXPECT_EQ(still->ul_Flags, 0u);
    EXPECT_EQ(c.below ? H(still, 0, mid) : H(still, mid, still->uc_W - 1), 0.5f);
  }
}

TEST_F(WaterSurface, ApplyBuildsListsAndRunsOncePerFrame) {
  GRO_tdst_Geometry* g = Grid(1, 1, 1.0f);
  OBJ_pst_GetVisual(owner)->pst_GraphicObject = &g->st_Header;
  EXPECT_EQ(MDF_WaterSurface_Find(owner), nullptr);
  MDF_WaterSurface_Apply(modifier, g);
  EXPECT_TRUE(surface->b_Built);
  EXPECT_TRUE(surface->b_Simulated);
  EXPECT_EQ(MDF_WaterSurface_Find(owner), surface);
  EXPECT_EQ(MDF_WaterSurface_Find(nullptr), nullptr);
  MDF_WaterSurface_FrameReset();
  EXPECT_FALSE(surface->b_Simulated);
  // Drawn before its step in a frame: no step.
  surface->b_Drawn = 1;
  MDF_WaterSurface_Apply(modifier, g);
  EXPECT_FALSE(surface->b_Simulated);
  OBJ_pst_GetVisual(owner)->pst_GraphicObject = nullptr;
  // Destroy unlinks it.
  MDF_Modifier_Delete(modifier);
  modifier = nullptr;
  EXPECT_EQ(MDF_gpst_WaterSurfaceList.get(), nullptr);
}

}  // namespace mdf_water_surface_test

namespace mdf_water_surface_test {

// A stored impulse scale of no number is refused with an error line (the
// scale of a new surface is kept); finite ones, however large, are kept.
TEST_F(WaterSurface, AnImpulseScaleOfNoNumberIsRefusedAtLoad) {
  test::TempDir dir;
  const std::string old = plat::GetCurrentDir();
  ASSERT_TRUE(plat::SetCurrentDir(dir.path()));
  LOG_Open();
  struct Case {
    float stored, kept;
    bool refused;
  };
  for (const Case& c : {Case{NAN, 1.0f, true}, Case{INFINITY, 1.0f, true}, Case{-INFINITY, 1.0f, true},
                        Case{3.0e38f, 3.0e38f, false}, Case{-2.0f, -2.0f, false}}) {
    SCOPED_TRACE(c.stored);
    surface->f_ImpulseScale = 5.0f;
    mdftool::WaterSurface w;
    w.impulseScale = c.stored;
    mdftool::Bytes b = mdftool::WaterSurfaceData(w);
    LOA_tdst_Cursor cur{b.data(), b.data() + b.size(), false};
    const std::size_t before = test::ReadFile(dir / "JIX.LOG").size();
    EXPECT_EQ(MDF_WaterSurface_Load(modifier, &cur), 120u);
    EXPECT_FALSE(cur.b_Bad);
    EXPECT_EQ(surface->f_ImpulseScale, c.kept);
    const std::string added = test::ReadFile(dir / "JIX.LOG").substr(before);
    EXPECT_EQ(added.find("[Error] MDF_WaterSurface_Load() - object ") != std::string::npos, c.refused) << added;
  }
  LOG_Close();
  plat::SetCurrentDir(old);
}

// Impulses on one cell every step for 1,000 steps: whatever the scale, the
// heights stay numbers; a step that would overflow calms the patch instead.
TEST_F(WaterSurface, HeightsStayFiniteUnderHugeImpulseScales) {
  Build(1, 1, 4.0f);
  MDF_tdst_WaterPatch* p = Patch(0, 0);
  surface->f_NearDistance = 0;
  MDF_gf_WaterStep = 0.033334f;
  for (float scale : {1.0f, 1.0e30f, 3.0e38f, 3.4028235e38f}) {
    SCOPED_TRACE(scale);
    surface->f_ImpulseScale = scale;
    ZeroPatch(p);
    bool moved = false;
    for (int step = 0; step < 1000; ++step) {
      V points[2] = {{2.0f, 2.0f, -1.0f}, {2.1f, 2.0f, -1.0f}};
      float amplitudes[2] = {1.0f, 1.0f};
      MDF_WaterSurface_AddImpulses(nullptr, points, amplitudes, 2);
      MDF_WaterPatch_Step(surface, p, {});
      for (i32 i = 0; i < p->uc_W * p->uc_H; ++i) {
        ASSERT_TRUE(std::isfinite(p->pf_Height.get()[i])) << step << " " << i;
        ASSERT_TRUE(std::isfinite(p->pf_Velocity.get()[i])) << step << " " << i;
        moved = moved || p->pf_Height.get()[i] != 0.0f;
      }
    }
    // An ordinary scale moves the water.
    if (scale == 1.0f) {
      EXPECT_TRUE(moved);
    }
  }
  // After an overflowing step the patch is still and flat, and ordinary
  // impulses move it again.
  EXPECT_TRUE(p->ul_Flags & MDF_C_WaterPatch_Still);
  surface->f_ImpulseScale = 1.0f;
  V at = {2.0f, 2.0f, -1.0f};
  float amp = 0.5f;
  MDF_WaterSurface_AddImpulses(nullptr, &at, &amp, 1);
  MDF_WaterPatch_Step(surface, p, {});
  EXPECT_FALSE(p->ul_Flags & MDF_C_WaterPatch_Still);
}

// One point whose step leaves the numbers, wherever it lies in the patch
// (first, middle or last point stepped), drops the whole step: the patch is
// still and flat, whatever the points stepped after it gave. Without it the
// same water keeps its heights.
TEST_F(WaterSurface, AnOverflowAnywhereInThePatchDropsTheWholeStep) {
  Build(1, 1, 4.0f);
  MDF_tdst_WaterPatch* p = Patch(0, 0);
  surface->f_NearDistance = 0;
  surface->l_RainDrops = 0;
  MDF_gf_WaterStep = 0.033334f;
  const i32 W = p->uc_W, Hh = p->uc_H, n = W * Hh;
  const i32 first = W + 1, middle = (Hh / 2) * W + W / 2, last = (Hh - 2) * W + W - 2;
  for (i32 bad : {-1, first, middle, last}) {
    SCOPED_TRACE(bad);
    // Level water high enough that a point's own speed overflows it: the
    // forces between points stay zero.
    for (i32 i = 0; i < n; ++i) {
      p->pf_Height.get()[i] = 3.2e38f;
      p->pf_Velocity.get()[i] = 0.0f;
    }
    if (bad >= 0) p->pf_Velocity.get()[bad] = 3.2e38f;
    p->ul_Flags = 0;
    p->ast_Impulses[0] = {2.0f, 2.0f, 1.0f};
    p->uc_NbImpulses = 1;
    MDF_WaterPatch_Step(surface, p, {});
    const float* h = p->pf_Height.get();
    const float* v = p->pf_Velocity.get();
    if (bad < 0) {
      EXPECT_FALSE(p->ul_Flags & MDF_C_WaterPatch_Still);
      EXPECT_EQ(h[first], 3.2e38f);
      EXPECT_EQ(h[last], 3.2e38f);
      continue;
    }
    EXPECT_TRUE(p->ul_Flags & MDF_C_WaterPatch_Still);
    for (i32 i = 0; i < n; ++i) {
      ASSERT_EQ(h[i], 0.0f) << i;
      ASSERT_EQ(v[i], 0.0f) << i;
    }
  }
}

}  // namespace mdf_water_surface_test
