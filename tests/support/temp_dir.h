// A temporary folder that is removed with everything in it at the end of a
// test, and helpers to read and write whole files in it.
#pragma once
#include <string>

namespace test {

class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::string& path() const { return path_; }
  std::string operator/(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

std::string ReadFile(const std::string& path);
void WriteFile(const std::string& path, const std::string& bytes);
bool PathExists(const std::string& path);

// Folder holding the built executables (tarvek, the launcher, the tools).
std::string BinDir();

}  // namespace test
