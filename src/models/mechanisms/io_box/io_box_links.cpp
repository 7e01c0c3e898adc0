// The movable box's rows: their keys are known, their row numbers are not
// (row -1).
#include "models/mechanisms/io_box/io_box.h"
#include "models/runtime/models.h"

const MOD_tdst_LinkRow MOD_gast_IoBoxLinks[] = {
    {-1, IOBOX_C_InitKey, false, MOD_Native<IO_Box_Init>, "IO_Box_Init"},
    {-1, IOBOX_C_MessagesKey, false, MOD_Native<IO_Box_HandleMessages>, "IO_Box_HandleMessages"},
    {-1, IOBOX_C_FallKey, false, MOD_Native<IO_Box_Fall>, "IO_Box_Fall"},
    {-1, IOBOX_C_MoveKey, false, MOD_Native<IO_Box_Move>, "IO_Box_Move"},
    {-1, IOBOX_C_DestroyKey, false, MOD_Native<IO_Box_Destroy>, "IO_Box_Destroy"},
    {-1, IOBOX_C_TipKey, false, MOD_Native<IO_Box_Tip>, "IO_Box_Tip"},
    {-1, IOBOX_C_KeepUprightKey, false, MOD_Native<IO_Box_KeepUpright>, "IO_Box_KeepUpright"},
    {-1, IOBOX_C_DelayedFallKey, false, MOD_Native<IO_Box_DelayedFall>, "IO_Box_DelayedFall"},
    {-1, IOBOX_C_SaveKey, false, MOD_Native<IO_Box_Save>, "IO_Box_Save"},
};
MOD_LINK_TABLE(IoBox, MOD_gast_IoBoxLinks);
