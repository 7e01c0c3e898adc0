// The input devices over SDL2.
//
// Keyboard and mouse events are taken with an event watch, so they are
// buffered here whoever pumps the window's events; each device keeps its own
// bounded buffer while it is acquired. The mouse is in relative mode while
// the game holds it. Acquisition is tied to the window's input focus: when
// the window loses the focus every device is lost until acquired again.
// Controllers are SDL joysticks: axes 0-5 are x, y, z and the three
// rotations, axes 6 and 7 the two sliders, hat 0 the point-of-view hat.
#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <deque>

#include "platform/crt.h"
#include "platform/input.h"

namespace plat {
namespace {

class SdlInput;

class SdlDevice : public InputDevice {
 public:
  SdlDevice(SdlInput* owner, InputDeviceKind kind) : owner_(owner), kind_(kind) {}
  ~SdlDevice() override;

  u32 SetDataFormat() override { return kInputOk; }
  u32 SetCooperativeLevel(void* window, u32 flags) override {
    window_ = window;
    flags_ = flags;
    return kInputOk;
  }
  u32 SetBufferSize(u32 events) override {
    capacity_ = events;
    return kInputOk;
  }
  u32 SetDeadZone(u32 tenThousandths) override {
    if (kind_ != InputDeviceKind::kJoystick || tenThousandths > 10000) return kInputErrFailed;
    deadZone_ = tenThousandths;
    return kInputOk;
  }
  u32 GetVendorProduct(u32* out) override {
    if (joystick_ == nullptr) return kInputErrFailed;
    *out = u32(SDL_JoystickGetVendor(joystick_)) | (u32(SDL_JoystickGetProduct(joystick_)) << 16);
    return kInputOk;
  }
  std::vector<u32> GetAxes() override {
    std::vector<u32> axes;
    if (joystick_ == nullptr) return axes;
    int n = std::min<int>(SDL_JoystickNumAxes(joystick_), kJoyAxisCount);
    for (int i = 0; i < n; ++i) axes.push_back(u32(i));
    return axes;
  }
  u32 SetAxisRange(u32 axis, i32 minimum, i32 maximum) override {
    if (axis >= kJoyAxisCount || minimum >= maximum) return kInputErrFailed;
    rangeMin_[axis] = minimum;
    rangeMax_[axis] = maximum;
    return kInputOk;
  }
  u32 GetButtonCount() override {
    if (joystick_ != nullptr) return u32(std::max(SDL_JoystickNumButtons(joystick_), 0));
    // SDL does not tell how many buttons a mouse has: every mouse of a PC
    // game has at least left, right and a wheel button.
    return kind_ == InputDeviceKind::kMouse ? 3 : 0;
  }
  u32 Acquire() override;
  u32 Unacquire() override;
  u32 Poll() override {
    if (acquired_) {
      if (kind_ == InputDeviceKind::kJoystick) SDL_JoystickUpdate();
      return kInputOk;
    }
    return lost_ ? kInputErrInputLost : kInputErrNotAcquired;
  }
  u32 GetEvents(InputEvent* out, u32* count) override {
    if (!acquired_) {
      *count = 0;
      return lost_ ? kInputErrInputLost : kInputErrNotAcquired;
    }
    u32 n = 0;
    while (n < *count && !queue_.empty()) {
      out[n++] = queue_.front();
      queue_.pop_front();
    }
    *count = n;
    return kInputOk;
  }
  u32 GetState(JoyState* out) override;
  bool GetKeyName(u32 code, char* out, size_t size) override {
    if (code > 255 || size == 0) return false;
    SDL_Scancode sc = SDL_Scancode(KeyCodeToScancode(u8(code)));
    if (sc == SDL_SCANCODE_UNKNOWN) return false;
    const char* name = SDL_GetKeyName(SDL_GetKeyFromScancode(sc));
    if (name == nullptr || name[0] == 0) name = SDL_GetScancodeName(sc);
    if (name == nullptr || name[0] == 0) return false;
    CopyString(out, size, name);
    return true;
  }

  void Push(u32 element, u32 data) {
    if (!acquired_) return;
    if (capacity_ != 0 && queue_.size() >= capacity_) return;  // overflow: newest dropped
    queue_.push_back({element, data});
  }
  void Lose() {
    if (acquired_) {
      acquired_ = false;
      lost_ = true;
      queue_.clear();
      if (kind_ == InputDeviceKind::kMouse) SDL_SetRelativeMouseMode(SDL_FALSE);
    }
  }
  bool OpenJoystick(int index) {
    joystick_ = SDL_JoystickOpen(index);
    return joystick_ != nullptr;
  }
  InputDeviceKind kind() const { return kind_; }

 private:
  i32 MapAxis(u32 axis, Sint16 raw) const {
    // SDL's axes run from -32768 to 32767: both ends are full deflection.
    float f = raw >= 0 ? float(raw) / 32767.0f : float(raw) / 32768.0f;
    float a = std::fabs(f);
    float d = float(deadZone_) / 10000.0f;
    if (a <= d) {
      f = 0.0f;
    } else if (d < 1.0f) {
      f = std::copysign((a - d) / (1.0f - d), f);
    }
    float centre = (float(rangeMin_[axis]) + float(rangeMax_[axis])) * 0.5f;
    float half = (float(rangeMax_[axis]) - float(rangeMin_[axis])) * 0.5f;
    return i32(std::nearbyint(centre + f * half));
  }

  SdlInput* owner_;
  InputDeviceKind kind_;
  void* window_ = nullptr;  // the engine's window (opaque here)
  u32 flags_ = 0;
  u32 capacity_ = 0;
  u32 deadZone_ = 0;
  i32 rangeMin_[kJoyAxisCount] = {-32768, -32768, -32768, -32768, -32768, -32768, -32768, -32768};
  i32 rangeMax_[kJoyAxisCount] = {32767, 32767, 32767, 32767, 32767, 32767, 32767, 32767};
  bool acquired_ = false;
  bool lost_ = false;
  std::deque<InputEvent> queue_;
  SDL_Joystick* joystick_ = nullptr;
};

class SdlInput : public InputBackend {
 public:
  u32 Open() override {
    if (!open_) {
      // Controllers are optional: without the joystick subsystem there are
      // simply none.
      joysticks_ = SDL_InitSubSystem(SDL_INIT_JOYSTICK) == 0;
      SDL_AddEventWatch(&SdlInput::Watch, this);
      open_ = true;
    }
    return kInputOk;
  }
  void Close() override {
    if (!open_) return;
    SDL_DelEventWatch(&SdlInput::Watch, this);
    if (joysticks_) SDL_QuitSubSystem(SDL_INIT_JOYSTICK);
    joysticks_ = false;
    open_ = false;
  }
  u32 CreateDevice(InputDeviceKind kind, u32 instance, std::unique_ptr<InputDevice>* out) override {
    if (!open_) return kInputErrFailed;
    auto device = std::make_unique<SdlDevice>(this, kind);
    if (kind == InputDeviceKind::kJoystick) {
      if (!joysticks_ || !device->OpenJoystick(int(instance))) return kInputErrNoDevice;
    }
    devices_.push_back(device.get());
    *out = std::move(device);
    return kInputOk;
  }
  std::vector<u32> EnumJoysticks() override {
    std::vector<u32> out;
    if (!joysticks_) return out;
    int n = SDL_NumJoysticks();
    for (int i = 0; i < n; ++i) out.push_back(u32(i));
    return out;
  }

  void Forget(SdlDevice* device) {
    devices_.erase(std::remove(devices_.begin(), devices_.end(), device), devices_.end());
  }

 private:
  void PushTo(InputDeviceKind kind, u32 element, u32 data) {
    for (SdlDevice* d : devices_) {
      if (d->kind() == kind) d->Push(element, data);
    }
  }
  static int Watch(void* self, SDL_Event* e) {
    static_cast<SdlInput*>(self)->OnEvent(*e);
    return 0;
  }
  void OnEvent(const SDL_Event& e) {
    switch (e.type) {
      case SDL_KEYDOWN:
      case SDL_KEYUP: {
        if (e.key.repeat) break;
        u8 code = ScancodeToKeyCode(e.key.keysym.scancode);
        if (code != 0) PushTo(InputDeviceKind::kKeyboard, code, e.type == SDL_KEYDOWN ? 0x80 : 0);
        break;
      }
      case SDL_MOUSEMOTION:
        if (e.motion.xrel != 0) PushTo(InputDeviceKind::kMouse, kMouseElemX, u32(e.motion.xrel));
        if (e.motion.yrel != 0) PushTo(InputDeviceKind::kMouse, kMouseElemY, u32(e.motion.yrel));
        break;
      case SDL_MOUSEWHEEL: {
        // One notch is 120 units, as the engine's mouse has always counted.
        i32 y = e.wheel.y;
        if (e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) y = -y;
        if (y != 0) PushTo(InputDeviceKind::kMouse, kMouseElemZ, u32(y * 120));
        break;
      }
      case SDL_MOUSEBUTTONDOWN:
      case SDL_MOUSEBUTTONUP: {
        // Left, right, middle, then the side buttons.
        u32 button;
        switch (e.button.button) {
          case SDL_BUTTON_LEFT: button = 0; break;
          case SDL_BUTTON_RIGHT: button = 1; break;
          case SDL_BUTTON_MIDDLE: button = 2; break;
          default: button = u32(e.button.button) - 1; break;
        }
        if (button < 8) {
          PushTo(InputDeviceKind::kMouse, kMouseElemButton0 + button,
                 e.type == SDL_MOUSEBUTTONDOWN ? 0x80 : 0);
        }
        break;
      }
      case SDL_WINDOWEVENT:
        if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
          for (SdlDevice* d : devices_) d->Lose();
        }
        break;
      default:
        break;
    }
  }

  bool open_ = false;
  bool joysticks_ = false;
  std::vector<SdlDevice*> devices_;
};

SdlDevice::~SdlDevice() {
  Unacquire();
  // After SDL has shut down its joysticks are gone already.
  if (joystick_ != nullptr && SDL_WasInit(SDL_INIT_JOYSTICK) != 0) SDL_JoystickClose(joystick_);
  owner_->Forget(this);
}

u32 SdlDevice::Acquire() {
  if (acquired_) return kInputOk;
  // In the foreground only: the process's window must have the keyboard
  // focus (the game has one window). Without SDL video there is no focus to
  // wait for, and no events either.
  if ((flags_ & kInputForeground) != 0 && window_ != nullptr && SDL_WasInit(SDL_INIT_VIDEO) != 0 &&
      SDL_GetKeyboardFocus() == nullptr) {
    return kInputErrOtherHasFocus;
  }
  acquired_ = true;
  lost_ = false;
  queue_.clear();
  // Relative mode may be refused (no pointer, headless driver); the motion
  // events still come.
  if (kind_ == InputDeviceKind::kMouse) SDL_SetRelativeMouseMode(SDL_TRUE);
  return kInputOk;
}

u32 SdlDevice::Unacquire() {
  if (acquired_ && kind_ == InputDeviceKind::kMouse) SDL_SetRelativeMouseMode(SDL_FALSE);
  acquired_ = false;
  lost_ = false;
  queue_.clear();
  return kInputOk;
}

u32 SdlDevice::GetState(JoyState* out) {
  if (joystick_ == nullptr) return kInputErrFailed;
  if (!acquired_) return lost_ ? kInputErrInputLost : kInputErrNotAcquired;
  *out = JoyState();
  i32* axes[kJoyAxisCount] = {&out->x, &out->y, &out->z, &out->rx, &out->ry, &out->rz,
                              &out->sliders[0], &out->sliders[1]};
  int n = std::min<int>(SDL_JoystickNumAxes(joystick_), kJoyAxisCount);
  for (int i = 0; i < n; ++i) *axes[i] = MapAxis(u32(i), SDL_JoystickGetAxis(joystick_, i));
  int buttons = std::min(SDL_JoystickNumButtons(joystick_), 32);
  for (int i = 0; i < buttons; ++i) out->buttons[i] = SDL_JoystickGetButton(joystick_, i) ? 0x80 : 0;
  if (SDL_JoystickNumHats(joystick_) > 0) {
    static const struct { Uint8 hat; u32 angle; } kHats[] = {
        {SDL_HAT_UP, 0},          {SDL_HAT_RIGHTUP, 4500},  {SDL_HAT_RIGHT, 9000},
        {SDL_HAT_RIGHTDOWN, 13500}, {SDL_HAT_DOWN, 18000}, {SDL_HAT_LEFTDOWN, 22500},
        {SDL_HAT_LEFT, 27000},    {SDL_HAT_LEFTUP, 31500}};
    Uint8 hat = SDL_JoystickGetHat(joystick_, 0);
    for (const auto& h : kHats) {
      if (h.hat == hat) out->pov[0] = h.angle;
    }
  }
  return kInputOk;
}

InputBackend* g_installed = nullptr;

}  // namespace

InputBackend& GetInputBackend() {
  if (g_installed != nullptr) return *g_installed;
  static SdlInput* sdl = new SdlInput;
  return *sdl;
}

InputBackend* SetInputBackend(InputBackend* backend) {
  InputBackend* old = g_installed;
  g_installed = backend;
  return old;
}

}  // namespace plat
