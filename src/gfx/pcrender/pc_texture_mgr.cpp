/*
 * Fills numbered texture slots from descriptors, keeps the palettes, and owns the shadow targets
 * and the textures shared by name. Loading puts texels or palette indices into a system-memory
 * staging copy, and UpdateTexture carries that copy to the default-pool texture that gets bound.
 * Palettized slots wait until BindTexture finds them dirty and expands their indices through the
 * current palette. Around a device reset, ReleaseForReset must run first and RestoreAfterReset
 * afterwards, which refills the slots from staging. Slots reach the device through
 * PCTextureMgr_gpDevice, the manager through m_pDevice; Init sets both.
 */
#include "gfx/pcrender/pc_texture_mgr.h"

#include <algorithm>
#include <cstring>

#include "base/log/log.h"
#include "frontend/settings/settings.h"
#include "gfx/pcrender/d3d_error.h"
#include "gfx/tex/tex_file.h"

gpu::Device* PCTextureMgr_gpDevice = nullptr;

namespace {

// Block-compressed kinds. A kind that is neither one of these nor accepted by Uncompressed() is
// refused by Load.
constexpr u8 kKindDxt1 = 96;
constexpr u8 kKindDxt3 = 112;
constexpr u8 kKindDxt5 = 128;

bool Uncompressed(u8 kind) { return kind == 16 || kind == 32 || kind == 48 || kind == 64 || kind == 80; }

// Red-low engine colour to the device's ARGB order.
u32 Swap(u32 c) { return (c & 0xFF00FF00u) | (c & 0xFF) << 16 | ((c >> 16) & 0xFF); }

// Only logs the reason; the caller still has to return kInvalidCall itself.
void Refuse(const char* why) { LOG_Printf("[Error] PCTexture::Load() - %s\n", why); }

}  // namespace

// ---------------------------------------------------------------- slot
PCTexture::PCTexture(const PCTexture& other) { *this = other; }

PCTexture::~PCTexture() {
  delete[] m_pIndices;
  ReleaseTextures();
}

// Drops this slot's references and nulls both pointers, so a second call does nothing. The index
// copy, palette number and palettized flag stay as they are.
void PCTexture::ReleaseTextures() {
  if (m_pTexture) m_pTexture->Release();
  if (m_pStaging) m_pStaging->Release();
  m_pTexture = m_pStaging = nullptr;
}

// Asking for the system-memory pool makes a pair: the staging copy first, then a default-pool
// texture of the same shape, as UpdateTexture needs. Any other pool makes m_pTexture alone, which
// is how the shadow targets are created. If the second creation fails, the staging copy stays and
// the error is returned.
gpu::Result PCTexture::Create(u32 width, u32 height, u32 levels, u32 usage, u32 format, u32 pool) {
  ReleaseTextures();
  gpu::Device* d = PCTextureMgr_gpDevice;
  if (!d) return gpu::kInvalidCall;
  gpu::Result hr;
  if (pool == gpu::kPoolSystemMem) {
    hr = d->CreateTexture(width, height, levels, usage, format, gpu::kPoolSystemMem, &m_pStaging);
    if (gpu::Failed(hr)) {
      m_pStaging = nullptr;
      D3DError("PCTexture::Create", "IDirect3DDevice9::CreateTexture", hr);
      return hr;
    }
    pool = gpu::kPoolDefault;
  }
  hr = d->CreateTexture(width, height, levels, usage, format, pool, &m_pTexture);
  if (gpu::Failed(hr)) {
    m_pTexture = nullptr;
    D3DError("PCTexture::Create", "IDirect3DDevice9::CreateTexture", hr);
  }
  return hr;
}

// Checks the descriptor fully before creating textures. A refusal returns before Create, so
// textures already held would survive it; LoadTexture releases them beforehand. Colour and DXT
// texels are uploaded here, while palettized data is just stored as indices for ExpandPalette.
gpu::Result PCTexture::Load(const PCTextureDescriptor& desc) {
  u32 w = desc.width, h = desc.height;
  const bool palettized = Uncompressed(desc.kind) && (desc.bpp == 4 || desc.bpp == 8);
  m_bPalettized = 0;
  u32 format;
  u64 top;  // bytes of the top level in the source form
  if (Uncompressed(desc.kind)) {
    if (desc.bpp != 4 && desc.bpp != 8 && desc.bpp != 24 && desc.bpp != 32) {
      Refuse("Unknown bit depth");
      return gpu::kInvalidCall;
    }
    format = gpu::kFmtA8R8G8B8;
    // Palettized data counts one byte per texel, since 4-bit indices are widened below. Both 24
    // and 32 bits count four bytes per texel. The 64-bit product matters: 65535 x 65535 x 4 does
    // not fit 32 bits.
    top = palettized ? static_cast<u64>(w) * h : static_cast<u64>(w) * h * 4;
  } else if (desc.kind == kKindDxt1) {
    format = gpu::kFmtDxt1;
    // DXT1 packs 4 x 4 texels into 8 bytes: 64 x 64 gives 16 * 16 * 8 = 2048 bytes. DXT3 and DXT5
    // use 16 bytes per block, so 4096.
    top = static_cast<u64>(w / 4) * (h / 4) * 8;
  } else if (desc.kind == kKindDxt3 || desc.kind == kKindDxt5) {
    format = desc.kind == kKindDxt3 ? gpu::kFmtDxt3 : gpu::kFmtDxt5;
    top = static_cast<u64>(w / 4) * (h / 4) * 16;
  } else {
    Refuse("Unknown format");
    return gpu::kInvalidCall;
  }
  // 4-bit indices become one byte each, high nibble first.
  std::vector<u8> expanded;
  const u8* src = desc.data;
  // Null data counts as zero bytes whatever the size field says, so the length check below sees
  // nothing to read.
  u64 srcSize = desc.data ? desc.size : 0;
  if (palettized && desc.bpp == 4) {
    expanded.resize(static_cast<size_t>(srcSize) * 2);
    for (u64 i = 0; i < srcSize; ++i) {
      // For example, the byte 0x3A becomes the two indices 3 and 10.
      expanded[2 * i] = desc.data[i] >> 4;
      expanded[2 * i + 1] = desc.data[i] & 0xF;
    }
    src = expanded.data();
    srcSize = expanded.size();
  }
  // The old indices go before the size checks, so a refusal further down leaves the slot with
  // none.
  delete[] m_pIndices;
  m_pIndices = nullptr;
  m_IndexBytes = 0;

  // The mip flag with no stored level asks for the whole chain, filtered
  // from the top level (0 levels: as many as the size has); only colour
  // texels are filtered.
  const bool generate = (desc.flags & 0x8) && desc.mipLevels == 0 && !palettized && format == gpu::kFmtA8R8G8B8;
  // mipLevels excludes the top level: a stored count of 3 gives 4 levels. When generate is set the
  // count is 1, because just the top level is in the source.
  u32 levels = (desc.flags & 0x8) ? desc.mipLevels + 1u : 1u;
  u64 skip = 0;
  // With video option 10 off, a texture of three or more levels loses its largest one. A 64 x 64
  // 32-bit texture with 4 levels skips 16384 bytes and starts at 32 x 32 with 3 levels.
  if (levels >= 3 && !GSM_Get().GetVideoOption(10)) {
    --levels;
    skip = top;  // w x h index bytes, w x h / 2 before the 4-bit expansion
    w /= 2;
    h /= 2;
    top /= 4;
  }
  // Catches a zero side from the descriptor as well as a side of 1 that was halved above.
  if (w == 0 || h == 0) {
    Refuse("Texture too small");
    return gpu::kInvalidCall;
  }
  // Every level must be in the source: sizes from the file are not trusted.
  u64 need = skip;
  for (u32 i = 0, lw = w, lh = h; i < levels; ++i, lw = std::max(1u, lw / 2), lh = std::max(1u, lh / 2)) {
    if (palettized) need += static_cast<u64>(lw) * lh;
    else if (format == gpu::kFmtA8R8G8B8) need += static_cast<u64>(lw) * lh * 4;
    else need += static_cast<u64>(gpu::FormatPitch(format, lw)) * gpu::FormatRows(format, lh);
  }
  if (need > srcSize) {
    Refuse("Texture data too short");
    return gpu::kInvalidCall;
  }

  // Set after the last check, so a refused load leaves the slot marked as not palettized.
  m_bPalettized = palettized ? 1 : 0;
  m_bDirty = 1;
  // Zero levels asks the device for the full chain, which FilterTexture fills further down.
  gpu::Result hr = Create(w, h, generate ? 0 : levels, 0, format, gpu::kPoolSystemMem);
  if (gpu::Failed(hr) || !m_pStaging) return hr;
  src += skip;
  if (palettized) {
    // The indices of all kept levels lie in one block, without the skipped top level: 32 x 32 with
    // 3 levels is 1024 + 256 + 64 = 1344 bytes. The texels wait for the first bind, as the palette
    // may be loaded or chosen later.
    m_IndexBytes = static_cast<u32>(need - skip);
    m_pIndices = new u8[m_IndexBytes];
    std::memcpy(m_pIndices, src, m_IndexBytes);
    return gpu::kOk;
  }
  // Level 0, then the stored levels one after the other.
  for (u32 i = 0; i < levels; ++i) {
    gpu::LockedRect lr{};
    if (gpu::Failed(m_pStaging->LockRect(i, &lr, nullptr, 0))) break;
    const u32 lw = m_pStaging->Width(i), lh = m_pStaging->Height(i);
    // Source rows are tightly packed while the locked surface has its own pitch, so the copy goes
    // row by row. For DXT a row is a row of blocks, not of texels.
    const u32 rowBytes = format == gpu::kFmtA8R8G8B8 ? lw * 4 : gpu::FormatPitch(format, lw);
    const u32 rows = format == gpu::kFmtA8R8G8B8 ? lh : gpu::FormatRows(format, lh);
    for (u32 r = 0; r < rows; ++r) {
      u8* dst = static_cast<u8*>(lr.bits) + static_cast<size_t>(r) * lr.pitch;
      std::memcpy(dst, src + static_cast<size_t>(r) * rowBytes, rowBytes);
      if (format == gpu::kFmtA8R8G8B8) {
        for (u32 x = 0; x < lw; ++x) {
          u32 v;
          // Copying through a local u32 avoids alignment and aliasing assumptions about the byte
          // pointer.
          std::memcpy(&v, dst + 4 * x, 4);
          v = Swap(v);
          std::memcpy(dst + 4 * x, &v, 4);
        }
      }
    }
    src += static_cast<size_t>(rowBytes) * rows;
    m_pStaging->UnlockRect(i);
  }
  if (generate) gpu::FilterTexture(m_pStaging);
  if (m_pTexture) PCTextureMgr_gpDevice->UpdateTexture(m_pStaging, m_pTexture);
  return gpu::kOk;
}

// Rewrites the staging levels from the index bytes and uploads them. The palette must hold 256
// entries, because an index byte can reach 255 and is not checked here. Returns false, leaving the
// slot dirty, when the textures have been released.
bool PCTexture::ExpandPalette(const u32* palette) {
  if (!m_pStaging) return false;
  // One pointer runs on through all the levels, matching the single block stored by Load.
  const u8* index = m_pIndices;
  const u8* end = m_pIndices + m_IndexBytes;
  for (u32 i = 0; i < m_pStaging->Levels(); ++i) {
    gpu::LockedRect lr{};
    if (gpu::Failed(m_pStaging->LockRect(i, &lr, nullptr, 0))) break;
    const u32 lw = m_pStaging->Width(i), lh = m_pStaging->Height(i);
    for (u32 y = 0; y < lh; ++y) {
      u8* row = static_cast<u8*>(lr.bits) + static_cast<size_t>(y) * lr.pitch;
      for (u32 x = 0; x < lw; ++x) {
        // When the indices run out, the remaining texels become transparent black instead of
        // reading past the block.
        const u32 v = index < end ? Swap(palette[*index++]) : 0;
        std::memcpy(row + 4 * x, &v, 4);
      }
    }
    m_pStaging->UnlockRect(i);
  }
  if (m_pTexture) PCTextureMgr_gpDevice->UpdateTexture(m_pStaging, m_pTexture);
  // Later binds skip the expansion until the palette or the slot's palette number changes.
  m_bDirty = 0;
  return true;
}

// Rebuilds the default-pool texture in the shape of the staging copy and refills it. Slots without
// staging, such as unloaded ones, are left alone.
void PCTexture::RestoreAfterReset() {
  if (!m_pStaging || !PCTextureMgr_gpDevice) return;
  if (m_pTexture) m_pTexture->Release();
  m_pTexture = nullptr;
  gpu::Result hr = PCTextureMgr_gpDevice->CreateTexture(m_pStaging->Width(0), m_pStaging->Height(0), m_pStaging->Levels(),
                                                        m_pStaging->Usage(), m_pStaging->Format(), gpu::kPoolDefault,
                                                        &m_pTexture);
  if (gpu::Failed(hr)) {
    m_pTexture = nullptr;
    D3DError("PCTexture::RestoreAfterReset", "IDirect3DDevice9::CreateTexture", hr);
    return;
  }
  PCTextureMgr_gpDevice->UpdateTexture(m_pStaging, m_pTexture);
  // UpdateTexture sends the dirty part of its source and then counts it as clean. Slots copied
  // from one another can share this staging texture, so it is marked whole again for the next
  // slot's upload.
  m_pStaging->AddDirtyRect(nullptr);
}

// Binds level 0 as target 0 and removes the depth surface, so drawing into it has no depth test.
// The previous target is not saved; the caller has to put it back.
gpu::Result PCTexture::SetAsRenderTarget() {
  if (!m_pTexture || !PCTextureMgr_gpDevice) return gpu::kFalse;
  gpu::Surface* level = nullptr;
  gpu::Result hr = m_pTexture->GetSurfaceLevel(0, &level);
  if (gpu::Failed(hr)) return hr;
  PCTextureMgr_gpDevice->SetRenderTarget(0, level);
  // GetSurfaceLevel added a reference, and the device holds its own while the surface is bound.
  level->Release();
  return PCTextureMgr_gpDevice->SetDepthStencilSurface(nullptr);
}

// A palettized source gets separate textures, because the two slots may later use different
// palettes. Other textures are shared by reference count, so UpdatePixels on one slot also changes
// what the other shows.
PCTexture& PCTexture::operator=(const PCTexture& other) {
  // Without this, self-assignment would free the textures and indices about to be copied.
  if (this == &other) return *this;
  ReleaseTextures();
  delete[] m_pIndices;
  m_pIndices = nullptr;
  m_IndexBytes = 0;
  if (other.m_bPalettized && other.m_pStaging) {
    // Its own textures, filled at the first bind from its own indices.
    const gpu::Texture* s = other.m_pStaging;
    Create(s->Width(0), s->Height(0), s->Levels(), s->Usage(), s->Format(), gpu::kPoolSystemMem);
  } else {
    m_pTexture = other.m_pTexture;
    m_pStaging = other.m_pStaging;
    if (m_pTexture) m_pTexture->AddRef();
    if (m_pStaging) m_pStaging->AddRef();
  }
  m_bPalettized = other.m_bPalettized;
  m_Palette = other.m_Palette;
  // Forces an expansion at the next bind, since the new staging copy of a palettized slot has no
  // texels yet.
  m_bDirty = 1;
  if (m_bPalettized && other.m_pIndices) {
    m_IndexBytes = other.m_IndexBytes;
    m_pIndices = new u8[m_IndexBytes];
    std::memcpy(m_pIndices, other.m_pIndices, m_IndexBytes);
  }
  return *this;
}

// ---------------------------------------------------------------- manager
PCTextureMgr& PCTextureMgr::Get() {
  static PCTextureMgr manager;
  return manager;
}

PCTextureMgr::~PCTextureMgr() { ReleaseAll(); }

// Returns null for an index outside the table, which callers treat as nothing to do. The pointer
// is good until m_Textures is resized or cleared.
PCTexture* PCTextureMgr::Slot(i32 slot) {
  if (slot < 0 || static_cast<size_t>(slot) >= m_Textures.size()) return nullptr;
  return &m_Textures[static_cast<size_t>(slot)];
}

// Both device pointers must be set before RestoreAfterReset, which uses the global for the slots
// and the member for the shadows. Palette entries start null and are allocated by LoadPalette.
void PCTextureMgr::Init(gpu::Device* device, u32 slots, u32 palettes) {
  m_pDevice = device;
  PCTextureMgr_gpDevice = device;
  m_Textures.resize(slots);
  m_Palettes.assign(palettes, nullptr);
  RestoreAfterReset();
}

void PCTextureMgr::LoadTexture(i32 slot, const PCTextureDescriptor& desc) {
  if (PCTexture* t = Slot(slot)) {
    // Released first so that a refused load leaves the slot empty, not showing its former texture.
    t->ReleaseTextures();
    t->Load(desc);
  }
}

void PCTextureMgr::UnloadTexture(i32 slot) {
  if (PCTexture* t = Slot(slot)) t->ReleaseTextures();
}

void PCTextureMgr::LoadPalette(i32 palette, const PCPaletteDescriptor& desc) {
  if (palette < 0 || static_cast<size_t>(palette) >= m_Palettes.size()) return;
  // Room for 256 entries even when 16 are loaded, zeroed, so that any index byte stays inside the
  // array.
  if (!m_Palettes[palette]) m_Palettes[palette] = new u32[256]();
  SetPalette(palette, desc);
}

// Changes a palette already allocated by LoadPalette; otherwise it does nothing. Slots using it
// are marked dirty and are expanded when next bound.
void PCTextureMgr::SetPalette(i32 palette, const PCPaletteDescriptor& desc) {
  if (palette < 0 || static_cast<size_t>(palette) >= m_Palettes.size() || !m_Palettes[palette] || !desc.entries) return;
  const u32 count = (desc.flags & 1) ? 16 : 256;
  u32* p = m_Palettes[palette];
  // Without the alpha flag entries become opaque: 0x00102030 is stored as 0xFF102030.
  for (u32 i = 0; i < count; ++i) p[i] = (desc.flags & 2) ? desc.entries[i] : (desc.entries[i] | 0xFF000000u);
  for (PCTexture& t : m_Textures)
    if (t.m_bPalettized && t.m_Palette == static_cast<u32>(palette)) t.m_bDirty = 1;
}

// Slots using this palette lose their textures as well. Loading the palette again does not bring
// them back; they need LoadTexture.
void PCTextureMgr::UnloadPalette(i32 palette) {
  if (palette < 0 || static_cast<size_t>(palette) >= m_Palettes.size()) return;
  delete[] m_Palettes[palette];
  m_Palettes[palette] = nullptr;
  for (PCTexture& t : m_Textures)
    if (t.m_bPalettized && t.m_Palette == static_cast<u32>(palette)) t.ReleaseTextures();
}

void PCTextureMgr::SetTexturePaletteSlot(i32 slot, i32 palette) {
  if (PCTexture* t = Slot(slot)) {
    t->m_Palette = static_cast<u32>(palette);
    t->m_bDirty = 1;
  }
}

void PCTextureMgr::CopyTexture(i32 source, i32 slot) {
  PCTexture* s = Slot(source);
  PCTexture* t = Slot(slot);
  if (s && t) *t = *s;
}

void PCTextureMgr::BindTexture(u32 stage, i32 slot) {
  if (!m_pDevice) return;
  // Tested before the shadow bit, because -1 has bit 31 set too.
  if (slot == -1) {
    m_pDevice->SetTexture(stage, nullptr);
    return;
  }
  PCTexture* t = nullptr;
  if (static_cast<u32>(slot) & 0x80000000u) {
    // Bit 31 selects the shadow table and the rest is the index: 0x80000003 is shadow 3.
    const u32 shadow = static_cast<u32>(slot) & 0x7FFFFFFFu;
    if (shadow >= MaxShadows)
      ERR_AssertFailed(1, ".\\Source\\PCTextureMgr.cpp", 834, "dwTextureNum < MaxShadows",
                       "PCTextureMgr::BindTexture(): Maximum number of shadows exceeded", nullptr, 1);
    // The table is empty while shadows are off, so a valid index may still find nothing and unbind
    // the stage.
    if (shadow < m_ShadowTextures.size()) t = &m_ShadowTextures[shadow];
  } else {
    t = Slot(slot);
  }
  if (!t) {
    m_pDevice->SetTexture(stage, nullptr);
    return;
  }
  // While the palette is not loaded the slot stays dirty, and a later bind tries again.
  if (t->m_bPalettized && t->m_bDirty && t->m_Palette < m_Palettes.size() && m_Palettes[t->m_Palette])
    t->ExpandPalette(m_Palettes[t->m_Palette]);
  m_pDevice->SetTexture(stage, t->m_pTexture);
}

gpu::Result PCTextureMgr::SetShadowRenderTarget(u32 shadow) {
  if (shadow >= m_ShadowTextures.size()) return gpu::kFalse;
  return m_ShadowTextures[shadow].SetAsRenderTarget();
}

void PCTextureMgr::ReleaseShadowTextures() {
  m_ShadowTextures.clear();
  m_ShadowSize = 0;
}

// Quality 2 and up gives 256 x 256 targets, 1 gives 128, and 0 or a device without R5G6B5 targets
// gives none. m_ShadowSize is set in each case, since Xbox_SetRenderTarget takes 0 to mean no
// shadows.
void PCTextureMgr::CreateShadowTextures() {
  const GameSettingsMgr& settings = GSM_Get();
  const u32 quality = settings.GetShadowQuality();
  u32 size = quality >= 2 ? 256 : quality == 1 ? 128 : 0;
  if (!(settings.GetRenderTargetCaps() & GSM_kRtR5G6B5)) size = 0;
  m_ShadowSize = size;
  if (size == 0 || !m_pDevice) return;
  m_ShadowTextures.resize(MaxShadows);
  const gpu::Viewport v = {0, 0, size, size, 0.0f, 1.0f};
  m_pDevice->SetViewport(v);
  for (PCTexture& t : m_ShadowTextures) {
    // A failed target keeps its place in the table, so the other shadow indices do not shift.
    if (gpu::Failed(t.Create(size, size, 1, gpu::kUsageRenderTarget, gpu::kFmtR5G6B5, gpu::kPoolDefault))) continue;
    t.SetAsRenderTarget();
    // A new render target has undefined contents, so it is cleared to zero.
    m_pDevice->Clear(0, nullptr, gpu::kClearTarget, 0, 1.0f, 0);
  }
}

bool PCTextureMgr::UpdatePixels(i32 slot, const u32* pixels, u32 width, u32 height) {
  PCTexture* t = Slot(slot);
  // Palettized slots are refused because their texels come from the indices and would be
  // overwritten.
  if (!t || !pixels || t->m_bPalettized || !t->m_pStaging) return false;
  gpu::Texture* s = t->m_pStaging;
  // The size must match the kept top level: a 64 x 64 texture whose largest level was dropped by
  // Load takes 32 x 32 pixels.
  if (s->Format() != gpu::kFmtA8R8G8B8 || s->Width(0) != width || s->Height(0) != height) return false;
  gpu::LockedRect lr{};
  if (gpu::Failed(s->LockRect(0, &lr, nullptr, 0))) return false;
  for (u32 y = 0; y < height; ++y)
    std::memcpy(static_cast<u8*>(lr.bits) + static_cast<size_t>(y) * lr.pitch, pixels + static_cast<size_t>(y) * width,
                width * 4u);
  s->UnlockRect(0);
  if (s->Levels() > 1) gpu::FilterTexture(s);
  if (t->m_pTexture) m_pDevice->UpdateTexture(s, t->m_pTexture);
  return true;
}

// A hit adds a reference, which the caller must give back through ReleaseTexture. A null name is
// looked up as the empty string.
PCNamedTexture* PCTextureMgr::FindTexture(const char* name) {
  auto it = m_NamedTextures.find(name ? name : "");
  if (it == m_NamedTextures.end()) return nullptr;
  ++it->second->m_RefCount;
  return it->second;
}

PCNamedTexture* PCTextureMgr::CreateTextureFromMemory(const char* name, const void* data, u32 size, u32 mipLevels) {
  // When the name exists its entry is returned and the image data is ignored.
  if (PCNamedTexture* found = FindTexture(name)) return found;
  gpu::Texture* texture = nullptr;
  TEX_tdst_Image image;
  // Stands as the result when decoding fails, so that case is reported below too.
  gpu::Result hr = gpu::kInvalidData;
  if (TEX_DecodeImage(static_cast<const u8*>(data), size, &image)) {
    // Managed-pool textures survive a device reset, which is why ReleaseForReset leaves the named
    // ones alone.
    hr = m_pDevice ? m_pDevice->CreateTexture(image.ul_Width, image.ul_Height, mipLevels, 0, gpu::kFmtA8R8G8B8,
                                              gpu::kPoolManaged, &texture)
                   : gpu::kInvalidCall;
    if (!gpu::Failed(hr)) {
      // The decoded pixels are already in the device's ARGB order.
      gpu::LockedRect lr{};
      hr = texture->LockRect(0, &lr, nullptr, 0);
      if (!gpu::Failed(hr)) {
        for (u32 y = 0; y < image.ul_Height; ++y)
          std::memcpy(static_cast<u8*>(lr.bits) + static_cast<size_t>(y) * lr.pitch,
                      &image.aul_Pixels[static_cast<size_t>(y) * image.ul_Width], image.ul_Width * 4u);
        texture->UnlockRect(0);
        if (texture->Levels() > 1) hr = gpu::FilterTexture(texture);
      }
      if (gpu::Failed(hr)) {
        texture->Release();
        texture = nullptr;
      }
    } else {
      texture = nullptr;
    }
  }
  if (gpu::Failed(hr)) D3DError("PCTextureMgr::CreateTextureFromMemory", "D3DXCreateTextureFromFileInMemoryEx", hr);
  // An entry is made even without a texture. Later requests for the name find it instead of
  // decoding the bad image again, and binding it clears the stage.
  auto* entry = new PCNamedTexture;
  entry->m_Name = name ? name : "";
  entry->m_pTexture = texture;
  if (texture) {
    entry->m_Width = texture->Width(0);
    entry->m_Height = texture->Height(0);
  }
  m_NamedTextures[entry->m_Name] = entry;
  return entry;
}

void PCTextureMgr::ReleaseTexture(PCNamedTexture* entry) {
  if (!entry) return;
  // The last reference leaves the map before the entry is deleted. Comparing pointers keeps a
  // different entry under the same name in place.
  if (entry->m_RefCount == 1) {
    auto it = m_NamedTextures.find(entry->m_Name);
    if (it != m_NamedTextures.end() && it->second == entry) m_NamedTextures.erase(it);
  }
  if (--entry->m_RefCount == 0) {
    if (entry->m_pTexture) entry->m_pTexture->Release();
    delete entry;
  }
}

void PCTextureMgr::BindNamedTexture(u32 stage, PCNamedTexture* entry) {
  if (m_pDevice) m_pDevice->SetTexture(stage, entry ? entry->m_pTexture : nullptr);
}

// Direct3D 9 refuses a reset while default-pool resources exist, so the slot textures and shadow
// targets go. Staging stays and is marked wholly dirty, so that the upload in RestoreAfterReset is
// complete.
void PCTextureMgr::ReleaseForReset() {
  ReleaseShadowTextures();
  for (PCTexture& t : m_Textures) {
    if (t.m_pTexture) t.m_pTexture->Release();
    t.m_pTexture = nullptr;
    if (t.m_pStaging) t.m_pStaging->AddDirtyRect(nullptr);
  }
}

void PCTextureMgr::RestoreAfterReset() {
  for (PCTexture& t : m_Textures) t.RestoreAfterReset();
  CreateShadowTextures();
}

// Named entries are deleted whatever their reference count, so pointers still held by callers
// become invalid. The slot and palette tables end up empty and need Init before use.
void PCTextureMgr::ReleaseAll() {
  for (u32*& p : m_Palettes) {
    delete[] p;
    p = nullptr;
  }
  ReleaseShadowTextures();
  m_Textures.clear();
  m_Palettes.clear();
  for (auto& named : m_NamedTextures) {
    if (named.second->m_pTexture) named.second->m_pTexture->Release();
    delete named.second;
  }
  m_NamedTextures.clear();
}
