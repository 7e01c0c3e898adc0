/*
 * Runs a small switch on two tracks. Init loads the saved state and then puts the message handler
 * on track 0; a matching message puts the step routine on track 2, which moves the state and its
 * action forward together until it reaches a rest and stops its own track. Saving and loading go
 * through the owner key, and the load is written against a model and two byte positions so that
 * other switches can use it.
 */
#include "models/mechanisms/io_state_switch/io_state_switch.h"

#include <array>

#include "ai/library/ai_act.h"
#include "ai/library/ai_control.h"
#include "ai/library/ai_fact.h"
#include "models/runtime/switch_save.h"

namespace {

constexpr i32 kFactInteger = 0x20;
constexpr i32 kSaveId = 7, kSaveType = 1;
constexpr i32 kStepTrack = 2, kMessageTrack = 0;
constexpr const char* kNoOwner =
    "The Owner's Key is not set. The object will not be where it is currently, but will be replace to it's original "
    "position";

using K = MOD_VarKind;
constexpr std::array<MOD_tdst_VarLayout, 3> kLayout = {{
    {IOSTATESWITCH_C_State, K::Int, K::Int, {}, "mi_State"},
    {IOSTATESWITCH_C_StepMessage, K::Int, K::Int, {}, "mi_StepMessage"},
    {IOSTATESWITCH_C_Owner, K::Int, K::Int, {}, "mk_owner"},
}};

}  // namespace

const MOD_tdst_Model IOSTATESWITCH_gst_Model = {"IO_StateSwitch", kLayout.data(), static_cast<i32>(kLayout.size())};

u8* IO_StateSwitch_Vars(AI_tdst_Instance* instance) { return MOD_VarsOf<u8>(IOSTATESWITCH_gst_Model, instance); }

bool IO_MessageMatchesSelector(const AI_tdst_Message& message, i32 selector) {
  // Selector 0x01040002 accepts only id 2 with type 260, while plain 2 accepts id 2 of any type. A
  // negative selector is also below 0x10000, so it too is compared by id alone.
  if (message.i_Id != (selector & 0xFFFF)) return false;
  return selector < 0x10000 || message.i_Type == (selector >> 16);
}

// ---------------------------------------------------------------------------
// Table routines

int IO_StateSwitch_fn_Init() {
  OBJ_tdst_GameObject* object = AI_gpst_CurrentGameObject;
  // Action 0 is the fallback pose and has to come before the load, which replaces it only when a
  // stored state is found.
  AI_EvalFunc_ACTSetAction_C(object, 0);
  IO_StateSwitch_LoadState(object);
  AI_EvalFunc_AITrackChange_C(kMessageTrack, MOD_FunctionOfKey<IOSTATESWITCH_C_OnMessage>());
  return MOD_C_Done;
}

int IO_StateSwitch_fn_OnMessage() {
  OBJ_tdst_GameObject* object = AI_gpst_CurrentGameObject;
  const u8* v = IO_StateSwitch_Vars(AI_gpst_CurrentInstance);
  if (!v) return AIC_DrainMessages();
  MOD_ForEachMessage(object, [&](const AI_tdst_Message& m) {
    // The step selector is tested first, so a save message that also fits it steps the switch and
    // does not save.
    if (IO_MessageMatchesSelector(m, MOD_GetInt(v, IOSTATESWITCH_C_StepMessage)))
      AI_EvalFunc_AITrackChange_C(kStepTrack, MOD_FunctionOfKey<IOSTATESWITCH_C_Step>());
    else if (m.i_Id == kSaveId && m.i_Type == kSaveType)
      IO_StateSwitch_SaveState(object);
  });
  return MOD_C_Done;
}

int IO_StateSwitch_fn_Save() {
  IO_StateSwitch_SaveState(AI_gpst_CurrentGameObject);
  return MOD_C_Done;
}

// One leg per message: the moving states wait for their action's end.
int IO_StateSwitch_fn_Step() {
  OBJ_tdst_GameObject* object = AI_gpst_CurrentGameObject;
  u8* v = IO_StateSwitch_Vars(AI_gpst_CurrentInstance);
  if (!v) return MOD_C_Done;
  // Action and state number are the same value and are set together, which lets a load restore the
  // pose from the state alone.
  auto go = [&](i32 state) {
    AI_EvalFunc_ACTSetAction_C(object, state);
    MOD_SetInt(v, IOSTATESWITCH_C_State, state);
  };
  // From state 0 the first run starts action 1, later runs wait for its end, then state 2 is set
  // and the track stops. The next message starts the track again at state 2, which leads through 3
  // to 4.
  switch (MOD_GetInt(v, IOSTATESWITCH_C_State)) {
    case 0: go(1); break;
    case 1:
      if (AI_EvalFunc_ACTIsActionFinished_C(object)) {
        go(2);
        AI_EvalFunc_AITrackStop_C(kStepTrack);
      }
      break;
    case 2: go(3); break;
    case 3:
      // The track is left running here; the next run finds state 4 and stops it, as does a run
      // started by a message after the end.
      if (AI_EvalFunc_ACTIsActionFinished_C(object)) go(4);
      break;
    case 4: AI_EvalFunc_AITrackStop_C(kStepTrack); break;
    default: break;
  }
  return MOD_C_Done;
}

// ---------------------------------------------------------------------------
// Procedures

void IO_StateSwitch_SaveState(OBJ_tdst_GameObject* object) {
  // 1 ends at 2, 3 ends at 4.
  MOD_SaveSwitchState(object, IOSTATESWITCH_C_State, IOSTATESWITCH_C_Owner, {{1, 2}, {3, 4}});
}

void IO_StateSwitch_LoadState(OBJ_tdst_GameObject* object) {
  IO_LoadSwitchState(object, IOSTATESWITCH_gst_Model, IOSTATESWITCH_C_State, IOSTATESWITCH_C_Owner);
}

void IO_LoadSwitchState(OBJ_tdst_GameObject* object, const MOD_tdst_Model& model, u32 stateAt, u32 ownerAt) {
  if (!object) return;
  MOD_ProcFrame frame(object);
  u8* v = MOD_VarsOf<u8>(model, frame.Instance());
  if (!v) return;
  const i32 owner = MOD_GetInt(v, ownerAt);
  if (owner == -1) {
    AIC_ReportError(kNoOwner, object);
    return;
  }
  // The find must come first: the two calls after it take no key and work on the record it found.
  // If either test fails, state and action stay as they were.
  if (!AI_EvalFunc_FACTFind_C(static_cast<u32>(owner)) || !AI_EvalFunc_FACTHas_C(kFactInteger)) return;
  const i32 state = AI_EvalFunc_FACTGetInteger_C();
  MOD_SetInt(v, stateAt, state);
  AI_EvalFunc_ACTSetAction_C(object, state);
}
