// The load and save pages, the in-game menu, game over and the save confirmation.
#include "menu/frontend_menus.h"

namespace menutool {

void AddSavePages(FrontEndMenus& menus) {
  menus.AddPage(1, "P_LoadSavedGame");
  menus.AddPage(2, "P_InGameMenu");
  menus.AddPage(2, "P_SaveGame");
  menus.AddPage(2, "P_GameOver");
  menus.AddPage(2, "P_SaveConfirmation");
}

}  // namespace menutool
