// The demo data tree: every file the game reads, made by our own writers.
#pragma once
#include <string>
#include <utility>
#include <vector>

#include "platform/types.h"

namespace tools {

// The demo game: the bigfile header names the universe instance, whose
// interpreted track-0 function loads the demo world list (a world with two
// objects) and ends its track.
constexpr u32 kDemoUniverseInstance = 0x3A000001u;
constexpr u32 kDemoWorldList = 0x3E000001u;
constexpr u32 kDemoWorld = 0x3A000002u;
// The demo world's prop: a lit, textured square in front of the first view,
// and the directional light that lights it.
constexpr u32 kDemoTexture = 0x3B000001u;
constexpr u32 kDemoMaterial = 0x3B000002u;
constexpr u32 kDemoGeometry = 0x3B000003u;
constexpr u32 kDemoVertexBlock = 0x3B000004u;
constexpr u32 kDemoLightGro = 0x3B000005u;
constexpr u32 kDemoTexel = 0xFF3C78C8u;       // 0xAARRGGBB
constexpr u32 kDemoLightColor = 0x00606060u;  // red in the low byte
constexpr float kDemoPropPosition[3] = {0.0f, -6.0f, 0.0f};
constexpr u32 kDemoPropDrawMask = 0x0D22557Fu & ~0x40u;  // lit, not prelit
// The prop's files: texture, material, geometry, its PC vertex block, light.
std::vector<std::pair<u32, std::vector<u8>>> DemoPropFiles();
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
