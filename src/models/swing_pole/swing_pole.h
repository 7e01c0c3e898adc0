// The swinging carrier model the hero hangs from: its services.
#pragma once
#include "base/math/math.h"

struct OBJ_tdst_GameObject;

// The carrier follows the hanging hero's body at position.
void SwingPole_UpdateHang(OBJ_tdst_GameObject* carrier, const MATH_tdst_Vector* position);
// The hero lets go of the carrier.
void SwingPole_Release(OBJ_tdst_GameObject* carrier);
// Resets the carrier's swing state when the hero catches it (0 and 1 at
// rest, 2 full swing).
void SwingPole_SetMode(OBJ_tdst_GameObject* carrier, i32 mode);
