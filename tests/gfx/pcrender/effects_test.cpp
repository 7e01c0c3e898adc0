// The full-screen effects on the recording device: enabling, parameters,
// the passes of each effect in order, the filter's packing of taps, and the
// script entry points with numbers outside the table.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "gfx/pcrender/pc_buffer_mgr.h"
#include "gfx/pcrender/pc_index_list.h"
#include "gfx/pcrender/pc_stream.h"
#include "gfx/pcrender/post_fixture.h"

namespace effects_test {

namespace {

class Effects : public test::PostPassTest {
 protected:
  void SetUp() override {
    PostPassTest::SetUp();
    fx().m_Enabled = 0;
    // Only the effects a test switches on draw.
    settings_->m_abVideoOptions[1] = false;
  }
  PCEffectMgr& fx() { return PCEffectMgr::Get(); }
  size_t FindLast(const std::string& prefix) {
    for (size_t i = Calls().size(); i-- > 0;)
      if (Starts(Calls()[i], prefix)) return i;
    return std::string::npos;
  }
  gpu::Surface* BackBuffer() { return PCRender_GetRenderer()->m_pBackBuffer; }
  const PCEffectVertex* Quad() {
    PCDynVertexBuffer* vb = fx().m_pQuadVB;
    return reinterpret_cast<const PCEffectVertex*>(vb->m_pData) + vb->m_First;
  }
  // The view matrix of a camera turned so that the old forward axis
  // projects to x / z = t.
  void TurnCamera(float t) {
    MATH_tdst_Matrix& v = dd_->st_Camera.st_InverseMatrix;
    MATH_SetIdentityMatrix(&v);
    const float len = std::sqrt(1.0f + t * t);
    v.K = {t / len, 0.0f, 1.0f / len};
    v.I = {1.0f / len, 0.0f, -t / len};
    v.lType |= MATH_Ci_Rotation;
  }
};

TEST_F(Effects, MotionTrailStartsOneFrameLateWithTheLastFinishedFrame) {
  fx().Enable(1, true);
  PCEffect_SetParam(1, 0, 0.5f);
  EXPECT_EQ(PCEffect_GetParam(1, 0), 0.5f);
  Calls().clear();
  fx().ApplyAll();
  EXPECT_EQ(Count("DrawIndexedPrimitive"), 0u);
  // The finished frame is kept for the next one.
  const std::string keep = "StretchRect(" + N(BackBuffer()) + ", null, " + N(fx().m_apWorkSurfaces[1]) + ", null, 0)";
  EXPECT_NE(Find(keep), std::string::npos);

  Calls().clear();
  fx().ApplyAll();
  ASSERT_EQ(Count("DrawIndexedPrimitive"), 1u);
  const size_t draw = Find("DrawIndexedPrimitive");
  EXPECT_LT(Find("SetTexture(0, " + N(fx().m_apWorkTextures[1]) + ")"), draw);
  EXPECT_LT(Find("SetRenderTarget(0, " + N(BackBuffer()) + ")"), draw);
  EXPECT_LT(Find("SetRenderState(20, 0x6)"), draw);  // inverse source alpha
  EXPECT_GT(Find(keep), draw);
  EXPECT_EQ(Quad()[0].color, 0x7F000000u);  // black at half alpha
  EXPECT_EQ(Quad()[2].x, 639.5f);
  EXPECT_EQ(Quad()[2].y, 479.5f);

  // Switched on again while on: no frame is skipped.
  fx().Enable(1, true);
  Calls().clear();
  fx().ApplyAll();
  EXPECT_EQ(Count("DrawIndexedPrimitive"), 1u);
}

TEST_F(Effects, ColourDiffusionCannotBeSwitchedOffAndSoftFocusCan) {
  fx().m_Enabled = 1u << 21 | 1u << 22;
  PCEffect_Enable(21, false);
  PCEffect_Enable(22, false);
  EXPECT_EQ(PCEffect_IsEnabled(21), 1);
  EXPECT_EQ(PCEffect_IsEnabled(22), 0);
}

TEST_F(Effects, SlotFifteenKeepsItsParametersAndNeverDraws) {
  const float defaults[11] = {20.0f, 0, 0, 0, 0, 0.5f, 0.5f, 1.0f, 0, 0, 0};
  for (i32 p = 0; p < 11; ++p) EXPECT_EQ(PCEffect_GetParam(15, p), defaults[p]) << p;
  for (i32 p = 0; p < 11; ++p) PCEffect_SetParam(15, p, 2.5f + static_cast<float>(p));
  for (i32 p = 0; p < 11; ++p) {
    const float want = (p == 8 || p == 10) ? 1.0f : 2.5f + static_cast<float>(p);
    EXPECT_EQ(PCEffect_GetParam(15, p), want) << p;
  }
  // Numbers past the parameters change nothing, the flags included.
  for (i32 p : {11, 12, -1}) PCEffect_SetParam(15, p, 9.0f);
  for (i32 p = 0; p < 11; ++p) {
    const float want = (p == 8 || p == 10) ? 1.0f : 2.5f + static_cast<float>(p);
    EXPECT_EQ(PCEffect_GetParam(15, p), want) << p;
  }
  for (i32 p : {11, -1}) EXPECT_EQ(PCEffect_GetParam(15, p), 0.0f) << p;
  PCEffect_SetParam(15, 8, 0.5f);  // a flag needs more than one half
  EXPECT_EQ(PCEffect_GetParam(15, 8), 0.0f);
  PCEffect_Enable(15, true);
  Calls().clear();
  fx().ApplyAll();
  EXPECT_EQ(Count("DrawIndexedPrimitive"), 0u);
  EXPECT_EQ(Count("StretchRect"), 0u);
}

TEST_F(Effects, DiffusionSpreadIsWrittenWithEightAndReadWithSeven) {
  PCEffect_SetParam(21, 8, 3.0f);
  EXPECT_NEAR(PCEffect_GetParam(21, 7), 3.0f, 1e-5);
  EXPECT_EQ(PCEffect_GetParam(21, 8), 0.0f);
  PCEffect_SetParam(21, 7, 9.0f);
  EXPECT_NEAR(PCEffect_GetParam(21, 7), 3.0f, 1e-5);
  PCEffect_SetParam(21, 5, 200.7f);
  EXPECT_EQ(PCEffect_GetParam(21, 5), 200.0f);
  PCEffect_SetParam(21, 0, 0.4f);
  EXPECT_EQ(PCEffect_GetParam(21, 0), 0.0f);
}

TEST_F(Effects, CameraBlurWaitsBehindLetterboxBarsAndKeepsItsDirection) {
  TurnCamera(0.0f);
  fx().Enable(4, true);
  auto* blur = static_cast<PCEffectCameraBlur*>(fx().Effect(4));
  EXPECT_EQ(blur->m_Dir.z, 1.0f);
  TurnCamera(0.5f);
  dd_->f_Letterbox = 0.2f;
  Calls().clear();
  fx().ApplyAll();
  EXPECT_EQ(Count("DrawIndexedPrimitive"), 0u);
  EXPECT_EQ(blur->m_Dir.x, 0.0f);
  EXPECT_EQ(blur->m_Dir.z, 1.0f);
  dd_->f_Letterbox = 0.0f;
}

TEST_F(Effects, CameraBlurPassesFollowTheTurn) {
  struct Case {
    float turn;
    u32 passes;
  };
  // Half offset 51.2 x turn: 0 -> none, 0.03 -> 1.5 (1 bit), 0.1 -> 5.1
  // (3 bits), 10 -> past 31 (at most 6).
  const Case cases[] = {{0.0f, 0}, {0.03f, 1}, {0.1f, 3}, {10.0f, 6}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.turn);
    TurnCamera(0.0f);
    fx().Enable(4, true);
    TurnCamera(c.turn);
    Calls().clear();
    fx().ApplyAll();
    EXPECT_EQ(Count("DrawIndexedPrimitive"), 2 * c.passes + 1);
    // The last quad draws the last target over the back buffer.
    const size_t last = FindLast("DrawIndexedPrimitive");
    gpu::Texture* expected = c.passes == 0 ? fx().m_pScreenTexture : fx().m_apWorkTextures[(c.passes & 1) ? 0 : 1];
    size_t stage0 = std::string::npos;
    for (size_t i = 0; i < last; ++i)
      if (Starts(Calls()[i], "SetTexture(0, ")) stage0 = i;
    ASSERT_NE(stage0, std::string::npos);
    EXPECT_EQ(Calls()[stage0], "SetTexture(0, " + N(expected) + ")");
    // Each pass draws its first quad over the target unblended and its
    // second blended onto it.
    std::vector<std::string> blendAtDraw;
    std::string blend = "none";
    for (const std::string& call : Calls()) {
      if (Starts(call, "SetRenderState(27, ")) blend = call;
      if (Starts(call, "DrawIndexedPrimitive")) blendAtDraw.push_back(blend);
    }
    for (u32 i = 0; i < 2 * c.passes; ++i)
      EXPECT_EQ(blendAtDraw[i], (i & 1) ? "SetRenderState(27, 0x1)" : "SetRenderState(27, 0x0)") << i;
    EXPECT_EQ(Quad()[0].color, 0xFFFFFFFFu);
    EXPECT_EQ(Quad()[0].uv[0][0], 0.0f);
    EXPECT_EQ(Quad()[2].uv[0][1], 1.0f);
    auto* blur = static_cast<PCEffectCameraBlur*>(fx().Effect(4));
    EXPECT_NEAR(blur->m_Dir.x, -c.turn / std::sqrt(1 + c.turn * c.turn), 1e-6);  // third column
  }
}

TEST_F(Effects, NumbersOutsideTheTableOrWithoutAnEffectAreIgnored) {
  for (i32 n : {25, -1, 3, 11, 20, 1000}) {
    SCOPED_TRACE(n);
    PCEffect_Enable(n, true);
    PCEffect_SetParam(n, 0, 1.0f);
    PCEffect_EnableAndSet(n, true, 0, 1.0f);
    EXPECT_EQ(PCEffect_GetParam(n, 0), 0.0f);
    EXPECT_EQ(PCEffect_IsEnabled(n), 0);
  }
  EXPECT_EQ(fx().m_Enabled, 0u);
  // A number with an inert object takes the switch.
  PCEffect_EnableAndSet(17, true, 0, 1.0f);
  EXPECT_EQ(PCEffect_IsEnabled(17), 1);
  EXPECT_EQ(PCEffect_GetParam(17, 0), 0.0f);
}

TEST_F(Effects, SoftFocusPassesInOrder) {
  settings_->m_abVideoOptions[1] = true;
  fx().m_Enabled = 1u << 22;
  Calls().clear();
  fx().ApplyAll();
  const std::vector<std::string> got =
      Only({"StretchRect", "SetRenderTarget", "DrawIndexedPrimitive", "SetPixelShaderConstantF"});
  const std::string third = "0.333333 0.333333 0.333333 0.333333";
  const std::vector<std::string> want = {
      "StretchRect(" + N(BackBuffer()) + ", null, " + N(fx().m_pScreenSurface) + ", null, 0)",
      "SetRenderTarget(0, " + N(fx().m_apWorkSurfaces[0]) + ")",
      "DrawIndexedPrimitive",
      "SetRenderTarget(0, " + N(fx().m_apWorkSurfaces[1]) + ")",
      "DrawIndexedPrimitive",
      "SetRenderTarget(0, ",  // work texture 0, a new handle on its level
      "SetPixelShaderConstantF(0, 4, " + third + " " + third + " " + third + " 0 0 0 0)",
      "DrawIndexedPrimitive",
      "SetRenderTarget(0, ",
      "SetPixelShaderConstantF(0, 4, " + third + " " + third + " " + third + " 0 0 0 0)",
      "DrawIndexedPrimitive",
      "SetRenderTarget(0, " + N(BackBuffer()) + ")",
      "DrawIndexedPrimitive",
      "SetRenderTarget(0, " + N(BackBuffer()) + ")",
  };
  ASSERT_EQ(got.size(), want.size());
  for (size_t i = 0; i < want.size(); ++i) EXPECT_TRUE(Starts(got[i], want[i])) << got[i] << " / " << want[i];
  // The blurred copy covers about 41 % of the frame.
  EXPECT_EQ(Quad()[0].color, 0x68FFFFFFu);
  EXPECT_EQ(Quad()[2].uv[0][0], 0.5f);
  EXPECT_EQ(Quad()[2].uv[1][0], 1.0f);
}

// The effects start from a copy of the frame with blending, alpha test,
// culling, fog and depth off and the colour channels written.
TEST_F(Effects, BeginningTheEffectsTurnsTheDrawStatesOff) {
  Calls().clear();
  ASSERT_TRUE(fx().BeginEffects(true));
  const std::vector<std::string> got = Only({"SetRenderState("});
  const std::vector<std::string> want = {"SetRenderState(27, 0x0)", "SetRenderState(15, 0x0)",
                                         "SetRenderState(168, 0x7)", "SetRenderState(22, 0x1)",
                                         "SetRenderState(28, 0x0)", "SetRenderState(7, 0x0)"};
  ASSERT_GE(got.size(), want.size());
  EXPECT_EQ(std::vector<std::string>(got.begin(), got.begin() + static_cast<long>(want.size())), want);
}

TEST_F(Effects, FilterTapsArePackedFourToAQuad) {
  const PCFilterTap taps[5] = {{0.1f, -1, 0}, {0.2f, 1, 0}, {0.3f, 0, -1}, {0.4f, 0, 1}, {-0.5f, 2, 2}};
  ASSERT_TRUE(fx().BeginEffects(true));
  Calls().clear();
  fx().FilterPass(fx().m_apWorkTextures[0], 128, 64, fx().m_apWorkTextures[1], 256, 128, taps, 5, 0.25f, 0.5f,
                  0.5f);
  const std::vector<std::string> got =
      Only({"SetRenderState(27", "SetPixelShaderConstantF", "DrawIndexedPrimitive", "SetTexture(1", "SetTexture(3"});
  const std::string src = N(fx().m_apWorkTextures[1]);
  const std::vector<std::string> want = {
      "SetTexture(1, " + src + ")",
      "SetTexture(3, " + src + ")",
      "SetRenderState(27, 0x0)",
      "SetPixelShaderConstantF(0, 4, 0.35 0.35 0.35 0.35 0.45 0.45 0.45 0.45 0.55 0.55 0.55 0.55 0.65 0.65 0.65 "
      "0.65)",
      "DrawIndexedPrimitive(4, 0, 0, 4, 0, 2)",
      "SetRenderState(27, 0x1)",
      "SetTexture(1, null)",
      "SetTexture(3, null)",
      "SetPixelShaderConstantF(0, 4, 0.25 0.25 0.25 0.25 0 0 0 0 0 0 0 0 0 0 0 0)",
      "DrawIndexedPrimitive(4, 0, 0, 4, 0, 2)",
      "SetRenderState(27, 0x1)",
  };
  ASSERT_EQ(got.size(), want.size());
  for (size_t i = 0; i < want.size(); ++i) EXPECT_EQ(got[i], want[i]);
  // The last group: tap 4 in set 0, offset by (2, 2) source texels of
  // 0.5 / 256 and 0.5 / 128; the corners of the 128 x 64 target.
  const PCEffectVertex* v = Quad();
  EXPECT_FLOAT_EQ(v[0].uv[0][0], 2 * 0.5f / 256);
  EXPECT_FLOAT_EQ(v[0].uv[0][1], 2 * 0.5f / 128);
  EXPECT_FLOAT_EQ(v[2].uv[0][0], 2 * 0.5f / 256 + 0.5f);
  EXPECT_FLOAT_EQ(v[2].uv[0][1], 2 * 0.5f / 128 + 0.5f);
  EXPECT_EQ(v[2].x, 127.5f);
  EXPECT_EQ(v[2].y, 63.5f);
  const float corners[4][2] = {{-0.5f, -0.5f}, {127.5f, -0.5f}, {127.5f, 63.5f}, {-0.5f, 63.5f}};
  for (u32 i = 0; i < 4; ++i) {
    EXPECT_EQ(v[i].x, corners[i][0]) << i;
    EXPECT_EQ(v[i].y, corners[i][1]) << i;
  }
  EXPECT_EQ(v[1].uv[1][0], 0.0f);
}

TEST_F(Effects, TheEffectsOfAFrameShareOneCopyOfIt) {
  // Colour diffusion and soft focus both start from the finished frame: it
  // is copied once per frame, before the first of them.
  settings_->m_Caps |= GSM_kCapsColorDiffusion;
  settings_->m_abVideoOptions[1] = true;
  fx().m_Enabled = 1u << 21 | 1u << 22;
  const std::string copy = "StretchRect(" + N(BackBuffer()) + ", null, " + N(fx().m_pScreenSurface) + ", null, 0)";
  for (int frame = 0; frame < 2; ++frame) {
    SCOPED_TRACE(frame);
    Calls().clear();
    fx().ApplyAll();
    EXPECT_EQ(Count("DrawIndexedPrimitive"), (1u + 5 * 3 + 3) + 5);
    EXPECT_EQ(Count(copy), 1u);
    EXPECT_EQ(Find(copy), Find("StretchRect"));
  }
}

TEST_F(Effects, ColourDiffusionBuildsItsChainAndAddsThreePairs) {
  settings_->m_Caps |= GSM_kCapsColorDiffusion;
  fx().m_Enabled = 1u << 21;
  auto* cd = static_cast<PCEffectColorDiffusion*>(fx().Effect(21));
  ASSERT_NE(cd->m_apChainA[5], nullptr);
  Calls().clear();
  fx().ApplyAll();
  // One quad into level 0, one down-sampling and two filter passes per
  // further level, three composite quads.
  EXPECT_EQ(Count("DrawIndexedPrimitive"), 1u + 5 * 3 + 3);
  EXPECT_NE(Find("SetPixelShaderConstantF(0, 1, 0.501961 0.501961 0.501961 0.501961)"), std::string::npos);
  const size_t last = FindLast("SetTexture(0, " + N(cd->m_apChainA[1]) + ")");
  ASSERT_NE(last, std::string::npos);
  EXPECT_EQ(Calls()[last + 1], "SetTexture(1, " + N(cd->m_apChainA[0]) + ")");
  // Without blur only the down-sampling remains.
  PCEffect_SetParam(21, 6, 0.0f);
  Calls().clear();
  fx().ApplyAll();
  EXPECT_EQ(Count("DrawIndexedPrimitive"), 1u + 5 + 3);
}

TEST_F(Effects, AShutDownGivesBackTheTargetsOfEveryEffect) {
  // Buffers given back stay until a purge: count once they are gone.
  const auto live = [&] {
    PCBufferMgr::Get().Purge(true);
    return dev_->liveResources;
  };
  fx().Shutdown();
  const u32 before = live();
  fx().Init(dev_, dd_);
  EXPECT_GT(live(), before);
  fx().Shutdown();
  EXPECT_EQ(live(), before);
  fx().Init(dev_, dd_);
}

TEST_F(Effects, MissingTexturesSkipThePasses) {
  settings_->m_abVideoOptions[1] = true;
  fx().m_Enabled = 1u << 22 | 1u << 4;
  fx().ReleaseDeviceObjects();
  dev_->FailNext("CreateTexture", gpu::kOutOfVideoMemory, 1);
  fx().RestoreDeviceObjects();
  EXPECT_EQ(fx().m_pScreenTexture, nullptr);
  EXPECT_NE(NewLog().find("[D3DError] PCEffectMgr::CreateDeviceObjectsShared() - Call to "
                         "IDirect3DDevice9::CreateTexture() failed [D3DERR_OUTOFVIDEOMEMORY]\n"),
            std::string::npos)
      << NewLog();
  Calls().clear();
  fx().ApplyAll();
  EXPECT_EQ(Count("DrawIndexedPrimitive"), 0u);
  EXPECT_EQ(Count("StretchRect"), 0u);
}

}  // namespace

namespace {

class DiffusionList : public test::PostPassTest {
 protected:
  PCColorDiffusionList& list() { return PCColorDiffusionList::Get(); }
};

TEST_F(DiffusionList, FlushRedrawsTheGlowIntoTheAlphaAndRestoresTheStates) {
  const u16 indices[3] = {0, 1, 2};
  PCIndexList* il = PCIndexList::Create(1, indices);
  PCVertexBuffer* vb = PCBufferMgr::Get().CreateVertexBuffer(3, 32, 0x112);
  PCStream::Get().Select(PCSL_Plain, vb, nullptr);
  PCDrawModeState::Get().SetDrawMode(0x30008, 7, 5);
  list().Add(il, nullptr, 0);
  auto* copy = new u8[3 * PCSL_ImmediateStride]();
  PCDrawModeState::Get().SetDrawMode(0x2000C, 9, -1);
  list().Add(nullptr, copy, 1);
  EXPECT_EQ(list().m_Count, 2u);
  PCDrawModeState::Get().SetDrawMode(0x4, 1, 3);
  PCStream::Get().Select(PCSL_Sprite, nullptr, nullptr);
  Calls().clear();
  list().Flush();
  // The alpha is cleared first (the clear's quad), then the two draws: the
  // index list, then the immediate triangles.
  const size_t clearQuad = Find("DrawIndexedPrimitive");
  ASSERT_NE(clearQuad, std::string::npos);
  EXPECT_NE(Find("SetPixelShaderConstantF(7, 1, 0 1 0 0)"), std::string::npos);
  const size_t listDraw = Find("DrawIndexedPrimitive", clearQuad + 1);
  ASSERT_NE(listDraw, std::string::npos);
  EXPECT_NE(Find("DrawPrimitive(4, ", listDraw + 1), std::string::npos);
  EXPECT_EQ(Count("DrawIndexedPrimitive"), 2u);
  EXPECT_EQ(list().m_Count, 0u);
  // The entries' modes lose their blend and gain 0x40; the frame's state
  // comes back afterwards.
  EXPECT_EQ(PCDrawModeState::Get().m_DrawMode, 0x4u);
  EXPECT_EQ(PCDrawModeState::Get().m_Texture, 3);
  EXPECT_EQ(PCStream::Get().m_Layout, static_cast<u32>(PCSL_Sprite));
  // Nothing is recorded while flushing; a flushed list is empty.
  Calls().clear();
  list().Flush();
  EXPECT_EQ(Count("DrawPrimitive"), 0u);
  il->Release();
  vb->Release();
}

}  // namespace

}  // namespace effects_test
