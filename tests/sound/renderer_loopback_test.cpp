// The renderer on an OpenAL Soft loopback device (44,100 Hz 16-bit stereo,
// dither off): what reaches the output.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "renderer_fixture.h"
#include "sound/snd/snd_settings.h"
#include "support/openal_config.h"
#include "support/temp_dir.h"

namespace renderer_loopback_test {

namespace {

using namespace plat;
using sndtest::RendererTest;

std::unique_ptr<SndDevice> Loopback(i32* result) { return OpenAlLoopbackDevice(44100, result); }

std::vector<u8> Reverb(u32 id) {
  std::vector<u8> r(SND_C_ReverbRecordSize, 0);
  auto put = [&](u32 at, auto v) { std::memcpy(r.data() + at, &v, 4); };
  put(0, id);
  // room, room HF, room LF, roll-off, decay, HF ratio, LF ratio,
  // reflections, delay, pan x3, reverb, delay, pan x3, size, diffusion,
  // echo time, depth, modulation time, depth, HF ref, LF ref, air, flags
  u32 o = 128;
  for (i32 v : {0, 0, 0}) put(o, v), o += 4;
  for (float v : {0.0f, 3.0f, 1.0f, 1.0f}) put(o, v), o += 4;
  put(o, 0), o += 4;
  put(o, 0.02f), o += 16;
  put(o, 1000), o += 4;
  put(o, 0.03f), o += 16;
  for (float v : {7.5f, 1.0f, 0.25f, 0.0f, 0.25f, 0.0f, 5000.0f, 250.0f, -5.0f}) put(o, v), o += 4;
  put(o, 0x3Fu);
  return r;
}

class RendererLoopback : public RendererTest {
 protected:
  void SetUp() override {
    SND_fn_bInitProjectSettings();
    auto rec = Reverb(3);
    SND_fn_vSetReverbTable(rec.data(), 1);
    Create(Loopback);
    for (int i = 0; i < 15; ++i) Step();
  }
  void TearDown() override { SND_fn_vDesInitProjectSettings(); }
  void Step() {
    Advance(0.11);
    r_->Update();
  }
  // Peak of the output from 0.2 s to 0.5 s after a 50 ms burst played on a
  // hardware 3D voice sent to the room.
  double Tail() {
    SND_tdst_SampleDesc d = Desc(1, 0, 0, false, 1);
    d.b_Room = 1;
    d.ul_TotalSize = d.ul_DataSize = 4410;
    std::vector<i16> burst(2205);
    for (size_t i = 0; i < burst.size(); ++i) burst[i] = (i / 20) % 2 ? 20000 : -20000;
    data_.assign(reinterpret_cast<u8*>(burst.data()), reinterpret_cast<u8*>(burst.data()) + 4410);
    SND_tdst_ToolRes* res = Load(d);
    SND_tdst_SndPar p{};
    p.r_Pitch = SND_C_One;
    p.st_Position = {SND_C_One, 0, 0};
    SndHandle h = r_->VoicePlay(res, &p, 1);
    EXPECT_NE(h, -1);
    r_->Update();
    std::vector<i16> out(22050 * 2);
    EXPECT_TRUE(OpenAlRenderLoopback(r_->m_lpDSObject8.get(), out.data(), 22050));
    double peak = 0;
    for (size_t i = 8820 * 2; i < out.size(); ++i) peak = std::max(peak, std::abs(1.0 * out[i]));
    double burstPeak = 0;
    for (size_t i = 0; i < 2205 * 2; ++i) burstPeak = std::max(burstPeak, std::abs(1.0 * out[i]));
    EXPECT_GT(burstPeak, 1000);
    return peak;
  }
};

TEST_F(RendererLoopback, TheRoomSoundsOnlyWhileEAXIsOn) {
  ASSERT_EQ(r_->IsEAXCompatible(), 1);
  r_->SetReverb(3);
  EXPECT_LE(Tail(), 1.0);
  ASSERT_EQ(r_->EnableEAX(1), 1);
  EXPECT_GT(Tail(), 50.0);
  EXPECT_EQ(r_->EnableEAX(0), 0);
  EXPECT_LE(Tail(), 1.0);
}

}  // namespace

}  // namespace renderer_loopback_test
