// Rows 240-251 of the model link table: the GP13 moon-rod puzzle.
#include "models/level/gp13_puzzle/gp13_puzzle.h"
#include "models/runtime/models.h"

namespace {

const MOD_tdst_LinkRow kRows[] = {
    {240, 0x700001e0u, false, MOD_Native<GP13_Puzzle_Init>, "GP13_Puzzle_Init"},
    {241, 0x700001e7u, false, MOD_Native<GP13_Puzzle_Messages>, "GP13_Puzzle_Messages"},
    {242, 0x700001ebu, false, MOD_Native<GP13_Puzzle_Intro>, "GP13_Puzzle_Intro"},
    {243, 0x700001fdu, false, MOD_Native<GP13_Puzzle_Solved>, "GP13_Puzzle_Solved"},
    {244, 0x700001feu, false, MOD_Native<GP13_Puzzle_Beams>, "GP13_Puzzle_Beams"},
    {245, 0x7000020cu, false, MOD_Native<GP13_Puzzle_MoveTrack>, "GP13_Puzzle_MoveTrack"},
    {246, 0x70000439u, false, MOD_Native<GP13_Puzzle_GuideAnim>, "GP13_Puzzle_GuideAnim"},
    {247, 0x70000507u, false, MOD_Native<GP13_Puzzle_InitLinks>, "GP13_Puzzle_InitLinks"},
    {248, 0x70000509u, false, MOD_Native<GP13_Puzzle_Skip>, "GP13_Puzzle_Skip"},
    {249, 0x70005013u, false, MOD_Native<GP13_Puzzle_Hints>, "GP13_Puzzle_Hints"},
    {250, 0x70005daau, false, MOD_Native<GP13_Puzzle_StopLoopSound>, "GP13_Puzzle_StopLoopSound"},
    {251, 0x70005dadu, false, MOD_Native<GP13_Puzzle_DestroyBeams>, "GP13_Puzzle_DestroyBeams"},
};

}  // namespace

MOD_LINK_TABLE(GP13Puzzle, kRows);
