// Effect type 20, the ring emitter: emission from the owner's matrix, the
// rings' travel and ageing, and one growing quad per ring.
#include "effects/gfx/gfx_ring.h"

#include <cstddef>

#include "base/clock/engine_clock.h"
#include "base/memory/allocator.h"
#include "effects/gfx/gfx_effect.h"
#include "effects/gfx/gfx_particles.h"
#include "effects/gfx/gfx_types.h"
#include "engine/obj/obj.h"
#include "gfx/color/color.h"

using namespace gfx_particles;

namespace {

// Emits rings from the owner's current matrix, carries them along the direction they were given,
// and draws each as a growing quad. GFX_RingEmitterDraw runs it all: Emit, then Update, then the
// quads, so a new ring already ages and moves in its first frame. Live rings stay packed at the
// front of dst_Rings, and none appear until a capacity has been set. Once emission is stopped and
// the last ring has expired, the draw returns 0 instead of 1.
constexpr u16 Of(size_t offset) { return static_cast<u16>(offset); }
constexpr GFX_tdst_ParamEntry F(size_t offset) { return {GFX_C_Field_Float, Of(offset)}; }
constexpr GFX_tdst_ParamEntry L(size_t offset) { return {GFX_C_Field_Long, Of(offset)}; }
constexpr GFX_tdst_ParamEntry V(size_t offset) { return {GFX_C_Field_Vector, Of(offset)}; }

void Emit(GFX_tdst_RingEmitter* e, OBJ_tdst_GameObject* owner, float dt) {
  // While stopped or with a negative period the clock does not run either, so no time builds up
  // towards later rings.
  if (e->f_Period < 0.0f || (e->ul_Flags & GFX_Cul_Rings_Stopped)) return;
  e->f_Clock += dt;
  if (!(e->f_Clock > e->f_Period) || !owner || !owner->pst_Matrix) return;
  const MATH_tdst_Matrix* m = OBJ_pst_GetAbsoluteMatrix(owner);
  // One long frame can release several rings, all at the same place: a clock of 0.5 with a period
  // of 0.2 emits two and keeps 0.1.
  while (e->l_NbRings < e->l_Capacity) {
    GFX_tdst_Ring& r = e->dst_Rings[e->l_NbRings];
    e->l_NbRings += 1;
    r.st_Pos = m->T;
    // Axes are copied, not referenced, so a ring keeps its heading and plane when the owner turns
    // afterwards.
    MATH_NegVector(&r.st_Dir, &m->J);
    r.st_Axis2 = m->K;
    r.f_Remaining = e->f_Life;
    // A zero period means a single ring. It has to be handled before the subtraction below, which
    // would leave the clock unchanged and let the loop fill the whole array. The period becomes -1
    // to block further emission until it is set again.
    if (e->f_Period == 0.0f) {
      e->f_Period = -1.0f;
      return;
    }
    e->f_Clock -= e->f_Period;
    if (!(e->f_Clock > e->f_Period)) return;
  }
}

void Update(GFX_tdst_RingEmitter* e, float dt) {
  for (i32 i = 0; i < e->l_NbRings;) {
    GFX_tdst_Ring& r = e->dst_Rings[i];
    r.f_Remaining -= dt;
    if (r.f_Remaining < 0.0f) {
      e->l_NbRings -= 1;
      // The last ring replaces the expired one and is handled next at the same index, so the array
      // order is not the order of emission.
      r = e->dst_Rings[e->l_NbRings];
      continue;
    }
    MATH_AddScaleVector(&r.st_Pos, &r.st_Pos, &r.st_Dir, dt * e->f_Speed);
    ++i;
  }
}

}  // namespace

const GFX_tdst_ParamEntry GFX_gast_RingFloats[4] = {
    F(offsetof(GFX_tdst_RingEmitter, f_Life)), F(offsetof(GFX_tdst_RingEmitter, f_Grow)),
    F(offsetof(GFX_tdst_RingEmitter, f_Period)), F(offsetof(GFX_tdst_RingEmitter, f_Speed))};
const GFX_tdst_ParamEntry GFX_gast_RingInts[3] = {{GFX_C_Field_Setter, 0}, L(offsetof(GFX_tdst_RingEmitter, ul_Color)),
                                                   L(offsetof(GFX_tdst_RingEmitter, ul_EndColor))};
const GFX_tdst_ParamEntry GFX_gast_RingVectors[3] = {V(offsetof(GFX_tdst_RingEmitter, st_Pos)),
                                                      V(offsetof(GFX_tdst_RingEmitter, st_Dir)),
                                                      V(offsetof(GFX_tdst_RingEmitter, st_Axis2))};

// The owner may be null, which leaves the stored vectors at zero. They are only starting values,
// since Emit reads the owner's matrix afresh.
GFX_tdst_RingEmitter* GFX_RingEmitterCreate(OBJ_tdst_GameObject* owner) {
  auto* e = static_cast<GFX_tdst_RingEmitter*>(MEM_AllocZeroed(sizeof(GFX_tdst_RingEmitter)));
  if (owner && owner->pst_Matrix) {
    const MATH_tdst_Matrix* m = OBJ_pst_GetAbsoluteMatrix(owner);
    e->st_Pos = m->T;
    MATH_NegVector(&e->st_Dir, &m->J);
    e->st_Axis2 = m->K;
  }
  e->f_Life = 5.0f;
  e->f_Grow = 1.0f;
  e->f_Period = 0.2f;
  e->f_Speed = 1.0f;
  e->ul_Color = 0xFFFFFFFF;
  return e;
}

void GFX_RingEmitterDestroy(GFX_tdst_RingEmitter* e) {
  MEM_Free(e->dst_Rings);
  e->dst_Rings = nullptr;
  e->l_Capacity = 0;
  e->l_NbRings = 0;
}

void GFX_RingEmitterSetCapacity(GFX_tdst_RingEmitter* e, i32 count) {
  SetSlotCount(e->dst_Rings, e->l_Capacity, e->l_NbRings, count);
}

void GFX_RingEmitterSetParam(GFX_tdst_RingEmitter* e, i32 id, i32 value) {
  if (!e || id != 20100) return;
  // The same id carries two meanings: -1 stops emission and lets live rings run out, while other
  // values are a slot count, with 0 or less freeing the array.
  if (value == -1)
    e->ul_Flags |= GFX_Cul_Rings_Stopped;
  else
    GFX_RingEmitterSetCapacity(e, value);
}

i32 GFX_RingEmitterDraw(GFX_tdst_RingEmitter* e, OBJ_tdst_GameObject* owner) {
  const float dt = ENG_gf_FrameTime;
  Emit(e, owner, dt);
  Update(e, dt);
  const i32 n = e->l_NbRings;
  if (n == 0) return (e->ul_Flags & GFX_Cul_Rings_Stopped) ? 0 : 1;
  // Comes after Emit and Update, so a faded-out owner still releases and ages rings; only the
  // drawing is skipped.
  if (!OwnerShown(owner)) return 1;

  PrepareQuads(static_cast<u32>(n), 0);
  MATH_tdst_Vector* points = Points();
  u32* colors = Colors();
  GRO_tdst_Element* element = Element();
  const float inv = e->f_Life != 0.0f ? MATH_FastReciprocal(e->f_Life) : 0.0f;
  for (i32 i = 0; i < n; ++i) {
    const GFX_tdst_Ring& r = e->dst_Rings[i];
    // The side grows from the age: with a life of 5, 3 seconds remaining and a growth of 1, it is
    // 2.
    const float side = (e->f_Life - r.f_Remaining) * e->f_Grow;
    MATH_tdst_Vector Zs, Xs;
    MATH_ScaleVector(&Zs, &r.st_Axis2, side);
    // Zs is already scaled, so Xs gets the same length as long as the two axes are perpendicular
    // and of unit length. Both lie across the direction of travel.
    MATH_CrossProduct(&Xs, &r.st_Dir, &Zs);
    MATH_tdst_Vector* pt = points + 4 * i;
    pt[0] = {r.st_Pos.x - Zs.x / 2 + Xs.x / 2, r.st_Pos.y - Zs.y / 2 + Xs.y / 2, r.st_Pos.z - Zs.z / 2 + Xs.z / 2};
    MATH_AddVector(&pt[1], &pt[0], &Zs);
    MATH_SubVector(&pt[2], &pt[1], &Xs);
    MATH_SubVector(&pt[3], &pt[2], &Zs);
    // The weight is the share of life left, not the age, which is why the end colour comes first:
    // it starts near 1 and falls to 0 at expiry.
    const u32 c = COLOR_Blend(e->ul_EndColor, e->ul_Color, inv * r.f_Remaining);
    u32* pc = colors + 4 * i;
    pc[0] = pc[1] = pc[2] = pc[3] = c;
    StripQuad(element, static_cast<u32>(i));
  }
  DrawShared(kDF_Cleared, kDF_Set);
  return 1;
}
