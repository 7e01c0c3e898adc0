// Table routines not built yet (the demonstration, the solved and beam
// sequences, the guide's action list and the skip watcher): each reports
// its call and ends its frame normally.
#include "models/gp13_puzzle/gp13_puzzle.h"
#include "platform/pending_trace.h"

int GP13_Puzzle_Intro() {
  PLAT_PendingCall(0, "GP13_Puzzle_Intro");
  return MOD_C_Done;
}
int GP13_Puzzle_Solved() {
  PLAT_PendingCall(0, "GP13_Puzzle_Solved");
  return MOD_C_Done;
}
int GP13_Puzzle_Beams() {
  PLAT_PendingCall(0, "GP13_Puzzle_Beams");
  return MOD_C_Done;
}
int GP13_Puzzle_GuideAnim() {
  PLAT_PendingCall(0, "GP13_Puzzle_GuideAnim");
  return MOD_C_Done;
}
int GP13_Puzzle_Skip() {
  PLAT_PendingCall(0, "GP13_Puzzle_Skip");
  return MOD_C_Done;
}
