/*
 * Encodes 16-bit samples by trying every code on a copy of the decoder's state and keeping the
 * best copy, so encoder and decoder stay in step. EncodeAdpcmStream pads the input, forms mid and
 * side when asked, then goes block by block: state bytes where due, then the packed codes. Decode4
 * and Decode6 advance the predictor held in AdpcmState, which Bytes lays out for the stream. A
 * channel's state carries over from one block to the next, so samples must be coded in order.
 */
#include "sound/adpcm_writer.h"

#include <cstdlib>

namespace tools {
namespace {

const i32 kMag4[8] = {0, 8, 269, 425, 545, 645, 745, 850};
const i32 kWeight4[9] = {-1536, 2314, 5243, 8192, 14336, 25354, 45445, 143626, 0};
const i32 kMag6[33] = {0,   -369, -245, -133, -33, 56,  135, 207, 275, 338,  395,  448,  499,  548,  593,  635, 676,
                       717, 755,  791,  825,  858, 889, 919, 948, 975, 1003, 1029, 1054, 1078, 1103, 1132, 1800};
const i32 kWeight6[33] = {1800,  1800,  1800,  2048,  3072,  4096,  5000,  5056,  5184,  5240,  6144,
                          6880,  9624,  12880, 14952, 18040, 20480, 22920, 25600, 28040, 32560, 35840,
                          40960, 45832, 51200, 56320, 63488, 67704, 75776, 89088, 102400, 0,     0};
const i32 kMant[32] = {1024, 1031, 1053, 1076, 1099, 1123, 1148, 1172, 1198, 1224, 1251, 1278, 1306, 1334, 1363, 1393,
                       1423, 1454, 1485, 1518, 1551, 1584, 1619, 1654, 1690, 1726, 1764, 1802, 1841, 1881, 1922, 1964};

i32 Sgn(i32 v) { return v < 0 ? -1 : 1; }
i32 Sat(i32 v) { return v < -32768 ? -32768 : (v > 32767 ? 32767 : v); }
i32 Lim(i32 v, i32 lo, i32 hi) { return v < lo ? lo : (v > hi ? hi : v); }
// Turns a base-2 logarithm with 8 fraction bits into a magnitude: the whole part shifts, the top
// five fraction bits pick the mantissa, scaled by 1024. 640 is 2.5, so 1423 << 2 >> 10 gives 5.
// Below 256 the result is 0, which also covers negative sums.
i32 Dq(i32 logMag) { return logMag < 256 ? 0 : (kMant[(logMag & 255) >> 3] << (logMag >> 8)) >> 10; }

void Put32(std::string& s, u32 v) {
  for (int i = 0; i < 4; ++i) s.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}
void Put16(std::string& s, i32 v) {
  s.push_back(static_cast<char>(v & 0xFF));
  s.push_back(static_cast<char>((v >> 8) & 0xFF));
}

}  // namespace

namespace {

// The 6-bit code whose reconstruction lands nearest x (the reconstruction
// grows with the code, so a binary search finds it).
u32 Nearest6(const AdpcmState& st, i64 x) {
  // Probes a copy, leaving st untouched, and reads the full-width s rather than the 16-bit return
  // value.
  auto value = [&](u32 code) {
    AdpcmState t = st;
    t.Decode6(code);
    return i64{t.s};
  };
  u32 lo = 0, hi = 63;
  while (lo < hi) {
    const u32 mid = (lo + hi) / 2;
    if (value(mid) < x) lo = mid + 1;
    else hi = mid;
  }
  // The search ends on the first code reaching x, or on 63, so just the code below can be as near;
  // a tie goes to that lower one.
  if (lo > 0 && std::llabs(value(lo - 1) - x) <= std::llabs(value(lo) - x)) return lo - 1;
  return lo;
}

}  // namespace

// Codes 0 to 6 are negative steps and 8 to 14 positive ones; 7 and 15 both give a zero difference
// but pull y by different weights.
i16 AdpcmState::Decode4(u32 code) {
  const i32 m = std::abs(static_cast<i32>(code & 15) - 7);
  i32 d = (m == 0 || m == 8) ? 0 : Dq(y + kMag4[m]);
  if ((code & 15) < 7) d = -d;
  // Coefficients are scaled by 1024, hence the shift by 10.
  const i32 zeroPart = (b[0] * dq[0] + b[1] * dq[1] + b[2] * dq[2] + b[3] * dq[3]) >> 10;
  const i32 polePart = (a1 * sr[0] + a2 * sr[1]) >> 10;
  const i16 out = static_cast<i16>(zeroPart + d + polePart);
  const i32 p0 = static_cast<i16>(zeroPart + d);
  // These rebuild the sums of zero part and difference from one and two samples ago, so they must
  // be read before the histories shift below.
  const i32 p1 = Sat(sezPrev + dq[0]), p2 = Sat(sezBefore + dq[1]);
  i32 na1, na2;
  if (p0 == 0) {
    na1 = (255 * a1) >> 8;
    na2 = (254 * a2) >> 8;
  } else {
    na1 = (255 * a1 + 3072 * Sgn(p0) * Sgn(p1)) >> 8;
    const i32 f = Lim(4 * na1, -2048, 2048);
    na2 = (254 * a2 + 2 * (1024 * Sgn(p0) * Sgn(p2) - f * Sgn(p0) * Sgn(p1))) >> 8;
  }
  // Uses the old dq history, before the new difference enters it. Sgn(0) is 1, so a zero
  // difference still moves the weights.
  for (int i = 0; i < 4; ++i) b[i] = Sat(static_cast<i16>(255 * b[i]) + 2048 * Sgn(d) * Sgn(dq[i])) >> 8;
  // Keeps 246/256 of the old scale and adds the code's weight: y = 271 with m = 7 gives (143626 +
  // 66666) >> 8 = 821.
  y = Lim((kWeight4[m] + 246 * y) >> 8, 271, 2560);
  // The first ceiling uses na2 before its own clamp; swapping these lines changes the result.
  na1 = na1 > 960 - na2 ? 960 - na2 : na1;
  na2 = Lim(na2, -768, 768);
  a1 = Lim(na1, na2 - 960, 960 - na2);
  a2 = na2;
  sr[1] = sr[0];
  sr[0] = out;
  for (int i = 4; i > 0; --i) dq[i] = dq[i - 1];
  dq[0] = static_cast<i16>(d);
  sezBefore = sezPrev;
  sezPrev = zeroPart;
  return out;
}

// A difference counts twice, once now and once through dqPrev in the next sample. s is not
// clamped; the return value keeps its low 16 bits.
i16 AdpcmState::Decode6(u32 code) {
  const i32 m = std::abs(static_cast<i32>(code & 63) - 31);
  i32 d = m == 0 ? 0 : Dq(y + kMag6[m]);
  if ((code & 63) < 31) d = -d;
  s += d + dqPrev;
  dqPrev = d;
  y = Lim((kWeight6[m] + 246 * y) >> 8, 271, 2560);
  return static_cast<i16>(s);
}

// The shared part is 32 bytes and either branch adds 20, so both modes give 52.
std::string AdpcmState::Bytes(bool fourBit) const {
  std::string o;
  Put32(o, 0);
  Put32(o, static_cast<u32>(y));
  Put32(o, static_cast<u32>(sezPrev));
  Put32(o, static_cast<u32>(sezBefore));
  Put16(o, a1);
  Put16(o, a2);
  Put32(o, 0);
  for (i32 v : b) Put16(o, v);
  if (fourBit) {
    Put16(o, sr[0]);
    Put16(o, sr[1]);
    Put32(o, 0);
    for (int i = 0; i < 4; ++i) Put16(o, dq[i]);
    Put16(o, dq[4]);
    Put16(o, 0);
  } else {
    Put32(o, static_cast<u32>(s));
    Put32(o, 0);
    Put32(o, static_cast<u32>(dqPrev));
    Put32(o, 0);
    Put32(o, 0);
  }
  return o;
}

std::string AdpcmStreamFromParts(const AdpcmHeader& header, const std::string& body) {
  std::string s = "ADPCMTAG";
  for (u32 w : header.words) Put32(s, w);
  return s + body;
}

std::string PackAdpcmCodes(const std::vector<u8>& codes, u32 bits) {
  std::string out;
  u64 acc = 0;
  u32 have = 0;
  for (u8 c : codes) {
    acc = (acc << bits) | (c & ((1u << bits) - 1));
    have += bits;
    if (have >= 32) {
      // Fewer than 32 bits wait before a code is added, so acc cannot overflow. Six 6-bit codes
      // make 36 bits: the top 32 go out and 4 stay.
      Put32(out, static_cast<u32>(acc >> (have - 32)));
      have -= 32;
      acc &= (u64{1} << have) - 1;
    }
  }
  if (have > 0) Put32(out, static_cast<u32>(acc << (32 - have)));
  // The block's length is codes x bits / 8 + 1 bytes.
  out.resize(codes.size() * bits / 8 + 1, '\0');
  return out;
}

std::string EncodeAdpcmStream(const std::vector<i16>& samples, const AdpcmOptions& o, std::vector<i16>* decoded) {
  const u32 ch = o.channels;
  const bool four = o.bits == 4;
  // Eight 4-bit codes fill one word; sixteen 6-bit codes fill three.
  const u32 word = four ? 8 : 16;  // codes filling whole words
  const u32 cpb = o.codesPerBlock ? o.codesPerBlock : (four ? 2304 : 1536);
  // Frames padded with silence until the codes fill whole words.
  std::vector<i16> in = samples;
  while ((in.size() / ch) == 0 || (in.size() % word) != 0) in.insert(in.end(), ch, 0);
  const u32 frames = static_cast<u32>(in.size() / ch);
  const u32 totalCodes = frames * ch;
  const u32 blocks = (totalCodes + cpb - 1) / cpb;
  // Padding guarantees at least one frame, so blocks is never 0 here. 3000 codes in blocks of 2304
  // give 2 blocks, the last with 696.
  const u32 lastCodes = totalCodes - (blocks - 1) * cpb;

  AdpcmHeader h;
  h.words[1] = frames;
  h.words[2] = blocks;
  h.words[3] = lastCodes;
  h.words[4] = cpb;
  h.words[5] = o.r;
  h.words[7] = o.joint ? 1 : 0;
  h.words[9] = o.bits;
  h.words[10] = four ? 1 : 3;
  h.words[11] = ch;

  // The coded signals: mid and side for a joint pair.
  std::vector<i32> target(in.begin(), in.end());
  if (o.joint && ch == 2)
    for (u32 f = 0; f < frames; ++f) {
      const i32 l = in[2 * f], r = in[2 * f + 1];
      // Halving keeps both signals within 16 bits but drops an odd bit: 100 and 51 become 75 and
      // 24, which decode to 99 and 51.
      target[2 * f] = (l + r) >> 1;
      target[2 * f + 1] = (l - r) >> 1;
    }

  std::vector<AdpcmState> st(ch);
  // The first state block gives back the first frame exactly.
  for (u32 c = 0; c < ch; ++c) st[c].sezPrev = in[c];
  std::vector<i16> out(in.size());
  std::string body;
  for (u32 blk = 0; blk < blocks; ++blk) {
    // The state is stored before the block's codes change it. r must be at least 1; with 4, blocks
    // 0, 4 and 8 get one.
    if (blk % o.r == 0)
      for (u32 c = 0; c < ch; ++c) body += st[c].Bytes(four);
    const u32 first = blk * cpb, n = blk + 1 == blocks ? lastCodes : cpb;
    std::vector<u8> codes(n);
    for (u32 i = 0; i < n; ++i) {
      const u32 k = first + i, c = k % ch;
      i64 bestErr = -1;
      AdpcmState best;
      u32 bestCode = 0;
      i16 bestOut = 0;
      // The 6-bit coder's zero carries each difference into the next
      // sample, so its choice also looks one sample ahead.
      const bool ahead = !four && k + ch < totalCodes;
      for (u32 code = 0; code < (four ? 16u : 64u); ++code) {
        AdpcmState trial = st[c];
        const i16 v = four ? trial.Decode4(code) : trial.Decode6(code);
        // The 6-bit error uses the unwrapped s, since a wrapped 16-bit value could look close to
        // the target.
        i64 err = std::llabs((four ? i64{v} : i64{trial.s}) - target[k]);
        if (ahead) {
          AdpcmState next = trial;
          next.Decode6(Nearest6(trial, target[k + ch]));
          err += std::llabs(i64{next.s} - target[k + ch]);
        }
        if (bestErr < 0 || err < bestErr) bestErr = err, best = trial, bestCode = code, bestOut = v;
      }
      st[c] = best;
      codes[i] = static_cast<u8>(bestCode);
      out[k] = bestOut;
    }
    body += PackAdpcmCodes(codes, o.bits);
  }
  if (decoded) {
    if (o.joint && ch == 2)
      for (u32 f = 0; f < frames; ++f) {
        const i32 a = out[2 * f], b = out[2 * f + 1];
        out[2 * f] = static_cast<i16>(Sat(a + b));
        out[2 * f + 1] = static_cast<i16>(Sat(a - b));
      }
    // Runs after the mid and side step because the state block stores the first frame as plain
    // input samples.
    for (u32 c = 0; c < ch; ++c) out[c] = in[c];
    *decoded = out;
  }
  return AdpcmStreamFromParts(h, body);
}

// 56 is the 8-byte tag plus twelve header words.
std::string AdpcmPrefix(const std::string& stream) { return stream.substr(0, 56); }
std::string AdpcmBody(const std::string& stream) { return stream.size() > 56 ? stream.substr(56) : std::string(); }

}  // namespace tools
