// The hero visual restore: gives the hero back its own visual set-up.
#pragma once
#include "models/runtime/models.h"

constexpr u32 HEROVISUAL_C_VisualFlags = 28;  // int: the variant handed to the restore
constexpr u32 HEROVISUAL_C_KeyRestore = 0x3300108Du;
extern const MOD_tdst_Model HEROVISUAL_gst_Model;

int HeroVisualRestore_Restore();
