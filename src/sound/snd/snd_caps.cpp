#include "sound/snd/snd_caps.h"

#include <cpuid.h>

namespace {

// The formats the output device accepts: 8 and 16 bits, mono and stereo, at
// 11,025, 22,050 and 44,100 Hz (every WAVE_FORMAT flag).
constexpr u32 kDeviceFormats = 0xFFF;

}  // namespace

extern "C" {

u8 SND_fn_bTestSnd_Pentium() {
  // Every x86-64 processor has CPUID.
  return __get_cpuid_max(0, nullptr) != 0 ? 1 : 0;
}

u8 SND_fn_bTestSnd_MMX() {
  unsigned a, b, c, d;
  if (!SND_fn_bTestSnd_Pentium() || !__get_cpuid(1, &a, &b, &c, &d)) return 0;
  return (d >> 23) & 1;
}

u8 SND_Is_SSE_Supported() {
  unsigned a, b, c, d;
  if (!SND_fn_bTestSnd_Pentium() || !__get_cpuid(1, &a, &b, &c, &d)) return 0;
  // The SSE instructions themselves run on every x86-64 processor, so the
  // execution tests pass once the CPUID bit is there.
  return (d >> 25) & 1;
}

u8 SND_fn_bTestSnd_WinMM(const SND_tdst_WaveFormat* format) {
  u32 flag = SND_fn_ulWaveOutFormatFlag(format);
  return (flag & kDeviceFormats) ? 1 : 0;
}

u8 SND_fn_bTestSnd_Win32() { return 1; }

u8 SND_fn_bTestSnd_WinNT4() { return 0; }

}  // extern "C"

u32 SND_fn_ulWaveOutFormatFlag(const SND_tdst_WaveFormat* format) {
  if (!format) return 0;
  u32 group = format->nSamplesPerSec <= 11025 ? 0 : (format->nSamplesPerSec <= 22050 ? 1 : 2);
  u32 index;
  if (format->nChannels == 1 && format->wBitsPerSample == 8) index = 0;
  else if (format->nChannels == 2 && format->wBitsPerSample == 8) index = 1;
  else if (format->nChannels == 1 && format->wBitsPerSample == 16) index = 2;
  else if (format->nChannels == 2 && format->wBitsPerSample == 16) index = 3;
  else return 0;
  return 1u << (group * 4 + index);
}
