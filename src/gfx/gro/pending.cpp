// Least form until the graphic-object types land: their rows keep the
// defaults; no geometry records.
#include "gfx/gro/gro.h"


void GRO_ParticleGeneratorRegister() {}
void* GRO_ParticleSourcesCreate(OBJ_tdst_Visual*) { return nullptr; }
