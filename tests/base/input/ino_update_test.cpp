// Scripted frames turned into buttons, sticks and control words.
#include "base/input/dik.h"
#include "base/math/math.h"
#include "input_fixture.h"

namespace inputtest {
namespace {

// The vector starts at 9 in every component, so a call that left one unwritten would show up in
// the checks instead of passing as zero.
MATH_tdst_Vector Stick(int stick, int player = 0) {
  MATH_tdst_Vector v{9.0f, 9.0f, 9.0f};
  INO_GetStick(player, &v, stick);
  return v;
}

// A scripted key stays down until KeyUp(), so each INO_Update() here is one frame over the same
// held keys. Pressed and released are edges between two frames; down is the present state.
TEST_F(InputTest, KeysBecomeButtonsFrameByFrame) {
  Start();
  // Frame 1: Space (action 0, bit 0) and Q (action 4, bit 6) go down.
  input_.KeyDown(DIK_SPACE);
  input_.KeyDown(DIK_Q);
  INO_Update();
  EXPECT_EQ(INO_gul_Buttons, (1u << 0) | (1u << 6));
  EXPECT_TRUE(INO_IsButtonPressed(0, 0));
  EXPECT_TRUE(INO_IsButtonDown(0, 6));
  // Frame 2: both held, no edge.
  INO_Update();
  // Space was already down in the previous frame, so there is no edge although the button is still
  // down.
  EXPECT_FALSE(INO_IsButtonPressed(0, 0));
  EXPECT_TRUE(INO_IsButtonDown(0, 0));
  // Frame 3: Space up.
  input_.KeyUp(DIK_SPACE);
  INO_Update();
  EXPECT_TRUE(INO_IsButtonReleased(0, 0));
  EXPECT_FALSE(INO_IsButtonDown(0, 0));
  EXPECT_TRUE(INO_IsButtonDown(0, 6));
  // Another player never has buttons.
  EXPECT_EQ(INO_IsButtonDown(1, 6), 0);
  EXPECT_EQ(INO_IsButtonPressed(1, 6), 0);
  // The result is the masked bit and not 0 or 1: 38 wraps to bit 6 and gives 64. Compare it with
  // zero, not with 1.
  EXPECT_EQ(INO_IsButtonDown(0, 6 + 32), int(1u << 6));  // the bit number wraps at 32
}

TEST_F(InputTest, EveryButtonActionHasItsBit) {
  Start();
  InputManagerPC* m = Manager();
  // Bind actions 0-15 (2 aside) to keys 0x60 + action, alone.
  for (u8 a = 0; a < 16; ++a) {
    // All three binding slots are emptied, so that no default key can press a second action during
    // the test.
    for (u8 s = 0; s < 3; ++s) m->ClearBinding(s, a);
  }
  // Only actions 4 to 7 change places: 4 and 5 go to bits 6 and 7, while 6 and 7 go to bits 4 and
  // 5.
  const u8 bitOf[16] = {0, 1, 2, 3, 6, 7, 4, 5, 8, 9, 10, 11, 12, 13, 14, 15};
  for (u8 a = 0; a < 16; ++a) {
    // Action 2 stays down for a while after its key is released, which would spoil the exact
    // comparison of the next round; it has a test of its own.
    if (a == 2) continue;
    m->SetBinding(0, a, INO_kKeyboard, u8(0x60 + a));
    input_.KeyDown(u8(0x60 + a));
    INO_Update();
    EXPECT_EQ(INO_gul_Buttons, 1u << bitOf[a]) << "action " << int(a);
    input_.KeyUp(u8(0x60 + a));
    INO_Update();
  }
}

TEST_F(InputTest, MovementKeysGiveStickZero) {
  Start();
  // Each direction adds 1 to or takes 1 from its axis. Diagonals are not shortened to unit length,
  // so W with A gives (-1, 1); A with D cancels to 0, and the walk key multiplies the result by
  // 0.4.
  struct Case {
    std::vector<u8> keys;
    float x, y;
  } cases[] = {
      {{DIK_W}, 0.0f, 1.0f},
      {{DIK_W, DIK_A}, -1.0f, 1.0f},
      {{DIK_W, DIK_A, DIK_LSHIFT}, -0.4f, 0.4f},
      {{DIK_S, DIK_D}, 1.0f, -1.0f},
      {{DIK_A, DIK_D}, 0.0f, 0.0f},
      {{0xCB /* Left */, DIK_A}, -1.0f, 0.0f},  // two keys of one action do not add up
  };
  for (const Case& t : cases) {
    for (u8 k : t.keys) input_.KeyDown(k);
    INO_Update();
    MATH_tdst_Vector v = Stick(0);
    EXPECT_FLOAT_EQ(v.x, t.x);
    EXPECT_FLOAT_EQ(v.y, t.y);
    EXPECT_EQ(v.z, 0.0f);
    // The keys are released and polled once more, so that the next case starts from a centred
    // stick.
    for (u8 k : t.keys) input_.KeyUp(k);
    INO_Update();
  }
  EXPECT_EQ(Stick(0, 1).x, 0.0f);  // player 1
}

TEST_F(InputTest, WalkKeyScalesStickZeroUntilReleased) {
  Start();
  input_.KeyDown(DIK_D);
  input_.KeyDown(DIK_LSHIFT);
  INO_Update();
  EXPECT_FLOAT_EQ(Stick(0).x, 0.4f);
  INO_Update();  // held: still walking
  EXPECT_FLOAT_EQ(Stick(0).x, 0.4f);
  input_.KeyUp(DIK_LSHIFT);
  INO_Update();
  EXPECT_FLOAT_EQ(Stick(0).x, 1.0f);
  // A shift key that is not bound to walking does not walk.
  input_.KeyDown(DIK_RSHIFT);
  INO_Update();
  EXPECT_FLOAT_EQ(Stick(0).x, 1.0f);
}

// Each axis has two channels, one per direction: 32 reads x towards minus and 33 towards plus, and
// the side not in use reads 0. The raw 32768 is divided by 32768 and gives 1.0.
TEST_F(InputTest, ControllerFullRightReadsOneOnChannel33) {
  input_.AddJoystick(0x1111, 0x2222);
  Start();
  InputManagerPC* m = Manager();
  auto* pad = static_cast<PCDeviceJoystick*>(m->GetDevice(INO_kFirstJoystick));
  ASSERT_NE(pad, nullptr);
  input_.JoyAxis(0, 0, 32768);
  INO_Update();
  EXPECT_EQ(pad->GetValue(33), 1.0f);
  EXPECT_EQ(pad->GetValue(32), 0.0f);
  // The scale is applied when the value is read, so GetValue() changes without another update.
  pad->m_fScale = 0.5f;
  EXPECT_EQ(pad->GetValue(33), 0.5f);
  // Bound to action 38 it drives stick 0 (and is clamped to 1).
  pad->m_fScale = 1.0f;
  // Slot 2 is used, so the keys bound to these actions in the other slots are left as they were.
  m->SetBinding(2, 38, INO_kFirstJoystick, 33);
  m->SetBinding(2, 39, INO_kFirstJoystick, 35);  // Y towards plus
  input_.JoyAxis(0, 1, 16384);
  INO_Update();
  MATH_tdst_Vector v = Stick(0);
  EXPECT_FLOAT_EQ(v.x, 1.0f);
  EXPECT_FLOAT_EQ(v.y, 0.5f);
}

TEST_F(InputTest, ControllerChannelValues) {
  input_.AddJoystick(1, 1);
  Start();
  auto* pad = static_cast<PCDeviceJoystick*>(Manager()->GetDevice(INO_kFirstJoystick));
  pad->m_fScale = 2.0f;  // applies to channels 32-35 only
  input_.JoyAxis(0, 0, -8192);  // x
  input_.JoyAxis(0, 1, 8192);   // y
  input_.JoyAxis(0, 2, -8192);  // z
  input_.JoyAxis(0, 3, 16384);  // rx
  input_.JoyAxis(0, 6, -32768); // slider 0
  input_.JoyButton(0, 31, true);
  INO_Update();
  // Axis n reads on channels 32 + 2n (minus) and 33 + 2n (plus), so axis 3 is on 38 and 39. X at
  // -8192 gives 0.25 and doubles to 0.5 on channel 32, while z at the same raw value stays at 0.25
  // on channel 36. Channels past the last one read 0.
  struct Case {
    u8 channel;
    float value;
  } axes[] = {{31, 1.0f}, {30, 0.0f}, {32, 0.5f}, {33, 0.0f}, {34, 0.0f}, {35, 0.5f},
              {36, 0.25f}, {37, 0.0f}, {38, 0.0f}, {39, 0.5f}, {44, 1.0f}, {45, 0.0f},
              {52, 0.0f},  {255, 0.0f}};
  for (const Case& t : axes) EXPECT_FLOAT_EQ(pad->GetValue(t.channel), t.value) << int(t.channel);

  // The hat: up, down, left, right by angle.
  struct Hat {
    u32 angle;
    bool up, down, left, right;
  } hats[] = {
      {0xFFFFFFFFu, false, false, false, false}, {0, true, false, false, false},
      {4500, true, false, false, true},          {9000, false, false, false, true},
      {13500, false, true, false, true},         {18000, false, true, false, false},
      {22500, false, true, true, false},         {27000, false, false, true, false},
      {31500, true, false, true, false},         {5500, false, false, false, true},
      {0x0000FFFFu, false, false, false, false},
  };
  for (const Hat& h : hats) {
    input_.JoyHat(0, h.angle);
    INO_Update();
    EXPECT_EQ(pad->GetValue(48), h.up ? 1.0f : 0.0f) << h.angle;
    EXPECT_EQ(pad->GetValue(49), h.down ? 1.0f : 0.0f) << h.angle;
    EXPECT_EQ(pad->GetValue(50), h.left ? 1.0f : 0.0f) << h.angle;
    EXPECT_EQ(pad->GetValue(51), h.right ? 1.0f : 0.0f) << h.angle;
  }
}

TEST_F(InputTest, MouseDrivesStickOneAndItsChannels) {
  Start();
  InputManagerPC* m = Manager();
  m->SetSensitivity(0.5f);
  // The two moves are summed within the frame, 30 + 20 = 50 and -5 - 5 = -10, before the scaling
  // is applied.
  input_.MouseMove(30, -5);
  input_.MouseMove(20, -5);
  input_.MouseWheel(-120);
  INO_Update();
  // x: 50 / 50 * (9 * 0.5 + 1); y: -10 / 20 * 1.5
  EXPECT_FLOAT_EQ(m->GetMouseX(), 5.5f);
  EXPECT_FLOAT_EQ(m->GetMouseY(), -0.75f);
  MATH_tdst_Vector v = Stick(1);
  // The stick has the opposite sign of the mouse value on both axes.
  EXPECT_FLOAT_EQ(v.x, -5.5f);  // not clamped
  EXPECT_FLOAT_EQ(v.y, 0.75f);
  PCDevice* mouse = m->GetDevice(INO_kMouse);
  // Wheel motion towards minus reads on channel 9 and leaves channel 8 at 0.
  EXPECT_EQ(mouse->GetValue(9), 1.0f);
  EXPECT_EQ(mouse->GetValue(8), 0.0f);
  INO_Update();  // deltas are per frame
  EXPECT_EQ(m->GetMouseX(), 0.0f);
  EXPECT_EQ(mouse->GetValue(9), 0.0f);
  EXPECT_FLOAT_EQ(m->GetMouseSpeed(), 1.5f);
}

TEST_F(InputTest, EnableMaskGatesButtonsAndSticks) {
  Start();
  input_.KeyDown(DIK_SPACE);
  input_.KeyDown(DIK_W);
  // Bit 0 gates the button of action 0, and bit 24 gates the movement that W gives to stick 0.
  INO_gul_EnableMask = ~(1u << 0) & ~(1u << 24);
  INO_Update();
  EXPECT_FALSE(INO_IsButtonDown(0, 0));
  EXPECT_EQ(Stick(0).y, 0.0f);
  // The mask is a global that outlasts this test, so it is set back to all ones. The held keys
  // show again on the next update without a new press.
  INO_gul_EnableMask = 0xFFFFFFFFu;
  INO_Update();
  EXPECT_TRUE(INO_IsButtonDown(0, 0));
  EXPECT_EQ(Stick(0).y, 1.0f);
  EXPECT_EQ(Stick(2).y, 0.0f);  // there are two sticks
}

// A press opens a window of half a second, and the button stays down until the window ends even if
// the mouse button is released earlier. Times are relative to base: the first press at 20.0 covers
// frames up to and including 20.5.
TEST_F(InputTest, ActionTwoIsHeldForHalfASecond) {
  Start();
  const float base = host_.now;
  auto frame = [&](float t) {
    host_.now = base + t;
    INO_Update();
    return INO_IsButtonDown(0, 2) != 0;
  };
  INO_Update();  // a frame with nothing
  // A tap: pressed and released in the first frame.
  input_.MouseButton(0, true);
  EXPECT_TRUE(frame(20.0f));
  input_.MouseButton(0, false);
  EXPECT_TRUE(frame(20.2f));
  EXPECT_TRUE(frame(20.5f));   // the window is inclusive
  input_.MouseButton(0, true);
  EXPECT_FALSE(frame(20.6f));  // released inside: one frame clear, though down again
  // This window runs to 21.2. The button is still held at 21.3, so the next one opens there and
  // runs to 21.8, and the one after opens at 22.0 and runs to 22.5.
  EXPECT_TRUE(frame(20.7f));   // a new window
  // Held: a new window starts each time one ends.
  EXPECT_TRUE(frame(21.3f));
  EXPECT_TRUE(frame(21.31f));
  EXPECT_TRUE(frame(22.0f));
  input_.MouseButton(0, false);
  EXPECT_TRUE(frame(22.1f));
  // The release at 22.1 fell inside the last window, so nothing opens a new one when it has run
  // out at 22.5.
  EXPECT_FALSE(frame(22.6f));
  EXPECT_FALSE(frame(22.7f));
}

TEST_F(InputTest, PausePressThenTenQuietFrames) {
  Start();
  input_.KeyDown(DIK_SPACE);
  INO_Update();
  // The request replaces the next frame's buttons: bit 9 stands alone although Space is held.
  INO_RequestPausePress();
  INO_Update();
  EXPECT_EQ(INO_gul_Buttons, 1u << 9);
  EXPECT_TRUE(INO_IsButtonPressed(0, 9));
  // The previous word is held at 0 as well, so no press or release edge appears during these ten
  // frames. The eleventh update reads the devices normally again.
  for (int i = 0; i < 10; ++i) {
    INO_Update();
    EXPECT_EQ(INO_gul_Buttons, 0u) << i;
    EXPECT_EQ(INO_gul_PrevButtons, 0u) << i;
  }
  INO_Update();
  EXPECT_EQ(INO_gul_Buttons, 1u);  // space is still held
}

TEST_F(InputTest, MenuHoldingTheInputClearsButtonsButNotSticks) {
  Start();
  input_.KeyDown(DIK_SPACE);
  input_.KeyDown(DIK_W);
  // The lock acts on the finished button word only. An open menu page, in the next test, blocks
  // the device values themselves, so sticks and action values are zero there too.
  host_.inputLocked = true;
  INO_Update();
  EXPECT_EQ(INO_gul_Buttons, 0u);
  EXPECT_EQ(Stick(0).y, 1.0f);
}

TEST_F(InputTest, OpenMenuPageHidesAllDeviceStateFromTheGame) {
  Start();
  host_.menuOpen = true;
  input_.KeyDown(DIK_SPACE);
  input_.KeyDown(DIK_W);
  input_.MouseMove(10, 0);
  INO_Update();
  EXPECT_EQ(INO_gul_Buttons, 0u);
  EXPECT_EQ(Stick(0).y, 0.0f);
  EXPECT_EQ(Manager()->GetActionValue(0), 0.0f);
  EXPECT_EQ(Manager()->GetMouseX(), 0.0f);
}

TEST_F(InputTest, FlushForgetsEverything) {
  Start();
  input_.KeyDown(DIK_SPACE);
  INO_Update();
  // Space is still held and no update follows, so the zeros come from the flush itself, which
  // clears both button words and the action values at once.
  INO_Flush();
  EXPECT_EQ(INO_gul_Buttons, 0u);
  EXPECT_EQ(INO_gul_PrevButtons, 0u);
  EXPECT_EQ(Manager()->GetActionValue(0), 0.0f);
}

TEST_F(InputTest, ScriptWords) {
  EXPECT_EQ(INO_gul_ScriptWord1, 1u);
  EXPECT_EQ(INO_gul_ScriptWord2, 1u);
  INO_SetMask1(5);
  INO_SetMask2(7);
  INO_SetMessageFlag(3);
  EXPECT_EQ(INO_GetMask1(), 5);
  EXPECT_EQ(INO_gul_ScriptWord2, 7u);
  EXPECT_EQ(INO_gi_MessageFlag, 3);
  // These words are globals, so the values that the test expected at its start are put back for
  // the tests after it.
  INO_SetMask1(1);
  INO_SetMask2(1);
  INO_SetMessageFlag(0);
}

TEST_F(InputTest, InitSetsDefaultsAndTheEnableMask) {
  INO_Init(nullptr);
  EXPECT_EQ(INO_gul_EnableMask, 0xFFFFFFFFu);
  u8 d, c;
  EXPECT_TRUE(Manager()->GetBinding(0, 0, &d, &c));
  // Closing drops the bindings and releases the devices, yet the manager object can still be
  // queried and reports the action as unbound.
  INO_Close();
  EXPECT_FALSE(Manager()->GetBinding(0, 0, &d, &c));
  EXPECT_EQ(input_.LiveDevices(), 0u);
}

}  // namespace
}  // namespace inputtest
