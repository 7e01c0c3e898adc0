// The layer fader's rows.
#include "models/mechanisms/io_layer_fader/io_layer_fader.h"
#include "models/runtime/models.h"

// The second key must stay equal to kRun in the fader's code, because set-up finds its next
// routine by it.
const MOD_tdst_LinkRow MOD_gast_LayerFaderLinks[] = {
    {893, 0x330057F1u, false, MOD_Native<IO_LayerFader_fn_Init>, "IO_LayerFader_fn_Init"},
    {894, 0x330057EEu, false, MOD_Native<IO_LayerFader_fn_Run>, "IO_LayerFader_fn_Run"},
};
MOD_LINK_TABLE(LayerFader, MOD_gast_LayerFaderLinks);
