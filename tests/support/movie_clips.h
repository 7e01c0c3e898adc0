// Movie clips made at test time with ffmpeg: FFV1 pictures in BGRA whose
// frames are known byte for byte, MPEG-4 pictures, and sound tracks of
// distinct tones.
#pragma once
#include <string>
#include <vector>

#include "platform/types.h"

namespace test {

// The BGRA bytes of frame i (from 0) of a pattern clip of w x h.
std::vector<u8> PatternFrame(u32 w, u32 h, u32 i);

struct ClipSpec {
  u32 width = 64;
  u32 height = 48;
  u32 frames = 10;
  u32 rate = 25;
  bool mpeg4 = false;               // else FFV1 in BGRA with PatternFrame pictures
  std::vector<u32> toneHz;          // one 44.1 kHz stereo sound track per tone
  double toneSeconds = 0;           // 0: as long as the pictures
};

// Writes the clip (a Matroska file) to path; false when ffmpeg failed.
bool MakeClip(const std::string& path, const ClipSpec& shape);

}  // namespace test
