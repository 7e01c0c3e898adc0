// Least form until the renderer's geometry side lands: no skins, no device
// buffers, normals left as loaded.
#include "gfx/geo/geo.h"

void GRO_ApplySkin(GRO_tdst_Geometry*) {}
