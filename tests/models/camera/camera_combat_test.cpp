// The combat camera: the end of the fight, the hold during an action shot
// and the hand-over when it ends, the hand-over of a view blocked for
// 0.75 s, the player's framing kept for 7 s after a stick move, the zoom by
// stick within the combat limits, and the wall probes.
#include <cmath>
#include <string>
#include <vector>

#include "models/camera/camera_combat_world.h"

namespace camera_combat_test {

namespace {

using camcombat::V;

class CameraCombat : public camcombat::CameraCombatWorld {};

// The fight ends on the frame the hero's combat flag drops or the last
// target goes, or the hero reaches mode 20 or 21; an accepted action shot
// holds it off except for those modes. The end clears the stick hold and
// the mode and hands the track to the zone's behaviour (a cut into a
// standard zone).
TEST_F(CameraCombat, TheFightEndsWithTheCombatFlagOrTheLastTarget) {
  const struct {
    const char* name;
    i32 combat, targets, mode, shot, zoneType;
    u32 track;
  } cases[] = {
      {"fighting", 1, 1, 0, 0, CAM_C_ZoneFreeCamera, CAM_C_KeyCombat},
      {"flag drops", 0, 1, 0, 0, CAM_C_ZoneFreeCamera, CAM_C_KeyFreeCamera},
      {"last target gone", 1, 0, 0, 0, CAM_C_ZoneFreeCamera, CAM_C_KeyFreeCamera},
      {"flag drops during a shot", 0, 1, 0, 1, CAM_C_ZoneFreeCamera, CAM_C_KeyCombat},
      {"no target during a shot", 1, 0, 0, 1, CAM_C_ZoneFreeCamera, CAM_C_KeyCombat},
      {"mode 20 during a shot", 1, 1, 20, 1, CAM_C_ZoneFreeCamera, CAM_C_KeyFreeCamera},
      {"mode 21", 1, 1, 21, 0, CAM_C_ZoneFreeCamera, CAM_C_KeyFreeCamera},
      {"standard zone", 1, 1, 0, 0, CAM_C_ZoneStandard, CAM_C_KeyCutToZone},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    InstanceOf(camera_)->apst_Tracks[2] = Function(CAM_C_KeyCombat);
    Z(0)->mi_ZoneType = c.zoneType;
    HeroVar(camcombat::kHeroCombatAt, c.combat);
    HeroVar(camcombat::kHeroModeAt, c.mode);
    // A kind-1 shot lasts while the hero is in state 1143.
    HeroVar(camcombat::kHeroStateAt, c.shot ? 1143 : 0);
    C()->mi_ActionShotState = c.shot;
    C()->mi_ActionShotRefused = 0;
    C()->mv_ActionShotPosition = V{2, 3, 1.5f};
    C()->mv_ActionShotSight = V{0.6f, -0.8f, 0};
    C()->mi_TargetCount = c.targets;
    C()->mi_CurrentMode = CAM_C_ModeZone;
    C()->mi_CombatStickHold = 1;
    C()->mi_CombatVar800 = 1;
    Frame();
    EXPECT_EQ(CameraTrack(2), Function(c.track));
    const bool ended = c.track != CAM_C_KeyCombat;
    if (ended) {
      EXPECT_EQ(C()->mi_CombatStickHold, 0);
      EXPECT_EQ(C()->mi_CombatVar800, 0);
      EXPECT_EQ(C()->mi_CurrentMode, c.track == CAM_C_KeyCutToZone ? 0 : CAM_C_ModeZone);
      EXPECT_EQ(C()->mi_ActionShotRefused, 0);
    }
    if (c.shot && !ended) {
      // The accepted shot holds the camera at its position.
      const V at = At(camera_);
      EXPECT_FLOAT_EQ(at.x, 2.0f);
      EXPECT_FLOAT_EQ(at.y, 3.0f);
      EXPECT_FLOAT_EQ(at.z, 1.5f);
      // and looks along the shot's sight.
      EXPECT_FLOAT_EQ(C()->mv_ViewDirection.x, 0.6f);
      EXPECT_FLOAT_EQ(C()->mv_ViewDirection.y, -0.8f);
    }
  }
}

// When the shot's move ends the combat camera hands over to the shot
// behaviour: kind 6 requested, normal time, the return pose prepared on a
// free side; the shot then runs toward that pose.
TEST_F(CameraCombat, TheEndOfAnActionShotHandsOverWithKind6) {
  C()->mf_FinisherShotChance = 1.0f;
  C()->mf_ActionShotClock = 2.0f;
  HeroVar(camcombat::kHeroStateAt, 2204);
  Frame();
  ASSERT_EQ(C()->mi_ActionShotState, 6);
  ASSERT_EQ(C()->mi_ActionShotRefused, 0);
  const V shot = C()->mv_ActionShotPosition;
  const V at = At(camera_);
  EXPECT_FLOAT_EQ(at.x, shot.x);
  EXPECT_FLOAT_EQ(at.y, shot.y);
  EXPECT_FLOAT_EQ(at.z, shot.z);
  // Held while the move lasts.
  HeroVar(camcombat::kHeroStateAt, 2201);
  Frame();
  EXPECT_EQ(CameraTrack(2), Function(CAM_C_KeyCombat));
  EXPECT_FLOAT_EQ(At(camera_).x, shot.x);
  // The move is over.
  HeroVar(camcombat::kHeroStateAt, 0);
  Frame();
  EXPECT_EQ(CameraTrack(2), Function(CAM_C_KeyShot));
  EXPECT_EQ(C()->mi_ActionShotState, 0);
  EXPECT_EQ(C()->mi_TargetKind, 6);
  EXPECT_EQ(C()->mi_ShotRequested, 1);
  EXPECT_FLOAT_EQ(C()->mf_ActionShotClock, 0.0f);
  EXPECT_FLOAT_EQ(TIM_gf_TimeFactor, 1.0f);
  // The return pose is a free side at the near combat distance.
  const V back = C()->mv_ShotReturnPosition;
  EXPECT_NEAR(std::hypot(back.x, back.y), 8.0f + C()->mf_Cur_Combat_TrajMin, 1e-3f);
  EXPECT_NEAR(std::hypot(C()->mv_ShotReturnSight.x, std::hypot(C()->mv_ShotReturnSight.y, C()->mv_ShotReturnSight.z)),
              1.0f, 1e-5f);
  RunOn(camera_, 2, CAM_Main_Shot);
  EXPECT_EQ(C()->mi_ShotRequested, 0);
  EXPECT_FLOAT_EQ(C()->mv_PoseOrigin.x, back.x);
  EXPECT_FLOAT_EQ(C()->mv_PoseOrigin.y, back.y);
}

// A view blocked between the hero and the camera for 0.75 s with the
// camera stick at rest hands over to the shot with target kind 6, the field
// of view saved; with the stick held it never does.
TEST_F(CameraCombat, AViewBlockedForThreeQuartersOfASecondHandsOver) {
  const struct {
    float stick;
    bool handsOver;
  } cases[] = {{0.0f, true}, {0.9f, false}};
  // The held stick pulls the camera back, behind the wall still.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.stick);
    OBJ_tdst_GameObject* wall = modtest::HeroWorld::Box(V{-20, 4, -20}, V{20, 4.5f, 20});
    InstanceOf(camera_)->apst_Tracks[2] = Function(CAM_C_KeyCombat);
    Move(camera_, {0, 9, 2});
    C()->mv_DesiredPosition = C()->mv_BlendTarget = V{0, 9, 2};
    C()->mf_BlockedSince = 0.0f;
    CAM_Main_ResetRayCache(camera_);
    C()->mi_TargetKind = -1;
    C()->mi_ShotRequested = 0;
    C()->mi_CombatStickHold = 0;
    CameraStick({0, c.stick, 0});
    AI_EvalFunc_CAMSetFieldOfView_C(0, 1.1f);
    Frame();
    const float since = C()->mf_BlockedSince;
    EXPECT_FLOAT_EQ(since, ENG_gf_GameTime);
    while (ENG_gf_GameTime - since < 0.65f) {
      Frame();
      ASSERT_EQ(CameraTrack(2), Function(CAM_C_KeyCombat));
    }
    Frame();
    Frame();
    if (c.handsOver) {
      EXPECT_EQ(CameraTrack(2), Function(CAM_C_KeyShot));
      EXPECT_EQ(C()->mi_TargetKind, 6);
      EXPECT_EQ(C()->mi_ShotRequested, 1);
      EXPECT_FLOAT_EQ(C()->mf_SavedFov, 1.1f);
    } else {
      EXPECT_EQ(CameraTrack(2), Function(CAM_C_KeyCombat));
      EXPECT_EQ(C()->mi_TargetKind, -1);
    }
    Remove(wall);
    CameraStick({0, 0, 0});
  }
}

// After the player moves the camera stick the automatic framing stays off
// until the stick has rested for 7 s.
TEST_F(CameraCombat, AfterAStickMoveTheFramingWaitsSevenSeconds) {
  CameraStick({0.9f, 0, 0});
  Frame();
  EXPECT_EQ(C()->mi_CombatStickHold, 1);
  const float moved = C()->mf_StickMoveTime;
  EXPECT_FLOAT_EQ(moved, ENG_gf_GameTime);
  CameraStick({0, 0, 0});
  calls_.Clear();
  while (ENG_gf_GameTime - moved < 6.95f) {
    Frame();
    ASSERT_EQ(Called("CAM_Main_AdjustCombatFraming"), 0) << ENG_gf_GameTime - moved;
  }
  for (int i = 0; i < 3; ++i) Frame();
  EXPECT_EQ(C()->mi_CombatStickHold, 0);
  EXPECT_GT(Called("CAM_Main_AdjustCombatFraming"), 0);
  // A stick at rest from the start frames at once.
  calls_.Clear();
  Frame();
  EXPECT_EQ(Called("CAM_Main_AdjustCombatFraming"), 1);
}

// The stick's forward axis zooms by up to 5 per real second past the rest
// zone, within [min, max - 0.2]; its side axis turns the camera about the
// centre of the frame (the other way with the inverted option).
TEST_F(CameraCombat, TheStickZoomsAndTurnsWithinTheCombatLimits) {
  const struct {
    V stick;
    i32 inverted, frames;
    float distance;
    float turn;  // sign of the change of bearing about the actor
  } cases[] = {{{0, 1, 0}, 0, 1, 1.5f, 0},       {{0, -0.65f, 0}, 0, 1, 0.75f, 0}, {{0, 1, 0}, 0, 40, 3.8f, 0},
               {{0, -1, 0}, 0, 40, -4.0f, 0},    {{0, 0.29f, 0}, 0, 1, 1.0f, 0},   {{1, 0, 0}, 0, 1, 1.0f, -1},
               {{1, 0, 0}, 1, 1, 1.0f, 1}};
  // The zone frames nothing by itself.
  Z(0)->mi_IsCombatZone = 1;
  Z(0)->mi_NoAutoFraming = 1;
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.stick.x) + " " + std::to_string(c.stick.y) + " x" + std::to_string(c.frames));
    Move(camera_, {0, 9, 2});
    C()->mv_DesiredPosition = C()->mv_BlendTarget = V{0, 9, 2};
    C()->mf_TrajDistance = 1.0f;
    C()->mf_AimDistance = 9.0f;
    C()->mi_CombatStickHold = 0;
    GameState(16, c.inverted);
    CameraStick(c.stick);
    for (i32 i = 0; i < c.frames; ++i) Frame();
    EXPECT_NEAR(C()->mf_TrajDistance, c.distance, 1e-4f);
    const V d = C()->mv_DesiredPosition;
    EXPECT_NEAR(std::hypot(d.x, d.y), 8.0f + c.distance, 1e-3f);
    const float bearing = std::atan2(d.y, d.x) - std::atan2(9.0f, 0.0f);
    if (c.turn == 0) EXPECT_NEAR(bearing, 0.0f, 1e-4f);
    else EXPECT_GT(bearing * c.turn, 0.05f);
    EXPECT_EQ(C()->mi_CombatStickHold, std::fabs(c.stick.x) < 0.3f && std::fabs(c.stick.y) < 0.3f ? 0 : 1);
  }
  GameState(16, 0);
}

// The wall probes: rays of the near combat distance plus 8 from 2 m above
// the hero point along the world axes; each flag set on a hit, cleared
// otherwise.
TEST_F(CameraCombat, TheWallProbesLookAlongTheFourAxes) {
  const struct {
    const char* name;
    V min, max;
    i32 plusX, minusY, minusX, plusY;
  } cases[] = {
      {"+X", {3, -9, -9}, {3.5f, 9, 9}, 1, 0, 0, 0},   {"-X", {-3.5f, -9, -9}, {-3, 9, 9}, 0, 0, 1, 0},
      {"+Y", {-9, 3, -9}, {9, 3.5f, 9}, 0, 0, 0, 1},   {"-Y", {-9, -3.5f, -9}, {9, -3, 9}, 0, 1, 0, 0},
      {"beyond reach", {4.5f, -9, -9}, {5, 9, 9}, 0, 0, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    OBJ_tdst_GameObject* wall = modtest::HeroWorld::Box(c.min, c.max);
    C()->mi_WallPlusX = C()->mi_WallMinusY = C()->mi_WallMinusX = C()->mi_WallPlusY = 1;
    CAM_Main_ResetRayCache(camera_);
    CAM_Main_ProbeCombatWalls(camera_);
    EXPECT_EQ(C()->mi_WallPlusX, c.plusX);
    EXPECT_EQ(C()->mi_WallMinusY, c.minusY);
    EXPECT_EQ(C()->mi_WallMinusX, c.minusX);
    EXPECT_EQ(C()->mi_WallPlusY, c.plusY);
    Remove(wall);
  }
}

// The combat zone kept current: a combat zone of higher priority among the
// candidates takes over (the old zone becomes the previous one, the new one
// leaves the candidates and the change is flagged); a higher zone that is
// not a combat zone, or none, leaves the current zone; a zone the actor has
// left gives way to the best candidate.
TEST_F(CameraCombat, AHigherCombatZoneTakesOver) {
  const struct {
    const char* name;
    bool inside;
    i32 priority, combat;
    bool takes;
  } cases[] = {{"higher combat zone", true, 5, 1, true},
               {"higher plain zone", true, 5, 0, false},
               {"lower combat zone", true, 0, 1, false},
               {"left the current zone", false, 0, 1, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    for (i32 i = 0; i < CAM_C_NbActiveZones; ++i) C()->mo_ActiveZones[i].ul_Word = 0;
    C()->mo_CurrentZone.Set(zones_[0]);
    C()->mo_PreviousZone.ul_Word = 0;
    C()->mi_ZoneChanged = 0;
    C()->mi_ActiveZonesChanged = 1;
    Z(0)->mi_Priority = 1;
    // The current zone holds the actor, or has moved away from him.
    PlaceBox(zones_[0], c.inside ? V{0, 0, 0} : V{50, 50, 50}, 3.0f);
    Z(1)->mi_Priority = c.priority;
    Z(1)->mi_IsCombatZone = c.combat;
    C()->mo_ActiveZones[2].Set(zones_[1]);
    CAM_Main_UpdateCombatZone(camera_);
    if (c.takes) {
      EXPECT_EQ(C()->mo_CurrentZone.Get(), zones_[1]);
      EXPECT_EQ(C()->mo_PreviousZone.Get(), zones_[0]);
      EXPECT_EQ(C()->mi_ZoneChanged, 1);
      EXPECT_EQ(C()->mo_ActiveZones[2].ul_Word, 0u);
      EXPECT_EQ(C()->mi_ActiveZonesChanged, 0);
    } else {
      EXPECT_EQ(C()->mo_CurrentZone.Get(), zones_[0]);
      EXPECT_EQ(C()->mi_ZoneChanged, 0);
      EXPECT_EQ(C()->mo_ActiveZones[2].Get(), zones_[1]);
    }
  }
  PlaceBox(zones_[0], {0, 0, 0}, 3.0f);
}

// The first frame places the camera on the first free side at the near
// combat distance (the side search keeps it there), skipping a side with a
// wall across, and clears the target point and the re-placement request.
TEST_F(CameraCombat, TheFirstFramePlacesTheCameraOnAFreeSide) {
  const auto firstFrame = [&]() {
    C()->mi_FreeReset = 1;
    C()->mi_CombatOrientLocked = 1;
    C()->mv_TargetPoint = V{5, 5, 5};
    CAM_Main_ResetRayCache(camera_);
    Frame();
    EXPECT_EQ(C()->mi_FreeReset, 0);
    EXPECT_EQ(C()->mi_CombatOrientLocked, 0);
    EXPECT_TRUE(C()->mv_TargetPoint.x == 0.0f && C()->mv_TargetPoint.y == 0.0f && C()->mv_TargetPoint.z == 0.0f);
    const V at = At(camera_);
    EXPECT_NEAR(C()->mf_AimDistance, std::hypot(at.x, at.y), 1e-4f);
    return at;
  };
  const V free = firstFrame();
  EXPECT_NEAR(std::hypot(free.x, free.y), 8.0f + C()->mf_Cur_Combat_TrajMin, 1e-3f);
  // A wall across the way, halfway out.
  const V dir{free.x / std::hypot(free.x, free.y), free.y / std::hypot(free.x, free.y), 0};
  const V mid{dir.x * 2.0f, dir.y * 2.0f, 0};
  OBJ_tdst_GameObject* wall = modtest::HeroWorld::Box(V{mid.x - 0.2f, mid.y - 0.2f, -9}, V{mid.x + 0.2f, mid.y + 0.2f, 9});
  const V next = firstFrame();
  EXPECT_NEAR(std::hypot(next.x, next.y), 8.0f + C()->mf_Cur_Combat_TrajMin, 1e-3f);
  EXPECT_LT((next.x * dir.x + next.y * dir.y) / std::hypot(next.x, next.y), 0.9f);
  Remove(wall);
}

// Combat distances that are not numbers (the zone's data) never move the
// camera to a place that is not one.
TEST_F(CameraCombat, CombatDistancesThatAreNotNumbersKeepTheCameraInPlace) {
  const struct {
    float min, max;
    i32 reset;
  } cases[] = {{std::nanf(""), 4.0f, 1}, {std::nanf(""), 4.0f, 0}, {-4.0f, INFINITY, 0}, {-4.0f, INFINITY, 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.min) + " " + std::to_string(c.max) + " " + std::to_string(c.reset));
    Move(camera_, {0, 9, 2});
    C()->mv_DesiredPosition = C()->mv_BlendTarget = V{0, 9, 2};
    C()->mf_TrajDistance = 1.0f;
    C()->mf_AimDistance = 9.0f;
    C()->mf_Cur_Combat_TrajMin = c.min;
    C()->mf_Cur_Combat_TrajMax = c.max;
    C()->mi_FreeReset = c.reset;
    C()->mi_CombatOrientLocked = 1;
    CameraStick({0, 1, 0});
    for (i32 i = 0; i < 3; ++i) Frame();
    const V at = At(camera_);
    EXPECT_TRUE(std::isfinite(at.x) && std::isfinite(at.y) && std::isfinite(at.z));
  }
  CameraStick({0, 0, 0});
}

// Closer than the near limit with the sticks at rest, the camera backs off
// by 0.15 a frame unless something is right behind it; with the movement
// stick held the distance follows the camera where it is.
TEST_F(CameraCombat, TooCloseTheCameraBacksOff) {
  Z(0)->mi_IsCombatZone = 1;
  Z(0)->mi_NoAutoFraming = 1;
  const struct {
    const char* name;
    bool walled, moving;
    float aim;
  } cases[] = {{"free behind", false, false, 3.15f}, {"walled in", true, false, 3.0f}, {"moving", false, true, -1.0f}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<OBJ_tdst_GameObject*> ring;
    if (c.walled) {
      ring.push_back(modtest::HeroWorld::Box(V{-2, 2.5f, -9}, V{2, 2.7f, 9}));
      ring.push_back(modtest::HeroWorld::Box(V{-2, 3.3f, -9}, V{2, 3.5f, 9}));
      ring.push_back(modtest::HeroWorld::Box(V{-0.7f, 2, -9}, V{-0.5f, 4, 9}));
      ring.push_back(modtest::HeroWorld::Box(V{0.5f, 2, -9}, V{0.7f, 4, 9}));
    }
    Move(camera_, {0, 3, 2});
    C()->mv_DesiredPosition = C()->mv_BlendTarget = V{0, 3, 2};
    C()->mf_TrajDistance = -5.0f;
    C()->mf_AimDistance = 3.0f;
    C()->mi_CombatStickHold = 0;
    C()->mi_CombatOrientLocked = 0;
    CAM_Main_ResetRayCache(camera_);
    SetStick(offsetof(Global_tdst_Vars, mv_Stick), 0, c.moving ? V{0, 1, 0} : V{0, 0, 0});
    Frame();
    const float aim = c.moving ? 3.0f : c.aim;
    EXPECT_NEAR(C()->mf_AimDistance, aim, 1e-4f);
    EXPECT_NEAR(C()->mf_TrajDistance, aim - 8.0f, 1e-4f);
    for (OBJ_tdst_GameObject* w : ring) Remove(w);
  }
  SetStick(offsetof(Global_tdst_Vars, mv_Stick), 0, V{0, 0, 0});
}

}  // namespace

}  // namespace camera_combat_test
