// Frame mask (type 14), iris shutter (15), camera streak (8) and screen grid
// (7): their geometry in screen pixels, their timing and their ends.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>

#include "effects/gfx/gfx_overlays.h"
#include "overlay_fixture.h"

namespace screen_shapes_test {

using namespace overlay_test;

// Drawing flags during an overlay draw: the default 0x123 without 0x20 and
// 0x100, with 0x800.
constexpr u32 kDrawMask = 0x803;

bool At(const Drawn& d, u32 i, float x, float y, float depth, float eps = 1e-3f) {
  return Near(Scr(d.points[i]), {x, y, depth}, eps);
}

// ---------------------------------------------------------------------------
// Frame mask.

class FrameMask : public OverlayTest {
 protected:
  u16 Mask(u32 flags, float x0, float y0, float x1, float y1) {
    const u16 key = Make(14);
    SetI(key, 14100, static_cast<i32>(flags));
    SetI(key, 14101, 0x11223344);
    SetI(key, 14102, 0x55667788);
    const float v[4] = {x0, y0, x1, y1};
    for (int i = 0; i < 4; ++i) SetF(key, 14000 + i, v[i]);
    return key;
  }
  GFX_tdst_FrameMask* M(u16 key) { return Data<GFX_tdst_FrameMask>(key); }
  // The triangles were written within their room: the end mark after the
  // shared element's last triangle is still there.
  static bool EndMarkKept() {
    const GRO_tdst_Element& e = GFX_gpst_SharedGeometry->dst_Element.get()[0];
    return e.dst_Triangle.get()[GFX_gaul_MaxTriangles[0]].ul_Flags == GRO_Cul_Triangle_EndMark;
  }
  // The inner window corners (points 4 and 6) of a band draw.
  static void ExpectWindow(const Drawn& d, float x0, float y0, float x1, float y1) {
    EXPECT_TRUE(At(d, 4, x0, y0, 0.1f)) << Scr(d.points[4]).x << " " << Scr(d.points[4]).y;
    EXPECT_TRUE(At(d, 6, x1, y1, 0.1f)) << Scr(d.points[6]).x << " " << Scr(d.points[6]).y;
  }
};

TEST_F(FrameMask, BandsCoverTheViewportOutsideTheWindow) {
  const u16 key = Mask(0, 100, 120, 300, 400);
  auto d = Frame(0.1f);
  ASSERT_EQ(d.size(), 1u);
  ASSERT_EQ(d[0].points.size(), 12u);
  ASSERT_EQ(d[0].tris.size(), 8u);
  ASSERT_EQ(d[0].uvs.size(), 4u);
  const float xy[12][2] = {{L, T},     {R, T},     {R, B},   {L, B},   {100, 120}, {300, 120},
                           {300, 400}, {100, 400}, {100, T}, {300, T}, {300, B},   {100, B}};
  for (u32 i = 0; i < 12; ++i) {
    EXPECT_TRUE(At(d[0], i, xy[i][0], xy[i][1], 0.1f)) << i;
    EXPECT_EQ(d[0].colors[i], 0x11223344u);
  }
  // Left band (0, 8, 11, 3) as (0, 8, 11) and (11, 3, 0); the bottom band last.
  EXPECT_EQ(d[0].tris[0], (std::array<int, 6>{0, 8, 11, 0, 1, 2}));
  EXPECT_EQ(d[0].tris[1], (std::array<int, 6>{11, 3, 0, 2, 3, 0}));
  EXPECT_EQ(d[0].tris[7], (std::array<int, 6>{10, 11, 7, 2, 3, 0}));
  EXPECT_TRUE(EndMarkKept());
  EXPECT_EQ(d[0].material, 0);
  EXPECT_EQ(d[0].drawMask, kDrawMask);
  EXPECT_EQ(dd_->ul_CurrentDrawMask & 0x920u, 0x120u);  // given back
  EXPECT_EQ(M(key)->f_Clock, 0.0f);
}

TEST_F(FrameMask, FractionsAreConvertedBeforeTheCentredSize) {
  struct Case {
    u32 flags;
    float in[4];
    float out[4];
  };
  const Case cases[] = {
      // Fractions of the viewport.
      {0x2, {0.25f, 0.5f, 0.75f, 1.0f}, {170, 260, 490, 500}},
      // Width 200 and height 100, centred.
      {0x1, {200, 100, 0, 0}, {230, 210, 430, 310}},
      // Both: 0.5 and 0.25 become 330 and 140, then width and height.
      {0x3, {0.5f, 0.25f, 0, 0}, {165, 190, 495, 330}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.flags);
    const u16 key = Mask(c.flags, c.in[0], c.in[1], c.in[2], c.in[3]);
    auto d = Frame(0.1f);
    ASSERT_EQ(d.size(), 1u);
    ExpectWindow(d[0], c.out[0], c.out[1], c.out[2], c.out[3]);
    EXPECT_EQ(M(key)->ul_Flags, 0u);
    EXPECT_FLOAT_EQ(M(key)->f_X0, c.out[0]);
    EXPECT_FLOAT_EQ(M(key)->f_Y1, c.out[3]);
    // Converted once only.
    d = Frame(0.1f);
    ExpectWindow(d[0], c.out[0], c.out[1], c.out[2], c.out[3]);
    GFX_Remove(&list_, key);
  }
}

TEST_F(FrameMask, ClosesInAfterTheDelayAndOpensOut) {
  const u16 key = Mask(0x100, 110, 220, 550, 400);
  SetF(key, 14004, 1.0f);  // delay
  SetF(key, 14005, 1.0f);  // in
  SetF(key, 14006, 2.0f);  // out
  EXPECT_TRUE(Frame(0.5f).empty());  // still waiting
  auto d = Frame(1.0f);              // halfway in
  ASSERT_EQ(d.size(), 1u);
  ExpectWindow(d[0], 60, 120, 600, 450);
  d = Frame(1.0f);  // closed: the clock starts again
  ExpectWindow(d[0], 110, 220, 550, 400);
  EXPECT_EQ(M(key)->ul_Flags, 0u);
  EXPECT_EQ(M(key)->f_Clock, 0.0f);
  SetI(key, 14100, 0x200);
  d = Frame(1.0f);  // halfway out
  ExpectWindow(d[0], 60, 120, 600, 450);
  EXPECT_TRUE(Frame(1.0f).empty());
  EXPECT_TRUE(Ended(key));
}

TEST_F(FrameMask, OpeningOutTakesTheClockReachedAndEndsAtOnceWithoutTime) {
  // 0x200 set while closing in: the clock goes on from 0.5 s.
  u16 key = Mask(0x100, 110, 220, 550, 400);
  SetF(key, 14005, 2.0f);
  SetF(key, 14006, 2.0f);
  auto d = Frame(0.5f);
  ExpectWindow(d[0], 35, 70, 625, 475);  // a quarter closed
  SetI(key, 14100, 0x300);
  d = Frame(0.5f);
  ASSERT_EQ(d.size(), 1u);
  ExpectWindow(d[0], 60, 120, 600, 450);  // 1 - 1.0 / 2
  // An opening with no time ends at its first frame.
  GFX_Remove(&list_, key);
  key = Mask(0x200, 110, 220, 550, 400);
  EXPECT_TRUE(Frame(0.0f).empty());
  EXPECT_TRUE(Ended(key));
}

TEST_F(FrameMask, BracketsSitInTheWindowCorners) {
  const u16 key = Mask(0x10, 100, 120, 300, 400);
  const float p[5] = {5, 6, 40, 30, 4};  // inset x, y, arm x, y, thickness
  for (int i = 0; i < 5; ++i) SetF(key, 14007 + i, p[i]);
  auto d = Frame(0.1f);
  ASSERT_EQ(d.size(), 2u);
  const Drawn& b = d[1];
  ASSERT_EQ(b.points.size(), 24u);
  ASSERT_EQ(b.tris.size(), 16u);
  ASSERT_EQ(b.uvs.size(), 4u);
  struct Corner {
    float cx, cy, sx, sy;
  };
  const Corner corners[4] = {{105, 126, 1, 1}, {295, 126, -1, 1}, {295, 394, -1, -1}, {105, 394, 1, -1}};
  for (u32 k = 0; k < 4; ++k) {
    SCOPED_TRACE(k);
    const Corner& c = corners[k];
    const float xy[6][2] = {{c.cx, c.cy},
                            {c.cx + 40 * c.sx, c.cy},
                            {c.cx + 40 * c.sx, c.cy + 4 * c.sy},
                            {c.cx + 4 * c.sx, c.cy + 4 * c.sy},
                            {c.cx + 4 * c.sx, c.cy + 30 * c.sy},
                            {c.cx, c.cy + 30 * c.sy}};
    for (u32 i = 0; i < 6; ++i) {
      EXPECT_TRUE(At(b, 6 * k + i, xy[i][0], xy[i][1], 0.1f)) << i;
      EXPECT_EQ(b.colors[6 * k + i], 0x55667788u);
    }
    const int o = static_cast<int>(6 * k);
    EXPECT_EQ(b.tris[4 * k], (std::array<int, 6>{o, o + 1, o + 3, 0, 0, 0}));
    EXPECT_EQ(b.tris[4 * k + 3], (std::array<int, 6>{o + 3, o + 4, o + 5, 0, 0, 0}));
  }
  for (const auto& t : b.tris)
    for (int i = 3; i < 6; ++i) EXPECT_LT(t[i], 4);
  EXPECT_EQ(b.drawMask, kDrawMask);
  EXPECT_TRUE(EndMarkKept());
}

// ---------------------------------------------------------------------------
// Iris.

class Iris : public OverlayTest {
 protected:
  u16 Shutter(float a, float b, float c, float d) {
    const u16 key = Make(15);
    const float p[4] = {a, b, c, d};
    for (int i = 0; i < 4; ++i) SetF(key, 15000 + i, p[i]);
    SetI(key, 15100, static_cast<i32>(0xFF0000FFu));
    return key;
  }
  static constexpr float kCx = 330, kCy = 260, kF = 400;  // centre, half diagonal
  static float Dist(const MATH_tdst_Vector& w) {
    const MATH_tdst_Vector s = Scr(w);
    return std::hypot(s.x - kCx, s.y - kCy);
  }
};

TEST_F(Iris, OpenBladesLieOutsideTheCornerCircleAndClosedOnesReachTheCentre) {
  MATH_InitModule();
  // Open: every corner at least F from the centre, the hinge on the circle.
  u16 key = Shutter(10, 1, 1, 1);
  auto d = Frame(0.5f);
  ASSERT_EQ(d.size(), 1u);
  ASSERT_EQ(d[0].points.size(), 32u);
  ASSERT_EQ(d[0].tris.size(), 16u);
  for (u32 i = 0; i < 32; ++i) {
    EXPECT_GE(Dist(d[0].points[i]), kF - 2.0f) << i;
    EXPECT_EQ(d[0].colors[i], 0xFF0000FFu);
    EXPECT_NEAR(Scr(d[0].points[i]).z, 0.055f, 1e-6f);
  }
  for (u32 j = 0; j < 8; ++j) EXPECT_NEAR(Dist(d[0].points[4 * j]), kF, 2.0f) << j;
  EXPECT_EQ(d[0].tris[1], (std::array<int, 6>{2, 3, 0, 2, 3, 0}));
  EXPECT_EQ(d[0].drawMask, kDrawMask);
  GFX_Remove(&list_, key);
  // Closed: each blade turned a quarter, its fourth corner at the centre.
  key = Shutter(0, 0, 10, 1);
  d = Frame(0.5f);
  ASSERT_EQ(d.size(), 1u);
  for (u32 j = 0; j < 8; ++j) {
    EXPECT_NEAR(Dist(d[0].points[4 * j]), kF, 2.0f) << j;
    EXPECT_LT(Dist(d[0].points[4 * j + 3]), 4.0f) << j;
  }
}

TEST_F(Iris, PhasesAdvanceBeforeTheWalkAndEndTheEffect) {
  // All durations 0: the first frame already ends it.
  u16 key = Shutter(0, 0, 0, 0);
  EXPECT_TRUE(Frame(0.1f).empty());
  EXPECT_TRUE(Ended(key));
  // Halfway through the closing the blades are turned by an eighth turn, so
  // the fourth corner is F * sqrt(2 - sqrt 2) from the centre; past the four
  // phases nothing is drawn.
  key = Shutter(1, 2, 1, 1);
  auto d = Frame(2.0f);
  ASSERT_EQ(d.size(), 1u);
  const float half = Dist(d[0].points[3]);
  EXPECT_NEAR(half, kF * std::sqrt(2.0f - std::sqrt(2.0f)), 4.0f);
  EXPECT_EQ(Frame(3.0f).size(), 1u);  // t = 5 is the last moment of the opening
  EXPECT_EQ(Frame(0.01f).size(), 0u);
  EXPECT_TRUE(Ended(key));
}

// ---------------------------------------------------------------------------
// Camera streak.

class Streak : public OverlayTest {
 protected:
  void MoveCamera(float x) {
    dd_->st_Camera.st_Matrix.T = {x, 0, 0};
    dd_->st_Camera.st_InverseMatrix.T = {-x, 0, 0};
  }
  u16 At(float x, float y, float z) {
    const u16 key = Make(8);
    SetV(key, 8200, x, y, z);
    return key;
  }
};

TEST_F(Streak, DefaultsAndFields) {
  const u16 key = Make(8);
  auto* s = Data<GFX_tdst_CameraStreak>(key);
  EXPECT_EQ(s->f_Life, 1.0f);
  EXPECT_EQ(s->f_Width, 1.0f);
  EXPECT_EQ(s->ul_Color, 0xFFFFFFFFu);
  EXPECT_EQ(std::bit_cast<u32>(s->st_PrevView.x), 0xFFFFFFFFu);
  SetF(key, 8001, 7.0f);
  EXPECT_EQ(s->st_Pos.y, 7.0f);
  SetI(key, 8100, 0x12345678);
  EXPECT_EQ(s->ul_Color, 0x12345678u);
}

TEST_F(Streak, FirstFrameRecordsThenTheMovedCameraSmearsThePoint) {
  const u16 key = At(0, 0, 5);
  SetF(key, 8004, 2.0f);
  EXPECT_TRUE(Frame(0.1f).empty());
  EXPECT_TRUE(Near(Data<GFX_tdst_CameraStreak>(key)->st_PrevView, {0, 0, 5}));
  MoveCamera(1.0f);
  auto d = Frame(0.1f);
  ASSERT_EQ(d.size(), 1u);
  ASSERT_EQ(d[0].points.size(), 4u);
  // Seen from (1, 0, 0) the point was at (1, 0, 5); the side is +-y by half
  // the width.
  EXPECT_TRUE(Near(d[0].points[0], {0, 1, 5}));
  EXPECT_TRUE(Near(d[0].points[1], {1, 1, 5}));
  EXPECT_TRUE(Near(d[0].points[2], {1, -1, 5}));
  EXPECT_TRUE(Near(d[0].points[3], {0, -1, 5}));
  EXPECT_EQ(d[0].tris[0], (std::array<int, 6>{0, 1, 2, 0, 1, 2}));
  EXPECT_EQ(d[0].tris[1], (std::array<int, 6>{2, 3, 0, 2, 3, 0}));
  EXPECT_EQ(d[0].colors[2], 0xFFFFFFFFu);
  EXPECT_EQ(d[0].drawMask, kDrawMask);
  // The view point is kept for the next frame; the streak goes on.
  EXPECT_TRUE(Near(Data<GFX_tdst_CameraStreak>(key)->st_PrevView, {-1, 0, 5}));
  EXPECT_FALSE(Ended(key));
  // A small move still gives a side of the full width.
  MoveCamera(1.01f);
  d = Frame(0.1f);
  ASSERT_EQ(d.size(), 1u);
  EXPECT_TRUE(Near(d[0].points[1], {0.01f, 1, 5}, 1e-4f));
  EXPECT_TRUE(Near(d[0].points[2], {0.01f, -1, 5}, 1e-4f));
}

TEST_F(Streak, EndsAndEmptyFrames) {
  // A still camera: no side direction, nothing drawn, no NaN, still running.
  u16 key = At(0, 0, 5);
  Frame(0.1f);
  EXPECT_TRUE(Frame(0.1f).empty());
  EXPECT_FALSE(Ended(key));
  // Seen end-on: the point moves along the line of sight.
  GFX_Remove(&list_, key);
  key = At(0, 0, 5);
  Frame(0.1f);
  SetV(key, 8200, 0, 0, 6);
  EXPECT_TRUE(Frame(0.1f).empty());
  EXPECT_FALSE(Ended(key));
  // Behind the camera in the previous frame: the end.
  GFX_Remove(&list_, key);
  key = At(0, 0, -5);
  Frame(0.1f);
  MoveCamera(1.0f);
  EXPECT_TRUE(Frame(0.1f).empty());
  EXPECT_TRUE(Ended(key));
  // The life runs out.
  GFX_Remove(&list_, key);
  MoveCamera(0.0f);
  key = At(0, 0, 5);
  SetF(key, 8003, 0.25f);
  Frame(0.2f);
  EXPECT_FALSE(Ended(key));
  Frame(0.1f);
  EXPECT_TRUE(Ended(key));
}

// ---------------------------------------------------------------------------
// Grid.

class Grid : public OverlayTest {
 protected:
  GFX_tdst_Grid* G(u16 key) { return Data<GFX_tdst_Grid>(key); }
};

TEST_F(Grid, DefaultsAndTheVectorSetter) {
  const u16 key = Make(7);
  GFX_tdst_Grid* g = G(key);
  EXPECT_EQ(g->uc_NbRows, 8);
  EXPECT_EQ(g->uc_NbColumns, 8);
  EXPECT_EQ(g->aul_Palette[7], 0xFFFFFFFFu);
  EXPECT_EQ(g->af_RowHeight[0], 0.1f);
  EXPECT_EQ(g->af_ColumnWidth[7], 0.1f);

  struct Size {
    i32 id;
    float index, value;
    float expect[8];
  };
  const float d = 0.1f;
  const Size sizes[] = {
      {7201, 3, 0.2f, {d, d, d, 0.2f, d, d, d, d}},
      {7201, -1, 0.3f, {0.3f, 0.3f, 0.3f, 0.3f, 0.3f, 0.3f, 0.3f, 0.3f}},
      {7201, -2, 0.4f, {d, d, d, d, d, d, d, d}},
      {7201, 8, 0.4f, {d, d, d, d, d, d, d, d}},
      {7202, 7.9f, 0.5f, {d, d, d, d, d, d, d, 0.5f}},
      {7202, -1, 0.05f, {0.05f, 0.05f, 0.05f, 0.05f, 0.05f, 0.05f, 0.05f, 0.05f}},
  };
  for (const Size& s : sizes) {
    SCOPED_TRACE(s.id * 100 + s.index);
    const u16 k = Make(7);
    SetV(k, s.id, s.index, s.value, 0);
    const float* got = s.id == 7201 ? G(k)->af_RowHeight : G(k)->af_ColumnWidth;
    const float* other = s.id == 7201 ? G(k)->af_ColumnWidth : G(k)->af_RowHeight;
    for (int i = 0; i < 8; ++i) {
      EXPECT_EQ(got[i], s.expect[i]) << i;
      EXPECT_EQ(other[i], d);
    }
    GFX_Remove(&list_, k);
  }

  struct Cell {
    float row, column, index;
    u8 expect;  // at (1, 2)
  };
  const Cell cells[] = {{1, 2, 5, 5}, {1, 2, 9.7f, 1}, {1, 2, -1, 7}, {1.5f, 2.9f, 3, 3},
                        {8, 2, 5, 0}, {1, -1, 5, 0},   {-1, 2, 5, 0}};
  for (const Cell& c : cells) {
    SCOPED_TRACE(c.index);
    const u16 k = Make(7);
    SetV(k, 7203, c.row, c.column, c.index);
    EXPECT_EQ(G(k)->auc_Cell[1][2], c.expect);
    u32 sum = 0;
    for (auto& row : G(k)->auc_Cell)
      for (u8 v : row) sum += v;
    EXPECT_EQ(sum, c.expect);  // no other cell changed
    GFX_Remove(&list_, k);
  }
  // 7200 is the origin and depth; 7100 to 7110 plain fields.
  SetV(key, 7200, 0.1f, 0.2f, 0.5f);
  EXPECT_EQ(g->f_OriginY, 0.2f);
  EXPECT_EQ(g->f_Depth, 0.5f);
  SetI(key, 7100, 0x1234);
  SetI(key, 7101, 3);
  SetI(key, 7103, 0x600DF00D);
  SetI(key, 7110, 0x0BADF00D);
  EXPECT_EQ(g->aul_Palette[0], 0x600DF00Du);
  EXPECT_EQ(g->uw_Data, 0x1234);
  EXPECT_EQ(g->uc_NbRows, 3);
  EXPECT_EQ(g->aul_Palette[7], 0x0BADF00Du);
}

TEST_F(Grid, CellsArePlacedInRowsAndColumnsWithTheirPaletteColour) {
  const u16 key = Make(7);
  SetI(key, 7101, 2);
  SetI(key, 7102, 3);
  SetV(key, 7200, 0.125f, 0.25f, 0.5f);
  SetV(key, 7201, 1, 0.5f, 0);
  SetV(key, 7202, 0, 0.25f, 0);
  SetV(key, 7203, 0, 1, 3);
  SetV(key, 7203, 1, 2, 3);
  SetV(key, 7203, 1, 0, 6);
  SetI(key, 7103 + 3, static_cast<i32>(0xFF00FF00u));
  SetI(key, 7103 + 6, static_cast<i32>(0xFF0000FFu));
  auto d = Frame(0.1f);
  ASSERT_EQ(d.size(), 1u);
  ASSERT_EQ(d[0].points.size(), 24u);
  ASSERT_EQ(d[0].tris.size(), 12u);
  // Columns 160, 80, 64 px wide from x = 90; rows 48 and 240 px high from y = 140.
  const float xs[4] = {90, 250, 314, 378}, ys[3] = {140, 188, 428};
  const u32 color[2][3] = {{0xFFFFFFFFu, 0xFF00FF00u, 0xFFFFFFFFu}, {0xFF0000FFu, 0xFFFFFFFFu, 0xFF00FF00u}};
  for (u32 r = 0; r < 2; ++r)
    for (u32 c = 0; c < 3; ++c) {
      const u32 q = 3 * r + c, b = 4 * q;
      SCOPED_TRACE(q);
      EXPECT_TRUE(At(d[0], b, xs[c], ys[r], 0.5f));
      EXPECT_TRUE(At(d[0], b + 1, xs[c + 1], ys[r], 0.5f));
      EXPECT_TRUE(At(d[0], b + 2, xs[c + 1], ys[r + 1], 0.5f));
      EXPECT_TRUE(At(d[0], b + 3, xs[c], ys[r + 1], 0.5f));
      for (u32 i = 0; i < 4; ++i) EXPECT_EQ(d[0].colors[b + i], color[r][c]);
      const int o = static_cast<int>(b);
      EXPECT_EQ(d[0].tris[2 * q + 1], (std::array<int, 6>{o + 2, o + 3, o, 2, 3, 0}));
    }
  EXPECT_EQ(d[0].drawMask, kDrawMask);
  EXPECT_EQ(d[0].material, 0);
  // A new palette colour recolours every cell that uses it.
  SetI(key, 7103 + 3, static_cast<i32>(0xFF123456u));
  d = Frame(0.1f);
  EXPECT_EQ(d[0].colors[4], 0xFF123456u);
  EXPECT_EQ(d[0].colors[20], 0xFF123456u);
  EXPECT_EQ(d[0].colors[12], 0xFF0000FFu);
  EXPECT_FALSE(Ended(key));
}

TEST_F(Grid, CountsAreLimitedToTheEightOfTheArrays) {
  struct Case {
    i32 rows, columns;
    size_t cells;
  };
  const Case cases[] = {{9, 9, 64}, {9, 2, 16}, {127, 127, 64}, {0, 8, 0}, {8, 0, 0}, {-1, 8, 0}, {-128, -128, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rows * 1000 + c.columns);
    const u16 key = Make(7);
    SetI(key, 7101, c.rows);
    SetI(key, 7102, c.columns);
    auto d = Frame(0.1f);
    if (c.cells == 0) {
      EXPECT_TRUE(d.empty());
    } else {
      ASSERT_EQ(d.size(), 1u);
      EXPECT_EQ(d[0].points.size(), 4 * c.cells);
    }
    EXPECT_FALSE(Ended(key));
    GFX_Remove(&list_, key);
  }
}

}  // namespace screen_shapes_test
