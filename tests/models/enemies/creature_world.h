// A small world for the creature models: objects of one model run by the
// real AI pass (the fixture's object is the first), the hero under his key
// with his variables, action kits whose one-item actions can be played and
// finished, this world current while the test runs, fixed game time and
// frame time, seeded draws, collision reports made by hand; the pending-call
// listener of the small world.
#pragma once
#include <string>
#include <vector>

#include "ai/library/ai_act.h"
#include "ai/library/ai_control.h"
#include "ai/library/ai_msg.h"
#include "ai/library/ai_obj.h"
#include "base/bigfile/bigfile.h"
#include "base/loader/loader.h"
#include "base/memory/allocator.h"
#include "collision/col/col_world.h"
#include "engine/ani/ani.h"
#include "models/hero/hero_layer_stage.h"
#include "platform/crt.h"
#include "models/runtime/small_model_world.h"
#include "models/hero/tarvek_instance.h"
#include "models/runtime/track_run.h"

namespace creaturetest {

using Vec = MATH_tdst_Vector;

constexpr u32 kHeroKey = 0xcc000431u;

// The object gets an action kit of `count` one-item actions (each item with
// the flags) and plays action `first`.
inline void GiveKit(OBJ_tdst_GameObject* o, u32 count, u8 flags = 0, i32 first = 0) {
  o->ul_IdentityFlags |= OBJ_C_IdentityFlag_Anims;
  if (!o->pst_Body->pst_VisualOrAnim) o->pst_Body->pst_VisualOrAnim = ANI_Create();
  auto* kit = static_cast<ACT_tdst_ActionKit*>(MEM_AllocZeroed(8 + 4 * count));
  kit->uw_NbActions = static_cast<u16>(count);
  kit->uw_RefCount = 1;
  ANI_tdst_Anim* a = OBJ_pst_GetAnim(o);
  a->pst_ActionKit = kit;
  a->apst_Layers[0].pst_Layer = ANI_CreateLayer(o);
  for (u32 i = 0; i < count; ++i) modtest::KitOneItemAction(o, static_cast<i32>(i), flags);
  AI_EvalFunc_ACTSetAction_C(o, first);
}
// The object's action finished, or playing on.
inline void Finish(OBJ_tdst_GameObject* o, bool finished = true) {
  ANI_tdst_Layer* l0 = ANI_pst_GetLayer(OBJ_pst_GetAnim(o), 0);
  if (finished)
    l0->uw_Flags |= ANI_C_Layer_Finished;
  else
    l0->uw_Flags &= static_cast<u16>(~ANI_C_Layer_Finished);
}
inline i32 Playing(OBJ_tdst_GameObject* o) { return AI_EvalFunc_ACTGetAction_C(o); }

class CreatureWorld : public smalltest::SmallModelWorld {
 protected:
  void AddFiles(bigtool::BigFileBuilder& b) override { herotest::WriteHero(b); }

  // `count` objects of the model with its routines and tracks, then the
  // hero loaded under his key.
  void LoadWithHero(const MOD_tdst_Model& model, const std::vector<modtest::Row>& rows, const u32 (&tracks)[5],
                    int count = 1) {
    extraFiles_.push_back({kHeroKey, {0, 0, 0, 0}});
    LoadModel(model, {}, rows, tracks, count);
    heroObject_ = Object(herotest::LoadHero());
    LOA_AddAddress(BIG_KeyToPos(kHeroKey), heroObject_);
  }
  // Once everything is loaded: a fresh load counter, this world current,
  // game time 100, frames of 0.02 s, the draws seeded.
  void Start(u32 seed) {
    WOR_gi_LoadCounter = FreshLoadCounter();
    savedWorld_ = WOR_gpst_CurrentWorld;
    WOR_gpst_CurrentWorld = World();
    current_ = true;
    ENG_gf_GameTime = 100.0f;
    ENG_gf_FrameTime = 0.02f;
    plat::SRand(seed);
  }
  void TearDown() override {
    if (current_) WOR_gpst_CurrentWorld = savedWorld_;
    current_ = false;
    SmallModelWorld::TearDown();
  }

  static void Finish(OBJ_tdst_GameObject* o, bool finished = true) { creaturetest::Finish(o, finished); }
  static i32 Playing(OBJ_tdst_GameObject* o) { return creaturetest::Playing(o); }
  static u8* VarsOf(OBJ_tdst_GameObject* o) { return o->pst_Behaviour->pst_AIInstance->pc_VarsBuffer.get(); }
  static AI_tdst_Instance* InstanceOf(OBJ_tdst_GameObject* o) { return o->pst_Behaviour->pst_AIInstance.get(); }
  static i32 Int(OBJ_tdst_GameObject* o, u32 at) { return MOD_GetInt(VarsOf(o), at); }
  static float Float(OBJ_tdst_GameObject* o, u32 at) { return MOD_GetFloat(VarsOf(o), at); }
  static Vec Vector(OBJ_tdst_GameObject* o, u32 at) {
    Vec v;
    MOD_GetVector(VarsOf(o), at, &v);
    return v;
  }
  static void SetInt(OBJ_tdst_GameObject* o, u32 at, i32 v) { MOD_SetInt(VarsOf(o), at, v); }
  static void SetFloat(OBJ_tdst_GameObject* o, u32 at, float v) { MOD_SetFloat(VarsOf(o), at, v); }
  static void SetVector(OBJ_tdst_GameObject* o, u32 at, Vec v) { MOD_SetVector(VarsOf(o), at, &v); }
  static void SetObj(OBJ_tdst_GameObject* o, u32 at, OBJ_tdst_GameObject* w) {
    MOD_SetObjectWord(VarsOf(o), at, plat::PtrToWord(w));
  }
  static OBJ_tdst_GameObject* Obj(OBJ_tdst_GameObject* o, u32 at) { return MOD_Object(MOD_GetObjectWord(VarsOf(o), at)); }
  static void Place(OBJ_tdst_GameObject* o, Vec p) { AI_EvalFunc_OBJSetPosition_C(o, &p); }
  static Vec At(OBJ_tdst_GameObject* o) {
    Vec p;
    AI_EvalFunc_OBJGetPosition_C(o, &p);
    return p;
  }
  AI_tdst_Function* Track(OBJ_tdst_GameObject* o, i32 t) { return InstanceOf(o)->apst_Tracks[t].get(); }
  void SetTrack(OBJ_tdst_GameObject* o, i32 t, u32 key) { InstanceOf(o)->apst_Tracks[t] = Function(key); }
  bool Runs(OBJ_tdst_GameObject* o, i32 t, u32 key) { return Track(o, t) == Function(key); }

  // The hero's behaviour number.
  void HeroBehaviour(i32 b) { MOD_SetInt(VarsOf(heroObject_), 1208, b); }

  // One frame later.
  void Tick(float dt = 0.02f) {
    ENG_gf_GameTime += dt;
    ENG_gf_FrameTime = dt;
  }

  // A collision report of the object this frame.
  void Report(OBJ_tdst_GameObject* o, u32 flags, Vec normal, OBJ_tdst_GameObject* other = nullptr) {
    WOR_tdst_World* w = World();
    COL_tdst_Report& r = w->dst_Reports[w->l_NbReports++];
    r = COL_tdst_Report{};
    r.pst_A = o;
    r.pst_B = other;
    r.ul_Flags = flags;
    r.st_Normal = normal;
  }
  void ClearReports() { World()->l_NbReports = 0; }

  OBJ_tdst_GameObject* heroObject_ = nullptr;

 private:
  WOR_tdst_World* savedWorld_ = nullptr;
  bool current_ = false;
};

}  // namespace creaturetest
