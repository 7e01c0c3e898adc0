/*
 * Drives a two-way switch from messages: a match on the on or off selector sets the state and
 * plays the action of the same number. Init restores the saved state and then puts the message
 * function on track 0. That function writes just the two turning states; saving turns them into
 * the rest states. Saving and loading both go through shared helpers that are given the byte
 * positions of the state and the owner key.
 */
#include "models/mechanisms/io_action_toggle/io_action_toggle.h"

#include <array>

#include "ai/library/ai_act.h"
#include "ai/library/ai_control.h"
#include "models/mechanisms/io_state_switch/io_state_switch.h"
#include "models/runtime/switch_save.h"

namespace {

constexpr i32 kSaveId = 7, kSaveType = 1;
// These values are also action numbers: go() passes the state straight to the action call, so
// renumbering one changes what is played.
constexpr i32 kOff = 0, kTurningOn = 1, kTurningOff = 2, kOn = 3;

using K = MOD_VarKind;
constexpr std::array<MOD_tdst_VarLayout, 4> kLayout = {{
    {IOACTIONTOGGLE_C_State, K::Int, K::Int, {}, "mi_State"},
    {IOACTIONTOGGLE_C_OffMessage, K::Int, K::Int, {}, "mi_OffMessage"},
    {IOACTIONTOGGLE_C_OnMessage, K::Int, K::Int, {}, "mi_OnMessage"},
    {IOACTIONTOGGLE_C_Owner, K::Int, K::Int, {}, "mk_owner"},
}};

}  // namespace

const MOD_tdst_Model IOACTIONTOGGLE_gst_Model = {"IO_ActionToggle", kLayout.data(),
                                                 static_cast<i32>(kLayout.size())};

u8* IO_ActionToggle_Vars(AI_tdst_Instance* instance) { return MOD_VarsOf<u8>(IOACTIONTOGGLE_gst_Model, instance); }

// ---------------------------------------------------------------------------
// Table routines

int IO_ActionToggle_fn_Init() {
  OBJ_tdst_GameObject* object = AI_gpst_CurrentGameObject;
  AI_EvalFunc_ACTSetAction_C(object, 0);
  // Loading follows the reset to action 0 so that a stored state can replace it; the other order
  // would undo the restored action.
  IO_ActionToggle_LoadState(object);
  AI_EvalFunc_AITrackChange_C(0, MOD_FunctionOfKey<IOACTIONTOGGLE_C_OnMessageFunction>());
  return MOD_C_Done;
}

// The off selector is asked first: a message matching both is an off.
int IO_ActionToggle_fn_OnMessage() {
  OBJ_tdst_GameObject* object = AI_gpst_CurrentGameObject;
  u8* v = IO_ActionToggle_Vars(AI_gpst_CurrentInstance);
  if (!v) return AIC_DrainMessages();
  auto go = [&](i32 state) {
    MOD_SetInt(v, IOACTIONTOGGLE_C_State, state);
    AI_EvalFunc_ACTSetAction_C(object, state);
  };
  MOD_ForEachMessage(object, [&](const AI_tdst_Message& m) {
    // Read again for each message, so two in one turn act in order: from off, an on followed by an
    // off gives state 1 and then 2.
    const i32 state = MOD_GetInt(v, IOACTIONTOGGLE_C_State);
    if (IO_MessageMatchesSelector(m, MOD_GetInt(v, IOACTIONTOGGLE_C_OffMessage))) {
      if (state != kTurningOff && state != kOff) go(kTurningOff);
    } else if (IO_MessageMatchesSelector(m, MOD_GetInt(v, IOACTIONTOGGLE_C_OnMessage))) {
      if (state != kTurningOn && state != kOn) go(kTurningOn);
    } else if (m.i_Id == kSaveId && m.i_Type == kSaveType) {
      IO_ActionToggle_SaveState(object);
    }
  });
  return MOD_C_Done;
}

int IO_ActionToggle_fn_Save() {
  IO_ActionToggle_SaveState(AI_gpst_CurrentGameObject);
  return MOD_C_Done;
}

// ---------------------------------------------------------------------------
// Procedures

void IO_ActionToggle_SaveState(OBJ_tdst_GameObject* object) {
  // 1 ends at 3, 2 ends at 0.
  MOD_SaveSwitchState(object, IOACTIONTOGGLE_C_State, IOACTIONTOGGLE_C_Owner, {{kTurningOn, kOn}, {kTurningOff, kOff}});
}

void IO_ActionToggle_LoadState(OBJ_tdst_GameObject* object) {
  IO_LoadSwitchState(object, IOACTIONTOGGLE_gst_Model, IOACTIONTOGGLE_C_State, IOACTIONTOGGLE_C_Owner);
}
