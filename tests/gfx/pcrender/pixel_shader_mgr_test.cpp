// The pixel-shader slots on the recording device.
#include "gfx/pcrender/pixel_shader_mgr.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gfx/pcrender/render_fixture.h"

namespace pixel_shader_mgr_test {

namespace {

// Fills the process-wide table of pixel-shader slots on a recording device and checks both ways it
// can be filled: with assembled ps.1.1 programs when the caps hold GSM_kCapsPixelShader11,
// otherwise with objects that program the texture stages. Init picks the path, so a test sets
// m_Caps before it calls Init, and only then selects slots with Set. Results are read from the
// recorded call texts, from the device's current states and from m_apShaders itself. The manager
// outlives each test, so TearDown empties the slots while device_ still exists.
class PixelShaders : public test::RenderTest {
 protected:
  void TearDown() override {
    mgr().ReleaseDeviceObjects();
    RenderTest::TearDown();
  }
  static PixelShaderMgr& mgr() { return PixelShaderMgr::Get(); }
  gpu::FakeDevice device_;
};

// The order is that of the AssembleShader calls, not of the slot numbers: the sixth text, the
// four-texture sum, goes with slot 2. Whole strings are compared, so even a space or a shader
// comment counts as a difference. Several texts do the same as a stage version: the second takes
// its colour from v0 and multiplies the alpha of v0 and t0, as the row for slot 3 in
// FixedSlotsProgramStageZero does with stage states.
const char* const kTexts[] = {
    /* A */ "ps.1.1\ntex t0\nmul_x2 r0.rgb, v0, t0\n+mul r0.a, v0, t0\n",
    /* C */ "ps.1.1\ntex t0\nmov r0.rgb, v0\nmul r0.a, v0, t0\n",
    /* D */ "ps.1.1\ntex t0\nmul r0.rgb, t0, v0\nmov r0.a, v0\n",
    /* E */ "ps.1.1\ntex t0\nmov r0, t0\nmov r0.a, v0.a\n",
    /* F */
    "ps.1.1\ntex t0\ntex t1\nmov r0.rgb, t0\nmov_sat r0.a, t0.a\nmov r1, t1\nmul_x2 r0.rgb, r0, v0\nmul_x2 r1.rgb, r1, "
    "c0\nlrp r0, r0.a, r1, r0\n",
    /* B */
    "ps.1.1\ntex t0\ntex t1\ntex t2\ntex t3\nmul r0, c0, t0\nmad r0, c1, t1, r0\nmad r0, c2, t2, r0\nmad r0, c3, t3, r0\n",
    /* G */ "ps.1.1\n; use c7 as a constant color\nmov r0,c7\n",
    /* H */ "ps.1.1\ntex t0\ntex t1\nmul_x2 r0, c0, t0\nmul_x2 r1, c0, t1\nadd r0, r0, r1\n",
    /* W */
    "ps.1.1\ndef c0, 0.0f, 0.0f, 0.0f, 0.1f ; specular coefficient stored in c0.a\ndef c1, 0.0f, 0.0f, 0.0f, 0.085f ; "
    "constant coefficient stored in c1.a\ndef c2, 1.0f, 1.0f, 1.0f, 1.0f  ; constant 1\n; source textures\ntexcoord "
    "t0\ntex t1\ntex t2\ntex t3\n; if fetching above water texels,\n; use non-perturbed UVs\nlrp_sat "
    "r1,t2.a,t2,t3\nlrp r1,r1.a,r1,t1\n; blend water constant color with texel color\nlrp r1,c1.a,v0,r1\n; blend "
    "specular with current color\nlrp r0,c0.a,t0,r1\nmov r0.a,c2.a\n",
};

TEST_F(PixelShaders, ProgrammablePathAssemblesTheTextsInSlotOrder) {
  settings_->m_Caps = GSM_kCapsPixelShader11;
  mgr().Init(&device_);
  std::vector<std::string> want;
  // The device records a call as its name with the text in quotes, so the expected lines are built
  // in that form.
  for (const char* t : kTexts) want.push_back("AssembleShader(\"" + std::string(t) + "\")");
  EXPECT_EQ(device_.Script().CallsNamed("AssembleShader"), want);
  EXPECT_EQ(device_.Script().CallsNamed("CreatePixelShader").size(), 9u);
  // Slots 1 .. 9 in the order 1, 3, 4, 5, 6, 2, 8, 9, 7 hold the programs.
  const int order[] = {1, 3, 4, 5, 6, 2, 8, 9, 7};
  for (int i = 0; i < 9; ++i) {
    // The cast gives null both for an empty slot and for an object of another type, and the
    // assertion then stops the test before p is used.
    auto* p = dynamic_cast<PCProgrammablePixelShader*>(mgr().m_apShaders[order[i]]);
    ASSERT_NE(p, nullptr) << order[i];
    EXPECT_NE(p->m_pShader, nullptr);
  }
  // Slot 0 keeps its stage version even when programs are supported.
  EXPECT_NE(dynamic_cast<PCFixedShaderModulate2X*>(mgr().m_apShaders[0]), nullptr);
  EXPECT_EQ(mgr().m_apShaders[10], nullptr);
  // Selecting a program sets it; slot 0 returns to no program.
  device_.Calls().clear();
  mgr().Set(8);
  EXPECT_EQ(device_.pixelShader, static_cast<PCProgrammablePixelShader*>(mgr().m_apShaders[8])->m_pShader);
  // With no program set, Direct3D goes back to the texture stage states, which the object in slot
  // 0 relies on.
  mgr().Set(0);
  EXPECT_EQ(device_.pixelShader, nullptr);
}

TEST_F(PixelShaders, TheLengthCountsTheTerminatingZero) {
  // Notes each length and then forwards to the fake, so that Init still gets its code and creates
  // the programs as usual.
  struct Capture : gpu::FakeDevice {
    std::vector<u32> lengths;
    gpu::Result AssembleShader(const char* text, u32 length, gpu::ShaderCode** out, std::string* errors) override {
      lengths.push_back(length);
      return FakeDevice::AssembleShader(text, length, out, errors);
    }
  } device;
  settings_->m_Caps = GSM_kCapsPixelShader11;
  mgr().Init(&device);
  ASSERT_EQ(device.lengths.size(), 9u);
  // size() leaves out the terminator. The fourth text has 7 + 7 + 11 + 15 = 40 characters, so its
  // length must arrive as 41.
  for (size_t i = 0; i < 9; ++i) EXPECT_EQ(device.lengths[i], std::string(kTexts[i]).size() + 1);
  // The programs belong to the local device, which is destroyed when the test body ends and before
  // TearDown runs, so they have to be released here.
  mgr().ReleaseDeviceObjects();
}

TEST_F(PixelShaders, FixedPathFillsSlotsWithStagePrograms) {
  // The caps stay as the new settings object has them, without the pixel-shader bit, and Init
  // takes the stage path.
  mgr().Init(&device_);
  EXPECT_TRUE(device_.Script().CallsNamed("AssembleShader").empty());
  EXPECT_NE(dynamic_cast<PCFixedShaderModulate2X*>(mgr().m_apShaders[0]), nullptr);
  EXPECT_NE(dynamic_cast<PCFixedShaderModulate2X*>(mgr().m_apShaders[1]), nullptr);
  EXPECT_NE(dynamic_cast<PCFixedShaderFourTextures*>(mgr().m_apShaders[2]), nullptr);
  EXPECT_NE(dynamic_cast<PCFixedShaderDiffuseColor*>(mgr().m_apShaders[3]), nullptr);
  EXPECT_NE(dynamic_cast<PCFixedShaderModulateColor*>(mgr().m_apShaders[4]), nullptr);
  EXPECT_NE(dynamic_cast<PCFixedShaderTextureColor*>(mgr().m_apShaders[5]), nullptr);
  EXPECT_NE(dynamic_cast<PCFixedShaderConstantColor*>(mgr().m_apShaders[8]), nullptr);
  // Slots 6, 7 and 9 hold programs on the other path but have no stage version; slot 10 is empty
  // on both.
  for (int empty : {6, 7, 9, 10}) EXPECT_EQ(mgr().m_apShaders[empty], nullptr) << empty;
}

TEST_F(PixelShaders, FixedFourTexturesSumsTheStagesWeightedByTheFactor) {
  mgr().Init(&device_);
  mgr().Set(2);
  // Each byte is 63 of 255, about a quarter. Four textures at full brightness add up to 252, so
  // the sum stays just below saturation.
  EXPECT_EQ(device_.renderStates[gpu::kRsTextureFactor], 0x3F3F3F3Fu);
  EXPECT_EQ(device_.pixelShader, nullptr);
  const auto& s = device_.stageStates;
  EXPECT_EQ(s[0][gpu::kTssColorOp], gpu::kTopModulate);
  EXPECT_EQ(s[0][gpu::kTssColorArg1], gpu::kTaTexture);
  EXPECT_EQ(s[0][gpu::kTssColorArg2], gpu::kTaTFactor);
  EXPECT_EQ(s[0][gpu::kTssAlphaOp], gpu::kTopModulate);
  EXPECT_EQ(s[0][gpu::kTssAlphaArg2], gpu::kTaTFactor);
  // MultiplyAdd computes argument 0 plus argument 1 times argument 2. Each of these stages
  // therefore adds its own texture times the factor to the colour that the stages before it have
  // gathered.
  for (int stage = 1; stage <= 3; ++stage) {
    EXPECT_EQ(s[stage][gpu::kTssColorOp], gpu::kTopMultiplyAdd) << stage;
    EXPECT_EQ(s[stage][gpu::kTssColorArg0], gpu::kTaCurrent);
    EXPECT_EQ(s[stage][gpu::kTssColorArg1], gpu::kTaTexture);
    EXPECT_EQ(s[stage][gpu::kTssColorArg2], gpu::kTaTFactor);
    EXPECT_EQ(s[stage][gpu::kTssAlphaOp], gpu::kTopModulate);
    EXPECT_EQ(s[stage][gpu::kTssAlphaArg0], gpu::kTaCurrent);
    EXPECT_EQ(s[stage][gpu::kTssAlphaArg1], gpu::kTaTexture);
    EXPECT_EQ(s[stage][gpu::kTssAlphaArg2], gpu::kTaTFactor);
  }
}

TEST_F(PixelShaders, FixedSlotsProgramStageZero) {
  struct Case {
    int slot;
    u32 colorOp, colorArg2, alphaOp, alphaArg2;
  };
  // Argument 1 is the texture in every row, so a row lists only what differs. Slot 5, for example,
  // selects argument 1 for the colour and argument 2 for the alpha: the texture's colour with the
  // diffuse alpha.
  const Case cases[] = {
      {0, gpu::kTopModulate2x, gpu::kTaDiffuse, gpu::kTopModulate, gpu::kTaDiffuse},
      {1, gpu::kTopModulate2x, gpu::kTaDiffuse, gpu::kTopModulate, gpu::kTaDiffuse},
      {3, gpu::kTopSelectArg2, gpu::kTaDiffuse, gpu::kTopModulate, gpu::kTaDiffuse},
      {4, gpu::kTopModulate, gpu::kTaDiffuse, gpu::kTopSelectArg2, gpu::kTaDiffuse},
      {5, gpu::kTopSelectArg1, gpu::kTaDiffuse, gpu::kTopSelectArg2, gpu::kTaDiffuse},
      {8, gpu::kTopSelectArg2, gpu::kTaTFactor, gpu::kTopSelectArg2, gpu::kTaTFactor},
  };
  mgr().Init(&device_);
  for (const Case& c : cases) {
    // Wiped before each Set, so that the Disable found below comes from this slot and not from the
    // one before.
    device_.stageStates[1][gpu::kTssColorOp] = 0;
    mgr().Set(c.slot);
    const auto& s = device_.stageStates;
    EXPECT_EQ(s[0][gpu::kTssColorOp], c.colorOp) << c.slot;
    EXPECT_EQ(s[0][gpu::kTssColorArg1], gpu::kTaTexture) << c.slot;
    EXPECT_EQ(s[0][gpu::kTssColorArg2], c.colorArg2) << c.slot;
    EXPECT_EQ(s[0][gpu::kTssAlphaOp], c.alphaOp) << c.slot;
    EXPECT_EQ(s[0][gpu::kTssAlphaArg1], gpu::kTaTexture) << c.slot;
    EXPECT_EQ(s[0][gpu::kTssAlphaArg2], c.alphaArg2) << c.slot;
    // A disabled colour operation ends the stage chain, which keeps stages left over from the
    // four-texture slot out of the result.
    EXPECT_EQ(s[1][gpu::kTssColorOp], gpu::kTopDisable) << c.slot;
  }
}

TEST_F(PixelShaders, EmptySlotsLeaveThePixelStageAlone) {
  mgr().Init(&device_);
  device_.Calls().clear();
  // Slots 6, 7, 9 and 10 are empty, while 11 and -1 lie outside the slots in use. Set has to turn
  // down a negative index before it reads the array.
  for (int slot : {6, 7, 9, 10, 11, -1}) mgr().Set(slot);
  EXPECT_TRUE(device_.Calls().empty());
}

TEST_F(PixelShaders, FailedAssemblyOrCreationIsReportedAndTheSlotSetsNoProgram) {
  settings_->m_Caps = GSM_kCapsPixelShader11;
  // Each failure is armed for the next call of its name. The first assembly fails, so slot 1 never
  // gets as far as creating a program, and the creation failure falls on slot 3, the second to be
  // filled.
  device_.FailNext("AssembleShader", gpu::kInvalidCall);
  device_.FailNext("CreatePixelShader", gpu::kOutOfMemory);
  mgr().Init(&device_);
  EXPECT_EQ(NewLog(),
            "[D3DError] PCProgrammablePixelShader::PCProgrammablePixelShader() - Call to D3DXAssembleShader() failed "
            "[D3DERR_INVALIDCALL]\n"
            "[D3DError] PCProgrammablePixelShader::PCProgrammablePixelShader() - Call to "
            "IDirect3DDevice9::CreatePixelShader() failed [E_OUTOFMEMORY]\n");
  EXPECT_EQ(static_cast<PCProgrammablePixelShader*>(mgr().m_apShaders[1])->m_pShader, nullptr);
  EXPECT_EQ(static_cast<PCProgrammablePixelShader*>(mgr().m_apShaders[3])->m_pShader, nullptr);
  // The failures reach the log only; the application's error code stays 0.
  EXPECT_EQ(APP_GetErrorCode(), 0);
  mgr().Set(3);
  // A slot without a program still sends null, so the program of an earlier slot does not stay in
  // force.
  EXPECT_EQ(device_.Script().calls.back(), "SetPixelShader(null)");
}

TEST_F(PixelShaders, ReleaseTwiceIsHarmlessAndFreesEveryProgram) {
  settings_->m_Caps = GSM_kCapsPixelShader11;
  // Counts are taken relative to this value, so anything the device already holds does not matter.
  const u32 base = device_.liveResources;
  mgr().Init(&device_);
  EXPECT_EQ(device_.liveResources, base + 9);
  mgr().ReleaseDeviceObjects();
  // The first call leaves null in the slots, and the second must neither release again nor lower
  // the count further.
  mgr().ReleaseDeviceObjects();
  EXPECT_EQ(device_.liveResources, base);
  for (PCPixelShader* s : mgr().m_apShaders) EXPECT_EQ(s, nullptr);
  // Init again after a reset fills the slots anew.
  mgr().Init(&device_);
  EXPECT_EQ(device_.liveResources, base + 9);
}

}  // namespace

}  // namespace pixel_shader_mgr_test
