// Writer of IMA-ADPCM sound streams: the 28-byte header (version, stereo
// flag, initial predictor and step index per channel, an optional last
// sample), 10 frames of plain 16-bit PCM, then 4-bit codes (mono: two
// samples a byte, high nibble first; stereo: one frame a byte, high nibble
// left). The encoder is our own and follows the same exact-product step
// the decoder uses.
#pragma once
#include <string>
#include <vector>

#include "platform/types.h"

namespace tools {

struct ImaHeader {
  u8 version = 5;
  u8 stereo = 0;
  i16 predictor[2] = {0, 0};
  u8 index[2] = {0, 0};
  u8 hasLast = 0;
  i16 last = 0;
};

// The header bytes followed by raw frames and codes as given.
std::string ImaStreamFromCodes(const ImaHeader& header, const std::vector<i16>& rawFrames, const std::string& codes);

// Encodes interleaved samples (channels 1 or 2): the first 10 frames go
// raw, the rest are coded starting from predictor 0 and index 0; a mono
// stream with an odd number of coded samples keeps its last one as the
// header's last sample.
std::string EncodeImaStream(const std::vector<i16>& samples, u32 channels);

// What a decoder gives for the same stream: raw frames, then the decoded
// codes, then the last sample.
std::vector<i16> ImaExpected(const std::vector<i16>& samples, u32 channels);

// One channel's coder state and the code for a sample (the state follows
// the decoded value).
struct ImaCoder {
  i32 predictor = 0;
  i32 index = 0;
  u8 Encode(i32 sample);
  i16 Decode(u8 code);
};

// Signed 16-bit test signals, interleaved.
std::vector<i16> Tone(double hz, u32 rate, u32 frames, u32 channels, double amplitude);
std::vector<i16> Noise(u32 seed, u32 frames, u32 channels, i32 amplitude);

}  // namespace tools
