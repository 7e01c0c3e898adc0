// A perspective camera of the fuzz harnesses' displays that sees a point:
// 20 units behind it along -y and 2 above, looking along +y, over a
// 640 x 480 viewport.
#pragma once
#include "base/math/math.h"
#include "gfx/cam/camera.h"

namespace fuzzcam {

inline void LookAt(CAM_tdst_Camera* c, const MATH_tdst_Vector& target) {
  CAM_Init(c);
  c->f_ViewportWidth = 640.0f;
  c->f_ViewportHeight = 480.0f;
  c->f_FocalX = c->f_FocalY = 320.0f;
  c->f_CenterX = 320.0f;
  c->f_CenterY = 240.0f;
  c->st_Matrix.T = MATH_tdst_Vector{target.x, target.y - 20.0f, target.z + 2.0f};
  CAM_ComputeViewMatrix(c);
  CAM_ComputeFrustumPlanes(c);
}

}  // namespace fuzzcam
