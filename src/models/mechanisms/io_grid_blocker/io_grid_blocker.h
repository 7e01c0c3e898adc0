// The grid blocker: an invisible object that blocks or frees the navigation
// grid cells under its bounding box on two configurable messages, and can
// switch itself back after a delay.
//
// A message selector's low 16 bits are the message id; a selector above
// 0xFFFF also asks the message's type to equal its high 16 bits.
#pragma once
#include "models/runtime/models.h"

constexpr u32 IOGRIDBLOCK_C_SwitchTime = 0;    // float
constexpr u32 IOGRIDBLOCK_C_AutoOnDelay = 4;   // float
constexpr u32 IOGRIDBLOCK_C_AutoOffDelay = 8;  // float
constexpr u32 IOGRIDBLOCK_C_OnSelector = 12;   // int
constexpr u32 IOGRIDBLOCK_C_AutoOn = 20;       // int
constexpr u32 IOGRIDBLOCK_C_OffSelector = 24;  // int
constexpr u32 IOGRIDBLOCK_C_StartOn = 28;      // int
constexpr u32 IOGRIDBLOCK_C_RectMin = 32;      // vector
constexpr u32 IOGRIDBLOCK_C_AutoOff = 44;      // int
constexpr u32 IOGRIDBLOCK_C_RectMax = 48;      // vector
constexpr u32 IOGRIDBLOCK_C_IsOn = 60;         // int
constexpr u32 IOGRIDBLOCK_C_BlockKind = 64;    // int: 1 adds 24, 2 adds 32, else the grid is left alone

// The selector that stands for 110 / 111 with automatic switching.
constexpr i32 IOGRIDBLOCK_C_AutoSelector = 999999;

extern const MOD_tdst_Model IOGRIDBLOCK_gst_Model;
u8* IO_GridBlocker_Vars(AI_tdst_Instance* instance);

int IO_GridBlocker_fn_Init();
int IO_GridBlocker_fn_Start();
int IO_GridBlocker_fn_Run();
