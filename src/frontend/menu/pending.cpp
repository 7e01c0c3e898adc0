// Least form until the front end's menus land: no menus, nothing held.
#include "frontend/menu/pc_menu_manager.h"

PCMenuManager::PCMenuManager() {}
PCMenuManager::~PCMenuManager() {}
void PCMenuManager::Init() {}
void PCMenuManager::ReleasePendingPackages() {}
bool PCMenuManager::HoldsGame() const { return false; }
bool PCMenuManager::IsMessageBoxShown() const { return false; }
const char* PCMenuManager::GetShownBoxName() const { return ""; }
bool PCMenuManager::HasPendingRelease() const { return false; }
