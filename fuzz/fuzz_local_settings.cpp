// libFuzzer target: the local settings text ("jix4pclocal.dat") of any bytes
// parsed, then read back through every query.
#include <string>

#include "frontend/settings/settings.h"

extern "C" int LLVMFuzzerTestOneInput(const u8* data, size_t size) {
  PCLocalSettings s;
  s.ProcessText(reinterpret_cast<const char*>(data), static_cast<u32>(size));
  for (const auto& [section, keys] : s.Sections()) {
    for (const auto& [key, value] : keys) {
      if (value.empty() || s.Get(section.c_str(), key.c_str()) != value) __builtin_trap();
      s.GetWide(section.c_str(), key.c_str());
    }
  }
  s.GetLanguage();
  s.GetRegion();
  for (u32 device : {0u, 1u, 2u, 9u, 255u}) {
    for (u32 code = 0; code < 256; code += 51) {
      s.GetKeyName(static_cast<u8>(device), static_cast<u8>(code), code & 1);
      s.GetKeyNameWide(static_cast<u8>(device), static_cast<u8>(code), !(code & 1));
    }
  }
  s.Set("General", "Language", "");
  return 0;
}
