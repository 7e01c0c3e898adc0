/*
 * Tests of how an object's matrices follow its father's: the global matrix is built from the local
 * one and the father's global, and the local one is recomputed from the two globals. The Hierarchy
 * fixture makes objects, links them and hands out references to their live matrices; a test writes
 * those by hand, calls an OBJ_ function and compares the result within a small tolerance. Linking
 * and writing recompute nothing by themselves, so the order of writes and OBJ_Compute calls
 * matters. Later tests cover initial matrices, bones, sight and banking, and fathers that form a
 * loop.
 */
#include <gtest/gtest.h>

#include <limits>

#include <cmath>
#include <cstring>
#include <vector>

#include "base/log/log.h"
#include "engine/ani/ani.h"
#include "engine/obj/gao_load.h"
#include "engine/obj/obj.h"
#include "platform/path.h"
#include "support/temp_dir.h"

namespace hierarchy_test {

namespace {

// The hierarchy flag goes with the pst_Hierarchy block that Attach and Local read without a check,
// so pass them objects made with it.
constexpr u32 kChild = OBJ_C_IdentityFlag_BaseObject | OBJ_C_IdentityFlag_Hierarchy;

// The tolerance is absolute, not relative. Near 100 neighbouring floats are about 7.6e-6 apart, so
// 1e-5 allows barely one step there, and larger expected values must come out exact. A component
// that is not a number fails the check.
void ExpectNear(const MATH_tdst_Vector& a, const MATH_tdst_Vector& b, float eps = 1e-5f) {
  EXPECT_NEAR(a.x, b.x, eps);
  EXPECT_NEAR(a.y, b.y, eps);
  EXPECT_NEAR(a.z, b.z, eps);
}

// Goes through the matrix as 16 plain floats; the index in the message tells which one differs,
// since the failures share one source line.
void ExpectSameMatrix(const MATH_tdst_Matrix& a, const MATH_tdst_Matrix& b, float eps = 1e-5f) {
  for (int i = 0; i < 16; ++i) EXPECT_NEAR(MATH_pf_Floats(&a)[i], MATH_pf_Floats(&b)[i], eps) << "float " << i;
}

// Objects made for one test and removed at its end.
class Hierarchy : public ::testing::Test {
 protected:
  // The fixture keeps the pointer and removes the object in TearDown, so a test must not remove an
  // object it got from here.
  OBJ_tdst_GameObject* Make(u32 identity) {
    objects_.push_back(OBJ_GameObject_Create(identity));
    return objects_.back();
  }
  void TearDown() override {
    for (auto* o : objects_) OBJ_GameObject_Remove(o, 0);
  }
  // Sets only the two father pointers, the current one and the one a restore goes back to. No
  // matrix changes, so the caller still has to compute the local or the global matrix afterwards.
  static void Attach(OBJ_tdst_GameObject* child, OBJ_tdst_GameObject* father) {
    child->pst_Body->pst_Hierarchy->pst_Father = father;
    child->pst_Body->pst_Hierarchy->pst_InitialFather = father;
  }
  // A reference into the object itself: writing through it changes the object, and a test that
  // needs the old value must copy it first.
  static MATH_tdst_Matrix& Local(OBJ_tdst_GameObject* o) { return o->pst_Body->pst_Hierarchy->st_LocalMatrix; }
  static MATH_tdst_Matrix& Global(OBJ_tdst_GameObject* o) { return *o->pst_Matrix.get(); }
  // A rotation of 90 degrees about Z and a translation.
  static void Turned(MATH_tdst_Matrix* m, MATH_tdst_Vector t) {
    // Starts from identity so that nothing of the matrix's earlier content remains beside the
    // rotation.
    MATH_SetIdentityMatrix(m);
    MATH_MakeRotationZ(m, 1.5707964f, 1);
    m->T = t;
    // Assigning T does not touch lType, so the translation bit is added by hand to the bits
    // already there.
    m->lType |= MATH_Ci_Translation;
  }
  std::vector<OBJ_tdst_GameObject*> objects_;
};

TEST_F(Hierarchy, ChildGlobalIsLocalTimesFatherGlobal) {
  OBJ_tdst_GameObject* father = Make(OBJ_C_IdentityFlag_BaseObject);
  OBJ_tdst_GameObject* child = Make(kChild);
  Turned(&Global(father), {10, 0, 0});
  Attach(child, father);
  Local(child).T = {1, 2, 0};
  Local(child).lType |= MATH_Ci_Translation;
  OBJ_ComputeGlobalFromLocal(child);
  MATH_tdst_Vector expected;
  // The expected point comes from the maths library, not from written numbers, so the test does
  // not depend on which way a positive angle turns.
  MATH_TransformVertex(&expected, &Global(father), &Local(child).T);
  ExpectNear(Global(child).T, expected);
  // The test gave the local matrix a translation only; the rotation bit of the result has to come
  // from the father's type.
  EXPECT_EQ(Global(child).lType & (MATH_Ci_Translation | MATH_Ci_Rotation), MATH_Ci_Translation | MATH_Ci_Rotation);
  // The child's local axes were left as created, so its global X axis must be the father's.
  ExpectNear(Global(child).I, Global(father).I);
  // And back: the local matrix recomputed from both globals is the same.
  MATH_tdst_Matrix before = Local(child);
  // Overwrites the local matrix in place, which is why it was copied just above.
  OBJ_ComputeLocalFromGlobal(child);
  ExpectSameMatrix(Local(child), before);
}

TEST_F(Hierarchy, AttachingKeepsTheGlobalMatrix) {
  OBJ_tdst_GameObject* father = Make(OBJ_C_IdentityFlag_BaseObject);
  OBJ_tdst_GameObject* child = Make(kChild);
  Turned(&Global(father), {0, 5, 1});
  // The child gets a global place of its own before it has a father, as an object picked up at run
  // time would.
  Turned(&Global(child), {3, 4, 5});
  MATH_tdst_Matrix global = Global(child);
  Attach(child, father);
  // The local matrix must be derived before the global is rebuilt. In the other order the next
  // call would multiply the untouched local matrix by the father's and lose the child's place.
  OBJ_ComputeLocalFromGlobal(child);
  OBJ_ComputeGlobalFromLocal(child);
  ExpectSameMatrix(Global(child), global);
  // Moving the father carries the child along.
  Global(father).T.x += 2;
  // The local matrix is unchanged, and the father's translation is added after his rotation, so
  // the shift arrives whole: x goes from 3 to 5.
  OBJ_ComputeGlobalFromLocal(child);
  EXPECT_NEAR(Global(child).T.x, global.T.x + 2, 1e-5f);
}

TEST_F(Hierarchy, NearlyUnitLocalScaleIsDropped) {
  // The father has no scale of its own here, so the child's global scale would pass straight into
  // the local matrix if it were not dropped.
  struct {
    float sx;
    bool kept;
  } cases[] = {{1.0005f, false}, {1.5f, true}, {0.0005f, false}};
  for (auto c : cases) {
    SCOPED_TRACE(c.sx);
    // A new pair for each case, so that a local matrix kept from the case before cannot pass for a
    // result.
    OBJ_tdst_GameObject* father = Make(OBJ_C_IdentityFlag_BaseObject);
    OBJ_tdst_GameObject* child = Make(kChild);
    Attach(child, father);
    // The smallest case also has zero for the other two axes, giving (0.0005, 0, 0); the others
    // scale X alone, such as (1.5, 1, 1). Comparing floats with == is exact here because both
    // sides come from the same literal.
    MATH_tdst_Vector s{c.sx, c.sx == 0.0005f ? 0.0f : 1.0f, c.sx == 0.0005f ? 0.0f : 1.0f};
    MATH_SetScale(&Global(child), &s);
    // Without this check a global matrix that never took the scale would make the dropped cases
    // pass for nothing.
    ASSERT_TRUE(Global(child).lType & MATH_Ci_Scale);
    OBJ_ComputeLocalFromGlobal(child);
    EXPECT_EQ((Local(child).lType & MATH_Ci_Scale) != 0, c.kept);
    // A matrix without scale holds 0 in Sx with the type bit clear, not 1.
    if (!c.kept) EXPECT_EQ(Local(child).Sx, 0.0f);
    else EXPECT_NEAR(Local(child).Sx, 1.5f, 1e-6f);
  }
}

// A global matrix with a zero axis or a value of no number gives no local
// matrix: the last one stays, and the global computed again from it is a
// number.
TEST_F(Hierarchy, AGlobalMatrixWithoutAFrameKeepsTheLastLocalMatrix) {
  // Each case spoils a good global matrix in its own way. The lambdas capture nothing, so they
  // convert to the plain function pointer.
  struct Case {
    const char* name;
    void (*spoil)(MATH_tdst_Matrix*);
  } cases[] = {
      {"zero axes", [](MATH_tdst_Matrix* m) { m->I = m->J = m->K = {0, 0, 0}; }},
      {"no number", [](MATH_tdst_Matrix* m) { m->J.y = std::numeric_limits<float>::quiet_NaN(); }},
      {"zero scale", [](MATH_tdst_Matrix* m) {
         // Zeros alone would look like a matrix without scale, so the type bit is set too, to make
         // them count as a scale.
         m->Sx = m->Sy = m->Sz = 0;
         m->lType |= MATH_Ci_Scale;
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    OBJ_tdst_GameObject* father = Make(OBJ_C_IdentityFlag_BaseObject);
    OBJ_tdst_GameObject* child = Make(kChild);
    Turned(&Global(father), {1, 2, 3});
    Turned(&Global(child), {4, 5, 6});
    Attach(child, father);
    // Gives the child a good local matrix first; this is the one that has to survive the spoiled
    // global below.
    OBJ_ComputeLocalFromGlobal(child);
    const MATH_tdst_Matrix before = Local(child);
    c.spoil(&Global(child));
    OBJ_ComputeLocalFromGlobal(child);
    ExpectSameMatrix(Local(child), before);
    // Builds the global matrix again from the kept local one, so the spoiled values must be gone
    // from it.
    OBJ_ComputeGlobalFromLocal(child);
    EXPECT_TRUE(MATH_IsFiniteVector(&Global(child).T));
    EXPECT_TRUE(MATH_IsFiniteVector(&Global(child).I));
  }
}

// The chain is root, bone, leaf, with the root turned at (100, 0, 0). The local translations (1,
// 0, 0) and (0, 1, 0) add up to (1, 1, 0) in the root's frame, because neither local matrix turns
// anything.
TEST_F(Hierarchy, ChainProducts) {
  OBJ_tdst_GameObject* root = Make(OBJ_C_IdentityFlag_BaseObject);
  OBJ_tdst_GameObject* bone = Make(kChild | OBJ_C_IdentityFlag_Bone);
  OBJ_tdst_GameObject* leaf = Make(kChild);
  Turned(&Global(root), {100, 0, 0});
  Attach(bone, root);
  Attach(leaf, bone);
  Local(bone).T = {1, 0, 0};
  Local(bone).lType |= MATH_Ci_Translation;
  Local(leaf).T = {0, 1, 0};
  Local(leaf).lType |= MATH_Ci_Translation;
  Global(bone).T = {-7, -7, -7};  // stale: a bone father is never read directly

  MATH_tdst_Matrix out;
  // With false the product stops below the root and its global matrix stays out: (1, 1, 0). With
  // true the root's global matrix is applied as well.
  OBJ_ComputeHierarchyMatrix(leaf, &out, false);
  ExpectNear(out.T, {1, 1, 0});
  OBJ_ComputeHierarchyMatrix(leaf, &out, true);
  MATH_tdst_Vector expected;
  MATH_tdst_Vector p{1, 1, 0};
  MATH_TransformVertex(&expected, &Global(root), &p);
  ExpectNear(out.T, expected);

  // A child of a bone goes through the whole chain.
  OBJ_ComputeGlobalFromLocal(leaf);
  // Had the bone's stale (-7, -7, -7) been used as the father's global matrix, the leaf would land
  // near it instead.
  ExpectNear(Global(leaf).T, expected);

  // Without a father the output is left alone.
  MATH_tdst_Matrix untouched;
  // A fill pattern in place of zeros, so that even a write of zeros or of an identity matrix shows
  // up in the byte comparison.
  std::memset(&untouched, 0x5A, sizeof untouched);
  MATH_tdst_Matrix copy = untouched;
  OBJ_ComputeHierarchyMatrix(root, &untouched, true);
  EXPECT_EQ(std::memcmp(&untouched, &copy, sizeof copy), 0);

  // The recursive form refreshes the fathers first.
  Global(bone).T = {-7, -7, -7};
  // These two are not bones, and the test never gives mid a global translation. Tip is right only
  // if mid's global matrix is computed first.
  OBJ_tdst_GameObject* mid = Make(kChild);
  OBJ_tdst_GameObject* tip = Make(kChild);
  Attach(mid, root);
  Attach(tip, mid);
  Local(mid).T = {0, 0, 3};
  Local(mid).lType |= MATH_Ci_Translation;
  OBJ_ComputeGlobalFromLocalRecursive(tip);
  // Mid stands at (0, 0, 3) in a root turned about Z, which leaves z alone, so it lands at (100,
  // 0, 3). Tip's local matrix is as created and puts it in the same place.
  ExpectNear(Global(tip).T, {100, 0, 3});
}

TEST_F(Hierarchy, RestoreUsesTheInitialFather) {
  OBJ_tdst_GameObject* first = Make(OBJ_C_IdentityFlag_BaseObject);
  OBJ_tdst_GameObject* now = Make(OBJ_C_IdentityFlag_BaseObject);
  OBJ_tdst_GameObject* child = Make(kChild | OBJ_C_IdentityFlag_HasInitialPos);
  Global(first).T = {10, 0, 0};
  Global(now).T = {0, 20, 0};
  Attach(child, first);
  // Attach set both fathers to first; only the current one is changed here, so the two differ.
  child->pst_Body->pst_Hierarchy->pst_Father = now;
  MATH_tdst_Matrix* initial = OBJ_pst_GetInitialMatrix(child);
  initial->T = {1, 1, 1};
  // The local matrix becomes the initial one, and the global is built on the initial father: (1,
  // 1, 1) + (10, 0, 0) = (11, 1, 1). On the current father it would be (1, 21, 1).
  OBJ_RestoreInitialPosition(child);
  ExpectNear(Local(child).T, {1, 1, 1});
  ExpectNear(Global(child).T, {11, 1, 1});

  // Without a hierarchy the global matrix takes the initial one.
  OBJ_tdst_GameObject* plain = Make(OBJ_C_IdentityFlag_HasInitialPos);
  OBJ_pst_GetInitialMatrix(plain)->T = {4, 5, 6};
  OBJ_RestoreInitialPosition(plain);
  ExpectNear(Global(plain).T, {4, 5, 6});
}

TEST_F(Hierarchy, InitialPositionAndMatrixAreMadeRelativeToTheFather) {
  OBJ_tdst_GameObject* father = Make(OBJ_C_IdentityFlag_BaseObject);
  OBJ_tdst_GameObject* child = Make(kChild | OBJ_C_IdentityFlag_HasInitialPos | OBJ_C_IdentityFlag_AnimRoot);
  Global(father).T = {10, 0, 0};
  Global(father).lType |= MATH_Ci_Translation;
  Attach(child, father);
  MATH_tdst_Vector at{12, 3, 0};
  // The position is given in the world and stored relative to the father: (12, 3, 0) - (10, 0, 0)
  // = (2, 3, 0).
  OBJ_SetInitialPosition(child, &at);
  ExpectNear(OBJ_pst_GetInitialMatrix(child)->T, {2, 3, 0});

  MATH_tdst_Matrix m;
  MATH_SetIdentityMatrix(&m);
  m.T = {15, 0, 0};
  m.lType |= MATH_Ci_Translation;
  OBJ_SetInitialMatrix(child, &m);
  ExpectNear(OBJ_pst_GetInitialMatrix(child)->T, {5, 0, 0});
  // The animation root matrix takes the given matrix as it is, in the world's frame, while the
  // initial matrix beside it is made relative: 15 here against 5 there.
  ExpectNear(OBJ_pst_GetAnimRootMatrix(child)->T, {15, 0, 0});

  // Without a father the global matrix's translation is written.
  OBJ_tdst_GameObject* loose = Make(0);
  OBJ_SetInitialPosition(loose, &at);
  ExpectNear(Global(loose).T, at);
  EXPECT_TRUE(Global(loose).lType & MATH_Ci_Translation);
}

TEST_F(Hierarchy, BoneMatrixInTheObjectSpace) {
  OBJ_tdst_GameObject* owner = Make(OBJ_C_IdentityFlag_BaseObject);
  OBJ_tdst_GameObject* bone = Make(kChild | OBJ_C_IdentityFlag_Bone);
  OBJ_tdst_GameObject* free = Make(OBJ_C_IdentityFlag_Bone);
  Turned(&Global(owner), {5, 0, 0});
  Attach(bone, owner);
  Local(bone).T = {0, 0, 2};
  MATH_tdst_Matrix out;
  // The result is in the owner's frame, so the owner's place and turn do not show in it. After
  // this call with true the bone's own global matrix is up to date too: (0, 0, 2) on an owner at
  // (5, 0, 0) gives (5, 0, 2).
  OBJ_ComputeBoneMatrix(bone, owner, &out, true);
  ExpectNear(out.T, {0, 0, 2});
  ExpectNear(Global(bone).T, {5, 0, 2});
  // A bone without a hierarchy: its global matrix seen from the object.
  Global(free).T = {5, 0, 7};
  // This bone has no local matrix to use, so its global one is brought into the owner's frame. It
  // lies straight above the owner, and the turn about Z leaves (0, 0, 7).
  OBJ_ComputeBoneMatrix(free, owner, &out, false);
  ExpectNear(out.T, {0, 0, 7});
}

// A bone whose father is a bone of the skeleton stands on the extra matrix at
// its father's own place there, whatever bones come before it.
TEST_F(Hierarchy, BoneMatrixStandsOnItsFathersPlaceInTheSkeleton) {
  // The owner and its bones are made without Make, so TearDown does not touch them; the test
  // removes the owner itself at its end.
  OBJ_tdst_GameObject* owner = OBJ_GameObject_Create(OBJ_C_IdentityFlag_BaseObject | OBJ_C_IdentityFlag_Anims);
  GRP_tdst_Group* skeleton = GRP_Create();
  OBJ_tdst_GameObject* bones[3];
  OBJ_tdst_GameObject* father = owner;
  // Builds a straight chain: the owner is the father of bone 0, bone 0 of bone 1, and bone 1 of
  // bone 2. Their order in the group is their place in the skeleton.
  for (OBJ_tdst_GameObject*& bone : bones) {
    bone = OBJ_GameObject_Create(kChild | OBJ_C_IdentityFlag_Bone);
    Attach(bone, father);
    MATH_SetIdentityMatrix(&Local(bone));
    GRP_AddObject(skeleton, bone);
    father = bone;
  }
  // The use count is set by hand because the skeleton is also hung on the owner by hand; the owner
  // is its one user.
  skeleton->ul_NbObjectsUsingMe = 1;
  OBJ_pst_GetAnim(owner)->pst_Skeleton = skeleton;
  OBJ_SetExtraMatrixCount(owner, 3, false);
  // Taken only after the count is set, since the array is read straight through this pointer.
  auto* extra = static_cast<MATH_tdst_Matrix*>(owner->pst_Body->pst_ExtraMatrices->p_Array.get());
  for (int k = 0; k < 3; ++k) {
    MATH_SetIdentityMatrix(&extra[k]);
    // The extra matrices stand at x = 10, 20 and 30, so the x of a result tells which of them was
    // used.
    extra[k].T = {10.0f * static_cast<float>(k + 1), 0, 0};
    extra[k].lType |= MATH_Ci_Translation;
  }
  Local(bones[2]).T = {0, 1, 0};
  Local(bones[2]).lType |= MATH_Ci_Translation;
  // Bone 2 stands on the matrix of its father, bone 1: 20 plus its own (0, 1, 0) gives (20, 1, 0);
  // its own place would give 30. Bone 1 stands on the 10 of bone 0. The father of bone 0 is the
  // owner, which is no bone of the skeleton, so no extra matrix is added.
  struct Case {
    int bone;
    MATH_tdst_Vector at;
  } cases[] = {{2, {20, 1, 0}}, {1, {10, 0, 0}}, {0, {0, 0, 0}}};
  for (const Case& c : cases) {
    MATH_tdst_Matrix out;
    OBJ_ComputeBoneMatrix(bones[c.bone], owner, &out, false);
    ExpectNear(out.T, c.at);
  }
  OBJ_GameObject_Remove(owner, 0);
}

TEST_F(Hierarchy, MatrixAccessors) {
  OBJ_tdst_GameObject* o = Make(OBJ_C_IdentityFlag_HasInitialPos);
  // The object was made without the hierarchy flag, so it has no local matrix and the accessor
  // returns null.
  EXPECT_EQ(OBJ_GetLocalMatrix(o), nullptr);
  MATH_tdst_Vector v;
  OBJ_GetSightVector(o, &v);
  // The sight is the J axis negated: a J of (0, 1, 0) gives y = -1.
  EXPECT_EQ(v.y, -1.0f);
  EXPECT_TRUE(std::signbit(v.x));  // the sign bit of 0 is flipped too
  OBJ_GetInitialSightVector(o, &v);
  EXPECT_EQ(v.y, -1.0f);
  Global(o).K = {0, 0, 2};
  OBJ_GetBankingVector(o, &v);
  // The K axis was set with length 2; the banking comes back with length 1.
  ExpectNear(v, {0, 0, 1});
  OBJ_GetHorizontalVector(o, &v);
  ExpectNear(v, {1, 0, 0});
  MATH_tdst_Vector sight{1, 0, 0};
  // Puts the K axis back to unit length before the sight is set against it.
  Global(o).K = {0, 0, 1};
  OBJ_SetSight(o, &sight);
  OBJ_GetSightVector(o, &v);
  ExpectNear(v, sight);
  MATH_tdst_Vector p{1, 2, 3};
  // The returned pointer tells which matrix was written; without a hierarchy it is the global one.
  EXPECT_EQ(OBJ_SetTranslation(o, &p), &Global(o));
  EXPECT_TRUE(Global(o).lType & MATH_Ci_Translation);
  MATH_tdst_Matrix copy;
  OBJ_GetGlobalMatrixCopy(o, &copy);
  ExpectNear(copy.T, p);

  // The function writes the element after the one it is given, so it needs an array of at least
  // two: the old current matrix moves to pair[1] before pair[0] is changed.
  MATH_tdst_Matrix pair[2];
  MATH_SetIdentityMatrix(&pair[0]);
  pair[0].T = {1, 0, 0};
  MATH_tdst_Matrix src;
  MATH_SetIdentityMatrix(&src);
  MATH_MakeRotationZ(&src, 1.0f, 1);
  src.T = {9, 9, 9};
  OBJ_SetMatrixKeepPrevious(pair, &src, true);
  ExpectNear(pair[1].T, {1, 0, 0});
  ExpectNear(pair[0].T, {9, 9, 9});
  EXPECT_EQ(pair[0].I.x, 1.0f);  // rotation not taken
  // With false the whole source matrix is taken, rotation included.
  OBJ_SetMatrixKeepPrevious(pair, &src, false);
  ExpectSameMatrix(pair[0], src);
}

// A sight or banking that gives no direction (zero, as the dynamics pass
// for a sight along the up axis, or not a number) leaves the object's own;
// the other one still applies.
TEST_F(Hierarchy, ASightOrBankingWithoutADirectionKeepsTheObjectsOwn) {
  constexpr float kNan = std::numeric_limits<float>::quiet_NaN();
  // Sight and banking have to end up perpendicular, and where they conflict the sight gives way.
  // With the kept sight (0, -1, 0) and the banking (0, -1, 1), the banking becomes (0, -0.707,
  // 0.707); taking its share out of the sight leaves (0, -0.5, -0.5), which at unit length is (0,
  // -0.707, -0.707).
  struct Case {
    const char* name;
    MATH_tdst_Vector sight, banking;
    // When set, the case goes through OBJ_SetBanking and its sight is not used.
    bool bankingOnly;
    MATH_tdst_Vector wantSight, wantBanking;
  } cases[] = {
      {"a zero sight", {0, 0, 0}, {0, 0, 2}, false, {0, -1, 0}, {0, 0, 1}},
      {"a zero sight, a new banking", {0, 0, 0}, {0, -1, 1}, false, {0, -0.7071068f, -0.7071068f},
       {0, -0.7071068f, 0.7071068f}},
      {"a sight that is not a number", {kNan, 1, 0}, {0, 0, 1}, false, {0, -1, 0}, {0, 0, 1}},
      {"a zero banking", {1, 0, 0}, {0, 0, 0}, false, {1, 0, 0}, {0, 0, 1}},
      {"both zero", {0, 0, 0}, {0, 0, 0}, false, {0, -1, 0}, {0, 0, 1}},
      {"a tiny sight", {1e-20f, 0, 0}, {0, 0, 1}, false, {0, -1, 0}, {0, 0, 1}},
      {"a zero banking alone", {}, {0, 0, 0}, true, {0, -1, 0}, {0, 0, 1}},
      {"a banking alone that is not a number", {}, {0, kNan, 1}, true, {0, -1, 0}, {0, 0, 1}},
      {"a banking alone", {}, {1, 0, 0}, true, {0, -1, 0}, {1, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    OBJ_tdst_GameObject* o = Make(OBJ_C_IdentityFlag_BaseObject);
    if (c.bankingOnly)
      OBJ_SetBanking(o, &c.banking);
    else
      OBJ_SetSightAndBanking(o, &c.sight, &c.banking);
    MATH_tdst_Vector sight;
    OBJ_GetSightVector(o, &sight);
    ExpectNear(sight, c.wantSight);
    ExpectNear(Global(o).K, c.wantBanking);
    // A value that is not a number must not slip into the axes either, so the first 12 floats are
    // checked beyond the two vectors above.
    for (int i = 0; i < 12; ++i) EXPECT_TRUE(std::isfinite(MATH_pf_Floats(&Global(o))[i])) << "float " << i;
  }
}

// Dropping the hierarchy puts the initial matrix in the world's frame
// through the initial fathers that have one, up to the first that is not
// in a hierarchy; a looped chain is followed 1024 times and no more.
TEST_F(Hierarchy, DroppingTheHierarchyTakesTheInitialMatrixOutOfTheFathers) {
  constexpr u32 kPlaced = kChild | OBJ_C_IdentityFlag_HasInitialPos;
  // Writes through the initial matrix without a check, so the flags passed must include
  // HasInitialPos.
  auto placed = [&](u32 flags, MATH_tdst_Vector t) {
    OBJ_tdst_GameObject* o = Make(flags);
    MATH_tdst_Matrix* m = OBJ_pst_GetInitialMatrix(o);
    MATH_SetIdentityMatrix(m);
    m->T = t;
    m->lType |= MATH_Ci_Translation;
    return o;
  };
  // Clears the hierarchy flag and passes the flags from before the change as the last argument.
  // The translation is returned as a copy.
  auto drop = [](OBJ_tdst_GameObject* o) {
    OBJ_ChangeIdentityFlags(o, o->ul_IdentityFlags & ~OBJ_C_IdentityFlag_Hierarchy, o->ul_IdentityFlags);
    EXPECT_EQ(OBJ_pst_GetHierarchy(o), nullptr);
    return OBJ_pst_GetInitialMatrix(o)->T;
  };

  // child (1, 0, 0) in father (10, 0, 0) in top (0, 100, 0); the top is in
  // no hierarchy, and the walk stops there.
  OBJ_tdst_GameObject* top = placed(OBJ_C_IdentityFlag_BaseObject | OBJ_C_IdentityFlag_HasInitialPos, {0, 100, 0});
  OBJ_tdst_GameObject* father = placed(kPlaced, {10, 0, 0});
  OBJ_tdst_GameObject* child = placed(kPlaced, {1, 0, 0});
  // Only the initial fathers are linked, as they are the ones this walk follows.
  OBJ_pst_GetHierarchy(father)->pst_InitialFather = top;
  OBJ_pst_GetHierarchy(child)->pst_InitialFather = father;
  // The top's own initial matrix still counts although the walk ends there: (1, 0, 0) + (10, 0, 0)
  // + (0, 100, 0) = (11, 100, 0).
  ExpectNear(drop(child), {11, 100, 0});

  // Two fathers that are each other's: 512 steps through each.
  OBJ_tdst_GameObject* x = placed(kPlaced, {1, 0, 0});
  OBJ_tdst_GameObject* y = placed(kPlaced, {0, 1, 0});
  OBJ_pst_GetHierarchy(x)->pst_InitialFather = y;
  OBJ_pst_GetHierarchy(y)->pst_InitialFather = x;
  // Stands outside the loop at zero and adds nothing itself, so the sum is just the 1024 steps
  // shared by x and y.
  OBJ_tdst_GameObject* looped = placed(kPlaced, {0, 0, 0});
  OBJ_pst_GetHierarchy(looped)->pst_InitialFather = x;
  ExpectNear(drop(looped), {512, 512, 0});
}

TEST_F(Hierarchy, FatherCyclesEndTheWalksAndAreBrokenAtLoad) {
  // An object that is its own father, and two that are each other's.
  OBJ_tdst_GameObject* self = Make(kChild);
  OBJ_tdst_GameObject* a = Make(kChild);
  OBJ_tdst_GameObject* b = Make(kChild);
  OBJ_tdst_GameObject* plain = Make(kChild);
  OBJ_tdst_GameObject* root = Make(OBJ_C_IdentityFlag_BaseObject);
  Attach(self, self);
  Attach(a, b);
  Attach(b, a);
  Attach(plain, root);
  // There is nothing to compare here: a walk that did not end would hang the test.
  for (auto* o : {self, a, b}) {
    MATH_tdst_Matrix out;
    MATH_SetIdentityMatrix(&out);
    OBJ_ComputeHierarchyMatrix(o, &out, true);  // ends
    OBJ_ComputeGlobalFromLocalRecursive(o);     // ends
  }

  test::TempDir dir;
  std::string old = plat::GetCurrentDir();
  // The log is written to the current directory, so this has to come before LOG_Open.
  ASSERT_TRUE(plat::SetCurrentDir(dir.path()));
  LOG_Open();
  EXPECT_TRUE(OBJ_BreakFatherCycle(self));
  EXPECT_EQ(self->pst_Body->pst_Hierarchy->pst_Father.get(), nullptr);
  EXPECT_EQ(self->pst_Body->pst_Hierarchy->pst_InitialFather.get(), nullptr);
  // Breaking the link at one member opens the whole loop. That is why b, asked next, reports no
  // cycle and keeps a as its father.
  EXPECT_TRUE(OBJ_BreakFatherCycle(a));
  EXPECT_FALSE(OBJ_BreakFatherCycle(b));  // the cycle is already broken at a
  EXPECT_EQ(b->pst_Body->pst_Hierarchy->pst_Father.get(), a);
  EXPECT_FALSE(OBJ_BreakFatherCycle(plain));
  EXPECT_EQ(plain->pst_Body->pst_Hierarchy->pst_Father.get(), root);
  // Closed before the file is read back, so that what was logged is in it.
  LOG_Close();
  std::string log = test::ReadFile(dir / "JIX.LOG");
  // Done ahead of the ASSERT below, which can leave the test early and would keep the process in
  // the temporary directory.
  plat::SetCurrentDir(old);
  size_t first = log.find("[Error] OBJ_BreakFatherCycle() - the fathers of object ");
  ASSERT_NE(first, std::string::npos);
  // Searching from just after the first hit proves a second line: one for self and one for a.
  EXPECT_NE(log.find("[Error] OBJ_BreakFatherCycle()", first + 1), std::string::npos);
}

}  // namespace

}  // namespace hierarchy_test
