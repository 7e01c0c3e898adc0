// The companion script: a level object that listens to the interactive-object
// hub; hub values 1500 to 1504 set its five flag bits (value 1500 also
// releases the companion), which it keeps in its factory record. Every frame
// it also plays a sound when the watched spawner is down to its last enemy,
// and another once that one is gone.
#pragma once
#include "models/runtime/models.h"

struct OBJ_tdst_GameObject;

// Byte positions of the variables.
constexpr u32 IOCOMPSCR_C_Flags = 0;       // int mi_Flags: bits 0-4 from hub values 1500-1504
constexpr u32 IOCOMPSCR_C_SoundPlayed = 4; // int: the last-enemy sound was played
constexpr u32 IOCOMPSCR_C_Owner = 8;       // key of the factory record, -1 none
constexpr u32 IOCOMPSCR_C_Hero = 12;       // object: actor slot 0
constexpr u32 IOCOMPSCR_C_SpawnerKey = 16; // world key of the watched spawner, -1 none
constexpr u32 IOCOMPSCR_C_Companion = 20;  // object: actor slot 1

// The hub values heard (message 2/352): base + bit, bits 0-4.
constexpr i32 IOCOMPSCR_C_Base = 1500, IOCOMPSCR_C_NbBits = 5;
constexpr u32 IOCOMPSCR_C_LastEnemySound = 0xF00701CAu, IOCOMPSCR_C_NoEnemySound = 0xF00701CDu;
constexpr i32 IOCOMPSCR_C_SoundMode = 3;
// Game-state ints: mi_LevelNumber (set to 7) and mi_HubListenersOn.
constexpr u32 IOCOMPSCR_C_GsLevelNumber = 232, IOCOMPSCR_C_GsHubListeners = 280;
constexpr i32 IOCOMPSCR_C_Level = 7;

constexpr u32 IOCOMPSCR_C_ActivateKey = 0x8A000650u, IOCOMPSCR_C_InitKey = 0x8A000651u,
              IOCOMPSCR_C_ExitKey = 0x8A000652u, IOCOMPSCR_C_SpawnerSoundsKey = 0x64007831u,
              IOCOMPSCR_C_OnMessageKey = 0x8A0018AAu, IOCOMPSCR_C_SaveKey = 0x64008E76u;

extern const MOD_tdst_Model IOCOMPSCR_gst_Model;
u8* IO_CompanionScript_Vars(AI_tdst_Instance* instance);

// Table routines.
int IO_CompanionScript_fn_Init();
int IO_CompanionScript_fn_Exit();
int IO_CompanionScript_fn_SpawnerSounds();
int IO_CompanionScript_fn_OnMessage();
int IO_CompanionScript_fn_Save();

// Procedures on the script object.
// Bit 0 releases the companion; the other bits do nothing.
void IO_CompanionScript_OnFlagBit(OBJ_tdst_GameObject* object, i32 bit);
// mi_Flags from integer 0 of the owner's factory record, when it exists.
void IO_CompanionScript_LoadFlags(OBJ_tdst_GameObject* object);
// mi_Flags into integer 0 of the owner's record (created when missing);
// nothing for owner -1.
void IO_CompanionScript_SaveFlags(OBJ_tdst_GameObject* object);

// The companion at byte 20 of the level object ends its interaction, may
// fight again and follows the hero.
void LevelObject_ReleaseCompanion(OBJ_tdst_GameObject* object);
