// Row 2 of the model link table: the level key marker.
#include "models/mechanisms/io_level_key_marker/io_level_key_marker.h"
#include "models/runtime/models.h"

namespace {

const MOD_tdst_LinkRow kRows[] = {
    {2, IOLEVELKEY_C_SetKey, false, MOD_Native<IO_LevelKeyMarker_fn_Set>, "IO_LevelKeyMarker_fn_Set"},
};

}  // namespace

MOD_LINK_TABLE(LevelKeyMarker, kRows);
