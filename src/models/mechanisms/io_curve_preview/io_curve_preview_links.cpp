// The curve preview's rows: their keys are known, their row numbers are not
// (row -1).
#include "models/mechanisms/io_curve_preview/io_curve_preview.h"
#include "models/runtime/models.h"

const MOD_tdst_LinkRow MOD_gast_CurvePreviewLinks[] = {
    {-1, 0x0A000443u, false, MOD_Native<IO_CurvePreview_fn_Start>, "IO_CurvePreview_fn_Start"},
    {-1, 0x0A000447u, false, MOD_Native<IO_CurvePreview_fn_Draw>, "IO_CurvePreview_fn_Draw"},
};
MOD_LINK_TABLE(CurvePreview, MOD_gast_CurvePreviewLinks);
