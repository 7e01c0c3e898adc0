// The hero world for the hang behaviours: the hero with an action kit whose
// playing action, item and item flags a test stages, edge segments on
// collision objects of the world, and a recorder of the calls the hero
// makes to procedures of later work, a pad whose buttons a test presses or
// holds, and the global object's button-time table.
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
#include "collision/col/col_line_event.h"
#include "engine/ani/ani.h"
#include "models/hero_world.h"
#include "models/tarvek/tarvek.h"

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

// A segment: ends, facing direction (out of the wall), flags, data word.
struct Seg {
  MATH_tdst_Vector a, b, direction;
  u32 flags;
  u32 data = 0;
};

class HangWorld : public HeroWorld {
 protected:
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
      std::vector<aitool::LayoutVar> layout = {{"axis", 24, 37, {}, {words[0], words[1], words[2]}}};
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
  void LoadHero(u32 track, const std::map<std::string, std::vector<u32>>& initial = {}) {
    Load(HeroVars(initial),
         {{kHangKey, MOD_Native<Tarvek_Hang>},
          {kHangAttackKey, MOD_Native<Tarvek_HangAttack>},
          {kEdgeSwingKey, MOD_Native<Tarvek_EdgeSwing>},
          {kSwingHangKey, MOD_Native<Tarvek_SwingHang>},
          {kLedgeHangKey, MOD_Native<Tarvek_Bhv_LedgeHang>},
          {kLedgeAttackKey, MOD_Native<Tarvek_Bhv_LedgeHangAttack>}},
         {0, 0, track, 0, 0}, 1, {kInAirKey, kBeamWalkKey, kMovementKey, kLandOnHoldKey});
    ASSERT_NE(Vars(), nullptr);
    // A fresh load for every test: the procedures' cached references go.
    WOR_gi_LoadCounter = FreshLoadCounter();
    Vars()->b_InputEnabled = 1;
    if (globalObject_) LoadGlobalObject();
    GiveKit(hero_);
    ENG_gf_GameTime = 100.0f;
    savedWorld_ = WOR_gpst_CurrentWorld;
    WOR_gpst_CurrentWorld = World();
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
    OBJ_tdst_GameObject* o = OBJ_GameObject_Create(OBJ_C_IdentityFlag_BaseObject |
                                                   OBJ_C_IdentityFlag_ExtendedObject | OBJ_C_IdentityFlag_Cobs);
    COL_CreateCobSet(o);
    auto* cob = static_cast<COL_tdst_Cob*>(MEM_AllocZeroed(sizeof(COL_tdst_Cob)));
    cob->uw_Refs = 1;
    auto* events = static_cast<COL_tdst_LineEventList*>(MEM_AllocZeroed(sizeof(COL_tdst_LineEventList)));
    events->ul_Count = static_cast<u32>(segs.size());
    events->dpst_Events =
        static_cast<P32<COL_CLineEvent>*>(MEM_AllocZeroed(static_cast<u32>(4 * (segs.size() + 1))));
    for (size_t i = 0; i < segs.size(); ++i) {
      COL_CLineEvent* e = COL_NewLineEvent(COL_C_LineEventPlain);
      e->st_A = segs[i].a;
      e->st_B = segs[i].b;
      e->st_Direction = segs[i].direction;
      e->ul_Flags = segs[i].flags;
      e->ul_Data = segs[i].data;
      e->f_Radius = 0.1f;
      events->dpst_Events[i] = e;
    }
    cob->pst_LineEvents = events;
    COL_tdst_CobSet* set = COL_GetCobSet(o);
    set->dpst_Cobs = static_cast<P32<COL_tdst_Cob>*>(MEM_AllocZeroed(4));
    set->dpst_Cobs[0] = cob;
    set->uc_NbCobs = 1;
    set->uc_ActivityMask = 0xFF;
    o->pst_BV->st_Min = MATH_tdst_Vector{-100, -100, -100};
    o->pst_BV->st_Max = MATH_tdst_Vector{100, 100, 100};
    if (typeFlags) AI_EvalFunc_OBJSetTypeFlags_C(o, typeFlags, 0);
    WOR_AddObject(World(), o, 0);
    o->ul_StatusFlags |= kActiveInWorld;
    if (!TAB_KeyTable_Find(&World()->st_CobObjects, plat::PtrToWord(o)))
      TAB_KeyTable_Add(&World()->st_CobObjects, plat::PtrToWord(o), o->ul_IdentityFlags);
    return o;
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
  OBJ_tdst_GameObject* camera_ = nullptr;
  bool globalObject_ = true;  // off: a test brings its own global instance
  std::vector<ACT_tdst_Action*> staged_;
  WOR_tdst_World* savedWorld_ = nullptr;
};

}  // namespace modtest
