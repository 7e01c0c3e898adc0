// The thrown object on the real AI pass: its launch messages, the three
// launches, contacts with bodies whose zones really meet its own, the hurt
// it sends, the end of its flight, its expiry and its registration with
// the target. Fixed frame time; the random target offset is empty.
#include <cmath>

#include "models/enemies/enemy_models.h"
#include "models/enemies/projectile/projectile.h"
#include "models/enemies/sand_man_blade.h"
#include "models/runtime/small_model_world.h"

namespace projectile_test {

namespace {

using Vec = MATH_tdst_Vector;
constexpr u32 kInit = 0x32000f91u, kDetach = 0x32000f92u, kLaunch = 0x32000f93u, kLoop = 0x32000f94u,
              kFlight = 0x32000f95u, kImpact = 0x32000f96u, kImpactFx = 0x32000f97u, kExpire = 0x32001fb7u,
              kVisibility = 0x3200347au, kRegister = 0x330011afu;

class Projectile : public smalltest::SmallModelWorld {
 protected:
  void SetUp() override {
    SmallModelWorld::SetUp();
    extraWriter_ = [](bigtool::BigFileBuilder& b) { enemytest::AddEnemyModels(b); };
    LoadModel(PROJECTILE_gst_Model,
              {{"f_MaxDistance", {aitool::FloatWord(1000.0f)}}, {"f_HitDamage", {aitool::FloatWord(2.5f)}},
               {"f_GravityDistance", {aitool::FloatWord(1000.0f)}}},
              {{kInit, MOD_Native<Projectile_bhv_Init>},
               {kDetach, MOD_Native<Projectile_bhv_Detach>},
               {kLaunch, MOD_Native<Projectile_bhv_Launch>},
               {kLoop, MOD_Native<Projectile_bhv_MessageLoop>},
               {kFlight, MOD_Native<Projectile_bhv_Flight>},
               {kImpact, MOD_Native<Projectile_bhv_Impact>},
               {kImpactFx, MOD_Native<Projectile_bhv_ImpactFx>},
               {kExpire, MOD_Native<Projectile_bhv_Expire>},
               {kVisibility, MOD_Native<Projectile_bhv_Visibility>},
               {kRegister, MOD_Native<Projectile_bhv_RegisterWithTarget>}},
              {kInit, 0, 0, 0, 0});
    ENG_gf_GameTime = 100.0f;
    ENG_gf_FrameTime = 1.0f / 60.0f;
    // The collision queries search the current world.
    savedWorld_ = WOR_gpst_CurrentWorld;
    WOR_gpst_CurrentWorld = World();
    // Its sphere answers as zone 3, the zone its contact query tests, and
    // takes part in queries.
    bladetest::Zones(hero_)->pst_Model->puc_NumberTable[3] = 0;
    bladetest::Zones(hero_)->pst_Model->dst_Zones[0].uc_Flags |= 0x04;
    // The soldier model is loaded before the first routine resolves it.
    soldier_ = LooseSoldier();
    Step();
    ASSERT_EQ(Track(0), Function(kLoop));
  }
  void TearDown() override {
    WOR_gpst_CurrentWorld = savedWorld_;
    SmallModelWorld::TearDown();
  }

  Projectile_tdst_Vars* V() { return Projectile_Vars(Instance()); }
  AI_tdst_Function* Track(i32 t) { return Instance()->apst_Tracks[t].get(); }
  // A body at `at` whose zone meets the object's at the origin.
  OBJ_tdst_GameObject* Body(Vec at, u8 tag = 0) {
    OBJ_tdst_GameObject* o = Object(nullptr);
    bladetest::MakeBody(World(), o, at, tag);
    o->uc_UserFlags = 1;
    return o;
  }
  static AI_tdst_Message Launch(i32 type, OBJ_tdst_GameObject* sender, Vec v1, Vec v2, float f1, float f2,
                                i32 value = 0) {
    AI_tdst_Message m = MOD_NewMessage();
    m.i_Id = 2;
    m.i_Type = type;
    m.pst_Sender = sender;
    m.st_Vector1 = v1;
    m.st_Vector2 = v2;
    m.f_Float1 = f1;
    m.f_Float2 = f2;
    m.i_Value = value;
    return m;
  }
  // The message read, then the launch frame: the flight is on track 2.
  void Launched(AI_tdst_Message m) {
    AI_EvalFunc_MSGSend_C(hero_, &m);
    for (i32 i = 0; i < 3 && Track(2) != Function(kFlight); ++i) Step();
    ASSERT_EQ(Track(2), Function(kFlight));
  }
  void Straight(OBJ_tdst_GameObject* thrower) { Launched(Launch(500, thrower, {10.0f, 0.0f, 1000.0f}, {}, 0, 0)); }
  static bool Disabled(const OBJ_tdst_GameObject* o) { return (o->ul_StatusFlags & OBJ_C_StatusFlag_Disabled) != 0; }

  OBJ_tdst_GameObject* soldier_ = nullptr;
  WOR_tdst_World* savedWorld_ = nullptr;
};

// A curve launch at a point 4 units away aims at the point 10 units away in
// the same direction; with float 2 = 0 the control point rises by
// sqrt(10) x 0.2. A sender that runs neither listed model leaves the object
// in place after its impact; a soldier's makes it go 15 s later.
TEST_F(Projectile, CurveLaunch) {
  const struct {
    bool soldier;
    i32 destroy;
  } cases[] = {{false, 0}, {true, 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.soldier);
    OBJ_tdst_GameObject* sender = c.soldier ? soldier_ : Loose();
    Launched(Launch(502, sender, {0.0f, 5.0f, 0.0f}, {0.0f, -4.0f, 0.0f}, 0.0f, 0.0f, 1));
    EXPECT_EQ(V()->i_LaunchMode, PROJECTILE_C_Curve);
    EXPECT_EQ(V()->b_DestroyAfterImpact, c.destroy);
    EXPECT_EQ(V()->o_Thrower.Get(), sender);
    EXPECT_FLOAT_EQ(V()->v_TargetPoint.y, -10.0f);
    EXPECT_FLOAT_EQ(V()->v_TargetPoint.x, 0.0f);
    EXPECT_NEAR(V()->f_Height, 0.632456f, 1e-5f);
    EXPECT_NEAR(V()->v_Control.z, 0.632456f, 1e-5f);
    EXPECT_FLOAT_EQ(V()->v_Control.y, -6.5f);
    EXPECT_FLOAT_EQ(std::fabs(V()->f_PathLength), 10.0f);
    EXPECT_FLOAT_EQ(V()->f_CurveSpeed, 5.0f);
    // The impact, then 15 s of waiting.
    Instance()->apst_Tracks[2] = Function(kImpact);
    Step();
    EXPECT_EQ(Track(2), Function(kExpire));
    const float impact = V()->f_ImpactTime;
    for (float later : {14.9f, 15.0f, 30.0f}) {
      ENG_gf_GameTime = impact + later;
      Step();
      EXPECT_EQ(Disabled(hero_), c.destroy == 1 && later >= 15.0f) << later;
    }
    hero_->ul_StatusFlags &= ~(OBJ_C_StatusFlag_Disabled | OBJ_C_StatusFlag_NotDisplayed);
    ENG_gf_GameTime = 100.0f;
  }
}

// Along the curve the object sits on the curve point and counts no
// distance; past its end it flies straight on and the range counts.
TEST_F(Projectile, CurveFlightRange) {
  V()->f_MaxDistance = 1.0f;
  Launched(Launch(502, Loose(), {0.0f, 10.0f, 0.0f}, {0.0f, -10.0f, 0.0f}, 0.0f, 0.0f, 1));
  ENG_gf_GameTime += 0.5f;
  Step();
  Vec at;
  AI_EvalFunc_OBJGetPosition_C(hero_, &at);
  Vec want;
  Projectile_fn_CurvePoint(hero_, &want, &V()->v_Start, &V()->v_Control, &V()->v_TargetPoint, 0.5f);
  EXPECT_NEAR(at.y, want.y, 1e-4f);
  EXPECT_NEAR(at.z, want.z, 1e-4f);
  EXPECT_EQ(V()->f_Travelled, 0.0f);
  EXPECT_EQ(Track(2), Function(kFlight));
  ENG_gf_GameTime += 0.6f;
  for (i32 i = 0; i < 10 && Track(2) == Function(kFlight); ++i) Step();
  EXPECT_GE(V()->f_Travelled, 1.0f);
  EXPECT_NE(Track(2), Function(kFlight));
}

// A straight launch falls under its gravity once past its gravity distance
// (0.5 here) and ends at its range (2 here), each at its own distance.
TEST_F(Projectile, StraightFlightGravityThenRange) {
  V()->f_MaxDistance = 2.0f;
  Launched(Launch(500, Loose(), {10.0f, 9.5f, 0.5f}, {}, 0, 0));
  EXPECT_EQ(V()->f_GravityDistance, 0.5f);
  EXPECT_EQ(V()->f_Gravity, 9.5f);
  auto GravityZ = [&] {
    Vec g{};
    AI_EvalFunc_DYNGetGravity_C(hero_, &g);
    return g.z;
  };
  // No dynamics run here: the object is moved 0.2 a frame by hand.
  bool fell = false;
  for (i32 i = 0; i < 60 && Track(2) == Function(kFlight); ++i) {
    const float before = V()->f_Travelled;
    Vec at;
    AI_EvalFunc_OBJGetPosition_C(hero_, &at);
    at.x += 0.12f;
    at.y += 0.16f;
    AI_EvalFunc_OBJSetPosition_C(hero_, &at);
    Step();
    if (Track(2) != Function(kFlight)) break;
    SCOPED_TRACE(V()->f_Travelled);
    EXPECT_LT(V()->f_Travelled, 2.0f);
    if (V()->f_Travelled > 0.5f) {
      EXPECT_EQ(GravityZ(), -9.5f);
      fell = true;
    } else {
      EXPECT_NE(GravityZ(), -9.5f);
    }
    EXPECT_GT(V()->f_Travelled, before);
  }
  EXPECT_TRUE(fell);
  EXPECT_GE(V()->f_Travelled, 2.0f);
  EXPECT_NE(Track(2), Function(kFlight));
}

// A ballistic launch with height -1 at a target 30 units away uses 1.5.
TEST_F(Projectile, BallisticHeight) {
  Launched(Launch(501, Loose(), {}, {30.0f, 0.0f, 0.0f}, 9.8f, -1.0f));
  EXPECT_EQ(V()->i_LaunchMode, PROJECTILE_C_Ballistic);
  EXPECT_FLOAT_EQ(V()->f_Height, 1.5f);
  EXPECT_EQ(V()->b_DestroyAfterImpact, 1);
}

// Contacts of the flight: who is hurt and whether the flight ends.
TEST_F(Projectile, Contacts) {
  const struct {
    const char* name;
    u8 tag;
    bool thrower;
    i32 flags;
    bool hurt, ends;
  } cases[] = {
      {"plain", 0, false, 0, true, true},     {"thrower", 0, true, 0, false, false},
      {"tag 4", 4, false, 0, false, false},   {"tag 8", 8, false, 0, false, false},
      {"tag 2", 2, false, 0, true, true},     {"any contact", 0, false, 2, false, true},
      {"thrower ends", 0, true, 2, false, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Vec at{0.3f, 0.0f, 0.0f};
    OBJ_tdst_GameObject* body = Body(at, c.tag);
    Straight(c.thrower ? body : Loose());
    V()->i_LaunchFlags = c.flags;
    Step();
    const auto box = Box(body);
    if (c.hurt) {
      ASSERT_EQ(box.size(), 1u);
      EXPECT_EQ(box[0].i_Id, 1);
      EXPECT_EQ(box[0].i_Type, 0x2ED014);
      EXPECT_EQ(box[0].i_Value, 0);
      EXPECT_EQ(box[0].f_Float1, 2.5f);
      EXPECT_EQ(box[0].pst_Sender.get(), hero_);
      EXPECT_FLOAT_EQ(box[0].st_Vector1.x, at.x);
    } else {
      EXPECT_TRUE(box.empty());
    }
    EXPECT_EQ(Track(2) != Function(kFlight), c.ends);
    // The body leaves the world's zone objects for the next case.
    body->ul_StatusFlags &= ~OBJ_C_StatusFlag_Ready;
    Instance()->apst_Tracks[2] = nullptr;
  }
}

// A hide order jumps to the expiry wait; a message 110 without object is
// reported and still stored.
TEST_F(Projectile, HideOrderAndEmptyTarget) {
  Straight(Loose());
  SmallModelWorld::Send(hero_, 7, 7);
  Step();
  EXPECT_EQ(Track(2), Function(kExpire));
  EXPECT_EQ(V()->f_ImpactTime, ENG_gf_GameTime);
  V()->o_Target.Set(Loose());
  calls_.Clear();
  SmallModelWorld::Send(hero_, 110, 0);
  Step();
  EXPECT_EQ(calls_.Named("AI_ModelErrorReport Projectile_bhv_MessageLoop").size(), 1u);
  EXPECT_EQ(V()->o_Target.ul_Word, 0u);
}

// Row 627 writes byte 284 of the target's variables only when their buffer
// reaches it.
TEST_F(Projectile, RegisterWithTarget) {
  OBJ_tdst_GameObject* soldier = LooseSoldier();
  OBJ_tdst_GameObject* small = Object(OwnInstance(modtest::kHeroInstance));
  const struct {
    OBJ_tdst_GameObject* target;
    bool written;
  } cases[] = {{soldier, true}, {small, false}, {nullptr, false}};
  for (const auto& c : cases) {
    V()->o_Target.Set(c.target);
    Instance()->apst_Tracks[3] = Function(kRegister);
    Step();
    if (!c.target) continue;
    u32 word = 0;
    EXPECT_EQ(MOD_ReadOtherVar(plat::PtrToWord(c.target), 284, &word, 4), c.written);
    if (c.written) {
      EXPECT_EQ(word, plat::PtrToWord(hero_));
    }
  }
}

// Row 626 shows the object and turns its zones on only while the flight
// runs on track 2.
TEST_F(Projectile, VisibilityFollowsTheFlight) {
  COL_tdst_ZoneSet* zones = bladetest::Zones(hero_);
  const struct {
    u32 track2;
    bool shown;
  } cases[] = {{kFlight, true}, {kExpire, false}, {0, false}, {kFlight, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.track2);
    Instance()->apst_Tracks[2] = c.track2 ? Function(c.track2) : nullptr;
    {
      // The routine runs on the object as the AI pass runs it.
      MOD_ProcFrame frame(hero_);
      Projectile_bhv_Visibility();
    }
    EXPECT_EQ((hero_->ul_StatusFlags & OBJ_C_StatusFlag_NotDisplayed) == 0, c.shown);
    EXPECT_EQ(zones->uw_ActivationMask != 0, c.shown);
  }
}

// A curve launch at the object's own place has no direction: the target
// stays there, with finite values, and the flight writes no bad position.
TEST_F(Projectile, CurveLaunchAtItsOwnPlace) {
  const Vec here{1.0f, 2.0f, 3.0f};
  AI_EvalFunc_OBJSetPosition_C(hero_, &here);
  Launched(Launch(502, Loose(), {0.0f, 5.0f, 0.0f}, here, 0.0f, 0.0f, 1));
  EXPECT_EQ(V()->v_TargetPoint.x, here.x);
  EXPECT_EQ(V()->v_TargetPoint.y, here.y);
  EXPECT_EQ(V()->v_TargetPoint.z, here.z);
  for (i32 i = 0; i < 5; ++i) {
    ENG_gf_GameTime += 0.1f;
    Step();
    Vec at;
    AI_EvalFunc_OBJGetPosition_C(hero_, &at);
    EXPECT_TRUE(std::isfinite(at.x) && std::isfinite(at.y) && std::isfinite(at.z));
  }
}

// A ground or wall report ends the flight with its normal: with the effect
// impact (the object hidden) when b_WallFx is set, else the plain one; a
// report against the thrower or without a normal does not.
TEST_F(Projectile, WallOrGround) {
  OBJ_tdst_GameObject* wall = Loose();
  OBJ_tdst_GameObject* thrower = Loose();
  const struct {
    const char* name;
    u32 flag;
    bool byThrower;
    Vec normal;
    i32 wallFx;
    bool ends, hidden;
  } cases[] = {
      {"ground", 64, false, {0.0f, 0.0f, 1.0f}, 0, true, false},
      {"wall with effect", 128, false, {1.0f, 0.0f, 0.0f}, 1, true, true},
      {"the thrower", 64, true, {0.0f, 0.0f, 1.0f}, 0, false, false},
      {"no normal", 128, false, {0.0f, 0.0f, 0.0f}, 1, false, false},
  };
  WOR_tdst_World* w = World();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Instance()->apst_Tracks[2] = nullptr;
    Straight(thrower);
    V()->b_WallFx = c.wallFx;
    ASSERT_LT(w->l_NbReports, static_cast<i32>(COL_C_MaxReports));
    COL_tdst_Report& r = w->dst_Reports[w->l_NbReports++];
    r = COL_tdst_Report{};
    r.pst_A = hero_;
    r.pst_B = c.byThrower ? thrower : wall;
    r.st_Normal = c.normal;
    r.ul_Flags = c.flag;
    Step();
    w->l_NbReports = 0;
    EXPECT_EQ(Track(2) != Function(kFlight), c.ends);
    // The impact row runs in the next frame.
    Step();
    EXPECT_EQ((hero_->ul_StatusFlags & OBJ_C_StatusFlag_NotDisplayed) != 0, c.hidden);
  }
}

}  // namespace

}  // namespace projectile_test
