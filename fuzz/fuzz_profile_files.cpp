// libFuzzer target: profile files and saved games of any bytes. The first
// byte chooses the kind (bit 0: saved game; else bit 1: the rest is one
// settings chunk, bits 2-3 which) and the chunk mask (bits 4-7); the rest is
// the file.
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "app/app.h"
#include "frontend/profile/memory_buffer.h"
#include "frontend/profile/profile.h"
#include "frontend/settings/settings.h"

extern "C" int LLVMFuzzerTestOneInput(const u8* data, size_t size) {
  static GameSettingsMgr* settings = [] {
    GameSettingsMgr* s = new GameSettingsMgr();
    for (auto& d : s->m_aDepthCaps) d.resolutions = {{640, 480}, {800, 600}};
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
  return 0;
}
