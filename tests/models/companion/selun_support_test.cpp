// The companion's support models and start-up run by the real AI pass: the
// order trigger's uses, stop messages, message pace and delayed orders, the
// withdrawal of an order object, the carriable object in her hand, the
// interest point, and her initialisation in actor slot 1.
#include "ai/library/ai_dyn.h"
#include "ai/library/ai_msg.h"
#include "models/managers/actor_list/actor_list_vars.h"
#include "models/companion/companion_world.h"
#include "models/companion/interest_point/interest_point.h"
#include "models/companion/order_object/order_object.h"
#include "models/companion/selun_carriable/selun_carriable.h"

namespace selun_support_test {

namespace {

using namespace companiontest;
using namespace SelunVar;
using namespace SelunOrderTriggerVar;

class SelunSupport : public CompanionWorld {
 protected:
  // Entry i of the actor list's interest table (its byte 320 on).
  u32 Fighter(i32 i) {
    return MOD_GetObjectWord(VarsOf(actorList_), ACTORLIST_C_Fighters + 4 + 4 * static_cast<u32>(i));
  }
  void SetUp() override {
    CompanionWorld::SetUp();
    LoadCompanion();
    AI_EvalFunc_MSGActivate_C(companion_);
    trigger_ = triggers_[0];
  }
  u8* T() { return VarsOf(trigger_); }
  AI_tdst_Instance* TriggerInstance() { return trigger_->pst_Behaviour->pst_AIInstance; }
  // The trigger reading its messages on track 0, with these settings.
  void Arm(i32 maxUses, i32 type, float delay, OBJ_tdst_GameObject* target = nullptr,
           OBJ_tdst_GameObject* second = nullptr) {
    AI_EvalFunc_MSGActivate_C(trigger_);
    MOD_SetInt(T(), i_MaxUses, maxUses);
    MOD_SetInt(T(), i_Uses, 0);
    MOD_SetInt(T(), i_OrderType, type);
    MOD_SetFloat(T(), f_OrderDelay, delay);
    MOD_SetObjectWord(T(), o_OrderTarget, plat::PtrToWord(target));
    MOD_SetObjectWord(T(), o_OrderObject2, plat::PtrToWord(second));
    TriggerInstance()->apst_Tracks[0] = Function(kReadKey);
    TriggerInstance()->apst_Tracks[2] = nullptr;
  }
  AI_tdst_Function* Track2() { return TriggerInstance()->apst_Tracks[2].get(); }
  void Frame(float dt = 0.0f) {
    ENG_gf_GameTime += dt;
    Step();
  }
  static void RunOn(OBJ_tdst_GameObject* o, int (*routine)()) {
    AI_gpst_CurrentGameObject = o;
    AI_gpst_CurrentInstance = o->pst_Behaviour->pst_AIInstance;
    routine();
    AI_ResetContext();
  }
  OBJ_tdst_GameObject* trigger_ = nullptr;
};

// Uses count trigger messages (id 2 type 206, or id 110) up to i_MaxUses;
// stop messages (id 2 type 207, or id 111) switch the track whatever the
// uses; other messages are dropped.
TEST_F(SelunSupport, TheTriggerCountsItsUsesAndStillObeysAStop) {
  Arm(2, 0, 100.0f);
  struct Step {
    i32 id, type;
    i32 uses;
    u32 track2;  // function key on track 2 after the frame, 0 none
  } steps[] = {
      {2, 206, 1, kSendKey}, {110, 0, 2, kSendKey}, {2, 206, 2, 0},    {110, 0, 2, 0}, {2, 207, 2, kStopKey},
      {111, 0, 2, kStopKey}, {2, 205, 2, 0},        {3, 206, 2, 0},    {111, 5, 2, kStopKey},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(testing::Message() << s.id << "/" << s.type);
    TriggerInstance()->apst_Tracks[2] = nullptr;
    Send(trigger_, s.id, s.type);
    Frame(0.5f);
    EXPECT_EQ(MOD_GetInt(T(), i_Uses), s.uses);
    EXPECT_EQ(Track2(), s.track2 ? Function(s.track2) : nullptr);
    if (s.track2) EXPECT_EQ(MOD_GetFloat(T(), f_TriggerTime), ENG_gf_GameTime);
    EXPECT_EQ(AI_EvalFunc_MSGGetNumber_C(trigger_), 0);
  }
  // Unlimited uses.
  Arm(-1, 0, 100.0f);
  for (i32 i = 0; i < 4; ++i) {
    Send(trigger_, 110, 0);
    Frame(0.5f);
  }
  EXPECT_EQ(MOD_GetInt(T(), i_Uses), 4);
}

// Of two messages waiting in one frame one is read, the other the frame
// after; of three, two then one.
TEST_F(SelunSupport, TheTriggerReadsHalfItsWaitingMessagesAFrame) {
  struct Case {
    i32 waiting;
    i32 usesPerFrame[3];
  } cases[] = {{1, {1, 1, 1}}, {2, {1, 2, 2}}, {3, {2, 3, 3}}, {4, {2, 3, 4}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.waiting);
    Arm(-1, 0, 100.0f);
    for (i32 i = 0; i < c.waiting; ++i) Send(trigger_, 2, 206);
    for (i32 f = 0; f < 3; ++f) {
      Frame(0.1f);
      EXPECT_EQ(MOD_GetInt(T(), i_Uses), c.usesPerFrame[f]) << f;
    }
  }
}

// The order of each type leaves once f_OrderDelay has passed since the
// trigger, as one message to the companion, and the track ends.
TEST_F(SelunSupport, TheOrderLeavesAfterTheDelay) {
  OBJ_tdst_GameObject* target = orders_[0];
  OBJ_tdst_GameObject* second = orders_[1];
  struct Case {
    i32 orderType;
    OBJ_tdst_GameObject* sender;  // null: the trigger itself
    OBJ_tdst_GameObject* object;
    i32 type;
  } cases[] = {
      {0, target, nullptr, 300}, {1, target, second, 300}, {2, target, nullptr, 301}, {3, nullptr, nullptr, 110},
      {4, nullptr, nullptr, 111}, {5, target, nullptr, 303}, {6, nullptr, nullptr, 0},  {-1, nullptr, nullptr, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.orderType);
    Box(companion_);
    Arm(-1, c.orderType, 2.0f, target, second);
    Send(trigger_, 2, 206);
    Frame(0.0f);
    ASSERT_EQ(Track2(), Function(kSendKey));
    Frame(1.5f);
    EXPECT_TRUE(Box(companion_).empty());
    EXPECT_EQ(Track2(), Function(kSendKey));
    Frame(0.5f);
    const std::vector<AI_tdst_Message> got = Box(companion_);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].i_Id, 2);
    EXPECT_EQ(got[0].i_Type, c.type);
    EXPECT_EQ(got[0].pst_Sender.get(), c.sender ? c.sender : trigger_);
    EXPECT_EQ(got[0].pst_Object.get(), c.object);
    EXPECT_EQ(Track2(), nullptr);
    Frame(5.0f);
    EXPECT_TRUE(Box(companion_).empty());
  }
}

// Without a companion in actor slot 1 the order goes nowhere and the track
// still ends.
TEST_F(SelunSupport, WithoutACompanionTheOrderGoesNowhere) {
  Arm(-1, 0, 0.0f, orders_[0]);
  OBJ_gpst_SpecialActor = nullptr;
  Send(trigger_, 2, 206);
  Frame(0.1f);
  Frame(0.1f);
  EXPECT_EQ(Track2(), nullptr);
  EXPECT_TRUE(Box(companion_).empty());
}

// Start-up: message box on at priority 130.
TEST_F(SelunSupport, TheTriggerStartsWithItsMessageBoxOn) {
  TriggerInstance()->apst_Tracks[0] = Function(kTriggerInitKey);
  Frame();
  Send(trigger_, 2, 206);
  EXPECT_EQ(AI_EvalFunc_MSGGetNumber_C(trigger_), 1);
  EXPECT_EQ(trigger_->pst_Behaviour->uc_AIPriority, 130);
}

// Withdrawing her current order (by slot: order 1 sits in slot 2) makes her
// rejoin the hero and leaves her with no current order; another order just
// leaves its slots.
TEST_F(SelunSupport, WithdrawingTheCurrentOrderMakesHerRejoinTheHero) {
  struct Case {
    i32 current;
    size_t joins;
  } cases[] = {{2, 1}, {1, 0}, {0, 0}, {-1, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.current);
    SetSlot(0, Order(0, 1));
    SetSlot(1, nullptr);
    SetSlot(2, Order(1, 3));
    SetInt(mi_CurrentOrder, c.current);
    calls_.Clear();
    RunOn(orders_[1], OrderObject_Withdraw);
    EXPECT_EQ(Slot(2), 0u);
    EXPECT_EQ(Slot(0), plat::PtrToWord(orders_[0]));
    EXPECT_EQ(calls_.Named("Selun_JoinHero").size(), c.joins);
    EXPECT_EQ(Int(mi_CurrentOrder), c.joins ? -1 : c.current);
  }
}

// The carriable goes under her hand bone and becomes her reference point;
// released, it leaves both. Without a hand bone or a companion nothing
// happens.
TEST_F(SelunSupport, TheCarriableGoesIntoHerHandOnlyWhenSheHasOne) {
  OBJ_tdst_GameObject* item = orders_[2];
  OBJ_tdst_GameObject* hand = orders_[3];
  RunOn(item, SelunCarriable_Take);
  EXPECT_EQ(AI_EvalFunc_OBJGetFather_C(item), nullptr);
  EXPECT_EQ(Word(mo_LinkedObject), 0u);

  SetRef(mo_LookObject, hand);
  OBJ_gpst_SpecialActor = nullptr;
  RunOn(item, SelunCarriable_Take);
  EXPECT_EQ(AI_EvalFunc_OBJGetFather_C(item), nullptr);

  OBJ_gpst_SpecialActor = companion_;
  Place(hand, {2, 3, 4});
  RunOn(item, SelunCarriable_Take);
  EXPECT_EQ(AI_EvalFunc_OBJGetFather_C(item), hand);
  EXPECT_EQ(Word(mo_LinkedObject), plat::PtrToWord(item));
  // In the hand's frame: at its origin, X axis along Z, Z axis along X.
  const MATH_tdst_Matrix* local = OBJ_GetLocalMatrix(item);
  ASSERT_NE(local, nullptr);
  const float want[3][3] = {{0, 0, 1}, {1, 0, 0}, {0, 0, 0}};
  const V got[3] = {local->I, local->K, local->T};
  for (int a = 0; a < 3; ++a) {
    EXPECT_EQ(got[a].x, want[a][0]) << a;
    EXPECT_EQ(got[a].y, want[a][1]) << a;
    EXPECT_EQ(got[a].z, want[a][2]) << a;
  }

  RunOn(item, SelunCarriable_Release);
  EXPECT_EQ(AI_EvalFunc_OBJGetFather_C(item), nullptr);
  EXPECT_EQ(Word(mo_LinkedObject), 0u);
}

// Her look with no weight left (not in action 1) hands the head back to its
// own turn: the look keeps the head's sight and banking reversed (the head's
// axes point backwards) and sets the head back along its own sight.
TEST_F(SelunSupport, ALookWithoutWeightKeepsTheHeadsOwnTurn) {
  OBJ_tdst_GameObject* head = orders_[3];
  SetRef(mo_LookObject, head);
  SetFloat(mf_LookWeight, 0.0f);
  const V sight{0.6f, 0.8f, 0.0f}, up{0, 0, 1};
  AI_EvalFunc_OBJOrientBySight_C(head, &sight, &up);
  V s, b;
  AI_EvalFunc_OBJGetSight_C(head, &s);
  AI_EvalFunc_OBJGetBanking_C(head, &b);
  // The stored look points along the head's flat sight.
  MOD_SetVector(Her(), mv_LookSight, &s);
  RunOn(companion_, Selun_Bhv_Look);
  const V looked = Vec(mv_LookSight), banked = Vec(mv_LookBanking);
  for (const auto& [got, want] : {std::pair{looked, s}, std::pair{banked, b}}) {
    EXPECT_NEAR(got.x, -want.x, 1e-5f);
    EXPECT_NEAR(got.y, -want.y, 1e-5f);
    EXPECT_NEAR(got.z, -want.z, 1e-5f);
  }
  V after;
  AI_EvalFunc_OBJGetSight_C(head, &after);
  EXPECT_NEAR(after.x, s.x, 1e-5f);
  EXPECT_NEAR(after.y, s.y, 1e-5f);
  EXPECT_NEAR(after.z, s.z, 1e-5f);
}

// The interest point goes on and off the actor list's table; when it goes
// off, the companion forgets it as target and interaction object.
TEST_F(SelunSupport, AnInterestPointLeavingIsForgottenByTheCompanion) {
  OBJ_tdst_GameObject* point = orders_[4];
  actorList_->ul_IdentityFlags |= OBJ_C_IdentityFlag_AI;
  actorList_->pst_Behaviour->pst_AIInstance = AI_LoadUniverseInstance(soldiertest::kHubInstance);
  RunOn(point, InterestPoint_Register);
  EXPECT_EQ(Fighter(0), plat::PtrToWord(point));
  SetRef(mo_Leader, point);
  SetRef(mo_InteractionTarget, point);
  SetRef(mo_CombatTarget, point);
  RunOn(point, InterestPoint_Unregister);
  EXPECT_EQ(Fighter(0), 0u);
  EXPECT_EQ(Word(mo_Leader), 0u);
  EXPECT_EQ(Word(mo_InteractionTarget), 0u);
  EXPECT_EQ(Word(mo_CombatTarget), plat::PtrToWord(point));
  // Another object stays.
  SetRef(mo_Leader, bird_);
  RunOn(point, InterestPoint_Unregister);
  EXPECT_EQ(Word(mo_Leader), plat::PtrToWord(bird_));
}

// Her start-up puts her in actor slot 1 with her dynamics, empties her
// messages, notes the time and restores her saved slots after she joins
// the hero.
TEST_F(SelunSupport, StartUpPutsHerInActorSlotOneAndRestoresHerSlots) {
  OBJ_tdst_GameObject* hidden = Loose();
  LOA_AddAddress(BIG_KeyToPos(kHiddenKey), hidden);
  OBJ_gpst_SpecialActor = nullptr;
  for (i32 i = 0; i < 5; ++i) {
    SetSlot(i, nullptr);
    SetSlot(i, i == 1 || i == 4 ? orders_[static_cast<size_t>(i)] : nullptr, mo_SavedOrders);
  }
  SetInt(mi_Flags, 1);
  Send(companion_, 2, 300);
  Play(companion_, 33);
  Instance()->apst_Tracks[0] = Function(kInitKey);
  ENG_gf_GameTime = 321.0f;
  Frame();
  EXPECT_EQ(AI_EvalFunc_AIGetActorSlot_C(1), companion_);
  EXPECT_EQ(AI_EvalFunc_MSGGetNumber_C(companion_), 0);
  // Joining the hero clears her follow bit.
  EXPECT_EQ(static_cast<u32>(Int(mi_Flags)), 0x80000000u);
  EXPECT_EQ(Float(mf_JoinTime), 321.0f);
  EXPECT_EQ(companion_->pst_Behaviour->uc_AIPriority, 200);
  EXPECT_EQ(AI_EvalFunc_ACTGetAction_C(companion_), 1);
  V g;
  AI_EvalFunc_DYNGetGravity_C(companion_, &g);
  EXPECT_EQ(g.z, -25.0f);
  EXPECT_EQ(AI_EvalFunc_DYNGetFlags_C(companion_) & 0x40021004, 0x40021004);
  EXPECT_EQ(calls_.Named("Selun_JoinHero"), Strings{"Selun_JoinHero " + W(companion_)});
  for (i32 i = 0; i < 5; ++i)
    EXPECT_EQ(Slot(i), i == 1 || i == 4 ? plat::PtrToWord(orders_[static_cast<size_t>(i)]) : 0u) << i;
}

}  // namespace

}  // namespace selun_support_test
