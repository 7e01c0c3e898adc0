// Texture files, palette files and font descriptors, and the pixel
// conversions applied before a texture goes to the device.
//
// A texture file holds the data of one of ten file types followed by a
// 32-byte trailer (type, size, device format, three markers). In speed mode
// the file comes from the stream as {u32 key, trailer, data}.
#pragma once
#include <vector>

#include "gfx/tex/tex.h"
#include "platform/types.h"

struct STR_tdst_Font;

constexpr u32 TEX_Cul_TrailerSize = 32;
constexpr u32 TEX_Cul_Marker0 = 0xCAD01234;
constexpr u32 TEX_Cul_Marker1 = 0x00FF00FF;
constexpr u32 TEX_Cul_Marker2 = 0xC0DEC0DE;
constexpr u32 TEX_Cul_StreamEndMark = 0x0FF7C0DE;  // end of the textures in a stream

// File flags of the trailer.
constexpr u16 TEX_Cuw_FF_Mipmaps = 0x8;
constexpr u16 TEX_Cuw_FF_Font = 0x40;
constexpr u16 TEX_Cuw_FF_SharedPalette = 0x100;
constexpr u16 TEX_Cuw_FF_StayPalettized = 0x200;

// File types.
enum : u8 {
  TEX_FileType_Tga = 1,
  TEX_FileType_Bmp = 2,
  TEX_FileType_Jpeg = 3,
  TEX_FileType_Descriptor = 4,
  TEX_FileType_Procedural = 5,
  TEX_FileType_Raw = 6,
  TEX_FileType_PalettizedRef = 7,
  TEX_FileType_Unsupported8 = 8,
  TEX_FileType_Animated = 9,
  TEX_FileType_Compressed = 10,
};

// Device format codes.
enum : u8 {
  TEX_Format_32 = 16,
  TEX_Format_24 = 32,
  TEX_Format_1555 = 48,
  TEX_Format_4444 = 49,
  TEX_Format_Index8 = 64,
  TEX_Format_Index4 = 80,
  TEX_Format_Block4 = 96,
  TEX_Format_Block8a = 112,
  TEX_Format_Block8b = 128,
};

// Read flags of the decoded info.
constexpr u16 TEX_Cuw_RF_Header = 0x1;
constexpr u16 TEX_Cuw_RF_Pixels = 0x2;
constexpr u16 TEX_Cuw_RF_SizesOnly = 0x4;
constexpr u16 TEX_Cuw_RF_Skip = 0x10;
constexpr u16 TEX_Cuw_RF_Made = 0x20;  // the pixels are made, not read
// Second flags.
constexpr u16 TEX_Cuw_SF_Mipmaps = 0x10;

// Palettized modes of the upload.
constexpr u32 TEX_Cul_Mode_UseFullColor = 0x2;
constexpr u32 TEX_Cul_Mode_ExpandFromBase = 0x4;

// One frame record of an animated file while it is decoded.
struct TEX_tdst_FileAnimFrame {
  u32 ul_Key;
  i16 w_Duration;
  i16 w_Slot;
};

// What a texture file gives, one record per texture during an upload.
struct TEX_tdst_FileInfo {
  u16 uw_ReadFlags;
  u16 uw_Flags2;
  u16 uw_Width;  // stored
  u16 uw_Height;
  u16 uw_TargetWidth;
  u16 uw_TargetHeight;
  u8 uc_BPP;  // stored bits per pixel
  u8 uc_TargetBPP;
  u8 uc_PaletteBPE;  // palette entry bits
  i16 w_PaletteColors;
  u32 ul_RMask;
  u32 ul_GMask;
  u32 ul_BMask;
  u32 ul_AMask;
  u8* p_PaletteBuffer;  // freed only with a palette count
  u8* p_Pixels;
  u8* p_Pixels2;  // second buffer of type 10, format 12
  const u8* p_FilePalette;
  const u8* p_FilePixels;
  i32 l_FullColor;  // key, then slot
  i32 l_IndexTexture;
  i32 l_Palette;
  u32 ul_Mode;  // palettized mode of the upload
  // The trailer's fields.
  u32 ul_OldWord;
  u16 uw_FileFlags;
  u8 uc_FileType;
  u8 uc_Format;
  u16 uw_FileWidth;
  u16 uw_FileHeight;
  u32 ul_Word12;
  u32 ul_Word16;  // font descriptor key of a font texture
  // Results of the type readers: descriptor, procedural kind and instance,
  // animation frame count and frames, palettized keys.
  void* p_Result0;
  u32 ul_Result1;
  void* p_Result2;
  u32 ul_MipmapCount;
};

// Reads a texture file by key into the info; 1 on success.
i32 TEX_ReadFile(u32 key, TEX_tdst_FileInfo* info);
i32 TEX_ReadHeader(u32 key, TEX_tdst_FileInfo* info, u8 sizesOnly);
i32 TEX_ReadPixels(u32 key, TEX_tdst_FileInfo* info);
void TEX_FreeInfoBuffers(TEX_tdst_FileInfo* info);
// Depth and masks of a device format code into the info.
void TEX_InfoFromFormat(TEX_tdst_FileInfo* info);
// Parses the 32 bytes of a trailer into the info (older layout when the
// markers are missing). Returns 1 for the marked layout.
i32 TEX_ParseTrailer(const u8* trailer, TEX_tdst_FileInfo* info);

// An image file held in memory (TGA, or BMP when it starts with "BM"),
// decoded to 0xAARRGGBB pixels, top row first.
struct TEX_tdst_Image {
  u32 ul_Width = 0;
  u32 ul_Height = 0;
  std::vector<u32> aul_Pixels;
};
// 1 when the bytes are an image this reader knows (TGA types 1, 2, 3 and
// their run-length forms 9, 10, 11 at 8, 16, 24 or 32 bits; uncompressed BMP
// at 8, 16, 24 or 32 bits), with every size checked against the bytes given.
i32 TEX_DecodeImage(const u8* data, u32 size, TEX_tdst_Image* out);

// Reads the palette file of the row's key into the row.
void TEX_LoadPaletteFile(TEX_tdst_Palette* palette, u8 swap);
// Decodes palette file bytes into the row (no key lookup). Returns 1 when the
// size was a known one.
i32 TEX_DecodePalette(TEX_tdst_Palette* palette, const u8* data, u32 size, u8 swap);

// Font records of font textures.
void TEX_SetupFont(u32 textureKey, TEX_tdst_FileInfo* info);
i32 TEX_ReadFontDesc(STR_tdst_Font* font, u32 key);
// Fills the font rows from FONTDESC bytes; 0 (rows untouched) when bad.
i32 TEX_ParseFontDesc(STR_tdst_Font* font, const u8* data, u32 size);

// Pixel conversions.
// Indexed pixels to 32-bit colours: count pixels, 8 or 4 bits each (high
// nibble first); swap exchanges the lowest and third bytes of every result.
void TEX_ExpandIndexed8(u32* out, const u8* indices, u32 count, const u32* palette, u8 swap);
void TEX_ExpandIndexed4(u32* out, const u8* indices, u32 count, const u32* palette, u8 swap);
// 0xAARRGGBB <-> 0xAABBGGRR in place.
void TEX_SwapRedBlue(u32* pixels, u32 count);
// Power-of-two resize of the info's pixels to its target size; 0 when it
// declines (sizes not powers of two, unsupported depth).
i32 TEX_ResizePow2(TEX_tdst_FileInfo* info);
// Area resample of the info's pixels into a new buffer of the target size
// (32-bit, 24-bit and 16-bit pixels by the masks); the old buffer is freed.
// 0 when the depth is not handled or a size is 0.
i32 TEX_Resample(TEX_tdst_FileInfo* info);
u32 TEX_NextPowerOfTwo(u32 n);
// Bytes of width x height pixels of a depth (4-bit rows rounded up).
u64 TEX_PixelBytes(u32 width, u32 height, u32 bpp);
// Bytes of an image and `levels` stored mipmap levels below it, each level
// halved down to 1 x 1: pixels of a depth, or 4 x 4 blocks of blockBytes
// when that is not 0.
u64 TEX_StoredBytes(u32 width, u32 height, u32 bpp, u32 blockBytes, u32 levels);
