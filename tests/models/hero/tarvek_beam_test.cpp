// The hero on a beam: the balance that drifts and the stick pushes, the
// drop to a hang at a lost balance, the jumps, the ends of the beam and the
// attack. The hero at the origin on a beam along y from -3 to 3, looking
// along +y; the stick set through the movement variables.
#include <cmath>

#include "ai/library/ai_ani.h"
#include "models/companion/support_world.h"
#include "platform/crt.h"

namespace tarvek_beam_test {

namespace {

using modtest::Seg;
using supporttest::ExpectNear;
using supporttest::V;

// The walk test keys double as probes: Track2() is compared with them to tell whether the walk or
// the attack script is in charge of the hero.
constexpr u32 kBeamKey = 0x057cca46u, kBeamAttackKey = 0x33000dd2u;
constexpr u32 kHoldKey = 0x4e000910u;

// Every test lays its beam, sets the stick, buttons or staged action through the variables, runs
// single frames and reads back state, action and step slots. Most tests start from the walking
// state, 15 with sub-state 1501, and leaving 15 means that the hero has dropped, jumped or moved
// on.
class BeamWalk : public supporttest::SupportWorld {
 protected:
  void SetUp() override {
    SupportWorld::SetUp();
    LoadWith(kBeamKey, MOD_Native<Tarvek_BeamWalk>, {{kBeamAttackKey, MOD_Native<Tarvek_BeamAttack>}});
    Tarvek_tdst_Vars* v = Vars();
    v->i_Behaviour = 15;
    v->i_SubState = 1501;
    v->f_BalanceTime = ENG_gf_GameTime;
    v->f_BalancePeriod = 0.5f;
    // A fixed seed makes any random draws repeat from run to run, so a failing frame number can be
    // reproduced.
    plat::SRand(1);
  }
  // Rebuilds the whole world between table rows, so no balance, stick or edge carries over. The
  // loops therefore fetch Vars() and lay the beam anew in each pass.
  void Again() {
    TearDown();
    SetUp();
  }
  OBJ_tdst_GameObject* Beam(u32 flags = 1024, std::vector<Seg> more = {}) {
    // The beam is the first segment and the extra ones follow it in the same set, so the beam can
    // be reached as event 0.
    std::vector<Seg> segs = {{{0, -3, 0}, {0, 3, 0}, {1, 0, 0}, flags}};
    segs.insert(segs.end(), more.begin(), more.end());
    return Edges(segs);
  }
  // The stick pushed fully at this angle (radians, positive to the right).
  void Stick(float angle, float ratio = 1.0f) {
    Vars()->f_MoveStickAngle = angle;
    Vars()->f_MoveStickRatio = ratio;
  }
};

TEST_F(BeamWalk, TheDriftAloneNeverLosesTheBalance) {
  Beam();
  Tarvek_tdst_Vars* v = Vars();
  float most = 0.0f;
  // At 0.02 s a frame this covers 30 s. The test never sets the stick, so only the drift moves the
  // balance.
  for (int i = 0; i < 1500; ++i) {
    Frame();
    ASSERT_EQ(v->i_Behaviour, 15) << "frame " << i;
    most = std::fmax(most, std::fabs(v->f_BalanceValue));
    EXPECT_LE(std::fabs(v->f_BalanceTarget), 0.5f);
    EXPECT_GE(v->f_BalancePeriod, 0.2f);
    EXPECT_LE(v->f_BalancePeriod, 1.5f);
  }
  // The lower bound keeps the test from passing on a balance frozen at zero. The upper one leaves
  // half the way to 1.0, where the hero drops.
  EXPECT_GT(most, 0.1f);  // it does drift
  EXPECT_LE(most, 0.5f);
}

TEST_F(BeamWalk, TheStickSidewaysTipsTheBalanceUntilTheHeroDrops) {
  struct Case {
    const char* name;
    u32 flags;
    float angle;
    i32 action;
    bool sword;
  } cases[] = {
      {"narrow beam, stick right", 1024, 1.5f, 143, false},
      {"narrow beam, stick left", 1024, -1.5f, 142, false},
      {"wide beam, stick right", 0x80000, 1.5f, 175, false},
      {"sword drawn", 1024, 1.5f, -1, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Beam(c.flags);
    // Only 0.5 from the beam's end at 3, so the hang point has to be pulled back to 2.3.
    Place({0, 2.5f, 0});
    Tarvek_tdst_Vars* v = Vars();
    v->b_SwordDrawn = c.sword;
    Stick(c.angle, 0.3f);  // sideways: the hero stands
    int frames = 0;
    // The drop may come in the very frame the balance reaches 1, so the loop also watches the
    // behaviour. The 200 frames, 4 s, only stop a balance that never tips.
    while (v->i_Behaviour == 15 && std::fabs(v->f_BalanceValue) < 1.0f && frames < 200) {
      Frame();
      ++frames;
    }
    EXPECT_EQ(std::fabs(v->f_BalanceValue), 1.0f);
    // The sign runs against the stick: a push to the right ends at -1, one to the left at 1.
    EXPECT_EQ(v->f_BalanceValue, c.angle > 0 ? -1.0f : 1.0f);
    EXPECT_GT(frames, 40);  // about a second at 0.02 s a frame
    // With the sword out, the lost balance costs the sword first: the next frame puts it away and
    // the hero stays on the beam.
    if (c.sword) {
      Frame();
      EXPECT_EQ(v->b_SwordDrawn, 0);
      EXPECT_EQ(v->i_Behaviour, 15);
    } else {
      // If the loop ended on the balance alone, the drop itself takes one more frame.
      if (v->i_Behaviour == 15) Frame();
      EXPECT_EQ(v->i_Behaviour, 7);
      EXPECT_EQ(v->i_SubState, 1073);
      EXPECT_EQ(v->ai_StepAction[0], c.action);
      EXPECT_EQ(v->af_TurnDuration[0], 0.1f);
      EXPECT_EQ(v->ao_StepFunction[0].get(), Function(modtest::kHangKey));
      // The hang point stays 0.7 from the beam's end.
      EXPECT_NEAR(v->av_StepPosition[0].y, 3.0f - 0.7f, 1e-5f);
      ExpectNear(v->av_StepSight[0], V{0, 1, 0});
    }
    Again();
  }
}

TEST_F(BeamWalk, AJumpGoesSidewaysBetweenFortyFiveAndHundredThirtyFiveDegrees) {
  struct Case {
    const char* name;
    float angle;
    bool blocked;
    i32 action, transition;  // transition -1: none; action -1: no jump
    float ratio = 1.0f;
  } cases[] = {
      {"45 degrees right", 0.785385f, false, 54, 337},
      {"134 degrees left", -2.3561f, false, 54, 336},
      {"44 degrees, nothing ahead", 0.7853f, false, 54, -1},
      {"straight, blocked ahead", 0.0f, true, 333, -1},
      {"136 degrees left: backward, no jump", -2.3736f, false, -1, -1},
      {"90 degrees, stick at 0.25: no side jump", 1.5708f, false, 333, -1, 0.25f},
      {"90 degrees, stick past 0.25", 1.5708f, false, 54, 337, 0.26f},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Beam();
    // The box stands across the way from 0.8 to 1.5 ahead of the hero.
    if (c.blocked) Probed(Box({-1, 0.8f, 0.5f}, {1, 1.5f, 2}));
    Stage(324);
    Stick(c.angle, c.ratio);
    Press(0);
    Frame();
    Tarvek_tdst_Vars* v = Vars();
    if (c.action < 0) {
      EXPECT_EQ(v->i_Behaviour, 15);
      EXPECT_EQ(v->i_SubState, 1501);
      // The continue skips the reset at the foot of the loop, so it has to be done here.
      Again();
      continue;
    }
    EXPECT_EQ(v->i_Behaviour, 4);
    EXPECT_EQ(v->i_SubState, 1041);
    // A side jump plays its transition first, while the jump action 54 waits as the target action.
    if (c.transition > 0) {
      EXPECT_EQ(Action(), c.transition);
      EXPECT_EQ(TargetAction(), c.action);
      EXPECT_EQ(v->b_BallisticJump, 0);
    } else {
      EXPECT_EQ(Action(), c.action);
    }
    Again();
  }
}

TEST_F(BeamWalk, TheFarEndIdlesOrLeadsToWhatIsChainedThere) {
  struct Case {
    const char* name;
    u32 chained;  // 0: nothing
  } cases[] = {{"nothing chained", 0}, {"a pole", 0x2}, {"a plain edge", 0x4}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<Seg> more;
    // The extra segment starts exactly where the beam ends, at y = 3, and its flags decide what
    // the hero finds there. He stands 0.4 short of it.
    if (c.chained) more.push_back({{0, 3, 0}, {0, 5, 0}, {1, 0, 0}, c.chained});
    Beam(1024, more);
    Place({0, 2.6f, 0});
    Stage(324);
    Stick(0.0f);
    Frame();
    Tarvek_tdst_Vars* v = Vars();
    if (!c.chained) {
      EXPECT_EQ(v->i_Behaviour, 15);
      EXPECT_EQ(Action(), 323);
    } else if (c.chained == 0x2) {
      EXPECT_EQ(v->i_Behaviour, 8);
      EXPECT_EQ(v->i_SubState, 1081);
      EXPECT_EQ(v->ai_StepAction[0], 331);
      EXPECT_EQ(v->i_PrevMoveMode, -2);
      EXPECT_EQ(v->i_MoveSpeed, 197);
      EXPECT_EQ(v->ao_StepFunction[0].get(), Function(kHoldKey));
      // The step leads to the point both segments share, not to the hero's place at 2.6.
      ExpectNear(v->av_StepPosition[0], V{0, 3, 0});
    } else {
      EXPECT_TRUE(Changed(modtest::kMovementKey, 330, 3, 1031));
    }
    Again();
  }
}

TEST_F(BeamWalk, ButtonTwoJustAfterTheTurnAroundStartsAnAttackAtOnce) {
  // The same recent press is tried in both actions: 327 takes it up at once, while 326, which a
  // stick pushed backward starts, leaves the walk running.
  for (i32 action : {327, 326}) {
    SCOPED_TRACE(action);
    Beam();
    Stage(action);
    Tarvek_tdst_Vars* v = Vars();
    v->f_BalanceValue = 0.4f;
    PressedWithin(2, 0.1f);
    Frame();
    if (action == 327) {
      EXPECT_EQ(v->i_SubState, 1502);
      EXPECT_EQ(Track2(), Function(kBeamAttackKey));
      EXPECT_EQ(TargetAction(), 341);
      EXPECT_EQ(v->f_BalanceValue, 0.0f);
    } else {
      EXPECT_EQ(v->i_SubState, 1501);
      EXPECT_EQ(Track2(), Function(kBeamKey));
    }
    Again();
  }
}

TEST_F(BeamWalk, TheQueuedCommandPicksTheStrike) {
  struct Case {
    i32 queued, attack;
  } cases[] = {{2, 341}, {3, 342}, {4, 343}, {0, 340}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.queued);
    Beam();
    // The attack script is put on the track directly, so the choice of strike is tested without
    // the walk's entry into it.
    Instance()->apst_Tracks[2] = Function(kBeamAttackKey);
    Tarvek_tdst_Vars* v = Vars();
    v->i_SubState = 1502;
    v->b_SwordAttackPending = 1;
    v->i_QueuedCommand = c.queued;
    Stage(338, 0, 0, true);
    Frame();
    EXPECT_EQ(Action(), c.attack);
    Again();
  }
}

TEST_F(BeamWalk, NoBeamUnderTheHeroFalls) {
  // No edge was laid, so the first frame already finds nothing to stand on.
  Frame();
  EXPECT_TRUE(Fell());
  ExpectNear(Vars()->v_TurnToSight, V{0, 0, 0});
}

TEST_F(BeamWalk, ABeamWithAnEndThatIsNotANumberIsNoBeam) {
  OBJ_tdst_GameObject* o = Beam();
  // Every ordered comparison with NaN is false, so a range check that only rejects values outside
  // its limits would let this end through.
  COL_GetCobSet(o)->dpst_Cobs[0]->pst_LineEvents->dpst_Events[0]->st_B.x = std::nanf("");
  Frame();
  EXPECT_TRUE(Fell());
}

TEST_F(BeamWalk, TheStickWalksAndTurnsTheHeroRound) {
  Beam();
  Stage(323);
  Stick(0.0f);
  Frame();
  EXPECT_EQ(Action(), 324);
  EXPECT_GT(Vars()->f_MoveBlend, 0.0f);
  // 3.0 radians is about 172 degrees, almost straight back, so the hero turns round and the walk
  // blend drops to zero in the same frame.
  Stick(3.0f);
  Frame();
  EXPECT_EQ(Action(), 326);
  EXPECT_EQ(Vars()->f_MoveBlend, 0.0f);
}

TEST_F(BeamWalk, ButtonTwoAttacksDrawingTheSwordFirst) {
  for (bool drawn : {false, true}) {
    SCOPED_TRACE(drawn);
    Beam();
    Stage(323);
    Tarvek_tdst_Vars* v = Vars();
    v->b_SwordDrawn = drawn;
    v->f_BalanceValue = 0.3f;
    Press(2);
    Frame();
    EXPECT_EQ(v->i_SubState, 1502);
    EXPECT_EQ(Track2(), Function(kBeamAttackKey));
    EXPECT_EQ(v->b_SwordDrawn, 1);
    // Drawing takes the place of the first strike, so the strike is kept pending. With the sword
    // already out nothing is left pending.
    EXPECT_EQ(v->b_SwordAttackPending, drawn ? 0 : 1);
    EXPECT_EQ(v->f_BalanceValue, 0.0f);
    if (!drawn) EXPECT_EQ(Action(), 338);
    // The attack plays the pending strike, then goes back to the walk.
    Release(2);
    Stage(338, 0, 0, true);
    Frame();
    // Only the pending strike adds a stage: 338, then 340, then 339. With the sword already drawn,
    // 338 leads straight to 339 and back to the walk.
    if (!drawn) {
      EXPECT_EQ(Action(), 340);
      Stage(340, 0, 0, true);
      Frame();
    }
    EXPECT_EQ(Action(), 339);
    EXPECT_EQ(v->i_SubState, 1501);
    EXPECT_EQ(Track2(), Function(kBeamKey));
    Again();
  }
}

}  // namespace
}  // namespace tarvek_beam_test
