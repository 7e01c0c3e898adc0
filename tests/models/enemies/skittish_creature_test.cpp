// The skittish creature in a small world run by the real AI pass: its
// message track on track 0, its state routines on track 2, an action kit
// whose actions the test finishes, the hero and a second watched object as
// plain objects; fixed frame time. Alerting by horizontal distance, the
// watch that needs both watched objects far away, the walk of the alarm and
// the reset message.
#include <string>
#include <vector>

#include "ai/library/ai_act.h"
#include "ai/library/ai_control.h"
#include "ai/library/ai_msg.h"
#include "ai/library/ai_obj.h"
#include "engine/ani/ani.h"
#include "models/enemies/skittish_creature/skittish_creature.h"
#include "models/enemies/creature_world.h"

namespace skittish_creature_test {

namespace {

using namespace SkittishCreatureVar;
using V = MATH_tdst_Vector;

struct Routine {
  u32 key;
  const char* name;
};
const Routine kRoutines[] = {
    {SKITTISHCREATURE_C_KeyReadMessages, "messages"},
    {SKITTISHCREATURE_C_KeyAlert, "alert"},
    {SKITTISHCREATURE_C_KeyCalm, "calm"},
    {SKITTISHCREATURE_C_KeyLeave, "leave"},
    {SKITTISHCREATURE_C_KeyLand, "land"},
    {SKITTISHCREATURE_C_KeyIdle, "idle"},
    {SKITTISHCREATURE_C_KeyWatch, "watch"},
    {SKITTISHCREATURE_C_KeyAway, "away"},
    {SKITTISHCREATURE_C_KeyReturn, "return"},
    {SKITTISHCREATURE_C_KeyStoreHero, "store hero"},
};

std::vector<modtest::Row> Rows() {
  std::vector<modtest::Row> rows;
  // The table's routines through the same adapter as the game's table.
  rows.push_back({SKITTISHCREATURE_C_KeyReadMessages, MOD_Native<SkittishCreature_ReadMessages>});
  rows.push_back({SKITTISHCREATURE_C_KeyAlert, MOD_Native<SkittishCreature_bhv_Alert>});
  rows.push_back({SKITTISHCREATURE_C_KeyCalm, MOD_Native<SkittishCreature_bhv_Calm>});
  rows.push_back({SKITTISHCREATURE_C_KeyLeave, MOD_Native<SkittishCreature_bhv_Leave>});
  rows.push_back({SKITTISHCREATURE_C_KeyLand, MOD_Native<SkittishCreature_bhv_Land>});
  rows.push_back({SKITTISHCREATURE_C_KeyIdle, MOD_Native<SkittishCreature_bhv_Idle>});
  rows.push_back({SKITTISHCREATURE_C_KeyWatch, MOD_Native<SkittishCreature_bhv_Watch>});
  rows.push_back({SKITTISHCREATURE_C_KeyAway, MOD_Native<SkittishCreature_bhv_Away>});
  rows.push_back({SKITTISHCREATURE_C_KeyReturn, MOD_Native<SkittishCreature_bhv_Return>});
  rows.push_back({SKITTISHCREATURE_C_KeyStoreHero, MOD_Native<SkittishCreature_StoreHero>});
  return rows;
}

class SkittishCreature : public smalltest::SmallModelWorld {
 protected:
  void SetUp() override {
    SmallModelWorld::SetUp();
    const u32 tracks[5] = {SKITTISHCREATURE_C_KeyReadMessages, 0, 0, 0, 0};
    LoadModel(SKITTISHCREATURE_gst_Model, {}, Rows(), tracks);
    creature_ = objects_[0];
    AI_EvalFunc_MSGActivate_C(creature_);
    creaturetest::GiveKit(creature_, 16);
    heroObject_ = Loose();
    watched_ = Loose();
    Place(heroObject_, V{50.0f, 0.0f, 0.0f});
    Place(watched_, V{-50.0f, 0.0f, 0.0f});
    SetObj(o_Hero, heroObject_);
    ENG_gf_GameTime = 100.0f;
    ENG_gf_FrameTime = 0.02f;
    calls_.Clear();
  }

  void Finish(bool finished) { creaturetest::Finish(creature_, finished); }
  i32 Playing() { return creaturetest::Playing(creature_); }

  u8* Vars() { return creature_->pst_Behaviour->pst_AIInstance->pc_VarsBuffer.get(); }
  i32 Int(u32 at) { return MOD_GetInt(Vars(), at); }
  void SetInt(u32 at, i32 v) { MOD_SetInt(Vars(), at, v); }
  void SetFloat(u32 at, float v) { MOD_SetFloat(Vars(), at, v); }
  void SetObj(u32 at, OBJ_tdst_GameObject* o) { MOD_SetObjectWord(Vars(), at, plat::PtrToWord(o)); }
  static void Place(OBJ_tdst_GameObject* o, V p) { AI_EvalFunc_OBJSetPosition_C(o, &p); }

  AI_tdst_Function* Track2() { return creature_->pst_Behaviour->pst_AIInstance->apst_Tracks[2].get(); }
  // The name of the routine on track 2.
  std::string OnTrack2() {
    for (const Routine& r : kRoutines)
      if (Function(r.key) == Track2()) return r.name;
    return Track2() ? "?" : "none";
  }
  // The creature in a state, its routine on track 2 at the sub-state.
  void In(u32 key, i32 state, i32 sub) {
    creature_->pst_Behaviour->pst_AIInstance->apst_Tracks[2] = Function(key);
    SetInt(i_State, state);
    SetInt(i_SubState, sub);
  }
  // One frame of the AI pass, the current action finished or playing.
  void Frame(bool finished, float dt = 0.02f) {
    ENG_gf_GameTime += dt;
    ENG_gf_FrameTime = dt;
    Finish(finished);
    Step();
  }
  std::string Where() { return std::to_string(Int(i_State)) + " " + OnTrack2(); }

  OBJ_tdst_GameObject* creature_ = nullptr;
  OBJ_tdst_GameObject* heroObject_ = nullptr;
  OBJ_tdst_GameObject* watched_ = nullptr;
};

// While the idle action plays, only the hero or a set watched object
// nearer than 2 units (horizontally) alerts it; exactly 2 units does not.
TEST_F(SkittishCreature, IdleAlertsWithinTwoUnits) {
  struct Case {
    const char* name;
    V hero;
    bool watchedSet;
    V watched;
    const char* after;
  };
  const Case cases[] = {
      {"hero just inside", {1.99f, 0, 0}, true, {-50, 0, 0}, "3 alert"},
      {"hero at exactly 2 units", {2.0f, 0, 0}, true, {-50, 0, 0}, "0 idle"},
      {"hero at exactly 2 units diagonally", {1.2f, 1.6f, 0}, true, {-50, 0, 0}, "0 idle"},
      {"hero above, horizontally near", {1.0f, 0, 30.0f}, true, {-50, 0, 0}, "3 alert"},
      {"watched object near", {50, 0, 0}, true, {0, 1.5f, 0}, "3 alert"},
      {"no watched object", {50, 0, 0}, false, {0, 0, 0}, "0 idle"},
  };
  Place(creature_, V{0, 0, 0});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Place(heroObject_, c.hero);
    Place(watched_, c.watched);
    SetObj(o_Watched, c.watchedSet ? watched_ : nullptr);
    In(SKITTISHCREATURE_C_KeyIdle, 0, 1);
    Frame(false);
    EXPECT_EQ(Where(), c.after);
  }
}

// When the idle action ends: the alarm sends it away, the hero or the
// watched object within 5 units alerts it, else it idles again.
TEST_F(SkittishCreature, IdleActionEnd) {
  struct Case {
    const char* name;
    i32 alarm;
    V hero, watched;
    const char* after;
  };
  const Case cases[] = {
      {"alarm", 1, {1, 0, 0}, {-50, 0, 0}, "5 leave"},
      {"hero close", 0, {4.9f, 0, 0}, {-50, 0, 0}, "3 alert"},
      {"watched close", 0, {50, 0, 0}, {0, -4.9f, 0}, "3 alert"},
      {"hero at exactly 5 units", 0, {5, 0, 0}, {-50, 0, 0}, "0 idle"},
  };
  Place(creature_, V{0, 0, 0});
  SetObj(o_Watched, watched_);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetInt(b_Alarm, c.alarm);
    Place(heroObject_, c.hero);
    Place(watched_, c.watched);
    In(SKITTISHCREATURE_C_KeyIdle, 0, 1);
    AI_EvalFunc_ACTSetAction_C(creature_, 9);
    Frame(true);
    EXPECT_EQ(Where(), c.after);
    if (std::string(c.after) == "0 idle") {
      EXPECT_EQ(Playing(), 5);
    }
  }
}

// After the watch action: the alarm calms it at once; without it, it calms
// only when the hero and a set watched object are both beyond 8 units, so
// with no watched object it keeps watching.
TEST_F(SkittishCreature, WatchSettlesOnlyWhenBothAreFar) {
  struct Case {
    const char* name;
    i32 alarm;
    bool watchedSet;
    V hero, watched;
    const char* after;
  };
  const Case cases[] = {
      {"both far", 0, true, {20, 0, 0}, {0, 20, 0}, "4 calm"},
      {"no watched object", 0, false, {20, 0, 0}, {0, 20, 0}, "1 watch"},
      {"watched object at 8 units", 0, true, {20, 0, 0}, {8, 0, 0}, "1 watch"},
      {"hero at 8 units", 0, true, {0, 8, 0}, {0, 20, 0}, "1 watch"},
      {"no watched object, alarm", 1, false, {1, 0, 0}, {0, 20, 0}, "4 calm"},
  };
  Place(creature_, V{0, 0, 0});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetInt(b_Alarm, c.alarm);
    SetInt(b_Returned, 0);
    SetObj(o_Watched, c.watchedSet ? watched_ : nullptr);
    Place(heroObject_, c.hero);
    Place(watched_, c.watched);
    In(SKITTISHCREATURE_C_KeyWatch, 1, 1);
    for (int frame = 0; frame < 3 && Int(i_State) == 1; ++frame) Frame(true);
    EXPECT_EQ(Where(), c.after);
  }
  // Without a watched object it watches until the alarm is set.
  SetObj(o_Watched, nullptr);
  SetInt(b_Alarm, 0);
  In(SKITTISHCREATURE_C_KeyWatch, 1, 1);
  for (int frame = 0; frame < 50; ++frame) Frame(true);
  EXPECT_EQ(Where(), "1 watch");
  SetInt(b_Alarm, 1);
  Frame(true);
  EXPECT_EQ(Where(), "4 calm");
}

// The walk without the alarm: idle, alert, watching, calming, idle.
TEST_F(SkittishCreature, SettlesBackToIdle) {
  SetObj(o_Watched, watched_);
  Place(creature_, V{0, 0, 0});
  Place(heroObject_, V{1, 0, 0});
  In(SKITTISHCREATURE_C_KeyIdle, 0, 0);
  std::vector<std::string> walk = {Where()};
  std::vector<i32> actions;
  for (int frame = 0; frame < 40 && walk.size() < 5; ++frame) {
    if (walk.back() == "1 watch") Place(heroObject_, V{30, 0, 0});
    Frame(true);
    if (Where() != walk.back()) {
      walk.push_back(Where());
      actions.push_back(Playing());
    }
  }
  EXPECT_EQ(walk, (std::vector<std::string>{"0 idle", "3 alert", "1 watch", "4 calm", "0 idle"}));
}

// With the alarm it walks alert, calming, leaving, away, returning,
// landing and alert again, playing the state's actions; the departure
// waits for the leave delay and clears the alarm, the landing marks the
// return, and the watch after it waits the return time once.
TEST_F(SkittishCreature, TheAlarmWalk) {
  SetInt(b_Alarm, 1);
  SetFloat(f_LeaveStart, ENG_gf_GameTime);
  SetFloat(f_LeaveDelay, 0.5f);
  SetFloat(f_AwayTime, 1.0f);
  SetFloat(f_ReturnTime, 0.4f);
  In(SKITTISHCREATURE_C_KeyAlert, 3, 0);
  const float start = ENG_gf_GameTime;
  std::vector<std::string> walk = {Where()};
  std::vector<i32> actions;
  std::vector<float> times;
  i32 lastAction = -1;
  for (int frame = 0; frame < 400 && walk.size() < 8; ++frame) {
    Frame(true);
    if (Playing() != lastAction) {
      actions.push_back(Playing());
      lastAction = Playing();
      times.push_back(ENG_gf_GameTime - start);
    }
    if (Where() != walk.back()) walk.push_back(Where());
  }
  EXPECT_EQ(walk, (std::vector<std::string>{"3 alert", "4 calm", "5 leave", "2 away", "6 return", "6 land",
                                            "3 alert", "1 watch"}));
  EXPECT_EQ(actions, (std::vector<i32>{4, 2, 8, 6, 4, 7, 4}));
  ASSERT_GE(times.size(), 6u);
  EXPECT_GE(times[2], 0.5f - 1e-4f);          // the departure after the delay
  EXPECT_GE(times[4] - times[3], 1.0f - 1e-4f);  // away for its time
  EXPECT_GE(times[5] - times[4], 0.4f - 1e-4f);  // the return flight
  EXPECT_EQ(Int(b_Alarm), 0);
  EXPECT_EQ(Int(b_Returned), 1);
  // The watch waits the return time from the return's start once, then
  // watches again without the mark.
  for (int frame = 0; frame < 50 && Int(b_Returned); ++frame) Frame(true);
  EXPECT_EQ(Int(b_Returned), 0);
  EXPECT_EQ(Where(), "1 watch");
  EXPECT_EQ(Playing(), 3);
}

// The post-landing wait: before the return time has passed since the step
// start the watch only plays again.
TEST_F(SkittishCreature, TheReturnedWatchWaits) {
  SetInt(b_Returned, 1);
  SetInt(b_Alarm, 1);
  SetFloat(f_StepStart, ENG_gf_GameTime);
  SetFloat(f_ReturnTime, 1.0f);
  In(SKITTISHCREATURE_C_KeyWatch, 1, 1);
  Frame(true, 0.5f);
  EXPECT_EQ(Where(), "1 watch");
  EXPECT_EQ(Int(b_Returned), 1);
  EXPECT_EQ(Playing(), 3);
  Frame(true, 0.5f);
  EXPECT_EQ(Int(b_Returned), 0);
  EXPECT_EQ(Where(), "1 watch");
  Frame(true);  // the watch starts again
  Frame(true);
  EXPECT_EQ(Where(), "4 calm");  // the alarm is still set
}

// The reset message sends it to idling where it is, from the away step or
// any other state; other messages are dropped.
TEST_F(SkittishCreature, ResetMessageSendsItToIdle) {
  struct Case {
    u32 key;
    i32 state;
  };
  const Case cases[] = {{SKITTISHCREATURE_C_KeyAway, 2},
                        {SKITTISHCREATURE_C_KeyWatch, 1},
                        {SKITTISHCREATURE_C_KeyLeave, 5}};
  Place(creature_, V{4, 5, 6});
  SetFloat(f_AwayTime, 100.0f);
  SetFloat(f_LeaveDelay, 100.0f);
  SetFloat(f_LeaveStart, ENG_gf_GameTime);
  SetFloat(f_StepStart, ENG_gf_GameTime);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.state);
    In(c.key, c.state, 1);
    Send(creature_, 7, 4);
    Frame(false);
    EXPECT_EQ(Int(i_State), c.state);
    Send(creature_, 7, 3);
    Frame(false);
    EXPECT_EQ(Where(), "0 idle");
    EXPECT_EQ(Int(i_SubState), 1);  // the idle started in the same pass
    EXPECT_EQ(Playing(), 5);
    V p;
    AI_EvalFunc_OBJGetPosition_C(creature_, &p);
    EXPECT_EQ(p.x, 4.0f);
    EXPECT_EQ(p.y, 5.0f);
  }
}

// Row 679 keeps the object of actor slot 0.
TEST_F(SkittishCreature, StoresTheHero) {
  OBJ_tdst_GameObject* slot0 = Loose();
  OBJ_gpst_MainActor = slot0;
  RunOnTrack(creature_, 1, SkittishCreature_StoreHero);
  EXPECT_EQ(MOD_Object(MOD_GetObjectWord(Vars(), o_Hero)), slot0);
  OBJ_gpst_MainActor = nullptr;
}

}  // namespace

}  // namespace skittish_creature_test
