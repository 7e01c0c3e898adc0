// Least forms of the library families not built yet.
#include "platform/types.h"

struct OBJ_tdst_GameObject;

// Sector membership of a displayed object (sector functions): no sectors yet.
void OBJ_UpdateSectorMembership(OBJ_tdst_GameObject*) {}

// The script library's references to an object being removed: the library
// keeps none yet.
void AI_ReleaseObjectRefs(OBJ_tdst_GameObject*) {}
