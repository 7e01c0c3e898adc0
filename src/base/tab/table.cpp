/*
 * Implements both table kinds over one array of 32-bit words, with Words giving the element size
 * so that creation, resizing, removal and compaction share their code. Appending writes at
 * pul_Next and grows full storage; removal leaves holes, which appends do not refill. Tables with
 * a threshold other than 1.0 are entered in a global registry, which TAB_CompactAll walks to
 * squeeze out holes. The registry accepts tables only between TAB_Registry_Init and
 * TAB_Registry_Close. Resizing and compaction move elements, so slot pointers held across them go
 * stale.
 */
#include "base/tab/table.h"

#include <cmath>
#include <cstring>

#include "base/memory/allocator.h"

TAB_tdst_Registry TAB_gst_Registry;

namespace {

constexpr u32 kResizeStep = 50;

// Tests the low two bits, not just the mark 1: words 1, 5 and 9 all count as free. A key of that
// form would therefore be treated as a hole.
inline bool IsFree(u32 v) { return (v & 3) == 1; }
inline bool IsLive(u32 v) { return v != 0 && !IsFree(v); }

// Element size in 4-byte words.
inline u32 Words(const TAB_tdst_Table* t) { return t->uc_Kind == TAB_Cuc_KeyTable ? 2 : 1; }

// pul_Last points at the last element, not behind it, hence the + 1. A key table of 10 has
// pul_Last 18 words above the base: 18 / 2 + 1 = 10.
inline u32 Capacity(const TAB_tdst_Table* t) {
  if (!t->pul_Base) return 0;
  return static_cast<u32>(t->pul_Last.get() - t->pul_Base.get()) / Words(t) + 1;
}

inline u32 NextIndex(const TAB_tdst_Table* t) {
  return static_cast<u32>(t->pul_Next.get() - t->pul_Base.get()) / Words(t);
}

// Capacities come from data (a group's object table has one slot per byte
// of its file): the size is computed in 64 bits, and one beyond 32 bits is
// memory that cannot be had.
u32* AllocZeroed(u64 bytes) {
  // A key table of 0x20000000 elements needs 0x100000000 bytes, which the cast below would cut to
  // 0.
  if (bytes > 0xFFFFFFFFu) throw zor::MemoryException("There is not enough memory!");
  void* p = Allocator::MallocOrThrow(MEM_GetDefaultAllocator(), static_cast<u32>(bytes));
  // Zero is the empty state, so fresh slots never look live.
  std::memset(p, 0, static_cast<size_t>(bytes));
  return static_cast<u32*>(p);
}

// Overwrites the table's fields without freeing earlier storage, so the table must not own any. A
// registered table is known by its address and must stay in place until TAB_Table_Destroy.
void Create(TAB_tdst_Table* t, u8 kind, u32 capacity, float threshold) {
  if (capacity < 2) capacity = 2;
  t->uc_Kind = kind;
  u32 words = Words(t);
  u32* base = AllocZeroed(u64{capacity} * words * 4);
  t->pul_Base = base;
  t->pul_Last = base + (capacity - 1) * words;
  t->pul_Next = base;
  t->l_NbHoles = 0;
  t->l_NbUsed = 0;
  t->f_Threshold = threshold;
  if (threshold != 1.0f) TAB_Registry_Add(t);
}

void Resize(TAB_tdst_Table* t, u32 capacity) {
  u32 old_capacity = Capacity(t);
  u32 diff = capacity > old_capacity ? capacity - old_capacity : old_capacity - capacity;
  // A change of fewer than 50 elements, in either direction, becomes growth by 50: a full table of
  // 100 asks for 111 and gets 150.
  if (diff < kResizeStep) capacity = old_capacity + kResizeStep;
  if (capacity < 2) capacity = 2;
  u32 words = Words(t);
  // Allocation comes before any change to the table, so if it throws the old storage and counts
  // are intact.
  u32* base = AllocZeroed(u64{capacity} * words * 4);
  u32* old = t->pul_Base.get();
  // The append position is kept as an index, because the old pointer means nothing in the new
  // storage.
  u32 next = old ? NextIndex(t) : 0;
  if (old) {
    u32 keep = capacity < old_capacity ? capacity : old_capacity;
    std::memcpy(base, old, keep * words * 4);
    MEM_Free(old);
  }
  if (next > capacity - 1) next = capacity - 1;
  t->pul_Base = base;
  t->pul_Last = base + (capacity - 1) * words;
  t->pul_Next = base + next * words;
}

// The append rule's new size: the nearest integer of 1.1 x (used + holes),
// plus 1.
u32 GrownCapacity(const TAB_tdst_Table* t) {
  // With 608 slots in use, 668.8 rounds to 669 and the result is 670; the key-table rule below
  // truncates to 668 and gives 669.
  double n = static_cast<double>(t->l_NbUsed + t->l_NbHoles) * 1.1;
  return static_cast<u32>(std::nearbyint(n)) + 1;
}

// The key-table append rule: 1.1 x (used + holes) truncated, plus 1.
u32 GrownKeyCapacity(const TAB_tdst_Table* t) {
  double n = static_cast<double>(t->l_NbUsed + t->l_NbHoles) * 1.1;
  return static_cast<u32>(n) + 1;
}

// Removal of the element whose slot (the key word for key tables) is given.
void RemoveAt(TAB_tdst_Table* t, u32* slot) {
  u32 words = Words(t);
  u32 v = *slot;
  // Only the last element shortens the used part. Removing B from A, B, C leaves a hole and
  // pul_Next stays; removing C then moves pul_Next back by one, with B's hole still counted.
  if (slot == t->pul_Next.get() - words) {
    // The last element of the used part: the used part shrinks.
    t->pul_Next = slot;
    if (IsLive(v))
      t->l_NbUsed--;
    else
      t->l_NbHoles--;
  } else if (IsLive(v)) {
    slot[0] = TAB_Cul_FreeMark;
    t->l_NbHoles++;
    t->l_NbUsed--;
  } else {
    // The slot is already free, so a second removal must not change the counts again.
    return;
  }
  // Key tables also clear the value, and mark the key even where the element dropped off the end.
  if (words == 2) {
    slot[0] = TAB_Cul_FreeMark;
    slot[1] = 0;
  }
}

// Moves the live elements down over the free and empty slots, keeping their
// order.
void Compact(TAB_tdst_Table* t) {
  // With A, hole, B, hole, C, pul_Next is set to slot 3 at once, while end keeps the old limit for
  // the scan. B moves to slot 1 and C to slot 2, leaving A, B, C and two marks behind pul_Next.
  u32 words = Words(t);
  u32* end = t->pul_Next.get();
  u32* base = t->pul_Base.get();
  bool had_holes = t->l_NbHoles != 0;
  t->pul_Next = end - t->l_NbHoles * words;
  u32* search = base;
  for (u32* q = base; q < end; q += words) {
    if (IsLive(*q)) continue;
    // The source must lie behind q, or an element already in place would be moved up. The cursor
    // only advances, so the pass is linear.
    if (search <= q) search = q + words;
    while (search < end && !IsLive(*search)) search += words;
    if (search >= end) {
      if (!had_holes) t->pul_Next = t->pul_Next.get() - words;
      break;
    }
    std::memcpy(q, search, words * 4);
    // The vacated slot becomes a hole, so q fills it in turn when it gets there.
    search[0] = TAB_Cul_FreeMark;
    if (words == 2) search[1] = 0;
    search += words;
  }
  t->l_NbHoles = 0;
}

}  // namespace

void TAB_PtrTable_Create(TAB_tdst_Table* table, u32 capacity, float threshold) {
  Create(table, TAB_Cuc_PtrTable, capacity, threshold);
}

void TAB_KeyTable_Create(TAB_tdst_Table* table, u32 capacity, float threshold) {
  Create(table, TAB_Cuc_KeyTable, capacity, threshold);
}

void TAB_PtrTable_Resize(TAB_tdst_Table* table, u32 capacity) { Resize(table, capacity); }
void TAB_KeyTable_Resize(TAB_tdst_Table* table, u32 capacity) { Resize(table, capacity); }

// Compares raw words without skipping free slots, so a search for null can return an empty slot.
u32* TAB_PtrTable_Find(TAB_tdst_Table* table, const void* element) {
  u32 word = plat::PtrToWord(element);
  for (u32* p = table->pul_Base.get(); p < table->pul_Next.get(); ++p)
    if (*p == word) return p;
  return nullptr;
}

TAB_tdst_KeyElem* TAB_KeyTable_Find(TAB_tdst_Table* table, u32 key) {
  for (TAB_tdst_KeyElem* e = TAB_pst_KeyBase(table); e < TAB_pst_KeyNext(table); ++e)
    if (e->ul_Key == key) return e;
  return nullptr;
}

// The index counts elements, not words. It survives removals of other elements but not a
// compaction.
i32 TAB_KeyTable_FindIndex(TAB_tdst_Table* table, u32 key) {
  TAB_tdst_KeyElem* e = TAB_KeyTable_Find(table, key);
  return e ? static_cast<i32>(e - TAB_pst_KeyBase(table)) : -1;
}

void TAB_PtrTable_RemoveAt(TAB_tdst_Table* table, u32* slot) { RemoveAt(table, slot); }

void TAB_KeyTable_RemoveAt(TAB_tdst_Table* table, TAB_tdst_KeyElem* element) {
  RemoveAt(table, &element->ul_Key);
}

void TAB_PtrTable_Remove(TAB_tdst_Table* table, const void* element) {
  if (u32* slot = TAB_PtrTable_Find(table, element)) RemoveAt(table, slot);
}

void TAB_KeyTable_Remove(TAB_tdst_Table* table, u32 key) {
  if (TAB_tdst_KeyElem* e = TAB_KeyTable_Find(table, key)) RemoveAt(table, &e->ul_Key);
}

u32* TAB_PtrTable_Add(TAB_tdst_Table* table, const void* element) {
  u32 word = plat::PtrToWord(element);
  // The storage is full once pul_Next has passed pul_Last. Holes count towards the new size
  // because they still occupy slots.
  if (table->pul_Next.get() > table->pul_Last.get()) Resize(table, GrownCapacity(table));
  u32* slot = table->pul_Next.get();
  *slot = word;
  table->pul_Next = slot + 1;
  table->l_NbUsed++;
  // The new element is at the returned pointer minus one. Growth frees the old storage, so slot
  // pointers from before the call may be stale.
  return slot + 1;
}

TAB_tdst_KeyElem* TAB_KeyTable_Add(TAB_tdst_Table* table, u32 key, u32 value) {
  if (table->pul_Next.get() > table->pul_Last.get()) Resize(table, GrownKeyCapacity(table));
  TAB_tdst_KeyElem* e = TAB_pst_KeyNext(table);
  e->ul_Key = key;
  e->ul_Value = value;
  table->pul_Next = &e[1].ul_Key;
  table->l_NbUsed++;
  return e + 1;
}

void TAB_PtrTable_Compact(TAB_tdst_Table* table) { Compact(table); }
void TAB_KeyTable_Compact(TAB_tdst_Table* table) { Compact(table); }

// Keeps the storage, the registration and the old words; walks end at pul_Next, so those words are
// no longer reached.
void TAB_Table_Clear(TAB_tdst_Table* table) {
  table->pul_Next = table->pul_Base;
  table->l_NbHoles = 0;
  table->l_NbUsed = 0;
}

// The table needs new storage before the next append, since the full test would compare two null
// pointers. For an unregistered table the registry search simply finds nothing.
void TAB_Table_Destroy(TAB_tdst_Table* table) {
  MEM_Free(table->pul_Base.get());
  table->pul_Last = nullptr;
  table->pul_Next = nullptr;
  table->pul_Base = nullptr;
  table->l_NbHoles = 0;
  table->l_NbUsed = 0;
  TAB_Registry_Remove(table);
}

// ---------------------------------------------------------------------------
// Registry

void TAB_Registry_Init() {
  TAB_gst_Registry.pst_Head = nullptr;
  TAB_gst_Registry.pst_Tail = nullptr;
  TAB_gst_Registry.l_Count = 0;
  TAB_gst_Registry.b_Enabled = 1;
}

void TAB_Registry_Close() {
  TAB_tdst_RegistryNode* n = TAB_gst_Registry.pst_Head.get();
  while (n) {
    // The link is read before its node is freed. The tables themselves are not touched.
    TAB_tdst_RegistryNode* next = n->pst_Next.get();
    MEM_Free(n);
    n = next;
  }
  TAB_gst_Registry.pst_Head = nullptr;
  TAB_gst_Registry.pst_Tail = nullptr;
  TAB_gst_Registry.l_Count = 0;
  TAB_gst_Registry.b_Enabled = 0;
}

void TAB_Registry_Add(TAB_tdst_Table* table) {
  // A table created while the registry is disabled is not added later, so TAB_CompactAll never
  // visits it.
  if (!TAB_gst_Registry.b_Enabled) return;
  auto* n = static_cast<TAB_tdst_RegistryNode*>(
      Allocator::MallocOrThrow(MEM_GetDefaultAllocator(), sizeof(TAB_tdst_RegistryNode)));
  n->pst_Next = nullptr;
  n->pst_Prev = TAB_gst_Registry.pst_Tail;
  n->pst_Table = table;
  if (TAB_gst_Registry.pst_Tail)
    TAB_gst_Registry.pst_Tail->pst_Next = n;
  else
    TAB_gst_Registry.pst_Head = n;
  TAB_gst_Registry.pst_Tail = n;
  TAB_gst_Registry.l_Count++;
}

void TAB_Registry_Remove(TAB_tdst_Table* table) {
  for (TAB_tdst_RegistryNode* n = TAB_gst_Registry.pst_Head.get(); n; n = n->pst_Next.get()) {
    if (n->pst_Table.get() != table) continue;
    // A missing neighbour means the node was at that end, so the head or tail moves instead.
    // Removing the only node sets both to null.
    if (n->pst_Prev)
      n->pst_Prev->pst_Next = n->pst_Next;
    else
      TAB_gst_Registry.pst_Head = n->pst_Next;
    if (n->pst_Next)
      n->pst_Next->pst_Prev = n->pst_Prev;
    else
      TAB_gst_Registry.pst_Tail = n->pst_Prev;
    TAB_gst_Registry.l_Count--;
    MEM_Free(n);
    return;
  }
}

void TAB_CompactAll() {
  if (!TAB_gst_Registry.b_Enabled) return;
  for (TAB_tdst_RegistryNode* n = TAB_gst_Registry.pst_Head.get(); n; n = n->pst_Next.get()) {
    TAB_tdst_Table* t = n->pst_Table.get();
    if (t->uc_Kind != TAB_Cuc_PtrTable && t->uc_Kind != TAB_Cuc_KeyTable) continue;
    // 30 holes to 100 live elements give 0.3, which exceeds a threshold of 0.25. With no live
    // elements, some holes give infinity and lead to compaction, while 0 / 0 is NaN, compares
    // false and skips the table.
    float ratio = static_cast<float>(t->l_NbHoles) / static_cast<float>(t->l_NbUsed);
    if (ratio > t->f_Threshold) Compact(t);
  }
}
