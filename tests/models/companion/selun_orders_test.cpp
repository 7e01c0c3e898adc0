// The companion's orders on her variables: the choice among the order
// slots, freeing, releasing and removing orders, the go-to, follow,
// interaction and placing orders, the interaction offset, being taken out of
// play and her checkpoint in the factory.
#include <cstdio>

#include "ai/interp/ai_factory.h"
#include "ai/library/ai_dyn.h"
#include "models/companion/companion_world.h"

namespace selun_orders_test {

namespace {

using namespace companiontest;
using namespace SelunVar;

class SelunOrders : public CompanionWorld {
 protected:
  void SetUp() override {
    CompanionWorld::SetUp();
    LoadCompanion();
  }
  std::string Call(const char* name, const OBJ_tdst_GameObject* o) const {
    return std::string(name) + " " + W(companion_) + " " + W(o);
  }
  Strings Reports() { return calls_.Named("AI_ModelErrorReport"); }
};

// The pending order of highest priority by signed compare; the lower slot
// on a tie; empty slots and objects without order variables are skipped.
TEST_F(SelunOrders, TheBestSlotHasTheHighestPriorityAndTheLowerSlotOnATie) {
  constexpr i32 kEmpty = 0x7eadbeef, kShort = 0x7eadbeee;
  struct Case {
    const char* name;
    i32 priorities[5];
    i32 best;
  } cases[] = {
      {"all empty", {kEmpty, kEmpty, kEmpty, kEmpty, kEmpty}, -1},
      {"one order", {kEmpty, kEmpty, kEmpty, 7, kEmpty}, 3},
      {"equal priorities keep the lower slot", {kEmpty, 4, kEmpty, 4, 4}, 1},
      {"a higher priority in a later slot", {3, 3, 2, 2, 9}, 4},
      {"signed compare", {-5, 3, kEmpty, -1, kEmpty}, 1},
      {"negative priorities", {-7, -3, kEmpty, -3, kEmpty}, 1},
      {"extremes", {static_cast<i32>(0x80000000u), 0x7fffffff, kEmpty, kEmpty, kEmpty}, 1},
      {"a short buffer counts as empty", {kShort, -9, kEmpty, kEmpty, kEmpty}, 1},
      {"only short buffers", {kShort, kEmpty, kEmpty, kEmpty, kEmpty}, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (i32 i = 0; i < 5; ++i) {
      const i32 p = c.priorities[i];
      SetSlot(i, p == kEmpty ? nullptr : p == kShort ? shortObject_ : Order(i, p));
    }
    i32 best = 99;
    Selun_GetBestOrderSlot(companion_, &best);
    EXPECT_EQ(best, c.best);
  }
}

// Releasing marks every pending order done and frees it: the slots empty,
// the done flags back at 0; only a freed current order asks for a new
// choice.
TEST_F(SelunOrders, ReleasingEmptiesEverySlotAndFlagsAFreedCurrentOrder) {
  struct Case {
    const char* name;
    bool filled[5];
    i32 current;
    i32 changedAfter;
  } cases[] = {
      {"nothing pending", {false, false, false, false, false}, 2, 5},
      {"slot 2 current", {true, false, true, false, true}, 2, 1},
      {"the current slot is empty", {true, true, false, false, false}, 2, 5},
      {"no current order", {false, true, false, true, false}, -1, 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (i32 i = 0; i < 5; ++i) {
      SetDone(orders_[static_cast<size_t>(i)], 0);
      SetSlot(i, c.filled[i] ? Order(i, i) : nullptr);
    }
    SetInt(mi_CurrentOrder, c.current);
    SetInt(mi_ReselectOrder, 5);
    Selun_ReleaseInteraction(companion_, nullptr);
    for (i32 i = 0; i < 5; ++i) {
      EXPECT_EQ(Slot(i), 0u) << i;
      EXPECT_EQ(Done(orders_[static_cast<size_t>(i)]), 0) << i;
    }
    const bool currentFreed = c.current >= 0 && c.filled[c.current];
    EXPECT_EQ(Int(mi_CurrentOrder), currentFreed ? -1 : c.current);
    EXPECT_EQ(Int(mi_ReselectOrder), c.changedAfter);
  }
}

// Only done orders are freed, and the answer says whether any was.
TEST_F(SelunOrders, FreeingTakesOnlyDoneOrders) {
  struct Case {
    const char* name;
    i32 done[5];  // -1: empty slot
    i32 current, freedAnswer, currentAfter, changedAfter;
  } cases[] = {
      {"none done", {0, 0, -1, 0, -1}, 1, 0, 1, 0},
      {"done beside the current", {0, 1, -1, 1, -1}, 0, 1, 0, 0},
      {"the current one done", {0, 1, -1, 1, -1}, 3, 1, -1, 1},
      {"a done value other than 1", {2, 0, -1, -1, -1}, 0, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (i32 i = 0; i < 5; ++i) {
      SetSlot(i, c.done[i] < 0 ? nullptr : Order(i, 1));
      SetDone(orders_[static_cast<size_t>(i)], c.done[i] < 0 ? 0 : c.done[i]);
    }
    SetInt(mi_CurrentOrder, c.current);
    SetInt(mi_ReselectOrder, 0);
    i32 freed = 7;
    Selun_FreeDoneOrders(companion_, &freed);
    EXPECT_EQ(freed, c.freedAnswer);
    for (i32 i = 0; i < 5; ++i) {
      const bool stays = c.done[i] >= 0 && c.done[i] != 1;
      EXPECT_EQ(Slot(i), stays ? plat::PtrToWord(orders_[static_cast<size_t>(i)]) : 0u) << i;
      if (c.done[i] == 1) EXPECT_EQ(Done(orders_[static_cast<size_t>(i)]), 0) << i;
    }
    EXPECT_EQ(Int(mi_CurrentOrder), c.currentAfter);
    EXPECT_EQ(Int(mi_ReselectOrder), c.changedAfter);
  }
}

// Removing an object empties every slot that holds it; when one of them is
// current she rejoins the hero once per such slot.
TEST_F(SelunOrders, RemovingAnOrderEmptiesEachOfItsSlots) {
  struct Case {
    const char* name;
    i32 current;
    size_t joins;
    i32 currentAfter;
  } cases[] = {{"not current", 1, 0, 1}, {"current", 3, 1, -1}, {"none current", -1, 0, -1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    OBJ_tdst_GameObject* twice = Order(0, 1);
    SetSlot(0, twice);
    SetSlot(1, Order(1, 1));
    SetSlot(2, nullptr);
    SetSlot(3, twice);
    SetSlot(4, nullptr);
    SetInt(mi_CurrentOrder, c.current);
    calls_.Clear();
    Selun_RemoveOrder(companion_, twice);
    EXPECT_EQ(Slot(0), 0u);
    EXPECT_EQ(Slot(1), plat::PtrToWord(orders_[1]));
    EXPECT_EQ(Slot(3), 0u);
    EXPECT_EQ(calls_.Named("Selun_JoinHero").size(), c.joins);
    EXPECT_EQ(Int(mi_CurrentOrder), c.currentAfter);
  }
  // A null object matches no empty slot: she does not rejoin the hero.
  SetInt(mi_CurrentOrder, 2);
  calls_.Clear();
  Selun_RemoveOrder(companion_, nullptr);
  EXPECT_TRUE(calls_.Named("Selun_JoinHero").empty());
  EXPECT_EQ(Int(mi_CurrentOrder), 2);
}

// The plain orders: which flags, which tolerance, what she heads for, and
// the path asked toward it.
TEST_F(SelunOrders, GoToAndFollowSetTheFollowBitTheToleranceAndThePath) {
  OBJ_tdst_GameObject* target = orders_[5];
  Place(target, {4, 5, 6});
  Place(player_, {-1, 2, 0});
  struct Case {
    const char* name;
    void (*order)(OBJ_tdst_GameObject*, OBJ_tdst_GameObject*);
    u32 flags;
    float tolerance;
    bool toHero;
  } cases[] = {
      {"go to", [](OBJ_tdst_GameObject* c, OBJ_tdst_GameObject* t) { Selun_GoToObject(c, t); }, 0x80000080u, 0.5f,
       false},
      // Following, the path search sets the arrival distance: without a grid
      // the way ends where the hero stands.
      {"follow", [](OBJ_tdst_GameObject* c, OBJ_tdst_GameObject*) { Selun_FollowHero(c); }, 0x80000081u, 2.5f, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetInt(mi_Flags, static_cast<i32>(0x80000083u));
    SetFloat(mf_ArriveDistance, 9.0f);
    SetRef(mo_InteractionTarget, interactive_);
    calls_.Clear();
    c.order(companion_, target);
    EXPECT_EQ(static_cast<u32>(Int(mi_Flags)), c.flags);
    EXPECT_EQ(Float(mf_ArriveDistance), c.tolerance);
    EXPECT_EQ(Word(mo_Leader), plat::PtrToWord(c.toHero ? player_ : target));
    EXPECT_EQ(Word(mo_InteractionTarget), 0u);
    EXPECT_EQ(calls_.Named("Selun_ComputePathTo"), Strings{Path(c.toHero ? V{-1, 2, 0} : V{4, 5, 6})});
  }
  // Going to nothing asks for no path.
  calls_.Clear();
  Selun_GoToObject(companion_, nullptr);
  EXPECT_TRUE(calls_.Named("Selun_ComputePathTo").empty());
}

// Only interactive objects (by model or type flag 2) become her interaction
// object; any other is reported and she heads nowhere new.
TEST_F(SelunOrders, AnInteractionNeedsAnInteractiveObject) {
  OBJ_tdst_GameObject* flagged = orders_[4];
  AI_EvalFunc_OBJSetTypeFlags_C(flagged, 2u, 0u);
  Place(flagged, {1, 1, 0});
  Place(interactive_, {2, 0, 0});
  Place(orders_[5], {3, 0, 0});
  struct Case {
    const char* name;
    OBJ_tdst_GameObject* object;
    const char* report;
    OBJ_tdst_GameObject* interaction;
    OBJ_tdst_GameObject* target;
    Strings paths;
  } cases[] = {
      {"by model", interactive_, nullptr, interactive_, interactive_, {Path({2, 0, 0})}},
      {"by type flag", flagged, nullptr, flagged, flagged, {Path({1, 1, 0})}},
      {"neither", orders_[5], "AI_ModelErrorReport Selun : Unknown interaction type", nullptr, orders_[5], {}},
      {"no object", nullptr, nullptr, nullptr, nullptr, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetInt(mi_Flags, 3);
    SetRef(mo_Leader, player_);
    SetRef(mo_InteractionTarget, bird_);
    SetFloat(mf_ArriveDistance, 2.5f);
    calls_.Clear();
    Selun_ProcessInteraction(companion_, c.object);
    EXPECT_EQ(Reports(), c.report ? Strings{c.report} : Strings{});
    EXPECT_EQ(Int(mi_Flags), 0);
    EXPECT_EQ(Float(mf_ArriveDistance), 0.5f);
    EXPECT_EQ(Word(mo_InteractionTarget), plat::PtrToWord(c.interaction));
    EXPECT_EQ(Word(mo_Leader), plat::PtrToWord(c.target));
    EXPECT_EQ(calls_.Named("Selun_ComputePathTo"), c.paths);
  }
}

// Placing puts her at the order's place facing as it does, marks the order
// done and asks for no path; walking to an order heads for its place; a
// slot outside 0..4 is reported and changes nothing.
TEST_F(SelunOrders, PlacingAtAnOrderMarksItDoneWithoutAPath) {
  OBJ_tdst_GameObject* place = orders_[5];
  Place(place, {7, -2, 1});
  const V east{1, 0, 0}, up{0, 0, 1};
  AI_EvalFunc_OBJOrientBySight_C(place, &east, &up);
  OBJ_tdst_GameObject* order = Order(2, 1, place);
  SetSlot(2, order);
  SetInt(mi_Flags, 2);
  SetInt(mi_WayPoint, 6);
  SetFloat(mf_AlertTime, 3.0f);
  SetRef(mo_InteractionTarget, interactive_);
  Selun_PlaceAtOrder(companion_, 2);
  EXPECT_EQ(Int(mi_Flags), 1);
  EXPECT_EQ(Word(mo_Leader), plat::PtrToWord(place));
  EXPECT_EQ(Word(mo_InteractionTarget), 0u);
  EXPECT_EQ(Int(mi_WayPoint), -1);
  EXPECT_EQ(Float(mf_AlertTime), 0.0f);
  EXPECT_EQ(Int(mi_SkipFrame), 1);
  EXPECT_EQ(Done(order), 1);
  const V at = PositionOf(companion_), kept = Vec(mv_Position);
  EXPECT_EQ(at.x, 7.0f);
  EXPECT_EQ(at.y, -2.0f);
  EXPECT_EQ(at.z, 1.0f);
  EXPECT_EQ(kept.x, 7.0f);
  EXPECT_EQ(kept.y, -2.0f);
  V sight;
  AI_EvalFunc_OBJGetSight_C(companion_, &sight);
  EXPECT_NEAR(sight.x, 1.0f, 1e-5f);
  EXPECT_NEAR(sight.y, 0.0f, 1e-5f);
  EXPECT_TRUE(calls_.Named("Selun_ComputePathTo").empty());

  // Walking to the order heads for its place; the order stays pending.
  SetDone(order, 0);
  calls_.Clear();
  Selun_GoToOrder(companion_, 2);
  EXPECT_EQ(Int(mi_Flags), 0);
  EXPECT_EQ(Float(mf_ArriveDistance), 0.5f);
  EXPECT_EQ(Word(mo_Leader), plat::PtrToWord(place));
  EXPECT_EQ(Done(order), 0);
  EXPECT_EQ(calls_.Named("Selun_ComputePathTo"), Strings{Path({7, -2, 1})});

  for (i32 bad : {-1, 5, 1000}) {
    SCOPED_TRACE(bad);
    SetInt(mi_Flags, 2);
    SetRef(mo_Leader, bird_);
    calls_.Clear();
    Selun_PlaceAtOrder(companion_, bad);
    Selun_GoToOrder(companion_, bad);
    EXPECT_EQ(Reports().size(), 2u);
    EXPECT_EQ(Int(mi_Flags), 2);
    EXPECT_EQ(Word(mo_Leader), plat::PtrToWord(bird_));
    EXPECT_TRUE(calls_.Named("Selun_ComputePathTo").empty());
  }
}

// Going to a position puts her at the marker at once, then heads for it.
TEST_F(SelunOrders, GoingToAPositionPlacesHerThenHeadsForTheMarker) {
  OBJ_tdst_GameObject* marker = orders_[5];
  Place(marker, {-3, 4, 2});
  SetInt(mi_Flags, 3);
  SetInt(mi_WayPoint, 4);
  SetFloat(mf_AlertTime, 1.0f);
  Selun_GoToPosition(companion_, marker);
  EXPECT_EQ(Int(mi_Flags), 0);
  EXPECT_EQ(Word(mo_Leader), plat::PtrToWord(marker));
  EXPECT_EQ(Int(mi_WayPoint), -1);
  EXPECT_EQ(Float(mf_AlertTime), 0.0f);
  EXPECT_EQ(Int(mi_SkipFrame), 1);
  EXPECT_EQ(PositionOf(companion_).y, 4.0f);
  EXPECT_EQ(Vec(mv_Position).z, 2.0f);
  EXPECT_EQ(calls_.Named("Selun_ComputePathTo"), Strings{Path({-3, 4, 2})});
}

// (0, 0, 0.5) only with an object and a sand bird linked.
TEST_F(SelunOrders, TheInteractionOffsetIsLowerOnlyWithABirdLinked) {
  struct Case {
    const char* name;
    OBJ_tdst_GameObject* object;
    OBJ_tdst_GameObject* linked;
    float z;
  } cases[] = {
      {"no object, bird linked", nullptr, bird_, 1.0f},
      {"object, bird linked", orders_[0], bird_, 0.5f},
      {"object, other actor linked", orders_[0], interactive_, 1.0f},
      {"object, nothing linked", orders_[0], nullptr, 1.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetRef(mo_CombatTarget, c.linked);
    V out{9, 9, 9};
    Selun_GetInteractionOffset(companion_, &out, c.object);
    EXPECT_EQ(out.x, 0.0f);
    EXPECT_EQ(out.y, 0.0f);
    EXPECT_EQ(out.z, c.z);
  }
}

// Taken out of play: off the managers always; while active her collision,
// gravity, action and tracks are put aside.
TEST_F(SelunOrders, SuspendingPutsAsideHerActionAndTrack) {
  Play(companion_, 33);
  Instance()->apst_Tracks[2] = Function(kFollowKey);
  Instance()->apst_Tracks[3] = Function(kWaitKey);
  SetInt(mi_Awake, 0);
  Selun_Suspend(companion_);
  EXPECT_EQ(calls_.Named("Selun_LeaveManagers"), Strings{"Selun_LeaveManagers " + W(companion_)});
  EXPECT_EQ(AI_EvalFunc_ACTGetAction_C(companion_), 33);
  EXPECT_EQ(Instance()->apst_Tracks[2].get(), Function(kFollowKey));

  SetInt(mi_Awake, 1);
  SetRef(mo_CombatTarget, bird_);
  AI_EvalFunc_DYNSetFlags_C(companion_, 0x40000000, 0);
  Selun_Suspend(companion_);
  EXPECT_EQ(Int(mi_Awake), 0);
  EXPECT_EQ(Word(mo_CombatTarget), 0u);
  EXPECT_EQ(Int(mi_SuspendedAction), 33);
  EXPECT_EQ(AI_EvalFunc_ACTGetAction_C(companion_), 1);
  EXPECT_EQ(Word(mk_SuspendedTrack2), plat::PtrToWord(Function(kFollowKey)));
  EXPECT_EQ(Instance()->apst_Tracks[2].get(), nullptr);
  EXPECT_EQ(Instance()->apst_Tracks[3].get(), nullptr);
  EXPECT_EQ(AI_EvalFunc_DYNGetFlags_C(companion_) & 0x40000000, 0);
}

// Restoring: she rejoins the hero, then her saved slots come back.
TEST_F(SelunOrders, RestoringJoinsTheHeroAndCopiesTheSavedSlots) {
  for (i32 i = 0; i < 5; ++i) {
    SetSlot(i, orders_[0]);
    SetSlot(i, i % 2 ? orders_[static_cast<size_t>(i)] : nullptr, mo_SavedOrders);
  }
  Selun_RestoreOrders(companion_);
  EXPECT_EQ(calls_.Named("Selun_JoinHero"), Strings{"Selun_JoinHero " + W(companion_)});
  for (i32 i = 0; i < 5; ++i) EXPECT_EQ(Slot(i), i % 2 ? plat::PtrToWord(orders_[static_cast<size_t>(i)]) : 0u) << i;
}

// The checkpoint keeps her packed state and a position: her own unless she
// heads for an object other than the hero under her own orders.
TEST_F(SelunOrders, TheCheckpointKeepsHerOwnPositionWhileSheFollowsTheHero) {
  constexpr i32 kKey = 0x5E1;
  Place(companion_, {1, 2, 3});
  Place(player_, {8, 8, 0});
  Place(orders_[0], {-4, 0, 5});
  struct Case {
    const char* name;
    OBJ_tdst_GameObject* target;
    i32 flags;
    V stored;
  } cases[] = {
      {"following the hero", player_, 1, {1, 2, 3}},
      {"no target", nullptr, 0, {1, 2, 3}},
      {"her own order bit", orders_[0], 2, {1, 2, 3}},
      {"walking to an object", orders_[0], 0, {-4, 0, 5}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    AI_FactoryReset(1);
    SetInt(mk_SaveOwner, kKey);
    SetRef(mo_Leader, c.target);
    SetInt(mi_Flags, c.flags);
    Selun_StoreCheckpoint(companion_);
    MOD_ProcFrame frame(companion_);
    ASSERT_TRUE(AI_EvalFunc_FACTFind_C(kKey));
    EXPECT_EQ(AI_EvalFunc_FACTGetInteger_C(), static_cast<i32>(c.flags & 1));
    V p, s;
    AI_EvalFunc_FACTGetPosition_C(&p);
    AI_EvalFunc_FACTGetSight_C(&s);
    for (const V& v : {p, s}) {
      EXPECT_EQ(v.x, c.stored.x);
      EXPECT_EQ(v.y, c.stored.y);
      EXPECT_EQ(v.z, c.stored.z);
    }
  }
  // Without a key nothing is stored.
  AI_FactoryReset(1);
  SetInt(mk_SaveOwner, -1);
  Selun_StoreCheckpoint(companion_);
  MOD_ProcFrame frame(companion_);
  EXPECT_FALSE(AI_EvalFunc_FACTFind_C(kKey));
}

// A checkpoint exists with a stored integer, or else when the listener hub
// has a ready listener (the fixture's hub has no listeners: the hub's own
// tests show the ready check).
TEST_F(SelunOrders, ACheckpointExistsWithAStoredInteger) {
  constexpr i32 kKey = 0x5E2;
  for (const bool stored : {true, false}) {
    SCOPED_TRACE(stored);
    AI_FactoryReset(1);
    SetInt(mk_SaveOwner, kKey);
    if (stored) Selun_StoreCheckpoint(companion_);
    i32 has = 9;
    Selun_HasCheckpoint(companion_, &has);
    EXPECT_EQ(has, stored ? 1 : 0);
  }
}

// The order refresh on the companion: every done order is freed first (a
// freed current order makes her choose again), then the pending order of
// highest priority is applied; -1 when none is left.
TEST_F(SelunOrders, TheRefreshFreesDoneOrdersThenAppliesTheBest) {
  struct Case {
    const char* name;
    i32 priority[5];  // -1: empty slot
    i32 done[5];
    i32 current;
    i32 applied, currentAfter, changedAfter;
  } cases[] = {
      {"nothing pending", {-1, -1, -1, -1, -1}, {0, 0, 0, 0, 0}, -1, -1, -1, 0},
      {"the best is done and goes", {2, 9, -1, 4, -1}, {0, 1, 0, 0, 0}, -1, 3, 3, 0},
      {"all done", {2, 9, -1, 4, -1}, {1, 1, 0, 1, 0}, -1, -1, -1, 0},
      {"the current order done", {2, 9, 5, -1, -1}, {0, 0, 1, 0, 0}, 2, 1, 1, 0},
      {"a better order replaces the current one", {2, 9, 5, -1, -1}, {0, 0, 0, 0, 0}, 2, 1, 1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (i32 i = 0; i < 5; ++i) {
      const size_t k = static_cast<size_t>(i);
      SetSlot(i, c.priority[i] < 0 ? nullptr : Order(i, c.priority[i]));
      SetDone(orders_[k], c.priority[i] < 0 ? 0 : c.done[i]);
    }
    SetInt(mi_CurrentOrder, c.current);
    SetInt(mi_ReselectOrder, 0);
    calls_.Clear();
    Selun_fn_RefreshOrders(companion_);
    for (i32 i = 0; i < 5; ++i) {
      const bool stays = c.priority[i] >= 0 && c.done[i] != 1;
      EXPECT_EQ(Slot(i), stays ? plat::PtrToWord(orders_[static_cast<size_t>(i)]) : 0u) << i;
    }
    EXPECT_EQ(calls_.Named("Selun_SelectOrder"),
              Strings{"Selun_SelectOrder " + W(companion_) + " " + std::to_string(c.applied)});
    EXPECT_EQ(Int(mi_CurrentOrder), c.currentAfter);
    EXPECT_EQ(Int(mi_ReselectOrder), c.changedAfter);
  }
}

}  // namespace

}  // namespace selun_orders_test
