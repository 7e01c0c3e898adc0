// One world made current and container, and the objects a test creates,
// removed after it.
#pragma once
#include <gtest/gtest.h>

#include <vector>

#include "engine/obj/obj.h"
#include "engine/world/world.h"

namespace enginetest {

class OneWorld : public ::testing::Test {
 protected:
  void SetUp() override {
    world_ = WOR_World_New();
    WOR_World_Init(world_, 8, true);
    WOR_gpst_CurrentWorld = world_;
    WOR_gpst_ContainerWorld = world_;
  }
  void TearDown() override {
    WOR_FreeWorld(world_);
    // No world stays current once freed: removing an object looks through
    // the current and container worlds for what points at it.
    WOR_gpst_CurrentWorld = nullptr;
    WOR_gpst_ContainerWorld = nullptr;
    for (OBJ_tdst_GameObject* o : objects_) OBJ_GameObject_Remove(o, 0);
  }
  OBJ_tdst_GameObject* Object(u32 identity) {
    objects_.push_back(OBJ_GameObject_Create(identity));
    return objects_.back();
  }

  WOR_tdst_World* world_ = nullptr;
  std::vector<OBJ_tdst_GameObject*> objects_;
};

}  // namespace enginetest
