// The moon-rod puzzle's release procedure, compiled among the hero's rows: a
// handle let go (or a target list's switch) brings the puzzle up to date so
// that it hears the next handle move.
#pragma once
#include "models/runtime/models.h"

struct OBJ_tdst_GameObject;

// The two words of the puzzle's variables the refresh uses.
struct PuzzleGroup_tdst_Vars {
  u8 uc_Before16[16];
  i32 i_Word16;  // +16 a handle move runs: the refresh locks the handles; else it lights the aligned socket
  u8 uc_Before148[128];
  i32 i_Word148;  // +148 the puzzle is busy with a handle move; cleared by the refresh
};

extern const MOD_tdst_Model PUZZLEGROUP_gst_Model;

// Clears the busy word at +148; then, while the move of +16 runs, the two
// handles locked, else the socket of the first aligned rod lit.
void PuzzleGroup_Refresh(OBJ_tdst_GameObject* puzzle);
