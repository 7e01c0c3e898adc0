// The camera's obstruction tests: one filtered ray test, the cache of 20
// ray slots that spares repeated tests of the same line, and the camera move
// that empties that cache.
#include <cmath>

#include "ai/library/ai_col.h"
#include "ai/library/ai_obj.h"
#include "ai/library/ai_time.h"
#include "models/runtime/call_log.h"
#include "models/camera/camera/camera.h"

namespace {

// Filter flags of the ray test.
constexpr i32 kSkipFlagged = 0x01, kSkipActor = 0x02, kSkipThrough = 0x04, kSkipTargets = 0x08, kNoFirstPass = 0x10,
              kSkipSoft = 0x20, kOwnZoneOff = 0x40;
// With all three set the mode 2 cast is left out altogether. With one of them missing the cast
// still runs, and the flags then judge its hit.
constexpr i32 kNoSecondPass = kSkipActor | kSkipThrough | kSkipTargets;
// Surface flags of a hit.
constexpr i32 kSurfThrough = 0x20, kSurfSoft = 0x02 | 0x04 | 0x08, kSurfCamera = 0x400;
constexpr i32 kOwnZoneFlag = 0x400;
constexpr float kNullDirection = 1e-4f;
// Stored as a slot's use count, it exceeds any smaller minimum count, so the slot's next use casts
// again.
constexpr float kAlwaysDue = 9999.0f;

// The limit applies to each component by itself and is included: (0.0001, 0, 0) is null, (0.0002,
// 0, 0) is cast.
bool IsNullDirection(const MATH_tdst_Vector& d) {
  return std::fabs(d.x) <= kNullDirection && std::fabs(d.y) <= kNullDirection && std::fabs(d.z) <= kNullDirection;
}

// One cast; with the flag the camera's own detection zone is taken out of
// the cast and put back afterwards.
OBJ_tdst_GameObject* Cast(OBJ_tdst_GameObject* camera, const MATH_tdst_Vector* origin, const MATH_tdst_Vector* dir,
                          i32 p1, i32 p2, i32 p3, i32 flags, i32 mode) {
  if (flags & kOwnZoneOff) AI_EvalFunc_COLSetZDEFlags_C(camera, 0, kOwnZoneFlag);
  MOD_LogCall("CAM_Main_RayCast %u %d", plat::PtrToWord(camera), mode);
  OBJ_tdst_GameObject* hit = AI_EvalFunc_COLRayCast_C(camera, origin, dir, p1, p2, p3, mode);
  if (flags & kOwnZoneOff) AI_EvalFunc_COLSetZDEFlags_C(camera, kOwnZoneFlag, 0);
  return hit;
}

i32 SurfaceOf(OBJ_tdst_GameObject* hit) { return AI_EvalFunc_COLGetReportSurfaceFlags_C(hit, 0xffff); }

bool IsTarget(OBJ_tdst_GameObject* camera, OBJ_tdst_GameObject* o) {
  i32 is = 0;
  CAM_Main_IsTarget(camera, &is, o);
  return is != 0;
}

OBJ_tdst_GameObject* TrackedActor(OBJ_tdst_GameObject* camera) {
  MOD_ProcFrame frame(camera);
  const CAM_Main_tdst_Vars* v = CAM_Main_Vars(frame.Instance());
  return v ? v->mo_TrackedActor.Get() : nullptr;
}

// The last hit of any test, kept with the hit object's flags.
void KeepLastHit(CAM_Main_tdst_Vars* v, OBJ_tdst_GameObject* hit, i32 cobFlags, i32 surface) {
  // A miss is stored too: flags, surface and object are all zeroed, so nothing of an older hit
  // remains.
  v->mi_LastHitCobFlags = hit ? cobFlags : 0;
  v->mi_LastHitSurface = hit ? surface : 0;
  if (hit)
    v->mo_LastHitObject.Set(hit);
  else
    v->mo_LastHitObject.ul_Word = 0;
}

}  // namespace

// Makes up to two casts, mode 1 and then mode 2, each with its own rules for accepting a hit. The
// result is null when the direction is null or no hit is accepted, so a caller cannot tell these
// cases apart.
void CAM_Main_RayTest(OBJ_tdst_GameObject* camera, OBJ_tdst_GameObject** out, const MATH_tdst_Vector* origin,
                      const MATH_tdst_Vector* dir, i32 p1, i32 p2, i32 p3, i32 flags) {
  MOD_LogCall("CAM_Main_RayTest %u %d", plat::PtrToWord(camera), flags);
  MOD_ProcFrame frame(camera);
  *out = nullptr;
  if (IsNullDirection(*dir)) return;
  OBJ_tdst_GameObject* actor = TrackedActor(camera);
  OBJ_tdst_GameObject* result = nullptr;
  if (!(flags & kNoFirstPass)) {
    OBJ_tdst_GameObject* hit = Cast(camera, origin, dir, p1, p2, p3, flags, 1);
    if (hit) {
      const i32 h = SurfaceOf(hit);
      // A surface with kSurfCamera is ignored in this pass whatever the flags say; the other
      // reasons each need their flag.
      bool ignored = (h & kSurfCamera) || ((flags & kSkipFlagged) && AI_EvalFunc_OBJHasFlag2_C(hit));
      if ((flags & kSkipActor) && hit == actor) ignored = true;
      if ((flags & kSkipTargets) && IsTarget(camera, hit)) ignored = true;
      if ((flags & kSkipSoft) && (h & kSurfSoft)) ignored = true;
      if (!ignored) result = hit;
    }
  }
  // A hit ignored above also leads here, not just a miss. Flags 0x6f contain 0x02, 0x04 and 0x08,
  // so that filter ends with the first pass.
  if (!result && (flags & kNoSecondPass) != kNoSecondPass) {
    OBJ_tdst_GameObject* hit = Cast(camera, origin, dir, p1, p2, p3, flags, 2);
    if (hit) {
      const i32 h = SurfaceOf(hit);
      // The through bit is tested before the soft bits, so a surface with both follows the through
      // rule alone. A surface with neither counts only if it has kSurfCamera and the camera's own
      // zone was left in the cast.
      bool taken;
      if (h & kSurfThrough)
        taken = !((flags & kSkipThrough) || ((flags & kSkipActor) && hit == actor) ||
                  ((flags & kSkipFlagged) && AI_EvalFunc_OBJHasFlag2_C(hit)));
      else if (h & kSurfSoft)
        taken = !(flags & kSkipSoft);
      else
        taken = !(flags & kOwnZoneOff) && (h & kSurfCamera);
      if (taken) result = hit;
    }
  }
  *out = result;
}

// Gives 1 for a blocked ray and 0 for a free one. A slot outside the table is allowed: the ray is
// then cast on every call and no slot is written.
void CAM_Main_CachedRayTest(OBJ_tdst_GameObject* camera, i32* out, i32 slot, const MATH_tdst_Vector* origin,
                            const MATH_tdst_Vector* dir, i32 p1, i32 p2, i32 p3, i32 flags) {
  const float now = AI_EvalFunc_TIMEGet_C();
  const bool cached = slot >= 0 && slot < CAM_C_NbRaySlots;
  *out = 0;
  {
    MOD_ProcFrame frame(camera);
    CAM_Main_tdst_Vars* v = CAM_Main_Vars(frame.Instance());
    if (!v) return;
    // A new cast needs both the interval to have passed and more uses than the minimum. With
    // interval 0.5, minimum 3 and a cast at time 10, a call at 10.6 with count 3 still reuses the
    // answer, and the next one casts. The ray is not compared, so a slot must be kept for one
    // line.
    if (cached && !(now >= v->af_RaySlotTime[slot] + v->af_RaySlotInterval[slot] &&
                    v->af_RaySlotCount[slot] > v->af_RaySlotMinCount[slot])) {
      v->af_RaySlotCount[slot] += 1.0f;
      *out = v->mi_RaySlotResult[slot];
      return;
    }
  }
  OBJ_tdst_GameObject* hit = nullptr;
  CAM_Main_RayTest(camera, &hit, origin, dir, p1, p2, p3, flags);
  const i32 cobFlags = hit ? AI_EvalFunc_COLGetCobElementFlags_C(hit) : 0;
  const i32 surface = hit ? SurfaceOf(hit) : 0;
  MOD_ProcFrame frame(camera);
  CAM_Main_tdst_Vars* v = CAM_Main_Vars(frame.Instance());
  if (!v) return;
  // A reused answer returns before this point, so the last hit is not updated by it.
  KeepLastHit(v, hit, cobFlags, surface);
  *out = hit ? 1 : 0;
  if (!cached) return;
  v->mi_RaySlotCobFlags[slot] = cobFlags;
  v->mi_RaySlotSurface[slot] = surface;
  v->mi_RaySlotResult[slot] = *out;
  v->af_RaySlotTime[slot] = now;
  v->af_RaySlotCount[slot] = 0.0f;
}

void CAM_Main_ResetRayCache(OBJ_tdst_GameObject* camera) {
  MOD_LogCall("CAM_Main_ResetRayCache %u", plat::PtrToWord(camera));
  const float now = AI_EvalFunc_TIMEGet_C();
  MOD_ProcFrame frame(camera);
  CAM_Main_tdst_Vars* v = CAM_Main_Vars(frame.Instance());
  if (!v) return;
  for (i32 i = 0; i < CAM_C_NbRaySlots; ++i) {
    v->mi_RaySlotResult[i] = 0;
    // Makes the time condition hold at once: at time 100 with interval 0.5 the slot gets 99.5. The
    // count below meets the other condition, and the interval itself is kept.
    v->af_RaySlotTime[i] = now - v->af_RaySlotInterval[i];
    v->af_RaySlotCount[i] = kAlwaysDue;
    v->mi_RaySlotCobFlags[i] = 0;
  }
  v->mi_LastHitCobFlags = 0;
  v->mi_LastHitSurface = 0;
  v->mo_LastHitObject.ul_Word = 0;
}

void CAM_Main_SetPosition(OBJ_tdst_GameObject* camera, const MATH_tdst_Vector* position) {
  // Copied first, so a pointer into the camera's own variables still gives the intended position
  // while those are written.
  const MATH_tdst_Vector p = *position;
  {
    MOD_ProcFrame frame(camera);
    AI_EvalFunc_OBJSetPosition_C(camera, &p);
    AI_EvalFunc_COLSetZDEMatrixPos_C(camera, &p);
    if (CAM_Main_tdst_Vars* v = CAM_Main_Vars(frame.Instance())) v->mv_Position = p;
  }
  // The kept answers belong to rays from the former position and would otherwise be reused until
  // their slots fall due.
  CAM_Main_ResetRayCache(camera);
}
