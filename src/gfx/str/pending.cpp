// Least form until font drawing lands: no font records are found.
#include "gfx/str/str.h"

STR_tdst_Font* STR_GetFont(GRO_tdst_Object*, i32) { return nullptr; }
