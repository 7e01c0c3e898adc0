// Least form until skinning lands: the geometry's points are drawn as they
// are loaded.
#include "gfx/geo/geo.h"

void GRO_SkinVertices(OBJ_tdst_GameObject*, GRO_tdst_Geometry*) {}
