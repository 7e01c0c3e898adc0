// The door: an object moved between a closed and an open placement, by
// translation (a world offset or one in its own axes) or by turning its
// sight about an axis. An activator opens it (type 206); it stays open for
// a set time, or until its plate reports it free, then closes, asking its
// activator for leave first when so set up. Each phase may switch the
// collision, mark navigation grid cells and play its sounds. Message 213
// drives it to a fraction of its way. The state is kept under the owner
// key; the key number lets others find it through the hub.
#pragma once
#include "models/runtime/models.h"

struct OBJ_tdst_GameObject;

// Byte positions of the door's variables.
constexpr u32 IODOOR_C_AnswerRequested = 0, IODOOR_C_PlateFree = 4, IODOOR_C_Locked = 8, IODOOR_C_State = 12;
constexpr u32 IODOOR_C_StateTime = 16;             // float
constexpr u32 IODOOR_C_ReopenRequested = 20;
constexpr u32 IODOOR_C_GridAxis = 24;              // vector
constexpr u32 IODOOR_C_CollisionWhenOpen = 40, IODOOR_C_CollisionWhileOpening = 44;
constexpr u32 IODOOR_C_OpenTime = 48;              // float
constexpr u32 IODOOR_C_StopSound = 52, IODOOR_C_ToggleCollision = 56, IODOOR_C_GridClosedValue = 60,
              IODOOR_C_MoveSound = 64, IODOOR_C_CloseStartHandle = 68, IODOOR_C_OpenStartSound = 72,
              IODOOR_C_IOKey = 76, IODOOR_C_Enabled = 80, IODOOR_C_ClosedSoundHandle = 84,
              IODOOR_C_OpenAtStart = 88, IODOOR_C_ModelActivated = 92, IODOOR_C_CollisionWhenClosed = 96;
constexpr u32 IODOOR_C_RotationAxis = 100;         // vector: null = the door translates
constexpr u32 IODOOR_C_CloseStartSound = 112, IODOOR_C_ClosedSoundMode = 116;
constexpr u32 IODOOR_C_OpenPlacement = 120;        // vector: position or sight
constexpr u32 IODOOR_C_Translation = 132;          // vector: world offset
constexpr u32 IODOOR_C_StopSoundMode = 144;
constexpr u32 IODOOR_C_RotationAngle = 148;        // float: radians
constexpr u32 IODOOR_C_GridMode = 152, IODOOR_C_CloseMoveHandle = 156, IODOOR_C_AskBeforeClosing = 160;
constexpr u32 IODOOR_C_LocalOffset = 164;          // vector: offset in the door's axes
constexpr u32 IODOOR_C_GridHalfLength = 176;       // float
constexpr u32 IODOOR_C_GridOpenValue = 180;
constexpr u32 IODOOR_C_Activators = 184;           // object array of 2
constexpr u32 IODOOR_C_Owner = 196, IODOOR_C_WaitForPlate = 200;
constexpr u32 IODOOR_C_CloseDuration = 204;        // float
constexpr u32 IODOOR_C_ClosedPlacement = 208;      // vector: position or sight
constexpr u32 IODOOR_C_ClosedEffect = 220, IODOOR_C_CollisionWhileClosing = 224, IODOOR_C_CloseStartSoundMode = 228;
constexpr u32 IODOOR_C_OpenDuration = 232;         // float
constexpr u32 IODOOR_C_GridBoxMin = 236;           // vector
constexpr u32 IODOOR_C_StopSoundHandle = 248;
constexpr u32 IODOOR_C_GridBoxMax = 252;           // vector
constexpr u32 IODOOR_C_MoveSoundMode = 264, IODOOR_C_OpenMoveHandle = 268, IODOOR_C_ClosedSound = 272,
              IODOOR_C_OpenStartSoundMode = 276, IODOOR_C_OpenStartHandle = 280;
constexpr i32 IODOOR_C_NbActivators = 2;

// Activators of this model keep the door waiting for their answer.
constexpr u32 IODOOR_C_AskingModel = 0x08001415u;
// The graphic object of the closed effect.
constexpr u32 IODOOR_C_ClosedEffectObject = 0x870053E8u;

extern const MOD_tdst_Model IODOOR_gst_Model;
u8* IO_Door_Vars(AI_tdst_Instance* instance);

// Table routines.
int IO_Door_Setup();
int IO_Door_Init();
int IO_Door_Messages();
int IO_Door_Run();
int IO_Door_SyncState();
int IO_Door_End();
int IO_Door_OnSave();

// Procedures.
void IO_Door_MarkGridLine(OBJ_tdst_GameObject* door, const MATH_tdst_Vector* start,
                          const MATH_tdst_Vector* direction, i32 value);
void IO_Door_SetCollision(OBJ_tdst_GameObject* door, i32 on);
// The state word under the owner key: the state (opening kept as open,
// closing as closed) in bits 0-3, then the flags from bit 4.
void IO_Door_SaveState(OBJ_tdst_GameObject* door);
void IO_Door_RestoreState(OBJ_tdst_GameObject* door);
void IO_Door_MarkGridOpen(OBJ_tdst_GameObject* door);
void IO_Door_MarkGridClosed(OBJ_tdst_GameObject* door);
