// Input devices: one keyboard, one mouse and the attached game controllers.
//
// The engine reads its devices through this small interface: a device is
// configured, acquired for the game window, polled once per frame and read
// either as buffered events (keyboard and mouse) or as a state snapshot
// (controllers). The real backend runs over SDL2; tests install a scripted
// backend that feeds events frame by frame and runs without any display.
#pragma once
#include <memory>
#include <vector>

#include "platform/types.h"

namespace plat {

// Result codes of the device operations (0 = success). The values are the
// ones the engine's log lines have always shown.
constexpr u32 kInputOk = 0;
constexpr u32 kInputErrFailed = 0x80004005u;
constexpr u32 kInputErrNotAcquired = 0x8007000Cu;
constexpr u32 kInputErrInputLost = 0x8007001Eu;
constexpr u32 kInputErrNoDevice = 0x80040154u;
constexpr u32 kInputErrOtherHasFocus = 0x80070005u;

enum class InputDeviceKind : u8 { kKeyboard = 0, kMouse = 1, kJoystick = 2 };

// Cooperative level flags of the engine: exclusive access while the window
// has the focus.
constexpr u32 kInputExclusive = 0x1;
constexpr u32 kInputForeground = 0x4;

// Elements of buffered mouse events. Keyboard events use the key code
// (0-255) as their element.
constexpr u32 kMouseElemX = 0;
constexpr u32 kMouseElemY = 4;
constexpr u32 kMouseElemZ = 8;
constexpr u32 kMouseElemButton0 = 12;  // buttons 0-7 follow

// One buffered event. Keys and buttons: data bit 7 set = pressed. Mouse
// axes: data is the signed relative motion.
struct InputEvent {
  u32 element = 0;
  u32 data = 0;
};

// Snapshot of a game controller. Axes run from -32768 to 32768 after the
// range is set; a point-of-view hat is centred when its low word is 0xFFFF,
// otherwise it holds the direction in hundredths of degrees clockwise from up.
struct JoyState {
  i32 x = 0, y = 0, z = 0;
  i32 rx = 0, ry = 0, rz = 0;
  i32 sliders[2] = {0, 0};
  u32 pov[4] = {0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu};
  u8 buttons[32] = {};
};
constexpr u32 kJoyAxisCount = 8;  // x, y, z, rx, ry, rz, slider 0, slider 1

class InputDevice {
 public:
  virtual ~InputDevice() = default;
  // Prepares the device to deliver data of its kind.
  virtual u32 SetDataFormat() = 0;
  virtual u32 SetCooperativeLevel(void* window, u32 flags) = 0;
  // Number of events kept between two reads (keyboard and mouse).
  virtual u32 SetBufferSize(u32 events) = 0;
  // Dead zone in ten-thousandths of the axis range (controllers).
  virtual u32 SetDeadZone(u32 tenThousandths) = 0;
  // Vendor id in the low word, product id in the high word (controllers).
  virtual u32 GetVendorProduct(u32* out) = 0;
  // The controller's axis objects, each one of the JoyState axes (0-7).
  virtual std::vector<u32> GetAxes() = 0;
  virtual u32 SetAxisRange(u32 axis, i32 minimum, i32 maximum) = 0;
  // Number of buttons of a mouse or a controller.
  virtual u32 GetButtonCount() = 0;
  virtual u32 Acquire() = 0;
  virtual u32 Unacquire() = 0;
  // kInputErrInputLost or kInputErrNotAcquired when the device must be
  // acquired again.
  virtual u32 Poll() = 0;
  // Reads at most *count buffered events; *count becomes the number read.
  virtual u32 GetEvents(InputEvent* out, u32* count) = 0;
  virtual u32 GetState(JoyState* out) = 0;
  // The display name of a key code in the current keyboard layout; false
  // when the key has none.
  virtual bool GetKeyName(u32 code, char* out, size_t size) = 0;
};

class InputBackend {
 public:
  virtual ~InputBackend() = default;
  virtual u32 Open() = 0;
  virtual void Close() = 0;
  // instance: 0 for keyboard and mouse, a value of EnumJoysticks otherwise.
  virtual u32 CreateDevice(InputDeviceKind kind, u32 instance, std::unique_ptr<InputDevice>* out) = 0;
  // The attached game controllers.
  virtual std::vector<u32> EnumJoysticks() = 0;
};

// The backend in use: the SDL2 one unless another was installed.
InputBackend& GetInputBackend();
// Installs a backend (null restores SDL2). Returns the previous one
// installed (null for SDL2).
InputBackend* SetInputBackend(InputBackend* backend);

// Keyboard codes: the engine's key codes (the PC/AT set-1 scan codes, with
// 0x80 added for the extended keys), which profiles store. 0 = no such key.
u8 ScancodeToKeyCode(int sdlScancode);
// The first SDL scancode of a key code; 0 (unknown) when none.
int KeyCodeToScancode(u8 code);
// Layout-independent name of a key code ("" when none).
const char* KeyCodeName(u8 code);

}  // namespace plat
