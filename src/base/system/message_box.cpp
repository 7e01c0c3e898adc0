/*
 * Turns a code word into a platform message box and the platform's result back into an answer bit.
 * MessageBox and MessageBoxDefaultAnswer both look up the button set with SetOf and the default
 * button with DefaultIndex, so the preselected button and the fallback answer agree. No state is
 * kept between calls.
 */
#include "base/system/message_box.h"

#include "platform/message_box.h"

namespace zor {
namespace {

struct ButtonSet {
  u32 code;
  u32 style;
  u32 answers[3];
  int count;
};

// Only these six sets exist; anything else is shown as a plain OK box.
constexpr ButtonSet kSets[] = {
    {kButtonsOk, plat::kMbOk, {kAnswerOk}, 1},
    {kButtonsOkCancel, plat::kMbOkCancel, {kAnswerOk, kAnswerCancel}, 2},
    {kButtonsAbortRetryIgnore, plat::kMbAbortRetryIgnore, {kAnswerAbort, kAnswerRetry, kAnswerIgnore}, 3},
    {kButtonsYesNoCancel, plat::kMbYesNoCancel, {kAnswerYes, kAnswerNo, kAnswerCancel}, 3},
    {kButtonsYesNo, plat::kMbYesNo, {kAnswerYes, kAnswerNo}, 2},
    {kButtonsRetryCancel, plat::kMbRetryCancel, {kAnswerRetry, kAnswerCancel}, 2},
};

const ButtonSet& SetOf(u32 code) {
  for (const ButtonSet& s : kSets) {
    if (s.code == (code & 0xFF)) return s;
  }
  return kSets[0];
}

// The top four bits choose the index: 0x4000010D gives field 4, index 2, which is Ignore in its
// set. An index the set lacks, such as the third button of a Yes/No box, falls back to the first.
int DefaultIndex(u32 code, const ButtonSet& set) {
  u32 field = code >> 28;
  int index = 0;
  if (field & 0x4) index = 2;
  else if (field & 0x2) index = 1;
  return index < set.count ? index : 0;
}

u32 FromPlatform(i32 id) {
  switch (id) {
    case plat::kIdOk: return kAnswerOk;
    case plat::kIdCancel: return kAnswerCancel;
    case plat::kIdAbort: return kAnswerAbort;
    case plat::kIdRetry: return kAnswerRetry;
    case plat::kIdIgnore: return kAnswerIgnore;
    case plat::kIdYes: return kAnswerYes;
    case plat::kIdNo: return kAnswerNo;
    default: return 0;
  }
}

}  // namespace

u32 MessageBoxDefaultAnswer(u32 code) {
  const ButtonSet& set = SetOf(code);
  return set.answers[DefaultIndex(code, set)];
}

u32 MessageBox(u32 code, const char* caption, const char* text) {
  const ButtonSet& set = SetOf(code);
  u32 style = set.style;
  // The whole icon field is compared, so two icon bits together match no case and show no icon.
  switch (code & 0xF00) {
    case kIconWarning: style |= plat::kMbIconWarning; break;
    case kIconInformation: style |= plat::kMbIconInformation; break;
    case kIconQuestion: style |= plat::kMbIconQuestion; break;
    case kIconError: style |= plat::kMbIconError; break;
    default: break;
  }
  static constexpr u32 kDefaults[] = {plat::kMbDefButton1, plat::kMbDefButton2, plat::kMbDefButton3};
  style |= kDefaults[DefaultIndex(code, set)];
  u32 answer = FromPlatform(plat::ShowMessageBox(text, caption, style));
  // Only an answer the set offers is passed on. The 0 that FromPlatform gives for an unknown id
  // matches none, so a box that failed gives the default answer.
  for (int i = 0; i < set.count; ++i) {
    if (set.answers[i] == answer) return answer;
  }
  return MessageBoxDefaultAnswer(code);
}

}  // namespace zor
