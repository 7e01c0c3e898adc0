// The camera's choice among the zones that hold its actor: the candidate
// zones, the zone history, the current zone, the entry into a zone, and the
// behaviour of the current zone's type.
#include <cmath>
#include <cstddef>
#include <initializer_list>

#include "ai/interp/ai_exec.h"
#include "ai/library/ai_cam.h"
#include "ai/library/ai_col.h"
#include "ai/library/ai_control.h"
#include "ai/library/ai_obj.h"
#include "ai/library/ai_time.h"
#include "models/runtime/call_log.h"
#include "models/camera/camera/camera.h"
#include "models/camera/camera_manager/camera_manager.h"
#include "models/camera/camera_zone/camera_zone.h"
#include "models/hero/tarvek/tarvek.h"

namespace {

constexpr u32 kHeroKey = 0xcc000431u;
constexpr u32 kHeroStateAt = 1204;
constexpr i32 kHeroState1092 = 1092;

// Looks objects and functions up by key only when the stamp asks for it, so routines can fetch
// these on each run at little cost. The hero and the manager are kept as words, which the routines
// turn into pointers with MOD_Object or pass to MOD_ReadOtherVar.
struct Refs {
  MOD_tdst_ProcStamp stamp;
  u32 hero = 0, manager = 0;
  AI_tdst_Function *cutToZone = nullptr, *zoneArbitration = nullptr, *zoneReference = nullptr,
                   *freeCamera = nullptr, *zoneStandard = nullptr;
  void Resolve() {
    if (!stamp.MustResolve()) return;
    hero = MOD_ResolveObject(kHeroKey);
    manager = MOD_ResolveObject(CAM_C_ManagerKey);
    cutToZone = MOD_ResolveFunction(CAM_C_KeyCutToZone);
    zoneArbitration = MOD_ResolveFunction(CAM_C_KeyZoneArbitration);
    zoneReference = MOD_ResolveFunction(CAM_C_KeyZoneReference);
    freeCamera = MOD_ResolveFunction(CAM_C_KeyFreeCamera);
    zoneStandard = MOD_ResolveFunction(CAM_C_KeyZoneStandard);
  }
};

// One static instance serves all cameras. Going through here rather than keeping a copy is what
// gives the stamp its chance to refresh the entries.
Refs& R() {
  static Refs s_refs;
  s_refs.Resolve();
  return s_refs;
}

u32 W(const void* p) { return plat::PtrToWord(p); }

// 1 when the zone holds the actor, 0 when not, -1 for a detection kind
// other than 0 (bounding volumes) and 1 (detection zones 2).
i32 Holds(OBJ_tdst_GameObject* zone, OBJ_tdst_GameObject* actor) {
  i32 kind = -1;
  // A failed read gives -1 as well, so callers must tell "does not hold" from "cannot tell": the
  // pruning drops a zone only on 0, while the choice and the arbitration accept only 1.
  if (!MOD_ReadOtherVar(W(zone), offsetof(CAM_Zone_tdst_Vars, mi_DetectionKind), &kind, 4)) return -1;
  if (kind == 0) return AI_EvalFunc_COLBVIntersect_C(actor, zone) ? 1 : 0;
  if (kind == 1) return AI_EvalFunc_COLZDEIntersect_C(actor, zone, 2, 2) ? 1 : 0;
  return -1;
}

i32 PriorityOf(OBJ_tdst_GameObject* zone) {
  i32 p = 0;
  CAM_Zone_GetPriority(zone, &p);
  return p;
}

i32 TypeOf(OBJ_tdst_GameObject* zone) {
  i32 t = 0;
  CAM_Zone_GetZoneType(zone, &t);
  return t;
}

// Reads one field of another object by its byte offset. T must have the size of that field, and
// the result of the read is not checked: value starts at zero, so a read that writes nothing
// yields 0.
template <class T>
T ZoneVar(OBJ_tdst_GameObject* zone, u32 at) {
  T value{};
  MOD_ReadOtherVar(W(zone), at, &value, sizeof(T));
  return value;
}

}  // namespace

// Puts a zone into the first free candidate slot and sets out to 1 only then. A zone that is
// current, already listed or without a free slot leaves out at 0 and the slots unchanged.
void CAM_Main_AddActiveZone(OBJ_tdst_GameObject* camera, i32* out, OBJ_tdst_GameObject* zone) {
  MOD_LogCall("CAM_Main_AddActiveZone %u %u", W(camera), W(zone));
  MOD_ProcFrame frame(camera);
  CAM_Main_tdst_Vars* v = CAM_Main_Vars(frame.Instance());
  *out = 0;
  OBJ_tdst_GameObject* z = MOD_Object(W(zone));
  if (!v || z == v->mo_CurrentZone.Get()) return;
  // This keeps the slots free of duplicates. It also stops a null zone, which compares equal to
  // the first empty slot.
  for (i32 i = 0; i < CAM_C_NbActiveZones; ++i)
    if (v->mo_ActiveZones[i].Get() == z) return;
  for (i32 i = 0; i < CAM_C_NbActiveZones; ++i) {
    // A slot is free when Get gives null, whatever word is still stored in it.
    if (v->mo_ActiveZones[i].Get()) continue;
    v->mo_ActiveZones[i].Set(zone);
    v->mi_ActiveZonesChanged = 1;
    *out = 1;
    return;
  }
}

// Appends to a list kept oldest first, so the highest filled index is the newest entry; the search
// from history depends on that order. A zone may appear more than once.
void CAM_Main_PushZoneHistory(OBJ_tdst_GameObject* camera, OBJ_tdst_GameObject* zone) {
  MOD_ProcFrame frame(camera);
  CAM_Main_tdst_Vars* v = CAM_Main_Vars(frame.Instance());
  if (!v || !MOD_Object(W(zone))) return;
  for (i32 i = 0; i < CAM_C_NbZoneHistory; ++i) {
    // Occupancy goes by the raw word, not by Get, so an entry keeps its place in the order even if
    // it no longer yields an object.
    if (v->mo_ZoneHistory[i].ul_Word) continue;
    v->mo_ZoneHistory[i].Set(zone);
    return;
  }
  // With all slots filled, the oldest entry falls out: in a list of three, A B C followed by D
  // becomes B C D.
  for (i32 i = 0; i + 1 < CAM_C_NbZoneHistory; ++i) v->mo_ZoneHistory[i] = v->mo_ZoneHistory[i + 1];
  v->mo_ZoneHistory[CAM_C_NbZoneHistory - 1].Set(zone);
}

// Sets the current zone and records it in the history. A null zone clears the current zone but
// leaves no history entry, since the push refuses it.
void CAM_Main_SetCurrentZone(OBJ_tdst_GameObject* camera, OBJ_tdst_GameObject* zone) {
  MOD_LogCall("CAM_Main_SetCurrentZone %u %u", W(camera), W(zone));
  {
    // The inner block ends this frame before the push opens its own on the same camera.
    MOD_ProcFrame frame(camera);
    CAM_Main_tdst_Vars* v = CAM_Main_Vars(frame.Instance());
    if (!v) return;
    v->mo_CurrentZone.Set(zone);
  }
  CAM_Main_PushZoneHistory(camera, zone);
}

// Combines a state read from the hero object with the action stored in the camera. Both action
// ranges include their ends: 255 and 261 count, 256 to 260 do not. Without camera variables the
// action is 0, which lies outside both ranges, so out is 0.
void CAM_Main_IsHeroInState1092Action(OBJ_tdst_GameObject* camera, i32* out) {
  const u32 hero = R().hero;
  MOD_ProcFrame frame(camera);
  const CAM_Main_tdst_Vars* v = CAM_Main_Vars(frame.Instance());
  i32 state = 0;
  MOD_ReadOtherVar(hero, kHeroStateAt, &state, 4);
  const i32 a = v ? v->mi_HeroAction : 0;
  *out = state == kHeroState1092 && ((a >= 253 && a <= 255) || (a >= 261 && a <= 267)) ? 1 : 0;
}

void CAM_Main_PruneActiveZones(OBJ_tdst_GameObject* camera) {
  MOD_ProcFrame frame(camera);
  CAM_Main_tdst_Vars* v = CAM_Main_Vars(frame.Instance());
  if (!v) return;
  OBJ_tdst_GameObject* actor = v->mo_TrackedActor.Get();
  for (i32 i = 0; i < CAM_C_NbActiveZones; ++i) {
    OBJ_tdst_GameObject* zone = v->mo_ActiveZones[i].Get();
    // Only a definite 0 empties the slot. A zone whose detection kind is unknown gives -1 and
    // stays a candidate.
    if (zone && Holds(zone, actor) == 0) v->mo_ActiveZones[i].ul_Word = 0;
  }
}

// Tries three sources in turn: the candidate seen most recently in the history, the newest free
// camera zone in the history, and the manager's first free camera zone. Without camera variables
// it returns null before reaching the manager.
void CAM_Main_FindZoneFromHistory(OBJ_tdst_GameObject* camera, OBJ_tdst_GameObject** out) {
  OBJ_tdst_GameObject* manager = MOD_Object(R().manager);
  *out = nullptr;
  {
    MOD_ProcFrame frame(camera);
    CAM_Main_tdst_Vars* v = CAM_Main_Vars(frame.Instance());
    if (!v) return;
    i32 best = -1;
    for (i32 i = 0; i < CAM_C_NbActiveZones; ++i) {
      OBJ_tdst_GameObject* zone = v->mo_ActiveZones[i].Get();
      if (!zone) continue;
      // Searching from the newest end finds each candidate's latest visit, and the break ignores
      // older ones. With history A B A C and candidates B and A, B scores 1 and A scores 2, so A
      // wins.
      for (i32 h = CAM_C_NbZoneHistory - 1; h >= 0; --h) {
        if (v->mo_ZoneHistory[h].Get() != zone) continue;
        if (h > best) {
          best = h;
          *out = zone;
        }
        break;
      }
    }
    if (*out) return;
    for (i32 h = CAM_C_NbZoneHistory - 1; h >= 0; --h) {
      OBJ_tdst_GameObject* zone = v->mo_ZoneHistory[h].Get();
      if (zone && TypeOf(zone) == CAM_C_ZoneFreeCamera) {
        *out = zone;
        return;
      }
    }
  }
  // The frame on the camera has ended by now, so the manager is asked outside it.
  CAM_Manager_GetFirstFreecamZone(manager, out);
}

// Picks the candidate with the highest priority, unless the history is in use and names a zone, in
// which case priorities do not count. It also empties slots on the way, so it is not a pure query.
void CAM_Main_ChooseBestZone(OBJ_tdst_GameObject* camera, OBJ_tdst_GameObject** out) {
  MOD_ProcFrame frame(camera);
  CAM_Main_tdst_Vars* v = CAM_Main_Vars(frame.Instance());
  *out = nullptr;
  if (!v) return;
  if (v->mi_UseZoneHistory) {
    CAM_Main_FindZoneFromHistory(camera, out);
    if (*out) return;
  }
  OBJ_tdst_GameObject* actor = v->mo_TrackedActor.Get();
  // Starting at -1 lets a zone of priority 0 win, while a priority of -1 or less is not chosen.
  // The strict comparison below gives ties to the lower slot: priorities 2, 5, 5 pick the second.
  i32 best = -1;
  for (i32 i = 0; i < CAM_C_NbActiveZones; ++i) {
    OBJ_tdst_GameObject* zone = v->mo_ActiveZones[i].Get();
    if (!zone) continue;
    // In history mode candidates are neither tested against the actor nor dropped. Otherwise only
    // a result of 1 keeps the slot, so an unknown detection kind loses it here, unlike in the
    // pruning.
    if (!v->mi_UseZoneHistory && Holds(zone, actor) != 1) {
      v->mo_ActiveZones[i].ul_Word = 0;
      continue;
    }
    const i32 p = PriorityOf(zone);
    if (p > best) {
      best = p;
      *out = zone;
    }
  }
  if (!*out) v->mi_ActiveZonesChanged = 0;
}

// Returns the first candidate in slot order above the given priority, not the highest one: with
// priority 1 and slots of 3 and 7, it returns the 3. Equal priority does not qualify, and whether
// the zone still holds the actor is not tested.
void CAM_Main_FindHigherPriorityZone(OBJ_tdst_GameObject* camera, OBJ_tdst_GameObject** out, i32 priority) {
  MOD_ProcFrame frame(camera);
  CAM_Main_tdst_Vars* v = CAM_Main_Vars(frame.Instance());
  *out = nullptr;
  for (i32 i = 0; v && i < CAM_C_NbActiveZones; ++i) {
    OBJ_tdst_GameObject* zone = v->mo_ActiveZones[i].Get();
    if (zone && PriorityOf(zone) > priority) {
      *out = zone;
      return;
    }
  }
}

// Either cuts to the zone at once or leaves the decision to the arbitration on track 2. The cut
// needs a valid zone to leave; without one, force has no effect. Track 3 is stopped in both cases.
void CAM_Main_EnterZone(OBJ_tdst_GameObject* camera, OBJ_tdst_GameObject* zone, OBJ_tdst_GameObject* from, i32 force) {
  MOD_LogCall("CAM_Main_EnterZone %u %u %u %d", W(camera), W(zone), W(from), force);
  Refs& r = R();
  OBJ_tdst_GameObject* manager = MOD_Object(r.manager);
  MOD_ProcFrame frame(camera);
  CAM_Main_tdst_Vars* v = CAM_Main_Vars(frame.Instance());
  if (!v) return;
  i32 relation = -1;
  if (MOD_Object(W(from))) CAM_Zone_GetRelationType(from, &relation, zone);
  if (MOD_Object(W(from)) && (relation == CAM_C_RelationCut || force)) {
    // The current zone, the zone left and the pending flag must be in place before the cut runs on
    // track 2, because CAM_Main_CutToZone takes its data from them and not from arguments.
    CAM_Main_SetCurrentZone(camera, zone);
    v->mo_LeftZone.Set(from);
    CAM_Manager_fn_SetSelectedZone(manager, zone);
    v->mi_CutPending = 1;
    AI_EvalFunc_AITrackChange_C(2, r.cutToZone);
  } else {
    AI_EvalFunc_AITrackChange_C(2, r.zoneArbitration);
  }
  AI_EvalFunc_AITrackStop_C(3);
}

// Answers 1 only when both zones exist and their trajectory fields match exactly, with no
// tolerance. StartEntryBlend uses it to leave out a blend between zones of one type.
void CAM_Main_SameTrajectoryAsPrevious(OBJ_tdst_GameObject* camera, i32* out) {
  OBJ_tdst_GameObject *current = nullptr, *previous = nullptr;
  {
    MOD_ProcFrame frame(camera);
    const CAM_Main_tdst_Vars* v = CAM_Main_Vars(frame.Instance());
    if (v) current = v->mo_CurrentZone.Get(), previous = v->mo_PreviousZone.Get();
  }
  *out = 0;
  if (!current || !previous) return;
  using Z = CAM_Zone_tdst_Vars;
  for (u32 at : {offsetof(Z, mf_TrajMax), offsetof(Z, mf_TrajMin), offsetof(Z, mf_ZShiftExponent),
                 offsetof(Z, mf_ZShiftOffset), offsetof(Z, mf_UseStartTrajDistance), offsetof(Z, mf_TrajParamA),
                 offsetof(Z, mf_TrajParamB)})
    if (ZoneVar<float>(current, at) != ZoneVar<float>(previous, at)) return;
  // The start angle counts only when the start distance is in use and mf_TrajParamB is zero. The
  // loop has already shown both fields equal in the two zones, so reading them from the current
  // one is enough.
  if (ZoneVar<float>(current, offsetof(Z, mf_UseStartTrajDistance)) != 0.0f &&
      ZoneVar<float>(current, offsetof(Z, mf_TrajParamB)) == 0.0f &&
      ZoneVar<float>(current, offsetof(Z, mf_StartAngle)) != ZoneVar<float>(previous, offsetof(Z, mf_StartAngle)))
    return;
  *out = 1;
}

// Maps the current zone's type to a behaviour, with the standard one for every type other than
// reference and free camera. Without a tracked actor the result is null, and callers here pass it
// on to the track unchecked.
void CAM_Main_SelectBehaviour(OBJ_tdst_GameObject* camera, AI_tdst_Function** out) {
  Refs& r = R();
  MOD_ProcFrame frame(camera);
  const CAM_Main_tdst_Vars* v = CAM_Main_Vars(frame.Instance());
  *out = nullptr;
  if (!v || !v->mo_TrackedActor.Get()) return;
  const i32 type = TypeOf(v->mo_CurrentZone.Get());
  *out = type == CAM_C_ZoneReference ? r.zoneReference : type == CAM_C_ZoneFreeCamera ? r.freeCamera : r.zoneStandard;
}

int CAM_Main_ScriptedHold() {
  OBJ_tdst_GameObject* camera = AI_gpst_CurrentGameObject;
  if (CAM_Main_tdst_Vars* v = CAM_Main_Vars(AI_gpst_CurrentInstance)) {
    v->mv_ViewDirection = MATH_tdst_Vector{0.0f, 0.0f, 0.0f};
    // The arbitration runs its entry step only while this flag is set, so clearing it holds that
    // step back until another switch sets it.
    v->mi_ZoneChanged = 0;
  }
  CAM_Main_ApplyMode(camera, 2);
  return MOD_C_Done;
}

// ---------------------------------------------------------------------------
// The cut and the arbitration.

namespace {

constexpr float kCutDisplayFloat = 0.13964f;
constexpr i32 kManagerScripted = 4;
constexpr i32 kViewLook = 1, kViewAlternative = 2;

i32 ManagerVar(u32 manager, u32 at) {
  i32 value = 0;
  MOD_ReadOtherVar(manager, at, &value, 4);
  return value;
}

// Returns the zero vector when the length is zero, NaN or infinite, so callers can test for "no
// direction" instead of dividing by a bad length. For example (3, 0, 4) has length 5 and gives
// (0.6, 0, 0.8).
MATH_tdst_Vector Normalised(MATH_tdst_Vector d) {
  const float n = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
  if (!(n > 0.0f) || !std::isfinite(n)) return MATH_tdst_Vector{0.0f, 0.0f, 0.0f};
  return MATH_tdst_Vector{d.x / n, d.y / n, d.z / n};
}

// Has a stamp of its own, so it is refreshed independently of Refs.
struct ArbitrationRefs {
  MOD_tdst_ProcStamp stamp;
  AI_tdst_Function *shot = nullptr, *fixedView = nullptr, *scriptedHold = nullptr;
  void Resolve() {
    if (!stamp.MustResolve()) return;
    shot = MOD_ResolveFunction(CAM_C_KeyShot);
    fixedView = MOD_ResolveFunction(CAM_C_KeyFixedView);
    scriptedHold = MOD_ResolveFunction(CAM_C_KeyScriptedHold);
  }
};

ArbitrationRefs& AR() {
  static ArbitrationRefs s_refs;
  s_refs.Resolve();
  return s_refs;
}

// The arbitration's own track ends, unless the routine already gave that
// track another behaviour (the arbitration also runs on track 2, whose new
// behaviour must stay).
void EndOwnTrack(AI_tdst_Function* arbitration) {
  if (AI_EvalFunc_AITrackIs_C(AI_gi_CurrentTrack, arbitration)) AI_EvalFunc_AITrackCurEnd_C();
}

// Puts the behaviour of the current zone on track 2. The current zone must therefore be set before
// the call.
void SwitchToBehaviour(OBJ_tdst_GameObject* camera) {
  AI_tdst_Function* next = nullptr;
  CAM_Main_SelectBehaviour(camera, &next);
  AI_EvalFunc_AITrackChange_C(2, next);
}

// Tests the raw words, so a slot whose object can no longer be had still counts as a candidate.
bool AnyCandidate(CAM_Main_tdst_Vars* v) {
  for (i32 i = 0; i < CAM_C_NbActiveZones; ++i)
    if (v->mo_ActiveZones[i].ul_Word) return true;
  return false;
}

// The blend of a zone entry by relation 3.
void StartEntryBlend(OBJ_tdst_GameObject* camera, CAM_Main_tdst_Vars* v, bool hadZone) {
  OBJ_tdst_GameObject* zone = v->mo_CurrentZone.Get();
  OBJ_tdst_GameObject* previous = v->mo_PreviousZone.Get();
  const i32 type = TypeOf(zone), previousType = previous ? TypeOf(previous) : 0;
  using Z = CAM_Zone_tdst_Vars;
  // The lock is set when a free camera zone is entered from another type, and from a free camera
  // zone only if the entered one uses the start distance. The very first zone entered does not set
  // it.
  if (hadZone) {
    if (type == CAM_C_ZoneFreeCamera && previousType != CAM_C_ZoneFreeCamera)
      v->mi_FreeOrientLocked = 1;
    else if (type == CAM_C_ZoneFreeCamera && ZoneVar<float>(zone, offsetof(Z, mf_UseStartTrajDistance)) != 0.0f)
      v->mi_FreeOrientLocked = 1;
  }
  if (!previous) return;
  const float start = ZoneVar<float>(zone, offsetof(Z, mf_EnterBlendStart));
  // Between two standard zones the blend starts at 0 whatever the entered zone says. Other pairs
  // use its mf_EnterBlendStart, and two zones of one other type with the same trajectory start no
  // blend at all.
  if (type == CAM_C_ZoneStandard && previousType == CAM_C_ZoneStandard) {
    CAM_Main_StartBlend(camera, 0.0f);
  } else if (type == previousType) {
    i32 same = 0;
    CAM_Main_SameTrajectoryAsPrevious(camera, &same);
    if (!same) CAM_Main_StartBlend(camera, start);
  } else {
    CAM_Main_StartBlend(camera, start);
  }
}

}  // namespace

// Places the camera at the current zone's waypoint, turns it to the zone's target, sets the field
// of view and then hands its own track to the zone's behaviour.
int CAM_Main_CutToZone() {
  OBJ_tdst_GameObject* camera = AI_gpst_CurrentGameObject;
  Refs& r = R();
  CAM_Main_tdst_Vars* v = CAM_Main_Vars(AI_gpst_CurrentInstance);
  // Leaving here touches nothing, so a pending cut stays pending for a later run.
  if (!v || ManagerVar(r.manager, offsetof(CAM_Manager_tdst_Vars, mi_RequestedState)) == kManagerScripted)
    return MOD_C_Done;
  // The flag makes this a one-time step per entry through CAM_Main_EnterZone. The zone left, not
  // the one entered, decides the display value, and 0 is written when it asks for no effect.
  if (v->mi_CutPending) {
    OBJ_tdst_GameObject* left = v->mo_LeftZone.Get();
    const bool effect = left && ZoneVar<i32>(left, offsetof(CAM_Zone_tdst_Vars, mi_CutDisplayEffect)) != 0;
    CAM_Main_SetDisplayFloat(camera, effect ? kCutDisplayFloat : 0.0f);
    v->mi_CutPending = 0;
  }
  OBJ_tdst_GameObject* zone = v->mo_CurrentZone.Get();
  MATH_tdst_Vector at{0.0f, 0.0f, 0.0f}, target{0.0f, 0.0f, 0.0f};
  CAM_Zone_GetWaypointPosition(zone, &at);
  CAM_Main_SetPosition(camera, &at);
  CAM_Main_ResetRayCache(camera);
  const MATH_tdst_Vector null{0.0f, 0.0f, 0.0f};
  v->mv_CutOffsetA = v->mv_CutOffsetB = v->mv_MoveSinceCut = null;
  v->mv_CutPosition = at;
  CAM_Zone_GetLookAtTarget(zone, &target);
  const MATH_tdst_Vector look = Normalised({target.x - at.x, target.y - at.y, target.z - at.z});
  // When waypoint and target coincide, the look vector is zero; the camera then keeps its
  // orientation and stored view direction.
  if (look.x != 0.0f || look.y != 0.0f || look.z != 0.0f) {
    const MATH_tdst_Vector up{0.0f, 0.0f, 1.0f};
    AI_EvalFunc_OBJOrientBySight_C(camera, &look, &up);
    v->mv_ViewDirection = look;
  }
  float fov = 0.0f;
  CAM_Zone_GetFieldOfViewBase(zone, &fov);
  if (std::isfinite(fov)) AI_EvalFunc_CAMSetFieldOfView_C(0, fov);
  Tarvek_ResetViewFrame(MOD_Object(r.hero));
  v->mi_FreeReset = 1;
  AI_tdst_Function* next = nullptr;
  CAM_Main_SelectBehaviour(camera, &next);
  // This changes the track the routine itself runs on, so the result has to go back to the caller
  // when MOD_PassOn accepts it.
  const u32 result = AI_EvalFunc_AITrackCurChangeNow_C(next);
  return MOD_PassOn(result) ? static_cast<int>(result) : MOD_C_Done;
}

// Decides on each run whether the camera stays in its zone or switches, then starts the entry that
// the relation between the zones calls for. The steps build on each other: the relation is read
// before the zones are swapped, and the entry reads the swapped zones.
int CAM_Main_ZoneArbitration() {
  OBJ_tdst_GameObject* camera = AI_gpst_CurrentGameObject;
  Refs& r = R();
  ArbitrationRefs& a = AR();
  OBJ_tdst_GameObject* manager = MOD_Object(r.manager);
  CAM_Main_tdst_Vars* v = CAM_Main_Vars(AI_gpst_CurrentInstance);
  if (!v) return MOD_C_Done;
  OBJ_tdst_GameObject* actor = v->mo_TrackedActor.Get();
  // 1. Without an actor, or while the manager holds the camera, nothing.
  if (!actor) return MOD_C_Done;
  // A request for the history overrides this check, so the arbitration goes on even though the
  // manager has a zone entered.
  if (!v->mi_UseZoneHistory && ManagerVar(r.manager, offsetof(CAM_Manager_tdst_Vars, mi_ZoneEntered)) != 0) {
    EndOwnTrack(r.zoneArbitration);
    return MOD_C_Done;
  }
  if (ManagerVar(r.manager, offsetof(CAM_Manager_tdst_Vars, mi_RequestedState)) == kManagerScripted)
    return MOD_C_Done;
  // 2. The candidate.
  OBJ_tdst_GameObject* h = v->mo_CurrentZone.Get();
  OBJ_tdst_GameObject* m = nullptr;
  const bool hadZone = h != nullptr;
  // A current zone that holds the actor gives way only to a higher priority. If it does not, or
  // its detection kind is unknown, all candidates compete.
  if (h && Holds(h, actor) == 1) {
    CAM_Main_FindHigherPriorityZone(camera, &m, PriorityOf(h));
    if (!m) {
      // The arbitration may be occupying track 2 in place of the zone's behaviour, so with nothing
      // to switch to, that behaviour is put back. In the two special view modes the track is left
      // alone.
      if (AI_EvalFunc_AITrackIs_C(2, r.zoneArbitration) && v->mi_ViewMode != kViewLook &&
          v->mi_ViewMode != kViewAlternative) {
        SwitchToBehaviour(camera);
        EndOwnTrack(r.zoneArbitration);
      }
      return MOD_C_Done;
    }
  } else {
    CAM_Main_ChooseBestZone(camera, &m);
  }
  // 3. None: back to the previous zone when the history asks for it.
  if (!m) {
    // Without the history the camera stays in its current zone, even though that zone no longer
    // holds the actor.
    if (!v->mi_UseZoneHistory) return MOD_C_Done;
    m = v->mo_PreviousZone.Get();
    if (!m) CAM_Report("No previous zone to go back to");
    CAM_Main_SetCurrentZone(camera, m);
  }
  // 4. The relation between the zones.
  i32 relation = -1;
  // With no current zone the candidate is asked for its relation to itself. If there is no
  // candidate either, relation stays -1 and can only reach the default case below.
  if (m) CAM_Zone_GetRelationType(h ? h : m, &relation, m);
  // 5. Back to the previous zone: only when it holds the actor, after the
  // current zone's least stay.
  if (m && m == v->mo_PreviousZone.Get() && !v->mi_UseZoneHistory) {
    // A previous zone that lost the actor is the candidate dropped here, not
    // the current zone: the current zone is as a rule no candidate (the add
    // refuses it, the entry drops it), and a previous zone left in its slot
    // would be found first by the priority search on every frame, hiding a
    // later candidate of higher priority that holds the actor. The manager
    // offers the zone again once it holds the actor.
    if (Holds(m, actor) != 1) {
      CAM_Main_RemoveObject(camera, m, 0);
      return MOD_C_Done;
    }
    if (h) {
      float stay = 0.0f;
      CAM_Zone_GetMinStayTime(h, &stay);
      // Entered at 10.0 with a least stay of 2.0, the zone is kept at 11.5 (1.5 is less than 2.0)
      // and may be left from 12.0 on. The candidate keeps its slot, so a later run can try again.
      if (AI_EvalFunc_TIMEGet_C() - v->mf_ZoneEnterTime < stay) return MOD_C_Done;
    }
  }
  // 6. The switch, unless the hero holds the camera by his action.
  i32 held = 0;
  CAM_Main_IsHeroInState1092Action(camera, &held);
  // The hero's action blocks a switch only when there is a zone to stay in; a camera without one
  // still takes its first zone.
  if (!(held && h)) {
    // The old zone is stored from h, which was read before any change. The shared view test and
    // the entry blend below both rely on this pair being up to date.
    v->mo_PreviousZone.Set(h);
    CAM_Main_SetCurrentZone(camera, m);
    OBJ_tdst_GameObject* previous = v->mo_PreviousZone.Get();
    // The alternative view goes on only when both zones name one alternative
    // zone; two zones without one are not one view.
    const u32 alternative = offsetof(CAM_Zone_tdst_Vars, mo_AlternativeZone);
    OBJ_tdst_GameObject* sharedView = previous ? MOD_Object(ZoneVar<u32>(previous, alternative)) : nullptr;
    if (sharedView && v->mi_ViewMode == kViewAlternative && sharedView == MOD_Object(ZoneVar<u32>(m, alternative))) {
      if (AI_EvalFunc_AITrackIs_C(2, a.shot)) {
        v->mf_PoseBlend = 1.0f;
        i32 done = 0;
        CAM_Main_BlendPose(camera, &done, 2.0f);
      }
      // On this path mi_ZoneChanged is not set, so unless it was set already, the entry step is
      // skipped and the fixed view is not replaced by the zone's behaviour.
      AI_EvalFunc_AITrackChange_C(2, a.fixedView);
    } else {
      v->mi_ZoneChanged = 1;
    }
    // This time is the base from which the least stay is measured at a later return to the
    // previous zone.
    v->mf_ZoneEnterTime = v->mf_MoveStartTime = AI_EvalFunc_TIMEGet_C();
    v->mf_BlendStartTime = 0.0f;
    // 7. The zone entered is no candidate any more.
    CAM_Main_RemoveObject(camera, v->mo_CurrentZone.Get(), 0);
    if (!AnyCandidate(v)) {
      v->mi_ActiveZonesChanged = 0;
      EndOwnTrack(r.zoneArbitration);
    }
    // The priority search does not test its candidates against the actor, so those that no longer
    // hold it are cleared out here after the switch.
    CAM_Main_PruneActiveZones(camera);
  }
  // 8. The history was asked once; the zone's linked objects are no
  // candidates.
  OBJ_tdst_GameObject* current = v->mo_CurrentZone.Get();
  if (v->mi_UseZoneHistory) {
    // The runs that return earlier leave the request set, so it waits until a run gets this far.
    // The switch itself is not required: a hero holding the camera uses it up too.
    v->mi_UseZoneHistory = 0;
    for (i32 i = 0; i < CAM_C_NbActiveZones; ++i) {
      i32 linked = 0;
      CAM_Zone_HasLinkedObject(current, &linked, v->mo_ActiveZones[i].Get());
      if (linked && v->mo_ActiveZones[i].ul_Word) v->mo_ActiveZones[i].ul_Word = 0;
    }
  }
  // 9. The entry by the relation.
  if (!v->mi_ZoneChanged || !current) return MOD_C_Done;
  CAM_Main_ResetRayCache(camera);
  CAM_Manager_fn_SetSelectedZone(manager, current);
  switch (relation) {
    // Unlike CAM_Main_EnterZone, this branch does not set mi_CutPending, so the cut it starts
    // leaves the display value alone unless an earlier entry is still pending.
    case CAM_C_RelationCut:
      CAM_Main_ResetBlend(camera);
      AI_EvalFunc_AITrackChange_C(2, r.cutToZone);
      AI_EvalFunc_AITrackStop_C(3);
      break;
    case CAM_C_RelationScripted: {
      // The path belongs to the zone being left, which by now is the previous zone. Without one,
      // the manager is given a null path.
      OBJ_tdst_GameObject* previous = v->mo_PreviousZone.Get();
      OBJ_tdst_GameObject* path =
          previous ? MOD_Object(ZoneVar<u32>(previous, offsetof(CAM_Zone_tdst_Vars, mo_ScriptedPath))) : nullptr;
      CAM_Manager_StartScriptedCamera(manager, path);
      CAM_Main_ResetBlend(camera);
      AI_EvalFunc_AITrackChange_C(2, a.scriptedHold);
      AI_EvalFunc_AITrackStop_C(3);
      break;
    }
    case CAM_C_RelationBlend:
      // The blend is prepared first, while track 2 still has its old behaviour; the switch then
      // installs the one for the new zone.
      StartEntryBlend(camera, v, hadZone);
      SwitchToBehaviour(camera);
      AI_EvalFunc_AITrackStop_C(3);
      break;
    // An unset relation of -1 ends here too. The zone has been switched and the blend reset, but
    // the behaviours on tracks 2 and 3 are left as they are.
    default:
      CAM_Main_ResetBlend(camera);
      CAM_Report("Unknown relation between the zones");
      break;
  }
  return MOD_C_Done;
}
