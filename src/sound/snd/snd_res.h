// The resource layer between the procedural core and the tool layer: it
// gives a played resource a voice slot and routes every request on it to
// the operations of the resource's kind, plays transition voices, and
// prepares and unloads resources for the loaders.
#pragma once
#include "platform/types.h"
#include "sound/snd/snd_real.h"
#include "sound/snd/snd_sndpar.h"
#include "sound/snd/snd_thread.h"
#include "sound/tool/snd_toolres.h"

constexpr u32 SND_C_ResVoiceSlots = 256;

struct SND_tdst_ResVoice {
  i32 b_Free;
  i32 b_Active;
  i32 b_Starting;
  i32 b_Transition;
  SndHandle h_Voice;  // the tool layer's, -1 none
  SND_tdst_ToolRes* p_Resource;
  i32 b_Paused;
};

struct SND_tdst_ToolInitParams;

// Slots (test view).
const SND_tdst_ResVoice* SND_fn_pstGetResVoice(SndHandle handle);

u8 SND_fn_bInitResLayerSnd(const SND_tdst_ToolInitParams* init);
void SND_fn_vDesInitResLayerSnd();

SndHandle SND_fn_lPlayResSnd(SND_tdst_ToolRes* resource, i32 group, const SND_tdst_SndPar* params,
                             i32 priority, void* multiLayer);
i32 SND_fn_bUpdateResSnd(SndHandle handle, const SND_tdst_SndPar* params, void* multiLayer);
i32 SND_fn_bIsResPlayingSnd(SndHandle handle);
void SND_fn_vStopResSnd(SndHandle handle);
void SND_fn_vPauseResSnd(SndHandle handle);
void SND_fn_vResumeResSnd(SndHandle handle);
SndReal SND_fn_rGetResPosSnd(SndHandle handle);

SndHandle SND_fn_lPlayTransitionSnd(SND_tdst_ToolRes* first, SND_tdst_ToolRes* next, const SND_tdst_SndPar* params,
                                    i32 priority, u32 extra);
i32 SND_fn_lSetTransitionParamsSnd(SndHandle handle, const SND_tdst_SndPar* params);
i32 SetNextTransition(SndHandle handle, SND_tdst_ToolRes* next);
void SND_fn_vStopTransitionSnd(SndHandle handle);
void SND_fn_vPauseTransitionSnd(SndHandle handle);
void SND_fn_vResumeTransitionSnd(SndHandle handle);
SndReal SND_fn_rGetTransitionPosSnd(SndHandle handle);

SndReal SND_fn_rGetResLengthSnd(SND_tdst_ToolRes* resource);
i32 SND_fn_lGetResLoopStateSnd(SND_tdst_ToolRes* resource);
void SND_fn_vGetResPropertiesSnd(SND_tdst_ToolRes* resource, u32* bits);
u16 SND_fn_uwGetResChannelCountSnd(SND_tdst_ToolRes* resource);
u8 SND_fn_bIsResStreamedSnd(SND_tdst_ToolRes* resource, const void* description);
i32 SND_fn_lGetResLoadedSnd(const SND_tdst_ToolRes* resource);

// Loading: the description is the kind's (sample, MultiTrack, silence).
SndHandle SND_fn_lStartResPreparationSnd(SND_tdst_ToolRes* resource, i32 kind, const void* description,
                                         i32 flag, const u8* data);
i32 SND_fn_lStepResPreparationSnd(SndHandle load);
u8 SND_fn_bLoadResSnd(SND_tdst_ToolRes* resource, i32 kind, const void* description, i32 flag, const u8* data);
void SND_fn_vUnLoadResBinarySnd(SND_tdst_ToolRes* resource);
void SND_fn_vStopBeforeUnLoadResSnd(SND_tdst_ToolRes* resource);

// Forwarding of the engine's settings.
void SND_fn_vSetDefaultRollOffResSnd(const SND_tdst_RollOff* rollOff);
void SND_fn_vSetDopplerFactorResSnd(SndReal factor);
void SND_fn_vSetTrackChainFadeFloatSnd(float target, float time, i32 curve, i32 track, u32 key);
