// The hurt zone: while on, every registered actor standing inside the zone's
// bounding volume is hit once per period. The actor registry walks the
// actors and asks the zone for each hit message. The on/off state is kept
// under the owner key.
#pragma once
#include "models/runtime/models.h"

struct AI_tdst_Message;
struct OBJ_tdst_GameObject;

// Byte positions of the zone's variables.
constexpr u32 IOHURT_C_LastHitTime = 0;      // float: game time of the last period that hit someone
constexpr u32 IOHURT_C_IsOn = 4;             // int
constexpr u32 IOHURT_C_OnSelector = 8;       // int: custom on message (low 16 bits id, high 16 bits type)
constexpr u32 IOHURT_C_CustomMessages = 12;  // int: 0 standard on/off messages
constexpr u32 IOHURT_C_HitAmount = 16;       // float
constexpr u32 IOHURT_C_OffSelector = 20;     // int: custom off message
constexpr u32 IOHURT_C_Period = 24;          // float: seconds between hitting periods
constexpr u32 IOHURT_C_HitSubKind = 28;      // int: kind 1, added to the descriptor from bit 8 up
constexpr u32 IOHURT_C_HitKind = 36;         // int: 1 fixed descriptor, 2 grid cell position, 0 becomes 12
constexpr u32 IOHURT_C_Owner = 40;           // int: factory key, -1 none
constexpr u32 IOHURT_C_HitValue = 44;        // int: value field of the hit message
constexpr u32 IOHURT_C_CellsX = 48;          // int: kind 2, cells along the local X axis
constexpr u32 IOHURT_C_CellsY = 52;          // int: kind 2, cells along the local Y axis

// The actor registry object.
constexpr u32 IOHURT_C_RegistryKey = 0x080003B6u;

extern const MOD_tdst_Model IOHURT_gst_Model;
u8* IO_HurtZone_Vars(AI_tdst_Instance* instance);

// Table routines.
int IO_HurtZone_fn_Init();
int IO_HurtZone_fn_Start();
int IO_HurtZone_fn_Listen();
int IO_HurtZone_fn_Hurt();
int IO_HurtZone_fn_Save();

// The hit message for the actor: id 1 from the zone, the descriptor in the
// type field, the hit amount as the first float, the value; the first vector
// the zone's position (kind 2: the centre of the cell under the actor).
void IO_HurtZone_BuildHitMessage(OBJ_tdst_GameObject* zone, AI_tdst_Message* message, OBJ_tdst_GameObject* actor);
// The on/off state in the owner key's factory integer (bit 0x10).
void IO_HurtZone_LoadState(OBJ_tdst_GameObject* zone);
void IO_HurtZone_SaveState(OBJ_tdst_GameObject* zone);
