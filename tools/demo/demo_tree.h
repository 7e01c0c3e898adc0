// The demo data tree: every file the game reads, made by our own writers.
#pragma once
#include <string>
#include <vector>

namespace tools {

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
