// A world for the camera's frame work: the camera manager's world with the
// Global object (pad sticks), rays cast in the fixture's world, a tracked
// actor, a fixed frame time of 0.1 s at time factor 1, walls that rays meet,
// and the camera's own detection-zone set.
#pragma once
#include <string>
#include <vector>

#include "ai/library/ai_msg.h"
#include "ai/library/ai_obj.h"
#include "base/memory/allocator.h"
#include "models/camera/camera_manager_world.h"
#include "collision/col/col_pass.h"

namespace camframe {

using cammgrtest::V;
using Strings = std::vector<std::string>;

class CameraFrameWorld : public cammgrtest::CameraManagerWorld {
 protected:
  void AddFiles(bigtool::BigFileBuilder& b) override {
    CameraManagerWorld::AddFiles(b);
    WriteGlobalObject(b);
    b.AddFile(kEnemyListKey, {0, 0, 0, 0});
  }
  void SetUp() override {
    CameraManagerWorld::SetUp();
    LoadGlobalObject();
    savedWorld_ = WOR_gpst_CurrentWorld;
    savedFactor_ = TIM_gf_TimeFactor;
    WOR_gpst_CurrentWorld = World();
    TIM_gf_TimeFactor = 1.0f;
    ENG_gf_FrameTime = 0.1f;
    ENG_gf_GameTime = 0.0f;
    actor_ = Loose();
    PlaceBox(actor_, {0, 0, 0}, 0.5f);
    C()->mo_TrackedActor.Set(actor_);
    for (i32 i = 0; i < cammgrtest::kZones; ++i) {
      PlaceBox(zones_[i], {0, 0, 0}, 3.0f);
      Z(i)->mi_DetectionKind = 0;
      Z(i)->mi_ZoneType = 2;
    }
    Move(camera_, {0, 0, 0});
    calls_.Clear();
  }
  void TearDown() override {
    // The world does not free the loose objects it was given.
    for (OBJ_tdst_GameObject* o : inWorld_) WOR_RemoveFromAllObjects(World(), o);
    TIM_gf_TimeFactor = savedFactor_;
    WOR_gpst_CurrentWorld = savedWorld_;
    CameraManagerWorld::TearDown();
  }

  static void PlaceBox(OBJ_tdst_GameObject* o, V at, float half) {
    AI_EvalFunc_OBJSetPosition_C(o, &at);
    o->pst_BV->st_Min = {-half, -half, -half};
    o->pst_BV->st_Max = {half, half, half};
    o->ul_StatusFlags |= OBJ_C_StatusFlag_Active;
  }
  static void Move(OBJ_tdst_GameObject* o, V at) { AI_EvalFunc_OBJSetPosition_C(o, &at); }
  static V At(OBJ_tdst_GameObject* o) {
    V p{0, 0, 0};
    AI_EvalFunc_OBJGetPosition_C(o, &p);
    return p;
  }
  // A wall across the x axis between x and x + 0.5 (y and z within 3).
  OBJ_tdst_GameObject* WallAtX(float x) { return modtest::HeroWorld::Box(V{x, -3, -3}, V{x + 0.5f, 3, 3}); }
  // A wall moved out of every ray's way.
  static void Remove(OBJ_tdst_GameObject* wall) { OBJ_pst_GetAbsoluteMatrix(wall)->T = V{500, 500, 500}; }

  // The camera gets a detection-zone set of its own (flags only).
  COL_tdst_ZoneSet* GiveCameraZones() {
    COL_CreateCobSet(camera_);
    auto* set = static_cast<COL_tdst_ZoneSet*>(MEM_AllocZeroed(sizeof(COL_tdst_ZoneSet)));
    camera_->pst_Behaviour->pst_Collision->pst_Zones = set;
    camera_->ul_IdentityFlags |= OBJ_C_IdentityFlag_ZDE;
    return set;
  }

  // The camera stick (mv_Stick2) or the movement stick (mv_Stick) of a pad.
  void SetStick(u32 at, i32 pad, V s) {
    MOD_WriteOtherVar(plat::PtrToWord(global_), at + 4 + 12 * static_cast<u32>(pad), &s, 12);
  }

  // An object in the world at a place.
  OBJ_tdst_GameObject* InWorld(V at) {
    OBJ_tdst_GameObject* o = Loose();
    PlaceBox(o, at, 0.5f);
    WOR_AddToAllObjects(World(), o);
    inWorld_.push_back(o);
    return o;
  }
  // The enemy list (the object a path notifies, bound to the list's key):
  // its count and column 1 of its table of the given rows.
  void EnemyList(const std::vector<OBJ_tdst_GameObject*>& enemies, i32 count = kCountOfEnemies, i32 rows = 10) {
    Bind(kEnemyListKey, notified_);
    WOR_gi_LoadCounter = FreshLoadCounter();
    u8* vars = OtherVars(notified_);
    MOD_SetInt(vars, 228, count == kCountOfEnemies ? static_cast<i32>(enemies.size()) : count);
    MOD_SetInt(vars, 860, rows);
    for (i32 i = 0; i < 2 * rows; ++i) MOD_SetInt(vars, 864 + 4 * static_cast<u32>(i), 0);
    for (size_t i = 0; i < enemies.size(); ++i)
      MOD_SetInt(vars, 864 + 4 * static_cast<u32>(i + static_cast<size_t>(rows)),
                 static_cast<i32>(plat::PtrToWord(enemies[i])));
  }
  static constexpr u32 kEnemyListKey = 0x080003b6u;
  static constexpr i32 kCountOfEnemies = -99999;

  // Casts of the ray caster, and ray tests made.
  size_t Casts() { return calls_.Named("CAM_Main_RayCast").size(); }
  size_t Tests() { return calls_.Named("CAM_Main_RayTest").size(); }

  OBJ_tdst_GameObject* actor_ = nullptr;
  std::vector<OBJ_tdst_GameObject*> inWorld_;
  WOR_tdst_World* savedWorld_ = nullptr;
  float savedFactor_ = 1.0f;
};

}  // namespace camframe
