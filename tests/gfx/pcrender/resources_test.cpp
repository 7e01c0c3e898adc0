// The device resources the renderer holds stay the same over many frames
// with every pass on and over device resets.
#include <gtest/gtest.h>

#include <vector>

#include "engine/obj/obj.h"
#include "gfx/pcrender/pc_buffer_mgr.h"
#include "gfx/pcrender/pc_graphics.h"
#include "gfx/pcrender/post_fixture.h"

namespace resources_test {

namespace {

void DrawNothing(OBJ_tdst_GameObject*) {}
void DrawProbe(PCOcclusionSource*, float) {}

class Resources : public test::PostPassTest {
 protected:
  void Configure() override {
    settings_->m_Caps = GSM_kCapsPixelShader11 | GSM_kCapsVertexShader11 | GSM_kCapsColorDiffusion |
                        GSM_kCapsOcclusionQueries | GSM_kCapsStreamsCount | GSM_kCapsPixelFog;
    for (bool& on : settings_->m_abVideoOptions) on = true;
    settings_->m_ShadowQuality = 2;
    settings_->m_RenderTargetCaps = 1;
  }
  void BeforeInit() override { PCOffscreenTarget::Get().m_Hooks.pfn_Draw = DrawNothing; }
  void SetUp() override {
    PostPassTest::SetUp();
    object_ = OBJ_GameObject_Create(OBJ_C_IdentityFlag_BaseObject | OBJ_C_IdentityFlag_Visu);
    MATH_SetIdentityMatrix(&matrix_);
    probe_.f_ProbeSize = 4.0f;
    probe_.f_DisplaySize = 10.0f;
    probe_.pfn_Draw = DrawProbe;
    for (i32 effect : {1, 4, 21, 22}) PCEffectMgr::Get().Enable(effect, true);
  }
  void TearDown() override {
    // The effect manager outlives the test: the effects go off again.
    for (i32 effect : {1, 4, 21, 22}) PCEffectMgr::Get().Enable(effect, false);
    PCOffscreenTarget::Get().m_Hooks = PCOffscreenHooks{};
    OBJ_GameObject_Remove(object_, 0);
    PostPassTest::TearDown();
  }

  // One frame through every pass: the glow list and its alpha clear, a
  // rectangle, the glare queries, the off-screen objects, the full-screen
  // effects and letterbox, then the flip.
  void Frame() {
    PCDrawModeState::Get().SetDrawMode(0x8, 0, -1);
    dd_->st_Driver.DrawRectangle(0.1f, 0.1f, 0.2f, 0.2f, 0xFF00FF00u, 0);
    PCColorDiffusionList::Get().Flush();
    PCOcclusionMgr::Get().Request(&probe_);
    PCOcclusionMgr::Get().Update();
    ASSERT_TRUE(PCOffscreenTarget::Get().Register(object_, &matrix_));
    PCOffscreenTarget::Get().Draw();
    dd_->f_Letterbox = 0.1f;
    Xbox_DrawLetterbox(dd_);
    dd_->st_Driver.Flip();
  }
  void Reset() {
    dev_->cooperativeLevel = gpu::kDeviceNotReset;
    dd_->st_Driver.Flip();
    ASSERT_EQ(dev_->cooperativeLevel, gpu::kOk);
  }

  OBJ_tdst_GameObject* object_ = nullptr;
  MATH_tdst_Matrix matrix_;
  PCOcclusionSource probe_;
};

TEST_F(Resources, LiveResourcesStayTheSameOverFramesAndResets) {
  ASSERT_NE(PCOffscreenTarget::Get().m_pSurface, nullptr);
  ASSERT_TRUE(PCOcclusionMgr::Active());
  Frame();
  const u32 live = dev_->liveResources;
  const size_t draws = Count("DrawIndexedPrimitive");
  for (u32 i = 0; i < 100; ++i) Frame();
  EXPECT_EQ(dev_->liveResources, live) << "after 100 frames";
  for (u32 reset = 0; reset < 5; ++reset) {
    Reset();
    for (u32 i = 0; i < 10; ++i) Frame();
    EXPECT_EQ(dev_->liveResources, live) << "after reset " << reset;
  }
  EXPECT_GT(Count("DrawIndexedPrimitive"), draws);
  EXPECT_EQ(Count("Reset("), 5u);
}

}  // namespace

}  // namespace resources_test
