// Rows 90-94 of the model link table: the remark script.
#include "models/level/io_remark_script/io_remark_script.h"
#include "models/runtime/models.h"

namespace {

// The keys come from the script's header, while the row numbers are written here and follow on
// from the companion script's row 89. Row 92 uses the same shared activation routine as row 84.
const MOD_tdst_LinkRow kRows[] = {
    {90, IOREMSCR_C_ExitKey, false, MOD_Native<IO_RemarkScript_fn_Exit>, "IO_RemarkScript_fn_Exit"},
    {91, IOREMSCR_C_InitKey, false, MOD_Native<IO_RemarkScript_fn_Init>, "IO_RemarkScript_fn_Init"},
    {92, IOREMSCR_C_ActivateKey, false, MOD_Native<Shared_ActivateMessagesPriority100>,
     "Shared_ActivateMessagesPriority100"},
    {93, IOREMSCR_C_OnMessageKey, false, MOD_Native<IO_RemarkScript_fn_OnMessage>, "IO_RemarkScript_fn_OnMessage"},
    {94, IOREMSCR_C_UpdateKey, false, MOD_Native<IO_RemarkScript_fn_Update>, "IO_RemarkScript_fn_Update"},
};

}  // namespace

MOD_LINK_TABLE(RemarkScript, kRows);
