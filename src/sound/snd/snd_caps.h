// Processor and system capability tests of the sound engine.
#pragma once
#include "platform/types.h"

// The PCM format fields the wave-out test reads.
struct SND_tdst_WaveFormat {
  u16 wFormatTag;  // 1: PCM
  u16 nChannels;
  u32 nSamplesPerSec;
  u32 nAvgBytesPerSec;
  u16 nBlockAlign;
  u16 wBitsPerSample;
  u16 cbSize;
};

extern "C" {

u8 SND_Is_SSE_Supported();
u8 SND_fn_bTestSnd_Pentium();
u8 SND_fn_bTestSnd_MMX();
u8 SND_fn_bTestSnd_WinMM(const SND_tdst_WaveFormat* format);
u8 SND_fn_bTestSnd_Win32();
u8 SND_fn_bTestSnd_WinNT4();

}  // extern "C"

// The wave-out format flag (1 ... 2048) that a format selects; 0 for a
// format outside the groups (not 8 or 16 bits, not 1 or 2 channels).
u32 SND_fn_ulWaveOutFormatFlag(const SND_tdst_WaveFormat* format);
