// A renderer on the recording sound device, its timers fired by hand and
// its reverb timer on a clock the test moves.
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fake_sound_device.h"
#include "sound/rd/rd_sound3d.h"
#include "sound_fixture.h"
#include "support/temp_dir.h"

namespace sndtest {

class RendererTest : public ::testing::Test {
 public:
  static FakeSoundDevice* device_;  // the device the renderer opened

 protected:
  RendererTest();
  ~RendererTest() override;
  // Creates the renderer at 44,100 Hz 16-bit stereo and waits until its
  // thread has armed the first tick.
  void Create(RDDeviceMaker maker = nullptr);
  void Destroy();
  // Waits until the renderer's thread has armed its first tick.
  static void WaitArmed();
  // Moves the reverb clock on.
  static void Advance(double seconds);
  // A sample record the renderer fills from a description.
  SND_tdst_SampleDesc Desc(u16 channels, u32 totalBytes, u32 attackBytes, bool loop, i32 is3D);
  SND_tdst_ToolRes* Load(const SND_tdst_SampleDesc& desc);
  RDSound3DVoice* Voice(SndHandle h) { return reinterpret_cast<RDSound3DVoice*>(static_cast<uintptr_t>(static_cast<u32>(h))); }

  RDSound3D* r_ = nullptr;
  ReportLog log_;
  test::TempDir dir_;
  std::string old_;
  std::vector<u8> data_;
  std::vector<SND_tdst_ToolRes*> resources_;
};

}  // namespace sndtest
