// The ballistic spray: copies made once, placed along the spray's X axis in
// batches of five with the flight clock started by the last, their curves
// under the scaled gravity, the pauses and cycle counts, the sounds, the
// copies destroyed with the spray, and data that would give a copy no
// finite position.
#include <cmath>
#include <limits>
#include <set>
#include <string>
#include <vector>

#include "ai/interp/ai.h"
#include "ai/library/ai_time.h"
#include "models/mechanisms/io_world.h"
#include "models/mechanisms/io_ballistic_spray/io_ballistic_spray.h"

extern float ENG_gf_GameTime;
extern float ENG_gf_FrameTime;

namespace io_ballistic_spray_test {

namespace {

using iotest::F;
using iotest::Strings;
using iotest::U;
using iotest::W;

constexpr float kInf = std::numeric_limits<float>::infinity();
constexpr float kNan = std::numeric_limits<float>::quiet_NaN();

class Spray : public iotest::IoWorld {
 protected:
  void SetUp() override {
    IoWorld::SetUp();
    // One world, the global one, as in a level.
    savedContainer_ = WOR_gpst_ContainerWorld;
    WOR_gpst_ContainerWorld = World();
    savedTime_ = ENG_gf_GameTime;
    savedFrame_ = ENG_gf_FrameTime;
    ENG_gf_GameTime = 10.0f;
    ENG_gf_FrameTime = 0.1f;
  }
  void TearDown() override {
    ENG_gf_GameTime = savedTime_;
    ENG_gf_FrameTime = savedFrame_;
    WOR_gpst_ContainerWorld = savedContainer_;
    IoWorld::TearDown();
  }

  // The spray at (1, 2, 3) looking along -Y (its X axis is +X), with a
  // template at (50, 50, 50); Init runs in the first frame on track 2.
  // Defaults: ranges of one value each, no gravity, one cycle.
  void LoadSpray(std::map<std::string, std::vector<u32>> initial) {
    const std::pair<const char*, u32> defaults[] = {
        {"mf_WidthMin", F(4.0f)},  {"mf_WidthMax", F(4.0f)},    {"mf_SpeedMin", F(2.0f)},
        {"mf_SpeedMax", F(2.0f)},  {"mf_FlightTime", F(1.0f)},  {"mi_CyclesMin", U(1)},
        {"mi_CyclesMax", U(1)},    {"mf_WaitMin", F(0.5f)},     {"mf_WaitMax", F(0.5f)}};
    for (const auto& [name, word] : defaults) initial.try_emplace(name, std::vector<u32>{word});
    LoadIo(IOSPRAY_gst_Model, initial,
           {{IOSPRAY_C_InitKey, MOD_Native<IO_BallisticSpray_fn_Init>},
            {IOSPRAY_C_OnRemoveKey, MOD_Native<IO_BallisticSpray_fn_OnRemove>},
            {IOSPRAY_C_RunKey, MOD_Native<IO_BallisticSpray_fn_Run>},
            {IOSPRAY_C_CreateCopiesKey, MOD_Native<IO_BallisticSpray_fn_CreateCopies>}},
           {0, 0, IOSPRAY_C_InitKey, 0, 0});
    spray_ = hero_;
    Unmark(spray_);
    const MATH_tdst_Vector at{1.0f, 2.0f, 3.0f};
    AI_EvalFunc_OBJSetPosition_C(spray_, &at);
    Look({0.0f, -1.0f, 0.0f});
    template_ = Template({50.0f, 50.0f, 50.0f});
    V()->mo_Template.Set(template_);
    calls_.Clear();
  }
  // A plain object of the world: what the copies are made of.
  OBJ_tdst_GameObject* Template(MATH_tdst_Vector at) {
    OBJ_tdst_GameObject* o = OBJ_GameObject_Create(OBJ_C_IdentityFlag_BaseObject | OBJ_C_IdentityFlag_ExtendedObject);
    WOR_AddObject(World(), o, 0);
    o->pst_World = World();
    o->ul_StatusFlags |= modtest::kActiveInWorld;
    AI_EvalFunc_OBJSetPosition_C(o, &at);
    return o;
  }
  void Look(MATH_tdst_Vector sight, MATH_tdst_Vector up = {0.0f, 0.0f, 1.0f}) {
    AI_EvalFunc_OBJSetSightAndBanking_C(spray_, &sight, &up);
  }
  // One frame of dt seconds of game time.
  void Frame(float dt = 0.1f) {
    ENG_gf_FrameTime = dt;
    ENG_gf_GameTime += dt;
    Step();
  }
  // Init, then the copies made.
  void Start() {
    Frame();
    Frame();
  }
  IOSPRAY_tdst_Vars* V() { return IO_BallisticSpray_Vars(Instance()); }
  AI_tdst_Function* Track2() { return Instance()->apst_Tracks[IOSPRAY_C_Track].get(); }
  OBJ_tdst_GameObject* Copy(i32 i) { return V()->ao_Copies[i].Get(); }
  static MATH_tdst_Vector Where(OBJ_tdst_GameObject* o) {
    MATH_tdst_Vector p;
    AI_EvalFunc_OBJGetPosition_C(o, &p);
    return p;
  }
  static MATH_tdst_Vector Sight(OBJ_tdst_GameObject* o) {
    MATH_tdst_Vector s;
    AI_EvalFunc_OBJGetSight_C(o, &s);
    return s;
  }
  static void ExpectNear(const MATH_tdst_Vector& a, const MATH_tdst_Vector& b, float tolerance = 1e-4f) {
    EXPECT_NEAR(a.x, b.x, tolerance);
    EXPECT_NEAR(a.y, b.y, tolerance);
    EXPECT_NEAR(a.z, b.z, tolerance);
  }
  static bool Finite(const MATH_tdst_Vector& p) {
    return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z);
  }

  float savedTime_ = 0.0f, savedFrame_ = 0.0f;
  WOR_tdst_World* savedContainer_ = nullptr;
  OBJ_tdst_GameObject* spray_ = nullptr;
  OBJ_tdst_GameObject* template_ = nullptr;
};

// Set-up: minima below 0 are raised to 0 and maxima below their minima to
// them; the cycle limit is drawn, or -1 when endless; without copies a
// report goes out. The copies come next, on track 2.
TEST_F(Spray, InitClampsRangesAndDrawsTheCycleLimit) {
  LoadSpray({{"mf_WidthMin", {F(-2.0f)}},
             {"mf_WidthMax", {F(-5.0f)}},
             {"mf_SpeedMin", {F(3.0f)}},
             {"mf_SpeedMax", {F(1.0f)}},
             {"mf_YawMin", {F(-10.0f)}},
             {"mf_YawMax", {F(20.0f)}},
             {"mf_PitchMin", {F(-1.0f)}},
             {"mf_PitchMax", {F(-3.0f)}},
             {"mf_WaitMin", {F(-1.0f)}},
             {"mf_WaitMax", {F(2.0f)}},
             {"mi_CyclesMin", {U(-4)}},
             {"mi_CyclesMax", {U(-6)}},
             {"mi_Count", {U(2)}},
             {"mi_Cycles", {U(9)}},
             {"mi_Next", {U(7)}}});
  Frame();
  const IOSPRAY_tdst_Vars* v = V();
  EXPECT_EQ(v->mf_WidthMin, 0.0f);
  EXPECT_EQ(v->mf_WidthMax, 0.0f);
  EXPECT_EQ(v->mf_SpeedMin, 3.0f);
  EXPECT_EQ(v->mf_SpeedMax, 3.0f);
  EXPECT_EQ(v->mf_YawMin, 0.0f);
  EXPECT_EQ(v->mf_YawMax, 20.0f);
  EXPECT_EQ(v->mf_PitchMin, 0.0f);
  EXPECT_EQ(v->mf_PitchMax, 0.0f);
  EXPECT_EQ(v->mf_WaitMin, 0.0f);
  EXPECT_EQ(v->mf_WaitMax, 2.0f);
  EXPECT_EQ(v->mi_CyclesMin, 0);
  EXPECT_EQ(v->mi_CyclesMax, 0);
  EXPECT_EQ(v->mi_CycleLimit, 0);
  EXPECT_EQ(v->mi_Cycles, 0);
  EXPECT_EQ(v->mi_Next, 0);
  EXPECT_EQ(v->mi_Launching, 1);
  EXPECT_EQ(v->mi_Flying, 1);
  EXPECT_EQ(Track2(), Function(IOSPRAY_C_CreateCopiesKey));
  EXPECT_TRUE(calls_.Named("AIC_ReportError").empty());

  for (i32 endless : {0, 1}) {
    SCOPED_TRACE(endless);
    LoadSpray({{"mi_CyclesMin", {U(3)}}, {"mi_CyclesMax", {U(3)}}, {"mi_Endless", {U(endless)}}, {"mi_Count", {U(0)}}});
    Frame();
    EXPECT_EQ(V()->mi_CycleLimit, endless ? -1 : 3);
    EXPECT_EQ(calls_.Named("AIC_ReportError"),
              Strings{"AIC_ReportError IO_BallisticSpray : no copy to throw " + W(spray_)});
  }
}

// The copies are made once at the template's position, after the template
// has taken the spray's sight, and moved to the global world; the table
// past them is cleared. More than 50 are cut to 50 with a report.
TEST_F(Spray, CopiesAreMadeOnceAndAtMostFifty) {
  struct Case {
    i32 count, made;
    bool report;
  } cases[] = {{3, 3, false}, {50, 50, false}, {60, 50, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.count);
    LoadSpray({{"mi_Count", {U(c.count)}}});
    Look({1.0f, 0.0f, 0.0f});
    // A word left in the table by the data is cleared.
    MOD_SetObjectWord(Buf(), 1704 + 4 * 49, plat::PtrToWord(Thing()));
    Start();
    EXPECT_EQ(V()->mi_Count, c.made);
    EXPECT_EQ(calls_.Named("AIC_ReportError").size(), c.report ? 1u : 0u);
    ExpectNear(Sight(template_), {1.0f, 0.0f, 0.0f});
    std::set<OBJ_tdst_GameObject*> copies;
    for (i32 i = 0; i < IOSPRAY_C_MaxCopies; ++i) {
      OBJ_tdst_GameObject* o = Copy(i);
      EXPECT_EQ(o != nullptr, i < c.made) << i;
      if (!o) continue;
      copies.insert(o);
      EXPECT_NE(o, template_);
      EXPECT_EQ(o->pst_World.get(), World());
      ExpectNear(Where(o), {50.0f, 50.0f, 50.0f});
    }
    EXPECT_EQ(copies.size(), static_cast<size_t>(c.made));
    EXPECT_EQ(Track2(), Function(IOSPRAY_C_RunKey));
  }
}

// Eleven copies are placed in three runs (5, 5, 1), spread evenly over the
// width along the spray's X axis, centred on it; the flight clock and the
// launch sound come with the last run.
TEST_F(Spray, ElevenCopiesArePlacedInRunsOfFiveFiveOne) {
  StartSound();
  LoadSpray({{"mi_Count", {U(11)}},
             {"mf_WidthMin", {F(10.0f)}},
             {"mf_WidthMax", {F(10.0f)}},
             {"mi_SoundLaunch", {U(smalltest::kSoundA)}},
             {"mf_FlightTime", {F(5.0f)}}});
  Start();
  const float before = V()->mf_LaunchTime;
  const struct {
    i32 next, launching;
  } runs[] = {{5, 1}, {10, 1}, {11, 0}};
  i32 placed = 0;
  for (const auto& run : runs) {
    SCOPED_TRACE(run.next);
    Frame();
    EXPECT_EQ(V()->mi_Next, run.next);
    EXPECT_EQ(V()->mi_Launching, run.launching);
    for (i32 i = 0; i < 11; ++i) {
      const MATH_tdst_Vector want =
          i < run.next ? MATH_tdst_Vector{1.0f - 5.0f + static_cast<float>(i), 2.0f, 3.0f}
                       : MATH_tdst_Vector{50.0f, 50.0f, 50.0f};
      ExpectNear(Where(Copy(i)), want);
      if (i < run.next) ExpectNear(V()->av_Start[i], want);
    }
    if (run.launching) {
      EXPECT_EQ(V()->mf_LaunchTime, before);
      EXPECT_TRUE(Played().empty());
    }
    placed = run.next;
  }
  EXPECT_EQ(placed, 11);
  EXPECT_EQ(V()->mf_LaunchTime, AI_EvalFunc_TIMEGet_C());
  EXPECT_EQ(V()->mi_Flying, 1);
  EXPECT_EQ(Played(), Strings{"1/2"});
  EXPECT_EQ(calls_.Named("IO_BallisticSpray_LaunchBatch").size(), 3u);
}

// Ten copies: the second run takes the last five, and a third, empty run
// starts the clock.
TEST_F(Spray, AFullLastRunIsFollowedByAnEmptyOne) {
  LoadSpray({{"mi_Count", {U(10)}}});
  Start();
  Frame();
  Frame();
  EXPECT_EQ(V()->mi_Next, 10);
  EXPECT_EQ(V()->mi_Launching, 1);
  Frame();
  EXPECT_EQ(V()->mi_Next, 10);
  EXPECT_EQ(V()->mi_Launching, 0);
  EXPECT_EQ(V()->mf_LaunchTime, AI_EvalFunc_TIMEGet_C());
}

// A single copy has no spacing to divide the width by: it sits at the
// spray's position, the row's centre.
TEST_F(Spray, ASingleCopySitsAtTheCentre) {
  LoadSpray({{"mi_Count", {U(1)}}, {"mf_WidthMin", {F(6.0f)}}, {"mf_WidthMax", {F(6.0f)}}});
  Start();
  Frame();
  ExpectNear(Where(Copy(0)), {1.0f, 2.0f, 3.0f});
  EXPECT_TRUE(Finite(V()->av_Start[0]));
  EXPECT_EQ(V()->mi_Launching, 0);
}

// The row follows the spray's X axis in the world: turned a quarter about
// Z, it runs along Y.
TEST_F(Spray, TheRowFollowsTheSpraysXAxis) {
  LoadSpray({{"mi_Count", {U(3)}}});
  Look({1.0f, 0.0f, 0.0f});  // X axis now (0, 1, 0)
  Start();
  Frame();
  for (i32 i = 0; i < 3; ++i) ExpectNear(Where(Copy(i)), {1.0f, 2.0f - 2.0f + 2.0f * static_cast<float>(i), 3.0f});
}

// A copy launched with pitch 0 and gravity factor 0 flies level along the
// spray's flattened sight at its speed, facing along its way.
TEST_F(Spray, PitchZeroWithoutGravityFliesLevel) {
  LoadSpray({{"mi_Count", {U(1)}}, {"mf_SpeedMin", {F(4.0f)}}, {"mf_SpeedMax", {F(4.0f)}}});
  Start();
  Frame();
  const float launched = V()->mf_LaunchTime;
  EXPECT_FLOAT_EQ(V()->af_Speed(0, 0), 4.0f);
  EXPECT_FLOAT_EQ(V()->af_Speed(1, 0), 0.0f);
  for (int k = 0; k < 5; ++k) {
    Frame();
    const float t = AI_EvalFunc_TIMEGet_C() - launched;
    ExpectNear(Where(Copy(0)), {1.0f, 2.0f - 4.0f * t, 3.0f});
    ExpectNear(Sight(Copy(0)), {0.0f, -1.0f, 0.0f});
  }
}

// Pitched copies follow the ballistic curve: horizontal speed cos(r + p) s,
// vertical sin(r + p) s, the drop t^2 g 9.81 / 2; the spray's own pitch p
// counts positive when it looks up.
TEST_F(Spray, PitchedCopiesFollowTheCurve) {
  struct Case {
    float pitch, sprayUp, gravity;
  } cases[] = {{30.0f, 0.0f, 1.0f}, {0.0f, 30.0f, 0.5f}, {20.0f, 10.0f, 2.0f}, {0.0f, -30.0f, 0.0f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.pitch) + " " + std::to_string(c.sprayUp));
    LoadSpray({{"mi_Count", {U(1)}},
               {"mf_PitchMin", {F(c.pitch)}},
               {"mf_PitchMax", {F(c.pitch)}},
               {"mf_Gravity", {F(c.gravity)}},
               {"mf_SpeedMin", {F(6.0f)}},
               {"mf_SpeedMax", {F(6.0f)}}});
    const float up = c.sprayUp * 0.017453f;
    Look({0.0f, -std::cos(up), std::sin(up)}, {0.0f, std::sin(up), std::cos(up)});
    Start();
    Frame();
    const float a = (c.pitch + c.sprayUp) * 0.017453f;
    EXPECT_NEAR(V()->af_Speed(0, 0), std::cos(a) * 6.0f, 1e-3f);
    EXPECT_NEAR(V()->af_Speed(1, 0), std::sin(a) * 6.0f, 1e-3f);
    ExpectNear(V()->av_Direction[0], {0.0f, -1.0f, 0.0f});
    const float launched = V()->mf_LaunchTime;
    for (int k = 0; k < 3; ++k) {
      Frame(0.2f);
      const float t = AI_EvalFunc_TIMEGet_C() - launched;
      const float z = 3.0f + t * std::sin(a) * 6.0f - t * t * c.gravity * 9.81f / 2.0f;
      ExpectNear(Where(Copy(0)), {1.0f, 2.0f - t * std::cos(a) * 6.0f, z}, 1e-3f);
    }
  }
}

// A random yaw turns the copy's horizontal direction about Z.
TEST_F(Spray, YawTurnsTheDirection) {
  LoadSpray({{"mi_Count", {U(1)}}, {"mf_YawMin", {F(90.0f)}}, {"mf_YawMax", {F(90.0f)}}});
  Start();
  Frame();
  const MATH_tdst_Vector d = V()->av_Direction[0];
  EXPECT_NEAR(std::fabs(d.x), 1.0f, 1e-4f);
  EXPECT_NEAR(d.y, 0.0f, 1e-4f);
  EXPECT_EQ(d.z, 0.0f);
}

// With a cycle limit of 2 the spray throws twice, pausing between, and its
// track ends; each flight ends with the end sound.
TEST_F(Spray, ACycleLimitOfTwoThrowsTwiceAndEndsTheTrack) {
  StartSound();
  LoadSpray({{"mi_Count", {U(3)}},
             {"mi_CyclesMin", {U(2)}},
             {"mi_CyclesMax", {U(2)}},
             {"mf_FlightTime", {F(0.45f)}},
             {"mf_WaitMin", {F(1.0f)}},
             {"mf_WaitMax", {F(1.0f)}},
             {"mi_SoundEnd", {U(smalltest::kSoundB)}}});
  Start();
  std::vector<float> launches;
  std::vector<float> ends;
  for (int frame = 0; frame < 100 && Track2(); ++frame) {
    const float launched = V()->mf_LaunchTime;
    const i32 flying = V()->mi_Flying;
    Frame();
    if (V()->mf_LaunchTime != launched) launches.push_back(V()->mf_LaunchTime);
    if (flying && !V()->mi_Flying) ends.push_back(AI_EvalFunc_TIMEGet_C());
  }
  EXPECT_EQ(Track2(), nullptr);
  EXPECT_EQ(V()->mi_Cycles, 2);
  ASSERT_EQ(launches.size(), 2u);
  ASSERT_EQ(ends.size(), 2u);
  EXPECT_GE(launches[1] - ends[0], 1.0f - 1e-4f);
  EXPECT_EQ(Played(), (Strings{"2/2", "2/2"}));
  EXPECT_EQ(calls_.Named("IO_BallisticSpray_LaunchBatch").size(), 2u);
}

// An endless spray never counts its cycles and keeps throwing; a limit of
// 0 ends after the first throw.
TEST_F(Spray, EndlessKeepsThrowingAndLimitZeroThrowsOnce) {
  LoadSpray({{"mi_Count", {U(2)}},
             {"mi_Endless", {U(1)}},
             {"mf_FlightTime", {F(0.25f)}},
             {"mf_WaitMin", {F(0.0f)}},
             {"mf_WaitMax", {F(0.0f)}}});
  Start();
  for (int frame = 0; frame < 60; ++frame) Frame();
  EXPECT_NE(Track2(), nullptr);
  EXPECT_EQ(V()->mi_Cycles, 0);
  EXPECT_GE(calls_.Named("IO_BallisticSpray_LaunchBatch").size(), 5u);

  LoadSpray({{"mi_Count", {U(2)}}, {"mi_CyclesMin", {U(0)}}, {"mi_CyclesMax", {U(0)}}, {"mf_FlightTime", {F(0.25f)}}});
  Start();
  for (int frame = 0; frame < 60 && Track2(); ++frame) Frame();
  EXPECT_EQ(Track2(), nullptr);
  EXPECT_EQ(calls_.Named("IO_BallisticSpray_LaunchBatch").size(), 1u);
}

// The removal reflex destroys the copies.
TEST_F(Spray, RemovingTheSprayDestroysItsCopies) {
  LoadSpray({{"mi_Count", {U(4)}}});
  Start();
  std::vector<OBJ_tdst_GameObject*> copies;
  for (i32 i = 0; i < 4; ++i) copies.push_back(Copy(i));
  const i32 destroyedBefore = AI_gi_NbDestroyedObjects;
  AI_RunReflex(spray_, IOSPRAY_C_RemovedEvent);
  std::vector<OBJ_tdst_GameObject*> destroyed(AI_gapst_DestroyedObjects + destroyedBefore,
                                              AI_gapst_DestroyedObjects + AI_gi_NbDestroyedObjects);
  EXPECT_EQ(destroyed, copies);
  for (i32 i = 0; i < 4; ++i) EXPECT_EQ(Copy(i), nullptr);
}

// Data that would give a copy no finite position (an infinite speed or
// gravity, a width that is not a number) leaves it where it last was.
TEST_F(Spray, NonFiniteDataNeverReachesAPosition) {
  const std::map<std::string, std::vector<u32>> cases[] = {
      {{"mf_SpeedMin", {F(kInf)}}, {"mf_SpeedMax", {F(kInf)}}},
      {{"mf_Gravity", {F(kInf)}}},
      {{"mf_WidthMin", {F(kNan)}}, {"mf_WidthMax", {F(kNan)}}},
      {{"mf_PitchMin", {F(kNan)}}, {"mf_PitchMax", {F(kNan)}}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.begin()->first);
    auto initial = c;
    initial["mi_Count"] = {U(3)};
    LoadSpray(initial);
    Start();
    for (int frame = 0; frame < 8; ++frame) {
      Frame();
      for (i32 i = 0; i < 3; ++i) {
        EXPECT_TRUE(Finite(Where(Copy(i)))) << i;
        EXPECT_TRUE(Finite(Sight(Copy(i)))) << i;
      }
    }
  }
}

}  // namespace

}  // namespace io_ballistic_spray_test
