// The camera zone model (CAM_Zone, model key 0xB60024E9): a trigger volume
// whose variables tell the main camera where to stand, what to look at, how
// far to stay, how fast to follow and which field of view to use while the
// tracked actor is inside it; and the queries through which the camera and
// the camera manager read them.
#pragma once
#include <cstddef>

#include "base/math/math.h"
#include "models/runtime/models.h"
#include "platform/types.h"

struct OBJ_tdst_GameObject;

constexpr u32 CAM_C_ZoneModelKey = 0xb60024e9u;

// Keys of the model's AI functions.
constexpr u32 CAM_C_KeyZoneInitReference = 0xb60024e6u, CAM_C_KeyZoneMessages = 0xb60024e7u,
              CAM_C_KeyZoneInit = 0x3200000fu, CAM_C_KeyZoneRegister = 0x32000010u,
              CAM_C_KeyZoneUnregisterOnReflex = 0x32000f3fu, CAM_C_KeyZoneUnregister = 0x32001f8au;
constexpr i32 CAM_C_NbRelatedZones = 8;
constexpr i32 CAM_C_NbLinkedObjects = 5;

// Zone types (mi_ZoneType); other values give neutral answers.
constexpr i32 CAM_C_ZoneStandard = 2, CAM_C_ZoneReference = 3, CAM_C_ZoneFreeCamera = 4;
// Relation types between zones: 0 stay, 1 cut, 2 scripted hand-over, 3 blend.
constexpr i32 CAM_C_RelationStay = 0, CAM_C_RelationCut = 1, CAM_C_RelationScripted = 2, CAM_C_RelationBlend = 3;

// The variable block (byte positions fixed by the model's variables file).
struct CAM_Zone_tdst_Vars {
  MATH_tdst_Vector mv_CameraOffset;  // +0 camera position relative to the tracked actor; null: the camera's default
  i32 mi_HasCombatSettings;  // +12 with mi_IsCombatZone: the combat settings are copied to the camera
  i32 mi_BlockCombatEntry;  // +16 with mi_IsCombatZone: the camera does not enter its combat behaviour by itself
  float mf_Combat_HeightNear;  // +20 camera height at the near distance in combat
  MOD_tdst_ObjRef mo_TargetActor;  // +24 actor the camera tracks while this zone is active
  i32 mi_DetectionKind;  // +28 1: detection zones intersect; 0: bounding volumes intersect
  i32 mi_ConstraintKind;  // +32 axes taken from the waypoint (0-6)
  MATH_tdst_Vector mv_MotionFollowSpeeds;  // +36 per-axis follow speeds during the first 5 s of motion
  float mf_StartTrajDistance;  // +48 trajectory distance on entering
  float mf_StartAngle;  // +52 degrees the entry position is turned around the vertical
  float mf_Combat_HeightFar;  // +56 camera height at the far distance in combat
  float mf_SpeedFactor;  // +60 uniform rest follow speed; turn rate of reference zones
  float mf_LookPitchDown;  // +64 lowest pitch of the first-person look (degrees)
  u8 ac_Pad68[4];
  MOD_tdst_Table<MOD_tdst_ObjRef, CAM_C_NbRelatedZones> mo_RelatedZones;  // +72 zones this zone declares a relation with
  MATH_tdst_Vector mv_TrajectoryFar;  // +104 trajectory point at the far distance
  u8 ac_Pad116[12];
  float mf_EnterBlendStart;  // +128 start value of the position blend on entering by a blend
  float mf_LookPitchUp;  // +132 highest pitch of the first-person look (degrees)
  i32 mi_IsCombatZone;  // +136 the zone has combat settings
  i32 mi_Registered;  // +140 the zone registers itself with the manager
  float mf_TurnRate;  // +144 turn rate of standard zones (used when > 0)
  i32 mi_ZoneState;  // +148 last zone message state
  MATH_tdst_Vector mv_FreeFollowSpeeds;  // +152 follow speeds the free camera copies
  i32 mi_ZoneUsedAs;  // +164 2 = alternative zone
  MOD_tdst_ObjRef mo_AlternativeZone;  // +168 zone whose camera the player may switch to
  MATH_tdst_Vector mv_BoxMargin;  // +172 margin added around the zone box when clamping
  i32 mi_DefaultRelation;  // +184 relation towards zones not in mo_RelatedZones
  float mf_OrbitSpeed;  // +188 turn speed of the view direction, degrees per second
  float mf_UseStartTrajDistance;  // +192 not 0: enter at mf_StartTrajDistance
  i32 mi_NoLookMode;  // +196 the look view cannot be entered in this zone
  MATH_tdst_Vector mv_LookAtOffset;  // +200 offset added to the look-at object
  MOD_tdst_ObjRef mo_LookAtObject;  // +212 object the camera looks at
  i32 mi_StickOrbit;  // +216 the right stick turns the camera around the actor
  MATH_tdst_Vector mv_TrajectoryNear;  // +220 trajectory point at the near distance
  u8 ac_Pad232[4];
  i32 mi_RecentreOutsideHang;  // +236 the free camera re-centres its height outside the hero's hang modes
  MATH_tdst_Vector mv_Combat_TargetOffset;  // +240 offset above the tracked actor in combat
  i32 mi_Priority;  // +252 zone priority; a higher one takes over
  i32 mi_LookAtActor;  // +256 the standard behaviour aims at the tracked actor
  u8 ac_Pad260[12];
  i32 mi_MinLookHeight;  // +272 in hero mode 7 the look-at offset keeps a minimum height
  i32 mi_BoxEnabled;  // +276 the camera position is clamped to the zone box
  u8 ac_Pad280[16];
  float mf_HeightNear;  // +296 free-camera height at the near distance
  i32 mi_KeepViewInHeroMode7;  // +300 no special shot when the hero enters his mode 7
  float mf_Combat_ZShiftOffset;  // +304 ZShift offset in combat
  float mf_RestFollowRate;  // +308 follow rate at rest
  i32 mi_FollowHeight;  // +312 the standard behaviour also follows the height
  u8 ac_Pad316[4];
  MOD_tdst_Table<i32, CAM_C_NbRelatedZones> mi_RelationTypes;  // +320 relation type towards each related zone
  float mf_MotionFollowRate;  // +352 follow rate during motion
  float mf_HeightFar;  // +356 free-camera height at the far distance
  float mf_TrajParamA;  // +360 trajectory parameter compared between zones
  float mf_Combat_TrajMax;  // +364 far trajectory distance in combat
  i32 mi_IsReturnZone;  // +368 the zone is its own return zone for the manager
  float mf_OrbitMin;  // +372 lower limit of the stick orbit angle, degrees
  float mf_TrajMax;  // +376 far trajectory distance
  i32 mi_NoAutoFraming;  // +380 in a combat zone: the combat camera frames no targets by itself
  float mf_Combat_TrajMin;  // +384 near trajectory distance in combat
  float mf_Combat_FieldOfView;  // +388 field of view in combat (used when > 0)
  u8 ac_Pad392[4];
  MOD_tdst_ObjRef mo_Waypoint;  // +396 waypoint of the zone: cut position and reference object
  float mf_OrbitMax;  // +400 upper limit of the stick orbit angle, degrees
  u8 ac_Pad404[12];
  i32 mi_CutDisplayEffect;  // +416 a cut from this zone sets the world display float to 0.13964
  float mf_TrajParamB;  // +420 trajectory parameter compared between zones
  float mf_TrajMin;  // +424 near trajectory distance
  float mf_ZShiftExponent;  // +428 ZShift exponent
  float mf_Combat_ZShiftExponent;  // +432 ZShift exponent in combat
  i32 mi_ZoneType;  // +436 2 standard, 3 reference, 4 free camera
  float mf_MinStayTime;  // +440 seconds before the camera may return to the previous zone
  float mf_FieldOfView;  // +444 field of view (radians)
  i32 mi_CameraOnActor;  // +448 the camera is placed at the tracked actor's position
  float mf_FieldOfViewSpeed;  // +452 field-of-view change per second
  i32 mi_TrajectoryLocal;  // +456 trajectory points are in the tracked actor's local axes
  float mf_BlendTime;  // +460 seconds of the position blend (0: the camera default)
  MATH_tdst_Vector mv_BoxMin;  // +464 world minimum corner of the zone box
  MATH_tdst_Vector mv_ReferenceSight;  // +476 reference sight
  MOD_tdst_ObjRef mo_ScriptedPath;  // +488 scripted path started when the camera enters with relation 2
  float mf_BlendAcceleration;  // +492 acceleration of the position blend
  i32 mi_MoveWithTarget;  // +496 the free camera's desired position moves with its target
  MATH_tdst_Vector mv_RestFollowSpeeds;  // +500 per-axis follow speeds at rest
  MATH_tdst_Vector mv_BoxMax;  // +512 world maximum corner of the zone box
  i32 mi_CameraCollides;  // +524 in a standard zone: the camera's detection zone is active
  MATH_tdst_Vector mv_ReferenceLocalPos;  // +528 reference position in its own axes
  u8 ac_Pad540[4];
  MOD_tdst_Table<MOD_tdst_ObjRef, CAM_C_NbLinkedObjects> mo_LinkedObjects;  // +544 zones that do not take over from it
  float mf_ZShiftOffset;  // +564 ZShift offset
};
static_assert(offsetof(CAM_Zone_tdst_Vars, mi_HasCombatSettings) == 12);
static_assert(offsetof(CAM_Zone_tdst_Vars, mo_TargetActor) == 24);
static_assert(offsetof(CAM_Zone_tdst_Vars, mi_DetectionKind) == 28);
static_assert(offsetof(CAM_Zone_tdst_Vars, mv_MotionFollowSpeeds) == 36);
static_assert(offsetof(CAM_Zone_tdst_Vars, mf_SpeedFactor) == 60);
static_assert(offsetof(CAM_Zone_tdst_Vars, mo_RelatedZones) == 72);
static_assert(offsetof(CAM_Zone_tdst_Vars, mv_TrajectoryFar) == 104);
static_assert(offsetof(CAM_Zone_tdst_Vars, mf_EnterBlendStart) == 128);
static_assert(offsetof(CAM_Zone_tdst_Vars, mi_IsCombatZone) == 136);
static_assert(offsetof(CAM_Zone_tdst_Vars, mi_ZoneUsedAs) == 164);
static_assert(offsetof(CAM_Zone_tdst_Vars, mv_BoxMargin) == 172);
static_assert(offsetof(CAM_Zone_tdst_Vars, mv_LookAtOffset) == 200);
static_assert(offsetof(CAM_Zone_tdst_Vars, mv_TrajectoryNear) == 220);
static_assert(offsetof(CAM_Zone_tdst_Vars, mv_Combat_TargetOffset) == 240);
static_assert(offsetof(CAM_Zone_tdst_Vars, mi_Priority) == 252);
static_assert(offsetof(CAM_Zone_tdst_Vars, mi_MinLookHeight) == 272);
static_assert(offsetof(CAM_Zone_tdst_Vars, mf_HeightNear) == 296);
static_assert(offsetof(CAM_Zone_tdst_Vars, mi_FollowHeight) == 312);
static_assert(offsetof(CAM_Zone_tdst_Vars, mi_RelationTypes) == 320);
static_assert(offsetof(CAM_Zone_tdst_Vars, mf_MotionFollowRate) == 352);
static_assert(offsetof(CAM_Zone_tdst_Vars, mi_IsReturnZone) == 368);
static_assert(offsetof(CAM_Zone_tdst_Vars, mf_TrajMax) == 376);
static_assert(offsetof(CAM_Zone_tdst_Vars, mf_Combat_TrajMin) == 384);
static_assert(offsetof(CAM_Zone_tdst_Vars, mo_Waypoint) == 396);
static_assert(offsetof(CAM_Zone_tdst_Vars, mi_CutDisplayEffect) == 416);
static_assert(offsetof(CAM_Zone_tdst_Vars, mi_ZoneType) == 436);
static_assert(offsetof(CAM_Zone_tdst_Vars, mf_BlendTime) == 460);
static_assert(offsetof(CAM_Zone_tdst_Vars, mv_BoxMin) == 464);
static_assert(offsetof(CAM_Zone_tdst_Vars, mo_ScriptedPath) == 488);
static_assert(offsetof(CAM_Zone_tdst_Vars, mf_BlendAcceleration) == 492);
static_assert(offsetof(CAM_Zone_tdst_Vars, mv_RestFollowSpeeds) == 500);
static_assert(offsetof(CAM_Zone_tdst_Vars, mv_FreeFollowSpeeds) == 152);
static_assert(offsetof(CAM_Zone_tdst_Vars, mi_RecentreOutsideHang) == 236);
static_assert(offsetof(CAM_Zone_tdst_Vars, mi_MoveWithTarget) == 496);
static_assert(offsetof(CAM_Zone_tdst_Vars, mv_BoxMax) == 512);
static_assert(offsetof(CAM_Zone_tdst_Vars, mi_CameraCollides) == 524);
static_assert(offsetof(CAM_Zone_tdst_Vars, mv_ReferenceLocalPos) == 528);
static_assert(offsetof(CAM_Zone_tdst_Vars, mo_LinkedObjects) == 544);
static_assert(offsetof(CAM_Zone_tdst_Vars, mf_ZShiftOffset) == 564);
static_assert(sizeof(CAM_Zone_tdst_Vars) == 568);

extern const MOD_tdst_Model CAM_gst_ZoneModel;
inline CAM_Zone_tdst_Vars* CAM_Zone_Vars(AI_tdst_Instance* instance) {
  return MOD_VarsOf<CAM_Zone_tdst_Vars>(CAM_gst_ZoneModel, instance);
}

// Table routines (rows of the model link table).
// Set-up: message box, priority 32, the world box from the bounding volume,
// the detection zone's tag for detection kind 1.
int CAM_Zone_Init();
// First run of track 0: the reference object's axes and sight; then track 0
// reads the messages and track 2 stops.
int CAM_Zone_InitReference();
// Registration with the manager (when the zone takes part) and the reflex
// that unregisters it.
int CAM_Zone_Register();
int CAM_Zone_UnregisterOnReflex();
int CAM_Zone_Unregister();
// Track 0: the message loop (110 register, 111 leave, 7 values 3, 5 and 6,
// 2 types 206 and 207).
int CAM_Zone_Messages();

// out = mi_ZoneUsedAs (2: an alternative zone, never registered).
void CAM_Zone_GetUsedAs(OBJ_tdst_GameObject* zone, i32* out);

// Plain reads: the zone first, then the out value. An object without the
// zone's variables answers 0, none or the null vector.
void CAM_Zone_GetRestFollowRate(OBJ_tdst_GameObject* zone, float* out);
// The follow speeds the free camera copies.
void CAM_Zone_GetVar152(OBJ_tdst_GameObject* zone, MATH_tdst_Vector* out);
void CAM_Zone_GetMinStayTime(OBJ_tdst_GameObject* zone, float* out);
void CAM_Zone_GetZShiftOffset(OBJ_tdst_GameObject* zone, float* out);
void CAM_Zone_GetFieldOfViewBase(OBJ_tdst_GameObject* zone, float* out);
void CAM_Zone_GetTargetActor(OBJ_tdst_GameObject* zone, OBJ_tdst_GameObject** out);
void CAM_Zone_GetZoneType(OBJ_tdst_GameObject* zone, i32* out);
void CAM_Zone_GetLookAtOffset(OBJ_tdst_GameObject* zone, MATH_tdst_Vector* out);
void CAM_Zone_GetFieldOfViewSpeed(OBJ_tdst_GameObject* zone, float* out);
void CAM_Zone_GetPriority(OBJ_tdst_GameObject* zone, i32* out);
void CAM_Zone_GetMotionFollowRate(OBJ_tdst_GameObject* zone, float* out);
void CAM_Zone_GetEnterBlendSpeed(OBJ_tdst_GameObject* zone, float* out);
void CAM_Zone_GetBlendAcceleration(OBJ_tdst_GameObject* zone, float* out);
void CAM_Zone_GetMotionFollowSpeeds(OBJ_tdst_GameObject* zone, MATH_tdst_Vector* out);
void CAM_Zone_GetCameraOffset(OBJ_tdst_GameObject* zone, MATH_tdst_Vector* out);
void CAM_Zone_GetWaypoint(OBJ_tdst_GameObject* zone, OBJ_tdst_GameObject** out);
void CAM_Zone_GetOrbitSpeed(OBJ_tdst_GameObject* zone, float* out);
void CAM_Zone_IsLookAtActor(OBJ_tdst_GameObject* zone, i32* out);
void CAM_Zone_GetZShiftExponent(OBJ_tdst_GameObject* zone, float* out);

// Reads with a default: the zone's value when it is set (blend time and
// speed factor: not 0; turn rate: above 0), else the default.
void CAM_Zone_GetBlendTime(OBJ_tdst_GameObject* zone, float* out, float fallback);
void CAM_Zone_GetSpeedFactor(OBJ_tdst_GameObject* zone, float* out, float fallback);
void CAM_Zone_GetTurnRate(OBJ_tdst_GameObject* zone, float* out, float fallback);

// The combat field of view in a combat zone when it is above 0, else the
// normal one.
void CAM_Zone_GetFieldOfView(OBJ_tdst_GameObject* zone, float* out);
// out = 1 when the object is one of the zone's linked objects.
void CAM_Zone_HasLinkedObject(OBJ_tdst_GameObject* zone, i32* out, OBJ_tdst_GameObject* object);
// The relation towards another zone: its type among the related zones, else
// the default relation.
void CAM_Zone_GetRelationType(OBJ_tdst_GameObject* zone, i32* out, OBJ_tdst_GameObject* other);
// The waypoint's position for types 2, 3 and 4, else the null vector.
void CAM_Zone_GetWaypointPosition(OBJ_tdst_GameObject* zone, MATH_tdst_Vector* out);
// The point the camera looks at on a cut; (1, 1, 1) when the zone names none.
void CAM_Zone_GetLookAtTarget(OBJ_tdst_GameObject* zone, MATH_tdst_Vector* out);
// The rest follow speeds, or the speed factor on all three axes when they
// are null.
void CAM_Zone_GetRestFollowSpeeds(OBJ_tdst_GameObject* zone, MATH_tdst_Vector* out);
// The position clamped to the zone box widened by its margin (types 2-4,
// box enabled); else the position.
void CAM_Zone_ClampToBox(OBJ_tdst_GameObject* zone, MATH_tdst_Vector* out, const MATH_tdst_Vector* position);
// The trajectory point for the camera's current trajectory distance.
void CAM_Zone_GetTrajectoryPoint(OBJ_tdst_GameObject* zone, MATH_tdst_Vector* out);
// The free-camera height for a distance (-1: computed from the camera's
// position, with the hero-based flag, or its blend target); 0 outside
// free-camera zones.
void CAM_Zone_GetTrajectoryHeight(OBJ_tdst_GameObject* zone, float* out, float distance, i32 heroBased);
// The position with the axes the kind names taken from the reference
// position, both seen in the reference object's axes; the reference
// position's local coordinates are written back. Without a reference: the
// position.
void CAM_Zone_ConstrainToReference(OBJ_tdst_GameObject* zone, MATH_tdst_Vector* out, OBJ_tdst_GameObject* reference,
                                   const MATH_tdst_Vector* position, MATH_tdst_Vector* referencePosition, i32 kind);
// The position constrained to the zone's own waypoint by its constraint kind
// (types 2-4; other types leave out as it is).
void CAM_Zone_ProjectOnReference(OBJ_tdst_GameObject* zone, MATH_tdst_Vector* out, const MATH_tdst_Vector* position);
// Activates the zone in the camera manager on behalf of an actor.
void CAM_Zone_ActivateForActor(OBJ_tdst_GameObject* zone, OBJ_tdst_GameObject* actor, i32 noEnter);
// Releases the zone: the manager returns to its return zone.
void CAM_Zone_ReleaseForActor(OBJ_tdst_GameObject* zone, OBJ_tdst_GameObject* actor, i32 flag, i32 noEnter);
// The debug colour of a relation kind.
void CAM_Zone_GetDebugColor(OBJ_tdst_GameObject* zone, u32* out, i32 kind);
// The debug trace of the zone's relations (diagnostics report only).
void CAM_Zone_DrawDebug(OBJ_tdst_GameObject* zone);
