// Rows 84-89 of the model link table: the companion script.
#include "models/level/io_companion_script/io_companion_script.h"
#include "models/runtime/models.h"

namespace {

// Each row sets a key beside its routine and that routine's name as text, so a rename has to touch
// both. Row 84 points at a shared activation routine; the other five are the script's own.
const MOD_tdst_LinkRow kRows[] = {
    {84, IOCOMPSCR_C_ActivateKey, false, MOD_Native<Shared_ActivateMessagesPriority100>,
     "Shared_ActivateMessagesPriority100"},
    {85, IOCOMPSCR_C_InitKey, false, MOD_Native<IO_CompanionScript_fn_Init>, "IO_CompanionScript_fn_Init"},
    {86, IOCOMPSCR_C_ExitKey, false, MOD_Native<IO_CompanionScript_fn_Exit>, "IO_CompanionScript_fn_Exit"},
    {87, IOCOMPSCR_C_SpawnerSoundsKey, false, MOD_Native<IO_CompanionScript_fn_SpawnerSounds>,
     "IO_CompanionScript_fn_SpawnerSounds"},
    {88, IOCOMPSCR_C_OnMessageKey, false, MOD_Native<IO_CompanionScript_fn_OnMessage>,
     "IO_CompanionScript_fn_OnMessage"},
    {89, IOCOMPSCR_C_SaveKey, false, MOD_Native<IO_CompanionScript_fn_Save>, "IO_CompanionScript_fn_Save"},
};

}  // namespace

// kRows is local to this file, which lets the other link files use the same name.
MOD_LINK_TABLE(CompanionScript, kRows);
