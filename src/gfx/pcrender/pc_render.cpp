// The device lifecycle of the renderer.
#include "gfx/pcrender/pc_render.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <string>

#include "app/app.h"
#include "base/input/input.h"
#include "base/log/log.h"
#include "frontend/settings/settings.h"
#include "frontend/video/video.h"
#include "gfx/pcrender/d3d_error.h"
#include "gfx/pcrender/pc_buffer_mgr.h"
#include "gfx/pcrender/pc_managers.h"
#include "gfx/pcrender/pc_texture_mgr.h"
#include "gfx/pcrender/pixel_shader_mgr.h"
#include "gfx/pcrender/vertex_shader_mgr.h"
#include "platform/crt.h"
#include "platform/path.h"
#include "platform/window.h"

// Read each time Create runs, so a replacement must be in place before that; null makes Create
// fail.
gpu::System* (*PCRender_gpfnCreateSystem)() = gpu::CreateGlSystem;

namespace {

PCRender g_Renderer;

constexpr gpu::Result kEFail = gpu::kFail;
const char kDashes[] = "  --------------------------------------------------\n";

// Float render states travel as raw bits in a u32, so 1.0f is passed as 0x3F800000; a numeric cast
// would send 1. Copying the bytes avoids an aliasing violation.
u32 Bits(float f) {
  u32 v;
  std::memcpy(&v, &f, 4);
  return v;
}

// Engine colours keep red in the low byte; the device wants it high.
u32 SwapRedBlue(u32 c) { return (c & 0xFF00FF00u) | (c & 0xFF) << 16 | ((c >> 16) & 0xFF); }

// Runs after creation and after each successful reset, so the input manager follows the back
// buffer size. Without a manager the size is not passed on.
void TellInputDisplaySize(u32 w, u32 h) {
  if (InputManagerPC* input = INO_GetManager()) input->SetDisplaySize(w, h);
}

}  // namespace

// The address of a static object, so it is non-null even before Create. Whether a device exists is
// told by m_pDevice.
PCRender* PCRender_GetRenderer() { return &g_Renderer; }

void Xbox_SaveScreenshot() { g_Renderer.SaveBackBufferToFile(); }
// 0 while the renderer has no device.
u32 Xbox_GetBackBufferWidth() { return g_Renderer.m_pDevice ? g_Renderer.m_PresentParams.backBufferWidth : 0; }
u32 Xbox_GetBackBufferHeight() { return g_Renderer.m_pDevice ? g_Renderer.m_PresentParams.backBufferHeight : 0; }

// The size stays 0 until Create reads the settings. Create leaves the format alone, so the 32-bit
// one set here holds until ApplyDisplaySettings picks by colour depth.
PCRender::PCRender() {
  m_PresentParams.backBufferWidth = 0;
  m_PresentParams.backBufferHeight = 0;
  m_PresentParams.backBufferFormat = gpu::kFmtA8R8G8B8;
  m_PresentParams.backBufferCount = 1;
  m_PresentParams.enableAutoDepthStencil = true;
  m_PresentParams.autoDepthStencilFormat = gpu::kFmtD24S8;
}

// Fills the present parameters, makes the provider, then the device, and only then what depends on
// it. On success a scene is left open: Release ends it, and after a reset CheckDeviceLost or
// ApplyDisplaySettings begins the next.
gpu::Result PCRender::Create(plat::Window* window, GDI_tdst_DisplayData*) {
  const GameSettingsMgr& settings = GSM_Get();
  gpu::PresentParams& pp = m_PresentParams;
  pp.backBufferWidth = static_cast<u32>(settings.GetWidth());
  pp.backBufferHeight = static_cast<u32>(settings.GetHeight());
  m_bFullScreen = settings.IsFullScreen() ? 1 : 0;
  pp.deviceWindow = window;
  pp.windowed = !m_bFullScreen;
  pp.fullScreenRefreshRate = 0;
  // Option 9 turns vertical sync off, but only in full screen; a window takes the default interval
  // whatever the option says.
  if (!m_bFullScreen)
    pp.presentationInterval = gpu::kPresentIntervalDefault;
  else
    pp.presentationInterval = settings.GetVideoOption(9) ? gpu::kPresentIntervalImmediate : gpu::kPresentIntervalOne;

  // The device's own failure lines go to the run log.
  gpu::SetMessageSink([](const char* line) { LOG_Printf("%s", line); });
  m_pD3D = PCRender_gpfnCreateSystem ? PCRender_gpfnCreateSystem() : nullptr;
  if (!m_pD3D) return kEFail;
  m_hFocusWindow = window;
  // In Direct3D 9 the FPU flag keeps the thread's floating-point precision, which device creation
  // would otherwise lower to single.
  u32 flags = gpu::kCreateHardwareVertexProcessing | gpu::kCreateMultithreaded | gpu::kCreateFpuPreserve;
  if (settings.GetCaps() & GSM_kCapsPureDevice) flags |= gpu::kCreatePureDevice;
  gpu::Result hr = kEFail;
  const u32 adapters = m_pD3D->GetAdapterCount();
  // The first adapter that gives a device wins. After a failure the pointer is nulled, so the test
  // below the loop can rely on it, and hr keeps the last error for the log; with no adapters it is
  // still kEFail.
  for (u32 a = 0; a < adapters; ++a) {
    hr = m_pD3D->CreateDevice(a, m_hFocusWindow, flags, &pp, &m_pDevice);
    if (!gpu::Failed(hr)) break;
    m_pDevice = nullptr;
  }
  if (!m_pDevice) {
    D3DError("PCRender::Create", "IDirect3D9::CreateDevice", hr);
    return kEFail;
  }
  m_hDeviceWindow = window;
  m_pDevice->GetDeviceCaps(&m_Caps);
  LogDevice();
  if (!CheckCaps()) {
    Release();
    return kEFail;
  }
  // Must come before SetDefaultState, which binds these two surfaces as the targets.
  TakeSurfaces();
  // The buffer manager keeps the first device it is given; it needs it
  // before the element buffer below is made.
  PCBufferMgr::Get().Init(m_pDevice);
  // Room for 45000 vertices of 36 bytes, 1,620,000 bytes in all. DrawPatchQuad takes its four
  // vertices from this buffer.
  m_pDynVB = PCBufferMgr::Get().GetDynVertexBuffer(45000, 36, 0x152);
  m_pClearVB = nullptr;  // asked for at the first clear of this device
  TellInputDisplaySize(pp.backBufferWidth, pp.backBufferHeight);
  SetGamma(m_fGamma);
  m_pDevice->BeginScene();
  SetDefaultState();
  return gpu::kOk;
}

// Goes from the surfaces to the device to the provider, since each was obtained from the next.
// Pointers are tested and nulled, so a second call finds nothing to do.
void PCRender::Release() {
  if (m_pDevice) m_pDevice->EndScene();
  ReleaseSurfaces();
  if (m_pDevice) m_pDevice->Release();
  m_pDevice = nullptr;
  if (m_pD3D) m_pD3D->Release();
  m_pD3D = nullptr;
}

// Both getters add a reference, which ReleaseSurfaces gives back. The pair must be balanced around
// a reset, because Direct3D 9 refuses to reset while the back buffer is still referenced.
void PCRender::TakeSurfaces() {
  m_pDevice->GetDepthStencilSurface(&m_pDepthBuffer);
  m_pDevice->GetBackBuffer(0, 0, &m_pBackBuffer);
}

void PCRender::ReleaseSurfaces() {
  if (m_pBackBuffer) m_pBackBuffer->Release();
  if (m_pDepthBuffer) m_pDepthBuffer->Release();
  m_pBackBuffer = m_pDepthBuffer = nullptr;
}

void PCRender::LogDevice() {
  LOG_Printf("Device successfully created\n");
  LOG_Printf("\n");
  gpu::AdapterInfo info;
  m_pD3D->GetAdapterIdentifier(0, &info);
  // The 64-bit version packs four 16-bit parts: 0x0006000E000A1234 splits into 0x0006000E and
  // 0x000A1234 and prints as 6.14.0010.4660.
  const u32 hi = static_cast<u32>(info.driverVersion >> 32), lo = static_cast<u32>(info.driverVersion);
  LOG_Printf("  Device information\n");
  LOG_Printf("%s", kDashes);
  LOG_Printf("  Device   : %s\n", info.description.c_str());
  LOG_Printf("  Driver   : %s version %u.%02u.%04u.%04u\n", info.driver.c_str(), hi >> 16, hi & 0xFFFF, lo >> 16,
             lo & 0xFFFF);
  LOG_Printf("  Vendor ID: 0x%x\n", info.vendorId);
  LOG_Printf("  Device ID: 0x%x\n", info.deviceId);
  LOG_Printf("\n");
  const gpu::PresentParams& pp = m_PresentParams;
  LOG_Printf("  Device capabilities\n");
  LOG_Printf("%s", kDashes);
  LOG_Printf("  Current mode           : %ux%u [%s] (%s)\n", pp.backBufferWidth, pp.backBufferHeight,
             D3DFormatName(pp.backBufferFormat), pp.windowed ? "windowed" : "fullscreen");
  LOG_Printf("  Max texture size       : %ux%u\n", m_Caps.maxTextureWidth, m_Caps.maxTextureHeight);
  LOG_Printf("  MaxSimultaneousTextures: %u\n", m_Caps.maxSimultaneousTextures);
  LOG_Printf("  MaxTextureBlendStages  : %u\n", m_Caps.maxTextureBlendStages);
  LOG_Printf("  MaxPrimitiveCount      : %u\n", m_Caps.maxPrimitiveCount);
  LOG_Printf("  MaxVertexIndex         : %u\n", m_Caps.maxVertexIndex);
  LOG_Printf("  MaxStreams             : %u\n", m_Caps.maxStreams);
  LOG_Printf("  MaxStreamStride        : %u\n", m_Caps.maxStreamStride);
  // The minor version is the low byte and the major the one above it; the masks drop the high
  // word, so 0xFFFE0101 prints as 1.1.
  LOG_Printf("  VertexShaderVersion    : %u.%u\n", (m_Caps.vertexShaderVersion >> 8) & 0xFF,
             m_Caps.vertexShaderVersion & 0xFF);
  LOG_Printf("  MaxVertexShaderConst   : %u\n", m_Caps.maxVertexShaderConst);
  LOG_Printf("  PixelShaderVersion     : %u.%u\n", (m_Caps.pixelShaderVersion >> 8) & 0xFF,
             m_Caps.pixelShaderVersion & 0xFF);
  LOG_Printf("\n");
  LOG_Printf("  Texture formats\n");
  LOG_Printf("%s", kDashes);
  const u32 formats[] = {gpu::kFmtA8R8G8B8, gpu::kFmtX8R8G8B8, gpu::kFmtR5G6B5, gpu::kFmtA1R5G5B5, gpu::kFmtX1R5G5B5,
                         gpu::kFmtA4R4G4B4, gpu::kFmtP8,       gpu::kFmtDxt1,   gpu::kFmtDxt3,     gpu::kFmtDxt5};
  for (u32 f : formats) {
    // The answers are only logged; nothing here stores them or chooses a format by them.
    const bool ok = !gpu::Failed(m_pD3D->CheckDeviceFormat(0, gpu::kFmtX8R8G8B8, 0, f));
    LOG_Printf("  %-15s: %s\n", D3DFormatName(f), ok ? "Yes" : "No");
  }
  LOG_Printf("\n");
}

// Settles whether occlusion queries may be used and records it in the game settings. An adapter
// without them still passes: false is returned only when no adapter can be identified, and both
// callers then release the device.
bool PCRender::CheckCaps() {
  gpu::AdapterInfo info;
  bool found = false;
  const u32 adapters = m_pD3D->GetAdapterCount();
  for (u32 a = 0; a < adapters; ++a) {
    if (gpu::Failed(m_pD3D->GetAdapterIdentifier(a, &info))) break;
    // The first adapter with one of these vendor ids supplies the ids tested below; if none
    // matches, adapter 0 does.
    if (info.vendorId == 0x10DE || info.vendorId == 0x1002 || info.vendorId == 0x102B) {
      found = true;
      break;
    }
  }
  if (!found && gpu::Failed(m_pD3D->GetAdapterIdentifier(0, &info))) return false;
  // With a null output pointer Direct3D 9 only reports whether the query type is supported and
  // creates nothing.
  bool usable = !gpu::Failed(m_pDevice->CreateQuery(gpu::kQueryOcclusion, nullptr));
  const u32 id = info.deviceId;
  // These device id ranges are refused even if the query test passed. Vendor 0x1002 with id
  // 0x5960, for instance, falls between 0x5941 and 0x5964 and loses the capability.
  if (info.vendorId == 0x10DE && id < 0x250) usable = false;
  if (info.vendorId == 0x1002 &&
      ((id >= 0x5941 && id <= 0x5964) || (id >= 0x5148 && id <= 0x516D) || (id >= 0x4242 && id <= 0x496F)))
    usable = false;
  if (APP_gp_GameSettings) {
    // The bit is cleared before it is set again, so a check after a reset can withdraw the
    // capability as well as grant it.
    const u32 caps = APP_gp_GameSettings->GetCaps() & ~GSM_kCapsOcclusionQueries;
    APP_gp_GameSettings->SetCaps(caps | (usable ? GSM_kCapsOcclusionQueries : 0));
  }
  return true;
}

// Runs on a new device and after each successful reset, because a reset puts the device's states
// back to the API defaults.
void PCRender::SetDefaultState() {
  gpu::Device* d = m_pDevice;
  d->SetRenderState(gpu::kRsLighting, 0);
  d->SetRenderState(gpu::kRsDitherEnable, 1);
  d->SetRenderState(gpu::kRsZFunc, gpu::kCmpLessEqual);
  d->SetRenderState(gpu::kRsSlopeScaleDepthBias, Bits(0.0f));
  d->SetRenderState(gpu::kRsDepthBias, Bits(0.0f));
  d->SetRenderState(gpu::kRsFogStart, Bits(0.0f));
  d->SetRenderState(gpu::kRsFogEnd, Bits(1.0f));
  // Table fog is switched off when the capability asks for fog from the vertex shader, so the two
  // do not compete.
  d->SetRenderState(gpu::kRsFogTableMode,
                    (GSM_Get().GetCaps() & GSM_kCapsForceVSFog) ? gpu::kFogNone : gpu::kFogLinear);
  d->SetRenderState(gpu::kRsCullMode, gpu::kCullNone);
  d->SetSamplerState(0, gpu::kSampMipFilter, gpu::kFilterNone);
  // Texture times diffuse, doubled: a diffuse of 0.5 leaves the texture unchanged and higher
  // values brighten it. Alpha below uses the plain product.
  d->SetTextureStageState(0, gpu::kTssColorOp, gpu::kTopModulate2x);
  d->SetTextureStageState(0, gpu::kTssColorArg1, gpu::kTaTexture);
  d->SetTextureStageState(0, gpu::kTssColorArg2, gpu::kTaDiffuse);
  d->SetTextureStageState(0, gpu::kTssAlphaOp, gpu::kTopModulate);
  d->SetTextureStageState(0, gpu::kTssAlphaArg1, gpu::kTaTexture);
  d->SetTextureStageState(0, gpu::kTssAlphaArg2, gpu::kTaDiffuse);
  // Disabling the colour operation of stage 1 ends the chain, so only stage 0 is active by
  // default.
  d->SetTextureStageState(1, gpu::kTssColorOp, gpu::kTopDisable);
  const float c16[4] = {0.0f, 1.0f, 0.5f, 2.0f};
  d->SetVertexShaderConstantF(16, c16, 1);
  const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  // The count is in registers of four floats, so the matrix fills 12 to 15 and stops just short of
  // constant 16 set above.
  d->SetVertexShaderConstantF(12, identity, 4);
  // The target goes first: in Direct3D 9, setting it resets the viewport, which would undo the one
  // set below.
  RestoreRenderTarget();
  m_Viewport = {0, 0, m_PresentParams.backBufferWidth, m_PresentParams.backBufferHeight, 0.0f, 1.0f};
  d->SetViewport(m_Viewport);
  d->SetRenderState(gpu::kRsPointSpriteEnable, 1);
  d->SetRenderState(gpu::kRsPointSizeMin, Bits(0.0f));
  d->SetRenderState(gpu::kRsPointSizeMax, Bits(100.0f));
}

void PCRender::RestoreRenderTarget() {
  if (!m_pDevice) return;
  m_pDevice->SetDepthStencilSurface(m_pDepthBuffer);
  m_pDevice->SetRenderTarget(0, m_pBackBuffer);
}

// With store false the viewport is temporary: the stored one is untouched, and a later call with
// null brings it back. That null call ignores store.
void PCRender::SetViewport(const gpu::Viewport* viewport, bool store) {
  if (!m_pDevice) return;
  if (!viewport) {
    m_pDevice->SetViewport(m_Viewport);
    return;
  }
  if (store) m_Viewport = *viewport;
  m_pDevice->SetViewport(*viewport);
}

void PCRender::SetGamma(float gamma) {
  // Returns before storing, so without this capability m_fGamma keeps its earlier value.
  if (!(GSM_Get().GetCaps() & GSM_kCapsFullscreenGamma)) return;
  if (gamma >= 1.0f) gamma = 1.0f;
  else if (gamma <= 0.0f) gamma = 0.0f;
  gpu::GammaRamp ramp;
  // The ramp is linear with slope 255 times e^(gamma/2). Gamma 0 gives slope 255 and a last entry
  // of 65025. Gamma 1 gives about 420.4, so entries from 156 up hit the cap of 65535; uncapped,
  // they would not fit in 16 bits.
  const double scale = std::exp(static_cast<double>(gamma) * 0.5);
  for (u32 i = 0; i < 256; ++i) {
    const double v = std::min(scale * i * 255.0, 65535.0);
    ramp.red[i] = ramp.green[i] = ramp.blue[i] = static_cast<u16>(v);
  }
  if (m_pDevice) m_pDevice->SetGammaRamp(0, 0, ramp);
  // The clamped value is kept because Create and ResetDevice apply it again to a fresh device.
  m_fGamma = gamma;
}

// The device clear handles colour and alpha together, and depth with stencil; colour or alpha
// alone is drawn as a quad. Flags 7 need one device clear and return. Flags 3 clear depth and
// stencil on the device, then draw the colour quad. Flags 2 draw no quad.
void PCRender::Clear(u32 flags, u32 color, float z, float stencil) {
  if (!m_pDevice) return;
  u32 d3dFlags = 0;
  if ((flags & 1) && (flags & 4)) d3dFlags |= gpu::kClearTarget;
  if (flags & 2) d3dFlags |= gpu::kClearZBuffer | gpu::kClearStencil;
  if (d3dFlags) m_pDevice->Clear(0, nullptr, d3dFlags, SwapRedBlue(color), z, static_cast<u32>(stencil));
  float c7[4];
  if ((flags & 1) && !(flags & 4)) {
    PCDrawModeState::Get().SetDrawMode(0, 0, -1);
    c7[0] = static_cast<float>((color >> 16) & 0xFF) / 255.0f;
    c7[1] = static_cast<float>((color >> 8) & 0xFF) / 255.0f;
    c7[2] = static_cast<float>(color & 0xFF) / 255.0f;
    c7[3] = 0.0f;
  } else if ((flags & 4) && !(flags & 1)) {
    PCDrawModeState::Get().SetDrawMode(0x60, 0, -1);
    c7[0] = 0.0f;
    c7[1] = 1.0f;
    c7[2] = 0.0f;
    c7[3] = static_cast<float>(color >> 24) / 255.0f;
  } else {
    return;
  }
  // A screen quad over the back buffer with the constant colour.
  PixelShaderMgr::Get().Set(8);
  m_pDevice->SetPixelShaderConstantF(7, c7, 1);
  // Held for the device's life: a buffer given back every call would be
  // parked and made again each frame.
  if (!m_pClearVB) m_pClearVB = PCBufferMgr::Get().GetDynVertexBuffer(4, 20, 0x44);
  PCDynVertexBuffer* vb = m_pClearVB;
  // Four floats and a u32 make 20 bytes, the stride asked for above; the two must change together.
  struct Vertex {
    float x, y, z, rhw;
    u32 color;
  };
  auto* v = reinterpret_cast<Vertex*>(vb->Lock(4));
  const float w = static_cast<float>(m_PresentParams.backBufferWidth);
  const float h = static_cast<float>(m_PresentParams.backBufferHeight);
  // Positions are already in pixels, and rhw 1 marks them as transformed. The corners run round
  // the screen edge, the order the quad indices are used with. The vertex colour is 0 because
  // constant 7 carries the colour.
  v[0] = {0.0f, 0.0f, 0.0f, 1.0f, 0};
  v[1] = {w, 0.0f, 0.0f, 1.0f, 0};
  v[2] = {w, h, 0.0f, 1.0f, 0};
  v[3] = {0.0f, h, 0.0f, 1.0f, 0};
  vb->Upload();
  PCRenderState::Get().ResetMode();
  PCStream::Get().Select(8, vb, nullptr);
  PCRenderState::Get().Commit();
  PCDrawModeState::Get().Apply(0x800);
  PCIndexBuffer* ib = PCBufferMgr::Get().GetQuadIndexBuffer(1);
  ib->Upload();
  m_pDevice->SetIndices(ib->m_pIB);
  // The indices count from the quad's own first vertex, so m_First shifts them to where these four
  // lie in the buffer.
  m_pDevice->DrawIndexedPrimitive(gpu::kTriangleList, static_cast<i32>(vb->m_First), 0, 4, 0, 2);
  PixelShaderMgr::Get().Set(0);
}

void PCRender::SaveBackBufferToFile() {
  if (!m_pDevice) return;
  // The device's front buffer holds the presented frame at the back buffer's
  // size (the window shows it stretched to its client area, as a display
  // shows a mode): that frame is the screen the picture is taken of.
  const i32 w = static_cast<i32>(m_PresentParams.backBufferWidth), h = static_cast<i32>(m_PresentParams.backBufferHeight);
  gpu::Surface* surface = nullptr;
  // GetFrontBufferData in Direct3D 9 wants a system memory surface in this format. The lower bound
  // of 1 avoids asking for an empty surface.
  gpu::Result hr = m_pDevice->CreateOffscreenPlainSurface(static_cast<u32>(std::max(w, 1)), static_cast<u32>(std::max(h, 1)),
                                                          gpu::kFmtA8R8G8B8, gpu::kPoolSystemMem, &surface);
  if (gpu::Failed(hr)) {
    D3DError("PCRender::SaveBackBufferToFile", "CreateOffscreenPlainSurface", hr);
    return;
  }
  hr = m_pDevice->GetFrontBufferData(0, surface);
  if (gpu::Failed(hr)) {
    D3DError("PCRender::SaveBackBufferToFile", "GetFrontBufferData", hr);
    surface->Release();
    return;
  }
  const gpu::Rect rect = {0, 0, w, h};
  // Numbers 0000 to 0999 are tried in order; when all are taken, no picture is written.
  for (u32 i = 0; i < 1000; ++i) {
    char name[512];
    plat::Format(name, sizeof name, "%s\\Screenshot%04u.BMP", APP_GetCurrentDirectory(), i);
    const std::string path = plat::ResolvePath(name);
    // The free name is taken by creating it exclusively: no other writer can
    // slip in between the test and the write.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644);
    if (fd < 0) {
      // Only a taken name is worth another try. Other errors, such as a directory without write
      // permission, would most likely recur for each number, so the search stops.
      if (errno == EEXIST) continue;
      break;
    }
    ::close(fd);
    // Writes by path over the empty file just created, whose descriptor is already closed.
    gpu::SaveSurfaceToBmp(path.c_str(), surface, &rect);
    break;
  }
  surface->Release();
}

// Works in three steps: let go of what the managers hold on the device, reset, then rebuild. An
// owner of device resources that is left out of the first step can make the reset fail. The scene
// is not reopened here; that is left to the callers.
void PCRender::ResetDevice() {
  if (!m_pDevice) return;
  ReleaseSurfaces();
  PCBufferMgr::Get().ReleaseDeviceObjects();
  PCEffectMgr::Get().ReleaseDeviceObjects();
  PCStream::Get().Release();
  VertexShaderMgr::Get().ReleaseDeviceObjects();
  PixelShaderMgr::Get().ReleaseDeviceObjects();
  PCOffscreenTarget::Get().Release();
  PCOcclusionMgr::Get().ReleaseDeviceObjects();
  PCTextureMgr::Get().ReleaseForReset();
  gpu::Result hr = m_pDevice->Reset(&m_PresentParams);
  if (gpu::Failed(hr)) {
    D3DError("PCRender::ResetDevice", "IDirect3DDevice9::Reset", hr);
    // The device pointer survives this failure but the resources stay released, so CheckDeviceLost
    // can try again while the device still reports that it needs a reset.
    return;
  }
  m_pDevice->GetDeviceCaps(&m_Caps);
  LogDevice();
  if (!CheckCaps()) {
    // Leaves m_pDevice null, which is why both callers test it again after the reset.
    Release();
    return;
  }
  TakeSurfaces();
  PCStream::Get().Init(m_pDevice);
  VertexShaderMgr::Get().Init(m_pDevice);
  PixelShaderMgr::Get().Init(m_pDevice);
  PCTextureMgr::Get().RestoreAfterReset();
  PCRenderState::Get().SetDevice(m_pDevice);
  // Makes the surface anew at the current back buffer size and drops objects registered before the
  // reset.
  PCOffscreenTarget::Get().Create();
  PCOcclusionMgr::Get().Init(m_pDevice);
  ShadowMgr::Get().SetDevice(m_pDevice);
  // m_pDynVB and m_pClearVB are kept across the reset and not asked for again, so the buffers
  // behind them have to be restored in place.
  PCBufferMgr::Get().RestoreDeviceObjects();
  PCEffectMgr::Get().RestoreDeviceObjects();
  SetDefaultState();
  SetGamma(m_fGamma);
  TellInputDisplaySize(m_PresentParams.backBufferWidth, m_PresentParams.backBufferHeight);
  VIDEO_OnDeviceReset();
  LOG_Printf("\nDevice reset succeeded\n\n");
}

bool PCRender::CheckDeviceLost() {
  if (!m_pDevice) return false;
  // A device that is lost but cannot be reset yet gives another code and returns false, so the
  // check has to be repeated until the reset becomes possible.
  if (m_pDevice->TestCooperativeLevel() != gpu::kDeviceNotReset) return false;
  ResetDevice();
  if (m_pDevice) m_pDevice->BeginScene();
  return true;
}

gpu::Result PCRender::ApplyDisplaySettings() {
  if (!m_pDevice) return gpu::kOk;
  const GameSettingsMgr& settings = GSM_Get();
  gpu::PresentParams& pp = m_PresentParams;
  const bool noVSync = settings.GetVideoOption(9);
  // Windowed mode uses the default interval, which matches neither case, so changing option 9 in a
  // window causes no reset.
  const bool vsyncDiffers = (pp.presentationInterval == gpu::kPresentIntervalOne && noVSync) ||
                            (pp.presentationInterval == gpu::kPresentIntervalImmediate && !noVSync);
  const bool full = settings.IsFullScreen();
  const u32 depth = settings.GetColorDepth();
  const u32 w = static_cast<u32>(settings.GetWidth()), h = static_cast<u32>(settings.GetHeight());
  // A reset rebuilds the device resources, so it is skipped when mode, depth, size and sync all
  // stay the same.
  if (full == (m_bFullScreen != 0) && depth == m_ColorDepth && w == pp.backBufferWidth && h == pp.backBufferHeight &&
      !vsyncDiffers)
    return gpu::kOk;
  pp.backBufferWidth = w;
  pp.backBufferHeight = h;
  pp.windowed = !full;
  m_bFullScreen = full ? 1 : 0;
  // The window changes before the reset, so the device meets it in its new mode and size.
  plat::SetWindowMode(m_hFocusWindow, full, static_cast<i32>(w), static_cast<i32>(h));
  pp.fullScreenRefreshRate = 0;
  if (full)
    pp.presentationInterval = noVSync ? gpu::kPresentIntervalImmediate : gpu::kPresentIntervalOne;
  else
    pp.presentationInterval = gpu::kPresentIntervalDefault;
  m_ColorDepth = depth;
  // Only a depth of exactly 16 selects the 16-bit format; other values get 32 bits.
  pp.backBufferFormat = depth == 16 ? gpu::kFmtR5G6B5 : gpu::kFmtA8R8G8B8;
  ResetDevice();
  if (!m_pDevice) return kEFail;
  m_Viewport = {0, 0, w, h, 0.0f, 1.0f};
  m_pDevice->SetViewport(m_Viewport);
  return m_pDevice->BeginScene();
}
