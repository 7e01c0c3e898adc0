// The game and its launcher, run from a temporary folder holding copies of
// the executables and the demo data tree.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "demo/demo_tree.h"
#include "platform/named_objects.h"
#include "support/game_run.h"
#include "support/temp_dir.h"

namespace spine_test {

namespace {

using namespace std::chrono_literals;

struct RunOptions {
  std::vector<std::string> args;
  const char* answer = nullptr;  // TARVEK_MESSAGEBOX_ANSWER
  const char* soundDrivers = "null";  // ALSOFT_DRIVERS; null: no sound card, OpenAL's null output
};

class GameFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    runtime_ = dir_ / "run";
    setenv("TARVEK_RUNTIME_DIR", runtime_.c_str(), 1);
    std::string error;
    ASSERT_TRUE(tools::WriteDemoTree(dir_.path(), &error)) << error;
    for (const char* exe : {"tarvek", "TarvekOfVosmir"}) {
      std::filesystem::copy_file(test::BinDir() + "/" + exe, dir_ / exe);
    }
    // The test's own handles keep the watchdog events alive between runs, so
    // their last state can be read after the game has ended.
    ASSERT_TRUE(heartbeat_.Create("JIX_Watchdog", true));
    ASSERT_TRUE(pause_.Create("JIX_Watchdog_PAUSE", false));
  }
  void TearDown() override {
    for (pid_t pid : running_) {
      kill(pid, SIGKILL);
      waitpid(pid, nullptr, 0);
    }
    unsetenv("TARVEK_RUNTIME_DIR");
  }

  // Starts an executable of the folder, headless, with its output in
  // <name>.out and <name>.err.
  pid_t Start(const char* exe, const RunOptions& o = {}) {
    std::vector<std::pair<std::string, std::string>> set = {{"ALSOFT_DRIVERS", o.soundDrivers}};
    std::vector<std::string> unset = {"DISPLAY", "WAYLAND_DISPLAY"};
    if (o.answer) set.push_back({"TARVEK_MESSAGEBOX_ANSWER", o.answer});
    else unset.push_back("TARVEK_MESSAGEBOX_ANSWER");
    const pid_t pid = test::StartProcess(dir_ / exe, o.args, dir_.path(), set, unset,
                                         dir_ / (std::string(exe) + ".out"), dir_ / (std::string(exe) + ".err"));
    running_.push_back(pid);
    return pid;
  }

  // Waits for the process; its exit status, or 128 + signal. The bound is
  // the suite's for a game run (a game that never ends), not a guess at how
  // long a run takes on a busy machine.
  int Wait(pid_t pid) {
    int status = 0;
    auto end = std::chrono::steady_clock::now() + test::kGameRunLimit;
    while (waitpid(pid, &status, WNOHANG) == 0) {
      if (std::chrono::steady_clock::now() > end) {
        kill(pid, SIGKILL);
        waitpid(pid, &status, 0);
        ADD_FAILURE() << "process did not end";
        break;
      }
      std::this_thread::sleep_for(2ms);
    }
    std::erase(running_, pid);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }

  int Run(const char* exe, const RunOptions& o = {}) { return Wait(Start(exe, o)); }

  // Runs the game directly, with the launcher's mutex held by the test.
  int RunGame(const RunOptions& o = {}) {
    plat::NamedMutex launcher;
    EXPECT_TRUE(launcher.Create("JIX_Launcher"));
    return Run("tarvek", o);
  }

  // The bound is for a game that never gets there: generous enough for a
  // machine many times slower than ours, or one whose cores are all busy.
  bool WaitFor(const std::function<bool()>& cond, std::chrono::milliseconds limit = test::kGameRunLimit) {
    auto end = std::chrono::steady_clock::now() + limit;
    while (!cond()) {
      if (std::chrono::steady_clock::now() > end) return false;
      std::this_thread::sleep_for(2ms);
    }
    return true;
  }

  // Start-up ends by resuming the watchdog: the test pauses it first and
  // waits for the game to take the pause back.
  bool WaitUntilRunning(pid_t pid) {
    return WaitFor([&] {
      int status;
      if (waitpid(pid, &status, WNOHANG) != 0) return true;  // ended: let the caller see it
      return plat::NamedObjectExists("JIX_Game", "mutex") && !pause_.IsSet();
    });
  }

  void Remove(const std::string& name) { std::filesystem::remove(dir_ / name); }
  std::string Log() { return test::ReadFile(dir_ / "JIX.LOG"); }
  bool Exists(const std::string& name) { return test::PathExists(dir_ / name); }
  std::string ErrorFile() { return test::ReadFile(dir_ / "JIXError.DAT"); }

  test::TempDir dir_;
  std::string runtime_;
  plat::NamedEvent heartbeat_, pause_;
  std::vector<pid_t> running_;
};

std::string CodeBytes(int code) {
  std::string s(4, '\0');
  for (int i = 0; i < 4; ++i) s[i] = static_cast<char>((static_cast<unsigned>(code) >> (8 * i)) & 0xFF);
  return s;
}

// The run log's banner and start line and nothing else.
void ExpectOnlyBannerAndStartLine(const std::string& log) {
  const std::string stars(73, '*');
  const std::string dashes(71, '-');
  ASSERT_EQ(log.compare(0, stars.size() + 1, stars + "\n"), 0) << log;
  EXPECT_NE(log.find("\nEngine v4386-37  Start - "), std::string::npos);
  EXPECT_NE(log.find("\n- Tarvek Of Vosmir : Lamora started on "), std::string::npos);
  std::string tail = dashes + "\n\n";
  ASSERT_GE(log.size(), tail.size());
  EXPECT_EQ(log.substr(log.size() - tail.size()), tail);
  EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 7) << log;
}

TEST_F(GameFolder, EachMissingDataFileGivesItsExitCode) {
  // The data-file check runs before anything else is logged; the bigfile is
  // looked for later in start-up.
  struct Case {
    const char* missing;
    int code;
    bool onlyBanner;
  } cases[] = {
      {"JIXData.BF", 300, true},           {"Sound/Sound.BIG", 400, true},
      {"Sound/Sound.FAT", 400, true},      {"Sound/SoundLocal.BIG", 401, true},
      {"Sound/SoundLocal.FAT", 401, true}, {"Tarvek.BF", 200, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.missing);
    std::string error;
    ASSERT_TRUE(tools::WriteDemoTree(dir_.path(), &error));
    Remove(c.missing);
    pause_.Reset();
    EXPECT_EQ(RunGame(), c.code & 0xFF);
    EXPECT_EQ(ErrorFile(), CodeBytes(c.code));
    if (c.onlyBanner) ExpectOnlyBannerAndStartLine(Log());
    EXPECT_FALSE(Exists("TarvekSM"));
    // Start-up paused the watchdog and nothing resumed it.
    EXPECT_TRUE(pause_.IsSet());
  }
}

TEST_F(GameFolder, TheLauncherExplainsTheCode) {
  Remove("JIXData.BF");
  EXPECT_EQ(Run("TarvekOfVosmir"), 300 & 0xFF);
  std::string out = test::ReadFile(dir_ / "TarvekOfVosmir.out");
  EXPECT_NE(out.find("exit code 300"), std::string::npos) << out;
  EXPECT_NE(out.find("JIXData.BF"), std::string::npos) << out;
}

TEST_F(GameFolder, StartedWithoutTheLauncherRefusesToRun) {
  EXPECT_EQ(Run("tarvek"), 101);
  EXPECT_EQ(ErrorFile(), CodeBytes(101));
  EXPECT_NE(test::ReadFile(dir_ / "tarvek.err").find("You must start the game with TarvekOfVosmir.EXE"),
            std::string::npos);
  EXPECT_FALSE(plat::NamedObjectExists("JIX_Launcher", "mutex"));
  EXPECT_FALSE(plat::NamedObjectExists("JIX_Game", "mutex"));
}

TEST_F(GameFolder, ASecondCopyIsRefusedAndTheFirstRunsOn) {
  pause_.Set();
  pid_t first = Start("TarvekOfVosmir");
  ASSERT_TRUE(WaitUntilRunning(first));
  ASSERT_EQ(waitpid(first, nullptr, WNOHANG), 0) << "the first copy ended";

  EXPECT_EQ(Run("TarvekOfVosmir"), 100);
  // The game writes its message box to the output it shares with the launcher.
  EXPECT_NE(test::ReadFile(dir_ / "TarvekOfVosmir.err").find("The game is already running"),
            std::string::npos);
  EXPECT_EQ(ErrorFile(), CodeBytes(100));

  EXPECT_EQ(waitpid(first, nullptr, WNOHANG), 0) << "the first copy was disturbed";
  EXPECT_TRUE(plat::NamedObjectExists("JIX_Game", "mutex"));
  kill(first, SIGTERM);  // the launcher passes it on
  EXPECT_EQ(Wait(first), 0) << (Exists("TarvekOfVosmir.err") ? test::ReadFile(dir_ / "TarvekOfVosmir.err") : "")
                            << (Exists("tarvek.err") ? test::ReadFile(dir_ / "tarvek.err") : "") << Log();
  EXPECT_FALSE(plat::NamedObjectExists("JIX_Game", "mutex"));
}

TEST_F(GameFolder, SafeModeDecision) {
  struct Case {
    const char* name;
    std::vector<std::string> args;
    bool marker;
    const char* answer;
    const char* expected;      // in the log
    const char* notExpected;   // not in the log
  } cases[] = {
      {"-safe inside a word", {"abc-safexyz"}, true, "no", "Running with the -safe command line\n",
       "Last execution crashed"},
      {"marker, Yes", {}, true, "yes",
       "Last execution crashed: User choosed to load the safe mode profile\n",
       "Running with the -safe command line"},
      {"marker, No", {}, true, "no",
       "Last execution crashed: User choosed not to load the safe mode profile\n",
       "Running with the -safe command line"},
      {"marker, headless default", {}, true, nullptr,
       "Last execution crashed: User choosed to load the safe mode profile\n",
       "Running with the -safe command line"},
      {"no marker", {"-nosafe"}, false, "yes", "", "Last execution crashed"},
  };
  // The bigfile is missing, so start-up stops right after the decision.
  Remove("Tarvek.BF");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.marker) test::WriteFile(dir_ / "TarvekSM", "");
    else Remove("TarvekSM");
    EXPECT_EQ(RunGame({c.args, c.answer}), 200);
    std::string log = Log();
    EXPECT_NE(log.find(c.expected), std::string::npos) << log;
    EXPECT_EQ(log.find(c.notExpected), std::string::npos) << log;
    EXPECT_FALSE(Exists("TarvekSM"));
  }
}

TEST_F(GameFolder, CleanRunBeatsAndEndsOnACloseRequest) {
  plat::NamedMutex launcher;
  ASSERT_TRUE(launcher.Create("JIX_Launcher"));
  pause_.Set();
  pid_t game = Start("tarvek");
  ASSERT_TRUE(WaitUntilRunning(game));
  ASSERT_EQ(waitpid(game, nullptr, WNOHANG), 0) << "the game ended";
  EXPECT_TRUE(Exists("TarvekSM"));

  // The launcher's side: reset the heartbeat and see it set again, twice
  // (a beat comes each second of a running main loop; the first frames of a
  // sanitizer build take seconds alone, and several times that on a busy
  // machine).
  for (int beat = 0; beat < 2; ++beat) {
    heartbeat_.Reset();
    EXPECT_TRUE(WaitFor([&] { return heartbeat_.IsSet(); })) << "beat " << beat;
    EXPECT_FALSE(pause_.IsSet());
  }

  kill(game, SIGTERM);
  EXPECT_EQ(Wait(game), 0) << (Exists("tarvek.err") ? test::ReadFile(dir_ / "tarvek.err") : "") << Log();
  EXPECT_FALSE(Exists("JIXError.DAT"));
  EXPECT_FALSE(Exists("TarvekSM"));
  EXPECT_TRUE(pause_.IsSet());  // shutdown paused the watchdog
  EXPECT_FALSE(plat::NamedObjectExists("JIX_Game", "mutex"));
}

// A clean end gives back every engine block: neither a close from the front
// end's first page nor one from the demo world leaves blocks for the
// allocators to list at the process's end (what they list is a leak).
TEST_F(GameFolder, ACleanEndLeavesNoBlocksBehind) {
  const struct Case {
    const char* name;
    bool frontEnd;
    const char* shown;  // the run-log line that says the game got there
  } cases[] = {
      {"front end", true, "Page 'P_CreateProfile' shown"},
      {"world", false, "Loading WOL: "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<u8> big = tools::DemoBigfile(true, false, c.frontEnd);
    test::WriteFile(dir_ / "Tarvek.BF", std::string(big.begin(), big.end()));
    Remove("tarvek.err");
    plat::NamedMutex launcher;
    ASSERT_TRUE(launcher.Create("JIX_Launcher"));
    pause_.Set();
    const pid_t game = Start("tarvek");
    ASSERT_TRUE(WaitUntilRunning(game));
    ASSERT_TRUE(WaitFor([&] { return Log().find(c.shown) != std::string::npos; })) << Log();
    // A heartbeat after the line: the main loop is past what it loaded.
    heartbeat_.Reset();
    ASSERT_TRUE(WaitFor([&] { return heartbeat_.IsSet(); }));
    kill(game, SIGTERM);
    EXPECT_EQ(Wait(game), 0) << Log();
    const std::string err = test::ReadFile(dir_ / "tarvek.err");
    EXPECT_EQ(err.find("Dumping allocations"), std::string::npos) << err.substr(0, 4000);
    EXPECT_EQ(err.find("Dumping page statistics"), std::string::npos) << err.substr(0, 4000);
  }
}

// No sound device and nobody to answer the driver box: the box's Retry is
// taken once, the second gives up, and the game runs without sound.
TEST_F(GameFolder, WithoutASoundDeviceTheGameRunsSilently) {
  plat::NamedMutex launcher;
  ASSERT_TRUE(launcher.Create("JIX_Launcher"));
  pause_.Set();
  RunOptions o;
  o.soundDrivers = "no-such-driver";
  pid_t game = Start("tarvek", o);
  ASSERT_TRUE(WaitUntilRunning(game));
  ASSERT_EQ(waitpid(game, nullptr, WNOHANG), 0) << "the game ended";
  kill(game, SIGTERM);
  EXPECT_EQ(Wait(game), 0);
  const std::string log = Log();
  const std::string line = "[Error] RDSound3D::Start() - Cannot initialize Sound Driver: the game goes on without sound\n";
  size_t lines = 0;
  for (size_t at = log.find(line); at != std::string::npos; at = log.find(line, at + 1)) ++lines;
  EXPECT_EQ(lines, 1u) << log;
  const std::string err = test::ReadFile(dir_ / "tarvek.err");
  size_t boxes = 0;
  for (size_t at = err.find("MessageBox \"Cannot initialize Sound Driver\""); at != std::string::npos;
       at = err.find("MessageBox \"Cannot initialize Sound Driver\"", at + 1))
    ++boxes;
  EXPECT_EQ(boxes, 2u) << err.substr(0, 4000);
  EXPECT_LT(err.size(), 1u << 20);
  EXPECT_FALSE(Exists("JIXError.DAT"));
}

// A close request while the game starts ends it with the usual clean exit.
TEST_F(GameFolder, ACloseRequestDuringStartUpEndsTheGame) {
  plat::NamedMutex launcher;
  ASSERT_TRUE(launcher.Create("JIX_Launcher"));
  RunOptions o;
  o.soundDrivers = "no-such-driver";
  pid_t game = Start("tarvek", o);
  // The handlers are in place once the run log exists.
  ASSERT_TRUE(WaitFor([&] { return Exists("JIX.LOG"); }));
  kill(game, SIGTERM);
  EXPECT_EQ(Wait(game), 0);
  EXPECT_FALSE(Exists("JIXError.DAT"));
  EXPECT_FALSE(Exists("TarvekSM"));
  EXPECT_FALSE(plat::NamedObjectExists("JIX_Game", "mutex"));
}

TEST_F(GameFolder, AKilledRunLeavesTheMarkerButNotTheLock) {
  plat::NamedMutex launcher;
  ASSERT_TRUE(launcher.Create("JIX_Launcher"));
  pause_.Set();
  pid_t game = Start("tarvek");
  ASSERT_TRUE(WaitUntilRunning(game));
  kill(game, SIGKILL);
  EXPECT_EQ(Wait(game), 128 + SIGKILL);
  EXPECT_TRUE(Exists("TarvekSM"));
  EXPECT_FALSE(plat::NamedObjectExists("JIX_Game", "mutex"));

  // The next start runs, and asks about safe mode.
  pause_.Set();
  game = Start("tarvek", {{}, "no"});
  ASSERT_TRUE(WaitUntilRunning(game));
  ASSERT_EQ(waitpid(game, nullptr, WNOHANG), 0) << "the second start ended";
  kill(game, SIGINT);
  EXPECT_EQ(Wait(game), 0);
  EXPECT_NE(Log().find("Last execution crashed: User choosed not to load the safe mode profile\n"),
            std::string::npos);
  EXPECT_FALSE(Exists("TarvekSM"));
}

TEST_F(GameFolder, TheLauncherRunsTheGameWithItsArguments) {
  Remove("Tarvek.BF");
  EXPECT_EQ(Run("TarvekOfVosmir", {{"-safe"}}), 200);
  EXPECT_NE(Log().find("Running with the -safe command line\n"), std::string::npos);
  EXPECT_FALSE(plat::NamedObjectExists("JIX_Launcher", "mutex"));
}

}  // namespace

}  // namespace spine_test
