/*
 * Exercises error reporting, stepwise buffer writes, 3D mode switching and the attack and loop
 * buffers built for a sample, all without real sound hardware. Where a fake device is used, the
 * code under test owns the buffers while the test watches them through raw pointers, then compares
 * the recorded calls, sizes and bytes with the expected ones. The device is declared before
 * whatever holds its buffers, because a dying buffer removes itself from the device's list.
 */
#include "sound/rd/ds_buffer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "fake_sound_device.h"
#include "sound_fixture.h"

namespace ds_buffer_test {

namespace {

using namespace plat;
using sndtest::FakeSoundBuffer;
using sndtest::FakeSoundDevice;

TEST(DSResult, CheckReportsTheTextAndTheCall) {
  sndtest::ReportLog log;
  EXPECT_EQ(DSCheckResult(DS_OK, "a"), 1);
  EXPECT_EQ(DSCheckResult(DS_NO_VIRTUALIZATION, "a"), 1);
  EXPECT_TRUE(log.reports().empty());
  struct Case {
    i32 code;
    const char* text;
  } cases[] = {
      {DSERR_INVALIDCALL, "Direct Sound : Invalid call for object's current state"},
      {DSERR_NOINTERFACE, "Direct Sound : The requested COM interface is not available. "},
      {DSERR_BUFFERLOST, "Direct Sound : Buffer lost and must be restored"},
      {12345, "Direct Sound : Undetermined error (12345)"},
  };
  // Clearing the log before each case keeps a match from coming from the previous code's report.
  // The last case has no text of its own, so its number has to appear in the message.
  for (const Case& c : cases) {
    log.Clear();
    EXPECT_EQ(DSCheckResult(c.code, "m_lpDSBuffer8->Stop()"), 0);
    EXPECT_TRUE(log.Has(8, std::string(c.text) + "\non calling\nm_lpDSBuffer8->Stop()")) << c.text;
  }
}

// The descriptor holds the pointer f, so the caller's format must still exist when the buffer is
// created. The rates agree with each other: 22050 frames of 2 bytes make 44100 bytes per second.
SndBufferDesc Desc(u32 bytes, SndWaveFormat* f) {
  *f = {WAVE_FORMAT_PCM, 1, 22050, 44100, 2, 16, 0};
  return {36, DSBCAPS_CTRLVOLUME, bytes, 0, f, 0};
}

TEST(DSBuffer, WriteCopiesInBoundedSteps) {
  sndtest::ReportLog log;
  FakeSoundDevice device;
  SndWaveFormat f;
  std::unique_ptr<SndBuffer> raw;
  ASSERT_EQ(device.CreateSoundBuffer(Desc(200000, &f), &raw), DS_OK);
  // Attach receives the ownership and leaves raw empty, so the fake has to be fetched before the
  // move.
  auto* fake = static_cast<FakeSoundBuffer*>(raw.get());
  DSBufferEx buffer;
  ASSERT_TRUE(buffer.Attach(std::move(raw), 0, 0));
  std::vector<u8> data(200000);
  // The pattern repeats every 256 bytes, and the second step starts at byte 66688, which is 128
  // into a period. Byte 66688 is therefore 135 while byte 0 is 7, so copying the first chunk twice
  // would fail the comparison below.
  for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<u8>(i * 31 + 7);
  const i32 handle = buffer.StartWrite(data.data(), 200000);
  ASSERT_NE(handle, -1);
  // An answer of 2 means that bytes remain. Two steps of 66688 bytes leave 200000 - 133376 = 66624
  // for the third, which answers 3.
  EXPECT_EQ(DSStepWrite(handle), 2);
  EXPECT_EQ(DSStepWrite(handle), 2);
  EXPECT_TRUE(fake->written.empty());  // not yet unlocked
  EXPECT_EQ(DSStepWrite(handle), 3);   // 66,624 bytes and the unlock
  ASSERT_EQ(fake->written.size(), 1u);
  EXPECT_EQ(fake->written[0], std::make_pair(0u, 200000u));
  EXPECT_EQ(std::memcmp(fake->Bytes(), data.data(), data.size()), 0);
  static_assert(DS_C_WriteStep * 2 + 66624 == 200000);
  // The writer is gone: its handle is invalid now.
  EXPECT_EQ(DSStepWrite(handle), 0);
  EXPECT_TRUE(log.Has(8, "Invalid async DirectSound buffer write data handle."));
  EXPECT_EQ(DSStepWrite(-1), 0);
}

TEST(DSBuffer, WithoutABufferPlayIsAnInvalidCall) {
  DSBufferEx buffer;
  EXPECT_EQ(buffer.Play(0, 0, 0), DSERR_INVALIDCALL);
  EXPECT_EQ(buffer.Stop(), DSERR_INVALIDCALL);
}

TEST(DSBuffer, ThreeDModeIsSentOnlyWhenItChanges) {
  FakeSoundDevice device;
  SndWaveFormat f;
  SndBufferDesc desc = Desc(4096, &f);
  // Without this flag the fake answers Set3DMode with DSERR_CONTROLUNAVAIL.
  desc.flags |= DSBCAPS_CTRL3D;
  std::unique_ptr<SndBuffer> raw;
  ASSERT_EQ(device.CreateSoundBuffer(desc, &raw), DS_OK);
  auto* fake = static_cast<FakeSoundBuffer*>(raw.get());
  DSBufferEx buffer;
  ASSERT_TRUE(buffer.Attach(std::move(raw), 1, 1));
  EXPECT_EQ(buffer.Mode3D(), 1);
  buffer.Set3DMode(1);
  buffer.Set3DMode(0);
  buffer.Set3DMode(0);
  buffer.SetEAXRoom(1);
  // Attach already set the mode to 1, so the first Set3DMode(1) sends nothing; the first 0 is sent
  // and the second is not.
  EXPECT_EQ(fake->calls, (std::vector<std::string>{"Set3DMode 1", "Set3DMode 0", "SetRoom 1"}));
}

// One sample layout and the buffers it should lead to. The name becomes part of the test's name,
// so it may hold only letters, digits and underscores.
struct PairCase {
  const char* name;
  i32 hasLoop;
  u32 attack, total, rate;
  u16 channels;
  i32 is3D;
  std::vector<u32> sizes;  // buffers created: attack (if any), then loop
  bool attackBuffer, loopBuffer;
};

class DSPair : public ::testing::TestWithParam<PairCase> {};

TEST_P(DSPair, BuffersFollowTheSample) {
  const PairCase& c = GetParam();
  sndtest::ReportLog log;
  FakeSoundDevice device;
  std::vector<u8> data(c.total);
  // Bytes count up modulo 256, so a loop part starting at 10000 begins with 16, and one filled
  // from the start of the sample would show 0.
  for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<u8>(i);
  SND_tdst_ToolRes res{};
  res.l_Kind = SND_C_ResSample;
  res.b_HasLoop = c.hasLoop;
  res.b_3D = c.is3D;
  res.b_Room = 1;
  res.ul_AttackSize = c.attack;
  res.ul_TotalSize = c.total;
  res.ul_Rate = c.rate;
  res.uw_Bits = 16;
  res.uw_Channels = c.channels;
  res.p_Data = data.data();
  DSVoicePair* pair = DSCreateVoicePairSync(&device, &res, 1, 0, 1);
  ASSERT_NE(pair, nullptr);
  EXPECT_EQ(device.created_sizes, c.sizes);
  EXPECT_EQ(pair->size, c.total);
  EXPECT_EQ(pair->preallocated, 1);
  EXPECT_EQ(pair->inUse, 0);
  EXPECT_EQ(pair->attack != nullptr, c.attackBuffer);
  EXPECT_EQ(pair->loop != nullptr, c.loopBuffer);
  // 3D control is expected only for mono samples. ShortLoop asks for 3D with two channels and so
  // has to get pan control instead.
  const u32 want3D = c.is3D && c.channels == 1 ? DSBCAPS_CTRL3D : DSBCAPS_CTRLPAN;
  for (FakeSoundBuffer* b : device.buffers) EXPECT_EQ(b->flags() & (DSBCAPS_CTRL3D | DSBCAPS_CTRLPAN), want3D);
  if (pair->attack) {
    auto* b = static_cast<FakeSoundBuffer*>(pair->attack->Buffer());
    EXPECT_EQ(std::memcmp(b->Bytes(), data.data(), b->Size()), 0);
    // b_Room is 1 in every case, yet the room is kept only where the buffer is a 3D one.
    EXPECT_EQ(pair->attack->Room(), c.is3D && c.channels == 1 ? 1 : 0);
  }
  if (pair->loop) {
    auto* b = static_cast<FakeSoundBuffer*>(pair->loop->Buffer());
    // With a loop, the loop buffer starts right after the attack, even though the attack buffer
    // also holds the first part of the loop.
    const u32 attack = c.hasLoop ? c.attack : c.total;
    EXPECT_EQ(std::memcmp(b->Bytes(), data.data() + attack, b->Size()), 0);
  }
  // Destroying the pair must free both buffers; each one leaves device.buffers in its destructor,
  // so an empty list proves it.
  DSDestroyVoicePair(pair);
  EXPECT_TRUE(device.buffers.empty());
  EXPECT_TRUE(log.reports().empty());
}

// A sample without a loop goes whole into the attack buffer, whatever its attack size. In
// ShortLoop, 0.2 s of 16-bit stereo is 17640 bytes; 10000 + 17640 = 27640 exceeds the sample, so
// the attack buffer stops at 12000 and the loop takes the remaining 2000.
INSTANTIATE_TEST_SUITE_P(
    Samples, DSPair,
    ::testing::Values(
        PairCase{"NoLoop", 0, 1000, 50000, 22050, 1, 0, {50000}, true, false},
        PairCase{"EmptyAttack", 1, 0, 50000, 22050, 1, 1, {50000}, false, true},
        // attack + 0.2 s of 44,100 bytes per second
        PairCase{"AttackPlusFifthSecond", 1, 10000, 100000, 22050, 1, 1, {18820, 90000}, true, true},
        // never more than the whole sample
        PairCase{"ShortLoop", 1, 10000, 12000, 22050, 2, 1, {12000, 2000}, true, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(DSPairRequest, AFailedBufferFailsTheRequest) {
  sndtest::ReportLog log;
  FakeSoundDevice device;
  device.fail_create = DSERR_OUTOFMEMORY;
  std::vector<u8> data(4000);
  SND_tdst_ToolRes res{};
  res.ul_TotalSize = 4000;
  res.ul_Rate = 22050;
  res.uw_Bits = 16;
  res.uw_Channels = 1;
  res.p_Data = data.data();
  // Status stays 2 while steps remain and becomes 1 on failure. With b_HasLoop left at 0 the
  // attack buffer is the one requested, which is why the report below names it.
  DSVoicePairRequest request(&device, &res, 0, 0, 0);
  while (request.Status() == 2) request.Step();
  EXPECT_EQ(request.Status(), 1);
  EXPECT_EQ(request.TakePair(), nullptr);
  EXPECT_TRUE(log.Has(8, "Direct Sound : Out of memory\non calling\n"
                         "m_lpDSObject8->CreateSoundBuffer(&m_dsBufferDesc, &lpAttackDSBuffer, NULL)"));
}

}  // namespace

}  // namespace ds_buffer_test
