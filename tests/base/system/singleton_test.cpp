/*
 * Checks the life of a singleton from first request to process exit: one construction under racing
 * threads, a fresh attempt after a throwing constructor, destruction in reverse order of creation,
 * and a null result once it is gone. The cases use small classes that count or print what happens
 * to them. Since an instance lasts as long as the process, the tests about destruction run in
 * child processes and read the order from stderr.
 */
#include "base/system/singleton.h"

#include <gtest/gtest.h>

#include <iterator>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <stdexcept>
#include <thread>
#include <vector>

#include "platform/message_box.h"

namespace singleton_test {

namespace {

// A singleton whose construction takes a while, so that racing threads meet
// inside it.
class SlowSingleton {
 public:
  static constexpr const char kSingletonName[] = "SlowSingleton";
  static SlowSingleton* GetInstance() { return zor::Singleton<SlowSingleton>::GetInstance(); }
  static inline std::atomic<int> constructions{0};
  SlowSingleton() {
    ++constructions;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
};

TEST(Singleton, RacingThreadsGetOneInstanceConstructedOnce) {
  // Holds the threads back until all eight exist, so their first requests fall close together.
  std::atomic<bool> go{false};
  std::vector<SlowSingleton*> seen(8, nullptr);
  std::vector<std::thread> threads;
  for (size_t i = 0; i < seen.size(); ++i) {
    threads.emplace_back([&, i] {
      while (!go) std::this_thread::yield();
      // Each thread writes a slot of its own in a vector that does not grow, so no lock is needed;
      // the results are read after the joins.
      seen[i] = SlowSingleton::GetInstance();
    });
  }
  go = true;
  for (auto& t : threads) t.join();
  ASSERT_NE(seen[0], nullptr);
  for (SlowSingleton* p : seen) EXPECT_EQ(p, seen[0]);
  EXPECT_EQ(SlowSingleton::constructions, 1);
}

// A singleton is built once a process: each run of the test (a repeated
// run in the same process) takes a type of its own.
template <int Run>
class FailingOnce {
 public:
  static constexpr const char kSingletonName[] = "FailingOnce";
  static FailingOnce* GetInstance() { return zor::Singleton<FailingOnce>::GetInstance(); }
  static inline int attempts = 0;
  FailingOnce() {
    // Counted before the throw, so the failed attempt is part of the total of 2 checked later.
    if (++attempts == 1) throw std::runtime_error("first construction fails");
  }
};

template <int Run>
void FailedConstructionIsRetried() {
  using T = FailingOnce<Run>;
  EXPECT_THROW(T::GetInstance(), std::runtime_error);
  // A failed construction must leave no instance behind, or the next request would return it
  // instead of trying again.
  EXPECT_EQ(zor::Singleton<T>::Peek(), nullptr);
  T* p = T::GetInstance();
  EXPECT_NE(p, nullptr);
  EXPECT_EQ(T::attempts, 2);
  EXPECT_EQ(T::GetInstance(), p);
}

TEST(Singleton, FailedConstructionIsRetriedOnTheNextRequest) {
  // Counts the runs within this process, so that each takes the next of the four types.
  static int run = 0;
  void (*const runs[])() = {FailedConstructionIsRetried<0>, FailedConstructionIsRetried<1>,
                            FailedConstructionIsRetried<2>, FailedConstructionIsRetried<3>};
  ASSERT_LT(run, static_cast<int>(std::size(runs))) << "more runs in one process than types to build";
  runs[run++]();
}

// Memory from a storage policy is given back when construction throws.
struct CountingStorage {
  // Both calls share one static block, so Free has nothing to release and just counts. Allocate
  // ignores the size: a type built here has to fit in 64 bytes.
  static inline int allocations = 0;
  static inline int frees = 0;
  alignas(16) static inline unsigned char block[64];
  static void* Allocate(size_t) { ++allocations; return block; }
  static void Free(void*) { ++frees; }
};

class AlwaysFailing {
 public:
  static constexpr const char kSingletonName[] = "AlwaysFailing";
  AlwaysFailing() { throw 7; }
};

TEST(Singleton, StorageIsGivenBackWhenConstructionThrows) {
  using S = zor::Singleton<AlwaysFailing, CountingStorage>;
  // Compared as differences, since the counters keep their values when the test is repeated in one
  // process.
  const int allocations = CountingStorage::allocations, frees = CountingStorage::frees;
  EXPECT_THROW(S::GetInstance(), int);
  EXPECT_THROW(S::GetInstance(), int);
  EXPECT_EQ(CountingStorage::allocations - allocations, 2);
  EXPECT_EQ(CountingStorage::frees - frees, 2);
}

// A singleton built while another one is being built: it is registered for
// destruction first, so it outlives the one that uses it.
class Inner {
 public:
  static constexpr const char kSingletonName[] = "Inner";
  static Inner* GetInstance() { return zor::Singleton<Inner>::GetInstance(); }
  ~Inner() { std::fputs("~Inner\n", stderr); }
};

class Outer {
 public:
  static constexpr const char kSingletonName[] = "Outer";
  static Outer* GetInstance() { return zor::Singleton<Outer>::GetInstance(); }
  // Inner is complete before Outer's constructor ends, which fixes the order of destruction.
  Outer() : inner_(Inner::GetInstance()) {}
  // Asks for Inner again instead of reading inner_, because the stored pointer would look the same
  // after Inner's destruction.
  ~Outer() { std::fprintf(stderr, "~Outer (inner %s)\n", Inner::GetInstance() ? "alive" : "gone"); }
  Inner* inner_;
};

TEST(SingletonDeathTest, DestroyedAtExitInReverseOrderOfCreation) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        Outer::GetInstance();
        std::exit(0);
      },
      testing::ExitedWithCode(0), "~Outer \\(inner alive\\)\n~Inner\n");
}

class Late {
 public:
  // The fatal message names the singleton by this constant, not by the name of the class.
  static constexpr const char kSingletonName[] = "FileManager";
  static Late* GetInstance() { return zor::Singleton<Late>::GetInstance(); }
};

void AskAfterExit() {
  std::fprintf(stderr, "late instance: %s\n", Late::GetInstance() ? "set" : "NULL");
}

TEST(SingletonDeathTest, AskingAfterDestructionShowsTheFatalMessageAndGivesNull) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // Exit handlers run in reverse order of registration. AskAfterExit is registered before Late is
  // built, so it runs once Late is destroyed and gets null.
  EXPECT_EXIT(
      {
        plat::SetMessageBoxHook([](const char* text, const char* caption, u32) {
          std::fprintf(stderr, "[%s] %s\n", caption, text);
          return plat::kIdOk;
        });
        std::atexit(&AskAfterExit);  // runs after Late's destruction
        Late::GetInstance();
        std::exit(0);
      },
      testing::ExitedWithCode(0),
      "\\[FATAL SINGLETON ERROR\\] The program is trying to get the singleton instance for class "
      "FileManager but the instance is NULL\\. Probably that you are trying to access it after it "
      "has been deinitialized!!!\nThe program will crash shortly!\n(.|\n)*late instance: NULL");
}

TEST(InstanceManager, IsOneReentrantLock) {
  zor::CriticalSection* cs = zor::InstanceManager::GetInstance();
  ASSERT_NE(cs, nullptr);
  EXPECT_EQ(zor::InstanceManager::GetInstance(), cs);
  cs->Enter();
  cs->Enter();
  // Starts as true, so the false expected below has to come from TryEnter.
  bool otherGotIt = true;
  // The attempt needs another thread, because the owner could simply enter again.
  std::thread([&] { otherGotIt = cs->TryEnter(); }).join();
  EXPECT_FALSE(otherGotIt);
  cs->Leave();
  cs->Leave();
  std::thread([&] {
    otherGotIt = cs->TryEnter();
    // A thread that got the lock must release it before it ends, or the lock would stay held for
    // later users.
    if (otherGotIt) cs->Leave();
  }).join();
  EXPECT_TRUE(otherGotIt);
}

}  // namespace

}  // namespace singleton_test
