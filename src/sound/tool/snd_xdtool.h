// The tool layer's entry points (the rest are in snd_tool.h).
#pragma once
#include "platform/sound_device.h"
#include "platform/types.h"
#include "sound/graph/graph_voice.h"
#include "sound/snd/snd_sndpar.h"
#include "sound/snd/snd_thread.h"
#include "sound/tool/snd_manager.h"
#include "sound/tool/snd_toolres.h"

// One row of the resource-kind operations.
struct SND_tdst_KindOps {
  // A call goes through whichever pointer the row holds, and a pointer left out of a row's
  // initialiser is null. A new resource kind therefore needs its row filled before a voice of that
  // kind reaches the table.
  void (*Pause)(SndHandle voice);
  void (*Resume)(SndHandle voice);
  // multiLayer has no type here, so the function in the row has to cast it itself and the compiler
  // cannot catch a mismatch.
  i32 (*SetParams)(SndHandle voice, const SND_tdst_SndPar* params, void* multiLayer);
  void (*Stop)(SndHandle voice);
  SndReal (*GetPosition)(SndHandle voice);
  i32 (*IsPlaying)(SndHandle voice);
};
// Rows by resource kind 0..15; empty rows are never used.
extern SND_tdst_KindOps g_astKindOps[16];

// The per-frame step of the running Themes (after the tool lock is left).
void SND_fn_vRunThemesPerFrame();

extern "C" {

// C linkage leaves the parameters out of the symbol name. A definition whose parameters differ
// from the declaration here can still link, so change both together.
u8 SND_fn_bInitTool(const SND_tdst_ToolInitParams* init);
void SND_fn_vDesInitTool();
u8 SND_fn_bSetOutputModeTool(i32 mode);
i32 SND_fn_lGetOutputModeTool();
SndHandle SND_fn_lPlaySampleTool(SND_tdst_ToolRes* r, const SND_tdst_SndPar* p, i32 priority);
SndHandle SND_fn_lPlayMultitrackTool(SND_tdst_ToolRes* r, const SND_tdst_SndPar* p, i32 priority);
SndHandle SND_fn_lPlaySilenceTool(SND_tdst_ToolRes* r, const SND_tdst_SndPar* p, i32 priority);
void SND_fn_vSetDefaultRollOffTool(const SND_tdst_RollOff* rollOff);
void SND_fn_vSetDopplerFactorTool(SndReal factor);
void SND_fn_vSetEffectTool(u32 effectId);
// The handle returned here is what the update and delete calls below take.
SndHandle SND_fn_hCreateMicroTool(const SND_tdst_MicroRecord* record);
void SND_fn_vUpdateMicroTool(SndHandle micro, const SND_tdst_MicroRecord* record);
void SND_fn_vDeleteMicroTool(SndHandle micro);
SndReal SND_fn_rGetSampleDurationTool(SND_tdst_ToolRes* r);
void SND_fn_vUpdateTool();
// Both callback setters take the same function type, so the compiler does not notice if two
// callbacks are swapped.
void SND_fn_vSetEndCallbackTool(SndNotifyFn fn);
void SND_fn_vSetNearEndCallbackTool(SndNotifyFn fn);
SndHandle SND_fn_lPlayThemePartTool(SND_tdst_ToolRes* part, SND_tdst_ToolRes* next,
                                    const SND_tdst_SndPar* params, i32 priority, u32 user);
i32 SND_fn_lSetThemePartParamsTool(SndHandle voice, const SND_tdst_SndPar* params);
SndReal SND_fn_rGetSoftwarePositionTool(SndHandle voice);
u8 SND_fn_bQueueNextResourceTool(SndHandle voice, SND_tdst_ToolRes* r);
// The track is unsigned here but signed in the chain fade below. A -1 passed here arrives as
// 0xFFFFFFFF.
void SND_fn_vSetTrackFadeTool(SndReal target, SndReal duration, i32 curve, u32 track, u32 key);
void SND_fn_vStopThemePartTool(SndHandle voice);
void SND_fn_vPauseSoftwareTool(SndHandle voice);
void SND_fn_vResumeSoftwareTool(SndHandle voice);
void SND_fn_vSetTrackChainFadeTool(SndReal target, SndReal duration, i32 curve, i32 track, u32 key);
u16 SND_fn_uwGetChannelCountTool(SND_tdst_ToolRes* r);
// This and the next query read a description, not a ToolRes, so they can be asked before a
// resource has been filled.
u8 SND_fn_bIsStreamedTool(const SND_tdst_SampleDesc* desc);
u8 SND_fn_bIsMultitrackStreamedTool(const SND_tdst_MultiTrackDesc* desc);
u16 SND_fn_uwGetMultitrackChannelCountTool(SND_tdst_ToolRes* r);
u8 SND_fn_bApplyProjectVoiceLimitsTool();
void SND_fn_vProjectUnloadedTool();
u8 SND_fn_bIsEAXCompatibleTool();
u8 SND_fn_bEnableEAXTool(u8 flag);
// Preparation is split in two: this call returns a handle, and the step call below takes that
// handle to carry the work on.
SndHandle SND_fn_lStartSamplePreparationTool(const SND_tdst_SampleDesc* desc, SND_tdst_ToolRes* r, i32 flag,
                                             const u8* data);
i32 SND_fn_lStepSamplePreparationTool(SndHandle handle);
u8 SND_fn_bLoadMultitrackTool(const SND_tdst_MultiTrackDesc* desc, SND_tdst_ToolRes* r, const u8* data);
u8 SND_fn_bLoadSilenceTool(const SND_tdst_SilenceDesc* desc, SND_tdst_ToolRes* r);
void SND_fn_vUnloadTool(SND_tdst_ToolRes* r);
SndReal SND_fn_rGetMultitrackDurationTool(SND_tdst_ToolRes* r);
i32 SND_fn_lGetLoopStateTool(SND_tdst_ToolRes* r);
// The answer comes back through flags and there is no return value, so a caller gets no separate
// sign of failure.
void SND_fn_vGetResourceFlagsTool(SND_tdst_ToolRes* r, u32* flags);
SndReal SND_fn_rGetSilenceDurationTool(SND_tdst_ToolRes* r);
void SND_fn_vSetForceSoftwareTool(i32 flag);
void SND_fn_vSet3DAlgorithmTool(i32 quality);
plat::SndDevice* SND_fn_pGetDirectSoundTool();

}  // extern "C"
