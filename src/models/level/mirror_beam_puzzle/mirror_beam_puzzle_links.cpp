// Rows 233-239 of the model link table: the mirror puzzle.
#include "models/level/mirror_beam_puzzle/mirror_beam_puzzle.h"
#include "models/runtime/models.h"

namespace {

// Every row pairs a link number and a key with a native routine, given as a template argument, and
// with the same routine's name as text, so renaming a routine means changing both places in its
// row.
const MOD_tdst_LinkRow kRows[] = {
    {233, MIRROR_C_InitKey, false, MOD_Native<Mirror_Beam_Puzzle_Init>, "Mirror_Beam_Puzzle_Init"},
    {234, MIRROR_C_MessagesKey, false, MOD_Native<Mirror_Beam_Puzzle_Messages>, "Mirror_Beam_Puzzle_Messages"},
    {235, MIRROR_C_RestoreKey, false, MOD_Native<Mirror_Beam_Puzzle_Restore>, "Mirror_Beam_Puzzle_Restore"},
    {236, MIRROR_C_RemoveKey, false, MOD_Native<Mirror_Beam_Puzzle_Remove>, "Mirror_Beam_Puzzle_Remove"},
    {237, MIRROR_C_StepKey, false, MOD_Native<Mirror_Beam_Puzzle_Step>, "Mirror_Beam_Puzzle_Step"},
    {238, MIRROR_C_RefreshKey, false, MOD_Native<Mirror_Beam_Puzzle_RefreshBeams>,
     "Mirror_Beam_Puzzle_RefreshBeams"},
    {239, MIRROR_C_SaveStateKey, false, MOD_Native<Mirror_Beam_Puzzle_SaveState>, "Mirror_Beam_Puzzle_SaveState"},
};

}  // namespace

// kRows sits in the unnamed namespace, so this line is its single way out.
MOD_LINK_TABLE(MirrorBeamPuzzle, kRows);
