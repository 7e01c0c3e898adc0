// An object that turns about the vertical axis when another mechanism tells
// it to: message 213 sets its angle from a progress (type 1) or adds a step
// (type 3), between two limits. Angle and flags are saved by owner key.
#pragma once
#include "models/runtime/models.h"

struct OBJ_tdst_GameObject;

constexpr u32 IOTURNER_C_BaseSight = 0;    // vector
constexpr u32 IOTURNER_C_TurnFlags = 12;   // int: flags below
constexpr u32 IOTURNER_C_Angle = 16;       // float: radians
constexpr u32 IOTURNER_C_MaxAngle = 20;    // float: degrees in the data, radians after set-up
constexpr u32 IOTURNER_C_AngleFactor = 24; // int
constexpr u32 IOTURNER_C_MinAngle = 28;    // float: degrees in the data, radians after set-up
constexpr u32 IOTURNER_C_Owner = 32;       // int: factory key, -1 none

constexpr i32 IOTURNER_C_FlagTurning = 0x1, IOTURNER_C_FlagAtMax = 0x2, IOTURNER_C_FlagAtMin = 0x4;

extern const MOD_tdst_Model IOTURNER_gst_Model;
u8* IO_LinkedTurner_Vars(AI_tdst_Instance* instance);

int IO_LinkedTurner_HandleMessages();
int IO_LinkedTurner_Init();
int IO_LinkedTurner_Leave();

void IO_LinkedTurner_fn_SaveState(OBJ_tdst_GameObject* object);
void IO_LinkedTurner_fn_LoadState(OBJ_tdst_GameObject* object);
