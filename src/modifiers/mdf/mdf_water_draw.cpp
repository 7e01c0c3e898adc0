// The drawing of water surfaces: each patch carries a small grid mesh over
// its cell, drawn as triangle strips after its heights are set from the
// cell's corners plus the waves and its normals from the height field. A
// still patch can be one flat quad when the renderer's water pass is there.
#include <cstring>

#include "base/memory/allocator.h"
#include "base/system/exception.h"
#include "engine/obj/obj.h"
#include "frontend/settings/settings.h"
#include "gfx/gdi/gdi.h"
#include "gfx/geo/geo.h"
#include "gfx/gro/gro.h"
#include "gfx/mat/mat.h"
#include "gfx/pcrender/pc_graphics.h"
#include "gfx/pcrender/pc_offscreen_target.h"
#include "gfx/pcrender/pc_render.h"
#include "gfx/pcrender/pc_render_state.h"
#include "modifiers/mdf/mdf_water.h"

// Keeps a drawable grid for each water patch and decides how the patch reaches the renderer.
// BuildPatchMesh allocates the grid once, DrawPatch rewrites its heights and normals before
// drawing, and FreePatchMesh gives the memory back. MDF_WaterSurface_Draw walks the patches of a
// simulated surface and uses b_Drawn to do so once until that mark is cleared. All patch meshes
// point at this one normal array, so a patch must be drawn before the normals of the next are
// computed.
MATH_tdst_Vector MDF_gast_WaterNormals[MDF_C_WaterMaxPoints];

namespace {

// The mesh of one patch: its geometry header, one element and its strips.
struct Mesh {
  // The three parts share one allocation and point at one another, so the block must not be moved
  // or copied byte by byte.
  GRO_tdst_Geometry st_Geometry;
  GRO_tdst_Element st_Element;
  GRO_tdst_Strips st_Strips;
};

Mesh* MeshOf(const MDF_tdst_WaterPatch* p) { return static_cast<Mesh*>(p->p_Mesh.get()); }

// Returns zeroed memory, null for a size of 0, and throws when the allocator fails, so callers
// need no check of their own.
void* Alloc(u64 bytes) {
  void* b = bytes ? MEM_AllocZeroed(static_cast<u32>(bytes)) : nullptr;
  if (bytes && !b) throw zor::MemoryException("There is not enough memory!");
  return b;
}

// Reads the corners alone; neither the mesh nor the wave heights take part, which is why it is
// kept for still patches.
void DrawQuad(const MDF_tdst_WaterPatch* p) {
  const PCPatchCorners c = {p->f_X0, p->f_X1, p->f_Y0, p->f_Y1, p->f_Z00, p->f_Z01, p->f_Z10, p->f_Z11};
  PCOffscreenTarget::Get().DrawPatchQuad(c);
}

void DrawStrips(const GRO_tdst_Geometry* g, const MATH_tdst_Vector* points) {
  if (!PCRender_GetRenderer()) return;
  PCRenderState::Get().ResetMode();
  GRO_tdst_Geometry* saved = GRO_gst_DrawState.pst_CurrentGeometry;
  // The geometry is current for the length of the strip call only; the earlier one is put back for
  // whoever was drawing it.
  GRO_gst_DrawState.pst_CurrentGeometry = const_cast<GRO_tdst_Geometry*>(g);
  Xbox_DrawStripPairs(g->dst_Element.get(), points);
  GRO_gst_DrawState.pst_CurrentGeometry = saved;
}

// The renderer's water pass draws objects through these.
void DrawForPass(OBJ_tdst_GameObject* o) { MDF_WaterSurface_Draw(o); }
// Lets the surface be drawn again in the same frame. b_Simulated stays set, so the waves do not
// advance a second time.
void ClearDrawn(OBJ_tdst_GameObject* o) {
  if (MDF_tdst_WaterSurface* s = MDF_WaterSurface_Find(o)) s->b_Drawn = 0;
}
// The pointer leads into the surface itself and is good only until the surface is destroyed.
const MATH_tdst_Matrix* KeptMatrix(OBJ_tdst_GameObject* o) {
  MDF_tdst_WaterSurface* s = MDF_WaterSurface_Find(o);
  return s ? &s->st_Matrix : nullptr;
}

}  // namespace

// DrawPatch calls both pointers without a test, so a replacement must not be null.
void (*MDF_gpfn_WaterDrawQuad)(const MDF_tdst_WaterPatch* patch) = DrawQuad;
void (*MDF_gpfn_WaterDrawStrips)(const GRO_tdst_Geometry* geometry, const MATH_tdst_Vector* points) = DrawStrips;

void MDF_WaterSurface_InstallPassHooks() {
  PCOffscreenHooks& h = PCOffscreenTarget::Get().m_Hooks;
  h.pfn_Draw = DrawForPass;
  h.pfn_ClearDrawn = ClearDrawn;
  h.pfn_Matrix = KeptMatrix;
}

// The patch needs its corners and a size of at least 4 x 4 beforehand, since W - 3 and H - 3 are
// divisors here. The height field's outermost lines get no mesh points: a 10 x 8 patch gives 8 x 6
// = 48 points and 5 strips of 16 entries.
void MDF_WaterSurface_BuildPatchMesh(MDF_tdst_WaterSurface* s, MDF_tdst_WaterPatch* p) {
  const i32 W = p->uc_W, H = p->uc_H;
  const i32 cw = W - 2, ch = H - 2;  // mesh points per row and rows
  const i32 n = cw * ch;
  auto* m = static_cast<Mesh*>(Alloc(sizeof(Mesh)));
  GRO_tdst_Geometry* g = &m->st_Geometry;
  GRO_Init(&g->st_Header, GRO_Cl_Geometry);
  g->l_NbPoints = n;
  g->l_NbUVs = n;
  g->l_NbElements = 1;
  g->dst_Element = &m->st_Element;
  g->dst_Normal = MDF_gast_WaterNormals;
  auto* points = static_cast<MATH_tdst_Vector*>(Alloc(static_cast<u64>(n) * sizeof(MATH_tdst_Vector)));
  auto* uvs = static_cast<float(*)[2]>(Alloc(static_cast<u64>(n) * sizeof(float[2])));
  g->dst_Point = points;
  g->dst_UV = uvs;
  const float sx = p->f_X1 - p->f_X0, sy = p->f_Y1 - p->f_Y0;
  for (i32 r = 0; r < ch; ++r)
    for (i32 c = 0; c < cw; ++c) {
      // The last column is c = W - 3, so u runs from 0 to 1 and the outer mesh points lie on the
      // cell's edges. The z of 0 stands only until DrawPatch sets it.
      const float u = static_cast<float>(c) / static_cast<float>(W - 3);
      const float v = static_cast<float>(r) / static_cast<float>(H - 3);
      points[r * cw + c] = MATH_tdst_Vector{p->f_X0 + u * sx, p->f_Y0 + v * sy, 0.0f};
      uvs[r * cw + c][0] = u;
      uvs[r * cw + c][1] = v;
    }

  // The owner geometry's first element gives the material.
  OBJ_tdst_GameObject* owner = s->pst_Object.get();
  OBJ_tdst_Visual* visual = owner ? OBJ_pst_GetVisual(owner) : nullptr;
  GRO_tdst_Object* shown = visual ? visual->pst_GraphicObject.get() : nullptr;
  // Without an owner, a visual or a geometry, the material id keeps the 0 of the zeroed block.
  if (GRO_GetTypeOf(shown) == GRO_Cl_Geometry) {
    const auto* og = reinterpret_cast<const GRO_tdst_Geometry*>(shown);
    if (og->l_NbElements > 0 && og->dst_Element) m->st_Element.l_MaterialId = og->dst_Element.get()[0].l_MaterialId;
  }

  // H - 3 strips of 2 x (W - 2) entries: (r + 1, c) then (r, c).
  const i32 strips = H - 3, per = 2 * cw;
  auto* strip = static_cast<GRO_tdst_Strip*>(Alloc(static_cast<u64>(strips) * sizeof(GRO_tdst_Strip)));
  auto* pairs = static_cast<GRO_tdst_StripPair*>(Alloc(static_cast<u64>(strips) * per * sizeof(GRO_tdst_StripPair)));
  for (i32 r = 0; r < strips; ++r) {
    GRO_tdst_StripPair* at = pairs + r * per;
    for (i32 c = 0; c < cw; ++c) {
      // Sixteen bits are enough: sizes are bytes, so there are at most 253 x 253 = 64009 points.
      // With 8 points per row, the first strip starts 8, 0, 9, 1.
      const u16 below = static_cast<u16>((r + 1) * cw + c), here = static_cast<u16>(r * cw + c);
      at[2 * c] = {below, below};
      at[2 * c + 1] = {here, here};
    }
    strip[r].l_NbVertices = static_cast<u32>(per);
    strip[r].pst_Pairs = at;
  }
  m->st_Strips.ul_StripWord = 1;
  m->st_Strips.l_NbStrips = static_cast<u32>(strips);
  m->st_Strips.pst_Strip = strip;
  // Every strip points into this one block; its start is kept here so that FreePatchMesh can free
  // it.
  m->st_Strips.pst_Merged = pairs;
  m->st_Element.pst_Strips = &m->st_Strips;
  p->p_Mesh = m;
}

// The mesh block goes last because it holds the other pointers. The normals are a shared array and
// are not freed. Clearing p_Mesh makes a second call harmless.
void MDF_WaterSurface_FreePatchMesh(MDF_tdst_WaterPatch* p) {
  Mesh* m = MeshOf(p);
  if (!m) return;
  MEM_Free(m->st_Geometry.dst_Point.get());
  MEM_Free(m->st_Geometry.dst_UV.get());
  MEM_Free(m->st_Strips.pst_Strip.get());
  MEM_Free(m->st_Strips.pst_Merged.get());
  MEM_Free(m);
  p->p_Mesh = nullptr;
}

GRO_tdst_Geometry* MDF_WaterPatch_Geometry(const MDF_tdst_WaterPatch* p) {
  Mesh* m = MeshOf(p);
  return m ? &m->st_Geometry : nullptr;
}

// Takes differences between the neighbours on either side of each inner point, in the same order
// as the mesh points. The border lines of h must be filled, as the outer mesh points read them.
// The results are not of unit length; level water gives (0, 0, 1).
void MDF_WaterSurface_PatchNormals(const MDF_tdst_WaterPatch* p, const float* h, MATH_tdst_Vector* normals) {
  const i32 W = p->uc_W, H = p->uc_H;
  i32 n = 0;
  for (i32 i = 1; i < H - 1; ++i)
    for (i32 j = 1; j < W - 1; ++j)
      normals[n++] = MATH_tdst_Vector{4.0f * (h[(i + 1) * W + j] - h[(i - 1) * W + j]),
                                      4.0f * (h[i * W + j - 1] - h[i * W + j + 1]), 1.0f};
}

void MDF_WaterSurface_DrawPatch(OBJ_tdst_GameObject*, MDF_tdst_WaterSurface*, MDF_tdst_WaterPatch* p,
                                MDF_tdst_WaterPatch*, MDF_tdst_WaterPatch*, MDF_tdst_WaterPatch*,
                                MDF_tdst_WaterPatch*) {
  GRO_tdst_Geometry* g = MDF_WaterPatch_Geometry(p);
  if (!g) return;
  MATH_tdst_Vector* points = g->dst_Point.get();
  GDI_tdst_DisplayData* dd = GDI_gpst_CurrentDisplayData;
  if (dd) {
    dd->pst_CurrentGraphicObject = &g->st_Header;
    dd->pst_CurrentPoints = points;
  }
  const i32 W = p->uc_W, H = p->uc_H, cw = W - 2;
  const float* h = p->pf_Height.get();
  // Step values for blending the four corner heights: gy per row, tx per column on the first row,
  // d the change of tx per row. With W = H = 5 and Z00 = 0, Z10 = 1, Z01 = 2, Z11 = 5 they are 1,
  // 0.5 and 0.5, so r = c = 2 gives 2 + 2 x 1.5 = 5, the far corner.
  const float gy = (p->f_Z01 - p->f_Z00) / static_cast<float>(H - 3);
  const float tx = (p->f_Z10 - p->f_Z00) / static_cast<float>(W - 3);
  const float d = ((p->f_Z11 - p->f_Z01) / static_cast<float>(W - 3) - tx) / static_cast<float>(H - 3);
  // The heights are set afresh rather than added to, so waves do not pile up from draw to draw.
  // The + 1 on row and column steps over the border of h.
  for (i32 r = 0; r < H - 2; ++r)
    for (i32 c = 0; c < cw; ++c)
      points[r * cw + c].z = p->f_Z00 + static_cast<float>(r) * gy +
                             static_cast<float>(c) * (tx + static_cast<float>(r) * d) + h[(r + 1) * W + c + 1];
  MDF_WaterSurface_PatchNormals(p, h, MDF_gast_WaterNormals);

  const GameSettingsMgr& settings = GSM_Get();
  const u32 quadCaps = GSM_kCapsPixelShader11 | GSM_kCapsVertexShader11;
  // The comparison with the whole mask asks for both shader capabilities; having one of them is
  // not enough.
  if ((p->ul_Flags & MDF_C_WaterPatch_Still) && settings.GetVideoOption(7) &&
      (settings.GetCaps() & quadCaps) == quadCaps) {
    MDF_gpfn_WaterDrawQuad(p);
    return;
  }
  MDF_gpfn_WaterDrawStrips(g, points);
  // The strips are done with the vertex buffer, so the next patch starts again at its beginning.
  if (dd) dd->puc_VertexCursor = dd->pst_VertexBuffer;
}

void MDF_WaterSurface_Draw(OBJ_tdst_GameObject* object) {
  MDF_tdst_WaterSurface* s = MDF_WaterSurface_Find(object);
  if (!s || !s->b_Simulated || s->b_Drawn) return;
  // Marked before the loop, so a call for the same surface from within the drawing returns at
  // once.
  s->b_Drawn = 1;
  for (i32 r = 0; r < s->l_NbRows; ++r)
    for (i32 k = 0; k < s->l_NbColumns; ++k) {
      MDF_tdst_WaterPatch* p = MDF_WaterSurface_Patch(s, r, k);
      // A null patch is a cell that carries no water.
      if (!p || (p->ul_Flags & MDF_C_WaterPatch_OutOfView)) continue;
      MDF_WaterSurface_DrawPatch(object, s, p, MDF_WaterSurface_Patch(s, r - 1, k), MDF_WaterSurface_Patch(s, r + 1, k),
                                 MDF_WaterSurface_Patch(s, r, k - 1), MDF_WaterSurface_Patch(s, r, k + 1));
    }
}
