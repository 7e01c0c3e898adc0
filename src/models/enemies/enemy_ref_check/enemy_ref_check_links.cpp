// The enemy reference check's rows.
#include "models/enemies/enemy_ref_check/enemy_ref_check.h"
#include "models/runtime/models.h"

namespace {
// Ties the check's two routines, clear and check, to their keys as rows 324 and 325 under the name
// EnemyRefCheck.
const MOD_tdst_LinkRow kRows[] = {
    {324, ENEMYREFCHECK_C_KeyClear, false, MOD_Native<EnemyRefCheck_Clear>, "EnemyRefCheck_Clear"},
    {325, ENEMYREFCHECK_C_KeyCheck, false, MOD_Native<EnemyRefCheck_Check>, "EnemyRefCheck_Check"},
};
}  // namespace
MOD_LINK_TABLE(EnemyRefCheck, kRows);
