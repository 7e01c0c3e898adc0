// The part bytes of an object's collision data for scripts.
#include "ai/library/ai_col_part.h"

#include "ai/library/ai_col.h"

// Byte 1 of the collision-object set is its enable byte: 0 for an object
// without collision objects (identity flag 0x100) or without a set.
i32 AI_EvalFunc_COLGetPartByte1_C(OBJ_tdst_GameObject* object) { return AI_EvalFunc_COLGetCobFlags_C(object); }
