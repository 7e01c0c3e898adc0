// The occlusion samples of glows and sun rays: a screen point is visible
// when it lies on the viewport's part of the screen and the scene depth
// that the display driver reads there (depth request) is not nearer than
// the tested point.
#pragma once
#include "base/math/math.h"
#include "platform/types.h"

struct GDI_tdst_DisplayData;

// The scene depth written by the display driver's depth request; a driver
// that does not answer it leaves it as it was (0.0 from the start), so every
// sample in front of the camera then counts as occluded.
extern float GFX_gf_SceneDepth;

namespace gfx_occlusion {

// The viewport's part of the screen, bounds included.
struct Rect {
  float x0, x1, y0, y1;
};
Rect ScreenRect(const GDI_tdst_DisplayData* dd);
// A sample at a screen point (pixels) for a point at view depth z: inside
// the rectangle, and z not beyond the scene depth read there.
bool Visible(GDI_tdst_DisplayData* dd, const Rect& r, const MATH_tdst_Vector& screen, float z);

}  // namespace gfx_occlusion
