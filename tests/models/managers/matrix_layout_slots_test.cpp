// The slot layout around the targets: targets added and removed, slots
// placed and probed over the frames (walls, holes, restricted cells,
// fitting), slots handed to attackers and kept, the engage test, and an
// actor's slots freed.
#include <cmath>

#include "ai/interp/ai.h"
#include "ai/library/ai_col.h"
#include "base/clock/engine_clock.h"
#include "models/managers/layout_world.h"

namespace matrix_layout_slots_test {

namespace {

using layouttest::V;
using Strings = std::vector<std::string>;
constexpr float kPi = 3.14159265f;

class LayoutSlots : public layouttest::LayoutWorld {
 protected:
  void SetUp() override {
    LayoutWorld::SetUp();
    savedWorld_ = WOR_gpst_CurrentWorld;
  }
  void TearDown() override {
    WOR_gpst_CurrentWorld = savedWorld_;
    LayoutWorld::TearDown();
  }
  // The layout owner with four slots of radius 3 and depth 2 by default,
  // time at 100 s, and rays cast in the fixture's world; on the grid of 16 x
  // 16 free cells at the origin when asked (the slot points are fitted to
  // it).
  void Load(u32 otherModel = 0, bool grid = false) {
    // A grid of an earlier round of the same test goes first.
    for (P32<GRID_tdst_Group>& g : groups_) GRID_FreeGroup(&g);
    groups_.clear();
    while (GRID_guc_AllGrids_Count) GRID_RemoveGrid(GRID_gapst_AllGrids[0], 1);
    LoadLayout(grid, otherModel);
    WOR_gpst_CurrentWorld = World();
    ENG_gf_GameTime = 100.0f;
    Int(904) = 4;
    BaseRadius() = 3.0f;
    BaseDepth() = 2.0f;
    Int(812) = static_cast<i32>(W(owner_));  // the blocker
  }
  static OBJ_tdst_GameObject* Obj(u32 w) { return plat::WordToPtr<OBJ_tdst_GameObject>(w); }
  OBJ_tdst_GameObject* Wall(V min, V max) { return modtest::HeroWorld::Box(min, max); }
  i32& Int(u32 at) { return *reinterpret_cast<i32*>(base_ + at); }
  float& Float(u32 at) { return *reinterpret_cast<float*>(base_ + at); }
  V& Vector(u32 at) { return *reinterpret_cast<V*>(base_ + at); }
  float& F1(u32 at, i32 i) { return *reinterpret_cast<float*>(MOD_Element1D(AI_C_TypeRow_Float, base_ + at, i)); }
  float& F2(u32 at, i32 t) { return *reinterpret_cast<float*>(MOD_Element2D(AI_C_TypeRow_Float, base_ + at, 0, t)); }
  float& BaseRadius() { return F1(1508, 0); }
  float& BaseDepth() { return F1(440, 0); }
  float& EngageTime(i32 t) { return F1(168, t); }
  float& Phase(i32 t) { return F2(632, t); }
  float& TurnRate(i32 t) { return F2(1052, t); }
  float& Depth(i32 t) { return F2(1036, t); }
  float& Radius(i32 t) { return F2(1784, t); }
  float& SlotTime(i32 s, i32 t) {
    return *reinterpret_cast<float*>(MOD_Element3D(AI_C_TypeRow_Float, base_ + 368, s, 0, t));
  }
  V& Dir(i32 s, i32 t) { return *reinterpret_cast<V*>(MOD_Element3D(AI_C_TypeRow_Vector, base_ + 448, s, 0, t)); }
  u32& Point(i32 s, i32 t) { return Word(MOD_Element2D(AI_C_TypeRow_Int, base_ + 592, s, t)); }
  i32& RayHit(i32 r, i32 s, i32 t) {
    return *reinterpret_cast<i32*>(MOD_Element3D(AI_C_TypeRow_Int, base_ + 700, r, s, t));
  }
  Strings Reports() { return calls_.Named("AI_ModelErrorReport"); }
  static std::string R(const char* text) { return std::string("AI_ModelErrorReport ") + text; }
  static V PosOf(OBJ_tdst_GameObject* o) { return OBJ_pst_GetAbsoluteMatrix(o)->T; }

  // A layout target at the place with four slot points (at the origin).
  // (The object given, else a plain actor.)
  OBJ_tdst_GameObject* AddTarget(V at, i32* index = nullptr, OBJ_tdst_GameObject* object = nullptr) {
    OBJ_tdst_GameObject* t = object ? object : Actor(at);
    i32 k = -1;
    MatrixLayout_AddTarget(owner_, &k, t);
    EXPECT_GE(k, 0);
    // Four slot points; the slots free, assigned half a second ago.
    for (i32 s = 0; s < 4; ++s) {
      Point(s, k) = W(Actor({0, 0, 0}));
      Holder(s, k) = 0;
      SlotTime(s, k) = ENG_gf_GameTime - 0.5f;
    }
    if (index) *index = k;
    return t;
  }
  // The layout rebuilt on 16 frames, the turn counter going round once.
  void Frames(i32 k, float radius, float depth, float phase, i32 n = 4) {
    for (i32 turn = 0; turn < 16; ++turn) {
      Int(1768) = turn;
      MatrixLayout_BuildLayout(owner_, k, 0, n, radius, depth, phase);
    }
  }
  i32 Take(OBJ_tdst_GameObject* target, OBJ_tdst_GameObject* actor, i32 flags = 0x14) {
    MatrixLayout_TakeSlot(owner_, target, actor, flags);
    return Int(952);
  }
  // An actor at an angle (radians) and distance around the origin.
  OBJ_tdst_GameObject* Around(float angle, float distance = 2.0f) {
    return Actor({distance * std::cos(angle), distance * std::sin(angle), 0});
  }
  static void ExpectNear(const V& a, const V& b, float e = 1e-4f) {
    EXPECT_NEAR(a.x, b.x, e);
    EXPECT_NEAR(a.y, b.y, e);
    EXPECT_NEAR(a.z, b.z, e);
  }
  WOR_tdst_World* savedWorld_ = nullptr;
};

// A target is added once (again: its index, no new layout), a second one
// takes the other entry, a third is refused; the layout is built with the
// count, base radius and depth and the phase turned by one frame.
TEST_F(LayoutSlots, TargetsAreAddedIntoTwoEntries) {
  Load();
  TurnRate(0) = 0.5f;
  Phase(0) = 1.0f;
  OBJ_tdst_GameObject* a = Actor({0, 0, 0});
  OBJ_tdst_GameObject* b = Actor({5, 0, 0});
  OBJ_tdst_GameObject* c = Actor({9, 0, 0});
  i32 k = -7;
  MatrixLayout_AddTarget(owner_, &k, a);
  EXPECT_EQ(k, 0);
  const float phase = std::fmod(0.5f * 6.2831855f * 0.02f + 1.0f, 6.2831855f);
  char want[160];
  std::snprintf(want, sizeof want, "MatrixLayout_BuildLayout %u 0 0 4 3 2 %.9g", W(owner_), phase);
  EXPECT_EQ(calls_.Named("MatrixLayout_BuildLayout"), Strings{want});
  EXPECT_FLOAT_EQ(Phase(0), phase);
  EXPECT_EQ(Radius(0), 3.0f);
  EXPECT_EQ(Depth(0), 2.0f);
  EXPECT_EQ(Count(0), 4);
  calls_.Clear();
  MatrixLayout_AddTarget(owner_, &k, a);
  EXPECT_EQ(k, 0);
  EXPECT_TRUE(calls_.Named("MatrixLayout_BuildLayout").empty());
  MatrixLayout_AddTarget(owner_, &k, b);
  EXPECT_EQ(k, 1);
  calls_.Clear();
  MatrixLayout_AddTarget(owner_, &k, c);
  EXPECT_EQ(k, -1);
  EXPECT_EQ(Reports(), Strings{R("No more place in array")});
  EXPECT_EQ(Target(0), W(a));
  EXPECT_EQ(Target(1), W(b));
  calls_.Clear();
  MatrixLayout_AddTarget(owner_, &k, nullptr);
  EXPECT_EQ(k, -1);
  EXPECT_EQ(Reports(), Strings{R("Invalid Actor")});
  // Removed, its entry is free again and its slot actors are told.
  OBJ_tdst_GameObject* holder = Actor({1, 0, 0});
  Holder(2, 0) = W(holder);
  MatrixLayout_RemoveTarget(owner_, a);
  EXPECT_EQ(Target(0), 0u);
  const auto box = Box(holder);
  ASSERT_EQ(box.size(), 1u);
  EXPECT_EQ(box[0].i_Id, 2);
  EXPECT_EQ(box[0].i_Type, 557);
  EXPECT_EQ(W(box[0].pst_Object), W(a));
  MatrixLayout_AddTarget(owner_, &k, c);
  EXPECT_EQ(k, 0);
}

// An actor takes the free slot of the segment it stands in; it keeps its
// slot for 5 s even when it walks into another segment, its time not
// renewed; after 5 s it takes the slot where it stands.
TEST_F(LayoutSlots, AnActorKeepsItsSlotForFiveSeconds) {
  Load();
  OBJ_tdst_GameObject* t = AddTarget({0, 0, 0});
  Phase(0) = 0.0f;
  OBJ_tdst_GameObject* a = Around(kPi / 4);
  EXPECT_EQ(Take(t, a), 0);
  EXPECT_EQ(Holder(0, 0), W(a));
  EXPECT_EQ(SlotTime(0, 0), 100.0f);
  EXPECT_EQ(EngageTime(0), 100.0f);
  EXPECT_EQ(Int(1020), 1);  // the next slot
  OBJ_pst_GetAbsoluteMatrix(a)->T = V{-2, 0.5f, 0};  // segment 1
  ENG_gf_GameTime = 104.9f;
  EXPECT_EQ(Take(t, a), 0);
  EXPECT_EQ(SlotTime(0, 0), 100.0f);
  ENG_gf_GameTime = 105.0f;
  EXPECT_EQ(Take(t, a), 1);
  EXPECT_EQ(Holder(0, 0), 0u);
  EXPECT_EQ(Holder(1, 0), W(a));
  EXPECT_EQ(SlotTime(1, 0), 105.0f);
  EXPECT_EQ(EngageTime(0), 100.0f);  // the first assignment's time stays
}

// From the segment the actor stands in, the nearer free slot by steps to
// the left (down) or the right (up); on equal steps the slot nearer to the
// actor.
TEST_F(LayoutSlots, TheNearestFreeSlotBySteps) {
  struct Case {
    const char* what;
    std::vector<bool> held;
    float angle;
    i32 want;
  };
  const Case cases[] = {
      {"own segment free", {false, false, false, false}, kPi / 4, 0},
      {"left one step", {true, true, false, false}, kPi / 4, 3},
      {"right one step", {true, false, false, true}, kPi / 4, 1},
      {"equal steps, the right one nearer", {true, false, true, false}, kPi / 4, 1},
      {"equal steps, the left one nearer", {false, true, false, true}, kPi + kPi / 4 + 0.3f, 2},
      {"segment 3", {false, false, false, false}, 2 * kPi - 0.1f, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Load();
    OBJ_tdst_GameObject* t = AddTarget({0, 0, 0});
    Phase(0) = 0.0f;
    for (i32 s = 0; s < 4; ++s) {
      Holder(s, 0) = c.held[static_cast<size_t>(s)] ? W(Actor({50, 0, 0})) : 0u;
      Dir(s, 0) = V{std::cos(s * kPi / 2), std::sin(s * kPi / 2), 0};
    }
    EXPECT_EQ(Take(t, Around(c.angle)), c.want);
  }
}

// With every slot held or blocked (the layout full) nothing is taken and
// the layout output is -1; a target that is no layout target likewise; a
// slot count of 0 reports "Bad Angle Size" and writes offsets of 0.
TEST_F(LayoutSlots, NoSlotGivesLayoutMinusOne) {
  Load();
  OBJ_tdst_GameObject* t = AddTarget({0, 0, 0});
  OBJ_tdst_GameObject* a = Around(0.3f);
  for (i32 s = 0; s < 4; ++s) Holder(s, 0) = s == 2 ? W(owner_) : W(Actor({9, 9, 0}));
  Int(1180) = 5;
  MatrixLayout_TakeSlot(owner_, t, a, 0x10);
  EXPECT_EQ(Int(1180), -1);
  for (i32 s = 0; s < 4; ++s) EXPECT_NE(Holder(s, 0), W(a));
  Int(1180) = 5;
  MatrixLayout_TakeSlot(owner_, Actor({0, 0, 0}), a, 0x10);
  EXPECT_EQ(Int(1180), -1);
  // One slot freed: the layout has room again.
  Holder(1, 0) = 0;
  Int(1180) = 5;
  MatrixLayout_TakeSlot(owner_, t, a, 0x14);
  EXPECT_EQ(Int(1180), 0);
  // No slots in use: the layout counts as full; no division, no slot, the
  // offsets left alone.
  Count(0) = 0;
  Float(1028) = Float(1176) = Float(1192) = 7.0f;
  calls_.Clear();
  MatrixLayout_TakeSlot(owner_, t, Around(1.0f), 0x38);
  EXPECT_TRUE(Reports().empty());
  EXPECT_EQ(Int(1180), -1);
  EXPECT_EQ(Float(1028), 7.0f);
  EXPECT_EQ(Float(1176), 7.0f);
  EXPECT_EQ(Float(1192), 7.0f);
  // A count from data above 4 is reported and read as 4.
  Count(0) = 7;
  calls_.Clear();
  const i32 slot = Take(t, Around(kPi + 0.2f));
  EXPECT_EQ(Reports(), Strings{R("Were busting the array")});
  EXPECT_GE(slot, 0);
  EXPECT_LT(slot, 4);
}

// The outputs: the slot point's position, the fraction of the segment and
// the angle offset (with more than one other actor), the radial offset in
// half depths.
TEST_F(LayoutSlots, TheOutputsOfATakenSlot) {
  for (bool crowded : {true, false}) {
    SCOPED_TRACE(crowded);
    Load();
    OBJ_tdst_GameObject* t = AddTarget({0, 0, 0});
    Phase(0) = 0.0f;
    OBJ_pst_GetAbsoluteMatrix(Obj(Point(0, 0)))->T = V{3, 0, 0};
    if (crowded) Holder(2, 0) = W(Actor({9, 0, 0})), Holder(3, 0) = W(Actor({9, 0, 0}));
    OBJ_tdst_GameObject* a = Around(kPi / 3);
    MatrixLayout_TakeSlot(owner_, t, a, 0x3f);
    ExpectNear(Vector(792), V{3, 0, 0});
    ExpectNear(Vector(940), V{3, 0, 0});
    EXPECT_EQ(Int(952), 0);
    EXPECT_EQ(Int(1180), 0);
    EXPECT_NEAR(Float(1028), crowded ? 2.0f / 3.0f : 0.0f, 1e-5f);
    EXPECT_NEAR(Float(1192), crowded ? kPi / 3 - 0.5f : 0.0f, 1e-5f);
    EXPECT_NEAR(Float(1176), 2.0f - std::sqrt(7.0f), 1e-5f);
  }
}

// The slots turn with the phase; each probe finds the ground under its
// slot, the point lands on it and is fitted to the grid: drawn half a unit
// in toward the centre a unit above the target, at its height; the radius,
// depth and count are kept.
TEST_F(LayoutSlots, SlotsArePlacedOnTheGround) {
  Load(0, true);
  i32 k = -1;
  OBJ_tdst_GameObject* t = AddTarget({10, 10, 0}, &k);
  Wall(V{0, 0, -1}, V{20, 20, 0});
  const float phase = 0.1f;
  Frames(k, 3.0f, 2.0f, phase);
  const float fitted = std::sqrt(3.5f * 3.5f + 1.0f) - 0.5f;
  for (i32 s = 0; s < 4; ++s) {
    SCOPED_TRACE(s);
    const float a = phase + s * kPi / 2, m = a + kPi / 4;
    ExpectNear(Dir(s, k), V{std::cos(a), std::sin(a), 0});
    ExpectNear(PosOf(Obj(Point(s, k))), V{10 + fitted * std::cos(m), 10 + fitted * std::sin(m), 1});
    EXPECT_EQ(Holder(s, k), 0u);
  }
  EXPECT_EQ(Radius(k), 3.0f);
  EXPECT_EQ(Depth(k), 2.0f);
  EXPECT_EQ(Count(k), 4);
  // The target's zone flags are as they were.
  EXPECT_EQ(AI_EvalFunc_COLGetZDEFlags_C(t), 0);
}

// Each probe ray is cast on its own frame of the 16 only: the ground ray
// of slot s of the one target is ray number 1 + 4 s.
TEST_F(LayoutSlots, EachProbeRayOnItsFrame) {
  Load();
  i32 k = -1;
  AddTarget({10, 10, 0}, &k);
  Wall(V{0, 0, -1}, V{20, 20, 0});
  for (i32 turn : {15, 2, 5}) {
    SCOPED_TRACE(turn);
    Int(1768) = turn;
    MatrixLayout_BuildLayout(owner_, k, 0, 4, 3.0f, 2.0f, 0.0f);
    for (i32 s = 0; s < 4; ++s) EXPECT_EQ(RayHit(1, s, k), turn == 5 && s == 1 ? 1 : 0) << s;
  }
  // The second target's rays come after the first's, by the number of
  // targets stored: with both, its ground ray of slot 0 is ray 3; with the
  // first one gone, ray 2.
  i32 k2 = -1;
  OBJ_tdst_GameObject* second = AddTarget({5, 5, 0}, &k2);
  ASSERT_EQ(k2, 1);
  for (bool both : {true, false}) {
    SCOPED_TRACE(both);
    if (!both) Target(0) = 0;
    for (i32 turn : {2, 3}) {
      RayHit(1, 0, k2) = 0;
      Int(1768) = turn;
      MatrixLayout_BuildLayout(owner_, k2, 0, 4, 3.0f, 2.0f, 0.0f);
      EXPECT_EQ(RayHit(1, 0, k2), turn == (both ? 3 : 2) ? 1 : 0) << turn;
    }
  }
  (void)second;
}

// A wall in a slot's direction 1.5 units from the target blocks the slot
// (its point at rest above the ring, then fitted to the grid: 0.5 in from
// the last free sample, at the centre's height); one 3 units away leaves
// the actor in its slot and puts the point one unit short of the wall, then
// fitted half a unit in.
TEST_F(LayoutSlots, WallsBlockNearSlotsAndShortenFarOnes) {
  for (float wallAt : {1.5f, 3.0f}) {
    SCOPED_TRACE(wallAt);
    Load(0, true);
    i32 k = -1;
    OBJ_tdst_GameObject* t = AddTarget({8, 8, 0}, &k);
    Int(812) = static_cast<i32>(W(owner_));
    OBJ_tdst_GameObject* a = Actor({10, 8, 0});
    Holder(0, k) = W(a);
    SlotTime(0, k) = 99.0f;
    OBJ_tdst_GameObject* wall = Wall(V{8 + wallAt, 7.8f, -1}, V{8.5f + wallAt, 8.2f, 3});
    Frames(k, 3.0f, 2.0f, -kPi / 4);  // slot 0's middle along +x
    if (wallAt < 2) {
      EXPECT_EQ(Holder(0, k), W(owner_));
      EXPECT_EQ(SlotTime(0, k), 100.0f);
      ExpectNear(PosOf(Obj(Point(0, k))), V{8 + 3.915f, 8, 1});
    } else {
      EXPECT_EQ(Holder(0, k), W(a));
      ExpectNear(PosOf(Obj(Point(0, k))), V{8 + std::sqrt(5.0f) - 0.5f, 8, 1});
    }
    wall->ul_StatusFlags &= ~OBJ_C_StatusFlag_Active;
    (void)t;
  }
}

// A target on a restricted cell (16, or both bits 0x18): every slot is
// blocked within 1 s, except one taken less than 1 s ago; blocked slots are
// refreshed.
TEST_F(LayoutSlots, ARestrictedCellBlocksTheSlotsWithinASecond) {
  for (i32 cell : {16, 0x18, 0x1a}) {
    SCOPED_TRACE(cell);
    Load(0, true);
    i32 k = -1;
    AddTarget({8, 8, 0}, &k);
    CellValue(k) = cell;
    Int(812) = static_cast<i32>(W(owner_));
    OBJ_tdst_GameObject* fresh = Actor({1, 0, 0});
    OBJ_tdst_GameObject* old = Actor({0, 1, 0});
    Holder(0, k) = W(fresh), SlotTime(0, k) = 99.5f;
    Holder(1, k) = W(old), SlotTime(1, k) = 98.9f;
    Holder(2, k) = W(owner_), SlotTime(2, k) = 90.0f;
    MatrixLayout_BuildLayout(owner_, k, 0, 4, 3.0f, 2.0f, 0.0f);
    EXPECT_EQ(Holder(0, k), W(fresh));
    EXPECT_EQ(Holder(1, k), W(owner_));
    EXPECT_EQ(Holder(2, k), W(owner_));
    EXPECT_EQ(Holder(3, k), W(owner_));
    for (i32 s = 1; s < 4; ++s) EXPECT_EQ(SlotTime(s, k), 100.0f) << s;
    ENG_gf_GameTime = 100.5f;
    MatrixLayout_BuildLayout(owner_, k, 0, 4, 3.0f, 2.0f, 0.0f);
    EXPECT_EQ(Holder(0, k), W(owner_));
  }
  // Cell 8 is no restriction.
  Load(0, true);
  i32 k = -1;
  AddTarget({8, 8, 0}, &k);
  CellValue(k) = 8;
  Int(812) = static_cast<i32>(W(owner_));
  Wall(V{-20, -20, -1}, V{20, 20, 0});
  Frames(k, 3.0f, 2.0f, 0.0f);
  for (i32 s = 0; s < 4; ++s) EXPECT_EQ(Holder(s, k), 0u) << s;
}

// Over a hole (no ground under the slot) a held slot goes to the blocker
// after 5 s; a slot that cannot be fitted to the grid is blocked at once;
// a usable slot is freed 10 s after its assignment.
TEST_F(LayoutSlots, HolesFittingAndTheTenSecondRule) {
  Load(0, true);
  i32 k = -1;
  OBJ_tdst_GameObject* target = AddTarget({8, 8, 0}, &k);
  Int(812) = static_cast<i32>(W(owner_));
  OBJ_tdst_GameObject* a = Actor({9, 8, 0});
  OBJ_tdst_GameObject* b = Actor({8, 9, 0});
  Holder(0, k) = W(a), SlotTime(0, k) = 96.0f;
  Holder(1, k) = W(b), SlotTime(1, k) = 94.9f;
  Frames(k, 3.0f, 2.0f, 0.0f);  // no ground anywhere
  EXPECT_EQ(Holder(0, k), W(a));
  EXPECT_EQ(Holder(1, k), W(owner_));
  // Ground now; slot 0 assigned 10 s ago is freed, the blocked one stays
  // blocked until 10 s after it was blocked.
  Wall(V{-20, -20, -1}, V{20, 20, 0});
  Frames(k, 3.0f, 2.0f, 0.0f);
  EXPECT_EQ(Holder(0, k), W(a));
  SlotTime(0, k) = 90.0f;
  MatrixLayout_BuildLayout(owner_, k, 0, 4, 3.0f, 2.0f, 0.0f);  // the ground rays' results kept
  EXPECT_EQ(Holder(0, k), 0u);
  EXPECT_EQ(Holder(1, k), W(owner_));
  // Not fitted (the target off the grid, where no point fits): blocked.
  Holder(2, k) = W(a), SlotTime(2, k) = 100.0f;
  OBJ_pst_GetAbsoluteMatrix(target)->T = V{40, 40, 0};
  MatrixLayout_BuildLayout(owner_, k, 0, 4, 3.0f, 2.0f, 0.0f);
  for (i32 s = 0; s < 4; ++s) EXPECT_EQ(Holder(s, k), W(owner_)) << s;
}

// Bad counts and indices from data: a count above 4 (or below 1) is
// reported and at most 4 slots are built; a depth of 0 is reported; a
// layout other than 0 or a target index outside 0..1 writes nothing.
TEST_F(LayoutSlots, BadCountsAndIndices) {
  Load();
  i32 k = -1;
  AddTarget({0, 0, 0}, &k);
  calls_.Clear();
  MatrixLayout_BuildLayout(owner_, k, 0, 7, 3.0f, 2.0f, 0.0f);
  EXPECT_EQ(Reports(), Strings{R("Were busting the array")});
  EXPECT_EQ(Count(k), 4);
  calls_.Clear();
  MatrixLayout_BuildLayout(owner_, k, 0, 0, 3.0f, 0.0f, 0.0f);
  EXPECT_EQ(Reports(), (Strings{R("Were busting the array"), R("Invalid Segment length")}));
  EXPECT_EQ(Count(k), 0);
  calls_.Clear();
  MatrixLayout_BuildLayout(owner_, k, 1, 4, 5.0f, 2.0f, 0.0f);
  MatrixLayout_BuildLayout(owner_, 2, 0, 4, 5.0f, 2.0f, 0.0f);
  MatrixLayout_BuildLayout(owner_, -1, 0, 4, 5.0f, 2.0f, 0.0f);
  EXPECT_EQ(Reports(), (Strings{R("MatrixLayout: Invalid Layout Index"), R("MatrixLayout: Invalid Target Index"),
                                R("MatrixLayout: Invalid Target Index")}));
  EXPECT_EQ(Radius(k), 3.0f);
}

// An attacker may engage a target of priority 128 or more (a target of the
// allied model) when an actor of its layout stands within 4 units, or
// within 25 s of the first slot assignment; never a target of another model.
TEST_F(LayoutSlots, CanEngage) {
  Load(0x3300068eu);
  OBJ_tdst_GameObject* t = AddTarget({0, 0, 0}, nullptr, ModelledObject({0, 0, 0}));
  OBJ_tdst_GameObject* u = AddTarget({0, 0, 0});  // of no priority model
  Phase(0) = 0.0f;
  Phase(1) = 0.0f;
  OBJ_tdst_GameObject* a = Around(0.3f);
  OBJ_tdst_GameObject* b = Around(0.3f);
  Take(t, a);  // engaged at 100 s, standing 2 units away
  Take(u, b);
  auto Engage = [&](OBJ_tdst_GameObject* target, float now) {
    ENG_gf_GameTime = now;
    i32 out = -1;
    MatrixLayout_CanEngage(owner_, &out, target);
    return out;
  };
  EXPECT_EQ(Engage(u, 100.0f), 0);
  EXPECT_EQ(Engage(t, 200.0f), 1);  // the actor near
  OBJ_pst_GetAbsoluteMatrix(a)->T = V{5, 0, 0};
  EXPECT_EQ(Engage(t, 124.9f), 1);
  EXPECT_EQ(Engage(t, 125.0f), 0);
  EXPECT_EQ(Engage(u, 110.0f), 0);
  i32 out = -1;
  MatrixLayout_CanEngage(owner_, &out, Actor({0, 0, 0}));
  EXPECT_EQ(out, 0);
}

// The actor's slots around the target are freed and the owner's target
// state cleared; bad targets and actors are reported and touch nothing.
TEST_F(LayoutSlots, RemovingAnActorFromATarget) {
  Load();
  OBJ_tdst_GameObject* t = AddTarget({0, 0, 0});
  OBJ_tdst_GameObject* a = Actor({1, 0, 0});
  OBJ_tdst_GameObject* b = Actor({1, 0, 0});
  Holder(0, 0) = W(a), Holder(3, 0) = W(b), Holder(4, 0) = W(a);
  calls_.Clear();
  MatrixLayout_RemoveActorFromTarget(owner_, nullptr, a);
  MatrixLayout_RemoveActorFromTarget(owner_, t, nullptr);
  MatrixLayout_RemoveActorFromTarget(owner_, Actor({0, 0, 0}), a);
  EXPECT_EQ(Reports(), (Strings{R("Invalid Actor Target"), R("AI Error: Invalid Layout"), R("Invalid Actor"),
                                R("AI Error: Invalid Layout")}));
  EXPECT_EQ(Holder(0, 0), W(a));
  EXPECT_TRUE(calls_.Named("ActorList_ResetWave").empty());
  MatrixLayout_RemoveActorFromTarget(owner_, t, a);
  EXPECT_EQ(Holder(0, 0), 0u);
  EXPECT_EQ(Holder(4, 0), 0u);
  EXPECT_EQ(Holder(3, 0), W(b));
  EXPECT_EQ(calls_.Named("ActorList_ResetWave"), Strings{"ActorList_ResetWave " + S(owner_)});
}

}  // namespace

}  // namespace matrix_layout_slots_test
