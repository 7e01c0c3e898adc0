// Writer of "gamepads.dat", the known gamepad models of the PC data pack:
// one 31-byte record per model.
#pragma once
#include <string>
#include <vector>

#include "platform/types.h"

namespace tools {

struct GamepadModel {
  u16 vendor = 0;
  u16 product = 0;
  float scale = 1.0f;  // axis scale of channels 32-35
  // Record bytes 8-30: the default controller channel of each action slot,
  // 255 = none (index 0 is record byte 8).
  u8 channels[23] = {255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255,
                     255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255};
};

// One record: u16 vendor, u16 product, float scale, 23 channel bytes.
std::string GamepadRecord(const GamepadModel& model);
// The whole file: the records one after another.
std::string GamepadsFile(const std::vector<GamepadModel>& models);

}  // namespace tools
