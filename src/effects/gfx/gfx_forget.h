// An object about to be freed: the effects it owns end (without a fade), and
// the effects that point at it let go of it. The list form serves one list;
// the other every list of every world the engine holds.
#pragma once

struct GFX_tdst_Effect;
struct OBJ_tdst_GameObject;

void GFX_ForgetObjectInList(GFX_tdst_Effect** list, OBJ_tdst_GameObject* object);
void GFX_ForgetObject(OBJ_tdst_GameObject* object);
