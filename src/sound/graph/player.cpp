/*
 * Builds, drives and tears down the node graph behind a played resource. CreatePlayer picks a
 * player by resource kind, gives it format, descriptor and resource, and calls Build, which
 * connects the nodes from source to output. Control calls are passed on to whichever nodes exist.
 * To change resource, samples and MultiTracks ready a source in Prepare; Transition then takes the
 * links apart, adapts the nodes and runs Build again, which reuses what is there. Players live in
 * memory from the sound allocator, so they have to be released through SND_fn_vReleasePlayer.
 */
#include "sound/graph/player.h"

#include <new>

#include "sound/snd/snd_settings.h"
#include "sound/snd/snd_thread.h"
#include "sound/tool/snd_micro.h"
#include "sound/tool/snd_tool.h"

namespace {

template <class T>
void DestroyNode(T** node) {
  TNode* n = *node;
  TNode_Destroy(&n);
  *node = nullptr;
}

template <class T>
void ReleaseAs(TPlayer** player) {
  if (!player || !*player) return;
  TPlayer* p = *player;
  // NewPlayer constructed the object in a block from SND_fn_pvMallocSnd, so it is destroyed by
  // hand and the block returned to the sound allocator; delete would not match that allocation.
  p->~TPlayer();
  SND_fn_vFreeSnd(p);
  *player = nullptr;
}

template <class T>
T* NewPlayer() {
  T* p = new (SND_fn_pvMallocSnd(sizeof(T))) T();
  p->m_pfnRelease = &ReleaseAs<T>;
  return p;
}

// Callers add two volumes as i64, because the sum of two 32-bit values can overflow. The result is
// brought back into range here, with SND_C_MinVolume as the floor.
SndReal ClampVolume(i64 v) { return v < SND_C_MinVolume ? SND_C_MinVolume : static_cast<SndReal>(v > 0x7FFFFFFF ? 0x7FFFFFFF : v); }

// The source format of a resource's data.
TFormat SourceFormat(u32 bits, u32 channels, u32 rate) {
  return {1, static_cast<u16>(bits), static_cast<u16>(channels), rate};
}

}  // namespace

// ---------------------------------------------------------------- TPlayer

bool TPlayer::IsValidFormat(const TFormat* f) {
  return f && f->ul_Encoding == 1 && f->uw_Bits == 16 && (f->uw_Channels == 1 || f->uw_Channels == 2);
}

bool TPlayer::SetFormat(const TFormat* f) {
  if (!IsValidFormat(f)) return false;
  m_stFormat = *f;
  return true;
}

bool TPlayer::IsEnded() {
  TNode* out = GetOutput();
  return out && out->IsEnded();
}

void SND_fn_vReleasePlayer(TPlayer** player) {
  if (player && *player && (*player)->m_pfnRelease) (*player)->m_pfnRelease(player);
}

// ---------------------------------------------------------------- samples

TSamplePlayer::~TSamplePlayer() { ReleaseGraph(); }

void TSamplePlayer::ReleaseGraph() {
  if (m_pSource) DestroyNode(&m_pSource);
  if (m_pNextSource) DestroyNode(&m_pNextSource);
  TVoiceChain::Destroy(&m_pChain);
  m_lSourceId = -1;
}

bool TSamplePlayer::Build() {
  const SND_tdst_ToolRes* r = m_pResource;
  // Source and chain are reused when present, which is how they survive a Transition; the first
  // build creates both.
  bool ok = m_pSource || CreateSource(&m_pSource, &m_stDesc, m_pResource) == 0;
  if (ok) {
    const TFormat src = SourceFormat(16, r->uw_Channels, r->ul_Rate);
    if (m_pChain) ok = m_pChain->Init(&src, &m_stFormat, r->l_DecoderType, m_pResource);
    else ok = TVoiceChain::Create(&m_pChain, &src, &m_stFormat, r->l_DecoderType, m_pResource) == 0;
  }
  if (ok) {
    m_lSourceId = m_pChain->ConnectSource(m_pSource);
    ok = m_lSourceId == 0;
  }
  if (!ok) ReleaseGraph();
  return ok;
}

void TSamplePlayer::SetParams(const SND_tdst_SndPar* p) {
  if (!p || !m_pChain) return;
  SND_tdst_PrivSndPar q = {SND_C_One, 0, 0, {}};
  SND_fn_vBestConvertionForSndParToPrivSndPar(p, &q, SndToolGetOutputMode(), m_pResource);
  if (m_stDesc.ul_Streamed && q.r_Pitch > SND_C_One) {
    SND_fn_vDisplayErrorEx(29,
                           SND_fn_szFormatSnd("Pitch factor cannot be greater than 1.0 for streamed resource 0x%x.\n"
                                              "Pitch ratio will be clamp to 1.0)",
                                              m_pResource->ul_Id),
                           3);
    q.r_Pitch = SND_C_One;
  }
  // Both volumes are in decibels and so add up: a resource at -6 played at -4 reaches the chain as
  // -10.
  q.r_Volume = ClampVolume(i64{q.r_Volume} + m_pResource->r_Volume);
  m_pChain->SetParams(&q);
}

bool TSamplePlayer::Pause() {
  if (m_pSource) m_pSource->Pause();
  if (m_pChain) m_pChain->Pause();
  return true;
}

bool TSamplePlayer::Resume() {
  if (m_pSource) m_pSource->Resume();
  if (m_pChain) m_pChain->Resume();
  return true;
}

void TSamplePlayer::SetPosition(SndReal t) {
  if (m_pChain) m_pChain->SetPosition(t);
}
void TSamplePlayer::SetFade(SndReal duration, i32 curve, SndReal target) {
  if (m_pChain) m_pChain->SetFade(duration, curve, target);
}
void TSamplePlayer::SetLevel(SndReal level) {
  if (m_pChain) m_pChain->SetLevel(level);
}
SndReal TSamplePlayer::GetPosition() { return m_pChain ? m_pChain->GetPosition() : SND_C_PosUnknown; }
void TSamplePlayer::GetGains(SndReal* left, SndReal* right) {
  if (m_pChain) {
    m_pChain->GetGains(left, right);
    return;
  }
  if (left) *left = SND_C_One;
  if (right) *right = SND_C_One;
}
TNode* TSamplePlayer::GetOutput() { return m_pChain ? m_pChain->GetOutput() : nullptr; }
void TSamplePlayer::GetFadeState(TFader::FadeState* s) {
  if (m_pChain) m_pChain->GetFadeState(s);
}
void TSamplePlayer::SetFadeState(const TFader::FadeState* s) {
  if (m_pChain) m_pChain->SetFadeState(s);
}

bool TSamplePlayer::Prepare(const SND_tdst_SourceDesc* desc, SND_tdst_ToolRes* resource) {
  if (!desc || !m_pSource) return false;
  // A source of the same streaming mode opens the new data itself; for the other mode a second
  // source waits in m_pNextSource until Transition swaps it in. m_stDesc still describes the
  // playing data, so a repeated Prepare compares against the right mode.
  if ((desc->ul_Streamed != 0) == (m_stDesc.ul_Streamed != 0)) return m_pSource->Open(desc);
  if (m_pNextSource) DestroyNode(&m_pNextSource);
  return CreateSource(&m_pNextSource, desc, resource) == 0;
}

bool TSamplePlayer::Transition(const SND_tdst_SourceDesc* desc, SND_tdst_ToolRes* resource) {
  // There is no way back from here: a null argument or a failed step releases the whole graph and
  // leaves the player without an output.
  bool ok = desc && resource && m_pChain && m_pSource && m_pChain->DisconnectSource(m_lSourceId);
  m_lSourceId = -1;
  if (ok && m_pNextSource) {
    DestroyNode(&m_pSource);
    m_pSource = m_pNextSource;
    m_pNextSource = nullptr;
  }
  ok = ok && m_pSource->Attach(desc, resource);
  if (ok) {
    const TFormat src = SourceFormat(16, resource->uw_Channels, resource->ul_Rate);
    ok = m_pChain->Rebuild(&src, &m_stFormat, resource->l_DecoderType, resource);
  }
  if (ok) {
    // Resource and descriptor change only after source and chain have accepted the new data. Build
    // reads these members, so they have to be set before it runs.
    m_pResource = resource;
    m_stDesc = *desc;
    ok = Build();
  }
  if (!ok) ReleaseGraph();
  return ok;
}

// ---------------------------------------------------------------- MultiTracks

TMultiTrackPlayer::~TMultiTrackPlayer() { ReleaseGraph(); }

void TMultiTrackPlayer::ReleaseGraph() {
  // Works from the output back to the source, so a node goes before the ones it reads from. The
  // loop covers all SND_C_MaxTracks slots, whatever m_ulTracks says at this moment.
  if (m_pOutFader) DestroyNode(&m_pOutFader);
  if (m_pVolume) DestroyNode(&m_pVolume);
  if (m_pPitch) DestroyNode(&m_pPitch);
  if (m_pMixer) DestroyNode(&m_pMixer);
  for (u32 t = 0; t < SND_C_MaxTracks; ++t) {
    if (m_apTrackFader[t]) DestroyNode(&m_apTrackFader[t]);
    TVoiceChain::Destroy(&m_apChain[t]);
  }
  if (m_pDemux) DestroyNode(&m_pDemux);
  if (m_pSource) DestroyNode(&m_pSource);
  if (m_pNextSource) DestroyNode(&m_pNextSource);
}

void TMultiTrackPlayer::TakeResource(SND_tdst_ToolRes* r) {
  m_pResource = r;
  m_ulTracks = r->ul_TrackCount;
  m_ulChannelKey = r->ul_ChannelKey;
  // The mix runs at the highest track rate: tracks at 22050 and 44100 are mixed at 44100, and the
  // pitch node converts that to the output rate.
  m_ulMixRate = 0;
  for (u32 t = 0; t < m_ulTracks; ++t)
    if (r->ast_Track[t].ul_Rate > m_ulMixRate) m_ulMixRate = r->ast_Track[t].ul_Rate;
}

bool TMultiTrackPlayer::Build() {
  const SND_tdst_ToolRes* r = m_pResource;
  for (u32 t = 0; t < m_ulTracks; ++t) {
    // A slot without a chain is new: it is due its starting level, and its ids become -1 because 0
    // is a valid id. Slots kept by a Transition skip this and so keep their current level.
    if (!m_apChain[t]) {
      m_abLevels[t] = 1;
      m_alDemuxId[t] = m_alFaderId[t] = m_alMixerId[t] = -1;
    }
  }
  bool ok = m_pSource || CreateSource(&m_pSource, &m_stDesc, m_pResource) == 0;
  if (ok && !m_pDemux) ok = CreateDemux(&m_pDemux, m_ulTracks) == 0;
  if (ok && m_lSourceId < 0) {
    m_lSourceId = m_pDemux->Connect(m_pSource);
    ok = m_lSourceId == 0;
  }
  // Tracks, track faders and mixer use this format; pitch, volume and output fader use m_stFormat.
  // The two differ only in rate.
  TFormat mixFormat = m_stFormat;
  mixFormat.ul_Rate = m_ulMixRate;
  for (u32 t = 0; ok && t < m_ulTracks; ++t) {
    const SND_tdst_ToolResTrack& tr = r->ast_Track[t];
    const TFormat src = SourceFormat(tr.uw_Bits, tr.uw_Channels, tr.ul_Rate);
    if (m_apChain[t]) ok = m_apChain[t]->Init(&src, &mixFormat, tr.l_DecoderType, m_pResource);
    else ok = TVoiceChain::Create(&m_apChain[t], &src, &mixFormat, tr.l_DecoderType, m_pResource) == 0;
    if (ok) {
      m_alDemuxId[t] = m_apChain[t]->ConnectSource(m_pDemux);
      ok = m_alDemuxId[t] == 0;
    }
  }
  // The largest read size among the track decoders sets the demultiplexer's request size, so this
  // has to follow the setup of the chains.
  u32 largest = 0;
  for (u32 t = 0; ok && t < m_ulTracks; ++t) {
    if (m_apTrackFader[t]) ok = m_apTrackFader[t]->SetFormat(&mixFormat);
    else ok = CreateFader(&m_apTrackFader[t], &mixFormat) == 0;
    if (ok) {
      m_alFaderId[t] = m_apTrackFader[t]->Connect(m_apChain[t]->GetOutput());
      ok = m_alFaderId[t] == 0;
    }
    if (ok) {
      const u32 size = m_apChain[t]->p_Decoder->GetReadSize();
      if (size > largest) largest = size;
    }
  }
  if (ok) m_pDemux->SetLargestRequest(largest + 8);
  if (ok) {
    if (m_pMixer) ok = m_pMixer->SetFormat(&mixFormat);
    else ok = CreateMixer(&m_pMixer, &mixFormat) == 0;
  }
  for (u32 t = 0; ok && t < m_ulTracks; ++t) {
    m_alMixerId[t] = m_pMixer->Connect(m_apTrackFader[t]);
    ok = m_alMixerId[t] >= 0;
  }
  if (ok) {
    if (m_pPitch) ok = m_pPitch->SetFormat(&m_stFormat);
    else ok = CreatePitch(&m_pPitch, &m_stFormat) == 0;
  }
  if (ok) {
    // The pitch node takes its rate ratio from the connected mixer, so the mixer needs its format
    // first. A mixer at 44100 and an output at 22050 give a ratio of 2.0.
    m_lMixerId = m_pPitch->Connect(m_pMixer);
    ok = m_lMixerId == 0;
  }
  if (ok) {
    if (m_pVolume) ok = m_pVolume->SetFormat(&m_stFormat);
    else ok = CreateVolume(&m_pVolume, &m_stFormat) == 0;
  }
  if (ok) {
    m_lPitchId = m_pVolume->Connect(m_pPitch);
    ok = m_lPitchId == 0;
  }
  if (ok) {
    if (m_pOutFader) ok = m_pOutFader->SetFormat(&m_stFormat);
    else ok = CreateFader(&m_pOutFader, &m_stFormat) == 0;
  }
  if (ok) {
    m_lVolumeId = m_pOutFader->Connect(m_pVolume);
    ok = m_lVolumeId == 0;
  }
  if (!ok) {
    ReleaseGraph();
    return false;
  }
  // All track decoders share one demultiplexer, and the key ties each decoder to its track number.
  // Transition clears the keys before it rebuilds the chains.
  for (u32 t = 0; t < m_ulTracks; ++t) m_pDemux->SetTrackKey(m_apChain[t]->p_Decoder, t);
  ApplyOutput();
  ApplyTrackLevels();
  return true;
}

void TMultiTrackPlayer::ApplyOutput() {
  if (!m_pVolume) return;
  const SndReal volume = ClampVolume(i64{m_pResource->r_Volume} + m_stPriv.r_Volume);
  SndReal left = 0, right = 0;
  if (m_stPriv.l_Mode == 2) {
    // The previous Dolby angle goes in along with the new one, so m_lAngle has to be kept between
    // calls.
    m_lAngle = SND_fn_lSoundAngleToDolbyAngle(m_lAngle, m_stPriv.l_Angle);
    const SndReal gain = SND_fn_rAmplitudeFromDecibel(volume);
    left = SND_fn_rMulRealRealSnd(SND_RealFromDouble(SND_fn_fGetDolbyLtCoef(m_lAngle)), gain);
    right = SND_fn_rMulRealRealSnd(SND_RealFromDouble(SND_fn_fGetDolbyRtCoef(m_lAngle)), gain);
  } else if (m_stPriv.l_Mode == 0) {
    u32 channels = 0;
    for (u32 t = 0; t < m_ulTracks; ++t)
      if (m_pResource->ast_Track[t].uw_Channels > channels) channels = m_pResource->ast_Track[t].uw_Channels;
    // One track with two channels is enough for the caller's pan to be replaced by 64. Modes other
    // than 0 and 2 enter neither branch and leave both gains at 0.
    const u8 pan = channels >= 2 ? 64 : m_stPriv.st_Pan.uc_Pan;
    SndReal vl = SND_C_MinVolume, vr = SND_C_MinVolume;
    SND_fn_vVolPanToVolLR(volume, pan, 0, &vl, &vr);
    left = SND_fn_rAmplitudeFromDecibel(vl);
    right = SND_fn_rAmplitudeFromDecibel(vr);
  }
  m_pVolume->SetGains(left, right);
}

void TMultiTrackPlayer::ApplyTrackLevels() {
  const SND_tdst_ChannelValueList* values = SND_fn_pstFindChannelValueList(m_ulChannelKey);
  for (u32 t = 0; t < m_ulTracks; ++t) {
    if (!m_apChain[t]) continue;
    // The level is applied once per new slot, so a Transition does not undo what track fades have
    // set. A track past the end of the list gets 0. Volume and pan below are set on each call.
    if (m_abLevels[t]) {
      const SndReal level = values && values->a_rValues && t < values->ul_Count ? values->a_rValues[t] : 0;
      m_apChain[t]->SetLevel(level);
      if (m_apTrackFader[t]) m_apTrackFader[t]->SetLevel(0);
      m_abLevels[t] = 0;
    }
    SND_tdst_PrivSndPar q = {SND_C_One, m_pResource->ast_Track[t].r_Volume, 0, {}};
    q.st_Pan.uc_Pan = 64;
    m_apChain[t]->SetParams(&q);
  }
}

void TMultiTrackPlayer::SetParams(const SND_tdst_SndPar* p) {
  if (!p || !m_pPitch) return;
  // Starting from the stored parameters keeps the values that the conversion leaves alone. The
  // result is stored again because ApplyOutput reads it, also when Build calls it after a
  // Transition.
  SND_tdst_PrivSndPar q = m_stPriv;
  SND_fn_vBestConvertionForSndParToPrivSndPar(p, &q, SndToolGetOutputMode(), m_pResource);
  if (q.r_Pitch > SND_C_One) {
    SND_fn_vDisplayErrorEx(29,
                           "Pitch factor cannot be greater than 1.0 for MultiTrack resources.\n"
                           "Pitch ratio will be clamp to 1.0)",
                           3);
    q.r_Pitch = SND_C_One;
  }
  m_stPriv = q;
  m_pPitch->SetPitch(q.r_Pitch);
  ApplyOutput();
}

void TMultiTrackPlayer::SetTrackChainFade(SndReal target, SndReal duration, i32 curve, u32 track, u32 key) {
  // Acts on the voice chain, while SetTrackFade acts on the separate fader behind it. Both ignore
  // a key that is not the current resource's, so a command meant for another resource has no
  // effect.
  if (track < m_ulTracks && m_apChain[track] && key == m_ulChannelKey) m_apChain[track]->SetFade(duration, curve, target);
}

void TMultiTrackPlayer::SetTrackFade(SndReal target, SndReal duration, i32 curve, u32 track, u32 key) {
  if (track >= m_ulTracks || !m_apChain[track] || !m_apTrackFader[track] || key != m_ulChannelKey) return;
  if (duration == 0) m_apTrackFader[track]->SetLevel(target);
  else m_apTrackFader[track]->SetFade(duration, curve, target);
}

bool TMultiTrackPlayer::Pause() {
  if (m_pSource) m_pSource->Pause();
  if (m_pDemux) m_pDemux->Pause();
  for (u32 t = 0; t < m_ulTracks; ++t) {
    if (m_apChain[t]) m_apChain[t]->Pause();
    if (m_apTrackFader[t]) m_apTrackFader[t]->Pause();
  }
  TNode* nodes[4] = {m_pMixer, m_pPitch, m_pVolume, m_pOutFader};
  for (TNode* n : nodes)
    if (n) n->Pause();
  return true;
}

bool TMultiTrackPlayer::Resume() {
  if (m_pSource) m_pSource->Resume();
  if (m_pDemux) m_pDemux->Resume();
  for (u32 t = 0; t < m_ulTracks; ++t) {
    if (m_apChain[t]) m_apChain[t]->Resume();
    if (m_apTrackFader[t]) m_apTrackFader[t]->Resume();
  }
  TNode* nodes[4] = {m_pMixer, m_pPitch, m_pVolume, m_pOutFader};
  for (TNode* n : nodes)
    if (n) n->Resume();
  return true;
}

void TMultiTrackPlayer::SetFade(SndReal duration, i32 curve, SndReal target) {
  if (!m_pOutFader) return;
  if (duration == 0) m_pOutFader->SetLevel(target);
  else m_pOutFader->SetFade(duration, curve, target);
}

void TMultiTrackPlayer::SetLevel(SndReal level) {
  if (m_pOutFader) m_pOutFader->SetLevel(level);
}

// Track 0 stands for all tracks, as they are fed from the same source.
SndReal TMultiTrackPlayer::GetPosition() { return m_apChain[0] ? m_apChain[0]->GetPosition() : SND_C_PosUnknown; }

void TMultiTrackPlayer::GetGains(SndReal* left, SndReal* right) {
  i64 sumL = 0, sumR = 0;
  u32 n = 0;
  for (u32 t = 0; t < m_ulTracks; ++t) {
    if (!m_apChain[t]) continue;
    SndReal l = SND_C_One, r = SND_C_One;
    m_apChain[t]->GetGains(&l, &r);
    sumL += l;
    sumR += r;
    ++n;
  }
  // The chains' gains are averaged and then scaled by the volume node: left gains of 1.0 and 0.5
  // average 0.75, and a volume gain of 0.5 makes that 0.375. The track and output faders are not
  // counted. Testing n avoids a division by zero when there are no chains.
  SndReal l = n ? static_cast<SndReal>(sumL / n) : SND_C_One;
  SndReal r = n ? static_cast<SndReal>(sumR / n) : SND_C_One;
  if (m_pVolume) {
    SndReal vl = SND_C_One, vr = SND_C_One;
    m_pVolume->GetEffectiveGains(&vl, &vr);
    l = SND_fn_rMulRealRealSnd(l, vl);
    r = SND_fn_rMulRealRealSnd(r, vr);
  }
  if (left) *left = l;
  if (right) *right = r;
}

void TMultiTrackPlayer::GetFadeState(TFader::FadeState* s) {
  if (m_pOutFader) m_pOutFader->GetFadeState(s);
}
void TMultiTrackPlayer::SetFadeState(const TFader::FadeState* s) {
  if (m_pOutFader) m_pOutFader->SetFadeState(s);
}

bool TMultiTrackPlayer::Prepare(const SND_tdst_SourceDesc* desc, SND_tdst_ToolRes* resource) {
  if (!desc || !m_pSource) return false;
  if ((desc->ul_Streamed != 0) == (m_stDesc.ul_Streamed != 0)) return m_pSource->Open(desc);
  if (m_pNextSource) DestroyNode(&m_pNextSource);
  return CreateSource(&m_pNextSource, desc, resource) == 0;
}

bool TMultiTrackPlayer::Transition(const SND_tdst_SourceDesc* desc, SND_tdst_ToolRes* r) {
  // The track count has to fit the fixed arrays before TakeResource stores it. As with samples, a
  // failure here or later releases the graph.
  bool ok = desc && r && r->ul_TrackCount >= 2 && r->ul_TrackCount <= SND_C_MaxTracks && m_pDemux && m_pSource;
  // Every link of the graph comes apart.
  if (ok && m_pOutFader && m_lVolumeId >= 0) ok = m_pOutFader->Disconnect(m_lVolumeId);
  if (ok && m_pVolume && m_lPitchId >= 0) ok = m_pVolume->Disconnect(m_lPitchId);
  if (ok && m_pPitch && m_lMixerId >= 0) ok = m_pPitch->Disconnect(m_lMixerId);
  m_lVolumeId = m_lPitchId = m_lMixerId = -1;
  for (u32 t = 0; ok && t < m_ulTracks; ++t) {
    if (m_pMixer && m_alMixerId[t] >= 0) ok = m_pMixer->Disconnect(m_alMixerId[t]);
    if (ok && m_apTrackFader[t] && m_alFaderId[t] >= 0) ok = m_apTrackFader[t]->Disconnect(m_alFaderId[t]);
    if (ok && m_apChain[t] && m_alDemuxId[t] >= 0) ok = m_apChain[t]->DisconnectSource(m_alDemuxId[t]);
    // Build fills these in again; until then -1 marks the links as already taken apart.
    m_alMixerId[t] = m_alFaderId[t] = m_alDemuxId[t] = -1;
  }
  if (ok && m_lSourceId >= 0) ok = m_pDemux->Disconnect(m_lSourceId);
  m_lSourceId = -1;
  if (ok) {
    TNode* nodes[5] = {m_pDemux, m_pMixer, m_pPitch, m_pVolume, m_pOutFader};
    for (TNode* n : nodes) {
      if (!n) continue;
      n->Reset();
      n->SetOwner(r);
    }
    // This needs the old chains and the old track count, so it has to run before TakeResource and
    // Rebuild.
    for (u32 t = 0; t < m_ulTracks; ++t)
      if (m_apChain[t] && m_apChain[t]->p_Decoder) m_pDemux->ClearTrackKey(m_apChain[t]->p_Decoder);
    if (m_pNextSource) {
      DestroyNode(&m_pSource);
      m_pSource = m_pNextSource;
      m_pNextSource = nullptr;
    }
    ok = m_pSource->Attach(desc, r) && m_pDemux->SetTrackCount(r->ul_TrackCount);
  }
  if (ok) {
    // Chains past the new track count go; the others are rebuilt.
    const u32 oldTracks = m_ulTracks;
    TakeResource(r);
    for (u32 t = m_ulTracks; t < oldTracks; ++t) {
      if (m_apTrackFader[t]) DestroyNode(&m_apTrackFader[t]);
      TVoiceChain::Destroy(&m_apChain[t]);
    }
    TFormat mixFormat = m_stFormat;
    mixFormat.ul_Rate = m_ulMixRate;
    for (u32 t = 0; ok && t < m_ulTracks; ++t) {
      // Going from 2 tracks to 4, slots 2 and 3 are still empty here and are filled by Build.
      // Going from 4 to 2, the loop above has freed them.
      if (!m_apChain[t]) continue;
      const SND_tdst_ToolResTrack& tr = r->ast_Track[t];
      const TFormat src = SourceFormat(tr.uw_Bits, tr.uw_Channels, tr.ul_Rate);
      ok = m_apChain[t]->Rebuild(&src, &mixFormat, tr.l_DecoderType, r);
      if (ok && m_apTrackFader[t]) {
        m_apTrackFader[t]->Reset();
        m_apTrackFader[t]->SetOwner(r);
      }
    }
  }
  if (ok) {
    m_stDesc = *desc;
    ok = Build();
  }
  if (!ok) ReleaseGraph();
  return ok;
}

// ---------------------------------------------------------------- silences

TSilencePlayer::~TSilencePlayer() {
  if (m_pSilence) DestroyNode(&m_pSilence);
}

bool TSilencePlayer::Build() {
  // The duration is in 16.16 seconds: 0x8000 at a rate of 48000 gives 24000 frames. A result of 0
  // or less fails the build.
  const SndReal frames = SND_fn_rMulRealRealSnd(m_pResource->r_Duration, static_cast<SndReal>(m_stFormat.ul_Rate));
  return frames > 0 && CreateSilence(&m_pSilence, &m_stFormat, static_cast<u32>(frames), m_stFormat.ul_Rate) == 0;
}

bool TSilencePlayer::Pause() {
  // An ended node is refused because writing NODE_PAUSED would overwrite its ended state.
  if (!m_pSilence || m_pSilence->IsEnded()) return false;
  m_pSilence->m_lState = NODE_PAUSED;
  return true;
}

bool TSilencePlayer::Resume() {
  if (!m_pSilence) return false;
  m_pSilence->m_lState = NODE_RUNNING;
  return true;
}

void TSilencePlayer::SetPosition(SndReal t) {
  if (m_pSilence) m_pSilence->SetPosition(t);
}

SndReal TSilencePlayer::GetPosition() { return m_pSilence ? m_pSilence->GetPosition() : SND_C_PosUnknown; }

void TSilencePlayer::SetFade(SndReal duration, i32, SndReal) {
  if (!m_pSilence) return;
  // A silence has no level to fade, so curve and target are ignored and the duration alone arms a
  // countdown, which SetLevel cancels.
  m_pSilence->m_bCountdown = 1;
  m_pSilence->m_rCountdown = duration;
}

void TSilencePlayer::SetLevel(SndReal) {
  if (m_pSilence) m_pSilence->m_bCountdown = 0;
}

void TSilencePlayer::GetGains(SndReal* left, SndReal* right) {
  if (left) *left = SND_C_One;
  if (right) *right = SND_C_One;
}

bool TSilencePlayer::Transition(const SND_tdst_SourceDesc*, SND_tdst_ToolRes* resource) {
  if (!resource) return false;
  // Build overwrites m_pSilence without a check, so the old node has to go first. GetOutput
  // returns a new node afterwards.
  if (m_pSilence) DestroyNode(&m_pSilence);
  m_pResource = resource;
  return Build();
}

// ---------------------------------------------------------------- factory

i32 CreatePlayer(TPlayer** out, const SND_tdst_SourceDesc* desc, const TFormat* format, SND_tdst_ToolRes* r,
                 const SND_tdst_SndPar* params) {
  if (!out || !r) return -1;
  TPlayer* p = nullptr;
  // Samples and MultiTracks need a descriptor for their source; a silence does not. A MultiTrack
  // with fewer than 2 or more than SND_C_MaxTracks tracks gets no player.
  if (r->l_Kind == SND_C_ResSample && desc) {
    p = NewPlayer<TSamplePlayer>();
  } else if (r->l_Kind == SND_C_ResMultiTrack && desc && r->ul_TrackCount >= 2 &&
             r->ul_TrackCount <= SND_C_MaxTracks) {
    p = NewPlayer<TMultiTrackPlayer>();
  } else if (r->l_Kind == SND_C_ResSilence) {
    p = NewPlayer<TSilencePlayer>();
  } else {
    return -1;
  }
  bool ok = p->SetFormat(format);
  if (ok) {
    if (desc) p->m_stDesc = *desc;
    p->m_pResource = r;
    // Build relies on the track count and mixing rate set here.
    if (r->l_Kind == SND_C_ResMultiTrack) static_cast<TMultiTrackPlayer*>(p)->TakeResource(r);
    ok = p->Build();
  }
  if (!ok) {
    // The player's destructor frees a partly built graph, and *out is left untouched.
    SND_fn_vReleasePlayer(&p);
    return -1;
  }
  // This has to follow Build, because samples and MultiTracks drop parameters while their graph is
  // missing.
  if (params) p->SetParams(params);
  *out = p;
  return 0;
}
