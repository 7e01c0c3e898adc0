// The imploding rings' rows.
#include "models/level/imploding_rings/imploding_rings.h"
#include "models/runtime/models.h"

namespace {
// Each row ties a routine's key to its native function. The track switches resolve the Animate and
// CleanUp keys, so they must stay the header's constants.
const MOD_tdst_LinkRow kRows[] = {
    {356, IMPLODINGRINGS_C_KeySetUp, false, MOD_Native<ImplodingRings_SetUp>, "ImplodingRings_SetUp"},
    {357, IMPLODINGRINGS_C_KeyAnimate, false, MOD_Native<ImplodingRings_Animate>, "ImplodingRings_Animate"},
    {358, IMPLODINGRINGS_C_KeyCleanUp, false, MOD_Native<ImplodingRings_CleanUp>, "ImplodingRings_CleanUp"},
};
}  // namespace
MOD_LINK_TABLE(ImplodingRings, kRows);
