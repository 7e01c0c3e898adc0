// The start of a rewind on the rewind manager.
#include "ai/library/ai_control.h"
#include "ai/library/ai_obj.h"
#include "ai/library/ai_snd.h"
#include "ai/library/ai_time.h"
#include "ai/library/ai_vcr.h"
#include "models/runtime/call_log.h"
#include "models/managers/vcr_manager/vcr_manager.h"
#include "sound/sndi/sndi.h"

namespace {

constexpr u32 kStartSound1 = 0xF0030003u, kStartSound2 = 0xF0030001u;
constexpr float kLongestRewind = 10.0f, kStartSpeed = 0.01f;
constexpr i32 kVoices = 1, kSoundMode = 2;
constexpr u32 kTypeFlagPaused = 0x4000u;

struct Refs {
  u32 sound1 = 0, sound2 = 0;
  AI_tdst_Function* control = nullptr;
};
// The two sounds and the control routine are resolved from their keys only when the stamp asks for
// it; between those moments a start reuses the stored results.
const Refs& Resolved() {
  static MOD_tdst_ProcStamp s_stamp;
  static Refs s_refs;
  if (s_stamp.MustResolve()) {
    s_refs.sound1 = MOD_ResolveSound(kStartSound1);
    s_refs.sound2 = MOD_ResolveSound(kStartSound2);
    s_refs.control = MOD_ResolveFunction(VCRMGR_C_KeyControl);
  }
  return s_refs;
}

}  // namespace

void VCR_Manager_StartRewind(OBJ_tdst_GameObject* manager, float seconds, i32 playerControlled, i32 resetRecording,
                             i32* out) {
  MOD_LogCall("VCR_Manager_StartRewind %u %.9g %d %d", plat::PtrToWord(manager), seconds, playerControlled,
              resetRecording);
  MOD_ProcFrame frame(manager);
  VCR_Manager_tdst_Vars* v = VCR_Manager_Vars(frame.Instance());
  if (!v) return;
  const Refs& refs = Resolved();
  // Tested before anything is written, so a refused start leaves the values of the rewind that is
  // playing as they were.
  if (AI_EvalFunc_VCRIsRewinding_C() == 1) {
    *out = 0;
    return;
  }
  // A longer rewind than the recorder keeps is reported and still used.
  if (!(seconds <= kLongestRewind)) AIC_ReportError("VCR_Manager : Invalid rewind time.", manager);
  // A zero becomes 10, while 12 is reported above and still stored as 12; the negated comparison
  // makes a NaN reported as well.
  v->mf_MaxTime = seconds == 0.0f ? kLongestRewind : seconds;
  v->mi_PlayerControlled = playerControlled;
  v->mi_ResetRecording = resetRecording;
  v->mi_Done = 0;
  // Silencing comes first because the two start sounds below must not be caught by it.
  SNDI_StopCategory(kVoices);
  SNDI_PauseAllButCategory(kVoices);
  AI_EvalFunc_SNDPlay_C(manager, kSoundMode, refs.sound1);
  AI_EvalFunc_SNDPlay_C(manager, kSoundMode, refs.sound2);
  v->mf_RewindSpeed = kStartSpeed;
  v->mf_StartTime = AI_EvalFunc_TIMEGet_C();
  // The recorder gets the same speed as the variable, and gets it before the rewind starts, so
  // playback does not begin at an earlier speed.
  AI_EvalFunc_VCRSetRewindSpeed_C(kStartSpeed);
  VCR_Manager_Create(manager);
  AI_EvalFunc_VCRStartRewind_C();
  AI_EvalFunc_AITrackChange_C(2, refs.control);
  AI_EvalFunc_OBJSetTypeFlags_C(manager, 0, kTypeFlagPaused);
  *out = 1;
}
