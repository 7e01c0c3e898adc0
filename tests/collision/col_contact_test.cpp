// Zones (accessors and placement) and the narrow phase: sphere zones against
// mesh, sphere, box and cylinder collision objects, and the reports written.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <vector>

#include "base/clock/engine_clock.h"
#include "base/memory/allocator.h"
#include "collision/col/col_pass.h"
#include "collision/dyn/dyn.h"
#include "engine/obj/obj.h"
#include "engine/world/world.h"

namespace {

using V = MATH_tdst_Vector;
using Tri = std::array<u16, 3>;

template <class T>
T* Alloc(size_t n) {
  return n ? static_cast<T*>(MEM_AllocZeroed(static_cast<u32>(n * sizeof(T)))) : nullptr;
}

void ExpectNear(const V& a, const V& b, float eps = 1e-4f) {
  EXPECT_NEAR(a.x, b.x, eps);
  EXPECT_NEAR(a.y, b.y, eps);
  EXPECT_NEAR(a.z, b.z, eps);
}

struct ZoneDef {
  u8 type = COL_C_ZoneSphere;
  u8 flags = COL_C_ZoneFlag_Cobs;
  V a{0, 0, 0};  // sphere or cylinder centre; box minimum
  V b{0, 0, 0};  // box maximum
  float radius = 0.5f;
};

void* ZoneGeometry(const ZoneDef& d) {
  if (d.type == COL_C_ZoneBox) {
    auto* box = Alloc<COL_tdst_BoxShape>(1);
    box->st_Min = d.a;
    box->st_Max = d.b;
    return box;
  }
  if (d.type == COL_C_ZoneSphere) {
    auto* s = Alloc<COL_tdst_SphereShape>(1);
    s->st_Center = d.a;
    s->f_Radius = d.radius;
    return s;
  }
  auto* c = Alloc<COL_tdst_CylinderShape>(1);
  c->st_Center = d.a;
  c->f_Radius = d.radius;
  c->f_HalfHeight = 1;
  return c;
}

class ColZoneTest : public ::testing::Test {
 protected:
  void SetUp() override {
    MATH_InitModule();
    world_ = Alloc<WOR_tdst_World>(1);
    world_->dst_Reports = Alloc<COL_tdst_Report>(WOR_C_ReportCount);
    saved_ = WOR_gpst_CurrentWorld;
    WOR_gpst_CurrentWorld = world_;
    ctx_ = COL_gst_PassContext;
    COL_gst_PassContext.pst_World = world_;
    COL_gst_PassContext.l_NbReports = 0;
    COL_gst_PassContext.b_Iterating = 0;
    COL_gst_PassContext.uc_NbRecheck = 0;
    COL_gst_PassContext.f_SlopeLimit = 0.5f;
    frameTime_ = ENG_gf_FrameTime;
    ENG_gf_FrameTime = 0.02f;
    TIM_gf_TimeFactor = 1.0f;
  }
  void TearDown() override {
    WOR_gpst_CurrentWorld = saved_;
    for (auto* o : objects_) OBJ_GameObject_Remove(o, 0);
    MEM_Free(world_->dst_Reports);
    MEM_Free(world_);
    COL_gst_PassContext = ctx_;
    ENG_gf_FrameTime = frameTime_;
  }

  OBJ_tdst_GameObject* Object(u32 identity) {
    OBJ_tdst_GameObject* o = OBJ_GameObject_Create(identity | OBJ_C_IdentityFlag_ExtendedObject | OBJ_C_IdentityFlag_BaseObject);
    objects_.push_back(o);
    o->ul_StatusFlags |= OBJ_C_StatusFlag_Active;
    COL_CreateCobSet(o);  // the collision record
    return o;
  }

  // An object whose zone number i is zone i (slot i); own zones where the
  // mask says so. The reference matrix is the object's matrix.
  OBJ_tdst_GameObject* Zoned(const std::vector<ZoneDef>& defs, u16 ownMask = 0, u32 identity = 0) {
    OBJ_tdst_GameObject* o = Object(identity | OBJ_C_IdentityFlag_ZDM);
    auto* model = Alloc<COL_tdst_ZoneModel>(1);
    model->uw_Refs = 1;
    model->uc_NbZones = static_cast<u8>(defs.size());
    model->dst_Zones = Alloc<COL_tdst_Zone>(defs.size());
    model->puc_NumberTable = Alloc<u8>(COL_C_ZoneNumbers);
    for (u32 n = 0; n < COL_C_ZoneNumbers; ++n) model->puc_NumberTable[n] = n < defs.size() ? n : COL_C_NoZoneSlot;
    auto* set = Alloc<COL_tdst_ZoneSet>(1);
    set->pst_Model = model;
    set->uc_NbZones = static_cast<u8>(defs.size());
    set->uc_NbOwn = static_cast<u8>(defs.size());
    set->dst_Own = Alloc<COL_tdst_Zone>(defs.size());
    set->p_Slots = Alloc<u32>(defs.size());
    set->uw_ActivationMask = 0xFFFF;
    set->uw_OwnMask = ownMask;
    set->pst_RefMatrix = Alloc<MATH_tdst_Matrix>(1);
    *set->pst_RefMatrix = *OBJ_pst_GetAbsoluteMatrix(o);
    for (size_t i = 0; i < defs.size(); ++i) {
      for (COL_tdst_Zone* z : {&model->dst_Zones[i], &set->dst_Own[i]}) {
        z->uc_Flags = defs[i].flags;
        z->uc_Type = defs[i].type;
        z->p_Geometry = ZoneGeometry(defs[i]);
      }
      COL_tdst_Zone* used = (ownMask & (1u << i)) ? &set->dst_Own[i] : &model->dst_Zones[i];
      set->p_Slots[i] = plat::PtrToWord(used);
    }
    o->pst_Behaviour->pst_Collision->pst_Zones = set;
    return o;
  }

  static COL_tdst_ZoneSet* Zones(OBJ_tdst_GameObject* o) { return COL_GetZoneSet(o); }
  static MATH_tdst_Matrix* M(OBJ_tdst_GameObject* o) { return OBJ_pst_GetAbsoluteMatrix(o); }
  static void MoveTo(OBJ_tdst_GameObject* o, V now, V before) {
    M(o)->T = now;
    Zones(o)->pst_RefMatrix->T = before;
  }

  WOR_tdst_World* world_ = nullptr;
  WOR_tdst_World* saved_ = nullptr;
  COL_tdst_PassContext ctx_{};
  float frameTime_ = 0;
  std::vector<OBJ_tdst_GameObject*> objects_;
};

// ---------------------------------------------------------------------------
// Zone accessors and placement.

TEST_F(ColZoneTest, SizeAndCentreChangeOnlyOwnZones) {
  ZoneDef box{COL_C_ZoneBox, 0, {0, 0, 0}, {2, 2, 2}};
  OBJ_tdst_GameObject* o = Zoned({box, box}, 0x1);
  const V size{2, 4, 6};
  COL_ZDESetSize(o, 0, &size);
  COL_ZDESetSize(o, 1, &size);
  auto* own = static_cast<COL_tdst_BoxShape*>(Zones(o)->dst_Own[0].p_Geometry.get());
  ExpectNear(own->st_Min, {0, -1, -2});
  ExpectNear(own->st_Max, {2, 3, 4});
  auto* shared = static_cast<COL_tdst_BoxShape*>(Zones(o)->pst_Model->dst_Zones[1].p_Geometry.get());
  ExpectNear(shared->st_Min, {0, 0, 0});
  ExpectNear(shared->st_Max, {2, 2, 2});
  EXPECT_FLOAT_EQ(COL_ZDEGetSize(o, 0), 6.0f);
  EXPECT_FLOAT_EQ(COL_ZDEGetSize(o, 1), 2.0f);

  const V centre{5, 5, 5};
  COL_ZDESetCenter(o, 0, &centre);
  COL_ZDESetCenter(o, 1, &centre);
  ExpectNear(own->st_Min, {4, 3, 2});
  ExpectNear(shared->st_Min, {0, 0, 0});
  // The centre in world space goes through the scale and the translation.
  const V scale{2, 2, 2};
  MATH_SetScale(M(o), &scale);
  M(o)->T = {10, 0, 0};
  V out{-1, -1, -1};
  COL_ZDEGetCenter(o, 1, &out);
  ExpectNear(out, {12, 2, 2});
}

TEST_F(ColZoneTest, SizesByTypeAndNumbersThatNameNoZone) {
  OBJ_tdst_GameObject* o = Zoned({ZoneDef{COL_C_ZoneSphere, 0, {}, {}, 0.75f}, ZoneDef{COL_C_ZoneCylinder, 0, {}, {}, 3}});
  EXPECT_FLOAT_EQ(COL_ZDEGetSize(o, 0), 0.75f);
  EXPECT_FLOAT_EQ(COL_ZDEGetSize(o, 1), 0.0f);  // cylinder
  EXPECT_FLOAT_EQ(COL_ZDEGetSize(o, 2), 0.0f);  // number 2 maps to 255
  EXPECT_FLOAT_EQ(COL_ZDEGetSize(o, 16), 0.0f);
  Zones(o)->pst_Model->puc_NumberTable[3] = 7;  // a slot past the count
  EXPECT_EQ(COL_GetZoneByNumber(o, 3, nullptr), nullptr);
  V out{9, 9, 9};
  COL_ZDEGetCenter(o, 1, &out);  // a cylinder leaves out as it was
  ExpectNear(out, {9, 9, 9});
  // Without the zone identity nothing answers.
  o->ul_IdentityFlags &= ~OBJ_C_IdentityFlag_ZDM;
  EXPECT_FLOAT_EQ(COL_ZDEGetSize(o, 0), 0.0f);
}

TEST_F(ColZoneTest, ZoneActivityFollowsTheFirstNumberNamingTheSlot) {
  OBJ_tdst_GameObject* o = Zoned({ZoneDef{}, ZoneDef{}});
  COL_tdst_ZoneSet* set = Zones(o);
  set->pst_Model->puc_NumberTable[5] = 1;  // numbers 1 and 5 name slot 1
  set->uw_ActivationMask = 0x0001 | 0x0020;
  EXPECT_EQ(COL_IsZoneActive(set, 0), 1u);
  EXPECT_EQ(COL_IsZoneActive(set, 1), 0u);  // number 1 comes first and is off
  set->pst_Model->puc_NumberTable[1] = COL_C_NoZoneSlot;
  EXPECT_EQ(COL_IsZoneActive(set, 1), 0x20u);
  EXPECT_EQ(COL_IsZoneActive(set, 9), 0u);
}

TEST_F(ColZoneTest, MatrixInSync) {
  OBJ_tdst_GameObject* o = Zoned({ZoneDef{}}, 0, OBJ_C_IdentityFlag_Dyna);
  EXPECT_EQ(COL_IsZDEMatrixInSync(o), 1);
  M(o)->T.y = 0.0002f;
  EXPECT_EQ(COL_IsZDEMatrixInSync(o), 0);
  M(o)->T.y = 0.00005f;
  EXPECT_EQ(COL_IsZDEMatrixInSync(o), 1);
  DYN_tdst_Dynamics* d = o->pst_Body->pst_Dyna;
  ASSERT_NE(d, nullptr);
  DYN_SetDynamicsFlags(d, d->ul_DynFlags | DYN_C_HasRigidBody, d->ul_DynFlags);
  d->pst_RigidBody->st_AngularVector = {0, 0, 0.5f};
  EXPECT_EQ(COL_IsZDEMatrixInSync(o), 0);
  EXPECT_EQ(COL_IsZDEMatrixInSync(Object(0)), 1);  // no zone set
}

TEST_F(ColZoneTest, PlacementRadiusScaleAndSweep) {
  struct Case {
    u8 flags;
    bool moved;
    float radius;
    float sweep;
  } cases[] = {
      {COL_C_ZoneFlag_NoScale, false, 0.5f, 1.0f},  // radius kept, the sweep takes the scale
      {0, false, 1.0f, 1.0f},
      {0, true, 1.0f, 2.0f},  // half of a move of 2, plus the scaled radius
  };
  for (const Case& c : cases) {
    OBJ_tdst_GameObject* a = Zoned({ZoneDef{COL_C_ZoneSphere, c.flags, {0, 0, 1}, {}, 0.5f}});
    const V scale{2, 2, 2};
    MATH_SetScale(M(a), &scale);
    *Zones(a)->pst_RefMatrix = *M(a);
    if (c.moved) M(a)->T.x = 2;
    OBJ_tdst_GameObject* b = Object(OBJ_C_IdentityFlag_Cobs);
    COL_tdst_PassContext& ctx = COL_gst_PassContext;
    COL_SetContextPair(a, b);
    MATH_SetIdentityMatrix(&ctx.st_InvMatrixB);
    ctx.pst_Zone = plat::WordToPtr<COL_tdst_Zone>(Zones(a)->p_Slots[0]);
    COL_PlaceZone(&ctx);
    EXPECT_FLOAT_EQ(ctx.f_ZoneRadius, c.radius) << int(c.flags);
    EXPECT_FLOAT_EQ(ctx.f_SweepRadius, c.sweep) << int(c.flags);
    const float z = (c.flags & COL_C_ZoneFlag_NoScale) ? 1.0f : 2.0f;
    ExpectNear(ctx.st_ZoneNow, {c.moved ? 2.0f : 0.0f, 0, z});
    ExpectNear(ctx.st_TravelDir, {c.moved ? 1.0f : 0.0f, 0, 0});
  }
}

// ---------------------------------------------------------------------------
// The narrow phase.

struct MeshDef {
  std::vector<V> vertices;
  std::vector<Tri> triangles;
};

// Floor: the square -5..5 at z 0 in two triangles sharing the diagonal
// (0,1,2) and (0,2,3), both facing up.
MeshDef Floor() { return {{{-5, -5, 0}, {5, -5, 0}, {5, 5, 0}, {-5, 5, 0}}, {{0, 1, 2}, {0, 2, 3}}}; }
// Wall: the same square in the plane x = 0, facing +x.
MeshDef Wall() { return {{{0, -5, -5}, {0, 5, -5}, {0, 5, 5}, {0, -5, 5}}, {{0, 1, 2}, {0, 2, 3}}}; }

class ColContactTest : public ColZoneTest {
 protected:
  // An object with one mesh cob (one element, face normals and neighbours).
  OBJ_tdst_GameObject* WithMesh(const MeshDef& def) {
    auto* cob = Alloc<COL_tdst_Cob>(1);
    cob->uc_Type = COL_C_CobMesh;
    cob->uw_Refs = 1;
    auto* mesh = Alloc<COL_tdst_CobMesh>(1);
    cob->p_Shape = mesh;
    mesh->ul_NbVertices = static_cast<u32>(def.vertices.size());
    mesh->dst_Vertices = Alloc<V>(def.vertices.size());
    for (size_t i = 0; i < def.vertices.size(); ++i) mesh->dst_Vertices[i] = def.vertices[i];
    mesh->ul_NbElements = 1;
    mesh->dst_Elements = Alloc<COL_tdst_CobElement>(1);
    COL_tdst_CobElement& el = mesh->dst_Elements[0];
    el.uw_NbTriangles = static_cast<u16>(def.triangles.size());
    el.dst_Triangles = Alloc<COL_tdst_CobTriangle>(def.triangles.size());
    mesh->ul_NbTriangles = el.uw_NbTriangles;
    mesh->dst_FaceNormals = Alloc<V>(def.triangles.size());
    for (size_t t = 0; t < def.triangles.size(); ++t) {
      for (int k = 0; k < 3; ++k) el.dst_Triangles[t].auw_Index[k] = def.triangles[t][k];
      const V& p0 = def.vertices[def.triangles[t][0]];
      V e1, e2, n;
      MATH_SubVector(&e1, &def.vertices[def.triangles[t][1]], &p0);
      MATH_SubVector(&e2, &def.vertices[def.triangles[t][2]], &p0);
      MATH_CrossProduct(&n, &e1, &e2);
      MATH_NormalizeVector(&mesh->dst_FaceNormals[t], &n);
    }
    COL_CobComputeAdjacency(cob);
    return WithCob(cob);
  }
  OBJ_tdst_GameObject* WithCob(COL_tdst_Cob* cob) {
    OBJ_tdst_GameObject* o = Object(OBJ_C_IdentityFlag_Cobs);
    COL_tdst_CobSet* set = COL_GetCobSet(o);
    set->dpst_Cobs = Alloc<P32<COL_tdst_Cob>>(1);
    set->dpst_Cobs[0] = cob;
    set->uc_NbCobs = 1;
    return o;
  }
  // A primitive cob of the type with the shape, optionally with a surface.
  OBJ_tdst_GameObject* WithPrimitive(u8 type, void* geometry, COL_tdst_Surface* surface = nullptr) {
    auto* cob = Alloc<COL_tdst_Cob>(1);
    cob->uc_Type = type;
    cob->uw_Refs = 1;
    auto* shape = Alloc<COL_tdst_CobShape>(1);
    shape->p_Geometry = geometry;
    shape->ul_SurfaceId = 7;
    cob->p_Shape = shape;
    if (surface) {
      auto* table = Alloc<COL_tdst_SurfaceTable>(1);
      table->ul_Count = 1;
      table->ul_Refs = 1;
      table->pul_Ids = Alloc<u32>(1);
      table->pul_Ids[0] = 7;
      table->dst_Surfaces = Alloc<COL_tdst_Surface>(1);
      table->dst_Surfaces[0] = *surface;
      cob->pst_Surfaces = table;
      cob->uc_Flags |= COL_C_CobFlag_Surfaces;
    }
    return WithCob(cob);
  }
  OBJ_tdst_GameObject* SphereCob(V centre, float radius, COL_tdst_Surface* surface = nullptr) {
    auto* s = Alloc<COL_tdst_SphereShape>(1);
    s->st_Center = centre;
    s->f_Radius = radius;
    return WithPrimitive(COL_C_CobSphere, s, surface);
  }
  // A sphere zone of radius 0.5 around the object's origin.
  OBJ_tdst_GameObject* Ball(V now, V before, u32 identity = 0) {
    OBJ_tdst_GameObject* a = Zoned({ZoneDef{}}, 0, identity);
    MoveTo(a, now, before);
    return a;
  }
  i32 Run(OBJ_tdst_GameObject* a, OBJ_tdst_GameObject* b) {
    COL_SetContextPair(a, b);
    COL_ZonesVsCobs(&COL_gst_PassContext);
    return COL_gst_PassContext.l_NbReports;
  }
  COL_tdst_Report& R(i32 i) { return world_->dst_Reports[i]; }
};

TEST_F(ColContactTest, FloorRestingAndSunk) {
  OBJ_tdst_GameObject* floor = WithMesh(Floor());
  // Touching within the push tolerance (0.001) is resting. At exactly the
  // radius the still test sees no crossing at all (both ends of its segment
  // are excluded), so no report is written.
  OBJ_tdst_GameObject* resting = Ball({1, -2, 0.4995f}, {1, -2, 0.4995f});
  ASSERT_EQ(Run(resting, floor), 1);
  EXPECT_EQ(R(0).ul_Flags & (COL_C_ReportGround | COL_C_ReportResting), COL_C_ReportGround | COL_C_ReportResting);
  ExpectNear(R(0).st_Push, {0, 0, 0});
  ExpectNear(R(0).st_Normal, {0, 0, 1});
  EXPECT_EQ(R(0).pst_A.get(), resting);
  EXPECT_EQ(R(0).pst_B.get(), floor);
  EXPECT_EQ(R(0).l_Element, 0);
  EXPECT_EQ(R(0).l_Triangle, 0);

  OBJ_tdst_GameObject* sunk = Ball({1, -2, 0.4f}, {1, -2, 0.4f});
  ASSERT_EQ(Run(sunk, floor), 2);
  EXPECT_EQ(R(1).ul_Flags & (COL_C_ReportGround | COL_C_ReportResting | COL_C_ReportOverlap | COL_C_ReportFace),
            COL_C_ReportGround | COL_C_ReportOverlap | COL_C_ReportFace);
  ExpectNear(R(1).st_Push, {0, 0, 0.1f});
  EXPECT_EQ(world_->l_NbReports, 2);
}

TEST_F(ColContactTest, SharedEdgeOfCoplanarTrianglesIsKeptOnFloorsOnly) {
  // The zone lies over the second triangle, 0.3 from the shared diagonal:
  // a face contact with it and an edge contact with the first.
  const float d = 0.3f / std::sqrt(2.0f);
  OBJ_tdst_GameObject* floor = WithMesh(Floor());
  OBJ_tdst_GameObject* a = Ball({-d, d, 0.35f}, {-d, d, 0.35f});
  EXPECT_EQ(Run(a, floor), 2);
  COL_gst_PassContext.l_NbReports = 0;
  OBJ_tdst_GameObject* wall = WithMesh(Wall());
  OBJ_tdst_GameObject* b = Ball({0.35f, -d, d}, {0.35f, -d, d});
  ASSERT_EQ(Run(b, wall), 1);
  EXPECT_EQ(R(0).ul_Flags & (COL_C_ReportWall | COL_C_ReportFace), COL_C_ReportWall | COL_C_ReportFace);
  ExpectNear(R(0).st_Push, {0.15f, 0, 0});
}

TEST_F(ColContactTest, BehindTheFaceBeforeTheMove) {
  OBJ_tdst_GameObject* floor = WithMesh(Floor());
  OBJ_tdst_GameObject* a = Ball({2, -1, 0.3f}, {2, -1, -0.2f});
  ASSERT_EQ(Run(a, floor), 1);
  EXPECT_EQ(R(0).ul_Flags & 0x80001000u, 0x80001000u);
}

TEST_F(ColContactTest, AZoneThatMovedFarIsTestedSwept) {
  // No dynamics: it moved 3, more than its radius, and now lies wholly below
  // the floor, where the still test finds nothing.
  OBJ_tdst_GameObject* floor = WithMesh(Floor());
  OBJ_tdst_GameObject* a = Ball({2, -1, -1}, {2, -1, 2});
  ASSERT_EQ(Run(a, floor), 1);
  EXPECT_EQ(R(0).ul_Flags & (COL_C_ReportSwept | COL_C_ReportOverlap | COL_C_ReportGround),
            COL_C_ReportSwept | COL_C_ReportGround);
  ExpectNear(R(0).st_Push, {0, 0, 1.00001f});
  // Unmoved at the same place: nothing.
  COL_gst_PassContext.l_NbReports = 0;
  MoveTo(a, {2, -1, -1}, {2, -1, -1});
  EXPECT_EQ(Run(a, floor), 0);
}

TEST_F(ColContactTest, PrimitiveCodesAndTheSlopeLimit) {
  auto* box = Alloc<COL_tdst_BoxShape>(1);
  box->st_Min = {-1, -1, -1};
  box->st_Max = {1, 1, 1};
  auto* cyl = Alloc<COL_tdst_CylinderShape>(1);
  cyl->f_Radius = 1;
  cyl->f_HalfHeight = 1;
  struct Case {
    OBJ_tdst_GameObject* b;
    V now, before;
    u32 code, kind;
  } cases[] = {
      {SphereCob({0, 0, 0}, 1), {0, 0.8f, 1.0f}, {0, 0.8f, 1.0f}, 0x120, COL_C_ReportGround},   // normal z 0.78
      {SphereCob({0, 0, 0}, 1), {0, 1.2f, 0.5f}, {0, 1.2f, 0.5f}, 0x120, COL_C_ReportWall},     // 0.38
      {SphereCob({0, 0, 0}, 1), {0, 0.8f, -1.0f}, {0, 0.8f, -1.0f}, 0x120, COL_C_ReportCeiling},
      {WithPrimitive(COL_C_CobBox, box), {0, 0, 1.3f}, {0, 0, 1.3f}, 0x220, COL_C_ReportGround},
      {WithPrimitive(COL_C_CobBox, Alloc<COL_tdst_BoxShape>(1)), {0, 0, 0}, {0, 0, 0}, 0, 0},  // placeholder
      {WithPrimitive(COL_C_CobCylinder, cyl), {1.3f, 0, 0}, {1.3f, 0, 0}, 0x420, COL_C_ReportWall},
  };
  // The placeholder becomes a box the zone enters through its top face.
  auto* entered = static_cast<COL_tdst_BoxShape*>(
      static_cast<COL_tdst_CobShape*>(COL_GetCobSet(cases[4].b)->dpst_Cobs[0]->p_Shape.get())->p_Geometry.get());
  entered->st_Min = {-1, -1, -1};
  entered->st_Max = {1, 1, 1};
  cases[4].now = {0, 0, 0.2f};
  cases[4].before = {0, 0, 3};
  cases[4].code = 0x210;
  cases[4].kind = COL_C_ReportGround;
  for (const Case& c : cases) {
    COL_gst_PassContext.l_NbReports = 0;
    OBJ_tdst_GameObject* a = Ball(c.now, c.before);
    ASSERT_EQ(Run(a, c.b), 1) << std::hex << c.code;
    EXPECT_EQ(R(0).ul_Flags & 0x730u, c.code);
    EXPECT_EQ(R(0).ul_Flags & (COL_C_ReportGround | COL_C_ReportWall | COL_C_ReportCeiling), c.kind) << c.code;
    EXPECT_EQ(R(0).l_Triangle, -1);
    EXPECT_EQ(R(0).l_Element, -1);
  }
}

TEST_F(ColContactTest, CrossingBitsMeetingTheSurface) {
  COL_tdst_Surface surface{0x0005, 0, 0, 3, 4, 99};
  for (u16 bits : {u16{0x0004}, u16{0x0010}}) {
    COL_gst_PassContext.l_NbReports = 0;
    OBJ_tdst_GameObject* b = SphereCob({0, 0, 0}, 1, &surface);
    OBJ_tdst_GameObject* a = Ball({0, 0, 1.3f}, {0, 0, 1.3f});
    Zones(a)->uw_CrossingBits = bits;
    ASSERT_EQ(Run(a, b), 1);
    EXPECT_EQ((R(0).ul_Flags & COL_C_ReportCrossable) != 0, bits == 0x0004);
    ASSERT_NE(R(0).pst_Surface.get(), nullptr);
    EXPECT_EQ(R(0).pst_Surface->uw_Id, 7);  // the cob's surface identifier
  }
}

TEST_F(ColContactTest, ReportWriterLimitAndDuplicateWalls) {
  OBJ_tdst_GameObject* a = Ball({0, 0, 0}, {0, 0, 0});
  COL_tdst_PassContext& ctx = COL_gst_PassContext;
  COL_SetContextPair(a, a);
  ctx.pst_ZoneSet = Zones(a);
  ctx.pst_Cob = nullptr;
  const V p{0, 0, 0}, n1{1, 0, 0}, n2{0.995f, 0.0998f, 0};
  const V shortPush{0.1f, 0, 0}, longPush{0.2f, 0, 0};
  constexpr u32 kWall = COL_C_ReportOverlap | COL_C_ReportWall;
  // Of two near-parallel walls on one surface, the shorter push is marked,
  // whichever comes first.
  for (bool longFirst : {false, true}) {
    ctx.l_NbReports = 0;
    COL_AddReport(&p, &n1, longFirst ? &longPush : &shortPush, 0, kWall, -1, -1, &ctx);
    COL_AddReport(&p, &n2, longFirst ? &shortPush : &longPush, 0, kWall, -1, -1, &ctx);
    ASSERT_EQ(ctx.l_NbReports, 2);
    EXPECT_EQ(R(longFirst ? 1 : 0).ul_Flags & COL_C_ReportSuperseded, COL_C_ReportSuperseded);
    EXPECT_EQ(R(longFirst ? 0 : 1).ul_Flags & COL_C_ReportSuperseded, 0u);
  }
  // Not parallel enough: both kept.
  ctx.l_NbReports = 0;
  const V n3{0, 1, 0};
  COL_AddReport(&p, &n1, &shortPush, 0, kWall, -1, -1, &ctx);
  COL_AddReport(&p, &n3, &longPush, 0, kWall, -1, -1, &ctx);
  EXPECT_EQ((R(0).ul_Flags | R(1).ul_Flags) & COL_C_ReportSuperseded, 0u);
  // The 1001st report is refused.
  ctx.l_NbReports = 999;
  COL_AddReport(&p, &n1, &shortPush, 0, COL_C_ReportGround, -1, -1, &ctx);
  EXPECT_EQ(ctx.l_NbReports, 1000);
  EXPECT_EQ(R(999).ul_Flags, COL_C_ReportGround);
  COL_AddReport(&p, &n1, &shortPush, 0, COL_C_ReportWall, -1, -1, &ctx);
  EXPECT_EQ(ctx.l_NbReports, 1000);
  EXPECT_EQ(world_->l_NbReports, 1000);
  EXPECT_EQ(R(999).ul_Flags, COL_C_ReportGround);
}

TEST_F(ColContactTest, RecheckListHoldsFiftyObjectsOnce) {
  COL_tdst_PassContext& ctx = COL_gst_PassContext;
  OBJ_tdst_GameObject* a = Ball({0, 0, 0}, {0, 0, 0});
  EXPECT_EQ(COL_PassNoteObject(&ctx, a, 0x10), 1);
  EXPECT_EQ(COL_PassNoteObject(&ctx, a, 0x20), 0);
  EXPECT_EQ(Zones(a)->uw_CollisionFlags, 0x30);
  EXPECT_EQ(ctx.uc_NbRecheck, 1);
  std::vector<OBJ_tdst_GameObject> others(60);
  for (auto& o : others) COL_PassNoteObject(&ctx, &o, 0);
  EXPECT_EQ(ctx.uc_NbRecheck, COL_C_MaxRecheck);
  EXPECT_EQ(ctx.dpst_Recheck[49], &others[48]);
}

TEST_F(ColContactTest, AnAwakeObjectWithoutGravityHasItsVelocityInBsFrame) {
  // The velocity of the pair is refreshed without a forces record too.
  OBJ_tdst_GameObject* b = SphereCob({0, 0, 0}, 1);
  MATH_MakeRotationZ(M(b), 1.5707964f, 1);
  OBJ_tdst_GameObject* a = Ball({5, 0, 0}, {5, 0, 0}, OBJ_C_IdentityFlag_Dyna);
  DYN_tdst_Dynamics* d = a->pst_Body->pst_Dyna;
  ASSERT_NE(d, nullptr);
  ASSERT_TRUE(d->ul_DynFlags & DYN_C_Awake);
  const V v{2, 0, 0};
  DYN_SetSpeedFromVector(d, &v);
  COL_gst_PassContext.st_VelocityB = {9, 9, 9};
  Run(a, b);
  ExpectNear(COL_gst_PassContext.st_VelocityB, {0, -2, 0});
}

}  // namespace
