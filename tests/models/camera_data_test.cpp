// The main camera's variables and link rows, its set-up and start, the hero
// visibility and field-of-view step, the debug routines and the small
// procedures that read or write its variables.
#include <cmath>
#include <limits>

#include "ai/library/ai_control.h"
#include "ai/library/ai_obj.h"
#include "ai/library/ai_world.h"
#include "gfx/gdi/gdi.h"
#include "camera_world.h"

namespace camera_data_test {

namespace {

using camtest::V;
using Strings = std::vector<std::string>;

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

class CameraData : public camtest::CameraWorld {};

// The layout binds to a variables file made from it, and the game's table
// holds the camera's built routines under their keys in rows 728-750.
TEST_F(CameraData, LayoutAndLinkRows) {
  ASSERT_NE(C(), nullptr);
  const struct {
    i32 row;
    u32 key;
    AI_tdpfnNative native;
  } rows[] = {{728, 0xb60024ddu, MOD_Native<CAM_Main_DebugCheck>},
              {729, 0xb60024e0u, MOD_Native<CAM_Main_OnMessage>},
              {730, 0xb60024dfu, MOD_Native<CAM_Main_StopBehaviour>},
              {733, 0x33004aa4u, MOD_Native<CAM_Main_DebugTrace>},
              {734, 0x5500004eu, MOD_Native<CAM_Main_HeroVisibilityAndFov>},
              {735, 0x3200043du, MOD_Native<CAM_Main_Start>},
              {736, 0x3200043eu, MOD_Native<CAM_Main_Init>}};
  ASSERT_EQ(MOD_gi_NbCameraLinks, 7);
  for (i32 i = 0; i < MOD_gi_NbCameraLinks; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(MOD_gast_CameraLinks[i].i_Row, rows[i].row);
    EXPECT_EQ(MOD_gast_CameraLinks[i].ul_Key, rows[i].key);
    EXPECT_EQ(MOD_gast_CameraLinks[i].pfn_Native, rows[i].native);
    EXPECT_FALSE(MOD_gast_CameraLinks[i].b_Provisional);
  }
}

// Set-up: the box on, priority 35, the zone lists and the current zone
// cleared, the ray cache reset, the sights taken from the camera, mode 0,
// the times at 0, the action-shot level of the game state, then track 0 to
// the message reader.
TEST_F(CameraData, InitSetsTheCameraUp) {
  OBJ_tdst_GameObject* zone = Loose();
  for (i32 i = 0; i < CAM_C_NbActiveZones; ++i) C()->mo_ActiveZones[i].Set(zone);
  for (i32 i = 0; i < CAM_C_NbZoneHistory; ++i) C()->mo_ZoneHistory[i].Set(zone);
  C()->mo_CurrentZone.Set(zone);
  C()->mi_CurrentMode = 2;
  C()->mf_BlendStartTime = 4.0f;
  C()->mf_ZoneEnterTime = 5.0f;
  MOD_SetInt(gameState_->pst_Behaviour->pst_AIInstance->pc_VarsBuffer.get(), 284, 3);
  const V sight{0, 1, 0};
  AI_EvalFunc_OBJSetSight_C(camera_, &sight);
  V expected;
  AI_EvalFunc_OBJGetSight_C(camera_, &expected);
  OBJ_ChangeIdentityFlags(camera_, camera_->ul_IdentityFlags & ~OBJ_C_IdentityFlag_Msg, 0xFFFFFFFFu);
  SetTrack(0, CAM_C_KeyInit);
  Step();
  for (i32 i = 0; i < CAM_C_NbActiveZones; ++i) EXPECT_EQ(C()->mo_ActiveZones[i].ul_Word, 0u);
  for (i32 i = 0; i < CAM_C_NbZoneHistory; ++i) EXPECT_EQ(C()->mo_ZoneHistory[i].ul_Word, 0u);
  EXPECT_EQ(C()->mo_CurrentZone.ul_Word, 0u);
  EXPECT_EQ(C()->mi_FreeReset, 1);
  EXPECT_EQ(C()->mi_CurrentMode, 0);
  EXPECT_EQ(C()->mf_BlendStartTime, 0.0f);
  EXPECT_EQ(C()->mf_ZoneEnterTime, 0.0f);
  for (const V* v : {&C()->mv_InitialSight, &C()->mv_InitialSightCopy, &C()->mv_ViewDirection}) {
    EXPECT_FLOAT_EQ(v->x, expected.x);
    EXPECT_FLOAT_EQ(v->y, expected.y);
    EXPECT_FLOAT_EQ(v->z, expected.z);
  }
  EXPECT_NE(camera_->ul_IdentityFlags & OBJ_C_IdentityFlag_Msg, 0u);
  EXPECT_EQ(camera_->pst_Behaviour->uc_AIPriority, 35);
  EXPECT_EQ(calls_.calls, (Strings{"CAM_Main_ResetRayCache " + W(camera_), "CAM_Main_SetActionShotLevel " + W(camera_) + " 3"}));
  EXPECT_EQ(Track(0), Function(CAM_C_KeyOnMessage));
}

// Start: message 110 to itself, the start field of view (a non-finite one
// is not set), view 0 follows the camera.
TEST_F(CameraData, StartTakesViewZeroAndTellsItself) {
  for (float fov : {0.9f, kNaN}) {
    SCOPED_TRACE(fov);
    AI_EvalFunc_CAMSetFieldOfView_C(0, 0.5f);
    C()->mf_StartFov = fov;
    AI_EvalFunc_CAMSetViewObject_C(nullptr, 0);
    EXPECT_EQ(Run(CAM_Main_Start), MOD_C_Done);
    EXPECT_FLOAT_EQ(AI_EvalFunc_CAMGetFieldOfView_C(0), std::isfinite(fov) ? fov : 0.5f);
    EXPECT_EQ(AI_EvalFunc_CAMGetViewObject_C(0), camera_);
    const std::vector<AI_tdst_Message> box = Box(camera_);
    ASSERT_EQ(box.size(), 1u);
    EXPECT_EQ(box[0].i_Id, 110);
    EXPECT_EQ(box[0].i_Type, 0);
  }
}

// The hero is hidden within 0.2 m of his raised head; the field of view
// blends toward the target with the real frame time and is set on view 0.
TEST_F(CameraData, HeroVisibilityAndFieldOfViewBlend) {
  const struct {
    const char* what;
    V camera;
    float blended, target, blend, factor;
    const char* shown;
    float blendAfter, fovAfter;
  } cases[] = {
      {"far, blending", {0, 0, 0}, 1.0f, 2.0f, 0.5f, 1.0f, "1", 0.52f, 1.52f},
      {"slow motion doubles the step", {0, 0, 0}, 1.0f, 2.0f, 0.5f, 0.5f, "1", 0.54f, 1.54f},
      {"blend capped at 1", {0, 0, 0}, 1.0f, 2.0f, 0.99f, 1.0f, "1", 1.0f, 2.0f},
      {"at the head", {0, 0, 1.6f}, 1.0f, 1.0f, 0.7f, 1.0f, "0", 0.0f, 1.0f},
      {"just beyond 0.2", {0, 0.21f, 1.5f}, 1.0f, 1.0f, 0.0f, 1.0f, "1", 0.0f, 1.0f},
      {"just within 0.2", {0, 0.19f, 1.5f}, 1.0f, 1.0f, 0.0f, 1.0f, "0", 0.0f, 1.0f},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    calls_.Clear();
    AI_EvalFunc_OBJSetPosition_C(camera_, &c.camera);
    const V origin{0, 0, 0};
    AI_EvalFunc_OBJSetPosition_C(heroObject_, &origin);
    C()->mi_UseZoneHistory = 0;
    C()->mf_BlendedFov = c.blended;
    C()->mf_TargetFov = c.target;
    C()->mf_FovBlend = c.blend;
    TIM_gf_TimeFactor = c.factor;
    ENG_gf_FrameTime = 0.02f;
    EXPECT_EQ(Run(CAM_Main_HeroVisibilityAndFov), MOD_C_Done);
    EXPECT_EQ(C()->mi_UseZoneHistory, 1);
    EXPECT_EQ(calls_.calls, Strings{"CAM_Main_ShowHeroEntourage " + W(camera_) + " " + c.shown});
    EXPECT_NEAR(C()->mf_FovBlend, c.blendAfter, 1e-5);
    EXPECT_NEAR(C()->mf_BlendedFov, c.fovAfter, 1e-5);
    EXPECT_NEAR(AI_EvalFunc_CAMGetFieldOfView_C(0), c.fovAfter, 1e-5);
  }
}

// The debug check writes its report once, only when asked; stopping the
// behaviour stops tracks 2 and 3 and leaves the others.
TEST_F(CameraData, DebugCheckReportsOnceAndStopStopsTwoTracks) {
  const struct {
    i32 check, reported, after;
  } cases[] = {{1, 0, 1}, {0, 0, 0}, {1, 1, 1}};
  for (const auto& c : cases) {
    C()->mi_DebugCheck = c.check;
    C()->mi_Reported = c.reported;
    C()->mi_DebugFrustum = 1;
    EXPECT_EQ(Run(CAM_Main_DebugCheck), MOD_C_Done);
    EXPECT_EQ(C()->mi_Reported, c.after);
    i32 out = -1;
    CAM_Main_HasReported(camera_, &out);
    EXPECT_EQ(out, c.after);
  }
  EXPECT_EQ(Run(CAM_Main_DebugTrace), MOD_C_Done);
  for (i32 t = 0; t < 4; ++t) SetTrack(t, CAM_C_KeyShot);
  EXPECT_EQ(Run(CAM_Main_StopBehaviour), MOD_C_Done);
  EXPECT_EQ(Track(0), Function(CAM_C_KeyShot));
  EXPECT_EQ(Track(1), Function(CAM_C_KeyShot));
  EXPECT_EQ(Track(2), nullptr);
  EXPECT_EQ(Track(3), nullptr);
}

// The zone and target queries count set entries, codes resolved.
TEST_F(CameraData, ZoneAndTargetQueries) {
  OBJ_tdst_GameObject* zone = Loose();
  OBJ_tdst_GameObject* enemy = Loose();
  OBJ_gpst_MainActor = enemy;
  const struct {
    const char* what;
    std::vector<std::pair<i32, u32>> zones;
    i32 count;
  } cases[] = {
      {"none", {}, 0},
      {"last slot", {{7, plat::PtrToWord(zone)}}, 1},
      {"first and code 1", {{0, plat::PtrToWord(zone)}, {3, 1}}, 2},
      {"code 2 without a companion", {{4, 2}}, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    for (i32 i = 0; i < CAM_C_NbActiveZones; ++i) C()->mo_ActiveZones[i].ul_Word = 0;
    for (const auto& [slot, word] : c.zones) C()->mo_ActiveZones[slot].ul_Word = word;
    i32 n = -1, any = -1;
    CAM_Main_CountActiveZones(camera_, &n);
    CAM_Main_HasActiveZones(camera_, &any);
    EXPECT_EQ(n, c.count);
    EXPECT_EQ(any, c.count ? 1 : 0);
  }
  i32 out = -1;
  C()->mo_Targets[7].Set(enemy);
  CAM_Main_IsTarget(camera_, &out, enemy);
  EXPECT_EQ(out, 1);
  CAM_Main_IsTarget(camera_, &out, zone);
  EXPECT_EQ(out, 0);
  C()->mo_Targets[7].ul_Word = 1;
  CAM_Main_IsTarget(camera_, &out, enemy);
  EXPECT_EQ(out, 1);
  for (i32 count : {0, 3, -1}) {
    C()->mi_TargetCount = count;
    CAM_Main_HasTargets(camera_, &out);
    EXPECT_EQ(out, count ? 1 : 0);
  }
  OBJ_tdst_GameObject* got = enemy;
  C()->mo_CurrentZone.Set(zone);
  for (i32 mode : {1, 0, 2}) {
    C()->mi_CurrentMode = mode;
    CAM_Main_GetCurrentZoneIfZoneMode(camera_, &got);
    EXPECT_EQ(got, mode == 1 ? zone : nullptr);
  }
}

// The flag procedures and queries.
TEST_F(CameraData, FlagProceduresAndQueries) {
  i32 out = -1;
  for (i32 unlocked : {0, 1}) {
    C()->mi_TimeFactorUnlocked = unlocked;
    CAM_Main_IsTimeFactorLocked(camera_, &out);
    EXPECT_EQ(out, unlocked ? 0 : 1);
  }
  const struct {
    i32 pending, kind, notEight;
  } events[] = {{1, 8, 0}, {0, 8, 1}, {1, 7, 1}, {0, 0, 1}};
  for (const auto& e : events) {
    C()->mi_EventPending = e.pending;
    C()->mi_PendingEvent = e.kind;
    CAM_Main_IsNotEvent8(camera_, &out);
    EXPECT_EQ(out, e.notEight);
  }
  C()->mi_SideFlipped = 0;
  CAM_Main_ToggleSide(camera_);
  EXPECT_EQ(C()->mi_SideFlipped, 1);
  CAM_Main_ToggleSide(camera_);
  EXPECT_EQ(C()->mi_SideFlipped, 0);
  const struct {
    i32 kind, a, b;
  } requests[] = {{0, 1, 0}, {1, 0, 1}, {2, 0, 0}, {-1, 0, 0}};
  for (const auto& r : requests) {
    C()->mi_RequestA = C()->mi_RequestB = 0;
    CAM_Main_SetRequestFlag(camera_, r.kind);
    EXPECT_EQ(C()->mi_RequestA, r.a);
    EXPECT_EQ(C()->mi_RequestB, r.b);
  }
  C()->mf_BlockedTime = 3.0f;
  CAM_Main_ClearBlockedTime(camera_);
  EXPECT_EQ(C()->mf_BlockedTime, 0.0f);
  OBJ_tdst_GameObject* actor = Loose();
  CAM_Main_SetTrackedActor(camera_, actor);
  EXPECT_EQ(C()->mo_TrackedActor.Get(), actor);
  calls_.Clear();
  CAM_Main_SetMainState(camera_, 3);
  EXPECT_EQ(C()->mi_RequestedMode, 3);
  EXPECT_EQ(calls_.calls, Strings{"CAM_Main_ApplyMode " + W(camera_) + " 2"});
  C()->mf_CollisionSizeSetting = 0.75f;
  CAM_Main_ApplyCollisionSize(camera_);
  EXPECT_EQ(C()->mf_CollisionSize, 0.75f);
}

// The real frame time is the frame time without the time factor; a factor
// that is not above 0 leaves the frame time as it is.
TEST_F(CameraData, RealDeltaTimeUndoesTheTimeFactor) {
  const struct {
    float factor, dt;
  } cases[] = {{1.0f, 0.02f}, {0.25f, 0.08f}, {2.0f, 0.01f}, {0.0f, 0.02f}, {-1.0f, 0.02f}, {kNaN, 0.02f}};
  ENG_gf_FrameTime = 0.02f;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.factor);
    TIM_gf_TimeFactor = c.factor;
    float dt = -1.0f;
    CAM_Main_GetRealDeltaTime(camera_, &dt);
    EXPECT_FLOAT_EQ(dt, c.dt);
  }
}

// The display float is written only when it differs.
TEST_F(CameraData, DisplayFloatChanges) {
  GDI_tdst_DisplayData dd{};
  GDI_tdst_DisplayData* saved = GDI_gpst_CurrentDisplayData;
  GDI_gpst_CurrentDisplayData = &dd;
  CAM_Main_SetDisplayFloat(camera_, 2.5f);
  EXPECT_EQ(AI_EvalFunc_WORGetDisplayFloat_C(), 2.5f);
  CAM_Main_SetDisplayFloat(camera_, 0.0f);
  EXPECT_EQ(AI_EvalFunc_WORGetDisplayFloat_C(), 0.0f);
  GDI_gpst_CurrentDisplayData = saved;
}

}  // namespace

}  // namespace camera_data_test
