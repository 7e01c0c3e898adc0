// Materials: creation from material files (every version, plain files and
// stream mode), empty creation, copies, reference counting, release, and the
// information word a single material derives from its layers.
#include <bit>
#include <cstring>

#include "base/loader/loa_read.h"
#include "gfx/gro/gro_reader.h"
#include "base/loader/loader.h"
#include "base/log/log.h"
#include "base/memory/allocator.h"
#include "gfx/color/color.h"
#include "gfx/mat/mat.h"
#include "gfx/tex/tex.h"

namespace {

constexpr u32 kLayerEnd = 0xFFFFFFFFu;

GRO_tdst_MaterialLayer* NextLayer(GRO_tdst_MaterialLayer* layer) {
  return layer->pst_Next.word() == kLayerEnd ? nullptr : layer->pst_Next.get();
}
GRO_tdst_MaterialLayer* FirstLayer(GRO_tdst_SingleMaterial* m) {
  return m->pst_FirstLayer.word() == kLayerEnd ? nullptr : m->pst_FirstLayer.get();
}

using Reader = GRO_tdst_BodyReader;

u8* BodyEnd(u8* cursor) {
  // The loaded length counts 8 bytes that are not part of the body: a length of 64 puts the end 56
  // bytes after the cursor. A length under 8 gives an empty body instead of wrapping around.
  const u32 length = GRO_gul_LoadedFileLength >= 8 ? GRO_gul_LoadedFileLength - 8 : 0;
  return cursor + length;
}

void FreeLayers(GRO_tdst_SingleMaterial* m, bool releaseTextures) {
  for (GRO_tdst_MaterialLayer* l = FirstLayer(m); l;) {
    // The link is read before its layer is freed. The head is cleared at the end, so the material
    // is left with an empty chain.
    GRO_tdst_MaterialLayer* next = NextLayer(l);
    if (releaseTextures && l->w_Texture >= 0) TEX_ReleaseTexture(l->w_Texture);
    MEM_Free(l);
    l = next;
  }
  m->pst_FirstLayer = nullptr;
}

GRO_tdst_MaterialLayer* NewLayer() {
  // Throws when there is no memory. The zero fill leaves pst_Next null, so a chain is properly
  // ended at each moment while it is being built.
  return static_cast<GRO_tdst_MaterialLayer*>(
      std::memset(Allocator::MallocOrThrow(MEM_GetDefaultAllocator(), sizeof(GRO_tdst_MaterialLayer)), 0,
                  sizeof(GRO_tdst_MaterialLayer)));
}

// The version upgrades of one layer and its texture reference.
void FinishLayer(GRO_tdst_MaterialLayer* l, const GRO_tdst_SingleMaterial* m, u32 version, u32 textureKey) {
  if (version <= 4) {
    // Old files keep the blend mode in bits 16-19 and the colour source in bits 12-15. Modes above
    // 2 move down by one, so 2 and 3 both become 2, and source 9 becomes 7. Flags 0x00039000 give
    // mode 2 and source 7, stored as 0x0002E000 with the source now in bits 13-15.
    u32 n = (l->ul_Flags >> 16) & 0xF;
    if (n > 2) n -= 1;
    const u32 v = (l->ul_Flags >> 12) & 0xF;
    const u32 source = v == 9 ? 7 : (v & 7);
    l->ul_Flags = (l->ul_Flags & ~0x000FF000u) | (n << 16) | (source << 13);
  }
  if (version <= 5) {
    // Bits 24-29 of the flags, times 4, are scaled up towards the full byte range and put in the
    // top byte of ul_Flags2. Flags 0x20000000 give 128, scaled to 129.52 and cut to 129. The
    // upgrade above changes bits 12-19 alone, so it doesn't disturb these.
    const u32 high = static_cast<u32>(static_cast<float>((l->ul_Flags >> 22) & 0xFC) * 1.0119047f);
    l->ul_Flags2 = (l->ul_Flags2 & 0x00FFFFFFu) | ((high & 0xFF) << 24);
  }
  // Copies the material's flag into each layer, so ul_MatFlags has to be read before the layers
  // are.
  if (m->ul_MatFlags & 0x40) l->ul_Flags |= 0x200;
  // Layers naming the same key share one texture entry. Each layer takes its own reference,
  // whether the entry was found or added, and FreeLayers gives it back.
  const TEX_tdst_Texture* t = TEX_FindTextureByKey(textureKey);
  l->w_Texture = t ? t->w_Index : TEX_AddTexture(textureKey);
  TEX_AddTextureRef(l->w_Texture);
}

GRO_tdst_MultiMaterial* NewMulti(i32 type) {
  auto* m = static_cast<GRO_tdst_MultiMaterial*>(MEM_AllocZeroed(sizeof(GRO_tdst_MultiMaterial)));
  GRO_Init(&m->st_Header, type);
  return m;
}

}  // namespace

// Gathers bits from the layers into one word and also changes the layers, through the U word
// below. For a single layer with flags 0x00322000 and no 0x40 in the material, the blend mode
// gives 0xC0, colour source 1 gives 0x22 and coordinate source 3 gives 0x20: together 0xE2.
void GRO_SingleMaterialComputeInfo(GRO_tdst_SingleMaterial* m) {
  GRO_tdst_MaterialLayer* l = FirstLayer(m);
  if (!l) {
    m->ul_Info = 16;
    return;
  }
  u32 info = (m->ul_MatFlags & 0x40) ? 0x600 : 0;
  // Only the first layer's blend mode and 0x40 flag count here, so this stands before the loop.
  if (l->ul_Flags & (0xF0000u | 0x40u)) info |= 0xC0;
  for (; l; l = NextLayer(l)) {
    const u32 f = l->ul_Flags;
    // When both words hold the bits of 1.0f, or either is zero, the U word becomes 0. With both at
    // 0x3F800000, U turns to 0 and V keeps its value.
    if ((std::bit_cast<float>(l->ul_UVWordU) == 1.0f && l->ul_UVWordV == l->ul_UVWordU) || l->ul_UVWordU == 0 ||
        l->ul_UVWordV == 0)
      l->ul_UVWordU = 0;
    switch ((f >> 13) & 7) {
      case 1: info |= 0x22; break;
      case 2: info |= 0x04; break;
      case 3: info |= 0x10; break;
      case 4: info |= 0x08; break;
      case 7: break;
      default: info |= 0x01; break;
    }
    const u32 blend = (f >> 16) & 0xF;
    if (blend <= 1 && !(f & 0x400)) info |= 0x10;
    if ((f & 0x10) && !(f & 0x400)) info |= 0x10;
    const u32 uv = (f >> 20) & 0xF;
    if (uv == 3 || uv == 4) info |= 0x20;
    if (f & 0x08) info |= 0x100;
  }
  m->ul_Info = info;
}

GRO_tdst_SingleMaterial* GRO_SingleMaterialCreate() {
  auto* m = static_cast<GRO_tdst_SingleMaterial*>(MEM_AllocZeroed(sizeof(GRO_tdst_SingleMaterial)));
  GRO_Init(&m->st_Header, GRO_Cl_SingleMaterial);
  GRO_SingleMaterialComputeInfo(m);
  return m;
}

// Reads the fixed fields and then the layer records, in file order. On success the cursor moves
// past what was read; on truncation it stays where it was and the result is null.
GRO_tdst_Object* GRO_SingleMaterialCreateFromData(GRO_tdst_Object* header, u8** cursor, WOR_tdst_World*,
                                                  u32 version) {
  Reader r{*cursor, BodyEnd(*cursor)};
  const bool stream = LOA_IsSpeedMode();
  auto* m = static_cast<GRO_tdst_SingleMaterial*>(MEM_AllocZeroed(sizeof(GRO_tdst_SingleMaterial)));
  GRO_Init(&m->st_Header, GRO_GetTypeOf(header) >= 0 ? GRO_GetTypeOf(header) : GRO_Cl_SingleMaterial);
  // Stream mode data lacks the bytes that plain files have here and before the flags, so skipping
  // them there would shift each later field.
  if (!stream) r.Skip(8);
  m->ul_Color = r.U32();
  if (version <= 3) m->ul_Color = COLOR_Blend(0, m->ul_Color, 0.5f);
  if (!stream) r.Skip(8);
  m->ul_MatFlags = r.U32();
  // The word is read first so that the reader moves on, then replaced. The value 26 has bit 0x40
  // clear, so layers of these files don't get 0x200 in FinishLayer.
  if (version <= 1) m->ul_MatFlags = 26;
  // Nonzero means a layer record follows. Each record starts with the same kind of marker for the
  // one after it.
  u32 marker = r.U32();
  // This value is overwritten by GRO_SingleMaterialComputeInfo at the end; the read keeps the
  // reader in step.
  m->ul_Info = r.U32();
  if (!stream && (version >= 2 || (version == 1 && GRO_gul_LoadedFileLength == 64))) r.Skip(4);

  // Points at the link to fill next, so layers are appended in file order without walking the
  // chain.
  P32<GRO_tdst_MaterialLayer>* link = &m->pst_FirstLayer;
  try {
    // Each record takes at least 22 bytes, so the chain ends with the file.
    while (marker && r.ok) {
      const u32 next = r.U16();
      const u16 alpha = r.U16();
      const u32 flags = r.U32();
      const u32 wordU = r.U32();
      const u32 wordV = r.U32();
      const u32 flags2 = version >= 3 ? (r.U32() & ~0xF0000u) : 0;
      const u32 key = r.U32();
      // Checked once the whole record is read, so no layer is made from half a record.
      if (!r.ok) break;
      GRO_tdst_MaterialLayer* l = NewLayer();
      l->w_Texture = -1;
      l->uw_Level = alpha;
      l->ul_Flags = flags;
      l->ul_UVWordU = wordU;
      l->ul_UVWordV = wordV;
      l->ul_Flags2 = flags2;
      FinishLayer(l, m, version, key);
      *link = l;
      link = &l->pst_Next;
      marker = next;
    }
  } catch (...) {
    // Layers linked so far own texture references, which must go back before the material is freed
    // and the exception passed on.
    FreeLayers(m, true);
    MEM_Free(m);
    throw;
  }
  if (!r.ok) {
    LOG_Printf("[Error] GRO_SingleMaterialCreateFromData() - material file is truncated\n");
    FreeLayers(m, true);
    MEM_Free(m);
    return nullptr;
  }
  *cursor = r.p;
  GRO_SingleMaterialComputeInfo(m);
  return &m->st_Header;
}

GRO_tdst_SingleMaterial* GRO_SingleMaterialCopy(GRO_tdst_SingleMaterial* source) {
  auto* copy = static_cast<GRO_tdst_SingleMaterial*>(MEM_AllocZeroed(sizeof(GRO_tdst_SingleMaterial)));
  GRO_Init(&copy->st_Header, GRO_Cl_SingleMaterial);
  copy->ul_Color = source->ul_Color;
  copy->ul_MatFlags = source->ul_MatFlags;
  copy->ul_Info = source->ul_Info;
  P32<GRO_tdst_MaterialLayer>* link = &copy->pst_FirstLayer;
  for (GRO_tdst_MaterialLayer* l = FirstLayer(source); l; l = NextLayer(l)) {
    // Each layer is duplicated, so the copy shares textures with the source but no layer memory,
    // and either can be released first.
    GRO_tdst_MaterialLayer* c = NewLayer();
    *c = *l;
    // The copied link still names the source's chain. Clearing it ends the new chain here until
    // the next copy is attached.
    c->pst_Next = nullptr;
    TEX_AddTextureRef(c->w_Texture);
    *link = c;
    link = &c->pst_Next;
  }
  return copy;
}

i32 GRO_SingleMaterialRelease(GRO_tdst_Object* object) {
  if (GRO_GetTypeOf(object) != GRO_Cl_SingleMaterial) return 0;
  // Returns the references left. A count of 3 is stored as 2 and returned; a count of 1 goes on to
  // free the material and gives 0.
  if (object->l_RefCount-- > 1) return object->l_RefCount;
  FreeLayers(reinterpret_cast<GRO_tdst_SingleMaterial*>(object), true);
  LOA_DeleteAddress(object);
  MEM_Free(object);
  return 0;
}

// ---------------------------------------------------------------------------
// Multi-materials.

void GRO_MultiMaterialSetCount(GRO_tdst_MultiMaterial* multi, i32 count) {
  if (GRO_GetTypeOf(&multi->st_Header) != GRO_Cl_MultiMaterial) return;
  // A count outside 0 to 255 becomes 0, which leaves the material with no table. Slots start out
  // zeroed, at 4 bytes each.
  if (count > 255 || count < 0) count = 0;
  multi->l_NbSubMaterials = count;
  multi->dpst_SubMaterial =
      count ? static_cast<P32<GRO_tdst_SingleMaterial>*>(MEM_AllocZeroed(static_cast<u32>(count) * 4)) : nullptr;
}

GRO_tdst_Object* GRO_MultiMaterialCreateFromData(GRO_tdst_Object* header, u8** cursor, WOR_tdst_World* world,
                                                 u32) {
  // Set before the sub-material requests are made below.
  GRO_gpst_LoadingWorld = world;
  Reader r{*cursor, BodyEnd(*cursor)};
  const i32 type = GRO_GetTypeOf(header);
  GRO_tdst_MultiMaterial* multi = NewMulti(type >= 0 ? type : GRO_Cl_MultiMaterial);
  const u32 count = r.U32();
  // The keys must lie in the file before any slot is made.
  if (!r.ok || (count <= 255 && !r.Need(static_cast<u64>(count) * 4))) {
    LOG_Printf("[Error] GRO_MultiMaterialCreateFromData() - material file is truncated\n");
    MEM_Free(multi);
    return nullptr;
  }
  // A count above 255 got past the check without its keys being measured; it turns into 0 slots
  // here, so no key is read for it.
  GRO_MultiMaterialSetCount(multi, static_cast<i32>(count));
  P32<GRO_tdst_SingleMaterial>* slots = multi->dpst_SubMaterial.get();
  for (i32 i = 0; i < multi->l_NbSubMaterials; ++i) {
    const u32 key = r.U32();
    // A key of all ones leaves the slot empty. For other keys the loader is given the address of
    // the slot itself.
    if (key == 0xFFFFFFFFu) continue;
    LOA_AddRequest(key, reinterpret_cast<P32<void>*>(&slots[i]), GRO_Load, 1);
  }
  *cursor = r.p;
  return &multi->st_Header;
}

GRO_tdst_MultiMaterial* GRO_MultiMaterialCreateEmpty() { return NewMulti(GRO_Cl_MultiMaterial); }

GRO_tdst_MultiMaterial* GRO_MultiMaterialCreate() {
  GRO_tdst_MultiMaterial* multi = NewMulti(GRO_Cl_MultiMaterial);
  GRO_MultiMaterialSetCount(multi, 1);
  return multi;
}

// Takes a reference on the sub-materials as well as on the multi-material.
// GRO_MultiMaterialRelease gives both back on each call, not just on the last one, which keeps the
// two sets of counts in step.
GRO_tdst_Object* GRO_MultiMaterialAddRef(GRO_tdst_Object* object) {
  auto* multi = reinterpret_cast<GRO_tdst_MultiMaterial*>(object);
  P32<GRO_tdst_SingleMaterial>* subs = multi->dpst_SubMaterial.get();
  {
    GRO_MultiMaterialWalk walk(object);
    for (i32 i = 0; walk.Entered() && subs && i < multi->l_NbSubMaterials; ++i)
      if (GRO_MultiMaterialWalk::Follow(subs[i])) GRO_AddRefObject(&subs[i]->st_Header);
  }
  object->l_RefCount++;
  return object;
}

i32 GRO_MultiMaterialRelease(GRO_tdst_Object* object) {
  if (GRO_GetTypeOf(object) != GRO_Cl_MultiMaterial) return 0;
  auto* multi = reinterpret_cast<GRO_tdst_MultiMaterial*>(object);
  P32<GRO_tdst_SingleMaterial>* subs = multi->dpst_SubMaterial.get();
  {
    GRO_MultiMaterialWalk walk(object);
    // If the walk isn't entered the sub-materials are left alone, but the object's own count still
    // goes down.
    for (i32 i = 0; walk.Entered() && subs && i < multi->l_NbSubMaterials; ++i)
      if (GRO_MultiMaterialWalk::Follow(subs[i])) GRO_Release(&subs[i]->st_Header);
  }
  if (object->l_RefCount-- > 1) return object->l_RefCount;
  // The table goes with the last reference, after the loop above has used it.
  MEM_Free(subs);
  multi->dpst_SubMaterial = nullptr;
  multi->l_NbSubMaterials = 0;
  LOA_DeleteAddress(object);
  MEM_Free(object);
  return 0;
}
