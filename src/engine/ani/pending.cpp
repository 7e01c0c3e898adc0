// Least form until the display preparation of animated objects lands: the
// skeleton keeps the pose it has.
#include "engine/ani/ani.h"

void ANI_PrepareDisplay(OBJ_tdst_GameObject*) {}
