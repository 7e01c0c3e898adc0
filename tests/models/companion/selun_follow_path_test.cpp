// The companion's step along her path on her variables: the reach of the
// last way point and of the others, arrival, an index outside her path, the
// fresh search in follow mode, and the wall report that asks for one.
#include "models/companion/companion_world.h"

namespace selun_follow_path_test {

namespace {

using namespace companiontest;
using namespace SelunVar;

class SelunFollowPath : public CompanionWorld {
 protected:
  void SetUp() override {
    CompanionWorld::SetUp();
    LoadCompanion();
    // The goal at x = 10, then way points 1 and 2 back towards the start.
    const V points[] = {{10.0f, 0.0f, 0.0f}, {5.0f, 0.0f, 0.0f}, {2.0f, 0.0f, 0.0f}};
    for (i32 i = 0; i < 3; ++i) MOD_SetVector(Her(), mv_Path + 4 + 12 * static_cast<u32>(i), &points[i]);
    SetFloat(mf_ArriveDistance, 0.1f);
    SetRef(mo_Leader, player_);
  }
  void At(V p) { MOD_SetVector(Her(), mv_Position, &p); }
  bool ArrivedFlag() { return (static_cast<u32>(Int(mi_Flags)) & SELUN_C_FlagArrived) != 0; }
};

TEST_F(SelunFollowPath, Steps) {
  struct Case {
    const char* name;
    i32 point;
    V at;
    bool leader;
    i32 noPath;
    i32 nextPoint;
    bool arrived;
  } cases[] = {
      {"last point within 0.5", 0, {10.4f, 0.0f, 0.0f}, true, 0, -1, false},
      {"last point not within 0.5", 0, {10.6f, 0.0f, 0.0f}, true, 0, 0, false},
      {"other point within 1", 1, {5.9f, 0.0f, 0.0f}, true, 0, 0, false},
      {"other point not within 1", 1, {6.1f, 0.0f, 0.0f}, true, 0, 1, false},
      {"other point within 1 sideways", 1, {5.0f, 0.9f, 0.0f}, true, 0, 0, false},
      {"other point not within 1 sideways", 1, {5.0f, 1.1f, 0.0f}, true, 0, 1, false},
      {"her height is the way point's", 1, {5.4f, 0.0f, 3.0f}, true, 0, 0, false},
      {"at the goal", 2, {10.05f, 0.0f, 0.0f}, true, 0, -1, true},
      {"no leader", 2, {0.0f, 0.0f, 0.0f}, false, 0, -1, true},
      {"no path left", -1, {0.0f, 0.0f, 0.0f}, true, 0, -1, true},
      {"index past her path", 99, {0.0f, 0.0f, 0.0f}, true, 0, -1, true},
      {"index below -1", -7, {0.0f, 0.0f, 0.0f}, true, 0, -1, true},
      {"the search found no path", 1, {5.0f, 0.0f, 0.0f}, true, 1, 1, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetInt(mi_Flags, 0);
    SetInt(mi_WayPoint, c.point);
    SetInt(mi_NoPath, c.noPath);
    SetRef(mo_Leader, c.leader ? player_ : nullptr);
    At(c.at);
    Selun_fn_FollowPath(companion_, 0);
    EXPECT_EQ(Int(mi_WayPoint), c.nextPoint);
    EXPECT_EQ(ArrivedFlag(), c.arrived);
    EXPECT_EQ(Int(mi_NoPath), c.noPath);
    EXPECT_TRUE(Calls({"Selun_ComputePathTo"}).empty());
  }
  // The step to way point 0 makes it the next one to walk to.
  SetInt(mi_WayPoint, 1);
  At({5.5f, 0.0f, 0.0f});
  Selun_fn_FollowPath(companion_, 0);
  EXPECT_EQ(Vec(mv_NextWayPoint).x, 10.0f);
}

// In follow mode a reached way point with no crossing ahead asks for a new
// path to the leader instead of stepping on.
TEST_F(SelunFollowPath, FollowModeSearchesAgain) {
  SetInt(mi_Flags, static_cast<i32>(SELUN_C_FlagFollow));
  SetInt(mi_WayPoint, 2);
  At({2.5f, 0.0f, 0.0f});
  const V leader{-3.0f, 4.0f, 0.0f};
  AI_EvalFunc_OBJSetPosition_C(player_, &leader);
  Selun_fn_FollowPath(companion_, 0);
  EXPECT_EQ(Calls({"Selun_ComputePathTo"}), Strings{Path(leader)});
}

// With refresh set she searches again only on the frames that are both
// eleventh and fifth frames for her: two in 110 frames, none without it.
TEST_F(SelunFollowPath, RefreshOnEveryFiftyFifthFrame) {
  const u8 saved = AI_guc_FrameCounter;
  for (i32 refresh : {1, 0}) {
    SCOPED_TRACE(refresh);
    size_t searches = 0;
    for (i32 frame = 0; frame < 110; ++frame) {
      AI_guc_FrameCounter = static_cast<u8>(frame);
      SetInt(mi_Flags, 0);
      SetInt(mi_NoPath, 0);
      SetInt(mi_WayPoint, 2);
      At({-20.0f, 0.0f, 0.0f});
      Selun_fn_FollowPath(companion_, refresh);
      searches += Calls({"Selun_ComputePathTo"}).size();
    }
    EXPECT_EQ(searches, refresh ? 2u : 0u);
  }
  AI_guc_FrameCounter = saved;
}

}  // namespace

}  // namespace selun_follow_path_test
