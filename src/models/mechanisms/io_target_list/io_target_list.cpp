/*
 * Passes a switch's change on to its targets and to the hub's listeners. Notify picks each
 * target's message from the switch state, or refreshes the targets directly, and then sends the
 * hub a key; the delayed sends give all targets one type through a common loop. The two track
 * routines work on the current instance, wait over repeated runs for their condition, act once and
 * end their track. Three models describe different positions of the same variables, so a routine
 * binds the one that covers what it reads.
 */
#include "models/mechanisms/io_target_list/io_target_list.h"

#include <array>

#include "ai/library/ai_control.h"
#include "ai/library/ai_msg.h"
#include "ai/library/ai_snd.h"
#include "ai/library/ai_time.h"
#include "models/runtime/call_log.h"
#include "models/hero/puzzle_group/puzzle_group.h"
#include "models/mechanisms/io_listener_hub/io_listener_hub.h"

namespace {

constexpr i32 kOnType = 206, kOffType = 207, kHubType = 352, kSwitchId = 2, kUseType = 260;

constexpr std::array<MOD_tdst_VarLayout, 2> kNoticeLayout = {{
    {IOTARGET_C_NoticeStart, MOD_VarKind::Float, MOD_VarKind::Float, {}, "mf_UseStart"},
    {IOTARGET_C_NoticeDelay, MOD_VarKind::Float, MOD_VarKind::Float, {}, "mf_UseDelay"},
}};

constexpr std::array<MOD_tdst_VarLayout, 4> kTurnLayout = {{
    {IOTARGET_C_TurnLeft, MOD_VarKind::Float, MOD_VarKind::Float, {}, "mf_Left"},
    {IOTARGET_C_TurnFlags, MOD_VarKind::Int, MOD_VarKind::Int, {}, "mi_Flags"},
    {IOTARGET_C_TurnSound, MOD_VarKind::Sound, MOD_VarKind::Sound, {}, "mi_SoundStop"},
    {IOTARGET_C_TurnSoundMode, MOD_VarKind::Int, MOD_VarKind::Int, {}, "mi_SoundMode"},
}};

constexpr std::array<MOD_tdst_VarLayout, 11> kLayout = {{
    {IOTARGET_C_NotifyValue, MOD_VarKind::Float, MOD_VarKind::Float, {}, "mf_NotifyValue"},
    {IOTARGET_C_Delays, MOD_VarKind::Array1, MOD_VarKind::Float, {IOTARGET_C_NbTargets, 0, 0}, "af_TargetDelays"},
    {IOTARGET_C_OnKey, MOD_VarKind::Int, MOD_VarKind::Int, {}, "mi_OnKey"},
    {IOTARGET_C_SendMessages, MOD_VarKind::Int, MOD_VarKind::Int, {}, "mi_SendMessages"},
    {IOTARGET_C_TargetCount, MOD_VarKind::Int, MOD_VarKind::Int, {}, "mi_TargetCount"},
    {IOTARGET_C_ActionsState0, MOD_VarKind::Array1, MOD_VarKind::Int, {IOTARGET_C_NbTargets, 0, 0},
     "ai_ActionsState0"},
    {IOTARGET_C_ActionsState2, MOD_VarKind::Array1, MOD_VarKind::Int, {IOTARGET_C_NbTargets, 0, 0},
     "ai_ActionsState2"},
    {IOTARGET_C_Targets, MOD_VarKind::Array1, MOD_VarKind::Object, {IOTARGET_C_NbTargets, 0, 0}, "ao_SwitchTargets"},
    {IOTARGET_C_ActionsState1, MOD_VarKind::Array1, MOD_VarKind::Int, {IOTARGET_C_NbTargets, 0, 0},
     "ai_ActionsState1"},
    {IOTARGET_C_SwitchEnabled, MOD_VarKind::Int, MOD_VarKind::Int, {}, "mi_SwitchEnabled"},
    {IOTARGET_C_OffKey, MOD_VarKind::Int, MOD_VarKind::Int, {}, "mi_OffKey"},
}};

// The 4 skips the array's header word: element 3 of the targets lies at 288 + 4 + 12 = 304.
u32 At(u32 array, i32 i) { return array + 4 + 4 * static_cast<u32>(i); }

// The targets in use: the count as the data holds it, inside the ten.
i32 Count(const u8* v) {
  // The loops index fixed arrays by this count, so it is held to their size: a stored -1 gives 0
  // and a stored 14 gives 10.
  const i32 n = MOD_GetInt(v, IOTARGET_C_TargetCount);
  return n < 0 ? 0 : (n > IOTARGET_C_NbTargets ? IOTARGET_C_NbTargets : n);
}
OBJ_tdst_GameObject* Target(const u8* v, i32 k) { return MOD_Object(MOD_GetObjectWord(v, At(IOTARGET_C_Targets, k))); }
float Delay(const u8* v, i32 k) { return MOD_GetFloat(v, At(IOTARGET_C_Delays, k)); }

OBJ_tdst_GameObject* Hub() {
  static MOD_tdst_ProcStamp s_stamp;
  static u32 s_hub = 0;
  // The hub's object word is kept between calls and looked up again only when the stamp asks for
  // it; the pointer is made from the word on each call.
  if (s_stamp.MustResolve()) s_hub = MOD_ResolveObject(IOHUB_C_ObjectKey);
  return MOD_Object(s_hub);
}

// The action of target k for the state; a state without actions has none.
i32 Action(const u8* v, i32 state, i32 k) {
  switch (state) {
    case 0: return MOD_GetInt(v, At(IOTARGET_C_ActionsState0, k));
    case 1: return MOD_GetInt(v, At(IOTARGET_C_ActionsState1, k));
    case 2: return MOD_GetInt(v, At(IOTARGET_C_ActionsState2, k));
    default: return 0;
  }
}

void SendToAll(OBJ_tdst_GameObject* object, const u8* v, i32 type) {
  for (i32 k = 0; k < Count(v); ++k) {
    // A new message is built for each target, so nothing a send does to one carries over to the
    // next.
    AI_tdst_Message m = MOD_NewMessage();
    m.i_Id = kSwitchId;
    m.pst_Sender = object;
    m.i_Type = type;
    AI_EvalFunc_MSGSendDelayed_C(Target(v, k), &m, Delay(v, k));
  }
}

}  // namespace

const MOD_tdst_Model IOTARGET_gst_Model = {"IO_TargetList", kLayout.data(), static_cast<i32>(kLayout.size())};

const MOD_tdst_Model IOTARGET_gst_NoticeModel = {"IO_TargetList", kNoticeLayout.data(),
                                                 static_cast<i32>(kNoticeLayout.size())};

const MOD_tdst_Model IOTARGET_gst_TurnModel = {"IO_TargetList", kTurnLayout.data(),
                                               static_cast<i32>(kTurnLayout.size())};

u8* IO_TargetList_Vars(AI_tdst_Instance* instance) { return MOD_VarsOf<u8>(IOTARGET_gst_Model, instance); }

int IO_TargetList_fn_SwitchOff() {
  OBJ_tdst_GameObject* object = AI_gpst_CurrentGameObject;
  u8* v = MOD_VarsOf<u8>(IOTARGET_gst_TurnModel, AI_gpst_CurrentInstance);
  if (!v) return MOD_C_Done;
  const i32 flags = MOD_GetInt(v, IOTARGET_C_TurnFlags);
  // The exact comparison with zero works because the end of this routine writes 0 on each run. A
  // turn stays alive only while something stores a nonzero value there between runs; otherwise the
  // next run ends it, even without the stop bit.
  if (MOD_GetFloat(v, IOTARGET_C_TurnLeft) == 0.0f || (flags & IOTARGET_C_TurnStopped)) {
    const i32 sound = MOD_GetInt(v, IOTARGET_C_TurnSound);
    // Only the sound depends on the turning bit; the notice to the targets and the end of the
    // track happen either way.
    if ((flags & IOTARGET_C_TurnTurning) && sound != 0)
      AI_EvalFunc_SNDPlay_C(object, MOD_GetInt(v, IOTARGET_C_TurnSoundMode), static_cast<u32>(sound));
    IO_TargetList_Notify(object, 2);
    // The flags are read again and not taken from the copy above, so other bits changed during the
    // notify are kept.
    MOD_SetInt(v, IOTARGET_C_TurnFlags, MOD_GetInt(v, IOTARGET_C_TurnFlags) & ~IOTARGET_C_TurnTurning);
    AI_EvalFunc_AITrackCurEnd_C();
  }
  MOD_SetFloat(v, IOTARGET_C_TurnLeft, 0.0f);
  return MOD_C_Done;
}

int IO_TargetList_fn_DelayedSend() {
  OBJ_tdst_GameObject* object = AI_gpst_CurrentGameObject;
  const u8* notice = MOD_VarsOf<u8>(IOTARGET_gst_NoticeModel, AI_gpst_CurrentInstance);
  const u8* v = IO_TargetList_Vars(AI_gpst_CurrentInstance);
  // The start and delay come from the notice model, the targets and their delays from the main
  // one, so both must bind.
  if (!notice || !v) return MOD_C_Done;
  if (AI_EvalFunc_TIMEElapsed_C(MOD_GetFloat(notice, IOTARGET_C_NoticeStart),
                                MOD_GetFloat(notice, IOTARGET_C_NoticeDelay))) {
    // The two waits add up: with a notice delay of 2 seconds and a target delay of 1, the message
    // is due about 3 seconds after the start time.
    SendToAll(object, v, kUseType);
    AI_EvalFunc_AITrackCurEnd_C();
  }
  return MOD_C_Done;
}

void IO_TargetList_Notify(OBJ_tdst_GameObject* object, i32 state) {
  MOD_LogCall("IO_TargetList_Notify %u %d", plat::PtrToWord(object), state);
  MOD_ProcFrame frame(object);
  const u8* v = IO_TargetList_Vars(frame.Instance());
  if (!v) return;
  if (MOD_GetInt(v, IOTARGET_C_SendMessages)) {
    // The type lives outside the loop, so a target whose action is neither 1 nor 2 gets the type
    // of the one before it. Actions 1, 0, 2 send 206, 206, 207; with no earlier on or off action
    // the type is 0.
    i32 type = 0;
    for (i32 k = 0; k < Count(v); ++k) {
      const i32 action = Action(v, state, k);
      if (action == 1) type = kOnType;
      else if (action == 2) type = kOffType;
      AI_tdst_Message m = MOD_NewMessage();
      m.i_Id = kSwitchId;
      m.i_Type = type;
      m.pst_Sender = object;
      // Copies the four bytes as they are, with no numeric conversion.
      std::memcpy(&m.f_Float1, v + IOTARGET_C_NotifyValue, 4);
      AI_EvalFunc_MSGSendDelayed_C(Target(v, k), &m, Delay(v, k));
    }
  } else {
    // This path uses neither the state nor the delays: the targets are refreshed at once.
    for (i32 k = 0; k < Count(v); ++k) PuzzleGroup_Refresh(Target(v, k));
  }
  // The hub part follows in both modes. States 0 and 1 share the on key, state 2 has the off key,
  // and any other state keeps -1 and sends nothing to the hub.
  i32 key = -1;
  if (state == 0 || state == 1) key = MOD_GetInt(v, IOTARGET_C_OnKey);
  else if (state == 2) key = MOD_GetInt(v, IOTARGET_C_OffKey);
  if (key == -1) return;
  AI_tdst_Message m = MOD_NewMessage();
  m.i_Id = kSwitchId;
  m.i_Type = kHubType;
  m.i_Value = key;
  m.pst_Sender = object;
  IO_ListenerHub_SendToListeners(Hub(), &m);
}

void IO_TargetList_SendDelayed(OBJ_tdst_GameObject* object, i32 type) {
  MOD_LogCall("IO_TargetList_SendDelayed %u %d", plat::PtrToWord(object), type);
  MOD_ProcFrame frame(object);
  if (const u8* v = IO_TargetList_Vars(frame.Instance())) SendToAll(object, v, type);
}

void IO_TargetList_SendDelayedIfEnabled(OBJ_tdst_GameObject* object, i32 type) {
  MOD_LogCall("IO_TargetList_SendDelayedIfEnabled %u %d", plat::PtrToWord(object), type);
  MOD_ProcFrame frame(object);
  const u8* v = IO_TargetList_Vars(frame.Instance());
  // The enabled flag is read once, when the messages are handed over with their delays, and not
  // again for each target.
  if (v && MOD_GetInt(v, IOTARGET_C_SwitchEnabled)) SendToAll(object, v, type);
}
