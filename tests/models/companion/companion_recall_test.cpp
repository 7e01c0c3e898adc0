// A mechanism sends the companion back to the hero.
#include "models/companion/companion_world.h"
#include "models/companion/companion_recall/companion_recall.h"

namespace companion_recall_test {

namespace {

using companiontest::Strings;
using companiontest::W;

// The instance file names the model and the model file names the variable file, so the three keys
// form a chain and each must be distinct.
constexpr u32 kMechVars = 0x6E124101u, kMechModel = 0x6E124102u, kMechInstance = 0x6E124103u;

class CompanionRecall : public companiontest::CompanionWorld {
 protected:
  void SetUp() override {
    CompanionWorld::SetUp();
    auto earlier = extraWriter_;
    // The writer installed by the base SetUp is captured by value and run first. Without that call
    // the order, hero and trigger files would be missing when LoadCompanion asks for their
    // instances.
    extraWriter_ = [earlier](bigtool::BigFileBuilder& b) {
      earlier(b);
      aitool::Vars v;
      std::string error;
      EXPECT_TRUE(aitool::LayoutVars(aitool::ModelLayout(COMPANIONRECALL_gst_Model), &v, &error)) << error;
      b.AddFile(kMechVars, aitool::VarsFile(v));
      b.AddFile(kMechModel, aitool::ModelFile({{kMechVars, ".ova"}}));
      b.AddFile(kMechInstance, aitool::InstanceFile(kMechModel, 0));
    };
    // The extended writer has to be in place before the load, because the next line makes an
    // object from the mechanism's instance file.
    LoadCompanion();
    mechanism_ = Object(OwnInstance(kMechInstance));
  }
  OBJ_tdst_GameObject* mechanism_ = nullptr;
};

TEST_F(CompanionRecall, TheCompanionIsReleasedSetsHerSwitchAndFollowsTheHero) {
  MOD_SetObjectWord(VarsOf(mechanism_), COMPANIONRECALL_C_Companion, plat::PtrToWord(companion_));
  // She is busy with an order and her switch is off.
  SetRef(SelunVar::mo_Orders, orders_[0]);
  MOD_SetInt(VarsOf(orders_[0]), SelunOrderVar::i_OrderPriority, 3);
  SetInt(SelunVar::mi_CombatEnabled, 0);
  SetRef(SelunVar::mo_Leader, nullptr);
  // The log is emptied after the setup. The checks below compare whole lists, so a second release
  // or a second follow would fail them too.
  calls_.Clear();
  Companion_RecallToHero(mechanism_);
  EXPECT_EQ(Int(SelunVar::mi_CombatEnabled), 1);
  EXPECT_EQ(Word(SelunVar::mo_Orders), 0u);
  EXPECT_EQ(Word(SelunVar::mo_Leader), plat::PtrToWord(player_));
  const std::string c = W(companion_);
  EXPECT_EQ(calls_.Named("Selun_ReleaseInteraction"), Strings{"Selun_ReleaseInteraction " + c + " 0"});
  EXPECT_EQ(calls_.Named("Selun_SetCombatEnabled"), Strings{"Selun_SetCombatEnabled " + c + " 1"});
  EXPECT_EQ(calls_.Named("Selun_FollowHero"), Strings{"Selun_FollowHero " + c});
}

// The mechanism's companion variable is left as loaded, and the switch is set to 0 first so that a
// change would show.
TEST_F(CompanionRecall, AMechanismWithoutACompanionChangesNothing) {
  SetInt(SelunVar::mi_CombatEnabled, 0);
  calls_.Clear();
  Companion_RecallToHero(mechanism_);
  EXPECT_EQ(Int(SelunVar::mi_CombatEnabled), 0);
}

}  // namespace

}  // namespace companion_recall_test
