/*
 * Binds the five room routines to their function keys in table rows 72 to 76. The room code
 * resolves the vote-count and inside-check keys itself, to run the one and track the other.
 */
#include "models/level/io_vis_room/io_vis_room.h"
#include "models/runtime/models.h"

const MOD_tdst_LinkRow MOD_gast_VisRoomLinks[] = {
    {72, IOVISROOM_C_KeyUpdate, false, MOD_Native<IO_VisRoom_fn_Update>, "IO_VisRoom_fn_Update"},
    {73, IOVISROOM_C_KeyCountPortalVotes, false, MOD_Native<IO_VisRoom_fn_CountPortalVotes>,
     "IO_VisRoom_fn_CountPortalVotes"},
    {74, IOVISROOM_C_KeyInit, false, MOD_Native<IO_VisRoom_fn_Init>, "IO_VisRoom_fn_Init"},
    {75, IOVISROOM_C_KeyCheckInside, false, MOD_Native<IO_VisRoom_fn_CheckInside>, "IO_VisRoom_fn_CheckInside"},
    {76, IOVISROOM_C_KeyUnregister, false, MOD_Native<IO_VisRoom_fn_Unregister>, "IO_VisRoom_fn_Unregister"},
};
MOD_LINK_TABLE(VisRoom, MOD_gast_VisRoomLinks);
