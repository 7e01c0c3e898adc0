// Least form until the engine host of the menu library lands.
#include "menu/mnu/menu_system.h"

MNU_CMenuSystemVexa::MNU_CMenuSystemVexa() {}
MNU_CMenuSystemVexa::~MNU_CMenuSystemVexa() {}
void MNU_CMenuSystemVexa::Shutdown() {}
u8 MNU_CMenuSystemVexa::IsInputLocked() { return 0; }
