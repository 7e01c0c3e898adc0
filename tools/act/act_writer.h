// Writer of action-kit and action files, in their plain form and in the
// binarized form of speed-mode streams.
//
// Kit: per action slot {u32 action key, u32 unused}; binarized: the key
// alone. Action: u8 item count, u8 loop item, 2 bytes of padding (absent
// when binarized); 52-byte items (50 when binarized); then one transition
// table per item that has one: {u32 unused, u32 count N, u32 unused, u32
// growth}, N {u32 key, u32 unused}, N {u16 action, u8 flags, u8 blend}
// (the unused words absent when binarized).
#pragma once
#include <vector>

#include "bigfile/big_writer.h"
#include "platform/types.h"

namespace acttool {

using bigtool::Bytes;

constexpr u32 kNoKey = 0xFFFFFFFFu;

struct Transition {
  u32 key;  // target action; written in the order given (the engine expects them sorted)
  u16 action;
  u8 flags;
  u8 blendFrames;
};

struct Item {
  u32 anims[8] = {kNoKey, kNoKey, kNoKey, kNoKey, kNoKey, kNoKey, kNoKey, kNoKey};
  float frequency = 60.0f;
  u32 shapeKey = kNoKey;
  u8 repeat = 1;
  u8 unused = 0;
  u8 mode = 0;
  u8 customFlags = 0;
  u16 customFlags2 = 0;
  // A table is written when there are transitions or when asked for.
  bool table = false;
  u32 growth = 4;
  std::vector<Transition> transitions;
};

struct Action {
  u8 loopItem = 255;
  std::vector<Item> items;
};

Bytes ActionKitFile(const std::vector<u32>& actionKeys, bool binarized = false);
Bytes ActionFile(const Action& action, bool binarized = false);

}  // namespace acttool
