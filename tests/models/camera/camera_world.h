// A world for the main camera model: the camera object (the model's first
// instance, laid out by the camera layout, with view 0 of the world), a
// second instance standing for the game-state object (its variable 284 holds
// the action-shot level), the hero (an instance of the hero's variables, not
// stepped by the world) under the hero's key, loose objects under the manager
// and actor manager keys, and the pending-call listener.
#pragma once
#include <string>
#include <vector>

#include "models/runtime/track_run.h"
#include "ai/library/ai_cam.h"
#include "base/bigfile/bigfile.h"
#include "base/clock/engine_clock.h"
#include "base/loader/loader.h"
#include "engine/world/world_manage.h"
#include "models/managers/actor_list/actor_list_vars.h"
#include "models/camera/camera/camera.h"
#include "models/runtime/small_model_world.h"
#include "models/hero/tarvek_instance.h"

namespace camtest {

using V = MATH_tdst_Vector;

constexpr u32 kHeroKey = 0xcc000431u, kManagerKey = 0xb60024edu, kGameStateKey = 0xcc00008eu,
              kActorManagerKey = 0x08002717u;
// The actor manager's variables file, model and instance.
constexpr u32 kHubVars = 0x6E3A0000u, kHubModel = 0x6E3A0001u, kHubInstance = 0x6E3A0002u;
// The functions the camera switches its tracks to.
inline const std::vector<u32>& Plain() {
  static const std::vector<u32> keys = {CAM_C_KeyScriptedHold,   CAM_C_KeyShot,          CAM_C_KeyEndLook,
                                        CAM_C_KeyCutToZone,      CAM_C_KeyZoneArbitration, CAM_C_KeyDetachListener,
                                        CAM_C_KeyFollowNoZone,   CAM_C_KeyZoneStandard,  CAM_C_KeyFreeDebugCamera,
                                        CAM_C_KeyFreeCamera,     CAM_C_KeyCombat};
  return keys;
}

class CameraWorld : public smalltest::SmallModelWorld {
 protected:
  void SetUp() override {
    SmallModelWorld::SetUp();
    savedWorld_ = WOR_gpst_CurrentWorld;
    savedFactor_ = TIM_gf_TimeFactor;
    for (u32 k : {kHeroKey, kManagerKey, kGameStateKey, kActorManagerKey}) extraFiles_.push_back({k, {0, 0, 0, 0}});
    // The actor manager runs the combat hub's variables.
    extraWriter_ = [](bigtool::BigFileBuilder& b) {
      std::vector<aitool::LayoutVar> rows = aitool::ModelLayout(MATRIXLAYOUT_gst_Model, {});
      for (const auto& r : aitool::ModelLayout(ACTORLIST_gst_Model, {})) rows.push_back(r);
      aitool::Vars v;
      std::string error;
      EXPECT_TRUE(aitool::LayoutVars(rows, &v, &error)) << error;
      b.AddFile(kHubVars, aitool::VarsFile(v));
      b.AddFile(kHubModel, aitool::ModelFile({{kHubVars, ".ova"}}));
      b.AddFile(kHubInstance, aitool::InstanceFile(kHubModel, 0));
      herotest::WriteHero(b);
    };
    LoadModel(CAM_gst_MainModel, {},
              {{CAM_C_KeyInit, MOD_Native<CAM_Main_Init>},
               {CAM_C_KeyStart, MOD_Native<CAM_Main_Start>},
               {CAM_C_KeyOnMessage, MOD_Native<CAM_Main_OnMessage>},
               {CAM_C_KeyStopBehaviour, MOD_Native<CAM_Main_StopBehaviour>},
               {CAM_C_KeyDebugTrace, MOD_Native<CAM_Main_DebugTrace>},
               {CAM_C_KeyDebugCheck, MOD_Native<CAM_Main_DebugCheck>},
               {CAM_C_KeyHeroVisibilityAndFov, MOD_Native<CAM_Main_HeroVisibilityAndFov>}},
              {0, 0, 0, 0, 0}, 2, Plain());
    camera_ = hero_;
    gameState_ = objects_[1];
    heroObject_ = Object(herotest::LoadHero());
    manager_ = Loose();
    actorManager_ = Object(OwnInstance(kHubInstance));
    Bind(kHeroKey, heroObject_);
    Bind(kManagerKey, manager_);
    Bind(kGameStateKey, gameState_);
    Bind(kActorManagerKey, actorManager_);
    WOR_gpst_CurrentWorld = World();
    if (World()->ul_NbViews == 0) WOR_View_Add(World());
    calls_.Clear();
  }
  void TearDown() override {
    TIM_gf_TimeFactor = savedFactor_;
    WOR_gpst_CurrentWorld = savedWorld_;
    SmallModelWorld::TearDown();
  }

  static void Bind(u32 key, OBJ_tdst_GameObject* o) { LOA_AddAddress(BIG_KeyToPos(key), o); }

  CAM_Main_tdst_Vars* C() { return CAM_Main_Vars(instances_[0]); }
  Tarvek_tdst_Vars* Hero() { return Tarvek_Vars(heroObject_->pst_Behaviour->pst_AIInstance.get()); }
  AI_tdst_Function* Track(i32 t) { return instances_[0]->apst_Tracks[t].get(); }
  void SetTrack(i32 t, u32 key) { instances_[0]->apst_Tracks[t] = Function(key); }

  // A table routine run on the camera as the AI pass would, on track 0.
  int Run(int (*routine)()) { return RunOnTrack(camera_, 0, routine); }

  std::vector<std::string> Named(const std::string& name) { return calls_.Named(name); }
  std::string W(const void* p) { return std::to_string(plat::PtrToWord(p)); }

  OBJ_tdst_GameObject* camera_ = nullptr;
  OBJ_tdst_GameObject* gameState_ = nullptr;
  OBJ_tdst_GameObject* heroObject_ = nullptr;
  OBJ_tdst_GameObject* manager_ = nullptr;
  OBJ_tdst_GameObject* actorManager_ = nullptr;
  WOR_tdst_World* savedWorld_ = nullptr;
  float savedFactor_ = 1.0f;
};

}  // namespace camtest
