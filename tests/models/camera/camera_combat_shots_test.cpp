// Action shots: the chance and the forcing flags, one refusal per move, the
// forced finisher without its overhead view and in slow motion, blocked
// candidates, the near target that blocks the move shots, the interval
// between two shots, and the choice of the nearest candidate.
#include <cmath>
#include <string>

#include "models/camera/camera_combat_world.h"
#include "platform/crt.h"

namespace camera_combat_shots_test {

namespace {

using camcombat::V;

// The vizier answers its interaction state from its variable at byte 28.
constexpr u32 kVizierModelKey = 0x6c0000d0u, kVizierState = 28;
constexpr i32 kState16 = 16;

class CameraCombatShots : public camcombat::CameraCombatWorld {
 protected:
  void AddFiles(bigtool::BigFileBuilder& b) override {
    CameraCombatWorld::AddFiles(b);
    b.AddFile(kVizierModelKey, {0, 0, 0, 0});
  }
  void SetUp() override {
    CameraCombatWorld::SetUp();
    plat::SRand(1);
    ::camframe::CameraFrameWorld::Move(heroObject_, {0, 0, 0});
    C()->mf_ActionShotClock = 2.0f;
    C()->mo_Targets[0].ul_Word = 0;
  }
  // One frame of the action-shot logic; out = handed over.
  i32 Update() {
    ++frames_;
    i32 handed = -1;
    CAM_Main_UpdateActionShot(camera_, &handed);
    return handed;
  }
  // The hero plays the move of a kind: its action state and action.
  void Move(i32 kind) {
    const struct {
      i32 kind, state, action;
    } moves[] = {{1, 1143, 610}, {2, 1144, 591}, {3, 1601, 0}, {4, 0, 566}, {6, 2204, 0}};
    for (const auto& m : moves) {
      if (m.kind != kind) continue;
      HeroVar(camcombat::kHeroStateAt, m.state);
      HeroAction(m.action);
    }
  }
  void StopMoving() {
    HeroVar(camcombat::kHeroStateAt, 0);
    HeroAction(0);
  }
  // Updates until the move has named its kind (kinds 1 and 4 hold 0.5 s
  // first); the frames it took.
  i32 UntilKind() {
    i32 n = 0;
    while (C()->mi_ActionShotState == 0 && n < 20) {
      Update();
      ++n;
    }
    return n;
  }
  // A fresh draw for a move of the kind, the shot clock past its wait:
  // the kind is named, with the shot taken or refused.
  void ExpectDraw(i32 kind, bool shot) {
    C()->mi_ActionShotState = C()->mi_ActionShotRefused = 0;
    C()->mf_ActionShotClock = 2.0f;
    C()->mf_ActionHoldClock = C()->mf_ActionHoldClock2 = 0.0f;
    Move(kind);
    UntilKind();
    EXPECT_EQ(C()->mi_ActionShotState, kind);
    EXPECT_EQ(C()->mi_ActionShotRefused, shot ? 0 : 1);
  }
  using camcombat::CameraCombatWorld::Move;
};

// With both chances 0 and no forcing no move gets a shot: the move's kind
// is recorded with the refused flag, raised once for the whole move, and
// both are cleared when the move ends, without a hand-over.
TEST_F(CameraCombatShots, WithoutChanceNoMoveGetsAShot) {
  for (i32 kind : {1, 2, 3, 4, 6}) {
    SCOPED_TRACE(kind);
    StopMoving();
    C()->mi_ActionShotState = C()->mi_ActionShotRefused = 0;
    C()->mf_ActionShotClock = 2.0f;
    C()->mf_ActionHoldClock = C()->mf_ActionHoldClock2 = 0.0f;
    Move(kind);
    const V before = At(camera_);
    calls_.Clear();
    i32 raised = 0, last = 0;
    UntilKind();
    EXPECT_EQ(C()->mi_ActionShotState, kind);
    for (i32 i = 0; i < 10; ++i) {
      if (C()->mi_ActionShotRefused && !last) ++raised;
      last = C()->mi_ActionShotRefused;
      EXPECT_EQ(Update(), 0);
    }
    EXPECT_EQ(raised, 1);
    EXPECT_TRUE(calls_.Named("CAM_Main_ComputeActionShot").empty());
    const V after = At(camera_);
    EXPECT_FLOAT_EQ(after.y, before.y);
    StopMoving();
    // Kind 2 keeps its shot 0.5 s after the move.
    for (i32 i = 0; i < 7; ++i) EXPECT_EQ(Update(), 0);
    EXPECT_EQ(C()->mi_ActionShotState, 0);
    EXPECT_EQ(C()->mi_ActionShotRefused, 0);
    EXPECT_EQ(CameraTrack(2), Function(CAM_C_KeyCombat));
  }
}

// Game-state byte 20 forces a finisher shot (kind 3) without the overhead
// candidate and in slow motion at 0.25, and is cleared; byte 300 forces the
// move shots the same way. A shot by chance alone keeps normal time and
// may take the overhead view.
TEST_F(CameraCombatShots, TheForcingFlagsStartSlowMotionWithoutTheOverheadView) {
  const struct {
    const char* name;
    i32 kind;
    u32 flag;
    float chance;
    bool overhead;
    float factor;
  } cases[] = {
      {"byte 20, kind 3", 3, camcombat::kGsForceKind3At, 0.0f, false, 0.25f},
      {"chance, kind 3", 3, 0, 1.0f, true, 1.0f},
      {"byte 300, kind 2", 2, camcombat::kGsForceMovesAt, 0.0f, false, 0.25f},
      {"byte 300, kind 1", 1, camcombat::kGsForceMovesAt, 0.0f, false, 0.25f},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    StopMoving();
    TIM_gf_TimeFactor = 1.0f;
    C()->mi_ActionShotState = C()->mi_ActionShotRefused = 0;
    C()->mf_ActionShotClock = 2.0f;
    C()->mf_ActionHoldClock = 0.0f;
    C()->mf_ActionShotChance = C()->mf_FinisherShotChance = c.chance;
    if (c.flag) GameState(c.flag, 1);
    // The camera high above the opponent: the overhead view is the nearest.
    ::camframe::CameraFrameWorld::Move(camera_, {3, 0, 20});
    AI_EvalFunc_CAMSetFieldOfView_C(0, 1.0f);
    Move(c.kind);
    UntilKind();
    ASSERT_EQ(C()->mi_ActionShotState, c.kind);
    EXPECT_EQ(C()->mi_ActionShotRefused, 0);
    if (c.kind == 3) {
      const V top = C()->av_ShotPositions[2];
      EXPECT_EQ(top.x == 0.0f && top.y == 0.0f && top.z == 0.0f, !c.overhead);
      EXPECT_NEAR(AI_EvalFunc_CAMGetFieldOfView_C(0), 1.4f, 1e-5f);
    }
    if (c.kind == 1) EXPECT_NEAR(AI_EvalFunc_CAMGetFieldOfView_C(0), 1.2f, 1e-5f);
    EXPECT_FLOAT_EQ(TIM_gf_TimeFactor, c.factor);
    if (c.flag) EXPECT_EQ(GameStateInt(c.flag), 0);
    const V at = At(camera_);
    EXPECT_FLOAT_EQ(at.x, C()->mv_ActionShotPosition.x);
    EXPECT_FLOAT_EQ(at.z, C()->mv_ActionShotPosition.z);
  }
  TIM_gf_TimeFactor = 1.0f;
}

// When every candidate's view of its look-at point is blocked the camera
// stays where it is and the move is refused; the last obstruction is kept.
TEST_F(CameraCombatShots, AllCandidatesBlockedRefusesTheMove) {
  // A closed box around the opponent (3, 0, 0): walls at 1.5 on each side
  // and a roof.
  modtest::HeroWorld::Box(V{1.2f, -3, -3}, V{1.5f, 3, 3});
  modtest::HeroWorld::Box(V{4.5f, -3, -3}, V{4.8f, 3, 3});
  modtest::HeroWorld::Box(V{0, 1.5f, -3}, V{6, 1.8f, 3});
  modtest::HeroWorld::Box(V{0, -1.8f, -3}, V{6, -1.5f, 3});
  OBJ_tdst_GameObject* roof = modtest::HeroWorld::Box(V{0, -3, 2.5f}, V{6, 3, 2.8f});
  C()->mf_FinisherShotChance = 1.0f;
  ::camframe::CameraFrameWorld::Move(camera_, {0, 9, 2});
  Move(3);
  Update();
  EXPECT_EQ(C()->mi_ActionShotState, 3);
  EXPECT_EQ(C()->mi_ActionShotRefused, 1);
  const V at = At(camera_);
  EXPECT_FLOAT_EQ(at.x, 0.0f);
  EXPECT_FLOAT_EQ(at.y, 9.0f);
  for (const V& p : C()->av_ShotPositions) EXPECT_TRUE(p.x == 0.0f && p.y == 0.0f && p.z == 0.0f);
  EXPECT_EQ(C()->mo_LastHitObject.Get(), roof);
  i32 found = -1;
  CAM_Main_ComputeActionShot(camera_, &found, 3);
  EXPECT_EQ(found, 0);
}

// A target whose actor model answers 16 and stands within 3.0 of the hero
// blocks the shots of kinds 1, 2 and 4, not the finishers 3 and 6.
TEST_F(CameraCombatShots, ANearTargetInState16BlocksTheMoveShots) {
  // The target runs the vizier's model and answers 16.
  LOA_AddAddress(BIG_KeyToPos(kVizierModelKey), InstanceOf(notified_)->pst_Model.get());
  WOR_gi_LoadCounter = FreshLoadCounter();
  notified_->ul_StatusFlags |= OBJ_C_StatusFlag_Ready;
  C()->mo_Targets[3].Set(notified_);
  ASSERT_TRUE(MOD_WriteOtherVar(plat::PtrToWord(notified_), kVizierState, &kState16, 4));
  C()->mf_ActionShotChance = C()->mf_FinisherShotChance = 1.0f;
  const struct {
    i32 kind;
    float distance;
    bool shot;
  } cases[] = {{1, 2.5f, false}, {2, 2.5f, false}, {4, 2.5f, false}, {3, 2.5f, true}, {6, 2.5f, true},
               {1, 3.5f, true},  {2, 3.5f, true},  {4, 3.5f, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.kind) + " at " + std::to_string(c.distance));
    StopMoving();
    PlaceBox(notified_, {0, -c.distance, 0}, 0.5f);
    i32 near = -1;
    CAM_Main_HasNearTargetInState16(camera_, &near);
    EXPECT_EQ(near, c.distance < 3.0f ? 1 : 0);
    ExpectDraw(c.kind, c.shot);
  }
  // Another answer does not block.
  const i32 other = 8;
  ASSERT_TRUE(MOD_WriteOtherVar(plat::PtrToWord(notified_), kVizierState, &other, 4));
  PlaceBox(notified_, {0, -1, 0}, 0.5f);
  i32 near = -1;
  CAM_Main_HasNearTargetInState16(camera_, &near);
  EXPECT_EQ(near, 0);
}

// The move shots (kinds 1, 2 and 4) draw against the action chance, the
// finishers (3 and 6) against the finisher chance.
TEST_F(CameraCombatShots, EachKindDrawsAgainstItsOwnChance) {
  const struct {
    i32 kind;
    float action, finisher;
    bool shot;
  } cases[] = {{1, 1.0f, 0.0f, true},  {1, 0.0f, 1.0f, false}, {2, 1.0f, 0.0f, true},  {2, 0.0f, 1.0f, false},
               {4, 1.0f, 0.0f, true},  {4, 0.0f, 1.0f, false}, {3, 0.0f, 1.0f, true},  {3, 1.0f, 0.0f, false},
               {6, 0.0f, 1.0f, true},  {6, 1.0f, 0.0f, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.kind) + " " + std::to_string(c.action) + " " + std::to_string(c.finisher));
    StopMoving();
    for (i32 i = 0; i < 10; ++i) Update();
    C()->mf_ActionShotChance = c.action;
    C()->mf_FinisherShotChance = c.finisher;
    ExpectDraw(c.kind, c.shot);
  }
}

// After a shot ends the next one needs 2.0 s of real time, slow motion or
// not.
TEST_F(CameraCombatShots, ASecondShotNeedsTwoSeconds) {
  C()->mf_FinisherShotChance = 1.0f;
  Move(6);
  Update();
  ASSERT_EQ(C()->mi_ActionShotState, 6);
  StopMoving();
  EXPECT_EQ(Update(), 1);
  EXPECT_FLOAT_EQ(C()->mf_ActionShotClock, 0.0f);
  // Slow motion: the frame time shrinks with the factor, the real time not.
  TIM_gf_TimeFactor = 0.25f;
  ENG_gf_FrameTime = 0.025f;
  Move(6);
  i32 frames = 0;
  while (C()->mi_ActionShotState == 0 && frames < 40) {
    Update();
    ++frames;
  }
  EXPECT_GE(frames, 20);
  EXPECT_LE(frames, 21);
  EXPECT_EQ(C()->mi_ActionShotState, 6);
  TIM_gf_TimeFactor = 1.0f;
  ENG_gf_FrameTime = 0.1f;
}

// The nearest free candidate to the camera is taken; at equal distances the
// lower one.
TEST_F(CameraCombatShots, EqualDistancesChooseTheLowerCandidate) {
  OBJ_tdst_GameObject* hero = heroObject_;
  V s{0, 0, 0};
  AI_EvalFunc_OBJGetSight_C(hero, &s);
  ASSERT_GT(std::hypot(s.x, s.y), 0.5f);
  // Behind the hero on his line of sight: candidates 1 and 2 of kind 2
  // mirror each other about it.
  ::camframe::CameraFrameWorld::Move(camera_, {-20 * s.x, -20 * s.y, 0.55f});
  i32 found = 0;
  CAM_Main_ComputeActionShot(camera_, &found, 2);
  ASSERT_EQ(found, 1);
  const V at = At(camera_);
  const auto distance = [&](V p) { return std::hypot(p.x - at.x, std::hypot(p.y - at.y, p.z - at.z)); };
  ASSERT_EQ(distance(C()->av_ShotPositions[1]), distance(C()->av_ShotPositions[2]));
  ASSERT_GT(distance(C()->av_ShotPositions[0]), distance(C()->av_ShotPositions[1]));
  EXPECT_FLOAT_EQ(C()->mv_ActionShotPosition.x, C()->av_ShotPositions[1].x);
  EXPECT_FLOAT_EQ(C()->mv_ActionShotPosition.y, C()->av_ShotPositions[1].y);
  // Its sight looks at the middle between hero and opponent, raised 0.75.
  const V p = C()->av_ShotPositions[1];
  const V look{1.5f, 0.0f, 0.75f};
  const float n = std::hypot(look.x - p.x, std::hypot(look.y - p.y, look.z - p.z));
  EXPECT_NEAR(C()->mv_ActionShotSight.x, (look.x - p.x) / n, 1e-5f);
  EXPECT_NEAR(C()->mv_ActionShotSight.z, (look.z - p.z) / n, 1e-5f);
  // Moved toward candidate 2, the camera takes it.
  ::camframe::CameraFrameWorld::Move(camera_, C()->av_ShotPositions[2]);
  CAM_Main_ComputeActionShot(camera_, &found, 2);
  EXPECT_FLOAT_EQ(C()->mv_ActionShotPosition.x, C()->av_ShotPositions[2].x);
  EXPECT_FLOAT_EQ(C()->mv_ActionShotPosition.y, C()->av_ShotPositions[2].y);
}

// Without an opponent no kind has a candidate.
TEST_F(CameraCombatShots, WithoutAnOpponentThereIsNoShot) {
  HeroVar(camcombat::kHeroOpponentAt, 0);
  for (i32 kind : {1, 2, 3, 4, 6}) {
    i32 found = -1;
    CAM_Main_ComputeActionShot(camera_, &found, kind);
    EXPECT_EQ(found, 0) << kind;
  }
}

}  // namespace

}  // namespace camera_combat_shots_test
