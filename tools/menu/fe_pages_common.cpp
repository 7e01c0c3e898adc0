// The message boxes and the default cursor.
#include "menu/frontend_menus.h"

namespace menutool {

void AddCommonPages(FrontEndMenus& menus) {
  menus.AddPage(0, "P_MessageBoxOK");
  menus.AddPage(0, "P_MessageBoxYN");
  menus.AddPage(0, "P_MessageBoxYNTimed");
  menus.AddPage(0, "P_MessageBoxYNC");
  menus.AddPage(0, "P_MessageBoxInfo");
}

}  // namespace menutool
