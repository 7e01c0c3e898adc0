#include <SDL.h>
#include <gtest/gtest.h>

#include <memory>

#include "platform/input.h"
#include "platform/window.h"

namespace input_sdl_test {

namespace {

i64 Proc(plat::Window* w, plat::WindowMessage m, u64 wparam, i64 lparam) {
  return plat::DefaultWindowProc(w, m, wparam, lparam);
}

}  // namespace

// A device taken in the foreground waits for the window's keyboard focus; one
// taken in the background does not. The headless window never has the focus.
TEST(SdlInput, ForegroundAcquisitionNeedsTheWindowsFocus) {
  plat::WindowDesc desc;
  desc.className = "InputFocus";
  desc.title = "Input focus";
  desc.clientWidth = 320;
  desc.clientHeight = 200;
  desc.proc = Proc;
  plat::Window* window = plat::CreateMainWindow(desc);
  ASSERT_NE(window, nullptr);
  ASSERT_EQ(SDL_GetKeyboardFocus(), nullptr);

  plat::InputBackend& backend = plat::GetInputBackend();
  ASSERT_EQ(backend.Open(), plat::kInputOk);
  const struct {
    u32 flags;
    u32 acquire;
  } cases[] = {
      {plat::kInputExclusive | plat::kInputForeground, plat::kInputErrOtherHasFocus},
      {plat::kInputExclusive, plat::kInputOk},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.flags);
    std::unique_ptr<plat::InputDevice> keyboard;
    ASSERT_EQ(backend.CreateDevice(plat::InputDeviceKind::kKeyboard, 0, &keyboard), plat::kInputOk);
    ASSERT_EQ(keyboard->SetCooperativeLevel(window, c.flags), plat::kInputOk);
    EXPECT_EQ(keyboard->Acquire(), c.acquire);
    u32 n = 0;
    EXPECT_EQ(keyboard->GetEvents(nullptr, &n), c.acquire == plat::kInputOk ? plat::kInputOk : plat::kInputErrNotAcquired);
  }
  backend.Close();
  plat::DestroyMainWindow(window);
}

}  // namespace input_sdl_test
