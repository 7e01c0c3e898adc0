// The state holder: a level object that keeps part of another object's state
// in its own factory data, under the owner key in its int variable at byte 0
// (-1 = none). Dialogue sequencer 25 keeps the high half of its state there.
#pragma once
#include "models/runtime/models.h"

struct OBJ_tdst_GameObject;

constexpr u32 STATEHOLDER_C_OwnerKey = 0;

extern const MOD_tdst_Model STATEHOLDER_gst_Model;

// With an owner key: the holder's factory data found or attached, then the
// slot written. Nothing with key -1 or without the holder's variables.
void StateHolder_SetInt(OBJ_tdst_GameObject* holder, i32 slot, i32 value);
void StateHolder_SetFloat(OBJ_tdst_GameObject* holder, i32 slot, float value);
// out = the slot of the holder's factory data; 0 when the key is -1 or no
// data is found.
void StateHolder_GetInt(OBJ_tdst_GameObject* holder, i32* out, i32 slot);
void StateHolder_GetFloat(OBJ_tdst_GameObject* holder, float* out, i32 slot);
