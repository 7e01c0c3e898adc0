/*
 * Reads and writes text and decimal settings in one ini file in the soft directory. The file's
 * path sits in a static buffer, where an empty string means not yet built, so reads and writes
 * also work before SND_fn_vInitOptions and after SND_fn_vDesInitOptions. Decimal options go
 * through SND_fn_bGetOptions, which uses the text None as its mark for a missing key, and then
 * through SND_fn_lParseDecimal.
 */
#include "sound/snd/snd_options.h"

#include <cstring>
#include <string>

#include "platform/crt.h"
#include "platform/ini.h"
#include "sound/snd/snd_caps.h"
#include "sound/snd/snd_dir.h"
#include "sound/snd/snd_thread.h"

namespace {

char g_szOptionsPath[256];
bool g_bDebugLibraryWanted = false;

void BuildPath() {
  char soft[256];
  plat::CopyString(soft, sizeof soft, SND_fn_szGetSoftDirectory());
  plat::Format(g_szOptionsPath, sizeof g_szOptionsPath, "%s\\%s", soft, "KORU.INI");
}

}  // namespace

extern "C" {

u8 SND_fn_bGetOptions(const char* section, const char* key, char* buffer, i32 size) {
  if (!buffer || size <= 0) return 0;
  if (!g_szOptionsPath[0]) BuildPath();
  plat::IniGetString(section, key, "None", buffer, static_cast<u32>(size), g_szOptionsPath);
  return std::strcmp(buffer, "None") == 0 ? 0 : 1;
}

i32 SND_fn_vSetOptions(const char* section, const char* key, const char* value) {
  if (!g_szOptionsPath[0]) BuildPath();
  bool ok = plat::IniWriteString(section, key, value, g_szOptionsPath);
  if (!ok) SND_fn_vDisplayError(SND_E_Warning, "Cannot change options in KORU.INI (check if file has write access).");
  return ok ? 1 : 0;
}

void* SND_fn_vGetHModuleDbg() { return nullptr; }

}  // extern "C"

void SND_fn_vInitOptions() {
  BuildPath();
  if (!SND_fn_bTestSnd_Win32()) SND_fn_vDisplayError(SND_E_NotInitialized, "Windows needed");
  char names[1024];
  plat::IniGetSectionNames(names, sizeof names, g_szOptionsPath);
  char value[16];
  plat::IniGetString("Options", "SUPERVISATER_ON_OFF", "None", value, sizeof value, g_szOptionsPath);
  // The comparison is exact and case-sensitive: "ON" sets the switch, while "on" or "1" leaves it
  // as it was.
  if (std::strcmp(value, "ON") == 0) g_bDebugLibraryWanted = true;
  // The debugging library's services are not part of this system: it is
  // never loaded, and SND_fn_vGetHModuleDbg answers null.
}

void SND_fn_vDesInitOptions() {
  g_szOptionsPath[0] = 0;
  // The next start reads the switch afresh.
  g_bDebugLibraryWanted = false;
}

const char* SND_fn_szGetOptionsPath() {
  if (!g_szOptionsPath[0]) BuildPath();
  return g_szOptionsPath;
}

u8 SND_fn_bDebugLibraryWanted() { return g_bDebugLibraryWanted ? 1 : 0; }

i32 SND_fn_lGetDecimalOption(const char* section, const char* key, i32 defaultValue, u8 writeBack) {
  char value[16];
  if (SND_fn_bGetOptions(section, key, value, sizeof value)) return SND_fn_lParseDecimal(value);
  // A write that fails gives the warning of SND_fn_vSetOptions, but the caller still gets
  // defaultValue.
  if (writeBack) {
    // Sixteen bytes are enough for the longest i32, "-2147483648", and its terminator.
    char text[16];
    plat::Format(text, sizeof text, "%d", defaultValue);
    SND_fn_vSetOptions(section, key, text);
  }
  return defaultValue;
}

i32 SND_fn_lGetOutputFrequencyOption() {
  // Nine bytes keep at most eight characters of the value; 44100 needs five.
  char value[9];
  if (SND_fn_bGetOptions("Renderer options", "Output frequency", value, sizeof value))
    return SND_fn_lParseDecimal(value);
  return 44100;
}

i32 SND_fn_lGetDs3dCacheSizeOption() {
  return SND_fn_lGetDecimalOption("Renderer DS3D Options", "DS3D_CACHE_SIZE", 2097152, 1);
}

i32 SND_fn_lGetAudibleVoicesOption() {
  return SND_fn_lGetDecimalOption("Sound Manager Options", "NB_AUDIBLE_VOICES", 20, 1);
}

void SND_fn_vSetAudibleVoicesOption(i32 voices) {
  char text[16];
  plat::Format(text, sizeof text, "%d", voices);
  SND_fn_vSetOptions("Sound Manager Options", "NB_AUDIBLE_VOICES", text);
}
