// Rigid-body rotation and swept collision over small scenes built in code.
#include "col_scene.h"
#include "collision/col/col_line_event.h"

namespace col_swept_test {

namespace {

// Checks rigid-body rotation and swept collision on top of ColPassTest's world. DynRigidTest calls
// the rotation, inertia and tipping functions directly on a body with identity inertia, feeding
// them hand-written reports where they need a contact. ColSweptTest registers a sphere against one
// mesh, runs the world's swept pass and reads the reports and the final position; its last test
// calls the triangle routines alone. Tests that loop over cases share one world, so each case
// resets the report count and takes its object out of the table before the next begins.
class DynRigidTest : public ColPassTest {
 protected:
  OBJ_tdst_GameObject* Rigid(const std::vector<ZoneDef>& zones = {ZoneDef{}}) {
    OBJ_tdst_GameObject* o = Mover({0, 0, 0}, {0, 0, 0}, {}, OBJ_C_IdentityFlag_Dyna);
    // A one-entry list keeps the Mover, whose zone is the default sphere. Other lists get a new
    // object with exactly those zones, which is not entered in the zone table and must have its
    // dynamics set up here.
    if (zones.size() != 1) {
      o = Zoned(zones, 0, OBJ_C_IdentityFlag_Dyna);
      DYN_InitDynamics(Dyn(o), DYN_C_Awake, 1.0f, 100.0f, 100.0f, &MATH_gst_ZeroVector, &M(o)->T);
    }
    DYN_tdst_Dynamics* d = Dyn(o);
    // Going through DYN_SetDynamicsFlags rather than setting the bit creates the rigid-body record
    // that the next lines write to.
    DYN_SetDynamicsFlags(d, d->ul_DynFlags | DYN_C_HasRigidBody, d->ul_DynFlags);
    DYN_tdst_RigidBody* b = d->pst_RigidBody;
    MATH_SetIdentityMatrix(&b->st_Inertia);
    MATH_SetIdentityMatrix(&b->st_InvInertia);
    return o;
  }
  static DYN_tdst_RigidBody* Body(OBJ_tdst_GameObject* o) { return Dyn(o)->pst_RigidBody; }
  // Rotation about y that leaves the X axis `tilt` radians from the vertical.
  static void TiltX(MATH_tdst_Matrix* m, float tilt) {
    const float s = std::sin(tilt), c = std::cos(tilt);
    m->I = {s, 0, c};
    m->J = {0, 1, 0};
    m->K = {-c, 0, s};
    m->lType |= MATH_Ci_Rotation;
  }
};

// The step matrix is first order: speed 2 over 0.1 gives an angle of 0.2, which appears unchanged
// in I.y and J.x instead of as a sine.
TEST_F(DynRigidTest, RotationStepAndCentreOfMass) {
  MATH_tdst_Matrix r;
  const V a{0, 0, 2};
  DYN_MakeRotationStep(&r, &a, 0.1f);
  ExpectNear(r.I, {1, 0.2f, 0}, 1e-6f);
  ExpectNear(r.J, {-0.2f, 1, 0}, 1e-6f);
  ExpectNear(r.K, {0, 0, 1}, 1e-6f);
  ExpectNear(r.T, {0, 0, 0}, 0);

  OBJ_tdst_GameObject* o = Rigid();
  M(o)->T = {5, 0, 0};
  Body(o)->st_CentreOfMass = {1, 0, 0};
  Body(o)->st_AngularVector = {0, 0, 1};
  // The body must turn about its centre of mass, not its origin. The centre starts at 5 + 1 = 6 on
  // x and has to stay there while the origin swings around it.
  DYN_RotateStep(o, Dyn(o), 0.1f);
  V com;
  MATH_TransformVertex(&com, M(o), &Body(o)->st_CentreOfMass);
  ExpectNear(com, {6, 0, 0}, 1e-5f);
  EXPECT_GT(M(o)->I.y, 0.09f);  // turned about z
  EXPECT_NEAR(MATH_NormVector(&M(o)->I), 1.0f, 1e-5f);
}

TEST_F(DynRigidTest, ATippingBodySnapsToTheVerticalAndStops) {
  OBJ_tdst_GameObject* o = Rigid();
  // The contact record must exist for the slide check below; a new record starts with f_Slide at
  // 1, so 0 proves that the snap wrote it.
  DYN_SetDynamicsFlags(Dyn(o), Dyn(o)->ul_DynFlags | DYN_C_HasContactParams, Dyn(o)->ul_DynFlags);
  TiltX(M(o), 0.05f);
  Body(o)->ul_Flags |= DYN_C_RigidTipping;
  // The step angle is 0.06 x 1 = 0.06, more than the tilt of 0.05, so this step is enough to reach
  // the vertical.
  Body(o)->st_AngularVector = {0, 0.06f, 0};
  Dyn(o)->st_Momentum = {1, 0, 0};
  ENG_gf_FrameTime = 1.0f;
  DYN_RotateStep(o, Dyn(o), 1.0f);
  ExpectNear(M(o)->I, {0, 0, 1}, 1e-6f);
  ExpectNear(Body(o)->st_AngularVector, {0, 0, 0}, 0);
  ExpectNear(Dyn(o)->st_Momentum, {0, 0, 0}, 0);
  EXPECT_FALSE(Body(o)->ul_Flags & DYN_C_RigidTipping);
  EXPECT_EQ(Dyn(o)->pst_ContactParams->f_Slide, 0.0f);

  // A step angle below the tilt keeps turning.
  TiltX(M(o), 0.05f);
  Body(o)->ul_Flags |= DYN_C_RigidTipping;
  Body(o)->st_AngularVector = {0, 0.04f, 0};
  // The snap above straightened the matrix and cleared the flag, so both are set again. Now 0.04 x
  // 1 is less than 0.05 and the function reports no snap.
  EXPECT_EQ(DYN_SnapTippedAxis(o, M(o), Body(o), 1.0f), 0);
}

TEST_F(DynRigidTest, InertiaFromSphereZones) {
  std::vector<ZoneDef> zones;
  for (float x : {-1.0f, 1.0f})
    for (float y : {-1.0f, 1.0f}) zones.push_back(ZoneDef{COL_C_ZoneSphere, COL_C_ZoneFlag_Cobs, {x, y, 0}, {}, 1.0f});
  zones.push_back(ZoneDef{COL_C_ZoneSphere, 0, {9, 9, 9}, {}, 1.0f});  // without flag 0x01: left out
  OBJ_tdst_GameObject* o = Rigid(zones);
  // An inverse mass of 0.5 is a mass of 2. The expected values match each sphere adding 2 x (2/3 +
  // d x d), with d its distance from the axis: about x that is 10/3, or 40/3 for four, and about z
  // it is 16/3, or 64/3.
  Dyn(o)->f_InvMass = 0.5f;
  // A starting centre away from the answer shows that it is recomputed. The four spheres average
  // to the origin; counting the fifth would move the centre to 1.8 on each axis.
  Body(o)->st_CentreOfMass = {3, 3, 3};
  DYN_ComputeInertiaFromZones(o);
  ExpectNear(Body(o)->st_CentreOfMass, {0, 0, 0});
  const float k = 2.0f / 3.0f;
  ExpectNear(Body(o)->st_Inertia.I, {20 * k, 0, 0}, 1e-4f);
  ExpectNear(Body(o)->st_Inertia.J, {0, 20 * k, 0}, 1e-4f);
  ExpectNear(Body(o)->st_Inertia.K, {0, 0, 32 * k}, 1e-4f);
  ExpectNear(Body(o)->st_InvInertia.K, {0, 0, 1.0f / (32 * k)}, 1e-6f);

  // No sphere zone of flag 0x01: nothing changes.
  OBJ_tdst_GameObject* none = Rigid({ZoneDef{COL_C_ZoneBox, COL_C_ZoneFlag_Cobs, {0, 0, 0}, {1, 1, 1}}, ZoneDef{}});
  Zones(none)->uw_ActivationMask = 0xFFFF;
  // The own mask is 0, so the slot points to the model's zone. Clearing its flags leaves a flagged
  // box and an unflagged sphere, neither of which may count.
  plat::WordToPtr<COL_tdst_Zone>(Zones(none)->p_Slots[1])->uc_Flags = 0;
  Body(none)->st_CentreOfMass = {3, 3, 3};
  DYN_ComputeInertiaFromZones(none);
  ExpectNear(Body(none)->st_CentreOfMass, {3, 3, 3}, 0);
  ExpectNear(Body(none)->st_Inertia.I, {1, 0, 0}, 0);
}

TEST_F(DynRigidTest, TippingStartsOnlyOnGround) {
  OBJ_tdst_GameObject* o = Rigid();
  TiltX(M(o), 0.05f);
  Body(o)->st_AngularVector = {0.5f, 0, 0};
  // There is no report yet, so the call must refuse and leave both flags and angular vector
  // untouched.
  EXPECT_EQ(DYN_StartTipping(o), 0);
  EXPECT_EQ(Body(o)->ul_Flags, 0u);
  ExpectNear(Body(o)->st_AngularVector, {0.5f, 0, 0}, 0);

  COL_tdst_Report r{};
  // The report names the object as pst_A and carries the ground flag; that is the only change
  // between the refused call and the accepted one.
  r.pst_A = o;
  r.ul_Flags = COL_C_ReportGround;
  Ctx().pst_World = world_;
  Ctx().l_NbReports = 0;
  COL_AppendReport(&Ctx(), &r);
  EXPECT_EQ(DYN_StartTipping(o), 1);
  EXPECT_TRUE(Body(o)->ul_Flags & DYN_C_RigidTipping);
  // X is the most vertical axis: w turns it about -y with the same speed.
  ExpectNear(Body(o)->st_AngularVector, {0, -0.5f, 0}, 1e-5f);
}

// The requirements are met one at a time, so each call gets one step further: first no rigid body,
// then no forces record, then no contact report. The last refusal must also leave torque and
// momentum at zero.
TEST_F(DynRigidTest, TippingOverAnEdgeNeedsABodyForcesAndAContact) {
  OBJ_tdst_GameObject* plain = Mover({0, 0, 0}, {0, 0, 0}, {}, OBJ_C_IdentityFlag_Dyna);
  EXPECT_EQ(DYN_TipOverEdge(plain, 1.0f, 1.0f), 0);  // no rigid body
  OBJ_tdst_GameObject* o = Rigid();
  EXPECT_EQ(DYN_TipOverEdge(o, 1.0f, 1.0f), 0);  // no forces record
  DYN_SetDynamicsFlags(Dyn(o), Dyn(o)->ul_DynFlags | DYN_C_HasForces, Dyn(o)->ul_DynFlags);
  Dyn(o)->pst_Forces->st_Gravity = {0, 0, -9.81f};
  Ctx().pst_World = world_;
  world_->l_NbReports = 0;
  EXPECT_EQ(DYN_TipOverEdge(o, 1.0f, 1.0f), 0);  // neither a ground nor a wall report
  ExpectNear(Body(o)->st_Torque, {0, 0, 0}, 0);
  ExpectNear(Dyn(o)->st_Momentum, {0, 0, 0}, 0);
}

// A body resting on a ledge tips over it when an edge segment lies at its
// ground contact, under its lowest face, running the way from the contact
// to the centre of mass: a torque about the edge and a push over it.
TEST_F(DynRigidTest, TippingOverAnEdgeFindsTheEdgeUnderTheContact) {
  // ColPassTest does not create this table, so the test creates it and destroys it itself.
  TAB_KeyTable_Create(&world_->st_CobObjects, 8, 1.0f);
  // The ground contact, seen from the centre (the origin): the edge must
  // run along (-0.8, -0.6, 0).
  const V contact{0.4f, 0.3f, -0.6f}, along{-0.8f, -0.6f, 0}, across{0.6f, -0.8f, 0};
  // The contact lies 0.5 from the centre horizontally, and (0.4, 0.3) / 0.5 reversed gives the
  // direction (-0.8, -0.6). The defaults describe an upright body with a ground contact that tips,
  // so each case names only what it changes.
  struct Case {
    const char* name;
    V direction;
    V offset;  // of the segment's middle from the contact
    bool upsideDown = false;
    u32 report = COL_C_ReportGround;
    bool tips = true;
  } cases[] = {
      {"an edge at the contact", along, {0, 0, 0}},
      {"an edge running a little aside: the push follows the edge", {-1, -1, 0}, {0, 0, 0}},
      {"the body upside down: its other face is the lowest", along, {0, 0, 0}, true},
      {"a wall contact when there is no ground contact", along, {0, 0, 0}, false, COL_C_ReportWall},
      {"an edge running across", across, {0, 0, 0}, false, COL_C_ReportGround, false},
      {"an edge 0.3 away from the contact", along, {-0.24f, -0.18f, 0}, false, COL_C_ReportGround, false},
      {"an edge above the lowest face", along, {0, 0, 0.6f}, false, COL_C_ReportGround, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    OBJ_tdst_GameObject* o = Rigid();
    DYN_SetDynamicsFlags(Dyn(o), Dyn(o)->ul_DynFlags | DYN_C_HasForces, Dyn(o)->ul_DynFlags);
    Dyn(o)->pst_Forces->st_Gravity = {0, 0, -9.81f};
    if (c.upsideDown) {
      // Turning J and K round together is a half turn about x, which keeps the axes right-handed.
      M(o)->J = {0, -1, 0};
      M(o)->K = {0, 0, -1};
      M(o)->lType |= MATH_Ci_Rotation;
    }
    COL_tdst_Report r{};
    r.pst_A = o;
    r.ul_Flags = c.report;
    r.st_Point = contact;
    Ctx().pst_World = world_;
    // Both counts are cleared, or a report from the previous case could still supply a contact.
    Ctx().l_NbReports = 0;
    world_->l_NbReports = 0;
    COL_AppendReport(&Ctx(), &r);

    // The ledge: one segment along the edge line through the contact.
    OBJ_tdst_GameObject* ledge = Object(OBJ_C_IdentityFlag_Cobs);
    ledge->ul_StatusFlags |= OBJ_C_StatusFlag_Ready;
    ledge->pst_BV->st_Min = {-20, -20, -20};
    ledge->pst_BV->st_Max = {20, 20, 20};
    COL_CreateCob(ledge, 0, nullptr, nullptr);
    auto* list = Alloc<COL_tdst_LineEventList>(1);
    list->dpst_Events = Alloc<P32<COL_CLineEvent>>(1);
    COL_CLineEvent* e = COL_NewLineEvent(1);
    const V mid{contact.x + c.offset.x, contact.y + c.offset.y, contact.z + c.offset.z};
    // The segment is 0.6 long with its middle at mid. With no offset it runs from (0.22, 0.54,
    // -0.6) to (0.58, 0.06, -0.6).
    e->st_A = {mid.x - 0.3f * across.x, mid.y - 0.3f * across.y, mid.z};
    e->st_B = {mid.x + 0.3f * across.x, mid.y + 0.3f * across.y, mid.z};
    // The direction is stored apart from the end points, so the cases with another direction keep
    // the same segment and change only this vector.
    e->st_Direction = c.direction;
    e->ul_Flags = 1;
    list->dpst_Events[list->ul_Count++] = e;
    COL_GetCobSet(ledge)->dpst_Cobs[0].get()->pst_LineEvents = list;
    TAB_KeyTable_Add(&world_->st_CobObjects, plat::PtrToWord(ledge), ledge->ul_IdentityFlags);

    EXPECT_EQ(DYN_TipOverEdge(o, 2.0f, 3.0f), c.tips ? 1 : 0);
    V v;
    AI_GetDynSpeed(Dyn(o), &v);
    if (c.tips) {
      // The torque lies along the edge line, of length 3; the push of 2
      // goes the edge's way.
      const float k = 1.0f / std::sqrt(c.direction.x * c.direction.x + c.direction.y * c.direction.y);
      const V unit{c.direction.x * k, c.direction.y * k, 0};
      // The torque is the unit direction turned a quarter about z, times 3. For (-0.8, -0.6) it is
      // (1.8, -2.4, 0), and the push of 2 gives a speed of (-1.6, -1.2, 0). The slanted case (-1,
      // -1) is normalised first.
      ExpectNear(Body(o)->st_Torque, {-3 * unit.y, 3 * unit.x, 0});
      ExpectNear(v, {2 * unit.x, 2 * unit.y, 0});
    } else {
      ExpectNear(Body(o)->st_Torque, {0, 0, 0}, 0);
      ExpectNear(v, {0, 0, 0}, 0);
    }
    // The ledge is taken out so that the next case finds only its own edge.
    TAB_KeyTable_Remove(&world_->st_CobObjects, plat::PtrToWord(ledge));
  }
  TAB_Table_Destroy(&world_->st_CobObjects);
}

// ---------------------------------------------------------------------------
// Swept collision.

// One triangle of a slope rising along x, normal (-0.6, 0, 0.8).
MeshDef Slope() { return {{{-5, -5, -3.75f}, {5, -5, 3.75f}, {0, 10, 0}}, {{0, 1, 2}}}; }

class ColSweptTest : public ColPassTest {
 protected:
  // The present and earlier positions are equal, so the travel comes from the sweep vector and
  // length alone.
  OBJ_tdst_GameObject* Sweeper(V at, V direction, float length, OBJ_tdst_GameObject* target) {
    OBJ_tdst_GameObject* a = Mover(at, at, {target}, OBJ_C_IdentityFlag_Dyna);
    DYN_tdst_Dynamics* d = Dyn(a);
    d->ul_DynFlags |= DYN_C_Swept;
    d->st_SweepVector = direction;
    d->f_SweepLength = length;
    return a;
  }
  // Sets element 0, the only element WithMesh creates, and expects a mesh cob.
  static void SetSurfaceId(OBJ_tdst_GameObject* mesh, u32 id) {
    auto* m = static_cast<COL_tdst_CobMesh*>(COL_GetCobSet(mesh)->dpst_Cobs[0].get()->p_Shape.get());
    m->dst_Elements[0].ul_SurfaceId = id;
  }
};

TEST_F(ColSweptTest, AFallingSphereStopsAtItsFirstContact) {
  // The last three cases show that neither the cob flag 0x10 nor the zone flag 0x80 prevents a hit
  // alone; only the two together do.
  struct Case {
    const char* name;
    u32 surfaceId;
    bool hit;
    u8 zoneFlags = COL_C_ZoneFlag_Cobs;
    u8 cobFlags = 0;
  } cases[] = {{"plain floor", 3, true},
               {"surface 11", 11, false},
               {"surface 12", 12, false},
               {"a zone placed without the scale", 3, true, COL_C_ZoneFlag_Cobs | COL_C_ZoneFlag_NoScale},
               {"an ignorable floor", 3, true, 0x01, 0x10},
               {"a zone that ignores plain floors", 3, true, 0x81, 0x00},
               {"a zone that ignores an ignorable floor", 3, false, 0x81, 0x10}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    world_->l_NbReports = 0;
    OBJ_tdst_GameObject* floor = WithMesh(Floor());
    SetSurfaceId(floor, c.surfaceId);
    COL_GetCobSet(floor)->dpst_Cobs[0]->uc_Flags |= c.cobFlags;
    OBJ_tdst_GameObject* a = Sweeper({1, -2, 1}, {0, 0, -1}, 2.0f, floor);
    // Both copies of the zone get the flags, so the case holds whichever one the slot uses.
    Zones(a)->pst_Model->dst_Zones[0].uc_Flags = c.zoneFlags;
    Zones(a)->dst_Own[0].uc_Flags = c.zoneFlags;
    COL_WorldSweptCollision(world_);
    // Done before the checks, since a missed case leaves the loop body early and its sphere would
    // otherwise be swept again in the next case.
    TAB_KeyTable_Remove(&world_->st_ZDMObjects, plat::PtrToWord(a));
    if (!c.hit) {
      EXPECT_EQ(world_->l_NbReports, 0);
      // Without a hit the sphere stays at its start: the sweep does not carry it along its path.
      EXPECT_FLOAT_EQ(M(a)->T.z, 1.0f);
      continue;
    }
    // The floor has two triangles, but (1, -2) lies well inside the first, over 2 units from the
    // shared diagonal, so one report is expected.
    ASSERT_EQ(world_->l_NbReports, 1);
    // The sphere has 1 - 0.5 = 0.5 to fall before it touches. Both numbers include a lead of 0.075
    // before the start: 0.5 + 0.075 out of 2 + 0.075.
    EXPECT_NEAR(R(0).f_Fraction, 0.575f / 2.075f, 1e-5f);
    EXPECT_EQ(R(0).ul_Flags & 0x4000FF, COL_C_ReportSweptContact | COL_C_ReportGround | COL_C_ReportSwept | 1u);
    ExpectNear(R(0).st_Push, {0, 0, 0}, 0);
    ExpectNear(R(0).st_Normal, {0, 0, 1});
    EXPECT_NEAR(M(a)->T.z, 0.5f, 1e-5f);
    EXPECT_EQ(R(0).pst_A.get(), a);
    EXPECT_EQ(R(0).pst_B.get(), floor);
  }
}

TEST_F(ColSweptTest, OnlyContactsOfTheExpectedKindMoveTheObject) {
  struct Case {
    const char* name;
    bool slope;
    V at;
    V direction;
    bool reports;
  } cases[] = {
      {"a ground contact of a horizontal sweep stays and moves nothing", true, {0, 2, 1}, {1, 0, 0}, true},
      {"a triangle facing along the travel is never reported", false, {1, -2, -1}, {0, 0, 1}, false},
      {"a contact at fraction 0 moves nothing", false, {1, -2, 0.425f}, {0, 0, -1}, true},  // starts at 0.5
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    world_->l_NbReports = 0;
    // On the slope case the centre starts 0.8 from the plane and comes 0.6 nearer per unit of x,
    // so the sphere touches after 0.5 of its travel. The contact is real, yet it must not move the
    // object.
    OBJ_tdst_GameObject* mesh = WithMesh(c.slope ? Slope() : Floor());
    OBJ_tdst_GameObject* a = Sweeper(c.at, c.direction, 1.0f, mesh);
    COL_WorldSweptCollision(world_);
    TAB_KeyTable_Remove(&world_->st_ZDMObjects, plat::PtrToWord(a));
    // A tolerance of 0 demands exactly the starting position, so even a tiny correction fails.
    ExpectNear(M(a)->T, c.at, 0);
    EXPECT_EQ(world_->l_NbReports > 0, c.reports);
    for (i32 i = 0; i < world_->l_NbReports; ++i) EXPECT_TRUE(R(i).ul_Flags & COL_C_ReportGround);
  }
}

TEST_F(ColSweptTest, TheSweepClearsTinyFaceNormalComponentsInTheMesh) {
  // Components under 0.00001 are written back as zero; one of exactly
  // 0.00001 is kept.
  struct Case {
    V in, out;
  } cases[] = {
      {{5e-6f, -5e-6f, 1}, {0, 0, 1}},
      {{0.00001f, -0.00001f, 1}, {0.00001f, -0.00001f, 1}},
      {{1, 0, 5e-6f}, {1, 0, 0}},
      {{1, 0, -0.00001f}, {1, 0, -0.00001f}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.in.z);
    world_->l_NbReports = 0;
    OBJ_tdst_GameObject* floor = WithMesh(Floor());
    auto* mesh = static_cast<COL_tdst_CobMesh*>(COL_GetCobSet(floor)->dpst_Cobs[0].get()->p_Shape.get());
    // Replaces the normals that WithMesh computed, so the pass meets exactly the components under
    // test.
    for (u32 t = 0; t < mesh->ul_NbTriangles; ++t) mesh->dst_FaceNormals[t] = c.in;
    OBJ_tdst_GameObject* a = Sweeper({1, -2, 1}, {0, 0, -1}, 2.0f, floor);
    COL_WorldSweptCollision(world_);
    TAB_KeyTable_Remove(&world_->st_ZDMObjects, plat::PtrToWord(a));
    // The comparison is exact because the default tolerance of 1e-4 would accept a component of
    // 5e-6 that was never cleared.
    for (u32 t = 0; t < mesh->ul_NbTriangles; ++t) ExpectNear(mesh->dst_FaceNormals[t], c.out, 0);
  }
}

TEST_F(ColSweptTest, PointAgainstTriangle) {
  const V k0{0, 0, 0}, k1{1, 0, 0}, k2{0, 1, 0}, n{0, 0, 1};
  // The hit solves 1 - 2t = 0, so t is 0.5. The point (0.75, 0.75) misses because its coordinates
  // add up to 1.5, past the slanted side where they add up to 1.
  struct Case {
    V start, travel;
    i32 hit;
    float t;
  } cases[] = {
      {{0.25f, 0.25f, 1}, {0, 0, -2}, 1, 0.5f},
      {{0.75f, 0.75f, 1}, {0, 0, -2}, 0, 0},   // outside the triangle
      {{0.25f, 0.25f, 1}, {0, 0, -0.5f}, 0, 0},  // stops short
      {{0.25f, 0.25f, -1}, {0, 0, 2}, 0, 0},   // from behind
      {{0.25f, 0.25f, 1}, {1, 0, 0}, 0, 0},    // parallel
  };
  for (const Case& c : cases) {
    float t = -1, u = -1, v = -1;
    EXPECT_EQ(COL_SweptPointVsTriangle(&c.start, &c.travel, &k0, &k1, &k2, &n, &t, &u, &v), c.hit);
    if (c.hit) {
      EXPECT_FLOAT_EQ(t, c.t);
      EXPECT_FLOAT_EQ(u, 0.25f);
      EXPECT_FLOAT_EQ(v, 0.25f);
    }
  }
  // Past the face, the edge: a sphere passing beside the triangle touches
  // the edge 0-1 with an edge code and a normal away from the edge.
  const V c0{0.5f, -0.3f, 1}, c1{0.5f, -0.3f, -1};
  float f = 0;
  V point, normal;
  u32 code = 0;
  // The centre passes 0.3 beside the edge, so a radius of 0.5 touches at height sqrt(0.25 - 0.09)
  // = 0.4, after 0.6 of the 2 units. The normal is the offset (0, -0.3, 0.4) divided by 0.5. The
  // path is given by its end points here, so no lead is added.
  ASSERT_EQ(COL_SweptSphereVsTriangle(&c0, &c1, 0.5f, &k0, &k1, &k2, &n, &f, &point, &normal, &code), 1);
  EXPECT_EQ(code, 14u);
  EXPECT_NEAR(f, (1.0f - 0.4f) / 2.0f, 1e-4f);
  ExpectNear(normal, {0, -0.6f, 0.8f}, 1e-4f);
}

}  // namespace

}  // namespace col_swept_test
