// Visibility gates: a group of children shown or hidden by the side on
// which the hero leaves one of the gate's entry zones (along the zone's
// sight: shown; against it: hidden).
#pragma once
#include "models/runtime/models.h"

// Byte positions of the gate's variables.
constexpr u32 IOVISGATE_C_ZoneCount = 0;    // int: entry zones used (at most 20)
constexpr u32 IOVISGATE_C_EntryZones = 4;   // 20 object references (element i at 8 + 4 i)
constexpr u32 IOVISGATE_C_Entered = 88;     // int: the hero was in a zone
constexpr u32 IOVISGATE_C_LastZone = 92;    // object: the zone the hero was last in
constexpr u32 IOVISGATE_C_ShowZone = 96;    // object: the hero starting in it shows the children
constexpr u32 IOVISGATE_C_StartShown = 100; // int: the children start shown
constexpr u32 IOVISGATE_C_HideZone = 104;   // object: the hero starting in it hides them
constexpr i32 IOVISGATE_C_NbZones = 20;

constexpr u32 IOVISGATE_C_KeyInit = 0x0E001083u;
constexpr u32 IOVISGATE_C_KeyUpdate = 0x0E001085u;

extern const MOD_tdst_Model IOVISGATE_gst_Model;
u8* IO_VisGate_Vars(AI_tdst_Instance* instance);

// Table routines.
int IO_VisGate_fn_Init();
int IO_VisGate_fn_Update();
