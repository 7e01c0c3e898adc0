// The path provider: the object that hands flying creatures their attack
// and hover points and watches its approach objects.
#pragma once
#include "platform/types.h"

struct OBJ_tdst_GameObject;

// 1 when one of its four approach objects touches its target.
void PathProvider_fn_IsApproachTouching(OBJ_tdst_GameObject* provider, i32* out);

struct MATH_tdst_Vector;
// The point the provider hands the actor for an attack approach / a hover;
// (0, 0, 0) when it has none.
void PathProvider_fn_GetAttackPoint(OBJ_tdst_GameObject* provider, MATH_tdst_Vector* out, OBJ_tdst_GameObject* actor);
void PathProvider_fn_GetHoverPoint(OBJ_tdst_GameObject* provider, MATH_tdst_Vector* out, OBJ_tdst_GameObject* actor);
