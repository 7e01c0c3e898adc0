#include "ai/library/ai_control.h"

#include "ai/interp/ai_exec.h"
#include "ai/interp/ai_records.h"

// The current track of the current instance ends: no function, nothing to
// resume. The running function still goes on to its end.
i32 AI_EvalFunc_AITrackCurEnd_C() {
  AI_tdst_Instance* instance = AI_gpst_CurrentInstance;
  if (instance && AI_gi_CurrentTrack >= 0 && AI_gi_CurrentTrack < AI_C_NbTracks) {
    instance->apst_Tracks[AI_gi_CurrentTrack] = nullptr;
    instance->al_NodeSlots[AI_gi_CurrentTrack] = 0;
  }
  return 0;
}

AI_tdst_Node* AI_EvalFunc_AITrackCurEnd(AI_tdst_Node* node) {
  AI_EvalFunc_AITrackCurEnd_C();
  return node + 1;
}
