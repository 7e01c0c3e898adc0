// Groups, their object tables and waypoint link lists: the small files that
// only game objects reference.
#include <cstring>

#include "base/bigfile/bigfile.h"
#include "base/loader/loa_read.h"
#include "base/loader/loader.h"
#include "base/log/log.h"
#include "base/memory/allocator.h"
#include "engine/obj/gao_load.h"
#include "engine/world/world.h"
#include "platform/crt.h"

namespace {


// The memory comes back zeroed, and the loaders below depend on it: a record they leave early
// already has null pointers and zero counts.
template <class T>
T* NewArray(u32 n) {
  return static_cast<T*>(MEM_AllocZeroed(static_cast<u32>(n * sizeof(T))));
}


// A failed read gives an empty cursor instead of an error, so the callers meet it as a truncated
// file. The cursor points straight into the loader's read buffer, so a caller must finish parsing
// before anything else reads a file.
LOA_tdst_Cursor ReadWhole(u32 position) {
  u32 length = 0;
  u8* data = BIG_ReadFile(position, &length, 1);
  if (!data) length = 0;
  return LOA_tdst_Cursor{data, data + length, false};
}

}  // namespace

// ---------------------------------------------------------------------------
// Groups.

void* GRP_LoadGroup(u32 position) {
  LOA_tdst_Cursor c = ReadWhole(position);
  u32 tableKey = c.U32();
  u32 flags = c.U32();
  if (c.b_Bad) {
    LOG_Printf("[Error] GRP_LoadGroup() - truncated group file (%08x)\n", position);
    return nullptr;
  }
  // Allocated only once both words are known to be good, so the error path above has nothing to
  // free.
  auto* group = NewArray<GRP_tdst_Group>(1);
  group->ul_Flags = flags;
  // The table arrives later, when the loader serves this request. Until then pst_AllObjects is
  // null, which GRP_AddObject and GRP_GetObjectByIndex check for.
  LOA_AddRequest(tableKey, LOA_Slot(&group->pst_AllObjects), GRP_LoadObjectTable, LOA_kMustExist);
  return group;
}

void* GRP_LoadObjectTable(u32 position) {
  LOA_tdst_Cursor c = ReadWhole(position);
  u32 length = c.Left();
  auto* table = NewArray<TAB_tdst_Table>(1);
  // One slot per byte of the file: the table never moves while the requests
  // aimed at its elements wait.
  TAB_KeyTable_Create(table, length, 0.1f);
  // Outside speed mode a second word follows each key. A 20-byte file therefore gives two entries
  // there and five in speed mode; a partial entry at the end is ignored.
  u32 entry = LOA_IsSpeedMode() ? 4 : 8;
  while (c.Left() >= entry) {
    u32 key = c.U32();
    c.U32(LOA_kAbsentInStream);
    // The add returns the address just past the new element, hence the step back. The loader later
    // writes the object's address into the key word itself.
    TAB_tdst_KeyElem* e = TAB_KeyTable_Add(table, 0, 0) - 1;
    LOA_AddRequest(key, reinterpret_cast<P32<void>*>(&e->ul_Key), OBJ_LoadGaoFile, LOA_kMustExist);
  }
  return table;
}

void GRP_FreeGroupTable(GRP_tdst_Group* group) {
  if (!group) return;
  if (TAB_tdst_Table* table = group->pst_AllObjects) {
    TAB_Table_Destroy(table);
    LOA_DeleteAddress(table);
    MEM_Free(table);
    group->pst_AllObjects = nullptr;
  }
  LOA_DeleteAddress(group);
  MEM_Free(group);
}

void GRP_AddObject(GRP_tdst_Group* group, OBJ_tdst_GameObject* object) {
  if (!group || !group->pst_AllObjects) return;
  TAB_KeyTable_Add(group->pst_AllObjects, plat::PtrToWord(object), 0);
}

TAB_tdst_KeyElem* GRP_GetObjectByIndex(GRP_tdst_Group* group, u32 n) {
  if (!group || !group->pst_AllObjects) return nullptr;
  TAB_tdst_Table* table = group->pst_AllObjects;
  TAB_tdst_KeyElem* base = TAB_pst_KeyBase(table);
  TAB_tdst_KeyElem* next = TAB_pst_KeyNext(table);
  // The bound is the number of slots in use, so an index taken from a longer list yields null
  // instead of stale memory.
  if (!base || n >= static_cast<u32>(next - base)) return nullptr;
  return base + n;
}

// ---------------------------------------------------------------------------
// Waypoint link lists.

void* OBJ_LoadNetworkLinks(u32 position) {
  LOA_tdst_Cursor c = ReadWhole(position);
  u32 count = c.U32();
  // Every entry takes at least its two words.
  if (count > c.Left() / 8) {
    LOG_Printf("[Error] OBJ_LoadNetworkLinks() - bad link list file (%08x)\n", position);
    count = 0;
  }
  auto* links = NewArray<OBJ_tdst_NetworkLinks>(1);
  // An empty or rejected file still yields a valid record with no entries.
  if (!count) return links;
  auto* entries = NewArray<OBJ_tdst_NetworkLinkEntry>(count);
  links->p_Entries = entries;
  for (u32 i = 0; i < count; ++i) {
    OBJ_tdst_NetworkLinkEntry& e = entries[i];
    LOA_AddRequest(c.U32(), LOA_Slot(&e.pst_Network), WOR_LoadNetwork, LOA_kMustExist | LOA_kNeverLoad);
    u32 n = c.U32();
    // A link takes 9 bytes in the file (2 + 4 + 1 + 2). Dividing what is left, instead of
    // multiplying n, keeps a huge n from wrapping around.
    if (c.b_Bad || n > c.Left() / 9) {
      LOG_Printf("[Error] OBJ_LoadNetworkLinks() - bad link list file (%08x)\n", position);
      // Entry i already has a network request aimed at it, so it is counted, with a null array and
      // zero links. Failing at i = 2 leaves a count of 3.
      links->ul_Count = i + 1;
      return links;
    }
    OBJ_tdst_NetworkLink* array = n ? NewArray<OBJ_tdst_NetworkLink>(n) : nullptr;
    for (u32 j = 0; j < n; ++j) {
      OBJ_tdst_NetworkLink& l = array[j];
      l.uw_Value = l.uw_InitValue = c.U16();
      LOA_AddRequest(c.U32(), LOA_Slot(&l.pst_Target), OBJ_LoadGaoFile, LOA_kMustExist);
      l.uc_Byte = l.uc_InitByte = c.U8();
      l.uw_Word = c.U16();
    }
    e.dst_Links = array;
    e.ul_NbLinks = n;
  }
  links->ul_Count = count;
  return links;
}

void OBJ_FreeNetworkLinks(OBJ_tdst_NetworkLinks* links) {
  if (!links) return;
  auto* entries = static_cast<OBJ_tdst_NetworkLinkEntry*>(links->p_Entries.get());
  // The link arrays hang off the entries, so they must go before the entry block does.
  for (u32 i = 0; entries && i < links->ul_Count; ++i) MEM_Free(entries[i].dst_Links.get());
  MEM_Free(entries);
  LOA_DeleteAddress(links);
  MEM_Free(links);
}
