// Growable tables of pointers (or of 8-byte key/value elements) that are
// never reordered while in use: removing an element leaves a hole marked in
// its slot so that indices and iteration stay valid, and a compaction pass
// squeezes the holes out later, all at once.
//
// Slot states (the slot of a pointer table, the key word of a key table):
//   0                        empty
//   low two bits 01          free mark of a removed element (the mark is 1)
//   anything else            live element
// Pointers are at least 4-byte aligned, so a live pointer never looks free.
//
// Tables whose threshold is not 1.0 are registered for compaction: the frame
// step compacts each one whose holes / used ratio exceeds its threshold.
#pragma once
#include <type_traits>

#include "platform/p32.h"
#include "platform/types.h"

constexpr u8 TAB_Cuc_PtrTable = 20;  // 4-byte elements
constexpr u8 TAB_Cuc_KeyTable = 30;  // 8-byte {key word, value} elements
constexpr u32 TAB_Cul_FreeMark = 1;

struct TAB_tdst_KeyElem {
  u32 ul_Key;
  u32 ul_Value;
};
static_assert(sizeof(TAB_tdst_KeyElem) == 8);

struct TAB_tdst_Table {
  P32<u32> pul_Last;  // last slot (element) of the storage
  P32<u32> pul_Next;  // first slot behind the used part: the append position
  i32 l_NbHoles;      // slots of the used part holding the free mark
  i32 l_NbUsed;       // live elements
  P32<u32> pul_Base;  // the storage
  u8 uc_Kind;         // TAB_Cuc_PtrTable or TAB_Cuc_KeyTable
  float f_Threshold;  // compaction ratio; 1.0 = never compacted automatically
};
static_assert(sizeof(TAB_tdst_Table) == 28);

// 1 when a slot value is empty or a hole.
inline int TAB_IsEmptyEntry(u32 value) { return value == 0 || (value & 3) == 1; }

void TAB_PtrTable_Create(TAB_tdst_Table* table, u32 capacity, float threshold);
void TAB_KeyTable_Create(TAB_tdst_Table* table, u32 capacity, float threshold);
void TAB_PtrTable_Resize(TAB_tdst_Table* table, u32 capacity);
void TAB_KeyTable_Resize(TAB_tdst_Table* table, u32 capacity);

u32* TAB_PtrTable_Find(TAB_tdst_Table* table, const void* element);
TAB_tdst_KeyElem* TAB_KeyTable_Find(TAB_tdst_Table* table, u32 key);
i32 TAB_KeyTable_FindIndex(TAB_tdst_Table* table, u32 key);

void TAB_PtrTable_RemoveAt(TAB_tdst_Table* table, u32* slot);
void TAB_KeyTable_RemoveAt(TAB_tdst_Table* table, TAB_tdst_KeyElem* element);
void TAB_PtrTable_Remove(TAB_tdst_Table* table, const void* element);
void TAB_KeyTable_Remove(TAB_tdst_Table* table, u32 key);

// The append rule: when the storage is full it grows to the nearest integer
// of 1.1 x (used + holes), plus 1; the element goes to the append position.
// Both return the new append position.
u32* TAB_PtrTable_Add(TAB_tdst_Table* table, const void* element);
TAB_tdst_KeyElem* TAB_KeyTable_Add(TAB_tdst_Table* table, u32 key, u32 value);

void TAB_PtrTable_Compact(TAB_tdst_Table* table);
void TAB_KeyTable_Compact(TAB_tdst_Table* table);
void TAB_Table_Clear(TAB_tdst_Table* table);
void TAB_Table_Destroy(TAB_tdst_Table* table);

// The storage and the append position.
inline u32* TAB_pul_Base(TAB_tdst_Table* t) { return t->pul_Base.get(); }
inline u32* TAB_pul_Next(TAB_tdst_Table* t) { return t->pul_Next.get(); }
inline TAB_tdst_KeyElem* TAB_pst_KeyBase(TAB_tdst_Table* t) { return reinterpret_cast<TAB_tdst_KeyElem*>(t->pul_Base.get()); }
inline TAB_tdst_KeyElem* TAB_pst_KeyNext(TAB_tdst_Table* t) { return reinterpret_cast<TAB_tdst_KeyElem*>(t->pul_Next.get()); }

// Calls fn(T*) with the element named by every live key of a key table, in
// table order (a table without storage has none). When fn returns bool, true
// stops the walk.
template <class T, class Fn>
void TAB_ForEachLiveKey(TAB_tdst_Table* table, Fn fn) {
  if (!table || !table->pul_Base) return;
  for (TAB_tdst_KeyElem* e = TAB_pst_KeyBase(table); e < TAB_pst_KeyNext(table); ++e) {
    if (TAB_IsEmptyEntry(e->ul_Key)) continue;
    T* element = plat::WordToPtr<T>(e->ul_Key);
    if constexpr (std::is_same_v<std::invoke_result_t<Fn, T*>, bool>) {
      if (fn(element)) return;
    } else {
      fn(element);
    }
  }
}

// The compaction registry: a doubly linked list of the tables to compact.
struct TAB_tdst_RegistryNode {
  P32<TAB_tdst_RegistryNode> pst_Next;
  P32<TAB_tdst_RegistryNode> pst_Prev;
  P32<TAB_tdst_Table> pst_Table;
};
static_assert(sizeof(TAB_tdst_RegistryNode) == 12);

struct TAB_tdst_Registry {
  P32<TAB_tdst_RegistryNode> pst_Head;
  P32<TAB_tdst_RegistryNode> pst_Tail;
  i32 l_Count;
  u8 b_Enabled;
};
extern TAB_tdst_Registry TAB_gst_Registry;

void TAB_Registry_Init();
void TAB_Registry_Close();
void TAB_Registry_Add(TAB_tdst_Table* table);
void TAB_Registry_Remove(TAB_tdst_Table* table);
void TAB_CompactAll();
