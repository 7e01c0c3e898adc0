#include "base/memory/allocator.h"
#include "engine/obj/obj.h"
#include "engine/world/world.h"

void WOR_ReleaseVisual(OBJ_tdst_Visual* visual) {
  if (!visual) return;
  MEM_Free(visual->pul_VertexColors.get());
  MEM_Free(visual);
}
