// The combat layout's procedures on the owner's variables: near and free
// counts, target indices, removal, messages, slot use, the grid cell kept
// under each target and the actors' cells blocked.
#include "ai/interp/ai.h"
#include "models/managers/layout_world.h"

namespace matrix_layout_test {

namespace {

using layouttest::V;
using Strings = std::vector<std::string>;

class MatrixLayout : public layouttest::LayoutWorld {};

// Holders within 4.0 of the target count (4.0 itself does), the excluded
// actor never, nor slots past the count or empty ones.
TEST_F(MatrixLayout, CountsHoldersWithinFourOfTheTarget) {
  LoadLayout(false);
  OBJ_tdst_GameObject* target = Actor({10, 0, 0});
  OBJ_tdst_GameObject* at4 = Actor({14, 0, 0});
  OBJ_tdst_GameObject* past = Actor({10, 4.0001f, 0});
  OBJ_tdst_GameObject* excluded = Actor({10, 0, 0});
  OBJ_tdst_GameObject* beyondCount = Actor({10, 1, 0});
  Target(1) = W(target);
  Hold(1, {at4, past, nullptr, excluded});
  Holder(4, 1) = W(beyondCount);
  Excluded() = W(excluded);
  i32 n = -1;
  MatrixLayout_CountActorsNearTarget(owner_, target, &n);
  EXPECT_EQ(n, 1);
  Excluded() = 0;
  MatrixLayout_CountActorsNearTarget(owner_, target, &n);
  EXPECT_EQ(n, 2);
  MatrixLayout_CountActorsNearTarget(owner_, Actor({0, 0, 0}), &n);
  EXPECT_EQ(n, 0);
  // A count beyond the slots the layout has reads only its five slots (the
  // fifth holder is 1.0 away).
  Count(1) = 1000;
  MatrixLayout_CountActorsNearTarget(owner_, target, &n);
  EXPECT_EQ(n, 3);
}

// The target's index among the two stored targets, compared as stored: a
// code stored for an actor slot is not the actor's object.
TEST_F(MatrixLayout, TargetIndexComparesTheStoredWords) {
  LoadLayout(false);
  OBJ_tdst_GameObject* a = Actor({0, 0, 0});
  OBJ_tdst_GameObject* main = Actor({0, 0, 0});
  OBJ_gpst_MainActor = main;
  Target(0) = 1;  // code of the main actor
  Target(1) = W(a);
  auto Index = [&](OBJ_tdst_GameObject* t) {
    i32 i = -7;
    MatrixLayout_GetTargetIndex(owner_, t, &i);
    return i;
  };
  EXPECT_EQ(Index(a), 1);
  EXPECT_EQ(Index(nullptr), -1);
  EXPECT_EQ(Index(main), -1);
  EXPECT_EQ(Index(Actor({0, 0, 0})), -1);
  Target(0) = W(main);
  EXPECT_EQ(Index(plat::WordToPtr<OBJ_tdst_GameObject>(1)), 0);  // the code resolved
}

// An actor holding slots around both targets leaves all of them (holder,
// use, state, value cleared) and the owner's targets are reset once; an
// actor holding none, or a null actor, changes nothing.
TEST_F(MatrixLayout, RemovingAnActorClearsItsSlotsAroundBothTargets) {
  LoadLayout(false);
  OBJ_tdst_GameObject* a = Actor({0, 0, 0});
  OBJ_tdst_GameObject* b = Actor({0, 0, 0});
  Hold(0, {b, a});
  Holder(4, 1) = W(a);  // beyond the count: visited all the same
  Count(1) = 1;
  for (auto [s, t] : {std::pair{1, 0}, std::pair{4, 1}, std::pair{0, 0}}) {
    Use(s, t) = 3;
    State(s, t) = 4;
    Value(s, t) = 5.0f;
  }
  MatrixLayout_RemoveActor(owner_, nullptr);
  MatrixLayout_RemoveActor(owner_, Actor({0, 0, 0}));
  EXPECT_TRUE(calls_.Named("ActorList_ResetWave").empty());
  MatrixLayout_RemoveActor(owner_, a);
  EXPECT_EQ(calls_.Named("ActorList_ResetWave"), Strings{"ActorList_ResetWave " + S(owner_)});
  for (auto [s, t] : {std::pair{1, 0}, std::pair{4, 1}}) {
    EXPECT_EQ(Holder(s, t), 0u);
    EXPECT_EQ(Use(s, t), 0);
    EXPECT_EQ(State(s, t), 0);
    EXPECT_EQ(Value(s, t), 0.0f);
  }
  EXPECT_EQ(Holder(0, 0), W(b));
  EXPECT_EQ(Use(0, 0), 3);
  EXPECT_EQ(Value(0, 0), 5.0f);
}

// Free slots for an actor: empty ones and its own, up to the count; the use
// counter of the actor's slot goes up by one.
TEST_F(MatrixLayout, FreeSlotsAndSlotUse) {
  LoadLayout(false);
  OBJ_tdst_GameObject* target = Actor({0, 0, 0});
  OBJ_tdst_GameObject* a = Actor({0, 0, 0});
  OBJ_tdst_GameObject* other = Actor({0, 0, 0});
  Target(0) = W(target);
  Hold(0, {other, nullptr, a, other});
  i32 n = -1;
  MatrixLayout_CountFreeSlotsForActor(owner_, target, a, &n);
  EXPECT_EQ(n, 2);
  MatrixLayout_CountFreeSlotsForActor(owner_, Actor({0, 0, 0}), a, &n);
  EXPECT_EQ(n, 0);
  MatrixLayout_CountSlotUse(owner_, a, target);
  MatrixLayout_CountSlotUse(owner_, a, target);
  MatrixLayout_CountSlotUse(owner_, Actor({0, 0, 0}), target);
  EXPECT_EQ(Use(2, 0), 2);
  EXPECT_EQ(Use(0, 0) + Use(1, 0) + Use(3, 0), 0);
}

// Slot holders of a target get a copy of the message; the registered actors
// get id 2 with the type mask and value from the owner in mode 1 only.
TEST_F(MatrixLayout, MessagesToSlotHoldersAndRegisteredActors) {
  LoadLayout(false);
  OBJ_tdst_GameObject* a = Actor({0, 0, 0});
  OBJ_tdst_GameObject* b = Actor({0, 0, 0});
  OBJ_tdst_GameObject* c = Actor({0, 0, 0});
  Hold(1, {a, nullptr, b});
  Holder(3, 1) = W(c);  // beyond the count
  AI_tdst_Message m = MOD_NewMessage();
  m.i_Id = 77;
  m.i_Value = 5;
  MatrixLayout_SendToSlotActors(owner_, -1, &m);
  MatrixLayout_SendToSlotActors(owner_, 0, &m);
  EXPECT_TRUE(Box(a).empty());
  MatrixLayout_SendToSlotActors(owner_, 1, &m);
  for (OBJ_tdst_GameObject* o : {a, b}) {
    const auto got = Box(o);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].i_Id, 77);
    EXPECT_EQ(got[0].i_Value, 5);
  }
  EXPECT_TRUE(Box(c).empty());

  Registered(0) = W(a);
  Registered(19) = W(c);
  for (i32 mode : {0, 2}) {
    MatrixLayout_NotifyActors(owner_, 9, mode, 0x40);
    EXPECT_TRUE(Box(a).empty() && Box(c).empty()) << mode;
  }
  MatrixLayout_NotifyActors(owner_, 9, 1, 0x40);
  for (OBJ_tdst_GameObject* o : {a, c}) {
    const auto got = Box(o);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].i_Id, 2);
    EXPECT_EQ(got[0].i_Type, 0x40);
    EXPECT_EQ(got[0].i_Value, 9);
    EXPECT_EQ(got[0].pst_Sender.get(), owner_);
  }
  EXPECT_TRUE(Box(b).empty());
}

// The cell under a target: marked 8 when the target enters it, the old one
// cleared to 0; cells of bit 0x20 are neither cleared nor marked; moving
// within a cell changes nothing; leaving every grid clears the last cell
// once, value 32.
TEST_F(MatrixLayout, KeepsTheCellUnderTheTargetMarked) {
  LoadLayout(true);
  OBJ_tdst_GameObject* target = Actor({2.5f, 1.5f, 0});
  Target(0) = W(target);
  CellValue(0) = 32;
  auto MoveTo = [&](float x, float y) {
    OBJ_pst_GetAbsoluteMatrix(target)->T = V{x, y, 0};
    MatrixLayout_UpdateTargetCell(owner_, 0);
  };
  MoveTo(2.5f, 1.5f);
  EXPECT_EQ(Cell(2.5f, 1.5f), 8);
  EXPECT_EQ(CellCentre(0).x, 2.5f);
  EXPECT_EQ(CellCentre(0).y, 1.5f);
  // A step along y alone is a new cell as well.
  MoveTo(2.5f, 2.5f);
  EXPECT_EQ(Cell(2.5f, 1.5f), 0);
  EXPECT_EQ(Cell(2.5f, 2.5f), 8);
  EXPECT_EQ(CellCentre(0).y, 2.5f);
  SetCell(2.5f, 2.5f, 9);  // a write of this procedure would show
  MoveTo(2.9f, 2.1f);
  EXPECT_EQ(Cell(2.5f, 2.5f), 9);
  SetCell(2.5f, 2.5f, 8);
  MoveTo(3.5f, 2.5f);
  EXPECT_EQ(Cell(2.5f, 2.5f), 0);
  EXPECT_EQ(Cell(3.5f, 2.5f), 8);
  SetCell(4.5f, 2.5f, 0x21);
  MoveTo(4.5f, 2.5f);
  EXPECT_EQ(Cell(3.5f, 2.5f), 0);
  EXPECT_EQ(Cell(4.5f, 2.5f), 0x21);
  EXPECT_EQ(CellValue(0), 0x21);
  MoveTo(5.5f, 2.5f);
  EXPECT_EQ(Cell(4.5f, 2.5f), 0x21);
  EXPECT_EQ(Cell(5.5f, 2.5f), 8);
  MoveTo(-5.0f, 2.5f);
  EXPECT_EQ(Cell(5.5f, 2.5f), 0);
  EXPECT_EQ(CellValue(0), 32);
  EXPECT_EQ(CellCentre(0).x, 0.0f);
  SetCell(5.5f, 2.5f, 8);
  MoveTo(-6.0f, 2.5f);
  EXPECT_EQ(Cell(5.5f, 2.5f), 8);
  // A target not active in its world is not followed.
  target->ul_StatusFlags &= ~modtest::kActiveInWorld;
  MoveTo(7.5f, 2.5f);
  EXPECT_EQ(Cell(7.5f, 2.5f), 0);
  EXPECT_EQ(CellValue(0), 32);
}

TEST_F(MatrixLayout, WithoutGridsTheMarkIsForgotten) {
  LoadLayout(false);
  OBJ_tdst_GameObject* target = Actor({2.5f, 2.5f, 0});
  Target(1) = W(target);
  // Nothing marked: nothing to forget.
  CellValue(1) = 8;
  MatrixLayout_UpdateTargetCell(owner_, 1);
  EXPECT_EQ(CellValue(1), 8);
  // A centre off zero on any one axis is a mark to forget.
  for (V centre : {V{2.5f, 0, 0}, V{0, 1.5f, 0}, V{0, 0, 0.5f}}) {
    CellCentre(1) = centre;
    CellValue(1) = 8;
    MatrixLayout_UpdateTargetCell(owner_, 1);
    EXPECT_EQ(CellValue(1), 32) << centre.x << " " << centre.y << " " << centre.z;
    EXPECT_EQ(CellCentre(1).x, 0.0f);
    EXPECT_EQ(CellCentre(1).y, 0.0f);
    EXPECT_EQ(CellCentre(1).z, 0.0f);
  }
}

// Type 1 blocks (or gives back) the cells of the registered actors that run
// the soldier's model, the special actor's code resolved: each soldier
// writes 32 into the cell it marked, and its saved value back; other types
// do nothing.
TEST_F(MatrixLayout, BlocksTheCellsOfActorsOfTheCellModel) {
  LoadLayout(true, layouttest::kSoldierModel);
  OBJ_tdst_GameObject* modelled = ModelledObject({0, 0, 0});
  OBJ_tdst_GameObject* plain = Actor({0, 0, 0});
  OBJ_tdst_GameObject* special = ModelledObject({0, 0, 0});
  OBJ_gpst_SpecialActor = special;
  // Each soldier marked its own cell, which held its saved value.
  const struct {
    OBJ_tdst_GameObject* o;
    V cell;
    i32 saved;
  } soldiers[] = {{modelled, {2.5f, 3.5f, 0}, 14}, {special, {5.5f, 1.5f, 0}, 8}};
  for (const auto& c : soldiers) {
    u8* v = c.o->pst_Behaviour->pst_AIInstance->pc_VarsBuffer.get();
    MOD_SetInt(v, SandManVar::b_UseGrid, 1);
    MOD_SetInt(v, SandManVar::b_CellMarked, 1);
    MOD_SetVector(v, SandManVar::v_MarkedCell, &c.cell);
    MOD_SetInt(v, SandManVar::i_SavedCellValue, c.saved);
    SetCell(c.cell.x, c.cell.y, c.saved);
  }
  SetCell(0.5f, 0.5f, 0);
  Registered(3) = W(modelled);
  Registered(5) = W(plain);
  Registered(7) = 2;  // the special actor's code
  MatrixLayout_SetActorCellsBlocked(owner_, 0, 1);
  MatrixLayout_SetActorCellsBlocked(owner_, 2, 1);
  for (const auto& c : soldiers) EXPECT_EQ(Cell(c.cell.x, c.cell.y), c.saved);
  MatrixLayout_SetActorCellsBlocked(owner_, 1, 1);
  for (const auto& c : soldiers) EXPECT_EQ(Cell(c.cell.x, c.cell.y), 32);
  EXPECT_EQ(Cell(0.5f, 0.5f), 0);
  MatrixLayout_SetActorCellsBlocked(owner_, 1, 0);
  for (const auto& c : soldiers) EXPECT_EQ(Cell(c.cell.x, c.cell.y), c.saved);
  // A soldier that marked no cell leaves the grid alone.
  MOD_SetInt(modelled->pst_Behaviour->pst_AIInstance->pc_VarsBuffer.get(), SandManVar::b_CellMarked, 0);
  MatrixLayout_SetActorCellsBlocked(owner_, 1, 1);
  EXPECT_EQ(Cell(2.5f, 3.5f), 14);
  EXPECT_EQ(Cell(5.5f, 1.5f), 32);
}

// Slot actors: holders other than the blocker and the asking actor, up to
// the count, the stored words compared as they are (a code is not its
// actor); nothing for a target that is not in the layout.
TEST_F(MatrixLayout, CountsSlotActorsOtherThanBlockerAndAsker) {
  LoadLayout(false);
  OBJ_tdst_GameObject* target = Actor({0, 0, 0});
  OBJ_tdst_GameObject* a = Actor({0, 0, 0});
  OBJ_tdst_GameObject* b = Actor({0, 0, 0});
  OBJ_tdst_GameObject* blocker = Actor({0, 0, 0});
  OBJ_gpst_MainActor = b;
  Target(1) = W(target);
  Hold(1, {a, blocker, b, nullptr});
  Holder(3, 1) = 1;  // the main actor's code, as stored
  Holder(4, 1) = W(b);  // beyond the count
  Excluded() = W(blocker);
  struct Case {
    OBJ_tdst_GameObject* target;
    OBJ_tdst_GameObject* asker;
    i32 want;
  };
  for (const Case& c : {Case{target, nullptr, 3}, Case{target, a, 2}, Case{target, b, 2}, Case{a, nullptr, 0}}) {
    i32 n = -1;
    MatrixLayout_CountSlotActors(owner_, &n, c.target, c.asker);
    EXPECT_EQ(n, c.want) << S(c.asker);
  }
}

// The flag goes on the actor's slot with the time it was set; 0 clears
// both; an actor holding no slot, or a target not in the layout, changes
// nothing.
TEST_F(MatrixLayout, SlotFlagAndItsTime) {
  LoadLayout(false);
  OBJ_tdst_GameObject* target = Actor({0, 0, 0});
  OBJ_tdst_GameObject* a = Actor({0, 0, 0});
  Target(0) = W(target);
  Hold(0, {nullptr, nullptr, a});
  ENG_gf_GameTime = 12.5f;
  MatrixLayout_SetSlotFlag(owner_, a, target, 3);
  EXPECT_EQ(State(2, 0), 3);
  EXPECT_EQ(Value(2, 0), 12.5f);
  MatrixLayout_SetSlotFlag(owner_, Actor({0, 0, 0}), target, 5);
  MatrixLayout_SetSlotFlag(owner_, a, Actor({0, 0, 0}), 5);
  MatrixLayout_SetSlotFlag(owner_, nullptr, target, 5);
  for (i32 s = 0; s < 5; ++s) EXPECT_EQ(State(s, 0), s == 2 ? 3 : 0) << s;
  MatrixLayout_SetSlotFlag(owner_, a, target, 0);
  EXPECT_EQ(State(2, 0), 0);
  EXPECT_EQ(Value(2, 0), 0.0f);
}

// The cell under a layout target, and the restricted cells: both bits 0x18,
// or exactly 16.
TEST_F(MatrixLayout, TargetStateAndClosedCells) {
  LoadLayout(false);
  OBJ_tdst_GameObject* target = Actor({0, 0, 0});
  Target(1) = W(target);
  struct Case {
    i32 cell, closed;
  };
  for (const Case& c : {Case{0, 0}, Case{16, 1}, Case{0x18, 1}, Case{0x38, 1}, Case{0x08, 0}, Case{0x30, 0},
                        Case{32, 0}}) {
    CellValue(1) = c.cell;
    i32 state = -1, closed = -1, locked = -1;
    MatrixLayout_GetTargetState(owner_, &state, target);
    MatrixLayout_IsTargetClosed(owner_, &closed, target);
    MatrixLayout_IsTargetLocked(owner_, &locked, target);
    EXPECT_EQ(state, c.cell);
    EXPECT_EQ(closed, c.closed) << c.cell;
    EXPECT_EQ(locked, 0);
  }
  CellValue(0) = 16;
  i32 state = -1, closed = -1;
  MatrixLayout_GetTargetState(owner_, &state, Actor({0, 0, 0}));
  MatrixLayout_IsTargetClosed(owner_, &closed, Actor({0, 0, 0}));
  EXPECT_EQ(state, 0);
  EXPECT_EQ(closed, 0);
}

}  // namespace

}  // namespace matrix_layout_test
