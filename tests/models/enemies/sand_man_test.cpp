// An enemy actor's own order message, its reaction when hurt and the next
// action of a SandMan actor: the order of the tests and the codes, each
// code turned into the action word the soldier's own action table holds.
#include "ai/library/ai_obj.h"
#include "engine/ani/ani.h"
#include "models/managers/actor_list/actor_list.h"
#include "models/enemies/sand_man/sand_man.h"
#include "models/enemies/sand_man/sand_man_vars.h"
#include "models/runtime/small_model_world.h"
#include "models/enemies/soldier_files.h"
#include "models/managers/actor_models/actor_models.h"

#include <tuple>

namespace sand_man_test {

namespace {

using Strings = std::vector<std::string>;
using V = MATH_tdst_Vector;
constexpr u32 kManagerKey = 0x08002717u;
// The action word the table holds for a reaction code: priority 1 above it.
constexpr i32 A(i32 code) { return 0x10000 | code; }

class SandMan : public smalltest::SmallModelWorld {
 protected:
  void SetUp() override {
    SmallModelWorld::SetUp();
    extraFiles_.push_back({kManagerKey, {0, 0, 0, 0}});
    extraWriter_ = [](bigtool::BigFileBuilder& b) { soldiertest::WriteHub(b); };
    LoadModel(SANDMAN_gst_Model, {}, {}, {0, 0, 0, 0, 0});
    actor_ = hero_;
    vars_ = Instance()->pc_VarsBuffer.get();
    manager_ = LooseEnemy(soldiertest::kHubInstance);
    LOA_AddAddress(BIG_KeyToPos(kManagerKey), manager_);
    self_ = std::to_string(plat::PtrToWord(actor_));
    // Every reaction code is registered in the soldier's action table.
    for (i32 code : {19, 20, 21, 23, 24, 27, 28, 42, 74, 76, 87, 88, 95, 121, 122, 124, 125, 126})
      SandMan_fn_RegisterActionWord(actor_, A(code));
  }
  void Set(u32 at, i32 v) { MOD_SetInt(vars_, at, v); }
  void SetF(u32 at, float v) { MOD_SetFloat(vars_, at, v); }
  void SetV(u32 at, V v) { MOD_SetVector(vars_, at, &v); }
  void SetO(u32 at, OBJ_tdst_GameObject* o) { MOD_SetObjectWord(vars_, at, plat::PtrToWord(o)); }
  // An object whose current action is the given one.
  OBJ_tdst_GameObject* Acting(i32 action) {
    OBJ_tdst_GameObject* o = Loose();
    AI_EvalFunc_OBJSetIdentityFlags_C(o, OBJ_C_IdentityFlag_Anims, 0);
    if (!o->pst_Body->pst_VisualOrAnim) o->pst_Body->pst_VisualOrAnim = ANI_Create();
    OBJ_pst_GetAnim(o)->uw_CurrentAction = static_cast<u16>(action);
    return o;
  }

  OBJ_tdst_GameObject* actor_ = nullptr;
  OBJ_tdst_GameObject* manager_ = nullptr;
  u8* vars_ = nullptr;
  std::string self_;
};

bool IsEmpty(const AI_tdst_Message& m) {
  const AI_tdst_Message zero = MOD_NewMessage();
  return std::memcmp(&m, &zero, sizeof m) == 0;
}

// The kind the actor's permissions give (the attack-kind filter): an
// unknown kind or a refused one give the all-zero message and a report;
// kind 2 is the attack order naming the target; kind 3 is built by the
// layout owner with the order value as the range and the entry speed as the
// search mode; kind 1 to a node with no network post stays empty.
TEST_F(SandMan, OwnOrderByTheAcceptedKind) {
  OBJ_tdst_GameObject* target = Loose();
  SetO(SandManVar::o_Target, target);
  SetO(SandManVar::o_Self, actor_);
  Set(SandManVar::i_ActorType, 14);
  SetF(SandManVar::f_EntrySpeed, 6.0f);
  AI_tdst_Message m;
  const std::string refused = "AI_ModelErrorReport Error: No other acceptable behavior";
  struct Case {
    i32 requested, allow1, allow2;
    bool refusedReport;
  } empty[] = {{9, 1, 1, false}, {1, 0, 1, true}, {2, 0, 0, true}};
  for (const Case& c : empty) {
    SCOPED_TRACE(c.requested);
    calls_.Clear();
    Set(SandManVar::b_AllowOrderKind1, c.allow1);
    Set(SandManVar::b_AllowOrderKind2, c.allow2);
    std::memset(static_cast<void*>(&m), 0x5A, sizeof m);
    SandMan_fn_BuildOwnOrder(actor_, c.requested, &m);
    EXPECT_TRUE(IsEmpty(m));
    EXPECT_EQ(calls_.Named(refused).size(), c.refusedReport ? 1u : 0u);
    EXPECT_EQ(calls_.Named("AI_ModelErrorReport Error").size(), 1u);
    EXPECT_EQ(calls_.Named("AI_ModelErrorReport Error: Invalid Message").size(), 1u);
  }
  // Kind 2 allowed: the attack order naming the target, made now.
  calls_.Clear();
  Set(SandManVar::b_AllowOrderKind2, 1);
  SandMan_fn_BuildOwnOrder(actor_, 2, &m);
  EXPECT_EQ(calls_.Named("ActorList_BuildOrderMessage2"),
            Strings{"ActorList_BuildOrderMessage2 " + std::to_string(plat::PtrToWord(manager_)) + " " +
                    std::to_string(plat::PtrToWord(target))});
  EXPECT_EQ(m.i_Id, 2048);
  EXPECT_EQ(m.i_Type, 2);
  EXPECT_EQ(m.pst_Object.get(), target);
  EXPECT_TRUE(calls_.Named("AI_ModelErrorReport Error: Invalid Message").empty());
  // Kind 3 through the zone-fight permission: the nearest of the actor
  // list's attackers (the entry speed 2 names that list) within the actor
  // type's 14.
  OBJ_tdst_GameObject* found = Loose();
  found->ul_StatusFlags |= modtest::kActiveInWorld;
  OBJ_pst_GetAbsoluteMatrix(found)->T = MATH_tdst_Vector{0, 13, 0};
  actor_->ul_StatusFlags |= modtest::kActiveInWorld;
  OBJ_pst_GetAbsoluteMatrix(actor_)->T = MATH_tdst_Vector{0, 0, 0};
  i32 added = 0;
  ActorList_AddActor(manager_, found, 1, &added);
  Set(SandManVar::b_ZoneFight, 1);
  SetF(SandManVar::f_EntrySpeed, 2.0f);
  SandMan_fn_BuildOwnOrder(actor_, 3, &m);
  EXPECT_EQ(m.i_Id, 2048);
  EXPECT_EQ(m.i_Type, 3);
  EXPECT_EQ(m.pst_Object.get(), found);
  // Kind 1 to a node with no network post: the empty order.
  Set(SandManVar::b_AllowOrderKind1, 1);
  SetO(SandManVar::o_Goal, Loose());
  SandMan_fn_BuildOwnOrder(actor_, 1, &m);
  EXPECT_TRUE(IsEmpty(m));
}

// The hurt reaction by mode, state, posture, damage, side and hit points.
TEST_F(SandMan, HurtReactionByStateAndDamage) {
  OBJ_tdst_GameObject* main = Loose();
  OBJ_gpst_MainActor = main;
  OBJ_tdst_GameObject* fighting = Acting(450);
  OBJ_tdst_GameObject* other = Acting(3);
  struct Case {
    const char* what;
    i32 mode, state, posture, damage, hp, side;
    OBJ_tdst_GameObject* target;
    float facing;  // the hit direction . facing
    i32 expect;
  };
  const Case cases[] = {
      {"mode 1, no damage, hit points: front/back", 1, 0, 5, 0, 5, 0, nullptr, 1, A(124)},
      {"mode 1, no damage, none left, state 7: 42 stays", 1, 7, 5, 0, 0, 0, nullptr, 1, A(42)},
      {"mode 1, no damage, none left, other posture", 1, 0, 5, 0, 0, 0, nullptr, 1, A(42)},
      {"mode 1, none left, posture 9", 1, 0, 9, 0, 0, 0, nullptr, 1, A(74)},
      {"mode 1, damage replaces 42", 1, 0, 0, 3, 5, 0, other, 1, A(24)},
      {"damage from ahead, side 1", 0, 0, 0, 3, 5, 1, other, 1, A(27)},
      {"damage from ahead, side 2", 0, 0, 0, 3, 5, 2, other, 1, A(28)},
      {"damage from ahead, no side", 0, 0, 0, 3, 5, 0, other, 0, A(24)},
      {"damage from behind, side 1", 0, 0, 0, 3, 5, 1, other, -1, A(28)},
      {"damage from behind, side 2", 0, 0, 0, 3, 5, 2, other, -1, A(27)},
      {"damage from behind, target fighting", 0, 0, 0, 3, 5, 0, fighting, -1, A(122)},
      {"damage from behind, target not fighting", 0, 0, 0, 3, 5, 0, other, -1, A(23)},
      {"damage without a target never 122", 0, 0, 0, 3, 5, 0, nullptr, 1, A(23)},
      {"none left, state 3", 0, 3, 0, 0, 0, 0, nullptr, 1, A(87)},
      {"none left, posture 2", 0, 0, 2, 0, 0, 0, nullptr, 1, A(87)},
      {"none left, posture 1, no timer", 0, 0, 1, 0, 0, 0, nullptr, 1, A(121)},
      {"below none left, posture 1", 0, 0, 1, 0, -1, 0, nullptr, 1, A(124)},
      {"none left, posture 0", 0, 0, 0, 0, 0, 0, nullptr, 1, A(124)},
      {"hit points, hit from behind: the backward fall", 0, 0, 5, 0, 1, 0, nullptr, -1, A(125)},
      {"hit points, hit across: the forward fall", 0, 0, 5, 0, 1, 0, nullptr, 0, A(124)},
      {"none left, posture 0, hit from behind", 0, 0, 0, 0, 0, 0, nullptr, -1, A(125)},
      {"mode 1, hit points, hit from behind", 1, 0, 5, 0, 5, 0, nullptr, -1, A(125)},
      {"none left, posture 4", 0, 0, 4, 0, 0, 0, nullptr, 1, -1},
      {"state 6 without a counter", 0, 6, 0, 3, 5, 0, nullptr, 1, -1},
      {"posture 9 not held", 0, 0, 9, 3, 5, 0, nullptr, 1, -1},
      {"state 7 not held", 0, 7, 0, 3, 5, 0, nullptr, 1, -1},
  };
  // Each case with the two directions along x, then y, then z: every axis
  // counts in the ahead/behind test.
  const V axes[] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
  for (const V& axis : axes)
    for (const Case& c : cases) {
      SCOPED_TRACE(testing::Message() << c.what << " along " << axis.x << axis.y << axis.z);
      Set(SandManVar::i_HurtType, c.mode);
      Set(SandManVar::i_HurtReaction, c.state);
      Set(SandManVar::i_SpecialState, c.posture);
      Set(SandManVar::i_Life, c.damage);
      Set(SandManVar::i_LifeReserve, c.hp);
      Set(SandManVar::i_HurtDirection, c.side);
      SetO(SandManVar::o_Target, c.target);
      SetV(SandManVar::v_Sight, V{c.facing * axis.x, c.facing * axis.y, c.facing * axis.z});
      SetV(SandManVar::v_FromTargetDir, axis);
      i32 a = 7;
      SandMan_fn_ChooseHurtAction(actor_, &a);
      EXPECT_EQ(a, c.expect);
    }
}

// The reactions of the held and countering states, the threshold, the
// repeated reaction 88 and the reaction timer.
TEST_F(SandMan, HurtReactionOfHeldAndCounteringActors) {
  OBJ_tdst_GameObject* main = Loose();
  OBJ_gpst_MainActor = main;
  auto Choose = [&]() {
    i32 a = 7;
    SandMan_fn_ChooseHurtAction(actor_, &a);
    return a;
  };
  // The counter of state 6 needs a reserve of at least 1 and posture 0 or 1.
  Set(SandManVar::i_HurtReaction, 6);
  Set(SandManVar::b_Flag5064, 1);
  for (const auto& [reserve, posture, expect] : {std::tuple{0, 0, -1}, {-3, 0, -1}, {1, 0, A(95)}, {4, 1, A(95)},
                                                 {1, 2, -1}}) {
    SCOPED_TRACE(testing::Message() << "reserve " << reserve << " posture " << posture);
    Set(SandManVar::i_LifeReserve, reserve);
    Set(SandManVar::i_SpecialState, posture);
    EXPECT_EQ(Choose(), expect);
  }
  Set(SandManVar::b_Flag5064, 0);
  EXPECT_EQ(Choose(), -1);
  Set(SandManVar::i_LifeReserve, 0);
  Set(SandManVar::i_HurtReaction, 0);
  Set(SandManVar::i_SpecialState, 9);
  Set(SandManVar::b_Flag1956, 1);
  SetO(SandManVar::o_Attacker, Loose());
  EXPECT_EQ(Choose(), -1);
  SetO(SandManVar::o_Attacker, main);
  EXPECT_EQ(Choose(), A(74));
  Set(SandManVar::i_SpecialState, 0);
  Set(SandManVar::i_HurtReaction, 7);
  EXPECT_EQ(Choose(), -1);
  Set(SandManVar::b_FastForward, 1);
  EXPECT_EQ(Choose(), A(76));
  // A damaging hurt past the guard threshold: a broken guard, or as many
  // engagements as the soldier guards after (a positive count), outside
  // reaction state 3; else the damage reaction (24: from ahead of a target).
  Set(SandManVar::i_Life, 2);
  SetO(SandManVar::o_Target, Loose());
  SetV(SandManVar::v_FromTargetDir, V{1, 0, 0});
  SetV(SandManVar::v_Sight, V{1, 0, 0});
  const struct {
    i32 broken, after, engaged, state, expect;
  } guard[] = {{0, 0, 0, 0, A(24)}, {0, 0, 5, 0, A(24)}, {0, 2, 1, 0, A(24)}, {0, 2, 2, 0, A(126)},
               {0, 2, 3, 0, A(126)}, {0, 1, 1, 0, A(126)}, {0, 2, 2, 3, A(24)}, {1, 0, 0, 3, A(126)},
               {0, -1, 0, 0, A(24)}};
  for (const auto& g : guard) {
    SCOPED_TRACE(testing::Message() << g.broken << " " << g.after << " " << g.engaged << " " << g.state);
    Set(SandManVar::b_GuardBroken, g.broken);
    Set(SandManVar::i_GuardAfterEngages, g.after);
    Set(SandManVar::i_EngageCount, g.engaged);
    Set(SandManVar::i_HurtReaction, g.state);
    EXPECT_EQ(Choose(), g.expect);
  }
  Set(SandManVar::b_GuardBroken, 0);
  SetO(SandManVar::o_Target, nullptr);
  Set(SandManVar::i_Life, 0);
  Set(SandManVar::i_HurtReaction, 3);
  Set(SandManVar::i_Action, 0x30000 | 87);
  EXPECT_EQ(Choose(), A(88));
  Set(SandManVar::i_Action, 88);
  EXPECT_EQ(Choose(), A(88));
  Set(SandManVar::i_HurtReaction, 0);
  Set(SandManVar::i_SpecialState, 1);
  SetF(SandManVar::f_Disintegrate, 0.5f);
  EXPECT_EQ(Choose(), A(124));
}

// A hurt or locked action that plays is kept whatever else is set; then the
// pending quick turn (its action only with bit 0x2000), the fall, the jump
// and the dodge move decide, in that order.
TEST_F(SandMan, NextActionInOrderOfTheTests) {
  auto Best = [&]() {
    i32 a = 7;
    SandMan_fn_GetBestAction(actor_, &a);
    return a;
  };
  for (i32 n : {39, 7, 4}) SandMan_fn_RegisterActionWord(actor_, 0x04080000 | n);
  Set(SandManVar::b_CanLeap, 1);
  Set(SandManVar::i_StateFlags, 0x4000 | 0x800000 | 0x400000);
  Set(SandManVar::b_LinkDirect, 1);
  Set(SandManVar::b_DodgeMove, 1);
  for (i32 code : {23, 24, 27, 28, 25, 46, 84, 96, 122}) {
    Set(SandManVar::i_Action, 0x70000 | code);
    EXPECT_EQ(Best(), 0x70000 | code) << code;
  }
  Set(SandManVar::i_Action, 0x70000 | 26);
  calls_.Clear();
  EXPECT_EQ(Best(), -1);
  EXPECT_EQ(calls_.Named("AI_ModelErrorReport").back(), "AI_ModelErrorReport AI Error: Undefine Action needed");
  Set(SandManVar::i_StateFlags, 0x2000 | 0x800000 | 0x400000);
  EXPECT_EQ(Best(), 0x04080000 | 39);
  Set(SandManVar::i_StateFlags, 0x800000 | 0x400000);
  EXPECT_EQ(Best(), 0x04080000 | 7);
  Set(SandManVar::i_StateFlags, 0x400000);
  EXPECT_EQ(Best(), 0x04080000 | 4);
  Set(SandManVar::i_StateFlags, 0);
  EXPECT_EQ(Best(), A(19));
  Set(SandManVar::b_DodgeRight, 1);
  EXPECT_EQ(Best(), A(21));
  Set(SandManVar::b_DodgeLeft, 1);
  EXPECT_EQ(Best(), A(20));
}

}  // namespace

}  // namespace sand_man_test
