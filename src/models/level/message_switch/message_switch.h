// The message switch: an object with two states, A and B, entered on two
// configured messages; each state sets the object's modifiers of one type
// active or inactive, shows or hides it and makes it solid or not.
#pragma once
#include <cstddef>

#include "models/runtime/models.h"

struct OBJ_tdst_GameObject;

struct MessageSwitch_tdst_Vars {
  i32 i_SignatureA;       // +0 message A: id in the low 16 bits, type mask in the high 16 bits (0 any type)
  i32 b_ModifiersOffA;    // +4 modifiers inactive in state A
  i32 b_ShownB;           // +8 visible and solid in state B
  i32 b_StartInB;         // +12 start in state B
  i32 b_ShownA;           // +16 visible and solid in state A
  i32 b_ModifiersOffB;    // +20 modifiers inactive in state B
  i32 i_SignatureB;       // +24 message B
  i32 i_ModifierType;     // +28 modifier type switched
};
static_assert(sizeof(MessageSwitch_tdst_Vars) == 32);

extern const MOD_tdst_Model MESSAGESWITCH_gst_Model;
extern const MOD_tdst_LinkTable MOD_gst_MessageSwitchLinkTable;
inline MessageSwitch_tdst_Vars* MessageSwitch_Vars(AI_tdst_Instance* instance) {
  return MOD_VarsOf<MessageSwitch_tdst_Vars>(MESSAGESWITCH_gst_Model, instance);
}

constexpr u32 MESSAGESWITCH_C_MessagesKey = 0x32005821u;
constexpr u32 MESSAGESWITCH_C_InitKey = 0x32005825u;

int MessageSwitch_Messages();
int MessageSwitch_Init();
void MessageSwitch_StateA(OBJ_tdst_GameObject* object);
void MessageSwitch_StateB(OBJ_tdst_GameObject* object);

// Whether the message matches a signature: the id equals its low 16 bits
// and, when its high 16 bits are not 0, the type equals the signature
// shifted right by 16.
bool MessageSwitch_Matches(const AI_tdst_Message& m, i32 signature);
