// Lagging orientation (type 13) and the follower chain (type 14).
#include <cmath>

#include "swing_fixture.h"

namespace mdf_follow_test {

using namespace swing;

class Follow : public SwingTest {
 protected:
  // An object at the point whose initial matrix is its matrix.
  OBJ_tdst_GameObject* Placed(float x, float y, float z) {
    OBJ_tdst_GameObject* o = Object(x, y, z, OBJ_C_IdentityFlag_HasInitialPos);
    *OBJ_pst_GetInitialMatrix(o) = *M(o);
    return o;
  }
  // A chain of n objects `spacing` apart up the z axis, owned by the first.
  MDF_tdst_Modifier* Column(u32 n, mdftool::FollowerChain s, std::vector<OBJ_tdst_GameObject*>* out,
                             float spacing = 1) {
    for (u32 i = 0; i < n; ++i) out->push_back(Placed(0, 0, spacing * static_cast<float>(i)));
    Group((*out)[0], *out);
    s.nbObjects = static_cast<i32>(n);
    MDF_tdst_Modifier* m = nullptr;
    EXPECT_GT(Read((*out)[0], MDF_C_Type_FollowerChain, mdftool::FollowerChainData(s), &m), 0);
    Reinit(m);
    return m;
  }
};

// ---------------------------------------------------------------------------
// Type 13.

TEST_F(Follow, LagStoredFormAndNoFather) {
  for (bool stream : {false, true}) {
    Stream(stream);
    MDF_tdst_Modifier* m = nullptr;
    EXPECT_EQ(Read(Object(), MDF_C_Type_LagOrientation, mdftool::LagOrientationData(7, 1, 2, 3, 8, {stream, false}), &m),
              stream ? 20 : 24);
    auto* d = Data<MDF_tdst_LagOrient>(m);
    EXPECT_EQ(d->ul_Stored1, 7u);
    EXPECT_EQ(d->f_RateX, 1.0f);
    EXPECT_EQ(d->f_RateY, 2.0f);
    EXPECT_EQ(d->f_RateZ, 3.0f);
    EXPECT_EQ(d->ul_Stored2, 8u);
    EXPECT_EQ(d->pst_Father.get(), nullptr);
    Reinit(m);  // no father: inactive
    EXPECT_EQ(d->pst_Father.get(), nullptr);
    Apply(m);
  }
}

// The father turns a quarter about x: the child (at the father's origin,
// so only its axis lags) would turn with it; with rates 0 it keeps its lagged world axis, with dt x rate >= 1
// it snaps back to its rest axis in the father's space. Each component
// eases at its own axis's rate.
TEST_F(Follow, LagRatesKeepOrSnapTheAxis) {
  const float k = 1.0f / std::sqrt(5.0f);
  struct Case {
    float rateX, rateY, rateZ;
    V localZ;
  } cases[] = {
      {0.0f, 0.0f, 0.0f, {0, 1, 0}},
      {30.0f, 30.0f, 30.0f, {0, 0, 1}},
      {100.0f, 100.0f, 100.0f, {0, 0, 1}},
      // y half way back (0.5), z all the way (1).
      {7.0f, 15.0f, 30.0f, {0, k, 2 * k}},
  };
  for (const Case& c : cases) {
    OBJ_tdst_GameObject* father = Object();
    OBJ_tdst_GameObject* child = Child(father, 0, 0, 0);
    MDF_tdst_Modifier* m = Add(child, MDF_C_Type_LagOrientation);
    auto* d = Data<MDF_tdst_LagOrient>(m);
    d->f_RateX = c.rateX;
    d->f_RateY = c.rateY;
    d->f_RateZ = c.rateZ;
    Reinit(m);
    ASSERT_EQ(d->pst_Father.get(), father);
    ExpectVec(d->st_RestAxis, 0, 0, 1, 0);
    MATH_tdst_Matrix* f = M(father);
    f->J = V{0, 0, 1};
    f->K = V{0, -1, 0};
    f->lType |= MATH_Ci_Rotation;
    Apply(m);
    const MATH_tdst_Matrix& L = OBJ_pst_GetHierarchy(child)->st_LocalMatrix;
    ExpectVec(L.K, c.localZ.x, c.localZ.y, c.localZ.z, 1e-5f);
    EXPECT_NEAR(MATH_DotProduct(&L.I, &L.K), 0.0f, 1e-5f);
    EXPECT_NEAR(MATH_DotProduct(&L.J, &L.K), 0.0f, 1e-5f);
    EXPECT_NEAR(MATH_NormVector(&L.I), 1.0f, 1e-5f);
  }
}

// ---------------------------------------------------------------------------
// Type 14.

TEST_F(Follow, FollowerStoredFormCutsTheCountAtTwenty) {
  mdftool::FollowerChain s;
  s.nbObjects = 25;
  s.turnRate = 2;
  s.lengthRate = 3;
  s.turnRateStep = -1;
  // Members 1 and 2 swapped in the record.
  s.index[1] = 2;
  s.index[2] = 1;
  // Link i is i + 1 long: member j at z = j (j + 1) / 2.
  std::vector<OBJ_tdst_GameObject*> members;
  for (int i = 0; i < 25; ++i) members.push_back(Placed(0, 0, static_cast<float>(i * (i + 1) / 2)));
  Group(members[0], members);
  MDF_tdst_Modifier* m = nullptr;
  EXPECT_EQ(Read(members[0], MDF_C_Type_FollowerChain, mdftool::FollowerChainData(s), &m), 100);
  auto* d = Data<MDF_tdst_FollowChain>(m);
  EXPECT_EQ(d->l_NbObjects, 20);
  EXPECT_EQ(d->f_TurnRate, 2.0f);
  EXPECT_EQ(d->f_LengthRate, 3.0f);
  EXPECT_EQ(d->f_TurnRateStep, -1.0f);
  Reinit(m);
  EXPECT_EQ(d->pst_First.get(), members[0]);
  EXPECT_EQ(d->apst_Objects[1].get(), members[2]);
  EXPECT_EQ(d->apst_Objects[2].get(), members[1]);
  EXPECT_EQ(d->apst_Objects[19].get(), members[19]);
  // Rest lengths in chain order: 0 -> 2 is 3, 2 -> 1 is 2, 1 -> 3 is 5.
  EXPECT_EQ(d->af_RestLength[0], 3.0f);
  EXPECT_EQ(d->af_RestLength[1], 2.0f);
  EXPECT_EQ(d->af_RestLength[2], 5.0f);
  EXPECT_EQ(d->af_RestLength[18], 19.0f);
  Stream(true);
  EXPECT_EQ(Read(Object(), MDF_C_Type_FollowerChain, mdftool::FollowerChainData(s, {true, false})), 96);
}

TEST_F(Follow, AMissingMemberLeavesTheChainUnbuilt) {
  std::vector<OBJ_tdst_GameObject*> members;
  mdftool::FollowerChain s;
  s.index[1] = 9;
  MDF_tdst_Modifier* m = Column(3, s, &members);
  EXPECT_EQ(Data<MDF_tdst_FollowChain>(m)->pst_First.get(), nullptr);
  Pos(members[2]) = V{5, 5, 5};
  Apply(m);
  ExpectVec(Pos(members[2]), 5, 5, 5, 0);
}

TEST_F(Follow, LengthRatesKeepRestOrCurrentLengths) {
  struct Case {
    float lengthRate;
    float z;  // of the last link after the step
  } cases[] = {{0.0f, 4.0f}, {30.0f, 8.0f}, {100.0f, 8.0f}, {15.0f, 6.0f}, {-30.0f, 4.0f}};
  for (const Case& c : cases) {
    std::vector<OBJ_tdst_GameObject*> members;
    mdftool::FollowerChain s;
    s.lengthRate = c.lengthRate;
    MDF_tdst_Modifier* m = Column(3, s, &members, 2);
    Pos(members[2]) = V{0, 0, 8};  // stretched from 2 to 6
    Apply(m);
    ExpectVec(Pos(members[1]), 0, 0, 2, 1e-5f);
    ExpectVec(Pos(members[2]), 0, 0, c.z, 1e-5f);
  }
}

TEST_F(Follow, ChainsOfOneObjectOrNoneAreNotBuilt) {
  for (u32 n : {0u, 1u}) {
    std::vector<OBJ_tdst_GameObject*> members;
    mdftool::FollowerChain s;
    Placed(0, 0, 0);
    members.push_back(Placed(0, 0, 1));
    Group(members[0], members);
    s.nbObjects = static_cast<i32>(n);
    MDF_tdst_Modifier* m = nullptr;
    ASSERT_GT(Read(members[0], MDF_C_Type_FollowerChain, mdftool::FollowerChainData(s), &m), 0);
    Reinit(m);
    EXPECT_EQ(Data<MDF_tdst_FollowChain>(m)->pst_First.get(), nullptr) << n;
  }
}

// A negative step makes later links turn more slowly; once the total rate
// would be negative it stays at zero: the link keeps its direction.
TEST_F(Follow, ANegativeStepSlowsLaterLinksButNeverBelowZero) {
  std::vector<OBJ_tdst_GameObject*> members;
  mdftool::FollowerChain s;
  s.turnRate = 15;  // t = 0.5 for the first link
  s.turnRateStep = -20;
  MDF_tdst_Modifier* m = Column(4, s, &members);
  // Every link bent sideways by the same angle.
  Pos(members[1]) = V{1, 0, 0};
  Pos(members[2]) = V{1, 0, 1};
  Pos(members[3]) = V{1, 0, 2};
  const V old2 = Pos(members[2]), old3 = Pos(members[3]);
  Apply(m);
  // Link 1 turned half way toward the first object's z axis.
  EXPECT_GT(Pos(members[1]).z, 0.5f);
  EXPECT_LT(Pos(members[1]).z, 0.8f);
  // Links 2 and 3: total rate 0 (not negative), so each keeps its current
  // direction, from its moved predecessor to where it was, at rest length.
  V d2, d3, c2, c3;
  MATH_SubVector(&d2, &Pos(members[2]), &Pos(members[1]));
  MATH_SubVector(&c2, &old2, &Pos(members[1]));
  MATH_NormalizeEqualVector(&c2);
  ExpectVec(d2, c2.x, c2.y, c2.z, 1e-5f);
  MATH_SubVector(&d3, &Pos(members[3]), &Pos(members[2]));
  MATH_SubVector(&c3, &old3, &Pos(members[2]));
  MATH_NormalizeEqualVector(&c3);
  ExpectVec(d3, c3.x, c3.y, c3.z, 1e-5f);
}

}  // namespace mdf_follow_test
