// The main camera model (CAM_Main, the one camera object of key 0xCC000403):
// its variable block, its table routines and the procedures other models
// call on it. The camera is attached to world view 0 and is the sound
// listener; its tracks run the message reader (0), the per-frame update (1),
// the current behaviour (2) and the zone arbitration (3).
#pragma once
#include <cstddef>

#include "base/math/math.h"
#include "models/runtime/models.h"
#include "platform/types.h"

struct OBJ_tdst_GameObject;

constexpr i32 CAM_C_NbActiveZones = 8;
constexpr i32 CAM_C_NbTargets = 8;
constexpr i32 CAM_C_NbZoneHistory = 10;
constexpr i32 CAM_C_NbRaySlots = 20;

// Camera modes (mi_RequestedMode, mi_CurrentMode).
constexpr i32 CAM_C_ModeNone = 0, CAM_C_ModeZone = 1, CAM_C_ModeFollow = 2, CAM_C_ModeFreeDebug = 3,
              CAM_C_ModeScriptedHold = 4;
// View modes (mi_ViewMode).
constexpr i32 CAM_C_ViewNormal = 0, CAM_C_ViewLook = 1;

constexpr u32 CAM_C_MainCameraKey = 0xcc000403u;

// Keys of the model's AI functions.
constexpr u32 CAM_C_KeyOnMessage = 0xb60024e0u, CAM_C_KeyDebugCheck = 0xb60024ddu, CAM_C_KeyStopBehaviour = 0xb60024dfu,
              CAM_C_KeyDebugTrace = 0x33004aa4u, CAM_C_KeyHeroVisibilityAndFov = 0x5500004eu,
              CAM_C_KeyStart = 0x3200043du, CAM_C_KeyInit = 0x3200043eu, CAM_C_KeyCutToZone = 0xb60025bdu,
              CAM_C_KeyZoneArbitration = 0x08000010u, CAM_C_KeyScriptedHold = 0x32000451u,
              CAM_C_KeyDetachListener = 0x5500003cu, CAM_C_KeyShot = 0x55000040u, CAM_C_KeyEndLook = 0x5500011bu,
              CAM_C_KeyFollowNoZone = 0xb6002511u, CAM_C_KeyZoneStandard = 0xb6002512u,
              CAM_C_KeyFreeDebugCamera = 0x08002787u, CAM_C_KeyFreeCamera = 0x55000018u, CAM_C_KeyCombat = 0x5500003eu,
              CAM_C_KeyZoneReference = 0x080009c9u, CAM_C_KeyUpdate = 0x32000eb1u,
              CAM_C_KeyCommonUpdate = 0x5500001au, CAM_C_KeyFixedView = 0x55000048u, CAM_C_KeyEvent = 0x9000114bu;

// The variable block (byte positions fixed by the model's variables file).
struct CAM_Main_tdst_Vars {
  i32 mi_BlendActive;  // +0 a position blend runs (CAM_Main_StartBlend)
  float mf_TargetFov;  // +4 field of view the field-of-view blend moves to
  float mf_AltViewTime;  // +8 real time without player input in the fixed view of the alternative zone; reset when the alternative view ends
  i32 mi_NormalObstacleTest;  // +12 the free camera's last obstacle test was the normal one (not hero mode 7)
  u8 ac_Pad16[4];
  u8 ac_FrameFlags[32];  // +20 cleared at every update
  MATH_tdst_Vector mv_LookSight;  // +52 sight handed to the behaviour that follows a shot
  float mf_AimDistance;  // +64 horizontal distance between desired position and aim point
  i32 mi_ViewMode;  // +68 0 normal, 1 look view, 2 alternative-zone view, 3 no current zone
  MATH_tdst_Vector mv_LookOffsetInUse;  // +72 look-at offset the standard behaviour uses; blends toward the zone's
  i32 mi_EventStep;  // +84 sub-step of the events of kinds 2 and 8 (1, 2, 3)
  MATH_tdst_Vector mv_TurnAxis;  // +88 turn axis of a look-at request (0, 0, 30) or (0, 0, -30)
  MATH_tdst_Vector mv_ActionShotSight;  // +100 normalised sight of the action shot in use
  i32 mi_LookRequestDone;  // +112 set when the hero moved during a look-at request; cleared by message 2 type 206
  i32 mi_MinDistanceHold;  // +116 the free camera's minimum-distance hold timer runs
  MATH_tdst_Vector mv_DesiredPosition;  // +120 desired camera position of the current behaviour
  i32 mi_RequestedMode;  // +132 requested camera mode 0-4
  MATH_tdst_Vector mv_StoredSight;  // +136 camera sight stored by shot kind 9, used by kind 12
  float mf_PoseStartFov;  // +148 field of view of the pose the camera leaves
  MATH_tdst_Vector mv_ShakeBanking;  // +152 banking hint of a shake under a scripted object
  float mf_ActionHoldClock;  // +164 time the move that triggers an action shot of kind 1 or 2 has lasted
  MATH_tdst_Vector mv_ViewDirection;  // +168 current view direction
  float mf_ShotDuration;  // +180 duration of a scripted shot
  MATH_tdst_Vector mv_StoredPosition;  // +184 camera position stored by shot kind 9
  MATH_tdst_Vector mv_PoseStartBanking;  // +196 banking of the pose the camera leaves (camera local axes)
  float mf_Cur_ZShiftExponent;  // +208 ZShift exponent in use in combat
  float mf_SavedFov;  // +212 field of view before an action shot or a hand-over
  float mf_SlowMotionClock;  // +216 real time spent in slow motion
  MATH_tdst_Vector mv_PoseStartPosition;  // +220 position of the pose the camera leaves
  i32 mi_ShakeActive;  // +232 a shake runs
  u8 ac_Pad236[4];
  MATH_tdst_Vector av_ShotDirections[4];  // +240 candidate sights of an action shot (not normalised)
  u8 ac_Pad288[4];
  MATH_tdst_Vector mv_Position;  // +292 last position set by CAM_Main_SetPosition
  i32 mi_HeroPointMode;  // +304 1: the hero point is the hero's special point, else his position
  i32 mi_FreeCamPlaced;  // +308 set to 1 every frame by the free camera, cleared by shots
  float mf_MoveStartTime;  // +312 time the camera started moving (rest or motion follow speeds)
  float mf_YawSpeed;  // +316 yaw speed of the no-zone follow camera
  float mf_ShakeRampIn;  // +320 shake ramp-in seconds
  float mf_ShakeDuration;  // +324 shake duration seconds
  float mf_ShakeSightAmplitude;  // +328 shake sight amplitude
  MATH_tdst_Vector mv_LookStartPosition;  // +332 hero position when the look view started
  MATH_tdst_Vector mv_ShotReturnPosition;  // +344 camera position the shot of kind 6 returns to
  float mf_CollisionSize;  // +356 size of the camera's detection zone (copy of mf_CollisionSizeSetting)
  float mf_HandOverFov;  // +360 field of view handed to the behaviour that follows a shot
  MATH_tdst_Vector mv_LastHeroPosition;  // +364 hero position of the previous update
  float mf_BlockedSince;  // +376 game time the free camera's view became blocked, 0 = not blocked
  i32 mi_FreecamRequest;  // +380 set by message 116 while the current zone is a free-camera zone
  MATH_tdst_Vector mv_PlacedPosition;  // +384 position placed by the zone behaviour
  float mf_OrbitAngle;  // +396 stick orbit angle in degrees
  i32 mi_TimeFactorUnlocked;  // +400 1: normal time, a slow motion may start
  i32 mi_ShotKind;  // +404 kind of the scripted shot
  float mf_PoseBlend;  // +408 pose blend factor 0-1
  MATH_tdst_Vector mv_ShotReturnSight;  // +412 view direction the shot of kind 6 returns to
  i32 mi_CombatOrientLocked;  // +424 the combat behaviour orients the camera itself
  float mf_HangHeightShift;  // +428 height added to the aim in hero modes 4 and 5 (free camera)
  MATH_tdst_Vector mv_FollowSpeeds;  // +432 per-axis follow speeds in use
  MOD_tdst_ObjRef mo_TrackedActor;  // +444 actor the camera tracks
  i32 mi_Side;  // +448 side chosen by CAM_Main_SnapToZone, -1 none
  MATH_tdst_Vector mv_Cur_TargetOffset;  // +452 offset above the tracked actor (combat default (0, 0, 2))
  float mf_ActionHoldClock2;  // +464 time the hero's actions 565 to 568 have lasted
  i32 mi_TargetCount;  // +468 number of entries in mo_Targets
  MATH_tdst_Vector mv_LastTargetPoint;  // +472 free-camera target point of the last frame
  i32 mi_LockDistance;  // +484 the stick does not change the free camera's distance
  i32 mi_ZoneChanged;  // +488 set when the camera changed zone; the behaviours re-seed their blends and the combat settings are copied again
  i32 mi_RequestA;  // +492 set by CAM_Main_SetRequestFlag kind 0
  i32 mi_FreeReset;  // +496 1: the current behaviour places the camera at once on its next frame (set after cuts, mode changes and by the shot trigger)
  i32 mi_EventPending;  // +500 a camera event waits; kind in mi_PendingEvent
  MATH_tdst_Vector mv_PoseBanking;  // +504 banking of the target pose
  MATH_tdst_Vector mv_PoseDirection;  // +516 view direction of the target pose
  i32 mi_ReplaceNoBlend;  // +528 the pending re-placement of the free camera resets the blend
  i32 mi_WallMinusX;  // +532 a wall lies within reach on the world -X side of the hero (combat)
  i32 mi_WallPlusY;  // +536 a wall on the +Y side
  float mf_Cur_ZShiftOffset;  // +540 ZShift offset in use in combat
  float mf_StickMoveTime;  // +544 game time the camera stick was last moved (combat)
  i32 mi_ActionShotState;  // +548 state of the combat behaviour's action shot
  float mf_MinDistanceClock;  // +552 time the free camera was held at its minimum distance
  i32 mi_LookAtRequest;  // +556 a look-at request waits (message 2 type 206)
  MATH_tdst_Vector mv_TargetPoint;  // +560 tracked actor position plus mv_Cur_TargetOffset
  MATH_tdst_Vector mv_CutPosition;  // +572 position of the last cut
  i32 mi_CurrentMode;  // +584 current camera mode 0-4
  MATH_tdst_Vector mv_PoseStartDirection;  // +588 view direction of the pose the camera leaves
  float mf_PoseFov;  // +600 field of view of the target pose
  float mf_ShakeRampOut;  // +604 shake ramp-out seconds
  float mf_ActionShotClock;  // +608 real time since the last action shot
  i32 mi_ActionShotRefused;  // +612 the current move got no action shot, or its shot ended
  MATH_tdst_Vector mv_BlendStartDirection;  // +616 view direction when the position blend started
  i32 mi_TargetKind;  // +628 kind of the target pose of the shot behaviour, -1 none
  float mf_TrajDistance;  // +632 current trajectory distance (input of fnf_ComputeZShift)
  MATH_tdst_Vector mv_MoveSinceCut;  // +636 absolute movement since the last cut or follow step; the reference behaviour keeps its per-axis speeds here
  float mf_ShakeSight;  // +648 current sight jitter amplitude of the shake
  i32 mi_WallPlusX;  // +652 a wall on the +X side
  float mf_Cur_Combat_TrajMin;  // +656 near combat distance in use (default -4.0)
  i32 mi_CombatSettingsChanged;  // +660 set when combat settings were copied or reset
  i32 mi_ForceActionShot;  // +664 the next action-shot chance test passes
  i32 mi_CombatStickHold;  // +668 the player moved the camera stick less than 7 s ago (combat)
  i32 mi_HeroVar412;  // +672 the hero's variable 412 when the first-person look began
  float mf_BlendStartTime;  // +676 start time of the standard behaviour's position blend
  float mf_EventTime;  // +680 game time the event started (or its last sub-step)
  i32 mi_Reported;  // +684 set once CAM_Main_DebugCheck has written its report
  MATH_tdst_Vector mv_PoseOrigin;  // +688 origin of the target pose
  float mf_Cur_Combat_TrajMax;  // +700 far combat distance in use (default 4.0)
  MATH_tdst_Vector av_ShotPositions[4];  // +704 candidate positions of an action shot (null = unusable)
  u8 ac_Pad752[4];
  i32 mi_RequestB;  // +756 slow-motion request read by CAM_Main_CheckSlowMotionRequests with game-state variable 248
  float mf_BlendRatioOut;  // +760 copy of mf_BlendRatio for the behaviours
  i32 mi_EventPhase;  // +764 camera event phase 0-3
  float mf_ShakeClock;  // +768 real time since the shake started
  float mf_ShakeRoll;  // +772 current roll jitter amplitude of the shake
  float mf_ShakeRollAmplitude;  // +776 full roll jitter amplitude
  i32 mi_WallMinusY;  // +780 a wall on the -Y side
  float mf_FollowClock;  // +784 time since the free camera's last re-centring (reset at 2.0)
  float mf_BlendRatio;  // +788 position blend ratio, 1.0 when no blend runs
  i32 mi_StickHeld;  // +792 the right stick left its dead zone since the last zone change
  float mf_Cur_Combat_HeightNear;  // +796 combat height at the near distance in use (default 3.0)
  i32 mi_CombatVar800;  // +800 cleared when a fight ends
  float mf_IdleClock;  // +804 time without player input (free camera); set to 0 when the look view starts
  i32 mi_DebugCheck;  // +808 1: CAM_Main_DebugCheck writes its one-time report
  i32 mi_ShotFlag;  // +812 flag of the scripted shot
  i32 mi_ShotRequested;  // +816 a shot of kind mi_TargetKind was requested
  MATH_tdst_Vector mv_CombatAim;  // +820 normalised combat view direction of this frame
  i32 mi_ShotVar832;  // +832 set by shot kind 9, cleared at the end of several shot kinds; blocks the camera's detection zone and the pose ray test while set
  float mf_Cur_Combat_HeightFar;  // +836 combat height at the far distance in use (default 1.2)
  MATH_tdst_Vector mv_ActionShotPosition;  // +840 camera position of the action shot in use
  MATH_tdst_Vector mv_BlendStart;  // +852 position blend start
  i32 mi_CutPending;  // +864 set by CAM_Main_EnterZone on a cut
  float mf_FitFov;  // +868 field of view that just fits the hero (-1 = to be computed)
  i32 mi_Recentre;  // +872 the free camera re-centres its target point this frame
  MATH_tdst_Vector mv_BlendTarget;  // +876 position blend target
  i32 mi_FreeOrientLocked;  // +888 the free-camera behaviour orients the camera itself
  u8 ac_Pad892[4];
  MATH_tdst_Vector mv_LookAtDirection;  // +896 direction of a look-at request
  i32 mi_MinDistanceArmed;  // +908 the stick reached the minimum distance with a fresh push
  float mf_BlendedFov;  // +912 field of view of the field-of-view blend
  i32 mi_OrientFromTrajectory;  // +916 the common update orients the camera along the trajectory
  float mf_DebugMoveSpeed;  // +920 move speed of the free debug camera
  i32 mi_ShotKeepsHero;  // +924 shot request flag
  i32 mi_LastSide;  // +928 side used by the previous shot
  u8 ac_Pad932[12];
  MATH_tdst_Vector mv_CutOffsetA;  // +944 cleared at a cut
  MATH_tdst_Vector mv_CutOffsetB;  // +956 cleared at a cut
  i32 mi_NoShake;  // +968 suppresses the shake
  i32 mi_PadIndex;  // +972 pad whose sticks the camera reads
  MATH_tdst_Vector mv_EventVectorA;  // +976 first vector of the pending event
  i32 mi_EventVariant;  // +988 variant of a kind-7 event (the type of message 120); 1: view along mv_EventVectorA with a slow zoom
  i32 mi_DebugZoneStandard;  // +992 the zone behaviours write diagnostic texts
  i32 mi_ShowZShiftCurve;  // +996 1: the free camera shows its ZShift curve
  u8 ac_Pad1000[4];
  float mf_FovBlend;  // +1004 field-of-view blend factor 0-1
  i32 mi_StartBlendPending;  // +1008 start a position blend at the next follow step
  MATH_tdst_Vector mv_HeroSight;  // +1012 hero sight of this frame
  i32 mi_WallCrossed;  // +1024 the camera crossed a wall
  float mf_BlendSpeed;  // +1028 position blend speed
  u8 ac_Pad1032[8];
  MOD_tdst_ObjRef mo_CurrentZone;  // +1040 current camera zone
  i32 mi_IdleRecentre;  // +1044 the free camera counts idle time for its automatic re-centring
  i32 mi_HeroHidden;  // +1048 the hero is hidden
  MOD_tdst_Array1<float, 20> af_RaySlotMinCount;  // +1052 frames a ray slot waits besides its interval
  MOD_tdst_ObjRef mo_PreviousZone;  // +1136 zone the camera was in before
  float mf_LastStickY;  // +1140 camera stick y seen last by the free camera (kept within 0.1)
  MATH_tdst_Vector mv_HeroPoint;  // +1144 hero point of this frame
  float mf_WallSlideSince;  // +1156 game time the free camera's wall slide started
  float mf_ReturnFov;  // +1160 field of view restored at the end of an event
  u8 ac_Pad1164[4];
  MOD_tdst_Table<i32, 20> mi_RaySlotSurface;  // +1168 surface flags per cached ray slot
  float mf_ShiftSizeLow;  // +1248 ZShift below which the collision size is the normal one
  float mf_FinisherShotChance;  // +1252 chance of an action shot of kinds 3 and 6 (CAM_Main_SetActionShotLevel)
  u8 ac_Pad1256[4];
  MOD_tdst_Table<MOD_tdst_ObjRef, 8> mo_ActiveZones;  // +1260 candidate zones that hold the tracked actor
  u8 ac_Pad1292[4];
  float mf_CollisionSizeSetting;  // +1296 size of the camera's detection zone
  float mf_ShiftSizeHigh;  // +1300 ZShift up to which the collision size is interpolated
  u8 ac_Pad1304[4];
  MOD_tdst_Table<i32, 20> mi_RaySlotResult;  // +1308 cached result per ray slot
  i32 mi_LastHitSurface;  // +1388 surface flags of the last obstruction
  float mf_ZoneEnterTime;  // +1392 time the current zone was entered
  float mf_IdleDelay;  // +1396 idle time after which the free camera re-centres by itself
  i32 mi_AltViewRequest;  // +1400 1 asks for the alternative view, 2 keeps it
  i32 mi_HeroAction;  // +1404 hero's current action number
  float mf_ShiftSizeMax;  // +1408 collision size above mf_ShiftSizeHigh
  float mf_ActionShotChance;  // +1412 chance of an action shot of kinds 1, 2 and 4 (CAM_Main_SetActionShotLevel)
  i32 mi_PendingEvent;  // +1416 kind of the pending event (1, 2, 7, 8, 10)
  MATH_tdst_Vector mv_ReturnSight;  // +1420 sight restored at the end of an event
  float mf_SlowMotionDuration;  // +1432 slow-motion duration, 0 until unlocked
  MATH_tdst_Vector mv_InitialSight;  // +1436 camera sight at initialisation
  i32 mi_UseZoneHistory;  // +1448 choose the zone from the history first
  u8 ac_Pad1452[4];
  MATH_tdst_Vector mv_InitialSightCopy;  // +1456 copy of mv_InitialSight
  u8 ac_Pad1468[4];
  MOD_tdst_Table<MOD_tdst_ObjRef, 8> mo_Targets;  // +1472 targets (enemies within 6 m of the hero)
  i32 mi_ModeBeforeEvent;  // +1504 camera mode before the event
  float mf_DefaultTurnRate;  // +1508 turn rate when the zone gives none
  float mf_FollowHeight;  // +1512 height kept for the desired position while the hero is in state 1042
  float mf_LastTargetZ;  // +1516 target height when the player last moved the free camera
  float mf_OrbitStickSpeed;  // +1520 stick orbit speed factor
  MATH_tdst_Vector mv_ReturnPosition;  // +1524 position restored at the end of an event
  MOD_tdst_ObjRef mo_LastHitObject;  // +1536 object of the last obstruction
  float mf_StartFov;  // +1540 field of view set at start
  u8 ac_Pad1544[4];
  MOD_tdst_Table<MOD_tdst_ObjRef, 10> mo_ZoneHistory;  // +1548 zones entered, oldest first
  i32 mi_SideFlipped;  // +1588 free-camera side: 0 gives side offset -0.4, 1 gives +0.4
  u8 ac_Pad1592[4];
  MOD_tdst_Table<i32, 20> mi_RaySlotCobFlags;  // +1596 collision-element flags per cached ray slot
  MATH_tdst_Vector mv_DefaultLookAtOffset;  // +1676 look-at offset when the zone gives none
  u8 ac_Pad1688[12];
  i32 mi_EventHeroAction;  // +1700 hero's action when the event started
  MATH_tdst_Vector mv_EventVectorB;  // +1704 second vector of the pending event
  float mf_DefaultBlendTime;  // +1716 position blend time when the zone gives none
  MATH_tdst_Vector mv_DefaultCameraOffset;  // +1720 camera offset from the tracked actor when the zone gives none
  float mf_DebugSpeedScale;  // +1732 speed scale of the free debug camera
  float mf_BlockedTime;  // +1736 time the free camera has been blocked
  i32 mi_LastHitCobFlags;  // +1740 collision-element flags of the last obstruction
  u8 ac_Pad1744[4];
  MATH_tdst_Vector mv_LookAtPosition;  // +1748 position of a look-at request
  i32 mi_DebugFrustum;  // +1760 1: trace the frustum rays (CAM_Main_DebugTrace, CAM_Main_DebugCheck)
  i32 mi_ActiveZonesChanged;  // +1764 a zone was added to mo_ActiveZones
  i32 mi_NoZoneFollowReset;  // +1768 the no-zone follow camera restarts from the current position
  MOD_tdst_Array1<float, 20> af_RaySlotInterval;  // +1772 minimum seconds between two tests of a ray slot
  MOD_tdst_ObjRef mo_LeftZone;  // +1856 zone the camera left by the last cut
  MOD_tdst_Array1<float, 20> af_RaySlotTime;  // +1860 time of the last test of a ray slot
  MOD_tdst_Array1<float, 20> af_RaySlotCount;  // +1944 frames since the last test of a ray slot (9999 after a reset)
};
static_assert(offsetof(CAM_Main_tdst_Vars, mi_BlendActive) == 0);
static_assert(offsetof(CAM_Main_tdst_Vars, mf_TargetFov) == 4);
static_assert(offsetof(CAM_Main_tdst_Vars, mf_AltViewTime) == 8);
static_assert(offsetof(CAM_Main_tdst_Vars, ac_FrameFlags) == 20);
static_assert(offsetof(CAM_Main_tdst_Vars, mf_AimDistance) == 64);
static_assert(offsetof(CAM_Main_tdst_Vars, mi_ViewMode) == 68);
static_assert(offsetof(CAM_Main_tdst_Vars, mv_LookOffsetInUse) == 72);
static_assert(offsetof(CAM_Main_tdst_Vars, mv_TurnAxis) == 88);
static_assert(offsetof(CAM_Main_tdst_Vars, mi_LookRequestDone) == 112);
static_assert(offsetof(CAM_Main_tdst_Vars, mv_DesiredPosition) == 120);
static_assert(offsetof(CAM_Main_tdst_Vars, mi_RequestedMode) == 132);
static_assert(offsetof(CAM_Main_tdst_Vars, mf_PoseStartFov) == 148);
static_assert(offsetof(CAM_Main_tdst_Vars, mv_ViewDirection) == 168);
static_assert(offsetof(CAM_Main_tdst_Vars, mf_ShotDuration) == 180);
static_assert(offsetof(CAM_Main_tdst_Vars, mv_PoseStartBanking) == 196);
static_assert(offsetof(CAM_Main_tdst_Vars, mf_Cur_ZShiftExponent) == 208);
static_assert(offsetof(CAM_Main_tdst_Vars, mf_SlowMotionClock) == 216);
static_assert(offsetof(CAM_Main_tdst_Vars, mv_PoseStartPosition) == 220);
static_assert(offsetof(CAM_Main_tdst_Vars, mi_ShakeActive) == 232);
static_assert(offsetof(CAM_Main_tdst_Vars, mv_Position) == 292);
static_assert(offsetof(CAM_Main_tdst_Vars, mi_HeroPointMode) == 304);
static_assert(offsetof(CAM_Main_tdst_Vars, mi_FreeCamPlaced) == 308);
static_assert(offsetof(CAM_Main_tdst_Vars, mf_MoveStartTime) == 312);
static_assert(offsetof(CAM_Main_tdst_Vars, mf_YawSpeed) == 316);
static_assert(offsetof(CAM_Main_tdst_Vars, mf_ShakeRampIn) == 320);
static_assert(offsetof(CAM_Main_tdst_Vars, mf_ShakeDuration) == 324);
static_assert(offsetof(CAM_Main_tdst_Vars, mf_ShakeSightAmplitude) == 328);
static_assert(offsetof(CAM_Main_tdst_Vars, mv_LookStartPosition) == 332);
static_assert(offsetof(CAM_Main_tdst_Vars, mf_CollisionSize) == 356);
static_assert(offsetof(CAM_Main_tdst_Vars, mv_LastHeroPosition) == 364);
static_assert(offsetof(CAM_Main_tdst_Vars, mi_FreecamRequest) == 380);
static_assert(offsetof(CAM_Main_tdst_Vars, mv_PlacedPosition) == 384);
static_assert(offsetof(CAM_Main_tdst_Vars, mf_OrbitAngle) == 396);
static_assert(offsetof(CAM_Main_tdst_Vars, mi_TimeFactorUnlocked) == 400);
static_assert(offsetof(CAM_Main_tdst_Vars, mi_ShotKind) == 404);
static_assert(offsetof(CAM_Main_tdst_Vars, mf_PoseBlend) == 408);
static_assert(offsetof(CAM_Main_tdst_Vars, mi_CombatOrientLocked) == 424);
static_assert(offsetof(CAM_Main_tdst_Vars, mv_LookSight) == 52);
static_assert(offsetof(CAM_Main_tdst_Vars, mv_StoredSight) == 136);
static_assert(offsetof(CAM_Main_tdst_Vars, mv_StoredPosition) == 184);
static_assert(offsetof(CAM_Main_tdst_Vars, mf_SavedFov) == 212);
static_assert(offsetof(CAM_Main_tdst_Vars, mv_ShotReturnPosition) == 344);
static_assert(offsetof(CAM_Main_tdst_Vars, mf_HandOverFov) == 360);
static_assert(offsetof(CAM_Main_tdst_Vars, mv_ShotReturnSight) == 412);
static_assert(offsetof(CAM_Main_tdst_Vars, mi_CombatStickHold) == 668);
static_assert(offsetof(CAM_Main_tdst_Vars, mi_HeroVar412) == 672);
static_assert(offsetof(CAM_Main_tdst_Vars, mf_FitFov) == 868);
static_assert(offsetof(CAM_Main_tdst_Vars, mi_LastSide) == 928);
static_assert(offsetof(CAM_Main_tdst_Vars, mf_HangHeightShift) == 428);
static_assert(offsetof(CAM_Main_tdst_Vars, mv_ShakeBanking) == 152);
static_assert(offsetof(CAM_Main_tdst_Vars, mv_TargetPoint) == 560);
static_assert(offsetof(CAM_Main_tdst_Vars, mi_OrientFromTrajectory) == 916);
static_assert(offsetof(CAM_Main_tdst_Vars, mv_FollowSpeeds) == 432);
static_assert(offsetof(CAM_Main_tdst_Vars, mo_TrackedActor) == 444);
static_assert(offsetof(CAM_Main_tdst_Vars, mi_Side) == 448);
static_assert(offsetof(CAM_Main_tdst_Vars, mv_Cur_TargetOffset) == 452);
static_assert(offsetof(CAM_Main_tdst_Vars, mi_TargetCount) == 468);
static_assert(offsetof(CAM_Main_tdst_Vars, mi_ZoneChanged) == 488);
static_assert(offsetof(CAM_Main_tdst_Vars, mi_RequestA) == 492);
static_assert(offsetof(CAM_Main_tdst_Vars, mi_FreeReset) == 496);
static_assert(offsetof(CAM_Main_tdst_Vars, mi_EventPending) == 500);
static_assert(offsetof(CAM_Main_tdst_Vars, mv_PoseBanking) == 504);
static_assert(offsetof(CAM_Main_tdst_Vars, mv_PoseDirection) == 516);
static_assert(offsetof(CAM_Main_tdst_Vars, mi_ReplaceNoBlend) == 528);
static_assert(offsetof(CAM_Main_tdst_Vars, mf_Cur_ZShiftOffset) == 540);
static_assert(offsetof(CAM_Main_tdst_Vars, mi_ActionShotState) == 548);
static_assert(offsetof(CAM_Main_tdst_Vars, mi_LookAtRequest) == 556);
static_assert(offsetof(CAM_Main_tdst_Vars, mv_CutPosition) == 572);
static_assert(offsetof(CAM_Main_tdst_Vars, mi_CurrentMode) == 584);
static_assert(offsetof(CAM_Main_tdst_Vars, mv_PoseStartDirection) == 588);
static_assert(offsetof(CAM_Main_tdst_Vars, mf_PoseFov) == 600);
static_assert(offsetof(CAM_Main_tdst_Vars, mf_ShakeRampOut) == 604);
static_assert(offsetof(CAM_Main_tdst_Vars, mv_BlendStartDirection) == 616);
static_assert(offsetof(CAM_Main_tdst_Vars, mi_TargetKind) == 628);
static_assert(offsetof(CAM_Main_tdst_Vars, mf_TrajDistance) == 632);
static_assert(offsetof(CAM_Main_tdst_Vars, mv_MoveSinceCut) == 636);
static_assert(offsetof(CAM_Main_tdst_Vars, mf_ShakeSight) == 648);
static_assert(offsetof(CAM_Main_tdst_Vars, mf_Cur_Combat_TrajMin) == 656);
static_assert(offsetof(CAM_Main_tdst_Vars, mi_CombatSettingsChanged) == 660);
static_assert(offsetof(CAM_Main_tdst_Vars, mi_ForceActionShot) == 664);
static_assert(offsetof(CAM_Main_tdst_Vars, mf_BlendStartTime) == 676);
static_assert(offsetof(CAM_Main_tdst_Vars, mi_Reported) == 684);
static_assert(offsetof(CAM_Main_tdst_Vars, mv_PoseOrigin) == 688);
static_assert(offsetof(CAM_Main_tdst_Vars, mf_Cur_Combat_TrajMax) == 700);
static_assert(offsetof(CAM_Main_tdst_Vars, mi_RequestB) == 756);
static_assert(offsetof(CAM_Main_tdst_Vars, mf_BlendRatioOut) == 760);
static_assert(offsetof(CAM_Main_tdst_Vars, mi_EventPhase) == 764);
static_assert(offsetof(CAM_Main_tdst_Vars, mf_ShakeClock) == 768);
static_assert(offsetof(CAM_Main_tdst_Vars, mf_ShakeRoll) == 772);
static_assert(offsetof(CAM_Main_tdst_Vars, mf_ShakeRollAmplitude) == 776);
static_assert(offsetof(CAM_Main_tdst_Vars, mf_BlendRatio) == 788);
static_assert(offsetof(CAM_Main_tdst_Vars, mi_StickHeld) == 792);
static_assert(offsetof(CAM_Main_tdst_Vars, mf_Cur_Combat_HeightNear) == 796);
static_assert(offsetof(CAM_Main_tdst_Vars, mf_IdleClock) == 804);
static_assert(offsetof(CAM_Main_tdst_Vars, mi_DebugCheck) == 808);
static_assert(offsetof(CAM_Main_tdst_Vars, mi_ShotFlag) == 812);
static_assert(offsetof(CAM_Main_tdst_Vars, mi_ShotRequested) == 816);
static_assert(offsetof(CAM_Main_tdst_Vars, mi_ShotVar832) == 832);
static_assert(offsetof(CAM_Main_tdst_Vars, mf_Cur_Combat_HeightFar) == 836);
static_assert(offsetof(CAM_Main_tdst_Vars, mv_BlendStart) == 852);
static_assert(offsetof(CAM_Main_tdst_Vars, mi_CutPending) == 864);
static_assert(offsetof(CAM_Main_tdst_Vars, mv_BlendTarget) == 876);
static_assert(offsetof(CAM_Main_tdst_Vars, mi_FreeOrientLocked) == 888);
static_assert(offsetof(CAM_Main_tdst_Vars, mv_LookAtDirection) == 896);
static_assert(offsetof(CAM_Main_tdst_Vars, mf_BlendedFov) == 912);
static_assert(offsetof(CAM_Main_tdst_Vars, mf_DebugMoveSpeed) == 920);
static_assert(offsetof(CAM_Main_tdst_Vars, mi_ShotKeepsHero) == 924);
static_assert(offsetof(CAM_Main_tdst_Vars, mv_CutOffsetA) == 944);
static_assert(offsetof(CAM_Main_tdst_Vars, mv_CutOffsetB) == 956);
static_assert(offsetof(CAM_Main_tdst_Vars, mi_NoShake) == 968);
static_assert(offsetof(CAM_Main_tdst_Vars, mi_PadIndex) == 972);
static_assert(offsetof(CAM_Main_tdst_Vars, mv_EventVectorA) == 976);
static_assert(offsetof(CAM_Main_tdst_Vars, mi_EventVariant) == 988);
static_assert(offsetof(CAM_Main_tdst_Vars, mi_DebugZoneStandard) == 992);
static_assert(offsetof(CAM_Main_tdst_Vars, mf_FovBlend) == 1004);
static_assert(offsetof(CAM_Main_tdst_Vars, mi_StartBlendPending) == 1008);
static_assert(offsetof(CAM_Main_tdst_Vars, mv_HeroSight) == 1012);
static_assert(offsetof(CAM_Main_tdst_Vars, mi_WallCrossed) == 1024);
static_assert(offsetof(CAM_Main_tdst_Vars, mf_BlendSpeed) == 1028);
static_assert(offsetof(CAM_Main_tdst_Vars, mo_CurrentZone) == 1040);
static_assert(offsetof(CAM_Main_tdst_Vars, mi_HeroHidden) == 1048);
static_assert(offsetof(CAM_Main_tdst_Vars, af_RaySlotMinCount) == 1052);
static_assert(offsetof(CAM_Main_tdst_Vars, mo_PreviousZone) == 1136);
static_assert(offsetof(CAM_Main_tdst_Vars, mv_HeroPoint) == 1144);
static_assert(offsetof(CAM_Main_tdst_Vars, mi_RaySlotSurface) == 1168);
static_assert(offsetof(CAM_Main_tdst_Vars, mf_FinisherShotChance) == 1252);
static_assert(offsetof(CAM_Main_tdst_Vars, mo_ActiveZones) == 1260);
static_assert(offsetof(CAM_Main_tdst_Vars, mf_CollisionSizeSetting) == 1296);
static_assert(offsetof(CAM_Main_tdst_Vars, mi_RaySlotResult) == 1308);
static_assert(offsetof(CAM_Main_tdst_Vars, mi_LastHitSurface) == 1388);
static_assert(offsetof(CAM_Main_tdst_Vars, mf_ZoneEnterTime) == 1392);
static_assert(offsetof(CAM_Main_tdst_Vars, mi_AltViewRequest) == 1400);
static_assert(offsetof(CAM_Main_tdst_Vars, mi_HeroAction) == 1404);
static_assert(offsetof(CAM_Main_tdst_Vars, mf_ActionShotChance) == 1412);
static_assert(offsetof(CAM_Main_tdst_Vars, mi_PendingEvent) == 1416);
static_assert(offsetof(CAM_Main_tdst_Vars, mf_SlowMotionDuration) == 1432);
static_assert(offsetof(CAM_Main_tdst_Vars, mv_InitialSight) == 1436);
static_assert(offsetof(CAM_Main_tdst_Vars, mi_UseZoneHistory) == 1448);
static_assert(offsetof(CAM_Main_tdst_Vars, mv_InitialSightCopy) == 1456);
static_assert(offsetof(CAM_Main_tdst_Vars, mo_Targets) == 1472);
static_assert(offsetof(CAM_Main_tdst_Vars, mf_DefaultTurnRate) == 1508);
static_assert(offsetof(CAM_Main_tdst_Vars, mf_FollowHeight) == 1512);
static_assert(offsetof(CAM_Main_tdst_Vars, mf_OrbitStickSpeed) == 1520);
static_assert(offsetof(CAM_Main_tdst_Vars, mo_LastHitObject) == 1536);
static_assert(offsetof(CAM_Main_tdst_Vars, mf_StartFov) == 1540);
static_assert(offsetof(CAM_Main_tdst_Vars, mo_ZoneHistory) == 1548);
static_assert(offsetof(CAM_Main_tdst_Vars, mi_SideFlipped) == 1588);
static_assert(offsetof(CAM_Main_tdst_Vars, mi_RaySlotCobFlags) == 1596);
static_assert(offsetof(CAM_Main_tdst_Vars, mv_DefaultLookAtOffset) == 1676);
static_assert(offsetof(CAM_Main_tdst_Vars, mv_EventVectorB) == 1704);
static_assert(offsetof(CAM_Main_tdst_Vars, mf_DefaultBlendTime) == 1716);
static_assert(offsetof(CAM_Main_tdst_Vars, mv_DefaultCameraOffset) == 1720);
static_assert(offsetof(CAM_Main_tdst_Vars, mf_DebugSpeedScale) == 1732);
static_assert(offsetof(CAM_Main_tdst_Vars, mf_BlockedTime) == 1736);
static_assert(offsetof(CAM_Main_tdst_Vars, mi_LastHitCobFlags) == 1740);
static_assert(offsetof(CAM_Main_tdst_Vars, mv_LookAtPosition) == 1748);
static_assert(offsetof(CAM_Main_tdst_Vars, mi_DebugFrustum) == 1760);
static_assert(offsetof(CAM_Main_tdst_Vars, mi_ActiveZonesChanged) == 1764);
static_assert(offsetof(CAM_Main_tdst_Vars, mi_NoZoneFollowReset) == 1768);
static_assert(offsetof(CAM_Main_tdst_Vars, af_RaySlotInterval) == 1772);
static_assert(offsetof(CAM_Main_tdst_Vars, mo_LeftZone) == 1856);
static_assert(offsetof(CAM_Main_tdst_Vars, af_RaySlotTime) == 1860);
static_assert(offsetof(CAM_Main_tdst_Vars, af_RaySlotCount) == 1944);
static_assert(offsetof(CAM_Main_tdst_Vars, mi_NormalObstacleTest) == 12);
static_assert(offsetof(CAM_Main_tdst_Vars, mi_MinDistanceHold) == 116);
static_assert(offsetof(CAM_Main_tdst_Vars, mf_BlockedSince) == 376);
static_assert(offsetof(CAM_Main_tdst_Vars, mv_LastTargetPoint) == 472);
static_assert(offsetof(CAM_Main_tdst_Vars, mv_ActionShotSight) == 100);
static_assert(offsetof(CAM_Main_tdst_Vars, mf_ActionHoldClock) == 164);
static_assert(offsetof(CAM_Main_tdst_Vars, av_ShotDirections) == 240);
static_assert(offsetof(CAM_Main_tdst_Vars, mf_ActionHoldClock2) == 464);
static_assert(offsetof(CAM_Main_tdst_Vars, mi_WallMinusX) == 532);
static_assert(offsetof(CAM_Main_tdst_Vars, mi_WallPlusY) == 536);
static_assert(offsetof(CAM_Main_tdst_Vars, mf_StickMoveTime) == 544);
static_assert(offsetof(CAM_Main_tdst_Vars, mf_ActionShotClock) == 608);
static_assert(offsetof(CAM_Main_tdst_Vars, mi_ActionShotRefused) == 612);
static_assert(offsetof(CAM_Main_tdst_Vars, mi_WallPlusX) == 652);
static_assert(offsetof(CAM_Main_tdst_Vars, av_ShotPositions) == 704);
static_assert(offsetof(CAM_Main_tdst_Vars, mi_WallMinusY) == 780);
static_assert(offsetof(CAM_Main_tdst_Vars, mi_CombatVar800) == 800);
static_assert(offsetof(CAM_Main_tdst_Vars, mv_CombatAim) == 820);
static_assert(offsetof(CAM_Main_tdst_Vars, mv_ActionShotPosition) == 840);
static_assert(offsetof(CAM_Main_tdst_Vars, mi_LockDistance) == 484);
static_assert(offsetof(CAM_Main_tdst_Vars, mf_MinDistanceClock) == 552);
static_assert(offsetof(CAM_Main_tdst_Vars, mf_FollowClock) == 784);
static_assert(offsetof(CAM_Main_tdst_Vars, mi_Recentre) == 872);
static_assert(offsetof(CAM_Main_tdst_Vars, mi_MinDistanceArmed) == 908);
static_assert(offsetof(CAM_Main_tdst_Vars, mi_ShowZShiftCurve) == 996);
static_assert(offsetof(CAM_Main_tdst_Vars, mi_IdleRecentre) == 1044);
static_assert(offsetof(CAM_Main_tdst_Vars, mf_LastStickY) == 1140);
static_assert(offsetof(CAM_Main_tdst_Vars, mf_WallSlideSince) == 1156);
static_assert(offsetof(CAM_Main_tdst_Vars, mf_ShiftSizeLow) == 1248);
static_assert(offsetof(CAM_Main_tdst_Vars, mf_ShiftSizeHigh) == 1300);
static_assert(offsetof(CAM_Main_tdst_Vars, mf_IdleDelay) == 1396);
static_assert(offsetof(CAM_Main_tdst_Vars, mf_ShiftSizeMax) == 1408);
static_assert(offsetof(CAM_Main_tdst_Vars, mf_LastTargetZ) == 1516);
static_assert(offsetof(CAM_Main_tdst_Vars, mi_EventStep) == 84);
static_assert(offsetof(CAM_Main_tdst_Vars, mf_EventTime) == 680);
static_assert(offsetof(CAM_Main_tdst_Vars, mf_ReturnFov) == 1160);
static_assert(offsetof(CAM_Main_tdst_Vars, mv_ReturnSight) == 1420);
static_assert(offsetof(CAM_Main_tdst_Vars, mi_ModeBeforeEvent) == 1504);
static_assert(offsetof(CAM_Main_tdst_Vars, mv_ReturnPosition) == 1524);
static_assert(offsetof(CAM_Main_tdst_Vars, mi_EventHeroAction) == 1700);
static_assert(sizeof(CAM_Main_tdst_Vars) == 2028);

extern const MOD_tdst_Model CAM_gst_MainModel;
inline CAM_Main_tdst_Vars* CAM_Main_Vars(AI_tdst_Instance* instance) {
  return MOD_VarsOf<CAM_Main_tdst_Vars>(CAM_gst_MainModel, instance);
}

// Table routines (rows of the model link table).
int CAM_Main_Init();
int CAM_Main_Start();
int CAM_Main_OnMessage();
int CAM_Main_StopBehaviour();
int CAM_Main_DebugTrace();
int CAM_Main_DebugCheck();
int CAM_Main_HeroVisibilityAndFov();
// Track 2 in mode 4: no view direction, no zone change; the mode is applied.
int CAM_Main_ScriptedHold();
// Track 2, one frame: the camera jumps to the current zone's waypoint, looks
// at its target and hands the track to the zone's behaviour.
int CAM_Main_CutToZone();
// Track 3 (and 2 during a transition): the choice among the candidate zones
// and the entry into the chosen one by a cut, a hand-over or a blend.
int CAM_Main_ZoneArbitration();
// Track 1: the per-frame update.
int CAM_Main_Update();
// Every frame besides the behaviour: rewind hold, field of view, free-camera
// orientation, wall and hero clearance, the shake, the manager's debug key.
int CAM_Main_CommonUpdate();
// Reflex 6: the sound listener no longer follows the camera.
int CAM_Main_DetachListener();
// Track 2 in standard zones: the camera at the tracked actor plus the zone's
// offset, eased there and turned toward the zone's target.
int CAM_Main_ZoneStandard();
// Track 2 in reference zones: the camera on the line from the zone's
// waypoint through the actor, 5 to 15 m from the waypoint.
int CAM_Main_ZoneReference();
// Track 2 in free-camera zones: the camera orbits the hero at the distance
// the player sets with the stick.
int CAM_Main_FreeCamera();
// The transition to a composed pose: set up on the first frame of a request,
// blended every frame, then handed to the behaviour that follows the kind.
int CAM_Main_Shot();

// Procedures: the camera first; out arguments are written only.
void CAM_Main_SetTrackedActor(OBJ_tdst_GameObject* camera, OBJ_tdst_GameObject* actor);
void CAM_Main_SetMainState(OBJ_tdst_GameObject* camera, i32 mode);
void CAM_Main_GetCurrentZoneIfZoneMode(OBJ_tdst_GameObject* camera, OBJ_tdst_GameObject** out);
void CAM_Main_HasActiveZones(OBJ_tdst_GameObject* camera, i32* out);
void CAM_Main_CountActiveZones(OBJ_tdst_GameObject* camera, i32* out);
void CAM_Main_HasTargets(OBJ_tdst_GameObject* camera, i32* out);
void CAM_Main_IsTarget(OBJ_tdst_GameObject* camera, i32* out, OBJ_tdst_GameObject* object);
void CAM_Main_IsTimeFactorLocked(OBJ_tdst_GameObject* camera, i32* out);
void CAM_Main_CanAcceptEvent(OBJ_tdst_GameObject* camera, i32* out);
void CAM_Main_IsNotEvent8(OBJ_tdst_GameObject* camera, i32* out);
// The frame time without the global time factor (the frame time itself when
// the factor is not above 0).
void CAM_Main_GetRealDeltaTime(OBJ_tdst_GameObject* camera, float* out);
void CAM_Main_ToggleSide(OBJ_tdst_GameObject* camera);
void CAM_Main_SetRequestFlag(OBJ_tdst_GameObject* camera, i32 kind);
void CAM_Main_ClearBlockedTime(OBJ_tdst_GameObject* camera);
void CAM_Main_ApplyCollisionSize(OBJ_tdst_GameObject* camera);
void CAM_Main_SetDisplayFloat(OBJ_tdst_GameObject* camera, float value);
void CAM_Main_PostEvent8(OBJ_tdst_GameObject* camera);
void CAM_Main_EndSequenceNow(OBJ_tdst_GameObject* camera);
void CAM_Main_IsActorCentered(OBJ_tdst_GameObject* camera, i32* out);
void CAM_Main_HasReported(OBJ_tdst_GameObject* camera, i32* out);
// The four corner directions of view 0, for the diagnostics report.
void CAM_Main_TraceFrustum(OBJ_tdst_GameObject* camera);

// Procedures the hero and enemy models call.
// Posts a camera event; only event 10 is known.
void CAM_Main_PostEvent(OBJ_tdst_GameObject* camera, i32 event);
void CAM_Main_PostEvent10(OBJ_tdst_GameObject* camera);
// Switches the hero point mode (1: the hero's special point); a change
// restarts the position blend.
void CAM_Main_SetMode(OBJ_tdst_GameObject* camera, i32 mode);
// Ends the look view and asks the shot behaviour for a shot.
void CAM_Main_EndSequence(OBJ_tdst_GameObject* camera);

// Switches the track (and track 3) to the behaviour of the requested mode
// when it differs from the current one: 0 none, 1 the zone's behaviour, 2
// the follow without zone, 3 the free debug camera, 4 the scripted hold.
void CAM_Main_ApplyMode(OBJ_tdst_GameObject* camera, i32 track);

// Procedures of the zone logic, the blends, the shake and the time factor.
void CAM_Main_StartBlend(OBJ_tdst_GameObject* camera, float start);
void CAM_Main_ShowHeroEntourage(OBJ_tdst_GameObject* camera, i32 show);
void CAM_Main_ResetRayCache(OBJ_tdst_GameObject* camera);
void CAM_Main_SetActionShotLevel(OBJ_tdst_GameObject* camera, i32 level);
void CAM_Main_SetCurrentZone(OBJ_tdst_GameObject* camera, OBJ_tdst_GameObject* zone);
// out = 1 when the zone became a candidate.
void CAM_Main_AddActiveZone(OBJ_tdst_GameObject* camera, i32* out, OBJ_tdst_GameObject* zone);
// Appends the zone to the history of 10 (the oldest entry lost when full).
void CAM_Main_PushZoneHistory(OBJ_tdst_GameObject* camera, OBJ_tdst_GameObject* zone);
// out = 1 when the hero is in state 1092 with one of actions 253-255, 261-267.
void CAM_Main_IsHeroInState1092Action(OBJ_tdst_GameObject* camera, i32* out);
// Drops the candidates that no longer hold the tracked actor.
void CAM_Main_PruneActiveZones(OBJ_tdst_GameObject* camera);
// The candidate entered most recently, else the latest free-camera zone of
// the history, else the manager's first free-camera zone.
void CAM_Main_FindZoneFromHistory(OBJ_tdst_GameObject* camera, OBJ_tdst_GameObject** out);
// The candidate of highest priority (the first of equal ones; -1 and below
// never), from the history first when asked.
void CAM_Main_ChooseBestZone(OBJ_tdst_GameObject* camera, OBJ_tdst_GameObject** out);
// The first candidate of a priority above the given one.
void CAM_Main_FindHigherPriorityZone(OBJ_tdst_GameObject* camera, OBJ_tdst_GameObject** out, i32 priority);
// out = 1 when the current and previous zones share their trajectory settings.
void CAM_Main_SameTrajectoryAsPrevious(OBJ_tdst_GameObject* camera, i32* out);
// The behaviour of the current zone's type (none without a tracked actor).
void CAM_Main_SelectBehaviour(OBJ_tdst_GameObject* camera, AI_tdst_Function** out);
// Forgets an object as candidate zone (its first slot) and, with the flag,
// as current, previous and left zone.
void CAM_Main_RemoveObject(OBJ_tdst_GameObject* camera, OBJ_tdst_GameObject* object, i32 clearReferences);
// Takes the zone out of the zone history, the later entries moving down.
void CAM_Main_RemoveFromZoneHistory(OBJ_tdst_GameObject* camera, OBJ_tdst_GameObject* zone);
// Enters the zone coming from another one, by a cut when forced.
void CAM_Main_EnterZone(OBJ_tdst_GameObject* camera, OBJ_tdst_GameObject* zone, OBJ_tdst_GameObject* from, i32 force);
// The hero point.
void CAM_Main_GetHeroPosition(OBJ_tdst_GameObject* camera, MATH_tdst_Vector* out);
void CAM_Main_StartShake(OBJ_tdst_GameObject* camera, float duration, float rollAmplitude, float sightAmplitude,
                         i32 force, float rampIn, float rampOut);
// Time factor, slow motion, shake and action shots.
// Changes the global time factor; back to 1.0 from a slow motion the hero
// ends his time effects (keep: he keeps the sound pitch).
void CAM_Main_SetTimeFactor(OBJ_tdst_GameObject* camera, float factor, i32 keep);
// Starts a slow motion at the factor unless one runs.
void CAM_Main_StartSlowMotion(OBJ_tdst_GameObject* camera, float factor, i32 keep);
// Ends the slow motion: normal time again.
void CAM_Main_UnlockTimeFactor(OBJ_tdst_GameObject* camera);
// The next action-shot chance test passes.
void CAM_Main_ForceActionShot(OBJ_tdst_GameObject* camera);

// Obstruction tests. The first object the filtered ray from the origin along
// dir (its length the range) meets, or none; the ray parameters go to the
// cast unchanged.
void CAM_Main_RayTest(OBJ_tdst_GameObject* camera, OBJ_tdst_GameObject** out, const MATH_tdst_Vector* origin,
                      const MATH_tdst_Vector* dir, i32 p1, i32 p2, i32 p3, i32 flags);
// out = 1 when the line is obstructed; slots 0-19 keep their answer until
// their interval and frame count have passed, any other slot casts.
void CAM_Main_CachedRayTest(OBJ_tdst_GameObject* camera, i32* out, i32 slot, const MATH_tdst_Vector* origin,
                            const MATH_tdst_Vector* dir, i32 p1, i32 p2, i32 p3, i32 flags);
// Moves the camera (and its detection zone) and empties the ray cache.
void CAM_Main_SetPosition(OBJ_tdst_GameObject* camera, const MATH_tdst_Vector* position);

// Placement and blends.
void CAM_Main_ResetBlend(OBJ_tdst_GameObject* camera);
// One step of the position blend toward mv_BlendTarget; out = 1 once there.
void CAM_Main_BlendToPosition(OBJ_tdst_GameObject* camera, i32* out);
// One step of the position blend toward the target; out = the new position.
void CAM_Main_BlendToward(OBJ_tdst_GameObject* camera, MATH_tdst_Vector* out, const MATH_tdst_Vector* target);
// A free position on side 0-7 around the tracked actor; out = 0 when the
// side is blocked (or not one of the eight).
void CAM_Main_TrySidePosition(OBJ_tdst_GameObject* camera, i32* out, i32 side, i32 combat, i32 keep);
void CAM_Main_SnapToZone(OBJ_tdst_GameObject* camera);
// The combat behaviour and its procedures.
int CAM_Main_Combat();
// Keeps the current zone a combat zone the tracked actor is in.
void CAM_Main_UpdateCombatZone(OBJ_tdst_GameObject* camera);
// Sets the four wall flags from rays along the world axes from the hero.
void CAM_Main_ProbeCombatWalls(OBJ_tdst_GameObject* camera);
// Bits of the camera's collision reports: 1 (kind 0x400 with another
// object) or else 2 (kind 128), 4 (kind 64), 8 (kind 0x100000).
void CAM_Main_GetContactFlags(OBJ_tdst_GameObject* camera, i32* out);
// The automatic framing of a fight while the camera stick rests.
void CAM_Main_AdjustCombatFraming(OBJ_tdst_GameObject* camera);
void CAM_Main_OrbitCombatPosition(OBJ_tdst_GameObject* camera, i32 sideTest);
void CAM_Main_IsOrbitSideFree(OBJ_tdst_GameObject* camera, i32* out);
void CAM_Main_ChooseWallTurn(OBJ_tdst_GameObject* camera, i32* out);
void CAM_Main_GetTargetsScreenSide(OBJ_tdst_GameObject* camera, i32* out);
void CAM_Main_AreTargetsInFrame(OBJ_tdst_GameObject* camera, i32* out);
void CAM_Main_ClassifyOffscreenTargets(OBJ_tdst_GameObject* camera, i32* out);
// Action shots: the start and end of a shot with the hero's moves; out = 1
// when the shot ended and track 2 went to the shot behaviour.
void CAM_Main_UpdateActionShot(OBJ_tdst_GameObject* camera, i32* handedOver);
void CAM_Main_ComputeActionShot(OBJ_tdst_GameObject* camera, i32* found, i32 kind);
// The pose the camera returns to after an action shot or a hand-over.
void CAM_Main_EndActionShot(OBJ_tdst_GameObject* camera, i32 kind);
void CAM_Main_HasNearTargetInState16(OBJ_tdst_GameObject* camera, i32* out);
// The shot behaviour's procedures: the field of view that just keeps the
// hero's head in the picture (once per hand-over, while mf_FitFov is -1);
// the free side nearest the camera (-1 none); a side's position pulled in
// before the first obstacle (out always 1).
void CAM_Main_FitHeroInView(OBJ_tdst_GameObject* camera);
void CAM_Main_ChooseNearestFreeSide(OBJ_tdst_GameObject* camera, i32* out);
void CAM_Main_PlaceOnSidePullIn(OBJ_tdst_GameObject* camera, i32* out, i32 side, i32 combat, i32 keep);
// One step of the pose blend; out = 1 when it reached its end.
void CAM_Main_BlendPose(OBJ_tdst_GameObject* camera, i32* out, float speed);
void CAM_Main_UpdateHeroReference(OBJ_tdst_GameObject* camera, i32* out);
void CAM_Main_OrbitWithStick(OBJ_tdst_GameObject* camera);

// Procedures of the per-frame updates.
void CAM_Main_IsSkipPressed(OBJ_tdst_GameObject* camera, i32* out);
// Turns the game-state slow-motion flags into messages 117 and 118.
void CAM_Main_CheckSlowMotionRequests(OBJ_tdst_GameObject* camera, i32* out);
void CAM_Main_ShouldEnterCombat(OBJ_tdst_GameObject* camera, i32* out);
// out = 1 when the free camera is blocked (its side was flipped).
void CAM_Main_CheckBlockedFreecam(OBJ_tdst_GameObject* camera, i32* out);
void CAM_Main_IsSlowMotionOver(OBJ_tdst_GameObject* camera, i32* out);
// out = 1 when the camera crossed a wall since mv_Position.
void CAM_Main_CheckWallCrossing(OBJ_tdst_GameObject* camera, i32* out);
// Lifts the camera off the floor point above the hero; out = 1 when it moved.
void CAM_Main_KeepAboveHero(OBJ_tdst_GameObject* camera, i32* out);
// Turns a camera close to the hero toward his head; out = 1 when it turned.
void CAM_Main_LookAtHeroWhenClose(OBJ_tdst_GameObject* camera, i32* out);
// The combat camera height at the point (the camera for the null vector).
void CAM_Main_GetCombatTrajectoryHeight(OBJ_tdst_GameObject* camera, float* out, const MATH_tdst_Vector* point);

// Procedures of the targets and trajectory settings.
void fnv_UpdateTargetList(OBJ_tdst_GameObject* camera);
void fnf_ComputeZShift(OBJ_tdst_GameObject* camera, float* out, i32 source);
void CAM_Main_LimitTrajDistance(OBJ_tdst_GameObject* camera, i32* out, float minimum, float maximum);
void CAM_Main_GetActorPosition(OBJ_tdst_GameObject* camera, MATH_tdst_Vector* out, OBJ_tdst_GameObject* object);
void CAM_Main_GetLookAtOffset(OBJ_tdst_GameObject* camera, MATH_tdst_Vector* out, const MATH_tdst_Vector* fallback);

// The free camera's procedures.
// Aims the camera at its target point, raised by the zone's trajectory
// height (and by the hang shift while the hero hangs).
void CAM_Main_OrientFreeCamera(OBJ_tdst_GameObject* camera);
// The view direction blends toward the point as the position blend goes.
void CAM_Main_OrientToward(OBJ_tdst_GameObject* camera, const MATH_tdst_Vector* point);
// The detection-zone size for a height shift; out = the size.
void CAM_Main_AdaptCollisionSize(OBJ_tdst_GameObject* camera, float* out, float shift);
// out = 1 when a button (but 7) was just pressed or a stick is out of rest.
void CAM_Main_HasPlayerInput(OBJ_tdst_GameObject* camera, i32* out);
// The desired position turned by the yaw speed around the aim, at the
// radius of the trajectory distance and raised by the height shift.
void CAM_Main_ComputeOrbitPosition(OBJ_tdst_GameObject* camera, MATH_tdst_Vector* out);
// The cached surface word of ray slots 0-19, else the last hit's.
void CAM_Main_GetCachedRayResult(OBJ_tdst_GameObject* camera, i32* out, i32 slot);
// The companion's projected head when near a side of the screen (or not
// projecting), else the null vector.
void CAM_Main_GetCompanionEdgeProjection(OBJ_tdst_GameObject* camera, MATH_tdst_Vector* out);
// Passes the zone's ZShift curve to the diagnostics report.
void CAM_Main_DebugZShiftCurve(OBJ_tdst_GameObject* camera);
// Moves view 0's field of view toward the current zone's at its speed.
void CAM_Main_UpdateFieldOfView(OBJ_tdst_GameObject* camera);

// Remaining target and shot procedures.
void CAM_Main_IsInCombat(OBJ_tdst_GameObject* camera, i32* out);
void CAM_Main_GetCameraOffset(OBJ_tdst_GameObject* camera, MATH_tdst_Vector* out);
// A scripted shot of the target kind for a duration.
void CAM_Main_StartShot(OBJ_tdst_GameObject* camera, float duration, i32 flag, i32 targetKind, i32 kind);
// A scripted shot from a viewpoint (a camera zone or a scripted object).
void CAM_Main_StartViewpointShot(OBJ_tdst_GameObject* camera, OBJ_tdst_GameObject* viewpoint, float duration, i32 flag,
                                 i32 kind);

// The first-person look, the fixed view and the camera events.
constexpr u32 CAM_C_KeyFirstPersonLook = 0x5500002du;
// Track 2 after shots of kinds 0 and 4: the camera at the hero's head turned
// with the stick until the hero moves.
int CAM_Main_FirstPersonLook();
// Track 2 after shots of kinds 1, 5, 8 and 14: the view zone's waypoint view,
// zoomed with the stick.
int CAM_Main_FixedView();
// Track 2 while an event is pending: its start, run and end phases.
int CAM_Main_Event();
// Phase 1: out 1 started, 2 failed.
void CAM_Main_StartEvent(OBJ_tdst_GameObject* camera, i32* out);
// Phase 2: out 0 running, 1 over, 2 failed.
void CAM_Main_RunEvent(OBJ_tdst_GameObject* camera, i32* out);
// Phase 3: the camera restored; out always 1.
void CAM_Main_EndEvent(OBJ_tdst_GameObject* camera, i32* out);
// out = 1 when the line from start to end is obstructed (cached slot).
void CAM_Main_EventRayTest(OBJ_tdst_GameObject* camera, i32* out, i32 slot, const MATH_tdst_Vector* start,
                           const MATH_tdst_Vector* end);
// The kind-7 view of the companion; out 0 when every place is blocked.
void CAM_Main_FrameCompanionEvent(OBJ_tdst_GameObject* camera, i32* out);
// The camera before the hero, looking at him; out 0 when blocked.
void CAM_Main_ViewHeroFromFront(OBJ_tdst_GameObject* camera, i32* out);

// The zone-less behaviours.
// Track 2 in mode 2 and without a current zone: the camera orbits the tracked
// actor at the distance the player sets with the stick.
int CAM_Main_FollowNoZone();
// Track 2 in mode 3: the pad-steered free camera for development.
int CAM_Main_FreeDebugCamera();
