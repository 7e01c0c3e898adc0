// The hero world of the fight tests: the gear world with the fight's track
// functions among the model's functions, an actor to fight, press times of
// the pad's buttons, and readers of the actor-manager queries made.
#pragma once
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "ai/interp/ai_exec.h"
#include "ai/library/ai_act.h"
#include "ai/library/ai_dyn.h"
#include "base/memory/allocator.h"
#include "collision/dyn/dyn.h"
#include "collision/col/col_pass.h"
#include "collision/col/col_report.h"
#include "engine/ani/ani.h"
#include "models/enemies/sand_man/sand_man_vars.h"
#include "models/hero/tarvek_gear_world.h"

namespace fighttest {

using leaftest::V;

constexpr u32 kWallingFunction = 0x33000166u;
constexpr u32 kDrainFunction = 0x0a000529u;
constexpr u32 kWallMoveFunction = 0x33000f22u;
constexpr u32 kStanceFunction = 0x057ccb4du;
constexpr u32 kPowerFunction = 0x33000f7eu;
// An instance of the model of actors that always take the sword combo.
constexpr u32 kComboInstance = enemytest::kBirdInstance;

class FightWorld : public geartest::GearWorld {
 protected:
  std::vector<u32> ExtraFunctions() const override {
    return {geartest::kDeathFunction, kWallingFunction, kDrainFunction, kWallMoveFunction, kStanceFunction,
            kPowerFunction};
  }
  void SetUp() override {
    GearWorld::SetUp();
    actor_ = LooseSoldier();
    FreshSoldier();
    Tarvek_tdst_Vars* v = Vars();
    v->i_PadIndex = 0;
    v->i_LastInputEvent = 0;
    v->f_GuardReactTime = -100.0f;
    v->mf_MultiBlockTime = -100.0f;
    v->f_SwordToggleTime = -100.0f;
    ClearPresses();
  }
  void TearDown() override {
    if (layer_) {
      OBJ_pst_GetAnim(hero_)->apst_Layers[0].ul_Key = 0xFFFFFFFFu;
      ANI_FreeLayer(layer_, 0);
      layer_ = nullptr;
    }
    GearWorld::TearDown();
    for (ACT_tdst_Action* a : staged_) MEM_Free(a);
    staged_.clear();
  }

  // The hero plays the action at the item whose flags are given; the layer
  // has finished it or not.
  void Stage(i32 action, i32 item = 0, u32 flags = 0, bool finished = false) {
    auto* act = static_cast<ACT_tdst_Action*>(MEM_AllocZeroed(4 + 8 * sizeof(ACT_tdst_ActionItem)));
    act->uc_NbItems = 8;
    act->uc_LoopItem = 255;
    act->ast_Items[item].uc_CustomFlags = static_cast<u8>(flags);
    staged_.push_back(act);
    ANI_tdst_Anim* a = OBJ_pst_GetAnim(hero_);
    a->pst_CurrentAction = act;
    a->uw_CurrentAction = static_cast<u16>(action);
    a->uc_CurrentItem = static_cast<u8>(item);
    a->uw_TargetAction = 0xFFFF;
    a->st_Transition.uw_Action = 0xFFFF;
    ANI_tdst_Layer* l0 = ANI_pst_GetLayer(a, 0);
    if (!l0) {
      l0 = layer_ = ANI_CreateLayer(hero_);
      a->apst_Layers[0].pst_Layer = l0;
    }
    if (finished)
      l0->uw_Flags |= ANI_C_Layer_Finished;
    else
      l0->uw_Flags &= static_cast<u16>(~ANI_C_Layer_Finished);
    Vars()->i_CurrentAction = action;
  }

  // Runs a table routine of the hero as the AI pass would on track 2; its
  // result, and whether it wrote its node slot (it ended).
  int Run(int (*routine)(), bool* ended = nullptr) {
    i32 slot = 0;
    i32* savedSlot = AI_gpi_CurrentNodeSlot;
    const i32 savedTrack = AI_gi_CurrentTrack;
    AI_gi_CurrentTrack = 2;
    AI_gpst_CurrentGameObject = AI_gpst_ApplyGameObject = hero_;
    AI_gpst_CurrentInstance = AI_gpst_ApplyInstance = Instance();
    AI_gpi_CurrentNodeSlot = &slot;
    const int result = routine();
    AI_gpi_CurrentNodeSlot = savedSlot;
    AI_gi_CurrentTrack = savedTrack;
    AI_gpst_CurrentGameObject = AI_gpst_ApplyGameObject = nullptr;
    AI_gpst_CurrentInstance = AI_gpst_ApplyInstance = nullptr;
    if (ended) *ended = slot == -1;
    return result;
  }

  // Gravity on the hero's dynamics, which the ballistic leaps need.
  void GiveGravity() {
    DYN_tdst_Dynamics* d = hero_->pst_Body->pst_Dyna.get();
    DYN_SetDynamicsFlags(d, d->ul_DynFlags | DYN_C_HasForces, d->ul_DynFlags);
    const V gravity{0, 0, -25};
    AI_EvalFunc_DYNSetGravity_C(hero_, &gravity);
  }

  // The press time of pad 0's button: `ago` seconds before now.
  void PressedAgo(i32 button, float ago) {
    MOD_SetFloat(MOD_Element2D(AI_C_TypeRow_Float, Table(), button, 0), 0, ENG_gf_GameTime - ago);
  }
  void ClearPresses() {
    for (i32 b = 0; b < 8; ++b)
      for (i32 p = 0; p < 2; ++p) MOD_SetFloat(MOD_Element2D(AI_C_TypeRow_Float, Table(), b, p), 0, -100.0f);
    Release(0), Release(2), Release(3), Release(5);
  }

  // The one actor-manager query made: its direction, cone, radius and kind.
  struct Query {
    float d[3] = {};
    float cone = 0, radius = 0;
    i32 kind = -1;
  };
  bool OneQuery(Query* q) const {
    const auto asked = calls_.Named("Actor_Manager_fno_GetBestActorForMultiTarget");
    if (asked.size() != 1) return false;
    unsigned manager = 0, seeker = 0;
    i32 context = -1, reserved = -1;
    return std::sscanf(asked[0].c_str(), "Actor_Manager_fno_GetBestActorForMultiTarget %u %d %u %d %g %g %g %g %g %d",
                       &manager, &context, &seeker, &reserved, &q->d[0], &q->d[1], &q->d[2], &q->cone, &q->radius,
                       &q->kind) == 10;
  }
  // The actor stands at the point, an enemy registered with the actor
  // registry (made so at the first call), and the stick points at it, so
  // that the registry's choice along the stick is the actor.
  void ActorAt(V at) {
    if (!enemy_) {
      actor_ = Enemy(at);
      enemy_ = true;
      FreshSoldier();
    }
    Put(actor_, at);
    const V h = Pos(hero_), s = SightOf(hero_);
    const float dx = at.x - h.x, dy = at.y - h.y;
    // The stick angle turns the sight clockwise seen from above.
    Vars()->f_StickAngle = -std::atan2(s.x * dy - s.y * dx, s.x * dx + s.y * dy);
  }
  // The soldier's variables.
  // The soldier's variables; null when the actor is not a soldier.
  u8* SoldierVars() {
    if (!actor_ || !actor_->pst_Behaviour) return nullptr;
    return MOD_VarsOf<u8>(SANDMAN_gst_Model, actor_->pst_Behaviour->pst_AIInstance);
  }
  // The soldier ready for the hero: an owner, hurtable, its weapons drawn,
  // in combat mode.
  void ReadySoldier() {
    u8* v = SoldierVars();
    if (!v) return;
    if (!owner_) owner_ = Loose();
    MOD_SetObjectWord(v, SandManVar::o_Owner, plat::PtrToWord(owner_));
    MOD_SetInt(v, SandManVar::b_Hurtable, 1);
    MOD_SetInt(v, SandManVar::b_WeaponsDrawn, 1);
    MOD_SetInt(v, SandManVar::i_Mode, 2);
  }
  // The soldier takes the hero's interaction of a kind: 4 (a retrieve
  // request: it lies on the ground turning to sand), 6 (it is frozen by a
  // time scale) or 7 (a standing retrieve that nothing blocks).
  void HeroAnswers(i32 kind) {
    ReadySoldier();
    u8* v = SoldierVars();
    if (!v) return;
    if (kind == 4) {
      MOD_SetFloat(v, SandManVar::f_Disintegrate, 1.0f);
      MOD_SetInt(v, SandManVar::i_SpecialState, 2);
      WOR_tdst_World* w = WOR_gpst_CurrentWorld;
      if (w && w->l_NbReports < static_cast<i32>(COL_C_MaxReports)) {
        COL_tdst_Report& r = w->dst_Reports[w->l_NbReports++];
        r = COL_tdst_Report{};
        r.pst_A = actor_;
        r.ul_Flags = 64;
      }
    } else if (kind == 6) {
      MOD_SetInt(v, SandManVar::i_TimeScaleCount, 1);
      MOD_SetInt(v, SandManVar::b_FastForward, 1);
    } else if (kind == 7) {
      MOD_SetFloat(v, SandManVar::f_Disintegrate, 1.0f);
    }
  }
  // A soldier that takes no interaction of the hero: ready, in no
  // behaviour class (interaction state 0), with no time scale, not turning
  // to sand.
  void FreshSoldier() {
    ReadySoldier();
    u8* v = SoldierVars();
    if (!v) return;
    for (u32 at : {SandManVar::i_BehaviorClass, SandManVar::b_FastForward, SandManVar::i_TimeScaleCount,
                   SandManVar::i_SpecialState, SandManVar::i_StateFlags})
      MOD_SetInt(v, at, 0);
    MOD_SetFloat(v, SandManVar::f_Disintegrate, 0.0f);
  }
  // The soldier's interaction state as the hero reads it: its behaviour
  // class, read as it is.
  void Interaction(i32 state) {
    ReadySoldier();
    if (u8* v = SoldierVars()) {
      MOD_SetInt(v, SandManVar::i_BehaviorClass, state);
      MOD_SetInt(v, SandManVar::b_FastForward, 1);
    }
  }
  // How a soldier answers the hurt handed to it, by the state it is in:
  // deaf (no owner: 0), open (the hit is taken and costs life: 1),
  // guarding (the hit is blocked: 2), guard broken by a guard-breaking hit
  // to zone 2 (3), countering (a counter-attack instead: 4).
  enum class Guard { kDeaf, kOpen, kGuarding, kBreakable, kCountering };
  static void SetGuard(OBJ_tdst_GameObject* soldier, Guard g) {
    u8* v = MOD_VarsOf<u8>(SANDMAN_gst_Model, soldier->pst_Behaviour->pst_AIInstance);
    ASSERT_NE(v, nullptr);
    namespace SV = SandManVar;
    MOD_SetObjectWord(v, SV::o_Owner, g == Guard::kDeaf ? 0 : plat::PtrToWord(soldier));
    MOD_SetInt(v, SV::b_Hurtable, 1);
    MOD_SetInt(v, SV::b_HitsCostLife, 1);
    MOD_SetInt(v, SV::i_Life, 30);
    MOD_SetInt(v, SV::i_LifeMax, 30);
    MOD_SetInt(v, SV::i_CounterLimit, g == Guard::kCountering ? 1 : -1);
    MOD_SetInt(v, SV::i_CounterLimit2, -1);
    MOD_SetInt(v, SV::i_CounterCount, 0);
    MOD_SetInt(v, SV::i_HitSequence, g == Guard::kCountering ? 0x80000 : 0);
    MOD_SetInt(v, SV::i_Defence, g == Guard::kCountering ? static_cast<i32>(0x80000000u)
                                 : g == Guard::kBreakable ? 0x400
                                                          : 0);
    MOD_SetInt(v, SV::b_Blocked, g == Guard::kBreakable ? 1 : 0);
    MOD_SetInt(v, SV::i_Behavior, g == Guard::kGuarding ? 80 : 0);
  }
  static i32 SoldierInt(OBJ_tdst_GameObject* soldier, u32 at) {
    return MOD_GetInt(MOD_VarsOf<u8>(SANDMAN_gst_Model, soldier->pst_Behaviour->pst_AIInstance), at);
  }
  // The hurt messages handed to soldiers: actor, type, damage, value.
  struct Hurt {
    unsigned actor = 0;
    int type = 0, value = 0;
    float damage = 0;
  };
  std::vector<Hurt> Hurts() const {
    std::vector<Hurt> out;
    for (const std::string& s : calls_.Named("FirstEnemy_HandleMessage")) {
      Hurt h;
      unsigned sender;
      int id;
      float f[6];
      if (std::sscanf(s.c_str(), "FirstEnemy_HandleMessage %u %u %d %d %g %g %g %g %g %g %g %d", &h.actor, &sender,
                      &id, &h.type, &f[0], &f[1], &f[2], &f[3], &f[4], &f[5], &h.damage, &h.value) == 12)
        out.push_back(h);
    }
    return out;
  }
  AI_tdst_Function* Track(i32 t) { return Instance()->apst_Tracks[t].get(); }
  // Starts afresh: no calls, no answers, no presses, the hero at the origin
  // facing -y with no target.
  void Fresh() {
    calls_.Clear();
    calls_.answers.clear();
    ClearPresses();
    Put(hero_, V{0, 0, 0});
    const V sight{0, -1, 0}, up{0, 0, 1};
    AI_EvalFunc_OBJOrientBySight_C(hero_, &sight, &up);
    Vars()->o_FightTarget.ul_Word = 0;
    FreshSoldier();
  }

  OBJ_tdst_GameObject* actor_ = nullptr;
  OBJ_tdst_GameObject* owner_ = nullptr;
  bool enemy_ = false;
  std::vector<ACT_tdst_Action*> staged_;
  ANI_tdst_Layer* layer_ = nullptr;

 private:
  u8* Table() { return global_->pst_Behaviour->pst_AIInstance->pc_VarsBuffer.get() + 284; }
};

}  // namespace fighttest
