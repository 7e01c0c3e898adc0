// The bone attachment: at start-up a copy of a template object hangs from a
// bone of the running object.
#pragma once
#include "models/runtime/models.h"

constexpr u32 BONEATTACHMENT_C_KeySpawn = 0x057CC968u;
// The object copied onto the bone.
constexpr u32 BONEATTACHMENT_C_TemplateKey = 0x057CC7FFu;
// The animation channel of the bone.
constexpr i32 BONEATTACHMENT_C_Channel = 20;

// A copy of the template at the bone, turned as the bone and made its child;
// nothing without a bone. The track ends either way.
int BoneAttachment_Spawn();
