// The story world's dialogue, run in-process with the game's sound on
// (OpenAL Soft's null output, configured before any test of the program
// opens a device): the hero, walked by the pad, enters the
// first channel's sector and says its two lines in order, each heard as its
// sound event; walks through the checkpoint, which stores the scene, and
// into the second channel, whose line follows. Restarted at the
// checkpoint, the scene is the stored one: back in the first channel
// nothing is said again; the second channel, entered after the store,
// speaks again.
#include <gtest/gtest.h>

#include <vector>

#include "demo_story_run.h"
#include "models/level/dialogue_sequencer_14/dialogue_sequencer_14.h"
#include "sound/snd/snd_play.h"
#include "sound/sndi/sndi.h"
#include "support/game_sound.h"
#include "support/openal_config.h"

namespace demo_story_dialogue_test {

namespace {

// A wait for the next line: its delay, and a little more.
constexpr i32 kLineWait = 600;

class DemoStoryDialogue : public demotest::DemoStoryRun {
 protected:
  // Frames of the main loop with the sound upkeep that follows the game
  // step in it: the voice queue moves on, the sounds are synchronised. The
  // sound device plays on its own clock, not the frames': a line heard is
  // stopped at once (no fade), so that the queue goes on as when it has
  // played out.
  void Play(i32 n) {
    for (i32 i = 0; i < n; ++i) {
      Frames(1);
      CVoiceManager::GetInstance()->Update();
      SND_fn_vSynchroSound();
      for (i32 id : sound_->NewPlays()) {
        const u32 event = Event(id);
        played_.push_back(event);
        for (u32 line : tools::kDemoStoryVoiceEvents)
          if (event == line) SNDI_Stop(id, 0.0f);
      }
    }
  }
  template <class F>
  bool PlayUntil(i32 n, F done) {
    for (i32 i = 0; i < n; ++i) {
      if (done()) return true;
      Play(1);
    }
    return done();
  }
  // The editor id of the event a play id plays, 0 when gone.
  static u32 Event(i32 playId) {
    for (SND_tdst_PlayingSound* s = SND_fn_pFirstPlayingSound(); s; s = s->p_Next)
      if (s->l_PlayId == playId && s->p_Event) return s->p_Event->ul_EditorId;
    return 0;
  }
  // The voice lines heard so far, in order.
  std::vector<u32> Lines() const {
    std::vector<u32> lines;
    for (u32 e : played_)
      for (u32 line : tools::kDemoStoryVoiceEvents)
        if (e == line) lines.push_back(e);
    return lines;
  }
  bool Inside(u32 zone) const {
    const float* at = nullptr;
    for (int i = 0; i < 2; ++i)
      if (zone == tools::kDemoStoryChannels[i]) at = tools::kDemoStoryChannelAt[i];
    if (zone == tools::kDemoStoryCheckpoint) at = tools::kDemoStoryCheckpointAt;
    const float half = zone == tools::kDemoStoryCheckpoint ? tools::kDemoStoryCheckpointHalf[1]
                                                           : tools::kDemoStoryChannelHalf[1];
    return std::fabs(Position(hero_).y - at[1]) < half;
  }
  // The pad walks the hero along +Y (or -Y) until he is inside the zone,
  // then lets go.
  void WalkInto(u32 zone, float along) {
    ASSERT_TRUE(PlayUntil(600, [&] {
      Steer(0.0f, along, 0.6f);
      return Inside(zone);
    }));
    Stick(0.0f, 0.0f);
  }
  u32 Entered() const {
    OBJ_tdst_GameObject* d = Keyed(tools::kDemoStoryDialogue);
    return static_cast<u32>(MOD_GetInt(d->pst_Behaviour->pst_AIInstance->pc_VarsBuffer.get(), DLGSEQ14_C_Entered));
  }

  test::GameSound* sound_ = nullptr;
  std::vector<u32> played_;
};


constexpr u32 kFirst = tools::kDemoStoryBanks[0].lines[0], kSecond = tools::kDemoStoryBanks[0].lines[1],
              kThird = tools::kDemoStoryBanks[1].lines[0];

TEST_F(DemoStoryDialogue, LinesPlayInOrderAndTheSceneResumesFromTheCheckpoint) {
  test::GameSound sound;
  ASSERT_TRUE(sound.ok());
  sound_ = &sound;
  ASSERT_NO_FATAL_FAILURE(StartInTheStoryWorld());
  // The hold on the hero after the map change.
  Play(90);
  EXPECT_TRUE(Lines().empty());

  // The first channel: the hero's two lines, one after the other.
  ASSERT_NO_FATAL_FAILURE(WalkInto(tools::kDemoStoryChannels[0], 1.0f));
  ASSERT_TRUE(PlayUntil(kLineWait, [&] { return Lines().size() >= 2; }));
  EXPECT_EQ(Lines(), (std::vector<u32>{kFirst, kSecond}));
  EXPECT_EQ(Entered(), 1u);

  // Through the checkpoint (stored), into the second channel.
  ASSERT_NO_FATAL_FAILURE(WalkInto(tools::kDemoStoryCheckpoint, 1.0f));
  ASSERT_TRUE(PlayUntil(120, [&] { return State(0) == tools::kDemoStoryCheckpointId; }));
  ASSERT_NO_FATAL_FAILURE(WalkInto(tools::kDemoStoryChannels[1], 1.0f));
  ASSERT_TRUE(PlayUntil(kLineWait, [&] { return Lines().size() >= 3; }));
  EXPECT_EQ(Lines(), (std::vector<u32>{kFirst, kSecond, kThird}));
  EXPECT_EQ(Entered(), 3u);

  // Restarted at the checkpoint: the scene as stored there.
  Global_ReloadCurrentMap(Keyed(tools::kDemoGlobal));
  ASSERT_NO_FATAL_FAILURE(UntilInTheStoryWorld(tools::kDemoStoryCheckpointSpotAt));
  Play(90);
  EXPECT_EQ(Entered(), 1u);
  played_.clear();
  // Back into the first channel: nothing said again.
  ASSERT_NO_FATAL_FAILURE(WalkInto(tools::kDemoStoryChannels[0], -1.0f));
  Play(240);
  EXPECT_TRUE(Lines().empty());
  // The second channel, entered after the store: its line again.
  ASSERT_NO_FATAL_FAILURE(WalkInto(tools::kDemoStoryChannels[1], 1.0f));
  ASSERT_TRUE(PlayUntil(kLineWait, [&] { return !Lines().empty(); }));
  EXPECT_EQ(Lines(), (std::vector<u32>{kThird}));
}

}  // namespace

}  // namespace demo_story_dialogue_test
