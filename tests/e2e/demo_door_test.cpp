// The plate and the door of the demo world, run in-process through the game
// step at a fixed 1/60 s with the game's link table and a scripted pad on
// player 0: the hero walks onto the plate, which sinks and opens the door;
// the door stays open while he stands there; once he steps off, the door
// asks the plate for leave, closes, releases the plate, and the plate rises.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "ai/library/ai_obj.h"
#include "demo/demo_door.h"
#include "demo/demo_lever.h"
#include "demo_hero_world.h"
#include "engine/obj/obj.h"
#include "models/runtime/call_log.h"
#include "models/mechanisms/io_door/io_door.h"
#include "models/mechanisms/io_listener_hub/io_listener_hub.h"
#include "models/mechanisms/io_pressure_plate/io_pressure_plate.h"

namespace demo_door_test {

namespace {

using demohero::DemoHeroWorld;

class DemoDoor : public DemoHeroWorld {
 protected:
  void Start() {
    hero_ = DemoHeroWorld::Start();
    ASSERT_NE(hero_, nullptr);
    plate_ = Loaded(tools::kDemoPlate);
    door_ = Loaded(tools::kDemoDoor);
    hub_ = Loaded(tools::kDemoHub);
    ASSERT_NE(plate_, nullptr);
    ASSERT_NE(door_, nullptr);
    ASSERT_NE(hub_, nullptr);
    ASSERT_NE(Plate(), nullptr);
    ASSERT_NE(Door(), nullptr);
  }
  u8* Plate() { return IO_PressurePlate_Vars(Instance(plate_)); }
  u8* Door() { return IO_Door_Vars(Instance(door_)); }
  static i32 Int(const u8* v, u32 at) { return MOD_GetInt(v, at); }
  static MATH_tdst_Vector Closed() {
    return {tools::kDemoDoorPosition[0], tools::kDemoDoorPosition[1], tools::kDemoDoorPosition[2]};
  }
  static MATH_tdst_Vector Open() {
    return {tools::kDemoDoorPosition[0], tools::kDemoDoorPosition[1], tools::kDemoDoorPosition[2] + tools::kDemoDoorLift};
  }
  // Exactly at the placement.
  static void ExpectAt(OBJ_tdst_GameObject* o, const MATH_tdst_Vector& want) {
    const MATH_tdst_Vector p = Position(o);
    EXPECT_EQ(p.x, want.x);
    EXPECT_EQ(p.y, want.y);
    EXPECT_EQ(p.z, want.z);
  }

  OBJ_tdst_GameObject* hero_ = nullptr;
  OBJ_tdst_GameObject* plate_ = nullptr;
  OBJ_tdst_GameObject* door_ = nullptr;
  OBJ_tdst_GameObject* hub_ = nullptr;
};

// The world's start-up: the plate up and armed in state 0, its one target
// the door; the door closed where it stands, both under their keys in the
// hub's key table.
TEST_F(DemoDoor, ThePlateAndTheDoorStartWithTheWorld) {
  Start();
  EXPECT_EQ(Int(Plate(), IOPLATE_C_State), 0);
  EXPECT_EQ(Int(Plate(), IOPLATE_C_Active), 1);
  EXPECT_EQ(MOD_GetObjectWord(Plate(), IOPLATE_C_Targets + 4), plat::PtrToWord(door_));
  EXPECT_FLOAT_EQ(Position(plate_).z, tools::kDemoPlatePosition[2]);
  EXPECT_EQ(Int(Door(), IODOOR_C_State), 0);
  ExpectAt(door_, Closed());
  OBJ_tdst_GameObject* keyed = nullptr;
  IO_ListenerHub_LookupKey(hub_, &keyed, tools::kDemoPlateKey);
  EXPECT_EQ(keyed, plate_);
  IO_ListenerHub_LookupKey(hub_, &keyed, tools::kDemoDoorKey);
  EXPECT_EQ(keyed, door_);
}

// The hero walks right onto the plate: it sinks and the door rises to its
// open placement within 70 frames of the press, and both stay so while he
// stands there. He steps off: within 230 frames the door, its open time run
// out, has asked the plate once, the plate has answered once, the door is
// back at its closed placement and has released the plate, which is up in
// state 0 again.
TEST_F(DemoDoor, TheHeroOnThePlateOpensTheDoorUntilHeStepsOff) {
  Start();
  const float centre = tools::kDemoPlatePosition[0];
  // The walk: the stick to the right (-x) until he stands over the plate's
  // middle.
  int press = -1, frame = 0;
  for (; frame < 200 && Position(hero_).x > centre; ++frame) {
    Stick(0.6f, 0.0f);
    Frame();
    if (press < 0 && Int(Plate(), IOPLATE_C_State) != 0) press = frame;
  }
  ASSERT_LT(frame, 200);
  ASSERT_GE(press, 0);
  Stick(0.0f, 0.0f);
  // Down and open within 70 frames of the press.
  int open = -1;
  for (; frame <= press + 70; ++frame) {
    Frame();
    if (open < 0 && Int(Door(), IODOOR_C_State) == 6) open = frame;
  }
  ASSERT_GE(open, 0);
  EXPECT_EQ(Int(Plate(), IOPLATE_C_State), 3);
  EXPECT_EQ(Int(Plate(), IOPLATE_C_ObjectsOnPlate), 1);
  EXPECT_EQ(MOD_GetObjectWord(Plate(), IOPLATE_C_PressingObject), plat::PtrToWord(hero_));
  EXPECT_FLOAT_EQ(Position(plate_).z, tools::kDemoPlatePosition[2] - 0.15f);
  ExpectAt(door_, Open());
  // He stands there: nothing moves.
  for (int still = 0; still < 300; ++still) {
    Frame();
    ASSERT_EQ(Int(Plate(), IOPLATE_C_State), 3) << still;
    ASSERT_EQ(Int(Door(), IODOOR_C_State), 6) << still;
    EXPECT_EQ(Int(Door(), IODOOR_C_AnswerRequested), 0);
  }
  ExpectAt(door_, Open());
  // He walks back off it (+x) and stops.
  int off = -1;
  for (frame = 0; frame < 200 && off < 0; ++frame) {
    Stick(-0.6f, 0.0f);
    Frame();
    if (Int(Plate(), IOPLATE_C_ObjectsOnPlate) == 0) off = frame;
  }
  ASSERT_GE(off, 0);
  Stick(0.0f, 0.0f);
  // From there: the asks (the door's answer request raised), the answers
  // (the plate's pending answers falling to 0), the close, the release.
  int asks = 0, answers = 0, released = 0, closedAt = -1, upAt = -1;
  i32 asked = Int(Door(), IODOOR_C_AnswerRequested), pending = Int(Plate(), IOPLATE_C_PendingAnswers);
  i32 doorState = Int(Door(), IODOOR_C_State), release = Int(Plate(), IOPLATE_C_ReleaseRequested);
  EXPECT_EQ(pending, 1);
  for (frame = 1; frame <= 230 && upAt < 0; ++frame) {
    Frame();
    const i32 nowAsked = Int(Door(), IODOOR_C_AnswerRequested), nowPending = Int(Plate(), IOPLATE_C_PendingAnswers);
    const i32 nowState = Int(Door(), IODOOR_C_State), nowRelease = Int(Plate(), IOPLATE_C_ReleaseRequested);
    if (nowAsked && !asked) ++asks;
    if (nowPending == 0 && pending != 0) ++answers;
    if (nowRelease && !release) ++released;
    if (closedAt < 0 && doorState != 0 && nowState == 0) closedAt = frame;
    if (upAt < 0 && closedAt >= 0 && Int(Plate(), IOPLATE_C_State) == 0) upAt = frame;
    asked = nowAsked, pending = nowPending, doorState = nowState, release = nowRelease;
  }
  EXPECT_EQ(asks, 1);
  EXPECT_EQ(answers, 1);
  EXPECT_EQ(released, 1);
  ASSERT_GE(closedAt, 0);
  ASSERT_GE(upAt, 0);
  ExpectAt(door_, Closed());
  EXPECT_EQ(Int(Door(), IODOOR_C_PlateFree), 0);
  EXPECT_EQ(Int(Plate(), IOPLATE_C_State), 0);
  EXPECT_EQ(Int(Plate(), IOPLATE_C_ReleaseRequested), 0);
  EXPECT_FLOAT_EQ(Position(plate_).z, tools::kDemoPlatePosition[2]);
  // Nobody on it: it stays up, the door closed.
  for (int still = 0; still < 60; ++still) Frame();
  EXPECT_EQ(Int(Plate(), IOPLATE_C_State), 0);
  EXPECT_EQ(Int(Door(), IODOOR_C_State), 0);
  ExpectAt(door_, Closed());
}

// The hero presses the plate only while his origin stands less than 1.2
// below the plate's: with the plate raised to 1.2 above him he walks over it
// unnoticed; lowered to 1.19 above him, it is pressed.
TEST_F(DemoDoor, TheHeroPressesThePlateOnlyFromLessThanOnePointTwoBelow) {
  Start();
  const float floor = Position(hero_).z;
  MATH_tdst_Vector at = Position(plate_);
  at.z = floor + 1.2f;
  AI_EvalFunc_OBJSetPosition_C(plate_, &at);
  int frame = 0;
  for (; frame < 200 && Position(hero_).x > tools::kDemoPlatePosition[0]; ++frame) {
    Stick(0.6f, 0.0f);
    Frame();
    ASSERT_EQ(Int(Plate(), IOPLATE_C_State), 0) << frame;
  }
  ASSERT_LT(frame, 200);
  Stick(0.0f, 0.0f);
  for (int still = 0; still < 10; ++still) Frame();
  EXPECT_EQ(Int(Plate(), IOPLATE_C_State), 0);
  EXPECT_EQ(Int(Plate(), IOPLATE_C_ObjectsOnPlate), 0);
  at.z = floor + 1.19f;
  AI_EvalFunc_OBJSetPosition_C(plate_, &at);
  Frame();
  Frame();
  EXPECT_NE(Int(Plate(), IOPLATE_C_State), 0);
  EXPECT_EQ(Int(Plate(), IOPLATE_C_ObjectsOnPlate), 1);
}

}  // namespace

}  // namespace demo_door_test
