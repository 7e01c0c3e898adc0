// The texture upload: every pending texture that the attached world uses is
// read, decoded, converted and handed to the device in one batch.
#include <cstring>
#include <exception>

#include "base/bigfile/bigfile.h"
#include "base/loader/loa_read.h"
#include "base/memory/allocator.h"
#include "gfx/gdi/gdi.h"
#include "gfx/gro/gro.h"
#include "gfx/str/str.h"
#include "gfx/tex/tex.h"
#include "gfx/tex/tex_file.h"

namespace {

constexpr u32 kSetResizePow2 = 0x4;
constexpr u32 kSetMipmaps = 0x8;
constexpr u32 kSetPalettePairs = 0x7000;
constexpr u32 kSetSwapRedBlue = 0x100000;
constexpr u32 kSetKeepPalettized = 0x200000;
constexpr u32 kSetKeepPaletteColors = 0x800000;
constexpr u32 kMaxFontPairs = 16;

void* AllocZero(u32 size) {
  void* p = Allocator::MallocOrThrow(MEM_GetDefaultAllocator(), size ? size : 1);
  std::memset(p, 0, size);
  return p;
}

u32 Word(const u8* p) {
  u32 v;
  std::memcpy(&v, p, 4);
  return v;
}

struct Upload {
  GDI_tdst_DisplayData* dd;
  u32 settings;
  TEX_tdst_FileInfo* infos;
  i16* work;
  i32 workCount;
  i16* palettes;
  i32 paletteCount;
  u8* used;
  u32 fontPairs[kMaxFontPairs][2];
  u32 fontPairCount;

  void AddWork(i16 slot) {
    if (slot < 0 || slot >= TEX_gst_GlobalTexList.l_NumberMaxOfTextures) return;
    if (used[slot] == 1) return;
    used[slot] = 1;
    if (workCount < TEX_gst_GlobalTexList.l_NumberMaxOfTextures) work[workCount++] = slot;
  }
  TEX_tdst_FileInfo& Info(i16 slot) { return infos[slot]; }
  bool Skipped(i16 slot) { return infos[slot].uw_ReadFlags & TEX_Cuw_RF_Skip; }
  void Skip(i16 slot) { infos[slot].uw_ReadFlags |= TEX_Cuw_RF_Skip; }
};

// On the way out of an upload that a stop or a memory exception ends, the
// upload's arrays and the pixels its rows hold are given back (the normal
// end frees them itself).
class UnwindGuard {
 public:
  UnwindGuard(Upload& u, u8* used, i32 n) : u_(u), used_(used), n_(n), exceptions_(std::uncaught_exceptions()) {}
  UnwindGuard(const UnwindGuard&) = delete;
  UnwindGuard& operator=(const UnwindGuard&) = delete;
  ~UnwindGuard() {
    if (std::uncaught_exceptions() <= exceptions_) return;
    for (i32 i = 0; u_.infos && i < n_; ++i) {
      MEM_Free(u_.infos[i].p_Result2);
      TEX_FreeInfoBuffers(&u_.infos[i]);
    }
    MEM_Free(u_.infos);
    MEM_Free(used_);
    MEM_Free(u_.work);
    MEM_Free(u_.palettes);
  }

 private:
  Upload& u_;
  u8* used_;
  i32 n_;
  int exceptions_;
};

bool ValidSlot(i32 slot) { return slot >= 0 && slot < TEX_gst_GlobalTexList.l_NumberMaxOfTextures; }

// The palette and index texture of a palettized texture; returns the slot
// that the upload must read too.
i16 RegisterPalettized(Upload& u, i16 slot, TEX_tdst_FileInfo& info) {
  bool pairs = (u.settings & kSetPalettePairs) == kSetPalettePairs;
  if (info.uc_FileType == TEX_FileType_PalettizedRef) {
    u32 texKey = static_cast<u32>(info.l_IndexTexture);
    u32 palKey = static_cast<u32>(info.l_Palette);
    u32 fullKey = static_cast<u32>(info.l_FullColor);
    if (texKey != 0xFFFFFFFFu && palKey != 0xFFFFFFFFu && (fullKey == 0xFFFFFFFFu || pairs)) {
      i16 pal = TEX_AddPalette(palKey, 0);
      i16 index = TEX_AddTexture(texKey, 0);
      TEX_SetTexturePalette(slot, pal);
      TEX_SetBaseTexture(slot, index);
      info.ul_Mode = pairs ? 1 : 5;
      if (info.uw_FileFlags & TEX_Cuw_FF_SharedPalette) {
        if (TEX_tdst_Palette* p = TEX_GetPalette(pal)) p->uw_Flags |= TEX_Cuw_PalLoaded;
      }
      info.l_IndexTexture = index;
      info.l_Palette = pal;
      return index;
    }
    i16 full = fullKey != 0xFFFFFFFFu ? TEX_AddTexture(fullKey, 0) : static_cast<i16>(-1);
    info.l_FullColor = full;
    info.ul_Mode = TEX_Cul_Mode_UseFullColor;
    return full;
  }
  i16 pal = TEX_AddPalette(static_cast<u32>(info.l_Palette), 0);
  TEX_SetBaseTexture(slot, slot);
  TEX_SetTexturePalette(slot, pal);
  if (!pairs) info.ul_Mode |= TEX_Cul_Mode_ExpandFromBase;
  if (info.uw_FileFlags & TEX_Cuw_FF_SharedPalette) {
    if (TEX_tdst_Palette* p = TEX_GetPalette(pal)) p->uw_Flags |= TEX_Cuw_PalLoaded;
  }
  info.l_Palette = pal;
  info.l_IndexTexture = slot;
  return slot;
}

bool IndexFormat(u8 format) { return format == TEX_Format_Index8 || format == TEX_Format_Index4; }

void Prepare(Upload& u, i16 slot) {
  TEX_tdst_Texture* t = TEX_GetTexture(slot);
  if (!t) return;
  TEX_tdst_FileInfo& info = u.Info(slot);
  if (!TEX_ReadHeader(t->ul_Key, &info, 1)) return;
  info.uw_TargetWidth = info.uw_Width;
  info.uw_TargetHeight = info.uw_Height;
  if (info.uc_FileType == TEX_FileType_Descriptor) {
    auto* d = static_cast<TEX_tdst_Descriptor*>(info.p_Result0);
    t->uw_Flags |= TEX_Cuw_Descriptor;
    TEX_SetTextureDescriptor(t, d);
    if (d) u.AddWork(d->w_TextureSlot);
    return;
  }
  info.uw_ReadFlags &= static_cast<u16>(~TEX_Cuw_RF_Skip);
  if (!(u.settings & kSetMipmaps)) info.uw_FileFlags &= static_cast<u16>(~TEX_Cuw_FF_Mipmaps);
  switch (info.uc_FileType) {
    case TEX_FileType_Procedural:
      t->w_Base = static_cast<i16>(info.uw_Height);
      t->w_Palette = static_cast<i16>(info.uw_Width);
      TEX_AddProcedural(slot, info.ul_Result1 & 0xFFFF, static_cast<i16>(info.ul_Result1 >> 16), info.p_Result0);
      break;
    case TEX_FileType_Animated: {
      t->uw_Flags |= TEX_Cuw_Animated;
      auto* frames = static_cast<TEX_tdst_AnimFrame*>(info.p_Result2);
      u32 count = info.ul_Result1 & 0xFF;
      for (u32 i = 0; i < count; ++i) {
        // A frame that is an animated texture itself (this one, named as
        // its own frame, or one whose frames may name this one) would hold
        // a reference back and keep both from ever being released: it is
        // left out.
        const i16 frame = TEX_AddTexture(frames[i].ul_Key, 0);
        const TEX_tdst_Texture* ft = TEX_GetTexture(frame);
        if (ft && (ft->uw_Flags & TEX_Cuw_Animated)) {
          frames[i].w_Slot = -1;
          continue;
        }
        frames[i].w_Slot = frame;
        TEX_AddTextureRef(frame);
        u.AddWork(frame);
      }
      t->w_Base = count ? frames[0].w_Slot : static_cast<i16>(-1);
      info.p_Result2 = nullptr;  // the animation record owns the frames
      TEX_AddAnimated(slot, static_cast<u8>(count), static_cast<i16>(info.ul_Result1 >> 16), frames);
      break;
    }
    case TEX_FileType_PalettizedRef:
      t->uw_Flags |= TEX_Cuw_Palettized;
      u.AddWork(RegisterPalettized(u, slot, info));
      break;
    case TEX_FileType_Compressed:
      if (IndexFormat(info.uc_Format)) {
        t->uw_Flags |= TEX_Cuw_Palettized;
        u.AddWork(RegisterPalettized(u, slot, info));
      }
      break;
    default: break;
  }
}

// Expands a type-7 texture to 32-bit colours from its index texture and
// palette.
bool ExpandPalettized(Upload& u, TEX_tdst_Texture* t, TEX_tdst_FileInfo& info) {
  TEX_tdst_Texture* base = TEX_GetTexture(t->w_Base);
  TEX_tdst_Palette* pal = TEX_GetPalette(t->w_Palette);
  if (!base) return false;
  TEX_tdst_FileInfo src = {};
  if (!TEX_ReadHeader(base->ul_Key, &src, 0) || !TEX_ReadPixels(base->ul_Key, &src)) {
    TEX_FreeInfoBuffers(&src);
    return false;
  }
  if ((src.uw_FileFlags & TEX_Cuw_FF_Font) && u.fontPairCount < kMaxFontPairs) {
    u.fontPairs[u.fontPairCount][0] = base->ul_Key;
    u.fontPairs[u.fontPairCount][1] = t->ul_Key;
    u.fontPairCount++;
  }
  if (src.uc_BPP != 8 && src.uc_BPP != 4) {
    TEX_FreeInfoBuffers(&src);
    return false;
  }
  // Indices beyond the palette's colours read as 0.
  u32 colors[256] = {};
  if (pal && pal->pul_Colors) {
    u32 n = (pal->uw_Flags & TEX_Cuw_Pal16) ? 16 : 256;
    std::memcpy(colors, pal->pul_Colors.get(), n * 4);
  }
  // The index texture's reader bounds its sizes, so the 32-bit colours fit;
  // counted in 64 bits all the same.
  u64 count64 = static_cast<u64>(src.uw_Width) * src.uw_Height;
  if (!src.p_Pixels || count64 * 4 > 0xFFFFFFFFu) {
    TEX_FreeInfoBuffers(&src);
    return false;
  }
  u32 count = static_cast<u32>(count64);
  auto* out = static_cast<u32*>(AllocZero(count * 4));
  // Palette words are 0xAARRGGBB, the order of a 32-bit image's pixels, when
  // read with the swap setting, and 0xAABBGGRR without it. The expanded
  // pixels take the image order so that the one swap of every 32-bit image
  // (LoadAndSend) gives them the device's order: they are swapped here only
  // when the palette was read without the setting.
  u8 swap = (u.settings & kSetSwapRedBlue) ? 0 : 1;
  if (src.uc_BPP == 8)
    TEX_ExpandIndexed8(out, src.p_Pixels, count, colors, swap);
  else
    TEX_ExpandIndexed4(out, src.p_Pixels, count, colors, swap);
  TEX_FreeInfoBuffers(&src);
  TEX_FreeInfoBuffers(&info);
  info.p_Pixels = reinterpret_cast<u8*>(out);
  info.uw_Width = src.uw_Width;
  info.uw_Height = src.uw_Height;
  info.uw_TargetWidth = src.uw_Width;
  info.uw_TargetHeight = src.uw_Height;
  info.uc_Format = TEX_Format_32;
  info.uc_BPP = info.uc_TargetBPP = 32;
  info.ul_AMask = 0xFF000000u;
  info.ul_RMask = 0x00FF0000u;
  info.ul_GMask = 0x0000FF00u;
  info.ul_BMask = 0x000000FFu;
  return true;
}

void LoadAndSend(Upload& u, i16 slot) {
  TEX_tdst_Texture* t = TEX_GetTexture(slot);
  TEX_tdst_FileInfo& info = u.Info(slot);
  if (info.uw_ReadFlags & TEX_Cuw_RF_Made) {
    const u64 bytes = TEX_PixelBytes(info.uw_TargetWidth, info.uw_TargetHeight, info.uc_TargetBPP);
    if (bytes > 0xFFFFFFFFu) return;
    info.p_Pixels = static_cast<u8*>(AllocZero(static_cast<u32>(bytes)));
  } else if (info.uc_FileType != TEX_FileType_PalettizedRef) {
    if (!TEX_ReadPixels(t->ul_Key, &info)) return;
  }
  if (info.uw_TargetWidth != info.uw_Width || info.uw_TargetHeight != info.uw_Height) {
    bool done = (u.settings & kSetResizePow2) && TEX_ResizePow2(&info);
    if (!done) done = TEX_Resample(&info) != 0;
    // A target the pixels cannot be brought to (a damaged trailer's, far
    // larger than the image, or a depth the resample does not take): the
    // texture goes on at the size its pixels have, so that nothing below
    // reads past them.
    if (!done) {
      info.uw_TargetWidth = info.uw_Width;
      info.uw_TargetHeight = info.uw_Height;
    }
  }
  if (info.uc_TargetBPP == 32 && (u.settings & kSetSwapRedBlue) && info.p_Pixels) {
    TEX_SwapRedBlue(reinterpret_cast<u32*>(info.p_Pixels), static_cast<u32>(info.uw_Width) * info.uw_Height);
  }
  if (info.uc_FileType != TEX_FileType_PalettizedRef && info.uc_FileType != TEX_FileType_Compressed) {
    t->w_Palette = static_cast<i16>(info.uw_TargetWidth);
    t->w_Base = static_cast<i16>(info.uw_TargetHeight);
  }
  if (!(u.settings & kSetMipmaps)) info.uw_FileFlags &= static_cast<u16>(~TEX_Cuw_FF_Mipmaps);
  GDI_tdst_DisplayData* dd = u.dd;
  if ((info.uw_FileFlags & TEX_Cuw_FF_StayPalettized) && (u.settings & kSetKeepPalettized) && dd &&
      dd->st_Driver.LoadTextureAlt && dd->st_Driver.LoadTextureAlt(dd, t, &info, slot)) {
    // The driver took the texture and its buffers; the row stays off the
    // device.
    info.p_Pixels = nullptr;
    info.p_Pixels2 = nullptr;
    info.p_PaletteBuffer = nullptr;
    return;
  }
  if (dd && dd->st_Driver.LoadTexture) dd->st_Driver.LoadTexture(dd, t, &info, slot);
  TEX_MarkTextureOnDevice(slot);
  TEX_FreeInfoBuffers(&info);
}

// Skips the rest of the stream's texture section, up to its end mark.
void SkipStreamTextures() {
  if (!LOA_IsSpeedMode()) return;
  LOA_SetSkipKeyCheck(1);
  for (;;) {
    u32 len = 0;
    u8* data = BIG_ReadFile(0, &len, 1);
    if (data && len >= 4 && Word(data) == TEX_Cul_StreamEndMark) break;
  }
  LOA_SetSkipKeyCheck(0);
}

}  // namespace

void TEX_UploadAll(GDI_tdst_DisplayData* dd, WOR_tdst_World* world) {
  TEX_UploadWithCensus(dd, GRO_CollectUsedTextures(dd, static_cast<u32>(TEX_gst_GlobalTexList.l_NumberMaxOfTextures), world));
}

void TEX_UploadWithCensus(GDI_tdst_DisplayData* dd, u8* used) {
  TEX_tdst_List& l = TEX_gst_GlobalTexList;
  const i32 n = l.l_NumberMaxOfTextures;
  Upload u = {};
  u.dd = dd;
  u.settings = dd ? dd->st_TexSettings.ul_Flags : GDI_Cul_TexSettingsAtCreation;
  UnwindGuard guard(u, used, n);
  u.infos = static_cast<TEX_tdst_FileInfo*>(AllocZero(static_cast<u32>(n) * sizeof(TEX_tdst_FileInfo)));
  u.work = static_cast<i16*>(AllocZero(static_cast<u32>(n) * sizeof(i16)));
  u.palettes = static_cast<i16*>(AllocZero(static_cast<u32>(l.l_NumberMaxOfPalettes) * sizeof(i16)));
  u.used = used;

  LST_tdst_Node* cursor = nullptr;
  while (TEX_tdst_Texture* t = TEX_NextPendingTexture(&cursor)) {
    if (u.used[t->w_Index] == 1 && u.workCount < n) u.work[u.workCount++] = t->w_Index;
  }
  auto freeArrays = [&]() {
    MEM_Free(u.infos);
    MEM_Free(u.used);
    MEM_Free(u.work);
    MEM_Free(u.palettes);
  };
  if (u.workCount == 0) {
    TEX_ClearChanged();
    SkipStreamTextures();
    freeArrays();
    return;
  }

  for (i32 i = 0; i < u.workCount; ++i) {
    i16 slot = u.work[i];
    u.Skip(slot);
    if (u.used[slot] == 1) {
      Prepare(u, slot);
      TEX_MarkTextureRead(slot);
    }
  }

  u8 swap = (u.settings & kSetSwapRedBlue) ? 1 : 0;
  LST_tdst_Node* pc = nullptr;
  while (TEX_tdst_Palette* p = TEX_NextPendingPalette(&pc)) {
    if (u.paletteCount < l.l_NumberMaxOfPalettes) u.palettes[u.paletteCount++] = p->w_Index;
    TEX_LoadPaletteFile(p, swap);
    TEX_MarkPaletteRead(p->w_Index);
  }
  TEX_ClearChanged();

  // Palettized rows: full-colour form, or index texture and palette.
  for (i32 i = 0; i < u.workCount; ++i) {
    i16 slot = u.work[i];
    TEX_tdst_FileInfo& info = u.Info(slot);
    if (u.Skipped(slot)) continue;
    bool indexed10 = info.uc_FileType == TEX_FileType_Compressed && IndexFormat(info.uc_Format);
    if (info.uc_FileType != TEX_FileType_PalettizedRef && !indexed10) continue;
    TEX_tdst_Texture* t = TEX_GetTexture(slot);
    if (!t) continue;
    if (info.ul_Mode & TEX_Cul_Mode_UseFullColor) {
      t->w_Base = static_cast<i16>(info.l_FullColor);
      t->w_Palette = -1;
      u.Skip(slot);
      continue;
    }
    t->w_Base = static_cast<i16>(info.l_IndexTexture);
    t->w_Palette = static_cast<i16>(info.l_Palette);
    i16 base = t->w_Base;
    // A texture that is its own base has no other info to take over.
    if ((info.ul_Mode & TEX_Cul_Mode_ExpandFromBase) && ValidSlot(base) && base != slot) {
      TEX_tdst_FileInfo& bi = u.Info(base);
      u.Skip(base);
      info.uc_Format = bi.uc_Format;
      info.uw_FileWidth = bi.uw_Width;
      info.uw_FileHeight = bi.uw_Height;
      TEX_InfoFromFormat(&info);
      info.uw_TargetWidth = info.uw_Width;
      info.uw_TargetHeight = info.uw_Height;
    }
    if (info.uc_FileType == TEX_FileType_PalettizedRef && !(info.ul_Mode & TEX_Cul_Mode_ExpandFromBase)) u.Skip(slot);
  }

  for (i32 i = 0; i < u.workCount; ++i) {
    i16 slot = u.work[i];
    TEX_tdst_Texture* t = TEX_GetTexture(slot);
    if (!t || u.Skipped(slot) || (t->uw_Flags & TEX_Cuw_Animated)) continue;
    TEX_tdst_FileInfo& info = u.Info(slot);
    if (info.uc_FileType == TEX_FileType_PalettizedRef && !ExpandPalettized(u, t, info)) continue;
    LoadAndSend(u, slot);
    t->l_Size = static_cast<i32>(static_cast<u32>(info.uc_TargetBPP) * info.uw_TargetWidth * info.uw_TargetHeight / 8);
  }

  for (i32 i = 0; i < u.paletteCount; ++i) {
    TEX_tdst_Palette* p = TEX_GetPalette(u.palettes[i]);
    if (!p) continue;
    if (dd && dd->st_Driver.LoadPalette) dd->st_Driver.LoadPalette(dd, p, u.palettes[i]);
    TEX_MarkPaletteOnDevice(u.palettes[i]);
  }

  for (i32 i = 0; i < u.workCount; ++i) {
    i16 slot = u.work[i];
    TEX_tdst_Texture* t = TEX_GetTexture(slot);
    if (!t || !(t->uw_Flags & TEX_Cuw_Palettized) || u.Info(slot).uc_TargetBPP > 8) continue;
    if (dd && dd->st_Driver.SetTexturePalette) dd->st_Driver.SetTexturePalette(dd, slot, t->w_Base, t->w_Palette, -1);
  }

  TEX_SetupProceduralBuffers(dd);

  for (i32 i = 0; i < u.paletteCount; ++i) {
    TEX_tdst_Palette* p = TEX_GetPalette(u.palettes[i]);
    if (!p || (p->uw_Flags & TEX_Cuw_PalKeep) || (u.settings & kSetKeepPaletteColors)) continue;
    MEM_Free(p->pul_Colors.get());
    p->pul_Colors = nullptr;
  }
  for (i32 i = 0; i < n; ++i) {
    // Animation frames not handed over and pixels of rows that failed.
    MEM_Free(u.infos[i].p_Result2);
    TEX_FreeInfoBuffers(&u.infos[i]);
  }
  freeArrays();

  for (u32 i = 0; i < u.fontPairCount; ++i) {
    for (i32 f = 0; f < STR_gl_NumberOfFonts; ++f) {
      if (STR_gast_Font[f].ul_TextureKey == u.fontPairs[i][0]) {
        STR_gast_Font[f].ul_SecondKey = u.fontPairs[i][1];
        break;
      }
    }
  }
  SkipStreamTextures();
}
