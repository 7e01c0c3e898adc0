// The breakable object model: the procedures other models call on one.
#pragma once

struct OBJ_tdst_GameObject;

// Breaks the object (it unregisters itself from the hub).
void IO_Breakable_fn_Break(OBJ_tdst_GameObject* object);
