/*
 * Turns 16-bit samples into a stream of header, raw opening frames and 4-bit codes, and can decode
 * that stream again to give the expected output. ImaCoder holds the predictor and step index;
 * Encode picks a code and runs Decode on it, so both directions move through the same states.
 * EncodeImaStream and ImaExpected must therefore start from equal states and visit the samples in
 * the same order. Tone and Noise make input to feed them.
 */
#include "sound/ima_writer.h"

#include <cmath>

namespace tools {
namespace {

const i32 kStep[89] = {7,     8,     9,     10,    11,    12,    13,    14,    16,    17,    19,    21,    23,
                       25,    28,    31,    34,    37,    41,    45,    50,    55,    60,    66,    73,    80,
                       88,    97,    107,   118,   130,   143,   157,   173,   190,   209,   230,   253,   279,
                       307,   337,   371,   408,   449,   494,   544,   598,   658,   724,   796,   876,   963,
                       1060,  1166,  1282,  1411,  1552,  1707,  1878,  2066,  2272,  2499,  2749,  3024,  3327,
                       3660,  4026,  4428,  4871,  5358,  5894,  6484,  7132,  7845,  8630,  9493,  10442, 11487,
                       12635, 13899, 15289, 16818, 18500, 20350, 22385, 24623, 27086, 29794, 32767};
const i32 kIndexStep[8] = {-1, -1, -1, -1, 2, 4, 6, 8};

void PutI16(std::string& s, size_t at, i16 v) {
  s[at] = static_cast<char>(static_cast<u16>(v) & 0xFF);
  s[at + 1] = static_cast<char>(static_cast<u16>(v) >> 8);
}

}  // namespace

i16 ImaCoder::Decode(u8 code) {
  // The step is read before the index moves; the new index applies from the next sample on.
  i32 q = kStep[index];
  index += kIndexStep[code & 7];
  index = index < 0 ? 0 : (index > 88 ? 88 : index);
  // One multiplication and one shift, so rounding happens once: step 7 with code 7 gives 105 >> 3
  // = 13.
  i32 d = (q * ((code & 7) * 2 + 1)) >> 3;
  predictor = (code & 8) ? predictor - d : predictor + d;
  predictor = predictor > 32767 ? 32767 : (predictor < -32768 ? -32768 : predictor);
  return static_cast<i16>(predictor);
}

u8 ImaCoder::Encode(i32 sample) {
  // The magnitude code whose reconstruction lands nearest the sample.
  i32 diff = sample - predictor;
  // Bit 3 carries the sign, so the search below needs just the magnitude.
  u8 sign = diff < 0 ? 8 : 0;
  i32 mag = diff < 0 ? -diff : diff;
  i32 q = kStep[index];
  i32 best = 0, bestErr = 1 << 30;
  for (i32 c = 0; c < 8; ++c) {
    i32 err = std::abs(((q * (c * 2 + 1)) >> 3) - mag);
    // A tie keeps the smaller code. With step 7 and a distance of 5, codes 2 and 3 give 4 and 6,
    // and 2 is chosen.
    if (err < bestErr) bestErr = err, best = c;
  }
  u8 code = static_cast<u8>(sign | best);
  // Called for its effect on predictor and index; without it the next difference would be measured
  // from a value the decoder does not have.
  Decode(code);
  return code;
}

std::string ImaStreamFromCodes(const ImaHeader& h, const std::vector<i16>& rawFrames, const std::string& codes) {
  // Header bytes not set below stay zero.
  std::string s(28, '\0');
  s[0] = static_cast<char>(h.version);
  s[12] = static_cast<char>(h.stereo);
  PutI16(s, 16, h.predictor[0]);
  s[18] = static_cast<char>(h.index[0]);
  PutI16(s, 20, h.predictor[1]);
  s[22] = static_cast<char>(h.index[1]);
  s[24] = static_cast<char>(h.hasLast);
  PutI16(s, 26, h.last);
  for (i16 v : rawFrames) {
    s.push_back(static_cast<char>(static_cast<u16>(v) & 0xFF));
    s.push_back(static_cast<char>(static_cast<u16>(v) >> 8));
  }
  return s + codes;
}

std::string EncodeImaStream(const std::vector<i16>& samples, u32 channels) {
  ImaHeader h;
  h.stereo = channels == 2 ? 1 : 0;
  // With 10 frames or fewer everything goes raw and no codes follow.
  const size_t rawCount = std::min<size_t>(samples.size(), size_t{10} * channels);
  std::vector<i16> raw(samples.begin(), samples.begin() + static_cast<long>(rawCount));
  // Fresh coders match the zero predictor and index left in h, so the first code starts from 0 and
  // not from the last raw sample.
  ImaCoder coder[2];
  std::string codes;
  size_t i = rawCount;
  if (channels == 2) {
    for (; i + 1 < samples.size(); i += 2)
      codes.push_back(static_cast<char>((coder[0].Encode(samples[i]) << 4) | coder[1].Encode(samples[i + 1])));
  } else {
    for (; i + 1 < samples.size(); i += 2) {
      u8 hi = coder[0].Encode(samples[i]);
      u8 lo = coder[0].Encode(samples[i + 1]);
      codes.push_back(static_cast<char>((hi << 4) | lo));
    }
    // An odd sample cannot fill a byte: of 13 mono samples, 10 go raw, 2 share a byte and 1 goes
    // into the header.
    if (i < samples.size()) {
      h.hasLast = 1;
      h.last = samples[i];
    }
  }
  return ImaStreamFromCodes(h, raw, codes);
}

std::vector<i16> ImaExpected(const std::vector<i16>& samples, u32 channels) {
  std::string stream = EncodeImaStream(samples, channels);
  const size_t rawCount = std::min<size_t>(samples.size(), size_t{10} * channels);
  std::vector<i16> out(samples.begin(), samples.begin() + static_cast<long>(rawCount));
  ImaCoder coder[2];
  // Codes begin after the 28 header bytes and two bytes per raw sample.
  for (size_t b = 28 + rawCount * 2; b < stream.size(); ++b) {
    u8 byte = static_cast<u8>(stream[b]);
    if (channels == 2) {
      out.push_back(coder[0].Decode(byte >> 4));
      out.push_back(coder[1].Decode(byte & 15));
    } else {
      out.push_back(coder[0].Decode(byte >> 4));
      out.push_back(coder[0].Decode(byte & 15));
    }
  }
  if (stream[24] == 1) out.push_back(static_cast<i16>(static_cast<u8>(stream[26]) | (static_cast<u8>(stream[27]) << 8)));
  return out;
}

// Channels after the first carry the same wave at half the amplitude, so swapped channels show up.
std::vector<i16> Tone(double hz, u32 rate, u32 frames, u32 channels, double amplitude) {
  std::vector<i16> out;
  out.reserve(size_t{frames} * channels);
  for (u32 f = 0; f < frames; ++f) {
    double v = amplitude * std::sin(2.0 * 3.14159265358979323846 * hz * f / rate);
    for (u32 c = 0; c < channels; ++c) out.push_back(static_cast<i16>(std::lround(c == 0 ? v : v * 0.5)));
  }
  return out;
}

// The same seed gives the same samples, because the u32 arithmetic wraps in a defined way. An
// amplitude of 100 takes the remainder by 201 and subtracts 100, giving -100 to 100.
std::vector<i16> Noise(u32 seed, u32 frames, u32 channels, i32 amplitude) {
  std::vector<i16> out;
  out.reserve(size_t{frames} * channels);
  for (u32 i = 0; i < frames * channels; ++i) {
    seed = seed * 1664525u + 1013904223u;
    i32 v = static_cast<i32>(seed >> 16) % (2 * amplitude + 1) - amplitude;
    out.push_back(static_cast<i16>(v));
  }
  return out;
}

}  // namespace tools
