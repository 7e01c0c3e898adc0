/*
 * Translates queued messages on two independent channels. The routine walks the running object's
 * messages, maps each type to an id, matches the sender against the two source variables and sends
 * a fresh message to the paired target. It writes no variables, so each message is judged on its
 * own.
 */
#include "models/mechanisms/io_message_relay/io_message_relay.h"

#include <array>

#include "ai/library/ai_msg.h"

namespace {

constexpr i32 kOnId = 110, kOffId = 111;
constexpr i32 kOffType = 207, kStartTypeA = 239, kStartTypeB = 240;

using K = MOD_VarKind;
constexpr std::array<MOD_tdst_VarLayout, 4> kLayout = {{
    {IORELAY_C_TargetA, K::Object, K::Object, {}, "mo_TargetA"},
    {IORELAY_C_TargetB, K::Object, K::Object, {}, "mo_TargetB"},
    {IORELAY_C_SourceA, K::Object, K::Object, {}, "mo_SourceA"},
    {IORELAY_C_SourceB, K::Object, K::Object, {}, "mo_SourceB"},
}};

// The relayed id of a message type, 0 for a type that is not relayed.
i32 RelayedId(i32 type) {
  if (type == kOffType) return kOffId;
  if (type == kStartTypeA || type == kStartTypeB) return kOnId;
  return 0;
}

}  // namespace

const MOD_tdst_Model IORELAY_gst_Model = {"IO_MessageRelay", kLayout.data(), static_cast<i32>(kLayout.size())};

int IO_MessageRelay_fn_Messages() {
  OBJ_tdst_GameObject* relay = AI_gpst_CurrentGameObject;
  const u8* v = MOD_VarsOf<u8>(IORELAY_gst_Model, AI_gpst_CurrentInstance);
  if (!v) return MOD_C_Done;
  MOD_ForEachMessage(relay, [&](const AI_tdst_Message& m) {
    const i32 id = RelayedId(m.i_Type);
    if (id == 0) return;
    OBJ_tdst_GameObject* sender = MOD_Object(m.pst_Sender.word());
    OBJ_tdst_GameObject* target = nullptr;
    // Source A is tested first, so an object set as both sources reaches target A only. Testing
    // the sender for null keeps a message without a sender from matching an empty source variable.
    if (sender && sender == MOD_Object(MOD_GetObjectWord(v, IORELAY_C_SourceA)))
      target = MOD_Object(MOD_GetObjectWord(v, IORELAY_C_TargetA));
    else if (sender && sender == MOD_Object(MOD_GetObjectWord(v, IORELAY_C_SourceB)))
      target = MOD_Object(MOD_GetObjectWord(v, IORELAY_C_TargetB));
    else
      return;
    if (!target) return;
    AI_tdst_Message out = MOD_NewMessage();
    out.i_Id = id;
    // The target sees the relay as the sender, not the object that triggered it.
    out.pst_Sender = relay;
    AI_EvalFunc_MSGSend_C(target, &out);
  });
  return MOD_C_Done;
}

// The angle it evaluates is thrown away: nothing to do.
int IO_NoEffect_fn_Run() { return MOD_C_Done; }
