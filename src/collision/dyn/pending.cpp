// Least forms until rigid bodies land: no body turns.
#include "collision/dyn/dyn.h"

void DYN_UpdateAngularVector(DYN_tdst_Dynamics*, float) {}
void DYN_ClampAngularSpeed(DYN_tdst_Dynamics*) {}
void DYN_RotateStep(OBJ_tdst_GameObject*, DYN_tdst_Dynamics*, float) {}
void DYN_GetWorldInvInertia(MATH_tdst_Matrix* out, const DYN_tdst_RigidBody*, const MATH_tdst_Matrix*) {
  MATH_SetIdentityMatrix(out);
  out->I.x = out->J.y = out->K.z = 0.0f;
}
