// Ribbon trails (type 12): allocation once the three sizes are set, one
// cross-section per frame in the script's frame of axes (or the head
// rewritten in place when the frame hardly moved), the strips between
// cross-sections with their texture rows, the fade of the oldest ones, the
// cut, and the setters' refusal of sizes and indices out of range.
#include "effects/gfx/gfx_trail.h"
#include "light_fixture.h"
#include "base/system/exception.h"

namespace trail_test {

using namespace light_test;

namespace {

class Trail : public LightTest {
 protected:
  // A trail of two sources joined by one edge, sized and started.
  u16 MakeTrail(i32 sections, float minStep) {
    const u16 k = Make(12);
    SetI(k, 12100, 2);
    SetI(k, 12101, 1);
    SetI(k, 12102, sections);
    SetI(k, 12104, 0);
    SetV(k, 12200, -1, 0, 0);
    SetI(k, 12109, static_cast<i32>(0xFF102030u));
    SetI(k, 12104, 1);
    SetV(k, 12200, 1, 0, 0);
    SetI(k, 12109, static_cast<i32>(0xFF102030u));
    SetI(k, 12105, 0);
    SetI(k, 12106, 0);
    SetI(k, 12107, 1);
    SetF(k, 12001, 0.0f);
    SetF(k, 12002, 1.0f);
    SetV(k, 12203, 1, 0, 0);
    SetV(k, 12204, 0, 1, 0);
    SetV(k, 12205, 0, 0, 1);
    SetV(k, 12206, 0, 10, 0);
    SetF(k, 12004, minStep);
    SetI(k, 12103, 1);
    return k;
  }
  GFX_tdst_Trail* T(u16 k) { return Data<GFX_tdst_Trail>(k); }
  i32 Present(u16 k) {
    i32 n = 0;
    for (i32 s = 0; s < T(k)->l_NbSections; ++s) n += T(k)->dl_Sections[s] != 0;
    return n;
  }
};

TEST_F(Trail, AllocatesOnceAllThreeSizesAreSet) {
  const u16 k = Make(12);
  SetI(k, 12100, 3);
  SetI(k, 12101, 2);
  EXPECT_FALSE(T(k)->b_Ready);
  EXPECT_TRUE(Frame(0.02f).empty());
  SetI(k, 12102, 5);
  EXPECT_TRUE(T(k)->b_Ready);
  EXPECT_EQ(T(k)->l_NbRows, 4);
  // Sizes are fixed from then on.
  SetI(k, 12100, 50);
  SetI(k, 12102, 500);
  EXPECT_EQ(T(k)->l_NbSources, 3);
  EXPECT_EQ(T(k)->l_NbSections, 5);
  // The getters give nothing for the setter's ids.
  EXPECT_EQ(GFX_GetIntParam(list_, k, 12100), 0);
  EXPECT_EQ(GFX_GetFloatParam(list_, k, 12000), 0.0f);
  EXPECT_EQ(GFX_GetVectorParam(list_, k, 12206), nullptr);
}

TEST_F(Trail, WaitsForWhicheverSizeIsSetLast) {
  const i32 ids[3] = {12100, 12101, 12102};  // sources, edges, sections
  for (int last = 0; last < 3; ++last) {
    SCOPED_TRACE(last);
    const u16 k = Make(12);
    for (int i = 0; i < 3; ++i)
      if (i != last) SetI(k, ids[i], 2 + i);
    EXPECT_FALSE(T(k)->b_Ready);
    SetI(k, ids[last], 2 + last);
    EXPECT_TRUE(T(k)->b_Ready);
    EXPECT_EQ(T(k)->l_NbSources, 2);
    EXPECT_EQ(T(k)->l_NbEdges, 3);
    EXPECT_EQ(T(k)->l_NbSections, 4);
  }
}

TEST_F(Trail, RefusesSizesAndIndicesOutOfRange) {
  const u16 k = Make(12);
  // Sizes below 1 are refused (a zero section count never allocates).
  SetI(k, 12100, -4);
  SetI(k, 12102, 0);
  SetI(k, 12101, 1);
  EXPECT_EQ(T(k)->l_NbSources, 0);
  EXPECT_EQ(T(k)->l_NbSections, 0);
  EXPECT_FALSE(T(k)->b_Ready);
  SetI(k, 12100, 2);
  SetI(k, 12102, 3);
  ASSERT_TRUE(T(k)->b_Ready);
  for (i32 rows : {0, -1}) {
    SetI(k, 12111, rows);
    EXPECT_EQ(T(k)->l_NbRows, 4) << rows;
  }
  // Per-source and per-edge values with the index out of range go nowhere.
  const struct {
    i32 source, edge;
  } outside[] = {{2, 1}, {-1, -1}, {1000000, 7}};
  for (const auto& o : outside) {
    SetI(k, 12104, o.source);
    SetI(k, 12105, o.edge);
    SetI(k, 12109, 5);
    SetI(k, 12110, 5);
    SetF(k, 12003, 5);
    SetV(k, 12200, 5, 5, 5);
    SetV(k, 12207, 5, 5, 5);
    SetI(k, 12106, 1);
    SetF(k, 12001, 5);
  }
  for (i32 j = 0; j < 2; ++j) {
    EXPECT_EQ(T(k)->dst_Sources[j].ul_Color, 0u);
    EXPECT_EQ(T(k)->dst_Sources[j].f_Floor, 0.0f);
    EXPECT_EQ(T(k)->dst_Sources[j].st_Offset.x, 0.0f);
  }
  EXPECT_EQ(T(k)->dst_Edges[0].uw_A, 0);
  EXPECT_EQ(T(k)->dst_Edges[0].f_V0, 0.0f);
  // The source index and the edge index are kept apart.
  SetI(k, 12105, 0);
  SetI(k, 12104, 1);
  SetF(k, 12001, 0.25f);
  EXPECT_EQ(T(k)->l_CurEdge, 0);
  EXPECT_EQ(T(k)->dst_Edges[0].f_V0, 0.25f);
  // Edge ends past the sources are refused, in range they are kept (16 bits).
  SetI(k, 12105, 0);
  SetI(k, 12107, 2);
  EXPECT_EQ(T(k)->dst_Edges[0].uw_B, 0);
  SetI(k, 12107, 0x10001);
  EXPECT_EQ(T(k)->dst_Edges[0].uw_B, 1);
}

TEST_F(Trail, PointArraySizeIsWorkedOutIn64Bits) {
  const u16 k = Make(12);
  SetI(k, 12100, 100000);
  SetI(k, 12101, 1);
  EXPECT_THROW(SetI(k, 12102, 100000), zor::MemoryException);
}

TEST_F(Trail, CountsBeyondTheSharedGeometryAreNotDrawn) {
  // 70000 cross-sections of one source, 70000 edges: some 10^10 triangles
  // when every cross-section is present.
  const u16 k = Make(12);
  SetI(k, 12100, 1);
  SetI(k, 12101, 70000);
  SetI(k, 12102, 70000);
  ASSERT_TRUE(T(k)->b_Ready);
  for (i32 s = 0; s < 70000; ++s) T(k)->dl_Sections[s] = 1;
  EXPECT_TRUE(Frame(0.0f).empty());
  // Rows so many that their UVs do not fit: nothing either.
  const u16 r = MakeTrail(4, 0.0f);
  Frame(0.02f);
  SetI(r, 12111, 0x7FFFFFFF);
  EXPECT_TRUE(Frame(0.02f).empty());
  SetI(r, 12111, 4);
  EXPECT_EQ(Frame(0.02f).size(), 1u);
  GFX_Remove(&list_, k);
}

TEST_F(Trail, ZeroMinStepAddsACrossSectionEveryFrame) {
  const u16 k = MakeTrail(8, 0.0f);
  for (i32 frame = 1; frame <= 6; ++frame) {
    const auto d = Frame(0.02f);
    ASSERT_EQ(d.size(), 1u) << frame;
    // frame + 1 cross-sections (the started one and one per frame), two
    // triangles per pair.
    EXPECT_EQ(Present(k), frame + 1);
    EXPECT_EQ(d[0].tris.size(), 2u * frame) << frame;
    EXPECT_EQ(d[0].points.size(), 2u * (frame + 1)) << frame;
  }
  // The ring never joins the newest to the oldest.
  for (i32 frame = 0; frame < 10; ++frame) Frame(0.02f);
  EXPECT_EQ(Present(k), 7);
}

TEST_F(Trail, LargeMinStepRewritesTheHeadInPlace) {
  const u16 k = MakeTrail(8, 100.0f);
  for (i32 frame = 1; frame <= 5; ++frame) {
    const auto d = Frame(0.02f);
    ASSERT_EQ(d.size(), 1u);
    EXPECT_EQ(Present(k), 2) << frame;
    EXPECT_EQ(d[0].tris.size(), 2u) << frame;
  }
  // A frame of axes that moves far enough lays down a new one.
  SetV(k, 12206, 0, 400, 0);
  Frame(0.02f);
  Frame(0.02f);
  EXPECT_EQ(Present(k), 3);
}

TEST_F(Trail, OneEdgeGivesTwoTrianglesPerPairWithTheirTextureRows) {
  MakeTrail(8, 0.0f);
  const auto d = Frame(0.02f);
  ASSERT_EQ(d.size(), 1u);
  // Entries 0 and 1 present: points 0-1 and 2-3. Entry 0 has no present
  // predecessor (UV base moves by 2S = 2), entry 1 joins 0.
  ASSERT_EQ(d[0].tris.size(), 2u);
  EXPECT_EQ(d[0].tris[0], (std::array<int, 6>{2, 3, 1, 4, 5, 3}));
  EXPECT_EQ(d[0].tris[1], (std::array<int, 6>{1, 0, 2, 3, 2, 4}));
  // Rows 0 to 4: u = 1 - i/4, v from the edge.
  ASSERT_EQ(d[0].uvs.size(), 10u);
  for (int i = 0; i <= 4; ++i) {
    EXPECT_FLOAT_EQ(d[0].uvs[2 * i][0], 1.0f - i / 4.0f);
    EXPECT_EQ(d[0].uvs[2 * i][1], 0.0f);
    EXPECT_EQ(d[0].uvs[2 * i + 1][1], 1.0f);
  }
  EXPECT_EQ(d[0].drawMask, (0x123u & ~0x100u) | 0x800u);
  // The texture repeats every 4 ring positions: UV bases 0, 2, 4, 6, then 0.
  for (int i = 0; i < 4; ++i) Frame(0.02f);
  const auto e = Frame(0.02f);
  ASSERT_EQ(e.size(), 1u);
  ASSERT_EQ(e[0].tris.size(), 12u);
  const int firstUV[6] = {4, 6, 8, 2, 4, 6};  // entries 1..6: bases 2, 4, 6, 0, 2, 4
  for (int q = 0; q < 6; ++q) EXPECT_EQ(e[0].tris[2 * q][3], firstUV[q]) << q;
}

TEST_F(Trail, ZeroJitterPutsThePointAtItsTransformedOffset) {
  const u16 k = MakeTrail(4, 0.0f);
  // A turned frame of axes: x' = (0, 1, 0), y' = (-1, 0, 0), z' = (0, 0, 2).
  SetV(k, 12203, 0, 1, 0);
  SetV(k, 12204, -1, 0, 0);
  SetV(k, 12205, 0, 0, 2);
  SetV(k, 12206, 3, 4, 5);
  SetI(k, 12104, 1);
  SetV(k, 12200, 1, 2, 3);
  SetV(k, 12201, 0.5f, 0, 0);
  const auto d = Frame(0.02f);
  ASSERT_EQ(d.size(), 1u);
  // Point 1 of the new cross-section (entry 1: drawn points 2, 3).
  EXPECT_EQ(d[0].points[3].x, 3.0f - 2.0f);
  EXPECT_EQ(d[0].points[3].y, 4.0f + 1.0f);
  EXPECT_EQ(d[0].points[3].z, 5.0f + 6.0f);
  const GFX_tdst_TrailPoint& p = T(k)->dst_Points[1 * 2 + 1];
  EXPECT_EQ(p.st_Speed.y, 0.5f);
  EXPECT_EQ(p.st_Normal.z, 1.0f);
  // With jitter the offset moves by r() per axis, in x, y, z order, after
  // the six numbers of source 0 (its offset, then its speed).
  SetV(k, 12207, 1, 1, 1);
  plat::SRand(7);
  float r[9];
  for (float& x : r) x = particle_test::R01();
  plat::SRand(7);
  Frame(0.0f);
  const GFX_tdst_TrailPoint& q = T(k)->dst_Points[T(k)->l_Head * 2 + 1];
  EXPECT_FLOAT_EQ(q.st_Pos.x, 3.0f - (2.0f + r[7]));
  EXPECT_FLOAT_EQ(q.st_Pos.y, 4.0f + (1.0f + r[6]));
  EXPECT_FLOAT_EQ(q.st_Pos.z, 5.0f + 2.0f * (3.0f + r[8]));
}

TEST_F(Trail, OldestCrossSectionsFadeToZeroWithinSevenAccepted) {
  const u16 k = MakeTrail(10, 0.0f);
  Frame(0.02f);  // the first real cross-section, entry 1, alpha 0xE0
  EXPECT_EQ(T(k)->dst_Points[2].ul_Color, 0xE0102030u);
  for (i32 accepted = 1; accepted <= 7; ++accepted) {
    const auto d = Frame(0.02f);
    ASSERT_EQ(d.size(), 1u);
    EXPECT_EQ(Alpha(d[0].colors[2]), 0xE0 - 0x20 * accepted) << accepted;
  }
  // Alpha 0 stays 0.
  Frame(0.02f);
  EXPECT_EQ(Alpha(T(k)->dst_Points[2].ul_Color), 0);
}

TEST_F(Trail, CutTrailStillMovesAndDrawsButNoLongerFades) {
  const u16 k = MakeTrail(10, 0.0f);
  SetF(k, 12000, -10.0f);
  SetI(k, 12104, 0);
  SetF(k, 12003, -1000.0f);
  SetI(k, 12104, 1);
  SetF(k, 12003, -1000.0f);
  for (int i = 0; i < 3; ++i) Frame(0.02f);
  SetI(k, 12103, 0);
  const i32 present = Present(k);
  auto before = Frame(0.02f);
  ASSERT_EQ(before.size(), 1u);
  for (int i = 0; i < 4; ++i) {
    const auto d = Frame(0.1f);
    ASSERT_EQ(d.size(), 1u);
    EXPECT_EQ(Present(k), present);
    EXPECT_EQ(d[0].colors, before[0].colors);
    EXPECT_LT(d[0].points[0].z, before[0].points[0].z);
    before = d;
  }
  // Marked present again: a new strip starts.
  SetI(k, 12103, 1);
  Frame(0.02f);
  EXPECT_EQ(Present(k), present + 2);
}

TEST_F(Trail, PointsFallToTheirSourcesFloorAndDampen) {
  const u16 k = MakeTrail(4, 0.0f);
  SetF(k, 12000, -100.0f);
  SetI(k, 12104, 1);
  SetF(k, 12003, -0.5f);
  SetV(k, 12202, 0.5f, 0.25f, 0);
  SetV(k, 12201, 4, 2, 0);
  Frame(0.0f);
  // One step of 0.02 s on the point laid down last frame.
  const auto d = Frame(0.02f);
  ASSERT_EQ(d.size(), 1u);
  const GFX_tdst_TrailPoint& p = T(k)->dst_Points[1 * 2 + 1];
  EXPECT_FLOAT_EQ(p.st_Pos.x, 1.0f + 0.02f * 4.0f);
  EXPECT_FLOAT_EQ(p.st_Speed.x, 2.0f);
  EXPECT_FLOAT_EQ(p.st_Speed.y, 1.5f);
  EXPECT_FLOAT_EQ(p.st_Pos.z, -0.04f);
  // Long frames are cut into steps of 0.02 s; the floor holds.
  Frame(1.0f);
  EXPECT_EQ(p.st_Pos.z, -0.5f);
}

TEST_F(Trail, FadedOwnerHidesTheTrail) {
  const u16 k = MakeTrail(4, 0.0f);
  owner_->uc_Fade = 0;
  EXPECT_TRUE(Frame(0.02f).empty());
  EXPECT_EQ(Present(k), 2);
}

}  // namespace

}  // namespace trail_test
