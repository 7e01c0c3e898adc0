// The dynamics functions of scripts: motion state, forces, limits, ballistic
// jumps and speed targets; rotation, coefficient and rail records.
#include <bit>
#include <cmath>
#include <cstring>

#include "ai/library/ai_dyn.h"
#include "ai_call_fixture.h"
#include "collision/dyn/dyn.h"

namespace ai_dyn_test {

namespace {

using namespace aitest;

constexpr u32 kDyn = OBJ_C_IdentityFlag_BaseObject | OBJ_C_IdentityFlag_ExtendedObject | OBJ_C_IdentityFlag_Dyna;
constexpr float kUnlimited = 3.4028222e38f;

class AiDyn : public AiCall {
 protected:
  OBJ_tdst_GameObject* Dynamic() { return Object(kDyn); }
  static DYN_tdst_Dynamics* Dyna(OBJ_tdst_GameObject* o) { return o->pst_Body->pst_Dyna.get(); }
  // An object with a forces record.
  OBJ_tdst_GameObject* WithForces() {
    OBJ_tdst_GameObject* o = Dynamic();
    Call(10003, o, {I(DYN_C_HasForces), I(0)}, Val::I);
    return o;
  }
};

TEST_F(AiDyn, SpeedIsMomentumOverMass) {
  OBJ_tdst_GameObject* o = Dynamic();
  EXPECT_EQ(Call(10022, o, {F(2.0f)}, Val::I).i, 1);
  EXPECT_EQ(Call(10001, o, {V(1, 2, 3)}, Val::I).i, 1);
  ExpectVec(Dyna(o)->st_Momentum, 2, 4, 6);
  ExpectVec(Call(10002, o, {}, Val::V).v, 1, 2, 3);
  EXPECT_FLOAT_EQ(Call(10023, o, {}, Val::F).f, 2.0f);
  EXPECT_NEAR(Call(10011, o, {}, Val::F).f, std::sqrt(14.0f), 1e-5f);
  // The momentum stays when the mass changes: the speed follows.
  Call(10022, o, {F(4.0f)}, Val::I);
  ExpectVec(Dyna(o)->st_Momentum, 2, 4, 6);
  ExpectVec(Call(10002, o, {}, Val::V).v, 0.5f, 1, 1.5f);
  // The C routines agree with the handlers.
  MATH_tdst_Vector v;
  AI_EvalFunc_DYNGetSpeed_C(o, &v);
  ExpectVec(v, 0.5f, 1, 1.5f);
}

TEST_F(AiDyn, SetFlagsReturnsTheWordAskedForWhileTheRecordsRuleTheStoredOne) {
  OBJ_tdst_GameObject* o = Dynamic();
  Dyna(o)->ul_DynFlags = 0x80000041u;
  EXPECT_EQ(static_cast<u32>(Call(10003, o, {I(0x4), I(0)}, Val::I).i), 0x80000045u);
  EXPECT_EQ(Dyna(o)->ul_DynFlags, 0x80000044u);
  ASSERT_NE(Dyna(o)->pst_Forces.get(), nullptr);
  EXPECT_EQ(static_cast<u32>(Call(10055, o, {}, Val::I).i), 0x80000044u);
  // Clearing 0x4 frees the forces record and brings 0x1 back.
  EXPECT_EQ(static_cast<u32>(AI_EvalFunc_DYNSetFlags_C(o, 0, 0x4)), 0x80000040u);
  EXPECT_EQ(Dyna(o)->ul_DynFlags, 0x80000041u);
  EXPECT_EQ(Dyna(o)->pst_Forces.get(), nullptr);
  EXPECT_EQ(AI_EvalFunc_DYNSetFlags_C(nullptr, 4, 0), -1);
}

TEST_F(AiDyn, ObjectsWithoutDynamicsGiveNeutralAnswers) {
  OBJ_tdst_GameObject* o = Object();
  EXPECT_EQ(Call(10005, o, {}, Val::I).i, 1);  // deactivate: always 1
  EXPECT_EQ(Call(10004, o, {}, Val::I).i, 0);
  EXPECT_EQ(Call(10003, o, {I(4), I(0)}, Val::I).i, 0);
  EXPECT_EQ(Call(10055, o, {}, Val::I).i, 0);
  EXPECT_EQ(Call(10015, o, {}, Val::I).i, 0);
  EXPECT_EQ(Call(10022, o, {F(2)}, Val::I).i, 0);
  EXPECT_EQ(Call(10001, o, {V(1, 0, 0)}, Val::I).i, 1);
  EXPECT_EQ(Call(10000, o, {V(1, 0, 0), F(1)}, Val::I).i, 0);
  EXPECT_EQ(Call(10009, o, {F(1)}, Val::I).i, 0);
  EXPECT_EQ(Call(10019, o, {V(1, 0, 0)}, Val::I).i, 0);
  for (u16 id : {10002, 10057, 10050, 10020, 10026, 10028, 10045, 10054})
    ExpectVec(Call(id, o, {}, Val::V).v, 0, 0, 0);
  for (u16 id : {10011, 10023, 10021, 10013, 10039, 10041, 10030, 10032, 10034, 10036, 10038, 10053})
    EXPECT_EQ(Call(id, o, {}, Val::F).f, 0.0f) << id;
  Call(10024, o, {V(1, 0, 0), F(1)});  // no effect, no stop
}

TEST_F(AiDyn, ActivationAndTheTurnRateBits) {
  OBJ_tdst_GameObject* o = Dynamic();
  EXPECT_EQ(Call(10005, o, {}, Val::I).i, 1);
  EXPECT_EQ(Dyna(o)->ul_DynFlags & DYN_C_Awake, 0u);
  EXPECT_EQ(Call(10004, o, {}, Val::I).i, 1);
  EXPECT_NE(Dyna(o)->ul_DynFlags & DYN_C_Awake, 0u);
  const u32 before = Dyna(o)->ul_DynFlags;
  Call(10016, o, {I(0xFFFFFFFF & ~0x400)});
  EXPECT_EQ(Dyna(o)->ul_DynFlags, (before & ~0xC00u) | 0x800u);
  EXPECT_EQ(Call(10015, o, {}, Val::I).i, 0x800);
}

TEST_F(AiDyn, SpeedNorm) {
  OBJ_tdst_GameObject* o = Dynamic();
  Call(10012, o, {F(5)});
  ExpectVec(Dyna(o)->st_Momentum, 0, 0, 0);  // at rest stays at rest
  Call(10022, o, {F(2)}, Val::I);
  Call(10001, o, {V(3, 0, 4)}, Val::I);
  Call(10012, o, {F(10)});
  ExpectVec(Call(10002, o, {}, Val::V).v, 6, 0, 8);
  AI_EvalFunc_DYNSetSpeedNorm_C(o, 1);
  ExpectVec(Call(10002, o, {}, Val::V).v, 0.6f, 0, 0.8f);
}

TEST_F(AiDyn, SpeedLimits) {
  OBJ_tdst_GameObject* o = Dynamic();
  Call(10014, o, {F(5)});
  EXPECT_EQ(Call(10013, o, {}, Val::F).f, 5.0f);
  EXPECT_EQ(Call(10039, o, {}, Val::F).f, 5.0f);
  EXPECT_EQ(Call(10041, o, {}, Val::F).f, 5.0f);
  Call(10014, o, {F(kUnlimited)});
  Call(10040, o, {F(5)});
  EXPECT_EQ(Dyna(o)->f_SpeedLimitHoriz, 5.0f);
  EXPECT_EQ(Dyna(o)->f_SpeedLimitVert, kUnlimited);
  // Under these limits the step cuts only the part across the vertical.
  Call(10001, o, {V(10, 0, -10)}, Val::I);
  DYN_ApplySpeedLimits(Dyna(o));
  ExpectVec(Call(10002, o, {}, Val::V).v, 5, 0, -10, 1e-4f);
  Call(10042, o, {F(2)});
  EXPECT_EQ(Call(10041, o, {}, Val::F).f, 2.0f);
}

TEST_F(AiDyn, ForcesRecordFields) {
  OBJ_tdst_GameObject* o = WithForces();
  DYN_tdst_Forces* f = Dyna(o)->pst_Forces.get();
  Call(10006, o, {V(0, 0, -9.81f)});
  ExpectVec(Call(10057, o, {}, Val::V).v, 0, 0, -9.81f);
  Call(10007, o, {V(1, 2, 3)});
  ExpectVec(f->st_Force, 1, 2, 3);
  Call(10008, o, {V(4, 5, 6)});
  ExpectVec(Call(10050, o, {}, Val::V).v, 4, 5, 6);
  EXPECT_EQ(Call(10019, o, {V(7, 8, 9)}, Val::I).i, 1);
  ExpectVec(Call(10020, o, {}, Val::V).v, 7, 8, 9);
  EXPECT_EQ(Call(10010, o, {F(0.5f)}, Val::I).i, 1);
  EXPECT_EQ(Call(10021, o, {}, Val::F).f, 0.5f);
  // Friction for a top speed: |drive force| / speed.
  Call(10007, o, {V(6, 8, 0)});
  EXPECT_EQ(Call(10009, o, {F(5)}, Val::I).i, 1);
  EXPECT_FLOAT_EQ(f->st_Friction.x, 2.0f);
  // With the flag clear but the record still there, only the drive force is
  // written (the record follows its flag in this engine, so clear the flag
  // by hand).
  Dyna(o)->ul_DynFlags &= ~DYN_C_HasForces;
  Call(10006, o, {V(1, 1, 1)});
  Call(10007, o, {V(2, 2, 2)});
  EXPECT_EQ(Call(10010, o, {F(3)}, Val::I).i, 1);
  ExpectVec(f->st_Gravity, 0, 0, -9.81f);
  ExpectVec(f->st_Force, 2, 2, 2);
  EXPECT_FLOAT_EQ(f->st_Friction.x, 2.0f);
  Dyna(o)->ul_DynFlags |= DYN_C_HasForces;
}

TEST_F(AiDyn, TheExternalVectorIsTheExtraForceAndTheParamTheAngularLimit) {
  // The external vector: the forces record's extra force, the one that
  // script function 10050 reads; zero without a forces record.
  OBJ_tdst_GameObject* o = WithForces();
  Call(10007, o, {V(1, 2, 3)});
  Call(10008, o, {V(4, 5, 6)});
  MATH_tdst_Vector out{9, 9, 9};
  AI_EvalFunc_DYNGetExternalVector_C(o, &out);
  ExpectVec(out, 4, 5, 6);
  for (OBJ_tdst_GameObject* none : {Dynamic(), Object(), static_cast<OBJ_tdst_GameObject*>(nullptr)}) {
    out = {9, 9, 9};
    AI_EvalFunc_DYNGetExternalVector_C(none, &out);
    ExpectVec(out, 0, 0, 0);
  }
  // The dynamics parameter: the rigid-body record's angular limit, the one
  // that script function 10030 reads; nothing without the record.
  const DYN_tdst_Dynamics before = *Dyna(o);
  AI_EvalFunc_DYNSetDynamicsParam_C(o, 10.0f);
  EXPECT_EQ(Dyna(o)->pst_RigidBody.get(), nullptr);
  EXPECT_EQ(std::memcmp(Dyna(o), &before, sizeof before), 0);
  Call(10003, o, {I(DYN_C_HasRigidBody), I(0)}, Val::I);
  ASSERT_NE(Dyna(o)->pst_RigidBody.get(), nullptr);
  for (float limit : {2147483648.0f, 10.0f}) {
    AI_EvalFunc_DYNSetDynamicsParam_C(o, limit);
    EXPECT_EQ(Call(10030, o, {}, Val::F).f, limit);
  }
  AI_EvalFunc_DYNSetDynamicsParam_C(nullptr, 1.0f);
}

TEST_F(AiDyn, SpeedOffGravityAndAlongNegativeY) {
  OBJ_tdst_GameObject* o = WithForces();
  Call(10006, o, {V(0, 0, -2)});
  Call(10043, o, {V(1, 2, 3)});
  ExpectVec(Call(10002, o, {}, Val::V).v, 1, 2, 0);
  // Without gravity applied (0x40000) the vector is taken whole.
  Call(10003, o, {I(DYN_C_NoGravity), I(0)}, Val::I);
  Call(10043, o, {V(1, 2, 3)});
  ExpectVec(Call(10002, o, {}, Val::V).v, 1, 2, 3);
  // Length kept, along -Y of a matrix turned a quarter about Z.
  MATH_tdst_Matrix* m = OBJ_pst_GetAbsoluteMatrix(o);
  m->I = {0, 1, 0};
  m->J = {-1, 0, 0};
  Call(10001, o, {V(0, 3, 4)}, Val::I);
  Call(10049, o);
  ExpectVec(Call(10002, o, {}, Val::V).v, 5, 0, 0);
}

TEST_F(AiDyn, SpeedTargetStoresTheFrictionAndDriveThatReachIt) {
  OBJ_tdst_GameObject* o = WithForces();
  const MATH_tdst_Vector t{3, 0, 4};
  const float T = 2.0f;
  EXPECT_EQ(Call(10000, o, {V(t.x, t.y, t.z), F(T)}, Val::I).i, 1);
  DYN_tdst_Forces* f = Dyna(o)->pst_Forces.get();
  const float k = std::log(11.0f) / T;
  EXPECT_NEAR(f->st_Friction.x, k, 1e-5f);
  ExpectVec(f->st_Force, k * t.x, k * t.y, k * t.z, 1e-4f);
  // Integrated over T the speed comes within |t| / 11 of t.
  DYN_IntegrateForces(Dyna(o), T, Dyna(o)->ul_DynFlags);
  MATH_tdst_Vector v;
  AI_GetDynSpeed(Dyna(o), &v);
  MATH_tdst_Vector diff;
  MATH_SubVector(&diff, &v, &t);
  EXPECT_NEAR(MATH_NormVector(&diff), 5.0f / 11.0f, 1e-4f);

  // A zero target and a speed of the target's length store nothing.
  f->st_Friction.x = 0.25f;
  f->st_Force = {1, 1, 1};
  EXPECT_EQ(Call(10000, o, {V(0, 0, 0), F(1)}, Val::I).i, 0);
  Call(10001, o, {V(0, 5, 0)}, Val::I);
  EXPECT_EQ(Call(10000, o, {V(3, 0, 4), F(1)}, Val::I).i, 0);
  EXPECT_EQ(f->st_Friction.x, 0.25f);
  ExpectVec(f->st_Force, 1, 1, 1);
  EXPECT_TRUE(std::isfinite(f->st_Friction.x));
}

TEST_F(AiDyn, BallisticSpeedReachesTheTarget) {
  struct Case {
    MATH_tdst_Vector gravity, target;
    float height;
    MATH_tdst_Vector speed;
  };
  const Case cases[] = {
      {{0, 0, -10}, {10, 0, 0}, 5, {5, 0, 10}},    // level target, apex 5 up: T = 2
      {{-10, 0, 0}, {0, 10, 0}, 5, {10, 5, 0}},    // gravity along -x: the general frame
      {{0, 0, -10}, {10, 0, -15}, 5, {10 / 3.0f, 0, 10}},  // a lower target: T = 1 + sqrt(4)
  };
  for (const Case& c : cases) {
    OBJ_tdst_GameObject* o = WithForces();
    Call(10006, o, {V(c.gravity.x, c.gravity.y, c.gravity.z)});
    Call(10007, o, {V(1, 1, 1)});
    Call(10014, o, {F(3)});
    Call(10022, o, {F(2)}, Val::I);
    Call(10024, o, {V(c.target.x, c.target.y, c.target.z), F(c.height)});
    ExpectVec(Call(10002, o, {}, Val::V).v, c.speed.x, c.speed.y, c.speed.z, 1e-4f);
    DYN_tdst_Forces* f = Dyna(o)->pst_Forces.get();
    ExpectVec(f->st_Force, 0, 0, 0);
    ExpectVec(f->st_Friction, 0, 0, 0);
    EXPECT_EQ(Dyna(o)->f_SpeedLimitHoriz, kUnlimited);
    EXPECT_EQ(Dyna(o)->f_SpeedLimitVert, kUnlimited);
  }
  // Height 0 and a level target: a flight time of 0 changes nothing.
  OBJ_tdst_GameObject* o = WithForces();
  Call(10006, o, {V(0, 0, -10)});
  Call(10007, o, {V(1, 1, 1)});
  Call(10001, o, {V(1, 2, 3)}, Val::I);
  AI_EvalFunc_DYNSetBallisticSpeed_C(o, &MATH_gst_ZeroVector, 0.0f);
  const MATH_tdst_Vector far{10, 0, 0};
  AI_EvalFunc_DYNSetBallisticSpeed_C(o, &far, -1.0f);  // negative height counts as 0
  ExpectVec(Call(10002, o, {}, Val::V).v, 1, 2, 3);
  ExpectVec(Dyna(o)->pst_Forces->st_Force, 1, 1, 1);
  EXPECT_TRUE(std::isfinite(Dyna(o)->st_Momentum.x));
}

TEST_F(AiDyn, RotationRecord) {
  OBJ_tdst_GameObject* o = Dynamic();
  // Without the record nothing is stored and the getters read zero.
  Call(10027, o, {V(1, 1, 1)});
  ExpectVec(Call(10028, o, {}, Val::V).v, 0, 0, 0);
  Call(10003, o, {I(DYN_C_HasRigidBody), I(0)}, Val::I);
  DYN_tdst_RigidBody* r = Dyna(o)->pst_RigidBody.get();
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->f_AngularLimit, kUnlimited);
  EXPECT_EQ(Call(10030, o, {}, Val::F).f, kUnlimited);
  ExpectVec(Call(10028, o, {}, Val::V).v, 0, 0, 0);
  Call(10025, o, {V(1, 2, 3)});
  ExpectVec(Call(10026, o, {}, Val::V).v, 1, 2, 3);
  Call(10027, o, {V(0, 0, 1)});
  Call(10029, o, {F(7)});
  EXPECT_EQ(Call(10030, o, {}, Val::F).f, 7.0f);
  // r = M (point - centre); L += r x impulse. The matrix turns the arm a
  // quarter about Z: (1, 0, 0) becomes (0, 1, 0).
  MATH_tdst_Matrix* m = OBJ_pst_GetAbsoluteMatrix(o);
  m->I = {0, 1, 0};
  m->J = {-1, 0, 0};
  m->lType |= MATH_Ci_Rotation;
  r->st_CentreOfMass = {1, 0, 0};
  Call(10056, o, {V(2, 0, 0), V(1, 0, 0)});
  ExpectVec(Call(10028, o, {}, Val::V).v, 0, 0, 0);  // (0,1,0) x (1,0,0) = (0,0,-1)
  Call(10058, o, {I(0x3), I(0)});
  Call(10058, o, {I(0x4), I(0x1)});
  EXPECT_EQ(r->ul_Flags, 0x6u);
}

TEST_F(AiDyn, CoefficientRecord) {
  OBJ_tdst_GameObject* o = Dynamic();
  Call(10031, o, {F(5)});
  EXPECT_EQ(Call(10032, o, {}, Val::F).f, 0.0f);
  Call(10003, o, {I(DYN_C_HasContactParams), I(0)}, Val::I);
  EXPECT_EQ(Call(10034, o, {}, Val::F).f, 0.0f);
  EXPECT_EQ(Call(10032, o, {}, Val::F).f, 1.0f);
  EXPECT_EQ(Call(10038, o, {}, Val::F).f, 1.0f);
  EXPECT_EQ(Call(10036, o, {}, Val::F).f, 1.0f);
  struct Case {
    u16 set, get;
    float value;
  };
  for (const Case& c : {Case{10033, 10034, 0.5f}, Case{10031, 10032, 0.25f}, Case{10037, 10038, 0.75f},
                        Case{10035, 10036, 0.125f}}) {
    Call(c.set, o, {F(c.value)});
    EXPECT_EQ(Call(c.get, o, {}, Val::F).f, c.value) << c.set;
  }
  AI_EvalFunc_DYNSetPartWord_C(o, 9);
  EXPECT_EQ(Dyna(o)->pst_ContactParams->f_Slide, 9.0f);
  Call(10046, o, {F(1.5f)});
  EXPECT_EQ(std::bit_cast<float>(Dyna(o)->pst_ContactParams->ul_Word), 1.5f);
}

TEST_F(AiDyn, RailStopPointAndExtraValues) {
  OBJ_tdst_GameObject* o = Dynamic();
  Call(10017, o, {V(0, 0, 0), V(10, 0, 0)});  // no rail record: nothing
  Call(10003, o, {I(DYN_C_HasPath), I(0)}, Val::I);
  DYN_tdst_Path* rail = Dyna(o)->pst_Path.get();
  Call(10018, o, {V(1, 0, 0), V(2, 0, 0), V(3, 0, 0), F(4)});
  EXPECT_EQ(rail->uc_Kind, DYN_C_PathParabola);
  ExpectVec(rail->st_C, 3, 0, 0);
  EXPECT_EQ(rail->f_Param, 4.0f);
  Call(10017, o, {V(0, 0, 0), V(10, 0, 0)});
  EXPECT_EQ(rail->uc_Kind, DYN_C_PathSegment);
  ExpectVec(rail->st_B, 10, 0, 0);
  ExpectVec(rail->st_C, 0, 0, 0);
  EXPECT_EQ(rail->f_Param, 0.0f);
  rail->st_Direction = {1, 0, 0};
  ExpectVec(Call(10045, o, {}, Val::V).v, 1, 0, 0);

  Call(10047, o, {F(2.5f)});
  EXPECT_EQ(Dyna(o)->f_CollisionValue, 2.5f);
  Call(10048, o, {V(1, 2, 3)});
  ExpectVec(Dyna(o)->st_Target, 1, 2, 3);
  Call(10051, o, {F(0.75f)});
  EXPECT_EQ(Call(10053, o, {}, Val::F).f, 0.75f);
  Call(10052, o, {V(4, 5, 6)});
  ExpectVec(Call(10054, o, {}, Val::V).v, 4, 5, 6);
  AI_EvalFunc_DYNSetExtraWord_C(o, 1.25f);
  EXPECT_EQ(Dyna(o)->f_SweepLength, 1.25f);
}

TEST_F(AiDyn, UprightPosition) {
  OBJ_tdst_GameObject* o = Dynamic();
  MATH_tdst_Matrix* m = OBJ_pst_GetAbsoluteMatrix(o);
  m->T = {5, 6, 7};
  m->lType |= MATH_Ci_Rotation | MATH_Ci_Translation;
  // Without a rotation record: the position, however the object lies.
  m->J = {0, -1, 0};
  m->K = {0, 0, -1};
  ExpectVec(Call(11189, o, {}, Val::V).v, 5, 6, 7);
  Call(10003, o, {I(DYN_C_HasRigidBody), I(0)}, Val::I);
  Dyna(o)->pst_RigidBody->st_CentreOfMass = {0, 0, 1};
  // Upside down (a half turn about X): the centre at local (0, 0, 1) lies
  // below the position; turned about it the position moves 2 down.
  ExpectVec(Call(11189, o, {}, Val::V).v, 5, 6, 5);
  // Upright: the position itself.
  m->J = {0, 1, 0};
  m->K = {0, 0, 1};
  ExpectVec(Call(11189, o, {}, Val::V).v, 5, 6, 7);
  // On its side (X down): a quarter turn about local Y through the centre.
  m->I = {0, 0, -1};
  m->K = {1, 0, 0};
  MATH_tdst_Vector out;
  AI_EvalFunc_COLGetUprightPosition_C(o, &out);
  ExpectVec(out, 6, 6, 6);  // the centre (6, 6, 7) stays, Z comes up
}

// The body's turn vector and flags live in its rigid-body record: without the
// record the getter reads the null vector and the setters store nothing.
TEST_F(AiDyn, TurnVectorAndRigidBodyFlags) {
  OBJ_tdst_GameObject* o = Dynamic();
  const MATH_tdst_Vector w{1, 2, 3};
  AI_EvalFunc_DYNSetTurn_C(o, &w);
  AI_EvalFunc_DYNSetForcesFlags_C(o, 2, 0);
  MATH_tdst_Vector out{9, 9, 9};
  AI_EvalFunc_DYNGetTurn_C(o, &out);
  ExpectVec(out, 0, 0, 0);
  out = {9, 9, 9};
  AI_EvalFunc_DYNGetTurn_C(nullptr, &out);
  ExpectVec(out, 0, 0, 0);
  Call(10003, o, {I(DYN_C_HasRigidBody), I(0)}, Val::I);
  DYN_tdst_RigidBody* r = Dyna(o)->pst_RigidBody.get();
  ASSERT_NE(r, nullptr);
  AI_EvalFunc_DYNSetTurn_C(o, &w);
  AI_EvalFunc_DYNGetTurn_C(o, &out);
  ExpectVec(out, 1, 2, 3);
  ExpectVec(r->st_AngularVector, 1, 2, 3);
  AI_EvalFunc_DYNSetForcesFlags_C(o, 0x3, 0);
  AI_EvalFunc_DYNSetForcesFlags_C(o, 0x4, 0x1);
  EXPECT_EQ(r->ul_Flags, 0x6u);
  // Without a ground report a body neither tips nor is pushed over an edge.
  AI_EvalFunc_DYNSettleOnGround_C(o);
  EXPECT_EQ(r->ul_Flags, 0x6u);
  ExpectVec(r->st_AngularVector, 1, 2, 3);
  EXPECT_EQ(AI_EvalFunc_COLOverhangs_C(o, 1.0f, 1.0f), 0);
  EXPECT_EQ(AI_EvalFunc_COLOverhangs_C(Object(OBJ_C_IdentityFlag_BaseObject), 1.0f, 1.0f), 0);
  AI_EvalFunc_DYNSettleOnGround_C(nullptr);
}

// Standing up turns the body about its centre of mass onto the face its
// most vertical axis gives, to the position the upright query promised.
TEST_F(AiDyn, TurnUprightStandsTheBodyWhereTheUprightPositionSaid) {
  struct Case {
    const char* name;
    MATH_tdst_Vector i, j, k;
    MATH_tdst_Vector up;  // the most vertical axis, turned upward: Z after the turn
  } cases[] = {
      {"upright", {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {0, 0, 1}},
      {"upside down", {1, 0, 0}, {0, -1, 0}, {0, 0, -1}, {0, 0, 1}},
      {"X down", {0, 0, -1}, {0, 1, 0}, {1, 0, 0}, {0, 0, 1}},
      {"X up", {0, 0, 1}, {0, 1, 0}, {-1, 0, 0}, {0, 0, 1}},
      {"Y up", {1, 0, 0}, {0, 0, 1}, {0, -1, 0}, {0, 0, 1}},
      {"Y down", {1, 0, 0}, {0, 0, -1}, {0, 1, 0}, {0, 0, 1}},
      // A quarter turn, no more: the body keeps the tilt of that axis.
      {"tilted, Y mostly up", {1, 0, 0}, {0, 0.6f, 0.8f}, {0, -0.8f, 0.6f}, {0, 0.6f, 0.8f}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    OBJ_tdst_GameObject* o = Dynamic();
    MATH_tdst_Matrix* m = OBJ_pst_GetAbsoluteMatrix(o);
    m->I = c.i, m->J = c.j, m->K = c.k;
    m->T = {5, 6, 7};
    m->lType |= MATH_Ci_Rotation | MATH_Ci_Translation;
    // Without the record nothing turns.
    AI_EvalFunc_DYNTurnUpright_C(o);
    ExpectVec(m->K, c.k.x, c.k.y, c.k.z);
    Call(10003, o, {I(DYN_C_HasRigidBody), I(0)}, Val::I);
    Dyna(o)->pst_RigidBody->st_CentreOfMass = {0.5f, 0, 1};
    MATH_tdst_Vector centre, promised;
    MATH_TransformVertex(&centre, m, &Dyna(o)->pst_RigidBody->st_CentreOfMass);
    AI_EvalFunc_COLGetUprightPosition_C(o, &promised);
    AI_EvalFunc_DYNTurnUpright_C(o);
    m = OBJ_pst_GetAbsoluteMatrix(o);
    EXPECT_NEAR(m->K.x, c.up.x, 1e-5f);
    EXPECT_NEAR(m->K.y, c.up.y, 1e-5f);
    EXPECT_NEAR(m->K.z, c.up.z, 1e-5f);
    EXPECT_NEAR(m->T.x, promised.x, 1e-5f);
    EXPECT_NEAR(m->T.y, promised.y, 1e-5f);
    EXPECT_NEAR(m->T.z, promised.z, 1e-5f);
    MATH_tdst_Vector after;
    MATH_TransformVertex(&after, m, &Dyna(o)->pst_RigidBody->st_CentreOfMass);
    EXPECT_NEAR(after.x, centre.x, 1e-5f);
    EXPECT_NEAR(after.y, centre.y, 1e-5f);
    EXPECT_NEAR(after.z, centre.z, 1e-5f);
    // Standing, a second turn changes nothing.
    const MATH_tdst_Matrix before = *m;
    AI_EvalFunc_DYNTurnUpright_C(o);
    ExpectVec(m->T, before.T.x, before.T.y, before.T.z);
    ExpectVec(m->K, before.K.x, before.K.y, before.K.z);
  }
}

}  // namespace

}  // namespace ai_dyn_test
