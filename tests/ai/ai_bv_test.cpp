// The bounding-volume functions of scripts: sizes, corners, random points.
#include <cstring>

#include "ai/library/ai_bv.h"
#include "ai_call_fixture.h"
#include "platform/crt.h"

namespace ai_bv_test {

namespace {

using namespace aitest;

// Gives objects a box or sphere volume by hand and calls the library ids on them. Some tests count
// random draws, so TearDown seeds the generator again whatever a test did to it.
class AiBV : public AiCall {
 protected:
  void TearDown() override {
    plat::SRand(1);
    AiCall::TearDown();
  }
  OBJ_tdst_GameObject* Box(MATH_tdst_Vector min, MATH_tdst_Vector max) {
    OBJ_tdst_GameObject* o = Object();
    OBJ_tdst_BV* bv = o->pst_BV.get();
    // Both corner pairs start equal, so the later checks can tell that a corner setter writes one
    // pair as well as the other.
    bv->st_Min = bv->st_BoxMin = min;
    bv->st_Max = bv->st_BoxMax = max;
    EXPECT_EQ(OBJ_BV_GetType(bv), OBJ_C_BV_AABBox);
    return o;
  }
  OBJ_tdst_GameObject* Sphere(MATH_tdst_Vector centre, float radius) {
    OBJ_tdst_GameObject* o = Object();
    const MATH_tdst_Vector one{1, 1, 1};
    OBJ_BV_MakeSphere(o->pst_BV.get(), &centre, radius, &one);
    EXPECT_EQ(OBJ_BV_GetType(o->pst_BV.get()), OBJ_C_BV_Sphere);
    return o;
  }
  // How many values of the generator a call of 11202 drew.
  int Draws(OBJ_tdst_GameObject* o, i32 middle) {
    // Seeds, calls, takes the next value and looks up its place in a replay from the same seed.
    // After 2 draws the next value is the third, found at n 2. More than 7 draws give -1, and the
    // lookup needs the first values of the sequence to differ.
    plat::SRand(1);
    Call(11202, o, {I(middle)}, Val::V);
    const i32 next = plat::Rand();
    plat::SRand(1);
    for (int n = 0; n < 8; ++n)
      if (plat::Rand() == next) return n;
    return -1;
  }
};

TEST_F(AiBV, SizesAndCorners) {
  OBJ_tdst_GameObject* box = Box({-1, -2, -3}, {1, 2, 3});
  // The box measures 2 by 4 by 6: 3 is half its longest side, 1 half its shortest.
  EXPECT_EQ(Call(11201, box, {}, Val::F).f, 3.0f);
  EXPECT_EQ(Call(11207, box, {}, Val::F).f, 1.0f);
  ExpectVec(Call(11203, box, {}, Val::V).v, -1, -2, -3);
  ExpectVec(Call(11205, box, {}, Val::V).v, 1, 2, 3);
  Call(11204, box, {V(-5, -5, -5)});
  Call(11206, box, {V(5, 6, 7)});
  ExpectVec(box->pst_BV->st_Min, -5, -5, -5);
  ExpectVec(box->pst_BV->st_BoxMin, -5, -5, -5);
  ExpectVec(box->pst_BV->st_Max, 5, 6, 7);
  ExpectVec(box->pst_BV->st_BoxMax, 5, 6, 7);

  OBJ_tdst_GameObject* sphere = Sphere({0, 0, 1}, 0.5f);
  EXPECT_EQ(Call(11201, sphere, {}, Val::F).f, 0.5f);
  EXPECT_EQ(Call(11207, sphere, {}, Val::F).f, 0.5f);
  // The corners are plus and minus the radius; the centre's z of 1 is not added.
  ExpectVec(Call(11203, sphere, {}, Val::V).v, -0.5f, -0.5f, -0.5f);
  ExpectVec(Call(11205, sphere, {}, Val::V).v, 0.5f, 0.5f, 0.5f);
  // A plain object's volume is the short form: four vectors, no geometry box.
  OBJ_tdst_BV before{};
  std::memcpy(&before, sphere->pst_BV.get(), OBJ_C_BVShortSize);
  Call(11204, sphere, {V(-5, -5, -5)});
  Call(11206, sphere, {V(5, 5, 5)});
  EXPECT_EQ(std::memcmp(&before, sphere->pst_BV.get(), OBJ_C_BVShortSize), 0);
}

TEST_F(AiBV, RandomPoints) {
  OBJ_tdst_GameObject* box = Box({0, 0, 0}, {2, 4, 6});
  OBJ_pst_GetAbsoluteMatrix(box)->T = {10, 20, 30};
  for (int i = 0; i < 20; ++i) {
    const MATH_tdst_Vector p = Call(11202, box, {I(1)}, Val::V).v;
    // 30 plus the middle of 0 to 6.
    EXPECT_EQ(p.z, 33.0f);
    EXPECT_GE(p.x, 10.0f);
    EXPECT_LE(p.x, 12.0f);
    EXPECT_GE(p.y, 20.0f);
    EXPECT_LE(p.y, 24.0f);
    const MATH_tdst_Vector q = Call(11202, box, {I(0)}, Val::V).v;
    EXPECT_GE(q.z, 30.0f);
    EXPECT_LE(q.z, 36.0f);
  }
  EXPECT_EQ(Draws(box, 1), 2);
  EXPECT_EQ(Draws(box, 0), 3);
  OBJ_tdst_GameObject* sphere = Sphere({0, 0, 1}, 0.5f);
  OBJ_pst_GetAbsoluteMatrix(sphere)->T = {10, 20, 30};
  EXPECT_EQ(Draws(sphere, 1), 2);
  EXPECT_EQ(Draws(sphere, 0), 3);
  const MATH_tdst_Vector p = Call(11202, sphere, {I(0)}, Val::V).v;
  EXPECT_GE(p.x, 9.5f);
  EXPECT_LE(p.x, 10.5f);
  // 30 plus the centre's z of 1, exact even though the middle was not asked for.
  EXPECT_EQ(p.z, 31.0f);
}

}  // namespace

}  // namespace ai_bv_test
