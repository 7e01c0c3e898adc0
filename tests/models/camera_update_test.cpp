// The camera's per-frame update: the camera buttons turned into views, the
// fall-back without a zone, look-at requests, the end of the alternative
// view, the slow-motion requests and the blocked free camera.
#include "ai/library/ai_msg.h"
#include "camera_frame_world.h"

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
    calls_.Answer("Tarvek_CanEnterLookView", 1);
    OBJ_gpst_MainActor = heroObject_;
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
// 0.3; in the look view button 7 leaves it with message 2/234 value 1.
TEST_F(CameraUpdate, LookViewByButton7) {
  const struct {
    float stick;
    i32 viewBefore, viewAfter, kind;
    std::vector<i32> ended;
  } cases[] = {{0.3f, 0, 0, -1, {}}, {0.29f, 0, 1, 0, {}}, {0.0f, 2, 1, 4, {}}, {0.0f, 1, 0, 3, {1}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.stick) + " view " + std::to_string(c.viewBefore));
    SetStick(offsetof(Global_tdst_Vars, mv_Stick), 0, V{c.stick, 0, 0});
    C()->mi_ViewMode = c.viewBefore;
    C()->mi_TargetKind = -1;
    C()->mi_ShotRequested = 0;
    C()->mf_AltViewTime = 0.0f;
    C()->mi_ZoneChanged = 0;
    InstanceOf(camera_)->apst_Tracks[2] = Function(CAM_C_KeyZoneReference);
    Box(MOD_Object(1));
    Press(7);
    Update();
    Release(7);
    EXPECT_EQ(C()->mi_ViewMode, c.viewAfter);
    EXPECT_EQ(C()->mi_TargetKind, c.kind);
    EXPECT_EQ(C()->mi_ShotRequested, c.kind >= 0 ? 1 : 0);
    EXPECT_EQ(CameraTrack(2), Function(c.kind >= 0 ? CAM_C_KeyShot : CAM_C_KeyZoneReference));
    EXPECT_EQ(ViewEnded(), c.ended);
  }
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
  for (i32 targets : {1, 0}) {
    SCOPED_TRACE(targets);
    C()->mi_TargetCount = targets;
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

}  // namespace

}  // namespace camera_update_test
