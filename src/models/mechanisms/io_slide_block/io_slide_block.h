// The slide block: a pull switch (handle, ring, drawer) that the hero drags
// away from its rest position. Pulled over its full length it switches its
// targets on; let go, it slides back, its progress driving linked objects,
// and at rest it switches the targets off after a delay.
#pragma once
#include "models/runtime/models.h"

struct OBJ_tdst_GameObject;

// Byte positions of the variables; arrays have one header word.
constexpr u32 IOSLIDE_C_ReturnSpeed = 0;          // float
constexpr u32 IOSLIDE_C_ReturnRequested = 4;      // int
constexpr u32 IOSLIDE_C_Enabled = 8;              // int
constexpr u32 IOSLIDE_C_Disabled = 24;            // int
constexpr u32 IOSLIDE_C_Progress = 28;            // float: progress of the last frame
constexpr u32 IOSLIDE_C_On = 32;                  // int
constexpr u32 IOSLIDE_C_BlockState = 48;          // int: 0 idle, 7 locked out, 8 at rest switching off
constexpr u32 IOSLIDE_C_OffTime = 56;             // float
constexpr u32 IOSLIDE_C_GrabTime = 60;            // float
constexpr u32 IOSLIDE_C_Grabber = 64;             // object
constexpr u32 IOSLIDE_C_AllowedChoices = 68;      // int[6]: the hero's choices while restricted
constexpr u32 IOSLIDE_C_NoLock = 96;              // int
constexpr u32 IOSLIDE_C_LinkedLoopSounds = 100;   // int[5]
constexpr u32 IOSLIDE_C_SwitchTargets = 124;      // object[25]
constexpr u32 IOSLIDE_C_Key = 232;                // int: hub key, -1 none
constexpr u32 IOSLIDE_C_LinkedLoopModes = 236;    // int[5]
constexpr u32 IOSLIDE_C_RestrictChoices = 260;    // int: the hero chooses only among the allowed
constexpr u32 IOSLIDE_C_StartSound = 268;         // int
constexpr u32 IOSLIDE_C_OffTimerArm = 272;        // int
constexpr u32 IOSLIDE_C_OffDelay = 276;           // float
constexpr u32 IOSLIDE_C_EndSound = 280;           // int
constexpr u32 IOSLIDE_C_HeroValue = 284;          // int: value handed to the hero
constexpr u32 IOSLIDE_C_Owner = 300;              // int: factory key, -1 none
constexpr u32 IOSLIDE_C_Length = 304;             // float
constexpr u32 IOSLIDE_C_LinkedEndModes = 308;     // int[5]
constexpr u32 IOSLIDE_C_Linked = 332;             // object[5]
constexpr u32 IOSLIDE_C_LoopSound = 356;          // int
constexpr u32 IOSLIDE_C_LinkedStartSounds = 360;  // int[5]
constexpr u32 IOSLIDE_C_ReturnTime = 384;         // float
constexpr u32 IOSLIDE_C_RestPosition = 388;       // vector
constexpr u32 IOSLIDE_C_LinkedStartModes = 400;   // int[5]
constexpr u32 IOSLIDE_C_LinkedLoopHandles = 424;  // int[5]: -2 none
constexpr u32 IOSLIDE_C_LoopHandle = 448;         // int: -2 none
constexpr u32 IOSLIDE_C_LockedProgress = 456;     // float
constexpr u32 IOSLIDE_C_LinkedEndSounds = 460;    // int[5]

constexpr i32 IOSLIDE_C_NbLinked = 5, IOSLIDE_C_NbTargets = 25, IOSLIDE_C_NbAllowedChoices = 6;
constexpr i32 IOSLIDE_C_Locked = 7, IOSLIDE_C_SwitchingOff = 8;
// The hub's registry type of slide blocks.
constexpr i32 IOSLIDE_C_HubType = 9;

extern const MOD_tdst_Model IOSLIDE_gst_Model;
u8* IO_SlideBlock_Vars(AI_tdst_Instance* instance);

// Element i of a one-dimensional array variable.
constexpr u32 IOSLIDE_At(u32 array, i32 i) { return array + 4 + 4 * static_cast<u32>(i); }

int IO_SlideBlock_HandleMessages();
int IO_SlideBlock_Motion();
int IO_SlideBlock_Leave();
int IO_SlideBlock_Init();
int IO_SlideBlock_Start();

// Message 213 with type 1 and the progress to the target.
void IO_SlideBlock_SendProgress(OBJ_tdst_GameObject* block, OBJ_tdst_GameObject* target, float progress);
void IO_SlideBlock_SaveState(OBJ_tdst_GameObject* block);
// The state, the times and the progress back from the owner key's record.
void IO_SlideBlock_LoadState(OBJ_tdst_GameObject* block);

// The hero's choice: the fallback when the block is fully pulled, switching
// off at rest, or restricted to choices the wanted one is not among; else the
// wanted one.
void IO_SlideBlock_FilterChoice(OBJ_tdst_GameObject* block, i32* out, i32 wanted, i32 fallback);
// The value the block hands the hero (its resistance to the pull).
void IO_SlideBlock_GetValue284(OBJ_tdst_GameObject* block, i32* out);
