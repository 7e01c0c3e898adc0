/*
 * Checks process-wide state and the window procedure of the app layer. The first fixture gives
 * each test a fresh current folder, so files written under relative names can be read back through
 * dir_. Its aliases only group tests under separate suite names. The second fixture mostly calls
 * the window procedure directly and reads its decisions from the return value and the engine's
 * global flags. The last test instead queues real SDL events and pumps them through a window.
 * Because the code under test keeps its state in globals, each fixture resets the ones it touches.
 */
#include <SDL.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "app/app.h"
#include "app/single_app.h"
#include "base/input/input.h"
#include "base/input/input_fixture.h"
#include "engine/eng/eng.h"
#include "platform/named_objects.h"
#include "platform/path.h"
#include "platform/window.h"
#include "support/needs.h"
#include "support/temp_dir.h"

namespace app_test {

namespace {

// Runs a test inside its own folder and runtime folder.
class InTempDir : public ::testing::Test {
 protected:
  // The old folder is saved before the first assertion, because TearDown runs even when SetUp
  // fails and needs it.
  void SetUp() override {
    old_ = plat::GetCurrentDir();
    ASSERT_TRUE(plat::SetCurrentDir(dir_.path()));
    setenv("TARVEK_RUNTIME_DIR", (dir_ / "run").c_str(), 1);
    APP_gi_ErrorCode = 0;
  }
  // Runs before dir_ is destroyed, so the process has already left the folder by then. Emptying
  // the cached path stops a later test from getting this folder as its answer.
  void TearDown() override {
    plat::SetCurrentDir(old_);
    unsetenv("TARVEK_RUNTIME_DIR");
    APP_gi_ErrorCode = 0;
    APP_gsz_CurrentDirectory[0] = 0;
  }
  test::TempDir dir_;
  std::string old_;
};

using ErrorCode = InTempDir;

TEST_F(ErrorCode, NonZeroCodesAreWrittenAsFourLittleEndianBytes) {
  APP_SetErrorCode(0x01020304);
  EXPECT_EQ(APP_GetErrorCode(), 0x01020304);
  EXPECT_EQ(test::ReadFile(dir_ / "JIXError.DAT"), std::string("\x04\x03\x02\x01", 4));
  // The second code must replace the first: appending would leave eight bytes, not four.
  APP_SetErrorCode(-1);
  EXPECT_EQ(test::ReadFile(dir_ / "JIXError.DAT"), std::string("\xFF\xFF\xFF\xFF", 4));
}

TEST_F(ErrorCode, ZeroWritesNothing) {
  APP_SetErrorCode(0);
  EXPECT_FALSE(test::PathExists(dir_ / "JIXError.DAT"));
}

TEST_F(ErrorCode, AFileThatCannotBeMadeStillKeepsTheCode) {
  // Opening a folder for writing fails even for root, which a read-only permission would not
  // ensure.
  ASSERT_EQ(mkdir((dir_ / "JIXError.DAT").c_str(), 0700), 0);  // a folder in the way
  APP_SetErrorCode(300);
  EXPECT_EQ(APP_GetErrorCode(), 300);
}

using CurrentDirectory = InTempDir;

TEST_F(CurrentDirectory, IsCachedAndTheRootLosesItsSeparator) {
  // SetUp does not clear this cache, so the test empties it to force a fresh lookup.
  APP_gsz_CurrentDirectory[0] = 0;
  std::string here = plat::GetCurrentDir();
  EXPECT_EQ(std::string(APP_GetCurrentDirectory()), here);  // a sub-folder is unchanged
  ASSERT_TRUE(plat::SetCurrentDir("/"));
  EXPECT_EQ(std::string(APP_GetCurrentDirectory()), here) << "the first answer is kept";
  APP_gsz_CurrentDirectory[0] = 0;
  EXPECT_EQ(std::string(APP_GetCurrentDirectory()), "");
}

using CrashMarker = InTempDir;

TEST_F(CrashMarker, ExistsOnlyWhenTheFileIsThere) {
  EXPECT_EQ(APP_CrashMarkerExists(), 0);
  // The file is empty, so its presence alone has to count.
  test::WriteFile(dir_ / "TarvekSM", "");
  EXPECT_EQ(APP_CrashMarkerExists(), 1);
}

using SingleInstance = InTempDir;

TEST_F(SingleInstance, TheSecondOfTheSameNameFindsTheFirst) {
  // This object has to stay alive while the second is built, or there would be nothing to find.
  SingleApp first("JIX_Game");
  EXPECT_EQ(first.m_bAlreadyExists, 0);
  {
    SingleApp second("JIX_Game");
    EXPECT_EQ(second.m_bAlreadyExists, 1);
  }
  SingleApp other("JIX_Launcher");
  EXPECT_EQ(other.m_bAlreadyExists, 0);
}

using WatchdogTest = InTempDir;

TEST_F(WatchdogTest, EventsAreSeenUnderBothNames) {
  Watchdog dog("JIX_Watchdog");
  plat::NamedEvent heartbeat, pause;
  // The watchdog must be built before these two events, since AlreadyExisted then proves that it
  // made both names.
  ASSERT_TRUE(heartbeat.Create("JIX_Watchdog", false));
  ASSERT_TRUE(pause.Create("JIX_Watchdog_PAUSE", true));
  EXPECT_TRUE(heartbeat.AlreadyExisted());
  EXPECT_TRUE(pause.AlreadyExisted());
  EXPECT_TRUE(heartbeat.IsSet());  // created signalled
  EXPECT_FALSE(pause.IsSet());     // created clear

  EXPECT_FALSE(dog.IsPaused());
  dog.Pause();
  EXPECT_TRUE(pause.IsSet());
  EXPECT_TRUE(dog.IsPaused());
  dog.Resume();
  EXPECT_FALSE(pause.IsSet());

  // The event starts signalled, so without this reset the check below would pass even if Beat did
  // nothing.
  heartbeat.Reset();  // the launcher's side
  dog.Beat();
  EXPECT_TRUE(heartbeat.IsSet());
}

TEST_F(WatchdogTest, LongBaseNamesAreCutToLeaveRoomForThePauseSuffix) {
  std::string base(70, 'w');
  Watchdog dog(base.c_str());
  // The 70 letters are cut to 57; with the six characters of _PAUSE the longer name has 63, or 64
  // with its ending zero.
  EXPECT_TRUE(plat::NamedObjectExists(std::string(57, 'w').c_str(), "event"));
  EXPECT_TRUE(plat::NamedObjectExists((std::string(57, 'w') + "_PAUSE").c_str(), "event"));
}

// The window procedure's decisions.
class WindowProc : public ::testing::Test {
 protected:
  void SetUp() override {
    ENG_gb_LoopRunning = 0;
    ENG_gb_Quit = 0;
    ENG_gb_Pause = 0;
  }
  void TearDown() override { SetUp(); }
  i64 Send(plat::WindowMessage m, u64 wparam = 0, i64 lparam = 0) {
    return APP_WindowProc(nullptr, m, wparam, lparam);
  }
};

TEST_F(WindowProc, CloseIsIgnoredUntilTheMainLoopRuns) {
  for (plat::WindowMessage m : {plat::WindowMessage::kClose, plat::WindowMessage::kQuit}) {
    // Both flags are 1 after the first round, so they are cleared again before the second message
    // is tried.
    ENG_gb_LoopRunning = 0;
    ENG_gb_Quit = 0;
    EXPECT_EQ(Send(m), 0);
    EXPECT_EQ(ENG_gb_Quit, 0);
    ENG_gb_LoopRunning = 1;
    EXPECT_EQ(Send(m), 1);
    EXPECT_EQ(ENG_gb_Quit, 1);
  }
  // The loop flag is still 1 from the last round, so only the quit flag needs clearing.
  ENG_gb_Quit = 0;
  EXPECT_EQ(Send(plat::WindowMessage::kSysCommand, plat::kScClose), 1);
  EXPECT_EQ(ENG_gb_Quit, 1);
}

// While a menu takes typed text, the user's system close is ignored; a
// close (what a close request of the process becomes) still ends the loop.
TEST_F(WindowProc, SystemCloseIsIgnoredWhileTheKeyboardTakesText) {
  InputManagerPC* input = INO_GetManager();
  ASSERT_TRUE(input->Init(nullptr));
  input->SetTextMode(1);
  ASSERT_EQ(input->IsTextMode(), 1);
  // With the loop running, text mode is the only reason left for the close to be refused.
  ENG_gb_LoopRunning = 1;
  EXPECT_EQ(Send(plat::WindowMessage::kSysCommand, plat::kScClose), 0);
  EXPECT_EQ(ENG_gb_Quit, 0);
  EXPECT_EQ(Send(plat::WindowMessage::kClose), 1);
  EXPECT_EQ(ENG_gb_Quit, 1);
  input->SetTextMode(0);
  input->Shutdown();
}

TEST_F(WindowProc, FocusLossPausesAndFocusBackResumes) {
  Send(plat::WindowMessage::kActivateApp, 0);
  EXPECT_EQ(ENG_gb_Pause, 1);
  Send(plat::WindowMessage::kActivateApp, 1);
  EXPECT_EQ(ENG_gb_Pause, 0);
}

TEST_F(WindowProc, MinimumTrackingSizeIs100By100) {
  // The address travels as an integer in lparam, and the procedure fills the struct in before it
  // returns.
  plat::MinMaxInfo info;
  EXPECT_EQ(Send(plat::WindowMessage::kGetMinMaxInfo, 0, reinterpret_cast<i64>(&info)), 0);
  EXPECT_EQ(info.minTrackWidth, 100);
  EXPECT_EQ(info.minTrackHeight, 100);
}

// Typed text through the window: the pump hands a whole batch of events to
// the window procedure, which types each released key with the Shift state
// of that key's own events. A capital typed with a quick Shift (pressed and
// released within the batch, even before the letter is) stays a capital.
TEST_F(WindowProc, TypedLettersKeepTheShiftOfTheirOwnEvent) {
  plat::WindowDesc desc;
  desc.proc = APP_WindowProc;
  plat::Window* window = plat::CreateMainWindow(desc);
  ASSERT_NE(window, nullptr);
  // A window can be returned with no native handle behind it. It is destroyed before the check
  // below, in case that ends the test early.
  const bool video = plat::NativeWindowHandle(window) != nullptr;
  if (!video) plat::DestroyMainWindow(window);
  TEST_NEEDS(video, "SDL video to carry the events");
  inputtest::FakeHost host;
  host.menuOpen = true;
  // The fake host lives on this stack frame, so the previous one is kept and put back before the
  // test ends.
  InputHost* previous = INO_SetHost(&host);
  InputManagerPC* input = INO_GetManager();
  ASSERT_TRUE(input->Init(nullptr));
  input->SetTextMode(1);
  const u32 id = SDL_GetWindowID(static_cast<SDL_Window*>(plat::NativeWindowHandle(window)));
  // A failed assertion in here leaves only the lambda, not the test. SDL_PushEvent returns 1 when
  // the event is queued and 0 when it is filtered out.
  const auto key = [&](Uint32 type, SDL_Keycode sym, Uint16 mod) {
    SDL_Event e{};
    e.type = type;
    e.key.windowID = id;
    e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
    e.key.keysym.sym = sym;
    e.key.keysym.scancode = SDL_GetScancodeFromKey(sym);
    e.key.keysym.mod = mod;
    ASSERT_EQ(SDL_PushEvent(&e), 1);
  };
  // Shift goes down (before the letter's press) and up (after the letter's
  // press, or after its release), or is not used.
  struct Case {
    const char* what;
    bool shift;
    bool shiftUpFirst;
    std::vector<std::string> sent;
  };
  // 68 is the ASCII code of D and 100 that of d. In the second case the letter's release carries
  // no Shift, which alone would give 100; the expected 68 shows that the Shift on its press
  // counts.
  const Case cases[] = {
      {"Shift around the letter", true, false, {"keydown 0 68", "keyup 0 68"}},
      {"Shift up before the letter", true, true, {"keydown 0 68", "keyup 0 68"}},
      {"the letter alone", false, false, {"keydown 0 100", "keyup 0 100"}},
  };
  for (const Case& c : cases) {
    // The calls pile up in the host, and the whole list is compared, so a call for the Shift key
    // itself would also fail the test.
    host.menuCalls.clear();
    const Uint16 mod = c.shift ? KMOD_LSHIFT : KMOD_NONE;
    if (c.shift) key(SDL_KEYDOWN, SDLK_LSHIFT, KMOD_LSHIFT);
    key(SDL_KEYDOWN, SDLK_d, mod);
    if (c.shiftUpFirst) key(SDL_KEYUP, SDLK_LSHIFT, KMOD_NONE);
    key(SDL_KEYUP, SDLK_d, c.shiftUpFirst ? static_cast<Uint16>(KMOD_NONE) : mod);
    if (c.shift && !c.shiftUpFirst) key(SDL_KEYUP, SDLK_LSHIFT, KMOD_NONE);
    // Nothing is pumped earlier, so the release of Shift is already queued when the letter's press
    // is handled.
    plat::PumpMessages();  // the whole batch at once
    EXPECT_EQ(host.menuCalls, c.sent) << c.what;
  }
  input->SetTextMode(0);
  input->Shutdown();
  INO_SetHost(previous);
  plat::DestroyMainWindow(window);
}

}  // namespace

}  // namespace app_test
