// The drawing of water surfaces: patch meshes, heights over the cell's
// corners, normals, the flat quad of a still patch and the once-per-frame
// drawing.
#include <gtest/gtest.h>

#include <vector>

#include "app/app.h"
#include "base/math/math.h"
#include "base/memory/allocator.h"
#include "engine/obj/obj.h"
#include "frontend/settings/settings.h"
#include "gfx/geo/geo.h"
#include "gfx/gro/gro.h"
#include "gfx/pcrender/pc_offscreen_target.h"
#include "modifiers/mdf/mdf.h"
#include "modifiers/mdf/mdf_water.h"

namespace mdf_water_draw_test {

using V = MATH_tdst_Vector;

// Replaces the two water draw functions with recorders, so each test can draw without a renderer
// and then read what would have been drawn from g_drawn. The fixture makes an owner object with a
// water modifier, and a test builds the modifier's surface from a small grid mesh before it asks
// for a patch. From there a test either inspects the patch's geometry or normals directly, or
// draws and counts the records. The surface list, the settings pointer, the offscreen target's
// hooks and g_drawn are global, so they are reset around each test.
struct Drawn {
  const MDF_tdst_WaterPatch* quad = nullptr;
  const GRO_tdst_Geometry* strips = nullptr;
  // Filled for strips only; a quad record leaves it empty.
  std::vector<float> z;
};
std::vector<Drawn> g_drawn;

void RecordQuad(const MDF_tdst_WaterPatch* p) { g_drawn.push_back({p, nullptr, {}}); }
// The heights are copied during the call, so a record does not depend on the caller's point buffer
// afterwards.
void RecordStrips(const GRO_tdst_Geometry* g, const V* points) {
  Drawn d{nullptr, g, {}};
  for (i32 i = 0; i < g->l_NbPoints; ++i) d.z.push_back(points[i].z);
  g_drawn.push_back(d);
}

class WaterDraw : public ::testing::Test {
 protected:
  void SetUp() override {
    MATH_InitModule();
    GRO_InitTypeTable();
    MDF_InitTypes();
    MDF_gpst_WaterSurfaceList = nullptr;
    settings = new GameSettingsMgr();
    APP_gp_GameSettings = settings;
    g_drawn.clear();
    MDF_gpfn_WaterDrawQuad = RecordQuad;
    MDF_gpfn_WaterDrawStrips = RecordStrips;
    owner = OBJ_GameObject_Create(OBJ_C_IdentityFlag_BaseObject | OBJ_C_IdentityFlag_Visu);
    MATH_SetIdentityMatrix(OBJ_pst_GetAbsoluteMatrix(owner));
    modifier = MDF_CreateModifier(owner, 21, nullptr);
    // Borrowed from the modifier: it has to be fetched again whenever the modifier is recreated.
    surface = static_cast<MDF_tdst_WaterSurface*>(modifier->p_Data.get());
  }
  // The modifier goes before the meshes its surface was built from, and the global settings
  // pointer is cleared before the object behind it is deleted.
  void TearDown() override {
    MDF_Modifier_Delete(modifier);
    for (GRO_tdst_Geometry* g : geometries) GRO_GeometryFree(g);
    MDF_gpst_WaterSurfaceList = nullptr;
    PCOffscreenTarget::Get().m_Hooks = {};
    APP_gp_GameSettings = nullptr;
    delete settings;
  }
  // One cell of the given size with the given corner heights (z00 at
  // (0,0), z10 at (x1,0), z01 at (0,y1), z11 at (x1,y1)).
  MDF_tdst_WaterPatch* OneCell(float cell, float z00 = 0, float z10 = 0, float z01 = 0, float z11 = 0) {
    // Points run row by row with x fastest, so index 1 is the far end along x and index 2 the far
    // end along y. The fixture keeps the mesh and frees it in TearDown.
    GRO_tdst_Geometry* g = GRO_GeometryCreate(4, 0, 1, 0);
    V* p = g->dst_Point.get();
    p[0] = {0, 0, z00};
    p[1] = {cell, 0, z10};
    p[2] = {0, cell, z01};
    p[3] = {cell, cell, z11};
    geometries.push_back(g);
    // EXPECT rather than ASSERT, because a fatal gtest assertion can only be used in a function
    // returning void.
    EXPECT_TRUE(MDF_WaterSurface_Build(surface, g));
    return MDF_WaterSurface_Patch(surface, 0, 0);
  }

  GameSettingsMgr* settings = nullptr;
  OBJ_tdst_GameObject* owner = nullptr;
  MDF_tdst_Modifier* modifier = nullptr;
  MDF_tdst_WaterSurface* surface = nullptr;
  std::vector<GRO_tdst_Geometry*> geometries;
};

TEST_F(WaterDraw, SmallestPatchHasFourPointsAndOneStrip) {
  // The mesh leaves out the one-point border of the height field, so a 4 x 4 field gives 2 x 2
  // points.
  MDF_tdst_WaterPatch* p = OneCell(0.3f);  // W = H = 4
  ASSERT_EQ(p->uc_W, 4);
  const GRO_tdst_Geometry* g = MDF_WaterPatch_Geometry(p);
  ASSERT_NE(g, nullptr);
  EXPECT_EQ(GRO_GetTypeOf(&g->st_Header), GRO_Cl_Geometry);
  EXPECT_EQ(g->l_NbPoints, 4);
  ASSERT_EQ(g->l_NbElements, 1);
  const GRO_tdst_Strips* s = g->dst_Element.get()[0].pst_Strips.get();
  ASSERT_EQ(s->l_NbStrips, 1u);
  const GRO_tdst_Strip& strip = s->pst_Strip.get()[0];
  ASSERT_EQ(strip.l_NbVertices, 4u);
  // Point (1, c) then (0, c); the UV index is the point's.
  const u16 expected[4] = {2, 0, 3, 1};
  // With two points a row, point (r, c) has index r * 2 + c: (1, 0) is 2, (0, 0) is 0, (1, 1) is 3
  // and (0, 1) is 1.
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(strip.pst_Pairs.get()[i].uw_Point, expected[i]);
    EXPECT_EQ(strip.pst_Pairs.get()[i].uw_UV, expected[i]);
  }
  // Positions and UVs over the cell.
  EXPECT_FLOAT_EQ(g->dst_Point.get()[3].x, 0.3f);
  EXPECT_FLOAT_EQ(g->dst_Point.get()[3].y, 0.3f);
  EXPECT_FLOAT_EQ(g->dst_UV.get()[1][0], 1.0f);
  EXPECT_FLOAT_EQ(g->dst_UV.get()[2][1], 1.0f);
}

// A cell wider than tall: 7 mesh points a row (W = 9), 2 rows (H = 4).
TEST_F(WaterDraw, AWideCellHasLongRowsAndFewStrips) {
  // Built by hand because OneCell only makes square cells.
  GRO_tdst_Geometry* cell = GRO_GeometryCreate(4, 0, 1, 0);
  V* q = cell->dst_Point.get();
  q[0] = {0, 0, 0};
  q[1] = {1.0f, 0, 0};
  q[2] = {0, 0.3f, 0};
  q[3] = {1.0f, 0.3f, 0};
  geometries.push_back(cell);
  ASSERT_TRUE(MDF_WaterSurface_Build(surface, cell));
  MDF_tdst_WaterPatch* p = MDF_WaterSurface_Patch(surface, 0, 0);
  ASSERT_EQ(p->uc_W, 9);
  ASSERT_EQ(p->uc_H, 4);
  const GRO_tdst_Geometry* g = MDF_WaterPatch_Geometry(p);
  // (9 - 2) * (4 - 2) = 14 points; the two rows form a single strip that uses both of them.
  ASSERT_EQ(g->l_NbPoints, 14);
  const GRO_tdst_Strips* s = g->dst_Element.get()[0].pst_Strips.get();
  ASSERT_EQ(s->l_NbStrips, 1u);
  const GRO_tdst_Strip& strip = s->pst_Strip.get()[0];
  ASSERT_EQ(strip.l_NbVertices, 14u);
  EXPECT_EQ(strip.pst_Pairs.get()[0].uw_Point, 7);  // the second row first
  EXPECT_EQ(strip.pst_Pairs.get()[1].uw_Point, 0);
  EXPECT_EQ(strip.pst_Pairs.get()[13].uw_Point, 6);
  const V* points = g->dst_Point.get();
  EXPECT_FLOAT_EQ(points[6].x, 1.0f);  // the end of the first row
  EXPECT_FLOAT_EQ(points[6].y, 0.0f);
  EXPECT_FLOAT_EQ(points[7].x, 0.0f);  // the start of the second
  EXPECT_FLOAT_EQ(points[7].y, 0.3f);
  EXPECT_FLOAT_EQ(g->dst_UV.get()[6][0], 1.0f);
  EXPECT_FLOAT_EQ(g->dst_UV.get()[6][1], 0.0f);
  EXPECT_FLOAT_EQ(g->dst_UV.get()[7][0], 0.0f);
  EXPECT_FLOAT_EQ(g->dst_UV.get()[7][1], 1.0f);
}

TEST_F(WaterDraw, LargerPatchStripsCoverEveryPointOnce) {
  MDF_tdst_WaterPatch* p = OneCell(1.0f);  // W = H = 9: 7 x 7 points
  const GRO_tdst_Geometry* g = MDF_WaterPatch_Geometry(p);
  const GRO_tdst_Strips* s = g->dst_Element.get()[0].pst_Strips.get();
  ASSERT_EQ(g->l_NbPoints, 49);
  // Seven rows have six gaps, one strip for each, with 2 * 7 vertices.
  ASSERT_EQ(s->l_NbStrips, 6u);
  for (u32 r = 0; r < 6; ++r) {
    const GRO_tdst_Strip& st = s->pst_Strip.get()[r];
    EXPECT_EQ(st.l_NbVertices, 14u);
    EXPECT_EQ(st.pst_Pairs.get(), s->pst_Merged.get() + r * 14);  // one array, in order
    // A strip ends on the last column of its upper row: for r = 2 that is point 20.
    EXPECT_EQ(st.pst_Pairs.get()[13].uw_Point, r * 7 + 6);
  }
}

TEST_F(WaterDraw, NormalsOfAFlatFieldPointUp) {
  MDF_tdst_WaterPatch* p = OneCell(1.0f);
  std::vector<V> normals(49);
  MDF_WaterSurface_PatchNormals(p, p->pf_Height.get(), normals.data());
  for (const V& n : normals) {
    EXPECT_EQ(n.x, 0.0f);
    EXPECT_EQ(n.y, 0.0f);
    EXPECT_EQ(n.z, 1.0f);
  }
  // A bump at (row 4, column 4): the point to its left leans away from it.
  p->pf_Height.get()[4 * 9 + 4] = 1.0f;
  MDF_WaterSurface_PatchNormals(p, p->pf_Height.get(), normals.data());
  // Inner point (row, column) is normal (row - 1) * 7 + (column - 1), so (4, 3) lands at 23.
  const V& left = normals[3 * 7 + 2];  // inner point (4, 3)
  // The results are not scaled to unit length. A slope across columns shows in y and one across
  // rows in x, with opposite signs.
  EXPECT_FLOAT_EQ(left.y, -4.0f);
  const V& above = normals[2 * 7 + 3];  // inner point (3, 4)
  EXPECT_FLOAT_EQ(above.x, 4.0f);
}

TEST_F(WaterDraw, HeightsFollowTheCornersPlusTheWaves) {
  struct Case {
    float z00, z10, z01, z11;
  };
  // A level cell, a tilted plane, and a twisted cell whose two x edges slope differently.
  for (const Case& c : {Case{2, 2, 2, 2}, Case{0, 1, 2, 3}, Case{1, -1, 0.5f, 4}}) {
    g_drawn.clear();
    // Each case needs a surface built afresh from its own corners; TearDown deletes the last
    // modifier.
    MDF_Modifier_Delete(modifier);
    modifier = MDF_CreateModifier(owner, 21, nullptr);
    surface = static_cast<MDF_tdst_WaterSurface*>(modifier->p_Data.get());
    MDF_tdst_WaterPatch* p = OneCell(1.0f, c.z00, c.z10, c.z01, c.z11);
    // Without the still mark the patch is drawn as strips, which are the records that carry
    // heights.
    p->ul_Flags = 0;
    p->pf_Height.get()[3 * 9 + 5] = 0.25f;  // mesh point (2, 4)
    MDF_WaterSurface_DrawPatch(owner, surface, p, nullptr, nullptr, nullptr, nullptr);
    ASSERT_EQ(g_drawn.size(), 1u);
    const std::vector<float>& z = g_drawn[0].z;
    // In a 7 x 7 mesh the corners are points 0, 6, 42 and 48.
    EXPECT_FLOAT_EQ(z[0], c.z00);
    EXPECT_NEAR(z[6], c.z10, 1e-5f);
    EXPECT_NEAR(z[42], c.z01, 1e-5f);
    EXPECT_NEAR(z[48], c.z11, 1e-5f);
    // Two of six steps down the left edge, then four steps along x with the slope blended between
    // the two x edges. For corners 1, -1, 0.5 and 4 this is 0.8333 - 4 * 0.02778 = 0.7222, and the
    // wave lifts it to 0.9722.
    const float flat = c.z00 + 2 * (c.z01 - c.z00) / 6 + 4 * ((c.z10 - c.z00) / 6 + 2 * (((c.z11 - c.z01) / 6 - (c.z10 - c.z00) / 6) / 6));
    EXPECT_NEAR(z[2 * 7 + 4], flat + 0.25f, 1e-5f);
  }
}

TEST_F(WaterDraw, StillPatchIsOneQuadOnlyWithTheWaterPass) {
  MDF_tdst_WaterPatch* p = OneCell(1.0f);
  struct Case {
    bool option;
    u32 caps;
    u32 flags;
    bool quad;
  };
  // The quad needs the option, both capability bits and the still mark together. Each case after
  // the first takes away one of these and must fall back to strips.
  for (const Case& c : {Case{true, 0x3, MDF_C_WaterPatch_Still, true}, Case{true, 0x3, 0, false},
                        Case{false, 0x3, MDF_C_WaterPatch_Still, false}, Case{true, 0x1, MDF_C_WaterPatch_Still, false},
                        Case{true, 0x2, MDF_C_WaterPatch_Still, false}}) {
    g_drawn.clear();
    settings->m_abVideoOptions[7] = c.option;
    settings->m_Caps = c.caps;
    p->ul_Flags = c.flags;
    MDF_WaterSurface_DrawPatch(owner, surface, p, nullptr, nullptr, nullptr, nullptr);
    // Exactly one draw either way: the quad replaces the strips and is not added to them.
    ASSERT_EQ(g_drawn.size(), 1u);
    EXPECT_EQ(g_drawn[0].quad != nullptr, c.quad);
    EXPECT_EQ(g_drawn[0].strips != nullptr, !c.quad);
  }
}

TEST_F(WaterDraw, DrawsOncePerSimulatedFrameAndSkipsPatchesOutOfView) {
  GRO_tdst_Geometry* g = GRO_GeometryCreate(6, 0, 1, 0);
  // Three points a row and two rows, so two cells side by side; i = 4 gives (1, 1).
  for (i32 i = 0; i < 6; ++i) g->dst_Point.get()[i] = V{static_cast<float>(i % 3), static_cast<float>(i / 3), 0};
  geometries.push_back(g);
  MDF_WaterSurface_Draw(owner);  // no surface listed yet
  EXPECT_TRUE(g_drawn.empty());
  MDF_WaterSurface_Apply(modifier, g);  // builds two patches and simulates
  ASSERT_TRUE(surface->b_Simulated);
  // Marked after Apply, so the surface still counts as simulated and only one of its two patches
  // is left to draw.
  MDF_WaterSurface_Patch(surface, 0, 1)->ul_Flags |= MDF_C_WaterPatch_OutOfView;
  MDF_WaterSurface_Draw(owner);
  EXPECT_EQ(g_drawn.size(), 1u);
  MDF_WaterSurface_Draw(owner);  // already drawn
  EXPECT_EQ(g_drawn.size(), 1u);
  // The water pass clears the drawn mark so that the scene draws it again.
  ASSERT_NE(PCOffscreenTarget::Get().m_Hooks.pfn_ClearDrawn, nullptr);
  // Without this call the next draw would add nothing, as the repeated draw above shows.
  PCOffscreenTarget::Get().m_Hooks.pfn_ClearDrawn(owner);
  PCOffscreenTarget::Get().m_Hooks.pfn_Draw(owner);
  EXPECT_EQ(g_drawn.size(), 2u);
  // Compares addresses: the hook hands out the surface's own matrix, not a copy.
  EXPECT_EQ(PCOffscreenTarget::Get().m_Hooks.pfn_Matrix(owner), &surface->st_Matrix);
  // After the frame reset it was not simulated: nothing.
  MDF_WaterSurface_FrameReset();
  MDF_WaterSurface_Draw(owner);
  EXPECT_EQ(g_drawn.size(), 2u);
}

}  // namespace mdf_water_draw_test
