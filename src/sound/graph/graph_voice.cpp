/*
 * Feeds mixed blocks by pulling frames from a player, and changes what the player plays in the
 * middle of a pull, so that one sound follows another within the same block. GetData of the
 * channel node drives everything: it reads the return code of its input, calls back into the
 * owning voice, and then goes on pulling from whatever the voice has connected by then. The
 * channel also delays its end notice by the output latency and keeps a frame count for the
 * position. TGraphVoice moves through a short queue of resources in these callbacks, while
 * TAttackLoopVoice goes back to its loop part at each end. An input must be disconnected before
 * its player is released, because the channel keeps a bare pointer to it.
 */
#include "sound/graph/graph_voice.h"

#include <cstring>
#include <new>

#include "platform/p32.h"
#include "sound/snd/snd_system.h"
#include "sound/tool/snd_manager.h"
#include "sound/tool/snd_tool.h"

namespace {

// Shared by the graph voices and told apart by the user value; attack-loop voices post nothing
// here.
SndNotifyFn g_pfnEndHeard = nullptr;
SndNotifyFn g_pfnNearEnd = nullptr;

// Callbacks carry one u32, so a voice's address travels as a word and FromWord turns it back.
u32 Word(const void* p) { return plat::PtrToWord(p); }
template <class T>
T* FromWord(u32 w) {
  return plat::WordToPtr<T>(w);
}

void Call(SndNotifyFn fn, u32 user) {
  if (fn) fn(user);
}

// The memory comes from the sound allocator, so it must go back through FreeIn and not through
// delete.
template <class T>
T* NewIn() {
  return new (SND_fn_pvMallocSnd(sizeof(T))) T();
}

template <class T>
void FreeIn(T** p) {
  if (!p || !*p) return;
  (*p)->~T();
  SND_fn_vFreeSnd(*p);
  *p = nullptr;
}

// TNode_Destroy wants a TNode**, which a TChannel** does not convert to, hence the local copy and
// the separate clearing of the caller's pointer.
void DestroyChannel(TChannel** c) {
  if (!c || !*c) return;
  TNode* n = *c;
  TNode_Destroy(&n);
  *c = nullptr;
}

}  // namespace

void SND_fn_vSetGraphVoiceEndCallback(SndNotifyFn fn) { g_pfnEndHeard = fn; }
void SND_fn_vSetGraphVoiceNearEndCallback(SndNotifyFn fn) { g_pfnNearEnd = fn; }

// ---------------------------------------------------------------- TChannel

i32 CreateChannel(TChannel** out, const TFormat* format) {
  auto* c = SND_NewNode<TChannel>();
  if (!c->SetFormat(format)) {
    TNode* n = c;
    TNode_Destroy(&n);
    return -1;
  }
  c->m_rLatency = SndToolGetOutputLatency();
  *out = c;
  return 0;
}

// Takes 16-bit samples and nothing else, so a frame is two bytes per channel: 4 for stereo.
bool TChannel::SetFormat(const TFormat* f) {
  if (!f || f->uw_Bits != 16) return false;
  m_stFormat = *f;
  m_ulFrameBytes = u32{f->uw_Channels} * 2;
  return true;
}

// An exact match is needed, since the channel passes frames on without converting them.
bool TChannel::AcceptsInputFormat(const TFormat* f) {
  return f && f->ul_Encoding == m_stFormat.ul_Encoding && f->uw_Bits == m_stFormat.uw_Bits &&
         f->uw_Channels == m_stFormat.uw_Channels && f->ul_Rate == m_stFormat.ul_Rate;
}

// The latency is in 16.16 seconds and the rate a plain integer, so the product is in whole frames:
// 0.25 s (16384) at 48000 gives 12000.
i32 TChannel::LatencyFrames() const {
  return m_bNoLatency ? 0 : SND_fn_rMulRealRealSnd(m_rLatency, static_cast<SndReal>(m_stFormat.ul_Rate));
}

// Holds a single input, whose id is 0. A refused input changes nothing. m_bStarting is left alone,
// so the start delay set here counts for a channel that is still starting and not for a switch
// during play.
i32 TChannel::Connect(TNode* input) {
  if (!input || input->Format().ul_Encoding != 1 || !AcceptsInputFormat(&input->Format())) return -1;
  m_pInput = input;
  m_lInputId = 0;
  m_lStartLeft = LatencyFrames();
  m_bInputEnded = 0;
  return 0;
}

bool TChannel::Reconnect(TNode* input, i32) {
  TNode* old = m_pInput;
  if (Connect(input) == 0) return true;
  m_pInput = old;
  return false;
}

// Clearing m_pInput is also what ends the pull loop in GetData when a callback disconnects.
bool TChannel::Disconnect(i32) {
  m_pInput = nullptr;
  m_lInputId = -1;
  return true;
}

// Drops the input but keeps the position and the pending end, so a switch made in the end callback
// does not lose the countdown to the end being heard.
void TChannel::Reset() {
  m_lInputId = -1;
  m_pInput = nullptr;
}

// Frames to 16.16 seconds: 24000 at 48000 gives 32768, half a second. The shift is done in 64 bits
// because it would overflow 32 bits from frame 32768 on.
SndReal TChannel::GetPosition() {
  if (m_bNoLatency || !m_stFormat.ul_Rate) return SND_C_PosUnknown;
  return static_cast<SndReal>((static_cast<i64>(m_lPosition) << 16) / m_stFormat.ul_Rate);
}

// The length is kept in frames, and GetData counts the time off by the frames asked of it.
void TChannel::StartStopTimer(SndReal duration) {
  m_bTimer = 1;
  m_lTimerElapsed = 0;
  m_lTimerLength = SND_fn_rMulRealRealSnd(static_cast<SndReal>(m_stFormat.ul_Rate), duration);
}

// Fills one block, then settles the position, the delayed end and the stop timer. Callbacks run
// from inside this call, so they may change m_pInput but must not destroy the channel.
i32 TChannel::GetData(TBuffer* out, u32* count, TNode*) {
  if (m_lState == NODE_ENDED || m_lState == NODE_PAUSED) {
    *count = 0;
    return m_lState;
  }
  const u32 n = out->ul_Count;
  u32 d = 0;
  i32 r = GD_OK;
  bool switched = false;  // the end callback ran and no frame came since
  // m_pInput is read again on each pass because the end callback may have replaced it; the new
  // input then fills the rest of the same block.
  while (d < n && m_pInput && !m_bInputEnded) {
    TBuffer b = {n - d, static_cast<u8*>(out->p_Data) + u64{d} * m_ulFrameBytes};
    u32 got = 0;
    r = m_pInput->GetData(&b, &got, this);
    if (got > n - d) got = n - d;
    d += got;
    if (got) switched = false;
    if (r == GD_ERROR || r == GD_STARVED) break;
    if ((r == GD_LAST || r == GD_SILENT_LAST) && switched) {
      // A switch from end to end that yields no frame would be pulled for
      // ever: the rest of this block stays empty.
      r = GD_STARVED;
      break;
    }
    switch (r) {
      case GD_ENDED:
        m_bInputEnded = 1;
        // With an end still unheard, the ended state waits until the latency has run out below.
        if (!m_bEndPending) m_lState = NODE_ENDED;
        break;
      case GD_LAST:
      case GD_SILENT_LAST:
        // The end callback may switch the input to the next resource.
        m_bEndPending = 1;
        // Set before the callback, as the latency belongs to the data that has just run out and
        // not to what the callback connects.
        m_lLatencyLeft = LatencyFrames();
        Call(m_pfnEnd, m_ulEndUser);
        switched = true;
        break;
      case GD_NEAR_END:
      case GD_SILENT_NEAR_END:
        if (m_bNoLatency) {
          m_bEndPending = 0;
          Call(m_pfnNearEnd, m_ulNearEndUser);
        } else if (m_bEndPending) {
          // This near end belongs to the next resource while the end of the previous one is still
          // unheard. It is held back so that the owner gets the two in order, and the caller sees
          // GD_OK.
          m_bNearEndPending = 1;
          r = GD_OK;
        } else {
          Call(m_pfnNearEnd, m_ulNearEndUser);
        }
        break;
      default:
        break;
    }
    // An input that gives no frames and no end code would otherwise be asked again without end.
    if (got == 0 && r != GD_LAST && r != GD_SILENT_LAST) break;  // nothing more this block
  }

  if (m_bStarting) {
    // Nothing is heard until the latency has passed, so the position stays put. With 2400 frames
    // of latency and blocks of 1024, the count goes 1376, 352, -672, and the position starts at
    // 672.
    m_lStartLeft -= static_cast<i32>(d);
    if (m_lStartLeft <= 0) {
      m_lPosition = -m_lStartLeft;
      m_bStarting = 0;
    }
  } else if (m_bEndPending) {
    // Counts the frames asked for and not those received, since output time passes even when the
    // input is gone.
    m_lLatencyLeft -= static_cast<i32>(n);
    if (m_lLatencyLeft > 0) {
      m_lPosition += static_cast<i32>(n);
    } else {
      Call(m_pfnHeard, m_ulHeardUser);
      if (m_bNearEndPending) {
        m_bNearEndPending = 0;
        Call(m_pfnNearEnd, m_ulNearEndUser);
      }
      // The callback has switched to nothing new, so the channel ends now that the tail has been
      // heard.
      if (m_bInputEnded || !m_pInput) m_lState = NODE_ENDED;
      m_bEndPending = 0;
      // The overshoot is how far the next resource has already been heard: -672 left means
      // position 672.
      m_lPosition = -m_lLatencyLeft;
    }
  } else {
    m_lPosition += static_cast<i32>(d);
  }

  if (m_bTimer) {
    m_lTimerElapsed += static_cast<i32>(n);
    // Without an input there is nothing left to fade, so the stop comes early. The channel is put
    // back to its starting state before the callback runs.
    if (m_lTimerElapsed >= m_lTimerLength || !m_pInput) {
      m_bTimer = 0;
      m_bEndPending = 0;
      m_bNearEndPending = 0;
      m_lPosition = 0;
      m_lStartLeft = LatencyFrames();
      m_bStarting = 1;
      Call(m_pfnStop, m_ulStopUser);
    }
  }

  *count = d;
  // Hides the end code from the caller while the tail is still unheard.
  if (m_bEndPending && (m_bInputEnded || !m_pInput)) return GD_STARVED;
  return r;
}

// ---------------------------------------------------------------- TGraphVoice

namespace {

// Resources of one kind can follow each other in the same player; a null on either side counts as
// different.
bool SameKind(const SND_tdst_ToolRes* a, const SND_tdst_ToolRes* b) { return a && b && a->l_Kind == b->l_Kind; }

// Posted and not called directly, because the voice callbacks run inside the mixing tick.
void QueueGlobal(SndNotifyFn fn, u32 user) {
  if (fn) SndManager_PostDeferredCall(fn, user);
}

}  // namespace

// Posted calls are cancelled by user value first, so none arrives for a voice that is gone. The
// players go before the channel, which ReleasePlayers still uses.
TGraphVoice::~TGraphVoice() {
  SndManager_CancelDeferredCalls(m_ulUser);
  ReleasePlayers();
  DestroyChannel(&m_pChannel);
}

// The player may be gone while the channel still counts down the unheard tail, so each is tested
// on its own.
bool TChannelVoice::Pause() {
  if (m_pPlayer) m_pPlayer->Pause();
  if (m_pChannel) m_pChannel->Pause();
  return true;
}

bool TChannelVoice::Resume() {
  if (m_pPlayer) m_pPlayer->Resume();
  if (m_pChannel) m_pChannel->Resume();
  return true;
}

void TChannelVoice::GetGains(SndReal* l, SndReal* r) {
  if (m_pPlayer) {
    m_pPlayer->GetGains(l, r);
  } else {
    *l = 0;
    *r = 0;
  }
}

// The channel must let go first: its input pointer leads into the player about to be released.
void TGraphVoice::ReleasePlayers() {
  if (m_pChannel && m_pPlayer) m_pChannel->Disconnect(m_lPlayerId);
  SND_fn_vReleasePlayer(&m_pPlayer);
  SND_fn_vReleasePlayer(&m_pNewPlayer);
  m_lPlayerId = -1;
}

// A resource without a source description gets a null one, and the player works from the resource
// itself.
bool TGraphVoice::MakePlayer(SND_tdst_ToolRes* res, TPlayer** out) {
  SND_tdst_SourceDesc desc;
  const bool has = SND_fn_bToolResSourceDesc(res, &desc);
  return CreatePlayer(out, has ? &desc : nullptr, &m_stFormat, res, &m_stParams) == 0;
}

// Returns 0 or -1. A voice that fails halfway is freed here, and *out is written on success alone.
i32 CreateGraphVoice(TGraphVoice** out, const TFormat* format, SND_tdst_ToolRes* resource,
                     SND_tdst_ToolRes* next, const SND_tdst_SndPar* params) {
  auto* v = NewIn<TGraphVoice>();
  v->m_pCurrent = resource;
  v->m_pNext = next;
  if (!v->SetFormat(format) || !v->Start(params)) {
    FreeIn(&v);
    return -1;
  }
  *out = v;
  return 0;
}

void DestroyGraphVoice(TGraphVoice** voice) { FreeIn(voice); }

// On false, what was built so far stays in the members for the destructor to release.
bool TGraphVoice::Start(const SND_tdst_SndPar* params) {
  if (params) m_stParams = *params;
  if (CreateChannel(&m_pChannel, &m_stFormat) != 0) return false;
  const u32 self = Word(this);
  m_pChannel->SetEndCallback(&TGraphVoice::OnEnd, self);
  m_pChannel->SetStopCallback(&TGraphVoice::OnStop, self);
  m_pChannel->SetNearEndCallback(&TGraphVoice::OnNearEnd, self);
  m_pChannel->SetHeardCallback(&TGraphVoice::OnHeard, self);
  if (!MakePlayer(m_pCurrent, &m_pPlayer)) return false;
  m_lPlayerId = m_pChannel->Connect(m_pPlayer->GetOutput());
  if (m_lPlayerId < 0) return false;
  if (params) SetParams(params);
  return true;
}

// The outcome depends on the moment. Between near end and end, an empty next slot is filled and
// prepared at once, because OnNearEnd has already run; otherwise the resource waits behind the
// next one. An idle voice starts it immediately. During normal play it becomes the next resource,
// replacing one queued earlier.
bool TGraphVoice::QueueResource(SND_tdst_ToolRes* res) {
  if (m_bTransition) {
    if (m_pNext) {
      m_pAfterNext = res;
      return true;
    }
    m_pNext = res;
    // Past the near end, under the tool lock that the mixing tick waits
    // for: the file is opened off both.
    SndDeferredStreamOpens deferred;
    SND_tdst_SourceDesc desc;
    const bool has = SND_fn_bToolResSourceDesc(res, &desc);
    if (SameKind(m_pCurrent, res) && m_pPlayer) return m_pPlayer->Prepare(has ? &desc : nullptr, res);
    return MakePlayer(res, &m_pNewPlayer);
  }
  if (!m_pCurrent || !m_pPlayer) {
    // Built in a local, so a failure leaves the voice as it was.
    TPlayer* p = nullptr;
    if (!MakePlayer(res, &p)) return false;
    i32 id = m_pChannel->Connect(p->GetOutput());
    if (id < 0) {
      SND_fn_vReleasePlayer(&p);
      return false;
    }
    m_pPlayer = p;
    m_lPlayerId = id;
    m_pCurrent = res;
    return true;
  }
  m_pNext = res;
  return true;
}

// The player fades while the channel's timer counts the same duration; OnStop then releases the
// players and runs the callback.
void TGraphVoice::FadeAndStop(SndReal duration, i32 curve, SndReal target, SndNotifyFn callback, u32 user) {
  m_pfnFadeAndStop = callback;
  m_ulFadeAndStopUser = user;
  m_bFadeAndStop = 1;
  if (m_pPlayer) m_pPlayer->SetFade(duration, curve, target);
  if (m_pChannel) m_pChannel->StartStopTimer(duration);
}

void TGraphVoice::SetParams(const SND_tdst_SndPar* params) {
  m_stParams = *params;
  if (m_pPlayer) m_pPlayer->SetParams(params);
}

// A player already built for the next resource gets the fade too, so the switch does not undo it.
void TGraphVoice::SetTrackChainFade(SndReal t, SndReal d, i32 c, u32 track, u32 key) {
  if (m_pPlayer) m_pPlayer->SetTrackChainFade(t, d, c, track, key);
  if (m_pNewPlayer) m_pNewPlayer->SetTrackChainFade(t, d, c, track, key);
}

void TGraphVoice::SetTrackFade(SndReal t, SndReal d, i32 c, u32 track, u32 key) {
  if (m_pPlayer) m_pPlayer->SetTrackFade(t, d, c, track, key);
  if (m_pNewPlayer) m_pNewPlayer->SetTrackFade(t, d, c, track, key);
}

void TGraphVoice::SetPosition(SndReal t) {
  if (m_pPlayer) m_pPlayer->SetPosition(t);
}

// Taken from the channel and not the player, so it follows what is heard and not what has been
// decoded.
SndReal TGraphVoice::GetPosition() { return m_pChannel ? m_pChannel->GetPosition() : SND_C_PosUnknown; }

// Gets the next resource ready: in the current player if the kinds match, else in a second one
// that OnEnd swaps in.
void TGraphVoice::OnNearEnd(u32 self) {
  auto* v = FromWord<TGraphVoice>(self);
  // The mixing tick: the next resource's file is opened off it.
  SndDeferredStreamOpens deferred;
  if (v->m_pNext) {
    if (SameKind(v->m_pCurrent, v->m_pNext) || v->m_bTransition) {
      SND_tdst_SourceDesc desc;
      const bool has = SND_fn_bToolResSourceDesc(v->m_pNext, &desc);
      if (v->m_pPlayer) v->m_pPlayer->Prepare(has ? &desc : nullptr, v->m_pNext);
    } else if (!v->m_pNewPlayer) {
      v->MakePlayer(v->m_pNext, &v->m_pNewPlayer);
    }
  }
  // m_bTransition stays set until OnEnd, so the notice goes out once per resource even if the near
  // end is reported again.
  if (!v->m_bTransition) QueueGlobal(g_pfnNearEnd, v->m_ulUser);
  v->m_bTransition = 1;
}

// Runs in the middle of GetData, which goes on pulling as soon as this returns, so the new output
// must be connected by then. The queue moves up by one: with A playing, B next and C after it, B
// becomes current and C next.
void TGraphVoice::OnEnd(u32 self) {
  auto* v = FromWord<TGraphVoice>(self);
  if (v->m_pNext) {
    v->m_pChannel->Disconnect(v->m_lPlayerId);
    if (v->m_pNewPlayer) {
      // A new player starts without the running fade, so its state is carried over; a player that
      // is kept still has its own.
      if (v->m_bFadeAndStop && v->m_pPlayer) {
        TFader::FadeState state{};
        v->m_pPlayer->GetFadeState(&state);
        v->m_pNewPlayer->SetFadeState(&state);
      }
      SND_fn_vReleasePlayer(&v->m_pPlayer);
      v->m_pPlayer = v->m_pNewPlayer;
      v->m_pNewPlayer = nullptr;
    }
    v->m_pCurrent = v->m_pNext;
    v->m_pNext = v->m_pAfterNext;
    v->m_pAfterNext = nullptr;
    SND_tdst_SourceDesc desc;
    const bool has = SND_fn_bToolResSourceDesc(v->m_pCurrent, &desc);
    bool ok = v->m_pPlayer && v->m_pPlayer->Transition(has ? &desc : nullptr, v->m_pCurrent);
    v->m_pChannel->Reset();
    if (ok) {
      v->m_lPlayerId = v->m_pChannel->Connect(v->m_pPlayer->GetOutput());
      v->m_pPlayer->SetParams(&v->m_stParams);
    } else {
      // Without an input the channel runs out and ends, and a later QueueResource builds a fresh
      // player.
      SND_fn_vReleasePlayer(&v->m_pPlayer);
      v->m_lPlayerId = -1;
    }
  } else {
    // Nothing follows. The channel itself stays, to count down the tail and report the end as
    // heard.
    v->m_pCurrent = v->m_pNext = v->m_pAfterNext = nullptr;
    v->m_pChannel->Disconnect(v->m_lPlayerId);
    SND_fn_vReleasePlayer(&v->m_pPlayer);
    SND_fn_vReleasePlayer(&v->m_pNewPlayer);
    v->m_lPlayerId = -1;
  }
  v->m_bTransition = 0;
}

// The user's callback comes last, when the voice is already idle, and it runs directly within
// GetData, not posted.
void TGraphVoice::OnStop(u32 self) {
  auto* v = FromWord<TGraphVoice>(self);
  v->ReleasePlayers();
  v->m_pCurrent = v->m_pNext = v->m_pAfterNext = nullptr;
  v->m_bTransition = 0;
  v->m_bFadeAndStop = 0;
  Call(v->m_pfnFadeAndStop, v->m_ulFadeAndStopUser);
}

void TGraphVoice::OnHeard(u32 self) {
  auto* v = FromWord<TGraphVoice>(self);
  QueueGlobal(g_pfnEndHeard, v->m_ulUser);
}

// ---------------------------------------------------------------- TAttackLoopVoice

i32 CreateAttackLoopVoice(TAttackLoopVoice** out, const SND_tdst_SourceDesc* desc,
                          const TFormat* format, SND_tdst_ToolRes* res, const SND_tdst_SndPar* params) {
  auto* v = NewIn<TAttackLoopVoice>();
  v->m_pResource = res;
  // Without a split below, attack and loop are both the whole source and the loop start stays 0.
  if (desc) v->m_stAttack = v->m_stLoop = *desc;
  if (res && res->l_Kind == SND_C_ResSample && desc) {
    // With 10000 bytes in total and an attack of 4000, the loop is the 6000 bytes from byte 4000
    // on. A streamed source moves its file offset, one in memory its data pointer.
    const u32 loopStart = res->ul_AttackSize;
    v->m_stAttack.ul_Size = loopStart;
    v->m_stLoop.ul_Size = res->ul_TotalSize - loopStart;
    if (desc->ul_Streamed) v->m_stLoop.ul_Offset = desc->ul_Offset + loopStart;
    else v->m_stLoop.p_Data = desc->p_Data ? desc->p_Data + loopStart : nullptr;
    // Widened before the shift so that long attacks do not overflow: 22050 frames at 44100 give
    // 32768, half a second.
    v->m_rLoopStart = res->ul_Rate ? static_cast<SndReal>((u64{res->ul_AttackLength} << 16) / res->ul_Rate) : 0;
  }
  if (!v->SetFormat(format) || !v->Start(params)) {
    FreeIn(&v);
    return -1;
  }
  *out = v;
  return 0;
}

void DestroyAttackLoopVoice(TAttackLoopVoice** voice) { FreeIn(voice); }

TAttackLoopVoice::~TAttackLoopVoice() {
  if (m_pChannel && m_pPlayer) m_pChannel->Disconnect(m_lPlayerId);
  SND_fn_vReleasePlayer(&m_pPlayer);
  DestroyChannel(&m_pChannel);
}

bool TAttackLoopVoice::Start(const SND_tdst_SndPar* params) {
  if (params) m_stParams = *params;
  if (CreateChannel(&m_pChannel, &m_stFormat) != 0) return false;
  // Must come before Connect, which works out the start delay from it. It also makes the channel's
  // own position unknown, so GetPosition asks the player.
  m_pChannel->m_bNoLatency = 1;
  const u32 self = Word(this);
  m_pChannel->SetNearEndCallback(&TAttackLoopVoice::OnNearEnd, self);
  m_pChannel->SetEndCallback(&TAttackLoopVoice::OnEnd, self);
  // An empty attack means starting straight in the loop.
  const bool attack = m_stAttack.ul_Size != 0;
  m_bInLoop = attack ? 0 : 1;
  if (CreatePlayer(&m_pPlayer, attack ? &m_stAttack : &m_stLoop, &m_stFormat, m_pResource, params) != 0)
    return false;
  m_lPlayerId = m_pChannel->Connect(m_pPlayer->GetOutput());
  if (m_lPlayerId < 0) return false;
  // CreatePlayer was given the parameters as they came; this applies the pitch limit for streamed
  // resources.
  if (params) SetParams(params);
  return true;
}

// The limit is applied to the voice's own copy, so the caller's parameters are not changed.
void TAttackLoopVoice::SetParams(const SND_tdst_SndPar* params) {
  m_stParams = *params;
  if (m_pResource && m_pResource->ul_Streamed && m_stParams.r_Pitch > SND_C_One) {
    SND_fn_vDisplayErrorEx(29,
                           SND_fn_szFormatSnd("Pitch factor cannot be greater than 1.0 for streamed "
                                              "resources 0x%x.\nPitch ratio will be clamp to 1.0)",
                                              m_pResource->ul_Id),
                           3);
    m_stParams.r_Pitch = SND_C_One;
  }
  if (m_pPlayer) m_pPlayer->SetParams(&m_stParams);
}

void TAttackLoopVoice::SetTrackChainFade(SndReal t, SndReal d, i32 c, u32 track, u32 key) {
  if (m_pPlayer && m_pResource && m_pResource->l_Kind == SND_C_ResMultiTrack)
    m_pPlayer->SetTrackChainFade(t, d, c, track, key);
}

void TAttackLoopVoice::SetTrackFade(SndReal t, SndReal d, i32 c, u32 track, u32 key) {
  if (m_pPlayer && m_pResource && m_pResource->l_Kind == SND_C_ResMultiTrack)
    m_pPlayer->SetTrackFade(t, d, c, track, key);
}

// Times count from the start of the attack, while the player in the loop counts from the loop's
// start.
void TAttackLoopVoice::SetPosition(SndReal t) {
  if (m_pPlayer) m_pPlayer->SetPosition(m_bInLoop ? t - m_rLoopStart : t);
}

SndReal TAttackLoopVoice::GetPosition() {
  if (!m_pPlayer) return SND_C_PosUnknown;
  SndReal p = m_pPlayer->GetPosition();
  // These are markers and not times; adding the loop start would make them look like real
  // positions.
  if (p == SND_C_PosUnknown || p == SND_C_PosEnded) return p;
  // Half a second into a loop that starts at 2 s reads as 2.5 s.
  return m_bInLoop ? p + m_rLoopStart : p;
}

void TAttackLoopVoice::OnNearEnd(u32 self) {
  auto* v = FromWord<TAttackLoopVoice>(self);
  // Prepares once per pass; OnEnd clears the flag so that the next pass prepares the loop again.
  if (v->m_bLoopPrepared || !v->m_pPlayer) return;
  SndDeferredStreamOpens deferred;
  v->m_pPlayer->Prepare(&v->m_stLoop, v->m_pResource);
  v->m_bLoopPrepared = 1;
}

// The end of the attack and the end of each loop pass both lead to m_stLoop, which is what makes
// the sound repeat. If the player cannot switch, the channel is left without an input and ends.
void TAttackLoopVoice::OnEnd(u32 self) {
  auto* v = FromWord<TAttackLoopVoice>(self);
  if (!v->m_pPlayer) return;
  v->m_pChannel->Disconnect(v->m_lPlayerId);
  if (!v->m_pPlayer->Transition(&v->m_stLoop, v->m_pResource)) {
    SND_fn_vReleasePlayer(&v->m_pPlayer);
    v->m_pChannel->Reset();
    return;
  }
  v->m_pChannel->Reset();
  v->m_lPlayerId = v->m_pChannel->Connect(v->m_pPlayer->GetOutput());
  v->m_bInLoop = 1;
  v->m_bLoopPrepared = 0;
}
