// The SDL2 backend without a display, and the default host's data pack.
#include <SDL.h>

#include "app/app.h"
#include "base/datapack/pc_pack_file.h"
#include "datapack/datapack_writer.h"
#include "input_fixture.h"

namespace inputtest {
namespace {

// SDL_PushEvent copies the event, so callers may alter theirs and push it again. A result of 1
// means queued, while 0 would mean that a filter dropped it.
void Push(SDL_Event e) { ASSERT_EQ(SDL_PushEvent(&e), 1); }

// The count goes in as the room in the array and comes back as the number of events stored, so one
// call gives at most 16.
std::vector<plat::InputEvent> Drain(plat::InputDevice* d) {
  plat::InputEvent events[16];
  u32 n = 16;
  EXPECT_EQ(d->GetEvents(events, &n), plat::kInputOk);
  return std::vector<plat::InputEvent>(events, events + n);
}

// Events pushed into SDL's queue must come out of the matching device as engine codes, and only
// while that device is acquired.
TEST(SdlInput, EventsReachAcquiredDevicesAsEngineCodes) {
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_EVENTS), 0) << SDL_GetError();
  plat::InputBackend& sdl = plat::GetInputBackend();
  ASSERT_EQ(sdl.Open(), plat::kInputOk);
  std::unique_ptr<plat::InputDevice> keyboard, mouse;
  ASSERT_EQ(sdl.CreateDevice(plat::InputDeviceKind::kKeyboard, 0, &keyboard), plat::kInputOk);
  ASSERT_EQ(sdl.CreateDevice(plat::InputDeviceKind::kMouse, 0, &mouse), plat::kInputOk);
  keyboard->SetBufferSize(256);
  mouse->SetBufferSize(256);

  SDL_Event e{};
  e.type = SDL_KEYDOWN;
  e.key.keysym.scancode = SDL_SCANCODE_W;
  Push(e);  // not acquired yet: dropped
  // The early press must not turn up later: two key events are expected below, the W press made
  // after acquiring and the right Ctrl release.
  EXPECT_EQ(keyboard->Poll(), plat::kInputErrNotAcquired);
  ASSERT_EQ(keyboard->Acquire(), plat::kInputOk);
  ASSERT_EQ(mouse->Acquire(), plat::kInputOk);
  Push(e);
  e.key.repeat = 1;
  Push(e);  // key repeat is not a new press
  e = SDL_Event{};
  e.type = SDL_KEYUP;
  e.key.keysym.scancode = SDL_SCANCODE_RCTRL;
  Push(e);
  e = SDL_Event{};
  e.type = SDL_MOUSEMOTION;
  e.motion.xrel = 5;
  e.motion.yrel = -3;
  Push(e);
  e = SDL_Event{};
  e.type = SDL_MOUSEWHEEL;
  e.wheel.y = -1;
  Push(e);
  e = SDL_Event{};
  e.type = SDL_MOUSEBUTTONDOWN;
  e.button.button = SDL_BUTTON_RIGHT;
  Push(e);

  EXPECT_EQ(keyboard->Poll(), plat::kInputOk);
  auto keys = Drain(keyboard.get());
  ASSERT_EQ(keys.size(), 2u);
  // The element is the key code and bit 0x80 of the data marks a press, so W arrives as 0x11 with
  // 0x80 and the release of right Ctrl as 0x9D with 0.
  EXPECT_EQ(keys[0].element, 0x11u);
  EXPECT_EQ(keys[0].data, 0x80u);
  EXPECT_EQ(keys[1].element, 0x9Du);
  EXPECT_EQ(keys[1].data, 0u);
  // Reading the keyboard first must leave the mouse's events for the mouse. The single motion
  // event becomes two, X then Y, which with wheel and button makes four.
  auto moves = Drain(mouse.get());
  ASSERT_EQ(moves.size(), 4u);
  EXPECT_EQ(moves[0].element, plat::kMouseElemX);
  EXPECT_EQ(i32(moves[0].data), 5);
  EXPECT_EQ(i32(moves[1].data), -3);
  EXPECT_EQ(moves[2].element, plat::kMouseElemZ);
  // One wheel notch counts 120, negative for down.
  EXPECT_EQ(i32(moves[2].data), -120);
  EXPECT_EQ(moves[3].element, plat::kMouseElemButton0 + 1);
  EXPECT_EQ(moves[3].data, 0x80u);

  char name[64];
  ASSERT_TRUE(keyboard->GetKeyName(0x39, name, sizeof name));
  EXPECT_STREQ(name, "Space");
  EXPECT_FALSE(keyboard->GetKeyName(0x00, name, sizeof name));

  // Losing the window's focus loses the devices until they are acquired.
  e = SDL_Event{};
  e.type = SDL_WINDOWEVENT;
  e.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
  Push(e);
  // A single focus event takes away both devices, and each has to be acquired again on its own.
  EXPECT_EQ(keyboard->Poll(), plat::kInputErrInputLost);
  EXPECT_EQ(mouse->Poll(), plat::kInputErrInputLost);
  EXPECT_EQ(keyboard->Acquire(), plat::kInputOk);
  EXPECT_EQ(keyboard->Poll(), plat::kInputOk);

  // Devices go before the backend that made them. The queue is then emptied so that no event is
  // left for a later test.
  keyboard.reset();
  mouse.reset();
  sdl.Close();
  SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
  SDL_QuitSubSystem(SDL_INIT_EVENTS);
}

TEST(SdlInput, ControllerAxesSpanTheWholeRangeOutsideTheDeadZone) {
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_JOYSTICK), 0) << SDL_GetError();
  // The virtual controller has 8 axes, 4 buttons and 1 hat.
  int index = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, 8, 4, 1);
  ASSERT_GE(index, 0) << SDL_GetError();
  SDL_Joystick* pad = SDL_JoystickOpen(index);  // the test's hand on the controller
  ASSERT_NE(pad, nullptr) << SDL_GetError();
  plat::InputBackend& sdl = plat::GetInputBackend();
  ASSERT_EQ(sdl.Open(), plat::kInputOk);
  std::unique_ptr<plat::InputDevice> joystick;
  ASSERT_EQ(sdl.CreateDevice(plat::InputDeviceKind::kJoystick, u32(index), &joystick), plat::kInputOk);
  // The dead zone is in ten-thousandths, so 2500 is a quarter of the way, about 8192. The rest is
  // stretched over the whole range: 16384 gives (16384 - 8192) / (32768 - 8192) * 32768, about
  // 10923.
  ASSERT_EQ(joystick->SetDeadZone(2500), plat::kInputOk);
  for (u32 axis : joystick->GetAxes()) ASSERT_EQ(joystick->SetAxisRange(axis, -32768, 32768), plat::kInputOk);
  ASSERT_EQ(joystick->Acquire(), plat::kInputOk);

  // {raw value of SDL, value the engine reads}: SDL's axes run from -32768
  // to 32767, and both ends are full deflection.
  const std::pair<Sint16, i32> cases[] = {
      {32767, 32768}, {-32768, -32768}, {0, 0}, {8000, 0}, {-8192, 0}, {16384, 10923}, {-16384, -10923},
  };
  for (const auto& [raw, value] : cases) {
    ASSERT_EQ(SDL_JoystickSetVirtualAxis(pad, 0, raw), 0);
    // Axis 7 is the last one and lands in the second slider, so both ends of the axis mapping are
    // covered.
    ASSERT_EQ(SDL_JoystickSetVirtualAxis(pad, 7, raw), 0);
    ASSERT_EQ(joystick->Poll(), plat::kInputOk);
    plat::JoyState state;
    ASSERT_EQ(joystick->GetState(&state), plat::kInputOk);
    EXPECT_EQ(state.x, value) << raw;
    EXPECT_EQ(state.sliders[1], value) << raw;
  }
  ASSERT_EQ(SDL_JoystickSetVirtualHat(pad, 0, SDL_HAT_RIGHT), 0);
  ASSERT_EQ(SDL_JoystickSetVirtualButton(pad, 3, 1), 0);
  ASSERT_EQ(joystick->Poll(), plat::kInputOk);
  plat::JoyState state;
  ASSERT_EQ(joystick->GetState(&state), plat::kInputOk);
  // Hat angles are in hundredths of a degree, clockwise from up, so right is 9000.
  EXPECT_EQ(state.pov[0], 9000u);
  EXPECT_EQ(state.buttons[3], 0x80);
  EXPECT_EQ(state.buttons[2], 0);

  joystick.reset();
  sdl.Close();
  SDL_JoystickClose(pad);
  SDL_JoystickDetachVirtual(index);
  SDL_QuitSubSystem(SDL_INIT_JOYSTICK);
}

TEST_F(InputTest, DefaultHostReadsGamepadsFromTheDataPack) {
  std::string pad = "";
  for (u8 b : GamepadRecord(0x0101, 0x0202, 0.75f, {})) pad.push_back(char(b));
  // With a full record of 31 bytes this makes 34, which is rounded up to two records.
  pad += "cut";  // a last record cut short
  ASSERT_TRUE(tools::WriteDataPack(dir_ / "JIXData", {{"GamePads.dat", pad}}, true));
  PCPackFile pack((dir_ / "JIXData").c_str(), 1);
  PCPackFile* old = APP_gp_DataPack;
  // The default host, chosen by the null below, reads the pack through this global. Init does the
  // reading, so the old pointer can be put back right after it, before the local pack goes away.
  APP_gp_DataPack = &pack;
  INO_SetHost(nullptr);
  InputManagerPC m;
  ASSERT_TRUE(m.Init(nullptr));
  APP_gp_DataPack = old;
  ASSERT_EQ(m.GetGamepads().size(), 2u);  // the cut record counts, zero-filled
  EXPECT_EQ(m.GetGamepadScale(0x0101, 0x0202), 0.75f);
  EXPECT_EQ(m.GetGamepads()[1].uw_VendorId, 0x7563);  // "cu"
  EXPECT_EQ(m.GetGamepads()[1].uw_ProductId, 0x0074);  // "t" and a zero
  m.Shutdown();
}

}  // namespace
}  // namespace inputtest
