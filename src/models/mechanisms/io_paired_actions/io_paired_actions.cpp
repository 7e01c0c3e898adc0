/*
 * Keeps two objects playing the same action, led by the first one: only its progress is looked at,
 * and the second just receives the same orders. Init or an on message starts the playing procedure
 * on track 2, while messages are read on track 0. An off message only leaves a request, which the
 * playing procedure carries out when the first object moves on to another action item. That stop
 * is final, as it also ends the message handling.
 */
#include "models/mechanisms/io_paired_actions/io_paired_actions.h"

#include <array>

#include "ai/library/ai_act.h"
#include "ai/library/ai_control.h"
#include "ai/library/ai_math.h"
#include "ai/library/ai_msg.h"
#include "ai/library/ai_obj.h"
#include "engine/obj/obj.h"

namespace {

constexpr u32 kMessages = 0x32002B5Au, kPlay = 0x32002B5Cu;
constexpr i32 kOnId = 110, kOffId = 111, kClearId = 7;
constexpr i32 kNbRandom = 4;

using K = MOD_VarKind;
constexpr std::array<MOD_tdst_VarLayout, 8> kLayout = {{
    {IOPAIR_C_Running, K::Int, K::Int, {}, "mi_Running"},
    {IOPAIR_C_LastItem, K::Int, K::Int, {}, "mi_LastItem"},
    {IOPAIR_C_StopRequest, K::Int, K::Int, {}, "mi_StopRequest"},
    {IOPAIR_C_Stopped, K::Int, K::Int, {}, "mi_Stopped"},
    {IOPAIR_C_Action, K::Int, K::Int, {}, "mi_Action"},
    {IOPAIR_C_Second, K::Object, K::Object, {}, "mo_Second"},
    {IOPAIR_C_StartOn, K::Int, K::Int, {}, "mi_StartOn"},
    {IOPAIR_C_First, K::Object, K::Object, {}, "mo_First"},
}};

u8* Vars() { return MOD_VarsOf<u8>(IOPAIR_gst_Model, AI_gpst_CurrentInstance); }
OBJ_tdst_GameObject* First(const u8* v) { return MOD_Object(MOD_GetObjectWord(v, IOPAIR_C_First)); }
OBJ_tdst_GameObject* Second(const u8* v) { return MOD_Object(MOD_GetObjectWord(v, IOPAIR_C_Second)); }

// A missing object is skipped, so the other still gets the action.
void SetBoth(const u8* v, i32 action) {
  if (OBJ_tdst_GameObject* a = First(v)) AI_EvalFunc_ACTSetAction_C(a, action);
  if (OBJ_tdst_GameObject* b = Second(v)) AI_EvalFunc_ACTSetAction_C(b, action);
}

}  // namespace

const MOD_tdst_Model IOPAIR_gst_Model = {"IO_PairedActions", kLayout.data(), static_cast<i32>(kLayout.size())};

int IO_PairedActions_fn_Init() {
  u8* v = Vars();
  if (!v) return MOD_C_Done;
  // Without this flag nothing plays until an on message arrives.
  if (MOD_GetInt(v, IOPAIR_C_StartOn)) {
    SetBoth(v, 0);
    MOD_SetInt(v, IOPAIR_C_Action, 0);
    MOD_SetInt(v, IOPAIR_C_Running, 1);
    AI_EvalFunc_AITrackChange_C(2, MOD_FunctionOfKey<kPlay>());
  }
  AI_EvalFunc_AITrackChange_C(0, MOD_FunctionOfKey<kMessages>());
  return MOD_C_Done;
}

int IO_PairedActions_fn_MessagesOn() {
  AI_EvalFunc_MSGActivate_C(AI_gpst_CurrentGameObject);
  return MOD_C_Done;
}

int IO_PairedActions_fn_Messages() {
  OBJ_tdst_GameObject* self = AI_gpst_CurrentGameObject;
  u8* v = Vars();
  if (!v) return MOD_C_Done;
  bool clear = false;
  MOD_ForEachMessage(self, [&](const AI_tdst_Message& m) {
    switch (m.i_Id) {
      case kOnId:
        // No action is set here: the playing procedure picks one once the first object's current
        // action has finished.
        if (!MOD_GetInt(v, IOPAIR_C_Running) && !MOD_GetInt(v, IOPAIR_C_Stopped)) {
          MOD_SetInt(v, IOPAIR_C_Running, 1);
          AI_EvalFunc_AITrackChange_C(2, MOD_FunctionOfKey<kPlay>());
        }
        break;
      case kOffId:
        // Requests count only while running, so an early off message cannot stop a later start.
        if (MOD_GetInt(v, IOPAIR_C_Running)) MOD_SetInt(v, IOPAIR_C_StopRequest, 1);
        break;
      case kClearId:
        if (m.i_Type == 2 || m.i_Type == 3) clear = true;
        break;
      default: break;
    }
  });
  // Cleared after the loop, not while the messages are being walked.
  if (clear) AI_EvalFunc_MSGClearAll_C(self);
  return MOD_C_Done;
}

int IO_PairedActions_fn_Play() {
  OBJ_tdst_GameObject* self = AI_gpst_CurrentGameObject;
  u8* v = Vars();
  if (!v) return MOD_C_Done;
  OBJ_tdst_GameObject* first = First(v);
  OBJ_tdst_GameObject* second = Second(v);
  if (!first) AIC_ReportError("IO_PairedActions : the first object is missing", self);
  if (!second) AIC_ReportError("IO_PairedActions : the second object is missing", self);
  // The first object is required, since its action sets the timing. A missing second one is
  // reported on each run, but the first plays on.
  if (!first) return MOD_C_Done;
  const i32 last = MOD_GetInt(v, IOPAIR_C_LastItem);
  // With item 7 at the last run, a stop request waits while the item is still 7 and is carried out
  // once it differs. A last item of -1 means there is nothing to compare with yet.
  if (last != -1 && AI_EvalFunc_ACTGetActionItem_C(first) != last && MOD_GetInt(v, IOPAIR_C_StopRequest)) {
    SetBoth(v, IOPAIR_C_StopAction);
    AI_EvalFunc_AITrackStop_C(2);
    // Track 0 carries the message procedure, so no later on message is handled; the Stopped flag
    // would refuse it as well.
    AI_EvalFunc_AITrackStop_C(0);
    AI_EvalFunc_OBJSetIdentityFlags_C(self, 0, OBJ_C_IdentityFlag_Msg);
    MOD_SetInt(v, IOPAIR_C_Action, IOPAIR_C_StopAction);
    MOD_SetInt(v, IOPAIR_C_Running, 0);
    MOD_SetInt(v, IOPAIR_C_StopRequest, 0);
    MOD_SetInt(v, IOPAIR_C_Stopped, 1);
    return MOD_C_Done;
  }
  if (AI_EvalFunc_ACTIsActionFinished_C(first)) {
    // Drawn again until it differs from the action just played; bounded, the
    // next one along when the draws keep repeating it.
    const i32 previous = MOD_GetInt(v, IOPAIR_C_Action);
    i32 action = previous;
    // Draws give 0 to 3. If all 64 repeat the previous action, the next one is used, wrapping
    // round: after 3 comes (3 + 1) % 4 = 0.
    for (i32 tries = 0; tries < 64 && action == previous; ++tries) action = AI_EvalFunc_MATHRandInt_C(0, kNbRandom);
    if (action == previous) action = (previous + 1) % kNbRandom;
    SetBoth(v, action);
    MOD_SetInt(v, IOPAIR_C_Action, action);
  }
  // Read after a possible change of action, so the next run compares with the item as this run
  // leaves it.
  MOD_SetInt(v, IOPAIR_C_LastItem, AI_EvalFunc_ACTGetActionItem_C(first));
  return MOD_C_Done;
}
