// Generated vertex programs on the recording device.
#include "gfx/pcrender/vertex_shader_mgr.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gfx/pcrender/render_fixture.h"

namespace vertex_shader_mgr_test {

namespace {

class VertexShaders : public test::RenderTest {
 protected:
  // The manager is a single object shared by the tests, so the shaders it made on device_ are
  // given back here, before the base TearDown and before device_ goes away with the fixture.
  void TearDown() override {
    mgr().ReleaseDeviceObjects();
    RenderTest::TearDown();
  }
  static VertexShaderMgr& mgr() { return VertexShaderMgr::Get(); }
  // Builds the program for a key without a device. Comparing m_Length with the length up to the
  // first zero catches a count that drifted from the characters appended.
  static std::string Text(u32 key) {
    ShaderText t;
    VertexShaderMgr::BuildText(key, &t);
    EXPECT_EQ(std::string(t.m_pText).size(), t.m_Length);
    return t.m_pText;
  }
  static bool Has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }
  gpu::FakeDevice device_;
};

// Fog block expected without the inverted range. With f the value clamped between c[16].x and
// c[16].y, it gives oFog = c[16].y - (c[20].z - f * c[20].z).
const std::string kFog =
    "m4x4 r7, v0, c[4]\nsub r6.w, c[20].y, r7.z\nmul r6.w, r6.w, c[20].w\nmax r6.w, r6.w, c[16].x\nmin r6.w, r6.w, "
    "c[16].y\nmul r6.w, r6.w, c[20].z\nsub r6.w, c[20].z, r6.w\nsub oFog, c[16].y, r6.w\n";

TEST_F(VertexShaders, LitDirectionalTransformedKeyGivesTheExactText) {
  // Bits 2 to 13 hold four light slots of three bits each; the value 1 puts a directional light in
  // slot 0. Bit 1 turns lighting on, bit 18 transforms the position and bit 19 adds the normal v2.
  // Slot n has its constants from c[26 + 4n] on, in the order position, direction, colour and
  // range, so this light reads c[27] and c[28].
  const u32 key = (1u << 1) | (1u << 2) | (1u << 18) | (1u << 19);
  EXPECT_EQ(Text(key),
            "vs_1_1\n\n"
            "dcl_position v0\n"
            "dcl_normal v2\n"
            "m4x4 r8, v0, c[0]\n"
            "; s_pszAmbientLight\nmov r2, c[25]\n"
            "; s_pszTransformPosEye\nm4x4 r0, v0, c[4]\n"
            "; s_pszTransformNormalEye\nm3x3 r1, v2, c[8]\ndp3 r1.w, r1, r1\nrsq r1.w, r1.w\nmul r1, r1, r1.w\n"
            "; s_pszDirectionalLight\ndp3 r9.x, r1.xyz, c[27]\nmax r9.x, r9, c[16].x\nmad r2, r9.x, c[28], r2\n"
            "; s_pszOutputDiffuseLighting\nmov oD0, r2\n" +
                kFog + "mov oPos, r8\n\n");
}

TEST_F(VertexShaders, PretransformedColouredKeyPassesThePositionAndCopiesTheSets) {
  // Without bit 18 the position passes through r8 unchanged, and oPos is written before the colour
  // instead of after the fog.
  const u32 key = (1u << 17) | (2u << 20);
  EXPECT_EQ(Text(key),
            "vs_1_1\n\ndcl_position v0\ndcl_color0 v3\ndcl_texcoord0 v9\ndcl_texcoord1 v10\n"
            "mov r8, v0\nmov oPos, r8\n"
            "mov oD0, v3\n"
            "mov oT0, v9\n" +
                kFog + "\n");
}

TEST_F(VertexShaders, SkinnedKeyWritesThePositionItself) {
  // Bit 14 blends by the weights in v1 and the indices in v7; the light value 3 is an omni light
  // in slot 0. The skinning block leaves the eye-space position in r0 and writes oPos itself, so
  // the separate eye fragments and the closing copy from r8 must be missing, or they would replace
  // the blended results with unblended ones.
  const u32 key = (1u << 14) | (1u << 18) | (1u << 19) | (1u << 1) | (3u << 2) | (1u << 20);
  const std::string t = Text(key);
  EXPECT_TRUE(Has(t, "dcl_blendweight v1\ndcl_blendindices v7\n"));
  EXPECT_TRUE(Has(t, "mul r9, v1.x, c[a0.x + 0 + 42]\n"));
  EXPECT_TRUE(Has(t, "m3x3 r1, r9, c[8]\n"));
  EXPECT_TRUE(Has(t, "dp4 oPos.x, r0, c[0]\ndp4 oPos.y, r0, c[0 + 1]\n"));
  EXPECT_TRUE(Has(t, "dp4 r0.x, r9, c[4]\ndp4 r0.y, r9, c[4 + 1]\ndp4 r0.z, r9, c[4 + 2]\n"));
  EXPECT_FALSE(Has(t, "s_pszTransformPosEye"));
  EXPECT_FALSE(Has(t, "s_pszTransformNormalEye"));
  EXPECT_FALSE(Has(t, "mov oPos, r8\n"));
  EXPECT_TRUE(Has(t, "; s_pszOmniLight\nsub r10, c[26], r0.xyz\n"));
}

TEST_F(VertexShaders, SwappedSetsDeclareTwoWhateverTheCount) {
  // Bit 16 exchanges v9 and v10 and fixes the declarations at two: a count of 0 does not drop them
  // and a count of 4 does not add a third.
  for (u32 n : {0u, 1u, 4u}) {
    const std::string t = Text((1u << 16) | (n << 20));
    EXPECT_TRUE(Has(t, "dcl_texcoord0 v10\ndcl_texcoord1 v9\n")) << n;
    EXPECT_FALSE(Has(t, "dcl_texcoord2")) << n;
  }
}

TEST_F(VertexShaders, FragmentsFollowTheirBits) {
  struct Case {
    u32 key;
    const char* part;
    bool present;
  };
  // Fragments are searched as substrings, so the line breaks inside them also pin the order of
  // neighbouring instructions. Bit 28 takes over oT0 and drops the colour and texture copies that
  // bits 17 and 20 ask for. Bit 26 writes oPos itself through c[21], which is why the copy from r8
  // has to be absent.
  const Case cases[] = {
      {(1u << 18) | (1u << 20) | 1u, "dp3 oT0.x, v9.xyw, c[12 + 0]\ndp3 oT0.y, v9.xyw, c[12 + 1]\n", true},
      {(1u << 18) | (1u << 28) | (1u << 17) | (1u << 20), "; s_pszTransformTexShadowMap\ndp4 oT0.x, v0, c[12]\n", true},
      {(1u << 18) | (1u << 28) | (1u << 17) | (1u << 20), "mov oD0, v3\n", false},
      {(1u << 18) | (1u << 28) | (1u << 17) | (1u << 20), "mov oT0, v9\n", false},
      {(1u << 19) | (1u << 24), "; s_pszTexGenChrome\ndp4 oT0.x, v2, c[17]\ndp4 oT0.y, v2, c[17 + 1]\n", true},
      {(1u << 19) | (1u << 25), "dp4 oT1.x, v2, c[17]\n", true},
      {(1u << 24), "s_pszTexGenChrome", false},  // needs the normal
      {(1u << 18) | (1u << 26), "m4x4 r9, v0, c[4]\n", true},
      {(1u << 18) | (1u << 26), "m4x4 oPos, r0, c[21]\n", true},
      {(1u << 18) | (1u << 26), "mov oPos, r8\n", false},
      {(1u << 18) | (1u << 27), "dcl_psize v4\n", true},
      {(1u << 18) | (1u << 27),
       "mov oPos, r8\n; s_pszTransformPosEye\nm4x4 r0, v0, c[4]\ndp3 r0, r0, r0\nrsq r0.x, r0.x\nmul r0.x, r0.x, "
       "v4.x\nmin oPts, r0.x, c[19].x\n\n",
       true},
      // Spot light in slot 3 (a = 12), with the eye-space fragments first
      // although slots 0-2 are empty.
      {(1u << 1) | (1u << 18) | (4u << 11),
       "; s_pszTransformNormalEye\nm3x3 r1, v2, c[8]\ndp3 r1.w, r1, r1\nrsq r1.w, r1.w\nmul r1, r1, r1.w\n; "
       "s_pszSpotLight\nsub r10, c[38], r0.xyz\n",
       true},
      {(1u << 1) | (1u << 18) | (4u << 11), "dp3 r9.y, r10, c[39]\nsub r9.y, r9.y, c[41].z\n", true},
      // The same spot light whole: position 38, direction 39, colour 40,
      // cone and range 41, clamps from c[16].
      {(1u << 1) | (1u << 18) | (4u << 11),
       "; s_pszSpotLight\nsub r10, c[38], r0.xyz\ndp3 r10.w, r10, r10\nrsq r10.w, r10.w\nrcp r9.w, r10.w\nmul r10, "
       "r10, r10.w\nsub r9.w, c[41].x, r9.w\nmul r9.w, r9.w, c[41].y\ndp3 r9.y, r10, c[39]\nsub r9.y, r9.y, "
       "c[41].z\nmul r9.y, r9.y, c[41].w\ndp3 r9.x, r1, c[39]\nmax r9.xyw, r9.xyw, c[16].x\nmin r9.xyw, r9.xyw, "
       "c[16].y\nmul r10, r9.y, c[40]\nmul r10, r9.w, r10\nmad r2, r9.x, r10, r2\n",
       true},
      {(1u << 1) | (2u << 5), "; s_pszAttenuatedDirectionalLight\nsub r9, c[30], r0.xyz\n", true},
      {(1u << 1) | (5u << 2), "s_pszDirectionalLight", false},
      // Omni light in slot 1 (a = 4) and directional light in slot 2 (a = 8),
      // whole: position, range and colour of their slot, clamps from c[16].
      {(1u << 1) | (1u << 18) | (3u << 5),
       "; s_pszOmniLight\nsub r10, c[30], r0.xyz\ndp3 r10.w, r10, r10\nrsq r10.w, r10.w\nrcp r9.w, r10.w\nmul r10, "
       "r10, r10.w\nsub r9, c[33].x, r9.w\nmul r9, r9.w, c[33].y\ndp3 r9.x, r1, r10\nmax r9.xw, r9.xw, c[16].x\nmin "
       "r9.xw, r9.xw, c[16].y\nmul r10, r9.w, c[32]\nmad r2, r9.x, r10, r2\n",
       true},
      {(1u << 1) | (1u << 18) | (1u << 8),
       "; s_pszDirectionalLight\ndp3 r9.x, r1.xyz, c[35]\nmax r9.x, r9, c[16].x\nmad r2, r9.x, c[36], r2\n", true},
  };
  for (const Case& c : cases) EXPECT_EQ(Has(Text(c.key), c.part), c.present) << std::hex << c.key << "\n" << c.part;
}

TEST_F(VertexShaders, InvertFogRangePicksTheInvertedFog) {
  // BuildText reads the caps while it builds, so they are set first. Unlike kFog, the clamped f
  // gives oFog = (c[16].y - f) * c[20].z.
  settings_->m_Caps = GSM_kCapsInvertFogRange;
  EXPECT_TRUE(Has(Text(1u << 18),
                  "m4x4 r7, v0, c[4]\nsub r6.w, c[20].y, r7.z\nmul r6.w, r6.w, c[20].w\nmax r6.w, r6.w, c[16].x\nmin "
                  "r6.w, r6.w, c[16].y\nsub r6.w, c[16].y, r6.w\nmul oFog, r6.w, c[20].z\n"));
}

TEST_F(VertexShaders, KeysAreMadeOnceAndTheSecondWordDoesNotCount) {
  mgr().Init(&device_);
  const u32 key = (1u << 18) | (1u << 17);
  // The map is keyed by the first word alone. The second call finds the first record, whose extra
  // stays 1, and assembles nothing, yet it still binds the shader, hence two SetVertexShader
  // calls.
  mgr().Set(key, 1);
  mgr().Set(key, 2);
  EXPECT_EQ(device_.Script().CallsNamed("AssembleShader").size(), 1u);
  EXPECT_EQ(device_.Script().CallsNamed("CreateVertexShader").size(), 1u);
  // This must stop the test on a mismatch, because operator[] below would insert an empty record
  // for a missing key.
  ASSERT_EQ(mgr().m_Shaders.size(), 1u);
  EXPECT_EQ(mgr().m_Shaders[key].extra, 1u);
  EXPECT_EQ(device_.vertexShader, mgr().m_Shaders[key].shader);
  EXPECT_EQ(device_.Script().CallsNamed("SetVertexShader").size(), 2u);
  EXPECT_EQ(device_.Script().CallsNamed("AssembleShader")[0], "AssembleShader(\"" + Text(key) + "\")");
}

TEST_F(VertexShaders, WaterBitNeverTouchesTheMap) {
  // Both low bits are set before Init, since that is where the water program gets assembled.
  settings_->m_Caps = 3;
  mgr().Init(&device_);
  ASSERT_NE(mgr().m_pWaterShader, nullptr);
  EXPECT_EQ(mgr().m_bWaterShader, 1u);
  EXPECT_EQ(device_.Script().CallsNamed("AssembleShader")[0],
            "AssembleShader(\"vs_1_1\n\n" + std::string(VertexShaderMgr_WaterProgram()) + "\n\")");
  device_.Calls().clear();
  // The low sixteen bits are filled to show that VSK_Water decides alone: no record is added and
  // the sole device call is the bind.
  mgr().Set(VSK_Water | 0xFFFF, 0);
  EXPECT_TRUE(mgr().m_Shaders.empty());
  EXPECT_EQ(device_.Calls(), std::vector<std::string>{"SetVertexShader(" + gpu::FakeDevice::Name(mgr().m_pWaterShader) + ")"});
}

TEST_F(VertexShaders, NoWaterProgramWithoutOptionSevenOrBothShaderBits) {
  settings_->m_Caps = 1;
  mgr().Init(&device_);
  EXPECT_EQ(mgr().m_bWaterShader, 0u);
  // Now both bits are present but option 7 is off, and asking for the water shader through Set
  // does not make it either.
  settings_->m_Caps = 3;
  settings_->m_abVideoOptions[7] = false;
  mgr().Set(VSK_Water, 0);
  EXPECT_EQ(mgr().m_bWaterShader, 0u);
  EXPECT_TRUE(device_.Script().CallsNamed("AssembleShader").empty());
}

TEST_F(VertexShaders, FailuresAreReportedAndTheKeyIsNotTriedAgain) {
  mgr().Init(&device_);
  // The first key fails in the assembler, the second one step later, at creation. Both stay in the
  // map, so the third Set assembles nothing, logs nothing and binds null.
  device_.FailNext("AssembleShader", gpu::kInvalidCall);
  mgr().Set(1u << 18, 0);
  device_.FailNext("CreateVertexShader", gpu::kOutOfMemory);
  mgr().Set(1u << 17, 0);
  mgr().Set(1u << 18, 0);
  EXPECT_EQ(NewLog(),
            "[D3DError] VertexShaderMgr::Set() - Call to D3DXAssembleShader() failed [D3DERR_INVALIDCALL]\n"
            "[D3DError] VertexShaderMgr::Set() - Call to IDirect3DDevice9::CreateVertexShader() failed "
            "[E_OUTOFMEMORY]\n");
  EXPECT_EQ(device_.Script().CallsNamed("AssembleShader").size(), 2u);
  EXPECT_EQ(mgr().m_Shaders.size(), 2u);
  EXPECT_EQ(device_.Script().calls.back(), "SetVertexShader(null)");
}

TEST(ShaderTextBuilder, PrintfNeverRunsPastTheText) {
  ShaderText t;
  const std::string longText(5000, 'x');
  ASSERT_EQ(t.Printf("%s%d", longText.c_str(), 7), gpu::kOk);
  EXPECT_EQ(t.m_Length, 5001u);
  EXPECT_EQ(std::string(t.m_pText), longText + "7");
  ASSERT_EQ(t.Append("ab", 2), gpu::kOk);
  EXPECT_EQ(t.m_Length, 5003u);
  EXPECT_GE(t.m_Capacity, t.m_Length + 1);
  ShaderText small;
  // Reserve on an empty text takes 4096 more than asked, 10 + 4096 = 4106, and leaves a terminated
  // empty string.
  small.Reserve(10);
  EXPECT_EQ(small.m_Capacity, 4106u);
  EXPECT_STREQ(small.m_pText, "");
}

}  // namespace

}  // namespace vertex_shader_mgr_test
