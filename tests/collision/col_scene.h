// Scenes of zone objects and collision objects built in code over a world
// record, shared by the collision tests.
#pragma once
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
#include "collision/col/col.h"
#include "collision/col/col_report.h"
#include "engine/eng/eng.h"


namespace {

using V = MATH_tdst_Vector;
using Tri = std::array<u16, 3>;

// Builds small collision scenes in memory through a chain of fixtures: ColZoneTest makes objects
// with zones, ColContactTest adds meshes and primitive shapes to collide with, and ColPassTest
// adds the world tables that a whole pass walks. SetUp installs a zeroed world as the current
// world and in COL_gst_PassContext, so it must run before an object is built, and reports land in
// that world's array. Objects made through Object are listed in objects_ and removed in TearDown,
// which also puts the saved globals back. The builders rely on zero-filled memory and set just the
// fields a scene needs.
template <class T>
T* Alloc(size_t n) {
  // A count of zero gives null, so an empty mesh or zone list ends up with null arrays and a count
  // of 0.
  return n ? static_cast<T*>(MEM_AllocZeroed(static_cast<u32>(n * sizeof(T)))) : nullptr;
}

void ExpectNear(const V& a, const V& b, float eps = 1e-4f) {
  EXPECT_NEAR(a.x, b.x, eps);
  EXPECT_NEAR(a.y, b.y, eps);
  EXPECT_NEAR(a.z, b.z, eps);
}

// The default is a sphere of radius 0.5 at the origin. Which fields count depends on the type: a
// box reads a and b, a sphere or cylinder reads a and radius.
struct ZoneDef {
  u8 type = COL_C_ZoneSphere;
  u8 flags = COL_C_ZoneFlag_Cobs;
  V a{0, 0, 0};  // sphere or cylinder centre; box minimum
  V b{0, 0, 0};  // box maximum
  float radius = 0.5f;
};

// Allocates a new shape on each call, so the two copies of a zone that Zoned makes never share
// geometry. A type that is neither box nor sphere becomes a cylinder, with its half height fixed
// at 1.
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
    // The globals are saved before they are overwritten; TearDown restores these copies.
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
    // The objects are removed while world_ and its reports are still allocated; both are freed
    // just after.
    for (auto* o : objects_) OBJ_GameObject_Remove(o, 0);
    MEM_Free(world_->dst_Reports);
    MEM_Free(world_);
    COL_gst_PassContext = ctx_;
    ENG_gf_FrameTime = frameTime_;
  }

  // The collision record is created here for every object, because Zoned and WithCob both write
  // into it later. Further identity bits come from the caller and are fixed at creation.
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
    // Zone number n maps to slot n. With two zones, 0 and 1 map to themselves and the remaining
    // numbers hold COL_C_NoZoneSlot.
    for (u32 n = 0; n < COL_C_ZoneNumbers; ++n) model->puc_NumberTable[n] = n < defs.size() ? n : COL_C_NoZoneSlot;
    auto* set = Alloc<COL_tdst_ZoneSet>(1);
    set->pst_Model = model;
    set->uc_NbZones = static_cast<u8>(defs.size());
    set->uc_NbOwn = static_cast<u8>(defs.size());
    set->dst_Own = Alloc<COL_tdst_Zone>(defs.size());
    set->p_Slots = Alloc<u32>(defs.size());
    set->uw_ActivationMask = 0xFFFF;
    set->uw_OwnMask = ownMask;
    // The reference matrix is a separate copy, so MoveTo can give the object different present and
    // earlier positions.
    set->pst_RefMatrix = Alloc<MATH_tdst_Matrix>(1);
    *set->pst_RefMatrix = *OBJ_pst_GetAbsoluteMatrix(o);
    for (size_t i = 0; i < defs.size(); ++i) {
      // The model's zone and the object's own zone are both filled alike, so either can stand
      // behind the slot.
      for (COL_tdst_Zone* z : {&model->dst_Zones[i], &set->dst_Own[i]}) {
        z->uc_Flags = defs[i].flags;
        z->uc_Type = defs[i].type;
        z->p_Geometry = ZoneGeometry(defs[i]);
      }
      // Bit i of ownMask picks the copy that slot i points to. With two zones and mask 0x2, slot 0
      // refers to the model's zone and slot 1 to the object's own. The mask has 16 bits, so only
      // zones 0 to 15 can be own.
      COL_tdst_Zone* used = (ownMask & (1u << i)) ? &set->dst_Own[i] : &model->dst_Zones[i];
      set->p_Slots[i] = plat::PtrToWord(used);
    }
    o->pst_Behaviour->pst_Collision->pst_Zones = set;
    return o;
  }

  static COL_tdst_ZoneSet* Zones(OBJ_tdst_GameObject* o) { return COL_GetZoneSet(o); }
  static MATH_tdst_Matrix* M(OBJ_tdst_GameObject* o) { return OBJ_pst_GetAbsoluteMatrix(o); }
  // Needs an object from Zoned, since it writes through the zone set. Equal vectors describe an
  // object that has not moved.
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

// The vertex order decides the facing: WithMesh takes the normal from (p1 - p0) x (p2 - p0). The
// first floor triangle has edges (10,0,0) and (10,10,0), whose product (0,0,100) points up.
struct MeshDef {
  std::vector<V> vertices;
  std::vector<Tri> triangles;
};

// Floor: the square -5..5 at z 0 in two triangles sharing the diagonal
// (0,1,2) and (0,2,3), both facing up.
MeshDef Floor() { return {{{-5, -5, 0}, {5, -5, 0}, {5, 5, 0}, {-5, 5, 0}}, {{0, 1, 2}, {0, 2, 3}}}; }
// Wall: the same square in the plane x = 0, facing +x.
[[maybe_unused]] MeshDef Wall() { return {{{0, -5, -5}, {0, 5, -5}, {0, 5, 5}, {0, -5, 5}}, {{0, 1, 2}, {0, 2, 3}}}; }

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
    // This comes after the indices are filled in, because neighbours follow from the vertices that
    // triangles share.
    COL_CobComputeAdjacency(cob);
    return WithCob(cob);
  }
  // Makes the cob the single entry of a new object's set, so tests can reach it as dpst_Cobs[0].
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
    // The id must equal the one entry in the surface table below, or the shape would name a
    // surface the table lacks.
    shape->ul_SurfaceId = 7;
    cob->p_Shape = shape;
    if (surface) {
      auto* table = Alloc<COL_tdst_SurfaceTable>(1);
      table->ul_Count = 1;
      table->ul_Refs = 1;
      table->pul_Ids = Alloc<u32>(1);
      table->pul_Ids[0] = 7;
      table->dst_Surfaces = Alloc<COL_tdst_Surface>(1);
      // The surface is copied, so the caller may pass a local variable.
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
  // Tests one pair directly, without the world tables or overlap lists. The report count is not
  // reset here; it starts at 0 in SetUp.
  i32 Run(OBJ_tdst_GameObject* a, OBJ_tdst_GameObject* b) {
    COL_SetContextPair(a, b);
    COL_ZonesVsCobs(&COL_gst_PassContext);
    return COL_gst_PassContext.l_NbReports;
  }
  COL_tdst_Report& R(i32 i) { return world_->dst_Reports[i]; }
};

// A wall in the plane x = 0 facing -x.
[[maybe_unused]] MeshDef WallFacingMinusX() { return {{{0, -5, -5}, {0, 5, -5}, {0, 5, 5}, {0, -5, 5}}, {{0, 2, 1}, {0, 3, 2}}}; }

class ColPassTest : public ColContactTest {
 protected:
  // The base SetUp goes first because the tables live inside world_.
  void SetUp() override {
    ColContactTest::SetUp();
    TAB_KeyTable_Create(&world_->st_ZDMObjects, 8, 1.0f);
    TAB_KeyTable_Create(&world_->st_ZDEObjects, 8, 1.0f);
    COL_gi_PassStamp = 0;
  }
  void TearDown() override {
    // The tables must go before the base TearDown frees the world that contains them.
    TAB_Table_Destroy(&world_->st_ZDMObjects);
    TAB_Table_Destroy(&world_->st_ZDEObjects);
    ColContactTest::TearDown();
  }
  // A zone object of the pass: in the zone table, ready, active, tested
  // actively and already registered; it overlaps the given objects.
  OBJ_tdst_GameObject* Mover(V now, V before, const std::vector<OBJ_tdst_GameObject*>& touching, u32 identity = 0) {
    OBJ_tdst_GameObject* a = Ball(now, before, identity);
    a->ul_StatusFlags |= OBJ_C_StatusFlag_Ready | OBJ_C_StatusFlag_Detection | OBJ_C_StatusFlag_HasCobs;
    TAB_KeyTable_Add(&world_->st_ZDMObjects, plat::PtrToWord(a), a->ul_IdentityFlags);
    COL_CreateDetectionList(a);
    for (OBJ_tdst_GameObject* b : touching) {
      // A target touched by several movers keeps the list it already has, along with the pairs
      // registered in it.
      if (!COL_GetOverlapList(b)) COL_CreateDetectionList(b);
      COL_BroadPhaseAddPair(a, b);
    }
    // Only an object created with the Dyna identity has a dynamics part; for others Dyn returns
    // null and this step is skipped.
    if (DYN_tdst_Dynamics* d = Dyn(a))
      DYN_InitDynamics(d, DYN_C_Awake, 1.0f, 100.0f, 100.0f, &MATH_gst_ZeroVector, &M(a)->T);
    Zones(a)->ul_Loaded = 1;
    return a;
  }
  OBJ_tdst_GameObject* MeshAt(const MeshDef& def, V at) {
    OBJ_tdst_GameObject* o = WithMesh(def);
    // Mesh vertices are local to the object, so moving its matrix places the whole mesh.
    M(o)->T = at;
    return o;
  }
  static DYN_tdst_Dynamics* Dyn(OBJ_tdst_GameObject* o) { return o->pst_Body ? o->pst_Body->pst_Dyna.get() : nullptr; }
  COL_tdst_PassContext& Ctx() { return COL_gst_PassContext; }
};

}  // namespace
