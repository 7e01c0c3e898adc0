// libFuzzer target: profile files and saved games of any bytes. The first
// byte chooses the kind (bit 0: saved game; else bit 1: the rest is one
// settings chunk, bits 2-3 which) and the chunk mask (bits 4-7); the rest is
// the file. Then the front end's pages show what was read, with their own
// handlers, each driven for a bounded number of frames: a saved game is put
// in a profile's folder and the load and save pages list it; a profile file
// becomes a profile of the profile menu (whose selection loads it), and the
// option pages show the settings read.
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include <filesystem>

#include "app/app.h"
#include "frontend/menu/pc_menu_manager.h"
#include "menu/frontend_menus.h"
#include "support/frontend_fuzz.h"
#include "support/fuzz_stop.h"
#include "frontend/profile/memory_buffer.h"
#include "frontend/profile/profile.h"
#include "frontend/settings/settings.h"

namespace {

// The bytes as a file of the profiles folder.
void Put(const std::string& relative, const u8* data, size_t size) {
  const std::filesystem::path path = std::filesystem::path(fefuzz::Folder()) / relative;
  std::filesystem::create_directories(path.parent_path());
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return;
  std::fwrite(data, 1, size, f);
  std::fclose(f);
}

// The pages that show what the file held.
void ShowPages(const u8* data, size_t size) {
  static fuzzstop::StopCatcher stops;
  std::filesystem::remove_all(std::filesystem::path(fefuzz::Folder()) / "Profiles");
  try {
    if (data[0] & 1) {
      if (PCHD_EnsureProfile(u"Fuzz") != 0) return;
      Put("Profiles/Fuzz/Save0.SAV", data + 1, size - 1);
      PCHD_BuildProfileList();
      PCHD_SetCurrentProfile(u"Fuzz");
      PCHD_FreeSaveList();
      PCHD_BuildSaveList();
      fefuzz::DrivePage(PCMENU_LOAD_SAVED_GAME, data[0]);
      PCHD_FreeSaveList();
      PCHD_BuildSaveList();
      fefuzz::DrivePage(PCMENU_SAVE_GAME, data[0]);
      PCHD_FreeSaveList();
    } else if (!(data[0] & 2)) {
      Put("Profiles/Fuzz/Profile.DAT", data + 1, size - 1);
      PCHD_BuildProfileList();
      fefuzz::DrivePage(PCMENU_PROFILE_MENU, data[0]);
      for (i32 page : {PCMENU_SOUNDS, PCMENU_GAME_OPTIONS, PCMENU_CONTROLS, PCMENU_VIDEO, PCMENU_VIDEO_ADVANCED})
        fefuzz::DrivePage(page, data[0]);
    } else {
      for (i32 page : {PCMENU_SOUNDS, PCMENU_GAME_OPTIONS, PCMENU_VIDEO}) fefuzz::DrivePage(page, data[0]);
    }
  } catch (const fuzzstop::Stopped&) {
  }
  PCHD_SetCurrentProfile(nullptr);
  PCHD_FreeSaveList();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const u8* data, size_t size) {
  static GameSettingsMgr* settings = [] {
    GameSettingsMgr* s = new GameSettingsMgr();
    for (auto& d : s->m_aDepthCaps) d.resolutions = {{640, 480}, {800, 600}};
    APP_gp_GameSettings = s;
    fefuzz::Prepare();
    fefuzz::Start(menutool::FrontEndMenuEntries());
    return s;
  }();
  static const std::string path = "/tmp/fuzz_profile_files_" + std::to_string(::getpid()) + ".dat";
  if (size == 0) return 0;
  APP_gp_GameSettings = settings;
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return 0;
  std::fwrite(data + 1, 1, size - 1, f);
  std::fclose(f);
  if (data[0] & 1) {
    PCHD_FreeSaveList();
    PCHD_BuildSaveList();  // no current profile: an empty list
    PCHD_AddSaveFile(path.c_str());
    u32 value = 0, playTime = 0;
    PCHD_tdst_SystemTime time{};
    PCHD_GetSaveEntry(0, &value, &playTime, &time);
    std::vector<u8> buffer(PCHD_kSaveDataSize);
    const u32 expected = data[0] & 2 ? PCHD_kSaveDataSize : static_cast<u32>(size > 37 ? size - 37 : 0);
    PCHD_LoadGame(0, buffer.data(), expected <= buffer.size() ? expected : PCHD_kSaveDataSize);
    PCHD_FreeSaveList();
  } else if (data[0] & 2) {
    // One chunk straight into its reader, then written and read again.
    static void (GameSettingsMgr::*const kLoaders[])(MemoryReadBuffer&) = {
        &GameSettingsMgr::LoadVideoData, &GameSettingsMgr::LoadAudioData, &GameSettingsMgr::LoadGameSettingsData,
        &GameSettingsMgr::LoadVideoData};
    const int which = (data[0] >> 2) & 3;
    MemoryReadBuffer in;
    in.SetData(data + 1, static_cast<u32>(size - 1));
    (settings->*kLoaders[which])(in);
    MemoryWriteBuffer out;
    if (which == 1) settings->SaveAudioData(out);
    else if (which == 2) settings->SaveGameSettingsData(out);
    else settings->SaveVideoData(out, which == 3);
    MemoryReadBuffer again;
    again.SetData(out.Data(), out.Used());
    (settings->*kLoaders[which])(again);
    settings->GetOptionFlags(0);
  } else {
    PCHD_LoadProfileFile(path.c_str(), data[0] >> 4);
  }
  std::remove(path.c_str());
  ShowPages(data, size);
  return 0;
}
