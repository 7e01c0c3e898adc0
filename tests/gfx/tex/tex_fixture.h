// Shared set-up of the texture tests: a fresh texture list and a display
// context whose texture entries record their calls.
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/memory/allocator.h"
#include "gfx/gdi/gdi.h"
#include "gfx/str/str.h"
#include "gfx/tex/tex.h"
#include "gfx/tex/tex_file.h"

namespace textest {

// One LoadTexture call, copied out by value so that tests can check it after the upload has
// finished with its buffers.
struct LoadedTexture {
  i16 slot;
  u32 key;
  u16 width, height;
  u8 bpp;
  u8 format;
  u16 fileFlags;
  std::vector<u8> pixels;
};

inline std::vector<std::string> g_calls;
inline std::vector<LoadedTexture> g_loaded;
// What LoadTextureAlt returns: after 1 the upload leaves the texture pending, after 0 it goes on
// to LoadTexture.
inline i32 g_altAnswer = 0;

// The entries capture nothing and write to the globals above, so calls from all display contexts
// end up in the same lists, in call order.
inline void InstallTextureDriver(GDI_tdst_DisplayData* dd) {
  GDI_tdst_DriverInterface& d = dd->st_Driver;
  d.LoadTexture = [](GDI_tdst_DisplayData*, TEX_tdst_Texture* t, TEX_tdst_FileInfo* info, i16 slot) {
    g_calls.push_back("LoadTexture " + std::to_string(slot));
    LoadedTexture l{slot, t->ul_Key, info->uw_TargetWidth, info->uw_TargetHeight, info->uc_TargetBPP,
                    info->uc_Format, info->uw_FileFlags, {}};
    // A texture sent without pixels is still recorded, with an empty vector.
    if (info->p_Pixels) {
      // The length follows from the target size, not the file's own: 2 x 1 at 32 bits copies 8
      // bytes. The buffer must hold at least that much.
      const u64 bytes = TEX_PixelBytes(info->uw_TargetWidth, info->uw_TargetHeight, info->uc_TargetBPP);
      l.pixels.assign(info->p_Pixels, info->p_Pixels + bytes);
    }
    g_loaded.push_back(l);
    return 0;
  };
  d.LoadTextureAlt = [](GDI_tdst_DisplayData*, TEX_tdst_Texture*, TEX_tdst_FileInfo*, i16 slot) {
    g_calls.push_back("LoadTextureAlt " + std::to_string(slot));
    return g_altAnswer;
  };
  d.LoadPalette = [](GDI_tdst_DisplayData*, TEX_tdst_Palette*, i16 slot) {
    g_calls.push_back("LoadPalette " + std::to_string(slot));
    return 0;
  };
  d.SetTexturePalette = [](GDI_tdst_DisplayData*, i16 t, i16 b, i16 p, i16 s) {
    g_calls.push_back("SetTexturePalette " + std::to_string(t) + " " + std::to_string(b) + " " + std::to_string(p) +
                      " " + std::to_string(s));
    return 0;
  };
  d.UnloadTexture = [](GDI_tdst_DisplayData*, i16 slot) {
    g_calls.push_back("UnloadTexture " + std::to_string(slot));
    return 0;
  };
  d.UnloadPalette = [](GDI_tdst_DisplayData*, i16 slot) {
    g_calls.push_back("UnloadPalette " + std::to_string(slot));
    return 0;
  };
}

// The texture list and a recording display context around each test.
class TexListEnv {
 public:
  void Up() {
    g_calls.clear();
    g_loaded.clear();
    g_altAnswer = 0;
    TEX_InitList();
    // Resetting the context wipes its driver entries too, so the driver is installed after this.
    dd_ = GDI_tdst_DisplayData{};
    dd_.st_TexSettings.ul_Flags = GDI_Cul_TexSettingsAtCreation;
    InstallTextureDriver(&dd_);
    // The global points into this object, which must therefore stay in place until Down.
    GDI_gpst_CurrentDisplayData = &dd_;
  }
  void Down() {
    GDI_gpst_CurrentDisplayData = nullptr;
    TEX_CloseList();
    TEX_FreeDescriptors();
    // An upload can add font records. Clearing pointer and count together lets the next Up, even
    // on the same object, start without fonts.
    MEM_Free(STR_gast_Font);
    STR_gast_Font = nullptr;
    STR_gl_NumberOfFonts = 0;
  }
  GDI_tdst_DisplayData dd_{};
};

}  // namespace textest
