// The world collision pass, report reduction and resolution, and the
// contact response, over scenes of one to three objects built in code.
#include "col_scene.h"

namespace col_pass_test {

namespace {

// ---------------------------------------------------------------------------
// The pass.

TEST_F(ColPassTest, AnObjectThatHasNotMovedIsNotTested) {
  OBJ_tdst_GameObject* floor = WithMesh(Floor());
  // The first position is where the object is now and the second its reference from the last pass.
  // The ball has radius 0.5 and the floor lies at z = 0, so at 0.4 it is 0.1 deep and would give a
  // report if it were tested.
  Mover({1, -2, 0.4f}, {1, -2, 0.400005f}, {floor});  // sunk, but moved below 0.00001
  COL_WorldCollisionPass(world_);
  EXPECT_EQ(world_->l_NbReports, 0);
  // The first ball is still in the world for this second pass and still counts as unmoved. A
  // single report naming the new ball therefore shows that a move of 0.0001 is tested while the
  // older one is skipped again.
  OBJ_tdst_GameObject* moved = Mover({1, -2, 0.4f}, {1, -2, 0.4001f}, {floor});
  COL_WorldCollisionPass(world_);
  ASSERT_EQ(world_->l_NbReports, 1);
  EXPECT_EQ(R(0).pst_A.get(), moved);
  EXPECT_NEAR(M(moved)->T.z, 0.5f, 1e-4f);  // pushed out
}

TEST_F(ColPassTest, RestingShortcutPutsADynamicObjectBackWithoutTesting) {
  OBJ_tdst_GameObject* floor = WithMesh(Floor());
  OBJ_tdst_GameObject* a = Mover({1, -2, 0.3f}, {1, -2, 0.5f}, {floor}, OBJ_C_IdentityFlag_Dyna);
  DYN_tdst_Dynamics* d = Dyn(a);
  d->ul_DynFlags |= DYN_C_OnGround;
  // The horizontal part is small enough to count as standing still. The downward part of -3 does
  // not prevent the shortcut, which clears the whole momentum.
  d->st_Momentum = {0.000005f, 0, -3};
  d->st_Force = {0, 0, -9.81f};
  COL_WorldCollisionPass(world_);
  EXPECT_EQ(world_->l_NbReports, 0);
  // The tolerance is 0 because the reference position is put back as it is, not worked out from a
  // push.
  ExpectNear(M(a)->T, {1, -2, 0.5f}, 0);
  ExpectNear(d->st_Momentum, {0, 0, 0}, 0);
  // A wall contact of the last pass (or a horizontal speed) means testing.
  d->ul_DynFlags |= DYN_C_TouchedWall;
  // The first pass left the object at its reference, so it has to be sunk again or it would be
  // skipped as unmoved. Its momentum is now zero, which leaves the wall flag as the one thing that
  // rules out the shortcut.
  M(a)->T.z = 0.3f;
  COL_WorldCollisionPass(world_);
  EXPECT_EQ(world_->l_NbReports, 1);
  EXPECT_TRUE(d->ul_DynFlags & DYN_C_OnGround);  // from the new ground report
  EXPECT_FALSE(d->ul_DynFlags & DYN_C_TouchedWall);
}

// The resting shortcut is for awake dynamic objects only: one asleep that
// moved is tested like any other object.
TEST_F(ColPassTest, ASleepingDynamicObjectThatMovedIsTested) {
  OBJ_tdst_GameObject* floor = WithMesh(Floor());
  OBJ_tdst_GameObject* a = Mover({1, -2, 0.3f}, {1, -2, 0.3001f}, {floor}, OBJ_C_IdentityFlag_Dyna);
  DYN_tdst_Dynamics* d = Dyn(a);
  // With DYN_C_OnGround set and no speed given, the cleared awake flag is what keeps this object
  // from the shortcut. Its move of 0.0001 is above the threshold for testing.
  d->ul_DynFlags &= ~DYN_C_Awake;
  d->ul_DynFlags |= DYN_C_OnGround;
  COL_WorldCollisionPass(world_);
  ASSERT_EQ(world_->l_NbReports, 1);
  EXPECT_EQ(R(0).pst_A.get(), a);
  EXPECT_NEAR(M(a)->T.z, 0.5f, 1e-4f);  // pushed out, not put back at 0.3001
}

TEST_F(ColPassTest, StuckObjectsAreMovedBackAfterSixIterations) {
  // A corridor 0.8 wide for a ball of radius 0.5: every iteration pushes it
  // into the other wall.
  struct Case {
    const char* name;
    bool floor;
    bool single;
    V expected;  // the reference is (0.2, 2, zRef), the ball starts at (0, 2, zNow)
  } cases[] = {
      {"wall only: back horizontally, new height kept", false, false, {0.2f, 2, 1.5f}},
      {"with a ground report: back completely", true, false, {0.2f, 2, 0.45f}},
      {"single-object pass: back completely", false, true, {0.2f, 2, 1.6f}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    world_->l_NbReports = 0;
    // The left wall wants the ball's centre at x = 0.1 or more (-0.4 + 0.5) and the right one at
    // -0.1 or less (0.4 - 0.5). No position satisfies both, so the iterations cannot settle.
    std::vector<OBJ_tdst_GameObject*> walls = {MeshAt(Wall(), {-0.4f, 0, 0}), MeshAt(WallFacingMinusX(), {0.4f, 0, 0})};
    if (c.floor) walls.push_back(WithMesh(Floor()));
    // At 0.4 the ball is 0.1 into the floor and gets a ground report besides the walls. At 1.5 it
    // is well clear of the ground.
    const float zNow = c.floor ? 0.4f : 1.5f;
    // The reference height differs from the current one so that the result tells the two ways of
    // moving back apart: z = 1.5 means only x and y were restored, z = 1.6 means the whole
    // position was.
    const float zRef = c.floor ? 0.45f : 1.6f;
    OBJ_tdst_GameObject* a = Mover({0, 2, zNow}, {0.2f, 2, zRef}, walls);
    if (c.single)
      COL_ObjectCollisionPass(a);
    else
      COL_WorldCollisionPass(world_);
    EXPECT_EQ(Ctx().uc_Iteration, 6);
    EXPECT_EQ(COL_gb_LastIteration, 1);
    ExpectNear(M(a)->T, c.expected);
    EXPECT_TRUE(Zones(a)->uw_CollisionFlags & COL_C_ZDE_MovedBack);
    EXPECT_NE(COL_HasReport(a, world_, 0x10000), 0);
    // The next pass starts from where the object was left.
    ExpectNear(Zones(a)->pst_RefMatrix->T, c.expected);
    // Takes the object out of the world's moving objects, so that the next case's world pass does
    // not run over it as well.
    TAB_KeyTable_Remove(&world_->st_ZDMObjects, plat::PtrToWord(a));
  }
}

TEST_F(ColPassTest, PairFilterAndPassStamp) {
  OBJ_tdst_GameObject* a = Object(OBJ_C_IdentityFlag_Cobs);
  OBJ_tdst_GameObject* other = Object(OBJ_C_IdentityFlag_Cobs);
  // Makes an object whose hierarchy names the given father. The filter has to find the relation
  // from the child's side, as nothing is written into the father.
  auto childOf = [&](OBJ_tdst_GameObject* father) {
    OBJ_tdst_GameObject* c = Object(OBJ_C_IdentityFlag_Cobs | OBJ_C_IdentityFlag_Hierarchy);
    c->pst_Body->pst_Hierarchy->pst_Father = father;
    return c;
  };
  OBJ_tdst_GameObject* inactive = Object(OBJ_C_IdentityFlag_Cobs);
  inactive->ul_StatusFlags &= ~OBJ_C_StatusFlag_Active;
  OBJ_tdst_GameObject* noCobs = Object(0);
  OBJ_tdst_GameObject* father = Object(OBJ_C_IdentityFlag_Cobs);
  OBJ_tdst_GameObject* child = childOf(father);
  struct Case {
    // The order matters: a is the object being tested and b the one whose collision objects it
    // would meet. Father and child therefore appear both ways round, with different answers.
    OBJ_tdst_GameObject* a;
    OBJ_tdst_GameObject* b;
    i32 tested;
  } cases[] = {
      {a, other, 1}, {a, inactive, 0}, {a, noCobs, 0},
      {father, child, 0},  // a father never meets its children's cobs
      {child, father, 1},  // a child meets its father's
      {a, child, 1},
  };
  for (const Case& c : cases) EXPECT_EQ(COL_PassesPairFilter(c.a, c.b), c.tested);

  // Three passes are needed to show that the stamp goes back to 1 after 2 instead of counting on
  // to 3. Two successive passes thus have different stamps.
  std::vector<i32> stamps;
  for (int i = 0; i < 3; ++i) {
    COL_WorldCollisionPass(world_);
    stamps.push_back(COL_gi_PassStamp);
  }
  EXPECT_EQ(stamps, (std::vector<i32>{1, 2, 1}));
}

// ---------------------------------------------------------------------------
// Reduction and resolution over reports written by hand.

class ColResolveTest : public ColPassTest {
 protected:
  // A report of a as the narrow phase writes it.
  void Add(OBJ_tdst_GameObject* a, OBJ_tdst_GameObject* b, u32 flags, V push, V normal, V point = {0, 0, 0}) {
    COL_tdst_Report r{};
    r.pst_A = a;
    r.pst_B = b;
    r.st_Point = point;
    r.st_Push = push;
    r.st_Normal = normal;
    r.ul_Flags = flags;
    // -1 stands for no triangle and no element, since 0 is a valid index for both.
    r.l_Triangle = r.l_Element = -1;
    // A failed ASSERT in a helper leaves only the helper, so the calling test would go on without
    // this report.
    ASSERT_NE(COL_AppendReport(&Ctx(), &r), nullptr);
  }
  // Puts the context and the world back to the start of a detection. Both report counts are
  // cleared together because they have to agree, and the next report added becomes R(0). Objects
  // made earlier stay in the world, so tests that loop over cases call this before each case.
  void StartDetection() {
    Ctx().pst_World = world_;
    Ctx().l_NbReports = 0;
    Ctx().l_FirstReportOfIteration = 0;
    Ctx().b_Iterating = 0;
    Ctx().uc_NbRecheck = 0;
    world_->l_NbReports = 0;
    COL_gb_LastIteration = 0;
  }
  // The base class goes first because StartDetection writes through world_.
  void SetUp() override {
    ColPassTest::SetUp();
    StartDetection();
  }
  // The overlap flag marks a contact found where the object stands. The same flags without it
  // describe a contact met only along the object's sweep, which reduction treats differently.
  static constexpr u32 kGround = COL_C_ReportGround | COL_C_ReportOverlap | COL_C_ReportFace;
  static constexpr u32 kWall = COL_C_ReportWall | COL_C_ReportOverlap | COL_C_ReportFace;
};

// Reduction merges ground reports into the first one's slot. R(0) takes the push, normal, object
// and flags of the report with the higher upward push, 0.3 against 0.1, but keeps its own contact
// point.
TEST_F(ColResolveTest, GroundBeforeWallsAndTheHighestGroundPush) {
  OBJ_tdst_GameObject* floor = Object(OBJ_C_IdentityFlag_Cobs);
  OBJ_tdst_GameObject* step = Object(OBJ_C_IdentityFlag_Cobs);
  OBJ_tdst_GameObject* wall = Object(OBJ_C_IdentityFlag_Cobs);
  OBJ_tdst_GameObject* a = Mover({0, 0, 1}, {0, 0, 1}, {}, OBJ_C_IdentityFlag_Dyna);
  Add(a, floor, kGround, {0, 0, 0.1f}, {0, 0, 1}, {1, 1, 0});
  Add(a, wall, kWall, {0.2f, 0, 0}, {1, 0, 0});
  Add(a, step, kGround | COL_C_ReportEdges, {0, 0.1f, 0.3f}, {0, 0.6f, 0.8f}, {2, 2, 0});
  COL_ResolveReports(&Ctx());
  EXPECT_TRUE(R(1).ul_Flags & COL_C_ReportSuperseded);  // the wall waits for the next iteration
  EXPECT_TRUE(R(2).ul_Flags & COL_C_ReportSuperseded);
  ExpectNear(R(0).st_Push, {0, 0.1f, 0.3f});
  ExpectNear(R(0).st_Normal, {0, 0.6f, 0.8f});
  ExpectNear(R(0).st_Point, {1, 1, 0});
  EXPECT_EQ(R(0).pst_B.get(), step);
  EXPECT_EQ(R(0).ul_Flags & COL_C_ReportEdges, COL_C_ReportEdges);
  // Adding up all three pushes would give (0.2, 0.1, 1.4). The superseded reports contribute
  // nothing, so z is 1 + 0.3.
  ExpectNear(M(a)->T, {0, 0.1f, 1.3f});  // only the kept ground push
  EXPECT_EQ(Ctx().uc_NbRecheck, 1);
  EXPECT_EQ(Ctx().dpst_Recheck[0], a);
  EXPECT_TRUE(Dyn(a)->ul_DynFlags & DYN_C_OnGround);
  // The wall report was set aside before it could mark the object. It is left to the recheck to
  // find the wall again from the new position.
  EXPECT_FALSE(Dyn(a)->ul_DynFlags & DYN_C_TouchedWall);
}

// The surviving report ends up in R(0) whichever of the two wins, and R(1) is superseded. In the
// second to fourth cases the winner has the larger push, so the smaller-push rule of the first
// case cannot explain the result. In the last case both pushes are 0.2 long: a later report must
// be strictly larger to replace a marked one.
TEST_F(ColResolveTest, OneWallReportPerObject) {
  OBJ_tdst_GameObject* w = Object(OBJ_C_IdentityFlag_Cobs);
  constexpr u32 kMarkedWall = kWall | 0x800;
  const V small{0.1f, 0, 0}, large{0.3f, 0, 0};
  struct Case {
    const char* name;
    u32 first, second;
    V firstPush, secondPush, kept;
  } cases[] = {
      {"two static overlaps: the smaller push", kWall, kWall, small, large, small},
      {"a swept-only contact beats a static one", kWall, COL_C_ReportWall | COL_C_ReportFace, small, large, large},
      {"a static one never beats a swept-only one", COL_C_ReportWall | COL_C_ReportFace, kWall, large, small, large},
      {"a marked overlap beats a plain one", kWall, kMarkedWall, small, large, large},
      {"two marked overlaps: the larger push", kMarkedWall, kMarkedWall, small, large, large},
      {"a plain overlap never beats a marked one", kMarkedWall, kWall, small, large, small},
      {"two marked overlaps of one size: the first", kMarkedWall, kMarkedWall, {0.2f, 0, 0}, {0, 0.2f, 0}, {0.2f, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    StartDetection();
    OBJ_tdst_GameObject* a = Mover({0, 0, 1}, {0, 0, 1}, {});
    Add(a, w, c.first, c.firstPush, {1, 0, 0});
    Add(a, w, c.second, c.secondPush, {1, 0, 0});
    COL_ResolveReports(&Ctx());
    ExpectNear(R(0).st_Push, c.kept);
    EXPECT_FALSE(R(0).ul_Flags & COL_C_ReportSuperseded);
    EXPECT_TRUE(R(1).ul_Flags & COL_C_ReportSuperseded);
    // The object starts at x = 0, so its x after resolution is the kept push alone. Had both
    // reports been applied, 0.1 and 0.3 would have given 0.4.
    EXPECT_NEAR(M(a)->T.x, c.kept.x, 1e-6f);
    EXPECT_TRUE(Zones(a)->uw_CollisionFlags & 0x0040);
  }
}

TEST_F(ColResolveTest, FinalNudgeAndRestingHold) {
  OBJ_tdst_GameObject* w = Object(OBJ_C_IdentityFlag_Cobs);
  OBJ_tdst_GameObject* rester = Mover({0, 0, 1}, {0, 0, 0.9f}, {}, OBJ_C_IdentityFlag_Dyna);
  OBJ_tdst_GameObject* nudged = Mover({5, 0, 1}, {5, 0, 1}, {});
  // The push is zero so that any movement comes from the final nudge. The normal points to -x and
  // the object ends at 5.005, so the nudge is 0.005 against the normal.
  Add(nudged, w, kWall, {0, 0, 0}, {-1, 0, 0});
  // An iteration without new reports moves nothing by push; with the
  // recheck list empty the final steps still run.
  Ctx().b_Iterating = 1;
  // Moves the start of the iteration past the report already stored, which makes it an old one: it
  // is not applied as a push again, but the final steps still see it.
  Ctx().l_FirstReportOfIteration = Ctx().l_NbReports;
  COL_ResolveReports(&Ctx());
  ExpectNear(M(nudged)->T, {5.005f, 0, 1}, 1e-6f);

  // A resting object pushed this frame ends exactly at its reference.
  StartDetection();
  Zones(rester)->uw_CollisionFlags |= COL_C_ZDE_Resting;
  // The push alone would take the object from z = 1 to 1.2. The resting hold then replaces that
  // with the reference height 0.9 exactly, and clears the flag, so it has to be set again for the
  // next part.
  Add(rester, w, kGround, {0, 0, 0.2f}, {0, 0, 1});
  COL_ResolveReports(&Ctx());
  ExpectNear(M(rester)->T, {0, 0, 0.9f}, 0);
  EXPECT_FALSE(Zones(rester)->uw_CollisionFlags & COL_C_ZDE_Resting);

  // While objects wait for another iteration, the final steps wait too.
  StartDetection();
  Zones(rester)->uw_CollisionFlags |= COL_C_ZDE_Resting;
  // The hold above left the object at 0.9. Starting from 1 again makes the pushed height 1.2
  // differ clearly from the held one.
  M(rester)->T.z = 1.0f;
  Add(rester, w, kGround, {0, 0, 0.2f}, {0, 0, 1});
  // A wall report beside a ground report puts the object on the recheck list. That is what delays
  // the hold, so z stays at 1.2 and not 0.9.
  Add(rester, w, kWall, {0.1f, 0, 0}, {1, 0, 0});
  COL_ResolveReports(&Ctx());
  EXPECT_NEAR(M(rester)->T.z, 1.2f, 1e-6f);
  EXPECT_EQ(Ctx().uc_NbRecheck, 1);
}

// The object the first view follows keeps its ground contact and is
// listed again; another object is listed again for a swept ground
// contact only. Marks set before stay.
TEST_F(ColResolveTest, TheViewedObjectKeepsItsGroundContact) {
  OBJ_tdst_GameObject* floor = Object(OBJ_C_IdentityFlag_Cobs);
  constexpr u32 kSweptGround = kGround & ~COL_C_ReportOverlap;
  constexpr u16 kKept = COL_C_ZDE_KeptContact | 0x0200;
  struct Case {
    const char* name;
    bool viewed;
    u32 flags;
    u16 marks;  // besides COL_C_ZDE_MovedBack, set before
  } cases[] = {
      {"viewed, overlapping", true, kGround, kKept},
      {"viewed, swept", true, kSweptGround, kKept},
      {"not viewed, overlapping", false, kGround, 0},
      {"not viewed, swept", false, kSweptGround, 0x0080},
  };
  WOR_tdst_View view{};
  world_->dst_View = &view;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    StartDetection();
    OBJ_tdst_GameObject* a = Mover({0, 0, 1}, {0, 0, 1}, {}, OBJ_C_IdentityFlag_Dyna);
    OBJ_tdst_GameObject* other = Mover({5, 0, 1}, {5, 0, 1}, {}, OBJ_C_IdentityFlag_Dyna);
    view.pst_Follow = c.viewed ? a : other;
    // Set beforehand to show that reduction adds its marks to the flags already there and does not
    // overwrite them.
    Zones(a)->uw_CollisionFlags = COL_C_ZDE_MovedBack;
    Add(a, floor, c.flags, {0, 0, 0.1f}, {0, 0, 1});
    // Runs the reduction alone, so that flags and the recheck list can be checked without the
    // object being moved.
    COL_ReduceReports(&Ctx());
    EXPECT_EQ(Zones(a)->uw_CollisionFlags, COL_C_ZDE_MovedBack | c.marks);
    EXPECT_EQ(Ctx().uc_NbRecheck, c.marks ? 1 : 0);
    EXPECT_EQ(Zones(other)->uw_CollisionFlags, 0);
    EXPECT_FALSE(R(0).ul_Flags & COL_C_ReportSuperseded);
  }
  // The view is a local variable and the world outlives it, so the pointer must be cleared before
  // the test returns.
  world_->dst_View = nullptr;
}

// A mirrored report hands the push to the other object: the original is superseded and a new one
// is added with A and B swapped, push and normal negated and the contact point unchanged. Of the
// cases here, that happens when the priorities are equal and A has the smaller momentum.
TEST_F(ColResolveTest, MirroredReportsFollowPriorityAndMomentum) {
  struct Case {
    const char* name;
    u8 prioA, prioB;
    float momentumA, momentumB;
    bool mirrored;
  } cases[] = {
      {"equal priority, A slower", 1, 1, 0.0f, 2.0f, true},
      {"lower priority", 0, 1, 0.0f, 2.0f, false},
      {"A faster", 1, 1, 3.0f, 2.0f, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    StartDetection();
    OBJ_tdst_GameObject* b = Mover({1, 0, 0}, {1, 0, 0}, {}, OBJ_C_IdentityFlag_Dyna | OBJ_C_IdentityFlag_Cobs);
    OBJ_tdst_GameObject* a = Mover({0, 0, 0}, {0, 0, 0}, {}, OBJ_C_IdentityFlag_Dyna);
    Zones(a)->uc_PushPriority = c.prioA;
    Zones(b)->uc_PushPriority = c.prioB;
    Dyn(a)->st_Momentum = {c.momentumA, 0, 0};
    // The momenta lie on different axes, B's is negative, and neither has a part along the normal.
    // What is compared is therefore their size: 0 against 2 mirrors the report, 3 against 2 does
    // not.
    Dyn(b)->st_Momentum = {0, -c.momentumB, 0};
    Add(a, b, kGround, {0, 0, 0.2f}, {0, 0, 1}, {0.5f, 0, 0});
    COL_ReduceReports(&Ctx());
    ASSERT_EQ(world_->l_NbReports, c.mirrored ? 2 : 1);
    EXPECT_EQ(bool(R(0).ul_Flags & COL_C_ReportSuperseded), c.mirrored);
    if (!c.mirrored) continue;
    EXPECT_EQ(R(1).pst_A.get(), b);
    EXPECT_EQ(R(1).pst_B.get(), a);
    ExpectNear(R(1).st_Push, {0, 0, -0.2f});
    ExpectNear(R(1).st_Normal, {0, 0, -1});
    ExpectNear(R(1).st_Point, {0.5f, 0, 0});
    EXPECT_TRUE(Zones(b)->uw_CollisionFlags & 0x0100);
  }
}

TEST_F(ColResolveTest, AMirroredReportIsNotWrittenIntoAFullArray) {
  OBJ_tdst_GameObject* b = Mover({1, 0, 0}, {1, 0, 0}, {}, OBJ_C_IdentityFlag_Dyna | OBJ_C_IdentityFlag_Cobs);
  OBJ_tdst_GameObject* a = Mover({0, 0, 0}, {0, 0, 0}, {}, OBJ_C_IdentityFlag_Dyna);
  // B is the faster one, as in the mirrored case above, which leaves the full array as the reason
  // for refusing.
  Dyn(b)->st_Momentum = {1, 0, 0};
  for (u32 i = 0; i < COL_C_MaxReports; ++i) Add(a, b, kGround, {0, 0, 0.1f}, {0, 0, 1});
  // Copied by value before the call, so that the flags can be compared with what the call leaves
  // behind.
  const COL_tdst_Report next = world_->dst_Reports[COL_C_MaxReports - 1];
  EXPECT_EQ(COL_AddReciprocalReport(&R(COL_C_MaxReports - 1), &Ctx()), 0);
  EXPECT_EQ(world_->l_NbReports, static_cast<i32>(COL_C_MaxReports));
  EXPECT_EQ(Ctx().l_NbReports, static_cast<i32>(COL_C_MaxReports));
  // The original must stay in force when no mirror could be written. If it were superseded anyway,
  // neither object would answer the contact.
  EXPECT_FALSE(R(COL_C_MaxReports - 1).ul_Flags & COL_C_ReportSuperseded);
  EXPECT_EQ(next.ul_Flags, R(COL_C_MaxReports - 1).ul_Flags);
}

// ---------------------------------------------------------------------------
// The contact response.

class ColResponseTest : public ColResolveTest {
 protected:
  // Builds a body at the origin with the wanted velocity. The extra flags are joined to the
  // existing ones and passed through DYN_SetDynamicsFlags, because tests that ask for contact
  // parameters or a rigid body then write through pst_ContactParams or pst_RigidBody. The momentum
  // set here reads back from Speed as the same velocity.
  OBJ_tdst_GameObject* Body(V velocity, u32 extra = 0) {
    OBJ_tdst_GameObject* o = Mover({0, 0, 0}, {0, 0, 0}, {}, OBJ_C_IdentityFlag_Dyna | OBJ_C_IdentityFlag_Cobs);
    DYN_tdst_Dynamics* d = Dyn(o);
    DYN_SetDynamicsFlags(d, d->ul_DynFlags | extra, d->ul_DynFlags);
    d->st_Momentum = velocity;
    return o;
  }
  static V Speed(OBJ_tdst_GameObject* o) {
    V v;
    AI_GetDynSpeed(Dyn(o), &v);
    return v;
  }
};

TEST_F(ColResponseTest, FallOntoAFloorWithAndWithoutContactParameters) {
  OBJ_tdst_GameObject* floor = Object(OBJ_C_IdentityFlag_Cobs);
  // With parameters, the part of the velocity along the normal is replaced by its rebound and the
  // rest is kept: -10 with a rebound of 0.5 gives 5, while 3 along the floor stays 3. A rebound
  // speed of 0.05 survives and one of 0.005 is dropped, so the cut lies between them.
  struct Case {
    bool params;
    float rebound;
    V velocity;
    V expected;
  } cases[] = {
      {true, 0.0f, {0, 0, -10}, {0, 0, 0}},
      {true, 0.5f, {0, 0, -10}, {0, 0, 5}},
      {true, 0.005f, {0, 0, -10}, {0, 0, 0.05f}},
      {true, 0.0005f, {0, 0, -10}, {0, 0, 0}},  // a rebound of 0.005 is dropped
      {true, 0.0f, {3, 0, -10}, {3, 0, 0}},      // slides along the floor
      {false, 0.0f, {3, 0, -10}, {0, 0, 0}},     // without parameters all is lost
      {false, 0.0f, {3, 0, 10}, {3, 0, 10}},     // moving away keeps its velocity
  };
  for (const Case& c : cases) {
    StartDetection();
    OBJ_tdst_GameObject* a = Body(c.velocity, c.params ? DYN_C_HasContactParams : 0);
    if (c.params) Dyn(a)->pst_ContactParams->f_Rebound = c.rebound;
    // The push is zero because only the velocity response is of interest here.
    Add(a, floor, kGround, {0, 0, 0}, {0, 0, 1});
    DYN_ProcessCollisionReports(world_, 0);
    ExpectNear(Speed(a), c.expected);
  }
}

TEST_F(ColResponseTest, WallNormalsAreFlattenedAndOnlyTheLastWallOfAPairIsAnswered) {
  OBJ_tdst_GameObject* w = Object(OBJ_C_IdentityFlag_Cobs);
  OBJ_tdst_GameObject* a = Body({-1, 0, -1}, DYN_C_HasContactParams);
  // Flattened and brought back to length 1, the normal becomes (1, 0, 0), so only the x speed is
  // removed. With the slanted normal the wall would also change the vertical speed.
  Add(a, w, kWall, {0, 0, 0}, {0.6f, 0, 0.8f});
  DYN_ProcessCollisionReports(world_, 0);
  ExpectNear(Speed(a), {0, 0, -1});  // answered as (1, 0, 0)

  StartDetection();
  OBJ_tdst_GameObject* g = Body({-1, 0, -1}, DYN_C_HasContactParams);
  // The velocity along this normal is -0.6 - 0.8 = -1.4. Taking it out gives x = -1 + 1.4 * 0.6 =
  // -0.16 and z = -1 + 1.4 * 0.8 = 0.12.
  Add(g, w, kGround, {0, 0, 0}, {0.6f, 0, 0.8f});
  DYN_ProcessCollisionReports(world_, 0);
  ExpectNear(Speed(g), {-0.16f, 0, 0.12f});  // a ground normal as it is

  StartDetection();
  OBJ_tdst_GameObject* b = Body({-1, -1, 0}, DYN_C_HasContactParams);
  Add(b, w, kWall, {0, 0, 0}, {1, 0, 0});
  // The second wall report of the same pair takes the place of the first, so the y speed is lost
  // and the x speed stays. Answering both would leave the body at rest.
  Add(b, w, kWall, {0, 0, 0}, {0, 1, 0});
  DYN_ProcessCollisionReports(world_, 0);
  ExpectNear(Speed(b), {-1, 0, 0});
}

TEST_F(ColResponseTest, ImpulseBetweenTwoEqualBodies) {
  OBJ_tdst_GameObject* b = Body({0, 0, 0}, DYN_C_TakesImpulses);
  OBJ_tdst_GameObject* a = Body({2, 0, 0}, DYN_C_TakesImpulses);
  Dyn(b)->ul_DynFlags &= ~DYN_C_Awake;
  // The bodies approach at 2 along the normal. Shared between two equal bodies, that is an impulse
  // of 1: A drops from 2 to 1 and B rises from 0 to 1, with nothing bouncing back.
  Add(a, b, kWall, {0, 0, 0}, {-1, 0, 0});
  DYN_ProcessCollisionReports(world_, 0);
  ExpectNear(Speed(a), {1, 0, 0});
  ExpectNear(Speed(b), {1, 0, 0});
  EXPECT_TRUE(Dyn(b)->ul_DynFlags & DYN_C_Awake);

  // Separating bodies keep their velocities.
  V va, vb;
  // B still moves at 1 from the impulse above, so with A at -1 the two draw apart at 2 and no
  // impulse is due.
  Dyn(a)->st_Momentum = {-1, 0, 0};
  const V n{-1, 0, 0}, p{0, 0, 0};
  DYN_ComputeImpulse(&va, &vb, Dyn(a), Dyn(b), M(a), M(b), &n, &p, 1);
  ExpectNear(va, {-1, 0, 0});
  ExpectNear(vb, {1, 0, 0});
}

// Off their centres of mass, the impulse turns both rigid bodies, the
// second the other way round.
TEST_F(ColResponseTest, AnOffCentreImpulseTurnsBothRigidBodiesOppositeWays) {
  OBJ_tdst_GameObject* a = Body({2, 0, 0}, DYN_C_HasRigidBody);
  OBJ_tdst_GameObject* b = Body({0, 0, 0}, DYN_C_HasRigidBody);
  M(a)->T = {-1, 0, 0};
  M(b)->T = {1, 0, 0};
  // With an identity inverse inertia, the turning part of k is simply the square of the lever arm.
  for (OBJ_tdst_GameObject* o : {a, b}) MATH_SetIdentityMatrix(&Dyn(o)->pst_RigidBody->st_InvInertia);
  V va, vb;
  // The point is 0.5 off both centres across the normal; the distance of 1 along it has no lever.
  // The turning therefore adds 0.5 * 0.5 = 0.25 per body, and the impulse is 2 / 2.5 = 0.8. That
  // gives speeds 2 - 0.8 = 1.2 and 0.8, and turns of 0.8 * 0.5 = 0.4 in opposite directions.
  const V n{-1, 0, 0}, p{0, 0.5f, 0};
  DYN_ComputeImpulse(&va, &vb, Dyn(a), Dyn(b), M(a), M(b), &n, &p, 1);
  const V wa = Dyn(a)->pst_RigidBody->st_AngularVector;
  const V wb = Dyn(b)->pst_RigidBody->st_AngularVector;
  // k = 1 + 1 + 0.25 + 0.25: the turning takes part of the push.
  ExpectNear(va, {1.2f, 0, 0});
  ExpectNear(vb, {0.8f, 0, 0});
  ExpectNear(wa, {0, 0, 0.4f});
  ExpectNear(wb, {0, 0, -0.4f});
}

TEST_F(ColResponseTest, TheReportMostOpposedToTheVelocityComesFirst) {
  OBJ_tdst_GameObject* w = Object(OBJ_C_IdentityFlag_Cobs);
  OBJ_tdst_GameObject* a = Body({0, 0, -1});
  // The reports are added from least to most opposed: the velocity along their normals is 0,
  // -0.7071 and -1. The one expected first thus starts out last and has to be moved.
  Add(a, w, kWall, {0, 0, 0}, {1, 0, 0});
  Add(a, w, kWall, {0, 0, 0}, {0, 0.7071f, 0.7071f});
  Add(a, w, kGround, {0, 0, 0}, {0, 0, 1});
  DYN_OrderReportsBySpeed(world_);
  ExpectNear(R(0).st_Normal, {0, 0, 1});
}

// ---------------------------------------------------------------------------
// One scene through the per-world update.

TEST_F(ColPassTest, ADynamicObjectFallsOntoAMeshAndRestsThroughTheWorldUpdate) {
  OBJ_tdst_GameObject* floor = WithMesh(Floor());
  OBJ_tdst_GameObject* a = Mover({1, -2, 2}, {1, -2, 2}, {floor}, OBJ_C_IdentityFlag_Dyna);
  TAB_KeyTable_Create(&world_->st_DynaObjects, 8, 1.0f);
  TAB_KeyTable_Add(&world_->st_DynaObjects, plat::PtrToWord(a), a->ul_IdentityFlags);
  DYN_tdst_Dynamics* d = Dyn(a);
  // Replaces the flags instead of adding to them, and must come before the gravity is set through
  // pst_Forces.
  DYN_SetDynamicsFlags(d, DYN_C_Awake | DYN_C_HasForces, d->ul_DynFlags);
  d->pst_Forces->st_Gravity = {0, 0, -9.81f};
  ENG_gf_FrameTime = 1.0f / 60.0f;
  ENG_gb_FirstFrame = 0;
  float lowest = 2.0f;
  bool landed = false;
  for (int frame = 0; frame < 120; ++frame) {
    WOR_UpdateWorld(world_);
    lowest = std::min(lowest, M(a)->T.z);
    if (!landed && COL_HasReport(a, world_, COL_C_ReportGround)) {
      landed = true;
      EXPECT_GT(frame, 20);  // a fall of 1.5 takes about 33 frames
    }
  }
  EXPECT_TRUE(landed);
  // The ball lands at about 5.4 per second, or 0.09 per frame, so a frame that left it where it
  // fell could show it as low as 0.41. Staying above 0.45 means it is pushed out within the update
  // that finds the contact.
  EXPECT_GT(lowest, 0.45f);
  EXPECT_NEAR(M(a)->T.z, 0.5f, 0.01f);
  ExpectNear(d->st_Momentum, {0, 0, 0});
  EXPECT_TRUE(d->ul_DynFlags & DYN_C_OnGround);
  const V rest = M(a)->T;
  // Another second of updates under gravity must neither sink the resting object nor make it
  // creep, which the tolerance of 0.00001 on its position checks.
  for (int frame = 0; frame < 60; ++frame) WOR_UpdateWorld(world_);
  ExpectNear(M(a)->T, rest, 1e-5f);
  ExpectNear(d->st_Momentum, {0, 0, 0});
  TAB_Table_Destroy(&world_->st_DynaObjects);
}

}  // namespace

}  // namespace col_pass_test
