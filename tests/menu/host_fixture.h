// The engine's menu system inside a test folder: the run log, a PC data
// pack written at run time, local texts, and drawing entries that record
// each quad (or the real renderer's).
#pragma once
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/app.h"
#include "base/datapack/pc_pack_file.h"
#include "base/log/log.h"
#include "datapack/datapack_writer.h"
#include "frontend/frontend_writer.h"
#include "frontend/settings/settings.h"
#include "menu/mnu/menu_system.h"
#include "menu/mnu/mnu_vexa.h"
#include "platform/path.h"
#include "support/temp_dir.h"

namespace menutest {

// One recorded draw call. Record fills it by position, so the field order here and the initializer
// there must change together.
struct Quad {
  float x1, y1, x2, y2, u0, v0, u1, v1;
  u32 colors[4];
  float angle;
  u32 blend;
  gpu::Texture* texture;
};

// SetUp replaces process-wide menu state and TearDown puts it back or clears it, so each test
// starts from a 640 x 480 screen and an empty quad list.
class MenuHost : public ::testing::Test {
 protected:
  void SetUp() override {
    old_ = plat::GetCurrentDir();
    ASSERT_TRUE(plat::SetCurrentDir(dir_.path()));
    LOG_Open();
    // Text already in the log at this point is skipped: if it is 120 bytes long, NewLog returns
    // what follows byte 120.
    logStart_ = test::ReadFile(dir_ / "JIX.LOG").size();
    Quads().clear();
    ScreenW() = 640;
    ScreenH() = 480;
    saved_ = MNU_gst_HostDriver;
    // The size entries read ScreenW() and ScreenH() on every call, so a test can change the screen
    // size after SetUp.
    MNU_gst_HostDriver = {&Record, [] { return ScreenW(); }, [] { return ScreenH(); }};
    MNU_gwPageWidth = 640;
    MNU_gwPageHeight = 480;
    system_ = new MNU_CMenuSystemVexa;
  }
  void TearDown() override {
    // The menu system goes first, while the driver, pack and texts it ran with are still in place.
    delete system_;
    MNU_gst_HostDriver = saved_;
    delete APP_gp_DataPack;
    APP_gp_DataPack = nullptr;
    delete APP_gp_LocalSettings;
    // With null here, the delete in a later UseTexts does nothing instead of freeing the object
    // twice.
    APP_gp_LocalSettings = nullptr;
    MNU_gwPageWidth = 640;
    MNU_gwPageHeight = 480;
    LOG_Close();
    // dir_ is destroyed after TearDown, so the process has left the folder by then.
    plat::SetCurrentDir(old_);
    APP_gi_ErrorCode = 0;
  }

  // Makes the PC data pack hold these entries.
  void UsePack(const std::vector<tools::PackEntry>& entries) {
    delete APP_gp_DataPack;
    ASSERT_TRUE(tools::WriteDataPack(dir_ / "JIXData", entries, true));
    APP_gp_DataPack = new PCPackFile((dir_ / "JIXData").c_str(), 1);
  }
  void UseTexts(const std::vector<fetool::LocalSection>& sections) {
    delete APP_gp_LocalSettings;
    APP_gp_LocalSettings = new PCLocalSettings;
    const std::string text = fetool::LocalSettingsText(sections);
    APP_gp_LocalSettings->ProcessText(text.c_str(), static_cast<u32>(text.size()));
  }
  // Writes a file below the test folder (folders made).
  void WriteDisk(const std::string& relative, const std::string& bytes) {
    // For "a/b.txt" this makes "a"; folders that already exist are no error.
    std::filesystem::create_directories(std::filesystem::path(dir_ / relative).parent_path());
    test::WriteFile(dir_ / relative, bytes);
  }
  std::string NewLog() const { return test::ReadFile(dir_ / "JIX.LOG").substr(logStart_); }

  // A function static, because the static Record has no fixture object to store into.
  static std::vector<Quad>& Quads() {
    static std::vector<Quad> q;
    return q;
  }
  static u32& ScreenW() {
    static u32 w;
    return w;
  }
  static u32& ScreenH() {
    static u32 h;
    return h;
  }
  static i32 Record(float x1, float y1, float x2, float y2, float u0, float v0, float u1, float v1, u32 c0, u32 c1,
                    u32 c2, u32 c3, float angle, u32 blend, gpu::Texture* t) {
    Quads().push_back({x1, y1, x2, y2, u0, v0, u1, v1, {c0, c1, c2, c3}, angle, blend, t});
    return 0;
  }

  test::TempDir dir_;
  std::string old_;
  size_t logStart_ = 0;
  MNU_tdst_HostDriver saved_{};
  MNU_CMenuSystemVexa* system_ = nullptr;
};

}  // namespace menutest
