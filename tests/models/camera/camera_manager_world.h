// A world for the camera manager, the camera zones and the shot trigger: the
// manager object (the fixture's object, laid out by the manager's layout),
// the main camera, six camera zones, two scripted paths, two objects of a
// small model standing for the game-state object and the object a path
// notifies, the hero, and a loose object for the rewind manager, each bound
// to its key; and the pending-call listener.
#pragma once
#include <string>
#include <vector>

#include "ai/ai_layout.h"
#include "ai/ai_writer.h"
#include "ai/library/ai_obj.h"
#include "base/bigfile/bigfile.h"
#include "base/loader/loader.h"
#include "bigfile/big_writer.h"
#include "models/camera/camera/camera.h"
#include "models/camera/camera_manager/camera_manager.h"
#include "models/camera/camera_zone/camera_zone.h"
#include "models/level/scripted_path/scripted_path.h"
#include "models/camera/shot_trigger/shot_trigger.h"
#include "models/runtime/small_model_world.h"
#include "models/hero/tarvek_instance.h"
#include "models/runtime/track_run.h"

namespace cammgrtest {

using V = MATH_tdst_Vector;

constexpr u32 kCameraKey = 0xcc000403u, kGameStateKey = 0xcc00008eu, kRewindKey = 0x0a000411u,
              kHeroKey = 0xcc000431u;
constexpr i32 kZones = 6, kPaths = 2;

// The variables the manager and the camera read of the game-state object
// (its flags at 24, 160, 216, 224, 248 and 284) and of the object a path notifies
// (its state at 0 and its delay at 52), and the enemy list's count (224)
// and table (856).
inline const MOD_tdst_Model& OtherModel() {
  using K = MOD_VarKind;
  static const MOD_tdst_VarLayout rows[] = {
      {0, K::Int, K::Int, {}, "mi_State"},     {24, K::Int, K::Int, {}, "mi_Flag24"},
      {52, K::Float, K::Float, {}, "mf_Delay"}, {160, K::Int, K::Int, {}, "mi_Flag160"},
      {216, K::Int, K::Int, {}, "mi_Flag216"}, {224, K::Int, K::Int, {}, "mi_Flag"},
      {248, K::Int, K::Int, {}, "mi_Flag248"}, {284, K::Int, K::Int, {}, "mi_Flag284"},
      // The enemy list's table: two header words and two columns of 10 rows.
      {856, K::Int, K::Int, {}, "ai_Table[0]"},  {860, K::Int, K::Int, {}, "ai_Table[1]"},
      {864, K::Int, K::Int, {}, "ai_Table[2]"},  {868, K::Int, K::Int, {}, "ai_Table[3]"},
      {872, K::Int, K::Int, {}, "ai_Table[4]"},  {876, K::Int, K::Int, {}, "ai_Table[5]"},
      {880, K::Int, K::Int, {}, "ai_Table[6]"},  {884, K::Int, K::Int, {}, "ai_Table[7]"},
      {888, K::Int, K::Int, {}, "ai_Table[8]"},  {892, K::Int, K::Int, {}, "ai_Table[9]"},
      {896, K::Int, K::Int, {}, "ai_Table[10]"}, {900, K::Int, K::Int, {}, "ai_Table[11]"},
      {904, K::Int, K::Int, {}, "ai_Table[12]"}, {908, K::Int, K::Int, {}, "ai_Table[13]"},
      {912, K::Int, K::Int, {}, "ai_Table[14]"}, {916, K::Int, K::Int, {}, "ai_Table[15]"},
      {920, K::Int, K::Int, {}, "ai_Table[16]"}, {924, K::Int, K::Int, {}, "ai_Table[17]"},
      {928, K::Int, K::Int, {}, "ai_Table[18]"}, {932, K::Int, K::Int, {}, "ai_Table[19]"},
      {936, K::Int, K::Int, {}, "ai_Table[20]"}, {940, K::Int, K::Int, {}, "ai_Table[21]"}};
  static const MOD_tdst_Model model = {"Other", rows, static_cast<i32>(sizeof(rows) / sizeof(rows[0]))};
  return model;
}

// Keys of the further models, their variables and their instances.
struct ModelFiles {
  const MOD_tdst_Model* model;
  u32 modelKey, varsKey, firstInstance;
  i32 instances;
};
inline const std::vector<ModelFiles>& Files() {
  static const std::vector<ModelFiles> files = {
      {&CAM_gst_MainModel, 0x6E000200u, 0x6E000201u, 0x6E000202u, 1},
      {&CAM_gst_ZoneModel, 0x6E000210u, 0x6E000211u, 0x6E000212u, kZones},
      {&IO_gst_ScriptedPathModel, 0x6E000220u, 0x6E000221u, 0x6E000222u, kPaths},
      {&OtherModel(), 0x6E000230u, 0x6E000231u, 0x6E000232u, 2},
  };
  return files;
}

// The functions the manager and the camera switch tracks to.
inline std::vector<u32> PlainKeys() {
  return {CAM_C_KeyScriptedHold, CAM_C_KeyFollowNoZone, CAM_C_KeyZoneStandard, CAM_C_KeyFreeDebugCamera,
          CAM_C_KeyFreeCamera,   CAM_C_KeyCombat,       CAM_C_KeyCutToZone,    CAM_C_KeyZoneArbitration,
          CAM_C_KeyZoneReference, CAM_C_KeyShot,         CAM_C_KeyFixedView,    CAM_C_KeyEvent,
          CAM_C_KeyEndLook,      CAM_C_KeyShotTriggerStart, CAM_C_KeyShotTriggerRun, CAM_C_KeyShotTriggerSequence};
}

class CameraManagerWorld : public smalltest::SmallModelWorld {
 protected:
  void AddFiles(bigtool::BigFileBuilder& b) override {
    herotest::WriteHero(b);
    for (const ModelFiles& f : Files()) {
      aitool::Vars vars;
      std::string error;
      EXPECT_TRUE(aitool::LayoutVars(aitool::ModelLayout(*f.model, {}), &vars, &error)) << error;
      b.AddFile(f.varsKey, aitool::VarsFile(vars));
      b.AddFile(f.modelKey, aitool::ModelFile({{f.varsKey, ".ova"}}));
      for (i32 i = 0; i < f.instances; ++i)
        b.AddFile(f.firstInstance + static_cast<u32>(i), aitool::InstanceFile(f.modelKey, 0));
    }
  }

  void SetUp() override {
    SmallModelWorld::SetUp();
    for (u32 k : {kCameraKey, kGameStateKey, kRewindKey, kHeroKey, CAM_C_ManagerKey})
      extraFiles_.push_back({k, {0, 0, 0, 0}});
    LoadModel(CAM_gst_ManagerModel, {},
              {{CAM_C_KeyManagerOnStateMessage, MOD_Native<CAM_Manager_OnStateMessage>},
               {CAM_C_KeyManagerCheckActors, MOD_Native<CAM_Manager_CheckActors>},
               {CAM_C_KeyManagerZoneState, MOD_Native<CAM_Manager_ZoneState>},
               {CAM_C_KeyManagerIdleState, MOD_Native<CAM_Manager_IdleState>},
               {CAM_C_KeyManagerScriptedState, MOD_Native<CAM_Manager_ScriptedState>},
               {CAM_C_KeyManagerInit, MOD_Native<CAM_Manager_Init>},
               {CAM_C_KeyManagerStart, MOD_Native<CAM_Manager_Start>},
               {CAM_C_KeyManagerOnReflex, MOD_Native<CAM_Manager_OnReflex>},
               {CAM_C_KeyManagerHandOverDelay, MOD_Native<CAM_Manager_HandOverDelay>},
               {CAM_C_KeyZoneInitReference, MOD_Native<CAM_Zone_InitReference>},
               {CAM_C_KeyZoneMessages, MOD_Native<CAM_Zone_Messages>},
               {CAM_C_KeyZoneInit, MOD_Native<CAM_Zone_Init>},
               {CAM_C_KeyZoneRegister, MOD_Native<CAM_Zone_Register>},
               {CAM_C_KeyZoneUnregisterOnReflex, MOD_Native<CAM_Zone_UnregisterOnReflex>},
               {CAM_C_KeyZoneUnregister, MOD_Native<CAM_Zone_Unregister>}},
              {0, 0, 0, 0, 0}, 1, PlainKeys());
    manager_ = hero_;
    std::vector<std::vector<OBJ_tdst_GameObject*>> made;
    for (const ModelFiles& f : Files()) {
      made.emplace_back();
      for (i32 i = 0; i < f.instances; ++i) {
        AI_tdst_Instance* instance = AI_LoadUniverseInstance(f.firstInstance + static_cast<u32>(i));
        ASSERT_NE(instance, nullptr);
        made.back().push_back(Object(instance));
      }
    }
    camera_ = made[0][0];
    zones_ = made[1];
    paths_ = made[2];
    gameState_ = made[3][0];
    notified_ = made[3][1];
    heroObject_ = Object(herotest::LoadHero());
    rewind_ = Loose();
    Bind(CAM_C_ManagerKey, manager_);
    Bind(kCameraKey, camera_);
    Bind(kGameStateKey, gameState_);
    Bind(kHeroKey, heroObject_);
    Bind(kRewindKey, rewind_);
    WOR_gi_LoadCounter = FreshLoadCounter();
    M()->mi_SelectedZone = -1;
    calls_.Clear();
  }

  static void Bind(u32 key, OBJ_tdst_GameObject* o) { LOA_AddAddress(BIG_KeyToPos(key), o); }
  static AI_tdst_Instance* InstanceOf(OBJ_tdst_GameObject* o) { return o->pst_Behaviour->pst_AIInstance.get(); }

  CAM_Manager_tdst_Vars* M() { return CAM_Manager_Vars(instances_[0]); }
  CAM_Main_tdst_Vars* C() { return CAM_Main_Vars(InstanceOf(camera_)); }
  CAM_Zone_tdst_Vars* Z(i32 i) { return CAM_Zone_Vars(InstanceOf(zones_[i])); }
  IO_ScriptedPath_tdst_Vars* P(i32 i) { return IO_ScriptedPath_Vars(InstanceOf(paths_[i])); }
  u8* OtherVars(OBJ_tdst_GameObject* o) { return InstanceOf(o)->pc_VarsBuffer.get(); }
  Tarvek_tdst_Vars* Hero() { return Tarvek_Vars(InstanceOf(heroObject_)); }

  AI_tdst_Function* ManagerTrack(i32 t) { return instances_[0]->apst_Tracks[t].get(); }
  AI_tdst_Function* CameraTrack(i32 t) { return InstanceOf(camera_)->apst_Tracks[t].get(); }

  // Registers the zones, in order, as the zone model will.
  void Register(std::initializer_list<i32> zones) {
    i32 n = 0;
    for (i32 z : zones) M()->mo_Zones[n++].Set(zones_[z]);
    M()->mi_ZoneCount = n;
  }

  // A table routine run on the manager's track as the AI pass would, with a
  // node slot of its own.
  int RunOn(i32 track, int (*routine)()) { return RunOn(manager_, track, routine); }
  int RunOn(OBJ_tdst_GameObject* o, i32 track, int (*routine)()) {
    i32 slot = 0;
    i32* saved = AI_gpi_CurrentNodeSlot;
    AI_gpi_CurrentNodeSlot = &slot;
    const int r = RunOnTrack(o, track, routine);
    AI_gpi_CurrentNodeSlot = saved;
    return r;
  }
  int Run(int (*routine)()) { return RunOn(2, routine); }
  std::string W(const void* p) { return std::to_string(plat::PtrToWord(p)); }

  OBJ_tdst_GameObject* manager_ = nullptr;
  OBJ_tdst_GameObject* camera_ = nullptr;
  OBJ_tdst_GameObject* gameState_ = nullptr;
  OBJ_tdst_GameObject* notified_ = nullptr;
  OBJ_tdst_GameObject* heroObject_ = nullptr;
  OBJ_tdst_GameObject* rewind_ = nullptr;
  std::vector<OBJ_tdst_GameObject*> zones_, paths_;
};

}  // namespace cammgrtest
