// Depth-sorted display lists of the objects drawn after the world.
#pragma once

void GDI_DisplayListsInit();
