// The camera's choice among the zones that hold its actor: the candidate
// zones, the zone history, the current zone, the entry into a zone, and the
// behaviour of the current zone's type.
#include <cstddef>
#include <initializer_list>

#include "ai/library/ai_col.h"
#include "ai/library/ai_control.h"
#include "models/call_log.h"
#include "models/camera/camera.h"
#include "models/camera_manager/camera_manager.h"
#include "models/camera_zone/camera_zone.h"

namespace {

// Keeps the camera's table of active zones and its zone history, and picks from them the zone that
// drives the camera. Zones enter the table through the add call and leave it when they no longer
// hold the tracked actor; the choice then goes by history or by priority. Entering a zone either
// cuts to it at once, which also records it as current and in the history, or leaves the change to
// the arbitration function on track 2. The type of the current zone finally decides which
// behaviour function is returned.
constexpr u32 kHeroKey = 0xcc000431u;
constexpr u32 kHeroStateAt = 1204;
constexpr i32 kHeroState1092 = 1092;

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

template <class T>
T ZoneVar(OBJ_tdst_GameObject* zone, u32 at) {
  T value{};
  // The caller must name the type that fits the field at this offset: sizeof(T) bytes are read and
  // nothing here checks the match.
  MOD_ReadOtherVar(W(zone), at, &value, sizeof(T));
  return value;
}

}  // namespace

void CAM_Main_AddActiveZone(OBJ_tdst_GameObject* camera, i32* out, OBJ_tdst_GameObject* zone) {
  MOD_LogCall("CAM_Main_AddActiveZone %u %u", W(camera), W(zone));
  MOD_ProcFrame frame(camera);
  CAM_Main_tdst_Vars* v = CAM_Main_Vars(frame.Instance());
  *out = 0;
  OBJ_tdst_GameObject* z = MOD_Object(W(zone));
  if (!v || z == v->mo_CurrentZone.Get()) return;
  // This refuses duplicates, and also a zone that resolves to null, since null matches the first
  // empty slot.
  for (i32 i = 0; i < CAM_C_NbActiveZones; ++i)
    if (v->mo_ActiveZones[i].Get() == z) return;
  // When every slot is taken the zone is not added and out stays 0.
  for (i32 i = 0; i < CAM_C_NbActiveZones; ++i) {
    if (v->mo_ActiveZones[i].Get()) continue;
    v->mo_ActiveZones[i].Set(zone);
    v->mi_ActiveZonesChanged = 1;
    *out = 1;
    return;
  }
}

void CAM_Main_PushZoneHistory(OBJ_tdst_GameObject* camera, OBJ_tdst_GameObject* zone) {
  MOD_ProcFrame frame(camera);
  CAM_Main_tdst_Vars* v = CAM_Main_Vars(frame.Instance());
  if (!v || !MOD_Object(W(zone))) return;
  // The stored word is tested, not the object it resolves to. Duplicates are allowed, so a zone
  // entered twice appears twice.
  for (i32 i = 0; i < CAM_C_NbZoneHistory; ++i) {
    if (v->mo_ZoneHistory[i].ul_Word) continue;
    v->mo_ZoneHistory[i].Set(zone);
    return;
  }
  // In a full history each entry moves down one slot and the oldest is lost: with three slots, A B
  // C followed by D becomes B C D. The newest entry is therefore always last, which the searches
  // from the end rely on.
  for (i32 i = 0; i + 1 < CAM_C_NbZoneHistory; ++i) v->mo_ZoneHistory[i] = v->mo_ZoneHistory[i + 1];
  v->mo_ZoneHistory[CAM_C_NbZoneHistory - 1].Set(zone);
}

void CAM_Main_SetCurrentZone(OBJ_tdst_GameObject* camera, OBJ_tdst_GameObject* zone) {
  MOD_LogCall("CAM_Main_SetCurrentZone %u %u", W(camera), W(zone));
  {
    MOD_ProcFrame frame(camera);
    CAM_Main_tdst_Vars* v = CAM_Main_Vars(frame.Instance());
    if (!v) return;
    v->mo_CurrentZone.Set(zone);
  }
  // The push comes after the current zone is stored; a camera without its variables returns
  // earlier and records neither.
  CAM_Main_PushZoneHistory(camera, zone);
}

void CAM_Main_IsHeroInState1092Action(OBJ_tdst_GameObject* camera, i32* out) {
  const u32 hero = R().hero;
  MOD_ProcFrame frame(camera);
  const CAM_Main_tdst_Vars* v = CAM_Main_Vars(frame.Instance());
  i32 state = 0;
  MOD_ReadOtherVar(hero, kHeroStateAt, &state, 4);
  // The state and the action must both match. The two action ranges leave a gap: 255 and 261
  // count, 256 to 260 do not.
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
    // A slot is emptied on a clear 0 alone. A zone of unknown detection kind answers -1 and stays
    // here, whereas CAM_Main_ChooseBestZone drops it.
    if (zone && Holds(zone, actor) == 0) v->mo_ActiveZones[i].ul_Word = 0;
  }
}

void CAM_Main_FindZoneFromHistory(OBJ_tdst_GameObject* camera, OBJ_tdst_GameObject** out) {
  OBJ_tdst_GameObject* manager = MOD_Object(R().manager);
  *out = nullptr;
  {
    MOD_ProcFrame frame(camera);
    CAM_Main_tdst_Vars* v = CAM_Main_Vars(frame.Instance());
    if (!v) return;
    // Each active zone is ranked by its latest place in the history and the most recent one wins.
    // With the history A B A C and A and B active, A ranks 2 and B ranks 1, so A is chosen.
    i32 best = -1;
    for (i32 i = 0; i < CAM_C_NbActiveZones; ++i) {
      OBJ_tdst_GameObject* zone = v->mo_ActiveZones[i].Get();
      if (!zone) continue;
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
    // No active zone is in the history, so the latest free-camera zone in it is taken, even though
    // the actor may have left it. Failing that, the manager supplies its first free-camera zone.
    for (i32 h = CAM_C_NbZoneHistory - 1; h >= 0; --h) {
      OBJ_tdst_GameObject* zone = v->mo_ZoneHistory[h].Get();
      if (zone && TypeOf(zone) == CAM_C_ZoneFreeCamera) {
        *out = zone;
        return;
      }
    }
  }
  CAM_Manager_GetFirstFreecamZone(manager, out);
}

void CAM_Main_ChooseBestZone(OBJ_tdst_GameObject* camera, OBJ_tdst_GameObject** out) {
  MOD_ProcFrame frame(camera);
  CAM_Main_tdst_Vars* v = CAM_Main_Vars(frame.Instance());
  *out = nullptr;
  if (!v) return;
  // In history mode the zone found there wins whatever its priority; the priority pass below is
  // then just a fallback.
  if (v->mi_UseZoneHistory) {
    CAM_Main_FindZoneFromHistory(camera, out);
    if (*out) return;
  }
  OBJ_tdst_GameObject* actor = v->mo_TrackedActor.Get();
  // Starting at -1 lets a zone of priority 0 win, but a negative priority is never chosen.
  i32 best = -1;
  for (i32 i = 0; i < CAM_C_NbActiveZones; ++i) {
    OBJ_tdst_GameObject* zone = v->mo_ActiveZones[i].Get();
    if (!zone) continue;
    // Outside history mode, anything but a definite 1 empties the slot, including the -1 of an
    // unknown detection kind. In history mode the slots are left as they are.
    if (!v->mi_UseZoneHistory && Holds(zone, actor) != 1) {
      v->mo_ActiveZones[i].ul_Word = 0;
      continue;
    }
    const i32 p = PriorityOf(zone);
    // The strict comparison keeps the earlier slot on a tie: priorities 2, 5, 5 give the second
    // slot.
    if (p > best) {
      best = p;
      *out = zone;
    }
  }
  // The change flag is lowered when no candidate is left; a successful choice leaves it as it was.
  if (!*out) v->mi_ActiveZonesChanged = 0;
}

void CAM_Main_FindHigherPriorityZone(OBJ_tdst_GameObject* camera, OBJ_tdst_GameObject** out, i32 priority) {
  MOD_ProcFrame frame(camera);
  CAM_Main_tdst_Vars* v = CAM_Main_Vars(frame.Instance());
  *out = nullptr;
  for (i32 i = 0; v && i < CAM_C_NbActiveZones; ++i) {
    OBJ_tdst_GameObject* zone = v->mo_ActiveZones[i].Get();
    // The first slot above the limit is returned, not the highest one: with a limit of 5,
    // priorities 3, 7, 9 give the zone of priority 7.
    if (zone && PriorityOf(zone) > priority) {
      *out = zone;
      return;
    }
  }
}

void CAM_Main_EnterZone(OBJ_tdst_GameObject* camera, OBJ_tdst_GameObject* zone, OBJ_tdst_GameObject* from, i32 force) {
  MOD_LogCall("CAM_Main_EnterZone %u %u %u %d", W(camera), W(zone), W(from), force);
  Refs& r = R();
  OBJ_tdst_GameObject* manager = MOD_Object(r.manager);
  MOD_ProcFrame frame(camera);
  CAM_Main_tdst_Vars* v = CAM_Main_Vars(frame.Instance());
  if (!v) return;
  i32 relation = -1;
  // The relation is the one declared by the zone being left. Without such a zone it stays -1 and
  // the arbitration function is used, even when force is set.
  if (MOD_Object(W(from))) CAM_Zone_GetRelationType(from, &relation, zone);
  if (MOD_Object(W(from)) && (relation == CAM_C_RelationCut || force)) {
    // The new zone, the zone left, the manager's selection and the pending flag are all set before
    // track 2 changes to the cut function.
    CAM_Main_SetCurrentZone(camera, zone);
    v->mo_LeftZone.Set(from);
    CAM_Manager_fn_SetSelectedZone(manager, zone);
    v->mi_CutPending = 1;
    AI_EvalFunc_AITrackChange_C(2, r.cutToZone);
  } else {
    // The current zone and the history are not touched on this path.
    AI_EvalFunc_AITrackChange_C(2, r.zoneArbitration);
  }
  AI_EvalFunc_AITrackStop_C(3);
}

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
  // These seven values must be exactly equal, with no tolerance; one difference leaves out at 0.
  for (u32 at : {offsetof(Z, mf_TrajMax), offsetof(Z, mf_TrajMin), offsetof(Z, mf_ZShiftExponent),
                 offsetof(Z, mf_ZShiftOffset), offsetof(Z, mf_UseStartTrajDistance), offsetof(Z, mf_TrajParamA),
                 offsetof(Z, mf_TrajParamB)})
    if (ZoneVar<float>(current, at) != ZoneVar<float>(previous, at)) return;
  // The start angle counts when the zones enter at a set distance and mf_TrajParamB is 0. Testing
  // the current zone is enough, as both values were found equal above. Angles of 0 and 90 with
  // mf_TrajParamB at 1 still give 1.
  if (ZoneVar<float>(current, offsetof(Z, mf_UseStartTrajDistance)) != 0.0f &&
      ZoneVar<float>(current, offsetof(Z, mf_TrajParamB)) == 0.0f &&
      ZoneVar<float>(current, offsetof(Z, mf_StartAngle)) != ZoneVar<float>(previous, offsetof(Z, mf_StartAngle)))
    return;
  *out = 1;
}

void CAM_Main_SelectBehaviour(OBJ_tdst_GameObject* camera, AI_tdst_Function** out) {
  Refs& r = R();
  MOD_ProcFrame frame(camera);
  const CAM_Main_tdst_Vars* v = CAM_Main_Vars(frame.Instance());
  *out = nullptr;
  if (!v || !v->mo_TrackedActor.Get()) return;
  // Any type other than 3 and 4 gets the standard behaviour, so an unset type does not leave the
  // camera without one.
  const i32 type = TypeOf(v->mo_CurrentZone.Get());
  *out = type == CAM_C_ZoneReference ? r.zoneReference : type == CAM_C_ZoneFreeCamera ? r.freeCamera : r.zoneStandard;
}

int CAM_Main_ScriptedHold() {
  OBJ_tdst_GameObject* camera = AI_gpst_CurrentGameObject;
  if (CAM_Main_tdst_Vars* v = CAM_Main_Vars(AI_gpst_CurrentInstance)) {
    v->mv_ViewDirection = MATH_tdst_Vector{0.0f, 0.0f, 0.0f};
    v->mi_ZoneChanged = 0;
  }
  // The mode is applied after the view direction and the change flag are cleared, and also when
  // the camera has no variables.
  CAM_Main_ApplyMode(camera, 2);
  return MOD_C_Done;
}
