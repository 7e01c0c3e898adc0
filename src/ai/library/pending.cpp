// Least form until the script library keeps references to objects.
#include "platform/types.h"

struct OBJ_tdst_GameObject;

// The script library's references to an object being removed: the library
// keeps none yet.
void AI_ReleaseObjectRefs(OBJ_tdst_GameObject*) {}
