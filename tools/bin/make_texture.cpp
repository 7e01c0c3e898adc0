// make_texture: writes one texture-side file of the bigfile.
//   make_texture raw OUT WIDTH HEIGHT AARRGGBB   a 32-bit raw texture of one colour
//   make_texture palette OUT AARRGGBB...         16 or 256 colours of 4 bytes
//   make_texture fontdesc OUT CODE:U:V:U2:V2...  a "FONTDESC" file
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "tex/tex_writer.h"

namespace {

// Returns the exit code for a bad command line, so main can return the call itself.
int Usage(const char* self) {
  std::fprintf(stderr,
               "usage: %s raw OUT WIDTH HEIGHT AARRGGBB\n"
               "       %s palette OUT AARRGGBB...\n"
               "       %s fontdesc OUT CODE:U:V:U2:V2...\n",
               self, self, self);
  return 2;
}

// fclose stands first in the result so that it runs even after a short write. Its own result
// counts too, because buffered bytes may reach the disk only there.
bool Write(const char* path, const textool::Bytes& bytes) {
  FILE* f = std::fopen(path, "wb");
  if (!f) return false;
  bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  return std::fclose(f) == 0 && ok;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) return Usage(argv[0]);
  std::string kind = argv[1];
  textool::Bytes out;
  if (kind == "raw" && argc == 6) {
    unsigned long w = std::strtoul(argv[3], nullptr, 10), h = std::strtoul(argv[4], nullptr, 10);
    // The upper bound keeps both sizes within the trailer's u16 fields and w * h at 16,777,216 at
    // most. Text without digits reads as 0 and is refused here as well.
    if (!w || !h || w > 4096 || h > 4096) return Usage(argv[0]);
    u32 color = static_cast<u32>(std::strtoul(argv[5], nullptr, 16));
    textool::Bytes pixels;
    // One u32 per pixel: a 4 by 2 texture gives 32 bytes of pixels.
    for (unsigned long i = 0; i < w * h; ++i) bigtool::PutU32(pixels, color);
    textool::Trailer t;
    t.type = 6;
    t.format = 16;
    t.width = static_cast<u16>(w);
    t.height = static_cast<u16>(h);
    out = textool::TextureFile(pixels, t);
  } else if (kind == "palette" && (argc - 3 == 16 || argc - 3 == 256)) {
    std::vector<u32> colors;
    for (int i = 3; i < argc; ++i) colors.push_back(static_cast<u32>(std::strtoul(argv[i], nullptr, 16)));
    out = textool::PaletteFile(colors, 4);
  } else if (kind == "fontdesc") {
    std::vector<textool::FontEntry> entries;
    for (int i = 3; i < argc; ++i) {
      textool::FontEntry e{};
      // All five values must convert: "65:0:0:0.5:0.5" passes, while "65:0:0" stops at three. The
      // range test runs only after that, when e.code is known to be filled.
      if (std::sscanf(argv[i], "%u:%f:%f:%f:%f", &e.code, &e.u, &e.v, &e.u2, &e.v2) != 5 || e.code < 32 ||
          e.code > 255) {
        std::fprintf(stderr, "make_texture: bad entry %s\n", argv[i]);
        return 2;
      }
      entries.push_back(e);
    }
    out = textool::FontDescFile(entries);
  } else {
    return Usage(argv[0]);
  }
  // OUT is opened only here, after the contents are complete, so a rejected argument never
  // truncates it.
  if (!Write(argv[2], out)) {
    std::fprintf(stderr, "make_texture: cannot write %s\n", argv[2]);
    return 1;
  }
  return 0;
}
