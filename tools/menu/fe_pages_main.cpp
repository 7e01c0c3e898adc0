// The main menu, the options hub, the profile pages, the map list and the pre-in-game page.
#include "menu/frontend_menus.h"

namespace menutool {

void AddMainPages(FrontEndMenus& menus) {
  menus.AddPage(0, "P_Options");
  menus.AddPage(1, "P_MainMenu");
  menus.AddPage(1, "P_CreateProfile");
  menus.AddPage(1, "P_ProfileMenu");
  menus.AddPage(1, "P_SpecialLoad");
  menus.AddPage(2, "P_PreInGameMenu");
}

}  // namespace menutool
