// Writer of ".wow" world files and of the small files a world references:
// object lists, sound-filter lists, waypoint network lists and networks.
// Plain files carry every field; speed-mode records leave out the fields
// that streams drop.
#pragma once
#include <string>
#include <vector>

#include "platform/types.h"

namespace worldtool {

using Bytes = std::vector<u8>;

struct WowFile {
  u32 tag = 0x776F772Eu;  // ".wow"
  u32 version = 3;
  u32 objectCount = 0;
  std::string name = "World";
  u32 soundFilterKey = 0xFFFFFFFFu;
  float matrix[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  u32 matrixType = 0;
  float fieldOfView = 1.0f;
  u32 worldWord = 0;
  i32 sizeThreshold = 0;
  u32 gridKeyA = 0xFFFFFFFFu;
  u32 gridKeyB = 0xFFFFFFFFu;
  u32 objectListKey = 0;
  u32 networkListKey = 0xFFFFFFFFu;
  u32 textKey = 0xFFFFFFFFu;
};

Bytes Wow(const WowFile& w, bool speed = false);
// A list of keys: 8 bytes per entry (key, reserved) plain, 4 in speed mode.
// Object lists, sound-filter lists and network lists share this layout.
Bytes KeyList(const std::vector<u32>& keys, bool speed = false);
// A waypoint network: root waypoint key and flags.
Bytes Network(u32 rootKey, u32 flags);

// One entry of a world-list file: a key and its four-character tag.
struct ListEntry {
  u32 key;
  std::string tag;  // ".wow" a world, ".wol" a nested list; others are ignored
};
inline ListEntry World(u32 key) { return {key, ".wow"}; }
inline ListEntry List(u32 key) { return {key, ".wol"}; }
// A world-list file: 8 bytes per entry, the key then the tag as it stands.
Bytes WorldList(const std::vector<ListEntry>& entries);

// The precomputed world-list table (bigfile key 0x0D0A899F): for each list,
// its key, the count and the world keys in expansion order.
constexpr u32 kListTableKey = 0x0D0A899Fu;
struct ListTableEntry {
  u32 listKey;
  std::vector<u32> worlds;
};
Bytes ListTable(const std::vector<ListTableEntry>& lists);

}  // namespace worldtool
