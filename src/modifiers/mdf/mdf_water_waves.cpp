// Water waves (type 17): an integer ripple simulation on a grid as large as
// a texture of the owner's surface. Objects drawn over the surface push
// dents into it, and the wave slopes become a 32-bit image that the display
// driver is asked to load into a texture.
#include <cmath>
#include <cstring>

#include "base/loader/loa_read.h"
#include "base/math/math.h"
#include "base/memory/allocator.h"
#include "engine/obj/obj.h"
#include "gfx/gdi/gdi.h"
#include "gfx/geo/geo.h"
#include "gfx/gro/gro.h"
#include "gfx/mat/mat.h"
#include "gfx/tex/tex.h"
#include "modifiers/mdf/mdf.h"
#include "modifiers/mdf/mdf_data.h"
#include "modifiers/mdf/mdf_types.h"
#include "modifiers/mdf/mdf_water.h"

// Advances one height grid for each water surface drawn since the last update and turns its slopes
// into texture pixels. MDF_Water_Unapply puts a surface in this list, marks it drawn and looks up
// its texture and frame. MDF_Water_UpdateAll then steps the marked surfaces, clears their marks
// and drops the unmarked ones. MDF_Water_Disturb walks the same list and writes into both height
// grids, so it reaches a surface only once an update has allocated them. The list runs through the
// surfaces' own data, so a surface must leave it before that data is reset or freed.
P32<MDF_tdst_WaterWaves> MDF_gpst_WaterList;
// Indexed by slope byte, with alpha in the top 8 bits and the same grey value in the other three
// bytes. All surfaces share it.
u32 MDF_gaul_WaterColors[256];

namespace {

MDF_tdst_WaterWaves* Waves(MDF_tdst_Modifier* m) { return static_cast<MDF_tdst_WaterWaves*>(m->p_Data.get()); }

// Both height grids lie in one allocation and MDF_Water_Step swaps their pointers, so the start of
// the block is whichever pointer is lower.
i16* SimulationBlock(MDF_tdst_WaterWaves* d) {
  i16* a = d->pw_Previous.get();
  i16* b = d->pw_Current.get();
  return a && b ? (a < b ? a : b) : nullptr;
}

// The slopes are the tail of the height block and go with it; only the colours are a second
// allocation. A null pw_Previous makes the next MDF_Water_Update allocate again.
void FreeSimulation(MDF_tdst_WaterWaves* d) {
  if (i16* block = SimulationBlock(d)) MEM_Free(block);
  MEM_Free(d->pul_Colors.get());
  d->pw_Previous = nullptr;
  d->pw_Current = nullptr;
  d->puc_Slopes = nullptr;
  d->pul_Colors = nullptr;
}

// Walks the links rather than the nodes, so removing the head needs no special case. A surface
// that is not in the list leaves it unchanged.
void Unlink(MDF_tdst_WaterWaves* d) {
  P32<MDF_tdst_WaterWaves>* link = &MDF_gpst_WaterList;
  while (MDF_tdst_WaterWaves* it = link->get()) {
    if (it == d) {
      *link = it->pst_NextWater;
      return;
    }
    link = &it->pst_NextWater;
  }
}

u8* CopyBytes(const u8* src, u32 n) {
  if (!n) return nullptr;
  auto* out = static_cast<u8*>(MEM_AllocZeroed(n));
  std::memcpy(out, src, n);
  return out;
}

// Rows and cells are separate counts, and either may be zero with its array null; the arrays are
// released as soon as one count is set.
void FreeMask(MDF_tdst_WaterWaves* d) {
  if (!d->ul_MaskRows && !d->ul_MaskCells) return;
  MEM_Free(d->puc_MaskRowCounts.get());
  MEM_Free(d->puc_MaskColumns.get());
  d->puc_MaskRowCounts = nullptr;
  d->puc_MaskColumns = nullptr;
  d->ul_MaskRows = d->ul_MaskCells = 0;
}

// The frame of a planar-projected layer (UV source 6).
void ComputeFrame(MDF_tdst_WaterWaves* d, GRO_tdst_MaterialLayer* layer, OBJ_tdst_GameObject* owner) {
  // Any other UV source leaves the stored frame as it is.
  if (((layer->ul_Flags >> 20) & 0xF) != 6) return;
  const u32 f = layer->uw_Level;
  const u32 axis = (f >> 4) & 3;
  const MATH_tdst_Matrix* m = OBJ_pst_GetAbsoluteMatrix(owner);
  // Mapped through a layer matrix M: the owner's matrix then M, and the
  // fourth axis from M's own axes.
  MATH_tdst_Matrix mapped, r;
  const MATH_tdst_Matrix* frame = m;
  if (f & 0xC0) {
    GRO_MaterialLayerGetMappingMatrix(GDI_gpst_CurrentDisplayData, owner, f, &mapped);
    MATH_MulMatrixMatrix(&r, m, &mapped);
    frame = &r;
  }
  // Axis 0 projects along X (U = Y, V = Z), 1 along Y (U = X, V = Z) and 2 along Z (U = X, V = Y).
  // The scale goes into the lengths of U and V, because MDF_Water_Disturb takes the length of an
  // axis as one full run of the texture.
  if (axis != 3) {
    MATH_tdst_Vector s = {1, 1, 1};
    MATH_GetScale(&s, frame);
    MATH_tdst_Vector X, Y, Z;
    MATH_ScaleVector(&X, &frame->I, s.x);
    MATH_ScaleVector(&Y, &frame->J, s.y);
    MATH_ScaleVector(&Z, &frame->K, s.z);
    const MATH_tdst_Vector& U = axis == 0 ? Y : X;
    const MATH_tdst_Vector& V = axis == 2 ? Y : Z;
    MDF_Water_SetFrame(d, &U, &V, &m->T);
  } else if (f & 0xC0) {
    // Projection along the diagonal: U is (X - Y) / sqrt 2 and V is (Z - X - Y) / sqrt 3. For
    // perpendicular unit axes both come out with length 1 and at right angles to each other.
    const MATH_tdst_Vector& X = mapped.I;
    const MATH_tdst_Vector& Y = mapped.J;
    const MATH_tdst_Vector& Z = mapped.K;
    const MATH_tdst_Vector U = {0.70710677f * (X.x - Y.x), 0.70710677f * (X.y - Y.y), 0.70710677f * (X.z - Y.z)};
    const MATH_tdst_Vector V = {0.57735026f * (Z.x - X.x - Y.x), 0.57735026f * (Z.y - X.y - Y.y),
                                0.57735026f * (Z.z - X.z - Y.z)};
    MDF_Water_SetFrame(d, &U, &V, &m->T);
  }
  // The layer's texture transform, when it is not the identity.
  float t[6];
  GRO_MaterialLayerGetUVTransform(layer, t);
  const float su = GRO_PackedUVScale(layer->ul_UVWordU), sv = GRO_PackedUVScale(layer->ul_UVWordV);
  if ((su == 1.0f && sv == 1.0f) || su == 0.0f || sv == 0.0f) return;
  const float a00 = t[0], a01 = t[1], a10 = t[2], a11 = t[3];
  const float n0 = a00 * a00 + a10 * a10, n1 = a01 * a01 + a11 * a11;
  // The squared column lengths are divisors below, so an empty column keeps the frame without the
  // transform.
  if (n0 == 0.0f || n1 == 0.0f) return;
  // Inverts the 2x2 part by dividing each column by its squared length, which is exact when the
  // columns are perpendicular. With a00 = 2 and a10 = 0, n0 is 4 and k00 is 0.5, so U2 is half of
  // U: a texture repeated twice covers half the distance per run.
  const float k00 = a00 / n0, k10 = a10 / n0, k01 = a01 / n1, k11 = a11 / n1;
  const MATH_tdst_Vector U = d->st_AxisU, V = d->st_AxisV;
  MATH_tdst_Vector U2 = {U.x * k00 + V.x * k10, U.y * k00 + V.y * k10, U.z * k00 + V.z * k10};
  MATH_tdst_Vector V2 = {U.x * k01 + V.x * k11, U.y * k01 + V.y * k11, U.z * k01 + V.z * k11};
  d->st_AxisU = U2;
  d->st_AxisV = V2;
  // The offset is counted in texture runs, so it is taken back along the new axes, not the old
  // ones.
  d->st_Origin.x -= t[4] * U2.x + t[5] * V2.x;
  d->st_Origin.y -= t[4] * U2.y + t[5] * V2.y;
  d->st_Origin.z -= t[4] * U2.z + t[5] * V2.z;
}

}  // namespace

// ---------------------------------------------------------------------------
// Life cycle.

void MDF_Water_InitData(MDF_tdst_WaterWaves* d) {
  // The angle covers two sine periods over 256 entries. Still water has slope byte 128, where the
  // sine is practically zero, so it gets alpha 0 and no grey. Byte 160 is a peak with alpha 255
  // and grey 128; byte 32 is also a peak, but keeps grey 0 because only slopes above 128 get the
  // grey.
  for (int b = 0; b < 256; ++b) {
    const float s = std::fabs(std::sin(static_cast<float>(b) * 12.566371f / 256.0f));
    const u32 alpha = static_cast<u32>(255.0f * s);
    const u32 c = b > 128 ? static_cast<u32>(128.0f * (s * s * s * s)) : 0;
    MDF_gaul_WaterColors[b] = alpha << 24 | c << 16 | c << 8 | c;
  }
  *d = MDF_tdst_WaterWaves{};
}

void MDF_Water_Create(OBJ_tdst_GameObject* object, MDF_tdst_Modifier* modifier, void* source) {
  auto* d = static_cast<MDF_tdst_WaterWaves*>(MEM_AllocZeroed(sizeof(MDF_tdst_WaterWaves)));
  MDF_Water_InitData(d);
  // A copy takes the layer choice and its own mask arrays. Grids, flags and list link start empty,
  // so the two surfaces never share a simulation.
  if (const auto* s = static_cast<const MDF_tdst_WaterWaves*>(source)) {
    d->l_SubMaterial = s->l_SubMaterial;
    d->l_Layer = s->l_Layer;
    d->ul_MaskRows = s->ul_MaskRows;
    d->ul_MaskCells = s->ul_MaskCells;
    d->puc_MaskRowCounts = CopyBytes(s->puc_MaskRowCounts.get(), s->puc_MaskRowCounts ? s->ul_MaskRows : 0);
    d->puc_MaskColumns = CopyBytes(s->puc_MaskColumns.get(), s->puc_MaskColumns ? s->ul_MaskCells : 0);
  }
  d->pst_Owner = object;
  modifier->p_Data = d;
}

// Returns the bytes used, or 0 on failure: 8 without a mask, otherwise four 32-bit words plus both
// arrays, so 64 rows and 100 cells give 180.
u32 MDF_Water_Load(MDF_tdst_Modifier* modifier, LOA_tdst_Cursor* c) {
  MDF_tdst_WaterWaves* d = Waves(modifier);
  if (!d) return 0;
  FreeMask(d);
  FreeSimulation(d);
  // Must come before MDF_Water_InitData, which clears the link and the listed flag; a node reset
  // while in the list would cut off all surfaces behind it.
  Unlink(d);
  MDF_Water_InitData(d);
  d->pst_Owner = modifier->pst_Owner;
  MDF_ReadU32(c);
  const u32 mask = MDF_ReadU32(c);
  if (c->b_Bad) return 0;
  if (!mask) return 8;
  // Both counts against the bytes left.
  const u32 rows = MDF_ReadU32(c);
  if (c->b_Bad || !c->Has(rows)) return 0;
  const u8* rowCounts = c->pc_Cur;
  c->pc_Cur += rows;
  const u32 cells = MDF_ReadU32(c);
  if (c->b_Bad || !c->Has(cells)) return 0;
  const u8* columns = c->pc_Cur;
  c->pc_Cur += cells;
  // The mask is stored only after both counts have passed, so a short record leaves the surface
  // without a mask rather than with half of one.
  d->ul_MaskRows = rows;
  d->ul_MaskCells = cells;
  d->puc_MaskRowCounts = CopyBytes(rowCounts, rows);
  d->puc_MaskColumns = CopyBytes(columns, cells);
  return static_cast<u32>(16ull + rows + cells);
}

void MDF_Water_Destroy(MDF_tdst_Modifier* modifier) {
  MDF_tdst_WaterWaves* d = Waves(modifier);
  if (!d) return;
  if (d->ul_Flags & MDF_C_WaterWaves_Listed) Unlink(d);
  FreeSimulation(d);
  FreeMask(d);
  MEM_Free(d);
  modifier->p_Data = nullptr;
}

void MDF_Water_Unapply(MDF_tdst_Modifier* modifier, void*) {
  MDF_tdst_WaterWaves* d = Waves(modifier);
  if (!d) return;
  // The flag keeps a surface drawn several times between two updates from being linked twice,
  // which would make the list loop.
  if (!(d->ul_Flags & MDF_C_WaterWaves_Listed)) {
    d->pst_NextWater = MDF_gpst_WaterList;
    MDF_gpst_WaterList = d;
    d->ul_Flags |= MDF_C_WaterWaves_Listed;
  }
  d->ul_Flags |= MDF_C_WaterWaves_Drawn;
  MDF_Water_FindTexture(d, d->pst_Owner.get());
}

// ---------------------------------------------------------------------------
// The surface's texture and frame.

void MDF_Water_SetFrame(MDF_tdst_WaterWaves* d, const MATH_tdst_Vector* u, const MATH_tdst_Vector* v,
                        const MATH_tdst_Vector* origin) {
  d->st_AxisU = *u;
  d->st_AxisV = *v;
  d->st_Origin = *origin;
}

void MDF_Water_FindTexture(MDF_tdst_WaterWaves* d, OBJ_tdst_GameObject* owner) {
  if (!owner || !owner->pst_Body) return;
  OBJ_tdst_Visual* visual = OBJ_pst_GetVisual(owner);
  GRO_tdst_Object* material = visual ? visual->pst_Material.get() : nullptr;
  if (!material) return;
  if (GRO_GetTypeOf(material) == GRO_Cl_MultiMaterial) {
    auto* multi = reinterpret_cast<GRO_tdst_MultiMaterial*>(material);
    const i32 count = multi->l_NbSubMaterials;
    if (count <= 0) return;
    // An index past the end picks the last sub-material: index 5 of 3 becomes 2.
    const i32 sub = static_cast<i32>(d->l_SubMaterial) < count - 1 ? static_cast<i32>(d->l_SubMaterial) : count - 1;
    material = reinterpret_cast<GRO_tdst_Object*>(GRO_MultiMaterialGetSub(multi, sub));
  }
  if (GRO_GetTypeOf(material) != GRO_Cl_SingleMaterial) return;
  GRO_tdst_MaterialLayer* layer = reinterpret_cast<GRO_tdst_SingleMaterial*>(material)->pst_FirstLayer.get();
  // A layer chain ends either with null or with this all-ones 32-bit value, so both are tested
  // before a layer is read.
  const auto* endMark = reinterpret_cast<const GRO_tdst_MaterialLayer*>(static_cast<uintptr_t>(0xFFFFFFFFu));
  if (!layer || layer == endMark) return;
  for (u32 i = 0; i < d->l_Layer && i < 256; ++i) {
    GRO_tdst_MaterialLayer* next = layer->pst_Next.get();
    if (!next || next == endMark) break;
    layer = next;
  }
  ComputeFrame(d, layer, owner);
  i16 t = layer->w_Texture;
  if (t == -1) return;
  if (const TEX_tdst_Texture* tex = TEX_GetTexture(t)) {
    // With this bit set, the layer's own texture receives the pixels, and its w_Base is the index
    // of a second texture that gives the grid its size.
    if (tex->uw_Flags & 0x40) {
      d->w_TargetTexture = static_cast<u16>(t);
      t = tex->w_Base;
      if (t == -1) return;
    }
  }
  // The grids have the size of the old texture, so they are dropped here and rebuilt by the next
  // update. The test must come before w_GridTexture is overwritten.
  if ((d->ul_Flags & MDF_C_WaterWaves_GridKnown) && static_cast<u16>(t) != d->w_GridTexture) FreeSimulation(d);
  d->w_GridTexture = static_cast<u16>(t);
  if (TEX_GetTexture(t)) d->ul_Flags |= MDF_C_WaterWaves_GridKnown;
}

// ---------------------------------------------------------------------------
// The simulation.

void MDF_Water_UpdateAll() {
  P32<MDF_tdst_WaterWaves>* link = &MDF_gpst_WaterList;
  while (MDF_tdst_WaterWaves* d = link->get()) {
    if (d->ul_Flags & MDF_C_WaterWaves_Drawn) {
      MDF_Water_Update(d);
      d->ul_Flags &= ~MDF_C_WaterWaves_Drawn;
      link = &d->pst_NextWater;
    } else {
      // Dropping a surface keeps its grids, so the waves go on from where they stopped when it is
      // drawn again. The link pointer stays put, since it already leads to the next surface.
      d->ul_Flags &= ~MDF_C_WaterWaves_Listed;
      *link = d->pst_NextWater;
      d->pst_NextWater = nullptr;
    }
  }
}

bool MDF_Water_Update(MDF_tdst_WaterWaves* d) {
  if (!(d->ul_Flags & MDF_C_WaterWaves_GridKnown)) return false;
  if (!d->pw_Previous) {
    const TEX_tdst_Texture* tex = TEX_GetTexture(static_cast<i16>(d->w_GridTexture));
    // For the grid texture, w_Palette is used as the width and w_Base as the height; both must be
    // positive.
    if (!tex || tex->w_Palette <= 0 || tex->w_Base <= 0) return false;
    const u64 w = static_cast<u64>(tex->w_Palette), h = static_cast<u64>(tex->w_Base);
    // Five bytes a cell: two 16-bit heights and one slope byte. A 64 by 32 texture has 2048 cells
    // and takes 10240 bytes, with the second grid at byte 4096 and the slopes at 8192. The 64-bit
    // product is checked before it is narrowed for the allocator.
    const u64 bytes = 5 * w * h;
    if (bytes > 0x7FFFFFFFull) return false;
    auto* block = static_cast<u8*>(MEM_AllocZeroed(static_cast<u32>(bytes)));
    if (!block) return false;
    d->ul_Width = static_cast<u32>(w);
    d->ul_Height = static_cast<u32>(h);
    d->pw_Previous = reinterpret_cast<i16*>(block);
    d->pw_Current = reinterpret_cast<i16*>(block) + w * h;
    d->puc_Slopes = block + 4 * w * h;
    d->pul_Colors = static_cast<u32*>(MEM_AllocZeroed(static_cast<u32>(4 * w * h)));
  }
  MDF_Water_ApplyMask(d);
  MDF_Water_Step(d);
  return true;
}

// The mask lists cells row by row: counts {2, 0, 1} with columns {3, 7, 5} clear cells 3 and 7 of
// row 0 and cell 5 of row 2. It applies only when its row count equals the grid height. It runs
// before the step, so a masked cell has no older height to subtract there.
void MDF_Water_ApplyMask(MDF_tdst_WaterWaves* d) {
  if (!d->ul_MaskRows || !d->pw_Previous || d->ul_MaskRows != d->ul_Height) return;
  const u8* counts = d->puc_MaskRowCounts.get();
  const u8* columns = d->puc_MaskColumns.get();
  if (!counts || !columns) return;
  i16* p = d->pw_Previous.get();
  u32 at = 0;
  for (u32 y = 0; y < d->ul_Height; ++y) {
    for (u32 k = 0; k < counts[y]; ++k) {
      if (at >= d->ul_MaskCells) return;  // the column array is used up
      const u32 x = columns[at++];
      if (x < d->ul_Width) p[y * d->ul_Width + x] = 0;
    }
  }
}

void MDF_Water_Step(MDF_tdst_WaterWaves* d) {
  const u32 W = d->ul_Width, H = d->ul_Height;
  i16* C = d->pw_Current.get();
  i16* P = d->pw_Previous.get();
  if (!C || !P || !W || !H) return;
  std::memset(C, 0, W * sizeof(i16));
  std::memset(P, 0, W * sizeof(i16));
  std::memset(C + (H - 1) * W, 0, W * sizeof(i16));
  std::memset(P + (H - 1) * W, 0, W * sizeof(i16));
  // Clears the left cell of row 1; the loop then clears the left cell of each following row before
  // that row is computed.
  if (H > 1) C[W] = P[W] = 0;
  for (u32 y = 1; y + 1 < H; ++y) {
    for (u32 x = 1; x + 1 < W; ++x) {
      const u32 i = y * W + x;
      // The new height is half the sum of the four neighbours minus the cell's older height. P can
      // be overwritten in place because each older height is read only for its own cell, while the
      // neighbours come from C.
      i32 n = (C[i - 1] + C[i + 1] + C[i - W] + C[i + W]) >> 1;
      n -= P[i];
      // Takes off about 1/256 a step: 512 becomes 510. The shift rounds down, so 100 stays 100
      // while -100 becomes -99.
      n -= n >> 8;
      if (n < -8192) n = -8192;
      if (n > 8192) n = 8192;
      P[i] = static_cast<i16>(n);
    }
    C[y * W + W - 1] = P[y * W + W - 1] = 0;
    C[(y + 1) * W] = P[(y + 1) * W] = 0;
  }
  // P now holds the newest heights, so the grids change roles without copying.
  d->pw_Current = P;
  d->pw_Previous = C;
  const i16* h = C;
  const u32 n = W * H;
  u8* slopes = d->puc_Slopes.get();
  u32* colors = d->pul_Colors.get();
  for (u32 i = 0; i < n; ++i) {
    const i32 next = i + 1 < n ? h[i + 1] : 0;
    // The slope is the drop to the next cell in memory, and it comes from the heights the step
    // read, not the ones it made. Drops from -8192 to 8191 fill the byte range, with 128 for
    // level; larger ones wrap. At a row's end both cells are cleared border cells.
    slopes[i] = static_cast<u8>(((h[i] - next) >> 6) + 128);
    colors[i] = MDF_gaul_WaterColors[slopes[i]];
  }
  GDI_tdst_DisplayData* dd = GDI_gpst_CurrentDisplayData;
  if (dd && dd->st_Driver.Request) {
    MDF_tdst_WaterUpload upload{colors, d->w_TargetTexture};
    dd->st_Driver.Request(MDF_C_Request_UploadPixels, reinterpret_cast<uintptr_t>(&upload));
  }
}

// ---------------------------------------------------------------------------
// Disturbances.

void MDF_Water_Disturb(OBJ_tdst_GameObject* object, GRO_tdst_Object* graphic) {
  if (!object || !(object->ul_IdentityFlags & 0x5u) || GRO_GetTypeOf(graphic) != GRO_Cl_Geometry) return;
  const auto* g = reinterpret_cast<const GRO_tdst_Geometry*>(graphic);
  const GDI_tdst_DisplayData* dd = GDI_gpst_CurrentDisplayData;
  const MATH_tdst_Vector* points = dd && dd->pst_CurrentPoints ? dd->pst_CurrentPoints : g->dst_Point.get();
  if (!points || g->l_NbPoints <= 0 || !object->pst_Matrix) return;
  const MATH_tdst_Matrix* om = OBJ_pst_GetAbsoluteMatrix(object);
  if (om->lType & 0x8) return;
  MATH_tdst_Matrix inverse;
  MATH_InvertMatrix(&inverse, om);
  for (MDF_tdst_WaterWaves* d = MDF_gpst_WaterList.get(); d; d = d->pst_NextWater.get()) {
    if (d->pst_Owner.get() == object || !d->pw_Previous || !d->ul_Width || !d->ul_Height) continue;
    MATH_tdst_Vector O, U, V;
    // Brings the water frame into the object's space once, which saves transforming every point
    // into the world.
    MATH_TransformVertex(&O, &inverse, &d->st_Origin);
    MATH_TransformVector(&U, &inverse, &d->st_AxisU);
    MATH_TransformVector(&V, &inverse, &d->st_AxisV);
    MATH_tdst_Vector N;
    MATH_CrossProduct(&N, &V, &U);
    const float nn = MATH_NormVector(&N);
    const float uu = MATH_SqrNormVector(&U), vv = MATH_SqrNormVector(&V);
    if (nn == 0.0f || uu == 0.0f || vv == 0.0f) continue;
    MATH_ScaleVector(&N, &N, 1.0f / nn);
    MATH_tdst_Vector U2, V2;
    // Dividing by the squared length makes the dot product run from 0 at the origin to 1 at the
    // tip of the axis.
    MATH_ScaleVector(&U2, &U, 1.0f / uu);
    MATH_ScaleVector(&V2, &V, 1.0f / vv);
    float su = 0.0f, sv = 0.0f;
    u32 count = 0;
    for (i32 i = 0; i < g->l_NbPoints; ++i) {
      MATH_tdst_Vector D;
      MATH_SubVector(&D, &points[i], &O);
      const float dn = MATH_DotProduct(&D, &N);
      // Keeps points within about 0.14 units of the water plane, on either side, measured in the
      // object's space.
      if (!(dn * dn < 0.02f)) continue;
      const float u = MATH_DotProduct(&D, &U2), v = MATH_DotProduct(&D, &V2);
      if (u > 0.0f && u < 1.0f && v > 0.0f && v < 1.0f) {
        ++count;
        su += u;
        sv += v;
      }
    }
    if (!count) continue;
    const float mu = su / static_cast<float>(count), mv = sv / static_cast<float>(count);
    // All points found make one dent at their mean position. The added 2^20 keeps the coordinates
    // positive when the dent reaches past the edge, and drops out of the remainder for
    // power-of-two sizes: for width 64, column -4 becomes 1048572 and wraps to 60.
    const i32 cx = static_cast<i32>(static_cast<float>(d->ul_Width) * mu + 1048576.0f);
    const i32 cy = static_cast<i32>(static_cast<float>(d->ul_Height) * mv + 1048576.0f);
    i16* P = d->pw_Previous.get();
    i16* C = d->pw_Current.get();
    const u32 W = d->ul_Width, H = d->ul_Height;
    // Four nested squares, 3 to 9 cells wide, add up to a stepped dent: 1024 at the centre and 256
    // at the rim. The opposite signs in the two grids give it downward motion: on still water the
    // centre goes to -2048 - 1024 = -3072 in the next step, before damping.
    for (i32 a = 1; a <= 4; ++a)
      for (i32 l = 0; l <= 2 * a; ++l)
        for (i32 k = 0; k <= 2 * a; ++k) {
          const u32 x = static_cast<u32>(cx - a + k) % W;
          const u32 y = static_cast<u32>(cy - a + l) % H;
          const u32 i = y * W + x;
          P[i] = static_cast<i16>(P[i] + 256);
          C[i] = static_cast<i16>(C[i] - 256);
        }
  }
}
