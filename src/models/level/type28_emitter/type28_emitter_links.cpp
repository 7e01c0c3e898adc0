// Rows 276-277 of the model link table: the type-28 emitter.
#include "models/runtime/models.h"
#include "models/level/type28_emitter/type28_emitter.h"

namespace {

const MOD_tdst_LinkRow kRows[] = {
    {276, 0x32003797u, false, MOD_Native<Type28Emitter_Messages>, "Type28Emitter_Messages"},
    {277, 0x3200379au, false, MOD_Native<Type28Emitter_Init>, "Type28Emitter_Init"},
};

}  // namespace

MOD_LINK_TABLE(Type28Emitter, kRows);
