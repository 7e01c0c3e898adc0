// The bat flock manager with real bats of the bat model: generation under a
// ceiling and in the volume, the start and stop messages, the wake-up, the
// scatter and regroup phases, the bites while the bats crowd the hero and
// the release of a thinned flock; and the member procedures the bats call.
#include <cmath>

#include "ai/library/ai_col.h"
#include "ai/library/ai_time.h"
#include "models/enemies/bat_world.h"

namespace flock_manager_test {

namespace {

using namespace battest;
using namespace FlockManagerVar;

class FlockManager : public BatWorld {
 protected:
  void SetUp() override {
    BatWorld::SetUp();
    // The bats' frame runs on track 0, as their copies' does.
    batTracks_[0] = BAT_C_KeyMain;
    Build(4);
    template_ = bats_.back();
    LOA_AddAddress(BIG_KeyToPos(kTemplateKey), template_);
    WOR_gi_LoadCounter = FreshLoadCounter();
    area_ = Loose();
    area_->pst_BV->st_Min = Vec{-2.0f, -2.0f, -2.0f};
    area_->pst_BV->st_Max = Vec{2.0f, 2.0f, 2.0f};
    Place(area_, Vec{20.0f, 0.0f, 0.0f});
    SetObj(manager_, o_Area, area_);
    SetInt(manager_, i_Leader, -1);
  }
  void Size(i32 n) { SetInt(manager_, i_FlockSize, n); }
  // The bats of the list, in order.
  std::vector<OBJ_tdst_GameObject*> Listed() {
    std::vector<OBJ_tdst_GameObject*> out;
    for (i32 i = 0; i < Int(manager_, i_BatCount) && i < FLOCKMANAGER_C_MaxBats; ++i)
      out.push_back(Obj(manager_, a_Bats + 4 + 4 * static_cast<u32>(i)));
    return out;
  }
  void List(const std::vector<OBJ_tdst_GameObject*>& bats) {
    for (i32 i = 0; i < FLOCKMANAGER_C_MaxBats; ++i)
      SetObj(manager_, a_Bats + 4 + 4 * static_cast<u32>(i),
             i < static_cast<i32>(bats.size()) ? bats[static_cast<size_t>(i)] : nullptr);
    SetInt(manager_, i_BatCount, static_cast<i32>(bats.size()));
    SetInt(manager_, i_Generated, static_cast<i32>(bats.size()));
  }
  int Generate() { return RunOnTrack(manager_, 2, FlockManager_bhv_Generate); }
  int Flock(float dt = 0.02f) {
    Tick(dt);
    return RunOnTrack(manager_, 2, FlockManager_bhv_Flock);
  }
  void Ceiling() { modtest::HeroWorld::Box(Vec{0.0f, -10.0f, 5.0f}, Vec{40.0f, 10.0f, 6.0f}); }
  // The orders waiting at the object (id 2, type 550): their values.
  std::vector<i32> Orders(OBJ_tdst_GameObject* o) {
    std::vector<i32> out;
    for (const AI_tdst_Message& m : Box(o))
      if (m.i_Id == 2 && m.i_Type == 550) out.push_back(m.i_Value);
    return out;
  }
  OBJ_tdst_GameObject* template_ = nullptr;
  OBJ_tdst_GameObject* area_ = nullptr;
};

constexpr char kNoCeiling[] =
    "FlockManager : No ceiling found when generating bats. Check if Sphere BV is within walls.";

// Under a ceiling: three bats a frame, each a copy of the template hanging
// at the ceiling above the area, given the join order; then the wait for
// the hero. The first bat leads when the level asks for a leader.
TEST_F(FlockManager, GeneratesUnderTheCeiling) {
  Ceiling();
  Size(5);
  SetInt(manager_, b_UseLeader, 1);
  Generate();
  EXPECT_EQ(Int(manager_, i_Generated), 3);
  Generate();
  EXPECT_EQ(Int(manager_, i_Generated), 5);
  EXPECT_EQ(Reports(kNoCeiling), 0u);
  Generate();
  EXPECT_TRUE(Runs(manager_, 2, FLOCKMANAGER_C_KeyWaitForHero));
  const std::vector<OBJ_tdst_GameObject*> made = Listed();
  ASSERT_EQ(made.size(), 5u);
  EXPECT_EQ(Int(manager_, i_Leader), 0);
  for (OBJ_tdst_GameObject* b : made) {
    ASSERT_NE(b, nullptr);
    EXPECT_NE(b, template_);
    const Vec p = At(b);
    EXPECT_FLOAT_EQ(p.z, 5.0f);
    EXPECT_LE(std::hypot(p.x - 20.0f, p.y), 2.0f + 1e-4f);
    EXPECT_EQ(Orders(b), std::vector<i32>{4});
  }
}

// No ceiling: every bat is reported and skipped, and the count still
// advances; the volume mode never casts a ray and orders network flight.
TEST_F(FlockManager, MissingCeilingAndVolumeMode) {
  Size(5);
  Generate();
  EXPECT_EQ(Reports(kNoCeiling), 3u);
  EXPECT_EQ(Int(manager_, i_Generated), 3);
  EXPECT_EQ(Int(manager_, i_BatCount), 0);
  calls_.Clear();
  SetInt(manager_, i_Generated, 0);
  SetInt(manager_, i_GenMode, 1);
  Generate();
  Generate();
  EXPECT_EQ(Reports(kNoCeiling), 0u);
  const std::vector<OBJ_tdst_GameObject*> made = Listed();
  ASSERT_EQ(made.size(), 5u);
  for (OBJ_tdst_GameObject* b : made) {
    const Vec p = At(b);
    EXPECT_FLOAT_EQ(p.z, 0.0f);
    EXPECT_LE(std::hypot(p.x - 20.0f, p.y), 1.0f + 1e-4f);
    EXPECT_EQ(Orders(b), std::vector<i32>{3});
  }
}

// Sizes from the level's data count inside 0..25.
TEST_F(FlockManager, FlockSizeOutsideItsBoundsCountsAsTheNearerBound) {
  Ceiling();
  struct Case {
    i32 size, generated;
  };
  for (const Case& c : {Case{-4, 0}, Case{0, 0}, Case{2, 2}, Case{40, 3}}) {
    SCOPED_TRACE(c.size);
    SetInt(manager_, i_Generated, 0);
    Size(c.size);
    i32 made = -1;
    FlockManager_GenerateInVolume(manager_, &made, 3);
    EXPECT_EQ(made, c.generated);
  }
  // 25 at most: a full list takes no more.
  std::vector<OBJ_tdst_GameObject*> many(25, template_);
  List(many);
  i32 added = -1;
  FlockManager_AddBat(manager_, &added, bats_[0], 1);
  EXPECT_EQ(added, 0);
}

// Start and stop: 110 starts generation once; 111 releases every bat (the
// kill float in volume mode) and stops the track.
TEST_F(FlockManager, StartAndStopMessages) {
  RunOnTrack(manager_, 0, FlockManager_Init);
  Send(manager_, 110, 0);
  RunOnTrack(manager_, 0, FlockManager_ReadMessages);
  EXPECT_EQ(Int(manager_, b_Dispersed), 0);
  EXPECT_TRUE(Runs(manager_, 2, FLOCKMANAGER_C_KeyGenerate));
  List({bats_[0], bats_[1]});
  SetInt(manager_, i_GenMode, 1);
  Send(manager_, 111, 0);
  RunOnTrack(manager_, 0, FlockManager_ReadMessages);
  EXPECT_EQ(Int(manager_, b_Dispersed), 1);
  EXPECT_EQ(Track(manager_, 2), nullptr);
  EXPECT_EQ(Int(manager_, i_BatCount), 0);
  EXPECT_EQ(Int(manager_, i_Generated), 0);
  EXPECT_EQ(Int(manager_, i_Leader), -1);
  for (OBJ_tdst_GameObject* b : {bats_[0], bats_[1]}) {
    const std::vector<AI_tdst_Message> got = Box(b);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].i_Value, 5);
    EXPECT_EQ(got[0].f_Float1, 1.0f);
    EXPECT_EQ(got[0].pst_Sender.get(), manager_);
  }
}

// A flock of 8 is released when fewer than 2 bats remain.
TEST_F(FlockManager, ThinnedFlockIsReleased) {
  Size(8);
  struct Case {
    i32 bats;
    bool released;
  };
  for (const Case& c : {Case{2, false}, Case{1, true}}) {
    SCOPED_TRACE(c.bats);
    std::vector<OBJ_tdst_GameObject*> l(bats_.begin(), bats_.begin() + c.bats);
    List(l);
    SetInt(manager_, b_Dispersed, 0);
    SetTrack(manager_, 2, FLOCKMANAGER_C_KeyFlock);
    Flock();
    EXPECT_EQ(Int(manager_, b_Dispersed), c.released ? 1 : 0);
    EXPECT_EQ(Int(manager_, i_BatCount), c.released ? 0 : c.bats);
    Box(bats_[0]);
  }
}

// The wait for the hero wakes the flock in scatter; 5 s later it regroups.
TEST_F(FlockManager, WakesScattersAndRegroups) {
  SetFloat(manager_, f_TriggerRadius, 100.0f);
  List({bats_[0]});
  Place(manager_, Vec{20.0f, 0.0f, 0.0f});
  RunOnTrack(manager_, 2, FlockManager_bhv_WaitForHero);
  EXPECT_FALSE(Runs(manager_, 2, FLOCKMANAGER_C_KeyFlock));
  Place(manager_, Vec{9.0f, 0.0f, 0.0f});
  RunOnTrack(manager_, 2, FlockManager_bhv_WaitForHero);
  EXPECT_TRUE(Runs(manager_, 2, FLOCKMANAGER_C_KeyFlock));
  EXPECT_EQ(Int(manager_, i_FlockMode), 1);
  Size(1);
  const float start = ENG_gf_GameTime;
  while (Int(manager_, i_FlockMode) == 1 && ENG_gf_GameTime - start < 10.0f) Flock();
  EXPECT_GE(ENG_gf_GameTime - start, 5.0f);
  EXPECT_LT(ENG_gf_GameTime - start, 5.03f);
  EXPECT_EQ(Int(manager_, i_FlockMode), 2);
  EXPECT_EQ(Float(manager_, f_AttackDelay), 2.0f);
  // A weapon swing of the hero scatters the flock again.
  OBJ_tdst_GameObject* weapon = Object(nullptr);
  MOD_SetObjectWord(VarsOf(heroObject_), 4536, plat::PtrToWord(weapon));
  AI_EvalFunc_COLSetZDEActivation_C(weapon, 0, 0xFFFF);
  Flock();
  EXPECT_EQ(Int(manager_, i_FlockMode), 2);
  AI_EvalFunc_COLSetZDEActivation_C(weapon, 0x8, 0);
  Flock();
  EXPECT_EQ(Int(manager_, i_FlockMode), 1);
}

// Crowding bats bite: 2.0, 1.75, 1.5, 1.25, 1.2, 1.2 s apart, damage 0.5 x
// the close bats, the sender a listed bat other than the last; the first
// close bat already crowds the hero; no crowd, no bite.
TEST_F(FlockManager, BitesWhileTheFlockCrowdsTheHero) {
  Size(3);
  List({bats_[0], bats_[1], bats_[2]});
  Place(bats_[0], Vec{0.0f, 0.0f, 1.5f});
  Place(bats_[1], Vec{8.0f, 0.0f, 1.0f});
  Place(bats_[2], Vec{0.0f, 0.5f, 1.0f});
  SetInt(manager_, i_FlockMode, 2);
  SetFloat(manager_, f_AttackDelay, 2.0f);
  SetFloat(manager_, f_AttackStart, ENG_gf_GameTime);
  std::vector<float> times;
  const float start = ENG_gf_GameTime;
  for (i32 frame = 0; frame < 1200 && times.size() < 6; ++frame) {
    Flock(0.01f);
    for (const AI_tdst_Message& m : Box(heroObject_)) {
      times.push_back(ENG_gf_GameTime);
      EXPECT_EQ(m.i_Id, 1);
      EXPECT_EQ(m.i_Type, 2117652);
      EXPECT_EQ(m.f_Float1, 1.0f);
      EXPECT_TRUE(m.pst_Sender.get() == bats_[0] || m.pst_Sender.get() == bats_[1]);
    }
  }
  ASSERT_EQ(times.size(), 6u);
  const float gaps[] = {2.0f, 1.75f, 1.5f, 1.25f, 1.2f, 1.2f};
  float last = start;
  for (size_t i = 0; i < 6; ++i) {
    EXPECT_NEAR(times[i] - last, gaps[i], 0.011f) << i;
    last = times[i];
  }
  // Only the far bat left close to nobody: the wait starts again, no bite.
  List({bats_[1]});
  for (i32 frame = 0; frame < 300; ++frame) Flock(0.01f);
  EXPECT_TRUE(Box(heroObject_).empty());
  EXPECT_EQ(Float(manager_, f_AttackDelay), 2.0f);
}

// Across the seam, in the real AI pass: the start message raises copies of
// the template under the ceiling; each copy reads the join order in its own
// frame, takes the manager as its own and waits in its start; the manager
// then waits for the hero.
TEST_F(FlockManager, RaisedBatsJoinThroughTheirOwnMessageLoop) {
  Ceiling();
  Size(3);
  SetInt(manager_, b_Dispersed, 1);
  SetTrack(manager_, 0, FLOCKMANAGER_C_KeyReadMessages);
  Send(manager_, 110, 0);
  for (i32 frame = 0; frame < 4; ++frame) {
    Tick();
    Step();
  }
  EXPECT_TRUE(Runs(manager_, 2, FLOCKMANAGER_C_KeyWaitForHero));
  const std::vector<OBJ_tdst_GameObject*> made = Listed();
  ASSERT_EQ(made.size(), 3u);
  for (OBJ_tdst_GameObject* b : made) {
    EXPECT_NE(b, template_);
    EXPECT_EQ(Obj(b, BatVar::o_FlockManager), manager_);
    EXPECT_TRUE(Runs(b, 2, BAT_C_KeyStart));
    EXPECT_NE(static_cast<u32>(Int(b, BatVar::i_Flags)) & 0x80000000u, 0u);
    EXPECT_FLOAT_EQ(At(b).z, 5.0f);
  }
  // The stop message sends them the recall; waiting in their start, they
  // vanish at once in their next frame.
  Send(manager_, 111, 0);
  Tick();
  Step();
  Tick();
  Step();
  for (OBJ_tdst_GameObject* b : made) EXPECT_EQ(Int(b, BatVar::i_State), 6);
  EXPECT_EQ(Int(manager_, i_BatCount), 0);
}

// The members' procedures: the leader, the separation from the listed
// others within the radius, and the removal that closes the gap.
TEST_F(FlockManager, MemberProcedures) {
  List({bats_[0], bats_[1], bats_[2]});
  OBJ_tdst_GameObject* leader = template_;
  FlockManager_fn_GetLeader(manager_, &leader);
  EXPECT_EQ(leader, nullptr);
  SetInt(manager_, i_Leader, 1);
  FlockManager_fn_GetLeader(manager_, &leader);
  EXPECT_EQ(leader, bats_[1]);
  Place(bats_[0], Vec{0.0f, 0.0f, 0.0f});
  Place(bats_[1], Vec{0.5f, 0.0f, 0.0f});
  Place(bats_[2], Vec{0.0f, 2.0f, 0.0f});
  Vec s{9.0f, 9.0f, 9.0f};
  FlockManager_fn_GetSeparation(manager_, &s, bats_[0], 1.0f);
  EXPECT_FLOAT_EQ(s.x, -0.5f);
  EXPECT_FLOAT_EQ(s.y, 0.0f);
  FlockManager_fn_GetSeparation(manager_, &s, bats_[0], 9.0f);
  EXPECT_FLOAT_EQ(s.y, -2.0f);
  FlockManager_fn_GetSeparation(manager_, &s, template_, 9.0f);
  EXPECT_EQ(s.x, 0.0f);
  float out = -1.0f;
  FlockManager_fn_RemoveMember(manager_, &out, bats_[0]);
  EXPECT_EQ(out, 0.0f);
  EXPECT_EQ(Listed(), (std::vector<OBJ_tdst_GameObject*>{bats_[1], bats_[2]}));
  EXPECT_EQ(Obj(manager_, a_Bats + 12), nullptr);
  EXPECT_EQ(Int(manager_, i_Generated), 2);
  EXPECT_EQ(Int(manager_, i_Leader), 1);
  FlockManager_fn_RemoveMember(manager_, &out, template_);
  EXPECT_EQ(Int(manager_, i_BatCount), 2);
}

}  // namespace

}  // namespace flock_manager_test
