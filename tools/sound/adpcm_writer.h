// Writer of the engine's multichannel ADPCM streams: an 8-byte tag, the
// 48-byte header, a state block (52 bytes per channel) before the first
// block and after every R blocks, and blocks of codes packed into 32-bit
// little-endian words, most significant bits first. The encoder is our own:
// for every sample it keeps the code whose decode by the predictor lands
// nearest the input.
#pragma once
#include <string>
#include <vector>

#include "platform/types.h"

namespace tools {

struct AdpcmOptions {
  u32 bits = 4;            // 4 (mode 1) or 6 (mode 3)
  u32 channels = 1;        // 1, 2, 4 or 6
  bool joint = false;      // stereo as mid and side
  u32 codesPerBlock = 0;   // 0: 2,304 codes (4-bit) or 1,536 (6-bit), 1,153 bytes a block
  u32 r = 4;               // blocks between state blocks
};

// One channel of the predictor, as the stream's state blocks store it.
struct AdpcmState {
  i32 y = 5;
  i32 sezPrev = 0, sezBefore = 0;
  i32 a1 = 0, a2 = 0;
  i32 b[4] = {0, 0, 0, 0};
  i32 sr[2] = {0, 0};
  i32 dq[5] = {0, 0, 0, 0, 0};
  i32 s = 0, dqPrev = 0;  // 6-bit

  i16 Decode4(u32 code);
  i16 Decode6(u32 code);
  // The 52 bytes of a state block for this channel.
  std::string Bytes(bool fourBit) const;
};

// The header's twelve words in order.
struct AdpcmHeader {
  u32 words[12] = {8, 0, 0, 0, 0, 1, 0, 0, 0, 4, 1, 1};
};

// Tag, header and the given body (state blocks and blocks).
std::string AdpcmStreamFromParts(const AdpcmHeader& header, const std::string& body);

// Codes packed into words, most significant bits first, then one pad byte.
std::string PackAdpcmCodes(const std::vector<u8>& codes, u32 bits);

// Encodes interleaved samples. The frames are padded with silence to whole
// words of codes. decoded (when given) receives what a decoder gives back:
// the first frame exactly, then the reconstruction.
std::string EncodeAdpcmStream(const std::vector<i16>& samples, const AdpcmOptions& options,
                              std::vector<i16>* decoded = nullptr);

// The stream's tag and header (a MultiTrack track's prefix) and the rest.
std::string AdpcmPrefix(const std::string& stream);
std::string AdpcmBody(const std::string& stream);

}  // namespace tools
