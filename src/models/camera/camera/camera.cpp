// The main camera model: its variables, set-up, start, message reader, the
// hero visibility and field-of-view step, the debug traces and the small
// procedures that read or write its variables.
#include "models/managers/actor_list/actor_list.h"
#include "models/camera/camera/camera.h"

#include <cmath>

#include "ai/library/ai_cam.h"
#include "ai/library/ai_col.h"
#include "ai/library/ai_control.h"
#include "ai/library/ai_math.h"
#include "ai/library/ai_msg.h"
#include "ai/library/ai_obj.h"
#include "ai/library/ai_snd.h"
#include "ai/library/ai_time.h"
#include "ai/library/ai_world.h"
#include "models/managers/actor_manager/actor_manager.h"
#include "models/camera/camera_manager/camera_manager.h"
#include "models/hero/tarvek/tarvek.h"
#include "models/runtime/call_log.h"
#include "platform/p32.h"
#include "models/managers/actor_list/actor_list_queries.h"

namespace {

using K = MOD_VarKind;

// Drives the main camera through routines that work on the current object and procedures that work
// on the camera passed in. CAM_Main_Init clears the zone state and hands track 0 to
// CAM_Main_OnMessage, which passes each message to Handle. Handle stores requests, posts events or
// changes tracks 2 and 3. One event can wait at a time: Accepts asks whether there is room and
// Post fills it. Procedures open a MOD_ProcFrame to reach the variables and do nothing, or give a
// default answer, when these do not bind.
const MOD_tdst_VarLayout kLayout[] = {
    {0, K::Int, K::Int, {}, "mi_BlendActive"},
    {4, K::Float, K::Float, {}, "mf_TargetFov"},
    {8, K::Float, K::Float, {}, "mf_AltViewTime"},
    {12, K::Int, K::Int, {}, "mi_NormalObstacleTest"},
    {52, K::Vector, K::Vector, {}, "mv_LookSight"},
    {64, K::Float, K::Float, {}, "mf_AimDistance"},
    {68, K::Int, K::Int, {}, "mi_ViewMode"},
    {72, K::Vector, K::Vector, {}, "mv_LookOffsetInUse"},
    {88, K::Vector, K::Vector, {}, "mv_TurnAxis"},
    {84, K::Int, K::Int, {}, "mi_EventStep"},
    {100, K::Vector, K::Vector, {}, "mv_ActionShotSight"},
    {112, K::Int, K::Int, {}, "mi_LookRequestDone"},
    {116, K::Int, K::Int, {}, "mi_MinDistanceHold"},
    {120, K::Vector, K::Vector, {}, "mv_DesiredPosition"},
    {132, K::Int, K::Int, {}, "mi_RequestedMode"},
    {136, K::Vector, K::Vector, {}, "mv_StoredSight"},
    {148, K::Float, K::Float, {}, "mf_PoseStartFov"},
    {152, K::Vector, K::Vector, {}, "mv_ShakeBanking"},
    {164, K::Float, K::Float, {}, "mf_ActionHoldClock"},
    {168, K::Vector, K::Vector, {}, "mv_ViewDirection"},
    {180, K::Float, K::Float, {}, "mf_ShotDuration"},
    {184, K::Vector, K::Vector, {}, "mv_StoredPosition"},
    {196, K::Vector, K::Vector, {}, "mv_PoseStartBanking"},
    {208, K::Float, K::Float, {}, "mf_Cur_ZShiftExponent"},
    {212, K::Float, K::Float, {}, "mf_SavedFov"},
    {216, K::Float, K::Float, {}, "mf_SlowMotionClock"},
    {220, K::Vector, K::Vector, {}, "mv_PoseStartPosition"},
    {232, K::Int, K::Int, {}, "mi_ShakeActive"},
    {240, K::Vector, K::Vector, {}, "av_ShotDirections[0]"},
    {252, K::Vector, K::Vector, {}, "av_ShotDirections[1]"},
    {264, K::Vector, K::Vector, {}, "av_ShotDirections[2]"},
    {276, K::Vector, K::Vector, {}, "av_ShotDirections[3]"},
    {292, K::Vector, K::Vector, {}, "mv_Position"},
    {304, K::Int, K::Int, {}, "mi_HeroPointMode"},
    {308, K::Int, K::Int, {}, "mi_FreeCamPlaced"},
    {312, K::Float, K::Float, {}, "mf_MoveStartTime"},
    {316, K::Float, K::Float, {}, "mf_YawSpeed"},
    {320, K::Float, K::Float, {}, "mf_ShakeRampIn"},
    {324, K::Float, K::Float, {}, "mf_ShakeDuration"},
    {328, K::Float, K::Float, {}, "mf_ShakeSightAmplitude"},
    {332, K::Vector, K::Vector, {}, "mv_LookStartPosition"},
    {344, K::Vector, K::Vector, {}, "mv_ShotReturnPosition"},
    {356, K::Float, K::Float, {}, "mf_CollisionSize"},
    {360, K::Float, K::Float, {}, "mf_HandOverFov"},
    {364, K::Vector, K::Vector, {}, "mv_LastHeroPosition"},
    {376, K::Float, K::Float, {}, "mf_BlockedSince"},
    {380, K::Int, K::Int, {}, "mi_FreecamRequest"},
    {384, K::Vector, K::Vector, {}, "mv_PlacedPosition"},
    {396, K::Float, K::Float, {}, "mf_OrbitAngle"},
    {400, K::Int, K::Int, {}, "mi_TimeFactorUnlocked"},
    {404, K::Int, K::Int, {}, "mi_ShotKind"},
    {408, K::Float, K::Float, {}, "mf_PoseBlend"},
    {412, K::Vector, K::Vector, {}, "mv_ShotReturnSight"},
    {424, K::Int, K::Int, {}, "mi_CombatOrientLocked"},
    {428, K::Float, K::Float, {}, "mf_HangHeightShift"},
    {432, K::Vector, K::Vector, {}, "mv_FollowSpeeds"},
    {444, K::Object, K::Object, {}, "mo_TrackedActor"},
    {448, K::Int, K::Int, {}, "mi_Side"},
    {452, K::Vector, K::Vector, {}, "mv_Cur_TargetOffset"},
    {464, K::Float, K::Float, {}, "mf_ActionHoldClock2"},
    {468, K::Int, K::Int, {}, "mi_TargetCount"},
    {472, K::Vector, K::Vector, {}, "mv_LastTargetPoint"},
    {484, K::Int, K::Int, {}, "mi_LockDistance"},
    {488, K::Int, K::Int, {}, "mi_ZoneChanged"},
    {492, K::Int, K::Int, {}, "mi_RequestA"},
    {496, K::Int, K::Int, {}, "mi_FreeReset"},
    {500, K::Int, K::Int, {}, "mi_EventPending"},
    {504, K::Vector, K::Vector, {}, "mv_PoseBanking"},
    {516, K::Vector, K::Vector, {}, "mv_PoseDirection"},
    {528, K::Int, K::Int, {}, "mi_ReplaceNoBlend"},
    {532, K::Int, K::Int, {}, "mi_WallMinusX"},
    {536, K::Int, K::Int, {}, "mi_WallPlusY"},
    {540, K::Float, K::Float, {}, "mf_Cur_ZShiftOffset"},
    {544, K::Float, K::Float, {}, "mf_StickMoveTime"},
    {548, K::Int, K::Int, {}, "mi_ActionShotState"},
    {552, K::Float, K::Float, {}, "mf_MinDistanceClock"},
    {556, K::Int, K::Int, {}, "mi_LookAtRequest"},
    {560, K::Vector, K::Vector, {}, "mv_TargetPoint"},
    {572, K::Vector, K::Vector, {}, "mv_CutPosition"},
    {584, K::Int, K::Int, {}, "mi_CurrentMode"},
    {588, K::Vector, K::Vector, {}, "mv_PoseStartDirection"},
    {600, K::Float, K::Float, {}, "mf_PoseFov"},
    {604, K::Float, K::Float, {}, "mf_ShakeRampOut"},
    {608, K::Float, K::Float, {}, "mf_ActionShotClock"},
    {612, K::Int, K::Int, {}, "mi_ActionShotRefused"},
    {616, K::Vector, K::Vector, {}, "mv_BlendStartDirection"},
    {628, K::Int, K::Int, {}, "mi_TargetKind"},
    {632, K::Float, K::Float, {}, "mf_TrajDistance"},
    {636, K::Vector, K::Vector, {}, "mv_MoveSinceCut"},
    {648, K::Float, K::Float, {}, "mf_ShakeSight"},
    {652, K::Int, K::Int, {}, "mi_WallPlusX"},
    {656, K::Float, K::Float, {}, "mf_Cur_Combat_TrajMin"},
    {660, K::Int, K::Int, {}, "mi_CombatSettingsChanged"},
    {664, K::Int, K::Int, {}, "mi_ForceActionShot"},
    {668, K::Int, K::Int, {}, "mi_CombatStickHold"},
    {672, K::Int, K::Int, {}, "mi_HeroVar412"},
    {676, K::Float, K::Float, {}, "mf_BlendStartTime"},
    {684, K::Int, K::Int, {}, "mi_Reported"},
    {680, K::Float, K::Float, {}, "mf_EventTime"},
    {688, K::Vector, K::Vector, {}, "mv_PoseOrigin"},
    {700, K::Float, K::Float, {}, "mf_Cur_Combat_TrajMax"},
    {704, K::Vector, K::Vector, {}, "av_ShotPositions[0]"},
    {716, K::Vector, K::Vector, {}, "av_ShotPositions[1]"},
    {728, K::Vector, K::Vector, {}, "av_ShotPositions[2]"},
    {740, K::Vector, K::Vector, {}, "av_ShotPositions[3]"},
    {756, K::Int, K::Int, {}, "mi_RequestB"},
    {760, K::Float, K::Float, {}, "mf_BlendRatioOut"},
    {764, K::Int, K::Int, {}, "mi_EventPhase"},
    {768, K::Float, K::Float, {}, "mf_ShakeClock"},
    {772, K::Float, K::Float, {}, "mf_ShakeRoll"},
    {776, K::Float, K::Float, {}, "mf_ShakeRollAmplitude"},
    {780, K::Int, K::Int, {}, "mi_WallMinusY"},
    {784, K::Float, K::Float, {}, "mf_FollowClock"},
    {788, K::Float, K::Float, {}, "mf_BlendRatio"},
    {792, K::Int, K::Int, {}, "mi_StickHeld"},
    {796, K::Float, K::Float, {}, "mf_Cur_Combat_HeightNear"},
    {800, K::Int, K::Int, {}, "mi_CombatVar800"},
    {804, K::Float, K::Float, {}, "mf_IdleClock"},
    {808, K::Int, K::Int, {}, "mi_DebugCheck"},
    {812, K::Int, K::Int, {}, "mi_ShotFlag"},
    {816, K::Int, K::Int, {}, "mi_ShotRequested"},
    {820, K::Vector, K::Vector, {}, "mv_CombatAim"},
    {832, K::Int, K::Int, {}, "mi_ShotVar832"},
    {836, K::Float, K::Float, {}, "mf_Cur_Combat_HeightFar"},
    {840, K::Vector, K::Vector, {}, "mv_ActionShotPosition"},
    {852, K::Vector, K::Vector, {}, "mv_BlendStart"},
    {864, K::Int, K::Int, {}, "mi_CutPending"},
    {868, K::Float, K::Float, {}, "mf_FitFov"},
    {872, K::Int, K::Int, {}, "mi_Recentre"},
    {876, K::Vector, K::Vector, {}, "mv_BlendTarget"},
    {888, K::Int, K::Int, {}, "mi_FreeOrientLocked"},
    {896, K::Vector, K::Vector, {}, "mv_LookAtDirection"},
    {908, K::Int, K::Int, {}, "mi_MinDistanceArmed"},
    {912, K::Float, K::Float, {}, "mf_BlendedFov"},
    {916, K::Int, K::Int, {}, "mi_OrientFromTrajectory"},
    {920, K::Float, K::Float, {}, "mf_DebugMoveSpeed"},
    {924, K::Int, K::Int, {}, "mi_ShotKeepsHero"},
    {928, K::Int, K::Int, {}, "mi_LastSide"},
    {944, K::Vector, K::Vector, {}, "mv_CutOffsetA"},
    {956, K::Vector, K::Vector, {}, "mv_CutOffsetB"},
    {968, K::Int, K::Int, {}, "mi_NoShake"},
    {972, K::Int, K::Int, {}, "mi_PadIndex"},
    {976, K::Vector, K::Vector, {}, "mv_EventVectorA"},
    {988, K::Int, K::Int, {}, "mi_EventVariant"},
    {992, K::Int, K::Int, {}, "mi_DebugZoneStandard"},
    {996, K::Int, K::Int, {}, "mi_ShowZShiftCurve"},
    {1004, K::Float, K::Float, {}, "mf_FovBlend"},
    {1008, K::Int, K::Int, {}, "mi_StartBlendPending"},
    {1012, K::Vector, K::Vector, {}, "mv_HeroSight"},
    {1024, K::Int, K::Int, {}, "mi_WallCrossed"},
    {1028, K::Float, K::Float, {}, "mf_BlendSpeed"},
    {1040, K::Object, K::Object, {}, "mo_CurrentZone"},
    {1044, K::Int, K::Int, {}, "mi_IdleRecentre"},
    {1048, K::Int, K::Int, {}, "mi_HeroHidden"},
    {1052, K::Array1, K::Float, {20, 0}, "af_RaySlotMinCount"},
    {1136, K::Object, K::Object, {}, "mo_PreviousZone"},
    {1140, K::Float, K::Float, {}, "mf_LastStickY"},
    {1144, K::Vector, K::Vector, {}, "mv_HeroPoint"},
    {1156, K::Float, K::Float, {}, "mf_WallSlideSince"},
    {1160, K::Float, K::Float, {}, "mf_ReturnFov"},
    {1168, K::Int, K::Int, {}, "mi_RaySlotSurface[0]"},
    {1172, K::Int, K::Int, {}, "mi_RaySlotSurface[1]"},
    {1176, K::Int, K::Int, {}, "mi_RaySlotSurface[2]"},
    {1180, K::Int, K::Int, {}, "mi_RaySlotSurface[3]"},
    {1184, K::Int, K::Int, {}, "mi_RaySlotSurface[4]"},
    {1188, K::Int, K::Int, {}, "mi_RaySlotSurface[5]"},
    {1192, K::Int, K::Int, {}, "mi_RaySlotSurface[6]"},
    {1196, K::Int, K::Int, {}, "mi_RaySlotSurface[7]"},
    {1200, K::Int, K::Int, {}, "mi_RaySlotSurface[8]"},
    {1204, K::Int, K::Int, {}, "mi_RaySlotSurface[9]"},
    {1208, K::Int, K::Int, {}, "mi_RaySlotSurface[10]"},
    {1212, K::Int, K::Int, {}, "mi_RaySlotSurface[11]"},
    {1216, K::Int, K::Int, {}, "mi_RaySlotSurface[12]"},
    {1220, K::Int, K::Int, {}, "mi_RaySlotSurface[13]"},
    {1224, K::Int, K::Int, {}, "mi_RaySlotSurface[14]"},
    {1228, K::Int, K::Int, {}, "mi_RaySlotSurface[15]"},
    {1232, K::Int, K::Int, {}, "mi_RaySlotSurface[16]"},
    {1236, K::Int, K::Int, {}, "mi_RaySlotSurface[17]"},
    {1240, K::Int, K::Int, {}, "mi_RaySlotSurface[18]"},
    {1244, K::Int, K::Int, {}, "mi_RaySlotSurface[19]"},
    {1248, K::Float, K::Float, {}, "mf_ShiftSizeLow"},
    {1252, K::Float, K::Float, {}, "mf_FinisherShotChance"},
    {1260, K::Object, K::Object, {}, "mo_ActiveZones[0]"},
    {1264, K::Object, K::Object, {}, "mo_ActiveZones[1]"},
    {1268, K::Object, K::Object, {}, "mo_ActiveZones[2]"},
    {1272, K::Object, K::Object, {}, "mo_ActiveZones[3]"},
    {1276, K::Object, K::Object, {}, "mo_ActiveZones[4]"},
    {1280, K::Object, K::Object, {}, "mo_ActiveZones[5]"},
    {1284, K::Object, K::Object, {}, "mo_ActiveZones[6]"},
    {1288, K::Object, K::Object, {}, "mo_ActiveZones[7]"},
    {1296, K::Float, K::Float, {}, "mf_CollisionSizeSetting"},
    {1300, K::Float, K::Float, {}, "mf_ShiftSizeHigh"},
    {1308, K::Int, K::Int, {}, "mi_RaySlotResult[0]"},
    {1312, K::Int, K::Int, {}, "mi_RaySlotResult[1]"},
    {1316, K::Int, K::Int, {}, "mi_RaySlotResult[2]"},
    {1320, K::Int, K::Int, {}, "mi_RaySlotResult[3]"},
    {1324, K::Int, K::Int, {}, "mi_RaySlotResult[4]"},
    {1328, K::Int, K::Int, {}, "mi_RaySlotResult[5]"},
    {1332, K::Int, K::Int, {}, "mi_RaySlotResult[6]"},
    {1336, K::Int, K::Int, {}, "mi_RaySlotResult[7]"},
    {1340, K::Int, K::Int, {}, "mi_RaySlotResult[8]"},
    {1344, K::Int, K::Int, {}, "mi_RaySlotResult[9]"},
    {1348, K::Int, K::Int, {}, "mi_RaySlotResult[10]"},
    {1352, K::Int, K::Int, {}, "mi_RaySlotResult[11]"},
    {1356, K::Int, K::Int, {}, "mi_RaySlotResult[12]"},
    {1360, K::Int, K::Int, {}, "mi_RaySlotResult[13]"},
    {1364, K::Int, K::Int, {}, "mi_RaySlotResult[14]"},
    {1368, K::Int, K::Int, {}, "mi_RaySlotResult[15]"},
    {1372, K::Int, K::Int, {}, "mi_RaySlotResult[16]"},
    {1376, K::Int, K::Int, {}, "mi_RaySlotResult[17]"},
    {1380, K::Int, K::Int, {}, "mi_RaySlotResult[18]"},
    {1384, K::Int, K::Int, {}, "mi_RaySlotResult[19]"},
    {1388, K::Int, K::Int, {}, "mi_LastHitSurface"},
    {1392, K::Float, K::Float, {}, "mf_ZoneEnterTime"},
    {1396, K::Float, K::Float, {}, "mf_IdleDelay"},
    {1400, K::Int, K::Int, {}, "mi_AltViewRequest"},
    {1404, K::Int, K::Int, {}, "mi_HeroAction"},
    {1408, K::Float, K::Float, {}, "mf_ShiftSizeMax"},
    {1412, K::Float, K::Float, {}, "mf_ActionShotChance"},
    {1416, K::Int, K::Int, {}, "mi_PendingEvent"},
    {1420, K::Vector, K::Vector, {}, "mv_ReturnSight"},
    {1432, K::Float, K::Float, {}, "mf_SlowMotionDuration"},
    {1436, K::Vector, K::Vector, {}, "mv_InitialSight"},
    {1448, K::Int, K::Int, {}, "mi_UseZoneHistory"},
    {1456, K::Vector, K::Vector, {}, "mv_InitialSightCopy"},
    {1472, K::Object, K::Object, {}, "mo_Targets[0]"},
    {1476, K::Object, K::Object, {}, "mo_Targets[1]"},
    {1480, K::Object, K::Object, {}, "mo_Targets[2]"},
    {1484, K::Object, K::Object, {}, "mo_Targets[3]"},
    {1488, K::Object, K::Object, {}, "mo_Targets[4]"},
    {1492, K::Object, K::Object, {}, "mo_Targets[5]"},
    {1496, K::Object, K::Object, {}, "mo_Targets[6]"},
    {1500, K::Object, K::Object, {}, "mo_Targets[7]"},
    {1504, K::Int, K::Int, {}, "mi_ModeBeforeEvent"},
    {1508, K::Float, K::Float, {}, "mf_DefaultTurnRate"},
    {1512, K::Float, K::Float, {}, "mf_FollowHeight"},
    {1516, K::Float, K::Float, {}, "mf_LastTargetZ"},
    {1520, K::Float, K::Float, {}, "mf_OrbitStickSpeed"},
    {1524, K::Vector, K::Vector, {}, "mv_ReturnPosition"},
    {1536, K::Object, K::Object, {}, "mo_LastHitObject"},
    {1540, K::Float, K::Float, {}, "mf_StartFov"},
    {1548, K::Object, K::Object, {}, "mo_ZoneHistory[0]"},
    {1552, K::Object, K::Object, {}, "mo_ZoneHistory[1]"},
    {1556, K::Object, K::Object, {}, "mo_ZoneHistory[2]"},
    {1560, K::Object, K::Object, {}, "mo_ZoneHistory[3]"},
    {1564, K::Object, K::Object, {}, "mo_ZoneHistory[4]"},
    {1568, K::Object, K::Object, {}, "mo_ZoneHistory[5]"},
    {1572, K::Object, K::Object, {}, "mo_ZoneHistory[6]"},
    {1576, K::Object, K::Object, {}, "mo_ZoneHistory[7]"},
    {1580, K::Object, K::Object, {}, "mo_ZoneHistory[8]"},
    {1584, K::Object, K::Object, {}, "mo_ZoneHistory[9]"},
    {1588, K::Int, K::Int, {}, "mi_SideFlipped"},
    {1596, K::Int, K::Int, {}, "mi_RaySlotCobFlags[0]"},
    {1600, K::Int, K::Int, {}, "mi_RaySlotCobFlags[1]"},
    {1604, K::Int, K::Int, {}, "mi_RaySlotCobFlags[2]"},
    {1608, K::Int, K::Int, {}, "mi_RaySlotCobFlags[3]"},
    {1612, K::Int, K::Int, {}, "mi_RaySlotCobFlags[4]"},
    {1616, K::Int, K::Int, {}, "mi_RaySlotCobFlags[5]"},
    {1620, K::Int, K::Int, {}, "mi_RaySlotCobFlags[6]"},
    {1624, K::Int, K::Int, {}, "mi_RaySlotCobFlags[7]"},
    {1628, K::Int, K::Int, {}, "mi_RaySlotCobFlags[8]"},
    {1632, K::Int, K::Int, {}, "mi_RaySlotCobFlags[9]"},
    {1636, K::Int, K::Int, {}, "mi_RaySlotCobFlags[10]"},
    {1640, K::Int, K::Int, {}, "mi_RaySlotCobFlags[11]"},
    {1644, K::Int, K::Int, {}, "mi_RaySlotCobFlags[12]"},
    {1648, K::Int, K::Int, {}, "mi_RaySlotCobFlags[13]"},
    {1652, K::Int, K::Int, {}, "mi_RaySlotCobFlags[14]"},
    {1656, K::Int, K::Int, {}, "mi_RaySlotCobFlags[15]"},
    {1660, K::Int, K::Int, {}, "mi_RaySlotCobFlags[16]"},
    {1664, K::Int, K::Int, {}, "mi_RaySlotCobFlags[17]"},
    {1668, K::Int, K::Int, {}, "mi_RaySlotCobFlags[18]"},
    {1672, K::Int, K::Int, {}, "mi_RaySlotCobFlags[19]"},
    {1676, K::Vector, K::Vector, {}, "mv_DefaultLookAtOffset"},
    {1700, K::Int, K::Int, {}, "mi_EventHeroAction"},
    {1704, K::Vector, K::Vector, {}, "mv_EventVectorB"},
    {1716, K::Float, K::Float, {}, "mf_DefaultBlendTime"},
    {1720, K::Vector, K::Vector, {}, "mv_DefaultCameraOffset"},
    {1732, K::Float, K::Float, {}, "mf_DebugSpeedScale"},
    {1736, K::Float, K::Float, {}, "mf_BlockedTime"},
    {1740, K::Int, K::Int, {}, "mi_LastHitCobFlags"},
    {1748, K::Vector, K::Vector, {}, "mv_LookAtPosition"},
    {1760, K::Int, K::Int, {}, "mi_DebugFrustum"},
    {1764, K::Int, K::Int, {}, "mi_ActiveZonesChanged"},
    {1768, K::Int, K::Int, {}, "mi_NoZoneFollowReset"},
    {1772, K::Array1, K::Float, {20, 0}, "af_RaySlotInterval"},
    {1856, K::Object, K::Object, {}, "mo_LeftZone"},
    {1860, K::Array1, K::Float, {20, 0}, "af_RaySlotTime"},
    {1944, K::Array1, K::Float, {20, 0}, "af_RaySlotCount"},
};

constexpr i32 kPriority = 35;
constexpr i32 kZoneTag = 32;
// The bits add up to 0x304C.
constexpr i32 kZoneFlags = 64 | 8 | 4 | 0x3000;
constexpr i32 kListenerReflex = 6;
constexpr i32 kGsActionShotLevel = 284;
// Byte position in the zone's own variable block, as kGsActionShotLevel is in the game state's.
// Both must follow the layouts of those other models, because MOD_ReadOtherVar is given nothing
// but the position and the size.
constexpr u32 kZoneTypeAt = 436;
constexpr i32 kFreeCameraZone = 4;
// Passed straight to MOD_Object, unlike the words in Refs, which are first resolved from keys.
constexpr u32 kMainActor = 1, kSpecialActor = 2;
// Added to an object's z to aim at a point above its position, both for hiding the hero and for
// the centring test.
constexpr float kHeadRaise = 1.5f;
constexpr float kHideDistance = 0.2f;
constexpr float kDefaultSlowMotion = 0.25f;
constexpr float kModeBlendStart = 0.1f;

// The keys the model resolves, cached per world load.
struct Refs {
  MOD_tdst_ProcStamp stamp;
  u32 hero = 0, manager = 0, gameState = 0, actorManager = 0;
  AI_tdst_Function *onMessage = nullptr, *scriptedHold = nullptr, *shot = nullptr, *endLook = nullptr,
                   *cutToZone = nullptr, *zoneArbitration = nullptr, *detachListener = nullptr;
  void Resolve() {
    // Without this early return every R() call would look up all eleven keys again.
    if (!stamp.MustResolve()) return;
    hero = MOD_ResolveObject(0xcc000431u);
    manager = MOD_ResolveObject(0xb60024edu);
    gameState = MOD_ResolveObject(0xcc00008eu);
    actorManager = MOD_ResolveObject(0x08002717u);
    onMessage = MOD_ResolveFunction(CAM_C_KeyOnMessage);
    scriptedHold = MOD_ResolveFunction(CAM_C_KeyScriptedHold);
    shot = MOD_ResolveFunction(CAM_C_KeyShot);
    endLook = MOD_ResolveFunction(CAM_C_KeyEndLook);
    cutToZone = MOD_ResolveFunction(CAM_C_KeyCutToZone);
    zoneArbitration = MOD_ResolveFunction(CAM_C_KeyZoneArbitration);
    detachListener = MOD_ResolveFunction(CAM_C_KeyDetachListener);
  }
};

// Each call checks the stamp first, so the words and functions read through the result are
// current. Fetch them through R() each time instead of keeping copies across a world load.
Refs& R() {
  static Refs s_refs;
  s_refs.Resolve();
  return s_refs;
}

// Gives null when the camera's variables do not bind, so each caller has to test the result before
// using it.
CAM_Main_tdst_Vars* VarsOf(const MOD_ProcFrame& frame) { return CAM_Main_Vars(frame.Instance()); }

// A float cut toward zero into the int range: beyond it the nearest end, NaN
// gives 0.
i32 SaturatedInt(float f) {
  // NaN has to be caught first: it fails both comparisons below and would reach the cast, which is
  // undefined for it.
  if (std::isnan(f)) return 0;
  // The limit is 2^31, which a float holds exactly. INT32_MAX itself has no float value and would
  // round up to the same number, hence >= and not >.
  if (f >= 2147483648.0f) return INT32_MAX;
  if (f <= -2147483648.0f) return INT32_MIN;
  // The fraction is dropped toward zero: 2.9 gives 2 and -2.9 gives -2.
  return static_cast<i32>(f);
}

// Posts an event when the camera takes one.
bool Accepts(OBJ_tdst_GameObject* camera) {
  // This only asks and stores nothing. Callers follow a true answer with Post. The answer stays 0
  // if the camera's variables do not bind.
  i32 ok = 0;
  CAM_Main_CanAcceptEvent(camera, &ok);
  return ok != 0;
}

// Overwrites whatever event is waiting, so every caller goes through Accepts first. Extra data
// such as the event vectors is written by the caller afterwards.
void Post(CAM_Main_tdst_Vars* v, i32 event) {
  v->mi_EventPending = 1;
  v->mi_PendingEvent = event;
}

bool IsFreeCameraZone(u32 zone) {
  // A word that no longer leads to an object counts as not being a free camera zone, and its
  // variables are not read.
  if (!MOD_Object(zone)) return false;
  i32 type = 0;
  // A failed read also gives false, whatever is left in type.
  return MOD_ReadOtherVar(zone, kZoneTypeAt, &type, 4) && type == kFreeCameraZone;
}

// Runs on message 7 of type 5. It forgets the zones, takes the camera off its father and then
// applies mode none, so the mode change already sees the cleared state.
void Reset(OBJ_tdst_GameObject* camera, CAM_Main_tdst_Vars* v) {
  v->mo_CurrentZone.ul_Word = 0;
  v->mo_PreviousZone.ul_Word = 0;
  v->mi_ZoneChanged = 0;
  for (i32 i = 0; i < CAM_C_NbActiveZones; ++i) v->mo_ActiveZones[i].ul_Word = 0;
  AI_EvalFunc_OBJSetFather_C(camera, nullptr);
  // ApplyMode is not given the mode as an argument. As in the other places that call it,
  // mi_RequestedMode is set just before.
  v->mi_RequestedMode = CAM_C_ModeNone;
  CAM_Main_ApplyMode(camera, 2);
}

void Handle(OBJ_tdst_GameObject* camera, CAM_Main_tdst_Vars* v, const AI_tdst_Message& m) {
  Refs& r = R();
  // Null when the message names no object.
  OBJ_tdst_GameObject* about = m.pst_Object.get();
  switch (m.i_Id) {
    case 2:
      // Type 206 opens a look-at request with its direction and position, and type 207 marks it
      // done. Type 207 leaves mi_LookAtRequest set, so the two flags have to be read together.
      if (m.i_Type == 206) {
        v->mi_LookAtRequest = 1;
        v->mi_LookRequestDone = 0;
        v->mv_LookAtDirection = m.st_Vector1;
        v->mv_LookAtPosition = m.st_Vector2;
      } else if (m.i_Type == 207) {
        v->mi_LookRequestDone = 1;
      } else if (m.i_Type == 217 && Accepts(camera)) {
        // A nonzero value posts event 2, zero posts event 1. The vectors are written only after
        // the event was accepted, so a refused message leaves the data of the waiting event alone.
        Post(v, m.i_Value != 0 ? 2 : 1);
        v->mv_EventVectorA = m.st_Vector1;
        v->mv_EventVectorB = m.st_Vector2;
      }
      break;
    case 7:
      // Type 2 ends the look sequence at once and type 5 resets the camera; other types of this
      // message do nothing.
      if (m.i_Type == 2) CAM_Main_EndSequenceNow(camera);
      if (m.i_Type == 5) Reset(camera, v);
      break;
    case 112:
      if (!about) MOD_Report("CAM_Main: no zone to go to");
      CAM_Main_SetCurrentZone(camera, about);
      CAM_Manager_fn_SetSelectedZone(MOD_Object(r.manager), about);
      // The zone is set on the camera and on the manager before track 2 changes, so the cut
      // routine starts with both in place.
      AI_EvalFunc_AITrackChange_C(2, r.cutToZone);
      // Track 3 is the one message 113 starts zone arbitration on, so stopping it ends any
      // arbitration still running.
      AI_EvalFunc_AITrackStop_C(3);
      break;
    case 113: {
      i32 added = 0;
      CAM_Main_AddActiveZone(camera, &added, about);
      // Arbitration starts over on track 3 whether or not the zone was new to the list; the answer
      // in added does not decide it.
      AI_EvalFunc_AITrackChange_C(3, r.zoneArbitration);
      break;
    }
    case 114:
      // The message type carries the mode. A value outside the range from none to scripted hold is
      // reported and dropped before it can reach mi_RequestedMode.
      if (m.i_Type < CAM_C_ModeNone || m.i_Type > CAM_C_ModeScriptedHold) {
        MOD_Report("CAM_Main: unknown mode", m.i_Type);
        break;
      }
      v->mi_RequestedMode = m.i_Type;
      CAM_Main_ApplyMode(camera, 2);
      break;
    case 115:
      // The two vectors are used as six plain numbers. The fourth is an integer argument, and
      // SaturatedInt keeps the conversion defined for NaN or very large values.
      CAM_Main_StartShake(camera, m.st_Vector1.x, m.st_Vector1.y, m.st_Vector1.z, SaturatedInt(m.st_Vector2.x),
                          m.st_Vector2.y, m.st_Vector2.z);
      break;
    case 116:
      // Outside a zone of the free camera type the request is dropped without a report.
      if (IsFreeCameraZone(v->mo_CurrentZone.ul_Word)) v->mi_FreecamRequest = 1;
      break;
    case 117: {
      i32 running = 0, flag688 = 0;
      OBJ_tdst_GameObject* manager = MOD_Object(r.actorManager);
      ActorList_GetEngaged(manager, &running);
      ActorList_GetFastSpawn(manager, &flag688);
      // If either answer is nonzero the message is dropped, and neither the duration nor the time
      // factor changes.
      if (running || flag688) break;
      // A NaN or infinite duration is refused before it is stored. Zero and negative durations
      // pass this test.
      if (!std::isfinite(m.f_Float1)) {
        MOD_Report("CAM_Main: bad slow-motion duration");
        break;
      }
      v->mf_SlowMotionDuration = m.f_Float1;
      // The second float is the time factor. Zero, negative, NaN or infinite values are replaced
      // by 0.25: a message with 0.5 runs at 0.5, one with -1 at 0.25. The duration is stored
      // before the start.
      CAM_Main_StartSlowMotion(camera, m.f_Float2 > 0.0f && std::isfinite(m.f_Float2) ? m.f_Float2 : kDefaultSlowMotion,
                               0);
      break;
    }
    case 118:
      // Skipped once the time factor is unlocked, so repeating the message has no further effect.
      if (!v->mi_TimeFactorUnlocked) CAM_Main_UnlockTimeFactor(camera);
      break;
    case 120:
      if (!Accepts(camera)) break;
      Post(v, 7);
      // The vectors go in the other way round than for type 217: here the first fills B and the
      // second fills A.
      v->mv_EventVectorB = m.st_Vector1;
      v->mv_EventVectorA = m.st_Vector2;
      v->mi_EventVariant = m.i_Type;
      break;
    case 121:
      // The test for room is made inside the procedure, so none is needed here.
      CAM_Main_PostEvent8(camera);
      break;
    default:
      break;
  }
}

}  // namespace

// The entry count is computed from the table, so a new variable needs an entry in kLayout and no
// second edit.
const MOD_tdst_Model CAM_gst_MainModel = {"CAM_Main", kLayout, static_cast<i32>(sizeof(kLayout) / sizeof(kLayout[0]))};

// ---------------------------------------------------------------------------
// Table routines.

int CAM_Main_Init() {
  OBJ_tdst_GameObject* camera = AI_gpst_CurrentGameObject;
  Refs& r = R();
  AI_EvalFunc_MSGActivate_C(camera);
  AI_EvalFunc_AISetPriority_C(camera, kPriority);
  CAM_Main_tdst_Vars* v = CAM_Main_Vars(AI_gpst_CurrentInstance);
  if (v) {
    // Word 0 stands for no object. Both lists are emptied before any zone message can be handled,
    // since the message routine is put on its track at the end.
    for (i32 i = 0; i < CAM_C_NbActiveZones; ++i) v->mo_ActiveZones[i].ul_Word = 0;
    for (i32 i = 0; i < CAM_C_NbZoneHistory; ++i) v->mo_ZoneHistory[i].ul_Word = 0;
  }
  CAM_Main_ResetRayCache(camera);
  if (v) {
    v->mi_FreeReset = 1;
    v->mo_CurrentZone.ul_Word = 0;
    // Kept in a local first and copied as a whole, so later steps can take the starting sight from
    // mv_InitialSight.
    MATH_tdst_Vector sight{0.0f, 0.0f, 0.0f};
    AI_EvalFunc_OBJGetSight_C(camera, &sight);
    v->mv_InitialSight = sight;
    v->mi_CurrentMode = CAM_C_ModeNone;
    v->mf_BlendStartTime = 0.0f;
    v->mf_ZoneEnterTime = 0.0f;
  }
  AI_EvalFunc_COLZDESetTag_C(camera, 0, kZoneTag);
  AI_EvalFunc_COLSetZDEFlags_C(camera, kZoneFlags, 0);
  if (v) {
    // Needs the initial sight stored above, so the view direction starts out as the way the object
    // already faces.
    v->mv_ViewDirection = v->mv_InitialSight;
    v->mv_InitialSightCopy = v->mv_InitialSight;
  }
  // Stays 0 when the game state gives no value, and the camera then starts with action shot level
  // 0.
  i32 level = 0;
  MOD_ReadOtherVar(r.gameState, kGsActionShotLevel, &level, 4);
  CAM_Main_SetActionShotLevel(camera, level);
  // Replaces this routine on track 0. From here on that track reads messages, which is why the
  // variables are prepared first.
  return MOD_SwitchTrack(0, r.onMessage);
}

int CAM_Main_Start() {
  OBJ_tdst_GameObject* camera = AI_gpst_CurrentGameObject;
  Refs& r = R();
  AI_EvalFunc_MSGSendId_C(camera, 110, 0);
  // Without a usable start value, view 0 keeps its field of view. The other start steps run even
  // if the variables do not bind.
  if (const CAM_Main_tdst_Vars* v = CAM_Main_Vars(AI_gpst_CurrentInstance))
    if (std::isfinite(v->mf_StartFov)) AI_EvalFunc_CAMSetFieldOfView_C(0, v->mf_StartFov);
  AI_EvalFunc_CAMSetViewObject_C(camera, 0);
  // Sound is heard from the camera from here on, both in place and in orientation.
  AI_EvalFunc_SNDListenerSetObject_C(camera);
  AI_EvalFunc_SNDListenerSetOrientation_C(camera);
  AI_EvalFunc_AIReflexAdd_C(camera, camera, kListenerReflex, r.detachListener);
  return MOD_C_Done;
}

int CAM_Main_OnMessage() {
  OBJ_tdst_GameObject* camera = AI_gpst_CurrentGameObject;
  MOD_Report("CAM_Main_OnMessage");
  CAM_Main_tdst_Vars* v = CAM_Main_Vars(AI_gpst_CurrentInstance);
  // Returns before the messages are gone through, because Handle uses the variables without
  // testing them again.
  if (!v) return MOD_C_Done;
  // All messages of this run share the same variable block, so what one message changes is seen by
  // the next. An event posted by one, for example, makes Accepts refuse a second one in the same
  // run.
  MOD_ForEachMessage(camera, [&](const AI_tdst_Message& m) { Handle(camera, v, m); });
  return MOD_C_Done;
}

int CAM_Main_StopBehaviour() {
  // Stops the tracks that carry the camera's behaviour and zone arbitration. Track 0 is left
  // alone, so messages are still read.
  AI_EvalFunc_AITrackStop_C(2);
  AI_EvalFunc_AITrackStop_C(3);
  return MOD_C_Done;
}

int CAM_Main_DebugTrace() {
  OBJ_tdst_GameObject* camera = AI_gpst_CurrentGameObject;
  const CAM_Main_tdst_Vars* v = CAM_Main_Vars(AI_gpst_CurrentInstance);
  // Only the value 1 turns the frustum trace on; other nonzero values do not.
  if (v && v->mi_DebugFrustum == 1) CAM_Main_TraceFrustum(camera);
  MOD_Report("CAM_Main_DebugTrace");
  return MOD_C_Done;
}

int CAM_Main_DebugCheck() {
  OBJ_tdst_GameObject* camera = AI_gpst_CurrentGameObject;
  CAM_Main_tdst_Vars* v = CAM_Main_Vars(AI_gpst_CurrentInstance);
  if (!v) return MOD_C_Done;
  if (v->mi_DebugFrustum == 1) CAM_Main_TraceFrustum(camera);
  i32 reported = 0;
  CAM_Main_HasReported(camera, &reported);
  if (v->mi_DebugCheck && !reported) {
    MOD_Report("CAM_Main_DebugCheck");
    // Remembers the report so that it is made once, not on every run, until something clears the
    // flag.
    v->mi_Reported = 1;
  }
  return MOD_C_Done;
}

int CAM_Main_HeroVisibilityAndFov() {
  OBJ_tdst_GameObject* camera = AI_gpst_CurrentGameObject;
  CAM_Main_tdst_Vars* v = CAM_Main_Vars(AI_gpst_CurrentInstance);
  if (!v) return MOD_C_Done;
  // Set on each run, before the hero is looked up, so it holds even when there is no hero.
  v->mi_UseZoneHistory = 1;
  if (OBJ_tdst_GameObject* hero = MOD_Object(R().hero)) {
    MATH_tdst_Vector at, head;
    AI_EvalFunc_OBJGetPosition_C(camera, &at);
    AI_EvalFunc_OBJGetPosition_C(hero, &head);
    head.z += kHeadRaise;
    const float dx = head.x - at.x, dy = head.y - at.y, dz = head.z - at.z;
    // Measured to the raised point, not to the hero's feet. With the hero at (0, 0, 0) and the
    // camera at (0, 0, 1.4) the distance is 0.1 and the hero is hidden; at (0.3, 0, 1.5) it is 0.3
    // and he is shown.
    const float d = std::sqrt(dx * dx + dy * dy + dz * dz);
    CAM_Main_ShowHeroEntourage(camera, d > kHideDistance ? 1 : 0);
  }
  if (v->mf_BlendedFov != v->mf_TargetFov) {
    float dt = 0.0f;
    // Real time is used so that a slow motion does not stretch the change of the field of view.
    CAM_Main_GetRealDeltaTime(camera, &dt);
    // The ratio grows by real seconds and is capped at 1, so it takes about one second to fill.
    v->mf_FovBlend = std::fmin(v->mf_FovBlend + dt, 1.0f);
    // The step starts from the value already blended, so the change speeds up. Going from 1.0 to
    // 2.0 with steps of 0.1 s, the first ratio 0.1 gives 1.1 and the next, 0.2, gives 1.28. A
    // target changed midway keeps the ratio reached so far.
    v->mf_BlendedFov = AI_EvalFunc_MATHLerp_C(v->mf_BlendedFov, v->mf_TargetFov, v->mf_FovBlend);
  } else {
    // Cleared once the target is reached, so that the next change starts gently again.
    v->mf_FovBlend = 0.0f;
  }
  // Set on every run, even with no blend under way; a NaN or infinite value is kept from the view.
  if (std::isfinite(v->mf_BlendedFov)) AI_EvalFunc_CAMSetFieldOfView_C(0, v->mf_BlendedFov);
  return MOD_C_Done;
}

// ---------------------------------------------------------------------------
// Small procedures.

void CAM_Main_SetTrackedActor(OBJ_tdst_GameObject* camera, OBJ_tdst_GameObject* actor) {
  MOD_ProcFrame frame(camera);
  if (CAM_Main_tdst_Vars* v = VarsOf(frame)) v->mo_TrackedActor.Set(actor);
}

void CAM_Main_SetMainState(OBJ_tdst_GameObject* camera, i32 mode) {
  MOD_ProcFrame frame(camera);
  CAM_Main_tdst_Vars* v = VarsOf(frame);
  if (!v) return;
  // Stored as given, without the range test that message 114 makes, so the caller must pass a
  // valid mode.
  v->mi_RequestedMode = mode;
  CAM_Main_ApplyMode(camera, 2);
}

void CAM_Main_GetCurrentZoneIfZoneMode(OBJ_tdst_GameObject* camera, OBJ_tdst_GameObject** out) {
  MOD_ProcFrame frame(camera);
  const CAM_Main_tdst_Vars* v = VarsOf(frame);
  *out = v && v->mi_CurrentMode == CAM_C_ModeZone ? v->mo_CurrentZone.Get() : nullptr;
}

void CAM_Main_HasActiveZones(OBJ_tdst_GameObject* camera, i32* out) {
  i32 n = 0;
  CAM_Main_CountActiveZones(camera, &n);
  *out = n != 0 ? 1 : 0;
}

void CAM_Main_CountActiveZones(OBJ_tdst_GameObject* camera, i32* out) {
  MOD_ProcFrame frame(camera);
  CAM_Main_tdst_Vars* v = VarsOf(frame);
  i32 n = 0;
  // The test of v sits in the loop condition, so unbound variables give a count of 0. Empty slots
  // may lie between used ones, which is why all of them are visited.
  for (i32 i = 0; v && i < CAM_C_NbActiveZones; ++i)
    if (v->mo_ActiveZones[i].Get()) ++n;
  *out = n;
}

void CAM_Main_HasTargets(OBJ_tdst_GameObject* camera, i32* out) {
  MOD_ProcFrame frame(camera);
  const CAM_Main_tdst_Vars* v = VarsOf(frame);
  *out = v && v->mi_TargetCount != 0 ? 1 : 0;
}

void CAM_Main_IsTarget(OBJ_tdst_GameObject* camera, i32* out, OBJ_tdst_GameObject* object) {
  MOD_ProcFrame frame(camera);
  CAM_Main_tdst_Vars* v = VarsOf(frame);
  *out = 0;
  // Every slot is compared, whatever mi_TargetCount says. A null object would match an empty slot,
  // so the question makes sense only for a real object.
  for (i32 i = 0; v && i < CAM_C_NbTargets; ++i)
    if (v->mo_Targets[i].Get() == object) *out = 1;
}

void CAM_Main_IsTimeFactorLocked(OBJ_tdst_GameObject* camera, i32* out) {
  MOD_ProcFrame frame(camera);
  // Unbound variables answer 0, the same as an unlocked time factor.
  const CAM_Main_tdst_Vars* v = VarsOf(frame);
  *out = v && v->mi_TimeFactorUnlocked == 0 ? 1 : 0;
}

void CAM_Main_CanAcceptEvent(OBJ_tdst_GameObject* camera, i32* out) {
  AI_tdst_Function* hold = R().scriptedHold;
  MOD_ProcFrame frame(camera);
  const CAM_Main_tdst_Vars* v = VarsOf(frame);
  // A scripted hold on track 2 refuses events. The track is asked only when the camera has an
  // instance and the routine was resolved.
  const bool holding = frame.Instance() && hold && AI_EvalFunc_AITrackIs_C(2, hold);
  *out = v && !v->mi_EventPending && !holding ? 1 : 0;
}

void CAM_Main_IsNotEvent8(OBJ_tdst_GameObject* camera, i32* out) {
  MOD_ProcFrame frame(camera);
  // Answers 1 unless event 8 itself is waiting, so no event, another event and unbound variables
  // all give 1.
  const CAM_Main_tdst_Vars* v = VarsOf(frame);
  *out = v && v->mi_EventPending && v->mi_PendingEvent == 8 ? 0 : 1;
}

void CAM_Main_GetRealDeltaTime(OBJ_tdst_GameObject* camera, float* out) {
  MOD_ProcFrame frame(camera);
  const float dt = AI_EvalFunc_TIMEGetDt_C();
  // Dividing by the factor undoes the slow motion: dt 0.005 at factor 0.25 gives 0.02 real
  // seconds. A factor that is zero, negative or not finite is not used, and dt is returned
  // unchanged, which avoids a division by zero.
  const float factor = AI_EvalFunc_TIMEGetFactor_C();
  *out = factor > 0.0f && std::isfinite(factor) ? dt / factor : dt;
}

void CAM_Main_ToggleSide(OBJ_tdst_GameObject* camera) {
  MOD_ProcFrame frame(camera);
  // Any nonzero value turns to 0, so the flag is 0 or 1 after the call.
  if (CAM_Main_tdst_Vars* v = VarsOf(frame)) v->mi_SideFlipped = v->mi_SideFlipped ? 0 : 1;
}

void CAM_Main_SetRequestFlag(OBJ_tdst_GameObject* camera, i32 kind) {
  MOD_ProcFrame frame(camera);
  CAM_Main_tdst_Vars* v = VarsOf(frame);
  if (!v) return;
  // The flags are raised here and not cleared. A kind other than 0 or 1 changes nothing.
  if (kind == 0) v->mi_RequestA = 1;
  if (kind == 1) v->mi_RequestB = 1;
}

void CAM_Main_ClearBlockedTime(OBJ_tdst_GameObject* camera) {
  MOD_ProcFrame frame(camera);
  if (CAM_Main_tdst_Vars* v = VarsOf(frame)) v->mf_BlockedTime = 0.0f;
}

void CAM_Main_ApplyCollisionSize(OBJ_tdst_GameObject* camera) {
  MOD_ProcFrame frame(camera);
  CAM_Main_tdst_Vars* v = VarsOf(frame);
  if (!v) return;
  // The setting is copied into the size in use, so a size changed in the meantime is put back. The
  // same number serves for all three axes of zone 0.
  v->mf_CollisionSize = v->mf_CollisionSizeSetting;
  const float s = v->mf_CollisionSize;
  const MATH_tdst_Vector size{s, s, s};
  AI_EvalFunc_COLZDESetSize_C(camera, 0, &size);
}

void CAM_Main_SetDisplayFloat(OBJ_tdst_GameObject* camera, float value) {
  MOD_ProcFrame frame(camera);
  // The value is written only when it differs from the current one, so repeated calls with the
  // same number cost one read.
  if (AI_EvalFunc_WORGetDisplayFloat_C() != value) AI_EvalFunc_WORSetDisplayFloat_C(value);
}

void CAM_Main_PostEvent8(OBJ_tdst_GameObject* camera) {
  OBJ_tdst_GameObject* hero = MOD_Object(R().hero);
  i32 fighting = 0;
  Tarvek_fn_bIsReadyToFight(hero, &fighting);
  // Leaving here keeps the hero's input on: it is switched off only after the event has been
  // stored.
  if (!fighting || !Accepts(camera)) return;
  {
    // The frame lives in its own block, so it is closed before the hero's procedure is called
    // below.
    MOD_ProcFrame frame(camera);
    CAM_Main_tdst_Vars* v = VarsOf(frame);
    if (!v) return;
    Post(v, 8);
  }
  Tarvek_SetInputEnabled(hero, 0);
}

void CAM_Main_EndSequenceNow(OBJ_tdst_GameObject* camera) {
  AI_tdst_Function* endLook = R().endLook;
  MOD_ProcFrame frame(camera);
  CAM_Main_tdst_Vars* v = VarsOf(frame);
  if (!v) return;
  CAM_Main_ShowHeroEntourage(camera, 1);
  // Works from any view mode, while CAM_Main_EndSequence requires the look view. It also sends no
  // message, does not turn the hero and goes on with the end-look routine instead of the shot.
  v->mi_ViewMode = CAM_C_ViewNormal;
  AI_EvalFunc_AITrackChange_C(2, endLook);
}

void CAM_Main_IsActorCentered(OBJ_tdst_GameObject* camera, i32* out) {
  MOD_ProcFrame frame(camera);
  const CAM_Main_tdst_Vars* v = VarsOf(frame);
  *out = 0;
  // Answers 0 in any view other than the look view; out is already cleared above, so the early
  // returns need no further write.
  if (!v || v->mi_ViewMode != CAM_C_ViewLook) return;
  OBJ_tdst_GameObject* actor = MOD_Object(kSpecialActor);
  if (!actor) return;
  MATH_tdst_Vector p, s{-1.0f, -1.0f, -1.0f};  // left as it is when view 0 has no camera
  AI_EvalFunc_OBJGetPosition_C(actor, &p);
  p.z += kHeadRaise;
  AI_EvalFunc_CAMProjectPoint_C(0, &p, &s);
  // Accepts the middle half of the screen on each axis, edges included. A point at (0.5, 0.7)
  // counts as centred and one at (0.5, 0.8) does not. The starting value -1 fails as well, so a
  // point that was not projected gives 0.
  const auto inside = [](float c) { return c >= 0.25f && c <= 0.75f; };
  *out = inside(s.x) && inside(s.y) ? 1 : 0;
}

void CAM_Main_HasReported(OBJ_tdst_GameObject* camera, i32* out) {
  MOD_ProcFrame frame(camera);
  // Reads the flag CAM_Main_DebugCheck raises after its report.
  const CAM_Main_tdst_Vars* v = VarsOf(frame);
  *out = v && v->mi_Reported != 0 ? 1 : 0;
}

void CAM_Main_TraceFrustum(OBJ_tdst_GameObject* camera) {
  MOD_ProcFrame frame(camera);
  MATH_tdst_Vector sight{0.0f, 0.0f, 0.0f};
  AI_EvalFunc_OBJGetSight_C(camera, &sight);
  // Half the angle, because each corner is turned away from the middle of the view. It goes into
  // cos and sin below, so it is in radians.
  const float half = 0.5f * AI_EvalFunc_CAMGetFieldOfView_C(0);
  // Four diagonals in the x-z plane, given in world axes and not turned with the camera.
  const float axes[4][3] = {{1, 0, 1}, {-1, 0, 1}, {1, 0, -1}, {-1, 0, -1}};
  for (const auto& a : axes) {
    // The sight turned by half the field of view about the unit axis.
    const float n = std::sqrt(a[0] * a[0] + a[1] * a[1] + a[2] * a[2]);
    // The rotation formula needs an axis of length 1. Each diagonal has length 1.414, so its parts
    // become 0.707 or -0.707.
    const float kx = a[0] / n, ky = a[1] / n, kz = a[2] / n;
    const float c = std::cos(half), s = std::sin(half);
    // The part of the sight that lies along the axis; the rotation leaves it as it is.
    const float dot = kx * sight.x + ky * sight.y + kz * sight.z;
    // Rodrigues' rotation: sight * cos + (axis x sight) * sin + axis * dot * (1 - cos). For sight
    // (0, 1, 0), the first axis and half 0.5, dot is 0 and the corner comes out near (-0.339,
    // 0.878, 0.339).
    const MATH_tdst_Vector corner{
        sight.x * c + (ky * sight.z - kz * sight.y) * s + kx * dot * (1.0f - c),
        sight.y * c + (kz * sight.x - kx * sight.z) * s + ky * dot * (1.0f - c),
        sight.z * c + (kx * sight.y - ky * sight.x) * s + kz * dot * (1.0f - c)};
    MOD_Report("CAM_Main frustum", corner.x, corner.y, corner.z);
  }
}

// ---------------------------------------------------------------------------
// Procedures the hero and enemy models call.

void CAM_Main_PostEvent(OBJ_tdst_GameObject* camera, i32 event) {
  // Only event 10 can be posted this way; other numbers are ignored without a report. The test for
  // room comes before the frame is opened, since it opens one of its own.
  if (event != 10 || !Accepts(camera)) return;
  MOD_ProcFrame frame(camera);
  if (CAM_Main_tdst_Vars* v = VarsOf(frame)) Post(v, 10);
}

void CAM_Main_PostEvent10(OBJ_tdst_GameObject* camera) { CAM_Main_PostEvent(camera, 10); }

void CAM_Main_SetMode(OBJ_tdst_GameObject* camera, i32 mode) {
  MOD_ProcFrame frame(camera);
  CAM_Main_tdst_Vars* v = VarsOf(frame);
  // Asking for the mode already in use returns here, so a caller may repeat the call every frame
  // without restarting the blend.
  if (!v || v->mi_HeroPointMode == mode) return;
  v->mi_HeroPointMode = mode;
  // The new mode is stored first, so the blend starts with it already in place.
  CAM_Main_StartBlend(camera, kModeBlendStart);
}

void CAM_Main_EndSequence(OBJ_tdst_GameObject* camera) {
  MOD_LogCall("CAM_Main_EndSequence %u", plat::PtrToWord(camera));
  Refs& r = R();
  MOD_ProcFrame frame(camera);
  CAM_Main_tdst_Vars* v = VarsOf(frame);
  // Acts only in the look view. The view goes back to normal below, so a second call stops here
  // and the message is not sent twice.
  if (!v || v->mi_ViewMode != CAM_C_ViewLook) return;
  const MATH_tdst_Vector zero{0.0f, 0.0f, 0.0f};
  // Both vectors and both floats are zero; the message carries its meaning in the numbers alone.
  AI_EvalFunc_MSGSendFull_C(MOD_Object(kMainActor), 2, camera, nullptr, &zero, &zero, 0.0f, 0.0f, 234, 1);
  MATH_tdst_Vector sight{0.0f, 0.0f, 0.0f};
  AI_EvalFunc_OBJGetSight_C(camera, &sight);
  i32 turned = 0;
  // Turns the hero the way the camera looks, so he faces along the view as the sequence ends. The
  // answer in turned is not used.
  Tarvek_fn_bFaceDirection(MOD_Object(r.hero), &turned, &sight);
  CAM_Main_ShowHeroEntourage(camera, 1);
  v->mi_ViewMode = CAM_C_ViewNormal;
  v->mi_TargetKind = 3;
  // The view mode, target kind and request are all written before track 2 changes, so the shot
  // routine starts with them set.
  v->mi_ShotRequested = 1;
  AI_EvalFunc_AITrackChange_C(2, r.shot);
}
