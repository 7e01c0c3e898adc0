// The game executable installs the crash reporter before anything else runs:
// a report left next to the executable by an earlier run is gone after any
// run that did not crash, wherever the game was started from.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <string>

#include "support/temp_dir.h"

namespace game_installs_reporter_test {

namespace {

TEST(GameExecutable, InstallsTheCrashReporterFirst) {
  test::TempDir game;
  test::TempDir elsewhere;
  std::string copy = "cp '" + test::BinDir() + "/tarvek' '" + game.path() + "/'";
  ASSERT_EQ(std::system(copy.c_str()), 0);
  test::WriteFile(game / "Crash.log", "report of an earlier run");
  test::WriteFile(elsewhere / "Crash.log", "a file of the user's");
  std::string command = "cd '" + elsewhere.path() +
                        "' && SDL_VIDEODRIVER=offscreen TARVEK_MESSAGEBOX_ANSWER=ok timeout 60 '" + game.path() +
                        "/tarvek' >/dev/null 2>&1";
  int status = std::system(command.c_str());
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_LT(WEXITSTATUS(status), 124);  // ended without a crash or a timeout
  EXPECT_FALSE(test::PathExists(game / "Crash.log"));
  EXPECT_EQ(test::ReadFile(elsewhere / "Crash.log"), "a file of the user's");
}

}  // namespace

}  // namespace game_installs_reporter_test
