#include "platform/window.h"

#include <SDL.h>
#include <signal.h>
#if defined(TARVEK_ASAN)
#include <sanitizer/lsan_interface.h>
#endif

#include <atomic>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/debug_output.h"
#include "platform/message_box.h"

namespace plat {

struct Window {
  SDL_Window* sdl = nullptr;
  WindowProc proc = nullptr;
  i32 width = 0;
  i32 height = 0;
  i32 minWidth = 0;
  i32 minHeight = 0;
  std::string className;
};

namespace {

struct Timer {
  Window* window;
  u32 id;
  u32 period;
  u32 last;
  TimerProc proc;
};

std::atomic<int> g_closeRequests{0};
std::vector<Window*> g_windows;
std::vector<Timer> g_timers;
bool g_videoTried = false;
bool g_videoUp = false;
std::string g_driver = "none";
// Per scan code: Shift was held when the key went down.
bool g_shiftAtPress[SDL_NUM_SCANCODES] = {};

void OnCloseSignal(int) { g_closeRequests.fetch_add(1); }

bool TryVideo(const char* driver) {
  if (driver) SDL_SetHint(SDL_HINT_VIDEODRIVER, driver);
#if defined(TARVEK_ASAN)
  // On a display SDL's video brings up the session bus, whose library keeps
  // a buffer for the life of the process: not ours to free, so it stays out
  // of the leak check.
  __lsan_disable();
#endif
  const bool up = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
#if defined(TARVEK_ASAN)
  __lsan_enable();
#endif
  return up;
}

// Brings SDL's video up once. Our own signal handlers carry SIGINT/SIGTERM.
void StartVideo() {
  if (g_videoTried) return;
  g_videoTried = true;
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  const char* chosen = std::getenv("SDL_VIDEODRIVER");
  if (chosen && *chosen) {
    g_videoUp = TryVideo(nullptr);
  } else if (HasDisplay()) {
    g_videoUp = TryVideo(nullptr);
  }
  if (!g_videoUp) g_videoUp = TryVideo("offscreen");
  if (!g_videoUp) g_videoUp = TryVideo("dummy");
  if (g_videoUp) {
    const char* name = SDL_GetCurrentVideoDriver();
    g_driver = name ? name : "unknown";
  }
}

// SDL key codes to the system's virtual-key codes (the ones menus and the
// text entry expect).
u32 VirtualKey(SDL_Keycode k) {
  if (k >= SDLK_a && k <= SDLK_z) return static_cast<u32>('A' + (k - SDLK_a));
  if (k >= SDLK_0 && k <= SDLK_9) return static_cast<u32>('0' + (k - SDLK_0));
  if (k >= SDLK_F1 && k <= SDLK_F12) return 0x70u + static_cast<u32>(k - SDLK_F1);
  if (k >= SDLK_KP_1 && k <= SDLK_KP_9) return 0x61u + static_cast<u32>(k - SDLK_KP_1);
  switch (k) {
    case SDLK_BACKSPACE: return 0x08;
    case SDLK_TAB: return 0x09;
    case SDLK_RETURN: case SDLK_KP_ENTER: return 0x0D;
    case SDLK_LSHIFT: case SDLK_RSHIFT: return 0x10;
    case SDLK_LCTRL: case SDLK_RCTRL: return 0x11;
    case SDLK_LALT: case SDLK_RALT: return 0x12;
    case SDLK_PAUSE: return 0x13;
    case SDLK_ESCAPE: return 0x1B;
    case SDLK_SPACE: return 0x20;
    case SDLK_PAGEUP: return 0x21;
    case SDLK_PAGEDOWN: return 0x22;
    case SDLK_END: return 0x23;
    case SDLK_HOME: return 0x24;
    case SDLK_LEFT: return 0x25;
    case SDLK_UP: return 0x26;
    case SDLK_RIGHT: return 0x27;
    case SDLK_DOWN: return 0x28;
    case SDLK_INSERT: return 0x2D;
    case SDLK_DELETE: return 0x2E;
    case SDLK_KP_0: return 0x60;
    default: return 0;
  }
}

Window* FindWindow(Uint32 sdlId) {
  for (Window* w : g_windows) {
    if (w->sdl && SDL_GetWindowID(w->sdl) == sdlId) return w;
  }
  return g_windows.empty() ? nullptr : g_windows.front();
}

void HandleEvent(const SDL_Event& e) {
  switch (e.type) {
    case SDL_WINDOWEVENT: {
      Window* w = FindWindow(e.window.windowID);
      if (!w) return;
      switch (e.window.event) {
        case SDL_WINDOWEVENT_FOCUS_GAINED:
          SendWindowMessage(w, WindowMessage::kActivateApp, 1, 0);
          break;
        case SDL_WINDOWEVENT_FOCUS_LOST:
          SendWindowMessage(w, WindowMessage::kActivateApp, 0, 0);
          break;
        case SDL_WINDOWEVENT_EXPOSED:
          SendWindowMessage(w, WindowMessage::kPaint, 0, 0);
          break;
        case SDL_WINDOWEVENT_CLOSE:
          SendWindowMessage(w, WindowMessage::kSysCommand, kScClose, 0);
          break;
        default:
          break;
      }
      break;
    }
    case SDL_KEYDOWN: {
      const int sc = e.key.keysym.scancode;
      if (sc >= 0 && sc < SDL_NUM_SCANCODES && !e.key.repeat) g_shiftAtPress[sc] = (e.key.keysym.mod & KMOD_SHIFT) != 0;
      break;
    }
    case SDL_KEYUP: {
      Window* w = FindWindow(e.key.windowID);
      u32 vk = VirtualKey(e.key.keysym.sym);
      // Shift as the key's own events had it, at its press or its release:
      // the pump dispatches a whole batch of events, and a quick Shift is up
      // again by the time this key's turn comes (often even before the key
      // itself is released).
      const int sc = e.key.keysym.scancode;
      bool shift = (e.key.keysym.mod & KMOD_SHIFT) != 0;
      if (sc >= 0 && sc < SDL_NUM_SCANCODES) {
        shift = shift || g_shiftAtPress[sc];
        g_shiftAtPress[sc] = false;
      }
      if (w && vk) SendWindowMessage(w, WindowMessage::kKeyUp, vk, shift ? kKeyShiftHeld : 0);
      break;
    }
    case SDL_MOUSEMOTION: {
      Window* w = FindWindow(e.motion.windowID);
      if (w) {
        i64 packed = (static_cast<i64>(e.motion.y & 0xFFFF) << 16) | (e.motion.x & 0xFFFF);
        SendWindowMessage(w, WindowMessage::kMouseMove, 0, packed);
      }
      break;
    }
    default:
      // SDL_QUIT follows the window's own close event, which is what counts.
      break;
  }
}

// Full screen: a borderless window over the whole of its display. The
// window is given the display's rectangle itself before SDL is asked for
// its full-screen state: without a window manager (a bare X server) nobody
// else resizes it, while SDL would take the request as done and report the
// display's size for a window that kept its old one.
void CoverDisplay(Window* w) {
  SDL_Rect bounds;
  const int display = SDL_GetWindowDisplayIndex(w->sdl);
  if (SDL_GetDisplayBounds(display < 0 ? 0 : display, &bounds) != 0) {
    bounds = {0, 0, w->width, w->height};
  }
  if (!(SDL_GetWindowFlags(w->sdl) & SDL_WINDOW_FULLSCREEN)) {
    SDL_SetWindowBordered(w->sdl, SDL_FALSE);
    SDL_SetWindowPosition(w->sdl, bounds.x, bounds.y);
    SDL_SetWindowSize(w->sdl, bounds.w, bounds.h);
  }
  SDL_SetWindowFullscreen(w->sdl, SDL_WINDOW_FULLSCREEN_DESKTOP);
}

}  // namespace

void InstallCloseSignals() {
  struct sigaction sa {};
  sa.sa_handler = OnCloseSignal;
  sigemptyset(&sa.sa_mask);
  sa.sa_flags = SA_RESTART;
  sigaction(SIGINT, &sa, nullptr);
  sigaction(SIGTERM, &sa, nullptr);
}

void PostCloseRequest() { g_closeRequests.fetch_add(1); }

bool CloseRequestPending() { return g_closeRequests.load() > 0; }

Window* CreateMainWindow(const WindowDesc& desc) {
  if (!desc.proc) return nullptr;
  StartVideo();
  Window* w = new Window;
  w->proc = desc.proc;
  w->width = desc.clientWidth;
  w->height = desc.clientHeight;
  w->className = desc.className ? desc.className : "";
  g_windows.push_back(w);
  SendWindowMessage(w, WindowMessage::kCreate, 0, 0);
  MinMaxInfo mmi;
  SendWindowMessage(w, WindowMessage::kGetMinMaxInfo, 0, reinterpret_cast<i64>(&mmi));
  w->minWidth = mmi.minTrackWidth;
  w->minHeight = mmi.minTrackHeight;
  if (g_videoUp) {
    Uint32 flags = SDL_WINDOW_HIDDEN;
    if (desc.borderless) flags |= SDL_WINDOW_BORDERLESS;
    else flags |= SDL_WINDOW_RESIZABLE;
    // On a display the renderer presents into the window, which must be an
    // OpenGL one; headless the device draws into a hidden window of its own.
    if (!IsHeadless())
      w->sdl = SDL_CreateWindow(desc.title ? desc.title : "", 0, 0, desc.clientWidth, desc.clientHeight,
                                flags | SDL_WINDOW_OPENGL);
    if (!w->sdl)
      w->sdl = SDL_CreateWindow(desc.title ? desc.title : "", 0, 0, desc.clientWidth,
                                desc.clientHeight, flags);
    if (w->sdl && (w->minWidth > 0 || w->minHeight > 0)) {
      SDL_SetWindowMinimumSize(w->sdl, w->minWidth, w->minHeight);
    }
    if (w->sdl && desc.borderless) CoverDisplay(w);
  }
  return w;
}

void ShowMainWindow(Window* w) {
  if (!w) return;
  if (w->sdl) SDL_ShowWindow(w->sdl);
  SendWindowMessage(w, WindowMessage::kPaint, 0, 0);
}

void DestroyMainWindow(Window* w) {
  if (!w) return;
  SendWindowMessage(w, WindowMessage::kDestroy, 0, 0);
  for (size_t i = 0; i < g_timers.size();) {
    if (g_timers[i].window == w) g_timers.erase(g_timers.begin() + static_cast<long>(i));
    else ++i;
  }
  for (size_t i = 0; i < g_windows.size(); ++i) {
    if (g_windows[i] == w) {
      g_windows.erase(g_windows.begin() + static_cast<long>(i));
      break;
    }
  }
  if (w->sdl) SDL_DestroyWindow(w->sdl);
  delete w;
  // Only video is ours: other backends keep their own SDL subsystems.
  if (g_windows.empty() && g_videoUp) {
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    g_videoUp = false;
    g_videoTried = false;
  }
}

i64 DefaultWindowProc(Window* w, WindowMessage message, u64 wparam, i64) {
  if (message == WindowMessage::kSysCommand && wparam == kScClose) {
    return SendWindowMessage(w, WindowMessage::kClose, 0, 0);
  }
  return 0;
}

i64 SendWindowMessage(Window* w, WindowMessage message, u64 wparam, i64 lparam) {
  if (!w || !w->proc) return 0;
  return w->proc(w, message, wparam, lparam);
}

bool SetWindowTimer(Window* w, u32 id, u32 periodMs, TimerProc proc) {
  if (!w || !proc) return false;
  for (Timer& t : g_timers) {
    if (t.window == w && t.id == id) {
      t.period = periodMs;
      t.last = MillisecondsNow();
      t.proc = proc;
      return true;
    }
  }
  g_timers.push_back({w, id, periodMs, MillisecondsNow(), proc});
  return true;
}

void KillWindowTimer(Window* w, u32 id) {
  for (size_t i = 0; i < g_timers.size(); ++i) {
    if (g_timers[i].window == w && g_timers[i].id == id) {
      g_timers.erase(g_timers.begin() + static_cast<long>(i));
      return;
    }
  }
}

void PumpMessages() {
  if (g_videoUp) {
    SDL_Event e;
    while (SDL_PollEvent(&e)) HandleEvent(e);
  }
  // A close request from a signal reaches every window as a close (not as
  // the user's system close, which a menu in text entry may ignore: the
  // process was asked to end). Until a window accepts it, it waits for the
  // next pump, so a request made while the game cannot yet end is not lost.
  int closes = g_windows.empty() ? 0 : g_closeRequests.exchange(0);
  if (closes > 0) {
    bool accepted = false;
    std::vector<Window*> windows = g_windows;
    for (Window* w : windows) accepted = SendWindowMessage(w, WindowMessage::kClose, 0, 0) != 0 || accepted;
    if (!accepted) g_closeRequests.fetch_add(1);
  }
  // Timers come last, like the low-priority timer messages they stand for.
  u32 now = MillisecondsNow();
  std::vector<Timer> due;
  for (Timer& t : g_timers) {
    if (now - t.last >= t.period) {
      t.last = now;
      due.push_back(t);
    }
  }
  for (const Timer& t : due) {
    // The timer may have been killed by an earlier procedure of this pump.
    bool alive = false;
    for (const Timer& l : g_timers) alive = alive || (l.window == t.window && l.id == t.id);
    if (alive) t.proc(t.window, t.id, now);
  }
}

void* NativeWindowHandle(const Window* w) { return w ? w->sdl : nullptr; }

void GetClientSize(const Window* w, i32* width, i32* height) {
  i32 cw = 0, ch = 0;
  if (w) {
    cw = w->width;
    ch = w->height;
    if (w->sdl) SDL_GetWindowSize(w->sdl, &cw, &ch);
  }
  if (width) *width = cw;
  if (height) *height = ch;
}

void SetWindowMode(Window* w, bool fullScreen, i32 width, i32 height) {
  if (!w) return;
  w->width = width;
  w->height = height;
  if (!w->sdl) return;
  if (fullScreen) {
    CoverDisplay(w);
    return;
  }
  SDL_SetWindowFullscreen(w->sdl, 0);
  SDL_SetWindowBordered(w->sdl, SDL_TRUE);
  SDL_SetWindowSize(w->sdl, width, height);
}

void GetMinimumSize(const Window* w, i32* width, i32* height) {
  if (width) *width = w ? w->minWidth : 0;
  if (height) *height = w ? w->minHeight : 0;
}

bool IsHeadless() {
  StartVideo();
  return !HasDisplay() || g_driver == "offscreen" || g_driver == "dummy" || !g_videoUp;
}

const char* VideoDriverName() { return g_driver.c_str(); }

void HideCursor() {
  if (g_videoUp) SDL_ShowCursor(SDL_DISABLE);
}

}  // namespace plat
