// Least forms until rigid bodies land: no body turns.
#include "collision/dyn/dyn.h"

void DYN_UpdateAngularVector(DYN_tdst_Dynamics*, float) {}
void DYN_ClampAngularSpeed(DYN_tdst_Dynamics*) {}
void DYN_RotateStep(OBJ_tdst_GameObject*, DYN_tdst_Dynamics*, float) {}
