// Least form until the graphic-object types land: their rows keep the
// defaults; no geometry records.
#include "gfx/gro/gro.h"

const MATH_tdst_Vector* GEO_GetVertices(GRO_tdst_Object*, u32* count) {
  *count = 0;
  return nullptr;
}
GRO_tdst_Object* GEO_GetAltGeometry(GRO_tdst_Object*) { return nullptr; }
void GEO_SetBV(GRO_tdst_Object*, void*) {}

void GRO_MaterialRegister() {}
void GRO_GeometryRegister() {}
void GRO_LODRegister() {}
void GRO_DataObjectRegister() {}
void GRO_ParticleGeneratorRegister() {}
