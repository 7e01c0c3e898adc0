// Rows 330-335 of the model link table: the arena manager.
#include "models/managers/arena_manager/arena_manager.h"
#include "models/runtime/models.h"

namespace {
// Each row ties a row number and a function key to a native routine wrapped by MOD_Native. The
// fight, idle and on-removed keys use the header's constants, so code naming those constants stays
// in step with this table.
const MOD_tdst_LinkRow kRows[] = {
    {330, 0x6c000168u, false, MOD_Native<Arena_Manager_Setup>, "Arena_Manager_Setup"},
    {331, 0x6c000169u, false, MOD_Native<AIC_InitMessages>, "AIC_InitMessages"},
    {332, ARENA_C_FightKey, false, MOD_Native<Arena_Manager_Fight>, "Arena_Manager_Fight"},
    {333, ARENA_C_IdleKey, false, MOD_Native<Arena_Manager_Idle>, "Arena_Manager_Idle"},
    {334, 0x6c00017au, false, MOD_Native<Arena_Manager_HandleMessages>, "Arena_Manager_HandleMessages"},
    {335, ARENA_C_OnRemovedKey, false, MOD_Native<Arena_Manager_OnRemoved>, "Arena_Manager_OnRemoved"},
};
}  // namespace
MOD_LINK_TABLE(ArenaManager, kRows);
