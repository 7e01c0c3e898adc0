// The device lifecycle on the recording device, and its screenshot on the
// headless OpenGL device.
#include "gfx/pcrender/pc_render.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "base/input/input.h"
#include "gfx/pcrender/pc_buffer_mgr.h"
#include "gfx/pcrender/pc_stream.h"
#include "gfx/pcrender/pixel_shader_mgr.h"
#include "gfx/pcrender/render_fixture.h"
#include "gfx/pcrender/vertex_shader_mgr.h"
#include "platform/input_scripted.h"

namespace pc_render_test {

namespace {

gpu::FakeSystem* g_nextSystem = nullptr;
// Hands the prepared system over once and clears the pointer, so a second creation without a new
// system gets null. A pointer still set at teardown means that no renderer took the system, and
// the fixture releases it itself.
gpu::System* NextSystem() {
  gpu::System* s = g_nextSystem;
  g_nextSystem = nullptr;
  return s;
}

// Runs a renderer of its own, separate from the process's one, against a scripted system. The
// tests set the settings and the adapters first, call Create, and then read back the log, the
// recorded calls and the fake device's state.
class RenderLifecycle : public test::RenderTest {
 protected:
  void SetUp() override {
    RenderTest::SetUp();
    APP_gsz_CurrentDirectory[0] = 0;
    // The expected log block and the CreateDevice strings below spell out this size.
    settings_->m_Width = 640;
    settings_->m_Height = 480;
    system_ = new gpu::FakeSystem();
    g_nextSystem = system_;
    // The creation hook is a global, so the previous one is kept here and put back in TearDown;
    // otherwise later tests would create their systems through NextSystem.
    saved_ = PCRender_gpfnCreateSystem;
    PCRender_gpfnCreateSystem = NextSystem;
  }
  void TearDown() override {
    // The single objects a reset gave this device let it go.
    PCStream::Get().Release();
    // The singletons outlive the test. They drop the device and what they made on it before
    // render_ lets the device go, so that none of them carries it into the next test.
    PCRenderState::Get().SetDevice(nullptr);
    PCBufferMgr::Get().Shutdown();
    PixelShaderMgr::Get().ReleaseDeviceObjects();
    VertexShaderMgr::Get().ReleaseDeviceObjects();
    render_.Release();
    if (g_nextSystem) g_nextSystem->Release();
    g_nextSystem = nullptr;
    PCRender_gpfnCreateSystem = saved_;
    APP_gsz_CurrentDirectory[0] = 0;
    RenderTest::TearDown();
  }
  // The cast holds because the hook supplies a FakeSystem. It is of use only after a successful
  // Create, since m_pDevice is null before that and after a failure.
  gpu::FakeDevice* Device() { return static_cast<gpu::FakeDevice*>(render_.m_pDevice); }
  // The script belongs to the system, so a test that makes a second system must also repoint
  // system_ to see its calls.
  std::vector<std::string>& Calls() { return system_->script.calls; }
  // Index of the first call at or after `from` that starts with `prefix`.
  size_t Find(const std::string& prefix, size_t from = 0) {
    // A start of npos skips the loop and gives npos again. Searches can therefore be chained: one
    // miss carries through to the end of the chain.
    for (size_t i = from; i < Calls().size(); ++i)
      if (Calls()[i].compare(0, prefix.size(), prefix) == 0) return i;
    return std::string::npos;
  }

  PCRender render_;
  gpu::FakeSystem* system_ = nullptr;
  gpu::System* (*saved_)() = nullptr;
};

const std::string kDashes = "  --------------------------------------------------\n";

TEST_F(RenderLifecycle, CreateWritesTheDeviceBlockLineForLine) {
  // One format is taken away so that the table must show a "No" that depends on the adapter.
  system_->adapters[0].unsupportedFormats = {gpu::kFmtDxt3};
  ASSERT_EQ(render_.Create(nullptr, nullptr), gpu::kOk);
  // The whole text is compared, so a change to a label, the padding or the line order fails here.
  EXPECT_EQ(NewLog(),
            "Device successfully created\n"
            "\n"
            "  Device information\n" +
                kDashes +
                "  Device   : Fake Device\n"
                "  Driver   : fake.drv version 6.14.0010.0000\n"
                "  Vendor ID: 0x10de\n"
                "  Device ID: 0x300\n"
                "\n"
                "  Device capabilities\n" +
                kDashes +
                "  Current mode           : 640x480 [D3DFMT_A8R8G8B8] (windowed)\n"
                "  Max texture size       : 4096x4096\n"
                "  MaxSimultaneousTextures: 8\n"
                "  MaxTextureBlendStages  : 8\n"
                "  MaxPrimitiveCount      : 1048575\n"
                "  MaxVertexIndex         : 1048575\n"
                "  MaxStreams             : 16\n"
                "  MaxStreamStride        : 255\n"
                "  VertexShaderVersion    : 1.1\n"
                "  MaxVertexShaderConst   : 256\n"
                "  PixelShaderVersion     : 1.1\n"
                "\n"
                "  Texture formats\n" +
                kDashes +
                "  D3DFMT_A8R8G8B8: Yes\n"
                "  D3DFMT_X8R8G8B8: Yes\n"
                "  D3DFMT_R5G6B5  : Yes\n"
                "  D3DFMT_A1R5G5B5: Yes\n"
                "  D3DFMT_X1R5G5B5: Yes\n"
                "  D3DFMT_A4R4G4B4: Yes\n"
                "  D3DFMT_P8      : No\n"
                "  D3DFMT_DXT1    : Yes\n"
                "  D3DFMT_DXT3    : No\n"
                "  D3DFMT_DXT5    : Yes\n"
                "\n");
  // The default state: linear table fog, 0..1 viewport of the back buffer.
  EXPECT_EQ(Device()->renderStates[gpu::kRsFogTableMode], gpu::kFogLinear);
  EXPECT_EQ(Device()->renderStates[gpu::kRsCullMode], gpu::kCullNone);
  EXPECT_EQ(Device()->vsConstants[16][3], 2.0f);
  EXPECT_EQ(Device()->vsConstants[15][3], 1.0f);
  EXPECT_EQ(render_.m_Viewport.width, 640u);
  ASSERT_NE(render_.m_pDynVB, nullptr);
  EXPECT_EQ(render_.m_pDynVB->m_Capacity, 45000u);
  EXPECT_EQ(render_.m_pDynVB->m_FVF, 0x152u);
}

TEST_F(RenderLifecycle, NoDeviceOnAnyAdapterFailsWithTheErrorLine) {
  system_->adapters.push_back(system_->adapters[0]);
  // The copy was taken before this flag was set, so both adapters need it. The search then runs
  // out of adapters and gives the general failure code, with a single error line in the log.
  system_->adapters[0].createFails = true;
  system_->adapters[1].createFails = true;
  EXPECT_EQ(render_.Create(nullptr, nullptr), gpu::kFail);
  EXPECT_EQ(NewLog(), "[D3DError] PCRender::Create() - Call to IDirect3D9::CreateDevice() failed [D3DERR_NOTAVAILABLE]\n");
  EXPECT_EQ(render_.m_pDevice, nullptr);
}

TEST_F(RenderLifecycle, PresentIntervalFollowsWindowModeAndOptionNine) {
  struct Case {
    bool full, noVSync;
    const char* create;
  };
  // In a window the interval is 0x0 whatever option 9 says. In full screen the option chooses: on
  // gives 0x80000000, off gives 0x1.
  const Case cases[] = {
      {false, true, "CreateDevice(0, 0x46, 640x480, 21, windowed, 0x0)"},
      {false, false, "CreateDevice(0, 0x46, 640x480, 21, windowed, 0x0)"},
      {true, true, "CreateDevice(0, 0x46, 640x480, 21, fullscreen, 0x80000000)"},
      {true, false, "CreateDevice(0, 0x46, 640x480, 21, fullscreen, 0x1)"},
  };
  for (const Case& c : cases) {
    settings_->m_bFullScreen = c.full;
    settings_->m_abVideoOptions[9] = c.noVSync;
    PCRender render;
    // A fresh system for each case starts with an empty script, so the first CreateDevice recorded
    // is this case's own.
    auto* system = new gpu::FakeSystem();
    g_nextSystem = system;
    ASSERT_EQ(render.Create(nullptr, nullptr), gpu::kOk);
    EXPECT_EQ(system->script.CallsNamed("CreateDevice").at(0), c.create);
    // The buffer manager is shared by the renderers of this loop, so its buffers go before the
    // device they were made on.
    PCBufferMgr::Get().Shutdown();
    render.Release();
  }
  // The loop overwrote the pointer to the fixture's system, which has not been used yet; it is
  // offered again here. The capability set next adds the bit 0x10 to the creation flags, 0x46
  // becoming 0x56.
  g_nextSystem = system_;
  settings_->m_Caps = GSM_kCapsPureDevice;
  settings_->m_bFullScreen = false;
  ASSERT_EQ(render_.Create(nullptr, nullptr), gpu::kOk);
  EXPECT_EQ(system_->script.CallsNamed("CreateDevice").at(0), "CreateDevice(0, 0x56, 640x480, 21, windowed, 0x0)");
}

TEST_F(RenderLifecycle, SixteenBitsCreateA8R8G8B8AndTheFirstApplySwitchesToR5G6B5) {
  settings_->m_ColorDepth = 16;
  ASSERT_EQ(render_.Create(nullptr, nullptr), gpu::kOk);
  // Creation ignores the 16-bit setting. The difference is left for ApplyDisplaySettings, whose
  // first call resets the device to format 23 although size and mode are unchanged.
  EXPECT_EQ(render_.m_PresentParams.backBufferFormat, gpu::kFmtA8R8G8B8);
  EXPECT_EQ(render_.ApplyDisplaySettings(), gpu::kOk);
  EXPECT_EQ(system_->script.CallsNamed("Reset"), std::vector<std::string>{"Reset(640x480, 23, windowed, 0x0)"});
  EXPECT_EQ(render_.m_ColorDepth, 16u);
  // Nothing changed: no second reset.
  EXPECT_EQ(render_.ApplyDisplaySettings(), gpu::kOk);
  // The count is still one because the first apply stored the new depth, so the settings and the
  // device now agree.
  EXPECT_EQ(system_->script.CallsNamed("Reset").size(), 1u);
  // Full screen with vertical sync off.
  settings_->m_bFullScreen = true;
  settings_->m_Width = 800;
  settings_->m_Height = 600;
  render_.ApplyDisplaySettings();
  EXPECT_EQ(system_->script.CallsNamed("Reset").back(), "Reset(800x600, 23, fullscreen, 0x80000000)");
  EXPECT_EQ(render_.m_Viewport.width, 800u);
  // Option 9 switched off: the interval differs, so a reset to one.
  settings_->m_abVideoOptions[9] = false;
  render_.ApplyDisplaySettings();
  EXPECT_EQ(system_->script.CallsNamed("Reset").back(), "Reset(800x600, 23, fullscreen, 0x1)");
  EXPECT_EQ(Xbox_GetBackBufferWidth(), 0u);  // the process's renderer has no device here
}

TEST_F(RenderLifecycle, CapabilityCheckDecidesOnlyTheOcclusionBit) {
  struct Case {
    u32 vendor, device;
    bool queryFails;
    bool usable;
  };
  // Several rows sit on either side of a limit: 0x24F is refused and 0x250 accepted, likewise
  // 0x5964 and 0x5965, 0x496F and 0x4970. The last row has an accepted id, but its query creation
  // fails, which is enough to refuse it.
  const Case cases[] = {
      {0x10DE, 0x24F, false, false}, {0x10DE, 0x250, false, true},  {0x1002, 0x5941, false, false},
      {0x1002, 0x5964, false, false}, {0x1002, 0x5965, false, true}, {0x1002, 0x5148, false, false},
      {0x1002, 0x516D, false, false}, {0x1002, 0x4242, false, false}, {0x1002, 0x496F, false, false},
      {0x1002, 0x4970, false, true},  {0x102B, 0x0001, false, true},  {0x8086, 0x0001, false, true},
      {0x10DE, 0x0300, true, false},
  };
  for (const Case& c : cases) {
    // The occlusion bit starts as the opposite of the expected result, so the check has to set it
    // in the usable cases and clear it in the others. The two other bits must come through
    // unchanged, which leaves 0x10000001 once the occlusion bit is masked out.
    settings_->m_Caps = 0x1 | (c.usable ? 0 : GSM_kCapsOcclusionQueries) | 0x10000000;
    PCRender render;
    auto* system = new gpu::FakeSystem();
    system->adapters[0].info.vendorId = c.vendor;
    system->adapters[0].info.deviceId = c.device;
    if (c.queryFails) system->script.FailNext("CreateQuery", gpu::kNotAvailable);
    g_nextSystem = system;
    ASSERT_EQ(render.Create(nullptr, nullptr), gpu::kOk) << std::hex << c.vendor << " " << c.device;
    EXPECT_EQ((settings_->m_Caps & GSM_kCapsOcclusionQueries) != 0, c.usable) << std::hex << c.vendor << " " << c.device;
    EXPECT_EQ(settings_->m_Caps & ~GSM_kCapsOcclusionQueries, 0x10000001u);
    PCBufferMgr::Get().Shutdown();
    PixelShaderMgr::Get().ReleaseDeviceObjects();
    render.Release();
  }
  g_nextSystem = system_;  // the fixture's, released at the end
}

TEST_F(RenderLifecycle, TheFirstKnownVendorAmongTheAdaptersDecides) {
  // Adapter 0 is of no listed vendor; adapter 1 is an excluded card.
  system_->adapters[0].info.vendorId = 0x8086;
  system_->adapters.push_back(system_->adapters[0]);
  system_->adapters[1].info.vendorId = 0x10DE;
  // Alone, vendor 0x8086 keeps the occlusion bit, as the table of the test above shows. A cleared
  // bit therefore proves that the search went on to adapter 1, whose id 0x100 lies below the limit
  // 0x250.
  system_->adapters[1].info.deviceId = 0x100;
  ASSERT_EQ(render_.Create(nullptr, nullptr), gpu::kOk);
  EXPECT_EQ(settings_->m_Caps & GSM_kCapsOcclusionQueries, 0u);
}

TEST_F(RenderLifecycle, AnUnreadableAdapterZeroFailsTheCheckAndTheCreation) {
  // Device creation itself is not made to fail; the unreadable identifier is enough to make Create
  // fail, and no device pointer may remain.
  system_->adapters[0].identifierFails = true;
  EXPECT_EQ(render_.Create(nullptr, nullptr), gpu::kFail);
  EXPECT_EQ(render_.m_pDevice, nullptr);
}

TEST_F(RenderLifecycle, GammaRampIsClampedAndNeedsFullscreenGamma) {
  ASSERT_EQ(render_.Create(nullptr, nullptr), gpu::kOk);
  // Without the fullscreen gamma capability no ramp reaches the device, which is why four calls
  // are counted below and not five.
  render_.SetGamma(0.5f);
  EXPECT_TRUE(system_->script.CallsNamed("SetGammaRamp").empty());
  settings_->m_Caps |= GSM_kCapsFullscreenGamma;
  render_.SetGamma(0.0f);
  render_.SetGamma(1.0f);
  render_.SetGamma(1.5f);
  render_.SetGamma(-2.0f);
  const auto ramps = system_->script.CallsNamed("SetGammaRamp");
  ASSERT_EQ(ramps.size(), 4u);
  // At gamma 0 the three samples are 1, 128 and 255 times 255.
  EXPECT_EQ(ramps[0], "SetGammaRamp(0, 0, 255, 32640, 65025)");
  // 1.5 is clamped to 1, and -2 below to 0. At gamma 1 the last sample stops at 65535, the largest
  // 16-bit value.
  EXPECT_EQ(ramps[1], ramps[2]);
  EXPECT_EQ(ramps[1], "SetGammaRamp(0, 0, 420, 53814, 65535)");
  EXPECT_EQ(ramps[3], ramps[0]);
  // The clamped value is stored, not the -2 that was passed.
  EXPECT_EQ(render_.m_fGamma, 0.0f);
}

TEST_F(RenderLifecycle, ResetReleasesAndRebuildsInOrder) {
  // Both shader capabilities are on, so the reset has vertex and pixel programs to assemble again.
  settings_->m_Caps = 0x3;
  ASSERT_EQ(render_.Create(nullptr, nullptr), gpu::kOk);
  PixelShaderMgr::Get().Init(render_.m_pDevice);
  // Creation makes many of the same calls; clearing them leaves those of the reset alone to be
  // searched.
  Calls().clear();
  const size_t logBefore = NewLog().size();
  Device()->cooperativeLevel = gpu::kDeviceNotReset;
  EXPECT_TRUE(render_.CheckDeviceLost());
  // Each search starts where the one before it hit, so a step done too early is not found.
  const size_t reset = Find("Reset(");
  const size_t caps = Find("GetDeviceCaps(", reset);
  const size_t depth = Find("GetDepthStencilSurface(", caps);
  const size_t back = Find("GetBackBuffer(", depth);
  const size_t water = Find("AssembleShader(\"vs_1_1", back);
  const size_t pixel = Find("AssembleShader(\"ps.1.1", water);
  const size_t buffers = Find("CreateVertexBuffer(", pixel);
  const size_t state = Find("SetRenderState(137, 0x0)", buffers);
  const size_t begin = Find("BeginScene(", state);
  ASSERT_NE(reset, std::string::npos);
  EXPECT_LT(reset, caps);
  EXPECT_LT(caps, depth);
  EXPECT_LT(depth, back);
  EXPECT_LT(back, water);
  EXPECT_LT(water, pixel);
  EXPECT_LT(pixel, buffers);
  EXPECT_LT(buffers, state);
  // A miss of the state call would leave state at npos and still pass the comparison above. It
  // would also carry into begin, so this check closes the chain.
  EXPECT_NE(begin, std::string::npos);
  const std::string done = "\nDevice reset succeeded\n\n";
  EXPECT_EQ(NewLog().substr(NewLog().size() - done.size()), done);
  EXPECT_GT(NewLog().size(), logBefore);
  ASSERT_NE(render_.m_pDynVB->m_pVB, nullptr);
  // Anything else than "can be reset" changes nothing.
  Calls().clear();
  // A device that is lost but cannot be reset yet gives false after a single query; nothing is
  // released and no reset is tried.
  Device()->cooperativeLevel = gpu::kDeviceLost;
  EXPECT_FALSE(render_.CheckDeviceLost());
  EXPECT_EQ(Calls(), std::vector<std::string>{"TestCooperativeLevel()"});
}

// Whatever size and mode a creation or a reset gives the back buffer, the
// frame that follows covers all of it: the device's viewport and the stored
// one are the whole back buffer (also after a camera kept a smaller one), and
// the mouse device knows that size. A second device made after the first
// was released starts the same way; no reset leaves resources behind.
TEST_F(RenderLifecycle, EveryCreationAndResetDrawsOnTheWholeBackBufferAndTellsTheMouse) {
  plat::ScriptedInput input;
  input.Install();
  InputManagerPC* manager = INO_GetManager();
  ASSERT_TRUE(manager->Init(nullptr));
  ASSERT_NE(manager->GetMouse(), nullptr);
  // The three ways to a new back buffer: a new device, a reset after a loss, and a reset because
  // the settings changed.
  enum Step { kCreate, kLost, kApply };
  struct Case {
    Step step;
    i32 width, height;
    bool fullScreen;
  };
  // Order matters, as each step starts from the state the last one left. A kLost row repeats the
  // size and mode before it, some kApply rows change the mode at the same size, and the second
  // kCreate replaces the device.
  const Case cases[] = {
      {kCreate, 800, 600, true},  {kLost, 800, 600, true},   {kApply, 1280, 720, true},
      {kLost, 1280, 720, true},   {kApply, 640, 480, false}, {kApply, 640, 480, true},
      {kApply, 640, 480, false},  {kApply, 1024, 768, true},
      {kCreate, 1024, 768, true}, {kLost, 1024, 768, true},  {kApply, 800, 600, false},
  };
  // Zero means not counted yet. The first loss on a device sets the count and a later one must
  // match it, so a resource left behind by a reset shows as a higher number.
  u32 liveAfterReset = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "step " << c.step << " " << c.width << "x" << c.height);
    settings_->m_Width = c.width;
    settings_->m_Height = c.height;
    settings_->m_bFullScreen = c.fullScreen;
    if (c.step == kCreate) {
      // False for the first row, where nothing has been created yet.
      if (render_.m_pDevice) {
        // Everything made on the first device goes with it, as at shutdown.
        PCStream::Get().Release();
        PCRenderState::Get().SetDevice(nullptr);
        PCBufferMgr::Get().Shutdown();
        PixelShaderMgr::Get().ReleaseDeviceObjects();
        VertexShaderMgr::Get().ReleaseDeviceObjects();
        render_.Release();
        // The previous system went to render_, so the next Create needs a new one. Both pointers
        // are set: one feeds the hook, the other keeps Calls() on the script in use.
        g_nextSystem = system_ = new gpu::FakeSystem();
      }
      ASSERT_EQ(render_.Create(nullptr, nullptr), gpu::kOk);
      liveAfterReset = 0;  // counted on each device
    } else if (c.step == kLost) {
      // A camera's own viewport is in force when the device is lost.
      const gpu::Viewport camera = {0, 75, static_cast<u32>(c.width), 300, 0.0f, 1.0f};
      render_.SetViewport(&camera, true);
      Device()->cooperativeLevel = gpu::kDeviceNotReset;
      ASSERT_TRUE(render_.CheckDeviceLost());
      if (liveAfterReset == 0) liveAfterReset = Device()->liveResources;
      EXPECT_EQ(Device()->liveResources, liveAfterReset);
    } else {
      render_.ApplyDisplaySettings();
    }
    const u32 w = static_cast<u32>(c.width), h = static_cast<u32>(c.height);
    EXPECT_EQ(Device()->params.backBufferWidth, w);
    EXPECT_EQ(Device()->params.backBufferHeight, h);
    EXPECT_EQ(Device()->params.windowed, !c.fullScreen);
    gpu::Viewport now{};
    // The device is asked as well as render_, since a reset could correct one of the two and leave
    // the other stale.
    ASSERT_EQ(Device()->GetViewport(&now), gpu::kOk);
    EXPECT_EQ(now.x, 0u);
    EXPECT_EQ(now.y, 0u);
    EXPECT_EQ(now.width, w);
    EXPECT_EQ(now.height, h);
    EXPECT_EQ(render_.m_Viewport.y, 0u);
    EXPECT_EQ(render_.m_Viewport.width, w);
    EXPECT_EQ(render_.m_Viewport.height, h);
    EXPECT_EQ(manager->GetMouse()->DisplayWidth(), w);
    EXPECT_EQ(manager->GetMouse()->DisplayHeight(), h);
  }
  // Done while the scripted input is still in scope, as it is destroyed when the test returns.
  manager->Shutdown();
}

TEST_F(RenderLifecycle, AFailedResetRecreatesNothingAndTheNextCheckTriesAgain) {
  ASSERT_EQ(render_.Create(nullptr, nullptr), gpu::kOk);
  Device()->cooperativeLevel = gpu::kDeviceNotReset;
  Device()->FailNext("Reset", gpu::kDeviceLost);
  const size_t before = NewLog().size();
  // True although the reset fails: the result says that a reset was tried, not that it worked.
  EXPECT_TRUE(render_.CheckDeviceLost());
  EXPECT_EQ(NewLog().substr(before),
            "[D3DError] PCRender::ResetDevice() - Call to IDirect3DDevice9::Reset() failed [D3DERR_DEVICELOST]\n");
  // The device's objects were released before the reset, so after a failure these pointers stay
  // null until a later reset succeeds.
  EXPECT_EQ(render_.m_pDynVB->m_pVB, nullptr);
  EXPECT_EQ(render_.m_pBackBuffer, nullptr);
  // The search starts at the failed Reset, so it shows that the rebuilding was not begun.
  EXPECT_EQ(Find("GetDeviceCaps(", Find("Reset(")), std::string::npos);
  // FailNext spoiled one call, so this second attempt succeeds and brings the objects back.
  EXPECT_TRUE(render_.CheckDeviceLost());
  EXPECT_NE(render_.m_pDynVB->m_pVB, nullptr);
  EXPECT_NE(render_.m_pBackBuffer, nullptr);
  EXPECT_EQ(system_->script.CallsNamed("Reset").size(), 2u);
}

TEST_F(RenderLifecycle, ClearSendsTheSwappedColourForColourWithAlpha) {
  ASSERT_EQ(render_.Create(nullptr, nullptr), gpu::kOk);
  Calls().clear();
  // Bytes 0 and 2 of the colour change places and the alpha byte stays: 0x80112233 becomes
  // 0x80332211.
  render_.Clear(1 | 2 | 4, 0x80112233, 1.0f, 0.0f);
  EXPECT_EQ(system_->script.CallsNamed("Clear"), std::vector<std::string>{"Clear(0, 0x7, 0x80332211, 1, 0)"});
  Calls().clear();
  // The caller's bit 2 stands for depth and stencil together, so the device receives 0x6, and the
  // stencil value 3.0 arrives as the integer 3.
  render_.Clear(2, 0, 0.5f, 3.0f);
  EXPECT_EQ(system_->script.CallsNamed("Clear"), std::vector<std::string>{"Clear(0, 0x6, 0x00000000, 0.5, 3)"});
  // Colour without alpha: no device clear; the constant colour from bytes
  // 2, 1, 0 goes to c7 and a screen quad is drawn.
  PixelShaderMgr::Get().Init(render_.m_pDevice);
  Calls().clear();
  render_.Clear(1, 0x00FF8000, 1.0f, 0.0f);
  EXPECT_TRUE(system_->script.CallsNamed("Clear").empty());
  EXPECT_EQ(Device()->psConstants[7][0], 1.0f);
  EXPECT_EQ(Device()->psConstants[7][1], 128.0f / 255.0f);
  EXPECT_EQ(Device()->psConstants[7][2], 0.0f);
  ASSERT_EQ(system_->script.CallsNamed("DrawIndexedPrimitive").size(), 1u);
  // Two triangles over the four corners of the whole back buffer.
  PCDynVertexBuffer* vb = render_.m_pClearVB;
  ASSERT_NE(vb, nullptr);
  EXPECT_EQ(system_->script.CallsNamed("DrawIndexedPrimitive")[0],
            "DrawIndexedPrimitive(4, " + std::to_string(vb->m_First) + ", 0, 4, 0, 2)");
  // The quad sits at m_First in a shared ring. m_pData counts in bytes, hence the stride; corner 2
  // is the one at the bottom right.
  const float* corner2 = reinterpret_cast<const float*>(vb->m_pData + (vb->m_First + 2) * vb->m_Stride);
  EXPECT_EQ(corner2[0], static_cast<float>(render_.m_PresentParams.backBufferWidth));
  EXPECT_EQ(corner2[1], static_cast<float>(render_.m_PresentParams.backBufferHeight));
  // Every corner whole: x, y, depth 0, rhw 1 and a zero colour.
  {
    struct Corner {
      float x, y, z, rhw;
      u32 color;
    };
    const float w = static_cast<float>(render_.m_PresentParams.backBufferWidth);
    const float h = static_cast<float>(render_.m_PresentParams.backBufferHeight);
    // With equal sides a quad that mixed up width and height would pass unnoticed.
    ASSERT_NE(w, h);
    const Corner want[4] = {{0, 0, 0, 1, 0}, {w, 0, 0, 1, 0}, {w, h, 0, 1, 0}, {0, h, 0, 1, 0}};
    // Checked before the cast below: with another stride the array index would land between
    // vertices.
    ASSERT_EQ(vb->m_Stride, sizeof(Corner));
    const auto* got = reinterpret_cast<const Corner*>(vb->m_pData) + vb->m_First;
    for (int i = 0; i < 4; ++i) {
      EXPECT_EQ(got[i].x, want[i].x) << i;
      EXPECT_EQ(got[i].y, want[i].y) << i;
      EXPECT_EQ(got[i].z, want[i].z) << i;
      EXPECT_EQ(got[i].rhw, want[i].rhw) << i;
      EXPECT_EQ(got[i].color, want[i].color) << i;
    }
  }
  // Alpha only: (0, 1, 0, alpha).
  render_.Clear(4, 0x40000000, 1.0f, 0.0f);
  // Green is 1 even though the colour passed has no green; the alpha byte 0x40 becomes 64 / 255.
  EXPECT_EQ(Device()->psConstants[7][1], 1.0f);
  EXPECT_EQ(Device()->psConstants[7][3], 64.0f / 255.0f);
}

TEST_F(RenderLifecycle, ScreenshotTakesTheFirstFreeNumber) {
  ASSERT_EQ(render_.Create(nullptr, nullptr), gpu::kOk);
  // Numbers 0 and 2 are taken, so the first picture fills the gap at 1 and the second skips to 3.
  // The file at 2 must keep its content.
  test::WriteFile(dir_ / "Screenshot0000.BMP", "x");
  test::WriteFile(dir_ / "Screenshot0002.BMP", "x");
  render_.SaveBackBufferToFile();
  EXPECT_TRUE(test::PathExists(dir_ / "Screenshot0001.BMP"));
  // A 54-byte header and 480 rows of 640 * 3 = 1920 bytes. That is a multiple of four, so the rows
  // carry no padding.
  EXPECT_EQ(test::ReadFile(dir_ / "Screenshot0001.BMP").size(), 54u + 640u * 3u * 480u);
  EXPECT_EQ(test::ReadFile(dir_ / "Screenshot0002.BMP"), "x");
  render_.SaveBackBufferToFile();
  EXPECT_TRUE(test::PathExists(dir_ / "Screenshot0003.BMP"));
}

TEST_F(RenderLifecycle, ScreenshotWithEveryNumberTakenWritesNothing) {
  ASSERT_EQ(render_.Create(nullptr, nullptr), gpu::kOk);
  char name[32];
  // Fills the numbers 0 to 999. The search has to give up there, neither going on to 1000 nor
  // overwriting the last file.
  for (int i = 0; i < 1000; ++i) {
    std::snprintf(name, sizeof name, "Screenshot%04d.BMP", i);
    test::WriteFile(dir_ / name, "");
  }
  render_.SaveBackBufferToFile();
  EXPECT_FALSE(test::PathExists(dir_ / "Screenshot1000.BMP"));
  EXPECT_EQ(test::ReadFile(dir_ / "Screenshot0999.BMP"), "");
}

TEST_F(RenderLifecycle, ScreenshotFailuresAreReported) {
  ASSERT_EQ(render_.Create(nullptr, nullptr), gpu::kOk);
  Device()->FailNext("GetFrontBufferData", gpu::kDeviceLost);
  const size_t before = NewLog().size();
  // Counted before the attempt, so that a surface made for the copy and not released would show.
  const u32 live = Device()->liveResources;
  render_.SaveBackBufferToFile();
  EXPECT_EQ(Device()->liveResources, live);  // the copy's surface went with the failure
  EXPECT_EQ(NewLog().substr(before),
            "[D3DError] PCRender::SaveBackBufferToFile() - Call to GetFrontBufferData() failed [D3DERR_DEVICELOST]\n");
  EXPECT_FALSE(test::PathExists(dir_ / "Screenshot0000.BMP"));
  PCRender none;
  none.SaveBackBufferToFile();  // no device: nothing
}

using RenderOnGl = test::RenderTest;

TEST_F(RenderOnGl, ScreenshotDecodesToThePresentedFrame) {
  // This fixture does not replace the creation hook, so Create goes through the one in force. The
  // driver is started before it and ended after the device is released.
  test::GlDriverBegin();
  APP_gsz_CurrentDirectory[0] = 0;
  settings_->m_Width = 16;
  settings_->m_Height = 8;
  PCRender render;
  ASSERT_EQ(render.Create(nullptr, nullptr), gpu::kOk);
  gpu::Device* d = render.m_pDevice;
  d->Clear(0, nullptr, gpu::kClearTarget, 0xFF204060, 1.0f, 0);
  // A clear without rectangles is limited to the viewport, so the second colour reaches just the
  // four pixels at the top left.
  const gpu::Viewport corner = {0, 0, 2, 2, 0.0f, 1.0f};
  d->SetViewport(corner);
  d->Clear(0, nullptr, gpu::kClearTarget, 0xFFFF0000, 1.0f, 0);
  d->EndScene();
  // The screenshot reads the front buffer, so the frame has to be presented before it is saved.
  d->Present();
  render.SaveBackBufferToFile();
  const std::string bmp = test::ReadFile(dir_ / "Screenshot0000.BMP");
  ASSERT_EQ(bmp.size(), 54u + 16u * 3u * 8u);
  // Rows bottom-up, blue green red.
  auto pixel = [&](int x, int y) {
    // A row is 16 * 3 = 48 bytes and the last row comes first: pixel (0, 0) starts at 54 + 7 * 48
    // = 390, pixel (15, 7) at 54 + 45 = 99.
    const size_t at = 54 + static_cast<size_t>(7 - y) * 48 + static_cast<size_t>(x) * 3;
    return std::string(bmp, at, 3);
  };
  // The length is given because the text contains zero bytes, at which a plain literal would end.
  EXPECT_EQ(pixel(0, 0), std::string("\x00\x00\xFF", 3));
  EXPECT_EQ(pixel(1, 1), std::string("\x00\x00\xFF", 3));
  EXPECT_EQ(pixel(2, 0), std::string("\x60\x40\x20", 3));
  EXPECT_EQ(pixel(15, 7), std::string("\x60\x40\x20", 3));
  // The buffers go first, then the device, then the driver beneath them.
  PCBufferMgr::Get().Shutdown();
  render.Release();
  APP_gsz_CurrentDirectory[0] = 0;
  test::GlDriverEnd();
}

}  // namespace

}  // namespace pc_render_test
