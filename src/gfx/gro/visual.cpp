// Reference handling of the visual part of a game object: the extras it owns
// alone (vertex colours) or shares (lighting record, renderer buffer), and
// copying one visual over another.
#include <cstring>

#include "base/memory/allocator.h"
#include "engine/obj/obj.h"
#include "gfx/gro/gro.h"
#include "gfx/geo/geo_pc.h"
#include "gfx/pcrender/pc_render.h"

// Each pointer is cleared after its release, so a second call cannot give up the same reference
// twice.
void OBJ_VisualFreeExtras(OBJ_tdst_Visual* visual) {
  if (!visual) return;
  MEM_Free(visual->pul_VertexColors.get());
  visual->pul_VertexColors = nullptr;
  if (visual->pst_SharedLighting) {
    GRO_SecondPassTextureRelease(static_cast<GRO_tdst_SecondPassTexture*>(visual->pst_SharedLighting.get()));
  }
  visual->pst_SharedLighting = nullptr;
  if (visual->pst_VertexBuffer) PCVertexBuffer_Release(visual->pst_VertexBuffer.get());
  visual->pst_VertexBuffer = nullptr;
}

void OBJ_VisualReleaseGraphics(OBJ_tdst_Visual* visual) {
  if (!visual) return;
  // An uncounted visual holds no references, so releasing here would take away somebody else's;
  // its pointers are still cleared.
  if (!(visual->uc_VisualFlags & OBJ_C_VisualFlag_Uncounted)) {
    GRO_Release(visual->pst_GraphicObject);
    GRO_Release(visual->pst_Material);
  }
  visual->pst_GraphicObject = nullptr;
  visual->pst_Material = nullptr;
}

void OBJ_VisualCopy(const OBJ_tdst_Visual* source, OBJ_tdst_Visual* destination) {
  // Copying a visual onto itself must stop here, since the release below would destroy the extras
  // about to be copied.
  if (!source || !destination || source == destination) return;
  OBJ_VisualFreeExtras(destination);
  OBJ_VisualReleaseGraphics(destination);
  *destination = *source;
  // The plain assignment above duplicated the pointers without counting them, so the destination
  // takes its own references now.
  GRO_AddRefObject(destination->pst_GraphicObject);
  GRO_AddRefObject(destination->pst_Material);
  // The copy is counted even if the source was not; with the flag left set,
  // OBJ_VisualReleaseGraphics would never drop the two references just added.
  destination->uc_VisualFlags &= static_cast<u8>(~OBJ_C_VisualFlag_Uncounted);
  // After the assignment this still points to the source's array, and keeping it would let both
  // visuals free the same memory.
  destination->pul_VertexColors = nullptr;
  if (const u32* colors = source->pul_VertexColors) {
    // The first word holds the number of colours and is copied too: 3 colours take (3 + 1) * 4 =
    // 16 bytes.
    const u32 size = (colors[0] + 1) * 4;
    auto* copy = static_cast<u32*>(Allocator::MallocOrThrow(MEM_GetDefaultAllocator(), size));
    std::memcpy(copy, colors, size);
    destination->pul_VertexColors = copy;
  }
  destination->ul_LightingWord = 0;
  destination->aul_Zero1[0] = 0;
  destination->c_Level = source->c_Level;
  if (destination->pst_VertexBuffer) PCVertexBuffer_AddRef(destination->pst_VertexBuffer.get());
  // Both visuals now hold the shared lighting record; each releases it once.
  if (destination->pst_SharedLighting) {
    // The first word of the record serves as the key by which it is looked up again.
    const u32 key = *static_cast<const u32*>(destination->pst_SharedLighting.get());
    GRO_SecondPassTextureGet(key, false, true, true);
  }
}
