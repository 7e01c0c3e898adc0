// Least form until the renderer's shared lighting records land: none.
#include "gfx/light/light.h"

LIGHT_tdst_SharedRecord* LIGHT_GetSharedRecord(u32, bool, bool, bool) { return nullptr; }
void LIGHT_ReleaseSharedRecord(LIGHT_tdst_SharedRecord*) {}
void LIGHT_MarkSharedLightingTextures(u8*) {}
void LIGHT_RefreshLightingObject(OBJ_tdst_GameObject*, void**) {}
