// The path provider: the object that hands flying creatures their attack
// and hover points and watches its approach objects.
#pragma once
#include "platform/types.h"

struct OBJ_tdst_GameObject;

// 1 when one of its four approach objects touches its target.
void PathProvider_fn_IsApproachTouching(OBJ_tdst_GameObject* provider, i32* out);
