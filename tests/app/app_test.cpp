#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "app/app.h"
#include "app/single_app.h"
#include "base/input/input.h"
#include "engine/eng/eng.h"
#include "platform/named_objects.h"
#include "platform/path.h"
#include "support/temp_dir.h"

namespace app_test {

namespace {

// Runs a test inside its own folder and runtime folder.
class InTempDir : public ::testing::Test {
 protected:
  void SetUp() override {
    old_ = plat::GetCurrentDir();
    ASSERT_TRUE(plat::SetCurrentDir(dir_.path()));
    setenv("TARVEK_RUNTIME_DIR", (dir_ / "run").c_str(), 1);
    APP_gi_ErrorCode = 0;
  }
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
  APP_SetErrorCode(-1);
  EXPECT_EQ(test::ReadFile(dir_ / "JIXError.DAT"), std::string("\xFF\xFF\xFF\xFF", 4));
}

TEST_F(ErrorCode, ZeroWritesNothing) {
  APP_SetErrorCode(0);
  EXPECT_FALSE(test::PathExists(dir_ / "JIXError.DAT"));
}

TEST_F(ErrorCode, AFileThatCannotBeMadeStillKeepsTheCode) {
  ASSERT_EQ(mkdir((dir_ / "JIXError.DAT").c_str(), 0700), 0);  // a folder in the way
  APP_SetErrorCode(300);
  EXPECT_EQ(APP_GetErrorCode(), 300);
}

using CurrentDirectory = InTempDir;

TEST_F(CurrentDirectory, IsCachedAndTheRootLosesItsSeparator) {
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
  test::WriteFile(dir_ / "TarvekSM", "");
  EXPECT_EQ(APP_CrashMarkerExists(), 1);
}

using SingleInstance = InTempDir;

TEST_F(SingleInstance, TheSecondOfTheSameNameFindsTheFirst) {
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

  heartbeat.Reset();  // the launcher's side
  dog.Beat();
  EXPECT_TRUE(heartbeat.IsSet());
}

TEST_F(WatchdogTest, LongBaseNamesAreCutToLeaveRoomForThePauseSuffix) {
  std::string base(70, 'w');
  Watchdog dog(base.c_str());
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
    ENG_gb_LoopRunning = 0;
    ENG_gb_Quit = 0;
    EXPECT_EQ(Send(m), 0);
    EXPECT_EQ(ENG_gb_Quit, 0);
    ENG_gb_LoopRunning = 1;
    EXPECT_EQ(Send(m), 1);
    EXPECT_EQ(ENG_gb_Quit, 1);
  }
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
  plat::MinMaxInfo info;
  EXPECT_EQ(Send(plat::WindowMessage::kGetMinMaxInfo, 0, reinterpret_cast<i64>(&info)), 0);
  EXPECT_EQ(info.minTrackWidth, 100);
  EXPECT_EQ(info.minTrackHeight, 100);
}

}  // namespace

}  // namespace app_test
