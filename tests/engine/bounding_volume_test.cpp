/*
 * Checks how a bounding volume is told apart, converted, merged, grown and computed from geometry.
 * A volume takes one of three forms in the same fields: the bits of st_Max.z mark a sphere (-1) or
 * a cylinder (-2), and ordinary coordinates there mean a box. The helpers write a form straight
 * into the struct, the engine call under test rewrites it, and the test reads back the fields and
 * the marker. Calls that end in an assertion stop run as death tests, with the message box sent to
 * stderr. Objects come from the fixture, which removes them after each test.
 */
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstring>
#include <cstdio>
#include <vector>

#include "base/memory/allocator.h"
#include "engine/obj/obj.h"
#include "gfx/geo/geo.h"
#include "gfx/gro/gro.h"
#include "platform/message_box.h"

namespace bounding_volume_test {

namespace {

// The marker has to be read as an integer: -1 and -2 as float bits are NaNs, which compare unequal
// even to themselves.
i32 MarkerOf(const OBJ_tdst_BV* bv) { return std::bit_cast<i32>(bv->st_Max.z); }

void ExpectVec(const MATH_tdst_Vector& v, float x, float y, float z) {
  EXPECT_FLOAT_EQ(v.x, x);
  EXPECT_FLOAT_EQ(v.y, y);
  EXPECT_FLOAT_EQ(v.z, z);
}

// Fills both the working box and the stored box, so a test can tell afterwards which of the two a
// call rewrote. Writing st_Max.z also wipes a sphere or cylinder marker left from an earlier step.
void Box(OBJ_tdst_BV* bv, MATH_tdst_Vector min, MATH_tdst_Vector max) {
  bv->st_Min = bv->st_BoxMin = min;
  bv->st_Max = bv->st_BoxMax = max;
}

// Leaves st_BoxMin and st_BoxMax as they were; the centre goes in st_Min and the radius in
// st_Max.x.
void Sphere(OBJ_tdst_BV* bv, MATH_tdst_Vector centre, float radius) {
  bv->st_Min = centre;
  bv->st_Max = {radius, 0, std::bit_cast<float>(-1)};
}

// Same layout as the sphere, with half the height, measured along z, in st_Max.y.
void Cylinder(OBJ_tdst_BV* bv, MATH_tdst_Vector centre, float radius, float half) {
  bv->st_Min = centre;
  bv->st_Max = {radius, half, std::bit_cast<float>(-2)};
}

// The assertion stop shows its box through the hook: stderr carries the text.
void CaptureBox() {
  plat::SetMessageBoxHook([](const char* t, const char*, u32) {
    fprintf(stderr, "box[%s]", t);
    return 1;
  });
}

class BV : public ::testing::Test {
 protected:
  OBJ_tdst_GameObject* Make(u32 identity) {
    objects_.push_back(OBJ_GameObject_Create(identity));
    return objects_.back();
  }
  // Runs after a failed ASSERT too, so objects made through Make are removed on that path as well;
  // a test must not remove them itself.
  void TearDown() override {
    for (auto* o : objects_) OBJ_GameObject_Remove(o, 0);
  }
  std::vector<OBJ_tdst_GameObject*> objects_;
};

TEST_F(BV, FormsAndEmptiness) {
  OBJ_tdst_BV bv{};
  EXPECT_EQ(OBJ_BV_GetType(&bv), OBJ_C_BV_AABBox);
  EXPECT_TRUE(OBJ_BV_IsEmpty(&bv));
  Box(&bv, {-1, -1, -1}, {0, 0, 0.5f});
  EXPECT_FALSE(OBJ_BV_IsEmpty(&bv));
  Box(&bv, {-1, -1, -1}, {0, 0, 0});  // only the maximum counts
  EXPECT_TRUE(OBJ_BV_IsEmpty(&bv));
  // Emptiness of a sphere goes by the radius: a centre away from the origin does not make it
  // filled.
  Sphere(&bv, {1, 1, 1}, 0);
  EXPECT_EQ(OBJ_BV_GetType(&bv), OBJ_C_BV_Sphere);
  EXPECT_TRUE(OBJ_BV_IsSphere(&bv));
  EXPECT_TRUE(OBJ_BV_IsEmpty(&bv));
  // A flat cylinder still counts as filled, since its radius is 2 although its half height is 0.
  Cylinder(&bv, {0, 0, 0}, 2, 0);
  EXPECT_EQ(OBJ_BV_GetType(&bv), OBJ_C_BV_Cylinder);
  EXPECT_FALSE(OBJ_BV_IsSphere(&bv));
  EXPECT_FALSE(OBJ_BV_IsEmpty(&bv));
}

TEST_F(BV, Conversions) {
  MATH_InitModule();  // the table square root
  OBJ_tdst_BV bv{};
  Box(&bv, {-1, -2, -3}, {1, 2, 3});
  OBJ_BV_Convert(&bv, OBJ_C_BV_Sphere);
  ExpectVec(bv.st_Min, 0, 0, 0);
  EXPECT_FLOAT_EQ(bv.st_Max.x, 3.7416575f);  // |(1, 2, 3)|
  EXPECT_EQ(MarkerOf(&bv), -1);
  ExpectVec(bv.st_BoxMin, -1, -2, -3);  // the stored box stays
  ExpectVec(bv.st_BoxMax, 1, 2, 3);

  Box(&bv, {0, 0, 0}, {2, 2, 2});
  bv.st_Max.y = 2;
  OBJ_BV_Convert(&bv, OBJ_C_BV_Cylinder);
  // The cylinder's radius is half the box's full diagonal, height included: sqrt(1 + 1 + 1), not
  // the sqrt(2) of the base alone.
  ExpectVec(bv.st_Min, 1, 1, 1);
  EXPECT_FLOAT_EQ(bv.st_Max.x, MATH_SqrtFloat(3.0f));
  EXPECT_EQ(bv.st_Max.y, 1.0f);  // half the box's height
  EXPECT_EQ(MarkerOf(&bv), -2);
  ExpectVec(bv.st_BoxMin, 0, 0, 0);
  ExpectVec(bv.st_BoxMax, 2, 2, 2);
  // A box off the origin with three different sides: the half height is
  // half the height, not half the sum of the two ends.
  Box(&bv, {-1, -2, 1}, {3, 4, 6});
  OBJ_BV_Convert(&bv, OBJ_C_BV_Cylinder);
  // Centre ((-1+3)/2, (-2+4)/2, (1+6)/2) = (1, 1, 3.5). The half sides are 2, 3 and 2.5, so the
  // squared radius is 4 + 9 + 6.25 = 19.25 and the half height is 2.5.
  ExpectVec(bv.st_Min, 1, 1, 3.5f);
  EXPECT_FLOAT_EQ(bv.st_Max.x, MATH_SqrtFloat(19.25f));
  EXPECT_EQ(bv.st_Max.y, 2.5f);
  EXPECT_EQ(MarkerOf(&bv), -2);

  Box(&bv, {0, 0, 0}, {2, 2, 2});
  OBJ_BV_Convert(&bv, OBJ_C_BV_Sphere);
  ExpectVec(bv.st_Min, 1, 1, 1);
  EXPECT_FLOAT_EQ(bv.st_Max.x, MATH_SqrtFloat(3.0f));
  EXPECT_EQ(MarkerOf(&bv), -1);

  Sphere(&bv, {1, 2, 3}, 1);
  OBJ_BV_Convert(&bv, OBJ_C_BV_AABBox);
  // Centre minus and plus the radius on each axis: 1-1 to 1+1, 2-1 to 2+1, 3-1 to 3+1. Conversion
  // to a box also rewrites the stored box, which still held 0 to 2 from the step before.
  ExpectVec(bv.st_Min, 0, 1, 2);
  ExpectVec(bv.st_Max, 2, 3, 4);
  ExpectVec(bv.st_BoxMax, 2, 3, 4);

  Sphere(&bv, {0, 0, 0}, 2);
  OBJ_BV_Convert(&bv, OBJ_C_BV_Cylinder);
  // The sphere's radius of 2 serves as both the radius and the half height.
  EXPECT_EQ(bv.st_Max.x, 2.0f);
  EXPECT_EQ(bv.st_Max.y, 2.0f);
  EXPECT_EQ(MarkerOf(&bv), -2);

  Cylinder(&bv, {0, 0, 1}, 1, 2);
  OBJ_BV_Convert(&bv, OBJ_C_BV_AABBox);
  // The radius 1 opens x and y about 0, and the half height 2 opens z about 1, giving -1 to 3.
  ExpectVec(bv.st_Min, -1, -1, -1);
  ExpectVec(bv.st_Max, 1, 1, 3);

  Cylinder(&bv, {0, 0, 0}, 3, 4);
  OBJ_BV_Convert(&bv, OBJ_C_BV_Sphere);
  // The sphere must reach the cylinder's rim: sqrt(3*3 + 4*4) = 5. The table root is only
  // approximate, hence the relative tolerance here and the exact comparison with MATH_FastSqrt
  // below.
  EXPECT_NEAR(bv.st_Max.x, 5.0f, 5.0f / 1024);  // the table square root
  EXPECT_EQ(bv.st_Max.x, MATH_FastSqrt(25.0f));
  EXPECT_EQ(MarkerOf(&bv), -1);

  OBJ_tdst_BV before = bv;
  OBJ_BV_Convert(&bv, OBJ_C_BV_KeepType);
  // Compared as bytes because the sphere's marker is a NaN and would fail a float comparison with
  // itself.
  EXPECT_EQ(std::memcmp(&bv, &before, sizeof bv), 0);
}

TEST_F(BV, ExpandBoxByTurnedVector) {
  MATH_tdst_Matrix m;
  MATH_SetIdentityMatrix(&m);
  MATH_MakeRotationZ(&m, 1.5707964f, 1);  // X turns to Y
  const MATH_tdst_Vector scale{2, 2, 2};
  MATH_SetScale(&m, &scale);
  struct {
    MATH_tdst_Vector v;
    i32 bNoScale;
    MATH_tdst_Vector min, max;
  } cases[] = {
      {{0.5f, 0, 0}, 0, {-1, -1, -1}, {1, 1, 1}},   // inside after the turn and scale: nothing changes
      {{1, 0, 0}, 0, {-1, -1, -1}, {1, 2, 1}},      // (0, 2, 0)
      {{1, 0, 0}, 1, {-1, -1, -1}, {1, 1, 1}},      // (0, 1, 0) without the scale
      {{0, 0, -3}, 1, {-1, -1, -3}, {1, 1, 1}},
  };
  // Each case starts from a fresh box, corner 0 the minimum and corner 1 the maximum. The angle is
  // only close to a quarter turn, so tiny remainders stay in x and y and the checks need a
  // tolerance. In the last case the turn about Z leaves z alone, so only the minimum z moves, to
  // -3.
  for (const auto& c : cases) {
    MATH_tdst_Vector box[2] = {{-1, -1, -1}, {1, 1, 1}};
    OBJ_BV_ExpandBox(box, &m, &c.v, c.bNoScale);
    EXPECT_NEAR(box[0].x, c.min.x, 1e-6f);
    EXPECT_NEAR(box[0].y, c.min.y, 1e-6f);
    EXPECT_NEAR(box[0].z, c.min.z, 1e-6f);
    EXPECT_NEAR(box[1].x, c.max.x, 1e-6f);
    EXPECT_NEAR(box[1].y, c.max.y, 1e-6f);
    EXPECT_NEAR(box[1].z, c.max.z, 1e-6f);
  }
}

TEST_F(BV, ImpossibleConversionsStop) {
  // The form picks the volume to start from, and the type is handed raw to the conversion. A box
  // given type 7 reports an unknown type, not the message for boxes.
  struct {
    int form;
    i32 type;
    const char* text;
  } cases[] = {
      {0, 0, "Cannot convert AABBox BV to that type\\."},
      {1, 1, "Cannot convert spherical BV to that type\\."},
      {2, 2, "Cannot convert cylinder BV to that type\\."},
      {0, 7, "Unknown BV type"},
  };
  for (auto c : cases) {
    OBJ_tdst_BV bv{};
    if (c.form == 0) Box(&bv, {0, 0, 0}, {1, 1, 1});
    if (c.form == 1) Sphere(&bv, {0, 0, 0}, 1);
    if (c.form == 2) Cylinder(&bv, {0, 0, 0}, 1, 1);
    // The statement runs in a child process, so neither the hook nor the stop reaches the next
    // case. The pattern is searched for in the child's stderr, which is why the hook must be set
    // inside the block.
    EXPECT_EXIT(
        {
          CaptureBox();
          OBJ_BV_Convert(&bv, c.type);
        },
        ::testing::ExitedWithCode(255), c.text);
  }
}

TEST_F(BV, MergeGrowsABoxByAnotherBox) {
  OBJ_tdst_GameObject* a = Make(0);
  OBJ_tdst_GameObject* b = Make(0);
  a->pst_Matrix->T = {1, 0, 0};
  b->pst_Matrix->T = {6, 0, -1};
  Box(a->pst_BV, {-1, -1, -1}, {1, 1, 1});
  Box(b->pst_BV, {-1, -2, -1}, {1, 0.5f, 1});
  OBJ_MergeBVs(a, b);
  // The second box is carried over by the difference of the two positions, (5, 0, -1): it becomes
  // (4, -2, -2) to (6, 0.5, 0). The union with (-1, -1, -1) to (1, 1, 1) then gives the values
  // below.
  ExpectVec(a->pst_BV->st_Min, -1, -2, -2);
  ExpectVec(a->pst_BV->st_Max, 6, 1, 1);
  ExpectVec(a->pst_BV->st_BoxMax, 1, 1, 1);  // the stored box is left alone

  Sphere(b->pst_BV, {0, 0, 0}, 50);
  OBJ_tdst_BV before{};
  std::memcpy(&before, a->pst_BV.get(), OBJ_C_BVShortSize);  // a short-form volume
  OBJ_MergeBVs(a, b);  // a sphere into a box: nothing, no stop
  EXPECT_EQ(std::memcmp(a->pst_BV.get(), &before, OBJ_C_BVShortSize), 0);
}

TEST_F(BV, UnsupportedMergesStop) {
  OBJ_tdst_GameObject* a = Make(0);
  OBJ_tdst_GameObject* b = Make(0);
  // The first form belongs to the object that receives the merge, the second to the one merged in.
  // A cylinder into a box stops, whereas a sphere into a box is passed over quietly, as the
  // previous test shows.
  struct {
    int fa, fb;
  } cases[] = {{0, 2}, {1, 0}, {1, 1}, {2, 2}};
  for (auto c : cases) {
    auto set = [](OBJ_tdst_BV* bv, int form) {
      if (form == 0) Box(bv, {0, 0, 0}, {1, 1, 1});
      if (form == 1) Sphere(bv, {0, 0, 0}, 1);
      if (form == 2) Cylinder(bv, {0, 0, 0}, 1, 1);
    };
    set(a->pst_BV, c.fa);
    set(b->pst_BV, c.fb);
    EXPECT_EXIT(
        {
          CaptureBox();
          OBJ_MergeBVs(a, b);
        },
        ::testing::ExitedWithCode(255), "Operation not supported Modify OBJ_MergeBVs|Operation not supported");
  }
}

TEST_F(BV, WorldCentre) {
  OBJ_tdst_GameObject* o = Make(0);
  MATH_tdst_Matrix* m = o->pst_Matrix;
  MATH_MakeRotationZ(m, 1.5707964f, 1);
  m->T = {10, 0, 0};
  Box(o->pst_BV, {0, 0, 0}, {2, 4, 6});
  MATH_tdst_Vector c;
  OBJ_BV_GetWorldCenter(o, &c);
  // The box's middle (1, 2, 3) is only moved by the position (10, 0, 0); the quarter turn in the
  // matrix must not touch it.
  ExpectVec(c, 11, 2, 3);  // a box is in world axes
  Sphere(o->pst_BV, {1, 0, 0}, 1);
  OBJ_BV_GetWorldCenter(o, &c);
  MATH_tdst_Vector rotated;
  MATH_tdst_Vector centre{1, 0, 0};
  // A sphere's centre, unlike a box's, turns with the object: (1, 0, 0) becomes about (0, 1, 0)
  // before the position is added.
  MATH_TransformVectorNoScale(&rotated, m, &centre);
  EXPECT_NEAR(c.x, 10 + rotated.x, 1e-6f);
  EXPECT_NEAR(c.y, rotated.y, 1e-6f);
}

TEST_F(BV, IncrementalSphere) {
  OBJ_tdst_BV bv{};
  MATH_tdst_Vector origin{0, 0, 0}, far{3, 0, 0}, near{0.5f, 0, 0}, scale{2, 2, 2};
  OBJ_BV_MakeSphere(&bv, &origin, 1, nullptr);
  EXPECT_EQ(MarkerOf(&bv), -1);
  OBJ_BV_GrowSphere(&bv, &near, nullptr);  // inside: nothing moves
  ExpectVec(bv.st_Min, 0, 0, 0);
  OBJ_BV_GrowSphere(&bv, &far, nullptr);
  // The old sphere spans -1 to 1 on x and the new point lies at 3. The grown one spans -1 to 3, so
  // the far side stays put, the centre moves to 1 and the radius becomes 2.
  ExpectVec(bv.st_Min, 1, 0, 0);
  EXPECT_FLOAT_EQ(bv.st_Max.x, 2.0f);
  OBJ_BV_MakeSphere(&bv, &near, 0, &scale);
  ExpectVec(bv.st_Min, 1, 0, 0);
  OBJ_BV_GrowSphere(&bv, &far, &scale);  // (6, 0, 0): centre halfway, radius half the span
  ExpectVec(bv.st_Min, 3.5f, 0, 0);
  EXPECT_FLOAT_EQ(bv.st_Max.x, 2.5f);
}

TEST_F(BV, GeometryBoxes) {
  OBJ_tdst_GameObject* o = Make(OBJ_C_IdentityFlag_GeoBV);
  OBJ_tdst_BV* bv = o->pst_BV;
  MATH_tdst_Vector p1{-1, -2, -3}, p2{1, 2, 3}, s{2, 1, 1};
  // The first point starts the box and the second widens it, so this call has to come first.
  // Points are scaled on the way in: x doubles from -1 and 1 to -2 and 2.
  OBJ_BV_GeoBoxFromPoint(bv, &p1, &s);
  OBJ_BV_GeoBoxAddPoint(bv, &p2, &s);
  ExpectVec(bv->st_GeoMin, -2, -2, -3);
  ExpectVec(bv->st_GeoMax, 2, 2, 3);
  OBJ_BV_SphereFromGeoBox(bv);
  ExpectVec(bv->st_Min, 0, 0, 0);
  // Half sides 2, 2 and 3 give sqrt(4 + 4 + 9).
  EXPECT_FLOAT_EQ(bv->st_Max.x, MATH_SqrtFloat(17.0f));

  MATH_tdst_Matrix* m = o->pst_Matrix;
  MATH_MakeRotationZ(m, 1.5707964f, 1);
  // Replaces the sphere just made with a box around the turned geometry box. The quarter turn
  // swaps the x and y sides, which are equal here, so the extents stay 2, 2 and 3.
  OBJ_BV_WorldBoxFromGeoBox(o);
  EXPECT_NEAR(bv->st_Min.x, -2, 1e-5f);
  EXPECT_NEAR(bv->st_Max.y, 2, 1e-5f);
  EXPECT_NEAR(bv->st_Min.z, -3, 1e-5f);
  EXPECT_NEAR(bv->st_Max.z, 3, 1e-5f);

  MATH_tdst_Matrix scaled;
  MATH_SetIdentityMatrix(&scaled);
  scaled.lType = 0;
  MATH_tdst_Vector three{3, 3, 3};
  MATH_SetScale(&scaled, &three);
  MATH_tdst_Vector one{1, -1, 0};
  OBJ_BV_BoxFromPoint(bv, &scaled, &one);
  // One point gives a box with both corners on it, here (1, -1, 0) times 3.
  ExpectVec(bv->st_Min, 3, -3, 0);
  ExpectVec(bv->st_Max, 3, -3, 0);
}

TEST_F(BV, DefaultVolumes) {
  OBJ_tdst_GameObject* s = Make(0);
  // The flag chooses the form: true gives a sphere, false a box.
  OBJ_BV_SetHalfUnit(s, true);
  EXPECT_EQ(s->pst_BV->st_Max.x, 0.5f);
  EXPECT_EQ(MarkerOf(s->pst_BV), -1);
  OBJ_BV_SetUnit(s, false);
  ExpectVec(s->pst_BV->st_Min, -1, -1, -1);
  ExpectVec(s->pst_BV->st_BoxMax, 1, 1, 1);

  OBJ_tdst_GameObject* l = Make(OBJ_C_IdentityFlag_GeoBV);
  OBJ_BV_SetHalfUnit(l, false);
  ExpectVec(l->pst_BV->st_Max, 0.5f, 0.5f, 0.5f);
  ExpectVec(l->pst_BV->st_GeoMin, -0.5f, -0.5f, -0.5f);
  OBJ_BV_SetUnit(l, true);  // the long form: only the geometry box
  ExpectVec(l->pst_BV->st_Max, 0.5f, 0.5f, 0.5f);
  ExpectVec(l->pst_BV->st_GeoMax, 1, 1, 1);

  // Copy takes the long form only from a long-form source.
  OBJ_tdst_GameObject* c = Make(OBJ_C_IdentityFlag_GeoBV);
  // The source comes first, the destination second.
  OBJ_BV_Copy(l, c);
  ExpectVec(c->pst_BV->st_GeoMax, 1, 1, 1);
}

TEST_F(BV, ComputeConvertsOrKeeps) {
  OBJ_tdst_GameObject* o = Make(0x80);
  Sphere(o->pst_BV, {0, 0, 0}, 2);
  // The second argument chooses between recomputing (0) and filling only an empty volume (1).
  OBJ_ComputeBV(o, 0, OBJ_C_BV_Cylinder);  // a filled volume of another form is converted
  EXPECT_EQ(MarkerOf(o->pst_BV), -2);
  EXPECT_EQ(o->pst_BV->st_Max.y, 2.0f);

  // Status 0x2000000 keeps the volume.
  OBJ_tdst_GameObject* kept = Make(0x80);
  kept->ul_StatusFlags |= 0x2000000;
  Box(kept->pst_BV, {0, 0, 0}, {4, 4, 4});
  OBJ_ComputeBV(kept, 0, OBJ_C_BV_AABBox);
  ExpectVec(kept->pst_BV->st_Max, 4, 4, 4);

  // Identity 0x80 without a visual gets the unit volume.
  OBJ_tdst_GameObject* unit = Make(0x80);
  OBJ_ComputeBV(unit, 1, OBJ_C_BV_AABBox);
  ExpectVec(unit->pst_BV->st_Max, 1, 1, 1);
  // Already filled and asked only when empty: kept.
  unit->pst_BV->st_Max.x = 7;
  // No computation would give the 7 written above, so finding it afterwards proves the volume was
  // not rebuilt.
  OBJ_ComputeBV(unit, 1, OBJ_C_BV_AABBox);
  EXPECT_EQ(unit->pst_BV->st_Max.x, 7.0f);

  // An animated object takes the merge of its bones, none here: the zero box.
  OBJ_tdst_GameObject* anim = Make(OBJ_C_IdentityFlag_Anims);
  // Starts filled, so that an empty result can only come from the compute.
  Box(anim->pst_BV, {0, 0, 0}, {3, 3, 3});
  OBJ_ComputeBV(anim, 0, OBJ_C_BV_KeepType);
  EXPECT_TRUE(OBJ_BV_IsEmpty(anim->pst_BV));
}

// The volume of a visual's geometry, built through the object's compute:
// the vertices through the matrix's scale (x 2, y 3, z 0.5), directly (box),
// by the geometry box (identity 0x80000) or as a sphere about it; an axis
// with no extent opens by 0.01 below.
TEST_F(BV, VolumesFromTheVerticesOfTheGeometry) {
  GRO_InitTypeTable();
  GRO_GeometryRegister();
  // Traced for the three shared points: scaled they are (2, 0, 1), (-6, 6, 0) and (0, -3, 4), so
  // the box runs from (-6, -3, 0) to (2, 6, 4). Its half sides 4, 4.5 and 2 give the sphere's
  // squared radius, 16 + 20.25 + 4 = 40.25. In the flat case both points land on z = 1, and the
  // minimum drops to 0.99.
  struct Case {
    const char* what;
    u32 identity;
    i32 type;
    std::vector<MATH_tdst_Vector> points;
    MATH_tdst_Vector min, max;  // the sphere: centre, radius in max.x
  } cases[] = {
      {"box", 0, OBJ_C_BV_AABBox, {{1, 0, 2}, {-3, 2, 0}, {0, -1, 8}}, {-6, -3, 0}, {2, 6, 4}},
      {"geometry box", OBJ_C_IdentityFlag_GeoBV, OBJ_C_BV_AABBox, {{1, 0, 2}, {-3, 2, 0}, {0, -1, 8}}, {-6, -3, 0},
       {2, 6, 4}},
      {"sphere of the geometry box", OBJ_C_IdentityFlag_GeoBV, OBJ_C_BV_Sphere,
       {{1, 0, 2}, {-3, 2, 0}, {0, -1, 8}}, {-2, 1.5f, 2}, {std::sqrt(40.25f), 0, 0}},
      {"flat in z", 0, OBJ_C_BV_AABBox, {{1, 0, 2}, {-3, 2, 2}}, {-6, 0, 0.99f}, {2, 6, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    OBJ_tdst_GameObject* o = Make(OBJ_C_IdentityFlag_BaseObject | OBJ_C_IdentityFlag_Visu | c.identity);
    OBJ_tdst_Visual* v = OBJ_pst_GetVisual(o);
    ASSERT_NE(v, nullptr);
    const i32 n = static_cast<i32>(c.points.size());
    GRO_tdst_Geometry* g = GRO_GeometryCreate(n, 0, 0, 0);
    for (i32 i = 0; i < n; ++i) g->dst_Point.get()[i] = c.points[static_cast<size_t>(i)];
    v->pst_GraphicObject = &g->st_Header;
    MATH_tdst_Matrix* m = OBJ_pst_GetAbsoluteMatrix(o);
    MATH_SetIdentityMatrix(m);
    m->T = {10, 20, 30};  // no part of a box about the object
    m->lType = MATH_Ci_Translation;
    const MATH_tdst_Vector scale{2, 3, 0.5f};
    MATH_SetScale(m, &scale);
    OBJ_ComputeBV(o, 0, c.type);
    OBJ_tdst_BV* bv = o->pst_BV;
    if (c.type == OBJ_C_BV_Sphere) {
      EXPECT_EQ(MarkerOf(bv), -1);
      EXPECT_NEAR(bv->st_Min.x, c.min.x, 1e-5f);
      EXPECT_NEAR(bv->st_Min.y, c.min.y, 1e-5f);
      EXPECT_NEAR(bv->st_Min.z, c.min.z, 1e-5f);
      EXPECT_NEAR(bv->st_Max.x, c.max.x, 1e-5f);
    } else {
      ExpectVec(bv->st_Min, c.min.x, c.min.y, c.min.z);
      ExpectVec(bv->st_Max, c.max.x, c.max.y, c.max.z);
      ExpectVec(bv->st_BoxMin, c.min.x, c.min.y, c.min.z);
      ExpectVec(bv->st_BoxMax, c.max.x, c.max.y, c.max.z);
    }
    if (c.identity & OBJ_C_IdentityFlag_GeoBV) {
      // Written out because in the sphere case the expected minimum and maximum hold the centre
      // and radius instead.
      ExpectVec(bv->st_GeoMin, -6, -3, 0);
      ExpectVec(bv->st_GeoMax, 2, 6, 4);
    }
    // The compute also links the geometry to the volume of the object that shows it.
    EXPECT_EQ(g->p_BV.get(), bv);
    // Unhooked before the geometry is freed, since the object lives on until TearDown and its
    // visual would otherwise point at released memory. GRO_GeometryFree leaves the geometry's own
    // block, which MEM_Free then gives back.
    v->pst_GraphicObject = nullptr;
    GRO_GeometryFree(g);
    MEM_Free(g);
  }
}

}  // namespace

}  // namespace bounding_volume_test
