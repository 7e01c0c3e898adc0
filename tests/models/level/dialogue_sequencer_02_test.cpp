// Dialogue sequencer 02: its one line once per game, across its own store
// and restore, and its registration with the listener hub alone.
#include "models/level/dialogue_sequencer_world.h"
#include "models/level/dialogue_sequencer_02/dialogue_sequencer_02.h"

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

// The story bit alone decides: set by anyone, it keeps the line silent even
// the first time; clear, the line is spoken even when a restored word says
// the one-shot came. The received bit is set either way.
TEST_F(Sequencer02, TheStoryBitAloneMarksTheLine) {
  struct Case {
    i32 story;
    u32 received;
    bool speaks;
  } cases[] = {{0, 0, true}, {1 << 4, 0, false}, {0, 1, true}, {1 << 4, 1, false}, {~(1 << 4), 0, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.story << " " << c.received);
    AI_FactoryReset(1);
    Start(DLGSEQ02_gst_Model, k02, {{"ul_OneShot", {c.received}}});
    MOD_SetInt(State(), 148, c.story);
    Play({{-1, 352, 200, c.speaks ? Strings{S(20101, 2, "1.5")} : Strings{}}});
    EXPECT_EQ(Int(DLGSEQ02_C_OneShot), 1);
    EXPECT_EQ(StoryBits(), c.story | (1 << 4));
  }
}

// The shutdown keeps the received word for the next load under the owner
// key; with owner key -1 nothing is kept. The game's story bit, kept by the
// game state across the sequencer's own unload, keeps the line from
// repeating.
TEST_F(Sequencer02, TheShutdownKeepsTheWordUnderItsOwnerKey) {
  for (u32 owner : {static_cast<u32>(dlgtest::kOwner), 0xFFFFFFFFu}) {
    SCOPED_TRACE(owner);
    AI_FactoryReset(1);
    Start(DLGSEQ02_gst_Model, k02, {{"ul_OwnerKey", {owner}}});
    Play({{-1, 352, 200, {S(20101, 2, "1.5")}}});
    const i32 story = StoryBits();
    ShutDown();
    Step();
    Start(DLGSEQ02_gst_Model, k02, {{"ul_OwnerKey", {owner}}});
    EXPECT_EQ(Int(DLGSEQ02_C_OneShot), owner == 0xFFFFFFFFu ? 0 : 1);
    MOD_SetInt(State(), 148, story);
    Play({{-1, 352, 200, {}}});
  }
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
