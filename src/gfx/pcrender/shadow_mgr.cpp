/*
 * Draws shadow casters as flat silhouettes into small textures and projects those onto the
 * receivers they overlap. During a frame RenderCaster gives a caster a shadow texture and stores
 * the view and projection used, while AddReceiver records objects with their matrices.
 * ProjectShadows then needs both: it redraws the receivers with the silhouettes mapped on them,
 * frees the textures and empties the receiver list. A caster finds its ShadowState through its
 * behaviour. The textures belong to PCTextureMgr, and m_abTextureInUse tracks which are taken.
 */
#include "gfx/pcrender/shadow_mgr.h"

#include <cmath>
#include <cstring>

#include "base/log/log.h"
#include "collision/col/col_query.h"
#include "engine/obj/obj.h"
#include "frontend/settings/settings.h"
#include "gfx/gdi/gdi.h"
#include "gfx/geo/geo.h"
#include "gfx/mat/mat.h"
#include "gfx/pcrender/pc_buffer_mgr.h"
#include "gfx/pcrender/pc_graphics.h"
#include "gfx/pcrender/pc_render.h"
#include "gfx/pcrender/pc_render_state.h"
#include "gfx/pcrender/pc_stream.h"
#include "gfx/pcrender/pc_texture_mgr.h"
#include "gfx/pcrender/pixel_shader_mgr.h"

namespace {

// Swaps the red and blue bytes and keeps alpha and green: 0xFF112233 becomes 0xFF332211.
u32 SwapRedBlue(u32 c) { return (c & 0xFF00FF00u) | (c & 0xFF) << 16 | ((c >> 16) & 0xFF); }

constexpr u32 kStatusNoShadow = 0x800000;
constexpr u32 kDrawNoCulling = 0x800;

ShadowState* StateOf(OBJ_tdst_GameObject* o) {
  return o && o->pst_Behaviour ? o->pst_Behaviour->pst_ShadowState.get() : nullptr;
}

// Returns null unless the visual's object is of the geometry type. That check is what permits the
// cast from the common header.
GRO_tdst_Geometry* GeometryOf(OBJ_tdst_GameObject* o) {
  OBJ_tdst_Visual* v = o ? OBJ_pst_GetVisual(o) : nullptr;
  GRO_tdst_Object* g = v ? v->pst_GraphicObject.get() : nullptr;
  if (!g || !g->pst_Type || g->pst_Type->l_Type != GRO_Cl_Geometry) return nullptr;
  return reinterpret_cast<GRO_tdst_Geometry*>(g);
}

// The material flag byte of an element's material (the sub-material of a
// multi-material by the element's index).
u32 ElementMaterialFlags(GRO_tdst_Object* m, i32 index) {
  // A missing material gives 0, which lacks the 0x80 bit ProjectShadows asks for, so such elements
  // receive no shadow.
  if (!m || !m->pst_Type) return 0;
  if (m->pst_Type->l_Type == GRO_Cl_MultiMaterial) {
    GRO_tdst_SingleMaterial* sub = GRO_MultiMaterialGetSub(reinterpret_cast<GRO_tdst_MultiMaterial*>(m), index);
    return sub ? sub->ul_MatFlags & 0xFF : 0;
  }
  if (m->pst_Type->l_Type == GRO_Cl_SingleMaterial)
    return reinterpret_cast<GRO_tdst_SingleMaterial*>(m)->ul_MatFlags & 0xFF;
  return 0;
}

PCMatrix FoldedWorld(OBJ_tdst_GameObject* o) { return PCMatrix_FromEngine(o->pst_Matrix.get()); }

}  // namespace

ShadowMgr& ShadowMgr::Get() {
  static ShadowMgr s;
  return s;
}

bool ShadowMgr::ShadowsOn() {
  const GameSettingsMgr& settings = GSM_Get();
  // The same conditions under which CreateShadowTextures picks a size above zero, so shadows being
  // on goes with having a texture size.
  return (settings.GetRenderTargetCaps() & GSM_kRtR5G6B5) && settings.GetShadowQuality() >= 1;
}

// Takes the first state whose params is null. Callers must pass non-null params, or the state
// would still look free and the next call would take it again.
ShadowState* ShadowMgr::CreateShadow(OBJ_tdst_GameObject* caster, ShadowParams* params) {
  i32 iIndex = 0;
  while (iIndex < MaxShadowStates && m_aStates[iIndex].params) ++iIndex;
  if (!(iIndex < MaxShadowStates))
    ERR_AssertFailed(1, ".\\Source\\ShadowMgr.cpp", 50, "iIndex < MaxShadowStates", "ShadowMgr::CreateShadow",
                     nullptr, 1);
  ShadowState& s = m_aStates[iIndex];
  s.index = iIndex;
  // -1 means no texture yet; RenderCaster assigns one when the caster is first drawn in a frame.
  s.textureSlot = -1;
  s.params = params;
  s.caster = caster;
  if (caster && caster->pst_Behaviour) caster->pst_Behaviour->pst_ShadowState = &s;
  return &s;
}

void ShadowMgr::DestroyShadow(OBJ_tdst_GameObject* caster) {
  ShadowState* s = StateOf(caster);
  if (!s) return;
  // Gives the texture back now, as ProjectShadows will no longer see this state as drawn.
  if (s->textureSlot >= 0 && s->textureSlot < 16) m_abTextureInUse[s->textureSlot] = 0;
  // A receiver entry of this frame may name the caster: it stays, the
  // projection walks only drawn states.
  std::memset(static_cast<void*>(s), 0, sizeof *s);
  caster->pst_Behaviour->pst_ShadowState = nullptr;
}

// The request is held until the next RenderCaster, which clears the texture once and resets the
// flag.
void ShadowMgr::RequestClear(OBJ_tdst_GameObject* caster) {
  if (ShadowState* s = StateOf(caster)) s->clear = 1;
}

// Takes the lowest free texture. It is given back by ProjectShadows, or by DestroyShadow if the
// caster goes first.
bool ShadowMgr::AssignShadowTextureIndex(ShadowState* state) {
  u32 iIndex = 0;
  while (iIndex < PCTextureMgr::MaxShadows && m_abTextureInUse[iIndex]) ++iIndex;
  // All the textures are taken this frame: this caster casts no shadow
  // (the frame goes on).
  if (iIndex >= PCTextureMgr::MaxShadows) return false;
  m_abTextureInUse[iIndex] = 1;
  state->textureSlot = static_cast<i32>(iIndex);
  return true;
}

// Draws one geometry of the caster in a flat colour from a fixed direction. The render target,
// matrices, fog and stage operations are changed for this and must be put back before returning.
void ShadowMgr::RenderCaster(OBJ_tdst_GameObject* caster, GRO_tdst_Geometry* geometry) {
  ShadowState* s = StateOf(caster);
  GDI_tdst_DisplayData* dd = GDI_gpst_CurrentDisplayData;
  if (!s || !ShadowsOn() || !dd || (caster->ul_StatusFlags & kStatusNoShadow)) return;
  // A texture assigned earlier in the frame is kept, so several geometries of one caster add to
  // the same silhouette.
  if (s->textureSlot < 0 && !AssignShadowTextureIndex(s)) return;
  s->drawn = 1;
  Xbox_SetRenderTarget(s->textureSlot, s->clear);
  s->clear = 0;

  PCDrawModeState& dm = PCDrawModeState::Get();
  if (dd->st_Driver.SetDrawMode) dd->st_Driver.SetDrawMode(-1, 0x4600, 0);
  dm.SetFogOn(false);
  const ShadowParams* params = s->params.get();
  // The params colour has red in the low byte while the texture factor is ARGB. Without params the
  // silhouette is white.
  dm.m_TextureFactor = SwapRedBlue(params ? params->ul_Color : 0xFFFFFFFFu);
  dm.m_Dirty |= PCDMS_Dirty_Stage0;
  if (m_pDevice) {
    // Selecting the second argument keeps the texture out of the result, so just the shape is
    // drawn.
    m_pDevice->SetTextureStageState(0, gpu::kTssColorOp, gpu::kTopSelectArg2);
    m_pDevice->SetTextureStageState(0, gpu::kTssAlphaOp, gpu::kTopSelectArg2);
  }

  PCRenderState& rs = PCRenderState::Get();
  const PCMatrix savedModelView = rs.m_ModelView;
  const PCMatrix savedProjection = rs.m_Projection;

  const MATH_tdst_Vector& p = caster->pst_Matrix->T;
  const PCVector3 at = {p.x, p.y, p.z};
  // The eye sits 10 units from the caster along negative z and looks towards positive z. Y
  // therefore serves as the up vector, as z would be parallel to the view.
  const PCVector3 eye = {p.x, p.y, p.z - 10.0f};
  s->view = PCMatrix_LookAtRH(eye, at, PCVector3{0.0f, 1.0f, 0.0f});
  rs.SetWorldMatrix(PCMatrix_Multiply(FoldedWorld(caster), s->view));

  float r = 0.0f;
  if (caster->pst_BV) {
    // The short form holds what the radius needs; an object without the
    // geometry box has no room for the long one.
    OBJ_tdst_BV bv{};
    // Works on a local copy, so turning the volume into a sphere does not change the object's own.
    std::memcpy(&bv, caster->pst_BV.get(), OBJ_C_BVShortSize);
    if (OBJ_BV_GetType(&bv) != OBJ_C_BV_Sphere) OBJ_BV_Convert(&bv, OBJ_C_BV_Sphere);
    r = bv.st_Max.x;
  }
  const float d = 10.0f;
  // The depth range encloses the sphere: radius 2 gives near 8 and far 12. From about 9.9 up the
  // near plane would reach the eye, so it is held at 0.1.
  float zn = d - r;
  if (!(zn > 0.1f)) zn = 0.1f;
  const float zf = 2.0f * r + zn;
  // The ratio is capped at 1, the limit of what asin accepts. Radius 2 gives 0.2014, doubled to
  // 0.4027 and so a width of about 4.03; radius 1.5 is not doubled and gives about 1.51.
  float a = std::asin(std::fmin(r / d, 1.0f));
  if (r > 1.75f) a *= 2.0f;
  const float size = 10.0f * a;
  // Kept in the state because ProjectShadows needs the same view and projection to find where a
  // point falls in the texture.
  s->projection = PCMatrix_OrthoRH(size, size, zn, zf);
  rs.SetProjection(s->projection);

  if (geometry && dd->st_Driver.DrawElement) {
    const GRO_tdst_Element* el = geometry->dst_Element.get();
    const u32 points = geometry->l_NbPoints > 0 ? static_cast<u32>(geometry->l_NbPoints) : 0;
    // Uses the current points of the display data, not the geometry's own list.
    for (i32 i = 0; el && i < geometry->l_NbElements; ++i)
      dd->st_Driver.DrawElement(&el[i], dd->pst_CurrentPoints, nullptr, points);
  }

  rs.SetWorldMatrix(savedModelView);
  rs.SetProjection(savedProjection);
  if (m_pDevice) {
    m_pDevice->SetTextureStageState(0, gpu::kTssColorOp, gpu::kTopModulate2x);
    m_pDevice->SetTextureStageState(0, gpu::kTssAlphaOp, gpu::kTopModulate);
  }
  Xbox_SetRenderTarget(-1, 0);
  dm.SetFogOn(true);
}

void ShadowMgr::AddReceiver(OBJ_tdst_GameObject* object) {
  if (!object || !ShadowsOn()) return;
  // A full table records no more receivers this frame.
  if (m_ReceiverCount >= static_cast<i32>(MaxReceivers)) return;
  Receiver& r = m_aReceivers[m_ReceiverCount++];
  r.object = object;
  // The matrix is copied now, because the current one will have changed by the time ProjectShadows
  // runs.
  r.matrix = PCRender_CurrentMatrix();
}

// Redraws the receivers once for each shadow drawn this frame. It must follow the RenderCaster and
// AddReceiver calls of the frame, as it uses up what they recorded.
void ShadowMgr::ProjectShadows() {
  GDI_tdst_DisplayData* dd = GDI_gpst_CurrentDisplayData;
  if (!ShadowsOn() || !dd) return;
  PixelShaderMgr::Get().Set(1);
  PCRenderState& rs = PCRenderState::Get();
  const float sc = (GSM_Get().GetRenderTargetCaps() & GSM_kRtShadowScaling) ? 0.5f : 0.05f;
  // Turns projected positions into texture coordinates, with v flipped. At scale 0.5, x from -1 to
  // 1 becomes u from 0 to 1, and y = 1 becomes v = 0. Depth becomes 2.5 * z - 1.25, which is 0 at
  // z = 0.5.
  PCMatrix B = {};
  B.m[0][0] = sc;
  B.m[1][1] = -sc;
  B.m[2][2] = 2.5f;
  B.m[3][0] = sc;
  B.m[3][1] = sc;
  B.m[3][2] = -1.25f;
  B.m[3][3] = 1.0f;
  for (ShadowState& s : m_aStates) {
    if (!s.drawn) continue;
    s.drawn = 0;
    OBJ_tdst_GameObject* caster = s.caster.get();
    // Leads from world space to the shadow texture; the receiver's world matrix is put in front of
    // it below.
    const PCMatrix T = PCMatrix_Multiply(PCMatrix_Multiply(s.view, s.projection), B);
    rs.SetLighting(false);
    GRO_gst_VertexWork.ul_ColorConstant = 0;
    GRO_gst_VertexWork.pul_Colors = nullptr;
    dd->ul_CurrentDrawMask &= ~kDrawNoCulling;
    // The texture index with bit 31 names a shadow texture: it does not fit
    // the driver entry's 16-bit index, so the mode goes to the state itself.
    PCDrawModeState::Get().SetDrawMode(0xF0214, 0, static_cast<i32>(static_cast<u32>(s.textureSlot) | 0x80000000u));

    OBJ_tdst_BV saved{};
    const bool hasVolume = caster && caster->pst_BV;
    if (hasVolume) {
      // The overlap test is given the caster itself, so its volume is converted to a sphere in
      // place. This copy restores it after the receiver loop.
      std::memcpy(&saved, caster->pst_BV.get(), OBJ_C_BVShortSize);
      const i32 type = OBJ_BV_GetType(caster->pst_BV);
      // A cylinder goes to a box first, and the next line turns the box into a sphere.
      if (type == OBJ_C_BV_Cylinder) OBJ_BV_Convert(caster->pst_BV, OBJ_C_BV_AABBox);
      if (OBJ_BV_GetType(caster->pst_BV) != OBJ_C_BV_Sphere) OBJ_BV_Convert(caster->pst_BV, OBJ_C_BV_Sphere);
    }
    for (i32 i = 0; i < m_ReceiverCount && hasVolume; ++i) {
      Receiver& rec = m_aReceivers[i];
      OBJ_tdst_GameObject* o = rec.object;
      GRO_tdst_Geometry* g = GeometryOf(o);
      if (!g) continue;
      OBJ_tdst_Visual* v = OBJ_pst_GetVisual(o);
      dd->pst_CurrentObject = o;
      dd->pst_CurrentGraphicObject = &g->st_Header;
      GRO_gst_DrawState.pst_CurrentGeometry = g;
      // Receivers that do not overlap the caster are skipped, which saves redrawing them for this
      // shadow.
      if (!COL_ObjectsOverlap(o, caster)) continue;
      if (!g->b_NoDeviceBuffer && g->pst_DeviceBuffer)
        PCStream::Get().Select(g->l_BufferKind == 3 ? 3 : 2, static_cast<PCVertexBufferBase*>(g->pst_DeviceBuffer.get()),
                               static_cast<PCVertexBufferBase*>(v->pst_VertexBuffer.get()));
      rs.SetWorldMatrix(rec.matrix);
      // Texture coordinates come from the receiver's points: object to world, then through the
      // caster's view and projection into the texture.
      const PCMatrix tt = PCMatrix_Multiply(FoldedWorld(o), T);
      rs.SetTextureTransform(&tt);
      const GRO_tdst_Element* el = g->dst_Element.get();
      const u32 points = g->l_NbPoints > 0 ? static_cast<u32>(g->l_NbPoints) : 0;
      for (i32 k = 0; el && k < g->l_NbElements; ++k) {
        const u32 flags = ElementMaterialFlags(v->pst_Material.get(), el[k].l_MaterialId);
        // An element needs bit 0x80 and must not have 0x40: flags 0x80 pass, 0xC0 and 0x00 do not.
        if (!(flags & 0x80) || (flags & 0x40)) continue;
        if (dd->st_Driver.DrawElement) dd->st_Driver.DrawElement(&el[k], g->dst_Point.get(), nullptr, points);
      }
    }
    if (hasVolume) std::memcpy(caster->pst_BV.get(), &saved, OBJ_C_BVShortSize);
    // Runs even when the caster has no volume and nothing was drawn, so the texture is free for
    // the next frame.
    if (s.textureSlot >= 0 && s.textureSlot < 16) m_abTextureInUse[s.textureSlot] = 0;
    s.textureSlot = -1;
  }
  // Takes the shadow mapping off again so that later drawing uses its ordinary texture
  // coordinates.
  rs.SetTextureTransform(nullptr);
  m_ReceiverCount = 0;
  PixelShaderMgr::Get().Set(0);
}

// ---------------------------------------------------------------- driver entry

void Xbox_SetRenderTarget(i32 target, i32 clear) {
  PCRender* render = PCRender_GetRenderer();
  gpu::Device* d = render ? render->GetDevice() : nullptr;
  if (!d) return;
  // -1 returns to the renderer's own target and viewport; RenderCaster ends with this.
  if (target == -1) {
    render->RestoreRenderTarget();
    render->SetViewport(nullptr, false);
    return;
  }
  const u32 s = PCTextureMgr::Get().m_ShadowSize;
  if (s == 0 || target < 0) return;
  PCTextureMgr::Get().SetShadowRenderTarget(static_cast<u32>(target));
  // Leaves a border of one texel: a 256 texture is drawn from 1 to 254. Clear is limited to the
  // viewport as well, so the border keeps the zero written by CreateShadowTextures.
  const gpu::Viewport v = {1, 1, s - 2, s - 2, 0.0f, 1.0f};
  d->SetViewport(v);
  if (clear) d->Clear(0, nullptr, gpu::kClearTarget, 0, 1.0f, 0);
}
