// The curved-path pushable's rows: their keys are known, their row numbers
// are not (row -1).
#include "models/mechanisms/io_bezier_path/io_bezier_path.h"
#include "models/runtime/models.h"

const MOD_tdst_LinkRow MOD_gast_BezierPathLinks[] = {
    {-1, 0x320028EFu, false, MOD_Native<IO_BezierPath_fn_Restart>, "IO_BezierPath_fn_Restart"},
    {-1, 0x320028F0u, false, MOD_Native<IO_BezierPath_fn_Init>, "IO_BezierPath_fn_Init"},
    {-1, 0x320028F1u, false, MOD_Native<IO_BezierPath_fn_Update>, "IO_BezierPath_fn_Update"},
};
MOD_LINK_TABLE(BezierPath, MOD_gast_BezierPathLinks);
