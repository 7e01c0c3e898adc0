// The plate and the door of the demo world, run in-process through the game
// step at a fixed 1/60 s with the game's link table and a scripted pad on
// player 0: the hero walks onto the plate, which sinks and opens the door;
// the door stays open while he stands there; once he steps off, the door
// asks the plate for leave, closes, releases the plate, and the plate rises.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>

#include "demo/demo_door.h"
#include "demo/demo_lever.h"
#include "demo_hero_world.h"
#include "engine/obj/obj.h"
#include "models/call_log.h"
#include "models/io_door/io_door.h"
#include "models/io_listener_hub/io_listener_hub.h"
#include "models/io_pressure_plate/io_pressure_plate.h"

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

  OBJ_tdst_GameObject* hero_ = nullptr;
  OBJ_tdst_GameObject* plate_ = nullptr;
  OBJ_tdst_GameObject* door_ = nullptr;
  OBJ_tdst_GameObject* hub_ = nullptr;
};

TEST_F(DemoDoor, Probe) {
  Start();
  for (int frame = 0; frame < 400; ++frame) {
    Stick(frame < 120 ? 0.6f : 0.0f, 0.0f);
    Frame();
    const MATH_tdst_Vector h = Position(hero_), p = Position(plate_), d = Position(door_);
    std::printf("%d hero %.3f %.3f %.3f plate %d n%d z%.3f door %d z%.3f\n", frame, h.x, h.y, h.z,
                MOD_GetInt(Plate(), IOPLATE_C_State), MOD_GetInt(Plate(), IOPLATE_C_ObjectsOnPlate), p.z,
                MOD_GetInt(Door(), IODOOR_C_State), d.z);
  }
}

}  // namespace

}  // namespace demo_door_test
