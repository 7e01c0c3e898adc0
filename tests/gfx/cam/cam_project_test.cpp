// Screen projection of point arrays: world points through a matrix, view
// points as they are; perspective and orthographic cameras; the points on
// or behind the camera plane; the specular-vector entry that gives none.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "base/math/math.h"
#include "gfx/cam/camera.h"
#include "gfx/gdi/gdi.h"
#include "platform/debug_output.h"

namespace cam_project_test {

namespace {

constexpr float kBehind = 2147483648.0f;

class Project : public ::testing::Test {
 protected:
  void SetUp() override {
    MATH_InitModule();
    std::memset(static_cast<void*>(&cam_), 0, sizeof(cam_));
    cam_.ul_Flags = CAM_Cul_Flags_Perspective;
    cam_.f_FocalX = 100.0f;
    cam_.f_FocalY = 80.0f;
    cam_.f_CenterX = 320.0f;
    cam_.f_CenterY = 240.0f;
    MATH_SetIdentityMatrix(&view_);
  }
  CAM_tdst_Camera cam_;
  MATH_tdst_Matrix view_;
};

TEST_F(Project, WorldPointsInFrontBehindAndOnThePlane) {
  struct Case {
    MATH_tdst_Vector in;
    MATH_tdst_Vector out;
  } cases[] = {
      // x to the right, y down the view (and down the pixel rows), 1/z in z.
      {{1, 2, 4}, {345, 280, 0.25f}},
      {{-2, -1, 2}, {220, 200, 0.5f}},
      {{0, 0, 1}, {320, 240, 1}},
      // On the camera plane or behind it: off screen, depth kept.
      {{5, 5, 0}, {kBehind, kBehind, 0}},
      {{5, 5, -3}, {kBehind, kBehind, -3}},
  };
  for (const Case& c : cases) {
    MATH_tdst_Vector out{};
    CAM_ProjectPoints(&out, &c.in, 1, &cam_, &view_);
    EXPECT_EQ(out.x, c.out.x) << c.in.z;
    EXPECT_EQ(out.y, c.out.y) << c.in.z;
    EXPECT_EQ(out.z, c.out.z) << c.in.z;
  }
}

TEST_F(Project, WorldPointsGoThroughTheGivenMatrix) {
  // A view 10 units behind along z: the point at the origin lies at depth 10
  // and at x = 2 to the right.
  view_.T = {2, 0, 10};
  MATH_UpdateMatrixType(&view_);
  const MATH_tdst_Vector in[2] = {{0, 0, 0}, {0, 0, -12}};
  MATH_tdst_Vector out[2];
  CAM_ProjectPoints(out, in, 2, &cam_, &view_);
  EXPECT_NEAR(out[0].z, 0.1f, 0.1f / 1024);
  EXPECT_NEAR(out[0].x, 320 + 100 * 2 * out[0].z, 1e-3f);
  EXPECT_EQ(out[1].x, kBehind);
  EXPECT_EQ(out[1].z, -2.0f);
}

TEST_F(Project, ReciprocalHasTenBitsOfMantissa) {
  // The reciprocal of the depth cut to its first 10 mantissa bits.
  for (float z : {3.0009f, 7.5f, 0.3f, 1234.5f}) {
    const MATH_tdst_Vector in{0, 0, z};
    MATH_tdst_Vector out;
    CAM_ProjectPoints(&out, &in, 1, &cam_, &view_);
    EXPECT_NEAR(out.z, 1.0f / z, (1.0f / z) / 1024) << z;
    const float cut = MATH_BitsFloat(MATH_FloatBits(z) & 0xFFFFE000u);
    EXPECT_FLOAT_EQ(out.z, 1.0f / cut) << z;
  }
}

TEST_F(Project, OrthographicIgnoresDepthForThePosition) {
  cam_.ul_Flags = 0;
  const MATH_tdst_Vector in[2] = {{1, 2, 4}, {1, 2, -4}};
  MATH_tdst_Vector out[2];
  CAM_ProjectPoints(out, in, 2, &cam_, &view_);
  for (const MATH_tdst_Vector& o : out) {
    EXPECT_EQ(o.x, 420.0f);
    EXPECT_EQ(o.y, 400.0f);
  }
  EXPECT_EQ(out[0].z, 0.25f);
  // No test of the depth's sign for an orthographic camera.
  EXPECT_EQ(out[1].x, 420.0f);
}

TEST_F(Project, ViewPointsSkipTheMatrixAndTheBehindTest) {
  view_.T = {100, 100, 100};  // must not be used
  MATH_tdst_Vector in[5] = {{1, 2, 4}, {-2, -1, 2}, {0, 0, 1}, {1, 1, 8}, {4, 0, -2}};
  MATH_tdst_Vector out[6];
  std::memset(static_cast<void*>(out), 0x7F, sizeof out);
  MATH_tdst_Vector* end = CAM_ProjectViewPoints(out, in, 5, &cam_);
  EXPECT_EQ(end, out + 5);
  EXPECT_EQ(out[0].x, 345.0f);
  EXPECT_EQ(out[1].y, 200.0f);
  EXPECT_EQ(out[3].x, 332.5f);
  // Behind the camera: projected all the same (mirrored), no off-screen mark.
  EXPECT_EQ(out[4].z, -0.5f);
  EXPECT_EQ(out[4].x, 120.0f);
  u32 untouched;
  std::memcpy(&untouched, &out[5].x, 4);
  EXPECT_EQ(untouched, 0x7F7F7F7Fu);
}

// A camera object standing upright (its z up) at the origin, looking along
// world x: what lies above its line of sight lands on the rows above the
// centre, what lies to its right on the columns right of it, and reading a
// projected pixel back at its depth gives the point again.
TEST_F(Project, AnUprightCameraCountsRowsFromTheTop) {
  CAM_Init(&cam_);
  cam_.f_FocalX = 100.0f;
  cam_.f_FocalY = 80.0f;
  cam_.f_CenterX = 320.0f;
  cam_.f_CenterY = 240.0f;
  MATH_tdst_Matrix object;
  MATH_SetIdentityMatrix(&object);
  object.I = {0, 1, 0};
  object.J = {-1, 0, 0};
  object.K = {0, 0, 1};
  MATH_UpdateMatrixType(&object);
  CAM_SetObjectMatrix(&cam_, &object);
  CAM_ComputeViewMatrix(&cam_);
  const struct {
    MATH_tdst_Vector in;
    float x, y;
  } cases[] = {
      {{10, 0, 0}, 320, 240},
      {{10, 0, 1}, 320, 232},   // above: a smaller row
      {{10, 0, -2}, 320, 256},  // below: a larger row
      {{10, -1, 0}, 330, 240},  // to its right
      {{4, 1, -1}, 295, 260},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.in.y) + " " + std::to_string(c.in.z));
    MATH_tdst_Vector out;
    CAM_ProjectPoints(&out, &c.in, 1, &cam_, &cam_.st_InverseMatrix);
    EXPECT_NEAR(out.x, c.x, 0.05f);
    EXPECT_NEAR(out.y, c.y, 0.05f);
    const MATH_tdst_Vector screen{out.x, out.y, c.in.x};
    MATH_tdst_Vector back;
    CAM_ScreenToWorld(&cam_, &back, &screen);
    EXPECT_NEAR(back.x, c.in.x, 1e-3f);
    EXPECT_NEAR(back.y, c.in.y, 0.01f);
    EXPECT_NEAR(back.z, c.in.z, 0.01f);
  }
}

TEST_F(Project, ZeroPointsWriteNothing) {
  MATH_tdst_Vector out{7, 8, 9};
  const MATH_tdst_Vector in{1, 1, 1};
  CAM_ProjectPoints(&out, &in, 0, &cam_, &view_);
  EXPECT_EQ(CAM_ProjectViewPoints(&out, &in, 0, &cam_), &out);
  EXPECT_EQ(out.x, 7.0f);
  EXPECT_EQ(out.z, 9.0f);
}

TEST(SpecularVectors, NoneAfterADebugLine) {
  std::string seen;
  plat::SetDebugSink([&](const char* t) { seen += t; });
  EXPECT_EQ(GDI_GetSpecularVectors(), nullptr);
  plat::SetDebugSink({});
  EXPECT_EQ(seen, "\nSpecular vectors no longer supported... see Orvell for details\n");
}

}  // namespace

}  // namespace cam_project_test
