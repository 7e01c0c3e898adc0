// Intersection tests and contact constructions, on small hand-computed
// cases.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>

#include "collision/col/col_intersect.h"
#include "collision/col/col_res.h"

namespace col_intersect_test {

namespace {

using V = MATH_tdst_Vector;

constexpr V kSentinel{9, 9, 9};

::testing::AssertionResult Near(const V& a, const V& b, float tol = 1e-5f) {
  if (std::fabs(a.x - b.x) <= tol && std::fabs(a.y - b.y) <= tol && std::fabs(a.z - b.z) <= tol)
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "(" << a.x << ", " << a.y << ", " << a.z << ") vs (" << b.x << ", " << b.y
                                       << ", " << b.z << ")";
}

// ---------------------------------------------------------------------------

TEST(ColIntersect, PointAndBoxTests) {
  const V min{0, 0, 0}, max{1, 1, 1};
  struct {
    V p;
    i32 in, inEps;
  } cases[] = {
      {{0.5f, 0.5f, 0.5f}, 1, 1}, {{1, 1, 1}, 1, 1}, {{1.25f, 0.5f, 0.5f}, 0, 1},  // exactly epsilon outside
      {{0.5f, -0.5f, 0.5f}, 0, 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(COL_IsPointInBox(&min, &max, &c.p), c.in);
    EXPECT_EQ(COL_IsPointInBoxEps(&c.p, 0.25f, &min, &max), c.inEps);
  }

  MATH_tdst_Matrix m;
  MATH_SetIdentityMatrix(&m);
  m.T = {10, 0, 0};
  m.lType |= MATH_Ci_Translation;
  const V local{-9.5f, 0.5f, 0.5f}, world{10.5f, 0.5f, 0.5f};
  EXPECT_EQ(COL_IsLocalPointInBox(&min, &max, &local, &m), 1);  // through the matrix
  EXPECT_EQ(COL_IsLocalPointInBox(&min, &max, &world, &m), 0);
  EXPECT_EQ(COL_IsPointInLocalBox(&min, &max, &m, &world), 1);  // through its inverse
  EXPECT_EQ(COL_IsPointInLocalBox(&min, &max, &m, &local), 0);

  const V a{0, 0, 0}, b{3, 4, 0};
  EXPECT_EQ(COL_IsPointNear(&a, 5.0f, &b), 0);  // strict
  EXPECT_EQ(COL_IsPointNear(&a, 5.01f, &b), 1);

  const V touchMin{1, 0, 0}, touchMax{2, 1, 1}, apartMin{1.01f, 0, 0};
  EXPECT_EQ(COL_BoxHitsBox(&min, &max, &touchMin, &touchMax), 1);
  EXPECT_EQ(COL_BoxHitsBox(&min, &max, &apartMin, &touchMax), 0);
}

TEST(ColIntersect, SphereOverlaps) {
  const V min{0, 0, 0}, max{1, 1, 1};
  const V o{0, 0, 0}, two{2, 0, 0};
  EXPECT_EQ(COL_SphereHitsSphere(&o, 1, &two, 1), 0);  // touching is apart
  EXPECT_EQ(COL_SphereHitsSphere(&o, 1, &two, 1.01f), 1);

  const V outside{2, 0.5f, 0.5f};
  EXPECT_EQ(COL_SphereHitsBox(&outside, 1, &min, &max), 0);
  EXPECT_EQ(COL_SphereHitsBox(&outside, 1.01f, &min, &max), 1);
  V closest = kSentinel;
  EXPECT_EQ(COL_SphereBoxClosestPoint(&outside, 1.01f, &min, &max, &closest), 1);
  EXPECT_TRUE(Near(closest, {1, 0.5f, 0.5f}));
  closest = kSentinel;
  const V far{3, 3, 3};
  EXPECT_EQ(COL_SphereBoxClosestPoint(&far, 1, &min, &max, &closest), 0);
  EXPECT_TRUE(Near(closest, {1, 1, 1}));  // written also without overlap
  EXPECT_EQ(COL_SphereBoxClosestPoint(&far, 10, &min, &max, nullptr), 1);

  // Vertex, face and edge regions of the triangle (0,0,0) (4,0,0) (0,4,0).
  const V v0{0, 0, 0}, v1{4, 0, 0}, v2{0, 4, 0};
  struct {
    V c;
    float r;
    i32 hit;
  } tri[] = {
      {{4.5f, 0, 0}, 0.5f, 1},   // vertex within the radius, inclusive
      {{1, 1, 0.9f}, 1, 1},      // over the face
      {{1, 1, 1}, 1, 0},         // touching the face is apart
      {{2, -0.9f, 0}, 1, 1},     // beside edge V0-V1
      {{2.5f, 2.5f, 0}, 1, 1},   // beside edge V1-V2: 1/sqrt(2) away
      {{3.5f, 3.5f, 0}, 1, 0},
      {{-0.6f, -0.6f, 0}, 0.8f, 0},  // beyond the corner V0: 0.85 away
      {{-0.5f, -0.5f, 0}, 0.8f, 1},
  };
  for (const auto& c : tri) EXPECT_EQ(COL_SphereHitsTriangle(&c.c, c.r, &v0, &v1, &v2), c.hit) << c.c.x;

  // Cone from the origin along +x, half angle 45 degrees.
  const V apex{0, 0, 0}, axis{1, 0, 0};
  struct {
    V c;
    float r;
    i32 hit;
  } cone[] = {
      {{5, 1, 0}, 0.5f, 1},     // inside
      {{5, 5.6f, 0}, 0.5f, 1},  // outside the side by less than the radius
      {{5, 6, 0}, 0.5f, 0},
      {{-0.3f, 0, 0}, 0.5f, 1},  // behind the apex, within the radius
      {{-1, 0, 0}, 0.5f, 0},
  };
  for (const auto& c : cone)
    EXPECT_EQ(COL_SphereHitsCone(&c.c, c.r, &apex, &axis, 123.0f, 0.7853982f), c.hit) << c.c.y;
}

TEST(ColIntersect, CylinderOverlaps) {
  // Cylinder against box: the footprint's nearest point and the height
  // ranges decide.
  const V bigMin{0, 0, 0}, bigMax{10, 10, 10};
  const V tallMin{0, 0, 0}, tallMax{1, 1, 100};
  struct {
    V c;
    float r, h;
    const V *min, *max;
    i32 hit;
  } box[] = {
      {{5, 5, 5}, 0.1f, 0.1f, &bigMin, &bigMax, 1},     // thin, inside, far from the corners
      {{1.5f, 0.5f, 1}, 1, 1, &tallMin, &tallMax, 1},   // beside a tall box whose middle is far above
      {{2.5f, 0.5f, 1}, 1, 1, &tallMin, &tallMax, 0},   // apart on x
      {{0.5f, -1.5f, 1}, 1, 1, &tallMin, &tallMax, 0},  // apart on y
      {{0.5f, 0.5f, 102}, 1, 1, &tallMin, &tallMax, 0}, // apart on z
      {{0.5f, 0.5f, 101}, 1, 1, &tallMin, &tallMax, 1}, // touching on z
      {{1.8f, 1.8f, 1}, 1, 1, &tallMin, &tallMax, 0},   // beyond the corner
      {{1.7f, 1.7f, 1}, 1, 1, &tallMin, &tallMax, 1},
  };
  for (const auto& c : box) EXPECT_EQ(COL_CylinderHitsBox(&c.c, c.r, c.h, c.min, c.max), c.hit) << c.c.x << c.c.z;

  const V a{0, 0, 0}, b{2, 0, 3};
  EXPECT_EQ(COL_CylinderHitsCylinder(&a, 1, 1, &b, 1, 2), 1);  // touching in x and z
  EXPECT_EQ(COL_CylinderHitsCylinder(&a, 1, 1, &b, 0.9f, 2), 0);
  EXPECT_EQ(COL_CylinderHitsCylinder(&a, 1, 1, &b, 1, 1.9f), 0);

  struct {
    V s;
    float r;
    i32 hit;
  } sphere[] = {
      {{1.5f, 0, 0.5f}, 0.5f, 1},  // side, touching
      {{1.6f, 0, 0.5f}, 0.5f, 0},
      {{0, 0, 1.5f}, 0.5f, 1},     // above the top by the radius
      {{0, 0, -1.6f}, 0.5f, 0},
  };
  for (const auto& c : sphere) EXPECT_EQ(COL_CylinderHitsSphere(&a, 1, 1, &c.s, c.r), c.hit) << c.s.x << c.s.z;
}

TEST(ColIntersect, BoxAgainstOrientedBoxAndTriangle) {
  const V min{0, 0, 0}, max{1, 1, 1};
  const V x{1, 0, 0}, y{0, 1, 0}, z{0, 0, 1};
  const V half{0.5f, 0.5f, 0.5f};
  const float s = 0.70710677f;
  const V rx{s, s, 0}, ry{-s, s, 0};
  struct {
    V centre;
    const V *a0, *a1;
    i32 hit;
  } cases[] = {
      {{1.5f, 0.5f, 0.5f}, &x, &y, 0},  // touching faces are apart
      {{1.4f, 0.5f, 0.5f}, &x, &y, 1},
      {{2, 0.5f, 0.5f}, &rx, &ry, 0},   // turned 45 degrees: reaches x = 1.29
      {{1.6f, 0.5f, 0.5f}, &rx, &ry, 1},
      {{2, 2, 0.5f}, &rx, &ry, 0},      // apart along the diagonal
  };
  for (const auto& c : cases)
    EXPECT_EQ(COL_BoxHitsOrientedBox(&min, &max, &c.centre, c.a0, c.a1, &z, &half), c.hit) << c.centre.x;

  // The transformed form: the local box's centre goes through the matrix and
  // its half size takes the scale.
  MATH_tdst_Matrix m;
  MATH_SetIdentityMatrix(&m);
  m.T = {2.4f, 0.5f, 0.5f};
  m.lType |= MATH_Ci_Translation;
  const V lmin{-0.5f, -0.5f, -0.5f}, lmax{0.5f, 0.5f, 0.5f};
  EXPECT_EQ(COL_BoxHitsTransformedBox(&min, &max, &lmin, &lmax, &m), 0);
  const V scale{3, 1, 1};
  MATH_SetScale(&m, &scale);
  EXPECT_EQ(COL_BoxHitsTransformedBox(&min, &max, &lmin, &lmax, &m), 1);

  // Triangles against the box (-1,-1,-1)-(1,1,1).
  const V bmin{-1, -1, -1}, bmax{1, 1, 1};
  struct {
    V v0, v1, v2;
    i32 hit;
  } tri[] = {
      {{1, -1, -1}, {1, 1, -1}, {1, -1, 1}, 1},              // lying on a face: may overlap
      {{1.1f, -1, -1}, {1.1f, 1, -1}, {1.1f, -1, 1}, 0},     // plane beyond the face
      {{-5, -5, 0}, {5, -5, 0}, {0, 5, 0}, 1},               // crossing the middle
      {{3.2f, 1, 0}, {1, 3.2f, 0}, {3.2f, 3.2f, 0}, 0},      // beside the corner: an edge axis separates
      {{3, 0.5f, 0}, {0.5f, 3, 0}, {3, 3, 0}, 0},            // over the box on x and y: only the edge axis
      {{1.5f, 0.4f, 0}, {0.4f, 1.5f, 0}, {1.5f, 1.5f, 0}, 1},  // the edge cuts the corner
      {{0.2f, 0.2f, 0.2f}, {0.3f, 0.2f, 0.2f}, {0.2f, 0.3f, 0.2f}, 1},  // inside
  };
  // Each case in every order of its corners and with the axes turned round:
  // the edge or box axis that separates changes, the answer does not.
  auto turn = [](const V& v, int r) { return r == 0 ? v : r == 1 ? V{v.y, v.z, v.x} : V{v.z, v.x, v.y}; };
  for (const auto& c : tri)
    for (int order = 0; order < 3; ++order)
      for (int axes = 0; axes < 3; ++axes) {
        const V corners[3] = {turn(c.v0, axes), turn(c.v1, axes), turn(c.v2, axes)};
        EXPECT_EQ(COL_TriangleHitsBox(&bmin, &bmax, &corners[order], &corners[(order + 1) % 3],
                                      &corners[(order + 2) % 3]),
                  c.hit)
            << c.v0.x << " order " << order << " axes " << axes;
      }
}

// ---------------------------------------------------------------------------

TEST(ColIntersect, RayHitsBox) {
  const V box[2] = {{0, 0, 0}, {1, 1, 1}};
  struct {
    V origin, dir;
    float maxT;
    i32 result;
    float t;
    V hit;
  } cases[] = {
      {{-1, 0.5f, 0.5f}, {1, 0, 0}, 10, 1, 1, {0, 0.5f, 0.5f}},    // x face
      {{0.5f, -2, 0.5f}, {0, 1, 0}, 10, 2, 2, {0.5f, 0, 0.5f}},    // y face
      {{0.5f, 0.5f, 3}, {0, 0, -1}, 10, 3, 2, {0.5f, 0.5f, 1}},    // z face
      {{-1, -1, 0.5f}, {1, 1, 0}, 10, 1, 1, {0, 0, 0.5f}},         // x wins a tie with y
      {{1, 0.5f, 0.5f}, {1, 0, 0}, 10, 1, -1, {1, 0.5f, 0.5f}},    // on a face: that axis is middle, so inside
      {{0.5f, 0.5f, 0.5f}, {0, 0, 1}, 10, 1, -1, {0.5f, 0.5f, 0.5f}},  // inside
      {{-1, 0.5f, 0.5f}, {1, 0, 0}, 0.5f, 0, 9, kSentinel},        // beyond the maximum
      {{-1, 0.5f, 0.5f}, {-1, 0, 0}, 10, 0, 9, kSentinel},         // pointing away
  };
  for (const auto& c : cases) {
    V hit = kSentinel;
    float t = 9;
    EXPECT_EQ(COL_RayHitsBox(&c.origin, &c.dir, box, &hit, c.maxT, &t), c.result) << c.origin.x << c.origin.y;
    EXPECT_EQ(t, c.t);
    EXPECT_TRUE(Near(hit, c.hit));
    EXPECT_EQ(COL_RayHitsBox(&c.origin, &c.dir, box, nullptr, c.maxT, nullptr), c.result);
  }
  // A later axis rejecting leaves the coordinates computed before it.
  const V o{-1, 0.5f, 5}, d{1, 0, 0};
  V hit = kSentinel;
  EXPECT_EQ(COL_RayHitsBox(&o, &d, box, &hit, 10, nullptr), 0);
  EXPECT_EQ(hit.x, 0.0f);
  EXPECT_EQ(hit.y, 0.5f);
}

TEST(ColIntersect, RayHitsSphere) {
  COL_tdst_SphereShape sphere{{0, 0, 0}, 1};
  const V dir{1, 0, 0};
  struct {
    V origin;
    float maxD;
    i32 result;
    float dist;
    V hit;
  } cases[] = {
      {{0.5f, 0, 0}, 10, 1, -1, kSentinel},     // inside: hit point untouched
      {{1, 0, 0}, 10, 1, -2, {-1, 0, 0}},       // on the surface pointing away: a negative distance
      {{-3, 0, 0}, 10, 1, 2, {-1, 0, 0}},
      {{-3, 0, 0}, 1.5f, 0, 2, kSentinel},      // beyond the maximum: distance still written
      {{3, 0, 0}, 10, 0, 9, kSentinel},         // pointing away from outside
      {{-3, 1.5f, 0}, 10, 0, 9, kSentinel},     // passing beside
  };
  for (const auto& c : cases) {
    V hit = kSentinel;
    float d = 9;
    EXPECT_EQ(COL_RayHitsSphere(&c.origin, &dir, &sphere, &hit, c.maxD, &d), c.result) << c.origin.x;
    EXPECT_EQ(d, c.dist) << c.origin.x;
    EXPECT_TRUE(Near(hit, c.hit));
  }
}

TEST(ColIntersect, RayHitsTriangle) {
  const V v0{0, 0, 0}, v1{1, 0, 0}, v2{0, 1, 0};
  const V down{0, 0, -1}, up{0, 0, 1};
  const V above{0.25f, 0.25f, 1}, below{0.25f, 0.25f, -1};
  float t = 9;
  V hit = kSentinel;
  EXPECT_EQ(COL_RayHitsTriangle(&above, &down, &v0, &v1, &v2, &t, &hit, 0), 1);
  EXPECT_FLOAT_EQ(t, 1);
  EXPECT_TRUE(Near(hit, {0.25f, 0.25f, 0}));
  EXPECT_EQ(COL_RayHitsTriangle(&below, &up, &v0, &v1, &v2, &t, nullptr, 0), 1);  // two-sided

  // Behind the origin: rejected with the parameter written; as a line it
  // counts and writes no parameter.
  t = 9;
  EXPECT_EQ(COL_RayHitsTriangle(&below, &down, &v0, &v1, &v2, &t, nullptr, 0), 0);
  EXPECT_FLOAT_EQ(t, -1);
  t = 9;
  EXPECT_EQ(COL_RayHitsTriangle(&below, &down, &v0, &v1, &v2, &t, nullptr, 1), 1);
  EXPECT_EQ(t, 9);

  // A determinant within 1e-05 rejects a ray that does cross.
  const V s1{0.001f, 0, 0}, s2{0, 0.001f, 0}, tiny{0.0002f, 0.0002f, 1};
  EXPECT_EQ(COL_RayHitsTriangle(&tiny, &down, &v0, &s1, &s2, &t, nullptr, 0), 0);
  const V side{1, 0, 0};
  EXPECT_EQ(COL_RayHitsTriangle(&above, &side, &v0, &v1, &v2, &t, nullptr, 0), 0);  // parallel
  const V outside{0.75f, 0.75f, 1};
  EXPECT_EQ(COL_RayHitsTriangle(&outside, &down, &v0, &v1, &v2, &t, nullptr, 0), 0);
}

TEST(ColIntersect, RayHitsCylinder) {
  const V centre{0, 0, 0}, axis{0, 0, 1}, dir{1, 0, 0};
  struct {
    V origin;
    float maxD;
    i32 result, fromBase;
  } cases[] = {
      {{-3, 0, 0.5f}, 10, 1, 1},
      {{-3, 0, -0.5f}, 10, 1, 0},  // below the base for the base form
      {{-3, 0, 1.5f}, 10, 0, 1},   // above the half height, within the length 2
      {{-3, 0, 0.5f}, 1.5f, 0, 0}, // beyond the maximum
      {{-3, 2, 0.5f}, 10, 0, 0},   // beside
      {{3, 0, 0.5f}, 10, 0, 0},    // pointing away
  };
  for (const auto& c : cases) {
    float d = 9, k = 9;
    V hit = kSentinel;
    const i32 r = COL_RayHitsCylinder(&c.origin, &dir, &centre, &axis, 1, 1, c.maxD, &d, &hit, &k);
    EXPECT_EQ(r, c.result) << c.origin.z;
    if (r) {
      EXPECT_FLOAT_EQ(d, 2);
      EXPECT_TRUE(Near(hit, {-1, 0, c.origin.z}));
      EXPECT_FLOAT_EQ(k, c.origin.z);
    }
    EXPECT_EQ(COL_RayHitsCylinderFromBase(&c.origin, &dir, &centre, &axis, 1, 2, c.maxD, nullptr, nullptr, nullptr),
              c.fromBase)
        << c.origin.z;
  }
  // Along the axis: no hit, and the hit point zeroed.
  const V top{0, 0, 5}, down{0, 0, -1};
  V hit = kSentinel;
  EXPECT_EQ(COL_RayHitsCylinder(&top, &down, &centre, &axis, 1, 1, 10, nullptr, &hit, nullptr), 0);
  EXPECT_TRUE(Near(hit, {0, 0, 0}));
}

TEST(ColIntersect, SegmentsAgainstPlanesAndFaces) {
  const V o{0, 0, 0}, n{0, 0, 1};
  const V start{1, 2, 1}, vec{0, 0, -2};
  V p = kSentinel;
  EXPECT_EQ(COL_SegmentHitsPlane(&start, &vec, &o, &n, &p), 1);
  EXPECT_TRUE(Near(p, {1, 2, 0}));
  const V shortVec{0, 0, -0.5f}, flat{1, 0, 0};
  EXPECT_EQ(COL_SegmentHitsPlane(&start, &shortVec, &o, &n, nullptr), 0);
  EXPECT_EQ(COL_SegmentHitsPlane(&start, &flat, &o, &n, nullptr), 0);

  // The face (0,0,0) + s(1,0,0) + t(0,1,0): the far edges are excluded.
  const COL_tdst_Parallelogram face{{0, 0, 0}, {0, 0, 1}, {1, 0, 0}, {0, 1, 0}};
  struct {
    float x, y;
    i32 hit;
  } cases[] = {{0.5f, 0.5f, 1}, {0, 0, 1}, {1, 0.5f, 0}, {0.5f, 1, 0}, {-0.01f, 0.5f, 0}};
  for (const auto& c : cases) {
    const V s{c.x, c.y, 1};
    EXPECT_EQ(COL_SegmentHitsParallelogram(&s, &vec, &face), c.hit) << c.x << "," << c.y;
  }

  const COL_tdst_OrientedBox box{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, 1, 1, 1};
  struct {
    V start, vec;
    i32 hit;
  } obb[] = {
      {{2, 0, 0}, {-4, 0, 0}, 1},
      {{2, 2, 0}, {0, -4, 0}, 0},             // a box axis separates
      {{2, 0.5f, 0}, {-1.5f, 1.5f, 0}, 0},    // passes the corner: a cross axis separates
      {{1.5f, 0, 0}, {-1.5f, 1.5f, 0}, 1},
      {{0.5f, 0.5f, 0.5f}, {0, 0, 0}, 1},     // a point inside
  };
  for (const auto& c : obb) EXPECT_EQ(COL_SegmentHitsOrientedBox(&c.start, &c.vec, &box), c.hit) << c.start.y;
}

TEST(ColIntersect, SegmentHitsTriangleAndPointInTriangle) {
  const V v0{0, 0, 0}, v1{1, 0, 0}, v2{0, 1, 0}, n{0, 0, 1};
  struct {
    V a, b;
    i32 hit;
    int edge;  // -1: byte untouched
  } cases[] = {
      {{0.2f, 0.2f, 1}, {0.2f, 0.2f, -1}, 1, -1},
      {{0.2f, 0.2f, 0}, {0.2f, 0.2f, -1}, 0, -1},  // plane exactly at A
      {{0.2f, 0.2f, 1}, {0.2f, 0.2f, 0}, 0, -1},   // plane exactly at B
      {{0.2f, 0.2f, 1}, {0.7f, 0.2f, 1}, 0, -1},   // parallel
      {{2, 2, 1}, {2, 2, -1}, 0, 1},               // beyond edge V1-V2
      {{0.5f, -1, 1}, {0.5f, -1, -1}, 0, 0},       // beyond edge V0-V1
      {{-1, 0.5f, 1}, {-1, 0.5f, -1}, 0, 2},       // beyond edge V2-V0
  };
  for (const auto& c : cases) {
    V p = kSentinel;
    u8 edge = 7;
    EXPECT_EQ(COL_SegmentHitsTriangle(&c.a, &c.b, &v0, &v1, &v2, &n, &p, &edge), c.hit) << c.a.x << c.b.z;
    EXPECT_EQ(edge, c.edge < 0 ? 7 : c.edge);
  }

  // On an edge the cross component is a zero whose sign decides: +0.0
  // agrees with a positive normal component, -0.0 does not.
  const V onEdge{0.5f, 0, 0};
  u8 edge = 7;
  EXPECT_EQ(COL_IsPointInTriangle(&onEdge, &v0, &v1, &v2, &n, &edge), 0);  // (-0.5*0) - (0*0.5) = -0.0
  EXPECT_EQ(edge, 0);
  const V w0{1, 0, 0}, w1{0, 0, 0}, w2{0, -1, 0};
  edge = 7;
  EXPECT_EQ(COL_IsPointInTriangle(&onEdge, &w0, &w1, &w2, &n, &edge), 1);  // (0.5*0) - (0*-0.5) = +0.0
  EXPECT_EQ(edge, 7);
  // The projection axis follows the normal's dominant component.
  const V u0{0, 0, 0}, u1{0, 1, 0}, u2{0, 0, 1}, nx{1, 0, 0};
  const V inside{5, 0.25f, 0.25f}, out{5, 0.75f, 0.75f};
  EXPECT_EQ(COL_IsPointInTriangle(&inside, &u0, &u1, &u2, &nx, nullptr), 1);
  EXPECT_EQ(COL_IsPointInTriangle(&out, &u0, &u1, &u2, &nx, nullptr), 0);
}

TEST(ColIntersect, SegmentHitsSphere) {
  const V c{0, 0, 0};
  struct {
    V a, b;
    i32 result;
    float t1, t2;
    V p1, p2;
  } cases[] = {
      {{-0.5f, 0, 0}, {0.5f, 0, 0}, 0, 1.5f, -0.5f, kSentinel, kSentinel},   // both ends inside
      {{-2, 0, 0}, {2, 0, 0}, 2, 0.75f, 0.25f, {1, 0, 0}, {-1, 0, 0}},       // t1 the exit
      {{0, 0, 0}, {2, 0, 0}, 1, 0.5f, -0.5f, {1, 0, 0}, kSentinel},          // leaving only
      {{-2, 0, 0}, {0, 0, 0}, 1, 0.5f, 0.5f, {-1, 0, 0}, kSentinel},         // entering only: t1 takes t2
      {{-2, 1, 0}, {2, 1, 0}, 1, 0.5f, 9, {0, 1, 0}, kSentinel},             // tangent
      {{-2, 3, 0}, {2, 3, 0}, 0, 9, 9, kSentinel, kSentinel},
      {{0.5f, 0, 0}, {0.51f, 0, 0}, 0, 9, 9, kSentinel, kSentinel},         // length 0.01: no crossing
  };
  for (const auto& k : cases) {
    float t1 = 9, t2 = 9;
    V p1 = kSentinel, p2 = kSentinel;
    EXPECT_EQ(COL_SegmentHitsSphere(&k.a, &k.b, &c, 1, &t1, &t2, &p1, &p2), k.result) << k.a.x << k.a.y;
    EXPECT_FLOAT_EQ(t1, k.t1);
    EXPECT_FLOAT_EQ(t2, k.t2);
    EXPECT_TRUE(Near(p1, k.p1));
    EXPECT_TRUE(Near(p2, k.p2));
    EXPECT_EQ(COL_SegmentHitsSphere(&k.a, &k.b, &c, 1, &t1, &t2, nullptr, nullptr), k.result);
  }
}

// ---------------------------------------------------------------------------

TEST(ColIntersect, SphereSphereAndSegmentSphereContacts) {
  const V a{3, 0, 0}, b{0, 0, 0};
  V n = kSentinel, p = kSentinel;
  EXPECT_EQ(COL_SphereSphereContact(&a, 2, &b, 2, &n, &p), 1);
  EXPECT_TRUE(Near(n, {1, 0, 0}));
  EXPECT_TRUE(Near(p, {2, 0, 0}));
  const V same{1, 2, 3};
  EXPECT_EQ(COL_SphereSphereContact(&same, 1, &same, 1, &n, &p), 1);  // coincident centres
  EXPECT_TRUE(Near(n, {0, 0, 0}));
  EXPECT_TRUE(Near(p, same));
  n = p = kSentinel;
  EXPECT_EQ(COL_SphereSphereContact(&a, 1, &b, 1, &n, &p), 0);
  EXPECT_TRUE(Near(n, kSentinel));

  const V s0{0, 0, 0}, s1{4, 0, 0};
  struct {
    V c;
    i32 result;
    V point;
  } cases[] = {
      {{2, 0.5f, 0}, 1, {2, 0, 0}},     // the foot of the perpendicular
      {{0.5f, 0.5f, 0}, 2, {0, 0, 0}},  // A inside the sphere
      {{4.5f, 0, 0}, 3, {4, 0, 0}},     // beyond B
      {{2, 1.5f, 0}, 0, kSentinel},
      {{-1.5f, 0, 0}, 0, kSentinel},    // behind A, A outside
  };
  for (const auto& c : cases) {
    V pt = kSentinel;
    EXPECT_EQ(COL_SegmentSphereContact(&s0, &s1, &c.c, 1, &pt), c.result) << c.c.x;
    EXPECT_TRUE(Near(pt, c.point));
  }
}

TEST(ColIntersect, SphereTriangleContactCodes) {
  const V v0{0, 0, 0}, v1{4, 0, 0}, v2{0, 4, 0}, n{0, 0, 1};
  struct {
    V c;
    i32 result;
    u32 code;
    V point;
  } cases[] = {
      {{1, 1, 0.5f}, 1, 1, {1, 1, 0}},        // face
      {{2, -0.5f, 0}, 1, 2, {2, 0, 0}},       // edge V0-V1
      {{2.5f, 2.5f, 0}, 1, 8, {2, 2, 0}},     // edge V1-V2
      {{-0.5f, 2, 0}, 1, 4, {0, 2, 0}},       // edge V2-V0
      {{-0.5f, -0.5f, 0}, 1, 3, {0, 0, 0}},   // at V0, the start of edge V0-V1
      {{4.5f, -0.2f, 0}, 1, 3, {4, 0, 0}},    // at V1, the end of edge V0-V1
      {{10, 10, 0}, 0, 99, kSentinel},
  };
  for (const auto& c : cases) {
    V p = kSentinel;
    u32 code = 99;
    EXPECT_EQ(COL_SphereTriangleContact(&c.c, 1, &v0, &v1, &v2, &n, &p, &code), c.result) << c.c.x << c.c.y;
    EXPECT_EQ(code, c.code) << c.c.x << c.c.y;
    if (c.result) {
      EXPECT_TRUE(Near(p, c.point));
    }
  }
}

TEST(ColIntersect, ClosestPointOnTriangle) {
  const V v0{0, 0, 0}, v1{4, 0, 0}, v2{0, 4, 0}, n{0, 0, 1};
  struct {
    V p;
    u32 code;
    V out;
  } cases[] = {
      {{1, 1, 0}, 1, {1, 1, 0}},
      {{2, -1, 0}, 2, {2, 0, 0}},   // V2 farthest: edge V0-V1
      {{-1, 2, 0}, 4, {0, 2, 0}},   // V1 farthest: edge V0-V2
      {{3, 3, 0}, 8, {2, 2, 0}},    // V0 farthest: edge V1-V2
      {{-1, -1, 0}, 4, {0, 0, 0}},  // V1 and V2 equally far: V1 names the edge
  };
  for (const auto& c : cases) {
    V out = kSentinel;
    u32 code = 99;
    COL_ClosestPointOnTriangle(&v0, &v1, &v2, &n, &c.p, &out, &code);
    EXPECT_EQ(code, c.code) << c.p.x << c.p.y;
    EXPECT_TRUE(Near(out, c.out));
  }
  // A segment of no length gives its start.
  const V p{1, 1, 0}, a{2, 2, 2}, ap{1, 1, 2};
  V out = kSentinel;
  COL_ClosestPointOnSegment(&p, &a, &a, &ap, &out);
  EXPECT_TRUE(Near(out, a));
}

TEST(ColIntersect, SweptSphereHitsTriangle) {
  const V v0{0, 0, 0}, v1{4, 0, 0}, v2{0, 4, 0}, n{0, 0, 1};
  const V c{0.5f, 0.5f, 1};
  const V down{0, 0, -1}, up{0, 0, 1}, side{1, 0, 0};
  V p = kSentinel;
  u32 code = 99;
  EXPECT_EQ(COL_SweptSphereHitsTriangle(&c, 1.5f, &c, 0.5f, &down, &v0, &v1, &v2, &n, &p, &code), 1);
  EXPECT_TRUE(Near(p, {0.5f, 0.5f, 0}));
  EXPECT_EQ(code, 1u);
  // A slanting sweep meets the plane away from below the centre: the
  // contact is where it meets it.
  const V slant{0.70710678f, 0, -0.70710678f}, s{-0.5f, 1, 1};
  EXPECT_EQ(COL_SweptSphereHitsTriangle(&s, 1.5f, &s, 0.5f, &slant, &v0, &v1, &v2, &n, &p, &code), 1);
  EXPECT_TRUE(Near(p, {0.5f, 1, 0}));
  // Moving away: the projection of the centre still lies within both.
  EXPECT_EQ(COL_SweptSphereHitsTriangle(&c, 1.5f, &c, 0.5f, &up, &v0, &v1, &v2, &n, &p, &code), 1);
  // Out of the tube (its axis runs 1 above the plane).
  EXPECT_EQ(COL_SweptSphereHitsTriangle(&c, 1.5f, &c, 0.9f, &side, &v0, &v1, &v2, &n, &p, &code), 0);
  // Out of the bounding sphere.
  EXPECT_EQ(COL_SweptSphereHitsTriangle(&c, 0.9f, &c, 0.5f, &down, &v0, &v1, &v2, &n, &p, &code), 0);
  const V far{10, 10, 1};
  EXPECT_EQ(COL_SweptSphereHitsTriangle(&far, 1.5f, &far, 0.5f, &down, &v0, &v1, &v2, &n, &p, &code), 0);
  EXPECT_EQ(code, 8u);  // the point of the last search lies on edge V1-V2
}

TEST(ColIntersect, MovingSphereBoxContact) {
  const V min{0, 0, 0}, max{1, 1, 1};
  const V zero{0, 0, 0};
  struct {
    V centre, previous, dir;
    i32 result;
    u32 flags;
    V normal, point;
  } cases[] = {
      // A zero direction goes straight to the resting test.
      {{1.5f, 0.5f, 0.5f}, {5, 5, 5}, zero, 1, 0x220, {1, 0, 0}, {1, 0.5f, 0.5f}},
      // A path through each face.
      {{0.5f, 0.5f, 0.5f}, {3, 0.5f, 0.5f}, {-1, 0, 0}, 1, 0x210, {1, 0, 0}, {1, 0.5f, 0.5f}},
      {{0.5f, 0.5f, 0.5f}, {0.5f, 3, 0.5f}, {0, -1, 0}, 1, 0x210, {0, 1, 0}, {0.5f, 1, 0.5f}},
      {{0.5f, 0.5f, 0.5f}, {0.5f, 0.5f, 3}, {0, 0, -1}, 1, 0x210, {0, 0, 1}, {0.5f, 0.5f, 1}},
      {{0.5f, 0.5f, 0.5f}, {-2, 0.5f, 0.5f}, {1, 0, 0}, 1, 0x210, {-1, 0, 0}, {0, 0.5f, 0.5f}},
      {{0.5f, 0.5f, 0.5f}, {0.5f, -2, 0.5f}, {0, 1, 0}, 1, 0x210, {0, -1, 0}, {0.5f, 0, 0.5f}},
      {{0.5f, 0.5f, 0.5f}, {0.5f, 0.5f, -2}, {0, 0, 1}, 1, 0x210, {0, 0, -1}, {0.5f, 0.5f, 0}},
      // On an edge the last matching face wins: +y over +x.
      {{0.5f, 0.5f, 0.5f}, {3, 1, 0.5f}, {-1, 0, 0}, 1, 0x210, {0, 1, 0}, {1, 1, 0.5f}},
      // The centre inside the box with a zero direction.
      {{0.5f, 0.5f, 0.5f}, {0.5f, 0.5f, 0.5f}, zero, 0, 0x220, kSentinel, {0.5f, 0.5f, 0.5f}},
      {{3, 0.5f, 0.5f}, {3, 0.5f, 0.5f}, zero, 0, 99, kSentinel, {1, 0.5f, 0.5f}},
      // A path that starts inside the box meets no face: the resting test.
      {{0.5f, 0.5f, 0.5f}, {0.6f, 0.5f, 0.5f}, {-1, 0, 0}, 0, 0x220, kSentinel, {0.5f, 0.5f, 0.5f}},
      {{1.5f, 0.5f, 0.5f}, {0.6f, 0.5f, 0.5f}, {1, 0, 0}, 1, 0x220, {1, 0, 0}, {1, 0.5f, 0.5f}},
  };
  for (const auto& c : cases) {
    V normal = kSentinel, point = kSentinel;
    u32 flags = 99;
    EXPECT_EQ(COL_MovingSphereBoxContact(&c.centre, 1, &min, &max, &c.previous, &c.dir, &normal, &point, &flags),
              c.result)
        << c.previous.x << c.previous.z;
    EXPECT_EQ(flags, c.flags);
    if (c.result) {
      EXPECT_TRUE(Near(normal, c.normal));
    }
    EXPECT_TRUE(Near(point, c.point));
  }
}

TEST(ColIntersect, MovingSphereCylinderContact) {
  const V zero{0, 0, 0}, raised{3, -2, 10};
  const float h = 0.70710677f;
  struct {
    V centre, previous, dir;
    i32 result;
    V normal, point;
    V k = {0, 0, 0};  // the cylinder's centre
  } cases[] = {
      {{0.5f, 0, 0}, {3, 0, 0}, {-1, 0, 0}, 1, {1, 0, 0}, {1, 0, 0}},         // the path meets the side
      {{1.5f, 0, 0.5f}, {1.5f, 0, 0.5f}, zero, 1, {1, 0, 0}, {1, 0, 0.5f}},   // resting against the side
      {{0.5f, 0, 1.5f}, {0.5f, 0, 1.5f}, zero, 1, {h, 0, h}, {1, 0, 1}},      // above the top: the rim
      {{0.5f, 0, -1.5f}, {0.5f, 0, -1.5f}, zero, 1, {h, 0, -h}, {1, 0, -1}},  // below the bottom
      {{0, 0, 1.5f}, {0, 0, 5}, {0, 0, -1}, 1, {0, 0, 1}, {0, 0, 2.5f}},      // on the axis
      {{0, 0, -1.5f}, {0, 0, -1.5f}, zero, 1, {0, 0, -1}, {0, 0, -2.5f}},
      {{2.1f, 0, 0}, {2.1f, 0, 0}, zero, 0, kSentinel, kSentinel},
      {{0, 0, 2.1f}, {0, 0, 2.1f}, zero, 0, kSentinel, kSentinel},
      // A cylinder away from the origin: heights are taken from its centre.
      {{3.5f, -2, 11.5f}, {3.5f, -2, 11.5f}, zero, 1, {h, 0, h}, {4, -2, 11}, raised},
      {{3.5f, -2, 8.5f}, {3.5f, -2, 8.5f}, zero, 1, {h, 0, -h}, {4, -2, 9}, raised},
      {{3.5f, -2, 12.1f}, {3.5f, -2, 12.1f}, zero, 0, kSentinel, kSentinel, raised},
      {{3.5f, -2, 7.9f}, {3.5f, -2, 7.9f}, zero, 0, kSentinel, kSentinel, raised},
  };
  for (const auto& c : cases) {
    V normal = kSentinel, point = kSentinel;
    u32 flags = 99;
    EXPECT_EQ(COL_MovingSphereCylinderContact(&c.centre, 1, &c.k, 1, 1, &c.previous, &c.dir, &normal, &point, &flags),
              c.result)
        << c.centre.x << c.centre.z;
    EXPECT_EQ(flags, c.result ? 0x420u : 99u);
    EXPECT_TRUE(Near(normal, c.normal));
    if (c.result) {
      EXPECT_TRUE(Near(point, c.point));
    }
  }
}

TEST(ColIntersect, OrientedBoxCornersAndBounds) {
  const float s = 0.70710677f;
  const COL_tdst_OrientedBox box{{10, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, 1, 2, 3};
  V corners[8];
  COL_GetOrientedBoxCorners(corners, &box);
  const V expected[8] = {{9, -2, -3}, {11, -2, -3}, {11, 2, -3}, {9, 2, -3},
                         {9, -2, 3},  {11, -2, 3},  {11, 2, 3},  {9, 2, 3}};
  for (int i = 0; i < 8; ++i) EXPECT_TRUE(Near(corners[i], expected[i])) << i;

  const COL_tdst_OrientedBox turned{{0, 0, 0}, {s, s, 0}, {-s, s, 0}, {0, 0, 1}, 1, 1, 1};
  V bounds[2];
  COL_GetOrientedBoxBounds(bounds, &turned);
  EXPECT_TRUE(Near(bounds[0], {2 * s, 2 * s, 1}));  // maximum first
  EXPECT_TRUE(Near(bounds[1], {-2 * s, -2 * s, -1}));

  const COL_tdst_Parallelogram face{{1, 1, 1}, {0, 0, 1}, {2, -1, 0}, {0, 3, 0}};
  COL_GetParallelogramBounds(bounds, &face);
  EXPECT_TRUE(Near(bounds[0], {3, 4, 1}));
  EXPECT_TRUE(Near(bounds[1], {1, 0, 1}));
}

}  // namespace

}  // namespace col_intersect_test
