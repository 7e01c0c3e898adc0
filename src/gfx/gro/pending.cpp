// Least form until the graphic-object types land: their rows keep the
// defaults; no geometry records.
#include "gfx/gro/gro.h"


void GRO_ParticleGeneratorRegister() {}
// No source list is made yet (activation does not create one).
void GRO_ParticleSourcesFree(void*) {}
