// The swing pole's rows: their keys are known, their row numbers are not
// (row -1).
#include "models/runtime/models.h"
#include "models/mechanisms/swing_pole/swing_pole.h"

const MOD_tdst_LinkRow MOD_gast_SwingPoleLinks[] = {
    {-1, 0x33000F8Du, false, MOD_Native<SwingPole_fn_Init>, "SwingPole_fn_Init"},
    {-1, 0x33000F9Bu, false, MOD_Native<SwingPole_fn_Wobble>, "SwingPole_fn_Wobble"},
};
MOD_LINK_TABLE(SwingPole, MOD_gast_SwingPoleLinks);
