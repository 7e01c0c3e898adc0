// The global texture list: every texture and palette that a loaded graphic
// object refers to is registered here by its file key. Graphic objects and
// materials hold slot indices into the list, never pointers. Registration only
// records the key; TEX_UploadAll reads, decodes, converts and hands the files
// to the device in one batch when a world is attached after the list changed.
#pragma once
#include "base/lst/list.h"
#include "platform/p32.h"
#include "platform/types.h"

struct GDI_tdst_DisplayData;
struct WOR_tdst_World;
struct GRO_tdst_DataBlock;
struct TEX_tdst_Descriptor;

constexpr i32 TEX_Cl_MaxTextures = 500;
constexpr i32 TEX_Cl_MaxPalettes = 150;

// Texture row flags.
constexpr u16 TEX_Cuw_Descriptor = 0x20;  // file type 4
constexpr u16 TEX_Cuw_Palettized = 0x40;  // file type 7, or 10 with an index format
constexpr u16 TEX_Cuw_Animated = 0x80;    // file type 9
constexpr u16 TEX_Cuw_PrivatePalette = 0x100;

// Reference words of texture and palette rows: a count in bits 0-28 and
// three state bits that count changes leave alone.
constexpr u32 TEX_Cul_RefMask = 0x1FFFFFFF;
constexpr u32 TEX_Cul_InUse = 0x20000000;
constexpr u32 TEX_Cul_Read = 0x40000000;
constexpr u32 TEX_Cul_OnDevice = 0x80000000;

// One texture row (20 bytes).
struct TEX_tdst_Texture {
  u32 ul_Key;
  // Palettized: palette slot and index-texture slot (the base). Animated:
  // w_Base is the slot of the current frame. Other textures: width and
  // height after upload. A descriptor texture keeps its descriptor's address
  // in these two fields (TEX_GetTextureDescriptor).
  i16 w_Palette;
  i16 w_Base;
  u16 uw_Flags;
  i16 w_Index;
  u32 ul_RefFlags;
  i32 l_Size;  // bytes on the device
};
static_assert(sizeof(TEX_tdst_Texture) == 20);

// Palette flags.
constexpr u16 TEX_Cuw_Pal16 = 0x1;        // 16 colours, else 256
constexpr u16 TEX_Cuw_PalAlpha = 0x2;     // the file has alpha
constexpr u16 TEX_Cuw_PalBadSize = 0x4;   // the file size was none of the known sizes
constexpr u16 TEX_Cuw_PalLoaded = 0x18;   // set on every successful load
constexpr u16 TEX_Cuw_PalKeep = 0x10;     // the colours stay in memory after the upload
constexpr u16 TEX_Cuw_PalExtra = 0x40;    // 128 more bytes of data

// One palette row (16 bytes).
struct TEX_tdst_Palette {
  u32 ul_Key;
  P32<u32> pul_Colors;
  u16 uw_Flags;
  i16 w_Index;
  u32 ul_RefFlags;
};
static_assert(sizeof(TEX_tdst_Palette) == 16);

// Texture descriptor (file type 4, 64 bytes), interpreted by the layer
// renderer of descriptor textures.
struct TEX_tdst_Descriptor {
  u32 ul_Magic0;  // 0xC0DE1999
  u32 ul_Magic1;  // 0xC0DE2000
  u32 ul_TextureKey;
  i16 w_Copied;
  i16 w_TextureSlot;
  float f_0;
  u32 ul_1;
  u32 ul_2;
  u32 ul_3;
  u32 ul_4;
  float f_5;
  float f_6;
  i32 l_7;
  P32<GRO_tdst_DataBlock> pst_DataBlock;
  float f_8;
  u32 ul_9;
  u32 ul_10;
};
static_assert(sizeof(TEX_tdst_Descriptor) == 64);

// The global texture list.
struct TEX_tdst_List {
  i32 l_NumberMaxOfTextures;
  i32 l_NumberOfTextures;
  TEX_tdst_Texture* dst_Texture;
  u8 c_Changed;
  i32 l_FirstFreeTexture;
  i32 l_FirstFreePalette;
  i32 l_NumberMaxOfPalettes;
  i32 l_NumberOfPalettes;
  TEX_tdst_Palette* dst_Palette;
  LST_tdst_List st_PendingTextures;  // registered, not yet on the device, by key
  LST_tdst_List st_PendingPalettes;
};
extern TEX_tdst_List TEX_gst_GlobalTexList;

void TEX_InitList();
void TEX_CloseList();

i16 TEX_AddTexture(u32 key, u8 b_Private = 0);
i16 TEX_AddPalette(u32 key, u8 b_Private = 0);
TEX_tdst_Texture* TEX_GetTexture(i16 slot);
TEX_tdst_Palette* TEX_GetPalette(i16 slot);
TEX_tdst_Texture* TEX_FindTextureByKey(u32 key);
TEX_tdst_Palette* TEX_FindPaletteByKey(u32 key);
void TEX_AddTextureRef(i16 slot);
void TEX_SetBaseTexture(i16 slot, i16 base);
void TEX_SetTexturePalette(i16 slot, i16 palette);
void TEX_ReleaseTexture(i16 slot);
void TEX_ReleasePalette(i16 slot);
void TEX_MarkTextureRead(i16 slot);
void TEX_MarkPaletteRead(i16 slot);
void TEX_MarkTextureOnDevice(i16 slot);
void TEX_MarkPaletteOnDevice(i16 slot);
i32 TEX_IsTexture(i16 slot);
u8 TEX_HasChanged();
void TEX_ClearChanged();
// The reference count of a row (bits 0-28 of its reference word).
inline u32 TEX_RefCount(u32 refFlags) { return refFlags & TEX_Cul_RefMask; }

// Iteration: the next in-use texture at or after *cursor (the cursor moves
// past it), and the next row of a pending list (a null cursor starts at the
// head).
TEX_tdst_Texture* TEX_NextTexture(i16* cursor);
TEX_tdst_Texture* TEX_NextPendingTexture(LST_tdst_Node** cursor);
TEX_tdst_Palette* TEX_NextPendingPalette(LST_tdst_Node** cursor);

// Bytes of a palette row's colour block.
u32 TEX_PaletteDataSize(const TEX_tdst_Palette* palette);

// The descriptor record of a key, made (from the 64 bytes of data, or with
// the defaults when hasData is 0) on first use and kept for the process.
TEX_tdst_Descriptor* TEX_GetDescriptor(u32 key, const u8* data, u32 hasData);
// The descriptor address held by a descriptor texture's row.
TEX_tdst_Descriptor* TEX_GetTextureDescriptor(const TEX_tdst_Texture* texture);
void TEX_SetTextureDescriptor(TEX_tdst_Texture* texture, TEX_tdst_Descriptor* descriptor);
// Forgets every descriptor record (engine close and tests).
void TEX_FreeDescriptors();

// A private copy of a palettized texture with its own palette.
i16 TEX_MakePrivatePaletteCopy(i16 slot);

// Loads, converts and hands to the device every pending texture the world
// uses.
void TEX_UploadAll(GDI_tdst_DisplayData* dd, WOR_tdst_World* world);
// The upload with the world's census of used textures already taken (one
// byte per slot, 1 = used; a block of the default allocator that the upload
// frees).
void TEX_UploadWithCensus(GDI_tdst_DisplayData* dd, u8* used);

// Procedural (water, fire, video) and animated textures.

// One procedural kind: its number and the four operations on its objects.
struct TEX_tdst_ProceduralKind {
  u32 ul_Kind;
  void* (*Create)(const u8* data, u32 length, u16 width, u16 height);
  void (*Destroy)(struct TEX_tdst_Procedural* instance);
  void (*Animate)(struct TEX_tdst_Procedural* instance);
  i32 (*Update)(struct TEX_tdst_Procedural* instance);  // non-zero: the pixels changed
};
constexpr u32 TEX_Cul_ProceduralKinds = 4;
extern TEX_tdst_ProceduralKind TEX_gast_ProceduralKinds[TEX_Cul_ProceduralKinds];

// One procedural texture on the display.
struct TEX_tdst_Procedural {
  i16 w_Texture;
  i16 w_Flags;  // bit 0: may stay on the device in palettized form
  u32* pul_Pixels;
  u16 uw_Width;
  u16 uw_Height;
  TEX_tdst_ProceduralKind* pst_Kind;
  void* p_KindObject;
};
extern TEX_tdst_Procedural* TEX_gdst_Procedural;
extern i32 TEX_gl_NbProcedural;

// The argument of driver request 12: new pixels of a procedural texture.
struct TEX_tdst_ProceduralPixels {
  u32* pul_Pixels;
  i16 w_Texture;
};

// Texture settings flag: procedural textures may use the device's own buffer.
constexpr u32 TEX_Cul_TS_DeviceBuffers = 0x200000;

void TEX_InitProcedural();
void TEX_FreeProcedural(GDI_tdst_DisplayData* dd);
void TEX_UpdateProcedural(GDI_tdst_DisplayData* dd);
void TEX_UpdateAnimated(GDI_tdst_DisplayData* dd);
void TEX_AddProcedural(i16 slot, u32 kind, i16 flags, void* kindObject);
void TEX_SetupProceduralBuffers(GDI_tdst_DisplayData* dd);
// Creates the kind object of a procedural texture kind (null for kind 0).
void* TEX_CreateProcedural(u32 kind, const u8* data, u32 length, u16 width, u16 height);

// One frame of an animated texture (8 bytes).
struct TEX_tdst_AnimFrame {
  u32 ul_Key;
  i16 w_Duration;  // ticks
  i16 w_Slot;
};
static_assert(sizeof(TEX_tdst_AnimFrame) == 8);
// One animated texture (file type 9).
struct TEX_tdst_Animated {
  i16 w_Texture;  // -1: a free record
  i16 w_TimeBase;
  u8 uc_NbFrames;
  u8 uc_Current;  // 255 without frames
  i16 w_TicksLeft;
  TEX_tdst_AnimFrame* dst_Frame;
};
extern TEX_tdst_Animated* TEX_gdst_Animated;
extern i32 TEX_gl_NbAnimated;
extern i32 TEX_gl_MaxAnimated;
// The part of a tick not yet turned into whole ticks.
extern float TEX_gf_AnimatedAccu;

void TEX_AddAnimated(i16 slot, u8 frameCount, i16 timeBase, TEX_tdst_AnimFrame* frames);
TEX_tdst_Animated* TEX_FindAnimated(i16 slot);
void TEX_ReleaseAnimated(i16 slot);
// Drops every animation record and its frames (the list they index is
// closing).
void TEX_CloseAnimated();
TEX_tdst_Procedural* TEX_FindProcedural(i16 slot);

// The kinds (their kind objects are made by TEX_CreateProcedural).
void* TEX_WaterCreate(const u8* data, u32 length, u16 width, u16 height);
void TEX_WaterDrops(TEX_tdst_Procedural* instance);
i32 TEX_WaterUpdate(TEX_tdst_Procedural* instance);
void* TEX_FireCreate(const u8* data, u32 length, u16 width, u16 height);
i32 TEX_FireUpdate(TEX_tdst_Procedural* instance);
void TEX_ProcFree(TEX_tdst_Procedural* instance);
void* TEX_VideoCreate(const u8* data, u32 length, u16 width, u16 height);
i32 TEX_VideoUpdate(TEX_tdst_Procedural* instance);
void TEX_VideoFree(TEX_tdst_Procedural* instance);
// Nearest sampling of a source image into a target image.
void TEX_ScaleNearest(u32* target, u32 targetWidth, u32 targetHeight, const u32* source, u32 sourceWidth,
                      u32 sourceHeight);
