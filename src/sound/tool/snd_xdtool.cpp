// The tool layer's entry points: what the procedural core, the resource
// layer, the front end and the voice limiters call. Most take the tool
// lock and hand the call to the tool manager or the renderer.
#include <cstring>

#include "platform/p32.h"
#include "sound/rd/rd_sound3d.h"
#include "sound/snd/snd_options.h"
#include "sound/snd/snd_settings.h"
#include "sound/snd/snd_system.h"
#include "sound/snd/snd_thread.h"
#include "sound/tool/snd_manager.h"
#include "sound/tool/snd_micro.h"
#include "sound/tool/snd_tool.h"
#include "sound/tool/snd_toolres.h"
#include "sound/tool/snd_voice_limiter.h"
#include "sound/tool/snd_xdtool.h"

namespace {

constexpr const char* kTrace = "Extern\\Koru\\engine\\common\\src\\ToolArch\\sndxdtool";

// The tool lock for the scope of one entry.
struct Locked {
  // Takes the lock and leaves a trace of the calling line; the destructor releases it on every
  // return path.
  explicit Locked(i32 line) {
    EnterCriticalSectionTool_();
    MouchardThreadTool(kTrace, line);
  }
  ~Locked() { QuitCriticalSectionTool(); }
};
// A macro rather than a function, so that __LINE__ is the line of the entry that uses it. The
// fixed variable name allows one per scope.
#define SND_M_ToolLock Locked lock_(__LINE__)

// Copies the bytes because a track table may start at any offset, where a direct 32-bit read could
// be misaligned.
u32 ReadU32(const u8* p) {
  u32 v;
  std::memcpy(&v, p, 4);
  return v;
}
u16 ReadU16(const u8* p) {
  u16 v;
  std::memcpy(&v, p, 2);
  return v;
}

// The kinds the tool entries play.
i32 PlayKind(SND_tdst_ToolRes* res, const SND_tdst_SndPar* params, i32 priority) {
  SND_M_ToolLock;
  // The manager pointer is tested under the lock because init sets it and shutdown hands it over
  // for destruction under the same lock.
  return g_pSndManager ? SndManager_Play(res, params, priority) : -1;
}

void KindPause(SndHandle v) {
  SND_M_ToolLock;
  if (g_pSndManager) SndManager_Pause(v);
}
void KindResume(SndHandle v) {
  SND_M_ToolLock;
  if (g_pSndManager) SndManager_Resume(v);
}
// The unnamed last argument is there only to match the signature the operations table expects.
i32 KindSetParams(SndHandle v, const SND_tdst_SndPar* p, void*) {
  SND_M_ToolLock;
  return g_pSndManager ? SndManager_SetParams(v, p) : 0;
}
void KindStop(SndHandle v) {
  SND_M_ToolLock;
  if (g_pSndManager) SndManager_Stop(v);
}
SndReal KindGetPosition(SndHandle v) {
  SND_M_ToolLock;
  return g_pSndManager ? SndManager_GetPosition(v) : -SND_C_One;
}
i32 KindIsPlaying(SndHandle v) {
  SND_M_ToolLock;
  return g_pSndManager ? SndManager_IsPlaying(v) : 0;
}

}  // namespace

// The resource-kind operations, rows by kind; the compound kinds' rows are
// filled by their own module.
SND_tdst_KindOps g_astKindOps[16] = {};

// The three kinds share one row because the manager handles them through the same voice calls; the
// other rows stay untouched here.
static bool FillKindRows() {
  const SND_tdst_KindOps ops = {KindPause, KindResume, KindSetParams, KindStop, KindGetPosition, KindIsPlaying};
  g_astKindOps[SND_C_ResSample] = ops;
  g_astKindOps[SND_C_ResMultiTrack] = ops;
  g_astKindOps[SND_C_ResSilence] = ops;
  return true;
}
// Runs during static initialisation, so the rows are filled without waiting for the tool layer's
// init.
static const bool g_bKindRows = FillKindRows();

extern "C" {

u8 SND_fn_bInitTool(const SND_tdst_ToolInitParams* init) {
  (void)g_bKindRows;
  TFormat format = {1, 16, 2, 44100};
  char value[9];
  // The default rate stays in place unless the option is found.
  if (SND_fn_bGetOptions("Renderer options", "Output frequency", value, sizeof value))
    format.ul_Rate = static_cast<u32>(SND_fn_lParseDecimal(value));
  SND_fn_bInitToolMicros();
  SND_M_ToolLock;
  // A repeated init succeeds and keeps the existing manager; the new parameters are not applied.
  if (g_pSndManager) return 1;
  SndManager* m = nullptr;
  // Zero is success here. The global is set only afterwards, so a failed creation leaves it null
  // and the entries that test it keep giving their no-manager answers.
  if (SndManager_Create(&m, &format, init) != 0) return 0;
  g_pSndManager = m;
  return 1;
}

void SND_fn_vDesInitTool() {
  SND_M_ToolLock;
  SndManager_Destroy(&g_pSndManager);
  SND_fn_vStopStreamOpens();
}

u8 SND_fn_bSetOutputModeTool(i32 mode) {
  SND_M_ToolLock;
  return g_pSndManager ? static_cast<u8>(SndManager_SetOutputMode(mode)) : 0;
}

i32 SND_fn_lGetOutputModeTool() {
  SND_M_ToolLock;
  return SndManager_GetOutputMode();
}

// The three play entries make the same call and pass no kind along, so the manager has only the
// resource record to tell them apart.
SndHandle SND_fn_lPlaySampleTool(SND_tdst_ToolRes* r, const SND_tdst_SndPar* p, i32 priority) {
  return PlayKind(r, p, priority);
}
SndHandle SND_fn_lPlayMultitrackTool(SND_tdst_ToolRes* r, const SND_tdst_SndPar* p, i32 priority) {
  return PlayKind(r, p, priority);
}
SndHandle SND_fn_lPlaySilenceTool(SND_tdst_ToolRes* r, const SND_tdst_SndPar* p, i32 priority) {
  return PlayKind(r, p, priority);
}

void SND_fn_vSetDefaultRollOffTool(const SND_tdst_RollOff* rollOff) {
  SND_M_ToolLock;
  // Without a renderer the setting is dropped rather than kept for later, so it has to be made
  // after init. The Doppler factor behaves the same way.
  if (g_pSndManager && g_pRDSound3D) g_pRDSound3D->SetDefaultRollOff(rollOff);
}

void SND_fn_vSetDopplerFactorTool(SndReal factor) {
  SND_M_ToolLock;
  if (g_pSndManager && g_pRDSound3D) g_pRDSound3D->SetDopplerFactor(factor);
}

i32 SND_fn_lSetProjectBlockTool(void* block) {
  SND_M_ToolLock;
  return g_pSndManager && g_pRDSound3D ? g_pRDSound3D->SetProjectBlock(block) : 0;
}

void SND_fn_vSetEffectTool(u32 effectId) {
  SND_M_ToolLock;
  if (!g_pSndManager) {
    SND_fn_vDisplayError(SND_E_Warning, "Cannot set effect until Manager has been initialized.");
    return;
  }
  if (!g_pRDSound3D) {
    SND_fn_vDisplayError(SND_E_Warning, "Cannot set effect until Renderer has been initialized.");
    return;
  }
  g_pRDSound3D->SetReverb(effectId);
}

// The microphone list is read by the mixing thread at every Theme-part
// transition, so it changes only under the tool lock (which is re-entrant).
SndHandle SND_fn_hCreateMicroTool(const SND_tdst_MicroRecord* record) {
  SND_M_ToolLock;
  SND_tdst_ToolMicro* micro = SND_fn_pstCreateToolMicro(record);
  if (!g_pSndManager || !micro) return -1;
  if (g_pRDSound3D) g_pRDSound3D->ActivateListener(record);
  // The handle is the microphone's address as a 32-bit word, which update and delete turn back
  // into a pointer.
  return static_cast<SndHandle>(plat::PtrToWord(micro));
}

void SND_fn_vUpdateMicroTool(SndHandle micro, const SND_tdst_MicroRecord* record) {
  SND_M_ToolLock;
  // A handle of 0 or -1 skips only the microphone record; the renderer's listener is still
  // updated. Deletion likewise deactivates the listener whatever the handle.
  if (micro != -1 && micro != 0) SND_fn_vUpdateToolMicro(plat::WordToPtr<SND_tdst_ToolMicro>(static_cast<u32>(micro)), record);
  if (g_pSndManager && g_pRDSound3D) g_pRDSound3D->SetListener(record);
}

void SND_fn_vDeleteMicroTool(SndHandle micro) {
  SND_M_ToolLock;
  if (micro != -1 && micro != 0) SND_fn_vDeleteToolMicro(plat::WordToPtr<SND_tdst_ToolMicro>(static_cast<u32>(micro)));
  if (g_pSndManager && g_pRDSound3D) g_pRDSound3D->DeactivateListener();
}

SndReal SND_fn_rGetSampleDurationTool(SND_tdst_ToolRes* r) {
  SND_M_ToolLock;
  if (!r || !r->ul_Rate) return 0;
  // Gives 16.16 seconds, rounded down: 66150 frames at 44100 Hz make 0x18000, or 1.5. The 64-bit
  // step is needed because the shift overflows 32 bits from 65536 frames on.
  return static_cast<SndReal>((u64{r->ul_TotalLength} << 16) / r->ul_Rate);
}

void SND_fn_vUpdateTool() {
  {
    SND_M_ToolLock;
    SndManager_Update();
  }
  // Stands outside the inner block on purpose of scope: the lock taken for the manager's update is
  // released before the Themes run.
  SND_fn_vRunThemesPerFrame();
}

void SND_fn_vSetEndCallbackTool(SndNotifyFn fn) {
  SND_M_ToolLock;
  SND_fn_vSetGraphVoiceEndCallback(fn);
}
void SND_fn_vSetNearEndCallbackTool(SndNotifyFn fn) {
  SND_M_ToolLock;
  SND_fn_vSetGraphVoiceNearEndCallback(fn);
}

// Without a manager the Theme-part entries answer as for a failure: -1 for a voice, 0 for a
// request and -1.0 for a position.
SndHandle SND_fn_lPlayThemePartTool(SND_tdst_ToolRes* part, SND_tdst_ToolRes* next,
                                    const SND_tdst_SndPar* params, i32 priority, u32 user) {
  SND_M_ToolLock;
  return g_pSndManager ? SndManager_PlayThemePart(part, next, params, priority, user) : -1;
}

i32 SND_fn_lSetThemePartParamsTool(SndHandle voice, const SND_tdst_SndPar* params) {
  SND_M_ToolLock;
  return g_pSndManager ? SndManager_SetThemePartParams(voice, params) : 0;
}

SndReal SND_fn_rGetSoftwarePositionTool(SndHandle voice) {
  SND_M_ToolLock;
  return g_pSndManager ? SndManager_GetSoftwarePosition(voice) : -SND_C_One;
}

u8 SND_fn_bQueueNextResourceTool(SndHandle voice, SND_tdst_ToolRes* r) {
  SND_M_ToolLock;
  return g_pSndManager ? static_cast<u8>(SndManager_QueueNextResource(voice, r)) : 0;
}

// Handed on without testing for a manager, as is the chain fade below, unlike the entries that
// name a voice.
void SND_fn_vSetTrackFadeTool(SndReal target, SndReal duration, i32 curve, u32 track, u32 key) {
  SND_M_ToolLock;
  SndManager_SetTrackFade(target, duration, curve, track, key);
}

void SND_fn_vStopThemePartTool(SndHandle voice) {
  SND_M_ToolLock;
  if (g_pSndManager) SndManager_StopThemePart(voice);
}

void SND_fn_vPauseSoftwareTool(SndHandle voice) {
  SND_M_ToolLock;
  if (g_pSndManager) SndManager_PauseSoftware(voice);
}

void SND_fn_vResumeSoftwareTool(SndHandle voice) {
  SND_M_ToolLock;
  if (g_pSndManager) SndManager_ResumeSoftware(voice);
}

void SND_fn_vSetTrackChainFadeTool(SndReal target, SndReal duration, i32 curve, i32 track, u32 key) {
  SND_M_ToolLock;
  SndManager_SetTrackChainFade(target, duration, curve, track, key);
}

// Decides what the limiter does with a sound that has no voice: 1 lets it wait for a later pass to
// start it, 0 gets it dropped. The limiter may ask while the lock is already held, which works
// because the lock is re-entrant.
u8 SND_fn_bCanBeVirtualTool(SND_tdst_ToolRes* r) {
  SND_M_ToolLock;
  return r && r->l_Kind == SND_C_ResSample && r->b_HasLoop ? 1 : 0;
}

u16 SND_fn_uwGetChannelCountTool(SND_tdst_ToolRes* r) {
  SND_M_ToolLock;
  return r && r->l_Kind == SND_C_ResSample ? r->uw_Channels : 0;
}

// With a cost of 1 for every resource, a limiter's capacity is simply a number of voices.
i32 SND_fn_lGetVoiceCostTool(SND_tdst_ToolRes*) {
  SND_M_ToolLock;
  return 1;
}

u8 SND_fn_bIsStreamedTool(const SND_tdst_SampleDesc* desc) {
  SND_M_ToolLock;
  return desc && desc->ul_Streamed ? 1 : 0;
}

u8 SND_fn_bIsMultitrackStreamedTool(const SND_tdst_MultiTrackDesc*) {
  SND_M_ToolLock;
  return 1;
}

u16 SND_fn_uwGetMultitrackChannelCountTool(SND_tdst_ToolRes* r) {
  SND_M_ToolLock;
  if (!r || r->l_Kind != SND_C_ResMultiTrack) return 0;
  u16 most = 0;
  // Bounded by the array size as well as the count, so an oversized count cannot read past the
  // track array. Tracks of 1, 2 and 1 channels give 2.
  for (u32 t = 0; t < r->ul_TrackCount && t < SND_C_MaxTracks; ++t)
    if (r->ast_Track[t].uw_Channels > most) most = r->ast_Track[t].uw_Channels;
  return most;
}

u8 SND_fn_bApplyProjectVoiceLimitsTool() {
  SND_M_ToolLock;
  // Having no manager counts as success, as there is nothing to apply the limits to.
  if (!g_pSndManager) return 1;
  InitStreams();
  return static_cast<u8>(SndManager_ApplyProjectVoiceLimits());
}

void SND_fn_vProjectUnloadedTool() {
  SND_M_ToolLock;
  // The renderer has nothing to do here and the stream services' close
  // step does nothing.
}

u8 SND_fn_bIsEAXCompatibleTool() {
  SND_M_ToolLock;
  return g_pSndManager && g_pRDSound3D ? static_cast<u8>(g_pRDSound3D->IsEAXCompatible()) : 0;
}

u8 SND_fn_bEnableEAXTool(u8 flag) {
  SND_M_ToolLock;
  return g_pSndManager && g_pRDSound3D ? static_cast<u8>(g_pRDSound3D->EnableEAX(flag)) : 0;
}

// ---- without the lock ----

SndHandle SND_fn_lStartSamplePreparationTool(const SND_tdst_SampleDesc* desc, SND_tdst_ToolRes* r, i32,
                                             const u8* data) {
  // The handle returned here is the one to pass to the step entry; -1 means there is no renderer
  // to prepare the sample.
  return g_pRDSound3D ? g_pRDSound3D->StartResourcePreparation(desc, r, data) : -1;
}

i32 SND_fn_lStepSamplePreparationTool(SndHandle handle) {
  return g_pRDSound3D ? g_pRDSound3D->StepResourcePreparation(handle) : 1;
}

u8 SND_fn_bLoadMultitrackTool(const SND_tdst_MultiTrackDesc* d, SND_tdst_ToolRes* r, const u8* data) {
  if (!d || !r) return 0;
  // The description must stay inside its data: 2 to 8 tracks whose table
  // lies within the block, and a file name ended within 37 characters.
  const u64 tableEnd = u64{d->ul_TrackTableOffset} + u64{d->ul_TrackCount} * 20;
  bool named = !d->ul_Streamed;
  // Only a streamed resource needs a name. A 37-character name ends at index 37 and passes; one of
  // 38 characters is refused.
  for (u32 i = 0; i <= 37 && !named; ++i) named = d->sz_FileName[i] == 0;
  // The table end is computed in 64 bits so that a huge offset cannot wrap round and pass. Three
  // tracks at offset 100 end at 160, so the block must hold at least 160 bytes.
  if (d->ul_TrackCount < 2 || d->ul_TrackCount > SND_C_MaxTracks || !data || tableEnd > d->ul_DataSize || !named) {
    SND_fn_vDisplayError(SND_E_ReadFile,
                         SND_fn_szFormatSnd("The description of MultiTrack resource 0x%x is invalid.", d->ul_Id));
    return 0;
  }
  const u8* table = data + d->ul_TrackTableOffset;
  // Every track must have a rate and one or two channels: a rate of 0 would
  // give the resampler no step and the players no frames.
  for (u32 t = 0; t < d->ul_TrackCount; ++t) {
    const u8* rec = table + t * 20;
    const u16 channels = ReadU16(rec + 6);
    if (ReadU32(rec) == 0 || (channels != 1 && channels != 2)) {
      SND_fn_vDisplayError(SND_E_ReadFile,
                           SND_fn_szFormatSnd("The track %u of MultiTrack resource 0x%x is invalid.", t, d->ul_Id));
      return 0;
    }
  }
  // Copying starts only once every track has been checked, so a refused description leaves the
  // resource record unchanged.
  for (u32 t = 0; t < d->ul_TrackCount; ++t) {
    // Each record is 20 bytes: rate at 0, bits at 4, channels at 6, decoder at 8, volume at 12 and
    // length at 16.
    const u8* rec = table + t * 20;
    SND_tdst_ToolResTrack& tr = r->ast_Track[t];
    tr.ul_Rate = ReadU32(rec);
    tr.uw_Bits = ReadU16(rec + 4);
    tr.uw_Channels = ReadU16(rec + 6);
    tr.l_DecoderType = static_cast<i32>(ReadU32(rec + 8));
    tr.r_Volume = static_cast<SndReal>(ReadU32(rec + 12));
    tr.ul_Length = ReadU32(rec + 16);
  }
  r->ul_TrackCount = d->ul_TrackCount;
  r->ul_Id = d->ul_Id;
  r->l_Kind = SND_C_ResMultiTrack;
  r->r_Volume = d->r_Volume;
  r->b_Pan = d->b_Pan;
  r->l_PlayerFlag = d->l_PlayerFlag;
  r->b_Room = d->b_Reverb;
  r->b_HasLoop = d->b_Loop;
  r->ul_Streamed = d->ul_Streamed;
  if (d->ul_Streamed) {
    // The check above found the end of the name by index 37, so this copy does not shorten it.
    SND_fn_vStrncpy(r->sz_FileName, d->sz_FileName, 38);
    r->sz_FileName[37] = 0;
    r->ul_FileOffset = d->ul_FileOffset;
    r->p_Data = nullptr;
  } else {
    // The block is referenced, not copied, so it must stay alive until the resource is unloaded.
    r->p_Data = data;
  }
  // Counts the whole data block, including the track table, not just the audio.
  r->ul_Size = d->ul_DataSize;
  r->ul_PlayerWord = d->ul_PlayerWord;
  r->ul_ChannelKey = d->ul_ChannelKey;
  return 1;
}

// Both pointers must be valid. The duration is taken over as it stands, in 16.16 seconds, and no
// data block is involved.
u8 SND_fn_bLoadSilenceTool(const SND_tdst_SilenceDesc* d, SND_tdst_ToolRes* r) {
  r->ul_Id = d->ul_Id;
  r->l_Kind = SND_C_ResSilence;
  r->r_Volume = d->r_Volume;
  r->r_Duration = d->r_Duration;
  return 1;
}

void SND_fn_vUnloadTool(SND_tdst_ToolRes* r) {
  if (!r) return;
  switch (r->l_Kind) {
    case SND_C_ResSample:
      // The renderer gets the record with its kind and data pointer still set; the pointer is
      // cleared only after the release.
      if (g_pRDSound3D) g_pRDSound3D->ReleaseResource(r, nullptr);
      else r->l_Kind = 0;
      r->p_Data = nullptr;
      break;
    case SND_C_ResMultiTrack:
      // Only the reference is dropped; the data block itself is not freed here. Kind 0 then marks
      // the record as no longer a MultiTrack.
      r->p_Data = nullptr;
      r->l_Kind = 0;
      break;
    case SND_C_ResSilence:
      r->l_Kind = 0;
      break;
    // Compound kinds hold nothing this layer loaded, so their records are left as they are.
    default:
      break;
  }
}

SndReal SND_fn_rGetMultitrackDurationTool(SND_tdst_ToolRes* r) {
  if (!r || !r->ast_Track[0].ul_Rate) return 0;
  // The first track alone sets the duration, whatever the lengths of the others: 96000 frames at
  // 48000 Hz give 0x20000, or 2.0 seconds.
  return static_cast<SndReal>((u64{r->ast_Track[0].ul_Length} << 16) / r->ast_Track[0].ul_Rate);
}

// Answers 2 for a resource with a loop and 1 for one without; a null resource counts as not
// looping.
i32 SND_fn_lGetLoopStateTool(SND_tdst_ToolRes* r) { return r && r->b_HasLoop ? 2 : 1; }

void SND_fn_vGetResourceFlagsTool(SND_tdst_ToolRes* r, u32* flags) {
  if (!r || !flags) return;
  if (!r->l_Loaded) {
    SND_fn_vDisplayError(20, SND_fn_szFormatSnd("The resource %d is not currently loaded in the project", r->ul_Id));
    *flags |= 0x4C4B400;
    return;
  }
  // Bits are added to what the caller passed in, so the word must be initialised beforehand.
  // Streamed adds 1, in memory adds 4, and other kinds add nothing.
  if (r->l_Kind == SND_C_ResSample || r->l_Kind == SND_C_ResMultiTrack) *flags |= r->ul_Streamed ? 1 : 4;
}

SndReal SND_fn_rGetSilenceDurationTool(SND_tdst_ToolRes* r) { return r ? r->r_Duration : 0; }

// Calls a free function instead of going through g_pRDSound3D, so the setting is passed on even
// when no renderer object exists.
void SND_fn_vSetForceSoftwareTool(i32 flag) { RDSound3D_SetForceSoftware(flag); }

void SND_fn_vSet3DAlgorithmTool(i32 quality) { RDSound3D_Set3DAlgorithm(quality); }

plat::SndDevice* SND_fn_pGetDirectSoundTool() { return RDSound3D_GetDirectSound(); }

}  // extern "C"
