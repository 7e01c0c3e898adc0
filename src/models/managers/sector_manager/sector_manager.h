// The sector manager model: one level object (key 0x080003e2) that keeps the
// level's sector zones, the objects tested against them (the hero and the
// companion) and up to three listeners, and every frame turns the zones'
// occupancy into enter and leave messages to the zones and the listeners.
// While a manager lives, the game-state object's flag at byte 260 is 1.
#pragma once
#include "models/runtime/models.h"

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

// Byte positions of the model's variables (fixed by its variables file),
// reached through the runtime's typed access.
constexpr u32 SECTORMANAGER_C_ZoneInside = 4;    // int[75]: per zone slot, 1 while a tested object is inside
constexpr u32 SECTORMANAGER_C_SaveStateA = 304;  // int: checkpoint hand-shake word
constexpr u32 SECTORMANAGER_C_UpdateOn = 312;    // int: the update runs
constexpr u32 SECTORMANAGER_C_ObjectCount = 316; // int: entries added to the objects
constexpr u32 SECTORMANAGER_C_ZoneCount = 320;   // int: registered zones
constexpr u32 SECTORMANAGER_C_Zones = 328;       // object[75]: zones, packed at the front
constexpr u32 SECTORMANAGER_C_Objects = 632;     // object[5]: objects tested against the zones
constexpr u32 SECTORMANAGER_C_SaveStateB = 652;  // int: second checkpoint hand-shake word
constexpr u32 SECTORMANAGER_C_Listeners = 664;   // object[3]: 0 = free slot

extern const MOD_tdst_Model SECTORMANAGER_gst_Model;
// The manager's variable buffer, null when its variables do not bind.
u8* SectorManager_Vars(AI_tdst_Instance* instance);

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
