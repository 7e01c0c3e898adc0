// The soft-body contact sound's rows: their keys are known, their row
// numbers are not (row -1).
#include "models/mechanisms/io_soft_body_sound/io_soft_body_sound.h"
#include "models/runtime/models.h"

const MOD_tdst_LinkRow MOD_gast_SoftBodySoundLinks[] = {
    {-1, 0x060015DDu, false, MOD_Native<IO_SoftBodySound_Init>, "IO_SoftBodySound_Init"},
    {-1, 0x060015DCu, false, MOD_Native<IO_SoftBodySound_Run>, "IO_SoftBodySound_Run"},
};
MOD_LINK_TABLE(SoftBodySound, MOD_gast_SoftBodySoundLinks);
