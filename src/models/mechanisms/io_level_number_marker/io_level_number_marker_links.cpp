// Row 82 of the model link table: the level number marker.
#include "models/mechanisms/io_level_number_marker/io_level_number_marker.h"
#include "models/runtime/models.h"

namespace {

const MOD_tdst_LinkRow kRows[] = {
    {82, IOLEVELNUM_C_SetKey, false, MOD_Native<IO_LevelNumberMarker_fn_Set>, "IO_LevelNumberMarker_fn_Set"},
};

}  // namespace

MOD_LINK_TABLE(LevelNumberMarker, kRows);
