// The world display pass: display-list order, screen size, visibility, fog
// volumes and the order of the driver calls for a world of several views.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "effects/gfx/gfx_effect.h"
#include "engine/obj/obj.h"
#include "engine/world/world.h"
#include "engine/world/world_display.h"
#include "gfx/cam/camera.h"
#include "gfx/gdi/gdi.h"
#include "gfx/geo/geo.h"
#include "gfx/gro/gro.h"
#include "gfx/light/light.h"

namespace world_display_test {

namespace {

// Global because the driver entries are lambdas without captures and have nowhere else to write.
// SetUp empties it for each test.
std::vector<std::string> g_calls;

// Replaces three driver entries with ones that log a line and do nothing else. The text keeps the
// clear mode and the request number but drops the other arguments, so tests compare order and kind
// of call only.
void InstallRecordingDriver(GDI_tdst_DisplayData* dd) {
  GDI_tdst_DriverInterface& d = dd->st_Driver;
  d.Clear = [](u32 mode, u32) {
    g_calls.push_back("Clear " + std::to_string(mode));
    return 0;
  };
  d.SetCamera = [](CAM_tdst_Camera*) { g_calls.push_back("SetCamera"); };
  d.Request = [](u32 id, uintptr_t) -> u32 {
    g_calls.push_back("Request " + std::to_string(id));
    return 0;
  };
}

// A material whose info word the test chooses.
struct TestMaterial {
  // Must stay the first member: GetInfo receives a pointer to the header and casts it back to the
  // whole TestMaterial.
  GRO_tdst_Object st_Header;
  u32 ul_Info;
};
// A copy of the single material type with its GetInfo replaced, so the shared type table is left
// as it was.
GRO_tdst_Type g_materialType;
// Records referenced from 4-byte words are static.
GRO_tdst_Geometry g_geos[64];
// Shown hands out these slots and the geometries in order without a bound check, so one test can
// show at most 64 objects. The counters restart in SetUp.
TestMaterial g_materials[64];
// Three more than the fog table can hold, for the test that overfills it.
LIGHT_tdst_Light g_lights[WOR_C_FogVolumeCapacity + 3];
u32 g_nextGeo = 0;
u32 g_nextMaterial = 0;

// Gives each test a world whose view 0 draws to a display with the recording driver. Objects point
// to static geometries, materials and lights that they do not own, which decides the order of the
// teardown.
class Display : public ::testing::Test {
 protected:
  void SetUp() override {
    MATH_InitModule();
    // Has to run before the next line copies an entry out of the table.
    GRO_InitTypeTable();
    g_materialType = GRO_gast_TypeTable[GRO_Cl_SingleMaterial];
    g_materialType.GetInfo = [](GRO_tdst_Object* m, i32) { return reinterpret_cast<TestMaterial*>(m)->ul_Info; };
    g_calls.clear();
    g_nextGeo = g_nextMaterial = 0;
    dd_ = GDI_CreateDisplayData();
    InstallRecordingDriver(dd_);
    // The scale of 10 and the focal length of 2 are the factors in the sizes that ScreenSize
    // expects.
    dd_->f_ByteScale = 10.0f;
    dd_->st_Camera.f_FocalX = 2.0f;
    world_ = WOR_World_New();
    WOR_World_Init(world_, 16, true);
    WOR_gpst_CurrentWorld = world_;
    world_->dst_View[0].pst_DisplayData = dd_;
  }
  void TearDown() override {
    // Tests insert into the display list directly, so the objects are taken out of it before the
    // world is freed; they themselves live on until the loop below.
    for (OBJ_tdst_GameObject* o : objects_) LST_Remove(&world_->st_DisplayList, o);
    WOR_FreeWorld(world_);
    WOR_gpst_CurrentWorld = nullptr;
    for (OBJ_tdst_GameObject* o : objects_) {
      if (OBJ_tdst_Visual* v = OBJ_pst_GetVisual(o)) {
        // The static records are unlinked first, so that removing the object does not reach them.
        // The Lights bit goes as well, since the light it announces is no longer there.
        v->pst_GraphicObject = nullptr;
        v->pst_Material = nullptr;
      }
      if (o->pst_Behaviour) o->pst_Behaviour->pst_Light = nullptr;
      o->ul_IdentityFlags &= ~OBJ_C_IdentityFlag_Lights;
      OBJ_GameObject_Remove(o, 0);
    }
    GDI_DestroyDisplayData(dd_);
    GDI_gpst_MainDisplayData = nullptr;
    GDI_gpst_CurrentDisplayData = nullptr;
  }

  OBJ_tdst_GameObject* Object(u32 identity) {
    objects_.push_back(OBJ_GameObject_Create(identity));
    return objects_.back();
  }
  // An object showing a geometry of n points, with a material of the given
  // info word (or none), and the visual's draw flags.
  OBJ_tdst_GameObject* Shown(i32 type, i32 points, i32 info, u8 drawOrder = 0, u32 drawMask = 0) {
    OBJ_tdst_GameObject* o = Object(OBJ_C_IdentityFlag_BaseObject | OBJ_C_IdentityFlag_Visu);
    // The slot still holds what an earlier test left, so it is reset before its header is
    // initialised.
    GRO_tdst_Geometry* g = &g_geos[g_nextGeo++];
    *g = GRO_tdst_Geometry{};
    GRO_Init(&g->st_Header, type);
    g->l_NbPoints = points;
    OBJ_tdst_Visual* v = OBJ_pst_GetVisual(o);
    v->pst_GraphicObject = &g->st_Header;
    v->uc_DrawOrderFlags = drawOrder;
    v->ul_DrawMask = drawMask;
    // A negative info means no material at all, which the comparison treats differently from a
    // material whose info word is 0.
    if (info >= 0) {
      TestMaterial* m = &g_materials[g_nextMaterial++];
      m->st_Header.pst_Type = &g_materialType;
      m->ul_Info = static_cast<u32>(info);
      v->pst_Material = &m->st_Header;
    }
    return o;
  }

  GDI_tdst_DisplayData* dd_ = nullptr;
  WOR_tdst_World* world_ = nullptr;
  std::vector<OBJ_tdst_GameObject*> objects_;
};

TEST_F(Display, DisplayListOrder) {
  OBJ_tdst_GameObject* bare = Object(OBJ_C_IdentityFlag_BaseObject);
  OBJ_tdst_GameObject* geo = Shown(GRO_Cl_Geometry, 10, 0);
  struct Case {
    const char* what;
    OBJ_tdst_GameObject* added;
    OBJ_tdst_GameObject* existing;
    // -1 places the added object before the existing one, 1 after it, and 0 ranks them equal. For
    // example, 100 points against 50 gives -1, so the larger geometry comes first.
    i32 want;
  } cases[] = {
      {"new without visual", bare, geo, 1},
      {"existing without visual", geo, bare, -1},
      {"lower type first", geo, Shown(GRO_Cl_LODSwitch, 10, 0), -1},
      {"higher type after", Shown(GRO_Cl_LODSwitch, 10, 0), geo, 1},
      {"equal other types", Shown(GRO_Cl_LODSwitch, 1, 0), Shown(GRO_Cl_LODSwitch, 9, 0), 0},
      {"new geometry without material", Shown(GRO_Cl_Geometry, 10, -1), geo, 1},
      {"existing geometry without material", geo, Shown(GRO_Cl_Geometry, 10, -1), -1},
      {"draw order 0x04 after 0x02", Shown(1, 10, 0, 0x04), Shown(1, 10, 0, 0x02), 1},
      {"draw order 0x02 after material 0x200", Shown(1, 10, 0, 0x02), Shown(1, 10, 0x200), 1},
      {"mask 0x20000000 after draw order 0x04", Shown(1, 10, 0, 0, 0x20000000), Shown(1, 10, 0, 0x04), 1},
      {"mask 0x10000000 before material 0x80", Shown(1, 10, 0x80, 0, 0x10000000), Shown(1, 10, 0x80), -1},
      {"material 0x40 after 0x200", Shown(1, 10, 0x40), Shown(1, 10, 0x200), 1},
      {"material 0x400 before 0x200", Shown(1, 10, 0x400), Shown(1, 10, 0x200), -1},
      {"material 0x80 after none", Shown(1, 10, 0x80), Shown(1, 10, 0), 1},
      {"more vertices first", Shown(1, 100, 0), Shown(1, 50, 0), -1},
      {"fewer vertices after", Shown(1, 50, 0), Shown(1, 100, 0), 1},
      {"equal counts", Shown(1, 50, 0), Shown(1, 50, 0), 0},
  };
  // The rows also fix which criterion wins: draw order 0x02 outranks material 0x200, and mask
  // 0x20000000 outranks draw order 0x04. Point counts do not matter for the LOD type, where 1
  // against 9 is still equal.
  for (const Case& c : cases) EXPECT_EQ(WOR_DisplayListCompare(c.added, c.existing), c.want) << c.what;
}

TEST_F(Display, ScreenSize) {
  GDI_gpst_CurrentDisplayData = dd_;
  OBJ_tdst_GameObject* sphere = Object(OBJ_C_IdentityFlag_BaseObject);
  OBJ_BV_MakeSphere(sphere->pst_BV.get(), &MATH_gst_ZeroVector, 1.0f, nullptr);
  OBJ_tdst_GameObject* box = Object(OBJ_C_IdentityFlag_BaseObject);
  box->pst_BV->st_Min = MATH_tdst_Vector{0, 0, 0};
  box->pst_BV->st_Max = MATH_tdst_Vector{1, 2, 2};
  CAM_tdst_Camera* c = &dd_->st_Camera;
  // The last argument is a squared distance and the divisor in the formula; at 0 the largest size
  // is returned instead.
  EXPECT_EQ(OBJ_ComputeScreenSize(box, c, 0.0f), 255);
  // Sphere: sqrt(2^2 x 1^2 / 16) x 10 = 5.
  EXPECT_NEAR(OBJ_ComputeScreenSize(sphere, c, 16.0f), 5, 1);
  // Box: |(1, 2, 2)|^2 = 9; sqrt(9 x 4 / 9) x 10 = 20.
  EXPECT_NEAR(OBJ_ComputeScreenSize(box, c, 9.0f), 20, 1);
  // Far away the size rounds to 0, which becomes 1; near, at most 255.
  EXPECT_EQ(OBJ_ComputeScreenSize(box, c, 1e9f), 1);
  // sqrt(9 x 4 / 0.0001) x 10 = 6000, which is cut to 255.
  EXPECT_EQ(OBJ_ComputeScreenSize(box, c, 1e-4f), 255);
  // The scale comes from the current display data. Without one, the box that measured about 20
  // above gets the largest size.
  GDI_gpst_CurrentDisplayData = nullptr;
  EXPECT_EQ(OBJ_ComputeScreenSize(box, c, 9.0f), 255);
}

TEST_F(Display, DepthIsClearedBeforeEveryViewAfterTheFirst) {
  world_->dst_View[0].uc_ViewFlags |= WOR_C_ViewFlag_Used;
  WOR_View_Add(world_);  // view 1: not drawn
  WOR_View_Add(world_);  // view 2: drawn
  // A new view is already in use, so the flag has to be cleared to keep view 1 from being drawn.
  // The cast brings the complement, computed as an int, back to the width of the flags.
  world_->dst_View[1].uc_ViewFlags &= static_cast<u8>(~WOR_C_ViewFlag_Used);
  world_->dst_View[1].pst_DisplayData = dd_;
  world_->dst_View[2].pst_DisplayData = dd_;
  world_->dst_View[2].uc_ViewFlags |= WOR_C_ViewFlag_Used;
  WOR_Display(world_, dd_);
  std::vector<std::string> clears;
  for (const std::string& c : g_calls)
    if (c.rfind("Clear", 0) == 0) clears.push_back(c);
  // Three views give a single clear: view 0 is the first, view 1 is not drawn, and view 2 follows
  // a drawn view.
  ASSERT_EQ(clears.size(), 1u);
  EXPECT_EQ(clears[0], "Clear 2");
  // The first call of the pass is view 0's camera, never a clear.
  EXPECT_EQ(g_calls.front(), "SetCamera");
  // The pass leaves no display current, so code that needs one afterwards must set it again.
  EXPECT_EQ(GDI_gpst_CurrentDisplayData, nullptr);
}

TEST_F(Display, AFreshWorldsFirstViewIsDrawn) {
  // Nothing marks the view: a new view is in use from the start.
  WOR_Display(world_, dd_);
  // One call for the view itself and one at the end of the pass, when the first view's camera is
  // set again.
  EXPECT_EQ(g_calls, std::vector<std::string>({"SetCamera", "SetCamera"}));
  EXPECT_EQ(world_->pst_CurrentView, &world_->dst_View[0]);
}

TEST_F(Display, CallOrderOfTwoViewsWithAnOverlay) {
  // One hidden overlay effect: the overlay pass runs, nothing is drawn.
  GFX_tdst_Effect overlay{};
  overlay.uw_Key = 5;
  overlay.f_LifeTime = GFX_Cf_EndlessLife;
  world_->pst_GFXFixedList = &overlay;
  world_->dst_View[0].uc_ViewFlags |= WOR_C_ViewFlag_Used;
  WOR_View_Add(world_);
  world_->dst_View[1].pst_DisplayData = dd_;
  world_->dst_View[1].uc_ViewFlags |= WOR_C_ViewFlag_Used;
  WOR_Display(world_, dd_);
  // Each view makes the same five calls for scene and overlay; view 1 adds its depth clear right
  // after its camera, and the closing camera call brings the total to 5 + 6 + 1 = 12.
  const std::vector<std::string> want = {
      "SetCamera", "Request 31", "Clear 6", "SetCamera", "Request 32",               // view 0
      "SetCamera", "Clear 2",    "Request 31", "Clear 6", "SetCamera", "Request 32",  // view 1
      "SetCamera",                                                                   // first view again
  };
  EXPECT_EQ(g_calls, want);
  // The last view drawn stays the current one, even though the camera was set back to the first
  // view's.
  EXPECT_EQ(world_->pst_CurrentView, &world_->dst_View[1]);
  EXPECT_FALSE(dd_->ul_DrawState & 0x800);
  // The effect lives on this function's stack, so it is unlinked before TearDown frees the world.
  world_->pst_GFXFixedList = nullptr;
}

TEST_F(Display, AViewOfAnotherDisplayIsSkipped) {
  world_->dst_View[0].uc_ViewFlags |= WOR_C_ViewFlag_Used;
  world_->dst_View[0].pst_DisplayData = nullptr;
  WOR_Display(world_, dd_);
  // Just the closing camera call is left: the view's display is not the one being drawn.
  EXPECT_EQ(g_calls, std::vector<std::string>{"SetCamera"});
  WOR_Display(world_, nullptr);  // no display: nothing
}

TEST_F(Display, Visibility) {
  // Visibility is computed directly here, without WOR_Display around it, so the test sets the
  // display that the size computation reads.
  GDI_gpst_CurrentDisplayData = dd_;
  world_->dst_View[0].uc_ViewFlags |= WOR_C_ViewFlag_Used;
  world_->dst_View[0].st_CameraMatrix.T = MATH_tdst_Vector{0, 0, 0};
  auto add = [&](u32 status, u8 kind) {
    OBJ_tdst_GameObject* o = Object(OBJ_C_IdentityFlag_BaseObject | OBJ_C_IdentityFlag_ExtendedObject);
    o->pst_BV->st_Min = MATH_tdst_Vector{-1, -1, -1};
    o->pst_BV->st_Max = MATH_tdst_Vector{1, 1, 1};
    // Ten units from the camera at the origin, a squared distance of 100. That is the value the
    // draw distances 200 and 50 below are held against.
    o->pst_Matrix->T = MATH_tdst_Vector{0, 0, 10};
    // Assigned, not added, so the object carries exactly the given bits and none from its
    // creation.
    o->ul_StatusFlags = status;
    o->uc_Kind = kind;
    // A marker value: if it is still 77 after the pass, the object was passed over before any size
    // was written. It also lies above the size threshold set below.
    o->uc_Fade = 77;
    LST_Insert(&world_->st_DisplayList, o);
    return o;
  };
  OBJ_tdst_GameObject* notReady = add(0, 0);
  OBJ_tdst_GameObject* kind8 = add(OBJ_C_StatusFlag_Ready, 0x08);
  OBJ_tdst_GameObject* always = add(OBJ_C_StatusFlag_Ready | OBJ_C_StatusFlag_AlwaysDrawn, 0);
  OBJ_tdst_GameObject* near = add(OBJ_C_StatusFlag_Ready, 0);
  float d = 200.0f;
  // The field is an integer word that holds the bits of a float, so the value is copied bytewise;
  // a plain assignment would convert it to an integer.
  std::memcpy(&near->pst_Behaviour->ul_DrawDistance, &d, 4);
  OBJ_tdst_GameObject* far = add(OBJ_C_StatusFlag_Ready, 0);
  d = 50.0f;
  std::memcpy(&far->pst_Behaviour->ul_DrawDistance, &d, 4);
  OBJ_tdst_GameObject* small = add(OBJ_C_StatusFlag_Ready | OBJ_C_StatusFlag_AlwaysDrawn, 0);
  small->ul_StatusFlags &= ~OBJ_C_StatusFlag_AlwaysDrawn;
  // The size from the frame before, below the threshold of 3. This pass judges the object by it
  // and then stores a new one, so the object is held back although its new size is larger than 2.
  small->uc_Fade = 2;
  world_->l_SizeThreshold = 3;
  WOR_ComputeObjectVisibility(world_, dd_);
  for (OBJ_tdst_GameObject* o : {notReady, kind8}) {
    EXPECT_TRUE(o->ul_StatusFlags & OBJ_C_StatusFlag_NotDrawnYet);
    EXPECT_EQ(o->uc_Fade, 77);
  }
  EXPECT_FALSE(always->ul_StatusFlags & OBJ_C_StatusFlag_NotDrawnYet);
  EXPECT_FALSE(near->ul_StatusFlags & OBJ_C_StatusFlag_NotDrawnYet);  // 200 > 100
  EXPECT_TRUE(far->ul_StatusFlags & OBJ_C_StatusFlag_NotDrawnYet);   // 50 < 100
  EXPECT_EQ(far->uc_Fade, 0);
  // Below the size threshold: not drawn this frame, the size recomputed.
  EXPECT_TRUE(small->ul_StatusFlags & OBJ_C_StatusFlag_NotDrawnYet);
  EXPECT_GT(small->uc_Fade, 2);
}

TEST_F(Display, FogVolumes) {
  GDI_gpst_CurrentDisplayData = dd_;
  world_->dst_View[0].uc_ViewFlags |= WOR_C_ViewFlag_Used;
  LIGHT_tdst_Light* lights = g_lights;
  // Builds a light object whose box reaches half a side in each direction and enters it straight
  // into st_Lights. The Lights bit is set only after the object is created, and TearDown clears it
  // again.
  auto volume = [&](LIGHT_tdst_Light* l, u32 flags, float half) {
    *l = LIGHT_tdst_Light{};
    GRO_Init(&l->st_Header, GRO_Cl_Light);
    l->ul_Flags = flags;
    l->f_Near = 1.0f;
    l->f_Far = 9.0f;
    l->ul_Color = 0xFF102030u;
    l->f_Inner = 0.5f;
    OBJ_tdst_GameObject* o = Object(OBJ_C_IdentityFlag_BaseObject | OBJ_C_IdentityFlag_ExtendedObject);
    o->ul_IdentityFlags |= OBJ_C_IdentityFlag_Lights;
    o->pst_Behaviour->pst_Light = &l->st_Header;
    o->ul_StatusFlags |= OBJ_C_StatusFlag_Ready;
    o->pst_BV->st_Min = MATH_tdst_Vector{-half, -half, -half};
    o->pst_BV->st_Max = MATH_tdst_Vector{half, half, half};
    TAB_KeyTable_Add(&world_->st_Lights, plat::PtrToWord(o), 0);
    return o;
  };
  OBJ_tdst_GameObject* big = volume(&lights[0], 3 | 0x200000, 10.0f);
  OBJ_tdst_GameObject* inner = volume(&lights[1], 3 | 0x200000 | 0x4000, 2.0f);
  volume(&lights[2], 1 | 0x200000, 1.0f);  // another kind: ignored
  WOR_Display(world_, dd_);
  ASSERT_EQ(WOR_gst_FogVolumes.l_Count, 2);
  EXPECT_EQ(WOR_gst_FogVolumes.ast_Fog[0].uc_Flags, 1);
  // Both volumes carry 1; the 0x4000 in the second light's flags adds 4, giving 5.
  EXPECT_EQ(WOR_gst_FogVolumes.ast_Fog[1].uc_Flags, 5);
  // The camera is inside both boxes, and the one with half side 2 wins over the one with 10.
  EXPECT_EQ(WOR_gst_FogVolumes.apst_Owner[WOR_gst_FogVolumes.l_Selected], inner);  // the smaller one
  EXPECT_TRUE(lights[1].uc_FogFlags & 1);
  EXPECT_EQ(lights[1].uc_FogIndex, 1);
  // Outside both: the last selection stays selected while it exists.
  world_->dst_View[0].st_CameraMatrix.T = MATH_tdst_Vector{50, 0, 0};
  WOR_Display(world_, dd_);
  EXPECT_EQ(WOR_gst_FogVolumes.apst_Owner[WOR_gst_FogVolumes.l_Selected], inner);
  // Selection and this bit are separate: the volume stays selected after the camera leaves it, but
  // its light loses the bit.
  EXPECT_FALSE(lights[1].uc_FogFlags & 1);
  (void)big;
  TAB_KeyTable_Remove(&world_->st_Lights, plat::PtrToWord(inner));
  WOR_Display(world_, dd_);
  // The larger volume is still in the table, but the camera is outside it, so it does not take
  // over and nothing is selected.
  EXPECT_EQ(WOR_gst_FogVolumes.l_Selected, -1);
}

TEST_F(Display, AFullFogTableSkipsTheRest) {
  world_->dst_View[0].uc_ViewFlags |= WOR_C_ViewFlag_Used;
  for (LIGHT_tdst_Light& l : g_lights) {
    l = LIGHT_tdst_Light{};
    GRO_Init(&l.st_Header, GRO_Cl_Light);
    // The same kind of flags as the volumes counted in the test above, so each of these lights
    // qualifies and only the capacity can stop them.
    l.ul_Flags = 3 | 0x200000;
    OBJ_tdst_GameObject* o = Object(OBJ_C_IdentityFlag_BaseObject | OBJ_C_IdentityFlag_ExtendedObject);
    o->ul_IdentityFlags |= OBJ_C_IdentityFlag_Lights;
    o->pst_Behaviour->pst_Light = &l.st_Header;
    o->ul_StatusFlags |= OBJ_C_StatusFlag_Ready;
    TAB_KeyTable_Add(&world_->st_Lights, plat::PtrToWord(o), 0);
  }
  WOR_Display(world_, dd_);
  // Capacity + 3 lights went in. The count stops at the capacity, so the last three are left out
  // rather than written past the end.
  EXPECT_EQ(WOR_gst_FogVolumes.l_Count, static_cast<i32>(WOR_C_FogVolumeCapacity));
}

}  // namespace

}  // namespace world_display_test
