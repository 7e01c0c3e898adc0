// The game's screenshots read back: a decoded 24- or 32-bit BMP.
#pragma once
#include <string>
#include <vector>

namespace test {

struct Rgb {
  int r = 0, g = 0, b = 0;
  int Luma() const { return (r * 299 + g * 587 + b * 114) / 1000; }
};

// Top row first.
struct Image {
  int width = 0, height = 0;
  std::vector<Rgb> pixels;
  Rgb At(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
};

// False when the bytes are no BMP of 24 or 32 bits a pixel, or too short.
bool DecodeBmp(const std::string& bytes, Image* out);

}  // namespace test
