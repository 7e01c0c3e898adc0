// The hero fixture for the jump and air behaviours: the hero with an action
// kit (625 empty slots, so set actions are recorded without animations),
// collision reports placed straight into the world, fixed frames of 1/60 s
// of game time, the calls made to procedures not built yet (with answers
// stood in for), and objects registered under the keys the routines
// resolve.
#pragma once
#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "ai/library/ai_act.h"
#include "base/bigfile/bigfile.h"
#include "base/loader/loader.h"
#include "collision/col/col_res.h"
#include "collision/col/col_world.h"
#include "collision/dyn/dyn.h"
#include "engine/act/act.h"
#include "engine/ani/ani.h"
#include "ai/library/ai_control.h"
#include "ai/library/ai_msg.h"
#include "models/hero/hero_world.h"
#include "ai/library/ai_time.h"
#include "models/managers/menus/menus.h"
#include "models/hero/tarvek/tarvek.h"
#include "platform/pending_trace.h"

namespace airtest {

constexpr u32 kJumpTakeOffKey = 0xbb000028u;
constexpr u32 kPivotKey = 0x33000bb9u;
constexpr u32 kInAirKey = 0xbb000016u;
constexpr u32 kAirborneKey = 0x3300581bu;
constexpr u32 kHangKey = 0xbb000019u;
constexpr u32 kGuardKey = 0x330008d9u;
constexpr u32 kDrainKey = 0x0a000529u;
constexpr u32 kHeroObjectKey = 0xcc000431u;
constexpr u32 kQueueKey = 0x320031fau;
constexpr u32 kMovementKey = 0xbb000013u;
constexpr u32 kFightKey = 0x057ccb4du;
constexpr float kFrame = 1.0f / 60.0f;

// A call a least form reported.
struct PendingCall {
  std::string name;
  std::vector<double> args;
};

class HeroAir : public modtest::HeroWorld {
 protected:
  void SetUp() override {
    modtest::HeroWorld::SetUp();
    calls_.clear();
    answers_.clear();
    PLAT_gpfn_PendingListener = &Listen;
    ENG_gf_GameTime = 10.0f;
    ENG_gf_FrameTime = kFrame;
  }
  void TearDown() override {
    PLAT_gpfn_PendingListener = nullptr;
    special_ = nullptr;  // a loose object: freed with the world
    for (auto* o : keyed_) {
      o->pst_Behaviour->pst_AIInstance = nullptr;
      OBJ_GameObject_Remove(o, 0);
    }
    keyed_.clear();
    for (void* p : raw_) MEM_Free(p);
    raw_.clear();
    if (kit_) {
      OBJ_pst_GetAnim(hero_)->pst_CurrentAction = nullptr;
      OBJ_pst_GetAnim(hero_)->pst_ActionKit = nullptr;
      MEM_Free(kit_);
      kit_ = nullptr;
    }
    calls_.clear();
    answers_.clear();
    modtest::HeroWorld::TearDown();
  }

  // The hero model with the four routines, `track2` on track 2, the other
  // behaviours as plain functions, and a file for every object key.
  void LoadHero(const std::map<std::string, std::vector<u32>>& initial, u32 track2) {
    Load(HeroVars(initial),
         {{kJumpTakeOffKey, MOD_Native<Tarvek_JumpTakeOff>},
          {kPivotKey, MOD_Native<Tarvek_CircleAroundPivot>},
          {kInAirKey, MOD_Native<Tarvek_InAir>},
          {kAirborneKey, MOD_Native<Tarvek_Airborne>}},
         {0, 0, track2, 0, 0}, 1, {kHangKey, kGuardKey, kDrainKey, kMovementKey, kFightKey},
         {{kHeroObjectKey, {1, 2, 3, 4}}, {kQueueKey, {1, 2, 3, 4}}});
    ASSERT_NE(Vars(), nullptr);
    // A fresh load count: the pad tests' cached button table goes.
    WOR_gi_LoadCounter = FreshLoadCounter();
    LoadGlobalObject();
    if (wantMenu_) MakeMenu();
    Register(kHeroObjectKey, hero_);
    GiveKit();
    WOR_gpst_CurrentWorld = World();
    DYN_tdst_Dynamics* d = hero_->pst_Body->pst_Dyna.get();
    ASSERT_NE(d, nullptr);
    DYN_SetDynamicsFlags(d, d->ul_DynFlags | DYN_C_HasForces, d->ul_DynFlags);
    const MATH_tdst_Vector g{0, 0, -25.0f};
    AI_EvalFunc_DYNSetGravity_C(hero_, &g);
  }

  void AddFiles(bigtool::BigFileBuilder& b) override {
    WriteGlobalObject(b);
    enemytest::AddEnemyModels(b);
    // The interface object: the interface model's variables, no pages.
    std::string error;
    aitool::Vars menu;
    EXPECT_TRUE(aitool::LayoutVars(aitool::ModelLayout(MENUS_gst_Model, {}), &menu, &error)) << error;
    b.AddFile(kMenuVars, aitool::VarsFile(menu));
    b.AddFile(kMenuModel, aitool::ModelFile({{kMenuVars, ".ova"}}));
    b.AddFile(kMenuInstance, aitool::InstanceFile(kMenuModel, 0));
    b.AddFile(kMenuObject, bigtool::Bytes{0, 0, 0, 0});
  }
  static constexpr u32 kMenuObject = 0x0e0001f6u;
  static constexpr u32 kMenuModel = 0x6E000036u, kMenuVars = 0x6E000037u, kMenuInstance = 0x6E000038u;

  // The interface object under its key, for the tests that see the menu
  // open (outside the world: it takes no part in collisions).
  void UseMenu() { wantMenu_ = true; }
  bool wantMenu_ = false;
  void MakeMenu() {
    menu_ = Loose();
    menu_->ul_IdentityFlags |= OBJ_C_IdentityFlag_AI;
    menu_->pst_Behaviour->pst_AIInstance = AI_LoadUniverseInstance(kMenuInstance);
    Register(kMenuObject, menu_);
    WOR_gi_LoadCounter = FreshLoadCounter();
  }
  // Whether the interface's game-over page was asked for since the last
  // call; the interface's state and the game's pause are taken back.
  bool TakeMenuOpen() {
    u8* vars = menu_->pst_Behaviour->pst_AIInstance->pc_VarsBuffer.get();
    const bool opened = MOD_GetInt(vars, menus::kOpenedByScript) != 0;
    MOD_SetInt(vars, menus::kOpenedByScript, 0);
    MOD_SetInt(vars, menus::kMenuOpen, 0);
    while (AI_EvalFunc_TIMEResume_C() > 0) {
    }
    AI_gf_PausedTime = 0.0f;
    return opened;
  }
  OBJ_tdst_GameObject* menu_ = nullptr;

  // An object found under a key by the routines' reference resolution.
  void Register(u32 key, OBJ_tdst_GameObject* o) { LOA_AddAddress(BIG_KeyToPos(key), o); }

  // The timed queue: an object whose instance holds a count at +0 and float
  // arrays of `elements` at +4, +52 and +120 (header word first) in a buffer
  // of `size` bytes.
  u8* GiveQueue(u32 elements = 11, u32 size = 168) {
    OBJ_tdst_GameObject* q = OBJ_GameObject_Create(OBJ_C_IdentityFlag_BaseObject |
                                                   OBJ_C_IdentityFlag_ExtendedObject | OBJ_C_IdentityFlag_AI);
    keyed_.push_back(q);
    auto* vars = Raw<AI_tdst_Vars>(sizeof(AI_tdst_Vars));
    vars->ul_InitSize = size;
    auto* model = Raw<AI_tdst_Model>(sizeof(AI_tdst_Model));
    model->pst_Vars = vars;
    auto* inst = Raw<AI_tdst_Instance>(sizeof(AI_tdst_Instance));
    inst->pst_Model = model;
    u8* buffer = Raw<u8>(size);
    inst->pc_VarsBuffer = buffer;
    vars->pc_InitBuffer = buffer;
    // The count at +0 and three float arrays of `elements` as the queue's
    // variables file declares them.
    auto* desc = Raw<AI_tdst_VarDesc>(4 * sizeof(AI_tdst_VarDesc));
    desc[0] = {0, 1, static_cast<i16>(MOD_KindTypeId(MOD_VarKind::Int)), 0};
    i32 d = 1;
    for (u32 at : {4u, 52u, 120u}) {
      desc[d++] = {at, 1u << 30 | elements, static_cast<i16>(MOD_KindTypeId(MOD_VarKind::Float)), 0};
      if (at + 4 <= size) MOD_SetInt(buffer, at, static_cast<i32>(elements));
    }
    vars->pst_Descriptors = desc;
    vars->ul_NbDescriptors = 4;
    q->pst_Behaviour->pst_AIInstance = inst;
    Register(kQueueKey, q);
    return buffer;
  }
  static i32 QueueCount(const u8* buffer) { return MOD_GetInt(buffer, 0); }
  static float QueueFloat(u8* buffer, u32 array, i32 i) {
    return MOD_GetFloat(MOD_Element1D(2, buffer + array, i), 0);
  }

  // The action the hero plays (the kit records it) and the one the model
  // has recorded (the per-frame bookkeeping keeps it).
  i32 Action() { return AI_EvalFunc_ACTGetAction_C(hero_); }
  void SetAction(i32 action) {
    AI_EvalFunc_ACTSetAction_C(hero_, action);
    Vars()->i_CurrentAction = action;
  }
  // The current action item's flags (an action record of one item, no
  // animation, in the kit's slot of the current action).
  void SetItemFlags(u8 flags, u16 nextFlags = 0) {
    ANI_tdst_Anim* a = OBJ_pst_GetAnim(hero_);
    auto* act = Raw<ACT_tdst_Action>(sizeof(ACT_tdst_Action) + sizeof(ACT_tdst_ActionItem));
    act->uc_NbItems = 1;
    act->uc_LoopItem = 255;
    act->ast_Items[0].f_Frequency = 60.0f;
    act->ast_Items[0].uc_Repeat = 1;
    act->ast_Items[0].uc_CustomFlags = flags;
    act->ast_Items[0].uw_CustomFlags = nextFlags;
    a->pst_CurrentAction = act;
    a->uc_CurrentItem = 0;
  }

  // A collision report of the hero against `other` this frame. A ground
  // report comes with ground just under the hero, which the fall-off rays
  // find.
  void Report(u32 flags, OBJ_tdst_GameObject* other = nullptr, MATH_tdst_Vector normal = {0, 0, 1},
              MATH_tdst_Vector point = {0, 0, 0}) {
    if (flags & 64) {
      const MATH_tdst_Vector at = Position();
      NearBox({at.x - 5, at.y - 5, at.z - 1}, {at.x + 5, at.y + 5, at.z});
    }
    WOR_tdst_World* w = World();
    COL_tdst_Report& r = w->dst_Reports[w->l_NbReports++];
    r = COL_tdst_Report{};
    r.pst_A = hero_;
    r.pst_B = other;
    r.ul_Flags = flags;
    r.st_Normal = normal;
    r.st_Point = point;
  }
  void ClearReports() { World()->l_NbReports = 0; }

  // One frame: game time on by 1/60 s, then the AI pass.
  void Frame() {
    ENG_gf_GameTime += kFrame;
    Step();
  }
  float Now() const { return ENG_gf_GameTime; }

  void Place(MATH_tdst_Vector p) { AI_EvalFunc_OBJSetPosition_C(hero_, &p); }
  MATH_tdst_Vector Position() {
    MATH_tdst_Vector p;
    AI_EvalFunc_OBJGetPosition_C(hero_, &p);
    return p;
  }
  MATH_tdst_Vector Sight() {
    MATH_tdst_Vector s;
    AI_EvalFunc_OBJGetSight_C(hero_, &s);
    return s;
  }
  MATH_tdst_Vector Speed() {
    MATH_tdst_Vector s;
    AI_EvalFunc_DYNGetSpeed_C(hero_, &s);
    return s;
  }
  void SetSpeed(MATH_tdst_Vector s) { AI_EvalFunc_DYNSetSpeed_C(hero_, &s); }
  AI_tdst_Function* Track(i32 t) { return Instance()->apst_Tracks[t].get(); }
  // The hero went back to ground movement: the movement function on track
  // 2, behaviour 3, sub-state 1031.
  bool Moved() {
    return Track(2) == Function(kMovementKey) && Vars()->i_Behaviour == 3 && Vars()->i_SubState == 1031;
  }

  // The calls made to a least form, and a stand-in answer for one.
  std::vector<PendingCall> Calls(const std::string& name) const {
    std::vector<PendingCall> out;
    for (const PendingCall& c : calls_)
      if (c.name == name) out.push_back(c);
    return out;
  }
  static void Answer(const std::string& name, double value) { answers_[name] = value; }
  // The kinds of the messages the special actor (actor slot 1, made on the
  // first ask) got since the last ask.
  std::vector<i32> SpecialActorNotes() {
    if (!special_) {
      special_ = Loose();
      special_->ul_StatusFlags |= modtest::kActiveInWorld;  // messages reach active objects only
    }
    AI_EvalFunc_AISetActorSlot_C(special_, 1);
    std::vector<i32> kinds;
    while (AI_EvalFunc_MSGGetNumber_C(special_) > 0) {
      const AI_tdst_Message* m = AI_EvalFunc_MSGGetNext_C(special_);
      if (!m) break;
      EXPECT_EQ(m->i_Id, 2);
      kinds.push_back(m->i_Type);
    }
    return kinds;
  }
  OBJ_tdst_GameObject* special_ = nullptr;

  // The stick pushed halfway straight ahead of the hero, or let go.
  void StickAhead(bool on) {
    Tarvek_tdst_Vars* v = Vars();
    ASSERT_NE(v, nullptr);
    v->f_StickRatio = on ? 0.5f : 0.0f;
    v->f_StickAngle = 0.0f;
  }
  static void ClearCalls() { calls_.clear(); }

 private:
  // A reported call: its name, then its arguments as numbers.
  static bool Listen(const char* line, double* result) {
    PendingCall call;
    std::istringstream in(line);
    in >> call.name;
    for (std::string word; in >> word;) call.args.push_back(std::strtod(word.c_str(), nullptr));
    calls_.push_back(call);
    auto it = answers_.find(call.name);
    if (it == answers_.end()) return false;
    *result = it->second;
    return true;
  }

 protected:
  void GiveKit() {
    hero_->ul_IdentityFlags |= OBJ_C_IdentityFlag_Anims;
    if (!hero_->pst_Body->pst_VisualOrAnim) hero_->pst_Body->pst_VisualOrAnim = ANI_Create();
    kit_ = static_cast<ACT_tdst_ActionKit*>(MEM_AllocZeroed(8 + 4 * ACT_kEmptyKitSlots));
    kit_->uw_NbActions = ACT_kEmptyKitSlots;
    kit_->uw_RefCount = 1;
    OBJ_pst_GetAnim(hero_)->pst_ActionKit = kit_;
  }

  template <class T>
  T* Raw(u32 bytes) {
    void* p = MEM_AllocZeroed(bytes);
    raw_.push_back(p);
    return static_cast<T*>(p);
  }

  inline static std::vector<PendingCall> calls_;
  inline static std::map<std::string, double> answers_;
  std::vector<OBJ_tdst_GameObject*> keyed_;
  std::vector<void*> raw_;
  ACT_tdst_ActionKit* kit_ = nullptr;
};

}  // namespace airtest
