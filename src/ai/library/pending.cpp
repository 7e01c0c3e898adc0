// Library functions not built yet: a zero answer, no effect.
#include "ai/library/ai_dyn.h"
#include "base/math/math.h"

void AI_EvalFunc_DYNGetExternalVector_C(OBJ_tdst_GameObject*, MATH_tdst_Vector* out) { *out = {0.0f, 0.0f, 0.0f}; }
void AI_EvalFunc_DYNSetDynamicsParam_C(OBJ_tdst_GameObject*, float) {}
