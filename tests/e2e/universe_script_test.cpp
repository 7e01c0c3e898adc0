// The game started headless on the demo tree loads its first world list
// through the interpreted universe script.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "demo/demo_tree.h"
#include "platform/named_objects.h"
#include "support/game_run.h"
#include "support/temp_dir.h"

namespace universe_script_test {

namespace {

using namespace std::chrono_literals;

class UniverseScript : public ::testing::Test {
 protected:
  void SetUp() override {
    runtime_ = dir_ / "run";
    setenv("TARVEK_RUNTIME_DIR", runtime_.c_str(), 1);
    std::string error;
    ASSERT_TRUE(tools::WriteDemoTree(dir_.path(), &error)) << error;
    std::filesystem::copy_file(test::BinDir() + "/tarvek", dir_ / "tarvek");
  }
  void TearDown() override { unsetenv("TARVEK_RUNTIME_DIR"); }

  void WriteBigfile(bool loadList) {
    std::vector<u8> b = tools::DemoBigfile(loadList);
    test::WriteFile(dir_ / "Tarvek.BF", std::string(b.begin(), b.end()));
  }

  // Runs the game (the launcher's mutex held by the test) until the run log
  // shows the line or the limit passes; the log.
  std::string RunUntil(const std::string& line, std::chrono::milliseconds limit) {
    plat::NamedMutex launcher;
    EXPECT_TRUE(launcher.Create("JIX_Launcher"));
    pid_t pid = test::StartGame(dir_.path());
    std::string log;
    auto end = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < end) {
      log = test::PathExists(dir_ / "JIX.LOG") ? test::ReadFile(dir_ / "JIX.LOG") : "";
      if (log.find(line) != std::string::npos) break;
      int status;
      if (waitpid(pid, &status, WNOHANG) != 0) {
        pid = -1;
        break;
      }
      std::this_thread::sleep_for(5ms);
    }
    if (pid > 0) {
      kill(pid, SIGKILL);
      waitpid(pid, nullptr, 0);
    }
    return test::PathExists(dir_ / "JIX.LOG") ? test::ReadFile(dir_ / "JIX.LOG") : "";
  }

  test::TempDir dir_;
  std::string runtime_;
};

const char kListLine[] = "===========================Loading WOL: 0X3E000001===========================";

TEST_F(UniverseScript, TheScriptLoadsTheDemoWorldList) {
  std::string log = RunUntil(kListLine, test::kGameRunLimit);
  EXPECT_NE(log.find(kListLine), std::string::npos) << log;
}

TEST_F(UniverseScript, AScriptWithoutTheLoadLoadsNoList) {
  WriteBigfile(false);
  // The universe script runs on the first game step; 150 frames of 20 ms
  // pass without a list, then the test seam's screenshot moment closes the
  // game (a count of frames, whatever the machine's speed).
  const int code = test::RunGame(dir_.path(), "", {{"TARVEK_TEST_SCREENSHOT", "150"}, {"TARVEK_TEST_FRAME_MICRO", "20000"}},
                                 test::kGameRunLimit);
  const std::string log = test::PathExists(dir_ / "JIX.LOG") ? test::ReadFile(dir_ / "JIX.LOG") : "";
  EXPECT_EQ(code, 0) << log << (test::PathExists(dir_ / "tarvek.err") ? test::ReadFile(dir_ / "tarvek.err") : "");
  EXPECT_NE(log.find("Start - "), std::string::npos) << log;
  EXPECT_EQ(log.find("Loading WOL"), std::string::npos) << log;
}

}  // namespace

}  // namespace universe_script_test
