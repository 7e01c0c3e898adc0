// The renderer's device-holding single objects that a device reset walks,
// as far as the device lifecycle calls them.
#pragma once
#include "platform/gpu/device.h"
#include "platform/types.h"

struct GDI_tdst_DisplayData;

// Vertex declarations of the drawing layouts.
class PCStream {
 public:
  static PCStream& Get();
  void Init(gpu::Device* device);
  void Release();
  u32 Select(u32 layout, void* buffer, void* second);
};

// Full-screen effects.
class PCEffectMgr {
 public:
  static PCEffectMgr& Get();
  void ReleaseDeviceObjects();
  void RestoreDeviceObjects();
};

// The off-screen object pass's target.
class PCOffscreenTarget {
 public:
  static PCOffscreenTarget& Get();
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

// The draw-mode state cache.
class PCDrawModeState {
 public:
  static PCDrawModeState& Get();
  void SetDrawMode(u32 drawMode, u32 alphaRef, i32 texture);
  void Apply(u32 drawingFlags);
  void Invalidate();
};
