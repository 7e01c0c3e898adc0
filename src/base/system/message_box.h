// The base library's message boxes.
//
// A box is described by one code word: bits 0-7 the button set, written as
// the OR of the answers it offers; bits 8-11 the icon; bits 28-31 the default
// button (none given: the first). The answer is one of the answer bits below. Without a user (no
// display, or a box that cannot be shown) the default button answers.
#pragma once
#include "platform/types.h"

namespace zor {

// Answers.
constexpr u32 kAnswerAbort = 1;
constexpr u32 kAnswerCancel = 2;
constexpr u32 kAnswerIgnore = 4;
constexpr u32 kAnswerRetry = 8;
constexpr u32 kAnswerOk = 16;
constexpr u32 kAnswerYes = 32;
constexpr u32 kAnswerNo = 64;

// Button sets.
constexpr u32 kButtonsOk = 16;
constexpr u32 kButtonsOkCancel = 18;
constexpr u32 kButtonsAbortRetryIgnore = 13;
constexpr u32 kButtonsYesNoCancel = 98;
constexpr u32 kButtonsYesNo = 96;
constexpr u32 kButtonsRetryCancel = 10;

// Icons.
constexpr u32 kIconWarning = 0x100;
constexpr u32 kIconInformation = 0x200;
constexpr u32 kIconQuestion = 0x400;
constexpr u32 kIconError = 0x800;

// Default button.
constexpr u32 kDefaultFirst = 0x10000000;
constexpr u32 kDefaultSecond = 0x20000000;
constexpr u32 kDefaultThird = 0x40000000;

// The codes the base library shows.
constexpr u32 kMessageBoxOk = kButtonsOk;                                          // 16
constexpr u32 kMessageBoxFatal = kButtonsYesNo | kIconError | kDefaultSecond;        // 0x20000860
constexpr u32 kMessageBoxWarning = kButtonsAbortRetryIgnore | kIconWarning | kDefaultThird;  // 0x4000010D
constexpr u32 kMessageBoxSeeAgain = kButtonsYesNo | kDefaultFirst;                   // 0x10000060

// Shows a box with the buttons, icon and default button of code and returns
// the answer.
u32 MessageBox(u32 code, const char* caption, const char* text);

// The answer of the code's default button.
u32 MessageBoxDefaultAnswer(u32 code);

}  // namespace zor
