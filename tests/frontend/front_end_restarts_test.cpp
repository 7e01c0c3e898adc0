// The front end started and stopped again and again on one data pack, as the
// menu-package fuzz target does once per input: every run gives back what it
// took, so the live resources after a run are those after the first ones
// (heap in use, engine region committed, open files, named textures).
#include <gtest/gtest.h>
#include <malloc.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/app.h"
#include "base/datapack/pc_pack_file.h"
#include "frontend/settings/settings.h"
#include "gfx/pcrender/pc_texture_mgr.h"
#include "menu/frontend_menus.h"
#include "menu/mnu/mnu_vexa.h"
#include "platform/crt.h"
#include "platform/vm.h"
#include "support/frontend_fuzz.h"

namespace front_end_restarts_test {

namespace {

struct Live {
  size_t heap;       // bytes in use in the C++ heap
  size_t committed;  // bytes committed in the engine's region
  size_t files;      // open file descriptors
  size_t textures;   // named textures
};

Live Count() {
  size_t files = 0;
  for (const auto& e : std::filesystem::directory_iterator("/proc/self/fd")) files += e.is_symlink() ? 1 : 0;
  return {mallinfo2().uordblks, plat::VmCommittedBytes(), files, PCTextureMgr::Get().m_NamedTextures.size()};
}

// The process-wide settings the fuzz support changes, restored afterwards.
class FrontEndRestarts : public ::testing::Test {
 protected:
  void SetUp() override {
    plat::CopyString(directory_, sizeof directory_, APP_gsz_CurrentDirectory);
    driver_ = MNU_gst_HostDriver;
    local_ = APP_gp_LocalSettings;
    game_ = APP_gp_GameSettings;
    fefuzz::Prepare();
    // What the pages write into the current folder (an exit code) goes there too.
    cwd_ = std::filesystem::current_path();
    std::filesystem::current_path(fefuzz::Folder());
  }
  void TearDown() override {
    fefuzz::Stop();
    std::filesystem::current_path(cwd_);
    delete APP_gp_DataPack;
    APP_gp_DataPack = nullptr;
    if (APP_gp_LocalSettings != local_) delete APP_gp_LocalSettings;
    APP_gp_LocalSettings = local_;
    if (APP_gp_GameSettings != game_) delete APP_gp_GameSettings;
    APP_gp_GameSettings = game_;
    MNU_gst_HostDriver = driver_;
    plat::CopyString(APP_gsz_CurrentDirectory, sizeof APP_gsz_CurrentDirectory, directory_);
  }

  std::filesystem::path cwd_;
  char directory_[sizeof APP_gsz_CurrentDirectory] = {};
  MNU_tdst_HostDriver driver_{};
  PCLocalSettings* local_ = nullptr;
  GameSettingsMgr* game_ = nullptr;
};

// Whole packages, and packages damaged at a different byte on every run (a
// cache or registry keyed by what the package names would grow with them).
TEST_F(FrontEndRestarts, EveryRunGivesBackWhatItTook) {
  const std::vector<tools::PackEntry> base = menutool::FrontEndMenuEntries();
  struct Case {
    const char* name;
    bool damaged;
  };
  for (const Case& c : {Case{"whole packages", false}, Case{"damaged packages", true}}) {
    SCOPED_TRACE(c.name);
    Live settled{};
    for (u32 run = 0; run < 8; ++run) {
      std::vector<tools::PackEntry> entries = base;
      if (c.damaged)
        for (tools::PackEntry& e : entries)
          if (e.name.size() > 4 && e.name.compare(e.name.size() - 4, 4, ".tvp") == 0 && !e.data.empty())
            e.data[(run * 7919u + 13u) % e.data.size()] ^= static_cast<char>(0x5A);
      fefuzz::Start(entries);
      ASSERT_NE(PCMenu_gp_Manager, nullptr);
      fefuzz::DriveAll(run);
      fefuzz::Stop();
      const Live now = Count();
      if (run == 2) settled = now;  // the first runs fill the allocators' free lists
      if (run <= 2) continue;
      SCOPED_TRACE(testing::Message() << "run " << run);
      EXPECT_LE(now.heap, settled.heap + 16 * 1024);
      EXPECT_EQ(now.committed, settled.committed);
      EXPECT_EQ(now.files, settled.files);
      EXPECT_EQ(now.textures, settled.textures);
    }
  }
}

}  // namespace

}  // namespace front_end_restarts_test
