// The game executable installs the crash reporter before anything else runs:
// a report left by an earlier run is gone after any run that did not crash.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <string>

#include "support/temp_dir.h"

namespace {

TEST(GameExecutable, InstallsTheCrashReporterFirst) {
  test::TempDir temp;
  test::WriteFile(temp / "Crash.log", "report of an earlier run");
  std::string command = "cd '" + temp.path() + "' && SDL_VIDEODRIVER=offscreen TARVEK_MESSAGEBOX_ANSWER=ok timeout 60 '" +
                        test::BinDir() + "/tarvek' >/dev/null 2>&1";
  int status = std::system(command.c_str());
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_LT(WEXITSTATUS(status), 124);  // ended without a crash or a timeout
  EXPECT_FALSE(test::PathExists(temp / "Crash.log"));
}

}  // namespace
