// The level number marker: gives the game state the level number 8, every
// run.
#pragma once
#include "models/runtime/models.h"

constexpr u32 IOLEVELNUM_C_SetKey = 0x8A000707u;
constexpr i32 IOLEVELNUM_C_Level = 8;
// The game-state int written: mi_LevelNumber.
constexpr u32 IOLEVELNUM_C_GsLevelNumber = 232;

int IO_LevelNumberMarker_fn_Set();
