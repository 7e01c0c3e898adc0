// The dynamics step: forces, friction, limits, targets, paths, turning, the
// optional records and the world pass.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "base/clock/engine_clock.h"
#include "base/memory/allocator.h"
#include "ai/library/ai_dyn.h"
#include "ai/library/ai_obj.h"
#include "ai/library/ai_time.h"
#include "collision/col/col.h"
#include "collision/col/col_res.h"
#include "collision/dyn/dyn.h"
#include "engine/obj/obj.h"
#include "engine/world/world.h"
#include "platform/p32.h"

namespace dyn_test {

namespace {

constexpr u32 kDyna = OBJ_C_IdentityFlag_BaseObject | OBJ_C_IdentityFlag_Dyna;

void ExpectNear(const MATH_tdst_Vector& a, const MATH_tdst_Vector& b, float eps = 1e-5f) {
  EXPECT_NEAR(a.x, b.x, eps);
  EXPECT_NEAR(a.y, b.y, eps);
  EXPECT_NEAR(a.z, b.z, eps);
}

class Dynamics : public ::testing::Test {
 protected:
  void SetUp() override {
    frameTime_ = ENG_gf_FrameTime;
    ENG_gf_FrameTime = 0.1f;
    TIM_gf_TimeFactor = 1.0f;
  }
  void TearDown() override {
    for (OBJ_tdst_GameObject* o : objects_) OBJ_GameObject_Remove(o, 0);
    for (void* b : blocks_) MEM_Free(b);
    ENG_gf_FrameTime = frameTime_;
  }
  OBJ_tdst_GameObject* Make(u32 extraFlags = 0, u32 identity = kDyna) {
    OBJ_tdst_GameObject* o = OBJ_GameObject_Create(identity);
    objects_.push_back(o);
    o->ul_StatusFlags |= OBJ_C_StatusFlag_Ready;
    DYN_tdst_Dynamics* d = Dyna(o);
    if (d) DYN_SetDynamicsFlags(d, d->ul_DynFlags | extraFlags, d->ul_DynFlags);
    return o;
  }
  // Gravity (0, 0, -10), mass 1, friction k.
  OBJ_tdst_GameObject* Falling(float k, u32 extraFlags = 0) {
    OBJ_tdst_GameObject* o = Make(DYN_C_HasForces | extraFlags);
    Dyna(o)->pst_Forces->st_Gravity = {0, 0, -10};
    Dyna(o)->pst_Forces->st_Friction.x = k;
    return o;
  }
  static DYN_tdst_Dynamics* Dyna(OBJ_tdst_GameObject* o) { return o->pst_Body->pst_Dyna.get(); }
  static MATH_tdst_Vector& Pos(OBJ_tdst_GameObject* o) { return o->pst_Matrix->T; }
  static MATH_tdst_Vector Speed(OBJ_tdst_GameObject* o) {
    MATH_tdst_Vector v;
    AI_GetDynSpeed(Dyna(o), &v);
    return v;
  }
  static void SetSpeed(OBJ_tdst_GameObject* o, MATH_tdst_Vector v) { DYN_SetSpeedFromVector(Dyna(o), &v); }

  float frameTime_ = 0;
  std::vector<OBJ_tdst_GameObject*> objects_;
  std::vector<void*> blocks_;
};

TEST_F(Dynamics, ANewPartIsAwakeWithoutForces) {
  OBJ_tdst_GameObject* o = Make();
  DYN_tdst_Dynamics* d = Dyna(o);
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(d->ul_DynFlags, DYN_C_DefaultFlags);
  EXPECT_EQ(d->pst_X.get(), &Pos(o));
  EXPECT_FLOAT_EQ(d->f_InvMass, 1.0f);
  EXPECT_EQ(d->pst_Forces.get(), nullptr);
  EXPECT_EQ(DYN_GetDynamicsFlags(d), DYN_C_DefaultFlags);
  EXPECT_EQ(DYN_GetDynamicsFlags(nullptr), 0u);
}

TEST_F(Dynamics, GravityAndFrictionStepFromRest) {
  struct Case {
    float friction;
    u32 flags;
    float momentumZ, movedZ;
    float invMass = 1.0f;
  } cases[] = {
      {0.0f, 0, -1.0f, -0.05f},
      {0.0f, DYN_C_NoSpeedAveraging, -1.0f, -0.1f},
      {1.0f, 0, -10.0f + 10.0f * std::exp(-0.1f), 0.05f * (-10.0f + 10.0f * std::exp(-0.1f))},
      {0.0f, DYN_C_NoGravity, 0.0f, 0.0f},
      // Gravity pulls in proportion to the mass: mass 2 gains twice the
      // momentum and falls at the same speed.
      {0.0f, 0, -2.0f, -0.05f, 0.5f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.friction);
    OBJ_tdst_GameObject* o = Falling(c.friction, c.flags);
    Dyna(o)->f_InvMass = c.invMass;
    DYN_UpdateObject(o);
    ExpectNear(Dyna(o)->st_Momentum, {0, 0, c.momentumZ});
    ExpectNear(Pos(o), {0, 0, c.movedZ});
    ExpectNear(*DYN_GetPreviousPosition(o), {0, 0, 0});
  }
  // Only a dynamic object has a previous position, even with its body kept.
  OBJ_tdst_GameObject* o = Falling(0.0f);
  o->ul_IdentityFlags &= ~OBJ_C_IdentityFlag_Dyna;
  EXPECT_EQ(DYN_GetPreviousPosition(o), nullptr);
  o->ul_IdentityFlags |= OBJ_C_IdentityFlag_Dyna;
  EXPECT_NE(DYN_GetPreviousPosition(o), nullptr);
  EXPECT_EQ(DYN_GetPreviousPosition(nullptr), nullptr);
}

TEST_F(Dynamics, StepsNeedTheAwakeBitAndLeaveOutNothingElse) {
  OBJ_tdst_GameObject* o = Falling(0.0f);
  DYN_SetDynamicsFlags(Dyna(o), Dyna(o)->ul_DynFlags & ~DYN_C_Awake, Dyna(o)->ul_DynFlags);
  DYN_UpdateObject(o);
  ExpectNear(Pos(o), {0, 0, 0});
  // A stored force is integrated without a forces record (0x2).
  OBJ_tdst_GameObject* p = Make(DYN_C_ApplyStoredForce);
  Dyna(p)->st_Force = {10, 0, 0};
  DYN_UpdateObject(p);
  ExpectNear(Dyna(p)->st_Momentum, {1, 0, 0});
  // A fixed step moves by the constant force as speed, without the frame time.
  OBJ_tdst_GameObject* f = Make(DYN_C_HasForces | DYN_C_FixedStep);
  Dyna(f)->pst_Forces->st_Force = {2, 0, 0};
  DYN_UpdateObject(f);
  ExpectNear(Pos(f), {2, 0, 0});
}

TEST_F(Dynamics, ATargetCloserThanTheStepIsReachedExactly) {
  OBJ_tdst_GameObject* o = Make(DYN_C_StopAtTarget);
  SetSpeed(o, {10, 0, 0});
  Dyna(o)->st_Target = {0.37f, 0, 0};
  DYN_UpdateObject(o);
  EXPECT_EQ(Pos(o).x, 0.37f);
  EXPECT_EQ(Pos(o).y, 0.0f);
  // A target ahead of the step is not reached.
  Dyna(o)->st_Target = {5, 0, 0};
  DYN_UpdateObject(o);
  EXPECT_NEAR(Pos(o).x, 1.37f, 1e-5f);
}

TEST_F(Dynamics, SpeedLimits) {
  struct Case {
    float horizontal, vertical;
    bool forces;
    MATH_tdst_Vector in, out;
  } cases[] = {
      {5, 50, true, {10, 0, -20}, {5, 0, -20}},
      {5, 50, false, {10, 0, -20}, {5, 0, -20}},  // no forces record: the vertical is (0, 0, -1)
      {100, 5, true, {3, 0, -20}, {3, 0, -5}},
      {5, 5, true, {3, 4, 12}, {15.0f / 13, 20.0f / 13, 60.0f / 13}},
      {50, 50, true, {3, 4, 12}, {3, 4, 12}},
  };
  for (const Case& c : cases) {
    OBJ_tdst_GameObject* o = c.forces ? Falling(0.0f) : Make();
    DYN_tdst_Dynamics* d = Dyna(o);
    d->f_InvMass = 0.5f;
    d->f_SpeedLimitHoriz = c.horizontal;
    d->f_SpeedLimitVert = c.vertical;
    SetSpeed(o, c.in);
    DYN_ApplySpeedLimits(d);
    ExpectNear(Speed(o), c.out);
  }
}

TEST_F(Dynamics, RecordsFollowTheirFlags) {
  OBJ_tdst_GameObject* o = Make(DYN_C_ApplyStoredForce);
  DYN_tdst_Dynamics* d = Dyna(o);
  EXPECT_EQ(d->ul_DynFlags & (DYN_C_NoForces | DYN_C_ApplyStoredForce), DYN_C_ApplyStoredForce);
  DYN_SetDynamicsFlags(d, d->ul_DynFlags | DYN_C_HasForces, d->ul_DynFlags);
  EXPECT_EQ(d->ul_DynFlags & (DYN_C_ApplyStoredForce | DYN_C_HasForces), DYN_C_HasForces);
  ASSERT_NE(d->pst_Forces.get(), nullptr);
  ExpectNear(d->pst_Forces->st_Friction, {1, 0, 0});
  ExpectNear(d->pst_Forces->st_Gravity, {0, 0, 0});
  // Unchanged flags keep the records as they are.
  DYN_tdst_Forces* forces = d->pst_Forces.get();
  forces->st_Gravity.z = -3;
  DYN_SetDynamicsFlags(d, d->ul_DynFlags, d->ul_DynFlags);
  EXPECT_EQ(d->pst_Forces.get(), forces);
  EXPECT_EQ(forces->st_Gravity.z, -3.0f);

  const u32 records = DYN_C_HasRigidBody | DYN_C_HasContactParams | DYN_C_HasPath;
  DYN_SetDynamicsFlags(d, d->ul_DynFlags | records, d->ul_DynFlags);
  ASSERT_NE(d->pst_RigidBody.get(), nullptr);
  EXPECT_FLOAT_EQ(d->pst_RigidBody->f_AngularLimit, 3.4028222e38f);
  ExpectNear(d->pst_RigidBody->st_AngularVector, {0, 0, 0});
  ASSERT_NE(d->pst_ContactParams.get(), nullptr);
  EXPECT_EQ(d->pst_ContactParams->f_Rebound, 0.0f);
  EXPECT_EQ(d->pst_ContactParams->f_Slide, 1.0f);
  EXPECT_EQ(d->pst_ContactParams->f_SlopeCos2, 1.0f);
  ASSERT_NE(d->pst_Path.get(), nullptr);
  EXPECT_EQ(d->pst_Path->uc_Kind, DYN_C_PathNone);

  // Clearing 0x2, 0x4 and 0x8 sets 0x1 and frees the forces record.
  DYN_SetDynamicsFlags(d, d->ul_DynFlags & ~(DYN_C_ApplyStoredForce | DYN_C_HasForces | DYN_C_ForceCounts),
                       d->ul_DynFlags);
  EXPECT_TRUE(d->ul_DynFlags & DYN_C_NoForces);
  EXPECT_EQ(d->pst_Forces.get(), nullptr);
  DYN_SetDynamicsFlags(d, d->ul_DynFlags & ~records, d->ul_DynFlags);
  EXPECT_EQ(d->pst_RigidBody.get(), nullptr);
  EXPECT_EQ(d->pst_ContactParams.get(), nullptr);
  EXPECT_EQ(d->pst_Path.get(), nullptr);
  // An old word that claims a record the part lacks still gives it one.
  DYN_SetDynamicsFlags(d, d->ul_DynFlags | DYN_C_HasForces, d->ul_DynFlags | DYN_C_HasForces);
  EXPECT_NE(d->pst_Forces.get(), nullptr);
}

// A step with a rigid body: the torque turns into angular speed over the
// frame time and is spent; a speed over the limit is scaled down to it
// (the direction kept), one at or under it is left.
TEST_F(Dynamics, TorqueAddsToTheAngularSpeedUpToItsLimit) {
  const MATH_tdst_Vector w0{0.2f, -0.3f, 0.5f}, torque{1.0f, 2.0f, -3.0f};
  const MATH_tdst_Vector sum{0.3f, -0.1f, 0.2f};  // w0 + 0.1 torque
  const float length = std::sqrt(0.3f * 0.3f + 0.1f * 0.1f + 0.2f * 0.2f);
  struct Case {
    float limit;
    float scale;  // of the sum
  } cases[] = {{10.0f, 1.0f}, {0.4f, 1.0f}, {0.1f, 0.1f / length}, {0.0f, 0.0f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.limit);
    OBJ_tdst_GameObject* o = Make(DYN_C_HasRigidBody);
    DYN_tdst_RigidBody* body = Dyna(o)->pst_RigidBody.get();
    ASSERT_NE(body, nullptr);
    body->st_AngularVector = w0;
    body->st_Torque = torque;
    body->f_AngularLimit = c.limit;
    DYN_UpdateObject(o);
    ExpectNear(body->st_AngularVector, {sum.x * c.scale, sum.y * c.scale, sum.z * c.scale});
    ExpectNear(body->st_Torque, {0, 0, 0});
  }
  // Without the rigid-body flag nothing of it moves.
  OBJ_tdst_GameObject* o = Make(DYN_C_HasRigidBody);
  DYN_tdst_RigidBody* body = Dyna(o)->pst_RigidBody.get();
  body->st_AngularVector = w0;
  body->st_Torque = torque;
  Dyna(o)->ul_DynFlags &= ~DYN_C_HasRigidBody;
  DYN_UpdateObject(o);
  ExpectNear(body->st_AngularVector, w0);
  ExpectNear(body->st_Torque, torque);
}

TEST_F(Dynamics, ApproachParameters) {
  struct Case {
    MATH_tdst_Vector speed, target;
    float time;
    bool forces;
    i32 result;
  } cases[] = {
      {{0, 0, 0}, {4, 0, 0}, 2.0f, true, 1},
      {{0, 0, 0}, {4, 0, 0}, 2.0f, false, 0},
      {{0, 4, 0}, {4, 0, 0}, 2.0f, true, 0},  // |speed| = |target|
      {{1, 0, 0}, {0, 0, 0}, 2.0f, true, 0},  // zero target
      {{0, 0, 0}, {4, 0, 0}, 0.0f, true, 0},  // no time
  };
  for (const Case& c : cases) {
    OBJ_tdst_GameObject* o = c.forces ? Falling(0.5f) : Make();
    SetSpeed(o, c.speed);
    float k = -1;
    MATH_tdst_Vector f{-1, -1, -1};
    EXPECT_EQ(DYN_SetApproachParams(Dyna(o), &k, &f, &c.target, c.time), c.result);
    if (c.result) {
      const float expected = -std::log(1.0f / 11.0f) / 2.0f;
      EXPECT_NEAR(k, expected, 1e-5f);
      ExpectNear(f, {4 * expected, 0, 0});
      EXPECT_NEAR(Dyna(o)->pst_Forces->st_Friction.x, expected, 1e-5f);
      ExpectNear(Dyna(o)->pst_Forces->st_Force, f);
    } else if (c.forces && MATH_NormVector(&c.target) == MATH_NormVector(&c.speed)) {
      EXPECT_EQ(k, -1.0f);
      EXPECT_EQ(Dyna(o)->pst_Forces->st_Friction.x, 0.5f);
    }
  }
}

TEST_F(Dynamics, SpeedSettersAroundGravity) {
  OBJ_tdst_GameObject* o = Falling(0.0f);
  SetSpeed(o, {0, 0, -7});
  MATH_tdst_Vector s{1, 2, 3};
  DYN_SetSpeedKeepGravityPart(Dyna(o), &s);
  ExpectNear(Speed(o), {1, 2, -4});
  DYN_SetSpeedNoGravityPart(Dyna(o), &s);
  ExpectNear(Speed(o), {1, 2, 0});
  OBJ_tdst_GameObject* free = Make();
  DYN_SetSpeedNoGravityPart(Dyna(free), &s);
  ExpectNear(Speed(free), s);
  Dyna(o)->pst_Forces->st_Force = {3, 4, 0};
  EXPECT_FLOAT_EQ(DYN_GetForceNormOver(Dyna(o), 2.0f), 2.5f);
}

TEST_F(Dynamics, AnisotropicFrictionActsPerLocalAxis) {
  // The object is turned a quarter about z: its x axis is the world's y.
  OBJ_tdst_GameObject* o = Make(DYN_C_HasForces | DYN_C_AnisotropicFriction | DYN_C_NoGravity);
  MATH_MakeRotationZ(o->pst_Matrix.get(), 1.5707964f, 1);
  Dyna(o)->pst_Forces->st_Friction = {1, 0, 0};
  Dyna(o)->pst_Forces->st_Force = {10, 10, 0};
  DYN_UpdateObject(o);
  const float relaxed = 10 - 10 * std::exp(-0.1f);
  ExpectNear(Dyna(o)->st_Momentum, {1, relaxed, 0}, 1e-4f);
}

TEST_F(Dynamics, ASegmentPathHoldsTheObjectOnIt) {
  OBJ_tdst_GameObject* o = Make(DYN_C_HasPath);
  const MATH_tdst_Vector a{0, 0, 0}, b{10, 0, 0};
  DYN_SetPath(Dyna(o)->pst_Path.get(), DYN_C_PathSegment, &a, &b, &b, 0);
  Pos(o) = {1, 0, 0};
  SetSpeed(o, {1, 1, 0});
  DYN_UpdateObject(o);
  ExpectNear(Pos(o), {1.1f, 0, 0});
  ExpectNear(Speed(o), {1, 0, 0});
  ExpectNear(Dyna(o)->pst_Path->st_Direction, {1, 0, 0});
  SetSpeed(o, {2, 5, 0});
  DYN_UpdateObject(o);  // only the part along the path moves it
  ExpectNear(Pos(o), {1.3f, 0, 0});
  // Another kind follows no path.
  Dyna(o)->pst_Path->uc_Kind = 7;
  Dyna(o)->pst_Path->st_Direction = {0, 0, 0};
  SetSpeed(o, {0, 1, 0});
  DYN_UpdateObject(o);
  ExpectNear(Pos(o), {1.3f, 0.1f, 0});
}

TEST_F(Dynamics, TurningAlongTheSpeed) {
  struct Case {
    u32 rateBits;
    float rate;  // 0: at once
  } cases[] = {{0, 0}, {0x400, -10.0f}, {0x800, -3.0f}, {0xC00, -1.0f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rateBits);
    OBJ_tdst_GameObject* o = Make(DYN_C_OrientAlongSpeed | c.rateBits);
    SetSpeed(o, {1, 0, 0});
    MATH_tdst_Vector before;
    OBJ_GetSightVector(o, &before);
    ExpectNear(before, {0, -1, 0});
    DYN_UpdateObject(o);
    MATH_tdst_Vector expected{1, 0, 0};
    if (c.rate) {
      const float e = std::exp(c.rate * 0.1f);
      expected = {1 - e, -e, 0};
      MATH_NormalizeEqualVector(&expected);
    }
    MATH_tdst_Vector sight;
    OBJ_GetSightVector(o, &sight);
    MATH_NormalizeEqualVector(&sight);
    ExpectNear(sight, expected, 1e-4f);
  }
  // A speed below 0.01 on every axis does not turn the object.
  OBJ_tdst_GameObject* slow = Make(DYN_C_OrientAlongSpeed);
  SetSpeed(slow, {0.005f, 0.005f, 0});
  DYN_UpdateObject(slow);
  MATH_tdst_Vector sight;
  OBJ_GetSightVector(slow, &sight);
  ExpectNear(sight, {0, -1, 0});
}

TEST_F(Dynamics, TheWorldPassStepsFathersFirstAndOnce) {
  WOR_tdst_World* world = WOR_World_New();
  WOR_World_Init(world, 8, true);
  OBJ_tdst_GameObject* father = Make();
  OBJ_tdst_GameObject* child = Make(0, kDyna | OBJ_C_IdentityFlag_Hierarchy);
  OBJ_tdst_GameObject* out = Make();
  child->pst_Body->pst_Hierarchy->pst_Father = father;
  SetSpeed(father, {10, 0, 0});
  SetSpeed(child, {0, 10, 0});
  SetSpeed(out, {0, 0, 10});
  DYN_SetDynamicsFlags(Dyna(out), Dyna(out)->ul_DynFlags | DYN_C_LeftOut, Dyna(out)->ul_DynFlags);
  // The child comes first in the table: its father is stepped before it, and
  // not again at its own element.
  for (OBJ_tdst_GameObject* o : {child, father, out})
    TAB_KeyTable_Add(&world->st_DynaObjects, plat::PtrToWord(o), o->ul_IdentityFlags);
  for (int frame = 1; frame <= 2; ++frame) {
    DYN_UpdateWorld(world);
    EXPECT_EQ(world->ul_DynaPassCounter, static_cast<u32>(frame));
    ExpectNear(Pos(father), {static_cast<float>(frame), 0, 0});
    // The child moves by its own step and keeps its place relative to the father.
    ExpectNear(Pos(child), {static_cast<float>(frame), static_cast<float>(frame), 0});
    ExpectNear(child->pst_Body->pst_Hierarchy->st_LocalMatrix.T, {0, static_cast<float>(frame), 0});
    ExpectNear(Pos(out), {0, 0, 0});
  }
  EXPECT_FLOAT_EQ(ENG_gf_FrameTime, 0.1f);
  WOR_FreeWorld(world);
}

// Fathers that come back to their object: the world pass still ends, each
// object stepped once; a script cannot make such a loop.
TEST_F(Dynamics, FatherLoopsNeitherHangTheWorldPassNorCanBeMade) {
  struct Case {
    const char* what;
    int size;  // objects in the loop
  } cases[] = {{"its own father", 1}, {"two fathers of each other", 2}, {"a loop of three", 3}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    WOR_tdst_World* world = WOR_World_New();
    WOR_World_Init(world, 8, true);
    std::vector<OBJ_tdst_GameObject*> loop;
    for (int i = 0; i < c.size; ++i) loop.push_back(Make(0, kDyna | OBJ_C_IdentityFlag_Hierarchy));
    // Every object but the first takes the one before it as father: the
    // script's request for the first one's father would close the loop.
    for (int i = 1; i < c.size; ++i) EXPECT_EQ(AI_EvalFunc_OBJSetFather_C(loop[i], loop[i - 1]), nullptr);
    EXPECT_EQ(AI_EvalFunc_OBJSetFather_C(loop[0], loop[c.size - 1]), nullptr);
    EXPECT_EQ(loop[0]->pst_Body->pst_Hierarchy->pst_Father.get(), nullptr);
    // Data can still hold the loop.
    loop[0]->pst_Body->pst_Hierarchy->pst_Father = loop[c.size - 1];
    for (OBJ_tdst_GameObject* o : loop) {
      SetSpeed(o, {10, 0, 0});
      TAB_KeyTable_Add(&world->st_DynaObjects, plat::PtrToWord(o), o->ul_IdentityFlags);
    }
    DYN_UpdateWorld(world);
    EXPECT_EQ(world->ul_DynaPassCounter, 1u);
    for (OBJ_tdst_GameObject* o : loop) EXPECT_TRUE(MATH_IsFiniteVector(&Pos(o)));
    WOR_FreeWorld(world);
  }
}

// What would make a step not a number is refused where it is set, and a
// step that is not a number never reaches the position.
TEST_F(Dynamics, NothingNotANumberReachesAPosition) {
  const float inf = std::numeric_limits<float>::infinity();
  struct Case {
    const char* what;
    u32 flags;
    std::function<void(OBJ_tdst_GameObject*)> make;
  } cases[] = {
      {"mass 0", 0, [](OBJ_tdst_GameObject* o) { EXPECT_EQ(AI_EvalFunc_DYNSetMass_C(o, 0.0f), 0); }},
      {"negative mass", 0, [](OBJ_tdst_GameObject* o) { EXPECT_EQ(AI_EvalFunc_DYNSetMass_C(o, -2.0f), 0); }},
      {"mass not a number", 0,
       [](OBJ_tdst_GameObject* o) { EXPECT_EQ(AI_EvalFunc_DYNSetMass_C(o, std::nanf("")), 0); }},
      {"time factor 0, the object ignores it", DYN_C_IgnoreTimeFactor,
       [](OBJ_tdst_GameObject*) { AI_EvalFunc_TIMESetFactor_C(0.0f); }},
      {"an infinite inverse mass from data", 0, [inf](OBJ_tdst_GameObject* o) { Dyna(o)->f_InvMass = inf; }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TIM_gf_TimeFactor = 1.0f;
    ENG_gf_FrameTime = 0.1f;
    OBJ_tdst_GameObject* o = Make(c.flags);
    SetSpeed(o, {1, 0, 0});
    c.make(o);
    EXPECT_EQ(TIM_gf_TimeFactor, 1.0f);
    DYN_UpdateObject(o);
    EXPECT_TRUE(std::isfinite(ENG_gf_FrameTime));
    EXPECT_TRUE(MATH_IsFiniteVector(&Pos(o)));
  }
  TIM_gf_TimeFactor = 1.0f;
  ENG_gf_FrameTime = 0.1f;
}

// The velocity the animation hands over moves the object; it reads back.
TEST_F(Dynamics, TheHandedOverVelocityMovesTheObject) {
  const float nan = std::nanf("");
  struct Case {
    const char* what;
    MATH_tdst_Vector velocity, after;
  } cases[] = {
      {"a velocity", {2, -1, 0}, {0.2f, -0.1f, 0}},
      {"not a number: dropped", {nan, 0, 0}, {0, 0, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    OBJ_tdst_GameObject* o = Make();
    DYN_SetSpeedVector(Dyna(o), &c.velocity);
    MATH_tdst_Vector v;
    DYN_GetSpeedVector(Dyna(o), &v);
    ExpectNear(v, {c.after.x * 10, c.after.y * 10, c.after.z * 10});
    DYN_UpdateObject(o);
    ExpectNear(Pos(o), c.after);
  }
}

// Restored mesh vertices get their face normals back; a triangle naming a
// vertex past the mesh is left alone.
TEST(ColMesh, RefreshingTheMeshRecomputesFaceNormals) {
  struct Case {
    const char* what;
    u16 lastIndex;
    MATH_tdst_Vector normal;
  } cases[] = {
      {"a triangle in the xy plane", 2, {0, 0, 1}},
      {"a corner past the vertices", 7, {5, 5, 5}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto* vertices = static_cast<MATH_tdst_Vector*>(MEM_AllocZeroed(3 * sizeof(MATH_tdst_Vector)));
    vertices[1] = {2, 0, 0};
    vertices[2] = {0, 3, 0};
    auto* normals = static_cast<MATH_tdst_Vector*>(MEM_AllocZeroed(sizeof(MATH_tdst_Vector)));
    normals[0] = {5, 5, 5};
    auto* tri = static_cast<COL_tdst_CobTriangle*>(MEM_AllocZeroed(sizeof(COL_tdst_CobTriangle)));
    tri->auw_Index[1] = 1;
    tri->auw_Index[2] = c.lastIndex;
    auto* el = static_cast<COL_tdst_CobElement*>(MEM_AllocZeroed(sizeof(COL_tdst_CobElement)));
    el->uw_NbTriangles = 1;
    el->dst_Triangles = tri;
    auto* mesh = static_cast<COL_tdst_CobMesh*>(MEM_AllocZeroed(sizeof(COL_tdst_CobMesh)));
    *mesh = {3, 1, 1, vertices, normals, el, nullptr, nullptr};
    auto* cob = static_cast<COL_tdst_Cob*>(MEM_AllocZeroed(sizeof(COL_tdst_Cob)));
    cob->uc_Type = COL_C_CobMesh;
    cob->p_Shape = mesh;
    COL_RefreshMeshData(cob);
    ExpectNear(normals[0], c.normal);
    for (void* b : {static_cast<void*>(cob), static_cast<void*>(mesh), static_cast<void*>(el), static_cast<void*>(tri),
                    static_cast<void*>(normals), static_cast<void*>(vertices)})
      MEM_Free(b);
  }
}

TEST_F(Dynamics, IgnoringTheTimeFactorStepsByTheClock) {
  TIM_gf_TimeFactor = 0.5f;
  ENG_gf_FrameTime = 0.05f;
  OBJ_tdst_GameObject* o = Make(DYN_C_IgnoreTimeFactor);
  SetSpeed(o, {1, 0, 0});
  DYN_UpdateObject(o);
  ExpectNear(Pos(o), {0.1f, 0, 0});
  EXPECT_FLOAT_EQ(ENG_gf_FrameTime, 0.05f);
  TIM_gf_TimeFactor = 1.0f;
}

TEST_F(Dynamics, TheAnimationMovesWithTheObject) {
  OBJ_tdst_GameObject* o = Make(0, kDyna | OBJ_C_IdentityFlag_AnimRoot);
  // An animated object: a stand-in animation record, the root matrix in the block.
  void* anim = MEM_AllocZeroed(64);
  blocks_.push_back(anim);
  o->ul_IdentityFlags |= OBJ_C_IdentityFlag_Anims;
  o->pst_Body->pst_VisualOrAnim = anim;
  MATH_tdst_Matrix* root = OBJ_pst_GetAnimRootMatrix(o);
  ASSERT_NE(root, nullptr);
  root->T = {5, 5, 5};
  const MATH_tdst_Vector d{1, 2, 3};
  OBJ_TranslateAnimation(o, &d, 2);
  ExpectNear(root->T, {5, 5, 5});
  OBJ_TranslateAnimation(o, &d, 1);
  ExpectNear(root->T, {6, 7, 8});
  SetSpeed(o, {10, 0, 0});
  DYN_UpdateObject(o);
  ExpectNear(root->T, {7, 7, 8});
  o->pst_Body->pst_VisualOrAnim = nullptr;
  o->ul_IdentityFlags &= ~OBJ_C_IdentityFlag_Anims;
}

}  // namespace

}  // namespace dyn_test
