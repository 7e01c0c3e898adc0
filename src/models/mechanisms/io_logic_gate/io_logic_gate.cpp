/*
 * Latches a set of input objects into one on/off state and tells the output objects when it
 * changes. Start puts the gate routine on AI track 0; that routine takes the messages one by one,
 * records the sender's state in its input slot and then tests the inputs. The state flips only
 * when all wired inputs agree on the opposite value, and each flip sends one round of output
 * messages. A one-shot gate stops its track after the first flip.
 */
#include "models/mechanisms/io_logic_gate/io_logic_gate.h"

#include <array>

#include "ai/library/ai_control.h"
#include "ai/library/ai_msg.h"
#include "ai/library/ai_obj.h"
#include "models/runtime/call_log.h"

namespace {

constexpr u32 kGate = 0x32001310u, kOnRemove = 0x32001319u;
constexpr u32 kTypeFlagIdle = 0x4000;
constexpr i32 kRemovalEvent = 6;
constexpr i32 kSaveId = 7, kSaveType = 1, kRemoveType = 5, kOnId = 110, kOffId = 111, kSwitchId = 2,
              kOnType = 206, kOffType = 207;

using K = MOD_VarKind;
constexpr std::array<MOD_tdst_VarLayout, 8> kLayout = {{
    {IOGATE_C_IsOn, K::Int, K::Int, {}, "mi_IsOn"},
    {IOGATE_C_InputStates, K::Array1, K::Int, {IOGATE_C_NbInputs, 0, 0}, "ai_InputStates"},
    {IOGATE_C_OnModes, K::Array1, K::Int, {IOGATE_C_NbOutputs, 0, 0}, "ai_OnModes"},
    {IOGATE_C_OffModes, K::Array1, K::Int, {IOGATE_C_NbOutputs, 0, 0}, "ai_OffModes"},
    {IOGATE_C_Inputs, K::Array1, K::Object, {IOGATE_C_NbInputs, 0, 0}, "ao_Inputs"},
    {IOGATE_C_OneShot, K::Int, K::Int, {}, "mi_OneShot"},
    {IOGATE_C_Outputs, K::Array1, K::Object, {IOGATE_C_NbOutputs, 0, 0}, "ao_Outputs"},
    {IOGATE_C_Owner, K::Int, K::Int, {}, "mk_owner"},
}};

struct Refs {
  AI_tdst_Function* gate = nullptr;
  AI_tdst_Function* onRemove = nullptr;
};
// The function references are kept between calls and looked up again only when the stamp asks for
// it.
const Refs& Resolved() {
  static MOD_tdst_ProcStamp s_stamp;
  static Refs s_refs;
  if (s_stamp.MustResolve()) {
    s_refs.gate = MOD_ResolveFunction(kGate);
    s_refs.onRemove = MOD_ResolveFunction(kOnRemove);
  }
  return s_refs;
}

// Elements start one word after the array's own position: element 0 lies at array + 4, element 2
// at array + 12.
u32 At(u32 array, i32 i) { return array + 4 + 4 * static_cast<u32>(i); }

void SetInput(OBJ_tdst_GameObject* gate, OBJ_tdst_GameObject* sender, i32 state) {
  MOD_ProcFrame frame(gate);
  u8* v = IO_LogicGate_Vars(frame.Instance());
  if (!v) return;
  OBJ_tdst_GameObject* who = MOD_Object(plat::PtrToWord(sender));
  // A null sender must stop here: an unwired slot also resolves to null and would match it.
  if (!who) return;
  for (i32 i = 0; i < IOGATE_C_NbInputs; ++i)
    if (MOD_Object(MOD_GetObjectWord(v, At(IOGATE_C_Inputs, i))) == who) {
      // Only the first slot wired to the sender changes.
      MOD_SetInt(v, At(IOGATE_C_InputStates, i), state);
      return;
    }
}

// Switches the gate when every used input agrees with the new state.
bool Switch(OBJ_tdst_GameObject* gate, u8* v) {
  // Mixed inputs keep the present state. With two inputs A and B, A on leaves the gate at 0 and B
  // on makes it 1; A off then leaves it at 1 and B off returns it to 0.
  const i32 on = MOD_GetInt(v, IOGATE_C_IsOn);
  i32 all = 0;
  if (on == 0) {
    IO_LogicGate_AllInputsAre(gate, &all, IOGATE_C_On);
    if (!all) return false;
    MOD_SetInt(v, IOGATE_C_IsOn, 1);
  } else if (on == 1) {
    IO_LogicGate_AllInputsAre(gate, &all, IOGATE_C_Off);
    if (!all) return false;
    MOD_SetInt(v, IOGATE_C_IsOn, 0);
  } else {
    return false;
  }
  // The new state is stored before this call because the output modes are chosen from it.
  IO_LogicGate_SendOutputs(gate);
  return true;
}

}  // namespace

const MOD_tdst_Model IOGATE_gst_Model = {"IO_LogicGate", kLayout.data(), static_cast<i32>(kLayout.size())};

u8* IO_LogicGate_Vars(AI_tdst_Instance* instance) { return MOD_VarsOf<u8>(IOGATE_gst_Model, instance); }

// ---------------------------------------------------------------------------
// Table routines

int IO_LogicGate_fn_Init() {
  OBJ_tdst_GameObject* gate = AI_gpst_CurrentGameObject;
  AI_EvalFunc_MSGActivate_C(gate);
  AIC_ReportError("IO_LogicGate_fn_Init", gate);
  u8* v = IO_LogicGate_Vars(AI_gpst_CurrentInstance);
  if (!v) return MOD_C_Done;
  // The object's own key is not known here: every set owner key differs.
  const i32 owner = MOD_GetInt(v, IOGATE_C_Owner);
  if (owner == -1 || owner != ReturnMinusOne(gate)) AIC_ReportError("IO_LogicGate_fn_Init", gate);
  // Inputs and gate start off together, so the first flip is to on; no output is told of this
  // starting state.
  for (i32 i = 0; i < IOGATE_C_NbInputs; ++i) MOD_SetInt(v, At(IOGATE_C_InputStates, i), IOGATE_C_Off);
  MOD_SetInt(v, IOGATE_C_IsOn, 0);
  return MOD_C_Done;
}

int IO_LogicGate_fn_Start() {
  OBJ_tdst_GameObject* gate = AI_gpst_CurrentGameObject;
  AI_EvalFunc_AITrackChange_C(0, Resolved().gate);
  // The removal event runs the same routine that the gate loop executes itself on a remove
  // message.
  AI_EvalFunc_AIReflexAdd_C(gate, gate, kRemovalEvent, Resolved().onRemove);
  AI_EvalFunc_OBJSetTypeFlags_C(gate, kTypeFlagIdle, 0);
  return MOD_C_Done;
}

int IO_LogicGate_fn_Gate() {
  OBJ_tdst_GameObject* gate = AI_gpst_CurrentGameObject;
  u8* v = IO_LogicGate_Vars(AI_gpst_CurrentInstance);
  if (!v) return AIC_DrainMessages();
  // The guard ends a call after 256 messages, even if handling them keeps bringing new ones.
  for (i32 guard = 0; AI_EvalFunc_MSGGetNumber_C(gate) != 0 && guard < 256; ++guard) {
    AI_tdst_Message* m = AI_EvalFunc_MSGGetNext_C(gate);
    if (!m) break;
    // Copied because its fields are read again after Switch, which may send messages in between.
    const AI_tdst_Message msg = *m;
    if (msg.i_Id == kOnId || (msg.i_Id == kSwitchId && msg.i_Type == kOnType))
      IO_LogicGate_InputOn(gate, msg.pst_Sender.get());
    else if (msg.i_Id == kSwitchId && msg.i_Type == kOffType)
      IO_LogicGate_InputOff(gate, msg.pst_Sender.get());
    // Tested after each message, not once per call, so an on and an off arriving together can both
    // flip the gate and both reach the outputs.
    if (Switch(gate, v)) {
      // A one-shot gate listens no more, to this frame's messages either.
      if (MOD_GetInt(v, IOGATE_C_OneShot)) break;
      continue;
    }
    if (msg.i_Id != kSaveId) continue;
    if (msg.i_Type == kSaveType) {
      if (MOD_GetInt(v, IOGATE_C_Owner) == -1) AIC_ReportError("IO_LogicGate_fn_Gate", gate);
    } else if (msg.i_Type == kRemoveType) {
      AIC_ReportError("IO_LogicGate_fn_Gate", gate);
      // The reflex is taken off first so that the removal event does not run the same routine a
      // second time.
      AI_EvalFunc_AIReflexRemove_C(gate, gate, kRemovalEvent, Resolved().onRemove);
      const u32 r = AI_EvalFunc_AIExecute_C(Resolved().onRemove);
      // A result that has to be passed on ends the loop at once, before any later message is
      // handled.
      if (MOD_PassOn(r)) return static_cast<int>(r);
    }
  }
  return MOD_C_Done;
}

int IO_LogicGate_fn_OnRemove() {
  IO_LogicGate_SaveState(AI_gpst_CurrentGameObject);
  return MOD_C_Done;
}

// ---------------------------------------------------------------------------
// Procedures

void IO_LogicGate_InputOn(OBJ_tdst_GameObject* gate, OBJ_tdst_GameObject* sender) {
  MOD_LogCall("IO_LogicGate_InputOn %u %u", plat::PtrToWord(gate), plat::PtrToWord(sender));
  SetInput(gate, sender, IOGATE_C_On);
}

void IO_LogicGate_InputOff(OBJ_tdst_GameObject* gate, OBJ_tdst_GameObject* sender) {
  MOD_LogCall("IO_LogicGate_InputOff %u %u", plat::PtrToWord(gate), plat::PtrToWord(sender));
  SetInput(gate, sender, IOGATE_C_Off);
}

// Answers 1 when no wired input differs from the value. Unwired slots are skipped, so a gate with
// no inputs gets 1 for either value; variables that do not bind give 0.
void IO_LogicGate_AllInputsAre(OBJ_tdst_GameObject* gate, i32* out, i32 value) {
  *out = 0;
  MOD_ProcFrame frame(gate);
  const u8* v = IO_LogicGate_Vars(frame.Instance());
  if (!v) return;
  for (i32 i = 0; i < IOGATE_C_NbInputs; ++i)
    if (MOD_Object(MOD_GetObjectWord(v, At(IOGATE_C_Inputs, i))) && MOD_GetInt(v, At(IOGATE_C_InputStates, i)) != value)
      return;
  *out = 1;
}

void IO_LogicGate_SendOutputs(OBJ_tdst_GameObject* gate) {
  MOD_LogCall("IO_LogicGate_SendOutputs %u", plat::PtrToWord(gate));
  MOD_ProcFrame frame(gate);
  const u8* v = IO_LogicGate_Vars(frame.Instance());
  if (!v) return;
  const bool on = MOD_GetInt(v, IOGATE_C_IsOn) != 0;
  AI_tdst_Message m = MOD_NewMessage();
  bool made = false;
  for (i32 k = 0; k < IOGATE_C_NbOutputs; ++k) {
    OBJ_tdst_GameObject* out = MOD_Object(MOD_GetObjectWord(v, At(IOGATE_C_Outputs, k)));
    if (!out) continue;
    const i32 mode = MOD_GetInt(v, At(on ? IOGATE_C_OnModes : IOGATE_C_OffModes, k));
    // The mode indexes both tables: 0 sends id 110, 1 sends id 111, 2 sends id 2 with type 206,
    // and 3 sends id 2 with type 207.
    static constexpr i32 kIds[] = {kOnId, kOffId, kSwitchId, kSwitchId};
    static constexpr i32 kTypes[] = {0, 0, kOnType, kOffType};
    // A mode outside 0 to 3 does not refill the message, so that output is sent the one prepared
    // for an earlier output; if none was prepared yet, it gets nothing.
    if (mode >= 0 && mode <= 3) {
      m.i_Id = kIds[mode];
      m.i_Type = kTypes[mode];
      m.pst_Sender = gate;
      made = true;
    }
    if (made) AI_EvalFunc_MSGSend_C(out, &m);
  }
  // The track stops only after the last output has been told. The gate loop checks the same flag
  // to break off, so the two tests must stay in step.
  if (MOD_GetInt(v, IOGATE_C_OneShot)) {
    IO_LogicGate_SaveState(gate);
    AI_EvalFunc_AITrackStop_C(0);
  }
}

void IO_LogicGate_SaveState(OBJ_tdst_GameObject* gate) {
  AIC_ReportError("Saving Memory Data", gate);
}
