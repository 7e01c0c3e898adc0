// Slot arrays, owner and camera lookups and the quads of the particle effect
// types.
#include "effects/gfx/gfx_particles.h"

#include <cstring>

#include "base/memory/allocator.h"
#include "base/system/exception.h"
#include "effects/gfx/gfx.h"
#include "effects/gfx/gfx_effect.h"
#include "effects/gfx/gfx_screen_draw.h"
#include "engine/obj/obj.h"
#include "gfx/gdi/gdi.h"
#include "gfx/geo/geo.h"

namespace gfx_particles {

namespace {

// The bytes of count slots, and of the quads (four points, two triangles)
// they may need in the shared geometry; each must fit 32 bits.
u32 CheckedBytes(i32 count, u32 size) {
  // Both callers have already turned away counts of 0 or less, so this cast cannot turn a negative
  // count into a huge one.
  const u64 n = static_cast<u64>(count);
  const u64 bytes = n * size;
  const u64 points = n * 4 * sizeof(MATH_tdst_Vector);
  const u64 triangles = (n * 2 + 1) * sizeof(GRO_tdst_Triangle);
  if (bytes > 0xFFFFFFFFu || points > 0xFFFFFFFFu || triangles > 0xFFFFFFFFu)
    throw zor::MemoryException("There is not enough memory!");
  return static_cast<u32>(bytes);
}

}  // namespace

void* AllocSlots(i32 count, u32 size) {
  if (count <= 0) return nullptr;
  return MEM_AllocZeroed(CheckedBytes(count, size));
}

void* ResizeSlots(void* block, i32 oldCount, i32 count, u32 size) {
  if (count <= 0) {
    MEM_Free(block);
    return nullptr;
  }
  const u32 bytes = CheckedBytes(count, size);
  if (!block) return MEM_AllocZeroed(bytes);
  // The old pointer is no longer valid after this, so the caller has to store the returned one, as
  // SetSlotCount does.
  auto* grown = static_cast<u8*>(Allocator::ReallocOrThrow(MEM_GetDefaultAllocator(), block, bytes));
  if (oldCount < 0) oldCount = 0;
  // Only slots past the old ones are cleared: growing from 10 to 16 slots of 28 bytes zeroes bytes
  // 280 to 447. Shrinking skips this, where the subtraction would wrap.
  if (count > oldCount) {
    const u32 kept = static_cast<u32>(oldCount) * size;
    std::memset(grown + kept, 0, bytes - kept);
  }
  return grown;
}

OBJ_tdst_GameObject* DrawnOwner() { return GFX_gpst_LastFound ? GFX_gpst_LastFound->pst_Owner : nullptr; }
u16 DrawnFlags() { return GFX_gpst_LastFound ? GFX_gpst_LastFound->uw_Flags : 0; }

bool OwnerShown(const OBJ_tdst_GameObject* owner) { return !owner || owner->uc_Fade != 0; }

MATH_tdst_Vector OwnerPosition(OBJ_tdst_GameObject* owner) {
  if (!owner || !owner->pst_Matrix) return {0.0f, 0.0f, 0.0f};
  return *OBJ_pst_GetPosition(owner);
}

MATH_tdst_Vector EmitOrigin(const MATH_tdst_Vector& position) {
  // Outside a draw pass the flags read as 0, so the position comes back unchanged even for an
  // effect that has the flag.
  if (!(DrawnFlags() & kFlag_OwnerRelative)) return position;
  return Add(position, OwnerPosition(DrawnOwner()));
}

bool CameraAxes(MATH_tdst_Vector* right, MATH_tdst_Vector* up) {
  GDI_tdst_DisplayData* dd = GDI_gpst_CurrentDisplayData;
  if (!dd) return false;
  *right = dd->st_Camera.st_Matrix.I;
  *up = dd->st_Camera.st_Matrix.J;
  return true;
}

bool CameraPosition(MATH_tdst_Vector* position) {
  GDI_tdst_DisplayData* dd = GDI_gpst_CurrentDisplayData;
  if (!dd) return false;
  *position = dd->st_Camera.st_Matrix.T;
  return true;
}

void PrepareQuads(u32 n, i32 material) {
  // Ten quads reserve 40 points and 20 triangles, while the four UVs are shared by them all. The
  // caller must still write points, colours and triangle indices for all n quads before
  // DrawShared.
  GFX_PrepareSharedGeometry1(4 * n, 4, 2 * n, 1);
  gfx_screen::ElementOf(0)->l_MaterialId = material;
  gfx_screen::SetUV(0, 0.0f, 0.0f);
  gfx_screen::SetUV(1, 1.0f, 0.0f);
  gfx_screen::SetUV(2, 1.0f, 1.0f);
  gfx_screen::SetUV(3, 0.0f, 1.0f);
}

void DrawShared(u32 cleared, u32 set) {
  GDI_tdst_DisplayData* dd = GDI_gpst_CurrentDisplayData;
  if (!dd) return;
  const u32 saved = dd->ul_CurrentDrawMask;
  // Clearing comes before setting, so a bit given in both masks ends up set. The saved mask goes
  // back after the draw so that later draws do not inherit these flags.
  dd->ul_CurrentDrawMask = (saved & ~cleared) | set;
  gfx_screen::RenderShared();
  dd->ul_CurrentDrawMask = saved;
}

}  // namespace gfx_particles
