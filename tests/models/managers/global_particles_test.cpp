// The Global object's environment particles: the particle word of a touched
// material picks particle objects by type and index from the tables the
// set-up function filled, and each gets one element at the contact point.
#include "models/managers/global_world.h"

namespace global_particles_test {

namespace {

using globaltest::V;

constexpr u32 k4f22 = 0x2e004f22u, k4f59 = 0x2e004f59u, k587a = 0x2e00587au, k5865 = 0x2e005865u,
              k104fb = 0x2e0104fbu, k10502 = 0x2e010502u, k584c = 0x2e00584cu, k5831 = 0x2e005831u,
              k586f = 0x2e00586fu, k4f2d = 0x2e004f2du, k10ecf = 0x2e010ecfu, k10ecd = 0x2e010ecdu,
              k10eca = 0x2e010ecau, k4f38 = 0x2e004f38u, kExtra = globaltest::kExtraWeaponHit;

class GlobalParticles : public globaltest::GlobalWorld {
 protected:
  void SetUp() override {
    GlobalWorld::SetUp();
    RunGlobal(Global_fn_Init);
  }
  // Elements per particle key after one call.
  std::map<u32, i32> Burst(i32 type, i32 word, const V& at = {1, 2, 3}, const V& normal = {0, 1, 0}) {
    std::map<u32, i32> before;
    for (u32 k : globaltest::kParticles) before[k] = Added(k);
    Global_fn_GenerateEnvironmentParticles(global_, type, word, &at, &normal);
    std::map<u32, i32> out;
    for (u32 k : globaltest::kParticles)
      if (Added(k) != before[k]) out[k] = Added(k) - before[k];
    return out;
  }
  void ExpectAxes(u32 key, const V& position, const V& x, const V& y, const V& z) {
    const MATH_tdst_Matrix& m = Latest(key);
    leaftest::ExpectVec(m.T, position);
    leaftest::ExpectVec(m.I, x);
    leaftest::ExpectVec(m.J, y);
    leaftest::ExpectVec(m.K, z);
  }
};

TEST_F(GlobalParticles, TheWordPicksTheObjectsByTypeAndIndex) {
  using M = std::map<u32, i32>;
  struct Case {
    i32 type, word;
    M added;
  } cases[] = {
      // Footsteps: bits 0-3, two slots per index.
      {0, 0x01, {{k4f22, 1}}},
      {0, 0x02, {{k4f59, 1}, {k4f22, 1}}},
      {0, 0x03, {{k587a, 1}}},
      {0, 0x04, {{k5865, 1}}},
      {0, 0x05, {}},
      {0, 0x06, {}},
      {0, 0x0f, {}},
      {0, 0x30, {}},  // a weapon-hit index only
      {0, 0x32, {{k4f59, 1}, {k4f22, 1}}},
      // Weapon hits: bits 4-7.
      {1, 0x10, {{k4f22, 1}}},
      {1, 0x20, {{k4f59, 1}}},
      {1, 0x30, {{k584c, 1}}},
      {1, 0x40, {{k5831, 1}, {kExtra, 1}}},
      {1, 0x50, {{k586f, 1}}},
      {1, 0x60, {{k587a, 1}}},
      {1, 0x70, {}},
      {1, 0xf0, {}},
      {1, 0x04, {}},  // a footstep index only
      {1, 0x145, {{k5831, 1}, {kExtra, 1}}},
      // The further ground effects.
      {2, 0x01, {{k104fb, 1}}},
      {2, 0x02, {{k104fb, 1}}},
      {2, 0x03, {{k10502, 1}}},
      {2, 0x04, {}},
      {2, 0x05, {}},
      {2, 0x06, {}},
      {3, 0x01, {{k4f2d, 1}}},
      {3, 0x02, {{k10ecf, 1}}},
      {3, 0x03, {{k10ecd, 1}}},
      {3, 0x04, {{k10eca, 1}}},
      {3, 0x05, {{k4f2d, 1}, {k4f38, 1}}},
      {3, 0x06, {}},
      {3, 0x10, {}},
      // No word, or a type of none of them.
      {0, 0, {}},
      {1, 0, {}},
      {4, 0x11, {}},
      {-1, 0x11, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type * 1000 + c.word);
    EXPECT_EQ(Burst(c.type, c.word), c.added);
  }
}

TEST_F(GlobalParticles, TheAxesFollowTheNormalOrStayFixed) {
  const V at{4.0f, -2.0f, 0.5f};
  // A normal whose three components differ, so that no component can stand
  // in for another.
  const V normal{0.48f, 0.6f, 0.64f};
  const V alongX{0.6f, -0.48f, 0.0f};  // normal x up
  const V up{0.0f, 0.0f, 1.0f};
  struct Case {
    i32 type, word;
    u32 key;
    V x, y, z;
  } cases[] = {
      {0, 0x01, k4f22, {0, 1, 0}, normal, {1, 0, 0}},
      {0, 0x04, k5865, {0, 1, 0}, normal, {1, 0, 0}},
      {1, 0x20, k4f59, alongX, normal, up},
      {1, 0x40, kExtra, alongX, normal, up},
      {2, 0x03, k10502, {1, 0, 0}, {0, 0, -1}, {0, 1, 0}},
      {3, 0x05, k4f38, alongX, normal, up},
      {3, 0x04, k10eca, alongX, normal, up},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type * 1000 + c.word);
    Burst(c.type, c.word, at, normal);
    ExpectAxes(c.key, at, c.x, c.y, c.z);
  }
}

TEST_F(GlobalParticles, FootstepIndexFiveLiesAlongTheNormalWhenItsTableHoldsAnObject) {
  OBJ_tdst_GameObject* wide = Particles(k10ecd);
  G()->mo_FootStepParticles(1, 4).Set(wide);
  const V at{1, 1, 1}, normal{0, 1, 0};
  EXPECT_EQ(Burst(0, 0x05, at, normal), (std::map<u32, i32>{{k10ecd, 1}}));
  ExpectAxes(k10ecd, at, {1, 0, 0}, normal, {0, 0, 1});
}

TEST_F(GlobalParticles, EmptyOrActorSlotsOfTheTables) {
  // A weapon-hit entry of none adds nothing, not even the extra burst.
  G()->mo_WeaponHitParticles[3].ul_Word = 0;
  EXPECT_TRUE(Burst(1, 0x40).empty());
  // Codes 1 and 2 stand for the actors: an actor without a generator takes
  // nothing and the call goes on.
  OBJ_gpst_MainActor = hero_;
  G()->mo_FootStepParticles(0, 1).ul_Word = 1;
  EXPECT_EQ(Burst(0, 0x02), (std::map<u32, i32>{{k4f22, 1}}));
  G()->mo_FootStepParticles(0, 1).Set(Particles(k5865));
  OBJ_gpst_MainActor = Particles(k5865);
  G()->mo_FootStepParticles(0, 1).ul_Word = 1;
  EXPECT_EQ(Burst(0, 0x02), (std::map<u32, i32>{{k5865, 1}, {k4f22, 1}}));
}

}  // namespace

}  // namespace global_particles_test
