// Writer of the sound package pairs: NAME.BIG holds the files' data back to
// back, NAME.FAT one record per file (u32 0, u32 offset, u32 size, u32 0,
// u32 name length, the name).
#pragma once
#include <string>
#include <vector>

#include "datapack/datapack_writer.h"

namespace tools {

struct Package {
  std::string fat;
  std::string big;
};

// Package names are stored as lower-case paths with '/' separators.
std::string PackageName(const std::string& name);
Package BuildPackage(const std::vector<PackEntry>& files);
// Writes base + ".BIG" and base + ".FAT" (folders are created).
bool WritePackage(const std::string& base, const std::vector<PackEntry>& files);

}  // namespace tools
