// The hero world with the hero's tracks: every row of the link table, an
// action kit whose every action plays the rig's first animation, objects
// bound to the keys the hero resolves (the game-state holder is the universe
// instance), the global object whose button-time table the pad tests read,
// a pad driven through the input globals, the calls seen through the call
// log, and fixed frames of 0.02 s of real time.
#pragma once
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "ai/ai_pending_calls.h"
#include "ai/library/ai_act.h"
#include "ai/library/ai_obj.h"
#include "ani/ani_writer.h"
#include "base/bigfile/bigfile.h"
#include "base/clock/engine_clock.h"
#include "base/input/input.h"
#include "base/loader/loader.h"
#include "collision/col/col_pass.h"
#include "engine/ani/ani.h"
#include "engine/obj/gao_load.h"
#include "engine/vcr/vcr.h"
#include "effects/gfx/gfx.h"
#include "effects/gfx/gfx_effect.h"
#include "gfx/gro/gro.h"
#include "models/hero/hero_world.h"
#include "models/hero/tarvek/tarvek_hero.h"
#include "models/managers/rewind_manager.h"

namespace modtest {

constexpr u32 kGameStateKey = 0xcc00008eu;
constexpr u32 kPowerOwnerKey = 0x08002717u;
constexpr u32 kHeroObjectKey = 0xcc000431u;
constexpr i32 kKitActions = 460;

// A fall started through Tarvek_fn_TransitionToFall, as the call log shows it.
struct Fall {
  i32 action, jump, ballistic, flags;
};

class HeroTracks : public HeroWorld {
 protected:
  void SetUp() override {
    HeroWorld::SetUp();
    ENG_gf_GameTime = 100.0f;
    TIM_gf_TimeFactor = 1.0f;
    ENG_gll_TimeMicro = 1000000;
    VCR_gpst_Recorder = VCR_Create();
    GRO_InitTypeTable();
    GRO_GeometryRegister();
  }
  void TearDown() override {
    if (rewindManager_) rewindtest::Accept(rewindManager_, managerInstance_, true);
    rewindtest::ResumeSounds();
    COL_gst_PassContext.f_SlopeLimit = 0.5f;
    TIM_gf_TimeFactor = 1.0f;
    // The hero's kit goes first: its actions belong to the rig's owner.
    if (kit_) {
      if (ANI_tdst_Anim* a = hero_ ? OBJ_pst_GetAnim(hero_) : nullptr) a->pst_ActionKit = nullptr;
      kit_->apst_Actions[0]->uw_RefCount -= kKitActions;
      MEM_Free(kit_);
      kit_ = nullptr;
    }
    if (rigOwner_) OBJ_GameObject_Remove(rigOwner_, 0);
    GFX_DestroyList(&World()->pst_GFXList);
    GFX_FreeSharedGeometry();
    rigOwner_ = nullptr;
    WOR_gpst_CurrentWorld = nullptr;
    VCR_Destroy(VCR_gpst_Recorder);
    VCR_gpst_Recorder = nullptr;
    HeroWorld::TearDown();
  }

  // Loads the model with every row of the table, the hero running the
  // tracks given by key (0: none), and a second instance as the universe.
  void Start(const std::map<std::string, std::vector<u32>>& initial, const u32 (&tracks)[5]) {
    for (auto& f : anitool::RigFiles(rig_)) extraFiles_.push_back(f);
    for (u32 key : {kGameStateKey, kPowerOwnerKey, kHeroObjectKey, VCRMGR_C_ObjectKey})
      extraFiles_.push_back({key, {0, 0, 0, 0}});
    std::vector<Row> rows;
    for (i32 i = 0; i < MOD_gi_NbHeroLinks; ++i) rows.push_back({MOD_gast_HeroLinks[i].ul_Key, MOD_gast_HeroLinks[i].pfn_Native});
    Load(HeroVars(initial), rows, tracks, 2);
    // The global object only holds the pad tables: the AI pass leaves it
    // out, so that the hero stays the last object run.
    LoadGlobalObject();
    global_->ul_StatusFlags &= ~kActiveInWorld;
    // A load count of its own, so that references kept by an earlier test
    // are resolved again.
    WOR_gi_LoadCounter = FreshLoadCounter();
    AI_gpst_UniverseInstance = instances_[1];
    Bind(kGameStateKey, instances_[1]);
    Bind(kPowerOwnerKey, instances_[1]);
    Bind(kHeroObjectKey, hero_);
    // The rewind manager, whose own routines do not run here.
    managerInstance_ = OwnInstance(rewindtest::kManagerInstance);
    rewindManager_ = Object(managerInstance_);
    rewindManager_->ul_StatusFlags &= ~kActiveInWorld;
    Bind(VCRMGR_C_ObjectKey, rewindManager_);
    GiveActions();
    // Ground under the hero's feet, which the fall-off rays find.
    NearBox({-1000, -1000, -10}, {1000, 1000, 0});
    // The recorder follows the hero and holds 5 of its 9 seconds.
    hero_->pst_Behaviour->uw_AIFlags |= 0x0100;
    VCR_AddObject(hero_);
    VCR_gpst_Recorder->ll_RecordedTime = 5000000;
  }

  void Bind(u32 key, void* address) { LOA_AddAddress(BIG_KeyToPos(key), address); }

  // The rewind manager bound under its key, and its instance.
  OBJ_tdst_GameObject* rewindManager_ = nullptr;
  AI_tdst_Instance* managerInstance_ = nullptr;

  // The game-state holder's int at a byte position.
  void SetGameState(u32 at, i32 value) { MOD_SetInt(instances_[1]->pc_VarsBuffer.get(), at, value); }

  void AddFiles(bigtool::BigFileBuilder& b) override {
    WriteGlobalObject(b);
    rewindtest::WriteManager(b);
  }

  // One frame: real time 0.02 s, game time scaled by the time factor; the
  // pad's buttons then count as held.
  void Frame() {
    ENG_gf_FrameTime = 0.02f * TIM_gf_TimeFactor;
    ENG_gf_GameTime += ENG_gf_FrameTime;
    Step();
    INO_gul_PrevButtons = INO_gul_Buttons;
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) Frame();
  }
  // Pad 0's button goes down now (the global object's table notes the time)
  // or up.
  void Press(i32 button) {
    INO_gul_Buttons |= 1u << button;
    PressedAgo(button, 0.0f);
  }
  static void Release(i32 button) { INO_gul_Buttons &= ~(1u << button); }

  // The falls started since the log was last cleared, oldest first.
  std::vector<Fall> Falls() const {
    std::vector<Fall> out;
    for (const std::string& c : calls_.Named("Tarvek_fn_TransitionToFall")) {
      u32 hero = 0;
      i32 a = 0, j = 0, b = 0, t = 0, tf = 0, tb = 0, f = 0;
      if (std::sscanf(c.c_str(), "Tarvek_fn_TransitionToFall %u %d %d %d %d %d %d %d", &hero, &a, &j, &b, &t, &tf,
                      &tb, &f) == 8)
        out.push_back({a, j, b, f});
    }
    return out;
  }
  // Rewind starts asked of the rewind manager; with `accepted` 0 the manager
  // object has no instance of its model and starts nothing.
  size_t RewindCalls() const { return calls_.Named("VCR_Manager_StartRewind").size(); }
  void RewindAnswers(bool accepted) { rewindtest::Accept(rewindManager_, managerInstance_, accepted); }

  // One table routine run on the hero, as the AI pass runs it.
  void Run(int (*routine)()) {
    MOD_ProcFrame frame(hero_);
    AI_gpst_CurrentFunction = nullptr;
    EXPECT_EQ(routine(), MOD_C_Done);
  }

  i32 Action() { return AI_EvalFunc_ACTGetAction_C(hero_); }
  MATH_tdst_Vector Sight() {
    MATH_tdst_Vector s;
    AI_EvalFunc_OBJGetSight_C(hero_, &s);
    return s;
  }

  aitest::PendingCalls calls_;
  anitool::RigKeys rig_ = anitool::DemoRigKeys();

 private:
  // Every action of the hero's kit plays the rig's first action.
  void GiveActions() {
    WOR_gpst_CurrentWorld = World();
    P32<void> slot;
    LOA_AddRequest(rig_.owner, &slot, OBJ_LoadGaoFile, LOA_kMustExist);
    LOA_Resolve();
    rigOwner_ = static_cast<OBJ_tdst_GameObject*>(slot.get());
    ASSERT_NE(rigOwner_, nullptr);
    ACT_tdst_Action* action = OBJ_pst_GetAnim(rigOwner_)->pst_ActionKit->apst_Actions[0].get();
    AI_EvalFunc_OBJSetIdentityFlags_C(hero_, OBJ_C_IdentityFlag_Anims, 0);
    if (!hero_->pst_Body->pst_VisualOrAnim) hero_->pst_Body->pst_VisualOrAnim = ANI_Create();
    ANI_tdst_Anim* a = OBJ_pst_GetAnim(hero_);
    ASSERT_NE(a, nullptr);
    auto* kit = static_cast<ACT_tdst_ActionKit*>(MEM_AllocZeroed(8 + 4 * kKitActions));
    kit->uw_NbActions = kKitActions;
    kit->uw_RefCount = 1;
    for (i32 i = 0; i < kKitActions; ++i) {
      kit->apst_Actions[i] = action;
      ACT_ActionAddRef(action);
    }
    a->pst_ActionKit = kit;
    kit_ = kit;
  }

  OBJ_tdst_GameObject* rigOwner_ = nullptr;
  ACT_tdst_ActionKit* kit_ = nullptr;
};

}  // namespace modtest
