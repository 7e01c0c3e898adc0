// Object screen elements: where the object is drawn, and how its material's
// layers are faded and prepared.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "base/memory/allocator.h"
#include "effects/gfx/gfx.h"
#include "effects/gfx/gfx_effect.h"
#include "effects/gfx/gfx_screen_object.h"
#include "engine/obj/obj.h"
#include "gfx/cam/camera.h"
#include "gfx/gdi/gdi.h"
#include "gfx/geo/geo.h"
#include "gfx/gro/gro.h"
#include "gfx/mat/mat.h"

namespace screen_object_test {

namespace {

struct Drawn {
  OBJ_tdst_GameObject* object;
  MATH_tdst_Matrix matrix;
  u32 status;
};
std::vector<Drawn> g_drawn;

// Copies the matrix and the status flags by value, since Update restores both on the object after
// the draw.
void RecordRender(OBJ_tdst_GameObject* o) { g_drawn.push_back({o, *OBJ_pst_GetAbsoluteMatrix(o), o->ul_StatusFlags}); }

// The 5-bit alpha of a layer.
u32 Alpha(const GRO_tdst_MaterialLayer* l) { return l->uw_Level >> 11; }

// Fixture with one object that has a geometry and a matrix but no material yet; each test gives it
// one. The tests call ApplyAlpha for the layers alone, or Update for the placement and the draw as
// well.
class ScreenObject : public ::testing::Test {
 protected:
  void SetUp() override {
    GRO_InitTypeTable();
    GRO_GeometryRegister();
    GRO_MaterialRegister();
    GRO_gast_TypeTable[GRO_Cl_Geometry].Render = RecordRender;
    g_drawn.clear();
    dd_ = GDI_CreateDisplayData();
    GDI_gpst_CurrentDisplayData = dd_;
    dd_->st_Camera.f_ViewportWidth = 640.0f;
    dd_->st_Camera.f_ViewportHeight = 480.0f;
    dd_->st_Camera.l_ViewportX = 8;
    dd_->st_Camera.l_ViewportY = 4;
    // A callback that does nothing, so that setting a matrix needs no real driver.
    dd_->st_Driver.SetMatrix = [](const MATH_tdst_Matrix*) { return 0; };
    // Update takes no effect as an argument; the flags that choose between world and screen
    // placement reach it through this global, so tests set them on effect_.
    GFX_gpst_LastFound = &effect_;
    effect_.c_Type = 24;
    set_ = static_cast<GFX_tdst_ElementSet*>(GFX_ElementSetCreate());
    set_->f_Alpha = 1.0f;
    object_ = OBJ_GameObject_Create(OBJ_C_IdentityFlag_BaseObject | OBJ_C_IdentityFlag_Visu);
    geometry_ = GRO_GeometryCreate(3, 0, 3, 0);
    OBJ_pst_GetVisual(object_)->pst_GraphicObject = &geometry_->st_Header;
    MATH_SetIdentityMatrix(OBJ_pst_GetAbsoluteMatrix(object_));
    // Three different values that are not zero, so that adding to a coordinate can be told from
    // replacing it.
    OBJ_pst_GetAbsoluteMatrix(object_)->T = {10.0f, 20.0f, 30.0f};
  }
  void TearDown() override {
    // Destroying the set does not free its memory, so MEM_Free has to follow.
    GFX_ElementSetDestroy(set_);
    MEM_Free(set_);
    GFX_gpst_LastFound = nullptr;
    OBJ_tdst_Visual* v = OBJ_pst_GetVisual(object_);
    GRO_Release(v->pst_Material);
    v->pst_Material = nullptr;
    GRO_Release(v->pst_GraphicObject);
    v->pst_GraphicObject = nullptr;
    OBJ_GameObject_Remove(object_, 0);
    GDI_DestroyDisplayData(dd_);
    GDI_gpst_CurrentDisplayData = nullptr;
    GRO_InitTypeTable();
  }

  // A single material with the given number of layers, each at full alpha
  // and with its low level bits 0x155, UV animation on.
  static GRO_tdst_SingleMaterial* Single(i32 layers) {
    GRO_tdst_SingleMaterial* m = GRO_SingleMaterialCreate();
    P32<GRO_tdst_MaterialLayer>* link = &m->pst_FirstLayer;
    for (i32 i = 0; i < layers; ++i) {
      auto* l = static_cast<GRO_tdst_MaterialLayer*>(MEM_AllocZeroed(sizeof(GRO_tdst_MaterialLayer)));
      l->w_Texture = -1;
      l->uw_Level = 0xF955;
      // The scroll flag is there to be cleared by the scrolling element, the 0x4 to show that
      // other flags survive.
      l->ul_Flags = GRO_Cul_LF_ScrollU | 0x4;
      *link = l;
      link = &l->pst_Next;
    }
    *link = P32<GRO_tdst_MaterialLayer>::FromWord(0xFFFFFFFFu);
    return m;
  }
  static GRO_tdst_MaterialLayer* Layer(GRO_tdst_SingleMaterial* m, i32 n) {
    return GRO_MaterialGetLayer(&m->st_Header, 0, n);
  }
  // Takes the reference that TearDown releases, so a material may be given only once per test.
  void Give(GRO_tdst_Object* material) {
    GRO_AddRefObject(material);
    OBJ_pst_GetVisual(object_)->pst_Material = material;
  }

  GDI_tdst_DisplayData* dd_ = nullptr;
  GFX_tdst_Effect effect_{};
  GFX_tdst_ElementSet* set_ = nullptr;
  OBJ_tdst_GameObject* object_ = nullptr;
  GRO_tdst_Geometry* geometry_ = nullptr;
};

TEST_F(ScreenObject, SetOpacityGoesIntoTheLayersAlphaBits) {
  GRO_tdst_SingleMaterial* m = Single(2);
  Give(&m->st_Header);
  GFX_CObjectElement1 e(1, object_);
  // Values are cut, not rounded: 0.99 * 31 = 30.69 gives 30. The 0.99 after 0.0 also shows that
  // the alpha is set anew and not multiplied into the old one, which would stay 0.
  for (auto [alpha, bits] : {std::pair{0.5f, 15u}, {1.0f, 31u}, {0.0f, 0u}, {0.99f, 30u}}) {
    e.ApplyAlpha(alpha);
    for (i32 i = 0; i < 2; ++i) {
      EXPECT_EQ(Alpha(Layer(m, i)), bits) << alpha;
      EXPECT_EQ(Layer(m, i)->uw_Level & 0x7FFu, 0x155u);
    }
  }
}

TEST_F(ScreenObject, RatioFadesTheLastLayerOrEveryLayer) {
  GRO_tdst_SingleMaterial* m = Single(3);
  Give(&m->st_Header);
  GFX_CObjectElement2 e(1, object_);
  // The ratio has not been set and acts as 0: the last layer gets 0.5 * 0 = 0, while the others
  // get the opacity alone, 15.
  e.ApplyAlpha(0.5f);
  EXPECT_EQ(Alpha(Layer(m, 0)), 15u);
  EXPECT_EQ(Alpha(Layer(m, 1)), 15u);
  EXPECT_EQ(Alpha(Layer(m, 2)), 0u);
  e.ul_Flags |= GFX_C_Object_AllLayers;
  e.f_Ratio = 0.5f;
  // With the flag for all layers the ratio scales each one: 1 * 0.5 * 31 = 15.5, cut to 15.
  e.ApplyAlpha(1.0f);
  for (i32 i = 0; i < 3; ++i) EXPECT_EQ(Alpha(Layer(m, i)), 15u) << i;
}

TEST_F(ScreenObject, ScrollingElementSetsTheLastLayersOffset) {
  GRO_tdst_SingleMaterial* m = Single(2);
  Give(&m->st_Header);
  GFX_CObjectElement3 e(1, object_, 0.0f, 1.0f);
  e.f_Ratio = 0.25f;
  e.ApplyAlpha(1.0f);
  // The scroll flag is cleared so that the layer uses the explicit offset; the 0x4 stays. The
  // first layer keeps its flag and its zero word.
  EXPECT_EQ(Layer(m, 1)->ul_Flags, 0x4u);
  EXPECT_FLOAT_EQ(GRO_PackedUVOffset(Layer(m, 1)->ul_UVWordU), 0.25f);
  // The scale of the made-explicit word is 1.
  EXPECT_FLOAT_EQ(GRO_PackedUVScale(Layer(m, 1)->ul_UVWordU), 1.0f);
  EXPECT_EQ(Layer(m, 0)->ul_Flags, GRO_Cul_LF_ScrollU | 0x4);
  EXPECT_EQ(Layer(m, 0)->ul_UVWordU, 0u);
  // Here the ratio moves the texture and does not fade: the last layer keeps full alpha.
  EXPECT_EQ(Alpha(Layer(m, 1)), 31u);
}

TEST_F(ScreenObject, MultiMaterialFadesTheSubMaterialsTheElementsUse) {
  GRO_tdst_SingleMaterial* s[3] = {Single(1), Single(1), Single(1)};
  GRO_tdst_MultiMaterial* multi = GRO_MultiMaterialCreateEmpty();
  GRO_MultiMaterialSetCount(multi, 3);
  for (i32 i = 0; i < 3; ++i) multi->dpst_SubMaterial.get()[i] = s[i];
  Give(&multi->st_Header);
  // Element ids 0 and 5 (5 modulo 3 = 2); sub-material 1 is not used.
  geometry_->l_NbElements = 2;
  geometry_->dst_Element.get()[0].l_MaterialId = 0;
  geometry_->dst_Element.get()[1].l_MaterialId = 5;
  GFX_CObjectElement1 e(1, object_);
  e.ApplyAlpha(0.5f);
  EXPECT_EQ(Alpha(Layer(s[0], 0)), 15u);
  EXPECT_EQ(Alpha(Layer(s[1], 0)), 31u);
  EXPECT_EQ(Alpha(Layer(s[2], 0)), 15u);
  // A negative id stays inside the sub-material array.
  geometry_->dst_Element.get()[1].l_MaterialId = -1;
  // The id is taken as unsigned before the modulo. A signed modulo would give -1 and reach before
  // the start of the array.
  e.ApplyAlpha(0.0f);
  EXPECT_EQ(Alpha(Layer(s[0], 0)), 0u);  // 0xFFFFFFFF modulo 3 = 0
  EXPECT_EQ(Alpha(Layer(s[1], 0)), 31u);
  // An empty multi-material is left alone.
  multi->l_NbSubMaterials = 0;
  e.ApplyAlpha(1.0f);
  multi->l_NbSubMaterials = 3;
  // Still 0 from the call before, although 1.0 was just applied: with a count of 0 there is no
  // modulo to take and no layer is changed.
  EXPECT_EQ(Alpha(Layer(s[0], 0)), 0u);
}

TEST_F(ScreenObject, ObjectWithoutMaterialOrGeometryIsNotDrawn) {
  GFX_CObjectElement1 e(1, object_);
  const MATH_tdst_Matrix before = *OBJ_pst_GetAbsoluteMatrix(object_);
  const u32 status = object_->ul_StatusFlags;
  // The first call has no material. The second one below has a material but a graphic object of
  // another type, and must leave matrix, status flags and layer alpha alone too.
  e.Update(set_);
  GRO_tdst_SingleMaterial* m = Single(1);
  Give(&m->st_Header);
  static GRO_tdst_Object notGeometry;  // engine references live below 4 GB
  GRO_Init(&notGeometry, GRO_Cl_Light);
  OBJ_pst_GetVisual(object_)->pst_GraphicObject = &notGeometry;
  e.Update(set_);
  // Put back so that TearDown releases the geometry and not the static object.
  OBJ_pst_GetVisual(object_)->pst_GraphicObject = &geometry_->st_Header;
  EXPECT_TRUE(g_drawn.empty());
  EXPECT_EQ(OBJ_pst_GetAbsoluteMatrix(object_)->T.x, before.T.x);
  EXPECT_EQ(object_->ul_StatusFlags, status);
  EXPECT_EQ(Alpha(Layer(m, 0)), 31u);
  EXPECT_EQ(Layer(m, 0)->uw_Level, 0xF955u);
}

TEST_F(ScreenObject, WorldPlacementMovesTheObjectForTheDrawOnly) {
  GRO_tdst_SingleMaterial* m = Single(1);
  Give(&m->st_Header);
  set_->st_Position = {1.0f, 2.0f, 3.0f};
  set_->f_Alpha = 0.5f;
  // The depth flag has no effect in world placement: z becomes 30 + 3 = 33, with no factor of 2.
  GFX_CObjectElement1 e(1 | GFX_C_Object_Depth2, object_);
  e.f_Shift = 0.4f;  // a shift without the rotation flag and without screen placement: ignored
  const MATH_tdst_Matrix before = *OBJ_pst_GetAbsoluteMatrix(object_);
  const u32 status = object_->ul_StatusFlags;
  e.Update(set_);
  ASSERT_EQ(g_drawn.size(), 1u);
  // x and z added, y replaced.
  EXPECT_FLOAT_EQ(g_drawn[0].matrix.T.x, 11.0f);
  EXPECT_FLOAT_EQ(g_drawn[0].matrix.T.y, 2.0f);
  EXPECT_FLOAT_EQ(g_drawn[0].matrix.T.z, 33.0f);
  EXPECT_FLOAT_EQ(g_drawn[0].matrix.I.x, 1.0f);
  EXPECT_EQ(g_drawn[0].status & 0x2u, 0x2u);
  // The whole matrix has to come back bit for bit, so the old one must be saved and copied back,
  // not computed in reverse.
  EXPECT_EQ(std::memcmp(OBJ_pst_GetAbsoluteMatrix(object_), &before, sizeof before), 0);
  EXPECT_EQ(object_->ul_StatusFlags, status);
  // Unlike the matrix, the layer alpha is not put back after the draw.
  EXPECT_EQ(Alpha(Layer(m, 0)), 15u);
  // The rotation applies without screen placement too.
  g_drawn.clear();
  e.ul_Flags |= GFX_C_Object_Rotate;
  e.f_Shift = 1.5707964f;
  e.Update(set_);
  ASSERT_EQ(g_drawn.size(), 1u);
  EXPECT_NEAR(std::fabs(g_drawn[0].matrix.I.x), 0.0f, 1e-5f);
  EXPECT_NEAR(std::fabs(g_drawn[0].matrix.I.z), 1.0f, 1e-5f);
  // The turn leaves the translation alone: x is still 10 + 1.
  EXPECT_FLOAT_EQ(g_drawn[0].matrix.T.x, 11.0f);
  EXPECT_EQ(std::memcmp(OBJ_pst_GetAbsoluteMatrix(object_), &before, sizeof before), 0);
}

TEST_F(ScreenObject, ScreenPlacementByViewportAndDepthMultiplier) {
  GRO_tdst_SingleMaterial* m = Single(1);
  Give(&m->st_Header);
  effect_.uw_Flags = GFX_C_Flag_ScreenPlacement;
  // At the origin, so that the expected translation is just the world position of the screen
  // point.
  OBJ_pst_GetAbsoluteMatrix(object_)->T = {0.0f, 0.0f, 0.0f};
  // In screen placement x and y are fractions of the viewport: 8 + 0.5 * 640 = 328 and 4 + 0.25 *
  // 480 = 124. The z is the depth that the flags multiply.
  set_->st_Position = {0.5f, 0.25f, 10.0f};
  // One flag gives 10 * 1.4142 or 10 * 2, but both together give a factor of 4, not the product of
  // the two. A shift of 0.1 adds 64 pixels to x, 328 + 64 = 392, unless the rotation flag makes it
  // an angle.
  struct Case {
    u32 flags;
    float shift;
    float sx, depth;
  } cases[] = {
      {0, 0.0f, 328.0f, 10.0f},
      {GFX_C_Object_Depth14, 0.0f, 328.0f, 14.142135f},
      {GFX_C_Object_Depth2, 0.0f, 328.0f, 20.0f},
      {GFX_C_Object_Depth14 | GFX_C_Object_Depth2, 0.0f, 328.0f, 40.0f},
      {0, 0.1f, 392.0f, 10.0f},                      // shifted by a tenth of the viewport
      {GFX_C_Object_Rotate, 0.1f, 328.0f, 10.0f},  // the shift turns instead
  };
  for (const Case& c : cases) {
    g_drawn.clear();
    GFX_CObjectElement1 e(1 | c.flags, object_);
    e.f_Shift = c.shift;
    e.Update(set_);
    ASSERT_EQ(g_drawn.size(), 1u);
    MATH_tdst_Vector expected;
    const MATH_tdst_Vector screen{c.sx, 124.0f, c.depth};
    CAM_ScreenToWorld(&dd_->st_Camera, &expected, &screen);
    EXPECT_NEAR(g_drawn[0].matrix.T.x, expected.x, 1e-3f) << c.flags << " " << c.shift;
    EXPECT_NEAR(g_drawn[0].matrix.T.y, expected.y, 1e-3f) << c.flags << " " << c.shift;
    EXPECT_NEAR(g_drawn[0].matrix.T.z, expected.z, 1e-3f) << c.flags << " " << c.shift;
  }
}

}  // namespace

}  // namespace screen_object_test
