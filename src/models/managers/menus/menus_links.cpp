// The in-game interface's rows (459-473).
#include "models/managers/menus/menus.h"
#include "models/runtime/models.h"

// Binds the interface model's fifteen routine ids to their native functions, each row pairing a
// number and a MENUS_C_ id with the wrapped function and its name as text. Ids and functions do
// not match by name throughout: the BuildPages row runs Menus_fn_WirePages, while BuildRest runs
// Menus_fn_CreatePages, which makes the pages to be wired.
const MOD_tdst_LinkRow MOD_gast_MenusLinks[] = {
    {459, MENUS_C_BuildPages, false, MOD_Native<Menus_fn_WirePages>, "Menus_fn_WirePages"},
    {460, MENUS_C_UpdateOn, false, MOD_Native<Menus_fn_UpdateOn>, "Menus_fn_UpdateOn"},
    {461, MENUS_C_SaveWait, false, MOD_Native<Menus_fn_SaveWait>, "Menus_fn_SaveWait"},
    {462, MENUS_C_Messages, false, MOD_Native<Menus_fn_Messages>, "Menus_fn_Messages"},
    {463, MENUS_C_SlotList, false, MOD_Native<Menus_fn_SlotList>, "Menus_fn_SlotList"},
    {464, MENUS_C_Cleanup, false, MOD_Native<Menus_fn_Cleanup>, "Menus_fn_Cleanup"},
    {465, MENUS_C_UpdateOff, false, MOD_Native<Menus_fn_UpdateOff>, "Menus_fn_UpdateOff"},
    {466, MENUS_C_BuildRest, false, MOD_Native<Menus_fn_CreatePages>, "Menus_fn_CreatePages"},
    {467, MENUS_C_InfoBoxes, false, MOD_Native<Menus_fn_InfoBoxes>, "Menus_fn_InfoBoxes"},
    {468, MENUS_C_NoSave, false, MOD_Native<Menus_fn_NoSave>, "Menus_fn_NoSave"},
    {469, MENUS_C_SlotListEntry, false, MOD_Native<Menus_fn_SlotListEntry>, "Menus_fn_SlotListEntry"},
    {470, MENUS_C_SoundPreview, false, MOD_Native<Menus_fn_SoundPreview>, "Menus_fn_SoundPreview"},
    {471, MENUS_C_CloseScreen, false, MOD_Native<InterfaceMenu_FadeOutClose>, "InterfaceMenu_FadeOutClose"},
    {472, MENUS_C_OpenByKey, false, MOD_Native<InterfaceMenu_FadeInPage>, "InterfaceMenu_FadeInPage"},
    {473, MENUS_C_OpenByScript, false, MOD_Native<InterfaceMenu_FadeInMenu>, "InterfaceMenu_FadeInMenu"},
};
// Taken from the array's size, so an added row is counted without a second edit.
const i32 MOD_gi_NbMenusLinks = static_cast<i32>(sizeof(MOD_gast_MenusLinks) / sizeof(MOD_gast_MenusLinks[0]));
MOD_LINK_TABLE(Menus, MOD_gast_MenusLinks);
