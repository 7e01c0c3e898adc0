// Visibility rooms: a room is a bounding volume with a group object whose
// children are the room's contents. The room holding the watched object or
// the camera is the current room (kept by the Global object); every room
// collects hide votes from one of its updates to the next and culls its
// children while it has any. The current room forces its show list visible
// and votes its hide list hidden; a room that shares no visible portal with
// the current room votes itself hidden.
#pragma once
#include "models/runtime/models.h"

// Byte positions of the room's variables.
constexpr u32 IOVISROOM_C_HideVotes = 0;             // int: votes since the last update
constexpr u32 IOVISROOM_C_Portals = 4;               // 20 object references, a 0 ends the list
constexpr u32 IOVISROOM_C_ForceVisible = 88;         // int: drawn this frame (set by the current room)
constexpr u32 IOVISROOM_C_Group = 92;                // object: its children are the contents
constexpr u32 IOVISROOM_C_MaxCameraDistance = 96;    // float: 0 off
constexpr u32 IOVISROOM_C_RoomIndex = 100;           // int: index in the engine's room table, -1 none
constexpr u32 IOVISROOM_C_UsePortals = 104;          // int: draw only what the shared portals show
constexpr u32 IOVISROOM_C_Watched = 108;             // object: makes this the current room
constexpr u32 IOVISROOM_C_ShowRooms = 112;           // 20 object references
constexpr u32 IOVISROOM_C_Portals2 = 196;            // 20 object references
constexpr u32 IOVISROOM_C_HideRooms = 280;           // 20 object references
constexpr i32 IOVISROOM_C_NbEntries = 20;

// The Global object and its current-room variable.
constexpr u32 IOVISROOM_C_GlobalKey = 0x4E000254u;
constexpr u32 IOVISROOM_C_GlobalCurrentRoom = 556;

// Keys of the room's functions.
constexpr u32 IOVISROOM_C_KeyUpdate = 0x0E001077u;
constexpr u32 IOVISROOM_C_KeyCountPortalVotes = 0x0E001079u;
constexpr u32 IOVISROOM_C_KeyInit = 0x0E00107Bu;
constexpr u32 IOVISROOM_C_KeyCheckInside = 0x0E00107Du;
constexpr u32 IOVISROOM_C_KeyUnregister = 0x0D01176Bu;

extern const MOD_tdst_Model IOVISROOM_gst_Model;
u8* IO_VisRoom_Vars(AI_tdst_Instance* instance);

// Table routines.
int IO_VisRoom_fn_Update();
int IO_VisRoom_fn_CountPortalVotes();
int IO_VisRoom_fn_Init();
int IO_VisRoom_fn_CheckInside();
int IO_VisRoom_fn_Unregister();
