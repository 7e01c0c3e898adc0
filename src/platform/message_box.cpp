/*
 * Gets an answer to a message box from a person or, failing that, from a fixed rule.
 * ShowMessageBox takes the first source that applies: a pending close request, the hook, the
 * environment variable, an SDL box when a display is configured, and last the default button. The
 * answer is then checked against the box's buttons, repeated unattended retries are cut off, and
 * the result is logged. The SDL box runs on its own thread so that the caller can keep watching
 * for a close request.
 */
#include "platform/message_box.h"

#include <SDL.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/crt.h"
#include "platform/debug_output.h"
#include "platform/window.h"

namespace plat {
namespace {

// What a shown box answers when a close request ended the wait.
constexpr i32 kClosedWhileShown = -1;

// Guards the hook and g_lastUnattendedRetry. It is not held while a hook or a box runs, so a hook
// may itself call ShowMessageBox or SetMessageBoxHook.
std::mutex g_hookLock;
// Caption and text of the last box that got Retry without a person.
std::string g_lastUnattendedRetry;

// Created on first use and never destroyed, so it does not depend on the order of static
// construction and destruction. Callers hold g_hookLock.
MessageBoxHook& Hook() {
  static MessageBoxHook* hook = new MessageBoxHook;
  return *hook;
}

// The order matters: the default button field of the style is an index into this list.
std::vector<i32> Buttons(u32 style) {
  switch (style & kMbButtonsMask) {
    case kMbOkCancel: return {kIdOk, kIdCancel};
    case kMbAbortRetryIgnore: return {kIdAbort, kIdRetry, kIdIgnore};
    case kMbYesNoCancel: return {kIdYes, kIdNo, kIdCancel};
    case kMbYesNo: return {kIdYes, kIdNo};
    case kMbRetryCancel: return {kIdRetry, kIdCancel};
    default: return {kIdOk};
  }
}

i32 ParseAnswer(const char* s) {
  static const struct { const char* name; i32 id; } kNames[] = {
      {"ok", kIdOk}, {"cancel", kIdCancel}, {"abort", kIdAbort}, {"retry", kIdRetry},
      {"ignore", kIdIgnore}, {"yes", kIdYes}, {"no", kIdNo}};
  for (const auto& n : kNames) {
    if (StrICmp(s, n.name) == 0) return n.id;
  }
  char* end = nullptr;
  long v = std::strtol(s, &end, 10);
  // The whole string must be a number in range, so "4x" is refused. The 0 returned then matches no
  // button, and ShowMessageBox falls back to the default one.
  if (end != s && *end == 0 && v >= kIdOk && v <= kIdNo) return static_cast<i32>(v);
  return 0;
}

i32 ShowWithSdl(const char* text, const char* caption, u32 style) {
  std::vector<i32> ids = Buttons(style);
  std::vector<SDL_MessageBoxButtonData> buttons;
  // The field starts at bit 8 and counts from zero: 0x100 gives 1, the second button, which is No
  // in a Yes/No box.
  size_t def = (style & kMbDefButtonMask) >> 8;
  for (size_t i = 0; i < ids.size(); ++i) {
    Uint32 flags = 0;
    if (i == def) flags |= SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT;
    // A box with neither button, such as Abort/Retry/Ignore, gets no Escape key button.
    if (ids[i] == kIdCancel || ids[i] == kIdNo) flags |= SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT;
    buttons.push_back({flags, ids[i], AnswerName(ids[i])});
  }
  Uint32 kind = SDL_MESSAGEBOX_INFORMATION;
  u32 icon = style & kMbIconMask;
  if (icon == kMbIconError) kind = SDL_MESSAGEBOX_ERROR;
  if (icon == kMbIconWarning) kind = SDL_MESSAGEBOX_WARNING;
  SDL_MessageBoxData data{kind, nullptr, caption, text, static_cast<int>(buttons.size()),
                          buttons.data(), nullptr};
  int hit = 0;
  // SDL reports -1 when the box is closed without a button. That and a failure to show it both
  // become 0, no answer.
  if (SDL_ShowMessageBox(&data, &hit) != 0 || hit <= 0) return 0;
  return hit;
}

}  // namespace

i32 DefaultAnswer(u32 style) {
  std::vector<i32> ids = Buttons(style);
  size_t def = (style & kMbDefButtonMask) >> 8;
  // An index past the last button falls back to the first: index 2 in an OK/Cancel box gives OK.
  return def < ids.size() ? ids[def] : ids[0];
}

const char* AnswerName(i32 answer) {
  switch (answer) {
    case kIdOk: return "OK";
    case kIdCancel: return "Cancel";
    case kIdAbort: return "Abort";
    case kIdRetry: return "Retry";
    case kIdIgnore: return "Ignore";
    case kIdYes: return "Yes";
    case kIdNo: return "No";
    default: return "?";
  }
}

bool HasDisplay() {
  // Only checks that a variable is set and not blank; no connection to the display is tried.
  const char* x = std::getenv("DISPLAY");
  const char* w = std::getenv("WAYLAND_DISPLAY");
  return (x && *x) || (w && *w);
}

MessageBoxHook SetMessageBoxHook(MessageBoxHook hook) {
  std::lock_guard<std::mutex> g(g_hookLock);
  MessageBoxHook old = std::move(Hook());
  Hook() = std::move(hook);
  return old;
}

i32 GiveUpAnswer(u32 style) {
  const std::vector<i32> ids = Buttons(style);
  // The outer loop sets the preference, so Yes/No/Cancel gives Cancel, not No. Both styles with
  // Retry also offer Cancel or Abort, so Retry is never the result.
  for (i32 wanted : {kIdCancel, kIdNo, kIdAbort})
    for (i32 id : ids)
      if (id == wanted) return id;
  return DefaultAnswer(style);
}

i32 AnswerUnlessClosed(std::function<i32()> ask, i32 onClose) {
  struct Shared {
    std::mutex m;
    std::condition_variable cv;
    bool done = false;
    i32 answer = 0;
  };
  // The detached thread can outlive this call after a close request, so both sides share ownership
  // of the lock and the result.
  auto shared = std::make_shared<Shared>();
  std::thread([shared, ask = std::move(ask)] {
    // Asked without the lock, or the waiting loop could not run until the answer came.
    const i32 answer = ask();
    std::lock_guard<std::mutex> g(shared->m);
    shared->answer = answer;
    shared->done = true;
    shared->cv.notify_all();
  }).detach();
  std::unique_lock<std::mutex> lock(shared->m);
  // A finished answer wins over a close request. The wait is limited to 20 ms because a close
  // request does not signal cv and has to be polled.
  while (!shared->done) {
    if (CloseRequestPending()) return onClose;
    shared->cv.wait_for(lock, std::chrono::milliseconds(20));
  }
  return shared->answer;
}

i32 ShowMessageBox(const char* text, const char* caption, u32 style) {
  if (!text) text = "";
  if (!caption) caption = "";
  MessageBoxHook hook;
  {
    std::lock_guard<std::mutex> g(g_hookLock);
    // Copied so that it can be called after the lock is released.
    hook = Hook();
  }
  i32 answer = 0;
  const char* how = "default";
  bool unattended = false;
  if (CloseRequestPending()) {
    answer = GiveUpAnswer(style);
    how = "close request";
  } else if (hook) {
    answer = hook(text, caption, style);
    how = "test hook";
  } else if (const char* env = std::getenv("TARVEK_MESSAGEBOX_ANSWER")) {
    answer = ParseAnswer(env);
    how = "TARVEK_MESSAGEBOX_ANSWER";
    unattended = true;
  } else if (HasDisplay()) {
    // The box waits for a person, but never past a close request.
    answer = AnswerUnlessClosed([t = std::string(text), c = std::string(caption), style] {
      // Works on its own copies of the strings, since the box may still be open when the caller's
      // text is gone.
      return ShowWithSdl(t.c_str(), c.c_str(), style);
    }, kClosedWhileShown);
    how = "user";
    if (answer == kClosedWhileShown) {
      answer = GiveUpAnswer(style);
      how = "close request";
    }
  } else {
    unattended = true;
  }
  // An answer the box has no button for counts as its default button, taken
  // without a person (a hook made for other boxes).
  bool known = false;
  // An answer of Yes to an OK/Cancel box is unknown here and becomes that box's default button.
  for (i32 id : Buttons(style)) known = known || id == answer;
  if (!known) {
    answer = DefaultAnswer(style);
    unattended = true;
  }

  // Nobody can fix what a Retry waits for: the second one gives up.
  {
    std::lock_guard<std::mutex> g(g_hookLock);
    const std::string key = std::string(caption) + '\n' + text;
    // The first unattended Retry is returned and remembered; the same caption and text again gives
    // up and clears the memory, so a third would be granted anew. Any other outcome in between
    // also resets it, and a Retry for a different box replaces the key.
    if (unattended && answer == kIdRetry) {
      if (g_lastUnattendedRetry == key) {
        answer = GiveUpAnswer(style);
        how = "second Retry without a user";
        g_lastUnattendedRetry.clear();
      } else {
        g_lastUnattendedRetry = key;
      }
    } else {
      g_lastUnattendedRetry.clear();
    }
  }

  std::string line = std::string("MessageBox \"") + caption + "\": \"" + text + "\" -> " +
                     AnswerName(answer) + " (" + how + ")\n";
  DebugOutput(line.c_str());
  return answer;
}

}  // namespace plat
