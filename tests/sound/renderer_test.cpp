/*
 * Tests the renderer through a fake device that keeps buffer calls as text and listener, reverb
 * and algorithm changes in lists. A typical voice test describes and loads a sample, plays it,
 * calls Update so that the waiting voice starts, and then inspects the recorded calls or moves the
 * fake play cursor. Handles are turned back into voice pointers to look at states and buffer
 * pairs. The reverb tests step the clock as well, because a change of reverb is spread over time.
 */
#include "sound/rd/rd_sound3d.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "platform/mm_timer.h"
#include "renderer_fixture.h"
#include "sound/snd/snd_settings.h"
#include "sound/tool/snd_micro.h"
#include "support/live_blocks.h"

namespace renderer_test {

namespace {

using namespace plat;
using sndtest::FakeSoundBuffer;
using sndtest::RendererTest;

SND_tdst_Vector V(double x, double y, double z) {
  return {SND_RealFromDouble(x), SND_RealFromDouble(y), SND_RealFromDouble(z)};
}

// A plain voice: 0 dB, normal pitch, centre pan and no position.
SND_tdst_SndPar Params() {
  SND_tdst_SndPar p{};
  p.r_Pitch = SND_C_One;
  p.r_Volume = 0;
  p.uc_Pan = 64;
  p.ul_Flags = SND_C_ParNotPositioned;
  return p;
}

bool HasCall(const FakeSoundBuffer* b, const std::string& call) {
  for (const std::string& c : b->calls)
    if (c == call) return true;
  return false;
}
// Matches the start of a call only, for use when the argument does not matter.
bool HasPrefix(const FakeSoundBuffer* b, const std::string& prefix) {
  for (const std::string& c : b->calls)
    if (c.rfind(prefix, 0) == 0) return true;
  return false;
}

// Values are hundredths of a decibel and mirror around 64. Pan 32 gives 2000 log10(32 / 64) =
// -602, and 96 gives the same with a positive sign. The two ends are fixed at 10000 either way.
TEST(RendererPan, TableEntries) {
  struct Case {
    u32 pan;
    i32 value;
  } cases[] = {{0, -10000}, {1, -3612}, {32, -602}, {64, 0}, {96, 602}, {127, 3612}, {128, 10000}};
  for (const Case& c : cases) EXPECT_EQ(RDSound3D_PanValue(c.pan), c.value) << c.pan;
}

TEST_F(RendererTest, ToolBufferSilentLoopingAndSized) {
  // At 176400 bytes a second, 0.4 s is 70560 bytes; the expected 69632 is 17 times 4096, the
  // nearest such multiple below.
  EXPECT_EQ(RDSound3D_ToolBufferSize(176400, 4), 69632u);
  Create();
  ASSERT_FALSE(device_->created_sizes.empty());
  EXPECT_EQ(device_->created_sizes[0], 69632u);
  auto* tool = static_cast<FakeSoundBuffer*>(r_->m_lpDSSecondBuff8.get());
  EXPECT_TRUE(HasCall(tool, "Play " + std::to_string(DSBPLAY_LOOPING)));
  EXPECT_EQ(tool->Bytes()[0], 0);
  // 0x6666 is 0.4 in fixed point: the nominal duration, not the slightly shorter time that 69632
  // bytes last.
  EXPECT_EQ(r_->GetBufferDuration(), 0x6666);
}

TEST_F(RendererTest, ATickUpdatesTheToolBufferAndArmsTheNext) {
  Create();
  auto* tool = static_cast<FakeSoundBuffer*>(r_->m_lpDSSecondBuff8.get());
  // The cursors are moved by hand before the tick, which has to pick up the write cursor and leave
  // exactly one new timer pending.
  tool->play = 60000;
  tool->write = 62000;
  EXPECT_EQ(TimerFireAll(), 1u);
  EXPECT_EQ(r_->m_Tool.m_ulLastWriteCursor, 62000u);
  EXPECT_EQ(TimerPendingCount(), 1u);
}

TEST_F(RendererTest, DestroyWaitsForTheThreadAndALaterTickDoesNothing) {
  Create();
  // Keeps the address, since Destroy sets r_ to null; the late tick below is delivered with it and
  // must not arm a timer.
  RDSound3D* old = r_;
  RDSound3D_Destroy(&r_);
  EXPECT_EQ(r_, nullptr);
  EXPECT_EQ(g_pRDSound3D, nullptr);
  EXPECT_EQ(g_bRDThreadRunning.load(), 0);
  EXPECT_EQ(TimerPendingCount(), 0u);
  RDSound3D::TimerCallback(1, old);  // a tick that was already on its way
  EXPECT_EQ(TimerPendingCount(), 0u);
}

TEST_F(RendererTest, AFrequencyOutOfRangeIsReportedAndSet) {
  Create();
  SND_tdst_ToolRes res{};
  // This rate makes the result exact: 32768 * 198 / 65536 = 99 Hz, one below the DirectSound
  // minimum of 100. The value is reported and still passed to the buffer.
  res.ul_Rate = 32768;
  std::unique_ptr<SndBuffer> raw;
  SndWaveFormat f{WAVE_FORMAT_PCM, 1, 32768, 65536, 2, 16, 0};
  SndBufferDesc d{36, DSBCAPS_CTRLPAN | DSBCAPS_CTRLVOLUME | DSBCAPS_CTRLFREQUENCY, 1024, 0, &f, 0};
  ASSERT_EQ(device_->CreateSoundBuffer(d, &raw), DS_OK);
  // Taken before the move below, which hands the buffer over to DSBufferEx.
  auto* fake = static_cast<FakeSoundBuffer*>(raw.get());
  DSBufferEx buffer;
  ASSERT_TRUE(buffer.Attach(std::move(raw), 0, 0));
  SND_tdst_SndPar p = Params();
  p.r_Pitch = 198;  // 99 Hz
  r_->ApplyParams(&buffer, &p, &res);
  EXPECT_TRUE(log_.Has(29, "frequency: 99 out of range for Direct Sound"));
  EXPECT_TRUE(HasCall(fake, "SetFrequency 99"));
  EXPECT_TRUE(HasCall(fake, "SetPan 0"));
  EXPECT_TRUE(HasCall(fake, "SetVolume 0"));
}

TEST_F(RendererTest, ThreeDimensionalVolumeAddsOnlyTheFadeBeyondTransit) {
  Create();
  SND_tdst_ToolRes res{};
  res.ul_Rate = 44100;
  std::unique_ptr<SndBuffer> raw;
  SndWaveFormat f{WAVE_FORMAT_PCM, 1, 44100, 88200, 2, 16, 0};
  SndBufferDesc d{36, DSBCAPS_CTRL3D | DSBCAPS_CTRLVOLUME | DSBCAPS_CTRLFREQUENCY, 1024, 0, &f, 0};
  ASSERT_EQ(device_->CreateSoundBuffer(d, &raw), DS_OK);
  auto* fake = static_cast<FakeSoundBuffer*>(raw.get());
  DSBufferEx buffer;
  ASSERT_TRUE(buffer.Attach(std::move(raw), 1, 0));
  buffer.Set3DMode(1);
  SND_tdst_SndPar p = Params();
  p.ul_Flags = SND_C_ParRollOff;
  // Saturation 2, transit 10 and inaudible 40. At 4 and 9 the source is already past saturation,
  // yet the volume stays 0, because the ordinary distance loss is left to the 3D buffer. Only 35
  // and 39, past the transit, get an extra reduction.
  p.st_RollOff = {SND_RealFromInt(2), SND_C_RollOffOff, SND_RealFromInt(10), SND_RealFromInt(40)};
  struct Case {
    double distance;
    bool attenuated;
  } cases[] = {{1, false}, {4, false}, {9, false}, {35, true}, {39, true}};
  for (const Case& c : cases) {
    // Each distance must be judged by its own calls, since the same buffer is used throughout.
    fake->calls.clear();
    p.st_Position = V(c.distance, 0, 0);
    r_->ApplyParams(&buffer, &p, &res);
    EXPECT_EQ(HasCall(fake, "SetVolume 0"), !c.attenuated) << c.distance;
    EXPECT_TRUE(HasCall(fake, "SetPosition")) << c.distance;
    EXPECT_FALSE(HasPrefix(fake, "SetPan")) << c.distance;
  }
}

TEST_F(RendererTest, ThreeDAlgorithmChoices) {
  Create();
  RDSound3D_Set3DAlgorithm(1);
  EXPECT_EQ(RDSound3D_Get3DAlgorithm(), RD_C_3DAlgHrtfLight);
  const size_t calls = device_->hrtf.size();
  // A value outside the known choices changes neither the setting nor the device.
  RDSound3D_Set3DAlgorithm(3);
  EXPECT_EQ(RDSound3D_Get3DAlgorithm(), RD_C_3DAlgHrtfLight);
  EXPECT_EQ(device_->hrtf.size(), calls);
  RDSound3D_Set3DAlgorithm(2);
  EXPECT_EQ(RDSound3D_Get3DAlgorithm(), RD_C_3DAlgNoVirtualization);
  EXPECT_EQ(device_->hrtf.back(), SndHrtf::None);
  RDSound3D_Set3DAlgorithm(0);
  EXPECT_EQ(device_->hrtf.back(), SndHrtf::Full);
}

TEST_F(RendererTest, ListenerWaitsForAMicrophone) {
  Create();
  SND_tdst_MicroRecord rec = {V(1, 2, 3), V(0, 0, 0), V(1, 0, 0), V(0, 1, 0)};
  const size_t before = device_->listeners.size();
  r_->SetListener(&rec);
  // Without an active microphone the listener is dropped, not sent. Activating one sends it at
  // once, and after deactivation SetListener is silent again.
  EXPECT_EQ(device_->listeners.size(), before);
  r_->ActivateListener(&rec);
  ASSERT_EQ(device_->listeners.size(), before + 1);
  // The third coordinate reaches the device with its sign turned: 3 becomes -3.
  EXPECT_FLOAT_EQ(device_->listeners.back().position[2], -3.0f);
  r_->DeactivateListener();
  r_->SetListener(&rec);
  EXPECT_EQ(device_->listeners.size(), before + 1);
}

TEST_F(RendererTest, DescriptionsAreChecked) {
  Create();
  struct Case {
    const char* what;
    u32 total, attack, data;
    u16 channels, bits;
    u32 rate;
    // The pair counts are chosen to overflow 32-bit sums. 3579140 * 1200 is 4294968000, which is
    // 704 past 4 GiB and would wrap to a harmless-looking 704. 0x20000000 pairs of 4 bytes still
    // fit, but as many 8-byte pointers take exactly 4 GiB.
    u32 pairs;
  } cases[] = {
      {"attack beyond total", 1000, 1200, 1000, 1, 16, 44100, 0},
      {"total beyond data", 2000, 0, 1000, 1, 16, 44100, 0},
      {"three channels", 1200, 0, 1200, 3, 16, 44100, 0},
      {"24 bits", 1200, 0, 1200, 1, 24, 44100, 0},
      {"rate 0", 1200, 0, 1200, 1, 16, 0, 0},
      // Pairs whose copies of the sample cannot fit in 4 GiB, and an array of
      // pair pointers that cannot.
      {"pairs beyond the address space", 1200, 0, 1200, 1, 16, 44100, 3579140},
      {"pair array beyond the address space", 4, 0, 1200, 1, 16, 44100, 0x20000000},
      {"every pair", 1200, 0, 1200, 1, 16, 44100, 0xFFFFFFFFu},
  };
  for (const Case& c : cases) {
    log_.Clear();
    SND_tdst_SampleDesc d = Desc(c.channels, c.total, c.attack, false, 0);
    // Desc sets the data size equal to the total, so the row's own value has to be written after
    // it.
    d.ul_DataSize = c.data;
    d.uw_Bits = c.bits;
    d.ul_Rate = c.rate;
    d.ul_PairCount = c.pairs;
    SND_tdst_ToolRes res{};
    EXPECT_EQ(r_->InitResource(&d, &res, data_.data()), 0) << c.what;
    EXPECT_TRUE(log_.Has(13, "The description of sample resource 0x10005 is invalid.")) << c.what;
  }
}

// The loop is what remains after the attack, and a 16-bit mono frame has 2 bytes. With 1000 bytes
// in total, an attack of 999 leaves 1 byte and the loop is cleared; 998 leaves one whole frame and
// it is kept. Loading succeeds either way.
TEST_F(RendererTest, ALoopShorterThanOneFrameIsClearedAtLoad) {
  Create();
  struct Case {
    u32 total, attack;
    bool kept;
  } cases[] = {{1000, 1000, false}, {1000, 999, false}, {1000, 998, true}, {1000, 0, true}};
  for (const Case& c : cases) {
    log_.Clear();
    SND_tdst_SampleDesc d = Desc(1, c.total, c.attack, true, 0);
    SND_tdst_ToolRes res{};
    ASSERT_EQ(r_->InitResource(&d, &res, data_.data()), 1) << c.attack;
    EXPECT_EQ(res.b_HasLoop, c.kept ? 1 : 0) << c.attack;
    EXPECT_EQ(log_.Has(13, "The loop of sample resource 0x10005 is shorter than one frame: "
                           "the sample is played without it."),
              !c.kept)
        << c.attack;
  }
}

// A sample handed over inside a block starts at its file offset: the bytes
// it plays must lie inside the block after that offset.
TEST_F(RendererTest, PreparedSamplesStayInsideTheirBlock) {
  Create();
  struct Case {
    u32 offset, total, dataSize;
    bool ok;
  } cases[] = {{64, 64, 64, false}, {64, 64, 128, true}, {0, 128, 128, true}, {0xFFFFFFF0u, 64, 128, false}};
  // Offset plus total must not exceed the block: 64 + 64 needs 128 bytes, so a block of 64 fails.
  // In the last row the 32-bit sum 0xFFFFFFF0 + 64 wraps to 48, which looks as if it fits and must
  // be refused all the same.
  for (const Case& c : cases) {
    log_.Clear();
    SND_tdst_SampleDesc d = Desc(1, c.total, 0, false, 0);
    d.b_SoftwareMix = 1;
    d.ul_FileOffset = c.offset;
    d.ul_DataSize = c.dataSize;
    data_.assign(c.dataSize, 0x22);
    SND_tdst_ToolRes res{};
    SndHandle h = r_->StartResourcePreparation(&d, &res, data_.data());
    ASSERT_NE(h, -1);
    i32 status;
    // A step answers 2 while work remains, 3 when the sample is ready and 1 when it failed.
    while ((status = r_->StepResourcePreparation(h)) == 2) {
    }
    EXPECT_EQ(status, c.ok ? 3 : 1) << c.offset;
    if (c.ok) {
      // A software-mixed sample plays straight from the caller's block, so that block has to
      // outlive the record.
      EXPECT_EQ(res.p_Data, data_.data() + c.offset);
    }
    EXPECT_EQ(log_.Has(13, "The description of sample resource 0x10005 is invalid."), !c.ok) << c.offset;
  }
}

// ---- voices ----

class RendererVoices : public RendererTest {
 protected:
  // The renderer comes first; then one microphone is created at the origin, and positioned voices
  // refer to it.
  void SetUp() override {
    Create();
    SND_fn_bInitToolMicros();
    SND_tdst_MicroRecord rec = {V(0, 0, 0), V(0, 0, 0), V(1, 0, 0), V(0, 1, 0)};
    micro_ = SND_fn_pstCreateToolMicro(&rec);
  }
  void TearDown() override { SND_fn_vDeleteToolMicro(micro_); }
  // Clears the not-positioned flag that Params sets and ties the voice to the fixture's
  // microphone.
  SND_tdst_SndPar At(double x, double y) {
    SND_tdst_SndPar p = Params();
    p.ul_Flags = 0;
    p.st_Position = V(x, y, 0);
    p.l_MicroCount = 1;
    p.ast_Micro[0] = {micro_, 1};
    return p;
  }
  // Returns null for a pair without an attack buffer, so callers that cannot be sure should check.
  FakeSoundBuffer* Attack(RDSound3DVoice* v) {
    return v->p_Pair->attack ? static_cast<FakeSoundBuffer*>(v->p_Pair->attack->Buffer()) : nullptr;
  }
  SND_tdst_ToolMicro* micro_ = nullptr;
};

TEST_F(RendererVoices, APositionedStereoSampleIsPannedNot3D) {
  // Either way the stereo buffer has no 3D control. With the pan flag the position turns into a
  // pan away from the centre; without it the pan is set to exactly 0.
  for (i32 panFlag : {1, 0}) {
    SND_tdst_SampleDesc d = Desc(2, 4000, 0, false, 1);
    d.b_Pan = panFlag;
    SND_tdst_ToolRes* res = Load(d);
    SND_tdst_SndPar p = At(0, 5);
    SndHandle h = r_->VoicePlay(res, &p, 1);
    ASSERT_NE(h, -1);
    FakeSoundBuffer* b = Attack(Voice(h));
    ASSERT_NE(b, nullptr);
    EXPECT_FALSE(b->flags() & DSBCAPS_CTRL3D);
    EXPECT_FALSE(HasCall(b, "SetPosition"));
    EXPECT_EQ(HasCall(b, "SetPan 0"), panFlag == 0) << panFlag;
    EXPECT_TRUE(HasPrefix(b, "SetPan")) << panFlag;
    r_->VoiceStop(Voice(h));
  }
}

TEST_F(RendererVoices, APositionedMonoSampleIs3D) {
  SND_tdst_ToolRes* res = Load(Desc(1, 4000, 0, false, 1));
  SND_tdst_SndPar p = At(3, 0);
  SndHandle h = r_->VoicePlay(res, &p, 1);
  ASSERT_NE(h, -1);
  FakeSoundBuffer* b = Attack(Voice(h));
  EXPECT_TRUE(b->flags() & DSBCAPS_CTRL3D);
  EXPECT_TRUE(HasCall(b, "Set3DMode 1"));
  EXPECT_TRUE(HasCall(b, "SetPosition"));
  // VoicePlay only prepares the voice; Update starts it and brings it to state 3.
  r_->Update();
  EXPECT_EQ(Voice(h)->l_State, 3);
  EXPECT_TRUE(HasCall(b, "AcquireResources 0"));
  EXPECT_TRUE(HasCall(b, "SetRoom -10000"));  // placed in hardware, no room flag
  EXPECT_EQ(r_->VoiceIsPlaying(Voice(h)), 1);
  r_->VoiceStop(Voice(h));
}

TEST_F(RendererVoices, AVoiceThatCannotStartReportsFinished) {
  SND_tdst_ToolRes* res = Load(Desc(1, 4000, 0, false, 0));
  SND_tdst_SndPar p = Params();
  SndHandle h = r_->VoicePlay(res, &p, 1);
  ASSERT_NE(h, -1);
  EXPECT_EQ(Voice(h)->l_State, 2);
  EXPECT_EQ(r_->VoiceIsPlaying(Voice(h)), 1);  // still waiting to start
  // The failure is injected between VoicePlay and Update, so it hits the actual start. The voice
  // goes from state 2, waiting, to 1, finished, and no longer counts as a running voice.
  device_->fail_play = DSERR_GENERIC;
  r_->Update();
  EXPECT_EQ(Voice(h)->l_State, 1);
  EXPECT_EQ(r_->VoiceIsPlaying(Voice(h)), 0);
  EXPECT_EQ(g_ulRDVoiceCount, 0u);
  device_->fail_play = 0;
}

TEST_F(RendererVoices, AttackHandsOverToTheLoop) {
  SND_tdst_ToolRes* res = Load(Desc(1, 40000, 10000, true, 0));
  SND_tdst_SndPar p = Params();
  SndHandle h = r_->VoicePlay(res, &p, 1);
  r_->Update();
  RDSound3DVoice* v = Voice(h);
  auto* attack = static_cast<FakeSoundBuffer*>(v->p_Pair->attack->Buffer());
  auto* loop = static_cast<FakeSoundBuffer*>(v->p_Pair->loop->Buffer());
  EXPECT_TRUE(HasCall(attack, "Play " + std::to_string(DSBPLAY_LOCSOFTWARE)));
  attack->play = 9000;
  r_->CheckAttackToLoop();
  EXPECT_EQ(v->b_LoopOnly, 0);
  // The attack has 10000 bytes, so a cursor at 9000 changes nothing. At 10500 it has run 500 bytes
  // past the end, and the loop starts at 500 to make up for the late check and keep the timing.
  attack->play = 10500;
  r_->CheckAttackToLoop();
  EXPECT_EQ(v->b_LoopOnly, 1);
  EXPECT_EQ(v->l_State, 3);
  EXPECT_TRUE(HasCall(loop, "SetCurrentPosition 500"));
  EXPECT_TRUE(HasCall(loop, "Play " + std::to_string(DSBPLAY_LOCSOFTWARE | DSBPLAY_LOOPING)));
  EXPECT_TRUE(HasCall(attack, "Stop"));
  ASSERT_FALSE(attack->calls.empty());
  EXPECT_EQ(attack->calls.back(), "SetCurrentPosition 0");  // rewound for the next play
  // 16-bit mono at 44100 Hz is 88200 bytes a second. The voice's position is the attack size plus
  // the loop cursor, so 10000 is taken off here to land on exactly one second.
  loop->play = 88200 - 10000;  // one second into the sample
  EXPECT_EQ(r_->VoiceGetPosition(v), SND_C_One);
  r_->VoiceStop(v);
}

TEST_F(RendererVoices, APausedVoiceAnswersItsSavedPosition) {
  SND_tdst_ToolRes* res = Load(Desc(1, 200000, 0, false, 0));
  SND_tdst_SndPar p = Params();
  SndHandle h = r_->VoicePlay(res, &p, 1);
  r_->Update();
  RDSound3DVoice* v = Voice(h);
  FakeSoundBuffer* b = Attack(v);
  b->play = 44100;  // half a second
  r_->VoicePause(v);
  EXPECT_TRUE(HasCall(b, "Stop"));
  // The cursor moves while the voice is paused. The answer must stay at the saved half second, and
  // after resuming it follows the cursor again: 88200 bytes, one second.
  b->play = 88200;
  EXPECT_EQ(r_->VoiceGetPosition(v), SND_C_One / 2);
  EXPECT_EQ(r_->VoiceIsPlaying(v), 1);
  EXPECT_EQ(r_->VoiceResume(v), 1);
  EXPECT_EQ(r_->VoiceGetPosition(v), SND_C_One);
  r_->VoiceStop(v);
}

// A 3D voice's distances: the roll-off of its parameters when they carry
// one (no far limit when the transit is off), else the renderer's default
// roll-off, read the same way.
TEST_F(RendererVoices, A3DVoiceTakesItsDistancesFromItsRollOff) {
  SND_tdst_ToolRes* res = Load(Desc(1, 4000, 0, false, 1));
  struct Case {
    const char* what;
    bool rollOff;  // the voice's own; else r is made the default
    SND_tdst_RollOff r;
    const char* min;
    const char* max;
  } cases[] = {
      {"roll-off", true, {2 * SND_C_One, SND_C_RollOffOff, 10 * SND_C_One, 40 * SND_C_One}, "SetMinDistance 2000",
       "SetMaxDistance 40000"},
      {"no transit", true, {SND_C_One / 2, SND_C_RollOffOff, SND_C_RollOffOff, 40 * SND_C_One},
       "SetMinDistance 500", "SetMaxDistance 1000000000000"},
      {"defaults", false, {3 * SND_C_One, SND_C_RollOffOff, 5 * SND_C_One, 7 * SND_C_One}, "SetMinDistance 3000",
       "SetMaxDistance 7000"},
      {"defaults without transit", false, {4 * SND_C_One, SND_C_RollOffOff, SND_C_RollOffOff, 7 * SND_C_One},
       "SetMinDistance 4000", "SetMaxDistance 1000000000000"},
  };
  // Distances reach the device multiplied by 1000: a saturation of 2 becomes 2000 and an inaudible
  // distance of 40 becomes 40000. With the transit off, the inaudible distance is ignored and the
  // huge maximum stands for no limit.
  for (const Case& c : cases) {
    SND_tdst_SndPar p = At(3, 0);
    if (c.rollOff) p.ul_Flags |= SND_C_ParRollOff;
    else r_->SetDefaultRollOff(&c.r);
    r_->SetDefaultRollOff(nullptr);  // no roll-off: the default stays
    // When the default is under test the voice's own roll-off is all zeros and its flag is not
    // set; reading it by mistake would show up as a wrong minimum distance.
    p.st_RollOff = c.rollOff ? c.r : SND_tdst_RollOff{};
    SndHandle h = r_->VoicePlay(res, &p, 1);
    ASSERT_NE(h, -1) << c.what;
    FakeSoundBuffer* b = Attack(Voice(h));
    EXPECT_TRUE(HasCall(b, c.min)) << c.what;
    EXPECT_TRUE(HasCall(b, c.max)) << c.what;
    r_->VoiceStop(Voice(h));
  }
}

// Buffers are asked for with the renderer's 3D algorithm however their pair
// is made: preallocated at load, prepared step by step, or made at play.
TEST_F(RendererVoices, EveryPairIsMadeWithTheRenderers3DAlgorithm) {
  RDSound3D_Set3DAlgorithm(2);
  ASSERT_EQ(RDSound3D_Get3DAlgorithm(), RD_C_3DAlgNoVirtualization);
  // Forgets the buffers made by SetUp, so that just those of the pairs are counted.
  device_->created_algorithms.clear();
  SND_tdst_SampleDesc d = Desc(1, 4000, 0, false, 1);
  d.ul_PairCount = 1;
  SND_tdst_ToolRes* loaded = Load(d);
  SND_tdst_ToolRes* prepared = new SND_tdst_ToolRes{};
  resources_.push_back(prepared);
  SndHandle h = r_->StartResourcePreparation(&d, prepared, data_.data());
  ASSERT_NE(h, -1);
  i32 status = 2;
  for (int i = 0; i < 1000 && status == 2; ++i) status = r_->StepResourcePreparation(h);
  ASSERT_EQ(status, 3);
  // Set by hand, as Load does, because step-by-step preparation is used here directly.
  prepared->l_Loaded = 1;
  SND_tdst_SndPar p = At(3, 0);
  SndHandle first = r_->VoicePlay(loaded, &p, 1), second = r_->VoicePlay(loaded, &p, 1);
  ASSERT_NE(second, -1);
  EXPECT_EQ(Voice(second)->p_Pair->preallocated, 0);
  // The three buffers are the pair preallocated by Load, the one made by preparation, and a new
  // one for the second voice, whose sample has its single pair in use.
  EXPECT_EQ(device_->created_algorithms, std::vector<i32>(3, RD_C_3DAlgNoVirtualization));
  r_->VoiceStop(Voice(first));
  r_->VoiceStop(Voice(second));
  RDSound3D_Set3DAlgorithm(0);
}

// A step-by-step preparation that cannot make all its pairs fails and gives
// back what it made: the pairs' buffers, the pair array and the limiter
// (the record is not loaded, so no release follows).
TEST_F(RendererVoices, APreparationThatCannotMakeItsPairsGivesThemBack) {
  SND_tdst_SampleDesc d = Desc(1, 4000, 0, false, 0);
  d.ul_PairCount = 3;
  d.l_InstanceLimit = 2;
  SND_tdst_ToolRes* res = new SND_tdst_ToolRes{};
  resources_.push_back(res);
  // Both counts are taken before preparation starts, so returning to them proves that nothing made
  // on the way is left over.
  const size_t buffers = device_->buffers.size();
  const u32 blocks = test::LiveEngineBlocks();
  SndHandle h = r_->StartResourcePreparation(&d, res, data_.data());
  ASSERT_NE(h, -1);
  i32 status = 2;
  // Steps until the first of the three pairs exists, with a bound so that a stuck preparation
  // fails the test instead of hanging it.
  for (int i = 0; i < 1000 && status == 2 && !(res->a_Pairs && res->a_Pairs[0]); ++i)
    status = r_->StepResourcePreparation(h);
  ASSERT_EQ(status, 2);
  ASSERT_NE(res->a_Pairs[0], nullptr);
  ASSERT_NE(res->p_Limiter, nullptr);
  EXPECT_GT(device_->buffers.size(), buffers);
  // From here on no buffer can be made, so the failure comes with one pair built and others still
  // to do, and there is something to give back.
  device_->fail_create = DSERR_OUTOFMEMORY;
  for (int i = 0; i < 1000 && status == 2; ++i) status = r_->StepResourcePreparation(h);
  device_->fail_create = 0;
  EXPECT_EQ(status, 1);
  EXPECT_EQ(device_->buffers.size(), buffers);
  EXPECT_EQ(res->a_Pairs, nullptr);
  EXPECT_EQ(res->ul_PairCount, 0u);
  EXPECT_EQ(res->p_Limiter, nullptr);
  EXPECT_EQ(test::LiveEngineBlocks(), blocks);
}

// Releasing a sample gives back every one of its preallocated pairs with
// their buffers, and the pair array.
TEST_F(RendererVoices, ReleasingASampleDestroysEveryPreallocatedPair) {
  const size_t buffers = device_->buffers.size();
  const u32 blocks = test::LiveEngineBlocks();
  SND_tdst_SampleDesc d = Desc(1, 4000, 0, false, 0);
  d.ul_PairCount = 3;
  SND_tdst_ToolRes* res = Load(d);
  ASSERT_EQ(res->ul_PairCount, 3u);
  for (u32 i = 0; i < 3; ++i) ASSERT_NE(res->a_Pairs[i], nullptr) << i;
  EXPECT_GT(device_->buffers.size(), buffers);
  // The fixture releases this record a second time in Destroy, so a release must also cope with a
  // null pair array and a count of 0.
  r_->ReleaseResource(res, nullptr);
  EXPECT_EQ(device_->buffers.size(), buffers);
  EXPECT_EQ(res->a_Pairs, nullptr);
  EXPECT_EQ(res->ul_PairCount, 0u);
  EXPECT_EQ(test::LiveEngineBlocks(), blocks);
}

TEST_F(RendererVoices, PreallocatedPairsThenCachedOrNew) {
  SND_tdst_SampleDesc d = Desc(1, 4000, 0, false, 0);
  d.ul_PairCount = 2;
  SND_tdst_ToolRes* res = Load(d);
  ASSERT_EQ(res->ul_PairCount, 2u);
  SND_tdst_SndPar p = Params();
  // The first two voices take the preallocated pairs in order. The third finds none free and gets
  // a new pair, which goes to the cache when its voice stops and is taken out again by the next
  // play.
  SndHandle a = r_->VoicePlay(res, &p, 1), b = r_->VoicePlay(res, &p, 1);
  EXPECT_EQ(Voice(a)->p_Pair, res->a_Pairs[0]);
  EXPECT_EQ(Voice(b)->p_Pair, res->a_Pairs[1]);
  SndHandle c = r_->VoicePlay(res, &p, 1);
  DSVoicePair* fresh = Voice(c)->p_Pair;
  EXPECT_EQ(fresh->preallocated, 0);
  r_->VoiceStop(Voice(c));
  EXPECT_EQ(r_->m_Cache.m_List.Count(), 1u);
  SndHandle e = r_->VoicePlay(res, &p, 1);
  EXPECT_EQ(Voice(e)->p_Pair, fresh);  // from the cache
  EXPECT_EQ(r_->m_Cache.m_List.Count(), 0u);
  for (SndHandle h : {a, b, e}) r_->VoiceStop(Voice(h));
  // A preallocated pair is merely marked free and stays with its sample; the one cached entry is
  // the extra pair.
  EXPECT_EQ(res->a_Pairs[0]->inUse, 0);
  EXPECT_EQ(r_->m_Cache.m_List.Count(), 1u);
}

TEST_F(RendererVoices, TheCacheEvictsTheOldestAndRefusesLargePairs) {
  // Room for two pairs of 4000 bytes. The third one stopped pushes out the first, and the newest
  // stands at the front of the list.
  r_->m_Cache.m_ulCapacity = 8000;
  SND_tdst_SndPar p = Params();
  std::vector<SND_tdst_ToolRes*> res;
  for (int i = 0; i < 3; ++i) res.push_back(Load(Desc(1, 4000, 0, false, 0)));
  std::vector<SndHandle> h;
  for (SND_tdst_ToolRes* r : res) h.push_back(r_->VoicePlay(r, &p, 1));
  for (SndHandle v : h) {
    r_->VoiceStop(Voice(v));
    // Puts each stop on a later tick, which gives the pairs distinct ages.
    r_->Update();  // a tick later
  }
  ASSERT_EQ(r_->m_Cache.m_List.Count(), 2u);
  EXPECT_EQ(static_cast<DSVoicePair*>(r_->m_Cache.m_List.p_First->p_Item)->resource, res[2]);
  EXPECT_EQ(static_cast<DSVoicePair*>(r_->m_Cache.m_List.p_Last->p_Item)->resource, res[1]);
  EXPECT_EQ(r_->m_Cache.m_ulUsed, 8000u);
  const size_t buffers = device_->buffers.size();
  // 4002 bytes would fit the capacity of 8000, but are more than half of it. Such a pair is
  // destroyed when its voice stops, while 4000, exactly half, was cached. The pairs already there
  // stay.
  SND_tdst_ToolRes* big = Load(Desc(1, 4002, 0, false, 0));
  SndHandle v = r_->VoicePlay(big, &p, 1);
  EXPECT_EQ(device_->buffers.size(), buffers + 1);
  r_->VoiceStop(Voice(v));
  EXPECT_EQ(device_->buffers.size(), buffers);  // destroyed, not cached
  EXPECT_EQ(r_->m_Cache.m_List.Count(), 2u);
}

// ---- reverb ----

std::vector<u8> ReverbRecord(u32 id, i32 room, float decay, float reflectionsDelay) {
  std::vector<u8> r(SND_C_ReverbRecordSize, 0);
  // Copies the first 4 bytes of the value as they are, so the argument's type decides the format:
  // whole numbers must be passed as integers and the rest as float. A double literal would be cut
  // in half.
  auto put = [&](u32 at, auto v) { std::memcpy(r.data() + at, &v, 4); };
  put(0, id);
  u32 o = 128;
  put(o, room), o += 4;        // room
  put(o, -100), o += 4;        // room HF
  put(o, 0), o += 4;           // room LF
  put(o, 0.0f), o += 4;        // room roll-off
  put(o, decay), o += 4;       // decay time
  put(o, 0.8f), o += 4;        // decay HF ratio
  put(o, 1.0f), o += 4;        // decay LF ratio
  put(o, -500), o += 4;        // reflections
  put(o, reflectionsDelay), o += 4;
  o += 12;                     // reflections pan
  put(o, 200), o += 4;         // reverb
  put(o, 0.011f), o += 4;      // reverb delay
  o += 12;                     // reverb pan
  put(o, 7.5f), o += 4;        // environment size
  put(o, 1.0f), o += 4;        // diffusion
  put(o, 0.25f), o += 4;       // echo time
  put(o, 0.0f), o += 4;        // echo depth
  put(o, 0.25f), o += 4;       // modulation time
  put(o, 0.0f), o += 4;        // modulation depth
  put(o, 5000.0f), o += 4;     // HF reference
  put(o, 250.0f), o += 4;      // LF reference
  put(o, -5.0f), o += 4;       // air absorption HF
  put(o, 0x3Fu);               // flags
  return r;
}

class RendererReverb : public RendererTest {
 protected:
  void SetUp() override {
    std::vector<u8> table;
    for (auto rec : {ReverbRecord(5, -1000, 1.5f, 0.0f), ReverbRecord(7, -200, 4.0f, 0.3f)})
      table.insert(table.end(), rec.begin(), rec.end());
    // The settings and the reverb table have to be in place before the renderer is created.
    SND_fn_bInitProjectSettings();
    SND_fn_vSetReverbTable(table.data(), 2);
    Create();
    // The transition started at creation runs out.
    for (int i = 0; i < 15; ++i) Step(0.11);
  }
  void TearDown() override { SND_fn_vDesInitProjectSettings(); }
  // Moves the clock first, so that Update sees the new time.
  void Step(double seconds) {
    Advance(seconds);
    r_->Update();
  }
  size_t Sent() const { return device_->reverbs.size(); }
  const plat::SndReverbProperties& Last() const { return device_->reverbs.back(); }
};

TEST_F(RendererReverb, WithEAXOffAReverbWaitsForEnabling) {
  ASSERT_EQ(r_->IsEAXCompatible(), 1);
  const size_t sent = Sent();
  r_->SetReverb(5);
  // 15 steps of 0.11 s cover 1.65 s, longer than a whole morph, and still nothing may be sent.
  // Enabling then sends the waiting reverb once, already at its final values.
  for (int i = 0; i < 15; ++i) Step(0.11);
  EXPECT_EQ(Sent(), sent);
  EXPECT_EQ(r_->EnableEAX(1), 1);
  ASSERT_EQ(Sent(), sent + 1);
  EXPECT_EQ(Last().room, -1000);
  EXPECT_FLOAT_EQ(Last().decayTime, 1.5f);
  EXPECT_EQ(Last().environment, 26u);
  EXPECT_EQ(r_->EnableEAX(0), 0);
  // Switching off sends a room level of -10000, which silences the reverb.
  EXPECT_EQ(Last().room, -10000);
}

TEST_F(RendererReverb, AMorphTakesTenStepsThenTheTarget) {
  ASSERT_EQ(r_->EnableEAX(1), 1);
  // Kept because both morphs below are expected to start from these properties, even the one that
  // interrupts the other.
  const EAXLISTENERPROPERTIES before = r_->m_lCurrentEAXReverb;
  r_->SetReverb(5);
  const EAXLISTENERPROPERTIES target5 = r_->m_lTargetEAXReverb;
  Step(0);  // the start
  const size_t sent = Sent();
  Step(0.05);
  EXPECT_EQ(Sent(), sent);  // not yet a tenth of a second
  for (int k = 1; k <= 4; ++k) {
    // 0.05 + 0.051 puts the first step just past a tenth of a second; from then on each 0.1 s
    // brings one more send, with k / 10 as the share of the target.
    Step(k == 1 ? 0.051 : 0.1);
    ASSERT_EQ(Sent(), sent + k);
    EAXLISTENERPROPERTIES want;
    RDSound3D_InterpolateEAX(&before, &target5, k / 10.0f, &want);
    EXPECT_EQ(Last().room, want.room) << k;
    EXPECT_FLOAT_EQ(Last().decayTime, want.decayTime) << k;
  }
  // Reverb 7 after 0.5 s: a new morph from the properties before reverb 5.
  r_->SetReverb(7);
  const EAXLISTENERPROPERTIES target7 = r_->m_lTargetEAXReverb;
  Step(0.1);  // the start
  const size_t sent7 = Sent();
  for (int k = 1; k <= 10; ++k) {
    Step(k == 1 ? 0.101 : 0.1);
    ASSERT_EQ(Sent(), sent7 + k);
    EAXLISTENERPROPERTIES want;
    RDSound3D_InterpolateEAX(&before, &target7, k / 10.0f, &want);
    EXPECT_EQ(Last().room, want.room) << k;
    EXPECT_FLOAT_EQ(Last().reflectionsDelay, want.reflectionsDelay) << k;
  }
  Step(0.1);  // 1.1 s: the target itself
  EXPECT_EQ(Sent(), sent7 + 11);
  // Compares bytes, so the device's structure and the EAX one must have the same layout. The tenth
  // step was still an interpolation; the eleventh send is the exact target.
  EXPECT_EQ(std::memcmp(&Last(), &target7, sizeof target7), 0);
  EXPECT_EQ(r_->m_bTransitionPending, 0);
  // Reverb 0 morphs to the disabled preset.
  r_->SetReverb(0);
  for (int i = 0; i < 13; ++i) Step(0.11);
  EXPECT_EQ(std::memcmp(&Last(), &RDSound3D_DisabledPreset(), sizeof target7), 0);
}

TEST_F(RendererReverb, AnUnknownIdChangesNothing) {
  ASSERT_EQ(r_->EnableEAX(1), 1);
  const size_t sent = Sent();
  r_->SetReverb(9);
  EXPECT_TRUE(log_.Has(8, "Invalid reverb effect Id."));
  // Runs past the length of a morph, so a wrongly started one would be noticed.
  for (int i = 0; i < 13; ++i) Step(0.11);
  EXPECT_EQ(Sent(), sent);
}

TEST(RendererEAX, InterpolationRules) {
  EAXLISTENERPROPERTIES a = RDSound3D_DisabledPreset(), b = a;
  a.reflectionsDelay = 0.0f;
  b.reflectionsDelay = 0.3f;
  b.reverbDelay = 0.5f;
  b.room = -1000;
  b.environmentSize = 1.0f;
  b.flags = 0x21;
  b.reflectionsPan[0] = 3.0f;  // scaled down to length 1
  EAXLISTENERPROPERTIES out;
  RDSound3D_InterpolateEAX(&a, &b, 0.5f, &out);
  // The delay is interpolated geometrically, with a zero start counted as 0.0001: the square root
  // of 0.0001 * 0.3 is 0.00548. The room level is linear instead, halfway from -10000 to -1000.
  EXPECT_NEAR(out.reflectionsDelay, 0.00548f, 0.00001f);
  EXPECT_NEAR(out.environmentSize, 10.0f, 0.001f);  // geometric from 100 to 1
  EXPECT_EQ(out.room, -5500);
  // Flags are not blended; they come from the target.
  EXPECT_EQ(out.flags, 0x21u);
  // The pan vector is shortened before blending: 3 becomes 1, and halfway from 0 is 0.5.
  // Shortening afterwards would turn 1.5 into 1.
  EXPECT_FLOAT_EQ(out.reflectionsPan[0], 0.5f);
  EXPECT_LE(out.reverbDelay, 0.1f);
  EXPECT_EQ(out.environment, 0u);
  RDSound3D_InterpolateEAX(&a, &b, 1.0f, &out);
  EXPECT_FLOAT_EQ(out.reflectionsDelay, 0.3f);
  EXPECT_FLOAT_EQ(out.reverbDelay, 0.1f);  // capped after the morph too
}

TEST_F(RendererTest, EAXEntriesWithoutADevice) {
  // Create is not called here, so there is no renderer; the free functions answer 0 and report it,
  // with a different code for each.
  EXPECT_EQ(RDSound3D_IsEAXCompatible(), 0);
  EXPECT_TRUE(log_.Has(8, "Cannot check if EAX is compatible, DirectSound object is not created yet"));
  EXPECT_EQ(RDSound3D_EnableEAX(1), 0);
  EXPECT_TRUE(log_.Has(0, "Cannot enable EAX, DirectSound object is not created yet"));
}

}  // namespace

}  // namespace renderer_test
