// The demo tree's emitter: its particle generator loaded from the demo
// bigfile, given its sources when activated in a world, emitting and moving
// its sparks frame after frame; its material's animated texture switching
// frames; and the whole freed and loaded again.
#include <gtest/gtest.h>

#include <cstring>

#include "base/big_fixture.h"
#include "base/clock/engine_clock.h"
#include "demo/demo_tree.h"
#include "engine/eng/eng.h"
#include "engine/obj/gao_load.h"
#include "engine/obj/obj.h"
#include "engine/world/world.h"
#include "engine/world/world_manage.h"
#include "gfx/gdi/display_list.h"
#include "gfx/gdi/gdi.h"
#include "gfx/gro/particle.h"
#include "gfx/tex/tex.h"

namespace demo_emitter_test {

namespace {

constexpr u32 kEmitter = tools::kDemoEmitter;

// Stands in for a graphics device: the driver entries set here do nothing and return 0, so drawing
// and texture upload can run without a display. The display data must be current before a test
// draws.
class DemoEmitter : public bigtest::BigTest {
 protected:
  void SetUp() override {
    BigTest::SetUp();
    GDI_Init();
    dd_ = GDI_CreateDisplayData();
    dd_->st_Driver.SetMatrix = [](const MATH_tdst_Matrix*) { return 0; };
    dd_->st_Driver.Request = [](u32, uintptr_t) -> u32 { return 0; };
    dd_->st_Driver.LoadTexture = [](GDI_tdst_DisplayData*, TEX_tdst_Texture*, TEX_tdst_FileInfo*, i16) { return 0; };
    dd_->st_Driver.LoadTextureAlt = [](GDI_tdst_DisplayData*, TEX_tdst_Texture*, TEX_tdst_FileInfo*, i16) {
      return 0;
    };
    dd_->st_Driver.LoadPalette = [](GDI_tdst_DisplayData*, TEX_tdst_Palette*, i16) { return 0; };
    dd_->st_Driver.SetTexturePalette = [](GDI_tdst_DisplayData*, i16, i16, i16, i16) { return 0; };
    dd_->st_Driver.UnloadTexture = [](GDI_tdst_DisplayData*, i16) { return 0; };
    dd_->st_Driver.UnloadPalette = [](GDI_tdst_DisplayData*, i16) { return 0; };
    GDI_gpst_CurrentDisplayData = dd_;
    GDI_InitMatrixStack(&dd_->st_MatrixStack, nullptr);
    OpenBytes(bigtest::ToString(tools::DemoBigfile()));
  }
  void TearDown() override {
    // The test raises this global flag, so it is lowered here for whatever runs next. The current
    // display data is cleared before it is destroyed, so the global never points at freed data.
    ENG_gb_LoopRunning = 0;
    GDI_gpst_CurrentDisplayData = nullptr;
    GDI_DestroyDisplayData(dd_);
    GDI_Close();
    BigTest::TearDown();
  }
  // The request only queues the load; LOA_Resolve carries it out and fills the slot, so the slot
  // has to outlive that call. A slot left null is returned as null, without preparing the object
  // in the world.
  OBJ_tdst_GameObject* Load(WOR_tdst_World* world) {
    P32<void> slot;
    LOA_AddRequest(kEmitter, &slot, OBJ_LoadGaoFile, LOA_kMustExist);
    LOA_Resolve();
    auto* o = static_cast<OBJ_tdst_GameObject*>(slot.get());
    if (o) WOR_PrepareObject(world, o, false, true);
    return o;
  }
  GDI_tdst_DisplayData* dd_ = nullptr;
};

TEST_F(DemoEmitter, SparksFlyAndTheTextureAnimatesAcrossTwoLoads) {
  // The second round repeats everything from an emptied state, so something left behind by the
  // first round's cleanup can show up as a failure.
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    WOR_tdst_World* world = WOR_World_New();
    WOR_World_Init(world, 8, true);
    WOR_gpst_CurrentWorld = WOR_gpst_ContainerWorld = world;
    OBJ_tdst_GameObject* o = Load(world);
    ASSERT_NE(o, nullptr);
    GRO_tdst_ParticleGenerator* g = GRO_ObjectGetParticleGenerator(o);
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->f_Rate, 20.0f);
    GRO_tdst_ParticleSources* list = GRO_ObjectGetParticleSources(o);
    ASSERT_NE(list, nullptr);

    // Some frames of drawing: the sparks are emitted, move and fall.
    ENG_gb_LoopRunning = 1;
    ENG_gf_FrameTime = 0.1f;
    for (u32 frame = 1; frame <= 10; ++frame) {
      // Stepped by hand, because no engine loop runs here to count the frames.
      dd_->ul_FrameCounter = frame;
      GRO_RenderObjectVisual(o);
    }
    // Ten frames of 0.1 at a rate of 20 make about 20 sparks; the bounds are loose so that the
    // exact count is not pinned.
    EXPECT_GT(list->dst_Source[0].uw_NbParticles, 10);
    EXPECT_LE(list->dst_Source[0].uw_NbParticles, 64);

    // The material's animated texture: uploaded with its frames, then
    // switching every quarter second.
    TEX_UploadAll(dd_, world);
    TEX_tdst_Texture* anim = TEX_FindTextureByKey(tools::kDemoAnimTexture);
    ASSERT_NE(anim, nullptr);
    const i16 first = TEX_FindTextureByKey(tools::kDemoTexture3)->w_Index;
    const i16 second = TEX_FindTextureByKey(tools::kDemoTexture2)->w_Index;
    EXPECT_EQ(anim->w_Base, first);
    // Longer than one quarter-second period but shorter than two, even with 0.05 carried over, so
    // each update moves one frame: first to second, then round to first. The accumulator is zeroed
    // so that earlier time cannot shift the switch.
    ENG_gf_FrameTime = 0.3f;
    TEX_gf_AnimatedAccu = 0.0f;
    TEX_UpdateAnimated(dd_);
    EXPECT_EQ(anim->w_Base, second);
    TEX_UpdateAnimated(dd_);
    EXPECT_EQ(anim->w_Base, first);

    // The object leaves the world before it is removed, so that freeing the world does not meet it
    // again. Deferred deletions are flushed before the pool check, which needs the sources to be
    // really gone.
    WOR_DetachObject(world, o);
    OBJ_GameObject_Remove(o, 0);
    WOR_FreeWorld(world);
    WOR_FlushDeferredDeletions(1);
    WOR_gpst_CurrentWorld = WOR_gpst_ContainerWorld = nullptr;
    for (u32 w : GRO_gaul_ParticlePoolBits) EXPECT_EQ(w, 0u);  // the sources gave their runs back
    // Closed and set up again, so the next round loads from empty tables and the fixture's
    // TearDown still finds them initialised.
    TEX_CloseList();
    TEX_InitList();
    LOA_CloseTables();
    LOA_InitTables();
  }
}

}  // namespace

}  // namespace demo_emitter_test
