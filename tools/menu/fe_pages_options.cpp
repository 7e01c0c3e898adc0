// The sound, game options, controls and video pages.
#include "menu/frontend_menus.h"

namespace menutool {

void AddOptionsPages(FrontEndMenus& menus) {
  menus.AddPage(0, "P_SoundsMenu");
  menus.AddPage(0, "P_VideoMenu");
  menus.AddPage(0, "P_ControlsMenu");
  menus.AddPage(0, "P_VideoAdvanced");
  menus.AddPage(0, "P_GameOptions");
}

}  // namespace menutool
