/*
 * Adds an amount to the grid cells under the object's box when switched on and takes the same
 * amount off when switched off. Init fixes the rectangle and translates the automatic selectors,
 * Start may send a first on message and hands over to Run, and Run handles the messages. Start and
 * the delays do not switch directly: they send the object a message, so each switch passes the
 * same checks in Run. IsOn keeps additions and subtractions in pairs.
 */
#include "models/mechanisms/io_grid_blocker/io_grid_blocker.h"

#include "ai/library/ai_bv.h"
#include "ai/library/ai_control.h"
#include "ai/library/ai_grid.h"
#include "ai/library/ai_msg.h"
#include "ai/library/ai_obj.h"
#include "ai/library/ai_time.h"
#include "base/math/math.h"
#include "engine/obj/obj.h"

namespace {

// Must equal the key of the Run row in the link table.
constexpr u32 kRun = 0x3200366Eu;
constexpr i32 kOnId = 110, kOffId = 111;

const MOD_tdst_VarLayout kLayout[] = {
    {IOGRIDBLOCK_C_SwitchTime, MOD_VarKind::Float, MOD_VarKind::Float, {}, "mf_SwitchTime"},
    {IOGRIDBLOCK_C_AutoOnDelay, MOD_VarKind::Float, MOD_VarKind::Float, {}, "mf_AutoOnDelay"},
    {IOGRIDBLOCK_C_AutoOffDelay, MOD_VarKind::Float, MOD_VarKind::Float, {}, "mf_AutoOffDelay"},
    {IOGRIDBLOCK_C_OnSelector, MOD_VarKind::Int, MOD_VarKind::Int, {}, "mi_OnSelector"},
    {IOGRIDBLOCK_C_AutoOn, MOD_VarKind::Int, MOD_VarKind::Int, {}, "mi_AutoOn"},
    {IOGRIDBLOCK_C_OffSelector, MOD_VarKind::Int, MOD_VarKind::Int, {}, "mi_OffSelector"},
    {IOGRIDBLOCK_C_StartOn, MOD_VarKind::Int, MOD_VarKind::Int, {}, "mi_StartOn"},
    {IOGRIDBLOCK_C_RectMin, MOD_VarKind::Vector, MOD_VarKind::Vector, {}, "mv_RectMin"},
    {IOGRIDBLOCK_C_AutoOff, MOD_VarKind::Int, MOD_VarKind::Int, {}, "mi_AutoOff"},
    {IOGRIDBLOCK_C_RectMax, MOD_VarKind::Vector, MOD_VarKind::Vector, {}, "mv_RectMax"},
    {IOGRIDBLOCK_C_IsOn, MOD_VarKind::Int, MOD_VarKind::Int, {}, "mi_IsOn"},
    {IOGRIDBLOCK_C_BlockKind, MOD_VarKind::Int, MOD_VarKind::Int, {}, "mi_BlockKind"},
};

AI_tdst_Function* Run() {
  static MOD_tdst_ProcStamp s_stamp;
  static AI_tdst_Function* s_run = nullptr;
  if (s_stamp.MustResolve()) s_run = MOD_ResolveFunction(kRun);
  return s_run;
}

void SendSelf(OBJ_tdst_GameObject* object, i32 id) {
  AI_tdst_Message m = MOD_NewMessage();
  m.i_Id = id;
  m.pst_Sender = object;
  AI_EvalFunc_MSGSend_C(object, &m);
}

// Selector 110 accepts id 110 with any type, while 0x00CE0002 accepts only id 2 with type 206. A
// negative selector is compared by its low 16 bits alone.
bool Matches(i32 selector, const AI_tdst_Message& m) {
  if (m.i_Id != (selector & 0xFFFF)) return false;
  return selector <= 0xFFFF || m.i_Type == static_cast<i32>(static_cast<u32>(selector) >> 16);
}

// The cell change of the kind, signed by the direction; 0 leaves the grid.
i32 Amount(const u8* v) {
  // The kind is read at each switch, so it must not change while the object is on: adding 24 and
  // later subtracting 32 would leave the cells at -8.
  switch (MOD_GetInt(v, IOGRIDBLOCK_C_BlockKind)) {
    case 1: return 24;
    case 2: return 32;
    default: return 0;
  }
}

void Switch(OBJ_tdst_GameObject* object, u8* v, bool on) {
  const i32 amount = Amount(v);
  if (amount != 0) {
    MATH_tdst_Vector a, b;
    MOD_GetVector(v, IOGRIDBLOCK_C_RectMin, &a);
    MOD_GetVector(v, IOGRIDBLOCK_C_RectMax, &b);
    // The rectangle is the one stored by Init, not the current box. Even if the object has moved
    // since, off reaches the same cells that on changed.
    AI_EvalFunc_GRIDAddValueInRect_C(object, &a, &b, on ? amount : -amount);
  }
  // State and time are set even when the amount is 0, so such an object still follows its messages
  // and delays.
  MOD_SetInt(v, IOGRIDBLOCK_C_IsOn, on ? 1 : 0);
  MOD_SetFloat(v, IOGRIDBLOCK_C_SwitchTime, AI_EvalFunc_TIMEGet_C());
}

}  // namespace

const MOD_tdst_Model IOGRIDBLOCK_gst_Model = {"IO_GridBlocker", kLayout,
                                              static_cast<i32>(sizeof(kLayout) / sizeof(kLayout[0]))};

u8* IO_GridBlocker_Vars(AI_tdst_Instance* instance) { return MOD_VarsOf<u8>(IOGRIDBLOCK_gst_Model, instance); }

int IO_GridBlocker_fn_Init() {
  OBJ_tdst_GameObject* object = AI_gpst_CurrentGameObject;
  AI_EvalFunc_MSGActivate_C(object);
  u8* v = IO_GridBlocker_Vars(AI_gpst_CurrentInstance);
  if (!v) return MOD_C_Done;
  MATH_tdst_Vector p{0.0f, 0.0f, 0.0f}, lo{0.0f, 0.0f, 0.0f}, hi{0.0f, 0.0f, 0.0f};
  AI_EvalFunc_OBJGetPosition_C(object, &p);
  AI_EvalFunc_COLGetBVMin_C(object, &lo);
  AI_EvalFunc_COLGetBVMax_C(object, &hi);
  // The box limits are relative to the object and become world positions here: x 10 with limits -2
  // and 2 gives 8 to 12.
  MATH_AddVector(&lo, &lo, &p);
  MATH_AddVector(&hi, &hi, &p);
  MOD_SetVector(v, IOGRIDBLOCK_C_RectMin, &lo);
  MOD_SetVector(v, IOGRIDBLOCK_C_RectMax, &hi);
  // Sets the starting point for the first automatic delay, which would otherwise count from
  // whatever time the variable held.
  MOD_SetFloat(v, IOGRIDBLOCK_C_SwitchTime, AI_EvalFunc_TIMEGet_C());
  // The marker is replaced by a real id so that the 110 sent by the object itself matches. Init
  // expects the configured value: run again on the same variables, it would find 110 and clear the
  // automatic flag.
  if (MOD_GetInt(v, IOGRIDBLOCK_C_OnSelector) == IOGRIDBLOCK_C_AutoSelector) {
    MOD_SetInt(v, IOGRIDBLOCK_C_AutoOn, 1);
    MOD_SetInt(v, IOGRIDBLOCK_C_OnSelector, kOnId);
  } else {
    MOD_SetInt(v, IOGRIDBLOCK_C_AutoOn, 0);
  }
  if (MOD_GetInt(v, IOGRIDBLOCK_C_OffSelector) == IOGRIDBLOCK_C_AutoSelector) {
    MOD_SetInt(v, IOGRIDBLOCK_C_AutoOff, 1);
    MOD_SetInt(v, IOGRIDBLOCK_C_OffSelector, kOffId);
  } else {
    MOD_SetInt(v, IOGRIDBLOCK_C_AutoOff, 0);
  }
  return MOD_C_Done;
}

int IO_GridBlocker_fn_Start() {
  OBJ_tdst_GameObject* object = AI_gpst_CurrentGameObject;
  const u8* v = IO_GridBlocker_Vars(AI_gpst_CurrentInstance);
  // Sent before the track change, so the message is waiting for Run.
  if (v && MOD_GetInt(v, IOGRIDBLOCK_C_StartOn) != 0) SendSelf(object, kOnId);
  return MOD_SwitchTrack(0, Run());
}

int IO_GridBlocker_fn_Run() {
  OBJ_tdst_GameObject* object = AI_gpst_CurrentGameObject;
  u8* v = IO_GridBlocker_Vars(AI_gpst_CurrentInstance);
  if (!v) return AIC_DrainMessages();
  const bool on = MOD_GetInt(v, IOGRIDBLOCK_C_IsOn) != 0;
  const float since = MOD_GetFloat(v, IOGRIDBLOCK_C_SwitchTime);
  if (on) {
    const float delay = MOD_GetFloat(v, IOGRIDBLOCK_C_AutoOffDelay);
    // A delay of 0 or less turns automatic switching off. The switch time changes only in Switch,
    // so while no grid exists the message is sent again on each run.
    if (MOD_GetInt(v, IOGRIDBLOCK_C_AutoOff) != 0 && delay > 0.0f && AI_EvalFunc_TIMEElapsed_C(since, delay))
      SendSelf(object, kOffId);
  } else {
    const float delay = MOD_GetFloat(v, IOGRIDBLOCK_C_AutoOnDelay);
    if (MOD_GetInt(v, IOGRIDBLOCK_C_AutoOn) != 0 && delay > 0.0f && AI_EvalFunc_TIMEElapsed_C(since, delay))
      SendSelf(object, kOnId);
  }
  MOD_ForEachMessage(object, [&](const AI_tdst_Message& m) {
    // Read anew for each message, because an earlier one in the same pass may have switched: on,
    // on, off switches twice and ignores the second on.
    const bool isOn = MOD_GetInt(v, IOGRIDBLOCK_C_IsOn) != 0;
    const bool grid = AI_EvalFunc_GRIDGetGridCount_C() != 0;
    if (Matches(MOD_GetInt(v, IOGRIDBLOCK_C_OnSelector), m)) {
      // Without a grid the message is used up and IsOn stays as it was, so a later off cannot
      // subtract what was never added.
      if (!isOn && grid) Switch(object, v, true);
    } else if (Matches(MOD_GetInt(v, IOGRIDBLOCK_C_OffSelector), m)) {
      if (isOn && grid) Switch(object, v, false);
    }
  });
  return MOD_C_Done;
}
