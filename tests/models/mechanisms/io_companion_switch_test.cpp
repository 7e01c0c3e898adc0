// The companion switch in the runtime: its registration with the hub under
// its key while the level runs the hub, the listeners told its key once it
// is used, and its removal that makes the companion let go of it.
#include "ai/library/ai_control.h"
#include "engine/obj/obj.h"
#include "models/mechanisms/io_world.h"
#include "models/mechanisms/io_companion_switch/io_companion_switch.h"

namespace io_companion_switch_test {

namespace {

using iotest::Strings;
using iotest::W;

constexpr u32 kRegister = 0x0A0004FEu, kRemove = 0x3200288Cu;
constexpr i32 kKey = 42;

class CompanionSwitch : public iotest::IoWorld {
 protected:
  void SetUp() override {
    IoWorld::SetUp();
    savedSpecial_ = OBJ_gpst_SpecialActor;
    OBJ_gpst_SpecialActor = nullptr;
  }
  void TearDown() override {
    OBJ_gpst_SpecialActor = savedSpecial_;
    IoWorld::TearDown();
  }
  void LoadSwitch(i32 hubEnabled) {
    LoadIo(IOCOMPSWITCH_gst_Model, {{"mi_SwitchKey", {kKey}}},
           {{kRegister, MOD_Native<IO_CompanionSwitch_fn_Register>},
            {kRemove, MOD_Native<IO_CompanionSwitch_fn_Remove>}},
           {kRegister, 0, 0, 0, 0}, hubEnabled);
    switch_ = hero_;
    Unmark(switch_);
    Step();
  }
  OBJ_tdst_GameObject* Lookup() {
    OBJ_tdst_GameObject* o = nullptr;
    IO_ListenerHub_LookupKey(hub_, &o, kKey);
    return o;
  }
  void Remove() {
    AI_gpst_CurrentGameObject = switch_;
    AI_gpst_CurrentInstance = Instance();
    IO_CompanionSwitch_fn_Remove();
  }

  OBJ_tdst_GameObject* savedSpecial_ = nullptr;
  OBJ_tdst_GameObject* switch_ = nullptr;
};

// With the hub on: registered as type 13 under its key, the track ended;
// removed, it leaves both tables and the companion drops it.
TEST_F(CompanionSwitch, RegistersWithTheHubAndLeavesItWhenRemoved) {
  LoadSwitch(1);
  EXPECT_EQ(Registry(), (std::vector<std::pair<u32, i32>>{{plat::PtrToWord(switch_), 13}}));
  EXPECT_EQ(Lookup(), switch_);
  EXPECT_EQ(Instance()->apst_Tracks[0].get(), nullptr);
  OBJ_tdst_GameObject* companion = Thing();
  OBJ_gpst_SpecialActor = companion;
  calls_.Clear();
  Remove();
  EXPECT_TRUE(Registry().empty());
  EXPECT_EQ(Lookup(), nullptr);
  EXPECT_EQ(calls_.Named("Selun_DropObject"), Strings{"Selun_DropObject " + W(companion) + " " + W(switch_)});
}

// With the hub off nothing is registered; without a companion the removal
// drops nothing.
TEST_F(CompanionSwitch, WithoutTheHubNothingIsRegistered) {
  LoadSwitch(0);
  EXPECT_TRUE(Registry().empty());
  EXPECT_EQ(Lookup(), nullptr);
  calls_.Clear();
  Remove();
  EXPECT_TRUE(calls_.Named("Selun_DropObject").empty());
}

// Used: the hub's listeners hear 2/352 with the switch's key, from it.
TEST_F(CompanionSwitch, TheListenersHearItsKey) {
  LoadSwitch(1);
  OBJ_tdst_GameObject* listener = Thing();
  IO_ListenerHub_AddListener(hub_, listener);
  IO_CompanionSwitch_NotifyListeners(switch_);
  const std::vector<AI_tdst_Message> got = Box(listener);
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].i_Id, 2);
  EXPECT_EQ(got[0].i_Type, 352);
  EXPECT_EQ(got[0].i_Value, kKey);
  EXPECT_EQ(got[0].pst_Sender.get(), switch_);
}

}  // namespace

}  // namespace io_companion_switch_test
