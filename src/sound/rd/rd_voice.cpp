// The renderer's hardware voices: buffer pairs from a sample's preallocated
// pairs, the cache of released pairs or made on the spot; the driver
// operations the voice limiters call; the renderer's side of a sample.
#include <cstring>
#include <new>

#include "platform/p32.h"
#include "sound/rd/rd_sound3d.h"
#include "sound/snd/snd_dir.h"
#include "sound/snd/snd_system.h"
#include "sound/tool/snd_micro.h"

using namespace plat;

// Voices hang on one doubly linked list, oldest first: LinkVoice appends at the tail, so
// StartWaitingVoices starts them in the order they were made.
RDSound3DVoice* g_pRDVoiceFirst = nullptr;
RDSound3DVoice* g_pRDVoiceLast = nullptr;
u32 g_ulRDVoiceCount = 0;

namespace {

constexpr const char* kPlayCall = "m_lpDSBuffer8->Play(0, lPriority, dwFlags)";

// A handle is the voice's address as a 32-bit word. VoiceOf turns -1, the answer of a failed play,
// and 0 into a null voice, which the voice methods accept.
SndHandle VoiceHandle(RDSound3DVoice* v) { return static_cast<SndHandle>(PtrToWord(v)); }
RDSound3DVoice* VoiceOf(SndHandle h) {
  return h == -1 || h == 0 ? nullptr : WordToPtr<RDSound3DVoice>(static_cast<u32>(h));
}

void LinkVoice(RDSound3DVoice* v) {
  v->p_Next = nullptr;
  v->p_Previous = g_pRDVoiceLast;
  if (g_pRDVoiceLast) g_pRDVoiceLast->p_Next = v; else g_pRDVoiceFirst = v;
  g_pRDVoiceLast = v;
  v->p_List = &g_pRDVoiceFirst;
  ++g_ulRDVoiceCount;
}

// p_List marks membership: a voice that is not on the list is left alone, so a second call can't
// lower the count twice.
void UnlinkVoice(RDSound3DVoice* v) {
  if (v->p_List != &g_pRDVoiceFirst) return;
  if (v->p_Previous) v->p_Previous->p_Next = v->p_Next; else g_pRDVoiceFirst = v->p_Next;
  if (v->p_Next) v->p_Next->p_Previous = v->p_Previous; else g_pRDVoiceLast = v->p_Previous;
  v->p_List = nullptr;
  --g_ulRDVoiceCount;
}

// Frees the record but not its pair: callers give the pair back with ReturnPair first, or a
// preallocated one would stay in use.
void FreeVoice(RDSound3DVoice* v) {
  UnlinkVoice(v);
  SND_fn_vFreeSnd(v);
}

// The buffer that sounds now. b_LoopOnly is set when there is no attack, or once CheckAttackToLoop
// has switched over. The voice must hold a pair.
DSBufferEx* Current(RDSound3DVoice* v) {
  return v->b_LoopOnly ? v->p_Pair->loop : v->p_Pair->attack;
}

// The parameters a voice plays with: a positioned multichannel sample is
// panned from its position (centred without its pan flag); the
// resource's volume offset is added and the volume kept at -96 dB or more.
void Derive(const SND_tdst_SndPar* in, const SND_tdst_ToolRes* res, SND_tdst_SndPar* out) {
  *out = *in;
  if (!(in->ul_Flags & SND_C_ParNotPositioned) && res->l_Kind == SND_C_ResSample &&
      res->uw_Channels > 1) {
    SND_tdst_PrivSndPar priv{};
    SND_fn_vSndParToPrivSndPar(in, &priv, 0);
    out->r_Pitch = priv.r_Pitch;
    out->r_Volume = priv.r_Volume;
    out->uc_Pan = res->b_Pan ? priv.st_Pan.uc_Pan : 64;
    // Already converted: the buffer must not convert the position again.
    out->ul_Flags |= SND_C_ParNotPositioned;
  }
  // Added after the conversion, which overwrites r_Volume.
  out->r_Volume += res->r_Volume;
  if (out->r_Volume < SND_C_MinVolume) out->r_Volume = SND_C_MinVolume;
}

bool Positioned(const SND_tdst_SndPar* p) { return !(p->ul_Flags & SND_C_ParNotPositioned); }

SndHandle OpPlay(SND_tdst_ToolRes* res, const SND_tdst_SndPar* p, i32 priority) {
  return g_pRDSound3D ? g_pRDSound3D->VoicePlay(res, p, priority) : -1;
}
i32 OpSetParams(SndHandle h, const SND_tdst_SndPar* p) {
  return g_pRDSound3D ? g_pRDSound3D->VoiceSetParams(VoiceOf(h), p) : 0;
}
void OpPause(SndHandle h) {
  if (g_pRDSound3D) g_pRDSound3D->VoicePause(VoiceOf(h));
}
i32 OpResume(SndHandle h) { return g_pRDSound3D ? g_pRDSound3D->VoiceResume(VoiceOf(h)) : 0; }
void OpStop(SndHandle h) {
  if (g_pRDSound3D) g_pRDSound3D->VoiceStop(VoiceOf(h));
}
SndReal OpGetPosition(SndHandle h) {
  return g_pRDSound3D ? g_pRDSound3D->VoiceGetPosition(VoiceOf(h)) : 0;
}
i32 OpIsPlaying(SndHandle h) { return g_pRDSound3D ? g_pRDSound3D->VoiceIsPlaying(VoiceOf(h)) : 0; }

// The entries are positional, so their order must follow SndVoiceDriverOps. Without a renderer,
// play answers -1 and the others answer 0 or do nothing.
const SndVoiceDriverOps kDriverOps = {OpPlay, OpSetParams, OpPause, OpResume,
                                      OpStop, OpGetPosition, OpIsPlaying, nullptr};

}  // namespace

const SndVoiceDriverOps* RDSound3D_DriverOps() { return &kDriverOps; }

// ---- SndList ----

static SndListNode* NewNode(void* item) {
  auto* n = static_cast<SndListNode*>(SND_fn_pvMallocSnd(sizeof(SndListNode)));
  n->p_Next = n->p_Previous = nullptr;
  n->p_Item = item;
  return n;
}

void SndList::Append(void* item) {
  SndListNode* n = NewNode(item);
  n->p_Previous = p_Last;
  if (p_Last) p_Last->p_Next = n; else p_First = n;
  p_Last = n;
  ++ul_Count;
}

void SndList::InsertBefore(SndListNode* at, void* item) {
  if (!at) at = p_First;
  if (!at) {
    Append(item);
    return;
  }
  SndListNode* n = NewNode(item);
  n->p_Next = at;
  n->p_Previous = at->p_Previous;
  if (at->p_Previous) at->p_Previous->p_Next = n; else p_First = n;
  at->p_Previous = n;
  ++ul_Count;
}

void* SndList::RemoveTail() {
  SndListNode* n = p_Last;
  if (!n) return nullptr;
  void* item = n->p_Item;
  Unlink(n);
  return item;
}

// Frees the node but leaves its item to the caller. The node's links can't be read afterwards,
// which is why ObtainPair leaves its loop right after this call.
void SndList::Unlink(SndListNode* n) {
  if (n->p_Previous) n->p_Previous->p_Next = n->p_Next; else p_First = n->p_Next;
  if (n->p_Next) n->p_Next->p_Previous = n->p_Previous; else p_Last = n->p_Previous;
  --ul_Count;
  SND_fn_vFreeSnd(n);
}

void SndList::FreeAll() {
  while (p_First) Unlink(p_First);
}

// ---- pairs ----

DSVoicePair* RDSound3D::ObtainPair(SND_tdst_ToolRes* res, const SND_tdst_SndPar* params) {
  // Sources are tried in turn: a free preallocated pair of the resource, a cached pair made for
  // the same resource, then a new one. Null means that none could be had.
  DSVoicePair* pair = nullptr;
  for (u32 i = 0; i < res->ul_PairCount && !pair; ++i)
    if (res->a_Pairs[i] && !res->a_Pairs[i]->inUse) {
      pair = res->a_Pairs[i];
      pair->inUse = 1;
    }
  if (!pair)
    for (SndListNode* n = m_Cache.m_List.p_First; n; n = n->p_Next) {
      auto* cached = static_cast<DSVoicePair*>(n->p_Item);
      if (cached->resource != res) continue;
      pair = cached;
      m_Cache.m_ulUsed -= pair->size;
      m_Cache.m_List.Unlink(n);
      break;
    }
  if (!pair)
    pair = DSCreateVoicePairSync(m_lpDSObject8.get(), res, 0, RDSound3D_Get3DAlgorithm(),
                                 m_bEAXSupported);
  if (!pair) return nullptr;
  // A reused pair still has the mode of its last voice, so both buffers are set for this one.
  const i32 on = Positioned(params) ? 1 : 0;
  if (pair->attack) pair->attack->Set3DMode(on);
  if (pair->loop) pair->loop->Set3DMode(on);
  return pair;
}

// Both buffers are rewound so the next voice starts at the beginning. A preallocated pair just
// becomes free; another is cached if it takes at most half the capacity, and destroyed otherwise.
void RDSound3D::ReturnPair(DSVoicePair* pair) {
  if (!pair) return;
  if (pair->attack) pair->attack->SetCurrentPosition(0);
  if (pair->loop) pair->loop->SetCurrentPosition(0);
  if (pair->preallocated) {
    pair->inUse = 0;
    return;
  }
  if (m_Cache.m_bEnabled && m_Cache.m_ulCapacity / 2 >= pair->size) {
    // Evicts from the tail, where the oldest stamps are, until the pair fits. With a capacity of
    // 1000, 800 used and a pair of 300, 200 is free; dropping a tail pair of 150 leaves 350 free,
    // which is enough.
    while (m_Cache.m_ulCapacity - m_Cache.m_ulUsed < pair->size && m_Cache.m_List.Count()) {
      auto* old = static_cast<DSVoicePair*>(m_Cache.m_List.RemoveTail());
      m_Cache.m_ulUsed -= old->size;
      DSDestroyVoicePair(old);
    }
    pair->stamp = m_ulTick;
    SndListNode* at = m_Cache.m_List.p_First;
    while (at && static_cast<DSVoicePair*>(at->p_Item)->stamp > pair->stamp) at = at->p_Next;
    if (at) m_Cache.m_List.InsertBefore(at, pair); else m_Cache.m_List.Append(pair);
    m_Cache.m_ulUsed += pair->size;
    return;
  }
  DSDestroyVoicePair(pair);
}

void RDSound3D::EmptyCache() {
  while (m_Cache.m_List.Count()) DSDestroyVoicePair(static_cast<DSVoicePair*>(m_Cache.m_List.RemoveTail()));
  m_Cache.m_ulUsed = 0;
}

// ---- voices ----

static void ApplyToBuffer(RDSound3D* r, RDSound3DVoice* v, DSBufferEx* b) {
  SND_tdst_SndPar p;
  // Derived afresh from the voice's untouched parameters, so the resource's volume offset is not
  // added twice.
  Derive(&v->st_Params, v->p_Resource, &p);
  r->ApplyParams(b, &p, v->p_Resource);
  if (!b->Mode3D()) return;
  float minD = r->m_fDefaultMinDistance, maxD = r->m_fDefaultMaxDistance;
  // Distances are 16.16 fixed point: 131072 becomes 2.0. Without roll-off in the parameters the
  // renderer's defaults hold; SND_C_RollOffOff moves the maximum out to 1.0e9.
  if (v->st_Params.ul_Flags & SND_C_ParRollOff) {
    const SND_tdst_RollOff& ro = v->st_Params.st_RollOff;
    minD = static_cast<float>(ro.r_DistSatur) / 65536.0f;
    maxD = ro.r_Transit == SND_C_RollOffOff ? 1.0e9f : static_cast<float>(ro.r_Inaudible) / 65536.0f;
  }
  DSCheckResult(b->Buffer()->SetMinDistance(minD), "m_lpDSBuffer3D8->SetMinDistance(fMin, DS3D_DEFERRED)");
  DSCheckResult(b->Buffer()->SetMaxDistance(maxD), "m_lpDSBuffer3D8->SetMaxDistance(fMax, DS3D_DEFERRED)");
}

// Gives a buffer the voice's settings before it starts. ApplyToBuffer comes last so that its
// volume replaces the two set here.
static void Prime(RDSound3D* r, RDSound3DVoice* v, DSBufferEx* b) {
  b->SetVolume(DSBVOLUME_MIN);
  b->SetVolume(0);
  ApplyToBuffer(r, v, b);
}

// Starts a buffer of the voice: 1 on success.
static i32 StartBuffer(RDSound3D* r, RDSound3DVoice* v, DSBufferEx* b, bool looping) {
  u32 flags = (!b->Mode3D() || g_bRDForceSoftware) ? DSBPLAY_LOCSOFTWARE : 0;
  // The location is settled here, so GetStatus can then tell whether the buffer got hardware
  // before the EAX room is set. Play is given the same location flag.
  DSCheckResult(b->AcquireResources(flags), "m_lpDSBuffer8->AcquireResources(dwFlags, 0, NULL)");
  u32 status = 0;
  DSCheckResult(b->GetStatus(&status), "m_lpDSBuffer8->GetStatus(&dwStatus)");
  if (r->m_bEAXSupported && (status & DSBSTATUS_LOCHARDWARE) && b->Mode3D())
    b->SetEAXRoom(b->Room() ? 0 : -10000);
  return DSCheckResult(b->Play(0, static_cast<u32>(v->l_Priority), flags | (looping ? DSBPLAY_LOOPING : 0)),
                       kPlayCall);
}

static i32 StartVoice(RDSound3D* r, RDSound3DVoice* v) {
  DSBufferEx* b = v->p_Pair->attack ? v->p_Pair->attack : v->p_Pair->loop;
  return StartBuffer(r, v, b, v->p_Pair->attack == nullptr);
}

// Builds a voice but starts nothing: it is left in state 2 and StartWaitingVoices begins it later.
// State 3 means playing, 1 neither waiting nor playing. On failure the record is unlinked and
// freed.
SndHandle RDSound3D::VoicePlay(SND_tdst_ToolRes* res, const SND_tdst_SndPar* params, i32 priority) {
  auto* v = static_cast<RDSound3DVoice*>(SND_fn_pvMallocSnd(sizeof(RDSound3DVoice)));
  if (!v) {
    SND_fn_vDisplayError(SND_E_AllocData, "Out of Memory!");
    return -1;
  }
  std::memset(v, 0, sizeof *v);
  LinkVoice(v);
  v->l_State = 1;
  v->l_Priority = priority;
  v->p_Pair = ObtainPair(res, params);
  if (!v->p_Pair) {
    FreeVoice(v);
    return -1;
  }
  v->st_Params = *params;
  v->p_Resource = res;
  v->b_LoopOnly = v->p_Pair->attack ? 0 : 1;
  bool any = false;
  for (DSBufferEx* b : {v->p_Pair->attack, v->p_Pair->loop})
    if (b && b->Buffer()) {
      Prime(this, v, b);
      any = true;
    }
  if (!any) {
    ReturnPair(v->p_Pair);
    FreeVoice(v);
    return -1;
  }
  v->l_State = 2;
  return VoiceHandle(v);
}

void RDSound3D::StartWaitingVoices() {
  // Paused voices keep waiting. A failed start gives state 1, and the next VoiceIsPlaying then
  // frees the voice.
  for (RDSound3DVoice* v = g_pRDVoiceFirst; v; v = v->p_Next)
    if (v->l_State == 2 && !v->b_Paused) v->l_State = StartVoice(this, v) ? 3 : 1;
}

void RDSound3D::CheckAttackToLoop() {
  for (RDSound3DVoice* v = g_pRDVoiceFirst; v; v = v->p_Next) {
    if (v->b_LoopOnly || !v->p_Pair || !v->p_Pair->attack || !v->p_Pair->loop || v->l_State != 3)
      continue;
    u32 play = 0, write = 0;
    if (v->p_Pair->attack->GetCurrentPosition(&play, &write) != DS_OK) continue;
    const u32 attack = v->p_Resource->ul_AttackSize;
    if (play < attack) continue;
    v->l_State = 1;
    v->b_LoopOnly = 1;
    DSBufferEx* loop = v->p_Pair->loop;
    // The overshoot carries over: with an attack of 40000 bytes and the cursor at 41500, the loop
    // starts at 1500.
    loop->SetCurrentPosition(play - attack);
    Prime(this, v, loop);
    // The loop starts before the attack stops, so the voice doesn't fall silent in between. If it
    // can't start, the voice stays in state 1.
    if (StartBuffer(this, v, loop, true)) v->l_State = 3;
    v->p_Pair->attack->Stop();
    v->p_Pair->attack->SetCurrentPosition(0);
  }
}

// Also the place where a finished voice is released: after a 0 answer the pointer and its handle
// are dead and must not be used again.
i32 RDSound3D::VoiceIsPlaying(RDSound3DVoice* v) {
  if (!v) return 0;
  if (v->l_State == 2) return 1;
  if (v->l_State == 3) {
    // A paused buffer is stopped, so its status would look like that of an ended one.
    if (v->b_Paused) return 1;
    u32 status = 0;
    DSBufferEx* b = Current(v);
    if (b && b->GetStatus(&status) == DS_OK && (status & (DSBSTATUS_PLAYING | DSBSTATUS_LOOPING)) &&
        !(status & DSBSTATUS_TERMINATED))
      return 1;
  }
  ReturnPair(v->p_Pair);
  FreeVoice(v);
  return 0;
}

i32 RDSound3D::VoiceSetParams(RDSound3DVoice* v, const SND_tdst_SndPar* params) {
  if (!VoiceIsPlaying(v)) return 0;
  v->st_Params = *params;
  for (DSBufferEx* b : {v->p_Pair->attack, v->p_Pair->loop})
    if (b && b->Buffer()) ApplyToBuffer(this, v, b);
  return 1;
}

void RDSound3D::VoicePause(RDSound3DVoice* v) {
  if (!v) return;
  if (v->l_State == 3 && !v->b_Paused) {
    // Read before b_Paused is set, because VoiceGetPosition answers with the saved value from then
    // on. A voice paused while waiting keeps the 0 it was cleared to.
    v->r_SavedPosition = VoiceGetPosition(v);
    Current(v)->Stop();
  }
  v->b_Paused = 1;
}

i32 RDSound3D::VoiceResume(RDSound3DVoice* v) {
  if (!v) return 0;
  v->b_Paused = 0;
  if (v->l_State != 3) return v->l_State;
  for (DSBufferEx* b : {v->p_Pair->attack, v->p_Pair->loop})
    if (b && b->Buffer()) Prime(this, v, b);
  i32 ok = StartBuffer(this, v, Current(v), v->b_LoopOnly != 0);
  v->l_State = ok ? 3 : 1;
  return ok;
}

void RDSound3D::VoiceStop(RDSound3DVoice* v) {
  if (!v) return;
  if (v->l_State == 3) {
    // Stopped before the pair goes back, as ObtainPair may hand it to another voice right away.
    Current(v)->Stop();
    Current(v)->SetCurrentPosition(0);
  }
  ReturnPair(v->p_Pair);
  FreeVoice(v);
}

SndReal RDSound3D::VoiceGetPosition(RDSound3DVoice* v) {
  if (!v) return 0;
  if (v->b_Paused) return v->r_SavedPosition;
  if (v->l_State != 3 || !v->p_Resource->ul_BytesPerSecond) return 0;
  u32 play = 0, write = 0;
  if (Current(v)->GetCurrentPosition(&play, &write) != DS_OK) return 0;
  // 64 bits because the shift overflows 32: 88200 bytes at 176400 a second give 88200 * 65536 /
  // 176400 = 32768, half a second in 16.16. After the switch to the loop the attack's size is
  // added.
  u64 bytes = play;
  if (v->b_LoopOnly && v->p_Pair->attack) bytes += v->p_Resource->ul_AttackSize;
  return static_cast<SndReal>((bytes << 16) / v->p_Resource->ul_BytesPerSecond);
}
