// libFuzzer target: "Hardware.INI" of any bytes read into a settings
// manager, and the value parsers on any text; then the display-mode queries.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "app/app.h"
#include "frontend/settings/settings.h"
#include "platform/crt.h"

namespace {

// Runs one GameSettingsMgr per input, filled from a file or straight from text as bit 0 of the
// first byte says, then holds it to its own answers: a resolution it lists under either depth
// index must also pass IsDisplayModeAvailable, or the process traps.
void Query(GameSettingsMgr& g) {
  for (int depth = 0; depth < 2; ++depth) {
    const u32 n = g.GetResolutionCount(depth);
    for (u32 i = 0; i < n; ++i) {
      u32 r[3];
      g.GetResolution(static_cast<int>(i), depth, r);
      u32 mode[4] = {r[0], r[1], r[2], 1};
      if (!g.IsDisplayModeAvailable(mode)) __builtin_trap();
    }
  }
  g.IsTextureFormatSupported(21);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const u8* data, size_t size) {
  static const std::string dir = "/tmp/fuzz_hardware_ini_" + std::to_string(::getpid());
  if (size == 0) return 0;
  GameSettingsMgr g;
  if (data[0] & 1) {
    ::mkdir(dir.c_str(), 0700);
    // ReadHardwareIni takes no path, so the folder has to be in this global before the call.
    plat::CopyString(APP_gsz_CurrentDirectory, sizeof APP_gsz_CurrentDirectory, dir.c_str());
    const std::string file = dir + "/Hardware.INI";
    FILE* f = std::fopen(file.c_str(), "wb");
    if (!f) return 0;
    std::fwrite(data + 1, 1, size - 1, f);
    std::fclose(f);
    g.ReadHardwareIni();
    std::remove(file.c_str());
  } else {
    // The copy supplies the ending NUL that the raw input lacks; a NUL inside the input ends the
    // text early for the parsers.
    const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
    // Bit 1 is the depth index: a first byte of 2 gives 1.
    const int depth = (data[0] >> 1) & 1;
    g.ParseResolutions(text.c_str());
    g.ParseTextureFormats(depth, text.c_str());
    g.ParseRenderTargets(depth, text.c_str());
    g.ParseBufferDepths(depth, text.c_str());
    g.ParseAdapterFormats(text.c_str());
  }
  Query(g);
  return 0;
}
