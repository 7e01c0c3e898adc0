// The arena manager: members of the second enemy model joining through
// spawner messages, attack and stand-by orders while the hero is in an
// arena zone, the refill when an attacker leaves, and the places near the
// hero.
#include <string>
#include <vector>

#include "ai/library/ai_control.h"
#include "ai/library/ai_msg.h"
#include "engine/eng/eng.h"
#include "models/managers/arena_manager/arena_manager.h"
#include "models/enemies/sand_bird/sand_bird.h"
#include "models/runtime/small_model_world.h"

namespace arena_manager_test {

namespace {

using V = MATH_tdst_Vector;

class Arena : public smalltest::SmallModelWorld {
 protected:
  void SetUp() override {
    SmallModelWorld::SetUp();
    extraWriter_ = [](bigtool::BigFileBuilder& b) { enemytest::AddEnemyModels(b); };
    LoadModel(ARENA_gst_Model,
              {{"i_Capacity", {6}}, {"i_MaxEngaged", {2}}},
              {{0x6c000168u, MOD_Native<Arena_Manager_Setup>},
               {ARENA_C_FightKey, MOD_Native<Arena_Manager_Fight>},
               {ARENA_C_IdleKey, MOD_Native<Arena_Manager_Idle>},
               {0x6c00017au, MOD_Native<Arena_Manager_HandleMessages>},
               {ARENA_C_OnRemovedKey, MOD_Native<Arena_Manager_OnRemoved>}},
              {0x6c00017au, 0, 0, 0, 0});
    manager_ = hero_;
    v_ = Instance()->pc_VarsBuffer.get();
    for (i32 i = 0; i < ARENA_C_NbSlots; ++i) MOD_SetInt(v_, ARENA_C_SlotValues + 4 * static_cast<u32>(i), 11 + i);
    LoadEnemyModels();
    theHero_ = LooseSoldier();
    theHero_->ul_StatusFlags |= OBJ_C_StatusFlag_Active | modtest::kActiveInWorld;
    OBJ_gpst_MainActor = theHero_;
    zone_ = modtest::HeroWorld::Box({-5, -5, -5}, {5, 5, 5});
    MOD_SetObjectWord(v_, ARENA_C_Zones, plat::PtrToWord(zone_));
    spawner_ = Loose();
    AI_guc_FrameCounter = 0;  // the frames of a test never wrap the counter
    calls_.Clear();
  }

  static void Place(OBJ_tdst_GameObject* o, V at) { OBJ_pst_GetAbsoluteMatrix(o)->T = at; }
  OBJ_tdst_GameObject* Join() {
    OBJ_tdst_GameObject* m = LooseEnemy(enemytest::kBirdInstance);
    AI_tdst_Message msg = MOD_NewMessage();
    msg.i_Id = 2;
    msg.i_Type = 526;
    msg.pst_Sender = spawner_;
    msg.pst_Object = m;
    AI_EvalFunc_MSGSend_C(manager_, &msg);
    Step();
    return m;
  }
  static i32 MemberInt(OBJ_tdst_GameObject* m, u32 at) {
    i32 x = 0;
    MOD_ReadOtherVar(plat::PtrToWord(m), at, &x, 4);
    return x;
  }
  static void SetMemberInt(OBJ_tdst_GameObject* m, u32 at, i32 x) { MOD_WriteOtherVar(plat::PtrToWord(m), at, &x, 4); }
  // The order each member got since the last call (0 for none).
  static std::vector<float> Orders(const std::vector<OBJ_tdst_GameObject*>& members) {
    std::vector<float> out;
    for (auto* m : members) {
      float order = 0.0f;
      for (const AI_tdst_Message& msg : Box(m))
        if (msg.i_Id == 2 && msg.i_Type == 550) order = msg.f_Float1;
      out.push_back(order);
    }
    return out;
  }
  std::vector<OBJ_tdst_GameObject*> JoinFive() {
    std::vector<OBJ_tdst_GameObject*> out;
    for (i32 i = 0; i < 5; ++i) out.push_back(Join());
    return out;
  }
  void Enable() { MOD_SetInt(v_, ARENA_C_Enabled, 1); }
  // Frames until track 2 runs its routine on an eleventh frame.
  void Frames(i32 n) {
    for (i32 i = 0; i < n; ++i) {
      ++AI_guc_FrameCounter;
      Step();
    }
  }

  OBJ_tdst_GameObject* manager_ = nullptr;
  OBJ_tdst_GameObject* theHero_ = nullptr;
  OBJ_tdst_GameObject* zone_ = nullptr;
  OBJ_tdst_GameObject* spawner_ = nullptr;
  u8* v_ = nullptr;
};

// Joining fills the slots in order with the member's settings and puts the
// idle routine on track 2.
TEST_F(Arena, MembersJoinInOrder) {
  MOD_SetInt(v_, ARENA_C_MemberFlag, 1);
  const auto members = JoinFive();
  EXPECT_EQ(MOD_GetInt(v_, ARENA_C_MemberCount), 5);
  EXPECT_EQ(MOD_Object(MOD_GetObjectWord(v_, ARENA_C_Spawner)), spawner_);
  for (i32 i = 0; i < 5; ++i) {
    EXPECT_EQ(MOD_Object(MOD_GetObjectWord(v_, ARENA_C_Members + 4 * static_cast<u32>(i))), members[static_cast<size_t>(i)]);
    EXPECT_EQ(MemberInt(members[static_cast<size_t>(i)], ARENA_C_MemberSlotValue), 11 + i);
    EXPECT_EQ(MemberInt(members[static_cast<size_t>(i)], ARENA_C_MemberFlagAt), 1);
    EXPECT_EQ(MOD_Object(static_cast<u32>(MemberInt(members[static_cast<size_t>(i)], ARENA_C_MemberManager))), manager_);
  }
  EXPECT_EQ(Instance()->apst_Tracks[2].get(), Function(ARENA_C_IdleKey));
}

// A join beyond the capacity is refused and the enemy forgets the manager;
// a capacity beyond the member slots is taken as their number.
TEST_F(Arena, AJoinBeyondTheCapacityIsRefused) {
  MOD_SetInt(v_, ARENA_C_Capacity, 1000);
  for (i32 i = 0; i < ARENA_C_NbSlots; ++i) Join();
  OBJ_tdst_GameObject* late = LooseEnemy(enemytest::kBirdInstance);
  SetMemberInt(late, ARENA_C_MemberLink, static_cast<i32>(plat::PtrToWord(manager_)));
  SetMemberInt(late, ARENA_C_MemberManager, static_cast<i32>(plat::PtrToWord(manager_)));
  AI_tdst_Message msg = MOD_NewMessage();
  msg.i_Id = 2;
  msg.i_Type = 526;
  msg.pst_Object = late;
  AI_EvalFunc_MSGSend_C(manager_, &msg);
  Step();
  EXPECT_EQ(MOD_GetInt(v_, ARENA_C_MemberCount), ARENA_C_NbSlots);
  EXPECT_EQ(MemberInt(late, ARENA_C_MemberLink), 0);
  EXPECT_EQ(MemberInt(late, ARENA_C_MemberManager), 0);
  EXPECT_EQ(MOD_GetInt(v_, ARENA_C_SlotValues), 11);  // the next variables untouched
}

// Two attack, the others stand by; a member in state 4 gets nothing and
// does not count, one in state 3 gets nothing but takes an attack place.
TEST_F(Arena, OrdersDealAttackAndStandBy) {
  auto members = JoinFive();
  i32 count = 0;
  Arena_Manager_GiveOrders(manager_, &count);
  EXPECT_EQ(count, 2);
  EXPECT_EQ(Orders(members), (std::vector<float>{1, 1, 3, 3, 3}));
  SetMemberInt(members[0], ARENA_C_MemberState, 4);
  SetMemberInt(members[1], ARENA_C_MemberState, 3);
  Arena_Manager_GiveOrders(manager_, &count);
  EXPECT_EQ(count, 2);
  EXPECT_EQ(Orders(members), (std::vector<float>{0, 0, 1, 3, 3}));
  EXPECT_EQ(MOD_Object(MOD_GetObjectWord(v_, ARENA_C_Engaged)), members[1]);
  EXPECT_EQ(MOD_Object(MOD_GetObjectWord(v_, ARENA_C_Engaged + 4)), members[2]);
}

// In the arena the idle routine deals the orders and the fight begins; an
// attacker that leaves is replaced on the next eleventh frame; the hero
// leaving every zone makes all stand by.
TEST_F(Arena, TheFightRefillsAndStandsDown) {
  auto members = JoinFive();
  Enable();
  i32 inside = -1;
  Arena_Manager_IsHeroInArena(manager_, &inside);
  EXPECT_EQ(inside, 1);
  EXPECT_EQ(MOD_Object(MOD_GetObjectWord(v_, ARENA_C_Hero)), theHero_);
  EXPECT_EQ(Instance()->apst_Tracks[2].get(), Function(ARENA_C_IdleKey));
  Frames(11);
  EXPECT_EQ(Instance()->apst_Tracks[2].get(), Function(ARENA_C_FightKey));
  EXPECT_EQ(Orders(members), (std::vector<float>{1, 1, 3, 3, 3}));
  AI_tdst_Message leave = MOD_NewMessage();
  leave.i_Id = 2;
  leave.i_Type = 525;
  leave.pst_Sender = members[0];
  AI_EvalFunc_MSGSend_C(manager_, &leave);
  Frames(11);
  EXPECT_EQ(calls_.Named("Spawner_ChildActorKilled").size(), 1u);
  const auto after = Orders(members);
  EXPECT_EQ(after[0], 0.0f);
  EXPECT_EQ(after[1], 1.0f);
  EXPECT_EQ(after[2], 1.0f);
  EXPECT_EQ(MOD_GetInt(v_, ARENA_C_EngagedCount), 2);
  Place(theHero_, {50, 0, 0});
  Frames(11);
  EXPECT_EQ(Orders(members), (std::vector<float>{0, 3, 3, 3, 3}));
  EXPECT_EQ(Instance()->apst_Tracks[2].get(), Function(ARENA_C_IdleKey));
}

// Behaviour 15 has four places; a fifth member gets the zero vector, and a
// place stays with its member.
TEST_F(Arena, AFifthMemberGetsNoFormationPlace) {
  auto members = JoinFive();
  Place(theHero_, {1, 2, 3});
  SetMemberInt(theHero_, ARENA_C_HeroBehaviour, 15);
  V out{};
  for (i32 i = 0; i < 4; ++i) {
    Arena_Manager_GetFormationPlace(manager_, &out, members[static_cast<size_t>(i)]);
    EXPECT_NE(out.x * out.x + out.y * out.y, 0.0f);
  }
  Arena_Manager_GetFormationPlace(manager_, &out, members[4]);
  EXPECT_EQ(out.x, 0.0f);
  EXPECT_EQ(out.y, 0.0f);
  EXPECT_EQ(out.z, 0.0f);
  // The first place: 4 along the hero's sight (-y), 1.2 up; the second a
  // quarter turn on.
  Arena_Manager_GetFormationPlace(manager_, &out, members[0]);
  EXPECT_NEAR(out.x, 1.0f, 1e-5f);
  EXPECT_NEAR(out.y, -2.0f, 1e-5f);
  EXPECT_NEAR(out.z, 4.2f, 1e-5f);
  Arena_Manager_GetFormationPlace(manager_, &out, members[1]);
  EXPECT_NEAR(out.x, 5.0f, 1e-5f);
  EXPECT_NEAR(out.y, 2.0f, 1e-5f);
  EXPECT_NEAR(out.z, 4.2f, 1e-5f);
}

// Join answers 1 for a join and 0 otherwise; fight messages are types 2
// and 3.
TEST_F(Arena, MessageAnswers) {
  const struct {
    i32 id, type, join, fight;
  } cases[] = {{2, 526, 1, 0}, {2, 525, 0, 0}, {2, 2, 0, 1}, {7, 3, 0, 1}, {7, 4, 0, 0}, {2, 1, 0, 0}};
  for (const auto& c : cases) {
    AI_tdst_Message m = MOD_NewMessage();
    m.i_Id = c.id;
    m.i_Type = c.type;
    i32 out = -1;
    Arena_Manager_Join(manager_, &out, &m);
    EXPECT_EQ(out, c.join) << c.id << " " << c.type;
    Arena_Manager_IsFightMessage(manager_, &out, &m);
    EXPECT_EQ(out, c.fight) << c.id << " " << c.type;
  }
}

// A member that leaves gives up its own place only; enabling reports
// nothing.
TEST_F(Arena, ALeavingMemberFreesOnlyItsPlace) {
  auto members = JoinFive();
  SetMemberInt(theHero_, ARENA_C_HeroBehaviour, 15);
  V out{};
  for (i32 i = 0; i < 4; ++i) Arena_Manager_GetFormationPlace(manager_, &out, members[static_cast<size_t>(i)]);
  i32 removed = 0;
  Arena_Manager_RemoveMember(manager_, &removed, members[1], 0);
  EXPECT_EQ(removed, 1);
  for (i32 i = 0; i < 4; ++i)
    EXPECT_EQ(MOD_GetObjectWord(v_, ARENA_C_PlaceHolders + 4 * static_cast<u32>(i)),
              i == 1 ? 0u : plat::PtrToWord(members[static_cast<size_t>(i)]));
  calls_.Clear();
  AI_tdst_Message enable = MOD_NewMessage();
  enable.i_Id = 107;
  AI_EvalFunc_MSGSend_C(manager_, &enable);
  Step();
  EXPECT_EQ(MOD_GetInt(v_, ARENA_C_Enabled), 1);
  EXPECT_TRUE(calls_.Named("AIC_ReportError").empty());
}

// Stopping releases every member and tells the spawner of each: each bird
// forgets the manager where it held it as its owner or its path provider
// (another owner stays), and a bird that falls on release falls.
TEST_F(Arena, StoppingReleasesTheMembers) {
  auto members = JoinFive();
  OBJ_tdst_GameObject* otherOwner = Loose();
  for (size_t i = 0; i < members.size(); ++i) {
    OBJ_tdst_GameObject* m = members[i];
    SetMemberInt(m, SandBirdVar::o_Owner, static_cast<i32>(plat::PtrToWord(i == 4 ? otherOwner : manager_)));
    SetMemberInt(m, SandBirdVar::o_PathProvider, static_cast<i32>(plat::PtrToWord(manager_)));
    SetMemberInt(m, SandBirdVar::b_FallOnRelease, i < 2 ? 1 : 0);
    SetMemberInt(m, SandBirdVar::i_State, 2);
  }
  AI_tdst_Message stop = MOD_NewMessage();
  stop.i_Id = 111;
  AI_EvalFunc_MSGSend_C(manager_, &stop);
  Step();
  EXPECT_EQ(MOD_GetInt(v_, ARENA_C_MemberCount), 0);
  EXPECT_EQ(calls_.Named("Spawner_ChildActorKilled").size(), 5u);
  for (size_t i = 0; i < members.size(); ++i) {
    SCOPED_TRACE(i);
    OBJ_tdst_GameObject* m = members[i];
    EXPECT_EQ(static_cast<u32>(MemberInt(m, SandBirdVar::o_Owner)), i == 4 ? plat::PtrToWord(otherOwner) : 0u);
    EXPECT_EQ(MemberInt(m, SandBirdVar::o_PathProvider), 0);
    EXPECT_EQ(MemberInt(m, SandBirdVar::i_State), i < 2 ? 4 : 2);
  }
  EXPECT_EQ(Instance()->apst_Tracks[2].get(), nullptr);
}

}  // namespace

}  // namespace arena_manager_test
