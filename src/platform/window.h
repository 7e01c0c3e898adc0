// The game's top-level window, its message pump and window timers, over SDL2.
//
// Messages reach a window procedure, as the engine expects: the pump turns
// SDL's events into the few messages the engine handles and runs the window
// timers that are due. With no display (neither DISPLAY nor WAYLAND_DISPLAY)
// SDL's offscreen driver is used, then its dummy driver; when neither starts,
// the window is kept without SDL and still gets its messages and timers, so a
// headless run never fails here. SIGINT and SIGTERM become a close request
// delivered to the windows by the next pump.
#pragma once
#include "platform/types.h"

namespace plat {

struct Window;

enum class WindowMessage : u32 {
  kCreate,
  kDestroy,
  kPaint,
  kActivateApp,    // wparam: 1 activated, 0 deactivated
  kGetMinMaxInfo,  // lparam: MinMaxInfo* to fill
  kKeyUp,          // wparam: virtual key code; lparam: kKeyShiftHeld or 0
  kSysCommand,     // wparam: system command (kScClose)
  kClose,
  kQuit,
  kMouseMove,
};

constexpr u64 kScClose = 0xF060;
// kKeyUp's lparam: set when Shift was held at that key's press or release.
constexpr i64 kKeyShiftHeld = 1;

struct MinMaxInfo {
  i32 minTrackWidth = 0;
  i32 minTrackHeight = 0;
};

using WindowProc = i64 (*)(Window* window, WindowMessage message, u64 wparam, i64 lparam);
using TimerProc = void (*)(Window* window, u32 timerId, u32 timeMs);

struct WindowDesc {
  const char* className = "";
  const char* title = "";
  i32 clientWidth = 800;
  i32 clientHeight = 600;
  bool borderless = false;  // full screen: no caption, no border
  WindowProc proc = nullptr;
};

// Creates the window (sends kCreate, then kGetMinMaxInfo for the size limits).
// Returns null only when the description has no procedure.
Window* CreateMainWindow(const WindowDesc& desc);
// Sends kDestroy and releases the window.
void DestroyMainWindow(Window* window);
void ShowMainWindow(Window* window);  // shows it and paints it once
// The default handling of a message (a system close becomes kClose).
i64 DefaultWindowProc(Window* window, WindowMessage message, u64 wparam, i64 lparam);
// Sends a message straight to the window's procedure.
i64 SendWindowMessage(Window* window, WindowMessage message, u64 wparam, i64 lparam);
// Queues a request to end the program: the next pump sends every window a
// close, and sends it again at later pumps until a window accepts it (its
// procedure returns non-zero).
void PostCloseRequest();
// True while a close request waits for a window to accept it.
bool CloseRequestPending();

// Window timers: the procedure runs inside PumpMessages when the period has
// passed (at most once per pump, like a timer message). A second SetTimer with
// the same id restarts it.
bool SetWindowTimer(Window* window, u32 id, u32 periodMs, TimerProc proc);
void KillWindowTimer(Window* window, u32 id);

// Removes and dispatches every waiting message of the thread.
void PumpMessages();

// SDL's window behind ours (an SDL_Window*), for backends that talk to SDL
// directly (input focus, the renderer's context); null when there is none.
void* NativeWindowHandle(const Window* window);

void GetClientSize(const Window* window, i32* width, i32* height);
// Full screen: borderless over the whole display; windowed: a window with a
// caption of that client size.
void SetWindowMode(Window* window, bool fullScreen, i32 width, i32 height);
void GetMinimumSize(const Window* window, i32* width, i32* height);
bool IsHeadless();           // no display: the window is not shown anywhere
const char* VideoDriverName();  // SDL's driver, or "none"
void HideCursor();

// Installs the SIGINT/SIGTERM handlers that turn into a close request.
void InstallCloseSignals();

}  // namespace plat
