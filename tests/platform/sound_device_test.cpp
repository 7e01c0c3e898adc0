/*
 * Checks the OpenAL sound device by rendering its output into memory instead of playing it. In
 * most tests Make creates a buffer, Fill writes samples through Lock and Unlock, Play starts it
 * and Render pulls stereo frames from the loopback device, which are then compared directly,
 * measured with Peak or set against the play cursor. On the loopback device time passes for the
 * mixer only as frames are rendered, so the results do not depend on the speed of the machine. The
 * last test opens an ordinary device on the null backend.
 */
#include "platform/sound_device.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <atomic>
#include <cmath>
#include <cstring>
#include <fstream>
#include <thread>
#include <vector>

#include "support/openal_config.h"
#include "support/temp_dir.h"

namespace sound_device_test {

namespace {

using namespace plat;

// Gives each test its own loopback device at 44100 Hz. Buffers are locals of the test body, so
// they are destroyed before device_, which made them.
class OpenAl : public ::testing::Test {
 protected:
  void SetUp() override {
    // Starts with a value other than DS_OK, so a call that never sets the result cannot pass.
    i32 r = -1;
    device_ = OpenAlLoopbackDevice(44100, &r);
    ASSERT_EQ(r, DS_OK);
    ASSERT_TRUE(device_);
  }
  // Makes a PCM buffer at 44100 Hz. The frame size and byte rate follow from the arguments: 2
  // channels of 16 bits are 4 bytes a frame and 176400 bytes a second. The description points at
  // format_, which the next Make overwrites. A failure is recorded and the test goes on with
  // whatever pointer came back, so callers that could get null have to check.
  std::unique_ptr<SndBuffer> Make(u32 flags, u32 bytes, u16 channels = 2, u16 bits = 16) {
    format_ = {WAVE_FORMAT_PCM, channels, 44100, 0, static_cast<u16>(channels * bits / 8), bits, 0};
    format_.avgBytesPerSec = 44100u * format_.blockAlign;
    SndBufferDesc desc{sizeof(SndBufferDesc), flags, bytes, 0, &format_, 0};
    std::unique_ptr<SndBuffer> b;
    EXPECT_EQ(device_->CreateSoundBuffer(desc, &b), DS_OK);
    return b;
  }
  // Writes the whole buffer in one piece. DSBLOCK_ENTIREBUFFER makes Lock disregard the byte count
  // of 0, and samples must match the buffer's size exactly. A failed ASSERT here leaves only Fill,
  // not the test that called it.
  static void Fill(SndBuffer* b, const std::vector<i16>& samples) {
    void* p1 = nullptr;
    void* p2 = nullptr;
    u32 n1 = 0, n2 = 0;
    ASSERT_EQ(b->Lock(0, 0, &p1, &n1, &p2, &n2, DSBLOCK_ENTIREBUFFER), DS_OK);
    ASSERT_EQ(n1, samples.size() * 2);
    std::memcpy(p1, samples.data(), n1);
    ASSERT_EQ(b->Unlock(p1, n1, p2, n2), DS_OK);
  }
  // Pulls the output in blocks of at most 256 frames, the last one shorter: 5000 frames are 19
  // blocks of 256 and one of 136. A frame is two interleaved samples, hence the doubled sizes and
  // offsets.
  std::vector<i16> Render(u32 frames) {
    std::vector<i16> out(frames * 2);
    for (u32 done = 0; done < frames; done += 256)
      EXPECT_TRUE(OpenAlRenderLoopback(device_.get(), out.data() + done * 2,
                                       std::min(256u, frames - done)));
    return out;
  }
  // Finds the loudest sample of one channel (0 left, 1 right) from frame from onwards. With from
  // 2048 and channel 1 it looks at samples 4097, 4099 and so on. Callers skip the first 2048
  // frames of a render so that a change of level has settled.
  static double Peak(const std::vector<i16>& v, size_t from, int channel) {
    double peak = 0;
    for (size_t i = from * 2 + channel; i < v.size(); i += 2) peak = std::max(peak, std::abs(1.0 * v[i]));
    return peak;
  }
  SndWaveFormat format_{};
  std::unique_ptr<SndDevice> device_;
};

TEST_F(OpenAl, LockRangesAreChecked) {
  auto b = Make(DSBCAPS_CTRLVOLUME, 4096);
  void* p1 = nullptr;
  void* p2 = nullptr;
  u32 n1 = 0, n2 = 0;
  // A lock that runs past the end comes back in two parts: 200 bytes at offset 4000 of 4096 are 96
  // up to the end and 104 from the start. An offset at the end, a length of 0 and a length above
  // the buffer's size are refused.
  struct Case {
    u32 offset, bytes;
    i32 result;
    u32 first, second;
  } cases[] = {
      {0, 4096, DS_OK, 4096, 0},   {4000, 200, DS_OK, 96, 104}, {4096, 4, DSERR_INVALIDPARAM, 0, 0},
      {0, 0, DSERR_INVALIDPARAM, 0, 0}, {0, 4097, DSERR_INVALIDPARAM, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.offset);
    ASSERT_EQ(b->Lock(c.offset, c.bytes, &p1, &n1, &p2, &n2, 0), c.result);
    if (c.result != DS_OK) continue;
    EXPECT_EQ(n1, c.first);
    EXPECT_EQ(n2, c.second);
    // The refused Lock gets the same output variables as the one that succeeded. Since the last
    // Unlock below still works with them, a refusal must leave them unchanged.
    EXPECT_EQ(b->Lock(0, 4, &p1, &n1, &p2, &n2, 0), DSERR_INVALIDCALL);  // still locked
    // An Unlock with another pointer or a larger count than Lock gave is refused and leaves the
    // lock in place, so the correct one can still follow.
    EXPECT_EQ(b->Unlock(static_cast<u8*>(p1) + 2, n1, p2, n2), DSERR_INVALIDPARAM);
    EXPECT_EQ(b->Unlock(p1, n1 + 1, p2, n2), DSERR_INVALIDPARAM);
    EXPECT_EQ(b->Unlock(p1, n1, p2, n2), DS_OK);
  }
  // The lock of the last successful case was already released, so there is nothing left to unlock.
  EXPECT_EQ(b->Unlock(p1, n1, p2, n2), DSERR_INVALIDCALL);
}

TEST_F(OpenAl, BadDescriptionsAreRefused) {
  std::unique_ptr<SndBuffer> b;
  SndWaveFormat f{WAVE_FORMAT_PCM, 3, 44100, 0, 6, 16, 0};
  SndBufferDesc desc{sizeof(SndBufferDesc), 0, 4096, 0, &f, 0};
  EXPECT_EQ(device_->CreateSoundBuffer(desc, &b), DSERR_BADFORMAT);
  // From here the format is valid stereo, so the refusals below come from the flags and the size
  // alone.
  f = {WAVE_FORMAT_PCM, 2, 44100, 176400, 4, 16, 0};
  desc.flags = DSBCAPS_CTRL3D;
  EXPECT_EQ(device_->CreateSoundBuffer(desc, &b), DSERR_INVALIDPARAM);  // 3D must be mono
  desc.flags = 0;
  // At 4 bytes a frame this is 1024 frames and 2 bytes over.
  desc.bufferBytes = 4098;
  EXPECT_EQ(device_->CreateSoundBuffer(desc, &b), DSERR_INVALIDPARAM);  // not whole frames
}

// The streamed ring comes out bit for bit, segment after segment, and its
// play cursor follows the rendered frames. What lies before the write
// cursor when it starts plays as it is; what is written ahead of the
// cursor is handed to OpenAL at once.
// A movie's ring is made, written and dropped on its own thread while the
// renderer's thread moves every ring on.
TEST_F(OpenAl, RingsMadeOnAnotherThreadWhileTheDeviceMovesThemOn) {
  // Atomic because the pump thread polls it while this thread sets it.
  std::atomic<bool> done{false};
  std::thread pump([&] {
    while (!done) device_->Pump();
  });
  std::vector<u8> data(4096, 7);
  // The ring is a local of the round, so it is destroyed while still playing and while the other
  // thread may be inside Pump.
  for (int round = 0; round < 200; ++round) {
    std::unique_ptr<SndBuffer> ring = Make(DSBCAPS_STREAMRING, 8192);
    ASSERT_TRUE(ring);
    ring->Play(0, 0, DSBPLAY_LOOPING);
    void *p1, *p2;
    u32 b1, b2;
    // These 4096 bytes start at 0 in a ring of 8192 and do not wrap, so they all lie in the first
    // part and data is just large enough for them.
    ASSERT_EQ(ring->Lock(0, 4096, &p1, &b1, &p2, &b2, 0), DS_OK);
    std::memcpy(p1, data.data(), b1);
    ring->Unlock(p1, b1, p2, b2);
    u32 play = 0;
    ring->GetCurrentPosition(&play, nullptr);
    EXPECT_LT(play, 8192u);
  }
  done = true;
  pump.join();
}

TEST_F(OpenAl, StreamRingComesOutUnchanged) {
  const u32 bytes = 69632;
  auto ring = Make(DSBCAPS_STREAMRING | DSBCAPS_GETCURRENTPOSITION2 | DSBCAPS_CTRLVOLUME, bytes);
  std::vector<i16> samples(bytes / 2);
  // The values stay within -30000 to 29999 and so fit 16 bits: sample 1 is 7919 - 30000 = -22081.
  // As 7919 shares no factor with 60000, no value comes twice among these 34816 samples, and a
  // segment that is lost, repeated or shifted shows up.
  for (size_t i = 0; i < samples.size(); ++i) samples[i] = static_cast<i16>((i * 7919) % 60000 - 30000);
  Fill(ring.get(), samples);
  ASSERT_EQ(ring->Play(0, 0, DSBPLAY_LOOPING), DS_OK);
  // The start values differ from the expected ones, so the call has to write both.
  u32 play = 1, write = 0;
  ring->GetCurrentPosition(&play, &write);
  EXPECT_EQ(play, 0u);
  EXPECT_EQ(write, 2048u);
  Fill(ring.get(), samples);  // the writer, ahead of its cursor
  // 5000 frames are 20000 bytes, less than the ring's 69632, so the output does not wrap and
  // out[i] belongs to samples[i].
  const u32 frames = 5000;
  std::vector<i16> out = Render(frames);
  for (u32 i = 0; i < frames * 2; ++i) ASSERT_EQ(out[i], samples[i]) << i;
  ring->GetCurrentPosition(&play, &write);
  EXPECT_EQ(play, frames * 4);
  EXPECT_GT(write, play);
  // The write cursor may lead the play cursor by at most 1024 frames of 4 bytes.
  EXPECT_LE(write - play, 4096u);
  u32 status = 0;
  ring->GetStatus(&status);
  EXPECT_EQ(status & DSBSTATUS_PLAYING, DSBSTATUS_PLAYING);
}

TEST_F(OpenAl, VoiceVolumeIsHundredthsOfDecibels) {
  // -600 is -6 dB, and 10^(-600/2000) is about 0.501.
  EXPECT_NEAR(SndVolumeToGain(-600), 0.501, 0.005);
  auto full = Make(DSBCAPS_CTRLVOLUME, 44100 * 4);
  Fill(full.get(), std::vector<i16>(44100 * 2, 16000));
  ASSERT_EQ(full->SetVolume(-600), DS_OK);
  // The refused value must not touch the volume set before: the peaks below still show the gain
  // for -600.
  EXPECT_EQ(full->SetVolume(-10001), DSERR_INVALIDPARAM);
  ASSERT_EQ(full->Play(0, 0, DSBPLAY_LOOPING), DS_OK);
  std::vector<i16> out = Render(4096);
  EXPECT_NEAR(Peak(out, 2048, 0) / 16000.0, 0.501, 0.005);
  EXPECT_NEAR(Peak(out, 2048, 1) / 16000.0, 0.501, 0.005);
}

// A voice plays at the frequency it was given; 0 is the data's own rate. The
// play cursor tells how much data a stretch of output took.
TEST_F(OpenAl, FrequencySetsThePlaybackRate) {
  // Two seconds of data, 88200 frames, so even the 8192 frames of the fastest case do not reach
  // the end and the cursor never wraps.
  auto voice = Make(DSBCAPS_CTRLFREQUENCY | DSBCAPS_GETCURRENTPOSITION2, 44100 * 4 * 2);
  Fill(voice.get(), std::vector<i16>(44100 * 2 * 2, 1000));
  EXPECT_EQ(voice->SetFrequency(DSBFREQUENCY_MIN - 1), DSERR_INVALIDPARAM);
  const struct {
    u32 frequency;
    u32 frames;  // data frames taken by 4096 output frames
  } cases[] = {{22050, 2048}, {0, 4096}, {88200, 8192}, {44100, 4096}};
  // At half the rate 4096 output frames take 2048 frames of data. The 0 comes right after 22050,
  // so it has to bring back the data's own 44100 and not just keep the last frequency. The
  // position is reset for each case, as the cursor is read as a distance from 0.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.frequency);
    ASSERT_EQ(voice->SetFrequency(c.frequency), DS_OK);
    ASSERT_EQ(voice->SetCurrentPosition(0), DS_OK);
    ASSERT_EQ(voice->Play(0, 0, DSBPLAY_LOOPING), DS_OK);
    Render(4096);
    u32 play = 0, write = 0;
    ASSERT_EQ(voice->GetCurrentPosition(&play, &write), DS_OK);
    EXPECT_NEAR(play / 4.0, c.frames, 8.0);
    ASSERT_EQ(voice->Stop(), DS_OK);
  }
}

// A pan puts the far side at 10^(-|pan|/2000) of the near side.
TEST_F(OpenAl, MonoPanKeepsTheLevelRatio) {
  auto voice = Make(DSBCAPS_CTRLPAN | DSBCAPS_CTRLVOLUME, 44100 * 2, 1);
  Fill(voice.get(), std::vector<i16>(44100, 16000));
  EXPECT_EQ(voice->SetPan(10001), DSERR_INVALIDPARAM);
  // Positions need DSBCAPS_CTRL3D, which this buffer was made without.
  EXPECT_EQ(voice->SetPosition(1, 2, 3), DSERR_CONTROLUNAVAIL);
  ASSERT_EQ(voice->Play(0, 0, DSBPLAY_LOOPING), DS_OK);
  for (i32 pan : {0, -602, 602, -1500, 3612}) {
    SCOPED_TRACE(pan);
    ASSERT_EQ(voice->SetPan(pan), DS_OK);
    std::vector<i16> out = Render(4096);
    const double left = Peak(out, 2048, 0), right = Peak(out, 2048, 1);
    // A silent side would make the logarithm below meaningless.
    ASSERT_GT(std::min(left, right), 0);
    // Within 1 dB of the pan's attenuation (in 1/100 dB).
    const double ratio = pan < 0 ? right / left : left / right;
    // A negative pan lowers the right side, a positive one the left. For -602 the right should be
    // half as loud as the left, and 2000 * log10(0.5) is about -602.
    EXPECT_NEAR(2000.0 * std::log10(ratio), -std::abs(pan), 100.0);
  }
  ASSERT_EQ(voice->SetPan(-10000), DS_OK);
  std::vector<i16> out = Render(4096);
  // At the end of the range the far side may be fully silent, so it is compared with a hundredth
  // of the near side and no logarithm is taken.
  EXPECT_LT(Peak(out, 2048, 1), Peak(out, 2048, 0) / 100);
}

TEST_F(OpenAl, HardwarePlacementAndReverbSend) {
  auto voice = Make(DSBCAPS_CTRL3D | DSBCAPS_CTRLVOLUME, 44100 * 2, 1);
  // Both buffers are 3D, but the one asking for software placement must report that in its status
  // and refuse the reverb send, while the other counts as hardware and accepts it.
  auto soft = Make(DSBCAPS_CTRL3D | DSBCAPS_LOCSOFTWARE, 44100 * 2, 1);
  Fill(voice.get(), std::vector<i16>(44100, 8000));
  Fill(soft.get(), std::vector<i16>(44100, 8000));
  ASSERT_EQ(voice->Play(0, 0, DSBPLAY_LOOPING), DS_OK);
  ASSERT_EQ(soft->Play(0, 0, DSBPLAY_LOOPING), DS_OK);
  u32 status = 0;
  voice->GetStatus(&status);
  EXPECT_EQ(status & (DSBSTATUS_PLAYING | DSBSTATUS_LOCHARDWARE),
            DSBSTATUS_PLAYING | DSBSTATUS_LOCHARDWARE);
  soft->GetStatus(&status);
  EXPECT_EQ(status & (DSBSTATUS_LOCHARDWARE | DSBSTATUS_LOCSOFTWARE), DSBSTATUS_LOCSOFTWARE);
  EXPECT_EQ(soft->SetRoom(1), DSERR_CONTROLUNAVAIL);
  ASSERT_TRUE(device_->ReverbSupported());
  EXPECT_EQ(voice->SetRoom(1), DS_OK);
  EXPECT_EQ(voice->Stop(), DS_OK);
  voice->GetStatus(&status);
  EXPECT_EQ(status & DSBSTATUS_PLAYING, 0u);
}

TEST_F(OpenAl, DistanceAttenuationOnTheInverseClampedModel) {
  auto voice = Make(DSBCAPS_CTRL3D | DSBCAPS_CTRLVOLUME, 44100 * 2, 1);
  Fill(voice.get(), std::vector<i16>(44100, 16000));
  SndListener l{{0, 0, 0}, {0, 0, 0}, {0, 0, 1}, {0, 1, 0}, 1, 1, 1};
  ASSERT_EQ(device_->SetListener(l), DS_OK);
  voice->SetMinDistance(1);
  voice->SetMaxDistance(100);
  voice->SetPosition(0, 0, 0.5f);  // nearer than the reference: no attenuation
  voice->Play(0, 0, DSBPLAY_LOOPING);
  std::vector<i16> near = Render(4096);
  // With the reference distance 1, distance 4 gives a gain of 1 / 4. The maximum of 100 is not
  // reached and plays no part.
  voice->SetPosition(0, 0, 4);  // 1/4
  std::vector<i16> far = Render(4096);
  // Both positions lie in the same direction from the listener, so the split between left and
  // right is the same for both, and the sum of the sides compares the distance alone.
  const double n = Peak(near, 2048, 0) + Peak(near, 2048, 1);
  const double f = Peak(far, 2048, 0) + Peak(far, 2048, 1);
  EXPECT_NEAR(f / n, 0.25, 0.02);
}

// The null output backend plays a device of its own headless.
TEST(OpenAlNull, DefaultDeviceOpensOnTheNullBackend) {
  // OpenAL Soft reads this variable to choose its output backends, so it is set before the device
  // is opened. It stays set for the rest of the process.
  setenv("ALSOFT_DRIVERS", "null", 1);
  i32 r = -1;
  auto device = OpenAlSoundDevice(&r);
  ASSERT_EQ(r, DS_OK);
  EXPECT_EQ(device->SetHrtf(SndHrtf::None), DS_OK);
}

}  // namespace

}  // namespace sound_device_test
