// Procedural textures: the kind table, the instances of the display, their
// per-frame update, and the water and fire kinds.
#include <cmath>
#include <cstring>

#include "base/memory/allocator.h"
#include "gfx/gdi/gdi.h"
#include "gfx/tex/tex.h"
#include "platform/crt.h"

// Computes texture pixels frame by frame, choosing the functions for each instance through a table
// of kinds. TEX_InitProcedural must fill the table before instances are created or updated,
// because creation indexes it and an instance keeps a pointer to its row. A kind object is built
// first, then tied to a texture slot by TEX_AddProcedural, and TEX_SetupProceduralBuffers gives
// the instance its pixels. After that TEX_UpdateProcedural animates, updates and hands the pixels
// to the driver. Water and fire both step between two fields, with uc_Source naming the one to
// read next.
TEX_tdst_ProceduralKind TEX_gast_ProceduralKinds[TEX_Cul_ProceduralKinds];
TEX_tdst_Procedural* TEX_gdst_Procedural = nullptr;
i32 TEX_gl_NbProcedural = 0;

namespace {

void* CreateNone(const u8*, u32, u16, u16) { return nullptr; }
void DestroyNone(TEX_tdst_Procedural*) {}
void AnimateNone(TEX_tdst_Procedural*) {}
// Returning 0 tells TEX_UpdateProcedural that there are no new pixels to send.
i32 UpdateNone(TEX_tdst_Procedural*) { return 0; }

// Needs both the display setting and bit 0 of the instance flags. Setup, update and free all ask
// this question, so the answer for an instance must not change between them.
bool DeviceBuffer(const GDI_tdst_DisplayData* dd, const TEX_tdst_Procedural* p) {
  return dd && (dd->st_TexSettings.ul_Flags & TEX_Cul_TS_DeviceBuffers) && (p->w_Flags & 1);
}

// The cells of the instance that a kind object of w x h cells may write.
u32 CellsToWrite(const TEX_tdst_Procedural* p, u32 w, u32 h) {
  // Setup can take a new size from the texture while the kind object keeps the size it was created
  // with. On a mismatch, or before setup, the simulation runs on but writes no pixels.
  if (!p->pul_Pixels || p->uw_Width != w || p->uw_Height != h) return 0;
  return w * h;
}

// Water: two height fields and the colour of a slope.
struct Water {
  // Both point into the same allocation, just behind this record, and are not freed on their own.
  i16* pw_Buffer[2];
  u32 aul_Color[256];
  u32 ul_Width, ul_Height;
  u32 ul_Counter;
  i32 l_Rand;
  u8 uc_Source;
  float af_Heading[2];
  float af_X[2];
  float af_Y[2];
};

// Fire: two heat fields and a palette.
struct Fire {
  u8* puc_Buffer[2];
  u32 aul_Color[256];
  u32 ul_Width, ul_Height;
  u8 uc_Source;
};

// The parts are not masked, so each must be at most 255 or it spills into its neighbour.
u32 Argb(u32 a, u32 r, u32 g, u32 b) { return (a << 24) | (r << 16) | (g << 8) | b; }

}  // namespace

void TEX_InitProcedural() {
  // A row's position must equal its kind number, since callers index the table by kind. Row 0 is
  // also the fallback for unknown kinds.
  TEX_gast_ProceduralKinds[0] = {0, CreateNone, DestroyNone, AnimateNone, UpdateNone};
  TEX_gast_ProceduralKinds[1] = {1, TEX_WaterCreate, TEX_ProcFree, TEX_WaterDrops, TEX_WaterUpdate};
  TEX_gast_ProceduralKinds[2] = {2, TEX_FireCreate, TEX_ProcFree, AnimateNone, TEX_FireUpdate};
  TEX_gast_ProceduralKinds[3] = {3, TEX_VideoCreate, TEX_VideoFree, AnimateNone, TEX_VideoUpdate};
}

void* TEX_CreateProcedural(u32 kind, const u8* data, u32 length, u16 width, u16 height) {
  if (kind >= TEX_Cul_ProceduralKinds || !TEX_gast_ProceduralKinds[kind].Create) return nullptr;
  return TEX_gast_ProceduralKinds[kind].Create(data, length, width, height);
}

void TEX_AddProcedural(i16 slot, u32 kind, i16 flags, void* kindObject) {
  TEX_tdst_Texture* t = TEX_GetTexture(slot);
  // An unknown kind keeps its texture still.
  if (kind >= TEX_Cul_ProceduralKinds) kind = 0;
  const u32 bytes = static_cast<u32>(sizeof(TEX_tdst_Procedural)) * static_cast<u32>(TEX_gl_NbProcedural + 1);
  // The array may move here, so instance pointers obtained earlier are stale after an add. The
  // count goes up only afterwards, so an exception leaves the old array and count valid.
  TEX_gdst_Procedural = static_cast<TEX_tdst_Procedural*>(
      Allocator::ReallocOrThrow(MEM_GetDefaultAllocator(), TEX_gdst_Procedural, bytes));
  TEX_tdst_Procedural* p = &TEX_gdst_Procedural[TEX_gl_NbProcedural++];
  p->w_Texture = slot;
  p->w_Flags = flags;
  p->pul_Pixels = nullptr;
  // For a procedural texture w_Palette holds the width and w_Base the height; the upload stores
  // them there before it adds the instance.
  p->uw_Width = t ? static_cast<u16>(t->w_Palette) : 0;
  p->uw_Height = t ? static_cast<u16>(t->w_Base) : 0;
  p->pst_Kind = &TEX_gast_ProceduralKinds[kind];
  // The instance now owns the object and its kind's Destroy releases it. Null is accepted: water
  // and fire then do nothing.
  p->p_KindObject = kindObject;
}

void TEX_SetupProceduralBuffers(GDI_tdst_DisplayData* dd) {
  for (i32 i = 0; i < TEX_gl_NbProcedural; ++i) {
    TEX_tdst_Procedural* p = &TEX_gdst_Procedural[i];
    if (TEX_tdst_Texture* t = TEX_GetTexture(p->w_Texture)) {
      p->uw_Width = static_cast<u16>(t->w_Palette);
      p->uw_Height = static_cast<u16>(t->w_Base);
    }
    // Setup runs again after later uploads, and pixels already in place are kept.
    if (p->pul_Pixels) continue;
    if (DeviceBuffer(dd, p) && dd->st_Driver.Request) {
      TEX_tdst_Texture* t = TEX_GetTexture(p->w_Texture);
      const u32 answer = dd->st_Driver.Request(GDI_Cul_Request_TextureBuffer, t ? t->ul_Key : 0);
      p->pul_Pixels = reinterpret_cast<u32*>(static_cast<uintptr_t>(answer));
    }
    if (!p->pul_Pixels) {
      const u64 bytes = static_cast<u64>(p->uw_Width) * p->uw_Height * 4;
      // An empty texture still gets 4 bytes, so its pointer is not null and the next setup skips
      // it.
      p->pul_Pixels = static_cast<u32*>(Allocator::MallocOrThrow(
          MEM_GetDefaultAllocator(), static_cast<u32>(bytes ? bytes : 4)));
      std::memset(p->pul_Pixels, 0, bytes);
    }
  }
}

void TEX_FreeProcedural(GDI_tdst_DisplayData* dd) {
  for (i32 i = 0; i < TEX_gl_NbProcedural; ++i) {
    TEX_tdst_Procedural* p = &TEX_gdst_Procedural[i];
    // Must run before the array is freed, as it reads the instance and its kind row.
    p->pst_Kind->Destroy(p);
    if (!DeviceBuffer(dd, p)) MEM_Free(p->pul_Pixels);
  }
  MEM_Free(TEX_gdst_Procedural);
  TEX_gdst_Procedural = nullptr;
  TEX_gl_NbProcedural = 0;
}

// The result holds only until the next add or free.
TEX_tdst_Procedural* TEX_FindProcedural(i16 slot) {
  for (i32 i = 0; i < TEX_gl_NbProcedural; ++i)
    if (TEX_gdst_Procedural[i].w_Texture == slot) return &TEX_gdst_Procedural[i];
  return nullptr;
}

void TEX_UpdateProcedural(GDI_tdst_DisplayData* dd) {
  GDI_gpst_CurrentDisplayData = dd;
  for (i32 i = 0; i < TEX_gl_NbProcedural; ++i) {
    TEX_tdst_Procedural* p = &TEX_gdst_Procedural[i];
    p->pst_Kind->Animate(p);
    if (!p->pst_Kind->Update(p)) continue;
    if (DeviceBuffer(dd, p) || !dd || !dd->st_Driver.Request) continue;
    // This record lives on the stack, so the driver must finish with it before Request returns.
    TEX_tdst_ProceduralPixels pixels{p->pul_Pixels, p->w_Texture};
    dd->st_Driver.Request(GDI_Cul_Request_ProceduralPixels, reinterpret_cast<uintptr_t>(&pixels));
  }
}

void TEX_ProcFree(TEX_tdst_Procedural* instance) {
  // Both kinds keep their two buffers in the block after the record.
  MEM_Free(instance->p_KindObject);
  instance->p_KindObject = nullptr;
}

// ---------------------------------------------------------------------------
// Water.

void* TEX_WaterCreate(const u8*, u32, u16 width, u16 height) {
  // The drops fall four cells inside a border of eight.
  if (width <= 8 || height <= 8) return nullptr;
  const u64 cells = static_cast<u64>(width) * height;
  const u64 bytes = sizeof(Water) + cells * 2 * sizeof(i16);
  auto* w = static_cast<Water*>(MEM_AllocZeroed(static_cast<u32>(bytes)));
  w->pw_Buffer[0] = reinterpret_cast<i16*>(w + 1);
  w->pw_Buffer[1] = w->pw_Buffer[0] + cells;
  w->ul_Width = width;
  w->ul_Height = height;
  for (u32 n = 0; n < 256; ++n) {
    // The angle covers two full sine turns, so the absolute value makes four humps. Entry 128, a
    // flat surface, gets alpha 0. Entries 96 and 160 both reach alpha 255, but only the upper one
    // gets grey, 128.
    const float s = std::fabs(std::sin(static_cast<float>(n) * 12.566371f / 256.0f));
    const u32 a = static_cast<u32>(s * 255.0f);
    const u32 c = n > 128 ? static_cast<u32>(s * s * s * s * 128.0f) : 0;
    w->aul_Color[n] = Argb(a, c, c, c);
  }
  return w;
}

void TEX_WaterDrops(TEX_tdst_Procedural* instance) {
  auto* w = static_cast<Water*>(instance->p_KindObject);
  if (!w) return;
  const u32 W = w->ul_Width, H = w->ul_Height;
  w->ul_Counter++;
  w->l_Rand = plat::Rand() % 100;
  // The push swings between -200 and 200, repeating about every 31 calls, and is shared by the
  // four drops of a call.
  const i32 o = static_cast<i32>(std::sin(static_cast<float>(w->ul_Counter) * 0.2f) * 200.0f);
  auto drop = [&](u32 x, u32 y) {
    // Both fields get the same push, so the difference between the older and newer heights stays
    // as it was.
    for (i16* b : w->pw_Buffer) {
      b[(y + 1) * W + x] = static_cast<i16>(b[(y + 1) * W + x] + o);
      b[(y + 1) * W + x + 1] = static_cast<i16>(b[(y + 1) * W + x + 1] + o);
      b[(y + 2) * W + x] = static_cast<i16>(b[(y + 2) * W + x] + o);
      b[(y + 2) * W + x + 1] = static_cast<i16>(b[(y + 2) * W + x + 1] + o);
    }
  };
  for (int k = 0; k < 2; ++k) {
    // Creation refuses sides of 8 or less, so the modulus is never zero. x lies in 4..W-5, and the
    // 2 x 2 block a drop writes stays inside the field.
    const u32 x = static_cast<u32>(plat::Rand()) % (W - 8) + 4;
    const u32 y = static_cast<u32>(plat::Rand()) % (H - 8) + 4;
    drop(x, y);
  }
  for (int k = 0; k < 2; ++k) {
    // The two wandering drops turn by -0.245 to 0.25 radians, then move at most 1.98 cells.
    w->af_Heading[k] += static_cast<float>(50 - plat::Rand() % 100) / 200.0f;
    w->af_X[k] += std::sin(w->af_Heading[k]) * static_cast<float>(w->l_Rand) * 0.02f;
    w->af_Y[k] += std::cos(w->af_Heading[k]) * static_cast<float>(w->l_Rand) * 0.02f;
    // The position itself is never wrapped and may be negative. The unsigned cast brings it into
    // range: with W = 64, -1 becomes 63, which the limit below lowers to 56.
    u32 x = static_cast<u32>(static_cast<i32>(w->af_X[k])) % W;
    u32 y = static_cast<u32>(static_cast<i32>(w->af_Y[k])) % H;
    if (x > W - 8) x = W - 8;
    if (y > H - 8) y = H - 8;
    drop(x, y);
  }
}

i32 TEX_WaterUpdate(TEX_tdst_Procedural* instance) {
  auto* w = static_cast<Water*>(instance->p_KindObject);
  if (!w) return 0;
  const u32 W = w->ul_Width, H = w->ul_Height, cells = W * H;
  i16* S = w->pw_Buffer[w->uc_Source];
  i16* D = w->pw_Buffer[w->uc_Source ^ 1];
  for (i16* b : w->pw_Buffer) {
    std::memset(b, 0, W * sizeof(i16));
    std::memset(b + (H - 1) * W, 0, W * sizeof(i16));
  }
  for (u32 y = 1; y + 1 < H; ++y) {
    for (u32 x = 1; x + 1 < W; ++x) {
      const u32 c = y * W + x;
      // D still holds the step before S, and each cell is overwritten only after its old value is
      // read. With four neighbours of 400 and an old height of 0, v is 800, and the damping takes
      // 3, leaving 797.
      i32 v = ((S[c - 1] + S[c + 1] + S[c - W] + S[c + W]) >> 1) - D[c];
      v -= v >> 8;
      // The limit leaves room in 16 bits for the drops added before the next step.
      if (v < -8192) v = -8192;
      if (v > 8192) v = 8192;
      D[c] = static_cast<i16>(v);
    }
    // Clearing the next row's first cell now means that row reads a zero left neighbour.
    for (i16* b : w->pw_Buffer) {
      b[y * W + W - 1] = 0;
      b[(y + 1) * W] = 0;
    }
  }
  // A further loss of about 1/64: 640 becomes 630. The shift rounds down, so small negative
  // heights reach 0 while positive ones below 64 stay.
  for (i16* b : w->pw_Buffer)
    for (u32 c = 0; c < cells; ++c) b[c] = static_cast<i16>(b[c] - (b[c] >> 6));
  w->uc_Source ^= 1;
  if (const u32 n = CellsToWrite(instance, W, H)) {
    for (u32 c = 0; c < n; ++c) {
      const i32 next = c + 1 < cells ? S[c + 1] : 0;
      // A fall of 2048 to the right gives 32, hence colour 160. Steeper slopes wrap in 8 bits, so
      // the index stays within the table. S is the field just read, one step behind D.
      const i8 slope = static_cast<i8>((S[c] - next) >> 6);
      instance->pul_Pixels[c] = w->aul_Color[static_cast<u8>(128 + slope)];
    }
  }
  return 1;
}

// ---------------------------------------------------------------------------
// Fire.

void* TEX_FireCreate(const u8*, u32, u16 width, u16 height) {
  const u64 cells = static_cast<u64>(width) * height;
  const u64 bytes = sizeof(Fire) + cells * 2;
  auto* f = static_cast<Fire*>(MEM_AllocZeroed(static_cast<u32>(bytes)));
  f->puc_Buffer[0] = reinterpret_cast<u8*>(f + 1);
  f->puc_Buffer[1] = f->puc_Buffer[0] + cells;
  f->ul_Width = width;
  f->ul_Height = height;
  // Heat climbs from black to yellow, then white, holds, and fades to zero at 255. Heat 100, for
  // example, has blue 4 * 36 = 144.
  for (u32 n = 0; n < 256; ++n) {
    if (n < 64) {
      f->aul_Color[n] = Argb(4 * n, 4 * n, 4 * n, 0);
    } else if (n < 128) {
      f->aul_Color[n] = Argb(255, 255, 255, 4 * (n - 64));
    } else if (n < 192) {
      f->aul_Color[n] = 0xFFFFFFFFu;
    } else {
      const u32 v = 4 * (255 - n);
      f->aul_Color[n] = Argb(v, v, v, v);
    }
  }
  return f;
}

i32 TEX_FireUpdate(TEX_tdst_Procedural* instance) {
  auto* f = static_cast<Fire*>(instance->p_KindObject);
  if (!f) return 0;
  const u32 W = f->ul_Width, H = f->ul_Height;
  u8* B = f->puc_Buffer[f->uc_Source];
  u8* A = f->puc_Buffer[f->uc_Source ^ 1];
  // The last y is H-4, so the write two rows further on lands in row H-2 at most. Fields under 5
  // high or 3 wide are left unchanged.
  for (u32 y = 1; y + 4 <= H; ++y) {
    for (u32 x = 1; x + 1 < W; ++x) {
      const u32 c = y * W + x;
      // Four neighbours of 200 average 200; the loss of a sixteenth stores 188 two rows on.
      const u32 heat = (B[c - 1] + B[c + 1] + B[c - W] + B[c + W]) >> 2;
      A[c + 2 * W] = static_cast<u8>(heat - (heat >> 4));
    }
  }
  f->uc_Source ^= 1;
  if (const u32 n = CellsToWrite(instance, W, H))
    for (u32 c = 0; c < n; ++c) instance->pul_Pixels[c] = f->aul_Color[B[c]];
  return 1;
}

// The target must hold targetWidth * targetHeight pixels; a null pointer or zero size writes
// nothing.
void TEX_ScaleNearest(u32* target, u32 targetWidth, u32 targetHeight, const u32* source, u32 sourceWidth,
                      u32 sourceHeight) {
  if (!target || !source || !targetWidth || !targetHeight || !sourceWidth || !sourceHeight) return;
  // Going from 2 to 4 pixels the step is 0.5, which picks source columns 0, 0, 1, 1.
  const float stepX = static_cast<float>(sourceWidth) / static_cast<float>(targetWidth);
  const float stepY = static_cast<float>(sourceHeight) / static_cast<float>(targetHeight);
  float fy = 0.0f;
  for (u32 y = 0; y < targetHeight; ++y, fy += stepY) {
    u32 sy = static_cast<u32>(fy);
    // Rounding errors add up in fy and could reach the row past the end.
    if (sy >= sourceHeight) sy = sourceHeight - 1;
    const u32* row = source + static_cast<u64>(sy) * sourceWidth;
    float fx = 0.0f;
    for (u32 x = 0; x < targetWidth; ++x, fx += stepX) {
      u32 sx = static_cast<u32>(fx);
      if (sx >= sourceWidth) sx = sourceWidth - 1;
      *target++ = row[sx];
    }
  }
}
