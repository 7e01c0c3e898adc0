/*
 * Supplies 16-bit frames to a pulling node from plain PCM or IMA-ADPCM input, and creates the
 * decoder that fits a type number. PCM is read straight into the caller's buffer. For IMA, GetData
 * cuts a pull into steps that fit a fixed input buffer, and each Step reads the header if still
 * due, then raw frames, then coded bytes. A mono byte yields two samples, so one may be held back
 * in the object for the next step. Create_TDecoder must allocate that input buffer before the
 * first IMA pull.
 */
#include "sound/graph/decoder.h"

#include <cstring>

#include "sound/graph/adpcm.h"
#include "sound/tool/snd_tool.h"

namespace {

const i16 kImaStep[89] = {
    7,     8,     9,     10,    11,    12,    13,    14,    16,    17,    19,    21,    23,    25,    28,
    31,    34,    37,    41,    45,    50,    55,    60,    66,    73,    80,    88,    97,    107,   118,
    130,   143,   157,   173,   190,   209,   230,   253,   279,   307,   337,   371,   408,   449,   494,
    544,   598,   658,   724,   796,   876,   963,   1060,  1166,  1282,  1411,  1552,  1707,  1878,  2066,
    2272,  2499,  2749,  3024,  3327,  3660,  4026,  4428,  4871,  5358,  5894,  6484,  7132,  7845,  8630,
    9493,  10442, 11487, 12635, 13899, 15289, 16818, 18500, 20350, 22385, 24623, 27086, 29794, 32767};
// Indexed by the whole code; both halves match because the sign bit does not affect the step.
// Magnitudes 0 to 3 move one step down, 4 to 7 move two to eight steps up.
const i8 kImaIndex[16] = {-1, -1, -1, -1, 2, 4, 6, 8, -1, -1, -1, -1, 2, 4, 6, 8};

i16 ReadI16(const u8* p) { return static_cast<i16>(u16{p[0]} | (u16{p[1]} << 8)); }

constexpr u32 kImaHeaderBytes = 28;
constexpr u32 kImaRawFrames = 10;

}  // namespace

namespace {

// A channel's state held in registers over a run of codes.
struct ImaState {
  i32 predictor;
  i32 index;
};

// The step is fetched before the index moves on. From predictor 0 and index 0, code 7 gives d = 7
// * 15 >> 3 = 13 and index 8. The product is truncated once, not per bit, and as errors would
// accumulate in the predictor this rounding must be kept.
inline i16 Decode(ImaState& c, u32 code) {
  code &= 15;
  const i32 q = kImaStep[c.index];
  const i32 index = c.index + kImaIndex[code];
  c.index = index < 0 ? 0 : (index > 88 ? 88 : index);
  const i32 d = (q * static_cast<i32>((code & 7) * 2 + 1)) >> 3;
  const i32 p = (code & 8) ? c.predictor - d : c.predictor + d;
  c.predictor = p > 32767 ? 32767 : (p < -32768 ? -32768 : p);
  return static_cast<i16>(c.predictor);
}

ImaState Load(const TImaAdpcm::Channel& c) { return {c.w_Predictor, c.uc_Index}; }
// Narrowing loses nothing, as Decode keeps the predictor in 16 bits and the index within 0 to 88.
void Store(TImaAdpcm::Channel* c, const ImaState& s) {
  c->w_Predictor = static_cast<i16>(s.predictor);
  c->uc_Index = static_cast<u8>(s.index);
}

}  // namespace

i16 SND_fn_wImaDecode(TImaAdpcm::Channel* c, u32 code) {
  ImaState s = Load(*c);
  i16 out = Decode(s, code);
  Store(c, s);
  return out;
}

namespace {

// Decodes coded bytes into out (frames of one or two samples) while frames
// fit; returns the bytes used. In mono a byte whose second sample does not
// fit has it held back in *held (and *isHeld set).
u32 DecodeBytes(TImaAdpcm::Channel* channels, bool stereo, const u8* in, u32 bytes, i16* out, u32 room,
                u32* written, i16* held, u8* isHeld) {
  // The state lives in locals during the loop and must be stored back at the end. The high nibble
  // comes first: in mono it is the earlier sample, in stereo it belongs to channel 0.
  ImaState a = Load(channels[0]);
  u32 w = *written, i = 0;
  if (stereo) {
    ImaState b = Load(channels[1]);
    for (; i < bytes && w < room; ++i, ++w) {
      out[w * 2] = Decode(a, in[i] >> 4);
      out[w * 2 + 1] = Decode(b, in[i]);
    }
    Store(&channels[1], b);
  } else {
    for (; i < bytes && w + 2 <= room; ++i, w += 2) {
      out[w] = Decode(a, in[i] >> 4);
      out[w + 1] = Decode(a, in[i]);
    }
    // Both nibbles must be decoded together, since the byte counts as used and the predictor has
    // moved past it.
    if (i < bytes && w < room) {
      out[w++] = Decode(a, in[i] >> 4);
      *held = Decode(a, in[i]);
      *isHeld = 1;
      ++i;
    }
  }
  Store(&channels[0], a);
  *written = w;
  return i;
}

}  // namespace

// ---------------------------------------------------------------- PCM

bool TPcmDecoder::SetFormat(const TFormat* format) {
  if (!TNode::SetFormat(format) || format->uw_Bits != 16) return false;
  // With 16-bit samples, shifting a frame count by the channel count gives bytes: 1 for mono (2
  // bytes a frame), 2 for stereo (4 bytes).
  m_ulShift = format->uw_Channels;
  return true;
}

void TPcmDecoder::SetPosition(SndReal t) {
  if (!m_pInput) return;
  SndReal frames = SND_fn_rMulRealRealSnd(static_cast<SndReal>(m_stFormat.ul_Rate), t);
  // The time is cut to whole frames before the shift, so the source is placed at a frame boundary.
  m_pInput->SetPosByte(static_cast<SndReal>(static_cast<u32>(frames) << m_ulShift));
}

SndReal TPcmDecoder::GetPosition() {
  if (m_lState == NODE_ENDED) return SND_C_PosEnded;
  if (!m_pInput) return SND_C_PosUnknown;
  SndReal bytes = m_pInput->GetPosByte();
  // Negative values are passed on unchanged instead of being converted to a time.
  if (bytes < 0) return bytes;
  return SND_fn_rDivRealRealSnd(bytes >> m_ulShift, static_cast<SndReal>(m_stFormat.ul_Rate));
}

i32 TPcmDecoder::GetData(TBuffer* out, u32* count, TNode*) {
  *count = 0;
  if (m_lState == NODE_PAUSED || m_lState == NODE_ENDED) return m_lState;
  if (!m_pInput) return GD_ERROR;
  // Frames become bytes for the source and bytes become frames again on return, rounded down: 7
  // bytes of stereo count as 1 frame.
  m_stRequest = {out->ul_Count << m_ulShift, out->p_Data};
  u32 bytes = 0;
  i32 code = m_pInput->Read(&m_stRequest, &bytes, this);
  if (bytes > m_stRequest.ul_Count) bytes = m_stRequest.ul_Count;
  *count = bytes >> m_ulShift;
  return code;
}

u32 TPcmDecoder::GetReadSize() {
  SndReal frames = SND_fn_rMulRealRealSnd(static_cast<SndReal>(m_stFormat.ul_Rate), SndToolGetBufferDuration());
  return static_cast<u32>(frames) * m_stFormat.uw_Channels * 2u;
}

// ---------------------------------------------------------------- IMA-ADPCM

TImaAdpcm::~TImaAdpcm() { SND_fn_vFreeSnd(m_pInputBuffer); }

bool TImaAdpcm::SetFormat(const TFormat* format) {
  if (!TNode::SetFormat(format) || format->uw_Bits != 16) return false;
  m_ulShift = format->uw_Channels;
  m_bStereo = format->uw_Channels != 1;
  return true;
}

// Has to succeed before GetData is used, which otherwise reports an error and ends the node.
bool TImaAdpcm::AllocateInput() {
  // Room for the largest pull of a chain (a resampler's) of stereo data, the
  // header and the raw frames included, whatever format comes later.
  const u32 bytes = kImaHeaderBytes + kImaRawFrames * 4 + SND_C_ReservedPitchFrames;
  m_pInputBuffer = static_cast<u8*>(SND_fn_pvReAllocSnd(m_pInputBuffer, bytes));
  m_ulInputCapacity = bytes;
  return m_pInputBuffer != nullptr;
}

// The largest step whose bytes fit the input buffer. For mono at the start, a capacity of 100
// leaves 100 - 28 - 20 = 52 coded bytes, so 10 + 104 = 114 frames. A held sample needs no input
// and adds one.
u32 TImaAdpcm::StepFrames() const {
  const u32 frameBytes = m_bStereo ? 4u : 2u;
  const u32 fixed = (m_bHeaderRead ? 0 : kImaHeaderBytes) + m_ulRawLeft * frameBytes;
  if (m_ulInputCapacity <= fixed) return 0;
  // Coded frames that fit: one byte each in stereo, two a byte in mono.
  const u32 coded = m_bStereo ? m_ulInputCapacity - fixed : (m_ulInputCapacity - fixed) * 2;
  return (m_bHeld ? 1 : 0) + m_ulRawLeft + coded;
}

SndReal TImaAdpcm::GetPosition() {
  if (m_lState == NODE_ENDED) return SND_C_PosEnded;
  return SND_fn_rDivRealRealSnd(static_cast<SndReal>(m_ulPosition), static_cast<SndReal>(m_stFormat.ul_Rate));
}

// The input buffer survives, so a reset node needs no new allocation.
void TImaAdpcm::Reset() {
  TNode::Reset();
  m_pInput = nullptr;
  m_lInputCount = 0;
  m_ulShift = 0;
  m_ulPosition = 0;
  m_bHeld = 0;
  m_bHeaderRead = 0;
  m_bFinalPending = 0;
  m_ulRawLeft = 10;
}

u32 TImaAdpcm::GetReadSize() {
  SndReal frames = SND_fn_rMulRealRealSnd(static_cast<SndReal>(m_stFormat.ul_Rate), SndToolGetBufferDuration());
  // Four bits stand for sixteen, hence a quarter of the PCM size, plus one byte against the
  // rounding down.
  return static_cast<u32>(frames) * m_stFormat.uw_Channels * 2u / 4 + 1;
}

void TImaAdpcm::PutSample(i16* out, u32* written, i16 s) {
  // A lone sample fills a whole frame (both channels of a stereo stream).
  for (u32 ch = 0; ch < (m_bStereo ? 2u : 1u); ++ch) out[*written * (m_bStereo ? 2 : 1) + ch] = s;
  ++*written;
}

// Emits the held sample, then the extra one stored in the header at byte 26 when byte 24 is 1.
// Each flag is cleared once its sample is out, so after a false return for lack of room another
// call continues without repeating anything.
bool TImaAdpcm::Flush(i16* out, u32 n, u32* written) {
  if (m_bHeld) {
    if (*written >= n) return false;
    PutSample(out, written, m_wHeld);
    m_bHeld = 0;
  }
  if (m_aucHeader[24] == 1) {
    if (*written >= n) return false;
    PutSample(out, written, ReadI16(m_aucHeader + 26));
    m_aucHeader[24] = 0;
  }
  return true;
}

i32 TImaAdpcm::GetData(TBuffer* out, u32* count, TNode*) {
  *count = 0;
  if (m_lState == NODE_PAUSED || m_lState == NODE_ENDED) return m_lState;
  const u32 n = out->ul_Count;
  if (n == 0) return GD_OK;
  if (!m_pInput) return GD_ERROR;
  if (!m_pInputBuffer) {
    SND_fn_vDisplayError(10, "IMA input buffer is not valid.");
    m_lState = NODE_ENDED;
    return GD_ERROR;
  }
  // The input buffer keeps its size: a pull larger than it holds is decoded
  // through several reads. A near end seen on the way is passed on unless
  // the input ends or fails in the same pull.
  i16* dst = static_cast<i16*>(out->p_Data);
  const u32 channels = m_bStereo ? 2u : 1u;
  u32 written = 0;
  bool nearEnd = false;
  i32 code;
  for (;;) {
    const u32 room = n - written;
    const u32 step = StepFrames() < room ? StepFrames() : room;
    u32 got = 0;
    code = Step(dst + u64{written} * channels, step, &got);
    written += got;
    // A near end is turned into OK so that the loop keeps filling the request; the flag brings it
    // back at the end.
    if (code == GD_NEAR_END) {
      nearEnd = true;
      code = GD_OK;
    }
    if (code != GD_OK || got < step || written >= n || m_lState == NODE_ENDED) break;
  }
  *count = written;
  return code == GD_OK && nearEnd ? GD_NEAR_END : code;
}

// Does one read and decodes what it brought. The caller must keep n within StepFrames, or the
// input buffer cannot hold the request.
i32 TImaAdpcm::Step(i16* dst, u32 n, u32* count) {
  *count = 0;
  const u32 frameBytes = m_bStereo ? 4u : 2u;
  u32 written = 0;

  if (m_bFinalPending) {
    // What does not fit waits for the next call rather than being lost.
    bool all = Flush(dst, n, &written);
    m_ulPosition += written;
    *count = written;
    if (!all) return GD_OK;
    m_bFinalPending = 0;
    m_lState = NODE_ENDED;
    return GD_LAST;
  }

  // Plan the block: raw frames, then coded frames (mono: an even number of
  // samples, the surplus one held back).
  const u32 m = m_ulRawLeft < n ? m_ulRawLeft : n;
  // Signed 64-bit, because n can be smaller than the raw frames still due. Example: mono, n = 15,
  // 10 raw frames left: 5 coded samples round up to 6, so 3 bytes are requested and one sample
  // will be surplus.
  i64 d64 = static_cast<i64>(n) - (m_bHeld ? 1 : 0) - m_ulRawLeft;
  u32 d = d64 > 0 ? static_cast<u32>(d64) : 0;
  bool surplus = false;
  if (!m_bStereo && (d & 1)) {
    ++d;
    surplus = true;
  }
  const u32 headerBytes = m_bHeaderRead ? 0 : 28;
  const u64 codedBytes = m_bStereo ? d : d / 2;
  const u64 want = headerBytes + u64{m} * frameBytes + codedBytes;
  if (want > m_ulInputCapacity) return GD_ERROR;  // the step is planned to fit

  TBuffer request = {static_cast<u32>(want), m_pInputBuffer};
  u32 got = 0;
  i32 code = m_pInput->Read(&request, &got, this);
  if (got > want) got = static_cast<u32>(want);

  if (code == GD_OK || code == GD_LAST || code == GD_NEAR_END) {
    const u8* in = m_pInputBuffer;
    u32 left = got;
    // The header must arrive whole in this one read; fewer than 28 bytes is an error, not a reason
    // to wait.
    if (!m_bHeaderRead) {
      const u32 resId = SND_fn_ulOwnerResourceId(m_pOwner);
      const char* bad = nullptr;
      if (left < 28) bad = "TImaAdpcm: Incoherency in IMA-ADPCM resource header (res id 0x%x).";
      else if (in[0] != 5) bad = "TImaAdpcm: IMA-ADPCM version seems to be too old (res id 0x%x).";
      else if ((in[12] == 1) != (m_bStereo != 0)) bad = "TImaAdpcm: Incoherency in IMA-ADPCM resource header (res id 0x%x).";
      if (bad) {
        SND_fn_vDisplayError(8, SND_fn_szFormatSnd(bad, resId));
        m_lState = NODE_ENDED;
        return GD_ERROR;
      }
      std::memcpy(m_aucHeader, in, 28);
      // The index is limited to 88 since it is used directly as an index into kImaStep.
      m_astChannel[0] = {ReadI16(in + 16), static_cast<u8>(in[18] > 88 ? 88 : in[18])};
      m_astChannel[1] = {ReadI16(in + 20), static_cast<u8>(in[22] > 88 ? 88 : in[22])};
      m_bHeaderRead = 1;
      in += 28;
      left -= 28;
    }
    // Raw frames, as many as arrived.
    u32 raw = left / frameBytes < m ? left / frameBytes : m;
    std::memcpy(dst, in, u64{raw} * frameBytes);
    written = raw;
    m_ulRawLeft -= raw;
    in += u64{raw} * frameBytes;
    left -= raw * frameBytes;
    if (raw == m) {
      // The held sample was decoded before the bytes just read, so it has to go out ahead of them.
      if (m_bHeld && written < n) {
        PutSample(dst, &written, m_wHeld);
        m_bHeld = 0;
      }
      // Coded bytes: the planned surplus byte only when all of them came.
      u32 bytes = left < codedBytes ? left : static_cast<u32>(codedBytes);
      // In the example of 15 frames, two whole bytes give samples 11 to 14; the third gives sample
      // 15 and the one held for the next step. If fewer bytes came, all of them are decoded as
      // whole ones.
      bool splitLast = surplus && bytes == codedBytes && bytes > 0;
      u32 whole = splitLast ? bytes - 1 : bytes;
      DecodeBytes(m_astChannel, m_bStereo != 0, in, whole, dst, n, &written, &m_wHeld, &m_bHeld);
      if (splitLast) {
        u8 b = in[bytes - 1];
        i16 first = SND_fn_wImaDecode(&m_astChannel[0], b >> 4);
        m_wHeld = SND_fn_wImaDecode(&m_astChannel[0], b & 15);
        m_bHeld = 1;
        if (written < n) dst[written++] = first;
      }
    }
    if (code == GD_LAST) {
      // When the closing samples do not fit, the end is reported as OK so that the caller pulls
      // again; the next Step sees m_bFinalPending and delivers them without reading.
      if (!Flush(dst, n, &written)) {
        m_bFinalPending = 1;
        code = GD_OK;
      } else {
        m_lState = NODE_ENDED;
      }
    }
  } else if (code != GD_STARVED) {
    // Starvation alone leaves the node running; any other code ends it.
    m_lState = NODE_ENDED;
  }
  m_ulPosition += written;
  *count = written;
  return code;
}

// ---------------------------------------------------------------- factory

i32 Create_TDecoder(TDecoder** out, const TFormat* format, i32 type, void* owner) {
  // On failure the result is -1 and *out is left untouched. Type 4 is refused without a message,
  // unlike unknown types.
  TDecoder* d = nullptr;
  switch (type) {
    case 1:
      d = SND_NewNode<TPcmDecoder>();
      break;
    case 2:
      d = SND_NewNode<TAdpcmDecoder>();
      break;
    case 3:
      d = SND_NewNode<TImaAdpcm>();
      break;
    case 4:
      return -1;
    default:
      SND_fn_vDisplayError(24, "Create_TDecoder : Invalid decoder type");
      return -1;
  }
  d->SetOwner(owner);
  bool ok = d->SetFormat(format);
  // Only the IMA decoder needs its buffer up front; the ADPCM one sizes its buffers when it reads
  // the header.
  if (ok && type == 3) ok = static_cast<TImaAdpcm*>(d)->AllocateInput();
  if (!ok) {
    // TNode_Destroy takes the address of a TNode pointer, so the decoder pointer is copied into
    // one first.
    TNode* n = d;
    TNode_Destroy(&n);
    return -1;
  }
  *out = d;
  return 0;
}
