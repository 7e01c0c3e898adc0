/*
 * Runs the renderer in a temporary directory on a fake device, with timers fired by hand and a
 * clock that moves only through Advance. The constructor installs these process-wide hooks and the
 * destructor takes them out again, after Destroy has released the samples and the renderer. Sample
 * records are deleted last, because releasing them still needs them.
 */
#include "renderer_fixture.h"

#include <sys/stat.h>

#include <chrono>
#include <cstring>
#include <thread>

#include "platform/mm_timer.h"
#include "platform/path.h"
#include "sound/snd/snd_dir.h"
#include "sound/snd/snd_options.h"
#include "sound/snd/snd_system.h"

namespace sndtest {

FakeSoundDevice* RendererTest::device_ = nullptr;

namespace {

// In microseconds; it is not reset between tests, so time keeps moving forward.
u64 g_now = 1000000;
u64 Now() { return g_now; }
u64 Frequency() { return 1000000; }
const SND_tdst_TimerClock kClock = {Now, Frequency};

std::unique_ptr<plat::SndDevice> MakeFake(i32* result) {
  auto d = std::make_unique<FakeSoundDevice>();
  // The renderer owns the device; this raw pointer is usable only while that device lives.
  RendererTest::device_ = d.get();  // NOLINT: the fixture reads it
  *result = plat::DS_OK;
  return d;
}

}  // namespace

RendererTest::RendererTest() : old_(plat::GetCurrentDir()) {
  EnsureLocks();
  plat::SetCurrentDir(dir_.path());
  ::mkdir("Sound", 0755);
  SND_fn_vSetSoftDirectory("Sound/");
  SND_fn_vInitOptions();
  plat::TimerSetManual(true);
  SND_fn_vSetTimerClock(&kClock);
  RDSound3D_SetDeviceMaker(MakeFake);
}

RendererTest::~RendererTest() {
  Destroy();
  RDSound3D_SetDeviceMaker(nullptr);
  SND_fn_vSetTimerClock(nullptr);
  plat::TimerSetManual(false);
  SND_fn_vDesInitOptions();
  plat::SetCurrentDir(old_);
  for (SND_tdst_ToolRes* r : resources_) delete r;
}

// Adding 0.5 rounds to the nearest microsecond.
void RendererTest::Advance(double seconds) { g_now += static_cast<u64>(seconds * 1000000 + 0.5); }

void RendererTest::Create(RDDeviceMaker maker) {
  if (maker) RDSound3D_SetDeviceMaker(maker);
  TFormat f{1, 16, 2, 44100};
  ASSERT_EQ(RDSound3D_Create(&f, nullptr), 0);
  r_ = g_pRDSound3D;
  ASSERT_NE(r_, nullptr);
  WaitArmed();
}

// Polls for up to 2000 sleeps of a millisecond, since the tick is armed on another thread.
void RendererTest::WaitArmed() {
  for (int i = 0; i < 2000 && plat::TimerPendingCount() == 0; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  ASSERT_EQ(plat::TimerPendingCount(), 1u);
}

void RendererTest::Destroy() {
  if (!r_) return;
  for (SND_tdst_ToolRes* res : resources_) {
    res->l_Loaded = 1;
    r_->ReleaseResource(res, nullptr);
  }
  RDSound3D_Destroy(&r_);
}

SND_tdst_SampleDesc RendererTest::Desc(u16 channels, u32 totalBytes, u32 attackBytes, bool loop,
                                       i32 is3D) {
  SND_tdst_SampleDesc d{};
  d.ul_Id = 0x10005;
  d.b_3D = is3D;
  d.b_HasLoop = loop ? 1 : 0;
  d.ul_AttackSize = attackBytes;
  d.ul_TotalSize = totalBytes;
  d.ul_Rate = 44100;
  d.uw_Bits = 16;
  d.uw_Channels = channels;
  d.ul_DataSize = totalBytes;
  d.l_InstanceLimit = -1;
  // Grows the shared sample bytes, so Desc has to run before Load passes them on.
  if (data_.size() < totalBytes) data_.resize(totalBytes, 0x11);
  return d;
}

SND_tdst_ToolRes* RendererTest::Load(const SND_tdst_SampleDesc& desc) {
  auto* res = new SND_tdst_ToolRes{};
  resources_.push_back(res);
  EXPECT_EQ(r_->InitResource(&desc, res, data_.data()), 1);
  res->l_Loaded = 1;
  return res;
}

}  // namespace sndtest
