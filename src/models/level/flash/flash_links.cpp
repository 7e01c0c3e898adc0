// The flash's rows.
#include "models/level/flash/flash.h"
#include "models/runtime/models.h"

namespace {
// Flash_Update switches to the destroy row by the same FLASH_C_KeyDestroy, so key and row stay in
// step.
const MOD_tdst_LinkRow kRows[] = {
    {302, FLASH_C_KeyStart, false, MOD_Native<Flash_Start>, "Flash_Start"},
    {303, FLASH_C_KeyDestroy, false, MOD_Native<Flash_Destroy>, "Flash_Destroy"},
    {304, FLASH_C_KeyUpdate, false, MOD_Native<Flash_Update>, "Flash_Update"},
};
}  // namespace
MOD_LINK_TABLE(Flash, kRows);
