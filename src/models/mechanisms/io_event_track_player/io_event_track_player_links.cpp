// The event track player's rows: their keys are known, their row numbers
// are not (row -1).
#include "models/mechanisms/io_event_track_player/io_event_track_player.h"
#include "models/runtime/models.h"

const MOD_tdst_LinkRow MOD_gast_EventTrackPlayerLinks[] = {
    {-1, 0x01000010u, false, MOD_Native<IO_EventTrackPlayer_fn_Init>, "IO_EventTrackPlayer_fn_Init"},
    {-1, 0x01000011u, false, MOD_Native<IO_EventTrackPlayer_fn_Restore>, "IO_EventTrackPlayer_fn_Restore"},
    {-1, 0x01000012u, false, MOD_Native<IO_EventTrackPlayer_fn_Listen>, "IO_EventTrackPlayer_fn_Listen"},
    {-1, 0x01000022u, false, MOD_Native<IO_EventTrackPlayer_fn_Play>, "IO_EventTrackPlayer_fn_Play"},
};
MOD_LINK_TABLE(EventTrackPlayer, MOD_gast_EventTrackPlayerLinks);
