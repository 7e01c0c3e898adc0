// The mechanism procedure that sends the companion back to the hero.
#pragma once
#include "models/runtime/models.h"

struct OBJ_tdst_GameObject;

// Byte position of the mechanism's companion.
constexpr u32 COMPANIONRECALL_C_Companion = 20;  // object
extern const MOD_tdst_Model COMPANIONRECALL_gst_Model;

// The companion named by the mechanism gives up what she does, sets her
// switch and follows the hero again.
void Companion_RecallToHero(OBJ_tdst_GameObject* mechanism);
