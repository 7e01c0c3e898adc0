/*
 * Opens a door once and remembers it. Init sets the closed look and the blocker, then lets a saved
 * state override them; the grid procedure may mark the door's box on the grid and then puts the
 * message procedure on track 0. An open message starts the opening procedure on track 2, which
 * steps through the door's actions and frees the way at the end. The current action itself is the
 * progress marker, while two flags keep the opening from starting twice.
 */
#include "models/mechanisms/io_one_way_door/io_one_way_door.h"

#include <array>

#include "ai/library/ai_act.h"
#include "ai/library/ai_bv.h"
#include "ai/library/ai_col.h"
#include "ai/library/ai_control.h"
#include "ai/library/ai_fact.h"
#include "ai/library/ai_grid.h"
#include "ai/library/ai_msg.h"
#include "ai/library/ai_obj.h"
#include "ai/library/ai_vcr.h"
#include "models/runtime/call_log.h"

namespace {

// These keys must match the rows in io_one_way_door_links.cpp.
constexpr u32 kMessages = 0x3200258Au, kOpen = 0x3200258Du;
constexpr i32 kFactInteger = 0x20, kAllCollision = 255;
constexpr i32 kCustomTrigger = 4096, kCustomAction = 1024;
constexpr i32 kOpenId = 110, kSwitchId = 2, kOnType = 206, kSaveId = 7, kSaveType = 1;

using K = MOD_VarKind;
constexpr std::array<MOD_tdst_VarLayout, 8> kLayout = {{
    {IOONEWAY_C_Blocker, K::Object, K::Object, {}, "mo_Blocker"},
    {IOONEWAY_C_Opening, K::Int, K::Int, {}, "mi_Opening"},
    {IOONEWAY_C_UseGrid, K::Int, K::Int, {}, "mi_UseGrid"},
    {IOONEWAY_C_Owner, K::Int, K::Int, {}, "mk_owner"},
    {IOONEWAY_C_Open, K::Int, K::Int, {}, "mi_Open"},
    {IOONEWAY_C_GridMin, K::Vector, K::Vector, {}, "mv_GridMin"},
    {IOONEWAY_C_GridMax, K::Vector, K::Vector, {}, "mv_GridMax"},
    {IOONEWAY_C_GridValue, K::Int, K::Int, {}, "mi_GridValue"},
}};

u8* Vars(AI_tdst_Instance* instance) { return MOD_VarsOf<u8>(IOONEWAY_gst_Model, instance); }

// The blocker's collision flags all set (closed) or all cleared (passable).
void Block(const u8* v, bool closed) {
  // The collision call takes the flags to set, then the flags to clear. A door without a blocker
  // is allowed and simply has nothing to switch.
  OBJ_tdst_GameObject* blocker = MOD_Object(MOD_GetObjectWord(v, IOONEWAY_C_Blocker));
  if (!blocker) return;
  if (closed)
    AI_EvalFunc_COLSetCobFlags_C(blocker, kAllCollision, 0);
  else
    AI_EvalFunc_COLSetCobFlags_C(blocker, 0, kAllCollision);
}

}  // namespace

const MOD_tdst_Model IOONEWAY_gst_Model = {"IO_OneWayDoor", kLayout.data(), static_cast<i32>(kLayout.size())};

int IO_OneWayDoor_fn_Init() {
  OBJ_tdst_GameObject* door = AI_gpst_CurrentGameObject;
  AI_EvalFunc_MSGActivate_C(door);
  u8* v = Vars(AI_gpst_CurrentInstance);
  if (!v) return MOD_C_Done;
  // Both bits are needed; a missing one is only reported, and the door goes on working.
  if (!AI_EvalFunc_VCRObjectHasCustomBits_C(door, kCustomTrigger) ||
      !AI_EvalFunc_VCRObjectHasCustomBits_C(door, kCustomAction))
    AIC_ReportError("IO_OneWayDoor : the door is not kept by the recorder", door);
  // Without an owner key, loading and saving do nothing, so the opened state is not kept.
  if (MOD_GetInt(v, IOONEWAY_C_Owner) == -1) AIC_ReportError("IO_OneWayDoor : the owner key is not set", door);
  AI_EvalFunc_ACTSetAction_C(door, IOONEWAY_C_ActionClosed);
  Block(v, MOD_GetInt(v, IOONEWAY_C_Open) == 0);
  // Must come after the closed action is set, or that would replace the open action of a door
  // restored as open.
  IO_OneWayDoor_LoadState(door);
  return MOD_C_Done;
}

int IO_OneWayDoor_fn_GridBlock() {
  OBJ_tdst_GameObject* door = AI_gpst_CurrentGameObject;
  u8* v = Vars(AI_gpst_CurrentInstance);
  if (!v) return MOD_C_Done;
  if (MOD_GetInt(v, IOONEWAY_C_UseGrid)) {
    MATH_tdst_Vector at, lo, hi;
    AI_EvalFunc_OBJGetPosition_C(door, &at);
    AI_EvalFunc_COLGetBVMin_C(door, &lo);
    AI_EvalFunc_COLGetBVMax_C(door, &hi);
    // The bounding box is relative to the door, so its position is added: at (10, 5, 0), corners
    // (-1, -2, 0) and (1, 2, 3) become (9, 3, 0) and (11, 7, 3).
    lo = {at.x + lo.x, at.y + lo.y, at.z + lo.z};
    hi = {at.x + hi.x, at.y + hi.y, at.z + hi.z};
    MOD_SetVector(v, IOONEWAY_C_GridMin, &lo);
    MOD_SetVector(v, IOONEWAY_C_GridMax, &hi);
    AI_EvalFunc_GRIDAddValueInRect_C(door, &lo, &hi, MOD_GetInt(v, IOONEWAY_C_GridValue));
  }
  // Done with or without the grid, since this is what starts the message handling.
  AI_EvalFunc_AITrackChange_C(0, MOD_FunctionOfKey<kMessages>());
  return MOD_C_Done;
}

int IO_OneWayDoor_fn_Messages() {
  OBJ_tdst_GameObject* door = AI_gpst_CurrentGameObject;
  u8* v = Vars(AI_gpst_CurrentInstance);
  if (!v) return MOD_C_Done;
  MOD_ForEachMessage(door, [&](const AI_tdst_Message& m) {
    if (m.i_Id == kOpenId || (m.i_Id == kSwitchId && m.i_Type == kOnType)) {
      // Opening is never set back to 0, so repeated messages cannot restart the action.
      if (!MOD_GetInt(v, IOONEWAY_C_Opening) && !MOD_GetInt(v, IOONEWAY_C_Open)) {
        MOD_SetInt(v, IOONEWAY_C_Opening, 1);
        AI_EvalFunc_AITrackChange_C(2, MOD_FunctionOfKey<kOpen>());
      }
    } else if (m.i_Id == kSaveId && m.i_Type == kSaveType) {
      // Saves the Open flag, which is still 0 during the opening: a door saved halfway comes back
      // closed.
      IO_OneWayDoor_SaveState(door);
    }
  });
  return MOD_C_Done;
}

int IO_OneWayDoor_fn_Open() {
  OBJ_tdst_GameObject* door = AI_gpst_CurrentGameObject;
  u8* v = Vars(AI_gpst_CurrentInstance);
  if (!v) return MOD_C_Done;
  // Each run makes at most one step: closed starts the opening action, a finished opening sets the
  // open action, and the run after that frees the way. Any other action leaves the door waiting.
  switch (AI_EvalFunc_ACTGetAction_C(door)) {
    case IOONEWAY_C_ActionClosed: AI_EvalFunc_ACTSetAction_C(door, IOONEWAY_C_ActionOpening); break;
    case IOONEWAY_C_ActionOpening:
      if (AI_EvalFunc_ACTIsActionFinished_C(door)) AI_EvalFunc_ACTSetAction_C(door, IOONEWAY_C_ActionOpen);
      break;
    case IOONEWAY_C_ActionOpen:
      // The blocker stays solid until the opening action has played out. The flag is what gets
      // saved, and stopping track 2 ends these runs.
      Block(v, false);
      MOD_SetInt(v, IOONEWAY_C_Open, 1);
      AI_EvalFunc_AITrackStop_C(2);
      break;
    default: break;
  }
  return MOD_C_Done;
}

int IO_OneWayDoor_fn_Save() {
  IO_OneWayDoor_SaveState(AI_gpst_CurrentGameObject);
  return MOD_C_Done;
}

void IO_OneWayDoor_LoadState(OBJ_tdst_GameObject* door) {
  MOD_ProcFrame frame(door);
  u8* v = Vars(frame.Instance());
  if (!v) return;
  const i32 owner = MOD_GetInt(v, IOONEWAY_C_Owner);
  // The order matters: the find call selects the record that the next two calls read, as neither
  // names one. With no key, record or integer, the Open variable keeps its value.
  if (owner == -1 || !AI_EvalFunc_FACTFind_C(static_cast<u32>(owner)) || !AI_EvalFunc_FACTHas_C(kFactInteger)) return;
  MOD_SetInt(v, IOONEWAY_C_Open, AI_EvalFunc_FACTGetInteger_C());
  if (MOD_GetInt(v, IOONEWAY_C_Open) != 0) {
    AI_EvalFunc_ACTSetAction_C(door, IOONEWAY_C_ActionOpen);
    Block(v, false);
  }
}

void IO_OneWayDoor_SaveState(OBJ_tdst_GameObject* door) {
  MOD_LogCall("IO_OneWayDoor_SaveState %u", plat::PtrToWord(door));
  MOD_ProcFrame frame(door);
  const u8* v = Vars(frame.Instance());
  if (!v) return;
  const i32 owner = MOD_GetInt(v, IOONEWAY_C_Owner);
  if (owner == -1) return;
  // The record is attached on the first save. The integer is then written to the record just found
  // or attached, so no other record call may come between.
  if (!AI_EvalFunc_FACTFind_C(static_cast<u32>(owner))) AI_EvalFunc_FACTAttach_C(static_cast<u32>(owner));
  AI_EvalFunc_FACTSetInteger_C(MOD_GetInt(v, IOONEWAY_C_Open));
}
