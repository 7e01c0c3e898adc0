// The fight across the hero's tracks, run by the real AI pass with every row
// of the link table: a jump with the sword drawn at a wall is the wall move;
// the stance on track 2 hands the pad to the fighting input and the combo.
#include <gtest/gtest.h>

#include <cmath>

#include "ai/library/ai_obj.h"
#include "models/hero/tarvek_tracks_fixture.h"

namespace {

using modtest::HeroTracks;

constexpr u32 kMovement = 0xbb000013u;
constexpr u32 kStance = 0x057ccb4du;
constexpr u32 kWallMove = 0x33000f22u;

class TarvekFightSeam : public HeroTracks {
 protected:
  void Begin(u32 track2) {
    Start({{"b_InputEnabled", {1}}, {"b_ActionsEnabled", {1}}}, {0, 0, track2, 0, 0});
    Run(Tarvek_Init);
    AI_EvalFunc_ACTSetAction_C(hero_, 1);
    v_ = Vars();
    ASSERT_NE(v_, nullptr);
    // No stick gesture on record.
    v_->i_LastInputEvent = 0;
  }
  // A wall whose face stands `distance` ahead of the hero, across its sight.
  void WallAhead(float distance) {
    MATH_tdst_Vector p, s = Sight();
    AI_EvalFunc_OBJGetPosition_C(hero_, &p);
    const bool alongX = std::fabs(s.x) > std::fabs(s.y);
    const MATH_tdst_Vector c{p.x + s.x * (distance + 0.5f), p.y + s.y * (distance + 0.5f), p.z + 1.5f};
    const MATH_tdst_Vector half{alongX ? 0.5f : 3.0f, alongX ? 3.0f : 0.5f, 1.5f};
    // Added to the hero's detection list beside the ground it stands on.
    OBJ_tdst_GameObject* wall =
        Box({c.x - half.x, c.y - half.y, c.z - half.z}, {c.x + half.x, c.y + half.y, c.z + half.z});
    COL_BroadPhaseAddPair(hero_, wall);
  }

  Tarvek_tdst_Vars* v_ = nullptr;
};

TEST_F(TarvekFightSeam, AnArmedJumpAtAWallIsTheWallMove) {
  for (float distance : {1.5f, 3.0f}) {
    SCOPED_TRACE(distance);
    TearDown();
    SetUp();
    Begin(kMovement);
    v_->b_SwordDrawn = 1;
    v_->f_MoveStickRatio = v_->f_StickRatio = 0.6f;
    v_->f_StickAngle = v_->f_MoveStickAngle = 0.0f;
    v_->i_QueuedCommand = 1;  // pushed forward
    WallAhead(distance);
    Press(0);
    Frame();
    const bool reached = distance < 2.5f;
    EXPECT_EQ(v_->i_Behaviour == 22, reached);
    EXPECT_EQ(v_->i_SubState == 2201, reached);
    EXPECT_EQ(Instance()->apst_Tracks[2].get() == Function(kWallMove), reached);
  }
}

TEST_F(TarvekFightSeam, TheStanceHandsButtonTwoToTheCombo) {
  Begin(kStance);
  v_->b_SwordDrawn = 1;
  v_->i_Behaviour = 10;
  v_->i_SubState = 1106;
  v_->i_ComboStep = -1;
  v_->f_FightBlend = 0.3f;
  v_->f_FightEntryTime = ENG_gf_GameTime;
  v_->f_SwordToggleTime = -100.0f;
  v_->f_GuardReactTime = -100.0f;
  v_->mf_MultiBlockTime = -100.0f;
  v_->i_PerFrameFlag = 1;
  Frame();
  EXPECT_EQ(v_->i_SubState, 1106);
  Press(2);
  PressedAgo(2, -0.02f);  // pressed in the coming frame
  Frame();
  EXPECT_EQ(v_->i_ComboStep, 0);
  EXPECT_EQ(v_->i_SubState, 1101);
  EXPECT_EQ(v_->mi_AttackPresses, 1);
  EXPECT_EQ(v_->f_GuardReactTime, ENG_gf_GameTime);
  EXPECT_EQ(Instance()->apst_Tracks[2].get(), Function(kStance));
}

}  // namespace
