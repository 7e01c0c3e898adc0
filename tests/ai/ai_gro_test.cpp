// Particle generators through the library: sources and their ids, refresh,
// flags, parameters, settings and the emitter.
#include <gtest/gtest.h>

#include <cstring>

#include "ai_call_fixture.h"
#include "gfx/gro/gro.h"
#include "gfx/gro/particle.h"
#include "gfx/mat/mat.h"
#include "platform/crt.h"

namespace ai_gro_test {

using namespace aitest;

// Runs script library functions by number on a game object whose visual holds one shared particle
// generator, then checks the generator, the source list and the object directly instead of relying
// only on what the calls return. SetUp registers the graphic types before it builds the generator,
// hangs it on an object and creates that visual's source list. Tests reach the functions through
// Call, with Add as the shortcut for a new source. The particle pool bits and the source id
// counter are globals, so they are reset or restored around each test.
class AiGro : public AiCall {
 protected:
  void SetUp() override {
    AiCall::SetUp();
    std::memset(GRO_gaul_ParticlePoolBits, 0, sizeof GRO_gaul_ParticlePoolBits);
    GRO_InitTypeTable();
    GRO_MaterialRegister();
    GRO_ParticleGeneratorRegister();
    savedId_ = GRO_gl_ParticleSourceId;
    g_ = static_cast<GRO_tdst_ParticleGenerator*>(MEM_AllocZeroed(sizeof(GRO_tdst_ParticleGenerator)));
    GRO_Init(&g_->st_Header, GRO_Cl_ParticleGenerator);
    // One reference for the test itself, one for the visual.
    GRO_AddRefObject(&g_->st_Header);
    GRO_AddRefObject(&g_->st_Header);
    g_->l_NbParticles = 8;
    g_->l_NbSources = 1;
    MATH_SetIdentityMatrix(&g_->st_Matrix);
    o_ = Visual(&g_->st_Header);
    // This raw pointer is kept for the whole test, and the refresh test reads through it again
    // after a rebuild, so it counts on the list staying at the same address.
    list_ = GRO_ParticleSourcesCreate(OBJ_pst_GetVisual(o_));
  }
  void TearDown() override {
    for (OBJ_tdst_GameObject* o : objects_) {
      OBJ_tdst_Visual* v = OBJ_pst_GetVisual(o);
      if (!v) continue;
      // The sources are freed while the visual still points at its graphic, before that pointer is
      // cleared below.
      GRO_VisualFreeParticleSources(v);
      // Several visuals can share g_, so it is skipped here and freed once after the loop. Another
      // generator on a visual is a copy made by the duplicate call, and this is the only place
      // that frees it.
      if (v->pst_GraphicObject.get() != &g_->st_Header && GRO_GetTypeOf(v->pst_GraphicObject) == GRO_Cl_ParticleGenerator)
        MEM_Free(v->pst_GraphicObject.get());
      v->pst_GraphicObject = nullptr;
    }
    MEM_Free(g_);
    GRO_gl_ParticleSourceId = savedId_;
    std::memset(GRO_gaul_ParticlePoolBits, 0, sizeof GRO_gaul_ParticlePoolBits);
    AiCall::TearDown();
  }
  OBJ_tdst_GameObject* Visual(GRO_tdst_Object* graphic) {
    OBJ_tdst_GameObject* o = Object(OBJ_C_IdentityFlag_BaseObject | OBJ_C_IdentityFlag_Visu);
    MATH_SetIdentityMatrix(o->pst_Matrix.get());
    OBJ_pst_GetVisual(o)->pst_GraphicObject = graphic;
    return o;
  }
  // Returns the new source's id, -1 when the list is full, or 0 when the object's graphic is not a
  // generator.
  i32 Add(OBJ_tdst_GameObject* o) {
    return Call(8400, o, {V(1, 2, 3), V(0, 0, 0), V(0, 0, 0), V(0, 0, 0), O(nullptr)}, Val::I).i;
  }

  GRO_tdst_ParticleGenerator* g_ = nullptr;
  GRO_tdst_ParticleSources* list_ = nullptr;
  OBJ_tdst_GameObject* o_ = nullptr;
  i32 savedId_ = 2;
};

TEST_F(AiGro, SourcesGetIdsUpTo33ThenMinusOneAndTheCounterWraps) {
  GRO_gl_ParticleSourceId = 100;
  EXPECT_EQ(Call(8404, o_, {}, Val::I).i, 100);
  // The list starts with its default source: 32 more fit, then -1.
  for (i32 k = 0; k < 32; ++k) EXPECT_EQ(Add(o_), 100 + k) << k;
  EXPECT_EQ(list_->l_NbSources, 33);
  EXPECT_EQ(Add(o_), -1);
  // 32 sources took ids 100 to 131, so the next is 132: neither the refused add nor reading the
  // counter uses up an id.
  EXPECT_EQ(Call(8404, o_, {}, Val::I).i, 132);
  // The translation is the position when no direction is given.
  ExpectVec(list_->dst_Source[1].st_Matrix.T, 1, 2, 3);

  // Removing an id takes its place; an unknown id changes nothing.
  Call(8401, o_, {I(12345)});
  EXPECT_EQ(list_->l_NbSources, 33);
  Call(8401, o_, {I(101)});
  EXPECT_EQ(list_->l_NbSources, 32);
  // Index 0 is the default source, so id 101 sat at index 2. The last source, id 131, moved into
  // the hole, which means removal does not keep the order.
  EXPECT_EQ(list_->dst_Source[2].l_Id, 131);

  // 0x7FFFFFF is the last id given out before the counter goes back to 2, not to 0. The second
  // visual has its own list but draws ids from the same counter.
  GRO_gl_ParticleSourceId = 0x7FFFFFF;
  OBJ_tdst_GameObject* other = Visual(&g_->st_Header);
  GRO_ParticleSourcesCreate(OBJ_pst_GetVisual(other));
  EXPECT_EQ(Add(other), 0x7FFFFFF);
  EXPECT_EQ(Add(other), 2);
}

TEST_F(AiGro, RefreshWithMinusOneOnlyCountsAChange) {
  Add(o_);
  ASSERT_EQ(list_->l_NbSources, 2);
  const i32 counter = g_->l_ChangeCounter;
  o_->uc_Kind = 0xFF;
  Call(8403, o_, {I(-1)});
  EXPECT_EQ(g_->l_ChangeCounter, counter + 1);
  EXPECT_EQ(list_->l_NbSources, 2);
  // Only bit 0x08 is cleared: 0xFF becomes 0xF7.
  EXPECT_EQ(o_->uc_Kind, 0xF7);
  // Any other id, even one naming no source, rebuilds the list.
  Call(8403, o_, {I(987654)});
  EXPECT_EQ(g_->l_ChangeCounter, counter + 2);
  EXPECT_EQ(list_->l_NbSources, 1);
  // The rebuilt list carries the generator's current change count, so the two agree again.
  EXPECT_EQ(list_->l_ChangeCounter, g_->l_ChangeCounter);
  EXPECT_EQ(GRO_gpst_ParticleScriptObject, nullptr);
}

TEST_F(AiGro, ParametersByIndex) {
  // Indexes 0 and 30 read back what was written. Indexes 31 to 34 write named fields instead and
  // read as 0, as do the out-of-range 35 and -1.
  struct Case {
    i32 index;
    float value;
    float read;
  } cases[] = {{0, 1.5f, 1.5f}, {30, -2.0f, -2.0f}, {31, 7.0f, 0.0f}, {32, 2.9f, 0.0f},
               {33, 3.0f, 0.0f}, {34, 4.0f, 0.0f}, {35, 9.0f, 0.0f}, {-1, 9.0f, 0.0f}};
  for (const Case& c : cases) {
    Call(8408, o_, {I(c.index), F(c.value)});
    EXPECT_EQ(Call(8409, o_, {I(c.index)}, Val::F).f, c.read) << c.index;
  }
  EXPECT_EQ(g_->f_Rate, 7.0f);
  // The motion is stored as a whole number, so 2.9 is cut to 2.
  EXPECT_EQ(g_->uc_Motion, 2);
  EXPECT_EQ(g_->af_Motion[0], 3.0f);
  EXPECT_EQ(g_->af_Motion[1], 4.0f);
  // Ints given for the float are converted.
  Call(8408, o_, {I(5), I(3)});
  EXPECT_EQ(g_->af_Param[5], 3.0f);
}

TEST_F(AiGro, FlagsAndSettings) {
  g_->ul_Flags = 0x0F;
  o_->uc_Kind = 0x08;
  Call(8406, o_, {I(0x30), I(0x03)});
  // The first argument is set, then the second cleared: 0x0F | 0x30 is 0x3F, and without 0x03 that
  // leaves 0x3C. The call also drops bit 0x08 of the object's uc_Kind.
  EXPECT_EQ(g_->ul_Flags, 0x3Cu);
  EXPECT_EQ(o_->uc_Kind, 0);
  EXPECT_EQ(Call(8407, o_, {}, Val::I).i, 0x3C);
  // Set and clear the same bit: cleared.
  Call(8460, o_, {I(0x5), I(0x1)});
  EXPECT_EQ(g_->ul_Flags2, 0x4u);
  Call(8406, nullptr, {I(0x1), I(0)});  // nothing for no object
  EXPECT_EQ(g_->ul_Flags, 0x3Cu);

  Call(8459, o_, {I(2), I(77)});
  Call(8459, o_, {I(3), I(88)});
  Call(8459, o_, {I(-1), I(88)});
  // Indexes 3 and -1 must leave slots 0 and 2 as they were.
  EXPECT_EQ(g_->aul_Setting[0], 0u);
  EXPECT_EQ(g_->aul_Setting[2], 77u);

  Call(8456, o_);
  EXPECT_EQ(g_->ul_Flags & 0x2000000u, 0x2000000u);
}

TEST_F(AiGro, EmitterFollowsAnObjectOrTakesAMatrix) {
  OBJ_tdst_GameObject* other = Object();
  MATH_SetIdentityMatrix(other->pst_Matrix.get());
  other->pst_Matrix.get()->T = {5, 6, 7};
  Call(8453, o_, {O(other)});
  EXPECT_EQ(g_->pst_Target.get(), other);
  ExpectVec(g_->st_Matrix.T, 5, 6, 7);
  Call(8453, o_, {O(nullptr)});
  EXPECT_EQ(g_->pst_Target.get(), nullptr);
  // Dropping the target keeps the last matrix, so the emitter stays where the object was.
  ExpectVec(g_->st_Matrix.T, 5, 6, 7);

  Call(8457, o_, {V(1, 2, 3), V(0, 1, 0), V(-1, 0, 0), V(0, 0, 1)});
  ExpectVec(g_->st_Matrix.T, 1, 2, 3);
  ExpectVec(g_->st_Matrix.I, 0, 1, 0);
  ExpectVec(g_->st_Matrix.J, -1, 0, 0);
}

TEST_F(AiGro, EmitPushAndDuplicate) {
  Call(8402, o_, {V(3, 0, 0), V(1, 0, 0), V(0, 1, 0), V(0, 0, 1), I(0)});
  Call(8402, o_, {V(0, 0, 0), V(1, 0, 0), V(0, 1, 0), V(0, 0, 1), I(0)});
  ASSERT_EQ(list_->dst_Source[0].uw_NbParticles, 2);
  // Pushed from the origin: the particle on the point gets no radial speed.
  GRO_tdst_Particle* p = list_->dst_Source[0].dst_Particle;
  // Zeroed so that the check below sees only what the push adds.
  p[1].st_Speed = {0, 0, 0};
  Call(8458, o_, {V(0, 0, 0), F(2.0f), F(1.0f), F(0.0f)});
  // The particle lies 3 units out on x, so its speed is -2 x (1 - 1/3), about -1.33.
  ExpectVec(p[0].st_Speed, -2.0f * (1.0f - 1.0f / 3.0f), 0, 0);
  ExpectVec(p[1].st_Speed, 0, 0, 0);

  const i32 refs = g_->st_Header.l_RefCount;
  Call(8454, o_);
  GRO_tdst_Object* copy = OBJ_pst_GetVisual(o_)->pst_GraphicObject;
  ASSERT_NE(copy, &g_->st_Header);
  EXPECT_EQ(GRO_GetTypeOf(copy), GRO_Cl_ParticleGenerator);
  EXPECT_EQ(copy->l_RefCount, 1);
  // The visual swaps its reference on g_ for the only one on the copy. The test's own reference
  // still holds g_.
  EXPECT_EQ(g_->st_Header.l_RefCount, refs - 1);
}

TEST_F(AiGro, OtherGraphicTypesAreLeftAlone) {
  GRO_tdst_SingleMaterial* m = GRO_SingleMaterialCreate();
  OBJ_tdst_GameObject* o = Visual(&m->st_Header);
  const u32 flags = m->ul_MatFlags;
  EXPECT_EQ(Add(o), 0);
  // An argument of -1 would set every flag bit, so a missing type check would show up in the
  // material's flags compared below.
  Call(8406, o, {I(-1), I(0)});
  Call(8408, o, {I(0), F(5.0f)});
  EXPECT_EQ(Call(8409, o, {I(0)}, Val::F).f, 0.0f);
  EXPECT_EQ(Call(8407, o, {}, Val::I).i, 0);
  Call(8403, o, {I(3)});
  Call(8453, o, {O(o_)});
  Call(8402, o, {V(3, 0, 0), V(1, 0, 0), V(0, 1, 0), V(0, 0, 1), I(0)});
  // Even the functions the scripts only use on generators.
  Call(8457, o, {V(1, 2, 3), V(0, 1, 0), V(-1, 0, 0), V(0, 0, 1)});
  Call(8459, o, {I(0), I(5)});
  Call(8454, o);
  Call(8456, o);
  EXPECT_EQ(OBJ_pst_GetVisual(o)->pst_GraphicObject.get(), &m->st_Header);
  EXPECT_EQ(m->ul_MatFlags, flags);
  // TearDown asks for the type of whatever the visual points at, so the pointer must be cleared
  // before the material is freed.
  OBJ_pst_GetVisual(o)->pst_GraphicObject = nullptr;
  MEM_Free(m);
}

}  // namespace ai_gro_test
