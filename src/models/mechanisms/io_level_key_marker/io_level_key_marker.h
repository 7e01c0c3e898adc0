// The level key marker: names the level's map as the requested map in the
// game state, every run.
#pragma once
#include "models/runtime/models.h"

constexpr u32 IOLEVELKEY_C_SetKey = 0x03000567u;
constexpr u32 IOLEVELKEY_C_MapKey = 0x0E00016Cu;
// The game-state int written: mi_RequestedMap.
constexpr u32 IOLEVELKEY_C_GsRequestedMap = 240;

int IO_LevelKeyMarker_fn_Set();
