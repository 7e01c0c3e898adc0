// Texture files, palette files and font descriptor files, read by key from
// the bigfile (or, in speed mode, from the stream).
#include "gfx/tex/tex_file.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "base/bigfile/bigfile.h"
#include "base/loader/loa_read.h"
#include "base/loader/sorted_array.h"
#include "base/log/log.h"
#include "base/memory/allocator.h"
#include "gfx/str/str.h"

namespace {

// Reads texture, palette and font descriptor files by key and turns them into file info records,
// palette colours or font rows. TEX_ReadFile is the centre: it fetches the bytes, parses the
// trailer and passes the data to the reader of the file's type. It is meant to run twice on one
// info record, first through TEX_ReadHeader for size, depth and masks, then through
// TEX_ReadPixels, which relies on what the first pass stored. TEX_DecodeImage stands apart: it
// decodes TGA or BMP bytes already in memory and touches neither the loader nor the info record.
u8* Alloc(u32 size) {
  return static_cast<u8*>(Allocator::MallocOrThrow(MEM_GetDefaultAllocator(), size ? size : 1));
}

u32 Word(const u8* p) {
  u32 v;
  std::memcpy(&v, p, 4);
  return v;
}
u16 Half(const u8* p) {
  u16 v;
  std::memcpy(&v, p, 2);
  return v;
}

// The bytes of one file: the type data and the trailer.
struct FileBytes {
  // Both pointers aim into the one fetched buffer; which part comes first depends on the mode.
  const u8* data = nullptr;
  u32 length = 0;
  const u8* trailer = nullptr;
};

bool KnownKey(u32 key) { return LOA_SortedArray_Search(key, &BIG_gst.st_KeyTable) != BIG_kNone; }

// Reads a file whose records in the stream start with its key: in speed mode
// stream files are taken until one whose first u32 is the key, and the data
// follows that u32. Null when the key is unknown.
u8* FetchKeyed(u32 key, u32* length) {
  u8* data = nullptr;
  *length = 0;
  if (LOA_IsSpeedMode()) {
    LOA_SetFetchKey(key);
    LOA_SetSkipKeyCheck(1);
    for (;;) {
      u32 len = 0;
      data = BIG_ReadFile(key, &len, 1);
      if (data && len >= 4 && Word(data) == key) {
        *length = len - 4;
        // The returned pointer is now 4 bytes into the buffer, so it is not a block start that
        // could be freed.
        data += 4;
        break;
      }
    }
  } else {
    // An unknown key leaves before any loader setting is changed, so there is nothing to put back.
    if (!KnownKey(key)) return nullptr;
    LOA_SetFetchKey(key);
    LOA_SetSkipKeyCheck(1);
    u32 len = 0;
    data = BIG_ReadFile(LOA_SortedArray_Search(key, &BIG_gst.st_KeyTable), &len, 1);
    *length = len;
  }
  // The fetch key and the skipped key check apply to this one read; without the reset they would
  // carry over to later ones.
  LOA_SetFetchKey(0xFFFFFFFFu);
  LOA_SetSkipKeyCheck(0);
  return data;
}

bool FetchTexture(u32 key, FileBytes* out) {
  u32 len = 0;
  const u8* bytes = FetchKeyed(key, &len);
  if (!bytes || len < TEX_Cul_TrailerSize) return false;
  // The stream stores the trailer in front of the data and the bigfile stores it behind. Both
  // lengths are reduced by the trailer, so the readers see the data alone.
  if (LOA_IsSpeedMode()) {
    out->trailer = bytes;
    out->data = bytes + TEX_Cul_TrailerSize;
  } else {
    out->data = bytes;
    out->trailer = bytes + len - TEX_Cul_TrailerSize;
  }
  out->length = len - TEX_Cul_TrailerSize;
  return true;
}

void Masks32(TEX_tdst_FileInfo* info, bool alpha) {
  // A zero alpha mask marks an image without alpha; TEX_Resample skips channels whose mask is
  // zero.
  info->ul_AMask = alpha ? 0xFF000000u : 0;
  info->ul_RMask = 0x00FF0000u;
  info->ul_GMask = 0x0000FF00u;
  info->ul_BMask = 0x000000FFu;
}
void Masks1555(TEX_tdst_FileInfo* info) {
  info->ul_AMask = 0x8000;
  info->ul_RMask = 0x7C00;
  info->ul_GMask = 0x03E0;
  info->ul_BMask = 0x001F;
}
void NoMasks(TEX_tdst_FileInfo* info) {
  info->ul_AMask = info->ul_RMask = info->ul_GMask = info->ul_BMask = 0;
}

// Largest width or height whose pixels are read: every size of such an
// image, its mipmap levels and its 32-bit expansion fit in 32 bits.
constexpr u32 kMaxDimension = 16384;

// Limit for images whose pixels are generated and not read, used by ReadProcedural.
constexpr u32 kMaxMadeDimension = 4096;

// Zero is refused too. At the limit, 16384 x 16384 pixels of 4 bytes make 1 GiB, which leaves room
// for the mipmap levels in 32 bits.
bool DimensionsFit(u32 w, u32 h) { return w && h && w <= kMaxDimension && h <= kMaxDimension; }

// Bytes of width x height pixels of a depth (4-bit rows rounded up), in 64
// bits: the sizes come from the file.
u64 ImageBytes(u64 w, u64 h, u64 bpp) { return (w * bpp + 7) / 8 * h; }

bool Header(const TEX_tdst_FileInfo* info) { return info->uw_ReadFlags & TEX_Cuw_RF_Header; }
bool Pixels(const TEX_tdst_FileInfo* info) { return info->uw_ReadFlags & TEX_Cuw_RF_Pixels; }

// The sizes are cut to 16 bits here, so a caller with wider values has to check the range first.
void SetSize(TEX_tdst_FileInfo* info, u32 w, u32 h, u32 bpp) {
  info->uw_Width = static_cast<u16>(w);
  info->uw_Height = static_cast<u16>(h);
  info->uc_BPP = static_cast<u8>(bpp);
  info->uc_TargetBPP = static_cast<u8>(bpp);
}

// Whether the size and depth that the header read gave differ from the
// image's own.
bool SizeDiffers(const TEX_tdst_FileInfo* info, u32 w, u32 h, u32 bpp) {
  // The comparison uses the target depth, which SetSize sets together with the stored depth.
  return info->uw_Width != w || info->uw_Height != h || info->uc_TargetBPP != bpp;
}

// TGA image (type 1).
i32 ReadTga(TEX_tdst_FileInfo* info, const u8* d, u32 len) {
  if (len < 18) return 0;
  u8 imageType = d[2];
  u32 cmapLen = Half(d + 5);
  u32 cmapBits = d[7];
  u32 w = Half(d + 12), h = Half(d + 14), bpp = d[16];
  // The image's own header gives the size of the pixels read: a trailer
  // that names another size (a damaged one) gives way to it.
  if (Header(info) || SizeDiffers(info, w, h, bpp)) {
    switch (bpp) {
      case 32: Masks32(info, true); break;
      case 24: Masks32(info, false); break;
      case 16: Masks1555(info); break;
      case 8:
        NoMasks(info);
        info->w_PaletteColors = static_cast<i16>(cmapLen);
        info->uc_PaletteBPE = static_cast<u8>(cmapBits);
        // This points into the file's bytes and is not owned by the info; the pixel read below
        // makes an owned copy.
        info->p_FilePalette = d + 18;
        break;
      default: return 0;
    }
    SetSize(info, w, h, bpp);
    if (info->uw_FileFlags & TEX_Cuw_FF_Mipmaps) info->uw_Flags2 |= TEX_Cuw_SF_Mipmaps;
  }
  if (bpp != 32 && bpp != 24 && bpp != 16 && bpp != 8) return 0;
  // A header read ends here, before any allocation.
  if (!Pixels(info)) return 1;
  if (!DimensionsFit(w, h)) return 0;
  // 256 entries of 24 bits give 768 bytes. The pixels start after them at any pixel depth.
  u32 cmapBytes = (cmapLen * cmapBits + 7) / 8;
  if (18 + cmapBytes > len) return 0;
  const u8* src = d + 18 + cmapBytes;
  const u8* end = d + len;
  u64 size64 = static_cast<u64>(w) * h * bpp / 8;
  // A run-length packet of one byte and one pixel gives at most 128 pixels;
  // stored pixels are copied as they are.
  u64 present = static_cast<u64>(end - src);
  // The bound comes before the allocation, so a damaged size cannot ask for far more memory than
  // the file could fill.
  if (size64 > (imageType > 8 ? present * 128 : present)) return 0;
  u32 size = static_cast<u32>(size64);
  u8* out = Alloc(size);
  if (imageType > 8) {
    // Run-length packets: a byte n, then one pixel repeated (n & 0x7F) + 1
    // times (bit 7 set) or (n & 0x7F) + 1 literal pixels.
    u32 px = bpp / 8;
    u32 at = 0;
    while (at < size) {
      if (src >= end) break;
      u8 n = *src++;
      u32 count = (n & 0x7Fu) + 1;
      if (n & 0x80) {
        if (static_cast<u32>(end - src) < px) break;
        // A run that would pass the end of the image is cut at the last whole pixel.
        for (u32 i = 0; i < count && at + px <= size; ++i, at += px) std::memcpy(out + at, src, px);
        src += px;
      } else {
        u32 bytes = count * px;
        if (static_cast<u32>(end - src) < bytes) break;
        // A literal packet must be complete in the file, but only the part that still fits the
        // image is copied.
        u32 copy = bytes < size - at ? bytes : size - at;
        std::memcpy(out + at, src, copy);
        at += copy;
        src += bytes;
      }
    }
    // Packets that ran out early make the whole read fail; a partly filled image is not handed on.
    if (at < size) {
      MEM_Free(out);
      return 0;
    }
  } else {
    if (static_cast<u32>(end - src) < size) {
      MEM_Free(out);
      return 0;
    }
    std::memcpy(out, src, size);
  }
  // The copy and a non-zero colour count go together, because TEX_FreeInfoBuffers frees the copy
  // only when the count is set.
  if (bpp == 8 && cmapBytes) {
    info->p_PaletteBuffer = Alloc(cmapBytes);
    std::memcpy(info->p_PaletteBuffer, d + 18, cmapBytes);
    info->w_PaletteColors = static_cast<i16>(cmapLen);
    info->uc_PaletteBPE = static_cast<u8>(cmapBits);
  }
  info->p_Pixels = out;
  return 1;
}

// BMP image (type 2): pixels copied as stored from offset 54.
i32 ReadBmp(TEX_tdst_FileInfo* info, const u8* d, u32 len) {
  if (len < 54) return 0;
  // Only the low 16 bits of the width and height fields are used.
  u32 w = Half(d + 18), h = Half(d + 22), bpp = d[28];
  if (bpp != 32 && bpp != 24 && bpp != 16 && bpp != 8) return 0;
  if (Header(info) || SizeDiffers(info, w, h, bpp)) {
    switch (bpp) {
      case 32: Masks32(info, true); break;
      case 24: Masks32(info, false); break;
      case 16: Masks1555(info); break;
      default: NoMasks(info); break;
    }
    SetSize(info, w, h, bpp);
  }
  if (!Pixels(info)) return 1;
  if (!DimensionsFit(w, h)) return 0;
  u64 size = static_cast<u64>(w) * h * bpp / 8;
  // The subtraction cannot wrap, since shorter files were refused at the top.
  if (size > len - 54) return 0;
  info->p_Pixels = Alloc(static_cast<u32>(size));
  std::memcpy(info->p_Pixels, d + 54, size);
  return 1;
}

// The data has no header of its own: width, height and depth are those the header read took from
// the trailer, so that pass must have run on the same info. Bytes after the image are ignored, and
// a depth of zero fails.
i32 ReadRaw(TEX_tdst_FileInfo* info, const u8* d, u32 len) {
  if (!Pixels(info)) return 1;
  if (!DimensionsFit(info->uw_Width, info->uw_Height)) return 0;
  u64 size = ImageBytes(info->uw_Width, info->uw_Height, info->uc_TargetBPP);
  if (!size || size > len) return 0;
  info->p_Pixels = Alloc(static_cast<u32>(size));
  std::memcpy(info->p_Pixels, d, size);
  return 1;
}

// No pixels come from the file. The header pass creates the kind object, and a pixel pass only
// sets the flag for made pixels and succeeds.
i32 ReadProcedural(TEX_tdst_FileInfo* info, const u8* d, u32 len) {
  info->uw_ReadFlags |= TEX_Cuw_RF_Made;
  if (!Header(info)) return 1;
  u32 w = 128, h = 128, kind = 0, flags = 0;
  const u8* kindData = nullptr;
  u32 kindLen = 0;
  // An empty file is valid and means kind 0 at 128 x 128; a file with some bytes but fewer than
  // the 12 of the header fails.
  if (len) {
    if (len < 12) return 0;
    kindLen = Word(d);
    flags = Half(d + 4);
    w = Half(d + 6);
    h = Half(d + 8);
    kind = Half(d + 10);
    kindData = d + 12;
    // The stored length is cut to what the file holds, so the kind never reads past the data.
    if (kindLen > len - 12) kindLen = len - 12;
  }
  // Its pixels are made at this size, with no file bytes to bound them: a
  // made image is at most 4096 a side (64 MiB of 32-bit pixels).
  if (!w || !h || w > kMaxMadeDimension || h > kMaxMadeDimension) return 0;
  Masks32(info, true);
  SetSize(info, w, h, 32);
  if (flags & 1) info->uw_FileFlags |= TEX_Cuw_FF_StayPalettized;
  info->p_Result0 = TEX_CreateProcedural(kind, kindData, kindLen, static_cast<u16>(w), static_cast<u16>(h));
  // Kind in the low half, flags in the high half: kind 2 with flags 1 gives 0x00010002.
  info->ul_Result1 = kind | (flags << 16);
  return 1;
}

i32 ReadPalettizedRef(TEX_tdst_FileInfo* info, const u8* d, u32 len) {
  // The three keys start as -1, meaning none. A file of any length other than 8 or 12 leaves them
  // so and still succeeds.
  info->l_IndexTexture = info->l_Palette = info->l_FullColor = -1;
  if (len == 8 || len == 12) {
    info->l_IndexTexture = static_cast<i32>(Word(d));
    info->l_Palette = static_cast<i32>(Word(d + 4));
    if (len == 12) info->l_FullColor = static_cast<i32>(Word(d + 8));
  }
  return 1;
}

i32 ReadAnimated(TEX_tdst_FileInfo* info, const u8* d, u32 len) {
  info->uw_ReadFlags |= TEX_Cuw_RF_Made;
  if (!Header(info)) return 1;
  bool stream = LOA_IsSpeedMode();
  // The stream packs the records: a header of 7 bytes and 6 per frame, against 8 and 8 in the
  // bigfile.
  u32 head = stream ? 7 : 8;
  u32 per = stream ? 6 : 8;
  if (len < head) return 0;
  u16 timeBase = Half(d + 4);
  u32 count = d[6];
  // Dividing the available bytes avoids a product built from file values. A stream file of 25
  // bytes has room for (25 - 7) / 6 = 3 frames.
  if ((len - head) / per < count) return 0;
  auto* frames = reinterpret_cast<TEX_tdst_AnimFrame*>(Alloc(count * sizeof(TEX_tdst_AnimFrame)));
  for (u32 i = 0; i < count; ++i) {
    const u8* f = d + head + i * per;
    frames[i].ul_Key = Word(f);
    frames[i].w_Duration = static_cast<i16>(Half(f + 4));
    // The slot stays -1 here; only the key and the duration come from the file.
    frames[i].w_Slot = -1;
  }
  // The info now holds the only pointer to the frame block, and TEX_FreeInfoBuffers does not free
  // it, so the caller has to take it over.
  info->p_Result2 = frames;
  // Frame count in the low half, time base in the high half.
  info->ul_Result1 = count | (static_cast<u32>(timeBase) << 16);
  return 1;
}

// Type 10: block-compressed or indexed image with its mipmap levels.
i32 ReadCompressed(TEX_tdst_FileInfo* info, const u8* d, u32 len) {
  if (len < 4) return 0;
  u32 version = Word(d);
  // An empty image, and a format this reader does not know, are read as
  // nothing: a success with no pixels, so that the row leaves the pending
  // list like any other.
  if (version == 0) return 1;
  // Versions above 2 have four more header bytes, which are skipped without being read.
  u32 head = version > 2 ? 24 : 20;
  if (len < head) return 0;
  u32 format = Word(d + 4), w = Word(d + 8), h = Word(d + 12), mips = Word(d + 16);
  if (format > 12) return 1;
  // Larger sizes would be cut by the 16-bit fields of the info.
  if (!w || !h || w > 0xFFFF || h > 0xFFFF) return 0;
  u8 code = TEX_Format_32;
  u32 bits = 32, block = 0;
  u32 paletteKey = 0xFFFFFFFFu;
  bool indexed = false;
  switch (format) {
    case 0: break;
    case 5: case 12: code = TEX_Format_Block4; bits = 4; block = 8; break;
    case 6: code = TEX_Format_Block8a; bits = 8; block = 16; break;
    case 7: code = TEX_Format_Block8b; bits = 8; block = 16; break;
    default: {
      indexed = true;
      // The indexed formats left for this branch are 1 to 4 and 8 to 11; of these 2, 8, 9 and 11
      // use 4 bits.
      bits = (format == 2 || format == 8 || format == 9 || format == 11) ? 4 : 8;
      code = bits == 4 ? TEX_Format_Index4 : TEX_Format_Index8;
      static const u32 kFixed[12] = {0, 0, 0, 0x24001BFE, 0x24001BFF, 0, 0, 0,
                                     0x24002029, 0x2400202B, 0x24002028, 0x2400202A};
      // Formats 1 and 2 carry their palette key in the four bytes after the header, and the pixels
      // then start behind it. The others take a fixed key from the table, whose zero entries
      // belong to formats that never get to this lookup.
      if (format == 1 || format == 2) {
        if (len < head + 4) return 0;
        paletteKey = Word(d + head);
        head += 4;
      } else {
        paletteKey = kFixed[format];
      }
      break;
    }
  }
  // The stored levels halve down to 1 x 1 like the device's; a count past
  // the full chain keeps the chain.
  u32 chain = 0;
  while ((std::max(w, h) >> (chain + 1)) != 0) ++chain;
  // The level count excludes the full-size image: 256 x 64 has a chain of 8, so a stored count of
  // 12 becomes 8.
  if (mips > chain) mips = chain;
  u64 total = TEX_StoredBytes(w, h, bits, block, mips);
  if (Header(info)) {
    info->uc_Format = code;
    SetSize(info, w, h, bits);
    if (code == TEX_Format_32) Masks32(info, true); else NoMasks(info);
    info->ul_MipmapCount = mips;
    if (mips) info->uw_Flags2 |= TEX_Cuw_SF_Mipmaps;
    if (indexed) {
      info->l_Palette = static_cast<i32>(paletteKey);
      info->uc_PaletteBPE = 32;
    }
  }
  if (!Pixels(info)) return 1;
  if (!DimensionsFit(w, h)) return 0;
  // Format 12 stores two images of equal size one after the other; the second goes to p_Pixels2.
  u64 needed = format == 12 ? 2 * total : total;
  if (needed > len - head) return 0;
  info->p_Pixels = Alloc(static_cast<u32>(total));
  std::memcpy(info->p_Pixels, d + head, total);
  if (format == 12) {
    info->p_Pixels2 = Alloc(static_cast<u32>(total));
    std::memcpy(info->p_Pixels2, d + head + total, total);
  }
  // Format 11 stores its indices inverted. Flipping the byte flips both nibbles, so 0x1E becomes
  // 0xE1 and index n becomes 15 - n.
  if (format == 11) {
    for (u64 i = 0; i < total; ++i) info->p_Pixels[i] = static_cast<u8>(~info->p_Pixels[i]);
  }
  // Points into the file's buffer, at the pixels as stored, before any inversion; it is not owned.
  info->p_FilePixels = d + head;
  return 1;
}

}  // namespace

// The levels argument counts the levels below the full size. For 8 x 8 with blocks of 8 bytes and
// 3 levels the sum is 32 + 8 + 8 + 8 = 56, because even a 1 x 1 level fills a whole 4 x 4 block.
// Sides stop halving at 1.
u64 TEX_StoredBytes(u32 width, u32 height, u32 bpp, u32 blockBytes, u32 levels) {
  u64 total = 0;
  for (u32 i = 0; i <= levels; ++i) {
    total += blockBytes ? static_cast<u64>((width + 3) / 4) * ((height + 3) / 4) * blockBytes
                        : ImageBytes(width, height, bpp);
    width = width > 1 ? width / 2 : 1;
    height = height > 1 ? height / 2 : 1;
  }
  return total;
}

i32 TEX_ParseTrailer(const u8* t, TEX_tdst_FileInfo* info) {
  info->ul_OldWord = Word(t);
  // All three marker words must match before the other trailer fields are believed. The result
  // tells marked from unmarked and is not an error code.
  bool marked = Word(t + 20) == TEX_Cul_Marker0 && Word(t + 24) == TEX_Cul_Marker1 && Word(t + 28) == TEX_Cul_Marker2;
  if (marked) {
    info->uw_FileFlags = Half(t + 4);
    info->uc_FileType = t[6];
    info->uc_Format = t[7];
    info->uw_FileWidth = Half(t + 8);
    info->uw_FileHeight = Half(t + 10);
    info->ul_Word12 = Word(t + 12);
    info->ul_Word16 = Word(t + 16);
    u16 f = info->uw_FileFlags;
    // When the low three bits are 4 and neither the palettized nor the font flag is set, the whole
    // flag word is replaced by 6, which drops its higher bits too.
    if ((f & 7) == 4 && !(f & TEX_Cuw_FF_StayPalettized) && !(f & TEX_Cuw_FF_Font)) info->uw_FileFlags = 6;
    return 1;
  }
  info->uw_FileFlags = static_cast<u16>(info->ul_OldWord & 0xFFFF);
  // Without markers, the first word holds everything: 0x10000005 means type 1 with flags 5. Size
  // and format stay zero until the data has been read.
  info->uc_FileType = static_cast<u8>(info->ul_OldWord >> 28);
  info->uc_Format = 0;
  info->uw_FileWidth = info->uw_FileHeight = 0;
  info->ul_Word12 = info->ul_Word16 = 0;
  return 0;
}

// Index and block formats leave the masks alone, which are zero after a header read has cleared
// the info. An unknown format keeps the depth already there.
void TEX_InfoFromFormat(TEX_tdst_FileInfo* info) {
  info->uw_Width = info->uw_FileWidth;
  info->uw_Height = info->uw_FileHeight;
  u8 bpp = info->uc_BPP;
  switch (info->uc_Format) {
    case TEX_Format_32: bpp = 32; Masks32(info, true); break;
    case TEX_Format_24: bpp = 24; Masks32(info, false); break;
    case TEX_Format_1555: bpp = 16; Masks1555(info); break;
    case TEX_Format_4444:
      bpp = 16;
      info->ul_AMask = 0xF000;
      info->ul_RMask = 0x0F00;
      info->ul_GMask = 0x00F0;
      info->ul_BMask = 0x000F;
      break;
    case TEX_Format_Index8: bpp = 8; break;
    case TEX_Format_Index4: bpp = 4; break;
    case TEX_Format_Block4: bpp = 4; break;
    case TEX_Format_Block8a: case TEX_Format_Block8b: bpp = 8; break;
    default: break;
  }
  info->uc_BPP = bpp;
  info->uc_TargetBPP = bpp;
}

i32 TEX_ReadFile(u32 key, TEX_tdst_FileInfo* info) {
  if (info->uw_ReadFlags & TEX_Cuw_RF_Header) {
    u16 flags = info->uw_ReadFlags;
    // A header read starts from an empty record and keeps only the read flags. Buffers still held
    // by the info would be lost here, so they must be freed before it is used again.
    std::memset(static_cast<void*>(info), 0, sizeof *info);
    info->uw_ReadFlags = flags;
  }
  FileBytes file;
  if (!FetchTexture(key, &file)) return 0;
  // The trailer is parsed into a separate record so that its fields can be taken over selectively.
  TEX_tdst_FileInfo trailer = {};
  i32 marked = TEX_ParseTrailer(file.trailer, &trailer);
  info->ul_OldWord = trailer.ul_OldWord;
  info->uw_FileFlags = trailer.uw_FileFlags;
  info->uc_FileType = trailer.uc_FileType;
  // ReadCompressed replaces the format during the header read. A pixel read of a marked file must
  // not put the trailer's value back over it.
  if (Header(info) || !marked) info->uc_Format = trailer.uc_Format;
  info->uw_FileWidth = trailer.uw_FileWidth;
  info->uw_FileHeight = trailer.uw_FileHeight;
  info->ul_Word12 = trailer.ul_Word12;
  info->ul_Word16 = trailer.ul_Word16;
  u8 type = info->uc_FileType;
  // The short cut needs a trailer that gives the whole answer. Unmarked files have no size there,
  // and the listed types keep size, keys or objects in their data, so these are read in full.
  if (!marked || type == 4 || type == 5 || type == 7 || type == 9 || type == 10) {
    info->uw_ReadFlags &= static_cast<u16>(~TEX_Cuw_RF_SizesOnly);
  }
  if (Header(info)) {
    TEX_InfoFromFormat(info);
    if (info->uw_ReadFlags & TEX_Cuw_RF_SizesOnly) return 1;
  }
  const u8* d = file.data;
  u32 len = file.length;
  i32 ok = 0;
  switch (type) {
    case TEX_FileType_Tga: ok = ReadTga(info, d, len); break;
    case TEX_FileType_Bmp: ok = ReadBmp(info, d, len); break;
    case TEX_FileType_Jpeg:
      LOG_DebugPrintf("\nJpeg no longer supported... see Orvell for details\n");
      ok = 0;
      break;
    case TEX_FileType_Descriptor:
      // Data shorter than 64 bytes is passed as none, which gives the record its defaults. Only
      // the header pass fetches the record.
      if (Header(info)) info->p_Result0 = TEX_GetDescriptor(key, len >= 64 ? d : nullptr, len >= 64 ? len : 0);
      ok = 1;
      break;
    case TEX_FileType_Procedural: ok = ReadProcedural(info, d, len); break;
    case TEX_FileType_Raw: ok = ReadRaw(info, d, len); break;
    case TEX_FileType_PalettizedRef: ok = ReadPalettizedRef(info, d, len); break;
    case TEX_FileType_Animated: ok = ReadAnimated(info, d, len); break;
    case TEX_FileType_Compressed: ok = ReadCompressed(info, d, len); break;
    default: ok = 0; break;
  }
  if (!ok) return 0;
  // This runs in the pixel pass, after the reader has settled the image size that the font row
  // stores.
  if (Pixels(info) && (info->uw_FileFlags & TEX_Cuw_FF_Font)) TEX_SetupFont(key, info);
  // An unmarked trailer gave neither size nor format, so both are filled in from what the reader
  // found.
  if (!marked) {
    info->uc_Format = info->uc_BPP == 32 ? TEX_Format_32 : TEX_Format_24;
    info->uw_FileWidth = info->uw_Width;
    info->uw_FileHeight = info->uw_Height;
  }
  return 1;
}

// Sets the flags for the first pass. TEX_ReadFile will clear the rest of the info, and with
// sizesOnly it may return before looking at the data.
i32 TEX_ReadHeader(u32 key, TEX_tdst_FileInfo* info, u8 sizesOnly) {
  info->uw_ReadFlags |= TEX_Cuw_RF_Header;
  info->uw_ReadFlags &= static_cast<u16>(~TEX_Cuw_RF_Pixels);
  if (sizesOnly)
    info->uw_ReadFlags |= TEX_Cuw_RF_SizesOnly;
  else
    info->uw_ReadFlags &= static_cast<u16>(~TEX_Cuw_RF_SizesOnly);
  return TEX_ReadFile(key, info);
}

i32 TEX_ReadPixels(u32 key, TEX_tdst_FileInfo* info) {
  info->uw_ReadFlags |= TEX_Cuw_RF_Pixels;
  // With the header flag off, TEX_ReadFile does not clear the info, so the sizes and masks from
  // the first pass survive.
  info->uw_ReadFlags &= static_cast<u16>(~(TEX_Cuw_RF_Header | TEX_Cuw_RF_SizesOnly));
  return TEX_ReadFile(key, info);
}

// Frees the pixel blocks and the palette copy and clears their pointers, so a second call finds
// nothing left to free. Pointers into the file's bytes and the result fields are left alone.
void TEX_FreeInfoBuffers(TEX_tdst_FileInfo* info) {
  MEM_Free(info->p_Pixels);
  info->p_Pixels = nullptr;
  MEM_Free(info->p_Pixels2);
  info->p_Pixels2 = nullptr;
  if (info->w_PaletteColors) {
    MEM_Free(info->p_PaletteBuffer);
    info->p_PaletteBuffer = nullptr;
  }
}

i32 TEX_DecodePalette(TEX_tdst_Palette* palette, const u8* data, u32 size, u8 swap) {
  u32 colors, bytes;
  // The size alone tells the layout. 256 bytes are read as 16 colours of 4 bytes, so only the
  // first 64 are used; 2176 bytes use the first 1024.
  switch (size) {
    case 48: colors = 16; bytes = 3; break;
    case 64: case 256: colors = 16; bytes = 4; break;
    case 768: colors = 256; bytes = 3; break;
    case 1024: case 2176: colors = 256; bytes = 4; break;
    default:
      // A wrong size only sets this flag; colours from an earlier load stay in place.
      palette->uw_Flags |= TEX_Cuw_PalBadSize;
      return 0;
  }
  palette->uw_Flags &= static_cast<u16>(~(TEX_Cuw_Pal16 | TEX_Cuw_PalAlpha | TEX_Cuw_PalBadSize));
  if (colors == 16) palette->uw_Flags |= TEX_Cuw_Pal16;
  if (bytes == 4) palette->uw_Flags |= TEX_Cuw_PalAlpha;
  // The value 0x18 contains the bit of TEX_Cuw_PalKeep, so a successful load also marks the
  // colours to be kept after the upload.
  palette->uw_Flags |= TEX_Cuw_PalLoaded;
  MEM_Free(palette->pul_Colors.get());
  auto* out = reinterpret_cast<u32*>(Alloc(colors * 4));
  palette->pul_Colors = out;
  for (u32 i = 0; i < colors; ++i) {
    const u8* c = data + i * bytes;
    u32 r = c[0], g = c[1], b = c[2];
    u32 a = bytes == 4 ? c[3] : 0xFF;
    // File bytes 11 22 33 (hex) become 0xFF112233 with swap and 0xFF332211 without. Three-byte
    // entries get full alpha.
    if (swap)
      out[i] = (a << 24) | (r << 16) | (g << 8) | b;
    else
      out[i] = (a << 24) | (b << 16) | (g << 8) | r;
  }
  return 1;
}

// A key that is not found leaves the row untouched, and a wrong file size shows only in the row's
// flags, since no result is returned.
void TEX_LoadPaletteFile(TEX_tdst_Palette* palette, u8 swap) {
  u32 len = 0;
  const u8* data = FetchKeyed(palette->ul_Key, &len);
  if (!data) return;
  TEX_DecodePalette(palette, data, len, swap);
}

// Entries start at byte 12 and take 20 bytes each: a character code and four floats. The code
// 0xFFFFFFFF ends the list and is required.
i32 TEX_ParseFontDesc(STR_tdst_Font* font, const u8* data, u32 size) {
  if (size < 12 || std::memcmp(data, "FONTDESC", 8) != 0) return 0;
  // Checked whole first: a bad entry anywhere leaves every row as it was.
  u32 at = 12;
  for (;;) {
    // The subtraction cannot wrap: the position advances only after 20 more bytes were found to be
    // there.
    if (size - at < 4) return 0;
    u32 code = Word(data + at);
    if (code == 0xFFFFFFFFu) break;
    // Codes 32 to 255 map to rows 0 to 223; anything else would index outside the table.
    if (code < 32 || code > 255 || size - at < 20) return 0;
    at += 20;
  }
  // This pass can go without bounds checks because the first one proved that the end code is
  // reached within the data.
  for (at = 12; Word(data + at) != 0xFFFFFFFFu; at += 20) {
    u32 code = Word(data + at);
    float u, v, u2, v2;
    std::memcpy(&u, data + at + 4, 4);
    std::memcpy(&v, data + at + 8, 4);
    std::memcpy(&u2, data + at + 12, 4);
    std::memcpy(&v2, data + at + 16, 4);
    STR_tdst_FontRow& row = font->ast_Row[code - 32];
    // The start edge moves in by half a texel, 0.5 / 256 = 0.00195 for a width of 256. The font's
    // texture size must therefore be set before the parse.
    row.f_U0 = u + 0.5f / static_cast<float>(font->uw_TexWidth);
    row.f_U1 = u2;
    row.f_V0 = v + 0.5f / static_cast<float>(font->uw_TexHeight);
    row.f_V1 = v2;
  }
  return 1;
}

i32 TEX_ReadFontDesc(STR_tdst_Font* font, u32 key) {
  u32 len = 0;
  u8* data = nullptr;
  // Unlike FetchKeyed, this takes a single stream file as it comes: no key is expected in front of
  // the data, and the key check is not switched off.
  if (LOA_IsSpeedMode()) {
    LOA_SetFetchKey(key);
    data = BIG_ReadFile(key, &len, 1);
  } else {
    if (!KnownKey(key)) return 0;
    LOA_SetFetchKey(key);
    data = BIG_ReadFile(LOA_SortedArray_Search(key, &BIG_gst.st_KeyTable), &len, 1);
  }
  LOA_SetFetchKey(0xFFFFFFFFu);
  if (!data) return 0;
  return TEX_ParseFontDesc(font, data, len);
}

// Finds the font row of the texture or appends one, then refills it, so reading the same texture
// again does not add a second row.
void TEX_SetupFont(u32 textureKey, TEX_tdst_FileInfo* info) {
  STR_tdst_Font* font = nullptr;
  for (i32 i = 0; i < STR_gl_NumberOfFonts; ++i) {
    if (STR_gast_Font[i].ul_TextureKey == textureKey) {
      font = &STR_gast_Font[i];
      break;
    }
  }
  if (!font) {
    u32 bytes = static_cast<u32>(STR_gl_NumberOfFonts + 1) * sizeof(STR_tdst_Font);
    // The array may move as it grows, so pointers to font rows do not survive this call. An
    // existing block is resized by the allocator that owns it.
    STR_gast_Font = static_cast<STR_tdst_Font*>(
        STR_gast_Font ? Allocator::ReallocOrThrow(FindOwner(STR_gast_Font), STR_gast_Font, bytes)
                      : Allocator::MallocOrThrow(MEM_GetDefaultAllocator(), bytes));
    font = &STR_gast_Font[STR_gl_NumberOfFonts++];
    // The bytes gained by growing are not initialised, so the new row is cleared first.
    std::memset(static_cast<void*>(font), 0, sizeof *font);
    font->ul_TextureKey = textureKey;
  }
  font->uw_TexWidth = info->uw_Width;
  font->uw_TexHeight = info->uw_Height;
  // Old glyph rows are dropped before the read; if there is no descriptor, or it is refused, all
  // rows stay zero.
  std::memset(font->ast_Row, 0, sizeof font->ast_Row);
  if (info->ul_Word16 != 0) TEX_ReadFontDesc(font, info->ul_Word16);
}

// ---------------------------------------------------------------- images in memory
namespace {

// The top bits are repeated at the bottom so that the range is filled: 31 gives 255, 16 gives 132
// and 0 stays 0.
u32 Expand5(u32 v) { return (v << 3) | (v >> 2); }

// A 16-bit X1R5G5B5 / A1R5G5B5 pixel as 0xAARRGGBB.
u32 From1555(u32 v, bool alphaBit) {
  // Without a meaningful alpha bit the pixel is opaque, whatever its top bit holds.
  const u32 a = alphaBit ? ((v & 0x8000u) ? 0xFFu : 0u) : 0xFFu;
  return a << 24 | Expand5((v >> 10) & 31) << 16 | Expand5((v >> 5) & 31) << 8 | Expand5(v & 31);
}

// One stored TGA pixel (blue first) of px bytes as 0xAARRGGBB.
u32 TgaColor(const u8* p, u32 px, bool alphaBit) {
  switch (px) {
    case 2: return From1555(Half(p), alphaBit);
    case 3: return 0xFF000000u | static_cast<u32>(p[2]) << 16 | static_cast<u32>(p[1]) << 8 | p[0];
    case 4: return Word(p);
    default: return 0xFF000000u | static_cast<u32>(p[0]) * 0x010101u;
  }
}

i32 DecodeTga(const u8* d, u32 len, TEX_tdst_Image* out) {
  if (len < 18) return 0;
  // Bit 3 of the type marks run-length data, so type 10 is base 2 with packets. Base 1 uses a
  // colour map, 2 holds colours and 3 holds grey values.
  const u32 type = d[2], base = type & ~8u;
  const u32 cmapFirst = Half(d + 3), cmapLen = d[1] ? Half(d + 5) : 0, cmapBits = d[7];
  const u32 w = Half(d + 12), h = Half(d + 14), bpp = d[16], desc = d[17];
  if (base < 1 || base > 3 || !DimensionsFit(w, h)) return 0;
  if ((base == 1 || base == 3) && bpp != 8) return 0;
  if (base == 2 && bpp != 16 && bpp != 24 && bpp != 32) return 0;
  u32 entry = 0;
  if (base == 1) {
    if (cmapBits != 15 && cmapBits != 16 && cmapBits != 24 && cmapBits != 32) return 0;
    // Rounded up to bytes, so 15-bit entries take 2.
    entry = (cmapBits + 7) / 8;
  }
  const u32 px = bpp / 8;
  // The first header byte gives the length of an identification field that lies between the header
  // and the colour map.
  u64 at = 18u + static_cast<u64>(d[0]);
  // Held at the end of the data so that the pointer stays in range; a position past the end is
  // refused two steps later.
  const u8* palette = d + (at < len ? at : len);
  at += static_cast<u64>(cmapLen) * entry;
  if (at > len) return 0;
  const u64 count = static_cast<u64>(w) * h;
  const u64 bytes = count * px;
  const u64 left = len - at;
  const u8* src = d + at;
  std::vector<u8> unpacked;
  if (type & 8) {
    // A packet of one count byte and one pixel gives at most 128 pixels.
    if (bytes > left * 128) return 0;
    unpacked.resize(static_cast<size_t>(bytes));
    const u8* end = d + len;
    u64 pos = 0;
    while (pos < bytes && src < end) {
      const u8 n = *src++;
      const u64 run = static_cast<u64>((n & 0x7Fu) + 1) * px;
      const u64 room = bytes - pos;
      // The last packet may be longer than the image. Its surplus is dropped, but a literal packet
      // must still be complete in the file.
      const u64 take = run < room ? run : room;
      if (n & 0x80) {
        if (static_cast<u64>(end - src) < px) break;
        for (u64 i = 0; i < take; i += px) std::memcpy(&unpacked[pos + i], src, px);
        src += px;
      } else {
        if (static_cast<u64>(end - src) < run) break;
        std::memcpy(&unpacked[pos], src, take);
        src += run;
      }
      pos += take;
    }
    if (pos < bytes) return 0;
    src = unpacked.data();
  } else if (bytes > left) {
    return 0;
  }
  // The low four bits of the descriptor give the number of alpha bits. This decides only about
  // 16-bit pixels, since 32-bit ones keep their fourth byte in any case.
  const bool alphaBit = (desc & 0x0F) != 0;
  const bool topFirst = (desc & 0x20) != 0;
  const bool rightFirst = (desc & 0x10) != 0;
  out->ul_Width = w;
  out->ul_Height = h;
  out->aul_Pixels.assign(static_cast<size_t>(count), 0);
  for (u32 y = 0; y < h; ++y) {
    // Rows are stored bottom first unless the descriptor says otherwise, while the output is
    // always top first.
    const u32 row = topFirst ? y : h - 1 - y;
    for (u32 x = 0; x < w; ++x) {
      const u8* p = src + (static_cast<u64>(y) * w + x) * px;
      u32 c;
      if (base == 1) {
        const u32 index = p[0];
        // The map may start above zero: with a first index of 16, pixel value 18 takes entry 2.
        // Values outside the map become opaque black.
        c = index >= cmapFirst && index - cmapFirst < cmapLen
                ? TgaColor(palette + (index - cmapFirst) * entry, entry, cmapBits == 16 && alphaBit)
                : 0xFF000000u;
      } else {
        c = TgaColor(p, px, alphaBit);
      }
      // Images stored from the right are mirrored, so with a width of 4 stored column 0 lands in
      // column 3.
      out->aul_Pixels[static_cast<size_t>(row) * w + (rightFirst ? w - 1 - x : x)] = c;
    }
  }
  return 1;
}

i32 DecodeBmp(const u8* d, u32 len, TEX_tdst_Image* out) {
  if (len < 54) return 0;
  const u32 offset = Word(d + 10), header = Word(d + 14);
  const i32 sw = static_cast<i32>(Word(d + 18)), sh = static_cast<i32>(Word(d + 22));
  const u32 bpp = Half(d + 28), compression = Word(d + 30), used = Word(d + 46);
  // The palette lies behind the info header, so its stated size must fit in the file. Any form of
  // compression is refused.
  if (header < 40 || header > len - 14 || compression != 0) return 0;
  if (bpp != 8 && bpp != 16 && bpp != 24 && bpp != 32) return 0;
  // INT32_MIN has no positive counterpart, so negating it below would overflow.
  if (sw <= 0 || sh == 0 || sh == INT32_MIN) return 0;
  const u32 w = static_cast<u32>(sw), h = static_cast<u32>(sh < 0 ? -sh : sh);
  if (!DimensionsFit(w, h)) return 0;
  const u8* palette = d + 14 + header;
  u32 colors = 0;
  if (bpp == 8) {
    // A count of zero stands for the full 256 colours.
    colors = used ? used : 256;
    if (colors > 256 || static_cast<u64>(colors) * 4 > len - 14 - header) return 0;
  }
  // Rows are padded to 4 bytes.
  const u64 stride = (static_cast<u64>(w) * bpp + 31) / 32 * 4;
  if (offset > len || stride * h > len - offset) return 0;
  out->ul_Width = w;
  out->ul_Height = h;
  out->aul_Pixels.assign(static_cast<size_t>(w) * h, 0);
  const u32 px = bpp / 8;
  for (u32 y = 0; y < h; ++y) {
    const u8* src = d + offset + stride * y;
    // A negative height means that the top row is stored first; otherwise the rows are turned
    // over.
    const u32 row = sh < 0 ? y : h - 1 - y;
    u32* dst = &out->aul_Pixels[static_cast<size_t>(row) * w];
    for (u32 x = 0; x < w; ++x) {
      const u8* p = src + static_cast<u64>(x) * px;
      switch (bpp) {
        case 8:
          // The fourth byte of a palette entry is replaced by full alpha, and an index past the
          // palette gives opaque black.
          dst[x] = p[0] < colors ? 0xFF000000u | (Word(palette + 4u * p[0]) & 0xFFFFFFu) : 0xFF000000u;
          break;
        case 16: dst[x] = From1555(Half(p), false); break;
        // 32-bit pixels come through here as well; their fourth byte is ignored and the result is
        // opaque.
        default: dst[x] = 0xFF000000u | static_cast<u32>(p[2]) << 16 | static_cast<u32>(p[1]) << 8 | p[0]; break;
      }
    }
  }
  return 1;
}

}  // namespace

i32 TEX_DecodeImage(const u8* data, u32 size, TEX_tdst_Image* out) {
  out->ul_Width = out->ul_Height = 0;
  out->aul_Pixels.clear();
  if (!data) return 0;
  // TGA has no signature at its start, so whatever does not begin with BM is tried as TGA and left
  // to that decoder's header checks.
  const i32 ok = size >= 2 && data[0] == 'B' && data[1] == 'M' ? DecodeBmp(data, size, out) : DecodeTga(data, size, out);
  // After a failure the caller finds a 0 x 0 image without pixels, never an earlier result.
  if (!ok) {
    out->ul_Width = out->ul_Height = 0;
    out->aul_Pixels.clear();
  }
  return ok;
}
