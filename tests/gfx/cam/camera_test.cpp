// Camera: initial values, projection, view matrix, screen conversions; the
// matrix stack and its limit.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "base/math/math.h"
#include "gfx/cam/camera.h"

namespace camera_test {

namespace {

class Camera : public ::testing::Test {
 protected:
  void SetUp() override {
    MATH_InitModule();
    std::memset(static_cast<void*>(&cam_), 0x5A, sizeof(cam_));
    std::memset(static_cast<void*>(&cam_), 0, sizeof(cam_));
    // The record holds only zero bytes here, so a field that CAM_Init leaves alone reads as 0 in
    // every test of this fixture.
    CAM_Init(&cam_);
  }
  CAM_tdst_Camera cam_;
};

// EXPECT_FLOAT_EQ allows four units in the last place, a relative tolerance. An expected 0
// therefore accepts practically nothing but 0 or -0, so use this only where the components come
// out without rounding residue. FrustumPlanes needs EXPECT_NEAR for its perspective planes.
void ExpectVector(const MATH_tdst_Vector& v, float x, float y, float z) {
  EXPECT_FLOAT_EQ(v.x, x);
  EXPECT_FLOAT_EQ(v.y, y);
  EXPECT_FLOAT_EQ(v.z, z);
}

TEST_F(Camera, InitGivesTheInitialValues) {
  EXPECT_EQ(cam_.ul_Flags, 1u);
  EXPECT_EQ(cam_.f_NearPlane, 1.0f);
  EXPECT_EQ(cam_.f_FarPlane, 500000.0f);
  EXPECT_EQ(cam_.f_FieldOfVision, 1.5707964f);
  EXPECT_EQ(cam_.f_Zoom, 1.0f);
  EXPECT_EQ(cam_.f_FocalX, 1.0f);
  EXPECT_EQ(cam_.f_FocalY, 1.0f);
  EXPECT_EQ(cam_.f_IsoFactor, 10.0f);
  EXPECT_EQ(cam_.f_IsoZoom, 1.0f);
  // The viewport scale stays 0 until the caller sets it. Projection then yields half sizes and
  // focal lengths of 0, which is why the projection tests below assign both scales first.
  EXPECT_EQ(cam_.f_ViewportScaleX, 0.0f);
  const MATH_tdst_Matrix& m = cam_.st_Matrix;
  ExpectVector(m.I, 1, 0, 0);
  // The camera's J axis points down in the world and its K axis, the depth, runs along world +y.
  // The expected values of the view matrix and screen tests follow from this placement.
  ExpectVector(m.J, 0, 0, -1);
  ExpectVector(m.K, 0, 1, 0);
  ExpectVector(m.T, 0, -20, 2);
  EXPECT_EQ(m.lType, MATH_Ci_Translation | MATH_Ci_Rotation);
  EXPECT_EQ(m.w, 1.0f);
  // CAM_Init does not invert the placement: the inverse stays a byte-for-byte identity until
  // CAM_ComputeViewMatrix runs.
  EXPECT_EQ(std::memcmp(&cam_.st_InverseMatrix, &MATH_gst_IdentityMatrix, sizeof(MATH_tdst_Matrix)), 0);
  EXPECT_EQ(std::memcmp(&cam_.st_Third, &MATH_gst_IdentityMatrix, sizeof(MATH_tdst_Matrix)), 0);
}

// CAM_Init in SetUp has already computed the perspective planes, so the first half checks them
// without a call of its own.
TEST_F(Camera, FrustumPlanes) {
  // Perspective, a quarter turn: the side planes lean 45 degrees.
  const float r = 0.70710677f;
  const MATH_tdst_Vector* p = cam_.ast_Planes;  // top, bottom, left, right
  EXPECT_NEAR(p[0].x, 0, 1e-6); EXPECT_NEAR(p[0].y, r, 1e-2); EXPECT_NEAR(p[0].z, r, 1e-2);
  EXPECT_NEAR(p[1].x, 0, 1e-6); EXPECT_NEAR(p[1].y, -r, 1e-2); EXPECT_NEAR(p[1].z, r, 1e-2);
  EXPECT_NEAR(p[2].x, -r, 1e-2); EXPECT_NEAR(p[2].y, 0, 1e-6); EXPECT_NEAR(p[2].z, r, 1e-2);
  EXPECT_NEAR(p[3].x, r, 1e-2); EXPECT_NEAR(p[3].y, 0, 1e-6); EXPECT_NEAR(p[3].z, r, 1e-2);
  // Both focal lengths are 1 after CAM_Init, so the vertical and horizontal planes must lean by
  // exactly the same amount, not just within the tolerance above.
  EXPECT_EQ(p[0].y, p[3].x);
  EXPECT_EQ(p[0].z, p[3].z);
  // Without flag 1 the camera is orthographic. The side planes run parallel to the depth axis, so
  // their z becomes 0. The pointer p still looks at the camera's own array and sees the recomputed
  // planes.
  cam_.ul_Flags = 0;
  CAM_ComputeFrustumPlanes(&cam_);
  ExpectVector(p[0], 0, 1, 0);
  ExpectVector(p[1], 0, -1, 0);
  ExpectVector(p[2], -1, 0, 0);
  ExpectVector(p[3], 1, 0, 0);
}

// One row of the projection table. The flags, ratio, aspect and index fill the view settings, and
// scale goes into both viewport scales. hx and hy are whole numbers, already cut to integers, from
// which the focal lengths are derived.
struct ProjectionCase {
  const char* name;
  bool perspective;
  u32 flags;
  float ratio;
  float aspect;
  i32 index;
  float scale;
  i32 width, height;
  // Expected: viewport size, half sizes (hx, hy) and the aspect in use.
  float vpWidth, vpHeight;
  i32 hx, hy;
  float usedAspect;
  bool byHeight;
};

// With flag 1 the height follows from the width and is refitted if it exceeds the window: 1000 x
// 0.6 = 600 is over 500, so the width becomes 500 / 0.6 = 833.3, its half is cut to 416 and the
// viewport is 832 wide. Flag 2 refits in the other direction: 800 x 0.5625 = 450 is under 600, so
// the width grows to 1066, past the window. Flag 4 starts from the height instead: 600 / 0.75 =
// 800. The ratio multiplies the aspect for the fit only, so 2.0 x 0.75 gives a width of 400 while
// the aspect in use stays 0.75.
const ProjectionCase kProjectionCases[] = {
    {"default whole window", true, 0, 1.0f, 1.0f, 2, 1.0f, 800, 600, 800, 600, 400, 300, 0.75f, false},
    {"unset scales", true, 0, 1.0f, 1.0f, 2, 0.0f, 800, 600, 800, 600, 0, 0, 0.75f, false},
    {"index 0 uses own aspect", true, 1, 1.0f, 0.6f, 0, 1.0f, 1000, 500, 832, 500, 416, 250, 0.6f, false},
    {"index 7 uses own aspect", true, 1, 1.0f, 0.6f, 7, 1.0f, 1000, 500, 832, 500, 416, 250, 0.6f, false},
    {"exact fit keeps width", true, 3, 1.0f, 1.0f, 3, 1.0f, 1280, 720, 1280, 720, 640, 360, 0.5625f, false},
    {"too tall refits on height", true, 1, 2.0f, 1.0f, 2, 1.0f, 800, 600, 400, 600, 200, 300, 0.75f, false},
    {"too short refits", true, 2, 1.0f, 1.0f, 3, 1.0f, 800, 600, 1066, 600, 533, 300, 0.5625f, false},
    {"half viewport", true, 1, 1.0f, 1.0f, 2, 0.5f, 800, 600, 400, 300, 200, 150, 0.75f, false},
    {"by height, too narrow refits", true, 6, 1.0f, 1.0f, 2, 1.0f, 1000, 600, 1000, 750, 500, 375, 0.75f, true},
    {"by height fits", true, 5, 1.0f, 1.0f, 2, 1.0f, 1000, 600, 800, 600, 400, 300, 0.75f, true},
    {"orthographic", false, 0, 1.0f, 1.0f, 3, 1.0f, 800, 600, 800, 600, 400, 400, 1.0f, false},
    {"odd window", true, 0, 1.0f, 1.0f, 2, 1.0f, 801, 601, 801, 601, 400, 300, 0.75f, false},
};

TEST_F(Camera, Projection) {
  for (const ProjectionCase& c : kProjectionCases) {
    SCOPED_TRACE(c.name);
    // The record is reused for all rows, so it is reset first to keep one row's results out of the
    // next. The flags and scales must be assigned after this call, because it sets the flags to 1
    // again.
    CAM_Init(&cam_);
    cam_.ul_Flags = c.perspective ? 1u : 0u;
    cam_.f_ViewportScaleX = cam_.f_ViewportScaleY = c.scale;
    GDI_tdst_ViewSettings vs{c.flags, c.ratio, c.aspect, c.index};
    CAM_ComputeProjection(&vs, &cam_, c.width, c.height);
    EXPECT_EQ(cam_.f_ViewportWidth, c.vpWidth);
    EXPECT_EQ(cam_.f_ViewportHeight, c.vpHeight);
    // The centre is that of the window, not of the fitted viewport, and uses integer division: a
    // width of 801 gives 400.
    EXPECT_EQ(cam_.f_CenterX, static_cast<float>(c.width / 2));
    EXPECT_EQ(cam_.f_CenterY, static_cast<float>(c.height / 2));
    // The divisor is the tangent of half the initial field of vision, about 1, or the initial iso
    // factor of 10 for an orthographic camera. The orthographic row therefore expects 400 / 10 =
    // 40 for both focal lengths.
    const float s = c.perspective ? std::tan(1.5707964f * 0.5f) : 10.0f;
    if (!c.byHeight) {
      EXPECT_FLOAT_EQ(cam_.f_FocalX, static_cast<float>(c.hx) / s);
      EXPECT_FLOAT_EQ(cam_.f_FocalY, static_cast<float>(c.hy) / (s * c.usedAspect));
    } else {
      // When fitting by height, the aspect moves to the horizontal focal length. In the row that
      // fits, 400 x 0.75 and 300 both give 300.
      EXPECT_FLOAT_EQ(cam_.f_FocalX, static_cast<float>(c.hx) * c.usedAspect / s);
      EXPECT_FLOAT_EQ(cam_.f_FocalY, static_cast<float>(c.hy) / s);
    }
  }
}

// With flags 0 the aspect in use follows the window's shape and not table index 2: 360 / 0.5625 =
// 640, where the table's 0.75 would give 480.
TEST_F(Camera, DefaultSettingsGiveEqualFocalLengths) {
  cam_.f_ViewportScaleX = cam_.f_ViewportScaleY = 1.0f;
  GDI_tdst_ViewSettings vs{0, 1.0f, 1.0f, 2};
  CAM_ComputeProjection(&vs, &cam_, 1280, 720);
  EXPECT_FLOAT_EQ(cam_.f_FocalX, 640.0f);
  EXPECT_FLOAT_EQ(cam_.f_FocalY, 640.0f);
}

TEST_F(Camera, AspectTable) {
  // Height over width of indices 1-6, seen through the fitted height of a
  // square window.
  const struct {
    i32 index;
    float aspect;
    i32 hy;
  } cases[] = {{1, 1.0f, 500}, {2, 0.75f, 375}, {3, 0.5625f, 281}, {4, 0.875f, 437}, {5, 0.81f, 405}, {6, 0.7f, 350}};
  const float t = std::tan(1.5707964f * 0.5f);
  // Every aspect here is at most 1, so the height derived from the width of 1000 fits without a
  // refit. Halves are cut to integers: index 3 gives 562.5, a half of 281 and a viewport height of
  // 562.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.index);
    EXPECT_EQ(GDI_gaf_AspectTable[c.index], c.aspect);
    cam_.f_ViewportScaleX = cam_.f_ViewportScaleY = 1.0f;
    GDI_tdst_ViewSettings vs{1, 1.0f, 1.0f, c.index};
    CAM_ComputeProjection(&vs, &cam_, 1000, 1000);
    EXPECT_EQ(cam_.f_ViewportHeight, static_cast<float>(2 * c.hy));
    EXPECT_FLOAT_EQ(cam_.f_FocalY, static_cast<float>(c.hy) / (t * c.aspect));
  }
}

TEST_F(Camera, ViewMatrixInvertsThePlacement) {
  CAM_ComputeViewMatrix(&cam_);
  const MATH_tdst_Matrix& v = cam_.st_InverseMatrix;
  ExpectVector(v.I, 1, 0, 0);
  ExpectVector(v.J, 0, 0, 1);
  ExpectVector(v.K, 0, -1, 0);
  ExpectVector(v.T, 0, 2, 20);
  EXPECT_EQ(v.Sx, 0.0f);
  EXPECT_EQ(v.Sy, 0.0f);
  EXPECT_EQ(v.Sz, 0.0f);
  EXPECT_EQ(v.w, 1.0f);
  EXPECT_EQ(v.lType, 6u);
  // A world point through the view matrix and back through the placement.
  MATH_tdst_Vector p{3, 4, 5}, c, w;
  // The view matrix takes (3, 4, 5) to (3, -3, 24): 24 units deep from y = -20, and 3 above the
  // camera, which is negative because J points down. The placement then undoes it.
  MATH_TransformVertex(&c, &v, &p);
  MATH_TransformVertex(&w, &cam_.st_Matrix, &c);
  ExpectVector(w, 3, 4, 5);
}

TEST_F(Camera, ObjectMatrixTurnsIntoCameraAxes) {
  MATH_tdst_Matrix o;
  MATH_CopyMatrix(&o, &MATH_gst_IdentityMatrix);
  o.T = {1, 2, 3};
  o.lType = MATH_Ci_Translation;
  CAM_SetObjectMatrix(&cam_, &o);
  ExpectVector(cam_.st_Matrix.I, -1, 0, 0);
  ExpectVector(cam_.st_Matrix.J, 0, 0, -1);
  ExpectVector(cam_.st_Matrix.K, 0, -1, 0);
  ExpectVector(cam_.st_Matrix.T, 1, 2, 3);
  EXPECT_EQ(cam_.st_Matrix.lType & (MATH_Ci_Translation | MATH_Ci_Rotation),
            MATH_Ci_Translation | MATH_Ci_Rotation);
}

TEST_F(Camera, ScreenConversions) {
  cam_.f_FocalX = cam_.f_FocalY = 400.0f;
  cam_.f_CenterX = 400.0f;
  cam_.f_CenterY = 300.0f;
  cam_.l_ViewportX = 10;
  cam_.l_ViewportY = 20;
  const MATH_tdst_Vector screen{500, 200, 2};
  MATH_tdst_Vector out;
  CAM_ScreenToCamera(&cam_, &out, &screen);
  ExpectVector(out, 0.5f, 0.5f, 2);
  CAM_ViewportToCamera(&cam_, &out, &screen);
  ExpectVector(out, 0.55f, 0.4f, 2);
  // World height is 2 + 0.5 = 2.5, so a point above the screen centre lies above the camera,
  // although the placement's J points down. Depth 2 leads from y = -20 to -18.
  CAM_ScreenToWorld(&cam_, &out, &screen);
  ExpectVector(out, 0.5f, -18.0f, 2.5f);

  // Orthographic: no depth factor, and no viewport origin.
  cam_.ul_Flags = 0;
  CAM_ScreenToCamera(&cam_, &out, &screen);
  ExpectVector(out, 0.25f, 0.25f, 2);
  CAM_ViewportToCamera(&cam_, &out, &screen);
  ExpectVector(out, 0.25f, 0.25f, 2);
  CAM_ScreenToWorld(&cam_, &out, &screen);
  ExpectVector(out, 0.25f, -18.0f, 2.25f);
}

// ---------------------------------------------------------------------------

class MatrixStack : public ::testing::Test {
 protected:
  void SetUp() override {
    MATH_InitModule();
    // The fill pattern makes sure that the values checked later were written by
    // GDI_CreateMatrixStack.
    std::memset(static_cast<void*>(&stack_), 0x5A, sizeof(stack_));
    EXPECT_EQ(GDI_CreateMatrixStack(&stack_), 16);
  }
  static MATH_tdst_Matrix Translation(float x, float y, float z) {
    MATH_tdst_Matrix m;
    MATH_CopyMatrix(&m, &MATH_gst_IdentityMatrix);
    m.T = {x, y, z};
    // The copy carries the identity's type, so the type must be changed along with T.
    m.lType = MATH_Ci_Translation;
    return m;
  }
  GDI_tdst_MatrixStack stack_;
};

TEST_F(MatrixStack, CreateStartsAtAnIdentityBase) {
  EXPECT_EQ(stack_.uw_Capacity, 16);
  EXPECT_EQ(stack_.uw_Depth, 0);
  EXPECT_EQ(stack_.pst_Top, &stack_.dst_Matrix[0]);
  EXPECT_EQ(std::memcmp(&stack_.dst_Matrix[0], &MATH_gst_IdentityMatrix, sizeof(MATH_tdst_Matrix)), 0);
}

// A push returns the new depth, or 0 when refused, and a refused push leaves depth and top alone.
// A drop returns the depth it started from, or 0 at the base, which cannot be dropped. The highest
// element in use is 14, although the capacity is 16.
TEST_F(MatrixStack, AtMostFourteenPushes) {
  const MATH_tdst_Matrix step = Translation(1, 0, 0);
  for (int i = 1; i <= 14; ++i) EXPECT_EQ(GDI_PushMatrix(&stack_, &step), i);
  EXPECT_EQ(GDI_PushMatrix(&stack_, &step), 0);
  EXPECT_EQ(stack_.uw_Depth, 14);
  EXPECT_EQ(stack_.pst_Top, &stack_.dst_Matrix[14]);
  EXPECT_FLOAT_EQ(stack_.pst_Top->T.x, 14.0f);
  for (int i = 14; i >= 1; --i) EXPECT_EQ(GDI_DropMatrix(&stack_), i);
  EXPECT_EQ(GDI_DropMatrix(&stack_), 0);
  EXPECT_EQ(stack_.uw_Depth, 0);
  EXPECT_EQ(stack_.pst_Top, &stack_.dst_Matrix[0]);
}

// The pushed turn acts first: (1, 0, 0) turns to (0, 1, 0) and the base then moves it to (10, 1,
// 0). The opposite order would give (0, 11, 0).
TEST_F(MatrixStack, PushAppliesTheMatrixBeforeTheTop) {
  const MATH_tdst_Matrix base = Translation(10, 0, 0);
  GDI_InitMatrixStack(&stack_, &base);
  MATH_tdst_Matrix turn;
  MATH_CopyMatrix(&turn, &MATH_gst_IdentityMatrix);
  MATH_MakeRotationZ(&turn, 1.5707964f, 1);
  turn.w = 0.5f;  // float 15 of the new top is always 1.0
  ASSERT_EQ(GDI_PushMatrix(&stack_, &turn), 1);
  MATH_tdst_Vector p{1, 0, 0}, out;
  MATH_TransformVertex(&out, stack_.pst_Top, &p);
  EXPECT_NEAR(out.x, 10.0f, 1e-5);
  EXPECT_NEAR(out.y, 1.0f, 1e-5);
  EXPECT_NEAR(out.z, 0.0f, 1e-5);
  EXPECT_EQ(stack_.pst_Top->w, 1.0f);
}

// Saving starts a fresh run of pushes at the base, and restoring returns to depth 3. The single
// push in between reaches only element 1, so element 3 still holds the product of the three
// translations.
TEST_F(MatrixStack, SaveAndRestoreDepth) {
  const MATH_tdst_Matrix a = Translation(1, 0, 0), b = Translation(0, 5, 0);
  GDI_PushMatrix(&stack_, &a);
  GDI_PushMatrix(&stack_, &a);
  GDI_PushMatrix(&stack_, &a);
  GDI_SaveMatrixDepth(&stack_);
  EXPECT_EQ(stack_.uw_Depth, 0);
  EXPECT_EQ(stack_.pst_Top, &stack_.dst_Matrix[0]);
  EXPECT_EQ(GDI_PushMatrix(&stack_, &b), 1);
  GDI_DropMatrix(&stack_);
  GDI_RestoreMatrixDepth(&stack_);
  EXPECT_EQ(stack_.uw_Depth, 3);
  EXPECT_EQ(stack_.pst_Top, &stack_.dst_Matrix[3]);
  EXPECT_FLOAT_EQ(stack_.pst_Top->T.x, 3.0f);
}

TEST_F(MatrixStack, InitAndRelease) {
  const MATH_tdst_Matrix a = Translation(1, 2, 3);
  GDI_PushMatrix(&stack_, &a);
  GDI_InitMatrixStack(&stack_, nullptr);
  EXPECT_EQ(stack_.uw_Depth, 0);
  // A null base matrix means identity, and initialising also drops whatever was pushed.
  EXPECT_EQ(std::memcmp(&stack_.dst_Matrix[0], &MATH_gst_IdentityMatrix, sizeof(MATH_tdst_Matrix)), 0);
  GDI_InitMatrixStack(nullptr, &a);  // nothing happens

  GDI_ReleaseMatrixStack(&stack_);
  EXPECT_EQ(stack_.uw_Capacity, 0);
  GDI_InitMatrixStack(&stack_, &a);  // a released stack is left alone
  EXPECT_EQ(std::memcmp(&stack_.dst_Matrix[0], &MATH_gst_IdentityMatrix, sizeof(MATH_tdst_Matrix)), 0);
  // A released stack takes no push.
  EXPECT_EQ(GDI_PushMatrix(&stack_, &a), 0);
  EXPECT_EQ(stack_.uw_Depth, 0);
}

}  // namespace

}  // namespace camera_test
