// The credits' rows (441-444).
#include "models/managers/credits/credits.h"
#include "models/runtime/models.h"

const MOD_tdst_LinkRow MOD_gast_CreditsLinks[] = {
    {441, CREDITS_C_Init, false, MOD_Native<Credits_fn_Init>, "Credits_fn_Init"},
    {442, CREDITS_C_Start, false, MOD_Native<Credits_fn_Start>, "Credits_fn_Start"},
    {443, CREDITS_C_Advance, false, MOD_Native<Credits_fn_Advance>, "Credits_fn_Advance"},
    {444, CREDITS_C_Scroll, false, MOD_Native<Credits_fn_Scroll>, "Credits_fn_Scroll"},
};
MOD_LINK_TABLE(Credits, MOD_gast_CreditsLinks);
