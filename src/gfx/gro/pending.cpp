// Least form until the graphic-object types land: an empty type table.
#include "gfx/gro/gro.h"

void GRO_InitTypeTable() {}
void GRO_MaterialRegister() {}
void GRO_GeometryRegister() {}
void GRO_LODRegister() {}
void GRO_DataObjectRegister() {}
void GRO_ParticleGeneratorRegister() {}
