// Stopping playing sounds and the queries on sounds and events.
#include <gtest/gtest.h>

#include "play_fixture.h"
#include "sound/snd/snd_bank.h"
#include "sound/snd/snd_stop.h"
#include "sound/snd/snd_type.h"
#include "base/tab/table.h"
#include "engine/obj/obj.h"
#include "engine/world/world.h"
#include "platform/p32.h"
#include "sound/sndi/sndi.h"

namespace stop_test {

namespace {

using sndtest::PlayTest;
using sndtest::SilenceBankOf;

constexpr u32 kLong = 0x1000;   // event 0: Play of a 10 s silence, b_FadeOnStop 0
constexpr u32 kShort = 0x1001;  // event 1: Play of a 0.03 s silence
constexpr u32 kFaded = 0x20;    // event 2: Play of the 10 s silence, b_FadeOnStop 1

// The detour through i32 keeps negative values defined: casting a negative double straight to u32
// is undefined behaviour, while i32 to u32 keeps the two's complement bits an event word needs.
constexpr u32 R(double v) { return static_cast<u32>(static_cast<i32>(v * tools::kSndOne)); }

// Fixture whose bank holds two silences and three events that play them. A test calls Setup first,
// starts sounds with Play and then drives time with After, since nothing here waits for real time
// to pass.
class Stop : public PlayTest {
 protected:
  // The fading event goes in right after the two that come with the silences, so it has index 2
  // and the first event of more has index 3. Stop and StopNGo events name their targets by these
  // indices, so the order must stay as it is.
  void Setup(const std::vector<tools::SndEvent>& more = {}) {
    tools::SndBankDef b = SilenceBankOf({10.0, 0.03});
    tools::SndEvent faded = tools::PlayEvent(kFaded, 0);
    faded[13] = 1;
    b.events.push_back(faded);
    for (const tools::SndEvent& e : more) b.events.push_back(e);
    Load(b);
  }
  // Builds an event of any kind and overwrites the listed words by index; words not listed keep
  // what EventOf gave them.
  static tools::SndEvent Kind(u32 id, u32 kind, std::initializer_list<std::pair<u32, u32>> words) {
    tools::SndEvent e = tools::EventOf(id, kind);
    for (auto [w, v] : words) e[w] = v;
    return e;
  }
  // Moves the clock on and runs the step.
  static void After(double seconds) {
    // The clock moves before the step, so that the step already sees the new time.
    Advance(seconds);
    Step();
  }
};

// The earlier of the two ends wins. In the first case 1 s of the 2 s fade is left, so the 0.5 s
// stop brings the end forward. In the second 0.5 s is left, so a 3 s stop changes nothing. Checks
// at 0.4 s and 0.6 s bracket the expected end in both.
TEST_F(Stop, AStopShortensARunningFadeOutButNeverLengthensIt) {
  Setup();
  struct Case {
    float first, wait, second;
    double stillAt, goneAt;  // seconds after the second stop
  } cases[] = {
      {2.0f, 1.0f, 0.5f, 0.4, 0.6},  // ends 0.5 s after the second stop
      {1.0f, 0.5f, 3.0f, 0.4, 0.6},  // keeps its end 0.5 s later
      {1.0f, 0.0f, 0.0f, -1, 0},     // time 0: gone at once
  };
  for (const Case& c : cases) {
    const i32 id = Play(kLong);
    SND_fn_vStopSound(id, c.first, 0);
    After(c.wait);
    SND_fn_vStopSound(id, c.second, 0);
    // A negative stillAt skips both waits, so the sound must be gone as soon as the second stop
    // returns, with no step in between.
    if (c.stillAt >= 0) {
      After(c.stillAt);
      EXPECT_EQ(SND_fn_bIsPlaying(id), 1) << c.first << " " << c.second;
      After(c.goneAt - c.stillAt);
    }
    EXPECT_EQ(SND_fn_bIsPlaying(id), 0) << c.first << " " << c.second;
  }
  EXPECT_EQ(SND_fn_ulPlayingSoundCount(), 0u);
}

TEST_F(Stop, AFadeOutLowersTheVolumeAlongItsCurve) {
  Setup();
  const i32 id = Play(kLong);
  Step();
  EXPECT_EQ(Last(id)->r_Volume, 0);
  SND_fn_vStopSound(id, 1.0f, 1);  // linear in decibels
  After(0.5);
  // The timer lives in the playing sound's record, so it has to be read while the fade still runs;
  // at 0.5 s of 1 s it does.
  const SndReal e = SND_fn_rGetCurrentTime(SND_fn_pFindPlayingSound(id)->st_FadeOut.h_Timer);
  EXPECT_NEAR(e, SND_C_One / 2, SND_C_One / 50);
  // The curve takes the fraction of the fade that is left, 1 - e, and not the time gone by. The
  // exact comparison relies on the timer reading here what it read in the step.
  EXPECT_EQ(Last(id)->r_Volume, SND_fn_rFadeCurve(SND_fn_rDivRealRealQuickSnd(SND_C_One - e, SND_C_One), 1));
  // This tells the curves apart: a fade linear in amplitude would be only about 6 dB down at half
  // time.
  EXPECT_LT(Last(id)->r_Volume, -40 * SND_C_One);
}

// Two sounds on different objects play when their bank is unloaded. Their records must go with it,
// because they point to events inside the bank.
TEST_F(Stop, UnloadingAPlayingEventFreesItsSounds) {
  Setup();
  const i32 id = Play(kLong);
  Play(kShort, 2);
  ASSERT_EQ(SND_fn_pGetLastEventOfType(type_), Event(kShort));
  SND_tdst_Event* shortEvent = Event(kShort);
  ASSERT_EQ(SND_fn_bUnloadBankSetAndWait("set"), 1);
  EXPECT_EQ(SND_fn_ulPlayingSoundCount(), 0u);
  EXPECT_EQ(SND_fn_bIsPlaying(id), 0);
  EXPECT_EQ(SND_fn_bIsPlaying(-1), 0);  // the id of a play that did not start
  EXPECT_TRUE(log_.Has(8, "WARNING: Event 0x1001 needed to be stopped because it is beign unloaded. The gamedata "
                          "should be modified so that never happens again."));
  // The type remembers its last event by pointer, so that memory has to be cleared as well or it
  // would outlive the bank.
  EXPECT_EQ(SND_fn_pGetLastEventOfType(type_), nullptr);
  (void)shortEvent;
}

// Runs each pair of pause state and way of stopping. Being marked as stopped and having a fade-out
// are separate: an unpaused sound is only marked and plays on, while a paused one stopped by the
// event gets a fade without the mark.
TEST_F(Stop, APausedSoundThatDoesNotFadeOnStop) {
  Setup({Kind(0x30, 2, {{2, 0}, {3, R(1.0)}})});  // Stop of event 0 with a 1 s fade
  struct Case {
    bool paused;
    bool byObject;  // else by the Stop event
    bool listed, stopped, fading;
  } cases[] = {
      {true, true, false, false, false},   // freed at once
      {true, false, true, false, true},    // the stop procedure: a fade-out
      {false, true, true, true, false},    // left to end by itself
      {false, false, true, true, false},
  };
  for (const Case& c : cases) {
    const i32 id = Play(kLong);
    if (c.paused) SND_fn_vPauseObjectSounds(1, type_);
    if (c.byObject) SND_fn_vStopObjectSounds(1, type_);
    else Play(0x30);
    // Looked up again after the stop, because in the first case the record is already freed and an
    // earlier pointer would dangle.
    SND_tdst_PlayingSound* s = SND_fn_pFindPlayingSound(id);
    ASSERT_EQ(s != nullptr, c.listed) << c.paused << c.byObject;
    if (s) {
      EXPECT_EQ(s->b_Stopped, c.stopped ? 1 : 0) << c.paused << c.byObject;
      EXPECT_EQ(s->st_FadeOut.h_Timer != SND_C_NoTimer, c.fading) << c.paused << c.byObject;
      // The sounds still listed would otherwise play on into the next case, where the pause and
      // stop calls work on the whole object.
      SND_fn_vStopSoundAtOnce(id);
    }
  }
}

// The StopNGo sound exists from the start but has no child until the sound it waits for has ended.
// The two waits add up to 1.1 s, just past the 1 s fade.
TEST_F(Stop, AWaitingStopNGoPlaysAfterTheFadeOut) {
  // StopNGo: stop event 2 (fading on stop) over 1 s, then play event 1.
  Setup({Kind(0x40, 4, {{2, 2}, {3, 1}, {4, R(1.0)}})});
  const i32 a = Play(kFaded);
  const i32 b = Play(0x40);
  SND_tdst_PlayingSound* s = SND_fn_pFindPlayingSound(b);
  ASSERT_NE(s, nullptr);
  ASSERT_NE(s->p_Wait, nullptr);
  EXPECT_EQ(s->p_Wait->l_PlayId, a);
  EXPECT_EQ(s->p_Child, nullptr);
  // Waiting counts as a play time of 0, distinct from the negative answers for ids that are not
  // playing.
  EXPECT_EQ(SND_fn_rGetPlayTime(b), 0.0f);
  After(0.5);
  EXPECT_EQ(SND_fn_bIsPlaying(a), 1);
  EXPECT_EQ(s->p_Child, nullptr);
  After(0.6);
  EXPECT_EQ(SND_fn_bIsPlaying(a), 0);
  ASSERT_NE(s->p_Child, nullptr);
  EXPECT_EQ(s->p_Child->p_Event, Event(kShort));
  // Only the sign is checked, since the child is a 0.03 s silence and its position depends on how
  // much has been mixed.
  EXPECT_GE(SND_fn_rGetPlayTime(b), 0.0f);
}

TEST_F(Stop, StoppingATypeResetsItsVolume) {
  Setup();
  SND_fn_vSetTypeVolume(type_, -6.0f);
  const i32 id = Play(kLong);
  SND_fn_vStopType(type_, 0.0f, 0);
  EXPECT_EQ(SND_fn_bIsPlaying(id), 0);
  EXPECT_EQ(SND_fn_fGetTypeVolume(type_), 0.0f);
  // Set again because StopType has just put it back to 0; without this the check after StopAll
  // would prove nothing.
  SND_fn_vSetTypeVolume(type_, -6.0f);
  SND_fn_vStopAll();
  EXPECT_EQ(SND_fn_fGetTypeVolume(type_), 0.0f);
}

// The negative play times differ on purpose: -1 is for the id of a play that did not start, -2 for
// an id that is not known. Events without a length of their own answer a duration of -1.
TEST_F(Stop, PlayTimeAndEventQueries) {
  Setup({Kind(0x50, 2, {}), Kind(0x51, 12, {})});
  EXPECT_EQ(SND_fn_rGetPlayTime(-1), -1.0f);
  EXPECT_EQ(SND_fn_rGetPlayTime(12345), -2.0f);
  struct Case {
    u32 event;
    float duration;
    i32 klass, looping;
  } cases[] = {{kLong, 10.0f, 2, 1}, {kShort, 0.03f, 2, 1}, {0x50, -1.0f, 3, 0}, {0x51, -1.0f, 1, 0}};
  for (const Case& c : cases) {
    EXPECT_NEAR(SND_fn_rGetEventDuration(Event(c.event)), c.duration, 1e-4) << std::hex << c.event;
    // No expected answer is 9, so a checked field still holding its preset 9 fails the test.
    SND_tdst_EventInfo info{SND_C_InfoClass | SND_C_InfoLooping, 9, 9, 9, 0};
    SND_fn_vGetEventInfo(Event(c.event), &info);
    EXPECT_EQ(info.l_Class, c.klass) << std::hex << c.event;
    EXPECT_EQ(info.l_Looping, c.looping) << std::hex << c.event;
    EXPECT_EQ(info.l_LoopState, 0);
  }
  EXPECT_TRUE(log_.Has(22, "Invalid sound event type."));
  // A resource of no known kind has no length.
  SND_tdst_ToolRes* res = SND_M_EventPtr<SND_tdst_ToolRes>(Event(kShort), 2);
  ASSERT_NE(res, nullptr);
  const i32 kind = res->l_Kind;
  // This changes the loaded bank in place, so the kind is saved before and put back right after
  // the query.
  res->l_Kind = 3;
  EXPECT_EQ(SND_fn_rGetEventDuration(Event(kShort)), -1.0f);
  res->l_Kind = kind;
  EXPECT_TRUE(log_.Has(24, ""));
  EXPECT_EQ(SND_fn_ulGetEventEditorId(Event(kLong)), kLong);
  EXPECT_EQ(SND_fn_ulGetEventEditorId(nullptr), 0xFFFFFFFFu);
}

// Raw storage with no object constructed in it; the test needs its address, from which the sound
// handle is made.
alignas(8) char g_object[64];

TEST_F(Stop, TheGameStopsTheSoundsOfARemovedObject) {
  Setup();
  auto* object = reinterpret_cast<OBJ_tdst_GameObject*>(g_object);
  const i32 handle = static_cast<i32>(plat::PtrToWord(object));
  SNDI_gl_TypeEffects = type_;
  const i32 mine = SND_fn_lPlayEventOnObject(handle, type_, Event(kFaded), 0);
  // On another object with the same type and event, so it shows that the stop is limited to the
  // removed object.
  const i32 other = Play(kFaded, 1);
  SND_fn_vSetObjectVolume(handle, type_, -4.0f);
  // Sound off: nothing happens.
  SNDI_StopObjectSounds(object, 2);
  EXPECT_EQ(SND_fn_bIsPlaying(mine), 1);
  // The sound switch and the effects type are globals shared with other tests, so both are put
  // back right after the call.
  SNDI_gb_SoundOn = 1;
  SNDI_StopObjectSounds(object, 2);
  SNDI_gb_SoundOn = 0;
  SNDI_gl_TypeEffects = -1;
  // The event fades on stop, yet the sound is gone without a step: this stop does not wait for a
  // fade.
  EXPECT_EQ(SND_fn_bIsPlaying(mine), 0);
  EXPECT_EQ(SND_fn_bIsPlaying(other), 1);
  EXPECT_EQ(SND_fn_fGetObjectVolume(handle, type_), 0.0f);
}

// An object that leaves the world, made not ready or removed, stops its
// voices and effects; the music is not the object's.
TEST_F(Stop, AnObjectLeavingTheWorldStopsItsVoicesAndEffectsButNotTheMusic) {
  Setup();
  // category points at the global that names the sound type of that category. The one test type
  // takes each role in turn, so only the role decides whether the sound stops.
  struct Case {
    const char* name;
    i32* category;
    i32 playingAfter;
  } cases[] = {
      {"voices", &SNDI_gl_TypeVoice, 0},
      {"effects", &SNDI_gl_TypeEffects, 0},
      {"music", &SNDI_gl_TypeMusic, 1},
  };
  for (const Case& c : cases) {
    for (const bool removed : {false, true}) {
      OBJ_tdst_GameObject* object = OBJ_GameObject_Create(OBJ_C_IdentityFlag_BaseObject);
      const u32 word = plat::PtrToWord(object);
      *c.category = type_;
      const i32 id = SND_fn_lPlayEventOnObject(static_cast<i32>(word), type_, Event(kFaded), 0);
      ASSERT_EQ(SND_fn_bIsPlaying(id), 1) << c.name;
      SNDI_gb_SoundOn = 1;
      if (removed) {
        OBJ_GameObject_Remove(object, 0);
      } else {
        // The world takes the objects to make unready as a table keyed by their pointer words,
        // here with a single entry.
        TAB_tdst_Table table{};
        TAB_KeyTable_Create(&table, 4, 1.0f);
        TAB_KeyTable_Add(&table, word, 0);
        WOR_UnreadyObjects(&table);
        TAB_Table_Destroy(&table);
      }
      SNDI_gb_SoundOn = 0;
      EXPECT_EQ(SND_fn_bIsPlaying(id), c.playingAfter) << c.name << (removed ? " removed" : " unready");
      // An object made unready still exists and must be removed here; in the other branch it is
      // already gone.
      if (!removed) OBJ_GameObject_Remove(object, 0);
      *c.category = -1;
      // The music is still playing at this point and would otherwise run on into the next round.
      SND_fn_vStopSound(id, 0.0f, 0);
    }
  }
}

}  // namespace

}  // namespace stop_test
