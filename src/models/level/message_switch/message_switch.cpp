/*
 * Switches an object between states A and B when a message matches the signature of one of them.
 * The init routine enters the starting state, then puts the message routine on track 0. Both go
 * through EnterState, which applies that state's variables. The current state is not stored, so a
 * repeated message applies the same settings again.
 */
#include "models/level/message_switch/message_switch.h"

#include "ai/library/ai_col.h"
#include "ai/library/ai_control.h"
#include "ai/library/ai_obj.h"
#include "engine/obj/obj.h"

namespace {

const MOD_tdst_VarLayout kLayout[] = {
    {0, MOD_VarKind::Int, MOD_VarKind::Int, {}, "i_SignatureA"},
    {4, MOD_VarKind::Int, MOD_VarKind::Int, {}, "b_ModifiersOffA"},
    {8, MOD_VarKind::Int, MOD_VarKind::Int, {}, "b_ShownB"},
    {12, MOD_VarKind::Int, MOD_VarKind::Int, {}, "b_StartInB"},
    {16, MOD_VarKind::Int, MOD_VarKind::Int, {}, "b_ShownA"},
    {20, MOD_VarKind::Int, MOD_VarKind::Int, {}, "b_ModifiersOffB"},
    {24, MOD_VarKind::Int, MOD_VarKind::Int, {}, "i_SignatureB"},
    {28, MOD_VarKind::Int, MOD_VarKind::Int, {}, "i_ModifierType"},
};

void EnterState(OBJ_tdst_GameObject* object, bool b) {
  MOD_ProcFrame frame(object);
  MessageSwitch_tdst_Vars* v = MessageSwitch_Vars(frame.Instance());
  if (!v) return;
  const i32 modifiersOff = b ? v->b_ModifiersOffB : v->b_ModifiersOffA;
  const i32 shown = b ? v->b_ShownB : v->b_ShownA;
  AI_EvalFunc_OBJSetModifierInactive_C(object, v->i_ModifierType, -1, modifiersOff);
  AI_EvalFunc_OBJHide_C(object, shown == 0 ? 1 : 0);
  // Flags are touched just on objects with this identity flag. The mask 0xff goes in the first
  // argument when shown and in the second when hidden.
  if (object->ul_IdentityFlags & OBJ_C_IdentityFlag_ExtendedObject) {
    if (shown) AI_EvalFunc_COLSetCobFlags_C(object, 0xff, 0);
    else AI_EvalFunc_COLSetCobFlags_C(object, 0, 0xff);
  }
}

}  // namespace

const MOD_tdst_Model MESSAGESWITCH_gst_Model = {"MessageSwitch", kLayout,
                                                static_cast<i32>(sizeof(kLayout) / sizeof(kLayout[0]))};

// The low 16 bits of the signature are the message id, the high 16 the type. 0x00030005 matches id
// 5 with type 3 alone, while 0x00000005 matches id 5 with any type, so a signature can't ask for
// type 0.
bool MessageSwitch_Matches(const AI_tdst_Message& m, i32 signature) {
  if (m.i_Id != (signature & 0xffff)) return false;
  const i32 type = signature >> 16;
  return (signature & static_cast<i32>(0xffff0000u)) == 0 || m.i_Type == type;
}

void MessageSwitch_StateA(OBJ_tdst_GameObject* object) { EnterState(object, false); }
void MessageSwitch_StateB(OBJ_tdst_GameObject* object) { EnterState(object, true); }

int MessageSwitch_Init() {
  static AI_tdst_Function* s_messages = nullptr;
  if (MOD_RoutineMustResolve()) s_messages = MOD_ResolveFunction(MESSAGESWITCH_C_MessagesKey);
  OBJ_tdst_GameObject* self = AI_gpst_CurrentGameObject;
  MessageSwitch_tdst_Vars* v = MessageSwitch_Vars(AI_gpst_CurrentInstance);
  if (!v) return MOD_C_Done;
  if (v->b_StartInB) MessageSwitch_StateB(self);
  else MessageSwitch_StateA(self);
  AI_EvalFunc_AITrackChange_C(0, s_messages);
  return MOD_C_Done;
}

int MessageSwitch_Messages() {
  OBJ_tdst_GameObject* self = AI_gpst_CurrentGameObject;
  MessageSwitch_tdst_Vars* v = MessageSwitch_Vars(AI_gpst_CurrentInstance);
  if (!v) return MOD_C_Done;
  MOD_ForEachMessage(self, [&](const AI_tdst_Message& m) {
    // A is tested first and wins when both signatures match. With several messages waiting, the
    // last match decides the state.
    if (MessageSwitch_Matches(m, v->i_SignatureA)) MessageSwitch_StateA(self);
    else if (MessageSwitch_Matches(m, v->i_SignatureB)) MessageSwitch_StateB(self);
  });
  return MOD_C_Done;
}
