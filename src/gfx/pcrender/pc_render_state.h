// The two state caches between the drawing code and the device: the draw
// mode of a material layer with the display's drawing flags
// (PCDrawModeState), and the vertex-program selection word with the block
// of vertex-program constants (PCRenderState). Setters only mark what
// changed; Apply and Commit send the changed groups right before a draw.
#pragma once
#include "base/math/math.h"
#include "gfx/pcrender/pc_matrix.h"
#include "platform/gpu/device.h"
#include "platform/types.h"

struct GRO_tdst_MaterialLayer;

// The engine matrix as a plain 4 x 4 (its scale folded into the axes).
PCMatrix PCMatrix_FromEngine(const MATH_tdst_Matrix* m);
// The display data's current matrix (top of its matrix stack), identity
// when there is none.
PCMatrix PCRender_CurrentMatrix();

// Draw-mode word bits and dirty groups.
constexpr u32 PCDMS_Dirty_Sampler = 0x1;
constexpr u32 PCDMS_Dirty_ColorWrite = 0x2;
constexpr u32 PCDMS_Dirty_AlphaTest = 0x4;
constexpr u32 PCDMS_Dirty_DepthWrite = 0x10;
constexpr u32 PCDMS_Dirty_Blend = 0x20;
constexpr u32 PCDMS_Dirty_Fog = 0x200;
constexpr u32 PCDMS_Dirty_Stage0 = 0x400;
constexpr u32 PCDMS_Dirty_DepthBias = 0x800;

class PCDrawModeState {
 public:
  static PCDrawModeState& Get();
  PCDrawModeState() = default;

  void SetDevice(gpu::Device* device) { m_pDevice = device; }
  void SetDrawMode(u32 drawMode, u32 alphaRef, i32 texture);
  // A texture bound in place of the slot until the next SetDrawMode.
  void SetOverrideTexture(gpu::Texture* texture);
  // Every cached state is sent again by the next Apply.
  void Invalidate();
  void SetFogOn(bool on);
  void SetDepthBias(float slope, float bias);
  void Apply(u32 drawingFlags);
  // Two-layer drawing: the layer after `layer` goes to texture stage 1.
  void SetEnvironmentLayer(GRO_tdst_MaterialLayer* layer);
  // Draw mode, alpha reference and texture of another state.
  void CopyModeFrom(const PCDrawModeState& other);

  u32 m_AppliedFlags = 0xFFFFFFFFu;
  u32 m_TextureFactor = 0;  // ARGB
  u32 m_AlphaRef = 0;
  i32 m_Texture = 0;
  gpu::Texture* m_pOverrideTexture = nullptr;
  u32 m_DrawMode = 0;
  u32 m_ForcedAlpha = 0;
  gpu::Device* m_pDevice = nullptr;
  u32 m_Dirty = 0xFFFFFFFFu;
  u32 m_Enabled = 1;
  u32 m_FogOn = 0;
  u32 m_BlendAllowsFog = 1;  // blend mode 0 allows fog
  float m_SlopeScaleDepthBias = 0.0f;
  float m_DepthBias = 0.0f;

 private:
  void SendBlend();
};

// Ends the two-layer drawing of SetEnvironmentLayer.
void Xbox_EndEnvironmentLayer();

// Mode-word bits (they choose the vertex program).
constexpr u32 PCRS_TexMatrix2D = 1u << 0;
constexpr u32 PCRS_Lighting = 1u << 1;
constexpr u32 PCRS_LightKindMask = 0xFFFu << 2;
constexpr u32 PCRS_Skinning = 1u << 14;
constexpr u32 PCRS_CpuVertices = 1u << 15;
constexpr u32 PCRS_SecondStream = 1u << 16;
constexpr u32 PCRS_Color = 1u << 17;
constexpr u32 PCRS_Transform = 1u << 18;
constexpr u32 PCRS_Normal = 1u << 19;
constexpr u32 PCRS_TexSetShift = 20;
constexpr u32 PCRS_TexSetMask = 7u << 20;
constexpr u32 PCRS_Offscreen = 1u << 23;
constexpr u32 PCRS_TexGen0 = 1u << 24;
constexpr u32 PCRS_TexGen1 = 1u << 25;
constexpr u32 PCRS_Occlusion = 1u << 26;
constexpr u32 PCRS_PointSprites = 1u << 27;
constexpr u32 PCRS_TexTransform = 1u << 28;

// Dirty groups of PCRenderState.
constexpr u32 PCRS_Dirty_Mode = 0x1;
constexpr u32 PCRS_Dirty_Bones = 0x2;
constexpr u32 PCRS_Dirty_TexMatrix = 0x4;
constexpr u32 PCRS_Dirty_Matrices = 0x10;
constexpr u32 PCRS_Dirty_Projection = 0x20;
constexpr u32 PCRS_Dirty_Lights = 0x40;
constexpr u32 PCRS_Dirty_Fog = 0x80;
constexpr u32 PCRS_Dirty_EnvAxes = 0x100;
constexpr u32 PCRS_Dirty_C19 = 0x200;

constexpr u32 PCRS_ConstantCount = 192;
constexpr u32 PCRS_FirstBone = 42;
constexpr u32 PCRS_MaxBones = (PCRS_ConstantCount - PCRS_FirstBone) / 3;

struct LIGHT_tdst_Light;

class PCRenderState {
 public:
  static PCRenderState& Get();
  PCRenderState();
  PCRenderState(const PCRenderState&) = delete;
  // The colour-diffusion replay: mode words, bones, fog and constants of
  // another state, everything marked to be sent again.
  PCRenderState& operator=(const PCRenderState& other);

  void SetDevice(gpu::Device* device);
  void SetWorldMatrix(const PCMatrix& modelView);
  void SetProjection(const PCMatrix& projection);
  void ResetMode();
  void SetLighting(bool on);
  void SetLightKind(u32 slot, u32 kind);
  // Light slot 0..3 from the current light's object-space matrix and colour
  // (LIGHT_gst_LightMatrix, LIGHT_gul_CurrentColor), only while lighting is on.
  void SetHardwareLight(const LIGHT_tdst_Light* light, u32 kind, u32 slot);
  void SetBoneCount(u32 count);
  void SetBoneMatrix(u32 index, const MATH_tdst_Matrix* matrix);
  // Six floats a..f, or null.
  void SetTextureMatrix2D(const float* m);
  void SetTextureTransform(const PCMatrix* m);
  void SetFog(bool on, float start, float end, float density);
  void SetEnvMapAxes(const PCMatrix& current);
  void SetEnvMapConstant(const float values[4], const PCMatrix& current);
  void SetTexGen(u32 stage, bool on);
  void SetOcclusionMode(bool on);
  void SetPointSprites(bool on);
  void SetC19(float z);
  void SetOffscreenPass(bool on);
  // One mode bit (or field) set by the stream and drawing code.
  void SetModeBits(u32 mask, u32 value);
  void Commit();

  float* Register(u32 n) { return m_pConstants + 4 * n; }

  u32 m_LightCount = 0;
  u32 m_Dirty = 0xFFFFFFFFu;
  gpu::Device* m_pDevice = nullptr;
  u32 m_Mode = 1;
  u32 m_Mode2 = 0;
  u32 m_AppliedMode = 0;
  u32 m_AppliedMode2 = 0;
  u32 m_BoneCount = 0;
  PCMatrix m_ModelView;
  PCMatrix m_Projection;
  float m_Constants[PCRS_ConstantCount * 4] = {};
  float* m_pConstants = m_Constants;
  u32 m_Fog = 0;
  float m_MaxPointSize = 0.0f;

 private:
  void UpdateCombined();
  void Send(u32 first, u32 count);
};
