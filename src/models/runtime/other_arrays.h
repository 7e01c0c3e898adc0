// Another object's array variable whose dimensions are its variables file's
// own (a table the other model sizes, such as the global object's pad
// tables): the typed access of models.h for arrays a model reads but does
// not lay out.
#pragma once
#include "models/runtime/models.h"
#include "platform/types.h"

// The address of the array's header words in the object's variables buffer
// when its variables file declares, at the byte position, an array of
// `dimensions` (1 to 3) header words whose elements are of the kind, and the
// whole array lies inside the buffer; null otherwise, with one "[Error]" line
// (none for a reference of 0). Taken when a routine resolves its references.
u8* MOD_CacheOtherArray(u32 reference, u32 at, MOD_VarKind element, i32 dimensions);
