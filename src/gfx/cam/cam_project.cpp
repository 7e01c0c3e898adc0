// Screen projection of point arrays with a display's camera: world points
// through the current matrix, or points already in view space. The
// occlusion samples of glows and sun rays use them.
#include "gfx/cam/camera.h"

namespace {

// Where a point on or behind the camera plane lands on screen.
//
// Camera space has y pointing down the view (the camera object's -z, see
// CAM_SetObjectMatrix), and pixel rows count from the top, as the renderer's
// projection draws them and as CAM_ScreenToWorld reads them back: a point
// lower in the view gets a larger row.
constexpr float kBehind = 2147483648.0f;

void ProjectOne(MATH_tdst_Vector* out, const MATH_tdst_Vector& v, const CAM_tdst_Camera* camera) {
  const float r = MATH_FastReciprocal(v.z);
  out->z = r;
  if (camera->ul_Flags & CAM_Cul_Flags_Perspective) {
    out->x = camera->f_FocalX * v.x * r + camera->f_CenterX;
    out->y = camera->f_CenterY + r * camera->f_FocalY * v.y;
  } else {
    out->x = camera->f_FocalX * v.x + camera->f_CenterX;
    out->y = camera->f_CenterY + camera->f_FocalY * v.y;
  }
}

}  // namespace

void CAM_ProjectPoints(MATH_tdst_Vector* out, const MATH_tdst_Vector* in, i32 count, const CAM_tdst_Camera* camera,
                       const MATH_tdst_Matrix* current) {
  for (i32 i = 0; i < count; ++i) {
    MATH_tdst_Vector v;
    MATH_TransformVertex(&v, current, &in[i]);
    if ((camera->ul_Flags & CAM_Cul_Flags_Perspective) && v.z <= 0.0f) {
      out[i] = {kBehind, kBehind, v.z};
      continue;
    }
    ProjectOne(&out[i], v, camera);
  }
}

MATH_tdst_Vector* CAM_ProjectViewPoints(MATH_tdst_Vector* out, const MATH_tdst_Vector* in, i32 count,
                                        const CAM_tdst_Camera* camera) {
  for (i32 i = 0; i < count; ++i) ProjectOne(out++, in[i], camera);
  return out;
}
