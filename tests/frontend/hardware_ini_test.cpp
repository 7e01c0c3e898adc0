// "Hardware.INI": resolutions and formats per colour depth, the capability
// word, the hardware flags and the display-mode queries.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "frontend/frontend_fixture.h"
#include "frontend/frontend_writer.h"
#include "frontend/settings/settings.h"
#include "gfx/pcrender/pc_render.h"

namespace hardware_ini_test {

using Sizes = std::vector<std::pair<u32, u32>>;
using fetool::LocalSection;

// The characters D, X, T and 1 packed with the first in the lowest byte: 0x44, 0x58, 0x54, 0x31.
constexpr u32 kDxt1 = 0x31545844u;

// The cases fix how a list of width, height, depth triples is split. Depth 16 goes to one list and
// 32 to the other, while 24 goes to neither. File order and duplicates are kept, an incomplete
// last triple is dropped, and 640 by 480 is left out even when the text names it.
TEST(HardwareResolutions, TriplesTable) {
  const struct {
    const char* text;
    Sizes bits16, bits32;
  } cases[] = {
      {"800,600,32,800,600,32", {}, {{800, 600}, {800, 600}}},
      {"640,480,32,1024,768,32", {}, {{1024, 768}}},
      {"1024,768,24", {}, {}},
      {"1024,768,16,1280,960,32,1440,900,32,1600,1200,16,2048,1536,32", {{1024, 768}, {1600, 1200}},
       {{1280, 960}, {1440, 900}, {2048, 1536}}},
      {" 1024, 768, 32", {}, {{1024, 768}}},
      {"x,600,32,800,600,32", {}, {{800, 600}}},        // an unreadable first triple is dropped
      {"800,600,32,x,y,z", {}, {{800, 600}, {800, 600}}},  // a later one repeats the one before
      {"800,600,32,", {}, {{800, 600}}},
      {"800,600", {}, {}},
      {"1024,768,32,1280", {}, {{1024, 768}}},
      {"", {}, {}},
  };
  for (const auto& c : cases) {
    // A new manager for each case, so the lists can hold only what this text gave.
    GameSettingsMgr g;
    g.ParseResolutions(c.text);
    EXPECT_EQ(g.GetDepthCaps(0).resolutions, c.bits16) << c.text;
    EXPECT_EQ(g.GetDepthCaps(1).resolutions, c.bits32) << c.text;
  }
}

TEST(HardwareFormats, NamesAreFoundAsSubstringsInTableOrder) {
  GameSettingsMgr g;
  g.ParseTextureFormats(1, "D3DFMT_DXT1, D3DFMT_P8x D3DFMT_A8R8G8B8 D3DFMT_A8R8G8B8");
  // P8x still yields 41 because P8 is found inside it. DXT1 is named first but comes out last, and
  // the repeated A8R8G8B8 gives a single 21.
  EXPECT_EQ(g.GetDepthCaps(1).textureFormats, (std::vector<u32>{21, 41, kDxt1}));
  // The second name has the right case and still adds nothing, so X8R8G8B8 is not accepted as a
  // render target at depth index 0.
  g.ParseRenderTargets(0, "d3dfmt_r5g6b5 D3DFMT_X8R8G8B8");
  EXPECT_TRUE(g.GetDepthCaps(0).renderTargets.empty()) << "names match with case";
  // The text runs from D32 to D16, but the result is 80 (D16), 75 (D24S8), 71 (D32).
  g.ParseBufferDepths(0, "D3DFMT_D32,D3DFMT_D24S8X,D3DFMT_D16");
  EXPECT_EQ(g.GetDepthCaps(0).depthBuffers, (std::vector<u32>{80, 75, 71}));
}

class HardwareIni : public fetest::InFolder {
 protected:
  // The renderer's format and the error code are global and outlive the test's manager, so both
  // are put back for the tests that follow.
  void TearDown() override {
    PCRender_GetRenderer()->m_PresentParams.backBufferFormat = gpu::kFmtA8R8G8B8;
    APP_gi_ErrorCode = 0;
    InFolder::TearDown();
  }
  void Write(const std::vector<LocalSection>& sections) { test::WriteFile(dir_ / "Hardware.INI", fetool::IniText(sections)); }
  // Writes a file with nothing but a CAPS section and reads it into a new manager, so bits from an
  // earlier call cannot carry over.
  u32 CapsWith(const std::vector<std::pair<std::string, std::string>>& caps) {
    Write({{"CAPS", caps}});
    GameSettingsMgr g;
    g.ReadHardwareIni();
    return g.GetCaps();
  }
  // Bits 0 to 2 and bit 10. The shader count sits in bits 3 to 8, so it can be OR-ed in without
  // overlap.
  static constexpr u32 kAlways = 0x407;
};

TEST_F(HardwareIni, AMissingFileLeavesOnlyWindowedModes) {
  GameSettingsMgr g;
  g.ReadHardwareIni();
  EXPECT_EQ(g.GetCaps(), kAlways | (50u << 3));
  EXPECT_EQ(g.GetRenderTargetCaps(), 0u);
  for (int depth = 0; depth < 2; ++depth) {
    EXPECT_EQ(g.GetResolutionCount(depth), 0u);
    EXPECT_TRUE(g.GetDepthCaps(depth).textureFormats.empty());
  }
  // A mode is width, height, colour depth and a fullscreen flag. With the flag at 0 the size need
  // not be in any resolution list.
  u32 windowed[4] = {333, 222, 16, 0};
  EXPECT_TRUE(g.IsDisplayModeAvailable(windowed));
  u32 full[4] = {1024, 768, 32, 1};
  // With both lists empty the search has nothing to pick: it overwrites the mode with 640 by 480
  // at 16 bits, still fullscreen, sets the error code and logs a fatal line.
  g.FindAvailableDisplayMode(full);
  EXPECT_EQ(APP_GetErrorCode(), 1001);
  EXPECT_EQ((std::vector<u32>(full, full + 4)), (std::vector<u32>{640, 480, 16, 1}));
  EXPECT_EQ(Log(), "[Fatal] GameSettingsMgr::FindAvailableDisplayMode() - Unable to find a display mode\n");
}

TEST_F(HardwareIni, CapabilityBits) {
  const struct {
    const char* key;
    const char* value;
    u32 bits;  // besides the always-set ones and the shader count of 50
  } cases[] = {
      {"PureDevice", "3", 1u << 16},   {"PureDevice", "2", 0},         {"NonPow2Textures", "1", 1u << 11},
      {"AlphaPalette", "1", 1u << 12}, {"CanStretchRect", "1", 1u << 13}, {"StreamsCount", "2", 1u << 14},
      {"StreamsCount", "1", 0},        {"PixelFog", "1", 1u << 15},    {"WFog", "1", 1u << 17},
      {"ZFog", "1", 1u << 18},         {"FogRange", "1", 1u << 19},    {"VertexFog", "1", 1u << 20},
      {"ZBias", "1", 1u << 21},        {"SquareOnlyTextures", "1", 1u << 22}, {"FullscreenGamma", "1", 1u << 24},
      {"AllowDisableVSync", "1", 1u << 25}, {"InvertFogRange", "1", 1u << 26}, {"ForceVSFog", "1", 1u << 27},
      {"ColorDiffusion", " 5 ", 1u << 28}, {"ColorDiffusion", "x", 0},
  };
  for (const auto& c : cases) EXPECT_EQ(CapsWith({{c.key, c.value}}), kAlways | (50u << 3) | c.bits) << c.key << "=" << c.value;
  const struct {
    const char* value;
    // The counts fit (value - 42) / 3, rounded down and capped at 63: 96 gives 54 / 3 = 18, 44
    // gives 0, and 256 would give 71 but stops at 63. A value of 0 gives 50, the same as a missing
    // key.
    u32 count;
  } shaders[] = {{"256", 63}, {"96", 18}, {"42", 0}, {"44", 0}, {"0", 50}, {"170", 42}};
  for (const auto& s : shaders) EXPECT_EQ((CapsWith({{"MaxVertexShaderConst", s.value}}) >> 3) & 0x3F, s.count) << s.value;
}

TEST_F(HardwareIni, TheNamedCapabilitiesAreTheBitsTheirKeysSet) {
  // What the renderer and the pages test is what the file's key turned on,
  // and nothing else.
  const struct {
    const char* key;
    const char* value;
    u32 named;
  } cases[] = {
      {"PixelFog", "1", GSM_kCapsPixelFog},
      {"StreamsCount", "2", GSM_kCapsStreamsCount},
      {"PureDevice", "1", GSM_kCapsPureDevice},
      {"ZBias", "1", GSM_kCapsZBias},
      {"FullscreenGamma", "1", GSM_kCapsFullscreenGamma},
      {"InvertFogRange", "1", GSM_kCapsInvertFogRange},
      {"ForceVSFog", "1", GSM_kCapsForceVSFog},
      {"ColorDiffusion", "1", GSM_kCapsColorDiffusion},
  };
  const u32 base = CapsWith({});
  for (const auto& c : cases) {
    // Without this check a bit that was already on would let the next comparison pass even if the
    // key did nothing.
    EXPECT_EQ(base & c.named, 0u) << c.key;
    EXPECT_EQ(CapsWith({{c.key, c.value}}), base | c.named) << c.key;
  }
  // The shader bits are always there.
  EXPECT_EQ(base & (GSM_kCapsPixelShader11 | GSM_kCapsVertexShader11 | GSM_kCapsVertexShaderConst), 0x7u);
}

TEST_F(HardwareIni, AdapterFormatsDecideTheDepths) {
  // Both depths have a resolution and a section here, but only a 32-bit adapter format is listed,
  // so everything for depth index 0 must stay empty.
  Write({{"VIDEO", {{"Resolutions", "800,600,16,1024,768,32"}, {"AdapterFormats", "D3DFMT_X8R8G8B8"}}},
         {"D3DFMT_R5G6B5", {{"TextureFormats", "D3DFMT_P8"}}},
         {"D3DFMT_X8R8G8B8", {{"TextureFormats", "D3DFMT_A8R8G8B8"}, {"RenderTargets", "D3DFMT_A8R8G8B8"}}}});
  GameSettingsMgr g;
  g.ReadHardwareIni();
  EXPECT_EQ(g.GetResolutionCount(0), 0u);
  EXPECT_TRUE(g.GetDepthCaps(0).textureFormats.empty()) << "the 16-bit section is not read";
  EXPECT_EQ(g.GetDepthCaps(1).textureFormats, std::vector<u32>{21});
  EXPECT_EQ(g.GetCaps() & (1u << 9), 0u);
  EXPECT_EQ(g.GetRenderTargetCaps() & GSM_kRtR5G6B5, 0u);
}

TEST_F(HardwareIni, TheDemoCardAndTheQueries) {
  test::WriteFile(dir_ / "Hardware.INI", fetool::DemoHardwareIni());
  GameSettingsMgr g;
  g.ReadHardwareIni();
  EXPECT_EQ(g.GetCaps(), kAlways | (63u << 3) | (1u << 11) | (1u << 13) | (1u << 14) | (1u << 15) | (1u << 19) |
                             (1u << 20) | (1u << 25));
  EXPECT_EQ(g.GetRenderTargetCaps(), GSM_kRtR5G6B5);
  EXPECT_EQ(g.GetResolutionCount(0), 2u);
  EXPECT_EQ(g.GetResolutionCount(1), 2u);
  EXPECT_EQ(g.GetResolutionCount(2), 0u);
  u32 r[3] = {};
  // The position in the list comes first and the depth index second: this is the second 16-bit
  // resolution.
  g.GetResolution(1, 0, r);
  EXPECT_EQ((std::vector<u32>(r, r + 3)), (std::vector<u32>{1024, 768, 16}));
  // Fullscreen needs a listed size at that depth. Windowed 1280 by 960 passes unlisted, yet a
  // depth of 24 is refused even in a window.
  const struct {
    u32 mode[4];
    bool available;
  } modes[] = {{{1024, 768, 32, 1}, true}, {{1280, 960, 32, 1}, false}, {{1280, 960, 32, 0}, true},
               {{800, 600, 24, 0}, false}, {{800, 600, 16, 1}, true},   {{640, 480, 32, 1}, false}};
  for (const auto& m : modes) EXPECT_EQ(g.IsDisplayModeAvailable(m.mode), m.available) << m.mode[0] << "x" << m.mode[2];
  u32 wanted[4] = {1280, 960, 32, 1};
  // The replacement keeps the depth and the fullscreen flag. It is 800 by 600, although 1024 by
  // 768 is available at 32 bits too.
  g.FindAvailableDisplayMode(wanted);
  EXPECT_EQ((std::vector<u32>(wanted, wanted + 4)), (std::vector<u32>{800, 600, 32, 1}));
  u32 kept[4] = {1024, 768, 16, 1};
  g.FindAvailableDisplayMode(kept);
  EXPECT_EQ(kept[0], 1024u);
  EXPECT_EQ(APP_GetErrorCode(), 0);
  // Texture formats of the depth of the video record.
  EXPECT_TRUE(g.IsTextureFormatSupported(21));
  EXPECT_TRUE(g.IsTextureFormatSupported(kDxt1));
  // Changing the depth switches the list that is consulted without reading the file again: 21 was
  // accepted until now and is refused at 16 bits.
  g.m_ColorDepth = 16;
  EXPECT_FALSE(g.IsTextureFormatSupported(21));
  EXPECT_TRUE(g.IsTextureFormatSupported(25));
}

TEST_F(HardwareIni, HardwareFlagsFollowTheBackBufferFormat) {
  Write({{"VIDEO", {{"Resolutions", "800,600,16,800,600,32"}, {"AdapterFormats", "D3DFMT_R5G6B5 D3DFMT_X8R8G8B8"}}},
         {"D3DFMT_R5G6B5", {{"RenderTargets", "D3DFMT_R5G6B5"}}},
         {"D3DFMT_X8R8G8B8", {{"RenderTargets", "D3DFMT_A8R8G8B8"}}},
         {"CAPS", {{"ShadowScaling", "1"}, {"ZEnableFix", "3"}}}});
  // Format 22 is an adapter format but not a listed render target, so even the two CAPS keys give
  // no flags. With 21 the R5G6B5 flag stays off although the 16-bit section lists that target; it
  // takes back buffer format 23 to turn it on.
  const struct {
    u32 format;
    u32 flags;
  } cases[] = {{21, GSM_kRtShadowScaling | GSM_kRtZEnableFix},
               {23, GSM_kRtR5G6B5 | GSM_kRtShadowScaling | GSM_kRtZEnableFix},
               {22, 0}};
  for (const auto& c : cases) {
    PCRender_GetRenderer()->m_PresentParams.backBufferFormat = static_cast<gpu::Format>(c.format);
    GameSettingsMgr g;
    g.ReadHardwareIni();
    EXPECT_EQ(g.GetRenderTargetCaps(), c.flags) << c.format;
  }
}

}  // namespace hardware_ini_test
