// Least form until the display lists land: nothing is ever queued.
#include "gfx/gdi/display_list.h"

void GDI_DisplayListsInit() {}
