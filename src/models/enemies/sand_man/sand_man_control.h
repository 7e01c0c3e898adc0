// Procedures other objects use to steer a soldier (beyond those of
// sand_man.h): the move order's test, the call message, the group's height
// band and the owner's bookkeeping.
#pragma once
#include "models/runtime/models.h"

struct OBJ_tdst_GameObject;

void SandMan_fn_HasReachedGoto(OBJ_tdst_GameObject* soldier, i32* out);
void SandMan_fn_SendCallMessage(OBJ_tdst_GameObject* soldier);
void SandMan_fn_SetLayoutDistances(OBJ_tdst_GameObject* soldier, float low, float high);
void SandMan_fn_NotifyOwnerGone(OBJ_tdst_GameObject* soldier);
void SandMan_fn_IsOwnerBusy(OBJ_tdst_GameObject* soldier, i32* out);
void SandMan_fn_ForgetOwner(OBJ_tdst_GameObject* soldier);
