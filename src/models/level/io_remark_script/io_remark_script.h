// The remark script: a level object that listens to the sector manager.
// The first time the sector of value 1300 is switched on, a hero remark
// becomes due; it is said once the sector is on and the hero is available.
// The done and due bits are kept in the object's factory record.
#pragma once
#include "models/runtime/models.h"

struct OBJ_tdst_GameObject;

// Byte positions of the variables.
constexpr u32 IOREMSCR_C_SectorFlags = 0;    // int: bit 0 follows the sector value 1300
constexpr u32 IOREMSCR_C_PendingRemarks = 4; // int: bit 0, a remark is due
constexpr u32 IOREMSCR_C_DoneRemarks = 8;    // int: bit 0, the sector was switched on once
constexpr u32 IOREMSCR_C_Owner = 12;         // key of the factory record, -1 none
constexpr u32 IOREMSCR_C_Hero = 28;          // object: actor slot 0

constexpr i32 IOREMSCR_C_SectorValue = 1300;
constexpr i32 IOREMSCR_C_Bank = 130102;
// Game-state ints: mi_LevelNumber (set to 5) and mi_SectorListenersOn.
constexpr u32 IOREMSCR_C_GsLevelNumber = 232, IOREMSCR_C_GsSectorListeners = 260;
constexpr i32 IOREMSCR_C_Level = 5;

constexpr u32 IOREMSCR_C_ExitKey = 0x8A000642u, IOREMSCR_C_InitKey = 0x8A000643u,
              IOREMSCR_C_ActivateKey = 0x8A000644u, IOREMSCR_C_OnMessageKey = 0x8A000714u,
              IOREMSCR_C_UpdateKey = 0x8A000C39u;

extern const MOD_tdst_Model IOREMSCR_gst_Model;
u8* IO_RemarkScript_Vars(AI_tdst_Instance* instance);

// Table routines.
int IO_RemarkScript_fn_Exit();
int IO_RemarkScript_fn_Init();
int IO_RemarkScript_fn_OnMessage();
int IO_RemarkScript_fn_Update();

// Procedures on the script object.
// The done and due words into integers 0 and 1 of the owner's record
// (created when missing); nothing for owner -1.
void IO_RemarkScript_SaveFlags(OBJ_tdst_GameObject* object);
// Bit 0 switched on while its remark was never due: the remark becomes due.
void IO_RemarkScript_OnSectorFlag(OBJ_tdst_GameObject* object, i32 bit, i32 on);
void IO_RemarkScript_SetPending(OBJ_tdst_GameObject* object);
// While the hero is available: his remark, and nothing due any more.
void IO_RemarkScript_SayRemark(OBJ_tdst_GameObject* object);

// Byte 8 of the level object from integer 0 of its owner's (byte 12) record,
// byte 4 from integer 1, when the record exists.
void LevelObject_LoadFlagWords(OBJ_tdst_GameObject* object);
