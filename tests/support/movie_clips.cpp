/*
 * Builds test clips by composing one ffmpeg command line and running it through the shell. The
 * pictures come either from ffmpeg's own test source, encoded as MPEG-4, or from PatternFrame,
 * whose bytes go to a raw file beside the target and are then encoded losslessly. A test can
 * therefore call PatternFrame again and compare it with what a decoder returns.
 */
#include "support/movie_clips.h"

#include <cstdlib>
#include <fstream>

namespace test {

std::vector<u8> PatternFrame(u32 w, u32 h, u32 i) {
  std::vector<u8> bgra(static_cast<size_t>(w) * h * 4);
  for (u32 y = 0; y < h; ++y)
    for (u32 x = 0; x < w; ++x) {
      u8* p = &bgra[(static_cast<size_t>(y) * w + x) * 4];
      // The casts wrap modulo 256. Frame 1 at x = 2, y = 3 gives 6 + 17 = 23, 15 + 29 = 44 and 1 +
      // 41 = 42.
      p[0] = static_cast<u8>(x * 3 + i * 17);
      p[1] = static_cast<u8>(y * 5 + i * 29);
      p[2] = static_cast<u8>((x ^ y) + i * 41);
      p[3] = 255;
    }
  return bgra;
}

bool MakeClip(const std::string& path, const ClipSpec& s) {
  std::string cmd = "ffmpeg -nostdin -loglevel error -y ";
  const std::string size = std::to_string(s.width) + "x" + std::to_string(s.height);
  const double seconds = static_cast<double>(s.frames) / s.rate;
  if (s.mpeg4) {
    cmd += "-f lavfi -i testsrc=size=" + size + ":rate=" + std::to_string(s.rate) + ":duration=" +
           std::to_string(seconds) + " ";
  } else {
    const std::string raw = path + ".raw";
    std::ofstream out(raw, std::ios::binary);
    for (u32 i = 0; i < s.frames; ++i) {
      const std::vector<u8> f = PatternFrame(s.width, s.height, i);
      out.write(reinterpret_cast<const char*>(f.data()), static_cast<std::streamsize>(f.size()));
    }
    out.close();
    cmd += "-f rawvideo -pix_fmt bgra -s " + size + " -r " + std::to_string(s.rate) + " -i '" + raw + "' ";
  }
  const double toneSeconds = s.toneSeconds > 0 ? s.toneSeconds : seconds;
  for (u32 hz : s.toneHz)
    cmd += "-f lavfi -i sine=frequency=" + std::to_string(hz) + ":sample_rate=44100:duration=" +
           std::to_string(toneSeconds) + " ";
  cmd += "-map 0:v ";
  // Input 0 is the pictures, so tone t is input t + 1: two tones map 1:a and 2:a.
  for (size_t t = 0; t < s.toneHz.size(); ++t) cmd += "-map " + std::to_string(t + 1) + ":a ";
  cmd += s.mpeg4 ? "-c:v mpeg4 -q:v 4 " : "-c:v ffv1 -pix_fmt bgra ";
  if (!s.toneHz.empty()) cmd += "-c:a pcm_s16le -ac 2 ";
  cmd += "-f matroska '" + path + "'";
  const int r = std::system(cmd.c_str());
  // Removed whether or not ffmpeg succeeded.
  if (!s.mpeg4) std::remove((path + ".raw").c_str());
  return r == 0;
}

}  // namespace test
