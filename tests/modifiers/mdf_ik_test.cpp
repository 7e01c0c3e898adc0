// Two-bone inverse kinematics: the matrix solver, the knee (type 3) and the
// reach chain (type 25).
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "base/math/math.h"
#include "base/memory/allocator.h"
#include "engine/ani/ani.h"
#include "engine/obj/gao_load.h"
#include "engine/obj/obj.h"
#include "modifiers/mdf/mdf.h"
#include "modifiers/mdf/mdf_data.h"

namespace mdf_ik_test {

// The table square root keeps about ten bits of mantissa.
constexpr float kTol = 2e-3f;

void ExpectVec(const MATH_tdst_Vector& v, float x, float y, float z, const char* what) {
  EXPECT_NEAR(v.x, x, kTol) << what;
  EXPECT_NEAR(v.y, y, kTol) << what;
  EXPECT_NEAR(v.z, z, kTol) << what;
}

MATH_tdst_Matrix At(float x, float y, float z) {
  MATH_tdst_Matrix m;
  MATH_SetIdentityMatrix(&m);
  m.T = MATH_tdst_Vector{x, y, z};
  m.lType |= MATH_Ci_Translation;
  return m;
}

class MdfIK : public ::testing::Test {
 protected:
  void SetUp() override {
    MATH_InitModule();
    MDF_InitTypes();
  }
  void TearDown() override {
    for (OBJ_tdst_GameObject* o : objects_) OBJ_GameObject_Remove(o, 0);
  }
  OBJ_tdst_GameObject* Object(float x, float y, float z, u32 extra = 0) {
    OBJ_tdst_GameObject* o =
        OBJ_GameObject_Create(OBJ_C_IdentityFlag_BaseObject | OBJ_C_IdentityFlag_ExtendedObject | extra);
    OBJ_EnsureBehaviourParts(o);
    *OBJ_pst_GetAbsoluteMatrix(o) = At(x, y, z);
    objects_.push_back(o);
    return o;
  }
  // A child whose local matrix places it at (x, y, z) from its father.
  OBJ_tdst_GameObject* Child(OBJ_tdst_GameObject* father, float x, float y, float z) {
    OBJ_tdst_GameObject* o = Object(0, 0, 0, OBJ_C_IdentityFlag_Hierarchy | OBJ_C_IdentityFlag_HasInitialPos);
    OBJ_tdst_Hierarchy* h = OBJ_pst_GetHierarchy(o);
    h->pst_Father = father;
    h->pst_InitialFather = father;
    h->st_LocalMatrix = At(x, y, z);
    *OBJ_pst_GetInitialMatrix(o) = At(x, y, z);
    OBJ_ComputeGlobalFromLocal(o);
    return o;
  }
  template <class T>
  T* Modifier(OBJ_tdst_GameObject* o, u32 type) {
    MDF_tdst_Modifier* m = MDF_CreateModifier(o, type, nullptr);
    m->pst_Next = o->pst_Behaviour->pst_Modifiers;
    o->pst_Behaviour->pst_Modifiers = m;
    return static_cast<T*>(m->p_Data.get());
  }
  static MATH_tdst_Vector& Pos(OBJ_tdst_GameObject* o) { return OBJ_pst_GetAbsoluteMatrix(o)->T; }
  static void Display(OBJ_tdst_GameObject* o) {
    MDF_ApplyFlaggedModifiers(o, MDF_C_Flag_DisplayTime);
    MDF_UnapplyDisplayModifiers(o);
  }

  std::vector<OBJ_tdst_GameObject*> objects_;
};

// ---------------------------------------------------------------------------
// The matrix solver: Z runs along each bone, the bend follows the root's Z.

TEST_F(MdfIK, TheMatrixSolverPlacesTheMiddleByTheLawOfCosines) {
  MATH_tdst_Matrix root = At(0, 0, 0), middle = At(0, 0, 0);
  const MATH_tdst_Matrix goal = At(8, 0, 0);
  MDF_SolveTwoBoneIK(&root, &middle, &goal, 5, 5);
  ExpectVec(middle.T, 4, 0, 3, "middle");
  ExpectVec(root.T, 0, 0, 0, "the root keeps its place");
  ExpectVec(root.K, 0.8f, 0, 0.6f, "root Z along the first bone");
  ExpectVec(root.I, 0.6f, 0, -0.8f, "root X");
  ExpectVec(root.J, 0, 1, 0, "root Y");
  ExpectVec(middle.K, 0.8f, 0, -0.6f, "middle Z along the second bone");
  ExpectVec(middle.I, -0.6f, 0, -0.8f, "middle X");
  EXPECT_NE(middle.lType & MATH_Ci_Translation, 0u);
  // Bones of different lengths: the first one is the root's.
  root = At(0, 0, 0);
  middle = At(0, 0, 0);
  const MATH_tdst_Matrix far = At(14, 0, 0);
  MDF_SolveTwoBoneIK(&root, &middle, &far, 13, 15);
  ExpectVec(middle.T, 5, 0, 12, "middle of a 13 and 15 chain");
  ExpectVec(root.K, 5.0f / 13, 0, 12.0f / 13, "root Z along the 13 bone");
  ExpectVec(middle.K, 0.6f, 0, -0.8f, "middle Z along the 15 bone");
}

// Beyond reach the solver does not pull the goal in: the root of a negative
// number is taken as the root of its absolute value.
TEST_F(MdfIK, TheMatrixSolverOutOfReach) {
  MATH_tdst_Matrix root = At(0, 0, 0), middle = At(0, 0, 0);
  const MATH_tdst_Matrix goal = At(12, 0, 0);
  MDF_SolveTwoBoneIK(&root, &middle, &goal, 5, 5);
  ExpectVec(middle.T, 6, 0, std::sqrt(11.0f), "middle");
}

TEST_F(MdfIK, RootAndGoalAtOnePlaceLeaveTheMatrices) {
  MATH_tdst_Matrix root = At(1, 2, 3), middle = At(4, 5, 6);
  const MATH_tdst_Matrix goal = At(1, 2, 3);
  MDF_SolveTwoBoneIK(&root, &middle, &goal, 5, 5);
  ExpectVec(middle.T, 4, 5, 6, "middle");
  ExpectVec(root.K, 0, 0, 1, "root");
  EXPECT_FALSE(std::isnan(middle.I.x));
}

// ---------------------------------------------------------------------------
// Type 3: X runs along each bone; the bend follows the middle's Z.

TEST_F(MdfIK, TheKneeBendsItsOwnerBetweenRootAndEnd) {
  struct Case {
    float endX;
    MATH_tdst_Vector middle, end;
    float length1 = 5, length2 = 5;
  } cases[] = {
      {8, {4, 3, 0}, {8, 0, 0}},
      // Past 0.95 of the two lengths the end object itself is pulled in.
      {20, {4.75f, std::sqrt(25.0f - 4.75f * 4.75f), 0}, {9.5f, 0, 0}},
      // Bones of different lengths, the first from the root.
      {14, {5, 12, 0}, {14, 0, 0}, 13, 15},
      // Past 0.95 x 28 = 26.6: pulled in to there.
      {30, {(169 - 225 + 26.6f * 26.6f) / (2 * 26.6f),
            std::sqrt(169 - (169 - 225 + 26.6f * 26.6f) * (169 - 225 + 26.6f * 26.6f) / (4 * 26.6f * 26.6f)), 0},
       {26.6f, 0, 0}, 13, 15},
  };
  for (const Case& c : cases) {
    OBJ_tdst_GameObject* root = Object(0, 0, 0);
    OBJ_tdst_GameObject* middle = Object(1, 1, 1);
    OBJ_tdst_GameObject* end = Object(c.endX, 0, 0);
    auto* k = Modifier<MDF_tdst_IKKnee>(middle, 3);
    k->pst_Root = root;
    k->pst_End = end;
    k->f_Length1 = c.length1;
    k->f_Length2 = c.length2;
    SCOPED_TRACE(c.endX);
    Display(middle);
    ExpectVec(Pos(middle), c.middle.x, c.middle.y, c.middle.z, "middle");
    ExpectVec(Pos(end), c.end.x, c.end.y, c.end.z, "end");
    if (c.endX == 8) {
      ExpectVec(OBJ_pst_GetAbsoluteMatrix(root)->I, 0.8f, 0.6f, 0, "root X");
      ExpectVec(OBJ_pst_GetAbsoluteMatrix(root)->K, 0, 0, 1, "root Z");
      ExpectVec(OBJ_pst_GetAbsoluteMatrix(middle)->I, 0.8f, -0.6f, 0, "middle X");
      ExpectVec(OBJ_pst_GetAbsoluteMatrix(middle)->J, 0.6f, 0.8f, 0, "middle Y");
    }
  }
}

// An end on the root leaves the knee and the chain as they were (the law
// of cosines would divide by zero there).
TEST_F(MdfIK, AnEndOnTheRootLeavesBothObjectSolversAlone) {
  OBJ_tdst_GameObject* root = Object(2, 0, 0);
  OBJ_tdst_GameObject* middle = Object(1, 1, 1);
  OBJ_tdst_GameObject* end = Object(2, 0, 0);
  auto* k = Modifier<MDF_tdst_IKKnee>(middle, 3);
  k->pst_Root = root;
  k->pst_End = end;
  Display(middle);
  ExpectVec(Pos(middle), 1, 1, 1, "knee's middle");
  ExpectVec(OBJ_pst_GetAbsoluteMatrix(root)->I, 1, 0, 0, "knee's root X");
  ExpectVec(OBJ_pst_GetAbsoluteMatrix(middle)->I, 1, 0, 0, "knee's middle X");

  OBJ_tdst_GameObject* chainRoot = Object(0, 0, 0);
  OBJ_tdst_GameObject* chainMiddle = Child(chainRoot, 5, 0, 0);
  OBJ_tdst_GameObject* chainEnd = Child(chainMiddle, 5, 0, 0);
  OBJ_GetLocalMatrix(chainEnd)->T.x = -5;  // back on the root
  Modifier<MDF_tdst_IKChain>(chainEnd, 25);
  Display(chainEnd);
  ExpectVec(Pos(chainMiddle), 5, 0, 0, "chain's middle");
  ExpectVec(Pos(chainEnd), 0, 0, 0, "chain's end");
  EXPECT_FALSE(std::isnan(OBJ_pst_GetAbsoluteMatrix(chainMiddle)->I.x));
}

// Group indices: nothing without a group; with one, the indices name its
// members for the solve and come back afterwards.
TEST_F(MdfIK, GroupIndicesNeedAGroup) {
  OBJ_tdst_GameObject* root = Object(0, 0, 0);
  OBJ_tdst_GameObject* middle = Object(1, 1, 1);
  OBJ_tdst_GameObject* end = Object(8, 0, 0);
  auto* k = Modifier<MDF_tdst_IKKnee>(middle, 3);
  k->ul_Flags = MDF_C_IK_GroupIndices | MDF_C_IK_MeasureLengths;
  k->pst_Root = P32<OBJ_tdst_GameObject>::FromWord(1);
  k->pst_End = P32<OBJ_tdst_GameObject>::FromWord(0);
  Display(middle);
  ExpectVec(Pos(middle), 1, 1, 1, "no group: nothing at all");
  EXPECT_EQ(k->ul_Flags & MDF_C_IK_Measured, 0u);
  GRP_tdst_Group* group = GRP_Create();
  GRP_AddObject(group, end);
  GRP_AddObject(group, root);
  middle->pst_Behaviour->pst_Group = group;
  Display(middle);
  ExpectVec(Pos(middle), 4, 3, 0, "with the owner's group");
  EXPECT_EQ(k->pst_Root.word(), 1u);
  EXPECT_EQ(k->pst_End.word(), 0u);
  // Without the flag, a group leaves plain object references as they are.
  *OBJ_pst_GetAbsoluteMatrix(middle) = At(1, 1, 1);
  k->ul_Flags = 0;
  k->pst_Root = root;
  k->pst_End = end;
  Display(middle);
  ExpectVec(Pos(middle), 4, 3, 0, "plain references beside a group");
  EXPECT_EQ(k->pst_Root.get(), root);
  middle->pst_Behaviour->pst_Group = nullptr;
  GRP_FreeGroupTable(group);
}

// Lengths flagged for measuring come from the initial positions at the
// first Apply, and again after a reinit.
TEST_F(MdfIK, LengthsAreMeasuredOnceAndAgainAfterReinit) {
  OBJ_tdst_GameObject* root = Object(0, 0, 0, OBJ_C_IdentityFlag_HasInitialPos);
  OBJ_tdst_GameObject* middle = Object(0, 0, 0, OBJ_C_IdentityFlag_HasInitialPos);
  OBJ_tdst_GameObject* end = Object(6, 0, 0, OBJ_C_IdentityFlag_HasInitialPos);
  *OBJ_pst_GetInitialMatrix(root) = At(0, 0, 0);
  *OBJ_pst_GetInitialMatrix(middle) = At(0, 0, 3);
  *OBJ_pst_GetInitialMatrix(end) = At(0, 4, 3);
  auto* k = Modifier<MDF_tdst_IKKnee>(middle, 3);
  k->pst_Root = root;
  k->pst_End = end;
  k->ul_Flags = MDF_C_IK_MeasureLengths;
  Display(middle);
  EXPECT_FLOAT_EQ(k->f_Length1, 3.0f);
  EXPECT_FLOAT_EQ(k->f_Length2, 4.0f);
  EXPECT_NE(k->ul_Flags & MDF_C_IK_Measured, 0u);
  *OBJ_pst_GetInitialMatrix(end) = At(0, 5, 3);
  Display(middle);
  EXPECT_FLOAT_EQ(k->f_Length2, 4.0f);
  MDF_ReinitObjectModifiers(middle);
  Display(middle);
  EXPECT_FLOAT_EQ(k->f_Length2, 5.0f);
}

// ---------------------------------------------------------------------------
// Type 25: the end's father and grandfather are the middle and the root.

TEST_F(MdfIK, TheReachChainFollowsItsEnd) {
  // Bones of 13 and 15: the first is the middle's, the second the end's.
  struct Case {
    float reach;
    MATH_tdst_Vector middle, end;
  } cases[] = {
      {1.0f, {5, 12, 0}, {14, 0, 0}},
      {0.25f, {-0.5f, std::sqrt(169.0f - 0.25f), 0}, {7, 0, 0}},  // pulled in to a quarter of the chain
  };
  for (const Case& c : cases) {
    OBJ_tdst_GameObject* root = Object(0, 0, 0);
    OBJ_tdst_GameObject* middle = Child(root, 13, 0, 0);
    OBJ_tdst_GameObject* end = Child(middle, 15, 0, 0);
    OBJ_GetLocalMatrix(end)->T.x = 1;  // the goal: (14, 0, 0)
    auto* d = Modifier<MDF_tdst_IKChain>(end, 25);
    d->f_Reach = c.reach;
    Display(end);
    EXPECT_EQ(d->pst_End.get(), end);
    EXPECT_EQ(d->pst_Middle.get(), middle);
    EXPECT_EQ(d->pst_Root.get(), root);
    SCOPED_TRACE(c.reach);
    EXPECT_FLOAT_EQ(d->f_Length1, 13.0f);
    EXPECT_FLOAT_EQ(d->f_Length2, 15.0f);
    ExpectVec(Pos(middle), c.middle.x, c.middle.y, c.middle.z, "middle");
    ExpectVec(Pos(end), c.end.x, c.end.y, c.end.z, "end");
    // The locals follow the new globals.
    MATH_tdst_Vector local = OBJ_GetLocalMatrix(end)->T;
    EXPECT_NEAR(MATH_NormVector(&local), 15.0f, 10 * kTol);
  }
}

TEST_F(MdfIK, AChainWithoutAGrandfatherNeverSolves) {
  OBJ_tdst_GameObject* middle = Object(0, 0, 0);
  OBJ_tdst_GameObject* end = Child(middle, 5, 0, 0);
  auto* d = Modifier<MDF_tdst_IKChain>(end, 25);
  Display(end);
  EXPECT_EQ(d->pst_Middle.get(), middle);
  EXPECT_EQ(d->pst_Root.get(), nullptr);
  ExpectVec(Pos(end), 5, 0, 0, "end");
}

// The skeleton refresh keeps a copy of the three global matrices of every
// bone's reach chain, setting the chain up first.
TEST_F(MdfIK, TheSkeletonRefreshCopiesTheChainsMatrices) {
  OBJ_tdst_GameObject* owner = Object(0, 0, 0, OBJ_C_IdentityFlag_ExtraMatrices);
  OBJ_SetExtraMatrixCount(owner, 4, false);
  OBJ_tdst_GameObject* root = Object(1, 0, 0);
  OBJ_tdst_GameObject* middle = Child(root, 0, 2, 0);
  OBJ_tdst_GameObject* end = Child(middle, 0, 0, 3);
  auto* d = Modifier<MDF_tdst_IKChain>(end, 25);
  GRP_tdst_Group* skeleton = GRP_Create();
  GRP_AddObject(skeleton, root);
  GRP_AddObject(skeleton, end);
  MDF_IKChain_SaveMatrices(owner, skeleton);
  EXPECT_EQ(d->pst_Root.get(), root);
  ExpectVec(d->st_RootMatrix.T, 1, 0, 0, "root");
  ExpectVec(d->st_MiddleMatrix.T, 1, 2, 0, "middle");
  ExpectVec(d->st_EndMatrix.T, 1, 2, 3, "end");
  GRP_FreeGroupTable(skeleton);
}

}  // namespace mdf_ik_test
