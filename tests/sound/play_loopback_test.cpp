// End to end: a Play event of a software-mixed sample from a bank of our
// writer, on an object in front of the microphone, comes out of an OpenAL
// Soft loopback device (44,100 Hz 16-bit stereo, dither off) 6 dB quieter
// at twice the distance (DistSatur 1).
#include <gtest/gtest.h>
#include <stdlib.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <future>
#include <vector>

#include "platform/mm_timer.h"
#include "play_fixture.h"
#include "sound/snd/snd_init.h"
#include "support/temp_dir.h"

namespace play_loopback_test {

namespace {

using namespace plat;
using sndtest::g_objects;
using sndtest::PlayTest;

std::unique_ptr<SndDevice> Loopback(i32* result) { return OpenAlLoopbackDevice(44100, result); }

class PlayLoopback : public PlayTest {
 protected:
  PlayLoopback() : PlayTest(Loopback) {}
  static void SetUpTestSuite() {
    static test::TempDir* dir = new test::TempDir;
    const std::string conf = *dir / "alsoft.conf";
    test::WriteFile(conf, "[general]\ndither = false\nvolume-adjust = 0\n");
    setenv("ALSOFT_CONF", conf.c_str(), 1);
    setenv("ALSOFT_DRIVERS", "null", 1);
    setenv("ALSOFT_LOGLEVEL", "0", 1);
  }
  // RMS of both channels over 0.6 s to 0.95 s after the event is played
  // on an object at distance d along y (the output starts within the
  // tool buffer's latency).
  double Level(float d) {
    g_objects[1].position[1] = d;
    const i32 id = Play(0x1000, 1);
    EXPECT_GT(id, 0);
    Step();
    std::vector<i16> out, block(441 * 2);
    for (int t = 0; t < 100; ++t) {
      TimerFireAll();
      EXPECT_TRUE(OpenAlRenderLoopback(g_pRDSound3D->m_lpDSObject8.get(), block.data(), 441));
      out.insert(out.end(), block.begin(), block.end());
    }
    SND_fn_vStopSoundAtOnce(id);
    for (int t = 0; t < 5; ++t) {
      TimerFireAll();
      OpenAlRenderLoopback(g_pRDSound3D->m_lpDSObject8.get(), block.data(), 441);
    }
    double sum = 0;
    const size_t from = 26460 * 2, to = 41895 * 2;
    for (size_t i = from; i < to; ++i) sum += 1.0 * out[i] * out[i];
    return std::sqrt(sum / static_cast<double>(to - from));
  }
};

TEST_F(PlayLoopback, TwiceTheDistanceIsSixDecibelsQuieter) {
  const u32 frames = 44100;
  std::string pcm;
  for (u32 i = 0; i < frames; ++i) {
    const auto v = static_cast<i16>(std::lrint(12000.0 * std::sin(2.0 * M_PI * 440.0 * i / 44100.0)));
    pcm.push_back(static_cast<char>(v & 0xFF));
    pcm.push_back(static_cast<char>((v >> 8) & 0xFF));
  }
  tools::SndBankDef bank;
  bank.resources.push_back(tools::PcmSampleDesc(0x10001, frames, 0));
  bank.events.push_back(tools::PlayEvent(0x1000, 0));
  bank.subBlocks.push_back({1, pcm});
  tools::SndProjectDef project = sndtest::BankProject({});
  project.distSatur = tools::kSndOne;
  Load(bank, project);
  ASSERT_NE(SND_fn_hCreateMicro(), -1);
  const double near = Level(1.0f);
  const double far = Level(2.0f);
  ASSERT_GT(near, 1000.0);
  EXPECT_NEAR(20.0 * std::log10(far / near), -6.02, 0.5) << near << " " << far;
}

// A looping sample from a bank whose loop part is empty: the mixing tick
// after its Play event returns (it used to spin for ever inside one pull
// with the tool lock held), and the load says why the sample does not loop.
TEST_F(PlayLoopback, AnEmptyLoopNeverHoldsTheMixingTick) {
  const u32 frames = 4410;
  std::string pcm(frames * 2, '\x10');
  tools::SndSampleDef s;
  s.id = 0x10001;
  s.loop = true;
  s.totalSize = s.dataSize = s.attackSize = frames * 2;
  s.totalLength = s.attackLength = frames;
  tools::SndBankDef bank;
  bank.resources.push_back(tools::SampleDesc(s));
  bank.events.push_back(tools::PlayEvent(0x1000, 0));
  bank.subBlocks.push_back({1, pcm});
  Load(bank, sndtest::BankProject({}));
  EXPECT_TRUE(log_.Has(13, "The loop of sample resource 0x10001 is shorter than one frame: "
                           "the sample is played without it."));
  const i32 id = Play(0x1000, 1);
  EXPECT_GT(id, 0);
  Step();
  auto ticks = std::async(std::launch::async, [] {
    std::vector<i16> block(441 * 2);
    for (int t = 0; t < 30; ++t) {
      TimerFireAll();
      OpenAlRenderLoopback(g_pRDSound3D->m_lpDSObject8.get(), block.data(), 441);
    }
  });
  if (ticks.wait_for(std::chrono::minutes(5)) != std::future_status::ready) {
    ADD_FAILURE() << "the mixing tick never returned";
    std::_Exit(1);  // the tick holds the tool lock: nothing can be torn down
  }
  SND_fn_vStopSoundAtOnce(id);
}

}  // namespace

}  // namespace play_loopback_test
