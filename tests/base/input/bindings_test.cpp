/*
 * Checks the binding table of InputManagerPC: 46 actions with 3 slots each, where an entry is a
 * device and a channel, and a channel bound anew leaves its old place. The table is filled from
 * defaults, gamepad records or saved chunks and read back through GetBinding and FindBinding.
 * Capture tests change the simulated input, call INO_Update so that the manager sees it, and then
 * ask GetCapture. Tests with a manager of their own set up host data and controllers before Init,
 * which reads them; the others call Start and use the fixture's manager.
 */
#include <cstring>
#include <map>
#include <functional>
#include <tuple>

#include "base/input/dik.h"
#include "frontend/profile/memory_buffer.h"
#include "input_fixture.h"

namespace inputtest {
namespace {

using Binding = std::pair<u8, u8>;  // device, channel
constexpr u8 K = INO_kKeyboard;
constexpr u8 M = INO_kMouse;
// Controllers are numbered from here in the order they were added, so J + 1 is the second one.
constexpr u8 J = INO_kFirstJoystick;

// The default table in region EMEA with a 3-button mouse and one known
// gamepad whose record byte n holds channel n.
std::map<std::pair<int, int>, Binding> ExpectedDefaults(bool threeButtons, bool pad) {
  // The key is {action, slot}. Slots 0 and 1 hold keys and mouse channels, and slot 2 is left to
  // the gamepad.
  std::map<std::pair<int, int>, Binding> e = {
      {{0, 0}, {K, 0x39}}, {{0, 1}, {K, 0x9D}}, {{1, 0}, {K, 0x2E}}, {{1, 1}, {K, 0x4F}},
      {{2, 0}, {M, 0}},    {{3, 0}, {K, 0x12}}, {{4, 0}, {K, 0x10}}, {{4, 1}, {K, 0xCF}},
      {{5, 0}, {K, 0x21}}, {{5, 1}, {K, 0xD3}}, {{6, 0}, {K, 0x13}}, {{6, 1}, {K, 0x36}},
      {{7, 0}, {M, 1}},    {{9, 0}, {K, 0x01}}, {{10, 0}, {K, 0x2D}},
      {{37, 0}, {K, 0x1E}}, {{37, 1}, {K, 0xCB}}, {{38, 0}, {K, 0x20}}, {{38, 1}, {K, 0xCD}},
      {{39, 0}, {K, 0x11}}, {{39, 1}, {K, 0xC8}}, {{40, 0}, {K, 0x1F}}, {{40, 1}, {K, 0xD0}},
      {{45, 0}, {K, 0x2A}}, {{45, 1}, {K, 0x53}},
  };
  // Mouse channel 2 is the third button. A mouse without it gets a key for action 3 instead.
  e[{3, 1}] = threeButtons ? Binding{M, 2} : Binding{K, 0x52};
  if (pad) {
    // Each pair is {action, record byte}. Since byte n holds channel n in these tests, {39, 23}
    // means that action 39 gets channel 23.
    const int padActions[][2] = {{0, 8},   {1, 9},   {2, 10},  {3, 11},  {4, 12},  {5, 13},
                                 {6, 14},  {7, 15},  {9, 18},  {12, 19}, {13, 20}, {14, 21},
                                 {15, 22}, {39, 23}, {38, 24}, {40, 25}, {37, 26}, {43, 27},
                                 {42, 28}, {44, 29}, {41, 30}};
    for (const auto& a : padActions) e[{a[0], 2}] = {J, u8(a[1])};
  }
  return e;
}

std::vector<u8> PadFileWithChannelsAtTheirOffsets(u16 vendor, u16 product) {
  // Giving each byte its own offset as the channel makes a default read from the wrong byte show
  // up as a wrong channel. Offset 8 is the first byte after the two ids and the scale.
  std::map<int, u8> channels;
  for (int offset = 8; offset <= 30; ++offset) channels[offset] = u8(offset);
  channels[16] = 40;  // bytes 16 and 17 are read but bind nothing
  channels[17] = 41;
  return GamepadRecord(vendor, product, 1.0f, channels);
}

// Goes through all 138 entries, so a binding that should not exist fails as well as one that is
// missing or wrong.
void ExpectTable(InputManagerPC* m, const std::map<std::pair<int, int>, Binding>& expected) {
  for (int action = 0; action < 46; ++action) {
    for (int slot = 0; slot < 3; ++slot) {
      // Filled with a value that no expected entry uses, so an output left unwritten is noticed.
      u8 device = 0xAA, channel = 0xAA;
      bool bound = m->GetBinding(u8(slot), u8(action), &device, &channel);
      auto it = expected.find({action, slot});
      if (it == expected.end()) {
        EXPECT_FALSE(bound) << "action " << action << " slot " << slot;
      } else {
        ASSERT_TRUE(bound) << "action " << action << " slot " << slot;
        EXPECT_EQ(device, it->second.first) << "action " << action << " slot " << slot;
        EXPECT_EQ(channel, it->second.second) << "action " << action << " slot " << slot;
      }
    }
  }
}

TEST_F(InputTest, EveryDefaultBindingWithAKnownGamepad) {
  host_.hasGamepadFile = true;
  host_.gamepadFile = PadFileWithChannelsAtTheirOffsets(0x045E, 0x028E);
  // With the unknown model in front, the known one becomes the second controller, and the test
  // shows that defaults go to the matching device rather than to the first.
  input_.AddJoystick(0x1234, 0x0001);  // unknown model first
  input_.AddJoystick(0x045E, 0x028E);
  InputManagerPC m;
  ASSERT_TRUE(m.Init(nullptr));
  m.SetDefaults();
  auto expected = ExpectedDefaults(true, true);
  for (auto& [key, binding] : expected) {
    if (binding.first == J) binding.first = J + 1;  // the second controller
  }
  ExpectTable(&m, expected);
  EXPECT_FLOAT_EQ(m.GetSensitivity(), 0.44f);
  // Setting the defaults does not itself count as a change to be saved.
  EXPECT_FALSE(m.HasChanged());
}

TEST_F(InputTest, DefaultsWithATwoButtonMouseAndNoGamepad) {
  input_.SetMouseButtons(2);
  InputManagerPC m;
  ASSERT_TRUE(m.Init(nullptr));
  m.SetDefaults();
  ExpectTable(&m, ExpectedDefaults(false, false));
}

// The gamepad is known and attached, yet slot 2 stays empty in this region for defaults and for
// SetBinding alike.
TEST_F(InputTest, RegionNaRefusesSlotTwoAndGivesNoGamepadDefaults) {
  host_.regionNA = true;
  host_.hasGamepadFile = true;
  host_.gamepadFile = PadFileWithChannelsAtTheirOffsets(0x045E, 0x028E);
  input_.AddJoystick(0x045E, 0x028E);
  InputManagerPC m;
  ASSERT_TRUE(m.Init(nullptr));
  m.SetDefaults();
  ExpectTable(&m, ExpectedDefaults(true, false));
  m.SetBinding(2, 20, K, 0x22);
  u8 d, c;
  EXPECT_FALSE(m.GetBinding(2, 20, &d, &c));
  // The same key is accepted in slot 1, so it was the slot that was refused above and not the key.
  m.SetBinding(1, 20, K, 0x22);
  EXPECT_TRUE(m.GetBinding(1, 20, &d, &c));
}

TEST_F(InputTest, BindingAChannelInUseMovesItThere) {
  Start();
  InputManagerPC* m = Manager();
  m->SetBinding(0, 20, K, DIK_SPACE);  // space was action 0 slot 0
  u8 d, c, a, s;
  EXPECT_FALSE(m->GetBinding(0, 0, &d, &c));
  // Mind the order of arguments: GetBinding takes slot before action, while FindBinding gives back
  // action before slot.
  ASSERT_TRUE(m->FindBinding(K, DIK_SPACE, &a, &s));
  EXPECT_EQ(a, 20);
  EXPECT_EQ(s, 0);
  // The move crosses slots too: the button goes from action 2 slot 0 to action 21 slot 1.
  m->SetBinding(1, 21, M, 0);  // mouse button 0 leaves action 2
  EXPECT_FALSE(m->GetBinding(0, 2, &d, &c));
  ASSERT_TRUE(m->GetBinding(1, 21, &d, &c));
  EXPECT_EQ(d, M);
  EXPECT_EQ(c, 0);
  m->ClearBinding(1, 21);
  EXPECT_FALSE(m->GetBinding(1, 21, &d, &c));
}

TEST_F(InputTest, BindingsOutsideADevicesChannelsAreRefused) {
  input_.AddJoystick(1, 2);
  Start();
  InputManagerPC* m = Manager();
  // The cases sit on both sides of the limits: mouse channels end at 9, controller channels at 51,
  // slots at 2 and actions at 45. Key 255 is refused while 0xFE is stored, and device J + 1 is
  // refused because one controller is attached.
  struct Case {
    u8 slot, action, device, channel;
    bool stored;
  } cases[] = {
      {0, 20, M, 9, true},     {0, 21, M, 10, false},    {0, 22, J, 51, true},
      {0, 23, J, 52, false},   {0, 24, J + 1, 0, false}, {0, 25, K, 255, false},
      {3, 26, K, 0x22, false}, {0, 46, K, 0x23, false},  {0, 27, K, 0xFE, true},
  };
  for (const Case& t : cases) {
    m->SetBinding(t.slot, t.action, t.device, t.channel);
    u8 d = 0, c = 0;
    bool bound = m->GetBinding(t.slot, t.action, &d, &c) && d == t.device && c == t.channel;
    EXPECT_EQ(bound, t.stored) << int(t.action) << " " << int(t.device) << "/" << int(t.channel);
  }
}

// Until Init has run, SetBinding stores nothing and the readings are zero.
TEST_F(InputTest, NothingIsBoundOrReadBeforeInitialisation) {
  InputManagerPC m;
  m.SetBinding(0, 20, K, 0x22);
  u8 d, c;
  EXPECT_FALSE(m.GetBinding(0, 20, &d, &c));
  EXPECT_EQ(m.GetActionValue(0), 0.0f);
  EXPECT_EQ(m.GetMouseX(), 0.0f);
  EXPECT_EQ(m.GetMouseY(), 0.0f);
}

TEST_F(InputTest, OppositeActionsAndChannels) {
  input_.AddJoystick(1, 2);
  Start();
  InputManagerPC* m = Manager();
  // Each pair is tried in both directions, so the relation has to be symmetric.
  const u8 pairs[][2] = {{12, 14}, {13, 15}, {37, 38}, {39, 40}, {41, 42}, {43, 44}};
  for (const auto& p : pairs) {
    u8 out = 0;
    ASSERT_TRUE(m->GetOppositeAction(p[0], &out));
    EXPECT_EQ(out, p[1]);
    ASSERT_TRUE(m->GetOppositeAction(p[1], &out));
    EXPECT_EQ(out, p[0]);
  }
  u8 out = 0;
  EXPECT_FALSE(m->GetOppositeAction(0, &out));
  EXPECT_FALSE(m->GetOppositeChannel(K, DIK_A, &out));
  // Opposite channels are neighbours, the even one first: wheel 8 and 9, axis 32 and 33, hat 50
  // and 51. Keys, mouse button 0 and controller channel 31 have no opposite, and neither has any
  // channel of a controller that is not attached.
  ASSERT_TRUE(m->GetOppositeChannel(M, 8, &out));
  EXPECT_EQ(out, 9);
  EXPECT_FALSE(m->GetOppositeChannel(M, 0, &out));
  ASSERT_TRUE(m->GetOppositeChannel(J, 32, &out));
  EXPECT_EQ(out, 33);
  ASSERT_TRUE(m->GetOppositeChannel(J, 51, &out));
  EXPECT_EQ(out, 50);
  EXPECT_FALSE(m->GetOppositeChannel(J, 31, &out));
  EXPECT_FALSE(m->GetOppositeChannel(J + 1, 32, &out));
}

TEST_F(InputTest, SavedStateRestoresTableAndSensitivity) {
  Start();
  InputManagerPC* m = Manager();
  m->SaveState();
  EXPECT_FALSE(m->HasChanged());
  m->SetSensitivity(0.9f);
  EXPECT_TRUE(m->HasChanged());
  // HasChanged compares values with the saved state, so going back to the saved sensitivity counts
  // as unchanged.
  m->SetSensitivity(0.44f);
  EXPECT_FALSE(m->HasChanged());
  // W is the default of action 39 slot 0, so this takes it away from there, and RestoreState has
  // to bring it back.
  m->SetBinding(0, 30, K, DIK_W);
  EXPECT_TRUE(m->HasChanged());
  m->RestoreState();
  EXPECT_FALSE(m->HasChanged());
  u8 d, c;
  ASSERT_TRUE(m->GetBinding(0, 39, &d, &c));
  EXPECT_EQ(c, DIK_W);
  // Sensitivity is clamped to the range 0 to 1.
  m->SetSensitivity(1.5f);
  EXPECT_EQ(m->GetSensitivity(), 1.0f);
  m->SetSensitivity(-0.5f);
  EXPECT_EQ(m->GetSensitivity(), 0.0f);
}

// ------------------------------------------------------------ capture

TEST_F(InputTest, CaptureTakesAKeyOnItsRelease) {
  Start();
  InputManagerPC* m = Manager();
  u8 d = 0xAA, c = 0xAA;
  EXPECT_EQ(m->GetCapture(&d, &c), 1);  // not capturing
  m->StartCapture();
  input_.KeyDown(DIK_F);
  INO_Update();
  EXPECT_EQ(m->GetCapture(&d, &c), 0);
  input_.KeyUp(DIK_F);
  INO_Update();
  ASSERT_EQ(m->GetCapture(&d, &c), 3);
  EXPECT_EQ(d, K);
  EXPECT_EQ(c, DIK_F);
  EXPECT_EQ(m->GetCapture(&d, &c), 1);  // over
}

TEST_F(InputTest, CaptureResultsOfEscapeBackspaceAndPrintScreen) {
  Start();
  InputManagerPC* m = Manager();
  struct Case {
    u8 key;
    int result;
  } cases[] = {{DIK_ESCAPE, 1}, {DIK_BACK, 2}, {DIK_SYSRQ, 0}, {DIK_RETURN, 3}};
  for (const Case& t : cases) {
    // Print Screen leaves its capture waiting, so the Return case after it calls StartCapture
    // while one is still running, and that must work too.
    m->StartCapture();
    input_.Tap(t.key);
    INO_Update();
    u8 d = 0, c = 0;
    EXPECT_EQ(m->GetCapture(&d, &c), t.result) << int(t.key);
    if (t.result != 0) {
      // The key is reported for Escape and Backspace as well, although they bind nothing.
      EXPECT_EQ(c, t.key);
    }
  }
  // Print Screen left the capture running: the next key ends it.
  m->StartCapture();
  input_.Tap(DIK_SYSRQ);
  INO_Update();
  input_.Tap(DIK_Q);
  INO_Update();
  u8 d = 0, c = 0;
  EXPECT_EQ(m->GetCapture(&d, &c), 3);
  EXPECT_EQ(c, DIK_Q);
}

TEST_F(InputTest, CaptureOfMouseAndControllerChannels) {
  input_.AddJoystick(7, 8);
  Start();
  InputManagerPC* m = Manager();
  // Mouse and controller channels are captured when they become active, without waiting for a
  // release. Axis n has channel 32 + 2n for minus and the next one for plus: axis 5 minus is 42
  // and axis 7 plus is 47. Buttons keep their own number.
  struct Case {
    const char* what;
    std::function<void()> act;
    u8 device, channel;
  } cases[] = {
      {"mouse button 2", [&] { input_.MouseButton(2, true); }, M, 2},
      {"wheel down", [&] { input_.MouseWheel(-120); }, M, 9},
      {"wheel up", [&] { input_.MouseWheel(120); }, M, 8},
      {"pad button 5", [&] { input_.JoyButton(0, 5, true); }, J, 5},
      {"pad x plus", [&] { input_.JoyAxis(0, 0, 20000); }, J, 33},
      {"pad rz minus", [&] { input_.JoyAxis(0, 5, -9000); }, J, 42},
      {"slider 1 plus", [&] { input_.JoyAxis(0, 7, 100); }, J, 47},
      {"hat right", [&] { input_.JoyHat(0, 9000); }, J, 51},
      {"hat down", [&] { input_.JoyHat(0, 18000); }, J, 49},
  };
  for (const Case& t : cases) {
    // Everything at rest before each case.
    input_.MouseButton(2, false);
    input_.JoyButton(0, 5, false);
    for (u32 axis = 0; axis < 8; ++axis) input_.JoyAxis(0, axis, 0);
    // This value stands for a centred hat, since 0 would be the direction up.
    input_.JoyHat(0, 0xFFFFFFFFu);
    // The manager has to see the rest state before the capture starts, because an axis counts as
    // activated only when it leaves rest.
    INO_Update();
    m->StartCapture();
    t.act();
    INO_Update();
    u8 d = 0xAA, c = 0xAA;
    EXPECT_EQ(m->GetCapture(&d, &c), 3) << t.what;
    EXPECT_EQ(d, t.device) << t.what;
    EXPECT_EQ(c, t.channel) << t.what;
  }
}

TEST_F(InputTest, ControllerAxisMovingAwayFromRestIsNotCapturedTwice) {
  input_.AddJoystick(7, 8);
  Start();
  InputManagerPC* m = Manager();
  // This update makes 5000 the last seen position, so the later step to 9000 starts away from rest
  // and the capture goes on waiting until the button is pressed.
  input_.JoyAxis(0, 1, 5000);
  INO_Update();
  m->StartCapture();
  input_.JoyAxis(0, 1, 9000);  // was not at rest: not an activation
  INO_Update();
  u8 d, c;
  EXPECT_EQ(m->GetCapture(&d, &c), 0);
  input_.JoyButton(0, 1, true);
  INO_Update();
  EXPECT_EQ(m->GetCapture(&d, &c), 3);
  EXPECT_EQ(c, 1);
}

// ------------------------------------------------------------ chunk 1

std::vector<u8> Bytes(const MemoryWriteBuffer& b) { return std::vector<u8>(b.Data(), b.Data() + b.Used()); }

// The buffer is given the exact size of the vector, so a shortened vector acts as a chunk that
// ends early.
void Load(InputManagerPC* m, const std::vector<u8>& bytes) {
  MemoryReadBuffer r;
  r.SetData(bytes.data(), u32(bytes.size()));
  m->LoadData(r);
}

TEST_F(InputTest, ChunkOneLayoutWrittenByHand) {
  input_.AddJoystick(0x0102, 0x0304);
  Start();
  InputManagerPC* m = Manager();
  // The defaults are cleared so that the chunk holds just the three bindings set below.
  for (u8 a = 0; a < 46; ++a) {
    for (u8 s = 0; s < 3; ++s) m->ClearBinding(s, a);
  }
  m->SetBinding(1, 39, K, DIK_UP);
  m->SetBinding(0, 2, M, 0);
  m->SetBinding(2, 0, J, 33);
  m->SetSensitivity(0.5f);
  MemoryWriteBuffer w;
  m->SaveData(w);
  // A record is 8 bytes: action, slot, device kind, vendor and product with the low byte first,
  // channel. Records come out by action and then slot, although they were set in the order 39, 2,
  // 0. A controller is stored by its ids, not by its device number, which depends on what is
  // attached.
  const std::vector<u8> expected = {
      0x00, 0x01,              // version 256
      0x03, 0x00, 0x00, 0x00,  // three bindings
      0, 2, 2, 0x02, 0x01, 0x04, 0x03, 33,  // action 0 slot 2: controller 0102/0304 ch 33
      2, 0, 1, 0, 0, 0, 0, 0,               // action 2 slot 0: mouse button 0
      39, 1, 0, 0, 0, 0, 0, 0xC8,           // action 39 slot 1: key Up
      0x00, 0x00, 0x00, 0x3F,               // 0.5f
  };
  EXPECT_EQ(Bytes(w), expected);
}

TEST_F(InputTest, ChunkOneReadBack) {
  input_.AddJoystick(0x0102, 0x0304);
  Start();
  InputManagerPC* m = Manager();
  m->SetBinding(0, 20, K, 0x22);
  m->SetBinding(2, 21, J, 40);
  m->SetSensitivity(0.75f);
  MemoryWriteBuffer w;
  m->SaveData(w);
  std::vector<u8> saved = Bytes(w);

  // Puts back the default table and sensitivity, so the values found after loading can only come
  // from the chunk.
  m->SetDefaults();
  Load(m, saved);
  MemoryWriteBuffer again;
  m->SaveData(again);
  // Comparing a second save with the first covers the whole table and the sensitivity at once.
  EXPECT_EQ(Bytes(again), saved);
  u8 d, c;
  ASSERT_TRUE(m->GetBinding(2, 21, &d, &c));
  EXPECT_EQ(d, J);
  EXPECT_EQ(c, 40);
  EXPECT_FLOAT_EQ(m->GetSensitivity(), 0.75f);
  EXPECT_EQ(Log(), "");
}

TEST_F(InputTest, ChunkOneBindingOfAnAbsentControllerIsDropped) {
  input_.AddJoystick(0x0A0A, 0x0B0B);
  Start();
  // The controllers are looked up by their ids while loading. Ids 0A0A/0B0B belong to the one that
  // is attached, so its binding lands on device J.
  std::vector<u8> chunk = {0x00, 0x01, 2, 0, 0, 0,
                           5, 2, 2, 0x01, 0x00, 0x02, 0x00, 3,    // controller 0001/0002: absent
                           6, 2, 2, 0x0A, 0x0A, 0x0B, 0x0B, 4,    // the attached one
                           0, 0, 0x80, 0x3E};                     // 0.25f
  InputManagerPC* m = Manager();
  Load(m, chunk);
  u8 d, c;
  EXPECT_FALSE(m->GetBinding(2, 5, &d, &c));
  ASSERT_TRUE(m->GetBinding(2, 6, &d, &c));
  EXPECT_EQ(d, J);
  EXPECT_EQ(c, 4);
  EXPECT_FALSE(m->GetBinding(0, 0, &d, &c));  // nothing else: the defaults are gone
  // The dropped record's 8 bytes are still consumed. Otherwise the sensitivity would be read from
  // the wrong place.
  EXPECT_FLOAT_EQ(m->GetSensitivity(), 0.25f);
}

TEST_F(InputTest, BadChunksGiveTheDefaultsAndTheMessage) {
  const std::string kUnreadable =
      "[Error] InputManagerPC::LoadData() - Unable to read the input manager information\n";
  // 18 bytes: 2 for the version, 4 for the count, one record of 8 and 4 for the sensitivity.
  // Several cases below are cut from it.
  const std::vector<u8> good = {0x00, 0x01, 1, 0, 0, 0, 20, 0, 0, 0, 0, 0, 0, 0x22, 0, 0, 0x80, 0x3E};
  // The version is judged before anything else, so the 2-byte chunk of version 257 gives the
  // version warning and not the error about unreadable data. With a count of 2, the second record
  // would need 8 bytes where 4 remain.
  struct Case {
    const char* what;
    std::vector<u8> bytes;
    std::string log;
  } cases[] = {
      {"version 255", {0xFF, 0x00, 0, 0, 0, 0, 0, 0, 0, 0},
       "[Warning] InputManagerPC::LoadData() - Unknown data version 255\n"},
      {"version 257", {0x01, 0x01}, "[Warning] InputManagerPC::LoadData() - Unknown data version 257\n"},
      {"empty", {}, kUnreadable},
      {"no count", {0x00, 0x01, 1}, kUnreadable},
      {"short record", std::vector<u8>(good.begin(), good.begin() + 12), kUnreadable},
      {"no sensitivity", std::vector<u8>(good.begin(), good.end() - 1), kUnreadable},
      {"count too large", {0x00, 0x01, 2, 0, 0, 0, 20, 0, 0, 0, 0, 0, 0, 0x22, 0, 0, 0x80, 0x3E}, kUnreadable},
  };
  Start();
  InputManagerPC* m = Manager();
  for (const Case& t : cases) {
    // The log keeps growing over the cases, so only the part added by this load is compared.
    size_t before = Log().size();
    // Moves the sensitivity off its default, so that a load which left it alone would be noticed
    // below.
    m->SetSensitivity(0.9f);
    Load(m, t.bytes);
    EXPECT_EQ(Log().substr(before), t.log) << t.what;
    u8 d, c;
    ASSERT_TRUE(m->GetBinding(0, 0, &d, &c)) << t.what;
    EXPECT_EQ(c, DIK_SPACE) << t.what;
    // In the last two cases the record for action 20 is complete, yet it must not survive: a chunk
    // that fails later on gives the plain defaults.
    EXPECT_FALSE(m->GetBinding(0, 20, &d, &c)) << t.what;
    EXPECT_FLOAT_EQ(m->GetSensitivity(), 0.44f) << t.what;
  }
  size_t before = Log().size();
  // After all the failures the same manager still accepts a good chunk.
  Load(m, good);
  EXPECT_EQ(Log().substr(before), "");
  u8 d, c;
  EXPECT_TRUE(m->GetBinding(0, 20, &d, &c));
}

TEST_F(InputTest, ARecordOfNoActionSlotOrDeviceIsSkippedAlone) {
  // Between two good records: action 46, slot 3, device type 3.
  const std::vector<u8> bytes = {
      0x00, 0x01, 5, 0, 0, 0,                //
      20, 0, 0, 0, 0, 0, 0, 0x22,            // action 20 slot 0: key 0x22
      46, 0, 0, 0, 0, 0, 0, 0x23,            // no such action
      21, 3, 0, 0, 0, 0, 0, 0x24,            // no such slot
      22, 0, 3, 0, 0, 0, 0, 0x25,            // no such device kind
      23, 1, 0, 0, 0, 0, 0, 0x26,            // action 23 slot 1: key 0x26
      0, 0, 0x80, 0x3E};
  Start();
  InputManagerPC* m = Manager();
  size_t before = Log().size();
  Load(m, bytes);
  // A record outside the limits is skipped without a message, unlike a chunk that ends early. The
  // count of 5 includes the three bad ones, so reading goes on to the good record behind them and
  // to the sensitivity.
  EXPECT_EQ(Log().substr(before), "");
  u8 d, c;
  ASSERT_TRUE(m->GetBinding(0, 20, &d, &c));
  EXPECT_EQ(c, 0x22);
  ASSERT_TRUE(m->GetBinding(1, 23, &d, &c));
  EXPECT_EQ(c, 0x26);
  EXPECT_FALSE(m->GetBinding(0, 22, &d, &c));
  EXPECT_FALSE(m->GetBinding(0, 0, &d, &c));  // not the defaults
  EXPECT_FLOAT_EQ(m->GetSensitivity(), 0.25f);
}

// ------------------------------------------------------- gamepads.dat

TEST_F(InputTest, GamepadFileGivesScalesAndACutShortLastRecordCounts) {
  host_.hasGamepadFile = true;
  host_.gamepadFile = GamepadRecord(0x0001, 0x0002, 0.5f, {{8, 3}});
  std::vector<u8> second = GamepadRecord(0x0003, 0x0004, 2.0f, {{8, 4}});
  host_.gamepadFile.insert(host_.gamepadFile.end(), second.begin(), second.end());
  std::vector<u8> cut = GamepadRecord(0x0005, 0x0006, 3.0f, {});
  // Twenty bytes are the 8 of ids and scale and the first 12 defaults, so auc_Defaults[11] is the
  // last byte present. The file is 31 + 31 + 20 = 82 bytes long.
  host_.gamepadFile.insert(host_.gamepadFile.end(), cut.begin(), cut.begin() + 20);
  // Attached in the reverse of the file's order, so that a search by device order and one by file
  // order give different answers below.
  input_.AddJoystick(0x0003, 0x0004);
  input_.AddJoystick(0x0001, 0x0002);
  InputManagerPC m;
  ASSERT_TRUE(m.Init(nullptr));
  // The number of records is rounded up; the cut record's missing bytes
  // are zero.
  ASSERT_EQ(m.GetGamepads().size(), 3u);
  EXPECT_EQ(m.GetGamepadScale(0x0001, 0x0002), 0.5f);
  EXPECT_EQ(m.GetGamepadScale(0x0003, 0x0004), 2.0f);
  EXPECT_EQ(m.GetGamepadScale(0x0005, 0x0006), 3.0f);
  // The 255 is what GamepadRecord writes for a channel it was not given.
  EXPECT_EQ(m.GetGamepads()[2].auc_Defaults[11], 255);
  EXPECT_EQ(m.GetGamepads()[2].auc_Defaults[12], 0);
  // A model that is not in the file gets the neutral scale.
  EXPECT_EQ(m.GetGamepadScale(0x0007, 0x0008), 1.0f);
  EXPECT_EQ(static_cast<PCDeviceJoystick*>(m.GetDevice(J))->m_fScale, 2.0f);
  EXPECT_EQ(static_cast<PCDeviceJoystick*>(m.GetDevice(J + 1))->m_fScale, 0.5f);
  // The first model of the file that is attached gives the defaults.
  u8 device = 0;
  const INO_tdst_GamepadModel* model = m.FindKnownGamepad(&device);
  ASSERT_NE(model, nullptr);
  EXPECT_EQ(model->uw_VendorId, 0x0001);
  EXPECT_EQ(device, J + 1);
  EXPECT_EQ(m.FindJoystick(0x0003, 0x0004), J);
  // The model is listed in the file, but no such controller is attached.
  EXPECT_EQ(m.FindJoystick(0x0005, 0x0006), INO_kNoDevice);
}

TEST_F(InputTest, GamepadRecordWrittenByHand) {
  host_.hasGamepadFile = true;
  host_.gamepadFile = {
      0x5E, 0x04, 0x8E, 0x02,  // vendor 045E, product 028E
      0x00, 0x00, 0x40, 0x3F,  // scale 0.75
      0, 1, 2, 3, 4, 5, 6, 7,  // actions 0-7
      255, 255,                // read but not used
      7, 48, 49, 50, 51,       // action 9, actions 12-15
      34, 33, 35, 32,          // actions 39, 38, 40, 37
      43, 41, 42, 40,          // actions 43, 42, 44, 41
  };
  // Two ids of 2 bytes, a scale of 4 and 23 channels.
  ASSERT_EQ(host_.gamepadFile.size(), 31u);
  // The keys are byte offsets in the record. Comparing the helper's output with bytes written by
  // hand ties down the layout that the other gamepad tests take from the helper.
  std::vector<u8> written = GamepadRecord(0x045E, 0x028E, 0.75f,
      {{8, 0}, {9, 1}, {10, 2}, {11, 3}, {12, 4}, {13, 5}, {14, 6}, {15, 7}, {18, 7},
       {19, 48}, {20, 49}, {21, 50}, {22, 51}, {23, 34}, {24, 33}, {25, 35}, {26, 32},
       {27, 43}, {28, 41}, {29, 42}, {30, 40}});
  EXPECT_EQ(written, host_.gamepadFile);
  input_.AddJoystick(0x045E, 0x028E);
  InputManagerPC m;
  ASSERT_TRUE(m.Init(nullptr));
  m.SetDefaults();
  EXPECT_EQ(static_cast<PCDeviceJoystick*>(m.GetDevice(J))->m_fScale, 0.75f);
  // Pairs of {action, channel}. Action 9, for example, takes record byte 18, which comes after the
  // two unused bytes.
  const u8 expected[][2] = {{9, 7},   {12, 48}, {15, 51}, {39, 34}, {37, 32},
                            {43, 43}, {42, 41}, {44, 42}, {41, 40}};
  for (const auto& e : expected) {
    u8 d, c;
    ASSERT_TRUE(m.GetBinding(2, e[0], &d, &c)) << int(e[0]);
    EXPECT_EQ(d, J);
    EXPECT_EQ(c, e[1]) << int(e[0]);
  }
  // Button 7 went to action 9 after action 7: the later default moves it.
  u8 d, c;
  EXPECT_FALSE(m.GetBinding(2, 7, &d, &c));
}

TEST_F(InputTest, WithoutGamepadFileScalesAreOneAndNoPadDefaults) {
  input_.AddJoystick(0x0001, 0x0002);
  InputManagerPC m;
  ASSERT_TRUE(m.Init(nullptr));
  m.SetDefaults();
  EXPECT_EQ(static_cast<PCDeviceJoystick*>(m.GetDevice(J))->m_fScale, 1.0f);
  u8 device;
  // With no model to match, SetDefaults has nothing to put in slot 2, so it stays empty for all 46
  // actions even though a controller is attached.
  EXPECT_EQ(m.FindKnownGamepad(&device), nullptr);
  for (u8 a = 0; a < 46; ++a) {
    u8 d, c;
    EXPECT_FALSE(m.GetBinding(2, a, &d, &c)) << int(a);
  }
}

}  // namespace
}  // namespace inputtest
