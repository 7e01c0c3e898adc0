// The pushable on a curved waypoint path in the runtime: the curve point,
// the 30-degree cone around its facing (both ways), segments that end at
// t = 1 and hand over to the next, the path's end that notifies its
// targets, and the set-up's registration with the hub.
#include <cmath>

#include "ai/library/ai_control.h"
#include "base/clock/engine_clock.h"
#include "base/memory/allocator.h"
#include "engine/obj/gao_load.h"
#include "engine/obj/obj.h"
#include "engine/world/world.h"
#include "models/mechanisms/io_world.h"
#include "models/mechanisms/io_bezier_path/io_bezier_path.h"

namespace io_bezier_path_test {

namespace {

using iotest::U;
using V = MATH_tdst_Vector;

constexpr u32 kRestart = 0x320028EFu, kInit = 0x320028F0u, kUpdate = 0x320028F1u;
constexpr float kPi = 3.14159265f;

TEST(BezierPoint, QuadraticThroughTheControlPoints) {
  struct Case {
    float t;
    V p0, p1, p2, want;
  } cases[] = {
      {0.5f, {0, 0, 0}, {1, 0, 0}, {2, 2, 0}, {1, 0.5f, 0}},
      {0.0f, {3, 1, 2}, {5, 5, 5}, {9, 9, 9}, {3, 1, 2}},
      {1.0f, {3, 1, 2}, {5, 5, 5}, {9, 8, 7}, {9, 8, 7}},
      {0.25f, {0, 0, 0}, {2, 0, 4}, {4, 0, 0}, {1, 0, 1.5f}},
  };
  for (const Case& c : cases) {
    V out{};
    IO_BezierPath_GetPoint(nullptr, &out, c.t, &c.p0, &c.p1, &c.p2);
    EXPECT_FLOAT_EQ(out.x, c.want.x) << c.t;
    EXPECT_FLOAT_EQ(out.y, c.want.y) << c.t;
    EXPECT_FLOAT_EQ(out.z, c.want.z) << c.t;
  }
}

class Path : public iotest::IoWorld {
 protected:
  void TearDown() override {
    for (OBJ_tdst_GameObject* w : allWaypoints_) w->pst_Behaviour->pst_NetworkLinks = nullptr;
    IoWorld::TearDown();
  }
  // Waypoints every 2 m along X from the origin, each linked to the next;
  // the pushed object with its two notified targets.
  void LoadPath(i32 count = 5, std::map<std::string, std::vector<u32>> initial = {}) {
    initial.try_emplace("mk_owner", std::vector<u32>{U(-1)});
    LoadIo(IOBEZIER_gst_Model, initial,
           {{kRestart, MOD_Native<IO_BezierPath_fn_Restart>},
            {kInit, MOD_Native<IO_BezierPath_fn_Init>},
            {kUpdate, MOD_Native<IO_BezierPath_fn_Update>}},
           {kInit, kRestart, 0, 0, 0});
    object_ = hero_;
    Unmark(object_);
    waypoints_.clear();
    for (i32 i = 0; i < count; ++i) waypoints_.push_back(Thing({2.0f * static_cast<float>(i), 0.0f, 0.0f}));
    allWaypoints_.insert(allWaypoints_.end(), waypoints_.begin(), waypoints_.end());
    network_ = static_cast<WOR_tdst_Network*>(MEM_AllocZeroed(sizeof(WOR_tdst_Network)));
    network_->pst_Root = waypoints_[0];
    for (i32 i = 0; i + 1 < count; ++i) Link(waypoints_[static_cast<size_t>(i)], waypoints_[static_cast<size_t>(i + 1)]);
    MOD_SetObjectWord(Buf(), IOBEZIER_C_Network, plat::PtrToWord(network_));
    targets_[0] = Thing();
    targets_[1] = Thing();
    MOD_SetObjectWord(Buf(), IOBEZIER_C_NotifyTargets, plat::PtrToWord(targets_[0]));
    MOD_SetObjectWord(Buf(), IOBEZIER_C_NotifyTargets + 4, plat::PtrToWord(targets_[1]));
    Step();
    Instance()->apst_Tracks[1] = static_cast<AI_tdst_Function*>(nullptr);  // the restart runs once
  }
  void Link(OBJ_tdst_GameObject* from, OBJ_tdst_GameObject* to) {
    OBJ_tdst_BehaviourParts* b = OBJ_EnsureBehaviourParts(from);
    auto* parts = static_cast<OBJ_tdst_NetworkLinks*>(MEM_AllocZeroed(sizeof(OBJ_tdst_NetworkLinks)));
    auto* entry = static_cast<OBJ_tdst_NetworkLinkEntry*>(MEM_AllocZeroed(sizeof(OBJ_tdst_NetworkLinkEntry)));
    auto* link = static_cast<OBJ_tdst_NetworkLink*>(MEM_AllocZeroed(2 * sizeof(OBJ_tdst_NetworkLink)));
    link[0].pst_Target = to;
    link[0].f_Length = 2.0f;
    entry->pst_Network = network_;
    entry->ul_NbLinks = 1;
    entry->dst_Links = link;
    parts->p_Entries = entry;
    parts->ul_Count = 1;
    b->pst_NetworkLinks = parts;
  }
  // A push of the length, `degrees` off the path's forward direction (+X),
  // backwards when asked.
  i32 Push(float length, float degrees = 0.0f, bool backwards = false) {
    const float a = degrees * kPi / 180.0f, s = backwards ? -1.0f : 1.0f;
    const V push{s * length * std::cos(a), s * length * std::sin(a), 0.0f};
    i32 moved = -1;
    IO_BezierPath_Push(object_, &moved, &push);
    return moved;
  }
  float T() { return MOD_GetFloat(Buf(), IOBEZIER_C_T); }
  V At() {
    V p;
    AI_EvalFunc_OBJGetPosition_C(object_, &p);
    return p;
  }

  OBJ_tdst_GameObject* object_ = nullptr;
  OBJ_tdst_GameObject* targets_[2] = {};
  std::vector<OBJ_tdst_GameObject*> waypoints_;
  std::vector<OBJ_tdst_GameObject*> allWaypoints_;  // of every load in the test
  WOR_tdst_Network* network_ = nullptr;
};

// The first push places the object at the path's start, facing along it;
// pushes within 30 degrees of that line move it, forwards and backwards,
// further ones do not.
TEST_F(Path, OnlyPushesWithinThirtyDegreesMoveIt) {
  LoadPath();
  EXPECT_EQ(Push(1.0f), 1);
  EXPECT_FLOAT_EQ(T(), 0.25f);
  EXPECT_FLOAT_EQ(At().x, 1.0f);
  struct Case {
    float degrees;
    bool backwards;
    i32 moved;
    float t;
  } cases[] = {{31.0f, false, 0, 0.25f}, {-31.0f, true, 0, 0.25f}, {29.0f, false, 1, 0.375f},
               {-29.0f, true, 1, 0.25f}, {29.0f, true, 1, 0.125f}, {90.0f, false, 0, 0.125f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.degrees) + (c.backwards ? " back" : ""));
    EXPECT_EQ(Push(0.5f, c.degrees, c.backwards), c.moved);
    EXPECT_FLOAT_EQ(T(), c.t);
  }
  // A zero push counts as moved and changes nothing.
  const V none{0.0f, 0.0f, 0.0f};
  i32 moved = 0;
  IO_BezierPath_Push(object_, &moved, &none);
  EXPECT_EQ(moved, 1);
  EXPECT_FLOAT_EQ(T(), 0.125f);
}

// A push longer than the rest of the segment stops at its end (t = 1); the
// next push goes on along the next segment, from its start.
TEST_F(Path, ASegmentEndsAtOneAndTheNextPushStartsTheNext) {
  LoadPath();
  Push(1.0f);
  EXPECT_EQ(Push(10.0f), 1);
  EXPECT_FLOAT_EQ(At().x, 4.0f);
  EXPECT_FLOAT_EQ(T(), 0.0f);
  EXPECT_EQ(MOD_GetObjectWord(Buf(), IOBEZIER_C_A), plat::PtrToWord(waypoints_[1]));
  EXPECT_EQ(MOD_GetObjectWord(Buf(), IOBEZIER_C_Prev), plat::PtrToWord(waypoints_[0]));
  EXPECT_EQ(Push(1.0f), 1);
  EXPECT_FLOAT_EQ(T(), 0.25f);
  EXPECT_FLOAT_EQ(At().x, 5.0f);
  EXPECT_EQ(MOD_GetObjectWord(Buf(), IOBEZIER_C_A), plat::PtrToWord(waypoints_[2]));
  EXPECT_EQ(MOD_GetObjectWord(Buf(), IOBEZIER_C_C), plat::PtrToWord(waypoints_[4]));
}

// Past the last waypoint the object stops for good: the targets are told
// (110 from the object, or 104 from themselves) and no push moves it.
TEST_F(Path, TheEndOfThePathNotifiesAndStops) {
  for (i32 mode : {0, 1}) {
    SCOPED_TRACE(mode);
    LoadPath(3, {{"mi_NotifyMode", {U(mode)}}});
    Push(10.0f);
    EXPECT_FLOAT_EQ(At().x, 4.0f);
    EXPECT_TRUE(Box(targets_[0]).empty());
    EXPECT_EQ(Push(1.0f), 0);
    EXPECT_EQ(MOD_GetInt(Buf(), IOBEZIER_C_Ended), 1);
    for (OBJ_tdst_GameObject* t : targets_) {
      const std::vector<AI_tdst_Message> got = Box(t);
      ASSERT_EQ(got.size(), 1u);
      EXPECT_EQ(got[0].i_Id, mode ? 104 : 110);
      EXPECT_EQ(got[0].pst_Sender.get(), mode ? t : object_);
      EXPECT_EQ(got[0].pst_Object.get(), object_);
    }
    EXPECT_EQ(Instance()->apst_Tracks[0].get(), nullptr);
    EXPECT_EQ(Push(1.0f), 0);
    EXPECT_FLOAT_EQ(At().x, 4.0f);
  }
}

// Set-up: the object registers with the hub as type 14 and track 0 runs
// the update; without an owner key the check reports.
TEST_F(Path, SetUpRegistersWithTheHub) {
  LoadPath();
  EXPECT_EQ(Instance()->apst_Tracks[0].get(), Function(kUpdate));
  bool found = false;
  for (const auto& [word, type] : Registry()) found |= word == plat::PtrToWord(object_) && type == 14;
  EXPECT_TRUE(found);
  EXPECT_EQ(calls_.Named("AIC_ReportError The owner key is not set for this object [IO_TrapezeTrigger]").size(), 1u);
  EXPECT_EQ(MOD_GetInt(Buf(), IOBEZIER_C_Restart), 1);
}

// Auto push: each update pushes the object along its own forward axis by the
// frame time, so it follows the path on its own once it faces along it.
TEST_F(Path, AutoPushFollowsThePathForward) {
  const float savedDt = ENG_gf_FrameTime;
  ENG_gf_FrameTime = 0.5f;
  LoadPath(5, {{"mi_AutoPush", {1}}});
  // The first update places it facing the path; its push, still along the
  // old axis, is refused.
  Step();
  EXPECT_FLOAT_EQ(T(), 0.0f);
  EXPECT_FLOAT_EQ(At().x, 0.0f);
  Step();
  EXPECT_FLOAT_EQ(T(), 0.125f);
  Step();
  EXPECT_FLOAT_EQ(T(), 0.25f);
  EXPECT_FLOAT_EQ(At().x, 1.0f);
  ENG_gf_FrameTime = savedDt;
}

}  // namespace

}  // namespace io_bezier_path_test
