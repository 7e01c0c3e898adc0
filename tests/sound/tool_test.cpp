// The tool layer end to end on the recording device: the manager, the
// entry points and the resource layer.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "platform/mm_timer.h"
#include "renderer_fixture.h"
#include "sound/snd/snd_options.h"
#include "sound/snd/snd_res.h"
#include "sound/snd/snd_settings.h"
#include "sound/snd/snd_system.h"
#include "sound/snd/snd_thread.h"
#include "sound/tool/snd_manager.h"
#include "sound/tool/snd_micro.h"
#include "sound/tool/snd_xdtool.h"

namespace tool_test {

namespace {

using sndtest::RendererTest;

// Parameters for a sound in the middle (pan 64) at its own pitch. The not-positioned flag keeps it
// out of 3D handling, so no microphone is needed; tests of positioned sounds clear the flags.
SND_tdst_SndPar Centre() {
  SND_tdst_SndPar p{};
  p.r_Pitch = SND_C_One;
  p.uc_Pan = 64;
  p.ul_Flags = SND_C_ParNotPositioned;
  return p;
}

// Holds a lock on a thread of its own until released, as another thread
// of the game would.
class HeldLock {
 public:
  // Returns only once the lock is really held. The thread uses the local flag by reference, which
  // is sound because its last use is the store that ends the wait below.
  HeldLock(void (*enter)(), void (*quit)()) {
    std::atomic<bool> locked{false};
    thread_ = std::thread([this, enter, quit, &locked] {
      enter();
      locked = true;
      while (held_) std::this_thread::sleep_for(std::chrono::milliseconds(1));
      // The release has to happen on the thread that took the lock, so Release only signals and
      // joins.
      quit();
    });
    while (!locked) std::this_thread::yield();
  }
  ~HeldLock() { Release(); }
  // Can be called early by a test and again by the destructor: the second call finds nothing to
  // join.
  void Release() {
    held_ = false;
    if (thread_.joinable()) thread_.join();
  }

 private:
  std::atomic<bool> held_{true};
  std::thread thread_;
};

// Fixture for the tool layer. It does not start the manager by itself, so a test can set options
// or call entries first and then call Start, or start the resource layer instead. Records made
// through New belong to the fixture and live until TearDown.
class ToolLayer : public RendererTest {
 protected:
  void Start() {
    SndManager_ResetRun();  // earlier tests of the process may have warned
    SND_tdst_ToolInitParams init{nullptr, nullptr, "Sound/"};
    ASSERT_EQ(SND_fn_bInitTool(&init), 1);
    WaitArmed();
  }
  // Runs after each test, whether or not it started a layer or already shut one down. The resource
  // layer goes before the tool layer under it, and the records are deleted last because voices may
  // still point to them until then.
  void TearDown() override {
    SND_fn_vDesInitResLayerSnd();
    SND_fn_vDesInitTool();
    r_ = nullptr;
    SndManager_ResetRun();
    for (SND_tdst_ToolRes* r : owned_) delete r;
  }
  // Records of the three plain kinds, loaded.
  SND_tdst_ToolRes* SoftwareSample(u32 frames, bool loop) {
    // Interleaved stereo, so two values a frame. When samples_ grows, the inner vectors are moved
    // and keep their storage, so the p_Data pointers of earlier records stay valid.
    samples_.emplace_back(frames * 2, 1000);
    auto* r = New();
    r->ul_Id = 0x20001;
    r->l_Kind = SND_C_ResSample;
    r->b_SoftwareMix = 1;
    r->b_HasLoop = loop ? 1 : 0;
    r->p_Data = reinterpret_cast<const u8*>(samples_.back().data());
    // Sizes are in bytes and lengths in frames, at 4 bytes a frame. For 4000 looping frames the
    // total is 16000 bytes, and the attack before the loop is 8000 bytes or 2000 frames.
    r->ul_Size = r->ul_TotalSize = frames * 4;
    r->ul_AttackSize = loop ? frames * 2 : 0;
    r->ul_AttackLength = loop ? frames / 2 : 0;
    r->ul_TotalLength = frames;
    r->ul_Rate = 44100;
    r->uw_Bits = 16;
    r->uw_Channels = 2;
    r->l_DecoderType = 1;
    r->ul_BytesPerSecond = 176400;
    return r;
  }
  // Prepared by the renderer from a description and not filled in by hand, so g_pRDSound3D must
  // exist before the call.
  SND_tdst_ToolRes* HardwareSample() {
    SND_tdst_SampleDesc d = Desc(1, 4000, 0, false, 0);
    auto* r = New();
    EXPECT_EQ(g_pRDSound3D->InitResource(&d, r, data_.data()), 1);
    r->l_Loaded = 1;
    return r;
  }
  // Made by the silence loader, which needs no manager: tests also call this before Start.
  SND_tdst_ToolRes* Silence() {
    auto* r = New();
    SND_tdst_SilenceDesc d{0x30002, 0, SND_C_One};
    SND_fn_bLoadSilenceTool(&d, r);
    return r;
  }
  // An instance limit of -1 means unlimited. The record counts as loaded from the start; tests of
  // the refusals clear l_Loaded themselves.
  SND_tdst_ToolRes* New() {
    owned_.push_back(new SND_tdst_ToolRes{});
    owned_.back()->l_Loaded = 1;
    owned_.back()->l_InstanceLimit = -1;
    return owned_.back();
  }
  std::vector<SND_tdst_ToolRes*> owned_;
  std::vector<std::vector<i16>> samples_;
};

// ---- entries ----

TEST_F(ToolLayer, PlayEntriesAnswerMinusOneWithoutAManager) {
  SND_tdst_SndPar p = Centre();
  SND_tdst_ToolRes* s = Silence();
  // The first round runs before any manager exists, the second after one was started and shut down
  // again: both states must answer alike.
  for (int round = 0; round < 2; ++round) {
    EXPECT_EQ(SND_fn_lPlaySampleTool(s, &p, 1), -1);
    EXPECT_EQ(SND_fn_lPlayMultitrackTool(s, &p, 1), -1);
    EXPECT_EQ(SND_fn_lPlaySilenceTool(s, &p, 1), -1);
    EXPECT_EQ(SND_fn_lPlayThemePartTool(s, nullptr, &p, 1, 0), -1);
    if (round == 0) {
      Start();
      // Shows that the record itself can be played, so the -1 answers come from the absent
      // manager.
      EXPECT_NE(SND_fn_lPlaySilenceTool(s, &p, 1), -1);
      SND_fn_vDesInitTool();
    }
  }
}

// The software position of a voice is its player's: known from the start
// of a sample played once through; -1 without a manager or for no voice.
TEST_F(ToolLayer, SoftwarePositionIsThePlayersOrMinusOne) {
  SND_tdst_SndPar p = Centre();
  // The answer is a 16.16 value, so "minus one" is -SND_C_One and not a raw -1.
  EXPECT_EQ(SND_fn_rGetSoftwarePositionTool(1), -SND_C_One);
  Start();
  const SndHandle v = SND_fn_lPlaySampleTool(SoftwareSample(441000, false), &p, 1);
  ASSERT_NE(v, -1);
  const SndReal at = SND_fn_rGetSoftwarePositionTool(v);
  EXPECT_GE(at, 0);
  // 441000 frames at 44100 Hz last 10 s, so a position inside the sample is below that.
  EXPECT_LT(at, 10 * SND_C_One);
  EXPECT_EQ(SND_fn_rGetSoftwarePositionTool(-1), -SND_C_One);
  g_astKindOps[SND_C_ResSample].Stop(v);
}

TEST_F(ToolLayer, OutputFrequencyOption) {
  struct Case {
    const char* value;
    u32 rate;
  } cases[] = {{nullptr, 44100}, {"22050", 22050}};
  for (const Case& c : cases) {
    // Set before Start, because the rate is taken over when the manager is made. The case without
    // the option comes first, while the default still holds.
    if (c.value) SND_fn_vSetOptions("Renderer options", "Output frequency", c.value);
    Start();
    // The manager's mix and the renderer must run at the same rate.
    EXPECT_EQ(g_pSndManager->st_Format.ul_Rate, c.rate);
    EXPECT_EQ(g_pRDSound3D->Format().ul_Rate, c.rate);
    SND_fn_vDesInitTool();
  }
}

TEST_F(ToolLayer, EffectBeforeStartReportsTheManager) {
  SND_fn_vSetEffectTool(3);
  // With neither part started, the check on the manager has to come first, and the renderer's own
  // message must not appear as well.
  EXPECT_TRUE(log_.Has(8, "Cannot set effect until Manager has been initialized."));
  EXPECT_FALSE(log_.Has(8, "Cannot set effect until Renderer has been initialized."));
}

// ---- manager ----

TEST_F(ToolLayer, NoAudibleVoicesMeansNoHardwareVoice) {
  // Has to come before Start, which reads the option and gives the warning.
  SND_fn_vSetAudibleVoicesOption(0);
  Start();
  EXPECT_TRUE(log_.Has(8, "Number of voices is set to \"0\" in your .ini file!"));
  SND_tdst_SndPar p = Centre();
  SndHandle v = SND_fn_lPlaySampleTool(HardwareSample(), &p, 1);
  // The play is accepted and gets a handle, but after an update no device voice exists and the
  // sample does not count as playing.
  ASSERT_NE(v, -1);
  SND_fn_vUpdateTool();
  EXPECT_EQ(g_ulRDVoiceCount, 0u);
  EXPECT_EQ(g_astKindOps[SND_C_ResSample].IsPlaying(v), 0);
}

TEST_F(ToolLayer, SoftwareSamplesBecomeAttackLoopVoicesOrPlayers) {
  Start();
  SND_tdst_SndPar p = Centre();
  SndHandle loop = SND_fn_lPlaySampleTool(SoftwareSample(4000, true), &p, 1);
  SndHandle once = SND_fn_lPlaySampleTool(SoftwareSample(4000, false), &p, 1);
  ASSERT_NE(loop, -1);
  ASSERT_NE(once, -1);
  // A source kind of 1 is the attack and loop voice, 0 the player for a sample that runs once
  // through. Both feed the mixer, one input each.
  EXPECT_EQ(SND_fn_pstToolVoice(loop)->l_SourceKind, 1);
  EXPECT_EQ(SND_fn_pstToolVoice(once)->l_SourceKind, 0);
  EXPECT_EQ(g_pSndManager->p_Mixer->InputCount(), 2u);
  // The two voices are stopped by different ways, the theme part entry and the table of operations
  // by kind; either must take the input out of the mixer and the voice out of the manager's count.
  SND_fn_vStopThemePartTool(loop);
  g_astKindOps[SND_C_ResSample].Stop(once);
  EXPECT_EQ(g_pSndManager->p_Mixer->InputCount(), 0u);
  EXPECT_EQ(g_pSndManager->ul_Count, 0u);
}

// A hardware sample goes through the manager's limiter to the renderer,
// through the sample's own instance limiter when it has one: new
// parameters reach the device's buffer either way.
TEST_F(ToolLayer, HardwareSampleParametersReachTheDeviceWithOrWithoutAnInstanceLimit) {
  Start();
  // -1 gives the resource no limiter of its own, 2 gives it one. Everything after that must behave
  // the same.
  for (i32 limit : {-1, 2}) {
    SCOPED_TRACE(limit);
    SND_tdst_SampleDesc d = Desc(1, 4000, 0, false, 0);
    d.l_InstanceLimit = limit;
    SND_tdst_ToolRes* r = New();
    ASSERT_EQ(g_pRDSound3D->InitResource(&d, r, data_.data()), 1);
    r->l_Loaded = 1;
    EXPECT_EQ(r->p_Limiter != nullptr, limit != -1);
    SND_tdst_SndPar p = Centre();
    // The device may hold buffers from the setup or the round before, so the new one is found by
    // counting from here.
    const size_t before = device_->buffers.size();
    SndHandle v = SND_fn_lPlaySampleTool(r, &p, 1);
    ASSERT_NE(v, -1);
    ASSERT_EQ(device_->buffers.size(), before + 1);
    sndtest::FakeSoundBuffer* b = device_->buffers.back();
    // Drops the calls made while starting, so that a SetFrequency found below can only come from
    // SetParams.
    b->calls.clear();
    p.r_Pitch = 2 * SND_C_One;
    EXPECT_EQ(g_astKindOps[SND_C_ResSample].SetParams(v, &p, nullptr), 1);
    // A pitch of 2 doubles the sample's 44100 Hz.
    EXPECT_NE(std::find(b->calls.begin(), b->calls.end(), "SetFrequency 88200"), b->calls.end());
    g_astKindOps[SND_C_ResSample].Stop(v);
    // Only after the stop, so that no voice still uses the resource or its limiter.
    g_pRDSound3D->ReleaseResource(r, nullptr);
  }
}

TEST_F(ToolLayer, HardwareThemePartsAreRefused) {
  Start();
  SND_tdst_SndPar p = Centre();
  SND_tdst_ToolRes* hw = HardwareSample();
  EXPECT_EQ(SND_fn_lPlayThemePartTool(hw, nullptr, &p, 1, 0), -1);
  // The two refusals differ in one space: the text for playing has none before the bracket, the
  // one for queueing below does.
  EXPECT_TRUE(log_.Has(32, "Theme only support resource part using tool software mixing, hardware resources are "
                           "not supported.(resource 5 from the group 1)"));
  // A part that is allowed has to be playing first, so that the refusal below concerns the queued
  // resource and not the voice.
  SndHandle v = SND_fn_lPlayThemePartTool(Silence(), nullptr, &p, 1, 0);
  ASSERT_NE(v, -1);
  EXPECT_EQ(SND_fn_bQueueNextResourceTool(v, hw), 0);
  EXPECT_TRUE(log_.Has(32, "Theme only support resource part using tool software mixing, hardware resources are "
                           "not supported. (resource 5 from the group 1)"));
  SND_fn_vStopThemePartTool(v);
}

TEST_F(ToolLayer, OutputModes) {
  Start();
  // A refused mode leaves the current one, 1, in place.
  EXPECT_EQ(SND_fn_bSetOutputModeTool(2), 0);
  EXPECT_EQ(SND_fn_lGetOutputModeTool(), 1);
  EXPECT_EQ(SND_fn_bSetOutputModeTool(3), 1);
  EXPECT_EQ(SND_fn_lGetOutputModeTool(), 3);
  EXPECT_EQ(SndManager_GetPrivateParameterMode(), 2);
}

TEST_F(ToolLayer, TheMissingMicrophoneWarningComesOnce) {
  Start();
  SND_tdst_SndPar p = Centre();
  // Without the not-positioned flag the sound is a 3D one and needs a microphone.
  p.ul_Flags = 0;
  const char* text = "You are playing a 3D sound and there is no micro";
  SndHandle a = SND_fn_lPlaySilenceTool(Silence(), &p, 1);
  SndHandle b = SND_fn_lPlaySilenceTool(Silence(), &p, 1);
  int count = 0;
  // Counts exact matches, because a plain search could not tell one warning from two.
  for (const auto& r : log_.reports()) count += r.text == text;
  EXPECT_EQ(count, 1);
  // The warning refuses nothing: both voices start.
  EXPECT_NE(a, -1);
  EXPECT_NE(b, -1);
}

// The mixing thread walks the microphone list under the tool lock, so the
// entries must not change the list while another thread holds that lock.
TEST_F(ToolLayer, MicrophonesChangeOnlyUnderTheToolLock) {
  Start();
  const SND_tdst_MicroRecord record = {};
  const i32 before = SND_fn_lGetToolMicroTotal();
  SndHandle micro = -1;
  // Step 0 creates the microphone, step 1 deletes the same one.
  for (int step = 0; step < 2; ++step) {
    std::atomic<bool> done{false};
    // Held by a third thread, because the lock is reentrant for its owner and the test thread must
    // stay free to look.
    HeldLock mixer(EnterCriticalSectionTool_, QuitCriticalSectionTool);
    std::thread game([&] {
      if (step == 0) micro = SND_fn_hCreateMicroTool(&record);
      else SND_fn_vDeleteMicroTool(micro);
      done = true;
    });
    // Gives the other thread time to reach the lock; an entry that ignored the lock would have
    // finished by now.
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    EXPECT_FALSE(done) << step;
    // The total is read while the lock is held elsewhere, so reading it must not wait for the
    // lock, or the test would hang here. Expected are the old count in step 0 and one more in step
    // 1.
    EXPECT_EQ(SND_fn_lGetToolMicroTotal(), before + step) << "changed while the lock was held, step " << step;
    // Must come before the join, since the other thread can finish only once it gets the lock.
    mixer.Release();
    game.join();
    EXPECT_EQ(SND_fn_lGetToolMicroTotal(), before + 1 - step) << step;
    if (step == 0) {
      EXPECT_NE(micro, -1);
    }
  }
}

// The mixing tick runs the deferred calls after each mix; with none waiting
// it must not wait for the engine lock, which the game thread may hold
// for a whole frame.
TEST_F(ToolLayer, AnEmptyDeferredQueueSkipsTheEngineLock) {
  Start();
  // Clears whatever starting has queued, so the count below is zero for certain.
  SndManager_RunDeferredCalls();
  ASSERT_EQ(SndManager_DeferredCallCount(), 0u);
  std::atomic<bool> ran{false};
  HeldLock game(SND_fn_vEnterCriticalSectionThreadSnd_, SND_fn_vQuitCriticalSectionThreadSnd);
  std::thread tick([&] {
    SndManager_RunDeferredCalls();
    ran = true;
  });
  // Waits up to about two minutes but stops as soon as the call returns, so a slow machine does
  // not fail while a blocked call still does.
  for (int i = 0; i < 120000 && !ran; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  EXPECT_TRUE(ran);
  // Released before the join, so that a call stuck on the lock can end and the test fails instead
  // of hanging.
  game.Release();
  tick.join();
  // A waiting call still runs, under the engine lock.
  static int calls;
  // Static, because the posted function is a lambda without captures and cannot reach a local;
  // hence the reset, in case the test runs more than once in a process.
  calls = 0;
  SndManager_PostDeferredCall([](u32 n) { calls += static_cast<int>(n); }, 3);
  SndManager_RunDeferredCalls();
  // 3 means the call ran once with its own argument; running twice would give 6.
  EXPECT_EQ(calls, 3);
}

TEST_F(ToolLayer, TrackChainFadeIndicesAreBounded) {
  SND_fn_bInitProjectSettings();
  // One channel record built by hand: the name at its start and the 4-byte key at byte 256. The
  // list is set before Start, and the key is what the fade uses to find its values.
  std::vector<u8> channel(SND_C_ChannelRecordSize, 0);
  std::memcpy(channel.data(), "music", 5);
  const u32 key = 9;
  std::memcpy(channel.data() + 256, &key, 4);
  SND_fn_vSetChannelList(channel.data(), 1);
  Start();
  SND_fn_vSetTrackChainFadeTool(SND_C_One, 0, 0, 3, key);
  SND_tdst_ChannelValueList* list = SND_fn_pstFindChannelValueList(key);
  ASSERT_NE(list, nullptr);
  // Fading track 3 makes the list four long. The fade time is 0, so the target is there at once,
  // and track 0, which was not addressed, reads 0.
  ASSERT_EQ(list->ul_Count, 4u);
  EXPECT_EQ(list->a_rValues[0], 0);
  EXPECT_EQ(list->a_rValues[3], SND_C_One);
  SND_fn_vSetTrackChainFadeTool(SND_C_One, 0, 0, 8, key);
  // The refused index must not have lengthened the list.
  EXPECT_EQ(list->ul_Count, 4u);
  EXPECT_TRUE(log_.Has(8, "Track index 8 of a track chain fade is out of range."));
  // Shut down here and not left to TearDown, so that the tool layer is gone before the settings it
  // uses.
  SND_fn_vDesInitTool();
  SND_fn_vDesInitProjectSettings();
}

TEST_F(ToolLayer, MultiTrackDescriptionsAreChecked) {
  std::vector<u8> data(200, 0);
  // The track table starts at byte 40 with 20 bytes a track: rate, bits, channels, decoder,
  // volume, length. Values differ between fields and mostly between tracks, so a field read from
  // the wrong place shows up.
  for (u32 t = 0; t < 3; ++t) {
    const u32 rate = 22050 * (t + 1);
    const u16 channels = static_cast<u16>(1 + t % 2);
    const u16 bits = 16;
    const u32 decoder = 1 + t, volume = 0xFFFF0000u - t, length = 1000 * (t + 1);
    std::memcpy(data.data() + 40 + t * 20, &rate, 4);
    std::memcpy(data.data() + 40 + t * 20 + 4, &bits, 2);
    std::memcpy(data.data() + 40 + t * 20 + 6, &channels, 2);
    std::memcpy(data.data() + 40 + t * 20 + 8, &decoder, 4);
    std::memcpy(data.data() + 40 + t * 20 + 12, &volume, 4);
    std::memcpy(data.data() + 40 + t * 20 + 16, &length, 4);
  }
  // Two tracks are the least accepted. Nine would fit (180 of 200 bytes), so only their number
  // refuses them. Offset 150 plus 60 bytes ends at 210, past the data. Offset 0xFFFFFFF0 plus 60
  // wraps to 44 in 32 bits, which would look valid unless the sum is guarded.
  struct Case {
    const char* what;
    u32 tracks, offset, size;
    bool ok;
    u32 rate1 = 44100;     // the second track's rate
    u16 channels1 = 2;     // and channel count
  } cases[] = {
      {"good", 3, 40, 200, true},      {"one track", 1, 40, 200, false},
      {"nine tracks", 9, 0, 200, false}, {"table past the data", 3, 150, 200, false},
      {"offset wraps", 3, 0xFFFFFFF0u, 200, false},
      {"a track without a rate", 3, 40, 200, false, 0, 2},
      {"a track of no channels", 3, 40, 200, false, 44100, 0},
      {"a track of three channels", 3, 40, 200, false, 44100, 3},
      {"a mono track", 3, 40, 200, true, 44100, 1},
  };
  for (const Case& c : cases) {
    // Byte 60 is the start of the second track (40 + 20) and byte 66 its channel count. Both are
    // written in every round, so a bad value does not carry over to the next case.
    std::memcpy(data.data() + 60, &c.rate1, 4);
    std::memcpy(data.data() + 66, &c.channels1, 2);
    SND_tdst_MultiTrackDesc d{};
    d.ul_Id = 0x40003;
    d.ul_TrackCount = c.tracks;
    d.ul_TrackTableOffset = c.offset;
    d.ul_DataSize = c.size;
    d.ul_Streamed = 1;
    std::strcpy(d.sz_FileName, "music.mtk");
    SND_tdst_ToolRes r{};
    EXPECT_EQ(SND_fn_bLoadResSnd(&r, SND_C_ResMultiTrack, &d, 0, data.data()), c.ok ? 1 : 0) << c.what;
    EXPECT_EQ(r.l_Loaded, c.ok ? 1 : 0) << c.what;
    // Picks the cases refused for a track's content; the others fail on the count or the table's
    // place, before a track can be named. Tracks are numbered from 0.
    if (!c.ok && c.tracks == 3 && c.offset == 40) {
      EXPECT_TRUE(log_.Has(SND_E_ReadFile, "The track 1 of MultiTrack resource 0x40003 is invalid.")) << c.what;
    }
    if (c.ok) {
      // The first track is mono, so an answer of 2 for tracks of 1, 2 and 1 channels shows that it
      // is not simply the first track's count.
      EXPECT_EQ(SND_fn_uwGetMultitrackChannelCountTool(&r), c.channels1) << c.what;
      // Each word of a track's 20 bytes lands in its own field.
      const SND_tdst_ToolResTrack& t = r.ast_Track[2];
      EXPECT_EQ(t.ul_Rate, 66150u);
      EXPECT_EQ(t.uw_Bits, 16);
      EXPECT_EQ(t.uw_Channels, 1);
      EXPECT_EQ(t.l_DecoderType, 3);
      // The word is 0xFFFEFFFE, which as a signed SndReal is a raw -65538: volumes with the top
      // bit set are negative.
      EXPECT_EQ(t.r_Volume, static_cast<SndReal>(0xFFFF0000u - 2));
      EXPECT_EQ(t.ul_Length, 3000u);
    }
  }
  SND_tdst_MultiTrackDesc d{};
  d.ul_TrackCount = 2;
  d.ul_DataSize = 200;
  d.ul_Streamed = 1;
  std::memset(d.sz_FileName, 'a', sizeof d.sz_FileName);  // never ended
  SND_tdst_ToolRes r{};
  EXPECT_EQ(SND_fn_bLoadMultitrackTool(&d, &r, data.data()), 0);
  // A streamed MultiTrack's name ends within 37 letters and is kept whole.
  d.ul_TrackTableOffset = 40;
  for (const size_t letters : {size_t{1}, size_t{36}, size_t{37}, size_t{38}}) {
    SCOPED_TRACE(letters);
    // Zeroed first, so that the name ends right after its letters and nothing of a longer one
    // remains.
    std::memset(d.sz_FileName, 0, sizeof d.sz_FileName);
    std::memset(d.sz_FileName, 'n', letters);
    SND_tdst_ToolRes named{};
    const bool ok = letters <= 37;
    EXPECT_EQ(SND_fn_bLoadMultitrackTool(&d, &named, data.data()), ok ? 1 : 0);
    if (ok) {
      EXPECT_EQ(std::string(named.sz_FileName), std::string(letters, 'n'));
    }
  }
}

// Reports name the file of a streamed sample or MultiTrack, and only a name
// that ends inside its field.
TEST(ToolResFileName, OnlyStreamedFilesWithAnEndedName) {
  struct Case {
    const char* what;
    i32 kind;
    u32 streamed;
    size_t letters;  // 'a's written from the start of the field
    // Null stands for the name itself, as many letters as were written.
    const char* expected;
  };
  const Case cases[] = {
      {"streamed sample", SND_C_ResSample, 1, 5, "aaaaa"},
      {"streamed MultiTrack", SND_C_ResMultiTrack, 1, 5, "aaaaa"},
      {"the longest name", SND_C_ResSample, 1, 39, nullptr},
      {"in memory", SND_C_ResSample, 0, 5, "unknown"},
      {"a silence", SND_C_ResSilence, 1, 5, "unknown"},
      {"a name filling the field", SND_C_ResSample, 1, 40, "unknown"},
  };
  for (const Case& c : cases) {
    SND_tdst_ToolRes r{};
    r.l_Kind = c.kind;
    r.ul_Streamed = c.streamed;
    std::memset(r.sz_FileName, 'a', c.letters);
    // With 40 letters the field has no end of its own. A plain string read would run on to this
    // zero and return all 40, so "unknown" proves that the search for the end stops at the field.
    r.ul_FileOffset = 0;  // the byte after the field is a zero
    const std::string expected = c.expected ? c.expected : std::string(c.letters, 'a');
    EXPECT_STREQ(SND_fn_szToolResFileName(&r), expected.c_str()) << c.what;
  }
  EXPECT_STREQ(SND_fn_szToolResFileName(nullptr), "unknown");
}

// The flags of a resource: 1 streamed, 4 in memory (samples and MultiTracks
// only), the not-loaded mark with a report; flags already set stay.
TEST_F(ToolLayer, ResourceFlagsTellStreamedFromInMemory) {
  struct Case {
    const char* what;
    i32 kind;
    u32 streamed;
    i32 loaded;
    // The 0x10 in each value is set before the call and has to survive. For the resource not
    // loaded the streamed bit stays off, although the record is marked streamed.
    u32 flags;
  };
  const Case cases[] = {
      {"streamed sample", SND_C_ResSample, 1, 1, 0x10 | 1},
      {"sample in memory", SND_C_ResSample, 0, 1, 0x10 | 4},
      {"streamed MultiTrack", SND_C_ResMultiTrack, 1, 1, 0x10 | 1},
      {"MultiTrack in memory", SND_C_ResMultiTrack, 0, 1, 0x10 | 4},
      {"silence", SND_C_ResSilence, 1, 1, 0x10},
      {"not loaded", SND_C_ResSample, 1, 0, 0x10 | 0x4C4B400},
  };
  for (const Case& c : cases) {
    SND_tdst_ToolRes r{};
    r.ul_Id = 0x20005;
    r.l_Kind = c.kind;
    r.ul_Streamed = c.streamed;
    r.l_Loaded = c.loaded;
    u32 flags = 0x10;
    // Cleared in every round, so the check below also proves that loaded resources give no report.
    log_.Clear();
    SND_fn_vGetResourceFlagsTool(&r, &flags);
    EXPECT_EQ(flags, c.flags) << c.what;
    // The report writes the id in decimal: 0x20005 is 131077.
    EXPECT_EQ(log_.Has(20, "The resource 131077 is not currently loaded in the project"), c.loaded == 0) << c.what;
  }
}

// Only samples and MultiTracks describe a source to play from.
TEST(ToolResSourceDesc, OnlySamplesAndMultiTracks) {
  for (i32 kind : {SND_C_ResSample, SND_C_ResMultiTrack, SND_C_ResSilence}) {
    SND_tdst_ToolRes r{};
    r.l_Kind = kind;
    r.ul_Size = 64;
    SND_tdst_SourceDesc d;
    // A value that must not survive: a refused silence still leaves the size at 0.
    d.ul_Size = 99;
    EXPECT_EQ(SND_fn_bToolResSourceDesc(&r, &d), kind != SND_C_ResSilence) << kind;
    EXPECT_EQ(d.ul_Size, kind != SND_C_ResSilence ? 64u : 0u) << kind;
  }
  SND_tdst_SourceDesc d;
  EXPECT_FALSE(SND_fn_bToolResSourceDesc(nullptr, &d));
}

// ---- resource layer ----

TEST_F(ToolLayer, TheResourceLayerHas256Slots) {
  SND_tdst_ToolInitParams init{nullptr, nullptr, "Sound/"};
  // The resource layer is started directly, without Start: it brings up the tool layer it needs.
  ASSERT_EQ(SND_fn_bInitResLayerSnd(&init), 1);
  WaitArmed();
  SND_tdst_SndPar p = Centre();
  SND_tdst_ToolRes* s = Silence();
  std::vector<SndHandle> h;
  for (int i = 0; i < 256; ++i) h.push_back(SND_fn_lPlayResSnd(s, 0, &p, 1, nullptr));
  // Handles are slot numbers here, so the 256th play gets 255 and the next finds no free slot.
  EXPECT_EQ(h.back(), 255);
  EXPECT_EQ(SND_fn_lPlayResSnd(s, 0, &p, 1, nullptr), -1);
  EXPECT_TRUE(log_.Has(23, ""));
  for (SndHandle v : h) SND_fn_vStopResSnd(v);
}

TEST_F(ToolLayer, ResourcesNotLoadedOrNotPlayedTakeNoSlot) {
  SND_tdst_ToolInitParams init{nullptr, nullptr, "Sound/"};
  ASSERT_EQ(SND_fn_bInitResLayerSnd(&init), 1);
  SND_tdst_SndPar p = Centre();
  SND_tdst_ToolRes* s = Silence();
  s->l_Loaded = 0;
  s->ul_Id = 0x30002;
  EXPECT_EQ(SND_fn_lPlayResSnd(s, 0, &p, 1, nullptr), -1);
  EXPECT_TRUE(log_.Has(8, "The sound resource 0x30002 is not loaded."));
  // Nothing else is playing, so slot 0 is the one a refused play would have kept. It is checked
  // again after each refusal below, since they fail at different points.
  EXPECT_EQ(SND_fn_pstGetResVoice(0)->b_Free, 1);
  SND_tdst_ToolRes* broken = New();  // a MultiTrack without tracks
  broken->l_Kind = SND_C_ResMultiTrack;
  EXPECT_EQ(SND_fn_lPlayResSnd(broken, 0, &p, 1, nullptr), -1);
  EXPECT_EQ(SND_fn_pstGetResVoice(0)->b_Free, 1);
  SND_tdst_ToolRes* unknown = New();
  unknown->l_Kind = 3;  // no resource kind
  EXPECT_EQ(SND_fn_lPlayResSnd(unknown, 0, &p, 1, nullptr), -1);
  EXPECT_TRUE(log_.Has(24, ""));
  EXPECT_EQ(SND_fn_pstGetResVoice(0)->b_Free, 1);
  SND_tdst_ToolRes* theme = New();
  theme->l_Kind = 12;  // a Theme without its description
  EXPECT_EQ(SND_fn_lPlayResSnd(theme, 0, &p, 1, nullptr), -1);
  EXPECT_EQ(SND_fn_pstGetResVoice(0)->b_Free, 1);
}

TEST_F(ToolLayer, StopBeforeUnloadStopsWithItsWarning) {
  SND_tdst_ToolInitParams init{nullptr, nullptr, "Sound/"};
  ASSERT_EQ(SND_fn_bInitResLayerSnd(&init), 1);
  SND_tdst_SndPar p = Centre();
  // Looping, so it cannot have ended by itself before the stop is asked for.
  SND_tdst_ToolRes* s = SoftwareSample(44100, true);
  s->ul_Id = 0x20001;
  SndHandle h = SND_fn_lPlayResSnd(s, 0, &p, 1, nullptr);
  ASSERT_NE(h, -1);
  EXPECT_EQ(g_pSndManager->ul_Count, 1u);
  SND_fn_vStopBeforeUnLoadResSnd(s);
  EXPECT_TRUE(log_.Has(8, "WARNING: Resource 0x20001 needed to be stopped because a load needs to be done. The "
                          "gamedata should be modified so that never happens again."));
  // The stop has to reach both levels: the manager loses its voice and the resource layer gets its
  // slot back.
  EXPECT_EQ(g_pSndManager->ul_Count, 0u);
  EXPECT_EQ(SND_fn_bIsResPlayingSnd(h), 0);
  EXPECT_EQ(SND_fn_pstGetResVoice(h)->b_Free, 1);
}

TEST_F(ToolLayer, SetNextTransitionAcrossChannelsWarnsAndQueues) {
  SND_tdst_ToolInitParams init{nullptr, nullptr, "Sound/"};
  ASSERT_EQ(SND_fn_bInitResLayerSnd(&init), 1);
  SND_tdst_SndPar p = Centre();
  SND_tdst_ToolRes* a = Silence();
  SndHandle h = SND_fn_lPlayTransitionSnd(a, nullptr, &p, 1, 0);
  ASSERT_NE(h, -1);
  SND_fn_vStopBeforeUnLoadResSnd(a);  // a load stops no transition
  EXPECT_FALSE(log_.Has(8, "WARNING: Resource 0x30002 needed to be stopped because a load needs to be done. The "
                           "gamedata should be modified so that never happens again."));
  EXPECT_EQ(SND_fn_pstGetResVoice(h)->b_Free, 0);
  // The kinds are changed only after the silence plays, so that the channel comparison sees two
  // MultiTracks while the voice itself remains a silence.
  a->l_Kind = SND_C_ResMultiTrack;  // seen as MultiTracks of two channels
  a->ul_ChannelKey = 1;
  SND_tdst_ToolRes* b = Silence();
  b->l_Kind = SND_C_ResMultiTrack;
  b->ul_ChannelKey = 2;
  b->ul_Id = 0x30009;
  SetNextTransition(h, b);
  EXPECT_TRUE(log_.Has(8, "SetNextTransition fails, next resource 0x30009 does not have the same Multitrack "
                          "Channel than the current one."));
  // The slot already names the next resource, although the current one is still playing.
  EXPECT_EQ(SND_fn_pstGetResVoice(h)->p_Resource, b);
  // The way from a slot to its voice object: the slot holds the tool layer's handle, and that
  // voice holds the object. The cast relies on this being a transition voice.
  auto* voice = static_cast<TGraphVoice*>(SND_fn_pstToolVoice(SND_fn_pstGetResVoice(h)->h_Voice)->p_Object);
  EXPECT_EQ(voice->m_pNext, b);  // queued all the same
  // A resource not loaded is taken by the slot with a warning, never queued.
  SND_tdst_ToolRes* c = Silence();
  c->l_Loaded = 0;
  c->ul_Id = 0x30010;
  log_.Clear();
  EXPECT_EQ(SetNextTransition(h, c), 0);
  EXPECT_TRUE(log_.Has(8, "SetNextTransition fails, next resource 0x30010 is not loaded."));
  EXPECT_EQ(SND_fn_pstGetResVoice(h)->p_Resource, c);
  // Slot and voice now disagree on purpose: the slot names the resource that is not loaded, while
  // the voice still has the earlier one queued.
  EXPECT_EQ(voice->m_pNext, b);
  // Put back before the stop, so that both records are handled as the silences they were made as.
  a->l_Kind = b->l_Kind = SND_C_ResSilence;
  SND_fn_vStopTransitionSnd(h);
}

}  // namespace

}  // namespace tool_test
