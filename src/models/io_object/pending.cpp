// Interactive-object procedures not built yet: neutral answers, no effect.
#include "models/io_object/io_object.h"

void IoObject_GetState(OBJ_tdst_GameObject*, float* out) { *out = 0.0f; }
void IoObject_StartPushed(OBJ_tdst_GameObject*, const MATH_tdst_Vector*) {}
void IoObject_GetStartSound(OBJ_tdst_GameObject*, u32* out) { *out = 0; }
void IoObject_GetLoopSound(OBJ_tdst_GameObject*, u32* out) { *out = 0; }
void IoObject_GetEndSound(OBJ_tdst_GameObject*, u32* out) { *out = 0; }
