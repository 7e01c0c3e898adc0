// The draw-mode and render-state caches.
#include "gfx/pcrender/pc_render_state.h"

#include <cstring>

#include "frontend/settings/settings.h"
#include "gfx/gdi/gdi.h"
#include "gfx/mat/mat.h"
#include "gfx/pcrender/pc_texture_mgr.h"
#include "gfx/pcrender/pixel_shader_mgr.h"
#include "gfx/pcrender/vertex_shader_mgr.h"

namespace {

// Keeps two shadow copies of device state, one for texture, blend, test and depth settings and one
// for the vertex program and its constants, and sends what changed. Setters store values and raise
// bits in m_Dirty; PCDrawModeState::Apply and PCRenderState::Commit turn those bits into device
// calls and clear them. SetDrawMode also reaches into PCRenderState to switch generated texture
// coordinates, so a draw needs both Commit and Apply after its last setter. A few setters write to
// the device at once, which makes their order against Commit matter.
u32 Bits(float f) {
  u32 v;
  std::memcpy(&v, &f, 4);
  return v;
}

// Bytes 0 and 2 trade places while alpha and green stay: 0x80112233 becomes 0x80332211.
u32 SwapRedBlue(u32 c) { return (c & 0xFF00FF00u) | (c & 0xFF) << 16 | ((c >> 16) & 0xFF); }

constexpr u32 kDM_Filtered = 0x4;
constexpr u32 kDM_AlphaTest = 0x10;
constexpr u32 kDM_Modifier7 = 0x80;
constexpr u32 kDM_NoDepthWrite = 0x200;
constexpr u32 kDM_FactorAlpha = 0x400;
constexpr u32 kDM_Modifier12 = 0x1000;

constexpr u32 kDF_NoCull = 0x800;
constexpr u32 kDF_CullCcw = 0x2000;
constexpr u32 kDF_Fog = 0x4000;
constexpr u32 kDF_DepthTest = 0x1000000;

u32 BlendMode(u32 mode) { return (mode >> 16) & 0xF; }
u32 ColorSource(u32 mode) { return (mode >> 13) & 7; }

}  // namespace

PCMatrix PCMatrix_FromEngine(const MATH_tdst_Matrix* m) {
  MATH_tdst_Matrix f;
  MATH_FoldScale(&f, m);
  // Axes and translation become rows, and the fourth column stays 0, 0, 0, 1 from the identity.
  // SetBoneMatrix relies on that column when it stores three registers per bone.
  PCMatrix r = PCMatrix_Identity();
  const MATH_tdst_Vector* rows[4] = {&f.I, &f.J, &f.K, &f.T};
  for (int i = 0; i < 4; ++i) {
    r.m[i][0] = rows[i]->x;
    r.m[i][1] = rows[i]->y;
    r.m[i][2] = rows[i]->z;
  }
  return r;
}

PCMatrix PCRender_CurrentMatrix() {
  GDI_tdst_DisplayData* dd = GDI_gpst_CurrentDisplayData;
  // The stack top wins over pst_CurrentMatrix.
  if (dd && dd->st_MatrixStack.pst_Top) return PCMatrix_FromEngine(dd->st_MatrixStack.pst_Top);
  if (dd && dd->pst_CurrentMatrix) return PCMatrix_FromEngine(dd->pst_CurrentMatrix);
  return PCMatrix_Identity();
}

// ---------------------------------------------------------------- draw mode

PCDrawModeState& PCDrawModeState::Get() {
  static PCDrawModeState s;
  return s;
}

// XORs the new word with the stored one and marks the groups whose bits differ. The texture gets
// no dirty bit because Apply binds it on each call that has a device.
void PCDrawModeState::SetDrawMode(u32 mode, u32 alphaRef, i32 texture) {
  const u32 diff = m_DrawMode ^ mode;
  if (diff & 0x7) m_Dirty |= PCDMS_Dirty_Sampler;
  if (diff & 0x68) m_Dirty |= PCDMS_Dirty_ColorWrite;
  if ((diff & 0x90) || alphaRef != m_AlphaRef) {
    m_Dirty |= PCDMS_Dirty_AlphaTest;
    m_AlphaRef = alphaRef;
  }
  if (diff & kDM_NoDepthWrite) m_Dirty |= PCDMS_Dirty_DepthWrite;
  if (diff & (kDM_Modifier7 | kDM_Modifier12 | 0xF0000)) m_Dirty |= PCDMS_Dirty_Blend;
  // m_ForcedAlpha goes into the factor below, so it has to be settled first.
  if (diff & (kDM_FactorAlpha | 0xE000)) {
    m_Dirty |= PCDMS_Dirty_Stage0;
    m_ForcedAlpha = (mode & kDM_FactorAlpha) ? 0xFF000000u : 0;
  }
  const GRO_tdst_VertexWork& w = GRO_gst_VertexWork;
  // Rebuilt on each call, since the constant can change while the mode word does not. Forced alpha
  // is ORed in before the override is XORed: alpha forced to 0xFF with an override of 0x40000000
  // ends as 0xBF.
  const u32 factor = SwapRedBlue((w.ul_ColorConstant | m_ForcedAlpha) ^ w.ul_AlphaOverride);
  if (factor != m_TextureFactor) {
    m_TextureFactor = factor;
    m_Dirty |= PCDMS_Dirty_Stage0;
  }
  if (diff & 0xF0000) {
    const u32 blend = BlendMode(mode);
    // Blend modes 0 to 3 and 7 keep fog; the others, additive mode 4 among them, make Apply switch
    // it off.
    m_BlendAllowsFog = (blend <= 3 || blend == 7) ? 1 : 0;
    m_Dirty |= PCDMS_Dirty_Fog;
  }
  if (diff & 0xF00000) {
    PCRenderState& rs = PCRenderState::Get();
    // Field value 2 asks for generated coordinates on stage 0. The axes come from the matrix
    // current at this moment, so it has to be in place before the call.
    if (((mode >> 20) & 0xF) == 2) {
      rs.SetTexGen(0, true);
      rs.SetEnvMapAxes(PCRender_CurrentMatrix());
    } else {
      rs.SetTexGen(0, false);
    }
  }
  m_Texture = texture;
  // Because the override is dropped here, SetOverrideTexture has to follow SetDrawMode, not
  // precede it.
  m_pOverrideTexture = nullptr;
  m_DrawMode = mode;
}

void PCDrawModeState::SetOverrideTexture(gpu::Texture* texture) {
  m_pOverrideTexture = texture;
  m_Dirty |= PCDMS_Dirty_Sampler;
}

// Depth test and culling have no dirty bit; Apply compares the drawing flags with m_AppliedFlags,
// so that field gets a value ordinary flags do not match.
void PCDrawModeState::Invalidate() {
  m_Dirty = 0xFFFFFFFFu;
  m_AppliedFlags = 0xFFFFFFFFu;
}

// The device gets the switch at once. The dirty bit makes the next Apply work out the full
// condition, which also depends on drawing flags, caps, settings and blend mode.
void PCDrawModeState::SetFogOn(bool on) {
  m_FogOn = on ? 1 : 0;
  if (m_pDevice) m_pDevice->SetRenderState(gpu::kRsFogEnable, m_FogOn);
  m_Dirty |= PCDMS_Dirty_Fog;
}

void PCDrawModeState::SetDepthBias(float slope, float bias) {
  if (!(GSM_Get().GetCaps() & GSM_kCapsZBias)) return;
  if (slope != m_SlopeScaleDepthBias || bias != m_DepthBias) {
    m_SlopeScaleDepthBias = slope;
    m_DepthBias = bias;
    m_Dirty |= PCDMS_Dirty_DepthBias;
  }
}

// Going through SetDrawMode marks the differences against this object's own state. The texture
// factor is worked out again from GRO_gst_VertexWork, not copied, and an override texture set here
// is dropped.
void PCDrawModeState::CopyModeFrom(const PCDrawModeState& other) {
  SetDrawMode(other.m_DrawMode, other.m_AlphaRef, other.m_Texture);
}

// Translates the four-bit blend field into a source and a destination factor, with bits 0x80 and
// 0x1000 choosing variants. The early returns leave the factors on the device untouched.
void PCDrawModeState::SendBlend() {
  gpu::Device* d = m_pDevice;
  const u32 mode = m_DrawMode;
  const bool b7 = (mode & kDM_Modifier7) != 0, b12 = (mode & kDM_Modifier12) != 0;
  u32 src = 0, dst = 0;
  switch (BlendMode(mode)) {
    case 0:
      d->SetRenderState(gpu::kRsAlphaBlendEnable, 0);
      src = gpu::kBlendOne;
      dst = gpu::kBlendZero;
      break;
    case 1:
      if (b12) {
        d->SetRenderState(gpu::kRsAlphaBlendEnable, 0);
        return;
      }
      d->SetRenderState(gpu::kRsAlphaBlendEnable, 1);
      // With source alpha 0.25 the plain form weighs the source by 0.25 and the destination by
      // 0.75; bit 0x80 swaps the two weights.
      src = b7 ? gpu::kBlendInvSrcAlpha : gpu::kBlendSrcAlpha;
      dst = b7 ? gpu::kBlendSrcAlpha : gpu::kBlendInvSrcAlpha;
      break;
    case 2:
      d->SetRenderState(gpu::kRsAlphaBlendEnable, 1);
      src = gpu::kBlendOne;
      dst = b12 ? gpu::kBlendDestAlpha : gpu::kBlendSrcAlpha;
      break;
    case 3:
      d->SetRenderState(gpu::kRsAlphaBlendEnable, 1);
      // A zero source factor drops the drawn colour, so the draw just scales the destination by an
      // alpha: the source's, or with bit 0x1000 the destination's own.
      src = gpu::kBlendZero;
      if (b12)
        dst = b7 ? gpu::kBlendInvDestAlpha : gpu::kBlendDestAlpha;
      else
        dst = b7 ? gpu::kBlendInvSrcAlpha : gpu::kBlendSrcAlpha;
      break;
    case 4:
      d->SetRenderState(gpu::kRsAlphaBlendEnable, 1);
      src = gpu::kBlendOne;
      dst = gpu::kBlendOne;
      break;
    case 5:
    case 15:
      d->SetRenderState(gpu::kRsAlphaBlendEnable, 1);
      // The destination is multiplied by one minus the source colour: black leaves the picture as
      // it is, white turns it black.
      src = gpu::kBlendZero;
      dst = gpu::kBlendInvSrcColor;
      break;
    case 6:
      d->SetRenderState(gpu::kRsAlphaBlendEnable, 1);
      src = b12 ? gpu::kBlendDestAlpha : gpu::kBlendSrcAlpha;
      dst = gpu::kBlendOne;
      break;
    case 7:
      d->SetRenderState(gpu::kRsAlphaBlendEnable, 1);
      src = gpu::kBlendZero;
      dst = b7 ? gpu::kBlendInvSrcColor : gpu::kBlendSrcColor;
      break;
    default:
      // Modes 8 to 14 keep what the previous draw set.
      return;
  }
  d->SetRenderState(gpu::kRsSrcBlend, src);
  d->SetRenderState(gpu::kRsDestBlend, dst);
}

// Texture and stage 0 operations go out on each call; the rest follows m_Dirty and the flag
// comparison. Without a device nothing is cleared, so pending changes wait for one.
void PCDrawModeState::Apply(u32 flags) {
  gpu::Device* d = m_pDevice;
  if (!d) return;
  if (m_pOverrideTexture) {
    d->SetTexture(0, m_pOverrideTexture);
    d->SetTextureStageState(0, gpu::kTssColorOp, gpu::kTopModulate2x);
    d->SetTextureStageState(0, gpu::kTssAlphaOp, gpu::kTopModulate);
  } else {
    PCTextureMgr::Get().BindTexture(0, m_Texture);
    // Slot -1 stands for no texture: the stage passes its second argument through, which the stage
    // 0 group below sets to the diffuse colour or the texture factor.
    if (m_Texture == -1) {
      d->SetTextureStageState(0, gpu::kTssColorOp, gpu::kTopSelectArg2);
      d->SetTextureStageState(0, gpu::kTssAlphaOp, gpu::kTopSelectArg2);
    } else {
      d->SetTextureStageState(0, gpu::kTssColorOp, gpu::kTopModulate2x);
      d->SetTextureStageState(0, gpu::kTssAlphaOp, gpu::kTopModulate);
    }
  }
  // The dirty bits are kept on this path, so the changes go out once m_Enabled is set again.
  if (!m_Enabled) return;
  const u32 mode = m_DrawMode;
  const GameSettingsMgr& settings = GSM_Get();
  if (m_Dirty & PCDMS_Dirty_Sampler) {
    d->SetSamplerState(0, gpu::kSampAddressU, (mode & 1) ? gpu::kAddressWrap : gpu::kAddressClamp);
    d->SetSamplerState(0, gpu::kSampAddressV, (mode & 2) ? gpu::kAddressWrap : gpu::kAddressClamp);
    if (mode & kDM_Filtered) {
      // Level 0 gives point sampling, 1 linear within a mip level, 2 and above linear between
      // levels too. The setting is read while the sampler group is dirty, so a change to it alone
      // shows after Invalidate.
      const u32 level = settings.GetTextureFilter();
      const u32 f = level > 0 ? gpu::kFilterLinear : gpu::kFilterPoint;
      d->SetSamplerState(0, gpu::kSampMagFilter, f);
      d->SetSamplerState(0, gpu::kSampMinFilter, f);
      d->SetSamplerState(0, gpu::kSampMipFilter, level > 1 ? gpu::kFilterLinear : gpu::kFilterPoint);
    } else {
      d->SetSamplerState(0, gpu::kSampMagFilter, gpu::kFilterPoint);
      d->SetSamplerState(0, gpu::kSampMinFilter, gpu::kFilterPoint);
      d->SetSamplerState(0, gpu::kSampMipFilter, gpu::kFilterLinear);
    }
  }
  if (m_Dirty & PCDMS_Dirty_ColorWrite) {
    // The low three bits are the colour channels and 0x8 is alpha: mode 0 gives 0x7, mode 0x20
    // gives 0xF and mode 0x48 gives 0x8.
    const u32 mask = ((mode & 0x40) ? 0 : 0x7u) | ((mode & 0x28) ? 0x8u : 0);
    d->SetRenderState(gpu::kRsColorWriteEnable, mask);
  }
  if (m_Dirty & PCDMS_Dirty_AlphaTest) {
    if (mode & kDM_AlphaTest) {
      d->SetRenderState(gpu::kRsAlphaTestEnable, 1);
      d->SetRenderState(gpu::kRsAlphaFunc, (mode & kDM_Modifier7) ? gpu::kCmpLess : gpu::kCmpGreater);
      d->SetRenderState(gpu::kRsAlphaRef, m_AlphaRef);
    } else {
      // Function and reference can be left out here: turning the test on changes bit 0x10, which
      // marks this group again.
      d->SetRenderState(gpu::kRsAlphaTestEnable, 0);
    }
  }
  if (m_Dirty & PCDMS_Dirty_DepthWrite) d->SetRenderState(gpu::kRsZWriteEnable, (mode & kDM_NoDepthWrite) ? 0 : 1);
  if (m_Dirty & PCDMS_Dirty_Blend) SendBlend();
  // These states come from the display's flags, not the mode word. The block has to stand before
  // the fog block, because a flag change can alter fog and raises its bit here.
  if (flags != m_AppliedFlags) {
    u32 z = 0;
    if (flags & kDF_DepthTest) z = (settings.GetRenderTargetCaps() & GSM_kRtZEnableFix) ? 255 : 1;
    d->SetRenderState(gpu::kRsZEnable, z);
    u32 cull = gpu::kCullNone;
    if (!(flags & kDF_NoCull)) cull = (flags & kDF_CullCcw) ? gpu::kCullCcw : gpu::kCullCw;
    d->SetRenderState(gpu::kRsCullMode, cull);
    m_Dirty |= PCDMS_Dirty_Fog;
    m_AppliedFlags = flags;
  }
  if (m_Dirty & PCDMS_Dirty_Fog) {
    const bool fog = (flags & kDF_Fog) && (settings.GetCaps() & GSM_kCapsPixelFog) && settings.GetVideoOption(8) &&
                     m_FogOn && m_BlendAllowsFog;
    d->SetRenderState(gpu::kRsFogEnable, fog ? 1 : 0);
  }
  if (m_Dirty & PCDMS_Dirty_Stage0) {
    d->SetTextureStageState(0, gpu::kTssAlphaArg2, (mode & kDM_FactorAlpha) ? gpu::kTaTFactor : gpu::kTaDiffuse);
    const u32 source = ColorSource(mode);
    // Colour sources 2 and 4 read the texture factor, the others the diffuse colour; alpha is
    // chosen separately by bit 0x400.
    d->SetTextureStageState(0, gpu::kTssColorArg2, (source == 2 || source == 4) ? gpu::kTaTFactor : gpu::kTaDiffuse);
    d->SetRenderState(gpu::kRsTextureFactor, m_TextureFactor);
  }
  if (m_Dirty & PCDMS_Dirty_DepthBias) {
    // SetRenderState takes an integer, so the float's bit pattern is passed, not a converted
    // value: 1.0f goes as 0x3F800000.
    d->SetRenderState(gpu::kRsSlopeScaleDepthBias, Bits(m_SlopeScaleDepthBias));
    d->SetRenderState(gpu::kRsDepthBias, Bits(m_DepthBias));
  }
  m_Dirty = 0;
}

void PCDrawModeState::SetEnvironmentLayer(GRO_tdst_MaterialLayer* layer) {
  if (!layer) return;
  // An all-ones link ends the list just as null does and must not be followed.
  GRO_tdst_MaterialLayer* next = layer->pst_Next.word() == 0xFFFFFFFFu ? nullptr : layer->pst_Next.get();
  if (next) PCTextureMgr::Get().BindTexture(1, next->w_Texture);
  SetDrawMode(layer->ul_Flags & ~0x20u, layer->ul_Flags2 >> 24, layer->w_Texture);
  PixelShaderMgr::Get().Set(6);
  // Read after SetDrawMode, which refreshes the factor. Bytes unpack from the lowest up:
  // 0x80FF0000 gives 0, 0, 1.0 and about 0.502.
  const u32 f = m_TextureFactor;
  const float c0[4] = {static_cast<float>(f & 0xFF) / 255.0f, static_cast<float>((f >> 8) & 0xFF) / 255.0f,
                       static_cast<float>((f >> 16) & 0xFF) / 255.0f, static_cast<float>(f >> 24) / 255.0f};
  if (m_pDevice) m_pDevice->SetPixelShaderConstantF(0, c0, 1);
  PCRenderState& rs = PCRenderState::Get();
  // SetDrawMode may just have switched stage 0 generation on, so turning it off has to come after
  // that call.
  rs.SetTexGen(0, false);
  rs.SetTexGen(1, true);
  rs.SetEnvMapAxes(PCRender_CurrentMatrix());
}

// Belongs after the draw: the texture leaves stage 1 at once, while the cleared coordinate
// generation waits for the next Commit.
void Xbox_EndEnvironmentLayer() {
  PCRenderState::Get().SetTexGen(1, false);
  if (gpu::Device* d = PCDrawModeState::Get().m_pDevice) d->SetTexture(1, nullptr);
  PixelShaderMgr::Get().Set(0);
}

// ---------------------------------------------------------------- render state

PCRenderState& PCRenderState::Get() {
  static PCRenderState s;
  return s;
}

PCRenderState::PCRenderState() : m_ModelView(PCMatrix_Identity()), m_Projection(PCMatrix_Identity()) {
  const PCMatrix id = PCMatrix_Identity();
  // m_Mode starts at 1, which is PCRS_TexMatrix2D, so registers 12 to 15 must hold a usable matrix
  // before any setter has run.
  std::memcpy(Register(12), id.m, sizeof id.m);
}

// m_pConstants is not copied, as that would leave this object reading the other's block. The
// device, the applied mode words and the two source matrices also stay this object's own, so a
// later SetWorldMatrix combines with the projection held here.
PCRenderState& PCRenderState::operator=(const PCRenderState& other) {
  if (this == &other) return *this;
  const bool same = other.m_Mode == m_AppliedMode && other.m_Mode2 == m_AppliedMode2;
  // Bit 0 is PCRS_Dirty_Mode, left out when the incoming words equal those last applied here.
  m_Dirty = same ? 0xFFFFFFFEu : 0xFFFFFFFFu;
  m_Mode = other.m_Mode;
  m_Mode2 = other.m_Mode2;
  m_BoneCount = other.m_BoneCount;
  m_Fog = other.m_Fog;
  if (other.m_BoneCount) {
    std::memcpy(m_Constants, other.m_pConstants, sizeof m_Constants);
  } else {
    // Without bones, registers 0 to 24 are copied; lights start at 25 and bones at 42. With the
    // bits cleared below, the next Commit sends matrices, projection and fog, plus the mode if it
    // differs.
    std::memcpy(m_Constants, other.m_pConstants, 25 * 4 * sizeof(float));
    m_Dirty &= ~(PCRS_Dirty_Bones | PCRS_Dirty_TexMatrix | PCRS_Dirty_Lights | PCRS_Dirty_EnvAxes | PCRS_Dirty_C19);
  }
  return *this;
}

void PCRenderState::SetDevice(gpu::Device* device) {
  // A new or reset device holds none of the state: all of it is sent again.
  m_pDevice = device;
  m_Dirty = 0xFFFFFFFFu;
  // Stays zero if the caps query fails, which keeps SetPointSprites inactive.
  m_MaxPointSize = 0.0f;
  if (device) {
    gpu::Caps caps;
    if (!gpu::Failed(device->GetDeviceCaps(&caps))) m_MaxPointSize = caps.maxPointSize;
  }
}

void PCRenderState::Send(u32 first, u32 count) {
  if (m_pDevice) m_pDevice->SetVertexShaderConstantF(first, Register(first), count);
}

// Model-view comes before projection because vectors are rows. The transpose puts one matrix
// column in each register, so one four-component dot product yields one output coordinate.
void PCRenderState::UpdateCombined() {
  const PCMatrix mvp = PCMatrix_Transpose(PCMatrix_Multiply(m_ModelView, m_Projection));
  std::memcpy(Register(0), mvp.m, sizeof mvp.m);
}

void PCRenderState::SetWorldMatrix(const PCMatrix& mv) {
  m_ModelView = mv;
  const PCMatrix t = PCMatrix_Transpose(mv);
  std::memcpy(Register(4), t.m, sizeof t.m);
  PCMatrix inv = PCMatrix_Identity();
  float det = 0.0f;
  PCMatrix_Inverse(&inv, &det, mv);
  // Stored untransposed, unlike the others, so under the same register layout it acts as the
  // inverse transpose, the form that carries normals.
  std::memcpy(Register(8), inv.m, sizeof inv.m);
  UpdateCombined();
  m_Dirty |= PCRS_Dirty_Matrices;
}

void PCRenderState::SetProjection(const PCMatrix& p) {
  m_Projection = p;
  const PCMatrix t = PCMatrix_Transpose(p);
  std::memcpy(Register(21), t.m, sizeof t.m);
  UpdateCombined();
  // Both bits are needed: Commit tests the projection bit inside the matrices block.
  m_Dirty |= PCRS_Dirty_Projection | PCRS_Dirty_Matrices;
}

void PCRenderState::ResetMode() {
  // Clears bits 0 to 15, the upper two bits of the texture set field and PCRS_TexTransform, then
  // sets PCRS_Transform and a texture set count of 1. The starting word 1 becomes 0x140000;
  // texture generation and point sprite bits survive.
  m_Mode = (m_Mode & 0xEF9F0000u) | 0x140000u;
  m_BoneCount = 0;
  if (m_Mode != m_AppliedMode) m_Dirty |= PCRS_Dirty_Mode;
}

// Bits of value outside mask are ignored, which lets callers pass ~0u to switch on a whole mask.
void PCRenderState::SetModeBits(u32 mask, u32 value) {
  const u32 mode = (m_Mode & ~mask) | (value & mask);
  if (mode != m_Mode) m_Dirty |= PCRS_Dirty_Mode;
  m_Mode = mode;
}

void PCRenderState::SetLighting(bool on) {
  // A repeated call changes nothing, so the ambient colour is taken up when lighting goes from off
  // to on.
  if (((m_Mode & PCRS_Lighting) != 0) == on) return;
  if (on) {
    m_Mode |= PCRS_Lighting;
    const u32 a = GRO_gst_DrawState.ul_Ambient;
    float* c25 = Register(25);
    c25[0] = static_cast<float>(a & 0xFF) / 255.0f;
    c25[1] = static_cast<float>((a >> 8) & 0xFF) / 255.0f;
    c25[2] = static_cast<float>((a >> 16) & 0xFF) / 255.0f;
    c25[3] = 1.0f;
    m_Dirty |= PCRS_Dirty_Lights;
  } else {
    m_Mode &= ~(PCRS_Lighting | PCRS_LightKindMask);
  }
  m_Dirty |= PCRS_Dirty_Mode;
  m_LightCount = 0;
}

void PCRenderState::SetLightKind(u32 slot, u32 kind) {
  if (slot > 3) return;
  // Three bits per slot from bit 2 up, filling PCRS_LightKindMask: slot 2 shifts by 8, so kind 3
  // there gives 0x300.
  const u32 shift = 2 + 3 * slot;
  m_Mode = (m_Mode & ~(7u << shift)) | (kind & 7) << shift;
}

// The limit is (192 - 42) / 3 = 50 bones, so the last one ends at register 191. A non-zero count
// marks the bones for sending even if it did not change; zero drops the skinning bit.
void PCRenderState::SetBoneCount(u32 n) {
  if (n > PCRS_MaxBones) n = PCRS_MaxBones;
  m_BoneCount = n;
  if (n) m_Dirty |= PCRS_Dirty_Bones;
  SetModeBits(PCRS_Skinning, n ? PCRS_Skinning : 0);
}

void PCRenderState::SetBoneMatrix(u32 index, const MATH_tdst_Matrix* matrix) {
  // The block holds PCRS_MaxBones bones; an index past them is dropped.
  if (index >= PCRS_MaxBones || !matrix) return;
  const PCMatrix t = PCMatrix_Transpose(PCMatrix_FromEngine(matrix));
  // The fourth row is 0, 0, 0, 1 after the transpose, so three registers hold the bone: index 2
  // goes to registers 48 to 50. SetBoneCount raises the bit that makes Commit send them.
  std::memcpy(Register(PCRS_FirstBone + 3 * index), t.m, 3 * sizeof t.m[0]);
}

void PCRenderState::SetTextureMatrix2D(const float* m) {
  if (!m) {
    SetModeBits(PCRS_TexMatrix2D, 0);
    return;
  }
  PCMatrix t = PCMatrix_Identity();
  // The offsets sit in the third row, so they apply to a coordinate whose third component is 1.
  // With a scale of 2 and a u offset of 0.5, register 12 becomes 2, 0, 0.5, 0 after the transpose.
  const float rows[3][4] = {{m[0], m[2], 0, 0}, {m[1], m[3], 0, 0}, {m[4], m[5], 0, 1.0f}};
  std::memcpy(t.m, rows, sizeof rows);
  t = PCMatrix_Transpose(t);
  std::memcpy(Register(12), t.m, sizeof t.m);
  m_Mode |= PCRS_TexMatrix2D;
  m_Dirty |= PCRS_Dirty_TexMatrix | PCRS_Dirty_Mode;
}

void PCRenderState::SetTextureTransform(const PCMatrix* m) {
  if (m) {
    const PCMatrix t = PCMatrix_Transpose(*m);
    // Sent past the stored block, which keeps the matrix of SetTextureMatrix2D. Clearing the bit
    // stops Commit from writing that matrix over this one; passing null raises it again to bring
    // the stored one back.
    if (m_pDevice) m_pDevice->SetVertexShaderConstantF(12, &t.m[0][0], 4);
    m_Dirty &= ~PCRS_Dirty_TexMatrix;
    m_Mode |= PCRS_TexTransform;
  } else {
    m_Mode &= ~PCRS_TexTransform;
    m_Dirty |= PCRS_Dirty_TexMatrix;
  }
  m_Dirty |= PCRS_Dirty_Mode;
}

void PCRenderState::SetFog(bool on, float start, float end, float density) {
  if (on) {
    m_Dirty |= PCRS_Dirty_Fog;
    float* c20 = Register(20);
    c20[0] = start;
    c20[1] = end;
    c20[2] = density;
    // Reciprocal of the fog range: start 10 and end 60 give 0.02. The two must differ.
    c20[3] = 1.0f / (end - start);
  } else {
    m_Dirty &= ~PCRS_Dirty_Fog;
  }
  m_Dirty |= PCRS_Dirty_Mode;
  m_Fog = on ? 1 : 0;
}

// Registers 17 and 18 take the matrix's first two columns times -0.5, with 0.5 to add. A direction
// component of 1 thus maps to 0, 0 to 0.5 and -1 to 1, which fits texture coordinates.
void PCRenderState::SetEnvMapAxes(const PCMatrix& c) {
  float* c17 = Register(17);
  c17[0] = -0.5f * c.m[0][0];
  c17[1] = -0.5f * c.m[1][0];
  c17[2] = -0.5f * c.m[2][0];
  c17[3] = 0.5f;
  float* c18 = Register(18);
  c18[0] = -0.5f * c.m[0][1];
  c18[1] = -0.5f * c.m[1][1];
  c18[2] = -0.5f * c.m[2][1];
  c18[3] = 0.5f;
  m_Dirty |= PCRS_Dirty_EnvAxes;
}

void PCRenderState::SetEnvMapConstant(const float values[4], const PCMatrix& current) {
  SetEnvMapAxes(current);
  // Register 14 lies in the texture matrix range and the value is not stored, so a later Commit of
  // that group replaces it.
  if (m_pDevice) m_pDevice->SetVertexShaderConstantF(14, values, 1);
}

void PCRenderState::SetTexGen(u32 stage, bool on) {
  if (stage > 1) return;
  SetModeBits(stage ? PCRS_TexGen1 : PCRS_TexGen0, on ? ~0u : 0);
}

void PCRenderState::SetNormalTexGen(const MATH_tdst_Matrix* current) {
  SetTexGen(0, true);
  SetEnvMapAxes(current ? PCMatrix_FromEngine(current) : PCRender_CurrentMatrix());
}

void PCRenderState::SetOcclusionMode(bool on) { SetModeBits(PCRS_Occlusion, on ? ~0u : 0); }

void PCRenderState::SetPointSprites(bool on) {
  // With a maximum point size under 1024, both on and off are ignored.
  if (static_cast<u32>(m_MaxPointSize) < 1024) return;
  if (((m_Mode & PCRS_PointSprites) != 0) == on) return;
  m_Mode ^= PCRS_PointSprites;
  m_Dirty |= PCRS_Dirty_Mode;
  if (on) {
    float* c19 = Register(19);
    c19[0] = m_MaxPointSize;
    c19[1] = c19[2] = c19[3] = 0.0f;
    // Sent at once, without a dirty bit. SetC19 writes the same register and replaces the point
    // size.
    Send(19, 1);
  } else {
    m_Dirty |= PCRS_Dirty_C19;
  }
}

void PCRenderState::SetC19(float z) {
  float* c19 = Register(19);
  c19[0] = c19[1] = c19[3] = 0.0f;
  c19[2] = z;
  m_Dirty |= PCRS_Dirty_C19;
}

void PCRenderState::SetOffscreenPass(bool on) {
  m_Mode = on ? (m_Mode | PCRS_Offscreen) : (m_Mode & ~PCRS_Offscreen);
  m_Dirty |= PCRS_Dirty_Mode;
  if (on) {
    // These go over registers 12 and 13 on the device, not into the block, so leaving the pass can
    // restore them by sending 12 to 15 again.
    const float c12[8] = {0.6f, 0.36f, 0.04375f, 0.009375f, 0.5f, 0.0f, 1.0f, 3.0f};
    if (m_pDevice) m_pDevice->SetVertexShaderConstantF(12, c12, 2);
    // Keeps the next Commit from selecting a vertex program unless another setter raises the bit.
    // m_Mode keeps its changes, and leaving the pass marks it again.
    m_Dirty &= ~PCRS_Dirty_Mode;
  } else {
    m_Dirty |= PCRS_Dirty_TexMatrix;
    Commit();
  }
}

void PCRenderState::Commit() {
  const u32 dirty = m_Dirty;
  // Cleared even without a device: SetDevice marks everything again, so no change is lost.
  m_Dirty = 0;
  if (!m_pDevice) return;
  if (dirty & PCRS_Dirty_Mode) {
    VertexShaderMgr::Get().Set(m_Mode, m_Mode2);
    m_AppliedMode = m_Mode;
    m_AppliedMode2 = m_Mode2;
  }
  if (dirty & PCRS_Dirty_TexMatrix) Send(12, 4);
  if (dirty & PCRS_Dirty_Matrices) {
    Send(0, 12);
    if (dirty & PCRS_Dirty_Projection) Send(21, 4);
  }
  if ((dirty & PCRS_Dirty_Bones) && m_BoneCount) Send(PCRS_FirstBone, 3 * m_BoneCount);
  // Registers 25 to 41, from the ambient colour up to the first bone.
  if (dirty & PCRS_Dirty_Lights) Send(25, 17);
  if (dirty & PCRS_Dirty_Fog) Send(20, 1);
  if (dirty & PCRS_Dirty_EnvAxes) Send(17, 2);
  if (dirty & PCRS_Dirty_C19) Send(19, 1);
}
