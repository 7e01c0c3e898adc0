// The order trigger: its messages, its delayed order to the companion and
// its start-up.
#include "models/companion/selun_order_trigger/selun_order_trigger.h"

#include "ai/library/ai_control.h"
#include "ai/library/ai_msg.h"
#include "ai/library/ai_time.h"

using namespace SelunOrderTriggerVar;

namespace {

using K = MOD_VarKind;

// Turns trigger messages into one delayed order for the companion. The message reader counts uses,
// stamps the trigger time and puts the send or stop function on track 2; the send function then
// waits there until the delay has passed, sends the order and ends its track. The variables in
// this layout are the only link between the two, and start-up must activate messages for the
// object first.
const MOD_tdst_VarLayout kLayout[] = {
    {f_OrderDelay, K::Float, K::Float, {}, "f_OrderDelay"},
    {i_Uses, K::Int, K::Int, {}, "i_Uses"},
    {i_MaxUses, K::Int, K::Int, {}, "i_MaxUses"},
    {i_OrderType, K::Int, K::Int, {}, "i_OrderType"},
    {o_OrderObject2, K::Object, K::Object, {}, "o_OrderObject2"},
    {f_TriggerTime, K::Float, K::Float, {}, "f_TriggerTime"},
    {o_OrderTarget, K::Object, K::Object, {}, "o_OrderTarget"},
};

constexpr u32 kSendOrderKey = 0x0a000554u, kStopKey = 0x0a000559u;

struct Refs {
  AI_tdst_Function *sendOrder, *stop;
};
const Refs& References() {
  static MOD_tdst_ProcStamp s_stamp;
  static Refs s_refs;
  // The keys are resolved again only when the stamp asks for it, so the pointers aren't kept
  // beyond their validity.
  if (s_stamp.MustResolve()) {
    s_refs.sendOrder = MOD_ResolveFunction(kSendOrderKey);
    s_refs.stop = MOD_ResolveFunction(kStopKey);
  }
  return s_refs;
}

u8* Vars(const MOD_ProcFrame& frame) { return MOD_VarsOf<u8>(SELUNORDERTRIGGER_gst_Model, frame.Instance()); }

// Two forms are accepted: id 2 with type 206, or id 110 with any type. Stop works the same way
// with 207 and 111.
bool IsTrigger(const AI_tdst_Message& m) { return (m.i_Id == 2 && m.i_Type == 206) || m.i_Id == 110; }
bool IsStop(const AI_tdst_Message& m) { return (m.i_Id == 2 && m.i_Type == 207) || m.i_Id == 111; }

// The companion's order message of the trigger's order type.
AI_tdst_Message OrderMessage(OBJ_tdst_GameObject* self, const u8* v) {
  AI_tdst_Message m = MOD_NewMessage();
  m.i_Id = 2;
  OBJ_tdst_GameObject* target = MOD_Object(MOD_GetObjectWord(v, o_OrderTarget));
  // The sender field carries the order's target for types 0, 1, 2 and 5, and the trigger itself
  // for 3 and 4. Types 0 and 1 send the same message type and differ only in the second object.
  switch (MOD_GetInt(v, i_OrderType)) {
    case 0:
      m.pst_Sender = target;
      m.i_Type = 300;
      break;
    case 1:
      m.pst_Sender = target;
      m.pst_Object = MOD_Object(MOD_GetObjectWord(v, o_OrderObject2));
      m.i_Type = 300;
      break;
    case 2:
      m.pst_Sender = target;
      m.i_Type = 301;
      break;
    case 3:
      m.pst_Sender = self;
      m.i_Type = 110;
      break;
    case 4:
      m.pst_Sender = self;
      m.i_Type = 111;
      break;
    case 5:
      m.pst_Sender = target;
      m.i_Type = 303;
      break;
    default:
      break;
  }
  return m;
}

}  // namespace

const MOD_tdst_Model SELUNORDERTRIGGER_gst_Model = {"SelunOrderTrigger", kLayout,
                                                    static_cast<i32>(sizeof(kLayout) / sizeof(kLayout[0]))};

int SelunOrderTrigger_ReadMessages() {
  OBJ_tdst_GameObject* self = AI_gpst_CurrentGameObject;
  MOD_ProcFrame frame(self);
  u8* v = Vars(frame);
  if (!v) return MOD_C_Done;
  // Messages left over after half the box are read in the next frames.
  for (i32 read = 0; read < AI_EvalFunc_MSGGetNumber_C(self); ++read) {
    const AI_tdst_Message* m = AI_EvalFunc_MSGGetNext_C(self);
    if (!m) break;
    AI_tdst_Function* chosen = nullptr;
    if (IsTrigger(*m)) {
      const i32 uses = MOD_GetInt(v, i_Uses), max = MOD_GetInt(v, i_MaxUses);
      // With a maximum of 2, uses 0 and 1 pass and the third trigger is ignored. The use is
      // counted at the trigger, not when the order goes out.
      if (max == -1 || uses < max) {
        MOD_SetInt(v, i_Uses, uses + 1);
        chosen = References().sendOrder;
      }
    } else if (IsStop(*m)) {
      chosen = References().stop;
    }
    if (!chosen) continue;
    // A new trigger during the wait restarts it: with a delay of 2, triggers at 10 and 11 give one
    // order at 13, yet cost two uses.
    MOD_SetFloat(v, f_TriggerTime, AI_EvalFunc_TIMEGet_C());
    AI_EvalFunc_AITrackChange_C(2, chosen);
  }
  return MOD_C_Done;
}

int SelunOrderTrigger_SendOrder() {
  OBJ_tdst_GameObject* self = AI_gpst_CurrentGameObject;
  MOD_ProcFrame frame(self);
  const u8* v = Vars(frame);
  if (!v) return MOD_C_Done;
  if (!AI_EvalFunc_TIMEElapsed_C(MOD_GetFloat(v, f_TriggerTime), MOD_GetFloat(v, f_OrderDelay))) return MOD_Return();
  AI_tdst_Message m = OrderMessage(self, v);
  // Without a companion the order is dropped and the track still ends, so it isn't tried again.
  if (OBJ_tdst_GameObject* companion = AI_EvalFunc_AIGetActorSlot_C(1)) AI_EvalFunc_MSGSend_C(companion, &m);
  AI_EvalFunc_AITrackCurEnd_C();
  return MOD_C_Done;
}

int SelunOrderTrigger_Init() {
  OBJ_tdst_GameObject* self = AI_gpst_CurrentGameObject;
  MOD_ProcFrame frame(self);
  AI_EvalFunc_MSGActivate_C(self);
  AI_EvalFunc_AISetPriority_C(self, 130);
  return MOD_C_Done;
}
