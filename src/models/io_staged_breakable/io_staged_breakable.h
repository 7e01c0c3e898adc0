// The staged breakable model: the procedures other models call on it.
#pragma once

struct OBJ_tdst_GameObject;

// Puts the object in its broken stage at once.
void IO_StagedBreakable_SetBroken(OBJ_tdst_GameObject* breakable);
