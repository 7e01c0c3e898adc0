/*
 * Plays sounds for the tool layer and tracks each one as a voice in the manager's linked list,
 * whose address serves as the handle. Hardware samples go through the manager's limiter, which
 * reaches the renderer, or a resource's own limiter, through the Drv functions. Other sounds
 * become software objects connected to the mixer, which feeds a pitch node connected to the
 * renderer. Ended voices are found lazily: a status or parameter call that returns 0 has freed the
 * voice, so its handle is dead. Calls posted while mixing wait in a queue until
 * SndManager_RunDeferredCalls runs them under the engine lock.
 */
#include "sound/tool/snd_manager.h"

#include <atomic>
#include <cstring>
#include <new>

#include "platform/p32.h"
#include "sound/rd/rd_sound3d.h"
#include "sound/snd/snd_settings.h"
#include "sound/snd/snd_system.h"
#include "sound/snd/snd_thread.h"
#include "sound/tool/snd_micro.h"
#include "sound/tool/snd_tool.h"

// SndManager_Create returns its result through the caller's pointer and does not set this one.
// Playing, stopping and parameter changes give up early while it is null.
SndManager* g_pSndManager = nullptr;

namespace {

// The mode last accepted by SndManager_SetOutputMode; SndManager_Create puts it back to 1.
i32 g_lOutputMode = 1;
// Derived from the renderer's own mode: 2 when that is 3, otherwise 0. The audio graph reads this
// one, through SndToolGetOutputMode.
i32 g_lPrivateMode = 0;
// Keeps the missing-micro warning to one per run; SndManager_ResetRun arms it again.
i32 g_bMicroWarned = 0;

// A node is either in the waiting queue, using both links, or in the free list, using p_Next
// alone.
struct DeferredNode {
  DeferredNode* p_Next;
  DeferredNode* p_Previous;
  SndDeferredFn pfn;
  u32 ul_Argument;
};
struct DeferredQueue {
  DeferredNode* p_First = nullptr;
  DeferredNode* p_Last = nullptr;
  u32 ul_Count = 0;
};
// Changed only under the tool lock, as are the pool and its free list.
DeferredQueue g_Deferred;
// Calls waiting, read without a lock by the mixing tick to skip the engine
// lock when there is nothing to run.
std::atomic<u32> g_ulDeferredWaiting{0};

// Notifications are posted from the mixing tick: their nodes come from a
// fixed pool (the heap only once it is exhausted), under the tool lock.
constexpr u32 kDeferredPool = 512;
DeferredNode g_aDeferredPool[kDeferredPool];
DeferredNode* g_pDeferredFree = nullptr;
bool g_bDeferredPoolReady = false;

// Tells by address where a node came from, so that a heap node is never threaded into the pool's
// free list.
bool FromPool(const DeferredNode* n) { return n >= g_aDeferredPool && n < g_aDeferredPool + kDeferredPool; }

// The caller must hold the tool lock. The first call chains the whole pool into the free list.
// With all 512 pool nodes in use, the next one comes from the heap, and the result is null if that
// fails too.
DeferredNode* NewDeferred() {
  if (!g_bDeferredPoolReady) {
    for (u32 i = 0; i < kDeferredPool; ++i) g_aDeferredPool[i].p_Next = i + 1 < kDeferredPool ? &g_aDeferredPool[i + 1] : nullptr;
    g_pDeferredFree = g_aDeferredPool;
    g_bDeferredPoolReady = true;
  }
  if (DeferredNode* n = g_pDeferredFree) {
    g_pDeferredFree = n->p_Next;
    return n;
  }
  return static_cast<DeferredNode*>(SND_fn_pvMallocSnd(sizeof(DeferredNode)));
}

void FreeDeferred(DeferredNode* n) {
  if (!FromPool(n)) {
    SND_fn_vFreeSnd(n);
    return;
  }
  n->p_Next = g_pDeferredFree;
  g_pDeferredFree = n;
}

// Takes the node out of the queue without freeing it; the caller holds the tool lock. The atomic
// copy of the count is refreshed here and in SndManager_PostDeferredCall, and must follow each
// change of the queue or waiting calls would be missed.
void UnlinkDeferred(DeferredNode* n) {
  if (n->p_Previous) n->p_Previous->p_Next = n->p_Next; else g_Deferred.p_First = n->p_Next;
  if (n->p_Next) n->p_Next->p_Previous = n->p_Previous; else g_Deferred.p_Last = n->p_Previous;
  --g_Deferred.ul_Count;
  g_ulDeferredWaiting.store(g_Deferred.ul_Count);
}

// The wrapper the manager's limiter holds as driver handle.
struct ManagerVoice {
  // Fixed when the sound starts, because h_Handle means something only to the side that issued it:
  // the resource's limiter when 1, the renderer when 0.
  i32 b_Limited;
  SndHandle h_Handle;
  // Read again on later calls of a limited voice, so the resource and its limiter must outlive the
  // wrapper.
  SND_tdst_ToolRes* p_Resource;
};

SndHandle H(const void* p) { return static_cast<SndHandle>(plat::PtrToWord(p)); }
// Both -1 (failed play) and 0 count as no voice; anything else is taken as an address without
// further checks.
ManagerVoice* MV(SndHandle h) {
  return h == -1 || h == 0 ? nullptr : plat::WordToPtr<ManagerVoice>(static_cast<u32>(h));
}

const SndVoiceDriverOps* Renderer() { return RDSound3D_DriverOps(); }

// Two limits can apply in turn: the manager's limiter calls this, and a resource with its own
// limiter is then played through that one instead of directly on the renderer. A refusal by either
// side frees the wrapper and passes -1 back.
SndHandle DrvPlay(SND_tdst_ToolRes* res, const SND_tdst_SndPar* p, i32 priority) {
  auto* w = static_cast<ManagerVoice*>(SND_fn_pvMallocSnd(sizeof(ManagerVoice)));
  w->p_Resource = res;
  w->b_Limited = res && res->p_Limiter ? 1 : 0;
  w->h_Handle = w->b_Limited ? res->p_Limiter->Play(res, p, priority) : Renderer()->Play(res, p, priority);
  if (w->h_Handle == -1) {
    SND_fn_vFreeSnd(w);
    return -1;
  }
  return H(w);
}
// A result of 0 means the sound is over: the wrapper is freed here, so the handle must not be used
// or stopped afterwards. DrvIsPlaying follows the same rule.
i32 DrvSetParams(SndHandle h, const SND_tdst_SndPar* p) {
  ManagerVoice* w = MV(h);
  i32 r = w->b_Limited ? w->p_Resource->p_Limiter->SetParams(w->h_Handle, p)
                       : Renderer()->SetParams(w->h_Handle, p);
  if (!r) SND_fn_vFreeSnd(w);
  return r;
}
void DrvPause(SndHandle h) {
  ManagerVoice* w = MV(h);
  if (w->b_Limited) w->p_Resource->p_Limiter->Pause(w->h_Handle); else Renderer()->Pause(w->h_Handle);
}
// Unlike DrvSetParams, a result of 0 leaves the wrapper allocated, so the handle stays valid.
i32 DrvResume(SndHandle h) {
  ManagerVoice* w = MV(h);
  return w->b_Limited ? w->p_Resource->p_Limiter->Resume(w->h_Handle) : Renderer()->Resume(w->h_Handle);
}
void DrvStop(SndHandle h) {
  ManagerVoice* w = MV(h);
  if (w->b_Limited) w->p_Resource->p_Limiter->Stop(w->h_Handle); else Renderer()->Stop(w->h_Handle);
  SND_fn_vFreeSnd(w);
}
SndReal DrvGetPosition(SndHandle h) {
  ManagerVoice* w = MV(h);
  return w->b_Limited ? w->p_Resource->p_Limiter->GetPosition(w->h_Handle)
                      : Renderer()->GetPosition(w->h_Handle);
}
i32 DrvIsPlaying(SndHandle h) {
  ManagerVoice* w = MV(h);
  i32 r = w->b_Limited ? w->p_Resource->p_Limiter->IsPlaying(w->h_Handle) : Renderer()->IsPlaying(w->h_Handle);
  if (!r) SND_fn_vFreeSnd(w);
  return r;
}
// Puts every resource in category 0, which matches the single limit handed to the limiter's Init
// and SetLimits.
u32 DrvCategory(SND_tdst_ToolRes*) { return 0; }

void LinkVoice(SndManager* m, SndToolVoice* v) {
  v->p_Next = nullptr;
  v->p_Previous = m->p_Last;
  if (m->p_Last) m->p_Last->p_Next = v; else m->p_First = v;
  m->p_Last = v;
  v->p_List = m;
  ++m->ul_Count;
}

// Unlinks and frees the record only. A software object must already be destroyed and a limiter
// entry already ended, since nothing here releases them.
void FreeVoice(SndToolVoice* v) {
  auto* m = static_cast<SndManager*>(v->p_List);
  if (m) {
    if (v->p_Previous) v->p_Previous->p_Next = v->p_Next; else m->p_First = v->p_Next;
    if (v->p_Next) v->p_Next->p_Previous = v->p_Previous; else m->p_Last = v->p_Previous;
    --m->ul_Count;
  }
  SND_fn_vFreeSnd(v);
}

// Destroys a software voice's object by its kind.
void DestroyObject(SndToolVoice* v) {
  // Makes a second call harmless, for instance when SoftwareStatus has already dropped the object.
  if (!v->p_Object) return;
  // The input leaves the mixer before the object goes, so the mixer is not left connected to a
  // destroyed node.
  if (g_pSndManager && g_pSndManager->p_Mixer && v->l_InputId != -1) g_pSndManager->p_Mixer->Disconnect(v->l_InputId);
  v->l_InputId = -1;
  if (v->b_Created) {
    // l_SourceKind must match the type that was created, since the casts rely on it: 0 is a
    // TPlayer, 1 a TAttackLoopVoice, and 2 (Theme parts) a TGraphVoice.
    switch (v->l_SourceKind) {
      case 0: SND_fn_vReleasePlayer(&v->p_Object); break;
      case 1: {
        auto* a = static_cast<TAttackLoopVoice*>(v->p_Object);
        DestroyAttackLoopVoice(&a);
        break;
      }
      default: {
        auto* g = static_cast<TGraphVoice*>(v->p_Object);
        // Calls still queued with this voice's user value are dropped first, so that none runs on
        // behalf of a voice that is gone.
        SndManager_CancelDeferredCalls(g->m_ulUser);
        DestroyGraphVoice(&g);
        break;
      }
    }
  }
  v->p_Object = nullptr;
  v->b_Created = 0;
}

// 1 while a software voice lives; otherwise its object is gone and 0.
i32 SoftwareStatus(SndToolVoice* v) {
  // Hardware voices have no object here, so callers must test b_Software first or take the 0 as an
  // ended sound.
  if (!v->b_Software) return 0;
  if (v->b_Created && v->p_Object && !v->p_Object->IsEnded()) return 1;
  DestroyObject(v);
  return 0;
}

SndToolVoice* NewVoice() {
  auto* v = static_cast<SndToolVoice*>(SND_fn_pvMallocSnd(sizeof(SndToolVoice)));
  if (!v) {
    SND_fn_vDisplayError(SND_E_AllocData, "Out of Memory!");
    return nullptr;
  }
  // Zero is a usable mixer input id, so the two ids need -1 as their explicit "none" after the
  // clearing.
  std::memset(v, 0, sizeof *v);
  v->h_Entry = -1;
  v->l_InputId = -1;
  return v;
}

// A sample without b_SoftwareMix is the one case played by the renderer directly; a null resource
// gives false.
bool IsHardwareSample(const SND_tdst_ToolRes* r) { return r && r->l_Kind == SND_C_ResSample && !r->b_SoftwareMix; }

}  // namespace

SndToolVoice* SND_fn_pstToolVoice(SndHandle h) {
  return h == -1 || h == 0 ? nullptr : plat::WordToPtr<SndToolVoice>(static_cast<u32>(h));
}

void SndManager_ResetRun() { g_bMicroWarned = 0; }

// ---- deferred calls ----

void SndManager_PostDeferredCall(SndDeferredFn fn, u32 argument) {
  EnterCriticalSectionTool_();
  DeferredNode* n = NewDeferred();
  // With the pool used up and the heap failing, the call is dropped without any report to the
  // poster.
  if (!n) {
    QuitCriticalSectionTool();
    return;
  }
  n->pfn = fn;
  n->ul_Argument = argument;
  n->p_Next = nullptr;
  n->p_Previous = g_Deferred.p_Last;
  if (g_Deferred.p_Last) g_Deferred.p_Last->p_Next = n; else g_Deferred.p_First = n;
  g_Deferred.p_Last = n;
  ++g_Deferred.ul_Count;
  g_ulDeferredWaiting.store(g_Deferred.ul_Count);
  QuitCriticalSectionTool();
}

// Matches on the argument alone, whatever the function: with calls (f, 7), (g, 7) and (f, 9)
// waiting, cancelling 7 leaves only (f, 9).
void SndManager_CancelDeferredCalls(u32 argument) {
  EnterCriticalSectionTool_();
  for (DeferredNode* n = g_Deferred.p_First; n;) {
    // Read before the node is freed, because FreeDeferred reuses p_Next for the free list.
    DeferredNode* next = n->p_Next;
    if (n->ul_Argument == argument) {
      UnlinkDeferred(n);
      FreeDeferred(n);
    }
    n = next;
  }
  QuitCriticalSectionTool();
}

u32 SndManager_DeferredCallCount() { return g_Deferred.ul_Count; }

// Drains the queue in posting order until it is empty, including calls posted by the functions it
// runs. The engine lock is held throughout, the tool lock only while a node is taken.
void SndManager_RunDeferredCalls() {
  if (g_ulDeferredWaiting.load() == 0) return;  // nothing waits: the engine lock is not needed
  SND_fn_vEnterCriticalSectionThreadSnd_();
  SND_fn_vMouchardThreadsnd("Extern\\Koru\\engine\\common\\src\\ToolArch\\Managers\\sndmanager", 1449);
  // The queue is shared with the mixing work, which posts under the tool
  // lock: take each node under it too.
  for (;;) {
    EnterCriticalSectionTool_();
    DeferredNode* n = g_Deferred.p_First;
    SndDeferredFn fn = nullptr;
    u32 argument = 0;
    if (n) {
      UnlinkDeferred(n);
      // Function and argument are copied out because the node goes back to the pool before the
      // call and may be reused by a new post. After that, n serves only as a sign that something
      // was found.
      fn = n->pfn;
      argument = n->ul_Argument;
      FreeDeferred(n);
    }
    QuitCriticalSectionTool();
    if (!n) break;
    // Runs outside the tool lock, so posting from the mixing work is not held up by a long call.
    if (fn) fn(argument);
  }
  SND_fn_vQuitCriticalSectionThreadSnd();
}

// ---- life ----

i32 SndManager_Create(SndManager** out, const TFormat* format, const SND_tdst_ToolInitParams* init) {
  if (!init || !out) return -1;
  auto* m = static_cast<SndManager*>(SND_fn_pvMallocSnd(sizeof(SndManager)));
  std::memset(m, 0, sizeof *m);
  m->st_Limiter.Clear();
  // Ids from 0 up are valid connections, so the cleared value would look connected to the failure
  // path.
  m->l_OutputId = -1;
  g_lOutputMode = 1;
  g_lPrivateMode = 0;
  m->st_Ops = {DrvPlay, DrvSetParams, DrvPause, DrvResume, DrvStop, DrvGetPosition, DrvIsPlaying, DrvCategory};
  if (!g_pRDSound3D && RDSound3D_Create(format, init->hWnd) != 0) {
    SND_fn_vFreeSnd(m);
    return -1;
  }
  RDSound3D* r = g_pRDSound3D;
  const i32 voices = r->GetVoiceCount();
  if (voices == 0) SND_fn_vDisplayErrorEx(SND_E_Warning, "Number of voices is set to \"0\" in your .ini file!", 3);
  // A negative count is treated as 0, since the cast would turn -1 into a limit of 4294967295.
  const u32 limit = static_cast<u32>(voices < 0 ? 0 : voices);
  if (!m->st_Limiter.Init(&m->st_Ops, limit, &limit, 1)) {
    RDSound3D_Destroy(&g_pRDSound3D);
    SND_fn_vFreeSnd(m);
    return -1;
  }
  m->ul_Rate = format->ul_Rate;
  m->st_Format = r->Format();
  // The chain is mixer into pitch node into renderer. The && stops at the first failure, which can
  // leave p_Mixer null for the clean-up below.
  bool ok = CreatePitch(&m->p_Output, &m->st_Format) == 0 && CreateMixer(&m->p_Mixer, &m->st_Format) == 0;
  if (ok) {
    m->l_OutputId = r->Connect(m->p_Output);
    ok = m->l_OutputId >= 0 && m->p_Output->Connect(m->p_Mixer) >= 0;
  }
  if (!ok) {
    if (m->l_OutputId >= 0) r->Disconnect(m->l_OutputId);
    TNode* n = m->p_Mixer;
    TNode_Destroy(&n);
    n = m->p_Output;
    TNode_Destroy(&n);
    RDSound3D_Destroy(&g_pRDSound3D);
    m->st_Limiter.Release();
    SND_fn_vFreeSnd(m);
    return -1;
  }
  g_lPrivateMode = r->GetOutputMode() == 3 ? 2 : 0;
  *out = m;
  return 0;
}

// g_pSndManager must still be set when this runs: SndManager_Stop returns early without it, the
// list would never shrink and the loop would not end. The graph is taken apart only after the
// voices have left the mixer, and the caller's pointer is cleared last.
void SndManager_Destroy(SndManager** pm) {
  if (!pm || !*pm) return;
  SndManager* m = *pm;
  // Voices still playing go with the graph.
  while (m->p_First) SndManager_Stop(H(m->p_First));
  if (g_pRDSound3D && m->l_OutputId >= 0) g_pRDSound3D->Disconnect(m->l_OutputId);
  TNode* n = m->p_Mixer;
  TNode_Destroy(&n);
  n = m->p_Output;
  TNode_Destroy(&n);
  RDSound3D_Destroy(&g_pRDSound3D);
  m->st_Limiter.Release();
  SND_fn_vFreeSnd(m);
  *pm = nullptr;
}

// ---- playing ----

SndHandle SndManager_Play(SND_tdst_ToolRes* res, const SND_tdst_SndPar* params, i32 priority) {
  SndManager* m = g_pSndManager;
  if (!m || !res) return -1;
  SndToolVoice* v = NewVoice();
  if (!v) return -1;
  // Linked before the sound exists, so each failure below needs only FreeVoice to undo it.
  LinkVoice(m, v);
  v->b_Software = res->l_Kind == SND_C_ResSample ? res->b_SoftwareMix : 1;
  // Looping samples and MultiTracks need the attack-loop voice. A looping hardware sample gets 1
  // as well, but without an object the value is not used.
  v->l_SourceKind = (res->l_Kind == SND_C_ResSample || res->l_Kind == SND_C_ResMultiTrack) && res->b_HasLoop ? 1 : 0;
  if (!(params->ul_Flags & SND_C_ParNotPositioned) && SND_fn_lGetToolMicroTotal() == 0 && !g_bMicroWarned) {
    g_bMicroWarned = 1;
    SND_fn_vDisplayError(SND_E_Warning, "You are playing a 3D sound and there is no micro");
  }
  bool ok;
  if (!v->b_Software) {
    v->h_Entry = m->st_Limiter.Play(res, params, priority);
    ok = v->h_Entry != -1;
  } else {
    SND_tdst_SourceDesc desc;
    // Failure to get a description does not stop the play; the voice is created with a null
    // description instead.
    const bool has = SND_fn_bToolResSourceDesc(res, &desc);
    if (v->l_SourceKind == 1) {
      TAttackLoopVoice* a = nullptr;
      ok = CreateAttackLoopVoice(&a, has ? &desc : nullptr, &m->st_Format, res, params) == 0;
      v->p_Object = a;
    } else {
      TPlayer* p = nullptr;
      ok = CreatePlayer(&p, has ? &desc : nullptr, &m->st_Format, res, params) == 0;
      v->p_Object = p;
    }
    if (ok) {
      v->b_Created = 1;
      v->l_InputId = m->p_Mixer->Connect(v->p_Object->GetOutput());
      ok = v->l_InputId >= 0;
      if (!ok) {
        // DestroyObject disconnects any id other than -1, so another negative result must be
        // normalised first.
        v->l_InputId = -1;
        DestroyObject(v);
      }
    }
  }
  if (!ok) {
    FreeVoice(v);
    return -1;
  }
  return H(v);
}

// Returns 1 while the voice lives. On 0 the voice has been freed and the caller must forget the
// handle; SndManager_IsPlaying behaves alike.
i32 SndManager_SetParams(SndHandle h, const SND_tdst_SndPar* params) {
  SndToolVoice* v = SND_fn_pstToolVoice(h);
  if (!v || !g_pSndManager) return 0;
  i32 r;
  if (!v->b_Software) {
    r = g_pSndManager->st_Limiter.SetParams(v->h_Entry, params);
  } else {
    r = SoftwareStatus(v);
    if (r) v->p_Object->SetParams(params);
  }
  if (!r) FreeVoice(v);
  return r;
}

i32 SndManager_IsPlaying(SndHandle h) {
  SndToolVoice* v = SND_fn_pstToolVoice(h);
  if (!v || !g_pSndManager) return 0;
  i32 r = v->b_Software ? SoftwareStatus(v) : g_pSndManager->st_Limiter.IsPlaying(v->h_Entry);
  if (!r) FreeVoice(v);
  return r;
}

void SndManager_Stop(SndHandle h) {
  SndToolVoice* v = SND_fn_pstToolVoice(h);
  if (!v || !g_pSndManager) return;
  if (!v->b_Software) g_pSndManager->st_Limiter.Stop(v->h_Entry);
  else DestroyObject(v);
  FreeVoice(v);
}

namespace {

// b_Paused is kept for software voices only; for the others the limiter is simply told. An ended
// voice is not freed here.
void SetVoicePaused(SndHandle h, bool paused) {
  SndToolVoice* v = SND_fn_pstToolVoice(h);
  if (!v || !g_pSndManager) return;
  if (!v->b_Software) {
    if (paused) g_pSndManager->st_Limiter.Pause(v->h_Entry);
    else g_pSndManager->st_Limiter.Resume(v->h_Entry);
  } else if (v->p_Object) {
    if (paused) v->p_Object->Pause();
    else v->p_Object->Resume();
    v->b_Paused = paused ? 1 : 0;
  }
}

}  // namespace

void SndManager_Pause(SndHandle h) { SetVoicePaused(h, true); }
void SndManager_Resume(SndHandle h) { SetVoicePaused(h, false); }

// Minus one stands for "no position". The voice is not freed, even when its sound has ended.
SndReal SndManager_GetPosition(SndHandle h) {
  SndToolVoice* v = SND_fn_pstToolVoice(h);
  if (!v || !g_pSndManager) return -SND_C_One;
  if (!v->b_Software) return g_pSndManager->st_Limiter.GetPosition(v->h_Entry);
  return v->p_Object ? v->p_Object->GetPosition() : -SND_C_One;
}

// ---- Theme parts ----

namespace {

// Reports and returns true for a sample the graph cannot mix. The flag only picks between two
// messages that differ by a space. The id is split for display: 0x00030012 reads as resource 18
// from the group 3.
bool RefuseHardware(const SND_tdst_ToolRes* r, bool spaced) {
  if (!IsHardwareSample(r)) return false;
  SND_fn_vDisplayError(32, SND_fn_szFormatSnd(spaced ? "Theme only support resource part using tool software mixing, "
                                                       "hardware resources are not supported. (resource %d from the group %d)"
                                                     : "Theme only support resource part using tool software mixing, "
                                                       "hardware resources are not supported.(resource %d from the group %d)",
                                              r->ul_Id & 0xFFFF, r->ul_Id >> 16));
  return true;
}

}  // namespace

// The following part is optional, but when given it must be software-mixed too. Nothing is
// allocated until both have been checked.
SndHandle SndManager_PlayThemePart(SND_tdst_ToolRes* part, SND_tdst_ToolRes* next,
                                   const SND_tdst_SndPar* params, i32, u32 user) {
  SndManager* m = g_pSndManager;
  if (!m || !part) return -1;
  if (RefuseHardware(part, false) || (next && RefuseHardware(next, true))) return -1;
  SndToolVoice* v = NewVoice();
  if (!v) return -1;
  LinkVoice(m, v);
  v->b_Software = 1;
  v->l_SourceKind = 2;
  TGraphVoice* g = nullptr;
  if (CreateGraphVoice(&g, &m->st_Format, part, next, params) != 0) {
    FreeVoice(v);
    return -1;
  }
  // Set before the graph joins the mixer, so the value is in place by the time mixing can reach
  // the voice.
  g->SetUserValue(user);
  v->p_Object = g;
  v->b_Created = 1;
  v->l_InputId = m->p_Mixer->Connect(g->GetOutput());
  if (v->l_InputId < 0) {
    v->l_InputId = -1;
    DestroyObject(v);
    FreeVoice(v);
    return -1;
  }
  return H(v);
}

// For software voices only: a hardware voice would read as ended here and be freed without its
// limiter entry being stopped.
i32 SndManager_SetThemePartParams(SndHandle h, const SND_tdst_SndPar* params) {
  SndToolVoice* v = SND_fn_pstToolVoice(h);
  if (!v || !g_pSndManager) return 0;
  if (SoftwareStatus(v)) {
    v->p_Object->SetParams(params);
    return 1;
  }
  FreeVoice(v);
  return 0;
}

SndReal SndManager_GetSoftwarePosition(SndHandle h) {
  SndToolVoice* v = SND_fn_pstToolVoice(h);
  return v && v->p_Object ? v->p_Object->GetPosition() : -SND_C_One;
}

i32 SndManager_QueueNextResource(SndHandle h, SND_tdst_ToolRes* res) {
  SndToolVoice* v = SND_fn_pstToolVoice(h);
  if (!v || RefuseHardware(res, true)) return 0;
  // The kind check protects the cast below; only voices from SndManager_PlayThemePart are graphs.
  // A null resource is not refused here but handed on to the graph.
  if (!v->p_Object || v->l_SourceKind != 2) return 0;
  return static_cast<TGraphVoice*>(v->p_Object)->QueueResource(res) ? 1 : 0;
}

void SndManager_PauseSoftware(SndHandle h) {
  SndToolVoice* v = SND_fn_pstToolVoice(h);
  if (v && v->p_Object) {
    v->p_Object->Pause();
    v->b_Paused = 1;
  }
}

void SndManager_ResumeSoftware(SndHandle h) {
  SndToolVoice* v = SND_fn_pstToolVoice(h);
  if (v && v->p_Object) {
    v->p_Object->Resume();
    v->b_Paused = 0;
  }
}

void SndManager_StopThemePart(SndHandle h) {
  SndToolVoice* v = SND_fn_pstToolVoice(h);
  if (!v) return;
  DestroyObject(v);
  FreeVoice(v);
}

// ---- per update and settings ----

void SndManager_Update() {
  if (!g_pSndManager) return;
  g_pSndManager->st_Limiter.Arbitrate();
  if (g_pRDSound3D) g_pRDSound3D->Update();
}

// Brings the limiter and the renderer to the same project limits; a negative limit becomes 0, and
// 0 is applied with a warning. Returns 1 only when the renderer reports exactly 1.
i32 SndManager_ApplyProjectVoiceLimits() {
  if (!g_pSndManager || !g_pRDSound3D) return 0;
  i32 limits[1] = {0};
  i32 count = 0;
  g_pRDSound3D->GetVoiceLimits(limits, &count);
  const u32 limit = static_cast<u32>(limits[0] < 0 ? 0 : limits[0]);
  g_pSndManager->st_Limiter.SetLimits(limit, &limit, 1);
  if (limit == 0) SND_fn_vDisplayErrorEx(SND_E_Warning, "Number of voices is set to \"0\" in your .ini file!", 3);
  return g_pRDSound3D->ApplyVoiceLimits() == 1 ? 1 : 0;
}

// When the renderer refuses, both stored modes keep their old values.
i32 SndManager_SetOutputMode(i32 mode) {
  if (!g_pRDSound3D || !g_pRDSound3D->SetOutputMode(mode)) return 0;
  // Read back from the renderer rather than worked out from the requested mode.
  g_lPrivateMode = g_pRDSound3D->GetOutputMode() == 3 ? 2 : 0;
  g_lOutputMode = mode;
  return 1;
}

i32 SndManager_GetOutputMode() { return g_pSndManager ? g_lOutputMode : 1; }
i32 SndManager_GetPrivateParameterMode() { return g_lPrivateMode; }

// Works on two levels: the value list of the key takes the target at once, while the living
// software voices receive the full fade with duration and curve. A negative track skips the list
// but still reaches the voices, with -1 arriving as 0xFFFFFFFF.
void SndManager_SetTrackChainFade(SndReal target, SndReal duration, i32 curve, i32 track, u32 key) {
  SndManager* m = g_pSndManager;
  if (!m) return;
  // A MultiTrack holds at most 8 tracks: a larger index (from an event's
  // data) would grow the value list without bound.
  if (track >= static_cast<i32>(SND_C_MaxTracks)) {
    SND_fn_vDisplayError(SND_E_Warning,
                         SND_fn_szFormatSnd("Track index %d of a track chain fade is out of range.", track));
    return;
  }
  SND_tdst_ChannelValueList* list = SND_fn_pstFindChannelValueList(key);
  if (list && track >= 0) {
    const u32 t = static_cast<u32>(track);
    // Grows the list just far enough and zeroes the gap: with 2 values and track 5 it becomes 6
    // long, entries 2 to 5 are cleared, then entry 5 takes the target.
    if (t >= list->ul_Count) {
      auto* grown = static_cast<SndReal*>(SND_fn_pvReAllocSnd(list->a_rValues, (t + 1) * sizeof(SndReal)));
      for (u32 i = list->ul_Count; i <= t; ++i) grown[i] = 0;
      list->a_rValues = grown;
      list->ul_Count = t + 1;
    }
    list->a_rValues[t] = target;
  }
  for (SndToolVoice* v = m->p_First; v; v = v->p_Next)
    if (v->b_Software && v->p_Object)
      v->p_Object->SetTrackChainFade(target, duration, curve, static_cast<u32>(track), key);
}

// Reaches only the software voices alive now; unlike the chain fade, nothing is stored in a value
// list.
void SndManager_SetTrackFade(SndReal target, SndReal duration, i32 curve, u32 track, u32 key) {
  SndManager* m = g_pSndManager;
  if (!m) return;
  for (SndToolVoice* v = m->p_First; v; v = v->p_Next)
    if (v->b_Software && v->p_Object) v->p_Object->SetTrackFade(target, duration, curve, track, key);
}

// ---- what the audio graph asks of the tool layer ----

SndReal SndToolGetOutputLatency() {
  return g_pSndManager && g_pRDSound3D ? g_pRDSound3D->GetLatency() : 0;
}
SndReal SndToolGetBufferDuration() {
  return g_pSndManager && g_pRDSound3D ? g_pRDSound3D->GetBufferDuration() : 0;
}
// Gives the 0 or 2 derived from the renderer, not the mode returned by SndManager_GetOutputMode.
i32 SndToolGetOutputMode() { return g_lPrivateMode; }
