// The event track player in the runtime: one play over objects with their
// own tracks, the wait on tracks 0 and 1 only, the messages that end the
// reading for the frame, the saved state and a player loaded as played, and
// the removal request run through the interpreter.
#include "ai/library/ai_control.h"
#include "ai/library/ai_fact.h"
#include "base/memory/allocator.h"
#include "engine/eve/eve.h"
#include "engine/obj/obj.h"
#include "models/mechanisms/io_world.h"
#include "models/mechanisms/io_event_track_player/io_event_track_player.h"

namespace io_event_track_player_test {

namespace {

using iotest::Strings;
using iotest::U;

constexpr u32 kInit = 0x01000010u, kRestore = 0x01000011u, kListen = 0x01000012u, kPlay = 0x01000022u;
constexpr i32 kOwner = 0xE31;

// Runs of the removal function, which the data gives.
int g_removals = 0;
int Removal() {
  ++g_removals;
  return MOD_C_Keep;
}

class Player : public iotest::IoWorld {
 protected:
  void TearDown() override {
    for (OBJ_tdst_GameObject* o : animated_) o->pst_Behaviour->pst_Events = nullptr;
    IoWorld::TearDown();
  }
  // A stored word is in the owner key's record before the restore runs.
  void LoadPlayer(std::map<std::string, std::vector<u32>> initial = {}, i32 stored = 0) {
    initial.try_emplace("mk_owner", std::vector<u32>{U(kOwner)});
    initial.try_emplace("mi_PlayState", std::vector<u32>{6});
    initial.try_emplace("mi_SavedState", std::vector<u32>{6});
    LoadIo(IOEVEPLAYER_gst_Model, initial,
           {{kInit, MOD_Native<IO_EventTrackPlayer_fn_Init>},
            {kRestore, MOD_Native<IO_EventTrackPlayer_fn_Restore>},
            {kListen, MOD_Native<IO_EventTrackPlayer_fn_Listen>},
            {kPlay, MOD_Native<IO_EventTrackPlayer_fn_Play>},
            {IOEVEPLAYER_C_RemovalFunction, MOD_Native<Removal>}},
           {kInit, kRestore, 0, 0, 0});
    player_ = hero_;
    Unmark(player_);
    animated_.clear();
    for (i32 i = 0; i < 2; ++i) {
      animated_.push_back(Animated());
      MOD_SetObjectWord(Buf(), IOEVEPLAYER_C_Animated + 4 + 4 * static_cast<u32>(2 * i),
                        plat::PtrToWord(animated_.back()));
    }
    if (stored) {
      MOD_ProcFrame frame(player_);
      AI_EvalFunc_FACTAttach_C(static_cast<u32>(kOwner));
      AI_EvalFunc_FACTSetInteger_C(stored);
    }
    Step();
    Instance()->apst_Tracks[1] = static_cast<AI_tdst_Function*>(nullptr);  // the start runs once
  }
  // An object with three event tracks of one event each.
  OBJ_tdst_GameObject* Animated() {
    OBJ_tdst_GameObject* o = Thing();
    auto* events = static_cast<EVE_tdst_ObjectEvents*>(MEM_AllocZeroed(sizeof(EVE_tdst_ObjectEvents)));
    auto* list = static_cast<EVE_tdst_ListTracks*>(MEM_AllocZeroed(sizeof(EVE_tdst_ListTracks)));
    auto* tracks = static_cast<EVE_tdst_Track*>(MEM_AllocZeroed(3 * sizeof(EVE_tdst_Track)));
    for (int k = 0; k < 3; ++k) {
      auto* event = static_cast<EVE_tdst_Event*>(MEM_AllocZeroed(sizeof(EVE_tdst_Event)));
      event->uw_NumFrames = 60;
      tracks[k].dst_Event = event;
      tracks[k].uw_NbEvents = 1;
    }
    list->dst_Track = tracks;
    list->uw_NbTracks = 3;
    events->pst_ListTracks = list;
    events->pst_States = static_cast<EVE_tdst_TrackState*>(MEM_AllocZeroed(3 * sizeof(EVE_tdst_TrackState)));
    events->uw_NbStates = 3;
    o->pst_Behaviour->pst_Events = events;
    return o;
  }
  static EVE_tdst_TrackState& StateOf(OBJ_tdst_GameObject* o, int k) {
    return o->pst_Behaviour->pst_Events.get()->pst_States.get()[k];
  }
  static bool Running(OBJ_tdst_GameObject* o, int k) { return (StateOf(o, k).uw_Flags & EVE_C_State_Running) != 0; }
  static void Stop(OBJ_tdst_GameObject* o, int k) { StateOf(o, k).uw_Flags &= ~EVE_C_State_Running; }
  i32 Int(u32 at) { return MOD_GetInt(Buf(), at); }
  AI_tdst_Function* Track(i32 t) { return Instance()->apst_Tracks[t].get(); }
  i32 Saved() {
    MOD_ProcFrame frame(player_);
    if (AI_EvalFunc_FACTFind_C(static_cast<u32>(kOwner)) && AI_EvalFunc_FACTHas_C(0x20))
      return AI_EvalFunc_FACTGetInteger_C();
    return -1;
  }

  OBJ_tdst_GameObject* player_ = nullptr;
  std::vector<OBJ_tdst_GameObject*> animated_;
};

// On: every track of the first object, tracks 0 and 1 of the second (its
// flag) start; the player waits for all of them but not for the second
// object's track 2; then it is played, sends its end message to itself and
// is saved as 8.
TEST_F(Player, PlaysOnceAndWaitsOnlyForTheFlaggedTracks) {
  LoadPlayer({{"ai_TwoTracksOnly", {0, 0, 1, 0, 0}}, {"ai_EndSlots", {1, 0}}});
  EXPECT_EQ(Track(0), Function(kListen));
  Send(player_, 110, 0);
  Step();
  EXPECT_EQ(Track(2), Function(kPlay));
  Step();
  OBJ_tdst_GameObject* all = animated_[0];
  OBJ_tdst_GameObject* two = animated_[1];
  EXPECT_TRUE(Running(all, 0) && Running(all, 1) && Running(all, 2));
  EXPECT_TRUE(Running(two, 0) && Running(two, 1));
  EXPECT_FALSE(Running(two, 2));
  EXPECT_EQ(Int(IOEVEPLAYER_C_PlayState), 16);
  // The second object's other track runs on and is not waited for.
  StateOf(two, 2).uw_Flags |= EVE_C_State_Running;
  for (int k = 0; k < 3; ++k) Stop(all, k);
  // Each of the two waited tracks holds the play alone.
  Stop(two, 0);
  Step();
  EXPECT_EQ(Int(IOEVEPLAYER_C_PlayState), 16);
  StateOf(two, 0).uw_Flags |= EVE_C_State_Running;
  Stop(two, 1);
  Step();
  EXPECT_EQ(Int(IOEVEPLAYER_C_PlayState), 16);
  Stop(two, 0);
  Step();
  EXPECT_EQ(Int(IOEVEPLAYER_C_PlayState), 8);
  EXPECT_EQ(Int(IOEVEPLAYER_C_SavedState), 8);
  EXPECT_EQ(Track(2), nullptr);
  // The end message, from the player to itself, is read and ignored.
  ASSERT_EQ(AI_MessageBoxOf(player_)->i_Count, 1);
  EXPECT_EQ(AI_MessageBoxOf(player_)->ast_Messages[0].i_Id, 110);
  EXPECT_EQ(AI_MessageBoxOf(player_)->ast_Messages[0].pst_Sender.get(), player_);
  Send(player_, 7, 1);
  Step();
  EXPECT_EQ(Track(2), nullptr);
  EXPECT_EQ(Saved(), 8);
}

// An on message while playing: only the diagnostic; the play goes on.
TEST_F(Player, AnOnMessageWhilePlayingOnlyReports) {
  LoadPlayer();
  Send(player_, 2, 206);
  Step();
  Step();
  ASSERT_EQ(Int(IOEVEPLAYER_C_PlayState), 16);
  calls_.Clear();
  Send(player_, 110, 0);
  Step();
  EXPECT_EQ(calls_.Named("AIC_ReportError IO_EventTrackPlayer_fn_Listen").size(), 1u);
  EXPECT_EQ(Track(2), Function(kPlay));
  EXPECT_EQ(Int(IOEVEPLAYER_C_PlayState), 16);
}

// 111 or 2/207 ends the reading: the messages that came before it wait.
TEST_F(Player, AnOffMessageEndsTheReadingForTheFrame) {
  for (i32 type : {0, 207}) {
    SCOPED_TRACE(type);
    LoadPlayer();
    Send(player_, 110, 0);
    Send(player_, type == 0 ? 111 : 2, type);
    Step();
    EXPECT_EQ(Track(2), nullptr);
    EXPECT_EQ(AI_MessageBoxOf(player_)->i_Count, 1);
    Step();
    EXPECT_EQ(Track(2), Function(kPlay));
  }
}

// A player loaded as played no longer listens; a saved 6 or a word it does
// not know leaves it ready; with no key the save only reports.
TEST_F(Player, TheSavedStateDecidesWhetherItListens) {
  struct Case {
    i32 saved;
    bool listens;
    i32 state;
  } cases[] = {{8, false, 8}, {6, true, 6}, {12, true, 6}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.saved);
    AI_FactoryReset(1);
    LoadPlayer({}, c.saved);
    EXPECT_EQ(Int(IOEVEPLAYER_C_SavedState), c.state);
    EXPECT_EQ(Track(0) == Function(kListen), c.listens);
  }
  AI_FactoryReset(1);
  LoadPlayer({{"mk_owner", {U(-1)}}});
  calls_.Clear();
  Send(player_, 7, 1);
  Step();
  EXPECT_EQ(calls_.Named("AIC_ReportError IO_EventTrackPlayer_fn_Listen").size(), 1u);
  EXPECT_EQ(Saved(), -1);
}

// 7/5: the diagnostic, then the model's removal function through the
// interpreter.
TEST_F(Player, ARemovalRequestRunsTheModelsFunction) {
  LoadPlayer();
  g_removals = 0;
  calls_.Clear();
  Send(player_, 110, 0);
  Send(player_, 7, 5);
  Step();
  EXPECT_EQ(g_removals, 1);
  EXPECT_EQ(calls_.Named("AIC_ReportError IO_EventTrackPlayer_fn_Listen").size(), 1u);
}

}  // namespace

}  // namespace io_event_track_player_test
