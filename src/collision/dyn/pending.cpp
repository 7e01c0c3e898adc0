// Least form until rigid bodies land: the rotation centre stays where it is.
#include "collision/dyn/dyn.h"

void DYN_UpdateRotationCentre(OBJ_tdst_GameObject*) {}
