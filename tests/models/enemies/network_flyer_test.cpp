// The network flyer in a small world: a waypoint network with its links,
// start and remove commands through the flyer's message box, fixed frame
// times and seeded draws; the flight from waypoint to waypoint, its speed
// limits, the flap-or-glide animation and the slowing by a time effect.
#include <algorithm>
#include <cmath>
#include <vector>

#include "ai/library/ai_act.h"
#include "ai/library/ai_ani.h"
#include "ai/library/ai_control.h"
#include "ai/library/ai_dyn.h"
#include "ai/library/ai_msg.h"
#include "ai/library/ai_obj.h"
#include "base/memory/allocator.h"
#include "engine/ani/ani.h"
#include "engine/obj/gao_load.h"
#include "engine/obj/obj.h"
#include "engine/world/world.h"
#include "models/enemies/network_flyer/network_flyer.h"
#include "models/enemies/creature_world.h"
#include "platform/crt.h"

namespace network_flyer_test {

namespace {

using Vec = MATH_tdst_Vector;
using namespace NetworkFlyerVar;

class NetworkFlyerWorld : public smalltest::SmallModelWorld {
 protected:
  void SetUp() override {
    SmallModelWorld::SetUp();
    const u32 tracks[5] = {0, 0, 0, 0, 0};
    LoadModel(NETWORKFLYER_gst_Model, {}, {{NETWORKFLYER_C_KeyUpdate, MOD_Native<NetworkFlyer_Update>},
                                           {NETWORKFLYER_C_KeyInit, MOD_Native<NetworkFlyer_Init>},
                                           {NETWORKFLYER_C_KeyFly, MOD_Native<NetworkFlyer_Fly>}},
              tracks, 1);
    flyer_ = objects_[0];
    WOR_gi_LoadCounter = FreshLoadCounter();
    ENG_gf_GameTime = 100.0f;
    ENG_gf_FrameTime = 0.02f;
    plat::SRand(11);
    // A kit of 4 actions, playing action 3.
    creaturetest::GiveKit(flyer_, 4, 0, 3);
    SetFloat(f_MinSpeed, 2.0f);
    SetFloat(f_MaxSpeed, 6.0f);
    SetFloat(f_TimeFactor, 1.0f);
    network_ = static_cast<WOR_tdst_Network*>(MEM_AllocZeroed(sizeof(WOR_tdst_Network)));
    RunOnTrack(flyer_, 1, NetworkFlyer_Init);
    calls_.Clear();
  }
  void TearDown() override {
    for (OBJ_tdst_GameObject* w : waypoints_) w->pst_Behaviour->pst_NetworkLinks = nullptr;
    SmallModelWorld::TearDown();
  }

  void Finish(bool finished) { creaturetest::Finish(flyer_, finished); }
  i32 Playing() { return creaturetest::Playing(flyer_); }

  u8* Vars() { return flyer_->pst_Behaviour->pst_AIInstance->pc_VarsBuffer.get(); }
  i32 Int(u32 at) { return MOD_GetInt(Vars(), at); }
  float Float(u32 at) { return MOD_GetFloat(Vars(), at); }
  Vec Vector(u32 at) {
    Vec v;
    MOD_GetVector(Vars(), at, &v);
    return v;
  }
  void SetInt(u32 at, i32 v) { MOD_SetInt(Vars(), at, v); }
  void SetFloat(u32 at, float v) { MOD_SetFloat(Vars(), at, v); }
  void SetVector(u32 at, Vec v) { MOD_SetVector(Vars(), at, &v); }
  OBJ_tdst_GameObject* Obj(u32 at) { return MOD_Object(MOD_GetObjectWord(Vars(), at)); }
  void SetObj(u32 at, OBJ_tdst_GameObject* o) { MOD_SetObjectWord(Vars(), at, plat::PtrToWord(o)); }
  AI_tdst_Function* Track(i32 t) { return flyer_->pst_Behaviour->pst_AIInstance->apst_Tracks[t].get(); }
  static void Place(OBJ_tdst_GameObject* o, Vec p) { AI_EvalFunc_OBJSetPosition_C(o, &p); }
  static float Len(Vec v) { return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z); }

  // A waypoint at p whose volume spans the heights lo to hi.
  OBJ_tdst_GameObject* Waypoint(Vec p, float lo = 0.0f, float hi = 0.0f) {
    OBJ_tdst_GameObject* w = Loose();
    OBJ_EnsureBehaviourParts(w);
    w->pst_BV->st_Min = Vec{-1.0f, -1.0f, lo};
    w->pst_BV->st_Max = Vec{1.0f, 1.0f, hi};
    w->pst_BV->st_BoxMin = w->pst_BV->st_Min;
    w->pst_BV->st_BoxMax = w->pst_BV->st_Max;
    Place(w, p);
    waypoints_.push_back(w);
    return w;
  }
  // Links of the network from the waypoint to the targets.
  void Links(OBJ_tdst_GameObject* from, const std::vector<OBJ_tdst_GameObject*>& to) {
    OBJ_tdst_BehaviourParts* b = OBJ_EnsureBehaviourParts(from);
    auto* parts = static_cast<OBJ_tdst_NetworkLinks*>(MEM_AllocZeroed(sizeof(OBJ_tdst_NetworkLinks)));
    auto* entry = static_cast<OBJ_tdst_NetworkLinkEntry*>(MEM_AllocZeroed(sizeof(OBJ_tdst_NetworkLinkEntry)));
    auto* link = static_cast<OBJ_tdst_NetworkLink*>(MEM_AllocZeroed((to.size() + 1) * sizeof(OBJ_tdst_NetworkLink)));
    for (size_t i = 0; i < to.size(); ++i) {
      link[i].pst_Target = to[i];
      link[i].f_Length = 1.0f;
    }
    entry->pst_Network = network_;
    entry->ul_NbLinks = static_cast<u32>(to.size());
    entry->dst_Links = link;
    parts->p_Entries = entry;
    parts->ul_Count = 1;
    b->pst_NetworkLinks = parts;
  }
  void Command(i32 id, i32 type, OBJ_tdst_GameObject* object = nullptr) {
    AI_tdst_Message m = MOD_NewMessage();
    m.i_Id = id;
    m.i_Type = type;
    m.pst_Object = object;
    AI_EvalFunc_MSGSend_C(flyer_, &m);
  }
  // One frame: the per-frame routine, then the flight when track 2 has it.
  void Frame(float dt = 0.02f) {
    ENG_gf_GameTime += dt;
    ENG_gf_FrameTime = dt;
    RunOnTrack(flyer_, 0, NetworkFlyer_Update);
    if (Track(2) == Function(NETWORKFLYER_C_KeyFly)) RunOnTrack(flyer_, 2, NetworkFlyer_Fly);
  }

  OBJ_tdst_GameObject* flyer_ = nullptr;
  WOR_tdst_Network* network_ = nullptr;
  std::vector<OBJ_tdst_GameObject*> waypoints_;
};

// A flyer without its variables steers nowhere.
TEST_F(NetworkFlyerWorld, SteeringWithoutVariablesIsNull) {
  const Vec target{10.0f, 0.0f, 0.0f};
  Vec out{1.0f, 1.0f, 1.0f};
  NetworkFlyer_Steer(Loose(), &out, &target);
  EXPECT_EQ(out.x, 0.0f);
  EXPECT_EQ(out.y, 0.0f);
  EXPECT_EQ(out.z, 0.0f);
}

TEST_F(NetworkFlyerWorld, InitMarksTheStart) {
  EXPECT_EQ(static_cast<u32>(Int(i_Flags)) & 0x80000000u, 0x80000000u);
  EXPECT_NE(AI_MessageBoxOf(flyer_), nullptr);
}

// Start (550): the network of the message's object, its first waypoint as
// the target, action 0, the flight on track 2; other messages are dropped;
// remove (527) hides the flyer and stops the flight.
TEST_F(NetworkFlyerWorld, StartAndRemoveCommands) {
  OBJ_tdst_GameObject* root = Waypoint(Vec{10.0f, 0.0f, 3.0f});
  OBJ_tdst_GameObject* next = Waypoint(Vec{30.0f, 0.0f, 3.0f});
  network_->pst_Root = root;
  Links(root, {next});
  AI_EvalFunc_OBJHide_C(flyer_, 1);
  Command(1, 550, root);
  Command(2, 551, root);
  Frame();
  EXPECT_EQ(Track(2), nullptr);
  EXPECT_EQ(Int(o_Network), 0);
  Command(2, 550, root);
  Frame();
  EXPECT_EQ(plat::WordToPtr<WOR_tdst_Network>(static_cast<u32>(Int(o_Network))), network_);
  EXPECT_EQ(Obj(o_Waypoint), root);
  EXPECT_EQ(Vector(v_TargetPos).x, 10.0f);
  EXPECT_EQ(Playing(), 0);
  EXPECT_EQ(Track(2), Function(NETWORKFLYER_C_KeyFly));
  EXPECT_EQ(flyer_->ul_StatusFlags & OBJ_C_StatusFlag_NotDisplayed, 0u);
  Command(2, 527);
  Frame();
  EXPECT_EQ(Track(2), nullptr);
  EXPECT_NE(flyer_->ul_StatusFlags & OBJ_C_StatusFlag_NotDisplayed, 0u);
}

// Within 5 units of its target the flyer takes the next waypoint, its
// target raised by a height drawn inside the waypoint's volume; a waypoint
// without a further link leaves the old target; farther away nothing
// changes.
TEST_F(NetworkFlyerWorld, ArrivalTakesTheNextWaypoint) {
  OBJ_tdst_GameObject* a = Waypoint(Vec{0.0f, 0.0f, 0.0f});
  OBJ_tdst_GameObject* b = Waypoint(Vec{20.0f, 5.0f, 1.0f}, 2.0f, 3.0f);
  OBJ_tdst_GameObject* end = Waypoint(Vec{-20.0f, 0.0f, 0.0f});
  network_->pst_Root = a;
  Links(a, {b});
  Links(b, {end});
  SetInt(o_Network, static_cast<i32>(plat::PtrToWord(network_)));
  struct Case {
    const char* name;
    OBJ_tdst_GameObject* waypoint;
    Vec pos, target;
    OBJ_tdst_GameObject* next;
  } cases[] = {{"4.9 away", a, Vec{4.9f, 0.0f, 0.0f}, Vec{0.0f, 0.0f, 0.0f}, b},
               {"5 away", a, Vec{5.0f, 0.0f, 0.0f}, Vec{0.0f, 0.0f, 0.0f}, a},
               {"dead end", end, Vec{-20.0f, 1.0f, 0.0f}, Vec{-20.0f, 0.0f, 0.0f}, nullptr}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetObj(o_Waypoint, c.waypoint);
    SetVector(v_Pos, c.pos);
    SetVector(v_TargetPos, c.target);
    SetFloat(f_WaypointHeight, -1.0f);
    RunOnTrack(flyer_, 2, NetworkFlyer_Fly);
    EXPECT_EQ(Obj(o_Waypoint), c.next);
    const Vec t = Vector(v_TargetPos);
    if (c.next == b) {
      const float h = Float(f_WaypointHeight);
      EXPECT_GE(h, 2.0f);
      EXPECT_LE(h, 3.0f);
      EXPECT_EQ(t.x, 20.0f);
      EXPECT_EQ(t.y, 5.0f);
      EXPECT_EQ(t.z, 1.0f + h);
    } else {
      EXPECT_EQ(Float(f_WaypointHeight), -1.0f);
      EXPECT_EQ(t.x, c.target.x);
      EXPECT_EQ(t.y, c.target.y);
    }
  }
}

// The velocity: a still flyer starts from (0, 0, 0.1); each frame it turns
// by at most 0.25 x 60 x the frame time towards the target; its length
// stays within the speed limits and is the dynamics' speed; the banking
// stays within 0.785398.
TEST_F(NetworkFlyerWorld, SpeedStaysWithinItsLimits) {
  struct Case {
    const char* name;
    Vec velocity, target;
    float length;
  } cases[] = {{"still", Vec{0.0f, 0.0f, 0.0f}, Vec{100.0f, 0.0f, 0.0f}, 2.0f},
               {"too fast", Vec{10.0f, 0.0f, 0.0f}, Vec{100.0f, 0.0f, 0.0f}, 6.0f},
               {"within", Vec{0.0f, 4.0f, 0.0f}, Vec{0.0f, 100.0f, 0.0f}, 4.3f},
               {"near the target", Vec{0.0f, 3.0f, 0.0f}, Vec{0.0f, 0.1f, 0.0f}, 3.0f + 0.1f * 60.0f * 0.02f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetVector(v_Pos, Vec{0.0f, 0.0f, 0.0f});
    SetVector(v_TargetPos, c.target);
    SetVector(v_Velocity, c.velocity);
    SetObj(o_Waypoint, nullptr);
    SetFloat(f_Bank, 0.0f);
    Finish(false);
    RunOnTrack(flyer_, 2, NetworkFlyer_Fly);
    const Vec v = Vector(v_Velocity);
    EXPECT_NEAR(Len(v), c.length, 1e-5f);
    Vec given{};
    AI_EvalFunc_DYNGetSpeed_C(flyer_, &given);
    EXPECT_EQ(given.x, v.x);
    EXPECT_EQ(given.y, v.y);
    EXPECT_EQ(given.z, v.z);
  }
  // A sharp turn banks, never beyond the bound.
  SetVector(v_Velocity, Vec{4.0f, 0.0f, 0.0f});
  SetVector(v_TargetPos, Vec{0.0f, 100.0f, 0.0f});
  float most = 0.0f;
  for (i32 i = 0; i < 30; ++i) {
    ENG_gf_FrameTime = 0.2f;
    RunOnTrack(flyer_, 2, NetworkFlyer_Fly);
    EXPECT_LE(std::fabs(Float(f_Bank)), 0.785398f);
    most = std::max(most, std::fabs(Float(f_Bank)));
  }
  EXPECT_EQ(most, 0.785398f);
}

// The animation: a finished action gives way to glide 2 below a climb of
// -3, 1 below -1, else flap 0; while 0 plays, the layer weight moves
// towards 10 + 20 x (climb + 1) / 5, the climb clamped to -1..4.
TEST_F(NetworkFlyerWorld, TheClimbChoosesTheAnimation) {
  struct Case {
    float climb;
    bool finished;
    i32 action;
    float weight;
  } cases[] = {{-3.5f, true, 2, -1.0f}, {-3.0f, true, 1, -1.0f}, {-1.5f, true, 1, -1.0f},
               {-1.0f, true, 0, 10.0f}, {0.0f, true, 0, 14.0f},  {4.0f, true, 0, 30.0f},
               {9.0f, true, 0, 30.0f},  {-5.0f, false, 0, 10.0f}, {1.5f, false, 0, 20.0f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.climb);
    AI_EvalFunc_ACTSetAction_C(flyer_, c.finished ? 3 : 0);
    Finish(c.finished);
    SetVector(v_Velocity, Vec{1.0f, 0.0f, c.climb});
    SetFloat(f_FlapRate, 50.0f);
    AI_EvalFunc_ANISetLayerWeight_C(flyer_, 0, 50.0f);
    ENG_gf_FrameTime = 0.1f;  // t = 1: the weight reaches its goal
    NetworkFlyer_Animate(flyer_);
    EXPECT_EQ(Playing(), c.action);
    const float weight = c.weight < 0.0f ? 50.0f : c.weight;
    EXPECT_NEAR(Float(f_FlapRate), weight, 1e-5f);
    if (c.action == 0) EXPECT_NEAR(AI_EvalFunc_ANIGetLayerWeight_C(flyer_, 0), weight, 1e-5f);
  }
  // Half a step: halfway from 50 towards 30.
  AI_EvalFunc_ACTSetAction_C(flyer_, 0);
  Finish(false);
  SetVector(v_Velocity, Vec{1.0f, 0.0f, 4.0f});
  SetFloat(f_FlapRate, 50.0f);
  ENG_gf_FrameTime = 0.05f;
  NetworkFlyer_Animate(flyer_);
  EXPECT_NEAR(Float(f_FlapRate), 40.0f, 1e-5f);
}

// A slowed flyer's time factor falls by the frame time to 0.05 and is the
// object's; 10 s after the slowing began the flag clears and the factor
// climbs back to 1.
TEST_F(NetworkFlyerWorld, SlowingFallsToAFloorAndRecoversAfterTenSeconds) {
  SetInt(i_Flags, Int(i_Flags) | 0x2);
  SetFloat(f_SlowStart, ENG_gf_GameTime);
  const float start = ENG_gf_GameTime;
  Frame(0.25f);
  EXPECT_EQ(Float(f_TimeFactor), 0.75f);
  EXPECT_EQ(flyer_->pst_Behaviour->f_TimeFactor, 0.75f);
  for (i32 i = 0; i < 200 && ENG_gf_GameTime - start < 9.5f; ++i) Frame(0.25f);
  EXPECT_EQ(Float(f_TimeFactor), 0.05f);
  EXPECT_EQ(Int(i_Flags) & 0x2, 0x2);
  ENG_gf_GameTime = start + 10.0f;
  ENG_gf_FrameTime = 0.25f;
  RunOnTrack(flyer_, 0, NetworkFlyer_Update);
  EXPECT_EQ(Int(i_Flags) & 0x2, 0);
  for (i32 i = 0; i < 2000 && Float(f_TimeFactor) < 1.0f; ++i) Frame(0.25f);
  EXPECT_EQ(Float(f_TimeFactor), 1.0f);
}

}  // namespace

}  // namespace network_flyer_test
