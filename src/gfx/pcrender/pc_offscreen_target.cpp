/*
 * Redraws up to ten registered objects a frame as surfaces that sample the finished screen. Create
 * makes a surface the size of the back buffer, and Register refuses objects while that surface is
 * missing or the table is full. Draw consumes the table: it applies the geometry modifiers, builds
 * a mask and a screen copy in the surface, moves both into a work texture and draws each object
 * again over the back buffer. The geometry comes from the callbacks in m_Hooks, while textures and
 * work surfaces are borrowed from PCEffectMgr. Entries hold plain object pointers, so an object
 * freed before Draw has to pass through Forget first.
 */
#include "gfx/pcrender/pc_offscreen_target.h"

#include "engine/obj/obj.h"
#include "frontend/settings/settings.h"
#include "gfx/gdi/gdi.h"
#include "gfx/mat/mat.h"
#include "gfx/pcrender/d3d_error.h"
#include "gfx/pcrender/pc_buffer_mgr.h"
#include "gfx/pcrender/pc_effect_mgr.h"
#include "gfx/pcrender/pc_graphics.h"
#include "gfx/pcrender/pc_render.h"
#include "gfx/pcrender/pc_render_state.h"
#include "gfx/pcrender/pc_stream.h"
#include "gfx/pcrender/pc_texture_mgr.h"
#include "gfx/pcrender/pixel_shader_mgr.h"
#include "modifiers/mdf/mdf.h"

namespace {

constexpr i32 kPsConstantColor = 8;
constexpr i32 kPsWater = 7;

// The first texture layer of a visual's material (the first sub-material
// of a multi-material).
const GRO_tdst_SingleMaterial* FirstMaterial(OBJ_tdst_GameObject* o) {
  // A null object, visual, material or material type ends in null; Draw then uses a zero colour
  // and leaves the texture of stage 0 as it was.
  OBJ_tdst_Visual* v = o ? OBJ_pst_GetVisual(o) : nullptr;
  GRO_tdst_Object* m = v ? v->pst_Material.get() : nullptr;
  if (!m || !m->pst_Type) return nullptr;
  if (m->pst_Type->l_Type == GRO_Cl_MultiMaterial)
    return GRO_MultiMaterialGetSub(reinterpret_cast<GRO_tdst_MultiMaterial*>(m), 0);
  if (m->pst_Type->l_Type == GRO_Cl_SingleMaterial) return reinterpret_cast<GRO_tdst_SingleMaterial*>(m);
  return nullptr;
}

}  // namespace

PCOffscreenTarget& PCOffscreenTarget::Get() {
  static PCOffscreenTarget s;
  return s;
}

// Create asks this, so the drawing hook has to be set before Create runs. A hook set later brings
// no surface until the next Create.
bool PCOffscreenTarget::Available() {
  // Nothing can draw the objects until the height-field modifier gives its
  // drawing: without it they are drawn where they are met.
  if (!Get().m_Hooks.pfn_Draw) return false;
  const GameSettingsMgr& settings = GSM_Get();
  const u32 shaders = GSM_kCapsPixelShader11 | GSM_kCapsVertexShader11;
  // Comparing with the whole mask demands both shader bits; a plain non-zero test would pass with
  // one of them.
  return settings.GetVideoOption(7) && (settings.GetCaps() & shaders) == shaders;
}

void PCOffscreenTarget::Init(gpu::Device* device) {
  m_Count = 0;
  m_pDevice = device;
  Create();
}

// Releasing before the checks means a repeated call leaks nothing, and each failure leaves
// m_pSurface null, which makes Register return false.
void PCOffscreenTarget::Create() {
  m_Count = 0;
  Release();
  PCRender* r = PCRender_GetRenderer();
  if (!m_pDevice || !r || !Available()) return;
  const gpu::PresentParams& pp = r->m_PresentParams;
  // The size matches the back buffer because Draw swaps only the colour target: the depth buffer
  // that stays bound must be at least as large as the target.
  const gpu::Result hr = m_pDevice->CreateRenderTarget(pp.backBufferWidth, pp.backBufferHeight, pp.backBufferFormat, 0,
                                                       0, false, &m_pSurface);
  if (gpu::Failed(hr)) {
    D3DError("PCOffscreenTarget::Create", "IDirect3DDevice9::CreateRenderTarget", hr);
    m_pSurface = nullptr;
  }
}

// Has to run before a device reset, which Direct3D 9 refuses while a render target is still held.
// The texture belongs to PCEffectMgr, so its pointer is only dropped.
void PCOffscreenTarget::Release() {
  if (m_pSurface) m_pSurface->Release();
  m_pSurface = nullptr;
  m_pTexture = nullptr;
}

// The matrix is copied, so the caller's may change before Draw; null stands for identity.
// Duplicates are not looked for: an object registered twice takes two slots.
bool PCOffscreenTarget::Register(OBJ_tdst_GameObject* object, const MATH_tdst_Matrix* matrix) {
  // Without a surface, or with the table full, the object is drawn normally.
  if (!object || !m_pSurface || m_Count >= kMaxObjects) return false;
  Entry& e = m_aEntries[m_Count++];
  e.object = object;
  if (matrix)
    e.matrix = *matrix;
  else
    MATH_SetIdentityMatrix(&e.matrix);
  return true;
}

bool PCOffscreenTarget::IsRegistered(OBJ_tdst_GameObject* object) const {
  for (u32 i = 0; i < m_Count; ++i)
    if (m_aEntries[i].object == object) return true;
  return false;
}

// Closes the gaps in place and keeps the order. With A, B, C and B forgotten, C moves to slot 1
// and the count becomes 2; duplicates of the object go too.
void PCOffscreenTarget::Forget(OBJ_tdst_GameObject* object) {
  u32 kept = 0;
  for (u32 i = 0; i < m_Count && i < kMaxObjects; ++i)
    if (m_aEntries[i].object != object) m_aEntries[kept++] = m_aEntries[i];
  m_Count = kept;
}

void PCOffscreenTarget::Draw() {
  if (m_Count == 0) return;
  // Registrations live for the frame that made them, drawn or not: the
  // objects may be gone by the next one.
  struct ClearAtEnd {
    // Holding a reference lets the destructor zero m_Count on the early return below as well.
    u32& count;
    ~ClearAtEnd() { count = 0; }
  } clearAtEnd{m_Count};
  PCEffectMgr& fx = PCEffectMgr::Get();
  PCRender* r = PCRender_GetRenderer();
  gpu::Device* d = m_pDevice;
  if (!d || !r || !m_pSurface || !fx.m_bInit || !fx.m_pScreenSurface || !fx.m_apWorkSurfaces[0]) return;
  GDI_tdst_DisplayData* dd = GDI_gpst_CurrentDisplayData;
  for (u32 i = 0; i < m_Count; ++i) {
    if (dd) dd->pst_CurrentMatrix = &m_aEntries[i].matrix;
    MDF_ApplyGeometryModifiers(m_aEntries[i].object);
  }
  const float w = static_cast<float>(r->m_PresentParams.backBufferWidth);
  const float h = static_cast<float>(r->m_PresentParams.backBufferHeight);

  // The mask: the objects' alpha in the off-screen surface.
  fx.CopyBackBuffer(fx.m_pScreenSurface);
  m_pTexture = fx.m_pScreenTexture;
  d->SetRenderTarget(0, m_pSurface);
  // Alpha starts at 0, so pixels that no object covers stay outside the mask.
  d->Clear(0, nullptr, gpu::kClearTarget, 0, 0.0f, 0);
  // 8 writes alpha alone and the later 7 writes red, green and blue, so the screen colour can be
  // added without touching the mask.
  d->SetRenderState(gpu::kRsColorWriteEnable, 8);
  d->SetRenderState(gpu::kRsCullMode, gpu::kCullNone);
  d->SetRenderState(gpu::kRsFogEnable, 0);
  PixelShaderMgr::Get().Set(kPsConstantColor);
  const float one[4] = {1.0f, 1.0f, 1.0f, 1.0f};
  d->SetPixelShaderConstantF(7, one, 1);
  for (u32 i = 0; i < m_Count; ++i) {
    OBJ_tdst_GameObject* o = m_aEntries[i].object;
    Xbox_SetMatrix(&m_aEntries[i].matrix);
    if (m_Hooks.pfn_Draw) m_Hooks.pfn_Draw(o);
    // Each object is drawn a second time below; a drawn mark left standing could make the hook
    // skip it.
    if (m_Hooks.pfn_ClearDrawn) m_Hooks.pfn_ClearDrawn(o);
  }
  PixelShaderMgr::Get().Set(0);

  // The colour: the screen into the surface's colour channels.
  d->SetTexture(0, fx.m_pScreenTexture);
  d->SetRenderState(gpu::kRsAlphaBlendEnable, 0);
  d->SetRenderState(gpu::kRsColorWriteEnable, 7);
  // The quad has to cover the whole surface whatever the depth buffer holds; depth testing returns
  // for the second pass.
  d->SetRenderState(gpu::kRsZEnable, 0);
  d->SetSamplerState(0, gpu::kSampAddressU, gpu::kAddressClamp);
  d->SetSamplerState(0, gpu::kSampAddressV, gpu::kAddressClamp);
  d->SetTextureStageState(0, gpu::kTssColorOp, gpu::kTopSelectArg1);
  d->SetTextureStageState(0, gpu::kTssColorArg1, gpu::kTaTexture);
  d->SetTextureStageState(1, gpu::kTssAlphaOp, gpu::kTopDisable);
  fx.DrawQuad(0, 0, w, h, 0xFFFFFFFFu, 0, 0, 1, 1, 0, 0, 1, 1, 0, 0, 1, 1, 0, 0, 1, 1);
  r->RestoreRenderTarget();
  // The states above went straight to the device, so what PCDrawModeState remembers no longer
  // holds.
  PCDrawModeState::Get().Invalidate();

  // A surface from CreateRenderTarget cannot be bound as a texture, hence the copy into one that
  // can.
  d->StretchRect(m_pSurface, nullptr, fx.m_apWorkSurfaces[0], nullptr, gpu::kFilterNone);
  m_pTexture = fx.m_apWorkTextures[0];

  // The surfaces, sampling the copy through projected coordinates.
  d->SetRenderState(gpu::kRsAlphaBlendEnable, 0);
  d->SetRenderState(gpu::kRsAlphaTestEnable, 0);
  d->SetRenderState(gpu::kRsColorWriteEnable, 7);
  d->SetRenderState(gpu::kRsCullMode, gpu::kCullNone);
  d->SetRenderState(gpu::kRsFogEnable, 0);
  d->SetRenderState(gpu::kRsZEnable, 1);
  d->SetRenderState(gpu::kRsSrcBlend, gpu::kBlendOne);
  d->SetRenderState(gpu::kRsDestBlend, gpu::kBlendZero);
  d->SetTextureStageState(0, gpu::kTssTextureTransformFlags, 0);
  for (u32 s = 1; s <= 3; ++s) {
    d->SetTextureStageState(s, gpu::kTssTextureTransformFlags, 2 | 0x100);
    // Clamping makes coordinates pushed past the screen edge repeat the edge pixel instead of
    // wrapping to the opposite side.
    d->SetSamplerState(s, gpu::kSampAddressU, gpu::kAddressClamp);
    d->SetSamplerState(s, gpu::kSampAddressV, gpu::kAddressClamp);
    d->SetSamplerState(s, gpu::kSampMagFilter, gpu::kFilterPoint);
    d->SetSamplerState(s, gpu::kSampMinFilter, gpu::kFilterPoint);
    d->SetSamplerState(s, gpu::kSampMipFilter, gpu::kFilterNone);
    d->SetTexture(s, m_pTexture);
  }
  PCRenderState& rs = PCRenderState::Get();
  rs.SetOffscreenPass(true);
  PixelShaderMgr::Get().Set(kPsWater);
  PCDrawModeState& dm = PCDrawModeState::Get();
  // Off for the whole loop, so that the states set by hand above hold through each hook call.
  dm.m_Enabled = 0;
  for (u32 i = 0; i < m_Count; ++i) {
    OBJ_tdst_GameObject* o = m_aEntries[i].object;
    Xbox_SetMatrix(&m_aEntries[i].matrix);
    const GRO_tdst_SingleMaterial* m = FirstMaterial(o);
    const GRO_tdst_MaterialLayer* layer = m ? m->pst_FirstLayer.get() : nullptr;
    // An all-ones pointer counts as no layer, just like null, and must not be followed.
    if (layer && layer != reinterpret_cast<const GRO_tdst_MaterialLayer*>(0xFFFFFFFFu))
      PCTextureMgr::Get().BindTexture(0, layer->w_Texture);
    const u32 c = m ? m->ul_Color : 0;
    // Red is in the low byte: 0x80FF0000 gives red 0, green 0, blue 1 and alpha 128/255, about
    // 0.5.
    const float colour[4] = {static_cast<float>(c & 0xFF) / 255.0f, static_cast<float>((c >> 8) & 0xFF) / 255.0f,
                             static_cast<float>((c >> 16) & 0xFF) / 255.0f, static_cast<float>(c >> 24) / 255.0f};
    const MATH_tdst_Matrix* kept = m_Hooks.pfn_Matrix ? m_Hooks.pfn_Matrix(o) : nullptr;
    rs.SetEnvMapConstant(colour, kept ? PCMatrix_FromEngine(kept) : PCMatrix_Identity());
    if (m_Hooks.pfn_Draw) m_Hooks.pfn_Draw(o);
  }
  dm.m_Enabled = 1;
  rs.SetOffscreenPass(false);
  // Left set, these flags would go on projecting the coordinates of later draws that use stages 1
  // to 3.
  for (u32 s = 1; s <= 3; ++s) d->SetTextureStageState(s, gpu::kTssTextureTransformFlags, 0);
  dm.Invalidate();
  rs.ResetMode();
  PixelShaderMgr::Get().Set(0);
}

void PCOffscreenTarget::DrawPatchQuad(const PCPatchCorners& p) {
  PCRender* r = PCRender_GetRenderer();
  if (!r || !r->m_pDynVB) return;
  auto* v = reinterpret_cast<PCImmediateVertex*>(r->m_pDynVB->Lock(4));
  // Strip order: the triangles are corners 0, 1, 2 and 1, 2, 3, sharing the diagonal from (x0, y1)
  // to (x1, y0). Two strip triangles need exactly the four vertices locked.
  const float xs[4] = {p.x0, p.x0, p.x1, p.x1}, ys[4] = {p.y0, p.y1, p.y0, p.y1};
  const float zs[4] = {p.z00, p.z01, p.z10, p.z11};
  for (u32 i = 0; i < 4; ++i) v[i] = {xs[i], ys[i], zs[i], 0.0f, 0.0f, 1.0f, 0, 0.0f, 0.0f};
  PCStream::Get().Select(PCSL_Immediate, nullptr, nullptr);
  PCRenderState::Get().Commit();
  r->DrawDynamic(gpu::kTriangleStrip, 2);
}
