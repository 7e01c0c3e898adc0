// An object the companion can carry in her hand (model SelunCarriable):
// taken into her hand bone, released from it. Without a companion in actor
// slot 1 nothing happens.
#pragma once
#include "models/runtime/models.h"

struct OBJ_tdst_GameObject;

// Rows 667 and 668 (on the current object).
int SelunCarriable_Release();
int SelunCarriable_Take();

// The object under her hand bone (when she has one) and her reference point;
// the object detached and her reference point cleared.
void SelunCarriable_fn_Take(OBJ_tdst_GameObject* object);
void SelunCarriable_fn_Release(OBJ_tdst_GameObject* object);
