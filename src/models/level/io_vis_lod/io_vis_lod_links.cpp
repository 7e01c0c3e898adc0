/*
 * Binds the distance-detail update routine to its function key in table row 77.
 */
#include "models/level/io_vis_lod/io_vis_lod.h"
#include "models/runtime/models.h"

const MOD_tdst_LinkRow MOD_gast_VisLodLinks[] = {
    {77, IOVISLOD_C_KeyUpdate, false, MOD_Native<IO_VisLod_fn_Update>, "IO_VisLod_fn_Update"},
};
MOD_LINK_TABLE(VisLod, MOD_gast_VisLodLinks);
