// Rows 228-230 of the model link table: the forge dials.
#include "models/level/gp73_forges/gp73_forges.h"
#include "models/runtime/models.h"

namespace {

const MOD_tdst_LinkRow kRows[] = {
    {228, GP73_C_TimedPipesKey, false, MOD_Native<GP73_Forges_TimedPipes>, "GP73_Forges_TimedPipes"},
    {229, GP73_C_InitKey, false, MOD_Native<GP73_Forges_Init>, "GP73_Forges_Init"},
    {230, GP73_C_MessagesKey, false, MOD_Native<GP73_Forges_Messages>, "GP73_Forges_Messages"},
};

}  // namespace

MOD_LINK_TABLE(GP73Forges, kRows);
