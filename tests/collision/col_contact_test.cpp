// Zones (accessors and placement) and the narrow phase: sphere zones against
// mesh, sphere, box and cylinder collision objects, and the reports written.
#include <cmath>

#include "col_scene.h"
#include "collision/col/box_tree.h"

namespace col_contact_test {

namespace {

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
  Zones(o)->pst_Model->puc_NumberTable[3] = 2;  // the first slot past the count
  EXPECT_EQ(COL_GetZoneByNumber(o, 3, nullptr), nullptr);
  // The same with a whole zone lying in that slot.
  OBJ_tdst_GameObject* three = Zoned({ZoneDef{}, ZoneDef{}, ZoneDef{}});
  ASSERT_NE(COL_GetZoneByNumber(three, 2, nullptr), nullptr);
  Zones(three)->uc_NbZones = 2;
  EXPECT_EQ(COL_GetZoneByNumber(three, 2, nullptr), nullptr);
  Zones(three)->uc_NbZones = 3;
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
  // Away from the origin, each axis on its own.
  for (int axis = 0; axis < 3; ++axis) {
    for (const float off : {0.0f, 0.00005f, 0.0002f}) {
      V at{2, 3, 4};
      Zones(o)->pst_RefMatrix->T = at;
      (axis == 0 ? at.x : axis == 1 ? at.y : at.z) += off;
      M(o)->T = at;
      EXPECT_EQ(COL_IsZDEMatrixInSync(o), off > 0.0001f ? 0 : 1) << axis << " " << off;
    }
  }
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

// A mesh of two elements: a floor of 200 triangles, then a wall at x = 3
// facing -x. With or without a box tree, each triangle is tested with its
// own face normal: a zone near the wall only meets the wall.
TEST_F(ColContactTest, EachElementsTrianglesKeepTheirOwnNormals) {
  for (const bool tree : {false, true}) {
    SCOPED_TRACE(tree ? "with a box tree" : "without");
    COL_gst_PassContext.l_NbReports = 0;
    std::vector<V> v;
    for (int y = 0; y <= 10; ++y)
      for (int x = 0; x <= 10; ++x) v.push_back({x - 5.0f, y - 5.0f, 0.0f});
    std::vector<Tri> floor;
    for (u16 y = 0; y < 10; ++y)
      for (u16 x = 0; x < 10; ++x) {
        const u16 a = static_cast<u16>(y * 11 + x), b = static_cast<u16>(a + 1), c = static_cast<u16>(a + 11);
        floor.push_back({a, b, static_cast<u16>(c + 1)});
        floor.push_back({a, static_cast<u16>(c + 1), c});
      }
    const u16 w = static_cast<u16>(v.size());
    for (const V& p : std::vector<V>{{3, -5, -5}, {3, 5, -5}, {3, 5, 5}, {3, -5, 5}}) v.push_back(p);
    const std::vector<Tri> wall = {{w, static_cast<u16>(w + 2), static_cast<u16>(w + 1)},
                                   {w, static_cast<u16>(w + 3), static_cast<u16>(w + 2)}};
    MeshDef all{v, floor};
    all.triangles.insert(all.triangles.end(), wall.begin(), wall.end());
    OBJ_tdst_GameObject* mesh = WithMesh(all);
    // The one element split in two: the floor's triangles, then the wall's.
    COL_tdst_Cob* cob = COL_GetCobSet(mesh)->dpst_Cobs[0];
    auto* m = static_cast<COL_tdst_CobMesh*>(cob->p_Shape.get());
    COL_tdst_CobElement* two = Alloc<COL_tdst_CobElement>(2);
    two[0] = m->dst_Elements[0];
    two[0].uw_NbTriangles = static_cast<u16>(floor.size());
    two[1].uw_NbTriangles = static_cast<u16>(wall.size());
    two[1].dst_Triangles = Alloc<COL_tdst_CobTriangle>(wall.size());
    for (size_t t = 0; t < wall.size(); ++t) two[1].dst_Triangles[t] = two[0].dst_Triangles[floor.size() + t];
    MEM_Free(m->dst_Elements.get());
    m->dst_Elements = two;
    m->ul_NbElements = 2;
    if (tree) {
      COL_BuildMeshBoxTree(cob, false);
      ASSERT_NE(m->pst_CellTable, nullptr);
    }
    OBJ_tdst_GameObject* a = Ball({2.6f, -2, 1}, {2.6f, -2, 1});
    ASSERT_EQ(Run(a, mesh), 1);
    EXPECT_EQ(R(0).ul_Flags & (COL_C_ReportGround | COL_C_ReportWall), COL_C_ReportWall);
    ExpectNear(R(0).st_Normal, {-1, 0, 0});
    ExpectNear(R(0).st_Push, {-0.1f, 0, 0});
    EXPECT_EQ(R(0).l_Element, 1);
  }
}

// A zone sunk behind a slope by its radius, its lowest point pushed up
// past the triangle's edge, rests on the slope instead of being pushed up.
TEST_F(ColContactTest, AZoneSunkByItsRadiusNearASlopesEdgeRests) {
  // z = 0.75 x, normal (-0.6, 0, 0.8); the edge on +x runs from (5, -5)
  // to (0, 10) and passes x = 3.33 at y = 0.
  OBJ_tdst_GameObject* slope = WithMesh({{{-5, -5, -3.75f}, {5, -5, 3.75f}, {0, 10, 0}}, {{0, 1, 2}}});
  const V n{-0.6f, 0, 0.8f};
  const V p{3, 0, 2.25f};
  const float depth = 0.49995f;
  // From just in front of the face: a move shorter than the radius is
  // tested where the zone now is.
  const float front = 0.00004f;
  OBJ_tdst_GameObject* a =
      Ball({p.x - depth * n.x, p.y, p.z - depth * n.z}, {p.x + front * n.x, p.y, p.z + front * n.z});
  ASSERT_EQ(Run(a, slope), 1);
  EXPECT_EQ(R(0).ul_Flags & (COL_C_ReportGround | COL_C_ReportResting), COL_C_ReportGround | COL_C_ReportResting);
  ExpectNear(R(0).st_Push, {0, 0, 0}, 0);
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
  // An awake dynamic zone is swept by its speed over the frame (0.02), not
  // by how far it moved: 150 a second goes 3, past its radius; at rest it
  // is tested where it is.
  for (const float speed : {150.0f, 0.0f}) {
    SCOPED_TRACE(speed);
    COL_gst_PassContext.l_NbReports = 0;
    OBJ_tdst_GameObject* d = Ball({2, -1, -1}, {2, -1, 2}, OBJ_C_IdentityFlag_Dyna);
    const V v{0, 0, -speed};
    DYN_SetSpeedFromVector(d->pst_Body->pst_Dyna, &v);
    EXPECT_EQ(Run(d, floor), speed > 0.0f ? 1 : 0);
  }
}

// Dynamics are read only from an object flagged dynamic: at rest, a flagged
// zone is tested where it is; the same body on an unflagged object is swept
// by how far it moved.
TEST_F(ColContactTest, DynamicsCountOnlyOnObjectsFlaggedDynamic) {
  OBJ_tdst_GameObject* floor = WithMesh(Floor());
  for (const bool flagged : {true, false}) {
    SCOPED_TRACE(flagged);
    COL_gst_PassContext.l_NbReports = 0;
    OBJ_tdst_GameObject* d = Ball({2, -1, -1}, {2, -1, 2}, OBJ_C_IdentityFlag_Dyna);
    ASSERT_NE(d->pst_Body->pst_Dyna.get(), nullptr);
    const V still{0, 0, 0};
    DYN_SetSpeedFromVector(d->pst_Body->pst_Dyna, &still);
    if (!flagged) d->ul_IdentityFlags &= ~OBJ_C_IdentityFlag_Dyna;
    EXPECT_EQ(Run(d, floor), flagged ? 0 : 1);
    d->ul_IdentityFlags |= OBJ_C_IdentityFlag_Dyna;
  }
}

// A zone swept far onto the floor's edge: moving level, along the face, the
// push is the face normal; rising off the face it points from the edge to
// the zone.
TEST_F(ColContactTest, ASweptZoneMetAtAnEdgeIsPushedByHowItMoves) {
  struct Case {
    const char* name;
    V before;
    bool alongTheFace;
  } cases[] = {
      {"level", {-9, 1, 0.2f}, true},
      {"rising", {-9, 1, -0.2f}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    COL_gst_PassContext.l_NbReports = 0;
    OBJ_tdst_GameObject* floor = WithMesh(Floor());
    OBJ_tdst_GameObject* a = Ball({-5.3f, 1, 0.2f}, c.before);
    ASSERT_EQ(Run(a, floor), 1);
    EXPECT_NE(R(0).ul_Flags & COL_C_ReportEdges, 0u);
    EXPECT_EQ(R(0).ul_Flags & COL_C_ReportFace, 0u);
    if (c.alongTheFace) {
      ExpectNear(R(0).st_Normal, {0, 0, 1});
    } else {
      const float l = std::sqrt(0.3f * 0.3f + 0.2f * 0.2f);
      ExpectNear(R(0).st_Normal, {-0.3f / l, 0, 0.2f / l});
    }
  }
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

// A zone on a cylinder's axis, resting on or falling onto its top: every
// report's push is a number.
TEST_F(ColContactTest, AZoneOnACylindersAxisGetsAPushThatIsANumber) {
  auto* cyl = Alloc<COL_tdst_CylinderShape>(1);
  cyl->f_Radius = 1;
  cyl->f_HalfHeight = 1;
  OBJ_tdst_GameObject* b = WithPrimitive(COL_C_CobCylinder, cyl);
  struct Case {
    const char* what;
    V now, before;
  } cases[] = {
      {"resting on the top", {0, 0, 1.5f}, {0, 0, 1.5f}},
      {"falling onto the top", {0, 0, 1.5f}, {0, 0, 3}},
      {"sunk into the top", {0, 0, 0.5f}, {0, 0, 0.5f}},
      {"falling through the top", {0, 0, 0.5f}, {0, 0, 3}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    COL_gst_PassContext.l_NbReports = 0;
    OBJ_tdst_GameObject* a = Ball(c.now, c.before);
    Run(a, b);
    for (i32 i = 0; i < COL_gst_PassContext.l_NbReports; ++i) EXPECT_TRUE(MATH_IsFiniteVector(&R(i).st_Push)) << i;
  }
}

// A zone flagged 0x80 passes through collision objects flagged 0x10, primitive
// or mesh; every other pairing meets them.
TEST_F(ColContactTest, ZonesFlaggedToIgnoreThemPassIgnorableCobs) {
  struct Case {
    u8 zoneFlags, cobFlags;
    bool meets;
  } cases[] = {
      {0x01, 0x00, true},
      {0x81, 0x10, false},
      {0x81, 0x00, true},
      {0x01, 0x10, true},
  };
  for (const Case& c : cases) {
    for (const bool mesh : {false, true}) {
      SCOPED_TRACE(testing::Message() << std::hex << int(c.zoneFlags) << " " << int(c.cobFlags) << (mesh ? " mesh" : ""));
      COL_gst_PassContext.l_NbReports = 0;
      OBJ_tdst_GameObject* b = mesh ? WithMesh(Floor()) : SphereCob({0, 0, 0}, 1);
      COL_GetCobSet(b)->dpst_Cobs[0]->uc_Flags |= c.cobFlags;
      ZoneDef zone;
      zone.flags = c.zoneFlags;
      OBJ_tdst_GameObject* a = Zoned({zone});
      const V at = mesh ? V{1, -2, 0.4f} : V{0, 0, 1.3f};
      MoveTo(a, at, at);
      EXPECT_EQ(Run(a, b) > 0, c.meets);
    }
  }
}

// Only sphere zones flagged for collision objects meet them: a box or
// cylinder zone sunk as deep into the floor writes no report.
TEST_F(ColContactTest, OnlySphereZonesMeetCollisionObjects) {
  struct Case {
    const char* name;
    ZoneDef zone;
    bool meets;
  } cases[] = {
      {"sphere", ZoneDef{COL_C_ZoneSphere, COL_C_ZoneFlag_Cobs, {0, 0, -0.1f}, {}, 0.5f}, true},
      {"sphere, not flagged", ZoneDef{COL_C_ZoneSphere, 0, {0, 0, -0.1f}, {}, 0.5f}, false},
      {"box", ZoneDef{COL_C_ZoneBox, COL_C_ZoneFlag_Cobs, {0, 0, -0.1f}, {0.5f, 0.6f, 0.7f}}, false},
      {"cylinder", ZoneDef{COL_C_ZoneCylinder, COL_C_ZoneFlag_Cobs, {0, 0, -0.1f}, {}, 0.5f}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    COL_gst_PassContext.l_NbReports = 0;
    OBJ_tdst_GameObject* floor = WithMesh(Floor());
    OBJ_tdst_GameObject* a = Zoned({c.zone});
    MoveTo(a, {1, -2, 0.4f}, {1, -2, 0.4f});
    EXPECT_EQ(Run(a, floor) > 0, c.meets);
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

// A steep face (normal (0.9165, 0, 0.4), under the slope limit) of an
// upright mesh is left out for a moving object only when the object moves
// away from it both in all and across the ground; on a tilted mesh moving
// away in all is enough.
TEST_F(ColContactTest, ASteepFaceIsLeftOutByTheWayTheObjectMoves) {
  const MeshDef steep{{{2.182f, -5, -5}, {2.182f, 5, -5}, {-2.182f, 0, 5}}, {{0, 1, 2}}};
  const V now{0.3666f, 0, 0.16f};  // 0.4 in front of the face
  struct Case {
    const char* name;
    V travel;
    bool tilted, met;
  } cases[] = {
      {"towards the face", {-0.2f, 0, 0}, false, true},
      {"rising, towards it across the ground", {-0.02f, 0, 0.2f}, false, true},
      {"rising, away from it across the ground", {0.02f, 0, 0.2f}, false, false},
      {"rising, towards it across the ground, tilted", {-0.02f, 0, 0.2f}, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    COL_gst_PassContext.l_NbReports = 0;
    OBJ_tdst_GameObject* b = WithMesh(steep);
    if (c.tilted) {
      // A small turn about the face's normal: the face stays, the mesh is no
      // longer upright.
      MATH_tdst_Vector axis{0.9165f, 0, 0.4f};
      MATH_MakeRotationAxisAngle(M(b), &axis, 0.1f, nullptr, 1);
    }
    OBJ_tdst_GameObject* a = Ball(now, {now.x - c.travel.x, now.y - c.travel.y, now.z - c.travel.z},
                                  OBJ_C_IdentityFlag_Dyna);
    EXPECT_EQ(Run(a, b) > 0, c.met);
  }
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

}  // namespace col_contact_test
