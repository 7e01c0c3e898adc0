// The camera zone's variables and the queries the camera and the camera
// manager read them through.
#include "models/camera/camera_zone/camera_zone.h"

#include <array>
#include <cmath>

#include "ai/library/ai_color.h"
#include "ai/library/ai_math.h"
#include "ai/library/ai_obj.h"
#include "models/camera/camera/camera.h"
#include "models/camera/camera_manager/camera_manager.h"

namespace {

using K = MOD_VarKind;

// Lays out the zone's variable block for the model runtime and answers questions about it for the
// camera and its manager. The plain reads share one helper that opens a frame on the zone and
// gives a neutral value when the zone has no variables. The trajectory queries combine zone
// variables with values read from the main camera. Only activation and release write to the zone:
// they update mi_CutDisplayEffect first and then call the manager, which does the actual change of
// zone.
constexpr i32 kNbLayout = 75 + 2 * CAM_C_NbRelatedZones + CAM_C_NbLinkedObjects;
// Builds the rows at compile time. The total is 75 single rows plus one row for each table entry,
// and the related zones count twice because their objects and their relation types are two tables
// of the same length. A new variable needs a row here and a matching change of the 75.
constexpr std::array<MOD_tdst_VarLayout, kNbLayout> MakeLayout() {
  std::array<MOD_tdst_VarLayout, kNbLayout> out{};
  i32 n = 0;
  auto one = [&](u32 at, K kind, const char* name) { out[n++] = {at, kind, kind, {}, name}; };
  auto table = [&](u32 at, K kind, i32 count, const char* name) {
    // Every entry gets its own row, 4 bytes after the one before and under the same name: entry 2
    // of the table at 72 is at 80.
    for (i32 i = 0; i < count; ++i) one(at + 4 * static_cast<u32>(i), kind, name);
  };
  one(0, K::Vector, "mv_CameraOffset");
  one(12, K::Int, "mi_HasCombatSettings");
  one(16, K::Int, "mi_BlockCombatEntry");
  one(20, K::Float, "mf_Combat_HeightNear");
  one(24, K::Object, "mo_TargetActor");
  one(28, K::Int, "mi_DetectionKind");
  one(32, K::Int, "mi_ConstraintKind");
  one(36, K::Vector, "mv_MotionFollowSpeeds");
  one(48, K::Float, "mf_StartTrajDistance");
  one(52, K::Float, "mf_StartAngle");
  one(56, K::Float, "mf_Combat_HeightFar");
  one(60, K::Float, "mf_SpeedFactor");
  table(72, K::Object, CAM_C_NbRelatedZones, "mo_RelatedZones");
  one(104, K::Vector, "mv_TrajectoryFar");
  one(128, K::Float, "mf_EnterBlendStart");
  one(136, K::Int, "mi_IsCombatZone");
  one(140, K::Int, "mi_Registered");
  one(144, K::Float, "mf_TurnRate");
  one(148, K::Int, "mi_ZoneState");
  one(152, K::Vector, "mv_FreeFollowSpeeds");
  one(164, K::Int, "mi_ZoneUsedAs");
  one(168, K::Object, "mo_AlternativeZone");
  one(172, K::Vector, "mv_BoxMargin");
  one(184, K::Int, "mi_DefaultRelation");
  one(188, K::Float, "mf_OrbitSpeed");
  one(192, K::Float, "mf_UseStartTrajDistance");
  one(196, K::Int, "mi_NoLookMode");
  one(200, K::Vector, "mv_LookAtOffset");
  one(212, K::Object, "mo_LookAtObject");
  one(216, K::Int, "mi_StickOrbit");
  one(220, K::Vector, "mv_TrajectoryNear");
  one(236, K::Int, "mi_RecentreOutsideHang");
  one(240, K::Vector, "mv_Combat_TargetOffset");
  one(252, K::Int, "mi_Priority");
  one(256, K::Int, "mi_LookAtActor");
  one(272, K::Int, "mi_MinLookHeight");
  one(276, K::Int, "mi_BoxEnabled");
  one(296, K::Float, "mf_HeightNear");
  one(300, K::Int, "mi_KeepViewInHeroMode7");
  one(304, K::Float, "mf_Combat_ZShiftOffset");
  one(308, K::Float, "mf_RestFollowRate");
  one(312, K::Int, "mi_FollowHeight");
  table(320, K::Int, CAM_C_NbRelatedZones, "mi_RelationTypes");
  one(352, K::Float, "mf_MotionFollowRate");
  one(356, K::Float, "mf_HeightFar");
  one(360, K::Float, "mf_TrajParamA");
  one(364, K::Float, "mf_Combat_TrajMax");
  one(368, K::Int, "mi_IsReturnZone");
  one(372, K::Float, "mf_OrbitMin");
  one(376, K::Float, "mf_TrajMax");
  one(380, K::Int, "mi_NoAutoFraming");
  one(384, K::Float, "mf_Combat_TrajMin");
  one(388, K::Float, "mf_Combat_FieldOfView");
  one(396, K::Object, "mo_Waypoint");
  one(400, K::Float, "mf_OrbitMax");
  one(416, K::Int, "mi_CutDisplayEffect");
  one(420, K::Float, "mf_TrajParamB");
  one(424, K::Float, "mf_TrajMin");
  one(428, K::Float, "mf_ZShiftExponent");
  one(432, K::Float, "mf_Combat_ZShiftExponent");
  one(436, K::Int, "mi_ZoneType");
  one(440, K::Float, "mf_MinStayTime");
  one(444, K::Float, "mf_FieldOfView");
  one(448, K::Int, "mi_CameraOnActor");
  one(452, K::Float, "mf_FieldOfViewSpeed");
  one(456, K::Int, "mi_TrajectoryLocal");
  one(460, K::Float, "mf_BlendTime");
  one(464, K::Vector, "mv_BoxMin");
  one(476, K::Vector, "mv_ReferenceSight");
  one(488, K::Object, "mo_ScriptedPath");
  one(492, K::Float, "mf_BlendAcceleration");
  one(496, K::Int, "mi_MoveWithTarget");
  one(500, K::Vector, "mv_RestFollowSpeeds");
  one(512, K::Vector, "mv_BoxMax");
  one(524, K::Int, "mi_CameraCollides");
  one(528, K::Vector, "mv_ReferenceLocalPos");
  table(544, K::Object, CAM_C_NbLinkedObjects, "mo_LinkedObjects");
  one(564, K::Float, "mf_ZShiftOffset");
  // Reaching this throw while the constant is evaluated stops the build, so a wrong row count
  // cannot get as far as a running program.
  if (n != kNbLayout) throw "layout rows miscounted";
  return out;
}
constexpr std::array<MOD_tdst_VarLayout, kNbLayout> kLayout = MakeLayout();

// Offsets of the actor's variables the activation and release read (the
// shot trigger's zone flags and bars flag).
constexpr u32 kActorZoneFlagsAt = 144, kActorBarsAt = 48;
// Offsets of the camera's variables the trajectory queries read.
constexpr u32 kCameraTrajDistanceAt = 632, kCameraBlendTargetAt = 876;
// Taken off mf_TrajMax, so the far end of the trajectory is reached a little early: with a maximum
// of 10 it lies at 9.8.
constexpr float kTrajEndMargin = 0.2f;
// Subtracted from the measured horizontal distance in the height query, and not from a distance
// the caller passes in.
constexpr float kHeightDistanceShift = 8.0f;
// Near and far points that differ by no more than this on each axis count as one point.
constexpr float kNullTolerance = 1e-6f;
// Result of the look-at query when there is nothing to look at; the other position queries use the
// origin for that case.
constexpr MATH_tdst_Vector kNoTarget{1.0f, 1.0f, 1.0f};

// Holds the camera and the manager as object words, not as pointers; the users turn a word into an
// object at the time of the call. The words are looked up again only when the stamp asks for it.
struct Refs {
  MOD_tdst_ProcStamp stamp;
  u32 camera = 0, manager = 0;
  void Resolve() {
    if (!stamp.MustResolve()) return;
    camera = MOD_ResolveObject(CAM_C_MainCameraKey);
    manager = MOD_ResolveObject(CAM_C_ManagerKey);
  }
};

Refs& R() {
  static Refs s_refs;
  s_refs.Resolve();
  return s_refs;
}

// A frame on the zone with its variables (null when the object has none).
struct ZoneFrame {
  explicit ZoneFrame(OBJ_tdst_GameObject* zone) : frame(zone), v(CAM_Zone_Vars(frame.Instance())) {}
  // Must stay declared before v: members are initialised in the order of declaration, and v is
  // read from this frame's instance.
  MOD_ProcFrame frame;
  CAM_Zone_tdst_Vars* v;
};

// The types for which the waypoint position, the box and the projection on the waypoint have an
// effect. For another type these queries give the origin, the unchanged position, or leave the
// output as it was.
bool HasWaypointTypes(i32 type) {
  return type == CAM_C_ZoneStandard || type == CAM_C_ZoneReference || type == CAM_C_ZoneFreeCamera;
}

// A null object gives the origin, so callers can pass an unset waypoint without a test of their
// own.
MATH_tdst_Vector PositionOf(OBJ_tdst_GameObject* o) {
  MATH_tdst_Vector p{0.0f, 0.0f, 0.0f};
  if (o) AI_EvalFunc_OBJGetPosition_C(o, &p);
  return p;
}

// An exact test on all three axes: (0, 0, 1) is not null and is used as it stands.
bool IsNull(const MATH_tdst_Vector& v) { return v.x == 0.0f && v.y == 0.0f && v.z == 0.0f; }

// Runs the getter while the frame on the zone is open and copies its result out. The output is
// written in both cases, so callers of the plain reads need not preset it.
template <class T, class F>
void Read(OBJ_tdst_GameObject* zone, T* out, T none, F&& get) {
  ZoneFrame z(zone);
  *out = z.v ? get(*z.v) : none;
}

}  // namespace

const MOD_tdst_Model CAM_gst_ZoneModel = {"CAM_Zone", kLayout.data(), kNbLayout};

// ---------------------------------------------------------------------------
// Plain reads.

void CAM_Zone_GetRestFollowRate(OBJ_tdst_GameObject* zone, float* out) {
  Read(zone, out, 0.0f, [](const CAM_Zone_tdst_Vars& v) { return v.mf_RestFollowRate; });
}
void CAM_Zone_GetVar152(OBJ_tdst_GameObject* zone, MATH_tdst_Vector* out) {
  Read(zone, out, MATH_tdst_Vector{0.0f, 0.0f, 0.0f}, [](const CAM_Zone_tdst_Vars& v) { return v.mv_FreeFollowSpeeds; });
}
void CAM_Zone_GetMinStayTime(OBJ_tdst_GameObject* zone, float* out) {
  Read(zone, out, 0.0f, [](const CAM_Zone_tdst_Vars& v) { return v.mf_MinStayTime; });
}
void CAM_Zone_GetZShiftOffset(OBJ_tdst_GameObject* zone, float* out) {
  Read(zone, out, 0.0f, [](const CAM_Zone_tdst_Vars& v) { return v.mf_ZShiftOffset; });
}
// Gives the normal value even for a combat zone; CAM_Zone_GetFieldOfView is the query that applies
// the combat value.
void CAM_Zone_GetFieldOfViewBase(OBJ_tdst_GameObject* zone, float* out) {
  Read(zone, out, 0.0f, [](const CAM_Zone_tdst_Vars& v) { return v.mf_FieldOfView; });
}
void CAM_Zone_GetTargetActor(OBJ_tdst_GameObject* zone, OBJ_tdst_GameObject** out) {
  Read(zone, out, static_cast<OBJ_tdst_GameObject*>(nullptr),
       [](const CAM_Zone_tdst_Vars& v) { return v.mo_TargetActor.Get(); });
}
void CAM_Zone_GetZoneType(OBJ_tdst_GameObject* zone, i32* out) {
  Read(zone, out, 0, [](const CAM_Zone_tdst_Vars& v) { return v.mi_ZoneType; });
}
void CAM_Zone_GetLookAtOffset(OBJ_tdst_GameObject* zone, MATH_tdst_Vector* out) {
  Read(zone, out, MATH_tdst_Vector{0.0f, 0.0f, 0.0f}, [](const CAM_Zone_tdst_Vars& v) { return v.mv_LookAtOffset; });
}
void CAM_Zone_GetFieldOfViewSpeed(OBJ_tdst_GameObject* zone, float* out) {
  Read(zone, out, 0.0f, [](const CAM_Zone_tdst_Vars& v) { return v.mf_FieldOfViewSpeed; });
}
void CAM_Zone_GetPriority(OBJ_tdst_GameObject* zone, i32* out) {
  Read(zone, out, 0, [](const CAM_Zone_tdst_Vars& v) { return v.mi_Priority; });
}
void CAM_Zone_GetMotionFollowRate(OBJ_tdst_GameObject* zone, float* out) {
  Read(zone, out, 0.0f, [](const CAM_Zone_tdst_Vars& v) { return v.mf_MotionFollowRate; });
}
void CAM_Zone_GetEnterBlendSpeed(OBJ_tdst_GameObject* zone, float* out) {
  Read(zone, out, 0.0f, [](const CAM_Zone_tdst_Vars& v) { return v.mf_EnterBlendStart; });
}
void CAM_Zone_GetBlendAcceleration(OBJ_tdst_GameObject* zone, float* out) {
  Read(zone, out, 0.0f, [](const CAM_Zone_tdst_Vars& v) { return v.mf_BlendAcceleration; });
}
void CAM_Zone_GetMotionFollowSpeeds(OBJ_tdst_GameObject* zone, MATH_tdst_Vector* out) {
  Read(zone, out, MATH_tdst_Vector{0.0f, 0.0f, 0.0f},
       [](const CAM_Zone_tdst_Vars& v) { return v.mv_MotionFollowSpeeds; });
}
void CAM_Zone_GetCameraOffset(OBJ_tdst_GameObject* zone, MATH_tdst_Vector* out) {
  Read(zone, out, MATH_tdst_Vector{0.0f, 0.0f, 0.0f}, [](const CAM_Zone_tdst_Vars& v) { return v.mv_CameraOffset; });
}
void CAM_Zone_GetWaypoint(OBJ_tdst_GameObject* zone, OBJ_tdst_GameObject** out) {
  Read(zone, out, static_cast<OBJ_tdst_GameObject*>(nullptr),
       [](const CAM_Zone_tdst_Vars& v) { return v.mo_Waypoint.Get(); });
}
void CAM_Zone_GetOrbitSpeed(OBJ_tdst_GameObject* zone, float* out) {
  Read(zone, out, 0.0f, [](const CAM_Zone_tdst_Vars& v) { return v.mf_OrbitSpeed; });
}
void CAM_Zone_IsLookAtActor(OBJ_tdst_GameObject* zone, i32* out) {
  // Reduces the variable to 0 or 1, so a stored 5 is returned as 1.
  Read(zone, out, 0, [](const CAM_Zone_tdst_Vars& v) { return v.mi_LookAtActor != 0 ? 1 : 0; });
}
void CAM_Zone_GetZShiftExponent(OBJ_tdst_GameObject* zone, float* out) {
  Read(zone, out, 0.0f, [](const CAM_Zone_tdst_Vars& v) { return v.mf_ZShiftExponent; });
}

// ---------------------------------------------------------------------------
// Reads with a default.

void CAM_Zone_GetBlendTime(OBJ_tdst_GameObject* zone, float* out, float fallback) {
  // A stored 0 means unset and gives the fallback, so a zone cannot ask for a blend time of 0. A
  // negative value is returned as stored.
  Read(zone, out, fallback, [&](const CAM_Zone_tdst_Vars& v) { return v.mf_BlendTime != 0.0f ? v.mf_BlendTime : fallback; });
}
void CAM_Zone_GetSpeedFactor(OBJ_tdst_GameObject* zone, float* out, float fallback) {
  // Here too 0 stands for unset, whereas CAM_Zone_GetRestFollowSpeeds uses the raw factor without
  // a fallback.
  Read(zone, out, fallback,
       [&](const CAM_Zone_tdst_Vars& v) { return v.mf_SpeedFactor != 0.0f ? v.mf_SpeedFactor : fallback; });
}
void CAM_Zone_GetTurnRate(OBJ_tdst_GameObject* zone, float* out, float fallback) {
  // Unlike the two reads above, a negative value also counts as unset: -1 with a fallback of 2
  // gives 2.
  Read(zone, out, fallback, [&](const CAM_Zone_tdst_Vars& v) { return v.mf_TurnRate > 0.0f ? v.mf_TurnRate : fallback; });
}

// ---------------------------------------------------------------------------
// Other queries.

void CAM_Zone_GetFieldOfView(OBJ_tdst_GameObject* zone, float* out) {
  Read(zone, out, 0.0f, [](const CAM_Zone_tdst_Vars& v) {
    // The combat value needs both the combat flag and a value above 0; a combat zone that leaves
    // it at 0 keeps its normal field of view.
    return v.mi_IsCombatZone && v.mf_Combat_FieldOfView > 0.0f ? v.mf_Combat_FieldOfView : v.mf_FieldOfView;
  });
}

void CAM_Zone_HasLinkedObject(OBJ_tdst_GameObject* zone, i32* out, OBJ_tdst_GameObject* object) {
  ZoneFrame z(zone);
  *out = 0;
  if (!z.v) return;
  OBJ_tdst_GameObject* o = MOD_Object(plat::PtrToWord(object));
  for (i32 i = 0; i < CAM_C_NbLinkedObjects; ++i)
    if (z.v->mo_LinkedObjects[i].Get() == o) *out = 1;
}

// The two relation tables are parallel: the slot that holds the other zone also gives the index of
// its relation type. The first match wins if a zone is listed twice, and a zone that is not listed
// gets mi_DefaultRelation.
void CAM_Zone_GetRelationType(OBJ_tdst_GameObject* zone, i32* out, OBJ_tdst_GameObject* other) {
  ZoneFrame z(zone);
  *out = 0;
  if (!z.v) return;
  OBJ_tdst_GameObject* o = MOD_Object(plat::PtrToWord(other));
  for (i32 i = 0; i < CAM_C_NbRelatedZones; ++i) {
    if (z.v->mo_RelatedZones[i].Get() != o) continue;
    *out = z.v->mi_RelationTypes[i];
    // The report does not replace the value: the caller still receives the unknown type and has to
    // cope with it.
    if (*out > CAM_C_RelationBlend) CAM_Report("Unknown Relation Type");
    return;
  }
  *out = z.v->mi_DefaultRelation;
}

void CAM_Zone_GetWaypointPosition(OBJ_tdst_GameObject* zone, MATH_tdst_Vector* out) {
  ZoneFrame z(zone);
  *out = MATH_tdst_Vector{0.0f, 0.0f, 0.0f};
  if (z.v && HasWaypointTypes(z.v->mi_ZoneType)) *out = PositionOf(z.v->mo_Waypoint.Get());
}

// Standard and free camera zones prefer the look-at object plus its offset, then the bare waypoint
// position, and report when they have neither. An object at (10, 0, 2) with offset (0, 0, 1.5)
// gives (10, 0, 3.5). A reference zone uses the object without the offset, ignores the waypoint
// and reports nothing.
void CAM_Zone_GetLookAtTarget(OBJ_tdst_GameObject* zone, MATH_tdst_Vector* out) {
  ZoneFrame z(zone);
  *out = kNoTarget;
  if (!z.v) return;
  OBJ_tdst_GameObject* lookAt = z.v->mo_LookAtObject.Get();
  OBJ_tdst_GameObject* waypoint = z.v->mo_Waypoint.Get();
  const i32 type = z.v->mi_ZoneType;
  if (type == CAM_C_ZoneStandard || type == CAM_C_ZoneFreeCamera) {
    if (lookAt) {
      const MATH_tdst_Vector p = PositionOf(lookAt);
      const MATH_tdst_Vector& o = z.v->mv_LookAtOffset;
      *out = MATH_tdst_Vector{p.x + o.x, p.y + o.y, p.z + o.z};
    } else if (waypoint) {
      *out = PositionOf(waypoint);
    } else {
      CAM_Report("No waypoint associated with the zone");
      MOD_Report(z.frame.Object());
    }
  } else if (type == CAM_C_ZoneReference && lookAt) {
    *out = PositionOf(lookAt);
  }
}

void CAM_Zone_GetRestFollowSpeeds(OBJ_tdst_GameObject* zone, MATH_tdst_Vector* out) {
  Read(zone, out, MATH_tdst_Vector{0.0f, 0.0f, 0.0f}, [](const CAM_Zone_tdst_Vars& v) {
    // Separate speeds for the axes take precedence. When all three are 0, the speed factor serves
    // for every axis: a factor of 4 gives (4, 4, 4).
    if (!IsNull(v.mv_RestFollowSpeeds)) return v.mv_RestFollowSpeeds;
    return MATH_tdst_Vector{v.mf_SpeedFactor, v.mf_SpeedFactor, v.mf_SpeedFactor};
  });
}

// Limits a position to the zone's box, widened by the margin on both sides. The box is compared
// directly with the coordinates passed in; nothing is converted to the zone's local space. The
// result is built in a local copy, so the output and the input may be the same vector.
void CAM_Zone_ClampToBox(OBJ_tdst_GameObject* zone, MATH_tdst_Vector* out, const MATH_tdst_Vector* position) {
  ZoneFrame z(zone);
  MATH_tdst_Vector p = *position;
  if (z.v && HasWaypointTypes(z.v->mi_ZoneType) && z.v->mi_BoxEnabled) {
    // A missing waypoint is only reported; the box does not depend on it and the clamping still
    // takes place.
    if (z.v->mi_ZoneType == CAM_C_ZoneStandard && !z.v->mo_Waypoint.Get())
      CAM_Report("No waypoint associated with the zone");
    const MATH_tdst_Vector &lo = z.v->mv_BoxMin, &hi = z.v->mv_BoxMax, &m = z.v->mv_BoxMargin;
    const auto clamp = [](float c, float low, float high) { return c > high ? high : c < low ? low : c; };
    // With box limits 0 and 10 and a margin of 2, the allowed range is -2 to 12, so 15 becomes 12
    // and 11 stays 11.
    p.x = clamp(p.x, lo.x - m.x, hi.x + m.x);
    p.y = clamp(p.y, lo.y - m.y, hi.y + m.y);
    p.z = clamp(p.z, lo.z - m.z, hi.z + m.z);
  }
  *out = p;
}

// Turns the camera's current trajectory distance into a point on the line between the zone's near
// and far points. Distances outside the range give one of the end points, so the result does not
// run past them.
void CAM_Zone_GetTrajectoryPoint(OBJ_tdst_GameObject* zone, MATH_tdst_Vector* out) {
  const u32 camera = R().camera;
  ZoneFrame z(zone);
  *out = MATH_tdst_Vector{0.0f, 0.0f, 0.0f};
  if (!z.v) return;
  float d = 0.0f;
  MOD_ReadOtherVar(camera, kCameraTrajDistanceAt, &d, 4);
  const MATH_tdst_Vector far = z.v->mv_TrajectoryFar, near = z.v->mv_TrajectoryNear;
  const MATH_tdst_Vector span{far.x - near.x, far.y - near.y, far.z - near.z};
  // Both ends coincide, so the distance has no influence and the division further down is not
  // needed.
  if (std::fabs(span.x) <= kNullTolerance && std::fabs(span.y) <= kNullTolerance &&
      std::fabs(span.z) <= kNullTolerance) {
    *out = near;
    return;
  }
  const float end = z.v->mf_TrajMax - kTrajEndMargin;
  if (end < d) {
    *out = far;
  } else if (d < z.v->mf_TrajMin) {
    *out = near;
  } else {
    // The factor runs from 1 at mf_TrajMin down to 0 at the far end. With a minimum of 2, an end
    // of 10 and a distance of 4 it is 6 / 8 = 0.75; for near x 0 and far x 8 that gives 8 - 8 *
    // 0.75 = 2, a quarter of the way out.
    const float t = (end - d) / (end - z.v->mf_TrajMin);
    *out = MATH_tdst_Vector{far.x - span.x * t, far.y - span.y * t, far.z - span.z * t};
  }
}

// Answers for free camera zones only; another type gives 0. The height is linear in the distance
// and is not clamped, so a distance outside the range yields a height outside the two stored ones.
// With mf_HeightNear 1, mf_HeightFar 5, minimum 2 and a span of 8, distance 2 gives 5, distance 6
// gives 3, distance 10 gives 1 and distance 0 gives 6.
void CAM_Zone_GetTrajectoryHeight(OBJ_tdst_GameObject* zone, float* out, float distance, i32 heroBased) {
  OBJ_tdst_GameObject* camera = MOD_Object(R().camera);
  ZoneFrame z(zone);
  *out = 0.0f;
  if (!z.v || z.v->mi_ZoneType != CAM_C_ZoneFreeCamera) return;
  float a = distance;
  // Exactly -1 asks the query to measure the distance itself; any other value, negative ones
  // included, is used as passed.
  if (a == -1.0f) {
    MATH_tdst_Vector hero{0.0f, 0.0f, 0.0f}, from{0.0f, 0.0f, 0.0f};
    CAM_Main_GetHeroPosition(camera, &hero);
    // The flag selects the start of the measurement: the camera object's own position when set,
    // otherwise the point stored in the camera's variables. The other end is the hero position in
    // both cases.
    if (heroBased)
      from = PositionOf(camera);
    else if (camera)
      MOD_ReadOtherVar(plat::PtrToWord(camera), kCameraBlendTargetAt, &from, 12);
    const float dx = from.x - hero.x, dy = from.y - hero.y;
    // Only the horizontal distance counts, so a difference in height has no effect. Offsets of 6
    // and 8 give 10, less the shift of 8 leaves 2.
    a = std::sqrt(dx * dx + dy * dy) - kHeightDistanceShift;
  }
  const float nearH = z.v->mf_HeightNear, farH = z.v->mf_HeightFar;
  // The same margin as in CAM_Zone_GetTrajectoryPoint shortens the range, so both queries reach
  // their far end at the same distance.
  const float span = z.v->mf_TrajMax - z.v->mf_TrajMin - kTrajEndMargin;
  // A zone whose distances leave no span gives the near height.
  if (span == 0.0f) {
    *out = nearH;
    return;
  }
  *out = nearH + (farH - nearH) * (1.0f - (a - z.v->mf_TrajMin) / span);
}

// Mixes two points axis by axis in the local space of the reference object. referencePosition is
// both input and output: it comes in as a global point and goes out in local coordinates, so a
// caller must not use it as a global point afterwards. Without a reference object it is left alone
// and the position is passed through.
void CAM_Zone_ConstrainToReference(OBJ_tdst_GameObject* zone, MATH_tdst_Vector* out, OBJ_tdst_GameObject* reference,
                                   const MATH_tdst_Vector* position, MATH_tdst_Vector* referencePosition, i32 kind) {
  MOD_ProcFrame frame(zone);
  OBJ_tdst_GameObject* ref = MOD_Object(plat::PtrToWord(reference));
  if (!ref) {
    CAM_Report("No reference associated with the zone");
    *out = *position;
    return;
  }
  MATH_tdst_Vector p, r;
  AI_EvalFunc_MATHGlobalToLocal_C(ref, position, &p);
  AI_EvalFunc_MATHGlobalToLocal_C(ref, referencePosition, &r);
  *referencePosition = r;
  // Each flag says that the local axis is taken from the reference point instead of the position.
  // Kinds 0 to 6 cover one, two or all three axes; another kind sets none and keeps the position.
  bool x = false, y = false, zz = false;
  switch (kind) {
    case 0: x = y = zz = true; break;
    case 1: y = zz = true; break;
    case 2: x = zz = true; break;
    case 3: x = y = true; break;
    case 4: zz = true; break;
    case 5: x = true; break;
    case 6: y = true; break;
    default: break;
  }
  // For a local position (3, 4, 5) and a local reference point (0, 0, 0), kind 1 gives (3, 0, 0),
  // which keeps movement along one axis, and kind 4 gives (3, 4, 0), which keeps it in a plane.
  // Kind 0 gives the reference point itself.
  const MATH_tdst_Vector mixed{x ? r.x : p.x, y ? r.y : p.y, zz ? r.z : p.z};
  AI_EvalFunc_MATHLocalToGlobal_C(ref, &mixed, out);
}

// Applies the zone's own constraint kind with its waypoint as reference. When the zone has no
// variables or its type does not use a waypoint, the output is not written, so the caller must set
// it beforehand.
void CAM_Zone_ProjectOnReference(OBJ_tdst_GameObject* zone, MATH_tdst_Vector* out, const MATH_tdst_Vector* position) {
  OBJ_tdst_GameObject* waypoint = nullptr;
  i32 kind = 0, type = 0;
  {
    // The values are copied out in this inner scope so that the frame is closed before
    // CAM_Zone_ConstrainToReference opens its own on the same zone.
    ZoneFrame z(zone);
    if (!z.v) return;
    type = z.v->mi_ZoneType;
    waypoint = z.v->mo_Waypoint.Get();
    kind = z.v->mi_ConstraintKind;
  }
  if (!HasWaypointTypes(type)) return;
  // A scratch copy: the call below overwrites it with local coordinates, and the result is not
  // used here.
  MATH_tdst_Vector at = PositionOf(waypoint);
  const MATH_tdst_Vector p = *position;
  CAM_Zone_ConstrainToReference(zone, out, waypoint, &p, &at, kind);
}

void CAM_Zone_ActivateForActor(OBJ_tdst_GameObject* zone, OBJ_tdst_GameObject* actor, i32 noEnter) {
  OBJ_tdst_GameObject* manager = MOD_Object(R().manager);
  {
    ZoneFrame z(zone);
    i32 flags = 0;
    // The whole word must be exactly 1 or 3; a value of 5 does not count although its lowest bit
    // is set. Other values leave mi_CutDisplayEffect as it was, since activation never clears it.
    if (z.v && actor && MOD_ReadOtherVar(plat::PtrToWord(actor), kActorZoneFlagsAt, &flags, 4) &&
        (flags == 1 || flags == 3))
      z.v->mi_CutDisplayEffect = 1;
  }
  // Called after the inner scope, so the flag is already stored and the zone's frame closed when
  // the manager makes the camera enter the zone.
  CAM_Manager_ActivateZone(manager, zone, noEnter);
}

// Counterpart of the activation. The manager is not told which zone is being released: it goes
// back to the zone it remembers, whichever zone this was called for.
void CAM_Zone_ReleaseForActor(OBJ_tdst_GameObject* zone, OBJ_tdst_GameObject* actor, i32 flag, i32 noEnter) {
  OBJ_tdst_GameObject* manager = MOD_Object(R().manager);
  {
    ZoneFrame z(zone);
    if (z.v && actor) {
      const u32 a = plat::PtrToWord(actor);
      // With the flag set, the actor's bars value decides and the effect can be switched on or
      // off. Without it the effect can only be switched off.
      if (flag) {
        i32 bars = 0;
        MOD_ReadOtherVar(a, kActorBarsAt, &bars, 4);
        z.v->mi_CutDisplayEffect = bars != 0 ? 1 : 0;
      } else {
        u8 flags = 0;
        MOD_ReadOtherVar(a, kActorZoneFlagsAt, &flags, 1);
        // Tests a single bit of the first byte, so values 2 and 3 clear the effect, while 1 leaves
        // it on after the release.
        if (flags & 2) z.v->mi_CutDisplayEffect = 0;
      }
    }
  }
  CAM_Manager_RestoreZone(manager, noEnter);
}

// Starts from white and lowers channels by relation type: 1 gives (255, 0, 255), 2 gives (64, 64,
// 0) and 3 gives (0, 255, 64). Another type stays white.
void CAM_Zone_GetDebugColor(OBJ_tdst_GameObject* zone, u32* out, i32 kind) {
  MOD_ProcFrame frame(zone);
  i32 c[3] = {255, 255, 255};
  if (kind == 1) c[1] = 0;
  if (kind == 2) c[0] = c[1] = 64, c[2] = 0;
  if (kind == 3) c[0] = 0, c[2] = 64;
  *out = AI_EvalFunc_COLORMake_C(c[0], c[1], c[2], 0);
}

void CAM_Zone_DrawDebug(OBJ_tdst_GameObject* zone) {
  MOD_Report("CAM_Zone_DrawDebug");
  // A copy of the variables lets the loops below call other procedures on this zone with no frame
  // held open.
  CAM_Zone_tdst_Vars copy{};
  {
    ZoneFrame z(zone);
    if (!z.v) return;
    copy = *z.v;
  }
  const MATH_tdst_Vector from = PositionOf(zone);
  for (i32 i = 0; i < CAM_C_NbRelatedZones; ++i) {
    OBJ_tdst_GameObject* other = copy.mo_RelatedZones[i].Get();
    if (!other) continue;
    u32 colour = 0;
    CAM_Zone_GetDebugColor(zone, &colour, copy.mi_RelationTypes[i]);
    const MATH_tdst_Vector to = PositionOf(other);
    // Passes the start point and the vector to the other zone, not the end point: from x 1 to x 4
    // is reported as 1 and 3.
    MOD_Report(from.x, from.y, from.z, to.x - from.x, to.y - from.y, to.z - from.z, colour);
  }
  for (i32 i = 0; i < CAM_C_NbLinkedObjects; ++i) {
    OBJ_tdst_GameObject* other = copy.mo_LinkedObjects[i].Get();
    if (!other) continue;
    const MATH_tdst_Vector to = PositionOf(other);
    MOD_Report(from.x, from.y, from.z, to.x - from.x, to.y - from.y, to.z - from.z,
               AI_EvalFunc_COLORMake_C(255, 0, 0, 0));
  }
  for (i32 axis = 0; axis < 3; ++axis) MOD_Report(from.x, from.y, from.z, axis);
}
