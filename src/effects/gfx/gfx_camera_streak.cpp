// Effect type 8, the camera streak: a band from a world point to where that
// point was seen, relative to the camera, the frame before; it smears as the
// camera moves or turns, for a set life.
#include <bit>
#include <cstddef>

#include "base/clock/engine_clock.h"
#include "base/memory/allocator.h"
#include "effects/gfx/gfx_overlays.h"
#include "effects/gfx/gfx_particles.h"
#include "effects/gfx/gfx_types.h"
#include "gfx/cam/camera.h"
#include "gfx/gdi/gdi.h"

using namespace gfx_particles;

namespace {

constexpr u16 Of(size_t offset) { return static_cast<u16>(offset); }
constexpr GFX_tdst_ParamEntry F(size_t offset) { return {GFX_C_Field_Float, Of(offset)}; }

}  // namespace

const GFX_tdst_ParamEntry GFX_gast_CameraStreakFloats[5] = {
    F(offsetof(GFX_tdst_CameraStreak, st_Pos.x)), F(offsetof(GFX_tdst_CameraStreak, st_Pos.y)),
    F(offsetof(GFX_tdst_CameraStreak, st_Pos.z)), F(offsetof(GFX_tdst_CameraStreak, f_Life)),
    F(offsetof(GFX_tdst_CameraStreak, f_Width))};
const GFX_tdst_ParamEntry GFX_gast_CameraStreakInts[1] = {
    {GFX_C_Field_Long, Of(offsetof(GFX_tdst_CameraStreak, ul_Color))}};
const GFX_tdst_ParamEntry GFX_gast_CameraStreakVectors[1] = {
    {GFX_C_Field_Vector, Of(offsetof(GFX_tdst_CameraStreak, st_Pos))}};

void* GFX_CameraStreakCreate() {
  auto* s = static_cast<GFX_tdst_CameraStreak*>(MEM_AllocZeroed(sizeof(GFX_tdst_CameraStreak)));
  s->f_Life = 1.0f;
  s->f_Width = 1.0f;
  s->ul_Color = 0xFFFFFFFFu;
  s->st_PrevView.x = std::bit_cast<float>(GFX_Cul_NoPrevView);
  return s;
}

i32 GFX_CameraStreakDraw(void* data) {
  auto* s = static_cast<GFX_tdst_CameraStreak*>(data);
  s->f_Life -= ENG_gf_FrameTime;
  if (s->f_Life < 0.0f) return 0;
  GDI_tdst_DisplayData* dd = GDI_gpst_CurrentDisplayData;
  if (!dd) return 1;
  const CAM_tdst_Camera& cam = dd->st_Camera;
  if (std::bit_cast<u32>(s->st_PrevView.x) == GFX_Cul_NoPrevView) {
    MATH_TransformVertex(&s->st_PrevView, &cam.st_InverseMatrix, &s->st_Pos);
    return 1;
  }
  if (s->st_PrevView.z < 0.0f) return 0;
  MATH_tdst_Vector Q;
  MATH_TransformVertex(&Q, &cam.st_Matrix, &s->st_PrevView);
  const MATH_tdst_Vector D = Sub(s->st_Pos, Q);
  MATH_TransformVertex(&s->st_PrevView, &cam.st_InverseMatrix, &s->st_Pos);

  const MATH_tdst_Vector V = Sub(s->st_Pos, cam.st_Matrix.T);
  MATH_tdst_Vector N = Cross(D, V);
  // A point still against the camera, or a streak seen end-on, has no side
  // direction: nothing to draw this frame.
  if (SqrNorm(N) == 0.0f) return 1;
  MATH_NormalizeEqualVector(&N);
  N = Scale(N, s->f_Width * 0.5f);
  if (!MATH_IsFiniteVector(&N)) return 1;

  PrepareQuads(1, 0);
  MATH_tdst_Vector* p = Points();
  p[0] = Add(s->st_Pos, N);
  p[1] = Add(Q, N);
  p[2] = Sub(Q, N);
  p[3] = Sub(s->st_Pos, N);
  u32* c = Colors();
  c[0] = c[1] = c[2] = c[3] = s->ul_Color;
  StripQuad(Element(), 0);
  DrawShared(kDF_Cleared, kDF_Set);
  return 1;
}
