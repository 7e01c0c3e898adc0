// The hero world with the hero's tracks: every row of the link table, an
// action kit whose every action plays the rig's first animation, objects
// bound to the keys the hero resolves (the game-state holder is the universe
// instance), a scripted pad in place of the input procedures not built yet,
// and fixed frames of 0.02 s of real time.
#pragma once
#include <map>
#include <string>
#include <vector>

#include "ai/library/ai_act.h"
#include "ai/library/ai_obj.h"
#include "ani/ani_writer.h"
#include "base/bigfile/bigfile.h"
#include "base/clock/engine_clock.h"
#include "base/loader/loader.h"
#include "collision/col/col_pass.h"
#include "engine/ani/ani.h"
#include "engine/obj/gao_load.h"
#include "engine/vcr/vcr.h"
#include "effects/gfx/gfx.h"
#include "effects/gfx/gfx_effect.h"
#include "gfx/gro/gro.h"
#include "hero_world.h"
#include "models/tarvek/tarvek_hero.h"

namespace modtest {

constexpr u32 kGameStateKey = 0xcc00008eu;
constexpr u32 kPowerOwnerKey = 0x08002717u;
constexpr u32 kHeroObjectKey = 0xcc000431u;
constexpr i32 kKitActions = 460;

// What the stand-ins for the input and jump procedures answer and record.
struct ScriptedHero {
  u32 down = 0, prev = 0;
  float pressTime[16] = {};
  float stickAngle = 0.0f;
  MATH_tdst_Vector edge = {100000.0f, 100000.0f, 100000.0f};
  i32 rewindStarts = 0;
  i32 rewindCalls = 0;
  struct Fall {
    i32 action, jump, ballistic, flags;
  };
  std::vector<Fall> falls;
};

class HeroTracks : public HeroWorld {
 protected:
  void SetUp() override {
    HeroWorld::SetUp();
    self_ = this;
    Tarvek_gst_Calls.pfn_ButtonJustPressed = [](OBJ_tdst_GameObject*, i32, i32 b, i32* out) {
      *out = (self_->pad_.down >> b & 1) && !(self_->pad_.prev >> b & 1);
    };
    Tarvek_gst_Calls.pfn_ButtonJustReleased = [](OBJ_tdst_GameObject*, i32, i32 b, i32* out) {
      *out = !(self_->pad_.down >> b & 1) && (self_->pad_.prev >> b & 1);
    };
    Tarvek_gst_Calls.pfn_ButtonDown = [](OBJ_tdst_GameObject*, i32, i32 b, i32* out) {
      *out = (self_->pad_.down >> b & 1) ? 255 : 0;
    };
    Tarvek_gst_Calls.pfn_PressedWithin = [](OBJ_tdst_GameObject*, i32, i32 b, float s, i32* out) {
      *out = ENG_gf_GameTime - self_->pad_.pressTime[b] < s;
    };
    Tarvek_gst_Calls.pfn_StickAngle = [](OBJ_tdst_GameObject*, i32, float* out) { *out = self_->pad_.stickAngle; };
    Tarvek_gst_Calls.pfn_FindEdgeInFront = [](OBJ_tdst_GameObject*, float, float, float, float,
                                              MATH_tdst_Vector* out) { *out = self_->pad_.edge; };
    Tarvek_gst_Calls.pfn_TransitionToFall = [](OBJ_tdst_GameObject*, i32 action, i32 jump, i32 ballistic, i32, i32,
                                               i32, i32 flags) {
      self_->pad_.falls.push_back({action, jump, ballistic, flags});
    };
    Tarvek_gst_Calls.pfn_TimeRewindStart = [](OBJ_tdst_GameObject*, float, i32, i32, i32* out) {
      ++self_->pad_.rewindCalls;
      *out = self_->pad_.rewindStarts;
    };
    ENG_gf_GameTime = 100.0f;
    TIM_gf_TimeFactor = 1.0f;
    ENG_gll_TimeMicro = 1000000;
    VCR_gpst_Recorder = VCR_Create();
    GRO_InitTypeTable();
    GRO_GeometryRegister();
  }
  void TearDown() override {
    Tarvek_gst_Calls = Tarvek_gst_DefaultCalls;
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
    self_ = nullptr;
    HeroWorld::TearDown();
  }

  // Loads the model with every row of the table, the hero running the
  // tracks given by key (0: none), and a second instance as the universe.
  void Start(const std::map<std::string, std::vector<u32>>& initial, const u32 (&tracks)[5]) {
    for (auto& f : anitool::RigFiles(rig_)) extraFiles_.push_back(f);
    for (u32 key : {kGameStateKey, kPowerOwnerKey, kHeroObjectKey}) extraFiles_.push_back({key, {0, 0, 0, 0}});
    std::vector<Row> rows;
    for (i32 i = 0; i < MOD_gi_NbHeroLinks; ++i) rows.push_back({MOD_gast_HeroLinks[i].ul_Key, MOD_gast_HeroLinks[i].pfn_Native});
    Load(HeroVars(initial), rows, tracks, 2);
    // A load count of its own, so that references kept by an earlier test
    // are resolved again.
    WOR_gi_LoadCounter = FreshLoadCounter();
    AI_gpst_UniverseInstance = instances_[1];
    Bind(kGameStateKey, instances_[1]);
    Bind(kPowerOwnerKey, instances_[1]);
    Bind(kHeroObjectKey, hero_);
    GiveActions();
    // Ground under the hero's feet, which the fall-off rays find.
    NearBox({-1000, -1000, -10}, {1000, 1000, 0});
    // The recorder follows the hero and holds 5 of its 9 seconds.
    hero_->pst_Behaviour->uw_AIFlags |= 0x0100;
    VCR_AddObject(hero_);
    VCR_gpst_Recorder->ll_RecordedTime = 5000000;
  }

  void Bind(u32 key, void* address) { LOA_AddAddress(BIG_KeyToPos(key), address); }

  // The game-state holder's int at a byte position.
  void SetGameState(u32 at, i32 value) { MOD_SetInt(instances_[1]->pc_VarsBuffer.get(), at, value); }

  // One frame: real time 0.02 s, game time scaled by the time factor.
  void Frame() {
    ENG_gf_FrameTime = 0.02f * TIM_gf_TimeFactor;
    ENG_gf_GameTime += ENG_gf_FrameTime;
    Step();
    pad_.prev = pad_.down;
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) Frame();
  }
  void Press(i32 button) {
    pad_.down |= 1u << button;
    pad_.pressTime[button] = ENG_gf_GameTime;
  }
  void Release(i32 button) { pad_.down &= ~(1u << button); }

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

  ScriptedHero pad_;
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

  static inline HeroTracks* self_ = nullptr;
  OBJ_tdst_GameObject* rigOwner_ = nullptr;
  ACT_tdst_ActionKit* kit_ = nullptr;
};

}  // namespace modtest
