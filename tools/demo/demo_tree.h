// The demo data tree: every file the game reads, made by our own writers.
#pragma once
#include <string>
#include <vector>

#include "platform/types.h"

namespace tools {

// The demo game: the bigfile header names the universe instance, whose
// interpreted track-0 function loads the demo world list (a world with two
// objects) and ends its track.
constexpr u32 kDemoUniverseInstance = 0x3A000001u;
constexpr u32 kDemoWorldList = 0x3E000001u;
constexpr u32 kDemoWorld = 0x3A000002u;
// The demo bigfile; without the list load the script only ends its track.
std::vector<u8> DemoBigfile(bool loadList = true);

struct DemoFile {
  const char* path;                     // relative to the tree, '/' separated
  std::string (*make)();                // the file's bytes
};

// The files of the demo tree, in the order they are written.
const std::vector<DemoFile>& DemoFiles();

// Writes every file below dir (folders are created). Returns false and sets
// error when a file cannot be written.
bool WriteDemoTree(const std::string& dir, std::string* error);

}  // namespace tools
