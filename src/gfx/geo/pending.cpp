// Least form until the renderer's geometry side lands: no skins, no device
// buffers, normals left as loaded.
#include "gfx/geo/geo.h"

u32 GRO_ReadSkin(GRO_tdst_Geometry*, u8*) { return 0; }
void GRO_FreeSkin(GRO_tdst_Geometry*) {}
void GRO_ApplySkin(GRO_tdst_Geometry*) {}
u32 GRO_ReadGeometryBuffers(GRO_tdst_Geometry*, u8*, i32) { return 0; }
void GRO_ReleaseIndexBuffer(void*) {}
void GRO_ComputeNormals(GRO_tdst_Geometry*, const MATH_tdst_Vector*) {}
