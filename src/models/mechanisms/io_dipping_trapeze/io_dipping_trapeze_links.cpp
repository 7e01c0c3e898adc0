// The dipping trapeze's rows.
#include "models/mechanisms/io_dipping_trapeze/io_dipping_trapeze.h"
#include "models/runtime/models.h"

// Each row binds an id and a key to the native wrapper of one routine declared in the header. The
// routine's name is repeated as text, so renaming a routine means editing both entries.
const MOD_tdst_LinkRow MOD_gast_DippingTrapezeLinks[] = {
    {785, 0x3200256Du, false, MOD_Native<IO_DippingTrapeze_fn_Init>, "IO_DippingTrapeze_fn_Init"},
    {786, 0x32002570u, false, MOD_Native<IO_DippingTrapeze_fn_Listen>, "IO_DippingTrapeze_fn_Listen"},
    {787, 0x3200256Fu, false, MOD_Native<IO_DippingTrapeze_fn_Run>, "IO_DippingTrapeze_fn_Run"},
    {788, 0x3200256Eu, false, MOD_Native<IO_DippingTrapeze_fn_Remove>, "IO_DippingTrapeze_fn_Remove"},
};
MOD_LINK_TABLE(DippingTrapeze, MOD_gast_DippingTrapezeLinks);
