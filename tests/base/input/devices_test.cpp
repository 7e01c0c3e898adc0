// Device set-up, loss and the menu feed.
#include <SDL.h>

#include <set>

#include "base/input/dik.h"
#include "input_fixture.h"
#include "platform/message_box.h"

namespace inputtest {
namespace {

using Kind = plat::InputDeviceKind;
using Step = plat::ScriptedInput::Step;

// Every case installs its own ScriptedInput, so a failure scripted for one step does not carry
// into the next case. A failed open logs one line from the manager; a failed device step logs two,
// the device's own line first and then the manager's.
TEST_F(InputTest, InitFailuresAreLoggedAndRefused) {
  struct Case {
    Kind kind;
    Step step;
    std::string log;
  } cases[] = {
      {Kind::kKeyboard, Step::kOpen, "[Error] InputManagerPC::Init() - DirectInput8Create() failed (7)\n"},
      {Kind::kKeyboard, Step::kCreateDevice,
       "[Error] PCDeviceKeyboard::Init() - CreateDevice() failed [7]\n"
       "[Error] InputManagerPC::Init() - Keyboard initialization failed\n"},
      {Kind::kKeyboard, Step::kSetDataFormat,
       "[Error] PCDeviceKeyboard::Init() - SetDataFormat() failed [7]\n"
       "[Error] InputManagerPC::Init() - Keyboard initialization failed\n"},
      {Kind::kKeyboard, Step::kSetCooperativeLevel,
       "[Error] PCDeviceKeyboard::Init() - SetCooperativeLevel() failed [7]\n"
       "[Error] InputManagerPC::Init() - Keyboard initialization failed\n"},
      {Kind::kKeyboard, Step::kSetBufferSize,
       "[Error] PCDeviceKeyboard::Init() - SetProperty() failed [7]\n"
       "[Error] InputManagerPC::Init() - Keyboard initialization failed\n"},
      {Kind::kMouse, Step::kCreateDevice,
       "[Error] PCDeviceMouse::Init() - CreateDevice() failed [7]\n"
       "[Error] InputManagerPC::Init() - Mouse initialization failed\n"},
      {Kind::kMouse, Step::kSetBufferSize,
       "[Error] PCDeviceMouse::Init() - SetProperty() failed [7]\n"
       "[Error] InputManagerPC::Init() - Mouse initialization failed\n"},
  };
  for (const Case& t : cases) {
    plat::ScriptedInput input;
    input.Install();
    // The 7 comes back in the expected text, as "(7)" for the open call and "[7]" for the device
    // steps, which shows that the error code is passed through to the log.
    input.Fail(t.kind, t.step, 7);
    InputManagerPC m;
    // The log keeps growing over the cases, so only the text added after this point is compared.
    size_t before = Log().size();
    EXPECT_FALSE(m.Init(nullptr));
    EXPECT_EQ(Log().substr(before), t.log);
    EXPECT_FALSE(m.IsInitialised());
    // Shutdown() is called after a failed Init() too, and no device may stay alive, whichever step
    // failed.
    m.Shutdown();
    EXPECT_EQ(input.LiveDevices(), 0u);
  }
}

// A controller is optional, unlike the keyboard and the mouse: when one of its set-up steps fails,
// one line is logged, Init() still succeeds and the controller is not counted.
TEST_F(InputTest, AControllerThatFailsIsLeftOut) {
  struct Case {
    Step step;
    std::string log;
  } cases[] = {
      {Step::kSetDeadZone, "[Error] PCDeviceJoystick::Init() - SetProperty() failed [9]\n"},
      {Step::kGetVendorProduct, "[Error] PCDeviceJoystick::Init() - GetProperty() failed [9]\n"},
      {Step::kSetCooperativeLevel, "[Error] PCDeviceJoystick::Init() - SetCooperativeLevel() failed [9]\n"},
  };
  for (const Case& t : cases) {
    plat::ScriptedInput input;
    input.Install();
    input.AddJoystick(1, 2);
    input.Fail(Kind::kJoystick, t.step, 9);
    InputManagerPC m;
    size_t before = Log().size();
    EXPECT_TRUE(m.Init(nullptr));
    EXPECT_EQ(Log().substr(before), t.log);
    EXPECT_EQ(m.GetJoystickCount(), 0u);
    m.Shutdown();
  }
}

TEST_F(InputTest, ControllerAxesGetTheirRangeAndDeadZone) {
  input_.AddJoystick(1, 2);
  InputManagerPC m;
  ASSERT_TRUE(m.Init(nullptr));
  EXPECT_EQ(input_.DeadZone(0), 2500u);
  // The range is symmetric with 32768 at both ends, so a raw value divided by 32768 gives 1.0 at
  // full deflection; 16384 gives 0.5.
  for (u32 axis = 0; axis < plat::kJoyAxisCount; ++axis) {
    EXPECT_EQ(input_.AxisMin(0, axis), -32768);
    EXPECT_EQ(input_.AxisMax(0, axis), 32768);
  }
  m.Shutdown();
  // A range that cannot be set is logged once per axis; the controller stays.
  plat::ScriptedInput input;
  // The new script takes over from the fixture's input_ only after Shutdown(), and the same
  // manager object is then initialised a second time.
  input.Install();
  input.AddJoystick(1, 2);
  input.Fail(Kind::kJoystick, Step::kSetAxisRange, 3);
  size_t before = Log().size();
  ASSERT_TRUE(m.Init(nullptr));
  std::string line = "[Error] PCDeviceJoystick::SetRange() - SetProperty() failed [3]\n";
  std::string expected;
  // The failure does not end the loop over the axes, so the same line is expected kJoyAxisCount
  // times.
  for (u32 i = 0; i < plat::kJoyAxisCount; ++i) expected += line;
  EXPECT_EQ(Log().substr(before), expected);
  EXPECT_EQ(m.GetJoystickCount(), 1u);
  m.Shutdown();
}

// The process status checked here is 255. The 1000 is the error code handed to the host, which the
// next test reads.
TEST_F(InputTest, InitFailureStopsTheProgramWithCode1000) {
  // EXPECT_EXIT runs its statement in a child process and matches only what that child writes to
  // stderr, so the hook prints the box's caption and text there.
  plat::SetMessageBoxHook([](const char* text, const char* caption, u32) {
    fprintf(stderr, "box: %s | %s\n", caption, text);
    return plat::kIdOk;
  });
  input_.Fail(Kind::kKeyboard, Step::kOpen, 1);
  // If INO_Init() came back, the statement would end without an exit and the check would fail. The
  // bar is escaped because it is the literal separator printed by the hook, not a regex
  // alternative.
  EXPECT_EXIT(
      {
        INO_Init(nullptr);
        fprintf(stderr, "returned\n");
      },
      ::testing::ExitedWithCode(255), "box: Error detected \\| Unable to initialize the input manager");
  plat::SetMessageBoxHook(nullptr);
}

TEST_F(InputTest, ErrorCodeIsSetBeforeTheStop) {
  input_.Fail(Kind::kMouse, Step::kCreateDevice, 1);
  // The hook reads the error code at the moment the box is shown, which proves the order: code
  // first, then box, then exit. It has to print the value, since changes to host_ in the child
  // process do not reach the parent.
  plat::SetMessageBoxHook([this](const char*, const char*, u32) {
    fprintf(stderr, "code %d\n", host_.errorCode);
    return plat::kIdOk;
  });
  EXPECT_EXIT(INO_Init(nullptr), ::testing::ExitedWithCode(255), "code 1000");
  // The lambda captures this, so it must not stay installed after the test object is gone.
  plat::SetMessageBoxHook(nullptr);
}

TEST_F(InputTest, LostDevicesAreAcquiredAgain) {
  Start();
  input_.KeyDown(DIK_SPACE);
  INO_Update();
  EXPECT_TRUE(INO_IsButtonDown(0, 0));
  // Focus lost: the devices cannot be read and read as released.
  input_.SetFocus(false);
  // Space is still held in the script here; the button drops because an unreadable device counts
  // as having no key down, not because of a key-up event.
  INO_Update();
  EXPECT_FALSE(INO_IsButtonDown(0, 0));
  EXPECT_FALSE(input_.IsAcquired(Kind::kKeyboard));
  // A second poll without focus must give the same result: the failed attempt to read leaves no
  // old key state behind.
  INO_Update();
  EXPECT_FALSE(INO_IsButtonDown(0, 0));
  // Back: acquired again during polling, and new events come in.
  input_.SetFocus(true);
  // One update is enough to get both devices back. The key for the next check goes down only after
  // that, so its event reaches an acquired device.
  INO_Update();
  EXPECT_TRUE(input_.IsAcquired(Kind::kKeyboard));
  EXPECT_TRUE(input_.IsAcquired(Kind::kMouse));
  input_.KeyDown(DIK_C);
  INO_Update();
  EXPECT_TRUE(INO_IsButtonDown(0, 1));
  // A loss while focused is mended within the same poll.
  input_.LoseAll();
  input_.KeyDown(DIK_E);  // lost with the device's buffer
  INO_Update();
  EXPECT_TRUE(input_.IsAcquired(Kind::kKeyboard));
  EXPECT_FALSE(INO_IsButtonDown(0, 3));
}

// There is no edge test on this key: each of the two updates with it held takes one screenshot,
// and the update after the release takes none.
TEST_F(InputTest, PrintScreenHeldTakesScreenshots) {
  Start();
  input_.KeyDown(DIK_SYSRQ);
  INO_Update();
  INO_Update();
  input_.KeyUp(DIK_SYSRQ);
  INO_Update();
  EXPECT_EQ(host_.screenshots, 2);
}

TEST_F(InputTest, KeyNamesGoToTheLocalSettings) {
  Start();
  // The last number in the name is the key code in decimal: 17 is 0x11 (W), 57 is 0x39 (Space) and
  // 200 is 0xC8 (Up). Code 0 stands for no key and gets no entry.
  EXPECT_EQ(host_.texts["Keys/IOD_0_17"], "W");
  EXPECT_EQ(host_.texts["KeysLong/IOD_0_17"], "W");
  EXPECT_EQ(host_.texts["KeysLong/IOD_0_57"], "Space");
  EXPECT_EQ(host_.texts["Keys/IOD_0_200"], "Up");
  EXPECT_EQ(host_.texts.count("Keys/IOD_0_0"), 0u);
}

// ------------------------------------------------------------ menu feed

TEST_F(InputTest, KeysReachAnOpenMenuPage) {
  Start();
  host_.menuOpen = true;
  // Fifteen keys are tapped but only thirteen are expected at the menu: 0 and A send nothing.
  const u8 keys[] = {DIK_ESCAPE, DIK_1, DIK_9, DIK_0, DIK_BACK, DIK_RETURN, DIK_SPACE, DIK_HOME,
                     DIK_UP, DIK_LEFT, DIK_RIGHT, DIK_END, DIK_DOWN, DIK_DELETE, DIK_A};
  for (u8 k : keys) input_.Tap(k);
  INO_Update();
  std::vector<std::string> expected;
  // Each pair is a key code and a character, and one of the two is zero: digits go as characters,
  // the others as codes. The codes match the Windows virtual keys except Delete, which is sent as
  // 127 and not 46.
  const std::pair<u32, u32> sent[] = {{27, 0},  {0, '1'}, {0, '9'}, {8, 0},  {13, 0}, {32, 0}, {36, 0},
                                      {38, 0},  {37, 0},  {39, 0},  {35, 0}, {40, 0}, {127, 0}};
  // Both halves of every tap arrive although all taps fall within one update, so the menu is fed
  // from the buffered events in their order and not from the key state at the end of the frame.
  for (const auto& s : sent) {
    expected.push_back("keydown " + std::to_string(s.first) + " " + std::to_string(s.second));
    expected.push_back("keyup " + std::to_string(s.first) + " " + std::to_string(s.second));
  }
  EXPECT_EQ(host_.menuCalls, expected);
}

TEST_F(InputTest, MouseReachesAnOpenMenuPage) {
  // This has to be set before Start(), because the pointer position is sent to the menu during
  // set-up.
  host_.menuExists = true;
  Start();
  // A position packs x into the low 16 bits and y into the high 16: 240 * 65536 + 320 = 15728960.
  ASSERT_EQ(host_.menuCalls, std::vector<std::string>{"setpos 0 15728960"});  // (320, 240)
  host_.menuCalls.clear();
  host_.menuOpen = true;
  // At sensitivity 0 the pointer moves one unit per unit of motion, so 320 + 10 gives 330 below.
  Manager()->SetSensitivity(0.0f);
  auto pos = [](u32 x, u32 y) { return std::to_string(x | (y << 16)); };
  input_.MouseMove(10, 0);
  input_.MouseButton(0, true);
  input_.MouseMove(0, -300);  // clamped at the top
  input_.MouseButton(0, false);
  input_.MouseButton(2, true);  // only left and right reach the menu
  INO_Update();
  // The number after "move" tells whether the left button is held at that event: 0 before the
  // press, 1 after it. The vertical motion would end at 240 - 300 = -60 and stops at 0.
  std::vector<std::string> expected = {
      "move 0 " + pos(330, 240), "down 1 " + pos(330, 240), "move 1 " + pos(330, 0),
      "up 1 " + pos(330, 0)};
  EXPECT_EQ(host_.menuCalls, expected);
}

TEST_F(InputTest, DoubleClicksNeedQuickPressesWithoutMotion) {
  Start();
  host_.menuOpen = true;
  // Makes two right clicks with the given time and motion between them, and returns the first six
  // letters of the call made for the second press.
  auto clicks = [&](float gap, i32 motion) {
    host_.menuCalls.clear();
    // Ten seconds separate this pair from the previous one, so its first click cannot pair up with
    // an older click.
    host_.now += 10.0f;
    input_.MouseButton(1, true);
    input_.MouseButton(1, false);
    INO_Update();
    host_.now += gap;
    if (motion != 0) {
      input_.MouseMove(motion, 0);
      INO_Update();
    }
    input_.MouseButton(1, true);
    input_.MouseButton(1, false);
    INO_Update();
    // The last call is the release, so the second press is the one before it. Counting from the
    // end keeps this right when a move call was added in between.
    return host_.menuCalls[host_.menuCalls.size() - 2].substr(0, 6);
  };
  // The cases close in on both limits: 0.39 s still counts as a double click and 0.5 s does not; 5
  // units of motion are tolerated and 6 are not.
  EXPECT_EQ(clicks(0.3f, 0), "double");
  EXPECT_EQ(clicks(0.39f, 0), "double");
  EXPECT_EQ(clicks(0.5f, 0), "down 2");
  EXPECT_EQ(clicks(0.1f, 5), "double");
  EXPECT_EQ(clicks(0.1f, 6), "down 2");
}

TEST_F(InputTest, TypedCharactersInTextMode) {
  Start();
  host_.menuOpen = true;
  InputManagerPC* m = Manager();
  m->OnCharKey('A', false);  // not in text mode
  EXPECT_TRUE(host_.menuCalls.empty());
  // Text mode gives up the keyboard device, so from here typing reaches the menu only through
  // OnCharKey().
  m->SetTextMode(1);
  EXPECT_EQ(m->IsTextMode(), 1);
  EXPECT_FALSE(input_.IsAcquired(Kind::kKeyboard));
  input_.Tap(DIK_SPACE);  // the keyboard device is not read meanwhile
  INO_Update();
  EXPECT_TRUE(host_.menuCalls.empty());
  // The case of a letter is the Shift state of the key's own event, whatever
  // the keyboard holds when the event is handled.
  struct Case {
    u32 key;
    bool shift;
    bool shiftHeldNow;
    std::vector<std::string> sent;
  };
  // Letters become characters with their case taken from the event: 'A' without Shift is sent as
  // 97, 'B' with Shift as 66. Digits ignore Shift. Virtual key 46 (Delete) is sent as 127, the
  // same code as in the device feed.
  const Case cases[] = {
      {'A', false, false, {"keydown 0 97", "keyup 0 97"}},
      {'A', false, true, {"keydown 0 97", "keyup 0 97"}},
      {'B', true, false, {"keydown 0 66", "keyup 0 66"}},
      {'Z', true, true, {"keydown 0 90", "keyup 0 90"}},
      {'7', true, false, {"keydown 0 55", "keyup 0 55"}},
      {46, false, false, {"keydown 127 0", "keyup 127 0"}},
      {13, true, false, {"keydown 13 0", "keyup 13 0"}},
      {0x70, false, false, {}},  // F1: not sent
  };
  for (const Case& c : cases) {
    host_.menuCalls.clear();
    // Shift is pressed on the scripted keyboard only around the call, so that a handler looking at
    // the present key state instead of its argument would give the wrong case.
    if (c.shiftHeldNow) input_.KeyDown(DIK_LSHIFT);
    m->OnCharKey(c.key, c.shift);
    if (c.shiftHeldNow) input_.KeyUp(DIK_LSHIFT);
    EXPECT_EQ(host_.menuCalls, c.sent) << c.key << " shift " << c.shift;
  }
  m->SetTextMode(0);
  EXPECT_TRUE(input_.IsAcquired(Kind::kKeyboard));
}

// ---------------------------------------------------------- key codes

TEST(InputKeyCodes, EveryKeyOfAKeyboardHasItsOwnCode) {
  // The keys of a full-size keyboard (ISO and ANSI) and its common extras.
  std::set<int> keyboard;
  // The range runs over SDL's scancode numbers, from A through the keypad period; the extras are
  // listed one by one because they lie further up among scancodes that need no code.
  for (int sc = SDL_SCANCODE_A; sc <= SDL_SCANCODE_KP_PERIOD; ++sc) keyboard.insert(sc);
  for (int sc : {SDL_SCANCODE_NONUSBACKSLASH, SDL_SCANCODE_APPLICATION, SDL_SCANCODE_F13,
                 SDL_SCANCODE_F24, SDL_SCANCODE_KP_EQUALS, SDL_SCANCODE_INTERNATIONAL1,
                 SDL_SCANCODE_INTERNATIONAL3, SDL_SCANCODE_LANG1, SDL_SCANCODE_LANG2,
                 SDL_SCANCODE_MUTE, SDL_SCANCODE_VOLUMEUP, SDL_SCANCODE_VOLUMEDOWN,
                 SDL_SCANCODE_AUDIOPLAY, SDL_SCANCODE_AUDIONEXT, SDL_SCANCODE_SLEEP,
                 // Japanese, Brazilian and multimedia keyboards.
                 SDL_SCANCODE_INTERNATIONAL2, SDL_SCANCODE_INTERNATIONAL4, SDL_SCANCODE_INTERNATIONAL5,
                 SDL_SCANCODE_KP_COMMA, SDL_SCANCODE_AUDIOPREV, SDL_SCANCODE_AUDIOSTOP,
                 SDL_SCANCODE_CALCULATOR, SDL_SCANCODE_MAIL, SDL_SCANCODE_COMPUTER, SDL_SCANCODE_MEDIASELECT,
                 SDL_SCANCODE_AC_HOME, SDL_SCANCODE_AC_SEARCH, SDL_SCANCODE_AC_BOOKMARKS,
                 SDL_SCANCODE_AC_REFRESH, SDL_SCANCODE_AC_FORWARD, SDL_SCANCODE_AC_BACK, SDL_SCANCODE_POWER}) {
    keyboard.insert(sc);
  }
  // The same keys under the other names that SDL gives them on some systems.
  const std::pair<SDL_Scancode, SDL_Scancode> sameKey[] = {
      {SDL_SCANCODE_NONUSHASH, SDL_SCANCODE_BACKSLASH}, {SDL_SCANCODE_AUDIOMUTE, SDL_SCANCODE_MUTE},
      {SDL_SCANCODE_WWW, SDL_SCANCODE_AC_HOME},         {SDL_SCANCODE_MENU, SDL_SCANCODE_APPLICATION},
      {SDL_SCANCODE_STOP, SDL_SCANCODE_AC_STOP},
  };
  for (const auto& [other, key] : sameKey) {
    // Two scancodes without a code would both give 0 and compare equal, so zero is ruled out
    // first.
    EXPECT_NE(plat::ScancodeToKeyCode(other), 0) << SDL_GetScancodeName(other);
    EXPECT_EQ(plat::ScancodeToKeyCode(other), plat::ScancodeToKeyCode(key)) << SDL_GetScancodeName(other);
  }
  for (int sc = SDL_SCANCODE_LCTRL; sc <= SDL_SCANCODE_RGUI; ++sc) keyboard.insert(sc);
  std::set<u8> codes;
  for (int sc : keyboard) {
    u8 code = plat::ScancodeToKeyCode(sc);
    EXPECT_NE(code, 0) << SDL_GetScancodeName(SDL_Scancode(sc));
    // Two scancodes share a code only when they are the same key.
    if (sc != SDL_SCANCODE_NONUSHASH) {
      // insert() reports false for a code that is already in the set, which catches two different
      // keys mapped to one code.
      EXPECT_TRUE(codes.insert(code).second) << SDL_GetScancodeName(SDL_Scancode(sc));
    }
    // The way back is compared by code and not by scancode, because a shared code can return only
    // one of its scancodes: NONUSHASH may come back as BACKSLASH.
    EXPECT_EQ(plat::ScancodeToKeyCode(plat::KeyCodeToScancode(code)), code);
  }
  // Unknown, negative and one-past-the-end scancodes must all give 0 instead of reading outside a
  // table.
  EXPECT_EQ(plat::ScancodeToKeyCode(SDL_SCANCODE_UNKNOWN), 0);
  EXPECT_EQ(plat::ScancodeToKeyCode(-1), 0);
  EXPECT_EQ(plat::ScancodeToKeyCode(SDL_NUM_SCANCODES), 0);
}

TEST(InputKeyCodes, CodesOfTheDefaultBindings) {
  // The codes are written as numbers, not DIK names, so that a changed constant cannot hide a
  // changed mapping. Extended keys carry the high bit: keypad Enter is 0x9C, which is 0x1C + 0x80.
  const std::pair<SDL_Scancode, u8> table[] = {
      {SDL_SCANCODE_ESCAPE, 0x01},   {SDL_SCANCODE_BACKSPACE, 0x0E}, {SDL_SCANCODE_Q, 0x10},
      {SDL_SCANCODE_W, 0x11},        {SDL_SCANCODE_E, 0x12},         {SDL_SCANCODE_R, 0x13},
      {SDL_SCANCODE_A, 0x1E},        {SDL_SCANCODE_S, 0x1F},         {SDL_SCANCODE_D, 0x20},
      {SDL_SCANCODE_F, 0x21},        {SDL_SCANCODE_LSHIFT, 0x2A},    {SDL_SCANCODE_X, 0x2D},
      {SDL_SCANCODE_C, 0x2E},        {SDL_SCANCODE_RSHIFT, 0x36},    {SDL_SCANCODE_SPACE, 0x39},
      {SDL_SCANCODE_KP_1, 0x4F},     {SDL_SCANCODE_KP_0, 0x52},      {SDL_SCANCODE_KP_PERIOD, 0x53},
      {SDL_SCANCODE_RCTRL, 0x9D},    {SDL_SCANCODE_PRINTSCREEN, 0xB7}, {SDL_SCANCODE_UP, 0xC8},
      {SDL_SCANCODE_LEFT, 0xCB},     {SDL_SCANCODE_RIGHT, 0xCD},     {SDL_SCANCODE_END, 0xCF},
      {SDL_SCANCODE_DOWN, 0xD0},     {SDL_SCANCODE_DELETE, 0xD3},    {SDL_SCANCODE_KP_ENTER, 0x9C},
      {SDL_SCANCODE_KP_DIVIDE, 0xB5}, {SDL_SCANCODE_RALT, 0xB8},     {SDL_SCANCODE_PAUSE, 0xC5},
  };
  for (const auto& [sc, code] : table) {
    EXPECT_EQ(plat::ScancodeToKeyCode(sc), code) << SDL_GetScancodeName(sc);
  }
}

}  // namespace
}  // namespace inputtest
