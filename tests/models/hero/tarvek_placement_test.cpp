// Foot and hand placement: the blends started by mode changes, the feet put
// onto the ground under them with the body lowered by the slope, the way
// back to the animation, and the hands put onto their grip points.
#include <gtest/gtest.h>

#include <cmath>

#include "ai/library/ai_obj.h"
#include "collision/col/col_line_event.h"
#include "models/hero/tarvek_gear_world.h"

namespace {

using geartest::V;

class TarvekPlacement : public geartest::GearWorld {
 protected:
  void SetUp() override {
    GearWorld::SetUp();
    probe_ = BoxCob(V{0, 0, -50}, V{0, 0, 0}, V{0, 0, 0});
    Bind(leaftest::kProbeObject, probe_);
    probe_->ul_StatusFlags |= OBJ_C_StatusFlag_Detection;
    COL_CreateDetectionList(probe_);
    feet_[0] = Loose();
    feet_[1] = Loose();
    Tarvek_tdst_Vars* v = Vars();
    v->o_FootTarget1.Set(feet_[0]);
    v->o_FootTarget2.Set(feet_[1]);
    v->b_FootPlacementOn = v->b_HandPlacementOn = 1;
  }
  // Ground whose top is at the height over x from x0 to x1, seen by the
  // probe's rays.
  void Ground(float top, float x0 = -5.0f, float x1 = 5.0f) {
    OBJ_tdst_GameObject* floor =
        BoxCob(V{(x0 + x1) * 0.5f, 0, top - 1}, V{(x0 - x1) * 0.5f, -5, -1}, V{(x1 - x0) * 0.5f, 5, 1});
    COL_CreateDetectionList(floor);
    COL_BroadPhaseAddPair(probe_, floor);
  }
  // The foot placement on, past its delay, its blend done.
  void FeetOn() {
    Tarvek_tdst_Vars* v = Vars();
    v->i_FootPlacementMode = 1;
    v->f_FootModeTime = 0.0f;
    v->f_FootModeDelay = 0.0f;
    v->f_FootBlend = 1.0f;
  }

  OBJ_tdst_GameObject* probe_ = nullptr;
  OBJ_tdst_GameObject* feet_[2] = {};
};

TEST_F(TarvekPlacement, ModeChangesStartBlends) {
  Tarvek_tdst_Vars* v = Vars();
  v->v_BodyOffset = V{0, 0, 1};
  v->v_Foot1Offset = V{1, 0, 0};
  v->v_Foot2Offset = V{2, 0, 0};
  v->v_Hand1Offset = V{3, 0, 0};
  v->v_Hand2Offset = V{4, 0, 0};
  // A rate not above 0 takes the new mode at once.
  Tarvek_fn_StartFootPlacementBlend(hero_, 2, 0.0f, 0.4f);
  EXPECT_EQ(v->i_FootPlacementMode, 2);
  EXPECT_EQ(v->f_FootBlend, 1.0f);
  EXPECT_EQ(v->f_FootBlendRate, 1.0f);
  EXPECT_EQ(v->f_FootModeTime, ENG_gf_GameTime);
  EXPECT_EQ(v->f_FootModeDelay, 0.4f);
  leaftest::ExpectVec(v->v_BodyOffsetStart, V{0, 0, 1});
  leaftest::ExpectVec(v->v_Foot1OffsetStart, V{1, 0, 0});
  leaftest::ExpectVec(v->v_Foot2OffsetStart, V{2, 0, 0});
  Tarvek_fn_StartHandPlacementBlend(hero_, 1, -1.0f);
  EXPECT_EQ(v->i_HandPlacementMode, 1);
  EXPECT_EQ(v->f_HandBlend, 1.0f);
  EXPECT_EQ(v->f_HandBlendRate, 1.0f);
  leaftest::ExpectVec(v->v_Hand1OffsetStart, V{3, 0, 0});
  leaftest::ExpectVec(v->v_Hand2OffsetStart, V{4, 0, 0});

  // The current mode again changes nothing: no restart.
  v->f_FootBlend = v->f_HandBlend = 0.5f;
  Now(11.0f);
  Tarvek_fn_StartFootPlacementBlend(hero_, 2, 5.0f, 0.0f);
  Tarvek_fn_StartHandPlacementBlend(hero_, 1, 5.0f);
  EXPECT_EQ(v->f_FootBlend, 0.5f);
  EXPECT_EQ(v->f_FootModeTime, 10.0f);
  EXPECT_EQ(v->f_HandBlend, 0.5f);

  // A rate above 0 restarts the blend at that rate.
  Tarvek_fn_StartFootPlacementBlend(hero_, 0, 5.0f, 0.0f);
  Tarvek_fn_StartHandPlacementBlend(hero_, 0, 3.0f);
  EXPECT_EQ(v->f_FootBlend, 0.0f);
  EXPECT_EQ(v->f_FootBlendRate, 5.0f);
  EXPECT_EQ(v->f_HandBlend, 0.0f);
  EXPECT_EQ(v->f_HandBlendRate, 3.0f);

  // Each placement switched off alone keeps its own mode; the other's
  // switch does not hold it.
  v->b_FootPlacementOn = 0;
  Tarvek_fn_StartFootPlacementBlend(hero_, 3, 5.0f, 0.0f);
  Tarvek_fn_StartHandPlacementBlend(hero_, 3, 5.0f);
  EXPECT_EQ(v->i_FootPlacementMode, 0);
  EXPECT_EQ(v->i_HandPlacementMode, 3);
  v->b_FootPlacementOn = 1;
  v->b_HandPlacementOn = 0;
  Tarvek_fn_StartFootPlacementBlend(hero_, 4, 5.0f, 0.0f);
  Tarvek_fn_StartHandPlacementBlend(hero_, 4, 5.0f);
  EXPECT_EQ(v->i_FootPlacementMode, 4);
  EXPECT_EQ(v->i_HandPlacementMode, 3);
}

TEST_F(TarvekPlacement, OnFlatGroundTheBodyDropFallsTowardZero) {
  Ground(0.1f);
  Tarvek_tdst_Vars* v = Vars();
  FeetOn();
  Put(hero_, V{0, 0, 0.2f});
  Put(feet_[0], V{-0.2f, 0, 0.3f});
  Put(feet_[1], V{0.2f, 0, 0.3f});
  Put(body_, V{0, 0, 1.2f});
  v->v_BodyDrop = V{0, 0, 0.5f};
  Tarvek_fn_UpdateFootPlacement(hero_);
  // Each foot onto the ground, its height taken relative to the hero.
  EXPECT_NEAR(Pos(feet_[0]).z, 0.3f - 0.2f + 0.1f, 1e-6f);
  EXPECT_NEAR(Pos(feet_[1]).z, 0.2f, 1e-6f);
  EXPECT_EQ(Pos(feet_[0]).x, -0.2f);
  // The drop goes toward 0 by 10 x dt (dt 0.02) and lowers the body.
  const float drop = 0.5f * (1.0f - 10.0f * ENG_gf_FrameTime);
  EXPECT_NEAR(v->v_BodyDrop.z, drop, 1e-6f);
  EXPECT_NEAR(Pos(body_).z, 1.2f - drop, 1e-6f);
  leaftest::ExpectVec(v->v_BodyOffset, V{0, 0, 1.0f - drop}, 1e-6f);
  leaftest::ExpectVec(v->v_Foot1Offset, V{-0.2f, 0, 0.0f}, 1e-6f);
  leaftest::ExpectVec(v->v_Foot2Offset, V{0.2f, 0, 0.0f}, 1e-6f);
  for (int i = 0; i < 100; ++i) Tarvek_fn_UpdateFootPlacement(hero_);
  EXPECT_LT(v->v_BodyDrop.z, 1e-6f);
  // A drop that is not a number (the variable is a file's) moves no body.
  const V before = Pos(body_);
  v->v_BodyDrop = V{0, 0, std::nanf("")};
  Tarvek_fn_UpdateFootPlacement(hero_);
  leaftest::ExpectVec(Pos(body_), before);
}

TEST_F(TarvekPlacement, FootprintsUnderTheChosenFeet) {
  Ground(0.1f);
  Tarvek_tdst_Vars* v = Vars();
  FeetOn();
  OBJ_tdst_GameObject* prints = Keyed(geartest::kFootprint);
  struct Case {
    i32 flags;
    std::vector<u32> emitted;  // flags of the particles, in order
  } cases[] = {{0, {}}, {1, {0}}, {2, {16}}, {3, {0, 16}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.flags);
    Sources(prints)->dst_Source[0].uw_NbParticles = 0;
    v->i_FootprintFlags = c.flags;
    Put(feet_[0], V{-0.2f, 0, 0.3f});
    Put(feet_[1], V{0.2f, 0, 0.3f});
    Tarvek_fn_UpdateFootPlacement(hero_);
    const GRO_tdst_ParticleSource& s = Sources(prints)->dst_Source[0];
    ASSERT_EQ(s.uw_NbParticles, c.emitted.size());
    for (size_t i = 0; i < c.emitted.size(); ++i) {
      // 0.1 ahead along the foot's Y axis, just above the ground.
      const float x = c.emitted[i] == 16 ? 0.2f : -0.2f;
      leaftest::ExpectVec(s.dst_Particle[i].st_Pos, V{x, 0.1f, 0.105f}, 1e-6f);
      EXPECT_EQ(s.dst_Particle[i].ul_Flags & 16u, c.emitted[i]);
    }
  }
}

TEST_F(TarvekPlacement, AFootWithoutGroundKeepsItsTargetAndTheSlopeUsesItsFallbackPoint) {
  Ground(0.0f, -5.0f, 0.0f);  // under the first foot only
  Tarvek_tdst_Vars* v = Vars();
  FeetOn();
  Put(feet_[0], V{-0.5f, 0, 0.3f});
  Put(feet_[1], V{1.0f, 0, 0.3f});
  Tarvek_fn_UpdateFootPlacement(hero_);
  leaftest::ExpectVec(Pos(feet_[1]), V{1.0f, 0, 0.3f});
  // Hit under foot 1 at (-0.5, 0.1, 0); foot 2 falls back to its position
  // lowered by 0.1 and moved 0.1 along its Y axis: (1, 0.1, 0.2).
  const float s = 0.2f / std::sqrt(1.5f * 1.5f + 0.2f * 0.2f);
  EXPECT_NEAR(v->v_BodyDrop.z, 0.5f * s * (10.0f * ENG_gf_FrameTime), 1e-6f);
}

TEST_F(TarvekPlacement, NothingRunsWithinTheModesDelay) {
  Ground(0.0f);
  Tarvek_tdst_Vars* v = Vars();
  FeetOn();
  v->f_FootModeTime = ENG_gf_GameTime - 0.2f;
  v->f_FootModeDelay = 0.5f;
  v->f_FootBlend = 0.5f;
  v->f_FootBlendRate = 5.0f;
  Put(feet_[0], V{0, 0, 0.3f});
  Tarvek_fn_UpdateFootPlacement(hero_);
  EXPECT_EQ(v->f_FootBlend, 0.5f);
  leaftest::ExpectVec(Pos(feet_[0]), V{0, 0, 0.3f});
  Now(ENG_gf_GameTime + 0.3f);
  Tarvek_fn_UpdateFootPlacement(hero_);
  EXPECT_FLOAT_EQ(v->f_FootBlend, 0.6f);
  // The blend stops at exactly 1.
  v->f_FootBlend = 0.99f;
  Tarvek_fn_UpdateFootPlacement(hero_);
  EXPECT_EQ(v->f_FootBlend, 1.0f);
}

TEST_F(TarvekPlacement, OffTheFeetAndBodyBlendBackToTheAnimation) {
  Tarvek_tdst_Vars* v = Vars();
  v->i_FootPlacementMode = 0;
  v->f_FootBlend = 0.4f;
  v->f_FootBlendRate = 5.0f;  // 0.5 after this frame
  v->v_Foot1OffsetStart = V{0, 0, 0};
  v->v_Foot2OffsetStart = V{0, 2, 0};
  v->v_BodyOffsetStart = V{0, 0, 0.6f};
  Put(feet_[0], V{1, 0, 0});
  Put(feet_[1], V{0, 0, 0});
  Put(body_, V{0, 0, 1});
  Tarvek_fn_UpdateFootPlacement(hero_);
  EXPECT_FLOAT_EQ(v->f_FootBlend, 0.5f);
  leaftest::ExpectVec(Pos(feet_[0]), V{0.5f, 0, 0}, 1e-6f);
  leaftest::ExpectVec(Pos(feet_[1]), V{0, 1, 0}, 1e-6f);
  leaftest::ExpectVec(Pos(body_), V{0, 0, 0.8f}, 1e-6f);
  leaftest::ExpectVec(v->v_BodyDrop, V{0, 0, 0.2f}, 1e-6f);
  // Once the blend is done nothing is placed any more.
  v->f_FootBlend = 1.0f;
  Put(feet_[0], V{3, 0, 0});
  Tarvek_fn_UpdateFootPlacement(hero_);
  leaftest::ExpectVec(Pos(feet_[0]), V{3, 0, 0});
}

TEST_F(TarvekPlacement, HandsGoToTheirGripsRaisedOnSomeEdges) {
  struct Case {
    i32 flags;
    float y;
  } cases[] = {{0, 0.06f}, {0x1, 0.06f}, {0x400, 0.21f}, {0x80000, 0.21f}, {0x80400, 0.21f}};
  Tarvek_tdst_Vars* v = Vars();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.flags);
    v->i_HandPlacementMode = 1;
    v->f_HandBlend = 1.0f;
    v->i_HangEdgeFlags = c.flags;
    v->v_HangOffset = V{0, 0, -1.0f};
    v->v_Hand1Grip = V{1, 2, 3};
    v->v_Hand2Grip = V{-1, 2, 3};
    v->v_Hand1Facing = V{1, 0, 0};
    v->v_Hand2Facing = V{0, 1, 0};
    // The animation gives the hands their turn each frame: the hero's.
    const V sight{0, -1, 0}, up{0, 0, 1};
    for (OBJ_tdst_GameObject* hand : {hand1_, hand2_}) {
      AI_EvalFunc_OBJOrientBySight_C(hand, &sight, &up);
      Put(hand, V{0, 0, 0.5f});
    }
    Tarvek_fn_UpdateHandPlacement(hero_);
    // Grip + offset; the height less (-0.0716 - 1 + 0) and plus the hand's 0.5.
    const float z = 3.0f - 0.0716f - (-0.0716f - 1.0f) + 0.5f;
    leaftest::ExpectVec(Pos(hand1_), V{1, 2 + c.y, z}, 1e-5f);
    leaftest::ExpectVec(Pos(hand2_), V{-1, 2 + c.y, z}, 1e-5f);
    leaftest::ExpectVec(v->v_Hand1Offset, Pos(hand1_));
    // Each hand turned to face minus its facing.
    leaftest::ExpectVec(SightOf(hand1_), V{-1, 0, 0}, 1e-5f);
    leaftest::ExpectVec(SightOf(hand2_), V{0, -1, 0}, 1e-5f);
  }
}

TEST_F(TarvekPlacement, AnActionItemOfFlagEightKeepsTheHandsTurn) {
  Tarvek_tdst_Vars* v = Vars();
  v->i_HandPlacementMode = 1;
  v->f_HandBlend = 1.0f;
  v->v_Hand1Facing = V{1, 0, 0};
  // The hero plays an action whose current item has flag 8.
  auto* act = static_cast<ACT_tdst_Action*>(MEM_AllocZeroed(sizeof(ACT_tdst_Action) + sizeof(ACT_tdst_ActionItem)));
  act->uc_NbItems = 1;
  act->uc_LoopItem = 255;
  act->ast_Items[0].uc_Repeat = 1;
  act->ast_Items[0].uc_CustomFlags = 8;
  ANI_tdst_Anim* a = OBJ_pst_GetAnim(hero_);
  a->pst_CurrentAction = act;
  a->uc_CurrentItem = 0;
  Tarvek_fn_UpdateHandPlacement(hero_);
  a->pst_CurrentAction = nullptr;
  MEM_Free(act);
  leaftest::ExpectVec(SightOf(hand1_), V{0, -1, 0}, 1e-6f);
  // The grips are still taken.
  leaftest::ExpectVec(Pos(hand1_), V{0, 0.06f, 0}, 1e-5f);
}

TEST_F(TarvekPlacement, HandBlendsAndTheGateThatSwitchesThemOff) {
  Tarvek_tdst_Vars* v = Vars();
  // Blending in from the start offsets.
  v->i_HandPlacementMode = 1;
  v->f_HandBlend = 0.4f;
  v->f_HandBlendRate = 5.0f;
  v->v_Hand1OffsetStart = V{0, 0, 0};
  v->v_Hand2OffsetStart = V{0, 0, 0};
  v->v_Hand1Grip = V{2, -0.06f, 0};
  v->v_Hand1Facing = V{0, 1, 0};
  v->v_Hand2Facing = V{0, 1, 0};
  Tarvek_fn_UpdateHandPlacement(hero_);
  EXPECT_FLOAT_EQ(v->f_HandBlend, 0.5f);
  leaftest::ExpectVec(Pos(hand1_), V{1, 0, 0}, 1e-5f);

  // Off: back toward the animated place.
  v->i_HandPlacementMode = 0;
  v->f_HandBlend = 0.4f;
  v->v_Hand2OffsetStart = V{0, 2, 0};
  Put(hand2_, V{0, 0, 0});
  Tarvek_fn_UpdateHandPlacement(hero_);
  leaftest::ExpectVec(Pos(hand2_), V{0, 1, 0}, 1e-5f);
  leaftest::ExpectVec(v->v_Hand2Offset, V{0, 1, 0}, 1e-5f);

  // The gate value switches everything off, the offsets too.
  v->f_HandPlacementGate = -100000.0f;
  v->f_HandBlend = 0.4f;
  Put(hand2_, V{5, 0, 0});
  Tarvek_fn_UpdateHandPlacement(hero_);
  EXPECT_EQ(v->f_HandBlend, 0.4f);
  leaftest::ExpectVec(Pos(hand2_), V{5, 0, 0});
  leaftest::ExpectVec(v->v_Hand2Offset, V{0, 1, 0}, 1e-5f);
}

}  // namespace
