// The draw-mode and render-state caches on the recording device: what a
// change sends, and what an unchanged state keeps away from the device.
#include "gfx/pcrender/pc_render_state.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "gfx/mat/mat.h"
#include "gfx/pcrender/pc_texture_mgr.h"
#include "gfx/pcrender/render_fixture.h"
#include "gfx/pcrender/vertex_shader_mgr.h"

namespace render_state_test {

namespace {

using gpu::FakeDevice;

// Checks two caches that stand between the renderer and the device: PCDrawModeState for render,
// stage and sampler states, and PCRenderState for vertex-shader mode and constants. Setters
// compare with what is held and mark groups dirty; Apply and Commit send the dirty groups and
// clear the marks. Most tests bring a cache to a known state, discard the recorded calls with
// Take, change one thing and compare what is sent next. The expected lines are built as the exact
// text the device records, so their order counts as well.
std::string Rs(u32 state, u32 value) {
  char b[64];
  std::snprintf(b, sizeof b, "SetRenderState(%u, 0x%x)", state, value);
  return b;
}
std::string Tss(u32 stage, u32 state, u32 value) {
  char b[64];
  std::snprintf(b, sizeof b, "SetTextureStageState(%u, %u, 0x%x)", stage, state, value);
  return b;
}

class StateCache : public test::RenderTest {
 protected:
  void SetUp() override {
    RenderTest::SetUp();
    // The texture and vertex-shader managers are shared by the process and need this test's device
    // before the caches use them.
    PCTextureMgr::Get().Init(&dev_, 500, 150);
    VertexShaderMgr::Get().Init(&dev_);
    ds_.SetDevice(&dev_);
    rs_.SetDevice(&dev_);
    saved_ = GRO_gst_VertexWork.ul_ColorConstant;
    savedMask_ = GRO_gst_VertexWork.ul_AlphaOverride;
    // The colour constant and alpha override feed the texture factor, so each test starts them
    // from zero.
    GRO_gst_VertexWork.ul_ColorConstant = 0;
    GRO_gst_VertexWork.ul_AlphaOverride = 0;
    // Drops the calls made while setting up, so a test sees only its own.
    dev_.Calls().clear();
  }
  void TearDown() override {
    VertexShaderMgr::Get().ReleaseDeviceObjects();
    PCTextureMgr::Get().ReleaseAll();
    // The manager lives on after dev_ is gone and must not keep its address.
    PCTextureMgr::Get().m_pDevice = nullptr;
    GRO_gst_VertexWork.ul_ColorConstant = saved_;
    GRO_gst_VertexWork.ul_AlphaOverride = savedMask_;
    RenderTest::TearDown();
  }
  // Empties the record as it copies it, so each call returns only what was sent since the last
  // one.
  std::vector<std::string> Take() {
    std::vector<std::string> c = dev_.Calls();
    dev_.Calls().clear();
    return c;
  }
  // The calls other than the texture binding of stage 0.
  std::vector<std::string> TakeStates() {
    std::vector<std::string> out;
    for (const std::string& c : Take()) {
      if (c.rfind("SetTexture(0,", 0) == 0) continue;
      // States 1 and 4 are the colour and alpha operations. They go out with the texture on every
      // Apply, because they depend on whether there is a texture.
      if (c.rfind("SetTextureStageState(0, 1,", 0) == 0 || c.rfind("SetTextureStageState(0, 4,", 0) == 0) continue;
      out.push_back(c);
    }
    return out;
  }
  bool Has(const std::vector<std::string>& calls, const std::string& line) {
    for (const std::string& c : calls)
      if (c == line) return true;
    return false;
  }

  FakeDevice dev_;
  PCDrawModeState ds_;
  PCRenderState rs_;
  u32 saved_ = 0, savedMask_ = 0;
};

TEST_F(StateCache, SameModeTwiceSendsOnlyTheTextureBinding) {
  ds_.SetDrawMode(0x11017, 0x80, 3);
  ds_.Apply(0x1000000);
  // The first Apply has no earlier state to compare with and sends the groups in full.
  EXPECT_GT(TakeStates().size(), 5u);
  ds_.SetDrawMode(0x11017, 0x80, 3);
  ds_.Apply(0x1000000);
  const std::vector<std::string> calls = Take();
  EXPECT_EQ(calls, (std::vector<std::string>{"SetTexture(0, null)", Tss(0, gpu::kTssColorOp, gpu::kTopModulate2x),
                                             Tss(0, gpu::kTssAlphaOp, gpu::kTopModulate)}));
  // Texture -1 draws the diffuse colour alone.
  ds_.SetDrawMode(0x11017, 0x80, -1);
  // Without a texture, both operations select argument 2 instead of multiplying it by argument 1.
  ds_.Apply(0x1000000);
  EXPECT_EQ(Take(), (std::vector<std::string>{"SetTexture(0, null)", Tss(0, gpu::kTssColorOp, gpu::kTopSelectArg2),
                                              Tss(0, gpu::kTssAlphaOp, gpu::kTopSelectArg2)}));
}

TEST_F(StateCache, ColourSourceBitsResendOnlyTheStageArgumentsAndFactor) {
  GRO_gst_VertexWork.ul_ColorConstant = 0x00332211;
  ds_.SetDrawMode(0x10000, 0, 1);
  ds_.Apply(0x800);
  Take();
  // The value 2 in the field at bit 13 moves the colour argument from diffuse to the factor, while
  // the blend mode stays the same and is not sent again.
  ds_.SetDrawMode(0x10000 | (2u << 13), 0, 1);
  ds_.Apply(0x800);
  // The factor swaps red and blue: the low byte 0x11 of the constant 0x00332211 becomes the red
  // byte of 0x00112233.
  EXPECT_EQ(TakeStates(), (std::vector<std::string>{Tss(0, gpu::kTssAlphaArg2, gpu::kTaDiffuse),
                                                    Tss(0, gpu::kTssColorArg2, gpu::kTaTFactor),
                                                    Rs(gpu::kRsTextureFactor, 0x00112233)}));
  // Bit 10 forces the alpha and takes it from the factor.
  ds_.SetDrawMode(0x10000 | 0x400, 0, 1);
  ds_.Apply(0x800);
  // The source field is 0 again, so the colour returns to diffuse, while the forced alpha puts
  // 0xFF in the top byte of the factor.
  EXPECT_EQ(TakeStates(), (std::vector<std::string>{Tss(0, gpu::kTssAlphaArg2, gpu::kTaTFactor),
                                                    Tss(0, gpu::kTssColorArg2, gpu::kTaDiffuse),
                                                    Rs(gpu::kRsTextureFactor, 0xFF112233)}));
}

// The blend mode sits in the mode word from bit 16 up, and bits 0x80 and 0x1000 vary it. Mode 1
// blends by source alpha; with 0x80 the two factors change places, and with 0x1000 blending is
// off. In modes 2, 3 and 6 the bit 0x1000 puts destination alpha in place of source alpha.
struct BlendCase {
  u32 mode;
  u32 enable;
  u32 src, dst;  // 0: not sent
};

TEST_F(StateCache, BlendModesFollowTheTable) {
  const BlendCase cases[] = {
      {0x00000, 0, gpu::kBlendOne, gpu::kBlendZero},
      {0x10000, 1, gpu::kBlendSrcAlpha, gpu::kBlendInvSrcAlpha},
      {0x10080, 1, gpu::kBlendInvSrcAlpha, gpu::kBlendSrcAlpha},
      {0x11000, 0, 0, 0},
      {0x20000, 1, gpu::kBlendOne, gpu::kBlendSrcAlpha},
      {0x21000, 1, gpu::kBlendOne, gpu::kBlendDestAlpha},
      {0x30000, 1, gpu::kBlendZero, gpu::kBlendSrcAlpha},
      {0x30080, 1, gpu::kBlendZero, gpu::kBlendInvSrcAlpha},
      {0x31000, 1, gpu::kBlendZero, gpu::kBlendDestAlpha},
      {0x31080, 1, gpu::kBlendZero, gpu::kBlendInvDestAlpha},
      {0x40000, 1, gpu::kBlendOne, gpu::kBlendOne},
      {0x50000, 1, gpu::kBlendZero, gpu::kBlendInvSrcColor},
      {0xF0000, 1, gpu::kBlendZero, gpu::kBlendInvSrcColor},
      {0x60000, 1, gpu::kBlendSrcAlpha, gpu::kBlendOne},
      {0x61000, 1, gpu::kBlendDestAlpha, gpu::kBlendOne},
      {0x70000, 1, gpu::kBlendZero, gpu::kBlendSrcColor},
      {0x70080, 1, gpu::kBlendZero, gpu::kBlendInvSrcColor},
  };
  for (const BlendCase& c : cases) {
    SCOPED_TRACE(c.mode);
    // Neighbouring rows can ask for the same states, such as 0x50000 and 0xF0000. Without this,
    // the second would send nothing and its lookup would fail.
    ds_.Invalidate();
    ds_.SetDrawMode(c.mode, 0, -1);
    ds_.Apply(0);
    const std::vector<std::string> calls = Take();
    EXPECT_TRUE(Has(calls, Rs(gpu::kRsAlphaBlendEnable, c.enable)));
    if (c.src) {
      EXPECT_TRUE(Has(calls, Rs(gpu::kRsSrcBlend, c.src)));
      EXPECT_TRUE(Has(calls, Rs(gpu::kRsDestBlend, c.dst)));
    }
  }
}

TEST_F(StateCache, BlendModesEightToFourteenLeaveTheBlendStates) {
  for (u32 mode = 8; mode <= 14; ++mode) {
    SCOPED_TRACE(mode);
    // Mode 4 gives a known start, One and One, so any change made by the mode under test would
    // show.
    ds_.SetDrawMode(0x40000, 0, -1);
    ds_.Apply(0);
    Take();
    ds_.SetDrawMode(mode << 16, 0, -1);
    ds_.Apply(0);
    for (const std::string& c : Take()) {
      // 27, 19 and 20 are the numbers of the blend enable, source and destination states. The
      // comma in the prefix keeps longer numbers from matching.
      EXPECT_NE(c.rfind("SetRenderState(27,", 0), 0u) << c;
      EXPECT_NE(c.rfind("SetRenderState(19,", 0), 0u) << c;
      EXPECT_NE(c.rfind("SetRenderState(20,", 0), 0u) << c;
    }
    EXPECT_EQ(dev_.renderStates[gpu::kRsSrcBlend], gpu::kBlendOne);
    EXPECT_EQ(dev_.renderStates[gpu::kRsDestBlend], gpu::kBlendOne);
  }
}

TEST_F(StateCache, DrawingFlagsSetDepthTestAndCullingOnlyWhenTheyChange) {
  // The first two rows differ only in the target caps, which turn the depth test value from 1 into
  // 255. The last two show that 0x800 removes culling on top of 0x2000.
  struct Case {
    u32 flags, rtCaps, z, cull;
  } cases[] = {
      {0x1000000, 0, 1, gpu::kCullCw},
      {0x1000000, GSM_kRtZEnableFix, 255, gpu::kCullCw},
      {0x2000, 0, 0, gpu::kCullCcw},
      {0x2800, 0, 0, gpu::kCullNone},
  };
  for (const Case& c : cases) {
    settings_->m_RenderTargetCaps = c.rtCaps;
    ds_.SetDrawMode(0, 0, -1);
    ds_.Apply(c.flags);
    const std::vector<std::string> calls = Take();
    EXPECT_TRUE(Has(calls, Rs(gpu::kRsZEnable, c.z))) << c.flags;
    EXPECT_TRUE(Has(calls, Rs(gpu::kRsCullMode, c.cull))) << c.flags;
    // The same flags once more must send nothing beyond the texture binding.
    ds_.Apply(c.flags);
    EXPECT_TRUE(TakeStates().empty());
    // The second row repeats the flags of the first with other caps, and would send nothing if the
    // cache still held them.
    ds_.Invalidate();
  }
}

TEST_F(StateCache, FiltersFollowTheFilterLevel) {
  // Level 0 uses points for both filters, level 1 makes magnification linear and level 2 the mip
  // filter too. Without mode bit 0x4 magnification stays at points even at level 2.
  struct Case {
    u32 mode, level, mag, mip;
  } cases[] = {
      {0x4, 0, gpu::kFilterPoint, gpu::kFilterPoint},
      {0x4, 1, gpu::kFilterLinear, gpu::kFilterPoint},
      {0x4, 2, gpu::kFilterLinear, gpu::kFilterLinear},
      {0x0, 2, gpu::kFilterPoint, gpu::kFilterLinear},
  };
  for (const Case& c : cases) {
    settings_->m_TextureFilter = c.level;
    ds_.Invalidate();
    ds_.SetDrawMode(c.mode | 0x1, 0, -1);
    ds_.Apply(0);
    const std::vector<std::string> calls = Take();
    char b[64];
    std::snprintf(b, sizeof b, "SetSamplerState(0, %u, 0x%x)", gpu::kSampMagFilter, c.mag);
    EXPECT_TRUE(Has(calls, b)) << c.mode << " " << c.level;
    std::snprintf(b, sizeof b, "SetSamplerState(0, %u, 0x%x)", gpu::kSampMipFilter, c.mip);
    EXPECT_TRUE(Has(calls, b)) << c.mode << " " << c.level;
    // Mode bit 0x1 wraps the U direction and leaves V clamped.
    std::snprintf(b, sizeof b, "SetSamplerState(0, %u, 0x%x)", gpu::kSampAddressU, gpu::kAddressWrap);
    EXPECT_TRUE(Has(calls, b));
    std::snprintf(b, sizeof b, "SetSamplerState(0, %u, 0x%x)", gpu::kSampAddressV, gpu::kAddressClamp);
    EXPECT_TRUE(Has(calls, b));
  }
}

TEST_F(StateCache, FogNeedsTheFlagTheCapabilityTheOptionTheRequestAndABlendThatAllowsIt) {
  settings_->m_Caps = GSM_kCapsPixelFog;
  // Returns the state the device ends up with rather than a recorded call. The cache is
  // invalidated first so that the settings are looked at again on each call.
  auto fog = [&](u32 flags, u32 blend) {
    ds_.Invalidate();
    ds_.SetDrawMode(blend << 16, 0, -1);
    ds_.Apply(flags);
    Take();
    return dev_.renderStates[gpu::kRsFogEnable];
  };
  // From here one condition at a time is taken away and put back before the next, so each 0 has a
  // single cause. Blend modes 0 and 7 let fog through, mode 4 does not.
  ds_.SetFogOn(true);
  EXPECT_EQ(fog(0x4000, 0), 1u);
  EXPECT_EQ(fog(0x4000, 7), 1u);
  EXPECT_EQ(fog(0x4000, 4), 0u);
  EXPECT_EQ(fog(0, 0), 0u);
  settings_->m_abVideoOptions[8] = false;
  EXPECT_EQ(fog(0x4000, 0), 0u);
  settings_->m_abVideoOptions[8] = true;
  settings_->m_Caps = 0;
  EXPECT_EQ(fog(0x4000, 0), 0u);
  settings_->m_Caps = GSM_kCapsPixelFog;
  ds_.SetFogOn(false);
  EXPECT_EQ(fog(0x4000, 0), 0u);
}

TEST_F(StateCache, AlphaTestWriteMaskAndDepthWrite) {
  // The second argument is the alpha reference. Together the mode bits turn on an alpha test that
  // passes below it, limit writing to the alpha channel and stop depth writes.
  ds_.SetDrawMode(0x10 | 0x80 | 0x40 | 0x8 | 0x200, 0x40, -1);
  ds_.Apply(0);
  const std::vector<std::string> calls = Take();
  EXPECT_TRUE(Has(calls, Rs(gpu::kRsAlphaTestEnable, 1)));
  EXPECT_TRUE(Has(calls, Rs(gpu::kRsAlphaFunc, gpu::kCmpLess)));
  EXPECT_TRUE(Has(calls, Rs(gpu::kRsAlphaRef, 0x40)));
  EXPECT_TRUE(Has(calls, Rs(gpu::kRsColorWriteEnable, 0x8)));
  EXPECT_TRUE(Has(calls, Rs(gpu::kRsZWriteEnable, 0)));
  // A new reference alone resends the alpha test.
  ds_.SetDrawMode(0x10 | 0x80 | 0x40 | 0x8 | 0x200, 0x41, -1);
  ds_.Apply(0);
  // The three alpha-test states form one group, so a reference going from 0x40 to 0x41 sends the
  // unchanged two again.
  EXPECT_EQ(TakeStates(), (std::vector<std::string>{Rs(gpu::kRsAlphaTestEnable, 1), Rs(gpu::kRsAlphaFunc, gpu::kCmpLess),
                                                    Rs(gpu::kRsAlphaRef, 0x41)}));
}

TEST_F(StateCache, DisabledStateBindsOnlyTheTextureAndKeepsItsDirtyGroups) {
  ds_.m_Enabled = 0;
  ds_.SetDrawMode(0x40000, 0, -1);
  ds_.Apply(0);
  EXPECT_TRUE(TakeStates().empty());
  // The marks have to survive a disabled Apply, or the change would be lost when the cache is
  // switched on again.
  EXPECT_NE(ds_.m_Dirty, 0u);
  ds_.m_Enabled = 1;
  // No setter ran in between, so what is sent here comes from the marks kept above.
  ds_.Apply(0);
  EXPECT_FALSE(TakeStates().empty());
  EXPECT_EQ(ds_.m_Dirty, 0u);
}

TEST_F(StateCache, DepthBiasNeedsTheCapability) {
  ds_.Apply(0);
  Take();
  ds_.SetDepthBias(0.0f, -0.000002f);
  // Without the capability the values are not even stored. The same call below still counts as a
  // change once the capability is there.
  EXPECT_EQ(ds_.m_Dirty, 0u);
  settings_->m_Caps = GSM_kCapsZBias;
  ds_.SetDepthBias(0.0f, -0.000002f);
  EXPECT_EQ(ds_.m_Dirty, PCDMS_Dirty_DepthBias);
  ds_.Apply(0);
  EXPECT_EQ(TakeStates().size(), 2u);
  // The same bias a second time is no change and leaves the group unmarked.
  ds_.SetDepthBias(0.0f, -0.000002f);
  EXPECT_EQ(ds_.m_Dirty, 0u);
}

TEST_F(StateCache, CommitAfterUnchangedSettersSendsNothing) {
  rs_.ResetMode();
  rs_.Commit();
  Take();
  // Each setter below repeats what the cache already holds, or names a stage that does not exist,
  // so none may mark a group.
  rs_.ResetMode();
  rs_.SetLighting(false);
  rs_.SetTexGen(0, false);
  rs_.SetTexGen(3, true);  // only stages 0 and 1 exist
  rs_.SetBoneCount(0);
  // Writes the current bits back over themselves.
  rs_.SetModeBits(PCRS_Color, rs_.m_Mode);
  rs_.Commit();
  EXPECT_TRUE(Take().empty());
  EXPECT_EQ(rs_.m_Dirty, 0u);
}

TEST_F(StateCache, CommitSendsTheGroupsThatChanged) {
  rs_.Commit();
  Take();
  PCMatrix mv = PCMatrix_Identity();
  mv.m[3][0] = 5.0f;
  rs_.SetWorldMatrix(mv);
  rs_.Commit();
  EXPECT_EQ(dev_.Script().CallsNamed("SetVertexShaderConstantF").size(), 1u);
  // A new world matrix fills c0 to c11, twelve registers in a single call.
  EXPECT_EQ(Take()[0].rfind("SetVertexShaderConstantF(0, 12,", 0), 0u);
  PCMatrix p = PCMatrix_Identity();
  p.m[2][3] = 1.0f;
  // The combined matrix depends on the projection too, so the same twelve registers go out again,
  // followed by the projection itself in c21 to c24.
  rs_.SetProjection(p);
  rs_.Commit();
  const std::vector<std::string> calls = dev_.Script().CallsNamed("SetVertexShaderConstantF");
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[0].rfind("SetVertexShaderConstantF(0, 12,", 0), 0u);
  // The projection is sent transposed: the 1 set at row 2, column 3 shows up as the third number
  // of the fourth register.
  EXPECT_EQ(calls[1].rfind("SetVertexShaderConstantF(21, 4, 1 0 0 0 0 1 0 0 0 0 1 0 0 0 1 1", 0), 0u) << calls[1];
  // c0-c3: the transpose of model-view x projection; c8-c11 the inverse.
  EXPECT_FLOAT_EQ(rs_.Register(0)[3], 5.0f);
  EXPECT_FLOAT_EQ(rs_.Register(3)[2], 1.0f);
  // The inverse is stored untransposed, so its translation, -5 against the 5 set above, lies in
  // the first column of the fourth register.
  EXPECT_FLOAT_EQ(rs_.Register(11)[0], -5.0f);
}

TEST_F(StateCache, ResetModeKeepsTheStreamBits) {
  rs_.m_Mode = 0xFFFFFFFFu;
  rs_.m_BoneCount = 3;
  rs_.ResetMode();
  // With every bit set beforehand, the reset clears the low 16 bits and bits 21, 22 and 28, and
  // the rest survive.
  EXPECT_EQ(rs_.m_Mode, 0xEF9F0000u | 0x140000u);
  EXPECT_TRUE(rs_.m_Mode & (1u << 16));
  EXPECT_TRUE(rs_.m_Mode & (1u << 17));
  EXPECT_TRUE(rs_.m_Mode & (1u << 19));
  EXPECT_EQ(rs_.m_BoneCount, 0u);
  rs_.m_Mode = 0;
  rs_.ResetMode();
  // Starting from zero shows which bits the reset itself turns on: 18 and 20.
  EXPECT_EQ(rs_.m_Mode, 0x140000u);
}

TEST_F(StateCache, FogConstantOnlyWhileFogIsOn) {
  float* c20 = rs_.Register(20);
  c20[0] = 7.0f;
  // With fog off the arguments are ignored, so the 7 put there by hand stays and the group is not
  // marked.
  rs_.SetFog(false, 1.0f, 2.0f, 3.0f);
  EXPECT_EQ(c20[0], 7.0f);
  EXPECT_FALSE(rs_.m_Dirty & PCRS_Dirty_Fog);
  rs_.SetFog(true, 4.0f, 4.0f, 0.5f);
  EXPECT_EQ(c20[0], 4.0f);
  EXPECT_EQ(c20[2], 0.5f);
  // The first two arguments are equal, so a division by their distance, 4 - 4, gives infinity, and
  // the register keeps it.
  EXPECT_TRUE(std::isinf(c20[3]));
  EXPECT_TRUE(rs_.m_Dirty & PCRS_Dirty_Fog);
  EXPECT_EQ(rs_.m_Fog, 1u);
}

TEST_F(StateCache, PointSpritesNeedALargeMaximumPointSize) {
  dev_.caps.maxPointSize = 1023.9f;
  // The cache takes the point-size limit from the device in SetDevice, so a changed cap counts
  // only after this call.
  rs_.SetDevice(&dev_);
  rs_.Commit();
  Take();
  const u32 mode = rs_.m_Mode;
  rs_.SetPointSprites(true);
  // A limit of 1023.9 is too small, and the request leaves mode, marks and device as they were.
  EXPECT_EQ(rs_.m_Mode, mode);
  EXPECT_EQ(rs_.m_Dirty, 0u);
  EXPECT_TRUE(Take().empty());
  dev_.caps.maxPointSize = 2048.0f;
  rs_.SetDevice(&dev_);
  Take();
  rs_.SetPointSprites(true);
  EXPECT_TRUE(rs_.m_Mode & PCRS_PointSprites);
  // The size goes out at once, without waiting for Commit.
  EXPECT_EQ(Take(), (std::vector<std::string>{"SetVertexShaderConstantF(19, 1, 2048 0 0 0)"}));
  rs_.SetPointSprites(false);
  // Switching off only marks c19, and the next Commit restores its usual contents.
  EXPECT_TRUE(rs_.m_Dirty & PCRS_Dirty_C19);
}

TEST_F(StateCache, TextureMatrix2DAndTransform) {
  const float m[6] = {1, 2, 3, 4, 5, 6};
  // The six numbers are split over two registers: c12 takes elements 0, 1 and 4, c13 takes 2, 3
  // and 5, with the offset third in each.
  rs_.SetTextureMatrix2D(m);
  EXPECT_TRUE(rs_.m_Mode & PCRS_TexMatrix2D);
  const float* c12 = rs_.Register(12);
  EXPECT_EQ(c12[0], 1.0f);  // a
  EXPECT_EQ(c12[1], 2.0f);  // b
  EXPECT_EQ(c12[2], 5.0f);  // e
  const float* c13 = rs_.Register(13);
  EXPECT_EQ(c13[0], 3.0f);  // c
  EXPECT_EQ(c13[1], 4.0f);  // d
  EXPECT_EQ(c13[2], 6.0f);  // f
  rs_.SetTextureMatrix2D(nullptr);
  EXPECT_FALSE(rs_.m_Mode & PCRS_TexMatrix2D);
  rs_.Commit();
  Take();
  const PCMatrix t = PCMatrix_Identity();
  rs_.SetTextureTransform(&t);
  EXPECT_TRUE(rs_.m_Mode & PCRS_TexTransform);
  EXPECT_FALSE(rs_.m_Dirty & PCRS_Dirty_TexMatrix);
  // The transform is sent straight away in one call, which is why its group is not marked.
  EXPECT_EQ(Take().size(), 1u);
  rs_.SetTextureTransform(nullptr);
  EXPECT_FALSE(rs_.m_Mode & PCRS_TexTransform);
  // The registers on the device still hold the transform, so removing it marks them for the next
  // Commit.
  EXPECT_TRUE(rs_.m_Dirty & PCRS_Dirty_TexMatrix);
}

TEST_F(StateCache, AssignmentMarksAllButTheModeWhenTheModeIsTheAppliedOne) {
  rs_.Commit();
  PCRenderState other;
  // The same mode as the one last applied, so bit 0, the mark for the mode, must stay clear after
  // the assignment.
  other.m_Mode = rs_.m_AppliedMode;
  other.Register(0)[0] = 9.0f;
  // Register 30 lies beyond c24, and shows whether the copy reaches the bone registers.
  other.Register(30)[0] = 8.0f;
  rs_ = other;
  // Works out as 0xFFFFFCB8: five further groups are left unmarked as well while the mode is
  // unchanged.
  EXPECT_EQ(rs_.m_Dirty, 0xFFFFFFFEu & ~(0x2u | 0x4u | 0x40u | 0x100u | 0x200u));
  EXPECT_EQ(rs_.Register(0)[0], 9.0f);
  EXPECT_NE(rs_.Register(30)[0], 8.0f);  // no bones: only c0-c24
  // Flipping one bit guarantees a mode different from the applied one, and two bones extend the
  // copy past c24.
  other.m_Mode = rs_.m_AppliedMode ^ PCRS_Lighting;
  other.m_BoneCount = 2;
  rs_ = other;
  EXPECT_EQ(rs_.m_Dirty, 0xFFFFFFFFu);
  EXPECT_EQ(rs_.m_Mode, other.m_Mode);
  EXPECT_EQ(rs_.Register(30)[0], 8.0f);
  EXPECT_EQ(rs_.m_BoneCount, 2u);
}

TEST_F(StateCache, LightingTakesTheAmbientColourAndDropsTheLightKinds) {
  const u32 saved = GRO_gst_DrawState.ul_Ambient;
  // The low byte is red: 0x33 / 255 = 0.2, and green 0xFF gives 1. Alpha is 1 in the register
  // although the top byte here is 0.
  GRO_gst_DrawState.ul_Ambient = 0x0000FF33;
  rs_.SetLighting(true);
  EXPECT_TRUE(rs_.m_Mode & PCRS_Lighting);
  EXPECT_FLOAT_EQ(rs_.Register(25)[0], 0x33 / 255.0f);
  EXPECT_FLOAT_EQ(rs_.Register(25)[1], 1.0f);
  EXPECT_FLOAT_EQ(rs_.Register(25)[3], 1.0f);
  // Each light has a three-bit field starting at bit 2 + 3 * index, so light 2 uses bits 8 to 10.
  rs_.SetLightKind(2, 5);
  EXPECT_EQ((rs_.m_Mode >> 8) & 7, 5u);
  // A kind set again replaces the old one and leaves its neighbours.
  rs_.SetLightKind(1, 7);
  rs_.SetLightKind(3, 7);
  // Kind 2 replaces kind 5. If the old bits were not cleared first, 5 | 2 would leave 7.
  rs_.SetLightKind(2, 2);
  EXPECT_EQ((rs_.m_Mode >> 5) & 7, 7u);
  EXPECT_EQ((rs_.m_Mode >> 8) & 7, 2u);
  EXPECT_EQ((rs_.m_Mode >> 11) & 7, 7u);
  rs_.SetLighting(false);
  // Switching lighting off also clears the kinds, so none of them carries over to the next lit
  // draw.
  EXPECT_EQ(rs_.m_Mode & (PCRS_Lighting | PCRS_LightKindMask), 0u);
  // The ambient colour is a global that the fixture does not save, so the test puts it back.
  GRO_gst_DrawState.ul_Ambient = saved;
}

TEST_F(StateCache, BonesAreBoundedToTheBlock) {
  rs_.SetBoneCount(1000);
  // A count of 1000 is cut down to the limit instead of running past the constant registers.
  EXPECT_EQ(rs_.m_BoneCount, PCRS_MaxBones);
  EXPECT_TRUE(rs_.m_Mode & PCRS_Skinning);
  MATH_tdst_Matrix m;
  MATH_SetIdentityMatrix(&m);
  m.T.x = 3.0f;
  rs_.SetBoneMatrix(PCRS_MaxBones, &m);  // past the block: dropped
  rs_.SetBoneMatrix(1, &m);
  // A bone takes three registers, so bone 1 starts 3 after the first, and its x translation is the
  // fourth number there.
  EXPECT_EQ(rs_.Register(PCRS_FirstBone + 3)[3], 3.0f);
  rs_.SetBoneCount(0);
  EXPECT_FALSE(rs_.m_Mode & PCRS_Skinning);
}

TEST_F(StateCache, EnvironmentMappingBitsOfTheDrawModeDriveTheTexGen) {
  // SetDrawMode reaches the process-wide render state, not the fixture's rs_, so the test looks
  // there and restores the mode at the end.
  PCRenderState& rs = PCRenderState::Get();
  const u32 saved = rs.m_Mode;
  ds_.SetDrawMode(2u << 20, 0, -1);
  EXPECT_TRUE(rs.m_Mode & PCRS_TexGen0);
  // A scale of -0.5 and an offset of 0.5 map the range -1 to 1 onto 1 to 0.
  EXPECT_FLOAT_EQ(rs.Register(17)[0], -0.5f);
  EXPECT_FLOAT_EQ(rs.Register(17)[3], 0.5f);
  ds_.SetDrawMode(1u << 20, 0, -1);
  // The value 1 in the field at bit 20 turns the generation off again, where 2 had turned it on.
  EXPECT_FALSE(rs.m_Mode & PCRS_TexGen0);
  rs.m_Mode = saved;
}

TEST_F(StateCache, NormalTexGenTakesTheMatrixAxesScaledByMinusHalf) {
  PCRenderState& rs = PCRenderState::Get();
  const u32 saved = rs.m_Mode;
  // Starts with generation off, so the bit found later must come from SetNormalTexGen.
  rs.SetTexGen(0, false);
  // Rows of the engine matrix are its axes: x axis (1, 2, 3), y axis (4, 5, 6).
  MATH_tdst_Matrix m;
  MATH_SetIdentityMatrix(&m);
  m.I = {1.0f, 2.0f, 3.0f};
  m.J = {4.0f, 5.0f, 6.0f};
  m.K = {7.0f, 8.0f, 9.0f};
  m.lType = MATH_Ci_Rotation;
  rs.m_Dirty = 0;
  rs.SetNormalTexGen(&m);
  EXPECT_TRUE(rs.m_Mode & PCRS_TexGen0);
  EXPECT_TRUE(rs.m_Dirty & PCRS_Dirty_EnvAxes);
  // Each register gathers one component of all three axes: -0.5 times the x values 1, 4 and 7
  // gives c17, and times the y values 2, 5 and 8 gives c18. The z values are not used.
  const float c17[4] = {-0.5f, -2.0f, -3.5f, 0.5f};
  const float c18[4] = {-1.0f, -2.5f, -4.0f, 0.5f};
  for (int i = 0; i < 4; ++i) {
    EXPECT_FLOAT_EQ(rs.Register(17)[i], c17[i]) << i;
    EXPECT_FLOAT_EQ(rs.Register(18)[i], c18[i]) << i;
  }
  rs.m_Mode = saved;
}

}  // namespace

}  // namespace render_state_test
