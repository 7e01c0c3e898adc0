// The bat swarm on a swarm object with a real type-31 modifier, the hero
// under his key and the factory: the kill-all message, the blade cuts, the
// leaving swarm, the wave start and its cap, the count of losses over a
// factory round trip, the bites and the seek.
#include <cmath>

#include "ai/interp/ai_exec.h"
#include "ai/interp/ai_factory.h"
#include "ai/library/ai_col.h"
#include "ai/library/ai_fact.h"
#include "ai/library/ai_mdf.h"
#include "ai/library/ai_obj.h"
#include "base/bigfile/bigfile.h"
#include "base/loader/loader.h"
#include "base/memory/allocator.h"
#include "engine/world/world.h"
#include "gfx/cam/camera.h"
#include "gfx/gdi/gdi.h"
#include "models/enemies/flock_swarm/flock_swarm.h"
#include "modifiers/mdf/mdf_data.h"
#include "models/enemies/creature_world.h"

namespace flock_swarm_test {

namespace {

using Vec = MATH_tdst_Vector;
using namespace FlockSwarmVar;

class FlockSwarm : public creaturetest::CreatureWorld {
 protected:
  void SetUp() override {
    SmallModelWorld::SetUp();
    LoadWithHero(FLOCKSWARM_gst_Model, {{FLOCKSWARM_C_KeyReadMessages, MOD_Native<FlockSwarm_ReadMessages>},
                                          {FLOCKSWARM_C_KeyInit, MOD_Native<FlockSwarm_Init>},
                                          {FLOCKSWARM_C_KeyWaitForHero, MOD_Native<FlockSwarm_bhv_WaitForHero>},
                                          {FLOCKSWARM_C_KeyGenerate, MOD_Native<FlockSwarm_bhv_Generate>},
                                          {FLOCKSWARM_C_KeyAttack, MOD_Native<FlockSwarm_bhv_Attack>},
                                          {FLOCKSWARM_C_KeyFly, MOD_Native<FlockSwarm_bhv_Fly>},
                                          {FLOCKSWARM_C_KeyIdleSound, MOD_Native<FlockSwarm_IdleSound>}},
              {0, 0, 0, 0, 0});
    swarm_ = hero_;
    Start(3);
    // The swarm's type-31 modifier.
    copies_ = static_cast<MDF_tdst_ObjectCopies*>(MEM_AllocZeroed(sizeof(MDF_tdst_ObjectCopies)));
    modifier_ = static_cast<MDF_tdst_Modifier*>(MEM_AllocZeroed(sizeof(MDF_tdst_Modifier)));
    static MDF_tdst_Type s_type;
    s_type.ul_Id = MDF_C_Type_Type31;
    modifier_->pst_Type = &s_type;
    modifier_->p_Data = copies_;
    OBJ_EnsureBehaviourParts(swarm_)->pst_Modifiers = modifier_;
    AI_EvalFunc_MDFType31SetCount_C(swarm_, 15);
    SetInt(i_TotalBats, 20);
    SetInt(i_MaxWave, 20);
    SetInt(k_FactoryKey, -1);
    SetFloat(f_Gain, 1.0f);
    SetFloat(f_SeekMaxSpeed, 5.0f);
    SetFloat(f_ArrivalRadius, 2.0f);
    SetFloat(f_SeekMinSpeed, 1.0f);
    SetFloat(f_Agility, 1.0f);
    calls_.Clear();
  }
  void TearDown() override {
    OBJ_EnsureBehaviourParts(swarm_)->pst_Modifiers = nullptr;
    if (copies_->dst_Entry) MEM_Free(copies_->dst_Entry.get());
    MEM_Free(copies_);
    MEM_Free(modifier_);
    if (display_ && World()->ul_NbViews > 0) World()->dst_View[0].pst_DisplayData = nullptr;
    CreatureWorld::TearDown();
    delete display_;
  }
  // View 0 with a perspective camera at the origin looking along -Y.
  void Camera() {
    if (World()->ul_NbViews == 0) WOR_View_Add(World());
    display_ = new GDI_tdst_DisplayData{};
    display_->l_Width = 640;
    display_->l_Height = 480;
    display_->st_ViewSettings = {0, 1.0f, 0.75f, 0};
    CAM_tdst_Camera& c = display_->st_Camera;
    CAM_Init(&c);
    c.f_FieldOfVision = 1.5707964f;
    c.f_FocalX = c.f_FocalY = 320.0f;
    c.f_CenterX = 320.0f;
    c.f_CenterY = 240.0f;
    c.f_ViewportWidth = 640.0f;
    c.f_ViewportHeight = 480.0f;
    WOR_tdst_View* v = &World()->dst_View[0];
    v->pst_DisplayData = display_;
    MATH_SetIdentityMatrix(&v->st_CameraMatrix);
    CAM_SetObjectMatrix(&c, &v->st_CameraMatrix);
    CAM_ComputeViewMatrix(&c);
    CAM_ComputeFrustumPlanes(&c);
  }
  GDI_tdst_DisplayData* display_ = nullptr;
  u8* V() { return instances_[0]->pc_VarsBuffer.get(); }
  i32 Int(u32 at) { return MOD_GetInt(V(), at); }
  float Float(u32 at) { return MOD_GetFloat(V(), at); }
  void SetInt(u32 at, i32 x) { MOD_SetInt(V(), at, x); }
  void SetFloat(u32 at, float x) { MOD_SetFloat(V(), at, x); }
  void SetPos(i32 i, Vec p) { MOD_SetVector(V(), a_Positions + 4 + 12 * static_cast<u32>(i), &p); }
  Vec Pos(i32 i) {
    Vec p;
    MOD_GetVector(V(), a_Positions + 4 + 12 * static_cast<u32>(i), &p);
    return p;
  }
  // n bats alive at the points.
  void Alive(const std::vector<Vec>& at) {
    for (size_t i = 0; i < at.size(); ++i) SetPos(static_cast<i32>(i), at[i]);
    SetInt(i_BatCount, static_cast<i32>(at.size()));
    SetInt(i_Generated, static_cast<i32>(at.size()));
  }
  void Message(i32 id, i32 type, i32 value = 0) {
    AI_tdst_Message m = MOD_NewMessage();
    m.i_Id = id;
    m.i_Type = type;
    m.i_Value = value;
    AI_EvalFunc_MSGSend_C(swarm_, &m);
  }
  int Read() { return RunOnTrack(swarm_, 0, FlockSwarm_ReadMessages); }
  void HeroInt(u32 at, i32 x) { MOD_SetInt(heroObject_->pst_Behaviour->pst_AIInstance->pc_VarsBuffer.get(), at, x); }
  // The hero's sword: a world object at p, its banking along x.
  OBJ_tdst_GameObject* Sword(Vec p, bool swinging) {
    OBJ_tdst_GameObject* w = Object(nullptr);
    AI_EvalFunc_OBJSetPosition_C(w, &p);
    const Vec sight{0.0f, 1.0f, 0.0f}, banking{1.0f, 0.0f, 0.0f};
    AI_EvalFunc_OBJSetSightAndBanking_C(w, &sight, &banking);
    AI_EvalFunc_COLSetZDEActivation_C(w, swinging ? 0x8 : 0, swinging ? 0 : 0xFFFF);
    MOD_SetObjectWord(heroObject_->pst_Behaviour->pst_AIInstance->pc_VarsBuffer.get(), 4536, plat::PtrToWord(w));
    return w;
  }
  void SwarmPhase() {
    SetInt(i_Phase, 2);
    SetFloat(f_PhaseStart, ENG_gf_GameTime);
    SetFloat(f_SwingTime, ENG_gf_GameTime);
    SetFloat(f_AttackStart, ENG_gf_GameTime);
    SetFloat(f_AttackDelay, 2.0f);
    HeroInt(1796, 1);
  }

  OBJ_tdst_GameObject* swarm_ = nullptr;
  MDF_tdst_ObjectCopies* copies_ = nullptr;
  MDF_tdst_Modifier* modifier_ = nullptr;
};

// The kill-all message with 6 alive counts 6 kills and leaves the swarm
// idle; with none alive it does nothing.
TEST_F(FlockSwarm, KillAllCountsEveryBat) {
  Alive(std::vector<Vec>(6, Vec{1.0f, 2.0f, 3.0f}));
  SetInt(i_Killed, 2);
  SetInt(b_Flying, 1);
  SetInt(i_SwarmMode, 0);
  Message(2, FLOCKSWARM_C_KillAllType, FLOCKSWARM_C_KillAllValue);
  Read();
  EXPECT_EQ(Int(i_Killed), 8);
  EXPECT_EQ(Int(i_BatCount), 0);
  EXPECT_EQ(Int(b_Flying), 0);
  EXPECT_EQ(Int(i_SwarmMode), 2);
  Message(2, FLOCKSWARM_C_KillAllType, FLOCKSWARM_C_KillAllValue);
  Read();
  EXPECT_EQ(Int(i_Killed), 8);
}

// A wave start: the wave takes what is left, at most the level's wave and
// never more than 15; with 3 or fewer left, or without the identity flag,
// it does nothing and stops the pass.
TEST_F(FlockSwarm, WaveStart) {
  struct Case {
    i32 total, killed, maxWave;
    bool flag;
    i32 wave;  // -1: refused
  };
  const Case cases[] = {{20, 0, 20, true, 15}, {20, 10, 20, true, 10}, {20, 10, 6, true, 6},
                        {20, 17, 20, true, -1}, {20, 16, 20, true, 4},  {20, 0, 20, false, -1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.total << " " << c.killed << " " << c.maxWave << " " << c.flag);
    const u32 flags = swarm_->ul_IdentityFlags;
    if (c.flag)
      OBJ_ChangeIdentityFlags(swarm_, flags | OBJ_C_IdentityFlag_HasInitialPos, flags);
    else
      OBJ_ChangeIdentityFlags(swarm_, flags & ~OBJ_C_IdentityFlag_HasInitialPos, flags);
    SetInt(i_TotalBats, c.total);
    SetInt(i_Killed, c.killed);
    SetInt(i_MaxWave, c.maxWave);
    SetInt(i_SwarmMode, 2);
    SetInt(i_WaveSize, -7);
    Message(110, 0);
    const int r = Read();
    if (c.wave < 0) {
      EXPECT_EQ(r, static_cast<int>(AI_C_StopPass));
      EXPECT_EQ(Int(i_WaveSize), -7);
      EXPECT_EQ(Int(i_SwarmMode), 2);
    } else {
      EXPECT_EQ(r, MOD_C_Done);
      EXPECT_EQ(Int(i_WaveSize), c.wave);
      EXPECT_EQ(copies_->l_NbEntries, c.wave);
      EXPECT_EQ(Int(i_SwarmMode), 0);
    }
  }
}

// A wave of 15 generated in the volume: 3 a frame, 15 bats, none past the
// arrays; the wait for the hero comes next.
TEST_F(FlockSwarm, GeneratesTheCappedWave) {
  OBJ_tdst_GameObject* area = Loose();
  const Vec at{4.0f, 0.0f, 0.0f};
  AI_EvalFunc_OBJSetPosition_C(area, &at);
  MOD_SetObjectWord(V(), o_Area, plat::PtrToWord(area));
  SetInt(i_GenMode, 1);
  SetInt(i_WaveSize, 15);
  for (i32 frame = 0; frame < 10; ++frame) RunOnTrack(swarm_, 1, FlockSwarm_bhv_Generate);
  EXPECT_EQ(Int(i_Generated), 15);
  EXPECT_EQ(Int(i_BatCount), 15);
  for (i32 i = 0; i < 15; ++i) EXPECT_LE(std::hypot(Pos(i).x - 4.0f, Pos(i).y), 1.0f + 1e-4f) << i;
  i32 added = -1;
  FlockSwarm_AddBat(swarm_, &added, 0);
  EXPECT_EQ(added, 0);
}

// The losses survive a checkpoint: stored on message 7 type 1, read back at
// initialisation, kept inside the swarm's bats.
TEST_F(FlockSwarm, KilledCountSurvivesAFactoryRoundTrip) {
  SetInt(k_FactoryKey, 0x5150);
  SetInt(i_Killed, 9);
  Message(7, 1);
  Read();
  struct Case {
    i32 total, stored, loaded;
  };
  for (const Case& c : {Case{20, 9, 9}, Case{5, 9, 5}, Case{20, -3, 0}}) {
    SCOPED_TRACE(c.stored);
    if (c.stored != 9) {
      MOD_ProcFrame frame(swarm_);
      AI_EvalFunc_FACTFind_C(0x5150);
      AI_EvalFunc_FACTSetInteger_C(c.stored);
    }
    SetInt(i_Killed, 0);
    SetInt(i_TotalBats, c.total);
    FlockSwarm_LoadKilled(swarm_);
    EXPECT_EQ(Int(i_Killed), c.loaded);
  }
}

// Blade cuts in the swarm phase: a bat exactly 0.7 from a blade point is
// not cut, one inside is; at most one per 0.05 s; fewer than 4 alive: the
// swarm leaves.
TEST_F(FlockSwarm, BladeCutsOneBatAtATime) {
  Sword(Vec{0.0f, 0.0f, 0.0f}, true);
  // Blade points at (+-0.3, 0, 0); the first bat's squared distance to
  // (0.3, 0, 0) is 0.49 exactly as the floats count it.
  const Vec edge{0.9000000357627869f, 0.36055511236190796f, 0.0f};
  Alive({edge, Vec{0.3f, 0.69f, 0.0f}, Vec{-0.3f, 0.5f, 0.0f}, Vec{5.0f, 5.0f, 5.0f},
         Vec{6.0f, 5.0f, 5.0f}, Vec{7.0f, 5.0f, 5.0f}});
  SwarmPhase();
  SetFloat(f_LastKill, ENG_gf_GameTime - 1.0f);
  RunOnTrack(swarm_, 3, FlockSwarm_bhv_Attack);
  EXPECT_EQ(Int(i_BatCount), 5);
  EXPECT_EQ(Int(i_Killed), 1);
  EXPECT_EQ(Pos(0).x, edge.x);  // 0.7 away: kept
  EXPECT_EQ(Pos(1).x, -0.3f);
  Tick(0.04f);
  RunOnTrack(swarm_, 3, FlockSwarm_bhv_Attack);
  EXPECT_EQ(Int(i_BatCount), 5);
  Tick(0.01f);
  RunOnTrack(swarm_, 3, FlockSwarm_bhv_Attack);
  EXPECT_EQ(Int(i_BatCount), 4);
  EXPECT_EQ(Int(i_Killed), 2);
  EXPECT_EQ(Int(i_SwarmMode), 0);
  // Three left: the swarm leaves.
  SetPos(3, Vec{0.0f, 0.0f, 0.0f});
  Tick(0.1f);
  EXPECT_EQ(RunOnTrack(swarm_, 3, FlockSwarm_bhv_Attack), static_cast<int>(AI_C_StopPass));
  EXPECT_EQ(Int(i_BatCount), 3);
  EXPECT_EQ(Int(i_SwarmMode), 1);
}

// Bites: 3 s apart while the hero's state is 7-9 or 15, else 2, 1.75 ...;
// damage the bats alive; none in state 1.
TEST_F(FlockSwarm, BitesFollowTheHerosState) {
  Sword(Vec{50.0f, 0.0f, 0.0f}, false);
  struct Case {
    i32 state;
    float first, second;
  };
  for (const Case& c : {Case{8, 2.0f, 3.0f}, Case{15, 2.0f, 3.0f}, Case{3, 2.0f, 1.75f}, Case{1, 0.0f, 0.0f}}) {
    SCOPED_TRACE(c.state);
    Alive({Vec{0.0f, 0.0f, 1.2f}, Vec{3.0f, 0.0f, 0.0f}, Vec{4.0f, 0.0f, 0.0f}, Vec{5.0f, 0.0f, 0.0f}});
    HeroInt(1208, c.state);
    SwarmPhase();
    Box(heroObject_);
    std::vector<float> times;
    const float start = ENG_gf_GameTime;
    for (i32 frame = 0; frame < 600 && times.size() < 2; ++frame) {
      Tick(0.01f);
      RunOnTrack(swarm_, 3, FlockSwarm_bhv_Attack);
      for (const AI_tdst_Message& m : Box(heroObject_)) {
        times.push_back(ENG_gf_GameTime);
        EXPECT_EQ(m.i_Id, 1);
        EXPECT_EQ(m.i_Type, 2117652);
        EXPECT_EQ(m.f_Float1, 4.0f);
        EXPECT_EQ(m.pst_Sender.get(), swarm_);
      }
    }
    if (c.state == 1) {
      EXPECT_TRUE(times.empty());
      continue;
    }
    ASSERT_EQ(times.size(), 2u);
    EXPECT_NEAR(times[0] - start, c.first, 0.011f);
    EXPECT_NEAR(times[1] - times[0], c.second, 0.011f);
  }
}

// The hero comes near: the bats get variants 1, 2 and 3 in thirds, the
// scatter phase and the flight start; the flight moves every bat inside the
// speed limits, marks the hero and carries the swarm object with bat 0.
TEST_F(FlockSwarm, FlightStartsWhenTheHeroComesNear) {
  std::vector<Vec> at;
  for (i32 i = 0; i < 7; ++i) at.push_back(Vec{3.0f + static_cast<float>(i), 5.0f, 1.0f});
  Alive(at);
  SetFloat(f_TriggerRadius, 4.0f);
  const Vec home{30.0f, 0.0f, 0.0f};
  const u32 flags = swarm_->ul_IdentityFlags;
  OBJ_ChangeIdentityFlags(swarm_, flags | OBJ_C_IdentityFlag_HasInitialPos, flags);
  AI_EvalFunc_OBJSetPosition_C(swarm_, &home);
  OBJ_SetInitialPosition(swarm_, &home);
  RunOnTrack(swarm_, 1, FlockSwarm_bhv_WaitForHero);
  EXPECT_EQ(Int(b_Flying), 0);
  // The trigger radius is compared with the squared distance: a home 4.33
  // (squared) from the hero is out of reach.
  Vec hero;
  AI_EvalFunc_OBJGetPosition_C(heroObject_, &hero);
  const Vec justOut{hero.x + 1.2f, hero.y - 1.5f, hero.z + 0.8f};
  OBJ_SetInitialPosition(swarm_, &justOut);
  RunOnTrack(swarm_, 1, FlockSwarm_bhv_WaitForHero);
  EXPECT_EQ(Int(b_Flying), 0);
  const Vec nearHome{1.0f, 0.0f, 0.0f};
  OBJ_SetInitialPosition(swarm_, &nearHome);
  RunOnTrack(swarm_, 1, FlockSwarm_bhv_WaitForHero);
  EXPECT_EQ(Int(b_Flying), 1);
  EXPECT_EQ(Int(i_Phase) & 0x1, 1);
  EXPECT_EQ(Float(f_NeighbourRadiusSq), 9.0f);
  // 7 bats, a third is 2: variants change after every third bat.
  const i32 variants[] = {1, 1, 1, 2, 2, 2, 3};
  for (i32 i = 0; i < 7; ++i) EXPECT_EQ(AI_EvalFunc_MDFType31GetEntryA_C(swarm_, i), variants[i]) << i;
  SetInt(i_SwarmMode, 0);
  HeroInt(388, 0);
  for (i32 frame = 0; frame < 3; ++frame) {
    Tick();
    RunOnTrack(swarm_, 2, FlockSwarm_bhv_Fly);
  }
  EXPECT_EQ(MOD_GetInt(heroObject_->pst_Behaviour->pst_AIInstance->pc_VarsBuffer.get(), 388), 1);
  for (i32 i = 0; i < 7; ++i) {
    Vec v;
    MOD_GetVector(V(), a_Velocities + 4 + 12 * static_cast<u32>(i), &v);
    const float speed = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    EXPECT_GE(speed, 3.0f - 1e-4f) << i;
    EXPECT_LE(speed, 10.0f + 1e-4f) << i;
    EXPECT_NE(Pos(i).x, at[static_cast<size_t>(i)].x) << i;
  }
  Vec p0;
  AI_EvalFunc_OBJGetPosition_C(swarm_, &p0);
  EXPECT_EQ(p0.x, Pos(0).x);
  EXPECT_EQ(p0.y, Pos(0).y);
}

// A leaving swarm loses the bats behind the camera without counting them
// as kills, and falls idle when none is left.
TEST_F(FlockSwarm, LeavingBatsBehindTheCameraAreNoKills) {
  Camera();
  for (bool perspective : {true, false}) {
    SCOPED_TRACE(perspective);
    if (!perspective) display_->st_Camera.ul_Flags &= ~CAM_Cul_Flags_Perspective;
    Alive({Vec{0.0f, 10.0f, 0.0f}, Vec{1.0f, -10.0f, 0.0f}, Vec{2.0f, 12.0f, 0.0f}, Vec{3.0f, -12.0f, 0.0f}});
    for (i32 i = 0; i < 4; ++i) {
      const Vec v{0.0f, 0.0f, 1.0f};
      MOD_SetVector(V(), a_Velocities + 4 + 12 * static_cast<u32>(i), &v);
    }
    SetInt(i_Killed, 0);
    SetInt(i_UpdateIndex, 0);
    SetInt(i_SwarmMode, 1);
    SetInt(b_Flying, 1);
    SetFloat(f_MinSpeed, 0.0f);
    SetFloat(f_MaxSpeed, 0.01f);
    Tick();
    EXPECT_EQ(RunOnTrack(swarm_, 2, FlockSwarm_bhv_Fly), MOD_C_Done);
    EXPECT_EQ(Int(i_BatCount), 2);
    EXPECT_EQ(Int(i_Killed), 0);
    EXPECT_LT(Pos(0).y, 0.0f);
    EXPECT_LT(Pos(1).y, 0.0f);
    for (i32 i = 0; i < 2; ++i) SetPos(i, Vec{0.0f, 5.0f, 0.0f});
    Tick();
    EXPECT_EQ(RunOnTrack(swarm_, 2, FlockSwarm_bhv_Fly), static_cast<int>(AI_C_StopPass));
    EXPECT_EQ(Int(i_BatCount), 0);
    EXPECT_EQ(Int(i_Killed), 0);
    EXPECT_EQ(Int(i_SwarmMode), 2);
    EXPECT_EQ(Int(b_Flying), 0);
  }
}

// Seek: on the target a null velocity; far off the seek speed limit; near
// the arrival cap.
TEST_F(FlockSwarm, Seek) {
  SetPos(0, Vec{0.0f, 0.0f, 0.0f});
  struct Case {
    float distance, speed, expected;
  };
  for (const Case& c : {Case{0.0f, 3.0f, 0.0f}, Case{10.0f, 8.0f, 5.0f}, Case{10.0f, 0.1f, 1.0f},
                        Case{1.0f, 4.0f, 2.5f}}) {
    SCOPED_TRACE(c.distance);
    const Vec target{c.distance, 0.0f, 0.0f}, velocity{c.speed, 0.0f, 0.0f};
    Vec out{9.0f, 9.0f, 9.0f};
    FlockSwarm_Seek(swarm_, &out, &target, &velocity, 0);
    EXPECT_NEAR(std::sqrt(out.x * out.x + out.y * out.y + out.z * out.z), c.expected, 1e-5f);
  }
}

}  // namespace

}  // namespace flock_swarm_test
