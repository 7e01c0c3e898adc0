// The in-game interface's rows built so far (rows 459-473 hold the model's
// functions).
#include "models/menus/menus.h"
#include "models/models.h"

// The row numbers have gaps (461, 463 and 467 to 469 are absent). That does no harm, since the
// installer walks the array by position and tells routines apart by key. The pages are created by
// row 466, and row 459 then attaches actions to their items.
const MOD_tdst_LinkRow MOD_gast_MenusLinks[] = {
    {459, MENUS_C_BuildPages, false, MOD_Native<Menus_fn_WirePages>, "Menus_fn_WirePages"},
    {460, MENUS_C_UpdateOn, false, MOD_Native<Menus_fn_UpdateOn>, "Menus_fn_UpdateOn"},
    {462, MENUS_C_Messages, false, MOD_Native<Menus_fn_Messages>, "Menus_fn_Messages"},
    {464, MENUS_C_Cleanup, false, MOD_Native<Menus_fn_Cleanup>, "Menus_fn_Cleanup"},
    {465, MENUS_C_UpdateOff, false, MOD_Native<Menus_fn_UpdateOff>, "Menus_fn_UpdateOff"},
    {466, MENUS_C_BuildRest, false, MOD_Native<Menus_fn_CreatePages>, "Menus_fn_CreatePages"},
    {470, MENUS_C_SoundPreview, false, MOD_Native<Menus_fn_SoundPreview>, "Menus_fn_SoundPreview"},
    {471, MENUS_C_CloseScreen, false, MOD_Native<Menus_fn_CloseScreen>, "Menus_fn_CloseScreen"},
    {472, MENUS_C_OpenByKey, false, MOD_Native<Menus_fn_OpenByKey>, "Menus_fn_OpenByKey"},
    {473, MENUS_C_OpenByScript, false, MOD_Native<Menus_fn_OpenByScript>, "Menus_fn_OpenByScript"},
};
// Taken from the array itself, so a new row needs no second edit here.
const i32 MOD_gi_NbMenusLinks = static_cast<i32>(sizeof(MOD_gast_MenusLinks) / sizeof(MOD_gast_MenusLinks[0]));
MOD_LINK_TABLE(Menus, MOD_gast_MenusLinks);
