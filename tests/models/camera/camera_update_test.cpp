// The camera's per-frame update: the camera buttons turned into views, the
// fall-back without a zone, look-at requests, the end of the alternative
// view, the slow-motion requests and the blocked free camera.
#include "ai/library/ai_msg.h"
#include "models/camera/camera_frame_world.h"

namespace camera_update_test {

namespace {

using camframe::Strings;
using camframe::V;

class CameraUpdate : public camframe::CameraFrameWorld {
 protected:
  void SetUp() override {
    CameraFrameWorld::SetUp();
    C()->mo_CurrentZone.Set(zones_[0]);
    C()->mi_TimeFactorUnlocked = 1;
    C()->mi_TargetKind = -1;
    InstanceOf(camera_)->apst_Tracks[2] = Function(CAM_C_KeyZoneReference);
    // The hero stands free in ground movement, the pad his.
    Hero()->b_InputEnabled = 1;
    Hero()->i_Behaviour = 3;
    Hero()->i_SubState = 301;
    OBJ_gpst_MainActor = heroObject_;
  }
  V HeroSight() {
    V s;
    AI_EvalFunc_OBJGetSight_C(heroObject_, &s);
    return s;
  }
  // The hero looking along x, the camera along -y.
  void Sights() {
    const V x{1, 0, 0}, minusY{0, -1, 0}, up{0, 0, 1};
    AI_EvalFunc_OBJOrientBySight_C(heroObject_, &x, &up);
    AI_EvalFunc_OBJOrientBySight_C(camera_, &minusY, &up);
  }
  int Update() { return RunOn(camera_, 1, CAM_Main_Update); }
  void GameState(u32 at, i32 value) { MOD_SetInt(OtherVars(gameState_), at, value); }
  i32 GameState(u32 at) { return MOD_GetInt(OtherVars(gameState_), at); }
  void HeroVar(u32 at, i32 value) { MOD_SetInt(OtherVars(heroObject_), at, value); }
  // The messages 2/234 the main actor got: their values.
  std::vector<i32> ViewEnded() {
    std::vector<i32> out;
    for (const AI_tdst_Message& m : Box(MOD_Object(1)))
      if (m.i_Id == 2 && m.i_Type == 234) out.push_back(m.i_Value);
    return out;
  }
};

// Button 7 enters the look view only while the movement stick stays inside
// 0.3; in the look view button 7 leaves it with message 2/234 value 1, and
// without a zone view (mode 3) it goes back to the normal view the same way.
TEST_F(CameraUpdate, LookViewByButton7) {
  const struct {
    float stick;
    i32 viewBefore, viewAfter, kind;
    std::vector<i32> ended;
  } cases[] = {{0.3f, 0, 0, -1, {}}, {0.29f, 0, 1, 0, {}}, {0.0f, 2, 1, 4, {}}, {0.0f, 1, 0, 3, {1}},
               {0.0f, 3, 0, 3, {1}}, {-0.3f, 0, 0, -1, {}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.stick) + " view " + std::to_string(c.viewBefore));
    // A negative push is given forward (y), a positive one sideways (x).
    SetStick(offsetof(Global_tdst_Vars, mv_Stick), 0, c.stick < 0.0f ? V{0, -c.stick, 0} : V{c.stick, 0, 0});
    C()->mi_ViewMode = c.viewBefore;
    C()->mi_TargetKind = -1;
    C()->mi_ShotRequested = 0;
    C()->mf_AltViewTime = 0.0f;
    C()->mi_ZoneChanged = 0;
    InstanceOf(camera_)->apst_Tracks[2] = Function(CAM_C_KeyZoneReference);
    Box(MOD_Object(1));
    Sights();
    Press(7);
    Update();
    Release(7);
    // Leaving the look view gives the hero back facing the camera's sight.
    const V heroSight = HeroSight();
    const bool handedBack = !c.ended.empty();
    EXPECT_NEAR(heroSight.x, handedBack ? 0.0f : 1.0f, 1e-5f);
    EXPECT_NEAR(heroSight.y, handedBack ? -1.0f : 0.0f, 1e-5f);
    EXPECT_EQ(C()->mi_ViewMode, c.viewAfter);
    EXPECT_EQ(C()->mi_TargetKind, c.kind);
    EXPECT_EQ(C()->mi_ShotRequested, c.kind >= 0 ? 1 : 0);
    EXPECT_EQ(CameraTrack(2), Function(c.kind >= 0 ? CAM_C_KeyShot : CAM_C_KeyZoneReference));
    EXPECT_EQ(ViewEnded(), c.ended);
  }
}

// Button 7 opens the look view only for a hero free for it: his pad on, none
// of behaviours 4, 5, 18, 19, 21 and none of states 1033, 1074, 1101.
TEST_F(CameraUpdate, Button7NeedsAFreeHero) {
  const struct {
    i32 input, behaviour, state, view;
  } cases[] = {{1, 3, 301, 1},  {0, 3, 301, 0},  {1, 4, 401, 0},  {1, 5, 501, 0},  {1, 18, 301, 0},
               {1, 19, 301, 0}, {1, 21, 301, 0}, {1, 10, 1033, 0}, {1, 10, 1074, 0}, {1, 10, 1101, 0},
               {1, 10, 1102, 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.input << " " << c.behaviour << " " << c.state);
    Hero()->b_InputEnabled = c.input;
    Hero()->i_Behaviour = c.behaviour;
    Hero()->i_SubState = c.state;
    C()->mi_ViewMode = 0;
    C()->mi_TargetKind = -1;
    C()->mi_ZoneChanged = 0;
    InstanceOf(camera_)->apst_Tracks[2] = Function(CAM_C_KeyZoneReference);
    Press(7);
    Update();
    Release(7);
    EXPECT_EQ(C()->mi_ViewMode, c.view);
  }
}

// Button 10 asks for the recentring shot; from the look view it ends that
// view (kind 3), from the alternative view it ends that one (kind 2).
TEST_F(CameraUpdate, RecentringShot) {
  const struct {
    i32 view, heroMode, kind;
    size_t ended;
  } cases[] = {{0, 0, 16, 0}, {1, 0, 3, 1}, {2, 0, 2, 1}, {2, 7, 16, 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.view * 10 + c.heroMode);
    HeroVar(1208, c.heroMode);
    C()->mi_ShotKeepsHero = 0;
    C()->mi_ViewMode = c.view;
    C()->mi_TargetKind = -1;
    C()->mf_AltViewTime = 5.0f;
    InstanceOf(camera_)->apst_Tracks[2] = Function(CAM_C_KeyZoneReference);
    Box(MOD_Object(1));
    Press(10);
    Update();
    Release(10);
    EXPECT_EQ(C()->mi_TargetKind, c.kind);
    EXPECT_EQ(C()->mi_ViewMode, 0);
    EXPECT_EQ(C()->mi_ShotKeepsHero, 1);
    EXPECT_EQ(ViewEnded().size(), c.ended);
    EXPECT_EQ(CameraTrack(2), Function(CAM_C_KeyShot));
  }
}

// The camera enters combat with targets in one of the hero's fight states,
// unless his variable 108 is clear, the view is the look view or the combat
// zone blocks the entry.
TEST_F(CameraUpdate, ShouldEnterCombat) {
  const struct {
    i32 var108, targets, state, view, blocked, want;
  } cases[] = {{1, 1, 1110, 0, 0, 1}, {1, 1, 1502, 0, 0, 1}, {1, 1, 1000, 0, 0, 0}, {0, 1, 1110, 0, 0, 0},
               {1, 0, 1110, 0, 0, 0}, {1, 1, 1110, 1, 0, 0}, {1, 1, 1110, 0, 1, 0}, {1, 1, 1114, 0, 0, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.state * 100 + c.var108 * 10 + c.view);
    HeroVar(108, c.var108);
    HeroVar(1204, c.state);
    C()->mi_TargetCount = c.targets;
    C()->mi_ViewMode = c.view;
    Z(0)->mi_IsCombatZone = c.blocked;
    Z(0)->mi_BlockCombatEntry = c.blocked;
    i32 out = -1;
    CAM_Main_ShouldEnterCombat(camera_, &out);
    EXPECT_EQ(out, c.want);
  }
  InstanceOf(camera_)->apst_Tracks[2] = Function(CAM_C_KeyZoneStandard);
  i32 out = -1;
  CAM_Main_ShouldEnterCombat(camera_, &out);
  EXPECT_EQ(out, 0);
}

// A camera that crossed a wall flips its side and asks for shot 7, or 16
// while the hero is in states 1093-1095.
TEST_F(CameraUpdate, WallCrossedFlipsTheSide) {
  const struct {
    i32 state, kind;
  } cases[] = {{0, 7}, {1094, 16}, {1092, 7}, {1095, 16}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.state);
    HeroVar(1204, c.state);
    C()->mi_WallCrossed = 1;
    C()->mi_SideFlipped = 0;
    C()->mi_TargetKind = -1;
    C()->mi_ShotFlag = 0;
    InstanceOf(camera_)->apst_Tracks[2] = Function(CAM_C_KeyZoneReference);
    Update();
    EXPECT_EQ(C()->mi_WallCrossed, 0);
    EXPECT_EQ(C()->mi_SideFlipped, 1);
    EXPECT_EQ(C()->mi_TargetKind, c.kind);
    EXPECT_EQ(C()->mi_ShotFlag, 1);
    EXPECT_EQ(CameraTrack(2), Function(CAM_C_KeyShot));
  }
}

// A zone without a behaviour on track 2 gets its mode applied again.
TEST_F(CameraUpdate, EmptyTrackGetsTheModeAgain) {
  InstanceOf(camera_)->apst_Tracks[2] = nullptr;
  C()->mi_CurrentMode = 1;
  C()->mi_RequestedMode = 1;
  Update();
  EXPECT_EQ(C()->mi_CurrentMode, 1);
  EXPECT_EQ(CameraTrack(2), Function(CAM_C_KeyZoneStandard));
  C()->mv_CutPosition = V{1, 2, 3};
  Move(camera_, {4, 0, 3});
  Update();
  EXPECT_EQ(C()->mv_MoveSinceCut.x, 3.0f);
  EXPECT_EQ(C()->mv_MoveSinceCut.y, 2.0f);
}

// Without a current zone the view mode turns 3 once and track 2 follows
// without zone.
TEST_F(CameraUpdate, NoZoneFollowsOnce) {
  C()->mo_CurrentZone.ul_Word = 0;
  Update();
  EXPECT_EQ(C()->mi_ViewMode, 3);
  EXPECT_EQ(C()->mi_NoZoneFollowReset, 1);
  EXPECT_EQ(CameraTrack(2), Function(CAM_C_KeyFollowNoZone));
  C()->mi_NoZoneFollowReset = 0;
  InstanceOf(camera_)->apst_Tracks[2] = Function(CAM_C_KeyZoneReference);
  Update();
  EXPECT_EQ(C()->mi_NoZoneFollowReset, 0);
  EXPECT_EQ(CameraTrack(2), Function(CAM_C_KeyZoneReference));
}

// A look-at request without targets asks for shot 9 from a point beside the
// requested one; with targets it is dropped.
TEST_F(CameraUpdate, LookAtRequest) {
  Move(heroObject_, {0, 0, 0});
  OBJ_tdst_GameObject* enemy = InWorld({1, 0, 0});
  for (i32 targets : {1, 0}) {
    SCOPED_TRACE(targets);
    EnemyList(targets ? std::vector<OBJ_tdst_GameObject*>{enemy} : std::vector<OBJ_tdst_GameObject*>{});
    C()->mi_LookAtRequest = 1;
    C()->mv_LookAtDirection = V{0, 1, 0};
    C()->mv_LookAtPosition = V{0, 20, 0};
    C()->mi_TargetKind = -1;
    Update();
    EXPECT_EQ(C()->mi_LookAtRequest, 0);
    EXPECT_EQ(C()->mi_TargetKind, targets ? -1 : 9);
    if (!targets) {
      EXPECT_NEAR(C()->mv_PoseOrigin.z, 0.75f, 1e-6f);
      EXPECT_EQ(CameraTrack(2), Function(CAM_C_KeyShot));
      EXPECT_EQ(std::abs(C()->mv_TurnAxis.z), 30.0f);
    }
  }
}

// The alternative view ends after more than 10 s without input (13 back in
// a standard zone), on a zone change or when asked; at 10.0 s it stays.
TEST_F(CameraUpdate, AlternativeViewEnds) {
  const struct {
    float time;
    i32 zoneChanged, request, type;
    i32 view, kind;
  } cases[] = {{10.0f, 0, 0, 2, 2, -1}, {10.01f, 0, 0, 2, 0, 13}, {1.0f, 1, 0, 4, 0, 2}, {1.0f, 0, 2, 2, 0, 13}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.time);
    Z(0)->mi_ZoneType = c.type;
    C()->mi_ViewMode = 2;
    C()->mf_AltViewTime = c.time;
    C()->mi_ZoneChanged = c.zoneChanged;
    C()->mi_AltViewRequest = c.request;
    C()->mi_TargetKind = -1;
    Box(MOD_Object(1));
    Update();
    EXPECT_EQ(C()->mi_ViewMode, c.view);
    EXPECT_EQ(C()->mi_TargetKind, c.kind);
    EXPECT_EQ(ViewEnded().size(), c.kind >= 0 ? 1u : 0u);
    if (c.kind >= 0) EXPECT_EQ(C()->mf_AltViewTime, 0.0f);
  }
}

// The slow-motion requests of the game state: flag 160 in hero mode 5 asks
// for 10 s (factor 0 = the default); request A with flag 24 asks for 5 s at
// 0.25 and clears the flag; during a slow motion flag 160 out of mode 5
// ends it.
TEST_F(CameraUpdate, SlowMotionRequests) {
  const struct {
    const char* what;
    i32 flag160, mode, var72, requestA, flag24, unlocked;
    i32 id;
    float duration, factor;
    i32 flag160After, flag24After;
  } cases[] = {
      {"160 in mode 5", 1, 5, 0, 0, 0, 1, 117, 10.0f, 0.0f, 1, 0},
      {"160 with variable 72", 1, 5, 1, 0, 0, 1, 0, 0, 0, 1, 0},
      {"160 during a slow motion", 1, 3, 0, 0, 0, 0, 118, 0, 0, 0, 0},
      {"request A", 0, 5, 0, 1, 1, 1, 117, 5.0f, 0.25f, 0, 0},
      {"request A during a slow motion", 0, 5, 0, 1, 1, 0, 0, 0, 0, 0, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    GameState(160, c.flag160);
    GameState(24, c.flag24);
    HeroVar(1208, c.mode);
    HeroVar(72, c.var72);
    C()->mi_RequestA = c.requestA;
    C()->mi_TimeFactorUnlocked = c.unlocked;
    Box(camera_);
    i32 out = -1;
    CAM_Main_CheckSlowMotionRequests(camera_, &out);
    const std::vector<AI_tdst_Message> got = Box(camera_);
    ASSERT_EQ(got.size(), c.id ? 1u : 0u);
    if (c.id) {
      EXPECT_EQ(got[0].i_Id, c.id);
      EXPECT_EQ(got[0].f_Float1, c.duration);
      EXPECT_EQ(got[0].f_Float2, c.factor);
    }
    EXPECT_EQ(GameState(160), c.flag160After);
    EXPECT_EQ(GameState(24), c.flag24After);
    EXPECT_EQ(C()->mi_RequestA, 0);
  }
  // Nothing asked for: the answer is 0 whatever the caller held.
  GameState(160, 0);
  GameState(24, 0);
  GameState(248, 0);
  C()->mi_RequestA = C()->mi_RequestB = 0;
  C()->mi_TimeFactorUnlocked = 1;
  i32 out = -1;
  CAM_Main_CheckSlowMotionRequests(camera_, &out);
  EXPECT_EQ(out, 0);
}

// Only pad 0 reads buttons here: with the debug flag clear or set, button
// 6 of pad 1 never switches to the free debug camera.
TEST_F(CameraUpdate, DebugPadNeedsPad1) {
  for (i32 debug : {0, 1}) {
    GameState(216, debug);
    Update();
    EXPECT_EQ(C()->mi_PadIndex, 0);
    EXPECT_NE(CameraTrack(2), Function(CAM_C_KeyFreeDebugCamera));
  }
}

// A pad index from data outside 0-1 reads a still stick.
TEST_F(CameraUpdate, PadOutsideTheTwoReadsAStillStick) {
  for (i32 pad : {0, 1}) SetStick(offsetof(Global_tdst_Vars, mv_Stick), pad, V{0.9f, 0, 0});
  for (i32 pad : {2, -1, 0}) {
    SCOPED_TRACE(pad);
    C()->mi_PadIndex = pad;
    C()->mi_ViewMode = 0;
    C()->mi_TargetKind = -1;
    InstanceOf(camera_)->apst_Tracks[2] = Function(CAM_C_KeyZoneReference);
    Press(7);
    Update();
    Release(7);
    EXPECT_EQ(C()->mi_ViewMode, pad == 0 ? 0 : 1);
  }
}

// The history flag rebuilds the zone state and hands track 2 to the
// arbitration; nothing else runs that frame.
TEST_F(CameraUpdate, HistoryRebuildsTheZoneState) {
  C()->mi_UseZoneHistory = 1;
  C()->mi_ViewMode = 1;
  C()->mo_ActiveZones[3].Set(zones_[2]);
  Update();
  EXPECT_EQ(C()->mi_HeroHidden, 1);
  EXPECT_EQ(C()->mi_ViewMode, 0);
  EXPECT_EQ(C()->mo_CurrentZone.Get(), nullptr);
  EXPECT_EQ(C()->mo_ActiveZones[3].Get(), nullptr);
  EXPECT_EQ(CameraTrack(2), Function(CAM_C_KeyZoneArbitration));
  EXPECT_TRUE(calls_.Named("fnv_UpdateTargetList").empty());
}

// In a free-camera zone, with a wall, floor or ceiling report, a view from
// the hero's head blocked by a wall adds the real frame time to the blocked
// time; from 0 on the camera flips its side. A clear view or no report
// clears the blocked time.
TEST_F(CameraUpdate, TheBlockedFreeCameraCountsRealTime) {
  Z(0)->mi_ZoneType = CAM_C_ZoneFreeCamera;
  C()->mv_HeroPoint = V{0, 0, 0};
  OBJ_tdst_GameObject* wall = modtest::HeroWorld::Box(V{-20, 4, -20}, V{20, 4.5f, 20});
  const struct {
    const char* what;
    bool blocked;
    u32 report;
    float factor, before, after;
    i32 out;
  } cases[] = {
      {"blocked, the time still below 0", true, 128, 1.0f, -0.15f, -0.05f, 0},
      {"blocked from 0", true, 128, 1.0f, 0.0f, 0.1f, 1},
      {"blocked under slow motion", true, 64, 0.25f, 0.2f, 0.3f, 1},
      {"clear", false, 0x100000, 1.0f, 0.3f, 0.0f, 0},
      {"no report", true, 0, 1.0f, 0.3f, 0.0f, 0},
  };
  // A wall just before the head on the camera's side: the ray starts 0.1
  // toward the camera (1.0 in the hero's state 1091), so it meets the wall
  // only in the other states.
  OBJ_tdst_GameObject* near = modtest::HeroWorld::Box(V{-20, 0.3f, -20}, V{20, 0.5f, 20});
  for (i32 state : {0, 1091}) {
    SCOPED_TRACE(state);
    HeroVar(1204, state);
    Move(camera_, {0, 3, 1.5f});
    World()->l_NbReports = 1;
    World()->dst_Reports[0] = COL_tdst_Report{};
    World()->dst_Reports[0].pst_A = camera_;
    World()->dst_Reports[0].ul_Flags = 128;
    C()->mf_BlockedTime = 0.0f;
    i32 out = -1;
    CAM_Main_CheckBlockedFreecam(camera_, &out);
    EXPECT_EQ(out, state == 0 ? 1 : 0);
  }
  HeroVar(1204, 0);
  Remove(near);
  // The ray starts from the hero point raised 1.5, or 2.5 during his
  // actions 149-177: a ledge between the two heights is met only from 2.5.
  OBJ_tdst_GameObject* ledge = modtest::HeroWorld::Box(V{-20, 1.0f, 1.9f}, V{20, 1.2f, 2.45f});
  Move(camera_, {0, 3, 2.1f});
  for (i32 action : {148, 149, 177, 178}) {
    SCOPED_TRACE(action);
    C()->mi_HeroAction = action;
    World()->l_NbReports = 1;
    C()->mf_BlockedTime = 0.0f;
    i32 out = -1;
    CAM_Main_CheckBlockedFreecam(camera_, &out);
    EXPECT_EQ(out, action >= 149 && action <= 177 ? 1 : 0);
  }
  C()->mi_HeroAction = 0;
  Remove(ledge);
  TIM_gf_TimeFactor = 1.0f;
  ENG_gf_FrameTime = 0.1f;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    OBJ_tdst_GameObject* camera = camera_;
    Move(camera_, {0, c.blocked ? 9.0f : 3.0f, 1.5f});
    World()->l_NbReports = 0;
    if (c.report) {
      COL_tdst_Report& r = World()->dst_Reports[World()->l_NbReports++];
      r = COL_tdst_Report{};
      r.pst_A = camera;
      r.ul_Flags = c.report;
    }
    TIM_gf_TimeFactor = c.factor;
    ENG_gf_FrameTime = 0.1f * c.factor;
    C()->mf_BlockedTime = c.before;
    C()->mi_SideFlipped = 0;
    i32 out = -1;
    CAM_Main_CheckBlockedFreecam(camera_, &out);
    EXPECT_NEAR(C()->mf_BlockedTime, c.after, 1e-6f);
    EXPECT_EQ(out, c.out);
    EXPECT_EQ(C()->mi_SideFlipped, c.out);
  }
  World()->l_NbReports = 0;
  Remove(wall);
}

// Buttons 0, 2, 4 and 5 of pad 0 skip; 1 and 3 only while the hero's
// variable 108 is 1; the others never.
TEST_F(CameraUpdate, SkipButtons) {
  const struct {
    i32 button, var108, skip;
  } cases[] = {{0, 0, 1}, {2, 0, 1}, {4, 0, 1}, {5, 0, 1}, {1, 0, 0}, {3, 0, 0},
               {1, 1, 1}, {3, 1, 1}, {3, 2, 0}, {6, 1, 0}, {7, 1, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.button) + " " + std::to_string(c.var108));
    HeroVar(108, c.var108);
    Press(c.button);
    i32 out = -1;
    CAM_Main_IsSkipPressed(camera_, &out);
    Release(c.button);
    EXPECT_EQ(out, c.skip);
  }
}

// The hero counts as moving (and button 7 opens no look view) once he is
// more than 0.1 from where the update saw him last (counted in space, not
// per axis), unless the zone puts the camera on him or he is in state 1092.
TEST_F(CameraUpdate, AHeroMovingMoreThanATenthKeepsTheLookViewShut) {
  const struct {
    V moved;
    i32 onActor, state, view;
  } cases[] = {{{0.1f, 0, 0}, 0, 0, 1},     {{0.11f, 0, 0}, 0, 0, 0},   {{0, 0, 0.11f}, 0, 0, 0},
               {{0.08f, 0.08f, 0}, 0, 0, 0}, {{0.05f, 0, 0.05f}, 0, 0, 1}, {{0.5f, 0, 0}, 1, 0, 1},
               {{0.5f, 0, 0}, 0, 1092, 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.moved.x << " " << c.moved.y << " " << c.moved.z << " " << c.onActor << " "
                                    << c.state);
    Z(0)->mi_CameraOnActor = c.onActor;
    HeroVar(1204, c.state);
    Move(heroObject_, c.moved);
    C()->mv_LastHeroPosition = V{0, 0, 0};
    C()->mi_ViewMode = 0;
    C()->mi_ZoneChanged = 0;
    InstanceOf(camera_)->apst_Tracks[2] = Function(CAM_C_KeyZoneReference);
    Press(7);
    Update();
    Release(7);
    EXPECT_EQ(C()->mi_ViewMode, c.view);
  }
  // A frame that ends normally keeps where the hero was.
  Move(heroObject_, {2, 3, 4});
  C()->mv_LastHeroPosition = V{0, 0, 0};
  Update();
  EXPECT_EQ(C()->mv_LastHeroPosition.x, 2.0f);
  EXPECT_EQ(C()->mv_LastHeroPosition.y, 3.0f);
  EXPECT_EQ(C()->mv_LastHeroPosition.z, 4.0f);
}

// Button 6 in the alternative view (or without a zone view) goes back to
// the normal view through the shot: kind 13 from a standard zone, 2 from
// others, 16 (keeping the hero) in the hero's state 1093.
TEST_F(CameraUpdate, Button6LeavesTheAlternativeView) {
  const struct {
    i32 view, type, state, kind;
  } cases[] = {{2, 2, 0, 13}, {3, 4, 0, 2}, {2, 4, 1093, 16}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.view) + " " + std::to_string(c.type) + " " + std::to_string(c.state));
    Z(0)->mi_ZoneType = c.type;
    HeroVar(1204, c.state);
    C()->mi_ViewMode = c.view;
    C()->mf_AltViewTime = 0.0f;
    C()->mi_ZoneChanged = 0;
    C()->mi_AltViewRequest = 0;
    C()->mi_TargetKind = -1;
    C()->mi_ShotRequested = 0;
    InstanceOf(camera_)->apst_Tracks[2] = Function(CAM_C_KeyZoneReference);
    Press(6);
    Update();
    Release(6);
    EXPECT_EQ(C()->mi_ViewMode, 0);
    EXPECT_EQ(C()->mi_TargetKind, c.kind);
    EXPECT_EQ(C()->mi_ShotRequested, 1);
    EXPECT_EQ(CameraTrack(2), Function(CAM_C_KeyShot));
  }
}

// The camera's detection zones are on only in zone mode, outside hero mode
// 1, without shot 9's block, in a free-camera zone or a standard zone whose
// camera collides; off otherwise.
TEST_F(CameraUpdate, DetectionZonesOnlyWhereTheCameraCollides) {
  COL_tdst_ZoneSet* zones = GiveCameraZones();
  const struct {
    const char* what;
    i32 mode, heroMode, blocked, type, collides;
    bool on;
  } cases[] = {
      {"free-camera zone", 1, 0, 0, 4, 0, true},
      {"standard zone, colliding", 1, 0, 0, 2, 1, true},
      {"standard zone, not colliding", 1, 0, 0, 2, 0, false},
      {"reference zone, colliding", 1, 0, 0, 3, 1, false},
      {"not zone mode", 2, 0, 0, 4, 0, false},
      {"hero mode 1", 1, 1, 0, 4, 0, false},
      {"shot 9's block", 1, 0, 1, 4, 0, false},
      {"shot 9's block, not zone mode", 2, 0, 1, 4, 0, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    C()->mi_CurrentMode = C()->mi_RequestedMode = c.mode;
    HeroVar(1208, c.heroMode);
    C()->mi_ShotVar832 = c.blocked;
    Z(0)->mi_ZoneType = c.type;
    Z(0)->mi_CameraCollides = c.collides;
    zones->uw_ActivationMask = c.on ? 0 : 0xffff;
    InstanceOf(camera_)->apst_Tracks[2] = Function(CAM_C_KeyZoneReference);
    Update();
    EXPECT_EQ(zones->uw_ActivationMask != 0, c.on);
  }
}

}  // namespace

}  // namespace camera_update_test
