// The map effect: its parameters through the effect manager, the open and
// close animation, the quad it draws (fixed and turning), the marker icons
// on the material's layers, the palette rows of the map texture and the
// markers that scripts keep.
#include <gtest/gtest.h>

#include <cmath>

#include <cstring>
#include <vector>

#include "base/clock/engine_clock.h"
#include "base/memory/allocator.h"
#include "effects/gfx/gfx.h"
#include "effects/gfx/gfx_effect.h"
#include "effects/gfx/gfx_map.h"
#include "effects/gfx/gfx_types.h"
#include "engine/obj/obj.h"
#include "engine/world/world.h"
#include "gfx/cam/camera.h"
#include "gfx/gdi/gdi.h"
#include "gfx/geo/geo.h"
#include "gfx/gro/gro.h"
#include "gfx/mat/mat.h"
#include "gfx/tex/tex.h"

namespace map_test {

// One draw of the shared object.
struct Drawn {
  std::vector<MATH_tdst_Vector> points;
  std::vector<std::vector<float>> uvs;
  std::vector<std::vector<int>> tris;
  u32 drawMask = 0;
};
std::vector<Drawn> g_drawn;
std::vector<std::pair<u32, uintptr_t>> g_requests;

void RecordRender(OBJ_tdst_GameObject* o) {
  auto* g = reinterpret_cast<GRO_tdst_Geometry*>(OBJ_pst_GetVisual(o)->pst_GraphicObject.get());
  Drawn d;
  for (i32 i = 0; i < g->l_NbPoints; ++i) d.points.push_back(g->dst_Point.get()[i]);
  for (i32 i = 0; i < g->l_NbUVs; ++i) d.uvs.push_back({g->dst_UV.get()[i][0], g->dst_UV.get()[i][1]});
  const GRO_tdst_Element& e = g->dst_Element.get()[0];
  for (i32 i = 0; i < e.l_NbTriangles; ++i) {
    const GRO_tdst_Triangle& t = e.dst_Triangle.get()[i];
    d.tris.push_back({t.auw_Index[0], t.auw_Index[1], t.auw_Index[2], t.auw_UV[0], t.auw_UV[1], t.auw_UV[2]});
  }
  d.drawMask = GDI_gpst_CurrentDisplayData->ul_CurrentDrawMask;
  g_drawn.push_back(d);
}

u32 RecordRequest(u32 id, uintptr_t argument) {
  g_requests.emplace_back(id, argument);
  return 0;
}

// Palette entries before and after the 256 of the map palette, to see that
// nothing is written outside it.
constexpr u32 kGuard = 64;
constexpr u32 kGuardWord = 0xDEADBEEFu;
constexpr i16 kIcons[4] = {40, 41, 42, 43};

class Map : public ::testing::Test {
 protected:
  void SetUp() override {
    MATH_InitModule();  // the sine table of the row flash
    GRO_InitTypeTable();
    GRO_GeometryRegister();
    GRO_gast_TypeTable[GRO_Cl_Geometry].Render = RecordRender;
    g_drawn.clear();
    g_requests.clear();
    savedFrameTime_ = ENG_gf_FrameTime;
    ENG_gf_FrameTime = 1.0f;
    savedWorld_ = WOR_gpst_CurrentWorld;
    WOR_gpst_CurrentWorld = nullptr;
    dd_ = GDI_CreateDisplayData();
    GDI_gpst_CurrentDisplayData = dd_;
    dd_->st_Driver.Request = RecordRequest;
    // A flat camera: screen (x, y, depth) is world (x, y, depth).
    CAM_tdst_Camera& cam = dd_->st_Camera;
    cam.ul_Flags = 0;
    cam.f_FocalX = cam.f_FocalY = 1.0f;
    cam.f_CenterX = cam.f_CenterY = 0.0f;
    MATH_CopyMatrix(&cam.st_Matrix, &MATH_gst_IdentityMatrix);
    cam.f_ViewportWidth = 640.0f;
    cam.f_ViewportHeight = 480.0f;
    cam.l_ViewportX = 10;
    cam.l_ViewportY = 20;
    dd_->ul_CurrentDrawMask = 0x1FFu;

    // The map texture with a full palette: entry i holds 0x01000000 + i.
    TEX_InitList();
    mapTexture_ = TEX_AddTexture(0x100);
    palette_ = TEX_AddPalette(0x200);
    TEX_tdst_Texture* t = TEX_GetTexture(mapTexture_);
    t->uw_Flags |= TEX_Cuw_Palettized;
    t->w_Palette = palette_;
    colorBlock_ = static_cast<u32*>(MEM_AllocZeroed((256 + 2 * kGuard) * sizeof(u32)));
    for (u32 i = 0; i < 256 + 2 * kGuard; ++i) colorBlock_[i] = kGuardWord;
    for (u32 i = 0; i < 256; ++i) Colors()[i] = 0x01000000u + i;
    Palette()->pul_Colors = Colors();
    Palette()->uw_Flags = TEX_Cuw_PalLoaded;

    // Layer 1 (untouched), the map layer and three icon layers.
    material_ = static_cast<GRO_tdst_SingleMaterial*>(MEM_AllocZeroed(sizeof(GRO_tdst_SingleMaterial)));
    GRO_Init(&material_->st_Header, GRO_Cl_SingleMaterial);
    material_->st_Header.l_RefCount = 1;
    for (i32 i = 0; i < 5; ++i) {
      layers_[i] = static_cast<GRO_tdst_MaterialLayer*>(MEM_AllocZeroed(sizeof(GRO_tdst_MaterialLayer)));
      if (i > 0) layers_[i - 1]->pst_Next = layers_[i];
    }
    layers_[4]->pst_Next = P32<GRO_tdst_MaterialLayer>::FromWord(0xFFFFFFFFu);
    material_->pst_FirstLayer = layers_[0];
    layers_[0]->w_Texture = 3;
    layers_[1]->w_Texture = mapTexture_;
    for (i32 i = 0; i < 3; ++i) layers_[2 + i]->w_Texture = kIcons[i];

    owner_ = OBJ_GameObject_Create(OBJ_C_IdentityFlag_BaseObject);
    for (i32 i = 0; i < 3; ++i) markers_[i] = OBJ_GameObject_Create(OBJ_C_IdentityFlag_BaseObject);
    Place(0, 25.0f, 50.0f);
    Place(1, 75.0f, 150.0f);
    Place(2, 50.0f, 100.0f);

    GFX_guw_NextKey = GFX_Cuw_FirstDynamicKey;
    GFX_gpst_LastFound = nullptr;
    key_ = GFX_Create(&list_, 16, owner_);
    ASSERT_EQ(key_, 1024);
    map_ = static_cast<GFX_tdst_Map*>(list_->p_Data);
    map_->st_WorldSize = {100.0f, 200.0f, 0.0f};
    map_->st_IconOffset = {0.5f, 0.25f, 0.0f};
    map_->f_Zoom = 2.0f;
    map_->f_BlinkPeriod = 1.0f;
    map_->st_Rect0 = {0.25f, 0.5f, 5.0f};
    map_->st_Rect1 = {0.75f, 1.0f, 0.0f};
    map_->st_FixedRect0 = {0.25f, 0.5f, 0.0f};
    map_->st_FixedRect1 = {0.75f, 1.0f, 0.0f};
  }
  void TearDown() override {
    GFX_DestroyList(&list_);
    for (OBJ_tdst_GameObject* o : markers_) OBJ_GameObject_Remove(o, 0);
    OBJ_GameObject_Remove(owner_, 0);
    for (GRO_tdst_MaterialLayer* l : layers_) MEM_Free(l);
    MEM_Free(material_);
    Palette()->pul_Colors = nullptr;
    MEM_Free(colorBlock_);
    TEX_CloseList();
    if (world_) {
      MEM_Free(world_->dst_View);
      MEM_Free(world_);
    }
    WOR_gpst_CurrentWorld = savedWorld_;
    GFX_FreeSharedGeometry();
    GDI_DestroyDisplayData(dd_);
    GDI_gpst_CurrentDisplayData = nullptr;
    ENG_gf_FrameTime = savedFrameTime_;
    GRO_InitTypeTable();
  }

  u32* Colors() { return colorBlock_ + kGuard; }
  TEX_tdst_Palette* Palette() { return TEX_GetPalette(palette_); }
  void Place(i32 i, float x, float y) {
    MATH_tdst_Vector* p = OBJ_pst_GetPosition(markers_[i]);
    p->x = x;
    p->y = y;
  }
  void Mark(i32 mode, i32 marker, i32 kind) {
    GFX_MapSetMarker(list_, static_cast<u16>(key_), markers_[marker], mode, kind);
  }
  i32 Draw() { return GFX_MapDraw(map_, &material_->st_Header, owner_); }
  // The first view of a current world looks along -Y = (x, y).
  void ViewLooking(float x, float y) {
    world_ = static_cast<WOR_tdst_World*>(MEM_AllocZeroed(sizeof(WOR_tdst_World)));
    world_->dst_View = static_cast<WOR_tdst_View*>(MEM_AllocZeroed(sizeof(WOR_tdst_View)));
    world_->ul_NbViews = 1;
    world_->dst_View[0].st_CameraMatrix.J = {-x, -y, 0.0f};
    WOR_gpst_CurrentWorld = world_;
  }
  static float OffsetU(const GRO_tdst_MaterialLayer* l) { return GRO_PackedUVOffset(l->ul_UVWordU); }
  static float OffsetV(const GRO_tdst_MaterialLayer* l) { return GRO_PackedUVOffset(l->ul_UVWordV); }
  static bool Hidden(const GRO_tdst_MaterialLayer* l) { return (l->ul_Flags & GRO_Cul_LF_Hidden) != 0; }
  static void ExpectPoint(const MATH_tdst_Vector& p, float x, float y, float z) {
    EXPECT_NEAR(p.x, x, 1e-3);
    EXPECT_NEAR(p.y, y, 1e-3);
    EXPECT_NEAR(p.z, z, 1e-3);
  }
  // Shown at once: open, with the whole animation in one frame.
  void OpenFully() {
    GFX_MapSetInt(map_, 16100, 1);
    ENG_gf_FrameTime = 1.0f;
  }

  GDI_tdst_DisplayData* dd_ = nullptr;
  GFX_tdst_Effect* list_ = nullptr;
  i32 key_ = -1;
  GFX_tdst_Map* map_ = nullptr;
  GRO_tdst_SingleMaterial* material_ = nullptr;
  GRO_tdst_MaterialLayer* layers_[5] = {};
  OBJ_tdst_GameObject* owner_ = nullptr;
  OBJ_tdst_GameObject* markers_[3] = {};
  i16 mapTexture_ = -1;
  i16 palette_ = -1;
  u32* colorBlock_ = nullptr;
  WOR_tdst_World* world_ = nullptr;
  WOR_tdst_World* savedWorld_ = nullptr;
  float savedFrameTime_ = 0.0f;
};

// ---------------------------------------------------------------------------
// Record and parameters.

TEST_F(Map, CreatedHiddenWithItsDefaultsAndParametersById) {
  EXPECT_EQ(list_->uw_Flags, 0);
  EXPECT_EQ(map_->ul_Flags, 0x24u);
  EXPECT_EQ(map_->f_OpenTime, 0.2f);
  EXPECT_EQ(map_->c_BlinkRow, -1);
  EXPECT_EQ(map_->ul_RowMask, 0xFFFFFFFFu);
  EXPECT_EQ(map_->ul_AppliedMask, 0xFFFFFFFFu);
  EXPECT_EQ(map_->f_RowTimer, 2.0f);
  EXPECT_EQ(map_->l_NbMarkers, 0);
  const u16 k = static_cast<u16>(key_);
  GFX_SetFloatParam(list_, k, 16000, 3.5f);
  GFX_SetFloatParam(list_, k, 16003, 0.125f);
  EXPECT_EQ(map_->f_Zoom, 3.5f);
  EXPECT_EQ(GFX_GetFloatParam(list_, k, 16003), 0.125f);
  GFX_SetIntParam(list_, k, 16103, 0x12345);
  EXPECT_EQ(map_->ul_RowMask, 0x12345u);
  // Byte fields: the corner and the blink row take the low byte.
  GFX_SetIntParam(list_, k, 16104, 255);
  GFX_SetIntParam(list_, k, 16105, 0x103);
  EXPECT_EQ(map_->c_Corner, -1);
  EXPECT_EQ(GFX_GetIntParam(list_, k, 16104), -1);
  EXPECT_EQ(map_->c_BlinkRow, 3);
  const MATH_tdst_Vector v{1.0f, 2.0f, 3.0f};
  GFX_SetVectorParam(list_, k, 16206, &v);
  EXPECT_EQ(map_->st_FixedRect1.y, 2.0f);
  EXPECT_EQ(GFX_GetVectorParam(list_, k, 16200), &map_->st_Rect0);
  // The setter's ids: open reads back 0 and goes through the setter.
  GFX_SetIntParam(list_, k, 16100, 1);
  EXPECT_EQ(map_->ul_Flags, 0x28u);
  EXPECT_EQ(GFX_GetIntParam(list_, k, 16100), 0);
}

TEST_F(Map, OpenCloseAndModeSetters) {
  struct Step {
    i32 id, value;
    float timerBefore;
    u32 flagsBefore;
    u32 flagsAfter;
    float timerAfter;
  } steps[] = {
      {16100, 1, 0.0f, 0x24, 0x28, 0.2f},        // hidden: opening from the start
      {16100, 0, 0.15f, 0x28, 0x30, 0.05f},      // closing while opening reverses
      {16100, 1, 0.15f, 0x30, 0x28, 0.05f},      // opening while closing reverses
      {16100, 0, 0.0f, 0x20, 0x30, 0.2f},        // shown: closing from the start
      {16100, 0, 0.1f, 0x30, 0x30, 0.1f},        // already closing
      {16100, 0, 0.1f, 0x24, 0x24, 0.1f},        // hidden: nothing
      {16100, 1, 0.1f, 0x20, 0x20, 0.1f},        // shown: nothing
      {16100, 2, 0.1f, 0x24, 0x24, 0.1f},        // other values: nothing
      {16101, 1, 0.0f, 0x24, 0x04, 0.0f},        // set B
      {16101, 0, 0.0f, 0x04, 0x24, 0.0f},        // set A again
      {16101, 0, 0.0f, 0x24, 0x24, 0.0f},
      {16102, 0, 0.0f, 0x24, 0x68, 0.2f},        // fixed, and it opens
      {16102, 1, 0.0f, 0x60, 0x24, 0.0f},        // turning again, hidden at once
      {16102, 1, 0.0f, 0x20, 0x20, 0.0f},
  };
  for (const Step& s : steps) {
    map_->ul_Flags = s.flagsBefore;
    map_->f_OpenTimer = s.timerBefore;
    map_->ul_AppliedMask = 7;
    GFX_MapSetInt(map_, s.id, s.value);
    EXPECT_EQ(map_->ul_Flags, s.flagsAfter) << s.id << " " << s.value << " from " << s.flagsBefore;
    EXPECT_FLOAT_EQ(map_->f_OpenTimer, s.timerAfter) << s.id << " " << s.value << " from " << s.flagsBefore;
    const bool paletteModeChanged = s.id == 16101 && ((s.flagsBefore ^ s.flagsAfter) & 0x20);
    EXPECT_EQ(map_->ul_AppliedMask, paletteModeChanged ? 0xFFFFFFFFu : 7u) << s.id << " " << s.value;
  }
}

// ---------------------------------------------------------------------------
// Markers.

TEST_F(Map, MarkersAddSetAndRemove) {
  Mark(1, 1, 3);
  Mark(0, 0, 5);  // the first marker is replaced, the count kept
  EXPECT_EQ(map_->l_NbMarkers, 1);
  EXPECT_EQ(map_->apst_Markers[0], markers_[0]);
  EXPECT_EQ(map_->al_MarkerKinds[0], 5);
  Mark(1, 1, 6);
  Mark(1, 2, 7);
  Mark(-1, 0, 0);  // the last marker takes the removed one's place
  ASSERT_EQ(map_->l_NbMarkers, 2);
  EXPECT_EQ(map_->apst_Markers[0], markers_[2]);
  EXPECT_EQ(map_->al_MarkerKinds[0], 7);
  EXPECT_EQ(map_->apst_Markers[1], markers_[1]);
  Mark(-1, 0, 0);  // not a marker any more: nothing
  Mark(2, 0, 0);   // other modes: nothing
  EXPECT_EQ(map_->l_NbMarkers, 2);
  // At most 16; a 17th changes nothing.
  for (i32 i = 2; i < 16; ++i) Mark(1, 0, 100 + i);
  ASSERT_EQ(map_->l_NbMarkers, 16);
  u8 before[sizeof(GFX_tdst_Map)];
  std::memcpy(before, map_, sizeof before);
  Mark(1, 1, 99);
  EXPECT_EQ(std::memcmp(before, map_, sizeof before), 0);
  // A key that names another type or nothing changes nothing.
  GFX_tdst_Effect other{};
  other.c_Type = 6;
  other.uw_Key = 5;
  GFX_MapSetMarker(&other, 5, markers_[0], 1, 1);
  GFX_MapSetMarker(list_, 999, markers_[0], -1, 0);
  EXPECT_EQ(std::memcmp(before, map_, sizeof before), 0);
}

// ---------------------------------------------------------------------------
// Drawing.

TEST_F(Map, DrawsNothingWithoutItsMaterialOwnerOrFirstMarker) {
  OpenFully();
  GRO_tdst_Object multi{};
  GRO_Init(&multi, GRO_Cl_MultiMaterial);
  EXPECT_EQ(Draw(), 1);  // no marker yet
  Mark(1, 0, 0);
  map_->apst_Markers[0] = nullptr;
  EXPECT_EQ(Draw(), 1);  // marker 0 without its object
  map_->apst_Markers[0] = markers_[0];
  EXPECT_EQ(GFX_MapDraw(map_, nullptr, owner_), 1);
  EXPECT_EQ(GFX_MapDraw(map_, &multi, owner_), 1);
  EXPECT_EQ(GFX_MapDraw(map_, &material_->st_Header, nullptr), 1);
  EXPECT_TRUE(g_drawn.empty());
  EXPECT_EQ(map_->ul_Flags & GFX_Cul_Map_SetUp, 0u);
  // A material without a second layer: nothing, set-up not done.
  layers_[0]->pst_Next = P32<GRO_tdst_MaterialLayer>::FromWord(0xFFFFFFFFu);
  EXPECT_EQ(Draw(), 1);
  EXPECT_TRUE(g_drawn.empty());
  EXPECT_EQ(map_->ul_Flags & GFX_Cul_Map_SetUp, 0u);
  layers_[0]->pst_Next = layers_[1];
  // Hidden: set up, not drawn.
  map_->ul_Flags = GFX_Cul_Map_Hidden | GFX_Cul_Map_SetA;
  EXPECT_EQ(Draw(), 1);
  EXPECT_TRUE(g_drawn.empty());
  EXPECT_EQ(map_->ul_Flags & GFX_Cul_Map_SetUp, GFX_Cul_Map_SetUp);
  for (i32 i = 0; i < 24; ++i) EXPECT_EQ(map_->aul_ColorSets[i], 0x01000000u + i);
  EXPECT_EQ(map_->al_Icons[0], kIcons[0]);
  EXPECT_EQ(map_->al_Icons[2], kIcons[2]);
  EXPECT_EQ(map_->al_Icons[3], 0);
}

TEST_F(Map, FixedQuadWithRotatedCornersAndTheCentreIcon) {
  Mark(0, 0, 0x11);  // icon 1
  Mark(1, 1, 0);
  map_->c_Corner = -1;
  layers_[1]->ul_Flags = 0xB0000u;
  layers_[1]->ul_UVWordU = 0x40013E01u;  // scale 2, offset 0.125, rotation bits
  layers_[1]->ul_UVWordV = 0x08001000u;  // scale 1, offset 0, implicit
  GFX_MapSetInt(map_, 16102, 0);  // fixed, opening
  ENG_gf_FrameTime = 1.0f;        // the whole animation in this frame
  EXPECT_EQ(Draw(), 1);
  ASSERT_EQ(g_drawn.size(), 1u);
  EXPECT_EQ(map_->ul_Flags & (GFX_Cul_Map_Opening | GFX_Cul_Map_Hidden), 0u);
  const Drawn& d = g_drawn[0];
  // xa 170, xb 490, ya 260, yb 500; corner k at point (k - 1) & 3.
  ASSERT_EQ(d.points.size(), 4u);
  ExpectPoint(d.points[3], 170.0f, 260.0f, 5.0f);
  ExpectPoint(d.points[0], 490.0f, 260.0f, 5.0f);
  ExpectPoint(d.points[1], 490.0f, 500.0f, 5.0f);
  ExpectPoint(d.points[2], 170.0f, 500.0f, 5.0f);
  EXPECT_EQ(d.uvs, (std::vector<std::vector<float>>{{1, 0}, {0, 0}, {0, 1}, {1, 1}}));
  EXPECT_EQ(d.tris, (std::vector<std::vector<int>>{{0, 1, 2, 0, 1, 2}, {2, 3, 0, 2, 3, 0}}));
  EXPECT_EQ(d.drawMask, (0x1FFu & ~0x120u) | 0x800u);
  EXPECT_EQ(dd_->ul_CurrentDrawMask, 0x1FFu);
  // The map layer: bits 16, 17, 19 off, 18 on, scale 1, no offset.
  EXPECT_EQ(layers_[1]->ul_Flags, 0x40000u);
  EXPECT_EQ(GRO_PackedUVScale(layers_[1]->ul_UVWordU), 1.0f);
  EXPECT_EQ(GRO_PackedUVScale(layers_[1]->ul_UVWordV), 1.0f);
  EXPECT_EQ(OffsetU(layers_[1]), 0.0f);
  EXPECT_EQ(OffsetV(layers_[1]), 0.0f);
  EXPECT_EQ(layers_[1]->ul_UVWordU, 0x3F810001u);  // the rotation bits kept
  EXPECT_EQ(layers_[1]->ul_UVWordV, 0x3F800000u);
  // Marker 0 at (25, 50) of a 100 x 200 world: icon at -(1 - 0.25) + offset.
  EXPECT_EQ(layers_[2]->w_Texture, kIcons[1]);
  EXPECT_FALSE(Hidden(layers_[2]));
  EXPECT_EQ(OffsetU(layers_[2]), -0.25f);
  EXPECT_EQ(OffsetV(layers_[2]), -0.5f);
  // Further markers are not shown in the fixed map.
  EXPECT_TRUE(Hidden(layers_[3]));
  EXPECT_TRUE(Hidden(layers_[4]));
  EXPECT_FALSE(Hidden(layers_[0]));
  EXPECT_EQ(layers_[0]->w_Texture, 3);
}

TEST_F(Map, TurningQuadFollowsTheViewAndPlacesTheMarkers) {
  Mark(1, 0, 2);
  Mark(1, 1, 0x10 | 1);  // blinking, icon 1
  Mark(1, 2, 0);
  OpenFully();
  // Without a world, the display camera's Z axis (0, 0, 1) gives no heading.
  EXPECT_EQ(Draw(), 1);
  EXPECT_TRUE(g_drawn.empty());
  // Looking along (3, 0): normalised to (1, 0), a quarter turn.
  ViewLooking(3.0f, 0.0f);
  EXPECT_EQ(Draw(), 1);
  ASSERT_EQ(g_drawn.size(), 1u);
  // Centre (330, 380); corner (dx, dy) goes to (cx + dy, cy - dx).
  ExpectPoint(g_drawn[0].points[0], 210.0f, 540.0f, 5.0f);
  ExpectPoint(g_drawn[0].points[1], 210.0f, 220.0f, 5.0f);
  ExpectPoint(g_drawn[0].points[2], 450.0f, 220.0f, 5.0f);
  ExpectPoint(g_drawn[0].points[3], 450.0f, 540.0f, 5.0f);
  // The first blink toggle shows blinking markers.
  EXPECT_EQ(map_->ul_Flags & GFX_Cul_Map_BlinkOn, GFX_Cul_Map_BlinkOn);
  // Zoom 2: marker 0 gives (0.375, 0.375), the map scrolls by -0.5 more.
  EXPECT_EQ(OffsetU(layers_[1]), -0.125f);
  EXPECT_EQ(OffsetV(layers_[1]), -0.125f);
  EXPECT_EQ(layers_[2]->w_Texture, kIcons[2]);
  EXPECT_EQ(OffsetU(layers_[2]), 0.0f);
  EXPECT_EQ(OffsetV(layers_[2]), -0.25f);
  // Marker 1 at (75, 150) gives (0.125, 0.125): -0.125 - 0.125 + offset.
  EXPECT_FALSE(Hidden(layers_[3]));
  EXPECT_EQ(layers_[3]->w_Texture, kIcons[1]);
  EXPECT_EQ(OffsetU(layers_[3]), 0.25f);
  EXPECT_EQ(OffsetV(layers_[3]), 0.0f);
  // Marker 2 at (50, 100) gives (0.25, 0.25).
  EXPECT_FALSE(Hidden(layers_[4]));
  EXPECT_EQ(layers_[4]->w_Texture, kIcons[0]);
  EXPECT_EQ(OffsetU(layers_[4]), 0.125f);
  EXPECT_EQ(OffsetV(layers_[4]), -0.125f);
  // Next toggle, past the 1 s period: the blinking marker's layer is
  // hidden, the others stay.
  ENG_gf_FrameTime = 1.5f;
  EXPECT_EQ(Draw(), 1);
  EXPECT_EQ(map_->ul_Flags & GFX_Cul_Map_BlinkOn, 0u);
  EXPECT_TRUE(Hidden(layers_[3]));
  EXPECT_FALSE(Hidden(layers_[4]));
  // Within the period the state stays.
  ENG_gf_FrameTime = 0.25f;
  EXPECT_EQ(Draw(), 1);
  EXPECT_EQ(map_->ul_Flags & GFX_Cul_Map_BlinkOn, 0u);
  // With one marker the map centres on it and every further icon is hidden.
  Mark(-1, 1, 0);
  Mark(-1, 2, 0);
  layers_[3]->ul_Flags = layers_[4]->ul_Flags = 0;
  EXPECT_EQ(Draw(), 1);
  EXPECT_FALSE(Hidden(layers_[2]));
  EXPECT_TRUE(Hidden(layers_[3]));
  EXPECT_TRUE(Hidden(layers_[4]));
}

TEST_F(Map, ZeroWorldSizeAndZoomLeaveTheOffsetsAsTheyWere) {
  Mark(1, 0, 0);
  Mark(1, 1, 0);
  OpenFully();
  ViewLooking(0.0f, 1.0f);
  struct Case {
    float sizeX, sizeY, zoom;
    bool keepU, keepV;
  };
  const Case cases[] = {{0, 0, 0, true, true}, {0, 10, 1, true, false}, {10, 0, 1, false, true},
                        {10, 10, 0, true, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.sizeX << " " << c.sizeY << " " << c.zoom);
    for (GRO_tdst_MaterialLayer* l : {layers_[1], layers_[3]}) {
      GRO_PackedUVSetOffset(&l->ul_UVWordU, 0.25f);
      GRO_PackedUVSetOffset(&l->ul_UVWordV, 0.75f);
    }
    map_->st_WorldSize = {c.sizeX, c.sizeY, 0.0f};
    map_->f_Zoom = c.zoom;
    EXPECT_EQ(Draw(), 1);
    for (GRO_tdst_MaterialLayer* l : {layers_[1], layers_[3]}) {
      EXPECT_TRUE(std::isfinite(OffsetU(l)) && std::isfinite(OffsetV(l)));
      if (c.keepU) EXPECT_EQ(OffsetU(l), 0.25f);
      else EXPECT_NE(OffsetU(l), 0.25f);
      if (c.keepV) EXPECT_EQ(OffsetV(l), 0.75f);
      else EXPECT_NE(OffsetV(l), 0.75f);
    }
  }
  // Fixed mode: the centre icon keeps its offsets without a world size.
  map_->ul_Flags |= GFX_Cul_Map_Fixed;
  map_->st_WorldSize = {0.0f, 0.0f, 0.0f};
  GRO_PackedUVSetOffset(&layers_[2]->ul_UVWordU, 0.5f);
  EXPECT_EQ(Draw(), 1);
  EXPECT_EQ(OffsetU(layers_[2]), 0.5f);
}

TEST_F(Map, OpensFromItsCentreAndClosingReversesTheAnimation) {
  Mark(1, 0, 0);
  GFX_MapSetInt(map_, 16102, 0);  // fixed, opening over 0.2 s
  struct Frame {
    float frameTime;
    i32 open;  // -1: no change, else 16100's value before the frame
    float size;  // fraction of the full quad drawn (-1: not drawn)
    u32 state;   // opening / closing / hidden bits after the frame
  } frames[] = {
      {0.05f, -1, 0.25f, GFX_Cul_Map_Opening},
      {0.025f, 0, 0.125f, GFX_Cul_Map_Closing},  // timer 0.05 then 0.025 left
      {0.05f, -1, 0.0f, GFX_Cul_Map_Hidden},
      {0.05f, -1, -1.0f, GFX_Cul_Map_Hidden},
  };
  for (const Frame& f : frames) {
    if (f.open >= 0) GFX_MapSetInt(map_, 16100, f.open);
    ENG_gf_FrameTime = f.frameTime;
    g_drawn.clear();
    EXPECT_EQ(Draw(), 1);
    EXPECT_EQ(map_->ul_Flags & (GFX_Cul_Map_Opening | GFX_Cul_Map_Closing | GFX_Cul_Map_Hidden), f.state);
    if (f.size < 0.0f) {
      EXPECT_TRUE(g_drawn.empty());
      continue;
    }
    ASSERT_EQ(g_drawn.size(), 1u);
    ExpectPoint(g_drawn[0].points[0], 330.0f - 160.0f * f.size, 380.0f - 120.0f * f.size, 5.0f);
    ExpectPoint(g_drawn[0].points[2], 330.0f + 160.0f * f.size, 380.0f + 120.0f * f.size, 5.0f);
  }
}

// ---------------------------------------------------------------------------
// Palette rows.

TEST_F(Map, RowsFollowTheMaskAndAreWrittenAgainAfterInvalidation) {
  Mark(1, 0, 0);
  OpenFully();
  ViewLooking(0.0f, 1.0f);
  // Equal masks and no blink row: the palette is left alone.
  EXPECT_EQ(Draw(), 1);
  EXPECT_TRUE(g_requests.empty());
  EXPECT_EQ(Colors()[8], 0x01000008u);
  EXPECT_EQ(layers_[1]->ul_Flags & 0xE000u, 0u);
  map_->ul_RowMask = 0x5;  // rows 1 and 3 in set C, the others in set A
  layers_[1]->ul_Flags = 0x6000u;
  EXPECT_EQ(Draw(), 1);
  EXPECT_EQ(map_->ul_AppliedMask, 0x5u);
  for (i32 row = 1; row < 32; ++row) {
    const u32 first = (row == 1 || row == 3) ? 16 : 0;
    for (i32 i = 0; i < 8; ++i) ASSERT_EQ(Colors()[row * 8 + i], 0x01000000u + first + i) << row << " " << i;
  }
  EXPECT_EQ(layers_[1]->ul_Flags & 0xE000u, 0x8000u);
  ASSERT_EQ(g_requests.size(), 1u);
  EXPECT_EQ(g_requests[0].first, GDI_Cul_Request_ReloadPalette);
  EXPECT_EQ(g_requests[0].second, static_cast<uintptr_t>(palette_));
  // Unchanged mask: no rewrite; after the cache reset of the lists: again.
  EXPECT_EQ(Draw(), 1);
  EXPECT_EQ(g_requests.size(), 1u);
  GFX_InvalidateType16Cache(list_);
  EXPECT_EQ(map_->ul_AppliedMask, 0xFFFFFFFFu);
  EXPECT_EQ(Draw(), 1);
  EXPECT_EQ(g_requests.size(), 2u);
  // Set B for clear bits.
  GFX_MapSetInt(map_, 16101, 1);
  EXPECT_EQ(Draw(), 1);
  EXPECT_EQ(Colors()[2 * 8], 0x01000008u);
  EXPECT_EQ(Colors()[3 * 8], 0x01000010u);
  EXPECT_EQ(colorBlock_[kGuard - 1], kGuardWord);
  EXPECT_EQ(colorBlock_[kGuard + 256], kGuardWord);
  // Without a blink row the rewrite leaves row 0 and the flash timer alone.
  for (i32 i = 0; i < 8; ++i) Colors()[i] = 0xFF00FF00u;
  map_->f_RowTimer = 2.0f;
  ENG_gf_FrameTime = 0.1f;
  GFX_InvalidateType16Cache(list_);
  EXPECT_EQ(Draw(), 1);
  EXPECT_EQ(map_->f_RowTimer, 2.0f);
  for (i32 i = 0; i < 8; ++i) EXPECT_EQ(Colors()[i], 0xFF00FF00u) << i;
}

TEST_F(Map, WithoutAFullPaletteTheRowsAreNotWritten) {
  Mark(1, 0, 0);
  OpenFully();
  ViewLooking(0.0f, 1.0f);
  struct Case {
    const char* what;
    u16 paletteFlags;
    bool paletted;
    u32 colourSource;  // layer-2 bits 13-15 after a changed mask in set A
  } cases[] = {
      {"16 colours", TEX_Cuw_PalLoaded | TEX_Cuw_Pal16, true, 0xE000u},
      {"not loaded", 0, true, 0xE000u},
      {"not paletted", TEX_Cuw_PalLoaded, false, 0xE000u},
  };
  for (const Case& c : cases) {
    Palette()->uw_Flags = c.paletteFlags;
    TEX_tdst_Texture* t = TEX_GetTexture(mapTexture_);
    t->uw_Flags = c.paletted ? (t->uw_Flags | TEX_Cuw_Palettized) : (t->uw_Flags & ~TEX_Cuw_Palettized);
    map_->ul_RowMask = 0;
    layers_[1]->ul_Flags = 0;
    EXPECT_EQ(Draw(), 1) << c.what;
    EXPECT_EQ(map_->ul_AppliedMask, 0xFFFFFFFFu) << c.what;
    EXPECT_EQ(layers_[1]->ul_Flags & 0xE000u, c.colourSource) << c.what;
    for (u32 i = 0; i < 256; ++i) ASSERT_EQ(Colors()[i], 0x01000000u + i) << c.what;
    EXPECT_TRUE(g_requests.empty()) << c.what;
  }
  // A palette whose colours are not in memory is left alone, set-up and
  // draw alike.
  Palette()->uw_Flags = TEX_Cuw_PalLoaded;
  TEX_GetTexture(mapTexture_)->uw_Flags |= TEX_Cuw_Palettized;
  Palette()->pul_Colors = nullptr;
  map_->ul_Flags &= ~GFX_Cul_Map_SetUp;
  map_->ul_RowMask = 0x3;
  EXPECT_EQ(Draw(), 1);
  EXPECT_EQ(map_->ul_AppliedMask, 0xFFFFFFFFu);
  EXPECT_TRUE(g_requests.empty());
  Palette()->pul_Colors = Colors();
  // Set B, mask still not applied: bits 13 and 14 off, 15 on.
  GFX_MapSetInt(map_, 16101, 1);
  layers_[1]->ul_Flags = 0x6000u;
  EXPECT_EQ(Draw(), 1);
  EXPECT_EQ(layers_[1]->ul_Flags & 0xE000u, 0x8000u);
}

TEST_F(Map, BlinkRowFlashesForTwoSecondsInsideThePalette) {
  Mark(1, 0, 0);
  OpenFully();
  ViewLooking(0.0f, 1.0f);
  map_->ul_RowMask = 0x2;  // row 2 in set C
  map_->c_BlinkRow = 1;
  // Timer 1.9: |sin(1.9 x 4 pi)| = 0.95 > 1 - 0.95: the row shows set A.
  ENG_gf_FrameTime = 0.1f;
  EXPECT_EQ(Draw(), 1);
  EXPECT_FLOAT_EQ(map_->f_RowTimer, 1.9f);
  for (i32 i = 0; i < 8; ++i) EXPECT_EQ(Colors()[16 + i], 0x01000000u + i);
  EXPECT_EQ(Colors()[24], 0x01000000u);  // row 3 in set A
  // Timer 1.75: sin(7 pi) = 0, not above 1 - 0.875: the mask colour.
  ENG_gf_FrameTime = 0.15f;
  EXPECT_EQ(Draw(), 1);
  EXPECT_FLOAT_EQ(map_->f_RowTimer, 1.75f);
  for (i32 i = 0; i < 8; ++i) EXPECT_EQ(Colors()[16 + i], 0x01000010u + i);
  // Past the two seconds the flash ends and the row keeps its mask colour.
  ENG_gf_FrameTime = 2.0f;
  EXPECT_EQ(Draw(), 1);
  EXPECT_EQ(map_->c_BlinkRow, -1);
  EXPECT_EQ(map_->f_RowTimer, 2.0f);
  EXPECT_EQ(Colors()[16], 0x01000010u);
  const size_t requests = g_requests.size();
  EXPECT_EQ(Draw(), 1);
  EXPECT_EQ(g_requests.size(), requests);
  // Rows outside the palette never flash (a script may store any byte).
  for (i8 row : {i8{31}, i8{-5}, i8{127}}) {
    map_->c_BlinkRow = row;
    map_->f_RowTimer = 2.0f;
    ENG_gf_FrameTime = 0.1f;
    EXPECT_EQ(Draw(), 1);
    for (u32 i = 0; i < kGuard; ++i) {
      ASSERT_EQ(colorBlock_[i], kGuardWord) << int{row};
      ASSERT_EQ(colorBlock_[kGuard + 256 + i], kGuardWord) << int{row};
    }
  }
}

TEST_F(Map, DestroyPutsThePaletteAndIconsBack) {
  Mark(1, 0, 1);
  Mark(1, 1, 2);
  OpenFully();
  ViewLooking(0.0f, 1.0f);
  map_->ul_RowMask = 0;
  EXPECT_EQ(Draw(), 1);
  EXPECT_EQ(layers_[2]->w_Texture, kIcons[1]);
  EXPECT_EQ(layers_[3]->w_Texture, kIcons[2]);
  for (i32 i = 0; i < 24; ++i) Colors()[i] = 0xFF;
  // A material nobody holds any more is not touched.
  material_->st_Header.l_RefCount = 0;
  GFX_MapDestroy(map_, &material_->st_Header);
  EXPECT_EQ(layers_[2]->w_Texture, kIcons[1]);
  EXPECT_EQ(Colors()[0], 0xFFu);
  EXPECT_EQ(map_->ul_Flags, 0u);
  // Held: icons and the first 24 entries back (through the manager).
  map_->ul_Flags = GFX_Cul_Map_SetUp;
  material_->st_Header.l_RefCount = 1;
  GFX_SetMaterial(list_, static_cast<u16>(key_), &material_->st_Header);
  GFX_Remove(&list_, static_cast<u16>(key_));
  EXPECT_EQ(list_, nullptr);
  for (i32 i = 0; i < 3; ++i) EXPECT_EQ(layers_[2 + i]->w_Texture, kIcons[i]);
  for (i32 i = 0; i < 24; ++i) EXPECT_EQ(Colors()[i], 0x01000000u + i);
}

TEST_F(Map, DrawnByTheManagerWithItsMaterialAndOwner) {
  Mark(1, 0, 0);
  GFX_SetMaterial(list_, static_cast<u16>(key_), &material_->st_Header);
  GFX_SetFlag(list_, static_cast<u16>(key_), 0, 1);
  GFX_SetIntParam(list_, static_cast<u16>(key_), 16102, 0);
  ENG_gf_FrameTime = 1.0f;
  GFX_DrawList(&list_, 0);
  ASSERT_EQ(g_drawn.size(), 1u);
  EXPECT_EQ(list_->uw_Flags & GFX_C_Flag_Finished, 0);
  EXPECT_EQ(OBJ_pst_GetVisual(GFX_gpst_SharedObject)->pst_Material.get(), &material_->st_Header);
}

}  // namespace map_test
