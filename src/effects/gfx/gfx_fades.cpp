// Effect types 11 and 25, the full-screen fades: one rectangle over the
// whole screen through the driver, its colour blended through five phases
// (11) or its alpha ramped up, held and ramped down (25). Also the viewport
// and screen-point helpers of the screen overlays.
#include <cstddef>

#include "base/clock/engine_clock.h"
#include "base/memory/allocator.h"
#include "effects/gfx/gfx_overlays.h"
#include "effects/gfx/gfx_screen_set.h"
#include "effects/gfx/gfx_types.h"
#include "gfx/cam/camera.h"
#include "gfx/color/color.h"
#include "gfx/gdi/gdi.h"

namespace {

// Both fades work the same way: the draw routine derives a colour from the time so far, hands it
// to the driver as one rectangle, then adds the frame time, so the first frame shows time 0. It
// returns 0 once the time is past the last phase. The overlay helpers at the end read the current
// display's camera.
constexpr u16 Of(size_t offset) { return static_cast<u16>(offset); }
constexpr GFX_tdst_ParamEntry F(size_t offset) { return {GFX_C_Field_Float, Of(offset)}; }
constexpr GFX_tdst_ParamEntry L(size_t offset) { return {GFX_C_Field_Long, Of(offset)}; }

void FullScreen(u32 color, u32 blendMode) {
  GDI_tdst_DisplayData* dd = GDI_gpst_CurrentDisplayData;
  if (dd && dd->st_Driver.DrawRectangle) dd->st_Driver.DrawRectangle(0.0f, 0.0f, 1.0f, 1.0f, color, blendMode);
}

}  // namespace

// EntryOf picks an entry by id minus first id, so the order here decides which id reaches which
// field.
const GFX_tdst_ParamEntry GFX_gast_ColorFadeFloats[6] = {
    F(offsetof(GFX_tdst_ColorFade, af_Phase[0])), F(offsetof(GFX_tdst_ColorFade, af_Phase[1])),
    F(offsetof(GFX_tdst_ColorFade, af_Phase[2])), F(offsetof(GFX_tdst_ColorFade, af_Phase[3])),
    F(offsetof(GFX_tdst_ColorFade, af_Phase[4])), F(offsetof(GFX_tdst_ColorFade, f_Data))};
const GFX_tdst_ParamEntry GFX_gast_ColorFadeInts[2] = {L(offsetof(GFX_tdst_ColorFade, ul_ColorA)),
                                                       L(offsetof(GFX_tdst_ColorFade, ul_ColorB))};
const GFX_tdst_ParamEntry GFX_gast_AlphaFadeFloats[3] = {F(offsetof(GFX_tdst_AlphaFade, f_FadeIn)),
                                                         F(offsetof(GFX_tdst_AlphaFade, f_Hold)),
                                                         F(offsetof(GFX_tdst_AlphaFade, f_FadeOut))};
const GFX_tdst_ParamEntry GFX_gast_AlphaFadeInts[1] = {L(offsetof(GFX_tdst_AlphaFade, ul_Color))};

void* GFX_ColorFadeCreate() {
  auto* f = static_cast<GFX_tdst_ColorFade*>(MEM_AllocZeroed(sizeof(GFX_tdst_ColorFade)));
  f->f_Data = 0.055f;
  return f;
}

i32 GFX_ColorFadeDraw(void* data) {
  auto* f = static_cast<GFX_tdst_ColorFade*>(data);
  float v;
  if (!gfx_overlay::PhaseEnvelope(f->af_Phase, 5, f->f_Time, &v)) return 0;
  const u32 color = COLOR_Blend(f->ul_ColorA, f->ul_ColorB, v);
  f->f_Time += ENG_gf_FrameTime;
  FullScreen(color, 0);
  return 1;
}

void* GFX_AlphaFadeCreate() { return MEM_AllocZeroed(sizeof(GFX_tdst_AlphaFade)); }

i32 GFX_AlphaFadeDraw(void* data) {
  auto* f = static_cast<GFX_tdst_AlphaFade*>(data);
  const float t = f->f_Time, a = f->f_FadeIn, h = f->f_Hold, o = f->f_FadeOut;
  u32 alpha;
  // With lengths 1, 2 and 1, times 0.5 and 3.5 both give 127.5 before truncation. The comparisons
  // pass over a ramp of length 0, so neither division meets a zero.
  if (t < a) alpha = static_cast<u32>(GFX_Truncate(t / a * 255.0f));
  else if (t <= a + h) alpha = 255;
  else if (t < a + h + o) alpha = static_cast<u32>(GFX_Truncate((1.0f - (t - a - h) / o) * 255.0f));
  else return 0;
  // The computed alpha replaces the top byte of the stored colour, so an alpha set through the
  // parameter has no effect.
  f->ul_Color = (f->ul_Color & 0x00FFFFFFu) | (alpha << 24);
  FullScreen(f->ul_Color, 1);
  f->f_Time += ENG_gf_FrameTime;
  return 1;
}

namespace gfx_overlay {

bool PhaseEnvelope(const float* phases, i32 count, float t, float* v) {
  i32 i = 0;
  // For phases 1, 2, 1, 2, 1 and t 2, phase 0 takes 1 away and the remaining 1 lies in phase 1, so
  // v is 0.5. The comparison is strict, so the time left after a phase is above 0; a following
  // phase of length 0 is passed over and never becomes a divisor.
  while (t > phases[i]) {
    t -= phases[i];
    // Past the last phase v is left unwritten.
    if (++i == count) return false;
  }
  *v = 0.0f;
  if (i == 1) *v = t / phases[1];
  else if (i == 2) *v = 1.0f;
  else if (i == 3) *v = 1.0f - t / phases[3];
  return true;
}

bool CurrentViewport(Viewport* v) {
  GDI_tdst_DisplayData* dd = GDI_gpst_CurrentDisplayData;
  if (!dd) return false;
  const CAM_tdst_Camera& c = dd->st_Camera;
  v->L = static_cast<float>(c.l_ViewportX);
  v->T = static_cast<float>(c.l_ViewportY);
  v->W = c.f_ViewportWidth;
  v->H = c.f_ViewportHeight;
  return true;
}

// Needs a current display; CurrentViewport returns true only when there is one.
MATH_tdst_Vector ScreenPoint(float x, float y, float z) {
  const MATH_tdst_Vector screen{x, y, z};
  MATH_tdst_Vector world{0.0f, 0.0f, 0.0f};
  CAM_ScreenToWorld(&GDI_gpst_CurrentDisplayData->st_Camera, &world, &screen);
  return world;
}

}  // namespace gfx_overlay
