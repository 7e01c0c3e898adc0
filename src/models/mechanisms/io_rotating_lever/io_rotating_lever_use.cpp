// Taking hold of a lever, turning it and letting it go.
#include "ai/library/ai_control.h"
#include "ai/library/ai_math.h"
#include "ai/library/ai_msg.h"
#include "ai/library/ai_obj.h"
#include "ai/library/ai_snd.h"
#include "ai/library/ai_time.h"
#include "models/runtime/call_log.h"
#include "models/mechanisms/io_rotating_lever/io_rotating_lever.h"
#include "models/mechanisms/io_target_list/io_target_list.h"

namespace {

// Keys that Resolved turns into the functions run on the lever's tracks: the first on track 3, the
// second on track 2.
constexpr u32 kDelayedSend = 0x70005DB1u, kTurning = 0x33000B5Bu;
constexpr i32 kUseEvent = 260, kReleaseEvent = 261, kForwardEvent = 239, kBackwardEvent = 240;
constexpr i32 kTurnId = 213, kTurnRate = 3, kTurnRatio = 1;
constexpr i32 kLimitUpper = 0, kLimitLower = 1, kLimitRelease = 2;
constexpr float kQuarterTurn = 1.570796f;
constexpr MATH_tdst_Vector kUp{0.0f, 0.0f, 1.0f};

struct Refs {
  AI_tdst_Function* delayedSend = nullptr;
  AI_tdst_Function* turning = nullptr;
};
// The stamp tells when the two pointers must be looked up again; between those moments the calls
// share the static copy.
const Refs& Resolved() {
  static MOD_tdst_ProcStamp s_stamp;
  static Refs s_refs;
  if (s_stamp.MustResolve()) {
    s_refs.delayedSend = MOD_ResolveFunction(kDelayedSend);
    s_refs.turning = MOD_ResolveFunction(kTurning);
  }
  return s_refs;
}

i32 Flags(const u8* v) { return MOD_GetInt(v, IOLEVER_C_Flags); }
// Reads the whole word and writes it back with one bit changed, so the other flags keep their
// values.
void SetFlag(u8* v, i32 bit, bool on) { MOD_SetInt(v, IOLEVER_C_Flags, on ? Flags(v) | bit : Flags(v) & ~bit); }

void Play(OBJ_tdst_GameObject* lever, const u8* v, u32 at) {
  const i32 sound = MOD_GetInt(v, at);
  if (sound != 0) AI_EvalFunc_SNDPlay_C(lever, MOD_GetInt(v, IOLEVER_C_SoundMode), static_cast<u32>(sound));
}

// The turn message to the receivers: the rate of the turn left, or how far
// the lever stands from its upper limit towards the lower one.
void SendTurn(OBJ_tdst_GameObject* lever, const u8* v, float left) {
  i32 count = MOD_GetInt(v, IOLEVER_C_CountA);
  // The count comes from the variables, so it is cut to the list's size before the loop turns it
  // into byte offsets.
  if (count > IOLEVER_C_NbList) count = IOLEVER_C_NbList;
  if (count <= 0) return;
  AI_tdst_Message m = MOD_NewMessage();
  m.i_Id = kTurnId;
  m.pst_Sender = lever;
  if (MOD_GetInt(v, IOLEVER_C_FreeTurn) != 0) {
    m.i_Type = kTurnRate;
    m.f_Float1 = MOD_GetFloat(v, IOLEVER_C_RateFactor) * left;
  } else {
    m.i_Type = kTurnRatio;
    // With an upper limit of 1, a lower limit of -1 and the lever at 0.5, the message carries (1 -
    // 0.5) / 2 = 0.25. It is 0 at the upper limit and 1 at the lower one.
    const float upper = MOD_GetFloat(v, IOLEVER_C_LimitA), lower = MOD_GetFloat(v, IOLEVER_C_LimitB);
    // Equal limits leave no range to divide by: the lever stands at both.
    const float range = upper - lower;
    m.f_Float1 = range == 0.0f ? 0.0f : (upper - MOD_GetFloat(v, IOLEVER_C_Angle)) / range;
  }
  for (i32 i = 0; i < count; ++i) {
    // Each receiver gets its own copy, so nothing a send does to the message reaches the next one.
    AI_tdst_Message copy = m;
    AI_EvalFunc_MSGSend_C(MOD_Object(MOD_GetObjectWord(v, IOLEVER_C_ListA + 4 * static_cast<u32>(i))), &copy);
  }
}

}  // namespace

// Answers 1 when the lever was free and is now taken, 0 when it is already in use. Without
// variables the answer stays as the caller set it.
void IO_RotatingLever_TryUse(OBJ_tdst_GameObject* lever, i32* out) {
  MOD_LogCall("IO_RotatingLever_TryUse %u", plat::PtrToWord(lever));
  MOD_ProcFrame frame(lever);
  u8* v = IO_RotatingLever_Vars(frame.Instance());
  if (!v) return;
  const Refs& refs = Resolved();
  if (Flags(v) & IOLEVER_C_FlagInUse) {
    *out = 0;
    return;
  }
  // With the turning flag cleared, the next IO_RotatingLever_Rotate counts as the start of a turn:
  // it can pick a new quarter-turn stop and start track 2 again.
  MOD_SetInt(v, IOLEVER_C_Flags, (Flags(v) & ~IOLEVER_C_FlagTurning) | IOLEVER_C_FlagInUse);
  if (MOD_GetInt(v, IOLEVER_C_NotifyUse) != 0) {
    if (MOD_GetFloat(v, IOLEVER_C_UseDelay) <= 0.0f) {
      IO_TargetList_SendDelayed(lever, kUseEvent);
    } else {
      // A positive delay is left to track 3, with its start time stored first.
      // IO_RotatingLever_Release looks at that track.
      MOD_SetFloat(v, IOLEVER_C_UseStart, AI_EvalFunc_TIMEGet_C());
      AI_EvalFunc_AITrackChange_C(3, refs.delayedSend);
    }
  }
  *out = 1;
}

// Adds delta to the angle, holds it at the stop and the limits, and answers with the part of delta
// that was used.
void IO_RotatingLever_Rotate(OBJ_tdst_GameObject* lever, float* out, float delta, i32 notify) {
  MOD_LogCall("IO_RotatingLever_Rotate %u %.9g %d", plat::PtrToWord(lever), delta, notify);
  MOD_ProcFrame frame(lever);
  u8* v = IO_RotatingLever_Vars(frame.Instance());
  if (!v) return;
  const Refs& refs = Resolved();
  float left = delta;
  float angle = MOD_GetFloat(v, IOLEVER_C_Angle);
  if (MOD_GetInt(v, IOLEVER_C_TurnKind) == 1) {
    const float m = AI_EvalFunc_MATHSign_C(delta);
    // The stop is fixed once, on the first call of a turn, a quarter turn from the starting angle
    // in the direction of delta.
    if (!(Flags(v) & IOLEVER_C_FlagTurning)) {
      SetFlag(v, IOLEVER_C_FlagModel, false);
      MOD_SetFloat(v, IOLEVER_C_SavedAux, m * kQuarterTurn + angle);
    }
    angle += delta;
    const float stop = MOD_GetFloat(v, IOLEVER_C_SavedAux);
    if ((m == -1.0f && angle < stop) || (m == 1.0f && angle > stop)) {
      Play(lever, v, IOLEVER_C_SoundStop);
      SetFlag(v, IOLEVER_C_FlagModel, true);
      // Takes the overshoot off: at 1.5 with a delta of 0.1 the angle would be 1.6, past a stop of
      // 1.5708, so about 0.0708 is left.
      left = delta - (angle - stop);
      angle = stop;
    }
  } else {
    angle += delta;
  }
  // The limit notices read the angle the turn reached.
  MOD_SetFloat(v, IOLEVER_C_Angle, angle);
  const float upper = MOD_GetFloat(v, IOLEVER_C_LimitA), lower = MOD_GetFloat(v, IOLEVER_C_LimitB);
  // An upper limit of 0 together with a lower limit of 0 means the lever turns without limits.
  if (upper > 0.0f || lower < 0.0f) {
    const i32 blocking = MOD_GetInt(v, IOLEVER_C_BlockingLimit);
    if (upper >= 0.0f && upper <= angle) {
      // The flag remembers the last call, so the sound and the notice come on arrival and not
      // while the lever is held at the limit.
      if (!(Flags(v) & IOLEVER_C_FlagAtLimitA)) {
        Play(lever, v, IOLEVER_C_SoundReachUpper);
        IO_TargetList_Notify(lever, kLimitUpper);
      }
      SetFlag(v, IOLEVER_C_FlagAtLimitA, true);
      left = delta - (angle - upper);
      if (blocking == 1) SetFlag(v, IOLEVER_C_FlagBlocked, true);
    } else {
      if (Flags(v) & IOLEVER_C_FlagAtLimitA) Play(lever, v, IOLEVER_C_SoundLeaveUpper);
      SetFlag(v, IOLEVER_C_FlagAtLimitA, false);
    }
    if (lower <= 0.0f && lower >= angle) {
      if (!(Flags(v) & IOLEVER_C_FlagAtLimitB)) {
        Play(lever, v, IOLEVER_C_SoundReachLower);
        IO_TargetList_Notify(lever, kLimitLower);
      }
      SetFlag(v, IOLEVER_C_FlagAtLimitB, true);
      // Both terms are negative or zero sums of a backward turn: with a limit of -1, an angle of
      // -1.2 and a delta of -0.3, -0.1 is left.
      left = delta + (lower - angle);
      if (blocking == 2) SetFlag(v, IOLEVER_C_FlagBlocked, true);
    } else {
      if (Flags(v) & IOLEVER_C_FlagAtLimitB) Play(lever, v, IOLEVER_C_SoundLeaveLower);
      SetFlag(v, IOLEVER_C_FlagAtLimitB, false);
    }
    if (angle > upper) angle = upper;
    if (angle < lower) angle = lower;
  }
  MOD_SetFloat(v, IOLEVER_C_Angle, angle);
  MOD_SetFloat(v, IOLEVER_C_Left, left);
  const i32 stopped = IOLEVER_C_FlagModel | IOLEVER_C_FlagAtLimitA | IOLEVER_C_FlagAtLimitB | IOLEVER_C_FlagTurning;
  // A turn starts its sound, event and track once, and not while the lever stands at a stop or a
  // limit.
  if (!(Flags(v) & stopped)) {
    if (AI_EvalFunc_MATHSign_C(delta) == 1.0f) {
      Play(lever, v, IOLEVER_C_SoundForward);
      IO_TargetList_SendDelayedIfEnabled(lever, kForwardEvent);
    } else {
      Play(lever, v, IOLEVER_C_SoundBackward);
      IO_TargetList_SendDelayedIfEnabled(lever, kBackwardEvent);
    }
    AI_EvalFunc_AITrackChange_C(2, refs.turning);
    SetFlag(v, IOLEVER_C_FlagTurning, true);
  }
  // Comes after the final angle is stored, because SendTurn reads it from the variables for the
  // ratio.
  if (notify) SendTurn(lever, v, left);
  MATH_tdst_Vector base, axis = kUp, sight;
  MOD_GetVector(v, IOLEVER_C_BaseSight, &base);
  // The sight is turned from the base sight by the full angle each time, so rounding does not
  // build up over many small turns.
  AI_EvalFunc_MATHVecRotate_C(&base, &axis, -angle, &sight);
  AI_EvalFunc_OBJOrientBySight_C(lever, &sight, &kUp);
  *out = left;
}

void IO_RotatingLever_Release(OBJ_tdst_GameObject* lever, i32* out) {
  MOD_LogCall("IO_RotatingLever_Release %u", plat::PtrToWord(lever));
  MOD_ProcFrame frame(lever);
  u8* v = IO_RotatingLever_Vars(frame.Instance());
  if (!v) return;
  // The stop sound and the release notice belong to a lever that was really turned; one only taken
  // hold of gives neither.
  if (Flags(v) & IOLEVER_C_FlagTurning) {
    Play(lever, v, IOLEVER_C_SoundStop);
    IO_TargetList_Notify(lever, kLimitRelease);
  }
  MOD_SetInt(v, IOLEVER_C_Flags, Flags(v) & ~(IOLEVER_C_FlagInUse | IOLEVER_C_FlagTurning));
  if (MOD_GetInt(v, IOLEVER_C_NotifyUse) != 0) {
    // If the delayed send is still on track 3, it is stopped and no release event goes out.
    if (AI_EvalFunc_AITrackGet_C(3)) AI_EvalFunc_AITrackStop_C(3);
    else IO_TargetList_SendDelayed(lever, kReleaseEvent);
  }
  *out = 1;
}
