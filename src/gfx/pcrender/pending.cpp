// Least form until the renderer lands: no renderer, no screenshot.
#include "gfx/pcrender/pc_render.h"

void PCRender::SaveBackBufferToFile() {}
PCRender* PCRender_GetRenderer() { return nullptr; }
