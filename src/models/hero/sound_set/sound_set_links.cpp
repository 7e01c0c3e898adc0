// Rows 424-425 of the model link table: the sound set (row 426 has neither
// key nor routine).
#include "models/runtime/models.h"
#include "models/hero/sound_set/sound_set.h"

namespace {

const MOD_tdst_LinkRow kRows[] = {
    {424, 0x3200031fu, false, MOD_Native<SoundSet_PlayAll>, "SoundSet_PlayAll"},
    {425, 0x320003f5u, false, MOD_Native<SoundSet_StopListening>, "SoundSet_StopListening"},
};

}  // namespace

MOD_LINK_TABLE(SoundSet, kRows);
