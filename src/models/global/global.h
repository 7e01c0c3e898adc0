// The global object's model: the procedures other models call on it.
#pragma once
#include "base/math/math.h"
#include "platform/types.h"

struct OBJ_tdst_GameObject;

// Particles of the surface type's material at the position (kind 0
// footsteps, 1 weapon hits, 2 a second footstep kind).
void Global_fn_GenerateEnvironmentParticles(OBJ_tdst_GameObject* global, i32 kind, i32 surfaceType,
                                            const MATH_tdst_Vector* position, const MATH_tdst_Vector* direction);
void Global_OpenInterfaceMenu(OBJ_tdst_GameObject* global);
// 1 while the global object is busy (the hero's button codes wait).
void Global_IsBusy(OBJ_tdst_GameObject* global, i32* out);
