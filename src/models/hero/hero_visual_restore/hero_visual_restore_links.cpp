// The hero visual restore's row.
#include "models/hero/hero_visual_restore/hero_visual_restore.h"
#include "models/runtime/models.h"

namespace {
// One row is enough, since the restore finishes within the call that runs it.
const MOD_tdst_LinkRow kRows[] = {
    {353, HEROVISUAL_C_KeyRestore, false, MOD_Native<HeroVisualRestore_Restore>, "HeroVisualRestore_Restore"},
};
}  // namespace
MOD_LINK_TABLE(HeroVisualRestore, kRows);
