// A test that runs the game on a fresh demo tree in a temporary folder: the
// tree, the game program beside it, a runtime folder of its own, and the
// bigfile whose universe script loads the world without the movies at its
// start (the cinematic's fade from black would cover the first frames and
// pause the music).
#pragma once
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "demo/demo_tree.h"
#include "support/game_run.h"
#include "support/temp_dir.h"

namespace test {

// A fresh demo tree and the game in the folder, named objects kept in its
// own runtime folder (unset again by RuntimeDirReset).
inline void PrepareDemoRun(const TempDir& dir) {
  setenv("TARVEK_RUNTIME_DIR", (dir / "run").c_str(), 1);
  std::string error;
  ASSERT_TRUE(tools::WriteDemoTree(dir.path(), &error)) << error;
  const std::vector<u8> big = tools::DemoBigfile(true, false);
  WriteFile(dir / "Tarvek.BF", std::string(big.begin(), big.end()));
  std::filesystem::copy_file(BinDir() + "/tarvek", dir / "tarvek");
}
struct RuntimeDirReset {
  ~RuntimeDirReset() { unsetenv("TARVEK_RUNTIME_DIR"); }
};

class DemoRun : public ::testing::Test {
 protected:
  void SetUp() override { PrepareDemoRun(dir_); }
  void TearDown() override { unsetenv("TARVEK_RUNTIME_DIR"); }

  TempDir dir_;
};

// The same run seen from the demo's fixed eye in place of the game's camera,
// for the tests that find what they look for where the eye sees it.
class FixedViewDemoRun : public DemoRun {
 protected:
  void SetUp() override {
    tools::SetDemoFixedView(true);
    DemoRun::SetUp();
    tools::SetDemoFixedView(false);
  }
};

}  // namespace test
