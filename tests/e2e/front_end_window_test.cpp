// The demo's front end in a real window on a virtual X display larger than
// the game's 800 x 600 back buffer, with a profile already present: at its
// start the game loads the profile's display settings and resets its device,
// the full-screen window covers the display, and every front-end page then
// shows in the window as the game draws it. The screen is captured from
// outside the game (as a player sees it). The same tour on an 800 x 600
// display is the reference: the big screen, brought to 800 x 600, must light
// the same parts of every page.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "demo/demo_tree.h"
#include "menu/frontend_menus.h"
#include "platform/named_objects.h"
#include "support/bmp_image.h"
#include "support/game_run.h"
#include "support/needs.h"
#include "support/temp_dir.h"
#include "support/x_screen.h"

namespace front_end_window_test {

namespace {

using namespace std::chrono_literals;
using test::Image;
using test::Rgb;

using test::Differing;
using test::HeadingOf;
using test::LitCells;
using test::LitIn;
using Box = test::PageBox;

constexpr int kCols = 32, kRows = 24;

int CountCells(const std::vector<bool>& cells) { return static_cast<int>(std::count(cells.begin(), cells.end(), true)); }

// One step of the tour: the keys that lead to a page, and the page.
struct Step {
  const char* keys;
  const char* page;
};

// From the profile menu through every front-end page. Focus starts on the
// profile list; each page comes back with its focus where it was left.
const Step kTour[] = {
    {"Down Return", "P_MainMenu"},
    {"Down Return", "P_Options"},
    {"Return", "P_VideoMenu"},
    {"Escape", "P_Options"},
    {"Down Return", "P_SoundsMenu"},
    {"Escape", "P_Options"},
    {"Down Return", "P_ControlsMenu"},
    {"Escape", "P_Options"},
    {"Down Return", "P_GameOptions"},
    {"Escape", "P_Options"},
    {"Escape", "P_MainMenu"},
    {"Up Up Return", "P_MessageBoxYN"},
    {"Return", "P_MainMenu"},
    {"Up Return", "P_ProfileMenu"},
    {"Down Down Return", "P_CreateProfile"},
};

class FrontEndWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    xvfb_ = test::FindProgram("Xvfb");
    xdotool_ = test::FindProgram("xdotool");
    xwd_ = test::FindProgram("xwd");
    TEST_NEEDS_PROGRAMS("Xvfb xdotool xwd");
    setenv("TARVEK_RUNTIME_DIR", (dir_ / "run").c_str(), 1);
    std::string error;
    ASSERT_TRUE(tools::WriteDemoTree(dir_.path(), &error)) << error;
    const std::vector<u8> big = tools::DemoBigfile(true, false, true);
    test::WriteFile(dir_ / "Tarvek.BF", std::string(big.begin(), big.end()));
    std::filesystem::copy_file(test::BinDir() + "/tarvek", dir_ / "tarvek");
  }
  void TearDown() override {
    StopGame();
    StopX();
    unsetenv("TARVEK_RUNTIME_DIR");
  }

  bool StartX(int width, int height) {
    if (!x_.Start(width, height)) return false;
    display_ = x_.Name();
    return true;
  }
  void StopX() { x_.Stop(); }

  void StartGame() {
    ASSERT_TRUE(launcher_.Create("JIX_Launcher"));
    game_ = test::StartGame(dir_.path(), display_);
    ASSERT_GT(game_, 0);
  }
  // Asks the game to end (a close request) and waits for it.
  void StopGame() {
    if (game_ <= 0) return;
    kill(game_, SIGTERM);
    int status = 0;
    bool ended = false;
    for (int i = 0; i < 3000 && !ended; ++i) {
      ended = waitpid(game_, &status, WNOHANG) == game_;
      if (!ended) std::this_thread::sleep_for(10ms);
    }
    if (!ended) {
      kill(game_, SIGKILL);
      waitpid(game_, nullptr, 0);
    }
    game_ = -1;
    launcher_.Close();
  }
  bool GameRunning() { return game_ > 0 && waitpid(game_, nullptr, WNOHANG) == 0; }

  void Keys(const std::string& keys) {
    const std::string cmd = "DISPLAY=" + display_ + " " + xdotool_ + " " + keys + " >/dev/null 2>&1";
    EXPECT_EQ(std::system(cmd.c_str()), 0) << cmd;
  }
  bool Capture(Image* out) {
    const std::string file = dir_ / "screen.xwd";
    const std::string cmd = "DISPLAY=" + display_ + " " + xwd_ + " -root -silent -out " + file + " 2>/dev/null";
    return std::system(cmd.c_str()) == 0 && test::DecodeXwd(test::ReadFile(file), out);
  }

  // Waits (for up to 300 captures) until the screen shows the page: its
  // heading lit, the lit parts no longer those of the page before, and the
  // page settled (test::SettleCheck).
  bool WaitForPage(const std::string& page, const std::vector<bool>& before, Image* out) {
    const Box heading = HeadingOf(page);
    test::SettleCheck settle;
    for (int i = 0; i < 300 && GameRunning(); ++i) {
      Image im;
      if (Capture(&im)) {
        const std::vector<bool> cells = LitCells(im);
        const bool settled = settle.Settled(cells);
        if (LitIn(im, heading) > 20 && Differing(cells, before) > 0 && settled) {
          *out = im;
          return true;
        }
      }
      std::this_thread::sleep_for(100ms);
    }
    return false;
  }

  // The first run makes the profile through the create-profile page.
  void MakeProfile() {
    StartGame();
    Image im;
    ASSERT_TRUE(WaitForPage("P_CreateProfile", {}, &im)) << test::ReadFile(dir_ / "JIX.LOG");
    Keys("mousemove 10 10 type --delay 60 Demo");
    Keys("key Return");
    for (int i = 0; i < 600 && !test::PathExists(dir_ / "Profiles/Demo/Profile.DAT"); ++i)
      std::this_thread::sleep_for(100ms);
    ASSERT_TRUE(test::PathExists(dir_ / "Profiles/Demo/Profile.DAT"));
    StopGame();
  }

  // A run with the profile present: after the reset the profile's settings
  // bring, the tour; the screens of its pages in tour order.
  std::vector<Image> Tour() {
    std::vector<Image> shots;
    StartGame();
    if (HasFatalFailure()) return shots;
    Image im;
    EXPECT_TRUE(WaitForPage("P_ProfileMenu", {}, &im)) << test::ReadFile(dir_ / "JIX.LOG");
    std::vector<bool> before = LitCells(im);
    for (const Step& s : kTour) {
      Keys(std::string("key --delay 80 ") + s.keys);
      if (!WaitForPage(s.page, before, &im)) {
        ADD_FAILURE() << s.page << " did not show after " << s.keys << " on " << display_;
        Keep(im, s.page);
        break;
      }
      if (shots.empty()) {
        // The first page after the profile loaded: the device was reset.
        const std::string log = test::ReadFile(dir_ / "JIX.LOG");
        EXPECT_NE(log.find("Device reset succeeded"), std::string::npos) << log;
      }
      before = LitCells(im);
      shots.push_back(im);
    }
    StopGame();
    return shots;
  }

  void Keep(const Image& im, const std::string& name) {
    if (im.width == 0) return;
    const std::filesystem::path logs = std::filesystem::path(test::BinDir()) / ".." / "Testing" / "Temporary";
    std::error_code ec;
    std::filesystem::create_directories(logs, ec);
    const std::filesystem::path to = logs / ("FrontEndWindow_" + name + ".xwd");
    std::filesystem::copy_file(dir_ / "screen.xwd", to, std::filesystem::copy_options::overwrite_existing, ec);
    std::cout << "screen kept: " << to.string() << "\n";
  }

  test::TempDir dir_;
  test::XDisplay x_;
  std::string xvfb_, xdotool_, xwd_, display_;
  pid_t game_ = -1;
  plat::NamedMutex launcher_;
};

TEST_F(FrontEndWindow, EveryPageShowsInAWindowLargerThanTheBackBufferAfterTheReset) {
  ASSERT_TRUE(StartX(1280, 720)) << "Xvfb did not start";
  MakeProfile();
  if (HasFatalFailure()) return;
  const std::vector<Image> big = Tour();
  ASSERT_EQ(big.size(), std::size(kTour));
  StopX();
  ASSERT_TRUE(StartX(800, 600)) << "Xvfb did not start";
  const std::vector<Image> small = Tour();
  ASSERT_EQ(small.size(), std::size(kTour));
  for (size_t i = 0; i < big.size(); ++i) {
    const std::string page = kTour[i].page;
    SCOPED_TRACE(page);
    // The window covers the display.
    EXPECT_EQ(big[i].width, 1280);
    EXPECT_EQ(big[i].height, 720);
    // Heading and widgets: besides the heading, the page lights at least
    // two more cells of the grid.
    const Box h = HeadingOf(page);
    EXPECT_GT(LitIn(big[i], h), 20);
    const std::vector<bool> cells = LitCells(big[i]), reference = LitCells(small[i]);
    int beyond = 0;
    for (int r = 0; r < kRows; ++r)
      for (int c = 0; c < kCols; ++c) {
        const float x = c * 20.0f, y = r * 20.0f;
        const bool inHeading = x + 20 > h.left && x < h.right && y + 20 > h.top && y < h.bottom;
        beyond += cells[r * kCols + c] && !inHeading ? 1 : 0;
      }
    EXPECT_GE(beyond, 2) << "the page's widgets";
    // The same parts of the page as on the 800 x 600 display: nothing cut,
    // shifted or missing (a few cells of leeway for the pointer).
    EXPECT_LE(Differing(cells, reference), 4)
        << CountCells(cells) << " lit cells against " << CountCells(reference) << " on 800 x 600";
  }
}

}  // namespace

}  // namespace front_end_window_test
