// The switch procedure a switch-like object calls on a target that takes no
// messages.
#pragma once

struct OBJ_tdst_GameObject;

void TargetModel_Switch(OBJ_tdst_GameObject* target, OBJ_tdst_GameObject* source);
