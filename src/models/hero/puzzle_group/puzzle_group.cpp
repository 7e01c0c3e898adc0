/*
 * Brings a puzzle up to date in one call: it clears one word of the puzzle's variables, then lets
 * a second word choose which puzzle procedure runs.
 */
#include "models/hero/puzzle_group/puzzle_group.h"

#include <cstddef>

#include "models/level/gp13_puzzle/gp13_puzzle.h"

namespace {

// The layout rows repeat these offsets as bare numbers, so a shifted field must stop the build.
static_assert(offsetof(PuzzleGroup_tdst_Vars, i_Word16) == 16);
static_assert(offsetof(PuzzleGroup_tdst_Vars, i_Word148) == 148);

const MOD_tdst_VarLayout kLayout[] = {
    {16, MOD_VarKind::Int, MOD_VarKind::Int, {}, "i_Word16"},
    {148, MOD_VarKind::Int, MOD_VarKind::Int, {}, "i_Word148"},
};

}  // namespace

const MOD_tdst_Model PUZZLEGROUP_gst_Model = {"PuzzleGroup", kLayout,
                                              static_cast<i32>(sizeof(kLayout) / sizeof(kLayout[0]))};

void PuzzleGroup_Refresh(OBJ_tdst_GameObject* puzzle) {
  MOD_ProcFrame frame(puzzle);
  auto* v = MOD_VarsOf<PuzzleGroup_tdst_Vars>(PUZZLEGROUP_gst_Model, frame.Instance());
  if (!v) return;
  v->i_Word148 = 0;
  if (v->i_Word16 == 0)
    GP13_Puzzle_LightAlignedSocket(puzzle);
  else
    GP13_Puzzle_LockHandles(puzzle, 1);
}
