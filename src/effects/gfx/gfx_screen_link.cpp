// Where the screen-element sets meet the effect manager: the set of a key on
// the current world, and the effect being drawn. Least forms until the
// effect manager's lists land: no set is found, no effect is being drawn.
#include "effects/gfx/gfx_screen_set.h"

GFX_tdst_ElementSet* GFX_ElementSetFind(i32) { return nullptr; }
OBJ_tdst_GameObject* GFX_ElementSetOwner() { return nullptr; }
u32 GFX_ElementSetEffectFlags() { return 0; }
