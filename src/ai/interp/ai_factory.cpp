/*
 * Keeps one small record per owner key in two forms: a packed static entry in the save buffer and
 * an allocated working copy in an ordered map. A lookup hands out the copy, filling it from the
 * static entry on first use. The copy remembers that entry, so storing writes back to it and
 * reverting reads from it. Resetting frees the copies, so instances are detached first.
 */
#include "ai/interp/ai_factory.h"

#include <cstring>
#include <map>

#include "ai/interp/ai.h"
#include "ai/interp/ai_records.h"
#include "base/memory/allocator.h"
#include "base/tab/table.h"
#include "engine/obj/obj.h"
#include "engine/world/world.h"

u32 AI_gi_FactoryCount = 0;

namespace {

// Working copies by key, ascending.
std::map<u32, AI_tdst_FactoryData*>& Map() {
  static std::map<u32, AI_tdst_FactoryData*> map;
  return map;
}

u32 EntryKey(const u8* e) {
  u32 k;
  std::memcpy(&k, e, 4);
  return k;
}

// The words, flag and padding of a record (bytes 4-35) from a static entry.
void CopyFromEntry(AI_tdst_FactoryData* d, const u8* e) {
  std::memcpy(d->al_Words, e + 4, sizeof d->al_Words);
  d->uc_Flag = e[32];
  std::memcpy(d->auc_Pad, e + 33, 3);
  d->pst_Static = const_cast<u8*>(e);
}

void DetachFrom(AI_tdst_Instance* instance) {
  if (instance) instance->pst_FactoryData = nullptr;
}

// Every instance of the objects of a table (free slots skipped).
void DetachTable(TAB_tdst_Table* table) {
  TAB_ForEachLiveKey<OBJ_tdst_GameObject>(table, [](OBJ_tdst_GameObject* o) {
    if (o->pst_Behaviour && o->pst_Behaviour->pst_AIInstance) DetachFrom(o->pst_Behaviour->pst_AIInstance);
  });
}

}  // namespace

u8* AI_FactoryEntry(u32 i) {
  // The index is not checked here; the last one, 999, starts at 220 + 999 * 36 = 36184 and ends at
  // 36220, the buffer's size.
  return AI_gac_SaveBuffer + AI_C_FactoryTableOffset + i * AI_C_FactoryRecordSize;
}

// A result of 0 has two meanings: with create set the slot holds a new zeroed copy, otherwise it
// stays null.
i32 AI_FactoryGetData(u32 key, P32<void>* slot, i32 create) {
  *slot = nullptr;
  auto [it, inserted] = Map().emplace(key, nullptr);
  if (!inserted) {
    *slot = it->second;
    return 1;
  }
  u8* found = nullptr;
  for (u32 i = 0; i < AI_gi_FactoryCount; ++i) {
    if (EntryKey(AI_FactoryEntry(i)) == key) {
      found = AI_FactoryEntry(i);
      break;
    }
  }
  if (!found && !create) {
    // Without this the null placeholder would make the next lookup of the key return 1 with a null
    // slot.
    Map().erase(it);
    return 0;
  }
  auto* copy = static_cast<AI_tdst_FactoryData*>(MEM_AllocZeroed(AI_C_FactoryRecordSize));
  *slot = copy;
  it->second = copy;
  if (found) {
    CopyFromEntry(copy, found);
    return 1;
  }
  // With the table full the copy still works but has no static entry, so its data ends with the
  // next reset.
  if (AI_gi_FactoryCount < AI_C_FactoryMaxEntries) {
    u8* e = AI_FactoryEntry(AI_gi_FactoryCount++);
    std::memset(e, 0, AI_C_FactoryRecordSize);
    std::memcpy(e, &key, 4);
    copy->pst_Static = e;
  }
  return 0;
}

i32 AI_FactoryAttach(u32 key, P32<void>* slot) { return AI_FactoryGetData(key, slot, 1); }
i32 AI_FactoryFind(u32 key, P32<void>* slot) { return AI_FactoryGetData(key, slot, 0); }

void AI_FactoryStore(AI_tdst_FactoryData* d) {
  // Set before the copying below so that the static entry carries the flag too.
  d->uc_Flag |= AI_C_FactoryStored;
  u8* e = d->pst_Static;
  if (!e) return;
  std::memcpy(e + 4, d->al_Words, sizeof d->al_Words);
  e[32] = d->uc_Flag;
  std::memcpy(e + 33, d->auc_Pad, 3);
}

void AI_FactoryStoreAll() {
  for (auto& [key, copy] : Map()) {
    if (copy) AI_FactoryStore(copy);
  }
  // Passing 0 keeps the static entries, from which later lookups rebuild their copies.
  AI_FactoryReset(0);
}

void AI_FactoryRevert() {
  for (auto& [key, copy] : Map()) {
    if (!copy) continue;
    const bool stored = copy->uc_Flag & AI_C_FactoryStored;
    // Drops the position, sight and integer flags but keeps the stored one: 0x0A becomes 0x02.
    copy->uc_Flag &= 0x07;
    if (!stored) {
      std::memset(copy->al_Words, 0, sizeof copy->al_Words);
      copy->uc_Flag = 0;
      std::memset(copy->auc_Pad, 0, 3);
    } else if (copy->pst_Static) {
      CopyFromEntry(copy, copy->pst_Static);
    }
  }
}

// Every instance that may hold a working copy lets go of it before the
// copies are freed: the objects of every world of the world table and of the
// current world, and the universe instance.
void AI_FactoryReset(i32 clearTable) {
  if (WOR_gst_WorldTable.pul_Base) {
    TAB_tdst_KeyElem* base = TAB_pst_KeyBase(&WOR_gst_WorldTable);
    const i64 count = TAB_pst_KeyNext(&WOR_gst_WorldTable) - base;
    for (i64 i = 0; i < count; ++i) {
      if (TAB_IsEmptyEntry(base[i].ul_Key)) continue;
      DetachTable(&plat::WordToPtr<WOR_tdst_World>(base[i].ul_Key)->st_AllObjects);
    }
  }
  if (WOR_gpst_CurrentWorld) DetachTable(&WOR_gpst_CurrentWorld->st_AllObjects);
  DetachFrom(AI_gpst_UniverseInstance);
  for (auto& [key, copy] : Map()) MEM_Free(copy);
  Map().clear();
  // Only the count is cleared; an entry's old bytes are zeroed when it is next handed out.
  if (clearTable) AI_gi_FactoryCount = 0;
}

void AI_FactoryDetach(AI_tdst_Instance* instance) { DetachFrom(instance); }

OBJ_tdst_GameObject* AI_GetHierarchyFather(OBJ_tdst_GameObject* object) {
  if (!object || !object->pst_Body || !object->pst_Body->pst_Hierarchy) return nullptr;
  return object->pst_Body->pst_Hierarchy->pst_InitialFather;
}
