// Least forms until the front end's pages land: no packages, no pages, no
// handlers; entry points report their calls.
#include <string>

#include "frontend/menu/pc_menu.h"
#include "frontend/menu/pc_menu_manager.h"
#include "frontend/menu/pc_menu_pages.h"
#include "platform/pending_trace.h"


void* PCMenu_NewSoundElementHandler() { return nullptr; }
void* PCMenu_NewSoundPageHandler() { return nullptr; }
void* PCMenu_NewGameOptionsElementHandler() { return nullptr; }
void* PCMenu_NewGameOptionsPageHandler() { return nullptr; }
void* PCMenu_NewControlsElementHandler() { return nullptr; }
void* PCMenu_NewControlsPageHandler() { return nullptr; }
void* PCMenu_NewVideoElementHandler() { return nullptr; }
void* PCMenu_NewVideoPageHandler() { return nullptr; }
void* PCMenu_NewAdvancedVideoElementHandler() { return nullptr; }
void* PCMenu_NewAdvancedVideoPageHandler() { return nullptr; }
