#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "big_fixture.h"
#include "platform/debug_output.h"

namespace loader_test {

namespace {

using bigtest::BigTest;
using bigtest::Text;
using bigtool::BigFileBuilder;
using ::testing::ExitedWithCode;

// Loaded objects are static records (their addresses fit a pointer word).
struct Loaded {
  u32 position;
};
Loaded g_objects[16];
std::vector<u32> g_calls;
u32 g_nextObject = 0;
std::vector<u32> g_keysSeen;

void* Load(u32 position) {
  g_calls.push_back(position);
  g_keysSeen.push_back(LOA_GetCurrentKey());
  Loaded* o = &g_objects[g_nextObject++ % 16];
  o->position = position;
  return o;
}

void* LoadNothing(u32 position) {
  g_calls.push_back(position);
  return nullptr;
}

P32<void> g_nested[3];
void* LoadAndRequestThree(u32 position) {
  void* self = Load(position);
  LOA_AddRequest(0x31, &g_nested[0], Load, 1);
  LOA_AddRequest(0x32, &g_nested[1], Load, 1);
  LOA_AddRequest(0x33, &g_nested[2], Load, 1);
  return self;
}

class Loader : public BigTest {
 protected:
  void SetUp() override {
    BigTest::SetUp();
    g_calls.clear();
    g_keysSeen.clear();
    g_nextObject = 0;
    BigFileBuilder b;
    for (u32 k = 0x10; k < 0x40; ++k) b.AddFile(k, Text("file"));
    Open(b);
  }
  u32 Pos(u32 key) { return BIG_KeyToPos(key); }
};

TEST_F(Loader, OneLoadPerKey) {
  P32<void> a, b;
  LOA_AddRequest(0x10, &a, Load, 0x11);
  LOA_AddRequest(0x10, &b, Load, 0x11);
  LOA_Resolve();
  ASSERT_EQ(g_calls.size(), 1u);
  EXPECT_EQ(g_calls[0], Pos(0x10));
  EXPECT_EQ(g_keysSeen[0], 0x10u);
  EXPECT_EQ(a.get(), &g_objects[0]);
  EXPECT_EQ(b.get(), a.get());
  EXPECT_EQ(LOA_PosToAddress(Pos(0x10)), a.get());
  EXPECT_EQ(LOA_AddressToPos(a.get()), Pos(0x10));
}

TEST_F(Loader, FlagBehaviours) {
  P32<void> out;
  // 0x04: loaded but not registered, so loaded again.
  LOA_AddRequest(0x11, &out, Load, 0x04);
  LOA_AddRequest(0x11, &out, Load, 0x04);
  LOA_Resolve();
  EXPECT_EQ(g_calls.size(), 2u);
  EXPECT_EQ(LOA_PosToAddress(Pos(0x11)), LOA_NoAddress());
  // 0x08: never loads; null until the file is loaded, then the object.
  out = &g_objects[15];
  LOA_AddRequest(0x12, &out, Load, 0x08);
  LOA_Resolve();
  EXPECT_EQ(out.get(), nullptr);
  EXPECT_EQ(g_calls.size(), 2u);
  P32<void> loaded, shared, noRegister;
  LOA_AddRequest(0x12, &loaded, Load, 0x01);
  LOA_AddRequest(0x12, &shared, Load, 0x08);
  LOA_AddRequest(0x12, &noRegister, Load, 0x04);  // registered already: shared
  LOA_Resolve();
  EXPECT_EQ(g_calls.size(), 3u);
  EXPECT_EQ(shared.get(), loaded.get());
  EXPECT_EQ(noRegister.get(), loaded.get());
  // A loader that fails: null, nothing registered, loaded again next time.
  LOA_AddRequest(0x13, &out, LoadNothing, 1);
  LOA_AddRequest(0x13, &out, LoadNothing, 1);
  LOA_Resolve();
  EXPECT_EQ(out.get(), nullptr);
  EXPECT_EQ(g_calls.size(), 5u);
}

// Requests made after a point lose their out words; the ones before keep
// theirs.
TEST_F(Loader, DroppedRequestsWriteNothing) {
  Loaded* sentinel = &g_objects[15];
  P32<void> kept, first, second;
  first = sentinel;
  second = sentinel;
  LOA_AddRequest(0x14, &kept, Load, 1);
  const i32 since = LOA_gi_WriteRequest;
  LOA_AddRequest(0x15, &first, Load, 1);
  LOA_AddRequest(0x16, &second, Load, 1);
  LOA_DropRequestsSince(since);
  LOA_Resolve();
  EXPECT_EQ(kept.get(), LOA_PosToAddress(Pos(0x14)));
  EXPECT_NE(kept.get(), nullptr);
  EXPECT_EQ(first.get(), sentinel);
  EXPECT_EQ(second.get(), sentinel);
}

TEST_F(Loader, KeysZeroAndNoneQueueNothing) {
  for (u32 key : {0u, 0xFFFFFFFFu}) {
    P32<void> out = &g_objects[0];
    LOA_AddRequest(key, &out, Load, 1);
    EXPECT_EQ(out.get(), nullptr);
    EXPECT_EQ(LOA_gi_ReadRequest, LOA_gi_WriteRequest);
  }
  LOA_AddRequest(0, nullptr, Load, 1);
}

TEST_F(Loader, NestedRequestsAreFirstInFirstOut) {
  P32<void> a, b, c;
  LOA_AddRequest(0x20, &a, LoadAndRequestThree, 1);
  LOA_AddRequest(0x21, &b, Load, 1);
  LOA_AddRequest(0x22, &c, Load, 1);
  LOA_Resolve();
  const u32 order[] = {0x20, 0x21, 0x22, 0x31, 0x32, 0x33};
  ASSERT_EQ(g_keysSeen.size(), 6u);
  for (int i = 0; i < 6; ++i) {
    EXPECT_EQ(g_keysSeen[i], order[i]);
    EXPECT_EQ(g_calls[i], Pos(order[i]));
  }
  EXPECT_EQ(g_nested[2].get(), &g_objects[5]);
}

// Tables opened again start an idle loader: its current key names no file
// read before, so a reader asking for it outside a load sees none.
TEST_F(Loader, TablesOpenedAgainForgetTheLastCurrentKey) {
  for (void (*reset)() : {LOA_InitTables, LOA_CloseTables}) {
    P32<void> a;
    LOA_InitTables();
    LOA_AddRequest(0x10, &a, Load, 1);
    LOA_Resolve();
    reset();
    EXPECT_EQ(LOA_GetCurrentKey(), 0u);
    LOA_AddRequest(0x11, &a, Load, 1);
    EXPECT_EQ(LOA_GetCurrentKey(), 0x11u);
    LOA_InitTables();
  }
}

TEST_F(Loader, KeysWithoutAPosition) {
  // A key the bigfile does not hold is its own position.
  P32<void> out;
  LOA_AddRequest(0x7777, &out, Load, 1);
  LOA_Resolve();
  ASSERT_EQ(g_calls.size(), 1u);
  EXPECT_EQ(g_calls[0], 0x7777u);
  AI_gb_CompiledFunctions = 0;
  out = &g_objects[3];
  LOA_AddRequest(0x8888, &out, Load, 0);
  LOA_Resolve();
  EXPECT_EQ(out.get(), &g_objects[3]);  // untouched
  LOA_AddRequest(0x1234, &out, Load, 0x11);
  EXPECT_EXIT(LOA_Resolve(), ExitedWithCode(255), "Key does not exists \\(1234\\)");
}

TEST_F(Loader, DeleteAddressForgetsTheObject) {
  P32<void> out;
  LOA_AddRequest(0x14, &out, Load, 1);
  LOA_Resolve();
  void* a = out.get();
  LOA_DeleteAddress(a);
  EXPECT_EQ(LOA_AddressToPos(a), 0xFFFFFFFFu);
  EXPECT_EQ(LOA_PosToAddress(Pos(0x14)), LOA_NoAddress());
  LOA_DeleteAddress(a);  // not registered: nothing
  LOA_AddRequest(0x14, &out, Load, 1);
  LOA_Resolve();
  EXPECT_EQ(g_calls.size(), 2u);
}

TEST_F(Loader, ARecordRegisteredUnderTwoPositionsIsForgottenAtBoth) {
  // A world merged into its container is kept under the container's key
  // and registered once more under its own.
  P32<void> out;
  LOA_AddRequest(0x15, &out, Load, 1);
  LOA_Resolve();
  void* container = out.get();
  LOA_AddAddress(Pos(0x16), container);
  EXPECT_EQ(LOA_PosToAddress(Pos(0x15)), container);
  EXPECT_EQ(LOA_PosToAddress(Pos(0x16)), container);
  LOA_DeleteAddress(container);
  EXPECT_EQ(LOA_PosToAddress(Pos(0x15)), LOA_NoAddress());
  EXPECT_EQ(LOA_PosToAddress(Pos(0x16)), LOA_NoAddress());
  EXPECT_EQ(LOA_AddressToPos(container), 0xFFFFFFFFu);
  // Both keys load again.
  g_calls.clear();
  LOA_AddRequest(0x16, &out, Load, 1);
  LOA_AddRequest(0x15, &out, Load, 1);
  LOA_Resolve();
  EXPECT_EQ(g_calls, (std::vector<u32>{Pos(0x16), Pos(0x15)}));
}

TEST_F(Loader, ForgettingARecordLeavesAPositionThatNamesAnotherOne) {
  // A position registered again for a new record still names it after the
  // old record is forgotten.
  LOA_AddAddress(Pos(0x17), &g_objects[10]);
  LOA_AddAddress(Pos(0x17), &g_objects[11]);
  LOA_DeleteAddress(&g_objects[10]);
  EXPECT_EQ(LOA_PosToAddress(Pos(0x17)), &g_objects[11]);
  LOA_DeleteAddress(&g_objects[11]);
  EXPECT_EQ(LOA_PosToAddress(Pos(0x17)), LOA_NoAddress());
}

void* LoadOtherKind(u32 position) { return Load(position); }

TEST_F(Loader, AFileLoadedAsOneKindIsNotHandedToAnotherKind) {
  // Damaged data names one file as two kinds of file: the second kind gets
  // null (and would otherwise free the first kind's record as its own).
  P32<void> first, second, again;
  LOA_AddRequest(0x18, &first, Load, 1);
  LOA_AddRequest(0x18, &second, LoadOtherKind, 1);
  LOA_AddRequest(0x18, &again, Load, 1);
  LOA_Resolve();
  EXPECT_EQ(g_calls.size(), 1u);
  EXPECT_NE(first.get(), nullptr);
  EXPECT_EQ(second.get(), nullptr);
  EXPECT_EQ(again.get(), first.get());
  // The call-when-loaded form does not run the other kind's routine either.
  second = &g_objects[15];
  LOA_AddRequest(0x18, &second, LoadOtherKind, 1 | LOA_kCallWhenLoaded);
  LOA_Resolve();
  EXPECT_EQ(g_calls.size(), 1u);
  EXPECT_EQ(second.get(), nullptr);
  // Once the record is forgotten the file loads as the other kind.
  LOA_DeleteAddress(first.get());
  LOA_AddRequest(0x18, &second, LoadOtherKind, 1);
  LOA_Resolve();
  EXPECT_EQ(g_calls.size(), 2u);
  EXPECT_NE(second.get(), nullptr);
  EXPECT_EQ(LOA_PosToAddress(Pos(0x18)), second.get());
  // A record registered directly has no kind: every request shares it.
  LOA_AddAddress(Pos(0x19), &g_objects[12]);
  LOA_AddRequest(0x19, &first, Load, 1);
  LOA_AddRequest(0x19, &second, LoadOtherKind, 1);
  LOA_Resolve();
  EXPECT_EQ(first.get(), &g_objects[12]);
  EXPECT_EQ(second.get(), &g_objects[12]);
}

TEST_F(Loader, TheRingHoldsRequestsUpToItsLimit) {
  for (i32 i = 0; i < LOA_kRequestRing - 1; ++i) LOA_AddRequest(0x15, nullptr, Load, 1);
  EXPECT_EXIT(LOA_AddRequest(0x15, nullptr, Load, 1), ExitedWithCode(255),
              "Too many pending load requests");
  LOA_Resolve();
  EXPECT_EQ(g_calls.size(), 1u);
}

TEST_F(Loader, HandleTable) {
  std::vector<LOA_tdst_Handle*> handles;
  for (u32 i = 0; i < 128; ++i) {
    handles.push_back(LOA_HandleFromKey(0x1000 + i));
    ASSERT_NE(handles.back(), nullptr);
  }
  EXPECT_EQ(LOA_HandleFromKey(0x1000),
            handles[0]);  // same key: one more reference
  EXPECT_EQ(handles[0]->i_RefCount, 2);
  std::string debug;
  plat::SetDebugSink([&](const char* t) { debug += t; });
  EXPECT_EQ(LOA_HandleFromKey(0x2000), nullptr);
  plat::SetDebugSink({});
  EXPECT_EQ(debug, "Too Many Handles, Cannot Allocate");
  LOA_ReleaseHandle(handles[5]);
  LOA_tdst_Handle* again = LOA_HandleFromKey(0x2000);
  EXPECT_EQ(again, handles[5]);
  EXPECT_EQ(LOA_GetHandleKey(again), 0x2000u);
  EXPECT_EQ(LOA_GetHandleKey(nullptr), 0xFFFFFFFFu);
  EXPECT_EQ(LOA_HandlesInUse(), 128);
  LOA_ReleaseHandle(nullptr);
}

TEST_F(Loader, HandlesTakeTheAddressWhenTheFileLoads) {
  LOA_tdst_Handle* h = LOA_HandleFromKey(0x16);
  void* a = &g_objects[9];
  LOA_GetHandleAddress(h, &a);
  EXPECT_EQ(a, nullptr);
  P32<void> out;
  LOA_AddRequest(0x16, &out, Load, 1);
  LOA_Resolve();
  LOA_GetHandleAddress(h, &a);
  EXPECT_EQ(a, out.get());
  LOA_ClearAddressInHandles(a);
  LOA_GetHandleAddress(h, &a);
  EXPECT_EQ(a, nullptr);
  LOA_tdst_Handle* byAddress = LOA_HandleFromAddress(&g_objects[7]);
  EXPECT_EQ(LOA_HandleFromAddress(&g_objects[7]), byAddress);
  EXPECT_EQ(LOA_GetHandleKey(byAddress), 0xFFFFFFFFu);
  LOA_GetHandleAddress(nullptr, &a);
  EXPECT_EQ(a, nullptr);
}

TEST(SortedArray, InsertSearchRemove) {
  LOA_tdst_SortedArray a;
  LOA_SortedArray_Init(&a, 2);
  for (u32 k : {50u, 10u, 0x80000000u, 30u}) LOA_SortedArray_Insert(k, k + 1, &a);
  EXPECT_EQ(a.i_Count, 4);
  EXPECT_EQ(a.i_Capacity, 4);
  const u32 sorted[] = {10, 30, 50, 0x80000000u};
  for (int i = 0; i < 4; ++i) EXPECT_EQ(a.dst_Pairs[i].ul_Key, sorted[i]);
  LOA_SortedArray_Insert(30, 99, &a);  // replaces
  EXPECT_EQ(a.i_Count, 4);
  EXPECT_EQ(LOA_SortedArray_Search(30, &a), 99u);
  EXPECT_EQ(LOA_SortedArray_LastPredecessor(), 0);
  EXPECT_EQ(LOA_SortedArray_Search(40, &a), 0xFFFFFFFFu);
  EXPECT_EQ(LOA_SortedArray_LastPredecessor(), 1);
  EXPECT_EQ(LOA_SortedArray_Search(5, &a), 0xFFFFFFFFu);
  EXPECT_EQ(LOA_SortedArray_LastPredecessor(), -1);
  u32 v = 7;
  EXPECT_FALSE(LOA_SortedArray_Remove(40, &a, &v));
  EXPECT_EQ(v, 0u);
  EXPECT_TRUE(LOA_SortedArray_Remove(10, &a, &v));
  EXPECT_EQ(v, 11u);
  EXPECT_EQ(a.i_Count, 3);
  LOA_gb_KeepSorted = 0;
  LOA_SortedArray_Insert(1, 2, &a);
  LOA_SortedArray_Insert(1, 3, &a);  // appended, duplicates kept
  LOA_gb_KeepSorted = 1;
  EXPECT_EQ(a.i_Count, 5);
  LOA_SortedArray_Sort(&a);
  EXPECT_EQ(a.dst_Pairs[0].ul_Key, 1u);
  LOA_SortedArray_Free(&a);
  EXPECT_EQ(a.dst_Pairs, nullptr);
  EXPECT_EQ(a.i_Count, 0);
  // Created empty: inserts still find room.
  LOA_SortedArray_Init(&a, 0);
  for (u32 k = 0; k < 100; ++k) LOA_SortedArray_Insert(k, k, &a);
  EXPECT_EQ(LOA_SortedArray_Search(77, &a), 77u);
  LOA_SortedArray_Free(&a);
}

}  // namespace

}  // namespace loader_test
