// Rows 338-343 of the model link table: the actor spawner.
#include "models/runtime/models.h"
#include "models/managers/spawner/spawner.h"

namespace {
// Binds the spawner's six parameterless table routines to model link rows 338 to 343 and their
// keys; three keys come from the spawner's header, so a row and code resolving that key share one
// value.
const MOD_tdst_LinkRow kRows[] = {
    {338, 0x32000850u, false, MOD_Native<Spawner_Init>, "Spawner_Init"},
    {339, 0x32000851u, false, MOD_Native<Spawner_Start>, "Spawner_Start"},
    {340, SPAWNER_C_OnRemovedKey, false, MOD_Native<Spawner_OnRemoved>, "Spawner_OnRemoved"},
    {341, SPAWNER_C_HandlerKey, false, MOD_Native<Spawner_HandleMessages>, "Spawner_HandleMessages"},
    {342, SPAWNER_C_StepKey, false, MOD_Native<Spawner_GenerationStep>, "Spawner_GenerationStep"},
    {343, 0x320389f5u, false, MOD_Native<Spawner_Save>, "Spawner_Save"},
};
}  // namespace
MOD_LINK_TABLE(Spawner, kRows);
