// The hero's surface probes and particles: throttled probes against real
// collision objects, particle calls of landings and impacts, and the
// emission gaps of the exertion and foot particles.
#include <array>
#include <cmath>
#include <cstdio>
#include <memory>
#include <set>

#include "ai/ai_pending_calls.h"
#include "ai/library/ai_math.h"
#include "platform/crt.h"
#include "models/managers/global_probe.h"
#include "models/hero/tarvek_leaf_world.h"

namespace tarvek_particles_test {

namespace {

using leaftest::V;

constexpr u32 kSoftImpactObject = 0x33000d47u;

class TarvekParticles : public leaftest::LeafWorld {
 protected:
  void SetUp() override {
    LeafWorld::SetUp();
    LoadLeaf();
    probe_ = BoxCob(V{0, 0, -50}, V{0, 0, 0}, V{0, 0, 0});
    Bind(leaftest::kProbeObject, probe_);
    probe_->ul_StatusFlags |= OBJ_C_StatusFlag_Detection;
    COL_CreateDetectionList(probe_);
    soft_ = Loose();
    Bind(kSoftImpactObject, soft_);
    probe = std::make_unique<globaltest::ParticleProbe>();
  }
  void AddFiles(bigtool::BigFileBuilder& b) override {
    LeafWorld::AddFiles(b);
    b.AddFile(kSoftImpactObject, bigtool::Bytes{0, 0, 0, 0});
  }
  // A floor under the origin, seen by the probe's rays.
  OBJ_tdst_GameObject* Floor(float top) {
    OBJ_tdst_GameObject* floor = BoxCob(V{0, 0, top - 1}, V{-5, -5, -1}, V{5, 5, 1});
    COL_CreateDetectionList(floor);
    COL_BroadPhaseAddPair(probe_, floor);
    return floor;
  }
  // The footstep particles (type 0) and the second ground effect (type 2)
  // the Global object made since the last ask, as positions, for a material
  // word watched with Watch; every footstep lies along the direction
  // (0, 0, -1) the hero passes.
  std::vector<V> Footsteps() {
    std::vector<V> out;
    for (const globaltest::ParticleProbe::Element& e : probe->Take(0)) {
      leaftest::ExpectVec(e.x, V{0, 1, 0});
      leaftest::ExpectVec(e.y, V{0, 0, -1});
      leaftest::ExpectVec(e.z, V{1, 0, 0});
      out.push_back(e.position);
    }
    return out;
  }
  std::vector<V> Ground2() {
    std::vector<V> out;
    for (const globaltest::ParticleProbe::Element& e : probe->Take(2)) out.push_back(e.position);
    return out;
  }
  // A ground report of the hero on a surface of these flags and type.
  void GroundReport(u32 flags, u8 type, OBJ_tdst_GameObject* other) {
    auto* s = static_cast<COL_tdst_Surface*>(MEM_AllocZeroed(sizeof(COL_tdst_Surface)));
    surfaces_.push_back(s);
    s->ul_Flags = flags;
    s->uc_Type = type;
    Touch(0, other, COL_C_ReportGround);
    World()->dst_Reports[0].pst_Surface = s;
  }
  void TearDown() override {
    probe.reset();
    World()->l_NbReports = 0;
    for (void* s : surfaces_) MEM_Free(s);
    LeafWorld::TearDown();
  }

  aitest::PendingCalls calls_;
  std::unique_ptr<globaltest::ParticleProbe> probe;  // made after the world
  OBJ_tdst_GameObject* probe_ = nullptr;
  OBJ_tdst_GameObject* soft_ = nullptr;
  std::vector<void*> surfaces_;
};

TEST_F(TarvekParticles, GroundProbeRunsEveryThreeSecondsOrWhenForced) {
  const V at{0, 0, 0.5f};
  Now(10.0f);
  Vars()->f_GroundProbeTime = 9.0f;
  Vars()->i_GroundSurface = 7;
  Tarvek_fn_ProbeGroundSurface(hero_, &at, 0);
  EXPECT_EQ(Vars()->i_GroundSurface, 7);  // 1 s since the last probe
  Now(12.0f);
  Tarvek_fn_ProbeGroundSurface(hero_, &at, 0);
  EXPECT_EQ(Vars()->i_GroundSurface, -1);  // no hit
  EXPECT_EQ(Vars()->f_GroundProbeTime, 12.0f);
  Floor(0);
  Now(13.0f);
  Tarvek_fn_ProbeGroundSurface(hero_, &at, 0);
  EXPECT_EQ(Vars()->i_GroundSurface, -1);
  Tarvek_fn_ProbeGroundSurface(hero_, &at, 1);  // forced: at once, interval restarted
  EXPECT_EQ(Vars()->i_GroundSurface, 0);
  EXPECT_EQ(Vars()->f_GroundProbeTime, 13.0f);
  const V high{0, 0, 1.5f};  // the floor lies 1.5 m below: out of reach
  Now(15.9f);
  Tarvek_fn_ProbeGroundSurface(hero_, &high, 0);
  EXPECT_EQ(Vars()->i_GroundSurface, 0);
  Now(16.0f);
  Tarvek_fn_ProbeGroundSurface(hero_, &high, 0);
  EXPECT_EQ(Vars()->i_GroundSurface, -1);
}

TEST_F(TarvekParticles, DirectedProbeRunsEveryThreeAndAHalfSeconds) {
  Floor(0);
  const V from{0, 0, 2}, down{0, 0, -3}, up{0, 0, 3};
  Now(20.0f);
  Vars()->f_RayProbeTime = 16.6f;
  Vars()->i_WallSurfaceType = 9;
  Tarvek_fn_ProbeSurfaceAlongRay(hero_, &from, &down, 0);
  EXPECT_EQ(Vars()->i_WallSurfaceType, 9);
  Now(20.1f);
  Tarvek_fn_ProbeSurfaceAlongRay(hero_, &from, &down, 0);
  EXPECT_EQ(Vars()->i_WallSurfaceType, 0);
  EXPECT_EQ(Vars()->f_RayProbeTime, 20.1f);
  Tarvek_fn_ProbeSurfaceAlongRay(hero_, &from, &up, 1);
  EXPECT_EQ(Vars()->i_WallSurfaceType, -1);
}

TEST_F(TarvekParticles, LandingParticlesGrowWithTheSpeed) {
  const V at{1, 2, 3};
  probe->Watch(global_, 2);
  Vars()->i_GroundSurface = -1;
  Tarvek_fn_SpawnLandingParticles(hero_, &at, 9.0f);
  EXPECT_TRUE(Footsteps().empty());
  EXPECT_TRUE(Ground2().empty());
  // Another surface's word reaches other entries of the tables.
  Vars()->i_GroundSurface = 3;
  Tarvek_fn_SpawnLandingParticles(hero_, &at, 9.0f);
  EXPECT_TRUE(Footsteps().empty());
  EXPECT_TRUE(Ground2().empty());
  Vars()->i_GroundSurface = 2;
  struct Case {
    float speed;
    size_t extra;
    float radius;
  } cases[] = {{1.9f, 0, 0}, {2.0f, 2, 0.4f}, {4.9f, 2, 0.4f}, {5.0f, 4, 0.6f}, {8.0f, 6, 0.8f}, {30.0f, 6, 0.8f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.speed);
    plat::SRand(9);
    Tarvek_fn_SpawnLandingParticles(hero_, &at, c.speed);
    const std::vector<V> got = Footsteps();
    ASSERT_EQ(got.size(), 1 + c.extra);
    leaftest::ExpectVec(got[0], at);
    const std::vector<V> second = Ground2();
    ASSERT_EQ(second.size(), 1u);
    leaftest::ExpectVec(second[0], at);
    plat::SRand(9);
    for (size_t i = 1; i < got.size(); ++i) {
      EXPECT_LE(std::fabs(got[i].x - 1), c.radius);
      EXPECT_LE(std::fabs(got[i].y - 2), c.radius);
      EXPECT_EQ(got[i].z, 3.0f);
      // Two draws per particle, in order u then v.
      EXPECT_NEAR(got[i].x, 1 + AI_EvalFunc_MATHRandFloat_C(-c.radius, c.radius), 1e-5f);
      EXPECT_NEAR(got[i].y, 2 + AI_EvalFunc_MATHRandFloat_C(-c.radius, c.radius), 1e-5f);
    }
  }
}

TEST_F(TarvekParticles, ImpactParticlesNeedAGroundReport) {
  probe->Watch(global_, 3);
  OBJ_pst_GetAbsoluteMatrix(hero_)->T = V{0, 0, 4};
  Tarvek_fn_SpawnImpactParticles(hero_, 9.0f);
  EXPECT_TRUE(Footsteps().empty());
  OBJ_tdst_GameObject* ground = Loose();
  GroundReport(0, 3, ground);
  Tarvek_fn_SpawnImpactParticles(hero_, 3.0f);
  const std::vector<V> got = Footsteps();
  ASSERT_EQ(got.size(), 3u);
  leaftest::ExpectVec(got[0], V{0, 0, 4});
  for (size_t i = 1; i < got.size(); ++i) {
    EXPECT_LE(std::fabs(got[i].x), 0.4f);
    EXPECT_EQ(got[i].z, 4.0f);
  }
  EXPECT_TRUE(Ground2().empty());
}

TEST_F(TarvekParticles, SoftSurfaceImpactOnlyLeavesACopy) {
  OBJ_pst_GetAbsoluteMatrix(hero_)->T = V{0, 0, 4};
  probe->Watch(global_, 3);
  GroundReport(0x10, 3, Loose());
  plat::SRand(4);
  Tarvek_fn_SpawnImpactParticles(hero_, 9.0f);
  EXPECT_TRUE(Footsteps().empty());
  const i32 next = plat::Rand();
  plat::SRand(4);
  EXPECT_EQ(next, plat::Rand());  // no burst drawn
}

TEST_F(TarvekParticles, BodyParticlesOnlyWithinTenSecondsOfAnExertion) {
  Now(10.0f);
  Vars()->f_ExertionTime = -15.0f;
  Vars()->f_ExertionEmitTime = -100.0f;
  Tarvek_fn_EmitBodyParticles(hero_);
  EXPECT_EQ(Vars()->f_ExertionEmitTime, -100.0f);
  // An exertion off surface 53 is not watched.
  Vars()->i_CurrentAction = 42;
  Tarvek_fn_EmitBodyParticles(hero_);
  EXPECT_EQ(Vars()->f_ExertionTime, -15.0f);
  Vars()->b_OnSurface53 = 1;
  Tarvek_fn_EmitBodyParticles(hero_);
  EXPECT_EQ(Vars()->f_ExertionTime, 10.0f);
  EXPECT_EQ(Vars()->f_ExertionEmitTime, 10.0f);
  Vars()->i_CurrentAction = 1;
  // The gap grows from 0.2 s to 1.0 s over the ten seconds: emissions at
  // these times when stepping by 0.05 s.
  std::vector<float> emitted;
  for (int i = 1; i <= 220; ++i) {
    Now(10.0f + 0.05f * static_cast<float>(i));
    const float before = Vars()->f_ExertionEmitTime;
    Tarvek_fn_EmitBodyParticles(hero_);
    if (Vars()->f_ExertionEmitTime != before) emitted.push_back(Vars()->f_ExertionEmitTime - 10.0f);
  }
  // Each emission is the first step whose gap reaches 0.2 s + 0.08 s per
  // second since the exertion.
  ASSERT_GE(emitted.size(), 10u);
  EXPECT_NEAR(emitted[0], 0.25f, 0.001f);
  float previous = 0.0f;
  for (float t : emitted) {
    SCOPED_TRACE(t);
    EXPECT_GE(t - previous, 0.08f * t + 0.2f - 0.001f);
    EXPECT_LT(t - 0.05f - previous, 0.08f * (t - 0.05f) + 0.2f - 0.001f);
    previous = t;
  }
  EXPECT_GT(previous, 9.0f);
  EXPECT_LT(previous, 10.0f);
}

TEST_F(TarvekParticles, FootParticlesAfterLeavingSurface53) {
  Now(30.0f);
  Vars()->f_Surface53Time = 25.0f;
  Vars()->f_FootEmitTime = 0.0f;
  Vars()->b_OnSurface53 = 1;
  Tarvek_fn_EmitFootParticles(hero_);
  EXPECT_EQ(Vars()->f_FootEmitTime, 0.0f);
  Vars()->b_OnSurface53 = 0;
  Tarvek_fn_EmitFootParticles(hero_);
  EXPECT_EQ(Vars()->f_FootEmitTime, 30.0f);
  Now(30.5f);  // half-way: the gap is 0.6 s
  Tarvek_fn_EmitFootParticles(hero_);
  EXPECT_EQ(Vars()->f_FootEmitTime, 30.0f);
  Now(30.7f);
  Tarvek_fn_EmitFootParticles(hero_);
  EXPECT_EQ(Vars()->f_FootEmitTime, 30.7f);
  Now(35.0f);  // ten seconds after leaving
  Tarvek_fn_EmitFootParticles(hero_);
  EXPECT_EQ(Vars()->f_FootEmitTime, 30.7f);
}

}  // namespace

}  // namespace tarvek_particles_test
