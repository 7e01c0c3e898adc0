#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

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

namespace input_sdl_test {

// A controller is an SDL joystick: its ids, axes, buttons and hat reach the
// state the engine reads, the axes mapped onto the range it set, with the
// dead zone cut out.
TEST(SdlInput, AControllerReportsItsState) {
  ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_JOYSTICK), 0) << SDL_GetError();
  const int index = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, 8, 12, 1);
  ASSERT_GE(index, 0) << SDL_GetError();
  SDL_Joystick* feed = SDL_JoystickOpen(index);
  ASSERT_NE(feed, nullptr);

  plat::InputBackend& backend = plat::GetInputBackend();
  ASSERT_EQ(backend.Open(), plat::kInputOk);
  std::vector<u32> pads = backend.EnumJoysticks();
  ASSERT_NE(std::find(pads.begin(), pads.end(), u32(index)), pads.end());
  {
    std::unique_ptr<plat::InputDevice> pad;
    ASSERT_EQ(backend.CreateDevice(plat::InputDeviceKind::kJoystick, u32(index), &pad), plat::kInputOk);
    EXPECT_EQ(pad->GetAxes().size(), 8u);
    EXPECT_EQ(pad->GetButtonCount(), 12u);
    for (u32 axis = 0; axis < 8; ++axis) ASSERT_EQ(pad->SetAxisRange(axis, -1000, 1000), plat::kInputOk);
    ASSERT_EQ(pad->SetDeadZone(2000), plat::kInputOk);
    ASSERT_EQ(pad->SetCooperativeLevel(nullptr, plat::kInputExclusive), plat::kInputOk);
    ASSERT_EQ(pad->Acquire(), plat::kInputOk);

    // Full deflection both ways, inside and just outside the dead zone.
    SDL_JoystickSetVirtualAxis(feed, 0, 32767);
    SDL_JoystickSetVirtualAxis(feed, 1, -32768);
    SDL_JoystickSetVirtualAxis(feed, 2, 6000);    // 0.18: inside
    SDL_JoystickSetVirtualAxis(feed, 3, -6800);   // 0.21: just outside
    SDL_JoystickSetVirtualAxis(feed, 6, 16384);
    SDL_JoystickSetVirtualButton(feed, 3, 1);
    SDL_JoystickSetVirtualHat(feed, 0, SDL_HAT_RIGHT);
    ASSERT_EQ(pad->Poll(), plat::kInputOk);
    plat::JoyState s;
    ASSERT_EQ(pad->GetState(&s), plat::kInputOk);
    EXPECT_EQ(s.x, 1000);
    EXPECT_EQ(s.y, -1000);
    EXPECT_EQ(s.z, 0);
    EXPECT_LT(s.rx, 0);
    EXPECT_GT(s.rx, -50);
    EXPECT_GT(s.sliders[0], 300);
    EXPECT_LT(s.sliders[0], 400);
    EXPECT_EQ(s.buttons[3], 0x80);
    EXPECT_EQ(s.buttons[2], 0);
    EXPECT_EQ(s.pov[0], 9000u);
  }
  backend.Close();
  SDL_JoystickClose(feed);
  SDL_JoystickDetachVirtual(index);
  SDL_QuitSubSystem(SDL_INIT_JOYSTICK);
}

}  // namespace input_sdl_test
