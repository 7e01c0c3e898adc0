// The renderer's textures: numbered slots with a system-memory staging copy
// (the source of every upload and of the rebuild after a reset), palettes
// expanded on the CPU, and the render-target textures of the shadows.
#pragma once
#include <map>
#include <string>
#include <vector>

#include "platform/gpu/device.h"
#include "platform/types.h"

// A texture as the graphics core's texture list hands it over.
struct PCTextureDescriptor {
  u16 width = 0;
  u16 height = 0;
  u8 bpp = 0;               // 4, 8, 24 or 32
  const u8* data = nullptr; // texel data, every stored level one after the other
  u32 size = 0;             // bytes at data
  u16 flags = 0;            // bit 3: the data carry mip levels
  u8 kind = 0;              // 16-80 uncompressed, 96 DXT1, 112 DXT3, 128 DXT5
  u8 mipLevels = 0;         // stored levels below the top one
};

// A palette: 16 or 256 entries, red in the low byte.
struct PCPaletteDescriptor {
  const u32* entries = nullptr;
  u16 flags = 0;  // bit 0: 16 entries, else 256; bit 1: the entries carry alpha
};

class PCTexture {
 public:
  PCTexture() = default;
  PCTexture(const PCTexture& other);
  PCTexture& operator=(const PCTexture& other);
  ~PCTexture();

  gpu::Result Create(u32 width, u32 height, u32 levels, u32 usage, u32 format, u32 pool);
  gpu::Result Load(const PCTextureDescriptor& desc);
  bool ExpandPalette(const u32* palette);
  void RestoreAfterReset();
  gpu::Result SetAsRenderTarget();
  void ReleaseTextures();

  gpu::Texture* m_pTexture = nullptr;
  u8* m_pIndices = nullptr;
  u32 m_bPalettized = 0;
  u32 m_Palette = 0;
  u32 m_bDirty = 1;
  gpu::Texture* m_pStaging = nullptr;
  u32 m_IndexBytes = 0;  // bytes at m_pIndices
};

// A texture of the menu library, made from an image file held in memory and
// shared by name.
struct PCNamedTexture {
  u32 m_RefCount = 1;
  std::string m_Name;
  gpu::Texture* m_pTexture = nullptr;  // managed pool; null when the image could not be made
  u32 m_Width = 0;                     // of level 0
  u32 m_Height = 0;
};

class PCTextureMgr {
 public:
  static constexpr u32 MaxShadows = 16;

  static PCTextureMgr& Get();
  ~PCTextureMgr();

  void Init(gpu::Device* device, u32 slots, u32 palettes);
  void LoadTexture(i32 slot, const PCTextureDescriptor& desc);
  void UnloadTexture(i32 slot);
  void LoadPalette(i32 palette, const PCPaletteDescriptor& desc);
  void SetPalette(i32 palette, const PCPaletteDescriptor& desc);
  void UnloadPalette(i32 palette);
  void SetTexturePaletteSlot(i32 slot, i32 palette);
  void CopyTexture(i32 source, i32 slot);
  void BindTexture(u32 stage, i32 slot);
  gpu::Result SetShadowRenderTarget(u32 shadow);
  // New top-level colours (0xAARRGGBB, width x height, row by row) of a
  // true-colour slot of that size; the lower levels are filtered again.
  // False when the slot has no such texture.
  bool UpdatePixels(i32 slot, const u32* pixels, u32 width, u32 height);
  // The entry of the name with one more reference, or a new entry made from
  // the image (mip levels 0, or more than the image has: the whole chain).
  PCNamedTexture* CreateTextureFromMemory(const char* name, const void* data, u32 size, u32 mipLevels);
  PCNamedTexture* FindTexture(const char* name);
  void ReleaseTexture(PCNamedTexture* entry);
  void BindNamedTexture(u32 stage, PCNamedTexture* entry);
  void ReleaseForReset();
  void RestoreAfterReset();
  void ReleaseShadowTextures();
  void CreateShadowTextures();
  void ReleaseAll();

  gpu::Device* m_pDevice = nullptr;
  std::vector<PCTexture> m_Textures;
  std::vector<u32*> m_Palettes;
  std::map<std::string, PCNamedTexture*> m_NamedTextures;
  std::vector<PCTexture> m_ShadowTextures;
  u32 m_ShadowSize = 0;

 private:
  PCTexture* Slot(i32 slot);
};

// The device the texture slots use.
extern gpu::Device* PCTextureMgr_gpDevice;
