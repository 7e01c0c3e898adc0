// Least form until the graphic-object types land: an empty type table, no
// geometry or light records.
#include "gfx/gro/gro.h"

const MATH_tdst_Vector* GEO_GetVertices(GRO_tdst_Object*, u32* count) {
  *count = 0;
  return nullptr;
}
GRO_tdst_Object* GEO_GetAltGeometry(GRO_tdst_Object*) { return nullptr; }
void GEO_SetBV(GRO_tdst_Object*, void*) {}
u32 LIGHT_GetKind(GRO_tdst_Object*) { return 0xFFFFFFFFu; }
float LIGHT_GetFar(GRO_tdst_Object*) { return 0.0f; }

void GRO_InitTypeTable() {}
void GRO_MaterialRegister() {}
void GRO_GeometryRegister() {}
void GRO_LODRegister() {}
void GRO_DataObjectRegister() {}
void GRO_ParticleGeneratorRegister() {}

// The used-texture census: a zeroed block (nothing used) until the types'
// texture lists land.
#include <cstring>

#include "base/memory/allocator.h"
#include "gfx/tex/tex.h"
u8* GRO_CollectUsedTextures(GDI_tdst_DisplayData*, u32 size, WOR_tdst_World*) {
  auto* used = static_cast<u8*>(Allocator::MallocOrThrow(MEM_GetDefaultAllocator(), size ? size : 1));
  std::memset(used, 0, size);
  return used;
}
// No block is ever shared yet.
u32 GRO_ReleaseDataBlock(GRO_tdst_DataBlock*) { return 0; }
