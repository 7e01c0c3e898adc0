/*
 * Hands out handles for playing sounds and routes every later call to whatever plays them. A
 * handle is an index into a fixed table of slots, each tying a resource to a voice of the tool or
 * compound layer. Ordinary sounds are dispatched through a table of operations chosen by resource
 * kind, while transitions call the tool layer directly. Loading is separate: a start call creates
 * a heap record, and step calls advance it until the resource is marked loaded, which playing
 * requires.
 */
#include "sound/snd/snd_res.h"

#include <cstring>

#include "platform/p32.h"
#include "sound/snd/snd_system.h"
#include "sound/snd/snd_data.h"
#include "sound/tool/snd_compound.h"
#include "sound/tool/snd_xdtool.h"

namespace {

constexpr i32 kErrTooManyVoices = 23;
constexpr i32 kErrInvalidKind = 24;

SND_tdst_ResVoice g_astSlots[SND_C_ResVoiceSlots];
i32 g_bStarted = 0;
u8 g_bToolStarted = 0;

// Lives from SND_fn_lStartResPreparationSnd until a step returns something other than 2. b_Done
// marks kinds whose loading finished inside the start call, leaving the step only to report it.
struct LoadHandle {
  SND_tdst_ToolRes* p_Resource;
  SndHandle h_Preparation;
  i32 b_Done;
  // The renderer reads a sample's description while it prepares: a copy
  // lives here until the preparation ends.
  SND_tdst_SampleDesc st_Sample;
};

void ResetSlots() {
  for (SND_tdst_ResVoice& s : g_astSlots) s = {1, 0, 0, 0, -1, nullptr, 0};
}
// Runs during static initialisation. Zeroed storage would read as b_Free = 0, so without it the
// slots would look taken before the layer is started.
const bool g_bSlotsReady = [] {
  ResetSlots();
  return true;
}();

// The kinds the tool layer plays by itself; they are also the only ones a transition may start
// from.
bool PlainKind(i32 kind) { return kind == SND_C_ResSample || kind == SND_C_ResMultiTrack || kind == SND_C_ResSilence; }

SND_tdst_ResVoice* Slot(SndHandle h) {
  return h >= 0 && static_cast<u32>(h) < SND_C_ResVoiceSlots ? &g_astSlots[h] : nullptr;
}

void FreeSlot(SND_tdst_ResVoice* s) { *s = {1, 0, 0, 0, -1, nullptr, 0}; }

// A slot taken, or -1 after code 23.
SndHandle TakeSlot(SND_tdst_ToolRes* res) {
  // The slot is reserved before any voice is started, so a full table is reported without leaving
  // a voice that nobody holds. Bind gives the slot back if the start fails.
  for (u32 i = 0; i < SND_C_ResVoiceSlots; ++i)
    if (g_astSlots[i].b_Free) {
      g_astSlots[i] = {0, 1, 1, 0, -1, res, 0};
      return static_cast<SndHandle>(i);
    }
  SND_fn_vDisplayError(kErrTooManyVoices, "");
  return -1;
}

SndHandle Bind(SndHandle slot, SndHandle voice, i32 transition) {
  SND_tdst_ResVoice* s = &g_astSlots[slot];
  // A failed start returns its slot at once, and the caller sees the same -1 as for a full table.
  if (voice == -1) {
    FreeSlot(s);
    return -1;
  }
  s->h_Voice = voice;
  s->b_Starting = 0;
  s->b_Paused = 0;
  s->b_Transition = transition;
  return slot;
}

const SND_tdst_KindOps* Ops(const SND_tdst_ResVoice* s) {
  if (!s->p_Resource) return nullptr;
  // The kind is read from the resource at each call, not remembered from the start. Unloading sets
  // it to 0, so a voice still bound to the resource is no longer reached through its old
  // operations; stop voices before unloading.
  const i32 k = s->p_Resource->l_Kind;
  // A set Stop entry stands for a filled row: callers use the other entries without testing them,
  // so a new kind must supply them all.
  if (k < 0 || k > 15 || !g_astKindOps[k].Stop) return nullptr;
  return &g_astKindOps[k];
}

// The slot of a live request: null for a free slot; an inactive one is
// freed and null.
SND_tdst_ResVoice* Live(SndHandle h) {
  SND_tdst_ResVoice* s = Slot(h);
  if (!s || s->b_Free) return nullptr;
  // This is where slots that SND_fn_vStopBeforeUnLoadResSnd made inactive return to use, on the
  // next update or playing query by their owner.
  if (!s->b_Active) {
    FreeSlot(s);
    return nullptr;
  }
  return s;
}

}  // namespace

const SND_tdst_ResVoice* SND_fn_pstGetResVoice(SndHandle h) { return Slot(h); }

u8 SND_fn_bInitResLayerSnd(const SND_tdst_ToolInitParams* init) {
  (void)g_bSlotsReady;
  ResetSlots();
  // The tool layer is started before the compounds and receives the current default roll-off, so
  // both sides begin with the same distance settings. A failed tool start does not cut the
  // sequence short; it only shows in the return value.
  g_bToolStarted = SND_fn_bInitTool(init);
  SND_fn_vStartCompounds();
  SND_tdst_RollOff rollOff;
  SND_fn_vGetDefaultRollOff(&rollOff);
  SND_fn_vSetDefaultRollOffTool(&rollOff);
  g_bStarted = 1;
  return g_bToolStarted;
}

void SND_fn_vDesInitResLayerSnd() {
  // Compounds stop while the tool layer is still running. The tool layer is closed only if its
  // start succeeded, and the slots are cleared last, which makes all handles invalid.
  SND_fn_vStopCompounds();
  if (g_bToolStarted) SND_fn_vDesInitTool();
  g_bToolStarted = 0;
  g_bStarted = 0;
  ResetSlots();
}

SndHandle SND_fn_lPlayResSnd(SND_tdst_ToolRes* res, i32 group, const SND_tdst_SndPar* params, i32 priority,
                             void* multiLayer) {
  if (!res) return -1;
  if (!res->l_Loaded) {
    SND_fn_vDisplayError(SND_E_Warning, SND_fn_szFormatSnd("The sound resource 0x%x is not loaded.", res->ul_Id));
    return -1;
  }
  // Checked before a slot is taken, so the refusals up to here have nothing to undo.
  if (!PlainKind(res->l_Kind) && !SND_fn_bIsCompoundKind(res->l_Kind)) {
    SND_fn_vDisplayError(kErrInvalidKind, "");
    return -1;
  }
  SndHandle slot = TakeSlot(res);
  if (slot == -1) return -1;
  SndHandle voice = -1;
  switch (res->l_Kind) {
    case SND_C_ResSample: voice = SND_fn_lPlaySampleTool(res, params, priority); break;
    case SND_C_ResMultiTrack: voice = SND_fn_lPlayMultitrackTool(res, params, priority); break;
    case SND_C_ResSilence: voice = SND_fn_lPlaySilenceTool(res, params, priority); break;
    case SND_C_ResSequence: voice = SND_fn_lPlaySequence(res, group, params, priority, multiLayer); break;
    case SND_C_ResSwitch: voice = SND_fn_lPlaySwitch(res, group, params, priority, multiLayer); break;
    case SND_C_ResRandom: voice = SND_fn_lPlayRandom(res, group, params, priority, multiLayer); break;
    case SND_C_ResTheme: voice = SND_fn_lPlayTheme(res, group, params, priority, nullptr); break;
    // The kind check above lets only compound kinds without a case of their own get here.
    default: voice = SND_fn_lPlayMultiLayer(res, group, params, priority, multiLayer); break;
  }
  // Marked as an ordinary sound (transition 0), so the per-kind operations apply and a reload of
  // the resource may stop it.
  return Bind(slot, voice, 0);
}

i32 SND_fn_bUpdateResSnd(SndHandle h, const SND_tdst_SndPar* params, void* multiLayer) {
  SND_tdst_ResVoice* s = Live(h);
  if (!s) return 0;
  const SND_tdst_KindOps* ops = Ops(s);
  i32 r = ops ? ops->SetParams(s->h_Voice, params, multiLayer) : 0;
  // A 0 from the voice means it is gone, so the slot is released and the handle is dead. The index
  // goes to a later sound, so the caller has to drop it.
  if (!r) FreeSlot(s);
  return r;
}

i32 SND_fn_bIsResPlayingSnd(SndHandle h) {
  SND_tdst_ResVoice* s = Live(h);
  if (!s) return 0;
  const SND_tdst_KindOps* ops = Ops(s);
  i32 r = ops ? ops->IsPlaying(s->h_Voice) : 0;
  // Polling is what reclaims slots: a sound that ends by itself keeps its slot until this call or
  // an update notices, or until it is stopped.
  if (!r) FreeSlot(s);
  return r;
}

void SND_fn_vStopResSnd(SndHandle h) {
  SND_tdst_ResVoice* s = Slot(h);
  if (!s) return;
  // An inactive slot had its voice stopped already, so it is only released. Stopping a free slot
  // does no harm, as it is just reset again.
  if (!s->b_Free && s->b_Active)
    if (const SND_tdst_KindOps* ops = Ops(s)) ops->Stop(s->h_Voice);
  FreeSlot(s);
}

void SND_fn_vPauseResSnd(SndHandle h) {
  SND_tdst_ResVoice* s = Slot(h);
  // Unlike update, pausing leaves an inactive slot as it is; releasing it is left to the calls
  // that report whether the sound still lives.
  if (!s || s->b_Free || !s->b_Active) return;
  if (const SND_tdst_KindOps* ops = Ops(s)) ops->Pause(s->h_Voice);
  s->b_Paused = 1;
}

void SND_fn_vResumeResSnd(SndHandle h) {
  SND_tdst_ResVoice* s = Slot(h);
  if (!s || s->b_Free || !s->b_Active) return;
  if (const SND_tdst_KindOps* ops = Ops(s)) ops->Resume(s->h_Voice);
  s->b_Paused = 0;
}

SndReal SND_fn_rGetResPosSnd(SndHandle h) {
  SND_tdst_ResVoice* s = Slot(h);
  // -1.0 stands for no position, since 0 is a valid one at the start of a sound.
  if (!s || s->b_Free || !s->b_Active) return -SND_C_One;
  const SND_tdst_KindOps* ops = Ops(s);
  return ops ? ops->GetPosition(s->h_Voice) : -SND_C_One;
}

// ---- transitions ----

SndHandle SND_fn_lPlayTransitionSnd(SND_tdst_ToolRes* first, SND_tdst_ToolRes* next, const SND_tdst_SndPar* params,
                                    i32 priority, u32 extra) {
  // The first resource must exist and be loaded. The next one may be null and queued later with
  // SetNextTransition, but if given it must be loaded too.
  if (!first || !first->l_Loaded) {
    SND_fn_vDisplayError(SND_E_Warning, SND_fn_szFormatSnd("Play fails, first resource 0x%x of transition voice is not loaded.",
                                                           first ? first->ul_Id : 0));
    return -1;
  }
  if (next && !next->l_Loaded) {
    SND_fn_vDisplayError(SND_E_Warning,
                         SND_fn_szFormatSnd("Play fails, next resource 0x%x of transition voice is not loaded.", next->ul_Id));
    return -1;
  }
  SndHandle slot = TakeSlot(first);
  if (slot == -1) return -1;
  if (!PlainKind(first->l_Kind)) {
    SND_fn_vDisplayError(kErrInvalidKind, "");
    // The slot was taken before the kind check, so it has to be handed back here.
    FreeSlot(&g_astSlots[slot]);
    return -1;
  }
  // The transition mark keeps SND_fn_vStopBeforeUnLoadResSnd away from this slot, as its voice
  // does not belong to the per-kind operations.
  return Bind(slot, SND_fn_lPlayThemePartTool(first, next, params, priority, extra), 1);
}

i32 SND_fn_lSetTransitionParamsSnd(SndHandle h, const SND_tdst_SndPar* params) {
  SND_tdst_ResVoice* s = Live(h);
  if (!s) return 0;
  i32 r = SND_fn_lSetThemePartParamsTool(s->h_Voice, params);
  // As with ordinary sounds, a 0 from the voice releases the slot and ends the handle.
  if (!r) FreeSlot(s);
  return r;
}

i32 SetNextTransition(SndHandle h, SND_tdst_ToolRes* next) {
  SND_tdst_ResVoice* s = Slot(h);
  // Past this test every path leaves next as the slot's resource, so a following call checks its
  // kind against the resource named last, not the one first played.
  if (!s || s->b_Free || !next) return 0;
  SND_tdst_ToolRes* current = s->p_Resource;
  if (!current || !PlainKind(current->l_Kind)) {
    SND_fn_vDisplayError(kErrInvalidKind, "");
    s->p_Resource = next;
    return 0;
  }
  if (current->l_Kind == SND_C_ResMultiTrack && next->l_Kind == SND_C_ResMultiTrack &&
      current->ul_ChannelKey != next->ul_ChannelKey)
    SND_fn_vDisplayError(SND_E_Warning,
                         SND_fn_szFormatSnd("SetNextTransition fails, next resource 0x%x does not have the same "
                                            "Multitrack Channel than the current one.",
                                            next->ul_Id));
  if (!next->l_Loaded) {
    SND_fn_vDisplayError(SND_E_Warning,
                         SND_fn_szFormatSnd("SetNextTransition fails, next resource 0x%x is not loaded.", next->ul_Id));
    s->p_Resource = next;
    return 0;
  }
  i32 r = SND_fn_bQueueNextResourceTool(s->h_Voice, next);
  s->p_Resource = next;
  return r;
}

void SND_fn_vStopTransitionSnd(SndHandle h) {
  SND_tdst_ResVoice* s = Slot(h);
  if (!s) return;
  // Transitions are stopped, paused and resumed through the tool layer's own calls, not through
  // Ops. The resource in the slot changes with each queued part, so its kind says nothing about
  // how the voice was started.
  if (!s->b_Free && s->b_Active) SND_fn_vStopThemePartTool(s->h_Voice);
  FreeSlot(s);
}

void SND_fn_vPauseTransitionSnd(SndHandle h) {
  SND_tdst_ResVoice* s = Slot(h);
  if (!s || s->b_Free || !s->b_Active) return;
  SND_fn_vPauseSoftwareTool(s->h_Voice);
  s->b_Paused = 1;
}

void SND_fn_vResumeTransitionSnd(SndHandle h) {
  SND_tdst_ResVoice* s = Slot(h);
  if (!s || s->b_Free || !s->b_Active) return;
  SND_fn_vResumeSoftwareTool(s->h_Voice);
  s->b_Paused = 0;
}

SndReal SND_fn_rGetTransitionPosSnd(SndHandle h) {
  SND_tdst_ResVoice* s = Slot(h);
  if (!s || s->b_Free || !s->b_Active) return -SND_C_One;
  return SND_fn_rGetSoftwarePositionTool(s->h_Voice);
}

// ---- queries ----

SndReal SND_fn_rGetResLengthSnd(SND_tdst_ToolRes* r) {
  // A null resource is looked up as kind 0, the value unloading also leaves behind.
  switch (r ? r->l_Kind : 0) {
    case SND_C_ResSample: return SND_fn_rGetSampleDurationTool(r);
    case SND_C_ResMultiTrack: return SND_fn_rGetMultitrackDurationTool(r);
    case SND_C_ResSilence: return SND_fn_rGetSilenceDurationTool(r);
    case SND_C_ResSequence:
    case SND_C_ResSwitch:
    case SND_C_ResRandom:
    case SND_C_ResTheme:
    case SND_C_ResMultiLayer: return SND_fn_rGetCompoundLength(r);
    default:
      SND_fn_vDisplayError(kErrInvalidKind, "");
      return -SND_C_One;
  }
}

i32 SND_fn_lGetResLoopStateSnd(SND_tdst_ToolRes* r) {
  if (r && SND_fn_bIsCompoundKind(r->l_Kind)) return SND_fn_lGetCompoundLoopState(r);
  return r && PlainKind(r->l_Kind) ? SND_fn_lGetLoopStateTool(r) : 0;
}

void SND_fn_vGetResPropertiesSnd(SND_tdst_ToolRes* r, u32* bits) {
  // A resource of neither group, or null, gets a fixed set of bits ORed into what the caller
  // passed, so *bits has to hold a value before the call.
  if (r && PlainKind(r->l_Kind)) SND_fn_vGetResourceFlagsTool(r, bits);
  else if (r && SND_fn_bIsCompoundKind(r->l_Kind)) SND_fn_vGetCompoundFlags(r, bits);
  else if (bits) *bits |= 0x4C4B400;
}

u16 SND_fn_uwGetResChannelCountSnd(SND_tdst_ToolRes* r) {
  if (!r) return 0;
  if (r->l_Kind == SND_C_ResSample) return SND_fn_uwGetChannelCountTool(r);
  if (r->l_Kind == SND_C_ResMultiTrack) return SND_fn_uwGetMultitrackChannelCountTool(r);
  return 0;
}

u8 SND_fn_bIsResStreamedSnd(SND_tdst_ToolRes* r, const void* description) {
  if (!r) return 0;
  // The description is cast by the resource's kind without a check, so it has to be the structure
  // that belongs to that kind.
  if (r->l_Kind == SND_C_ResSample) return SND_fn_bIsStreamedTool(static_cast<const SND_tdst_SampleDesc*>(description));
  if (r->l_Kind == SND_C_ResMultiTrack)
    return SND_fn_bIsMultitrackStreamedTool(static_cast<const SND_tdst_MultiTrackDesc*>(description));
  return 0;
}

i32 SND_fn_lGetResLoadedSnd(const SND_tdst_ToolRes* r) { return r ? r->l_Loaded : 0; }

// ---- loading ----

SndHandle SND_fn_lStartResPreparationSnd(SND_tdst_ToolRes* r, i32 kind, const void* desc, i32 flag, const u8* data) {
  auto* h = static_cast<LoadHandle*>(SND_fn_pvMallocSnd(sizeof(LoadHandle)));
  if (!h) {
    SND_fn_vDisplayError(SND_E_AllocData, "Problem while Allocating memory.");
    return -1;
  }
  *h = {r, -1, 0, {}};
  bool ok = false;
  switch (kind) {
    case SND_C_ResSample:
      r->l_Kind = SND_C_ResSample;
      h->st_Sample = *static_cast<const SND_tdst_SampleDesc*>(desc);
      // The preparation gets the copy inside the record, so the caller's description need not
      // outlive this call. The record must not move or be freed before the preparation ends.
      h->h_Preparation = SND_fn_lStartSamplePreparationTool(&h->st_Sample, r, flag, data);
      ok = h->h_Preparation != -1;
      break;
    case SND_C_ResMultiTrack:
      ok = SND_fn_bLoadMultitrackTool(static_cast<const SND_tdst_MultiTrackDesc*>(desc), r, data) != 0;
      // Loaded in full by the call above, so the next step completes at once without a preparation
      // handle.
      h->b_Done = 1;
      break;
    case SND_C_ResSilence:
      ok = SND_fn_bLoadSilenceTool(static_cast<const SND_tdst_SilenceDesc*>(desc), r) != 0;
      h->b_Done = 1;
      break;
    default:
      if (SND_fn_bIsCompoundKind(kind)) {
        ok = SND_fn_bLoadCompoundSnd(kind, static_cast<const SND_tdst_ResSource*>(desc), r) != 0;
        h->b_Done = 1;
        break;
      }
      SND_fn_vDisplayError(kErrInvalidKind, "");
      break;
  }
  // A failed start frees the record and leaves the resource's loaded mark alone; there is no
  // handle left to step.
  if (!ok) {
    SND_fn_vFreeSnd(h);
    return -1;
  }
  // The handle is the record's address as a word, not a slot index, so it is only good for
  // SND_fn_lStepResPreparationSnd.
  return static_cast<SndHandle>(plat::PtrToWord(h));
}

i32 SND_fn_lStepResPreparationSnd(SndHandle load) {
  if (load == -1 || load == 0) return 0;
  auto* h = plat::WordToPtr<LoadHandle>(static_cast<u32>(load));
  if (h->b_Done) {
    // The mark is set here and not in the start call, so even a resource loaded on the spot cannot
    // be played until it has been stepped once.
    h->p_Resource->l_Loaded = 1;
    SND_fn_vFreeSnd(h);
    return 3;
  }
  i32 status = SND_fn_lStepSamplePreparationTool(h->h_Preparation);
  // 2 means still preparing, and it is the only result that keeps the record. After any other one
  // the handle must not be used again.
  if (status == 2) return 2;
  h->p_Resource->l_Loaded = status == 3 ? 1 : 0;
  SND_fn_vFreeSnd(h);
  return status;
}

u8 SND_fn_bLoadResSnd(SND_tdst_ToolRes* r, i32 kind, const void* desc, i32 flag, const u8* data) {
  SndHandle h = SND_fn_lStartResPreparationSnd(r, kind, desc, flag, data);
  if (h == -1) return 0;
  i32 status;
  // Blocks the caller and steps without a pause until the preparation leaves state 2. Use the
  // start and step calls directly to spread a load over time.
  while ((status = SND_fn_lStepResPreparationSnd(h)) == 2) {
  }
  return status == 3 ? 1 : 0;
}

void SND_fn_vUnLoadResBinarySnd(SND_tdst_ToolRes* r) {
  if (!r) return;
  // Only samples and multitracks are released through the tool layer; the compound release is
  // called for every kind.
  if (r->l_Kind == SND_C_ResSample || r->l_Kind == SND_C_ResMultiTrack) SND_fn_vUnloadTool(r);
  SND_fn_vFreeCompoundSnd(r);
  r->l_Loaded = 0;
  r->l_Kind = 0;
}

void SND_fn_vStopBeforeUnLoadResSnd(SND_tdst_ToolRes* r) {
  // Without a started layer there are no voices to stop.
  if (!g_bStarted || !r) return;
  for (SND_tdst_ResVoice& s : g_astSlots) {
    if (s.b_Free || !s.b_Active || s.b_Transition || s.p_Resource != r) continue;
    SND_fn_vDisplayError(SND_E_Warning,
                         SND_fn_szFormatSnd("WARNING: Resource 0x%x needed to be stopped because a load needs to be "
                                            "done. The gamedata should be modified so that never happens again.",
                                            r->ul_Id));
    if (const SND_tdst_KindOps* ops = Ops(&s)) ops->Stop(s.h_Voice);
    // The slot becomes inactive, not free, so TakeSlot cannot give its index to another sound
    // while the owner still holds the handle. The owner's next update, playing query or stop
    // releases it.
    s.b_Active = 0;
  }
}

// ---- settings ----

void SND_fn_vSetDefaultRollOffResSnd(const SND_tdst_RollOff* rollOff) {
  // The distance functions and the tool layer are each given the roll-off; setting only one would
  // let their volumes drift apart. The doppler factor below is passed on twice for the same
  // reason.
  SND_fn_vSetDefaultRollOff(rollOff);
  SND_fn_vSetDefaultRollOffTool(rollOff);
}

void SND_fn_vSetDopplerFactorResSnd(SndReal factor) {
  SND_fn_vSetDopplerFactor(factor);
  SND_fn_vSetDopplerFactorTool(factor);
}

void SND_fn_vSetTrackChainFadeFloatSnd(float target, float time, i32 curve, i32 track, u32 key) {
  // The tool layer takes reals, so both floats become 16.16 here: a target of 0.5 is passed as
  // 32768 and a time of 2.0 as 131072.
  SND_fn_vSetTrackChainFadeTool(SND_RealFromDouble(target), SND_RealFromDouble(time), curve, track, key);
}
