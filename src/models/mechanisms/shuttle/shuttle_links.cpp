// The shuttle's rows.
#include "models/runtime/models.h"
#include "models/mechanisms/shuttle/shuttle.h"

namespace {
// Ties each key to its native routine; Shuttle_Start resolves the bounce by the second key.
const MOD_tdst_LinkRow kRows[] = {
    {308, SHUTTLE_C_KeyStart, false, MOD_Native<Shuttle_Start>, "Shuttle_Start"},
    {309, SHUTTLE_C_KeyBounce, false, MOD_Native<Shuttle_Bounce>, "Shuttle_Bounce"},
};
}  // namespace
MOD_LINK_TABLE(Shuttle, kRows);
