// A sound paused just after it starts and resumed again, through the whole
// engine down to an OpenAL Soft loopback device (44,100 Hz 16-bit stereo):
// the mixing ticks, the per-frame steps and the device's output are driven
// by hand, so each ordering of the play, the pause, the resume and the
// ticks is taken in turn. After the resume the voice is listed and running
// at every layer and its tone is heard.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cmath>
#include <string>
#include <vector>

#include "platform/mm_timer.h"
#include "play_fixture.h"
#include "sound/graph/player.h"
#include "sound/snd/snd_init.h"
#include "sound/snd/snd_stop.h"
#include "sound/tool/snd_manager.h"
#include "support/openal_config.h"
#include "support/temp_dir.h"

namespace pause_loopback_test {

namespace {

using namespace plat;
using sndtest::PlayTest;

constexpr u32 kToneHz = 440;
constexpr u32 kToneFrames = 44100;  // one second
constexpr u32 kTickFrames = 441;    // the output of one 10 ms tick

std::unique_ptr<SndDevice> Loopback(i32* result) { return OpenAlLoopbackDevice(44100, result); }

std::string ToneBytes() {
  std::string pcm;
  for (u32 i = 0; i < kToneFrames; ++i) {
    const auto v = static_cast<i16>(std::lrint(12000.0 * std::sin(2.0 * M_PI * kToneHz * i / 44100.0)));
    pcm.push_back(static_cast<char>(v & 0xFF));
    pcm.push_back(static_cast<char>((v >> 8) & 0xFF));
  }
  return pcm;
}

// The amplitude of the tone's frequency in the left channel.
double ToneAmplitude(const std::vector<i16>& stereo) {
  const size_t n = stereo.size() / 2;
  if (n == 0) return 0;
  const double w = 2.0 * M_PI * kToneHz / 44100.0;
  double re = 0, im = 0;
  for (size_t i = 0; i < n; ++i) {
    re += stereo[i * 2] * std::cos(w * static_cast<double>(i));
    im -= stereo[i * 2] * std::sin(w * static_cast<double>(i));
  }
  return 2.0 * std::sqrt(re * re + im * im) / static_cast<double>(n);
}

// Where the device runs while the sound is paused.
enum class Output {
  Ticks,        // a mixing tick, then its 10 ms of output, as many times as asked
  DryAtTheEnd,  // the ticks come late: the device plays everything queued,
                // and runs dry just past the ring's end
};

struct Case {
  const char* name;
  bool software;        // mixed by the tool layer (or a device voice of its own)
  int ticksBeforePause;  // 0: paused before the first mixing tick
  bool stepBeforePause;  // a per-frame step between the play and the pause
  bool stepWhilePaused;  // a per-frame step between the pause and the resume
  Output output;
  int ticksWhilePaused;
  float fadeSeconds;  // the resume's fade, 0 for none
};

class PauseLoopback : public PlayTest {
 protected:
  PauseLoopback() : PlayTest(Loopback) {}
  void LoadTones() {
    tools::SndBankDef bank;
    for (bool software : {true, false}) {
      tools::SndSampleDef s;
      s.id = software ? 0x10001 : 0x10002;
      s.software = software;
      s.totalSize = s.dataSize = kToneFrames * 2;
      s.totalLength = kToneFrames;
      bank.resources.push_back(tools::SampleDesc(s));
      tools::SndEvent play = tools::PlayEvent(software ? 0x1000 : 0x1001, software ? 0 : 1);
      play[5] = 0;  // no fade-in: the tone is heard from its first sample on
      bank.events.push_back(play);
    }
    // Software samples play from sub-block 1, device samples from sub-block 0.
    bank.subBlocks.push_back({1, ToneBytes()});
    bank.subBlocks.push_back({0, ToneBytes()});
    Load(bank);
  }
  SndDevice* Device() const { return g_pRDSound3D->m_lpDSObject8.get(); }
  // Frames of the device's output, kept.
  void Render(u32 frames) {
    std::vector<i16> block(kTickFrames * 2);
    for (u32 done = 0; done < frames; done += kTickFrames) {
      ASSERT_TRUE(OpenAlRenderLoopback(Device(), block.data(), kTickFrames));
      out_.insert(out_.end(), block.begin(), block.end());
    }
  }
  // One 10 ms turn: a mixing tick, then its output; the game's per-frame
  // step when asked (with the engine's clock moved on by as much).
  void Tick(bool step) {
    TimerFireAll();
    Render(kTickFrames);
    if (step) {
      Advance(0.01);
      Step();
    }
  }
  // The device plays everything it was given while no tick comes, and the
  // ring runs dry a little past its end: ticks go on until the tool buffer's
  // writer has crossed the end while the device's cursor has not.
  void RunDryAtTheEnd() {
    const RDToolBuffer& tool = g_pRDSound3D->m_Tool;
    for (int t = 0; t < 1000 && !(tool.m_ulWritePos < tool.m_ulLastWriteCursor && tool.m_ulWritePos > 0); ++t)
      Tick(false);
    ASSERT_LT(tool.m_ulWritePos, tool.m_ulLastWriteCursor) << "the writer never crossed the ring's end";
    Render(static_cast<u32>(tool.m_ulSize / 4));  // a whole ring's time: more than was queued
  }

  std::vector<i16> out_;
};

TEST_F(PauseLoopback, ASoundPausedAsItStartsPlaysAfterItsResume) {
  LoadTones();
  const Case cases[] = {
      {"software, paused and resumed before any tick", true, 0, false, false, Output::Ticks, 0, 0.0f},
      {"software, paused before the first tick, resumed after ticks", true, 0, false, false, Output::Ticks, 5, 0.0f},
      {"software, paused before the first tick, step while paused", true, 0, false, true, Output::Ticks, 5, 1.0f},
      {"software, paused after the first tick", true, 1, false, false, Output::Ticks, 5, 1.0f},
      {"software, paused after a step and ticks", true, 3, true, true, Output::Ticks, 5, 1.0f},
      {"software, faded resume at once", true, 0, false, false, Output::Ticks, 0, 1.0f},
      {"software, the ring runs dry past its end while paused", true, 1, false, false, Output::DryAtTheEnd, 0, 1.0f},
      {"software, the ring runs dry past its end, plain resume", true, 0, true, true, Output::DryAtTheEnd, 0, 0.0f},
      {"device voice, paused before it started", false, 0, false, false, Output::Ticks, 5, 0.0f},
      {"device voice, paused before it started, faded", false, 0, false, true, Output::Ticks, 5, 1.0f},
      {"device voice, paused once started", false, 1, true, false, Output::Ticks, 5, 1.0f},
      {"device voice, the ring runs dry past its end", false, 1, true, true, Output::DryAtTheEnd, 0, 1.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SND_fn_vStopAll();
    for (int t = 0; t < 300 && (!ListedIds().empty() || g_pSndManager->ul_Count); ++t) Tick(true);
    ASSERT_TRUE(ListedIds().empty());
    ASSERT_EQ(g_pSndManager->ul_Count, 0u);
    out_.clear();

    const i32 id = SND_fn_lPlayEventOnObject(-1, type_, Event(c.software ? 0x1000 : 0x1001), 0);
    ASSERT_GT(id, 0);
    if (c.stepBeforePause) Step();
    for (int t = 0; t < c.ticksBeforePause; ++t) Tick(false);
    SND_fn_vPauseAllSounds();
    if (c.stepWhilePaused) Step();
    if (c.output == Output::Ticks)
      for (int t = 0; t < c.ticksWhilePaused; ++t) Tick(false);
    else
      RunDryAtTheEnd();
    if (c.fadeSeconds > 0) SND_fn_vResumeAllSoundsWithFade(c.fadeSeconds, 0);
    else SND_fn_vResumeAllSounds();
    Step();

    // The engine's record: listed, not paused, the resume served.
    SND_tdst_PlayingSound* s = SND_fn_pFindPlayingSound(id);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->l_PauseCount, 0);
    EXPECT_EQ(s->b_ResumePending, 0);
    ASSERT_NE(s->h_Voice, -1);
    // The tool layer's voice: one, not paused; a software voice is one input
    // of the mixer whose nodes run.
    ASSERT_EQ(g_pSndManager->ul_Count, 1u);
    SndToolVoice* v = g_pSndManager->p_First;
    EXPECT_EQ(v->b_Paused, 0);
    EXPECT_EQ(v->b_Software, c.software ? 1 : 0);
    if (c.software) {
      EXPECT_EQ(g_pSndManager->p_Mixer->m_lInputCount, 1);
      auto* player = static_cast<TSamplePlayer*>(v->p_Object);
      ASSERT_NE(player, nullptr);
      EXPECT_EQ(player->m_pSource->State(), NODE_RUNNING);
      EXPECT_EQ(player->GetOutput()->State(), NODE_RUNNING);
    }

    // Half a second of frames: after the fade, the tone is heard at its level.
    const size_t from = out_.size();
    for (int t = 0; t < 50; ++t) Tick(true);
    Advance(c.fadeSeconds);
    Step();
    const size_t rest = out_.size();
    for (int t = 0; t < 20; ++t) Tick(true);
    const std::vector<i16> heard(out_.begin() + static_cast<long>(rest), out_.end());
    EXPECT_GT(ToneAmplitude(heard), 6000.0) << "the tone is not heard after the resume";
    EXPECT_GT(out_.size(), from);
    EXPECT_NE(SND_fn_pFindPlayingSound(id), nullptr);
  }
  SND_fn_vStopAll();
  Step();
}

}  // namespace

}  // namespace pause_loopback_test
