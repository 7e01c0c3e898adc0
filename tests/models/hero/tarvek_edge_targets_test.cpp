// The track functions that keep the jump and drop targets up to date, run
// on the hero against real segments: the hero at the origin looking along
// +y, the shortest jump 0.5, the longest 3.0, the scan 6.0 long.
#include "models/hero/grab_world.h"

namespace tarvek_edge_targets_test {

namespace {

using grabtest::ExpectNear;
using grabtest::kNoPoint;
using grabtest::V;

class EdgeTargets : public grabtest::GrabWorld {
 protected:
  void SetUp() override {
    GrabWorld::SetUp();
    Tarvek_tdst_Vars* v = Vars();
    v->f_JumpMinDist = 0.5f;
    v->f_JumpMaxDist = 3.0f;
    v->mf_EdgeScanRange = 6.0f;
    v->i_Behaviour = 3;
  }
  V Run(int (*routine)()) {
    MOD_ProcFrame frame(hero_);
    EXPECT_EQ(routine(), MOD_C_Done);
    return Vars()->v_JumpTarget;
  }
  V Jump() { return Run(Tarvek_ScanEdgeTarget); }
  V AtDrop() { return Run(Tarvek_ScanEdgeTargetAtDrop); }
  // The edge the hero stands on, `ahead` in front, its wall facing away.
  void OwnEdge(float ahead, float up = 0) { Edges({{{-2, ahead, up}, {2, ahead, up}, {0, 1, 0}, 4}}); }
};

constexpr V kAhead{0, 3, 0};  // the longest jump straight ahead

TEST_F(EdgeTargets, TheJumpTargetIsTheNearestFacingEdgeWithRoomElseStraightAhead) {
  struct Case {
    const char* name;
    float ahead, up;
    u32 flags;
    V target;
  } cases[] = {
      {"nothing in range", 0, 0, 0, kAhead},
      {"a facing edge 2 ahead, 0.3 up", 2, 0.3f, 4, {0, 2, 0.3f}},
      {"a facing edge 0.6 up", 2, 0.6f, 4, kAhead},
      {"a facing edge 0.6 up of flags 0x1000", 2, 0.6f, 0x1000, {0, 2, 0.6f}},
      {"a facing edge 0.6 up of flags 0x1001", 2, 0.6f, 0x1001, kAhead},
      {"flags 0x1000, 0.6 up, 0.5 ahead", 0.5f, 0.6f, 0x1000, kAhead},
      {"flags 0x1000, 0.6 up, 5.0 ahead", 5.0f, 0.6f, 0x1000, kAhead},
      {"flags 0x1000, 0.6 up, 4.9 ahead", 4.9f, 0.6f, 0x1000, {0, 4.9f, 0.6f}},
      {"a facing edge beyond the scan", 6.5f, 0, 4, kAhead},
      {"a segment that is not catchable", 2, 0, 0x10, kAhead},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.flags) Ledge(c.ahead, c.up, c.flags);
    ExpectNear(Jump(), c.target);
    ExpectNear(Marker(grabtest::kTarget), c.target);
    Again();
  }
}

TEST_F(EdgeTargets, TheNearestFacingEdgeWithRoomToStandWins) {
  Ledge(4, 0, 4);
  Ledge(2, 0, 4);
  ExpectNear(Jump(), V{0, 2, 0});
  ExpectNear(Marker(grabtest::kFacing), V{0, 2, 0});
  Again();
  // No room to stand on the nearer one.
  Ledge(4, 0, 4);
  Ledge(2, 0, 4);
  Box({-1, 1.2f, -0.5f}, {1, 1.4f, 0});
  ExpectNear(Jump(), V{0, 4, 0});
}

TEST_F(EdgeTargets, ASegmentAlongTheSightBesideTheHeroIsNoTarget) {
  Edges({{{1, 0.5f, 0}, {1, 4, 0}, {-1, 0, 0}, 4}});
  ExpectNear(Jump(), kAhead);
  ExpectNear(AtDrop(), kNoPoint);
}

TEST_F(EdgeTargets, TheDropTargetNeedsAnOpenEdgeWithinTwoMetres) {
  struct Case {
    const char* name;
    float own;       // the edge the hero stands on, this far ahead (0: none)
    float ownUp;
    bool groundBeyond;
    float facing;    // a facing edge this far ahead (0: none)
    V target;
  } cases[] = {
      {"a good facing edge but no own edge", 0, 0, false, 3, kNoPoint},
      {"an own edge 1 ahead and a facing edge", 1, 0, false, 3, {0, 3, 0}},
      {"an own edge 1 ahead only", 1, 0, false, 0, kAhead},
      {"an own edge 1.9 ahead", 1.9f, 0, false, 3, {0, 3, 0}},
      {"an own edge 2.1 ahead", 2.1f, 0, false, 3, kNoPoint},
      {"an own edge with ground beyond it", 1, 0, true, 3, kNoPoint},
      {"an own edge 0.5 up", 1, 0.5f, false, 3, kNoPoint},
      {"an own edge 0.4 up", 1, 0.4f, false, 3, {0, 3, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.own > 0) OwnEdge(c.own, c.ownUp);
    if (c.groundBeyond) Box({-1, c.own + 0.3f, c.ownUp - 1.5f}, {1, c.own + 0.7f, c.ownUp - 0.5f});
    if (c.facing > 0) Ledge(c.facing, 0, 4);
    ExpectNear(AtDrop(), c.target);
    ExpectNear(Marker(grabtest::kTarget), c.target);
    Again();
  }
}

TEST_F(EdgeTargets, AFacingEdgeWithGroundBeyondItIsNoDropTarget) {
  OwnEdge(1);
  Ledge(3, 0, 4);
  // Ground on the far side of the facing edge: the ray half a metre past it
  // toward the hero meets it.
  Box({-1, 2.3f, -1.5f}, {1, 2.7f, -0.5f});
  ExpectNear(AtDrop(), kAhead);
}

}  // namespace

}  // namespace tarvek_edge_targets_test
