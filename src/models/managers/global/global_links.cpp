// The Global model's rows: their keys are known, their row numbers are not
// (row -1).
#include "models/managers/global/global.h"
#include "models/runtime/models.h"

// Each row pairs a function's key with its native, wrapped by MOD_Native, and repeats the name as
// text. The count below comes from the array's size, so a new row needs no other edit here.
const MOD_tdst_LinkRow MOD_gast_GlobalLinks[] = {
    {-1, 0xbb000038u, false, MOD_Native<Global_fn_Init>, "Global_fn_Init"},
    {-1, 0xbb000039u, false, MOD_Native<Global_fn_UpdateInput>, "Global_fn_UpdateInput"},
    {-1, 0xbb00003cu, false, MOD_Native<Global_fn_CreateType11Effect>, "Global_fn_CreateType11Effect"},
    {-1, 0xbb00003du, false, MOD_Native<Global_fn_CreateType14Effect>, "Global_fn_CreateType14Effect"},
    {-1, 0xbb00003bu, false, MOD_Native<Global_fn_MapChange>, "Global_fn_MapChange"},
};
const i32 MOD_gi_NbGlobalLinks = static_cast<i32>(sizeof(MOD_gast_GlobalLinks) / sizeof(MOD_gast_GlobalLinks[0]));
MOD_LINK_TABLE(Global, MOD_gast_GlobalLinks);
