// The mirror follower's row.
#include "models/mechanisms/io_mirror_follower/io_mirror_follower.h"
#include "models/runtime/models.h"

// This row has a real row number, 895, where the relay's rows carry -1.
const MOD_tdst_LinkRow MOD_gast_MirrorFollowerLinks[] = {
    {895, 0x330011F3u, false, MOD_Native<IO_MirrorFollower_fn_Update>, "IO_MirrorFollower_fn_Update"},
};
MOD_LINK_TABLE(MirrorFollower, MOD_gast_MirrorFollowerLinks);
