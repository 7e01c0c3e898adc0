// The sand bird's behaviours on birds of a small world: the choice of
// attack at the end of the approach, waypoint flight from a standstill, the
// poke between perch neighbours, the hand-over of a death to a double and
// the owner's link.
#include <algorithm>
#include <cmath>

#include "ai/library/ai_control.h"
#include "ai/library/ai_dyn.h"
#include "ai/library/ai_math.h"
#include "ai/library/ai_time.h"
#include "models/managers/spawner/spawner.h"
#include "models/enemies/sand_bird_world.h"

namespace sand_bird_flight_test {

namespace {

using namespace birdtest;
using namespace SandBirdVar;

class SandBirdFlight : public BirdWorld {
 protected:
  void SetUp() override {
    BirdWorld::SetUp();
    Build(2);
    for (OBJ_tdst_GameObject* b : birds_) {
      SetFloat(b, f_TimeFactor, 1.0f);
      SetFloat(b, f_MaxSpeed, 6.0f);
      SetFloat(b, f_BrakeDistance, 5.0f);
      SetFloat(b, f_MinSpeed, 1.0f);
      SetFloat(b, f_MinFlySpeed, 2.0f);
      SetFloat(b, f_MaxFlySpeed, 8.0f);
    }
    bird_ = birds_[0];
  }
  OBJ_tdst_GameObject* bird_ = nullptr;
};

// At the attack point with its action finished, the hero's behaviour picks
// the attack: 7, 8, 9 the wall attack (31 for 9), 15 the chase, 21 nothing
// but the flight action, any other the dive; out of reach (3, or 2 for the
// wall behaviours) it flies on.
TEST_F(SandBirdFlight, ApproachChoosesTheAttack) {
  struct Case {
    i32 behaviour;
    float distance;
    i32 action;
    u32 track;
    i32 code;
  };
  const Case cases[] = {{7, 1.5f, 9, SANDBIRD_C_KeyWallAttack, 302},   {8, 1.5f, 9, SANDBIRD_C_KeyWallAttack, 302},
                        {9, 1.5f, 31, SANDBIRD_C_KeyWallAttack, 302},  {15, 1.5f, 9, SANDBIRD_C_KeyChase, 302},
                        {21, 1.5f, 11, SANDBIRD_C_KeyApproach, 300},   {0, 2.5f, 12, SANDBIRD_C_KeyDive, 301},
                        {7, 2.5f, 11, SANDBIRD_C_KeyApproach, 300},    {0, 3.5f, 11, SANDBIRD_C_KeyApproach, 300}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.behaviour << " at " << c.distance);
    HeroBehaviour(c.behaviour);
    SetInt(bird_, b_Engaged, 1);
    SetInt(bird_, i_StateCode, 300);
    SetTrack(bird_, 2, SANDBIRD_C_KeyApproach);
    Put(bird_, Vec{20.0f, 20.0f, 5.0f});
    SetVector(bird_, v_Destination, Vec{20.0f + c.distance, 20.0f, 5.0f});
    SetInt(bird_, i_HitCount, 2);
    AI_EvalFunc_ACTSetAction_C(bird_, 2);
    Finish(bird_);
    // Not the bird's eleventh frame: the destination stays as set.
    AI_guc_FrameCounter = 0;
    while (AI_EvalFunc_AIEvery11Frames_C(bird_)) ++AI_guc_FrameCounter;
    RunOnTrack(bird_, 2, SandBird_bhv_Approach);
    EXPECT_EQ(Playing(bird_), c.action);
    EXPECT_TRUE(Runs(bird_, 2, c.track));
    EXPECT_EQ(Int(bird_, i_StateCode), c.code);
    EXPECT_EQ(Int(bird_, i_HitCount), c.code == 300 ? 2 : 0);
  }
}

// A standstill bird on its way to a waypoint gets the speed (0, 0, 0.1) and
// skips that frame; the next frame it flies at least its lowest speed.
TEST_F(SandBirdFlight, StandstillGetsAStartingSpeed) {
  Put(bird_, Vec{0.0f, 0.0f, 5.0f});
  SetVector(bird_, v_Destination, Vec{0.0f, 30.0f, 5.0f});
  SetVector(bird_, v_Speed, Vec{0.0f, 0.0f, 0.0f});
  SetTrack(bird_, 2, SANDBIRD_C_KeyFlyToWaypoint);
  RunOnTrack(bird_, 2, SandBird_bhv_FlyToWaypoint);
  Vec s = Vector(bird_, v_Speed);
  EXPECT_EQ(s.x, 0.0f);
  EXPECT_EQ(s.y, 0.0f);
  EXPECT_EQ(s.z, 0.1f);
  RunOnTrack(bird_, 2, SandBird_bhv_FlyToWaypoint);
  s = Vector(bird_, v_Speed);
  EXPECT_NEAR(std::sqrt(s.x * s.x + s.y * s.y + s.z * s.z), 2.0f, 1e-4f);
  EXPECT_GT(s.y, 0.0f);
  // A destination off to the side turns the speed: the bird banks, ten
  // times the turn's signed angle (at most pi/4), reached at ten times the
  // frame's time per second.
  const float before = Float(bird_, f_Bank);
  SetVector(bird_, v_Destination, Vec{30.0f, 0.0f, 5.0f});
  RunOnTrack(bird_, 2, SandBird_bhv_FlyToWaypoint);
  EXPECT_TRUE(std::isfinite(Float(bird_, f_Bank)));
  EXPECT_NE(Float(bird_, f_Bank), before);
  const Vec prev = Vector(bird_, v_PrevSpeed), now = Vector(bird_, v_Speed), up{0.0f, 0.0f, 1.0f};
  const float turn = std::clamp(10.0f * AI_EvalFunc_MATHVecAngleSigned_C(&prev, &now, &up), -0.785398f, 0.785398f);
  const float share = std::clamp(10.0f * AI_EvalFunc_TIMEGetDt_C(), 0.0f, 1.0f);
  ASSERT_LT(share, 1.0f);
  EXPECT_NEAR(Float(bird_, f_Bank), before + (turn - before) * share, 1e-5f);
  // Engaged, it turns to close in.
  SetInt(bird_, b_Engaged, 1);
  RunOnTrack(bird_, 2, SandBird_bhv_FlyToWaypoint);
  EXPECT_TRUE(Runs(bird_, 2, SANDBIRD_C_KeyCloseIn));
}

// The poke: half a second after the probe found it, the neighbour plays 37
// and waits 2 s; facing each other it steps the other way, else the same.
TEST_F(SandBirdFlight, PokeSendsTheNeighbourAside) {
  OBJ_tdst_GameObject* other = birds_[1];
  struct Case {
    Vec sight;
    i32 mine, theirs;
  };
  for (const Case& c : {Case{Vec{0.0f, -1.0f, 0.0f}, 32, 33}, Case{Vec{0.0f, -1.0f, 0.0f}, 33, 32},
                        Case{Vec{0.0f, 1.0f, 0.0f}, 32, 32}}) {
    SCOPED_TRACE(testing::Message() << c.sight.y << " " << c.mine);
    const Vec up{0.0f, 0.0f, 1.0f}, mine{0.0f, 1.0f, 0.0f};
    AI_EvalFunc_OBJOrientBySight_C(bird_, &mine, &up);
    AI_EvalFunc_OBJOrientBySight_C(other, &c.sight, &up);
    SetInt(bird_, i_ActStepAside, c.mine);
    SetObj(bird_, o_Neighbour, other);
    SetFloat(bird_, f_WaitStart, ENG_gf_GameTime - 0.4f);
    AI_EvalFunc_ACTSetAction_C(other, 0);
    RunOnTrack(bird_, 2, SandBird_bhv_PerchPoke);
    EXPECT_EQ(Playing(other), 0);
    Tick(0.1f);
    RunOnTrack(bird_, 2, SandBird_bhv_PerchPoke);
    EXPECT_EQ(Playing(other), 37);
    EXPECT_EQ(Float(other, f_WaitDuration), 2.0f);
    EXPECT_EQ(Float(other, f_WaitStart), ENG_gf_GameTime);
    EXPECT_EQ(Int(other, i_ActStepAside), c.theirs);
    EXPECT_EQ(Obj(bird_, o_Neighbour), nullptr);
  }
}

// A poked bird: 37, its step aside, 35, the other step, then one step back
// to its perch.
TEST_F(SandBirdFlight, PokedBirdStepsAsideAndBack) {
  SetInt(bird_, i_ActStepAside, 32);
  SetInt(bird_, i_ActStepBack, 33);
  SetTrack(bird_, 2, SANDBIRD_C_KeyPoked);
  AI_EvalFunc_ACTSetAction_C(bird_, 37);
  for (i32 next : {32, 35, 33}) {
    Finish(bird_);
    RunOnTrack(bird_, 2, SandBird_bhv_Poked);
    EXPECT_EQ(Playing(bird_), next);
  }
  EXPECT_TRUE(Runs(bird_, 2, SANDBIRD_C_KeyStepBack));
  EXPECT_EQ(Int(bird_, i_StepCount), 1);
  Finish(bird_);
  RunOnTrack(bird_, 2, SandBird_bhv_StepBack);
  EXPECT_EQ(Int(bird_, i_StepCount), 0);
  EXPECT_EQ(Playing(bird_), 0);
  EXPECT_TRUE(Runs(bird_, 2, SANDBIRD_C_KeyPerchIdle));
}

// The death handed to a double: the double gets {2, 554, value 1, 4.0, the
// time factor} from the bird and its time factor; the bird plays 27 and ends.
TEST_F(SandBirdFlight, DeathGoesToADouble) {
  OBJ_tdst_GameObject* templ = birds_[1];
  SetObj(bird_, o_DoubleTemplate, templ);
  SetFloat(bird_, f_TimeFactor, 0.5f);
  SetInt(bird_, i_Interaction, 256);
  AI_tdst_Message hit = MOD_NewMessage();
  hit.i_Id = 1;
  hit.i_Type = 0x4014;
  hit.f_Float1 = 5.0f;
  i32 out = -1;
  SandBird_fn_ProcessHurtMessage(bird_, &out, &hit);
  ASSERT_TRUE(Runs(bird_, 2, SANDBIRD_C_KeySpawnDeathDouble));
  calls_.Clear();
  RunOnTrack(bird_, 2, SandBird_bhv_SpawnDeathDouble);
  EXPECT_EQ(Playing(bird_), 27);
  EXPECT_EQ(Int(bird_, i_Interaction), 64);
  EXPECT_TRUE(Runs(bird_, 2, SANDBIRD_C_KeyEndDeath));
  const std::vector<std::string> told = calls_.Named("DeathDouble_fn_SetTimeFactor");
  ASSERT_EQ(told.size(), 1u);
  EXPECT_NE(told[0].find(" 0.5"), std::string::npos);
  // The bird is removed when its action ends.
  Finish(bird_);
  RunOnTrack(bird_, 2, SandBird_bhv_EndDeath);
  EXPECT_EQ(Int(bird_, i_State), 6);
}

// The owner: the spawner's release clears its link flag (byte 128); the
// owner and the provider are forgotten only when they are that object.
TEST_F(SandBirdFlight, OwnerLinkAndForgetting) {
  OBJ_tdst_GameObject* owner = birds_[1];
  OBJ_tdst_GameObject* provider = heroObject_;
  SetInt(owner, 128, 5);
  SetObj(bird_, o_Owner, owner);
  SecondEnemy_Release(bird_);
  EXPECT_EQ(Int(owner, 128), 0);
  SetObj(bird_, o_PathProvider, provider);
  SandBird_fn_ForgetOwner(bird_, provider);
  EXPECT_EQ(Obj(bird_, o_Owner), owner);
  EXPECT_EQ(Obj(bird_, o_PathProvider), nullptr);
  SandBird_fn_ForgetOwner(bird_, owner);
  EXPECT_EQ(Obj(bird_, o_Owner), nullptr);
  // Released with b_FallOnRelease: it falls dead; without, nothing.
  for (i32 fall : {0, 1}) {
    SCOPED_TRACE(fall);
    SetInt(bird_, b_FallOnRelease, fall);
    SetInt(bird_, i_State, 3);
    SetTrack(bird_, 2, 0);
    SandBird_fn_FallOnRelease(bird_, 0);
    EXPECT_EQ(Int(bird_, i_State), fall ? 4 : 3);
    EXPECT_EQ(Runs(bird_, 2, SANDBIRD_C_KeyDeadOnGround), fall == 1);
  }
}

}  // namespace

}  // namespace sand_bird_flight_test
