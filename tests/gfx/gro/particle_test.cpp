// Particle generators: the pool, source lists and ids, the generator file,
// emission and update, drawing rules and the quads of draw path A.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "base/big_fixture.h"
#include "base/clock/engine_clock.h"
#include "base/loader/loader.h"
#include "base/memory/allocator.h"
#include "engine/eng/eng.h"
#include "engine/obj/obj.h"
#include "engine/world/world_manage.h"
#include "gfx/color/color.h"
#include "gfx/gdi/display_list.h"
#include "gfx/gdi/gdi.h"
#include "gfx/gro/particle.h"
#include "gfx/gro/particle_quads.h"
#include "effects/gfx/gfx.h"
#include "gfx/geo/geo.h"
#include "gro/particle_writer.h"
#include "platform/crt.h"

namespace particle_test {

namespace {

using grotool::Bytes;

// ---------------------------------------------------------------------------
// Pool.

class ParticlePool : public ::testing::Test {
 protected:
  // The pool bits are global, so they are cleared on both sides of a test: a block left marked by
  // an earlier test would shift the block numbers expected here, and one left by this test would
  // do the same to the next.
  void SetUp() override { std::memset(GRO_gaul_ParticlePoolBits, 0, sizeof GRO_gaul_ParticlePoolBits); }
  void TearDown() override { std::memset(GRO_gaul_ParticlePoolBits, 0, sizeof GRO_gaul_ParticlePoolBits); }
  // Index of the block that holds the particle, from its distance to the start of the pool:
  // particle 64 lies in block 2.
  static u32 Block(const GRO_tdst_Particle* p) { return static_cast<u32>(p - GRO_gast_ParticlePool) / 32; }
};

// The pool is handed out in blocks of 32 particles with one bit per block, so 33 particles round
// up to two blocks and set bits 0 and 1, which is 0x3. A count of zero or below gives null and
// marks nothing.
TEST_F(ParticlePool, RequestsTakeWholeBlocksAndZeroTakesNone) {
  EXPECT_EQ(GRO_ParticlePoolAlloc(0), nullptr);
  EXPECT_EQ(GRO_ParticlePoolAlloc(-3), nullptr);
  GRO_tdst_Particle* a = GRO_ParticlePoolAlloc(33);  // two blocks
  ASSERT_EQ(a, &GRO_gast_ParticlePool[0]);
  EXPECT_EQ(GRO_gaul_ParticlePoolBits[0], 0x3u);
  GRO_tdst_Particle* b = GRO_ParticlePoolAlloc(32);
  EXPECT_EQ(Block(b), 2u);
  // The count given to the free has to be the one given to the request, because the number of
  // blocks to clear is worked out from it: 33 clears bits 0 and 1 and leaves the bit of b, 0x4.
  GRO_ParticlePoolFree(a, 33);
  EXPECT_EQ(GRO_gaul_ParticlePoolBits[0], 0x4u);
  GRO_ParticlePoolFree(nullptr, 33);  // nothing
  // The whole pool, then nothing more.
  GRO_ParticlePoolFree(b, 32);
  // 10240 particles are 320 blocks, or ten full words of bits. Once they are taken even one
  // particle is refused, and 10241 would need a 321st block.
  EXPECT_NE(GRO_ParticlePoolAlloc(10240), nullptr);
  EXPECT_EQ(GRO_ParticlePoolAlloc(1), nullptr);
  EXPECT_EQ(GRO_ParticlePoolAlloc(10241), nullptr);
}

TEST_F(ParticlePool, RunsCrossWordsButNeverAFullWord) {
  // Blocks 30, 31 of word 0 and 32 of word 1 are free; a run of 3 crosses.
  GRO_gaul_ParticlePoolBits[0] = 0x3FFFFFFFu;
  // A set bit is a used block, and bit 0 of word 1 stands for block 32, so this value leaves just
  // that block free in the word.
  GRO_gaul_ParticlePoolBits[1] = 0xFFFFFFFEu;
  // 65 particles need three blocks (32 + 32 + 1), which is exactly the free run, so both words end
  // up full.
  GRO_tdst_Particle* p = GRO_ParticlePoolAlloc(65);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(Block(p), 30u);
  EXPECT_EQ(GRO_gaul_ParticlePoolBits[0], 0xFFFFFFFFu);
  EXPECT_EQ(GRO_gaul_ParticlePoolBits[1], 0xFFFFFFFFu);
  // The free has to cross the word border too, and it must leave the bits that were set before the
  // request as they were.
  GRO_ParticlePoolFree(p, 65);
  EXPECT_EQ(GRO_gaul_ParticlePoolBits[0], 0x3FFFFFFFu);
  EXPECT_EQ(GRO_gaul_ParticlePoolBits[1], 0xFFFFFFFEu);

  // Word 0 has its last block free, word 1 is full, word 2 has its first
  // free: two blocks come from word 2, never across word 1.
  GRO_gaul_ParticlePoolBits[0] = 0x7FFFFFFFu;
  GRO_gaul_ParticlePoolBits[1] = 0xFFFFFFFFu;
  // The two low bits are clear: blocks 64 and 65 are free, the first run long enough for 64
  // particles. A search that joined block 31 to block 64 over the full word would hand out blocks
  // already in use.
  GRO_gaul_ParticlePoolBits[2] = 0xFFFFFFFCu;
  p = GRO_ParticlePoolAlloc(64);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(Block(p), 64u);
  EXPECT_EQ(GRO_gaul_ParticlePoolBits[0], 0x7FFFFFFFu);
}

// ---------------------------------------------------------------------------
// A generator on a game object.

GRO_tdst_ParticleGenerator* NewGenerator() {
  // Zeroed memory counts here: what is not set below, such as the rate, the grid, the motion and
  // the death phase, starts at 0, and the tests rely on that. The caller owns the block and gives
  // it back with MEM_Free.
  auto* g = static_cast<GRO_tdst_ParticleGenerator*>(MEM_AllocZeroed(sizeof(GRO_tdst_ParticleGenerator)));
  GRO_Init(&g->st_Header, GRO_Cl_ParticleGenerator);
  g->l_NbParticles = 32;
  g->l_NbSources = 1;
  g->ul_Flags = GRO_Cul_PG_Active;
  // The value for no impact sound, the same one the reader leaves for files older than version 18.
  g->l_ImpactSound = -1;
  MATH_SetIdentityMatrix(&g->st_Matrix);
  // Long lives, unit sizes, no motion.
  g->af_Param[12] = g->af_Param[13] = 100.0f;
  // Parameters come in pairs that bound a random value: 8 and 9 for the first size, 10 and 11 for
  // the second, 12 and 13 for the main phase. Equal ends fix the value, though a random number may
  // still be drawn for it.
  g->af_Param[8] = g->af_Param[9] = 1.0f;
  g->af_Param[10] = g->af_Param[11] = 1.0f;
  g->ul_ColorBirth = g->ul_ColorMain = g->ul_ColorMainEnd = g->ul_ColorDeath = 0xFF808080u;
  return g;
}

// Fixture for one object whose visual shows a generator, with the source list that belongs to that
// visual. Tests call emission and update directly on these parts, so each step gets the time and
// the count the test chooses.
class ParticleObject : public ::testing::Test {
 protected:
  void SetUp() override {
    std::memset(GRO_gaul_ParticlePoolBits, 0, sizeof GRO_gaul_ParticlePoolBits);
    GRO_InitTypeTable();
    GRO_ParticleGeneratorRegister();
    g_ = NewGenerator();
    object_ = OBJ_GameObject_Create(OBJ_C_IdentityFlag_BaseObject | OBJ_C_IdentityFlag_Visu);
    MATH_SetIdentityMatrix(object_->pst_Matrix.get());
    visual_ = OBJ_pst_GetVisual(object_);
    // The list is created from the visual alone and takes its capacity and change counter from the
    // generator, so the generator has to be in place before the next line.
    visual_->pst_GraphicObject = &g_->st_Header;
    list_ = GRO_ParticleSourcesCreate(visual_);
    // A fixed seed keeps random values the same whatever tests ran before.
    plat::SRand(1);
  }
  void TearDown() override {
    // Sources go first, while the visual still leads to its generator. A test may have freed them
    // already, so this can be the second call for the same visual.
    GRO_VisualFreeParticleSources(visual_);
    // The generator belongs to the fixture, not to the object: the link is cut before the object
    // is removed, and the generator is freed on its own afterwards.
    visual_->pst_GraphicObject = nullptr;
    OBJ_GameObject_Remove(object_, 0);
    MEM_Free(g_);
    plat::SRand(1);
  }
  // Takes a position in the list, not an id. A removal moves the last source into the gap, so the
  // same position may then hold another source.
  GRO_tdst_ParticleSource& Source(int i = 0) { return list_->dst_Source[i]; }

  GRO_tdst_ParticleGenerator* g_ = nullptr;
  OBJ_tdst_GameObject* object_ = nullptr;
  OBJ_tdst_Visual* visual_ = nullptr;
  // The list hangs on the visual and is freed through it; this pointer is just a shortcut and goes
  // stale once the list is freed.
  GRO_tdst_ParticleSources* list_ = nullptr;
};

TEST_F(ParticleObject, ANewListHasTheDefaultSourceOfTheGenerator) {
  ASSERT_NE(list_, nullptr);
  EXPECT_EQ(visual_->p_TypeExtra.get(), list_);
  EXPECT_EQ(list_->l_NbSources, 1);
  EXPECT_EQ(list_->l_Capacity, 32);
  EXPECT_EQ(list_->l_ChangeCounter, g_->l_ChangeCounter);
  // Id 1 belongs to the default source. Added sources take theirs from the global counter, which
  // wraps to 2 and so does not hand out 1 again.
  EXPECT_EQ(Source().l_Id, 1);
  EXPECT_EQ(Source().st_Matrix.lType, 0u);
  EXPECT_EQ(Source().l_Budget, 32);
  EXPECT_EQ(Source().dst_Particle, nullptr);  // taken at the first emission
}

// The list starts with one source. The first addition makes room for two more, so the second one
// fits without growth and l_Allocated stays at 3.
TEST_F(ParticleObject, SourcesGrowByTwoUpTo33AndIdsWrap) {
  const MATH_tdst_Vector at{1, 2, 3};
  // The last id before the wrap. It is still handed out, and the counter then goes on at 2, clear
  // of the default id 1 and of the results 0 and -1 that report a failure.
  GRO_gl_ParticleSourceId = 0x8000000 - 1;
  EXPECT_EQ(GRO_ParticleGeneratorAddSource(g_, object_, &at, nullptr, nullptr, nullptr, nullptr), 0x8000000 - 1);
  EXPECT_EQ(GRO_gl_ParticleSourceId, 2);
  EXPECT_EQ(GRO_ParticleGeneratorAddSource(g_, object_, &at, nullptr, nullptr, nullptr, nullptr), 2);
  EXPECT_EQ(list_->l_Allocated, 3);
  EXPECT_EQ(Source(1).st_Matrix.T.z, 3.0f);
  // Three sources exist by now, so thirty more bring the list to its limit of 33. The next request
  // gets -1 and changes nothing.
  for (int i = 3; i < 33; ++i) EXPECT_GT(GRO_ParticleGeneratorAddSource(g_, object_, &at, nullptr, nullptr, nullptr, nullptr), 1);
  EXPECT_EQ(list_->l_NbSources, 33);
  EXPECT_EQ(GRO_ParticleGeneratorAddSource(g_, object_, &at, nullptr, nullptr, nullptr, nullptr), -1);
  // Removing moves the last source into the slot.
  const i32 lastId = Source(32).l_Id;
  // The id of the last source is read before this call, because the source leaves position 32 when
  // it fills the gap at position 1.
  GRO_ParticleSourceRemove(list_, Source(1).l_Id);
  EXPECT_EQ(list_->l_NbSources, 32);
  EXPECT_EQ(Source(1).l_Id, lastId);
  // An object without a generator gets 0.
  visual_->pst_GraphicObject = nullptr;
  EXPECT_EQ(GRO_ParticleGeneratorAddSource(g_, object_, &at, nullptr, nullptr, nullptr, nullptr), 0);
  // Put back so that the teardown finds the visual as the setup left it.
  visual_->pst_GraphicObject = &g_->st_Header;
}

TEST_F(ParticleObject, EmissionKeepsTheRemainderOfTheRate) {
  // Ten a second over 0.25 s is 2.5 particles a frame. The first frame emits 2 and carries 0.5
  // over, the second has 3.0 and emits 3 with nothing left, and so on: 15 in six frames, where
  // dropping the fraction would give 12.
  g_->f_Rate = 10.0f;
  std::vector<int> counts;
  for (int frame = 0; frame < 6; ++frame) {
    const u32 before = Source().uw_NbParticles;
    GRO_ParticleEmit(object_, g_, list_, 0.25f, 0, false);
    counts.push_back(static_cast<int>(Source().uw_NbParticles - before));
  }
  EXPECT_EQ(counts, (std::vector<int>{2, 3, 2, 3, 2, 3}));
}

TEST_F(ParticleObject, CapacityAndBurstBudgetBoundEmission) {
  g_->f_Rate = 1000.0f;
  // A count of 0 leaves the number to the rate and the time. That asks for 1000 here, but the
  // source has room for 32.
  GRO_ParticleEmit(object_, g_, list_, 1.0f, 0, false);
  EXPECT_EQ(Source().uw_NbParticles, 32);  // capacity
  GRO_ParticleEmit(object_, g_, list_, 1.0f, 0, false);
  EXPECT_EQ(Source().uw_NbParticles, 32);

  // The generator's counter moving ahead of the one in the list marks the list as out of date; the
  // rebuild then brings the source back to an empty state.
  g_->l_ChangeCounter++;
  GRO_ParticleSourcesRebuild(g_, list_);
  g_->ul_Flags |= GRO_Cul_PG_Burst;
  // A burst takes its particles from the budget: the first of the four calls uses up all 5 and the
  // other three find nothing left, whatever the rate asks for.
  Source().l_Budget = 5;
  for (int i = 0; i < 4; ++i) GRO_ParticleEmit(object_, g_, list_, 1.0f, 0, false);
  EXPECT_EQ(Source().uw_NbParticles, 5);
  EXPECT_EQ(Source().l_Budget, 0);
  // A given count ignores the budget.
  GRO_ParticleEmit(object_, g_, list_, 0.0f, 3, false);
  EXPECT_EQ(Source().uw_NbParticles, 8);
}

TEST_F(ParticleObject, ASeededRunGivesTheSameParticles) {
  g_->uc_Shape = 4;
  g_->uc_SpeedMode = 2;
  g_->af_Param[1] = 2.0f;
  g_->af_Param[4] = 1.0f;
  g_->af_Param[5] = 3.0f;
  g_->af_Param[6] = 0.5f;
  // The upper end stays at 1, so the first size is now a real draw between 0.5 and 1.
  g_->af_Param[8] = 0.5f;  // random sizes
  g_->af_Param[20] = -9.8f;
  // Each run reseeds and empties the source before it emits, so both start from the same random
  // sequence and the same state. The particles are copied out because the next run rebuilds the
  // source.
  auto run = [&] {
    plat::SRand(1234);
    g_->l_ChangeCounter++;
    GRO_ParticleSourcesRebuild(g_, list_);
    std::vector<GRO_tdst_Particle> out;
    GRO_ParticleEmit(object_, g_, list_, 0.0f, 10, false);
    GRO_ParticleUpdate(object_, g_, list_, 0.1f, false);
    for (u32 i = 0; i < Source().uw_NbParticles; ++i) out.push_back(Source().dst_Particle[i]);
    return out;
  };
  const auto a = run();
  const auto b = run();
  ASSERT_EQ(a.size(), 10u);
  ASSERT_EQ(b.size(), a.size());
  // A comparison of bytes covers all fields of the particle at once, including ones added later.
  EXPECT_EQ(std::memcmp(a.data(), b.data(), a.size() * sizeof(GRO_tdst_Particle)), 0);

  // The first draws of seed 1234, by hand: durations (main, 100..100), then
  // the first size in [0.5, 1].
  plat::SRand(1234);
  // This draw is spent although both ends of the range are 100. Leaving it out, or drawing the
  // size before the duration, would shift the sequence and change seeded results.
  plat::Rand();  // main duration
  // Dividing by 32767, the largest value the generator is taken to give, maps the draw to 0..1,
  // and the rest maps that to 0.5..1.
  const float size = 0.5f + 0.5f * (static_cast<float>(plat::Rand()) / 32767.0f);
  EXPECT_FLOAT_EQ(a[0].f_Size1, size);
}

TEST_F(ParticleObject, UpdatesMoveInWholeSixtiethsOfASecond) {
  g_->af_Param[19] = 0.0f;
  // An emission with a count of 1 gives a single particle whose place and speed are then
  // overwritten, so the expected numbers do not depend on the shape or speed settings.
  GRO_ParticleEmit(object_, g_, list_, 0.0f, 1, false);
  GRO_tdst_Particle& p = Source().dst_Particle[0];
  p.st_Pos = {0, 0, 0};
  p.st_Speed = {60.0f, 0, 0};
  GRO_ParticleUpdate(object_, g_, list_, 0.01f, false);
  EXPECT_EQ(p.st_Pos.x, 0.0f);  // no whole step yet
  // The two calls add up to 0.02 s, which holds one step of 0.016667 s. The particle moves 60 x
  // 0.016667, about 1 unit, and the remaining 0.003333 s waits in the source for the next update.
  GRO_ParticleUpdate(object_, g_, list_, 0.01f, false);
  EXPECT_NEAR(p.st_Pos.x, 60.0f * 0.016667f, 1e-5f);
  EXPECT_NEAR(Source().f_UpdateAccu, 0.02f - 0.016667f, 1e-6f);
}

TEST_F(ParticleObject, PhasesEndInOrderAndAZeroDeathKillsAtOnce) {
  g_->af_Param[12] = g_->af_Param[13] = 0.05f;  // main phase
  g_->af_Param[14] = g_->af_Param[15] = 0.0f;   // no death phase
  GRO_ParticleEmit(object_, g_, list_, 0.0f, 2, false);
  // The two low flag bits hold the phase: birth, death, or neither for the main phase. With no
  // birth duration set, a particle starts in the main phase.
  EXPECT_EQ(Source().dst_Particle[0].ul_Flags & 3, 0u);
  GRO_ParticleUpdate(object_, g_, list_, 1.0f / 60.0f, false);
  EXPECT_EQ(Source().uw_NbParticles, 2);
  // Main ends within this update; the death phase lasts 0: gone.
  GRO_ParticleUpdate(object_, g_, list_, 0.05f, false);
  EXPECT_EQ(Source().uw_NbParticles, 0);

  // With a death phase the particle lives on in it.
  g_->af_Param[14] = g_->af_Param[15] = 1.0f;
  GRO_ParticleEmit(object_, g_, list_, 0.0f, 1, false);
  GRO_ParticleUpdate(object_, g_, list_, 0.1f, false);
  ASSERT_EQ(Source().uw_NbParticles, 1);
  EXPECT_EQ(Source().dst_Particle[0].ul_Flags & 3, GRO_Cul_P_Death);
  // 0.1 s counts as six steps, and all six are taken off the new death time: 1 - 6 x 0.016667 =
  // 0.899998. The 0.05 s the main phase still had is not subtracted first.
  EXPECT_FLOAT_EQ(Source().dst_Particle[0].f_TimeLeft, 1.0f - 6 * 0.016667f);
}

// The sound hook is a plain function pointer that cannot carry state, so the calls are counted in
// a global.
int g_impacts = 0;
bool CountImpact(u32 sound, OBJ_tdst_GameObject*, const MATH_tdst_Vector*) {
  EXPECT_EQ(sound, 77u);
  ++g_impacts;
  return true;
}

TEST_F(ParticleObject, FloorKillsReplaceTheFlagsAndEveryTenthPlaysTheSound) {
  auto* saved = GRO_gpfn_PlayImpactSound;
  GRO_gpfn_PlayImpactSound = CountImpact;
  g_impacts = 0;
  // The kill count is global and decides which kills are heard, so it has to start at 0: kills 10
  // and 20 of the 25 play the sound, which makes two calls.
  GRO_gul_FloorKills = 0;
  g_->ul_Flags |= GRO_Cul_PG_Floor | GRO_Cul_PG_FloorKills;
  g_->af_Param[23] = 0.0f;
  g_->l_ImpactSound = 77;
  GRO_ParticleEmit(object_, g_, list_, 0.0f, 25, false);
  for (u32 i = 0; i < 25; ++i) {
    GRO_tdst_Particle& p = Source().dst_Particle[i];
    // Extra bits are set beforehand so that the exact comparison below shows the flags being
    // replaced. If the death bit were merely added, these would survive.
    p.ul_Flags |= GRO_Cul_P_Birth | 0x4000;
    p.st_Pos = {0, 0, 0.5f};
    // One step at this speed covers 2 units, from 0.5 to about -1.5, so all the particles cross
    // the floor in a single update and are put back at height 0.
    p.st_Speed = {0, 0, -120.0f};
  }
  GRO_ParticleUpdate(object_, g_, list_, 1.0f / 60.0f, false);
  EXPECT_EQ(GRO_gul_FloorKills, 25u);
  EXPECT_EQ(g_impacts, 2);
  for (u32 i = 0; i < 25; ++i) {
    EXPECT_EQ(Source().dst_Particle[i].ul_Flags, GRO_Cul_P_Death);
    EXPECT_EQ(Source().dst_Particle[i].st_Pos.z, 0.0f);
  }
  // The hook is global and has to be given back for the tests that follow.
  GRO_gpfn_PlayImpactSound = saved;
}

TEST_F(ParticleObject, FloorBouncesWithoutTheKillFlag) {
  g_->ul_Flags |= GRO_Cul_PG_Floor;
  g_->af_Param[23] = 0.0f;
  // Share of the speed kept in a bounce: -60 comes back as +30.
  g_->af_Param[24] = 0.5f;
  GRO_ParticleEmit(object_, g_, list_, 0.0f, 1, false);
  GRO_tdst_Particle& p = Source().dst_Particle[0];
  // The step leads from 1.5 to about 0.5, still above the floor height of 0, and yet the particle
  // is expected on the floor and bouncing. The contact test therefore acts before the position
  // itself passes the floor.
  p.st_Pos = {0, 0, 1.5f};
  p.st_Speed = {0, 0, -60.0f};
  GRO_ParticleUpdate(object_, g_, list_, 1.0f / 60.0f, false);
  EXPECT_EQ(p.st_Pos.z, 0.0f);
  EXPECT_FLOAT_EQ(p.st_Speed.z, 30.0f);
}

// A frame time counts in 120ths of a second: 0.02 s adds 2, and the frame
// moves on at the update that finds the count at the frame time or past it.
TEST_F(ParticleObject, FramesWaitForTheFrameTime) {
  // The grid gives four frames, enough for the highest frame expected here, 3, so looping does not
  // show in the results.
  g_->uc_GridX = 2;
  g_->uc_GridY = 2;
  g_->ul_Flags2 = 1;  // looping
  struct Case {
    u8 frameTime;
    std::vector<u32> frames;
  };
  const Case cases[] = {
      {4, {0, 0, 1, 1, 1, 2, 2}},
      {3, {0, 0, 1, 1, 1, 2, 2}},  // 4 is already past 3
      {2, {0, 1, 1, 2, 2, 3, 3}},
  };
  for (const Case& c : cases) {
    g_->uc_FrameTime = c.frameTime;
    g_->l_ChangeCounter++;
    GRO_ParticleSourcesRebuild(g_, list_);
    GRO_ParticleEmit(object_, g_, list_, 0.0f, 1, false);
    std::vector<u32> seen;
    for (int i = 0; i < 7; ++i) {
      // With a frame time of 4 the count goes 0, 2, 4; the third update finds 4, moves the frame
      // and starts from 0 without adding. That is why the next move comes three updates later.
      // With 3 the pattern is the same, so the excess of 1 is dropped, not carried over.
      GRO_ParticleUpdate(object_, g_, list_, 0.02f, false);
      seen.push_back((Source().dst_Particle[0].ul_Flags & GRO_Cul_P_FrameMask) >> GRO_Cul_P_FrameShift);
    }
    // The frame time is a byte and would be printed as a character, so it is widened for the
    // message.
    EXPECT_EQ(seen, c.frames) << int{c.frameTime};
  }
}

// The floor is checked only by a generator that has one: a ceiling alone
// takes the same path and lets the particle fall through the floor height.
TEST_F(ParticleObject, OnlyAGeneratorWithAFloorBouncesOnIt) {
  g_->af_Param[23] = 0.0f;
  g_->af_Param[24] = 0.5f;
  g_->af_Param[25] = 100.0f;  // the ceiling, far above
  struct Case {
    u32 flags;
    float z, speed;
  } cases[] = {
      {GRO_Cul_PG_Floor, 0.0f, 30.0f},
      {GRO_Cul_PG_Ceiling, 0.5f, -60.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.flags);
    // The flags are set as a whole, so the floor flag of the first case does not carry over into
    // the ceiling case.
    g_->ul_Flags = GRO_Cul_PG_Active | c.flags;
    g_->l_ChangeCounter++;
    GRO_ParticleSourcesRebuild(g_, list_);
    GRO_ParticleEmit(object_, g_, list_, 0.0f, 1, false);
    GRO_tdst_Particle& p = Source().dst_Particle[0];
    p.st_Pos = {0, 0, 1.5f};
    // Both cases make the same step of about 1 unit down from 1.5. With the floor the particle
    // lands at 0 and turns round; with the ceiling alone it is at about 0.5 and keeps its speed.
    p.st_Speed = {0, 0, -60.0f};
    GRO_ParticleUpdate(object_, g_, list_, 1.0f / 60.0f, false);
    EXPECT_NEAR(p.st_Pos.z, c.z, 1e-4f);
    EXPECT_FLOAT_EQ(p.st_Speed.z, c.speed);
  }
}

// A source made for a target keeps its place in the target's frame: each
// emission puts it there again from where the target stands.
TEST_F(ParticleObject, ATargetedSourceFollowsItsTarget) {
  OBJ_tdst_GameObject* target = OBJ_GameObject_Create(OBJ_C_IdentityFlag_BaseObject);
  // This points at the target's own matrix, so writing m->T further down moves the target itself.
  MATH_tdst_Matrix* m = OBJ_pst_GetAbsoluteMatrix(target);
  MATH_SetIdentityMatrix(m);
  m->T = {10, 20, 30};
  // The matrix was set up as an identity, so its type has to be told that it now carries a
  // translation.
  m->lType |= MATH_Ci_Translation;
  const MATH_tdst_Vector at{1, 2, 3};
  // The list already holds the default source, so the new one sits at position 1 and its id is
  // above 1.
  ASSERT_GT(GRO_ParticleGeneratorAddSource(g_, object_, &at, nullptr, nullptr, nullptr, target), 1);
  struct Case {
    MATH_tdst_Vector target, source;
  } cases[] = {
      {{10, 20, 30}, {11, 22, 33}},
      {{-100, 0, 5}, {-99, 2, 8}},
  };
  for (const Case& c : cases) {
    m->T = c.target;
    // The source moves as part of the emission, so each new target position needs one before the
    // source is looked at. With unrotated axes its place is a plain sum: (10, 20, 30) + (1, 2, 3)
    // = (11, 22, 33).
    GRO_ParticleEmit(object_, g_, list_, 0.0f, 1, false);
    EXPECT_FLOAT_EQ(Source(1).st_Matrix.T.x, c.source.x);
    EXPECT_FLOAT_EQ(Source(1).st_Matrix.T.y, c.source.y);
    EXPECT_FLOAT_EQ(Source(1).st_Matrix.T.z, c.source.z);
    EXPECT_FLOAT_EQ(Source(1).st_Matrix.I.x, 1.0f);
  }
  // The list goes before the target, because one of its sources was made for that target. The
  // pointer is cleared since the list no longer exists when the teardown runs.
  GRO_VisualFreeParticleSources(visual_);
  list_ = nullptr;
  OBJ_GameObject_Remove(target, 0);
}

TEST_F(ParticleObject, FramesLoopPingPongOrStopAtTheLast) {
  g_->uc_GridX = 2;
  g_->uc_GridY = 2;  // four frames
  // With a frame time of 0 the count has reached its limit at once, so each update moves the
  // frame, even the updates of zero seconds below.
  g_->uc_FrameTime = 0;
  struct Case {
    u32 mode;
    std::vector<u32> frames;
  };
  const Case cases[] = {
      {1, {1, 2, 3, 0, 1}},  // looping
      {0, {1, 2, 3, 3, 3}},  // stops at the last
      {4, {1, 2, 3, 2, 1}},  // ping-pong
  };
  for (const Case& c : cases) {
    // Bit 1 selects looping and bit 4 ping-pong; with neither the particle stays on frame 3.
    // Ping-pong turns at the last frame without showing it twice.
    g_->ul_Flags2 = c.mode;
    g_->l_ChangeCounter++;
    GRO_ParticleSourcesRebuild(g_, list_);
    GRO_ParticleEmit(object_, g_, list_, 0.0f, 1, false);
    std::vector<u32> seen;
    for (int i = 0; i < 5; ++i) {
      GRO_ParticleUpdate(object_, g_, list_, 0.0f, false);
      seen.push_back((Source().dst_Particle[0].ul_Flags & GRO_Cul_P_FrameMask) >> GRO_Cul_P_FrameShift);
    }
    EXPECT_EQ(seen, c.frames) << c.mode;
  }
}


TEST_F(ParticleObject, RadialPushOneOrientedParticleAndAttraction) {
  GRO_ParticleEmit(object_, g_, list_, 0.0f, 1, false);
  GRO_tdst_Particle& p = Source().dst_Particle[0];
  p.st_Pos = {2, 0, 0};
  // d = (2, 0, 0), r = 0.5: velocity = d x ((1 - 0.5 b) x -(0.5 a)).
  const MATH_tdst_Vector centre{0, 0, 0};
  // With a = 4 and b = 1 the factor is 0.5 x -2 = -1, so a particle at x = 2 gets a speed of -2: a
  // positive strength pulls toward the centre.
  GRO_ParticleRadialPush(nullptr, list_, &centre, 4.0f, 1.0f, 0.0f);
  EXPECT_FLOAT_EQ(p.st_Speed.x, 2.0f * (0.5f * -2.0f));
  EXPECT_FLOAT_EQ(p.st_Speed.y, 0.0f);

  // One particle with its own orientation: flag 8, quaternion of the axes.
  const MATH_tdst_Vector at{1, 2, 3}, x{0, 1, 0}, y{-1, 0, 0}, z{0, 0, 1};
  // The axes send x to y and y to -x. The flag value 0x20 is kept, and the flag for an own
  // orientation is added to it.
  GRO_ParticleEmitOne(g_, object_, &at, &x, &y, &z, 0x20);
  ASSERT_EQ(Source().uw_NbParticles, 2);
  const GRO_tdst_Particle& o = Source().dst_Particle[1];
  EXPECT_EQ(o.ul_Flags, 0x20u | GRO_Cul_P_Oriented);
  EXPECT_EQ(o.st_Pos.z, 3.0f);
  MATH_tdst_Quaternion q;
  // An oriented particle keeps the x, y and z of its quaternion in the packed words and w in the
  // rotation word, as raw float bits; hence the byte copies. Such a particle has no separate
  // rotation angle.
  std::memcpy(&q, &o.aul_Packed[0], 12);
  std::memcpy(&q.w, &o.ul_Rotation, 4);
  // A quaternion and its negative stand for the same rotation, so the sign is left out of the
  // check.
  EXPECT_NEAR(std::fabs(q.w), std::sqrt(0.5f), 1e-4f);  // a quarter turn about z
  EXPECT_NEAR(std::fabs(q.z), std::sqrt(0.5f), 1e-4f);

  // Attraction toward the working matrix: a step of af_Motion 1 x d; close
  // particles enter their death phase.
  g_->ul_Flags |= GRO_Cul_PG_Motion;
  g_->uc_Motion = 2;
  g_->af_Motion[1] = 0.5f;
  g_->af_Param[14] = g_->af_Param[15] = 5.0f;
  g_->st_Matrix.T = {0, 0, 0};
  p.st_Pos = {4, 0, 0};
  // Cutting the live count to 1 drops the oriented particle and leaves p alone for the attraction
  // steps.
  Source().uw_NbParticles = 1;
  // The attraction is applied even for an update of zero seconds: 4 loses 0.5 x 4 and becomes 2.
  // It works per update and is not scaled by the time passed.
  GRO_ParticleUpdate(object_, g_, list_, 0.0f, false);
  EXPECT_FLOAT_EQ(p.st_Pos.x, 2.0f);
  EXPECT_EQ(p.ul_Flags & GRO_Cul_P_Death, 0u);
  p.st_Pos = {0.1f, 0, 0};
  GRO_ParticleUpdate(object_, g_, list_, 0.0f, false);
  EXPECT_EQ(p.ul_Flags & GRO_Cul_P_Death, GRO_Cul_P_Death);
  // Coming close starts a full death phase, its length taken from parameters 14 and 15, instead of
  // removing the particle at once.
  EXPECT_FLOAT_EQ(p.f_TimeLeft, 5.0f);
}

// After an update, an active burst or stopped generator with nothing left
// to show (no particle, no burst budget) marks its object for redraw.
TEST_F(ParticleObject, AnEmptyBurstOrStoppedGeneratorMarksItsObject) {
  struct Case {
    const char* what;
    u32 flags;
    i32 budget;
    bool live;
    bool marked;
  } cases[] = {
      {"burst spent", GRO_Cul_PG_Burst, 0, false, true},
      {"burst with budget", GRO_Cul_PG_Burst, 5, false, false},
      {"stopped", GRO_Cul_PG_Stopped, 0, false, true},
      {"neither", 0, 0, false, false},
      {"burst with a live particle", GRO_Cul_PG_Burst, 0, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    g_->ul_Flags = GRO_Cul_PG_Active | c.flags;
    Source().l_Budget = c.budget;
    Source().uw_NbParticles = 0;
    if (c.live) {
      // Storage is taken directly instead of through an emission, so the budget of the case stays
      // as the table gives it.
      GRO_ParticleSourceAllocParticles(g_, list_, 0);
      ASSERT_NE(Source().dst_Particle, nullptr);
      // Pool memory may hold values from an earlier use. Zeroed flags mean the main phase, and the
      // time set next keeps the particle alive through the update.
      std::memset(&Source().dst_Particle[0], 0, sizeof(GRO_tdst_Particle));
      Source().dst_Particle[0].f_TimeLeft = 100.0f;
      Source().uw_NbParticles = 1;
    }
    // Cleared for each case so that the mark read below can only come from this update.
    object_->uc_Kind = 0;
    GRO_ParticleUpdate(object_, g_, list_, 1.0f / 60.0f, false);
    EXPECT_EQ((object_->uc_Kind & 0x8) != 0, c.marked);
    // The mark goes on the object alone; the generator itself stays active.
    EXPECT_TRUE(g_->ul_Flags & GRO_Cul_PG_Active);
  }
}

TEST_F(ParticleObject, ReinitRebuildsTheListOfTheObjectBeingReset) {
  GRO_ParticleEmit(object_, g_, list_, 0.0f, 4, false);
  ASSERT_EQ(Source().uw_NbParticles, 4);
  // The reinit rebuilds a list when this global names its object. It is cleared right after, since
  // the second half of the test depends on it being null.
  OBJ_gpst_Resetting = object_;
  GRO_ParticleGeneratorReinit(&g_->st_Header);
  OBJ_gpst_Resetting = nullptr;
  EXPECT_EQ(list_->l_ChangeCounter, g_->l_ChangeCounter);
  EXPECT_EQ(Source().uw_NbParticles, 0);
  EXPECT_EQ(Source().dst_Particle, nullptr);
  // The rebuild has to give the blocks back to the pool before it forgets the particle pointer;
  // otherwise they would stay marked as used.
  for (u32 w : GRO_gaul_ParticlePoolBits) EXPECT_EQ(w, 0u);
  // Another object's reset only moves the counter.
  GRO_ParticleEmit(object_, g_, list_, 0.0f, 2, false);
  GRO_ParticleGeneratorReinit(&g_->st_Header);
  // The two counters now differ, which marks the list as out of date. Its two particles stay until
  // something rebuilds it.
  EXPECT_NE(list_->l_ChangeCounter, g_->l_ChangeCounter);
  EXPECT_EQ(Source().uw_NbParticles, 2);
}

// ---------------------------------------------------------------------------
// Drawing.

// Triangle counts of the elements drawn.
std::vector<i32> g_drawn;

// Adds a display whose driver records instead of drawing, so tests can call the full render
// function. The driver entries are plain function pointers, so the lambdas capture nothing and
// write to the global g_drawn.
class ParticleDraw : public ParticleObject {
 protected:
  void SetUp() override {
    ParticleObject::SetUp();
    // Particles are drawn through a shared geometry object, so that type has to be registered as
    // well as the generator.
    GRO_GeometryRegister();
    GDI_DisplayListsInit();
    dd_ = GDI_CreateDisplayData();
    dd_->st_Driver.SetMatrix = [](const MATH_tdst_Matrix*) { return 0; };
    dd_->st_Driver.SetDrawMode = [](i16, u32, u32) {};
    dd_->st_Driver.DrawElement = [](const void* e, const MATH_tdst_Vector*, const void*, u32) {
      g_drawn.push_back(static_cast<const GRO_tdst_Element*>(e)->l_NbTriangles);
      return 0;
    };
    g_drawn.clear();
    GDI_gpst_CurrentDisplayData = dd_;
    GDI_InitMatrixStack(&dd_->st_MatrixStack, nullptr);
    // With the loop running, a render also updates and emits. Tests that place particles by hand
    // set this back to 0 so that a render just draws.
    ENG_gb_LoopRunning = 1;
    // At the rate of 10 used below, this gives 2.5 particles a frame: 2 in the first, 3 in the
    // second.
    ENG_gf_FrameTime = 0.25f;
    object_->uc_Fade = 255;
  }
  void TearDown() override {
    ENG_gb_LoopRunning = 0;
    GFX_FreeSharedGeometry();
    GDI_DestroyDisplayData(dd_);
    GDI_gpst_CurrentDisplayData = nullptr;
    // The base teardown runs last because it frees the object and generator that the drawing state
    // was built around.
    ParticleObject::TearDown();
  }
  GDI_tdst_DisplayData* dd_ = nullptr;
};

TEST_F(ParticleDraw, AnInactiveGeneratorHidesItsObject) {
  g_->ul_Flags &= ~GRO_Cul_PG_Active;
  g_->f_Rate = 10.0f;
  object_->uc_Kind = 0;
  GRO_ParticleGeneratorRender(object_);
  // Bit 0x8 is the same mark an emptied burst puts on its object. The rate is set, so the empty
  // source shows that an inactive generator does not emit either.
  EXPECT_EQ(object_->uc_Kind & 0x8, 0x8);
  EXPECT_EQ(Source().uw_NbParticles, 0);
}

TEST_F(ParticleDraw, UpdateAndEmissionRunOncePerDisplayFrame) {
  g_->f_Rate = 10.0f;
  dd_->ul_FrameCounter = 5;
  GRO_ParticleGeneratorRender(object_);
  EXPECT_EQ(Source().uw_NbParticles, 2);
  // The frame counter has not moved, so this call draws without advancing time; otherwise each
  // extra view would speed the effect up.
  GRO_ParticleGeneratorRender(object_);  // a second view of the same frame
  EXPECT_EQ(Source().uw_NbParticles, 2);
  dd_->ul_FrameCounter = 6;
  GRO_ParticleGeneratorRender(object_);
  EXPECT_EQ(Source().uw_NbParticles, 5);
  // Frozen generators neither move nor emit.
  g_->ul_Flags |= GRO_Cul_PG_Frozen;
  dd_->ul_FrameCounter = 7;
  GRO_ParticleGeneratorRender(object_);
  // The frame is a new one and would have added 2 particles, so the unchanged count is due to the
  // frozen flag.
  EXPECT_EQ(Source().uw_NbParticles, 5);
}

TEST_F(ParticleDraw, LiveParticlesAreDrawnThroughTheSharedGeometry) {
  g_->f_Rate = 10.0f;
  // All four phase colours are the same, so the expected colour does not depend on how far a
  // particle is through its life.
  g_->ul_ColorBirth = g_->ul_ColorMain = g_->ul_ColorMainEnd = g_->ul_ColorDeath = 0xFF123456u;
  dd_->ul_FrameCounter = 5;
  GRO_ParticleGeneratorRender(object_);
  ASSERT_EQ(Source().uw_NbParticles, 2);
  // One element of two triangles per particle, in the shared effect object.
  EXPECT_EQ(g_drawn, std::vector<i32>{4});
  ASSERT_NE(GFX_gpst_SharedGeometry, nullptr);
  EXPECT_EQ(GFX_gpst_SharedGeometry->l_NbPoints, 8);
  // The shared geometry carries the particles' colours to the draw.
  ASSERT_NE(GFX_gpst_SharedGeometry->pul_Colors.get(), nullptr);
  // The colours of the points start one entry into the array, so the first entry is stepped over.
  const u32* colors = GFX_gpst_SharedGeometry->pul_Colors.get() + 1;
  for (int i = 0; i < 8; ++i) EXPECT_EQ(colors[i], 0xFF123456u) << i;
  dd_->ul_FrameCounter = 6;
  GRO_ParticleGeneratorRender(object_);
  // The second frame has 5 particles and therefore 10 triangles, again in a single element.
  EXPECT_EQ(g_drawn, (std::vector<i32>{4, 10}));
}

TEST_F(ParticleDraw, TransparentGeneratorsGoToTheSortedLists) {
  g_->ul_Flags |= GRO_Cul_PG_Transparent;
  g_->f_Rate = 10.0f;
  dd_->ul_FrameCounter = 1;
  GRO_ParticleGeneratorRender(object_);
  EXPECT_EQ(Source().uw_NbParticles, 0);  // deferred: no update yet
  dd_->ul_DrawState |= 0x4;  // drawn from the lists
  // This is still frame 1, and yet the generator updates now: the deferred call before it must not
  // use up the frame, or transparent particles would not move.
  GRO_ParticleGeneratorRender(object_);
  EXPECT_EQ(Source().uw_NbParticles, 2);
  // The first render put the object into a list, and the lists are emptied before the teardown
  // removes that object.
  GDI_DisplayListsInit();
}

TEST_F(ParticleDraw, QuadsFaceTheCameraWithTheRotationAndPhaseColour) {
  MATH_InitModule();
  GRO_ParticleEmit(object_, g_, list_, 0.0f, 2, false);
  GRO_tdst_Particle* p = Source().dst_Particle;
  p[0].st_Pos = {10, 20, 30};
  p[0].ul_Rotation = 0;
  p[1].st_Pos = {0, 0, 0};
  // The rotation sits in the top ten bits, so a full turn has 1024 steps and 256 is a quarter.
  p[1].ul_Rotation = 256u << 22;  // a quarter turn
  p[1].ul_Flags = GRO_Cul_P_Birth;
  p[1].f_TimeLeft = 1.0f;
  // The time left times the inverse duration gives t, which runs from 1 at the start of a phase to
  // 0 at its end.
  p[1].f_InvDuration = 1.0f;  // t = 1: the birth colour
  g_->ul_ColorBirth = 0xFF0000FFu;
  // Set after the emission, and the quads below still come out with size 2: a constant size is
  // read from the generator when drawing. Sizes are half extents, so a particle at x = 10 reaches
  // from 8 to 12.
  g_->af_Param[8] = g_->af_Param[9] = 2.0f;  // constant sizes: 2 and 1
  MATH_tdst_Matrix camera;
  MATH_SetIdentityMatrix(&camera);
  MATH_tdst_Vector points[8];
  float uvs[4][2];
  GRO_tdst_Triangle tris[4];
  u32 colors[8];
  // The last two numbers are the room in the buffers: 2 quads and 4 UV pairs, which a single frame
  // needs.
  GRO_tdst_ParticleQuads out{points, uvs, tris, colors, 2, 4};
  ASSERT_EQ(GRO_ParticleBuildQuads(object_, g_, list_, &camera, &out), 2u);
  // a = I x 2, b = J x 1: corners p - a - b, p - a + b, p + a + b, p + a - b.
  const MATH_tdst_Vector want0[4] = {{8, 19, 30}, {8, 21, 30}, {12, 21, 30}, {12, 19, 30}};
  for (int i = 0; i < 4; ++i) {
    EXPECT_FLOAT_EQ(points[i].x, want0[i].x) << i;
    EXPECT_FLOAT_EQ(points[i].y, want0[i].y) << i;
  }
  // Rotated a quarter: a' = b = (0, 1), b' = -a = (-2, 0).
  EXPECT_NEAR(points[4].x, 2.0f, 1e-5f);
  // The first corner is p - a' - b' = (0, 0) - (0, 1) + (2, 0) = (2, -1).
  EXPECT_NEAR(points[4].y, -1.0f, 1e-5f);
  EXPECT_EQ(colors[0], 0xFF808080u);
  EXPECT_EQ(colors[4], 0xFF0000FFu);
  // Triangles (0, 1, 2) and (2, 3, 0) with the corner UVs of one frame.
  EXPECT_EQ(tris[2].auw_Index[0], 4);
  // Point indices go on from quad to quad, so the second one uses (4, 5, 6) and (6, 7, 4).
  EXPECT_EQ(tris[3].auw_Index[0], 6);
  EXPECT_EQ(tris[3].auw_Index[2], 4);
  // UV indices follow the corners 2, 3, 0 of the frame. They are not shifted per particle, because
  // particles on the same frame share its four UV pairs.
  EXPECT_EQ(tris[1].auw_UV[1], 3);
  EXPECT_FLOAT_EQ(uvs[0][0], 1.0f);
  EXPECT_FLOAT_EQ(uvs[2][1], 1.0f);
}

TEST_F(ParticleDraw, FrameCellsSplitTheTextureRowByRow) {
  g_->uc_GridX = 2;
  g_->uc_GridY = 2;
  GRO_ParticleEmit(object_, g_, list_, 0.0f, 1, false);
  Source().dst_Particle[0].ul_Flags = 3u << GRO_Cul_P_FrameShift;
  MATH_tdst_Matrix camera;
  MATH_SetIdentityMatrix(&camera);
  MATH_tdst_Vector points[4];
  // Two by two frames with four corners each need 16 UV pairs.
  float uvs[16][2];
  GRO_tdst_Triangle tris[2];
  // The colour buffer may be null, for a caller that has no use for colours.
  GRO_tdst_ParticleQuads out{points, uvs, tris, nullptr, 1, 16};
  ASSERT_EQ(GRO_ParticleBuildQuads(object_, g_, list_, &camera, &out), 1u);
  // Frame 3: column 1, row 1: u 0.5..1, v 0.5 down to 0.
  EXPECT_FLOAT_EQ(uvs[12][0], 1.0f);
  // The corners of frame n start at entry 4n, so frame 3 uses entries 12 to 15. Rows count down
  // the texture, which puts the second row at v = 0 to 0.5.
  EXPECT_FLOAT_EQ(uvs[12][1], 0.0f);
  EXPECT_FLOAT_EQ(uvs[14][0], 0.5f);
  EXPECT_FLOAT_EQ(uvs[14][1], 0.5f);
  EXPECT_EQ(tris[0].auw_UV[0], 12);
  EXPECT_EQ(tris[1].auw_UV[1], 15);
}


std::vector<MATH_tdst_Matrix> g_instances;
// The matrix is copied at the moment of the draw, because the generator lends the instance a place
// for each particle and restores its own afterwards.
void RecordInstance(OBJ_tdst_GameObject* o) { g_instances.push_back(*OBJ_pst_GetAbsoluteMatrix(o)); }

// An instance object whose graphic object, of a type of its own, records
// where and how big each draw puts it; drawn by every mask.
constexpr i32 kRecordingType = 9;
OBJ_tdst_GameObject* RecordingInstance() {
  GRO_gast_TypeTable[kRecordingType].Render = RecordInstance;
  GRO_gast_TypeTable[kRecordingType].PreRender = [](OBJ_tdst_Visual*, GRO_tdst_Object** out) {
    *out = nullptr;
    return 1;
  };
  // Static, because the visual keeps a pointer to it after this function has returned.
  static GRO_tdst_Object fake;
  GRO_Init(&fake, kRecordingType);
  OBJ_tdst_GameObject* inst = OBJ_GameObject_Create(OBJ_C_IdentityFlag_BaseObject | OBJ_C_IdentityFlag_Visu);
  MATH_SetIdentityMatrix(inst->pst_Matrix.get());
  OBJ_pst_GetVisual(inst)->pst_GraphicObject = &fake;
  // The mask has all bits set, so the instance passes whatever draw mask the display uses.
  OBJ_pst_GetVisual(inst)->ul_DrawMask = 0xFFFFFFFFu;
  return inst;
}
void RemoveRecordingInstance(OBJ_tdst_GameObject* inst) {
  // The graphic object is static and must not be reached by the removal, so it is taken off the
  // visual first. The type table is global, so its entry is put back as well.
  OBJ_pst_GetVisual(inst)->pst_GraphicObject = nullptr;
  OBJ_GameObject_Remove(inst, 0);
  GRO_gast_TypeTable[kRecordingType].Render = nullptr;
  GRO_gast_TypeTable[kRecordingType].PreRender = GRO_DefaultPreRender;
}

TEST_F(ParticleDraw, InstancesAreDrawnOncePerParticleAtItsPlaceAndSize) {
  OBJ_tdst_GameObject* inst = RecordingInstance();
  dd_->ul_DefaultDrawMask = 0xFFFFFFFFu;
  g_->ul_Flags |= GRO_Cul_PG_Instances;
  g_->pst_InstanceObject = inst;
  g_->l_ChangeCounter++;
  GRO_ParticleSourcesRebuild(g_, list_);
  GRO_ParticleEmit(object_, g_, list_, 0.0f, 3, false);
  GRO_tdst_Particle* p = Source().dst_Particle;
  p[0].st_Pos = {1, 2, 3};
  p[0].f_Size1 = 2.0f;
  // A particle without size is left out altogether, so three particles give two draws, and the
  // second recorded matrix belongs to p[2].
  p[1].f_Size1 = 0.0f;  // too small: skipped
  p[2].st_Pos = {4, 5, 6};
  p[2].f_Size1 = 0.5f;
  g_instances.clear();
  ENG_gb_LoopRunning = 0;  // no update or emission: only the drawing
  GRO_ParticleGeneratorRender(object_);
  ASSERT_EQ(g_instances.size(), 2u);
  EXPECT_EQ(g_instances[0].T.y, 2.0f);
  EXPECT_EQ(g_instances[1].T.z, 6.0f);
  MATH_tdst_Vector scale;
  MATH_GetScale(&scale, &g_instances[0]);
  EXPECT_FLOAT_EQ(scale.x, 2.0f);
  MATH_GetScale(&scale, &g_instances[1]);
  EXPECT_FLOAT_EQ(scale.z, 0.5f);
  // The instance's own matrix is given back.
  EXPECT_EQ(inst->pst_Matrix->T.x, 0.0f);
  RemoveRecordingInstance(inst);
}

// A particle in its birth phase grows in from nothing when its generator
// asks for it: its size times the part of the phase gone; a particle in its
// main phase, or a generator that does not ask, keeps the full size.
TEST_F(ParticleDraw, OnlyABirthPhaseOfAShrinkingGeneratorScalesTheInstance) {
  OBJ_tdst_GameObject* inst = RecordingInstance();
  dd_->ul_DefaultDrawMask = 0xFFFFFFFFu;
  g_->pst_InstanceObject = inst;
  struct Case {
    bool birth, shrink;
    float scale;
  } cases[] = {
      {true, true, 1.5f},  // a quarter of the phase left: 2 x 0.75
      {true, false, 2.0f},
      {false, true, 2.0f},
  };
  // Taken once before the loop, so the shrink flag of one case is not carried into the next.
  const u32 flags = g_->ul_Flags | GRO_Cul_PG_Instances;
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.birth << c.shrink);
    g_->ul_Flags = flags | (c.shrink ? GRO_Cul_PG_BirthShrink : 0u);
    g_->l_ChangeCounter++;
    GRO_ParticleSourcesRebuild(g_, list_);
    GRO_ParticleEmit(object_, g_, list_, 0.0f, 1, false);
    GRO_tdst_Particle& p = Source().dst_Particle[0];
    // Replaces the two phase bits and leaves the other flags as the emission set them.
    p.ul_Flags = (p.ul_Flags & ~3u) | (c.birth ? GRO_Cul_P_Birth : 0u);
    p.f_Size1 = 2.0f;
    // With an inverse duration of 1 a quarter of the phase is left, so 0.75 of it has passed and
    // the size of 2 is drawn as 1.5.
    p.f_TimeLeft = 0.25f;
    p.f_InvDuration = 1.0f;
    g_instances.clear();
    ENG_gb_LoopRunning = 0;
    GRO_ParticleGeneratorRender(object_);
    ASSERT_EQ(g_instances.size(), 1u);
    MATH_tdst_Vector scale;
    MATH_GetScale(&scale, &g_instances[0]);
    EXPECT_FLOAT_EQ(scale.x, c.scale);
  }
  // The link is cut before the instance is removed, so the generator does not keep a pointer to an
  // object that is gone.
  g_->pst_InstanceObject = nullptr;
  RemoveRecordingInstance(inst);
}

// The instance object comes from data: a generator whose instance is its
// own object (or leads back to it) draws no instance of it, where it would
// draw itself for ever.
TEST_F(ParticleDraw, AnInstanceThatLeadsBackToItsGeneratorIsNotDrawn) {
  OBJ_pst_GetVisual(object_)->ul_DrawMask = 0xFFFFFFFFu;
  dd_->ul_DefaultDrawMask = 0xFFFFFFFFu;
  g_->ul_Flags |= GRO_Cul_PG_Instances;
  // The shortest possible loop: the generator's object is its own instance. The open draw masks
  // make sure that a mask is not what stops the draw.
  g_->pst_InstanceObject = object_;
  g_->l_ChangeCounter++;
  GRO_ParticleSourcesRebuild(g_, list_);
  GRO_ParticleEmit(object_, g_, list_, 0.0f, 3, false);
  for (u32 i = 0; i < 3; ++i) Source().dst_Particle[i].f_Size1 = 1.0f;
  const MATH_tdst_Vector at = object_->pst_Matrix->T;
  ENG_gb_LoopRunning = 0;
  GRO_ParticleGeneratorRender(object_);
  EXPECT_TRUE(g_drawn.empty());
  // An instance lends its matrix to the particles, so the object's own place is checked to be
  // unchanged after the refused draw.
  EXPECT_EQ(object_->pst_Matrix->T.x, at.x);
  EXPECT_EQ(Source().uw_NbParticles, 3);
  g_->pst_InstanceObject = nullptr;
}

// ---------------------------------------------------------------------------
// Files.

class ParticleFile : public bigtest::BigTest {
 protected:
  void SetUp() override {
    BigTest::SetUp();
    GRO_InitTypeTable();
    GRO_ParticleGeneratorRegister();
  }
  // Bytes 4 to 7 of a file hold the header version and the generator data starts at byte 8. The
  // file needs at least 8 bytes, as a shorter one would make the unsigned size wrap around.
  GRO_tdst_ParticleGenerator* Read(const Bytes& file) {
    u32 version;
    std::memcpy(&version, file.data() + 4, 4);
    return GRO_ParticleGeneratorRead(file.data() + 8, static_cast<u32>(file.size() - 8), version);
  }
};

TEST_F(ParticleFile, EveryVersionReadsBackWhatTheWriterWrote) {
  for (u32 v = 9; v <= 23; ++v) {
    grotool::ParticleGeneratorFile f;
    f.version = v;
    // From version 21 on the header carries the version itself. Below that the header holds a
    // lower number, and the data has a version word of its own that counts.
    f.headerVersion = v < 21 ? 5 : v;
    f.particles = 40;
    f.flags = 0x1041;
    f.flags2 = 0x1;
    f.shape = 3;
    f.speedMode = 2;
    // Each parameter gets its own value, so a swapped or skipped one shows up, and the halves are
    // exact as floats.
    for (int i = 0; i < 31; ++i) f.params[i] = static_cast<float>(i) + 0.5f;
    f.rate = 12.0f;
    f.colorBirth = 0x10203040;
    f.colorMain = 0x20406080;
    f.colorMainEnd = 0x30303030;
    f.colorDeath = 0x40404040;
    f.gridX = 2;
    f.gridY = 3;
    f.frameTime = 10;
    f.quadAxis1 = 1;
    f.quadAxis2 = 4;
    f.impactSound = 9;
    f.motion = 2;
    f.motion5 = 7.0f;
    f.motionVector = {1, 2, 3};
    GRO_tdst_ParticleGenerator* g = Read(grotool::ParticleGeneratorFileBytes(f));
    ASSERT_NE(g, nullptr) << v;
    EXPECT_EQ(g->l_NbParticles, 40);
    EXPECT_EQ(g->l_NbSources, 1);
    EXPECT_EQ(g->uc_Shape, 3);
    EXPECT_EQ(g->uc_SpeedMode, 2);
    EXPECT_EQ(g->f_Rate, 12.0f);
    for (int i = 0; i < 31; ++i) EXPECT_EQ(g->af_Param[i], f.params[i]) << v << " " << i;
    // The reader itself sets this flag, for versions 12 to 15.
    EXPECT_EQ(g->ul_Flags & GRO_Cul_PG_OldFile, v >= 12 && v < 16 ? GRO_Cul_PG_OldFile : 0u) << v;
    EXPECT_EQ(g->ul_Flags2, v >= 20 ? 1u : 0u);
    // Versions up to 12 have their colours blended halfway with 0 on reading; later ones come
    // through as they were written.
    EXPECT_EQ(g->ul_ColorMain, v <= 12 ? COLOR_Blend(0, f.colorMain, 0.5f) : f.colorMain) << v;
    if (v <= 10) {
      EXPECT_EQ(g->ul_ColorDeath, g->ul_ColorMain);  // one colour for all four
    }
    EXPECT_EQ(g->uc_GridX, v >= 12 ? 2 : 0);
    // Frame times up to version 20 are multiplied by 4 on reading, so 10 becomes 40. From 21 on
    // the number is taken as it stands, and before 12 there is none.
    EXPECT_EQ(g->uc_FrameTime, v >= 12 ? (v <= 20 ? 40 : 10) : 0) << v;
    EXPECT_EQ(g->c_QuadAxis1, v >= 17 ? 1 : 0);
    EXPECT_EQ(g->l_ImpactSound, v >= 18 ? 9 : -1);
    EXPECT_EQ(g->uc_Motion, v >= 22 ? 2 : 0);
    EXPECT_EQ(g->f_Motion5, v >= 23 ? 7.0f : 0.0f);
    EXPECT_EQ(g->st_MotionVector.z, v >= 22 ? 3.0f : 0.0f);
    MEM_Free(g);
  }
}

TEST_F(ParticleFile, OwnVersionWordAndLimits) {
  grotool::ParticleGeneratorFile f;
  f.headerVersion = 20;  // own version word 23
  f.version = 23;
  // One particle count too high is not an error: the file is still read, but the generator comes
  // back with 32 particles and inactive.
  f.particles = 501;
  f.flags2 = 0x30;
  GRO_tdst_ParticleGenerator* g = Read(grotool::ParticleGeneratorFileBytes(f));
  ASSERT_NE(g, nullptr);
  EXPECT_EQ(g->l_NbParticles, 32);
  EXPECT_EQ(g->ul_Flags & GRO_Cul_PG_Active, 0u);
  EXPECT_NE(g->ul_Flags & GRO_Cul_PG_Motion, 0u);
  EXPECT_EQ(g->f_Motion5, 0.0f);
  MEM_Free(g);
  // The neighbours of the accepted range 9 to 23, and a value that would pass a signed check
  // against the upper limit as -1.
  for (u32 v : {8u, 24u, 0xFFFFFFFFu}) {
    f.version = v;
    EXPECT_EQ(Read(grotool::ParticleGeneratorFileBytes(f)), nullptr) << v;
  }
}

TEST_F(ParticleFile, TruncatedFilesAreRefused) {
  grotool::ParticleGeneratorFile f;
  const Bytes whole = grotool::ParticleGeneratorFileBytes(f);
  // Starts at 8 because Read needs the header. Steps of 7 make the cuts fall at different offsets
  // inside the four-byte fields as well as between them.
  for (size_t cut = 8; cut < whole.size(); cut += 7) {
    const Bytes part(whole.begin(), whole.begin() + static_cast<long>(cut));
    EXPECT_EQ(Read(part), nullptr) << cut;
  }
}

TEST_F(ParticleFile, AVersion9FileByHand) {
  // count 5, own version 9, u16 flags 0x8040 (sign-extended), shape 1, speed 0,
  // params 0..3, rate, 4..16, 17, 19..21, 22, 18 (all 0 but rate 2.0), one
  // colour 0x80FF0000, params 23..30, shape key 0.
  Bytes b = {5, 0, 0, 0, 9, 0, 0, 0, 0x40, 0x80, 1, 0};
  // Appends n four-byte zeros, which read as 0.0f or 0, so the calls below can count fields
  // instead of bytes.
  auto zeros = [&](int n) { b.insert(b.end(), static_cast<size_t>(4 * n), 0); };
  zeros(4);
  b.insert(b.end(), {0, 0, 0, 0x40});  // 2.0f
  // In file order: parameters 4 to 16, then 17, then 19 to 21, then 22 and last 18, which this
  // version stores out of sequence.
  zeros(13 + 1 + 3 + 1 + 1);
  b.insert(b.end(), {0, 0, 0xFF, 0x80});
  zeros(8);
  zeros(1);
  // The header version given is 0, so the version word 9 inside the data decides how the rest is
  // read.
  GRO_tdst_ParticleGenerator* g = GRO_ParticleGeneratorRead(b.data(), static_cast<u32>(b.size()), 0);
  ASSERT_NE(g, nullptr);
  // The 16-bit value 0x8040 has its top bit set, so widening it with its sign fills the upper half
  // with ones.
  EXPECT_EQ(g->ul_Flags, 0xFFFF8040u);
  EXPECT_EQ(g->uc_Shape, 1);
  EXPECT_EQ(g->f_Rate, 2.0f);
  EXPECT_EQ(g->ul_ColorBirth, COLOR_Blend(0, 0x80FF0000u, 0.5f));
  EXPECT_EQ(g->l_ImpactSound, -1);
  MEM_Free(g);
  // One byte less cuts into the last field and the file is refused, which shows that the bytes
  // above are exactly what this version needs.
  b.pop_back();
  EXPECT_EQ(GRO_ParticleGeneratorRead(b.data(), static_cast<u32>(b.size()), 0), nullptr);
}

}  // namespace

}  // namespace particle_test
