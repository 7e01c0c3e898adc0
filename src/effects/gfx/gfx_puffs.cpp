// Effect type 6, puffs: the capacity and release setters, the fixed-step
// motion with its time accumulator, and one camera square per puff.
#include "effects/gfx/gfx_puffs.h"

#include <cstddef>

#include "base/clock/engine_clock.h"
#include "base/memory/allocator.h"
#include "effects/gfx/gfx_effect.h"
#include "effects/gfx/gfx_particles.h"
#include "effects/gfx/gfx_types.h"
#include "gfx/color/color.h"

using namespace gfx_particles;

namespace {

// Simulates and draws puffs kept packed at the front of one array, with l_NbLive marking the end
// of the live ones. A script first gives a capacity, then sets position and speed and triggers a
// release, which copies both into the next slot. Each draw turns frame time into whole fixed
// steps, ages, moves and removes puffs, then writes one camera-facing quad for each survivor.
// Release, removal and capacity changes all keep the live entries contiguous, and the drawing loop
// relies on that.
constexpr u16 Of(size_t offset) { return static_cast<u16>(offset); }

void Release(GFX_tdst_Puffs* p) {
  // A release into a full array is dropped. This also covers a new record, whose capacity is 0 and
  // whose array is still null.
  if (p->l_NbLive >= p->l_NbParticles) return;
  GFX_tdst_Puff& puff = p->dst_Particles[p->l_NbLive];
  puff.st_Pos = p->st_Pos;
  puff.st_Speed = p->st_Speed;
  puff.f_Age = 0.0f;
  p->l_NbLive += 1;
}

}  // namespace

const GFX_tdst_ParamEntry GFX_gast_PuffsFloats[4] = {{GFX_C_Field_Float, Of(offsetof(GFX_tdst_Puffs, f_Life))},
                                                      {GFX_C_Field_Float, Of(offsetof(GFX_tdst_Puffs, f_SpeedKeep))},
                                                      {GFX_C_Field_Float, Of(offsetof(GFX_tdst_Puffs, f_SizeStart))},
                                                      {GFX_C_Field_Float, Of(offsetof(GFX_tdst_Puffs, f_SizeEnd))}};
// The first and last entries name no field because capacity and release need code to run;
// GFX_PuffsSetInt does that for ids 6100 and 6103.
const GFX_tdst_ParamEntry GFX_gast_PuffsInts[4] = {{GFX_C_Field_Setter, 0},
                                                    {GFX_C_Field_Long, Of(offsetof(GFX_tdst_Puffs, ul_Color0))},
                                                    {GFX_C_Field_Long, Of(offsetof(GFX_tdst_Puffs, ul_Color1))},
                                                    {GFX_C_Field_Setter, 0}};
const GFX_tdst_ParamEntry GFX_gast_PuffsVectors[2] = {{GFX_C_Field_Vector, Of(offsetof(GFX_tdst_Puffs, st_Pos))},
                                                       {GFX_C_Field_Vector, Of(offsetof(GFX_tdst_Puffs, st_Speed))}};

GFX_tdst_Puffs* GFX_PuffsCreate() {
  auto* p = static_cast<GFX_tdst_Puffs*>(MEM_AllocZeroed(sizeof(GFX_tdst_Puffs)));
  p->f_Life = 2.0f;
  p->f_SpeedKeep = 0.9f;
  p->f_SizeStart = 0.5f;
  p->f_SizeEnd = 2.0f;
  p->ul_Color0 = 0xFFFFFFFF;
  return p;
}

// Frees the slots only and leaves the record empty but allocated.
void GFX_PuffsDestroy(GFX_tdst_Puffs* p) {
  MEM_Free(p->dst_Particles);
  p->dst_Particles = nullptr;
  p->l_NbParticles = 0;
  p->l_NbLive = 0;
}

void GFX_PuffsSetInt(GFX_tdst_Puffs* p, i32 id, i32 value) {
  // Puffs beyond a lowered capacity are dropped.
  if (id == 6100) SetSlotCount(p->dst_Particles, p->l_NbParticles, p->l_NbLive, value);
  if (id == 6103) Release(p);
}

i32 GFX_PuffsDraw(GFX_tdst_Puffs* p) {
  const float t = p->f_StepRest + ENG_gf_FrameTime;
  // The cast drops the fraction: t = 0.04 s gives 2.4, so k = 2, h = 0.0333 and about 0.0067 s is
  // carried over. Frames shorter than a step just add up until one is due.
  const i32 k = static_cast<i32>(t * 60.0f);
  const float h = static_cast<float>(k) * GFX_Cf_PuffStep;
  p->f_StepRest = t - h;
  if (k >= 1) {
    for (i32 i = 0; i < p->l_NbLive;) {
      GFX_tdst_Puff& puff = p->dst_Particles[i];
      puff.f_Age += h;
      if (puff.f_Age >= p->f_Life) {
        p->l_NbLive -= 1;
        // The last live puff fills the gap, and i stays put because that puff has not been aged
        // yet in this pass.
        puff = p->dst_Particles[p->l_NbLive];
        continue;
      }
      for (i32 s = 0; s < k; ++s) {
        puff.st_Pos = AddScale(puff.st_Pos, puff.st_Speed, GFX_Cf_PuffStep);
        // Damping is applied per fixed step, after the move, so the path does not depend on the
        // frame rate. With 0.9, about 35% of the speed is left after ten steps.
        puff.st_Speed = Scale(puff.st_Speed, p->f_SpeedKeep);
      }
      ++i;
    }
  }
  // Tested after the simulation, so puffs go on ageing and expiring while their owner is faded
  // out.
  if (!OwnerShown(DrawnOwner())) return 1;
  const i32 n = p->l_NbLive;
  MATH_tdst_Vector R, U;
  if (n <= 0 || !CameraAxes(&R, &U)) return 1;

  PrepareQuads(static_cast<u32>(n), 0);
  MATH_tdst_Vector* points = Points();
  u32* colors = Colors();
  GRO_tdst_Element* element = Element();
  const float inv = p->f_Life != 0.0f ? 1.0f / p->f_Life : 0.0f;
  for (i32 i = 0; i < n; ++i) {
    const GFX_tdst_Puff& puff = p->dst_Particles[i];
    const float f = puff.f_Age * inv;
    const u32 c = COLOR_Blend(p->ul_Color0, p->ul_Color1, f);
    // With the default sizes 0.5 and 2.0, a puff halfway through its life is 1.25 wide.
    const float S = p->f_SizeStart + (p->f_SizeEnd - p->f_SizeStart) * f;
    const MATH_tdst_Vector r{S * R.x, S * R.y, S * R.z};
    const MATH_tdst_Vector u{S * U.x, S * U.y, S * U.z};
    MATH_tdst_Vector* pt = points + 4 * i;
    // Starts half a side left of and above the centre; the next corners go right, down and left,
    // matching the UV order set by PrepareQuads.
    pt[0] = {puff.st_Pos.x - r.x / 2 + u.x / 2, puff.st_Pos.y - r.y / 2 + u.y / 2, puff.st_Pos.z - r.z / 2 + u.z / 2};
    pt[1] = {pt[0].x + r.x, pt[0].y + r.y, pt[0].z + r.z};
    pt[2] = {pt[1].x - u.x, pt[1].y - u.y, pt[1].z - u.z};
    pt[3] = {pt[2].x - r.x, pt[2].y - r.y, pt[2].z - r.z};
    u32* pc = colors + 4 * i;
    pc[0] = pc[1] = pc[2] = pc[3] = c;
    StripQuad(element, static_cast<u32>(i));
  }
  DrawShared(kDF_Cleared, kDF_Set);
  return 1;
}
