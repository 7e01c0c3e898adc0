// End to end: a software sample played through the resource layer comes
// out of an OpenAL Soft loopback device (44,100 Hz 16-bit stereo, dither
// off) as its own samples.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cmath>
#include <vector>

#include "platform/mm_timer.h"
#include "renderer_fixture.h"
#include "sound/ima_writer.h"
#include "sound/snd/snd_res.h"
#include "sound/snd/snd_system.h"
#include "sound/tool/snd_manager.h"
#include "sound/tool/snd_xdtool.h"
#include "support/temp_dir.h"

namespace tool_loopback_test {

namespace {

using namespace plat;
using sndtest::RendererTest;

std::unique_ptr<SndDevice> Loopback(i32* result) { return OpenAlLoopbackDevice(44100, result); }

// A loaded software-mixed 16-bit PCM sample over the data.
SND_tdst_ToolRes SoftwareSample(u32 id, const std::vector<i16>& data, u16 channels, u32 rate) {
  SND_tdst_ToolRes res{};
  res.ul_Id = id;
  res.l_Kind = SND_C_ResSample;
  res.l_Loaded = 1;
  res.b_SoftwareMix = 1;
  res.p_Data = reinterpret_cast<const u8*>(data.data());
  res.ul_Size = res.ul_TotalSize = static_cast<u32>(data.size() * 2);
  res.ul_TotalLength = static_cast<u32>(data.size() / channels);
  res.ul_Rate = rate;
  res.uw_Bits = 16;
  res.uw_Channels = channels;
  res.l_DecoderType = 1;
  res.ul_BytesPerSecond = rate * 2u * channels;
  return res;
}

// Plays a resource centred, unpositioned, at its own pitch.
SndHandle PlayCentred(SND_tdst_ToolRes* res) {
  SND_tdst_SndPar p{};
  p.r_Pitch = SND_C_One;
  p.uc_Pan = 64;
  p.ul_Flags = SND_C_ParNotPositioned;
  return SND_fn_lPlayResSnd(res, 0, &p, 1, nullptr);
}

class ToolLoopback : public RendererTest {
 protected:
  static void SetUpTestSuite() {
    static test::TempDir* dir = new test::TempDir;
    const std::string conf = *dir / "alsoft.conf";
    test::WriteFile(conf, "[general]\ndither = false\nvolume-adjust = 0\n");
    setenv("ALSOFT_CONF", conf.c_str(), 1);
    setenv("ALSOFT_DRIVERS", "null", 1);
    setenv("ALSOFT_LOGLEVEL", "0", 1);
  }
  void TearDown() override {
    SND_fn_vDesInitResLayerSnd();
    r_ = nullptr;
  }
};

TEST_F(ToolLoopback, ASoftwareSampleComesOutBitForBit) {
  RDSound3D_SetDeviceMaker(Loopback);
  SND_tdst_ToolInitParams init{nullptr, nullptr, "Sound/"};
  ASSERT_EQ(SND_fn_bInitResLayerSnd(&init), 1);
  WaitArmed();

  struct Case {
    u16 channels;
  } cases[] = {{1}, {2}};
  for (const Case& c : cases) {
    std::vector<i16> tone(44100 * c.channels);
    for (u32 i = 0; i < 44100; ++i)
      for (u32 ch = 0; ch < c.channels; ++ch)
        tone[i * c.channels + ch] = static_cast<i16>(std::lrint(12000 * std::sin(2 * M_PI * 440 * i / 44100 + 0.5)));
    SND_tdst_ToolRes res = SoftwareSample(0x10007, tone, c.channels, 44100);
    SndHandle h = PlayCentred(&res);
    ASSERT_NE(h, -1);

    // Ticks of 10 ms, each followed by 10 ms of output.
    std::vector<i16> out;
    std::vector<i16> block(441 * 2);
    for (int t = 0; t < 200; ++t) {
      TimerFireAll();
      ASSERT_TRUE(OpenAlRenderLoopback(g_pRDSound3D->m_lpDSObject8.get(), block.data(), 441));
      out.insert(out.end(), block.begin(), block.end());
    }
    size_t first = 0;
    while (first < out.size() && out[first] == 0) ++first;
    first &= ~size_t{1};
    ASSERT_LT(first + 44100 * 2, out.size()) << c.channels;
    for (u32 ch = 0; ch < 2; ++ch) {
      u32 differ = 0;
      for (u32 i = 0; i < 44100; ++i)
        differ += out[first + i * 2 + ch] != tone[i * c.channels + (c.channels == 2 ? ch : 0)];
      EXPECT_EQ(differ, 0u) << c.channels << " channel(s), output channel " << ch;
    }
    SND_fn_vStopResSnd(h);
  }
}

// The mixing tick runs late now and then (a copy under the tool lock, a
// stream opened): the output must go on without a gap as long as the tick
// is later by less than the renderer's lead (75 ms), and it starts with the
// first tick.
TEST_F(ToolLoopback, ALateTickLeavesNoGap) {
  RDSound3D_SetDeviceMaker(Loopback);
  SND_tdst_ToolInitParams init{nullptr, nullptr, "Sound/"};
  ASSERT_EQ(SND_fn_bInitResLayerSnd(&init), 1);
  WaitArmed();
  std::vector<i16> level(44100 * 2, 8000);  // 1 s of a constant level
  SND_tdst_ToolRes res = SoftwareSample(0x10008, level, 2, 44100);
  SndHandle h = PlayCentred(&res);
  ASSERT_NE(h, -1);

  // 10 ms ticks, each followed by 10 ms of output; ticks 20 and 50 come
  // 60 ms late.
  std::vector<i16> out;
  std::vector<i16> block(441 * 2);
  for (int t = 0; t < 120; ++t) {
    if (t == 20 || t == 50) {
      for (int late = 0; late < 6; ++late) {
        ASSERT_TRUE(OpenAlRenderLoopback(g_pRDSound3D->m_lpDSObject8.get(), block.data(), 441));
        out.insert(out.end(), block.begin(), block.end());
      }
    }
    TimerFireAll();
    ASSERT_TRUE(OpenAlRenderLoopback(g_pRDSound3D->m_lpDSObject8.get(), block.data(), 441));
    out.insert(out.end(), block.begin(), block.end());
  }
  size_t first = 0;
  while (first < out.size() && out[first] == 0) ++first;
  EXPECT_LT(first, 441u * 2 * 3) << "the first data comes later than 30 ms";
  ASSERT_LT(first + 44100, out.size());
  size_t gaps = 0;
  for (size_t i = first; i < first + 44100; ++i) gaps += out[i] != 8000;
  EXPECT_EQ(gaps, 0u);
  SND_fn_vStopResSnd(h);
}

// The mixing tick is real-time work: with 32 software voices playing,
// looping and ending (notifications included), it takes nothing from the
// heap.
TEST_F(ToolLoopback, TicksAllocateNothing) {
  RDSound3D_SetDeviceMaker(Loopback);
  SND_tdst_ToolInitParams init{nullptr, nullptr, "Sound/"};
  ASSERT_EQ(SND_fn_bInitResLayerSnd(&init), 1);
  WaitArmed();
  std::vector<i16> tone(22050);
  for (size_t i = 0; i < tone.size(); ++i) tone[i] = static_cast<i16>(std::lrint(9000 * std::sin(i * 0.07)));
  struct Kind {
    u32 rate;
    bool loop;
  } kinds[] = {{22050, false}, {44100, true}, {32000, false}, {48000, true}};
  std::vector<SND_tdst_ToolRes> res;
  for (size_t k = 0; k < 4; ++k) {
    res.push_back(SoftwareSample(0x10010 + static_cast<u32>(k), tone, 1, kinds[k].rate));
    SND_tdst_ToolRes& r = res.back();
    r.b_HasLoop = kinds[k].loop ? 1 : 0;
    r.ul_AttackSize = kinds[k].loop ? r.ul_TotalSize / 2 : 0;
    r.ul_AttackLength = kinds[k].loop ? static_cast<u32>(tone.size() / 2) : 0;
  }
  std::vector<SndHandle> voices;
  for (int v = 0; v < 32; ++v) {
    SND_tdst_SndPar p{};
    p.r_Pitch = SND_RealFromDouble(0.8 + 0.05 * (v % 8));
    p.uc_Pan = static_cast<u8>(v * 4);
    p.ul_Flags = SND_C_ParNotPositioned;
    voices.push_back(SND_fn_lPlayResSnd(&res[v % 4], 0, &p, 1, nullptr));
    ASSERT_NE(voices.back(), -1) << v;
  }
  std::vector<i16> block(441 * 2);
  const u32 before = SND_fn_ulHeapCallCount();
  for (int t = 0; t < 150; ++t) {  // 1.5 s: the short ones end, the loops turn
    TimerFireAll();
    ASSERT_TRUE(OpenAlRenderLoopback(g_pRDSound3D->m_lpDSObject8.get(), block.data(), 441));
  }
  EXPECT_EQ(SND_fn_ulHeapCallCount() - before, 0u);
  for (SndHandle h : voices) SND_fn_vStopResSnd(h);
}

// IMA-ADPCM voices read their input through the buffer made with them, also
// when a high rate and pitch make each tick pull over a thousand frames.
TEST_F(ToolLoopback, ImaVoicesAllocateNothingOnTicks) {
  RDSound3D_SetDeviceMaker(Loopback);
  SND_tdst_ToolInitParams init{nullptr, nullptr, "Sound/"};
  ASSERT_EQ(SND_fn_bInitResLayerSnd(&init), 1);
  WaitArmed();
  std::vector<std::string> streams;
  std::vector<SND_tdst_ToolRes> res;
  for (u16 channels : {u16{1}, u16{2}}) {
    streams.push_back(tools::EncodeImaStream(tools::Tone(300, 96000, 96000, channels, 9000), channels));
  }
  for (u16 channels : {u16{1}, u16{2}}) {
    const std::string& bytes = streams[channels - 1];
    SND_tdst_ToolRes r = SoftwareSample(0x10020 + channels, {}, channels, 96000);
    r.l_DecoderType = 3;
    r.p_Data = reinterpret_cast<const u8*>(bytes.data());
    r.ul_Size = r.ul_TotalSize = static_cast<u32>(bytes.size());
    r.ul_TotalLength = 96000;
    res.push_back(r);
  }
  std::vector<SndHandle> voices;
  for (int v = 0; v < 8; ++v) {
    SND_tdst_SndPar p{};
    p.r_Pitch = SND_RealFromDouble(v < 4 ? 2.0 : 1.0);
    p.uc_Pan = 64;
    p.ul_Flags = SND_C_ParNotPositioned;
    voices.push_back(SND_fn_lPlayResSnd(&res[v % 2], 0, &p, 1, nullptr));
    ASSERT_NE(voices.back(), -1) << v;
  }
  std::vector<i16> block(441 * 2);
  const u32 before = SND_fn_ulHeapCallCount();
  u32 loud = 0;
  for (int t = 0; t < 60; ++t) {
    TimerFireAll();
    ASSERT_TRUE(OpenAlRenderLoopback(g_pRDSound3D->m_lpDSObject8.get(), block.data(), 441));
    for (i16 x : block) loud += x > 1000 || x < -1000;
  }
  EXPECT_EQ(SND_fn_ulHeapCallCount() - before, 0u);
  EXPECT_GT(loud, 0u);  // they play
  for (SndHandle h : voices) SND_fn_vStopResSnd(h);
}

}  // namespace

}  // namespace tool_loopback_test
