/*
 * Checks the engine and tool locks with their traces, thread ids, pausable timers, and the string,
 * version and error text helpers. Lock tests call sndtest::EnsureLocks before touching a lock and
 * use short-lived second threads, joined before their results are read. Timer tests run on a clock
 * that stands still until g_fakeNow is moved, so elapsed times follow from arithmetic and not from
 * sleeping. Where a warning is expected, a ReportLog made before the calls collects it.
 */
#include "sound/snd/snd_thread.h"

#include <gtest/gtest.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <thread>

#include "sound/sound_fixture.h"

namespace thread_test {

namespace {

TEST(SndLocks, ReentrantTakeAndRelease) {
  sndtest::EnsureLocks();
  SND_fn_vEnterCriticalSectionThreadSnd_();
  SND_fn_vEnterCriticalSectionThreadSnd_();
  EXPECT_TRUE(SND_fn_bEngineLockHeld());
  SND_fn_vQuitCriticalSectionThreadSnd();
  // Two takes need two releases: one take is still open here, so the lock stays held.
  EXPECT_TRUE(SND_fn_bEngineLockHeld());
  SND_fn_vQuitCriticalSectionThreadSnd();
  EXPECT_FALSE(SND_fn_bEngineLockHeld());
  // Free: another thread takes it at once.
  std::atomic<bool> took{false};
  std::thread other([&] {
    SND_fn_vEnterCriticalSectionThreadSnd_();
    took = true;
    SND_fn_vQuitCriticalSectionThreadSnd();
  });
  other.join();
  EXPECT_TRUE(took);

  EnterCriticalSectionTool_();
  // Written while the tool lock is held and still readable after the release. The comparison below
  // covers the whole text, so an extra entry would fail it.
  MouchardThreadTool("sndxdtool", 42);
  EXPECT_TRUE(SND_fn_bToolLockHeld());
  QuitCriticalSectionTool();
  EXPECT_FALSE(SND_fn_bToolLockHeld());
  EXPECT_STREQ(SND_fn_szGetToolTrace(), "Enter: sndxdtool Line 42\n");
}

TEST(SndLocks, AHolderThatDiesHandsTheLockOnWithAReport) {
  sndtest::EnsureLocks();
  sndtest::ReportLog log;
  u32 holder = 0;
  std::thread dying([&] {
    SND_fn_vEnterCriticalSectionThreadSnd_();
    SND_fn_vMouchardThreadsnd("sound3d", 77);
    // Read on the dying thread itself, because the report must name the old holder and not the
    // thread that takes over.
    holder = SND_fn_ulCurrentThreadId();
    // Ends without releasing.
  });
  dying.join();
  SND_fn_vEnterCriticalSectionThreadSnd_();
  EXPECT_TRUE(SND_fn_bEngineLockHeld());
  char want[128];
  snprintf(want, sizeof want, "Last call by thread %x (line %d of %s)", holder, 77, "sound3d");
  EXPECT_TRUE(log.Has(2, want));
  // One release is enough, so the dead thread's take was not left in the count.
  SND_fn_vQuitCriticalSectionThreadSnd();
  EXPECT_FALSE(SND_fn_bEngineLockHeld());
  // Taken normally afterwards.
  log.Clear();
  SND_fn_vEnterCriticalSectionThreadSnd_();
  SND_fn_vQuitCriticalSectionThreadSnd();
  EXPECT_TRUE(log.reports().empty());
}

TEST(SndLocks, ThreadIdsAreTheKernelsOwn) {
  const u32 here = SND_fn_ulCurrentThreadId();
  EXPECT_EQ(here, static_cast<u32>(syscall(SYS_gettid)));
  EXPECT_EQ(SND_fn_ulCurrentThreadId(), here);
  u32 there = 0, kernel = 0;
  std::thread other([&] {
    there = SND_fn_ulCurrentThreadId();
    kernel = static_cast<u32>(syscall(SYS_gettid));
  });
  other.join();
  EXPECT_EQ(there, kernel);
  // The calling thread is still alive while the other runs, so the kernel cannot give both the
  // same id.
  EXPECT_NE(there, here);
}

TEST(SndLocks, LongTraceFilesAreCut) {
  sndtest::EnsureLocks();
  std::string longName(300, 'f');
  SND_fn_vMouchardThreadsnd(longName.c_str(), 5);
  // 300 letters are cut to 128, which needs 129 bytes with the closing zero.
  EXPECT_EQ(std::strlen(SND_fn_pstGetEngineTrace()->file), 128u);
  EXPECT_EQ(SND_fn_pstGetEngineTrace()->line, 5);
  EXPECT_EQ(SND_fn_pstGetEngineTrace()->threadId, SND_fn_ulCurrentThreadId());
}

// A clock that tests move by hand: 65,536 ticks a millisecond.
constexpr u64 kSecond = 65536000;
u64 g_fakeNow = 0;
u64 FakeNow() { return g_fakeNow; }
u64 FakeFrequency() { return kSecond; }

// Puts the hand-moved clock in before a test creates a timer and takes it out afterwards. The
// clock record is static, so the address handed over stays valid.
class SndTimers : public ::testing::Test {
 protected:
  SndTimers() {
    static const SND_tdst_TimerClock fake = {FakeNow, FakeFrequency};
    g_fakeNow = 5 * kSecond;
    SND_fn_vSetTimerClock(&fake);
  }
  ~SndTimers() override { SND_fn_vSetTimerClock(nullptr); }
  // SndReal is 16.16 fixed point: a raw 98304 is 1.5 s.
  static double Seconds(SndReal r) { return r / 65536.0; }
};

TEST_F(SndTimers, PausedTimeIsNotCounted) {
  SndHandle t = SND_fn_lCreateTimer();
  ASSERT_NE(t, SND_C_NoTimer);
  g_fakeNow += kSecond;
  EXPECT_NEAR(Seconds(SND_fn_rGetCurrentTime(t)), 1.0, 0.001);
  SND_fn_vPauseTimer(t);
  g_fakeNow += 2 * kSecond;
  EXPECT_NEAR(Seconds(SND_fn_rGetCurrentTime(t)), 1.0, 0.001);  // frozen while paused
  SND_fn_vPauseTimer(t);                                         // a second pause changes nothing
  SND_fn_vResumeTimer(t);
  g_fakeNow += kSecond / 2;
  EXPECT_NEAR(Seconds(SND_fn_rGetCurrentTime(t)), 1.5, 0.001);  // wall time 3.5 s, 2 s less
  SND_fn_vResetTimer(t);
  EXPECT_EQ(SND_fn_rGetCurrentTime(t), 0);
  SND_fn_vDestroyTimer(t);
}

TEST_F(SndTimers, NoTimerAndOverflow) {
  EXPECT_EQ(SND_fn_rGetCurrentTime(SND_C_NoTimer), 0);
  EXPECT_EQ(SND_fn_rGetCurrentTime(0), 0);
  SND_fn_vPauseTimer(SND_C_NoTimer);
  SND_fn_vResumeTimer(SND_C_NoTimer);
  SND_fn_vResetTimer(SND_C_NoTimer);
  SND_fn_vDestroyTimer(SND_C_NoTimer);
  SndHandle t = SND_fn_lCreateTimer();
  g_fakeNow += 40000 * kSecond;  // 40,000 s: past 32767.99 s
  // 40,000 s would be 2,621,440,000 in 16.16, above the signed 32-bit limit of 2,147,483,647, so
  // the answer is -2 and not a wrapped time.
  EXPECT_EQ(SND_fn_rGetCurrentTime(t), -2);
  SND_fn_vDestroyTimer(t);
}

TEST(SndStrings, CopiesComparesAndVersions) {
  sndtest::ReportLog log;
  char buf[6];
  // Five letters and the closing zero fill the six bytes exactly, which is no cut and gives no
  // report.
  SND_fn_vStrncpy(buf, "abcde", sizeof buf);
  EXPECT_STREQ(buf, "abcde");
  EXPECT_TRUE(log.reports().empty());
  SND_fn_vStrncpy(buf, "abcdefgh", sizeof buf);
  EXPECT_STREQ(buf, "abcde");
  EXPECT_TRUE(log.Has(8, "Could not copy entirely source into destination string."));

  EXPECT_EQ(SND_fn_lStriCmp("Sound", "sOUND"), 0);
  // By raw bytes 'a' (0x61) would come after 'B' (0x42); ignoring case puts it before.
  EXPECT_LT(SND_fn_lStriCmp("a", "B"), 0);
  char lower[] = "MiXeD\xC9";
  EXPECT_STREQ(SND_fn_lStrLwr(lower), "mixed\xC9");  // only A-Z change

  struct Case {
    const char* text;
    i32 major, minor, patch;
  };
  // A leading letter is skipped, a missing patch reads 0 and text after the last number is
  // ignored. Without a dot even the major number is dropped: "10" gives 0, 0, 0.
  const Case cases[] = {{"M10.4", 10, 4, 0}, {"10.4.2", 10, 4, 2}, {"10", 0, 0, 0}, {"", 0, 0, 0}, {"-3.1.7x", -3, 1, 7}};
  for (const Case& c : cases) {
    // Starting from -9 shows that each output is written, even when the text holds no number.
    i32 a = -9, b = -9, p = -9;
    SND_fn_vParseVersion(c.text, &a, &b, &p);
    EXPECT_EQ(a, c.major) << c.text;
    EXPECT_EQ(b, c.minor) << c.text;
    EXPECT_EQ(p, c.patch) << c.text;
  }
  i32 a, b, p;
  SND_fn_vGetEngineVersion(&a, &b, &p);
  EXPECT_EQ((a << 16) + b, 0x000A0004);
  EXPECT_EQ(p, 2);
  EXPECT_EQ(SND_fn_lParseDecimal("-42z"), -42);
  EXPECT_EQ(SND_fn_lParseDecimal(""), 0);
  EXPECT_STREQ(SND_fn_szErrorCodeText(13), "Error reading file");
  EXPECT_STREQ(SND_fn_szErrorCodeText(21), " Too many Events for SOUND3D ");
  EXPECT_STREQ(SND_fn_szErrorCodeText(22), " Invalid type of Sound Event ");
  // A code without a text answers null, so a caller has to test the result before printing it.
  EXPECT_EQ(SND_fn_szErrorCodeText(18), nullptr);
}

}  // namespace

}  // namespace thread_test
