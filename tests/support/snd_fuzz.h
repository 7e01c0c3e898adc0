// What the sound data fuzz harnesses share: the tool layer started once on
// the null sound backend in a private folder, and the sound package
// written from each input.
#pragma once
#include <string>
#include <vector>

#include "datapack/datapack_writer.h"

namespace sndfuzz {

// Starts everything once; later calls do nothing.
void Init();
// Writes the main sound package from the files and closes the open one.
void Write(const std::vector<tools::PackEntry>& files);

}  // namespace sndfuzz
