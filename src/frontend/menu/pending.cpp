// Least forms until the front end's pages land: no packages, no pages, no
// handlers; entry points report their calls.
#include <string>

#include "frontend/menu/pc_menu.h"
#include "frontend/menu/pc_menu_manager.h"
#include "frontend/menu/pc_menu_pages.h"
#include "platform/pending_trace.h"


// These functions have the same shape as the factories of the video pages, which return a new
// handler as void*. Here each returns null and allocates nothing, so a caller must be ready to get
// no handler. When a page gets its real factory, its line here has to go, because two definitions
// of one function would not link.
void* PCMenu_NewMainMenuElementHandler() { return nullptr; }
void* PCMenu_NewMainMenuPageHandler() { return nullptr; }
void* PCMenu_NewOptionsElementHandler() { return nullptr; }
void* PCMenu_NewPreInGamePageHandler() { return nullptr; }
void* PCMenu_NewMapListElementHandler() { return nullptr; }
void* PCMenu_NewMapListPageHandler() { return nullptr; }
void* PCMenu_NewProfileMenuElementHandler() { return nullptr; }
void* PCMenu_NewProfileMenuPageHandler() { return nullptr; }
void* PCMenu_NewCreateProfileElementHandler() { return nullptr; }
void* PCMenu_NewCreateProfilePageHandler() { return nullptr; }
void* PCMenu_NewLoadListElementHandler() { return nullptr; }
void* PCMenu_NewLoadPageHandler() { return nullptr; }
void* PCMenu_NewSaveListElementHandler() { return nullptr; }
void* PCMenu_NewSavePageHandler() { return nullptr; }
void* PCMenu_NewSavePointImageHandler() { return nullptr; }
void* PCMenu_NewInGameElementHandler() { return nullptr; }
void* PCMenu_NewInGamePageHandler() { return nullptr; }
void* PCMenu_NewGameOverElementHandler() { return nullptr; }
void* PCMenu_NewGameOverPageHandler() { return nullptr; }
void* PCMenu_NewSaveConfirmationElementHandler() { return nullptr; }
void* PCMenu_NewSaveConfirmationPageHandler() { return nullptr; }
