/*
 * Draws the full-screen effects over the finished frame and replays triangle draws that were put
 * aside for later. ApplyAll runs the enabled effects in slot order; the first one that calls
 * BeginEffects copies the back buffer into a shared 512 by 512 texture, and the others of that
 * frame reuse this copy. Effects draw quads through DrawQuad and FilterPass, mostly into the two
 * shared work textures, and end on the back buffer. Init must come first, and a device reset needs
 * ReleaseDeviceObjects before it and RestoreDeviceObjects after it. PCColorDiffusionList is
 * separate: Add stores a draw with a snapshot of the state, and Flush draws the stored entries and
 * puts the caller's state back.
 */
#include "gfx/pcrender/pc_effect_mgr.h"

#include <bit>
#include <cmath>
#include <cstring>

#include "base/math/math.h"
#include "frontend/settings/settings.h"
#include "gfx/gdi/gdi.h"
#include "gfx/pcrender/d3d_error.h"
#include "gfx/pcrender/pc_buffer_mgr.h"
#include "gfx/pcrender/pc_graphics.h"
#include "gfx/pcrender/pc_index_list.h"
#include "gfx/pcrender/pc_render.h"
#include "gfx/pcrender/pixel_shader_mgr.h"

// Copy of the manager's device for the helpers outside the class. Init sets it before it creates
// any target, and Shutdown clears it, after which the helpers do nothing.
gpu::Device* PCEffectMgr_gpDevice = nullptr;

namespace {

// Exchanges bits 0-7 with bits 16-23 and keeps alpha and green: 0x11223344 becomes 0x11443322.
u32 SwapRedBlue(u32 c) { return (c & 0xFF00FF00u) | (c & 0xFF) << 16 | ((c >> 16) & 0xFF); }

// Pixel-shader slots of the passes.
constexpr i32 kPsModulate2X = 1;
constexpr i32 kPsFourTaps = 2;
constexpr i32 kPsColorTimesDiffuse = 4;
constexpr i32 kPsAlphaFromDiffuse = 5;
constexpr i32 kPsTwoLevels = 9;

// Each tap is a weight and an offset in source texels. These three weights add up to 1, so a pass
// with no bias keeps the brightness.
const PCFilterTap kSoftFocusTaps[3] = {{1.0f / 3.0f, -1, -1}, {1.0f / 3.0f, 1, 0}, {1.0f / 3.0f, 0, 1}};
const PCFilterTap kHorizontalTaps[3] = {{0.333984f, -1, 0}, {0.333984f, 0, 0}, {0.333984f, 1, 0}};
const PCFilterTap kVerticalTaps[3] = {{0.333984f, 0, -1}, {0.333984f, 0, 0}, {0.333984f, 0, 1}};

gpu::Device* Dev() { return PCEffectMgr_gpDevice; }

void Rs(u32 state, u32 value) {
  if (Dev()) Dev()->SetRenderState(state, value);
}

// Stage 0 = texture, stages 1 to 3 none.
void SetSource(gpu::Texture* t) {
  if (!Dev()) return;
  Dev()->SetTexture(0, t);
  for (u32 s = 1; s < 4; ++s) Dev()->SetTexture(s, nullptr);
}

// A quad with every texture set spanning (ua, va) - (ub, vb).
void Quad(PCEffectMgr* m, float x0, float y0, float x1, float y1, u32 color, float ua = 0.0f, float va = 0.0f,
          float ub = 1.0f, float vb = 1.0f) {
  m->DrawQuad(x0, y0, x1, y1, color, ua, va, ub, vb, ua, va, ub, vb, ua, va, ub, vb, ua, va, ub, vb);
}

// Set 0 spanning (ua, va) - (ub, vb), the other sets (0, 0) - (1, 1).
void Quad0(PCEffectMgr* m, float x0, float y0, float x1, float y1, u32 color, float ua, float va, float ub,
           float vb) {
  m->DrawQuad(x0, y0, x1, y1, color, ua, va, ub, vb, 0, 0, 1, 1, 0, 0, 1, 1, 0, 0, 1, 1);
}

// GetSurfaceLevel adds a reference, so whoever receives the surface must release it. Null when the
// texture is null or the call fails.
gpu::Surface* Level0(gpu::Texture* t) {
  gpu::Surface* s = nullptr;
  if (t && gpu::Failed(t->GetSurfaceLevel(0, &s))) s = nullptr;
  return s;
}

// A one-level render-target texture with the back buffer's format, and its
// level 0; both null when it cannot be made.
void MakeTarget(const char* method, u32 w, u32 h, gpu::Texture** tex, gpu::Surface** surf) {
  *tex = nullptr;
  *surf = nullptr;
  // The outputs are overwritten without a release, so targets from an earlier call must be freed
  // before this runs again.
  gpu::Device* d = Dev();
  PCRender* r = PCRender_GetRenderer();
  if (!d) return;
  const u32 format = r ? r->m_PresentParams.backBufferFormat : gpu::kFmtA8R8G8B8;
  const gpu::Result hr = d->CreateTexture(w, h, 1, gpu::kUsageRenderTarget, format, gpu::kPoolDefault, tex);
  if (gpu::Failed(hr)) {
    D3DError(method, "IDirect3DDevice9::CreateTexture", hr);
    *tex = nullptr;
    return;
  }
  *surf = Level0(*tex);
  // A texture without its surface is of no use as a target, so both are given up. Callers can then
  // test the texture alone.
  if (!*surf) {
    (*tex)->Release();
    *tex = nullptr;
  }
}

// Both pointers end up null, so a second call on the same pair releases nothing.
void Free(gpu::Texture** tex, gpu::Surface** surf) {
  if (*surf) (*surf)->Release();
  if (*tex) (*tex)->Release();
  *surf = nullptr;
  *tex = nullptr;
}

}  // namespace

// ---------------------------------------------------------------- effects

void PCEffect::SetParam(i32, float) {}
float PCEffect::GetParam(i32) { return 0.0f; }

void PCEffectMotionTrail::SetParam(i32 param, float value) {
  if (param != 0) return;
  m_fAlpha = value;
  // Only the alpha byte is filled: 0.5 gives 127 and so 0x7F000000. The value should stay within 0
  // to 1, since the cast to a byte wraps larger ones.
  m_Color = static_cast<u32>(static_cast<u8>(static_cast<i32>(value * 255.0f))) << 24;
}

float PCEffectMotionTrail::GetParam(i32 param) { return param == 0 ? m_fAlpha : 0.0f; }

// Blends the previous frame, which ApplyAll left in work texture 1, over the new one. It has to
// run before the camera blur and the soft focus, which use the same texture as scratch space; its
// lower slot number sees to that.
void PCEffectMotionTrail::Apply() {
  // Set by Enable when the trail is switched on: work texture 1 does not hold the previous frame
  // yet, so one frame goes by undrawn while ApplyAll captures it.
  if (m_bSkipFrame) {
    m_bSkipFrame = 0;
    return;
  }
  PCEffectMgr* m = m_pMgr;
  if (!m->BeginEffects(false)) return;
  PixelShaderMgr::Get().Set(kPsAlphaFromDiffuse);
  m->SetTarget(m->BackBuffer());
  SetSource(m->m_apWorkTextures[1]);
  Rs(gpu::kRsAlphaBlendEnable, 1);
  Rs(gpu::kRsSrcBlend, gpu::kBlendSrcAlpha);
  Rs(gpu::kRsDestBlend, gpu::kBlendInvSrcAlpha);
  // 7 writes red, green and blue and leaves the alpha of the back buffer as it is. The mask is
  // opened to 15 again afterwards, because BeginEffects returns early for later effects of the
  // frame and would not set it.
  Rs(gpu::kRsColorWriteEnable, 7);
  Quad(m, 0, 0, m->BackBufferWidth(), m->BackBufferHeight(), m_Color);
  Rs(gpu::kRsColorWriteEnable, 15);
}

// Parameter 1 is a trigger whose value is ignored: it records the current view direction, so that
// the next Apply measures movement from here and not from an old direction.
void PCEffectCameraBlur::SetParam(i32 param, float) {
  if (param != 1) return;
  const GDI_tdst_DisplayData* dd = m_pMgr->DisplayData();
  if (!dd) return;
  const MATH_tdst_Matrix& v = dd->st_Camera.st_InverseMatrix;
  m_Dir = {v.I.z, v.J.z, v.K.z};
}

void PCEffectCameraBlur::Apply() {
  PCEffectMgr* m = m_pMgr;
  const GDI_tdst_DisplayData* dd = m->DisplayData();
  if (dd && dd->f_Letterbox > 0.0f) return;
  if (!m->BeginEffects(false)) return;
  // The stored direction of the last frame is taken into the current camera's space, and its
  // projected offset from the centre is how far the view has turned. Without display data it stays
  // straight ahead, which gives offset 0 and no blur.
  MATH_tdst_Vector v = {0.0f, 0.0f, 1.0f};
  if (dd) MATH_TransformVector(&v, &dd->st_Camera.st_InverseMatrix, &m_Dir);
  const float px = v.x / v.z, py = v.y / v.z;
  const float dx = 512.0f * px * 0.2f, dy = 512.0f * py * 0.25f;
  // Passes: the significant bits of the larger half offset, at most 6. A
  // direction that projects to no finite offset gives no pass.
  const float half = std::fmax(std::fabs(dx) / 2.0f, std::fabs(dy) / 2.0f);
  u32 n = 0;
  float du = dx / (2.0f * 512.0f), dv = dy / (2.0f * 512.0f);
  // A v.z of 0 makes the offsets infinite or NaN. fmax drops a NaN when its other argument is a
  // number, so du and dv are tested as well as half. Example: px = 0.5 and py = 0 give dx = 51.2,
  // half = 25.6 and bit_width(25) = 5 passes, starting at du = 0.05.
  if (!std::isfinite(half) || !std::isfinite(du) || !std::isfinite(dv))
    du = dv = 0.0f;
  else if (half >= 32.0f)
    n = 6;
  else if (half >= 1.0f)
    n = static_cast<u32>(std::bit_width(static_cast<u32>(half)));

  Rs(gpu::kRsSrcBlend, gpu::kBlendOne);
  Rs(gpu::kRsDestBlend, gpu::kBlendOne);
  gpu::Device* d = Dev();
  if (d) d->SetDepthStencilSurface(nullptr);
  PixelShaderMgr::Get().Set(kPsColorTimesDiffuse);
  gpu::Texture* last = m->m_pScreenTexture;
  // Each pass adds two half-bright copies of its source, shifted by plus and minus the offset, and
  // then halves the offset. The copies double each time, so 5 passes spread 32 of them along the
  // direction of movement.
  for (u32 i = 0; i < n; ++i) {
    // Pass 0 reads the screen copy and writes work texture 0; after that odd passes go from 0 to 1
    // and even ones from 1 to 0, so a pass never reads the texture it draws into.
    gpu::Texture* src = i == 0 ? m->m_pScreenTexture : (i & 1) ? m->m_apWorkTextures[0] : m->m_apWorkTextures[1];
    const u32 dst = i == 0 ? 0 : (i & 1) ? 1 : 0;
    m->SetTarget(m->m_apWorkSurfaces[dst]);
    SetSource(src);
    // The first copy overwrites what the target held, and the second is added to it.
    Rs(gpu::kRsAlphaBlendEnable, 0);
    Quad0(m, 0, 0, 512, 512, 0x80808080u, -du, -dv, 1.0f - du, 1.0f - dv);
    Rs(gpu::kRsAlphaBlendEnable, 1);
    Quad0(m, 0, 0, 512, 512, 0x80808080u, du, dv, 1.0f + du, 1.0f + dv);
    du *= 0.5f;
    dv *= 0.5f;
    last = m->m_apWorkTextures[dst];
  }
  // With no passes this is still the untouched screen copy, so the frame is drawn back without
  // blur.
  SetSource(last);
  Rs(gpu::kRsAlphaBlendEnable, 0);
  m->SetTarget(m->BackBuffer());
  Quad0(m, 0, 0, m->BackBufferWidth(), m->BackBufferHeight(), 0xFFFFFFFFu, 0, 0, 1, 1);
  // The direction of this frame becomes the reference for the next one.
  if (dd) {
    const MATH_tdst_Matrix& vm = dd->st_Camera.st_InverseMatrix;
    m_Dir = {vm.I.z, vm.J.z, vm.K.z};
  }
}

PCEffectSlot15::PCEffectSlot15(PCEffectMgr* mgr) : PCEffect(mgr) {
  m_afValues[0] = 20.0f;
  m_afValues[5] = 0.5f;
  m_afValues[6] = 0.5f;
  m_afValues[7] = 1.0f;
}

// 8 and 10 are switches with fields of their own. The test for 8 has to come before the range
// test, which would otherwise store it in the array.
void PCEffectSlot15::SetParam(i32 param, float value) {
  if (param == 8)
    m_bFlag8 = value > 0.5f;
  else if (param == 10)
    m_bFlag10 = value > 0.5f;
  else if (param >= 0 && param <= 9)
    m_afValues[param] = value;
}

float PCEffectSlot15::GetParam(i32 param) {
  if (param == 8) return m_bFlag8 ? 1.0f : 0.0f;
  if (param == 10) return m_bFlag10 ? 1.0f : 0.0f;
  if (param >= 0 && param <= 9) return m_afValues[param];
  return 0.0f;
}

PCEffectColorDiffusion::~PCEffectColorDiffusion() { ReleaseDeviceObjects(); }

// Parameters arrive as floats: switches are on from 0.5 upwards, the two byte values are
// truncated, and unlisted numbers are ignored.
void PCEffectColorDiffusion::SetParam(i32 param, float value) {
  switch (param) {
    case 0:
      m_bAlphaMask = value >= 0.5f;
      break;
    case 4:
      m_Levels = static_cast<u8>(MATH_TruncToInt(value));
      break;
    case 5:
      m_Intensity = static_cast<u8>(MATH_TruncToInt(value));
      break;
    case 6:
      m_bBlur = value >= 0.5f;
      break;
    case 8:
      m_fSpread = value / 128.0f / 0.95f;
      break;
    default:
      break;
  }
}

float PCEffectColorDiffusion::GetParam(i32 param) {
  switch (param) {
    case 0:
      return m_bAlphaMask;
    case 4:
      return m_Levels;
    case 5:
      return m_Intensity;
    case 6:
      return m_bBlur;
    case 7:
      return m_fSpread * 128.0f * 0.95f;
    default:
      return 0.0f;
  }
}

// Two chains of square targets, each level half the size of the one before: 256, 128, 64 and so on
// down to 8 at level 5, the smallest that the final draw in Apply reads.
void PCEffectColorDiffusion::CreateDeviceObjects() {
  for (u32 k = 0; k < kLevels; ++k) {
    const u32 size = 256u >> k;
    MakeTarget("PCEffectColorDiffusion::CreateDeviceObjects", size, size, &m_apChainA[k], &m_apChainASurf[k]);
    MakeTarget("PCEffectColorDiffusion::CreateDeviceObjects", size, size, &m_apChainB[k], &m_apChainBSurf[k]);
  }
}

void PCEffectColorDiffusion::ReleaseDeviceObjects() {
  for (u32 k = 0; k < kLevels; ++k) {
    Free(&m_apChainA[k], &m_apChainASurf[k]);
    Free(&m_apChainB[k], &m_apChainBSurf[k]);
  }
}

void PCEffectColorDiffusion::Apply() {
  // One target that could not be made turns the whole effect off, since the chain and the final
  // draw use the levels without further checks.
  for (u32 k = 0; k < kLevels; ++k)
    if (!m_apChainA[k] || !m_apChainB[k]) return;
  PCEffectMgr* m = m_pMgr;
  if (!m->BeginEffects(false)) return;
  m->SetTarget(m_apChainASurf[0]);
  SetSource(m->m_pScreenTexture);
  // With the mask, source alpha times colour plus zero times the target still overwrites the
  // level, but texels of low alpha come out dark and so add little to the glow.
  if (m_bAlphaMask) {
    Rs(gpu::kRsAlphaBlendEnable, 1);
    Rs(gpu::kRsSrcBlend, gpu::kBlendSrcAlpha);
    Rs(gpu::kRsDestBlend, gpu::kBlendZero);
  } else {
    Rs(gpu::kRsAlphaBlendEnable, 0);
  }
  PixelShaderMgr::Get().Set(kPsModulate2X);
  Quad(m, 0, 0, 256, 256, 0xFF808080u);
  for (u32 k = 1; k < kLevels; ++k) {
    const u32 size = 256u >> k;
    const float s = static_cast<float>(size);
    // FilterPass leaves blending on, another target bound and shader 0 set, so all of these are
    // set again for each level.
    Rs(gpu::kRsAlphaBlendEnable, 0);
    SetSource(m_apChainA[k - 1]);
    m->SetTarget(m_apChainASurf[k]);
    PixelShaderMgr::Get().Set(kPsModulate2X);
    Quad(m, 0, 0, s, s, 0xFF808080u);
    // The horizontal pass goes from A to B and the vertical one back to A. The result must end in
    // A, because the next level and the final draw read only that chain. m_fSpread is added to the
    // weight of each tap, so a positive spread also brightens.
    if (m_bBlur) {
      m->FilterPass(m_apChainB[k], size, size, m_apChainA[k], size, size, kHorizontalTaps, 3, m_fSpread, 1, 1);
      m->FilterPass(m_apChainA[k], size, size, m_apChainB[k], size, size, kVerticalTaps, 3, m_fSpread, 1, 1);
    }
  }
  m->SetTarget(m->BackBuffer());
  const float c = static_cast<float>(m_Intensity) / 255.0f;
  const float c0[4] = {c, c, c, c};
  // This has to follow the blur, as FilterPass overwrites constants 0 to 3. An intensity of 51
  // gives 0.2 in all four components.
  if (Dev()) Dev()->SetPixelShaderConstantF(0, c0, 1);
  PixelShaderMgr::Get().Set(kPsTwoLevels);
  Rs(gpu::kRsAlphaBlendEnable, 1);
  Rs(gpu::kRsSrcBlend, gpu::kBlendOne);
  Rs(gpu::kRsDestBlend, gpu::kBlendOne);
  // Three additive draws cover six levels, two textures at a time: 5 and 4, then 3 and 2, then 1
  // and 0.
  for (u32 pair = 0; pair < 3; ++pair) {
    const u32 a = 5 - 2 * pair;
    if (Dev()) {
      Dev()->SetTexture(0, m_apChainA[a]);
      Dev()->SetTexture(1, m_apChainA[a - 1]);
    }
    Quad(m, 0, 0, m->BackBufferWidth(), m->BackBufferHeight(), 0xFF808080u);
  }
  PixelShaderMgr::Get().Set(0);
}

// Shrinks the frame to 256 and then 128 texels, filters it back up to 256 and lays the soft
// picture over the sharp one. The smaller pictures occupy the top left corner of the 512 work
// textures, hence the extents of 0.5 and 0.25.
void PCEffectSoftFocus::Apply() {
  PCEffectMgr* m = m_pMgr;
  if (!m->BeginEffects(false)) return;
  const u32 w = 512, h = 512;
  const float fw = static_cast<float>(w), fh = static_cast<float>(h);
  m->SetTarget(m->m_apWorkSurfaces[0]);
  SetSource(m->m_pScreenTexture);
  Rs(gpu::kRsAlphaBlendEnable, 0);
  PixelShaderMgr::Get().Set(kPsModulate2X);
  Quad(m, 0, 0, fw, fh, 0x80808080u);
  m->SetTarget(m->m_apWorkSurfaces[1]);
  SetSource(m->m_apWorkTextures[0]);
  Quad(m, 0, 0, fw / 2, fh / 2, 0x80808080u);
  m->FilterPass(m->m_apWorkTextures[0], w / 4, h / 4, m->m_apWorkTextures[1], w / 2, h / 2, kSoftFocusTaps, 3, 0.0f,
                0.5f, 0.5f);
  m->FilterPass(m->m_apWorkTextures[1], w / 2, h / 2, m->m_apWorkTextures[0], w / 4, h / 4, kSoftFocusTaps, 3, 0.0f,
                0.25f, 0.25f);
  m->SetTarget(m->BackBuffer());
  SetSource(m->m_apWorkTextures[1]);
  Rs(gpu::kRsAlphaBlendEnable, 1);
  Rs(gpu::kRsSrcBlend, gpu::kBlendSrcAlpha);
  Rs(gpu::kRsDestBlend, gpu::kBlendInvSrcAlpha);
  PixelShaderMgr::Get().Set(kPsColorTimesDiffuse);
  // Only the top left 256 by 256 texels hold the result, so the coordinates stop at 0.5. Alpha
  // 0x68 is 104 of 255: about 41 percent soft picture over 59 percent sharp one.
  Quad0(m, 0, 0, m->BackBufferWidth(), m->BackBufferHeight(), 0x68FFFFFFu, 0, 0, 0.5f, 0.5f);
}

// ---------------------------------------------------------------- manager

PCEffectMgr& PCEffectMgr::Get() {
  static PCEffectMgr s;
  return s;
}

PCEffectMgr::~PCEffectMgr() { Shutdown(); }

// Does nothing while already initialised. The buffer manager must have its device by now: without
// it the quad buffers stay null, HasShared fails and the effects do not draw. Slots not filled
// below stay empty, so users of the table test for null.
void PCEffectMgr::Init(gpu::Device* pDevice, GDI_tdst_DisplayData* dd) {
  if (m_bInit) return;
  m_pDevice = pDevice;
  PCEffectMgr_gpDevice = pDevice;
  m_pDisplayData = dd;
  m_Width = m_Height = 512;
  CreateDeviceObjectsShared();
  for (PCEffect*& e : m_apEffects) {
    delete e;
    e = nullptr;
  }
  PCEffect** t = m_apEffects;
  t[0] = new PCEffectNull(this);
  t[1] = new PCEffectMotionTrail(this);
  t[2] = new PCEffectNull(this);
  t[4] = new PCEffectCameraBlur(this);
  for (i32 i = 5; i <= 10; ++i) t[i] = new PCEffectNull(this);
  t[12] = new PCEffectNull(this);
  t[15] = new PCEffectSlot15(this);
  t[17] = new PCEffectNull(this);
  t[18] = new PCEffectNull(this);
  t[21] = new PCEffectColorDiffusion(this);
  t[22] = new PCEffectSoftFocus(this);
  t[23] = new PCEffectNull(this);
  t[24] = new PCEffectNull(this);
  // The effects' own targets exist from the start, not only after a reset.
  for (PCEffect* e : m_apEffects)
    if (e) e->CreateDeviceObjects();
  // Effect 21 gets its bit here and keeps it, because Enable leaves that bit alone.
  m_Enabled |= 1u << 21 | 1u << 22;
  m_bInit = 1;
}

void PCEffectMgr::CreateDeviceObjectsShared() {
  MakeTarget("PCEffectMgr::CreateDeviceObjectsShared", m_Width, m_Height, &m_pScreenTexture, &m_pScreenSurface);
  for (u32 i = 0; i < 2; ++i)
    MakeTarget("PCEffectMgr::CreateDeviceObjectsShared", m_Width, m_Height, &m_apWorkTextures[i],
               &m_apWorkSurfaces[i]);
  PCBufferMgr& bm = PCBufferMgr::Get();
  // The quad indices come with a reference of their own when this call
  // makes them; an existing buffer is given one, so that the release below
  // always gives back what is held.
  m_pQuadIB = nullptr;
  if (bm.m_pDevice) {
    const bool made = bm.m_pQuadIndexBuffer == nullptr;
    m_pQuadIB = bm.GetQuadIndexBuffer(1);
    if (!made) m_pQuadIB->AddRef();
  }
  m_pQuadVB = bm.m_pDevice ? bm.GetDynVertexBuffer(4, sizeof(PCEffectVertex), PCEffect_kQuadFvf) : nullptr;
}

// Also clears m_bInit, which stops ApplyAll, DrawQuad and FilterPass until RestoreDeviceObjects or
// Init sets it again.
void PCEffectMgr::ReleaseDeviceObjectsShared() {
  if (m_pQuadVB) m_pQuadVB->Release();
  m_pQuadVB = nullptr;
  if (m_pQuadIB) m_pQuadIB->Release();
  m_pQuadIB = nullptr;
  Free(&m_pScreenTexture, &m_pScreenSurface);
  for (u32 i = 0; i < 2; ++i) Free(&m_apWorkTextures[i], &m_apWorkSurfaces[i]);
  m_bInit = 0;
}

// For use before a device reset, which Direct3D 9 refuses while default-pool resources such as
// these targets are alive. The effect objects and their parameters survive.
void PCEffectMgr::ReleaseDeviceObjects() {
  for (PCEffect* e : m_apEffects)
    if (e) e->ReleaseDeviceObjects();
  ReleaseDeviceObjectsShared();
}

// Does nothing before Init or after Shutdown, when there is no device. Call it only after
// ReleaseDeviceObjects, since the create calls overwrite the old pointers.
void PCEffectMgr::RestoreDeviceObjects() {
  if (!m_pDevice) return;
  CreateDeviceObjectsShared();
  for (PCEffect* e : m_apEffects)
    if (e) e->CreateDeviceObjects();
  m_bInit = 1;
}

// Deleting the effects releases their own targets through their destructors. Everything is nulled,
// so the call from the destructor after an explicit Shutdown finds nothing left to free.
void PCEffectMgr::Shutdown() {
  for (PCEffect*& e : m_apEffects) {
    delete e;
    e = nullptr;
  }
  ReleaseDeviceObjectsShared();
  m_pDevice = nullptr;
  PCEffectMgr_gpDevice = nullptr;
}

// Null for a number out of range and also for an empty slot.
PCEffect* PCEffectMgr::Effect(i32 number) const {
  if (number < 0 || number >= kEffectCount) return nullptr;
  return m_apEffects[number];
}

bool PCEffectMgr::IsEnabled(i32 number) const {
  if (number < 0 || number >= kEffectCount) return false;
  return (m_Enabled >> number) & 1;
}

void PCEffectMgr::Enable(i32 number, bool on) {
  if (number < 0 || number >= kEffectCount) return;
  // Looks for the change from off to on, so it must run before the bit is set below. Enabling a
  // trail that already runs does not skip a frame.
  if (number == 1 && !IsEnabled(1) && on && m_apEffects[1])
    static_cast<PCEffectMotionTrail*>(m_apEffects[1])->m_bSkipFrame = 1;
  if (number != 21) {
    if (on)
      m_Enabled |= 1u << number;
    else
      m_Enabled &= ~(1u << number);
  }
  // Records the present view direction, so the first blurred frame is not measured against the
  // direction from when the effect last ran.
  if (number == 4 && m_apEffects[4]) m_apEffects[4]->SetParam(1, 0.0f);
}

gpu::Surface* PCEffectMgr::BackBuffer() const {
  PCRender* r = PCRender_GetRenderer();
  return r ? r->m_pBackBuffer : nullptr;
}

float PCEffectMgr::BackBufferWidth() const {
  PCRender* r = PCRender_GetRenderer();
  return r ? static_cast<float>(r->m_PresentParams.backBufferWidth) : 0.0f;
}

float PCEffectMgr::BackBufferHeight() const {
  PCRender* r = PCRender_GetRenderer();
  return r ? static_cast<float>(r->m_PresentParams.backBufferHeight) : 0.0f;
}

void PCEffectMgr::SetTarget(gpu::Surface* surface) {
  if (!m_pDevice) return;
  m_pDevice->SetRenderTarget(0, surface);
  // A depth buffer made for the back buffer need not fit a target of another size, so it is
  // unbound for the others. Going back to the back buffer does not bind it again; ApplyAll calls
  // RestoreRenderTarget once all effects are done.
  if (surface != BackBuffer()) m_pDevice->SetDepthStencilSurface(nullptr);
}

bool PCEffectMgr::HasShared() const {
  return m_pScreenTexture && m_apWorkTextures[0] && m_apWorkTextures[1] && m_pQuadVB && m_pQuadIB && m_pDevice;
}

void PCEffectMgr::ApplyAll() {
  if (!m_bInit) return;
  // Makes the first BeginEffects of this frame take a new copy of the back buffer. Later effects
  // sample that same copy, which does not contain what earlier effects drew.
  m_bNeedCopy = 1;
  const GameSettingsMgr& settings = GSM_Get();
  for (i32 i = 0; i < kEffectCount; ++i)
    if (IsEnabled(i) && m_apEffects[i] && Xbox_IsEffectAllowed(&settings, i)) m_apEffects[i]->Apply();
  // Keeps the finished frame for the motion trail of the next one. It has to follow the loop,
  // because other effects use work texture 1 as scratch space.
  if (IsEnabled(1) && m_apEffects[1] && settings.GetVideoOption(4) && m_apWorkSurfaces[1]) {
    m_pBackBuffer = BackBuffer();
    if (m_pBackBuffer) m_pDevice->StretchRect(m_pBackBuffer, nullptr, m_apWorkSurfaces[1], nullptr, gpu::kFilterNone);
  }
  if (PCRender* r = PCRender_GetRenderer()) r->RestoreRenderTarget();
  PixelShaderMgr::Get().Set(0);
}

// False means that a shared object is missing and the caller must not draw. Otherwise the copy and
// the state setup are done once per frame, or on each call with force.
bool PCEffectMgr::BeginEffects(bool force) {
  if (!HasShared()) return false;
  if (!m_bNeedCopy && !force) return true;
  m_pBackBuffer = BackBuffer();
  if (m_pBackBuffer) m_pDevice->StretchRect(m_pBackBuffer, nullptr, m_pScreenSurface, nullptr, gpu::kFilterNone);
  gpu::Device* d = m_pDevice;
  d->SetRenderState(gpu::kRsAlphaBlendEnable, 0);
  d->SetRenderState(gpu::kRsAlphaTestEnable, 0);
  d->SetRenderState(gpu::kRsColorWriteEnable, 7);
  d->SetRenderState(gpu::kRsCullMode, gpu::kCullNone);
  d->SetRenderState(gpu::kRsFogEnable, 0);
  d->SetRenderState(gpu::kRsZEnable, 0);
  for (u32 s = 0; s < 4; ++s) {
    d->SetTextureStageState(s, gpu::kTssColorOp, gpu::kTopDisable);
    d->SetTextureStageState(s, gpu::kTssAlphaOp, gpu::kTopDisable);
    // Blur offsets push coordinates below 0 and above 1. Clamping repeats the edge texels there,
    // where wrapping would bring in the opposite side of the screen.
    d->SetSamplerState(s, gpu::kSampAddressU, gpu::kAddressClamp);
    d->SetSamplerState(s, gpu::kSampAddressV, gpu::kAddressClamp);
    d->SetSamplerState(s, gpu::kSampBorderColor, 0);
    d->SetSamplerState(s, gpu::kSampMagFilter, gpu::kFilterLinear);
    d->SetSamplerState(s, gpu::kSampMinFilter, gpu::kFilterLinear);
    d->SetSamplerState(s, gpu::kSampMipFilter, gpu::kFilterNone);
  }
  PCRenderState& rs = PCRenderState::Get();
  // The device calls above went past this cached state, so nothing in it may count as already set
  // on the device.
  rs.m_Dirty = 0xFFFFFFFFu;
  rs.Commit();
  m_bNeedCopy = 0;
  return true;
}

void PCEffectMgr::CopyBackBuffer(gpu::Surface* target) {
  m_pBackBuffer = BackBuffer();
  if (m_pDevice && m_pBackBuffer && target)
    m_pDevice->StretchRect(m_pBackBuffer, nullptr, target, nullptr, gpu::kFilterNone);
}

// Expects four vertices fully written after Lock(4). m_First is the base vertex, so the indices of
// the first quad fit wherever the ring buffer placed them.
void PCEffectMgr::DrawLockedQuad() {
  PCStream::Get().Select(PCSL_Effect, m_pQuadVB, nullptr);
  if (m_pQuadIB->m_bDirty) m_pQuadIB->Upload();
  m_pDevice->SetIndices(m_pQuadIB->m_pIB);
  m_pDevice->DrawIndexedPrimitive(gpu::kTriangleList, static_cast<i32>(m_pQuadVB->m_First), 0, 4, 0, 2);
}

void PCEffectMgr::DrawQuad(float x0, float y0, float x1, float y1, u32 color, float u0a, float v0a, float u0b,
                           float v0b, float u1a, float v1a, float u1b, float v1b, float u2a, float v2a, float u2b,
                           float v2b, float u3a, float v3a, float u3b, float v3b) {
  if (!m_bInit || !m_pQuadVB || !m_pQuadIB || !m_pDevice) return;
  auto* v = reinterpret_cast<PCEffectVertex*>(m_pQuadVB->Lock(4));
  // Direct3D 9 has pixel centres at whole coordinates but texel centres at halves. Moving the quad
  // by half a pixel, so that 0 to 512 becomes -0.5 to 511.5, lines texels up with pixels and
  // avoids a slight smear.
  x0 -= 0.5f;
  y0 -= 0.5f;
  x1 -= 0.5f;
  y1 -= 0.5f;
  const float xs[4] = {x0, x1, x1, x0}, ys[4] = {y0, y0, y1, y1};
  const float ua[4] = {u0a, u1a, u2a, u3a}, va[4] = {v0a, v1a, v2a, v3a};
  const float ub[4] = {u0b, u1b, u2b, u3b}, vb[4] = {v0b, v1b, v2b, v3b};
  const u32 c = SwapRedBlue(color);
  // The corners run top left, top right, bottom right, bottom left: 1 and 2 take the right-hand u,
  // 2 and 3 the lower v.
  for (u32 i = 0; i < 4; ++i) {
    v[i].x = xs[i];
    v[i].y = ys[i];
    v[i].z = 0.0f;
    v[i].rhw = 1.0f;
    v[i].color = c;
    for (u32 k = 0; k < 4; ++k) {
      v[i].uv[k][0] = (i == 1 || i == 2) ? ub[k] : ua[k];
      v[i].uv[k][1] = (i >= 2) ? vb[k] : va[k];
    }
  }
  DrawLockedQuad();
  // Textures and shaders were set without the cached draw mode knowing, so it must not take its
  // old settings as still valid.
  PCDrawModeState::Get().Invalidate();
}

// Draws the weighted sum of shifted copies of src into dst, up to four taps per draw with one
// texture stage each. With 6 taps the first draw overwrites dst with taps 0 to 3 and the second
// adds taps 4 and 5. src and dst must differ, and with no taps nothing is drawn.
void PCEffectMgr::FilterPass(gpu::Texture* dst, u32 dstW, u32 dstH, gpu::Texture* src, u32 srcW, u32 srcH,
                             const PCFilterTap* taps, u32 tapCount, float bias, float uExtent, float vExtent) {
  if (!m_bInit || !m_pDevice || !m_pQuadVB || !m_pQuadIB || !dst || !src || !srcW || !srcH || !taps) return;
  gpu::Surface* target = Level0(dst);
  if (!target) return;
  gpu::Device* d = m_pDevice;
  d->SetRenderTarget(0, target);
  d->SetDepthStencilSurface(nullptr);
  // Gives back the reference from Level0; the device holds its own on a bound target.
  target->Release();
  for (u32 s = 0; s < 4; ++s) d->SetTexture(s, src);
  PixelShaderMgr::Get().Set(kPsFourTaps);
  d->SetRenderState(gpu::kRsAlphaBlendEnable, 0);
  d->SetRenderState(gpu::kRsSrcBlend, gpu::kBlendOne);
  d->SetRenderState(gpu::kRsDestBlend, gpu::kBlendOne);
  if (m_pQuadIB->m_bDirty) m_pQuadIB->Upload();
  d->SetIndices(m_pQuadIB->m_pIB);
  const float xs[4] = {-0.5f, dstW - 0.5f, dstW - 0.5f, -0.5f};
  const float ys[4] = {-0.5f, -0.5f, dstH - 0.5f, dstH - 0.5f};
  // The extent is the used part of the texture and srcW its width in texels, so this is the step
  // of one texel: 0.5 / 256 = 1/512 for a picture of 256 in a 512 texture.
  const float texU = uExtent / static_cast<float>(srcW), texV = vExtent / static_cast<float>(srcH);
  PCEffectVertex* v = nullptr;
  float constants[4][4] = {};
  for (u32 t = 0; t < tapCount; ++t) {
    // i is the texture stage of the tap and also the corner whose position is written in this
    // round. Four taps therefore complete the four corners, and a shorter group has the rest
    // filled in below.
    const u32 i = t % 4;
    if (i == 0) {
      v = reinterpret_cast<PCEffectVertex*>(m_pQuadVB->Lock(4));
      // Stages the group does not use keep weight 0 and add nothing.
      std::memset(constants, 0, sizeof constants);
    }
    const float w = std::fabs(bias + taps[t].weight);
    for (float& c : constants[i]) c = w;
    v[i].x = xs[i];
    v[i].y = ys[i];
    v[i].z = 0.0f;
    v[i].rhw = 1.0f;
    const float du = taps[t].dx * texU, dv = taps[t].dy * texV;
    for (u32 k = 0; k < 4; ++k) {
      v[k].uv[i][0] = (k == 1 || k == 2) ? du + uExtent : du;
      v[k].uv[i][1] = k >= 2 ? dv + vExtent : dv;
    }
    // Closes the group when it is full or the taps run out. With 3 taps this happens at i = 2, and
    // the loop below fills corner 3 and switches stage 3 off.
    if (i == 3 || t + 1 == tapCount) {
      for (u32 j = i + 1; j < 4; ++j) {
        d->SetTexture(j, nullptr);
        // The fixed stages read an empty stage as white: it adds nothing.
        d->SetTextureStageState(j, gpu::kTssColorOp, gpu::kTopDisable);
        d->SetTextureStageState(j, gpu::kTssAlphaOp, gpu::kTopDisable);
        v[j].x = xs[j];
        v[j].y = ys[j];
        v[j].z = 0.0f;
        v[j].rhw = 1.0f;
        for (u32 k = 0; k < 4; ++k) v[k].uv[j][0] = v[k].uv[j][1] = 0.0f;
      }
      for (u32 k = 0; k < 4; ++k) v[k].color = 0;
      d->SetPixelShaderConstantF(0, &constants[0][0], 4);
      if (!(GSM_Get().GetCaps() & GSM_kCapsPixelShader11)) {
        // Without pixel shaders the stages weigh every tap by the texture
        // factor: the group's weight (the tables weigh their taps alike).
        const float w = std::fmin(constants[0][0], 1.0f);
        // Rounds to the nearest byte and repeats it in all four channels: 0.333984 gives 85, so
        // 0x55555555. The limit of 1 above keeps the value within a byte.
        const u32 b = static_cast<u32>(w * 255.0f + 0.5f);
        d->SetRenderState(gpu::kRsTextureFactor, b << 24 | b << 16 | b << 8 | b);
      }
      DrawLockedQuad();
      // Only the first group overwrites the target; later ones add to it. Blending is still on
      // when the method returns, so callers set it themselves.
      d->SetRenderState(gpu::kRsAlphaBlendEnable, 1);
    }
  }
  PixelShaderMgr::Get().Set(0);
}

// ---------------------------------------------------------------- entry points

void PCEffect_SetParam(i32 number, i32 param, float value) {
  if (PCEffect* e = PCEffectMgr::Get().Effect(number)) e->SetParam(param, value);
}

float PCEffect_GetParam(i32 number, i32 param) {
  PCEffect* e = PCEffectMgr::Get().Effect(number);
  return e ? e->GetParam(param) : 0.0f;
}

// A number without an effect is ignored, so its enable bit cannot be set from here.
void PCEffect_Enable(i32 number, bool on) {
  if (PCEffectMgr::Get().Effect(number)) PCEffectMgr::Get().Enable(number, on);
}

void PCEffect_EnableAndSet(i32 number, bool on, i32 param, float value) {
  PCEffect_Enable(number, on);
  PCEffect_SetParam(number, param, value);
}

i32 PCEffect_IsEnabled(i32 number) {
  PCEffectMgr& m = PCEffectMgr::Get();
  return m.Effect(number) && m.IsEnabled(number) ? 1 : 0;
}

// ---------------------------------------------------------------- colour diffusion list

PCColorDiffusionList& PCColorDiffusionList::Get() {
  static PCColorDiffusionList s;
  return s;
}

PCColorDiffusionList::PCColorDiffusionList() : m_aEntries(kInitialCapacity, nullptr) {}

PCColorDiffusionList::~PCColorDiffusionList() {
  for (Entry* e : m_aEntries) {
    if (!e) continue;
    delete[] e->vertices;
    delete e;
  }
}

// Takes ownership of vertices, which must come from new[] as they are freed with delete[]. list is
// only borrowed and must live until Flush. A draw that arrives during Flush is dropped, so the
// replay cannot add to the entries it is walking through.
void PCColorDiffusionList::Add(PCIndexList* list, u8* vertices, u32 triangles) {
  if (m_bFlushing) {
    delete[] vertices;
    return;
  }
  if (m_Count >= m_Capacity) {
    m_Capacity *= 2;
    m_aEntries.resize(m_Capacity, nullptr);
  }
  // Taken after the resize, which may move the array. Entry objects stay allocated between flushes
  // and are used again, so new runs only when the list reaches a new high.
  Entry*& e = m_aEntries[m_Count];
  if (!e) e = new Entry();
  e->renderState = PCRenderState::Get();
  e->drawMode = PCDrawModeState::Get();
  e->stream = PCStream::Get();
  e->list = list;
  delete[] e->vertices;
  e->vertices = vertices;
  e->triangles = triangles;
  ++m_Count;
}

void PCColorDiffusionList::Flush() {
  // Made on the first call and kept, so that later flushes do not allocate.
  static PCRenderState* savedRender = nullptr;
  static PCDrawModeState* savedDraw = nullptr;
  static PCStream* savedStream = nullptr;
  if (!savedRender) {
    savedRender = new PCRenderState();
    savedDraw = new PCDrawModeState();
    savedStream = new PCStream();
  }
  *savedStream = PCStream::Get();
  *savedRender = PCRenderState::Get();
  *savedDraw = PCDrawModeState::Get();
  PCRender* render = PCRender_GetRenderer();
  if (render) render->Clear(4, 0, 1.0f, 0.0f);
  if (m_Count) {
    m_bFlushing = 1;
    GDI_tdst_DisplayData* dd = GDI_gpst_CurrentDisplayData;
    for (u32 i = 0; i < m_Count; ++i) {
      Entry* e = m_aEntries[i];
      PCRenderState::Get() = e->renderState;
      PCDrawModeState& dm = PCDrawModeState::Get();
      // Clears bits 16 to 19 of the recorded mode and sets bit 6, so 0x30001 becomes 0x41; alpha
      // reference and texture stay as recorded.
      dm.SetDrawMode((e->drawMode.m_DrawMode & ~0xF0000u) | 0x40u, e->drawMode.m_AlphaRef, e->drawMode.m_Texture);
      dm.m_TextureFactor = e->drawMode.m_TextureFactor;
      // The texture factor was written straight into the field, so the stage has to be marked for
      // the change to reach the device.
      dm.m_Dirty |= PCDMS_Dirty_Stage0;
      // An entry with an index list draws that and ignores its vertices. Otherwise the raw
      // vertices are drawn, provided the renderer has its dynamic buffer.
      if (e->list) {
        PCStream::Get().CopyFrom(e->stream);
        PCStream::Get().Reselect();
        e->list->DrawWithState(m_pDevice);
      } else if (e->vertices && render && render->m_pDynVB) {
        PCStream::Get().Select(PCSL_Immediate, nullptr, nullptr);
        PCRenderState::Get().Commit();
        dm.Apply(dd ? dd->ul_CurrentDrawMask : 0);
        // The vertices go through the element buffer, as immediate
        // elements do.
        const u32 n = 3 * e->triangles;
        // Three vertices per triangle: 2 triangles copy 6 times PCSL_ImmediateStride bytes, and
        // the block given to Add must hold that many.
        std::memcpy(render->m_pDynVB->Lock(n), e->vertices, static_cast<size_t>(n) * PCSL_ImmediateStride);
        render->DrawDynamic(gpu::kTriangleList, e->triangles);
      }
      // Frees the vertices but keeps the entry. The nulled pointers stop the next Add from freeing
      // them again.
      delete[] e->vertices;
      e->vertices = nullptr;
      e->list = nullptr;
    }
    m_Count = 0;
    m_bFlushing = 0;
  }
  // Runs for an empty list too, so the caller gets back the stream, render state and draw mode it
  // had before.
  PCStream::Get().CopyFrom(*savedStream);
  PCRenderState::Get() = *savedRender;
  PCDrawModeState::Get() = *savedDraw;
}
