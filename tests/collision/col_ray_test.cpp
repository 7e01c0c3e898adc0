// Ray casts, the near-point query and the bounding-volume and zone queries
// over small scenes built in code.
#include <cstring>
#include <string>

#include "col_scene.h"
#include "collision/col/col_query.h"
#include "collision/col/col_ray.h"
#include "gfx/geo/geo.h"
#include "gfx/gro/gro.h"

namespace col_ray_test {

namespace {

constexpr u32 kAll = 0xFFFFFFFFu;

class ColWorldQueryTest : public ColPassTest {
 protected:
  void SetUp() override {
    ColPassTest::SetUp();
    TAB_KeyTable_Create(&world_->st_CobObjects, 8, 1.0f);
    TAB_KeyTable_Create(&world_->st_ActiveObjects, 8, 1.0f);
  }
  void TearDown() override {
    TAB_Table_Destroy(&world_->st_CobObjects);
    TAB_Table_Destroy(&world_->st_ActiveObjects);
    ColPassTest::TearDown();
  }
  // In the world's tables, ready and active, with a box volume.
  OBJ_tdst_GameObject* Enter(OBJ_tdst_GameObject* o, V at, V min = {-5, -5, -5}, V max = {5, 5, 5}) {
    M(o)->T = at;
    o->ul_StatusFlags |= OBJ_C_StatusFlag_Ready | OBJ_C_StatusFlag_Active;
    Box(o, min, max);
    if (o->ul_IdentityFlags & OBJ_C_IdentityFlag_Cobs)
      TAB_KeyTable_Add(&world_->st_CobObjects, plat::PtrToWord(o), o->ul_IdentityFlags);
    TAB_KeyTable_Add(&world_->st_ActiveObjects, plat::PtrToWord(o), o->ul_IdentityFlags);
    return o;
  }
  static void Box(OBJ_tdst_GameObject* o, V min, V max) {
    o->pst_BV->st_Min = min;
    o->pst_BV->st_Max = max;
  }
  static void Sphere(OBJ_tdst_GameObject* o, V centre, float radius) {
    o->pst_BV->st_Min = centre;
    o->pst_BV->st_Max = {radius, 0, 0};
    const i32 marker = OBJ_C_BV_SphereMarker;
    std::memcpy(&o->pst_BV->st_Max.z, &marker, 4);
  }
  // A vertical cylinder volume: centre in the object's frame, radius and
  // half height.
  static void Cylinder(OBJ_tdst_GameObject* o, V centre, float radius, float halfHeight) {
    o->pst_BV->st_Min = centre;
    o->pst_BV->st_Max = {radius, halfHeight, 0};
    const i32 marker = OBJ_C_BV_CylinderMarker;
    std::memcpy(&o->pst_BV->st_Max.z, &marker, 4);
  }
  static COL_tdst_CobMesh* MeshOf(OBJ_tdst_GameObject* o) {
    return static_cast<COL_tdst_CobMesh*>(COL_GetCobSet(o)->dpst_Cobs[0].get()->p_Shape.get());
  }
  // The mesh's one element gets a surface with these flags.
  static void GiveSurface(OBJ_tdst_GameObject* o, u32 flags) {
    COL_tdst_Cob* cob = COL_GetCobSet(o)->dpst_Cobs[0];
    auto* table = Alloc<COL_tdst_SurfaceTable>(1);
    table->ul_Count = 1;
    table->ul_Refs = 1;
    table->pul_Ids = Alloc<u32>(1);
    table->pul_Ids[0] = 7;
    table->dst_Surfaces = Alloc<COL_tdst_Surface>(1);
    table->dst_Surfaces[0].ul_Flags = flags;
    cob->pst_Surfaces = table;
    cob->uc_Flags |= COL_C_CobFlag_Surfaces;
    MeshOf(o)->dst_Elements[0].ul_SurfaceId = 7;
  }
  OBJ_tdst_GameObject* Cast(V origin, V dir, float max, i32* anyHit = nullptr) {
    return COL_RayCastZones(world_, nullptr, &origin, &dir, max, kAll, 0, 0, anyHit, 1, 0, 0, 0);
  }
};

TEST_F(ColWorldQueryTest, TheNearerOfTwoObjectsOnARayWhateverTheTableOrder) {
  for (bool upperFirst : {true, false}) {
    SCOPED_TRACE(upperFirst);
    TAB_Table_Clear(&world_->st_CobObjects);
    OBJ_tdst_GameObject *upper = nullptr, *lower = nullptr;
    if (upperFirst) upper = Enter(WithMesh(Floor()), {0, 0, 0});
    lower = Enter(WithMesh(Floor()), {0, 0, -2});
    if (!upperFirst) upper = Enter(WithMesh(Floor()), {0, 0, 0});
    EXPECT_EQ(Cast({1, -2, 5}, {0, 0, -1}, 10), upper);
    const COL_tdst_RayResult& r = world_->st_RayResult;
    EXPECT_EQ(r.pst_Object, upper);
    ExpectNear(r.st_Point, {1, -2, 0});
    ExpectNear(r.st_Normal, {0, 0, 1});
    EXPECT_EQ(r.l_Element, 0);
    EXPECT_EQ(r.l_Triangle, 0);
    EXPECT_EQ(r.l_RunningTriangle, 0);
    (void)lower;
  }
  // Out of range, from behind, or with an any-hit flag: the result stays.
  world_->st_RayResult.l_Element = 99;
  EXPECT_EQ(Cast({1, -2, 5}, {0, 0, -1}, 4), nullptr);
  EXPECT_EQ(Cast({1, -2, -5}, {0, 0, 1}, 4), nullptr);  // the lower floor seen from below
  i32 any = 7;
  EXPECT_EQ(Cast({1, -2, 5}, {0, 0, -1}, 10, &any), nullptr);
  EXPECT_EQ(any, 0);
  any = 7;
  EXPECT_EQ(Cast({1, -2, 5}, {0, 0, -1}, 1, &any), nullptr);
  EXPECT_EQ(any, 1);
  EXPECT_EQ(world_->st_RayResult.l_Element, 99);
}

// Over a mesh with a cell table, a ray tests the triangles listed by the
// cells it crosses, and only the cells within the table's count.
TEST_F(ColWorldQueryTest, ARayOverACellTableTestsTheTrianglesOfTheCountedCells) {
  OBJ_tdst_GameObject* floor = Enter(WithMesh(Floor()), {0, 0, 0});
  auto* table = Alloc<COL_tdst_CobCellTable>(1);
  table->dst_Cells = Alloc<COL_tdst_CobCell>(2);
  auto list = [](COL_tdst_CobCell& c, V min, V max, u16 triangle) {
    c.st_Min = min;
    c.st_Max = max;
    c.l_NbEntries = 1;
    c.dst_Entries = Alloc<COL_tdst_CobCellEntry>(1);
    c.dst_Entries[0].uw_NbTriangles = 1;
    c.dst_Entries[0].puw_Triangles = Alloc<u16>(1);
    c.dst_Entries[0].puw_Triangles[0] = triangle;
  };
  list(table->dst_Cells[0], {-5, -5, -1}, {5, 0, 1}, 0);  // the half y <= 0, triangle 0 only
  list(table->dst_Cells[1], {-5, -5, -1}, {5, 5, 1}, 1);  // a slot past the count
  table->ul_NbCells = 1;
  MeshOf(floor)->pst_CellTable = table;
  struct Case {
    V at;
    bool hit;
  } cases[] = {
      {{1, -2, 5}, true},    // triangle 0 in the cell
      {{-2, -1, 5}, false},  // triangle 1 under the cell, which does not list it
      {{-2, 2, 5}, false},   // triangle 1, listed only past the count
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.at.x << ", " << c.at.y);
    EXPECT_EQ(Cast(c.at, {0, 0, -1}, 10), c.hit ? floor : nullptr);
    if (c.hit) {
      EXPECT_EQ(world_->st_RayResult.l_Triangle, 0);
      ExpectNear(world_->st_RayResult.st_Point, {c.at.x, c.at.y, 0});
    }
  }
  table->ul_NbCells = 2;  // the slot's lists go with the table
}

// A ray ends short of its length, for a box collision object as for a
// mesh: a face exactly at the end is not met.
TEST_F(ColWorldQueryTest, ABoxFaceExactlyAtTheRaysEndIsNotMet) {
  auto* box = Alloc<COL_tdst_BoxShape>(1);
  box->st_Min = {-1, -1, -1};
  box->st_Max = {1, 1, 1};
  OBJ_tdst_GameObject* o = Enter(WithPrimitive(COL_C_CobBox, box), {0, 0, 0});
  EXPECT_EQ(Cast({0, 0, 5}, {0, 0, -1}, 4.0f), nullptr);
  EXPECT_EQ(Cast({0, 0, 5}, {0, 0, -1}, 4.01f), o);
  ExpectNear(world_->st_RayResult.st_Point, {0, 0, 1});
  ExpectNear(world_->st_RayResult.st_Normal, {0, 0, 1});
}

// A ray meeting a box primitive gives the normal of the face it meets,
// whichever axis that face lies across.
TEST_F(ColWorldQueryTest, ABoxPrimitiveGivesTheNormalOfTheFaceMet) {
  auto* box = Alloc<COL_tdst_BoxShape>(1);
  box->st_Min = {-1, -2, -3};
  box->st_Max = {1, 2, 3};
  OBJ_tdst_GameObject* o = Enter(WithPrimitive(COL_C_CobBox, box), {0, 0, 0});
  struct Case {
    const char* name;
    V origin, dir, point, normal;
  } cases[] = {
      {"+x face", {8, 0.5f, 0.5f}, {-1, 0, 0}, {1, 0.5f, 0.5f}, {1, 0, 0}},
      {"-x face", {-8, 0.5f, 0.5f}, {1, 0, 0}, {-1, 0.5f, 0.5f}, {-1, 0, 0}},
      {"-y face", {0.5f, -8, 0.5f}, {0, 1, 0}, {0.5f, -2, 0.5f}, {0, -1, 0}},
      {"+y face", {0.5f, 8, 0.5f}, {0, -1, 0}, {0.5f, 2, 0.5f}, {0, 1, 0}},
      {"-z face", {0.5f, 0.5f, -8}, {0, 0, 1}, {0.5f, 0.5f, -3}, {0, 0, -1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    world_->st_RayResult = {};
    EXPECT_EQ(Cast(c.origin, c.dir, 7.5f), o);
    ExpectNear(world_->st_RayResult.st_Point, c.point);
    ExpectNear(world_->st_RayResult.st_Normal, c.normal);
  }
}

TEST_F(ColWorldQueryTest, ARayFromInsideASphereVolumeStillTestsTheGeometry) {
  OBJ_tdst_GameObject* floor = Enter(WithMesh(Floor()), {0, 0, 0});
  Sphere(floor, {0, 0, 0}, 20);
  float d = 0;
  const V origin{1, -2, 1}, down{0, 0, -1};
  EXPECT_EQ(COL_RayVsSphereBV(&origin, &down, floor, &d, 10), 1);
  EXPECT_EQ(d, -1.0f);
  EXPECT_EQ(Cast(origin, down, 10), floor);
  // Picking by volume ignores a volume the ray starts in.
  float best = 10;
  EXPECT_EQ(COL_PickObjectByBV(&world_->st_CobObjects, &origin, &down, &best, kAll, 0, 0, 0), nullptr);
}

// A ray from outside meets each kind of volume at its surface, placed by
// the object's matrix; picking keeps the nearest.
TEST_F(ColWorldQueryTest, PickingByVolumeMeetsEachKindFromOutside) {
  OBJ_tdst_GameObject* box = Enter(WithMesh(Floor()), {10, 0, 0}, {-1, -1, -1}, {1, 1, 1});
  OBJ_tdst_GameObject* sphere = Enter(WithMesh(Floor()), {20, 0, 0});
  Sphere(sphere, {0, 0, 1}, 1);
  OBJ_tdst_GameObject* cylinder = Enter(WithMesh(Floor()), {30, 0, 0});
  Cylinder(cylinder, {0, 0, 1}, 1, 2);
  struct Case {
    const char* name;
    OBJ_tdst_GameObject* o;
    V origin;
    i32 hit;
    float distance;
    V dir = {1, 0, 0};
  } cases[] = {
      {"box", box, {0, 0, 0.5f}, 1, 9},
      {"box, along y", box, {10, -10, 0.5f}, 1, 9, {0, 1, 0}},
      {"sphere, along y", sphere, {20, -10, 1}, 1, 9, {0, 1, 0}},
      {"sphere, down along z", sphere, {20, 0, 10}, 1, 8, {0, 0, -1}},
      {"sphere, behind a ray along y", sphere, {20, 10, 1}, 0, 0, {0, 1, 0}},
      {"cylinder, along y", cylinder, {30, -10, 1}, 1, 9, {0, 1, 0}},
      {"box, passing above", box, {0, 0, 1.5f}, 0, 0},
      {"sphere", sphere, {0, 0, 1}, 1, 19},
      {"sphere, passing beside", sphere, {0, 1.5f, 1}, 0, 0},
      {"cylinder", cylinder, {0, 0, 2.5f}, 1, 29},
      {"cylinder, passing above", cylinder, {0, 0, 3.5f}, 0, 0},
      {"cylinder, passing beside", cylinder, {0, 1.5f, 1}, 0, 0},
      {"cylinder, beyond the ray's length", cylinder, {-20, 0, 1}, 0, 0},
  };
  const V along{1, 0, 0};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    float d = 0;
    const i32 type = OBJ_BV_GetType(c.o->pst_BV);
    const i32 hit = type == OBJ_C_BV_Cylinder ? COL_RayVsCylinderBV(&c.origin, &c.dir, c.o, &d, 40)
                    : type == OBJ_C_BV_Sphere ? COL_RayVsSphereBV(&c.origin, &c.dir, c.o, &d, 40)
                                              : COL_RayVsBoxBV(&c.origin, &c.dir, c.o, &d, 40);
    EXPECT_EQ(hit, c.hit);
    if (c.hit) {
      EXPECT_NEAR(d, c.distance, 1e-4f);
    }
  }
  // Picking: the nearest volume the ray meets, its distance given back.
  const V low{0, 0, 0.5f}, high{0, 0, 2.5f};
  float best = 40;
  EXPECT_EQ(COL_PickObjectByBV(&world_->st_CobObjects, &low, &along, &best, kAll, 0, 0, 0), box);
  EXPECT_NEAR(best, 9, 1e-4f);
  best = 40;
  EXPECT_EQ(COL_PickObjectByBV(&world_->st_CobObjects, &high, &along, &best, kAll, 0, 0, 0), cylinder);
  EXPECT_NEAR(best, 29, 1e-4f);
  best = 25;
  EXPECT_EQ(COL_PickObjectByBV(&world_->st_CobObjects, &high, &along, &best, kAll, 0, 0, 0), nullptr);
}

// A cast from an object meets only what its overlap list holds, less the
// caster, the object left out and what the exclusion mask names.
TEST_F(ColWorldQueryTest, ACastFromAnObjectMeetsTheObjectsItOverlaps) {
  OBJ_tdst_GameObject* unlisted = Enter(WithMesh(Floor()), {0, 0, 1});
  OBJ_tdst_GameObject* upper = Enter(WithMesh(Floor()), {0, 0, 0});
  OBJ_tdst_GameObject* lower = Enter(WithMesh(Floor()), {0, 0, -2});
  OBJ_tdst_GameObject* caster = Mover({1, -2, 5}, {1, -2, 5}, {upper, lower});
  caster->ul_StatusFlags |= OBJ_C_StatusFlag_Active;
  upper->uc_UserFlags = 1;
  struct Case {
    const char* name;
    u32 exclude;
    OBJ_tdst_GameObject* excluded;
    OBJ_tdst_GameObject* met;
    float z;
  } cases[] = {
      {"the nearest listed object", 0, nullptr, upper, 0},
      {"the nearest left out by name", 0, upper, lower, -2},
      {"the nearest left out by its flags", 0x00000001u, nullptr, lower, -2},
  };
  const V origin{1, -2, 5}, down{0, 0, -1};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(COL_RayCastDetected(world_, caster, &origin, &down, 10, kAll, c.exclude, 1, 0, c.excluded, nullptr, 0,
                                  0, 0, 0),
              c.met);
    EXPECT_NEAR(world_->st_RayResult.st_Point.z, c.z, 1e-5f);
  }
  (void)unlisted;
}

// A cast against visuals meets the render triangles of a drawn geometry
// that face the ray, in the object's frame.
TEST_F(ColWorldQueryTest, ARayAgainstVisualsMeetsTheRenderTrianglesFacingIt) {
  GRO_InitTypeTable();
  GRO_tdst_Geometry* g = GRO_GeometryCreate(3, 0, 1, 0);
  g->dst_Point[0] = {0, -1, -1};
  g->dst_Point[1] = {0, 0, 1};
  g->dst_Point[2] = {0, 1, -1};  // facing -x
  g->dst_Element[0].l_NbTriangles = 1;
  GRO_ElementAllocTriangles(&g->dst_Element[0]);
  for (u16 i = 0; i < 3; ++i) g->dst_Element[0].dst_Triangle[0].auw_Index[i] = i;
  OBJ_tdst_GameObject* o = Enter(Object(OBJ_C_IdentityFlag_Visu), {5, 0, 0}, {-1, -2, -2}, {1, 2, 2});
  OBJ_tdst_Visual* visual = OBJ_pst_GetVisual(o);
  ASSERT_NE(visual, nullptr);
  visual->pst_GraphicObject = &g->st_Header;
  struct Case {
    const char* name;
    V origin, dir;
    u32 drawMask;
    float max;
    bool hit;
  } cases[] = {
      {"straight on", {0, 0, 0}, {1, 0, 0}, 0x8, 20.0f, true},
      {"beside the triangle, inside the volume", {0, 0.9f, 0.9f}, {1, 0, 0}, 0x8, 20.0f, false},
      {"from behind", {10, 0, 0}, {-1, 0, 0}, 0x8, 20.0f, false},
      {"not drawn for rays", {0, 0, 0}, {1, 0, 0}, 0x7, 20.0f, false},
      // The triangle lies 5 along the ray.
      {"ray ends just short", {0, 0, 0}, {1, 0, 0}, 0x8, 4.9f, false},
      {"ray ends just past", {0, 0, 0}, {1, 0, 0}, 0x8, 5.1f, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    visual->ul_DrawMask = c.drawMask;
    world_->st_RayResult = {};
    EXPECT_EQ(COL_RayCastVisuals(world_, nullptr, &c.origin, &c.dir, c.max, kAll, 0, 0, nullptr, 0),
              c.hit ? o : nullptr);
    if (!c.hit) continue;
    ExpectNear(world_->st_RayResult.st_Point, {5, 0, 0});
    ExpectNear(world_->st_RayResult.st_Normal, {-1, 0, 0});
    EXPECT_EQ(world_->st_RayResult.l_Triangle, 0);
  }
  visual->pst_GraphicObject = nullptr;
  GRO_ElementFree(&g->dst_Element[0]);
  GRO_GeometryFree(g);
  MEM_Free(g);
}

TEST_F(ColWorldQueryTest, ScriptModesFollowCrossingBitsAndSurfaceFlags) {
  OBJ_tdst_GameObject* caster = Zoned({ZoneDef{}});
  Zones(caster)->uw_CrossingBits = 0x4;
  struct Case {
    u32 surface;
    bool hit[5];  // modes 1 to 5
  } cases[] = {
      {0x4, {false, true, false, false, true}},
      {0x1000, {false, false, true, false, false}},
      {0x200000, {true, true, true, false, false}},
      {0x0, {true, true, true, true, true}},
  };
  for (const Case& c : cases) {
    TAB_Table_Clear(&world_->st_CobObjects);
    OBJ_tdst_GameObject* floor = Enter(WithMesh(Floor()), {0, 0, 0});
    GiveSurface(floor, c.surface);
    const V origin{1, -2, 5}, ray{0, 0, -10};
    for (i32 mode = 1; mode <= 5; ++mode) {
      OBJ_tdst_GameObject* hit =
          COL_RayCastByMode(world_, caster, &origin, &ray, kAll, 0, 0, mode, 0, 0, nullptr);
      EXPECT_EQ(hit != nullptr, c.hit[mode - 1]) << std::hex << c.surface << " mode " << mode;
      if (hit) {
        EXPECT_EQ(world_->st_RayResult.pst_Surface->ul_Flags, c.surface);
      }
    }
  }
  world_->st_RayResult.l_Element = 99;
  const V origin{1, -2, 5}, none{0, 0, 0};
  EXPECT_EQ(COL_RayCastByMode(world_, caster, &origin, &none, kAll, 0, 0, 1, 0, 0, nullptr), nullptr);
  // A mode past the five meets nothing, though the floor of the last case
  // lies on the ray for every mode.
  const V ray{0, 0, -10};
  for (i32 mode : {-1, 6}) {
    EXPECT_EQ(COL_RayCastByMode(world_, caster, &origin, &ray, kAll, 0, 0, mode, 0, 0, nullptr), nullptr) << mode;
    EXPECT_EQ(COL_RayCastByMode(world_, caster, &origin, &ray, kAll, 0, 0, mode, 1, 0, nullptr), nullptr) << mode;
  }
  EXPECT_EQ(world_->st_RayResult.l_Element, 99);
}

TEST_F(ColWorldQueryTest, FlaggedObjectsAreRememberedInTheCrossedList) {
  for (int i = 0; i < 18; ++i) {
    OBJ_tdst_GameObject* o = Enter(WithMesh(Floor()), {0, 0, static_cast<float>(-i)});
    o->ul_StatusFlags |= COL_C_StatusRayFlagged;
  }
  EXPECT_EQ(Cast({1, -2, 5}, {0, 0, -1}, 100), nullptr);
  EXPECT_EQ(world_->st_Crossed.ul_Count, 16u);  // the list holds sixteen
}

TEST_F(ColWorldQueryTest, ObjectsNearAPointCountEveryTouchingTriangle) {
  // Three triangles around the origin.
  MeshDef fan{{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {-1, -1, 0}}, {{0, 1, 2}, {0, 2, 3}, {0, 3, 1}}};
  OBJ_tdst_GameObject* o = Enter(WithMesh(fan), {0, 0, 0});
  OBJ_tdst_GameObject* out[3] = {nullptr, nullptr, nullptr};
  const V p{0, 0, 0.1f};
  EXPECT_EQ(COL_GetCobObjectsNearPoint(world_, nullptr, &p, 0.2f, kAll, 0, 0, 0, out, 2), 3);
  EXPECT_EQ(out[0], o);
  EXPECT_EQ(out[1], o);
  EXPECT_EQ(out[2], nullptr);
  EXPECT_EQ(COL_GetCobObjectsNearPoint(world_, o, &p, 0.2f, kAll, 0, 0, 0, out, 2), 0);  // excluded
  const V far{0, 0, 3};
  EXPECT_EQ(COL_GetCobObjectsNearPoint(world_, nullptr, &far, 0.2f, kAll, 0, 0, 0, out, 2), 0);
}

// ---------------------------------------------------------------------------
// Bounding-volume and zone queries.

TEST_F(ColWorldQueryTest, VolumesAndPoints) {
  OBJ_tdst_GameObject* a = Enter(Object(0), {0, 0, 0}, {0, 0, 0}, {1, 1, 1});
  OBJ_tdst_GameObject* b = Enter(Object(0), {1, 0, 0}, {0, 0, 0}, {1, 1, 1});
  EXPECT_EQ(COL_BVIntersect(a, b), 1);  // only touching
  M(b)->T.x = 1.001f;
  EXPECT_EQ(COL_BVIntersect(a, b), 0);

  OBJ_tdst_GameObject* p = Enter(Object(0), {1, 0.5f, 0.5f});
  struct Case {
    const char* name;
    V point;
    V min, max;
    bool sphere;
    i32 inside;
    bool cylinder = false;  // centre min, radius max.x, half height max.y
  } cases[] = {
      {"on a face", {1, 0.5f, 0.5f}, {0, 0, 0}, {1, 1, 1}, false, 0},
      {"inside", {0.5f, 0.5f, 0.5f}, {0, 0, 0}, {1, 1, 1}, false, 1},
      {"flat box", {0.5f, 0.5f, 0.5f}, {0, 0, 0.5f}, {1, 1, 0.5f}, false, 0},
      {"sphere of radius 0", {0, 0, 0}, {0, 0, 0}, {0, 0, 0}, true, 0},
      {"sphere", {0.5f, 0, 0}, {0, 0, 0}, {1, 0, 0}, true, 1},
      {"sphere, inside along y", {0, 0.9f, 0}, {0, 0, 0}, {1, 0, 0}, true, 1},
      {"sphere, outside along y", {0, 1.5f, 0}, {0, 0, 0}, {1, 0, 0}, true, 0},
      {"sphere, outside along z", {0, 0, -1.5f}, {0, 0, 0}, {1, 0, 0}, true, 0},
      {"cylinder raised by 2", {0.5f, 0, 2.5f}, {0, 0, 2}, {1, 1, 0}, false, 1, true},
      {"cylinder raised by 2, a point below it", {0.5f, 0, -2.5f}, {0, 0, 2}, {1, 1, 0}, false, 0, true},
      {"cylinder raised by 2, a point beside it", {1.5f, 0, 2}, {0, 0, 2}, {1, 1, 0}, false, 0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    M(p)->T = c.point;
    if (c.cylinder)
      Cylinder(a, c.min, c.max.x, c.max.y);
    else if (c.sphere)
      Sphere(a, c.min, c.max.x);
    else
      Box(a, c.min, c.max);
    EXPECT_EQ(COL_IsPositionInBV(p, a, 1), c.inside);
    EXPECT_EQ(COL_IsPointInBV(a, &c.point), c.inside);
  }
  // A turned box volume is still tested axis-aligned at the position.
  Box(a, {-1, -1, -1}, {1, 1, 1});
  const V z{0, 0, 1};
  MATH_MakeRotationAxisAngle(M(a), &z, 0.785398f, nullptr, 0);
  M(p)->T = {1.2f, 0, 0};
  EXPECT_EQ(COL_IsPositionInBV(p, a, 1), 0);
  M(p)->T = {0.9f, 0.9f, 0};
  EXPECT_EQ(COL_IsPositionInBV(p, a, 1), 1);
}

TEST_F(ColWorldQueryTest, QueriesByCode) {
  TAB_KeyTable_Create(&world_->st_ZDEObjects, 8, 1.0f);
  constexpr u8 kQuery = 0x04 | COL_C_ZoneFlag_Cobs;
  auto zoned = [&](V at, u32 number) {
    OBJ_tdst_GameObject* o = Zoned({ZoneDef{COL_C_ZoneSphere, kQuery, {0, 0, 0}, {}, 1.0f}}, 0, OBJ_C_IdentityFlag_ZDE);
    u8* table = Zones(o)->pst_Model->puc_NumberTable;
    table[0] = COL_C_NoZoneSlot;
    table[number] = 0;
    M(o)->T = at;
    o->ul_StatusFlags |= OBJ_C_StatusFlag_Ready;
    TAB_KeyTable_Add(&world_->st_ZDEObjects, plat::PtrToWord(o), o->ul_IdentityFlags);
    return o;
  };
  OBJ_tdst_GameObject* q = zoned({0, 0, 0}, 0);
  OBJ_tdst_GameObject* near3 = zoned({1.5f, 0, 0}, 3);
  zoned({5, 0, 0}, 3);    // too far
  zoned({1.5f, 0, 0}, 0);  // near, but its zone is number 0
  OBJ_tdst_GameObject* out[4] = {};
  EXPECT_EQ(COL_QueryObjects(q, kAll, 0, 0, 0, world_, out, 3, 4), 1);
  EXPECT_EQ(out[0], near3);
  EXPECT_EQ(COL_QueryObjects(q, kAll, 0, 0, 0, world_, out, 100, 4), 0);  // names no zone of theirs
  EXPECT_EQ(COL_QueryObjects(q, kAll, 0, 0, 0, world_, out, 3, 0), 0);    // no room

  // Without detection zones a zone code answers 0 at once.
  OBJ_tdst_GameObject* plain = Enter(Object(0), {0, 0, 0});
  out[0] = nullptr;
  EXPECT_EQ(COL_QueryObjects(plain, kAll, 0, 0, 0, world_, out, 100, 4), 0);
  EXPECT_EQ(out[0], nullptr);

  // A box zone with equal corners on an axis contains nothing.
  OBJ_tdst_GameObject* boxed =
      Zoned({ZoneDef{COL_C_ZoneBox, kQuery, {-1, -1, 0}, {1, 1, 0}}}, 0, OBJ_C_IdentityFlag_ZDE);
  EXPECT_EQ(COL_IsPositionInZone(plain, 0, boxed, 1), 0);
  auto* shape = static_cast<COL_tdst_BoxShape*>(Zones(boxed)->pst_Model->dst_Zones[0].p_Geometry.get());
  shape->st_Max.z = 1;
  shape->st_Min.z = -1;
  EXPECT_EQ(COL_IsPositionInZone(plain, 0, boxed, 1), 1);
  EXPECT_EQ(COL_IsPositionInZone(plain, 1, boxed, 1), 0);  // number 1 names no zone
  TAB_Table_Destroy(&world_->st_ZDEObjects);
}

// Codes that test the asking object's zone, or its volume or position
// against volumes, walk the active objects; codes that test the other
// object's zone walk the detection list. Only a zone flagged for queries
// (0x04) answers, and only zone-against-zone codes need the asker to detect.
TEST_F(ColWorldQueryTest, EachCodeWalksItsTableAndNeedsAQueryZone) {
  constexpr u8 kQuery = 0x04 | COL_C_ZoneFlag_Cobs;
  // Asks with a sphere zone of radius 2; a zoned object but no detector.
  OBJ_tdst_GameObject* asker = Zoned({ZoneDef{COL_C_ZoneSphere, kQuery, {0, 0, 0}, {}, 2.0f}});
  Enter(asker, {0, 0, 0}, {-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f});
  // Active only: its box holds the asker's position.
  OBJ_tdst_GameObject* active = Enter(Object(0), {1, 0, 0}, {-1.5f, -0.5f, -0.5f}, {1.5f, 0.5f, 0.5f});
  // Listed for detection only, with the same kind of zone.
  OBJ_tdst_GameObject* listed =
      Zoned({ZoneDef{COL_C_ZoneSphere, kQuery, {0, 0, 0}, {}, 2.0f}}, 0, OBJ_C_IdentityFlag_ZDE);
  M(listed)->T = {1, 0, 0};
  Box(listed, {-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f});
  listed->ul_StatusFlags |= OBJ_C_StatusFlag_Ready;
  TAB_KeyTable_Add(&world_->st_ZDEObjects, plat::PtrToWord(listed), listed->ul_IdentityFlags);

  struct Case {
    u8 code;
    OBJ_tdst_GameObject* found;
  } cases[] = {
      {255, active},   // the asker's zone against volumes
      {254, listed},   // their zone against the asker's volume
      {253, nullptr},  // their position in the asker's volume
      {252, active},   // the asker's position in their volume
      {251, active},   // their position in the asker's zone
      {250, listed},   // the asker's position in their zone
      {239, active},   // their volume's centre in the asker's zone
      {238, listed},   // the asker's volume's centre in their zone
      {3, nullptr},    // zone against zone: the asker does not detect
      {245, nullptr},
  };
  auto run = [&](const char* when, bool queryable) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(when) + " code " + std::to_string(c.code));
      OBJ_tdst_GameObject* out[4] = {};
      const bool ownZone = c.code == 255 || c.code == 251 || c.code == 239;
      OBJ_tdst_GameObject* expected = ownZone && !queryable ? nullptr : c.found;
      EXPECT_EQ(COL_QueryObjects(asker, kAll, 0, 0, 0, world_, out, c.code, 4), expected ? 1 : 0);
      EXPECT_EQ(out[0], expected);
    }
  };
  run("queryable", true);
  // The same zone flagged only for collision objects answers no query.
  for (COL_tdst_Zone* z : {&Zones(asker)->pst_Model->dst_Zones[0], &Zones(asker)->dst_Own[0]})
    z->uc_Flags = COL_C_ZoneFlag_Cobs;
  run("not queryable", false);
}

TEST_F(ColWorldQueryTest, ZonesAgainstVolumesAndZones) {
  constexpr u8 kQuery = 0x04 | COL_C_ZoneFlag_Cobs;
  auto sphereZone = [&](V at, float radius) {
    OBJ_tdst_GameObject* o = Zoned({ZoneDef{COL_C_ZoneSphere, kQuery, {0, 0, 0}, {}, radius}}, 0, OBJ_C_IdentityFlag_ZDE);
    M(o)->T = at;
    return o;
  };
  OBJ_tdst_GameObject* z = sphereZone({0, 0, 0}, 1);
  OBJ_tdst_GameObject* box = Enter(Object(0), {1.2f, 0, 0}, {-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f});
  EXPECT_EQ(COL_ZoneVsBV(z, 0, box, 0), 1);
  EXPECT_EQ(COL_ZoneVsBV(box, 0, z, 1), 1);  // the zone of the second object
  EXPECT_EQ(COL_ZoneVsBV(z, 1, box, 0), 0);  // number 1 names no zone
  M(box)->T.x = 2;
  EXPECT_EQ(COL_ZoneVsBV(z, 0, box, 0), 0);

  struct Case {
    const char* name;
    bool boxA;
    float distance;
    i32 hit;
    float scaleA = 1;
  } cases[] = {
      {"spheres 1.9 apart", false, 1.9f, 1},
      {"spheres 2.1 apart", false, 2.1f, 0},
      {"box and sphere touching", true, 1.4f, 1},
      {"box and sphere apart", true, 1.6f, 0},
      {"a sphere scaled by 2, 2.9 apart", false, 2.9f, 1, 2},
      {"a sphere scaled by 2, 3.1 apart", false, 3.1f, 0, 2},
      {"a box scaled by 2, touching", true, 2.4f, 1, 2},
      {"a box scaled by 2, apart", true, 2.6f, 0, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    OBJ_tdst_GameObject* a =
        c.boxA ? Zoned({ZoneDef{COL_C_ZoneBox, kQuery, {-1, -1, -1}, {1, 1, 1}}}, 0, OBJ_C_IdentityFlag_ZDE)
               : sphereZone({0, 0, 0}, 1);
    a->ul_StatusFlags |= OBJ_C_StatusFlag_Active;
    const V scale{c.scaleA, c.scaleA, c.scaleA};
    if (c.scaleA != 1) MATH_SetScale(M(a), &scale);
    OBJ_tdst_GameObject* b = sphereZone({c.distance, 0, 0}, c.boxA ? 0.5f : 1.0f);
    EXPECT_EQ(COL_ZoneVsZone(a, 0, 0, b), c.hit);
    EXPECT_EQ(COL_ZoneVsZone(b, 0, 0, a), c.hit);
  }
}

TEST_F(ColWorldQueryTest, ASegmentSweptSinceTheLastPassMeetsAZone) {
  TAB_KeyTable_Create(&world_->st_ZDEObjects, 8, 1.0f);
  constexpr u8 kQuery = 0x04 | COL_C_ZoneFlag_Cobs;
  OBJ_tdst_GameObject* mover = Zoned({ZoneDef{}}, 0, OBJ_C_IdentityFlag_ZDE);
  OBJ_tdst_GameObject* target = Zoned({ZoneDef{COL_C_ZoneSphere, kQuery, {0, 0, 0}, {}, 1}}, 0, OBJ_C_IdentityFlag_ZDE);
  TAB_KeyTable_Add(&world_->st_ZDEObjects, plat::PtrToWord(target), target->ul_IdentityFlags);
  const V p1{0, 0, 0}, p2{0, 0, 0.5f};
  OBJ_tdst_GameObject* out[2] = {};
  MoveTo(mover, {5, 0, 0}, {-5, 0, 0});  // swept through the target
  EXPECT_EQ(COL_SegmentSweepHitsZone(mover, &p1, &p2, target, 0), 1);
  EXPECT_EQ(COL_ListObjectsCrossingSegment(world_, mover, &p1, &p2, 0, kAll, 0, 0, out, 2), 1);
  EXPECT_EQ(out[0], target);
  MoveTo(mover, {5, 0, 0}, {5, 0, 0});  // did not move
  EXPECT_EQ(COL_SegmentSweepHitsZone(mover, &p1, &p2, target, 0), 0);
  EXPECT_EQ(COL_ListObjectsCrossingSegment(world_, mover, &p1, &p2, 0, kAll, 0, 0, out, 0), 0);
  TAB_Table_Destroy(&world_->st_ZDEObjects);
}

// The swept segment is tested against the zone's own shape: a sphere by its
// centre and radius, a box by its corners.
TEST_F(ColWorldQueryTest, ASweptSegmentMeetsEachZoneKindByItsShape) {
  constexpr u8 kQuery = 0x04 | COL_C_ZoneFlag_Cobs;
  struct Case {
    const char* name;
    ZoneDef zone;
    float y;  // the segment's offset across the sweep
    i32 hit;
  } cases[] = {
      {"sphere, through", ZoneDef{COL_C_ZoneSphere, kQuery, {0, 0, 0}, {}, 1}, 0.5f, 1},
      {"sphere, beside", ZoneDef{COL_C_ZoneSphere, kQuery, {0, 0, 0}, {}, 1}, 1.5f, 0},
      {"box, through", ZoneDef{COL_C_ZoneBox, kQuery, {-1, -2, -3}, {1, 2, 3}}, 1.5f, 1},
      {"box, beside", ZoneDef{COL_C_ZoneBox, kQuery, {-1, -2, -3}, {1, 2, 3}}, 2.5f, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    OBJ_tdst_GameObject* mover = Zoned({ZoneDef{}}, 0, OBJ_C_IdentityFlag_ZDE);
    OBJ_tdst_GameObject* target = Zoned({c.zone}, 0, OBJ_C_IdentityFlag_ZDE);
    const V p1{0, c.y, 0}, p2{0, c.y, 0.5f};
    MoveTo(mover, {5, 0, 0}, {-5, 0, 0});
    EXPECT_EQ(COL_SegmentSweepHitsZone(mover, &p1, &p2, target, 0), c.hit);
  }
}

TEST_F(ColWorldQueryTest, OrientedBoxesRefineTheVolumeTest) {
  OBJ_tdst_GameObject* a = Enter(Object(OBJ_C_IdentityFlag_GeoBV), {0, 0, 0}, {-1.5f, -1.5f, -1}, {1.5f, 1.5f, 1});
  a->pst_BV->st_GeoMin = {-1, -1, -1};
  a->pst_BV->st_GeoMax = {1, 1, 1};
  const V z{0, 0, 1};
  MATH_MakeRotationAxisAngle(M(a), &z, 0.785398f, nullptr, 0);
  OBJ_tdst_GameObject* b = Enter(Object(0), {1.3f, 0, 0}, {-0.05f, -0.05f, -0.05f}, {0.05f, 0.05f, 0.05f});
  struct Case {
    V at;
    i32 plain, oriented;
  } cases[] = {{{1.3f, 0, 0}, 1, 1}, {{1.0f, 1.0f, 0}, 1, 0}, {{2.0f, 0, 0}, 0, 0}};
  for (const Case& c : cases) {
    M(b)->T = c.at;
    EXPECT_EQ(COL_BVIntersectOriented(a, b, 0, 0, 0), c.plain);
    EXPECT_EQ(COL_BVIntersectOriented(a, b, 1, 0, 0), c.oriented);
    EXPECT_EQ(COL_BVIntersectOriented(b, a, 0, 1, 0), c.oriented);
    EXPECT_EQ(COL_BVIntersectOriented(a, b, 0, 1, 0), c.plain);  // b has no oriented box
  }
}

}  // namespace

}  // namespace col_ray_test
