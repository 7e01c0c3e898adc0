/*
 * Serializes gamepad models by shifting out low bytes first, so the result does not depend on the
 * host's byte order. Records are joined without a count, leaving the file length to tell how many
 * there are.
 */
#include "input/gamepads_writer.h"

#include <bit>

namespace tools {

std::string GamepadRecord(const GamepadModel& model) {
  std::string r;
  auto put16 = [&](u16 v) {
    r.push_back(char(v & 0xFF));
    r.push_back(char(v >> 8));
  };
  put16(model.vendor);
  put16(model.product);
  u32 bits = std::bit_cast<u32>(model.scale);
  for (int i = 0; i < 4; ++i) r.push_back(char((bits >> (8 * i)) & 0xFF));
  for (u8 c : model.channels) r.push_back(char(c));
  return r;
}

std::string GamepadsFile(const std::vector<GamepadModel>& models) {
  std::string out;
  for (const GamepadModel& m : models) out += GamepadRecord(m);
  return out;
}

}  // namespace tools
