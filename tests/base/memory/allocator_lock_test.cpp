#include "base/memory/allocator_lock.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "base/memory/pool_allocator.h"

namespace allocator_lock_test {

namespace {

// Waits for flag to become true (up to two minutes: a busy machine may not
// run the other thread for a long while).
bool Becomes(const std::atomic<bool>& flag) {
  for (int i = 0; i < 120000 && !flag.load(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  return flag.load();
}

TEST(AllocatorLock, HolderReentersAndOthersWaitForTheLastLeave) {
  mem::AllocatorLock lock;
  lock.Enter();
  lock.Enter();  // the holder enters again without waiting
  std::atomic<bool> entered{false};
  std::thread other([&] {
    lock.Enter();
    entered = true;
    lock.Leave();
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_FALSE(entered.load());
  lock.Leave();
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_FALSE(entered.load()) << "entered while the holder was still in once";
  lock.Leave();
  EXPECT_TRUE(Becomes(entered));
  other.join();
  // Free again: this thread takes it at once.
  mem::AllocatorLockGuard g(lock);
}

// Threads that keep finding the lock taken (spinning, then yielding) must
// still see every other thread's writes and never overlap.
TEST(AllocatorLock, ExcludesUnderContention) {
  struct Case {
    int threads;
    int rounds;
    bool nested;
  } cases[] = {{2, 20000, false}, {4, 10000, true}, {8, 2000, false}};
  for (const Case& c : cases) {
    mem::AllocatorLock lock;
    u64 counter = 0;  // plain: only the lock keeps it whole
    int inside = 0;
    std::atomic<int> overlaps{0};
    std::vector<std::thread> workers;
    for (int t = 0; t < c.threads; ++t) {
      workers.emplace_back([&] {
        for (int i = 0; i < c.rounds; ++i) {
          mem::AllocatorLockGuard g(lock);
          if (++inside != 1) overlaps.fetch_add(1);
          u64 seen = counter;
          if (i % 64 == 0) std::this_thread::yield();  // hold it a while now and then
          if (c.nested) {
            mem::AllocatorLockGuard again(lock);
            counter = seen + 1;
          } else {
            counter = seen + 1;
          }
          --inside;
        }
      });
    }
    for (std::thread& w : workers) w.join();
    EXPECT_EQ(counter, static_cast<u64>(c.threads) * static_cast<u64>(c.rounds)) << c.threads << " threads";
    EXPECT_EQ(overlaps.load(), 0) << c.threads << " threads";
  }
}

// Moving a pool block into the pool itself takes the pool's lock inside its
// own held lock: it must re-enter, not wait for itself.
TEST(AllocatorLock, PoolReallocToItselfReenters) {
  PoolAllocator pool;
  auto* p = static_cast<u8*>(pool.Malloc(40));
  ASSERT_NE(p, nullptr);
  for (int i = 0; i < 40; ++i) p[i] = static_cast<u8>(i * 7);
  auto* q = static_cast<u8*>(pool.ReallocTo(&pool, p, 200));
  ASSERT_NE(q, nullptr);
  EXPECT_EQ(PoolAllocator::PageOf(q)->blockSize, 208u);
  for (int i = 0; i < 40; ++i) EXPECT_EQ(q[i], static_cast<u8>(i * 7)) << i;
  EXPECT_EQ(pool.Totals().curAllocations, 1u);
  pool.Free(q);
  EXPECT_EQ(pool.Totals().curAllocations, 0u);
}

}  // namespace

}  // namespace allocator_lock_test
