// The companion model's services the hero calls.
#pragma once
#include "base/math/math.h"

struct OBJ_tdst_GameObject;

// p moved along direction onto the plane through planePoint with normal.
void Selun_ComputeAvoidance(OBJ_tdst_GameObject* companion, const MATH_tdst_Vector* p,
                            const MATH_tdst_Vector* planePoint, const MATH_tdst_Vector* normal,
                            const MATH_tdst_Vector* direction, MATH_tdst_Vector* out);
// The companion's answer to a fatal trap that took the hero.
void Selun_OnHeroFatalTrap(OBJ_tdst_GameObject* companion);
// The companion drops every reference it keeps to the object.
void Selun_ForgetObject(OBJ_tdst_GameObject* companion, OBJ_tdst_GameObject* object);
