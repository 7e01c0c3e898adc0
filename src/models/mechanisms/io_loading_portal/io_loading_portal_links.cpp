// The loading portal's rows: their keys are known, their row numbers are not
// (row -1).
#include "models/mechanisms/io_loading_portal/io_loading_portal.h"
#include "models/runtime/models.h"

const MOD_tdst_LinkRow MOD_gast_LoadingPortalLinks[] = {
    {-1, IOPORTAL_C_KeyInit, false, MOD_Native<IO_LoadingPortal_fn_Init>, "IO_LoadingPortal_fn_Init"},
    {-1, IOPORTAL_C_KeyMessages, false, MOD_Native<IO_LoadingPortal_fn_Messages>, "IO_LoadingPortal_fn_Messages"},
    {-1, IOPORTAL_C_KeySave, false, MOD_Native<IO_LoadingPortal_fn_Save>, "IO_LoadingPortal_fn_Save"},
};
MOD_LINK_TABLE(LoadingPortal, MOD_gast_LoadingPortalLinks);
