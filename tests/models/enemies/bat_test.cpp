// The bat's frame on bats of a small world: hits and death, the slowing
// power, the weapon test with real zones, recall, fall, landing, removal
// and destruction, run through the bat's per-frame routine and its tracks.
#include <cmath>
#include <limits>

#include "ai/library/ai_col.h"
#include "models/enemies/bat_world.h"

namespace bat_test {

namespace {

using namespace battest;
using namespace BatVar;

class Bat : public BatWorld {
 protected:
  void SetUp() override {
    BatWorld::SetUp();
    Build(1);
    bat_ = bats_[0];
    SetFloat(bat_, f_MaxLife, 5.0f);
    SetFloat(bat_, f_TimeFactor, 1.0f);
    SetFloat(bat_, f_Damage, 0.75f);
    RunOnTrack(bat_, 1, Bat_Init);
    ASSERT_FLOAT_EQ(Float(bat_, f_Life), 5.0f);
  }
  static void Hit(OBJ_tdst_GameObject* to, i32 type, float damage) {
    AI_tdst_Message m = MOD_NewMessage();
    m.i_Id = 1;
    m.i_Type = type;
    m.f_Float1 = damage;
    AI_EvalFunc_MSGSend_C(to, &m);
  }
  static void Order(OBJ_tdst_GameObject* to, i32 value, float f1, OBJ_tdst_GameObject* from = nullptr) {
    AI_tdst_Message m = MOD_NewMessage();
    m.pst_Sender = from;
    m.i_Id = 2;
    m.i_Type = 550;
    m.i_Value = value;
    m.f_Float1 = f1;
    AI_EvalFunc_MSGSend_C(to, &m);
  }
  // One frame of the bat's per-frame routine (its messages included).
  void Frame(float dt = 0.02f) {
    Tick(dt);
    RunOnTrack(bat_, 0, Bat_Main);
  }
  OBJ_tdst_GameObject* bat_ = nullptr;
};

// Each frame the bat notes where its object stands and where it looks.
TEST_F(Bat, EachFrameNotesThePositionAndSight) {
  Place(bat_, {1.0f, 2.0f, 3.0f});
  const Vec sight{1.0f, 0.0f, 0.0f};
  AI_EvalFunc_OBJSetSight_C(bat_, &sight);
  Frame();
  const Vec p = Vector(bat_, v_Position), s = Vector(bat_, v_Sight);
  EXPECT_FLOAT_EQ(p.x, 1.0f);
  EXPECT_FLOAT_EQ(p.y, 2.0f);
  EXPECT_FLOAT_EQ(p.z, 3.0f);
  EXPECT_NEAR(s.x, 1.0f, 1e-5f);
  EXPECT_NEAR(s.y, 0.0f, 1e-5f);
}

// Life 5 hit by 3 and 3: alive at 2, then dead at 0; a third hit is not
// handled and does not start the fall again.
TEST_F(Bat, HitsTakeLifeDownToZeroAndKillOnce) {
  struct Case {
    float damage;
    float life;
    i32 handled, state, code;
  };
  const Case cases[] = {{3.0f, 2.0f, 0, 0, 0}, {3.0f, 0.0f, 1, 4, 401}, {3.0f, 0.0f, 0, 4, 401}};
  float deathTime = -1.0f;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.life);
    Tick(1.0f);
    AI_tdst_Message m = MOD_NewMessage();
    m.i_Id = 1;
    m.i_Type = 0x4014;
    m.f_Float1 = c.damage;
    i32 handled = -1;
    Bat_fn_OnHit(bat_, &handled, &m);
    EXPECT_EQ(handled, c.handled);
    EXPECT_EQ(Float(bat_, f_Life), c.life);
    EXPECT_EQ(Int(bat_, i_State), c.state);
    EXPECT_EQ(Int(bat_, i_StateCode), c.code);
    if (c.handled) {
      deathTime = Float(bat_, f_DeathTime);
      EXPECT_TRUE(Runs(bat_, 2, BAT_C_KeyFall));
      EXPECT_EQ(Playing(bat_), 6);
      EXPECT_EQ(AI_EvalFunc_COLGetZDEActivation_C(bat_) & 0x4, 0);
    }
  }
  // The third hit left the fall as it was.
  EXPECT_EQ(Float(bat_, f_DeathTime), deathTime);
}

// A damage that is not a number takes no life; an infinite one kills.
TEST_F(Bat, DamageThatIsNotANumberTakesNothing) {
  AI_tdst_Message m = MOD_NewMessage();
  m.i_Id = 1;
  m.i_Type = 0x4014;
  m.f_Float1 = std::nanf("");
  i32 handled = -1;
  Bat_fn_OnHit(bat_, &handled, &m);
  EXPECT_EQ(Float(bat_, f_Life), 5.0f);
  EXPECT_EQ(handled, 0);
  m.f_Float1 = std::numeric_limits<float>::infinity();
  Bat_fn_OnHit(bat_, &handled, &m);
  EXPECT_EQ(Float(bat_, f_Life), 0.0f);
  EXPECT_EQ(handled, 1);
}

// The death through the message loop: a dying bat of a flock leaves it, one
// registered as an actor leaves the actor list and the registry.
TEST_F(Bat, DeathThroughTheMessageLoopLeavesTheFlock) {
  SetInt(manager_, FlockManagerVar::i_BatCount, 2);
  SetInt(manager_, FlockManagerVar::i_Generated, 2);
  SetObj(manager_, FlockManagerVar::a_Bats + 4, bat_);
  SetObj(manager_, FlockManagerVar::a_Bats + 8, heroObject_);
  SetObj(bat_, o_FlockManager, manager_);
  Hit(bat_, 0x4014, 1000.0f);
  Frame();
  EXPECT_EQ(Int(bat_, i_State), 4);
  EXPECT_EQ(Int(manager_, FlockManagerVar::i_BatCount), 1);
  EXPECT_EQ(Int(manager_, FlockManagerVar::i_Generated), 1);
  EXPECT_EQ(Obj(manager_, FlockManagerVar::a_Bats + 4), heroObject_);
  EXPECT_EQ(Obj(manager_, FlockManagerVar::a_Bats + 8), nullptr);
}

// In the real AI pass: a killing hit makes the bat fall; 3 s later it
// vanishes and tells its owner; 16 s after that the object is destroyed.
TEST_F(Bat, DiesFallsAndVanishesInTheAiPass) {
  OBJ_tdst_GameObject* owner = Object(nullptr);
  SetObj(bat_, o_Owner, owner);
  SetTrack(bat_, 0, BAT_C_KeyMain);
  Hit(bat_, 0x4014, 7.0f);
  Tick();
  Step();
  EXPECT_EQ(Int(bat_, i_State), 4);
  ASSERT_TRUE(Runs(bat_, 2, BAT_C_KeyFall));
  const float death = ENG_gf_GameTime;
  for (i32 frame = 0; frame < 200 && Int(bat_, i_State) != 6; ++frame) {
    Tick();
    Step();
  }
  EXPECT_GE(ENG_gf_GameTime - death, 3.0f);
  EXPECT_LT(ENG_gf_GameTime - death, 3.05f);
  const std::vector<AI_tdst_Message> told = Box(owner);
  ASSERT_EQ(told.size(), 1u);
  EXPECT_EQ(told[0].i_Type, 525);
  EXPECT_TRUE(Runs(bat_, 2, BAT_C_KeyRemove));
}

// A slowing hit takes no life; the factor falls by dt (the object's own
// frame time) down to 0.05, climbs back once 10 s have passed, and 1.0 is
// never given to the object.
TEST_F(Bat, SlowingHitsLowerTheTimeFactorForTenSeconds) {
  const float start = ENG_gf_GameTime;
  Hit(bat_, 0x12, 50.0f);
  // The hit is read after the factor's update: it lowers from the next frame.
  Frame();
  EXPECT_EQ(Float(bat_, f_Life), 5.0f);
  EXPECT_EQ(Int(bat_, i_Flags) & 0x2, 0x2);
  EXPECT_EQ(Float(bat_, f_TimeFactor), 1.0f);
  Frame();
  EXPECT_FLOAT_EQ(Float(bat_, f_TimeFactor), 0.98f);
  EXPECT_FLOAT_EQ(bat_->pst_Behaviour->f_TimeFactor, 0.98f);
  float last = Float(bat_, f_TimeFactor);
  while (ENG_gf_GameTime - start < 9.9f) {
    Frame();
    const float f = Float(bat_, f_TimeFactor);
    EXPECT_LE(f, last);
    EXPECT_GE(f, 0.05f);
    last = f;
  }
  EXPECT_FLOAT_EQ(last, 0.05f);
  EXPECT_FLOAT_EQ(bat_->pst_Behaviour->f_TimeFactor, 0.05f);
  // Past 10 s: the flag clears (that frame still lowers), then it climbs.
  while (Int(bat_, i_Flags) & 0x2) Frame();
  Frame();
  EXPECT_GT(Float(bat_, f_TimeFactor), 0.05f);
  for (i32 i = 0; i < 2000 && Float(bat_, f_TimeFactor) < 1.0f; ++i) Frame();
  EXPECT_EQ(Float(bat_, f_TimeFactor), 1.0f);
  EXPECT_LT(bat_->pst_Behaviour->f_TimeFactor, 1.0f);
}

// Zone 3 touching four tagged objects: three hits of type 0x4014 with the
// damage and the sight, one report; nothing more until a new attack.
TEST_F(Bat, WeaponHitsThreeVictimsPerAttack) {
  const Vec at{0.0f, 0.0f, 1.0f};
  bladetest::MakeBody(World(), bat_, at, 0);
  AI_EvalFunc_COLSetZDEActivation_C(bat_, 0x8, 0);
  std::vector<OBJ_tdst_GameObject*> victims;
  for (u8 tag : {0x01, 0x02, 0x40, 0x01, 0x80}) {
    OBJ_tdst_GameObject* o = Object(nullptr);
    bladetest::MakeBody(World(), o, Vec{0.3f, 0.0f, 1.0f}, tag);
    AI_EvalFunc_OBJSetUserFlags_C(o, 0x1, 0);
    victims.push_back(o);
  }
  SetVector(bat_, v_Sight, Vec{0.0f, 1.0f, 0.0f});
  i32 hits = -1;
  Bat_fn_CheckForWeaponCollision(bat_, &hits);
  EXPECT_EQ(hits, 3);
  i32 got = 0;
  for (OBJ_tdst_GameObject* o : victims) {
    for (const AI_tdst_Message& m : Box(o)) {
      ++got;
      EXPECT_EQ(m.i_Id, 1);
      EXPECT_EQ(m.i_Type, 0x4014);
      EXPECT_EQ(m.f_Float1, 0.75f);
      EXPECT_EQ(m.st_Vector2.y, 1.0f);
      EXPECT_EQ(m.pst_Sender.get(), bat_);
    }
  }
  EXPECT_EQ(got, 3);
  EXPECT_EQ(Reports("SandBird->fn_CheckForWeaponCollision : Too many objects hit during this attack. "
                    "Ignoring excedent ones"),
            1u);
  // The tag 0x80 victim is never hit.
  // The same victims in the next frame: nothing.
  Bat_fn_CheckForWeaponCollision(bat_, &hits);
  for (OBJ_tdst_GameObject* o : victims) EXPECT_TRUE(Box(o).empty());
  // A new attack hits again.
  Bat_fn_ResetWeaponHits(bat_);
  Bat_fn_CheckForWeaponCollision(bat_, &hits);
  EXPECT_EQ(hits, 3);
  // Zone 3 off: nothing, the count answered.
  Bat_fn_ResetWeaponHits(bat_);
  AI_EvalFunc_COLSetZDEActivation_C(bat_, 0, 0x8);
  Bat_fn_CheckForWeaponCollision(bat_, &hits);
  EXPECT_EQ(hits, 0);
}

// Recall orders: float 1.0 removes any bat; another value removes a bat
// still waiting in its start and sends the others to their recall point.
TEST_F(Bat, RecallRemovesAWaitingBatAtOnce) {
  struct Case {
    const char* name;
    u32 track2;
    float f1;
    i32 state;
  };
  const Case cases[] = {{"waiting, 0.5", BAT_C_KeyStart, 0.5f, 6},
                        {"flocking, 1.0", BAT_C_KeyFlock, 1.0f, 6},
                        {"flocking, 0.5", BAT_C_KeyFlock, 0.5f, 7}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    OBJ_tdst_GameObject* owner = Object(nullptr);
    AI_EvalFunc_OBJHide_C(bat_, 0);
    SetInt(bat_, i_State, 5);
    SetInt(bat_, i_Flags, 0);
    SetObj(bat_, o_Owner, owner);
    SetTrack(bat_, 0, BAT_C_KeyMain);
    SetTrack(bat_, 2, c.track2);
    Order(bat_, 5, c.f1, manager_);
    Frame();
    EXPECT_EQ(Int(bat_, i_State), c.state);
    const std::vector<AI_tdst_Message> told = Box(owner);
    if (c.state == 6) {
      ASSERT_EQ(told.size(), 1u);
      EXPECT_EQ(told[0].i_Id, 2);
      EXPECT_EQ(told[0].i_Type, 525);
      EXPECT_EQ(told[0].pst_Sender.get(), bat_);
      EXPECT_NE(bat_->ul_StatusFlags & OBJ_C_StatusFlag_NotDisplayed, 0u);
    } else {
      EXPECT_TRUE(told.empty());
      EXPECT_EQ(Int(bat_, i_Flags) & 0x1, 1);
      EXPECT_EQ(Vector(bat_, v_Target).y, 3.0f);
      EXPECT_EQ(Int(bat_, i_StateCode), 700);
    }
  }
}

// A dead bat that never lands vanishes 3 s after its death; one that lands
// vanishes when the landing ends; either is destroyed 16 s later.
TEST_F(Bat, FallLandingAndDestruction) {
  OBJ_tdst_GameObject* owner = Object(nullptr);
  SetObj(bat_, o_Owner, owner);
  Hit(bat_, 0x4014, 10.0f);
  Frame();
  ASSERT_TRUE(Runs(bat_, 2, BAT_C_KeyFall));
  const float death = ENG_gf_GameTime;
  i32 frames = 0;
  while (Runs(bat_, 2, BAT_C_KeyFall) && frames < 1000) {
    Tick();
    RunOnTrack(bat_, 2, Bat_Fall);
    ++frames;
  }
  EXPECT_GE(ENG_gf_GameTime - death, 3.0f);
  EXPECT_LT(ENG_gf_GameTime - death, 3.03f);
  EXPECT_EQ(Int(bat_, i_State), 6);
  EXPECT_EQ(Playing(bat_), 7);
  ASSERT_TRUE(Runs(bat_, 2, BAT_C_KeyRemove));
  EXPECT_EQ(Box(owner).size(), 1u);
  const float gone = ENG_gf_GameTime;
  EXPECT_EQ(RunOnTrack(bat_, 2, Bat_Remove), MOD_C_Done);
  Tick(15.9f);
  EXPECT_EQ(RunOnTrack(bat_, 2, Bat_Remove), MOD_C_Done);
  EXPECT_NE(bat_->ul_StatusFlags & OBJ_C_StatusFlag_NotDisplayed, 0u);
  Tick(0.2f);
  EXPECT_GE(ENG_gf_GameTime - gone, 16.0f);
  EXPECT_NE(RunOnTrack(bat_, 2, Bat_Remove), MOD_C_Done);
}

// A falling bat that touches the ground lands: code 402, upright, action
// 7, and waits on the ground.
TEST_F(Bat, FallingBatLandsOnAGroundReport) {
  Hit(bat_, 0x4014, 10.0f);
  Frame();
  ASSERT_TRUE(Runs(bat_, 2, BAT_C_KeyFall));
  Tick();
  RunOnTrack(bat_, 2, Bat_Fall);
  EXPECT_TRUE(Runs(bat_, 2, BAT_C_KeyFall));
  Report(bat_, 0x40, Vec{0.0f, 0.0f, 1.0f});
  Tick();
  RunOnTrack(bat_, 2, Bat_Fall);
  ClearReports();
  EXPECT_EQ(Int(bat_, i_StateCode), 402);
  EXPECT_EQ(Playing(bat_), 7);
  EXPECT_TRUE(Runs(bat_, 2, BAT_C_KeyWaitLanded));
  Vec banking;
  AI_EvalFunc_OBJGetBanking_C(bat_, &banking);
  EXPECT_NEAR(banking.z, 1.0f, 1e-5f);
}

// On the ground: the bat vanishes when the landing action ends.
TEST_F(Bat, LandedBatVanishesWhenTheActionEnds) {
  SetTrack(bat_, 2, BAT_C_KeyWaitLanded);
  AI_EvalFunc_ACTSetAction_C(bat_, 7);
  Finish(bat_, false);
  RunOnTrack(bat_, 2, Bat_WaitLanded);
  EXPECT_NE(Int(bat_, i_State), 6);
  Finish(bat_);
  RunOnTrack(bat_, 2, Bat_WaitLanded);
  EXPECT_EQ(Int(bat_, i_State), 6);
  EXPECT_TRUE(Runs(bat_, 2, BAT_C_KeyRemove));
}

// Freeze and zone orders of level objects, and the owner order.
TEST_F(Bat, ControlMessages) {
  OBJ_tdst_GameObject* owner = Object(nullptr);
  AI_tdst_Message m = MOD_NewMessage();
  m.i_Id = 2;
  m.i_Type = 551;
  m.pst_Object = owner;
  AI_EvalFunc_MSGSend_C(bat_, &m);
  m = MOD_NewMessage();
  m.i_Id = 7;
  m.i_Type = 2;
  AI_EvalFunc_MSGSend_C(bat_, &m);
  Frame();
  EXPECT_EQ(Obj(bat_, o_Owner), owner);
  EXPECT_EQ(Int(bat_, i_State), 20);
  EXPECT_EQ(Int(bat_, i_StateCode), 2000);
  EXPECT_EQ(AI_EvalFunc_COLGetZDEActivation_C(bat_) & 0x1, 0);
  m.i_Type = 3;
  AI_EvalFunc_MSGSend_C(bat_, &m);
  Frame();
  EXPECT_EQ(AI_EvalFunc_COLGetZDEActivation_C(bat_) & 0x1, 0x1);
}

// The join order: the sender becomes the manager and the bat waits in its
// start; the network order starts network flight at once.
TEST_F(Bat, JoinOrders) {
  Order(bat_, 4, 0.0f, manager_);
  Frame();
  EXPECT_EQ(Obj(bat_, o_FlockManager), manager_);
  EXPECT_TRUE(Runs(bat_, 2, BAT_C_KeyStart));
  Order(bat_, 3, 0.0f, manager_);
  Frame();
  EXPECT_TRUE(Runs(bat_, 2, BAT_C_KeyWander));
  EXPECT_EQ(Int(bat_, i_State), 2);
  EXPECT_EQ(Int(bat_, i_StateCode), 200);
  EXPECT_EQ(Playing(bat_), 2);
}

}  // namespace

}  // namespace bat_test
