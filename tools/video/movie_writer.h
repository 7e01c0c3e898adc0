// Writes movie files of our own: generated pictures (a solid colour with a
// bar that moves across it frame by frame) and a sine tone on each sound
// track, encoded with libavcodec (MPEG-4 pictures, 16-bit PCM sound) in a
// Matroska file.
#pragma once
#include <string>
#include <vector>

#include "platform/types.h"

namespace videotool {

struct MovieSpec {
  u32 width = 64;
  u32 height = 48;
  u32 frames = 25;
  u32 rate = 25;            // frames a second
  u32 colour = 0xFF0000;    // 0xRRGGBB of the picture
  std::vector<u32> toneHz;  // one stereo 44.1 kHz track per tone
};

// False with the reason in error when the file cannot be written.
bool WriteMovie(const std::string& path, const MovieSpec& shape, std::string* error);

}  // namespace videotool
