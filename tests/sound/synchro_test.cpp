// The per-frame step: sounds of objects that are gone, per-frame
// parameters, the extras, pausing and resuming, Switch re-evaluation,
// re-entrance, microphones and the object roll-off.
#include <gtest/gtest.h>

#include "play_fixture.h"
#include "sound/snd/snd_init.h"
#include "sound/snd/snd_res.h"
#include "sound/snd/snd_type.h"
#include "sound/tool/snd_micro.h"

namespace synchro_test {

namespace {

using sndtest::g_objects;
using sndtest::PlayTest;
using sndtest::SilenceBankOf;

constexpr u32 kLong = 0x1000;   // event 0: Play of a 10 s silence
constexpr u32 kShort = 0x1001;  // event 1: Play of a 0.03 s silence

// Gives the raw fixed-point word of v. Going through i32 keeps negative values defined; with one
// at 65536, as the expected values below take it, R(-2.0 / 65536) is the raw word -2.
constexpr u32 R(double v) { return static_cast<u32>(static_cast<i32>(v * tools::kSndOne)); }

// Fixture for tests that look at what each step hands to a voice. Last gives the latest parameters
// of a sound and Updates counts those handed on after the first, so a test can tell a step that
// refreshed a sound from one that left it alone.
class Synchro : public PlayTest {
 protected:
  // Events in more start at index 2, after the two silences. The bytes in extra go into the bank
  // next to the events, and the Switch test keeps its table there.
  void Setup(const std::vector<tools::SndEvent>& more = {}, const std::string& extra = {}) {
    tools::SndBankDef b = SilenceBankOf({10.0, 0.03});
    for (const tools::SndEvent& e : more) b.events.push_back(e);
    b.extra = extra;
    Load(b);
  }
  // Sets the listed words and then b_3D, in that order, so a value for word 19 in the list would
  // be overwritten.
  static tools::SndEvent Kind(u32 id, u32 kind, std::initializer_list<std::pair<u32, u32>> words) {
    tools::SndEvent e = tools::EventOf(id, kind);
    for (auto [w, v] : words) e[w] = v;
    e[19] = 1;  // b_3D
    return e;
  }
  static void After(double seconds) {
    Advance(seconds);
    Step();
  }
  // The voice hangs on the leaf of the chain: for a Switch or an extra that is the child's record
  // and not the one the play id names. Null means that no leaf exists at the moment.
  static const SND_tdst_ResVoice* Voice(i32 playId) {
    SND_tdst_PlayingSound* leaf = SND_fn_pLeafSoundSnd(SND_fn_pFindPlayingSound(playId));
    return leaf ? SND_fn_pstGetResVoice(leaf->h_Voice) : nullptr;
  }
};

// Packs each pair as eight bytes, the event id and then the value, in the byte order of the
// machine. The Switch table of two pairs thus takes 16 bytes.
std::string Pairs(std::initializer_list<std::pair<u32, i32>> pairs) {
  std::string s;
  for (auto [id, v] : pairs) {
    s.append(reinterpret_cast<const char*>(&id), 4);
    s.append(reinterpret_cast<const char*>(&v), 4);
  }
  return s;
}

// Once its object is gone a sound is no longer updated, but its record stays, with b_Alive at 0,
// until the voice ends. Freeing it earlier would lose track of a voice that is still sounding.
TEST_F(Synchro, ASoundOfAGoneObjectIsWatchedUntilItsVoiceEnds) {
  Setup();
  const i32 id = Play(kShort, 1);
  Step();
  EXPECT_EQ(Updates(id), 1u);
  g_objects[1].exists = 0;
  // Taken after the object is marked gone, so that one single callback for it in the next steps
  // would show.
  const i32 calls = g_objects[1].calls;
  Step();
  Step();
  EXPECT_EQ(Updates(id), 1u);
  EXPECT_EQ(g_objects[1].calls, calls);
  EXPECT_EQ(SND_fn_bIsPlaying(id), 1);
  EXPECT_EQ(SND_fn_pFindPlayingSound(id)->b_Alive, 0);
  // The voice ends (its resource voice goes).
  SND_fn_vStopResSnd(SND_fn_pFindPlayingSound(id)->h_Voice);
  // The record is freed by the step that finds the voice ended, not by the stopping of the voice
  // itself.
  Step();
  EXPECT_EQ(SND_fn_bIsPlaying(id), 0);
}

TEST_F(Synchro, ASoundNotPerFrameKeepsItsFirstParameters) {
  tools::SndEvent once = tools::PlayEvent(0x20, 0);
  once[14] = 0;  // b_PerFrame
  Setup({once});
  const i32 id = Play(0x20, 1);
  // Counted after Play, which itself asks the object for the first parameters; from here on the
  // number must stand still.
  const i32 calls = g_objects[1].calls;
  g_objects[1].position[0] = 5.0f;
  Step();
  Step();
  EXPECT_EQ(Updates(id), 0u);
  EXPECT_EQ(g_objects[1].calls, calls);
  // The object has moved to 5, but the sound keeps the position it was started with.
  EXPECT_EQ(Last(id)->st_Position.x, 0);
  EXPECT_EQ(SND_fn_bIsPlaying(id), 1);
  // Pausing and resuming reach its voice all the same, the resume at the
  // next step.
  SND_fn_vPauseAllSounds();
  // Pausing acts on the voice at once, with no step in between.
  EXPECT_EQ(Voice(id)->b_Paused, 1);
  SND_fn_vResumeAllSounds();
  Step();
  EXPECT_EQ(Voice(id)->b_Paused, 0);
}

TEST_F(Synchro, TheVolumeExtra) {
  // Extra_Volume: v = A x + B; the type is at -10 dB and the object at -5 dB.
  struct Case {
    double a, b;
    float x;
    double volume;
  } cases[] = {
      {0, 3, 1, 0},        // above 0 dB: exactly 0, type and object dropped
      {0, -2, 1, -17},     // added
      {2, 0, -1.5f, -18},  // x from the callback
      {0, -200, 1, -96},   // below silence: silence
  };
  std::vector<tools::SndEvent> events;
  // Word 2 is the index of the event to play, here the long silence, and words 3 and 4 hold A and
  // B. The four events differ in nothing else.
  for (u32 i = 0; i < 4; ++i) events.push_back(Kind(0x30 + i, 6, {{2, 0}, {3, R(cases[i].a)}, {4, R(cases[i].b)},
                                                                    {6, R(-2.0 / 65536)}, {7, R(-2.0 / 65536)},
                                                                    {8, R(-2.0 / 65536)}, {9, R(-2.0 / 65536)}}));
  Setup(events);
  SND_fn_vSetTypeVolume(type_, -10.0f);
  SND_fn_vSetObjectVolume(1, type_, -5.0f);
  for (u32 i = 0; i < 4; ++i) {
    // Set before Play, because the object's callback hands out this x when the parameters are
    // worked out.
    g_objects[1].extra = cases[i].x;
    const i32 id = Play(0x30 + i, 1);
    Step();
    // Case 1 gives 0 x 1 - 2 = -2, and with -10 and -5 that makes -17. Case 2 gives 2 x -1.5 = -3,
    // hence -18. Whole decibels have exact fixed-point values, so no tolerance is needed.
    EXPECT_EQ(Last(id)->r_Volume, static_cast<SndReal>(cases[i].volume * 65536)) << i;
  }
}

TEST_F(Synchro, ThePitchExtraFallsBackToOneBelowZero) {
  // Extra_Pitch: pitch x (A x + B).
  struct Case {
    double a, b;
    float x;
    double pitch;
    // The third case gives 1 x 1 - 1 = 0 and is reported too, so zero counts as invalid just like
    // a negative result. The fallback is a factor of 1, which leaves the pitch as it was.
    bool reported;
  } cases[] = {{2, 0, 0.75f, 1.5, false}, {0, -1, 1, 1.0, true}, {1, -1, 1, 1.0, true}, {0, 0.5, 1, 0.5, false}};
  std::vector<tools::SndEvent> events;
  for (u32 i = 0; i < 4; ++i) events.push_back(Kind(0x30 + i, 5, {{2, 0}, {3, R(cases[i].a)}, {4, R(cases[i].b)},
                                                                    {6, R(-2.0 / 65536)}, {7, R(-2.0 / 65536)},
                                                                    {8, R(-2.0 / 65536)}, {9, R(-2.0 / 65536)}}));
  Setup(events);
  constexpr const char* kReport = "The resulting pitch of the Extra_Pitch event callback was below 0. Verify "
                                  "Coefficient A and B of the Extra Pitch (or Extra All) event";
  for (u32 i = 0; i < 4; ++i) {
    g_objects[1].extra = cases[i].x;
    // Two cases in a row expect the same report and the last expects none, so what earlier cases
    // logged has to go first.
    log_.Clear();
    const i32 id = Play(0x30 + i, 1);
    // No step is run: the parameters made by Play already carry the extra.
    EXPECT_EQ(Last(id)->r_Pitch, static_cast<SndReal>(cases[i].pitch * 65536)) << i;
    EXPECT_EQ(log_.Has(8, kReport), cases[i].reported) << i;
  }
}

// Bit n of a mask asks the object for parameter or switch n. Row 0 of layer holds the answers for
// parameters, row 1 those for switches, and -1 is an invalid answer.
TEST_F(Synchro, MultiLayerParametersAndSwitchesFromTheObject) {
  tools::SndEvent layered = tools::PlayEvent(0x20, 0);
  layered[21] = 0b101;  // parameters 0 and 2
  layered[22] = 0b1010; // switches 1 and 3
  Setup({layered});
  g_objects[1].layer[0][0] = 7;
  g_objects[1].layer[0][1] = 9;  // not asked
  g_objects[1].layer[0][2] = -1;
  g_objects[1].layer[1][1] = 1;
  g_objects[1].layer[1][3] = -1;
  Play(0x20, 1);
  const SND_tdst_MultiLayerBlock* b = SND_fn_pLayerBlockSnd();
  // Parameter 0 takes the object's 7. Parameter 1 stays 0 since its bit is not set, although the
  // object has a 9 ready, and the invalid -1 for parameter 2 becomes the default 0.
  EXPECT_EQ(b->al_Param[0], 7);
  EXPECT_EQ(b->al_Param[1], 0);
  EXPECT_EQ(b->al_Param[2], 0);
  // Switch 1 answered 1 and sets bit 1; switch 3 answered -1 and leaves its bit clear.
  EXPECT_EQ(b->ul_SwitchMask, 0b10u);
  EXPECT_TRUE(log_.Has(29, "The parameter returned for this MultiLayer resource is invalid (default value was returned)."));
}

// The object's state values: the first parameters ask for those of the
// event's first mask, every later update for those of its next mask.
TEST_F(Synchro, StateValuesFollowTheFirstMaskThenTheNext) {
  tools::SndEvent stated = tools::PlayEvent(0x20, 0);
  stated[15] = 1;     // b_StateParams
  stated[23] = 0b01;  // first mask
  stated[24] = 0b10;  // next mask
  Setup({stated});
  g_objects[1].state = 3;
  const i32 id = Play(0x20, 1);
  EXPECT_EQ(Last(id)->al_State[0], 3);
  EXPECT_EQ(Last(id)->al_State[1], 0);
  // Two steps, to show that the next mask stays in force and does not alternate with the first.
  for (u32 step = 1; step <= 2; ++step) {
    Step();
    ASSERT_EQ(Updates(id), step);
    // A value no longer asked for goes back to 0 and does not keep the 3 from the first
    // parameters.
    EXPECT_EQ(Last(id)->al_State[0], 0) << step;
    EXPECT_EQ(Last(id)->al_State[1], 3) << step;
  }
}

TEST_F(Synchro, TheStaticRollOffOfAnEvent) {
  tools::SndEvent given = tools::PlayEvent(0x20, 0);
  given[7] = R(3.0);  // DistSatur; the other three from the default
  given[8] = static_cast<u32>(-1);
  Setup({given});
  float out[4];
  // An event without distances of its own answers 0, which tells the caller not to use out.
  EXPECT_EQ(SND_fn_bGetRollOffStaticParameter(Event(kLong), out), 0);
  ASSERT_EQ(SND_fn_bGetRollOffStaticParameter(Event(0x20), out), 1);
  EXPECT_EQ(out[0], 3.0f);
  // A distance left to the default comes back as -1, not as the default's own value.
  EXPECT_EQ(out[1], -1.0f);
  const i32 id = Play(0x20, 1);
  EXPECT_TRUE(Last(id)->ul_Flags & SND_C_ParRollOff);
  EXPECT_EQ(Last(id)->st_RollOff.r_DistSatur, 3 * SND_C_One);
}

// With A = 1 and B = 0 the pan is the object's x itself. 30.5 becomes 30, so the fraction is
// dropped, and values outside 0 to 128 go to the nearer end. A sound with such a pan is flagged as
// not positioned.
TEST_F(Synchro, ThePanExtraIsClampedTo0To128) {
  Setup({Kind(0x30, 7, {{2, 0}, {3, R(1.0)}, {4, 0}, {6, R(-2.0 / 65536)}, {7, R(-2.0 / 65536)},
                        {8, R(-2.0 / 65536)}, {9, R(-2.0 / 65536)}})});
  struct Case {
    float x;
    u8 pan;
  } cases[] = {{-5.0f, 0}, {30.5f, 30}, {128.0f, 128}, {500.0f, 128}};
  for (const Case& c : cases) {
    g_objects[1].extra = c.x;
    const i32 id = Play(0x30, 1);
    Step();
    EXPECT_EQ(Last(id)->uc_Pan, c.pan) << c.x;
    EXPECT_TRUE(Last(id)->ul_Flags & SND_C_ParNotPositioned);
  }
}

// Each pause needs its own resume. The last resume only marks the sound as pending, and the next
// step resumes the voice, so between the two the voice is still paused.
TEST_F(Synchro, PausesNestAndTheStepResumesTheVoice) {
  Setup();
  const i32 id = Play(kLong);
  SND_fn_vPauseAllSounds();
  SND_fn_vPauseAllSounds();
  EXPECT_EQ(Voice(id)->b_Paused, 1);
  const u32 updates = Updates(id);
  SND_fn_vResumeAllSounds();
  Step();
  EXPECT_EQ(Voice(id)->b_Paused, 1);
  EXPECT_EQ(Updates(id), updates);  // a paused sound hands nothing on
  SND_fn_vResumeAllSounds();
  SND_tdst_PlayingSound* s = SND_fn_pFindPlayingSound(id);
  EXPECT_EQ(s->b_ResumePending, 1);
  EXPECT_EQ(Voice(id)->b_Paused, 1);
  Step();
  EXPECT_EQ(Voice(id)->b_Paused, 0);
  EXPECT_EQ(s->b_ResumePending, 0);
  EXPECT_EQ(s->l_PauseCount, 0);
  // One more resume does nothing.
  SND_fn_vResumeAllSounds();
  // The count was already 0, so this resume must neither take it below 0 nor leave a pending mark
  // for a later step.
  EXPECT_EQ(s->b_ResumePending, 0);
}

// The mirror of a fade-out: here the curve takes the time gone by as its fraction, e / 1, so the
// volume climbs from silence. The voice itself runs again from the first step, while the fade is
// still on.
TEST_F(Synchro, AResumeWithAFadeRisesAlongItsCurve) {
  Setup();
  const i32 id = Play(kLong);
  Step();
  EXPECT_EQ(Last(id)->r_Volume, 0);
  SND_fn_vPauseAllSounds();
  SND_fn_vResumeAllSoundsWithFade(1.0f, 1);  // linear in decibels
  SND_tdst_PlayingSound* s = SND_fn_pFindPlayingSound(id);
  ASSERT_EQ(s->l_ResumeMode, 1);
  After(0.5);
  EXPECT_EQ(Voice(id)->b_Paused, 0);
  const SndReal e = SND_fn_rGetCurrentTime(s->st_Resume.h_Timer);
  EXPECT_EQ(Last(id)->r_Volume, SND_fn_rFadeCurve(SND_fn_rDivRealRealQuickSnd(e, SND_C_One), 1));
  EXPECT_LT(Last(id)->r_Volume, -40 * SND_C_One);
  // In all 1.1 s, past the 1 s fade: the resume mode is cleared and the full volume is back.
  After(0.6);
  EXPECT_EQ(s->l_ResumeMode, 0);
  EXPECT_EQ(Last(id)->r_Volume, 0);
}

// The fade-in counts from the moment the voice is heard, not from Play. Otherwise a voice that
// starts late would come in part way up its fade.
TEST_F(Synchro, AFadeInWaitsForItsVoiceToStart) {
  tools::SndEvent faded = tools::PlayEvent(0x20, 0);
  faded[5] = R(1.0);  // fade-in time
  faded[6] = 1;       // curve
  Setup({faded});
  const i32 id = Play(0x20);
  SND_tdst_PlayingSound* s = SND_fn_pFindPlayingSound(id);
  EXPECT_EQ(Last(id)->r_Volume, SND_C_MinVolume);
  ASSERT_NE(s->st_FadeIn.h_Timer, SND_C_NoTimer);
  // Nothing mixed yet: the voice is at position 0 and the fade holds at
  // its start.
  ASSERT_EQ(SND_fn_rGetResPosSnd(s->h_Voice), 0);
  EXPECT_EQ(s->b_FadeInPaused, 1);
  After(0.5);
  // Half the fade time has passed on the clock, yet the volume is still the curve's value at 0,
  // because the voice has not left position 0.
  EXPECT_EQ(Last(id)->r_Volume, SND_fn_rFadeCurve(0, 1));
  EXPECT_NE(s->st_FadeIn.h_Timer, SND_C_NoTimer);
}

TEST_F(Synchro, ASwitchChangedWhilePausedWaitsForTheResume) {
  // The table maps state 1 to the short silence and state 2 to the long one; the state comes from
  // the object.
  Setup({Kind(0x40, 11, {{2, 1}, {4, 0xFFFFFFFF}, {5, 0}, {6, 2}})}, Pairs({{kShort, 1}, {kLong, 2}}));
  g_objects[1].state = 1;
  const i32 id = Play(0x40, 1);
  ASSERT_GT(id, 0);
  SND_tdst_PlayingSound* s = SND_fn_pFindPlayingSound(id);
  SND_fn_vPauseAllSounds();
  g_objects[1].state = 2;
  Step();
  // The step drops the old child as soon as the state changes, but starts no new one while the
  // Switch is paused.
  EXPECT_EQ(s->p_Child, nullptr);
  // A second step checks that the Switch neither starts its new child late nor is freed for having
  // none.
  Step();
  EXPECT_EQ(s->p_Child, nullptr);
  EXPECT_EQ(SND_fn_bIsPlaying(id), 1);
  SND_fn_vResumeAllSounds();
  Step();
  ASSERT_NE(s->p_Child, nullptr);
  EXPECT_EQ(s->p_Child->p_Event, Event(kLong));
  // l_Group holds the state value the current child was chosen for.
  EXPECT_EQ(s->l_Group, 2);
  EXPECT_EQ(Voice(id)->b_Paused, 0);
}

// Lets the hook act only once per test. The inner step can ask for positions too, and without this
// flag the hook would call itself without end.
bool g_nested = false;
void NestedStep(i32) {
  if (g_nested) return;
  g_nested = true;
  SND_fn_vSetTypeVolume(0, -1.0f);  // runs the step once more
}

TEST_F(Synchro, ANestedStepIsReported) {
  Setup();
  const i32 id = Play(kLong, 1);
  // Cleared here because the flag is a global and keeps its value between runs; the hook goes in
  // only after Play, so that it fires inside a step.
  g_nested = false;
  sndtest::g_onPosition = NestedStep;
  Step();
  sndtest::g_onPosition = nullptr;
  EXPECT_TRUE(log_.Has(3, "in SynchroSound"));
  EXPECT_EQ(SND_fn_bIsPlaying(id), 1);
  // The check after this shows that the mark of a running step is taken back when the outer step
  // ends; if it stayed set, every later step would be reported.
  log_.Clear();
  Step();
  EXPECT_FALSE(log_.Has(3, "in SynchroSound"));
}

void Zero(i32, float out[3]) { out[0] = out[1] = out[2] = 0; }

TEST_F(Synchro, AllZeroMicrophoneAxesAreReplaced) {
  Setup();
  // The same function answers all four questions about the microphone, so each vector arrives as
  // zero.
  SND_tdst_MicroCallbacks c{Zero, Zero, Zero, Zero};
  SND_fn_vSetMicroCallbacks(&c);
  ASSERT_NE(SND_fn_hCreateMicro(), -1);
  Step();
  const SND_tdst_ToolMicro* m = SND_fn_pstFirstToolMicro();
  ASSERT_NE(m, nullptr);
  // The third vector becomes the x axis and the fourth the y axis. They are unit length and at
  // right angles, whereas zero vectors would give no direction to place sounds by.
  EXPECT_EQ(m->st_Third.x, SND_C_One);
  EXPECT_EQ(m->st_Third.y, 0);
  EXPECT_EQ(m->st_Fourth.y, SND_C_One);
  EXPECT_EQ(m->st_Fourth.x, 0);
}

// The object gives DistSatur, Limit, Transit and Inaudible in this order, and -1 turns a distance
// off. DistSatur cannot be off and becomes 0. Transit and Inaudible must both be on or both be
// off, with Inaudible strictly greater: 4 and 4 turns both off, 4 and 8 is kept. A bad pair leaves
// the first two distances as given.
TEST_F(Synchro, TheObjectRollOff) {
  Setup();
  const SndReal off = SND_C_RollOffOff;
  struct Case {
    float roll[4];
    const char* report;
    SND_tdst_RollOff expected;
  } cases[] = {
      {{-1, -1, -1, -1}, "Invalid RollOff parameter received: fDistSatur cannot be disabled.", {0, off, off, off}},
      {{2, 5, 4, -1}, "Invalid RollOff parameter received: Transition and inaudible distances are not in phase.",
       {2 * SND_C_One, 5 * SND_C_One, off, off}},
      {{2, -1, 4, 4}, "Invalid RollOff parameter received: Inaudible distance must be greater than transition distance.",
       {2 * SND_C_One, off, off, off}},
      {{2, -1, 4, 8}, nullptr, {2 * SND_C_One, off, 4 * SND_C_One, 8 * SND_C_One}},
  };
  // Makes the object answer with a roll-off of its own; without it the values in roll are not
  // used.
  g_objects[1].rollOff = 1;
  for (const Case& c : cases) {
    for (int i = 0; i < 4; ++i) g_objects[1].roll[i] = c.roll[i];
    log_.Clear();
    const i32 id = Play(kLong, 1);
    Step();
    const SND_tdst_SndPar* p = Last(id);
    EXPECT_TRUE(p->ul_Flags & SND_C_ParRollOff);
    EXPECT_EQ(p->st_RollOff.r_DistSatur, c.expected.r_DistSatur) << c.roll[0];
    EXPECT_EQ(p->st_RollOff.r_Limit, c.expected.r_Limit) << c.roll[1];
    EXPECT_EQ(p->st_RollOff.r_Transit, c.expected.r_Transit) << c.roll[2];
    EXPECT_EQ(p->st_RollOff.r_Inaudible, c.expected.r_Inaudible) << c.roll[3];
    if (c.report) {
      EXPECT_TRUE(log_.Has(8, c.report)) << c.report;
    }
    // A sound left playing would ask the object again in the next case's step and could log its
    // report there.
    SND_fn_vStopSoundAtOnce(id);
  }
  // No roll-off from the object: the default.
  g_objects[1].rollOff = 0;
  const i32 id = Play(kLong, 1);
  EXPECT_FALSE(Last(id)->ul_Flags & SND_C_ParRollOff);
}

// A factor of 0 is handed on as a flag and not as a number. The case after it shows that the flag
// does not stick to sounds started later.
TEST_F(Synchro, DopplerFactorZeroPlaysObjectSoundsWithoutDoppler) {
  tools::SndEvent doppler = tools::PlayEvent(0x20, 0);
  doppler[17] = 1;  // b_Doppler
  Setup({doppler});
  struct Case {
    float factor;
    bool noDoppler;
  } cases[] = {{1.0f, false}, {0.0f, true}, {2.0f, false}};
  for (const Case& c : cases) {
    SND_fn_vSetDopplerFactorFloat(c.factor);
    const i32 id = Play(0x20, 1);
    EXPECT_EQ((Last(id)->ul_Flags & SND_C_ParNoDoppler) != 0, c.noDoppler) << c.factor;
  }
  // The factor is global to the sound system, so later tests need it back at 1.
  SND_fn_vSetDopplerFactorFloat(1.0f);
}

}  // namespace

}  // namespace synchro_test
