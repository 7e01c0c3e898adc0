// Dialogue sequencer 02: its one line once per game, across its own store
// and restore, and its registration with the listener hub alone.
#include "dialogue_sequencer_world.h"
#include "models/dialogue_sequencer_02/dialogue_sequencer_02.h"

namespace dialogue_sequencer_02_test {

namespace {

using dlgtest::Strings;
using dlgtest::W;

const dlgtest::Routines k02 = {0x8A0003F5u,
                               0,
                               0x8A0003F7u,
                               0x8A0003F6u,
                               0x64008E70u,
                               {{0x8A0003F5u, MOD_Native<DialogueSequencer_02_HandleMessages>},
                                {0x8A0003F6u, MOD_Native<DialogueSequencer_02_Shutdown>},
                                {0x8A0003F7u, MOD_Native<DialogueSequencer_02_StartUp>},
                                {0x64008E70u, MOD_Native<DialogueSequencer_02_Store>}}};

class Sequencer02 : public dlgtest::SequencerWorld {
 protected:
  u32 ManagerListener() {
    return static_cast<u32>(
        MOD_GetInt(SectorManager_Vars(manager_->pst_Behaviour->pst_AIInstance), SECTORMANAGER_C_Listeners));
  }
};

TEST_F(Sequencer02, TheLineOncePerGame) {
  Start(DLGSEQ02_gst_Model, k02);
  EXPECT_EQ(MOD_GetInt(State(), 232), 2);
  Play({{-1, 350, 200, {}},
        {-1, 352, 201, {}},
        {-1, 352, 199, {}},
        {-1, 352, 200, {S(20101, 2, "1.5")}},
        {-1, 352, 200, {}}});
  EXPECT_EQ(Int(DLGSEQ02_C_OneShot), 1);
  EXPECT_EQ(StoryBits(), 1 << 4);
  Send(seq_, 7, 1);
  Step();
  // A new load keeps the received bit; the story bit of a loaded game alone
  // keeps the line silent.
  Start(DLGSEQ02_gst_Model, k02);
  EXPECT_EQ(Int(DLGSEQ02_C_OneShot), 1);
  MOD_SetInt(State(), 148, 1 << 4);
  Play({{-1, 352, 200, {}}});
}

// The start-up joins the listener hub only, the shutdown leaves it and
// stores.
TEST_F(Sequencer02, RegistersWithTheHubOnly) {
  for (i32 hub : {0, 1}) {
    SCOPED_TRACE(hub);
    AI_FactoryReset(1);
    LoadSequencer(DLGSEQ02_gst_Model, k02, {k02.startUp, 0, 0, 0, 0}, {}, 1, hub);
    calls_.Clear();
    Step();
    EXPECT_EQ(calls_.Named("IO_ListenerHub_AddListener").size(), static_cast<size_t>(hub));
    EXPECT_EQ(ManagerListener(), 0u);
    SetTrack(0, k02.shutdown);
    calls_.Clear();
    Step();
    EXPECT_EQ(calls_.Named("IO_ListenerHub_RemoveListener").size(), static_cast<size_t>(hub));
  }
}

}  // namespace

}  // namespace dialogue_sequencer_02_test
