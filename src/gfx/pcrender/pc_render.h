// The PC renderer.
#pragma once
#include "base/math/math.h"
#include "gfx/pcrender/pc_graphics.h"
#include "gfx/pcrender/pc_render_state.h"
#include "platform/gpu/device.h"
#include "platform/types.h"

namespace plat {
struct Window;
}
struct GDI_tdst_DisplayData;
struct CAM_tdst_Camera;
struct TEX_tdst_Texture;
struct TEX_tdst_FileInfo;
struct TEX_tdst_Palette;

class PCDynVertexBuffer;

// The device of the game: creation from the display settings, the device
// log, the default state, targets, clears, gamma, screenshots and resets.
class PCRender {
 public:
  PCRender();
  // 0, or E_FAIL when no device could be made or the device check failed.
  gpu::Result Create(plat::Window* window, GDI_tdst_DisplayData* dd);
  // Ends the scene and releases the surfaces, the device and the provider.
  void Release();
  void ResetDevice();
  // True when it reset the device.
  bool CheckDeviceLost();
  gpu::Result ApplyDisplaySettings();
  void RestoreRenderTarget();
  // viewport null: the stored one again.
  void SetViewport(const gpu::Viewport* viewport, bool store);
  // flags: 1 colour, 2 depth and stencil, 4 alpha.
  void Clear(u32 flags, u32 color, float z, float stencil);
  void SetGamma(float gamma);
  // Draws `count` primitives from the pending vertices of the dynamic
  // element buffer.
  void DrawDynamic(u32 primitive, u32 count);
  // Saves the front buffer as the next numbered screenshot bitmap.
  void SaveBackBufferToFile();
  gpu::Device* GetDevice() const { return m_pDevice; }

  gpu::Caps m_Caps;
  gpu::System* m_pD3D = nullptr;
  gpu::Device* m_pDevice = nullptr;
  gpu::Surface* m_pBackBuffer = nullptr;
  gpu::Surface* m_pDepthBuffer = nullptr;
  plat::Window* m_hDeviceWindow = nullptr;
  plat::Window* m_hFocusWindow = nullptr;
  u8 m_bFullScreen = 0;
  gpu::PresentParams m_PresentParams;
  gpu::Viewport m_Viewport = {};
  float m_fGamma = 0.0f;
  u32 m_ColorDepth = 0;
  PCDynVertexBuffer* m_pDynVB = nullptr;
  // The screen quad of Clear, one reference held while the device lives.
  PCDynVertexBuffer* m_pClearVB = nullptr;

 private:
  void LogDevice();
  bool CheckCaps();
  void SetDefaultState();
  void TakeSurfaces();
  void ReleaseSurfaces();
};

// Makes the device provider; tests put a recording one in its place.
extern gpu::System* (*PCRender_gpfnCreateSystem)();

// The renderer's screenshot and back-buffer size, for the input devices.
void Xbox_SaveScreenshot();
u32 Xbox_GetBackBufferWidth();
u32 Xbox_GetBackBufferHeight();

// A renderer vertex buffer held by visuals: one more use, and the release
// of one use (frees it at zero).
void PCVertexBuffer_AddRef(void* buffer);
void PCVertexBuffer_Release(void* buffer);

// The renderer of the main display; null while there is none.
PCRender* PCRender_GetRenderer();

// The hardware lights of the object being drawn: whether the renderer lights
// vertices itself, and the current light (LIGHT_gpst_CurrentLight, colour
// and object-space matrix) given to the next free of its four slots.
bool Xbox_HardwareLightingOn();
void Xbox_AddHardwareLight(u32 kind);
