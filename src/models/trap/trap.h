// The trap model: the procedures other models call on a trap.
#pragma once

struct AI_tdst_Message;
struct OBJ_tdst_GameObject;

// The hurt message the trap gives an actor standing in it.
void Trap_fn_BuildHurtMessage(OBJ_tdst_GameObject* trap, AI_tdst_Message* out, OBJ_tdst_GameObject* actor);
