// The light beam overlay (type 23): beams (long camera-facing quads) and
// optional sprites generated over the owner's mesh after it is drawn, with
// their length, width, placement and colour moved by gradient noise and the
// overlay clock; queued and drawn after the world (MDF_Overlay_DrawQueue).
// The owner's points 0-2 span where the beams start, 4-6 where they end.
#include <cmath>
#include <cstring>

#include "base/clock/engine_clock.h"
#include "base/loader/loa_read.h"
#include "base/loader/loader.h"
#include "base/math/math.h"
#include "base/memory/allocator.h"
#include "base/tab/table.h"
#include "engine/ani/ani.h"
#include "engine/obj/gao_load.h"
#include "engine/obj/obj.h"
#include "gfx/color/color.h"
#include "gfx/gdi/gdi.h"
#include "gfx/geo/geo.h"
#include "gfx/gro/gro.h"
#include "gfx/mat/mat.h"
#include "modifiers/mdf/mdf.h"
#include "modifiers/mdf/mdf_data.h"
#include "modifiers/mdf/mdf_drawing.h"
#include "modifiers/mdf/mdf_types.h"

// Turns an overlay's settings into camera-facing quads each frame and renders them later from a
// queue. MDF_LightBeam_Unapply drives it: MDF_Overlay_Generate fills the beam array, AllocBuffers
// remakes the buffers when asked, BuildGeometry writes points and colours, and the modifier is
// queued with the current matrix. MDF_Overlay_DrawQueue then draws the entries, advances the
// shared clock and empties the queue. The b_Rebuild flag ties the steps together: loading, copying
// or growing the beam array raises it, and it is cleared only after the buffers have been filled.
float MDF_gf_OverlayClock = 0.0f;

namespace {

// Marks a key field that refers to nothing; the loader code below treats a key of 0 the same way.
constexpr u32 kNoKey = 0xFFFFFFFFu;
using V = MATH_tdst_Vector;

// The matrix is held by value because the display's current matrix will have moved on by the time
// the queue is drawn. The modifier is a plain pointer, so MDF_LightBeam_Destroy has to take its
// entries out before it frees the data.
struct Queued {
  MDF_tdst_Modifier* modifier;
  MATH_tdst_Matrix matrix;
};
Queued g_queue[MDF_C_OverlayQueueSize];
u32 g_queued = 0;

MDF_tdst_Overlay* Data(MDF_tdst_Modifier* m) { return static_cast<MDF_tdst_Overlay*>(m->p_Data.get()); }

float N2(float x, float y) {
  const float p[2] = {x, y};
  return MATH_PerlinNoise2D(&MATH_gst_PerlinNoise, p);
}
V Sub(const V& a, const V& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
V Add(const V& a, const V& b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
V Scale(const V& a, float s) { return {a.x * s, a.y * s, a.z * s}; }
// The OrZero form matters for a beam seen exactly end-on: its cross product with the view line is
// zero, and the quad then collapses to no width.
V Unit(const V& a) {
  V out;
  MATH_NormalizeVectorOrZero(&out, &a);
  return out;
}
V Cross(const V& a, const V& b) {
  V out;
  MATH_CrossProduct(&out, &a, &b);
  return out;
}
float Dot(const V& a, const V& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

// Expects zeroed memory and sets only part of the fields. With mode 0 and both counts at 1, this
// gives a single beam through the middle of the start and end parallelograms.
void Defaults(MDF_tdst_Overlay* d) {
  d->ul_CountA = 1;
  d->ul_CountB = 1;
  d->af_Param[0] = 1.0f;
  d->af_Param[3] = 0.1f;
  d->af_Param[10] = 1.0f;
  d->aul_Colour[0] = 0xFFFFFFFFu;
  d->aul_Colour[1] = 0xFFFFFFFFu;
  d->aul_Colour[2] = 0;
  d->ul_MaterialKey = kNoKey;
  d->b_Rebuild = 1;
}

// Frees what the geometry holds first, then the block itself, and clears the pointer so that a
// second call does nothing.
void FreeGeometry(MDF_tdst_Overlay* d) {
  if (GRO_tdst_Geometry* g = d->pst_Geometry.get()) {
    GRO_GeometryFree(g);
    MEM_Free(g);
  }
  d->pst_Geometry = nullptr;
}

template <class T>
T* CopyArray(const T* source, u32 n) {
  // Null or an empty count gives null, which the owners of these arrays treat as nothing to free.
  // The caller owns the result.
  if (!source || !n) return nullptr;
  auto* out = static_cast<T*>(Allocator::MallocOrThrow(MEM_GetDefaultAllocator(), n * static_cast<u32>(sizeof(T))));
  std::memcpy(static_cast<void*>(out), source, n * sizeof(T));
  return out;
}

// The beam array holds at least n beams (the stored ones of mode 3 are the
// loader's and never grow).
MDF_tdst_OverlayBeam* Beams(MDF_tdst_Overlay* d, u32 n) {
  if (d->ul_Mode == 3) return d->pst_Beams.get();
  // Old beams are dropped, not carried over, because the generators write all n entries after this
  // call. A smaller n keeps the larger array: asking for 8 after 12 reallocates nothing unless
  // b_Rebuild is set.
  if (d->b_Rebuild || !d->pst_Beams || d->ul_NbBuilt < n) {
    if (d->pst_Beams) MEM_Free(d->pst_Beams.get());
    d->pst_Beams = n ? static_cast<MDF_tdst_OverlayBeam*>(
                           Allocator::MallocOrThrow(MEM_GetDefaultAllocator(), n * sizeof(MDF_tdst_OverlayBeam)))
                     : nullptr;
    d->ul_NbBuilt = n;
    d->b_Rebuild = 1;  // the generated buffers follow the new count
  }
  return d->pst_Beams.get();
}

// The clock multiplies the coordinate instead of being added to it, so beams with larger
// coordinates run through the noise faster. At t = 0 all clocked samples read the noise at
// coordinate 0.
float Clocked(float x, bool clocked, float t) { return clocked ? x * t : x; }

// The start, end and length noise of one generated beam.
void Perturb(const MDF_tdst_Overlay* d, float t, float* u, float* v, float* c, float* e, MDF_tdst_OverlayBeam* b) {
  // Parameters work in pairs of amplitude and frequency: 6 and 7 for the start, 8 and 9 for the
  // end, 1 and 2 for the length. A zero amplitude skips its noise. The length comes last, so it
  // samples the start coordinates after they have been moved.
  const float* p = d->af_Param;
  const u32 f = d->ul_Flags;
  if (p[6] != 0.0f) {
    // Both sample coordinates are taken before u changes; otherwise the noise added to v would
    // depend on the new u.
    const float x = Clocked(p[7] * *u, f & MDF_C_Overlay_ClockStart, t);
    const float y = Clocked(p[7] * *v, f & MDF_C_Overlay_ClockStart, t);
    *u += p[6] * N2(x, y);
    *v += p[6] * N2(x, x);
  }
  if (p[8] != 0.0f) {
    const float x = Clocked(p[9] * *c, f & MDF_C_Overlay_ClockEnd, t);
    const float y = Clocked(p[9] * *e, f & MDF_C_Overlay_ClockEnd, t);
    *c += p[8] * N2(x, y);
    *e += p[8] * N2(x, x);
  }
  if (p[1] != 0.0f) {
    const float x = Clocked(p[2] * *u, f & MDF_C_Overlay_ClockLength, t);
    const float y = Clocked(p[2] * *v, f & MDF_C_Overlay_ClockLength, t);
    const float n = p[1] * N2(x, y);
    // Clocked noise may shorten or lengthen the beam, while still noise only lengthens it. With a
    // length of 1 and noise of -0.3, the clocked result is 0.7 and the unclocked one 1.3.
    b->f_Length += (f & MDF_C_Overlay_ClockLength) ? n : std::fabs(n);
    // A negative length would put the end of the quad behind its start.
    if (b->f_Length < 0.0f) b->f_Length = 0.0f;
  }
}

// Length noise for beams that don't come from Place. A negative index samples by the start
// position (mode 3); otherwise the beam's number picks the sample (mode 4), so a skinned beam's
// noise does not change as its bones move it. The caller must set the base length first, since the
// noise is added to it.
void LengthNoise(const MDF_tdst_Overlay* d, float t, i32 index, MDF_tdst_OverlayBeam* b) {
  const float* p = d->af_Param;
  if (p[1] == 0.0f) return;
  const bool clocked = (d->ul_Flags & MDF_C_Overlay_ClockLength) != 0;
  float n;
  if (index < 0) {
    n = p[1] * N2(Clocked(p[2] * b->st_Start.x, clocked, t), Clocked(p[2] * b->st_Start.y, clocked, t));
  } else {
    // The constant keeps beams apart even when the frequency is 0: beam 0 then samples at 0.32412
    // and beam 1 at 0.64824. Counting from 1 keeps beam 0 from sampling at 0.
    n = p[1] * MATH_PerlinNoise1D(&MATH_gst_PerlinNoise,
                                  Clocked(static_cast<float>(index + 1) * (p[2] + 0.32412f), clocked, t));
  }
  b->f_Length += clocked ? n : std::fabs(n);
  if (b->f_Length < 0.0f) b->f_Length = 0.0f;
}

// A beam from its four coordinates over the start and end parallelograms.
void Place(const MDF_tdst_Overlay* d, const V* P, float t, float u, float v, float c, float e,
           MDF_tdst_OverlayBeam* b) {
  // Set before Perturb, which adds its noise to this value.
  b->f_Length = d->af_Param[0];
  Perturb(d, t, &u, &v, &c, &e, b);
  // Points 1 and 2 give the two edges from point 0, so u = v = 0.5 is the middle of the
  // parallelogram and u = v = 1 its implied fourth corner.
  b->st_Start = Add(P[0], Add(Scale(Sub(P[1], P[0]), u), Scale(Sub(P[2], P[0]), v)));
  const V end = Add(P[4], Add(Scale(Sub(P[5], P[4]), c), Scale(Sub(P[6], P[4]), e)));
  // Left unnormalised on purpose of the length's meaning: a length of 1 reaches exactly the end
  // parallelogram and 0.5 stops halfway. Normalising here would turn f_Length into a distance.
  b->st_Direction = Sub(end, b->st_Start);
}

// The global matrix of entry k of a skeleton group, or null.
const MATH_tdst_Matrix* BoneMatrix(GRP_tdst_Group* skeleton, u32 k) {
  TAB_tdst_Table* table = skeleton ? skeleton->pst_AllObjects.get() : nullptr;
  if (!table || !table->pul_Base) return nullptr;
  // The table is indexed directly, so k is checked against the end of the used entries, and a slot
  // inside the range may still be empty.
  TAB_tdst_KeyElem* e = TAB_pst_KeyBase(table) + k;
  if (e >= TAB_pst_KeyNext(table) || TAB_IsEmptyEntry(e->ul_Key)) return nullptr;
  return OBJ_pst_GetAbsoluteMatrix(plat::WordToPtr<OBJ_tdst_GameObject>(e->ul_Key));
}

u32 GenerateSkinned(MDF_tdst_Overlay* d, GRO_tdst_Object* graphic, float t) {
  // The sprite axes are not computed for mode 4, so the flag is cleared in the data itself.
  // AllocBuffers, BuildGeometry and DrawOne read the same flag later and so agree on having no
  // sprite element.
  d->ul_Flags &= ~MDF_C_Overlay_Sprites;
  const u32 n = d->ul_NbStored;
  // In mode 4 the second count is a packed field, not a count: its low two bits choose the kind of
  // reference and its high 16 bits hold a bone index. 0x00050001 means bone 5; with 0x00050003 the
  // object serves when bone 5 isn't found.
  const u32 which = d->ul_CountB & 3;
  if (!n || !d->pst_Points || !which || GRO_GetTypeOf(graphic) != GRO_Cl_Geometry) return 0;
  if (!reinterpret_cast<GRO_tdst_Geometry*>(graphic)->p_Skin) return 0;
  GDI_tdst_DisplayData* dd = GDI_gpst_CurrentDisplayData;
  OBJ_tdst_GameObject* shown = dd ? dd->pst_CurrentObject : nullptr;
  ANI_tdst_Anim* anim = shown && (shown->ul_IdentityFlags & OBJ_C_IdentityFlag_Anims) ? OBJ_pst_GetAnim(shown) : nullptr;
  GRP_tdst_Group* skeleton = anim ? anim->pst_Skeleton.get() : nullptr;
  const MATH_tdst_Matrix* reference = nullptr;
  if (which & 1) reference = BoneMatrix(skeleton, d->ul_CountB >> 16);
  if (!reference && (which & 2) && d->pst_Object) reference = OBJ_pst_GetAbsoluteMatrix(d->pst_Object.get());
  if (!reference) return 0;  // a reference bone past the skeleton: no beams
  V r = reference->T;
  if (!(d->ul_Flags & MDF_C_Overlay_ObjectFrame) && shown) {
    MATH_tdst_Matrix inverse;
    MATH_InvertMatrix(&inverse, OBJ_pst_GetAbsoluteMatrix(shown));
    MATH_TransformVertex(&r, &inverse, &r);
  }
  MDF_tdst_OverlayBeam* beams = Beams(d, n);
  const MDF_tdst_OverlayPoint* points = d->pst_Points.get();
  for (u32 k = 0; k < n; ++k) {
    V start{0, 0, 0};
    for (int w = 0; w < 4; ++w) {
      if (!points[k].auc_Weight[w]) continue;
      // A bone index past the skeleton gives no weight.
      const MATH_tdst_Matrix* bone = BoneMatrix(skeleton, points[k].auc_Bone[w]);
      if (!bone) continue;
      V moved;
      MATH_TransformVertex(&moved, bone, &points[k].st_Position);
      // Weights are bytes over 255, so 128 and 127 add up to 1. The sum is not renormalised: a
      // bone that was skipped leaves its share out and pulls the start towards the origin.
      start = Add(start, Scale(moved, static_cast<float>(points[k].auc_Weight[w]) / 255.0f));
    }
    beams[k].st_Start = start;
    // Beams point away from the reference. The direction has unit length here, so f_Length is a
    // distance, unlike the fraction it is for beams made by Place.
    beams[k].st_Direction = Unit(Sub(start, r));
    beams[k].f_Length = d->af_Param[0];
    LengthNoise(d, t, static_cast<i32>(k), &beams[k]);
  }
  return n;
}

// The points the placement reads (0 to 6), or null for a mesh with fewer.
const V* Frame(GRO_tdst_Object* graphic) {
  if (GRO_GetTypeOf(graphic) != GRO_Cl_Geometry) return nullptr;
  auto* g = reinterpret_cast<GRO_tdst_Geometry*>(graphic);
  if (!g->dst_Point || g->l_NbPoints < 7) return nullptr;
  GDI_tdst_DisplayData* dd = GDI_gpst_CurrentDisplayData;
  // The points as drawn when a modifier moved them into the work buffer
  // (which always holds more than 7 points).
  if (dd && (dd->ul_DrawState & GDI_Cul_DS_PositionsInWork) && dd->pst_CurrentPoints) return dd->pst_CurrentPoints;
  return g->dst_Point.get();
}

void Quad(GRO_tdst_Triangle* t, u16 q) {
  // Corners q and q+1 lie at the beam's start, q+2 and q+3 at its end, and the two triangles share
  // the diagonal q+1 to q+2. The second index set picks UVs, which all quads share.
  t[0] = GRO_tdst_Triangle{{q, static_cast<u16>(q + 1), static_cast<u16>(q + 2)}, {0, 1, 2}, 0};
  t[1] = GRO_tdst_Triangle{{static_cast<u16>(q + 1), static_cast<u16>(q + 2), static_cast<u16>(q + 3)}, {1, 2, 3}, 0};
}

void AllocBuffers(MDF_tdst_Overlay* d, u32 n) {
  // The old buffers go first because the point count is fixed when a geometry is created.
  FreeGeometry(d);
  const bool sprites = (d->ul_Flags & MDF_C_Overlay_Sprites) != 0;
  const bool one = sprites && (d->ul_Flags & MDF_C_Overlay_OneSprite);
  const u32 spriteQuads = sprites ? (one ? 1 : n) : 0;
  // Ten beams with a sprite each need 20 quads and 80 points; with one common sprite they need 11
  // quads and 44 points.
  const u32 points = 4 * (n + spriteQuads);
  GRO_tdst_Geometry* g = GRO_GeometryCreate(static_cast<i32>(points), 4, sprites ? 2 : 1, static_cast<i32>(points));
  float(*uv)[2] = g->dst_UV.get();
  // The first coordinate runs along the beam from start to end and the second across it, in the
  // corner order that Quad and BuildGeometry use.
  const float uvs[4][2] = {{0, 0}, {0, 1}, {1, 0}, {1, 1}};
  std::memcpy(uv, uvs, sizeof(uvs));
  GRO_tdst_Element* e = g->dst_Element.get();
  e[0].l_NbTriangles = static_cast<i32>(2 * n);
  GRO_ElementAllocTriangles(&e[0]);
  for (u32 i = 0; i < n; ++i) Quad(e[0].dst_Triangle.get() + 2 * i, static_cast<u16>(4 * i));
  if (sprites) {
    e[1].l_NbTriangles = static_cast<i32>(2 * spriteQuads);
    GRO_ElementAllocTriangles(&e[1]);
    // Sprite corners follow all the beam corners, so sprite i starts at point 4 * (n + i).
    // BuildGeometry writes to the same places.
    for (u32 i = 0; i < spriteQuads; ++i) Quad(e[1].dst_Triangle.get() + 2 * i, static_cast<u16>(4 * (n + i)));
  }
  d->pst_Geometry = g;
}

// What all sprites of one overlay share, in the space of the beams: two axes for the quad and the
// camera position for shading.
struct Sprite {
  V x, y, camera;
};

void PutSprite(const MDF_tdst_Overlay* d, const Sprite& s, const V& m, float w, MATH_tdst_Vector* p, u32* colour) {
  u32 c = COLOR_Scale(d->aul_Colour[2], d->af_Param[10]);
  if (d->ul_Flags & MDF_C_Overlay_SpriteShade) {
    // A sprite is brightest when the camera looks straight down on the start plane and fades with
    // the cosine of the angle. From behind the plane the cosine is negative and the colour is
    // scaled to 0.
    const float shade = Dot(d->st_Normal, Unit(Sub(s.camera, m)));
    c = COLOR_Scale(c, shade > 0.0f ? shade : 0.0f);
  }
  // Half the sprite's side. By default it follows the width noise of its beam, so the two keep
  // matching.
  const float r = (d->ul_Flags & MDF_C_Overlay_FixedSprite) ? d->af_Param[3] : d->af_Param[3] + w;
  const V rx = Scale(s.x, r), ry = Scale(s.y, r);
  // Same corner order as a beam quad, with x going from minus to plus inside each pair, so the
  // shared triangles and UVs fit.
  p[0] = Sub(Sub(m, rx), ry);
  p[1] = Sub(Add(m, rx), ry);
  p[2] = Add(Sub(m, rx), ry);
  p[3] = Add(Add(m, rx), ry);
  for (int k = 0; k < 4; ++k) colour[k] = c;
}

void BuildGeometry(MDF_tdst_Overlay* d, u32 n, float t, OBJ_tdst_GameObject* owner) {
  GDI_tdst_DisplayData* dd = GDI_gpst_CurrentDisplayData;
  // Runs every frame, even for beams that don't change, because the quads turn with the camera.
  // The buffers must have been made for this n and the beam array filled.
  GRO_tdst_Geometry* g = d->pst_Geometry.get();
  const float* p = d->af_Param;
  const u32 f = d->ul_Flags;
  // The camera in the beams' space.
  MATH_tdst_Matrix frame;
  MATH_CopyMatrix(&frame, &dd->st_Camera.st_Matrix);
  // Beams normally live in the owner's local space, so the camera is brought there with the
  // inverse of the owner's matrix. With the ObjectFrame flag the camera matrix is used as it is.
  if (!(f & MDF_C_Overlay_ObjectFrame) && owner) {
    MATH_tdst_Matrix inverse;
    MATH_InvertMatrix(&inverse, OBJ_pst_GetAbsoluteMatrix(owner));
    MATH_tdst_Matrix camera = frame;
    MATH_MulMatrixMatrix(&frame, &camera, &inverse);
  }
  Sprite s;
  s.camera = frame.T;
  // With camera axes the sprites face the screen; otherwise they lie in the start plane, along the
  // axes that MDF_Overlay_Generate took from the mesh.
  s.x = (f & MDF_C_Overlay_CameraAxes) ? Unit(frame.I) : d->st_AxisU;
  s.y = (f & MDF_C_Overlay_CameraAxes) ? Unit(frame.J) : d->st_AxisV;
  const V C = frame.T;
  MATH_tdst_Vector* pts = g->dst_Point.get();
  // The first word of the colour array is its count, so the colours begin one word later.
  u32* colours = g->pul_Colors.get() + 1;
  const bool sprites = (f & MDF_C_Overlay_Sprites) != 0;
  const bool one = sprites && (f & MDF_C_Overlay_OneSprite);
  const MDF_tdst_OverlayBeam* beams = d->pst_Beams.get();
  for (u32 i = 0; i < n; ++i) {
    const V& st = beams[i].st_Start;
    const V& dir = beams[i].st_Direction;
    float k = p[10];
    if (p[11] != 0.0f)
      k += p[11] * N2(Clocked(p[12] * st.x, f & MDF_C_Overlay_ClockColour, t),
                      Clocked(p[12] * st.y, f & MDF_C_Overlay_ClockColour, t));
    // Perpendicular to both the view line and the beam, which turns the flat side of the quad to
    // the camera. The far end gets its own vector below, as the view line differs there.
    const V a = Unit(Cross(Sub(C, st), dir));
    if (f & MDF_C_Overlay_FadeAtCamera) {
      // Fades a beam that points at the camera. For a unit direction the gap is at most 0.002, so
      // the factor runs from 1 down to 0: a cosine of 0.999 gives a gap of 0.001 and half the
      // brightness.
      const float gap = Dot(Unit(Sub(C, st)), dir) - 0.998f;
      if (gap > 0.0f) k *= 1.0f - 500.0f * gap;
    }
    // Clamped after noise and fade, since either can push the factor out of range.
    k = k < 0.0f ? 0.0f : (k > 1.0f ? 1.0f : k);
    const u32 k0 = COLOR_Scale(d->aul_Colour[0], k), k1 = COLOR_Scale(d->aul_Colour[1], k);
    float w = 0.0f;
    if (p[4] != 0.0f)
      w = p[4] * N2(Clocked(p[5] * st.x, f & MDF_C_Overlay_ClockWidth, t),
                    Clocked(p[5] * st.y, f & MDF_C_Overlay_ClockWidth, t));
    // This is half the width: 0.1 without noise gives a quad 0.2 wide.
    const float h = p[3] + w;
    if (sprites && !one) PutSprite(d, s, st, w, pts + 4 * (n + i), colours + 4 * (n + i));
    pts[4 * i] = Sub(st, Scale(a, h));
    pts[4 * i + 1] = Add(st, Scale(a, h));
    const V e = Add(st, Scale(dir, beams[i].f_Length));
    const V b = Unit(Cross(Sub(C, e), dir));
    pts[4 * i + 2] = Sub(e, Scale(b, h));
    pts[4 * i + 3] = Add(e, Scale(b, h));
    // The start pair takes the first colour and the end pair the second, which shades the quad
    // along its length.
    colours[4 * i] = colours[4 * i + 1] = k0;
    colours[4 * i + 2] = colours[4 * i + 3] = k1;
  }
  // The common sprite sits at the origin of the beams' space, without width noise, in the quad
  // right after the last beam.
  if (one) PutSprite(d, s, V{0, 0, 0}, 0.0f, pts + 4 * n, colours + 4 * n);
}

void DrawOne(const Queued& q) {
  GDI_tdst_DisplayData* dd = GDI_gpst_CurrentDisplayData;
  MDF_tdst_Overlay* d = Data(q.modifier);
  GRO_tdst_Geometry* g = d ? d->pst_Geometry.get() : nullptr;
  // An overlay without buffers has nothing to draw; leaving here also keeps the display state
  // untouched.
  if (!g) return;
  OBJ_tdst_GameObject* owner = q.modifier->pst_Owner.get();
  dd->pst_CurrentObject = owner;
  // The display takes a pointer that isn't const, so it gets a local copy that lives until the
  // saved pointer is put back.
  MATH_tdst_Matrix matrix = q.matrix;
  MATH_tdst_Matrix* savedMatrix = dd->pst_CurrentMatrix;
  dd->pst_CurrentMatrix = &matrix;
  if (dd->st_Driver.SetMatrix) dd->st_Driver.SetMatrix(&matrix);
  const u32 savedMask = dd->ul_CurrentDrawMask;
  dd->ul_CurrentDrawMask |= 0x800u | 0x8u;
  OBJ_tdst_Visual* visual = owner ? OBJ_pst_GetVisual(owner) : nullptr;
  // Bit 0x4000 stays only if it was already set and the owner's visual has it too; an owner
  // without a visual clears it.
  if (!visual || !(visual->ul_DrawMask & 0x4000u)) dd->ul_CurrentDrawMask &= ~0x4000u;
  // The beams' colours in the display's colour buffer.
  GRO_tdst_VertexWork* w = &GRO_gst_VertexWork;
  u32* savedColours = w->pul_Colors;
  const u32 n = static_cast<u32>(g->l_NbPoints);
  // Copies all points' colours, sprites included, without the leading count word.
  std::memcpy(w->aul_Colors, g->pul_Colors.get() + 1, n * sizeof(u32));
  w->pul_Colors = w->aul_Colors;
  dd->pst_CurrentPoints = g->dst_Point.get();
  GRO_tdst_Object* material = d->pst_GraphicMaterial.get();
  GRO_tdst_Element* e = g->dst_Element.get();
  GRO_RenderElement(g, material, &e[0]);
  // Sprites are drawn after the beams. The element count is checked as well as the flag, because
  // buffers made without sprites have no second element.
  if ((d->ul_Flags & MDF_C_Overlay_Sprites) && g->l_NbElements > 1) GRO_RenderElement(g, material, &e[1]);
  w->pul_Colors = savedColours;
  dd->ul_CurrentDrawMask = savedMask;
  dd->pst_CurrentMatrix = savedMatrix;
}

}  // namespace

// Fills d's beam array for time t and returns how many beams to draw; 0 means draw nothing this
// frame. For sprites it also refreshes the plane axes that BuildGeometry reads, so it has to run
// first.
u32 MDF_Overlay_Generate(MDF_tdst_Overlay* d, GRO_tdst_Object* graphic, float t) {
  const V* P = Frame(graphic);
  if ((d->ul_Flags & MDF_C_Overlay_Sprites) && d->ul_Mode != 4) {
    // Sprites need the start plane, so a mesh without the seven points gives no beams either, even
    // in mode 3, which otherwise doesn't read them.
    if (!P) return 0;
    const V e1 = Sub(P[1], P[0]), e2 = Sub(P[2], P[0]);
    d->st_Normal = Unit(Cross(e1, e2));
    d->st_AxisU = Unit(e1);
    d->st_AxisV = Unit(e2);
  }
  // Counts read as signed: negative ones are 0.
  i32 A = static_cast<i32>(d->ul_CountA), B = static_cast<i32>(d->ul_CountB);
  // Mode 1 is left out because its first count only seeds the noise, and mode 4 because its second
  // one is a packed field.
  if (d->ul_Mode == 0 || d->ul_Mode == 2 || d->ul_Mode == 5) {
    if (A < 0) d->ul_CountA = 0, A = 0;
    if (B < 0) d->ul_CountB = 0, B = 0;
  }
  // Multiplied in 64 bits so that the limit test sees the true product: 65537 by 65536 would wrap
  // to 65536 in 32 bits and pass.
  const u64 grid = static_cast<u64>(A) * static_cast<u64>(B);
  switch (d->ul_Mode) {
    case 0:
    case 5: {
      if (!P || grid == 0 || grid > 0x10000) return 0;
      // Mode 5 keeps the cells of a checkerboard where i + j is even: 5 of a 3 by 3 grid, 6 of a 3
      // by 4 one. The number must match what the loop writes, as the array is sized by it.
      const u32 n = d->ul_Mode == 0 ? static_cast<u32>(grid)
                                    : ((A & 1) && (B & 1) ? static_cast<u32>((grid + 1) / 2) : static_cast<u32>(grid / 2));
      MDF_tdst_OverlayBeam* beams = Beams(d, n);
      u32 k = 0;
      for (i32 i = 0; i < A; ++i)
        for (i32 j = 0; j < B; ++j) {
          if (d->ul_Mode == 5 && ((i + j) & 1)) continue;
          // Dividing by the count plus one keeps beams off the edges: three columns land at 0.25,
          // 0.5 and 0.75.
          const float u = static_cast<float>(i + 1) / static_cast<float>(A + 1);
          const float v = static_cast<float>(j + 1) / static_cast<float>(B + 1);
          Place(d, P, t, u, v, u, v, &beams[k++]);
        }
      d->ul_NbStored = n;
      return n;
    }
    case 1: {
      if (!P || B <= 0 || B > 0x10000) return 0;
      const u32 n = static_cast<u32>(B);
      MDF_tdst_OverlayBeam* beams = Beams(d, n);
      // The first count acts as a seed here. The layout depends only on it and on the beam number,
      // so it is the same every frame until Place adds its own noise.
      const float a = static_cast<float>(A);
      for (u32 k = 0; k < n; ++k) {
        const float kf = static_cast<float>(k);
        const float u = N2(0.031416f * a, 0.888f * kf + 0.01f) + 0.5f;
        const float v = N2(0.12345f * kf + 0.01f, 0.00666f * a) + 0.5f;
        const float c = N2(0.031416f * a, 0.0846f * kf + 0.51f) + 0.5f;
        const float e = N2(0.21354234f * kf + 0.51f, 0.00666f * a) + 0.5f;
        Place(d, P, t, u, v, c, e, &beams[k]);
      }
      d->ul_NbStored = n;
      return n;
    }
    case 2: {
      // Made once after loading or copying, then kept without noise.
      if (!d->b_Rebuild) return d->pst_Beams ? d->ul_NbStored : 0;
      if (!P || A == 0 || B == 0 || grid > 0x10000) return 0;
      auto in = [&](i32 i, i32 j, float* u, float* v) {
        *u = A > 1 ? static_cast<float>(i) / static_cast<float>(A - 1) : 0.0f;
        *v = B > 1 ? static_cast<float>(j) / static_cast<float>(B - 1) : 0.0f;
        // Keeps grid points inside the circle of radius 0.5 around the middle. Of a 3 by 3 grid
        // the corners fall out (0.5 against 0.25) and 5 remain; a 1 by 1 grid has its only point
        // in a corner and gives no beams.
        return (0.5f - *u) * (0.5f - *u) + (0.5f - *v) * (0.5f - *v) <= 0.25f;
      };
      // Counted first and filled in a second pass with the same test, so the array is exactly as
      // large as the fill needs.
      u32 n = 0;
      float u, v;
      for (i32 i = 0; i < A; ++i)
        for (i32 j = 0; j < B; ++j) n += in(i, j, &u, &v);
      if (!n) return 0;
      MDF_tdst_OverlayBeam* beams = Beams(d, n);
      u32 k = 0;
      for (i32 i = 0; i < A; ++i)
        for (i32 j = 0; j < B; ++j)
          if (in(i, j, &u, &v)) Place(d, P, t, u, v, u, v, &beams[k++]);
      d->ul_NbStored = n;
      return n;
    }
    case 3: {
      MDF_tdst_OverlayBeam* beams = d->pst_Beams.get();
      if (!beams) return 0;
      for (u32 k = 0; k < d->ul_NbStored; ++k) {
        // The length is reset each frame, otherwise the noise would pile up. Starts and directions
        // stay as loaded.
        beams[k].f_Length = d->af_Param[0];
        LengthNoise(d, t, -1, &beams[k]);
      }
      return d->ul_NbStored;
    }
    case 4:
      return GenerateSkinned(d, graphic, t);
    default:
      return 0;
  }
}

u32 MDF_Overlay_QueueCount() { return g_queued; }

void MDF_Overlay_DrawQueue() {
  GDI_tdst_DisplayData* dd = GDI_gpst_CurrentDisplayData;
  // Without display data nothing is drawn, but the clock still moves and the queue is still
  // emptied.
  if (dd)
    for (u32 i = 0; i < g_queued; ++i) DrawOne(g_queue[i]);
  if (g_queued == 0) {
    // A frame with no overlay restarts the clock, so the animation begins anew when one appears
    // again.
    MDF_gf_OverlayClock = 0.0f;
  } else {
    MDF_gf_OverlayClock += ENG_gf_FrameTime;
    // Subtracting instead of zeroing keeps the remainder: 3600.5 becomes 0.5. The limit stops the
    // float from losing precision as it grows.
    if (MDF_gf_OverlayClock > 3600.0f) MDF_gf_OverlayClock -= 3600.0f;
  }
  g_queued = 0;
}

// ---------------------------------------------------------------------------
// The type's operations.

void MDF_LightBeam_Create(OBJ_tdst_GameObject*, MDF_tdst_Modifier* modifier, void* source) {
  auto* d = static_cast<MDF_tdst_Overlay*>(MEM_AllocZeroed(sizeof(MDF_tdst_Overlay)));
  if (const auto* s = static_cast<const MDF_tdst_Overlay*>(source)) {
    *d = *s;
    // The struct copy above also copied the source's pointers. The lines that follow give this
    // copy its own reference, array or null for those it releases, since both modifiers will be
    // destroyed separately.
    d->ul_Flags |= MDF_C_Overlay_Copy;
    if (d->pst_GraphicMaterial) GRO_AddRefObject(d->pst_GraphicMaterial.get());
    d->pst_Geometry = nullptr;
    d->b_Rebuild = 1;
    // Stored beams (mode 3) and points are the copy's own; generated beams
    // are made again.
    d->pst_Beams = s->ul_Mode == 3 ? CopyArray(s->pst_Beams.get(), s->ul_NbStored) : nullptr;
    // Makes Beams allocate for the copy instead of trusting the source's count.
    d->ul_NbBuilt = 0;
    d->pst_Points = s->ul_Mode == 4 ? CopyArray(s->pst_Points.get(), s->ul_NbStored) : nullptr;
  } else {
    Defaults(d);
  }
  modifier->p_Data = d;
}

GRO_tdst_Object* MDF_GetGraphicObject(MDF_tdst_Modifier* modifier) {
  // The type is checked before the data is read, because other modifier types keep a different
  // struct behind the same pointer.
  if (!modifier || !modifier->pst_Type || modifier->pst_Type->ul_Id != MDF_C_Type_Overlay) return nullptr;
  MDF_tdst_Overlay* d = Data(modifier);
  return d ? d->pst_GraphicMaterial.get() : nullptr;
}

void MDF_LightBeam_Destroy(MDF_tdst_Modifier* modifier) {
  MDF_tdst_Overlay* d = Data(modifier);
  if (!d) return;
  // A queued overlay is drawn no more.
  u32 kept = 0;
  // Closes the gaps in place and keeps the drawing order of the remaining entries.
  for (u32 i = 0; i < g_queued; ++i)
    if (g_queue[i].modifier != modifier) g_queue[kept++] = g_queue[i];
  g_queued = kept;
  FreeGeometry(d);
  if (d->pst_Beams) MEM_Free(d->pst_Beams.get());
  if (d->pst_Points) MEM_Free(d->pst_Points.get());
  // The reference the world's activation (or the copy) took.
  if (d->pst_GraphicMaterial) GRO_Release(d->pst_GraphicMaterial.get());
  MEM_Free(d);
  modifier->p_Data = nullptr;
}

void MDF_LightBeam_Unapply(MDF_tdst_Modifier* modifier, void* argument) {
  MDF_tdst_Overlay* d = Data(modifier);
  GDI_tdst_DisplayData* dd = GDI_gpst_CurrentDisplayData;
  // Written as a negated comparison so that a length that is no number is rejected along with tiny
  // ones. A base length this small switches the overlay off, whatever the length noise would add.
  if (!d || !dd || !(d->af_Param[0] > 0.0001f)) return;
  const float t = MDF_gf_OverlayClock;
  const u32 n = MDF_Overlay_Generate(d, static_cast<GRO_tdst_Object*>(argument), t);
  if (!n || !d->pst_Beams) return;
  // Checked after generating, because Beams can raise b_Rebuild in that call when the count grows.
  if (d->b_Rebuild || !d->pst_Geometry) AllocBuffers(d, n);
  BuildGeometry(d, n, t, MDF_DrawnObject(modifier));
  // The 129th overlay of a frame is dropped.
  if (g_queued < MDF_C_OverlayQueueSize) {
    Queued& q = g_queue[g_queued++];
    q.modifier = modifier;
    MATH_CopyMatrix(&q.matrix, dd->pst_CurrentMatrix ? dd->pst_CurrentMatrix : &MATH_gst_IdentityMatrix);
  }
  // Reached only when beams were built, so a frame that fails earlier leaves the rebuild request
  // standing.
  d->b_Rebuild = 0;
}

u32 MDF_LightBeam_Load(MDF_tdst_Modifier* modifier, LOA_tdst_Cursor* c) {
  MDF_tdst_Overlay* d = Data(modifier);
  const u8* start = c->pc_Cur;
  const u32 version = MDF_ReadU32(c);
  if (c->b_Bad || !d) return 0;
  // A version 0 record ends after its version word and leaves the data as it was created.
  if (version == 0) return MDF_UsedSince(c, start);
  // Reads a 16-bit value and swaps its bytes when the data is big-endian.
  auto half = [&]() -> u32 {
    const u16 h = c->U16();
    return LOA_gb_BigEndianData ? __builtin_bswap16(h) : h;
  };
  d->ul_Flags = MDF_ReadU32(c);
  d->ul_Mode = MDF_ReadU32(c);
  switch (d->ul_Mode) {
    case 0:
    case 2:
    case 5:
      d->ul_CountA = MDF_ReadU32(c);
      d->ul_CountB = MDF_ReadU32(c);
      break;
    case 1:
      // Mode 1 stores its two counts in the opposite order from the grid modes.
      d->ul_CountB = MDF_ReadU32(c);
      d->ul_CountA = MDF_ReadU32(c);
      break;
    case 3: {
      c->Skip(4, LOA_kAbsentInStream);
      const u32 n = MDF_ReadU32(c);
      // Each stored beam takes 24 bytes of the data.
      if (c->b_Bad || n > c->Left() / 24) {
        c->b_Bad = true;
        return 0;
      }
      auto* beams = n ? static_cast<MDF_tdst_OverlayBeam*>(Allocator::MallocOrThrow(
                            MEM_GetDefaultAllocator(), n * static_cast<u32>(sizeof(MDF_tdst_OverlayBeam))))
                      : nullptr;
      for (u32 k = 0; k < n; ++k) {
        float* f = &beams[k].st_Start.x;
        for (int i = 0; i < 3; ++i) f[i] = MDF_ReadF32(c);
        f = &beams[k].st_Direction.x;
        for (int i = 0; i < 3; ++i) f[i] = MDF_ReadF32(c);
        beams[k].f_Length = 0.0f;
        for (float x : {beams[k].st_Start.x, beams[k].st_Start.y, beams[k].st_Start.z, beams[k].st_Direction.x,
                        beams[k].st_Direction.y, beams[k].st_Direction.z})
          if (!std::isfinite(x)) beams[k] = MDF_tdst_OverlayBeam{};
      }
      if (d->pst_Beams) MEM_Free(d->pst_Beams.get());
      d->pst_Beams = beams;
      d->ul_NbStored = n;
      break;
    }
    case 4: {
      d->ul_CountA = half();
      c->Skip(4, LOA_kAbsentInStream);
      const u32 key = MDF_ReadU32(c);
      if (!c->b_Bad && key != 0 && key != kNoKey)
        LOA_AddRequest(key, LOA_Slot(&d->pst_Object), OBJ_LoadGaoFile, LOA_kMustExist);
      // Builds the packed reference field in two halves, each keeping the other's bits. Data up to
      // version 2 has no selector and keeps the created value; with the default of 1 that means
      // the bone whose index is in the high half.
      if (version > 2)
        d->ul_CountB = (d->ul_CountB & 0xFFFF0000u) | half();
      else
        c->Skip(1, LOA_kAbsentInStream);
      c->Skip(4, LOA_kAbsentInStream);
      if (version > 5) d->ul_CountB = (d->ul_CountB & 0xFFFFu) | (half() << 16);
      const u32 n = MDF_ReadU32(c);
      if (c->b_Bad) return 0;
      if (version > 6) {
        // A point takes 20 bytes: three floats, four bone numbers and four weights. Dividing what
        // is left, rather than multiplying n, can't overflow.
        if (n > c->Left() / 20) {
          c->b_Bad = true;
          return 0;
        }
        auto* points = n ? static_cast<MDF_tdst_OverlayPoint*>(Allocator::MallocOrThrow(
                               MEM_GetDefaultAllocator(), n * static_cast<u32>(sizeof(MDF_tdst_OverlayPoint))))
                         : nullptr;
        for (u32 k = 0; k < n; ++k) {
          points[k].st_Position.x = MDF_ReadF32(c);
          points[k].st_Position.y = MDF_ReadF32(c);
          points[k].st_Position.z = MDF_ReadF32(c);
          for (u8& b : points[k].auc_Bone) b = c->U8();
          for (u8& w : points[k].auc_Weight) w = c->U8();
          const V& p = points[k].st_Position;
          if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z)) points[k].st_Position = V{0, 0, 0};
        }
        if (d->pst_Points) MEM_Free(d->pst_Points.get());
        d->pst_Points = points;
        d->ul_NbStored = n;
      } else {
        if (!LOA_IsSpeedMode() && n > c->Left() / 4) {
          c->b_Bad = true;
          return 0;
        }
        if (!LOA_IsSpeedMode()) c->Skip(4 * n);
        // Data up to version 6 carries no usable points, so the count is 0 and GenerateSkinned
        // makes no beams.
        d->ul_NbStored = 0;
      }
      break;
    }
    default:
      break;
  }
  // From here the layout is the same for all modes, including ones not handled above.
  for (float& p : d->af_Param) p = MDF_ReadF32(c);
  for (u32& colour : d->aul_Colour) colour = MDF_ReadU32(c);
  d->ul_MaterialKey = MDF_ReadU32(c);
  if (version > 1) d->ul_DataId = MDF_ReadU32(c);
  if (c->b_Bad) return 0;
  // Colours from version 3 and earlier are taken halfway between 0 and the stored value.
  if (version <= 3)
    for (u32& colour : d->aul_Colour) colour = COLOR_Blend(0, colour, 0.5f);
  d->pst_GraphicMaterial = nullptr;
  if (d->ul_MaterialKey != kNoKey && d->ul_MaterialKey != 0)
    LOA_AddRequest(d->ul_MaterialKey, LOA_Slot(&d->pst_GraphicMaterial), GRO_Load, LOA_kMustExist);
  d->b_Rebuild = 1;
  return MDF_UsedSince(c, start);
}

void MDF_LightBeam_ListTextures(MDF_tdst_Modifier* modifier, u8* used) {
  MDF_tdst_Overlay* d = Data(modifier);
  if (!d) return;
  // The overlay's own material comes first; the one on the owner's visual is used when there is
  // none.
  GRO_tdst_Object* material = d->pst_GraphicMaterial.get();
  if (!material && modifier->pst_Owner)
    if (OBJ_tdst_Visual* v = OBJ_pst_GetVisual(modifier->pst_Owner.get())) material = v->pst_Material.get();
  if (material) GRO_MaterialMarkUsedTextures(material, used);
}
