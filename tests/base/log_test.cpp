/*
 * Checks the run log, the debugger output and the assert path by the text and exit codes they
 * leave behind. The log tests make a temporary folder the current directory, because LOG_Open
 * works there on fixed file names, and several take the banner's length first so that they compare
 * only what follows it. An assert ends the process, so those tests run it in a death-test child,
 * where a message box hook or a destructor prints to stderr for the parent to match.
 */
#include <gtest/gtest.h>

#include <string>

#include "base/log/log.h"
#include "platform/debug_output.h"
#include "platform/message_box.h"
#include "platform/path.h"
#include "support/temp_dir.h"

namespace log_test {

namespace {

// Runs a test body inside a fresh temporary folder as the current directory.
class LogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    old_ = plat::GetCurrentDir();
    ASSERT_TRUE(plat::SetCurrentDir(dir_.path()));
  }
  // The log is closed before the folder changes, and the old directory is restored before dir_ is
  // destroyed, which happens only after TearDown.
  void TearDown() override {
    LOG_Close();
    plat::SetCurrentDir(old_);
  }
  std::string Log() const { return test::ReadFile(dir_ / "JIX.LOG"); }

  test::TempDir dir_;
  std::string old_;
};

const std::string kStars(73, '*');

TEST_F(LogTest, OpenWritesTheBannerAndDeletesTheOldAssertLog) {
  test::WriteFile(dir_ / "ERRasser.log", "old");
  test::WriteFile(dir_ / "JIX.LOG", "previous run\n");
  LOG_Open();
  EXPECT_FALSE(test::PathExists(dir_ / "ERRasser.log"));
  std::string log = Log();
  ASSERT_EQ(log.compare(0, kStars.size() + 1, kStars + "\n"), 0) << log;
  std::string rest = log.substr(kStars.size() + 1);
  const std::string head = "Engine v4386-37  Start - ";
  ASSERT_EQ(rest.compare(0, head.size(), head), 0) << rest;
  // asctime's 24 characters and its newline, then the format's own newline.
  std::string when = rest.substr(head.size());
  ASSERT_EQ(when.size(), 26u) << when;
  EXPECT_EQ(when.substr(24), "\n\n");
  // In asctime's fixed layout, "Wed Jun 30 21:49:08 1993", index 3 is the space after the weekday
  // and index 13 the colon after the hour.
  EXPECT_EQ(when[3], ' ');
  EXPECT_EQ(when[13], ':');
}

TEST_F(LogTest, LinesAreWrittenAsTheyAreAndFlushedAtOnce) {
  LOG_Open();
  size_t banner = Log().size();
  EXPECT_EQ(LOG_Printf("[Error] Thing::Do() - %s %d\n", "bad", 7), 28);
  EXPECT_EQ(LOG_Printf("no newline"), 10);
  // Read back while still open: every call reached the file.
  EXPECT_EQ(Log().substr(banner), "[Error] Thing::Do() - bad 7\nno newline");
}

TEST_F(LogTest, LinesAreDroppedWhileClosed) {
  EXPECT_EQ(LOG_Printf("before open\n"), 0);
  LOG_Open();
  LOG_Printf("kept\n");
  LOG_Close();
  EXPECT_FALSE(LOG_IsOpen());
  EXPECT_EQ(LOG_Printf("after close\n"), 0);
  std::string log = Log();
  EXPECT_EQ(log.find("before open"), std::string::npos);
  EXPECT_EQ(log.find("after close"), std::string::npos);
  EXPECT_NE(log.find("kept\n"), std::string::npos);
}

TEST_F(LogTest, LongLinesAreCutToTheBuffer) {
  LOG_Open();
  size_t banner = Log().size();
  std::string big(5000, 'x');
  // The return value counts what was written, not what the full text needed: 5000 characters go in
  // and 2047 come out, where snprintf would report 5000.
  EXPECT_EQ(LOG_Printf("%s", big.c_str()), 2047);
  EXPECT_EQ(Log().size() - banner, 2047u);
}

TEST_F(LogTest, UnwritableLogStaysClosed) {
  // A directory of that name makes opening for writing fail even for a superuser, whom permission
  // bits would not stop.
  ASSERT_EQ(mkdir((dir_ / "JIX.LOG").c_str(), 0700), 0);  // a folder in the way
  LOG_Open();
  EXPECT_FALSE(LOG_IsOpen());
  EXPECT_EQ(LOG_Printf("x\n"), 0);
}

TEST(DebugPrintf, GoesToTheDebuggerOutputOnly) {
  std::string seen;
  plat::SetDebugSink([&](const char* t) { seen += t; });
  LOG_DebugPrintf("value %d\n", 3);
  // The sink captures seen by reference, so it is removed before seen goes out of scope.
  plat::SetDebugSink({});
  EXPECT_EQ(seen, "value 3\n");
}

TEST(AssertText, EveryCombinationOfMessageAndExtra) {
  // An empty extra and a null one differ: empty still gets its parentheses, null gets none.
  // Without a message the extra stands alone, unbracketed.
  struct Case { const char* message; const char* extra; const char* text; } cases[] = {
      {"Bad key", "0x12", "Bad key (0x12)"},
      {"Bad key", "", "Bad key ()"},
      {"Bad key", nullptr, "Bad key"},
      {nullptr, "0x12", "0x12"},
      {nullptr, nullptr, ""},
  };
  for (const Case& c : cases) {
    char text[LOG_kLineSize];
    ERR_BuildAssertText(text, sizeof text, c.message, c.extra);
    EXPECT_STREQ(text, c.text);
  }
  // Six bytes hold five characters and the terminating zero, so "message (extra)" is cut to
  // "messa".
  char small[6];
  ERR_BuildAssertText(small, sizeof small, "message", "extra");
  EXPECT_STREQ(small, "messa");
  EXPECT_STREQ(ERR_AssertCaption(0), "Error detected");
  EXPECT_STREQ(ERR_AssertCaption(1), "Assertion failed (Press Shift + OK For A Breakpoint);");
}

// The box's text and caption go to stderr so that the death test sees them.
void AssertWithCapturedBox(i32 kind, const char* message, const char* extra, i32 show) {
  // Callers run this inside EXPECT_EXIT, so the hook is set in the child process and does not
  // reach other tests.
  plat::SetMessageBoxHook([](const char* t, const char* c, u32 style) {
    fprintf(stderr, "box[%s|%s|%s]", t, c, (style & plat::kMbIconError) ? "error" : "-");
    return plat::kIdOk;
  });
  ERR_AssertFailed(kind, __FILE__, __LINE__, "expr", message, extra, show);
}

TEST(AssertFailed, ShowsTheBoxAndExitsWithMinusOne) {
  // The exit status keeps only the low eight bits, so -1 arrives as 255.
  EXPECT_EXIT(AssertWithCapturedBox(0, "Invalid key", "", 1), ::testing::ExitedWithCode(255),
              "box\\[Invalid key \\(\\)\\|Error detected\\|error\\]");
  EXPECT_EXIT(AssertWithCapturedBox(1, nullptr, "extra only", 1), ::testing::ExitedWithCode(255),
              "box\\[extra only\\|Assertion failed \\(Press Shift \\+ OK For A Breakpoint\\);");
}

TEST(AssertFailed, WithoutShowNothingIsDisplayed) {
  // A fresh process: a forked child would also carry the engine blocks that
  // earlier tests of this executable left, and their report at exit.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // The pattern matches only an empty stderr, so the hook must not have been called.
  EXPECT_EXIT(
      {
        AssertWithCapturedBox(0, "quiet", nullptr, 0);
      },
      ::testing::ExitedWithCode(255), "^$");
}

// Its destructor runs on a normal exit but not after abort or _exit, so the printed line tells
// them apart.
struct ExitWitness {
  ~ExitWitness() { fprintf(stderr, "exit-time destructor ran"); }
};

TEST(AssertFailed, RunsExitTimeDestructors) {
  EXPECT_EXIT(
      {
        static ExitWitness witness;
        (void)witness;
        ERR_AssertFailed(0, __FILE__, __LINE__, "expr", "m", nullptr, 0);
      },
      ::testing::ExitedWithCode(255), "exit-time destructor ran");
}

}  // namespace

}  // namespace log_test
