// Full-screen effects: numbered post-processing passes over the finished
// frame (motion trail, camera blur, colour diffusion, soft focus), worked in
// a 512 x 512 copy of the back buffer, and the list of glowing draws that
// colour diffusion redraws into the back buffer's alpha as its mask.
#pragma once
#include <vector>

#include "gfx/pcrender/pc_render_state.h"
#include "gfx/pcrender/pc_stream.h"
#include "platform/gpu/device.h"
#include "platform/types.h"

struct GDI_tdst_DisplayData;
class PCEffectMgr;
class PCDynVertexBuffer;
class PCIndexBuffer;
class PCIndexList;

class PCEffect {
 public:
  explicit PCEffect(PCEffectMgr* mgr) : m_pMgr(mgr) {}
  virtual ~PCEffect() = default;
  virtual void SetParam(i32 param, float value);
  virtual float GetParam(i32 param);
  virtual void Apply() = 0;
  virtual void CreateDeviceObjects() = 0;
  virtual void ReleaseDeviceObjects() = 0;

  PCEffectMgr* m_pMgr;
};

// A number that accepts and ignores everything.
class PCEffectNull : public PCEffect {
 public:
  using PCEffect::PCEffect;
  void SetParam(i32, float) override {}
  float GetParam(i32) override { return 0.0f; }
  void Apply() override {}
  void CreateDeviceObjects() override {}
  void ReleaseDeviceObjects() override {}
};

// The previous frame blended over the current one.
class PCEffectMotionTrail : public PCEffect {
 public:
  using PCEffect::PCEffect;
  void SetParam(i32 param, float value) override;
  float GetParam(i32 param) override;
  void Apply() override;
  void CreateDeviceObjects() override {}
  void ReleaseDeviceObjects() override {}

  u32 m_bSkipFrame = 1;
  float m_fAlpha = 0.0f;
  u32 m_Color = 0;
};

// A directional blur along the camera's turn since the last frame.
class PCEffectCameraBlur : public PCEffect {
 public:
  using PCEffect::PCEffect;
  void SetParam(i32 param, float value) override;
  float GetParam(i32) override { return 0.0f; }
  void Apply() override;
  void CreateDeviceObjects() override {}
  void ReleaseDeviceObjects() override {}

  MATH_tdst_Vector m_Dir = {0.0f, 1.0f, 0.0f};
};

// Keeps eleven parameters; never drawn.
class PCEffectSlot15 : public PCEffect {
 public:
  explicit PCEffectSlot15(PCEffectMgr* mgr);
  void SetParam(i32 param, float value) override;
  float GetParam(i32 param) override;
  void Apply() override {}
  void CreateDeviceObjects() override {}
  void ReleaseDeviceObjects() override {}

  float m_afValues[11] = {};
  bool m_bFlag8 = false;
  bool m_bFlag10 = false;
};

// A glow from a chain of down-sampled, blurred copies of the frame, masked
// by the frame's alpha.
class PCEffectColorDiffusion : public PCEffect {
 public:
  static constexpr u32 kLevels = 6;
  using PCEffect::PCEffect;
  ~PCEffectColorDiffusion() override;
  void SetParam(i32 param, float value) override;
  float GetParam(i32 param) override;
  void Apply() override;
  void CreateDeviceObjects() override;
  void ReleaseDeviceObjects() override;

  u8 m_bAlphaMask = 1;
  u8 m_Unused0 = 0;
  u8 m_Unused1 = 128;
  u8 m_Levels = 6;
  u8 m_bBlur = 1;
  u8 m_Unused2 = 64;
  u8 m_Intensity = 128;
  float m_fSpread = 0.03125f;
  gpu::Texture* m_apChainA[kLevels] = {};
  gpu::Surface* m_apChainASurf[kLevels] = {};
  gpu::Texture* m_apChainB[kLevels] = {};
  gpu::Surface* m_apChainBSurf[kLevels] = {};
};

// A blurred copy of the frame blended over it.
class PCEffectSoftFocus : public PCEffect {
 public:
  using PCEffect::PCEffect;
  void SetParam(i32, float) override {}
  float GetParam(i32) override { return 0.0f; }
  void Apply() override;
  void CreateDeviceObjects() override {}
  void ReleaseDeviceObjects() override {}
};

// One tap of a filter pass: weight and offset in source texels.
struct PCFilterTap {
  float weight, dx, dy;
};

class PCEffectMgr {
 public:
  static constexpr i32 kEffectCount = 25;

  static PCEffectMgr& Get();
  PCEffectMgr() = default;
  ~PCEffectMgr();
  PCEffectMgr(const PCEffectMgr&) = delete;
  PCEffectMgr& operator=(const PCEffectMgr&) = delete;

  void Init(gpu::Device* pDevice, GDI_tdst_DisplayData* dd);
  void CreateDeviceObjectsShared();
  void ReleaseDeviceObjectsShared();
  void ReleaseDeviceObjects();
  void RestoreDeviceObjects();
  void Shutdown();
  void Enable(i32 number, bool on);
  // The effects the settings allow, in number order, once per frame.
  void ApplyAll();
  // Copies the back buffer into the screen copy and sets the passes'
  // common states (first effect of a frame, or when forced). False when the
  // screen copy or a work texture is missing: the pass is skipped.
  bool BeginEffects(bool force);
  void CopyBackBuffer(gpu::Surface* target);
  // A screen quad from (x0, y0) to (x1, y1) in pixels, colour with red in
  // the low byte, and the corners (ua, va) - (ub, vb) of four texture sets.
  void DrawQuad(float x0, float y0, float x1, float y1, u32 color, float u0a, float v0a, float u0b, float v0b,
                float u1a, float v1a, float u1b, float v1b, float u2a, float v2a, float u2b, float v2b, float u3a,
                float v3a, float u3b, float v3b);
  // A weighted sum of shifted copies of src into the top-left dstW x dstH
  // pixels of dst, four taps a quad.
  void FilterPass(gpu::Texture* dst, u32 dstW, u32 dstH, gpu::Texture* src, u32 srcW, u32 srcH,
                  const PCFilterTap* taps, u32 tapCount, float bias, float uExtent, float vExtent);

  // The effect of a number; null outside 0..24 and for numbers without one.
  PCEffect* Effect(i32 number) const;
  bool IsEnabled(i32 number) const;
  // Render target 0 = level 0 of a texture, without depth buffer.
  void SetTarget(gpu::Surface* surface);
  gpu::Surface* BackBuffer() const;
  float BackBufferWidth() const;
  float BackBufferHeight() const;
  GDI_tdst_DisplayData* DisplayData() const { return m_pDisplayData; }

  u8 m_bInit = 0;
  u32 m_bNeedCopy = 0;
  gpu::Device* m_pDevice = nullptr;
  PCEffect* m_apEffects[kEffectCount] = {};
  u32 m_Enabled = 0;
  gpu::Surface* m_pBackBuffer = nullptr;
  gpu::Texture* m_pScreenTexture = nullptr;
  gpu::Surface* m_pScreenSurface = nullptr;
  gpu::Texture* m_apWorkTextures[2] = {};
  gpu::Surface* m_apWorkSurfaces[2] = {};
  u32 m_Width = 0;
  u32 m_Height = 0;
  PCDynVertexBuffer* m_pQuadVB = nullptr;
  PCIndexBuffer* m_pQuadIB = nullptr;
  GDI_tdst_DisplayData* m_pDisplayData = nullptr;

 private:
  bool HasShared() const;
  void DrawLockedQuad();
};

// The device the effects draw with.
extern gpu::Device* PCEffectMgr_gpDevice;

// One quad vertex of the effects (FVF XYZRHW | DIFFUSE | TEX4).
struct PCEffectVertex {
  float x, y, z, rhw;
  u32 color;  // ARGB
  float uv[4][2];
};
static_assert(sizeof(PCEffectVertex) == 52);
constexpr u32 PCEffect_kQuadFvf = 0x444;

// Draws recorded while bit 3 of the draw mode is set, redrawn into the back
// buffer's alpha before the effects run.
class PCColorDiffusionList {
 public:
  static constexpr u32 kInitialCapacity = 125;

  static PCColorDiffusionList& Get();
  PCColorDiffusionList();
  ~PCColorDiffusionList();
  void SetDevice(gpu::Device* device) { m_pDevice = device; }
  // An element drawn from its index list, or the expanded triangles of one
  // (36-byte vertices; the list owns the copy and frees it with delete[]).
  void Add(PCIndexList* list, u8* vertices, u32 triangles);
  void Flush();

  struct Entry {
    PCRenderState renderState;
    PCDrawModeState drawMode;
    PCStream stream;
    PCIndexList* list = nullptr;
    u8* vertices = nullptr;
    u32 triangles = 0;
  };

  gpu::Device* m_pDevice = nullptr;
  std::vector<Entry*> m_aEntries;
  u32 m_bFlushing = 0;
  u32 m_Count = 0;
  u32 m_Capacity = kInitialCapacity;
};

// The effects by number, for the graphic-effect functions. Numbers outside
// 0..24, and numbers without an effect, are ignored (and read 0).
void PCEffect_SetParam(i32 number, i32 param, float value);
float PCEffect_GetParam(i32 number, i32 param);
void PCEffect_Enable(i32 number, bool on);
void PCEffect_EnableAndSet(i32 number, bool on, i32 param, float value);
i32 PCEffect_IsEnabled(i32 number);
