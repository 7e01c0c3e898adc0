// The control track's stick reading, apart from the pad it comes from.
#pragma once
#include "base/math/math.h"
#include "models/hero/tarvek/tarvek_vars.h"

struct OBJ_tdst_GameObject;

// Turns the pad's left stick (as the input layer gives it) into the hero's
// stick variables: raw and smoothed readings, angles, direction classes.
void Tarvek_ReadStick(OBJ_tdst_GameObject* hero, Tarvek_tdst_Vars* v, const MATH_tdst_Vector& pad);
