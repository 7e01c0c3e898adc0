// The water surface (type 21): a flat grid mesh becomes live water. Each
// cell of the grid holds a small height field that runs a wave equation,
// excited by rain and by the impulses of objects wading in it, calmed with
// distance from the camera and frozen out of view; neighbouring patches trade
// their border lines so that waves cross from one to the next.
#include <bit>
#include <cmath>
#include <cstring>

#include "base/clock/engine_clock.h"
#include "base/loader/loa_read.h"
#include "base/loader/loader.h"
#include "base/log/log.h"
#include "base/math/math.h"
#include "base/memory/allocator.h"
#include "engine/obj/obj.h"
#include "engine/vcr/vcr.h"
#include "engine/vis/vis.h"
#include "gfx/cam/camera.h"
#include "gfx/gdi/gdi.h"
#include "gfx/geo/geo.h"
#include "gfx/pcrender/pc_offscreen_target.h"
#include "modifiers/mdf/mdf.h"
#include "modifiers/mdf/mdf_data.h"
#include "modifiers/mdf/mdf_types.h"
#include "modifiers/mdf/mdf_water.h"
#include "platform/crt.h"

// Simulates water surfaces from creation to release. The first Apply that finds a usable grid
// splits it into patches and links the surface into this list, which FrameReset, Find and
// AddImpulses walk. AddImpulses queues forces in the patches; Apply then steps each patch and
// trades borders, once until FrameReset clears the frame marks. A step changes the inner heights
// only and reads border lines left by the previous exchange. The force array and step length are
// shared by all surfaces, so patches must be stepped one after another.
P32<MDF_tdst_WaterSurface> MDF_gpst_WaterSurfaceList;
// Seconds, at most 0.033334; Update sets it before it steps any patch.
float MDF_gf_WaterStep = 0.0f;
// Scratch space for one step. Only inner cells are refilled for each patch; AddForce may touch the
// last row and column, but the integration does not read those.
float MDF_gaf_WaterForces[MDF_C_WaterMaxPoints];

namespace {

// Seconds between two falls of rain, about six falls a second.
constexpr float kRainPeriod = 0.16666f;
// Border heights up to this size do not wake a still neighbour.
constexpr float kCalm = 0.001f;

MDF_tdst_WaterSurface* Data(MDF_tdst_Modifier* m) { return static_cast<MDF_tdst_WaterSurface*>(m->p_Data.get()); }

bool Still(const MDF_tdst_WaterPatch* p) { return (p->ul_Flags & MDF_C_WaterPatch_Still) != 0; }
// A missing patch counts as out of view, so callers may pass null.
bool InView(const MDF_tdst_WaterPatch* p) { return p && !(p->ul_Flags & MDF_C_WaterPatch_OutOfView); }

// 1 for an infinity or no number, 0 for a number: the exponent's bits all
// set.
inline u32 NotANumber(float f) { return (std::bit_cast<u32>(f) & 0x7F800000u) == 0x7F800000u; }

void ZeroBuffers(MDF_tdst_WaterPatch* p) {
  const u32 n = static_cast<u32>(p->uc_W) * p->uc_H;
  std::memset(p->pf_Velocity.get(), 0, n * sizeof(float));
  std::memset(p->pf_Height.get(), 0, n * sizeof(float));
}

// Linking a surface twice would close the list into a ring and make the walks over it endless,
// hence the search first.
void Link(MDF_tdst_WaterSurface* s) {
  for (MDF_tdst_WaterSurface* it = MDF_gpst_WaterSurfaceList.get(); it; it = it->pst_Next.get())
    if (it == s) return;
  s->pst_Next = MDF_gpst_WaterSurfaceList;
  MDF_gpst_WaterSurfaceList = s;
}

void Unlink(MDF_tdst_WaterSurface* s) {
  // Holds the address of the pointer that leads to the current surface, so the head and later
  // entries are removed alike. A surface that was never built is not found and nothing changes.
  P32<MDF_tdst_WaterSurface>* link = &MDF_gpst_WaterSurfaceList;
  while (MDF_tdst_WaterSurface* it = link->get()) {
    if (it == s) {
      *link = it->pst_Next;
      return;
    }
    link = &it->pst_Next;
  }
}

// A cell index in [1, limit - 2]; a point outside the patch's local extent
// (a rotated owner) or a drop at r() = 1 would otherwise write past the row.
i32 ClampCell(float f, i32 limit) {
  // Written as a negated comparison so that a NaN also ends up at 1. Both bounds are tested before
  // the cast, which therefore stays in range. With limit 10, 0.3 gives 1, 4.6 gives 4 and 12 gives
  // 8.
  if (!(f >= 1.0f)) return 1;
  const i32 hi = limit - 2;
  if (f >= static_cast<float>(hi)) return hi;
  return static_cast<i32>(f);
}

// Spreads one push over a 2 x 2 block. u and v must be at most W - 2 and H - 2, as ClampCell
// ensures, because the next column and row are written too.
void AddForce(float* F, i32 W, i32 u, i32 v, float f) {
  F[v * W + u] += f;
  F[v * W + u + 1] += f;
  F[(v + 1) * W + u] += f;
  F[(v + 1) * W + u + 1] += f;
}

// A NaN fails both comparisons and is returned as it is.
float Unit(float f, float lo, float hi) { return f < lo ? lo : f > hi ? hi : f; }

// A draw of 32767 gives exactly 1, which is why the rain's cell index still needs ClampCell.
float RandUnit() { return static_cast<float>(plat::Rand()) / 32767.0f; }

// Patch size from a cell extent: trunc(|res / 100 x extent x scale| + 2) in
// 8 bits, at least 4.
i32 PatchSize(i32 resolution, float extent, float scale) {
  // Resolution 300, extent 2.5 and scale 1 give 7.5 + 2 = 9.5, so 9. The low 8 bits are kept, so
  // 300 would become 44. A NaN or a value too large for the cast leaves n at 0 and yields 4, the
  // smallest size for which W - 3 can be a divisor.
  const float f = std::fabs(static_cast<float>(resolution) / 100.0f * extent * scale) + 2.0f;
  i32 n = 0;
  if (f > 0.0f && f < 2147483520.0f) n = static_cast<i32>(f) & 0xFF;
  return n <= 3 ? 4 : n;
}

void FreePatch(MDF_tdst_WaterPatch* p);

}  // namespace

// ---------------------------------------------------------------------------
// Life cycle.

void MDF_WaterSurface_Create(OBJ_tdst_GameObject* object, MDF_tdst_Modifier* modifier, void* source) {
  auto* d = static_cast<MDF_tdst_WaterSurface*>(MEM_AllocZeroed(sizeof(MDF_tdst_WaterSurface)));
  if (source) {
    *d = *static_cast<const MDF_tdst_WaterSurface*>(source);
  } else {
    // Values for a surface made without a source. A successful Load replaces all of them, the
    // matrix included.
    d->f_Keep = 0.975f;
    d->f_Speed = 5.0f;
    d->f_ImpulseScale = 1.0f;
    d->f_ImpulseInput = 0.8f;
    d->f_RainForce = -0.15f;
    d->l_RainDrops = 0;
    d->f_NearDistance = 10.0f;
    d->f_FarKeep = 0.9f;
    d->b_NoFarRain = 1;
    d->f_FarDistance = 0.0f;
    d->l_Resolution = 700;
    d->l_Extra = 0;
    MATH_SetIdentityMatrix(&d->st_Matrix);
    const GDI_tdst_DisplayData* dd = GDI_gpst_CurrentDisplayData;
    if (object && object->pst_Matrix && dd)
      MATH_MulMatrixMatrix(&d->st_Matrix, OBJ_pst_GetAbsoluteMatrix(object), &dd->st_Camera.st_InverseMatrix);
  }
  // A copied source brings its own patch table, list link and sizes. They are dropped here, or two
  // surfaces would free the same patches.
  d->b_Built = 0;
  d->dpst_Patches = nullptr;
  d->pst_Next = nullptr;
  d->l_NbColumns = d->l_NbRows = 0;
  d->pst_Object = object;
  modifier->p_Data = d;
}

u32 MDF_WaterSurface_Load(MDF_tdst_Modifier* modifier, LOA_tdst_Cursor* c) {
  MDF_tdst_WaterSurface* d = Data(modifier);
  const u32 version = MDF_ReadU32(c);
  MATH_tdst_Matrix matrix;
  float* mf = MATH_pf_Floats(&matrix);
  for (int i = 0; i < 16; ++i) mf[i] = MDF_ReadF32(c);
  matrix.lType = MDF_ReadU32(c);
  const float keep = MDF_ReadF32(c);
  // Read only to move the cursor on; the value used is set further down. The same holds for the
  // other reads whose result is dropped.
  MDF_ReadF32(c);  // speed
  const float impulseScale = MDF_ReadF32(c);
  MDF_ReadF32(c);  // impulse input
  MDF_ReadF32(c);  // rain force
  const u32 rain = MDF_ReadU32(c);
  MDF_ReadU32(c);  // resolution
  float nearDistance = MDF_ReadF32(c);
  float farKeep = MDF_ReadF32(c);
  i32 noFarRain = static_cast<i32>(MDF_ReadU32(c));
  float farDistance = MDF_ReadF32(c);
  const i32 extra = version >= 4 ? static_cast<i32>(MDF_ReadU32(c)) : 0;
  // Tested after all reads and before the first write, so a bad record leaves the surface as it
  // was.
  if (c->b_Bad || !d) return 0;
  // For these versions the distances are set to 0, which turns off both distance tests in the
  // step.
  if (version < 3) {
    nearDistance = 0.0f;
    farKeep = keep;
    noFarRain = 0;
    farDistance = 0.0f;
  }
  d->st_Matrix = matrix;
  // Every impulse is multiplied by the scale: one of no number would put no
  // number into the heights. The scale of a new surface is kept instead.
  if (std::isfinite(impulseScale)) {
    d->f_ImpulseScale = impulseScale;
  } else {
    LOG_Printf("[Error] MDF_WaterSurface_Load() - object %08x: impulse scale is not a number, 1.0 is kept\n",
               LOA_GetCurrentKey());
    d->f_ImpulseScale = 1.0f;
  }
  d->f_NearDistance = nearDistance;
  d->f_FarKeep = farKeep;
  d->b_NoFarRain = noFarRain;
  d->f_FarDistance = farDistance;
  d->l_Extra = extra;
  d->l_Resolution = 300;
  d->f_Keep = 0.97f;
  d->f_Speed = 3.5f;
  d->f_RainForce = -0.2f;
  // The stored number serves only as a switch: anything but 0 gives 8 drops per fall.
  if (rain) {
    d->l_RainDrops = 8;
    d->f_ImpulseInput = 1.5f;
  } else {
    d->l_RainDrops = 0;
    d->f_ImpulseInput = 1.0f;
  }
  d->pst_Object = modifier->pst_Owner;
  d->b_Built = 0;
  // The bytes consumed: version 4, matrix 64 + 4, five floats 20, rain and resolution 8 and the
  // four distance settings 16 make 116; the extra word makes 120.
  return version >= 4 ? 120 : 116;
}

void MDF_WaterSurface_Destroy(MDF_tdst_Modifier* modifier) {
  MDF_tdst_WaterSurface* d = Data(modifier);
  if (!d) return;
  // Taken off the list first, so that no walk can reach freed memory.
  Unlink(d);
  if (P32<MDF_tdst_WaterPatch>* patches = d->dpst_Patches.get()) {
    const i32 n = d->l_NbColumns * d->l_NbRows;
    // Cells without water hold null, which FreePatch accepts.
    for (i32 i = 0; i < n; ++i) FreePatch(patches[i].get());
    MEM_Free(patches);
  }
  MEM_Free(d);
  modifier->p_Data = nullptr;
}

// ---------------------------------------------------------------------------
// Building.

MDF_tdst_WaterPatch* MDF_WaterSurface_Patch(const MDF_tdst_WaterSurface* s, i32 row, i32 column) {
  // Row and column may lie outside the grid, so callers ask for r - 1 or k + 1 without a test.
  // Null also stands for a cell without water and for a surface not yet built.
  if (!s->dpst_Patches || row < 0 || column < 0 || row >= s->l_NbRows || column >= s->l_NbColumns) return nullptr;
  return s->dpst_Patches.get()[row * s->l_NbColumns + column].get();
}

// Expects points row by row, with x returning to exactly its first value at each new row. Twelve
// points with x = 0, 1, 2, 3, 0, ... stop the scan at columns = 3, and 12 / 4 - 1 gives 2 rows of
// cells. On false nothing has been changed.
bool MDF_WaterSurface_Build(MDF_tdst_WaterSurface* s, const GRO_tdst_Geometry* g) {
  if (!g || g->l_NbPoints < 2 || !g->dst_Point) return false;
  const MATH_tdst_Vector* pts = g->dst_Point.get();
  const i32 n = g->l_NbPoints;
  if (pts[1].x == pts[0].x) return false;
  i32 columns = 1;
  while (columns + 1 < n && pts[columns + 1].x != pts[0].x) ++columns;
  if (columns + 1 >= n) return false;  // never back at the first x: no second row
  const i32 rows = n / (columns + 1) - 1;
  if (rows <= 0) return false;

  OBJ_tdst_GameObject* owner = s->pst_Object.get();
  const MATH_tdst_Matrix* m = owner && owner->pst_Matrix ? OBJ_pst_GetAbsoluteMatrix(owner) : nullptr;
  MATH_tdst_Vector scale = {1.0f, 1.0f, 1.0f};
  if (m) MATH_GetScale(&scale, m);
  OBJ_tdst_Visual* visual = owner ? OBJ_pst_GetVisual(owner) : nullptr;
  // The first word is the number of colours and the colours follow it. A top byte of 0 at a cell's
  // first point means no water there; without a block every cell has water.
  const u32* colorBlock = visual ? visual->pul_VertexColors.get() : nullptr;

  const u64 cells = static_cast<u64>(columns) * static_cast<u64>(rows);
  if (cells * sizeof(P32<MDF_tdst_WaterPatch>) > 0x7FFFFFFFu) return false;
  auto* patches = static_cast<P32<MDF_tdst_WaterPatch>*>(
      MEM_AllocZeroed(static_cast<u32>(cells * sizeof(P32<MDF_tdst_WaterPatch>))));
  // The table and both counts must be set before the loop, which looks up finished neighbours
  // through MDF_WaterSurface_Patch.
  s->dpst_Patches = patches;
  s->l_NbColumns = columns;
  s->l_NbRows = rows;
  s->b_Built = 1;
  if (visual) visual->uc_WaterMark |= 1;
  Link(s);
  MDF_WaterSurface_InstallPassHooks();

  i32 k = 0, r = 0;
  for (i32 j = 0; j < n && r < rows; ++j) {
    // The last point of a row starts no cell. It is passed over, and the next point begins the
    // following row at column 0.
    if (k == columns) {
      k = 0;
      ++r;
      continue;
    }
    const i32 below = j + columns + 1;
    // A point past the colours counts as water.
    const bool water = !colorBlock || static_cast<u32>(j) >= colorBlock[0] || (colorBlock[1 + j] >> 24) != 0;
    if (water && below + 1 < n) {
      auto* p = static_cast<MDF_tdst_WaterPatch*>(MEM_AllocZeroed(sizeof(MDF_tdst_WaterPatch)));
      p->f_X0 = pts[j].x;
      p->f_X1 = pts[j + 1].x;
      p->f_Y0 = pts[j].y;
      p->f_Y1 = pts[below].y;
      p->f_Z00 = pts[j].z;
      p->f_Z10 = pts[j + 1].z;
      p->f_Z01 = pts[below].z;
      p->f_Z11 = pts[below + 1].z;
      // The opposite corners in world space form the rectangle that AddImpulses tests its points
      // against.
      MATH_tdst_Vector a = {p->f_X0, p->f_Y0, p->f_Z00}, b = {p->f_X1, p->f_Y1, p->f_Z11};
      if (m) {
        MATH_TransformVertex(&a, m, &a);
        MATH_TransformVertex(&b, m, &b);
      }
      p->f_WorldX0 = a.x;
      p->f_WorldY0 = a.y;
      p->f_WorldX1 = b.x;
      p->f_WorldY1 = b.y;
      // The sign flips with every raindrop, so drops push and pull in turn and do not drive the
      // level one way.
      p->c_DropSign = 1;
      p->ul_Flags = MDF_C_WaterPatch_Still;
      // Taking the width from the patch above and the height from the one on the left makes the
      // border lines of neighbours match entry by entry.
      const MDF_tdst_WaterPatch* above = MDF_WaterSurface_Patch(s, r - 1, k);
      const MDF_tdst_WaterPatch* left = MDF_WaterSurface_Patch(s, r, k - 1);
      i32 W = above ? above->uc_W : PatchSize(s->l_Resolution, p->f_X1 - p->f_X0, scale.x);
      i32 H = left ? left->uc_H : PatchSize(s->l_Resolution, p->f_Y1 - p->f_Y0, scale.y);
      // The shared force and normal arrays hold no more points than this. Past the first column
      // only W gives way, because H has to match the left patch. In the first column H gives way,
      // and W as well in the top row, where nothing above has fixed it.
      while (W * H > static_cast<i32>(MDF_C_WaterMaxPoints)) {
        if (k != 0) {
          if (W > 4) --W;
        } else {
          if (H > 4) --H;
          if (r == 0 && W > 4) --W;
        }
      }
      p->uc_W = static_cast<u8>(W);
      p->uc_H = static_cast<u8>(H);
      const u32 bytes = static_cast<u32>(W * H) * sizeof(float);
      p->pf_Velocity = static_cast<float*>(MEM_AllocZeroed(bytes));
      p->pf_Height = static_cast<float*>(MEM_AllocZeroed(bytes));
      patches[r * columns + k] = p;
      // Comes last because the mesh is laid out from the corners and the final size.
      MDF_WaterSurface_BuildPatchMesh(s, p);
    }
    ++k;
  }
  return true;
}

// ---------------------------------------------------------------------------
// Simulation.

void MDF_WaterPatch_Step(MDF_tdst_WaterSurface* s, MDF_tdst_WaterPatch* p, const MDF_tdst_WaterStepView& view) {
  const float rain = static_cast<float>(s->l_RainDrops) * s->f_RainForce;
  // Level water with nothing to disturb it needs no work. Rain keeps even a still patch going.
  if (Still(p) && std::fabs(rain) < 0.0001f && p->uc_NbImpulses == 0) return;
  const float D = view.f_Distance;
  bool far = false;
  // Beyond the far distance the water is flattened and stays so; a distance of 0 turns this off.
  // Impulses already queued are kept.
  if (s->f_FarDistance > 0.0f && D > s->f_FarDistance) {
    p->ul_Flags |= MDF_C_WaterPatch_Still;
    ZeroBuffers(p);
    return;
  }
  if (s->f_NearDistance > 0.0f && D > s->f_NearDistance) far = true;
  // With an inactive owner the waves stand as they are and the queue is not emptied.
  if (!view.b_OwnerActive) return;

  const i32 W = p->uc_W, H = p->uc_H;
  float* F = MDF_gaf_WaterForces;
  float* h = p->pf_Height.get();
  float* vel = p->pf_Velocity.get();
  float maxForce = 0.0f;
  // The force on a cell is the sum of the height differences to its eight neighbours: a lone peak
  // of 0.5 in level water gets -4 and each cell around it 0.5. All forces are found before any
  // height changes, so the result does not depend on the order of the cells.
  for (i32 y = 1; y < H - 1; ++y) {
    for (i32 x = 1; x < W - 1; ++x) {
      const i32 i = y * W + x;
      const float c = h[i];
      const float f = (h[i - W - 1] - c) + (h[i - W] - c) + (h[i - W + 1] - c) + (h[i - 1] - c) + (h[i + 1] - c) +
                      (h[i + W - 1] - c) + (h[i + W] - c) + (h[i + W + 1] - c);
      F[i] = f;
      if (std::fabs(f) > maxForce) maxForce = std::fabs(f);
    }
  }

  p->f_RainClock += MDF_gf_WaterStep;
  i32 periods = 0;
  // Steps of 0.033334 reach the period on the fifth, at 0.16667; the remainder carries over. As
  // the step is capped, one call passes at most one period.
  while (p->f_RainClock >= kRainPeriod) {
    p->f_RainClock -= kRainPeriod;
    ++periods;
  }
  // The clock has run on even where far patches get no drops, so no backlog falls when the camera
  // comes near.
  const i32 drops = far && s->b_NoFarRain ? 0 : s->l_RainDrops * periods;
  for (i32 d = 0; d < drops; ++d) {
    const i32 u = ClampCell(1.0f + RandUnit() * static_cast<float>(W - 2), W);
    const i32 v = ClampCell(1.0f + RandUnit() * static_cast<float>(H - 2), H);
    const float f = static_cast<float>(p->c_DropSign) * s->f_RainForce;
    AddForce(F, W, u, v, f);
    // The peak takes the size of the single drop, not the sum in the cell. It decides below how
    // strongly the water is calmed.
    if (std::fabs(f) > maxForce) maxForce = std::fabs(f);
    p->c_DropSign = static_cast<i8>(-p->c_DropSign);
  }

  for (i32 n = p->uc_NbImpulses - 1; n >= 0; --n) {
    const MDF_tdst_WaterImpulse& im = p->ast_Impulses[n];
    if (im.force == 0.0f) continue;
    // Maps the cell's extent onto columns 1 to W - 2, as the mesh does. With W = 10 and a cell
    // from 0 to 2, x = 1 gives 0.5 x 7 + 1 = 4.5, so column 4. A cell of no extent gives an
    // infinity or NaN, which ClampCell turns into a valid column.
    const i32 u = ClampCell((im.x - p->f_X0) / (p->f_X1 - p->f_X0) * static_cast<float>(W - 3) + 1.0f, W);
    const i32 v = ClampCell((im.y - p->f_Y0) / (p->f_Y1 - p->f_Y0) * static_cast<float>(H - 3) + 1.0f, H);
    float f = im.force * s->f_ImpulseScale;
    if (view.b_Rewinding) f = -f;
    AddForce(F, W, u, v, f);
    if (std::fabs(f) > maxForce) maxForce = std::fabs(f);
  }
  p->uc_NbImpulses = 0;
  p->f_MaxForce = maxForce;

  // Used twice, from force to velocity and from velocity to height, so the height follows its
  // square.
  const float c = MDF_gf_WaterStep * s->f_Speed;
  // The share of velocity kept per step. Far away it shrinks with distance: near 10, D 20 and far
  // keep 0.9 give 0.45. D exceeds a positive near distance here, so the division is sound.
  const float keep = far ? s->f_NearDistance / D * s->f_FarKeep : s->f_Keep;
  float k;
  if (far) {
    k = maxForce >= 0.001f ? 1.0f : keep;
    // Takes up to half of the height as D nears the far distance: near 10, far 30 and D 20 give
    // 0.75. Larger D has returned above, so near < D <= far and the divisor is positive.
    if (s->f_FarDistance > 0.0f)
      k *= 1.0f - (D - s->f_NearDistance) / (s->f_FarDistance - s->f_NearDistance) * 0.5f;
  } else if (maxForce < 0.0001f) {
    // Fades the last ripples out in proportion: a peak force of 0.00005 halves the heights.
    k = 1.0f - (0.0001f - maxForce) * 10000.0f;
  } else if (maxForce < 0.001f) {
    k = keep;
  } else {
    k = 1.0f;
  }

  bool moved = false;
  // A patch out of view fails this test whatever its force and is flattened below.
  if (maxForce > 0.00001f && InView(p)) {
    // Forces out of every bound (a huge impulse scale, two impulses on one
    // point) would overflow the step: such a step is dropped and the patch
    // calmed, as the drawing turns heights into vertices. Every point is
    // stepped and the step judged once at the end (the patch is zeroed
    // either way), so the loop holds no branch. Unless the water calms, k
    // is 1 and the product leaves each height as it is.
    u32 overflow = 0;
    if (std::isfinite(maxForce)) {
      for (i32 y = 1; y < H - 1; ++y) {
        for (i32 x = 1; x < W - 1; ++x) {
          const i32 i = y * W + x;
          // The new velocity moves the height at once, and only then is it damped. With c = 0.07,
          // F = -4, no velocity, k = 1 and keep = 0.97, a height of 0.5 becomes 0.4804 and the
          // velocity -0.2716.
          const float v = c * F[i] + vel[i];
          const float nh = (h[i] + v * c) * k;
          const float nv = v * keep;
          h[i] = nh;
          vel[i] = nv;
          overflow |= NotANumber(nh) | NotANumber(nv);
        }
      }
    } else {
      overflow = 1;
    }
    moved = overflow == 0;
  }
  if (moved) {
    p->ul_Flags &= ~MDF_C_WaterPatch_Still;
  } else {
    p->ul_Flags |= MDF_C_WaterPatch_Still;
    // Setting the flag and clearing the buffers go together: the early return and the flat quad
    // both take a still patch to be level.
    ZeroBuffers(p);
  }
}

namespace {

// A line of a patch's height field: count values stride apart.
struct Line {
  // Points into the patch's own height buffer, so writing through a line changes the patch. A row
  // has stride 1, a column the patch's width: entry 3 of column 2 with W = 10 is at 2 + 3 x 10 =
  // 32.
  float* p;
  i32 stride;
  i32 count;
  float& operator[](i32 i) const { return p[i * stride]; }
};

Line Row(MDF_tdst_WaterPatch* q, i32 row) { return {q->pf_Height.get() + row * q->uc_W, 1, q->uc_W}; }
Line Column(MDF_tdst_WaterPatch* q, i32 column) { return {q->pf_Height.get() + column, q->uc_W, q->uc_H}; }

void Copy(Line dst, Line src) {
  // Neighbours can differ in size, for instance where a cell without water interrupts the passing
  // on of sizes; the shorter line sets the count.
  const i32 n = dst.count < src.count ? dst.count : src.count;
  for (i32 i = 0; i < n; ++i) dst[i] = src[i];
}
void Zero(Line l) {
  for (i32 i = 0; i < l.count; ++i) l[i] = 0.0f;
}
void Scale(Line l, float f) {
  for (i32 i = 0; i < l.count; ++i) l[i] *= f;
}

// The shared edge of q (second) and its neighbour a (first): the lines that
// lie on it are made equal, or zeroed against a still neighbour.
void ShareEdge(MDF_tdst_WaterPatch* a, Line aEdge, MDF_tdst_WaterPatch* b, Line bEdge) {
  // When both patches move, the values of b overwrite those of a. Both meshes draw this line, so
  // unequal heights would show as a gap.
  if (!InView(a) || !InView(b)) return;
  if (!Still(b) && !Still(a))
    Copy(aEdge, bEdge);
  else if (!Still(b))
    Zero(bEdge);
  else if (!Still(a))
    Zero(aEdge);
}

// The borders of patch l and its neighbour v: each border line holds the
// other's line one step beyond the shared edge.
void Trade(MDF_tdst_WaterPatch* l, Line lBorder, Line lFeed, MDF_tdst_WaterPatch* v, Line vBorder, Line vFeed) {
  if (!v) return;
  if (!InView(l)) {
    if (!Still(v)) Zero(vBorder);
    return;
  }
  // The neighbour's heights are no guide while it is out of view, so the border fades by a tenth
  // per exchange instead of dropping to 0 at once.
  if (!InView(v)) {
    Scale(lBorder, 0.9f);
    return;
  }
  const bool lMoving = !Still(l), vMoving = !Still(v);
  const i32 n = lBorder.count < vBorder.count ? lBorder.count : vBorder.count;
  if (lMoving && vMoving) {
    Copy(lBorder, vFeed);
    Copy(vBorder, lFeed);
  } else if (lMoving) {
    // The neighbour is still, so a wave has to be high enough to wake it: 0.002 clears its flag
    // and is passed on, while 0.0005 is set to 0 in both the feed and the border. The woken patch
    // then takes part in the next step.
    for (i32 i = 0; i < n; ++i) {
      if (std::fabs(lFeed[i]) > kCalm) {
        v->ul_Flags &= ~MDF_C_WaterPatch_Still;
        vBorder[i] = lFeed[i];
      } else {
        lFeed[i] = 0.0f;
        lBorder[i] = 0.0f;
      }
    }
  } else if (vMoving) {
    // The same the other way round, with v waking l.
    for (i32 i = 0; i < n; ++i) {
      if (std::fabs(vFeed[i]) > kCalm) {
        l->ul_Flags &= ~MDF_C_WaterPatch_Still;
        lBorder[i] = vFeed[i];
      } else {
        vBorder[i] = 0.0f;
        vFeed[i] = 0.0f;
      }
    }
  }
}

}  // namespace

// Needs every patch stepped first. Three sweeps follow: shared edges are made to agree, the lines
// on the outer rim are set to 0, and then the borders are filled for the next step.
void MDF_WaterSurface_ExchangeBorders(MDF_tdst_WaterSurface* s) {
  const i32 R = s->l_NbRows, C = s->l_NbColumns;
  for (i32 r = 0; r < R; ++r)
    for (i32 k = 0; k < C; ++k) {
      MDF_tdst_WaterPatch* q = MDF_WaterSurface_Patch(s, r, k);
      if (!q) continue;
      // Looking only up and to the right visits each shared edge once.
      if (MDF_tdst_WaterPatch* l = MDF_WaterSurface_Patch(s, r - 1, k))
        ShareEdge(l, Row(l, l->uc_H - 2), q, Row(q, 1));
      if (MDF_tdst_WaterPatch* m = MDF_WaterSurface_Patch(s, r, k + 1))
        ShareEdge(m, Column(m, 1), q, Column(q, q->uc_W - 2));
    }
  for (i32 r = 0; r < R; ++r)
    for (i32 k = 0; k < C; ++k) {
      MDF_tdst_WaterPatch* q = MDF_WaterSurface_Patch(s, r, k);
      if (!InView(q) || Still(q)) continue;
      if (r == 0) Zero(Row(q, 0));
      if (r == R - 1) Zero(Row(q, q->uc_H - 1));
      if (k == 0) Zero(Column(q, 0));
      if (k == C - 1) Zero(Column(q, q->uc_W - 1));
    }
  for (i32 r = 0; r < R; ++r)
    for (i32 k = 0; k < C; ++k) {
      MDF_tdst_WaterPatch* l = MDF_WaterSurface_Patch(s, r, k);
      if (r > 0) {
        MDF_tdst_WaterPatch* v = MDF_WaterSurface_Patch(s, r - 1, k);
        // If the current cell has no water, the patch above it gets a level border there instead
        // of old heights.
        if (v) {
          const i32 vh = v->uc_H;
          if (l)
            Trade(l, Row(l, 0), Row(l, 2), v, Row(v, vh - 1), Row(v, vh - 3));
          else if (!Still(v))
            Zero(Row(v, vh - 1));
        }
      }
      if (k + 1 < C) {
        MDF_tdst_WaterPatch* n = MDF_WaterSurface_Patch(s, r, k + 1);
        if (n) {
          if (l)
            Trade(l, Column(l, l->uc_W - 1), Column(l, l->uc_W - 3), n, Column(n, 0), Column(n, 2));
          else if (!Still(n))
            Zero(Column(n, 0));
        }
      }
    }
}

// ---------------------------------------------------------------------------
// The frame.

namespace {

// The camera of the current display, null without one.
const CAM_tdst_Camera* Camera() {
  const GDI_tdst_DisplayData* dd = GDI_gpst_CurrentDisplayData;
  return dd ? &dd->st_Camera : nullptr;
}

void Update(MDF_tdst_WaterSurface* s) {
  // Several calls in a frame advance the water once, and heights that have already been drawn do
  // not change until the reset.
  if (s->b_Simulated || s->b_Drawn) return;
  s->b_Simulated = 1;
  float step = static_cast<float>(ENG_gll_FrameMicro) / 1000000.0f;
  // A long frame slows the water down instead of taking one big step that could make the waves
  // grow: 50000 microseconds count as 0.033334 seconds, not 0.05.
  if (step > 0.033334f) step = 0.033334f;
  MDF_gf_WaterStep = step;

  OBJ_tdst_GameObject* owner = s->pst_Object.get();
  const MATH_tdst_Matrix* m = owner && owner->pst_Matrix ? OBJ_pst_GetAbsoluteMatrix(owner) : nullptr;
  const CAM_tdst_Camera* camera = Camera();
  MDF_tdst_WaterStepView view;
  view.b_OwnerActive = owner && (owner->ul_StatusFlags & 0x2u);
  view.b_Rewinding = VCR_IsRewinding();
  // With both distances at 0 the length is not worked out; f_Distance stays 0 and passes neither
  // limit.
  const bool measure = s->f_NearDistance > 0.0f || s->f_FarDistance > 0.0f;
  for (i32 r = 0; r < s->l_NbRows; ++r)
    for (i32 k = 0; k < s->l_NbColumns; ++k) {
      MDF_tdst_WaterPatch* p = MDF_WaterSurface_Patch(s, r, k);
      if (!p) continue;
      const MATH_tdst_Vector lo = {p->f_X0, p->f_Y0, p->f_Z00}, hi = {p->f_X1, p->f_Y1, p->f_Z11};
      bool outside = false;
      // Without a camera or an owner matrix nothing is culled and all patches are stepped.
      if (camera && m) {
        // The grid may run towards smaller coordinates, so the corners are sorted into a proper
        // box first.
        const MATH_tdst_Vector mn = {std::fmin(lo.x, hi.x), std::fmin(lo.y, hi.y), std::fmin(lo.z, hi.z)};
        const MATH_tdst_Vector mx = {std::fmax(lo.x, hi.x), std::fmax(lo.y, hi.y), std::fmax(lo.z, hi.z)};
        outside = VIS_IsBoxCulledByCamera(&mn, &mx, m, camera) != 0;
      }
      view.f_Distance = 0.0f;
      if (measure && camera) {
        MATH_tdst_Vector mid = {(lo.x + hi.x) * 0.5f, (lo.y + hi.y) * 0.5f, (lo.z + hi.z) * 0.5f};
        if (m) MATH_TransformVertex(&mid, m, &mid);
        MATH_tdst_Vector d;
        MATH_SubVector(&d, &mid, &camera->st_Matrix.T);
        view.f_Distance = MATH_NormVector(&d);
      }
      if (outside) {
        p->ul_Flags |= MDF_C_WaterPatch_OutOfView;
        // This call does not move the water: the step sees the flag set just above, flattens the
        // patch and marks it still, after which it is skipped. With an inactive owner it is left
        // unchanged.
        if (!Still(p)) MDF_WaterPatch_Step(s, p, view);
      } else {
        p->ul_Flags &= ~MDF_C_WaterPatch_OutOfView;
        MDF_WaterPatch_Step(s, p, view);
      }
    }
  MDF_WaterSurface_ExchangeBorders(s);
}

}  // namespace

void MDF_WaterSurface_Apply(MDF_tdst_Modifier* modifier, void* argument) {
  MDF_tdst_WaterSurface* s = Data(modifier);
  if (!s) return;
  if (!s->b_Built) {
    // A failed build leaves b_Built at 0, so the next Apply tries again.
    if (!MDF_WaterSurface_Build(s, MDF_DrawnGeometry(argument))) return;
  }
  Update(s);
}

// Has to run once per frame; while the marks are set, Update and Draw return at once.
void MDF_WaterSurface_FrameReset() {
  for (MDF_tdst_WaterSurface* s = MDF_gpst_WaterSurfaceList.get(); s; s = s->pst_Next.get()) {
    s->b_Simulated = 0;
    s->b_Drawn = 0;
  }
  PCOffscreenTarget::Get().ClearRegistrations();
}

// Knows built surfaces only, since Build is what links them.
MDF_tdst_WaterSurface* MDF_WaterSurface_Find(OBJ_tdst_GameObject* object) {
  for (MDF_tdst_WaterSurface* s = MDF_gpst_WaterSurfaceList.get(); s; s = s->pst_Next.get())
    if (s->pst_Object.get() == object) return s;
  return nullptr;
}

// Points are in world space and are offered to every built surface. The amplitudes are changed for
// points that land.
void MDF_WaterSurface_AddImpulses(OBJ_tdst_GameObject*, const MATH_tdst_Vector* points, float* amplitudes, i32 count) {
  if (!points || !amplitudes) return;
  for (MDF_tdst_WaterSurface* s = MDF_gpst_WaterSurfaceList.get(); s; s = s->pst_Next.get()) {
    if (!s->b_Built) continue;
    OBJ_tdst_GameObject* owner = s->pst_Object.get();
    MATH_tdst_Matrix inverse;
    MATH_SetIdentityMatrix(&inverse);
    // Without an owner matrix the inverse stays the identity and local equals world.
    if (owner && owner->pst_Matrix) MATH_InvertMatrix(&inverse, OBJ_pst_GetAbsoluteMatrix(owner));
    for (i32 i = 0; i < count; ++i) {
      const MATH_tdst_Vector& w = points[i];
      float* amplitude = &amplitudes[i];
      MATH_tdst_Vector local;
      MATH_TransformVertex(&local, &inverse, &w);
      for (i32 r = s->l_NbRows - 1; r >= 0; --r)
        for (i32 k = 0; k < s->l_NbColumns; ++k) {
          MDF_tdst_WaterPatch* p = MDF_WaterSurface_Patch(s, r, k);
          if (!p) continue;
          // The bounds are strict, so a point exactly on a cell's edge counts for neither side.
          if (!(w.x > p->f_WorldX0 && w.x < p->f_WorldX1 && w.y > p->f_WorldY0 && w.y < p->f_WorldY1)) continue;
          // Points are also passed over when the queue is full or when they lie above the height
          // of the patch's first corner. Their amplitude stays as it was.
          if (p->uc_NbImpulses >= MDF_C_WaterMaxImpulses || local.z > p->f_Z00) continue;
          // Must be read before the amplitude is raised by 1000, which lets the caller tell a
          // point that landed. With input 1.5, an amplitude of 0.3 queues 0.45 and returns as
          // 1000.3; a further patch hit by the same point would get the full 1.5.
          const float force = Unit(*amplitude, -1.0f, 1.0f) * s->f_ImpulseInput;
          *amplitude += 1000.0f;
          MDF_tdst_WaterImpulse* same = nullptr;
          for (u32 n = 0; n < p->uc_NbImpulses; ++n)
            if (p->ast_Impulses[n].x == local.x && p->ast_Impulses[n].y == local.y) same = &p->ast_Impulses[n];
          if (same) {
            // A repeated spot adds to its entry instead of using up the queue. With input 0.8 and
            // two amplitudes of 0.5, the entry goes from 0.4 to 0.8 x 0.8 = 0.64.
            same->force = Unit(same->force + force, -1.0f, 1.0f) * s->f_ImpulseInput;
          } else {
            p->ast_Impulses[p->uc_NbImpulses++] = {local.x, local.y, force};
          }
          // Clears the still flag, so the next step does not return early, and the out-of-view
          // flag, which Update sets anew.
          p->ul_Flags = 0;
        }
    }
  }
}

namespace {
// The patch itself goes last, as the mesh and both buffers are reached through it.
void FreePatch(MDF_tdst_WaterPatch* p) {
  if (!p) return;
  MDF_WaterSurface_FreePatchMesh(p);
  MEM_Free(p->pf_Velocity.get());
  MEM_Free(p->pf_Height.get());
  MEM_Free(p);
}
}  // namespace
