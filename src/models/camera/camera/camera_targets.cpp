// The camera's targets and trajectory settings: the enemies near the hero,
// the zone's combat settings, the height shift from the trajectory distance,
// the limit on that distance and the points and offsets the behaviours use.
#include <cmath>

#include "ai/library/ai_control.h"
#include "ai/library/ai_math.h"
#include "ai/library/ai_obj.h"
#include "engine/world/world.h"
#include "models/camera/camera/camera_shared.h"
#include "models/level/scripted_path/scripted_path.h"
#include "models/hero/tarvek/tarvek.h"

using namespace camshared;

namespace {

// The two sources fnf_ComputeZShift accepts; with another value it reports an error and leaves the
// shift at 0.
constexpr i32 kSourceZone = 0, kSourceCombat = 1;
// The enemy list (the actor registry): the enemies' count and its
// two-dimensional table (enemies in column 1). The count is the enemies'
// own, element 1 of the registry's per-group counts (byte 228): element 0
// (byte 224) counts the hero and the companion, and walking that many
// enemies reported an empty entry every frame while fewer enemies lived.
constexpr u32 kEnemyCountAt = 228, kEnemyTableAt = 856;
// Compared with the distance in the XY plane only, so an enemy 5 units aside and 20 above the hero
// point is still in range.
constexpr float kTargetRange = 6.0f;

// Combat settings: the camera's values in use, the defaults and the zone's.
struct Combat {
  // Filled by position in the braces of InUse, OfZone and kCombatDefaults. Two floats exchanged in
  // one of them still compile, so a new or moved field must be carried through these three, Store
  // and the comparison.
  float trajMax, trajMin, zExponent, zOffset, heightFar, heightNear;
  V targetOffset;
};
// The comparison is exact, with no tolerance. That is enough to notice a change, because Store
// copies the values without any arithmetic.
bool operator==(const Combat& a, const Combat& b) {
  return a.trajMax == b.trajMax && a.trajMin == b.trajMin && a.zExponent == b.zExponent && a.zOffset == b.zOffset &&
         a.heightFar == b.heightFar && a.heightNear == b.heightNear && Same(a.targetOffset, b.targetOffset);
}
constexpr Combat kCombatDefaults{4.0f, -4.0f, 1.5f, 0.2f, 1.2f, 3.0f, {0.0f, 0.0f, 2.0f}};

Combat InUse(const CAM_Main_tdst_Vars* v) {
  return {v->mf_Cur_Combat_TrajMax,   v->mf_Cur_Combat_TrajMin,    v->mf_Cur_ZShiftExponent, v->mf_Cur_ZShiftOffset,
          v->mf_Cur_Combat_HeightFar, v->mf_Cur_Combat_HeightNear, v->mv_Cur_TargetOffset};
}
// The reverse of InUse: both must pair the same variables with the same fields, or settings just
// stored would compare as different.
void Store(CAM_Main_tdst_Vars* v, const Combat& c) {
  v->mf_Cur_Combat_TrajMax = c.trajMax;
  v->mf_Cur_Combat_TrajMin = c.trajMin;
  v->mf_Cur_ZShiftExponent = c.zExponent;
  v->mf_Cur_ZShiftOffset = c.zOffset;
  v->mf_Cur_Combat_HeightFar = c.heightFar;
  v->mf_Cur_Combat_HeightNear = c.heightNear;
  v->mv_Cur_TargetOffset = c.targetOffset;
}
Combat OfZone(OBJ_tdst_GameObject* zone) {
  return {ZoneVar<float>(zone, offsetof(Z, mf_Combat_TrajMax)),
          ZoneVar<float>(zone, offsetof(Z, mf_Combat_TrajMin)),
          ZoneVar<float>(zone, offsetof(Z, mf_Combat_ZShiftExponent)),
          ZoneVar<float>(zone, offsetof(Z, mf_Combat_ZShiftOffset)),
          ZoneVar<float>(zone, offsetof(Z, mf_Combat_HeightFar)),
          ZoneVar<float>(zone, offsetof(Z, mf_Combat_HeightNear)),
          ZoneVar<V>(zone, offsetof(Z, mv_Combat_TargetOffset))};
}

// Walks the current world's objects and compares pointers, so each call costs up to the whole
// object count. A null object or no current world gives false.
bool InCurrentWorld(OBJ_tdst_GameObject* o) {
  WOR_tdst_World* world = WOR_gpst_CurrentWorld;
  if (!o || !world) return false;
  const u32 n = WOR_World_ObjectCount(world);
  for (u32 i = 0; i < n; ++i)
    if (WOR_World_GetObject(world, i) == o) return true;
  return false;
}

// Enemy i of the list (column 1 of its table), as its reference word; 0
// when the table holds no such row.
u32 Enemy(u32 list, i32 i, u32 rows) {
  // The sign is tested before the cast, which would turn -1 into a huge row number.
  if (i < 0 || static_cast<u32>(i) >= rows) return 0;
  u32 word = 0;
  // The cells begin 8 bytes into the table and lie column after column, so column 1 starts after
  // one full column of 4-byte words. With 10 rows, enemy 3 is at 856 + 8 + 4 * (3 + 10) = 916. The
  // sum is made in 64 bits so that a huge row count can't wrap before the bound on the next line
  // is checked.
  const u64 at = kEnemyTableAt + 8 + 4 * (static_cast<u64>(i) + static_cast<u64>(rows));
  if (at > 0xFFFFFFF0u || !MOD_ReadOtherVar(list, static_cast<u32>(at), &word, 4)) return 0;
  return word;
}

CAM_Main_tdst_Vars* VarsOf(const MOD_ProcFrame& frame) { return CAM_Main_Vars(frame.Instance()); }

float ZoneFloat(OBJ_tdst_GameObject* zone, u32 at) { return ZoneVar<float>(zone, at); }

}  // namespace

// The shift is a straight rise from 0 to 3 across the trajectory plus a power term that steepens
// towards the maximum. Its last term is the power's value at the minimum, so the curve begins at 0
// there. With the combat defaults (4, -4, offset 0.2, exponent 1.5) and distance 0: 1.5 +
// (1/4.2)^1.5 - (1/8.2)^1.5, about 1.57. Each early return leaves the 0 written first.
void fnf_ComputeZShift(OBJ_tdst_GameObject* camera, float* out, i32 source) {
  MOD_ProcFrame frame(camera);
  *out = 0.0f;
  const CAM_Main_tdst_Vars* v = VarsOf(frame);
  if (!v) return;
  float mx = 0.0f, mn = 0.0f, b = 0.0f, e = 0.0f;
  if (source == kSourceCombat) {
    mx = v->mf_Cur_Combat_TrajMax;
    mn = v->mf_Cur_Combat_TrajMin;
    b = v->mf_Cur_ZShiftOffset;
    e = v->mf_Cur_ZShiftExponent;
  } else if (source == kSourceZone) {
    OBJ_tdst_GameObject* zone = v->mo_CurrentZone.Get();
    if (!zone) {
      AIC_ReportError("Cam Warning:fnf_ComputeZShift() No active zones, can't evaluate ZShift");
      return;
    }
    mx = ZoneFloat(zone, offsetof(CAM_Zone_tdst_Vars, mf_TrajMax));
    mn = ZoneFloat(zone, offsetof(CAM_Zone_tdst_Vars, mf_TrajMin));
    CAM_Zone_GetZShiftOffset(zone, &b);
    CAM_Zone_GetZShiftExponent(zone, &e);
  } else {
    AIC_ReportError("Cam Error:fnf_ComputeZShift() Unknown ZShift type, trying to recuperate");
    return;
  }
  const float x = v->mf_TrajDistance;
  // Both bounds are excluded: at the minimum, at the maximum and beyond them the shift is 0.
  if (x <= mn || x >= mx) return;
  // Between the bounds mx - x is positive, so g can only fall to 0 or below when the offset b is
  // negative.
  const float g = mx - x + b;
  if (g <= 0.0f) {
    AIC_ReportError("ComputeZShift,fnf_ComputeZShift() Division by 0, first part of exponent");
    return;
  }
  const float t = mx - mn;
  const float h = t + b;
  if (h <= 0.0f) {
    AIC_ReportError("ComputeZShift,fnf_ComputeZShift() Division by 0, second part of exponent");
    return;
  }
  if (t <= 0.0f) {
    AIC_ReportError("ComputeZShift,fnf_ComputeZShift() Division by 0, lineat part");
    return;
  }
  *out = 3.0f * (x - mn) / t + AI_EvalFunc_MATHPow_C(1.0f / g, e) - AI_EvalFunc_MATHPow_C(1.0f / h, e);
}

// The maximum holds in each case, the minimum only while mi_FreeReset or mi_FreeOrientLocked is
// set. The result tells that one of these flags was set, not that the distance was changed:
// distance 5 with maximum 4 and both flags clear becomes 4 and gives 0.
void CAM_Main_LimitTrajDistance(OBJ_tdst_GameObject* camera, i32* out, float minimum, float maximum) {
  MOD_ProcFrame frame(camera);
  *out = 0;
  CAM_Main_tdst_Vars* v = VarsOf(frame);
  if (!v) return;
  if (v->mf_TrajDistance > maximum) v->mf_TrajDistance = maximum;
  if (!v->mi_FreeReset && !v->mi_FreeOrientLocked) return;
  if (v->mf_TrajDistance < minimum) v->mf_TrajDistance = minimum;
  *out = 1;
}

// For an object that has the hero's model the answer is mv_HeroPoint, as stored by the last
// CAM_Main_Update, and not the object's own position. An object that can't be resolved gives the
// zero vector.
void CAM_Main_GetActorPosition(OBJ_tdst_GameObject* camera, MATH_tdst_Vector* out, OBJ_tdst_GameObject* object) {
  MOD_ProcFrame frame(camera);
  *out = MATH_tdst_Vector{0.0f, 0.0f, 0.0f};
  OBJ_tdst_GameObject* o = MOD_Object(plat::PtrToWord(object));
  if (!o) return;
  Refs& r = R();
  const CAM_Main_tdst_Vars* v = VarsOf(frame);
  if (v && r.heroModel && AI_EvalFunc_AIHasModel_C(o, r.heroModel)) {
    *out = v->mv_HeroPoint;
    return;
  }
  AI_EvalFunc_OBJGetPosition_C(o, out);
}

// Rebuilds the targets from nothing at each call, then settles the combat settings. Distances are
// taken from mv_HeroPoint, so CAM_Main_Update must store this frame's hero point before calling.
void fnv_UpdateTargetList(OBJ_tdst_GameObject* camera) {
  Refs& r = R();
  const u32 list = r.enemyList;
  const i32 heroState = HeroInt(kHeroStateAt);
  MOD_ProcFrame frame(camera);
  CAM_Main_tdst_Vars* v = VarsOf(frame);
  if (!v) return;
  // 1.
  for (i32 i = 0; i < CAM_C_NbTargets; ++i) v->mo_Targets[i].ul_Word = 0;
  v->mi_TargetCount = 0;
  // 2. The count read from the list is bounded by its table's rows.
  i32 count = IntOf(list, kEnemyCountAt);
  u32 rows = 0;
  // The row count is the table's second word. If the read leaves it at 0, the count is cut to 0
  // too and the list isn't walked.
  MOD_ReadOtherVar(list, kEnemyTableAt + 4, &rows, 4);
  if (count < 0) count = 0;
  if (static_cast<u32>(count) > rows) count = static_cast<i32>(rows);
  for (i32 i = 0; i < count; ++i) {
    OBJ_tdst_GameObject* enemy = MOD_Object(Enemy(list, i, rows));
    // A bad entry is reported and passed over; the enemies after it are still considered.
    if (!enemy || !InCurrentWorld(enemy)) {
      AIC_ReportError("Invalid gao in fnv_UpdateTargetList() of Camera, enemy list not valid");
      continue;
    }
    const V d = Sub(PositionOf(enemy), v->mv_HeroPoint);
    // Written as a negated "less than", so a distance that is not a number is rejected as well.
    if (!(LengthXY(d) < kTargetRange)) continue;
    // Takes the first free slot. Once all slots are filled, further enemies are dropped without
    // being counted, so the count never exceeds CAM_C_NbTargets. List order decides who gets in,
    // not nearness.
    for (i32 k = 0; k < CAM_C_NbTargets; ++k) {
      if (v->mo_Targets[k].Get()) continue;
      v->mo_Targets[k].Set(enemy);
      ++v->mi_TargetCount;
      break;
    }
  }
  // 3. The combat settings.
  OBJ_tdst_GameObject* zone = v->mo_CurrentZone.Get();
  const bool excluded = (heroState >= 1601 && heroState <= 1603) || heroState == 1042 ||
                        (heroState >= 2201 && heroState <= 2203);
  // Here the settings in use stay as they are; losing the last target does not bring the defaults
  // back.
  if (v->mi_TargetCount == 0 || !zone || excluded) return;
  const Combat own = OfZone(zone);
  if (ZoneVar<i32>(zone, offsetof(Z, mi_IsCombatZone)) && ZoneVar<i32>(zone, offsetof(Z, mi_HasCombatSettings)) &&
      (!(InUse(v) == own) || v->mi_ZoneChanged)) {
    Store(v, own);
    v->mi_CombatOrientLocked = 1;
    v->mi_CombatSettingsChanged = 1;
    v->mi_ZoneChanged = 0;
    // With the bounds inverted no distance lies between them, and fnf_ComputeZShift would give 0
    // throughout. A zone with maximum -2 and minimum 5 is used as maximum 5 and minimum -2.
    if (v->mf_Cur_Combat_TrajMax < v->mf_Cur_Combat_TrajMin) {
      AIC_ReportError(
          "=====> Error in cam zone, mf_Combat_TrajMax < mf_Combat_TrajMin. Inverting but may crash soon or have "
          "strange behavior <======",
          zone);
      MOD_Report(v->mf_Cur_Combat_TrajMax, v->mf_Cur_Combat_TrajMin);
      const float t = v->mf_Cur_Combat_TrajMax;
      v->mf_Cur_Combat_TrajMax = v->mf_Cur_Combat_TrajMin;
      v->mf_Cur_Combat_TrajMin = t;
    }
  } else if (!(InUse(v) == kCombatDefaults)) {
    Store(v, kCombatDefaults);
    v->mi_CombatOrientLocked = 1;
    v->mi_CombatSettingsChanged = 1;
  }
}

// CAM_Main_Update copies this result into mv_HeroPoint, which the target search and the blocked
// camera test measure from. No hero gives the zero vector.
void CAM_Main_GetHeroPosition(OBJ_tdst_GameObject* camera, MATH_tdst_Vector* out) {
  OBJ_tdst_GameObject* hero = MOD_Object(R().hero);
  MOD_ProcFrame frame(camera);
  const CAM_Main_tdst_Vars* v = VarsOf(frame);
  *out = kNull;
  if (!v || !hero) return;
  if (v->mi_HeroPointMode)
    Tarvek_GetSpecialPoint(hero, out);
  else
    *out = PositionOf(hero);
}

// The zone's offset replaces the default only while an actor is tracked. A null vector in the zone
// means "not set", so a zone can't ask for an offset of zero this way.
void CAM_Main_GetCameraOffset(OBJ_tdst_GameObject* camera, MATH_tdst_Vector* out) {
  MOD_ProcFrame frame(camera);
  const CAM_Main_tdst_Vars* v = VarsOf(frame);
  *out = kNull;
  if (!v) return;
  *out = v->mv_DefaultCameraOffset;
  OBJ_tdst_GameObject* zone = v->mo_CurrentZone.Get();
  if (!zone || !v->mo_TrackedActor.Get()) return;
  const V own = ZoneVar<V>(zone, offsetof(Z, mv_CameraOffset));
  if (!IsNull(own)) *out = own;
}

void CAM_Main_GetLookAtOffset(OBJ_tdst_GameObject* camera, MATH_tdst_Vector* out, const MATH_tdst_Vector* fallback) {
  // Copied before anything is written, so out may point to the same vector as fallback.
  const V fb = *fallback;
  Refs& r = R();
  const i32 heroMode = HeroInt(kHeroModeAt);
  MOD_ProcFrame frame(camera);
  const CAM_Main_tdst_Vars* v = VarsOf(frame);
  *out = fb;
  OBJ_tdst_GameObject* zone = v ? v->mo_CurrentZone.Get() : nullptr;
  if (!zone || v->mi_CurrentMode != CAM_C_ModeZone) return;
  V o = ZoneVar<V>(zone, offsetof(Z, mv_LookAtOffset));
  if (ZoneVar<i32>(zone, offsetof(Z, mi_MinLookHeight)) && !RunsOnTrack2(r.zoneStandard) && heroMode == 7) {
    const i32 action = v->mi_HeroAction;
    // The minimum height is 2.75 for actions 149 to 177 except 157, and 1.75 otherwise. An offset
    // with z = 2.0 is raised to 2.75 in action 150 but stays 2.0 in action 157.
    const float floor = action >= 149 && action <= 177 && action != 157 ? 2.75f : 1.75f;
    if (o.z < floor) o.z = floor;
  }
  *out = o;
}

// True with at least one target, or while the combat behaviour still runs on track 2 after the
// targets are gone.
void CAM_Main_IsInCombat(OBJ_tdst_GameObject* camera, i32* out) {
  AI_tdst_Function* combat = R().combat;
  MOD_ProcFrame frame(camera);
  const CAM_Main_tdst_Vars* v = VarsOf(frame);
  *out = v && (v->mi_TargetCount != 0 || (frame.Instance() && RunsOnTrack2(combat))) ? 1 : 0;
}

// Stores the shot's parameters first and changes track 2 last, so the request is complete when the
// behaviour is switched.
void CAM_Main_StartShot(OBJ_tdst_GameObject* camera, float duration, i32 flag, i32 targetKind, i32 kind) {
  AI_tdst_Function* shot = R().shot;
  MOD_ProcFrame frame(camera);
  CAM_Main_tdst_Vars* v = VarsOf(frame);
  if (!v) return;
  v->mf_ShotDuration = duration;
  v->mi_ShotFlag = flag;
  V banking = kNull, local = kNull;
  AI_EvalFunc_OBJGetBanking_C(camera, &banking);
  // The start banking is kept in the camera's own axes, so it has to be converted from the global
  // vector just read.
  AI_EvalFunc_MATHGlobalToLocal_C(camera, &banking, &local);
  v->mv_PoseStartBanking = local;
  v->mv_PoseBanking = kUp;
  v->mi_ShotKind = kind;
  v->mi_TargetKind = targetKind;
  v->mi_ShotRequested = 1;
  if (shot) AI_EvalFunc_AITrackChange_C(2, shot);
}

// Takes the pose from a viewpoint object. A zone gives a look-at target and a field of view;
// another object gives its own sight, banking and camera parameter. If the viewpoint can't be
// resolved, nothing is stored and no shot starts.
void CAM_Main_StartViewpointShot(OBJ_tdst_GameObject* camera, OBJ_tdst_GameObject* viewpoint, float duration, i32 flag,
                                 i32 kind) {
  Refs& r = R();
  MOD_ProcFrame frame(camera);
  CAM_Main_tdst_Vars* v = VarsOf(frame);
  OBJ_tdst_GameObject* vp = MOD_Object(plat::PtrToWord(viewpoint));
  if (!v || !vp) return;
  v->mv_PoseOrigin = PositionOf(vp);
  v->mi_ShotKind = kind;
  if (r.zoneModel && AI_EvalFunc_AIHasModel_C(vp, r.zoneModel)) {
    V target;
    CAM_Zone_GetLookAtTarget(vp, &target);
    const V far = ZoneVar<V>(v->mo_CurrentZone.Get(), offsetof(Z, mv_TrajectoryFar));
    v->mv_PoseDirection = Normalised(Sub(Add(target, far), v->mv_PoseOrigin));
    v->mf_PoseFov = ZoneVar<float>(vp, offsetof(Z, mf_FieldOfView));
    v->mo_LeftZone.Set(vp);
  } else {
    v->mv_PoseDirection = SightOf(vp);
    AI_EvalFunc_OBJGetBanking_C(vp, &v->mv_PoseBanking);
    // The parameter is read as an integer and converted afterwards, as mf_PoseFov is a float.
    i32 fov = 0;
    IO_ScriptedPath_GetCameraParam(vp, &fov);
    v->mf_PoseFov = static_cast<float>(fov);
    // Cleared so that a zone left by an earlier viewpoint shot isn't taken for this one's.
    v->mo_LeftZone.ul_Word = 0;
  }
  v->mf_ShotDuration = duration;
  v->mi_ShotFlag = flag;
  // Fixed for viewpoint shots, whereas CAM_Main_StartShot takes the kind from its caller.
  v->mi_TargetKind = 10;
  v->mi_ShotRequested = 1;
  if (r.shot) AI_EvalFunc_AITrackChange_C(2, r.shot);
}
