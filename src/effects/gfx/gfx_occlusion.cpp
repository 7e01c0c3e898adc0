// Occlusion samples through the display driver's depth request.
#include "effects/gfx/gfx_occlusion.h"

#include "gfx/gdi/gdi.h"

// Tests whether a screen point is hidden: ScreenRect clips the camera's viewport to the display,
// and Visible checks a point against that rectangle, then has the driver read a depth. The answer
// comes back through this shared global, not as a return value.
float GFX_gf_SceneDepth = 0.0f;

namespace gfx_occlusion {

Rect ScreenRect(const GDI_tdst_DisplayData* dd) {
  const CAM_tdst_Camera& c = dd->st_Camera;
  const i32 x0 = c.l_ViewportX > 0 ? c.l_ViewportX : 0;
  const i32 y0 = c.l_ViewportY > 0 ? c.l_ViewportY : 0;
  i32 x1 = c.l_ViewportX + static_cast<i32>(c.f_ViewportWidth);
  i32 y1 = c.l_ViewportY + static_cast<i32>(c.f_ViewportHeight);
  if (x1 > dd->l_Width) x1 = dd->l_Width;
  if (y1 > dd->l_Height) y1 = dd->l_Height;
  return {static_cast<float>(x0), static_cast<float>(x1), static_cast<float>(y0), static_cast<float>(y1)};
}

bool Visible(GDI_tdst_DisplayData* dd, const Rect& r, const MATH_tdst_Vector& screen, float z) {
  // Written as a negated test so that a NaN coordinate also fails; a point outside costs no depth
  // request.
  if (!(screen.x >= r.x0 && screen.x <= r.x1 && screen.y >= r.y0 && screen.y <= r.y1)) return false;
  if (dd->st_Driver.Request) dd->st_Driver.Request(GDI_Cul_Request_ReadDepth, reinterpret_cast<uintptr_t>(&screen));
  return z <= GFX_gf_SceneDepth;
}

}  // namespace gfx_occlusion
