// Modal message boxes with the original button, icon and answer codes.
//
// Headless runs and tests never block on a box: when a hook is installed or
// the environment variable TARVEK_MESSAGEBOX_ANSWER is set, no box is shown
// and that answer is taken ("yes", "no", "ok", "cancel", "abort", "retry",
// "ignore", or the answer's number). With neither and no display, the box's
// default button is the answer. Every answer is written to the debugger
// output.
//
// A box answered without a person (no display, the environment answer, or
// a hook's answer that is none of the box's buttons) never makes its caller
// loop: when the same box gets Retry that way twice
// in a row, the second answer is its give-up button. While a close request
// is pending (see window.h) no box is asked and the give-up button is the
// answer; a box already shown gets it as soon as the request comes.
#pragma once
#include <functional>

#include "platform/types.h"

namespace plat {

// Style bits (buttons | icon | default button).
constexpr u32 kMbOk = 0x0;
constexpr u32 kMbOkCancel = 0x1;
constexpr u32 kMbAbortRetryIgnore = 0x2;
constexpr u32 kMbYesNoCancel = 0x3;
constexpr u32 kMbYesNo = 0x4;
constexpr u32 kMbRetryCancel = 0x5;
constexpr u32 kMbButtonsMask = 0xF;
constexpr u32 kMbIconError = 0x10;
constexpr u32 kMbIconQuestion = 0x20;
constexpr u32 kMbIconWarning = 0x30;
constexpr u32 kMbIconInformation = 0x40;
constexpr u32 kMbIconMask = 0xF0;
constexpr u32 kMbDefButton1 = 0x000;
constexpr u32 kMbDefButton2 = 0x100;
constexpr u32 kMbDefButton3 = 0x200;
constexpr u32 kMbDefButtonMask = 0xF00;

// Answers.
constexpr i32 kIdOk = 1;
constexpr i32 kIdCancel = 2;
constexpr i32 kIdAbort = 3;
constexpr i32 kIdRetry = 4;
constexpr i32 kIdIgnore = 5;
constexpr i32 kIdYes = 6;
constexpr i32 kIdNo = 7;

using MessageBoxHook = std::function<i32(const char* text, const char* caption, u32 style)>;

i32 ShowMessageBox(const char* text, const char* caption, u32 style);

// Installs a hook that answers every box (empty: none). Returns the old one.
MessageBoxHook SetMessageBoxHook(MessageBoxHook hook);

// The answer a box of this style gets without a user: its default button.
i32 DefaultAnswer(u32 style);
// The button that gives up: Cancel, else No, else Abort, else the default.
i32 GiveUpAnswer(u32 style);
// Waits for ask() (run on a thread of its own) unless a close request comes
// first, when it returns onClose at once and leaves ask() to finish alone.
i32 AnswerUnlessClosed(std::function<i32()> ask, i32 onClose);
// Name of an answer code ("Yes", "No", ...).
const char* AnswerName(i32 answer);
// True when a display is there to show windows on.
bool HasDisplay();

}  // namespace plat
