// The emitter driven by a type-28 modifier on a bone of the object: set up
// once, fired on message (8, 100).
#pragma once
#include <cstddef>

#include "models/runtime/models.h"

struct Type28Emitter_tdst_Vars {
  MOD_tdst_ObjRef o_Bone;   // +0 the bone that carries the modifier
  i32 i_Unused4;            // +4
  i32 ai_OffChannels[3];    // +8, +12, +16 bones whose type-23 modifiers are switched off
  i32 i_Unused20;           // +20
  i32 i_BoneChannel;        // +24 channel of the carrier bone
};
static_assert(offsetof(Type28Emitter_tdst_Vars, i_BoneChannel) == 24);

extern const MOD_tdst_Model TYPE28EMITTER_gst_Model;
inline Type28Emitter_tdst_Vars* Type28Emitter_Vars(AI_tdst_Instance* instance) {
  return MOD_VarsOf<Type28Emitter_tdst_Vars>(TYPE28EMITTER_gst_Model, instance);
}

int Type28Emitter_Messages();
int Type28Emitter_Init();
