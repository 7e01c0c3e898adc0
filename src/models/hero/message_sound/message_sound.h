// The small sound model that plays a sound on a message and keeps an on/off
// state across saves in the factory data of its owner key: its variables,
// table routines and state procedures.
#pragma once
#include <cstddef>

#include "models/runtime/models.h"

struct OBJ_tdst_GameObject;

struct MessageSound_tdst_Vars {
  i32 b_MsgSoundOn;        // +0 state; restored from and saved to the factory data of the owner key
  i32 i_MsgSoundMessageA;  // +4 message A: id (low 16 bits) and type (high 16 bits, 0 = any type)
  u32 i_MsgSoundSoundA;    // +8 sound event of message A (0 none)
  i32 i_MsgSoundMessageB;  // +12 message B: id and type as for message A
  i32 i_MsgSoundMode;      // +16 sound play mode (0 non-positional, 1 and 2 on the object)
  i32 i_MsgSoundOwnerKey;  // +20 owner key of the saved state (-1 none)
  u32 i_MsgSoundSoundB;    // +24 sound event of message B
};
static_assert(offsetof(MessageSound_tdst_Vars, i_MsgSoundSoundB) == 24);

extern const MOD_tdst_Model MESSAGESOUND_gst_Model;
inline MessageSound_tdst_Vars* MessageSound_Vars(AI_tdst_Instance* instance) {
  return MOD_VarsOf<MessageSound_tdst_Vars>(MESSAGESOUND_gst_Model, instance);
}

// Table routines (rows of the model link table): no argument, MOD_C_Done or a
// result to pass on.
int MessageSound_PlayOnMessage();
int MessageSound_Start();
int SoundToggle_StoreState();

// The state from the factory data of the owner key, when the key is not -1
// and the data holds an integer.
void MessageSound_RestoreState(OBJ_tdst_GameObject* object);
// The state into the factory data of the owner key (created when missing),
// when the key is not -1.
void MessageSound_SaveState(OBJ_tdst_GameObject* object);
