// The renderer's device-holding single objects that a device reset walks,
// as far as the device lifecycle calls them.
#pragma once
#include "gfx/pcrender/pc_stream.h"
#include "platform/gpu/device.h"
#include "platform/types.h"

struct GDI_tdst_DisplayData;

// Full-screen effects.
class PCEffectMgr {
 public:
  static PCEffectMgr& Get();
  void Init(gpu::Device* device, GDI_tdst_DisplayData* dd);
  void Shutdown();
  void ReleaseDeviceObjects();
  void RestoreDeviceObjects();
  // The effects the settings allow, once per frame after the world.
  void ApplyAll();
  // A flat screen quad from (x0, y0) to (x1, y1) in pixels.
  void DrawQuad(float x0, float y0, float x1, float y1, u32 color);
};

// Draws kept for the colour-diffusion effect.
class PCColorDiffusionList {
 public:
  static PCColorDiffusionList& Get();
  void SetDevice(gpu::Device* device);
  // An element drawn from its index list, or the expanded triangles of one
  // (the list takes the copy and frees it with delete[]).
  void Add(PCIndexList* list, u8* copy, u32 triangles);
};

// The off-screen object pass's target.
class PCOffscreenTarget {
 public:
  static PCOffscreenTarget& Get();
  void Init(gpu::Device* device);
  void Create();
  void Release();
};

// Hardware occlusion queries.
class PCOcclusionMgr {
 public:
  static PCOcclusionMgr& Get();
  void Init(gpu::Device* device);
  void ReleaseDeviceObjects();
};

// Projected shadows.
class ShadowMgr {
 public:
  static ShadowMgr& Get();
  void SetDevice(gpu::Device* device);
  // Draws the shadows registered for the frame; once per view, after the
  // objects.
  void Render();
};
