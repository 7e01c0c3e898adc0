// A puzzle model: the procedure compiled among the hero's rows that brings a
// puzzle up to date, and the puzzle's own procedures it calls.
#pragma once
#include "models/runtime/models.h"

struct OBJ_tdst_GameObject;

// The two words of the puzzle's variables the refresh uses.
struct PuzzleGroup_tdst_Vars {
  u8 uc_Before16[16];
  i32 i_Word16;  // +16 0: the refresh runs the puzzle's check; else it switches the linked objects on
  u8 uc_Before148[128];
  i32 i_Word148;  // +148 cleared by the refresh
};

extern const MOD_tdst_Model PUZZLEGROUP_gst_Model;

// Clears the word at +148; then the check when the word at +16 is 0, else the
// two linked objects switched on.
void PuzzleGroup_Refresh(OBJ_tdst_GameObject* puzzle);

// The puzzle's own procedures.
void PuzzleGroup_Check(OBJ_tdst_GameObject* puzzle);
void PuzzleGroup_SetLinked(OBJ_tdst_GameObject* puzzle, i32 on);
