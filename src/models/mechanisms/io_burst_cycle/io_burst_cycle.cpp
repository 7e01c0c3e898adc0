/*
 * Runs a cycle of bursts and pauses as a small state machine that the Run routine advances by at
 * most one step per call. Init clamps the ranges and lets Setup draw the random lengths; a start
 * message or the start flag then puts Run on its track. The phase lives in two flags: mi_BurstDue
 * means a burst opens on the next call, mi_InBurst means one is going, and neither means a pause.
 * mf_PhaseStart is the clock for both burst and pause. StopAll ends the burst and prepares the
 * variables for another start.
 */
#include "models/mechanisms/io_burst_cycle/io_burst_cycle.h"

#include <cmath>

#include "ai/library/ai_control.h"
#include "ai/library/ai_math.h"
#include "ai/library/ai_msg.h"
#include "ai/library/ai_snd.h"
#include "ai/library/ai_time.h"
#include "ai/library/ai_vcr.h"
#include "models/runtime/call_log.h"
#include "models/camera/camera/camera.h"
#include "models/mechanisms/io_timed_visuals/io_timed_visuals.h"

namespace {

constexpr u32 kCameraKey = 0xCC000403u;

#define IOBC_INT(at, name) {at, MOD_VarKind::Int, MOD_VarKind::Int, {}, name}
#define IOBC_FLOAT(at, name) {at, MOD_VarKind::Float, MOD_VarKind::Float, {}, name}
#define IOBC_OBJ(at, name) {at, MOD_VarKind::Object, MOD_VarKind::Object, {}, name}
// The first number of a row is a byte offset and must match IOBC_tdst_Vars. An array's elements
// begin 4 bytes after its offset: ai_BurstSounds at 128 has its three ints at 132, 136 and 140, so
// the next field sits at 144.
const MOD_tdst_VarLayout kLayout[] = {
    IOBC_INT(0, "mi_RampValue"), IOBC_FLOAT(4, "mf_TotalTime"), IOBC_INT(8, "mi_BurstDue"),
    IOBC_INT(12, "mi_Ramping"), IOBC_INT(16, "mi_RampStep"), IOBC_FLOAT(20, "mf_StartDelay"),
    IOBC_INT(24, "mi_InBurst"), IOBC_FLOAT(28, "mf_PhaseStart"), IOBC_FLOAT(32, "mf_StartTime"),
    IOBC_FLOAT(36, "mf_Pause"), IOBC_INT(40, "mi_Started"), IOBC_FLOAT(44, "mf_Ramp"),
    IOBC_FLOAT(48, "mf_BurstTime"), IOBC_FLOAT(52, "mf_BurstMin"), IOBC_INT(56, "mi_SoundCount"),
    IOBC_INT(60, "mi_UseStartDelay"), IOBC_FLOAT(64, "mf_StartDelayMax"), IOBC_INT(68, "mi_ShakeOn"),
    IOBC_FLOAT(72, "mf_BurstMax"), IOBC_FLOAT(76, "mf_ShakeSight"),
    IOBC_OBJ(84, "ao_Visuals[0]"), IOBC_OBJ(88, "ao_Visuals[1]"), IOBC_OBJ(92, "ao_Visuals[2]"),
    IOBC_OBJ(96, "ao_Visuals[3]"), IOBC_OBJ(100, "ao_Visuals[4]"), IOBC_OBJ(104, "ao_Visuals[5]"),
    IOBC_OBJ(108, "ao_Visuals[6]"), IOBC_OBJ(112, "ao_Visuals[7]"), IOBC_OBJ(116, "ao_Visuals[8]"),
    IOBC_OBJ(120, "ao_Visuals[9]"),
    IOBC_INT(124, "mi_Limited"),
    {128, MOD_VarKind::Array1, MOD_VarKind::Int, {3, 0, 0}, "ai_BurstSounds"},
    IOBC_INT(144, "mi_RampMax"), IOBC_FLOAT(148, "mf_StartDelayMin"), IOBC_INT(152, "mk_owner"),
    IOBC_INT(156, "mi_VisualsOn"), IOBC_FLOAT(160, "mf_RampTime"), IOBC_INT(164, "mi_VisualCount"),
    {168, MOD_VarKind::Array1, MOD_VarKind::Int, {3, 0, 0}, "ai_EndSounds"},
    IOBC_FLOAT(184, "mf_TotalTimeMin"), IOBC_FLOAT(188, "mf_TotalTimeMax"), IOBC_FLOAT(192, "mf_ShakeScaleMin"),
    IOBC_FLOAT(196, "mf_PauseMin"), IOBC_FLOAT(200, "mf_ShakeRoll"), IOBC_INT(204, "mi_StartOn"),
    IOBC_INT(208, "mi_SoundsOn"), IOBC_FLOAT(212, "mf_RampOut"), IOBC_FLOAT(216, "mf_ShakeScaleMax"),
    IOBC_INT(220, "mi_RampOn"), IOBC_FLOAT(224, "mf_PauseMax"), IOBC_INT(228, "mi_Ramp2Max"),
};
#undef IOBC_INT
#undef IOBC_FLOAT
#undef IOBC_OBJ

// The low end is raised first so the high end is compared with its final value: -2 to -1 becomes 0
// to 0, and 3 to 1 becomes 3 to 3.
void ClampRange(float& low, float& high) {
  if (low < 0.0f) low = 0.0f;
  if (high < low) high = low;
}

// Empty slots may lie between filled ones, so the whole array is searched.
bool HasVisuals(const IOBC_tdst_Vars* v) {
  for (const MOD_tdst_ObjRef& r : v->ao_Visuals)
    if (r.Get()) return true;
  return false;
}

// Every visual, or the object itself when it has none.
template <class F>
void ForEachVisual(OBJ_tdst_GameObject* object, const IOBC_tdst_Vars* v, F&& f) {
  if (!HasVisuals(v)) {
    f(object);
    return;
  }
  for (const MOD_tdst_ObjRef& r : v->ao_Visuals)
    if (OBJ_tdst_GameObject* o = r.Get()) f(o);
}

void Shake(float duration, float roll, float sight, float rampIn, float rampOut) {
  const u32 camera = MOD_ResolveObject(kCameraKey);
  MOD_LogCall("CAM_Main_StartShake %u %.9g %.9g %.9g 1 %.9g %.9g", camera, duration, roll, sight, rampIn, rampOut);
  CAM_Main_StartShake(MOD_Object(camera), duration, roll, sight, 1, rampIn, rampOut);
}

void Reset(IOBC_tdst_Vars* v) {
  // Setup only adds to this count, so it must be zeroed before each Setup.
  v->mi_VisualCount = 0;
  v->mf_Ramp = 0.0f;
  v->mi_Started = 0;
  v->mi_InBurst = 0;
  // Makes the first Run after the start delay open with a burst rather than a pause.
  v->mi_BurstDue = 1;
}

// The end of a burst: visuals off and end sounds.
void EndBurst(OBJ_tdst_GameObject* object, IOBC_tdst_Vars* v) {
  if (v->mi_VisualsOn) ForEachVisual(object, v, IO_Visual_Off);
  if (v->mi_SoundsOn)
    for (i32 i = 0; i < 3; ++i)
      if (const i32 s = v->ai_EndSounds[i]) AI_EvalFunc_SNDPlay_C(object, 2, static_cast<u32>(s));
}

void RampEnd(OBJ_tdst_GameObject* object, const IOBC_tdst_Vars* v) {
  if (v->mi_Ramping) MOD_Report("IO_BurstCycle : ramp end", object);
}

void StopShake(const IOBC_tdst_Vars* v) {
  if (v->mi_ShakeOn) Shake(0.0f, v->mf_ShakeRoll, v->mf_ShakeSight, 0.0f, v->mf_RampOut);
}

void StartBurst(OBJ_tdst_GameObject* object, IOBC_tdst_Vars* v, float now) {
  // The following pause is drawn here together with the burst length, but it is counted only from
  // the moment the burst ends, when Run sets mf_PhaseStart again.
  v->mf_PhaseStart = now;
  v->mf_Pause = AI_EvalFunc_MATHRandFloat_C(v->mf_PauseMin, v->mf_PauseMax);
  v->mf_BurstTime = AI_EvalFunc_MATHRandFloat_C(v->mf_BurstMin, v->mf_BurstMax);
  if (v->mi_VisualsOn) ForEachVisual(object, v, IO_Visual_On);
  if (v->mi_SoundsOn)
    for (i32 i = 0; i < v->mi_SoundCount && i < 3; ++i)
      if (const i32 s = v->ai_BurstSounds[i]) AI_EvalFunc_SNDPlay_C(object, 2, static_cast<u32>(s));
  if (v->mi_ShakeOn) {
    // One factor scales both shake values, so their ratio is kept: with 1.5, a roll of 2 and a
    // sight of 4 become 3 and 6.
    const float x = AI_EvalFunc_MATHRandFloat_C(v->mf_ShakeScaleMin, v->mf_ShakeScaleMax);
    Shake(v->mf_BurstTime, x * v->mf_ShakeRoll, x * v->mf_ShakeSight, v->mf_RampTime, v->mf_RampOut);
  }
  // A ramp time of zero must not get past this test, because the step below divides by it.
  if (v->mi_RampOn && v->mi_RampMax > 0 && v->mf_RampTime != 0.0f) {
    v->mi_Ramping = 1;
    v->mi_RampValue = v->mi_RampMax;
    // The step is the share of the maximum that one frame covers: a maximum of 200, a frame of
    // 0.02 s and a ramp time of 0.5 s give 200 * 0.02 / 0.5 = 8.
    v->mi_RampStep = static_cast<i32>(
        std::nearbyint(static_cast<float>(v->mi_RampMax) * AI_EvalFunc_TIMEGetDt_C() / v->mf_RampTime));
  }
  v->mi_InBurst = 1;
  v->mi_BurstDue = 0;
}

void UpdateRamp(IOBC_tdst_Vars* v, float now) {
  const float max = static_cast<float>(v->mi_RampMax);
  const float since = now - v->mf_PhaseStart;
  const float left = v->mf_PhaseStart + v->mf_BurstTime - now;
  // The ramp rises, holds and falls. With a maximum of 100, a ramp time of 2, a ramp-out of 1 and
  // a burst of 5 seconds, it is 50 after 1 s, 100 after 3 s and 50 again after 4.5 s. In a burst
  // too short for both slopes the rise wins, as it is tested first.
  if (since < v->mf_RampTime) v->mf_Ramp = max * since / v->mf_RampTime;
  else if (v->mf_RampOut > 0.0f && left < v->mf_RampOut) v->mf_Ramp = max - max * (v->mf_RampOut - left) / v->mf_RampOut;
  else v->mf_Ramp = max;
}

}  // namespace

const MOD_tdst_Model IOBC_gst_Model = {"IO_BurstCycle", kLayout,
                                       static_cast<i32>(sizeof(kLayout) / sizeof(kLayout[0]))};

// ---------------------------------------------------------------------------
// Table routines

int IO_BurstCycle_fn_Init() {
  OBJ_tdst_GameObject* object = AI_gpst_CurrentGameObject;
  IOBC_tdst_Vars* v = IO_BurstCycle_Vars(AI_gpst_CurrentInstance);
  if (!v) return MOD_C_Done;
  Reset(v);
  // The ranges must be in order before Setup, which draws the total time and the start delay from
  // them.
  ClampRange(v->mf_StartDelayMin, v->mf_StartDelayMax);
  ClampRange(v->mf_PauseMin, v->mf_PauseMax);
  ClampRange(v->mf_BurstMin, v->mf_BurstMax);
  ClampRange(v->mf_TotalTimeMin, v->mf_TotalTimeMax);
  if (v->mi_Ramp2Max < 0) v->mi_Ramp2Max = 0;
  if (v->mi_RampMax < 0) v->mi_RampMax = 0;
  if (v->mf_ShakeScaleMin <= 0.0f) v->mf_ShakeScaleMin = 1.0f;
  IO_BurstCycle_Setup(object);
  for (const MOD_tdst_ObjRef& r : v->ao_Visuals)
    if (OBJ_tdst_GameObject* o = r.Get()) IO_Visual_Prepare(o);
  // A missing key is only reported; the object still goes on to start or to wait for messages.
  if (v->mk_owner == -1) AIC_ReportError("IO_BurstCycle : the owner's key is not set", object);
  IO_Visuals_LoadState(object, v->mk_owner);
  if (v->mi_StartOn) IO_BurstCycle_Start(object);
  else AI_EvalFunc_MSGActivate_C(object);
  return MOD_C_Done;
}

int IO_BurstCycle_fn_Messages() {
  OBJ_tdst_GameObject* object = AI_gpst_CurrentGameObject;
  IOBC_tdst_Vars* v = IO_BurstCycle_Vars(AI_gpst_CurrentInstance);
  if (!v) return AIC_DrainMessages();
  MOD_ForEachMessage(object, [&](const AI_tdst_Message& m) {
    if (m.i_Id == 110 || (m.i_Id == 2 && m.i_Type == 206)) {
      // Repeated start messages are dropped until a stop clears the flag; otherwise each one would
      // move the start time and the phase clock.
      if (v->mi_Started) return;
      v->mi_Started = 1;
      IO_BurstCycle_Start(object);
    } else if (m.i_Id == 111 || (m.i_Id == 2 && m.i_Type == 207)) {
      IO_BurstCycle_StopAll(object);
      // StopAll leaves the track alone and marks a burst as due, so without this stop Run would
      // begin bursting again.
      AI_EvalFunc_AITrackStop_C(IOBC_C_RunTrack);
    } else if (m.i_Id == 7 && m.i_Type == 1) {
      IO_BurstCycle_SaveState(object);
    }
  });
  return MOD_C_Done;
}

int IO_BurstCycle_fn_Run() {
  OBJ_tdst_GameObject* object = AI_gpst_CurrentGameObject;
  IOBC_tdst_Vars* v = IO_BurstCycle_Vars(AI_gpst_CurrentInstance);
  if (!v) return MOD_C_Done;
  const float now = AI_EvalFunc_TIMEGet_C();
  // The limit is tested before the phases and may cut a burst short. It counts from the start,
  // delay included: a total of 10 s with a delay of 3 s leaves 7 s for bursts and pauses.
  if (v->mi_Limited && v->mf_StartTime + v->mf_TotalTime < now) {
    IO_BurstCycle_StopAll(object);
    AI_EvalFunc_AITrackStop_C(IOBC_C_RunTrack);
    return MOD_C_Done;
  }
  if (v->mf_StartDelay > 0.0f) {
    if (now < v->mf_StartTime + v->mf_StartDelay) return MOD_C_Done;
    // A negative delay marks it as served, so later calls skip this test.
    v->mf_StartDelay = -1.0f;
  }
  if (v->mi_BurstDue) {
    StartBurst(object, v, now);
  } else if (v->mi_InBurst) {
    if (now > v->mf_PhaseStart + v->mf_BurstTime) {
      EndBurst(object, v);
      StopShake(v);
      RampEnd(object, v);
      // The pause is measured from the call that noticed the end, not from the planned end of the
      // burst.
      v->mf_PhaseStart = now;
      v->mi_InBurst = 0;
    } else if (v->mi_Ramping) {
      UpdateRamp(v, now);
    }
  } else if (now > v->mf_PhaseStart + v->mf_Pause) {
    // Only marks the burst; StartBurst runs on the next call.
    v->mi_BurstDue = 1;
  }
  return MOD_C_Done;
}

int IO_BurstCycle_fn_Save() {
  IO_BurstCycle_SaveState(AI_gpst_CurrentGameObject);
  return MOD_C_Done;
}

int IO_BurstCycle_fn_OnRewind() {
  // The cycle is advanced here only once the rewind has nothing left to play back.
  if (AI_EvalFunc_VCRIsRewindExhausted_C()) return IO_BurstCycle_fn_Run();
  return MOD_C_Done;
}

// ---------------------------------------------------------------------------
// Procedures

void IO_BurstCycle_Setup(OBJ_tdst_GameObject* object) {
  MOD_ProcFrame frame(object);
  IOBC_tdst_Vars* v = IO_BurstCycle_Vars(frame.Instance());
  if (!v) return;
  for (const MOD_tdst_ObjRef& r : v->ao_Visuals)
    if (r.Get()) ++v->mi_VisualCount;
  v->mi_SoundCount = 0;
  for (i32 i = 0; i < 3; ++i)
    if (v->ai_BurstSounds[i] != 0) ++v->mi_SoundCount;
  // Without visuals the object itself is switched on and off by ForEachVisual, hence a count of
  // one.
  if (!HasVisuals(v)) v->mi_VisualCount = 1;
  v->mf_TotalTime = AI_EvalFunc_MATHRandFloat_C(v->mf_TotalTimeMin, v->mf_TotalTimeMax);
  // The -1 makes Run pass over the delay.
  v->mf_StartDelay =
      v->mi_UseStartDelay ? AI_EvalFunc_MATHRandFloat_C(v->mf_StartDelayMin, v->mf_StartDelayMax) : -1.0f;
}

void IO_BurstCycle_Start(OBJ_tdst_GameObject* object) {
  MOD_LogCall("IO_BurstCycle_Start %u", plat::PtrToWord(object));
  MOD_ProcFrame frame(object);
  IOBC_tdst_Vars* v = IO_BurstCycle_Vars(frame.Instance());
  if (!v) return;
  v->mf_StartTime = v->mf_PhaseStart = AI_EvalFunc_TIMEGet_C();
  AI_EvalFunc_AITrackChange_C(IOBC_C_RunTrack, MOD_FunctionOfKey<IOBC_C_RunKey>());
}

void IO_BurstCycle_StopAll(OBJ_tdst_GameObject* object) {
  MOD_LogCall("IO_BurstCycle_StopAll %u", plat::PtrToWord(object));
  MOD_ProcFrame frame(object);
  IOBC_tdst_Vars* v = IO_BurstCycle_Vars(frame.Instance());
  if (!v) return;
  EndBurst(object, v);
  Reset(v);
  // Start draws nothing itself, so the total time and start delay of the next run are drawn here,
  // after Reset has cleared the visual count.
  IO_BurstCycle_Setup(object);
  RampEnd(object, v);
  StopShake(v);
}

void IO_BurstCycle_SaveState(OBJ_tdst_GameObject* object) {
  MOD_ProcFrame frame(object);
  const IOBC_tdst_Vars* v = IO_BurstCycle_Vars(frame.Instance());
  if (!v) return;
  // No timer, phase or drawn length is handed over, only the owner key and the Run function.
  IO_Visuals_SaveRunning(v->mk_owner, MOD_FunctionOfKey<IOBC_C_RunKey>());
}
