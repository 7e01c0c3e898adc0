// The global texture list: registration by key, reference counting, the
// pending lists of the next upload, descriptors and private palette copies.
#include <cstring>

#include "base/log/log.h"
#include "base/memory/allocator.h"
#include "gfx/gdi/gdi.h"
#include "gfx/gro/gro.h"
#include "gfx/tex/tex.h"
#include "gfx/tex/tex_file.h"

// Keeps two fixed tables, textures and palettes, whose rows are named by slot and found by key.
// Registration takes a free row and, unless it is private, queues it on a pending list sorted by
// key; marking the row as on the device takes it off that list. References are counted inside the
// row's flag word, and dropping the last one unloads the row and frees its slot. A palettized
// texture also holds references on its palette and on a base texture, so releasing it releases
// those too. TEX_InitList must run before a registration, because the add functions use the tables
// without a null check.
TEX_tdst_List TEX_gst_GlobalTexList = {};

namespace {

TEX_tdst_List& L() { return TEX_gst_GlobalTexList; }

void* AllocZero(u32 size) {
  void* p = Allocator::MallocOrThrow(MEM_GetDefaultAllocator(), size ? size : 1);
  std::memset(p, 0, size);
  return p;
}

const char kListSource[] = "Libraries\\DerirevOZ\\Sources\\TEXture\\TEXlist";
const char kTooMany[] = "Too many referenced textures, check your multi-materials for unused textures";

// Reads the first four bytes of the listed row, so ul_Key has to stay the first member of both the
// texture and the palette row.
u32 ItemKey(LST_tdst_Node* node) { return *static_cast<u32*>(LST_p_Item(node)); }

// A new item goes before the first item with a larger key.
i32 CompareKeys(LST_tdst_Node* newNode, LST_tdst_Node* existing) {
  // Equal keys give 1, so a row goes after those already queued with the same key.
  return ItemKey(newNode) < ItemKey(existing) ? -1 : 1;
}

// The count sits in the low bits of the flag word. Adding to the whole word and masking the result
// keeps a carry out of the state flags.
void IncRef(u32& refFlags) { refFlags = (refFlags & ~TEX_Cul_RefMask) | ((refFlags + 1) & TEX_Cul_RefMask); }
// From a count of 0 this would wrap to the largest count, which is why both release functions
// return early when the count is 0.
void DecRef(u32& refFlags) { refFlags = (refFlags & ~TEX_Cul_RefMask) | ((refFlags - 1) & TEX_Cul_RefMask); }

// Descriptor records by key, kept for the life of the process.
struct DescriptorNode {
  u32 ul_Key;
  TEX_tdst_Descriptor* pst_Descriptor;
  DescriptorNode* pst_Next;
};
DescriptorNode* g_descriptors = nullptr;

// Copies the bytes because file data need not be aligned for a u32 read.
u32 Word(const u8* p) {
  u32 v;
  std::memcpy(&v, p, 4);
  return v;
}

GDI_tdst_DisplayData* Display() { return GDI_gpst_CurrentDisplayData; }

}  // namespace

// Zeroed rows carry no TEX_Cul_InUse flag, so the tables start empty with slot 0 as the first free
// one. Tables from an earlier call are overwritten without being freed, so TEX_CloseList has to
// come between two calls.
void TEX_InitList() {
  TEX_tdst_List& l = L();
  std::memset(static_cast<void*>(&l), 0, sizeof l);
  l.dst_Texture = static_cast<TEX_tdst_Texture*>(AllocZero(TEX_Cl_MaxTextures * sizeof(TEX_tdst_Texture)));
  l.dst_Palette = static_cast<TEX_tdst_Palette*>(AllocZero(TEX_Cl_MaxPalettes * sizeof(TEX_tdst_Palette)));
  l.l_NumberMaxOfTextures = TEX_Cl_MaxTextures;
  l.l_NumberMaxOfPalettes = TEX_Cl_MaxPalettes;
  LST_Init(&l.st_PendingTextures, CompareKeys);
  LST_Init(&l.st_PendingPalettes, CompareKeys);
}

void TEX_CloseList() {
  TEX_tdst_List& l = L();
  // The animation records name rows of this list by slot.
  TEX_CloseAnimated();
  LST_Clear(&l.st_PendingTextures);
  LST_Clear(&l.st_PendingPalettes);
  MEM_Free(l.dst_Texture);
  if (l.dst_Palette) {
    // The colour buffers are reachable only through the rows, so they go before the table does.
    for (i32 i = 0; i < l.l_NumberMaxOfPalettes; ++i) {
      TEX_tdst_Palette& p = l.dst_Palette[i];
      if ((p.ul_RefFlags & TEX_Cul_InUse) && p.pul_Colors) MEM_Free(p.pul_Colors.get());
    }
  }
  MEM_Free(l.dst_Palette);
  // Clearing the table pointers makes later lookups by slot or key return null instead of reading
  // freed rows.
  std::memset(static_cast<void*>(&l), 0, sizeof l);
}

// Returns the slot for a key, or -1 for the key 0xFFFFFFFF. A shared request reuses the row that
// already has the key; a private one takes a new row even for a known key and is not queued for
// upload. No reference is taken here, so the caller adds its own.
i16 TEX_AddTexture(u32 key, u8 b_Private) {
  TEX_tdst_List& l = L();
  if (key == 0xFFFFFFFFu) return -1;
  if (!(l.l_NumberOfTextures < l.l_NumberMaxOfTextures)) {
    ERR_AssertFailed(1, kListSource, 218,
                     "(TEX_gst_GlobalTexList.l_NumberOfTextures < TEX_gst_GlobalTexList.l_NumberMaxOfTextures)",
                     kTooMany, nullptr, 1);
  }
  if (!b_Private) {
    // Set even when the key is already registered, so the flag reports a shared request and not
    // necessarily a new row.
    l.c_Changed = 1;
    if (TEX_tdst_Texture* t = TEX_FindTextureByKey(key)) return t->w_Index;
  }
  i32 slot = l.l_FirstFreeTexture;
  l.l_NumberOfTextures++;
  for (i32 i = slot + 1; i < l.l_NumberMaxOfTextures; ++i) {
    if (!(l.dst_Texture[i].ul_RefFlags & TEX_Cul_InUse)) {
      l.l_FirstFreeTexture = i;
      break;
    }
  }
  TEX_tdst_Texture& t = l.dst_Texture[slot];
  // A reused row still holds its former owner's base, palette and flags, so it is wiped before the
  // new key goes in.
  std::memset(static_cast<void*>(&t), 0, sizeof t);
  t.ul_Key = key;
  t.w_Index = static_cast<i16>(slot);
  t.ul_RefFlags = TEX_Cul_InUse;
  if (!b_Private) LST_Insert(&l.st_PendingTextures, &t);
  return static_cast<i16>(slot);
}

// Works as TEX_AddTexture does, on the palette table, but leaves c_Changed alone.
i16 TEX_AddPalette(u32 key, u8 b_Private) {
  TEX_tdst_List& l = L();
  if (key == 0xFFFFFFFFu) return -1;
  if (!(l.l_NumberOfPalettes < l.l_NumberMaxOfPalettes)) {
    ERR_AssertFailed(1, kListSource, 506,
                     "(TEX_gst_GlobalTexList.l_NumberOfPalettes < TEX_gst_GlobalTexList.l_NumberMaxOfPalettes)",
                     kTooMany, nullptr, 1);
  }
  if (!b_Private) {
    if (TEX_tdst_Palette* p = TEX_FindPaletteByKey(key)) return p->w_Index;
  }
  i32 slot = l.l_FirstFreePalette;
  l.l_NumberOfPalettes++;
  for (i32 i = slot + 1; i < l.l_NumberMaxOfPalettes; ++i) {
    if (!(l.dst_Palette[i].ul_RefFlags & TEX_Cul_InUse)) {
      l.l_FirstFreePalette = i;
      break;
    }
  }
  TEX_tdst_Palette& p = l.dst_Palette[slot];
  std::memset(static_cast<void*>(&p), 0, sizeof p);
  p.ul_Key = key;
  p.w_Index = static_cast<i16>(slot);
  p.ul_RefFlags = TEX_Cul_InUse;
  if (!b_Private) LST_Insert(&l.st_PendingPalettes, &p);
  return static_cast<i16>(slot);
}

// Registration sets w_Index to the row number, so the direct check normally answers. The scan
// covers a row that carries this index at another position. Null comes back for a negative, too
// large or unused slot, and callers rely on that to ignore bad slots.
TEX_tdst_Texture* TEX_GetTexture(i16 slot) {
  TEX_tdst_List& l = L();
  if (slot < 0 || slot >= l.l_NumberMaxOfTextures || !l.dst_Texture) return nullptr;
  TEX_tdst_Texture& t = l.dst_Texture[slot];
  if (t.w_Index == slot && (t.ul_RefFlags & TEX_Cul_InUse)) return &t;
  for (i32 i = 0; i < l.l_NumberMaxOfTextures; ++i) {
    TEX_tdst_Texture& r = l.dst_Texture[i];
    if (r.w_Index == slot && (r.ul_RefFlags & TEX_Cul_InUse)) return &r;
  }
  return nullptr;
}

TEX_tdst_Palette* TEX_GetPalette(i16 slot) {
  TEX_tdst_List& l = L();
  if (slot < 0 || slot >= l.l_NumberMaxOfPalettes || !l.dst_Palette) return nullptr;
  TEX_tdst_Palette& p = l.dst_Palette[slot];
  if (p.w_Index == slot && (p.ul_RefFlags & TEX_Cul_InUse)) return &p;
  for (i32 i = 0; i < l.l_NumberMaxOfPalettes; ++i) {
    TEX_tdst_Palette& r = l.dst_Palette[i];
    if (r.w_Index == slot && (r.ul_RefFlags & TEX_Cul_InUse)) return &r;
  }
  return nullptr;
}

// Linear scan in slot order. Private copies keep the key of their source, so several rows can
// match and the lowest slot wins.
TEX_tdst_Texture* TEX_FindTextureByKey(u32 key) {
  TEX_tdst_List& l = L();
  if (!l.dst_Texture) return nullptr;
  for (i32 i = 0; i < l.l_NumberMaxOfTextures; ++i) {
    TEX_tdst_Texture& t = l.dst_Texture[i];
    if ((t.ul_RefFlags & TEX_Cul_InUse) && t.ul_Key == key) return &t;
  }
  return nullptr;
}

TEX_tdst_Palette* TEX_FindPaletteByKey(u32 key) {
  TEX_tdst_List& l = L();
  if (!l.dst_Palette) return nullptr;
  for (i32 i = 0; i < l.l_NumberMaxOfPalettes; ++i) {
    TEX_tdst_Palette& p = l.dst_Palette[i];
    if ((p.ul_RefFlags & TEX_Cul_InUse) && p.ul_Key == key) return &p;
  }
  return nullptr;
}

void TEX_AddTextureRef(i16 slot) {
  if (TEX_tdst_Texture* t = TEX_GetTexture(slot)) IncRef(t->ul_RefFlags);
}

// The reference goes to the base, not to the texture. Both slots are checked before anything
// changes. A former base is not released, so this is meant for a row whose base is not yet set.
// With slot equal to base the texture holds a reference on itself, which TEX_ReleaseTexture
// handles specially.
void TEX_SetBaseTexture(i16 slot, i16 base) {
  TEX_tdst_Texture* t = TEX_GetTexture(slot);
  TEX_tdst_Texture* b = TEX_GetTexture(base);
  if (!t || !b) return;
  t->w_Base = base;
  IncRef(b->ul_RefFlags);
}

void TEX_SetTexturePalette(i16 slot, i16 palette) {
  TEX_tdst_Texture* t = TEX_GetTexture(slot);
  TEX_tdst_Palette* p = TEX_GetPalette(palette);
  if (!t || !p) return;
  t->w_Palette = palette;
  IncRef(p->ul_RefFlags);
}

// Drops one reference and takes the row down when no outside reference is left. The palette and
// base are released in turn, the base through a recursive call.
void TEX_ReleaseTexture(i16 slot) {
  TEX_tdst_List& l = L();
  TEX_tdst_Texture* t = TEX_GetTexture(slot);
  if (!t || TEX_RefCount(t->ul_RefFlags) == 0) return;
  DecRef(t->ul_RefFlags);
  u32 count = TEX_RefCount(t->ul_RefFlags);
  if (count > 0) {
    // A palettized texture that is its own base keeps one reference on itself, so a count of 1
    // means no other user. Example: one user plus itself is 2; the user's release makes it 1 and
    // the teardown goes ahead.
    bool ownLast = (t->uw_Flags & TEX_Cuw_Palettized) && count == 1 && t->w_Base == t->w_Index;
    if (!ownLast) return;
  }
  i16 index = t->w_Index;
  if (index < l.l_FirstFreeTexture) l.l_FirstFreeTexture = index;
  if (t->ul_RefFlags & TEX_Cul_OnDevice) {
    GDI_tdst_DisplayData* dd = Display();
    if (dd && dd->st_Driver.UnloadTexture) dd->st_Driver.UnloadTexture(dd, index);
  } else {
    LST_Remove(&l.st_PendingTextures, t);
  }
  // Cleared before the recursion below, so a texture that is its own base is not unloaded from the
  // driver a second time.
  t->ul_RefFlags &= ~TEX_Cul_OnDevice;
  if (t->uw_Flags & TEX_Cuw_Animated) TEX_ReleaseAnimated(index);
  if (t->uw_Flags & TEX_Cuw_Palettized) {
    TEX_ReleasePalette(t->w_Palette);
    // Cleared before the recursive call, so that the inner pass on a self-based texture does not
    // release the palette and base again.
    t->uw_Flags &= static_cast<u16>(~TEX_Cuw_Palettized);
    // A texture that is its own base holds a reference on itself: raise
    // the used count so that the release below balances.
    if (t->w_Base == index) l.l_NumberOfTextures++;
    // For a self-based texture the inner call takes the count from 1 to 0 and lowers the used
    // count itself. With 10 textures in use, the count goes to 11, back to 10 in the inner call,
    // then to 9 below.
    TEX_ReleaseTexture(t->w_Base);
  }
  l.l_NumberOfTextures--;
  // Comes last because the recursive call finds the row through TEX_GetTexture, which needs this
  // flag.
  t->ul_RefFlags &= ~TEX_Cul_InUse;
}

void TEX_ReleasePalette(i16 slot) {
  TEX_tdst_List& l = L();
  TEX_tdst_Palette* p = TEX_GetPalette(slot);
  if (!p || TEX_RefCount(p->ul_RefFlags) == 0) return;
  u32 was = TEX_RefCount(p->ul_RefFlags);
  DecRef(p->ul_RefFlags);
  // Only the release that took the count from 1 to 0 goes on to free the row.
  if (was != 1) return;
  i16 index = p->w_Index;
  if (index < l.l_FirstFreePalette) l.l_FirstFreePalette = index;
  if (p->ul_RefFlags & TEX_Cul_OnDevice) {
    GDI_tdst_DisplayData* dd = Display();
    if (dd && dd->st_Driver.UnloadPalette) dd->st_Driver.UnloadPalette(dd, index);
  }
  if ((p->uw_Flags & TEX_Cuw_PalKeep) && p->pul_Colors) {
    MEM_Free(p->pul_Colors.get());
    p->pul_Colors = nullptr;
  }
  // A palette on the device has already left the pending list, through TEX_MarkPaletteOnDevice.
  if (!(p->ul_RefFlags & TEX_Cul_OnDevice)) LST_Remove(&l.st_PendingPalettes, p);
  p->ul_RefFlags &= ~TEX_Cul_InUse;
  l.l_NumberOfPalettes--;
}

void TEX_MarkTextureRead(i16 slot) {
  if (TEX_tdst_Texture* t = TEX_GetTexture(slot)) t->ul_RefFlags |= TEX_Cul_Read;
}
void TEX_MarkPaletteRead(i16 slot) {
  if (TEX_tdst_Palette* p = TEX_GetPalette(slot)) p->ul_RefFlags |= TEX_Cul_Read;
}
// Sets the flag and leaves the pending list together, since TEX_ReleaseTexture uses the flag to
// choose between unloading the texture and removing it from that list.
void TEX_MarkTextureOnDevice(i16 slot) {
  if (TEX_tdst_Texture* t = TEX_GetTexture(slot)) {
    t->ul_RefFlags |= TEX_Cul_OnDevice;
    LST_Remove(&L().st_PendingTextures, t);
  }
}
void TEX_MarkPaletteOnDevice(i16 slot) {
  if (TEX_tdst_Palette* p = TEX_GetPalette(slot)) {
    p->ul_RefFlags |= TEX_Cul_OnDevice;
    LST_Remove(&L().st_PendingPalettes, p);
  }
}

i32 TEX_IsTexture(i16 slot) { return TEX_GetTexture(slot) ? 1 : 0; }
u8 TEX_HasChanged() { return L().c_Changed; }
void TEX_ClearChanged() { L().c_Changed = 0; }

// The cursor holds the next slot to look at; start it at 0 or below. At the end it is set to the
// table size, so further calls keep returning null.
TEX_tdst_Texture* TEX_NextTexture(i16* cursor) {
  TEX_tdst_List& l = L();
  if (!l.dst_Texture) return nullptr;
  for (i32 i = *cursor < 0 ? 0 : *cursor; i < l.l_NumberMaxOfTextures; ++i) {
    if (l.dst_Texture[i].ul_RefFlags & TEX_Cul_InUse) {
      *cursor = static_cast<i16>(i + 1);
      return &l.dst_Texture[i];
    }
  }
  *cursor = static_cast<i16>(l.l_NumberMaxOfTextures);
  return nullptr;
}

// A null cursor starts at the head, and the end of the list sets it back to null, so one more call
// would start over. The step reads the current node's link, so that node must still be listed when
// the next one is asked for.
TEX_tdst_Texture* TEX_NextPendingTexture(LST_tdst_Node** cursor) {
  LST_tdst_Node* n = *cursor ? (*cursor)->pst_Next.get() : L().st_PendingTextures.pst_Head.get();
  *cursor = n;
  return n ? static_cast<TEX_tdst_Texture*>(LST_p_Item(n)) : nullptr;
}

TEX_tdst_Palette* TEX_NextPendingPalette(LST_tdst_Node** cursor) {
  LST_tdst_Node* n = *cursor ? (*cursor)->pst_Next.get() : L().st_PendingPalettes.pst_Head.get();
  *cursor = n;
  return n ? static_cast<TEX_tdst_Palette*>(LST_p_Item(n)) : nullptr;
}

// Size in bytes of the colour data. Without bit 0x40 it is 256 four-byte colours (1024), or 16
// (64) with bit 0x1; bit 0x40 adds 128 bytes to either.
u32 TEX_PaletteDataSize(const TEX_tdst_Palette* palette) {
  switch (palette->uw_Flags & 0x41) {
    case 0x40: return 1152;
    case 0x41: return 192;
    case 0x01: return 64;
    default: return 1024;
  }
}

// The descriptor is kept as a 32-bit word laid over w_Palette and the two bytes after it. A row
// therefore holds either a descriptor or a palette slot, never both, and setting one destroys the
// other.
TEX_tdst_Descriptor* TEX_GetTextureDescriptor(const TEX_tdst_Texture* texture) {
  u32 word;
  std::memcpy(&word, &texture->w_Palette, 4);
  return plat::WordToPtr<TEX_tdst_Descriptor>(word);
}

void TEX_SetTextureDescriptor(TEX_tdst_Texture* texture, TEX_tdst_Descriptor* descriptor) {
  u32 word = plat::PtrToWord(descriptor);
  std::memcpy(&texture->w_Palette, &word, 4);
}

namespace {
// The slot of a descriptor's texture key, registered when missing, with one
// more reference.
i16 DescriptorSlot(u32 key) {
  if (key == 0xFFFFFFFFu) return -1;
  TEX_tdst_Texture* t = TEX_FindTextureByKey(key);
  i16 slot = t ? t->w_Index : TEX_AddTexture(key, 0);
  TEX_AddTextureRef(slot);
  return slot;
}
}  // namespace

// Returns the one record kept for a key, creating it on first use. Later calls ignore the data
// passed in, so a record first made without data keeps its default values.
TEX_tdst_Descriptor* TEX_GetDescriptor(u32 key, const u8* data, u32 hasData) {
  for (DescriptorNode* n = g_descriptors; n; n = n->pst_Next) {
    if (n->ul_Key != key) continue;
    TEX_tdst_Descriptor* d = n->pst_Descriptor;
    // Looked up again on each call, since the texture may have been released and registered
    // elsewhere in the meantime. Each call also adds a reference to that texture.
    d->w_TextureSlot = DescriptorSlot(d->ul_TextureKey);
    if (GRO_tdst_DataBlock* block = d->pst_DataBlock.get()) {
      d->pst_DataBlock = nullptr;
      GRO_ReleaseDataBlock(block);
    }
    return d;
  }
  auto* d = static_cast<TEX_tdst_Descriptor*>(AllocZero(sizeof(TEX_tdst_Descriptor)));
  auto* node = static_cast<DescriptorNode*>(AllocZero(sizeof(DescriptorNode)));
  node->ul_Key = key;
  node->pst_Descriptor = d;
  node->pst_Next = g_descriptors;
  g_descriptors = node;
  if (!hasData || !data) {
    // Defaults for a record without file data. The texture key 0xFFFFFFFF and slot -1 mean no
    // texture, so nothing is registered or referenced.
    d->ul_Magic0 = 0xC0DE1999;
    d->ul_Magic1 = 0xC0DE2000;
    d->ul_TextureKey = 0xFFFFFFFFu;
    d->w_TextureSlot = -1;
    d->f_0 = 1.0f;
    d->ul_1 = 0;
    d->ul_2 = 0x80000000u;
    d->f_5 = 1.0f;
    d->f_6 = 1.2f;
    d->l_7 = -1;
    d->f_8 = 1.0f;
    d->ul_9 = 0;
    return d;
  }
  // Field by field; the data block word of the file is never taken.
  u32 words[16];
  // Reads 64 bytes without a size check, so the caller must pass at least that many.
  for (u32 i = 0; i < 16; ++i) words[i] = Word(data + 4 * i);
  d->ul_Magic0 = words[0];
  d->ul_Magic1 = words[1];
  d->ul_TextureKey = words[2];
  // Takes only the first two bytes of word 3; the slot is worked out from the key below instead of
  // being read from the file.
  std::memcpy(&d->w_Copied, data + 12, 2);
  std::memcpy(&d->f_0, &words[4], 4);
  d->ul_1 = words[5];
  d->ul_2 = words[6];
  d->ul_3 = words[7];
  d->ul_4 = words[8];
  std::memcpy(&d->f_5, &words[9], 4);
  std::memcpy(&d->f_6, &words[10], 4);
  d->l_7 = static_cast<i32>(words[11]);
  d->pst_DataBlock = nullptr;
  std::memcpy(&d->f_8, &words[13], 4);
  d->ul_9 = words[14];
  d->ul_10 = words[15];
  d->w_TextureSlot = DescriptorSlot(d->ul_TextureKey);
  return d;
}

void TEX_FreeDescriptors() {
  while (g_descriptors) {
    DescriptorNode* next = g_descriptors->pst_Next;
    MEM_Free(g_descriptors->pst_Descriptor);
    MEM_Free(g_descriptors);
    g_descriptors = next;
  }
}

// Gives a palettized texture a twin whose palette can change without touching the source. It takes
// two texture rows, the twin e and its base f, and one palette row. When no copy can be made it
// returns the slot it was given, so a caller can tell by comparing. The twin comes back without a
// reference of its own, while f and the palette each have one, held by the twin.
i16 TEX_MakePrivatePaletteCopy(i16 slot) {
  TEX_tdst_List& l = L();
  TEX_tdst_Texture* src = TEX_GetTexture(slot);
  if (!src || !(src->uw_Flags & TEX_Cuw_Palettized)) return slot;
  // Two rows are needed and the strict test leaves at least one spare: with a maximum of 100, at
  // most 97 may be in use.
  if (!(l.l_NumberOfTextures + 2 < l.l_NumberMaxOfTextures)) return slot;
  if (!(l.l_NumberOfPalettes + 1 < l.l_NumberMaxOfPalettes)) return slot;
  TEX_tdst_Palette* srcPalette = TEX_GetPalette(src->w_Palette);
  u32 srcKey = src->ul_Key;
  u16 srcFlags = src->uw_Flags;
  i16 srcBase = src->w_Base;
  i16 e = TEX_AddTexture(srcKey, 1);
  i16 f = TEX_AddTexture(srcKey, 1);
  i16 pal = TEX_AddPalette(srcPalette ? srcPalette->ul_Key : 0, 1);
  TEX_tdst_Texture* te = TEX_GetTexture(e);
  te->uw_Flags = static_cast<u16>(srcFlags | TEX_Cuw_PrivatePalette);
  TEX_SetTexturePalette(e, pal);
  TEX_SetBaseTexture(e, f);
  TEX_tdst_Palette* np = TEX_GetPalette(pal);
  if (srcPalette) {
    // The low byte holds the bits TEX_PaletteDataSize looks at, so the copy reports the same data
    // size as its source.
    np->uw_Flags = static_cast<u16>((np->uw_Flags & 0xFF00) | (srcPalette->uw_Flags & 0xFF));
    if (srcPalette->pul_Colors) {
      u32 size = TEX_PaletteDataSize(srcPalette);
      void* colors = AllocZero(size);
      std::memcpy(colors, srcPalette->pul_Colors.get(), size);
      np->pul_Colors = static_cast<u32*>(colors);
    }
  }
  GDI_tdst_DisplayData* dd = Display();
  if (dd) {
    // The palette is loaded first, because the next call names it by slot.
    if (dd->st_Driver.LoadPalette) dd->st_Driver.LoadPalette(dd, np, pal);
    if (dd->st_Driver.SetTexturePalette) dd->st_Driver.SetTexturePalette(dd, e, f, pal, srcBase);
  }
  // Private rows never joined the pending lists, so they are marked here and not by the next
  // upload.
  TEX_MarkPaletteOnDevice(pal);
  TEX_MarkTextureOnDevice(f);
  return e;
}
