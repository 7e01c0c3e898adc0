// The sand griffin in a small world: the hero, the home point and its
// direction, a perch and a blowing place, the twelve weapon objects under
// their keys, scripted pad input, fixed frame times; its reactions to the
// hero, the move to the blowing place on button 1, the wind and the
// player's resistance, the weapons' activation, their places on the bones
// and their hits.
#include <cmath>
#include <string>
#include <vector>

#include "ai/library/ai_act.h"
#include "ai/library/ai_ani.h"
#include "ai/library/ai_col.h"
#include "ai/library/ai_dyn.h"
#include "ai/library/ai_msg.h"
#include "ai/library/ai_obj.h"
#include "base/bigfile/bigfile.h"
#include "base/loader/loader.h"
#include "base/memory/allocator.h"
#include "engine/ani/ani.h"
#include "models/enemies/sand_griffin/sand_griffin.h"
#include "models/enemies/creature_world.h"
#include "models/enemies/sand_man_blade.h"

namespace sand_griffin_test {

namespace {

using Vec = MATH_tdst_Vector;
using namespace SandGriffinVar;

constexpr float kHalfPi = 1.570796f;

std::vector<modtest::Row> Rows() {
  return {{SANDGRIFFIN_C_KeyInit, MOD_Native<SandGriffin_Init>},
          {SANDGRIFFIN_C_KeyWatch, MOD_Native<SandGriffin_bhv_Watch>},
          {SANDGRIFFIN_C_KeyUpdateWeapons, MOD_Native<SandGriffin_UpdateWeapons>},
          {SANDGRIFFIN_C_KeyRegister, MOD_Native<SandGriffin_Register>},
          {SANDGRIFFIN_C_KeyBlow, MOD_Native<SandGriffin_bhv_Blow>},
          {SANDGRIFFIN_C_KeyWatchNear, MOD_Native<SandGriffin_bhv_WatchNear>}};
}

class SandGriffinWorld : public creaturetest::CreatureWorld {
 protected:
  void SetUp() override {
    SmallModelWorld::SetUp();
    for (u32 k : SANDGRIFFIN_C_WeaponKeys) extraFiles_.push_back({k, {0, 0, 0, 0}});
    extraFiles_.push_back({SANDGRIFFIN_C_ActorKey, {0, 0, 0, 0}});
    const u32 tracks[5] = {0, 0, 0, 0, 0};
    // The griffin, and a second instance of its file as the perch (its
    // buffer holds the perch's mode, value and blowing place).
    LoadWithHero(SANDGRIFFIN_gst_Model, Rows(), tracks, 2);
    griffin_ = objects_[0];
    perch_ = objects_[1];
    OBJ_gpst_MainActor = heroObject_;
    for (u32 k : SANDGRIFFIN_C_WeaponKeys) {
      OBJ_tdst_GameObject* w = Object(nullptr);
      LOA_AddAddress(BIG_KeyToPos(k), w);
      weapons_.push_back(w);
    }
    actor_ = Loose();
    LOA_AddAddress(BIG_KeyToPos(SANDGRIFFIN_C_ActorKey), actor_);
    Start(7);
    // A kit of 24 actions whose items carry no flag.
    creaturetest::GiveKit(griffin_, 24);
    SetVector(v_HomeDirection, Vec{1.0f, 0.0f, 0.0f});
    RunOnTrack(griffin_, 1, SandGriffin_Init);
    calls_.Clear();
  }
  void TearDown() override {
    OBJ_gpst_MainActor = nullptr;
    CreatureWorld::TearDown();
  }

  // The flags of the playing item.
  void ItemFlags(u8 flags, u16 wide = 0) {
    ACT_tdst_ActionKit* kit = OBJ_pst_GetAnim(griffin_)->pst_ActionKit.get();
    ACT_tdst_Action* act = kit->apst_Actions[Playing()].get();
    act->ast_Items[0].uc_CustomFlags = flags;
    act->ast_Items[0].uw_CustomFlags = wide;
  }
  void Finish(bool finished) { creaturetest::Finish(griffin_, finished); }
  i32 Playing() { return creaturetest::Playing(griffin_); }

  i32 Int(u32 at) { return MOD_GetInt(VarsOf(griffin_), at); }
  float Float(u32 at) { return MOD_GetFloat(VarsOf(griffin_), at); }
  void SetInt(u32 at, i32 v) { MOD_SetInt(VarsOf(griffin_), at, v); }
  void SetFloat(u32 at, float v) { MOD_SetFloat(VarsOf(griffin_), at, v); }
  void SetVector(u32 at, Vec v) { MOD_SetVector(VarsOf(griffin_), at, &v); }
  void SetObj(u32 at, OBJ_tdst_GameObject* o) { MOD_SetObjectWord(VarsOf(griffin_), at, plat::PtrToWord(o)); }
  OBJ_tdst_GameObject* Obj(u32 at) { return MOD_Object(MOD_GetObjectWord(VarsOf(griffin_), at)); }
  static Vec Where(OBJ_tdst_GameObject* o) { return CreatureWorld::At(o); }
  static u32 At(u32 table, i32 k) { return table + 4u * static_cast<u32>(k); }
  static Vec SightOf(OBJ_tdst_GameObject* o) {
    Vec s;
    AI_EvalFunc_OBJGetSight_C(o, &s);
    return s;
  }
  Vec HeroPush() {
    Vec p;
    MOD_GetVector(VarsOf(heroObject_), SANDGRIFFIN_C_HeroPush, &p);
    return p;
  }
  i32 HeroWindFlag() { return MOD_GetInt(VarsOf(heroObject_), SANDGRIFFIN_C_HeroWindFlag); }
  AI_tdst_Function* Track(i32 t) { return griffin_->pst_Behaviour->pst_AIInstance->apst_Tracks[t].get(); }
  static float Len(Vec v) { return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z); }
  size_t Reports() const {
    size_t n = 0;
    for (const std::string& c : calls_.calls)
      if (c.rfind("AI_ModelErrorReport", 0) == 0) ++n;
    return n;
  }

  // The hero `distance` units from home (the origin), placed so that the
  // angle from him to the home direction (+x) is a.
  void HeroAt(float distance, float a) {
    Place(heroObject_, Vec{distance * std::cos(-a), distance * std::sin(-a), 0.0f});
  }
  // One frame of a routine on track 2 at a fixed frame time.
  void Frame(int (*routine)(), float dt = 0.02f) {
    ENG_gf_GameTime += dt;
    ENG_gf_FrameTime = dt;
    RunOnTrack(griffin_, 2, routine);
  }
  // The blowing begun: the hero 3 units beside home, on the blowing track.
  void StartBlowing() {
    HeroAt(10.0f, 0.0f);
    MOD_SetInt(VarsOf(perch_), SANDGRIFFIN_C_PerchMode, 1);
    Press(1);
    RunOnTrack(griffin_, 2, SandGriffin_bhv_Watch);
    Release(1);
    ASSERT_EQ(Track(2), Function(SANDGRIFFIN_C_KeyBlow));
    Place(heroObject_, Vec{3.0f, 4.0f, 0.0f});
  }

  OBJ_tdst_GameObject* griffin_ = nullptr;
  OBJ_tdst_GameObject* perch_ = nullptr;
  OBJ_tdst_GameObject* actor_ = nullptr;
  std::vector<OBJ_tdst_GameObject*> weapons_;
};

// Start-up: the weapons named by key, all off; watching; on track 2.
TEST_F(SandGriffinWorld, InitNamesTheWeaponsSwitchesThemOffAndWatches) {
  for (i32 k = 0; k < SANDGRIFFIN_C_Weapons; ++k) {
    EXPECT_EQ(Obj(At(a_Weapons, k)), weapons_[k]) << k;
    EXPECT_EQ(Int(At(a_WeaponActive, k)), 0) << k;
    EXPECT_EQ(AI_EvalFunc_COLGetZDEActivation_C(weapons_[k]) & 0x8, 0) << k;
  }
  EXPECT_EQ(Int(i_Action), 2);
  EXPECT_EQ(Playing(), 2);
  EXPECT_EQ(Track(2), Function(SANDGRIFFIN_C_KeyWatch));
  Vec g{};
  AI_EvalFunc_DYNGetGravity_C(griffin_, &g);
  EXPECT_EQ(g.z, -25.0f);
}

// The hero's place decides the reaction: within 5 units an attack action
// by the angle (the hit list cleared), at 5 or beyond the watching action.
TEST_F(SandGriffinWorld, TheHerosPlaceChoosesTheReaction) {
  struct Case {
    const char* name;
    Vec hero;
    i32 action;
  } cases[] = {{"ahead", Vec{4.0f * std::cos(-0.3f), 4.0f * std::sin(-0.3f), 0.0f}, 6},
               {"a = 0.6", Vec{4.0f * std::cos(-0.6f), 4.0f * std::sin(-0.6f), 0.0f}, 8},
               {"a = -0.6", Vec{4.0f * std::cos(0.6f), 4.0f * std::sin(0.6f), 0.0f}, 7},
               {"a = 2", Vec{4.0f * std::cos(-2.0f), 4.0f * std::sin(-2.0f), 0.0f}, 10},
               {"a = -2", Vec{4.0f * std::cos(2.0f), 4.0f * std::sin(2.0f), 0.0f}, 9},
               {"exactly 5 ahead", Vec{5.0f, 0.0f, 0.0f}, 2},
               {"exactly 5 aside", Vec{0.0f, -5.0f, 0.0f}, 2},
               {"5 above", Vec{0.0f, 0.0f, 5.0f}, 2},
               {"far", Vec{-30.0f, 1.0f, 0.0f}, 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    AI_EvalFunc_ACTSetAction_C(griffin_, 3);
    SetInt(i_Action, 3);
    SetInt(i_HitCount, 4);
    SetObj(At(a_HitObjects, 0), perch_);
    Place(heroObject_, c.hero);
    Frame(SandGriffin_bhv_Watch);
    EXPECT_EQ(Int(i_Action), c.action);
    EXPECT_EQ(Playing(), c.action);
    EXPECT_EQ(Int(i_PreviousAction), 3);
    EXPECT_EQ(Float(f_ActionStartTime), ENG_gf_GameTime);
    EXPECT_EQ(Int(i_HitCount), c.action == 2 ? 4 : 0);
    EXPECT_EQ(Obj(At(a_HitObjects, 0)), c.action == 2 ? perch_ : nullptr);
    EXPECT_EQ(Obj(o_Hero), heroObject_);
  }
}

// The reaction's bounds: the front takes |a| up to 0.523599, exactly +-pi/2
// gives nothing.
TEST_F(SandGriffinWorld, ReactionBounds) {
  struct Case {
    float a;
    i32 reaction;
  } cases[] = {{0.0f, 6},      {0.523599f, 6},  {-0.523599f, 6}, {0.5236f, 8},      {-0.5236f, 7},
               {1.5707f, 8},   {-1.5707f, 7},   {kHalfPi, 0},    {-kHalfPi, 0},     {1.5708f, 10},
               {-1.5708f, 9},  {3.14159f, 10},  {-3.14159f, 9}};
  for (const Case& c : cases) EXPECT_EQ(SandGriffin_ReactionFor(c.a), c.reaction) << c.a;
}

// While an item with flag 1 plays unfinished, the griffin keeps its action.
TEST_F(SandGriffinWorld, AFlaggedItemPlaysOut) {
  ItemFlags(1);
  HeroAt(4.0f, 0.6f);
  Frame(SandGriffin_bhv_Watch);
  EXPECT_EQ(Playing(), 2);
  Finish(true);
  Frame(SandGriffin_bhv_Watch);
  EXPECT_EQ(Playing(), 8);
}

// The head turns with the hero: the angle clamped to +-pi/2 over pi/2.
TEST_F(SandGriffinWorld, TheHeadFollowsTheHero) {
  struct Case {
    float a, turn;
  } cases[] = {{0.6f, 0.6f / kHalfPi}, {-0.6f, -0.6f / kHalfPi}, {2.5f, 1.0f}, {-2.5f, -1.0f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.a);
    HeroAt(10.0f, c.a);
    Frame(SandGriffin_bhv_Watch);
    EXPECT_NEAR(Float(f_HeadTurn), c.turn, 2e-6f);
    EXPECT_EQ(Int(i_Action), 2);
  }
}

// Button 1 just pressed: the perch read (its mode; in mode 0 its value and
// blowing place), the griffin d units before the blowing place facing +x,
// the blowing action, the hold and blow times, zone 1 off, the blowing
// track. A held button does nothing.
TEST_F(SandGriffinWorld, ButtonOneMovesItToTheBlowingPlace) {
  OBJ_tdst_GameObject* place = Loose();
  OBJ_tdst_GameObject* dataPlace = Loose();
  Place(place, Vec{20.0f, 3.0f, 1.0f});
  Place(dataPlace, Vec{40.0f, -2.0f, 0.0f});
  struct Case {
    const char* name;
    int (*routine)();
    i32 mode;
    float x;
    Vec at;
  } cases[] = {{"watch, perch mode 0", SandGriffin_bhv_Watch, 0, 0.0f, Vec{4.0f, 3.0f, 1.0f}},
               {"near watch, perch mode 0", SandGriffin_bhv_WatchNear, 0, 0.0f, Vec{5.0f, 3.0f, 1.0f}},
               {"watch, perch mode 2", SandGriffin_bhv_Watch, 2, 0.0f, Vec{24.0f, -2.0f, 0.0f}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetObj(o_Perch, perch_);
    SetObj(o_BlowPlace, dataPlace);
    SetInt(i_PerchValue, -1);
    MOD_SetInt(VarsOf(perch_), SANDGRIFFIN_C_PerchMode, c.mode);
    MOD_SetInt(VarsOf(perch_), SANDGRIFFIN_C_PerchValue, 7);
    MOD_SetObjectWord(VarsOf(perch_), SANDGRIFFIN_C_PerchBlowPlace, plat::PtrToWord(place));
    AI_EvalFunc_COLSetZDEActivation_C(griffin_, 0x1, 0);
    griffin_->pst_Behaviour->pst_AIInstance->apst_Tracks[2] = Function(SANDGRIFFIN_C_KeyWatch);
    HeroAt(10.0f, 0.0f);
    Hold(1);
    Frame(c.routine);
    EXPECT_EQ(Playing(), 2);
    EXPECT_EQ(Track(2), Function(SANDGRIFFIN_C_KeyWatch));
    Press(1);
    Frame(c.routine);
    Release(1);
    EXPECT_EQ(Int(i_PerchMode), c.mode);
    EXPECT_EQ(Int(i_PerchValue), c.mode == 0 ? 7 : -1);
    const Vec at = Where(griffin_);
    EXPECT_EQ(at.x, c.at.x);
    EXPECT_EQ(at.y, c.at.y);
    EXPECT_EQ(at.z, c.at.z);
    EXPECT_NEAR(SightOf(griffin_).x, 1.0f, 1e-6f);
    EXPECT_EQ(Int(i_Action), 4);
    EXPECT_EQ(Playing(), 4);
    EXPECT_EQ(Int(b_Holding), 0);
    EXPECT_EQ(Float(f_HoldStart), ENG_gf_GameTime);
    EXPECT_EQ(Float(f_BlowStart), ENG_gf_GameTime);
    EXPECT_EQ(AI_EvalFunc_COLGetZDEActivation_C(griffin_) & 0x1, 0);
    EXPECT_EQ(Track(2), Function(SANDGRIFFIN_C_KeyBlow));
  }
}

// A perch without variables changes nothing in the griffin.
TEST_F(SandGriffinWorld, APerchWithoutVariablesIsNotRead) {
  OBJ_tdst_GameObject* bare = Loose();
  SetInt(i_PerchMode, 5);
  SetInt(i_PerchValue, 9);
  SandGriffin_fn_ReadPerch(bare, griffin_);
  EXPECT_EQ(Int(i_PerchMode), 5);
  EXPECT_EQ(Int(i_PerchValue), 9);
}

// The wind: unresisted it strengthens by 2 a second up to 6.5 and flags the
// hero; held it weakens by 7 a second down to 0. The hero's push vector
// points from home to him, flat, as long as the wind is strong; the griffin
// follows him sideways.
TEST_F(SandGriffinWorld, TheWindStrengthensUnresistedAndWeakensWhileHeld) {
  StartBlowing();
  struct Step {
    bool held;
    float strength;
  } steps[] = {{false, 1.0f}, {false, 2.0f}, {false, 3.0f}, {false, 4.0f}, {false, 5.0f},
               {false, 6.0f}, {false, 6.5f}, {false, 6.5f}, {true, 3.0f},  {true, 0.0f},
               {true, 0.0f},  {false, 1.0f}};
  for (const Step& s : steps) {
    SCOPED_TRACE(s.strength);
    MOD_SetInt(VarsOf(heroObject_), SANDGRIFFIN_C_HeroWindFlag, 0);
    if (s.held)
      Hold(15);
    else
      Release(15);
    Frame(SandGriffin_bhv_Blow, 0.5f);
    EXPECT_EQ(Float(f_BlowStrength), s.strength);
    EXPECT_EQ(Int(b_Holding), s.held ? 1 : 0);
    EXPECT_EQ(HeroWindFlag(), s.held ? 0 : 1);
    const Vec push = HeroPush();
    EXPECT_NEAR(Len(push), s.strength, 1e-5f);
    EXPECT_NEAR(push.x * 4.0f - push.y * 3.0f, 0.0f, 1e-5f);  // along (3, 4)
    EXPECT_EQ(push.z, 0.0f);
    Vec speed{};
    AI_EvalFunc_DYNGetSpeed_C(griffin_, &speed);
    EXPECT_EQ(speed.y, 6.0f);
  }
  Release(15);
}

// Holding 3.9 s and letting go: no break-off, the hold counts again from
// the release; 4 s of holding: action 19, the hold time restarted, the
// griffin no longer following the hero.
TEST_F(SandGriffinWorld, FourSecondsOfHoldingBreakOffTheWind) {
  StartBlowing();
  const float start = ENG_gf_GameTime;
  auto at = [&](float t, bool held) {
    if (held)
      Hold(15);
    else
      Release(15);
    ENG_gf_FrameTime = 0.02f;
    ENG_gf_GameTime = start + t;
    RunOnTrack(griffin_, 2, SandGriffin_bhv_Blow);
  };
  at(0.0f, false);
  for (float t : {1.0f, 2.0f, 3.0f, 3.9f}) at(t, true);
  EXPECT_EQ(Playing(), 4);
  at(4.0f, false);
  EXPECT_EQ(Playing(), 4);
  EXPECT_EQ(Float(f_HoldStart), start + 4.0f);
  for (float t : {5.0f, 6.0f, 7.0f, 7.9f}) at(t, true);
  EXPECT_EQ(Playing(), 4);
  at(8.0f, true);
  EXPECT_EQ(Playing(), 19);
  EXPECT_EQ(Int(i_Action), 19);
  EXPECT_EQ(Int(b_Holding), 0);
  EXPECT_EQ(Float(f_HoldStart), start + 8.0f);
  // Action 19 plays out (its item flagged): the griffin stays where it is.
  ItemFlags(1);
  const Vec still{0.0f, 0.0f, 0.0f};
  AI_EvalFunc_DYNSetSpeed_C(griffin_, &still);
  at(8.5f, true);
  Vec speed{};
  AI_EvalFunc_DYNGetSpeed_C(griffin_, &speed);
  EXPECT_EQ(speed.y, 0.0f);
  EXPECT_EQ(Playing(), 19);
  Release(15);
}

// The weapons' switch: one weapon, all twelve (-1), or nothing for an index
// below -1 or above 11 (the latter reported).
TEST_F(SandGriffinWorld, WeaponActivation) {
  struct Case {
    i32 index, on;
    std::vector<i32> active;
    size_t reports;
  } cases[] = {{-1, 1, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}, 0},
               {5, 0, {0, 1, 2, 3, 4, 6, 7, 8, 9, 10, 11}, 0},
               {12, 0, {0, 1, 2, 3, 4, 6, 7, 8, 9, 10, 11}, 1},
               {-2, 0, {0, 1, 2, 3, 4, 6, 7, 8, 9, 10, 11}, 0},
               {-1, 0, {}, 0},
               {11, 1, {11}, 0},
               {0, 1, {0, 11}, 0},
               {12, 1, {0, 11}, 1},
               {-7, 1, {0, 11}, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.index) + "/" + std::to_string(c.on));
    calls_.Clear();
    SandGriffin_fn_SetWeaponActivation(griffin_, c.index, c.on);
    for (i32 k = 0; k < SANDGRIFFIN_C_Weapons; ++k) {
      const bool on = std::find(c.active.begin(), c.active.end(), k) != c.active.end();
      EXPECT_EQ(Int(At(a_WeaponActive, k)), on ? 1 : 0) << k;
      EXPECT_EQ((AI_EvalFunc_COLGetZDEActivation_C(weapons_[k]) & 0x8) != 0, on) << k;
    }
    EXPECT_EQ(Reports(), c.reports);
    if (c.reports)
      EXPECT_EQ(calls_.calls.back(), "AI_ModelErrorReport SandGriffin->fn_SetWeaponActivation : Invalid weapon index.");
  }
}

// The weapons follow the bones: weapon 0 0.8 behind bone 0 looking back,
// weapons 1-10 on their bones looking along the bones' x axes, weapon 11 on
// its bone looking against its x axis with its up against the bone's sight.
TEST_F(SandGriffinWorld, WeaponsFollowTheBones) {
  std::vector<OBJ_tdst_GameObject*> bones;
  for (i32 k = 0; k < SANDGRIFFIN_C_Weapons; ++k) {
    OBJ_tdst_GameObject* b = Loose();
    MATH_SetIdentityMatrix(b->pst_Matrix.get());
    Place(b, Vec{static_cast<float>(k), 10.0f, 2.0f});
    SetObj(At(a_Bones, k), b);
    bones.push_back(b);
  }
  SandGriffin_fn_AttachWeapons(griffin_);
  for (i32 k = 0; k < SANDGRIFFIN_C_Weapons; ++k) {
    SCOPED_TRACE(k);
    const Vec bone = Where(bones[k]), boneSight = SightOf(bones[k]);
    Vec x{};
    AI_EvalFunc_OBJGetHorizontal_C(bones[k], &x);
    const Vec at = Where(weapons_[k]), sight = SightOf(weapons_[k]);
    const float back = k == 0 ? 0.8f : 0.0f;
    EXPECT_NEAR(at.x, bone.x - back * boneSight.x, 1e-5f);
    EXPECT_NEAR(at.y, bone.y - back * boneSight.y, 1e-5f);
    EXPECT_NEAR(at.z, bone.z - back * boneSight.z, 1e-5f);
    const Vec want = k == 0 ? Vec{-boneSight.x, -boneSight.y, -boneSight.z}
                            : k == 11 ? Vec{-x.x, -x.y, -x.z} : x;
    EXPECT_NEAR(sight.x, want.x, 1e-5f);
    EXPECT_NEAR(sight.y, want.y, 1e-5f);
    EXPECT_NEAR(sight.z, want.z, 1e-5f);
    if (k == 11) {
      Vec up{};
      AI_EvalFunc_OBJGetBanking_C(weapons_[k], &up);
      EXPECT_NEAR(up.x * boneSight.x + up.y * boneSight.y + up.z * boneSight.z, -1.0f, 1e-5f);
    }
  }
}

// A weapon's hits: damage 10, the type from the next item's flags, the
// griffin's sight; victims tagged 0x43 only, each once per attack, five at
// most (the sixth unreported); a new attack action hits again.
TEST_F(SandGriffinWorld, WeaponHitsFiveVictimsPerAttack) {
  const Vec at{0.0f, 0.0f, 1.0f};
  for (i32 k : {2, 7}) bladetest::MakeBody(World(), weapons_[k], at, 0);
  std::vector<OBJ_tdst_GameObject*> victims;
  for (u8 tag : {0x01, 0x02, 0x40, 0x01, 0x02, 0x01, 0x80}) {
    OBJ_tdst_GameObject* o = Object(nullptr);
    bladetest::MakeBody(World(), o, Vec{0.3f, 0.0f, 1.0f}, tag);
    AI_EvalFunc_OBJSetUserFlags_C(o, 0x1, 0);
    victims.push_back(o);
  }
  bladetest::MakeBody(World(), griffin_, at, 0x01);
  AI_EvalFunc_OBJSetUserFlags_C(griffin_, 0x1, 0);
  // Bits 0-2 = 6, 3-5 = 3, 6-8 = 5.
  ItemFlags(0, static_cast<u16>(6 | (3 << 3) | (5 << 6)));
  const i32 type = 20 + 256 * 6 + 4096 * 3 + 0x20000 * 5;
  const Vec sight{0.0f, 1.0f, 0.0f};
  AI_EvalFunc_OBJSetSight_C(griffin_, &sight);
  auto hits = [&] {
    i32 n = 0;
    for (OBJ_tdst_GameObject* o : victims)
      for (const AI_tdst_Message& m : Box(o)) {
        ++n;
        EXPECT_EQ(m.i_Id, 1);
        EXPECT_EQ(m.i_Type, type);
        EXPECT_EQ(m.f_Float1, 10.0f);
        EXPECT_NEAR(m.st_Vector2.y, 1.0f, 1e-6f);
        EXPECT_EQ(m.pst_Sender.get(), griffin_);
      }
    EXPECT_TRUE(Box(griffin_).empty());
    return n;
  };
  // Switched off: nothing.
  SandGriffin_fn_CheckForWeaponCollision(griffin_);
  EXPECT_EQ(hits(), 0);
  SandGriffin_fn_SetWeaponActivation(griffin_, 2, 1);
  SandGriffin_fn_SetWeaponActivation(griffin_, 7, 1);
  calls_.Clear();
  SandGriffin_fn_CheckForWeaponCollision(griffin_);
  EXPECT_EQ(hits(), 5);
  EXPECT_EQ(Int(i_HitCount), 5);
  EXPECT_EQ(Reports(), 0u);
  SandGriffin_fn_CheckForWeaponCollision(griffin_);
  EXPECT_EQ(hits(), 0);
  SandGriffin_fn_SetAttackAction(griffin_, 6);
  EXPECT_EQ(Int(i_HitCount), 0);
  ItemFlags(0, static_cast<u16>(6 | (3 << 3) | (5 << 6)));
  SandGriffin_fn_CheckForWeaponCollision(griffin_);
  EXPECT_EQ(hits(), 5);
}

// Registration names the griffin's actor to the actor list and the registry.
TEST_F(SandGriffinWorld, RegisterNamesTheActorToTheRegistry) {
  RunOnTrack(griffin_, 1, SandGriffin_Register);
  const std::vector<std::string> added = calls_.Named("Actor_Manager_AddActor");
  ASSERT_EQ(added.size(), 1u);
  EXPECT_EQ(added[0].substr(added[0].find(' ', 23)), " 1 " + std::to_string(plat::PtrToWord(actor_)));
}

}  // namespace

}  // namespace sand_griffin_test
