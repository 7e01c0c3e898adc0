/*
 * Runs a block that is pulled away from its rest position, switches other objects on at its full
 * length and off once it is back. IO_SlideBlock_Init notes the rest position and the return speed;
 * IO_SlideBlock_Start must follow it, because the saved state it loads replaces some of those
 * first values. Messages handled on track 0 set flags and start IO_SlideBlock_Motion on track 2,
 * which turns the distance from rest into a progress, sounds and messages. The routines share the
 * block's variables, and IO_SlideBlock_Leave saves part of them in the owner's record.
 */
#include "models/mechanisms/io_slide_block/io_slide_block.h"

#include <cmath>

#include "ai/library/ai_control.h"
#include "ai/library/ai_fact.h"
#include "ai/library/ai_math.h"
#include "ai/library/ai_msg.h"
#include "ai/library/ai_obj.h"
#include "ai/library/ai_snd.h"
#include "ai/library/ai_time.h"
#include "ai/library/ai_vcr.h"
#include "base/math/math.h"
#include "engine/obj/obj.h"
#include "models/runtime/call_log.h"
#include "models/managers/global/global.h"
#include "models/mechanisms/io_listener_hub/io_listener_hub.h"
#include "sound/sndi/sndi.h"

namespace {

constexpr u32 kHandleMessages = 0x08001410u, kMotion = 0x08001412u, kLeave = 0x32001169u;
constexpr i32 kRemovalEvent = 6;
constexpr i32 kFactInteger = 0x20, kFactPosition = 0x08;
constexpr u32 kTypeFlag = 0x4000;
constexpr i32 kRecorded = 0x1000, kCustom100 = 0x100;
// Marks a loop that is not playing. StopHandle and the code that starts loops both rely on it, so
// every handle must hold it before the first Motion.
constexpr i32 kNoHandle = -2;
constexpr i32 kMotionTrack = 2;
// Seconds: how long after the last hold the block counts as let go, and the longest frame time a
// slide step may use.
constexpr float kReleaseDelay = 0.5f, kMaxStepTime = 0.05f;
// The first compares two progress values, which are fractions of the length; the second is a
// distance.
constexpr float kSame = 5e-6f, kAtRest = 0.00001f;
constexpr i32 kOnType = 206, kOffType = 253, kHubType = 352;
// These bits lie above the low byte, which holds the block state in the saved word. Changing one
// changes the meaning of records already saved.
constexpr i32 kFlagEnabled = 0x100, kFlagOn = 0x200, kFlagReturn = 0x400, kFlagDisabled = 0x800,
              kFlagOffArm = 0x1000;
constexpr const char* kNoOwner =
    "The Owner's Key is not set. The object will not be where it is currently, but will be replace to it's original "
    "position";

// The array sizes here must agree with the constants that bound the loops over them, such as
// IOSLIDE_C_NbLinked and IOSLIDE_C_NbTargets.
const MOD_tdst_VarLayout kLayout[] = {
    {IOSLIDE_C_ReturnSpeed, MOD_VarKind::Float, MOD_VarKind::Float, {}, "mf_ReturnSpeed"},
    {IOSLIDE_C_ReturnRequested, MOD_VarKind::Int, MOD_VarKind::Int, {}, "mi_ReturnRequested"},
    {IOSLIDE_C_Enabled, MOD_VarKind::Int, MOD_VarKind::Int, {}, "mi_Enabled"},
    {IOSLIDE_C_Disabled, MOD_VarKind::Int, MOD_VarKind::Int, {}, "mi_Disabled"},
    {IOSLIDE_C_Progress, MOD_VarKind::Float, MOD_VarKind::Float, {}, "mf_Progress"},
    {IOSLIDE_C_On, MOD_VarKind::Int, MOD_VarKind::Int, {}, "mi_On"},
    {IOSLIDE_C_BlockState, MOD_VarKind::Int, MOD_VarKind::Int, {}, "mi_BlockState"},
    {IOSLIDE_C_OffTime, MOD_VarKind::Float, MOD_VarKind::Float, {}, "mf_OffTime"},
    {IOSLIDE_C_GrabTime, MOD_VarKind::Float, MOD_VarKind::Float, {}, "mf_GrabTime"},
    {IOSLIDE_C_Grabber, MOD_VarKind::Object, MOD_VarKind::Object, {}, "mo_Grabber"},
    {IOSLIDE_C_AllowedChoices, MOD_VarKind::Array1, MOD_VarKind::Int, {IOSLIDE_C_NbAllowedChoices, 0, 0},
     "ai_AllowedChoices"},
    {IOSLIDE_C_NoLock, MOD_VarKind::Int, MOD_VarKind::Int, {}, "mi_NoLock"},
    {IOSLIDE_C_LinkedLoopSounds, MOD_VarKind::Array1, MOD_VarKind::Sound, {5, 0, 0}, "ai_LinkedLoopSounds"},
    {IOSLIDE_C_SwitchTargets, MOD_VarKind::Array1, MOD_VarKind::Object, {25, 0, 0}, "ao_SwitchTargets"},
    {IOSLIDE_C_Key, MOD_VarKind::Int, MOD_VarKind::Int, {}, "mi_Key"},
    {IOSLIDE_C_LinkedLoopModes, MOD_VarKind::Array1, MOD_VarKind::Int, {5, 0, 0}, "ai_LinkedLoopModes"},
    {IOSLIDE_C_RestrictChoices, MOD_VarKind::Int, MOD_VarKind::Int, {}, "mi_RestrictChoices"},
    {IOSLIDE_C_StartSound, MOD_VarKind::Sound, MOD_VarKind::Sound, {}, "mi_StartSound"},
    {IOSLIDE_C_OffTimerArm, MOD_VarKind::Int, MOD_VarKind::Int, {}, "mi_OffTimerArm"},
    {IOSLIDE_C_OffDelay, MOD_VarKind::Float, MOD_VarKind::Float, {}, "mf_OffDelay"},
    {IOSLIDE_C_EndSound, MOD_VarKind::Sound, MOD_VarKind::Sound, {}, "mi_EndSound"},
    {IOSLIDE_C_HeroValue, MOD_VarKind::Int, MOD_VarKind::Int, {}, "mi_HeroValue"},
    {IOSLIDE_C_Owner, MOD_VarKind::Int, MOD_VarKind::Int, {}, "mk_owner"},
    {IOSLIDE_C_Length, MOD_VarKind::Float, MOD_VarKind::Float, {}, "mf_Length"},
    {IOSLIDE_C_LinkedEndModes, MOD_VarKind::Array1, MOD_VarKind::Int, {5, 0, 0}, "ai_LinkedEndModes"},
    {IOSLIDE_C_Linked, MOD_VarKind::Array1, MOD_VarKind::Object, {5, 0, 0}, "ao_Linked"},
    {IOSLIDE_C_LoopSound, MOD_VarKind::Sound, MOD_VarKind::Sound, {}, "mi_LoopSound"},
    {IOSLIDE_C_LinkedStartSounds, MOD_VarKind::Array1, MOD_VarKind::Sound, {5, 0, 0}, "ai_LinkedStartSounds"},
    {IOSLIDE_C_ReturnTime, MOD_VarKind::Float, MOD_VarKind::Float, {}, "mf_ReturnTime"},
    {IOSLIDE_C_RestPosition, MOD_VarKind::Vector, MOD_VarKind::Vector, {}, "mv_RestPosition"},
    {IOSLIDE_C_LinkedStartModes, MOD_VarKind::Array1, MOD_VarKind::Int, {5, 0, 0}, "ai_LinkedStartModes"},
    {IOSLIDE_C_LinkedLoopHandles, MOD_VarKind::Array1, MOD_VarKind::Int, {5, 0, 0}, "ai_LinkedLoopHandles"},
    {IOSLIDE_C_LoopHandle, MOD_VarKind::Int, MOD_VarKind::Int, {}, "mi_LoopHandle"},
    {IOSLIDE_C_LockedProgress, MOD_VarKind::Float, MOD_VarKind::Float, {}, "mf_LockedProgress"},
    {IOSLIDE_C_LinkedEndSounds, MOD_VarKind::Array1, MOD_VarKind::Sound, {5, 0, 0}, "ai_LinkedEndSounds"},
};

struct Refs {
  u32 hub = 0;
  AI_tdst_Function* handleMessages = nullptr;
  AI_tdst_Function* motion = nullptr;
  AI_tdst_Function* leave = nullptr;
};
// Looks the hub and the three functions up again when the stamp asks for it. The hub is kept as a
// word and becomes a pointer in Hub at each use.
const Refs& Resolved() {
  static MOD_tdst_ProcStamp s_stamp;
  static Refs s_refs;
  if (s_stamp.MustResolve()) {
    s_refs.hub = MOD_ResolveObject(IOHUB_C_ObjectKey);
    s_refs.handleMessages = MOD_ResolveFunction(kHandleMessages);
    s_refs.motion = MOD_ResolveFunction(kMotion);
    s_refs.leave = MOD_ResolveFunction(kLeave);
  }
  return s_refs;
}

OBJ_tdst_GameObject* Hub() { return MOD_Object(Resolved().hub); }
i32 Int(const u8* v, u32 array, i32 i) { return MOD_GetInt(v, IOSLIDE_At(array, i)); }
OBJ_tdst_GameObject* Obj(const u8* v, u32 array, i32 i) { return MOD_Object(MOD_GetObjectWord(v, IOSLIDE_At(array, i))); }

MATH_tdst_Vector PositionOf(OBJ_tdst_GameObject* o) {
  MATH_tdst_Vector p{0.0f, 0.0f, 0.0f};
  AI_EvalFunc_OBJGetPosition_C(o, &p);
  return p;
}
MATH_tdst_Vector Rest(const u8* v) {
  MATH_tdst_Vector r;
  MOD_GetVector(v, IOSLIDE_C_RestPosition, &r);
  return r;
}
// A straight-line distance without direction, so a block pulled either way from rest gives the
// same value.
float DistanceToRest(OBJ_tdst_GameObject* block, const u8* v) {
  const MATH_tdst_Vector p = PositionOf(block), r = Rest(v);
  MATH_tdst_Vector d;
  MATH_SubVector(&d, &r, &p);
  return MATH_NormVector(&d);
}

void Send(OBJ_tdst_GameObject* from, OBJ_tdst_GameObject* to, i32 id, i32 type) {
  AI_tdst_Message m = MOD_NewMessage();
  m.pst_Sender = from;
  m.i_Id = id;
  m.i_Type = type;
  AI_EvalFunc_MSGSend_C(to, &m);
}

// On (110, linked 206) or off (111, linked 253) to the targets and the linked objects.
void SwitchAll(OBJ_tdst_GameObject* block, const u8* v, bool on) {
  // Empty places in either list are skipped, so the lists may have gaps.
  for (i32 k = 0; k < IOSLIDE_C_NbTargets; ++k)
    if (OBJ_tdst_GameObject* t = Obj(v, IOSLIDE_C_SwitchTargets, k)) Send(block, t, on ? 110 : 111, 0);
  for (i32 i = 0; i < IOSLIDE_C_NbLinked; ++i)
    if (OBJ_tdst_GameObject* o = Obj(v, IOSLIDE_C_Linked, i)) Send(block, o, 2, on ? kOnType : kOffType);
}

// May be called at any time: a handle already marked as not playing is left alone, and a stopped
// one is marked so that it is not stopped twice.
void StopHandle(u8* v, u32 at) {
  const i32 handle = MOD_GetInt(v, at);
  if (handle == kNoHandle) return;
  SNDI_Stop(handle, 0.0f);
  MOD_SetInt(v, at, kNoHandle);
}

void StopAllLoops(u8* v) {
  StopHandle(v, IOSLIDE_C_LoopHandle);
  for (i32 i = 0; i < IOSLIDE_C_NbLinked; ++i) StopHandle(v, IOSLIDE_At(IOSLIDE_C_LinkedLoopHandles, i));
}

void PlayOnce(OBJ_tdst_GameObject* o, i32 mode, i32 sound) {
  if (sound != 0) AI_EvalFunc_SNDPlay_C(o, mode, static_cast<u32>(sound));
}

// The slide back of one frame; the distance left, 0 at rest.
float SlideBack(OBJ_tdst_GameObject* block, const u8* v) {
  const MATH_tdst_Vector old = PositionOf(block), rest = Rest(v);
  MATH_tdst_Vector dir;
  MATH_SubVector(&dir, &rest, &old);
  const float left = MATH_NormVector(&dir);
  // At distance 0 there is no direction to scale; the test of the step length below then ends the
  // slide.
  if (left > 0.0f) MATH_ScaleEqualVector(&dir, 1.0f / left);
  float dt = AI_EvalFunc_TIMEGetDt_C();
  // A long frame may not throw the block far: 0.2 seconds counts as 0.05, which at a speed of 2
  // gives a step of 0.1.
  if (dt > kMaxStepTime) dt = kMaxStepTime;
  const float length = dt * MOD_GetFloat(v, IOSLIDE_C_ReturnSpeed);
  // Written as a negated comparison so that a length or distance that is not a number also ends at
  // the rest position.
  if (!(length < left)) {
    // This frame's step reaches the rest position: it ends on it.
    AI_EvalFunc_OBJSetPosition_C(block, &rest);
    return 0.0f;
  }
  MATH_tdst_Vector step;
  MATH_ScaleVector(&step, &dir, length);
  MATH_tdst_Vector local;
  // The step is worked out in world axes, while the move takes the block's own axes.
  AI_EvalFunc_MATHGlobalToLocal_C(block, &step, &local);
  AI_EvalFunc_OBJMoveLocal_C(block, &local);
  // The position is read back after the move, so the test below works with where the block really
  // is.
  const MATH_tdst_Vector now = PositionOf(block);
  MATH_tdst_Vector back, ahead;
  MATH_SubVector(&back, &old, &now);
  MATH_SubVector(&ahead, &rest, &now);
  // The product is negative while the block lies between its old place and rest. On a line from 0
  // to a rest at 10, standing at 4 gives -4 * 6 = -24 and the slide goes on; standing at 11 gives
  // -11 * -1 = 11.
  if (MATH_DotProduct(&back, &ahead) >= 0.0f) {
    // The step reached or passed the rest position: it ends on it.
    AI_EvalFunc_OBJSetPosition_C(block, &rest);
    return 0.0f;
  }
  const float d = MATH_NormVector(&ahead);
  // A remainder this small counts as arrived, so the caller sees a progress of exactly 0.
  return d < kAtRest ? 0.0f : d;
}

}  // namespace

// The row count is taken from the table, so a new row needs no other change here.
const MOD_tdst_Model IOSLIDE_gst_Model = {"IO_SlideBlock", kLayout,
                                          static_cast<i32>(sizeof(kLayout) / sizeof(kLayout[0]))};

u8* IO_SlideBlock_Vars(AI_tdst_Instance* instance) { return MOD_VarsOf<u8>(IOSLIDE_gst_Model, instance); }

// ---------------------------------------------------------------------------
// Table routines

int IO_SlideBlock_Init() {
  OBJ_tdst_GameObject* block = AI_gpst_CurrentGameObject;
  u8* v = IO_SlideBlock_Vars(AI_gpst_CurrentInstance);
  AI_EvalFunc_AISetPriority_C(block, 64);
  AI_EvalFunc_MSGActivate_C(block);
  if (!v) return MOD_C_Done;
  if (!AI_EvalFunc_VCRObjectHasCustomBits_C(block, kRecorded))
    AIC_ReportError("IO_SlideBlock : the object is not recorded", block);
  if (!AI_EvalFunc_VCRObjectHasCustomBits_C(block, kCustom100))
    AIC_ReportError("IO_SlideBlock : custom flag 0x100 is missing", block);
  if (MOD_GetInt(v, IOSLIDE_C_Owner) == -1) AIC_ReportError("IO_SlideBlock : the owner's key is not set", block);
  AI_EvalFunc_OBJSetTypeFlags_C(block, kTypeFlag, 0);
  MOD_SetInt(v, IOSLIDE_C_Disabled, 0);
  // The place where the block stands now becomes its rest position, from which each distance and
  // progress is measured.
  const MATH_tdst_Vector rest = PositionOf(block);
  MOD_SetVector(v, IOSLIDE_C_RestPosition, &rest);
  MOD_SetFloat(v, IOSLIDE_C_GrabTime, AI_EvalFunc_TIMEGet_C());
  const float length = MOD_GetFloat(v, IOSLIDE_C_Length), time = MOD_GetFloat(v, IOSLIDE_C_ReturnTime);
  // A length of 3 and a return time of 2 give a speed of 1.5 a second. A time of 0 would divide by
  // zero, so the length itself is the speed and the way back takes about one second.
  float speed = time != 0.0f ? length / time : length;
  // A speed the block could not come back with (none, backwards, or a
  // number from bad data) is reported; it slides back at its length a second.
  if (!(speed >= 0.0f) || !std::isfinite(speed)) {
    AIC_ReportError("IO_SlideBlock : the return speed is not valid", block);
    // The length may be the bad number itself, so it is checked too and replaced by 0.
    speed = std::isfinite(length) ? std::fabs(length) : 0.0f;
  }
  MOD_SetFloat(v, IOSLIDE_C_ReturnSpeed, speed);
  for (i32 i = 0; i < IOSLIDE_C_NbLinked; ++i) MOD_SetInt(v, IOSLIDE_At(IOSLIDE_C_LinkedLoopHandles, i), kNoHandle);
  // The block's own loop starts without a play id too: a handle of 0 from
  // the data would name another sound's play.
  MOD_SetInt(v, IOSLIDE_C_LoopHandle, kNoHandle);
  return MOD_C_Done;
}

// Joins the hub, restores the saved state and then begins to listen.
int IO_SlideBlock_Start() {
  OBJ_tdst_GameObject* block = AI_gpst_CurrentGameObject;
  const u8* v = IO_SlideBlock_Vars(AI_gpst_CurrentInstance);
  if (!v) return MOD_C_Done;
  if (IO_ListenerHub_IsEnabled()) {
    IO_ListenerHub_RegisterObject(Hub(), IOSLIDE_C_HubType, block);
    IO_ListenerHub_SetKey(Hub(), block, MOD_GetInt(v, IOSLIDE_C_Key));
  }
  // Comes before the message handler is set, so messages act on the restored flags. It may itself
  // start track 2.
  IO_SlideBlock_LoadState(block);
  AI_EvalFunc_AITrackChange_C(0, Resolved().handleMessages);
  // Ties the removal event to the leave function.
  AI_EvalFunc_AIReflexAdd_C(block, block, kRemovalEvent, Resolved().leave);
  return MOD_C_Done;
}

// Undoes the hub registration made in IO_SlideBlock_Start, under the same condition, and saves the
// state. It needs no check of the variables because IO_SlideBlock_SaveState makes its own.
int IO_SlideBlock_Leave() {
  OBJ_tdst_GameObject* block = AI_gpst_CurrentGameObject;
  if (IO_ListenerHub_IsEnabled()) {
    IO_ListenerHub_UnregisterObject(Hub(), IOSLIDE_C_HubType, block);
    IO_ListenerHub_RemoveKey(Hub(), block);
  }
  IO_SlideBlock_SaveState(block);
  return MOD_C_Done;
}

int IO_SlideBlock_HandleMessages() {
  OBJ_tdst_GameObject* block = AI_gpst_CurrentGameObject;
  u8* v = IO_SlideBlock_Vars(AI_gpst_CurrentInstance);
  // Without variables there is nothing to act on, but the waiting messages are still taken out.
  if (!v) return AIC_DrainMessages();
  MOD_ForEachMessage(block, [&](const AI_tdst_Message& m) {
    switch (m.i_Id) {
      case 7:
        if (m.i_Type == 1) IO_SlideBlock_SaveState(block);
        break;
      case 110:
        // Only the change from off to on starts Motion; a repeated 110 does nothing.
        if (MOD_GetInt(v, IOSLIDE_C_Enabled) == 0) {
          MOD_SetInt(v, IOSLIDE_C_Enabled, 1);
          AI_EvalFunc_AITrackChange_C(kMotionTrack, Resolved().motion);
        }
        break;
      case 111:
        // Only the flags change: track 2 is not stopped, so a block on its way finishes its
        // movement.
        if (MOD_GetInt(v, IOSLIDE_C_Enabled) == 1) {
          MOD_SetInt(v, IOSLIDE_C_Enabled, 0);
          MOD_SetInt(v, IOSLIDE_C_Disabled, 1);
        }
        break;
      case 213:
        // A locked block can no longer be taken. Otherwise the new grab time makes the release
        // delay in Motion count from this message.
        if (MOD_GetInt(v, IOSLIDE_C_BlockState) != IOSLIDE_C_Locked) {
          MOD_SetObjectWord(v, IOSLIDE_C_Grabber, plat::PtrToWord(m.pst_Object.get()));
          MOD_SetFloat(v, IOSLIDE_C_GrabTime, AI_EvalFunc_TIMEGet_C());
          AI_EvalFunc_AITrackChange_C(kMotionTrack, Resolved().motion);
        }
        break;
      // Only notes the request; the slide itself happens in Motion once the block is let go.
      case 252: MOD_SetInt(v, IOSLIDE_C_ReturnRequested, 1); break;
      default: break;
    }
  });
  return MOD_C_Done;
}

// One step of the block's movement. It finds the distance from rest, either held or sliding back,
// then compares the new progress with the last one to drive the sounds, the messages and the
// switch to on.
int IO_SlideBlock_Motion() {
  OBJ_tdst_GameObject* block = AI_gpst_CurrentGameObject;
  u8* v = IO_SlideBlock_Vars(AI_gpst_CurrentInstance);
  if (!v) return MOD_C_Done;
  const float length = MOD_GetFloat(v, IOSLIDE_C_Length);
  float d = 0.0f;
  // A father means the block is being held.
  if (AI_EvalFunc_OBJGetFather_C(block)) {
    // Renewed on each pass while held, so the release delay starts from the last held moment.
    MOD_SetFloat(v, IOSLIDE_C_GrabTime, AI_EvalFunc_TIMEGet_C());
    d = DistanceToRest(block, v);
    if (d >= length) {
      // Kept as the exact quotient that is computed again as p below, because the sound code
      // compares the two for equality.
      MOD_SetFloat(v, IOSLIDE_C_LockedProgress, d / length);
      if (MOD_GetInt(v, IOSLIDE_C_NoLock) == 0) {
        MOD_SetInt(v, IOSLIDE_C_BlockState, IOSLIDE_C_Locked);
        // There is no return here: the rest of this pass must still play the end sounds and switch
        // the targets on.
        AI_EvalFunc_AITrackStop_C(kMotionTrack);
        AI_EvalFunc_OBJSetTypeFlags_C(block, kTypeFlag, 0);
      }
    }
  } else {
    // For half a second after the last hold nothing moves, so a short gap between two holds does
    // not count as letting go.
    if (!AI_EvalFunc_TIMEElapsed_C(MOD_GetFloat(v, IOSLIDE_C_GrabTime), kReleaseDelay)) return MOD_C_Done;
    MOD_SetObjectWord(v, IOSLIDE_C_Grabber, 0);
    const MATH_tdst_Vector p = PositionOf(block), rest = Rest(v);
    if (AIC_VectorsEqual(&p, &rest)) {
      StopAllLoops(v);
      if (MOD_GetInt(v, IOSLIDE_C_On) == 1) {
        MOD_SetInt(v, IOSLIDE_C_BlockState, IOSLIDE_C_SwitchingOff);
        // The arm flag works once: it sets the start of the off delay on the first pass, and later
        // passes must not move it.
        if (MOD_GetInt(v, IOSLIDE_C_OffTimerArm) != 0) {
          MOD_SetInt(v, IOSLIDE_C_OffTimerArm, 0);
          MOD_SetFloat(v, IOSLIDE_C_OffTime, AI_EvalFunc_TIMEGet_C());
        }
        SwitchAll(block, v, false);
        // Until the delay is over the pass ends here with the on flag still set, so the next one
        // comes back through this branch and sends the off messages again.
        if (!AI_EvalFunc_TIMEElapsed_C(MOD_GetFloat(v, IOSLIDE_C_OffTime), MOD_GetFloat(v, IOSLIDE_C_OffDelay)))
          return MOD_C_Done;
      }
      // Back to idle: request, on flag and state are cleared and the track stops. A new 213
      // message, or a 110 while not enabled, starts it again.
      MOD_SetInt(v, IOSLIDE_C_ReturnRequested, 0);
      MOD_SetInt(v, IOSLIDE_C_On, 0);
      MOD_SetInt(v, IOSLIDE_C_BlockState, 0);
      AI_EvalFunc_AITrackStop_C(kMotionTrack);
      AI_EvalFunc_OBJSetTypeFlags_C(block, kTypeFlag, 0);
      return MOD_C_Done;
    }
    // Without a request to return, a released block stays where it was left and only its own loop
    // is silenced.
    if (MOD_GetInt(v, IOSLIDE_C_ReturnRequested) == 0) {
      StopHandle(v, IOSLIDE_C_LoopHandle);
      return MOD_C_Done;
    }
    d = SlideBack(block, v);
  }
  // p is the new progress and c the one from the last pass: a length of 2 and a distance of 0.5
  // give 0.25. The stored value is replaced only at the end, so the whole pass can compare the
  // two.
  const float p = d / length, c = MOD_GetFloat(v, IOSLIDE_C_Progress);
  const bool same = std::fabs(p - c) < kSame;
  if (p != 0.0f || c != 0.0f) {
    if (!same) {
      // Leaving rest plays the start sound; the loop waits for a later pass that still moves, so
      // the two do not begin together.
      if (p > 0.0f && c == 0.0f) {
        PlayOnce(block, 2, MOD_GetInt(v, IOSLIDE_C_StartSound));
      } else if (p != 0.0f && p != MOD_GetFloat(v, IOSLIDE_C_LockedProgress) &&
                 MOD_GetInt(v, IOSLIDE_C_LoopSound) != 0 && MOD_GetInt(v, IOSLIDE_C_LoopHandle) == kNoHandle) {
        MOD_SetInt(v, IOSLIDE_C_LoopHandle,
                   AI_EvalFunc_SNDPlayMenuSound_C(block, 2, static_cast<u32>(MOD_GetInt(v, IOSLIDE_C_LoopSound))));
      }
    } else if (MOD_GetInt(v, IOSLIDE_C_LoopHandle) != kNoHandle) {
      // The movement has stopped with the loop still playing; the end sound is for a stop at the
      // full length, not for one on the way.
      if (p == MOD_GetFloat(v, IOSLIDE_C_LockedProgress)) PlayOnce(block, 2, MOD_GetInt(v, IOSLIDE_C_EndSound));
      StopHandle(v, IOSLIDE_C_LoopHandle);
    }
  }
  const i32 key = MOD_GetInt(v, IOSLIDE_C_Key);
  for (i32 i = 0; i < IOSLIDE_C_NbLinked; ++i) {
    OBJ_tdst_GameObject* o = Obj(v, IOSLIDE_C_Linked, i);
    if (!o) continue;
    if (p == 0.0f && c == 0.0f) PlayOnce(o, Int(v, IOSLIDE_C_LinkedStartModes, i), Int(v, IOSLIDE_C_LinkedStartSounds, i));
    // Progress is sent only while the block is on. The length test keeps a progress divided by 0
    // from going out.
    if (length > 0.0f && MOD_GetInt(v, IOSLIDE_C_On) == 1) {
      IO_SlideBlock_SendProgress(block, o, p);
      // A key of -1 means the block has no listeners in the hub. The hub message carries both the
      // new and the last progress and is sent once for each linked object.
      if (key != -1) {
        AI_tdst_Message m = MOD_NewMessage();
        m.pst_Sender = block;
        m.i_Id = 2;
        m.i_Type = kHubType;
        m.i_Value = key;
        m.f_Float1 = p;
        m.f_Float2 = c;
        IO_ListenerHub_SendToListeners(Hub(), &m);
      }
    }
    const u32 handle = IOSLIDE_At(IOSLIDE_C_LinkedLoopHandles, i);
    // The linked loops follow the movement: they stop when the progress stands still and start
    // when it changes and none is playing.
    if (same) {
      StopHandle(v, handle);
    } else if (Int(v, IOSLIDE_C_LinkedLoopSounds, i) != 0 && MOD_GetInt(v, handle) == kNoHandle) {
      MOD_SetInt(v, handle,
                 AI_EvalFunc_SNDPlayMenuSound_C(o, Int(v, IOSLIDE_C_LinkedLoopModes, i),
                                                static_cast<u32>(Int(v, IOSLIDE_C_LinkedLoopSounds, i))));
    }
    // True on the way out only: going from 0.9 to 1 passes, while coming back from 1.2 to 1.1 does
    // not.
    if (p >= 1.0f && p > c) {
      PlayOnce(o, Int(v, IOSLIDE_C_LinkedEndModes, i), Int(v, IOSLIDE_C_LinkedEndSounds, i));
      StopHandle(v, handle);
      // The test of the on flag keeps the on messages to one round. This sits inside the loop, so
      // it takes at least one linked object to switch the block on here.
      if (MOD_GetInt(v, IOSLIDE_C_On) == 0) {
        SwitchAll(block, v, true);
        MOD_SetInt(v, IOSLIDE_C_On, 1);
        // The linked objects after this one are not handled in this pass.
        break;
      }
    }
  }
  // Stored last, since the code above still needs the previous value.
  MOD_SetFloat(v, IOSLIDE_C_Progress, p);
  return MOD_C_Done;
}

// ---------------------------------------------------------------------------
// Procedures

void IO_SlideBlock_SendProgress(OBJ_tdst_GameObject* block, OBJ_tdst_GameObject* target, float progress) {
  AI_tdst_Message m = MOD_NewMessage();
  m.pst_Sender = block;
  m.i_Id = 213;
  m.i_Type = 1;
  m.f_Float1 = progress;
  AI_EvalFunc_MSGSend_C(target, &m);
}

// Writes the state to the owner's record as one integer and one vector. IO_SlideBlock_LoadState
// reads the same layout, so the two must change together.
void IO_SlideBlock_SaveState(OBJ_tdst_GameObject* block) {
  MOD_LogCall("IO_SlideBlock_SaveState %u", plat::PtrToWord(block));
  MOD_ProcFrame frame(block);
  const u8* v = IO_SlideBlock_Vars(frame.Instance());
  if (!v) return;
  const i32 owner = MOD_GetInt(v, IOSLIDE_C_Owner);
  if (owner == -1) return;
  // The record is created on the first save. The calls below take no key, so they rely on this
  // line to have chosen the record.
  if (!AI_EvalFunc_FACTFind_C(static_cast<u32>(owner))) AI_EvalFunc_FACTAttach_C(static_cast<u32>(owner));
  // The state fills the low byte and each flag is added at most once, so the sums do not run into
  // each other: state 0 with enabled and on gives 0x100 + 0x200 = 0x300.
  i32 word = MOD_GetInt(v, IOSLIDE_C_BlockState);
  if (MOD_GetInt(v, IOSLIDE_C_Enabled)) word += kFlagEnabled;
  if (MOD_GetInt(v, IOSLIDE_C_On)) word += kFlagOn;
  if (MOD_GetInt(v, IOSLIDE_C_ReturnRequested)) word += kFlagReturn;
  if (MOD_GetInt(v, IOSLIDE_C_Disabled)) word += kFlagDisabled;
  if (MOD_GetInt(v, IOSLIDE_C_OffTimerArm)) word += kFlagOffArm;
  AI_EvalFunc_FACTSetInteger_C(word);
  // The vector is only a carrier for three numbers: grab time, off time and progress. The progress
  // is measured anew from the block's position.
  const MATH_tdst_Vector saved{MOD_GetFloat(v, IOSLIDE_C_GrabTime), MOD_GetFloat(v, IOSLIDE_C_OffTime),
                               DistanceToRest(block, v) / MOD_GetFloat(v, IOSLIDE_C_Length)};
  AI_EvalFunc_FACTSetPosition_C(&saved);
}

// The block comes back with its state, flags, times and progress. The pull
// direction is not saved, so the block itself stays at its rest position: a
// block that was out slides back from there (its linked objects follow the
// restored progress down), and one that was on goes through its switch-off.
void IO_SlideBlock_LoadState(OBJ_tdst_GameObject* block) {
  MOD_ProcFrame frame(block);
  u8* v = IO_SlideBlock_Vars(frame.Instance());
  if (!v) return;
  const i32 owner = MOD_GetInt(v, IOSLIDE_C_Owner);
  if (owner == -1) {
    AIC_ReportError(kNoOwner, block);
    return;
  }
  if (!AI_EvalFunc_FACTFind_C(static_cast<u32>(owner))) return;
  // Both halves are needed. All checks come before the first write, so a refused record leaves the
  // variables as they were.
  if (!AI_EvalFunc_FACTHas_C(kFactInteger) || !AI_EvalFunc_FACTHas_C(kFactPosition)) return;
  const i32 word = AI_EvalFunc_FACTGetInteger_C();
  MATH_tdst_Vector saved{0.0f, 0.0f, 0.0f};
  AI_EvalFunc_FACTGetPosition_C(&saved);
  // A record with times or a progress that are not numbers leaves the block
  // at rest as set up.
  if (!std::isfinite(saved.x) || !std::isfinite(saved.y) || !std::isfinite(saved.z)) return;
  i32 state = word & 0xFF;
  // A low byte that is none of the known states counts as idle.
  if (state != 0 && state != IOSLIDE_C_Locked && state != IOSLIDE_C_SwitchingOff) state = 0;
  MOD_SetInt(v, IOSLIDE_C_Enabled, (word & kFlagEnabled) ? 1 : 0);
  MOD_SetInt(v, IOSLIDE_C_On, (word & kFlagOn) ? 1 : 0);
  MOD_SetInt(v, IOSLIDE_C_ReturnRequested, (word & kFlagReturn) ? 1 : 0);
  MOD_SetInt(v, IOSLIDE_C_Disabled, (word & kFlagDisabled) ? 1 : 0);
  MOD_SetInt(v, IOSLIDE_C_OffTimerArm, (word & kFlagOffArm) ? 1 : 0);
  MOD_SetFloat(v, IOSLIDE_C_GrabTime, saved.x);
  MOD_SetFloat(v, IOSLIDE_C_OffTime, saved.y);
  // At rest the block is idle or switching off; a locked state needs the
  // block out at its length, which the record cannot place.
  MOD_SetInt(v, IOSLIDE_C_BlockState, state == IOSLIDE_C_Locked ? 0 : state);
  // A negative progress is raised to 0; there is no upper bound, since a block can be held beyond
  // its length.
  MOD_SetFloat(v, IOSLIDE_C_Progress, saved.z < 0.0f ? 0.0f : saved.z);
  // Motion has to be started here for an enabled block, because a 110 message does nothing while
  // the enabled flag is already set.
  if (MOD_GetInt(v, IOSLIDE_C_On) == 1 || MOD_GetInt(v, IOSLIDE_C_Enabled) == 1)
    AI_EvalFunc_AITrackChange_C(kMotionTrack, Resolved().motion);
}

// Passes the wanted choice on or replaces it with the fallback. A block fully out or switching off
// refuses each choice, whatever the list says.
void IO_SlideBlock_FilterChoice(OBJ_tdst_GameObject* block, i32* out, i32 wanted, i32 fallback) {
  MOD_ProcFrame frame(block);
  const u8* v = IO_SlideBlock_Vars(frame.Instance());
  if (!v) return;
  bool refused =
      MOD_GetFloat(v, IOSLIDE_C_Progress) >= 1.0f || MOD_GetInt(v, IOSLIDE_C_BlockState) == IOSLIDE_C_SwitchingOff;
  if (!refused && MOD_GetInt(v, IOSLIDE_C_RestrictChoices) != 0) {
    // With the restriction on, a choice must be found in the list: if it holds 3 and 5, a wanted 5
    // passes and a wanted 4 gives the fallback.
    refused = true;
    for (i32 i = 0; i < IOSLIDE_C_NbAllowedChoices; ++i)
      if (MOD_GetInt(v, IOSLIDE_At(IOSLIDE_C_AllowedChoices, i)) == wanted) refused = false;
  }
  *out = refused ? fallback : wanted;
}

// Without variables the answer keeps the caller's value, so the caller should set it beforehand.
void IO_SlideBlock_GetValue284(OBJ_tdst_GameObject* block, i32* out) {
  MOD_ProcFrame frame(block);
  if (const u8* v = IO_SlideBlock_Vars(frame.Instance())) *out = MOD_GetInt(v, IOSLIDE_C_HeroValue);
}
