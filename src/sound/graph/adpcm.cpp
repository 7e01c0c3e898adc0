/*
 * Turns a byte stream of packed ADPCM codes into interleaved 16-bit frames for the node that pulls
 * through GetData. The first pull reads the tag and header, which fix the block geometry and size
 * the buffers. After that the loop reads a state block when one is due, reads a code block into
 * m_pRaw, unpacks it to m_pCodes, decodes it to m_pOut and copies out what the caller has room
 * for. Fill counters kept in the object let a starved read resume where it stopped. SetPosition
 * only records a seek; the next GetData carries it out, once the header is known.
 */
#include "sound/graph/adpcm.h"

#include <cstring>

#include "sound/tool/snd_toolres.h"

namespace {

// Log magnitudes and weights by abs(code - 7) (4-bit) and abs(code - 31)
// (6-bit); entry 0 of the magnitudes is never used (a zero difference).
const i32 kLog4[8] = {0, 8, 269, 425, 545, 645, 745, 850};
// NextY draws the scale towards a tenth of the weight, less rounding: repeated code 10 (distance
// 3, weight 8192) heads for about 800. Entry 0 is used here, unlike in kLog4, so a zero difference
// shrinks the scale.
const i32 kW4[8] = {-1536, 2314, 5243, 8192, 14336, 25354, 45445, 143626};
const i32 kLog6[32] = {0,   -369, -245, -133, -33, 56,  135, 207,  275,  338,  395,  448,  499,  548,  593,  635,
                       676, 717,  755,  791,  825, 858, 889, 919,  948,  975,  1003, 1029, 1054, 1078, 1103, 1132};
const i32 kW6[32] = {1800,  1800,  1800,  2048,  3072,  4096,  5000,  5056,  5184,  5240,  6144,
                     6880,  9624,  12880, 14952, 18040, 20480, 22920, 25600, 28040, 32560, 35840,
                     40960, 45832, 51200, 56320, 63488, 67704, 75776, 89088, 102400, 0};
const i32 kMantissa[32] = {1024, 1031, 1053, 1076, 1099, 1123, 1148, 1172, 1198, 1224, 1251,
                           1278, 1306, 1334, 1363, 1393, 1423, 1454, 1485, 1518, 1551, 1584,
                           1619, 1654, 1690, 1726, 1764, 1802, 1841, 1881, 1922, 1964};

constexpr u32 kMaxBlockBytes = 65536;

// Zero counts as positive, which settles the direction of adaptation when an earlier partial
// reconstruction was zero.
i32 Sign(i32 x) { return x < 0 ? -1 : 1; }
i32 Sat16(i32 x) { return x > 32767 ? 32767 : (x < -32768 ? -32768 : x); }
i32 Clamp(i32 x, i32 lo, i32 hi) { return x < lo ? lo : (x > hi ? hi : x); }

// The difference of a log magnitude; the shift count wraps at 32 like the
// processor's (only a stored scale factor can take it that far).
i32 Magnitude(i32 l) {
  // This also catches negative sums, such as kLog6[1] = -369 with a scale of 271, before the shift
  // count is made unsigned.
  if (l < 256) return 0;
  // l >> 8 is the power of two and bits 3 to 7 pick a fraction in 1/1024: l = 430 gives shift 1
  // and entry 21, so 1584 * 2 / 1024 yields 3.
  const u32 shift = static_cast<u32>(l >> 8) & 31;
  return static_cast<i32>(static_cast<u32>(kMantissa[(l & 255) >> 3]) << shift) >> 10;
}

// The clamp keeps an adapted scale within 271 to 2560, which also bounds the shift in Magnitude.
// The start value 5 lies below that range and is lifted into it by the first code decoded.
i32 NextY(i32 w, i32 y) { return Clamp((w + 246 * y) >> 8, 271, 2560); }

u32 Word(const u8* p) { return u32{p[0]} | (u32{p[1]} << 8) | (u32{p[2]} << 16) | (u32{p[3]} << 24); }
i16 Half(const u8* p) { return static_cast<i16>(u16{p[0]} | (u16{p[1]} << 8)); }

// Code i of a block: bits read most significant first from little-endian
// words; the buffer is padded so that the following word can be read.
u32 CodeAt(const u8* block, u32 i, u32 bits) {
  // A code may straddle two words, so both are joined before shifting: 6-bit code 5 starts at bit
  // 30 and takes two bits from word 0 and four from word 1.
  const u32 pos = i * bits;
  const u32 w = pos >> 5, off = pos & 31;
  const u64 two = (u64{Word(block + w * 4)} << 32) | Word(block + w * 4 + 4);
  return static_cast<u32>(two >> (64 - off - bits)) & ((1u << bits) - 1);
}

}  // namespace

void SND_fn_vAdpcmInitChannel(SND_tdst_AdpcmChannel* c) {
  std::memset(c, 0, sizeof *c);
  c->l_Y = 5;
}

namespace {

// The code's distance from 7 gives the size of the difference and its side gives the sign. From
// the start state, code 10 has distance 3, so l = 5 + 425 = 430 and the difference is 3. Code 15
// has distance 8, outside the tables, and takes a zero difference and a zero weight. Everything is
// computed from the history before this sample, which is shifted only at the end.
inline i16 Decode4(SND_tdst_AdpcmChannel* s, u32 code) {
  code &= 15;
  i32 m = static_cast<i32>(code) - 7;
  const bool negative = m < 0;
  if (negative) m = -m;
  i32 dq = 0;
  if (m >= 1 && m <= 7) {
    dq = Magnitude(s->l_Y + kLog4[m]);
    if (negative) dq = -dq;
  }
  const i32 w = m <= 7 ? kW4[m] : 0;
  const i32 dq1 = s->aw_Dq[0], dq2 = s->aw_Dq[1], dq3 = s->aw_Dq[2], dq4 = s->aw_Dq[3];
  const i32 b1 = s->aw_B[0], b2 = s->aw_B[1], b3 = s->aw_B[2], b4 = s->aw_B[3];
  const i32 sr1 = s->aw_Sr[0], sr2 = s->aw_Sr[1];

  // sez predicts from the last four differences and sp from the last two outputs. The sum is
  // narrowed to 16 bits without saturating; since sr feeds later predictions, a change in rounding
  // or clipping here would carry on into the following samples.
  const i32 sez = (b1 * dq1 + b2 * dq2 + b3 * dq3 + b4 * dq4) >> 10;
  const i32 sp = (s->w_A1 * sr1 + s->w_A2 * sr2) >> 10;
  const i16 sr = static_cast<i16>(sez + dq + sp);

  // Pole coefficients from the signs of the partial reconstructions.
  const i32 p0 = static_cast<i16>(sez + dq);
  // l_SezPrev + dq1 rebuilds the previous sample's p0 and l_SezBefore + dq2 the one before it, so
  // both fields must still hold their old values here.
  const i32 s01 = Sign(p0) * Sign(Sat16(s->l_SezPrev + dq1));
  const i32 s02 = Sign(p0) * Sign(Sat16(s->l_SezBefore + dq2));
  i32 a1 = s->w_A1, a2 = s->w_A2;
  if (p0 != 0) {
    // a1 decays by 1/256 and moves by 12 (3072 / 256) in the direction of the sign product. a2
    // decays twice as fast, and its correction uses the a1 just updated, so the two lines cannot
    // be swapped.
    a1 = (255 * a1 + 3072 * s01) >> 8;
    const i32 f = Clamp(4 * a1, -2048, 2048);
    a2 = (254 * a2 + 2 * (1024 * s02 - f * s01)) >> 8;
  } else {
    a1 = (255 * a1) >> 8;
    a2 = (254 * a2) >> 8;
  }
  // Zero coefficients: the product wraps at 16 bits, the sum saturates.
  const bool dqNegative = dq < 0;
  // Matching signs push a coefficient up, differing signs down: b = 100 with matching signs gives
  // (25500 + 2048) >> 8 = 107. Results lie within -128 to 127, whose product with 255 fits 16
  // bits, so the wrap can matter only for coefficients loaded from a state block.
  auto zero = [dqNegative](i32 b, i32 d) {
    const i32 step = (dqNegative != (d < 0)) ? -2048 : 2048;
    return static_cast<i16>(Sat16(static_cast<i16>(255 * b) + step) >> 8);
  };
  s->aw_B[0] = zero(b1, dq1);
  s->aw_B[1] = zero(b2, dq2);
  s->aw_B[2] = zero(b3, dq3);
  s->aw_B[3] = zero(b4, dq4);
  s->l_Y = NextY(w, s->l_Y);
  // This first limit uses a2 before its own clamp and is not redundant: a1 = 190 with a2 = 780
  // becomes 180 here, while the later bound, with a2 cut to 768, would allow 192.
  if (a1 > 960 - a2) a1 = 960 - a2;
  a2 = Clamp(a2, -768, 768);
  a1 = Clamp(a1, -(960 - a2), 960 - a2);
  s->w_A1 = static_cast<i16>(a1);
  s->w_A2 = static_cast<i16>(a2);

  s->aw_Sr[1] = static_cast<i16>(sr1);
  s->aw_Sr[0] = sr;
  s->aw_Dq[4] = static_cast<i16>(dq4);
  s->aw_Dq[3] = static_cast<i16>(dq3);
  s->aw_Dq[2] = static_cast<i16>(dq2);
  s->aw_Dq[1] = static_cast<i16>(dq1);
  s->aw_Dq[0] = static_cast<i16>(dq);
  // The old l_SezPrev has to move on before sez overwrites it.
  s->l_SezBefore = s->l_SezPrev;
  s->l_SezPrev = sez;
  return sr;
}

// Works like Decode4 with the distance taken from 31, but without an adaptive predictor. Only code
// 63 reaches distance 32, past both tables, hence the separate magnitude and the zero weight.
inline i16 Decode6(SND_tdst_AdpcmChannel* s, u32 code) {
  code &= 63;
  i32 m = static_cast<i32>(code) - 31;
  const bool negative = m < 0;
  if (negative) m = -m;
  i32 dq = 0;
  if (m >= 1) {
    dq = Magnitude(s->l_Y + (m == 32 ? 1800 : kLog6[m]));
    if (negative) dq = -dq;
  }
  const i32 w = m <= 31 ? kW6[m] : 0;
  // Each difference counts twice, now and at the next sample: from a zero state, differences of 10
  // and then 4 raise the value by 10 and then by 14. The sum is kept in 32 bits and only the
  // returned sample is narrowed.
  s->l_S = s->l_S + dq + s->l_DqPrev;
  s->l_DqPrev = dq;
  s->l_Y = NextY(w, s->l_Y);
  return static_cast<i16>(s->l_S);
}

// Codes of a block, unpacked: 4-bit words hold eight codes, top nibble
// first; 6-bit codes run on across words.
void Unpack(const u8* block, u32 codes, u32 bits, u8* out) {
  // Bytes 12 34 56 78 (hex) form the word 78563412, so the codes come out as 7, 8, 5, 6, 3, 4, 1,
  // 2.
  if (bits == 4) {
    for (u32 i = 0; i < codes; i += 8) {
      const u32 w = Word(block + i / 2);
      for (u32 k = 0; k < 8 && i + k < codes; ++k) out[i + k] = static_cast<u8>((w >> (28 - 4 * k)) & 15);
    }
    return;
  }
  for (u32 i = 0; i < codes; ++i) out[i] = static_cast<u8>(CodeAt(block, i, bits));
}

// Takes n codes, not frames, and returns the frames written. Making the code width a template
// parameter settles the choice of decoder outside the sample loop.
template <bool kFour>
u32 DecodeCodes(const u8* codes, u32 n, u32 channels, bool joint, SND_tdst_AdpcmChannel* st, i16* out) {
  auto decode = [](SND_tdst_AdpcmChannel* c, u32 code) { return kFour ? Decode4(c, code) : Decode6(c, code); };
  u32 frames = 0;
  if (channels == 1) {
    for (u32 i = 0; i < n; ++i) out[i] = decode(&st[0], codes[i]);
    frames = n;
  } else if (channels == 2) {
    // With n = 12, full is 8: codes 0 to 7 alternate between the two channels, while codes 8 to 11
    // all advance channel 0 and still fill both output samples of their frames.
    const u32 full = n / 8 * 8;
    u32 i = 0;
    for (; i + 1 < n; i += 2) {
      // Past the last group of eight both codes go through channel 0.
      SND_tdst_AdpcmChannel* second = i < full ? &st[1] : &st[0];
      const i32 a = decode(&st[0], codes[i]);
      const i32 b = decode(second, codes[i + 1]);
      // Here a is the mid and b the side signal; their sum and difference can leave the 16-bit
      // range, so they saturate.
      if (joint) {
        out[2 * frames] = static_cast<i16>(Sat16(a + b));
        out[2 * frames + 1] = static_cast<i16>(Sat16(a - b));
      } else {
        out[2 * frames] = static_cast<i16>(a);
        out[2 * frames + 1] = static_cast<i16>(b);
      }
      ++frames;
    }
    // An odd last code makes no frame but still advances the state of channel 0.
    if (i < n) decode(&st[0], codes[i]);
  } else {
    frames = n / channels;
    for (u32 f = 0; f < frames; ++f)
      for (u32 ch = 0; ch < channels; ++ch) out[f * channels + ch] = decode(&st[ch], codes[f * channels + ch]);
  }
  return frames;
}

}  // namespace

i16 SND_fn_wAdpcmDecode4(SND_tdst_AdpcmChannel* s, u32 code) { return Decode4(s, code); }
i16 SND_fn_wAdpcmDecode6(SND_tdst_AdpcmChannel* s, u32 code) { return Decode6(s, code); }

// The clear comes first because each layout fills only its own history fields: the 4-bit one
// leaves l_S and l_DqPrev at zero, the 6-bit one aw_Sr and aw_Dq. The caller must supply a full
// SND_C_AdpcmStateBytes per channel.
void SND_fn_vAdpcmReadState(SND_tdst_AdpcmChannel* c, const u8* b, bool fourBit) {
  SND_fn_vAdpcmInitChannel(c);
  c->l_Y = static_cast<i32>(Word(b + 4));
  c->l_SezPrev = static_cast<i32>(Word(b + 8));
  c->l_SezBefore = static_cast<i32>(Word(b + 12));
  c->w_A1 = Half(b + 16);
  c->w_A2 = Half(b + 18);
  for (u32 i = 0; i < 4; ++i) c->aw_B[i] = Half(b + 24 + 2 * i);
  if (fourBit) {
    c->aw_Sr[0] = Half(b + 32);
    c->aw_Sr[1] = Half(b + 34);
    for (u32 i = 0; i < 4; ++i) c->aw_Dq[i] = Half(b + 40 + 2 * i);
    c->aw_Dq[4] = Half(b + 48);
  } else {
    c->l_S = static_cast<i32>(Word(b + 32));
    c->l_DqPrev = static_cast<i32>(Word(b + 40));
  }
}

// ---------------------------------------------------------------- decoder

TAdpcmDecoder::~TAdpcmDecoder() {
  SND_fn_vFreeSnd(m_pRaw);
  SND_fn_vFreeSnd(m_pOut);
  SND_fn_vFreeSnd(m_pCodes);
}

bool TAdpcmDecoder::IsValidFormat(const TFormat* f) {
  return f && f->ul_Encoding != 0 && f->uw_Bits == 16 &&
         (f->uw_Channels == 1 || f->uw_Channels == 2 || f->uw_Channels == 4 || f->uw_Channels == 6);
}

// Deliver copies by m_ulFrameBytes while the decoder writes by the header's channel count, so
// ReadHeader rejects a stream whose count differs from this format.
bool TAdpcmDecoder::SetFormat(const TFormat* format) {
  if (!TNode::SetFormat(format)) return false;
  m_ulFrameBytes = 2u * format->uw_Channels;
  return true;
}

// Prepares for another stream: the input is dropped and the header will be read anew. The buffers
// stay allocated and ReadHeader resizes them, and it also restores the channel states.
void TAdpcmDecoder::Reset() {
  TNode::Reset();
  m_pInput = nullptr;
  m_lInputCount = 0;
  m_ulHeadFill = 0;
  m_bHeaderRead = 0;
  m_ulRawFill = 0;
  m_ulBlocksRead = 0;
  m_ulSinceState = 0;
  m_bStateDue = 1;
  m_bFirstStateApplied = 0;
  m_bApplyNextState = 0;
  m_bRestoreFirst = 0;
  m_ulOutFrames = m_ulOutAt = 0;
  m_bEndAfter = 0;
  m_bSeekPending = 0;
  m_ulSkip = 0;
  m_ulDelivered = 0;
}

// Only notes the target frame, because the block geometry may not be known yet. Frames already
// decoded are discarded at once; a negative time becomes frame 0.
void TAdpcmDecoder::SetPosition(SndReal t) {
  const SndReal frames = SND_fn_rMulRealRealSnd(static_cast<SndReal>(m_stFormat.ul_Rate), t);
  m_ulSeekTarget = frames > 0 ? static_cast<u32>(frames) : 0;
  m_bSeekPending = 1;
  m_ulOutFrames = m_ulOutAt = 0;
  m_bEndAfter = 0;
}

SndReal TAdpcmDecoder::GetPosition() {
  if (m_lState == NODE_ENDED) return SND_C_PosEnded;
  if (u64{m_ulFrameBytes} * m_aulHeader[1] < m_ulDelivered) return SND_C_PosEnded;
  return SND_fn_rDivRealRealSnd(static_cast<SndReal>(m_ulDelivered), static_cast<SndReal>(m_stFormat.ul_Rate));
}

i32 TAdpcmDecoder::Fail(i32 code, const char* text) {
  SND_fn_vDisplayError(code, text);
  m_lState = NODE_ENDED;
  return GD_ERROR;
}

// Can be called again after GD_STARVED: m_ulHeadFill remembers how much of the tag and header has
// arrived. Any code other than OK, near end or starved ends the node, and a read that brings no
// bytes leaves the header short and fails below.
i32 TAdpcmDecoder::ReadHeader(i32* nearEnd) {
  const u32 total = SND_C_AdpcmTagBytes + SND_C_AdpcmHeaderBytes;
  while (m_ulHeadFill < total) {
    // The tag first, then the header.
    const u32 want = m_ulHeadFill < SND_C_AdpcmTagBytes ? SND_C_AdpcmTagBytes - m_ulHeadFill : total - m_ulHeadFill;
    TBuffer request = {want, m_aucHead + m_ulHeadFill};
    u32 got = 0;
    const i32 code = m_pInput->Read(&request, &got, this);
    if (got > want) got = want;
    m_ulHeadFill += got;
    if (code == GD_NEAR_END) *nearEnd = 1;
    if (code == GD_STARVED) return GD_STARVED;
    if (code != GD_OK && code != GD_NEAR_END) {
      m_lState = NODE_ENDED;
      return code;
    }
    if (got == 0) break;
  }
  const u32 resId = SND_fn_ulOwnerResourceId(m_pOwner);
  const char* incoherent = "TAdpcmDecoder: Incoherency in ADPCM resource header (res id 0x%x).";
  if (m_ulHeadFill < total) return Fail(13, SND_fn_szFormatSnd(incoherent, resId));
  for (u32 i = 0; i < 12; ++i) m_aulHeader[i] = Word(m_aucHead + SND_C_AdpcmTagBytes + 4 * i);
  if (m_aulHeader[0] != 8) {
    SND_fn_vDisplayError(13, SND_fn_szFormatSnd("ADPCM file used by ResId %x (file=%s) is too old.\n\n"
                                                "Please compress the source wave file again with the sound editor.",
                                                resId, SND_fn_szToolResFileName(m_pOwner)));
    m_lState = NODE_ENDED;
    return GD_ENDED;
  }
  m_lMode = static_cast<i32>(m_aulHeader[10]);
  m_ulChannels = m_aulHeader[11];
  m_ulBits = m_aulHeader[9];
  m_ulCodesPerBlock = m_aulHeader[4];
  m_ulCodesLast = m_aulHeader[3];
  m_ulBlocks = m_aulHeader[2];
  m_ulR = m_aulHeader[5];
  m_bJoint = m_aulHeader[7] == 1;
  if (m_ulChannels == 4 || m_ulChannels == 6) {
    if (m_lMode != 1 || m_aulHeader[7] != 0)
      return Fail(0, "Only adpcm 4 Bits Separate work with sounds having more than 2 channels");
  } else if (m_ulChannels != 1 && m_ulChannels != 2) {
    return Fail(0, "Adpcm allows only sound files with 1, 2, 4 and 6 channels");
  }
  // The block geometry must be usable before anything is sized from it.
  const u64 blockBytes = u64{m_ulCodesPerBlock} * m_ulBits / 8 + 1;
  const u64 lastBytes = u64{m_ulCodesLast} * m_ulBits / 8 + 1;
  // Later code relies on these checks: PerformSeek divides by m_ulR, and a block without codes
  // would yield no frames.
  if (m_ulBits != (m_lMode == 1 ? 4u : 6u) || m_ulR == 0 || m_ulCodesPerBlock == 0 || m_ulCodesLast == 0 ||
      blockBytes > kMaxBlockBytes || lastBytes > kMaxBlockBytes || m_ulChannels != m_stFormat.uw_Channels)
    return Fail(13, SND_fn_szFormatSnd(incoherent, resId));
  m_ulBlockBytes = static_cast<u32>(blockBytes);
  m_ulLastBlockBytes = static_cast<u32>(lastBytes);

  const u32 stateBytes = m_ulChannels * SND_C_AdpcmStateBytes;
  // m_pRaw holds both state blocks and code blocks, so it is sized for the largest; with 6
  // channels a state block takes 312 bytes.
  u32 raw = m_ulBlockBytes > m_ulLastBlockBytes ? m_ulBlockBytes : m_ulLastBlockBytes;
  if (stateBytes > raw) raw = stateBytes;
  raw += 8;  // the word after the last one is read
  const u32 codes = m_ulCodesPerBlock > m_ulCodesLast ? m_ulCodesPerBlock : m_ulCodesLast;
  m_pRaw = static_cast<u8*>(SND_fn_pvReAllocSnd(m_pRaw, raw));
  // Two bytes per code suffice, since each code yields at most one 16-bit sample.
  m_pOut = static_cast<i16*>(SND_fn_pvReAllocSnd(m_pOut, codes * 2u));
  m_pCodes = static_cast<u8*>(SND_fn_pvReAllocSnd(m_pCodes, codes + 8));
  if (!m_pRaw || !m_pOut || !m_pCodes) return Fail(10, "Memory Full");
  m_ulRawCapacity = raw;
  m_ulOutCapacity = codes;
  for (SND_tdst_AdpcmChannel& c : m_astChannel) SND_fn_vAdpcmInitChannel(&c);
  m_bHeaderRead = 1;
  m_bStateDue = 1;
  m_ulSinceState = 0;
  return GD_OK;
}

// Continues from m_ulRawFill, so a partly read block is completed over several calls; whoever
// consumes the block must set the counter back to 0. The code returned is that of the last read,
// and it can be GD_LAST even when the block is complete.
i32 TAdpcmDecoder::Fill(u32 bytes, i32* nearEnd) {
  i32 code = GD_OK;
  while (m_ulRawFill < bytes) {
    const u32 want = bytes - m_ulRawFill;
    TBuffer request = {want, m_pRaw + m_ulRawFill};
    u32 got = 0;
    code = m_pInput->Read(&request, &got, this);
    if (got > want) got = want;
    m_ulRawFill += got;
    if (code == GD_NEAR_END) *nearEnd = 1;
    if ((code != GD_OK && code != GD_NEAR_END) || got == 0) break;
  }
  return code;
}

// State blocks are always read past, but loaded only at the start of the stream and after a seek;
// in between, the running state carries on. Modes other than 1 and 3 ignore their content and
// start from the initial state.
void TAdpcmDecoder::ApplyStateBlock() {
  const bool loads = m_lMode == 1 || m_lMode == 3;
  const bool first = !m_bFirstStateApplied;
  if (loads && (first || m_bApplyNextState)) {
    for (u32 ch = 0; ch < m_ulChannels; ++ch) {
      const u8* b = m_pRaw + ch * SND_C_AdpcmStateBytes;
      SND_fn_vAdpcmReadState(&m_astChannel[ch], b, m_lMode == 1);
      m_awRestore[ch] = Half(b + 8);
    }
    // Only the stream's first state block gives back its first frame.
    m_bRestoreFirst = first && m_ulBlocksRead == 0;
  }
  m_bFirstStateApplied = 1;
  m_bApplyNextState = 0;
}

u32 TAdpcmDecoder::DecodeBlock(u32 codes) {
  // Bytes past the ones read are zero (a short last block).
  std::memset(m_pRaw + m_ulRawFill, 0, m_ulRawCapacity - m_ulRawFill);
  Unpack(m_pRaw, codes, m_ulBits, m_pCodes);
  const u32 frames = m_lMode == 1 ? DecodeCodes<true>(m_pCodes, codes, m_ulChannels, m_bJoint, m_astChannel, m_pOut)
                                  : DecodeCodes<false>(m_pCodes, codes, m_ulChannels, m_bJoint, m_astChannel, m_pOut);
  // The stored samples replace the first decoded frame only after decoding, so the channel states
  // have still advanced over its codes.
  if (m_bRestoreFirst && frames > 0) {
    for (u32 ch = 0; ch < m_ulChannels; ++ch) m_pOut[ch] = m_awRestore[ch];
  }
  m_bRestoreFirst = 0;
  return frames;
}

// Example: stereo, 2304 codes of 4 bits per block, m_ulR = 4, target frame 7000. A block has 1152
// frames, so the target is in block 6 and the state block before block 4 is used. The offset is 56
// + 1 * 2 * 52 + 4 * 1153 = 4772, and 7000 - 4608 = 2392 frames are left to skip.
void TAdpcmDecoder::PerformSeek() {
  m_bSeekPending = 0;
  if (!m_pInput || m_ulBlocks == 0) return;
  const u32 framesPerBlock = m_ulCodesPerBlock / m_ulChannels;
  u32 c = framesPerBlock ? m_ulSeekTarget / framesPerBlock : 0;
  if (c >= m_ulBlocks) c = m_ulBlocks - 1;
  // Back to the state block at or before the target's block; streams that
  // keep no states start again from the first block.
  const bool loads = m_lMode == 1 || m_lMode == 3;
  const u32 c0 = loads ? c / m_ulR * m_ulR : 0;
  const u64 offset = u64{SND_C_AdpcmTagBytes} + SND_C_AdpcmHeaderBytes +
                     u64{c0 / m_ulR} * m_ulChannels * SND_C_AdpcmStateBytes + u64{c0} * m_ulBlockBytes;
  if (offset > 0x7FFFFFFFu) return;
  m_pInput->SetPosByte(static_cast<SndReal>(offset));
  // A source that cannot seek keeps its place, and so does the decoder.
  if (m_pInput->GetPosByte() != static_cast<SndReal>(offset)) return;
  // The decoder's own state changes only from here on, after the source has confirmed the move.
  for (SND_tdst_AdpcmChannel& ch : m_astChannel) SND_fn_vAdpcmInitChannel(&ch);
  m_ulBlocksRead = c0;
  m_ulSinceState = 0;
  m_bStateDue = 1;
  // Away from block 0 the first-state step counts as done, so no stored sample replaces a decoded
  // frame; m_bApplyNextState still makes the next state block load.
  m_bFirstStateApplied = c0 != 0;
  m_bApplyNextState = 1;
  m_bRestoreFirst = 0;
  m_ulRawFill = 0;
  m_ulOutFrames = m_ulOutAt = 0;
  m_bEndAfter = 0;
  m_ulSkip = m_ulSeekTarget - c0 * framesPerBlock;
  m_ulDelivered = c0 * framesPerBlock;
}

u32 TAdpcmDecoder::Deliver(i16* dst, u32 wanted) {
  u32 n = m_ulOutFrames - m_ulOutAt;
  if (n > wanted) n = wanted;
  std::memcpy(dst, m_pOut + u64{m_ulOutAt} * m_ulChannels, u64{n} * m_ulFrameBytes);
  m_ulOutAt += n;
  return n;
}

// Counts are in frames. Exits inside the loop go through finish, so frames already copied are
// reported and added to the position even when the source starves or fails.
i32 TAdpcmDecoder::GetData(TBuffer* out, u32* count, TNode*) {
  *count = 0;
  if (m_lState == NODE_PAUSED || m_lState == NODE_ENDED) return m_lState;
  const u32 n = out->ul_Count;
  if (n == 0) return GD_OK;
  if (!m_pInput) return GD_ERROR;
  i32 nearEnd = 0;
  if (!m_bHeaderRead) {
    const i32 code = ReadHeader(&nearEnd);
    if (code != GD_OK) return code;
  }
  if (m_bSeekPending) PerformSeek();

  i16* dst = static_cast<i16*>(out->p_Data);
  u32 written = 0;
  auto finish = [&](i32 code) {
    m_ulDelivered += written;
    *count = written;
    return code;
  };
  // Frames left from the block decoded by an earlier call go out before anything new is read.
  written += Deliver(dst, n);
  while (written < n && !(m_bEndAfter && m_ulOutAt == m_ulOutFrames)) {
    if (m_bStateDue) {
      const u32 bytes = m_ulChannels * SND_C_AdpcmStateBytes;
      const i32 code = Fill(bytes, &nearEnd);
      if (m_ulRawFill < bytes) {
        // A partial state block is kept for the next call.
        if (code == GD_STARVED) return finish(GD_STARVED);
        m_lState = NODE_ENDED;
        if (code == GD_ERROR) return finish(GD_ERROR);
        return finish(written ? GD_LAST : GD_ENDED);
      }
      ApplyStateBlock();
      m_ulRawFill = 0;
      m_bStateDue = 0;
      m_ulSinceState = 0;
    }
    // A header that announces zero blocks ends here with an error.
    if (m_ulBlocksRead >= m_ulBlocks) {
      m_lState = NODE_ENDED;
      return finish(GD_ERROR);
    }
    const bool last = m_ulBlocksRead + 1 == m_ulBlocks;
    const u32 bytes = last ? m_ulLastBlockBytes : m_ulBlockBytes;
    const u32 blockCodes = last ? m_ulCodesLast : m_ulCodesPerBlock;
    const i32 code = Fill(bytes, &nearEnd);
    // The partial block stays in m_pRaw, and the next call resumes it with the same counters.
    if (code == GD_STARVED && m_ulRawFill < bytes) return finish(GD_STARVED);
    if (code == GD_ERROR) {
      m_lState = NODE_ENDED;
      return finish(GD_ERROR);
    }
    const bool complete = m_ulRawFill >= bytes;
    if (!complete && code != GD_LAST && code != GD_ENDED) {
      // The source stopped giving bytes without saying why.
      m_lState = NODE_ENDED;
      return finish(written ? GD_LAST : GD_ENDED);
    }
    if (code == GD_ENDED && m_ulRawFill == 0) {
      m_lState = NODE_ENDED;
      return finish(written ? GD_LAST : GD_ENDED);
    }
    // A block cut short by the end of the source is decoded as far as it goes: 100 bytes of 6-bit
    // codes give 133 codes.
    u64 codes = complete ? blockCodes : u64{m_ulRawFill} * 8 / m_ulBits;
    if (codes > blockCodes) codes = blockCodes;
    m_ulOutFrames = DecodeBlock(static_cast<u32>(codes));
    m_ulOutAt = 0;
    m_ulRawFill = 0;
    ++m_ulBlocksRead;
    if (++m_ulSinceState == m_ulR) m_bStateDue = 1;
    // The last block by the header ends the sound as well as the source's end.
    if (last || code == GD_LAST || code == GD_ENDED) m_bEndAfter = 1;
    // After a seek, whole blocks may be decoded just to be skipped: 2392 frames use up two blocks
    // of 1152 and 88 frames of the third. Skipped frames count as delivered, so the position
    // arrives at the target.
    const u32 skip = m_ulSkip < m_ulOutFrames ? m_ulSkip : m_ulOutFrames;
    m_ulOutAt = skip;
    m_ulSkip -= skip;
    m_ulDelivered += skip;
    written += Deliver(dst + u64{written} * m_ulChannels, n - written);
  }
  // The end is reported together with the last frames, even when they fill the request exactly;
  // later calls then return the ended state.
  if (m_bEndAfter && m_ulOutAt == m_ulOutFrames) {
    m_lState = NODE_ENDED;
    return finish(GD_LAST);
  }
  return finish(nearEnd ? GD_NEAR_END : GD_OK);
}
