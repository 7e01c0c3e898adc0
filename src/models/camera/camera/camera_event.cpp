// Camera events: moments that game scripts and models post to the camera.
// Each runs in three phases: the start remembers the way back and places the
// camera, the run holds or animates it until the event's end, and the end
// restores the camera and gives it back to the mode it had. Kinds 1 and 2
// frame a focus point, 3 to 6 are slow-motion moments, 7 frames the
// companion, 8 is a flash and slow-motion moment on the hero, 9 an overhead
// view and 10 waits.
#include <cmath>
#include <cstddef>

#include "ai/library/ai_cam.h"
#include "ai/library/ai_col.h"
#include "ai/library/ai_control.h"
#include "ai/library/ai_gfx.h"
#include "ai/library/ai_math.h"
#include "ai/library/ai_msg.h"
#include "ai/library/ai_obj.h"
#include "ai/library/ai_snd.h"
#include "ai/library/ai_time.h"
#include "models/runtime/call_log.h"
#include "models/camera/camera/camera_shared.h"
#include "models/hero/tarvek/tarvek.h"

using namespace camshared;

namespace {

// Drives a camera event as a small state machine: CAM_Main_Event reads mi_EventPhase and calls
// CAM_Main_StartEvent, CAM_Main_RunEvent and CAM_Main_EndEvent, whose out codes decide the next
// phase. mi_PendingEvent selects the kind, while mv_EventVectorB holds the focus and
// mv_EventVectorA a direction from it. The pose saved at the start is what Restore uses at the
// end, so it must be saved before the camera moves. mi_EventStep and mf_EventTime time the stages
// within a kind.
constexpr u32 kFlashSound = 0xf006009cu;
constexpr i32 kFlashColour = 0xffffff;
constexpr i32 kShotEffect = 4;
constexpr i32 kFramingFilter = 0x61, kEventRayFilter = 0x6f;
constexpr i32 kHeroModeFinal = 21;
constexpr i32 kPhaseNone = 0, kPhaseStart = 1, kPhaseRun = 2, kPhaseEnd = 3;
// Started and over share the value 1, so a code only has meaning together with the function that
// returned it; failed is 2 in both.
constexpr i32 kStarted = 1, kFailed = 2, kRunning = 0, kOver = 1;
constexpr i32 kHeroMessageId = 2, kHeroMessageType = 263;
constexpr V kDown{0.0f, 0.0f, -1.0f};

float Now() { return AI_EvalFunc_TIMEGet_C(); }
bool Passed(float start, float seconds) { return AI_EvalFunc_TIMEElapsed_C(start, seconds) != 0; }

// Turning about the downward axis reverses the sense of the angle compared with a turn about kUp.
V RotateDown(V v, float angle) {
  V axis = kDown, out = kNull;
  AI_EvalFunc_MATHVecRotate_C(&v, &axis, angle, &out);
  return out;
}

void SetFov(float fov) {
  // A field of view that is not finite is ignored and the present one stays.
  if (std::isfinite(fov)) AI_EvalFunc_CAMSetFieldOfView_C(0, fov);
}

void Look(OBJ_tdst_GameObject* camera, V direction) {
  const V d = Normalised(direction);
  // A direction that normalises to null leaves the camera's orientation alone.
  if (!IsNull(d)) AI_EvalFunc_OBJOrientBySight_C(camera, &d, &kUp);
}

void Place(OBJ_tdst_GameObject* camera, V at) {
  // A single coordinate that is not finite rejects the whole position, so the camera is never half
  // moved.
  if (std::isfinite(at.x) && std::isfinite(at.y) && std::isfinite(at.z)) CAM_Main_SetPosition(camera, &at);
}

// The white flash and its sound.
void Flash(OBJ_tdst_GameObject* camera) {
  AI_EvalFunc_GFXScreenFade_C(kFlashColour, 0.0f, 0.2f, 0.3f);
  // Logged before the lookup, so the request shows in the log even when no sound resolves.
  MOD_LogCall("CAM_Main_EventSound %u %08x", plat::PtrToWord(camera), kFlashSound);
  if (const u32 event = MOD_ResolveSound(kFlashSound)) AI_EvalFunc_SNDPlay_C(camera, 2, event);
}

// Back to the pose the event started from.
void Restore(OBJ_tdst_GameObject* camera, CAM_Main_tdst_Vars* v) {
  Place(camera, v->mv_ReturnPosition);
  Look(camera, v->mv_ReturnSight);
  SetFov(v->mf_ReturnFov);
}

// Kinds 1 and 2: the framing of the focus; false when the ray is blocked.
bool FrameFocus(OBJ_tdst_GameObject* camera, CAM_Main_tdst_Vars* v) {
  const V focus = v->mv_EventVectorB;
  // The camera goes 1.75 times the direction away from the focus, turned by about 50 degrees
  // (0.87265 radians), and is then lifted by 1.2.
  V p = Add(focus, Scale(RotateDown(v->mv_EventVectorA, 0.87265f), 1.75f));
  p.z += 1.2f;
  const V ray = Sub(p, focus);
  OBJ_tdst_GameObject* hit = nullptr;
  // Cast from the focus outwards, so a hit means that something stands between the focus and the
  // intended place.
  CAM_Main_RayTest(camera, &hit, &focus, &ray, -1, 0, 0, kFramingFilter);
  // The camera has not moved yet. The hit is recorded, and the false result becomes kFailed, which
  // sends the event straight to its end phase.
  if (hit) {
    v->mo_LastHitObject.Set(hit);
    v->mi_LastHitCobFlags = AI_EvalFunc_COLGetCobElementFlags_C(hit);
    v->mi_LastHitSurface = AI_EvalFunc_COLGetReportSurfaceFlags_C(hit, 0xffff);
    return false;
  }
  Place(camera, p);
  const V raised = Add(focus, V{0.0f, 0.0f, 0.5f});
  // Aims half a unit above the focus and then turns by about 10 degrees, which puts the focus off
  // the centre of the picture.
  Look(camera, RotateDown(Sub(raised, p), 0.17453f));
  // A tilt of about 22 degrees (0.4 sideways to 1 up) in the camera's own axes. It is converted
  // after Look because the result depends on the new orientation.
  V local{-0.4f, 0.0f, 1.0f}, banking = kNull;
  local = Normalised(local);
  AI_EvalFunc_MATHLocalToGlobal_C(camera, &local, &banking);
  if (!IsNull(banking)) AI_EvalFunc_OBJSetBanking_C(camera, &banking);
  SetFov(1.4f);
  return true;
}

// The way back: in the alternative-zone view the first free side around the
// actor, else the camera's pose of now.
void RememberWayBack(OBJ_tdst_GameObject* camera, CAM_Main_tdst_Vars* v) {
  // The present pose is saved first and serves as the fallback when no side is accepted below.
  v->mv_ReturnPosition = PositionOf(camera);
  v->mv_ReturnSight = SightOf(camera);
  v->mf_ReturnFov = AI_EvalFunc_CAMGetFieldOfView_C(0);
  if (v->mi_ViewMode != 2) return;
  OBJ_tdst_GameObject* zone = v->mo_CurrentZone.Get();
  for (i32 side = 0; side < 8; ++side) {
    i32 ok = 0;
    // An accepted side leaves its place in mv_DesiredPosition, which is read right after; the
    // first of the eight that succeeds ends the search.
    CAM_Main_TrySidePosition(camera, &ok, side, 0, 1);
    if (!ok) continue;
    v->mv_PoseOrigin = v->mv_DesiredPosition;
    v->mv_PoseOrigin.z += ZShift(camera, 0);
    // The way back looks from the new place to the focus, raised by the zone's trajectory height.
    V d = Sub(v->mv_EventVectorB, v->mv_PoseOrigin);
    float height = 0.0f;
    CAM_Zone_GetTrajectoryHeight(zone, &height, -1.0f, 1);
    d.z += height;
    v->mv_PoseDirection = Normalised(d);
    v->mv_ReturnPosition = v->mv_PoseOrigin;
    v->mv_ReturnSight = v->mv_PoseDirection;
    float fov = 0.0f;
    CAM_Zone_GetFieldOfView(zone, &fov);
    v->mf_ReturnFov = fov;
    return;
  }
}

}  // namespace

// The phases are separate tests, not an else chain, so one call can pass through several. A kind 1
// event whose ray is blocked starts, fails, ends and hands back the mode in a single call.
int CAM_Main_Event() {
  OBJ_tdst_GameObject* camera = AI_gpst_CurrentGameObject;
  CAM_Main_tdst_Vars* v = CAM_Main_Vars(AI_gpst_CurrentInstance);
  if (!v || !v->mi_EventPending) return MOD_Return();
  if (v->mi_EventPhase == kPhaseNone) {
    v->mi_EventPhase = kPhaseStart;
    // Saved once, on leaving the idle phase, because the end needs the mode from before the event.
    v->mi_ModeBeforeEvent = v->mi_CurrentMode;
  }
  if (v->mi_EventPhase == kPhaseStart) {
    i32 out = 0;
    CAM_Main_StartEvent(camera, &out);
    if (out == kStarted) v->mi_EventPhase = kPhaseRun;
    if (out == kFailed) v->mi_EventPhase = kPhaseEnd;
  }
  if (v->mi_EventPhase == kPhaseRun) {
    i32 out = 0;
    CAM_Main_RunEvent(camera, &out);
    if (out == kOver || out == kFailed) v->mi_EventPhase = kPhaseEnd;
  }
  if (v->mi_EventPhase == kPhaseEnd) {
    i32 out = 0;
    CAM_Main_EndEvent(camera, &out);
    if (out == 1 || out == 2) {
      // The event's state is cleared before the mode is applied, so the returning mode does not
      // find an event pending. With mi_CurrentMode at 0, a nonzero saved mode also differs from
      // the current one.
      v->mi_EventPhase = kPhaseNone;
      v->mi_EventPending = 0;
      v->mi_RequestedMode = v->mi_ModeBeforeEvent;
      v->mi_CurrentMode = 0;
      CAM_Main_ApplyMode(camera, 2);
    }
  }
  return MOD_Return();
}

void CAM_Main_StartEvent(OBJ_tdst_GameObject* camera, i32* out) {
  MOD_LogCall("CAM_Main_StartEvent %u", plat::PtrToWord(camera));
  *out = kStarted;
  MOD_ProcFrame frame(camera);
  CAM_Main_tdst_Vars* v = CAM_Main_Vars(frame.Instance());
  if (!v) return;
  // Has to come first, since the steps below may end a sequence or move the camera.
  RememberWayBack(camera, v);
  // Kinds 1 and 2 last until the hero's action differs from this one.
  v->mi_EventHeroAction = HeroAction();
  v->mf_EventTime = Now();
  v->mi_EventStep = 1;
  CAM_Main_EndSequenceNow(camera);
  const i32 kind = v->mi_PendingEvent;
  if (kind == 1 || kind == 2) {
    if (!FrameFocus(camera, v)) *out = kFailed;
  } else if (kind >= 3 && kind <= 6) {
    // Has no effect if another slow motion still holds the gate; the event then waits for that
    // one.
    CAM_Main_StartSlowMotion(camera, 0.25f, 0);
  } else if (kind == 7) {
    i32 framed = 0;
    CAM_Main_FrameCompanionEvent(camera, &framed);
    if (!framed) *out = kFailed;
  } else if (kind == 9) {
    // The small shift in x and y keeps the view from being exactly vertical, where it would be
    // parallel to the up vector used to orient the camera.
    Place(camera, Add(v->mv_HeroPoint, V{0.1f, 0.1f, 3.0f}));
    Look(camera, Sub(Add(v->mv_HeroPoint, V{0.0f, 0.0f, 0.9f}), PositionOf(camera)));
    SetFov(1.4f);
  }
}

void CAM_Main_RunEvent(OBJ_tdst_GameObject* camera, i32* out) {
  *out = kRunning;
  MOD_ProcFrame frame(camera);
  CAM_Main_tdst_Vars* v = CAM_Main_Vars(frame.Instance());
  if (!v) return;
  const i32 kind = v->mi_PendingEvent;
  switch (kind) {
    case 1:
      if (HeroAction() != v->mi_EventHeroAction) *out = kOver;
      return;
    case 2:
      // After 1.5 the view changes once; moving to step 2 keeps it from being placed again on
      // later calls.
      if (v->mi_EventStep == 1 && Passed(v->mf_EventTime, 1.5f)) {
        v->mi_EventStep = 2;
        const V focus = v->mv_EventVectorB;
        // About 160 degrees the other way (2.79248 radians), only half a direction length out but
        // 3 up, so the second view looks steeply down on the focus.
        V p = Add(focus, Scale(RotateDown(v->mv_EventVectorA, -2.79248f), 0.5f));
        p.z += 3.0f;
        Place(camera, p);
        Look(camera, Sub(focus, p));
        SetFov(1.7f);
      }
      if (HeroAction() != v->mi_EventHeroAction) *out = kOver;
      return;
    case 3:
    case 4:
    case 5:
    case 6: {
      i32 over = 0;
      // This poll also advances the slow motion's clock, so the event must keep calling it for the
      // time to run out.
      CAM_Main_IsSlowMotionOver(camera, &over);
      if (over) *out = kOver;
      return;
    }
    case 7: {
      if (HeroInt(kHeroModeAt) == kHeroModeFinal || Passed(v->mf_EventTime, 5.0f)) {
        *out = kOver;
        return;
      }
      // The focus follows the companion while the event runs; without one, the last focus is kept.
      if (OBJ_tdst_GameObject* companion = AI_EvalFunc_AIGetActorSlot_C(1))
        v->mv_EventVectorB = PositionOf(companion);
      i32 framed = 0;
      // The result is not used here: if no place is free, the camera stays where it is and the
      // event goes on.
      CAM_Main_FrameCompanionEvent(camera, &framed);
      AI_EvalFunc_GFXSetScreenEffect_C(kShotEffect, 0, 0, 0.0f);
      if (v->mi_EventVariant == 1) {
        // The framing above has just set 1.1 again, so the growth does not accumulate: after 2.5
        // the value is 1.15, and after 5 it nears 1.2.
        float f = ((Now() - v->mf_EventTime) / 5.0f) * 0.1f + AI_EvalFunc_CAMGetFieldOfView_C(0);
        f = f < 0.0f ? 0.0f : f > 2.25f ? 2.25f : f;
        SetFov(f);
      }
      return;
    }
    case 8:
      // Three waits follow each other, 1.5, 0.5 and 1.8, each measured from a restarted
      // mf_EventTime. If the view of the hero is blocked after the first, the event fails and goes
      // to its end.
      if (v->mi_EventStep == 1) {
        if (!Passed(v->mf_EventTime, 1.5f)) return;
        i32 seen = 0;
        CAM_Main_ViewHeroFromFront(camera, &seen);
        if (!seen) {
          *out = kFailed;
          return;
        }
        Flash(camera);
        v->mi_EventStep = 2;
        v->mf_EventTime = Now();
      } else if (v->mi_EventStep == 2) {
        if (!Passed(v->mf_EventTime, 0.5f)) return;
        if (OBJ_tdst_GameObject* hero = MOD_Object(R().hero)) {
          AI_tdst_Message m;
          // Cleared first so that the fields not set below hold no leftover values.
          AI_EvalFunc_MSGClear_C(&m);
          m.pst_Sender = camera;
          m.i_Id = kHeroMessageId;
          m.i_Type = kHeroMessageType;
          m.i_Value = 0;
          AI_EvalFunc_MSGSend_C(hero, &m);
        }
        v->mi_EventStep = 3;
        v->mf_EventTime = Now();
        CAM_Main_StartSlowMotion(camera, 0.75f, 1);
      } else if (Passed(v->mf_EventTime, 1.8f)) {
        *out = kOver;
      }
      return;
    case 9:
      if (Passed(v->mf_EventTime, 20.0f)) *out = kOver;
      return;
    case 10:
      // The code stays kRunning, so this kind does not end by itself; it lasts until other code
      // changes the event's state.
      return;
    // An unknown kind ends on its first run instead of holding the camera.
    default:
      *out = kOver;
      return;
  }
}

void CAM_Main_EndEvent(OBJ_tdst_GameObject* camera, i32* out) {
  *out = 1;
  MOD_ProcFrame frame(camera);
  CAM_Main_tdst_Vars* v = CAM_Main_Vars(frame.Instance());
  if (!v) return;
  v->mi_EventHeroAction = 0;
  const i32 kind = v->mi_PendingEvent;
  OBJ_tdst_GameObject* hero = MOD_Object(R().hero);
  if (kind == 8) {
    // Also reached when the event failed before its slow motion began; time is then normally at 1
    // already and the call only opens the gate.
    CAM_Main_UnlockTimeFactor(camera);
    if (hero) Tarvek_SetControlEnabled(hero, 1);
    Flash(camera);
    Restore(camera, v);
    v->mi_FreeReset = 1;
  } else if (kind == 1 || kind == 2 || kind == 7 || kind == 9) {
    AI_EvalFunc_GFXSetScreenEffect_C(kShotEffect, 0, 0, 0.0f);
    Restore(camera, v);
    if (hero) Tarvek_ResetViewFrame(hero);
  } else if (kind >= 3 && kind <= 6) {
    // No pose is restored for these kinds because their start did not move the camera.
    CAM_Main_UnlockTimeFactor(camera);
  }
}

void CAM_Main_EventRayTest(OBJ_tdst_GameObject* camera, i32* out, i32 slot, const MATH_tdst_Vector* start,
                           const MATH_tdst_Vector* end) {
  const V from = *start;
  // Callers give two end points, while the ray test wants a start and a direction whose length is
  // the distance.
  const V dir = Sub(*end, from);
  *out = 0;
  CAM_Main_CachedRayTest(camera, out, slot, &from, &dir, -1, 0, 0, kEventRayFilter);
}

// Places the camera for the companion's event, both at the start and again on each run. The result
// is 0, with the camera untouched, when no place is free.
void CAM_Main_FrameCompanionEvent(OBJ_tdst_GameObject* camera, i32* out) {
  *out = 0;
  MOD_ProcFrame frame(camera);
  CAM_Main_tdst_Vars* v = CAM_Main_Vars(frame.Instance());
  if (!v) return;
  const V focus = v->mv_EventVectorB;
  V at = kNull;
  float fov = 1.4f;
  if (v->mi_EventVariant == 0) {
    // Tried in order, the four corners first and straight overhead last. With the focus at (5, 5,
    // 0) the first try is (3, 3, 3).
    static constexpr V kAround[5] = {{-2, -2, 3}, {2, -2, 3}, {-2, 2, 3}, {2, 2, 3}, {0, 0, 3}};
    bool found = false;
    for (const V& offset : kAround) {
      const V p = Add(focus, offset);
      i32 blocked = 0;
      CAM_Main_EventRayTest(camera, &blocked, -1, &focus, &p);
      if (!blocked) {
        at = p;
        found = true;
        break;
      }
    }
    if (!found) return;
  } else {
    // This variant takes its place from the event's direction without a ray test, so it is not
    // refused for being blocked.
    at = Add(focus, Scale(v->mv_EventVectorA, 1.5f));
    fov = 1.1f;
  }
  // The direction is taken before the lift, so the camera rises by 1.5 but keeps looking parallel
  // to the line towards the focus, passing above it.
  const V looking = Sub(focus, at);
  if (v->mi_EventVariant != 0) at.z += 1.5f;
  Place(camera, at);
  Look(camera, looking);
  SetFov(fov);
  *out = 1;
}

void CAM_Main_ViewHeroFromFront(OBJ_tdst_GameObject* camera, i32* out) {
  *out = 0;
  MOD_ProcFrame frame(camera);
  CAM_Main_tdst_Vars* v = CAM_Main_Vars(frame.Instance());
  if (!v) return;
  // Stands 1.75 along the hero's sight and 1 above his point. The aim at 0.9 further down makes
  // the view tip slightly downwards when his sight is level.
  const V p = Add(Add(v->mv_HeroPoint, Scale(v->mv_HeroSight, 1.75f)), V{0.0f, 0.0f, 1.0f});
  const V from = Add(v->mv_HeroPoint, V{0.0f, 0.0f, 1.0f});
  i32 blocked = 0;
  CAM_Main_EventRayTest(camera, &blocked, -1, &from, &p);
  // Returns before anything is placed, so a blocked view leaves the camera as it was and the
  // caller sees 0.
  if (blocked) return;
  Place(camera, p);
  Look(camera, Sub(Add(v->mv_HeroPoint, V{0.0f, 0.0f, 0.9f}), p));
  SetFov(1.4f);
  *out = 1;
}
