// The bat's flight on bats of a small world: seeking with arrival, the
// leader and its followers, the first frame of a still bat, path flight to
// its end, the hover point and the dive conditions, and the flock bat that
// strays too far from the hero.
#include <cmath>

#include "ai/library/ai_control.h"
#include "ai/library/ai_dyn.h"
#include "models/enemies/bat_world.h"

namespace bat_flight_test {

namespace {

using namespace battest;
using namespace BatVar;

class BatFlight : public BatWorld {
 protected:
  void SetUp() override {
    BatWorld::SetUp();
    Build(2);
    for (OBJ_tdst_GameObject* b : bats_) {
      SetFloat(b, f_TimeFactor, 1.0f);
      SetFloat(b, f_SeekMaxSpeed, 4.0f);
      SetFloat(b, f_SlowDownDistance, 5.0f);
      SetFloat(b, f_LeaderMinSpeed, 1.5f);
      SetFloat(b, f_LeaderMaxSpeed, 6.0f);
      SetFloat(b, f_MinSpeed, 1.0f);
      SetFloat(b, f_MaxSpeed, 2.0f);
      SetInt(b, i_State, 2);
    }
    bat_ = bats_[0];
  }
  // The stored position follows the object.
  void Put(OBJ_tdst_GameObject* b, Vec p) {
    Place(b, p);
    SetVector(b, v_Position, p);
  }
  // A waypoint at p whose volume has no height.
  OBJ_tdst_GameObject* Waypoint(Vec p) {
    OBJ_tdst_GameObject* w = Loose();
    w->pst_BV->st_Min = Vec{-1.0f, -1.0f, 0.0f};
    w->pst_BV->st_Max = Vec{1.0f, 1.0f, 0.0f};
    Place(w, p);
    return w;
  }
  static float Len(Vec v) { return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z); }
  OBJ_tdst_GameObject* bat_ = nullptr;
};

// Seek with arrival: 10 units away with slow-down 5 the cap (2 x the seek
// maximum) does not limit; 1 unit away the cap is 0.2 x the maximum and
// wins over the leader minimum; on the target the answer is null and the
// speed argument stays.
TEST_F(BatFlight, SteerToPointCapsNearTheTarget) {
  struct Case {
    const char* name;
    float distance, speedIn, length;
  };
  const Case cases[] = {{"far, slow", 10.0f, 3.0f, 3.3f},      {"far, fast", 10.0f, 10.0f, 4.0f},
                        {"far, too slow", 10.0f, 0.5f, 1.5f},   {"one unit", 1.0f, 3.0f, 0.8f},
                        {"one unit, slow: the minimum", 1.0f, 0.1f, 1.5f},   {"on the target", 0.0f, 3.0f, 0.0f}};
  Put(bat_, Vec{0.0f, 0.0f, 0.0f});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Vec target{c.distance, 0.0f, 0.0f};
    Vec speed{c.speedIn, 0.0f, 0.0f};
    Vec out{9.0f, 9.0f, 9.0f};
    Bat_fn_SteerToPoint(bat_, &out, &target, &speed);
    EXPECT_NEAR(Len(out), c.length, 1e-5f);
    if (c.distance == 0.0f)
      EXPECT_EQ(speed.x, c.speedIn);
    else
      EXPECT_NEAR(Len(speed), c.length, 1e-5f);
  }
}

// A still bat in network or path flight only gets (0, 0, 0.1) that frame.
TEST_F(BatFlight, StillBatOnlyGetsAStartingSpeed) {
  for (int (*routine)() : {Bat_Wander, Bat_FollowPath}) {
    Put(bat_, Vec{0.0f, 0.0f, 0.0f});
    SetVector(bat_, v_Target, Vec{30.0f, 0.0f, 0.0f});
    SetVector(bat_, v_Speed, Vec{0.0f, 0.0f, 0.0f});
    SetFloat(bat_, f_Bank, 0.0f);
    RunOnTrack(bat_, 2, routine);
    const Vec s = Vector(bat_, v_Speed);
    EXPECT_EQ(s.x, 0.0f);
    EXPECT_EQ(s.y, 0.0f);
    EXPECT_EQ(s.z, 0.1f);
    Vec given{1, 1, 1};
    AI_EvalFunc_DYNGetSpeed_C(bat_, &given);
    EXPECT_EQ(given.z, 0.0f);
  }
}

// The leader seeks its target inside the leader limits; a follower seeks
// the leader inside its own limits and keeps apart from bats within 1.
TEST_F(BatFlight, LeaderAndFollowers) {
  OBJ_tdst_GameObject* follower = bats_[1];
  SetObj(manager_, FlockManagerVar::a_Bats + 4, bat_);
  SetObj(manager_, FlockManagerVar::a_Bats + 8, follower);
  SetInt(manager_, FlockManagerVar::i_BatCount, 2);
  SetInt(manager_, FlockManagerVar::i_Leader, 0);
  for (OBJ_tdst_GameObject* b : bats_) SetObj(b, o_FlockManager, manager_);
  Put(bat_, Vec{0.0f, 0.0f, 0.0f});
  SetVector(bat_, v_Target, Vec{0.0f, 50.0f, 0.0f});
  SetVector(bat_, v_Speed, Vec{0.0f, 0.5f, 0.0f});
  RunOnTrack(bat_, 2, Bat_Wander);
  const Vec lead = Vector(bat_, v_Speed);
  EXPECT_NEAR(Len(lead), 1.5f, 1e-5f);
  EXPECT_GT(lead.y, 0.0f);
  // The follower, 0.5 behind the leader: pushed away and drawn to it.
  Put(follower, Vec{0.5f, 0.0f, 0.0f});
  SetVector(follower, v_Target, Vec{0.0f, -50.0f, 0.0f});
  SetVector(follower, v_Speed, Vec{0.0f, 0.0001f, 0.0f});
  RunOnTrack(follower, 2, Bat_Wander);
  const Vec f = Vector(follower, v_Speed);
  EXPECT_NEAR(Len(f), 1.0f, 1e-5f);
  EXPECT_NEAR(f.x, 0.0f, 1e-3f);  // the push cancels the pull
  EXPECT_GT(f.y, 0.0f);           // its own target (behind) is not sought
  SetVector(follower, v_Speed, Vec{0.0f, 0.0f, 3.0f});
  RunOnTrack(follower, 2, Bat_Wander);
  EXPECT_NEAR(Len(Vector(follower, v_Speed)), 2.0f, 1e-5f);
  // Apart by 2: no push, the pull toward the leader.
  Put(follower, Vec{2.0f, 0.0f, 0.0f});
  SetVector(follower, v_Speed, Vec{0.0f, 0.0f, 0.0001f});
  RunOnTrack(follower, 2, Bat_Wander);
  const Vec g = Vector(follower, v_Speed);
  EXPECT_NEAR(Len(g), 1.0f, 1e-5f);
  EXPECT_LT(g.x, 0.0f);
}

// i_PathCount 2: from the present target to entry 1, then entry 0, then
// the bat vanishes on reaching entry 0's point.
TEST_F(BatFlight, PathFlightEndsAfterEntryZero) {
  OBJ_tdst_GameObject* owner = Object(nullptr);
  SetObj(bat_, o_Owner, owner);
  OBJ_tdst_GameObject* w0 = Waypoint(Vec{10.0f, 0.0f, 0.0f});
  OBJ_tdst_GameObject* w1 = Waypoint(Vec{0.0f, 10.0f, 0.0f});
  SetObj(bat_, a_Path + 4, w0);
  SetObj(bat_, a_Path + 8, w1);
  SetInt(bat_, i_PathCount, 2);
  SetTrack(bat_, 2, BAT_C_KeyFollowPath);
  Put(bat_, Vec{0.0f, -20.0f, 0.0f});
  SetVector(bat_, v_Target, Vec{0.0f, -20.0f, 1.0f});
  SetVector(bat_, v_Speed, Vec{0.0f, 1.0f, 0.0f});
  RunOnTrack(bat_, 2, Bat_FollowPath);
  EXPECT_EQ(Int(bat_, i_PathCount), 1);
  EXPECT_EQ(Obj(bat_, o_Waypoint), w1);
  EXPECT_EQ(Vector(bat_, v_Target).y, 10.0f);
  Put(bat_, Vec{0.0f, 9.0f, 0.0f});
  RunOnTrack(bat_, 2, Bat_FollowPath);
  EXPECT_EQ(Int(bat_, i_PathCount), 0);
  EXPECT_EQ(Obj(bat_, o_Waypoint), w0);
  EXPECT_NE(Int(bat_, i_State), 6);
  Put(bat_, Vec{9.0f, 0.0f, 0.0f});
  RunOnTrack(bat_, 2, Bat_FollowPath);
  EXPECT_EQ(Int(bat_, i_State), 6);
  EXPECT_EQ(Box(owner).size(), 1u);
  EXPECT_TRUE(Runs(bat_, 2, BAT_C_KeyRemove));
}

// Hero behaviours 7-9 put the hover point 4 behind him and 3.5 up; 21
// prevents the dive that a bat near its hover point would start.
TEST_F(BatFlight, HoverPointAndDiveConditions) {
  Vec sight;
  AI_EvalFunc_OBJGetSight_C(heroObject_, &sight);
  const Vec behind{-4.0f * sight.x, -4.0f * sight.y, -4.0f * sight.z + 3.5f};
  struct Case {
    i32 behaviour;
    bool dives;
  };
  for (const Case& c : {Case{7, true}, Case{8, true}, Case{9, true}, Case{21, false}}) {
    SCOPED_TRACE(c.behaviour);
    HeroBehaviour(c.behaviour);
    AI_EvalFunc_ACTSetAction_C(bat_, 11);
    Vec p{};
    Bat_fn_GetHoverPoint(bat_, &p);
    if (c.behaviour != 21) {
      EXPECT_NEAR(p.x, behind.x, 1e-5f);
      EXPECT_NEAR(p.y, behind.y, 1e-5f);
      EXPECT_NEAR(p.z, behind.z, 1e-5f);
    }
    Put(bat_, p);
    SetTrack(bat_, 2, BAT_C_KeyHover);
    SetFloat(bat_, f_HoverStart, ENG_gf_GameTime);
    SetFloat(bat_, f_HoverTime, 30.0f);
    SetFloat(bat_, f_LastDiveEnd, ENG_gf_GameTime - 10.0f);
    SetFloat(bat_, f_DiveDelay, 3.0f);
    SetInt(bat_, i_HitCount, 2);
    RunOnTrack(bat_, 2, Bat_Hover);
    EXPECT_EQ(Runs(bat_, 2, BAT_C_KeyDive), c.dives);
    EXPECT_EQ(Playing(bat_) == 12, c.dives);
    EXPECT_EQ(Int(bat_, i_HitCount), c.dives ? 0 : 2);
  }
}

// Near its hover point a bat dives only once the delay since its last dive
// has passed, while less than 5 from the point and less than 3 above or
// below it; each condition alone holds the dive back.
TEST_F(BatFlight, DiveNeedsTheDelayTheDistanceAndTheHeight) {
  HeroBehaviour(7);
  struct Case {
    const char* name;
    Vec offset;
    float sinceLastDive;
    bool dives;
  };
  const Case cases[] = {{"on the point", {0, 0, 0}, 10.0f, true},
                        {"delay not passed", {0, 0, 0}, 2.0f, false},
                        {"delay just passed", {0, 0, 0}, 3.5f, true},
                        {"4.9 away", {4.9f, 0, 0}, 10.0f, true},
                        {"5.1 away", {0, 5.1f, 0}, 10.0f, false},
                        {"2.9 above", {0, 0, 2.9f}, 10.0f, true},
                        {"3.1 below", {0, 0, -3.1f}, 10.0f, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    AI_EvalFunc_ACTSetAction_C(bat_, 11);
    Vec p{};
    Bat_fn_GetHoverPoint(bat_, &p);
    Put(bat_, Vec{p.x + c.offset.x, p.y + c.offset.y, p.z + c.offset.z});
    SetTrack(bat_, 2, BAT_C_KeyHover);
    SetFloat(bat_, f_HoverStart, ENG_gf_GameTime);
    SetFloat(bat_, f_HoverTime, 30.0f);
    SetFloat(bat_, f_LastDiveEnd, ENG_gf_GameTime - c.sinceLastDive);
    SetFloat(bat_, f_DiveDelay, 3.0f);
    SetInt(bat_, i_HitCount, 2);
    RunOnTrack(bat_, 2, Bat_Hover);
    EXPECT_EQ(Runs(bat_, 2, BAT_C_KeyDive), c.dives);
    EXPECT_EQ(Int(bat_, i_HitCount), c.dives ? 0 : 2);
  }
}

// A flock bat more than 20 units from the hero vanishes on its
// eleventh-frame check, and only then; one within 20 never does.
TEST_F(BatFlight, StrayFlockBatVanishesOnItsCheck) {
  SetFloat(bat_, f_FlockMinSpeed, 1.0f);
  SetFloat(bat_, f_FlockMaxSpeed, 3.0f);
  SetFloat(bat_, f_FlockRadius, 1.0f);
  struct Case {
    float x;
    bool vanishes;
  };
  for (const Case& c : {Case{15.0f, false}, Case{20.5f, true}}) {
    SCOPED_TRACE(c.x);
    SetInt(bat_, i_State, 5);
    SetTrack(bat_, 2, BAT_C_KeyFlock);
    bool vanished = false;
    for (i32 frame = 0; frame < 11 && !vanished; ++frame) {
      ++AI_guc_FrameCounter;
      const bool check = AI_EvalFunc_AIEvery11Frames_C(bat_) != 0;
      Put(bat_, Vec{c.x, 0.0f, 0.0f});
      SetVector(bat_, v_Speed, Vec{1.0f, 0.0f, 0.0f});
      RunOnTrack(bat_, 2, Bat_Flock);
      vanished = Int(bat_, i_State) == 6;
      EXPECT_EQ(vanished, check && c.vanishes) << frame;
    }
    EXPECT_EQ(vanished, c.vanishes);
  }
}

// A dive that meets another object (report 0x80) before it is close to the
// hero ends with action 13 and no strike; meeting the hero strikes; the end
// of the dive goes back to the hover.
TEST_F(BatFlight, DiveContacts) {
  OBJ_tdst_GameObject* wall = Object(nullptr);
  struct Case {
    OBJ_tdst_GameObject* other;
    i32 action;
  };
  for (const Case& c : {Case{wall, 13}, Case{heroObject_, 9}, Case{nullptr, 12}}) {
    SCOPED_TRACE(c.action);
    ClearReports();
    Put(bat_, Vec{0.0f, 8.0f, 4.0f});
    SetTrack(bat_, 2, BAT_C_KeyDive);
    AI_EvalFunc_ACTSetAction_C(bat_, 12);
    Finish(bat_, false);
    SetFloat(bat_, f_DiveSpeed, 0.0f);
    SetInt(bat_, i_HitCount, 0);
    if (c.other) Report(bat_, 0x80, Vec{0.0f, 1.0f, 0.0f}, c.other);
    RunOnTrack(bat_, 2, Bat_Dive);
    EXPECT_EQ(Playing(bat_), c.action);
    EXPECT_NEAR(Float(bat_, f_DiveSpeed), 20.0f * 0.02f, 1e-6f);
    EXPECT_EQ(Int(bat_, i_HitCount), 0);
  }
  ClearReports();
  // The dive's end: back to the hover, the next dive 2-6 s later.
  AI_EvalFunc_ACTSetAction_C(bat_, 13);
  Finish(bat_);
  RunOnTrack(bat_, 2, Bat_Dive);
  EXPECT_TRUE(Runs(bat_, 2, BAT_C_KeyHover));
  EXPECT_EQ(Playing(bat_), 11);
  EXPECT_EQ(Float(bat_, f_LastDiveEnd), ENG_gf_GameTime);
  EXPECT_GE(Float(bat_, f_DiveDelay), 2.0f);
  EXPECT_LE(Float(bat_, f_DiveDelay), 6.0f);
  const Vec s = Vector(bat_, v_Speed);
  EXPECT_EQ(s.x == 0.0f && s.y == 0.0f && s.z == 0.0f, true);
}

}  // namespace

}  // namespace bat_flight_test
