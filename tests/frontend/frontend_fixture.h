// A test inside its own folder, which is also the executable's folder that
// the front end's paths start from, with a fresh run log.
#pragma once
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "ai/ai_pending_calls.h"
#include "app/app.h"
#include "frontend/profile/profile.h"
#include "frontend/settings/settings.h"
#include "base/log/log.h"
#include "frontend/profile/memory_buffer.h"
#include "platform/path.h"
#include "platform/pending_trace.h"
#include "support/temp_dir.h"

namespace fetest {

class InFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    old_ = plat::GetCurrentDir();
    ASSERT_TRUE(plat::SetCurrentDir(dir_.path()));
    APP_gsz_CurrentDirectory[0] = 0;
    LOG_Open();
    logStart_ = test::ReadFile(dir_ / "JIX.LOG").size();
  }
  void TearDown() override {
    LOG_Close();
    plat::SetCurrentDir(old_);
    APP_gsz_CurrentDirectory[0] = 0;
  }

  // What the run log got since the test began.
  std::string Log() const { return test::ReadFile(dir_ / "JIX.LOG").substr(logStart_); }
  // The log so far, then forgets it.
  std::string TakeLog() {
    const std::string all = test::ReadFile(dir_ / "JIX.LOG");
    std::string log = all.substr(logStart_);
    logStart_ = all.size();
    return log;
  }

  test::TempDir dir_;
  std::string old_;
  size_t logStart_ = 0;
};

// A settings manager whose chunk methods only report to the recording
// listener (the loaders with the chunk's size) and write nothing: what the
// profile layer dispatches, without the records' own checks.
class ChunkRecorder : public GameSettingsMgr {
 public:
  void SaveVideoData(MemoryWriteBuffer&, bool forDefaultProfile) override {
    PLAT_PendingCall(0, "GameSettingsMgr::SaveVideoData %d", forDefaultProfile ? 1 : 0);
  }
  void SaveAudioData(MemoryWriteBuffer&) override { PLAT_PendingCall(0, "GameSettingsMgr::SaveAudioData"); }
  void SaveGameSettingsData(MemoryWriteBuffer&) override {
    PLAT_PendingCall(0, "GameSettingsMgr::SaveGameSettingsData");
  }
  void LoadVideoData(MemoryReadBuffer& b) override {
    PLAT_PendingCall(0, "GameSettingsMgr::LoadVideoData %u", b.Size());
  }
  void LoadAudioData(MemoryReadBuffer& b) override {
    PLAT_PendingCall(0, "GameSettingsMgr::LoadAudioData %u", b.Size());
  }
  void LoadGameSettingsData(MemoryReadBuffer& b) override {
    PLAT_PendingCall(0, "GameSettingsMgr::LoadGameSettingsData %u", b.Size());
  }
};

// The profile layer in a clean state, a settings manager whose chunk
// methods report to the recording listener, and no safe mode.
class ProfileFolder : public InFolder {
 protected:
  void SetUp() override {
    InFolder::SetUp();
    APP_gp_GameSettings = &settings_;
    APP_gb_SafeMode = 0;
    PCHD_FreeSaveList();
    PCHD_BuildProfileList();
  }
  void TearDown() override {
    PCHD_FreeSaveList();
    std::filesystem::remove_all(dir_ / "Profiles");
    PCHD_BuildProfileList();  // now empty
    APP_gp_GameSettings = nullptr;
    APP_gb_SafeMode = 0;
    InFolder::TearDown();
  }
  // A profile made the current one.
  void UseProfile(const char16_t* name) {
    ASSERT_EQ(PCHD_EnsureProfile(name), 0);
    PCHD_SetCurrentProfile(nullptr);
    ASSERT_TRUE(PCHD_SetCurrentProfile(name));
    calls_.Clear();
  }
  // The chunk readers of the settings manager that ran, in order.
  std::vector<std::string> Loaded() const {
    std::vector<std::string> out;
    for (const std::string& c : calls_.calls) {
      if (c.rfind("GameSettingsMgr::Load", 0) == 0) out.push_back(c.substr(21));
    }
    return out;
  }

  ChunkRecorder settings_;
  aitest::PendingCalls calls_;
};

}  // namespace fetest
