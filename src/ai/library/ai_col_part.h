// The part bytes of an object's collision data for scripts.
#pragma once
#include "platform/types.h"

struct OBJ_tdst_GameObject;

// 0 without identity flag 0x100, else a byte of the object's collision data.
i32 AI_EvalFunc_COLGetPartByte1_C(OBJ_tdst_GameObject* object);
