// Quad screen elements: the shapes each class builds in screen coordinates
// and the passes it draws through the shared drawing object.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "base/memory/allocator.h"
#include "effects/gfx/gfx.h"
#include "effects/gfx/gfx_effect.h"
#include "effects/gfx/gfx_screen_quad.h"
#include "engine/obj/obj.h"
#include "gfx/gdi/gdi.h"
#include "gfx/geo/geo.h"
#include "gfx/gro/gro.h"

namespace screen_quad_test {

namespace {

// One draw of the shared object as the geometry type sees it.
struct Drawn {
  std::vector<i32> materials;                      // per element
  std::vector<std::vector<GRO_tdst_Triangle>> tris;  // per element
  std::vector<u32> colors;                         // per point
  u32 drawMask = 0;
  u32 drawState = 0;
  u32* vertexColors = nullptr;
};
// Holds one entry per render call, in call order, so the index tells which pass drew it. SetUp
// empties it, and a test that checks several steps clears it between them.
std::vector<Drawn> g_drawn;

// Stands in for the geometry type's Render entry. It copies triangles, materials and colours out
// of the object because BuildGeometry and the later passes write to the same shared geometry, so a
// kept pointer would show the last pass instead of this one.
void RecordRender(OBJ_tdst_GameObject* o) {
  auto* g = reinterpret_cast<GRO_tdst_Geometry*>(OBJ_pst_GetVisual(o)->pst_GraphicObject.get());
  Drawn d;
  for (i32 i = 0; i < g->l_NbElements; ++i) {
    const GRO_tdst_Element& e = g->dst_Element.get()[i];
    d.materials.push_back(e.l_MaterialId);
    d.tris.emplace_back(e.dst_Triangle.get(), e.dst_Triangle.get() + e.l_NbTriangles);
  }
  // Point colours are read from entry 1 of the array on, the same offset Color() uses, so
  // colors[i] belongs to point i.
  for (i32 i = 0; i < g->l_NbPoints; ++i) d.colors.push_back(g->pul_Colors.get()[1 + i]);
  // The mask and state have to be read during the draw: Update puts the mask back before it
  // returns, so a test that looked afterwards would see the caller's value.
  d.drawMask = GDI_gpst_CurrentDisplayData->ul_CurrentDrawMask;
  d.drawState = GDI_gpst_CurrentDisplayData->ul_DrawState;
  // Kept as an address for comparison with GFX_gpul_SharedColors; the visual no longer holds it
  // once Update is done.
  d.vertexColors = OBJ_pst_GetVisual(o)->pul_VertexColors.get();
  g_drawn.push_back(d);
}

// Point indices and UV indices of a triangle.
std::vector<int> Tri(const GRO_tdst_Triangle& t) {
  return {t.auw_Index[0], t.auw_Index[1], t.auw_Index[2], t.auw_UV[0], t.auw_UV[1], t.auw_UV[2]};
}

// Gives each test a 640 x 480 display, an owner object with a material, an effect that refers to
// this owner, and an empty element set. Elements put into a slot of set_ must come from new,
// because the set deletes them in TearDown; elements on the stack are passed set_ but never stored
// in it.
class ScreenQuad : public ::testing::Test {
 protected:
  void SetUp() override {
    GRO_InitTypeTable();
    GRO_GeometryRegister();
    // Goes in after the registration, which fills the geometry type's entry and would otherwise
    // replace the recorder.
    GRO_gast_TypeTable[GRO_Cl_Geometry].Render = RecordRender;
    g_drawn.clear();
    dd_ = GDI_CreateDisplayData();
    GDI_gpst_CurrentDisplayData = dd_;
    dd_->st_Camera.f_ViewportWidth = 640.0f;
    dd_->st_Camera.f_ViewportHeight = 480.0f;
    owner_ = OBJ_GameObject_Create(OBJ_C_IdentityFlag_BaseObject | OBJ_C_IdentityFlag_Visu);
    GRO_Init(&material_, GRO_Cl_MultiMaterial);
    OBJ_pst_GetVisual(owner_)->pst_Material = &material_;
    effect_.c_Type = 24;
    effect_.pst_Owner = owner_;
    // In this fixture nothing but this pointer leads from the drawing code to effect_ and its
    // owner: set_ is never attached to the effect.
    GFX_gpst_LastFound = &effect_;
    set_ = static_cast<GFX_tdst_ElementSet*>(GFX_ElementSetCreate());
    // A new set has opacity 0, which would make the alpha of every pass 0. With 1 the expected
    // alphas are those of the elements themselves.
    set_->f_Alpha = 1.0f;
  }
  void TearDown() override {
    // Deletes the elements left in the slots but not the set's own memory, which the next line
    // releases.
    GFX_ElementSetDestroy(set_);
    MEM_Free(set_);
    GFX_gpst_LastFound = nullptr;
    // The material is a static member and not an allocation of the owner, so it is unhooked before
    // the owner is removed.
    OBJ_pst_GetVisual(owner_)->pst_Material = nullptr;
    OBJ_GameObject_Remove(owner_, 0);
    GFX_FreeSharedGeometry();
    GDI_DestroyDisplayData(dd_);
    GDI_gpst_CurrentDisplayData = nullptr;
    // The type table is global, so it is initialised again after the recorder was put into it.
    GRO_InitTypeTable();
  }

  static GRO_tdst_Geometry* Geo() { return GFX_gpst_SharedGeometry; }
  static const MATH_tdst_Vector& Point(u32 i) { return Geo()->dst_Point.get()[i]; }
  static const float* UV(u32 i) { return Geo()->dst_UV.get()[i]; }
  static u32 Color(u32 i) { return GFX_gpul_SharedColors[1 + i]; }
  static GRO_tdst_Element& Element(u32 i) { return Geo()->dst_Element.get()[i]; }

  GDI_tdst_DisplayData* dd_ = nullptr;
  OBJ_tdst_GameObject* owner_ = nullptr;
  // Shared by the tests of this fixture; SetUp initialises it again for each of them.
  static GRO_tdst_Object material_;  // engine references live below 4 GB
  GFX_tdst_Effect effect_{};
  GFX_tdst_ElementSet* set_ = nullptr;
};
GRO_tdst_Object ScreenQuad::material_;

// ---------------------------------------------------------------------------
// Gauge bar.

TEST_F(ScreenQuad, GaugeEmptyFillEndsAtTheLeftSide) {
  GFX_CQuadElement1 bar(1, 0, 0, 0, 0, 0, 1);
  // The arguments are x, y, width, height and depth, and the result is the number of points built.
  // Nothing is drawn yet: the first recorded draw comes from DrawFill below.
  ASSERT_EQ(bar.BuildGeometry(set_, 100, 50, 200, 20, 1.0f), 12u);
  EXPECT_EQ(Element(0).l_MaterialId, 0);
  EXPECT_EQ(Element(0).l_NbTriangles, 6);
  EXPECT_EQ(Geo()->l_NbElements, 1);
  // V = 1: the bar is I = 3 x 0.6 x 200 = 360 longer than its base.
  EXPECT_FLOAT_EQ(Point(2).x, 660.0f);
  // The bottom edge: y 50 plus height 20. Only the length of the bar is stretched by V.
  EXPECT_FLOAT_EQ(Point(3).y, 70.0f);
  EXPECT_FLOAT_EQ(Point(6).x, 100.0f);         // f = 0
  EXPECT_FLOAT_EQ(Point(4).x, 106.0f);         // 0.03 w further
  // With Q = 0.09375 this is 100 + 360 + 0.90625 x 200 = 641.25, or 2.70625 widths from the left
  // side.
  EXPECT_FLOAT_EQ(Point(10).x, 641.25f);       // I + (1 - Q) w
  EXPECT_FLOAT_EQ(Point(4).z, 1.0f);
  EXPECT_FLOAT_EQ(UV(4)[0], 0.03f);
  EXPECT_EQ(Color(0), 0xFF808080u);
  // Points 4 and 5 lie just past the fill's end at points 6 and 7 and have alpha 0, so the fill
  // fades out over 0.03 of the width.
  EXPECT_EQ(Color(4), 0x00808080u);
  EXPECT_EQ(Color(5), 0x00808080u);
  // DrawFill works on the points of the last BuildGeometry call, so the build has to come first.
  bar.DrawFill(set_);
  ASSERT_EQ(g_drawn.size(), 1u);
  EXPECT_EQ(g_drawn[0].materials, std::vector<i32>{1});
  ASSERT_EQ(g_drawn[0].tris[0].size(), 4u);
  EXPECT_EQ(Tri(g_drawn[0].tris[0][0]), (std::vector<int>{6, 7, 4, 6, 7, 4}));
  EXPECT_EQ(Tri(g_drawn[0].tris[0][3]), (std::vector<int>{6, 1, 7, 6, 1, 7}));
}

TEST_F(ScreenQuad, GaugeFillPositionsAcrossTheThreshold) {
  GFX_CQuadElement1 bar(1, 0, 0, 0, 0, 0, 1);
  const float A = bar.Threshold();
  EXPECT_FLOAT_EQ(A, 0.37875f);
  struct Case {
    float ratio;
    float fillEnd;  // in widths from the left side
    // Past the threshold the fill needs two triangles more; at the threshold itself it still has
    // four.
    size_t fillTriangles;
  } cases[] = {
      {0.0f, 0.0f, 4},
      {A, 0.8125f, 4},           // both formulas meet at P
      {1.0f, 2.67625f, 6},       // 0.03 w before the right cap at 2.70625 w
      {0.5f, 1.17625f, 6},
  };
  for (const Case& c : cases) {
    bar.f_Ratio = c.ratio;
    EXPECT_NEAR(bar.FillEnd(), c.fillEnd, 1e-5f) << c.ratio;
    g_drawn.clear();
    bar.BuildGeometry(set_, 0, 0, 100, 10, 1.0f);
    EXPECT_NEAR(Point(6).x, 100.0f * c.fillEnd, 1e-3f) << c.ratio;
    bar.DrawFill(set_);
    ASSERT_EQ(g_drawn.size(), 1u);
    EXPECT_EQ(g_drawn[0].tris[0].size(), c.fillTriangles) << c.ratio;
  }
  // The geometry left by the last case, ratio 0.5. The right cap does not move with the ratio:
  // 2.70625 x 100, the same number of widths as for the empty bar.
  EXPECT_NEAR(Point(10).x, 270.625f, 1e-3f);
}

TEST_F(ScreenQuad, GaugeGlowGrowsBetweenThreeTenthsAndFourTenths) {
  GFX_CQuadElement1 bar(1 | GFX_C_Element_FlashLookB, 0, 0, 0, 0, 0, 1);
  bar.uc_Flash = 255;
  bar.f_Ratio = 0.375f;
  // The glow adds four corner points, 12 to 15, to the bar's twelve.
  ASSERT_EQ(bar.BuildGeometry(set_, 0, 0, 100, 10, 1.0f), 16u);
  // The glow is centred on the end of the fill, at 0.453125 of the height 10.
  const float cx = Point(6).x, cy = 4.53125f;
  // s = 1 x (0.375 - 0.35) / 0.05 = 0.5.
  EXPECT_NEAR(Point(12).x, cx - 0.5f * 0.4f * 10, 1e-4f);
  EXPECT_NEAR(Point(12).y, cy - 0.5f * 4.53125f, 1e-4f);
  EXPECT_NEAR(Point(15).x, cx + 2.0f, 1e-4f);
  EXPECT_NEAR(Point(15).y, cy + 0.5f * 4.53125f, 1e-4f);
  // The flash overlay adds the glow as a second element of material 31 with
  // half its grey.
  bar.c_FlashMaterial = 3;
  bar.DrawFlash(set_);
  ASSERT_EQ(g_drawn.size(), 1u);
  EXPECT_EQ(g_drawn[0].materials, (std::vector<i32>{3, 31}));
  EXPECT_EQ(Tri(g_drawn[0].tris[1][1]), (std::vector<int>{13, 14, 15, 13, 14, 15}));
  EXPECT_EQ(g_drawn[0].colors[12], 0xFF404040u);  // 128 x 0.5
  EXPECT_EQ(g_drawn[0].colors[0], 0xFF7F7F7Fu);
  // A soft point is fully 0 in the flash pass, colour bytes included, while in the main shape it
  // keeps 0x808080 and loses just its alpha.
  EXPECT_EQ(g_drawn[0].colors[4], 0u);
  // Below 0.35 the glow has no size and no element.
  bar.f_Ratio = 0.3f;
  // The glow's size is stored in its points, so a new ratio takes effect with the next build and
  // not in DrawFlash alone.
  bar.BuildGeometry(set_, 0, 0, 100, 10, 1.0f);
  EXPECT_FLOAT_EQ(Point(12).x, Point(15).x);
  g_drawn.clear();
  bar.DrawFlash(set_);
  EXPECT_EQ(g_drawn[0].materials, std::vector<i32>{3});
}

TEST_F(ScreenQuad, UpdateDrawsTheShapeAndItsPassesWithTheirFlags) {
  // Set beforehand so that the check after Update can tell whether the camera flag survives the
  // drawing.
  dd_->st_Camera.ul_Flags |= CAM_Cul_Flags_Perspective;
  dd_->ul_CurrentDrawMask = 0x0D22557F | 0x01000000;
  auto* bar = new GFX_CQuadElement1(1 | GFX_C_Element_FlashLookA, 0.1f, 0.2f, 0.3f, 0.05f, 0, 1);
  bar->c_HighlightMaterial = 2;
  bar->c_FlashMaterial = 3;
  bar->uc_Flash = 255;
  set_->apst_Elements[0] = bar;
  bar->Update(set_);
  // Main shape, highlight, fill, flash.
  ASSERT_EQ(g_drawn.size(), 4u);
  EXPECT_EQ(g_drawn[0].materials, std::vector<i32>{0});
  EXPECT_EQ(g_drawn[1].materials, std::vector<i32>{2});
  EXPECT_EQ(g_drawn[1].colors[0], 0xFF7F7F7Fu);
  EXPECT_EQ(g_drawn[1].colors[5], 0u);
  EXPECT_EQ(g_drawn[2].materials, std::vector<i32>{1});
  EXPECT_EQ(g_drawn[3].materials, std::vector<i32>{3});
  for (const Drawn& d : g_drawn) {
    // Each pass draws with four bits cleared and 0x800 set: 0x0D22557F becomes 0x0C221C5F.
    EXPECT_EQ(d.drawMask, (0x0D22557Fu & ~(0x01000000u | 0x4000u | 0x100u | 0x20u)) | 0x800u);
    EXPECT_EQ(d.drawState & 0x0Cu, 0x0Cu);
    EXPECT_EQ(d.vertexColors, GFX_gpul_SharedColors);
  }
  EXPECT_EQ(dd_->ul_CurrentDrawMask, 0x0D22557Fu | 0x01000000u);
  EXPECT_TRUE(dd_->st_Camera.ul_Flags & CAM_Cul_Flags_Perspective);
  // The shared colours are taken off the visual after drawing, while the owner's material stays on
  // it.
  EXPECT_EQ(OBJ_pst_GetVisual(GFX_gpst_SharedObject)->pul_VertexColors.get(), nullptr);
  EXPECT_EQ(OBJ_pst_GetVisual(GFX_gpst_SharedObject)->pst_Material.get(), &material_);
  // Without a flash only the shape and the fill; without a main material no
  // shape.
  g_drawn.clear();
  // The highlight material is still 2, but at flash level 0 neither the highlight nor the flash is
  // drawn.
  bar->uc_Flash = 0;
  bar->c_MainMaterial = -1;
  bar->Update(set_);
  ASSERT_EQ(g_drawn.size(), 1u);
  EXPECT_EQ(g_drawn[0].materials, std::vector<i32>{1});
}

TEST_F(ScreenQuad, NothingIsDrawnWithoutTheOwnersMaterial) {
  OBJ_pst_GetVisual(owner_)->pst_Material = nullptr;
  GFX_CQuadElement1 bar(1, 0, 0, 1, 1, 0, 1);
  GFX_CQuadElement2 icon(1, 0, 0, 1, 1, 0, 1);
  GFX_CQuadElement3 pie(1, 0, 0, 1, 1, 0, 1);
  GFX_CQuadElement4 quad(1, 0, 0, 1, 1, 0, 1);
  // A pie at ratio 0 builds no points even with a material, so without this line its check below
  // would pass for the wrong reason.
  pie.f_Ratio = 0.5f;
  for (GFX_CQuadElement* e : std::vector<GFX_CQuadElement*>{&bar, &icon, &pie, &quad}) {
    EXPECT_EQ(e->BuildGeometry(set_, 0, 0, 10, 10, 1.0f), 0u);
    e->Update(set_);
  }
  // The second way to have no material: the effect has no owner at all.
  effect_.pst_Owner = nullptr;
  bar.Update(set_);
  EXPECT_TRUE(g_drawn.empty());
}

TEST_F(ScreenQuad, ASetDrawsItsVisibleElementsInTheOverlayPass) {
  // This test goes through GFX_DrawList instead of calling Update directly, so the display driver
  // gets a SetMatrix that does nothing and reports 0.
  dd_->st_Driver.SetMatrix = [](const MATH_tdst_Matrix*) { return 0; };
  GFX_tdst_Effect* list = nullptr;
  // Drops the fixture's effect_, so the elements have to find their owner through the effect
  // created in the list.
  GFX_gpst_LastFound = nullptr;
  ASSERT_EQ(GFX_CreateWithKey(&list, 24, 12, owner_), 12);
  EXPECT_EQ(GFX_Create(&list, 24, owner_), -1);  // fixed keys only
  // The set's parameters: spare, opacity, position.
  GFX_SetFloatParam(list, 12, 24000, 7.0f);
  GFX_SetFloatParam(list, 12, 24001, 0.5f);
  const MATH_tdst_Vector position{0.1f, 0.2f, 3.0f};
  GFX_SetVectorParam(list, 12, 24200, &position);
  auto* set = static_cast<GFX_tdst_ElementSet*>(list->p_Data);
  EXPECT_EQ(set->f_Spare, 7.0f);
  EXPECT_EQ(set->f_Alpha, 0.5f);
  EXPECT_EQ(set->st_Position.z, 3.0f);
  EXPECT_EQ(GFX_GetFloatParam(list, 12, 24001), 0.5f);
  // The getter returns the address of the set's own position, not a copy.
  EXPECT_EQ(GFX_GetVectorParam(list, 12, 24200), &set->st_Position);
  set->apst_Elements[0] = new GFX_CQuadElement4(1, 0, 0, 0.1f, 0.1f, 0, -1);
  // Flags 0 make this element hidden. Two DrawList calls therefore record two draws and not four.
  set->apst_Elements[1] = new GFX_CQuadElement4(0, 0, 0, 0.1f, 0.1f, 0, -1);
  // A new set is hidden until the script shows it.
  GFX_DrawList(&list, 1);
  EXPECT_TRUE(g_drawn.empty());
  GFX_SetFlag(list, 12, 0, 1);
  GFX_DrawList(&list, 1);
  GFX_DrawList(&list, 1);
  ASSERT_EQ(g_drawn.size(), 2u);
  // Opacity 0.5 gives 0.5 x 255 = 127 after truncation, which is alpha 0x7F.
  EXPECT_EQ(g_drawn[0].colors[0], 0x7F808080u);
  EXPECT_EQ(list->uw_Flags & GFX_C_Flag_Finished, 0);  // a set never finishes
  GFX_DestroyList(&list);
  EXPECT_EQ(list, nullptr);
}

// ---------------------------------------------------------------------------
// Icon.

TEST_F(ScreenQuad, IconFrameFromTheValue) {
  GFX_CQuadElement2 icon(1, 0, 0, 0, 0, 0, -1);
  // The value is not truncated: 0.7 gives frame 1 and 8.7 gives frame 9. 15.6 stays on the last
  // frame, 15, while 16 and negative values fall back to frame 0. GetValue still returns the
  // number that was set, even outside the range.
  const std::pair<float, i32> cases[] = {{0.0f, 0}, {0.7f, 1}, {8.7f, 9}, {15.6f, 15},
                                         {16.0f, 0}, {-1.0f, 0}, {-0.2f, 0}};
  for (auto [value, frame] : cases) {
    icon.SetValue(value);
    EXPECT_EQ(icon.GetValue(), value);
    EXPECT_EQ(icon.Frame(), frame) << value;
  }
}

TEST_F(ScreenQuad, IconShapesByFrame) {
  GFX_CQuadElement2 icon(1, 0, 0, 0, 0, 4, -1);
  // Frame 0: the whole icon, the lower half mirrored.
  ASSERT_EQ(icon.BuildGeometry(set_, 10, 20, 30, 40, 1.0f), 6u);
  // Point 0 lies on the middle line, 20 + 40 / 2, where the upper and lower halves meet.
  EXPECT_FLOAT_EQ(Point(0).y, 40.0f);
  EXPECT_FLOAT_EQ(Point(4).x, 40.0f);
  EXPECT_FLOAT_EQ(Point(4).y, 60.0f);
  ASSERT_EQ(Element(0).l_NbTriangles, 4);
  EXPECT_EQ(Element(0).l_MaterialId, 4);
  // The last three numbers are UV indices. Point 4 in the bottom corner takes UV 2, which belongs
  // to the upper half, and this mirrors the texture.
  EXPECT_EQ(Tri(Element(0).dst_Triangle.get()[2]), (std::vector<int>{3, 0, 4, 3, 0, 2}));
  EXPECT_EQ(Geo()->l_NbElements, 1);
  // Frames 1-8: the upper half with the frame's material.
  icon.SetValue(4.7f);
  icon.BuildGeometry(set_, 10, 20, 30, 40, 1.0f);
  EXPECT_EQ(Element(0).l_NbTriangles, 2);
  // Main material 4 plus frame 5, which the value 4.7 gives.
  EXPECT_EQ(Element(0).l_MaterialId, 9);
  // Frames 9-15: the lower half as a second element with its own frame.
  icon.SetValue(8.7f);
  icon.BuildGeometry(set_, 10, 20, 30, 40, 1.0f);
  ASSERT_EQ(Geo()->l_NbElements, 2);
  EXPECT_EQ(Element(0).l_MaterialId, 4);
  // 4 + 9 = 13 for the lower half, while the upper half stays on the main material 4.
  EXPECT_EQ(Element(1).l_MaterialId, 13);
  EXPECT_EQ(Tri(Element(1).dst_Triangle.get()[0]), (std::vector<int>{3, 0, 4, 2, 1, 3}));
  EXPECT_EQ(Tri(Element(1).dst_Triangle.get()[1]), (std::vector<int>{0, 4, 5, 1, 3, 0}));
  // A fill material: only the upper half.
  icon.c_SecondMaterial = 2;
  icon.BuildGeometry(set_, 10, 20, 30, 40, 1.0f);
  // The value is still 8.7, so without the fill material there would be two elements here.
  EXPECT_EQ(Geo()->l_NbElements, 1);
  EXPECT_EQ(Element(0).l_NbTriangles, 2);
  EXPECT_EQ(Element(0).l_MaterialId, 4);
  // With a glow: a column of three more points one width further right.
  icon.c_SecondMaterial = -1;
  icon.c_FlashMaterial = 5;
  icon.uc_Flash = 255;
  icon.SetValue(0.0f);
  ASSERT_EQ(icon.BuildGeometry(set_, 10, 20, 30, 40, 1.0f), 9u);
  // x is the right edge 40 plus another width of 30; the heights are the icon's top, middle and
  // bottom.
  const float glow[3][2] = {{70, 20}, {70, 40}, {70, 60}};
  for (u32 i = 0; i < 3; ++i) {
    EXPECT_FLOAT_EQ(Point(6 + i).x, glow[i][0]) << i;
    EXPECT_FLOAT_EQ(Point(6 + i).y, glow[i][1]) << i;
  }
}

TEST_F(ScreenQuad, IconPassesRunWithoutItsMainShape) {
  auto* icon = new GFX_CQuadElement2(1, 0, 0, 0.1f, 0.1f, -1, 2);
  set_->apst_Elements[1] = icon;
  // The fill level is 0.5 x 255 = 127 after truncation.
  icon->f_Ratio = 0.5f;
  icon->Update(set_);
  ASSERT_EQ(g_drawn.size(), 1u);
  EXPECT_EQ(g_drawn[0].materials, std::vector<i32>{2});
  // Level 127 of 255: alpha 255 x 127 x 256 >> 16 = 126, colour bytes 0x80.
  EXPECT_EQ(g_drawn[0].colors[0], 0x7E808080u);
  EXPECT_EQ(g_drawn[0].colors[5], 0x7E808080u);
  // The glow: double width, all four triangles, or two on frame 8.
  g_drawn.clear();
  icon->f_Ratio = 0.0f;
  icon->c_FlashMaterial = 5;
  icon->uc_Flash = 255;
  icon->Update(set_);
  ASSERT_EQ(g_drawn.size(), 1u);
  EXPECT_EQ(g_drawn[0].materials, std::vector<i32>{5});
  ASSERT_EQ(g_drawn[0].tris[0].size(), 4u);
  // The glow's right column, points 6 to 8, takes over UVs 2, 3 and 2. The texture is thus
  // stretched to double width and mirrored at the middle line, like the icon itself.
  const std::vector<int> glow[4] = {
      {6, 1, 7, 2, 1, 3}, {1, 7, 0, 1, 3, 0}, {7, 0, 8, 3, 0, 2}, {0, 8, 5, 0, 2, 1}};
  for (u32 t = 0; t < 4; ++t) EXPECT_EQ(Tri(g_drawn[0].tris[0][t]), glow[t]) << t;
  EXPECT_EQ(g_drawn[0].colors[0], 0xFF7F7F7Fu);
  EXPECT_EQ(g_drawn[0].colors[8], 0xFF808080u);
  icon->SetValue(8.0f);
  g_drawn.clear();
  icon->Update(set_);
  EXPECT_EQ(g_drawn[0].tris[0].size(), 2u);
}

// ---------------------------------------------------------------------------
// Pie wipe.

TEST_F(ScreenQuad, PieUpToAnEighth) {
  GFX_CQuadElement3 pie(1, 0, 0, 0, 0, 0, -1);
  pie.f_Ratio = 0.1f;
  // Centre (100, 100), half size 50.
  ASSERT_EQ(pie.BuildGeometry(set_, 100, 100, 100, 100, 1.0f), 5u);
  ASSERT_EQ(Element(0).l_NbTriangles, 3);
  // The lead-in starts a fortieth of a round before the top: 0.05 pi is 9 degrees, and its tangent
  // times the half size gives the offset along the top edge.
  EXPECT_NEAR(Point(1).x, 100.0f - std::tan(0.05f * 3.14159265f) * 50.0f, 1e-3f);
  EXPECT_FLOAT_EQ(Point(1).y, 50.0f);
  EXPECT_FLOAT_EQ(Point(2).x, 100.0f);
  // 0.1 of a round is 36 degrees, with tangent 0.7265425, so the edge meets the top side at x =
  // 136.33.
  EXPECT_NEAR(Point(3).x, 100.0f + 0.7265425f * 50.0f, 1e-3f);
  EXPECT_FLOAT_EQ(Point(3).y, 50.0f);
  // The trailing point is a fortieth further, at 0.125 of a round or 45 degrees, exactly the
  // top-right corner.
  EXPECT_NEAR(Point(4).x, 150.0f, 1e-3f);
  EXPECT_EQ(Tri(Element(0).dst_Triangle.get()[0]), (std::vector<int>{1, 0, 2, 1, 0, 1}));
  // In the first eighth the end points take UVs 4 and 5, and the lead-in shares UV 1 with the top
  // point.
  EXPECT_EQ(Tri(Element(0).dst_Triangle.get()[1]), (std::vector<int>{2, 0, 3, 1, 0, 4}));
  EXPECT_EQ(Tri(Element(0).dst_Triangle.get()[2]), (std::vector<int>{3, 0, 4, 4, 0, 5}));
  EXPECT_NEAR(UV(4)[0], 1.0f - 0.7265425f, 1e-5f);
  EXPECT_FLOAT_EQ(UV(4)[1], 1.0f);
  // The trailing point, an eighth round, maps to the texture's left edge.
  EXPECT_NEAR(UV(5)[0], 0.0f, 1e-5f);
  EXPECT_FLOAT_EQ(UV(5)[1], 1.0f);
  // The lead-in and the trailing point are transparent.
  EXPECT_EQ(Color(0), 0xFF808080u);
  EXPECT_EQ(Color(1), 0x00808080u);
  EXPECT_EQ(Color(3), 0xFF808080u);
  EXPECT_EQ(Color(4), 0x00808080u);
}

TEST_F(ScreenQuad, PieOnTheRightSideBelowTheMiddle) {
  GFX_CQuadElement3 pie(1, 0, 0, 0, 0, 0, -1);
  pie.f_Ratio = 0.3f;
  // Centre, lead-in, top, corner, middle of the side, end and trailing point; the fan has two
  // triangles fewer than points.
  ASSERT_EQ(pie.BuildGeometry(set_, 100, 100, 100, 100, 1.0f), 7u);
  ASSERT_EQ(Element(0).l_NbTriangles, 5);
  EXPECT_FLOAT_EQ(Point(3).x, 150.0f);  // top-right corner
  EXPECT_FLOAT_EQ(Point(3).y, 50.0f);
  EXPECT_FLOAT_EQ(Point(4).y, 100.0f);  // middle of the right side
  EXPECT_FLOAT_EQ(Point(5).x, 150.0f);
  // 0.3 of a round is 108 degrees, 18 below the horizontal, and tan 18 is 0.3249197. The trailing
  // point at 0.325 is 27 below it, with tangent 0.5095254.
  EXPECT_NEAR(Point(5).y, 100.0f + 0.3249197f * 50.0f, 1e-3f);
  EXPECT_NEAR(Point(6).y, 100.0f + 0.5095254f * 50.0f, 1e-3f);
  EXPECT_NEAR(UV(4)[1], 0.3249197f, 1e-5f);
  EXPECT_FLOAT_EQ(UV(4)[0], 0.0f);
  EXPECT_NEAR(UV(5)[1], 0.5095254f, 1e-5f);
  EXPECT_FLOAT_EQ(UV(5)[0], 0.0f);
  EXPECT_EQ(Tri(Element(0).dst_Triangle.get()[2]), (std::vector<int>{3, 0, 4, 2, 0, 3}));
  // On this side a point takes the UV one index lower, so UV 4 belongs to point 5, the end of the
  // wipe.
  EXPECT_EQ(Tri(Element(0).dst_Triangle.get()[3]), (std::vector<int>{4, 0, 5, 3, 0, 4}));
  EXPECT_EQ(Tri(Element(0).dst_Triangle.get()[4]), (std::vector<int>{5, 0, 6, 4, 0, 5}));
  EXPECT_EQ(Color(6), 0x00808080u);
}

TEST_F(ScreenQuad, PieClosesIntoTheSquare) {
  GFX_CQuadElement3 pie(1, 0, 0, 0, 0, 0, -1);
  // From 0.975 on the trailing point, 0.025 further, would reach the top again, so the shape
  // closes. Ratios above 1 build the same full square.
  for (float r : {0.975f, 1.0f, 7.0f}) {
    pie.f_Ratio = r;
    ASSERT_EQ(pie.BuildGeometry(set_, 100, 100, 100, 100, 1.0f), 10u) << r;
    ASSERT_EQ(Element(0).l_NbTriangles, 8);
    // The fan starts at the top-left corner, point 9, and not at the transparent lead-in, so no
    // soft edge remains.
    EXPECT_EQ(Tri(Element(0).dst_Triangle.get()[0]), (std::vector<int>{9, 0, 2, 2, 0, 1}));
    EXPECT_EQ(Tri(Element(0).dst_Triangle.get()[7]), (std::vector<int>{8, 0, 9, 3, 0, 2}));
    EXPECT_FLOAT_EQ(Point(9).x, 50.0f);  // top-left corner
    EXPECT_FLOAT_EQ(Point(9).y, 50.0f);
    for (u32 i = 0; i < 10; ++i) EXPECT_EQ(Color(i), 0xFF808080u) << i;
  }
  for (float r : {0.0f, -1.0f}) {
    pie.f_Ratio = r;
    EXPECT_EQ(pie.BuildGeometry(set_, 100, 100, 100, 100, 1.0f), 0u);
  }
}

TEST_F(ScreenQuad, TintedPieHasNoFlash) {
  GFX_CQuadElement3 pie(1 | GFX_C_Quad_Tinted, 0, 0, 0.2f, 0.2f, 0, -1);
  pie.f_Ratio = 0.6f;
  pie.uc_Flash = 200;
  pie.c_FlashMaterial = 7;
  pie.Update(set_);
  // Flash level and flash material are both set, yet the tint flag leaves just the main shape.
  ASSERT_EQ(g_drawn.size(), 1u);
  EXPECT_EQ(g_drawn[0].colors[0], 0xFF608000u);
  EXPECT_EQ(g_drawn[0].colors[1], 0x00608000u);
  // Untinted: the flash overlay, its soft points clear.
  g_drawn.clear();
  pie.ul_Flags = 1;
  pie.Update(set_);
  ASSERT_EQ(g_drawn.size(), 2u);
  EXPECT_EQ(g_drawn[1].materials, std::vector<i32>{7});
  const u32 n = pie.ShapePoints();
  // At ratio 0.6 the points are the centre, the lead-in, the top, four more at the eighths up to
  // the half round, the end at 0.6 and the trailing point at 0.625.
  EXPECT_EQ(n, 9u);
  EXPECT_EQ(g_drawn[1].colors[1], 0u);
  EXPECT_EQ(g_drawn[1].colors[n - 1], 0u);
  EXPECT_EQ(g_drawn[1].colors[0] >> 24, 199u);  // 255 x 200 x 256 >> 16
}

// ---------------------------------------------------------------------------
// Textured quad.

TEST_F(ScreenQuad, TexturedQuadShowsItsRectangleAndTurnsIt) {
  GFX_CQuadElement4 quad(1, 0, 0, 0, 0, 0, -1);
  quad.SetParams4(0.5f, 0.0f, 1.0f, 0.5f);
  ASSERT_EQ(quad.BuildGeometry(set_, 10, 20, 30, 40, 1.0f), 4u);
  // The UV each point gets through its triangles.
  auto uvOfPoint = [&](u32 p) {
    for (i32 t = 0; t < Element(0).l_NbTriangles; ++t) {
      const GRO_tdst_Triangle& tri = Element(0).dst_Triangle.get()[t];
      for (int k = 0; k < 3; ++k)
        if (tri.auw_Index[k] == p) return std::make_pair(UV(tri.auw_UV[k])[0], UV(tri.auw_UV[k])[1]);
    }
    return std::make_pair(-1.0f, -1.0f);
  };
  EXPECT_EQ(uvOfPoint(0), std::make_pair(0.5f, 0.5f));
  EXPECT_EQ(uvOfPoint(1), std::make_pair(0.5f, 0.0f));
  EXPECT_EQ(uvOfPoint(2), std::make_pair(1.0f, 0.0f));
  EXPECT_EQ(uvOfPoint(3), std::make_pair(1.0f, 0.5f));
  EXPECT_FLOAT_EQ(Point(2).x, 40.0f);
  EXPECT_FLOAT_EQ(Point(2).y, 60.0f);
  quad.ul_Flags |= GFX_C_Quad_TurnTexture;
  quad.BuildGeometry(set_, 10, 20, 30, 40, 1.0f);
  // Turning hands each point the UV its successor had: point 0 now shows what point 1 showed, and
  // point 3 what point 0 showed.
  EXPECT_EQ(uvOfPoint(0), std::make_pair(0.5f, 0.0f));
  EXPECT_EQ(uvOfPoint(1), std::make_pair(1.0f, 0.0f));
  EXPECT_EQ(uvOfPoint(2), std::make_pair(1.0f, 0.5f));
  EXPECT_EQ(uvOfPoint(3), std::make_pair(0.5f, 0.5f));
}

TEST_F(ScreenQuad, TexturedQuadOverlays) {
  set_->f_Alpha = 0.5f;
  auto* quad = new GFX_CQuadElement4(1, 0, 0, 0.1f, 0.1f, 0, 1);
  set_->apst_Elements[2] = quad;
  quad->f_Ratio = 2.0f;
  quad->c_FlashMaterial = 6;
  quad->uc_Flash = 255;
  // Scales the flash alone: the shape and the fill keep alpha 0x7F in the checks below.
  quad->uc_Intensity = 128;
  quad->Update(set_);
  ASSERT_EQ(g_drawn.size(), 3u);
  EXPECT_EQ(g_drawn[0].colors[0], 0x7F808080u);
  EXPECT_EQ(g_drawn[1].materials, std::vector<i32>{1});
  EXPECT_EQ(g_drawn[1].colors[3], 0x7F808080u);  // ratio at or above 1: full level
  EXPECT_EQ(g_drawn[2].materials, std::vector<i32>{6});
  // 127 x 256 x 128 >> 16 is 63, alpha 0x3F, and the grey is half of that, 0x1F.
  EXPECT_EQ(g_drawn[2].colors[0], 0x3F1F1F1Fu);  // 127 x 256 x 128
  // A ratio whose level truncates to 0 skips the fill.
  g_drawn.clear();
  // 0.003 x 255 is 0.765, which truncates to level 0.
  quad->f_Ratio = 0.003f;
  quad->uc_Flash = 0;
  quad->Update(set_);
  EXPECT_EQ(g_drawn.size(), 1u);
}

}  // namespace

}  // namespace screen_quad_test
