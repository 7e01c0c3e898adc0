// A table routine run on an object's track as the AI pass would.
#pragma once
#include "ai/interp/ai_exec.h"
#include "models/runtime/models.h"

// Runs routine with the object's context and `track` as the current track;
// the routine's result.
inline int RunOnTrack(OBJ_tdst_GameObject* object, i32 track, int (*routine)()) {
  MOD_ProcFrame frame(object);
  const i32 savedTrack = AI_gi_CurrentTrack;
  AI_gi_CurrentTrack = track;
  const int r = routine();
  AI_gi_CurrentTrack = savedTrack;
  return r;
}
