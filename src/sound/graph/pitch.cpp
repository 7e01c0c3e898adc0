/*
 * Pulls 16-bit frames from one input and replays them at another speed, with positions counted in
 * 1/4096 of a frame. m_ulStep, the pitch factor times the ratio of input rate to own rate, is the
 * distance between two output frames; at 4096 GetData hands the pull straight to the input.
 * Otherwise GetData works out the input frames needed, puts frames kept from the last pull before
 * the new ones in the work buffer, and lets Resample choose one of three writers. m_ulFraction and
 * m_awHistory carry the position and the last two frames between pulls and have to match.
 */
#include "sound/graph/pitch.h"

#include <cmath>
#include <cstring>

namespace {

bool IsSimpleRatio(SndReal ratio) { return ratio == 0x4000 || ratio == 0x8000 || (ratio & 0xFFFF) == 0; }

i16 Sat16(i32 v) { return static_cast<i16>(v > 32767 ? 32767 : (v < -32768 ? -32768 : v)); }

}  // namespace

TPitch::~TPitch() { SND_fn_vFreeSnd(m_stWork.p_Data); }

bool TPitch::Disconnect(i32 id) {
  if (!TSingleInputNode::Disconnect(id)) return false;
  // The kept frames belong to the old input and must not be blended with the next one's.
  m_bNoHistory = 1;
  return true;
}

bool TPitch::AcceptsInputFormat(const TFormat* f) {
  return f && f->ul_Encoding == m_stFormat.ul_Encoding && f->uw_Bits == m_stFormat.uw_Bits &&
         f->uw_Channels == m_stFormat.uw_Channels;
}

bool TPitch::SetFormat(const TFormat* format) {
  if (!TNode::SetFormat(format)) return false;
  m_uwChannels = format->uw_Channels;
  m_ulFrameBytes = m_uwChannels * 2u;
  return true;
}

void TPitch::OnConnected() {
  // An input at 22050 and an own rate of 44100 give 0.5, so at pitch 1.0 (4096) the step becomes
  // 2048.
  m_rRateRatio = SND_fn_rDivRealRealSnd(static_cast<SndReal>(m_pInput->m_stFormat.ul_Rate),
                                        static_cast<SndReal>(m_stFormat.ul_Rate));
  m_bSimpleRatio = IsSimpleRatio(m_rRateRatio) ? 1 : 0;
  m_ulStep = static_cast<u32>(SND_fn_rMulRealRealSnd(static_cast<SndReal>(m_ulPitch), m_rRateRatio));
}

void TPitch::SetPosition(SndReal t) {
  if (m_pInput) m_pInput->SetPosition(t);
}

SndReal TPitch::GetPosition() { return m_pInput ? m_pInput->GetPosition() : SND_C_PosUnknown; }

bool TPitch::SetSimpleRatio(i32 mode) {
  if (mode == 1) {
    u32 v = (static_cast<u32>(m_rRateRatio) * m_ulStep) >> 16;
    if (v == 1024 || v == 2048 || (v % 4096) == 0) {
      m_bSimpleRatio = 1;
    } else {
      m_bSimpleRatio = 0;
      return false;
    }
  } else {
    m_bSimpleRatio = static_cast<u8>(mode);
  }
  return true;
}

void TPitch::SetPitch(SndReal pitch) {
  float x = static_cast<float>(pitch) / 65536.0f;
  if (x >= 128.0f || x <= 0.008f) {
    SND_fn_vDisplayError(29, "Dynamic Pitch is too high or too low.");
    x = 1.0f;
  }
  m_ulPitch = static_cast<u32>(std::floor(x * 4096.0f + 0.5f));
  m_ulStep = static_cast<u32>(SND_fn_rMulRealRealSnd(static_cast<SndReal>(m_ulPitch), m_rRateRatio));
  // With the flag cleared Resample takes the linear path, which works for steps other than whole,
  // half or quarter ones.
  if (m_ulStep != 4096) m_bSimpleRatio = 0;
}

bool TPitch::GrowWork(u64 frames) {
  u64 bytes = frames * m_ulFrameBytes;
  if (bytes > 0x7FFFFFFFu) return false;
  if (bytes <= m_ulWorkCapacity) return true;
  m_stWork.p_Data = SND_fn_pvReAllocSnd(m_stWork.p_Data, static_cast<u32>(bytes));
  m_ulWorkCapacity = static_cast<u32>(bytes);
  return true;
}

void TPitch::SaveHistory(u32 validFrames) {
  const i16* work = static_cast<const i16*>(m_stWork.p_Data);
  // Two frames are kept because a position between frames needs both neighbours. A single valid
  // frame pushes the newer one into the older slot.
  if (validFrames >= 2) {
    std::memcpy(m_awHistory[0], work + (validFrames - 2) * m_uwChannels, m_ulFrameBytes);
    std::memcpy(m_awHistory[1], work + (validFrames - 1) * m_uwChannels, m_ulFrameBytes);
  } else if (validFrames == 1) {
    std::memcpy(m_awHistory[0], m_awHistory[1], sizeof m_awHistory[1]);
    std::memcpy(m_awHistory[1], work, m_ulFrameBytes);
  }
  m_bNoHistory = 0;
}

u32 TPitch::Resample(TBuffer* out) {
  // Whole steps without a fraction land on input frames, so a copy is enough, in nearest mode too.
  // The half and quarter path interpolates, so nearest mode has to avoid it.
  if (m_ulFraction == 0 && (m_ulStep % 4096) == 0 && m_bSimpleRatio) return ResampleWhole(out);
  if ((m_ulStep == 2048 || m_ulStep == 1024) && m_bSimpleRatio && !m_bNearest) return ResampleHalfQuarter(out);
  return ResampleLinear(out);
}

i32 TPitch::GetData(TBuffer* out, u32* count, TNode*) {
  *count = 0;
  if (m_lState == NODE_PAUSED || m_lState == NODE_ENDED) return m_lState;
  if (!m_pInput) return GD_ERROR;
  if (m_ulStep == 4096) {
    m_bNoHistory = 1;
    return m_pInput->GetData(out, count, this);
  }
  const u32 n = out->ul_Count;
  // t is the position just after this pull, and c counts the frames up to where the next pull
  // starts. For n = 100, step 2048 and no fraction, t is 204800, or frame 50, so c is 51 (frames 0
  // to 50); an end between two frames takes one more.
  const u64 t = u64{n} * m_ulStep + m_ulFraction;
  u64 c = (t >> 12) + 1 + ((t & 4095) ? 1 : 0);
  if (!GrowWork(c)) return GD_ERROR;
  i16* work = static_cast<i16*>(m_stWork.p_Data);

  u32 histFrames = 0;
  if (!m_bNoHistory) {
    // A full pull ends on its last frame if the fraction is 0, otherwise between its last two, so
    // one or two kept frames go in front.
    if (m_ulFraction != 0) {
      std::memcpy(work, m_awHistory[0], m_ulFrameBytes);
      std::memcpy(work + m_uwChannels, m_awHistory[1], m_ulFrameBytes);
      histFrames = 2;
    } else {
      std::memcpy(work, m_awHistory[1], m_ulFrameBytes);
      histFrames = 1;
    }
    if (c < 2) return GD_OK;
  }
  const u32 asked = static_cast<u32>(c - histFrames);
  TBuffer in = {asked, work + histFrames * m_uwChannels};
  u32 got = 0;
  i32 code = m_pInput->GetData(&in, &got, this);
  if (got > asked) got = asked;

  // GD_OK and GD_NEAR_END are taken to mean a filled request. GD_LAST counts as full only if the
  // counts match; otherwise the branch below shortens the output.
  if (code == GD_OK || code == GD_NEAR_END || (code == GD_LAST && got == asked)) {
    SaveHistory(histFrames + got);
    TBuffer o = {n, out->p_Data};
    *count = Resample(&o);
    return code;
  }
  if (code == GD_PAUSED || code == GD_ENDED || code == GD_LAST || code == GD_STARVED) {
    if (got == 0) return code;
    i64 m = (static_cast<i64>(got) * 4096 - m_ulFraction) / m_ulStep;
    if (m > 0) --m;
    // Never past the frames that are there.
    const u64 valid = u64{histFrames} + got;
    // Index of the highest input frame read for the last output. With step 3072, no fraction and 3
    // outputs, the last position is 6144, or 1.5, so frame 2 is read and 3 valid frames are
    // enough.
    auto needs = [&](i64 frames) {
      u64 last = static_cast<u64>(frames - 1) * m_ulStep + m_ulFraction;
      return (last >> 12) + ((last & 4095) ? 1 : 0);
    };
    while (m > 0 && needs(m) >= valid) --m;
    SaveHistory(histFrames + got);
    if (m > 0) {
      TBuffer o = {static_cast<u32>(m), out->p_Data};
      *count = Resample(&o);
    }
    return code;
  }
  *count = got;
  return code;
}

void TPitchInterp::LinearFrame(const i16* work, i16* out, u32 p) const {
  if (m_bNearest) {
    const i16* s = work + ((p + 2048) >> 12) * m_uwChannels;
    for (u16 ch = 0; ch < m_uwChannels; ++ch) out[ch] = s[ch];
    return;
  }
  const i16* s0 = work + (p >> 12) * m_uwChannels;
  const i32 f = static_cast<i32>(p & 4095);
  if (f == 0) {
    // On a frame: its successor does not count (and may not be there).
    for (u16 ch = 0; ch < m_uwChannels; ++ch) out[ch] = s0[ch];
    return;
  }
  const i16* s1 = s0 + m_uwChannels;
  for (u16 ch = 0; ch < m_uwChannels; ++ch) out[ch] = static_cast<i16>(s0[ch] + (((s1[ch] - s0[ch]) * f) >> 12));
}

u32 TPitchInterp::ResampleWhole(TBuffer* out) {
  const i16* work = static_cast<const i16*>(m_stWork.p_Data);
  i16* dst = static_cast<i16*>(out->p_Data);
  const u32 stride = m_ulStep >> 12;
  for (u32 o = 0; o < out->ul_Count; ++o)
    std::memcpy(dst + o * m_uwChannels, work + u64{o} * stride * m_uwChannels, m_ulFrameBytes);
  m_ulFraction = 0;
  return out->ul_Count;
}

u32 TPitchInterp::ResampleHalfQuarter(TBuffer* out) {
  const i16* work = static_cast<const i16*>(m_stWork.p_Data);
  i16* dst = static_cast<i16*>(out->p_Data);
  const u32 n = out->ul_Count;
  const u32 per = 4096 / m_ulStep;  // output frames per input frame: 2 or 4
  u64 p = m_ulFraction;
  u32 o = 0;
  // Blocks need p on a frame, so single frames are written until then. Step 1024 from fraction 512
  // never gets there, and this loop writes the whole output.
  for (; o < n && (p & 4095) != 0; ++o, p += m_ulStep) LinearFrame(work, dst + o * m_uwChannels, static_cast<u32>(p));
  for (; o + per <= n; o += per, p += 4096) {
    const i16* s0 = work + (p >> 12) * m_uwChannels;
    const i16* s1 = s0 + m_uwChannels;
    for (u16 ch = 0; ch < m_uwChannels; ++ch) {
      i32 d = s1[ch] - s0[ch];
      i16* f = dst + o * m_uwChannels + ch;
      f[0] = s0[ch];
      if (per == 2) {
        f[m_uwChannels] = Sat16(s0[ch] + (d >> 1));
      } else {
        f[m_uwChannels] = Sat16(s0[ch] + (d >> 2));
        f[2 * m_uwChannels] = Sat16(s0[ch] + (d >> 1));
        // Both shifts round down, so the sum can pass s1 by one: from -32767 to -32768, d is -1,
        // each shift gives -1, and the result of -32769 needs Sat16.
        f[3 * m_uwChannels] = Sat16(s0[ch] + (d >> 2) + (d >> 1));
      }
    }
  }
  for (; o < n; ++o, p += m_ulStep) LinearFrame(work, dst + o * m_uwChannels, static_cast<u32>(p));
  // Whole frames are dropped because the next pull puts the kept frames at the start of the work
  // buffer and counts from 0 again.
  m_ulFraction = static_cast<u32>(p & 4095);
  return n;
}

u32 TPitchInterp::ResampleLinear(TBuffer* out) {
  const i16* work = static_cast<const i16*>(m_stWork.p_Data);
  i16* dst = static_cast<i16*>(out->p_Data);
  u64 p = m_ulFraction;
  for (u32 o = 0; o < out->ul_Count; ++o, p += m_ulStep) LinearFrame(work, dst + o * m_uwChannels, static_cast<u32>(p));
  m_ulFraction = static_cast<u32>(p & 4095);
  return out->ul_Count;
}

i32 CreatePitch(TPitch** out, const TFormat* format) {
  TPitch* p = SND_NewNode<TPitchInterp>();
  // Reserving here lets pulls up to that size run without reallocating. On failure *out is left
  // untouched.
  if (!p->SetFormat(format) || !p->Reserve(SND_C_ReservedPitchFrames)) {
    TNode* n = p;
    TNode_Destroy(&n);
    return -1;
  }
  *out = p;
  return 0;
}
