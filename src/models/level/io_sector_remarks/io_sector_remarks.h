// The sector first-visit remarks: an object that listens to the sector
// manager and has the hero comment on sectors 0 to 4 of the level (values
// 4000 + index) the first time each is switched on. A game-state counter
// shared by all such objects chooses and limits the remarks.
#pragma once
#include "models/runtime/models.h"

struct OBJ_tdst_GameObject;

// Byte positions of the model's variables.
constexpr u32 IOSECREM_C_SectorOn = 0;     // int array of 7: sector i is on
constexpr u32 IOSECREM_C_SectorSeen = 32;  // int array of 7: sector i was switched on once
constexpr u32 IOSECREM_C_Hero = 64;        // object: actor slot 0
constexpr i32 IOSECREM_C_NbSectors = 7;

// The sector values heard: base + index.
constexpr i32 IOSECREM_C_Base = 4000;
// The game-state ints read: the shared remark counter and the switch of the
// sector-manager registrations.
constexpr u32 IOSECREM_C_GsRemarkCount = 236, IOSECREM_C_GsSectorListeners = 260;
// The hero's voice bank of the remarks.
constexpr i32 IOSECREM_C_Bank = 400101;

extern const MOD_tdst_Model IOSECREM_gst_Model;
u8* IO_SectorRemarks_Vars(AI_tdst_Instance* instance);

// Table routines (rows 104, 105 and 107 of the model link table).
int IO_SectorRemarks_fn_OnMessage();
int IO_SectorRemarks_fn_Exit();
int IO_SectorRemarks_fn_Init();

// Procedures on the remarks object.
// Sector index switched on (on 1) or off (0): an unseen sector 0-4 switched
// on gets its remark, an unseen sector 5 a report; nothing else.
void IO_SectorRemarks_OnSector(OBJ_tdst_GameObject* object, i32 index, i32 on);
// out = the seen flag of the sector index (0 for an index outside 0-6).
void IO_SectorRemarks_IsSeen(OBJ_tdst_GameObject* object, i32* out, i32 index);
// The remarks of sectors 0 to 4, spoken by the hero as the counter allows.
void IO_SectorRemarks_Remark0(OBJ_tdst_GameObject* object);
void IO_SectorRemarks_Remark1(OBJ_tdst_GameObject* object);
void IO_SectorRemarks_Remark2(OBJ_tdst_GameObject* object);
void IO_SectorRemarks_Remark3(OBJ_tdst_GameObject* object);
void IO_SectorRemarks_Remark4(OBJ_tdst_GameObject* object);
