/*
 * Tests one-shot timers and message threads. Timer callbacks report through g_fired and g_order,
 * which the tests share, so a test resets the one it uses before arming a timer. The message
 * thread runs Loop, which collects what is posted until the exit message.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "platform/mm_timer.h"
#include "platform/msg_thread.h"

namespace timer_thread_test {

namespace {

using namespace plat;

std::atomic<int> g_fired{0};
std::vector<u32> g_order;
// The user pointer carries a number to add, so the total tells which timers fired.
void Count(u32, void* user) { g_fired += static_cast<int>(reinterpret_cast<uintptr_t>(user)); }
void Record(u32 id, void*) { g_order.push_back(id); }

// Polls about once a millisecond and gives up after 120000 tries, at least two minutes, so a slow
// machine does not fail the test.
bool WaitFor(int value) {
  for (int i = 0; i < 120000 && g_fired.load() < value; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  return g_fired.load() >= value;
}

TEST(OneShotTimers, FireOnceOnTheTimerThread) {
  g_fired = 0;
  u32 id = TimeSetEvent(5, Count, reinterpret_cast<void*>(1));
  ASSERT_NE(id, 0u);
  EXPECT_TRUE(WaitFor(1));
  // Leaves time for a wrong second firing to show.
  std::this_thread::sleep_for(std::chrono::milliseconds(30));
  EXPECT_EQ(g_fired.load(), 1);
  EXPECT_FALSE(TimeKillEvent(id));  // already fired
}

TEST(OneShotTimers, AKilledTimerNeverFires) {
  g_fired = 0;
  u32 id = TimeSetEvent(50, Count, reinterpret_cast<void*>(1));
  EXPECT_TRUE(TimeKillEvent(id));
  u32 other = TimeSetEvent(60, Count, reinterpret_cast<void*>(10));
  EXPECT_TRUE(WaitFor(10));
  // The killed timer was due 10 ms earlier and would have made this 11.
  EXPECT_EQ(g_fired.load(), 10);
  EXPECT_NE(id, other);
}

TEST(OneShotTimers, ManualFiringRunsArmedTimersInOrder) {
  TimerSetManual(true);
  g_order.clear();
  u32 a = TimeSetEvent(0, Record, nullptr), b = TimeSetEvent(0, Record, nullptr);
  // Both timers are due at once, yet in manual mode they wait for TimerFireAll.
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_TRUE(g_order.empty());
  EXPECT_EQ(TimerPendingCount(), 2u);
  EXPECT_EQ(TimerFireAll(), 2u);
  EXPECT_EQ(g_order, (std::vector<u32>{a, b}));
  EXPECT_EQ(TimerPendingCount(), 0u);
  TimerSetManual(false);
}

// The exit message ends the loop without being recorded, and the 7 comes back through Join.
u32 Loop(MsgThread* t, void* arg) {
  auto* seen = static_cast<std::vector<u32>*>(arg);
  u32 m = 0;
  while (t->GetMessage(&m) && m != RegisterWindowMessage("Exit_Thread")) seen->push_back(m);
  return 7;
}

TEST(MessageThreads, MessagesArriveInOrderUntilTheExitMessage) {
  EXPECT_EQ(RegisterWindowMessage("Exit_Thread"), RegisterWindowMessage("Exit_Thread"));
  EXPECT_NE(RegisterWindowMessage("Exit_Thread"), RegisterWindowMessage("Other"));
  // Registered messages start at 0xC000, clear of the small numbers posted below.
  EXPECT_GE(RegisterWindowMessage("Other"), 0xC000u);
  std::vector<u32> seen;
  MsgThread t;
  ASSERT_TRUE(t.Start(128000, Loop, &seen));
  EXPECT_TRUE(t.PostMessage(1));
  EXPECT_TRUE(t.PostMessage(2));
  EXPECT_TRUE(t.PostMessage(RegisterWindowMessage("Exit_Thread")));
  EXPECT_EQ(t.Join(), 7u);
  EXPECT_FALSE(t.Running());
  EXPECT_FALSE(t.PostMessage(3));
  EXPECT_EQ(seen, (std::vector<u32>{1, 2}));
}

}  // namespace

}  // namespace timer_thread_test
