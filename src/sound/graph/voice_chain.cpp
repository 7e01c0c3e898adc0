/*
 * Runs one voice as a chain of decoder, pitch, volume and fader, joined into one unit by
 * TVoiceChain. Data is pulled from the fader end: it works out the fade level, sets it on the
 * volume node and asks that node for frames, which in turn pulls from the pitch node. The volume
 * node scales 16-bit samples and always puts out stereo. A chain is reused by calling Rebuild,
 * which only takes it apart, and then Create with the same pointer, which refits and reconnects
 * the nodes.
 */
#include "sound/graph/voice_chain.h"

#include <cstring>

#include "sound/tool/snd_tool.h"

namespace {

// Out-of-range values stick at the limits, as a plain cast would wrap a loud peak to the opposite
// sign.
i16 Clamp16(i64 v) { return static_cast<i16>(v > 32767 ? 32767 : (v < -32768 ? -32768 : v)); }

bool IsChainFormat(const TFormat* f) {
  return f && f->ul_Encoding == 1 && f->uw_Bits == 16 && (f->uw_Channels == 1 || f->uw_Channels == 2);
}

}  // namespace

// ---------------------------------------------------------------- TVolume

bool TVolume::AcceptsInputFormat(const TFormat* f) {
  // The channel count is left out of the test because GetData takes mono as well as stereo.
  return f && f->ul_Encoding == m_stFormat.ul_Encoding && f->uw_Bits == m_stFormat.uw_Bits &&
         f->ul_Rate == m_stFormat.ul_Rate;
}

bool TVolume::SetFormat(const TFormat* format) {
  // The output is always two channels: mono input is expanded.
  if (!format || format->uw_Channels != 2 || !TNode::SetFormat(format)) return false;
  m_ulFrameBytes = format->uw_Channels * 2u;
  return true;
}

void TVolume::OnConnected() {
  // Remembered at connection time, so an input whose format changes afterwards must be connected
  // again.
  m_uwInputChannels = m_pInput->m_stFormat.uw_Channels;
  m_ulInputFrameBytes = m_uwInputChannels * 2u;
}

// Takes decibels but stores a linear amplitude, which GetData can multiply with the gains
// directly.
void TVolume::SetVolume(SndReal volume) { m_rVolume = SND_fn_rAmplitudeFromDecibel(volume); }

void TVolume::SetPosition(SndReal t) {
  if (m_pInput) m_pInput->SetPosition(t);
}

SndReal TVolume::GetPosition() { return m_pInput ? m_pInput->GetPosition() : SND_C_PosUnknown; }

void TVolume::SetGains(SndReal left, SndReal right) {
  m_rGainL = left;
  m_rGainR = right;
}

void TVolume::GetGains(SndReal* left, SndReal* right) {
  if (left) *left = m_rGainL;
  if (right) *right = m_rGainR;
}

void TVolume::GetEffectiveGains(SndReal* left, SndReal* right) {
  // These are the gains used by the latest GetData. Values just passed to SetGains show up here
  // only after the next pull.
  if (left) *left = m_rEffL;
  if (right) *right = m_rEffR;
}

TVolumeStereo::~TVolumeStereo() { SND_fn_vFreeSnd(m_stInput.p_Data); }

i32 TVolumeStereo::GetData(TBuffer* out, u32* count, TNode*) {
  *count = 0;
  if (m_lState == NODE_PAUSED || m_lState == NODE_ENDED) return m_lState;
  if (!m_pInput) return GD_ERROR;
  // Full volume skips the fixed-point multiplication and leaves the gains exact.
  if (m_rVolume == SND_C_One) {
    m_rEffL = m_rGainL;
    m_rEffR = m_rGainR;
  } else {
    m_rEffL = SND_fn_rMulRealRealSnd(m_rGainL, m_rVolume);
    m_rEffR = SND_fn_rMulRealRealSnd(m_rGainR, m_rVolume);
  }
  // Goes from 16 fraction bits to 14, so a gain of 0x10000 becomes 0x4000, the unity value tested
  // below.
  m_wMulL = m_rEffL >> 2;
  m_wMulR = m_rEffR >> 2;

  const u32 n = out->ul_Count;
  // Multiplied in 64 bits so that a huge frame count is refused instead of wrapping to a small
  // allocation.
  const u64 bytes = u64{n} * m_ulInputFrameBytes;
  if (bytes > 0x7FFFFFFFu) return GD_ERROR;
  // The buffer only grows, so once it fits the largest pull no further allocation takes place.
  if (bytes > m_ulInputCapacity) {
    m_stInput.p_Data = SND_fn_pvReAllocSnd(m_stInput.p_Data, static_cast<u32>(bytes));
    m_ulInputCapacity = static_cast<u32>(bytes);
  }
  m_stInput.ul_Count = n;
  u32 d = 0;
  i32 code = m_pInput->GetData(&m_stInput, &d, this);
  if (d > n) d = n;
  // The state changes now, but frames that came with the end code are still scaled and returned.
  // The next call stops at the top.
  if (code == GD_LAST || code == GD_ENDED) m_lState = NODE_ENDED;
  if (d == 0) return code;

  const i16* src = static_cast<const i16*>(m_stInput.p_Data);
  i16* dst = static_cast<i16*>(out->p_Data);
  const i64 mulL = m_wMulL, mulR = m_wMulR;
  const bool unity = mulL == 0x4000 && mulR == 0x4000;
  if (m_uwInputChannels == 1) {
    if (unity) {
      for (u32 i = 0; i < d; ++i) dst[2 * i] = dst[2 * i + 1] = src[i];
    } else {
      // Groups of 8 samples keep the top 16 bits of each product; the tail
      // is scaled in one shift.
      const u32 groups = d / 8 * 8;
      // With 20 frames, the first 16 are scaled here and the last 4 in the loop below. The two can
      // differ slightly: sample 1003 at multiplier 0x2000 gives 500 here, a multiple of 4, and 501
      // in the tail.
      for (u32 i = 0; i < groups; ++i) {
        dst[2 * i] = Clamp16(((src[i] * mulL) >> 16) << 2);
        dst[2 * i + 1] = Clamp16(((src[i] * mulR) >> 16) << 2);
      }
      for (u32 i = groups; i < d; ++i) {
        dst[2 * i] = Clamp16((src[i] * mulL) >> 14);
        dst[2 * i + 1] = Clamp16((src[i] * mulR) >> 14);
      }
    }
  } else if (unity) {
    // A stereo frame is two 16-bit samples, hence 4 bytes.
    std::memcpy(dst, src, u64{d} * 4);
  } else {
    // Stereo input uses the coarser form for all frames, with no separate tail.
    for (u32 i = 0; i < d; ++i) {
      dst[2 * i] = Clamp16(((src[2 * i] * mulL) >> 16) << 2);
      dst[2 * i + 1] = Clamp16(((src[2 * i + 1] * mulR) >> 16) << 2);
    }
  }
  *count = d;
  return code;
}

i32 CreateVolume(TVolume** out, const TFormat* format) {
  TVolumeStereo* v = SND_NewNode<TVolumeStereo>();
  if (!v->SetFormat(format)) {
    TNode* n = v;
    TNode_Destroy(&n);
    return -1;
  }
  // Room for a pull of stereo input, whatever input connects later.
  v->m_ulInputCapacity = SND_C_ReservedPullFrames * 4;
  // The recorded capacity must match the allocation, as GetData reallocates only when a pull
  // exceeds it.
  v->m_stInput.p_Data = SND_fn_pvReAllocSnd(v->m_stInput.p_Data, v->m_ulInputCapacity);
  *out = v;
  return 0;
}

// ---------------------------------------------------------------- TFader

i32 TFader::GetData(TBuffer* out, u32* count, TNode*) {
  *count = 0;
  if (m_lState == NODE_PAUSED || m_lState == NODE_ENDED) return m_lState;
  if (!m_pInput) return GD_ERROR;
  if (m_bFading) {
    // The length of the fade in frames: a rate of 48000 and a duration of 0x20000, two seconds,
    // give 96000. With 72000 of them remaining, progress is one quarter. A total of zero counts as
    // finished.
    SndReal total = SND_fn_rMulRealRealSnd(static_cast<SndReal>(m_stFormat.ul_Rate), m_rDuration);
    SndReal progress = total > 0 ? SND_C_One - SND_fn_rDivRealRealSnd(m_lRemaining, total) : SND_C_One;
    // Worked out once per pull, so the level moves in steps as long as the pull.
    m_rCurrent = SND_fn_rVolumeInterpolation(progress, m_lCurve, m_rStart, m_rLevel);
    // Counts the frames asked for, not those delivered. A remainder of exactly 0 keeps the fade on
    // for one more pull, which then reaches full progress.
    m_lRemaining -= static_cast<i32>(out->ul_Count);
    if (m_lRemaining < 0) m_bFading = 0;
  } else {
    m_rCurrent = m_rLevel;
  }
  // Must come before the pull, since the input applies its volume within that same GetData.
  m_pInput->SetVolume(m_rCurrent + m_rVolumeOffset);
  i32 code = m_pInput->GetData(out, count, this);
  if (code == GD_LAST || code == GD_ENDED) m_lState = NODE_ENDED;
  return code;
}

void TFader::SetFade(SndReal duration, i32 curve, SndReal target) {
  if (duration == 0) {
    m_bFading = 0;
    m_rLevel = m_rCurrent = target;
    return;
  }
  m_lCurve = curve;
  m_rDuration = duration;
  // An idle fader starts from its settled level. One still fading starts from the level it has
  // reached, so a new fade does not jump. While a fade runs, m_rLevel holds its target.
  if (!m_bFading) m_rCurrent = m_rLevel;
  m_rStart = m_rCurrent;
  m_lRemaining = SND_fn_rMulRealRealSnd(duration, static_cast<SndReal>(m_stFormat.ul_Rate));
  m_rLevel = target;
  m_bFading = 1;
}

void TFader::SetLevel(SndReal level) {
  m_bFading = 0;
  m_rLevel = m_rCurrent = level;
}

void TFader::GetFadeState(FadeState* out) const { *out = {m_lRemaining, m_rLevel, m_bFading, m_rCurrent}; }

void TFader::SetFadeState(const FadeState* in) {
  // The curve, duration and start level are not part of this state and stay as the fader has them.
  m_lRemaining = in->l_Remaining;
  m_rLevel = in->r_Level;
  m_bFading = static_cast<u8>(in->b_Fading != 0);
  m_rCurrent = in->r_Current;
}

i32 CreateFader(TFader** out, const TFormat* format) {
  TFader* f = SND_NewNode<TFader>();
  if (!f->SetFormat(format)) {
    TNode* n = f;
    TNode_Destroy(&n);
    return -1;
  }
  *out = f;
  return 0;
}

// ---------------------------------------------------------------- TVoiceChain

i32 TVoiceChain::Create(TVoiceChain** out, const TFormat* source, const TFormat* output, i32 decoderType,
                        void* owner) {
  if (!out) return -1;
  // Remembers whether this call allocated the chain, so that a failure frees only its own
  // allocation and leaves a chain passed in to the caller.
  bool fresh = false;
  if (!*out) {
    auto* c = static_cast<TVoiceChain*>(SND_fn_pvMallocSnd(sizeof(TVoiceChain)));
    // No constructor runs on this memory. The null node pointers make Build create the nodes, and
    // ids of -1 mark them as not connected.
    std::memset(c, 0, sizeof *c);
    c->l_VolumeId = c->l_DecoderId = c->l_PitchId = -1;
    c->r_Latency = SndToolGetOutputLatency();
    *out = c;
    fresh = true;
  }
  if (!(*out)->Init(source, output, decoderType, owner)) {
    if (fresh) {
      SND_fn_vFreeSnd(*out);
      *out = nullptr;
    }
    return -1;
  }
  return 0;
}

bool TVoiceChain::Init(const TFormat* source, const TFormat* output, i32 decoderType, void* owner) {
  // Both formats are checked before anything changes, so a refused one leaves an existing chain
  // intact.
  if (!IsChainFormat(source) || !IsChainFormat(output)) return false;
  st_SourceFormat = *source;
  st_OutputFormat = *output;
  l_DecoderType = decoderType;
  return Build(owner);
}

void TVoiceChain::DestroyNodes() {
  // Goes from the output back to the decoder, so that each node is gone before the one it pulls
  // from.
  TNode* n = p_Fader;
  TNode_Destroy(&n);
  n = p_Volume;
  TNode_Destroy(&n);
  n = p_Pitch;
  TNode_Destroy(&n);
  n = p_Decoder;
  TNode_Destroy(&n);
  p_Fader = nullptr;
  p_Volume = nullptr;
  p_Pitch = nullptr;
  p_Decoder = nullptr;
  l_VolumeId = l_DecoderId = l_PitchId = -1;
}

bool TVoiceChain::Build(void* owner) {
  bool ok = true;
  // A node that is already there is refitted to the new format, and only a missing one is created.
  if (p_Decoder) ok = p_Decoder->SetFormat(&st_SourceFormat);
  else ok = Create_TDecoder(&p_Decoder, &st_SourceFormat, l_DecoderType, owner) == 0;
  TFormat pitchFormat = st_OutputFormat;
  // The pitch node works at the output rate but keeps the source's channel count, as mono becomes
  // stereo only in the volume node.
  pitchFormat.uw_Channels = st_SourceFormat.uw_Channels;
  if (ok) {
    if (p_Pitch) ok = p_Pitch->SetFormat(&pitchFormat);
    else ok = CreatePitch(&p_Pitch, &pitchFormat) == 0;
  }
  if (ok) {
    if (p_Volume) ok = p_Volume->SetFormat(&st_OutputFormat);
    else ok = CreateVolume(&p_Volume, &st_OutputFormat) == 0;
  }
  if (ok) {
    if (p_Fader) ok = p_Fader->SetFormat(&st_OutputFormat);
    else ok = CreateFader(&p_Fader, &st_OutputFormat) == 0;
  }
  if (ok) {
    // An id of 0 or more is a connection still in place and is kept. Each must come out as 0.
    if (l_VolumeId < 0) l_VolumeId = p_Fader->Connect(p_Volume);
    if (l_PitchId < 0) l_PitchId = p_Volume->Connect(p_Pitch);
    if (l_DecoderId < 0) l_DecoderId = p_Pitch->Connect(p_Decoder);
    ok = l_VolumeId == 0 && l_PitchId == 0 && l_DecoderId == 0;
  }
  // All or nothing: a failure at any step leaves no nodes behind.
  if (!ok) DestroyNodes();
  return ok;
}

bool TVoiceChain::Rebuild(const TFormat* source, const TFormat* output, i32 decoderType, void* owner) {
  bool ok = true;
  // The call stands before "&& ok" so that every link is cut even after an earlier one failed.
  if (p_Fader && l_VolumeId >= 0) ok = p_Fader->Disconnect(l_VolumeId) && ok;
  if (p_Volume && l_PitchId >= 0) ok = p_Volume->Disconnect(l_PitchId) && ok;
  if (p_Pitch && l_DecoderId >= 0) ok = p_Pitch->Disconnect(l_DecoderId) && ok;
  l_VolumeId = l_PitchId = l_DecoderId = -1;
  if (!ok) {
    DestroyNodes();
    return false;
  }
  TNode* nodes[4] = {p_Decoder, p_Pitch, p_Volume, p_Fader};
  for (TNode* n : nodes) {
    if (!n) continue;
    n->Reset();
    n->SetOwner(owner);
  }
  if (p_Decoder && decoderType != l_DecoderType) {
    TNode* n = p_Decoder;
    TNode_Destroy(&n);
    // The null pointer makes the next Build create a decoder of the new type.
    p_Decoder = nullptr;
  }
  // Has to be compared before the source format is overwritten below.
  if (p_Pitch && source && source->uw_Channels != st_SourceFormat.uw_Channels) {
    TNode* n = p_Pitch;
    TNode_Destroy(&n);
    p_Pitch = nullptr;
  }
  if (source) st_SourceFormat = *source;
  if (output) st_OutputFormat = *output;
  return true;
}

void TVoiceChain::SetParams(const SND_tdst_PrivSndPar* params) {
  if (!params) return;
  if (p_Volume) {
    // Any mode other than 0 and 2 keeps these zeros, which silences the voice.
    SndReal left = 0, right = 0;
    if (params->l_Mode == 0) {
      SndReal vl = SND_C_MinVolume, vr = SND_C_MinVolume;
      SND_fn_vVolPanToVolLR(params->r_Volume, params->st_Pan.uc_Pan, st_SourceFormat.uw_Channels == 1 ? 1 : 0, &vl, &vr);
      left = SND_fn_rAmplitudeFromDecibel(vl);
      right = SND_fn_rAmplitudeFromDecibel(vr);
    } else if (params->l_Mode == 2) {
      // The previous angle goes into the conversion and the result is stored, so each call depends
      // on the one before.
      l_SurroundAngle = SND_fn_lSoundAngleToDolbyAngle(l_SurroundAngle, params->l_Angle);
      SndReal gain = SND_fn_rAmplitudeFromDecibel(params->r_Volume);
      left = SND_fn_rMulRealRealSnd(SND_RealFromDouble(SND_fn_fGetDolbyLtCoef(l_SurroundAngle)), gain);
      right = SND_fn_rMulRealRealSnd(SND_RealFromDouble(SND_fn_fGetDolbyRtCoef(l_SurroundAngle)), gain);
    }
    p_Volume->SetGains(left, right);
  }
  if (p_Pitch) p_Pitch->SetPitch(params->r_Pitch);
}

void TVoiceChain::SetFade(SndReal duration, i32 curve, SndReal target) {
  if (!p_Fader) return;
  // A fade of no length takes effect at once and ends any fade in progress.
  if (duration == 0) p_Fader->SetLevel(target);
  else p_Fader->SetFade(duration, curve, target);
}

void TVoiceChain::SetLevel(SndReal level) {
  if (p_Fader) p_Fader->SetLevel(level);
}

void TVoiceChain::GetFadeState(TFader::FadeState* out) const {
  if (p_Fader) p_Fader->GetFadeState(out);
}

void TVoiceChain::SetFadeState(const TFader::FadeState* in) {
  if (p_Fader) p_Fader->SetFadeState(in);
}

void TVoiceChain::GetGains(SndReal* left, SndReal* right) {
  if (p_Volume) {
    p_Volume->GetEffectiveGains(left, right);
    return;
  }
  // Without a volume node nothing is scaled, so full gain is reported.
  if (left) *left = SND_C_One;
  if (right) *right = SND_C_One;
}

SndReal TVoiceChain::GetPosition() {
  if (!p_Decoder) return SND_C_PosUnknown;
  SndReal p = p_Decoder->GetPosition();
  // The two markers are not times, so they are returned before the latency is subtracted.
  if (p == SND_C_PosUnknown || p == SND_C_PosEnded) return p;
  p -= r_Latency;
  // With a latency of 0x4000, a decoder position of 0x3000 gives 0 instead of a negative time.
  return p < 0 ? 0 : p;
}

void TVoiceChain::SetPosition(SndReal t) {
  if (p_Decoder) p_Decoder->SetPosition(t);
}

i32 TVoiceChain::ConnectSource(TNode* source) { return p_Decoder ? p_Decoder->Connect(source) : -1; }

bool TVoiceChain::DisconnectSource(i32 id) { return p_Decoder && p_Decoder->Disconnect(id); }

TNode* TVoiceChain::GetOutput() {
  // The node nearest the output is the one to pull from. After a successful Build that is the
  // fader.
  if (p_Fader) return p_Fader;
  if (p_Volume) return p_Volume;
  return p_Decoder;
}

void TVoiceChain::Pause() {
  // Each node keeps its own state, so all of them are told, not just the output.
  TNode* nodes[4] = {p_Decoder, p_Pitch, p_Volume, p_Fader};
  for (TNode* n : nodes)
    if (n) n->Pause();
}

void TVoiceChain::Resume() {
  TNode* nodes[4] = {p_Decoder, p_Pitch, p_Volume, p_Fader};
  for (TNode* n : nodes)
    if (n) n->Resume();
}

void TVoiceChain::Destroy(TVoiceChain** chain) {
  if (!chain || !*chain) return;
  (*chain)->DestroyNodes();
  // The chain came from SND_fn_pvMallocSnd, so it is freed by the matching call, after its nodes.
  SND_fn_vFreeSnd(*chain);
  *chain = nullptr;
}
