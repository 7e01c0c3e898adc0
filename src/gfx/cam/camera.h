// The camera of a display context, its view settings and the matrix stack
// that object renderers push their matrices on.
#pragma once
#include <cstddef>

#include "base/math/math.h"
#include "platform/types.h"

// How the viewport is fitted into the window.
struct GDI_tdst_ViewSettings {
  u32 ul_Flags;  // bit 0: refit on the other axis when too big, bit 1: when too small, bit 2: fit by height
  float f_Ratio;
  float f_Aspect;     // height / width used when the aspect index is outside 1-6
  i32 l_AspectIndex;  // 1-6 into the aspect table
};
static_assert(sizeof(GDI_tdst_ViewSettings) == 16);

constexpr u32 GDI_Cul_VS_FitOtherWhenBigger = 0x1;
constexpr u32 GDI_Cul_VS_FitOtherWhenSmaller = 0x2;
constexpr u32 GDI_Cul_VS_FitHeight = 0x4;

// Height over width of the screen formats, by aspect index (entry 0 unused).
extern const float GDI_gaf_AspectTable[7];

constexpr u32 CAM_Cul_Flags_Perspective = 0x1;

struct CAM_tdst_Camera {
  u32 ul_Flags;
  float f_NearPlane;
  float f_FarPlane;
  float f_FieldOfVision;  // radians, both axes
  float f_Zoom;
  float f_FocalX, f_FocalY;    // projection scale in pixels
  float f_CenterX, f_CenterY;  // screen centre in pixels
  float f_ViewportWidth, f_ViewportHeight;
  float f_ViewportLeft, f_ViewportTop;      // fractions of the window
  float f_ViewportScaleX, f_ViewportScaleY;  // fractions of the window; 0 = not set yet
  i32 l_ViewportX, l_ViewportY;             // viewport origin in pixels, written by the driver
  float f_IsoFactor;  // orthographic half height in world units
  float f_IsoZoom;
  MATH_tdst_Vector ast_Planes[4];  // top, bottom, left, right side-plane normals in camera space
  u8 auc_Unused[12];
  MATH_tdst_Matrix st_Matrix;         // camera to world
  MATH_tdst_Matrix st_InverseMatrix;  // world to camera (the view matrix)
  MATH_tdst_Matrix st_Third;
};
static_assert(offsetof(CAM_tdst_Camera, f_IsoFactor) == 68);
static_assert(offsetof(CAM_tdst_Camera, ast_Planes) == 76);
static_assert(offsetof(CAM_tdst_Camera, st_Matrix) == 136);
static_assert(sizeof(CAM_tdst_Camera) == 340);

void CAM_Init(CAM_tdst_Camera* camera);
void CAM_ComputeProjection(const GDI_tdst_ViewSettings* settings, CAM_tdst_Camera* camera, i32 width, i32 height);
void CAM_ComputeViewMatrix(CAM_tdst_Camera* camera);
void CAM_ComputeFrustumPlanes(CAM_tdst_Camera* camera);
void CAM_SetObjectMatrix(CAM_tdst_Camera* camera, const MATH_tdst_Matrix* objectMatrix);
// Screen point {x, y, depth} to world, to camera space, and viewport point to camera space.
void CAM_ScreenToWorld(const CAM_tdst_Camera* camera, MATH_tdst_Vector* out, const MATH_tdst_Vector* screen);
void CAM_ScreenToCamera(const CAM_tdst_Camera* camera, MATH_tdst_Vector* out, const MATH_tdst_Vector* screen);
void CAM_ViewportToCamera(const CAM_tdst_Camera* camera, MATH_tdst_Vector* out, const MATH_tdst_Vector* point);
// Points to screen x, y in pixels (y grows downwards, with the camera-space
// y that points down the view: the inverse of CAM_ScreenToWorld) and, in z, the fast
// reciprocal of the view depth. World points go through the given matrix
// (the display's current one, the view matrix while effects draw); with a
// perspective camera a world point on or behind the camera plane gives
// x = y = 2^31 and keeps its view depth in z. View-space points are taken
// as they are, without that test; the pointer past the last output.
void CAM_ProjectPoints(MATH_tdst_Vector* out, const MATH_tdst_Vector* in, i32 count, const CAM_tdst_Camera* camera,
                       const MATH_tdst_Matrix* current);
MATH_tdst_Vector* CAM_ProjectViewPoints(MATH_tdst_Vector* out, const MATH_tdst_Vector* in, i32 count,
                                        const CAM_tdst_Camera* camera);

// ---------------------------------------------------------------------------
// Matrix stack: entry 0 is the base (the view matrix while a frame is drawn),
// each push multiplies onto the current top.

constexpr u16 GDI_Cul_MatrixStackSize = 16;

struct GDI_tdst_MatrixStack {
  MATH_tdst_Matrix dst_Matrix[GDI_Cul_MatrixStackSize];
  MATH_tdst_Matrix* pst_Top;
  u16 uw_Capacity;
  u16 uw_Depth;
  u16 uw_SavedDepth;
};

i32 GDI_CreateMatrixStack(GDI_tdst_MatrixStack* stack);
void GDI_InitMatrixStack(GDI_tdst_MatrixStack* stack, const MATH_tdst_Matrix* base);
// New depth, or 0 when the stack is full.
i32 GDI_PushMatrix(GDI_tdst_MatrixStack* stack, const MATH_tdst_Matrix* matrix);
// Depth before the drop, 0 when the stack is at its base.
i32 GDI_DropMatrix(GDI_tdst_MatrixStack* stack);
void GDI_SaveMatrixDepth(GDI_tdst_MatrixStack* stack);
void GDI_RestoreMatrixDepth(GDI_tdst_MatrixStack* stack);
void GDI_ReleaseMatrixStack(GDI_tdst_MatrixStack* stack);
