// The main camera's variables and link rows, its set-up and start, the hero
// visibility and field-of-view step, the debug routines and the small
// procedures that read or write its variables.
#include <cmath>
#include <cstddef>
#include <iterator>
#include <limits>

#include "ai/library/ai_control.h"
#include "ai/library/ai_obj.h"
#include "ai/library/ai_world.h"
#include "gfx/cam/camera.h"
#include "gfx/gdi/gdi.h"
#include "models/camera/camera_world.h"

namespace camera_data_test {

namespace {

using camtest::V;
using Strings = std::vector<std::string>;

// Used twice as bad input: as a start field of view that must not reach the view, and as a time
// factor that must not be divided by. NaN fails every ordered comparison, so a test of the form
// "above 0" rejects it just as it rejects 0 and negative values.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// Adds nothing to the base fixture, it only names the suite. The framework builds a new fixture
// object for each test, so variables set on the camera in one test do not carry into the next.
// Within a test the usual pattern is to write camera variables, run one routine, then read the
// variables or the engine state back. Loops over cases share one fixture object, which is why they
// reset their inputs on each pass.
class CameraData : public camtest::CameraWorld {};

// The layout binds to a variables file made from it, and the game's table
// holds the camera's built routines under their keys in rows 728-750.
TEST_F(CameraData, LayoutAndLinkRows) {
  // Covers the binding: a layout that failed to bind would leave no variable block. The fatal form
  // ends the test here instead of going on to the table.
  ASSERT_NE(C(), nullptr);
  // The expected table, compared with the game's index by index, so the order counts as much as
  // the content. Entry i stands for row 728 + i: index 0 is row 728 and index 22 is row 750. A new
  // routine needs an entry here at its place, and the count below changes with it.
  const struct {
    i32 row;
    u32 key;
    AI_tdpfnNative native;
  } rows[] = {{728, 0xb60024ddu, MOD_Native<CAM_Main_DebugCheck>},
              {729, 0xb60024e0u, MOD_Native<CAM_Main_OnMessage>},
              {730, 0xb60024dfu, MOD_Native<CAM_Main_StopBehaviour>},
              {731, 0xb6002511u, MOD_Native<CAM_Main_FollowNoZone>},
              {732, 0xb6002512u, MOD_Native<CAM_Main_ZoneStandard>},
              {733, 0x33004aa4u, MOD_Native<CAM_Main_DebugTrace>},
              {734, 0x5500004eu, MOD_Native<CAM_Main_HeroVisibilityAndFov>},
              {735, 0x3200043du, MOD_Native<CAM_Main_Start>},
              {736, 0x3200043eu, MOD_Native<CAM_Main_Init>},
              {737, 0x08002787u, MOD_Native<CAM_Main_FreeDebugCamera>},
              {738, 0xb60025bdu, MOD_Native<CAM_Main_CutToZone>},
              {739, 0x08000010u, MOD_Native<CAM_Main_ZoneArbitration>},
              {740, 0x32000eb1u, MOD_Native<CAM_Main_Update>},
              {741, 0x080009c9u, MOD_Native<CAM_Main_ZoneReference>},
              {742, 0x32000451u, MOD_Native<CAM_Main_ScriptedHold>},
              {743, 0x55000018u, MOD_Native<CAM_Main_FreeCamera>},
              {744, 0x5500001au, MOD_Native<CAM_Main_CommonUpdate>},
              {745, 0x5500002du, MOD_Native<CAM_Main_FirstPersonLook>},
              {746, 0x5500003cu, MOD_Native<CAM_Main_DetachListener>},
              {747, 0x5500003eu, MOD_Native<CAM_Main_Combat>},
              {748, 0x55000040u, MOD_Native<CAM_Main_Shot>},
              {749, 0x55000048u, MOD_Native<CAM_Main_FixedView>},
              {750, 0x9000114bu, MOD_Native<CAM_Main_Event>}};
  // Rows 728 to 750 make 750 - 728 + 1 = 23 entries. The check is fatal because the loop runs to
  // the game's count and indexes the local table with it; a larger count would read past its end.
  ASSERT_EQ(MOD_gi_NbCameraLinks, 23);
  for (i32 i = 0; i < MOD_gi_NbCameraLinks; ++i) {
    // The four expectations below do not say which row they are on, so the index is added to their
    // failure messages.
    SCOPED_TRACE(i);
    EXPECT_EQ(MOD_gast_CameraLinks[i].i_Row, rows[i].row);
    EXPECT_EQ(MOD_gast_CameraLinks[i].ul_Key, rows[i].key);
    // Compares function addresses. Two routines swapped between rows fail here even when the row
    // numbers and keys are right.
    EXPECT_EQ(MOD_gast_CameraLinks[i].pfn_Native, rows[i].native);
    // A row still marked provisional fails, even with the right row, key and routine.
    EXPECT_FALSE(MOD_gast_CameraLinks[i].b_Provisional);
  }
}

// Every row of the layout names the struct member at its position, so a
// variables file written from the layout reads back through the struct.
TEST_F(CameraData, LayoutRowsMatchTheVariableBlock) {
  // Expected rows in layout order. The offsets come from the compiler, so moving a member in the
  // struct changes the expectation here while the layout keeps its stored position, and the test
  // reports the mismatch. Several arrays have one row per element, with the byte step written out:
  // 12 for a vector of three floats, 4 for a word. Element 3 of av_ShotDirections is thus at +36
  // and element 19 of mi_RaySlotSurface at 19 * 4 = +76. Arrays such as af_RaySlotTime have a
  // single row at their start.
  const struct {
    // The exact text of the layout row, with the index in brackets for arrays listed by element.
    const char* name;
    // Byte offset from the start of the variable block.
    size_t at;
  } members[] = {
      {"mi_BlendActive", offsetof(CAM_Main_tdst_Vars, mi_BlendActive)},
      {"mf_TargetFov", offsetof(CAM_Main_tdst_Vars, mf_TargetFov)},
      {"mf_AltViewTime", offsetof(CAM_Main_tdst_Vars, mf_AltViewTime)},
      {"mi_NormalObstacleTest", offsetof(CAM_Main_tdst_Vars, mi_NormalObstacleTest)},
      {"mv_LookSight", offsetof(CAM_Main_tdst_Vars, mv_LookSight)},
      {"mf_AimDistance", offsetof(CAM_Main_tdst_Vars, mf_AimDistance)},
      {"mi_ViewMode", offsetof(CAM_Main_tdst_Vars, mi_ViewMode)},
      {"mv_LookOffsetInUse", offsetof(CAM_Main_tdst_Vars, mv_LookOffsetInUse)},
      {"mv_TurnAxis", offsetof(CAM_Main_tdst_Vars, mv_TurnAxis)},
      {"mi_EventStep", offsetof(CAM_Main_tdst_Vars, mi_EventStep)},
      {"mv_ActionShotSight", offsetof(CAM_Main_tdst_Vars, mv_ActionShotSight)},
      {"mi_LookRequestDone", offsetof(CAM_Main_tdst_Vars, mi_LookRequestDone)},
      {"mi_MinDistanceHold", offsetof(CAM_Main_tdst_Vars, mi_MinDistanceHold)},
      {"mv_DesiredPosition", offsetof(CAM_Main_tdst_Vars, mv_DesiredPosition)},
      {"mi_RequestedMode", offsetof(CAM_Main_tdst_Vars, mi_RequestedMode)},
      {"mv_StoredSight", offsetof(CAM_Main_tdst_Vars, mv_StoredSight)},
      {"mf_PoseStartFov", offsetof(CAM_Main_tdst_Vars, mf_PoseStartFov)},
      {"mv_ShakeBanking", offsetof(CAM_Main_tdst_Vars, mv_ShakeBanking)},
      {"mf_ActionHoldClock", offsetof(CAM_Main_tdst_Vars, mf_ActionHoldClock)},
      {"mv_ViewDirection", offsetof(CAM_Main_tdst_Vars, mv_ViewDirection)},
      {"mf_ShotDuration", offsetof(CAM_Main_tdst_Vars, mf_ShotDuration)},
      {"mv_StoredPosition", offsetof(CAM_Main_tdst_Vars, mv_StoredPosition)},
      {"mv_PoseStartBanking", offsetof(CAM_Main_tdst_Vars, mv_PoseStartBanking)},
      {"mf_Cur_ZShiftExponent", offsetof(CAM_Main_tdst_Vars, mf_Cur_ZShiftExponent)},
      {"mf_SavedFov", offsetof(CAM_Main_tdst_Vars, mf_SavedFov)},
      {"mf_SlowMotionClock", offsetof(CAM_Main_tdst_Vars, mf_SlowMotionClock)},
      {"mv_PoseStartPosition", offsetof(CAM_Main_tdst_Vars, mv_PoseStartPosition)},
      {"mi_ShakeActive", offsetof(CAM_Main_tdst_Vars, mi_ShakeActive)},
      {"av_ShotDirections[0]", offsetof(CAM_Main_tdst_Vars, av_ShotDirections) + 0},
      {"av_ShotDirections[1]", offsetof(CAM_Main_tdst_Vars, av_ShotDirections) + 12},
      {"av_ShotDirections[2]", offsetof(CAM_Main_tdst_Vars, av_ShotDirections) + 24},
      {"av_ShotDirections[3]", offsetof(CAM_Main_tdst_Vars, av_ShotDirections) + 36},
      {"mv_Position", offsetof(CAM_Main_tdst_Vars, mv_Position)},
      {"mi_HeroPointMode", offsetof(CAM_Main_tdst_Vars, mi_HeroPointMode)},
      {"mi_FreeCamPlaced", offsetof(CAM_Main_tdst_Vars, mi_FreeCamPlaced)},
      {"mf_MoveStartTime", offsetof(CAM_Main_tdst_Vars, mf_MoveStartTime)},
      {"mf_YawSpeed", offsetof(CAM_Main_tdst_Vars, mf_YawSpeed)},
      {"mf_ShakeRampIn", offsetof(CAM_Main_tdst_Vars, mf_ShakeRampIn)},
      {"mf_ShakeDuration", offsetof(CAM_Main_tdst_Vars, mf_ShakeDuration)},
      {"mf_ShakeSightAmplitude", offsetof(CAM_Main_tdst_Vars, mf_ShakeSightAmplitude)},
      {"mv_LookStartPosition", offsetof(CAM_Main_tdst_Vars, mv_LookStartPosition)},
      {"mv_ShotReturnPosition", offsetof(CAM_Main_tdst_Vars, mv_ShotReturnPosition)},
      {"mf_CollisionSize", offsetof(CAM_Main_tdst_Vars, mf_CollisionSize)},
      {"mf_HandOverFov", offsetof(CAM_Main_tdst_Vars, mf_HandOverFov)},
      {"mv_LastHeroPosition", offsetof(CAM_Main_tdst_Vars, mv_LastHeroPosition)},
      {"mf_BlockedSince", offsetof(CAM_Main_tdst_Vars, mf_BlockedSince)},
      {"mi_FreecamRequest", offsetof(CAM_Main_tdst_Vars, mi_FreecamRequest)},
      {"mv_PlacedPosition", offsetof(CAM_Main_tdst_Vars, mv_PlacedPosition)},
      {"mf_OrbitAngle", offsetof(CAM_Main_tdst_Vars, mf_OrbitAngle)},
      {"mi_TimeFactorUnlocked", offsetof(CAM_Main_tdst_Vars, mi_TimeFactorUnlocked)},
      {"mi_ShotKind", offsetof(CAM_Main_tdst_Vars, mi_ShotKind)},
      {"mf_PoseBlend", offsetof(CAM_Main_tdst_Vars, mf_PoseBlend)},
      {"mv_ShotReturnSight", offsetof(CAM_Main_tdst_Vars, mv_ShotReturnSight)},
      {"mi_CombatOrientLocked", offsetof(CAM_Main_tdst_Vars, mi_CombatOrientLocked)},
      {"mf_HangHeightShift", offsetof(CAM_Main_tdst_Vars, mf_HangHeightShift)},
      {"mv_FollowSpeeds", offsetof(CAM_Main_tdst_Vars, mv_FollowSpeeds)},
      {"mo_TrackedActor", offsetof(CAM_Main_tdst_Vars, mo_TrackedActor)},
      {"mi_Side", offsetof(CAM_Main_tdst_Vars, mi_Side)},
      {"mv_Cur_TargetOffset", offsetof(CAM_Main_tdst_Vars, mv_Cur_TargetOffset)},
      {"mf_ActionHoldClock2", offsetof(CAM_Main_tdst_Vars, mf_ActionHoldClock2)},
      {"mi_TargetCount", offsetof(CAM_Main_tdst_Vars, mi_TargetCount)},
      {"mv_LastTargetPoint", offsetof(CAM_Main_tdst_Vars, mv_LastTargetPoint)},
      {"mi_LockDistance", offsetof(CAM_Main_tdst_Vars, mi_LockDistance)},
      {"mi_ZoneChanged", offsetof(CAM_Main_tdst_Vars, mi_ZoneChanged)},
      {"mi_RequestA", offsetof(CAM_Main_tdst_Vars, mi_RequestA)},
      {"mi_FreeReset", offsetof(CAM_Main_tdst_Vars, mi_FreeReset)},
      {"mi_EventPending", offsetof(CAM_Main_tdst_Vars, mi_EventPending)},
      {"mv_PoseBanking", offsetof(CAM_Main_tdst_Vars, mv_PoseBanking)},
      {"mv_PoseDirection", offsetof(CAM_Main_tdst_Vars, mv_PoseDirection)},
      {"mi_ReplaceNoBlend", offsetof(CAM_Main_tdst_Vars, mi_ReplaceNoBlend)},
      {"mi_WallMinusX", offsetof(CAM_Main_tdst_Vars, mi_WallMinusX)},
      {"mi_WallPlusY", offsetof(CAM_Main_tdst_Vars, mi_WallPlusY)},
      {"mf_Cur_ZShiftOffset", offsetof(CAM_Main_tdst_Vars, mf_Cur_ZShiftOffset)},
      {"mf_StickMoveTime", offsetof(CAM_Main_tdst_Vars, mf_StickMoveTime)},
      {"mi_ActionShotState", offsetof(CAM_Main_tdst_Vars, mi_ActionShotState)},
      {"mf_MinDistanceClock", offsetof(CAM_Main_tdst_Vars, mf_MinDistanceClock)},
      {"mi_LookAtRequest", offsetof(CAM_Main_tdst_Vars, mi_LookAtRequest)},
      {"mv_TargetPoint", offsetof(CAM_Main_tdst_Vars, mv_TargetPoint)},
      {"mv_CutPosition", offsetof(CAM_Main_tdst_Vars, mv_CutPosition)},
      {"mi_CurrentMode", offsetof(CAM_Main_tdst_Vars, mi_CurrentMode)},
      {"mv_PoseStartDirection", offsetof(CAM_Main_tdst_Vars, mv_PoseStartDirection)},
      {"mf_PoseFov", offsetof(CAM_Main_tdst_Vars, mf_PoseFov)},
      {"mf_ShakeRampOut", offsetof(CAM_Main_tdst_Vars, mf_ShakeRampOut)},
      {"mf_ActionShotClock", offsetof(CAM_Main_tdst_Vars, mf_ActionShotClock)},
      {"mi_ActionShotRefused", offsetof(CAM_Main_tdst_Vars, mi_ActionShotRefused)},
      {"mv_BlendStartDirection", offsetof(CAM_Main_tdst_Vars, mv_BlendStartDirection)},
      {"mi_TargetKind", offsetof(CAM_Main_tdst_Vars, mi_TargetKind)},
      {"mf_TrajDistance", offsetof(CAM_Main_tdst_Vars, mf_TrajDistance)},
      {"mv_MoveSinceCut", offsetof(CAM_Main_tdst_Vars, mv_MoveSinceCut)},
      {"mf_ShakeSight", offsetof(CAM_Main_tdst_Vars, mf_ShakeSight)},
      {"mi_WallPlusX", offsetof(CAM_Main_tdst_Vars, mi_WallPlusX)},
      {"mf_Cur_Combat_TrajMin", offsetof(CAM_Main_tdst_Vars, mf_Cur_Combat_TrajMin)},
      {"mi_CombatSettingsChanged", offsetof(CAM_Main_tdst_Vars, mi_CombatSettingsChanged)},
      {"mi_ForceActionShot", offsetof(CAM_Main_tdst_Vars, mi_ForceActionShot)},
      {"mi_CombatStickHold", offsetof(CAM_Main_tdst_Vars, mi_CombatStickHold)},
      {"mi_HeroVar412", offsetof(CAM_Main_tdst_Vars, mi_HeroVar412)},
      {"mf_BlendStartTime", offsetof(CAM_Main_tdst_Vars, mf_BlendStartTime)},
      {"mi_Reported", offsetof(CAM_Main_tdst_Vars, mi_Reported)},
      {"mf_EventTime", offsetof(CAM_Main_tdst_Vars, mf_EventTime)},
      {"mv_PoseOrigin", offsetof(CAM_Main_tdst_Vars, mv_PoseOrigin)},
      {"mf_Cur_Combat_TrajMax", offsetof(CAM_Main_tdst_Vars, mf_Cur_Combat_TrajMax)},
      {"av_ShotPositions[0]", offsetof(CAM_Main_tdst_Vars, av_ShotPositions) + 0},
      {"av_ShotPositions[1]", offsetof(CAM_Main_tdst_Vars, av_ShotPositions) + 12},
      {"av_ShotPositions[2]", offsetof(CAM_Main_tdst_Vars, av_ShotPositions) + 24},
      {"av_ShotPositions[3]", offsetof(CAM_Main_tdst_Vars, av_ShotPositions) + 36},
      {"mi_RequestB", offsetof(CAM_Main_tdst_Vars, mi_RequestB)},
      {"mf_BlendRatioOut", offsetof(CAM_Main_tdst_Vars, mf_BlendRatioOut)},
      {"mi_EventPhase", offsetof(CAM_Main_tdst_Vars, mi_EventPhase)},
      {"mf_ShakeClock", offsetof(CAM_Main_tdst_Vars, mf_ShakeClock)},
      {"mf_ShakeRoll", offsetof(CAM_Main_tdst_Vars, mf_ShakeRoll)},
      {"mf_ShakeRollAmplitude", offsetof(CAM_Main_tdst_Vars, mf_ShakeRollAmplitude)},
      {"mi_WallMinusY", offsetof(CAM_Main_tdst_Vars, mi_WallMinusY)},
      {"mf_FollowClock", offsetof(CAM_Main_tdst_Vars, mf_FollowClock)},
      {"mf_BlendRatio", offsetof(CAM_Main_tdst_Vars, mf_BlendRatio)},
      {"mi_StickHeld", offsetof(CAM_Main_tdst_Vars, mi_StickHeld)},
      {"mf_Cur_Combat_HeightNear", offsetof(CAM_Main_tdst_Vars, mf_Cur_Combat_HeightNear)},
      {"mi_CombatVar800", offsetof(CAM_Main_tdst_Vars, mi_CombatVar800)},
      {"mf_IdleClock", offsetof(CAM_Main_tdst_Vars, mf_IdleClock)},
      {"mi_DebugCheck", offsetof(CAM_Main_tdst_Vars, mi_DebugCheck)},
      {"mi_ShotFlag", offsetof(CAM_Main_tdst_Vars, mi_ShotFlag)},
      {"mi_ShotRequested", offsetof(CAM_Main_tdst_Vars, mi_ShotRequested)},
      {"mv_CombatAim", offsetof(CAM_Main_tdst_Vars, mv_CombatAim)},
      {"mi_ShotVar832", offsetof(CAM_Main_tdst_Vars, mi_ShotVar832)},
      {"mf_Cur_Combat_HeightFar", offsetof(CAM_Main_tdst_Vars, mf_Cur_Combat_HeightFar)},
      {"mv_ActionShotPosition", offsetof(CAM_Main_tdst_Vars, mv_ActionShotPosition)},
      {"mv_BlendStart", offsetof(CAM_Main_tdst_Vars, mv_BlendStart)},
      {"mi_CutPending", offsetof(CAM_Main_tdst_Vars, mi_CutPending)},
      {"mf_FitFov", offsetof(CAM_Main_tdst_Vars, mf_FitFov)},
      {"mi_Recentre", offsetof(CAM_Main_tdst_Vars, mi_Recentre)},
      {"mv_BlendTarget", offsetof(CAM_Main_tdst_Vars, mv_BlendTarget)},
      {"mi_FreeOrientLocked", offsetof(CAM_Main_tdst_Vars, mi_FreeOrientLocked)},
      {"mv_LookAtDirection", offsetof(CAM_Main_tdst_Vars, mv_LookAtDirection)},
      {"mi_MinDistanceArmed", offsetof(CAM_Main_tdst_Vars, mi_MinDistanceArmed)},
      {"mf_BlendedFov", offsetof(CAM_Main_tdst_Vars, mf_BlendedFov)},
      {"mi_OrientFromTrajectory", offsetof(CAM_Main_tdst_Vars, mi_OrientFromTrajectory)},
      {"mf_DebugMoveSpeed", offsetof(CAM_Main_tdst_Vars, mf_DebugMoveSpeed)},
      {"mi_ShotKeepsHero", offsetof(CAM_Main_tdst_Vars, mi_ShotKeepsHero)},
      {"mi_LastSide", offsetof(CAM_Main_tdst_Vars, mi_LastSide)},
      {"mv_CutOffsetA", offsetof(CAM_Main_tdst_Vars, mv_CutOffsetA)},
      {"mv_CutOffsetB", offsetof(CAM_Main_tdst_Vars, mv_CutOffsetB)},
      {"mi_NoShake", offsetof(CAM_Main_tdst_Vars, mi_NoShake)},
      {"mi_PadIndex", offsetof(CAM_Main_tdst_Vars, mi_PadIndex)},
      {"mv_EventVectorA", offsetof(CAM_Main_tdst_Vars, mv_EventVectorA)},
      {"mi_EventVariant", offsetof(CAM_Main_tdst_Vars, mi_EventVariant)},
      {"mi_DebugZoneStandard", offsetof(CAM_Main_tdst_Vars, mi_DebugZoneStandard)},
      {"mi_ShowZShiftCurve", offsetof(CAM_Main_tdst_Vars, mi_ShowZShiftCurve)},
      {"mf_FovBlend", offsetof(CAM_Main_tdst_Vars, mf_FovBlend)},
      {"mi_StartBlendPending", offsetof(CAM_Main_tdst_Vars, mi_StartBlendPending)},
      {"mv_HeroSight", offsetof(CAM_Main_tdst_Vars, mv_HeroSight)},
      {"mi_WallCrossed", offsetof(CAM_Main_tdst_Vars, mi_WallCrossed)},
      {"mf_BlendSpeed", offsetof(CAM_Main_tdst_Vars, mf_BlendSpeed)},
      {"mo_CurrentZone", offsetof(CAM_Main_tdst_Vars, mo_CurrentZone)},
      {"mi_IdleRecentre", offsetof(CAM_Main_tdst_Vars, mi_IdleRecentre)},
      {"mi_HeroHidden", offsetof(CAM_Main_tdst_Vars, mi_HeroHidden)},
      {"af_RaySlotMinCount", offsetof(CAM_Main_tdst_Vars, af_RaySlotMinCount)},
      {"mo_PreviousZone", offsetof(CAM_Main_tdst_Vars, mo_PreviousZone)},
      {"mf_LastStickY", offsetof(CAM_Main_tdst_Vars, mf_LastStickY)},
      {"mv_HeroPoint", offsetof(CAM_Main_tdst_Vars, mv_HeroPoint)},
      {"mf_WallSlideSince", offsetof(CAM_Main_tdst_Vars, mf_WallSlideSince)},
      {"mf_ReturnFov", offsetof(CAM_Main_tdst_Vars, mf_ReturnFov)},
      {"mi_RaySlotSurface[0]", offsetof(CAM_Main_tdst_Vars, mi_RaySlotSurface) + 0},
      {"mi_RaySlotSurface[1]", offsetof(CAM_Main_tdst_Vars, mi_RaySlotSurface) + 4},
      {"mi_RaySlotSurface[2]", offsetof(CAM_Main_tdst_Vars, mi_RaySlotSurface) + 8},
      {"mi_RaySlotSurface[3]", offsetof(CAM_Main_tdst_Vars, mi_RaySlotSurface) + 12},
      {"mi_RaySlotSurface[4]", offsetof(CAM_Main_tdst_Vars, mi_RaySlotSurface) + 16},
      {"mi_RaySlotSurface[5]", offsetof(CAM_Main_tdst_Vars, mi_RaySlotSurface) + 20},
      {"mi_RaySlotSurface[6]", offsetof(CAM_Main_tdst_Vars, mi_RaySlotSurface) + 24},
      {"mi_RaySlotSurface[7]", offsetof(CAM_Main_tdst_Vars, mi_RaySlotSurface) + 28},
      {"mi_RaySlotSurface[8]", offsetof(CAM_Main_tdst_Vars, mi_RaySlotSurface) + 32},
      {"mi_RaySlotSurface[9]", offsetof(CAM_Main_tdst_Vars, mi_RaySlotSurface) + 36},
      {"mi_RaySlotSurface[10]", offsetof(CAM_Main_tdst_Vars, mi_RaySlotSurface) + 40},
      {"mi_RaySlotSurface[11]", offsetof(CAM_Main_tdst_Vars, mi_RaySlotSurface) + 44},
      {"mi_RaySlotSurface[12]", offsetof(CAM_Main_tdst_Vars, mi_RaySlotSurface) + 48},
      {"mi_RaySlotSurface[13]", offsetof(CAM_Main_tdst_Vars, mi_RaySlotSurface) + 52},
      {"mi_RaySlotSurface[14]", offsetof(CAM_Main_tdst_Vars, mi_RaySlotSurface) + 56},
      {"mi_RaySlotSurface[15]", offsetof(CAM_Main_tdst_Vars, mi_RaySlotSurface) + 60},
      {"mi_RaySlotSurface[16]", offsetof(CAM_Main_tdst_Vars, mi_RaySlotSurface) + 64},
      {"mi_RaySlotSurface[17]", offsetof(CAM_Main_tdst_Vars, mi_RaySlotSurface) + 68},
      {"mi_RaySlotSurface[18]", offsetof(CAM_Main_tdst_Vars, mi_RaySlotSurface) + 72},
      {"mi_RaySlotSurface[19]", offsetof(CAM_Main_tdst_Vars, mi_RaySlotSurface) + 76},
      {"mf_ShiftSizeLow", offsetof(CAM_Main_tdst_Vars, mf_ShiftSizeLow)},
      {"mf_FinisherShotChance", offsetof(CAM_Main_tdst_Vars, mf_FinisherShotChance)},
      {"mo_ActiveZones[0]", offsetof(CAM_Main_tdst_Vars, mo_ActiveZones) + 0},
      {"mo_ActiveZones[1]", offsetof(CAM_Main_tdst_Vars, mo_ActiveZones) + 4},
      {"mo_ActiveZones[2]", offsetof(CAM_Main_tdst_Vars, mo_ActiveZones) + 8},
      {"mo_ActiveZones[3]", offsetof(CAM_Main_tdst_Vars, mo_ActiveZones) + 12},
      {"mo_ActiveZones[4]", offsetof(CAM_Main_tdst_Vars, mo_ActiveZones) + 16},
      {"mo_ActiveZones[5]", offsetof(CAM_Main_tdst_Vars, mo_ActiveZones) + 20},
      {"mo_ActiveZones[6]", offsetof(CAM_Main_tdst_Vars, mo_ActiveZones) + 24},
      {"mo_ActiveZones[7]", offsetof(CAM_Main_tdst_Vars, mo_ActiveZones) + 28},
      {"mf_CollisionSizeSetting", offsetof(CAM_Main_tdst_Vars, mf_CollisionSizeSetting)},
      {"mf_ShiftSizeHigh", offsetof(CAM_Main_tdst_Vars, mf_ShiftSizeHigh)},
      {"mi_RaySlotResult[0]", offsetof(CAM_Main_tdst_Vars, mi_RaySlotResult) + 0},
      {"mi_RaySlotResult[1]", offsetof(CAM_Main_tdst_Vars, mi_RaySlotResult) + 4},
      {"mi_RaySlotResult[2]", offsetof(CAM_Main_tdst_Vars, mi_RaySlotResult) + 8},
      {"mi_RaySlotResult[3]", offsetof(CAM_Main_tdst_Vars, mi_RaySlotResult) + 12},
      {"mi_RaySlotResult[4]", offsetof(CAM_Main_tdst_Vars, mi_RaySlotResult) + 16},
      {"mi_RaySlotResult[5]", offsetof(CAM_Main_tdst_Vars, mi_RaySlotResult) + 20},
      {"mi_RaySlotResult[6]", offsetof(CAM_Main_tdst_Vars, mi_RaySlotResult) + 24},
      {"mi_RaySlotResult[7]", offsetof(CAM_Main_tdst_Vars, mi_RaySlotResult) + 28},
      {"mi_RaySlotResult[8]", offsetof(CAM_Main_tdst_Vars, mi_RaySlotResult) + 32},
      {"mi_RaySlotResult[9]", offsetof(CAM_Main_tdst_Vars, mi_RaySlotResult) + 36},
      {"mi_RaySlotResult[10]", offsetof(CAM_Main_tdst_Vars, mi_RaySlotResult) + 40},
      {"mi_RaySlotResult[11]", offsetof(CAM_Main_tdst_Vars, mi_RaySlotResult) + 44},
      {"mi_RaySlotResult[12]", offsetof(CAM_Main_tdst_Vars, mi_RaySlotResult) + 48},
      {"mi_RaySlotResult[13]", offsetof(CAM_Main_tdst_Vars, mi_RaySlotResult) + 52},
      {"mi_RaySlotResult[14]", offsetof(CAM_Main_tdst_Vars, mi_RaySlotResult) + 56},
      {"mi_RaySlotResult[15]", offsetof(CAM_Main_tdst_Vars, mi_RaySlotResult) + 60},
      {"mi_RaySlotResult[16]", offsetof(CAM_Main_tdst_Vars, mi_RaySlotResult) + 64},
      {"mi_RaySlotResult[17]", offsetof(CAM_Main_tdst_Vars, mi_RaySlotResult) + 68},
      {"mi_RaySlotResult[18]", offsetof(CAM_Main_tdst_Vars, mi_RaySlotResult) + 72},
      {"mi_RaySlotResult[19]", offsetof(CAM_Main_tdst_Vars, mi_RaySlotResult) + 76},
      {"mi_LastHitSurface", offsetof(CAM_Main_tdst_Vars, mi_LastHitSurface)},
      {"mf_ZoneEnterTime", offsetof(CAM_Main_tdst_Vars, mf_ZoneEnterTime)},
      {"mf_IdleDelay", offsetof(CAM_Main_tdst_Vars, mf_IdleDelay)},
      {"mi_AltViewRequest", offsetof(CAM_Main_tdst_Vars, mi_AltViewRequest)},
      {"mi_HeroAction", offsetof(CAM_Main_tdst_Vars, mi_HeroAction)},
      {"mf_ShiftSizeMax", offsetof(CAM_Main_tdst_Vars, mf_ShiftSizeMax)},
      {"mf_ActionShotChance", offsetof(CAM_Main_tdst_Vars, mf_ActionShotChance)},
      {"mi_PendingEvent", offsetof(CAM_Main_tdst_Vars, mi_PendingEvent)},
      {"mv_ReturnSight", offsetof(CAM_Main_tdst_Vars, mv_ReturnSight)},
      {"mf_SlowMotionDuration", offsetof(CAM_Main_tdst_Vars, mf_SlowMotionDuration)},
      {"mv_InitialSight", offsetof(CAM_Main_tdst_Vars, mv_InitialSight)},
      {"mi_UseZoneHistory", offsetof(CAM_Main_tdst_Vars, mi_UseZoneHistory)},
      {"mv_InitialSightCopy", offsetof(CAM_Main_tdst_Vars, mv_InitialSightCopy)},
      {"mo_Targets[0]", offsetof(CAM_Main_tdst_Vars, mo_Targets) + 0},
      {"mo_Targets[1]", offsetof(CAM_Main_tdst_Vars, mo_Targets) + 4},
      {"mo_Targets[2]", offsetof(CAM_Main_tdst_Vars, mo_Targets) + 8},
      {"mo_Targets[3]", offsetof(CAM_Main_tdst_Vars, mo_Targets) + 12},
      {"mo_Targets[4]", offsetof(CAM_Main_tdst_Vars, mo_Targets) + 16},
      {"mo_Targets[5]", offsetof(CAM_Main_tdst_Vars, mo_Targets) + 20},
      {"mo_Targets[6]", offsetof(CAM_Main_tdst_Vars, mo_Targets) + 24},
      {"mo_Targets[7]", offsetof(CAM_Main_tdst_Vars, mo_Targets) + 28},
      {"mi_ModeBeforeEvent", offsetof(CAM_Main_tdst_Vars, mi_ModeBeforeEvent)},
      {"mf_DefaultTurnRate", offsetof(CAM_Main_tdst_Vars, mf_DefaultTurnRate)},
      {"mf_FollowHeight", offsetof(CAM_Main_tdst_Vars, mf_FollowHeight)},
      {"mf_LastTargetZ", offsetof(CAM_Main_tdst_Vars, mf_LastTargetZ)},
      {"mf_OrbitStickSpeed", offsetof(CAM_Main_tdst_Vars, mf_OrbitStickSpeed)},
      {"mv_ReturnPosition", offsetof(CAM_Main_tdst_Vars, mv_ReturnPosition)},
      {"mo_LastHitObject", offsetof(CAM_Main_tdst_Vars, mo_LastHitObject)},
      {"mf_StartFov", offsetof(CAM_Main_tdst_Vars, mf_StartFov)},
      {"mo_ZoneHistory[0]", offsetof(CAM_Main_tdst_Vars, mo_ZoneHistory) + 0},
      {"mo_ZoneHistory[1]", offsetof(CAM_Main_tdst_Vars, mo_ZoneHistory) + 4},
      {"mo_ZoneHistory[2]", offsetof(CAM_Main_tdst_Vars, mo_ZoneHistory) + 8},
      {"mo_ZoneHistory[3]", offsetof(CAM_Main_tdst_Vars, mo_ZoneHistory) + 12},
      {"mo_ZoneHistory[4]", offsetof(CAM_Main_tdst_Vars, mo_ZoneHistory) + 16},
      {"mo_ZoneHistory[5]", offsetof(CAM_Main_tdst_Vars, mo_ZoneHistory) + 20},
      {"mo_ZoneHistory[6]", offsetof(CAM_Main_tdst_Vars, mo_ZoneHistory) + 24},
      {"mo_ZoneHistory[7]", offsetof(CAM_Main_tdst_Vars, mo_ZoneHistory) + 28},
      {"mo_ZoneHistory[8]", offsetof(CAM_Main_tdst_Vars, mo_ZoneHistory) + 32},
      {"mo_ZoneHistory[9]", offsetof(CAM_Main_tdst_Vars, mo_ZoneHistory) + 36},
      {"mi_SideFlipped", offsetof(CAM_Main_tdst_Vars, mi_SideFlipped)},
      {"mi_RaySlotCobFlags[0]", offsetof(CAM_Main_tdst_Vars, mi_RaySlotCobFlags) + 0},
      {"mi_RaySlotCobFlags[1]", offsetof(CAM_Main_tdst_Vars, mi_RaySlotCobFlags) + 4},
      {"mi_RaySlotCobFlags[2]", offsetof(CAM_Main_tdst_Vars, mi_RaySlotCobFlags) + 8},
      {"mi_RaySlotCobFlags[3]", offsetof(CAM_Main_tdst_Vars, mi_RaySlotCobFlags) + 12},
      {"mi_RaySlotCobFlags[4]", offsetof(CAM_Main_tdst_Vars, mi_RaySlotCobFlags) + 16},
      {"mi_RaySlotCobFlags[5]", offsetof(CAM_Main_tdst_Vars, mi_RaySlotCobFlags) + 20},
      {"mi_RaySlotCobFlags[6]", offsetof(CAM_Main_tdst_Vars, mi_RaySlotCobFlags) + 24},
      {"mi_RaySlotCobFlags[7]", offsetof(CAM_Main_tdst_Vars, mi_RaySlotCobFlags) + 28},
      {"mi_RaySlotCobFlags[8]", offsetof(CAM_Main_tdst_Vars, mi_RaySlotCobFlags) + 32},
      {"mi_RaySlotCobFlags[9]", offsetof(CAM_Main_tdst_Vars, mi_RaySlotCobFlags) + 36},
      {"mi_RaySlotCobFlags[10]", offsetof(CAM_Main_tdst_Vars, mi_RaySlotCobFlags) + 40},
      {"mi_RaySlotCobFlags[11]", offsetof(CAM_Main_tdst_Vars, mi_RaySlotCobFlags) + 44},
      {"mi_RaySlotCobFlags[12]", offsetof(CAM_Main_tdst_Vars, mi_RaySlotCobFlags) + 48},
      {"mi_RaySlotCobFlags[13]", offsetof(CAM_Main_tdst_Vars, mi_RaySlotCobFlags) + 52},
      {"mi_RaySlotCobFlags[14]", offsetof(CAM_Main_tdst_Vars, mi_RaySlotCobFlags) + 56},
      {"mi_RaySlotCobFlags[15]", offsetof(CAM_Main_tdst_Vars, mi_RaySlotCobFlags) + 60},
      {"mi_RaySlotCobFlags[16]", offsetof(CAM_Main_tdst_Vars, mi_RaySlotCobFlags) + 64},
      {"mi_RaySlotCobFlags[17]", offsetof(CAM_Main_tdst_Vars, mi_RaySlotCobFlags) + 68},
      {"mi_RaySlotCobFlags[18]", offsetof(CAM_Main_tdst_Vars, mi_RaySlotCobFlags) + 72},
      {"mi_RaySlotCobFlags[19]", offsetof(CAM_Main_tdst_Vars, mi_RaySlotCobFlags) + 76},
      {"mv_DefaultLookAtOffset", offsetof(CAM_Main_tdst_Vars, mv_DefaultLookAtOffset)},
      {"mi_EventHeroAction", offsetof(CAM_Main_tdst_Vars, mi_EventHeroAction)},
      {"mv_EventVectorB", offsetof(CAM_Main_tdst_Vars, mv_EventVectorB)},
      {"mf_DefaultBlendTime", offsetof(CAM_Main_tdst_Vars, mf_DefaultBlendTime)},
      {"mv_DefaultCameraOffset", offsetof(CAM_Main_tdst_Vars, mv_DefaultCameraOffset)},
      {"mf_DebugSpeedScale", offsetof(CAM_Main_tdst_Vars, mf_DebugSpeedScale)},
      {"mf_BlockedTime", offsetof(CAM_Main_tdst_Vars, mf_BlockedTime)},
      {"mi_LastHitCobFlags", offsetof(CAM_Main_tdst_Vars, mi_LastHitCobFlags)},
      {"mv_LookAtPosition", offsetof(CAM_Main_tdst_Vars, mv_LookAtPosition)},
      {"mi_DebugFrustum", offsetof(CAM_Main_tdst_Vars, mi_DebugFrustum)},
      {"mi_ActiveZonesChanged", offsetof(CAM_Main_tdst_Vars, mi_ActiveZonesChanged)},
      {"mi_NoZoneFollowReset", offsetof(CAM_Main_tdst_Vars, mi_NoZoneFollowReset)},
      {"af_RaySlotInterval", offsetof(CAM_Main_tdst_Vars, af_RaySlotInterval)},
      {"mo_LeftZone", offsetof(CAM_Main_tdst_Vars, mo_LeftZone)},
      {"af_RaySlotTime", offsetof(CAM_Main_tdst_Vars, af_RaySlotTime)},
      {"af_RaySlotCount", offsetof(CAM_Main_tdst_Vars, af_RaySlotCount)},
  };
  // Equal counts are required before the loop, since one index walks both tables. The cast brings
  // the unsigned size to the signed type of the layout count.
  ASSERT_EQ(CAM_gst_MainModel.i_NbLayout, static_cast<i32>(std::size(members)));
  for (i32 i = 0; i < CAM_gst_MainModel.i_NbLayout; ++i) {
    const MOD_tdst_VarLayout& row = CAM_gst_MainModel.pst_Layout[i];
    // Names the layout's row in failures. One row missing or added in the middle shifts those
    // after it, so the first failure reported is the one to look at.
    SCOPED_TRACE(row.sz_Name);
    // Compares the characters; the two tables hold separate strings, so comparing pointers would
    // prove nothing.
    EXPECT_STREQ(row.sz_Name, members[i].name);
    // The name alone is not enough: a row with the right name and a wrong position would make the
    // variables file load into another member.
    EXPECT_EQ(row.ul_Position, members[i].at);
  }
}

// Set-up: the box on, priority 35, the zone lists and the current zone
// cleared, the ray cache reset, the sights taken from the camera, mode 0,
// the times at 0, the action-shot level of the game state, then track 0 to
// the message reader.
TEST_F(CameraData, InitSetsTheCameraUp) {
  // One object fills both zone lists and the current zone, so that no slot is empty beforehand. A
  // slot that set-up forgot would otherwise pass the check for 0.
  OBJ_tdst_GameObject* zone = Loose();
  for (i32 i = 0; i < CAM_C_NbActiveZones; ++i) C()->mo_ActiveZones[i].Set(zone);
  for (i32 i = 0; i < CAM_C_NbZoneHistory; ++i) C()->mo_ZoneHistory[i].Set(zone);
  C()->mo_CurrentZone.Set(zone);
  // Mode and times start at values other than the expected 0, so the reset is visible.
  C()->mi_CurrentMode = 2;
  C()->mf_BlendStartTime = 4.0f;
  C()->mf_ZoneEnterTime = 5.0f;
  // Written straight into the game state's variable buffer at byte 284. This is the level from
  // which the two chances checked at the end are taken.
  MOD_SetInt(gameState_->pst_Behaviour->pst_AIInstance->pc_VarsBuffer.get(), 284, 1);
  // The sight is set and then read back, and the value read is the expectation. Any rounding or
  // normalising in the object's orientation is then on both sides of the comparison.
  const V sight{0, 1, 0};
  AI_EvalFunc_OBJSetSight_C(camera_, &sight);
  V expected;
  AI_EvalFunc_OBJGetSight_C(camera_, &expected);
  // Takes the message flag off and keeps the other bits, so that finding it set later shows that
  // set-up turned it on.
  OBJ_ChangeIdentityFlags(camera_, camera_->ul_IdentityFlags & ~OBJ_C_IdentityFlag_Msg, 0xFFFFFFFFu);
  // Set-up is placed on track 0 and reached by a step of the camera, not called directly, because
  // the last expectation is that it replaced itself on that same track.
  SetTrack(0, CAM_C_KeyInit);
  Step();
  // The raw word is compared, not the object it resolves to. A word can also hold a small code
  // that resolves to no object, and such a slot would not be cleared.
  for (i32 i = 0; i < CAM_C_NbActiveZones; ++i) EXPECT_EQ(C()->mo_ActiveZones[i].ul_Word, 0u);
  for (i32 i = 0; i < CAM_C_NbZoneHistory; ++i) EXPECT_EQ(C()->mo_ZoneHistory[i].ul_Word, 0u);
  EXPECT_EQ(C()->mo_CurrentZone.ul_Word, 0u);
  // Set-up does not only clear: it also leaves this reset request raised.
  EXPECT_EQ(C()->mi_FreeReset, 1);
  EXPECT_EQ(C()->mi_CurrentMode, 0);
  EXPECT_EQ(C()->mf_BlendStartTime, 0.0f);
  EXPECT_EQ(C()->mf_ZoneEnterTime, 0.0f);
  // All three vectors must start from the same sight. They are checked through pointers so one
  // loop serves them.
  for (const V* v : {&C()->mv_InitialSight, &C()->mv_InitialSightCopy, &C()->mv_ViewDirection}) {
    EXPECT_FLOAT_EQ(v->x, expected.x);
    EXPECT_FLOAT_EQ(v->y, expected.y);
    EXPECT_FLOAT_EQ(v->z, expected.z);
  }
  // The bit was cleared above, so only the step can have set it again.
  EXPECT_NE(camera_->ul_IdentityFlags & OBJ_C_IdentityFlag_Msg, 0u);
  EXPECT_EQ(camera_->pst_Behaviour->uc_AIPriority, 35);
  // The whole log is compared: the ray cache is reset once, for this camera, and any other
  // recorded call would fail too.
  EXPECT_EQ(calls_.calls, (Strings{"CAM_Main_ResetRayCache " + W(camera_)}));
  // The game state's action-shot level 1 sets the two chances, each its own.
  EXPECT_EQ(C()->mf_ActionShotChance, 0.25f);
  // 0.25 and 0.175 differ, so a set-up that wrote one chance into both variables would fail on one
  // of them.
  EXPECT_EQ(C()->mf_FinisherShotChance, 0.175f);
  // Set-up runs once: the track now holds the message reader, so the next step does not start
  // set-up again.
  EXPECT_EQ(Track(0), Function(CAM_C_KeyOnMessage));
}

// Start: message 110 to itself, the start field of view (a non-finite one
// is not set), view 0 follows the camera.
TEST_F(CameraData, StartTakesViewZeroAndTellsItself) {
  // The first value is usable and must be set; the second must be skipped while the rest of the
  // start still happens.
  for (float fov : {0.9f, kNaN}) {
    SCOPED_TRACE(fov);
    // A known value before the start. With NaN the view must still show 0.5 afterwards; with 0.9
    // it must have changed from it.
    AI_EvalFunc_CAMSetFieldOfView_C(0, 0.5f);
    C()->mf_StartFov = fov;
    // Detaches view 0 on each pass. Otherwise the second pass would find the camera left there by
    // the first.
    AI_EvalFunc_CAMSetViewObject_C(nullptr, 0);
    EXPECT_EQ(Run(CAM_Main_Start), MOD_C_Done);
    // Picks the expectation by the same rule: 0.9 is finite and is expected back, NaN leaves the
    // 0.5 set above.
    EXPECT_FLOAT_EQ(AI_EvalFunc_CAMGetFieldOfView_C(0), std::isfinite(fov) ? fov : 0.5f);
    EXPECT_EQ(AI_EvalFunc_CAMGetViewObject_C(0), camera_);
    const std::vector<AI_tdst_Message> box = Box(camera_);
    // Exactly one message on each pass, so messages do not pile up from the first to the second.
    // The check is fatal because the next lines read element 0.
    ASSERT_EQ(box.size(), 1u);
    EXPECT_EQ(box[0].i_Id, 110);
    EXPECT_EQ(box[0].i_Type, 0);
  }
}

// The hero is hidden within 0.2 m of his raised head; the field of view
// blends toward the target with the real frame time and is set on view 0.
TEST_F(CameraData, HeroVisibilityAndFieldOfViewBlend) {
  // Two rules in one table. Visibility: the measured point lies 1.5 above the hero, so an offset
  // of z 1.6 is 0.1 away and hides him, while 0.21 beside it does not. Blend: the factor grows by
  // the real frame time, then the view moves that share of the way to the target. From 0.5 with
  // 0.02 it becomes 0.52, and 1 + (2 - 1) * 0.52 = 1.52. When the value already equals the target
  // the factor returns to 0, as 0.7 does in the "at the head" case.
  const struct {
    const char* what;
    // Offset from the hero's position, not a world position. The offset of 0 counts as far because
    // it is 1.5 below the measured point.
    V camera;
    // The field of view in use, the one aimed at, the blend factor before the frame, and the
    // game's time factor.
    float blended, target, blend, factor;
    // The expected shown flag as a digit, "1" shown and "0" hidden; it is turned into a number at
    // the comparison.
    const char* shown;
    // The blend factor and the field of view after one run. In the capped case 0.99 + 0.02 = 1.01
    // is held at 1, which gives exactly the target 2.0.
    float blendAfter, fovAfter;
  } cases[] = {
      {"far, blending", {0, 0, 0}, 1.0f, 2.0f, 0.5f, 1.0f, "1", 0.52f, 1.52f},
      {"slow motion doubles the step", {0, 0, 0}, 1.0f, 2.0f, 0.5f, 0.5f, "1", 0.54f, 1.54f},
      {"blend capped at 1", {0, 0, 0}, 1.0f, 2.0f, 0.99f, 1.0f, "1", 1.0f, 2.0f},
      {"at the head", {0, 0, 1.6f}, 1.0f, 1.0f, 0.7f, 1.0f, "0", 0.0f, 1.0f},
      {"just beyond 0.2", {0, 0.21f, 1.5f}, 1.0f, 1.0f, 0.0f, 1.0f, "1", 0.0f, 1.0f},
      {"just within 0.2", {0, 0.19f, 1.5f}, 1.0f, 1.0f, 0.0f, 1.0f, "0", 0.0f, 1.0f},
      {"just beyond 0.2 across x", {-0.21f, 0, 1.5f}, 1.0f, 1.0f, 0.0f, 1.0f, "1", 0.0f, 1.0f},
      {"just within 0.2 across x", {-0.19f, 0, 1.5f}, 1.0f, 1.0f, 0.0f, 1.0f, "0", 0.0f, 1.0f},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // The log is shared by the cases, so it is emptied before each one.
    calls_.Clear();
    // The hero stands away from the origin; the camera is placed from him.
    const V hero{10, -4, 2};
    const V at{hero.x + c.camera.x, hero.y + c.camera.y, hero.z + c.camera.z};
    AI_EvalFunc_OBJSetPosition_C(camera_, &at);
    AI_EvalFunc_OBJSetPosition_C(heroObject_, &hero);
    // Cleared on each pass, so the 1 expected after the run has to come from the routine.
    C()->mi_UseZoneHistory = 0;
    C()->mf_BlendedFov = c.blended;
    C()->mf_TargetFov = c.target;
    C()->mf_FovBlend = c.blend;
    // The step is the frame time divided by this factor. At 0.5 it is 0.02 / 0.5 = 0.04, so the
    // blend goes from 0.5 to 0.54 and keeps its pace in slow motion.
    TIM_gf_TimeFactor = c.factor;
    ENG_gf_FrameTime = 0.02f;
    // Neither 0 nor 1, so a run that leaves the flag alone fails in the shown cases as well as the
    // hidden ones.
    Hero()->b_OverlayEnabled = 7;
    EXPECT_EQ(Run(CAM_Main_HeroVisibilityAndFov), MOD_C_Done);
    EXPECT_EQ(C()->mi_UseZoneHistory, 1);
    // The hero's shown flag.
    EXPECT_EQ(Hero()->b_OverlayEnabled, c.shown[0] - '0');
    // Hiding or showing the hero must leave the call log empty; the effect is read from the flag
    // itself.
    EXPECT_EQ(calls_.calls, Strings{});
    // A tolerance, because 0.5 + 0.02 and the blend after it are not exact in binary floats.
    EXPECT_NEAR(C()->mf_FovBlend, c.blendAfter, 1e-5);
    EXPECT_NEAR(C()->mf_BlendedFov, c.fovAfter, 1e-5);
    // Read from view 0, to show that the blended value was passed on and not only kept in the
    // camera's variables.
    EXPECT_NEAR(AI_EvalFunc_CAMGetFieldOfView_C(0), c.fovAfter, 1e-5);
  }
}

// The field of view blends from 1.0 to 0.5 over frames of real time 0.25
// (frame time 0.0625 at factor 0.25): 0.875, then 0.6875; the blend factor
// stops at 1, where the target is reached, and goes back to 0 after.
TEST_F(CameraData, FieldOfViewBlendOverFrames) {
  // Set once, outside the loop. Each run continues from the values left by the run before, which
  // is what this test adds to the single-frame cases.
  C()->mf_BlendedFov = 1.0f;
  C()->mf_TargetFov = 0.5f;
  C()->mf_FovBlend = 0.0f;
  // 0.0625 / 0.25 gives a real step of 0.25. The numbers are binary fractions, so the sequence
  // below has no rounding to allow for.
  TIM_gf_TimeFactor = 0.25f;
  ENG_gf_FrameTime = 0.0625f;
  // Pairs of blend factor and field of view. Each frame blends from the current value, not from
  // the first one: 1 - 0.5 * 0.25 = 0.875, then 0.875 - 0.375 * 0.5 = 0.6875, then 0.6875 - 0.1875
  // * 0.75 = 0.546875. At factor 1 the value is 0.5 exactly. The fifth run finds the target
  // already reached, resets the factor to 0 and leaves the view at 0.5, ready for the next change
  // of target.
  const float want[][2] = {{0.25f, 0.875f}, {0.5f, 0.6875f}, {0.75f, 0.546875f}, {1.0f, 0.5f}, {0.0f, 0.5f}};
  for (const auto& w : want) {
    EXPECT_EQ(Run(CAM_Main_HeroVisibilityAndFov), MOD_C_Done);
    EXPECT_FLOAT_EQ(C()->mf_FovBlend, w[0]);
    EXPECT_FLOAT_EQ(C()->mf_BlendedFov, w[1]);
    EXPECT_FLOAT_EQ(AI_EvalFunc_CAMGetFieldOfView_C(0), w[1]);
  }
}

// The debug check writes its report once, only when asked; stopping the
// behaviour stops tracks 2 and 3 and leaves the others.
TEST_F(CameraData, DebugCheckReportsOnceAndStopStopsTwoTracks) {
  // Asked for and not yet reported; not asked for; asked for but already reported. The flag rises
  // only in the first case, and the third must not clear it.
  const struct {
    // The request, the reported flag before the run, and the flag after it.
    i32 check, reported, after;
  } cases[] = {{1, 0, 1}, {0, 0, 0}, {1, 1, 1}};
  for (const auto& c : cases) {
    C()->mi_DebugCheck = c.check;
    C()->mi_Reported = c.reported;
    C()->mi_DebugFrustum = 1;
    EXPECT_EQ(Run(CAM_Main_DebugCheck), MOD_C_Done);
    EXPECT_EQ(C()->mi_Reported, c.after);
    // The queries answer through a pointer. Starting at -1, which is no valid answer, makes a
    // query that writes nothing fail. The other tests do the same.
    i32 out = -1;
    CAM_Main_HasReported(camera_, &out);
    // The query must agree with the variable checked just above.
    EXPECT_EQ(out, c.after);
  }
  // Only the return value is checked here: the trace must run to its end.
  EXPECT_EQ(Run(CAM_Main_DebugTrace), MOD_C_Done);
  // All four tracks get the same routine first, so an empty track afterwards can only be one that
  // was stopped.
  for (i32 t = 0; t < 4; ++t) SetTrack(t, CAM_C_KeyShot);
  EXPECT_EQ(Run(CAM_Main_StopBehaviour), MOD_C_Done);
  // Tracks 0 and 1 must survive, since stopping a behaviour must not also stop what runs on them.
  EXPECT_EQ(Track(0), Function(CAM_C_KeyShot));
  EXPECT_EQ(Track(1), Function(CAM_C_KeyShot));
  EXPECT_EQ(Track(2), nullptr);
  EXPECT_EQ(Track(3), nullptr);
}

// The zone and target queries count set entries, codes resolved.
TEST_F(CameraData, ZoneAndTargetQueries) {
  // Two different objects, so the target query can be asked about one that is in the list and one
  // that is not.
  OBJ_tdst_GameObject* zone = Loose();
  OBJ_tdst_GameObject* enemy = Loose();
  // Makes code 1 resolve to this object, both in the zone slots and in the target slot further
  // down.
  OBJ_gpst_MainActor = enemy;
  const struct {
    const char* what;
    // Pairs of slot and raw word. A word is either an object's word or a small code: 1 stands for
    // the main actor, 2 for the companion.
    std::vector<std::pair<i32, u32>> zones;
    // Slots that resolve to an object. The word 2 is not 0, but with no companion it resolves to
    // nothing and is not counted.
    i32 count;
  } cases[] = {
      {"none", {}, 0},
      {"last slot", {{7, plat::PtrToWord(zone)}}, 1},
      {"first and code 1", {{0, plat::PtrToWord(zone)}, {3, 1}}, 2},
      {"code 2 without a companion", {{4, 2}}, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Cleared for each case, since the words of the case before would still be counted.
    for (i32 i = 0; i < CAM_C_NbActiveZones; ++i) C()->mo_ActiveZones[i].ul_Word = 0;
    // Words are written directly, not through Set, because a code has no object to pass.
    for (const auto& [slot, word] : c.zones) C()->mo_ActiveZones[slot].ul_Word = word;
    i32 n = -1, any = -1;
    CAM_Main_CountActiveZones(camera_, &n);
    CAM_Main_HasActiveZones(camera_, &any);
    EXPECT_EQ(n, c.count);
    // The second query gives 0 or 1, not the count: two zones still give 1.
    EXPECT_EQ(any, c.count ? 1 : 0);
  }
  i32 out = -1;
  // The last of the eight slots, with the others left alone, so the search has to go through the
  // whole list.
  C()->mo_Targets[7].Set(enemy);
  CAM_Main_IsTarget(camera_, &out, enemy);
  EXPECT_EQ(out, 1);
  // An object that is in no slot must not match, although the list is not empty.
  CAM_Main_IsTarget(camera_, &out, zone);
  EXPECT_EQ(out, 0);
  // The same slot now holds code 1 in place of the object. The query must resolve it before
  // comparing, since the raw word no longer equals the object's.
  C()->mo_Targets[7].ul_Word = 1;
  CAM_Main_IsTarget(camera_, &out, enemy);
  EXPECT_EQ(out, 1);
  // The answer comes from the count variable, not from the slots: with count 0 it is 0 although
  // slot 7 is still filled. The test is for a value other than 0, so -1 gives 1.
  for (i32 count : {0, 3, -1}) {
    C()->mi_TargetCount = count;
    CAM_Main_HasTargets(camera_, &out);
    EXPECT_EQ(out, count ? 1 : 0);
  }
  // Starts as a real object, so that the null expected outside zone mode must have been written by
  // the call.
  OBJ_tdst_GameObject* got = enemy;
  C()->mo_CurrentZone.Set(zone);
  // The current zone stays set throughout. Only mode 1 hands it out; modes 0 and 2 give null, so
  // callers have to expect null.
  for (i32 mode : {1, 0, 2}) {
    C()->mi_CurrentMode = mode;
    CAM_Main_GetCurrentZoneIfZoneMode(camera_, &got);
    EXPECT_EQ(got, mode == 1 ? zone : nullptr);
  }
}

// The flag procedures and queries.
TEST_F(CameraData, FlagProceduresAndQueries) {
  i32 out = -1;
  // The variable says unlocked and the query says locked, so the two are opposite.
  for (i32 unlocked : {0, 1}) {
    C()->mi_TimeFactorUnlocked = unlocked;
    CAM_Main_IsTimeFactorLocked(camera_, &out);
    EXPECT_EQ(out, unlocked ? 0 : 1);
  }
  // The answer is 0 only when an event is pending and its kind is 8. The second case has kind 8
  // left over with nothing pending, which counts as not event 8.
  const struct {
    i32 pending, kind, notEight;
  } events[] = {{1, 8, 0}, {0, 8, 1}, {1, 7, 1}, {0, 0, 1}};
  for (const auto& e : events) {
    C()->mi_EventPending = e.pending;
    C()->mi_PendingEvent = e.kind;
    CAM_Main_IsNotEvent8(camera_, &out);
    EXPECT_EQ(out, e.notEight);
  }
  // Two calls bring the side back: the flag flips between 0 and 1 and does not count up.
  C()->mi_SideFlipped = 0;
  CAM_Main_ToggleSide(camera_);
  EXPECT_EQ(C()->mi_SideFlipped, 1);
  CAM_Main_ToggleSide(camera_);
  EXPECT_EQ(C()->mi_SideFlipped, 0);
  // Kind 0 raises the first request, kind 1 the second. Other kinds, 2 and -1 here, are ignored
  // and raise neither.
  const struct {
    i32 kind, a, b;
  } requests[] = {{0, 1, 0}, {1, 0, 1}, {2, 0, 0}, {-1, 0, 0}};
  for (const auto& r : requests) {
    // Both flags are lowered before each kind, so a flag raised by the case before cannot pass for
    // this one's.
    C()->mi_RequestA = C()->mi_RequestB = 0;
    CAM_Main_SetRequestFlag(camera_, r.kind);
    EXPECT_EQ(C()->mi_RequestA, r.a);
    EXPECT_EQ(C()->mi_RequestB, r.b);
  }
  C()->mf_BlockedTime = 3.0f;
  CAM_Main_ClearBlockedTime(camera_);
  EXPECT_EQ(C()->mf_BlockedTime, 0.0f);
  // Set stores the actor in a slot of the variable block, and Get must resolve that slot back to
  // the same object.
  OBJ_tdst_GameObject* actor = Loose();
  CAM_Main_SetTrackedActor(camera_, actor);
  EXPECT_EQ(C()->mo_TrackedActor.Get(), actor);
  // The change of state takes effect within the call: the requested and the current mode both
  // become 3, and track 2 at once holds the routine of that mode, the free debug camera.
  C()->mi_CurrentMode = 0;
  CAM_Main_SetMainState(camera_, 3);
  EXPECT_EQ(C()->mi_RequestedMode, 3);
  EXPECT_EQ(C()->mi_CurrentMode, 3);
  EXPECT_EQ(Track(2), Function(CAM_C_KeyFreeDebugCamera));
  // The setting and the size in use are two variables; changing the setting has no effect until it
  // is applied by this call.
  C()->mf_CollisionSizeSetting = 0.75f;
  CAM_Main_ApplyCollisionSize(camera_);
  EXPECT_EQ(C()->mf_CollisionSize, 0.75f);
}

// The real frame time is the frame time without the time factor; a factor
// that is not above 0 leaves the frame time as it is.
TEST_F(CameraData, RealDeltaTimeUndoesTheTimeFactor) {
  // Frame time divided by the factor: 0.02 / 0.25 = 0.08 and 0.02 / 2 = 0.01. For 0, -1 and NaN
  // the frame time of 0.02 comes back unchanged, so no division by 0 and no negative step can
  // reach a blend. The last case changes the frame time itself, 0.01 / 0.25 = 0.04, to show that
  // it is read and not assumed.
  const struct {
    float factor, dt;
    // Used by the cases that give only two values.
    float frame = 0.02f;
  } cases[] = {{1.0f, 0.02f},  {0.25f, 0.08f}, {2.0f, 0.01f},         {0.0f, 0.02f},
               {-1.0f, 0.02f}, {kNaN, 0.02f},  {0.25f, 0.04f, 0.01f}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.factor);
    ENG_gf_FrameTime = c.frame;
    TIM_gf_TimeFactor = c.factor;
    // No case expects a negative time, so a call that writes nothing fails.
    float dt = -1.0f;
    CAM_Main_GetRealDeltaTime(camera_, &dt);
    EXPECT_FLOAT_EQ(dt, c.dt);
  }
}

// In the look view, the companion raised 1.5 m counts as centred when it
// projects within 0.25-0.75 on both screen axes of view 0.
TEST_F(CameraData, ActorCenteredInTheMiddleHalfOfTheView) {
  // A display built by hand on the stack, so that projection can be tested without a real window.
  // It is zeroed first and then given only the values set below.
  GDI_tdst_DisplayData dd{};
  dd.l_Width = 640;
  dd.l_Height = 480;
  dd.st_ViewSettings = {0, 1.0f, 0.75f, 0};
  CAM_tdst_Camera& cam = dd.st_Camera;
  CAM_Init(&cam);
  // A right angle across the 640-pixel width gives a focal length of 320 / tan(45 degrees) = 320
  // pixels, the value set on the next line. Changing one of them requires the other to follow.
  cam.f_FieldOfVision = 1.5707964f;
  cam.f_FocalX = cam.f_FocalY = 320.0f;
  // The centre is half the viewport on each axis, so a point straight ahead projects to 0.5, 0.5.
  cam.f_CenterX = 320.0f;
  cam.f_CenterY = 240.0f;
  cam.f_ViewportWidth = 640.0f;
  cam.f_ViewportHeight = 480.0f;
  WOR_tdst_View* view = &World()->dst_View[0];
  // Kept because the display is a local variable: the view must stop pointing at it before the
  // test returns.
  GDI_tdst_DisplayData* saved = view->pst_DisplayData;
  view->pst_DisplayData = &dd;
  // An identity matrix leaves the camera at the origin without rotation. It is handed to the
  // camera first, and the view matrix is then computed from it.
  MATH_SetIdentityMatrix(&view->st_CameraMatrix);
  CAM_SetObjectMatrix(&cam, &view->st_CameraMatrix);
  CAM_ComputeViewMatrix(&cam);
  // Stands in as the companion whose position the query projects. It is created once and moved for
  // each case.
  OBJ_tdst_GameObject* companion = Loose();
  OBJ_gpst_SpecialActor = companion;
  const struct {
    const char* what;
    // The place on the screen where the raised point should appear, as a fraction of width and
    // height.
    float x, y;
    // The view mode: 1 is the look view, the only one in which the answer can be 1.
    i32 look;
    // Whether a companion exists in this case.
    bool actor;
    i32 centred;
  } cases[] = {
      {"middle", 0.5f, 0.5f, 1, true, 1},
      {"just inside left", 0.255f, 0.5f, 1, true, 1},
      {"just outside left", 0.245f, 0.5f, 1, true, 0},
      {"just inside right", 0.745f, 0.5f, 1, true, 1},
      {"just outside right", 0.755f, 0.5f, 1, true, 0},
      {"just inside top", 0.5f, 0.745f, 1, true, 1},
      {"just outside top", 0.5f, 0.755f, 1, true, 0},
      {"just inside bottom", 0.5f, 0.255f, 1, true, 1},
      {"just outside bottom", 0.5f, 0.245f, 1, true, 0},
      {"not the look view", 0.5f, 0.5f, 0, true, 0},
      {"no companion", 0.5f, 0.5f, 1, false, 0},
  };
  // Each edge of the 0.25 to 0.75 band is tried 0.005 inside and 0.005 outside, with the other
  // axis held at 0.5, so a failure points to one edge. Larger y is towards the top here. The last
  // two cases put the point in the middle and take away one other condition each.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const V screen{c.x, c.y, 4.0f};
    V world{0, 0, 0};
    // Works backwards: the wanted screen point becomes a world point, and the companion is then
    // put where the query will find it.
    AI_EvalFunc_CAMUnprojectPoint_C(0, &screen, &world);
    V back{0, 0, 0};
    // Projects the point again to check the set-up. If the round trip is off, the test ends here
    // and the fault is not put down to the query.
    AI_EvalFunc_CAMProjectPoint_C(0, &world, &back);
    ASSERT_NEAR(back.x, c.x, 1e-4);
    ASSERT_NEAR(back.y, c.y, 1e-4);
    // The query raises the companion's position by 1.5 m before projecting. Placing him that much
    // lower puts the raised point exactly on the wanted one.
    const V feet{world.x, world.y, world.z - 1.5f};
    AI_EvalFunc_OBJSetPosition_C(companion, &feet);
    // Set on each pass and not only for the case without a companion, so one case cannot affect
    // the next.
    OBJ_gpst_SpecialActor = c.actor ? companion : nullptr;
    C()->mi_ViewMode = c.look;
    i32 out = -1;
    CAM_Main_IsActorCentered(camera_, &out);
    EXPECT_EQ(out, c.centred);
  }
  // Without a camera on view 0 nothing projects.
  view->pst_DisplayData = nullptr;
  // The last case of the loop took the companion away. He is put back, and the look view set, so
  // that the missing display is the only reason left for the answer 0.
  OBJ_gpst_SpecialActor = companion;
  C()->mi_ViewMode = 1;
  i32 out = -1;
  CAM_Main_IsActorCentered(camera_, &out);
  EXPECT_EQ(out, 0);
  // The companion belongs to this test, so the global is emptied again.
  OBJ_gpst_SpecialActor = nullptr;
  // Puts back the view's own display; the local one is gone once the test returns.
  view->pst_DisplayData = saved;
}

// The display float is written only when it differs.
TEST_F(CameraData, DisplayFloatChanges) {
  // The float lives in the current display data, so an empty one of the test's own takes its place
  // for the duration.
  GDI_tdst_DisplayData dd{};
  GDI_tdst_DisplayData* saved = GDI_gpst_CurrentDisplayData;
  GDI_gpst_CurrentDisplayData = &dd;
  // The display starts at 0, so 2.5 differs and must be written.
  CAM_Main_SetDisplayFloat(camera_, 2.5f);
  EXPECT_EQ(AI_EvalFunc_WORGetDisplayFloat_C(), 2.5f);
  // 0 is a value like any other: it differs from 2.5 and must replace it, not be taken as "nothing
  // to set".
  CAM_Main_SetDisplayFloat(camera_, 0.0f);
  EXPECT_EQ(AI_EvalFunc_WORGetDisplayFloat_C(), 0.0f);
  // Restores the global pointer before the local display goes out of scope.
  GDI_gpst_CurrentDisplayData = saved;
}

}  // namespace

}  // namespace camera_data_test
