/*
 * Checks how a packed message box code becomes a platform style, and how the platform's reply
 * becomes an answer. A hook stands in for the real box: it returns a fixed reply and keeps the
 * style it was given. One test looks at the default answers alone, and the others pass whole boxes
 * through the hook.
 */
#include "base/system/message_box.h"

#include <gtest/gtest.h>

#include "platform/message_box.h"

namespace message_box_test {

namespace {

struct HookAnswer {
  u32 seenStyle = 0;
  explicit HookAnswer(i32 answer) {
    // The hook keeps a pointer to this object, so the destructor has to remove it before the
    // object goes away.
    plat::SetMessageBoxHook([this, answer](const char*, const char*, u32 style) {
      seenStyle = style;
      return answer;
    });
  }
  ~HookAnswer() { plat::SetMessageBoxHook({}); }
};

TEST(MessageBox, DefaultAnswerOfEveryButtonSet) {
  struct Case { u32 code; u32 answer; } cases[] = {
      {16, zor::kAnswerOk},
      {zor::kMessageBoxFatal, zor::kAnswerNo},
      {zor::kMessageBoxWarning, zor::kAnswerIgnore},
      {zor::kMessageBoxSeeAgain, zor::kAnswerYes},
      {18 | zor::kDefaultSecond, zor::kAnswerCancel},
      {10 | zor::kDefaultFirst, zor::kAnswerRetry},
      {98 | zor::kDefaultThird, zor::kAnswerCancel},
      {13 | zor::kDefaultFirst, zor::kAnswerAbort},
  };
  for (const Case& c : cases) EXPECT_EQ(zor::MessageBoxDefaultAnswer(c.code), c.answer) << std::hex << c.code;
  // Pins the packed values themselves, so a changed flag shows up even where the default answers
  // stay the same.
  EXPECT_EQ(zor::kMessageBoxFatal, 0x20000860u);
  EXPECT_EQ(zor::kMessageBoxWarning, 0x4000010Du);
  EXPECT_EQ(zor::kMessageBoxSeeAgain, 0x10000060u);
}

TEST(MessageBox, AnswersAreTranslatedAndStyleCarriesButtonsIconDefault) {
  struct Case { u32 code; i32 platAnswer; u32 answer; u32 style; } cases[] = {
      {zor::kMessageBoxFatal, plat::kIdYes, zor::kAnswerYes, plat::kMbYesNo | plat::kMbIconError | plat::kMbDefButton2},
      {zor::kMessageBoxWarning, plat::kIdAbort, zor::kAnswerAbort, plat::kMbAbortRetryIgnore | plat::kMbIconWarning | plat::kMbDefButton3},
      {zor::kMessageBoxWarning, plat::kIdRetry, zor::kAnswerRetry, plat::kMbAbortRetryIgnore | plat::kMbIconWarning | plat::kMbDefButton3},
      {zor::kMessageBoxSeeAgain, plat::kIdNo, zor::kAnswerNo, plat::kMbYesNo},
      {zor::kMessageBoxOk, plat::kIdOk, zor::kAnswerOk, plat::kMbOk},
      {98 | zor::kIconQuestion, plat::kIdCancel, zor::kAnswerCancel, plat::kMbYesNoCancel | plat::kMbIconQuestion},
      {18 | zor::kIconInformation, plat::kIdOk, zor::kAnswerOk, plat::kMbOkCancel | plat::kMbIconInformation},
  };
  for (const Case& c : cases) {
    // Each case gets a hook of its own, removed at the end of the round, so no style is carried
    // over.
    HookAnswer hook(c.platAnswer);
    EXPECT_EQ(zor::MessageBox(c.code, "caption", "text"), c.answer) << std::hex << c.code;
    EXPECT_EQ(hook.seenStyle, c.style) << std::hex << c.code;
  }
}

TEST(MessageBox, AnUnansweredBoxGivesItsDefault) {
  // A reply of 0 names no button, so the result comes from the default held in the code.
  HookAnswer hook(0);
  EXPECT_EQ(zor::MessageBox(zor::kMessageBoxWarning, "Warning", "w"), zor::kAnswerIgnore);
  EXPECT_EQ(zor::MessageBox(zor::kMessageBoxFatal, "Error", "f"), zor::kAnswerNo);
}

}  // namespace

}  // namespace message_box_test
