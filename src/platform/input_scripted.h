// A scripted input backend: a keyboard, a mouse and any number of game
// controllers whose events a test feeds frame by frame. Events fed between
// two polls of the engine arrive together in the next poll, as a real
// device's buffer would deliver them. Device failures, lost devices and the
// window's focus can be scripted too. No display is needed.
#pragma once
#include <deque>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/input.h"

namespace plat {

class ScriptedInput : public InputBackend {
 public:
  // Configuration steps that can be made to fail.
  enum class Step { kOpen, kCreateDevice, kSetDataFormat, kSetCooperativeLevel, kSetBufferSize,
                    kSetDeadZone, kGetVendorProduct, kSetAxisRange, kAcquire };

  ScriptedInput();
  ~ScriptedInput() override;

  // Installs itself as the backend for its lifetime.
  void Install();

  // Set-up.
  u32 AddJoystick(u16 vendor, u16 product);  // returns the controller's number
  void Fail(InputDeviceKind kind, Step step, u32 code);
  void SetMouseButtons(u32 count) { mouseButtons_ = count; }
  void SetFocus(bool focused);  // without focus acquisition fails
  void LoseAll();               // every acquired device is lost

  // Feeding: keyboard and mouse events go to the device's buffer (only while
  // it is acquired, as with real hardware); controller changes update the
  // state that the next read returns.
  void KeyDown(u8 code);
  void KeyUp(u8 code);
  void Tap(u8 code) { KeyDown(code); KeyUp(code); }
  void MouseMove(i32 dx, i32 dy);
  void MouseWheel(i32 dz);
  void MouseButton(u8 button, bool down);
  void JoyButton(u32 joystick, u8 button, bool down);
  void JoyAxis(u32 joystick, u32 axis, i32 value);  // axis as in JoyState order
  void JoyHat(u32 joystick, u32 angle);             // 0xFFFFFFFF = centred

  // Introspection.
  bool IsAcquired(InputDeviceKind kind, u32 instance = 0) const;
  bool IsOpen() const { return open_; }
  u32 LiveDevices() const;
  // The last axis range and dead zone set on a controller.
  i32 AxisMin(u32 joystick, u32 axis) const;
  i32 AxisMax(u32 joystick, u32 axis) const;
  u32 DeadZone(u32 joystick) const;

  // InputBackend.
  u32 Open() override;
  void Close() override;
  u32 CreateDevice(InputDeviceKind kind, u32 instance, std::unique_ptr<InputDevice>* out) override;
  std::vector<u32> EnumJoysticks() override;

  struct Device;
  struct Pad {
    u16 vendor = 0, product = 0;
    JoyState state;
    i32 rangeMin[kJoyAxisCount] = {};
    i32 rangeMax[kJoyAxisCount] = {};
    u32 deadZone = 0;
  };

 private:
  friend class ScriptedDevice;
  u32 FailCode(InputDeviceKind kind, Step step) const;
  void Push(InputDeviceKind kind, u32 element, u32 data);

  bool installed_ = false;
  InputBackend* previous_ = nullptr;
  bool open_ = false;
  bool focused_ = true;
  u32 mouseButtons_ = 3;
  std::map<std::pair<int, int>, u32> failures_;
  std::vector<Pad> pads_;
  std::vector<Device*> devices_;
};

}  // namespace plat
