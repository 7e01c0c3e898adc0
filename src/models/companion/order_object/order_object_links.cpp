// The order object's row of the model link table.
#include "models/runtime/models.h"
#include "models/companion/order_object/order_object.h"

const MOD_tdst_LinkRow MOD_gast_OrderObjectLinks[] = {
    {685, 0x0a000557u, false, MOD_Native<OrderObject_Withdraw>, "OrderObject_Withdraw"},
};
MOD_LINK_TABLE(OrderObject, MOD_gast_OrderObjectLinks);
