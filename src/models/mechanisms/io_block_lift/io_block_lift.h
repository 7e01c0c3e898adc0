// The block lift: a platform that turns half round while it rises to its
// top, then a column of three blocks sliding down past it, each recycled on
// top of the others (turned at random) once it reaches the bottom; after a
// finish request, the second recycle sends the platform up to its end,
// where the exit appears. The hero is told when he rides the lift.
#pragma once
#include "models/runtime/models.h"

constexpr u32 IOLIFT_C_TurnAngle = 0;      // float
constexpr u32 IOLIFT_C_State = 4;          // int: 0 start, 1 turn and rise, 2 blocks, 3 last rise
constexpr u32 IOLIFT_C_NextBlock = 8;      // int: the block to recycle next
constexpr u32 IOLIFT_C_TurnTime = 12;      // float
constexpr u32 IOLIFT_C_Cycles = 16;        // int: recycles seen since the finish request
constexpr u32 IOLIFT_C_Platform = 20;      // object
constexpr u32 IOLIFT_C_TopZ = 24;          // float
constexpr u32 IOLIFT_C_EndZ = 28;          // float
constexpr u32 IOLIFT_C_PlatformSight = 32; // vector
constexpr u32 IOLIFT_C_Exit = 44;          // object
constexpr u32 IOLIFT_C_BottomZ = 48;       // float
constexpr u32 IOLIFT_C_BlockAngles = 52;   // float array of 4
constexpr u32 IOLIFT_C_SoundMove = 72;     // int
constexpr u32 IOLIFT_C_SoundEnd = 76;      // int
constexpr u32 IOLIFT_C_Hide = 80;          // object
constexpr u32 IOLIFT_C_BaseX = 84;         // float
constexpr u32 IOLIFT_C_Step = 88;          // float: the frame time of the first run
constexpr u32 IOLIFT_C_BaseY = 92;         // float
constexpr u32 IOLIFT_C_FinishRequest = 96; // int
constexpr u32 IOLIFT_C_SoundStart = 100;   // int
constexpr u32 IOLIFT_C_Blocks = 108;       // objects, three in a row
constexpr i32 IOLIFT_C_NbBlocks = 3, IOLIFT_C_NbAngles = 4;
constexpr i32 IOLIFT_C_Track = 4;
constexpr float IOLIFT_C_TopRise = 70.0f, IOLIFT_C_EndRise = 154.0f, IOLIFT_C_Spacing = 30.0f,
                IOLIFT_C_Speed = 4.0f, IOLIFT_C_DefaultTurnTime = 17.0f;

extern const MOD_tdst_Model IOLIFT_gst_Model;

int IO_BlockLift_fn_Init();
int IO_BlockLift_fn_Messages();
int IO_BlockLift_fn_Finish();
int IO_BlockLift_fn_Run();
