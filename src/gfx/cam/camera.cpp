// Camera projection, view matrix, screen conversions and the matrix stack.
#include "gfx/cam/camera.h"

#include <cmath>

// Derives pixel focal lengths and a screen centre from a camera's field of vision and the window
// size, and uses them to turn screen points back into camera or world space. The conversions
// divide by those focal lengths, so CAM_ComputeProjection has to run first, and again after a
// change of zoom, field or window. Setting the camera from an object changes only the
// camera-to-world matrix; CAM_ComputeViewMatrix must follow to refresh the inverse. The matrix
// stack is separate: its top pointer and depth move together over a fixed array.
const float GDI_gaf_AspectTable[7] = {1.0f, 1.0f, 0.75f, 0.5625f, 0.875f, 0.81f, 0.7f};

void CAM_Init(CAM_tdst_Camera* camera) {
  camera->ul_Flags = CAM_Cul_Flags_Perspective;
  camera->f_NearPlane = 1.0f;
  camera->f_FarPlane = 500000.0f;
  // A 90 degree field: the half angle's tangent is 1, so the focal length equals half the viewport
  // in pixels.
  camera->f_FieldOfVision = 1.5707964f;
  camera->f_Zoom = 1.0f;
  camera->f_FocalX = camera->f_FocalY = 1.0f;
  camera->f_IsoFactor = 10.0f;
  camera->f_IsoZoom = 1.0f;

  MATH_tdst_Matrix* m = &camera->st_Matrix;
  MATH_CopyMatrix(m, &MATH_gst_IdentityMatrix);
  MATH_InitVector(&m->I, 1.0f, 0.0f, 0.0f);
  MATH_InitVector(&m->J, 0.0f, 0.0f, -1.0f);
  MATH_InitVector(&m->K, 0.0f, 1.0f, 0.0f);
  // With the rows above, depth runs along world +Y and camera y along world -Z: the start is 20
  // units back and 2 up, looking along +Y.
  MATH_InitVector(&m->T, 0.0f, -20.0f, 2.0f);
  m->lType = MATH_Ci_Translation | MATH_Ci_Rotation;
  // Only a starting value, not the inverse of the matrix above; CAM_ComputeViewMatrix writes that.
  MATH_CopyMatrix(&camera->st_InverseMatrix, &MATH_gst_IdentityMatrix);
  MATH_CopyMatrix(&camera->st_Third, &MATH_gst_IdentityMatrix);
  CAM_ComputeFrustumPlanes(camera);
}

void CAM_ComputeProjection(const GDI_tdst_ViewSettings* settings, CAM_tdst_Camera* camera, i32 width, i32 height) {
  const bool perspective = (camera->ul_Flags & CAM_Cul_Flags_Perspective) != 0;
  float aspect = 1.0f;
  // An orthographic camera keeps aspect 1, whatever the settings say.
  if (perspective) {
    i32 index = settings->l_AspectIndex;
    aspect = (index >= 1 && index <= 6) ? GDI_gaf_AspectTable[index] : settings->f_Aspect;
  }
  const float k = settings->f_Ratio * camera->f_Zoom * aspect;
  const u32 flags = settings->ul_Flags;
  const bool fitBigger = (flags & GDI_Cul_VS_FitOtherWhenBigger) != 0;
  const bool fitSmaller = (flags & GDI_Cul_VS_FitOtherWhenSmaller) != 0;
  const bool byHeight = (flags & GDI_Cul_VS_FitHeight) != 0;

  i32 sw, sh;
  // Fits by width first, then by height if the flags ask for it. With k = 0.5625 a 640 x 480
  // window gives 640 x 360; with the "smaller" flag, 360 < 480 switches to 853 x 480, wider than
  // the window.
  if (!byHeight) {
    sw = width;
    sh = static_cast<i32>(static_cast<float>(width) * k);
    if ((fitBigger && sh > height) || (fitSmaller && sh < height)) {
      sw = static_cast<i32>(static_cast<float>(height) / k);
      sh = height;
    }
  } else {
    sw = static_cast<i32>(static_cast<float>(height) / k);
    sh = height;
    if ((fitBigger && sw > width) || (fitSmaller && sw < width)) {
      sw = width;
      sh = static_cast<i32>(static_cast<float>(width) * k);
    }
  }

  // Halved as integers, so the stored viewport is even: 853 at scale 1 gives 426 and a width of
  // 852.
  const i32 hx = static_cast<i32>(static_cast<float>(sw) * camera->f_ViewportScaleX) / 2;
  const i32 hy = static_cast<i32>(static_cast<float>(sh) * camera->f_ViewportScaleY) / 2;
  if (fitBigger || fitSmaller) {
    camera->f_ViewportWidth = static_cast<float>(2 * hx);
    camera->f_ViewportHeight = static_cast<float>(2 * hy);
  } else {
    camera->f_ViewportWidth = static_cast<float>(width);
    camera->f_ViewportHeight = static_cast<float>(height);
  }

  const float fx = static_cast<float>(hx);
  const float fy = static_cast<float>(hy);
  // Half the visible extent: per unit of depth in perspective, in world units otherwise.
  const float s = perspective ? std::tan(camera->f_FieldOfVision * 0.5f) : camera->f_IsoZoom * camera->f_IsoFactor;
  // Dividing by the aspect cancels the one inside k. At 640 x 480, aspect 0.75 and a 90 degree
  // field, both focal lengths come to 320 (240 / 0.75 vertically), so pixels stay square.
  if (!byHeight) {
    camera->f_FocalX = fx / s;
    camera->f_FocalY = fy / (s * aspect);
  } else {
    camera->f_FocalX = fx * aspect / s;
    camera->f_FocalY = fy / s;
  }
  camera->f_CenterX = static_cast<float>(width / 2);
  camera->f_CenterY = static_cast<float>(height / 2);
}

void CAM_ComputeViewMatrix(CAM_tdst_Camera* camera) {
  const MATH_tdst_Matrix* m = &camera->st_Matrix;
  MATH_tdst_Matrix* inv = &camera->st_InverseMatrix;
  // The transpose is the inverse only while the axes are unit length and perpendicular. It has to
  // come before the translation, which reads the new rows. For the CAM_Init pose the translation
  // becomes (0, 2, 20): the world origin lies 20 deep and 2 down the view.
  MATH_Transpose33(inv, m);
  MATH_tdst_Vector p;
  MATH_NegVector(&p, &m->T);
  // The negated position turned by the transposed 3x3.
  inv->T.x = p.x * inv->I.x + p.y * inv->J.x + p.z * inv->K.x;
  inv->T.y = p.x * inv->I.y + p.y * inv->J.y + p.z * inv->K.y;
  inv->T.z = p.x * inv->I.z + p.y * inv->J.z + p.z * inv->K.z;
  inv->Sx = inv->Sy = inv->Sz = 0.0f;
  inv->w = 1.0f;
  inv->lType = MATH_Ci_Translation | MATH_Ci_Rotation;
}

// The normals point inwards: a point inside has a non-negative dot product with all four. Plane 0
// reaches zero at y = -z * tan(a), the upper edge, as y grows downwards. Call again after changing
// the field of vision or the perspective flag.
void CAM_ComputeFrustumPlanes(CAM_tdst_Camera* camera) {
  MATH_tdst_Vector* planes = camera->ast_Planes;  // top, bottom, left, right
  if (camera->ul_Flags & CAM_Cul_Flags_Perspective) {
    const float a = camera->f_FieldOfVision * 0.5f;
    const float c = MATH_FastCos(a);
    const float s = MATH_FastSin(a);
    MATH_InitVector(&planes[0], 0.0f, c, s);
    MATH_InitVector(&planes[1], 0.0f, -c, s);
    MATH_InitVector(&planes[2], -c, 0.0f, s);
    MATH_InitVector(&planes[3], c, 0.0f, s);
  } else {
    // Parallel sides have no depth component; these give directions only, and the distance of each
    // side is not stored here.
    MATH_InitVector(&planes[0], 0.0f, 1.0f, 0.0f);
    MATH_InitVector(&planes[1], 0.0f, -1.0f, 0.0f);
    MATH_InitVector(&planes[2], -1.0f, 0.0f, 0.0f);
    MATH_InitVector(&planes[3], 1.0f, 0.0f, 0.0f);
  }
}

void CAM_SetObjectMatrix(CAM_tdst_Camera* camera, const MATH_tdst_Matrix* objectMatrix) {
  MATH_tdst_Matrix* m = &camera->st_Matrix;
  m->T = objectMatrix->T;
  m->Sx = m->Sy = m->Sz = 0.0f;
  m->w = 1.0f;
  // Camera axes: X looks along the object's -X, Y along its -Z, Z along its -Y.
  MATH_NegVector(&m->I, &objectMatrix->I);
  MATH_NegVector(&m->J, &objectMatrix->K);
  MATH_NegVector(&m->K, &objectMatrix->J);
  MATH_UpdateMatrixType(m);
}

namespace {

// Undoes the projection: x = (screen x - centre) * depth / focal. With centre 240, focal 320 and
// depth 10, row 304 gives y = 2, or -2 when flipped. Orthographic x and y do not depend on depth.
void ScreenToCameraSpace(const CAM_tdst_Camera* camera, MATH_tdst_Vector* out, float x, float y, float depth,
                         bool flipY) {
  const float dy = flipY ? camera->f_CenterY - y : y - camera->f_CenterY;
  const float dx = x - camera->f_CenterX;
  if (camera->ul_Flags & CAM_Cul_Flags_Perspective) {
    out->x = dx * depth / camera->f_FocalX;
    out->y = dy * depth / camera->f_FocalY;
  } else {
    out->x = dx / camera->f_FocalX;
    out->y = dy / camera->f_FocalY;
  }
  out->z = depth;
}

}  // namespace

// The depth in screen->z is the view depth itself, not the reciprocal that CAM_ProjectPoints
// writes. Y stays unflipped because st_Matrix expects it pointing down the view.
void CAM_ScreenToWorld(const CAM_tdst_Camera* camera, MATH_tdst_Vector* out, const MATH_tdst_Vector* screen) {
  MATH_tdst_Vector c;
  ScreenToCameraSpace(camera, &c, screen->x, screen->y, screen->z, false);
  MATH_TransformVertex(out, &camera->st_Matrix, &c);
}

// The result has y pointing up, so it must not be passed through st_Matrix as it is.
void CAM_ScreenToCamera(const CAM_tdst_Camera* camera, MATH_tdst_Vector* out, const MATH_tdst_Vector* screen) {
  ScreenToCameraSpace(camera, out, screen->x, screen->y, screen->z, true);
}

void CAM_ViewportToCamera(const CAM_tdst_Camera* camera, MATH_tdst_Vector* out, const MATH_tdst_Vector* point) {
  float x = point->x, y = point->y;
  // Only a perspective camera adds the viewport origin; an orthographic one takes the point as
  // window pixels.
  if (camera->ul_Flags & CAM_Cul_Flags_Perspective) {
    x += static_cast<float>(camera->l_ViewportX);
    y += static_cast<float>(camera->l_ViewportY);
  }
  ScreenToCameraSpace(camera, out, x, y, point->z, true);
}

// ---------------------------------------------------------------------------

i32 GDI_CreateMatrixStack(GDI_tdst_MatrixStack* stack) {
  stack->uw_Capacity = GDI_Cul_MatrixStackSize;
  MATH_CopyMatrix(&stack->dst_Matrix[0], &MATH_gst_IdentityMatrix);
  stack->uw_Depth = 0;
  stack->uw_SavedDepth = 0;
  stack->pst_Top = &stack->dst_Matrix[0];
  return GDI_Cul_MatrixStackSize;
}

void GDI_InitMatrixStack(GDI_tdst_MatrixStack* stack, const MATH_tdst_Matrix* base) {
  // Capacity 0 marks a released stack, so GDI_CreateMatrixStack has to run before this takes
  // effect.
  if (!stack || stack->uw_Capacity == 0) return;
  if (base) {
    MATH_CopyMatrix(&stack->dst_Matrix[0], base);
  } else {
    MATH_CopyMatrix(&stack->dst_Matrix[0], &MATH_gst_IdentityMatrix);
  }
  stack->uw_Depth = 0;
  stack->pst_Top = &stack->dst_Matrix[0];
}

// A refused push changes nothing, so the caller must not drop for it. With capacity 16 the deepest
// level is 14.
i32 GDI_PushMatrix(GDI_tdst_MatrixStack* stack, const MATH_tdst_Matrix* matrix) {
  // The last entry is kept free: at most capacity - 2 pushes.
  if (stack->uw_Depth + 2 >= stack->uw_Capacity) return 0;
  MATH_tdst_Matrix* next = stack->pst_Top + 1;
  // The product goes into the next entry and leaves the parent intact, so a drop only has to step
  // back.
  MATH_MulMatrixMatrix(next, matrix, stack->pst_Top);
  next->w = 1.0f;
  stack->pst_Top = next;
  return ++stack->uw_Depth;
}

i32 GDI_DropMatrix(GDI_tdst_MatrixStack* stack) {
  if (stack->uw_Depth == 0) return 0;
  const i32 depth = stack->uw_Depth--;
  stack->pst_Top = &stack->dst_Matrix[stack->uw_Depth];
  return depth;
}

void GDI_SaveMatrixDepth(GDI_tdst_MatrixStack* stack) {
  // Keeps one depth and no matrices: a second save replaces it, and pushes made before the restore
  // overwrite entries from 1 up.
  stack->uw_SavedDepth = stack->uw_Depth;
  stack->uw_Depth = 0;
  stack->pst_Top = &stack->dst_Matrix[0];
}

void GDI_RestoreMatrixDepth(GDI_tdst_MatrixStack* stack) {
  stack->uw_Depth = stack->uw_SavedDepth;
  stack->pst_Top = &stack->dst_Matrix[stack->uw_Depth];
}

// Zero capacity makes later pushes and GDI_InitMatrixStack do nothing.
void GDI_ReleaseMatrixStack(GDI_tdst_MatrixStack* stack) { stack->uw_Capacity = 0; }
