// A scripted controller on player 0, read through the input layer as the
// game reads it: the demo's pad model on the move axes, and when asked the
// second stick on the Z and RX axes.
#pragma once
#include <cmath>
#include <string>

#include "base/input/input.h"
#include "base/input/input_fixture.h"
#include "demo/demo_tree.h"
#include "input/gamepads_writer.h"
#include "platform/input_scripted.h"

namespace modeltest {

class ScriptedPad {
 public:
  static constexpr u16 kVendor = 0x1111, kProduct = 0x2222;

  // Installs the controller and starts the input layer (a quiet first frame).
  void Install(bool secondStick) {
    input_.Install();
    pad_ = input_.AddJoystick(kVendor, kProduct);
    tools::GamepadModel model = tools::DemoPad(kVendor, kProduct);
    if (secondStick) {
      model.channels[27 - 8] = 39;  // second stick up: +RX
      model.channels[28 - 8] = 36;  // left: -Z
      model.channels[29 - 8] = 38;  // down: -RX
      model.channels[30 - 8] = 37;  // right: +Z
    }
    const std::string pads = tools::GamepadsFile({model});
    host_.hasGamepadFile = true;
    host_.gamepadFile.assign(pads.begin(), pads.end());
    INO_SetHost(&host_);
    INO_Init(nullptr);
    INO_Update();
  }
  void Remove() {
    INO_Close();
    INO_SetHost(nullptr);
  }
  // The first stick at (x, y) as the input reads it, the second at (x2, y2);
  // read at the next INO_Update.
  void Sticks(float x, float y, float x2 = 0.0f, float y2 = 0.0f) {
    input_.JoyAxis(pad_, 0, static_cast<i32>(std::lround(x * 32768.0f)));
    input_.JoyAxis(pad_, 1, static_cast<i32>(std::lround(-y * 32768.0f)));
    input_.JoyAxis(pad_, 2, static_cast<i32>(std::lround(x2 * 32768.0f)));
    input_.JoyAxis(pad_, 3, static_cast<i32>(std::lround(y2 * 32768.0f)));
  }

 private:
  plat::ScriptedInput input_;
  inputtest::FakeHost host_;
  u32 pad_ = 0;
};

}  // namespace modeltest
