// A piece of a breakable structure: one kind of hit breaks it (it plays the
// break action of its state) and every piece linked to it breaks with it.
#pragma once
#include "models/runtime/models.h"

struct OBJ_tdst_GameObject;

constexpr u32 IOLINKBREAK_C_BreakState = 0;     // int: 0-3 intact, 4 broken
constexpr u32 IOLINKBREAK_C_LinkedPieces = 4;   // 2-D array of objects, 4 x 2
constexpr u32 IOLINKBREAK_C_BreakActions = 64;  // int array of 4
constexpr i32 IOLINKBREAK_C_Broken = 4;

extern const MOD_tdst_Model IOLINKBREAK_gst_Model;
u8* IO_LinkedBreakable_Vars(AI_tdst_Instance* instance);

int IO_LinkedBreakable_fn_Listen();

void IO_LinkedBreakable_Break(OBJ_tdst_GameObject* piece);
void IO_LinkedBreakable_BreakLinked(OBJ_tdst_GameObject* piece);
