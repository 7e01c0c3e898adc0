/*
 * Keeps a keyboard, a mouse and game controllers in memory and plays back what the caller feeds
 * them. Keyboard and mouse events go through Push into the queue of each matching acquired device,
 * while controller changes are written to pads_ and copied out by GetState. Open must succeed
 * before CreateDevice, whose devices register in devices_ so that Push and LoseAll can reach them.
 * Configuration steps look up a scripted failure code first and return it instead of acting.
 * Devices hold a plain pointer to the backend, so they must be destroyed before it.
 */
#include "platform/input_scripted.h"

#include <algorithm>

#include "platform/crt.h"

namespace plat {

// The part of a device that the backend changes directly. acquired and lost are never both true,
// and a capacity of 0 means the queue has no limit.
struct ScriptedInput::Device {
  InputDeviceKind kind;
  u32 instance;
  bool acquired = false;
  bool lost = false;
  u32 capacity = 0;
  std::deque<InputEvent> queue;
};

class ScriptedDevice : public InputDevice {
 public:
  ScriptedDevice(ScriptedInput* owner, InputDeviceKind kind, u32 instance) : owner_(owner) {
    state_.kind = kind;
    state_.instance = instance;
    // The list stores the address of a member, so the device must stay at one address while it is
    // registered.
    owner_->devices_.push_back(&state_);
  }
  ~ScriptedDevice() override {
    auto& v = owner_->devices_;
    // Without this, Push and LoseAll would follow a pointer to a destroyed device.
    v.erase(std::remove(v.begin(), v.end(), &state_), v.end());
  }

  u32 SetDataFormat() override { return Fail(ScriptedInput::Step::kSetDataFormat); }
  u32 SetCooperativeLevel(void*, u32) override { return Fail(ScriptedInput::Step::kSetCooperativeLevel); }
  u32 SetBufferSize(u32 events) override {
    // Success is 0, so the branch is taken only for a scripted failure, and the old capacity then
    // stays.
    if (u32 code = Fail(ScriptedInput::Step::kSetBufferSize)) return code;
    state_.capacity = events;
    return kInputOk;
  }
  u32 SetDeadZone(u32 tenThousandths) override {
    if (u32 code = Fail(ScriptedInput::Step::kSetDeadZone)) return code;
    // A keyboard or mouse has no pad: the value is dropped and the call still succeeds.
    if (ScriptedInput::Pad* p = pad()) p->deadZone = tenThousandths;
    return kInputOk;
  }
  u32 GetVendorProduct(u32* out) override {
    if (u32 code = Fail(ScriptedInput::Step::kGetVendorProduct)) return code;
    // Vendor 0x1234 with product 0x5678 gives 0x56781234. *out is written only on success.
    ScriptedInput::Pad* p = pad();
    if (p == nullptr) return kInputErrFailed;
    *out = u32(p->vendor) | (u32(p->product) << 16);
    return kInputOk;
  }
  std::vector<u32> GetAxes() override {
    std::vector<u32> axes;
    if (pad() != nullptr) {
      for (u32 i = 0; i < kJoyAxisCount; ++i) axes.push_back(i);
    }
    return axes;
  }
  u32 SetAxisRange(u32 axis, i32 minimum, i32 maximum) override {
    if (u32 code = Fail(ScriptedInput::Step::kSetAxisRange)) return code;
    ScriptedInput::Pad* p = pad();
    // The range is only recorded for AxisMin and AxisMax; GetState returns axis values as they
    // were fed, without scaling.
    if (p == nullptr || axis >= kJoyAxisCount) return kInputErrFailed;
    p->rangeMin[axis] = minimum;
    p->rangeMax[axis] = maximum;
    return kInputOk;
  }
  u32 GetButtonCount() override {
    if (state_.kind == InputDeviceKind::kMouse) return owner_->mouseButtons_;
    return state_.kind == InputDeviceKind::kJoystick ? 32 : 0;
  }
  u32 Acquire() override {
    if (u32 code = Fail(ScriptedInput::Step::kAcquire)) return code;
    if (!owner_->focused_) return kInputErrOtherHasFocus;
    // Acquiring a device that is already held keeps its waiting events.
    if (!state_.acquired) state_.queue.clear();
    state_.acquired = true;
    state_.lost = false;
    return kInputOk;
  }
  u32 Unacquire() override {
    state_.acquired = false;
    // Giving a device up also forgets a loss, so Poll then reports kInputErrNotAcquired instead of
    // kInputErrInputLost.
    state_.lost = false;
    state_.queue.clear();
    return kInputOk;
  }
  u32 Poll() override { return Status(); }
  u32 GetEvents(InputEvent* out, u32* count) override {
    if (u32 code = Status()) {
      *count = 0;
      return code;
    }
    u32 n = 0;
    // Oldest events come first and the rest wait for the next call: with five queued and *count at
    // 3, three are copied and two stay.
    while (n < *count && !state_.queue.empty()) {
      out[n++] = state_.queue.front();
      state_.queue.pop_front();
    }
    *count = n;
    return kInputOk;
  }
  u32 GetState(JoyState* out) override {
    if (u32 code = Status()) return code;
    ScriptedInput::Pad* p = pad();
    if (p == nullptr) return kInputErrFailed;
    *out = p->state;
    return kInputOk;
  }
  bool GetKeyName(u32 code, char* out, size_t size) override {
    // The range is checked before the cast, which would turn 256 into key code 0.
    if (code > 255 || size == 0) return false;
    const char* name = KeyCodeName(u8(code));
    if (name[0] == 0) return false;
    CopyString(out, size, name);
    return true;
  }

 private:
  u32 Status() const {
    if (state_.acquired) return kInputOk;
    return state_.lost ? kInputErrInputLost : kInputErrNotAcquired;
  }
  u32 Fail(ScriptedInput::Step step) const { return owner_->FailCode(state_.kind, step); }
  // Looked up on each use instead of being stored, because AddJoystick can make pads_ reallocate
  // and move its elements.
  ScriptedInput::Pad* pad() {
    if (state_.kind != InputDeviceKind::kJoystick || state_.instance >= owner_->pads_.size()) return nullptr;
    return &owner_->pads_[state_.instance];
  }

  ScriptedInput* owner_;
  ScriptedInput::Device state_;
};

ScriptedInput::ScriptedInput() = default;

ScriptedInput::~ScriptedInput() {
  // A null previous_ selects SDL2 again. Nested backends must be destroyed in reverse order of
  // installation.
  if (installed_) SetInputBackend(previous_);
}

void ScriptedInput::Install() {
  // A second pass would record this object as its own predecessor, and the destructor would then
  // reinstall it.
  if (installed_) return;
  previous_ = SetInputBackend(this);
  installed_ = true;
}

u32 ScriptedInput::AddJoystick(u16 vendor, u16 product) {
  Pad pad;
  pad.vendor = vendor;
  pad.product = product;
  pads_.push_back(pad);
  return u32(pads_.size() - 1);
}

void ScriptedInput::Fail(InputDeviceKind kind, Step step, u32 code) {
  // The code applies to every later attempt of this step until replaced; kInputOk makes the step
  // succeed again.
  failures_[{int(kind), int(step)}] = code;
}

u32 ScriptedInput::FailCode(InputDeviceKind kind, Step step) const {
  auto it = failures_.find({int(kind), int(step)});
  return it == failures_.end() ? kInputOk : it->second;
}

void ScriptedInput::SetFocus(bool focused) {
  focused_ = focused;
  // Regaining the focus does not bring devices back; each must be acquired again.
  if (!focused) LoseAll();
}

void ScriptedInput::LoseAll() {
  for (Device* d : devices_) {
    // Devices that were not held keep their status, so they do not start reporting a loss.
    if (d->acquired) {
      d->acquired = false;
      d->lost = true;
      d->queue.clear();
    }
  }
}

void ScriptedInput::Push(InputDeviceKind kind, u32 element, u32 data) {
  for (Device* d : devices_) {
    if (d->kind != kind || !d->acquired) continue;
    // A full queue drops the new event: with a capacity of 1, Tap leaves the press and loses the
    // release.
    if (d->capacity != 0 && d->queue.size() >= d->capacity) continue;
    d->queue.push_back({element, data});
  }
}

void ScriptedInput::KeyDown(u8 code) {
  Push(InputDeviceKind::kKeyboard, code, 0x80);
}

void ScriptedInput::KeyUp(u8 code) {
  Push(InputDeviceKind::kKeyboard, code, 0);
}

void ScriptedInput::MouseMove(i32 dx, i32 dy) {
  // An axis without motion sends no event. Negative motion keeps its bits in the cast: -5 is
  // stored as 0xFFFFFFFB and reads as -5 again when cast to i32.
  if (dx != 0) Push(InputDeviceKind::kMouse, kMouseElemX, u32(dx));
  if (dy != 0) Push(InputDeviceKind::kMouse, kMouseElemY, u32(dy));
}

void ScriptedInput::MouseWheel(i32 dz) { Push(InputDeviceKind::kMouse, kMouseElemZ, u32(dz)); }

void ScriptedInput::MouseButton(u8 button, bool down) {
  // Button 2 becomes element 14; numbers from 8 up are ignored.
  if (button < 8) Push(InputDeviceKind::kMouse, kMouseElemButton0 + button, down ? 0x80 : 0);
}

void ScriptedInput::JoyButton(u32 joystick, u8 button, bool down) {
  // Applies whether or not the controller is acquired. Only the latest state is kept, so a press
  // and release between two reads goes unnoticed.
  if (joystick < pads_.size() && button < 32) pads_[joystick].state.buttons[button] = down ? 0x80 : 0;
}

void ScriptedInput::JoyAxis(u32 joystick, u32 axis, i32 value) {
  if (joystick >= pads_.size() || axis >= kJoyAxisCount) return;
  JoyState& s = pads_[joystick].state;
  // The order must match the axis numbers of GetAxes, with the sliders at 6 and 7.
  i32* axes[kJoyAxisCount] = {&s.x, &s.y, &s.z, &s.rx, &s.ry, &s.rz, &s.sliders[0], &s.sliders[1]};
  *axes[axis] = value;
}

void ScriptedInput::JoyHat(u32 joystick, u32 angle) {
  if (joystick < pads_.size()) pads_[joystick].state.pov[0] = angle;
}

bool ScriptedInput::IsAcquired(InputDeviceKind kind, u32 instance) const {
  for (const Device* d : devices_) {
    // The first registered match decides, even if a later device of the same kind is acquired.
    if (d->kind == kind && d->instance == instance) return d->acquired;
  }
  return false;
}

u32 ScriptedInput::LiveDevices() const { return u32(devices_.size()); }

// An unknown controller makes at() throw; axis must be below kJoyAxisCount.
i32 ScriptedInput::AxisMin(u32 joystick, u32 axis) const { return pads_.at(joystick).rangeMin[axis]; }
i32 ScriptedInput::AxisMax(u32 joystick, u32 axis) const { return pads_.at(joystick).rangeMax[axis]; }
u32 ScriptedInput::DeadZone(u32 joystick) const { return pads_.at(joystick).deadZone; }

u32 ScriptedInput::Open() {
  // Opening has no device kind of its own, so its failure is looked up under the keyboard; one
  // scripted for another kind has no effect here.
  if (u32 code = FailCode(InputDeviceKind::kKeyboard, Step::kOpen)) return code;
  open_ = true;
  return kInputOk;
}

// Existing devices stay registered and usable; only CreateDevice checks open_.
void ScriptedInput::Close() { open_ = false; }

u32 ScriptedInput::CreateDevice(InputDeviceKind kind, u32 instance, std::unique_ptr<InputDevice>* out) {
  if (!open_) return kInputErrFailed;
  if (u32 code = FailCode(kind, Step::kCreateDevice)) return code;
  if (kind == InputDeviceKind::kJoystick && instance >= pads_.size()) return kInputErrNoDevice;
  // Keyboard and mouse are stored as instance 0, which is what IsAcquired looks for by default.
  if (kind != InputDeviceKind::kJoystick) instance = 0;
  *out = std::make_unique<ScriptedDevice>(this, kind, instance);
  return kInputOk;
}

std::vector<u32> ScriptedInput::EnumJoysticks() {
  std::vector<u32> out;
  for (u32 i = 0; i < pads_.size(); ++i) out.push_back(i);
  return out;
}


}  // namespace plat
