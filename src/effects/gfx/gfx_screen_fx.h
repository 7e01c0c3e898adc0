// The full-screen effect driver (effect type 26): a script starts, holds and
// ends one of three timed full-screen looks made of the renderer's numbered
// full-screen effects, or plays a short flash. The effect draws nothing
// itself: every draw takes its one-shot command, advances its phase and
// writes the parameters of the full-screen effects of its mode.
#pragma once
#include "platform/types.h"

// Commands (consumed at every draw).
constexpr i32 GFX_C_ScreenFX_None = 0;
constexpr i32 GFX_C_ScreenFX_Start = 1;
constexpr i32 GFX_C_ScreenFX_Stop = 2;
constexpr i32 GFX_C_ScreenFX_Pulse = 3;
constexpr i32 GFX_C_ScreenFX_Kick = 4;
constexpr i32 GFX_C_ScreenFX_Flash = 5;

// Phases.
constexpr u32 GFX_C_ScreenFX_RampIn = 0;
constexpr u32 GFX_C_ScreenFX_Hold = 1;
constexpr u32 GFX_C_ScreenFX_RampOut = 2;
constexpr u32 GFX_C_ScreenFX_FlashPhase = 3;

// Bits of ul_Pulses (mode 2).
constexpr u32 GFX_C_ScreenFX_PulseRunning = 0x1;
constexpr u32 GFX_C_ScreenFX_KickAsked = 0x2;

// Created zero-filled: mode 0, ramp-in at time 0, no command.
struct GFX_tdst_ScreenFX {
  float f_Variation;  // mode 0: shifts the strength and the level around 0.5
  i32 l_Command;
  i32 l_Mode;         // 0, 1 or 2; other values run without doing anything
  float f_Strength;   // mode 0: last strength given to effect 17
  float f_Level;      // mode 0: last level given to effect 21
  float f_Angle;      // mode 0: last angle given to effect 24
  float f_Time;       // seconds in the current phase
  u32 ul_Phase;
  u32 ul_Pulses;
  float f_PulseTime;  // mode 2: seconds since the pulse started
};

void* GFX_ScreenFXCreate();
// Switches off the full-screen effects of the mode.
void GFX_ScreenFXDestroy(void* pst_Data);
// Non-zero while running, 0 once finished.
i32 GFX_ScreenFXRender(void* pst_Data);

void GFX_ScreenFXInitEffect17();
void GFX_ScreenFXResetEffect24();
void GFX_ScreenFXStopMode0();
i32 GFX_ScreenFXRunMode0(GFX_tdst_ScreenFX* pst_Data);
i32 GFX_ScreenFXRunMode1(GFX_tdst_ScreenFX* pst_Data);
i32 GFX_ScreenFXRunMode2(GFX_tdst_ScreenFX* pst_Data);
