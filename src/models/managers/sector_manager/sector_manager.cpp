/*
 * Keeps zones, tested objects and listeners as object words in the manager's variable buffer and
 * turns changes of zone occupancy into messages. The Add and Remove procedures fill the tables;
 * the update walks the zones, compares a collision test with the flag stored for the slot and, on
 * a change, tells the zone first and the listeners second. Init zeroes the zone and object slots,
 * so it has to run before anything registers. Start turns the update track on or off from one
 * variable, while Setup installs the message drain and the removal handler that takes back the
 * presence flag.
 */
#include "models/managers/sector_manager/sector_manager.h"

#include <array>

#include "ai/library/ai_col.h"
#include "ai/library/ai_control.h"
#include "ai/library/ai_msg.h"
#include "engine/obj/obj.h"
#include "models/managers/global/global.h"
#include "models/managers/sector/sector.h"

namespace {

// The same keys stand in the manager's link table for the drain, update and removal routines, so
// the two places must change together.
constexpr u32 kDrainMessages = 0x080003cdu, kUpdate = 0x080003d1u, kOnRemoved = 0x32002f98u;
constexpr i32 kRemovalEvent = 6;
constexpr i32 kReportNumber = 98;
// Bits of the mask a sector hands back: 0x1 exempts actor slot 0 from that zone's test and 0x2
// exempts actor slot 1, so a mask of 3 exempts both.
constexpr i32 kIgnoreHero = 0x1, kIgnoreCompanion = 0x2;

// Plain tables are declared one row per element.
constexpr i32 kNbLayout = 5 + 2 * SECTORMANAGER_C_MaxZones + SECTORMANAGER_C_MaxObjects + SECTORMANAGER_C_MaxListeners;
// Runs at compile time. 5 single variables and 2 * 75 + 5 + 3 table elements make 163 rows;
// elements lie 4 bytes apart, so zone slot 2 is at 328 + 8 = 336.
constexpr std::array<MOD_tdst_VarLayout, kNbLayout> MakeLayout() {
  std::array<MOD_tdst_VarLayout, kNbLayout> out{};
  i32 n = 0;
  auto one = [&](u32 at, MOD_VarKind kind, const char* name) { out[n++] = {at, kind, kind, {}, name}; };
  auto table = [&](u32 at, MOD_VarKind kind, i32 count, const char* name) {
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
  // A throw reached during constant evaluation stops the build, so a row added without adjusting
  // kNbLayout cannot slip through as an empty row.
  if (n != kNbLayout) throw "layout rows miscounted";
  return out;
}
constexpr std::array<MOD_tdst_VarLayout, kNbLayout> kLayout = MakeLayout();

// Table entries are compared after this step and not as raw words, because two different words can
// name the same object.
OBJ_tdst_GameObject* Resolved(u32 word) { return MOD_Object(word); }

// One of the manager's tables: the word at element i (callers keep i inside
// the table's length).
struct Table {
  u32 at;
  i32 length;
};
constexpr Table kInside{SECTORMANAGER_C_ZoneInside, SECTORMANAGER_C_MaxZones};
constexpr Table kZones{SECTORMANAGER_C_Zones, SECTORMANAGER_C_MaxZones};
constexpr Table kObjects{SECTORMANAGER_C_Objects, SECTORMANAGER_C_MaxObjects};
constexpr Table kListeners{SECTORMANAGER_C_Listeners, SECTORMANAGER_C_MaxListeners};

// The index is not checked: kInside with i = 75 would read byte 304, which is the first save-state
// word.
u32 Word(const u8* v, Table t, i32 i) { return static_cast<u32>(MOD_GetInt(v, t.at + 4 * static_cast<u32>(i))); }
void SetWord(u8* v, Table t, i32 i, u32 w) { MOD_SetInt(v, t.at + 4 * static_cast<u32>(i), static_cast<i32>(w)); }
i32 Count(const u8* v, u32 at) { return MOD_GetInt(v, at); }
void SetCount(u8* v, u32 at, i32 n) { MOD_SetInt(v, at, n); }

// The registered zones a walk may visit: the count as the data left it,
// inside the table.
i32 ZoneCount(const u8* v) {
  // The count comes from data and is used as a loop limit, so it is clamped: -3 walks no slot and
  // 90 walks 75.
  const i32 n = Count(v, SECTORMANAGER_C_ZoneCount);
  return n < 0 ? 0 : n > SECTORMANAGER_C_MaxZones ? SECTORMANAGER_C_MaxZones : n;
}

// The slot of the object among the first `count` entries, -1 when absent or
// when the object resolves to none.
i32 Find(const u8* v, Table t, i32 count, OBJ_tdst_GameObject* object) {
  OBJ_tdst_GameObject* o = Resolved(plat::PtrToWord(object));
  // Without this return, a null object would match the first slot that resolves to none.
  if (!o) return -1;
  for (i32 i = 0; i < count && i < t.length; ++i)
    if (Resolved(Word(v, t, i)) == o) return i;
  return -1;
}

// The game-state flag that tells whether a manager lives.
void SetPresent(u32 gameState, i32 present) { MOD_WriteOtherVar(gameState, SECTORMANAGER_C_GsPresent, &present, 4); }

// The id alone tells the zone what happened. On entry the message also names the object; a leave
// names none, because occupancy is stored per zone and not per object.
void SendToZone(OBJ_tdst_GameObject* manager, OBJ_tdst_GameObject* zone, i32 id, OBJ_tdst_GameObject* about) {
  AI_tdst_Message m = MOD_NewMessage();
  m.pst_Sender = manager;
  m.pst_Object = about;
  m.i_Id = id;
  AI_EvalFunc_MSGSend_C(zone, &m);
}

}  // namespace

const MOD_tdst_Model SECTORMANAGER_gst_Model = {"Sector_Manager", kLayout.data(), kNbLayout};

u8* SectorManager_Vars(AI_tdst_Instance* instance) { return MOD_VarsOf<u8>(SECTORMANAGER_gst_Model, instance); }

// ---------------------------------------------------------------------------
// Table routines

int Sector_Manager_DrainMessages() {
  MOD_Report(kReportNumber);
  return AIC_DrainMessages();
}

int Sector_Manager_Start() {
  static AI_tdst_Function* s_update = nullptr;
  // The static keeps the resolved function between calls; it is looked up again only when the
  // runtime asks for it. The other routines here follow the same pattern.
  if (MOD_RoutineMustResolve()) s_update = MOD_ResolveFunction(kUpdate);
  const u8* v = SectorManager_Vars(AI_gpst_CurrentInstance);
  // Variables that do not bind count as switched off, so the track ends.
  if (v && MOD_GetInt(v, SECTORMANAGER_C_UpdateOn))
    AI_EvalFunc_AITrackCurChange_C(s_update);
  else
    AI_EvalFunc_AITrackCurEnd_C();
  return MOD_C_Done;
}

// Compares for each zone slot whether a tested object is inside now with the flag left by the
// previous pass. Going from 0 to 1 sends an enter and from 1 to 0 a leave; a second object joining
// an occupied zone, or one of two going away, sends nothing.
int Sector_Manager_Update() {
  static AI_tdst_Model* s_sector = nullptr;
  if (MOD_RoutineMustResolve()) s_sector = MOD_ResolveModel(SECTOR_C_ModelKey);
  OBJ_tdst_GameObject* manager = AI_gpst_CurrentGameObject;
  u8* v = SectorManager_Vars(AI_gpst_CurrentInstance);
  if (!v) return MOD_C_Done;
  // Object slot 1 is tested only while actor slot 1 is filled; otherwise object slot 0 alone
  // decides.
  const i32 tested = AI_EvalFunc_AIGetActorSlot_C(1) ? 2 : 1;
  for (i32 i = 0; i < ZoneCount(v); ++i) {
    OBJ_tdst_GameObject* zone = Resolved(Word(v, kZones, i));
    // An unresolved zone keeps its flag, so no leave is sent on its behalf while it is away.
    if (!zone) continue;
    bool inside = false;
    // An object without the sector model has no mask to ask for and counts as empty, so a flag
    // still at 1 leads to a leave below.
    if (AI_EvalFunc_AIHasModel_C(zone, s_sector)) {
      i32 mask = 0;
      Sector_GetIgnoreMask(zone, &mask);
      for (i32 k = 0; k < tested && !inside; ++k) {
        OBJ_tdst_GameObject* o = Resolved(Word(v, kObjects, k));
        if (!o) continue;
        // The mask is checked against the actor itself and not against k, so the order in which
        // objects were added does not matter.
        if ((mask & kIgnoreHero) && o == AI_EvalFunc_AIGetActorSlot_C(0)) continue;
        if ((mask & kIgnoreCompanion) && o == AI_EvalFunc_AIGetActorSlot_C(1)) continue;
        if (!AI_EvalFunc_COLIsInBV_C(zone, o)) continue;
        if (!Word(v, kInside, i)) {
          SendToZone(manager, zone, SECTORMANAGER_C_ZoneEnterId, o);
          SetWord(v, kInside, i, 1);
          Sector_Manager_NotifyListeners(manager, i, SECTORMANAGER_C_SectorEntered);
        }
        // Ends the object loop, as one occupant is enough. An enter message therefore names the
        // first object found inside.
        inside = true;
      }
    }
    if (!inside && Word(v, kInside, i) == 1) {
      SendToZone(manager, zone, SECTORMANAGER_C_ZoneLeaveId, nullptr);
      SetWord(v, kInside, i, 0);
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
  if (u8* v = SectorManager_Vars(AI_gpst_CurrentInstance)) {
    for (i32 i = 0; i < SECTORMANAGER_C_MaxZones; ++i) {
      SetWord(v, kInside, i, 0);
      SetWord(v, kZones, i, 0);
    }
    for (i32 i = 0; i < SECTORMANAGER_C_MaxObjects; ++i) SetWord(v, kObjects, i, 0);
  }
  // Written even when the variables do not bind; Sector_Manager_OnRemoved sets it back to 0.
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
  AI_EvalFunc_AITrackChange_C(0, s_drain);
  // Sender and receiver are the manager itself. Without this reflex nothing here would clear the
  // presence flag when the manager goes.
  AI_EvalFunc_AIReflexAdd_C(manager, manager, kRemovalEvent, s_onRemoved);
  return MOD_C_Done;
}

int Sector_Manager_OnRemoved() {
  static u32 s_gameState = 0;
  if (MOD_RoutineMustResolve()) s_gameState = MOD_ResolveObject(GLOBAL_C_GameStateKey);
  SetPresent(s_gameState, 0);
  return MOD_C_Done;
}

// ---------------------------------------------------------------------------
// Procedures

void Sector_Manager_AddObject(OBJ_tdst_GameObject* manager, OBJ_tdst_GameObject* object) {
  MOD_ProcFrame frame(manager);
  // The buffer belongs to the manager passed in, not to the object whose routine happens to be
  // running.
  u8* v = SectorManager_Vars(frame.Instance());
  if (!v || !Resolved(plat::PtrToWord(object))) return;
  if (Find(v, kObjects, SECTORMANAGER_C_MaxObjects, object) >= 0) {
    AIC_ReportError("The object already exist in {Sector_Manager}", object);
    return;
  }
  // Only a zero word is free here; a slot whose object does not resolve at the moment stays taken.
  for (i32 i = 0; i < SECTORMANAGER_C_MaxObjects; ++i)
    if (!Word(v, kObjects, i)) {
      SetWord(v, kObjects, i, plat::PtrToWord(object));
      SetCount(v, SECTORMANAGER_C_ObjectCount, Count(v, SECTORMANAGER_C_ObjectCount) + 1);
      return;
    }
  AIC_ReportError("The {Sector_Manager} is FULL. No more IO can be added");
}

void Sector_Manager_RemoveObject(OBJ_tdst_GameObject* manager, OBJ_tdst_GameObject* object) {
  MOD_ProcFrame frame(manager);
  u8* v = SectorManager_Vars(frame.Instance());
  if (!v) return;
  const i32 i = Find(v, kObjects, SECTORMANAGER_C_MaxObjects, object);
  if (i < 0) return;
  const i32 c = Count(v, SECTORMANAGER_C_ObjectCount) - 1;
  SetCount(v, SECTORMANAGER_C_ObjectCount, c);
  // The last entry fills the gap: with 3 entries, removing slot 0 copies slot 2 there and clears
  // slot 2. The test on c keeps that read inside the table if the stored count is too large.
  if (i < c && c < SECTORMANAGER_C_MaxObjects) {
    SetWord(v, kObjects, i, Word(v, kObjects, c));
    SetWord(v, kObjects, c, 0);
  } else {
    SetWord(v, kObjects, i, 0);
  }
}

void Sector_Manager_AddZone(OBJ_tdst_GameObject* manager, OBJ_tdst_GameObject* zone) {
  MOD_ProcFrame frame(manager);
  u8* v = SectorManager_Vars(frame.Instance());
  if (!v || !Resolved(plat::PtrToWord(zone))) return;
  const i32 n = ZoneCount(v);
  if (Find(v, kZones, n, zone) >= 0) return;
  // Tested after the duplicate search, so adding a known zone to a full table stays silent.
  if (n >= SECTORMANAGER_C_MaxZones) {
    AIC_ReportError("Zone array is full. Resize the array for more zone");
    return;
  }
  SetWord(v, kZones, n, plat::PtrToWord(zone));
  // Starts as empty, so an object already standing in the zone produces an enter on the next
  // update.
  SetWord(v, kInside, n, 0);
  SetCount(v, SECTORMANAGER_C_ZoneCount, n + 1);
}

void Sector_Manager_RemoveZone(OBJ_tdst_GameObject* manager, OBJ_tdst_GameObject* zone) {
  MOD_ProcFrame frame(manager);
  u8* v = SectorManager_Vars(frame.Instance());
  if (!v) return;
  const i32 i = Find(v, kZones, ZoneCount(v), zone);
  if (i < 0) return;
  const i32 c = ZoneCount(v) - 1;
  SetCount(v, SECTORMANAGER_C_ZoneCount, c);
  // The slot to wipe is the last one after a move, or the removed one if it was last. With 5
  // zones, removing slot 1 moves slot 4 into it and clears slot 4. The inside flag must move
  // along, or the moved zone would inherit the removed zone's occupancy.
  const i32 cleared = i < c ? c : i;
  if (i < c) {
    SetWord(v, kZones, i, Word(v, kZones, c));
    SetWord(v, kInside, i, Word(v, kInside, c));
  }
  SetWord(v, kZones, cleared, 0);
  SetWord(v, kInside, cleared, 0);
}

void Sector_Manager_AddListener(OBJ_tdst_GameObject* manager, OBJ_tdst_GameObject* object) {
  MOD_ProcFrame frame(manager);
  u8* v = SectorManager_Vars(frame.Instance());
  if (!v || !Resolved(plat::PtrToWord(object))) return;
  if (Find(v, kListeners, SECTORMANAGER_C_MaxListeners, object) >= 0) return;
  // A slot naming an actor code while that actor is absent is free as well.
  for (i32 i = 0; i < SECTORMANAGER_C_MaxListeners; ++i)
    if (!Resolved(Word(v, kListeners, i))) {
      SetWord(v, kListeners, i, plat::PtrToWord(object));
      return;
    }
}

void Sector_Manager_RemoveListener(OBJ_tdst_GameObject* manager, OBJ_tdst_GameObject* object) {
  MOD_ProcFrame frame(manager);
  u8* v = SectorManager_Vars(frame.Instance());
  if (!v) return;
  const i32 i = Find(v, kListeners, SECTORMANAGER_C_MaxListeners, object);
  // The gap can stay, because the notification walks all listener slots and skips empty ones.
  if (i >= 0) SetWord(v, kListeners, i, 0);
}

void Sector_Manager_GetSaveStateA(OBJ_tdst_GameObject* manager, i32* out) {
  MOD_ProcFrame frame(manager);
  // *out is left as it was when the variables do not bind, so the caller should preset it.
  if (const u8* v = SectorManager_Vars(frame.Instance())) *out = MOD_GetInt(v, SECTORMANAGER_C_SaveStateA);
}

void Sector_Manager_GetSaveStateB(OBJ_tdst_GameObject* manager, i32* out) {
  MOD_ProcFrame frame(manager);
  if (const u8* v = SectorManager_Vars(frame.Instance())) *out = MOD_GetInt(v, SECTORMANAGER_C_SaveStateB);
}

void Sector_Manager_SetSaveState(OBJ_tdst_GameObject* manager, i32 value) {
  MOD_ProcFrame frame(manager);
  if (u8* v = SectorManager_Vars(frame.Instance())) {
    MOD_SetInt(v, SECTORMANAGER_C_SaveStateA, value);
    MOD_SetInt(v, SECTORMANAGER_C_SaveStateB, value);
  }
}

void Sector_Manager_NotifyListeners(OBJ_tdst_GameObject* manager, i32 zone, i32 type) {
  MOD_ProcFrame frame(manager);
  const u8* v = SectorManager_Vars(frame.Instance());
  if (!v || zone < 0 || zone >= SECTORMANAGER_C_MaxZones) return;
  OBJ_tdst_GameObject* z = Resolved(Word(v, kZones, zone));
  if (!z) return;
  // Preset so that a zone whose id is not filled in counts as having none.
  i32 id = -1;
  Sector_GetId(z, &id);
  if (id == -1) return;
  for (i32 i = 0; i < SECTORMANAGER_C_MaxListeners; ++i) {
    OBJ_tdst_GameObject* listener = Resolved(Word(v, kListeners, i));
    if (!listener) continue;
    AI_tdst_Message m = MOD_NewMessage();
    m.pst_Sender = manager;
    m.i_Id = SECTORMANAGER_C_ListenerId;
    m.i_Type = type;
    m.i_Value = id;
    AI_EvalFunc_MSGSend_C(listener, &m);
  }
}
