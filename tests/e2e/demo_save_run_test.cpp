// The demo's checkpoint saved and restored through the game executable, as
// a player does it, in a window of a virtual X display on a fresh folder:
// the first run makes a profile, starts a new game and walks the hero back
// from his start into the save point's trigger zone; the checkpoint is
// stored, the save question is answered "yes" and the new-save row of the
// save page is saved. The game is closed. The second run, on the same
// folder, chooses the profile, starts a new game, quits to the main menu
// and loads the save there: the demo world starts again at the checkpoint,
// the hero on its respawn spot. What the game did is read from its log, the
// save file and the screen; the test waits for those, never for a time. A
// key goes to a page only once the game's log says the page is shown (a
// key sent before would reach the world under it) and its heading's text
// is on the screen.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <functional>
#include <iostream>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "ai/interp/ai_factory.h"
#include "ai/library/ai_sav.h"
#include "demo/demo_checkpoint.h"
#include "demo/demo_tree.h"
#include "platform/named_objects.h"
#include "support/game_run.h"
#include "support/needs.h"
#include "support/temp_dir.h"
#include "support/x_screen.h"

namespace demo_save_run_test {

namespace {

using namespace std::chrono_literals;
using test::Image;
using test::Rgb;

u32 Word(const std::string& s, size_t at) {
  u32 v = 0;
  std::memcpy(&v, s.data() + at, 4);
  return v;
}

// The save file: the front end's 36-byte header ("SAV4", the progress
// number, play time, date, checksum, size), then the game's buffer: the
// save-point code, play time, the settings word, the version, then the game
// state's saved words (checkpoint id, settings, checkpoint world list).
constexpr size_t kFileHeader = 36;
constexpr size_t kCode = kFileHeader, kSettings = kFileHeader + 8, kSavedVars = kFileHeader + AI_C_SaveVarsOffset;

// The checkered floor of the demo world fills the bottom of the screen:
// both checker colours on at least a fifth of its pixels.
bool FloorShows(const Image& im) {
  long light = 0, dark = 0, n = 0;
  for (int y = im.height * 17 / 20; y < im.height; ++y)
    for (int x = 0; x < im.width; ++x) {
      const Rgb c = im.At(x, y);
      ++n;
      light += c.Luma() > 170 ? 1 : 0;
      dark += c.b > c.r + 25 && c.Luma() < 130 && c.Luma() > 25 ? 1 : 0;
    }
  return n > 0 && light * 5 > n && dark * 5 > n;
}

class DemoSaveRun : public ::testing::Test {
 protected:
  void SetUp() override {
    TEST_NEEDS_PROGRAMS("Xvfb xdotool xwd");
    setenv("TARVEK_RUNTIME_DIR", (dir_ / "run").c_str(), 1);
    std::string error;
    ASSERT_TRUE(tools::WriteDemoTree(dir_.path(), &error)) << error;
    // The tree as the game ships it: the front end first, without the
    // movies (they change nothing here).
    const std::vector<u8> big = tools::DemoBigfile(true, false, true);
    test::WriteFile(dir_ / "Tarvek.BF", std::string(big.begin(), big.end()));
    std::filesystem::copy_file(test::BinDir() + "/tarvek", dir_ / "tarvek");
    ASSERT_TRUE(x_.Start(800, 600)) << "Xvfb did not start";
  }
  void TearDown() override {
    Close();
    x_.Stop();
    unsetenv("TARVEK_RUNTIME_DIR");
  }

  void Start() {
    ASSERT_TRUE(launcher_.Create("JIX_Launcher"));
    shown_.clear();
    // Every frame 20 ms of game time, however long the machine takes over
    // it: the walk and the camera that turns the keys into directions go
    // the same way on a slow machine as on a fast one.
    game_ = test::StartGame(dir_.path(), x_.Name(), {{"TARVEK_TEST_FRAME_MICRO", "20000"}});
    ASSERT_GT(game_, 0);
    deadline_ = std::chrono::steady_clock::now() + test::kGameRunLimit;
  }
  // A close request; true when the game ended by itself after it.
  bool Close() {
    if (game_ <= 0) return true;
    const bool ended = test::CloseGame(game_, 120s);
    game_ = -1;
    launcher_.Close();
    return ended;
  }
  bool Running() { return game_ > 0 && waitpid(game_, nullptr, WNOHANG) == 0; }
  std::string Log() { return test::ReadFile(dir_ / "JIX.LOG"); }
  bool Logged(const std::string& line) { return Log().find(line) != std::string::npos; }

  // Polls until done() holds, while the game runs and within the run's
  // limit (and, when given, at most that many polls).
  bool WaitFor(const std::function<bool()>& done, int polls = -1) {
    while (Running() && std::chrono::steady_clock::now() < deadline_ && polls-- != 0) {
      if (done()) return true;
      std::this_thread::sleep_for(100ms);
    }
    return done();
  }
  bool Capture(Image* im) { return x_.Capture(dir_ / "screen.xwd", im); }

  // How many times the game's log says it showed the page.
  int ShownCount(const std::string& page) {
    const std::string log = Log(), line = "Page '" + page + "' shown";
    int n = 0;
    for (size_t at = log.find(line); at != std::string::npos; at = log.find(line, at + 1)) ++n;
    return n;
  }
  // Until the game shows the page once more than it had: its log line (a
  // key sent before it would reach the page under it, or none), then its
  // heading's text on the screen and, unless the page stands over the world
  // (which may move under it), settled (test::SettleCheck).
  bool WaitForPage(const std::string& page, bool overWorld = false, int polls = -1) {
    const int seen = shown_[page];
    // The heading's rows across the page: a message box centres its text
    // on a narrow box.
    const test::PageBox box = test::HeadingOf(page), heading = {0, box.top, 640, box.bottom};
    test::SettleCheck settle;
    const bool shown = WaitFor([&] {
      if (ShownCount(page) <= seen) return false;
      Image im;
      if (!Capture(&im)) return false;
      const bool settled = settle.Settled(test::LitCells(im));
      return test::TextRowsIn(im, heading) >= 4 && (overWorld || settled);
    }, polls);
    if (shown) shown_[page] = ShownCount(page);
    if (!shown && polls < 0) Keep(page);
    return shown;
  }
  // Until the demo world is drawn (its floor), menus gone.
  bool WaitForWorld() {
    const bool shown = WaitFor([&] {
      Image im;
      return Capture(&im) && FloorShows(im);
    });
    if (!shown) Keep("world");
    return shown;
  }
  void Keys(const std::string& keys) { EXPECT_TRUE(x_.Keys(keys)) << keys; }

  // Keeps the last screen and the game's log beside the test log.
  void Keep(const std::string& name) {
    const std::filesystem::path logs = std::filesystem::path(test::BinDir()) / ".." / "Testing" / "Temporary";
    std::error_code ec;
    std::filesystem::create_directories(logs, ec);
    std::filesystem::copy_file(dir_ / "screen.xwd", logs / ("DemoSaveRun_" + name + ".xwd"),
                               std::filesystem::copy_options::overwrite_existing, ec);
    std::filesystem::copy_file(dir_ / "JIX.LOG", logs / ("DemoSaveRun_" + name + ".LOG"),
                               std::filesystem::copy_options::overwrite_existing, ec);
    std::cout << "screen and log kept: " << (logs / ("DemoSaveRun_" + name)).string() << "\n";
  }

  // The first run, up to the written save (the game still running).
  void SaveAtTheCheckpoint() {
    ASSERT_NO_FATAL_FAILURE(Start());
    ASSERT_TRUE(WaitForPage("P_CreateProfile")) << Log();
    Keys("mousemove 10 10 type --delay 60 Demo");
    Keys("key Return");
    ASSERT_TRUE(WaitFor([&] { return test::PathExists(dir_ / "Profiles/Demo/Profile.DAT"); }));
    ASSERT_TRUE(WaitForPage("P_MainMenu"));
    // New game: the first button holds the focus.
    Keys("key Return");
    ASSERT_TRUE(WaitForWorld());
    // The back key walks the hero away from his start in a wide bend (the
    // camera turns around him as he goes), and the trigger zone stands
    // across that bend by the side wall. Should a walk end elsewhere
    // (against the block, in a corner), other keys are held in turn until
    // the checkpoint is stored.
    struct Walk {
      const char* down;
      const char* up;
    };
    static const Walk kWalks[] = {{"keydown s", "keyup s"},
                                  {"keydown a keydown s", "keyup a keyup s"},
                                  {"keydown d keydown s", "keyup d keyup s"},
                                  {"keydown a", "keyup a"},
                                  {"keydown d", "keyup d"},
                                  {"keydown w", "keyup w"}};
    bool stored = false;
    for (int turn = 0; !stored && turn < 24 && Running(); ++turn) {
      const Walk& walk = kWalks[turn % 6];
      Keys(walk.down);
      stored = WaitFor([&] { return Logged("Checkpoint 46 stored (world list 3e000001)"); }, 150);
      Keys(walk.up);
    }
    if (!stored) Keep("walk");
    ASSERT_TRUE(stored) << Log();
    // The save question: "yes" holds the focus.
    ASSERT_TRUE(WaitForPage("P_SaveConfirmation", true));
    Keys("key Return");
    // The save page: its "save" button holds the focus, the new-save row is
    // the list's current one.
    ASSERT_TRUE(WaitForPage("P_SaveGame", true));
    Keys("key Return");
    ASSERT_TRUE(WaitFor([&] { return Logged("Game saved"); })) << Log();
  }

  test::TempDir dir_;
  test::XDisplay x_;
  plat::NamedMutex launcher_;
  pid_t game_ = -1;
  std::chrono::steady_clock::time_point deadline_;
  std::map<std::string, int> shown_;  // pages seen shown, by name, this run
};

TEST_F(DemoSaveRun, TheCheckpointSavedInOneRunLoadsFromTheMainMenuInTheNext) {
  ASSERT_NO_FATAL_FAILURE(SaveAtTheCheckpoint());
  const std::string first = Log();
  EXPECT_TRUE(Close()) << "the game did not end on the close request";

  // The save: the first of the profile's folder, the buffer's size after
  // the header; the save point's code (group 2, number 3), the settings
  // word the game packed, and the game state's saved words: the
  // checkpoint, the same settings, the checkpoint's world list.
  const std::string file = test::ReadFile(dir_ / "Profiles/Demo/Save0.SAV");
  ASSERT_EQ(file.size(), kFileHeader + AI_C_SaveBufferSize) << first;
  EXPECT_EQ(file.compare(0, 4, "SAV4"), 0);
  EXPECT_EQ(Word(file, kCode), static_cast<u32>(tools::kDemoSaveGroup * 10 + tools::kDemoSaveNumber));
  EXPECT_EQ(Word(file, kSavedVars), static_cast<u32>(tools::kDemoCheckpointId));
  EXPECT_EQ(Word(file, kSavedVars + 4), Word(file, kSettings));
  EXPECT_EQ(Word(file, kSavedVars + 8), tools::kDemoWorldList);
  EXPECT_FALSE(test::PathExists(dir_ / "Profiles/Demo/Save1.SAV"));

  // The second run: the profile chosen, a new game (which starts at the
  // beginning, not at the checkpoint), then the in-game menu's quit to the
  // main menu, whose load page loads the save.
  ASSERT_NO_FATAL_FAILURE(Start());
  ASSERT_TRUE(WaitForPage("P_ProfileMenu")) << Log();
  Keys("key --delay 80 Down Return");
  ASSERT_TRUE(WaitForPage("P_MainMenu"));
  // With a save in the profile the load button holds the focus; the
  // new-game one is above it.
  Keys("key --delay 80 Up Return");
  ASSERT_TRUE(WaitForWorld());
  EXPECT_FALSE(Logged("Checkpoint 46")) << "a new game starts at the beginning";
  // The pause button is read from the keyboard's state once a frame: held
  // until the game shows its pause page or half a second has passed, then
  // let go before the in-game menu, which takes key releases, follows a
  // second of game time later. A press the world did not take (a frame
  // slower than the hold, a world still starting) is made again.
  bool paused = false;
  for (int press = 0; press < 5 && !paused; ++press) {
    const int before = ShownCount("P_PreInGameMenu");
    const auto pausing = [&] { return ShownCount("P_PreInGameMenu") > before; };
    Keys("keydown Escape");
    paused = WaitFor(pausing, 5);
    Keys("keyup Escape");
    paused = paused || WaitFor(pausing, 100);
  }
  ASSERT_TRUE(paused) << Log();
  ASSERT_TRUE(WaitForPage("P_InGameMenu", true));
  Keys("key --delay 80 Down Down Return");
  ASSERT_TRUE(WaitForPage("P_MessageBoxYN", true));
  // "Yes" is left of the default "no".
  Keys("key --delay 80 Left Return");
  ASSERT_TRUE(WaitForPage("P_MainMenu"));
  // The load button holds the focus.
  Keys("key Return");
  ASSERT_TRUE(WaitForPage("P_LoadSavedGame"));
  Keys("key Return");
  ASSERT_TRUE(WaitFor([&] { return Logged("Checkpoint 46: restart at"); })) << Log();
  const std::string second = Log();
  EXPECT_NE(second.find("Game loaded ("), std::string::npos) << second;
  // The world comes back and goes on from the checkpoint.
  EXPECT_TRUE(WaitForWorld());
  // Where the hero was put: the respawn spot, to the centimetre the line
  // gives.
  char spot[96];
  std::snprintf(spot, sizeof spot, "Checkpoint %d: restart at (%.2f, %.2f, %.2f)", tools::kDemoCheckpointId,
                tools::kDemoCheckpointSpotAt[0], tools::kDemoCheckpointSpotAt[1], tools::kDemoCheckpointSpotAt[2]);
  EXPECT_NE(second.find(spot), std::string::npos) << second;
  EXPECT_TRUE(Close()) << "the game did not end on the close request";
}

}  // namespace

}  // namespace demo_save_run_test
