// Least form until the graphic-object types land: their rows keep the
// defaults; no geometry or light records.
#include "gfx/gro/gro.h"

u32 LIGHT_GetKind(GRO_tdst_Object*) { return 0xFFFFFFFFu; }
float LIGHT_GetFar(GRO_tdst_Object*) { return 0.0f; }

void GRO_LODRegister() {}
void GRO_DataObjectRegister() {}
void GRO_ParticleGeneratorRegister() {}
