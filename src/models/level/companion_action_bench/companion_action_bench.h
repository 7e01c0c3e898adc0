// Companion action bench: a level object that shows the companion's moves
// one entry at a time under pad control. Nine entries each name a place
// where the companion is put and a target it walks to, or (entries 3-6) an
// object it interacts with. While the bench is active the hero is hidden
// and held at the companion's position.
#pragma once
#include "models/runtime/models.h"

struct OBJ_tdst_GameObject;

// Byte positions of the model's variables.
constexpr u32 CABENCH_C_Interact0 = 4;  // objects o_Interact0 ... o_Interact3 at 4 + 4k: entries 3-6
constexpr u32 CABENCH_C_Active = 20;    // int: the bench works while non-zero
constexpr u32 CABENCH_C_Entry = 24;     // int: the selected entry, 0-8
constexpr u32 CABENCH_C_Places = 32;    // object o_Place[i] at 32 + 8i
constexpr u32 CABENCH_C_Targets = 36;   // object o_Target[i] at 36 + 8i
constexpr u32 CABENCH_C_Hero = 104;     // object: actor slot 0
constexpr u32 CABENCH_C_Companion = 108;  // object: actor slot 1

constexpr i32 CABENCH_C_NbEntries = 9;

// The four level objects hidden while the bench works, and the hero object.
constexpr u32 CABENCH_C_HiddenKeys[4] = {0x130033FDu, 0x057CC800u, 0x3F000E2Fu, 0x2E010F40u};
constexpr u32 CABENCH_C_HeroKey = 0xCC000431u;

extern const MOD_tdst_Model CABENCH_gst_Model;

// Table routines (rows 168-169 of the model link table).
int CompanionActionBench_Control();
int CompanionActionBench_StartUp();

// The companion released, joined to the hero, put at the entry's place and
// turned along +x. An entry outside 0-8 is taken as entry 0.
void CompanionActionBench_ShowEntry(OBJ_tdst_GameObject* object, i32 entry);
// The entry shown, then played: entries 3-6 as an interaction with their
// object, the others as a walk to their target.
void CompanionActionBench_PlayEntry(OBJ_tdst_GameObject* object, i32 entry);
