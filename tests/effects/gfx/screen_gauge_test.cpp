// Screen gauges and frames: the shapes built in screen coordinates, the
// choice of shape by the two sub-material indices, the faded layers and the
// draw around them.
#include <gtest/gtest.h>

#include <vector>

#include "base/memory/allocator.h"
#include "effects/gfx/gfx.h"
#include "effects/gfx/gfx_effect.h"
#include "effects/gfx/gfx_screen_gauge.h"
#include "engine/obj/obj.h"
#include "gfx/cam/camera.h"
#include "gfx/gdi/gdi.h"
#include "gfx/geo/geo.h"
#include "gfx/gro/gro.h"
#include "gfx/mat/mat.h"

namespace screen_gauge_test {

// One draw of the shared object as the geometry type sees it.
struct Drawn {
  i32 points = 0;
  std::vector<i32> materials;  // per element
  std::vector<i32> triangles;  // per element
  u32 drawMask = 0;
  u32 drawState = 0;
  bool vertexColors = false;
  std::vector<u32> alphas;  // of the watched layers during the draw
  std::vector<MATH_tdst_Vector> at;  // the points drawn
};
// Filled by RecordRender with one entry per call, so its size tells how many times the object was
// drawn. SetUp empties it, and tests that render repeatedly clear it in between.
std::vector<Drawn> g_drawn;
// The layers whose alpha RecordRender samples. A test fills it after SetLayers, because SetLayers
// releases the old material and pointers to its layers must not be kept.
std::vector<GRO_tdst_MaterialLayer*> g_watched;

// The arguments of one DrawRectangle call, in the order in which the driver hook of SetUp receives
// them.
struct Veil {
  float x, y, w, h;
  u32 color, mode;
};
std::vector<Veil> g_veils;

// Takes the place of the geometry type's Render. It copies points, flags and layer alphas by
// value, because the gauge puts its temporary state back after the draw and a later look would
// miss it.
void RecordRender(OBJ_tdst_GameObject* o) {
  auto* g = reinterpret_cast<GRO_tdst_Geometry*>(OBJ_pst_GetVisual(o)->pst_GraphicObject.get());
  Drawn d;
  d.points = g->l_NbPoints;
  for (i32 i = 0; i < g->l_NbElements; ++i) {
    d.materials.push_back(g->dst_Element.get()[i].l_MaterialId);
    d.triangles.push_back(g->dst_Element.get()[i].l_NbTriangles);
  }
  d.drawMask = GDI_gpst_CurrentDisplayData->ul_CurrentDrawMask;
  d.drawState = GDI_gpst_CurrentDisplayData->ul_DrawState;
  // Compares pointers, not colours: true only while the visual points at the geometry's own colour
  // array.
  d.vertexColors = OBJ_pst_GetVisual(o)->pul_VertexColors.get() == g->pul_Colors.get();
  // The alpha is the top five bits of the level word, so it ranges from 0 to 31.
  for (GRO_tdst_MaterialLayer* l : g_watched) d.alphas.push_back(l->uw_Level >> 11);
  d.at.assign(g->dst_Point.get(), g->dst_Point.get() + g->l_NbPoints);
  g_drawn.push_back(d);
}

// Flattens a triangle to its three point indices followed by its three UV indices, so that one
// comparison covers both.
std::vector<int> Tri(const GRO_tdst_Triangle& t) {
  return {t.auw_Index[0], t.auw_Index[1], t.auw_Index[2], t.auw_UV[0], t.auw_UV[1], t.auw_UV[2]};
}

// A layer faded by the gauge: vertex-colour source 2, alpha from its level.
constexpr u32 kFaded = (2u << 13) | GRO_Cul_LF_AlphaFromLevel;

// Fixture with a display data, an owner whose multi-material has four sub-materials, and one gauge
// on that owner. Drawing ends in the two recording hooks, so what was drawn can be read from
// g_drawn and g_veils.
class ScreenGauge : public ::testing::Test {
 protected:
  void SetUp() override {
    GRO_InitTypeTable();
    GRO_GeometryRegister();
    GRO_MaterialRegister();
    // Set after GRO_GeometryRegister, so that the registration does not overwrite the hook. The
    // second GRO_InitTypeTable in TearDown keeps it from reaching other tests.
    GRO_gast_TypeTable[GRO_Cl_Geometry].Render = RecordRender;
    g_drawn.clear();
    g_watched.clear();
    g_veils.clear();
    dd_ = GDI_CreateDisplayData();
    GDI_gpst_CurrentDisplayData = dd_;
    // The viewport does not start at 0, which shows whether its origin is added. Its centre is 8 +
    // 640 / 2 = 328 by 4 + 480 / 2 = 244, the numbers expected by the frame tests.
    dd_->st_Camera.f_ViewportWidth = 640.0f;
    dd_->st_Camera.f_ViewportHeight = 480.0f;
    dd_->st_Camera.l_ViewportX = 8;
    dd_->st_Camera.l_ViewportY = 4;
    dd_->st_Driver.DrawRectangle = [](float x, float y, float w, float h, u32 color, u32 mode) {
      g_veils.push_back({x, y, w, h, color, mode});
      return 0;
    };
    owner_ = OBJ_GameObject_Create(OBJ_C_IdentityFlag_BaseObject | OBJ_C_IdentityFlag_Visu);
    // The sub-materials start without layers; a test that needs some gives them with SetLayers.
    for (i32 i = 0; i < 4; ++i) subs_[i] = Single({});
    multi_ = GRO_MultiMaterialCreateEmpty();
    GRO_MultiMaterialSetCount(multi_, 4);
    for (i32 i = 0; i < 4; ++i) multi_->dpst_SubMaterial.get()[i] = subs_[i];
    // The reference held by the visual. TearDown gives it back with GRO_Release, so a test that
    // swaps the material has to put this one back before it ends.
    GRO_AddRefObject(&multi_->st_Header);
    OBJ_pst_GetVisual(owner_)->pst_Material = &multi_->st_Header;
    // Created directly and not put in an effect list, which is why TearDown frees it with
    // MEM_Free.
    gauge_ = static_cast<GFX_tdst_ScreenGauge*>(GFX_ScreenGaugeCreate(owner_));
  }
  void TearDown() override {
    MEM_Free(gauge_);
    OBJ_tdst_Visual* v = OBJ_pst_GetVisual(owner_);
    GRO_Release(v->pst_Material);
    // The pointer is cleared before the object is removed, so that the removal does not meet a
    // material that was already released.
    v->pst_Material = nullptr;
    OBJ_GameObject_Remove(owner_, 0);
    GFX_FreeSharedGeometry();
    GDI_DestroyDisplayData(dd_);
    GDI_gpst_CurrentDisplayData = nullptr;
    GRO_InitTypeTable();
  }

  // A single material whose layers have these flag words, all at alpha 31.
  static GRO_tdst_SingleMaterial* Single(std::vector<u32> flags) {
    GRO_tdst_SingleMaterial* m = GRO_SingleMaterialCreate();
    // Points at the pointer to fill next: first the material's head, then the pst_Next of the
    // layer just added. The layers thus keep the order of the flag words, and an empty list writes
    // the end mark straight into the head.
    P32<GRO_tdst_MaterialLayer>* link = &m->pst_FirstLayer;
    for (u32 f : flags) {
      auto* l = static_cast<GRO_tdst_MaterialLayer*>(MEM_AllocZeroed(sizeof(GRO_tdst_MaterialLayer)));
      l->w_Texture = -1;
      // 0xF955 is alpha 31 in the top five bits and 0x155 in the low eleven. The low pattern is
      // not zero, so a fade that spoils those bits shows up.
      l->uw_Level = 0xF955;
      l->ul_Flags = f;
      *link = l;
      link = &l->pst_Next;
    }
    *link = P32<GRO_tdst_MaterialLayer>::FromWord(0xFFFFFFFFu);
    return m;
  }
  // Gives sub-material i new layers.
  void SetLayers(i32 i, std::vector<u32> flags) {
    GRO_tdst_SingleMaterial* m = Single(flags);
    // The old sub-material is released here, and both subs_ and the array entry must then take the
    // new one, or one of them would point to a released material.
    GRO_Release(&subs_[i]->st_Header);
    subs_[i] = m;
    multi_->dpst_SubMaterial.get()[i] = m;
  }
  // Walks n links without looking for the end. The list ends in 0xFFFFFFFF and not in null, so n
  // must be below the number of layers.
  static GRO_tdst_MaterialLayer* Layer(GRO_tdst_SingleMaterial* m, i32 n) {
    GRO_tdst_MaterialLayer* l = m->pst_FirstLayer.get();
    while (n-- > 0) l = l->pst_Next.get();
    return l;
  }
  static u32 Alpha(const GRO_tdst_MaterialLayer* l) { return l->uw_Level >> 11; }

  static GRO_tdst_Geometry* Geo() { return GFX_gpst_SharedGeometry; }
  static const MATH_tdst_Vector& Point(u32 i) { return Geo()->dst_Point.get()[i]; }
  static const float* UV(u32 i) { return Geo()->dst_UV.get()[i]; }
  // The colour of point i is at entry 1 + i; entry 0 belongs to no point.
  static u32 Color(u32 i) { return GFX_gpul_SharedColors[1 + i]; }
  static GRO_tdst_Element& Element(u32 i) { return Geo()->dst_Element.get()[i]; }

  GDI_tdst_DisplayData* dd_ = nullptr;
  OBJ_tdst_GameObject* owner_ = nullptr;
  GRO_tdst_SingleMaterial* subs_[4] = {};
  GRO_tdst_MultiMaterial* multi_ = nullptr;
  GFX_tdst_ScreenGauge* gauge_ = nullptr;
};

// Both indices start at -1, so a new gauge draws nothing until one of them is set. The second half
// sets each field through its parameter id and reads it back from the effect's data.
TEST_F(ScreenGauge, NewGaugeAndItsParameterIds) {
  EXPECT_EQ(gauge_->f_Alpha, 1.0f);
  EXPECT_EQ(gauge_->i_MainMaterial, -1);
  EXPECT_EQ(gauge_->i_SecondMaterial, -1);
  EXPECT_EQ(gauge_->pst_Owner, owner_);
  EXPECT_EQ(gauge_->f_X, 0.0f);
  // Created only with a key of the caller's, in the fixed list.
  GFX_tdst_Effect* list = nullptr;
  // For type 23 the call without a key fails with -1, while the call with key 7 returns that key.
  EXPECT_EQ(GFX_Create(&list, 23, owner_), -1);
  ASSERT_EQ(GFX_CreateWithKey(&list, 23, 7, owner_), 7);
  EXPECT_EQ(list->uw_Flags, 0);
  const float floats[] = {0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.6f};
  // The ids 23000 to 23005 stand for x, y, width, height, ratio and opacity, in the order of the
  // fields array below. The two material indices have ids 23100 and 23101.
  for (i32 i = 0; i < 6; ++i) GFX_SetFloatParam(list, 7, 23000 + i, floats[i]);
  GFX_SetIntParam(list, 7, 23100, 2);
  GFX_SetIntParam(list, 7, 23101, -3);
  auto* g = static_cast<GFX_tdst_ScreenGauge*>(list->p_Data);
  EXPECT_EQ(g->pst_Owner, owner_);
  const float fields[] = {g->f_X, g->f_Y, g->f_W, g->f_H, g->f_Ratio, g->f_Alpha};
  for (i32 i = 0; i < 6; ++i) EXPECT_EQ(fields[i], floats[i]) << i;
  EXPECT_EQ(g->i_MainMaterial, 2);
  EXPECT_EQ(g->i_SecondMaterial, -3);
  EXPECT_EQ(GFX_GetIntParam(list, 7, 23101), -3);
  GFX_DestroyList(&list);
}

// Main 2, second 3, ratio 0.5: the fill's top edge at y + 0.5 h, its fade
// from y + 0.6 h.
TEST_F(ScreenGauge, VerticalGaugeFillsFromTheBottom) {
  gauge_->i_MainMaterial = 2;
  gauge_->i_SecondMaterial = 3;
  gauge_->f_Ratio = 0.5f;
  gauge_->f_Alpha = 0.5f;
  // The builders return the number of points: here four for the background and four more for the
  // fill. Y grows downwards, so the bottom edge is at 50 + 200 = 250, the fill's top edge at 50 +
  // 0.5 * 200 = 150 and the end of its fade at 50 + 0.6 * 200 = 170.
  ASSERT_EQ(GFX_ScreenGaugeVertical(gauge_, 100, 50, 20, 200, 1.0f), 8u);
  EXPECT_EQ(Geo()->l_NbElements, 2);
  EXPECT_EQ(Element(0).l_MaterialId, 2);
  EXPECT_EQ(Element(1).l_MaterialId, 3);
  EXPECT_FLOAT_EQ(Point(0).y, 250.0f);
  EXPECT_FLOAT_EQ(Point(3).x, 120.0f);
  EXPECT_FLOAT_EQ(Point(3).y, 50.0f);
  EXPECT_FLOAT_EQ(Point(4).y, 150.0f);
  EXPECT_FLOAT_EQ(Point(5).x, 120.0f);
  EXPECT_FLOAT_EQ(Point(6).y, 170.0f);
  EXPECT_FLOAT_EQ(Point(7).z, 1.0f);
  // The first texture coordinate runs up the gauge, from 0 at the bottom to 1 at the top: 1 - 0.5
  // at the fill's edge and 1 - 0.6 at the end of the fade. The fill therefore shows the matching
  // part of its texture and does not squeeze it.
  EXPECT_FLOAT_EQ(UV(5)[0], 0.5f);
  EXPECT_FLOAT_EQ(UV(6)[0], 0.4f);
  EXPECT_FLOAT_EQ(UV(6)[1], 1.0f);
  // Two triangles for the solid part and two for the fade. The solid part uses point 1 of the
  // background, so the two elements share points and their order in the array matters.
  ASSERT_EQ(Element(1).l_NbTriangles, 4);
  EXPECT_EQ(Tri(Element(1).dst_Triangle.get()[1]), (std::vector<int>{1, 6, 7, 1, 6, 7}));
  EXPECT_EQ(Tri(Element(1).dst_Triangle.get()[3]), (std::vector<int>{7, 4, 5, 7, 4, 5}));
  EXPECT_EQ(Tri(Element(0).dst_Triangle.get()[1]), (std::vector<int>{1, 2, 3, 1, 2, 3}));
  // Opacity 0.5 gives 127.5, cut to 127 or 0x7F. Points 4 and 5 on the fill's top edge have alpha
  // 0 and point 7 the full 0x7F, which makes the soft edge.
  EXPECT_EQ(Color(0), 0x7F808080u);
  EXPECT_EQ(Color(4), 0x00808080u);
  EXPECT_EQ(Color(5), 0x00808080u);
  EXPECT_EQ(Color(7), 0x7F808080u);
}

// Main -1, second 3, ratio 0.25: a quarter of the width with the left
// quarter of the texture.
TEST_F(ScreenGauge, ClippedBarAndPlainQuad) {
  gauge_->i_SecondMaterial = 3;
  gauge_->f_Ratio = 0.25f;
  // The width is 0.25 * 400 = 100, so the right edge is at 110, and the texture is cut at the same
  // 0.25. The height stays whole, from 20 to 50.
  ASSERT_EQ(GFX_ScreenGaugeClipped(gauge_, 10, 20, 400, 30, 1.0f), 4u);
  EXPECT_EQ(Element(0).l_MaterialId, 3);
  EXPECT_FLOAT_EQ(Point(0).x, 10.0f);
  EXPECT_FLOAT_EQ(Point(1).y, 50.0f);
  EXPECT_FLOAT_EQ(Point(2).x, 110.0f);
  EXPECT_FLOAT_EQ(Point(3).x, 110.0f);
  EXPECT_FLOAT_EQ(UV(2)[0], 0.25f);
  EXPECT_FLOAT_EQ(UV(3)[1], 0.0f);
  EXPECT_EQ(Color(3), 0xFF808080u);
  gauge_->i_MainMaterial = 1;
  // The ratio is still 0.25, but the quad ignores it: the right edge is at 10 + 400 = 410 and the
  // texture goes up to 1.
  ASSERT_EQ(GFX_ScreenGaugeQuad(gauge_, 10, 20, 400, 30, 1.0f), 4u);
  EXPECT_EQ(Element(0).l_MaterialId, 1);
  EXPECT_FLOAT_EQ(Point(2).x, 410.0f);
  EXPECT_FLOAT_EQ(UV(2)[0], 1.0f);
  EXPECT_FLOAT_EQ(UV(0)[1], 1.0f);
  EXPECT_EQ(Tri(Element(0).dst_Triangle.get()[0]), (std::vector<int>{0, 1, 2, 0, 1, 2}));
}

TEST_F(ScreenGauge, BandRowsUVsAndColours) {
  gauge_->i_MainMaterial = 1;
  gauge_->f_Alpha = 0.25f;
  ASSERT_EQ(GFX_ScreenGaugeBand(gauge_, 0, 100, 50, 200, 1.0f), 12u);
  // The rows lie at 0, 0.05, 0.3, 0.7, 0.95 and 1 of the height. The texture runs from 0.8 to 0.2
  // over the same fractions, for example 0.8 - 0.6 * 0.3 = 0.62 in the third row.
  const float ys[6] = {100, 110, 160, 240, 290, 300};
  const float vs[6] = {0.8f, 0.77f, 0.62f, 0.38f, 0.23f, 0.2f};
  // Opacity 0.25 gives 63.75, cut to 0x3F, in each row. The fade towards the ends is in the
  // colour, from white in the middle rows to black at the edges, while the alpha stays the same.
  const u32 colors[6] = {0x3F000000u, 0x3F3E3E3Eu, 0x3FFFFFFFu, 0x3FFFFFFFu, 0x3F3E3E3Eu, 0x3F000000u};
  for (u32 k = 0; k < 6; ++k) {
    SCOPED_TRACE(k);
    EXPECT_FLOAT_EQ(Point(2 * k).y, ys[k]);
    EXPECT_FLOAT_EQ(Point(2 * k + 1).x, 50.0f);
    EXPECT_FLOAT_EQ(UV(2 * k)[0], 0.2f);
    EXPECT_FLOAT_EQ(UV(2 * k + 1)[0], 0.8f);
    EXPECT_FLOAT_EQ(UV(2 * k + 1)[1], vs[k]);
    EXPECT_EQ(Color(2 * k), colors[k]);
    EXPECT_EQ(Color(2 * k + 1), colors[k]);
  }
  // Six rows of two points make five strips of two triangles each.
  ASSERT_EQ(Element(0).l_NbTriangles, 10);
  EXPECT_EQ(Tri(Element(0).dst_Triangle.get()[0]), (std::vector<int>{1, 0, 3, 1, 0, 3}));
  EXPECT_EQ(Tri(Element(0).dst_Triangle.get()[9]), (std::vector<int>{8, 11, 10, 8, 11, 10}));
}

TEST_F(ScreenGauge, FrameGridAndCells) {
  gauge_->i_MainMaterial = 1;
  gauge_->i_SecondMaterial = GFX_C_Gauge_Frame;
  gauge_->f_W = 0.5f;
  gauge_->f_H = 0.5f;
  // The centre and the viewport size come as arguments, the size of the frame from the gauge's
  // fields. The width is 0.5 * 640 = 320, so the columns start at 328 - 160 = 168, and a border of
  // 0.05 * 640 = 32 puts the next one at 200. The rows start at 244 - 120 = 124, with a border of
  // 48.
  ASSERT_EQ(GFX_ScreenGaugeFrame(gauge_, 328, 244, 640, 480, 1.0f, 0.05f, 0.1f), 16u);
  const float cols[4] = {168, 200, 456, 488};
  const float rows[4] = {124, 172, 316, 364};
  for (u32 i = 0; i < 16; ++i) {
    EXPECT_FLOAT_EQ(Point(i).x, cols[i % 4]) << i;
    EXPECT_FLOAT_EQ(Point(i).y, rows[i / 4]) << i;
  }
  // Sixteen points share four UVs, so here the UV indices of a triangle differ from its point
  // indices.
  EXPECT_EQ(Geo()->l_NbUVs, 4);
  EXPECT_FLOAT_EQ(UV(1)[0], 1.0f);
  EXPECT_FLOAT_EQ(UV(1)[1], 1.0f);
  EXPECT_FLOAT_EQ(UV(2)[1], 0.0f);
  // Nine cells of two triangles. Triangles 8 and 9 are the middle cell, and triangle 9 uses UV 3
  // at all three corners, so it shows a single spot of the texture.
  ASSERT_EQ(Element(0).l_NbTriangles, 18);
  EXPECT_EQ(Tri(Element(0).dst_Triangle.get()[0]), (std::vector<int>{0, 4, 1, 0, 2, 1}));
  EXPECT_EQ(Tri(Element(0).dst_Triangle.get()[5]), (std::vector<int>{6, 3, 7, 3, 0, 2}));
  EXPECT_EQ(Tri(Element(0).dst_Triangle.get()[9]), (std::vector<int>{9, 6, 10, 3, 3, 3}));
  EXPECT_EQ(Tri(Element(0).dst_Triangle.get()[17]), (std::vector<int>{14, 11, 15, 1, 2, 0}));
  // Written within their room: the end mark after the last one stays.
  EXPECT_EQ(Element(0).dst_Triangle.get()[GFX_gaul_MaxTriangles[0]].ul_Flags, GRO_Cul_Triangle_EndMark);
  // Building the frame draws no veil; the veil comes from GFX_ScreenGaugeRender.
  EXPECT_TRUE(g_veils.empty());
}

// The shape follows the two indices; the veiled frame adds a black veil of
// half the opacity over the whole screen.
TEST_F(ScreenGauge, RenderChoosesTheShapeByTheIndices) {
  struct Case {
    i32 main, second;
    i32 points;
    std::vector<i32> materials;
    size_t veils;
  } cases[] = {
      {1, -1, 4, {1}, 0},          // quad
      {1, 2, 8, {1, 2}, 0},        // vertical gauge
      {1, -2, 12, {1}, 0},         // band
      {1, -3, 16, {1}, 1},         // frame with veil
      {1, -4, 16, {1}, 0},         // frame
      {1, -5, 16, {1}, 0},         // small frame
      {-1, 3, 4, {3}, 0},          // clipped bar
      {-1, -1, 0, {}, 0},          // nothing
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.main << " " << c.second);
    g_drawn.clear();
    g_veils.clear();
    gauge_->i_MainMaterial = c.main;
    gauge_->i_SecondMaterial = c.second;
    // The result is 1 for each case, also for the one that draws nothing, so it does not tell
    // whether something was drawn.
    EXPECT_EQ(GFX_ScreenGaugeRender(gauge_), 1);
    if (c.points == 0) {
      EXPECT_TRUE(g_drawn.empty());
      continue;
    }
    ASSERT_EQ(g_drawn.size(), 1u);
    EXPECT_EQ(g_drawn[0].points, c.points);
    EXPECT_EQ(g_drawn[0].materials, c.materials);
    EXPECT_EQ(g_veils.size(), c.veils);
  }
  // The veil of the frame at full opacity: alpha 127, mode 1.
  gauge_->i_MainMaterial = 1;
  gauge_->i_SecondMaterial = GFX_C_Gauge_VeiledFrame;
  g_veils.clear();
  GFX_ScreenGaugeRender(gauge_);
  ASSERT_EQ(g_veils.size(), 1u);
  // Half of full opacity is 127.5, cut to 127 or 0x7F, over black. The rectangle is given in
  // fractions of the screen, so 0 to 1 covers all of it.
  EXPECT_EQ(g_veils[0].color, 0x7F000000u);
  EXPECT_EQ(g_veils[0].mode, 1u);
  EXPECT_EQ(g_veils[0].x, 0.0f);
  EXPECT_EQ(g_veils[0].w, 1.0f);
  EXPECT_EQ(g_veils[0].h, 1.0f);
}

// The small frame is centred on the gauge's position, the others on the
// viewport; points go to the world through the camera without perspective.
TEST_F(ScreenGauge, FrameCentresAndWorldPoints) {
  gauge_->i_MainMaterial = 1;
  gauge_->f_X = 0.25f;
  gauge_->f_Y = 0.5f;
  gauge_->f_W = 0.1f;
  gauge_->f_H = 0.1f;
  // Set so that the test can tell whether the flag is off for the conversion and back on after the
  // render.
  dd_->st_Camera.ul_Flags = CAM_Cul_Flags_Perspective;
  // The small frame's centre is 8 + 0.25 * 640 = 168 by 4 + 0.5 * 480 = 244. The borders of the
  // other two are 32 pixels on both axes, since 0.05 * 640 and 0.066667 * 480 are equal.
  struct Case {
    i32 second;
    float cx, cy, borderX, borderY;
  } cases[] = {
      {GFX_C_Gauge_Frame, 328.0f, 244.0f, 0.05f, 0.066667f},
      {GFX_C_Gauge_VeiledFrame, 328.0f, 244.0f, 0.05f, 0.066667f},
      {GFX_C_Gauge_SmallFrame, 168.0f, 244.0f, 0.015f, 0.03f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.second);
    gauge_->i_SecondMaterial = c.second;
    g_drawn.clear();
    GFX_ScreenGaugeRender(gauge_);
    ASSERT_EQ(g_drawn.size(), 1u);
    EXPECT_EQ(dd_->st_Camera.ul_Flags, CAM_Cul_Flags_Perspective);
    // Corner 5: one border in from the top-left corner.
    const MATH_tdst_Vector screen = {c.cx - 32.0f + 640.0f * c.borderX, c.cy - 24.0f + 480.0f * c.borderY, 1.0f};
    // A copy with its flags cleared, so the expected point is computed without perspective and the
    // real camera stays as it is.
    CAM_tdst_Camera flat = dd_->st_Camera;
    flat.ul_Flags = 0;
    MATH_tdst_Vector world;
    CAM_ScreenToWorld(&flat, &world, &screen);
    EXPECT_NEAR(g_drawn[0].at[5].x, world.x, 1e-3f);
    EXPECT_NEAR(g_drawn[0].at[5].y, world.y, 1e-3f);
    EXPECT_NEAR(g_drawn[0].at[5].z, world.z, 1e-3f);
  }
}

TEST_F(ScreenGauge, RenderDrawsOnceWithItsFlagsAndRestoresThem) {
  gauge_->i_MainMaterial = 1;
  dd_->ul_CurrentDrawMask = 0x01004120u | 0x2u;
  dd_->ul_DrawState = 0x100u;
  GFX_ScreenGaugeRender(gauge_);
  ASSERT_EQ(g_drawn.size(), 1u);
  // From 0x01004122 the bits 0x01004120 are cleared, 0x2 is kept and 0x800 is added. The draw
  // state only gains 0xC.
  EXPECT_EQ(g_drawn[0].drawMask, 0x802u);
  EXPECT_EQ(g_drawn[0].drawState, 0x10Cu);
  EXPECT_TRUE(g_drawn[0].vertexColors);
  EXPECT_EQ(dd_->ul_CurrentDrawMask, 0x01004122u);
  // The shared object is used again by later draws, so it must not keep the pointer to these
  // vertex colours. The owner's material does stay on it.
  EXPECT_EQ(OBJ_pst_GetVisual(GFX_gpst_SharedObject)->pul_VertexColors.get(), nullptr);
  EXPECT_EQ(OBJ_pst_GetVisual(GFX_gpst_SharedObject)->pst_Material.get(), &multi_->st_Header);
}

TEST_F(ScreenGauge, OwnerWithoutMaterialDrawsNothing) {
  gauge_->i_MainMaterial = 1;
  OBJ_tdst_Visual* v = OBJ_pst_GetVisual(owner_);
  // Kept aside without a release and put back below, because TearDown releases the owner's
  // material.
  GRO_tdst_Object* material = v->pst_Material;
  v->pst_Material = nullptr;
  EXPECT_EQ(GFX_ScreenGaugeQuad(gauge_, 0, 0, 1, 1, 1.0f), 0u);
  EXPECT_EQ(GFX_ScreenGaugeRender(gauge_), 1);
  EXPECT_TRUE(g_drawn.empty());
  v->pst_Material = material;
  gauge_->pst_Owner = nullptr;
  EXPECT_EQ(GFX_ScreenGaugeRender(gauge_), 1);
  EXPECT_TRUE(g_drawn.empty());
}

// Opacity 0.5 halves the faded layers for the draw and puts them back.
TEST_F(ScreenGauge, FadedLayersForTheDrawOnly) {
  // Only layers with both the vertex-colour source 2 and the alpha-from-level flag are faded.
  // Layers 1 and 2 have one of the two each and stay at 31; the extra bit on layer 3 does not
  // matter.
  SetLayers(1, {kFaded, 2u << 13, GRO_Cul_LF_AlphaFromLevel, kFaded | 0x1});
  g_watched = {Layer(subs_[1], 0), Layer(subs_[1], 1), Layer(subs_[1], 2), Layer(subs_[1], 3)};
  gauge_->i_MainMaterial = 1;
  gauge_->f_Alpha = 0.5f;
  GFX_ScreenGaugeRender(gauge_);
  ASSERT_EQ(g_drawn.size(), 1u);
  // 31 * 0.5 = 15.5 is cut to 15.
  EXPECT_EQ(g_drawn[0].alphas, (std::vector<u32>{15, 31, 31, 15}));
  for (GRO_tdst_MaterialLayer* l : g_watched) {
    EXPECT_EQ(Alpha(l), 31u);
    EXPECT_EQ(l->uw_Level & 0x7FFu, 0x155u);
  }
  // At full opacity no layer is touched.
  gauge_->f_Alpha = 1.0f;
  g_drawn.clear();
  GFX_ScreenGaugeRender(gauge_);
  EXPECT_EQ(g_drawn[0].alphas, (std::vector<u32>{31, 31, 31, 31}));
  u8 saved[4] = {};
  // The last argument chooses the direction: 0 fades and saves the old alphas, 1 puts them back.
  // The result counts the layers handled, none at full opacity.
  EXPECT_EQ(GFX_ScreenGaugeFadeLayers(gauge_, saved, 4, 0), 0);
}

// Four layers at most, main sub-material first; index 0 and a second index
// equal to the main one are not faded; indices wrap around the count.
TEST_F(ScreenGauge, AtMostFourLayersMainFirst) {
  SetLayers(1, {kFaded, kFaded, kFaded});
  SetLayers(2, {kFaded, kFaded});
  SetLayers(0, {kFaded});
  g_watched = {Layer(subs_[1], 0), Layer(subs_[1], 1), Layer(subs_[1], 2), Layer(subs_[2], 0), Layer(subs_[2], 1)};
  gauge_->i_MainMaterial = 5;  // 5 modulo 4 = 1
  gauge_->i_SecondMaterial = 2;
  gauge_->f_Alpha = 0.0f;
  GFX_ScreenGaugeRender(gauge_);
  ASSERT_EQ(g_drawn.size(), 1u);
  // The three layers of sub-material 1 use up three of the four places, so only the first layer of
  // sub-material 2 is faded and its second stays at 31.
  EXPECT_EQ(g_drawn[0].alphas, (std::vector<u32>{0, 0, 0, 0, 31}));
  for (GRO_tdst_MaterialLayer* l : g_watched) EXPECT_EQ(Alpha(l), 31u);

  struct Case {
    i32 main, second, handled;
  } cases[] = {{0, 0, 0}, {0, 4, 1}, {2, 2, 2}, {-1, 1, 3}, {2, 1, 4}};
  for (const Case& c : cases) {
    gauge_->i_MainMaterial = c.main;
    gauge_->i_SecondMaterial = c.second;
    u8 saved[4] = {};
    const i32 n = GFX_ScreenGaugeFadeLayers(gauge_, saved, 4, 0);
    EXPECT_EQ(n, c.handled) << c.main << " " << c.second;
    // Puts the alphas back with the same indices that faded them, before the next case changes
    // them.
    GFX_ScreenGaugeFadeLayers(gauge_, saved, 4, 1);
  }
  EXPECT_EQ(Alpha(Layer(subs_[0], 0)), 31u);
}

TEST_F(ScreenGauge, SingleMaterialOwnerFadesItself) {
  GRO_tdst_SingleMaterial* single = Single({kFaded});
  OBJ_tdst_Visual* v = OBJ_pst_GetVisual(owner_);
  GRO_tdst_Object* multi = v->pst_Material;
  v->pst_Material = &single->st_Header;
  gauge_->f_Alpha = 0.5f;
  u8 saved[4] = {};
  // Both indices are still -1: with a single material they are not needed to find the layers.
  EXPECT_EQ(GFX_ScreenGaugeFadeLayers(gauge_, saved, 4, 0), 1);
  EXPECT_EQ(Alpha(Layer(single, 0)), 15u);
  // One byte per layer handled, holding its five-bit alpha before the fade.
  EXPECT_EQ(saved[0], 31u);
  GFX_ScreenGaugeFadeLayers(gauge_, saved, 4, 1);
  EXPECT_EQ(Alpha(Layer(single, 0)), 31u);
  // A negative opacity fades to nothing, not to a wrapped alpha.
  gauge_->f_Alpha = -0.5f;
  EXPECT_EQ(GFX_ScreenGaugeFadeLayers(gauge_, saved, 4, 0), 1);
  EXPECT_EQ(Alpha(Layer(single, 0)), 0u);
  GFX_ScreenGaugeFadeLayers(gauge_, saved, 4, 1);
  EXPECT_EQ(Alpha(Layer(single, 0)), 31u);
  // The visual gets its multi-material back before the single one is released, so it never points
  // to a released material and TearDown releases the right one.
  v->pst_Material = multi;
  GRO_Release(&single->st_Header);
}

}  // namespace screen_gauge_test
