// The body effect zone's rows.
#include "models/mechanisms/io_body_effect_zone/io_body_effect_zone.h"
#include "models/runtime/models.h"

// Registers the zone's three routines under the header's key constants; Resolved looks up the
// watch and active keys by the same constants, so track changes depend on these rows.
const MOD_tdst_LinkRow MOD_gast_BodyEffectZoneLinks[] = {
    {764, IOBODYFX_C_KeyInit, false, MOD_Native<IO_BodyEffectZone_fn_Init>, "IO_BodyEffectZone_fn_Init"},
    {765, IOBODYFX_C_KeyWatch, false, MOD_Native<IO_BodyEffectZone_fn_Watch>, "IO_BodyEffectZone_fn_Watch"},
    {766, IOBODYFX_C_KeyActive, false, MOD_Native<IO_BodyEffectZone_fn_Active>, "IO_BodyEffectZone_fn_Active"},
};
MOD_LINK_TABLE(BodyEffectZone, MOD_gast_BodyEffectZoneLinks);
