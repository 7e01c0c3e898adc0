// The particle chain (type 10): stored form, node resolution in the group,
// the constraint rounds, following a teleported owner, frames of no time
// and rewinds.
#include <cmath>
#include <limits>
#include <memory>

#include "swing_fixture.h"

namespace mdf_chain_test {

using namespace swing;

class Chain : public SwingTest {
 protected:
  // A chain of the nodes read from stored data, then reinitialised.
  MDF_tdst_Modifier* Make(OBJ_tdst_GameObject* owner, u32 nodes, mdftool::ParticleChain s = {}) {
    s.nbNodes = nodes;
    MDF_tdst_Modifier* m = nullptr;
    EXPECT_GT(Read(owner, MDF_C_Type_Chain, mdftool::ParticleChainData(s), &m), 0);
    Reinit(m);
    return m;
  }
  static mdftool::ParticleChain Still() {
    mdftool::ParticleChain s;
    s.gravity[2] = 0;
    return s;
  }
};

TEST_F(Chain, StoredBlocksByVersionAndForm) {
  mdftool::ParticleChain s;
  s.segmentLength = 0.5f;
  s.gravity[0] = 1;
  s.gravity[1] = 2;
  s.gravity[2] = -3;
  s.valueC = 4;
  s.floorZ = -7;
  s.valueB = 5;
  s.valueA = 6;
  s.flags = 0xD;
  s.nbNodes = 4;
  s.anchorIndex = 2;
  s.nodeIndex[49] = 99;
  struct Case {
    u32 version;
    bool stream;
    i64 bytes;
  } cases[] = {{2, false, 252}, {2, true, 248}, {1, false, 244}, {1, true, 240}, {0, false, 8}, {0, true, 4}};
  for (const Case& c : cases) {
    s.version = c.version;
    Stream(c.stream);
    OBJ_tdst_GameObject* o = Object(1, 2, 3);
    MDF_tdst_Modifier* m = nullptr;
    EXPECT_EQ(Read(o, MDF_C_Type_Chain, mdftool::ParticleChainData(s, {c.stream, false}), &m), c.bytes)
        << c.version << " " << c.stream;
    auto* d = Data<MDF_tdst_ParticleChain>(m);
    EXPECT_EQ(m->ul_Flags, MDF_C_Flag_DisplayTime);
    EXPECT_EQ(d->pst_Owner.get(), o);
    EXPECT_EQ(d->pst_Anchor.get(), o);
    if (c.version == 0) {  // the create-time defaults
      EXPECT_EQ(d->ul_NbNodes, 0u);
      EXPECT_EQ(d->l_AnchorIndex, -1);
      EXPECT_EQ(d->al_NodeIndex[49], 49);
      continue;
    }
    EXPECT_EQ(d->f_SegmentLength, 0.5f);
    EXPECT_EQ(d->st_Gravity.x, c.version == 1 ? 0.0f : 1.0f);  // version 1: vertical only
    EXPECT_EQ(d->st_Gravity.y, c.version == 1 ? 0.0f : 2.0f);
    EXPECT_EQ(d->st_Gravity.z, -3.0f);
    EXPECT_EQ(d->f_ChainValueC, 4.0f);
    EXPECT_EQ(d->f_FloorZ, -7.0f);
    EXPECT_EQ(d->f_ChainValueB, 5.0f);
    EXPECT_EQ(d->f_ChainValueA, 6.0f);
    EXPECT_EQ(d->ul_Flags, 0xDu);
    EXPECT_EQ(d->ul_NbNodes, 4u);
    EXPECT_EQ(d->l_AnchorIndex, 2);
    EXPECT_EQ(d->al_NodeIndex[49], 99);
  }
  Stream(false);
  s.version = 2;
  Bytes cut = mdftool::ParticleChainData(s);
  cut.resize(cut.size() - 4);
  EXPECT_EQ(Read(Object(), MDF_C_Type_Chain, cut), -1);
}

TEST_F(Chain, CountsAboveFiftyAreCutAndReinitClearsPlaneMode) {
  OBJ_tdst_GameObject* o = Object();
  mdftool::ParticleChain s;
  s.nbNodes = 1000;
  s.flags = MDF_C_Chain_PlaneForce | MDF_C_Chain_OrientY;
  MDF_tdst_Modifier* m = nullptr;
  ASSERT_GT(Read(o, MDF_C_Type_Chain, mdftool::ParticleChainData(s), &m), 0);
  auto* d = Data<MDF_tdst_ParticleChain>(m);
  EXPECT_EQ(d->ul_NbNodes, 50u);
  d->ul_NbNodes = 77;  // as a script or a copy may leave it
  d->ast_ConstantForce[3] = V{1, 1, 1};
  Reinit(m);
  EXPECT_EQ(d->ul_NbNodes, 50u);
  EXPECT_EQ(d->ul_Flags, MDF_C_Chain_OrientY | MDF_C_Chain_ResetPrev);
  ExpectVec(d->ast_ConstantForce[3], 0, 0, 0, 0);
  Apply(m);  // no group: nothing resolved, nothing moves
}

// In plane mode each node is pulled back toward the plane through the owner
// across the normal: 10 per unit of distance, 100 beyond 7 units. The pull
// is the next frame's impulse.
TEST_F(Chain, ThePlaneForcePullsANodeBackTowardTheOwnersPlane) {
  const struct {
    float off;    // the node's distance from the plane, along the normal
    float pull;   // the impulse along the normal
  } cases[] = {{2, -20}, {7, -70}, {8, -800}, {-8, 800}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.off);
    OBJ_tdst_GameObject* owner = Object(1, 2, 3);
    OBJ_tdst_GameObject* a = Object(1 + c.off, 2, 2);
    Group(owner, {a});
    MDF_tdst_Modifier* m = Make(owner, 1, Still());
    auto* d = Data<MDF_tdst_ParticleChain>(m);
    d->ul_Flags |= MDF_C_Chain_PlaneForce;
    d->st_PlaneNormal = V{1, 0, 0};
    d->ast_ConstantForce[0] = V{0, 0.5f, 0};
    Apply(m);
    ExpectVec(d->ast_Impulse[0], c.pull, 0.5f, 0, 1e-3f);
  }
}

TEST_F(Chain, AnEmptyChainOnlyFollowsItsOwner) {
  OBJ_tdst_GameObject* o = Object(1, 2, 3);
  MDF_tdst_Modifier* m = Make(o, 0);
  Pos(o) = V{4, 5, 6};
  Apply(m);
  ExpectVec(Data<MDF_tdst_ParticleChain>(m)->st_LastOwnerPos, 4, 5, 6, 0);
}

// Node 0 takes the whole length error, each later node and its predecessor
// half of it; the anchor (the owner) never moves. Five rounds from node 0 at
// its length and node 1 one unit too far.
TEST_F(Chain, TheFirstNodeTakesTheWholeErrorLaterNodesHalf) {
  OBJ_tdst_GameObject* owner = Object();
  OBJ_tdst_GameObject* a = Object(0, 0, -1);
  OBJ_tdst_GameObject* b = Object(0, 0, -3);
  Group(owner, {a, b});
  MDF_tdst_Modifier* m = Make(owner, 2, Still());
  Apply(m);
  ExpectVec(Pos(owner), 0, 0, 0, 0);
  ExpectVec(Pos(a), 0, 0, -1.03125f, 0);
  ExpectVec(Pos(b), 0, 0, -2.03125f, 0);
  // Each node's z axis points away from its predecessor.
  ExpectVec(M(a)->K, 0, 0, -1, 0);
  ExpectVec(M(b)->K, 0, 0, -1, 0);
  // Y-toward-the-predecessor mode.
  Data<MDF_tdst_ParticleChain>(m)->ul_Flags |= MDF_C_Chain_OrientY;
  Apply(m);
  ExpectVec(M(b)->J, 0, 0, 1, 1e-6f);
  ExpectVec(M(b)->I, 1, 0, 0, 1e-6f);
}

TEST_F(Chain, AChainCutAtAMissingNodeAndTheFloor) {
  OBJ_tdst_GameObject* owner = Object();
  OBJ_tdst_GameObject* a = Object(0, 0, -1);
  OBJ_tdst_GameObject* b = Object(0, 0, -2);
  Group(owner, {a, b});
  mdftool::ParticleChain s = Still();
  s.nodeIndex[0] = 0;
  s.nodeIndex[1] = 7;  // the group has no eighth object: the chain ends at node 0
  s.nodeIndex[2] = 1;
  MDF_tdst_Modifier* m = Make(owner, 3, s);
  EXPECT_EQ(Data<MDF_tdst_ParticleChain>(m)->apst_Node[1].get(), nullptr);
  Pos(a) = V{0, 0, -3};
  Apply(m);
  ExpectVec(Pos(a), 0, 0, -1, 1e-6f);
  ExpectVec(Pos(b), 0, 0, -2, 0);  // after the cut: left alone
}

TEST_F(Chain, ATeleportedOwnerLeavesTheNodesInPlace) {
  OBJ_tdst_GameObject* owner = Object();
  OBJ_tdst_GameObject* node = Child(owner, 0, 0, -1);
  Group(owner, {node});
  MDF_tdst_Modifier* m = Make(owner, 1, Still());
  Apply(m);
  ExpectVec(Pos(node), 0, 0, -1, 1e-6f);
  // The hierarchy pass carries the node with its father.
  Pos(owner) = V{10, 0, 0};
  OBJ_ComputeGlobalFromLocal(node);
  Apply(m);
  // Pulled one unit toward the owner from where it was in world space.
  EXPECT_NEAR(MATH_Distance(&Pos(node), &Pos(owner)), 1.0f, 1e-5f);
  EXPECT_LT(Pos(node).x, 9.1f);
  EXPECT_GT(Pos(node).z, -0.2f);
}

TEST_F(Chain, AFrameOfNoTimeStepsASixtiethOfASecond) {
  struct Case {
    float frame, dt;
  } cases[] = {{0.0f, 1.0f / 60.0f}, {1.0f / 30.0f, 1.0f / 30.0f}};
  for (const Case& c : cases) {
    OBJ_tdst_GameObject* owner = Object(3, 0, 0);
    OBJ_tdst_GameObject* node = Object(3, 0, -1);
    Group(owner, {node});
    mdftool::ParticleChain s = Still();
    s.gravity[0] = 10;
    MDF_tdst_Modifier* m = Make(owner, 1, s);
    ENG_gf_FrameTime = c.frame;
    Apply(m);
    const float x = 10 * c.dt * c.dt;
    EXPECT_NEAR(Pos(node).x, 3 + x / std::sqrt(1 + x * x), 1e-6f) << c.frame;
  }
}

TEST_F(Chain, ARewindFreezesTheChainAndTheStepAfterItRestoresIt) {
  OBJ_tdst_GameObject* owner = Object();
  OBJ_tdst_GameObject* node = Object(0, 0, -1);
  Group(owner, {node});
  mdftool::ParticleChain s = Still();
  s.gravity[0] = 10;
  MDF_tdst_Modifier* m = Make(owner, 1, s);
  auto* d = Data<MDF_tdst_ParticleChain>(m);
  Apply(m);
  const V moved = Pos(node);
  {
    Rewinding r(2.0f);
    Pos(node) = V{0, 0.5f, -0.8f};  // the recorder puts it back
    Apply(m);
    ExpectVec(Pos(node), 0, 0.5f, -0.8f, 0);
    ExpectVec(d->ast_PrevPos[0], 0, 0.5f, -0.8f, 0);  // zero velocity
    EXPECT_EQ(d->b_AfterRewind, 1);
  }
  Apply(m);
  // The node is back where the rewind left it; the step's result (twice the
  // time) is its previous position.
  ExpectVec(Pos(node), 0, 0.5f, -0.8f, 0);
  EXPECT_EQ(d->b_AfterRewind, 0);
  EXPECT_GT(d->ast_PrevPos[0].x, 0.0f);
  EXPECT_NE(d->ast_PrevPos[0].x, moved.x);
}

TEST_F(Chain, ACopyKeepsTheSourcesNodesUntilItsReinit) {
  OBJ_tdst_GameObject* owner = Object();
  OBJ_tdst_GameObject* node = Object(0, 0, -1);
  Group(owner, {node});
  MDF_tdst_Modifier* m = Make(owner, 1);
  OBJ_tdst_GameObject* other = Object(5, 0, 0);
  MDF_tdst_Modifier* copy = Add(other, MDF_C_Type_Chain, m->p_Data.get());
  auto* c = Data<MDF_tdst_ParticleChain>(copy);
  EXPECT_EQ(c->apst_Node[0].get(), node);
  EXPECT_EQ(c->pst_Owner.get(), other);
  EXPECT_EQ(c->pst_Anchor.get(), other);
  ExpectVec(c->st_LastOwnerPos, 5, 0, 0, 0);
  Reinit(copy);  // the copy's owner has no group: its nodes stay as they were
  EXPECT_EQ(c->apst_Node[0].get(), node);
}

// A scale wobble drawn before the chain on the same owner: a scale with a
// zero, huge or tiny axis leaves the owner's global matrix without a whole
// frame, and the chain computes the owner's global again from its local
// matrix. Over the frames of the flagged pass the owner and the nodes keep
// positions of numbers.
TEST_F(Chain, AfterAScaleWobbleTheOwnerKeepsAPositionOfNumbers) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  struct Case {
    const char* name;
    float scale[3];
  } cases[] = {
      {"a zero axis", {0, 1, 1}}, {"a huge axis", {1e30f, 1, 1}}, {"a tiny axis", {1e-30f, 1, 1}},
      {"all huge", {1e30f, 1e30f, 1e30f}}, {"no number", {nan, 1, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    OBJ_tdst_GameObject* root = Object(1, 2, 3);
    OBJ_tdst_GameObject* owner = Child(root, 0, 0, 1);
    OBJ_tdst_GameObject* a = Child(owner, 0, 0, -1);
    OBJ_tdst_GameObject* b = Child(a, 0, 0, -1);
    Group(owner, {a, b});
    Make(owner, 2);
    // Read last, the wobble heads the list: it is drawn first.
    ASSERT_GT(Read(owner, 26, mdftool::ScaleWobbleData(c.scale, c.scale, {1, 2, 3})), 0);
    for (int frame = 0; frame < 10; ++frame) {
      ENG_gf_GameTime = 0.1f * static_cast<float>(frame);
      MDF_ApplyFlaggedModifiers(owner, MDF_C_Flag_DisplayTime);
      EXPECT_TRUE(MATH_IsFiniteVector(&Pos(owner))) << "frame " << frame;
      MDF_UnapplyDisplayModifiers(owner);
      for (OBJ_tdst_GameObject* o : {owner, a, b}) OBJ_ComputeGlobalFromLocal(o);
      for (OBJ_tdst_GameObject* o : {owner, a, b}) {
        EXPECT_TRUE(MATH_IsFiniteVector(&Pos(o))) << "frame " << frame;
        EXPECT_TRUE(MATH_IsFiniteVector(&M(o)->I)) << "frame " << frame;
      }
    }
  }
  ENG_gf_GameTime = 0;
}

}  // namespace mdf_chain_test
