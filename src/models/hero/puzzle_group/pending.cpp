// Procedures not built yet: no effect; each reports its call.
#include "models/hero/puzzle_group/puzzle_group.h"

#include "platform/p32.h"
#include "platform/pending_trace.h"

void PuzzleGroup_Check(OBJ_tdst_GameObject* puzzle) {
  PLAT_PendingCall(0, "PuzzleGroup_Check %u", plat::PtrToWord(puzzle));
}
void PuzzleGroup_SetLinked(OBJ_tdst_GameObject* puzzle, i32 on) {
  PLAT_PendingCall(0, "PuzzleGroup_SetLinked %u %d", plat::PtrToWord(puzzle), on);
}
