// The order trigger's rows of the model link table.
#include "models/runtime/models.h"
#include "models/companion/selun_order_trigger/selun_order_trigger.h"

// Binds row numbers and keys to the trigger's native functions; the key in row 683 is the one the
// message reader resolves to start the delayed order.
const MOD_tdst_LinkRow MOD_gast_SelunOrderTriggerLinks[] = {
    {682, 0x0a000552u, false, MOD_Native<SelunOrderTrigger_ReadMessages>, "SelunOrderTrigger_ReadMessages"},
    {683, 0x0a000554u, false, MOD_Native<SelunOrderTrigger_SendOrder>, "SelunOrderTrigger_SendOrder"},
    {684, 0x0a000555u, false, MOD_Native<SelunOrderTrigger_Init>, "SelunOrderTrigger_Init"},
};
MOD_LINK_TABLE(SelunOrderTrigger, MOD_gast_SelunOrderTriggerLinks);
