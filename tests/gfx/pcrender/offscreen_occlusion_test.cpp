// The off-screen object pass and the occlusion queries on the recording
// device.
#include <gtest/gtest.h>

#include <vector>

#include "engine/obj/obj.h"
#include "gfx/pcrender/pc_buffer_mgr.h"
#include "gfx/pcrender/pc_graphics.h"
#include "gfx/pcrender/post_fixture.h"
#include "gfx/pcrender/vertex_shader_mgr.h"

namespace offscreen_occlusion_test {

namespace {

std::vector<OBJ_tdst_GameObject*> g_drawnObjects;
void DrawObject(OBJ_tdst_GameObject* o) { g_drawnObjects.push_back(o); }

class Offscreen : public test::PostPassTest {
 protected:
  void Configure() override { settings_->m_Caps = GSM_kCapsPixelShader11 | GSM_kCapsVertexShader11; }
  void SetUp() override {
    PostPassTest::SetUp();
    g_drawnObjects.clear();
    target().m_Hooks.pfn_Draw = DrawObject;
    target().Create();  // the pass is there once the modifier gives its drawing
    a_ = OBJ_GameObject_Create(OBJ_C_IdentityFlag_BaseObject | OBJ_C_IdentityFlag_Visu);
    b_ = OBJ_GameObject_Create(OBJ_C_IdentityFlag_BaseObject | OBJ_C_IdentityFlag_Visu);
    MATH_SetIdentityMatrix(&m_);
  }
  void TearDown() override {
    target().m_Hooks = PCOffscreenHooks{};
    target().ClearRegistrations();
    OBJ_GameObject_Remove(a_, 0);
    OBJ_GameObject_Remove(b_, 0);
    PostPassTest::TearDown();
  }
  PCOffscreenTarget& target() { return PCOffscreenTarget::Get(); }

  OBJ_tdst_GameObject* a_ = nullptr;
  OBJ_tdst_GameObject* b_ = nullptr;
  MATH_tdst_Matrix m_;
};

TEST_F(Offscreen, TheSurfaceNeedsOptionSevenAndBothShaderVersions) {
  struct Case {
    bool option;
    u32 caps;
    bool surface;
  };
  const Case cases[] = {{true, 3, true}, {false, 3, false}, {true, 1, false}, {true, 2, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.option << " " << c.caps);
    settings_->m_abVideoOptions[7] = c.option;
    settings_->m_Caps = c.caps;
    Calls().clear();
    target().Create();
    EXPECT_EQ(target().m_pSurface != nullptr, c.surface);
    EXPECT_EQ(Count("CreateRenderTarget(640, 480, 21, 0, 0, 0"), c.surface ? 1u : 0u);
    // Without the surface nothing is taken: the object is drawn normally.
    EXPECT_EQ(target().Register(a_, &m_), c.surface);
    target().ClearRegistrations();
  }
}

std::vector<float> g_drawnAtX;
void DrawWhere(OBJ_tdst_GameObject*) { g_drawnAtX.push_back(PCRenderState::Get().m_ModelView.m[3][0]); }

TEST_F(Offscreen, EachRegistrationIsDrawnWithItsOwnMatrixInBothPasses) {
  target().m_Hooks.pfn_Draw = DrawWhere;
  g_drawnAtX.clear();
  m_.T = {1, 0, 0};
  ASSERT_TRUE(target().Register(a_, &m_));
  m_.T = {5, 0, 0};
  ASSERT_TRUE(target().Register(b_, &m_));
  m_.T = {9, 0, 0};
  Xbox_SetMatrix(&m_);  // the matrix of whatever was drawn before
  target().Draw();
  EXPECT_EQ(g_drawnAtX, (std::vector<float>{1, 5, 1, 5}));
}

// The pass's mode word carries the bit that keys the water vertex program,
// not a texture generation bit, and loses it when the pass ends.
TEST_F(Offscreen, ThePassModeKeysTheWaterProgram) {
  PCRenderState& rs = PCRenderState::Get();
  const u32 before = rs.m_Mode;
  rs.SetOffscreenPass(true);
  EXPECT_EQ(rs.m_Mode & ~before, VSK_Water) << std::hex << rs.m_Mode;
  rs.SetOffscreenPass(false);
  EXPECT_EQ(rs.m_Mode & VSK_Water, 0u) << std::hex << rs.m_Mode;
}

TEST_F(Offscreen, AFrameWithoutObjectsSendsNothing) {
  Calls().clear();
  target().Draw();
  EXPECT_TRUE(Calls().empty());
}

TEST_F(Offscreen, RegisteredObjectsAreDrawnAsMaskThenThroughTheCopy) {
  m_.T = {1, 2, 3};
  ASSERT_TRUE(target().Register(a_, &m_));
  ASSERT_TRUE(target().Register(a_, &m_));
  ASSERT_TRUE(target().Register(b_, &m_));
  EXPECT_TRUE(target().IsRegistered(a_));
  m_.T = {9, 9, 9};  // the registration keeps a copy
  Calls().clear();
  target().Draw();
  // Each registration is drawn once into the mask and once through the copy.
  const std::vector<OBJ_tdst_GameObject*> want = {a_, a_, b_, a_, a_, b_};
  EXPECT_EQ(g_drawnObjects, want);
  EXPECT_EQ(target().m_aEntries[0].matrix.T.x, 1.0f);
  PCEffectMgr& fx = PCEffectMgr::Get();
  gpu::Surface* bb = PCRender_GetRenderer()->m_pBackBuffer;
  const std::vector<std::string> got = Only({"StretchRect", "SetRenderTarget", "Clear", "DrawIndexedPrimitive"});
  const std::vector<std::string> order = {
      "StretchRect(" + N(bb) + ", null, " + N(fx.m_pScreenSurface) + ", null, 0)",
      "SetRenderTarget(0, " + N(target().m_pSurface) + ")",
      "Clear(0, 0x1, 0x00000000, 0, 0)",
      "DrawIndexedPrimitive",  // the screen into the colour channels
      "SetRenderTarget(0, " + N(bb) + ")",
      "StretchRect(" + N(target().m_pSurface) + ", null, " + N(fx.m_apWorkSurfaces[0]) + ", null, 0)",
  };
  ASSERT_EQ(got.size(), order.size());
  for (size_t i = 0; i < order.size(); ++i) EXPECT_TRUE(Starts(got[i], order[i])) << got[i];
  EXPECT_NE(Find("SetRenderState(168, 0x8)"), std::string::npos);  // the mask writes alpha only
  EXPECT_NE(Find("SetTexture(3, " + N(fx.m_apWorkTextures[0]) + ")"), std::string::npos);
  EXPECT_NE(Find("SetTextureStageState(2, 24, 0x102)"), std::string::npos);
  // Stages 1 to 3 take the copy's texels as they are.
  for (const char* s : {"1", "2", "3"}) {
    EXPECT_NE(Find(std::string("SetSamplerState(") + s + ", 5, 0x1)"), std::string::npos) << s;
    EXPECT_NE(Find(std::string("SetSamplerState(") + s + ", 6, 0x1)"), std::string::npos) << s;
  }
  EXPECT_EQ(PCRenderState::Get().m_Mode & PCRS_Offscreen, 0u);
  EXPECT_EQ(PCDrawModeState::Get().m_Enabled, 1u);
}

TEST_F(Offscreen, RegistrationsLiveOneFrame) {
  ASSERT_TRUE(target().Register(a_, &m_));
  target().Draw();
  EXPECT_EQ(g_drawnObjects.size(), 2u);
  EXPECT_FALSE(target().IsRegistered(a_));
  // The next frame without registrations touches neither the device nor the
  // object of the last one.
  g_drawnObjects.clear();
  Calls().clear();
  target().Draw();
  EXPECT_TRUE(g_drawnObjects.empty());
  EXPECT_TRUE(Calls().empty());
  // Registrations that could not be drawn are dropped all the same.
  ASSERT_TRUE(target().Register(a_, &m_));
  PCEffectMgr::Get().m_bInit = 0;
  target().Draw();
  PCEffectMgr::Get().m_bInit = 1;
  EXPECT_FALSE(target().IsRegistered(a_));
}

TEST_F(Offscreen, WithoutTheModifiersDrawingThePassIsNotThere) {
  target().m_Hooks = PCOffscreenHooks{};
  EXPECT_FALSE(PCOffscreenTarget::Available());
  Calls().clear();
  target().Create();
  EXPECT_EQ(target().m_pSurface, nullptr);
  EXPECT_EQ(Count("CreateRenderTarget"), 0u);
  EXPECT_FALSE(target().Register(a_, &m_));
  target().m_Hooks.pfn_Draw = DrawObject;
  EXPECT_TRUE(PCOffscreenTarget::Available());
}

TEST_F(Offscreen, TheEleventhRegistrationIsRefused) {
  for (u32 i = 0; i < 10; ++i) EXPECT_TRUE(target().Register(a_, &m_));
  EXPECT_FALSE(target().Register(b_, &m_));
  EXPECT_FALSE(target().IsRegistered(b_));
  target().ClearRegistrations();
  EXPECT_FALSE(target().IsRegistered(a_));
}

// ---------------------------------------------------------------- occlusion

struct Probe : PCOcclusionSource {
  std::vector<float> visibilities;
  std::vector<float> sizes;
};
void DrawProbe(PCOcclusionSource* s, float visibility) {
  auto* p = static_cast<Probe*>(s);
  p->visibilities.push_back(visibility);
  p->sizes.push_back(p->f_DrawSize);
}

class Occlusion : public test::PostPassTest {
 protected:
  void Configure() override { settings_->m_Caps = GSM_kCapsOcclusionQueries; }
  void SetUp() override {
    PostPassTest::SetUp();
    for (Probe* p : {&a_, &b_}) {
      p->f_ProbeSize = 4.0f;
      p->f_DisplaySize = 10.0f;
      p->f_DepthOffset = 0.5f;
      p->pfn_Draw = DrawProbe;
    }
  }
  PCOcclusionMgr& mgr() { return PCOcclusionMgr::Get(); }
  // One frame: the sources ask, the manager measures and draws.
  void Frame(std::vector<Probe*> asking) {
    for (Probe* p : asking) mgr().Request(p);
    mgr().Update();
  }
  Probe a_, b_;
};

TEST_F(Occlusion, ResultsArriveLateAndVisibilityStaysZeroUntilThen) {
  dev_->queryLatency = 2;
  dev_->queryResult = 40;
  std::vector<size_t> issues;
  std::vector<float> seen;
  for (int f = 0; f < 6; ++f) {
    Calls().clear();
    a_.visibilities.clear();
    Frame({&a_});
    issues.push_back(Count("Query::Issue"));
    seen.push_back(a_.visibilities.back());
  }
  // One pair a frame while fewer than three are out; the result of the
  // first pair is complete in the fifth frame.
  EXPECT_EQ(issues, (std::vector<size_t>{4, 4, 4, 0, 0, 4}));
  EXPECT_EQ(seen, (std::vector<float>{0, 0, 0, 0, 1.0f, 1.0f}));
  // The probe is drawn at half its probe size, the glare at half its
  // display size; the probe pulled toward the camera.
  EXPECT_EQ(a_.sizes[0], 2.0f);
  EXPECT_EQ(a_.f_DrawSize, 5.0f);
  EXPECT_EQ(PCRenderState::Get().Register(19)[2], -0.5f);
}

TEST_F(Occlusion, NoAnswerForThreeFramesStopsIssuing) {
  dev_->queryLatency = 1000;
  std::vector<size_t> issues;
  for (int f = 0; f < 6; ++f) {
    Calls().clear();
    Frame({&a_});
    issues.push_back(Count("Query::Issue"));
  }
  EXPECT_EQ(issues, (std::vector<size_t>{4, 4, 4, 0, 0, 0}));
  EXPECT_EQ(a_.visibilities.back(), 0.0f);
}

TEST_F(Occlusion, AZeroTotalGivesZero) {
  dev_->queryResult = 0;
  Frame({&a_});
  EXPECT_EQ(a_.visibilities.back(), 0.0f);
  dev_->queryResult = 7;
  Frame({&a_});
  EXPECT_EQ(a_.visibilities.back(), 1.0f);
}

TEST_F(Occlusion, ASourceThatSkipsAFrameStartsAgain) {
  dev_->queryResult = 9;
  Frame({&a_, &b_});
  EXPECT_EQ(b_.visibilities.back(), 1.0f);
  PCOcclusionQuery* first = mgr().Request(&b_);
  mgr().Update();
  Frame({&a_});  // b does not ask
  EXPECT_EQ(mgr().m_pPrevious->count(&b_), 0u);
  dev_->queryLatency = 5;
  Frame({&a_, &b_});
  EXPECT_EQ(b_.visibilities.back(), 0.0f);
  EXPECT_EQ(a_.visibilities.back(), 1.0f);
  (void)first;
}

TEST_F(Occlusion, AsetWithoutQueriesMeasuresNothing) {
  dev_->FailNext("CreateQuery", gpu::kOutOfVideoMemory);
  dev_->queryResult = 9;
  Calls().clear();
  Frame({&a_});
  EXPECT_EQ(Count("Query::Issue"), 0u);
  ASSERT_EQ(a_.visibilities.size(), 1u);  // the glare alone, at 0
  EXPECT_EQ(a_.visibilities[0], 0.0f);
}

TEST_F(Occlusion, ReleasingDropsEverySet) {
  Frame({&a_, &b_});
  Frame({&a_});
  mgr().ReleaseDeviceObjects();
  EXPECT_TRUE(mgr().m_MapA.empty());
  EXPECT_TRUE(mgr().m_MapB.empty());
  // Only the manager's state goes: queries made again on the next request.
  Calls().clear();
  Frame({&a_});
  EXPECT_EQ(Count("CreateQuery"), 6u);
}

}  // namespace

namespace {

TEST_F(Offscreen, APatchIsAFlatQuadOfItsCorners) {
  const PCPatchCorners p = {1, 2, 10, 20, 0.1f, 0.2f, 0.3f, 0.4f};
  Calls().clear();
  target().DrawPatchQuad(p);
  PCDynVertexBuffer* vb = PCRender_GetRenderer()->m_pDynVB;
  const auto* v = reinterpret_cast<const PCImmediateVertex*>(vb->m_pData) + vb->m_First;
  const float want[4][3] = {{1, 10, 0.1f}, {1, 20, 0.2f}, {2, 10, 0.3f}, {2, 20, 0.4f}};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(v[i].x, want[i][0]);
    EXPECT_EQ(v[i].y, want[i][1]);
    EXPECT_EQ(v[i].z, want[i][2]);
    EXPECT_EQ(v[i].nz, 1.0f);
    EXPECT_EQ(v[i].color, 0u);
  }
  EXPECT_EQ(Calls().back(), "DrawPrimitive(5, " + std::to_string(vb->m_First) + ", 2)");
}

}  // namespace

}  // namespace offscreen_occlusion_test
