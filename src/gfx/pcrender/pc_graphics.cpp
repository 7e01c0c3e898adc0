// The renderer's driver entries and element drawing.
#include "gfx/pcrender/pc_graphics.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <map>
#include <vector>

#include "base/log/log.h"
#include "engine/obj/obj.h"
#include "frontend/settings/settings.h"
#include "gfx/gdi/gdi.h"
#include "gfx/geo/geo.h"
#include "gfx/mat/mat.h"
#include "gfx/pcrender/pc_buffer_mgr.h"
#include "gfx/pcrender/pc_managers.h"
#include "gfx/pcrender/pc_render.h"
#include "gfx/pcrender/pc_render_state.h"
#include "gfx/pcrender/pc_stream.h"
#include "gfx/pcrender/pc_texture_mgr.h"
#include "gfx/pcrender/pixel_shader_mgr.h"
#include "gfx/pcrender/vertex_shader_mgr.h"
#include "gfx/tex/tex.h"
#include "gfx/tex/tex_file.h"
#include "platform/clock.h"

namespace {

// Exchanges the lowest byte with the third and leaves alpha and green alone, so 0x11223344 becomes
// 0x11443322. It is its own inverse: swapping a colour twice gives the first value back, so every
// path to the device has to swap an odd number of times.
u32 SwapRedBlue(u32 c) { return (c & 0xFF00FF00u) | (c & 0xFF) << 16 | ((c >> 16) & 0xFF); }

// Null while the renderer has no device, so callers test the result before drawing.
gpu::Device* Device() { return PCRender_GetRenderer()->GetDevice(); }

// Geometry flags of the display data.
constexpr u32 kGF_UVsByPoint = 0x2;
constexpr u32 kGF_FaceMappedStrips = 0x10;
// For triangle lists: the coordinate array holds three pairs a triangle, in triangle order, and
// the corner's own UV index is not used.
constexpr u32 kGF_FaceMapped = 0x2000;

// Each code must describe the matching vertex struct below, field for field. HelperBuffer also
// uses the codes as map keys, so two different layouts may not share one.
constexpr u32 kFvfScreenRect = 0x144;
constexpr u32 kFvfSprite = 0x142;
constexpr u32 kFvfPointSprite = 0x62;

// The dynamic buffers of the drawing helpers, one held reference each while
// the device lives.
std::map<u32, PCDynVertexBuffer*> g_HelperBuffers;

// One buffer per vertex format, made on first use. Capacity and stride count only while the entry
// is still empty; later calls get the existing buffer whatever they pass. If creation gives null,
// the entry stays null and the next call tries again.
PCDynVertexBuffer* HelperBuffer(u32 capacity, u32 stride, u32 fvf) {
  PCDynVertexBuffer*& b = g_HelperBuffers[fvf];
  if (!b) b = PCBufferMgr::Get().GetDynVertexBuffer(capacity, stride, fvf);
  return b;
}

// Xbox_l_Close calls this before the buffer manager shuts down, while the references can still be
// given back. Clearing the map makes HelperBuffer ask for new buffers after the next init.
void ReleaseHelperBuffers() {
  for (auto& [fvf, b] : g_HelperBuffers)
    if (b) b->Release();
  g_HelperBuffers.clear();
}

// How many colours the work block's colour pointer reaches: the rest of the
// work block's own array, else the count word in front of a geometry's or
// visual's colour block.
u32 ColorCount(const GRO_tdst_VertexWork& w) {
  // The pointer may start inside the work array: at entry 10 it reaches GRO_Cul_WorkMaxPoints - 10
  // colours. Any other block must carry its count in the word before the first colour, because
  // that word is read without a check. The pointer must not be null; VertexColor tests it first.
  const u32* work = w.aul_Colors;
  if (w.pul_Colors >= work && w.pul_Colors < work + GRO_Cul_WorkMaxPoints)
    return static_cast<u32>(work + GRO_Cul_WorkMaxPoints - w.pul_Colors);
  return w.pul_Colors[-1];
}

// The colour of vertex i by the helpers' rule: the work block's colour of
// the point (or its constant), the draw mode's forced alpha, the XOR mask.
// A colour block shorter than the points gives 0 for the rest.
u32 VertexColor(u32 i) {
  // The order matters: the forced alpha is ORed in, then the XOR mask is applied, and red and blue
  // are swapped last, so both masks work on the engine's colour order. With colour 0x00102030,
  // forced alpha 0xFF000000 and mask 0 the vertex gets 0xFF302010.
  const GRO_tdst_VertexWork& w = GRO_gst_VertexWork;
  u32 c = w.ul_ColorConstant;
  if (w.pul_Colors) c = i < ColorCount(w) ? w.pul_Colors[i] : 0;
  return SwapRedBlue((c | PCDrawModeState::Get().m_ForcedAlpha) ^ w.ul_AlphaOverride);
}

// How many coordinate pairs the array handed to DrawElement holds.
u32 UVCapacity(const float (*uvs)[2], u32 pointCount) {
  // Recognises the array by its address. The geometry's own array has a stored count, a pointer
  // into the work block reaches to the end of that block, and any other array is taken to hold one
  // pair per point. The index checks before drawing rely on this number.
  const GRO_tdst_Geometry* g = GRO_gst_DrawState.pst_CurrentGeometry;
  if (g && uvs == g->dst_UV.get()) return g->l_NbUVs > 0 ? static_cast<u32>(g->l_NbUVs) : 0;
  const float (*work)[2] = GRO_gst_VertexWork.af_UV;
  if (uvs >= work && uvs < work + GRO_Cul_WorkMaxPoints) return static_cast<u32>(work + GRO_Cul_WorkMaxPoints - uvs);
  return pointCount;
}

// Already in pixels with rhw 1, so no matrix applies to it. The field order is what the device
// reads and must stay in step with kFvfScreenRect.
struct ScreenVertex {
  float x, y, z, rhw;
  u32 color;
  float u, v;
};
static_assert(sizeof(ScreenVertex) == 28);

struct SpriteVertex {
  float x, y, z;
  u32 color;
  float u, v;
};
static_assert(sizeof(SpriteVertex) == 24);

struct PointVertex {
  float x, y, z;
  float size;
  u32 color;
};
static_assert(sizeof(PointVertex) == 20);

// The corners must run round the rectangle, because the shared quad indices join them into two
// triangles. Callers set and apply their draw mode first; this function sets only the render state
// and the stream, and invalidates the draw mode after the draw so that the next element does not
// rely on it.
i32 DrawScreenQuad(const ScreenVertex (&quad)[4]) {
  gpu::Device* d = Device();
  if (!d) return gpu::kInvalidCall;
  PCDynVertexBuffer* vb = HelperBuffer(4, sizeof(ScreenVertex), kFvfScreenRect);
  std::memcpy(vb->Lock(4), quad, sizeof quad);
  PCRenderState::Get().ResetMode();
  PCStream::Get().Select(PCSL_ScreenRect, vb, nullptr);
  PCRenderState::Get().Commit();
  PCIndexBuffer* ib = PCBufferMgr::Get().GetQuadIndexBuffer(1);
  ib->Upload();
  d->SetIndices(ib->m_pIB);
  // The indices run from 0 to 3 for this quad; m_First as base vertex moves them to where the lock
  // placed the vertices in the dynamic buffer.
  const gpu::Result hr = d->DrawIndexedPrimitive(gpu::kTriangleList, static_cast<i32>(vb->m_First), 0, 4, 0, 2);
  PCDrawModeState::Get().Invalidate();
  return hr;
}

// The pair of a strip or triangle corner, checked against the arrays.
bool StripsFit(const GRO_tdst_Strips* s, u32 pointCount, u32 uvCount, bool uvByPair) {
  // Runs over the whole element before anything is locked, so a bad index skips the element rather
  // than leaving half of it drawn. No strips at all is valid, as is a strip of zero vertices
  // without pairs. UV indices are checked only when the caller will read them.
  const GRO_tdst_Strip* strip = s->pst_Strip.get();
  if (s->l_NbStrips && !strip) return false;
  for (u32 i = 0; i < s->l_NbStrips; ++i) {
    const u32 n = strip[i].l_NbVertices;
    const GRO_tdst_StripPair* p = strip[i].pst_Pairs.get();
    if (n && !p) return false;
    for (u32 k = 0; k < n; ++k) {
      if (p[k].uw_Point >= pointCount) return false;
      if (uvByPair && p[k].uw_UV >= uvCount) return false;
    }
  }
  return true;
}

bool TrianglesFit(const GRO_tdst_Element* e, u32 pointCount, u32 uvCount, u32 uvMode) {
  const GRO_tdst_Triangle* t = e->dst_Triangle.get();
  if (!t) return false;
  const u32 n = static_cast<u32>(e->l_NbTriangles);
  // Face-mapped coordinates are read at 3 * i + c, so ten triangles need thirty pairs. The product
  // is 64-bit so that a large triangle count cannot wrap and pass.
  if (uvMode == 2 && 3ull * n > uvCount) return false;
  for (u32 i = 0; i < n; ++i) {
    for (int c = 0; c < 3; ++c) {
      if (t[i].auw_Index[c] >= pointCount) return false;
      if (uvMode == 1 && t[i].auw_UV[c] >= uvCount) return false;
    }
  }
  return true;
}

// A palette to the texture manager, loaded or refreshed. The palette load
// swaps red and blue exactly when the upload swaps the 32-bit texels, but
// from the other order: a palette read without the setting is red low, an
// image red high. One swap here puts the colours in the order of the texels
// handed over, so that an indexed texel and a 32-bit texel of one colour
// reach the device alike, after a load as after a refresh.
void SendPalette(const TEX_tdst_Palette* palette, i32 slot, bool load) {
  // A palette without colours sends nothing, neither on load nor on refresh.
  if (!palette->pul_Colors) return;
  const u32 count = (palette->uw_Flags & 1) ? 16 : 256;
  const u32* colors = palette->pul_Colors.get();
  // A 16-colour palette leaves the other 240 entries zero. The array is on the stack and the
  // descriptor only points to it, so it is valid just for the duration of the manager call.
  u32 entries[256] = {};
  for (u32 i = 0; i < count; ++i) entries[i] = SwapRedBlue(colors[i]);
  PCPaletteDescriptor desc;
  desc.entries = entries;
  desc.flags = palette->uw_Flags;
  if (load)
    PCTextureMgr::Get().LoadPalette(slot, desc);
  else
    PCTextureMgr::Get().SetPalette(slot, desc);
}

void BadElement() { LOG_Printf("[Error] Xbox_DrawElementImmediate() - Element indices out of range, element skipped\n"); }

}  // namespace

// ---------------------------------------------------------------- lifecycle

i32 Xbox_l_Init(plat::Window* window, GDI_tdst_DisplayData* dd) {
  GDI_gpst_CurrentDisplayData = dd;
  PCRender* render = PCRender_GetRenderer();
  // The device has to exist before the rest, since every manager below is handed it. If creation
  // fails the function returns at once: the display data is set, but no manager has been
  // initialised.
  const gpu::Result hr = render->Create(window, dd);
  if (gpu::Failed(hr)) return hr;
  gpu::Device* device = render->GetDevice();
  PCStream::Get().Init(device);
  PCEffectMgr::Get().Init(device, dd);
  VertexShaderMgr::Get().Init(device);
  PCTextureMgr::Get().Init(device, 500, 150);
  PixelShaderMgr::Get().Init(device);
  PCRenderState::Get().SetDevice(device);
  PCDrawModeState::Get().SetDevice(device);
  PCDrawModeState::Get().Invalidate();
  PCBufferMgr::Get().Init(device);
  PCOffscreenTarget::Get().Init(device);
  PCOcclusionMgr::Get().Init(device);
  PCColorDiffusionList::Get().SetDevice(device);
  ShadowMgr::Get().SetDevice(device);
  render->RestoreRenderTarget();
  render->SetViewport(nullptr, false);
  return hr;
}

i32 Xbox_l_Close(GDI_tdst_DisplayData*) {
  // Taken down from the users to the owner: effects, streams and helper buffers let go first, then
  // the buffer, texture and shader managers, and only then the renderer. The managers' device
  // pointers are cleared so that none keeps a device that is gone.
  PCEffectMgr::Get().Shutdown();
  PCStream::Get().Release();
  ReleaseHelperBuffers();
  PCRender* render = PCRender_GetRenderer();
  if (render->m_pClearVB) render->m_pClearVB->Release();
  render->m_pClearVB = nullptr;
  // Xbox_DrawElementImmediate and Xbox_DrawStripPairs test this pointer before they lock, so
  // clearing it stops immediate drawing until a buffer is set again.
  render->m_pDynVB = nullptr;
  PCBufferMgr::Get().Shutdown();
  PCTextureMgr::Get().ReleaseAll();
  PCTextureMgr::Get().m_pDevice = nullptr;
  PixelShaderMgr::Get().ReleaseDeviceObjects();
  VertexShaderMgr::Get().ReleaseDeviceObjects();
  PCOffscreenTarget::Get().Release();
  PCOffscreenTarget::Get().m_pDevice = nullptr;
  PCOcclusionMgr::Get().ReleaseDeviceObjects();
  PCOcclusionMgr::Get().Init(nullptr);
  ShadowMgr::Get().SetDevice(nullptr);
  PCColorDiffusionList::Get().SetDevice(nullptr);
  PCRender_GetRenderer()->Release();
  PCRenderState::Get().SetDevice(nullptr);
  PCDrawModeState::Get().SetDevice(nullptr);
  return 0;
}

i32 Xbox_l_Clear(u32 flags, u32 color) {
  gpu::Device* d = Device();
  if (!d) return gpu::kInvalidCall;
  // Bit 0 clears the colour, bit 1 clears depth and stencil together; 3 clears all of them. Depth
  // goes to 1.0, the far end of the viewport's range, and stencil to 0.
  u32 f = 0;
  if (flags & 1) f |= gpu::kClearTarget;
  if (flags & 2) f |= gpu::kClearZBuffer | gpu::kClearStencil;
  return d->Clear(0, nullptr, f, SwapRedBlue(color), 1.0f, 0);
}

void Xbox_Flip() {
  PCRender* render = PCRender_GetRenderer();
  gpu::Device* d = render->GetDevice();
  PCDrawModeState::Get().Invalidate();
  if (!d) {
    // No device to wait for the display: an idle loop must not spin.
    plat::SleepMs(1);
    return;
  }
  // Present has to come outside a scene, so the scene is closed before it and a new one opened
  // right after. Between two flips a scene is therefore open, and the drawing functions here do
  // not begin one. The lost-device check follows once the frame has been handed over.
  d->EndScene();
  d->Present();
  d->BeginScene();
  render->CheckDeviceLost();
  PCBufferMgr::Get().EndFrame();
}

// ---------------------------------------------------------------- transforms

i32 Xbox_SetMatrix(const MATH_tdst_Matrix* matrix) {
  // A null matrix keeps the current world matrix.
  if (matrix) PCRenderState::Get().SetWorldMatrix(PCMatrix_FromEngine(matrix));
  return 0;
}

void Xbox_SetCamera(CAM_tdst_Camera* cam) {
  GDI_tdst_DisplayData* dd = GDI_gpst_CurrentDisplayData;
  if (!cam || !dd) return;
  const GameSettingsMgr& settings = GSM_Get();
  const i32 W = settings.GetWidth(), H = settings.GetHeight();
  const GDI_tdst_ViewSettings& vs = dd->st_ViewSettings;
  // R is height over width. Aspect indices 1 to 6 take it from the screen size in the settings,
  // any other index from f_Aspect.
  const float R = (vs.l_AspectIndex >= 1 && vs.l_AspectIndex <= 6)
                      ? static_cast<float>(H) / static_cast<float>(W)
                      : vs.f_Aspect;
  // F is the height of the picture as a fraction of its width. On 1280 x 720 with R = 0.5625,
  // ratio 0.75 and zoom 1, F is 0.421875, so a picture as wide as the screen is 540 pixels high.
  const float F = vs.f_Ratio * cam->f_Zoom * R;
  i32 w, h;
  // Starts from the full height and derives the width. Flag bit 0 switches to the full width when
  // the picture would be too wide, bit 1 when it would be too narrow. On 1280 x 720 with F = 0.5
  // the width comes to 1440; with bit 0 set the picture becomes 1280 x 640.
  if (vs.ul_Flags & GDI_Cul_VS_FitHeight) {
    h = H;
    w = static_cast<i32>(static_cast<float>(H) / F);
    if (((vs.ul_Flags & 1) && w > W) || ((vs.ul_Flags & 2) && w < W)) {
      w = W;
      h = std::min(static_cast<i32>(static_cast<float>(W) * F), H);
    }
  } else {
    // The mirror case: full width first. On 1280 x 720 with F = 0.75 the height comes to 960, and
    // bit 0 turns the picture into 960 x 720.
    w = W;
    h = static_cast<i32>(static_cast<float>(W) * F);
    if (((vs.ul_Flags & 1) && h > H) || ((vs.ul_Flags & 2) && h < H)) {
      w = static_cast<i32>(static_cast<float>(H) / F);
      h = H;
    }
    // Without a matching flag bit the height is simply cut to the screen and the width kept: 1280
    // x 960 becomes 1280 x 720.
    h = std::min(h, H);
  }
  // A horizontal scale of zero marks a camera whose viewport was not set. It gets the full
  // picture, and the defaults are written back into the camera.
  if (cam->f_ViewportScaleX == 0.0f) {
    cam->f_ViewportLeft = cam->f_ViewportTop = 0.0f;
    cam->f_ViewportScaleX = cam->f_ViewportScaleY = 1.0f;
  }
  // The viewport's left and top are fractions of the fitted picture, which is itself centred on
  // the screen. A 540-pixel picture on a 720-pixel screen has bars of 90, so top 0 gives y = 90
  // and top 0.5 gives y = 360.
  const i32 x = static_cast<i32>(static_cast<float>(w) * cam->f_ViewportLeft + static_cast<float>((W - w) / 2));
  const i32 y = static_cast<i32>(static_cast<float>(h) * cam->f_ViewportTop + static_cast<float>((H - h) / 2));
  gpu::Viewport vp;
  vp.x = static_cast<u32>(x);
  vp.y = static_cast<u32>(y);
  vp.width = static_cast<u32>(static_cast<i32>(static_cast<float>(w) * cam->f_ViewportScaleX));
  vp.height = static_cast<u32>(static_cast<i32>(static_cast<float>(h) * cam->f_ViewportScaleY));
  vp.minZ = 0.0f;
  vp.maxZ = 1.0f;
  // The camera keeps the final pixel position of its viewport, centring included.
  cam->l_ViewportX = x;
  cam->l_ViewportY = y;

  // The field of view spans the height when the picture fits the height, else the width. At 90
  // degrees s is 1: with R = 0.5625 the scales are 0.5625 and -1 in the first case, 1 and about
  // -1.78 in the second. The minus sign makes positive view y point down the screen.
  const float s = 1.0f / std::tan(cam->f_FieldOfVision * 0.5f);
  PCMatrix p = PCMatrix_Identity();
  if (vs.ul_Flags & GDI_Cul_VS_FitHeight) {
    p.m[0][0] = s * R;
    p.m[1][1] = -s;
  } else {
    p.m[0][0] = s;
    p.m[1][1] = -(s / R);
  }
  const float n = cam->f_NearPlane, f = cam->f_FarPlane;
  p.m[2][2] = (n + f) / (f - n);
  // Copies view-space z into w, and m[3][3] is zeroed to match, so the perspective divide is by
  // the distance along the view axis.
  p.m[2][3] = 1.0f;
  p.m[3][2] = -0.05f;
  p.m[3][3] = 0.0f;
  PCRenderState::Get().SetProjection(p);
  PCRender_GetRenderer()->SetViewport(&vp, true);
}

// ---------------------------------------------------------------- rectangles

i32 Xbox_l_DrawRectangle(float x, float y, float w, float h, u32 color, u32 blendMode) {
  PCDrawModeState& ds = PCDrawModeState::Get();
  // Only the low four bits of the blend mode are kept; they land in bits 16 to 19 of the draw
  // mode, and the mask stops larger values from reaching other flags.
  ds.SetDrawMode((blendMode & 0xF) << 16 | 0x200, 0, -1);
  ds.Apply(0x800);
  const PCRender* r = PCRender_GetRenderer();
  const float bw = static_cast<float>(r->m_PresentParams.backBufferWidth);
  const float bh = static_cast<float>(r->m_PresentParams.backBufferHeight);
  // Position is in pixels but size is a fraction of the back buffer: on a buffer 640 wide, x = 10
  // and w = 0.5 cover 9.5 to 329.5. The half pixel lines the edges up with pixel borders, since
  // the device puts pixel centres at whole coordinates.
  const float x0 = x - 0.5f, y0 = y - 0.5f;
  const float x1 = x + w * bw - 0.5f, y1 = y + h * bh - 0.5f;
  const u32 c = SwapRedBlue(color);
  const ScreenVertex quad[4] = {{x0, y0, 0.0f, 1.0f, c, 0.0f, 0.0f},
                                {x1, y0, 0.0f, 1.0f, c, 1.0f, 0.0f},
                                {x1, y1, 0.0f, 1.0f, c, 1.0f, 1.0f},
                                {x0, y1, 0.0f, 1.0f, c, 0.0f, 1.0f}};
  return DrawScreenQuad(quad);
}

i32 Xbox_DrawRotatedRectangle(float x1, float y1, float x2, float y2, float leftU, float topV, float rightU,
                              float bottomV, u32 color0, u32 color1, u32 color2, u32 color3, float angle,
                              u32 blendMode, gpu::Texture* texture) {
  PCDrawModeState& ds = PCDrawModeState::Get();
  ds.SetDrawMode((blendMode & 0xF) << 16 | 0x204, 0, -1);
  // The draw mode is set with slot -1, so the texture comes from this override. It has to be set
  // before Apply, which sends the state.
  ds.SetOverrideTexture(texture);
  ds.Apply(0x800);
  // Both corners are in pixels here, unlike Xbox_l_DrawRectangle, and the rectangle turns about
  // its midpoint.
  const float cx = (x1 + x2) / 2.0f, cy = (y1 + y2) / 2.0f;
  const float ca = std::cos(angle), sa = std::sin(angle);
  auto corner = [&](float px, float py, float u, float v, u32 color) {
    const float dx = px - cx, dy = py - cy;
    // Red, green and blue halved: the stage doubles them (modulate 2x).
    const u32 c = SwapRedBlue(color);
    // The mask removes the bit that each channel's shift pushes into the channel below: 0xFF804020
    // becomes 0xFF402010, with alpha kept whole.
    const u32 half = (c & 0xFF000000u) | ((c >> 1) & 0x7F7F7Fu);
    // Screen y grows downward, so a positive angle, in radians, turns counter-clockwise as seen:
    // at a quarter turn a corner straight to the right of the centre moves straight above it.
    return ScreenVertex{cx + dx * ca + dy * sa, cy - dx * sa + dy * ca, 0.0f, 1.0f, half, u, v};
  };
  const ScreenVertex quad[4] = {corner(x1, y1, leftU, topV, color0), corner(x2, y1, rightU, topV, color1),
                                corner(x2, y2, rightU, bottomV, color2), corner(x1, y2, leftU, bottomV, color3)};
  return DrawScreenQuad(quad);
}

// ---------------------------------------------------------------- sprites

i32 Xbox_l_DrawSprites(const void* element, const MATH_tdst_Vector* points) {
  const auto* e = static_cast<const GRO_tdst_SpriteElement*>(element);
  gpu::Device* d = Device();
  GDI_tdst_DisplayData* dd = GDI_gpst_CurrentDisplayData;
  if (!e || !d) return 0;
  const u32 count = e->l_NbSprites > 0 ? static_cast<u32>(e->l_NbSprites) : 0;
  // Each sprite is one 32-bit word used twice: the low 16 bits are the point index, and the whole
  // word read as a float is the size factor. The index sits in the low mantissa bits and changes
  // the size by less than one percent: 0x3F800005 means point 5 at a factor of just over 1.
  const u32* words = reinterpret_cast<const u32*>(e->pst_Sprites.get());
  // The element's two parameters are floats stored as raw bits, hence bit_cast and not a
  // conversion.
  const float size = std::bit_cast<float>(e->ul_Param1);
  const float ratio = std::bit_cast<float>(e->ul_Param2);
  // The point indices stay inside the current geometry's points.
  const GRO_tdst_Geometry* g = GRO_gst_DrawState.pst_CurrentGeometry;
  const u32 pointCount = g && g->l_NbPoints > 0 ? static_cast<u32>(g->l_NbPoints) : 0;
  u32 drawn = 0;
  if (points && words) {
    for (u32 i = 0; i < count; ++i)
      if ((words[i] & 0xFFFF) < pointCount) ++drawn;
    // All or nothing: a single index outside the points drops the whole element. The state below
    // is still selected and committed when nothing is left to draw.
    if (drawn != count) {
      LOG_Printf("[Error] Xbox_l_DrawSprites() - Sprite indices out of range, sprites skipped\n");
      drawn = 0;
    }
  }
  PCRenderState& rs = PCRenderState::Get();
  PCDrawModeState& ds = PCDrawModeState::Get();
  (void)dd;
  if (rs.m_Mode & PCRS_PointSprites) {
    ds.Apply(0x1000800);
    // Asks for room for at least one vertex, so an empty element does not create a buffer of zero
    // size.
    PCDynVertexBuffer* vb = HelperBuffer(drawn ? drawn : 1, sizeof(PointVertex), kFvfPointSprite);
    if (drawn) {
      auto* v = reinterpret_cast<PointVertex*>(vb->Lock(drawn));
      for (u32 i = 0; i < drawn; ++i) {
        const u32 p = words[i] & 0xFFFF;
        const float k = std::bit_cast<float>(words[i]);
        v[i] = {points[p].x, points[p].y, points[p].z, size * k * 2000.0f, VertexColor(p)};
      }
    }
    PCStream::Get().Select(PCSL_PointSprite, vb, nullptr);
    rs.Commit();
    if (!drawn) return 0;
    return d->DrawPrimitive(gpu::kPointList, vb->m_First, drawn);
  }
  ds.Apply(0x1000800);
  const PCMatrix m = PCRender_CurrentMatrix();
  // The first two matrix columns are the directions, in the space of the points, along which its x
  // and y results grow. Corners shifted along A and B therefore face the viewer without a matrix
  // per sprite. The ratio stretches only A, the horizontal one.
  const MATH_tdst_Vector c1 = {m.m[0][0], m.m[1][0], m.m[2][0]};
  const MATH_tdst_Vector c2 = {m.m[0][1], m.m[1][1], m.m[2][1]};
  const MATH_tdst_Vector A = {size * ratio * c1.x, size * ratio * c1.y, size * ratio * c1.z};
  const MATH_tdst_Vector B = {size * c2.x, size * c2.y, size * c2.z};
  PCDynVertexBuffer* vb = HelperBuffer(4 * (drawn ? drawn : 1), sizeof(SpriteVertex), kFvfSprite);
  if (drawn) {
    auto* v = reinterpret_cast<SpriteVertex*>(vb->Lock(4 * drawn));
    const float sa[4] = {1, -1, -1, 1}, sb[4] = {-1, -1, 1, 1};
    const float us[4] = {0, 1, 1, 0}, vs[4] = {0, 0, 1, 1};
    for (u32 i = 0; i < drawn; ++i) {
      const u32 p = words[i] & 0xFFFF;
      const float k = std::bit_cast<float>(words[i]);
      const u32 color = VertexColor(p);
      for (int c = 0; c < 4; ++c) {
        // Corners go k times A and B to both sides of the point, so a quad is twice size * k high
        // when the second column has length 1. The order runs round the quad, as the shared quad
        // indices expect.
        v[4 * i + c] = {points[p].x + k * (sa[c] * A.x + sb[c] * B.x), points[p].y + k * (sa[c] * A.y + sb[c] * B.y),
                        points[p].z + k * (sa[c] * A.z + sb[c] * B.z), color, us[c], vs[c]};
      }
    }
  }
  PCStream::Get().Select(PCSL_Sprite, vb, nullptr);
  // Set after the stream is selected and before Commit, so that the commit already sees the
  // vertices as built by the CPU.
  rs.SetModeBits(PCRS_CpuVertices, PCRS_CpuVertices);
  rs.Commit();
  if (!drawn) return 0;
  PCIndexBuffer* ib = PCBufferMgr::Get().GetQuadIndexBuffer(drawn);
  ib->Upload();
  d->SetIndices(ib->m_pIB);
  // Four vertices and two triangles a sprite: three sprites make 12 vertices and 6 triangles.
  return d->DrawIndexedPrimitive(gpu::kTriangleList, static_cast<i32>(vb->m_First), 0, 4 * drawn, 0, 2 * drawn);
}

// ---------------------------------------------------------------- requests, fog

void Xbox_SetFog(const GDI_tdst_Fog* fog) {
  const GameSettingsMgr& settings = GSM_Get();
  PCDrawModeState& ds = PCDrawModeState::Get();
  PCRenderState& rs = PCRenderState::Get();
  // Fog needs all four: a description, its enable bit, the pixel fog capability and the video
  // option. Anything else, a null pointer included, switches it off in both state objects, so fog
  // from an earlier request does not linger.
  if (fog && (fog->uc_Flags & 1) && (settings.GetCaps() & GSM_kCapsPixelFog) && settings.GetVideoOption(8)) {
    if (gpu::Device* d = Device()) d->SetRenderState(gpu::kRsFogColor, SwapRedBlue(fog->ul_Color));
    ds.SetFogOn(true);
    rs.SetFog(true, fog->f_Start, fog->f_End, fog->f_Density);
  } else {
    ds.SetFogOn(false);
    rs.SetFog(false, 0.0f, 0.0f, 0.0f);
  }
}

u32 Xbox_l_Request(u32 id, uintptr_t argument) {
  // The argument's meaning depends on the id: a pointer for fog and procedural pixels, a slot
  // number for palettes. The result is 0 in every case, even for an unsupported id, so callers
  // learn nothing from it.
  switch (id) {
    case GDI_Cul_Request_SetFog:
      Xbox_SetFog(reinterpret_cast<const GDI_tdst_Fog*>(argument));
      break;
    case GDI_Cul_Request_ReloadPalette:
      if (TEX_tdst_Palette* p = TEX_GetPalette(static_cast<i16>(argument)))
        SendPalette(p, static_cast<i32>(argument), false);
      break;
    case GDI_Cul_Request_ProceduralPixels:
      // New pixels of a procedural texture, as large as its instance says.
      if (const auto* px = reinterpret_cast<const TEX_tdst_ProceduralPixels*>(argument)) {
        // The pixels are taken only if the texture is still a known procedural and the pointer is
        // the one it holds now; otherwise the request is dropped. The size comes from that
        // instance, not from the message.
        if (const TEX_tdst_Procedural* p = TEX_FindProcedural(px->w_Texture))
          if (p->pul_Pixels == px->pul_Pixels)
            PCTextureMgr::Get().UpdatePixels(px->w_Texture, px->pul_Pixels, p->uw_Width, p->uw_Height);
      }
      break;
    case 31:
    case 32:
    case 35:
      break;
    default:
      LOG_DebugPrintf("\nWARNING: Xbox_l_Request(): Unsupported request id (0x%08x)\n", id);
      break;
  }
  return 0;
}

void Xbox_SetDrawMode(i16 texture, u32 flags, u32 color) {
  // Only the alpha byte of the colour is passed on: 0x80FFFFFF hands over 0x80.
  PCDrawModeState::Get().SetDrawMode(flags, color >> 24, texture);
}

i32 Xbox_IsEffectAllowed(const GameSettingsMgr* settings, i32 effect) {
  if (!settings) return 0;
  // Each effect number depends on its own video option, and colour diffusion (21) also on a
  // capability of the device. Numbers without a case here are refused, even if the effect manager
  // has an effect for them.
  switch (effect) {
    case 1: return settings->GetVideoOption(4);
    case 4: return settings->GetVideoOption(3);
    case 17: return settings->GetVideoOption(0);
    case 21: return settings->GetVideoOption(2) && (settings->GetCaps() & GSM_kCapsColorDiffusion);
    case 22: return settings->GetVideoOption(1);
    default: return 0;
  }
}

// ---------------------------------------------------------------- textures

i32 Xbox_l_LoadTexture(GDI_tdst_DisplayData*, TEX_tdst_Texture*, TEX_tdst_FileInfo* info, i16 slot) {
  if (!info || !info->p_Pixels) return 0;
  PCTextureDescriptor desc;
  // A target value of zero means the file's own value stands, separately for width, height and
  // depth.
  desc.width = info->uw_TargetWidth ? info->uw_TargetWidth : info->uw_Width;
  desc.height = info->uw_TargetHeight ? info->uw_TargetHeight : info->uw_Height;
  desc.bpp = info->uc_TargetBPP ? info->uc_TargetBPP : info->uc_BPP;
  desc.kind = info->uc_Format;
  desc.data = info->p_Pixels;
  if (desc.width == 0 || desc.height == 0) return 0;
  // Bytes per compressed block; 0 marks formats stored texel by texel, and only those can enter
  // the expansion below.
  const u32 block = desc.kind == TEX_Format_Block4                                      ? 8
                    : (desc.kind == TEX_Format_Block8a || desc.kind == TEX_Format_Block8b) ? 16
                                                                                          : 0;
  // The stored levels below the top one, as the core read them: none once
  // the pixels were resized, never more than the full chain.
  u32 stored = 0;
  if (desc.width == info->uw_Width && desc.height == info->uw_Height) {
    stored = info->ul_MipmapCount;
    // Counts the halvings of the longer side down to one texel: 256 x 64 gives 8 levels below the
    // top one, so a file claiming 12 is cut to 8.
    u32 chain = 0;
    while ((std::max<u32>(desc.width, desc.height) >> (chain + 1)) != 0) ++chain;
    stored = std::min(stored, chain);
  }
  desc.flags = info->uw_FileFlags & TEX_Cuw_FF_Mipmaps;
  desc.mipLevels = static_cast<u8>(stored);
  // Computed in 64 bits and refused if it does not fit the descriptor's 32-bit size, since a
  // wrapped size would describe too little data.
  const u64 bytes = TEX_StoredBytes(desc.width, desc.height, desc.bpp, block, stored);
  if (bytes > 0xFFFFFFFFu) return 0;
  desc.size = static_cast<u32>(bytes);
  // 24-bit and 16-bit texels become 32-bit colours, red in the low byte
  // like the 32-bit texels handed over.
  std::vector<u32> expanded;
  // The size covers all stored levels, so one pass expands the whole chain. The vector is declared
  // outside this block because the descriptor points into it until LoadTexture returns.
  if (!block && (desc.bpp == 24 || desc.bpp == 16)) {
    const u32 unit = desc.bpp / 8;
    const u32 count = desc.size / unit;
    expanded.resize(count);
    const u8* p = info->p_Pixels;
    for (u32 i = 0; i < count; ++i, p += unit) {
      u32 r, g, b, a;
      if (unit == 3) {
        b = p[0];
        g = p[1];
        r = p[2];
        a = 0xFF;
      } else {
        const u32 v = p[0] | static_cast<u32>(p[1]) << 8;
        if (desc.kind == TEX_Format_4444) {
          // Multiplying by 0x11 repeats the four bits, so 0xF becomes 0xFF and 0xA becomes 0xAA:
          // the full range is reached without a division.
          a = (v >> 12) * 0x11;
          r = ((v >> 8) & 0xF) * 0x11;
          g = ((v >> 4) & 0xF) * 0x11;
          b = (v & 0xF) * 0x11;
        } else {
          // One alpha bit: fully opaque or fully clear. The five-bit channels are widened by
          // repeating their top bits, so 31 becomes 255 and 16 becomes 132.
          a = (v & 0x8000) ? 0xFF : 0;
          r = (v >> 10) & 0x1F;
          g = (v >> 5) & 0x1F;
          b = v & 0x1F;
          r = r << 3 | r >> 2;
          g = g << 3 | g >> 2;
          b = b << 3 | b >> 2;
        }
      }
      expanded[i] = a << 24 | b << 16 | g << 8 | r;
    }
    // Depth, kind, data and size change together; the descriptor has to describe the expanded
    // texels and not the file's.
    desc.bpp = 32;
    desc.kind = TEX_Format_32;
    desc.data = reinterpret_cast<const u8*>(expanded.data());
    desc.size = count * 4;
  }
  PCTextureMgr::Get().LoadTexture(slot, desc);
  return 0;
}

i32 Xbox_LoadPalette(GDI_tdst_DisplayData*, TEX_tdst_Palette* palette, i16 slot) {
  if (palette) SendPalette(palette, slot, true);
  return 0;
}

i32 Xbox_SetTexturePalette(GDI_tdst_DisplayData*, i16 texture, i16, i16 palette, i16 source) {
  PCTextureMgr& tm = PCTextureMgr::Get();
  // A source of -1 keeps the texture as it is. Otherwise the copy comes first, so that the palette
  // slot is set on the texture that will be used.
  if (source != -1) tm.CopyTexture(source, texture);
  tm.SetTexturePaletteSlot(texture, palette);
  return 0;
}

i32 Xbox_UnloadTexture(GDI_tdst_DisplayData*, i16 slot) {
  PCTextureMgr::Get().UnloadTexture(slot);
  return 0;
}

i32 Xbox_UnloadPalette(GDI_tdst_DisplayData*, i16 slot) {
  PCTextureMgr::Get().UnloadPalette(slot);
  return 0;
}

// ---------------------------------------------------------------- letterbox, second stream

void Xbox_DrawLetterbox(GDI_tdst_DisplayData* dd) {
  // The effects run before the bars, so the bars are neither blurred nor smeared, and they run
  // even when there is no letterbox to draw.
  PCEffectMgr::Get().ApplyAll();
  gpu::Device* d = Device();
  if (dd && d && dd->f_Letterbox > 0.0f) {
    // These states go straight to the device, past the draw mode object. That is why it is
    // invalidated at the end: the next element must send its states again.
    d->SetRenderState(gpu::kRsAlphaBlendEnable, 0);
    d->SetRenderState(gpu::kRsAlphaTestEnable, 0);
    d->SetRenderState(gpu::kRsZEnable, 0);
    d->SetRenderState(gpu::kRsColorWriteEnable, 0xF);
    d->SetRenderState(gpu::kRsCullMode, gpu::kCullNone);
    for (u32 stage = 0; stage < 4; ++stage) d->SetTexture(stage, nullptr);
    const PCRender* r = PCRender_GetRenderer();
    const float w = static_cast<float>(r->m_PresentParams.backBufferWidth);
    const float h = static_cast<float>(r->m_PresentParams.backBufferHeight);
    // The fraction is the height of one bar: 0.1 on a 720-pixel buffer gives 72 pixels at the top
    // and 72 at the bottom.
    const float b = h * dd->f_Letterbox;
    PCEffectMgr& fx = PCEffectMgr::Get();
    fx.DrawQuad(0.0f, 0.0f, w, b, 0xFF000000u, 0, 0, 1, 1, 0, 0, 1, 1, 0, 0, 1, 1, 0, 0, 1, 1);
    fx.DrawQuad(0.0f, h - b, w, h, 0xFF000000u, 0, 0, 1, 1, 0, 0, 1, 1, 0, 0, 1, 1, 0, 0, 1, 1);
  }
  PCDrawModeState::Get().Invalidate();
}

void Xbox_DrawSecondStream(GRO_tdst_Geometry* g, OBJ_tdst_Visual* visual) {
  const GameSettingsMgr& settings = GSM_Get();
  gpu::Device* d = Device();
  GDI_tdst_DisplayData* dd = GDI_gpst_CurrentDisplayData;
  if (!g || !visual || !d || !dd) return;
  if (!settings.GetVideoOption(5) || !(settings.GetCaps() & GSM_kCapsStreamsCount)) return;
  // The first stream is the geometry's own buffer, the second belongs to the visual.
  auto* first = static_cast<PCVertexBufferBase*>(g->pst_DeviceBuffer.get());
  auto* second = static_cast<PCVertexBufferBase*>(visual->pst_VertexBuffer.get());
  PCRenderState& rs = PCRenderState::Get();
  // Without both streams there is nothing to draw the pass from.
  if (!PCStream::Get().Select(PCSL_SecondStream, first, second)) return;
  rs.SetModeBits(PCRS_SecondStream, PCRS_SecondStream);
  rs.Commit();
  // Has to come before the stage and sampler calls below, which change what it has just set for
  // stage 0.
  PCDrawModeState::Get().Apply(dd->ul_CurrentDrawMask);
  // Multiplies the texture's alpha by the vertex alpha and spreads the product over red, green and
  // blue, so the pass uses no colour from either.
  d->SetTextureStageState(0, gpu::kTssColorOp, gpu::kTopModulate);
  d->SetTextureStageState(0, gpu::kTssColorArg1, gpu::kTaTexture | gpu::kTaAlphaReplicate);
  d->SetTextureStageState(0, gpu::kTssColorArg2, gpu::kTaDiffuse | gpu::kTaAlphaReplicate);
  // Outside the 0 to 1 range the sampler returns the zero border, so the product is zero there and
  // the texture neither repeats nor smears its edge.
  d->SetSamplerState(0, gpu::kSampAddressU, gpu::kAddressBorder);
  d->SetSamplerState(0, gpu::kSampAddressV, gpu::kAddressBorder);
  d->SetSamplerState(0, gpu::kSampBorderColor, 0);
  const GRO_tdst_Element* e = g->dst_Element.get();
  for (i32 i = 0; e && i < g->l_NbElements; ++i)
    if (auto* list = static_cast<PCIndexList*>(e[i].p_IndexBuffer.get())) list->Draw(d);
  // Stage 0 goes back to texture times diffuse, doubled, and the mode bit and second stream are
  // reset, so later elements do not draw with this pass's setup.
  d->SetTextureStageState(0, gpu::kTssColorOp, gpu::kTopModulate2x);
  d->SetTextureStageState(0, gpu::kTssColorArg1, gpu::kTaTexture);
  d->SetTextureStageState(0, gpu::kTssColorArg2, gpu::kTaDiffuse);
  rs.SetModeBits(PCRS_SecondStream, 0);
  PCStream::Get().ResetSecondStream();
  PCDrawModeState::Get().Invalidate();
}

// ---------------------------------------------------------------- elements

u8* Xbox_DrawElementImmediate(const GRO_tdst_Element* e, const MATH_tdst_Vector* points, const void* uvArg,
                              u32 pointCount, bool copy) {
  // Expands an element on the CPU into immediate vertices. With copy set, a triangle list is
  // written to a new array and returned instead of drawn; the caller then owns the array. Null
  // comes back when no copy was made.
  GDI_tdst_DisplayData* dd = GDI_gpst_CurrentDisplayData;
  PCRender* render = PCRender_GetRenderer();
  if (!e || !points || !dd) return nullptr;
  const auto* uvs = static_cast<const float(*)[2]>(uvArg);
  const u32 geoFlags = dd->ul_DrawState;
  const GRO_tdst_Geometry* g = GRO_gst_DrawState.pst_CurrentGeometry;
  // Normals of the current geometry, when it has them for every point.
  const MATH_tdst_Vector* normals = nullptr;
  // The geometry may be smaller than the point array passed in, so its normals are used only if
  // they cover every point.
  if (g && g->dst_Normal && g->l_NbPoints > 0 && static_cast<u32>(g->l_NbPoints) >= pointCount)
    normals = g->dst_Normal.get();
  const u32 uvCount = uvs ? UVCapacity(uvs, pointCount) : 0;

  PCRenderState& rs = PCRenderState::Get();
  PCStream::Get().Select(PCSL_Immediate, nullptr, nullptr);
  // Remembered because the vertices bring finished colours and are drawn unlit; the last lines
  // switch lighting back on only if it was on.
  const bool lit = (rs.m_Mode & PCRS_Lighting) != 0;
  rs.SetLighting(false);
  rs.SetModeBits(PCRS_CpuVertices, PCRS_CpuVertices);
  rs.Commit();
  PCDrawModeState::Get().Apply(dd->ul_CurrentDrawMask);

  auto fill = [&](PCImmediateVertex* v, u32 point) {
    const MATH_tdst_Vector& p = points[point];
    v->x = p.x;
    v->y = p.y;
    v->z = p.z;
    if (normals) {
      v->nx = normals[point].x;
      v->ny = normals[point].y;
      v->nz = normals[point].z;
    }
    v->color = VertexColor(point);
  };

  u8* result = nullptr;
  PCDynVertexBuffer* vb = render->m_pDynVB;
  const GRO_tdst_Strips* strips = e->pst_Strips.get();
  if (strips && (strips->ul_StripWord & 1)) {
    const bool byPair = uvs && !(geoFlags & kGF_UVsByPoint) && !(geoFlags & kGF_FaceMappedStrips);
    // With coordinates by point, the point index also reads the coordinate array, so the smaller
    // count is the limit: 100 points with 80 pairs allow indices up to 79.
    const u32 uvLimit = (uvs && (geoFlags & kGF_UVsByPoint)) ? std::min(uvCount, pointCount) : pointCount;
    if (!StripsFit(strips, uvLimit, uvCount, byPair)) {
      BadElement();
    } else {
      const GRO_tdst_Strip* strip = strips->pst_Strip.get();
      for (u32 i = 0; i < strips->l_NbStrips && vb; ++i) {
        const u32 n = strip[i].l_NbVertices;
        // Fewer than three vertices make no triangle, and n - 2 below would wrap or be zero.
        if (n < 3) continue;
        const GRO_tdst_StripPair* pairs = strip[i].pst_Pairs.get();
        auto* v = reinterpret_cast<PCImmediateVertex*>(vb->Lock(n));
        for (u32 k = 0; k < n; ++k) {
          const u32 point = pairs[k].uw_Point;
          fill(&v[k], point);
          if (!uvs) {
            v[k].u = v[k].v = 0.0f;
          } else if (geoFlags & kGF_UVsByPoint) {
            v[k].u = uvs[point][0];
            v[k].v = uvs[point][1];
          } else if (geoFlags & kGF_FaceMappedStrips) {
            ERR_AssertFailed(1, ".\\Source\\PCGraphics.cpp", 643, "0",
                             "pas de chance, on n'a pas facemap + strip en magasin", nullptr, 1);
          } else {
            v[k].u = uvs[pairs[k].uw_UV][0];
            v[k].v = uvs[pairs[k].uw_UV][1];
          }
        }
        render->DrawDynamic(gpu::kTriangleStrip, n - 2);
      }
    }
  } else if (e->l_NbTriangles > 0) {
    const u32 n = static_cast<u32>(e->l_NbTriangles);
    u32 uvMode = 0;  // 0 none, 1 by the corner's index, 2 three pairs a triangle, 3 by point
    // Face mapping wins when both flags are set. Mode 3 needs no coordinate check of its own in
    // TrianglesFit, because the point limit on the next line already covers it.
    if (uvs) uvMode = (geoFlags & kGF_FaceMapped) ? 2 : (geoFlags & kGF_UVsByPoint) ? 3 : 1;
    const u32 pointLimit = uvMode == 3 ? std::min(uvCount, pointCount) : pointCount;
    if (!TrianglesFit(e, pointLimit, uvCount, uvMode)) {
      BadElement();
    } else if (copy || vb) {
      PCImmediateVertex* v;
      if (copy) {
        // Ten triangles take 30 vertices of 36 bytes, 1080 in all. The trailing parentheses zero
        // the array, so normals read as zero when the geometry has none. The size_t cast keeps a
        // large count from wrapping.
        result = new u8[static_cast<size_t>(n) * 3 * sizeof(PCImmediateVertex)]();
        v = reinterpret_cast<PCImmediateVertex*>(result);
      } else {
        v = reinterpret_cast<PCImmediateVertex*>(vb->Lock(3 * n));
      }
      const GRO_tdst_Triangle* t = e->dst_Triangle.get();
      for (u32 i = 0; i < n; ++i) {
        for (u32 c = 0; c < 3; ++c) {
          PCImmediateVertex* out = &v[3 * i + c];
          const u32 point = t[i].auw_Index[c];
          fill(out, point);
          switch (uvMode) {
            case 0:
              out->u = out->v = 0.0f;
              break;
            case 2:
              out->u = uvs[3 * i + c][0];
              out->v = uvs[3 * i + c][1];
              // Replaces the colour that fill has just written. Grey 0x80 is about one half, so a
              // stage that doubles the product leaves the texel nearly unchanged.
              out->color = 0xFF808080u;
              break;
            case 3:
              out->u = uvs[point][0];
              out->v = uvs[point][1];
              break;
            default:
              out->u = uvs[t[i].auw_UV[c]][0];
              out->v = uvs[t[i].auw_UV[c]][1];
              break;
          }
        }
      }
      if (!copy) render->DrawDynamic(gpu::kTriangleList, n);
    }
  }
  if (lit) rs.SetLighting(true);
  return result;
}

i32 Xbox_l_DrawElement(const void* element, const MATH_tdst_Vector* points, const void* uvs, u32 pointCount) {
  const auto* e = static_cast<const GRO_tdst_Element*>(element);
  if (!e) return 0;
  const GameSettingsMgr& settings = GSM_Get();
  // Recording needs draw mode bit 3, the video option and the device capability together; this is
  // the same option and capability that Xbox_IsEffectAllowed asks for number 21.
  const bool diffusion = (PCDrawModeState::Get().m_DrawMode & 0x8) && settings.GetVideoOption(2) &&
                         (settings.GetCaps() & GSM_kCapsColorDiffusion);
  if (auto* list = static_cast<PCIndexList*>(e->p_IndexBuffer.get())) {
    // An indexed element is recorded only if it was really drawn, and by its list alone, without a
    // vertex copy.
    if (list->DrawWithState(Device()) && diffusion) PCColorDiffusionList::Get().Add(list, nullptr, 0);
    return 0;
  }
  Xbox_DrawElementImmediate(e, points, uvs, pointCount, false);
  if (diffusion) {
    // The second call builds the copy that is redrawn later. Add takes over the array and frees
    // it, so it must not be deleted here; a null result records nothing.
    if (u8* copy = Xbox_DrawElementImmediate(e, points, uvs, pointCount, true))
      PCColorDiffusionList::Get().Add(nullptr, copy, static_cast<u32>(e->l_NbTriangles));
  }
  return 0;
}

void Xbox_DrawStripPairs(const GRO_tdst_Element* e, const MATH_tdst_Vector* points) {
  PCRender* render = PCRender_GetRenderer();
  const GRO_tdst_Geometry* g = GRO_gst_DrawState.pst_CurrentGeometry;
  if (!e || !points || !g || g->l_NbPoints <= 0 || !render->m_pDynVB) return;
  const u32 pointCount = static_cast<u32>(g->l_NbPoints);
  const MATH_tdst_Vector* normals = g->dst_Normal.get();
  PCStream::Get().Select(PCSL_Immediate, nullptr, nullptr);
  PCRenderState::Get().Commit();
  const GRO_tdst_Strips* strips = e->pst_Strips.get();
  if (!strips || !strips->pst_Strip) return;
  const GRO_tdst_Strip* strip = strips->pst_Strip.get();
  for (u32 i = 0; i < strips->l_NbStrips; ++i) {
    const u32 n = strip[i].l_NbVertices;
    const GRO_tdst_StripPair* pairs = strip[i].pst_Pairs.get();
    if (n < 3 || !pairs) continue;
    // Only the first two pairs of a strip are read. They name the starts of two rows, and the rest
    // of each row is taken to follow in consecutive points.
    const u32 a = pairs[0].uw_Point, b = pairs[1].uw_Point;
    // Both rows of the height field lie inside the points.
    if (static_cast<u64>(a) + n / 2 > pointCount || static_cast<u64>(b) + n / 2 > pointCount) {
      LOG_Printf("[Error] Xbox_DrawStripPairs() - Strip outside the points, strip skipped\n");
      continue;
    }
    // Rounded down to even so that both rows give the same number of points: 7 becomes 6, and 3
    // becomes 2, which is too few and is skipped.
    const u32 count = n / 2 * 2;
    if (count < 3) continue;
    auto* v = reinterpret_cast<PCImmediateVertex*>(render->m_pDynVB->Lock(count));
    for (u32 k = 0; k < count; ++k) {
      // Even vertices come from row a, odd ones from row b: with a = 10, b = 20 and six vertices
      // the points are 10, 20, 11, 21, 12, 22.
      const u32 point = (k & 1 ? b : a) + k / 2;
      v[k].x = points[point].x;
      v[k].y = points[point].y;
      v[k].z = points[point].z;
      if (normals) {
        v[k].nx = normals[point].x;
        v[k].ny = normals[point].y;
        v[k].nz = normals[point].z;
      }
    }
    render->DrawDynamic(gpu::kTriangleStrip, count - 2);
  }
}
