#include <gtest/gtest.h>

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
  EXPECT_GE(b - a, 2000000u);
}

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

TEST(MessageBox, HookAnswersAndTheAnswerIsLogged) {
  CapturedDebug cap;
  std::string seenText, seenCaption;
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
  EXPECT_EQ(plat::DefaultAnswer(plat::kMbAbortRetryIgnore | plat::kMbDefButton3), plat::kIdIgnore);
  EXPECT_EQ(plat::DefaultAnswer(plat::kMbOkCancel), plat::kIdOk);
}

}  // namespace

}  // namespace services_test
