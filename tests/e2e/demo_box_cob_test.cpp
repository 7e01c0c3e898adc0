// The demo's box collision builder: the five faces it gives (front, top,
// back, left, right) each lie in their plane, as two triangles wound
// counter-clockwise about the face's outward normal that together cover the
// face's four corners.
#include <gtest/gtest.h>

#include <set>
#include <tuple>

#include "col/col_writer.h"
#include "demo/demo_builders.h"

namespace demo_box_cob_test {

namespace {

using tools::demobuild::BoxCob;

TEST(DemoBoxCob, EveryFaceIsTwoTrianglesInItsPlaneWoundAboutItsNormal) {
  const coltool::Vec lo{-1.0f, -2.0f, 0.5f}, hi{3.0f, 0.5f, 2.0f};
  const coltool::Cob cob = BoxCob({lo.x, lo.y, lo.z}, {hi.x, hi.y, hi.z});
  ASSERT_EQ(cob.type, 5u);
  ASSERT_EQ(cob.elements.size(), 1u);
  const auto& triangles = cob.elements[0].triangles;
  ASSERT_EQ(triangles.size(), 10u);
  ASSERT_EQ(cob.faceNormals.size(), 10u);
  struct Face {
    coltool::Vec normal;
    int axis;
    float at;
  } faces[5] = {{{0, 1, 0}, 1, hi.y}, {{0, 0, 1}, 2, hi.z}, {{0, -1, 0}, 1, lo.y}, {{-1, 0, 0}, 0, lo.x},
                {{1, 0, 0}, 0, hi.x}};
  const auto coord = [](const coltool::Vec& v, int axis) { return axis == 0 ? v.x : axis == 1 ? v.y : v.z; };
  for (int f = 0; f < 5; ++f) {
    SCOPED_TRACE(f);
    std::set<std::tuple<float, float, float>> corners;
    for (int t = 2 * f; t < 2 * f + 2; ++t) {
      const coltool::Vec& n = cob.faceNormals[t];
      EXPECT_EQ(n.x, faces[f].normal.x);
      EXPECT_EQ(n.y, faces[f].normal.y);
      EXPECT_EQ(n.z, faces[f].normal.z);
      coltool::Vec p[3];
      for (int i = 0; i < 3; ++i) {
        p[i] = cob.vertices.at(triangles[t].index[i]);
        EXPECT_EQ(coord(p[i], faces[f].axis), faces[f].at);
        corners.insert({p[i].x, p[i].y, p[i].z});
      }
      // (p1 - p0) x (p2 - p0) along the outward normal.
      const coltool::Vec a{p[1].x - p[0].x, p[1].y - p[0].y, p[1].z - p[0].z};
      const coltool::Vec b{p[2].x - p[0].x, p[2].y - p[0].y, p[2].z - p[0].z};
      const coltool::Vec c{a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
      EXPECT_GT(c.x * faces[f].normal.x + c.y * faces[f].normal.y + c.z * faces[f].normal.z, 0.0f);
    }
    EXPECT_EQ(corners.size(), 4u);
  }
}

}  // namespace

}  // namespace demo_box_cob_test
