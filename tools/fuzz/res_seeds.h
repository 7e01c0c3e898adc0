// Valid inputs of the event-track, texture and game-object fuzz harnesses:
// an options byte, then files (u32 length and bytes) that the harness puts
// into a bigfile under consecutive keys from kFirstKey. The seed writer and
// the replay tests start from these.
#pragma once
#include <vector>

#include "bigfile/big_writer.h"

namespace resseeds {

constexpr u32 kFirstKey = 0x52000001u;

struct Seed {
  u8 options;
  std::vector<bigtool::Bytes> files;  // the first is the one loaded
};

bigtool::Bytes Join(const Seed& seed);

std::vector<Seed> EventTrackSeeds();
std::vector<Seed> TextureSeeds();
std::vector<Seed> ObjectSeeds();
// Materials (the material harness): options bit 2 chooses it in fuzz_material.
std::vector<Seed> MaterialSeeds();

}  // namespace resseeds
