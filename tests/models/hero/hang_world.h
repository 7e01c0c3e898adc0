// The hero world for the hang behaviours: the hero with an action kit whose
// playing action, item and item flags a test stages, edge segments on
// collision objects of the world, the call log (the calls the hero makes to
// procedures of later work, and its falls), a pad whose buttons a test
// presses or holds, and the global object's button-time table.
#pragma once
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "ai/ai_pending_calls.h"
#include "ai/library/ai_act.h"
#include "ai/library/ai_cam.h"
#include "ai/library/ai_math.h"
#include "ai/library/ai_obj.h"
#include "base/input/input.h"
#include "base/loader/loader.h"
#include "collision/col/broad_phase.h"
#include "collision/col/col.h"
#include "collision/col/col_line_event.h"
#include "engine/ani/ani.h"
#include "models/hero/hero_world.h"
#include "models/hero/segment_object.h"
#include "models/hero/tarvek/tarvek.h"
#include "models/mechanisms/swing_pole/swing_pole.h"
#include "models/hero/tarvek/tarvek_hero.h"

namespace modtest {

constexpr u32 kHangKey = 0xbb000019u;
constexpr u32 kHangAttackKey = 0x33000d26u;
constexpr u32 kEdgeSwingKey = 0x057ccadbu;
constexpr u32 kSwingHangKey = 0x057cc9cbu;
constexpr u32 kInAirKey = 0xbb000016u;
constexpr u32 kBeamWalkKey = 0x057cca46u;
constexpr u32 kMovementKey = 0xbb000013u;
constexpr u32 kLedgeHangKey = 0x4e000910u;
constexpr u32 kLedgeAttackKey = 0xFE000000u + 407u;
constexpr u32 kLandOnHoldKey = 0x330007ecu;
constexpr u32 kOrientKey = 0xbb000014u;
constexpr u32 kClimbOntoEdgeKey = 0x0a0001fau;
constexpr u32 kPushPullKey = 0x057cc71eu;
constexpr u32 kHoldRotatingKey = 0xbb00001au;
constexpr u32 kPushRotatingKey = 0x330009f6u;
constexpr u32 kPushPullReflexKey = 0x0a0007b9u;


class HangWorld : public HeroWorld {
 protected:
  void SetUp() override {
    HeroWorld::SetUp();
  }
  void TearDown() override {
    for (ACT_tdst_Action* a : staged_) MEM_Free(a);
    staged_.clear();
    WOR_gpst_CurrentWorld = savedWorld_;
    HeroWorld::TearDown();
  }

  // With WithCarrier() before LoadHero: an object running the swing
  // carrier's model (key 0x33000f88) whose swing axis (its variable +24) is
  // `axis`.
  static constexpr u32 kCarrierModel = 0x33000f88u;
  static constexpr u32 kCarrierVars = 0x6E000031u;
  static constexpr u32 kCarrierInstance = 0x6E000032u;
  void WithCarrier(MATH_tdst_Vector axis) {
    extraWriter_ = [axis](bigtool::BigFileBuilder& b) {
      u32 words[3];
      std::memcpy(words, &axis, 12);
      // The pole's grab coefficients and phase start away from what any grab
      // writes, so that a test sees the grab reach the pole.
      std::vector<aitool::LayoutVar> layout = {{"bend", SWINGPOLE_C_Bend, 34, {}, {aitool::FloatWord(0.5f)}},
                                               {"amplitude", SWINGPOLE_C_Amplitude, 34, {}, {aitool::FloatWord(0.25f)}},
                                               {"bendsight", SWINGPOLE_C_BendSight, 37, {}, {0, 0, 0}},
                                               {"phase", SWINGPOLE_C_Phase, 34, {}, {aitool::FloatWord(7.0f)}},
                                               {"axis", 24, 37, {}, {words[0], words[1], words[2]}}};
      aitool::Vars vars;
      std::string error;
      EXPECT_TRUE(aitool::LayoutVars(layout, &vars, &error)) << error;
      b.AddFile(kCarrierVars, aitool::VarsFile(vars));
      b.AddFile(kCarrierModel, aitool::ModelFile({{kCarrierVars, ".ova"}}));
      b.AddFile(kCarrierInstance, aitool::InstanceFile(kCarrierModel, 0));
    };
  }
  OBJ_tdst_GameObject* Carrier(MATH_tdst_Vector at) {
    AI_tdst_Instance* instance = AI_LoadUniverseInstance(kCarrierInstance);
    EXPECT_NE(instance, nullptr);
    OBJ_tdst_GameObject* o = Object(instance);
    AI_EvalFunc_OBJSetPosition_C(o, &at);
    return o;
  }

  // The hero model with its hang routines; track 2 runs `track`.
  // `moreRows` and `morePlain` add routines and plain keys of a test's own.
  void LoadHero(u32 track, const std::map<std::string, std::vector<u32>>& initial = {},
                const std::vector<Row>& moreRows = {}, const std::vector<u32>& morePlain = {}) {
    track2_ = track;
    std::vector<Row> rows = {{kHangKey, MOD_Native<Tarvek_Hang>},
                             {kHangAttackKey, MOD_Native<Tarvek_HangAttack>},
                             {kEdgeSwingKey, MOD_Native<Tarvek_EdgeSwing>},
                             {kSwingHangKey, MOD_Native<Tarvek_SwingHang>},
                             {kLedgeHangKey, MOD_Native<Tarvek_Bhv_LedgeHang>},
                             {kLedgeAttackKey, MOD_Native<Tarvek_Bhv_LedgeHangAttack>}};
    rows.insert(rows.end(), moreRows.begin(), moreRows.end());
    std::vector<u32> plain;
    for (u32 key : {kInAirKey, kBeamWalkKey, kMovementKey, kLandOnHoldKey}) {
      bool routine = false;
      for (const Row& r : rows) routine = routine || r.key == key;
      if (!routine) plain.push_back(key);  // a test's own routine of that key takes its place
    }
    plain.insert(plain.end(), morePlain.begin(), morePlain.end());
    Load(HeroVars(initial), rows, {0, 0, track, 0, 0}, 1, plain);
    ASSERT_NE(Vars(), nullptr);
    // A fresh load for every test: the procedures' cached references go.
    WOR_gi_LoadCounter = FreshLoadCounter();
    Vars()->b_InputEnabled = 1;
    if (globalObject_) LoadGlobalObject();
    GiveKit(hero_);
    ENG_gf_GameTime = 100.0f;
    savedWorld_ = WOR_gpst_CurrentWorld;
    WOR_gpst_CurrentWorld = World();
    if (withProbe_) {
      probe_ = Box({0, 0, -50}, {0, 0, -50});
      probe_->ul_StatusFlags |= OBJ_C_StatusFlag_Detection;
      COL_CreateDetectionList(probe_);
      LOA_AddAddress(BIG_KeyToPos(kProbeKey), probe_);
      LOA_AddAddress(BIG_KeyToPos(kHeroObjectKey), hero_);
    }
  }

  // The probe object of the hero's filtered rays (key 0x330057fd) and the
  // hero under its own key (0xcc000431): WithProbe() before LoadHero; every
  // object those rays must meet goes through Probed().
  static constexpr u32 kProbeKey = 0x330057fdu, kHeroObjectKey = 0xcc000431u;
  void WithProbe() {
    extraFiles_.push_back({kProbeKey, {0, 0, 0, 0}});
    extraFiles_.push_back({kHeroObjectKey, {0, 0, 0, 0}});
    withProbe_ = true;
  }
  OBJ_tdst_GameObject* Probed(OBJ_tdst_GameObject* o) {
    COL_CreateDetectionList(o);
    COL_BroadPhaseAddPair(probe_, o);
    return o;
  }

  // An action kit of 600 empty slots: playing one records its index.
  static void GiveKit(OBJ_tdst_GameObject* o) {
    o->ul_IdentityFlags |= OBJ_C_IdentityFlag_Anims;
    if (!o->pst_Body->pst_VisualOrAnim) o->pst_Body->pst_VisualOrAnim = ANI_Create();
    ANI_tdst_Anim* a = OBJ_pst_GetAnim(o);
    constexpr u32 n = 600;
    auto* kit = static_cast<ACT_tdst_ActionKit*>(MEM_AllocZeroed(8 + 4 * n));
    kit->uw_NbActions = n;
    kit->uw_RefCount = 1;
    a->pst_ActionKit = kit;
    a->apst_Layers[0].pst_Layer = ANI_CreateLayer(o);
  }

  // Kit slot `action` holds an action of one item with these flags (freed
  // with the kit).
  void KitAction(i32 action, u32 flags) {
    auto* act = static_cast<ACT_tdst_Action*>(MEM_AllocZeroed(4 + sizeof(ACT_tdst_ActionItem)));
    act->uc_NbItems = 1;
    act->uc_LoopItem = 255;
    act->uw_RefCount = 1;
    act->ast_Items[0].uc_CustomFlags = static_cast<u8>(flags);
    act->ast_Items[0].uc_Repeat = 1;
    Anim()->pst_ActionKit->apst_Actions[action] = act;
  }

  ANI_tdst_Anim* Anim() { return OBJ_pst_GetAnim(hero_); }
  i32 Action() { return Anim()->uw_CurrentAction; }
  i32 TargetAction() { return Anim()->uw_TargetAction; }

  // The hero plays `action` at `item`, whose flags are `flags`; finished or
  // not. The model's record of the current action follows.
  void Stage(i32 action, i32 item = 0, u32 flags = 0, bool finished = false) {
    auto* act = static_cast<ACT_tdst_Action*>(MEM_AllocZeroed(4 + 8 * sizeof(ACT_tdst_ActionItem)));
    act->uc_NbItems = 8;
    act->uc_LoopItem = 255;
    act->ast_Items[item].uc_CustomFlags = static_cast<u8>(flags);
    staged_.push_back(act);
    ANI_tdst_Anim* a = Anim();
    a->pst_CurrentAction = act;
    a->uw_CurrentAction = static_cast<u16>(action);
    a->uc_CurrentItem = static_cast<u8>(item);
    a->uw_TargetAction = 0xFFFF;
    a->st_Transition.uw_Action = 0xFFFF;
    ANI_tdst_Layer* l0 = ANI_pst_GetLayer(a, 0);
    if (finished)
      l0->uw_Flags |= ANI_C_Layer_Finished;
    else
      l0->uw_Flags &= static_cast<u16>(~ANI_C_Layer_Finished);
    Vars()->i_CurrentAction = action;
  }

  // A collision object of the world at the origin carrying the segments.
  OBJ_tdst_GameObject* Edges(const std::vector<Seg>& segs, u32 typeFlags = 0) {
    return SegmentObject(World(), segs, typeFlags);
  }

  // Takes a collision object of Edges out of the world and frees it.
  void Drop(OBJ_tdst_GameObject* o) {
    if (!o) return;
    for (TAB_tdst_Table* t : {&World()->st_CobObjects, &World()->st_ActiveObjects})
      if (TAB_KeyTable_Find(t, plat::PtrToWord(o))) TAB_KeyTable_Remove(t, plat::PtrToWord(o));
    WOR_DetachObject(World(), o);
    OBJ_GameObject_Remove(o, 0);
  }

  // The hero at p facing sight (upright).
  void Place(MATH_tdst_Vector p, MATH_tdst_Vector sight = {0, 1, 0}) {
    AI_EvalFunc_OBJSetPosition_C(hero_, &p);
    const MATH_tdst_Vector up{0, 0, 1};
    AI_EvalFunc_OBJOrientBySight_C(hero_, &sight, &up);
  }
  MATH_tdst_Vector Pos() {
    MATH_tdst_Vector p;
    AI_EvalFunc_OBJGetPosition_C(hero_, &p);
    return p;
  }

  void AddFiles(bigtool::BigFileBuilder& b) override {
    if (globalObject_) WriteGlobalObject(b);
  }
  // Every button up and no press in the table's memory.
  void ReleaseAll() {
    INO_gul_Buttons = INO_gul_PrevButtons = 0;
    ClearPressTimes();
  }
  // Pad 0's button was pressed `ago` seconds before now (the table's time).
  void PressedWithin(i32 button, float ago = 0.0f) { PressedAgo(button, ago); }

  // The stick pushed (fully) so that its direction seen from the camera
  // makes `angle` with the hero's facing: a view whose object is an
  // unturned camera at the origin.
  void StickAngle(float angle) {
    if (!camera_) {
      camera_ = Loose();
      if (World()->ul_NbViews == 0) WOR_View_Add(World());
      AI_EvalFunc_CAMSetViewObject_C(camera_, 0);
    }
    Tarvek_tdst_Vars* v = Vars();
    MATH_tdst_Vector sight, x;
    AI_EvalFunc_OBJGetSight_C(hero_, &sight);
    AI_EvalFunc_MATHVecNormalizeXY_C(&sight);
    AI_EvalFunc_OBJGetHorizontal_C(camera_, &x);
    v->v_CamAxisX = x;
    AI_EvalFunc_OBJGetSight_C(camera_, &v->v_CamSight);
    v->b_StickHold = 0;
    v->f_StickRatio = 1.0f;
    for (float turn : {angle, -angle}) {
      const float c = std::cos(turn), s = std::sin(turn);
      v->v_StickInput = MATH_tdst_Vector{sight.x * c - sight.y * s, sight.x * s + sight.y * c, 0.0f};
      float got = 0.0f;
      Tarvek_fn_fGetStickAngle(hero_, 0, &got);
      if (std::fabs(got - angle) < 1e-4f) return;
    }
    ADD_FAILURE() << "no stick gives the angle " << angle;
  }

  // The pointer text of a function as the recorded calls print it.
  std::string Fn(u32 key) { return aitest::Ptr(Function(key)); }
  bool Called(const std::string& call) {
    for (const auto& c : calls_.calls)
      if (c == call) return true;
    return false;
  }
  size_t Count(const std::string& name) { return calls_.Named(name).size(); }

  // The call log's line of a fall the hero started, from its arguments
  // after the hero (action, jump, ballistic, transition, its flags and
  // blend, flags).
  std::string FallCall(const std::string& args) {
    return "Tarvek_fn_TransitionToFall " + std::to_string(plat::PtrToWord(hero_)) + " " + args;
  }
  // The hero let go of its hold: a fall with the action it chose (-1 passed
  // on as it is).
  bool LetGo() { return Count("Tarvek_fn_TransitionToFall") > 0; }
  bool LetGoWith(i32 action) { return Called(FallCall(std::to_string(action) + " 0 0 -2 0 0 0")); }
  // Both placements take mode changes, starting from these modes.
  void PlacementFrom(i32 handMode, i32 footMode) {
    Tarvek_tdst_Vars* v = Vars();
    v->b_HandPlacementOn = v->b_FootPlacementOn = 1;
    v->i_HandPlacementMode = handMode;
    v->i_FootPlacementMode = footMode;
    v->f_HandBlend = v->f_FootBlend = 1.0f;
  }
  // A blend to the mode at the rate was started (a rate not above 0 ends it
  // at once).
  bool HandBlendTo(i32 mode, float rate) {
    const Tarvek_tdst_Vars* v = Vars();
    return v->i_HandPlacementMode == mode && v->f_HandBlendRate == (rate > 0 ? rate : 1.0f) &&
           v->f_HandBlend == (rate > 0 ? 0.0f : 1.0f);
  }
  bool FootBlendTo(i32 mode, float rate, float delay) {
    const Tarvek_tdst_Vars* v = Vars();
    return v->i_FootPlacementMode == mode && v->f_FootBlendRate == (rate > 0 ? rate : 1.0f) &&
           v->f_FootBlend == (rate > 0 ? 0.0f : 1.0f) && v->f_FootModeDelay == delay &&
           v->f_FootModeTime == ENG_gf_GameTime;
  }
  // The attack queue holds a mark in every word, cleared by the attack code.
  void FillAttackQueue() {
    for (i32 i = 0; i < 10; ++i) Vars()->ma_AttackQueue[i] = 7;
    Vars()->mi_AttackQueueCount = 10;
  }
  bool AttackQueueCleared() {
    for (i32 i = 0; i < 10; ++i)
      if (Vars()->ma_AttackQueue[i] != 0) return false;
    return Vars()->mi_AttackQueueCount == 0;
  }

  aitest::PendingCalls calls_;
  bool withProbe_ = false;
  OBJ_tdst_GameObject* probe_ = nullptr;
  // Forgets the recorded calls and puts the loaded function back on track 2
  // (a behaviour change of the step before moved it on).
  void ClearCalls() {
    calls_.calls.clear();
    Instance()->apst_Tracks[2] = Function(track2_);
  }
  // What the behaviour changes leave: the function on track 2, behaviour
  // and sub-state, the action played.
  AI_tdst_Function* Track2() { return Instance()->apst_Tracks[2].get(); }
  bool Changed(u32 key, i32 action, i32 behaviour, i32 subState) {
    const Tarvek_tdst_Vars* v = Vars();
    return Track2() == Function(key) && AI_EvalFunc_ACTGetAction_C(hero_) == action &&
           v->i_Behaviour == behaviour && v->i_SubState == subState;
  }
  // The movement transition ran: the movement function on track 2, on the
  // ground in sub-state 1031.
  bool BackToMovement() {
    const Tarvek_tdst_Vars* v = Vars();
    return Track2() == Function(kMovementKey) && v->i_Behaviour == 3 && v->i_SubState == 1031;
  }
  // The fall transition ran: the air function on track 2 in sub-state 1042
  // (with the action, unless -2).
  bool Fell(i32 action = -2) {
    const Tarvek_tdst_Vars* v = Vars();
    return Track2() == Function(kInAirKey) && v->i_Behaviour == 4 && v->i_SubState == 1042 &&
           (action == -2 || AI_EvalFunc_ACTGetAction_C(hero_) == action);
  }

  u32 track2_ = 0;  // the function LoadHero put on track 2
  OBJ_tdst_GameObject* camera_ = nullptr;
  bool globalObject_ = true;  // off: a test brings its own global instance
  std::vector<ACT_tdst_Action*> staged_;
  WOR_tdst_World* savedWorld_ = nullptr;
};

}  // namespace modtest
