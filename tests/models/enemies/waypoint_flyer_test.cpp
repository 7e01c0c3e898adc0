// The waypoint flyer in a small world: a network of three waypoints in a
// line with flagged and plain links, the hero in actor slot 0 with his
// overlay enabled, templates of carried objects; fixed frame time and
// seeded draws. The flyer's proximity effect on the hero, its start and
// placing, the turn rate, the speed phases, the pause after a flagged link
// and the carried objects that move with it and are destroyed with it.
#include <cmath>
#include <vector>

#include "ai/interp/ai.h"
#include "ai/library/ai_control.h"
#include "ai/library/ai_msg.h"
#include "ai/library/ai_obj.h"
#include "engine/obj/gao_load.h"
#include "models/hero/tarvek/tarvek_vars.h"
#include "models/enemies/waypoint_flyer/waypoint_flyer.h"
#include "platform/crt.h"
#include "models/runtime/small_model_world.h"
#include "models/hero/tarvek_instance.h"
#include "models/runtime/track_run.h"

namespace waypoint_flyer_test {

namespace {

using namespace WaypointFlyerVar;
using V = MATH_tdst_Vector;

constexpr u32 kHeroOverlayTarget = 264, kHeroOverlayEnabled = 1656;

std::vector<modtest::Row> Rows() {
  return {{WAYPOINTFLYER_C_KeyInit, MOD_Native<WaypointFlyer_Init>},
          {WAYPOINTFLYER_C_KeyPlace, MOD_Native<WaypointFlyer_Place>},
          {WAYPOINTFLYER_C_KeyReadMessages, MOD_Native<WaypointFlyer_ReadMessages>},
          {WAYPOINTFLYER_C_KeyFly, MOD_Native<WaypointFlyer_bhv_Fly>},
          {WAYPOINTFLYER_C_KeyStart, MOD_Native<WaypointFlyer_Start>},
          {WAYPOINTFLYER_C_KeyDestroyCarried, MOD_Native<WaypointFlyer_DestroyCarried>}};
}

class WaypointFlyer : public smalltest::SmallModelWorld {
 protected:
  void AddFiles(bigtool::BigFileBuilder& b) override { herotest::WriteHero(b); }

  void SetUp() override {
    SmallModelWorld::SetUp();
    const u32 tracks[5] = {0, 0, 0, 0, 0};
    LoadModel(WAYPOINTFLYER_gst_Model, {}, Rows(), tracks);
    flyer_ = objects_[0];
    heroObject_ = Object(herotest::LoadHero());
    OBJ_gpst_MainActor = heroObject_;
    MOD_SetInt(VarsOf(heroObject_), kHeroOverlayEnabled, 1);
    Place(heroObject_, V{100.0f, 0.0f, 0.0f});
    savedWorld_ = WOR_gpst_CurrentWorld;
    WOR_gpst_CurrentWorld = World();
    ENG_gf_GameTime = 100.0f;
    ENG_gf_FrameTime = 0.02f;
    plat::SRand(3);
    // w0 -> w1 (flag 1) -> w2 (no flag) -> w0, along -y.
    network_ = static_cast<WOR_tdst_Network*>(MEM_AllocZeroed(sizeof(WOR_tdst_Network)));
    for (int i = 0; i < 3; ++i) {
      OBJ_tdst_GameObject* w = Loose();
      Place(w, V{0.0f, -3.0f * static_cast<float>(i), 0.0f});
      waypoints_.push_back(w);
    }
    network_->pst_Root = waypoints_[0];
    Link(waypoints_[0], waypoints_[1], 0x1);
    Link(waypoints_[1], waypoints_[2], 0x0);
    Link(waypoints_[2], waypoints_[0], 0x0);
    MOD_SetObjectWord(Vars(), p_Network, plat::PtrToWord(network_));
    calls_.Clear();
  }
  void TearDown() override {
    for (OBJ_tdst_GameObject* w : waypoints_) w->pst_Behaviour->pst_NetworkLinks = nullptr;
    for (void* p : made_) MEM_Free(p);
    MEM_Free(network_);
    CloseWorld();
    WOR_gpst_CurrentWorld = savedWorld_;
    OBJ_gpst_MainActor = nullptr;
    SmallModelWorld::TearDown();
  }

  // One link from the waypoint, with its flags.
  void Link(OBJ_tdst_GameObject* from, OBJ_tdst_GameObject* to, u16 flags) {
    OBJ_tdst_BehaviourParts* b = OBJ_EnsureBehaviourParts(from);
    auto* parts = static_cast<OBJ_tdst_NetworkLinks*>(MEM_AllocZeroed(sizeof(OBJ_tdst_NetworkLinks)));
    auto* entry = static_cast<OBJ_tdst_NetworkLinkEntry*>(MEM_AllocZeroed(sizeof(OBJ_tdst_NetworkLinkEntry)));
    auto* link = static_cast<OBJ_tdst_NetworkLink*>(MEM_AllocZeroed(sizeof(OBJ_tdst_NetworkLink)));
    made_.insert(made_.end(), {parts, entry, link});
    link->pst_Target = to;
    link->uw_Value = flags;
    link->f_Length = 1.0f;
    entry->pst_Network = network_;
    entry->ul_NbLinks = 1;
    entry->dst_Links = link;
    parts->p_Entries = entry;
    parts->ul_Count = 1;
    b->pst_NetworkLinks = parts;
  }

  static u8* VarsOf(OBJ_tdst_GameObject* o) { return o->pst_Behaviour->pst_AIInstance->pc_VarsBuffer.get(); }
  u8* Vars() { return VarsOf(flyer_); }
  i32 Int(u32 at) { return MOD_GetInt(Vars(), at); }
  float Float(u32 at) { return MOD_GetFloat(Vars(), at); }
  void SetInt(u32 at, i32 v) { MOD_SetInt(Vars(), at, v); }
  void SetFloat(u32 at, float v) { MOD_SetFloat(Vars(), at, v); }
  OBJ_tdst_GameObject* Obj(u32 at) { return MOD_Object(MOD_GetObjectWord(Vars(), at)); }
  void SetObj(u32 at, OBJ_tdst_GameObject* o) { MOD_SetObjectWord(Vars(), at, plat::PtrToWord(o)); }
  OBJ_tdst_GameObject* Carried(i32 i) { return Obj(a_Carried + 4 + 4 * static_cast<u32>(i)); }
  void SetTemplate(i32 i, OBJ_tdst_GameObject* o) { SetObj(a_Templates + 4 + 4 * static_cast<u32>(i), o); }

  static void Place(OBJ_tdst_GameObject* o, V p) { AI_EvalFunc_OBJSetPosition_C(o, &p); }
  static V At(OBJ_tdst_GameObject* o) {
    V p;
    AI_EvalFunc_OBJGetPosition_C(o, &p);
    return p;
  }
  static V Sight(OBJ_tdst_GameObject* o) {
    V s;
    AI_EvalFunc_OBJGetSight_C(o, &s);
    return s;
  }
  float HeroTarget() { return MOD_GetFloat(VarsOf(heroObject_), kHeroOverlayTarget); }
  AI_tdst_Function* Track(i32 t) { return flyer_->pst_Behaviour->pst_AIInstance->apst_Tracks[t].get(); }

  // Initialised and placed on the first waypoint.
  void Placed() {
    ASSERT_EQ(RunOnTrack(flyer_, 1, WaypointFlyer_Init), MOD_C_Done);
    ASSERT_EQ(RunOnTrack(flyer_, 1, WaypointFlyer_Place), MOD_C_Done);
  }
  // A steady flight: the speed at its target, no phase change for long.
  void Cruise(float speed) {
    SetFloat(f_Speed, speed);
    SetFloat(f_TargetSpeed, speed);
    SetFloat(f_PhaseTimer, 1000.0f);
  }
  int Fly(float dt = 0.02f) {
    ENG_gf_GameTime += dt;
    ENG_gf_FrameTime = dt;
    return RunOnTrack(flyer_, 2, WaypointFlyer_bhv_Fly);
  }

  OBJ_tdst_GameObject* flyer_ = nullptr;
  OBJ_tdst_GameObject* heroObject_ = nullptr;
  WOR_tdst_World* savedWorld_ = nullptr;
  WOR_tdst_Network* network_ = nullptr;
  std::vector<OBJ_tdst_GameObject*> waypoints_;
  std::vector<void*> made_;  // the links' records
};

// The effect grows from 0 at 10 units to 1 at 3 units; it only raises the
// hero's value, and only while his overlay is enabled.
TEST_F(WaypointFlyer, RaisesTheHeroEffectByDistance) {
  struct Case {
    const char* name;
    float distance, before;
    i32 enabled;
    float after;
  };
  const Case cases[] = {
      {"touching", 0.0f, 0.0f, 1, 1.0f},
      {"3 units", 3.0f, 0.0f, 1, 1.0f},
      {"6.5 units", 6.5f, 0.0f, 1, 1.0f - 33.25f / 91.0f},
      {"10 units", 10.0f, 0.0f, 1, 0.0f},
      {"far away", 40.0f, 0.0f, 1, 0.0f},
      {"a higher value stays", 6.5f, 0.9f, 1, 0.9f},
      {"overlay disabled", 3.0f, 0.0f, 0, 0.0f},
  };
  Place(flyer_, V{0.0f, 0.0f, 0.0f});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Place(heroObject_, V{0.0f, 0.0f, c.distance});
    MOD_SetInt(VarsOf(heroObject_), kHeroOverlayEnabled, c.enabled);
    MOD_SetFloat(VarsOf(heroObject_), kHeroOverlayTarget, c.before);
    WaypointFlyer_UpdateHeroEffect(flyer_);
    EXPECT_NEAR(HeroTarget(), c.after, 1e-6f);
  }
  EXPECT_NEAR(1.0f - 33.25f / 91.0f, 0.635f, 5e-4f);
  // No hero in the slot: nothing happens.
  OBJ_gpst_MainActor = nullptr;
  WaypointFlyer_UpdateHeroEffect(flyer_);
}

// The flight raises the effect every frame, during a pause too.
TEST_F(WaypointFlyer, TheFlightRaisesTheEffectWhilePaused) {
  Placed();
  SetFloat(f_PauseStart, ENG_gf_GameTime);
  SetFloat(f_PauseDuration, 5.0f);
  Place(heroObject_, V{0.0f, 0.0f, 3.0f});
  EXPECT_EQ(Fly(), static_cast<int>(AI_C_StopPass));
  EXPECT_FLOAT_EQ(HeroTarget(), 1.0f);
}

// Without a network, or with a network without waypoints, the flyer stays
// where it is: the pass stops and no start waypoint is known, and placing
// does nothing either.
TEST_F(WaypointFlyer, NoNetworkNoFlight) {
  WOR_tdst_Network* empty = static_cast<WOR_tdst_Network*>(MEM_AllocZeroed(sizeof(WOR_tdst_Network)));
  for (WOR_tdst_Network* n : {static_cast<WOR_tdst_Network*>(nullptr), empty}) {
    MOD_SetObjectWord(Vars(), p_Network, plat::PtrToWord(n));
    SetObj(o_StartWaypoint, nullptr);
    Place(flyer_, V{7.0f, 7.0f, 7.0f});
    EXPECT_EQ(RunOnTrack(flyer_, 1, WaypointFlyer_Init), static_cast<int>(AI_C_StopPass));
    EXPECT_EQ(Obj(o_StartWaypoint), nullptr);
    EXPECT_EQ(RunOnTrack(flyer_, 1, WaypointFlyer_Place), static_cast<int>(AI_C_StopPass));
    EXPECT_FLOAT_EQ(At(flyer_).x, 7.0f);
    EXPECT_EQ(Track(0), nullptr);
  }
  MEM_Free(empty);
}

// Initialisation clears the carried slots and finds the first waypoint;
// placing puts the flyer there, facing the next one, both waypoints the
// first, and the message track on track 0. Track 2 gets the start only
// when the flight was started before.
TEST_F(WaypointFlyer, InitialisesAndPlaces) {
  for (i32 started : {0, 1}) {
    SCOPED_TRACE(started);
    flyer_->pst_Behaviour->pst_AIInstance->apst_Tracks[2] = nullptr;
    SetObj(a_Carried + 4 + 16, waypoints_[2]);
    SetInt(b_Started, started);
    Placed();
    EXPECT_EQ(Carried(4), nullptr);
    EXPECT_EQ(Obj(o_StartWaypoint), waypoints_[0]);
    EXPECT_EQ(Obj(o_CurrentWaypoint), waypoints_[0]);
    EXPECT_EQ(Obj(o_NextWaypoint), waypoints_[0]);
    EXPECT_FLOAT_EQ(At(flyer_).y, 0.0f);
    EXPECT_NEAR(Sight(flyer_).y, -1.0f, 1e-6f);
    EXPECT_EQ(Track(0), Function(WAYPOINTFLYER_C_KeyReadMessages));
    EXPECT_EQ(Track(2), started ? Function(WAYPOINTFLYER_C_KeyStart) : nullptr);
  }
}

// A first waypoint without a link: the flyer takes its sight.
TEST_F(WaypointFlyer, PlacedOnALonelyWaypointFacesAsItDoes) {
  waypoints_[0]->pst_Behaviour->pst_NetworkLinks = nullptr;
  const V aside{1.0f, 0.0f, 0.0f}, up{0.0f, 0.0f, 1.0f};
  AI_EvalFunc_OBJSetSightAndBanking_C(waypoints_[0], &aside, &up);
  Placed();
  EXPECT_NEAR(Sight(flyer_).x, 1.0f, 1e-6f);
  EXPECT_NEAR(Sight(flyer_).y, 0.0f, 1e-6f);
}

// Message 110 starts the flight once: a second one changes nothing.
TEST_F(WaypointFlyer, ASecondStartChangesNothing) {
  Placed();
  Send(flyer_, 110, 0);
  RunOnTrack(flyer_, 0, WaypointFlyer_ReadMessages);
  EXPECT_EQ(Int(b_Started), 1);
  EXPECT_EQ(Track(2), Function(WAYPOINTFLYER_C_KeyStart));
  // The start ran and handed over to the flight.
  EXPECT_EQ(RunOnTrack(flyer_, 2, WaypointFlyer_Start), MOD_C_Done);
  EXPECT_EQ(Track(2), Function(WAYPOINTFLYER_C_KeyFly));
  Send(flyer_, 110, 0);
  RunOnTrack(flyer_, 0, WaypointFlyer_ReadMessages);
  EXPECT_EQ(Track(2), Function(WAYPOINTFLYER_C_KeyFly));
  EXPECT_EQ(Int(b_Started), 1);
}

// Through the AI pass: the placed flyer reads its start message on track
// 0, creates its load on track 2 and flies on from the next frame.
TEST_F(WaypointFlyer, StartsThroughTheAIPass) {
  Placed();
  SetTemplate(0, Loose());
  Cruise(5.0f);
  Step();
  EXPECT_EQ(Track(2), nullptr);
  Send(flyer_, 110, 0);
  Step();
  ASSERT_NE(Carried(0), nullptr);
  EXPECT_EQ(Track(2), Function(WAYPOINTFLYER_C_KeyFly));
  EXPECT_EQ(At(flyer_).y, 0.0f);
  Step();
  EXPECT_NEAR(At(flyer_).y, -0.1f, 1e-6f);
  EXPECT_NEAR(At(Carried(0)).y, -0.1f, 1e-6f);
}

// The turn rate is the root of the speed, never above 1.5; a stop keeps
// the last speed and rate for the movement.
TEST_F(WaypointFlyer, TurnRateIsCapped) {
  struct Case {
    float speed, moveSpeed, turnRate;
  };
  const Case cases[] = {{0.25f, 0.25f, 0.5f}, {1.0f, 1.0f, 1.0f},  {2.25f, 2.25f, 1.5f},
                        {9.0f, 9.0f, 1.5f},   {0.0f, 9.0f, 1.5f}, {-4.0f, -4.0f, 1.5f}};
  Placed();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.speed);
    Cruise(c.speed);
    Fly();
    EXPECT_FLOAT_EQ(Float(f_MoveSpeed), c.moveSpeed);
    EXPECT_FLOAT_EQ(Float(f_TurnRate), c.turnRate);
    const V p = At(flyer_);
    EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z));
  }
}

// With b_PhaseB clear the phases alternate A, B, A from the first expiry of
// the timer; the speed follows each phase's target without passing it.
TEST_F(WaypointFlyer, SpeedPhasesAlternate) {
  Placed();
  SetFloat(f_TimeLowA, 0.5f);
  SetFloat(f_TimeHighA, 0.5f);
  SetFloat(f_SpeedLowA, 3.0f);
  SetFloat(f_SpeedHighA, 3.0f);
  SetFloat(f_TimeLowB, 0.3f);
  SetFloat(f_TimeHighB, 0.3f);
  SetFloat(f_SpeedLowB, 1.0f);
  SetFloat(f_SpeedHighB, 1.0f);
  for (u32 at : {f_AccelLow, f_AccelHigh, f_DecelLow, f_DecelHigh}) SetFloat(at, 100.0f);
  std::vector<float> targets;
  float last = 0.0f;
  float highest = 0.0f;
  for (int frame = 0; frame < 60; ++frame) {
    Fly();
    const float t = Float(f_TargetSpeed);
    if (targets.empty() || t != last) targets.push_back(t);
    last = t;
    if (targets.size() == 1) highest = std::max(highest, Float(f_Speed));
    EXPECT_TRUE(Float(f_Speed) <= 3.0f);
  }
  ASSERT_GE(targets.size(), 3u);
  EXPECT_EQ(targets[0], 3.0f);
  EXPECT_EQ(targets[1], 1.0f);
  EXPECT_EQ(targets[2], 3.0f);
  EXPECT_EQ(highest, 3.0f);
}

// Below its target speed the flyer draws its acceleration between the
// acceleration bounds, above it between the deceleration bounds.
TEST_F(WaypointFlyer, SpeedingUpAndSlowingDownDrawFromTheirOwnBounds) {
  struct Case {
    float speed, target, low, high;
  };
  const Case cases[] = {{1.0f, 3.0f, 2.0f, 4.0f}, {3.0f, 1.0f, 6.0f, 10.0f}};
  Placed();
  SetFloat(f_AccelLow, 2.0f);
  SetFloat(f_AccelHigh, 4.0f);
  SetFloat(f_DecelLow, 6.0f);
  SetFloat(f_DecelHigh, 10.0f);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.target);
    SetFloat(f_Speed, c.speed);
    SetFloat(f_TargetSpeed, c.target);
    SetFloat(f_PhaseTimer, 1000.0f);
    SetFloat(f_AccelTarget, 0.0f);
    plat::SRand(11);
    const float r = static_cast<float>(plat::Rand()) / 32767.0f;
    plat::SRand(11);
    Fly();
    EXPECT_NEAR(Float(f_AccelTarget), c.low + (c.high - c.low) * r, 1e-5f);
  }
}

// A phase draws its length, then its speed, each uniformly between its
// bounds (the runtime's generator, seeded).
TEST_F(WaypointFlyer, APhaseDrawsItsLengthThenItsSpeed) {
  struct Case {
    i32 phaseB;
    u32 timeLow, timeHigh, speedLow, speedHigh;
  };
  const Case cases[] = {{0, f_TimeLowA, f_TimeHighA, f_SpeedLowA, f_SpeedHighA},
                        {1, f_TimeLowB, f_TimeHighB, f_SpeedLowB, f_SpeedHighB}};
  Placed();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.phaseB);
    SetFloat(c.timeLow, 1.0f);
    SetFloat(c.timeHigh, 3.0f);
    SetFloat(c.speedLow, 2.0f);
    SetFloat(c.speedHigh, 10.0f);
    SetInt(b_PhaseB, c.phaseB);
    SetFloat(f_PhaseTimer, 0.01f);
    plat::SRand(11);
    const float r1 = static_cast<float>(plat::Rand()) / 32767.0f, r2 = static_cast<float>(plat::Rand()) / 32767.0f;
    plat::SRand(11);
    Fly();
    EXPECT_NEAR(Float(f_PhaseTimer), 1.0f + 2.0f * r1, 1e-5f);
    EXPECT_NEAR(Float(f_TargetSpeed), 2.0f + 8.0f * r2, 1e-5f);
    EXPECT_EQ(Int(b_PhaseB), 1 - c.phaseB);
    EXPECT_EQ(Float(f_AccelTarget), 0.0f);
  }
}

// It has reached the next waypoint when every coordinate lies within 1.0
// of the waypoint's (the move, even a null one, rounds the position).
TEST_F(WaypointFlyer, ArrivesWithinOneUnitPerAxis) {
  struct Case {
    V offset;
    bool arrives;
  };
  const Case cases[] = {{{0.0f, 0.99f, 0.0f}, true},
                        {{0.99f, -0.99f, 0.99f}, true},
                        {{1.01f, 0.0f, 0.0f}, false},
                        {{0.0f, 1.01f, 0.0f}, false},
                        {{0.0f, 0.0f, -1.1f}, false}};
  Placed();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arrives);
    SetObj(o_CurrentWaypoint, waypoints_[0]);
    SetObj(o_NextWaypoint, waypoints_[1]);
    const V w = At(waypoints_[1]);
    Place(flyer_, V{w.x + c.offset.x, w.y + c.offset.y, w.z + c.offset.z});
    Cruise(0.0f);
    SetFloat(f_MoveSpeed, 0.0f);
    SetFloat(f_PauseDuration, 0.0f);
    Fly();
    EXPECT_EQ(Obj(o_CurrentWaypoint), c.arrives ? waypoints_[1] : waypoints_[0]);
  }
}

// Arriving through a flagged link pauses the flyer 5 s (it neither moves
// nor turns, the pass stops); a plain link does not.
TEST_F(WaypointFlyer, AFlaggedLinkPausesFiveSeconds) {
  Placed();
  Cruise(10.0f);
  float arrival = 0.0f;
  for (int frame = 0; frame < 100 && Obj(o_CurrentWaypoint) != waypoints_[1]; ++frame) {
    Fly();
    arrival = ENG_gf_GameTime;
  }
  ASSERT_EQ(Obj(o_CurrentWaypoint), waypoints_[1]);
  EXPECT_FLOAT_EQ(Float(f_PauseDuration), 5.0f);
  const V stop = At(flyer_);
  while (ENG_gf_GameTime - arrival < 4.98f) {
    EXPECT_EQ(Fly(), static_cast<int>(AI_C_StopPass));
    EXPECT_EQ(At(flyer_).y, stop.y);
  }
  EXPECT_EQ(Obj(o_NextWaypoint), waypoints_[1]);
  Fly(0.04f);
  EXPECT_LT(At(flyer_).y, stop.y);
  EXPECT_EQ(Obj(o_NextWaypoint), waypoints_[2]);
  // On to w2 over the plain link: no new pause.
  for (int frame = 0; frame < 100 && Obj(o_CurrentWaypoint) != waypoints_[2]; ++frame) Fly();
  ASSERT_EQ(Obj(o_CurrentWaypoint), waypoints_[2]);
  const V past = At(flyer_);
  EXPECT_EQ(Fly(), MOD_C_Done);
  EXPECT_NE(At(flyer_).y, past.y);
}

// The flyer turns towards the next waypoint at its turn rate and carries
// its objects along with the same move and orientation.
TEST_F(WaypointFlyer, CarriedObjectsMoveAndTurnWithTheFlyer) {
  Placed();
  OBJ_tdst_GameObject* model = Loose();
  SetTemplate(2, model);
  WaypointFlyer_CreateCarried(flyer_);
  OBJ_tdst_GameObject* copy = Carried(2);
  ASSERT_NE(copy, nullptr);
  // The next waypoint lies aside: the flyer turns towards it.
  Place(waypoints_[1], V{6.0f, -8.0f, 0.0f});
  Cruise(1.0f);
  Fly();
  V d;
  MOD_GetVector(Vars(), v_Direction, &d);
  EXPECT_NEAR(d.x, 0.6f, 1e-6f);
  EXPECT_NEAR(d.y, -0.8f, 1e-6f);
  // 0.02 of the angle between the sight and the direction: dt x turn rate 1.
  const V s = Sight(flyer_), cs = Sight(copy);
  EXPECT_NEAR(std::atan2(s.x, -s.y), 0.02f * std::acos(0.8f), 1e-5f);
  EXPECT_NEAR(cs.x, s.x, 1e-6f);
  EXPECT_NEAR(cs.y, s.y, 1e-6f);
  EXPECT_NEAR(At(copy).y, At(flyer_).y, 1e-6f);
  EXPECT_NEAR(At(flyer_).y, -0.02f, 1e-6f);
}

// The carried objects: one copy per set template whose slot is empty, at
// the flyer, facing as it does, moved to the global world; a template of
// 0 is skipped, a filled slot keeps its object.
TEST_F(WaypointFlyer, CreatesCarriedObjectsFromTemplates) {
  Placed();
  Place(flyer_, V{1.0f, 2.0f, 3.0f});
  OBJ_tdst_GameObject* a = Loose();
  OBJ_tdst_GameObject* b = Loose();
  OBJ_tdst_GameObject* kept = Loose();
  SetTemplate(0, a);
  SetTemplate(3, b);
  SetTemplate(4, b);
  SetObj(a_Carried + 4 + 16, kept);
  WaypointFlyer_CreateCarried(flyer_);
  for (i32 i : {1, 2}) EXPECT_EQ(Carried(i), nullptr) << i;
  EXPECT_EQ(Carried(4), kept);
  for (i32 i : {0, 3}) {
    SCOPED_TRACE(i);
    OBJ_tdst_GameObject* c = Carried(i);
    ASSERT_NE(c, nullptr);
    EXPECT_NE(c, a);
    EXPECT_NE(c, b);
    EXPECT_FLOAT_EQ(At(c).x, 1.0f);
    EXPECT_FLOAT_EQ(At(c).y, 2.0f);
    EXPECT_FLOAT_EQ(At(c).z, 3.0f);
    EXPECT_NEAR(Sight(c).y, Sight(flyer_).y, 1e-6f);
    EXPECT_EQ(c->pst_World.get(), WOR_gpst_ContainerWorld);
  }
  // A second call creates nothing new.
  OBJ_tdst_GameObject* first = Carried(0);
  WaypointFlyer_CreateCarried(flyer_);
  EXPECT_EQ(Carried(0), first);
}

// Message 7 type 5 destroys the carried objects at once and drops one
// removal reflex; the start creates them and the removal reflex of the
// flyer destroys them too.
TEST_F(WaypointFlyer, DestroysTheCarriedObjects) {
  Placed();
  SetTemplate(1, Loose());
  auto reflexes = [&] {
    AI_tdst_Instance* in = flyer_->pst_Behaviour->pst_AIInstance.get();
    int n = 0;
    for (i32 i = 0; i < in->l_NbReflexEntries; ++i)
      if (in->pst_ReflexEntries[i].pst_Function && in->pst_ReflexEntries[i].l_Event == 6) ++n;
    return n;
  };
  EXPECT_EQ(reflexes(), 1);
  RunOnTrack(flyer_, 2, WaypointFlyer_Start);
  EXPECT_EQ(reflexes(), 2);
  ASSERT_NE(Carried(1), nullptr);
  Send(flyer_, 7, 4);  // another type: dropped
  RunOnTrack(flyer_, 0, WaypointFlyer_ReadMessages);
  ASSERT_NE(Carried(1), nullptr);
  Send(flyer_, 7, 5);
  EXPECT_EQ(RunOnTrack(flyer_, 0, WaypointFlyer_ReadMessages), MOD_C_Done);
  EXPECT_EQ(Carried(1), nullptr);
  EXPECT_EQ(reflexes(), 1);
  // The spawn request of the message track makes them again; the removal
  // reflex takes them away.
  SetInt(b_SpawnRequest, 1);
  RunOnTrack(flyer_, 0, WaypointFlyer_ReadMessages);
  EXPECT_EQ(Int(b_SpawnRequest), 0);
  ASSERT_NE(Carried(1), nullptr);
  AI_RunReflex(flyer_, 6);
  EXPECT_EQ(Carried(1), nullptr);
}

}  // namespace

}  // namespace waypoint_flyer_test
