// The staged particle-and-material effect (type 28): the stage machine,
// the generator values of its stages, runners over the gizmo graph, the
// sub-material alpha and brightness, the burst sub-mode, stored forms and
// copies that own what they free.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <vector>

#include "ai/library/ai_mdf.h"
#include "ai/library/ai_time.h"
#include "base/clock/engine_clock.h"
#include "base/loader/loa_read.h"
#include "base/bigfile/big_stream.h"
#include "base/loader/loader.h"
#include "base/math/math.h"
#include "base/memory/allocator.h"
#include "engine/obj/obj.h"
#include "gfx/gdi/gdi.h"
#include "gfx/gro/gro.h"
#include "gfx/gro/particle.h"
#include "gfx/light/light.h"
#include "gfx/light/light_vertex.h"
#include "gfx/tex/tex.h"
#include "gfx/mat/mat.h"
#include "mdf/mdf_writer.h"
#include "mdf_test_objects.h"
#include "modifiers/mdf/mdf.h"
#include "modifiers/mdf/mdf_data.h"
#include "modifiers/mdf/mdf_drawing.h"
#include "modifiers/mdf/mdf_types.h"
#include "platform/crt.h"

namespace mdf_staged_test {

namespace {

using V = MATH_tdst_Vector;

}  // namespace

// Fixture shared by the tests: an owner with a visual, three generator objects that stand in for
// generators A, B and C, and helpers that load a type 28 record onto the owner and run frames. The
// engine globals a test changes are saved in SetUp and put back in TearDown, so the order of the
// tests does not matter.
class Staged : public ::testing::Test {
 protected:
  void SetUp() override {
    MATH_InitModule();
    GRO_InitTypeTable();
    GRO_MaterialRegister();
    GRO_ParticleGeneratorRegister();
    MDF_InitTypes();
    LOA_gb_BigEndianData = 0;
    LOA_gb_DynamicLoading = 0;
    // Zeroed before and after each test, so that pool bits set by one test cannot carry over into
    // the next.
    std::memset(GRO_gaul_ParticlePoolBits, 0, sizeof GRO_gaul_ParticlePoolBits);
    savedDisplay_ = GDI_gpst_CurrentDisplayData;
    // The tests run without a display. The light tint test installs one of its own and sets this
    // back to null before it ends.
    GDI_gpst_CurrentDisplayData = nullptr;
    savedFrame_ = ENG_gf_FrameTime;
    savedGame_ = ENG_gf_GameTime;
    savedPaused_ = AI_gf_PausedTime;
    owner_ = mdftest::NewObject(0, 0, 0, OBJ_C_IdentityFlag_Visu);
    for (auto*& g : gens_) g = GeneratorObject();
  }
  void TearDown() override {
    // Copying a null list onto an object empties its modifier list and destroys the modifiers.
    // This goes first, while the generator and target objects that the modifier data points to
    // still exist.
    MDF_DuplicateModifiers(owner_, nullptr);
    for (OBJ_tdst_GameObject* o : others_) {
      MDF_DuplicateModifiers(o, nullptr);
      OBJ_GameObject_Remove(o, 0);
    }
    OBJ_tdst_Visual* v = OBJ_pst_GetVisual(owner_);
    // Gives back the reference that GiveMaterials took. The pointer is then cleared, so that
    // removing the owner finds no material to deal with.
    if (v->pst_Material) GRO_Release(v->pst_Material);
    v->pst_Material = nullptr;
    OBJ_GameObject_Remove(owner_, 0);
    // Walks generatorObjects_ and not gens_, because a test may have asked for more generators
    // than the fixture's three.
    for (OBJ_tdst_GameObject* o : generatorObjects_) {
      OBJ_tdst_Visual* gv = OBJ_pst_GetVisual(o);
      // The order matters: the sources are freed while the visual still holds its generator, then
      // the generator's memory, and the pointer is nulled before the object is removed so that the
      // removal never meets freed memory.
      GRO_VisualFreeParticleSources(gv);
      MEM_Free(gv->pst_GraphicObject.get());
      gv->pst_GraphicObject = nullptr;
      OBJ_GameObject_Remove(o, 0);
    }
    std::memset(GRO_gaul_ParticlePoolBits, 0, sizeof GRO_gaul_ParticlePoolBits);
    GDI_gpst_CurrentDisplayData = savedDisplay_;
    ENG_gf_FrameTime = savedFrame_;
    ENG_gf_GameTime = savedGame_;
    AI_gf_PausedTime = savedPaused_;
  }

  // An object whose visual holds a particle generator with a source list.
  OBJ_tdst_GameObject* GeneratorObject() {
    auto* g = static_cast<GRO_tdst_ParticleGenerator*>(MEM_AllocZeroed(sizeof(GRO_tdst_ParticleGenerator)));
    GRO_Init(&g->st_Header, GRO_Cl_ParticleGenerator);
    g->l_NbParticles = 8;
    // One source exists from the start, so the tests expect the count to grow from 1 or compare it
    // with the count they took before.
    g->l_NbSources = 1;
    g->f_Rate = 5.0f;
    // Nearly every flag starts set, which makes the flags that the effect clears visible. In the
    // same way the non-zero rate shows when a generator is stopped by setting its rate to 0.
    g->ul_Flags = 0xFFFFFFFFu & ~GRO_Cul_PG_Motion;
    MATH_SetIdentityMatrix(&g->st_Matrix);
    OBJ_tdst_GameObject* o = mdftest::NewObject(0, 0, 0, OBJ_C_IdentityFlag_Visu);
    OBJ_pst_GetVisual(o)->pst_GraphicObject = &g->st_Header;
    GRO_ParticleSourcesCreate(OBJ_pst_GetVisual(o));
    // Registering the object here is what gets its sources and generator freed in TearDown.
    generatorObjects_.push_back(o);
    return o;
  }
  static GRO_tdst_ParticleGenerator* Gen(OBJ_tdst_GameObject* o) { return GRO_ObjectGetParticleGenerator(o); }
  static GRO_tdst_ParticleSources* Sources(OBJ_tdst_GameObject* o) { return GRO_ObjectGetParticleSources(o); }

  // The record read onto the owner, its generators set to the test's.
  MDF_tdst_Staged* Add(const mdftool::Staged& s) {
    // EXPECT and not ASSERT, because the ASSERT macros return without a value and cannot be used
    // in a function that returns one.
    EXPECT_GT(mdftest::LoadChain(owner_, mdftool::WriteClosedChain({{28, 0, mdftool::StagedData(s)}})), 0);
    modifier_ = MDF_FindModifier(owner_, 28, true, 0);
    auto* d = static_cast<MDF_tdst_Staged*>(modifier_->p_Data.get());
    // The generators are set by pointer after loading. The modifier keeps no ownership of them, so
    // they outlive it and can be used again by the next record. The returned data is valid only
    // until the owner's modifiers are emptied; tests that add several records in a loop empty them
    // first.
    for (int i = 0; i < 3; ++i) d->apst_Generators[i] = gens_[i];
    return d;
  }
  // Sets the frame time and runs the modifiers once. The game time does not move, so a test that
  // depends on it, such as the burst, must set ENG_gf_GameTime itself.
  void Frame(float dt) {
    ENG_gf_FrameTime = dt;
    MDF_ApplyGeometryModifiers(owner_);
  }

  // A single material whose layers have these flag words.
  static GRO_tdst_SingleMaterial* Single(std::vector<u32> flags) {
    GRO_tdst_SingleMaterial* m = GRO_SingleMaterialCreate();
    // Points at the link to fill next: first the material's head, then the pst_Next of each layer
    // added, so the layers keep the order of the flag words.
    P32<GRO_tdst_MaterialLayer>* link = &m->pst_FirstLayer;
    for (u32 f : flags) {
      auto* l = static_cast<GRO_tdst_MaterialLayer*>(MEM_AllocZeroed(sizeof(GRO_tdst_MaterialLayer)));
      l->w_Texture = -1;
      // The low 11 bits hold a pattern and bits 11 to 15 are zero. A brightness written to the
      // upper bits can then be read back, and damage to the lower ones would show.
      l->uw_Level = 0x0555;
      l->ul_Flags = f;
      *link = l;
      link = &l->pst_Next;
    }
    *link = P32<GRO_tdst_MaterialLayer>::FromWord(0xFFFFFFFFu);
    // The list is closed with the word 0xFFFFFFFF and not with null. An empty flag list puts that
    // word straight into the head.
    return m;
  }
  // The owner's visual material: a multi-material of these sub-materials.
  GRO_tdst_MultiMaterial* GiveMaterials(std::vector<std::vector<u32>> layers) {
    GRO_tdst_MultiMaterial* multi = GRO_MultiMaterialCreateEmpty();
    GRO_MultiMaterialSetCount(multi, static_cast<i32>(layers.size()));
    for (size_t i = 0; i < layers.size(); ++i) multi->dpst_SubMaterial.get()[i] = Single(layers[i]);
    // This reference is the one TearDown releases through the visual. Call the helper once per
    // test, since a second call would replace the pointer without releasing the first material.
    GRO_AddRefObject(&multi->st_Header);
    OBJ_pst_GetVisual(owner_)->pst_Material = &multi->st_Header;
    return multi;
  }
  static GRO_tdst_SingleMaterial* SubOf(GRO_tdst_MultiMaterial* m, int i) { return m->dpst_SubMaterial.get()[i].get(); }

  OBJ_tdst_GameObject* owner_ = nullptr;
  OBJ_tdst_GameObject* gens_[3] = {};
  std::vector<OBJ_tdst_GameObject*> generatorObjects_;
  std::vector<OBJ_tdst_GameObject*> others_;
  MDF_tdst_Modifier* modifier_ = nullptr;
  GDI_tdst_DisplayData* savedDisplay_ = nullptr;
  float savedFrame_ = 0, savedGame_ = 0, savedPaused_ = 0;
};

namespace {

// Gizmo i of the owner at (10 i, 0, 0).
void GiveGizmos(OBJ_tdst_GameObject* o, u32 n) {
  OBJ_SetExtraMatrixCount(o, n, false);
  auto* g = static_cast<MATH_tdst_Matrix*>(o->pst_Body->pst_ExtraMatrices->p_Array.get());
  for (u32 i = 0; i < n; ++i) {
    MATH_SetIdentityMatrix(&g[i]);
    // Neighbouring gizmos are 10 apart on x, so a runner's x shows its progress: a quarter of the
    // way from gizmo 0 to gizmo 1 is 2.5.
    g[i].T = V{10.0f * static_cast<float>(i), 0, 0};
  }
}

u32 ActiveRunners(const MDF_tdst_Staged* d) {
  u32 n = 0;
  // Adds the masked bit itself, so the sum is a count only while MDF_C_StagedRunner_Active has the
  // value 1.
  for (const MDF_tdst_StagedRunner& r : d->ast_Runners) n += r.uc_State & MDF_C_StagedRunner_Active;
  return n;
}

}  // namespace

// Walks the whole stage machine with frames of 0.125 s, a step that floats hold exactly, so that
// times and ratios can be compared with EXPECT_EQ.
TEST_F(Staged, TheStartTriggerRunsGrowingOneFullFrameDyingThenIdle) {
  mdftool::Staged s;
  s.growDuration = 0.5f;
  s.dieDuration = 0.75f;  // two frames longer than the growing
  MDF_tdst_Staged* d = Add(s);
  // A frame before the trigger must leave the effect idle.
  Frame(0.125f);
  EXPECT_EQ(d->ul_Stage, 0u);
  // The last argument chooses what is triggered: 0 starts the stage sequence (or the burst in
  // sub-mode 1), 1 the palette fade, 2 the light going out and 3 the light coming back.
  AI_EvalFunc_MDFType28Trigger_C(owner_, 0, 0);
  std::vector<u32> stages;
  std::vector<float> progress;
  for (int i = 0; i < 14; ++i) {
    Frame(0.125f);
    stages.push_back(d->ul_Stage);
    progress.push_back(AI_EvalFunc_MDFType28GetParam_C(owner_, 0, 12));
  }
  // The first frame only enters stage 2 with a growing time of 0. The fifth reaches 0.5 s and
  // gives stage 3, the sixth is the one full frame and leaves stage 4. Growing ends when its time
  // reaches the duration, but dying ends only when its time passes it: 0.75 s takes a seventh
  // frame, at 0.875, before the stage is 0.
  EXPECT_EQ(stages, (std::vector<u32>{2, 2, 2, 2, 3, 4, 4, 4, 4, 4, 4, 4, 0, 0}));
  // Parameter 12 follows the growing time over its duration, capped at 1.
  EXPECT_EQ(progress[0], 0.0f);
  EXPECT_EQ(progress[1], 0.25f);
  EXPECT_EQ(progress[3], 0.75f);
  EXPECT_EQ(progress[4], 1.0f);
  EXPECT_EQ(progress[13], 1.0f);
  // The dying stage turned the flicker off; the full frame stopped A and B.
  EXPECT_TRUE(d->ul_Flags & MDF_C_Staged_FlickerOff);
  for (int i = 0; i < 2; ++i) {
    // The start clears 0x10000 in all three generators, as the next test shows, so finding it set
    // here means that a later stage put it back.
    EXPECT_EQ(Gen(gens_[i])->ul_Flags & 0x50000u, 0x50000u);
    EXPECT_EQ(Gen(gens_[i])->f_Rate, 0.0f);
  }
  EXPECT_EQ(Gen(gens_[2])->ul_Flags & 0x50000u, 0x50000u);
  // C gets the same flag bits as A and B but keeps its rate of 5.
  EXPECT_EQ(Gen(gens_[2])->f_Rate, 5.0f);
  // Reinit turns the flicker on again.
  MDF_ReinitObjectModifiers(owner_);
  EXPECT_FALSE(d->ul_Flags & MDF_C_Staged_FlickerOff);
}

// Runs the start stage twice, with C unattached and then attached, and checks the flag bits and
// parameters it writes into the generators.
TEST_F(Staged, StartSetsTheGeneratorsAndAttachedCGetsReducedEmission) {
  for (u32 flags : {0u, MDF_C_Staged_AttachC | MDF_C_Staged_ClearFloor}) {
    SCOPED_TRACE(flags);
    MDF_DuplicateModifiers(owner_, nullptr);
    // Only the flag words are restored between the passes; the parameters keep what the earlier
    // pass wrote. The unattached pass must therefore come first, as it expects C's af_Param[4] to
    // be still 0.
    for (auto* g : gens_) Gen(g)->ul_Flags = 0xFFFFFFFFu & ~GRO_Cul_PG_Motion;
    // The owner hangs under a root at height 7.5.
    OBJ_tdst_GameObject* root = mdftest::NewObject(0, 0, 7.5f);
    others_.push_back(root);
    // The hierarchy flag has to be on before the next line, which writes through the hierarchy
    // part of the object.
    OBJ_ChangeIdentityFlags(owner_, owner_->ul_IdentityFlags | OBJ_C_IdentityFlag_Hierarchy, owner_->ul_IdentityFlags);
    OBJ_pst_GetHierarchy(owner_)->pst_Father = root;
    mdftool::Staged s;
    s.flags = flags;
    MDF_tdst_Staged* d = Add(s);
    // Writing stage 1 starts the sequence without the trigger function. A frame of 0 s then runs
    // the start with no time passing.
    d->ul_Stage = 1;
    Frame(0.0f);
    for (int i = 0; i < 2; ++i) {
      // The three bits of 0x00C10000 are cleared whatever the flags are, while 0x400 goes only
      // with ClearFloor.
      EXPECT_EQ(Gen(gens_[i])->ul_Flags & 0x00C10000u, 0u);
      EXPECT_EQ((Gen(gens_[i])->ul_Flags & 0x400u) != 0, !(flags & MDF_C_Staged_ClearFloor));
      EXPECT_EQ(Gen(gens_[i])->af_Param[23], 7.5f);  // the root's height
    }
    GRO_tdst_ParticleGenerator* c = Gen(gens_[2]);
    if (flags & MDF_C_Staged_AttachC) {
      EXPECT_EQ(c->ul_Flags & 0x00D12000u, 0u);
      EXPECT_EQ(c->af_Param[4], 0.5f);
      EXPECT_EQ(c->af_Param[5], 0.9f);
      EXPECT_EQ(c->af_Param[21], -0.3f);
    } else {
      // An unattached C loses the same 0x00C10000 as A and B and keeps 0x00102000. Attaching C
      // clears those two bits as well.
      EXPECT_EQ(c->ul_Flags & 0x00D12000u, 0x00D12000u & ~0x00C10000u);
      EXPECT_EQ(c->af_Param[4], 0.0f);
    }
  }
}

// With a dying time of 1 s, f_DieTime is itself the ratio r. Below 0.15 the two parameters of C
// are r x 25 and r x 15, and from 0.15 on they are fixed at 2.5 and 1.5.
TEST_F(Staged, DyingScalesOfGeneratorCAndItsAttachedScales) {
  mdftool::Staged s;
  s.dieDuration = 1.0f;
  MDF_tdst_Staged* d = Add(s);
  GRO_tdst_ParticleGenerator* c = Gen(gens_[2]);
  struct Case {
    float r;
    float a, b;
  };
  // The values 0.149 and 0.15 pin down the limit: the first still gives about 3.725 and 2.235, the
  // second already 2.5 and 1.5. The expected products are written out so that they round in float
  // as the effect's own do.
  for (const Case& k : {Case{0.0f, 0.0f, 0.0f}, Case{0.04f, 0.04f * 25.0f, 0.04f * 15.0f},
                        Case{0.149f, 0.149f * 25.0f, 0.149f * 15.0f}, Case{0.15f, 2.5f, 1.5f},
                        Case{1.0f, 2.5f, 1.5f}}) {
    // Stage and time are set anew for each case, and the frame of 0 s leaves the time as set. At r
    // = 1 the stage is still 4, since dying ends only past its duration.
    d->ul_Stage = 4;
    d->f_DieTime = k.r;
    Frame(0.0f);
    EXPECT_EQ(c->af_Param[1], k.a) << k.r;
    EXPECT_EQ(c->af_Param[2], k.b) << k.r;
    EXPECT_EQ(d->ul_Stage, 4u) << k.r;
  }
  // Attached with bit 0: (-2, -0.2) whatever the stage.
  c->ul_Flags |= 0x2000000u;
  d->ul_Flags |= MDF_C_Staged_AttachC;
  // At r = 0.5 an unattached C would get 2.5 and 1.5, so the -2 and -0.2 below can come only from
  // the attachment.
  d->f_DieTime = 0.5f;
  Frame(0.0f);
  EXPECT_EQ(c->af_Param[1], -2.0f);
  EXPECT_EQ(c->af_Param[2], -0.2f);
  // Past the end: idle, and C is no longer attached.
  d->f_DieTime = 1.5f;
  Frame(0.0f);
  EXPECT_EQ(d->ul_Stage, 0u);
  EXPECT_EQ(c->ul_Flags & 0x2000000u, 0u);
}

// C is attached during the growing stage, on the first frame whose intensity reaches 255, and not
// when the sequence starts.
TEST_F(Staged, FullBrightnessAttachesCToTheTarget) {
  OBJ_tdst_GameObject* target = mdftest::NewObject(1, 2, 3);
  others_.push_back(target);
  mdftool::Staged s;
  s.growDuration = 1.0f;
  s.brightnessBias = 200.0f;  // b = r x 255 + 200 reaches 255 at r = 0.22
  MDF_tdst_Staged* d = Add(s);
  // Index 0 selects the target object, the one C's pst_Target must name once it is attached.
  AI_EvalFunc_MDFType28SetObject_C(owner_, 0, 0, target);
  GRO_tdst_ParticleGenerator* c = Gen(gens_[2]);
  d->ul_Stage = 1;
  // The growing times 0 and 0.125 give 200 and about 231.9, both too low. The third frame, at
  // 0.25, gives 263.75 and so attaches C.
  Frame(0.125f);
  Frame(0.125f);
  EXPECT_EQ(c->ul_Flags & 0x2000000u, 0u);
  Frame(0.125f);
  EXPECT_EQ(c->ul_Flags & 0x2000000u, 0x2000000u);
  // An unattached C keeps bit 0x100000 through the start, so finding it clear shows that attaching
  // took it away.
  EXPECT_EQ(c->ul_Flags & 0x100000u, 0u);
  EXPECT_EQ(c->pst_Target.get(), target);
}

// While growing, the intensity r x 255 + bias (at most 255) becomes the
// alpha of the main colour of generators A and B; their colour stays and C
// is left alone.
TEST_F(Staged, TheGrowingIntensityIsTheAlphaOfTheFirstTwoGenerators) {
  mdftool::Staged s;
  s.growDuration = 1.0f;
  s.brightnessBias = 100.0f;
  MDF_tdst_Staged* d = Add(s);
  const u32 colours[3] = {0x11223344u, 0x55667788u, 0x99AABBCCu};
  for (int i = 0; i < 3; ++i) Gen(gens_[i])->ul_ColorMain = colours[i];
  d->ul_Stage = 1;
  // The product is truncated, not rounded: r = 0.25 gives 163.75 and alpha 163, r = 0.5 gives
  // 227.5 and 227, and r = 0.75 gives 291.25, which is held at 255. The alpha replaces the old top
  // byte (0x11 in generator A) and does not mix with it.
  const struct {
    float dt;
    u32 alpha;
  } frames[] = {{0.25f, 100}, {0.25f, 163}, {0.25f, 227}, {0.25f, 255}};  // the growth starts at 0
  for (const auto& f : frames) {
    Frame(f.dt);
    SCOPED_TRACE(f.alpha);
    EXPECT_EQ(Gen(gens_[0])->ul_ColorMain, (f.alpha << 24) | 0x223344u);
    EXPECT_EQ(Gen(gens_[1])->ul_ColorMain, (f.alpha << 24) | 0x667788u);
    EXPECT_EQ(Gen(gens_[2])->ul_ColorMain, colours[2]);
  }
}

TEST_F(Staged, BrightnessGoesIntoBitsElevenToFifteenOfAdjustableLayers) {
  // Layer flag 8 marks a layer as adjustable. Sub-material 1 has such a layer and one without the
  // flag, 0x408 has a further bit set beside it, and sub-material 0 has the flag but must still be
  // passed over.
  GRO_tdst_MultiMaterial* m = GiveMaterials({{8}, {8, 0}, {0x408}});
  mdftool::Staged s;
  s.flicker[1] = 0.0f;  // no flicker amplitude: the brightness is the light level
  s.flicker[3] = 1.0f;  // light out over 1 s
  MDF_tdst_Staged* d = Add(s);
  AI_EvalFunc_MDFType28Trigger_C(owner_, 0, 2);
  std::vector<u32> levels;
  for (int i = 0; i < 5; ++i) {
    // The light-out time starts at 0 on the first frame, so the five frames see times 0, 0.25,
    // 0.5, 0.75 and 1.
    Frame(0.25f);
    GRO_tdst_MaterialLayer* l = SubOf(m, 1)->pst_FirstLayer.get();
    levels.push_back(l->uw_Level >> 11);
    EXPECT_EQ(l->uw_Level & 0x7FFu, 0x555u);
    // The layer was made with flag 8 alone, so this flag was added by the effect along with the
    // level.
    EXPECT_TRUE(l->ul_Flags & GRO_Cul_LF_AlphaFromLevel);
    EXPECT_EQ(SubOf(m, 2)->pst_FirstLayer->uw_Level >> 11, levels.back());
  }
  // Light 1, 0.75, 0.5, 0.25, 0: trunc(b x 31).
  EXPECT_EQ(levels, (std::vector<u32>{31, 23, 15, 7, 0}));
  // Once dark, the light stage stays at 2 and holds the light out until trigger 3 brings it back.
  EXPECT_EQ(d->ul_LightStage, 2u);
  // The first sub-material and layers without flag 8 are left alone.
  EXPECT_EQ(SubOf(m, 0)->pst_FirstLayer->uw_Level, 0x555u);
  EXPECT_EQ(SubOf(m, 0)->pst_FirstLayer->ul_Flags, 8u);
  EXPECT_EQ(SubOf(m, 1)->pst_FirstLayer->pst_Next->uw_Level, 0x555u);
  // Fading in: 0 then 0.5 of 0.5 s gives full light and the stage ends.
  d->f_LightInTime = 0.5f;
  AI_EvalFunc_MDFType28Trigger_C(owner_, 0, 3);
  Frame(0.25f);
  EXPECT_EQ(SubOf(m, 1)->pst_FirstLayer->uw_Level >> 11, 0u);
  Frame(0.25f);
  EXPECT_EQ(SubOf(m, 1)->pst_FirstLayer->uw_Level >> 11, 15u);
  Frame(0.25f);
  EXPECT_EQ(SubOf(m, 1)->pst_FirstLayer->uw_Level >> 11, 31u);
  EXPECT_EQ(d->ul_LightStage, 0u);
}

// A negative count is added to the number of sub-materials and the result is how many are touched
// from the first on: -2 of 4 touches two, -3 one, -4 none. A count above the number, such as 20,
// is held to it. The extra index adds one more sub-material, and -1 or an index past the end, such
// as 9, adds none.
TEST_F(Staged, GrowingAndFullStagesSetTheTouchedSubMaterials) {
  GRO_tdst_MultiMaterial* m = GiveMaterials({{0}, {0}, {0}, {0}});
  struct Case {
    i32 nbSubMaterials, extra;
    std::vector<bool> touched;
  };
  for (const Case& k : {Case{-2, -1, {true, true, false, false}}, Case{-4, 3, {false, false, false, true}},
                        Case{-3, 9, {true, false, false, false}}, Case{20, -1, {true, true, true, true}}}) {
    SCOPED_TRACE(k.nbSubMaterials);
    // The materials serve all the cases, so the modifier is removed and then the colours and flags
    // are reset before the next record is loaded.
    MDF_DuplicateModifiers(owner_, nullptr);
    for (int i = 0; i < 4; ++i) {
      SubOf(m, i)->ul_Color = 0x00123456u;
      SubOf(m, i)->ul_MatFlags = 0;
    }
    mdftool::Staged s;
    s.nbSubMaterials = k.nbSubMaterials;
    s.extraSubMaterial = k.extra;
    s.growDuration = 0.25f;
    MDF_tdst_Staged* d = Add(s);
    d->ul_Stage = 1;
    // A fixed seed makes the frames repeatable. While growing, only the lower 24 colour bits and
    // flag 0x10 are checked, not the alpha byte.
    plat::SRand(1);
    Frame(0.125f);
    for (int i = 0; i < 4; ++i) {
      EXPECT_EQ((SubOf(m, i)->ul_MatFlags & 0x10) != 0, k.touched[i]) << i;
      EXPECT_EQ(SubOf(m, i)->ul_Color & 0xFFFFFFu, 0x123456u) << i;
    }
    Frame(0.125f);
    Frame(0.125f);  // the growing stage ends
    Frame(0.125f);  // the full frame
    for (int i = 0; i < 4; ++i) {
      // The full frame adds 0x800 to the 0x10 set while growing and makes the alpha 0xFF.
      // Sub-materials outside the choice still have flags 0 and alpha 0.
      EXPECT_EQ(SubOf(m, i)->ul_MatFlags, k.touched[i] ? 0x810u : 0u) << i;
      EXPECT_EQ(SubOf(m, i)->ul_Color >> 24, k.touched[i] ? 0xFFu : 0u) << i;
    }
  }
}

// Follows two runners frame by frame through a small graph and checks their position, progress and
// value, and the sources they move in generators A and B.
TEST_F(Staged, RunnersFollowTheGraphAndCarrySources) {
  GiveGizmos(owner_, 4);
  mdftool::Staged s;
  // A growing time of 10 s keeps the effect in its growing stage while the runners travel.
  s.growDuration = 10.0f;
  // Node 0 starts runners toward 1 and 2 (a branch to 9 leads nowhere);
  // node 1 goes on to 3, node 2 ends, node 3 points past the nodes.
  s.nodes.resize(4);
  // The entries of next each start a new runner when the node is left, while firstNext is where an
  // arriving runner itself goes on. An index at or past the node count leads nowhere, which is how
  // the 9 here and the 200 of node 3 act.
  s.nodes[0].next[0] = 1;
  s.nodes[0].next[1] = 2;
  s.nodes[0].next[2] = 9;
  // Node times are milliseconds on the growing clock, not travel times. The runner from node 1 to
  // node 3 travels from 1000 to 2000, so at 1500 it is half way, at x = 20 between the gizmos at
  // 10 and 30.
  s.nodes[1].time = 1000;
  s.nodes[1].firstNext = 3;
  s.nodes[2].time = 500;
  s.nodes[3].time = 2000;
  s.nodes[3].firstNext = 200;
  // A runner's value goes from its from-node's start to its to-node's end,
  // both of its own branch (the other branch's slots hold decoys).
  s.nodes[0].start[0] = 100;
  s.nodes[0].start[1] = 200;
  s.nodes[1].start[0] = 1000;
  s.nodes[1].end[0] = 300;
  s.nodes[1].end[1] = 900;
  s.nodes[2].end[0] = 50;
  s.nodes[2].end[1] = 600;
  s.nodes[3].end[0] = 3000;
  MDF_tdst_Staged* d = Add(s);
  d->ul_Stage = 1;
  const i32 before = Sources(gens_[0])->l_NbSources;
  Frame(0.25f);  // t = 0
  ASSERT_EQ(ActiveRunners(d), 2u);
  // Each of the two runners adds one source to generator A and one to B.
  EXPECT_EQ(Sources(gens_[0])->l_NbSources, before + 2);
  EXPECT_EQ(Sources(gens_[1])->l_NbSources, before + 2);
  Frame(0.25f);  // t = 250 ms
  // References to the slots, not copies, so they show later frames too. A runner that goes on to
  // its next node keeps its slot, which lets toward1 be checked again further down.
  const MDF_tdst_StagedRunner& toward1 = d->ast_Runners[0];
  const MDF_tdst_StagedRunner& toward2 = d->ast_Runners[1];
  EXPECT_EQ(toward1.st_Position.x, 2.5f);
  EXPECT_EQ(toward2.st_Position.x, 10.0f);
  EXPECT_FLOAT_EQ(toward1.f_Progress, 0.25f);
  EXPECT_FLOAT_EQ(toward2.f_Progress, 0.5f);
  EXPECT_FLOAT_EQ(toward1.f_Value, 150.0f);  // 100 to 300, a quarter on
  EXPECT_FLOAT_EQ(toward2.f_Value, 400.0f);  // 200 to 600, half way
  // The sources follow the runner in both generators, with no new one.
  for (int g = 0; g < 2; ++g) {
    SCOPED_TRACE(g);
    GRO_tdst_ParticleSources* list = Sources(gens_[g]);
    EXPECT_EQ(list->l_NbSources, before + 2);
    bool found = false;
    // The source is looked up by the id the runner stored for this generator, not by its place in
    // the list.
    for (i32 i = 0; i < list->l_NbSources; ++i)
      found |= list->dst_Source[i].l_Id == toward1.al_Source[g] && list->dst_Source[i].st_Matrix.T.x == 2.5f;
    EXPECT_TRUE(found);
  }
  Frame(0.25f);  // t = 500: the runner to node 2 ends there
  EXPECT_EQ(ActiveRunners(d), 1u);
  Frame(0.5f);  // t = 1000: on from node 1 to node 3
  EXPECT_EQ(ActiveRunners(d), 1u);
  // The same runner now has new end nodes. It keeps branch 0, so its value runs from node 1's
  // start[0] to node 3's end[0].
  EXPECT_EQ(toward1.uc_From, 1);
  EXPECT_EQ(toward1.uc_To, 3);
  Frame(0.5f);  // t = 1500
  EXPECT_EQ(toward1.st_Position.x, 20.0f);
  EXPECT_FLOAT_EQ(toward1.f_Value, 2000.0f);  // node 1's start 1000 to node 3's end 3000
  Frame(0.5f);  // t = 2000: node 3's next node is past the count
  EXPECT_EQ(ActiveRunners(d), 0u);
}

// A runner's sources point their second axis along the from-node gizmo's
// row that the node's flags choose: I by default, J with 0x20, K with 0x40.
TEST_F(Staged, ARunnersSourcesFaceAlongTheChosenGizmoRow) {
  GiveGizmos(owner_, 2);
  // The expected axes of the source. With an identity gizmo they are its rows in cyclic order: the
  // chosen row is the second axis, the row before it the first and the row after it the third.
  // With J chosen the source's matrix is the identity.
  struct Case {
    u8 flags;
    V second, first, third;
  } cases[] = {
      {0x00, {1, 0, 0}, {0, 0, 1}, {0, 1, 0}},
      {MDF_C_StagedNode_DirJ, {0, 1, 0}, {1, 0, 0}, {0, 0, 1}},
      {MDF_C_StagedNode_DirK, {0, 0, 1}, {0, 1, 0}, {1, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.flags));
    MDF_DuplicateModifiers(owner_, nullptr);
    mdftool::Staged s;
    s.growDuration = 10.0f;
    s.nodes.resize(2);
    s.nodes[0].next[0] = 1;
    s.nodes[0].flags = c.flags;
    s.nodes[1].time = 1000;
    MDF_tdst_Staged* d = Add(s);
    d->ul_Stage = 1;
    // The first frame creates the source and the second moves an existing one. Both have to give
    // the same axes.
    for (int frame = 0; frame < 2; ++frame) {  // made, then moved
      SCOPED_TRACE(frame);
      Frame(0.25f);
      ASSERT_EQ(ActiveRunners(d), 1u);
      const MDF_tdst_StagedRunner& r = d->ast_Runners[0];
      GRO_tdst_ParticleSources* list = Sources(gens_[0]);
      const GRO_tdst_ParticleSource* src = nullptr;
      // The source is found by the runner's id, since the list also holds the source the generator
      // was made with.
      for (i32 i = 0; i < list->l_NbSources; ++i)
        if (list->dst_Source[i].l_Id == r.al_Source[0]) src = &list->dst_Source[i];
      ASSERT_NE(src, nullptr);
      const MATH_tdst_Matrix& m = src->st_Matrix;
      EXPECT_NEAR(m.I.x, c.first.x, 1e-6f);
      EXPECT_NEAR(m.I.y, c.first.y, 1e-6f);
      EXPECT_NEAR(m.I.z, c.first.z, 1e-6f);
      EXPECT_NEAR(m.J.x, c.second.x, 1e-6f);
      EXPECT_NEAR(m.J.y, c.second.y, 1e-6f);
      EXPECT_NEAR(m.J.z, c.second.z, 1e-6f);
      EXPECT_NEAR(m.K.x, c.third.x, 1e-6f);
      EXPECT_NEAR(m.K.y, c.third.y, 1e-6f);
      EXPECT_NEAR(m.K.z, c.third.z, 1e-6f);
    }
  }
}

// Checks the limit of 15 runners, the phase mask of a node and start nodes that do not exist.
TEST_F(Staged, RunnerLimitsAndPhases) {
  GiveGizmos(owner_, 3);
  struct Case {
    u32 startNode;
    u8 nodeFlags;
    u32 phase;
    u32 atStart, afterNode1;
  };
  // Node 0 sends 7 runners to node 1, which sends 7 more each to node 2
  // when node 2's phase mask takes the current phase: never more than 15
  // at once. The runners themselves go on to node 2.
  for (const Case& k : {Case{0, 0, 0, 7, 15}, Case{0, 0x02, 0, 7, 7}, Case{0, 0x02, 1, 7, 15},
                        Case{3, 0, 0, 0, 0}, Case{255, 0, 0, 0, 0}}) {
    SCOPED_TRACE(k.startNode);
    MDF_DuplicateModifiers(owner_, nullptr);
    mdftool::Staged s;
    s.growDuration = 10.0f;
    s.startNode = k.startNode;
    s.nodes.resize(3);
    for (u8& n : s.nodes[0].next) n = 1;
    for (u8& n : s.nodes[1].next) n = 2;
    s.nodes[1].firstNext = 2;
    s.nodes[1].time = 100;
    s.nodes[2].time = 1000;
    s.nodes[2].flags = k.nodeFlags;
    MDF_tdst_Staged* d = Add(s);
    // Value 0 is the current phase that the node masks are tested against.
    AI_EvalFunc_MDFType28SetValue_C(owner_, 0, 0, static_cast<i32>(k.phase));
    d->ul_Stage = 1;
    Frame(0.0f);
    EXPECT_EQ(ActiveRunners(d), k.atStart);
    // This brings the growing time to 200 ms, past node 1 at 100 and well before node 2 at 1000,
    // so no runner has ended yet.
    Frame(0.2f);
    EXPECT_EQ(ActiveRunners(d), k.afterNode1);
  }
}

TEST_F(Staged, ABurstAddsOneSourcePerEmitterAndHidesTheOwnerLater) {
  mdftool::Staged s;
  s.mode = 1;
  s.hideDelay = 0.5f;
  for (int k = 0; k < 4; ++k) s.offsets[k][0] = static_cast<float>(k + 1);
  // Loaded without Add, which would write to the three staged generators. The burst has four
  // emitters of its own, filled in below.
  ASSERT_GT(mdftest::LoadChain(owner_, mdftool::WriteClosedChain({{28, 0, mdftool::StagedData(s)}})), 0);
  auto* d = static_cast<MDF_tdst_Staged*>(MDF_FindModifier(owner_, 28, true, 0)->p_Data.get());
  OBJ_tdst_GameObject* e3 = GeneratorObject();
  for (int k = 0; k < 3; ++k) d->st_Burst.apst_Emitter[k] = gens_[k];
  d->st_Burst.apst_Emitter[3] = e3;
  *OBJ_pst_GetPosition(owner_) = V{0, 5, 0};
  OBJ_tdst_Visual* v = OBJ_pst_GetVisual(owner_);
  // With every draw bit set, the clearing of bit 8 can be seen when the owner is hidden.
  v->ul_DrawMask = 0xFFFFFFFFu;
  // The burst is timed on the game time less the paused time: 12 - 2 gives the 10 checked below.
  ENG_gf_GameTime = 12.0f;
  AI_gf_PausedTime = 2.0f;
  Frame(0.1f);  // no trigger: nothing
  EXPECT_EQ(Sources(e3)->l_NbSources, 1);
  AI_EvalFunc_MDFType28Trigger_C(owner_, 0, 0);
  Frame(0.1f);
  OBJ_tdst_GameObject* emitters[4] = {gens_[0], gens_[1], gens_[2], e3};
  for (int k = 0; k < 4; ++k) {
    GRO_tdst_ParticleSources* list = Sources(emitters[k]);
    ASSERT_EQ(list->l_NbSources, 2) << k;
    // Index 0 is the source the generator was made with, so the burst's is at 1. It lies at the
    // owner's position plus the emitter's offset: emitter k at (k + 1, 5, 0).
    const V& at = list->dst_Source[1].st_Matrix.T;
    EXPECT_EQ(at.x, static_cast<float>(k + 1)) << k;
    EXPECT_EQ(at.y, 5.0f) << k;
  }
  // The trigger is used up by the one burst, and the time of the burst is kept to measure the hide
  // delay.
  EXPECT_EQ(d->st_Burst.b_Trigger, 0u);
  EXPECT_EQ(d->st_Burst.f_BurstTime, 10.0f);
  // Exactly 0.5 s after the burst the owner still shows; the delay has to be passed, not just
  // reached. At 12.75 it is hidden and the burst time goes back to 0.
  ENG_gf_GameTime = 12.5f;
  Frame(0.1f);
  EXPECT_EQ(v->ul_DrawMask & 8u, 8u);
  ENG_gf_GameTime = 12.75f;
  Frame(0.1f);
  EXPECT_EQ(v->ul_DrawMask & 8u, 0u);
  EXPECT_EQ(d->st_Burst.f_BurstTime, 0.0f);
  // The later frames added no sources, so one trigger gives one burst.
  EXPECT_EQ(Sources(e3)->l_NbSources, 2);
  // Reinit shows the owner again.
  MDF_ReinitObjectModifiers(owner_);
  EXPECT_EQ(v->ul_DrawMask & 8u, 8u);
}

// A record of such a sub-mode loads with its full length, but a frame must not change a byte of
// its data.
TEST_F(Staged, SubModesTwoAndAboveThreeDoNothing) {
  GiveMaterials({{8}, {8}});
  for (u32 mode : {2u, 4u, 0xFFFFFFFFu}) {
    SCOPED_TRACE(mode);
    MDF_DuplicateModifiers(owner_, nullptr);
    mdftool::Staged s;
    s.mode = mode;
    s.stored[0] = 3.0f;
    const mdftool::Bytes data = mdftool::StagedData(s);
    // All sub-modes store a version, a data id and the sub-mode, 12 bytes. Sub-mode 2 has 16 more
    // for its stored values.
    EXPECT_EQ(data.size(), mode == 2 ? 28u : 12u);
    ASSERT_EQ(mdftest::LoadChain(owner_, mdftool::WriteClosedChain({{28, 0, data}})),
              static_cast<i64>(8 + data.size()));
    auto* d = static_cast<MDF_tdst_Staged*>(MDF_FindModifier(owner_, 28, true, 0)->p_Data.get());
    // The stage and the trigger are both set, so that running either the staged or the burst path
    // by mistake would alter the data.
    d->ul_Stage = 1;
    d->st_Burst.b_Trigger = 1;
    std::vector<u8> before(sizeof(MDF_tdst_Staged));
    std::memcpy(before.data(), d, before.size());
    Frame(0.5f);
    EXPECT_EQ(std::memcmp(before.data(), d, before.size()), 0);
    if (mode == 2) {
      EXPECT_EQ(d->st_Stored.x, 3.0f);
    }
  }
}

// Writes the same values in several record versions and checks that the fields a version has are
// read, and that those it lacks get their defaults.
TEST_F(Staged, StoredFormsByVersion) {
  struct Case {
    u32 version;
    bool die, skip, keyB, keyC, fade, palette, flicker, graph, extra, start, flags, last, bias, target;
  };
  // One row per version, each true marking a field or group that this version stores.
  const Case cases[] = {
      {0, false, false, false, false, false, false, false, false, false, false, false, false, false, false},
      {3, true, false, false, true, false, false, false, false, false, false, false, false, false, false},
      {5, true, true, true, true, false, false, false, false, false, false, false, false, false, false},
      {7, true, true, true, true, true, true, false, false, false, false, false, false, false, false},
      {9, true, false, true, true, true, true, true, false, false, false, false, false, false, false},
      {10, true, false, true, true, true, true, true, true, false, false, false, false, false, false},
      {13, true, false, true, true, true, true, true, true, false, true, true, false, true, false},
      {15, true, false, true, true, true, true, true, true, false, true, true, true, true, false},
      {17, true, false, true, true, true, true, true, true, true, true, true, true, true, true},
  };
  for (const Case& k : cases) {
    // The four forms are the combinations of big-endian data and streamed loading. The loader's
    // globals have to match the form the record was written in.
    for (int form = 0; form < 4; ++form) {
      SCOPED_TRACE(testing::Message() << "version " << k.version << " form " << form);
      const mdftool::Form f{(form & 2) != 0, (form & 1) != 0};
      MDF_DuplicateModifiers(owner_, nullptr);
      mdftool::Staged s;
      s.version = k.version;
      s.dataId = 0x1234;
      s.flags = 0xF;
      s.growDuration = 2.0f;
      s.dieDuration = 3.0f;
      s.fadeTime = 4.0f;
      s.holdTime = 1.5f;
      s.param4 = 2.5f;
      s.paletteBlend = 0.5f;
      s.paletteBlendMode = 6;
      s.flicker[0] = 7.0f;
      s.flicker[1] = 0.25f;
      s.flicker[2] = 5.0f;
      s.flicker[3] = 6.0f;
      s.flicker[4] = 8.0f;
      s.nbSubMaterials = -2;
      s.extraSubMaterial = 5;
      s.startNode = 1;
      s.brightnessBias = 9.0f;
      s.nodes.resize(2);
      s.nodes[1].time = 250;
      s.nodes[1].start[2] = 11;
      s.nodes[1].start[5] = 12;
      s.nodes[1].next[1] = 0;
      s.nodes[1].next[6] = 0;
      s.nodes[1].flags = 0x40;
      s.nodes[1].lastA = 13;
      s.nodes[1].lastB = 14;
      const mdftool::Bytes data = mdftool::StagedData(s, f);
      LOA_gb_BigEndianData = f.big;
      LOA_gb_DynamicLoading = f.stream;
      LOA_gi_SpeedMode = f.stream ? LOA_kSpeedModeOn : 0;
      const i64 used = mdftest::LoadChain(owner_, mdftool::WriteClosedChain({{28, 0, data}}, f.big));
      // Put back straight after the load, before the ASSERT that may leave the test, so that a
      // failure does not leave the loader in this form. SetUp does not reset the speed mode.
      LOA_gb_BigEndianData = 0;
      LOA_gb_DynamicLoading = 0;
      LOA_gi_SpeedMode = 0;
      // The 8 bytes of the chain and the whole record must be used up. A field read in a version
      // that lacks it, or left unread in one that has it, would change this length.
      ASSERT_EQ(used, static_cast<i64>(8 + data.size()));
      auto* d = static_cast<MDF_tdst_Staged*>(MDF_FindModifier(owner_, 28, true, 0)->p_Data.get());
      EXPECT_EQ(d->ul_DataId, 0x1234u);
      EXPECT_EQ(d->ul_Flags, 0xBu);  // bit 2 cleared
      EXPECT_EQ(d->f_GrowDuration, 2.0f);
      EXPECT_EQ(d->f_DieDuration, k.die ? 3.0f : 0.0f);
      EXPECT_EQ(d->f_FadeTime, k.fade ? 4.0f : 0.0f);
      EXPECT_EQ(d->f_HoldTime, k.fade ? 1.5f : 0.0f);
      EXPECT_EQ(d->f_Param4, k.fade ? 2.5f : 0.0f);
      EXPECT_EQ(d->f_PaletteBlend, k.palette ? 0.5f : 0.0f);
      EXPECT_EQ(d->ul_PaletteBlendMode, k.palette ? 6u : 0u);
      EXPECT_EQ(d->f_FlickerSpeed, k.flicker ? 7.0f : 0.0f);
      EXPECT_EQ(d->f_FlickerAmplitude, k.flicker ? 0.25f : 0.0f);
      EXPECT_EQ(d->f_FadeLightTime, k.flicker ? 5.0f : 0.0f);
      EXPECT_EQ(d->f_LightOutTime, k.flicker ? 6.0f : 0.0f);
      EXPECT_EQ(d->f_LightInTime, k.flicker ? 8.0f : 0.0f);
      EXPECT_EQ(d->l_NbSubMaterials, k.graph ? -2 : 0);
      // A missing extra index becomes -1, for none, because 0 would name the first sub-material.
      EXPECT_EQ(d->l_ExtraSubMaterial, k.extra ? 5 : -1);
      EXPECT_EQ(d->ul_StartNode, k.start ? 1u : 0u);
      EXPECT_EQ(d->f_BrightnessBias, k.bias ? 9.0f : 0.0f);
      ASSERT_EQ(d->ul_NbNodes, k.graph ? 2u : 0u);
      if (!k.graph) continue;
      const MDF_tdst_StagedNode& n = d->pst_Nodes.get()[1];
      // From version 14 a node has seven branches. Before that the last ones are not stored and
      // get start 0 and next 255, for no node. The 0 written to next[6] tells the two apart, as 0
      // is a real node index.
      const bool seven = k.version >= 14;
      EXPECT_EQ(n.ul_Time, 250u);
      EXPECT_EQ(n.aul_Start[2], 11u);
      EXPECT_EQ(n.aul_Start[5], seven ? 12u : 0u);
      EXPECT_EQ(n.auc_Next[1], 0);
      EXPECT_EQ(n.auc_Next[6], seven ? 0 : 255);
      EXPECT_EQ(n.auc_Next[4], 255);
      EXPECT_EQ(n.uc_Flags, k.flags ? 0x40 : 0);
      EXPECT_EQ(n.ul_LastA, k.last ? 13u : 0u);
      EXPECT_EQ(n.ul_LastB, k.last ? 14u : 0u);
    }
  }
}

// A NaN would turn the result of any colour mix it enters into NaN too, so it has to be replaced
// while loading.
TEST_F(Staged, APaletteBlendOfNoNumberCountsAsZero) {
  mdftool::Staged s;
  s.paletteBlend = std::nanf("");
  EXPECT_EQ(Add(s)->f_PaletteBlend, 0.0f);
}

TEST_F(Staged, AHandWrittenVersionThreeRecord) {
  // version 3, data id 7, sub-mode 0, flags 5, grow 1.0, die 2.0, generator
  // keys A (none) and C (none).
  const mdftool::Bytes data = {3, 0, 0, 0, 7, 0, 0, 0, 0, 0, 0, 0, 5, 0,    0,    0,    0,    0,
                               0x80, 0x3F, 0, 0, 0, 0x40, 0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF};
  // 8 bytes of chain and eight words of record.
  ASSERT_EQ(mdftest::LoadChain(owner_, mdftool::WriteClosedChain({{28, 0, data}})), 8 + 32);
  auto* d = static_cast<MDF_tdst_Staged*>(MDF_FindModifier(owner_, 28, true, 0)->p_Data.get());
  EXPECT_EQ(d->ul_DataId, 7u);
  // Stored flags 5 become 1, since loading clears bit 2.
  EXPECT_EQ(d->ul_Flags, 1u);
  EXPECT_EQ(d->f_GrowDuration, 1.0f);
  EXPECT_EQ(d->f_DieDuration, 2.0f);
  EXPECT_EQ(d->l_ExtraSubMaterial, -1);
  // The writer must give the same bytes as the record above. This ties writer and reader to one
  // fixed layout; checked only against each other, they could share a mistake.
  EXPECT_EQ(mdftool::StagedData([] {
              mdftool::Staged s;
              s.version = 3;
              s.dataId = 7;
              s.flags = 5;
              s.growDuration = 1.0f;
              s.dieDuration = 2.0f;
              s.generators[2] = 0xFFFFFFFFu;
              return s;
            }()),
            data);
}

TEST_F(Staged, NodeCountsPastTheDataAreRefused) {
  // The stored size of a node differs between these versions, so the count has to be checked
  // against the size that belongs to the version read.
  for (u32 version : {10u, 14u, 17u}) {
    SCOPED_TRACE(version);
    MDF_DuplicateModifiers(owner_, nullptr);
    mdftool::Staged s;
    s.version = version;
    s.nodes.resize(2);
    // One node more than the record holds.
    s.count = 3;
    EXPECT_EQ(mdftest::LoadChain(owner_, mdftool::WriteClosedChain({{28, 0, mdftool::StagedData(s)}})), -1);
    s.count = 0x40000000;  // times the node size wraps 32 bits
    EXPECT_EQ(mdftest::LoadChain(owner_, mdftool::WriteClosedChain({{28, 0, mdftool::StagedData(s)}})), -1);
    s.count = -1;
    EXPECT_GT(mdftest::LoadChain(owner_, mdftool::WriteClosedChain({{28, 0, mdftool::StagedData(s)}})), 0);
  }
}

// Copies the modifier to two other objects. One copy is destroyed while it holds its generators,
// the other runs to its end after the source is gone; neither may touch the source's generators.
TEST_F(Staged, ACopyOwnsItsNodesAndGeneratorsAndMakesItsOwnPalettes) {
  GiveGizmos(owner_, 2);
  mdftool::Staged s;
  s.growDuration = 0.25f;
  s.dieDuration = 0.25f;
  s.nodes.resize(2);
  s.nodes[0].next[0] = 1;
  s.nodes[1].time = 100;
  MDF_tdst_Staged* d = Add(s);
  // Palettes the source made (they are its own to free).
  d->pv_PaletteA = static_cast<u32*>(MEM_AllocZeroed(8));
  d->pv_PaletteB = static_cast<u32*>(MEM_AllocZeroed(8));
  OBJ_tdst_GameObject* other = mdftest::NewObject(0, 0, 0, OBJ_C_IdentityFlag_Visu);
  others_.push_back(other);
  GiveGizmos(other, 2);
  MDF_DuplicateModifiers(other, owner_->pst_Behaviour->pst_Modifiers.get());
  MDF_tdst_Modifier* cm = MDF_FindModifier(other, 28, true, 0);
  ASSERT_NE(cm, nullptr);
  auto* copy = static_cast<MDF_tdst_Staged*>(cm->p_Data.get());
  // The owned bits are set in the copy alone, which tells it to free its generators while the
  // source leaves the ones it was given.
  EXPECT_EQ(copy->ul_Owned & MDF_C_Staged_Owned, MDF_C_Staged_Owned);
  EXPECT_EQ(d->ul_Owned & MDF_C_Staged_Owned, 0u);
  EXPECT_NE(copy->pst_Nodes.get(), d->pst_Nodes.get());
  // Equal contents at another address: the nodes were duplicated, not shared.
  EXPECT_EQ(std::memcmp(copy->pst_Nodes.get(), d->pst_Nodes.get(), 2 * sizeof(MDF_tdst_StagedNode)), 0);
  // The palettes are not copied, as both modifiers would then free the same memory. The copy
  // starts without any.
  EXPECT_EQ(copy->pv_PaletteA.get(), nullptr);
  EXPECT_EQ(copy->pv_PaletteB.get(), nullptr);
  OBJ_tdst_GameObject* copied[3];
  for (int i = 0; i < 3; ++i) {
    copied[i] = copy->apst_Generators[i].get();
    ASSERT_NE(copied[i], nullptr);
    EXPECT_NE(copied[i], gens_[i]);
    EXPECT_NE(Gen(copied[i]), nullptr);
    EXPECT_NE(Gen(copied[i]), Gen(gens_[i]));
    // The copy's visual holds its generator: it goes with the copy.
    EXPECT_EQ(OBJ_pst_GetVisual(copied[i])->uc_VisualFlags & OBJ_C_VisualFlag_Uncounted, 0);
    // The copied visual holds the only reference to its generator, so removing the object frees
    // both.
    EXPECT_EQ(Gen(copied[i])->st_Header.l_RefCount, 1);
  }
  // A second copy destroyed while it owns its generators removes them.
  OBJ_tdst_GameObject* third = mdftest::NewObject(0, 0, 0, OBJ_C_IdentityFlag_Visu);
  others_.push_back(third);
  MDF_DuplicateModifiers(third, owner_->pst_Behaviour->pst_Modifiers.get());
  auto* second = static_cast<MDF_tdst_Staged*>(MDF_FindModifier(third, 28, true, 0)->p_Data.get());
  OBJ_tdst_GameObject* secondGenerators[3];
  // The addresses are noted beforehand, because the data that holds them is destroyed on the next
  // line.
  for (int i = 0; i < 3; ++i) secondGenerators[i] = second->apst_Generators[i].get();
  MDF_DuplicateModifiers(third, nullptr);
  for (OBJ_tdst_GameObject* g : secondGenerators) EXPECT_FALSE(OBJ_IsLiveObject(g));
  // The source goes first; the copy runs a whole sequence on its own nodes
  // and releases its generators when it ends.
  MDF_DuplicateModifiers(owner_, nullptr);
  copy->ul_Stage = 1;
  // The limit of 8 only keeps a stuck stage from looping for ever. With 0.25 s each for growing
  // and dying, the sequence is idle after seven frames of 0.125 s.
  for (int i = 0; i < 8 && copy->ul_Stage; ++i) {
    // Frame() works on owner_, so the copy's object is run by hand here.
    ENG_gf_FrameTime = 0.125f;
    MDF_ApplyGeometryModifiers(other);
  }
  EXPECT_EQ(copy->ul_Stage, 0u);
  for (int i = 0; i < 3; ++i) {
    // The pointers are cleared together with the objects, so destroying the copy later does not
    // remove them a second time.
    EXPECT_EQ(copy->apst_Generators[i].get(), nullptr);
    EXPECT_FALSE(OBJ_IsLiveObject(copied[i]));
  }
  // The source's generators are untouched.
  for (OBJ_tdst_GameObject* g : gens_) EXPECT_TRUE(OBJ_IsLiveObject(g));
}

TEST_F(Staged, ThePaletteFadeMixesThePrivateCopiesAndReturns) {
  // Sub-materials 1 and 2 draw palettized textures of 16 colours.
  TEX_InitList();
  u32* colours[2];
  const u32 fill[2] = {0x80000000u, 0x40FF8000u};
  GRO_tdst_MultiMaterial* m = GiveMaterials({{0}, {0}, {0}});
  for (int i = 0; i < 2; ++i) {
    const i16 t = TEX_AddTexture(0x100u + static_cast<u32>(i));
    const i16 p = TEX_AddPalette(0x200u + static_cast<u32>(i));
    TEX_GetTexture(t)->uw_Flags |= TEX_Cuw_Palettized;
    TEX_GetTexture(t)->w_Palette = p;
    TEX_GetPalette(p)->uw_Flags = TEX_Cuw_Pal16;
    colours[i] = static_cast<u32*>(MEM_AllocZeroed(64));
    // Every entry of a palette has the same colour, so checking one of them is enough. The 64
    // bytes are 16 colours of 4 bytes.
    for (int k = 0; k < 16; ++k) colours[i][k] = fill[i];
    TEX_GetPalette(p)->pul_Colors = colours[i];
    SubOf(m, 1 + i)->pst_FirstLayer->w_Texture = t;
  }
  struct Case {
    u32 flags, mode;
    int live;      // the palette written
    u32 quarter;   // its colours a quarter of the way
  };
  // A quarter of the way from 0x80000000 to 0x40FF8000 takes 0xFF to 0x3F and 0x80 to 0x20. Mode 0
  // keeps the alpha 0x80, while mode 1 mixes it too: 0x80 less a quarter of 0x40 is 0x70.
  // Reversed, the second palette is written instead and moves toward the first: 0xFF falls to 0xBF
  // and 0x80 to 0x60.
  for (const Case& c : {Case{0, 0, 0, 0x803F2000u}, Case{0, 1, 0, 0x703F2000u},
                        Case{MDF_C_Staged_FadeReverse, 0, 1, 0x40BF6000u}}) {
    SCOPED_TRACE(c.flags + 2 * c.mode);
    MDF_DuplicateModifiers(owner_, nullptr);
    mdftool::Staged s;
    s.flags = c.flags;
    s.paletteBlendMode = c.mode;
    s.nbSubMaterials = 1;
    s.extraSubMaterial = 2;
    s.fadeTime = 1.0f;
    s.holdTime = 0.5f;
    s.paletteBlend = 1.0f;
    s.flicker[1] = 0.0f;  // no flicker: the brightness is the light level
    s.flicker[2] = 2.0f;  // fading in takes the light 1 - (1 / 2) x level
    MDF_tdst_Staged* d = Add(s);
    // The private copies are made on a frame before any fade. The mix then reads from them and
    // writes into the texture's own palette, which is how the colours can come back exactly at the
    // end.
    Frame(0.25f);  // the private copies
    ASSERT_NE(d->pv_PaletteA.get(), nullptr);
    ASSERT_NE(d->pv_PaletteB.get(), nullptr);
    // The first word of a private copy is its number of colours.
    EXPECT_EQ(d->pv_PaletteA.get()[0], 16u);
    AI_EvalFunc_MDFType28Trigger_C(owner_, 0, 1);
    Frame(0.25f);
    EXPECT_EQ(d->ul_FadeStage, 2u);
    // The fade time counts from its first frame, so the level is already 0.25 and the light 1 -
    // 0.5 x 0.25 = 0.875.
    EXPECT_EQ(d->f_Brightness, 0.875f);
    EXPECT_EQ(colours[c.live][5], c.quarter);
    EXPECT_EQ(colours[1 - c.live][5], fill[1 - c.live]);
    std::vector<u32> stages;
    std::vector<float> light;
    for (int i = 0; i < 11; ++i) {
      Frame(0.25f);
      stages.push_back(d->ul_FadeStage);
      light.push_back(d->f_Brightness);
    }
    // Dark while held, 1 - level while fading out.
    EXPECT_EQ(light[3], 0.0f);
    EXPECT_EQ(light[6], 0.25f);
    EXPECT_EQ(light[7], 0.5f);
    // In over 1 s, held 0.5 s, out over 1 s (idle once below 0).
    EXPECT_EQ(stages, (std::vector<u32>{2, 2, 3, 3, 3, 4, 4, 4, 4, 4, 0}));
    EXPECT_EQ(colours[c.live][5], fill[c.live]);
  }
  // A texture that is not palettized gives no copies.
  MDF_DuplicateModifiers(owner_, nullptr);
  // Only the first of the two textures loses the flag. The second is still palettized, yet neither
  // copy is made: the fade needs both.
  TEX_GetTexture(SubOf(m, 1)->pst_FirstLayer->w_Texture)->uw_Flags &= static_cast<u16>(~TEX_Cuw_Palettized);
  mdftool::Staged s;
  s.nbSubMaterials = 1;
  s.extraSubMaterial = 2;
  MDF_tdst_Staged* d = Add(s);
  Frame(0.25f);
  EXPECT_EQ(d->pv_PaletteA.get(), nullptr);
  EXPECT_EQ(d->pv_PaletteB.get(), nullptr);
  // The modifier goes before the texture list is closed, while the textures and palettes it works
  // with still exist.
  MDF_DuplicateModifiers(owner_, nullptr);
  TEX_CloseList();
}

TEST_F(Staged, TheFlickerSwingsBetweenZeroAndSixty) {
  const struct {
    float speed;
    std::vector<float> at;  // after frames of 0.25 s
  } cases[] = {
      {100.0f, {25, 50, 75, 50, 25, 0}},
      {120.0f, {30, 60, 30, 0, 30, 60}},  // at 60 exactly it turns back
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.speed);
    mdftool::Staged s;
    s.flicker[0] = c.speed;
    s.flicker[1] = 0.5f;  // amplitude
    MDF_tdst_Staged* d = Add(s);
    // The noise offset is set by hand so that the expected brightness can be worked out from the
    // same noise function.
    d->f_FlickerOffset = 0.3f;
    std::vector<float> at;
    for (int i = 0; i < 6; ++i) {
      Frame(0.25f);
      at.push_back(d->f_FlickerPos);
      const float n = MATH_PerlinNoise1D(&MATH_gst_PerlinNoise, d->f_FlickerPos + 0.3f);
      // The noise can only darken: the brightness is 1 less the size of noise x amplitude, and
      // never below 0.
      EXPECT_EQ(d->f_Brightness, std::max(0.0f, 1.0f - std::fabs(n * 0.5f))) << i;
    }
    EXPECT_EQ(at, c.at);
    MDF_DuplicateModifiers(owner_, nullptr);
  }
}

// Sub-mode 3 writes the base colour multiplied by the light into one chosen sub-material.
TEST_F(Staged, TheLightTintMultipliesTheBaseColourByTheLightAtTheOwner) {
  LIGHT_Register();
  GDI_tdst_DisplayData* dd = GDI_CreateDisplayData();
  // The tint needs a current display, because the light is found through that display's light
  // list.
  GDI_gpst_CurrentDisplayData = dd;
  OBJ_tdst_GameObject* light = mdftest::NewObject(0, 0, 0);
  others_.push_back(light);
  // The object must have the lights flag before LIGHT_OfObject can give its light.
  OBJ_ChangeIdentityFlags(light, light->ul_IdentityFlags | OBJ_C_IdentityFlag_Lights, light->ul_IdentityFlags);
  LIGHT_tdst_Light* l = LIGHT_OfObject(light);
  ASSERT_NE(l, nullptr);
  // The light's group number is in the top byte of its flags. Group 1 matches bit 0x02 of the
  // owner's mask, which the third case uses to shut the light out.
  l->ul_Flags = LIGHT_Cul_Directional | LIGHT_Cul_Lighting | (1u << 24);  // light group 1
  l->ul_Color = 0x00C08040u;
  LIGHT_ListAdd(&dd->st_LightList, light);
  GRO_tdst_MultiMaterial* m = GiveMaterials({{0}, {0}});
  struct Case {
    u32 subMaterial;
    u8 mask;
    u32 colour0, colour1;
  };
  // (base x light) >> 8 per channel; a mask with the light's group bit
  // leaves the light out.
  for (const Case& c : {Case{1, 0, 0x11111111u, 0x00BF7F3Fu}, Case{0, 0, 0x00BF7F3Fu, 0x11111111u},
                        Case{1, 0x02, 0x11111111u, 0u}, Case{5, 0, 0x11111111u, 0x11111111u}}) {
    SCOPED_TRACE(c.subMaterial);
    MDF_DuplicateModifiers(owner_, nullptr);
    SubOf(m, 0)->ul_Color = SubOf(m, 1)->ul_Color = 0x11111111u;
    OBJ_pst_GetVisual(owner_)->uc_VisualByte = c.mask;
    mdftool::Staged s;
    s.mode = 3;
    s.baseColour = 0x80FFFFFFu;
    s.subMaterial = c.subMaterial;
    Add(s);
    Frame(0.1f);
    EXPECT_EQ(SubOf(m, 0)->ul_Color, c.colour0);
    EXPECT_EQ(SubOf(m, 1)->ul_Color, c.colour1);
  }
  // The modifier is destroyed before the display it was run with. The global is nulled afterwards
  // so that it does not point at freed data until TearDown restores it.
  MDF_DuplicateModifiers(owner_, nullptr);
  GDI_DestroyDisplayData(dd);
  GDI_gpst_CurrentDisplayData = nullptr;
}

}  // namespace mdf_staged_test
