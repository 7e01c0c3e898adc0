// libFuzzer target: a pixmap font file loaded from disk into a font (its
// coverage turned into a texture entry), whose strings are then measured
// and drawn (into a counting driver) in every style.
#include <stdlib.h>

#include <cstdio>
#include <string>

#include "menu/mnu/fnt_vexa.h"
#include "menu/mnu/mnu_vexa.h"

namespace {

u32 g_quads = 0;
i32 Count(float, float, float, float, float, float, float, float, u32, u32, u32, u32, float, u32, gpu::Texture*) {
  ++g_quads;
  return 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const u8* data, size_t size) {
  static const std::string folder = [] {
    char path[] = "/tmp/tarvek-fuzz-tvf-XXXXXX";
    const char* made = mkdtemp(path);
    return std::string(made != nullptr ? made : "/tmp") + "/";
  }();
  MNU_gst_HostDriver = {&Count, [] { return 1280u; }, [] { return 960u; }};
  if (FILE* f = std::fopen((folder + "f.tvf").c_str(), "wb")) {
    if (size > 0) std::fwrite(data, 1, size, f);
    std::fclose(f);
  }
  FNT_CPixmapFontVexa font;
  if (!font.Load(folder.c_str(), "f")) return 0;
  const char16_t text[] = u"Tarvek @ \u00E9\u00FF\u0100\u0001 x";
  const i32 n = static_cast<i32>(sizeof text / sizeof text[0]) - 1;
  u32 width = static_cast<u32>(font.GetStringWidth(text));
  for (char16_t c : text) width += static_cast<u32>(font.GetCharWidth(c));
  for (i32 style = 0; style < 4; ++style) {
    font.DrawString(text, 10, 400, 1.5f, 0xFFFFFFFFu, (style & 1) != 0, (style & 2) != 0, false, n);
  }
  return width == 0xFFFFFFFFu && g_quads == 0 ? 1 : 0;
}
