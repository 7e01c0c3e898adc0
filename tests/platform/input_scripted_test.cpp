/*
 * Feeds made-up mouse motions and joysticks into the scripted input backend and reads them back
 * through the same device interface the real backend offers. A test opens the backend, creates a
 * device from it, acquires that device and then compares its events or ids with a table. The
 * backend is a local of each test or case, so nothing queued or added in one reaches another.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "platform/input.h"
#include "platform/input_scripted.h"

namespace input_scripted_test {

namespace {

using plat::InputDevice;
using plat::InputDeviceKind;
using plat::InputEvent;
using plat::ScriptedInput;

// EXPECT is used because ASSERT works only in functions that return void. A failed creation is
// therefore recorded, and the caller goes on with whatever d holds.
std::unique_ptr<InputDevice> Make(ScriptedInput& in, InputDeviceKind kind, u32 instance) {
  std::unique_ptr<InputDevice> d;
  EXPECT_EQ(in.CreateDevice(kind, instance, &d), plat::kInputOk);
  return d;
}

// n goes in as the room in buf and comes back as the number of events copied. One call fetches at
// most 16, which is plenty for the two events a motion gives here.
std::vector<InputEvent> Drain(InputDevice& d) {
  InputEvent buf[16];
  u32 n = 16;
  EXPECT_EQ(d.GetEvents(buf, &n), plat::kInputOk);
  return std::vector<InputEvent>(buf, buf + n);
}

}  // namespace

// A motion along one axis sends that axis alone; the other, unmoved, sends
// nothing.
TEST(ScriptedInput, MouseMotionSendsOnlyTheAxesThatMoved) {
  struct Case {
    i32 dx, dy;
    std::vector<std::pair<u32, i32>> events;  // element, signed motion
  };
  const Case cases[] = {
      {7, 0, {{plat::kMouseElemX, 7}}},
      {0, -3, {{plat::kMouseElemY, -3}}},
      {-5, 9, {{plat::kMouseElemX, -5}, {plat::kMouseElemY, 9}}},
      {0, 0, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.dx << "," << c.dy);
    ScriptedInput in;
    ASSERT_EQ(in.Open(), plat::kInputOk);
    auto mouse = Make(in, InputDeviceKind::kMouse, 0);
    ASSERT_EQ(mouse->Acquire(), plat::kInputOk);
    in.MouseMove(c.dx, c.dy);
    std::vector<InputEvent> got = Drain(*mouse);
    ASSERT_EQ(got.size(), c.events.size());
    for (size_t i = 0; i < got.size(); ++i) {
      EXPECT_EQ(got[i].element, c.events[i].first);
      // The cast reads the data as a signed number, so that a motion of -3 compares equal to the
      // table's -3.
      EXPECT_EQ(static_cast<i32>(got[i].data), c.events[i].second);
    }
  }
}

// Each controller answers with its own ids, vendor in the low word and
// product in the high word; keyboard and mouse have one instance, 0, whatever
// number they were asked for.
TEST(ScriptedInput, DevicesAnswerForTheirOwnInstance) {
  ScriptedInput in;
  // Joysticks are added before Open, and the return value is the instance number, counted from 0
  // in the order of adding.
  ASSERT_EQ(in.AddJoystick(0x045E, 0x028E), 0u);
  ASSERT_EQ(in.AddJoystick(0x054C, 0x05C4), 1u);
  ASSERT_EQ(in.Open(), plat::kInputOk);

  const struct {
    // The first pad's 0x045E and 0x028E give 0x028E << 16 | 0x045E = 0x028E045E.
    u32 instance;
    u32 ids;
  } pads[] = {{0, 0x028E045Eu}, {1, 0x05C4054Cu}};
  for (const auto& p : pads) {
    SCOPED_TRACE(p.instance);
    auto pad = Make(in, InputDeviceKind::kJoystick, p.instance);
    u32 ids = 0;
    ASSERT_EQ(pad->GetVendorProduct(&ids), plat::kInputOk);
    EXPECT_EQ(ids, p.ids);
    ASSERT_EQ(pad->Acquire(), plat::kInputOk);
    EXPECT_TRUE(in.IsAcquired(InputDeviceKind::kJoystick, p.instance));
  }
  // Instances 0 and 1 exist, so 2 is the first number without a joystick.
  std::unique_ptr<InputDevice> none;
  EXPECT_EQ(in.CreateDevice(InputDeviceKind::kJoystick, 2, &none), plat::kInputErrNoDevice);

  auto keyboard = Make(in, InputDeviceKind::kKeyboard, 5);
  ASSERT_EQ(keyboard->Acquire(), plat::kInputOk);
  EXPECT_TRUE(in.IsAcquired(InputDeviceKind::kKeyboard, 0));
  EXPECT_FALSE(in.IsAcquired(InputDeviceKind::kKeyboard, 5));
  u32 ids = 0;
  EXPECT_EQ(keyboard->GetVendorProduct(&ids), plat::kInputErrFailed);
}

}  // namespace input_scripted_test
