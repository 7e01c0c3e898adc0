// The main menu's rows (449-458).
#include "models/managers/main_menu/main_menu.h"
#include "models/runtime/models.h"

// Ties the main menu's link keys to the native functions that carry them out, each wrapped by
// MOD_Native and paired with its name as text. The rows run from 449 to 458 without a gap and
// follow the numbers noted beside the keys in the header, so a row, its key and its function must
// be changed together.
const MOD_tdst_LinkRow MOD_gast_MainMenuLinks[] = {
    {449, MAINMENU_C_Messages, false, MOD_Native<MainMenu_fn_Messages>, "MainMenu_fn_Messages"},
    {450, MAINMENU_C_Init, false, MOD_Native<MainMenu_fn_Init>, "MainMenu_fn_Init"},
    {451, MAINMENU_C_LoadPages, false, MOD_Native<MainMenu_fn_CreateLoadPages>, "MainMenu_fn_CreateLoadPages"},
    {452, MAINMENU_C_Cleanup, false, MOD_Native<MainMenu_fn_Cleanup>, "MainMenu_fn_Cleanup"},
    {453, MAINMENU_C_Pages, false, MOD_Native<MainMenu_fn_CreatePages>, "MainMenu_fn_CreatePages"},
    {454, MAINMENU_C_TitleWatch, false, MOD_Native<MainMenu_fn_TitleWatch>, "MainMenu_fn_TitleWatch"},
    {455, MAINMENU_C_NoSave, false, MOD_Native<MainMenu_fn_NoSave>, "MainMenu_fn_NoSave"},
    {456, MAINMENU_C_VideoReturn, false, MOD_Native<MainMenu_fn_VideoReturn>, "MainMenu_fn_VideoReturn"},
    {457, MAINMENU_C_LoadList, false, MOD_Native<MainMenu_fn_LoadList>, "MainMenu_fn_LoadList"},
    {458, MAINMENU_C_LoadWait, false, MOD_Native<MainMenu_fn_LoadWait>, "MainMenu_fn_LoadWait"},
};
MOD_LINK_TABLE(MainMenu, MOD_gast_MainMenuLinks);
