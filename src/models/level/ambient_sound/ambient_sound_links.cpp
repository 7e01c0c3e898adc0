// Rows 427-428 of the model link table: the ambient sound.
#include "models/level/ambient_sound/ambient_sound.h"
#include "models/runtime/models.h"

namespace {

const MOD_tdst_LinkRow kRows[] = {
    {427, 0x320003f8u, false, MOD_Native<AmbientSound_ProcessMessages>, "AmbientSound_ProcessMessages"},
    {428, 0x32000407u, false, MOD_Native<AmbientSound_Idle>, "AmbientSound_Idle"},
};

}  // namespace

MOD_LINK_TABLE(AmbientSound, kRows);
