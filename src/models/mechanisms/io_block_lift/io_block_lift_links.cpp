// The block lift's rows.
#include "models/mechanisms/io_block_lift/io_block_lift.h"
#include "models/runtime/models.h"

// Maps four row numbers and keys to the block lift's routines, each wrapped by MOD_Native beside
// its name as text, and hands the table to MOD_LINK_TABLE.
const MOD_tdst_LinkRow MOD_gast_BlockLiftLinks[] = {
    {896, 0x700001A4u, false, MOD_Native<IO_BlockLift_fn_Init>, "IO_BlockLift_fn_Init"},
    {897, 0x700001A3u, false, MOD_Native<IO_BlockLift_fn_Messages>, "IO_BlockLift_fn_Messages"},
    {898, 0x700001D7u, false, MOD_Native<IO_BlockLift_fn_Finish>, "IO_BlockLift_fn_Finish"},
    {899, 0x700001A5u, false, MOD_Native<IO_BlockLift_fn_Run>, "IO_BlockLift_fn_Run"},
};
MOD_LINK_TABLE(BlockLift, MOD_gast_BlockLiftLinks);
