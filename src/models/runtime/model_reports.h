// The models' owner-key check and their debug trace, beside the error
// report of models.h.
#pragma once
#include "platform/types.h"

struct OBJ_tdst_GameObject;

// Whether an owner key (the key an object's saved state is kept under) is
// the object's own: the bigfile key of the file the object was loaded from.
// Never for -1, an object not loaded from the bigfile or a key it lacks.
bool MOD_IsOwnKey(OBJ_tdst_GameObject* object, i32 key);
// A model's debug trace (a switch turned, a step passed): no fault, so not
// in the game's log; the text goes to the call log as a report's does.
void AIC_Trace(const char* text);
