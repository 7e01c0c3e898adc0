// Rows 336-337 of the model link table: the navigation objects.
#include "models/runtime/models.h"
#include "models/managers/navigation/navigation.h"

namespace {
const MOD_tdst_LinkRow kRows[] = {
    {336, 0x0800287eu, false, MOD_Native<Navigation_Init>, "Navigation_Init"},
    {337, 0x0800287fu, false, MOD_Native<Navigation_Park>, "Navigation_Park"},
};
}  // namespace
MOD_LINK_TABLE(Navigation, kRows);
