/*
 * Checks the text helpers of the crash reporter in-process, and the reporter itself by really
 * crashing child processes. A death test forks, the child installs a CrashReporter and runs one of
 * the fault functions, and the parent checks the exit code and then reads the report file the
 * child left behind. Lines cuts that file at its CRLF ends, and the tests find their place in it
 * by the section headings.
 */
#include "base/crash/crash_reporter.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cfenv>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "base/crash/safe_format.h"
#include "platform/path.h"
#include "support/temp_dir.h"

namespace crash_reporter_test {

namespace {

TEST(CrashReporter, FormatNumberGroupsDigitsByThree) {
  struct Case { u32 value; const char* text; } cases[] = {
      {0, "0"}, {7, "7"}, {999, "999"}, {1000, "1,000"}, {65536, "65,536"},
      {1234567, "1,234,567"}, {4294967295u, "4,294,967,295"}};
  for (const Case& c : cases) {
    char buffer[64];
    // Filled with a non-zero byte, so that the zero expected in the last place can only come from
    // the function clearing the whole buffer.
    std::memset(buffer, 'x', sizeof(buffer));
    EXPECT_STREQ(CrashReporter_FormatNumber(c.value, buffer, sizeof(buffer)), c.text);
    EXPECT_EQ(buffer[63], 0);  // cleared first
  }
  char small[4];
  // Four bytes hold three characters and the terminator, so "1,234,567" is cut to "1,2"; the
  // separator counts as a character.
  EXPECT_STREQ(CrashReporter_FormatNumber(1234567, small, sizeof(small)), "1,2");
}

TEST(CrashReporter, SafeFormatMatchesThePrintfForms) {
  struct Case { std::string ours, printf; };
  char a[128], b[128];
  // Hands the same arguments to both formatters. Case copies the text into strings, so the next
  // call can reuse a and b.
  auto both = [&](auto... args) {
    crash::SafeFormat(a, sizeof(a), args...);
    std::snprintf(b, sizeof(b), args...);
    return Case{a, b};
  };
  // Widths are minimums: 0x12345678AB under %08lX keeps its ten digits.
  std::vector<Case> cases = {
      both("%-48s|", "/usr/lib/libc.so.6"),
      both("%15s|%10s", "1,234", "5"),
      both("0x%08X %08lX %016lX", 0xBEEFu, 0x12345678ABul, 0xFFul),
      both("%02d/%02d/%d %3d", 3, 14, 2026, 4),
      both("%d %ld %u %x %c %%", -42, -1234567890123L, 4294967295u, 255u, 'z'),
      both("%s", "no args here"),
  };
  for (const Case& c : cases) EXPECT_EQ(c.ours, c.printf);
  // Returns the characters stored, 5 plus a terminator in 6 bytes, where snprintf would return the
  // full length, 8.
  EXPECT_EQ(crash::SafeFormat(a, 6, "%s", "too long"), 5u);
  EXPECT_STREQ(a, "too l");
}

// A floating-point exception of a given kind, as the kernel would deliver it:
// not every kind can be raised by an instruction on this machine.
[[noreturn]] void QueueFpe(int code) {
  siginfo_t info{};
  info.si_signo = SIGFPE;
  info.si_code = code;
  // raise() would deliver its own si_code and lose the kind of fault. Linux accepts a kernel-style
  // code like these only when a process signals itself, hence the own pid and tid.
  syscall(SYS_rt_tgsigqueueinfo, getpid(), gettid(), SIGFPE, &info);
  std::_Exit(4);
}

// Faults raised by instructions, so that no sanitizer check runs first.
[[gnu::noinline]] int DivideByZero() {
  int zero = 0, result = 7;
  // cltd extends the sign of eax into edx, since idivl divides the pair edx:eax; this is why edx
  // is listed as clobbered. The zero divisor makes the processor trap, which arrives as SIGFPE.
  asm volatile("cltd; idivl %1" : "+a"(result) : "r"(zero) : "edx");
  return result;
}
[[gnu::noinline]] int ReadNull() {
  int value = 0;
  const int* p = nullptr;
  asm volatile("movl (%1), %0" : "=r"(value) : "r"(p));
  return value;
}
[[gnu::noinline]] void WriteNull() {
  int* p = nullptr;
  asm volatile("movl $1, (%0)" : : "r"(p) : "memory");
}
[[gnu::noinline]] void DivideFloatByZero() {
  // Floating-point exceptions are masked by default, and 1.0f / 0.0f would then quietly give
  // infinity with no signal.
  feenableexcept(FE_DIVBYZERO);
  float one = 1.0f, zero = 0.0f;
  asm volatile("divss %1, %0" : "+x"(one) : "x"(zero));
}
// Each call keeps a frame of about 1 KB alive until the stack runs out.
[[gnu::noinline]] int Recurse(int depth) {
  if (depth < 0) return 0;  // never: the stack runs out long before
  // Volatile, and read again after the recursive call, so the compiler can neither drop the array
  // nor turn the recursion into a loop that uses no stack.
  volatile char frame[1024];
  frame[depth % sizeof(frame)] = static_cast<char>(depth);
  return Recurse(depth + 1) + frame[0];
}

// Splits at CRLF only, so a lone newline stays inside its line. Empty lines are kept, but a final
// CRLF adds none: "a\r\n\r\nb\r\n" gives "a", "" and "b".
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find("\r\n", start);
    if (end == std::string::npos) end = text.size();
    lines.push_back(text.substr(start, end - start));
    start = end + 2;
  }
  return lines;
}

// CrashWith fills report and lines from the child's file; a second call in the same test replaces
// both.
class CrashReporterDeathTest : public testing::Test {
 protected:
  // The fast style forks and carries on from the EXPECT_EXIT statement, so the child has the same
  // temp folder as the parent. The threadsafe style would run the test again from its start in a
  // new process.
  void SetUp() override { GTEST_FLAG_SET(death_test_style, "fast"); }
  // Runs the fault in a child whose current folder is the temp folder.
  void CrashWith(void (*fault)(), int signal) {
    const std::string& dir = temp.path();
    const std::string file = temp / "Crash.log";
    // The child must end by a normal exit with 128 plus the signal, such as 136 for SIGFPE (8);
    // being killed by the signal does not count. Code 2 means the folder change failed and 3 that
    // the fault did not end the process.
    EXPECT_EXIT(
        {
          if (chdir(dir.c_str()) != 0) std::_Exit(2);
          CrashReporter reporter("Tarvek of Vosmir", file.c_str());
          fault();
          std::_Exit(3);
        },
        testing::ExitedWithCode(128 + signal), "");
    // The child's memory is gone when it exits, so the file is the only way its result reaches the
    // parent.
    report = test::ReadFile(temp / "Crash.log");
    lines = Lines(report);
  }
  bool Has(const std::string& line) const {
    for (const std::string& l : lines) {
      if (l == line) return true;
    }
    return false;
  }
  // Gives lines.size() for a missing line, so a caller has to compare the result with the size
  // before using it as an index.
  size_t IndexOf(const std::string& line) const {
    for (size_t i = 0; i < lines.size(); ++i) {
      if (lines[i] == line) return i;
    }
    return lines.size();
  }

  test::TempDir temp;
  std::string report;
  std::vector<std::string> lines;
};

TEST_F(CrashReporterDeathTest, IntegerDivisionByZeroWritesTheWholeReport) {
  // The crash falls somewhere between these two readings, so the date in the report must match one
  // of the seconds from before to after, both included.
  const time_t before = time(nullptr);
  CrashWith([] { DivideByZero(); }, SIGFPE);
  const time_t after = time(nullptr);
  ASSERT_GE(lines.size(), 12u) << report;
  // The date is local time, month first, as the C library gives it at one of
  // the seconds the crash could have been in.
  {
    bool dated = false;
    for (time_t t = before; t <= after && !dated; ++t) {
      struct tm local {};
      ASSERT_NE(localtime_r(&t, &local), nullptr);
      char when[64];
      strftime(when, sizeof when, "%m/%d/%Y %H:%M:%S", &local);
      dated = lines[3] == std::string("**  Date:             ") + when;
    }
    EXPECT_TRUE(dated) << lines[3];
  }
  EXPECT_EQ(lines[0], std::string(48, '*'));
  EXPECT_EQ(lines[1], "**");
  EXPECT_EQ(lines[2], "**  Crash Report for: Tarvek of Vosmir ");
  EXPECT_EQ(lines[3].rfind("**  Date:             ", 0), 0u);
  // The label up to the date takes 22 characters and the date itself 19.
  EXPECT_EQ(lines[3].size(), 22u + 19u);  // mm/dd/yyyy hh:mm:ss
  EXPECT_EQ(lines[4].rfind("**  Executable Size:  ", 0), 0u);
  EXPECT_EQ(lines[5].rfind("**  Executable Time:  ", 0), 0u);
  // The ctime form ends in a newline, so the asterisks start the next line.
  EXPECT_EQ(lines[5].substr(lines[5].size() - 3), "\n**");
  EXPECT_EQ(lines[5].size(), 22u + 24u + 3u);  // Www Mmm dd hh:mm:ss yyyy
  // The same time as the C library formats it.
  {
    char exe[260];
    ssize_t n = readlink("/proc/self/exe", exe, sizeof(exe) - 1);
    ASSERT_GT(n, 0);
    // readlink does not write a terminator, which is why one byte was held back above.
    exe[n] = 0;
    struct statx st {};
    ASSERT_EQ(statx(AT_FDCWD, exe, 0, STATX_BTIME | STATX_MTIME, &st), 0);
    // Not every file system records a creation time. stx_mask tells whether it was filled in, and
    // the modification time stands in when it was not.
    time_t created = (st.stx_mask & STATX_BTIME) ? st.stx_btime.tv_sec : st.stx_mtime.tv_sec;
    char when[64];
    ASSERT_NE(ctime_r(&created, when), nullptr);
    // The newline that ctime_r puts at the end of its text is part of the expected line.
    EXPECT_EQ(lines[5], "**  Executable Time:  " + std::string(when) + "**");
  }
  EXPECT_EQ(lines[6], std::string(48, '*'));

  size_t description = IndexOf("-- DESCRIPTION --");
  // A section's content starts two lines below its heading. If the heading is missing, the index
  // is already lines.size() and the test stops here.
  ASSERT_LT(description + 2, lines.size());
  EXPECT_EQ(lines[description + 2], "Integer Division by zero");
  EXPECT_EQ(lines[description + 3].rfind("Error occured in thread: 0x", 0), 0u);

  size_t exception = IndexOf("-- EXCEPTION --");
  ASSERT_LT(exception + 5, lines.size());
  EXPECT_EQ(lines[exception + 2].rfind("Exception at:         0x", 0), 0u);
  EXPECT_EQ(lines[exception + 3].rfind("Integer Registers:    RDI=", 0), 0u);
  EXPECT_EQ(lines[exception + 5].rfind("Control Registers:    RBP=", 0), 0u);

  size_t memory = IndexOf("-- MEMORY STATUS --");
  ASSERT_LT(memory + 3, lines.size());
  EXPECT_EQ(lines[memory + 2].rfind("Load          = ", 0), 0u);
  EXPECT_EQ(lines[memory + 3].rfind("Total Virtual = ", 0), 0u);

  size_t modules = IndexOf("-- MODULES LIST --");
  size_t walk = IndexOf("-- STACK WALK --");
  ASSERT_LT(walk, lines.size());
  char exe[512] = {};
  ASSERT_GT(readlink("/proc/self/exe", exe, sizeof(exe) - 1), 0);
  bool exeListed = false;
  // Looks only between the two headings, and compares just the start of each line, since more text
  // may follow the path.
  for (size_t i = modules; i < walk; ++i) exeListed = exeListed || lines[i].rfind(std::string("Module: ") + exe, 0) == 0;
  EXPECT_TRUE(exeListed) << report;

  // The walk starts at the faulting instruction.
  ASSERT_LT(walk + 2, lines.size());
  size_t frames = 0;
  // The comparison adds 0 or 1, so this counts the lines that begin with an address.
  for (size_t i = walk + 2; i < lines.size(); ++i) frames += lines[i].rfind("Address: 0x", 0) == 0;
  EXPECT_GE(frames, 2u) << report;
  // Cuts off the label and keeps the address as printed, to be matched as text against the first
  // entry of the walk.
  std::string at = lines[exception + 2].substr(std::string("Exception at:         ").size());
  EXPECT_EQ(lines[walk + 2].rfind("Address: " + at + "   Return : 0x", 0), 0u) << report;
}

TEST_F(CrashReporterDeathTest, DescriptionFollowsTheFault) {
  // The lambdas capture nothing, so they convert to plain function pointers. A fault with no text
  // of its own is reported by the number that is also the exit code: SIGABRT is 6, and 128 + 6 =
  // 134 = 0x86; an FPE code without a text gives 128 + 8 = 136 = 0x88.
  struct Case { void (*fault)(); int signal; const char* line; } cases[] = {
      {[] { ReadNull(); }, SIGSEGV, "Access Violation: Attempt to read data at 0x00000000"},
      {[] { WriteNull(); }, SIGSEGV, "Access Violation: Attempt to write data at 0x00000000"},
      {[] { std::abort(); }, SIGABRT, "Exception error 0x00000086"},
      {[] { std::raise(SIGILL); }, SIGILL, "Illegal instruction"},
      {[] { DivideFloatByZero(); }, SIGFPE, "Float Division by zero"},
      {[] { QueueFpe(FPE_INTOVF); }, SIGFPE, "Integer overflow"},
      {[] { QueueFpe(FPE_FLTOVF); }, SIGFPE, "Float overflow"},
      {[] { QueueFpe(FPE_FLTUND); }, SIGFPE, "Exception error 0x00000088"},
      // Reported from the handler's own stack, since the thread's is used up.
      {[] { Recurse(0); }, SIGSEGV, "Stack overflow"},
  };
  // All cases write to the same file. Installing the reporter deletes the report of the case
  // before, so a stale one cannot pass for the new one.
  for (const Case& c : cases) {
    CrashWith(c.fault, c.signal);
    size_t description = IndexOf("-- DESCRIPTION --");
    ASSERT_LT(description + 2, lines.size()) << c.line;
    EXPECT_EQ(lines[description + 2], c.line);
    // One line of description, then the thread.
    ASSERT_LT(description + 3, lines.size()) << c.line;
    EXPECT_EQ(lines[description + 3].rfind("Error occured in thread: 0x", 0), 0u) << c.line;
    // The walk is the last section checked, so finding its heading shows that the handler got that
    // far for this fault too.
    EXPECT_LT(IndexOf("-- STACK WALK --"), lines.size());
  }
}

TEST_F(CrashReporterDeathTest, InstallationDeletesAnOldReportAndACleanRunLeavesNone) {
  test::WriteFile(temp / "Crash.log", "old report");
  const std::string& dir = temp.path();
  const std::string file = temp / "Crash.log";
  // std::exit does not destroy the local reporter, so this covers a normal exit with the reporter
  // still installed.
  EXPECT_EXIT(
      {
        if (chdir(dir.c_str()) != 0) std::_Exit(2);
        CrashReporter reporter("Tarvek of Vosmir", file.c_str());
        std::exit(0);
      },
      testing::ExitedWithCode(0), "");
  EXPECT_FALSE(test::PathExists(temp / "Crash.log"));
}

// A relative name is next to the executable: a file of that name in the
// current folder is neither deleted at installation nor overwritten by the
// report, even when the process changes folder before it crashes.
TEST_F(CrashReporterDeathTest, ARelativeNameLivesNextToTheExecutable) {
  // The executable's folder is shared by every run of this program, so the process id keeps two
  // runs at once from using the same file.
  const std::string name = "crash-test-" + std::to_string(getpid()) + ".log";
  const std::string beside = plat::ExecutableDir() + "/" + name;
  test::TempDir other;
  // A decoy under the report's name in the folder where the child starts; it must come through
  // unchanged.
  test::WriteFile(temp / name, "not a report");
  test::WriteFile(beside, "old report");
  const std::string& start = temp.path();
  const std::string& later = other.path();
  EXPECT_EXIT(
      {
        if (chdir(start.c_str()) != 0) std::_Exit(2);
        CrashReporter reporter("Tarvek of Vosmir", name.c_str());
        if (test::PathExists(beside)) std::_Exit(4);  // the old report is gone
        if (chdir(later.c_str()) != 0) std::_Exit(2);
        ReadNull();
        std::_Exit(3);
      },
      testing::ExitedWithCode(128 + SIGSEGV), "");
  EXPECT_EQ(test::ReadFile(temp / name), "not a report");
  // This was the current folder at the moment of the crash, so a name resolved that late would
  // have put the report here.
  EXPECT_FALSE(test::PathExists(other / name));
  report = test::ReadFile(beside);
  // Removed by hand, after reading, because the file lies outside the temp folders.
  std::remove(beside.c_str());
  lines = Lines(report);
  EXPECT_LT(IndexOf("-- DESCRIPTION --"), lines.size()) << report;
}

}  // namespace

}  // namespace crash_reporter_test
