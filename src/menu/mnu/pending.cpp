// Least form until the input-lock of the menus lands.
#include "menu/mnu/menu_system.h"

u8 MNU_CMenuSystemVexa::IsInputLocked() { return 0; }
