// libFuzzer target: local settings of any bytes whose "SaveTime" texts the
// save pages use as formats of the play time, with the play time taken from
// the input too. The result never holds more than the formatter's buffer.
#include <cstring>
#include <string>

#include "app/app.h"
#include "frontend/menu/pc_save_pages.h"
#include "frontend/settings/settings.h"

extern "C" int LLVMFuzzerTestOneInput(const u8* data, size_t size) {
  PCLocalSettings s;
  s.ProcessText(reinterpret_cast<const char*>(data), static_cast<u32>(size));
  APP_gp_LocalSettings = &s;
  u32 playTime = 3725;
  if (size >= 4) std::memcpy(&playTime, data + size - 4, 4);
  for (const char* section : {"P_LoadSavedGame", "P_SaveGame"}) {
    if (PCMenu_SaveTimeText(section, playTime).size() > 255) __builtin_trap();
  }
  APP_gp_LocalSettings = nullptr;
  return 0;
}
