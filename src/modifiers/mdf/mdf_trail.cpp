// The gizmo ribbon trail (type 9): the last 8 samples of the two edges of a
// ribbon at each trail point, drawn as a strip behind the moving points.
// Apply only registers the trail; the world display draws every registered
// trail once after the world (MDF_Trail_DrawAll).
#include <cmath>
#include <cstring>

#include "base/clock/engine_clock.h"
#include "base/loader/loa_read.h"
#include "base/loader/loader.h"
#include "base/math/math.h"
#include "base/memory/allocator.h"
#include "engine/obj/obj.h"
#include "gfx/cam/camera.h"
#include "gfx/gdi/gdi.h"
#include "gfx/geo/geo.h"
#include "gfx/gro/gro.h"
#include "gfx/mat/mat.h"
#include "modifiers/mdf/mdf.h"
#include "modifiers/mdf/mdf_data.h"
#include "modifiers/mdf/mdf_drawing.h"
#include "modifiers/mdf/mdf_types.h"

// Blend weight Subdivide uses on the kept samples: 0 would leave them where they are, 1 would put
// them on the middle of their new neighbours.
float MDF_gf_TrailSmoothing = 0.5f;
// Number of the current MDF_Trail_DrawAll pass. Each trail keeps the number of the pass that last
// handled it, which shows both a second registration in one pass and a pass that was missed.
u32 MDF_gul_TrailCounter = 0;

namespace {

// A material key that stands for no material; Load treats it like 0 and makes no request.
constexpr u32 kNoKey = 0xFFFFFFFFu;
constexpr i32 kMaxSmoothSamples = 29;  // 8 -> 15 -> 29 samples
constexpr i32 kMaxVertices = 64;       // the smoothed strip's buffer: 58 used
// Each gap between two neighbouring pairs takes two triangles: 28 gaps give 56.
constexpr i32 kMaxTriangles = 2 * (kMaxSmoothSamples - 1);

// The draw list: slots 1 to 32 (index 0 unused) and the count.
MDF_tdst_Trail* g_list[MDF_C_TrailListSize + 1] = {};
// Slots 1 to g_count belong to the coming pass; slots above it may still hold pointers from an
// earlier one.
u32 g_count = 0;
// The shared geometry: its points, texture coordinates and one element.
GRO_tdst_Geometry* g_geometry = nullptr;

MDF_tdst_Trail* Data(MDF_tdst_Modifier* m) { return static_cast<MDF_tdst_Trail*>(m->p_Data.get()); }

// Builds the geometry on first use. The triangle indices are written here once and fit both strip
// lengths, so a draw has to change just the points, the texture coordinates and the triangle
// count. Draw calls it too, because MDF_Trail_Shutdown may have freed the geometry since the trail
// was created.
void EnsureGeometry() {
  if (g_geometry) return;
  g_geometry = GRO_GeometryCreate(kMaxVertices, kMaxVertices, 1, 0);
  GRO_tdst_Element* e = g_geometry->dst_Element.get();
  e->l_NbTriangles = kMaxTriangles;
  GRO_ElementAllocTriangles(e);
  // A strip of pairs as triangles: pair i is vertices 2i and 2i + 1.
  GRO_tdst_Triangle* t = e->dst_Triangle.get();
  for (i32 i = 0; i + 1 < kMaxSmoothSamples; ++i) {
    const u16 a = static_cast<u16>(2 * i), b = static_cast<u16>(a + 1), c = static_cast<u16>(a + 2),
              d = static_cast<u16>(a + 3);
    // The two triangles of a gap share the edge b-c and wind the same way: for i = 1 they are 2,
    // 3, 4 and 3, 5, 4. The second index triple equals the first, so DrawStrip must write texture
    // coordinate k for vertex k.
    t[2 * i] = GRO_tdst_Triangle{{a, b, c}, {a, b, c}, 0};
    t[2 * i + 1] = GRO_tdst_Triangle{{b, d, c}, {b, d, c}, 0};
  }
}

// The gizmo matrix of a trail point in the owner's space: an extra matrix,
// or a referenced object's matrix relative to the owner; identity past them.
MATH_tdst_Matrix Gizmo(OBJ_tdst_GameObject* owner, u32 index) {
  MATH_tdst_Matrix g;
  MATH_SetIdentityMatrix(&g);
  if (!(owner->ul_IdentityFlags & OBJ_C_IdentityFlag_ExtraMatrices) || !owner->pst_Body) return g;
  OBJ_tdst_ExtraMatrices* extra = owner->pst_Body->pst_ExtraMatrices.get();
  if (!extra || !extra->p_Array || index >= extra->ul_Count) return g;
  // The same array pointer holds either whole matrices or references to matrices, and this flag
  // tells which. Indexing with the wrong type would use the wrong record size.
  if (!(owner->ul_IdentityFlags & OBJ_C_IdentityFlag_MatrixRefs)) {
    MATH_CopyMatrix(&g, static_cast<MATH_tdst_Matrix*>(extra->p_Array.get()) + index);
    return g;
  }
  const OBJ_tdst_MatrixRef& ref = static_cast<OBJ_tdst_MatrixRef*>(extra->p_Array.get())[index];
  if (!ref.pst_Matrix) return g;
  MATH_tdst_Matrix inverse;
  // The referenced matrix is absolute, so the owner's inverse brings it into the owner's space.
  // SamplePoint relies on this: it applies the owner's matrix again for world trails.
  MATH_InvertMatrix(&inverse, OBJ_pst_GetAbsoluteMatrix(owner));
  MATH_MulMatrixMatrix(&g, ref.pst_Matrix.get(), &inverse);
  return g;
}

// Modes other than 1, 2 and 5 take K, so an unknown mode from the data still gives an axis.
MATH_tdst_Vector Row(const MATH_tdst_Matrix& m, u32 mode) {
  switch (mode) {
    case 1:
    case 5:
      return m.J;
    case 2:
      return m.I;
    default:
      return m.K;
  }
}

// One new sample of a point (edges A and B), the previous sample's middle
// as the reference for the modes that face across the motion.
MDF_tdst_TrailSample SamplePoint(const MDF_tdst_Trail* t, const MDF_tdst_TrailPoint& p,
                                 const MATH_tdst_Vector& reference) {
  OBJ_tdst_GameObject* owner = t->pst_Owner.get();
  const MATH_tdst_Matrix g = Gizmo(owner, p.ul_Gizmo);
  const bool world = (t->ul_Flags & MDF_C_Trail_World) != 0;
  MATH_tdst_Vector position, axis;
  // The offset is added before the owner's matrix is applied, so it turns with the owner.
  MATH_AddVector(&position, &g.T, &t->st_Offset);
  if (world) MATH_TransformVertex(&position, OBJ_pst_GetAbsoluteMatrix(owner), &position);
  if (t->ul_AxisMode == 3) {
    const MATH_tdst_Matrix* top = GDI_gpst_CurrentDisplayData->st_MatrixStack.pst_Top;
    if (!top) top = &MATH_gst_IdentityMatrix;
    axis = MATH_tdst_Vector{top->I.z, top->J.z, top->K.z};
  } else {
    axis = Row(g, t->ul_AxisMode);
    if (world) MATH_TransformVector(&axis, OBJ_pst_GetAbsoluteMatrix(owner), &axis);
  }
  // In these modes the edge direction is perpendicular to both the motion and the chosen axis. A
  // point that has not moved, or moves along the axis, gives a zero vector, and both edges then
  // fall on the same place.
  if (t->ul_AxisMode >= 3 && t->ul_AxisMode <= 6) {
    MATH_tdst_Vector motion, across;
    MATH_SubVector(&motion, &position, &reference);
    MATH_CrossProduct(&across, &motion, &axis);
    MATH_NormalizeVectorOrZero(&axis, &across);
  }
  MDF_tdst_TrailSample s{position, position};
  // Mode 3 stores the bare centre line in both edges. The width depends on the camera of each
  // draw, so FaceCamera adds it later to a copy and the ring stays without width.
  if (t->ul_AxisMode == 3) return s;
  // With a width of 2, a centred ribbon has its edges at -1 and +1 along the axis; otherwise A is
  // on the point and B at +2.
  if (t->ul_Flags & MDF_C_Trail_Centred) {
    MATH_AddScaleVector(&s.st_A, &position, &axis, -0.5f * p.f_Width);
    MATH_AddScaleVector(&s.st_B, &position, &axis, 0.5f * p.f_Width);
  } else {
    MATH_AddScaleVector(&s.st_B, &position, &axis, p.f_Width);
  }
  return s;
}

// One subdivision: a middle inserted between neighbours, each kept sample
// moved toward the middle of its new neighbours by the smoothing.
i32 Subdivide(const MDF_tdst_TrailSample* in, i32 n, MDF_tdst_TrailSample* out) {
  // Sample i goes to slot 2i and the middles fill the odd slots, so out must be a different array
  // from in, with room for 2n - 1 samples.
  for (i32 i = 0; i < n; ++i) {
    out[2 * i] = in[i];
    if (i + 1 < n) {
      MATH_BlendVector(&out[2 * i + 1].st_A, &in[i].st_A, &in[i + 1].st_A, 0.5f);
      MATH_BlendVector(&out[2 * i + 1].st_B, &in[i].st_B, &in[i + 1].st_B, 0.5f);
    }
  }
  // The first and last samples are left out, so the strip keeps its ends. This pass needs the
  // middles on both sides, hence the second loop. With heights 0, 4, 0 the middles are 2 and 2,
  // and a smoothing of 0.5 lowers the 4 to 3.
  for (i32 i = 1; i + 1 < n; ++i) {
    MDF_tdst_TrailSample& k = out[2 * i];
    MATH_tdst_Vector mid;
    MATH_BlendVector(&mid, &out[2 * i - 1].st_A, &out[2 * i + 1].st_A, 0.5f);
    MATH_BlendVector(&k.st_A, &k.st_A, &mid, MDF_gf_TrailSmoothing);
    MATH_BlendVector(&mid, &out[2 * i - 1].st_B, &out[2 * i + 1].st_B, 0.5f);
    MATH_BlendVector(&k.st_B, &k.st_B, &mid, MDF_gf_TrailSmoothing);
  }
  return 2 * n - 1;
}

// Camera-facing edges: across the camera's view axis and the direction to
// the neighbouring sample.
void FaceCamera(MDF_tdst_TrailSample* s, i32 n, float width, bool centred) {
  const MATH_tdst_Vector& view = GDI_gpst_CurrentDisplayData->st_Camera.st_Matrix.K;
  for (i32 i = 0; i < n; ++i) {
    // Taken by value, because st_A is overwritten below while both edges are still measured from
    // the centre.
    const MATH_tdst_Vector at = s[i].st_A;
    MATH_tdst_Vector along, across, dir;
    if (i + 1 < n)
      MATH_SubVector(&along, &s[i + 1].st_A, &at);
    else if (i > 0)
      MATH_SubVector(&along, &at, &s[i - 1].st_A);
    else
      along = MATH_tdst_Vector{0, 0, 0};
    // When the trail stands still or runs straight along the view axis the product is zero, and
    // the ribbon has no width at this sample.
    MATH_CrossProduct(&across, &view, &along);
    MATH_NormalizeVectorOrZero(&dir, &across);
    if (centred) {
      MATH_AddScaleVector(&s[i].st_A, &at, &dir, -0.5f * width);
      MATH_AddScaleVector(&s[i].st_B, &at, &dir, 0.5f * width);
    } else {
      s[i].st_A = at;
      MATH_AddScaleVector(&s[i].st_B, &at, &dir, width);
    }
  }
}

// The current matrix pointer and the driver must follow each change of the stack top; a driver
// without the hook is skipped.
void SetTop(GDI_tdst_DisplayData* dd) {
  dd->pst_CurrentMatrix = dd->st_MatrixStack.pst_Top;
  if (dd->st_Driver.SetMatrix) dd->st_Driver.SetMatrix(dd->pst_CurrentMatrix);
}

// Slot 0 is made the top again but its contents are not written, so world trails are drawn with
// whatever matrix it holds.
void ResetStack(GDI_tdst_DisplayData* dd) {
  dd->st_MatrixStack.uw_Depth = 0;
  dd->st_MatrixStack.pst_Top = &dd->st_MatrixStack.dst_Matrix[0];
  SetTop(dd);
}

// Fills the shared geometry with one point's strip and draws it.
void DrawStrip(const MDF_tdst_TrailSample* s, i32 n, bool smooth, bool uAcross, GRO_tdst_Object* material) {
  GDI_tdst_DisplayData* dd = GDI_gpst_CurrentDisplayData;
  GRO_tdst_Geometry* g = g_geometry;
  MATH_tdst_Vector* v = g->dst_Point.get();
  float(*uv)[2] = g->dst_UV.get();
  // 29 samples have 28 gaps and 8 samples have 7, so the coordinate along the trail runs from 1 at
  // the oldest sample to 0 at the newest.
  const float step = smooth ? 1.0f / 28.0f : 1.0f / 7.0f;
  const i32 vertices = smooth ? kMaxVertices : 2 * MDF_C_TrailSamples;
  for (i32 k = 0; k < vertices / 2; ++k) {
    const i32 i = k < n ? k : n - 1;  // the buffer's tail repeats the newest pair
    v[2 * k] = s[i].st_A;
    v[2 * k + 1] = s[i].st_B;
    const float along = static_cast<float>(n - 1 - i) * step;  // 0 at the newest sample
    for (i32 e = 0; e < 2; ++e) {
      uv[2 * k + e][0] = uAcross ? static_cast<float>(e) : along;
      uv[2 * k + e][1] = uAcross ? along : static_cast<float>(e);
    }
  }
  g->l_NbPoints = vertices;
  g->l_NbUVs = vertices;
  GRO_tdst_Element* e = g->dst_Element.get();
  // The triangle count follows the real samples, 14 for 8 and 56 for 29, so the repeated pairs at
  // the end of the buffer are not drawn.
  e->l_NbTriangles = 2 * (n - 1);
  dd->pst_CurrentPoints = v;
  GRO_RenderElement(g, material, e);
  // The shared element gets back the count its triangles were allocated with.
  e->l_NbTriangles = kMaxTriangles;
}

}  // namespace

u32 MDF_Trail_RegisteredCount() { return g_count; }

// A trail may be registered more than once before a pass; MDF_Trail_DrawAll draws it once.
void MDF_Trail_Register(MDF_tdst_Trail* t) {
  // The first 32 registrations fill slots 1 to 32. The count then stays at 32, so further ones
  // replace slot 1.
  g_list[(g_count & 31) + 1] = t;
  if (g_count < MDF_C_TrailListSize) ++g_count;
}

// The trails belong to their modifiers and are not freed here; the list just forgets them.
void MDF_Trail_Shutdown() {
  for (MDF_tdst_Trail*& t : g_list) t = nullptr;
  g_count = 0;
  if (!g_geometry) return;
  GRO_GeometryFree(g_geometry);
  MEM_Free(g_geometry);
  g_geometry = nullptr;
}

void MDF_Trail_Draw(MDF_tdst_Trail* t) {
  GDI_tdst_DisplayData* dd = GDI_gpst_CurrentDisplayData;
  const u32 n = t->ul_NbPoints;
  if (!dd || n == 0 || !t->pst_Points || !t->pst_Samples || !t->pst_Owner) return;
  EnsureGeometry();
  dd->pst_CurrentObject = nullptr;
  // Not drawn last frame: the ring starts again from the current place.
  bool restart = false;
  // The counter has already been raised for this pass, so in pass 10 a trail drawn without a break
  // holds 9. Any other value loads the timer up to the restart limit, which, for sample periods no
  // longer than that, refills the ring below. Otherwise the ribbon would stretch from the old
  // place to the new one.
  if (t->ul_LastDrawn != MDF_gul_TrailCounter - 1) {
    t->ul_Ring = 0;
    t->f_Accum = MDF_C_TrailRestart;
  }
  t->f_Accum += ENG_gf_FrameTime;
  // With a period of 0.05 and frames of 0.02 the timer reads 0.02, 0.04, 0.06, so every third
  // frame keeps a new sample. A period of 0 keeps one each frame.
  if (t->f_Accum < t->f_SamplePeriod) {
    // With the ring at 3 this steps back to 2, so the slot below is 3 again and the ribbon's end
    // stays on the moving point. It also makes sample 2 the reference for the motion, not the one
    // being replaced. From 0 the mask wraps to 7.
    t->ul_Ring = (t->ul_Ring - 1) & 7;  // the newest sample is taken again
  } else {
    // A single very long frame also reaches the limit and restarts the trail.
    restart = t->f_Accum >= MDF_C_TrailRestart;
    // The time beyond the period is dropped, so a frame adds at most one sample.
    t->f_Accum = 0.0f;
  }
  MDF_tdst_TrailPoint* points = t->pst_Points.get();
  MDF_tdst_TrailSample* samples = t->pst_Samples.get();
  const u32 slot = (t->ul_Ring + 1) & 7;
  for (u32 p = n; p-- > 0;) {
    MDF_tdst_TrailSample* ring = samples + static_cast<size_t>(p) * MDF_C_TrailSamples;
    MATH_tdst_Vector reference;
    MATH_BlendVector(&reference, &ring[t->ul_Ring].st_A, &ring[t->ul_Ring].st_B, 0.5f);
    const MDF_tdst_TrailSample s = SamplePoint(t, points[p], reference);
    if (restart)
      for (i32 k = 0; k < MDF_C_TrailSamples; ++k) ring[k] = s;
    else
      ring[slot] = s;
  }
  // Moved on after the loop, since every point reads its reference at the old position.
  t->ul_Ring = slot;

  ResetStack(dd);
  // Without the world flag the samples are in the owner's space, so the whole ribbon moves rigidly
  // with the owner and needs its matrix here.
  if (!(t->ul_Flags & MDF_C_Trail_World)) {
    GDI_PushMatrix(&dd->st_MatrixStack, OBJ_pst_GetAbsoluteMatrix(t->pst_Owner.get()));
    SetTop(dd);
  }
  GRO_tdst_Object* material = t->pst_Material.get();
  // A trail without a material of its own borrows the one of its owner's visual;
  // MDF_GizmoTrail_ListTextures makes the same choice and must stay in step.
  if (!material)
    if (OBJ_tdst_Visual* v = OBJ_pst_GetVisual(t->pst_Owner.get())) material = v->pst_Material.get();
  const bool smooth = (t->ul_Flags & MDF_C_Trail_Smooth) != 0;
  for (u32 p = 0; p < n; ++p) {
    const MDF_tdst_TrailSample* ring = samples + static_cast<size_t>(p) * MDF_C_TrailSamples;
    // Oldest first.
    MDF_tdst_TrailSample strip[kMaxSmoothSamples], work[kMaxSmoothSamples];
    // The slot after the newest is the oldest: with the ring at 2 the order is 3, 4, 5, 6, 7, 0,
    // 1, 2.
    for (i32 k = 0; k < MDF_C_TrailSamples; ++k) strip[k] = ring[(t->ul_Ring + 1 + k) & 7];
    i32 count = MDF_C_TrailSamples;
    // Done before the smoothing, so that the subdivision rounds the finished edges.
    if (t->ul_AxisMode == 3) FaceCamera(strip, count, points[p].f_Width, (t->ul_Flags & MDF_C_Trail_Centred) != 0);
    if (smooth) {
      // Two rounds, 8 to 15 in work and 15 to 29 back in strip, so the result is in strip with or
      // without smoothing.
      count = Subdivide(strip, count, work);
      count = Subdivide(work, count, strip);
    }
    DrawStrip(strip, count, smooth, (t->ul_Flags & MDF_C_Trail_UAcross) != 0, material);
  }
  // Drops the owner's matrix, so that later drawing does not inherit it.
  ResetStack(dd);
}

void MDF_Trail_DrawAll() {
  GDI_tdst_DisplayData* dd = GDI_gpst_CurrentDisplayData;
  if (dd) {
    dd->ul_DefaultDrawMask = (dd->ul_DefaultDrawMask & ~0x400u) | 0x2u;
    dd->ul_CurrentDrawMask |= 0x800u;
  }
  // Raised before the loop, so that a trail marked with this number is known to be done in this
  // pass.
  ++MDF_gul_TrailCounter;
  for (u32 i = g_count; i >= 1; --i) {
    MDF_tdst_Trail* t = g_list[i];
    // A slot is null when its trail was destroyed after registering.
    if (!t || t->ul_LastDrawn == MDF_gul_TrailCounter) continue;
    if (dd) MDF_Trail_Draw(t);
    // Marked even without display data, so such a pass does not count as a break.
    t->ul_LastDrawn = MDF_gul_TrailCounter;
  }
  // Registrations last for one pass: a trail has to be applied again before the next one, or it
  // restarts when it comes back.
  g_count = 0;
}

// ---------------------------------------------------------------------------
// The type's operations.

void MDF_GizmoTrail_Create(OBJ_tdst_GameObject* object, MDF_tdst_Modifier* modifier, void* source) {
  EnsureGeometry();
  auto* t = static_cast<MDF_tdst_Trail*>(MEM_AllocZeroed(sizeof(MDF_tdst_Trail)));
  if (const auto* s = static_cast<const MDF_tdst_Trail*>(source)) {
    *t = *s;
    // The struct copy brought the source's array pointers. They are cleared before the copy gets
    // arrays of its own, or both trails would free the same memory.
    t->pst_Points = nullptr;
    t->pst_Samples = nullptr;
    // A source that lacks either array gives a trail with no points, which MDF_Trail_Draw skips.
    const u32 n = s->pst_Points && s->pst_Samples ? s->ul_NbPoints : 0;
    t->ul_NbPoints = n;
    if (n) {
      auto* points = static_cast<MDF_tdst_TrailPoint*>(
          Allocator::MallocOrThrow(MEM_GetDefaultAllocator(), n * sizeof(MDF_tdst_TrailPoint)));
      std::memcpy(points, s->pst_Points.get(), n * sizeof(MDF_tdst_TrailPoint));
      auto* samples = static_cast<MDF_tdst_TrailSample*>(Allocator::MallocOrThrow(
          MEM_GetDefaultAllocator(), n * MDF_C_TrailSamples * sizeof(MDF_tdst_TrailSample)));
      std::memcpy(samples, s->pst_Samples.get(), n * MDF_C_TrailSamples * sizeof(MDF_tdst_TrailSample));
      t->pst_Points = points;
      t->pst_Samples = samples;
    }
    t->ul_LastDrawn = 0;
  } else {
    t->ul_MaterialKey = kNoKey;
  }
  // Set after the copy, which brought the source's owner.
  t->pst_Owner = object;
  modifier->p_Data = t;
  modifier->ul_Flags |= MDF_C_Flag_DisplayTime;
}

void MDF_GizmoTrail_Destroy(MDF_tdst_Modifier* modifier) {
  MDF_tdst_Trail* t = Data(modifier);
  if (!t) return;
  // The whole list is searched, not just the first g_count slots, because a trail can be in
  // several; one left behind would be drawn after it is freed.
  for (MDF_tdst_Trail*& slot : g_list)
    if (slot == t) slot = nullptr;
  if (t->pst_Points) MEM_Free(t->pst_Points.get());
  if (t->pst_Samples) MEM_Free(t->pst_Samples.get());
  MEM_Free(t);
  modifier->p_Data = nullptr;
}

void MDF_GizmoTrail_Apply(MDF_tdst_Modifier* modifier, void*) {
  if (MDF_tdst_Trail* t = Data(modifier)) MDF_Trail_Register(t);
}

u32 MDF_GizmoTrail_Load(MDF_tdst_Modifier* modifier, LOA_tdst_Cursor* c) {
  MDF_tdst_Trail* t = Data(modifier);
  const u8* start = c->pc_Cur;
  c->Skip(4, LOA_kAbsentInStream);
  const u32 version = MDF_ReadU32(c);
  // The bit records that Load has requested a material, so a stored value is dropped and it is set
  // again below when that happens.
  const u32 flags = MDF_ReadU32(c) & ~MDF_C_Trail_KeyAsked;
  const u32 n = MDF_ReadU32(c);
  // Each point takes 8 bytes of the data.
  if (c->b_Bad || !t || n > c->Left() / 8) {
    c->b_Bad = true;
    return 0;
  }
  MDF_tdst_TrailPoint* points = nullptr;
  MDF_tdst_TrailSample* samples = nullptr;
  if (n) {
    points = static_cast<MDF_tdst_TrailPoint*>(
        Allocator::MallocOrThrow(MEM_GetDefaultAllocator(), n * static_cast<u32>(sizeof(MDF_tdst_TrailPoint))));
    for (u32 i = 0; i < n; ++i) {
      points[i].ul_Gizmo = MDF_ReadU32(c);
      points[i].f_Width = MDF_ReadF32(c);
    }
  }
  const u32 key = MDF_ReadU32(c);
  // Each version adds fields at the end, and older data gets zeros. A version 2 record has the
  // axis and the period but no id or offset.
  const u32 axis = version >= 1 ? MDF_ReadU32(c) : 0;
  const float period = version >= 2 ? MDF_ReadF32(c) : 0.0f;
  const u32 id = version >= 3 ? MDF_ReadU32(c) : 0;
  MATH_tdst_Vector offset{0, 0, 0};
  if (version >= 4) {
    offset.x = MDF_ReadF32(c);
    offset.y = MDF_ReadF32(c);
    offset.z = MDF_ReadF32(c);
  }
  // Nothing in the trail has changed yet, so a record cut short leaves it as it was; just the new
  // points need freeing.
  if (c->b_Bad) {
    if (points) MEM_Free(points);
    return 0;
  }
  if (n) {
    const u64 bytes = static_cast<u64>(n) * MDF_C_TrailSamples * sizeof(MDF_tdst_TrailSample);
    samples = static_cast<MDF_tdst_TrailSample*>(
        Allocator::MallocOrThrow(MEM_GetDefaultAllocator(), static_cast<u32>(bytes)));
    // Zeros give the first sample a finite reference before the ring has been filled.
    std::memset(samples, 0, bytes);
  }
  // Widths and the offset place the ribbon: values that are no number count as 0.
  for (u32 i = 0; i < n; ++i)
    if (!std::isfinite(points[i].f_Width)) points[i].f_Width = 0.0f;
  for (float* f : {&offset.x, &offset.y, &offset.z})
    if (!std::isfinite(*f)) *f = 0.0f;
  // The old arrays go once the new record is complete, so a trail can be loaded again without
  // losing memory.
  if (t->pst_Points) MEM_Free(t->pst_Points.get());
  if (t->pst_Samples) MEM_Free(t->pst_Samples.get());
  t->ul_Flags = flags;
  t->ul_NbPoints = n;
  t->pst_Points = points;
  t->pst_Samples = samples;
  t->ul_MaterialKey = key;
  t->pst_Material = nullptr;
  if (key != 0 && key != kNoKey) {
    // The request is given the address of the field inside the trail, which was set to null just
    // before, so until it is filled the owner's material serves.
    LOA_AddRequest(key, LOA_Slot(&t->pst_Material), GRO_Load, LOA_kMustExist);
    t->ul_Flags |= MDF_C_Trail_KeyAsked;
  }
  t->ul_AxisMode = axis;
  t->f_SamplePeriod = period;
  t->ul_TrailId = id;
  t->st_Offset = offset;
  t->pst_Owner = modifier->pst_Owner;
  t->ul_LastDrawn = 0;
  t->ul_Ring = 0;
  return MDF_UsedSince(c, start);
}

void MDF_GizmoTrail_ListTextures(MDF_tdst_Modifier* modifier, u8* used) {
  MDF_tdst_Trail* t = Data(modifier);
  if (!t) return;
  GRO_tdst_Object* material = t->pst_Material.get();
  if (!material && t->pst_Owner)
    if (OBJ_tdst_Visual* v = OBJ_pst_GetVisual(t->pst_Owner.get())) material = v->pst_Material.get();
  if (material) GRO_MaterialMarkUsedTextures(material, used);
}
