// The mechanisms standing in the demo's mechanisms world, down its hall.
#pragma once
#include <utility>
#include <vector>

#include "demo/demo_builders.h"
#include "platform/types.h"

namespace tools {

// Adds the mechanisms' objects to the world's list and their files.
void AddDemoMechParts(DemoFileList* files, std::vector<u32>* objects);

}  // namespace tools
