/*
 * Turns zone occupancy into messages. Procedures fill the zone, object and listener tables in the
 * manager's variables; the update routine walks the zones, tests the first one or two objects
 * against each and compares the outcome with the zone's stored inside flag. A change sends a
 * message to the zone, then one to each listener if the zone has an id. Zones stay packed at the
 * front because the walk stops at the count, while listeners may leave gaps. Init empties the zone
 * and object tables, so whatever is registered before it runs is lost.
 */
#include "models/sector_manager/sector_manager.h"

#include <array>

#include "ai/library/ai_col.h"
#include "ai/library/ai_control.h"
#include "ai/library/ai_msg.h"
#include "engine/obj/obj.h"
#include "models/global/global.h"
#include "models/sector/sector.h"

namespace {

constexpr u32 kDrainMessages = 0x080003cdu, kUpdate = 0x080003d1u, kOnRemoved = 0x32002f98u;
constexpr i32 kRemovalEvent = 6;
constexpr i32 kReportNumber = 98;
constexpr i32 kIgnoreHero = 0x1, kIgnoreCompanion = 0x2;

// Plain tables are declared one row per element.
constexpr i32 kNbLayout = 5 + 2 * SECTORMANAGER_C_MaxZones + SECTORMANAGER_C_MaxObjects + SECTORMANAGER_C_MaxListeners;
constexpr std::array<MOD_tdst_VarLayout, kNbLayout> MakeLayout() {
  std::array<MOD_tdst_VarLayout, kNbLayout> out{};
  i32 n = 0;
  auto one = [&](u32 at, MOD_VarKind kind, const char* name) { out[n++] = {at, kind, kind, {}, name}; };
  auto table = [&](u32 at, MOD_VarKind kind, i32 count, const char* name) {
    // Elements lie 4 bytes apart: i_ZoneInside runs from 4 to 4 + 4 * 74 = 300, just below
    // i_SaveStateA at 304.
    for (i32 i = 0; i < count; ++i) one(at + 4 * static_cast<u32>(i), kind, name);
  };
  table(4, MOD_VarKind::Int, SECTORMANAGER_C_MaxZones, "i_ZoneInside");
  one(304, MOD_VarKind::Int, "i_SaveStateA");
  one(312, MOD_VarKind::Int, "b_UpdateOn");
  one(316, MOD_VarKind::Int, "i_ObjectCount");
  one(320, MOD_VarKind::Int, "i_ZoneCount");
  table(328, MOD_VarKind::Object, SECTORMANAGER_C_MaxZones, "o_Zones");
  table(632, MOD_VarKind::Object, SECTORMANAGER_C_MaxObjects, "o_Objects");
  one(652, MOD_VarKind::Int, "i_SaveStateB");
  table(664, MOD_VarKind::Object, SECTORMANAGER_C_MaxListeners, "o_Listeners");
  // kLayout is constexpr, so a wrong row count stops the build here. The expected total is 5
  // single rows + 2 * 75 + 5 + 3 = 163.
  if (n != kNbLayout) throw "layout rows miscounted";
  return out;
}
constexpr std::array<MOD_tdst_VarLayout, kNbLayout> kLayout = MakeLayout();

OBJ_tdst_GameObject* Resolved(u32 word) { return MOD_Object(word); }
OBJ_tdst_GameObject* Resolved(MOD_tdst_ObjRef ref) { return ref.Get(); }

// The registered zones a walk may visit: the count as the data left it,
// inside the table.
i32 ZoneCount(const SectorManager_tdst_Vars* v) {
  const i32 n = v->i_ZoneCount;
  // A count of -2 gives 0 and 90 gives 75, so a bad stored count cannot lead a walk outside the
  // tables.
  return n < 0 ? 0 : n > SECTORMANAGER_C_MaxZones ? SECTORMANAGER_C_MaxZones : n;
}

// The slot of the object among the first `count` entries, -1 when absent or
// when the object resolves to none.
template <u32 N>
i32 Find(MOD_tdst_Table<MOD_tdst_ObjRef, N>& table, i32 count, OBJ_tdst_GameObject* object) {
  // Both sides are resolved before the comparison, so two different reference words that lead to
  // one object still match.
  OBJ_tdst_GameObject* o = Resolved(plat::PtrToWord(object));
  if (!o) return -1;
  for (i32 i = 0; i < count; ++i)
    if (Resolved(table[i]) == o) return i;
  return -1;
}

// The game-state flag that tells whether a manager lives.
void SetPresent(u32 gameState, i32 present) { MOD_WriteOtherVar(gameState, SECTORMANAGER_C_GsPresent, &present, 4); }

void SendToZone(OBJ_tdst_GameObject* manager, OBJ_tdst_GameObject* zone, i32 id, OBJ_tdst_GameObject* about) {
  AI_tdst_Message m = MOD_NewMessage();
  m.pst_Sender = manager;
  m.pst_Object = about;
  m.i_Id = id;
  AI_EvalFunc_MSGSend_C(zone, &m);
}

}  // namespace

const MOD_tdst_Model SECTORMANAGER_gst_Model = {"Sector_Manager", kLayout.data(), kNbLayout};

// ---------------------------------------------------------------------------
// Table routines

int Sector_Manager_DrainMessages() {
  MOD_Report(kReportNumber);
  return AIC_DrainMessages();
}

// Decides once what the current track does next: it changes to the update routine when b_UpdateOn
// is set, and otherwise ends.
int Sector_Manager_Start() {
  static AI_tdst_Function* s_update = nullptr;
  if (MOD_RoutineMustResolve()) s_update = MOD_ResolveFunction(kUpdate);
  SectorManager_tdst_Vars* v = SectorManager_Vars(AI_gpst_CurrentInstance);
  if (v && v->b_UpdateOn)
    AI_EvalFunc_AITrackCurChange_C(s_update);
  else
    AI_EvalFunc_AITrackCurEnd_C();
  return MOD_C_Done;
}

int Sector_Manager_Update() {
  static AI_tdst_Model* s_sector = nullptr;
  if (MOD_RoutineMustResolve()) s_sector = MOD_ResolveModel(SECTOR_C_ModelKey);
  OBJ_tdst_GameObject* manager = AI_gpst_CurrentGameObject;
  SectorManager_tdst_Vars* v = SectorManager_Vars(AI_gpst_CurrentInstance);
  if (!v) return MOD_C_Done;
  // Object slot 0 is tested on each run and slot 1 only while actor slot 1 is filled; slots 2 to 4
  // can hold entries but are not visited here.
  const i32 tested = AI_EvalFunc_AIGetActorSlot_C(1) ? 2 : 1;
  for (i32 i = 0; i < ZoneCount(v); ++i) {
    OBJ_tdst_GameObject* zone = Resolved(v->o_Zones[i]);
    // A zone that does not resolve keeps its inside flag, so it gets no leave message while it is
    // absent.
    if (!zone) continue;
    bool inside = false;
    if (AI_EvalFunc_AIHasModel_C(zone, s_sector)) {
      i32 mask = 0;
      Sector_GetIgnoreMask(zone, &mask);
      // The first object found inside settles the zone. Occupancy is shared: if the hero walks out
      // while the companion stays in, no leave message is sent.
      for (i32 k = 0; k < tested && !inside; ++k) {
        OBJ_tdst_GameObject* o = Resolved(v->o_Objects[k]);
        if (!o) continue;
        // The mask is matched by object, not by slot number k, because the order in o_Objects
        // depends on who was added first.
        if ((mask & kIgnoreHero) && o == AI_EvalFunc_AIGetActorSlot_C(0)) continue;
        if ((mask & kIgnoreCompanion) && o == AI_EvalFunc_AIGetActorSlot_C(1)) continue;
        if (!AI_EvalFunc_COLIsInBV_C(zone, o)) continue;
        // Only the step from 0 to 1 sends messages; an object that stays inside causes none on
        // later runs.
        if (!v->i_ZoneInside[i]) {
          SendToZone(manager, zone, SECTORMANAGER_C_ZoneEnterId, o);
          v->i_ZoneInside[i] = 1;
          Sector_Manager_NotifyListeners(manager, i, SECTORMANAGER_C_SectorEntered);
        }
        inside = true;
      }
    }
    // A zone also counts as left when its mask becomes 3, since both actors are then skipped and
    // inside stays false.
    if (!inside && v->i_ZoneInside[i] == 1) {
      SendToZone(manager, zone, SECTORMANAGER_C_ZoneLeaveId, nullptr);
      v->i_ZoneInside[i] = 0;
      Sector_Manager_NotifyListeners(manager, i, SECTORMANAGER_C_SectorLeft);
    }
  }
  MOD_Report(kReportNumber);
  return MOD_C_Done;
}

int Sector_Manager_Init() {
  static u32 s_gameState = 0;
  if (MOD_RoutineMustResolve()) s_gameState = MOD_ResolveObject(GLOBAL_C_GameStateKey);
  OBJ_tdst_GameObject* manager = AI_gpst_CurrentGameObject;
  AI_EvalFunc_MSGActivate_C(manager);
  AI_EvalFunc_AISetPriority_C(manager, 0);
  if (SectorManager_tdst_Vars* v = SectorManager_Vars(AI_gpst_CurrentInstance)) {
    for (i32 i = 0; i < SECTORMANAGER_C_MaxZones; ++i) {
      v->i_ZoneInside[i] = 0;
      v->o_Zones[i].ul_Word = 0;
    }
    for (i32 i = 0; i < SECTORMANAGER_C_MaxObjects; ++i) v->o_Objects[i].ul_Word = 0;
  }
  // The flag is raised even when the manager's variables do not bind.
  SetPresent(s_gameState, 1);
  return MOD_C_Done;
}

int Sector_Manager_Setup() {
  static AI_tdst_Function* s_drain = nullptr;
  static AI_tdst_Function* s_onRemoved = nullptr;
  if (MOD_RoutineMustResolve()) {
    s_drain = MOD_ResolveFunction(kDrainMessages);
    s_onRemoved = MOD_ResolveFunction(kOnRemoved);
  }
  OBJ_tdst_GameObject* manager = AI_gpst_CurrentGameObject;
  // Track 0 gets the message drain, and the reflex ties the removal event to the function that
  // s_onRemoved holds.
  AI_EvalFunc_AITrackChange_C(0, s_drain);
  AI_EvalFunc_AIReflexAdd_C(manager, manager, kRemovalEvent, s_onRemoved);
  return MOD_C_Done;
}

int Sector_Manager_OnRemoved() {
  static u32 s_gameState = 0;
  if (MOD_RoutineMustResolve()) s_gameState = MOD_ResolveObject(GLOBAL_C_GameStateKey);
  // Undoes the flag that Init set, so readers of the game state no longer see a manager.
  SetPresent(s_gameState, 0);
  return MOD_C_Done;
}

// ---------------------------------------------------------------------------
// Procedures

void Sector_Manager_AddObject(OBJ_tdst_GameObject* manager, OBJ_tdst_GameObject* object) {
  MOD_ProcFrame frame(manager);
  SectorManager_tdst_Vars* v = SectorManager_Vars(frame.Instance());
  if (!v || !Resolved(plat::PtrToWord(object))) return;
  // The whole table is searched, not just i_ObjectCount entries, so a duplicate is found in
  // whichever slot it sits.
  if (Find(v->o_Objects, SECTORMANAGER_C_MaxObjects, object) >= 0) {
    MOD_Report("The object already exist in {Sector_Manager}", object);
    return;
  }
  // Only a zero word marks a free slot here. A reference that no longer resolves still holds its
  // slot, unlike in the listener table.
  for (i32 i = 0; i < SECTORMANAGER_C_MaxObjects; ++i)
    if (!v->o_Objects[i].ul_Word) {
      v->o_Objects[i].Set(object);
      ++v->i_ObjectCount;
      return;
    }
  MOD_Report("The {Sector_Manager} is FULL. No more IO can be added");
}

void Sector_Manager_RemoveObject(OBJ_tdst_GameObject* manager, OBJ_tdst_GameObject* object) {
  MOD_ProcFrame frame(manager);
  SectorManager_tdst_Vars* v = SectorManager_Vars(frame.Instance());
  if (!v) return;
  const i32 i = Find(v->o_Objects, SECTORMANAGER_C_MaxObjects, object);
  if (i < 0) return;
  const i32 c = --v->i_ObjectCount;
  // The last entry fills the gap. With three objects, removing slot 0 makes c 2, so slot 2 is
  // copied to slot 0 and cleared; removing slot 2 only clears it.
  if (i < c && c < SECTORMANAGER_C_MaxObjects) {
    v->o_Objects[i] = v->o_Objects[c];
    v->o_Objects[c].ul_Word = 0;
  } else {
    v->o_Objects[i].ul_Word = 0;
  }
}

void Sector_Manager_AddZone(OBJ_tdst_GameObject* manager, OBJ_tdst_GameObject* zone) {
  MOD_ProcFrame frame(manager);
  SectorManager_tdst_Vars* v = SectorManager_Vars(frame.Instance());
  if (!v || !Resolved(plat::PtrToWord(zone))) return;
  const i32 n = ZoneCount(v);
  if (Find(v->o_Zones, n, zone) >= 0) return;
  if (n >= SECTORMANAGER_C_MaxZones) {
    MOD_Report("Zone array is full. Resize the array for more zone");
    return;
  }
  v->o_Zones[n].Set(zone);
  // Starting at 0 makes the next update send an enter message even if an object already stands in
  // the zone.
  v->i_ZoneInside[n] = 0;
  v->i_ZoneCount = n + 1;
}

void Sector_Manager_RemoveZone(OBJ_tdst_GameObject* manager, OBJ_tdst_GameObject* zone) {
  MOD_ProcFrame frame(manager);
  SectorManager_tdst_Vars* v = SectorManager_Vars(frame.Instance());
  if (!v) return;
  const i32 i = Find(v->o_Zones, ZoneCount(v), zone);
  if (i < 0) return;
  const i32 c = ZoneCount(v) - 1;
  v->i_ZoneCount = c;
  // With four zones, removing slot 1 gives c = 3: slot 3 moves to slot 1 and slot 3 is cleared.
  // Removing slot 3 itself just clears it.
  const i32 cleared = i < c ? c : i;
  if (i < c) {
    v->o_Zones[i] = v->o_Zones[c];
    // The flag must travel with its zone, or the moved zone would get a false enter or leave
    // message. The removed zone gets no leave message.
    v->i_ZoneInside[i] = v->i_ZoneInside[c];
  }
  v->o_Zones[cleared].ul_Word = 0;
  v->i_ZoneInside[cleared] = 0;
}

void Sector_Manager_AddListener(OBJ_tdst_GameObject* manager, OBJ_tdst_GameObject* object) {
  MOD_ProcFrame frame(manager);
  SectorManager_tdst_Vars* v = SectorManager_Vars(frame.Instance());
  if (!v || !Resolved(plat::PtrToWord(object))) return;
  // Slots can have gaps, so all are searched. When none is free, the new listener is dropped
  // without a report.
  if (Find(v->o_Listeners, SECTORMANAGER_C_MaxListeners, object) >= 0) return;
  // A slot naming an actor code while that actor is absent is free as well.
  for (i32 i = 0; i < SECTORMANAGER_C_MaxListeners; ++i)
    if (!Resolved(v->o_Listeners[i])) {
      v->o_Listeners[i].Set(object);
      return;
    }
}

void Sector_Manager_RemoveListener(OBJ_tdst_GameObject* manager, OBJ_tdst_GameObject* object) {
  MOD_ProcFrame frame(manager);
  SectorManager_tdst_Vars* v = SectorManager_Vars(frame.Instance());
  if (!v) return;
  const i32 i = Find(v->o_Listeners, SECTORMANAGER_C_MaxListeners, object);
  // No entry is moved up, because each walk over the listeners visits every slot and skips the
  // empty ones.
  if (i >= 0) v->o_Listeners[i].ul_Word = 0;
}

void Sector_Manager_GetSaveStateA(OBJ_tdst_GameObject* manager, i32* out) {
  MOD_ProcFrame frame(manager);
  // Callers should preset out, which stays as it was when the variables do not bind.
  if (SectorManager_tdst_Vars* v = SectorManager_Vars(frame.Instance())) *out = v->i_SaveStateA;
}

void Sector_Manager_GetSaveStateB(OBJ_tdst_GameObject* manager, i32* out) {
  MOD_ProcFrame frame(manager);
  if (SectorManager_tdst_Vars* v = SectorManager_Vars(frame.Instance())) *out = v->i_SaveStateB;
}

void Sector_Manager_SetSaveState(OBJ_tdst_GameObject* manager, i32 value) {
  MOD_ProcFrame frame(manager);
  // Both words get the same value in one call; they can be read separately but not set separately
  // here.
  if (SectorManager_tdst_Vars* v = SectorManager_Vars(frame.Instance())) v->i_SaveStateA = v->i_SaveStateB = value;
}

void Sector_Manager_NotifyListeners(OBJ_tdst_GameObject* manager, i32 zone, i32 type) {
  MOD_ProcFrame frame(manager);
  SectorManager_tdst_Vars* v = SectorManager_Vars(frame.Instance());
  // The index is checked against the table's capacity, not the zone count; a cleared slot beyond
  // the count is stopped by the resolve below.
  if (!v || zone < 0 || zone >= SECTORMANAGER_C_MaxZones) return;
  OBJ_tdst_GameObject* z = Resolved(v->o_Zones[zone]);
  if (!z) return;
  // The preset matters: Sector_GetId writes nothing for an object without zone variables, and -1
  // then ends the call like a zone with no id.
  i32 id = -1;
  Sector_GetId(z, &id);
  if (id == -1) return;
  for (i32 i = 0; i < SECTORMANAGER_C_MaxListeners; ++i) {
    OBJ_tdst_GameObject* listener = Resolved(v->o_Listeners[i]);
    if (!listener) continue;
    AI_tdst_Message m = MOD_NewMessage();
    m.pst_Sender = manager;
    m.i_Id = SECTORMANAGER_C_ListenerId;
    m.i_Type = type;
    m.i_Value = id;
    AI_EvalFunc_MSGSend_C(listener, &m);
  }
}
