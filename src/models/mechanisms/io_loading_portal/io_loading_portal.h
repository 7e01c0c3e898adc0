// The loading portal: once switched on it registers itself as a main-actor
// world portal (the engine loads ahead through it) and stays so; its on
// state is kept under its owner key.
#pragma once
#include "models/runtime/models.h"

struct OBJ_tdst_GameObject;

constexpr u32 IOPORTAL_C_Active = 0;        // int: saved
constexpr u32 IOPORTAL_C_ActiveAtLoad = 4;  // int
constexpr u32 IOPORTAL_C_PortalRef = 8;     // object
constexpr u32 IOPORTAL_C_PortalObject = 12; // object
constexpr u32 IOPORTAL_C_PortalList = 20;   // int[8], plain words 20..48
constexpr u32 IOPORTAL_C_Owner = 52;        // int: factory key, -1 none
constexpr u32 IOPORTAL_C_PortalValue = 56;  // int
constexpr i32 IOPORTAL_C_NbList = 8;
constexpr u32 IOPORTAL_C_GlobalKey = 0x4E000254u;

constexpr u32 IOPORTAL_C_KeyInit = 0x03001E43u, IOPORTAL_C_KeyMessages = 0x2B014DC3u, IOPORTAL_C_KeySave = 0x32014BA7u;

extern const MOD_tdst_Model IOPORTAL_gst_Model;

int IO_LoadingPortal_fn_Init();
int IO_LoadingPortal_fn_Messages();
int IO_LoadingPortal_fn_Save();

void IO_LoadingPortal_Activate(OBJ_tdst_GameObject* portal);
