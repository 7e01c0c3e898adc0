// Releasing object visuals, at once or a few displayed frames later so that
// the renderer never draws from freed data.
#include "base/memory/allocator.h"
#include "engine/obj/obj.h"
#include "engine/world/world.h"
#include "engine/world/world_manage.h"
#include "gfx/gdi/gdi.h"
#include "gfx/gro/particle.h"
#include "gfx/gro/gro.h"

u8 WOR_gb_DeferGraphicsRelease = 1;
u8 WOR_gb_RemovalDefers = 0;

namespace {

struct DeferredEntry {
  OBJ_tdst_Visual* pst_Visual;
  u32 ul_ReleaseFrame;
};

DeferredEntry s_ring[WOR_C_DeferredRingSize];
u32 s_read = 0;
u32 s_write = 0;

u32 DisplayFrame() { return GDI_gpst_MainDisplayData ? GDI_gpst_MainDisplayData->ul_FrameCounter : 0; }

}  // namespace

void WOR_ReleaseVisual(OBJ_tdst_Visual* visual) {
  if (!visual) return;
  GRO_VisualFreeParticleSources(visual);
  // A visual that never held references (loaded, never activated) leaves
  // its graphic object and material to their other holders.
  OBJ_VisualReleaseGraphics(visual);
  OBJ_VisualFreeExtras(visual);
  MEM_Free(visual);
}

void WOR_QueueGraphicsRelease(OBJ_tdst_GameObject* object) {
  if (!object || !(object->ul_IdentityFlags & OBJ_C_IdentityFlag_Visu)) return;
  OBJ_tdst_Visual* visual = OBJ_pst_GetVisual(object);
  if (!visual) return;
  const u32 next = (s_write + 1) % WOR_C_DeferredRingSize;
  if (next == s_read) return;  // full: released with the object
  s_ring[s_write] = DeferredEntry{visual, DisplayFrame() + WOR_C_DeferredFrames};
  s_write = next;
  object->ul_IdentityFlags &= ~OBJ_C_IdentityFlag_Visu;
  object->pst_Body->pst_VisualOrAnim = nullptr;
}

void WOR_FlushDeferredDeletions(i32 all) {
  const u32 frame = DisplayFrame();
  while (s_read != s_write) {
    DeferredEntry& e = s_ring[s_read];
    if (!all && static_cast<i32>(frame - e.ul_ReleaseFrame) < 0) return;
    WOR_ReleaseVisual(e.pst_Visual);
    e.pst_Visual = nullptr;
    s_read = (s_read + 1) % WOR_C_DeferredRingSize;
  }
  s_read = s_write = 0;
}

void WOR_SetDeferGraphicsRelease(u8 defer) { WOR_gb_DeferGraphicsRelease = defer; }

u32 WOR_DeferredCount() { return (s_write + WOR_C_DeferredRingSize - s_read) % WOR_C_DeferredRingSize; }
