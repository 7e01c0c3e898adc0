// Effect type 10, spark slivers: the script's adds and per-spark setters,
// and one triangle per spark drawn and moved in one pass.
#include "effects/gfx/gfx_sparks.h"

#include <cstddef>
#include <cstring>

#include "base/clock/engine_clock.h"
#include "base/memory/allocator.h"
#include "effects/gfx/gfx_effect.h"
#include "effects/gfx/gfx_particles.h"
#include "effects/gfx/gfx_screen_draw.h"
#include "effects/gfx/gfx_types.h"
#include "gfx/color/color.h"

using namespace gfx_particles;

namespace {

constexpr u16 Of(size_t offset) { return static_cast<u16>(offset); }

// The last spark, or null with an empty list.
GFX_tdst_Spark* Last(GFX_tdst_Sparks* s) {
  return s->l_NbSparks > 0 && s->dst_Sparks ? &s->dst_Sparks[s->l_NbSparks - 1] : nullptr;
}

}  // namespace

const GFX_tdst_ParamEntry GFX_gast_SparksFloats[4] = {{GFX_C_Field_Setter, Of(offsetof(GFX_tdst_Spark, f_Life))},
                                                       {GFX_C_Field_Setter, Of(offsetof(GFX_tdst_Spark, f_SizeStart))},
                                                       {GFX_C_Field_Setter, Of(offsetof(GFX_tdst_Spark, f_SizeEnd))},
                                                       {GFX_C_Field_Setter, Of(offsetof(GFX_tdst_Spark, f_Width))}};
const GFX_tdst_ParamEntry GFX_gast_SparksInts[4] = {{GFX_C_Field_Long, Of(offsetof(GFX_tdst_Sparks, l_MaxSparks))},
                                                     {GFX_C_Field_Long, Of(offsetof(GFX_tdst_Sparks, l_Reserved))},
                                                     {GFX_C_Field_Setter, 0},
                                                     {GFX_C_Field_Setter, Of(offsetof(GFX_tdst_Spark, ul_Color))}};
const GFX_tdst_ParamEntry GFX_gast_SparksVectors[2] = {{GFX_C_Field_Setter, Of(offsetof(GFX_tdst_Spark, st_Pos))},
                                                        {GFX_C_Field_Setter, Of(offsetof(GFX_tdst_Spark, st_Speed))}};

GFX_tdst_Sparks* GFX_SparksCreate() {
  return static_cast<GFX_tdst_Sparks*>(MEM_AllocZeroed(sizeof(GFX_tdst_Sparks)));
}

void GFX_SparksDestroy(GFX_tdst_Sparks* s) {
  MEM_Free(s->dst_Sparks);
  s->dst_Sparks = nullptr;
  s->l_NbAllocated = 0;
  s->l_NbSparks = 0;
}

// The fields of the last spark at the entry's offset.
void GFX_SparksSetFloat(GFX_tdst_Sparks* s, i32, float value, u16 offset) {
  if (GFX_tdst_Spark* last = Last(s)) std::memcpy(reinterpret_cast<u8*>(last) + offset, &value, 4);
}

void GFX_SparksSetVector(GFX_tdst_Sparks* s, i32, const MATH_tdst_Vector* value, u16 offset) {
  if (GFX_tdst_Spark* last = Last(s)) {
    const float xyz[3] = {value->x, value->y, value->z};
    std::memcpy(reinterpret_cast<u8*>(last) + offset, xyz, 12);
  }
}

void GFX_SparksSetInt(GFX_tdst_Sparks* s, i32 id, i32 value, u16 offset) {
  if (id == 10102) {
    // The array is made (zeroed) at the first add with the maximum of that
    // moment; adds compare with what was made, so a maximum raised later
    // cannot run past it.
    if (s->l_NbSparks < s->l_MaxSparks) {
      if (!s->dst_Sparks) {
        s->dst_Sparks = static_cast<GFX_tdst_Spark*>(AllocSlots(s->l_MaxSparks, sizeof(GFX_tdst_Spark)));
        s->l_NbAllocated = s->l_MaxSparks;
      }
      if (s->l_NbSparks < s->l_NbAllocated) s->l_NbSparks += 1;
    }
    if (GFX_tdst_Spark* last = Last(s)) last->f_Age = 0.0f;
    return;
  }
  if (id == 10103) {
    if (GFX_tdst_Spark* last = Last(s)) std::memcpy(reinterpret_cast<u8*>(last) + offset, &value, 4);
  }
}

i32 GFX_SparksDraw(GFX_tdst_Sparks* s) {
  const i32 n = s->l_NbSparks;
  if (n <= 0 || !s->dst_Sparks) return 1;
  GFX_PrepareSharedGeometry1(3 * static_cast<u32>(n), 3, static_cast<u32>(n), 1);
  GRO_tdst_Element* element = gfx_screen::ElementOf(0);
  element->l_MaterialId = 0;
  gfx_screen::SetUV(0, 0.0f, 0.0f);
  gfx_screen::SetUV(1, 1.0f, 0.0f);
  gfx_screen::SetUV(2, 1.0f, 1.0f);
  MATH_tdst_Vector* points = Points();
  u32* colors = Colors();
  const float dt = ENG_gf_FrameTime;
  u32 k = 0;
  for (i32 i = 0; i < s->l_NbSparks; ++k) {
    GFX_tdst_Spark& p = s->dst_Sparks[i];
    // A life of 0 would divide 0 by 0: such a spark shows its birth colour
    // and start size in the one frame it lives.
    const float f = p.f_Life != 0.0f ? p.f_Age / p.f_Life : 0.0f;
    const u32 c = COLOR_Blend(p.ul_Color, 0, f);
    MATH_AddScaleVector(&p.st_Pos, &p.st_Pos, &p.st_Speed, dt);
    const float size = p.f_SizeStart + (p.f_SizeEnd - p.f_SizeStart) * f;
    // Without a velocity there is no direction: the points sit at the
    // spark's position.
    MATH_tdst_Vector D{0.0f, 0.0f, 0.0f};
    const float norm = MATH_NormVector(&p.st_Speed);
    if (norm > 0.0f) MATH_ScaleVector(&D, &p.st_Speed, -size / norm);
    if (!MATH_IsFiniteVector(&D)) D = {0.0f, 0.0f, 0.0f};
    const MATH_tdst_Vector W{D.y * p.f_Width, -D.x * p.f_Width, 0.0f};
    MATH_tdst_Vector* pt = points + 3 * k;
    pt[0] = {p.st_Pos.x - D.x / 2 + W.x, p.st_Pos.y - D.y / 2 + W.y, p.st_Pos.z - D.z / 2 + W.z};
    pt[1] = {pt[0].x + D.x, pt[0].y + D.y, pt[0].z + D.z};
    pt[2] = {pt[1].x - W.x, pt[1].y - W.y, pt[1].z - W.z};
    colors[3 * k] = colors[3 * k + 1] = colors[3 * k + 2] = c;
    const auto b = static_cast<u16>(3 * k);
    gfx_screen::SetTriangle(element, k, b, static_cast<u16>(b + 1), static_cast<u16>(b + 2), 0, 1, 2);
    p.f_Age += dt;
    if (p.f_Age > p.f_Life) {
      s->l_NbSparks -= 1;
      if (i != s->l_NbSparks) s->dst_Sparks[i] = s->dst_Sparks[s->l_NbSparks];
    } else {
      ++i;
    }
  }
  DrawShared(0, kDF_Set);
  return 1;
}
