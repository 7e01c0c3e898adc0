// The sector manager model: one level object (key 0x080003e2) that keeps the
// level's sector zones, the objects tested against them (the hero and the
// companion) and up to three listeners, and every frame turns the zones'
// occupancy into enter and leave messages to the zones and the listeners.
// While a manager lives, the game-state object's flag at byte 260 is 1.
#pragma once
#include <cstddef>

#include "models/models.h"

struct OBJ_tdst_GameObject;

constexpr i32 SECTORMANAGER_C_MaxZones = 75;
constexpr i32 SECTORMANAGER_C_MaxObjects = 5;
constexpr i32 SECTORMANAGER_C_MaxListeners = 3;

// The manager's object key and the game-state flag it keeps.
constexpr u32 SECTORMANAGER_C_ObjectKey = 0x080003e2u;
constexpr u32 SECTORMANAGER_C_GsPresent = 260;

// Messages of the model.
constexpr i32 SECTORMANAGER_C_ZoneEnterId = 110, SECTORMANAGER_C_ZoneLeaveId = 111;
constexpr i32 SECTORMANAGER_C_ListenerId = 2;
constexpr i32 SECTORMANAGER_C_SectorEntered = 350, SECTORMANAGER_C_SectorLeft = 351;

// The variable block (byte positions fixed by the model's variables file).
struct SectorManager_tdst_Vars {
  i32 i_Unused0;                                                          // +0
  MOD_tdst_Table<i32, SECTORMANAGER_C_MaxZones> i_ZoneInside;             // +4 per zone slot: 1 while a tested object is inside
  i32 i_SaveStateA;                                                       // +304 checkpoint hand-shake word
  i32 i_Unused308;                                                        // +308
  i32 b_UpdateOn;                                                         // +312 the update runs
  i32 i_ObjectCount;                                                      // +316 entries added to o_Objects
  i32 i_ZoneCount;                                                        // +320 registered zones
  i32 i_Unused324;                                                        // +324
  MOD_tdst_Table<MOD_tdst_ObjRef, SECTORMANAGER_C_MaxZones> o_Zones;      // +328 zones, packed at the front
  i32 i_Unused628;                                                        // +628
  MOD_tdst_Table<MOD_tdst_ObjRef, SECTORMANAGER_C_MaxObjects> o_Objects;  // +632 objects tested against the zones
  i32 i_SaveStateB;                                                       // +652 second checkpoint hand-shake word
  i32 ai_Unused656[2];                                                    // +656
  MOD_tdst_Table<MOD_tdst_ObjRef, SECTORMANAGER_C_MaxListeners> o_Listeners;  // +664 0 = free slot
};
static_assert(offsetof(SectorManager_tdst_Vars, i_ZoneInside) == 4);
static_assert(offsetof(SectorManager_tdst_Vars, i_SaveStateA) == 304);
static_assert(offsetof(SectorManager_tdst_Vars, b_UpdateOn) == 312);
static_assert(offsetof(SectorManager_tdst_Vars, i_ObjectCount) == 316);
static_assert(offsetof(SectorManager_tdst_Vars, i_ZoneCount) == 320);
static_assert(offsetof(SectorManager_tdst_Vars, o_Zones) == 328);
static_assert(offsetof(SectorManager_tdst_Vars, o_Objects) == 632);
static_assert(offsetof(SectorManager_tdst_Vars, i_SaveStateB) == 652);
static_assert(offsetof(SectorManager_tdst_Vars, o_Listeners) == 664);

extern const MOD_tdst_Model SECTORMANAGER_gst_Model;
inline SectorManager_tdst_Vars* SectorManager_Vars(AI_tdst_Instance* instance) {
  return MOD_VarsOf<SectorManager_tdst_Vars>(SECTORMANAGER_gst_Model, instance);
}

// Table routines (rows of the model link table).
int Sector_Manager_DrainMessages();
int Sector_Manager_Start();
int Sector_Manager_Update();
int Sector_Manager_Init();
int Sector_Manager_Setup();
int Sector_Manager_OnRemoved();

// Procedures: the manager first. Two references name the same object when
// they resolve to the same object; a reference that resolves to none is
// neither added nor found.
void Sector_Manager_AddObject(OBJ_tdst_GameObject* manager, OBJ_tdst_GameObject* object);
void Sector_Manager_RemoveObject(OBJ_tdst_GameObject* manager, OBJ_tdst_GameObject* object);
void Sector_Manager_AddZone(OBJ_tdst_GameObject* manager, OBJ_tdst_GameObject* zone);
void Sector_Manager_RemoveZone(OBJ_tdst_GameObject* manager, OBJ_tdst_GameObject* zone);
void Sector_Manager_AddListener(OBJ_tdst_GameObject* manager, OBJ_tdst_GameObject* object);
void Sector_Manager_RemoveListener(OBJ_tdst_GameObject* manager, OBJ_tdst_GameObject* object);
void Sector_Manager_GetSaveStateA(OBJ_tdst_GameObject* manager, i32* out);
void Sector_Manager_GetSaveStateB(OBJ_tdst_GameObject* manager, i32* out);
void Sector_Manager_SetSaveState(OBJ_tdst_GameObject* manager, i32 value);
// Tells each listener {id 2, type, value = the sector id of the zone at the
// index} unless the zone has no id (-1).
void Sector_Manager_NotifyListeners(OBJ_tdst_GameObject* manager, i32 zone, i32 type);
