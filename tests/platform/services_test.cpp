/*
 * Checks the platform clock, the debug text output and the message boxes by what a caller can
 * observe from outside. CapturedDebug installs a sink that gathers text, and the message box tests
 * read the log of their answers from it, while the terminal test puts a pipe or a pseudo-terminal
 * in place of stderr. The sink, the message box hook and the environment belong to the whole
 * process, so a test clears or puts back what it sets before the next one runs.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/clock.h"
#include "platform/debug_output.h"
#include "platform/message_box.h"

namespace services_test {

namespace {

TEST(Clock, IsMonotonicWithItsFrequency) {
  EXPECT_EQ(plat::CounterFrequency(), 1000000000u);
  u64 a = plat::CounterNow();
  plat::SleepMs(2);
  u64 b = plat::CounterNow();
  // At 1000000000 counts a second one count is a nanosecond, so 2 ms are 2000000 counts. Only the
  // lower bound is checked, as a sleep may last longer than asked.
  EXPECT_GE(b - a, 2000000u);
}

// Collects debug text while it lives. The sink holds this object's address, so the object must
// stay where it was made, and the destructor takes the sink out before text is destroyed. It
// leaves no sink at all instead of the earlier one, so two captures cannot be nested.
struct CapturedDebug {
  std::string text;
  CapturedDebug() { plat::SetDebugSink([this](const char* t) { text += t; }); }
  ~CapturedDebug() { plat::SetDebugSink({}); }
};

TEST(DebugOutput, GoesToTheInstalledSink) {
  CapturedDebug cap;
  plat::DebugOutput("one\n");
  plat::DebugOutput("two\n");
  EXPECT_EQ(cap.text, "one\ntwo\n");
}

// Without a sink the text goes to stderr: always when stderr is captured (a
// pipe), on a terminal only when the setting asks for it.
TEST(DebugOutput, ATerminalGetsTheTextOnlyWhenTheSettingAsks) {
  struct Case {
    bool terminal;
    const char* setting;  // null: unset
    bool shown;
  } cases[] = {{false, nullptr, true}, {true, nullptr, false}, {true, "0", false}, {true, "1", true}};
  const char* old = std::getenv("TARVEK_DEBUGGER_OUTPUT");
  // The value is copied because the setenv and unsetenv calls below may invalidate the pointer
  // from getenv. After that, old only tells whether the variable was set.
  const std::string saved = old ? old : "";
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.terminal ? "terminal, " : "pipe, ") + (c.setting ? c.setting : "unset"));
    int reader = -1, writer = -1;
    if (c.terminal) {
      // The master side of a pseudo-terminal is the reader and its slave side stands in for
      // stderr. O_NOCTTY keeps it from becoming the controlling terminal of the test process.
      reader = posix_openpt(O_RDWR | O_NOCTTY);
      ASSERT_GE(reader, 0);
      ASSERT_EQ(grantpt(reader), 0);
      ASSERT_EQ(unlockpt(reader), 0);
      // The slave side can be opened only after grantpt and unlockpt.
      writer = open(ptsname(reader), O_RDWR | O_NOCTTY);
      // Raw mode: the text comes back as written.
      termios t{};
      tcgetattr(writer, &t);
      cfmakeraw(&t);
      tcsetattr(writer, TCSANOW, &t);
    } else {
      int fds[2];
      ASSERT_EQ(pipe(fds), 0);
      reader = fds[0];
      writer = fds[1];
    }
    ASSERT_GE(writer, 0);
    // Makes sure the case really has the kind of descriptor it names, since the expected result
    // depends on it.
    ASSERT_EQ(isatty(writer) != 0, c.terminal);
    if (c.setting)
      setenv("TARVEK_DEBUGGER_OUTPUT", c.setting, 1);
    else
      unsetenv("TARVEK_DEBUGGER_OUTPUT");
    // Text still buffered for the real stderr must leave before descriptor 2 is switched, or it
    // would end up in the reader.
    std::fflush(stderr);
    const int savedErr = dup(STDERR_FILENO);
    dup2(writer, STDERR_FILENO);
    plat::DebugOutput("seen\n");
    dup2(savedErr, STDERR_FILENO);
    close(savedErr);
    // The writer stays open until after the reads, so in the cases where nothing is shown a
    // blocking read would wait for ever.
    fcntl(reader, F_SETFL, O_NONBLOCK);
    char buf[64] = {};
    ssize_t n = 0;
    // Expected text gets up to 50 tries 2 ms apart, about 100 ms, to arrive. Where none is
    // expected a single read decides. One byte of buf is never read into, so it stays a terminated
    // string.
    for (int tries = 0; tries < 50 && n <= 0; ++tries) {
      n = read(reader, buf, sizeof buf - 1);
      if (n <= 0 && c.shown) usleep(2000);
      if (!c.shown) break;
    }
    EXPECT_EQ(n > 0 && std::string(buf).find("seen") != std::string::npos, c.shown);
    close(writer);
    close(reader);
  }
  if (old)
    setenv("TARVEK_DEBUGGER_OUTPUT", saved.c_str(), 1);
  else
    unsetenv("TARVEK_DEBUGGER_OUTPUT");
}

TEST(MessageBox, HookAnswersAndTheAnswerIsLogged) {
  CapturedDebug cap;
  std::string seenText, seenCaption;
  // The hook refers to locals of this test, so it has to be removed before they go out of scope.
  plat::SetMessageBoxHook([&](const char* t, const char* c, u32) {
    seenText = t;
    seenCaption = c;
    return plat::kIdNo;
  });
  EXPECT_EQ(plat::ShowMessageBox("Load safe mode?", "Tarvek", plat::kMbYesNo), plat::kIdNo);
  plat::SetMessageBoxHook({});
  EXPECT_EQ(seenText, "Load safe mode?");
  EXPECT_EQ(seenCaption, "Tarvek");
  EXPECT_EQ(cap.text, "MessageBox \"Tarvek\": \"Load safe mode?\" -> No (test hook)\n");
}

TEST(MessageBox, EnvironmentAnswerAndDefaults) {
  CapturedDebug cap;
  // An answer may be a button's name in either case or its number: "7" gives No. An answer the box
  // has no button for falls back to the default button, so "retry" on a Yes/No box gives Yes, or
  // No when the second button is the default.
  struct Case { const char* env; u32 style; i32 answer; } cases[] = {
      {"yes", plat::kMbYesNo, plat::kIdYes},
      {"NO", plat::kMbYesNo, plat::kIdNo},
      {"7", plat::kMbYesNoCancel, plat::kIdNo},
      {"retry", plat::kMbYesNo, plat::kIdYes},  // no such button: default
      {"retry", plat::kMbYesNo | plat::kMbDefButton2, plat::kIdNo},
      {"ok", plat::kMbOk, plat::kIdOk},
  };
  for (const Case& c : cases) {
    setenv("TARVEK_MESSAGEBOX_ANSWER", c.env, 1);
    EXPECT_EQ(plat::ShowMessageBox("t", "c", c.style), c.answer) << c.env;
  }
  unsetenv("TARVEK_MESSAGEBOX_ANSWER");
  // The default is the first button unless a flag picks another: the third of Abort, Retry and
  // Ignore is Ignore. The answer for giving up is the one that ends the matter, such as Cancel, No
  // or Abort, and OK where there is no other button.
  EXPECT_EQ(plat::DefaultAnswer(plat::kMbAbortRetryIgnore | plat::kMbDefButton3), plat::kIdIgnore);
  EXPECT_EQ(plat::DefaultAnswer(plat::kMbOkCancel), plat::kIdOk);
  EXPECT_EQ(plat::GiveUpAnswer(plat::kMbRetryCancel), plat::kIdCancel);
  EXPECT_EQ(plat::GiveUpAnswer(plat::kMbYesNo), plat::kIdNo);
  EXPECT_EQ(plat::GiveUpAnswer(plat::kMbAbortRetryIgnore), plat::kIdAbort);
  EXPECT_EQ(plat::GiveUpAnswer(plat::kMbOk), plat::kIdOk);
}

// A box that gets Retry without a person would make its caller retry for
// ever: the same box's second Retry in a row gives up. A test hook stands
// for a person and is taken as it answers, unless its answer is none of the
// box's buttons (a hook made for other boxes): then it is the default, taken
// without a person.
TEST(MessageBox, AnUnattendedRetryIsNotRepeated) {
  CapturedDebug cap;
  // Both display variables are removed so that the pass without an answer variable finds no
  // display and cannot wait for a person.
  const char* display = std::getenv("DISPLAY");
  const std::string savedDisplay = display ? display : "";
  unsetenv("DISPLAY");
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  const std::string savedWayland = wayland ? wayland : "";
  unsetenv("WAYLAND_DISPLAY");
  const u32 busy = plat::kMbRetryCancel;
  const char* answers[] = {"retry", nullptr};  // the answer variable, then no display
  for (const char* env : answers) {
    if (env) setenv("TARVEK_MESSAGEBOX_ANSWER", env, 1);
    else unsetenv("TARVEK_MESSAGEBOX_ANSWER");
    // The six calls trace the rule: first Retry, second gives up with Cancel, third starts afresh.
    // The box with other text breaks the row, so the fifth call counts as a first Retry again and
    // the sixth gives up. Ending on Cancel leaves nothing counted for the next pass of the loop.
    EXPECT_EQ(plat::ShowMessageBox("busy", "Sound", busy), plat::kIdRetry);
    EXPECT_EQ(plat::ShowMessageBox("busy", "Sound", busy), plat::kIdCancel);
    EXPECT_EQ(plat::ShowMessageBox("busy", "Sound", busy), plat::kIdRetry);  // a new round
    EXPECT_EQ(plat::ShowMessageBox("other", "Sound", busy), plat::kIdRetry);  // another box between
    EXPECT_EQ(plat::ShowMessageBox("busy", "Sound", busy), plat::kIdRetry);
    EXPECT_EQ(plat::ShowMessageBox("busy", "Sound", busy), plat::kIdCancel);
  }
  unsetenv("TARVEK_MESSAGEBOX_ANSWER");
  EXPECT_NE(cap.text.find("MessageBox \"Sound\": \"busy\" -> Cancel (second Retry without a user)\n"),
            std::string::npos)
      << cap.text;
  auto old = plat::SetMessageBoxHook([](const char*, const char*, u32) { return plat::kIdRetry; });
  for (int i = 0; i < 3; ++i) EXPECT_EQ(plat::ShowMessageBox("busy", "Sound", busy), plat::kIdRetry);
  plat::SetMessageBoxHook([](const char*, const char*, u32) { return plat::kIdOk; });
  // OK is no button of a Retry/Cancel box, so the default Retry is taken and the second one gives
  // up. That the first call still gets Retry shows that the three hook answers before it were not
  // counted.
  EXPECT_EQ(plat::ShowMessageBox("busy", "Sound", busy), plat::kIdRetry);
  EXPECT_EQ(plat::ShowMessageBox("busy", "Sound", busy), plat::kIdCancel);
  EXPECT_EQ(plat::ShowMessageBox("stop", "Assert", plat::kMbOk), plat::kIdOk);
  plat::SetMessageBoxHook(old);
  if (!savedDisplay.empty()) setenv("DISPLAY", savedDisplay.c_str(), 1);
  if (!savedWayland.empty()) setenv("WAYLAND_DISPLAY", savedWayland.c_str(), 1);
}

}  // namespace

}  // namespace services_test
