/*
 * Checks growable tables of pointer words or of key and value pairs, the registry that compacts
 * them together, and a linked list. Removing an element inside a table leaves a marked hole, so
 * the others keep their slots until compaction moves them down. The tests follow the append
 * position, the counts of holes and live elements, and the capacity through these steps. The
 * fixture opens the registry before tables are created, and destroys the tables before closing it.
 */
#include <gtest/gtest.h>

#include <vector>

#include "base/lst/list.h"
#include "base/memory/allocator.h"
#include "base/tab/table.h"

namespace table_test {

namespace {

// Stand-in element addresses (4-byte aligned, low).
void* Elem(u32 n) { return plat::WordToPtr<void>(0x1000u + n * 16u); }

// Registered tables must live where a pointer word can hold them.
class TableTest : public ::testing::Test {
 protected:
  void SetUp() override { TAB_Registry_Init(); }
  void TearDown() override {
    for (TAB_tdst_Table* t : tables_) {
      // Some tests have already destroyed their tables, so a second destroy has to do no harm.
      TAB_Table_Destroy(t);
      MEM_Free(t);
    }
    TAB_Registry_Close();
  }
  TAB_tdst_Table* NewPtrTable(u32 capacity, float threshold = 0.1f) {
    auto* t = static_cast<TAB_tdst_Table*>(Allocator::MallocOrThrow(MEM_GetDefaultAllocator(), sizeof(TAB_tdst_Table)));
    TAB_PtrTable_Create(t, capacity, threshold);
    // The fixture owns the table from here on: TearDown destroys it and frees its memory.
    tables_.push_back(t);
    return t;
  }
  TAB_tdst_Table* NewKeyTable(u32 capacity, float threshold = 0.1f) {
    auto* t = static_cast<TAB_tdst_Table*>(Allocator::MallocOrThrow(MEM_GetDefaultAllocator(), sizeof(TAB_tdst_Table)));
    TAB_KeyTable_Create(t, capacity, threshold);
    tables_.push_back(t);
    return t;
  }
  static u32 Capacity(TAB_tdst_Table* t) {
    u32 words = t->uc_Kind == TAB_Cuc_KeyTable ? 2 : 1;
    // pul_Last points at the last slot, not behind it, hence the plus 1. A key entry takes two
    // words, so the distance in words is halved first. For a pointer table of 2 slots the distance
    // is 1, which gives 2.
    return static_cast<u32>(t->pul_Last.get() - t->pul_Base.get()) / words + 1;
  }
  // Counts words, so it is an element index for pointer tables alone; a key table would give twice
  // the number.
  static u32 NextIndex(TAB_tdst_Table* t) { return static_cast<u32>(TAB_pul_Next(t) - TAB_pul_Base(t)); }
  // Holes inside the used part are included; slots behind the append position are not.
  static std::vector<u32> Used(TAB_tdst_Table* t) { return {TAB_pul_Base(t), TAB_pul_Next(t)}; }
  static u32 W(u32 n) { return plat::PtrToWord(Elem(n)); }

  std::vector<TAB_tdst_Table*> tables_;
};

TEST_F(TableTest, CreateGivesZeroedStorageAndRegisters) {
  TAB_tdst_Table* t = NewPtrTable(1);  // at least 2 slots
  EXPECT_EQ(Capacity(t), 2u);
  EXPECT_EQ(t->uc_Kind, TAB_Cuc_PtrTable);
  EXPECT_EQ(TAB_pul_Next(t), TAB_pul_Base(t));
  EXPECT_EQ(TAB_pul_Base(t)[1], 0u);
  TAB_tdst_Table* k = NewKeyTable(8, 1.0f);
  EXPECT_EQ(Capacity(k), 8u);
  EXPECT_EQ(k->uc_Kind, TAB_Cuc_KeyTable);
  EXPECT_EQ(TAB_gst_Registry.l_Count, 1);  // threshold 1.0 is not registered
  EXPECT_EQ(TAB_gst_Registry.pst_Head->pst_Table.get(), t);
}

TEST_F(TableTest, RemovalLeavesHolesExceptAtTheEnd) {
  TAB_tdst_Table* t = NewPtrTable(8);
  for (u32 i = 1; i <= 4; ++i) TAB_PtrTable_Add(t, Elem(i));
  TAB_PtrTable_Remove(t, Elem(2));
  // The removed slot holds the mark 1, and the elements behind it have not moved.
  EXPECT_EQ(Used(t), (std::vector<u32>{W(1), 1, W(3), W(4)}));
  EXPECT_EQ(t->l_NbHoles, 1);
  EXPECT_EQ(t->l_NbUsed, 3);
  TAB_PtrTable_Remove(t, Elem(2));  // absent: nothing
  TAB_PtrTable_RemoveAt(t, TAB_pul_Base(t) + 1);  // already free: left alone
  EXPECT_EQ(t->l_NbHoles, 1);
  TAB_PtrTable_Remove(t, Elem(4));  // last: the used part shrinks
  EXPECT_EQ(NextIndex(t), 3u);
  EXPECT_EQ(t->l_NbUsed, 2);
  EXPECT_EQ(TAB_pul_Base(t)[3], W(4));  // contents stay
  // These two calls take the append position from 3 to 1. The first removes the last live element,
  // the second a hole, so l_NbUsed drops by one and l_NbHoles goes from 1 to 0.
  TAB_PtrTable_RemoveAt(t, TAB_pul_Base(t) + 2);
  TAB_PtrTable_RemoveAt(t, TAB_pul_Base(t) + 1);  // the free mark at the end
  EXPECT_EQ(NextIndex(t), 1u);
  EXPECT_EQ(t->l_NbHoles, 0);
  EXPECT_EQ(t->l_NbUsed, 1);
  EXPECT_EQ(TAB_PtrTable_Find(t, Elem(1)), TAB_pul_Base(t));
  EXPECT_EQ(TAB_PtrTable_Find(t, Elem(3)), nullptr);  // behind the used part
}

TEST_F(TableTest, CompactionMovesLiveElementsDownInOrder) {
  TAB_tdst_Table* t = NewPtrTable(8);
  for (u32 i = 1; i <= 5; ++i) TAB_PtrTable_Add(t, Elem(i));
  TAB_PtrTable_Remove(t, Elem(2));
  TAB_PtrTable_Remove(t, Elem(4));
  TAB_PtrTable_Compact(t);
  EXPECT_EQ(Used(t), (std::vector<u32>{W(1), W(3), W(5)}));
  EXPECT_EQ(t->l_NbHoles, 0);
  // The two slots given up by the move get the free mark 1, not 0.
  EXPECT_EQ(TAB_pul_Base(t)[3], 1u);
  EXPECT_EQ(TAB_pul_Base(t)[4], 1u);

  // An empty slot inside the used part is not a counted hole: compaction
  // still closes it and takes the append position back one slot more.
  TAB_tdst_Table* e = NewPtrTable(8);
  TAB_PtrTable_Add(e, Elem(1));
  TAB_PtrTable_Add(e, Elem(2));
  TAB_PtrTable_Add(e, Elem(3));
  // l_NbHoles stays 0 here, so compaction cannot rely on that count to decide whether there is
  // work.
  TAB_pul_Base(e)[1] = 0;
  TAB_PtrTable_Compact(e);
  EXPECT_EQ(Used(e), (std::vector<u32>{W(1), W(3)}));
}

TEST_F(TableTest, CompactAllHonoursTheThreshold) {
  struct Case {
    int live, holes;
    float threshold;
    bool compacted;
  } cases[] = {
      {10, 1, 0.1f, false}, {10, 2, 0.1f, true}, {0, 1, 0.1f, true},
      {0, 0, 0.1f, false},  {1, 5, 1.0f, false}, {4, 3, 0.5f, true},
  };
  // Holes are measured against live elements, and the ratio has to exceed the threshold: 1 to 10
  // is not above 0.1, while 3 to 4 is above 0.5. With no live elements one hole is enough. A
  // threshold of 1.0 keeps the table out of the registry, so 5 holes to 1 live element stay.
  for (const auto& c : cases) {
    TAB_tdst_Table* t = NewPtrTable(32, c.threshold);
    // Holes in front, live elements behind them (one removed again for 0 live).
    u32 total = static_cast<u32>(c.holes + (c.live > 0 ? c.live : 1));
    for (u32 i = 1; i <= total; ++i) TAB_PtrTable_Add(t, Elem(i));
    for (int h = 1; h <= c.holes; ++h) TAB_PtrTable_Remove(t, Elem(h));
    // The extra element kept the holes away from the end while they were made. Removing it shrinks
    // the used part and adds no hole: for 1 hole, two elements are added and both removed, leaving
    // 1 hole and 0 live.
    if (c.live == 0) TAB_PtrTable_Remove(t, Elem(total));
    ASSERT_EQ(t->l_NbHoles, c.holes);
    ASSERT_EQ(t->l_NbUsed, c.live);
    int holes_before = t->l_NbHoles;
    TAB_CompactAll();
    // Having no holes afterwards proves a compaction just where there were some before.
    EXPECT_EQ(t->l_NbHoles == 0 && holes_before > 0, c.compacted)
        << c.live << " live, " << c.holes << " holes, threshold " << c.threshold;
    // Takes the table off the registry, so the pass of the next round meets its own table alone.
    TAB_Table_Destroy(t);
  }
}

TEST_F(TableTest, ResizeRoundsSmallChangesUpTo50Slots) {
  TAB_tdst_Table* t = NewPtrTable(100);
  for (u32 i = 1; i <= 30; ++i) TAB_PtrTable_Add(t, Elem(i));
  // A request less than 50 slots away from the present capacity gives the present capacity plus
  // 50, even when it asks for less: 80 from 100 gives 150, and 0 from 20 gives 70. Larger changes
  // are taken as asked, as from 150 to 20, but the result is at least 2.
  TAB_PtrTable_Resize(t, 80);
  EXPECT_EQ(Capacity(t), 150u);
  EXPECT_EQ(NextIndex(t), 30u);
  EXPECT_EQ(TAB_pul_Base(t)[29], W(30));
  EXPECT_EQ(TAB_pul_Base(t)[30], 0u);
  TAB_PtrTable_Resize(t, 20);
  EXPECT_EQ(Capacity(t), 20u);
  EXPECT_EQ(NextIndex(t), 19u);  // capped at the new last slot
  TAB_PtrTable_Resize(t, 0);
  EXPECT_EQ(Capacity(t), 70u);
  TAB_PtrTable_Resize(t, 500);
  EXPECT_EQ(Capacity(t), 500u);
  TAB_PtrTable_Resize(t, 1);
  EXPECT_EQ(Capacity(t), 2u);
}

TEST_F(TableTest, AppendGrowsWhenFull) {
  TAB_tdst_Table* t = NewPtrTable(2);
  TAB_PtrTable_Add(t, Elem(1));
  u32* after = TAB_PtrTable_Add(t, Elem(2));
  // Add returns the append position behind the new element, not the element. Filling the last slot
  // does not grow the table yet; the next Add does.
  EXPECT_EQ(after, TAB_pul_Next(t));
  EXPECT_EQ(Capacity(t), 2u);
  TAB_PtrTable_Add(t, Elem(3));  // 1.1 x 2 + 1 = 3 is within 50: 52 slots
  EXPECT_EQ(Capacity(t), 52u);
  EXPECT_EQ(Used(t), (std::vector<u32>{W(1), W(2), W(3)}));
  for (u32 i = 4; i <= 600; ++i) TAB_PtrTable_Add(t, Elem(i));
  EXPECT_EQ(t->l_NbUsed, 600);
  // Steps of 50 up to 502; then round(1.1 x 502) + 1 = 553 and
  // round(1.1 x 553) + 1 = 609.
  EXPECT_EQ(Capacity(t), 609u);
  for (u32 i = 1; i <= 600; ++i) ASSERT_EQ(TAB_pul_Base(t)[i - 1], W(i));
}

TEST_F(TableTest, KeyTablesGrowByATruncatedTenthPlusOne) {
  TAB_tdst_Table* t = NewKeyTable(505);
  // Keys are multiples of 4, so none equals the mark 1 of a free entry. With 505 entries the step
  // is 51, just too large to be rounded up to 50.
  for (u32 i = 1; i <= 505; ++i) TAB_KeyTable_Add(t, i * 4, i);
  EXPECT_EQ(Capacity(t), 505u);
  TAB_KeyTable_Add(t, 506 * 4, 506);
  // 1.1 x 505 = 555.5: truncated 555, plus 1 (a pointer table rounds: 557).
  EXPECT_EQ(Capacity(t), 556u);
  for (u32 i = 1; i <= 506; ++i) ASSERT_EQ(TAB_pst_KeyBase(t)[i - 1].ul_Value, i);
}

TEST_F(TableTest, KeyTables) {
  TAB_tdst_Table* t = NewKeyTable(2);
  TAB_KeyTable_Add(t, 0x100, 7);
  TAB_KeyTable_Add(t, 0x200, 8);
  TAB_tdst_KeyElem* after = TAB_KeyTable_Add(t, 0x300, 9);
  EXPECT_EQ(after, TAB_pst_KeyNext(t));
  EXPECT_EQ(Capacity(t), 52u);
  TAB_KeyTable_Add(t, 0x400, 10);
  // The index counts entries, not words.
  EXPECT_EQ(TAB_KeyTable_FindIndex(t, 0x300), 2);
  EXPECT_EQ(TAB_KeyTable_FindIndex(t, 0x999), -1);
  EXPECT_EQ(TAB_KeyTable_Find(t, 0x200)->ul_Value, 8u);
  TAB_KeyTable_Remove(t, 0x200);
  TAB_tdst_KeyElem* hole = TAB_pst_KeyBase(t) + 1;
  // A free entry is known by its key of 1; its value is cleared to 0 as well.
  EXPECT_EQ(hole->ul_Key, 1u);
  EXPECT_EQ(hole->ul_Value, 0u);
  EXPECT_EQ(t->l_NbHoles, 1);
  TAB_KeyTable_RemoveAt(t, TAB_pst_KeyBase(t) + 3);  // last: shrinks, still marked
  EXPECT_EQ(TAB_pst_KeyNext(t), TAB_pst_KeyBase(t) + 3);
  // Unlike a pointer table, a key table marks the entry even when the used part shrinks past it.
  EXPECT_EQ(TAB_pst_KeyBase(t)[3].ul_Key, 1u);
  // Entries 0x100, hole, 0x300 become 0x100, 0x300, and the slot given up at index 2 is marked
  // free.
  TAB_KeyTable_Compact(t);
  EXPECT_EQ(TAB_pst_KeyNext(t), TAB_pst_KeyBase(t) + 2);
  EXPECT_EQ(TAB_pst_KeyBase(t)[1].ul_Key, 0x300u);
  EXPECT_EQ(TAB_pst_KeyBase(t)[1].ul_Value, 9u);
  EXPECT_EQ(TAB_pst_KeyBase(t)[2].ul_Key, 1u);
  TAB_KeyTable_Resize(t, 200);
  EXPECT_EQ(TAB_KeyTable_Find(t, 0x300)->ul_Value, 9u);
  // Clearing drops the entries, so even a key that was present a moment ago is no longer found.
  TAB_Table_Clear(t);
  EXPECT_EQ(TAB_KeyTable_Find(t, 0x100), nullptr);
  EXPECT_EQ(t->l_NbUsed, 0);
}

TEST_F(TableTest, RegistryKeepsOrderAndForgetsDestroyedTables) {
  TAB_tdst_Table* a = NewPtrTable(4);
  TAB_tdst_Table* b = NewKeyTable(4);
  TAB_tdst_Table* c = NewPtrTable(4);
  EXPECT_EQ(TAB_gst_Registry.l_Count, 3);
  // Destroying the middle table has to join its neighbours in both directions, which the checks on
  // pst_Next and pst_Prev cover.
  TAB_Table_Destroy(b);
  EXPECT_EQ(b->pul_Base.get(), nullptr);
  EXPECT_EQ(TAB_gst_Registry.l_Count, 2);
  EXPECT_EQ(TAB_gst_Registry.pst_Head->pst_Table.get(), a);
  EXPECT_EQ(TAB_gst_Registry.pst_Head->pst_Next->pst_Table.get(), c);
  EXPECT_EQ(TAB_gst_Registry.pst_Tail->pst_Prev->pst_Table.get(), a);
  TAB_Table_Destroy(c);
  EXPECT_EQ(TAB_gst_Registry.pst_Tail->pst_Table.get(), a);
  // Other kinds are skipped by the compaction pass.
  TAB_PtrTable_Add(a, Elem(1));
  TAB_PtrTable_Add(a, Elem(2));
  TAB_PtrTable_Remove(a, Elem(1));
  // One hole to one live element is far above the threshold of 0.1, so the kind alone keeps this
  // table from being compacted.
  a->uc_Kind = 99;
  TAB_CompactAll();
  EXPECT_EQ(a->l_NbHoles, 1);
  // With its kind back the table would qualify again, so the last check depends on the closed
  // registry alone.
  a->uc_Kind = TAB_Cuc_PtrTable;
  // TearDown destroys the tables and closes the registry after this, so both have to work once it
  // is closed.
  TAB_Registry_Close();
  EXPECT_EQ(TAB_gst_Registry.l_Count, 0);
  EXPECT_FALSE(TAB_gst_Registry.b_Enabled);
  TAB_CompactAll();  // disabled: nothing
  EXPECT_EQ(a->l_NbHoles, 1);
}

TEST(TableEntries, EmptyEntry) {
  EXPECT_EQ(TAB_IsEmptyEntry(0), 1);
  EXPECT_EQ(TAB_IsEmptyEntry(0x12345671), 1);
  EXPECT_EQ(TAB_IsEmptyEntry(1), 1);
  EXPECT_EQ(TAB_IsEmptyEntry(0x12345678), 0);
  // The lowest bit alone does not decide: this value has it set and still counts as used, while
  // one ending in 1 counts as empty.
  EXPECT_EQ(TAB_IsEmptyEntry(0x12345673), 0);
}

// ---------------------------------------------------------------------------

i32 CompareInts(LST_tdst_Node* n, LST_tdst_Node* existing) {
  // The new node comes first and the existing one second. Subtraction gives the right sign as long
  // as the difference fits in i32, which holds for the small test values.
  return static_cast<i32>(plat::PtrToWord(LST_p_Item(n))) - static_cast<i32>(plat::PtrToWord(LST_p_Item(existing)));
}

std::vector<u32> Items(const LST_tdst_List& l) {
  std::vector<u32> v;
  // Walks the links from the head instead of using l_Count, so a broken chain shows up in the
  // comparison.
  for (LST_tdst_Node* n = l.pst_Head.get(); n; n = n->pst_Next.get()) v.push_back(n->ul_Item);
  return v;
}

// Stores the number itself as the pointer value; it must not be dereferenced.
void* Int(u32 v) { return plat::WordToPtr<void>(v); }

TEST(List, OrderedInsertion) {
  LST_tdst_List l;
  LST_Init(&l, CompareInts);
  for (u32 v : {7u, 1u, 3u}) LST_Insert(&l, Int(v));
  // Insert returns the new number of elements, here 4, not a position.
  EXPECT_EQ(LST_Insert(&l, Int(5)), 4);
  EXPECT_EQ(Items(l), (std::vector<u32>{1, 3, 5, 7}));
  LST_Insert(&l, Int(9));
  // A value larger than the rest goes in at the end, so the tail has to move with it.
  EXPECT_EQ(l.pst_Tail->ul_Item, 9u);
  // An equal key goes before the existing node.
  auto* existing3 = l.pst_Head->pst_Next.get();
  LST_Insert(&l, Int(3));
  EXPECT_EQ(l.pst_Head->pst_Next->pst_Next.get(), existing3);
  EXPECT_EQ(Items(l), (std::vector<u32>{1, 3, 3, 5, 7, 9}));
  LST_Clear(&l);
  EXPECT_EQ(l.l_Count, 0);
  EXPECT_EQ(l.pst_Head.get(), nullptr);
  // Clearing empties the list but keeps its comparison, so it can be filled in order again.
  EXPECT_EQ(l.pfn_Compare, CompareInts);
}

TEST(List, AppendAndRemove) {
  LST_tdst_List l;
  // Without a comparison, Insert appends, and equal values may stand side by side or apart.
  LST_Init(&l, nullptr);
  for (u32 v : {4u, 2u, 8u, 2u}) LST_Insert(&l, Int(v));
  EXPECT_EQ(Items(l), (std::vector<u32>{4, 2, 8, 2}));
  LST_Remove(&l, Int(2));  // the first one
  EXPECT_EQ(Items(l), (std::vector<u32>{4, 8, 2}));
  LST_Remove(&l, Int(2));  // the tail: tail moves back
  EXPECT_EQ(l.pst_Tail->ul_Item, 8u);
  // Removing a value that is not in the list changes nothing, so the count stays at 2.
  LST_Remove(&l, Int(99));
  EXPECT_EQ(l.l_Count, 2);
  LST_Remove(&l, Int(4));  // the head
  EXPECT_EQ(l.pst_Head->ul_Item, 8u);
  LST_Remove(&l, Int(8));
  EXPECT_EQ(l.pst_Head.get(), nullptr);
  EXPECT_EQ(l.pst_Tail.get(), nullptr);
  // A list emptied by removals takes new elements again, with head and tail on the same node.
  EXPECT_EQ(LST_Insert(&l, Int(6)), 1);
  EXPECT_EQ(l.pst_Head.get(), l.pst_Tail.get());
  LST_Clear(&l);
}

}  // namespace

}  // namespace table_test

namespace table_test {

namespace {

// A capacity from data whose size does not fit in 32 bits is memory that
// cannot be had (a group table file of 512 MiB + 1 asks for 0x20000001 key
// slots: 8 bytes each, which wrapped to 8 bytes in 32-bit arithmetic).
TEST_F(TableTest, CapacitiesBeyondThirtyTwoBitsOfBytesAreRefused) {
  // Zeroed so that a null base after the failed calls is meaningful, and kept out of tables_
  // because no table is ever created in it.
  auto* t = static_cast<TAB_tdst_Table*>(MEM_AllocZeroed(sizeof(TAB_tdst_Table)));
  EXPECT_THROW(TAB_KeyTable_Create(t, 0x20000001u, 1.0f), zor::MemoryException);
  // 0x40000001 slots of 4 bytes are 0x100000004 bytes, which would wrap to 4 in 32 bits.
  EXPECT_THROW(TAB_PtrTable_Create(t, 0x40000001u, 1.0f), zor::MemoryException);
  EXPECT_EQ(t->pul_Base.get(), nullptr);
  MEM_Free(t);
  TAB_tdst_Table* small = NewKeyTable(4, 1.0f);
  EXPECT_THROW(TAB_KeyTable_Resize(small, 0x20000001u), zor::MemoryException);
  // The size is refused before the old storage is given up, so a caller that catches the exception
  // still has a usable table.
  EXPECT_EQ(Capacity(small), 4u) << "the table is left as it was";
}

}  // namespace

}  // namespace table_test
