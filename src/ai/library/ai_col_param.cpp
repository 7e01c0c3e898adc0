/*
 * Copies the script's value as it is into the pass context's slope limit.
 */
#include "ai/library/ai_col.h"
#include "collision/col/col_pass.h"

void AI_EvalFunc_COLSetParameter_C(float value) { COL_gst_PassContext.f_SlopeLimit = value; }
