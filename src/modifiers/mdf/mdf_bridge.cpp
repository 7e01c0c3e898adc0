// The sagging bridge (type 29). A geometry-time modifier: each drawing of
// the owner steps the line and bends the drawn vertices (in the work
// buffer) and the collision mesh by the line's displacement.
#include "modifiers/mdf/mdf_bridge.h"

#include <cmath>
#include <cstring>

#include "base/loader/loa_read.h"
#include "base/memory/allocator.h"
#include "base/system/exception.h"
#include "collision/col/col.h"
#include "collision/col/col_line_event.h"
#include "collision/col/col_pass.h"
#include "collision/col/col_res.h"
#include "collision/col/col_world.h"
#include "engine/eng/wind_sources.h"
#include "engine/obj/obj.h"
#include "engine/vcr/vcr.h"
#include "engine/world/world.h"
#include "gfx/geo/geo.h"
#include "modifiers/mdf/mdf.h"
#include "modifiers/mdf/mdf_types.h"
#include "sound/sndi/sndi.h"

namespace {

// Runs a line of points as a small simulation and turns it into a bend for drawing and collision.
// MDF_Bridge_Apply drives it: integrate the inner points, restore segment lengths, move the
// standers, then store current minus rest position as the displacement that the skin tables and
// graspable edges read. Standers leave their weight in dst_Force, which the next integration uses
// and clears, so a load acts one step after it is found. Apply does nothing until MDF_Bridge_Load
// has supplied at least three points, and MDF_Bridge_Reinit must set the step timing before the
// line can move.
constexpr float kThirtieth = 1.0f / 30.0f;
constexpr u32 kStanderReport = 0x40;
// One of these bits is enough to reject a report, even when kStanderReport is set.
constexpr u32 kStanderExcluded = 0x80043000u;

i32 PlaySound(OBJ_tdst_GameObject* object, u32 sound) { return SNDI_PlayEditorEventAt(object, 2, 2, sound, 0); }

MDF_tdst_Bridge* Data(MDF_tdst_Modifier* m) { return static_cast<MDF_tdst_Bridge*>(m->p_Data.get()); }

// A count of zero gives null and a failed allocation throws, so a null result means an empty array
// and nothing else. The memory is zeroed, which Load relies on for the displacements and forces.
template <class T>
T* Alloc(u32 count) {
  if (!count) return nullptr;
  T* p = static_cast<T*>(MEM_AllocZeroed(static_cast<u32>(count * sizeof(T))));
  if (!p) throw zor::MemoryException("There is not enough memory!");
  return p;
}

// A null source or a zero count gives null, so absent tables stay absent in the copy.
template <class T>
T* Duplicate(const T* source, u32 count) {
  if (!source) return nullptr;
  T* p = Alloc<T>(count);
  if (p) std::memcpy(static_cast<void*>(p), source, count * sizeof(T));
  return p;
}

// The coordinate that orders the points. The same flag picks the component that Apply and Standers
// set to zero, so the two uses must agree.
float Along(const MDF_tdst_Bridge* d, const MATH_tdst_Vector& v) {
  return (d->ul_Flags & MDF_C_Bridge_AlongY) ? v.y : v.x;
}

// The pointers are not cleared here. The caller must replace all seven, as Load does, or drop the
// record next, as Destroy does.
void FreeArrays(MDF_tdst_Bridge* d) {
  MEM_Free(d->dst_RestPos.get());
  MEM_Free(d->dst_Pos.get());
  MEM_Free(d->dst_PrevPos.get());
  MEM_Free(d->dst_Displacement.get());
  MEM_Free(d->dst_Force.get());
  MEM_Free(d->dst_VertexSkin.get());
  MEM_Free(d->dst_MeshSkin.get());
}

// The displacement blended along segment (i, i + 1); false for an entry
// whose segment is not on the line.
bool Blend(const MDF_tdst_Bridge* d, const MDF_tdst_BridgeSkin& s, MATH_tdst_Vector* out) {
  const u32 i = s.uc_Point;
  if (i + 1 >= d->ul_NbPoints) return false;
  const MATH_tdst_Vector* D = d->dst_Displacement.get();
  MATH_tdst_Vector diff;
  MATH_SubVector(&diff, &D[i + 1], &D[i]);
  // With D[i].z = -2, D[i + 1].z = -4 and f_T = 0.25 the result is -2 + 0.25 * -2 = -2.5.
  MATH_AddScaleVector(out, &D[i], &diff, s.f_T);
  return true;
}

// One segment of the constraint: moves a by share x the length error (and
// b by the rest when both move); a segment of coincident points is skipped.
void Segment(MATH_tdst_Vector* a, MATH_tdst_Vector* b, float rest, float shareA, float shareB) {
  // Taken once before either end moves, so that correcting a does not change the correction of b.
  MATH_tdst_Vector d;
  MATH_SubVector(&d, b, a);
  const float sq = MATH_SqrNormVector(&d);
  if (!(sq > 0.0f)) return;
  const float L = MATH_SqrtFloat(sq);
  // The error as a fraction of the present length, because d is not normalised. For L = 5 and rest
  // = 4, e is 0.2 and the full correction is 1 unit; shares of 0.5 move each end by 0.5. A segment
  // that is too short gives a negative e and pushes the ends apart.
  const float e = (L - rest) / L;
  if (!std::isfinite(e)) return;
  if (shareA != 0.0f) MATH_AddScaleVector(a, a, &d, shareA * e);
  if (shareB != 0.0f) MATH_AddScaleVector(b, b, &d, -shareB * e);
}

// Bends the first collision object of the owner only. It reads dst_Displacement, so Apply must
// have refreshed that first.
void MeshSkin(MDF_tdst_Bridge* d, OBJ_tdst_GameObject* owner) {
  if (!(owner->ul_IdentityFlags & OBJ_C_IdentityFlag_Cobs) || !owner->pst_Behaviour || !d->dst_MeshSkin) return;
  COL_tdst_CollisionParts* parts = owner->pst_Behaviour->pst_Collision.get();
  COL_tdst_CobSet* set = parts ? parts->pst_Cobs.get() : nullptr;
  if (!set || !set->uc_NbCobs || !set->dpst_Cobs) return;
  COL_tdst_Cob* cob = set->dpst_Cobs.get()[0].get();
  if (!cob) return;
  // Other shapes have no vertices to bend here, but their graspable edges are still handled below.
  auto* mesh = cob->uc_Type == 5 ? static_cast<COL_tdst_CobMesh*>(cob->p_Shape.get()) : nullptr;
  if (mesh && mesh->dst_Vertices && mesh->ul_NbVertices) {
    // The unbent vertices are copied once, before the first bend. Each later bend starts from this
    // copy, so displacements do not add up from one drawing to the next.
    if (!mesh->dst_SavedVertices) mesh->dst_SavedVertices = Duplicate(mesh->dst_Vertices.get(), mesh->ul_NbVertices);
    MATH_tdst_Vector* v = mesh->dst_Vertices.get();
    const MATH_tdst_Vector* stored = mesh->dst_SavedVertices.get();
    const u32 n = d->ul_NbMeshSkin < mesh->ul_NbVertices ? d->ul_NbMeshSkin : mesh->ul_NbVertices;
    for (u32 i = 0; i < n; ++i) {
      MATH_tdst_Vector m;
      if (Blend(d, d->dst_MeshSkin.get()[i], &m)) MATH_AddVector(&v[i], &stored[i], &m);
    }
  }
  // The graspable edges of the collision object ride on the line: each end
  // is its saved place plus the displacement under it.
  COL_tdst_LineEventList* list = cob->pst_LineEvents.get();
  if (!list || !list->dpst_Events) return;
  const MATH_tdst_Vector* D = d->dst_Displacement.get();
  for (u32 k = 0; k < list->ul_Count; ++k) {
    COL_CLineEvent* e = list->dpst_Events.get()[k].get();
    // The type test must come before the cast, since the saved end points are reached through the
    // orientable type.
    if (!e || e->GetType() != static_cast<i32>(COL_C_LineEventOrientable)) continue;
    auto* edge = static_cast<COL_COrientableLineEvent*>(e);
    for (i32 end = 0; end < 2; ++end) {
      float f = 0.0f;
      // Searching with the end already bent is fine: the displacement has no component along the
      // line, so adding it leaves the searched coordinate as it was.
      const u32 i = MDF_Bridge_FindSegment(d, edge->GetEndPointRef(end), &f);
      // An end outside the line gets ul_NbPoints as its index and keeps its present place.
      if (i + 1 >= d->ul_NbPoints) continue;
      MATH_tdst_Vector m;
      MATH_BlendVector(&m, &D[i], &D[i + 1], f);
      MATH_AddVector(edge->GetEndPointRef(end), edge->GetSavedEndPointRef(end), &m);
    }
  }
}

}  // namespace

i32 (*MDF_gpfn_BridgeSound)(OBJ_tdst_GameObject* object, u32 sound) = PlaySound;

// ---------------------------------------------------------------------------
// The type's operations.

void MDF_Bridge_Create(OBJ_tdst_GameObject*, MDF_tdst_Modifier* modifier, void* source) {
  // Zeroed memory means no points and null arrays, which makes Apply return at once until Load has
  // run.
  auto* d = static_cast<MDF_tdst_Bridge*>(MEM_AllocZeroed(sizeof(MDF_tdst_Bridge)));
  if (!d) throw zor::MemoryException("There is not enough memory!");
  modifier->p_Data = d;
  if (source) {
    const auto* s = static_cast<const MDF_tdst_Bridge*>(source);
    *d = *s;
    const u32 n = s->ul_NbPoints;
    // The struct copy above also copied the source's array addresses. Each one must be replaced by
    // a duplicate, or destroying one bridge would free the arrays of the other.
    d->dst_RestPos = Duplicate(s->dst_RestPos.get(), n);
    d->dst_Pos = Duplicate(s->dst_Pos.get(), n);
    d->dst_PrevPos = Duplicate(s->dst_PrevPos.get(), n);
    d->dst_Displacement = Duplicate(s->dst_Displacement.get(), n);
    d->dst_Force = Duplicate(s->dst_Force.get(), n);
    d->dst_VertexSkin = Duplicate(s->dst_VertexSkin.get(), s->ul_NbVertexSkin);
    d->dst_MeshSkin = Duplicate(s->dst_MeshSkin.get(), s->ul_NbMeshSkin);
    return;
  }
  // Load overwrites these four values. The smoothing and step time are left at zero for Reinit to
  // set.
  d->ul_Flags = MDF_C_Bridge_AlongY;
  d->st_Gravity = MATH_tdst_Vector{0, 0, -25.0f};
  d->f_StanderWeight = 60.0f;
  d->f_WindScale = 20.0f;
}

// The arrays go first, because their addresses are held in the record that is released after them.
void MDF_Bridge_Destroy(MDF_tdst_Modifier* modifier) {
  if (MDF_tdst_Bridge* d = Data(modifier)) FreeArrays(d);
  MDF_FreeDataAndClear(modifier);
}

void MDF_Bridge_Reinit(MDF_tdst_Modifier* modifier) {
  MDF_tdst_Bridge* d = Data(modifier);
  if (!d) return;
  // Equal current and previous positions mean zero speed to the integrator, so the line starts at
  // rest and sags from there.
  if (d->dst_RestPos)
    for (u32 i = 0; i < d->ul_NbPoints; ++i) d->dst_Pos.get()[i] = d->dst_PrevPos.get()[i] = d->dst_RestPos.get()[i];
  d->ul_NbStanders = 0;
  // With both timing values at zero, the blend in Apply would give a step of zero for ever and
  // gravity would have no effect.
  d->f_TimeSmoothing = 0.05f;
  d->f_StepTime = kThirtieth;
  d->ul_Flags &= ~MDF_C_Bridge_Rewind;
  OBJ_tdst_GameObject* owner = modifier->pst_Owner.get();
  if (owner && owner->pst_Behaviour) {
    owner->pst_Behaviour->uw_BehaviourFlags |= 4;
    owner->pst_Behaviour->uw_InitBehaviourFlags |= 4;
  }
}

// Everything is read into locals and checked before the record is touched, so bad data leaves the
// old line in place. The result is the number of bytes used, or 0 on bad data.
u32 MDF_Bridge_Load(MDF_tdst_Modifier* modifier, LOA_tdst_Cursor* c) {
  MDF_tdst_Bridge* d = Data(modifier);
  const u8* start = c->pc_Cur;
  const u32 marker = MDF_ReadU32(c);
  if (c->b_Bad) return 0;
  // A nonzero marker ends the record: only its own 4 bytes count as used and the bridge is left
  // unchanged.
  if (marker != 0) return 4;
  const u32 flags = MDF_ReadU32(c);
  const u32 n = MDF_ReadU32(c);
  const float segment = MDF_ReadF32(c);
  const float weight = MDF_ReadF32(c);
  const float wind = MDF_ReadF32(c);
  MATH_tdst_Vector gravity;
  gravity.x = MDF_ReadF32(c);
  gravity.y = MDF_ReadF32(c);
  gravity.z = MDF_ReadF32(c);
  // The constraint pass needs both end segments: lines of fewer than three
  // points are refused, as are counts past the data.
  if (c->b_Bad || n < 3 || static_cast<u64>(n) * 12 > c->Left()) {
    c->b_Bad = true;
    return 0;
  }
  MATH_tdst_Vector* rest = Alloc<MATH_tdst_Vector>(n);
  for (u32 i = 0; i < n; ++i) {
    rest[i].x = MDF_ReadF32(c);
    rest[i].y = MDF_ReadF32(c);
    rest[i].z = MDF_ReadF32(c);
  }
  c->Skip(4, LOA_kAbsentInStream);
  MDF_tdst_BridgeSkin* skins[2] = {nullptr, nullptr};
  u32 counts[2] = {0, 0};
  // The first table is for the drawn vertices, the second for the collision mesh.
  for (int t = 0; t < 2 && !c->b_Bad; ++t) {
    counts[t] = MDF_ReadU32(c);
    // An entry takes 5 bytes in the stream, a byte and a float, but 8 in memory with its padding.
    // Ten entries use 50 bytes here and 80 once loaded, so they are read field by field.
    if (c->b_Bad || static_cast<u64>(counts[t]) * 5 > c->Left()) {
      c->b_Bad = true;
      break;
    }
    skins[t] = Alloc<MDF_tdst_BridgeSkin>(counts[t]);
    for (u32 i = 0; i < counts[t]; ++i) {
      skins[t][i].uc_Point = c->U8();
      skins[t][i].f_T = MDF_ReadF32(c);
    }
  }
  bool finite = true;
  for (u32 i = 0; i < n; ++i) finite = finite && MATH_IsFiniteVector(&rest[i]);
  // The single exit for failures after the first allocation; whichever tables were already built
  // are released here.
  if (c->b_Bad || !finite) {
    MEM_Free(rest);
    MEM_Free(skins[0]);
    MEM_Free(skins[1]);
    c->b_Bad = true;
    return 0;
  }
  // The old arrays are released only now that the new data has passed its checks.
  FreeArrays(d);
  d->ul_Flags = flags;
  d->ul_NbPoints = n;
  d->f_SegmentLength = segment;
  d->f_StanderWeight = weight;
  d->f_WindScale = wind;
  d->st_Gravity = gravity;
  d->dst_RestPos = rest;
  d->dst_Pos = Duplicate(rest, n);
  d->dst_PrevPos = Duplicate(rest, n);
  d->dst_Displacement = Alloc<MATH_tdst_Vector>(n);
  d->dst_Force = Alloc<MATH_tdst_Vector>(n);
  d->ul_NbVertexSkin = counts[0];
  d->dst_VertexSkin = skins[0];
  d->ul_NbMeshSkin = counts[1];
  d->dst_MeshSkin = skins[1];
  return MDF_UsedSince(c, start);
}

void MDF_Bridge_Apply(MDF_tdst_Modifier* modifier, void* argument) {
  MDF_tdst_Bridge* d = Data(modifier);
  OBJ_tdst_GameObject* owner = modifier->pst_Owner.get();
  if (!d || !owner || (modifier->ul_Flags & MDF_C_Flag_ObjectDeactivated) || d->ul_NbPoints < 3 || !d->dst_Pos) return;
  const float s = d->f_TimeSmoothing;
  // The step eases toward a thirtieth of a second and ignores the real frame time. A step of 0.02
  // with smoothing 0.05 becomes 0.019 + 0.00167 = 0.02067; after Reinit it starts at the target
  // and stays there.
  d->f_StepTime = (1.0f - s) * d->f_StepTime + s * kThirtieth;
  const float h = d->f_StepTime;
  const bool rewinding = VCR_IsRewinding();
  // Remembered in the record so that the first drawing after the rewind can tell that one took
  // place.
  if (rewinding) d->ul_Flags |= MDF_C_Bridge_Rewind;
  u32 nbWork = 0;
  MATH_tdst_Vector* work = MDF_WorkVertices(MDF_DrawnGeometry(argument), &nbWork);
  if (!rewinding) {
    // The order matters: Standers carries objects by current minus previous position, which is
    // final only after the constraint has run, and the forces it adds wait for the next
    // integration.
    MDF_Bridge_Integrate(d, owner, h);
    MDF_Bridge_Constrain(d);
    MDF_Bridge_Standers(d, owner);
  }
  const u32 n = d->ul_NbPoints;
  MATH_tdst_Vector* D = d->dst_Displacement.get();
  for (u32 i = 0; i < n; ++i) {
    // Refreshed during a rewind too, so geometry and collision follow the points even when no step
    // is made.
    MATH_SubVector(&D[i], &d->dst_Pos.get()[i], &d->dst_RestPos.get()[i]);
    if (d->ul_Flags & MDF_C_Bridge_AlongY)
      D[i].y = 0.0f;
    else
      D[i].x = 0.0f;
  }
  // Only as many vertices as both the geometry and the skin table have.
  const u32 nbSkin = work ? (d->ul_NbVertexSkin < nbWork ? d->ul_NbVertexSkin : nbWork) : 0;
  for (u32 v = 0; v < nbSkin; ++v) {
    MATH_tdst_Vector m;
    // This adds to what the work buffer holds, whereas the collision mesh is rebuilt from its
    // saved vertices.
    if (Blend(d, d->dst_VertexSkin.get()[v], &m)) MATH_AddEqualVector(&work[v], &m);
  }
  MeshSkin(d, owner);
  if (rewinding) {
    for (u32 i = 0; i < n; ++i) d->dst_PrevPos.get()[i] = d->dst_Pos.get()[i];
    return;
  }
  // Swapping the two positions negates the speed the integrator derives from them. With previous z
  // = -1 and current z = -1.5 the next unforced position would be -2; after the swap it is -0.5.
  if (d->ul_Flags & MDF_C_Bridge_Rewind) {
    d->ul_Flags &= ~MDF_C_Bridge_Rewind;
    for (u32 i = 0; i < n; ++i) std::swap(d->dst_Pos.get()[i], d->dst_PrevPos.get()[i]);
  }
}

// ---------------------------------------------------------------------------
// The step.

void MDF_Bridge_Integrate(MDF_tdst_Bridge* d, OBJ_tdst_GameObject* owner, float h) {
  MATH_tdst_Vector g = d->st_Gravity;
  MATH_tdst_Vector wind{0, 0, 0};
  OBJ_WindReceiver* receiver = owner->pst_Behaviour ? owner->pst_Behaviour->pst_WindReceiver.get() : nullptr;
  // Wind joins gravity as an acceleration, and only when the evaluation reports some.
  if (MDF_WindSources_Evaluate(MDF_GetWindSources(), owner, receiver, &wind))
    MATH_AddScaleVector(&g, &g, &wind, d->f_WindScale);
  const float h2 = h * h;
  MATH_tdst_Vector* P = d->dst_Pos.get();
  MATH_tdst_Vector* Prev = d->dst_PrevPos.get();
  MATH_tdst_Vector* F = d->dst_Force.get();
  // The first and last points are skipped, which is what holds the ends in place.
  for (u32 i = 1; i + 1 < d->ul_NbPoints; ++i) {
    MATH_tdst_Vector a, n;
    MATH_AddVector(&a, &F[i], &g);
    MATH_ScaleEqualVector(&a, h2);
    // Verlet step: the speed is implied by the last two positions. With z = -1, previous z = -0.9,
    // an acceleration of -25 and h = 1/30, the new z is -2 + 0.9 - 0.028 = -1.128.
    n.x = 2.0f * P[i].x - Prev[i].x + a.x;
    n.y = 2.0f * P[i].y - Prev[i].y + a.y;
    n.z = 2.0f * P[i].z - Prev[i].z + a.z;
    // Cleared before the finite test, so a force that spoils one step is not applied again in the
    // next.
    F[i] = MATH_tdst_Vector{0, 0, 0};
    // Values from data never put a point at infinity.
    if (!MATH_IsFiniteVector(&n)) continue;
    Prev[i] = P[i];
    P[i] = n;
  }
}

void MDF_Bridge_Constrain(MDF_tdst_Bridge* d) {
  const u32 n = d->ul_NbPoints;
  if (n < 3) return;
  MATH_tdst_Vector* P = d->dst_Pos.get();
  const float rest = d->f_SegmentLength;
  // Fixing one segment disturbs its neighbours, so the sweep is repeated. The end segments put the
  // whole correction on their inner point, inner ones share it equally; with three points only the
  // two end segments exist and both move the middle one.
  for (int pass = 0; pass < 3; ++pass) {
    Segment(&P[0], &P[1], rest, 0.0f, 1.0f);
    for (u32 i = 1; i + 2 < n; ++i) Segment(&P[i], &P[i + 1], rest, 0.5f, 0.5f);
    Segment(&P[n - 2], &P[n - 1], rest, 1.0f, 0.0f);
  }
}

// A binary search that relies on the points rising along the axis. Returning ul_NbPoints for a
// miss lets callers test i + 1 >= ul_NbPoints.
u32 MDF_Bridge_FindSegment(const MDF_tdst_Bridge* d, const MATH_tdst_Vector* point, float* fraction) {
  const u32 n = d->ul_NbPoints;
  const MATH_tdst_Vector* P = d->dst_Pos.get();
  *fraction = 0.0f;
  if (n < 2 || !P) return n;
  const float c = Along(d, *point);
  // Both ends are exclusive, and the negated form also turns away a coordinate that is not a
  // number.
  if (!(Along(d, P[0]) < c && c < Along(d, P[n - 1]))) return n;
  u32 lo = 0, hi = n - 1, mid = n / 2;
  // Keeps P[lo] <= c < P[hi] along the axis. For points at 0, 10, 20, 30, 40 and c = 27, lo
  // becomes 2, then hi becomes 3, giving segment 2 and fraction 0.7.
  while (hi != lo + 1) {
    if (c < Along(d, P[mid]))
      hi = mid;
    else
      lo = mid;
    mid = (lo + hi) / 2;
  }
  const float span = Along(d, P[hi]) - Along(d, P[lo]);
  *fraction = span != 0.0f ? (c - Along(d, P[lo])) / span : 0.0f;
  return lo;
}

void MDF_Bridge_AddStander(MDF_tdst_Bridge* d, OBJ_tdst_GameObject* object) {
  if (!d || !object) return;
  const u32 n = d->ul_NbStanders < MDF_C_Bridge_MaxStanders ? d->ul_NbStanders : MDF_C_Bridge_MaxStanders;
  if (n >= MDF_C_Bridge_MaxStanders) return;
  for (u32 i = 0; i < n; ++i)
    if (d->apst_Stander[i].get() == object) return;
  d->apst_Stander[n] = object;
  d->ul_NbStanders = n + 1;
}

void MDF_Bridge_Standers(MDF_tdst_Bridge* d, OBJ_tdst_GameObject* owner) {
  if (WOR_tdst_World* w = WOR_gpst_CurrentWorld; w && w->dst_Reports) {
    // The stored count is held between zero and the report limit before it is used as a loop
    // bound.
    const i32 count = w->l_NbReports < 0 ? 0
                      : w->l_NbReports > static_cast<i32>(COL_C_MaxReports) ? static_cast<i32>(COL_C_MaxReports)
                                                                            : w->l_NbReports;
    for (i32 i = 0; i < count; ++i) {
      const COL_tdst_Report& r = w->dst_Reports[i];
      if (!(r.ul_Flags & kStanderReport) || (r.ul_Flags & kStanderExcluded)) continue;
      // The owner can be on either side of a report; the stander is the other one.
      if (r.pst_A.get() == owner)
        MDF_Bridge_AddStander(d, r.pst_B.get());
      else if (r.pst_B.get() == owner)
        MDF_Bridge_AddStander(d, r.pst_A.get());
    }
  }
  MATH_tdst_Matrix inv;
  // The points are in the owner's space, so standers must be brought into it before the search.
  MATH_InvertMatrix(&inv, OBJ_pst_GetAbsoluteMatrix(owner));
  const MATH_tdst_Vector* P = d->dst_Pos.get();
  const MATH_tdst_Vector* Prev = d->dst_PrevPos.get();
  MATH_tdst_Vector* F = d->dst_Force.get();
  const u32 nbStanders = d->ul_NbStanders < MDF_C_Bridge_MaxStanders ? d->ul_NbStanders : MDF_C_Bridge_MaxStanders;
  const u32 nbPrev =
      d->ul_NbPrevStanders < MDF_C_Bridge_MaxStanders ? d->ul_NbPrevStanders : MDF_C_Bridge_MaxStanders;
  for (u32 k = 0; k < nbStanders; ++k) {
    OBJ_tdst_GameObject* o = d->apst_Stander[k].get();
    if (!o || !o->pst_Matrix) continue;
    MATH_tdst_Vector L;
    MATH_TransformVertex(&L, &inv, OBJ_pst_GetPosition(o));
    float f = 0.0f;
    const u32 i = MDF_Bridge_FindSegment(d, &L, &f);
    if (i + 1 >= d->ul_NbPoints) continue;
    // The weight is split by nearness: for weight 60 and f = 0.25, point i takes 45 and the next
    // takes 15. A share on a fixed end has no effect, since the integrator skips the ends.
    F[i].z -= (1.0f - f) * d->f_StanderWeight;
    F[i + 1].z -= f * d->f_StanderWeight;
    MATH_tdst_Vector va, vb, m, world;
    // How far each end of the segment moved in this step; the blend of the two is the motion under
    // the stander's feet.
    MATH_SubVector(&va, &P[i], &Prev[i]);
    MATH_SubVector(&vb, &P[i + 1], &Prev[i + 1]);
    MATH_BlendVector(&m, &va, &vb, f);
    // Motion along the line is dropped, so the bridge lifts and sways its standers but does not
    // slide them along it.
    if (d->ul_Flags & MDF_C_Bridge_AlongY)
      m.y = 0.0f;
    else
      m.x = 0.0f;
    // The motion is a direction and not a place, so it is transformed without the owner's
    // translation.
    MATH_TransformVector(&world, OBJ_pst_GetAbsoluteMatrix(owner), &m);
    MATH_AddEqualVector(OBJ_pst_GetPosition(o), &world);
    // The zones have a reference matrix of their own, whose position must follow the object just
    // moved.
    if (o->pst_Behaviour)
      if (COL_tdst_CollisionParts* parts = o->pst_Behaviour->pst_Collision.get())
        if (COL_tdst_ZoneSet* zones = parts->pst_Zones.get())
          if (MATH_tdst_Matrix* ref = zones->pst_RefMatrix.get()) ref->T = *OBJ_pst_GetPosition(o);
    if ((o->ul_IdentityFlags & OBJ_C_IdentityFlag_AnimRoot) && (o->ul_IdentityFlags & OBJ_C_IdentityFlag_Anims))
      OBJ_TranslateAnimation(o, &world, 3);
    bool before = false;
    // The sound plays only for an object that was not on the bridge in the step before, so
    // standing still is silent.
    for (u32 j = 0; j < nbPrev && !before; ++j) before = d->apst_PrevStander[j].get() == o;
    if (!before) MDF_gpfn_BridgeSound(owner, MDF_C_Bridge_LandingSound);
  }
  for (u32 k = 0; k < nbStanders; ++k) d->apst_PrevStander[k] = d->apst_Stander[k];
  d->ul_NbPrevStanders = nbStanders;
  // The list is emptied after each step, so an object has to be reported or added again to remain
  // a stander.
  d->ul_NbStanders = 0;
}

// ---------------------------------------------------------------------------
// Accessors.

MDF_tdst_Bridge* MDF_GetType29Data(OBJ_tdst_GameObject* object) {
  if (!object || !(object->ul_IdentityFlags & OBJ_C_IdentityFlag_ExtendedObject) || !object->pst_Behaviour)
    return nullptr;
  MDF_tdst_Modifier* m = MDF_FindModifier(object, static_cast<int>(MDF_C_Type_Bridge), true, 0);
  return m ? Data(m) : nullptr;
}

MATH_tdst_Vector* MDF_GetType29Data(OBJ_tdst_GameObject* object, u32* count) {
  MDF_tdst_Bridge* d = MDF_GetType29Data(object);
  if (count) *count = d && d->dst_Pos ? d->ul_NbPoints : 0;
  // This is the live array and not a copy; Load and Destroy release it.
  return d ? d->dst_Pos.get() : nullptr;
}
