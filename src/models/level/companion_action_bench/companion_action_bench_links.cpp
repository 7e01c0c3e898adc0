// Rows 168-169 of the model link table: the companion action bench.
#include "models/level/companion_action_bench/companion_action_bench.h"
#include "models/runtime/models.h"

namespace {

const MOD_tdst_LinkRow kRows[] = {
    {168, 0x64001DB5u, false, MOD_Native<CompanionActionBench_Control>, "CompanionActionBench_Control"},
    {169, 0x64001DB8u, false, MOD_Native<CompanionActionBench_StartUp>, "CompanionActionBench_StartUp"},
};

}  // namespace

MOD_LINK_TABLE(CompanionActionBench, kRows);
