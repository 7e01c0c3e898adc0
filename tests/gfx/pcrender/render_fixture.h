// A renderer test inside its own folder with the run log open, the process
// settings in place and a recording device.
#pragma once
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>
#if defined(TARVEK_ASAN)
#include <sanitizer/lsan_interface.h>
#endif

#include "app/app.h"
#include "base/log/log.h"
#include "frontend/settings/settings.h"
#include "platform/gpu/fake_device.h"
#include "platform/path.h"
#include "support/temp_dir.h"

namespace test {

// The OpenGL driver (Mesa) keeps allocations for the life of the process,
// on stacks the leak checker cannot walk. Tests that draw with it rasterise
// on their own thread and leave the driver's allocations out of the leak
// check while a device lives (call on every thread that draws).
inline void GlDriverBegin() {
  setenv("LP_NUM_THREADS", "0", 1);
  setenv("MESA_SHADER_CACHE_DISABLE", "true", 1);
#if defined(TARVEK_ASAN)
  __lsan_disable();
#endif
}
inline void GlDriverEnd() {
#if defined(TARVEK_ASAN)
  __lsan_enable();
#endif
}

// The last presented frame of a device, w x h words 0xAARRGGBB, top row first.
inline std::vector<u32> ReadFrontBuffer(gpu::Device* device, u32 w, u32 h) {
  std::vector<u32> out(static_cast<size_t>(w) * h);
  gpu::Surface* s = nullptr;
  device->CreateOffscreenPlainSurface(w, h, gpu::kFmtA8R8G8B8, gpu::kPoolSystemMem, &s);
  device->GetFrontBufferData(0, s);
  gpu::LockedRect lr{};
  s->LockRect(&lr, nullptr, gpu::kLockReadOnly);
  for (u32 y = 0; y < h; ++y) std::memcpy(&out[y * w], static_cast<u8*>(lr.bits) + y * lr.pitch, w * 4);
  s->UnlockRect();
  s->Release();
  return out;
}

class RenderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    old_ = plat::GetCurrentDir();
    ASSERT_TRUE(plat::SetCurrentDir(dir_.path()));
    APP_gi_ErrorCode = 0;
    LOG_Open();
    logStart_ = ReadFile(dir_ / "JIX.LOG").size();
    settings_ = new GameSettingsMgr();
    settings_->m_bFullScreen = false;  // the tests draw in a window
    APP_gp_GameSettings = settings_;
  }
  void TearDown() override {
    APP_gp_GameSettings = nullptr;
    delete settings_;
    LOG_Close();
    plat::SetCurrentDir(old_);
    APP_gi_ErrorCode = 0;
  }
  // What the run log received since the test began.
  std::string NewLog() const { return ReadFile(dir_ / "JIX.LOG").substr(logStart_); }

  TempDir dir_;
  std::string old_;
  size_t logStart_ = 0;
  GameSettingsMgr* settings_ = nullptr;
};

}  // namespace test
