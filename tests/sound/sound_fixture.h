// Helpers of the sound engine tests: the engine's reports collected, the
// locks ready, and the sound packages written into a fresh folder.
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "datapack/datapack_writer.h"
#include "platform/types.h"
#include "support/temp_dir.h"

namespace sndtest {

struct Report {
  i32 code;
  std::string text;
};

// Collects the engine's reports while it lives.
class ReportLog {
 public:
  ReportLog();
  ~ReportLog();
  const std::vector<Report>& reports() const;
  bool Has(i32 code, const std::string& text) const;
  void Clear();
};

// Creates the engine locks once (released, as after engine start).
void EnsureLocks();

// A fresh folder made current, with the sound package pair written from
// the given files (the local one only when localFiles is not null); the
// packages are closed again at the end.
class PackageDir {
 public:
  PackageDir(const std::vector<tools::PackEntry>& mainFiles, const std::vector<tools::PackEntry>* localFiles);
  ~PackageDir();
  const test::TempDir& dir() const { return dir_; }

 private:
  test::TempDir dir_;
  std::string old_;
};

}  // namespace sndtest
