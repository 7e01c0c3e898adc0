/*
 * Runs a timed sequence: a trigger message clears the done flags, stamps the time and starts the
 * run routine, which switches on the visuals whose delay has passed and stops its track when none
 * remain. The camera shake and the queue entry are marked pending at the trigger and used up in
 * the shared switch-on step, so ten visuals do not repeat them. A stop message switches the
 * visuals off and stops the track. Saving records whether the run routine is on its track, and
 * Init uses that record to send the trigger again.
 */
#include "models/mechanisms/io_timed_visuals/io_timed_visuals.h"

#include "ai/library/ai_control.h"
#include "ai/library/ai_fact.h"
#include "ai/library/ai_gro.h"
#include "ai/library/ai_msg.h"
#include "ai/library/ai_time.h"
#include "ai/library/ai_vcr.h"
#include "models/runtime/call_log.h"
#include "models/camera/camera/camera.h"
#include "models/level/timed_queue/timed_queue.h"

namespace {

constexpr i32 kFactInteger = 0x20;
constexpr i32 kOn = 0x40, kHidden = 0x40000, kOff2 = 0x40, kPrepared2 = 8;

#define IOTV_INT(at, name) {at, MOD_VarKind::Int, MOD_VarKind::Int, {}, name}
#define IOTV_FLOAT(at, name) {at, MOD_VarKind::Float, MOD_VarKind::Float, {}, name}
#define IOTV_OBJ(at, name) {at, MOD_VarKind::Object, MOD_VarKind::Object, {}, name}
// Positions must match the offsets in IOTV_tdst_Vars, because the routines reach the same bytes
// through the struct. Its two unused words, at 8 and 52, have no row.
const MOD_tdst_VarLayout kLayout[] = {
    IOTV_INT(0, "mi_QueuePending"),
    IOTV_FLOAT(4, "mf_StartTime"),
    IOTV_INT(12, "ai_Done[0]"), IOTV_INT(16, "ai_Done[1]"), IOTV_INT(20, "ai_Done[2]"), IOTV_INT(24, "ai_Done[3]"),
    IOTV_INT(28, "ai_Done[4]"), IOTV_INT(32, "ai_Done[5]"), IOTV_INT(36, "ai_Done[6]"), IOTV_INT(40, "ai_Done[7]"),
    IOTV_INT(44, "ai_Done[8]"), IOTV_INT(48, "ai_Done[9]"),
    IOTV_OBJ(56, "ao_Visuals[0]"), IOTV_OBJ(60, "ao_Visuals[1]"), IOTV_OBJ(64, "ao_Visuals[2]"),
    IOTV_OBJ(68, "ao_Visuals[3]"), IOTV_OBJ(72, "ao_Visuals[4]"), IOTV_OBJ(76, "ao_Visuals[5]"),
    IOTV_OBJ(80, "ao_Visuals[6]"), IOTV_OBJ(84, "ao_Visuals[7]"), IOTV_OBJ(88, "ao_Visuals[8]"),
    IOTV_OBJ(92, "ao_Visuals[9]"),
    {96, MOD_VarKind::Array1, MOD_VarKind::Float, {10, 0, 0}, "af_Delay"},
    IOTV_FLOAT(140, "mf_ShakeSight"),
    IOTV_FLOAT(144, "mf_ShakeRoll"),
    IOTV_INT(148, "mi_NoVisuals"),
    IOTV_INT(152, "mk_owner"),
    IOTV_FLOAT(156, "mf_ShakeRampIn"),
    IOTV_INT(160, "mi_Count"),
    IOTV_INT(164, "mi_Remaining"),
    IOTV_INT(168, "mi_Running"),
    IOTV_INT(172, "mi_Retrigger"),
    IOTV_FLOAT(176, "mf_Duration"),
    IOTV_INT(180, "mi_ShakePending"),
    IOTV_FLOAT(184, "mf_ShakeRampOut"),
    IOTV_INT(188, "mi_QueueValue"),
};
#undef IOTV_INT
#undef IOTV_FLOAT
#undef IOTV_OBJ

// Empty references are skipped. The done flags stay as they are; the next accepted trigger clears
// them.
void SwitchAllOff(IOTV_tdst_Vars* v) {
  for (const MOD_tdst_ObjRef& r : v->ao_Visuals)
    if (OBJ_tdst_GameObject* o = r.Get()) IO_Visual_Off(o);
}

}  // namespace

const MOD_tdst_Model IOTV_gst_Model = {"IO_TimedVisuals", kLayout,
                                       static_cast<i32>(sizeof(kLayout) / sizeof(kLayout[0]))};

// ---------------------------------------------------------------------------
// Shared visual switches

void IO_Visual_On(OBJ_tdst_GameObject* visual) {
  MOD_LogCall("IO_Visual_On %u", plat::PtrToWord(visual));
  // The same two flags go in the opposite order in IO_Visual_Prepare, so the two calls must be
  // changed together.
  AI_EvalFunc_GROSetFlags_C(visual, kOn, kHidden);
}

void IO_Visual_Off(OBJ_tdst_GameObject* visual) {
  MOD_LogCall("IO_Visual_Off %u", plat::PtrToWord(visual));
  AI_EvalFunc_GROSetFlags_C(visual, kHidden, 0);
  AI_EvalFunc_GROSetFlags2_C(visual, kOff2, 0);
}

void IO_Visual_Prepare(OBJ_tdst_GameObject* visual) {
  AI_EvalFunc_GROSetFlags_C(visual, kHidden, kOn);
  AI_EvalFunc_GROSetFlags2_C(visual, kPrepared2, 0);
  AI_EvalFunc_GRORefresh_C(visual, 0);
}

void IO_Visuals_LoadState(OBJ_tdst_GameObject* object, i32 owner) {
  // The calls that follow take no key and work on what this lookup found, so it has to come first.
  // An owner of -1 or an unknown key sends nothing.
  if (owner == -1 || !AI_EvalFunc_FACTFind_C(static_cast<u32>(owner))) return;
  if (!AI_EvalFunc_FACTHas_C(kFactInteger)) return;
  // The message is the ordinary trigger, so a reloaded sequence starts from its beginning with all
  // delays counted anew.
  if (AI_EvalFunc_FACTGetInteger_C() & 1) AI_EvalFunc_MSGSendId_C(object, 110, 0);
}

void IO_Visuals_SaveRunning(i32 owner, AI_tdst_Function* run) {
  if (owner == -1) return;
  // A key saved for the first time has no entry yet and is attached before its integer is set.
  if (!AI_EvalFunc_FACTFind_C(static_cast<u32>(owner))) AI_EvalFunc_FACTAttach_C(static_cast<u32>(owner));
  AI_EvalFunc_FACTSetInteger_C(AI_EvalFunc_AITrackIs_C(IOTV_C_RunTrack, run) ? 1 : 0);
}

// ---------------------------------------------------------------------------
// Table routines

int IO_TimedVisuals_fn_Init() {
  OBJ_tdst_GameObject* object = AI_gpst_CurrentGameObject;
  AI_EvalFunc_MSGActivate_C(object);
  IOTV_tdst_Vars* v = IO_TimedVisuals_Vars(AI_gpst_CurrentInstance);
  if (!v) return MOD_C_Done;
  // Assumes no visuals until the loop below finds a set reference, which clears the flag again.
  v->mi_NoVisuals = 1;
  v->mf_StartTime = 0.0f;
  v->mi_Count = 0;
  v->mi_Remaining = 0;
  v->mi_Running = 0;
  i32 value = v->mi_QueueValue;
  // Turns the setting into 0 or 101 to 255: -5 and 0 give 0, 1 gives 101, and 155 or more gives
  // 255. Clamping before adding keeps the upper end at 255.
  if (value < 0) value = 0;
  if (value > 155) value = 155;
  if (value > 0) value += 100;
  v->mi_QueueValue = value;
  for (const MOD_tdst_ObjRef& r : v->ao_Visuals) {
    OBJ_tdst_GameObject* o = r.Get();
    if (!o) continue;
    IO_Visual_Prepare(o);
    ++v->mi_Count;
    v->mi_NoVisuals = 0;
  }
  if (v->mk_owner == -1) AIC_ReportError("IO_TimedVisuals : the owner's key is not set", object);
  IO_Visuals_LoadState(object, v->mk_owner);
  return MOD_C_Done;
}

int IO_TimedVisuals_fn_Messages() {
  OBJ_tdst_GameObject* object = AI_gpst_CurrentGameObject;
  IOTV_tdst_Vars* v = IO_TimedVisuals_Vars(AI_gpst_CurrentInstance);
  if (!v) return AIC_DrainMessages();
  MOD_ForEachMessage(object, [&](const AI_tdst_Message& m) {
    if (m.i_Id == 110 || (m.i_Id == 2 && m.i_Type == 206)) {
      // mi_Running stays set after the sequence has finished, so without mi_Retrigger a later
      // trigger is ignored until Init clears it.
      if (v->mi_Running && !v->mi_Retrigger) return;
      for (i32& done : v->ai_Done) done = 0;
      v->mi_Running = 1;
      v->mi_Remaining = v->mi_Count;
      v->mf_StartTime = AI_EvalFunc_TIMEGet_C();
      AI_EvalFunc_AITrackChange_C(IOTV_C_RunTrack, MOD_FunctionOfKey<IOTV_C_RunKey>());
      // A duration of 0 arms neither the shake nor the queue entry; the visuals still run.
      if (v->mf_Duration > 0.0f) {
        v->mi_ShakePending = 1;
        v->mi_QueuePending = 1;
      }
    } else if (m.i_Id == 111 || (m.i_Id == 2 && m.i_Type == 207)) {
      if (!v->mi_Running) return;
      SwitchAllOff(v);
      AI_EvalFunc_AITrackStop_C(IOTV_C_RunTrack);
    } else if (m.i_Id == 7 && m.i_Type == 1) {
      IO_TimedVisuals_SaveState(object);
    }
  });
  return MOD_C_Done;
}

int IO_TimedVisuals_fn_Run() {
  OBJ_tdst_GameObject* object = AI_gpst_CurrentGameObject;
  IOTV_tdst_Vars* v = IO_TimedVisuals_Vars(AI_gpst_CurrentInstance);
  if (!v) return MOD_C_Done;
  // With no visual set the object itself is switched on at the first run, without a delay, and the
  // track stops.
  if (v->mi_NoVisuals) {
    IO_TimedVisuals_SwitchOn(object, object);
    AI_EvalFunc_AITrackStop_C(IOTV_C_RunTrack);
    return MOD_C_Done;
  }
  const float now = AI_EvalFunc_TIMEGet_C();
  for (i32 i = 0; i < 10; ++i) {
    OBJ_tdst_GameObject* o = v->ao_Visuals[i].Get();
    if (!o || v->ai_Done[i]) continue;
    // Started at 12.0 with a delay of 1.5, a visual waits at 13.4 and comes on from 13.5. Slots
    // are tested separately, so several can come on in one run and their delays need no order.
    if (v->mf_StartTime + v->af_Delay[i] > now) continue;
    IO_TimedVisuals_SwitchOn(object, o);
    // The flag and the counter change together, so each visual lowers mi_Remaining once per
    // trigger and the track can stop at 0.
    v->ai_Done[i] = 1;
    --v->mi_Remaining;
  }
  if (v->mi_Remaining <= 0) AI_EvalFunc_AITrackStop_C(IOTV_C_RunTrack);
  return MOD_C_Done;
}

int IO_TimedVisuals_fn_Save() {
  IO_TimedVisuals_SaveState(AI_gpst_CurrentGameObject);
  return MOD_C_Done;
}

// The rewind state is read and nothing follows from it.
int IO_TimedVisuals_fn_OnRewind() {
  (void)AI_EvalFunc_VCRIsRewindExhausted_C();
  return MOD_C_Done;
}

// ---------------------------------------------------------------------------
// Procedures

void IO_TimedVisuals_SwitchOn(OBJ_tdst_GameObject* object, OBJ_tdst_GameObject* visual) {
  MOD_LogCall("IO_TimedVisuals_SwitchOn %u %u", plat::PtrToWord(object), plat::PtrToWord(visual));
  MOD_ProcFrame frame(object);
  IOTV_tdst_Vars* v = IO_TimedVisuals_Vars(frame.Instance());
  // Comes before the check on the variables, so the visual is switched on even when the object has
  // none.
  if (visual) IO_Visual_On(visual);
  if (!v) return;
  if (v->mi_ShakePending) {
    const u32 camera = MOD_ResolveObject(IOTV_C_CameraKey);
    MOD_LogCall("CAM_Main_StartShake %u %.9g %.9g %.9g 1 %.9g %.9g", camera, v->mf_Duration, v->mf_ShakeRoll,
                v->mf_ShakeSight, v->mf_ShakeRampIn, v->mf_ShakeRampOut);
    CAM_Main_StartShake(MOD_Object(camera), v->mf_Duration, v->mf_ShakeRoll, v->mf_ShakeSight, 1, v->mf_ShakeRampIn,
                        v->mf_ShakeRampOut);
    // Cleared on the first switch-on, so later visuals of the same trigger start no further shake.
    v->mi_ShakePending = 0;
  }
  // A queue value of 0 means no entry, whatever the pending flag says.
  if (v->mi_QueuePending && v->mi_QueueValue > 0) {
    const float value = static_cast<float>(v->mi_QueueValue);
    TimedQueue_AddEntry(MOD_Object(MOD_ResolveObject(IOTV_C_QueueKey)), 1, v->mf_Duration, value, value);
    v->mi_QueuePending = 0;
  }
}

void IO_TimedVisuals_SaveState(OBJ_tdst_GameObject* object) {
  MOD_ProcFrame frame(object);
  const IOTV_tdst_Vars* v = IO_TimedVisuals_Vars(frame.Instance());
  if (!v) return;
  // The key must be that of the routine the trigger puts on the run track; with another one the
  // saved integer would be 0 during a sequence.
  IO_Visuals_SaveRunning(v->mk_owner, MOD_FunctionOfKey<IOTV_C_RunKey>());
}
