// A world for the sand birds: birds of the bird model (the fixture's object
// is the first), the hero under his key with his variables, each bird with
// an action kit of 40 actions that can be played and finished, the real AI
// pass and the pending-call listener; fixed frame time and seeded draws.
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
#include "models/sand_bird/sand_bird.h"
#include "platform/crt.h"
#include "sand_man_blade.h"
#include "small_model_world.h"
#include "tarvek_instance.h"
#include "track_run.h"

namespace birdtest {

using Vec = MATH_tdst_Vector;

constexpr u32 kHeroKey = 0xcc000431u;

inline std::vector<modtest::Row> Rows() {
  return {{SANDBIRD_C_KeyInit, MOD_Native<SandBird_Init>},
          {SANDBIRD_C_KeyJoinActorList, MOD_Native<SandBird_JoinActorList>},
          {SANDBIRD_C_KeyLeaveActorLists, MOD_Native<SandBird_LeaveActorLists>},
          {SANDBIRD_C_KeyFlyToWaypoint, MOD_Native<SandBird_bhv_FlyToWaypoint>},
          {SANDBIRD_C_KeyPerchIdle, MOD_Native<SandBird_bhv_PerchIdle>},
          {SANDBIRD_C_KeyUpdate, MOD_Native<SandBird_Update>},
          {SANDBIRD_C_KeyFallDead, MOD_Native<SandBird_bhv_FallDead>},
          {SANDBIRD_C_KeyEndDeath, MOD_Native<SandBird_bhv_EndDeath>},
          {SANDBIRD_C_KeyReadMessages, MOD_Native<SandBird_ReadMessages>},
          {SANDBIRD_C_KeyCloseIn, MOD_Native<SandBird_bhv_CloseIn>},
          {SANDBIRD_C_KeyDive, MOD_Native<SandBird_bhv_Dive>},
          {SANDBIRD_C_KeyApproach, MOD_Native<SandBird_bhv_Approach>},
          {SANDBIRD_C_KeyDestroyLater, MOD_Native<SandBird_bhv_DestroyLater>},
          {SANDBIRD_C_KeyTakeOffDelay, MOD_Native<SandBird_bhv_TakeOffDelay>},
          {SANDBIRD_C_KeyReportOnly, MOD_Native<SandBird_ReportOnly>},
          {SANDBIRD_C_KeyHoverAttack, MOD_Native<SandBird_bhv_HoverAttack>},
          {SANDBIRD_C_KeyDiveMissed, MOD_Native<SandBird_bhv_DiveMissed>},
          {SANDBIRD_C_KeyHurtReaction, MOD_Native<SandBird_bhv_HurtReaction>},
          {SANDBIRD_C_KeyGetUp, MOD_Native<SandBird_bhv_GetUp>},
          {SANDBIRD_C_KeyLieOnGround, MOD_Native<SandBird_bhv_LieOnGround>},
          {SANDBIRD_C_KeyRetrieved, MOD_Native<SandBird_bhv_Retrieved>},
          {SANDBIRD_C_KeyKnockedDown, MOD_Native<SandBird_bhv_KnockedDown>},
          {SANDBIRD_C_KeyRepulsed, MOD_Native<SandBird_bhv_Repulsed>},
          {SANDBIRD_C_KeyRetrievedStanding, MOD_Native<SandBird_bhv_RetrievedStanding>},
          {SANDBIRD_C_KeyWallingAttackEnd, MOD_Native<SandBird_bhv_WallingAttackEnd>},
          {SANDBIRD_C_KeyDeadOnGround, MOD_Native<SandBird_bhv_DeadOnGround>},
          {SANDBIRD_C_KeySpawnDeathDouble, MOD_Native<SandBird_bhv_SpawnDeathDouble>},
          {SANDBIRD_C_KeyChase, MOD_Native<SandBird_bhv_Chase>},
          {SANDBIRD_C_KeyWallAttack, MOD_Native<SandBird_bhv_WallAttack>},
          {SANDBIRD_C_KeyPerchProbe, MOD_Native<SandBird_bhv_PerchProbe>},
          {SANDBIRD_C_KeyPerchPoke, MOD_Native<SandBird_bhv_PerchPoke>},
          {SANDBIRD_C_KeyStepBack, MOD_Native<SandBird_bhv_StepBack>},
          {SANDBIRD_C_KeyPoked, MOD_Native<SandBird_bhv_Poked>}};
}

class BirdWorld : public smalltest::SmallModelWorld {
 protected:
  void AddFiles(bigtool::BigFileBuilder& b) override { herotest::WriteHero(b); }

  // `birds` birds and the hero (at the origin).
  void Build(int birds) {
    extraFiles_.push_back({kHeroKey, {0, 0, 0, 0}});
    LoadModel(SANDBIRD_gst_Model, {}, Rows(), birdTracks_, birds);
    birds_ = objects_;
    heroObject_ = Object(herotest::LoadHero());
    LOA_AddAddress(BIG_KeyToPos(kHeroKey), heroObject_);
    WOR_gi_LoadCounter = FreshLoadCounter();
    savedWorld_ = WOR_gpst_CurrentWorld;
    WOR_gpst_CurrentWorld = World();
    ENG_gf_GameTime = 100.0f;
    ENG_gf_FrameTime = 0.02f;
    plat::SRand(7);
    for (OBJ_tdst_GameObject* b : birds_) GiveKit(b);
    calls_.Clear();
  }
  void TearDown() override {
    WOR_gpst_CurrentWorld = savedWorld_;
    SmallModelWorld::TearDown();
  }

  // The object gets an action kit of 40 one-item actions and plays action 0.
  void GiveKit(OBJ_tdst_GameObject* o) {
    o->ul_IdentityFlags |= OBJ_C_IdentityFlag_Anims;
    if (!o->pst_Body->pst_VisualOrAnim) o->pst_Body->pst_VisualOrAnim = ANI_Create();
    constexpr u32 n = 40;
    auto* kit = static_cast<ACT_tdst_ActionKit*>(MEM_AllocZeroed(8 + 4 * n));
    kit->uw_NbActions = n;
    kit->uw_RefCount = 1;
    ANI_tdst_Anim* a = OBJ_pst_GetAnim(o);
    a->pst_ActionKit = kit;
    a->apst_Layers[0].pst_Layer = ANI_CreateLayer(o);
    for (u32 i = 0; i < n; ++i) {
      auto* act = static_cast<ACT_tdst_Action*>(MEM_AllocZeroed(4 + sizeof(ACT_tdst_ActionItem)));
      act->uc_NbItems = 1;
      act->uc_LoopItem = 255;
      act->uw_RefCount = 1;
      act->ast_Items[0].uc_CustomFlags = 1;
      act->ast_Items[0].uc_Repeat = 1;
      kit->apst_Actions[i] = act;
    }
    AI_EvalFunc_ACTSetAction_C(o, 0);
  }
  static void Finish(OBJ_tdst_GameObject* o, bool finished = true) {
    ANI_tdst_Layer* l0 = ANI_pst_GetLayer(OBJ_pst_GetAnim(o), 0);
    if (finished)
      l0->uw_Flags |= ANI_C_Layer_Finished;
    else
      l0->uw_Flags &= static_cast<u16>(~ANI_C_Layer_Finished);
  }
  static i32 Playing(OBJ_tdst_GameObject* o) { return AI_EvalFunc_ACTGetAction_C(o); }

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
  // The object and its stored position.
  static void Put(OBJ_tdst_GameObject* o, Vec p) {
    Place(o, p);
    SetVector(o, SandBirdVar::v_Position, p);
  }
  AI_tdst_Function* Track(OBJ_tdst_GameObject* o, i32 t) { return InstanceOf(o)->apst_Tracks[t].get(); }
  void SetTrack(OBJ_tdst_GameObject* o, i32 t, u32 key) { InstanceOf(o)->apst_Tracks[t] = Function(key); }
  bool Runs(OBJ_tdst_GameObject* o, i32 t, u32 key) { return Track(o, t) == Function(key); }

  // The hero's behaviour number.
  void HeroBehaviour(i32 b) { MOD_SetInt(VarsOf(heroObject_), 1208, b); }

  void Tick(float dt = 0.02f) {
    ENG_gf_GameTime += dt;
    ENG_gf_FrameTime = dt;
  }

  // A collision report of the object this frame.
  void Report(OBJ_tdst_GameObject* o, u32 flags, OBJ_tdst_GameObject* other = nullptr) {
    WOR_tdst_World* w = World();
    COL_tdst_Report& r = w->dst_Reports[w->l_NbReports++];
    r = COL_tdst_Report{};
    r.pst_A = o;
    r.pst_B = other;
    r.ul_Flags = flags;
    r.st_Normal = Vec{0.0f, 0.0f, 1.0f};
  }
  void ClearReports() { World()->l_NbReports = 0; }

  u32 birdTracks_[5] = {0, 0, 0, 0, 0};
  std::vector<OBJ_tdst_GameObject*> birds_;
  OBJ_tdst_GameObject* heroObject_ = nullptr;
  WOR_tdst_World* savedWorld_ = nullptr;
};

}  // namespace birdtest
