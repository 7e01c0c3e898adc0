/*
 * Tests the lookup of allocators by type number, the allocation calls that throw when no memory is
 * found, and the search from an address back to the allocator that owns it. The tests share the
 * process-wide allocators. Calls expected to be fatal therefore run in death-test child processes,
 * which leaves the heap the other tests use as it was.
 */
#include "base/memory/allocator.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "base/system/exception.h"
#include "null_allocator.h"
#include "platform/vm.h"

namespace allocator_test {

namespace {

TEST(Allocator, TypesAndCache) {
  EXPECT_EQ(GetAllocator(3), nullptr);
  EXPECT_EQ(GetAllocator(5), nullptr);
  EXPECT_EQ(GetAllocator(-1), nullptr);
  Allocator* a = GetAllocator(Allocator::kTypeHybrid);
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(GetAllocator(Allocator::kTypeHybrid), a);
  EXPECT_EQ(MEM_GetDefaultAllocator(), a);
  for (i32 type : {0, 1, 4}) {
    Allocator* t = MEM_GetAllocator(type);
    ASSERT_NE(t, nullptr) << type;
    EXPECT_EQ(GetAllocator(type), t);
  }
  // Every allocator's page-table word is its own and never 0, the word of
  // pages nobody owns.
  for (i32 type : {0, 1, 2, 4}) {
    Allocator* t = MEM_GetAllocator(type);
    EXPECT_NE(t->OwnerWord(), 0u) << type;
    EXPECT_EQ(Allocator::FromOwnerWord(t->OwnerWord()), t) << type;
  }
  EXPECT_EQ(Allocator::FromOwnerWord(0), nullptr);
  EXPECT_NE(MEM_gi_MemoryCategory, -1);
}

// The second failure is caught as zor::Exception, so the text must be readable through that type
// too. FAIL() returns from the test at once if a call comes back without throwing.
TEST(Allocator, ThrowingEntryPoints) {
  NullAllocator empty;
  try {
    Allocator::MallocOrThrow(&empty, 16);
    FAIL() << "no exception";
  } catch (const zor::MemoryException& e) {
    EXPECT_STREQ(e.GetText(), "There is not enough memory!");
  }
  try {
    Allocator::ReallocOrThrow(&empty, nullptr, 16);
    FAIL() << "no exception";
  } catch (const zor::Exception& e) {
    EXPECT_STREQ(e.GetText(), "There is not enough memory!");
  }
}

TEST(Allocator, DefaultBlocksAreLowAndOwned) {
  Allocator* def = MEM_GetDefaultAllocator();
  for (u32 size : {1u, 16u, 200u, 300u, 5000u, 200000u}) {
    auto* p = static_cast<u8*>(Allocator::MallocOrThrow(def, size));
    EXPECT_TRUE(plat::VmInRegion(p)) << size;
    EXPECT_LT(reinterpret_cast<uintptr_t>(p) + size, 0x100000000ull);
    std::memset(p, 0x5A, size);
    Allocator* owner = FindOwner(p);
    ASSERT_NE(owner, nullptr);
    // The last byte of the 200000-byte block lies many pages past its first, so ownership must be
    // recorded for the whole block, not just where it starts.
    EXPECT_EQ(FindOwner(p + size - 1), owner);
    owner->Free(p);
  }
  MEM_Free(nullptr);
}

TEST(AllocatorDeathTest, FindOwnerOutsideTheRegionIsFatal) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  int onStack = 0;
  // The expected text is matched against the child's stderr and stops at 0x because the stack
  // address differs between runs.
  EXPECT_EXIT(FindOwner(&onStack), testing::ExitedWithCode(255),
              "Unable to find an allocator owner for allocation at address: 0x");
}

}  // namespace

namespace {

TEST(EngineAllocator, ContainersLiveInEngineMemory) {
  std::vector<int, zor::EngineAllocator<int>> v;
  for (int i = 0; i < 1000; ++i) v.push_back(i);
  EXPECT_TRUE(plat::VmInRegion(v.data()));
  // 1000 ints need at least 4000 bytes, which the packed allocator serves; the string's 101 bytes,
  // terminator included, come from the pool.
  EXPECT_EQ(FindOwner(v.data()), MEM_GetAllocator(Allocator::kTypePacked));
  std::basic_string<char, std::char_traits<char>, zor::EngineAllocator<char>> s(100, 'x');
  EXPECT_TRUE(plat::VmInRegion(s.data()));
  EXPECT_EQ(FindOwner(s.data()), MEM_GetAllocator(Allocator::kTypePool));
  zor::EngineAllocator<double> a;
  // 2^40 doubles are 2^43 bytes, whose low 32 bits are all 0: a size cut to 32 bits would pass for
  // an empty request instead of throwing.
  EXPECT_THROW(a.allocate(size_t(1) << 40), zor::MemoryException);
}

}  // namespace

namespace {

TEST(AllocatorDeathTest, SystemBlocksHaveNoOwner) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  void* p = MEM_GetAllocator(Allocator::kTypeSystem)->Malloc(64);
  EXPECT_EXIT(FindOwner(p), testing::ExitedWithCode(255), "Unable to find an allocator owner for allocation");
  // The fatal lookup ended only the child, so the block is still live here and has to be freed.
  MEM_GetAllocator(Allocator::kTypeSystem)->Free(p);
}

}  // namespace

namespace {

// A block handed back twice, or an address inside a block, stops the process
// instead of corrupting the allocator's free lists.
TEST(AllocatorDeathTest, BadFreesAreFatal) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  struct Case {
    const char* what;
    u32 size;
    u32 offset;  // added to the block for the second free
    bool freeFirst;
    const char* message;
  } cases[] = {
      {"pool double free", 24, 0, true, "already free"},
      {"pool interior", 24, 8, false, "not a block of pool page"},
      {"packed double free", 4000, 0, true, "not a block in use"},
      {"packed interior", 4000, 16, false, "not a block in use"},
  };
  // Rows with freeFirst free p twice at offset 0; the interior rows free once, at p + 8 or p + 16.
  for (const Case& c : cases) {
    EXPECT_EXIT(
        {
          Allocator* a = MEM_GetDefaultAllocator();
          void* keep = a->Malloc(c.size);  // keeps the page or chunk alive
          auto* p = static_cast<u8*>(a->Malloc(c.size));
          if (c.freeFirst) a->Free(p);
          a->Free(p + c.offset);
          (void)keep;
        },
        testing::ExitedWithCode(255), c.message)
        << c.what;
  }
}

}  // namespace

}  // namespace allocator_test
