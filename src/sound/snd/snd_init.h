// Start and stop of the sound engine's procedural core, the microphones
// (listeners) the per-frame step reads, and the global 3D settings.
#pragma once
#include "platform/types.h"
#include "sound/snd/snd_real.h"
#include "sound/snd/snd_sndpar.h"
#include "sound/snd/snd_thread.h"

// What the game hands the engine at start.
struct SND_tdst_InitParams {
  void* hModule;
  void* hWnd;
  const char* szSoftDirectory;
};

struct SND_tdst_MicroCallbacks {
  void (*Position)(i32 micro, float out[3]);
  void (*Speed)(i32 micro, float out[3]);
  void (*Up)(i32 micro, float out[3]);
  void (*Front)(i32 micro, float out[3]);
};

struct SND_tdst_Micro {
  SndHandle h_ToolMicro;
  SND_tdst_Micro* p_Next;
  SND_tdst_Micro* p_Prev;
  void* p_Owner;
};

constexpr u32 SND_C_MaxMicros = 2;

extern "C" {

u8 SND_fn_bInitSound(const SND_tdst_InitParams* params);
void SND_fn_vDesInitSound();
SndHandle SND_fn_hCreateMicro();
void SND_fn_vSetMicroCallbacks(const SND_tdst_MicroCallbacks* callbacks);
// Doppler factor from a float: 0 switches doppler off.
void SND_fn_vSetDopplerFactorFloat(float factor);

}  // extern "C"

u8 SND_fn_bSoundStarted();
u8 SND_fn_bToolStarted();
// Whether doppler is switched on (1 at load).
i32 SND_fn_lDopplerSwitch();
// The microphones in list order and their count.
SND_tdst_Micro* SND_fn_pFirstMicro();
u32 SND_fn_ulMicroCount();
// Reads every microphone through its callbacks into its tool microphone
// (the per-frame step's first work).
void SND_fn_vReadMicrosSnd();
// Deletes every microphone (engine stop).
void SND_fn_vDeleteAllMicros();
