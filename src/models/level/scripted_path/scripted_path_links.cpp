// The scripted path model's rows: their keys are known, their row numbers
// are not (row -1).
#include "models/runtime/models.h"
#include "models/level/scripted_path/scripted_path.h"

namespace {
// Each routine stands twice in its row, once as the template argument of MOD_Native and once as a
// string, so a rename has to change both. With -1 as row number, the key is what tells one row
// from another.
const MOD_tdst_LinkRow kRows[] = {
    {-1, IO_SCRIPTEDPATH_C_KeyIdle, false, MOD_Native<IO_ScriptedPath_fn_Idle>, "IO_ScriptedPath_fn_Idle"},
    {-1, IO_SCRIPTEDPATH_C_KeyInit, false, MOD_Native<IO_ScriptedPath_fn_Init>, "IO_ScriptedPath_fn_Init"},
    {-1, IO_SCRIPTEDPATH_C_KeyRestore, false, MOD_Native<IO_ScriptedPath_fn_Restore>, "IO_ScriptedPath_fn_Restore"},
    {-1, IO_SCRIPTEDPATH_C_KeyListen, false, MOD_Native<IO_ScriptedPath_fn_Listen>, "IO_ScriptedPath_fn_Listen"},
    {-1, IO_SCRIPTEDPATH_C_KeyPlay, false, MOD_Native<IO_ScriptedPath_fn_Play>, "IO_ScriptedPath_fn_Play"},
    {-1, IO_SCRIPTEDPATH_C_KeyOnRemove, false, MOD_Native<IO_ScriptedPath_fn_OnRemove>, "IO_ScriptedPath_fn_OnRemove"},
    {-1, IO_SCRIPTEDPATH_C_KeySave, false, MOD_Native<IO_ScriptedPath_fn_Save>, "IO_ScriptedPath_fn_Save"},
};
}  // namespace
// kRows has internal linkage, so the table has to be registered from within this source file.
MOD_LINK_TABLE(ScriptedPath, kRows);
