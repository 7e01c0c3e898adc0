// The graphic-object type table, its default callbacks, reference counting,
// loading a graphic-object file and the shared data blocks.
#include "gfx/gro/gro.h"

#include <cstring>

#include "base/bigfile/bigfile.h"
#include "base/loader/loa_read.h"
#include "base/loader/loader.h"
#include "base/log/log.h"
#include "base/memory/allocator.h"
#include "gfx/gdi/gdi.h"

// Dispatches graphic objects through a table of callbacks indexed by type. The table is filled
// with defaults first, and type modules then replace entries in their rows. Loading reads a file's
// type word, picks the row and lets its callback build the object; AddRef and Release later find
// the same row through the object's header. The world and file length are globals that the load
// callbacks depend on.
GRO_tdst_Type GRO_gast_TypeTable[GRO_Cl_Number];
GRO_tdst_Object GRO_gst_StaticObject;
WOR_tdst_World* GRO_gpst_LoadingWorld = nullptr;
u32 GRO_gul_LoadedFileLength = 0;
GRO_tdst_DataBlockRegistry GRO_gst_DataBlockRegistry{};

// Display flag: objects without a drawing routine still get their matrix.
constexpr u32 GRO_Cul_DF_DrawDefaultObjects = 0x20;

namespace {

GRO_tdst_Object* DuplicateNone(GRO_tdst_Object*) { return nullptr; }
void ReinitNothing(GRO_tdst_Object*) {}
u32 InfoZero(GRO_tdst_Object*, i32) { return 0; }
i32 ReleaseNothing(GRO_tdst_Object*) { return 0; }

// Copies bytes, so the source needs no alignment. With big-endian data, the bytes 00 00 00 01 are
// read as 0x01000000 and swapped to 1.
u32 ReadWord(const u8* p) {
  u32 v;
  std::memcpy(&v, p, 4);
  if (LOA_gb_BigEndianData) v = __builtin_bswap32(v);
  return v;
}

}  // namespace

// Overwrites every row, so a type registered earlier would lose its callbacks. ListTextures and
// Render stay null and must be tested before a call.
void GRO_InitTypeTable() {
  for (i32 i = 0; i < GRO_Cl_Number; ++i) {
    GRO_tdst_Type* row = &GRO_gast_TypeTable[i];
    row->l_Type = i;
    row->CreateEmpty = GRO_DefaultCreate;
    row->CreateFromData = GRO_DefaultCreateFromData;
    row->Duplicate = DuplicateNone;
    row->Release = GRO_DefaultRelease;
    row->ListTextures = nullptr;
    row->PreRender = GRO_DefaultPreRender;
    row->Render = nullptr;
    row->AddRef = GRO_AddRef;
    row->Reinit = ReinitNothing;
    row->GetInfo = InfoZero;
  }
}

void GRO_StaticObjectRegister() {
  // The object lies in static storage; the default release would hand its address to MEM_Free when
  // the count ran out.
  GRO_gast_TypeTable[GRO_Cl_Static].Release = ReleaseNothing;
  GRO_Init(&GRO_gst_StaticObject, GRO_Cl_Static);
}

// The type indexes the table unchecked and must be within 0 to 13. The count starts at 0: creating
// an object does not make its creator a holder.
GRO_tdst_Object* GRO_Init(GRO_tdst_Object* object, i32 type) {
  object->pst_Type = &GRO_gast_TypeTable[type];
  object->l_RefCount = 0;
  return object;
}

GRO_tdst_Object* GRO_CreateEmpty(i32 type) {
  if (type < 0 || type >= GRO_Cl_Number) type = GRO_Cl_Default;
  return GRO_gast_TypeTable[type].CreateEmpty(type);
}

// Ignores the requested type: a row that keeps this callback yields a bare type 0 header.
GRO_tdst_Object* GRO_DefaultCreate(i32) {
  auto* object = static_cast<GRO_tdst_Object*>(
      Allocator::MallocOrThrow(MEM_GetDefaultAllocator(), sizeof(GRO_tdst_Object)));
  return GRO_Init(object, GRO_Cl_Default);
}

GRO_tdst_Object* GRO_DefaultCreateFromData(GRO_tdst_Object*, u8**, WOR_tdst_World*, u32) {
  return GRO_DefaultCreate(GRO_Cl_Default);
}

GRO_tdst_Object* GRO_AddRef(GRO_tdst_Object* object) {
  object->l_RefCount++;
  return object;
}

// Count 2 drops to 1 and the object stays; count 1 or 0 frees it. The loader is told to drop the
// address before the memory goes.
i32 GRO_DefaultRelease(GRO_tdst_Object* object) {
  if (!object) return 0;
  const i32 count = --object->l_RefCount;
  if (count > 0) return count;
  LOA_DeleteAddress(object);
  MEM_Free(object);
  return 0;
}

// The output is written only when the result is 1.
i32 GRO_DefaultPreRender(OBJ_tdst_Visual*, GRO_tdst_Object** out) {
  GDI_tdst_DisplayData* dd = GDI_gpst_CurrentDisplayData;
  if (dd && (dd->ul_DisplayFlags & GRO_Cul_DF_DrawDefaultObjects)) {
    *out = nullptr;
    return 1;
  }
  return 0;
}

i32 GRO_Release(GRO_tdst_Object* object) {
  if (!object || !object->pst_Type) return 0;
  return object->pst_Type->Release(object);
}

GRO_tdst_Object* GRO_AddRefObject(GRO_tdst_Object* object) {
  if (!object || !object->pst_Type) return object;
  return object->pst_Type->AddRef(object);
}

u32 GRO_ReadHeader(GRO_tdst_Object* header, const u8* data, u32* version) {
  const u32 type = ReadWord(data);
  *version = ReadWord(data + 4);
  // The unsigned comparison also catches words that would be negative as i32. Type 20, for
  // instance, becomes type 0.
  GRO_Init(header, type < static_cast<u32>(GRO_Cl_Number) ? static_cast<i32>(type) : GRO_Cl_Default);
  return 8;
}

void* GRO_Load(u32 position) {
  u32 length = 0;
  u8* data = BIG_ReadFile(position, &length, 1);
  // Must be set before the callback runs, as loaders derive the end of their data from it.
  GRO_gul_LoadedFileLength = length;
  if (!data || length < 8) {
    LOG_Printf("[Error] GRO_Load() - graphic object file at 0x%08X is too short (%u bytes)\n", position, length);
    return nullptr;
  }
  // Lives on the stack for this call only, so a callback must not keep its address.
  GRO_tdst_Object header;
  u32 version = 0;
  u8* cursor = data + GRO_ReadHeader(&header, data, &version);
  GRO_tdst_Type* row = header.pst_Type;
  if (!row->CreateFromData) return GRO_DefaultCreateFromData(&header, &cursor, GRO_gpst_LoadingWorld, version);
  return row->CreateFromData(&header, &cursor, GRO_gpst_LoadingWorld, version);
}

// Returns 1 only when the last use ends. The old count is compared: from 2 it falls to 1 and the
// block stays.
u32 GRO_ReleaseDataBlock(GRO_tdst_DataBlock* block) {
  if (!block) return 0;
  if (block->uc_UseCount-- != 1) return 0;
  if (!(block->uc_Flags & 1)) MEM_Free(block->p_Data.get());
  MEM_Free(block);
  GRO_tdst_DataBlockRegistry* reg = &GRO_gst_DataBlockRegistry;
  P32<GRO_tdst_DataBlock>* slots = reg->dpst_Blocks.get();
  if (!slots) return 1;
  for (u32 i = 0; i < reg->ul_Count; ++i) {
    if (slots[i].get() == block) {
      // The last slot fills the gap, so order is not kept: removing slot 1 of 5 moves slot 4 there
      // and leaves 4. The freed block's address is only compared, not followed.
      slots[i] = slots[reg->ul_Count - 1];
      reg->ul_Count--;
      break;
    }
  }
  return 1;
}
