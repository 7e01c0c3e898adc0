// A world for the scripted path: the path (the fixture's object, laid out by
// the path's layout, its routines as the link table), the camera manager,
// the main camera, the Global object, the rewind manager and the hero under
// their keys, two objects of a small model standing for the game-state
// object and the object a path notifies, event tracks given to the path,
// and the pending-call listener.
#pragma once
#include <string>
#include <vector>

#include "ai/ai_layout.h"
#include "ai/ai_writer.h"
#include "ai/interp/ai_factory.h"
#include "ai/library/ai_control.h"
#include "ai/library/ai_fact.h"
#include "ai/library/ai_obj.h"
#include "base/bigfile/bigfile.h"
#include "base/input/input.h"
#include "base/loader/loader.h"
#include "base/memory/allocator.h"
#include "bigfile/big_writer.h"
#include "models/camera/camera_manager_world.h"
#include "engine/eve/eve.h"
#include "models/camera/camera/camera.h"
#include "models/camera/camera_manager/camera_manager.h"
#include "models/managers/global/global.h"
#include "models/level/scripted_path/scripted_path.h"
#include "models/managers/vcr_manager/vcr_manager.h"
#include "models/runtime/small_model_world.h"
#include "models/hero/tarvek_instance.h"
#include "models/runtime/track_run.h"

namespace pathtest {

using V = MATH_tdst_Vector;
using Strings = std::vector<std::string>;

constexpr u32 kCameraKey = 0xcc000403u, kGameStateKey = 0xcc00008eu, kRewindKey = 0x0a000411u,
              kHeroKey = 0xcc000431u;

struct Files {
  const MOD_tdst_Model* model;
  u32 modelKey, varsKey, instanceKey;
};
inline const std::vector<Files>& OtherFiles() {
  static const std::vector<Files> files = {
      {&CAM_gst_ManagerModel, 0x6E000300u, 0x6E000301u, 0x6E000302u},
      {&CAM_gst_MainModel, 0x6E000303u, 0x6E000304u, 0x6E000305u},
      {&cammgrtest::OtherModel(), 0x6E000306u, 0x6E000307u, 0x6E000308u},
      {&cammgrtest::OtherModel(), 0x6E000306u, 0x6E000307u, 0x6E000309u},
      {&VCR_gst_ManagerModel, 0x6E00030Au, 0x6E00030Bu, 0x6E00030Cu},
  };
  return files;
}

class ScriptedPathWorld : public smalltest::SmallModelWorld {
 protected:
  void AddFiles(bigtool::BigFileBuilder& b) override {
    herotest::WriteHero(b);
    WriteGlobalObject(b);
    for (const Files& f : OtherFiles()) {
      aitool::Vars vars;
      std::string error;
      EXPECT_TRUE(aitool::LayoutVars(aitool::ModelLayout(*f.model, {}), &vars, &error)) << error;
      b.AddFile(f.varsKey, aitool::VarsFile(vars));
      b.AddFile(f.modelKey, aitool::ModelFile({{f.varsKey, ".ova"}}));
      b.AddFile(f.instanceKey, aitool::InstanceFile(f.modelKey, 0));
    }
  }

  void SetUp() override {
    SmallModelWorld::SetUp();
    for (u32 k : {kCameraKey, kGameStateKey, kRewindKey, kHeroKey, CAM_C_ManagerKey})
      extraFiles_.push_back({k, {0, 0, 0, 0}});
    LoadModel(IO_gst_ScriptedPathModel, {},
              {{IO_SCRIPTEDPATH_C_KeyIdle, MOD_Native<IO_ScriptedPath_fn_Idle>},
               {IO_SCRIPTEDPATH_C_KeyInit, MOD_Native<IO_ScriptedPath_fn_Init>},
               {IO_SCRIPTEDPATH_C_KeyRestore, MOD_Native<IO_ScriptedPath_fn_Restore>},
               {IO_SCRIPTEDPATH_C_KeyListen, MOD_Native<IO_ScriptedPath_fn_Listen>},
               {IO_SCRIPTEDPATH_C_KeyPlay, MOD_Native<IO_ScriptedPath_fn_Play>},
               {IO_SCRIPTEDPATH_C_KeyOnRemove, MOD_Native<IO_ScriptedPath_fn_OnRemove>},
               {IO_SCRIPTEDPATH_C_KeySave, MOD_Native<IO_ScriptedPath_fn_Save>}},
              {0, 0, 0, 0, 0}, 1);
    path_ = hero_;
    std::vector<OBJ_tdst_GameObject*> made;
    for (const Files& f : OtherFiles()) {
      AI_tdst_Instance* instance = OwnInstance(f.instanceKey);
      ASSERT_NE(instance, nullptr);
      made.push_back(Object(instance));
    }
    manager_ = made[0];
    camera_ = made[1];
    gameState_ = made[2];
    notified_ = made[3];
    rewind_ = made[4];
    LoadGlobalObject();
    heroObject_ = Object(herotest::LoadHero());
    Bind(CAM_C_ManagerKey, manager_);
    Bind(kCameraKey, camera_);
    Bind(kGameStateKey, gameState_);
    Bind(kHeroKey, heroObject_);
    Bind(kRewindKey, rewind_);
    WOR_gi_LoadCounter = FreshLoadCounter();
    P()->mk_owner = -1;
    P()->mi_ListenerValue = -1;
    MOD_SetInt(OtherVars(notified_), 56, 77);
    ENG_gf_GameTime = 10.0f;
    ENG_gf_FrameTime = 0.02f;
    INO_gul_Buttons = INO_gul_PrevButtons = 0;
    AI_EvalFunc_TIMESetFactor_C(1.0f);
    calls_.Clear();
  }
  void TearDown() override {
    if (path_ && path_->pst_Behaviour && path_->pst_Behaviour->pst_Events) EVE_FreeObjectEvents(path_);
    INO_gul_Buttons = INO_gul_PrevButtons = 0;
    AI_EvalFunc_TIMESetFactor_C(1.0f);
    AI_EvalFunc_AIClearActorSlot_C(0);
    AI_EvalFunc_AIClearActorSlot_C(1);
    SmallModelWorld::TearDown();
  }

  static void Bind(u32 key, OBJ_tdst_GameObject* o) { LOA_AddAddress(BIG_KeyToPos(key), o); }
  static AI_tdst_Instance* InstanceOf(OBJ_tdst_GameObject* o) { return o->pst_Behaviour->pst_AIInstance.get(); }
  IO_ScriptedPath_tdst_Vars* P() { return IO_ScriptedPath_Vars(instances_[0]); }
  CAM_Manager_tdst_Vars* M() { return CAM_Manager_Vars(InstanceOf(manager_)); }
  VCR_Manager_tdst_Vars* R() { return VCR_Manager_Vars(InstanceOf(rewind_)); }
  Global_tdst_Vars* G() { return Global_Vars(InstanceOf(global_)); }
  static u8* OtherVars(OBJ_tdst_GameObject* o) { return InstanceOf(o)->pc_VarsBuffer.get(); }
  AI_tdst_Function* PathTrack(i32 t) { return instances_[0]->apst_Tracks[t].get(); }

  // The path gets `tracks` event tracks of one long event each, running.
  void GiveTracks(u32 tracks = 1) {
    EVE_tdst_ObjectEvents* d = EVE_CreateObjectEvents(path_);
    EVE_tdst_ListTracks* list = d->pst_ListTracks.get();
    list->uw_NbTracks = static_cast<u16>(tracks);
    list->dst_Track = static_cast<EVE_tdst_Track*>(MEM_AllocZeroed(tracks * sizeof(EVE_tdst_Track)));
    for (u32 i = 0; i < tracks; ++i) {
      EVE_tdst_Track* t = list->dst_Track.get() + i;
      t->w_TrackNumber = -1;
      t->uw_Flags = EVE_C_Track_RunningInit;
      t->uw_NbEvents = 1;
      t->dst_Event = static_cast<EVE_tdst_Event*>(MEM_AllocZeroed(sizeof(EVE_tdst_Event)));
      t->dst_Event.get()[0].uw_NumFrames = 6000;
    }
    EVE_AllocStates(d, list);
  }
  EVE_tdst_TrackState& TrackState(u32 i) { return path_->pst_Behaviour->pst_Events->pst_States.get()[i]; }
  void StopTracks() {
    EVE_tdst_ObjectEvents* d = path_->pst_Behaviour->pst_Events.get();
    for (u32 i = 0; i < d->uw_NbStates; ++i) TrackState(i).uw_Flags &= ~EVE_C_State_Running;
  }

  // One run of the play track, dt seconds after the previous one.
  int Play(float dt = 0.02f) {
    ENG_gf_GameTime += dt;
    ENG_gf_FrameTime = dt;
    return RunOnTrack(path_, 2, IO_ScriptedPath_fn_Play);
  }
  // The path asked to play and its first run made: it plays.
  void Started() {
    IO_ScriptedPath_Start(path_, nullptr);
    Play();
    ASSERT_EQ(P()->mi_Playing, 1);
  }

  // The factory integer of the key (-1 when it has none).
  i32 Saved(i32 key) {
    MOD_ProcFrame frame(path_);
    if (!AI_EvalFunc_FACTFind_C(static_cast<u32>(key)) || !AI_EvalFunc_FACTHas_C(0x20)) return -1;
    return AI_EvalFunc_FACTGetInteger_C();
  }
  void Save(i32 key, i32 bits) {
    MOD_ProcFrame frame(path_);
    if (!AI_EvalFunc_FACTFind_C(static_cast<u32>(key))) AI_EvalFunc_FACTAttach_C(static_cast<u32>(key));
    AI_EvalFunc_FACTSetInteger_C(bits);
  }

  static std::string W(const void* p) { return std::to_string(plat::PtrToWord(p)); }

  OBJ_tdst_GameObject* path_ = nullptr;
  OBJ_tdst_GameObject* manager_ = nullptr;
  OBJ_tdst_GameObject* camera_ = nullptr;
  OBJ_tdst_GameObject* gameState_ = nullptr;
  OBJ_tdst_GameObject* notified_ = nullptr;
  OBJ_tdst_GameObject* rewind_ = nullptr;
  OBJ_tdst_GameObject* heroObject_ = nullptr;
};

}  // namespace pathtest
