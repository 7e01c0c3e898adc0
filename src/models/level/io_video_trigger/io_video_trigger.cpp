/*
 * Waits for a configured message, starts a video or hands its number to another object, and
 * reports the end on a later run. Init may send the object a start message and then puts Run on
 * track 0. Run does the rest, with the played flag carrying the state from one run to the next.
 */
#include "models/level/io_video_trigger/io_video_trigger.h"

#include <array>

#include "ai/library/ai_control.h"
#include "ai/library/ai_msg.h"
#include "ai/library/ai_obj.h"
#include "ai/library/ai_video.h"

namespace {

// Init sends id 110 to the object itself, so starting at once works only if the trigger message's
// low half is 110.
constexpr i32 kStartId = 110, kCinematicKind = 1;
constexpr u32 kTypeFlag = 0x4000;

using K = MOD_VarKind;
constexpr std::array<MOD_tdst_VarLayout, 9> kLayout = {{
    {IOVIDEO_C_VideoTens, K::Int, K::Int, {}, "mi_VideoTens"},
    {IOVIDEO_C_TriggerMessage, K::Int, K::Int, {}, "mi_TriggerMessage"},
    {IOVIDEO_C_EndMessage, K::Int, K::Int, {}, "mi_EndMessage"},
    {IOVIDEO_C_TriggerAtStart, K::Int, K::Int, {}, "mi_TriggerAtStart"},
    {IOVIDEO_C_EndReceiverA, K::Object, K::Object, {}, "mo_EndReceiverA"},
    {IOVIDEO_C_EndReceiverB, K::Object, K::Object, {}, "mo_EndReceiverB"},
    {IOVIDEO_C_VideoUnits, K::Int, K::Int, {}, "mi_VideoUnits"},
    {IOVIDEO_C_Played, K::Int, K::Int, {}, "mi_Played"},
    {IOVIDEO_C_VideoKind, K::Int, K::Int, {}, "mi_VideoKind"},
}};

i32 Low(i32 word) { return word & 0xFFFF; }
// The unsigned cast keeps a word with its top bit set from giving a negative kind. Example:
// 0x015E0002 splits into id 2 and kind 350.
i32 High(i32 word) { return static_cast<i32>((static_cast<u32>(word) >> 16) & 0xFFFFu); }

// Another object's int variable set, when that object has it.
void SetOther(u32 key, u32 at, i32 value) {
  // The pointer already stands at the variable, hence position 0.
  if (u8* p = MOD_CacheOtherVar(MOD_ResolveObject(key), at, K::Int)) MOD_SetInt(p, 0, value);
}

void Play(const u8* v) {
  const i32 kind = MOD_GetInt(v, IOVIDEO_C_VideoKind);
  // Tens may exceed 9: tens 82 and units 0 give 820.
  const i32 n = MOD_GetInt(v, IOVIDEO_C_VideoUnits) + 10 * MOD_GetInt(v, IOVIDEO_C_VideoTens);
  if (kind == kCinematicKind && (n == 10 || n == 110 || n == 820)) {
    SetOther(IOVIDEO_C_GameStateKey, IOVIDEO_C_GameStateVar, n);
  } else if (kind == kCinematicKind && n == 830) {
    SetOther(IOVIDEO_C_GlobalKey, IOVIDEO_C_GlobalVar, n);
  } else {
    // Also reached by kind 1 with any number other than the four handed over above.
    MOD_Report("IO_VideoTrigger_Run");
    MOD_Report(n);
    AI_EvalFunc_MNUVideoPlay_C(kind, n, 1, 0);
  }
}

}  // namespace

const MOD_tdst_Model IOVIDEO_gst_Model = {"IO_VideoTrigger", kLayout.data(), static_cast<i32>(kLayout.size())};

int IO_VideoTrigger_Init() {
  OBJ_tdst_GameObject* self = AI_gpst_CurrentGameObject;
  const u8* v = MOD_VarsOf<u8>(IOVIDEO_gst_Model, AI_gpst_CurrentInstance);
  if (!v) return MOD_C_Done;
  if (MOD_GetInt(v, IOVIDEO_C_TriggerAtStart)) AI_EvalFunc_MSGSendId_C(self, kStartId, 0);
  AI_EvalFunc_AITrackChange_C(0, MOD_FunctionOfKey<IOVIDEO_C_KeyRun>());
  return MOD_C_Done;
}

int IO_VideoTrigger_Activate() {
  OBJ_tdst_GameObject* self = AI_gpst_CurrentGameObject;
  AI_EvalFunc_MSGActivate_C(self);
  AI_EvalFunc_OBJSetTypeFlags_C(self, kTypeFlag, 0);
  return MOD_C_Done;
}

int IO_VideoTrigger_Run() {
  OBJ_tdst_GameObject* self = AI_gpst_CurrentGameObject;
  u8* v = MOD_VarsOf<u8>(IOVIDEO_gst_Model, AI_gpst_CurrentInstance);
  if (!v) return MOD_C_Done;
  // Tested before the messages are read, so the end message goes out on the run after the one that
  // played. Clearing the flag rearms the trigger, and a message in this same run can start it
  // again.
  if (MOD_GetInt(v, IOVIDEO_C_Played)) {
    const i32 end = MOD_GetInt(v, IOVIDEO_C_EndMessage);
    for (u32 at : {IOVIDEO_C_EndReceiverA, IOVIDEO_C_EndReceiverB}) {
      const u32 receiver = MOD_GetObjectWord(v, at);
      if (receiver)
        AIC_SendMessageIdType(self, MOD_Object(receiver), Low(end), High(end));
    }
    MOD_SetInt(v, IOVIDEO_C_Played, 0);
    AI_EvalFunc_OBJSetTypeFlags_C(self, kTypeFlag, 0);
  }
  MOD_ForEachMessage(self, [&](const AI_tdst_Message& m) {
    const i32 trigger = MOD_GetInt(v, IOVIDEO_C_TriggerMessage);
    if (m.i_Id != Low(trigger)) return;
    // A high half of 0 in the trigger accepts every message type.
    if (High(trigger) != 0 && m.i_Type != High(trigger)) return;
    // The played flag makes a second matching message in the same run do nothing. Since tens of 0
    // disables the trigger, units alone cannot choose a video.
    if (MOD_GetInt(v, IOVIDEO_C_Played) != 0 || MOD_GetInt(v, IOVIDEO_C_VideoTens) == 0) return;
    Play(v);
    MOD_SetInt(v, IOVIDEO_C_Played, 1);
  });
  return MOD_C_Done;
}
