// The sequence started once.
#include "ai/library/ai_control.h"
#include "models/runtime/call_log.h"
#include "models/mechanisms/io_sequence/io_sequence.h"

namespace {

constexpr MOD_tdst_VarLayout kLayout[] = {
    {IOSEQ_C_Started, MOD_VarKind::Int, MOD_VarKind::Int, {}, "b_Started"},
    {IOSEQ_C_Blocked, MOD_VarKind::Int, MOD_VarKind::Int, {}, "b_Blocked"},
};

AI_tdst_Function* RunRoutine() {
  static MOD_tdst_ProcStamp s_stamp;
  static AI_tdst_Function* s_run = nullptr;
  // The routine is looked up again only when the stamp asks for it.
  if (s_stamp.MustResolve()) s_run = MOD_ResolveFunction(IOSEQ_C_KeyRun);
  return s_run;
}

}  // namespace

// The 2 is the number of rows in kLayout and must change with it.
const MOD_tdst_Model IOSEQ_gst_Model = {"IO_Sequence", kLayout, 2};

void IO_SequenceStart(OBJ_tdst_GameObject* object) {
  MOD_LogCall("IO_SequenceStart %u", plat::PtrToWord(object));
  MOD_ProcFrame frame(object);
  u8* v = MOD_VarsOf<u8>(IOSEQ_gst_Model, frame.Instance());
  if (!v) return;
  AI_tdst_Function* run = RunRoutine();
  // Either flag ends the call before anything is changed.
  if (MOD_GetInt(v, IOSEQ_C_Started) != 0 || MOD_GetInt(v, IOSEQ_C_Blocked) != 0) return;
  // Nothing here clears this flag, so a second call returns above and does not put the routine on
  // track 2 again.
  MOD_SetInt(v, IOSEQ_C_Started, 1);
  AI_EvalFunc_AITrackChange_C(2, run);
}
