// Report reduction and resolution: every object keeps one ground report and
// one wall or ceiling report per iteration, movable objects pushing each
// other get mirrored reports, and the kept reports move their objects.
#include <cmath>

#include "collision/col/col.h"
#include "collision/col/col_pass.h"
#include "collision/dyn/dyn.h"
#include "engine/obj/obj.h"
#include "engine/world/world.h"

namespace {

using V = MATH_tdst_Vector;

constexpr u32 kWallOrCeiling = COL_C_ReportWall | COL_C_ReportCeiling;
constexpr u32 kMarked = 0x800;  // selected by the rules, set by no routine here
constexpr u32 kNotMoved = 0x20000;

// Yields null for a null object, for one without the dynamics identity flag and for one without a
// body, and may still yield null when the body holds no dynamics part, so callers test the result.
DYN_tdst_Dynamics* DynamicsOf(OBJ_tdst_GameObject* o) {
  if (!o || !(o->ul_IdentityFlags & OBJ_C_IdentityFlag_Dyna) || !o->pst_Body) return nullptr;
  return o->pst_Body->pst_Dyna.get();
}

bool IsChild(const OBJ_tdst_GameObject* o) { return o->ul_IdentityFlags & OBJ_C_IdentityFlag_Hierarchy; }

// An object without a behaviour reads as 0, so every test of a flag bit fails for it.
u16 AIFlags(OBJ_tdst_GameObject* o) { return o && o->pst_Behaviour ? o->pst_Behaviour->uw_AIFlags : 0; }

OBJ_tdst_GameObject* FirstViewObject(WOR_tdst_World* world) {
  return world && world->dst_View ? world->dst_View[0].pst_Follow : nullptr;
}

float SqrLength(const V& v) { return v.x * v.x + v.y * v.y + v.z * v.z; }

COL_tdst_Report* Reports(COL_tdst_PassContext* ctx) { return ctx->pst_World->dst_Reports; }

// While the pass iterates, only the reports of the current iteration are looked at; otherwise the
// range starts at 0. A negative first index is raised to 0 so that it can index the array.
i32 RangeStart(const COL_tdst_PassContext* ctx) {
  const i32 first = ctx->b_Iterating ? ctx->l_FirstReportOfIteration : 0;
  return first < 0 ? 0 : first;
}

// Clamps the count to 0..COL_C_MaxReports. The loops below call it again on each turn, so mirrored
// reports appended while a loop runs are visited by that same loop.
i32 Count(const COL_tdst_PassContext* ctx) {
  const i32 n = ctx->l_NbReports;
  return n < 0 ? 0 : (n > static_cast<i32>(COL_C_MaxReports) ? static_cast<i32>(COL_C_MaxReports) : n);
}

// The reasons passed below (0x0010, 0x0040, 0x0080, 0x0100 and 0x0200) all lie inside
// COL_C_ZDE_RecheckReasons, 0x03F0.
void Note(COL_tdst_PassContext* ctx, OBJ_tdst_GameObject* o, u16 reason) { COL_PassNoteObject(ctx, o, reason); }

// A pair whose two objects may push each other.
bool MayMirror(OBJ_tdst_GameObject* a, OBJ_tdst_GameObject* b) {
  // With bit 0x10 in the behaviour flags of a, only b needs a dynamics part; without it both
  // objects need one.
  if (!b) return false;
  return ((AIFlags(a) & 0x10) && DynamicsOf(b)) || (DynamicsOf(a) && DynamicsOf(b));
}

// Adds the absolute x and y parts instead of taking a square root, so a momentum of (3, -4) counts
// as 7. An object without dynamics counts as 0.
float HorizontalMomentum(OBJ_tdst_GameObject* o) {
  DYN_tdst_Dynamics* d = DynamicsOf(o);
  return d ? std::abs(d->st_Momentum.x) + std::abs(d->st_Momentum.y) : 0.0f;
}

void SwapReports(COL_tdst_Report* a, COL_tdst_Report* b) {
  const COL_tdst_Report t = *a;
  *a = *b;
  *b = t;
}

// A child's push: its global matrix moves, the local matrix follows and the
// animation moves by the change of the local translation.
void PushChild(OBJ_tdst_GameObject* a, const V& push) {
  // A push that is not finite is refused before it can spread into the matrices.
  if (!a->pst_Matrix || !MATH_IsFiniteVector(&push)) return;
  MATH_AddEqualVector(&a->pst_Matrix->T, &push);
  OBJ_tdst_Hierarchy* h = a->pst_Body ? a->pst_Body->pst_Hierarchy.get() : nullptr;
  // Must be read before OBJ_ComputeLocalFromGlobal rewrites the local matrix. The animation is
  // moved by the difference of the two local translations, not by the push itself, which is given
  // in the global frame.
  const V before = h ? h->st_LocalMatrix.T : V{0, 0, 0};
  OBJ_ComputeLocalFromGlobal(a);
  if (!h) return;
  V d;
  MATH_SubVector(&d, &h->st_LocalMatrix.T, &before);
  OBJ_TranslateAnimation(a, &d, 3);
}

}  // namespace

// Returns 1 only when b received a mirrored copy and r was marked superseded. On every 0 path r is
// unchanged, and COL_ReduceReports goes on treating it as an ordinary report of a.
i32 COL_AddReciprocalReport(COL_tdst_Report* r, COL_tdst_PassContext* ctx) {
  OBJ_tdst_GameObject* a = r->pst_A;
  OBJ_tdst_GameObject* b = r->pst_B;
  if (!a || !b) return 0;
  DYN_tdst_Dynamics* da = DynamicsOf(a);
  DYN_tdst_Dynamics* db = DynamicsOf(b);
  COL_tdst_ZoneSet* za = COL_GetZoneSet(a);
  // When both objects take impulses, ground reports are not mirrored, nor are reports of an object
  // whose zone set already carries 0x0100, the value the reducer notes for an object that was
  // handed a mirrored report.
  if (da && db && (da->ul_DynFlags & DYN_C_TakesImpulses) && (db->ul_DynFlags & DYN_C_TakesImpulses)) {
    if (!(r->ul_Flags & kWallOrCeiling)) return 0;
    if (za && (za->uw_CollisionFlags & 0x0100)) return 0;
  } else if (!(AIFlags(a) & 0x10)) {
    COL_tdst_ZoneSet* zb = COL_GetZoneSet(b);
    if (!zb || !za || za->uc_PushPriority < zb->uc_PushPriority) return 0;
    // Negating the less-than also refuses equal values: two objects at rest, 0 against 0, get no
    // mirrored report. Bit 0x10 in the behaviour flags of a bypasses both this test and the push
    // priority test.
    if (!(HorizontalMomentum(a) < HorizontalMomentum(b))) return 0;
  }
  // The array may be full: then nothing is written and r stays as it is.
  if (ctx->l_NbReports >= static_cast<i32>(COL_C_MaxReports)) return 0;
  COL_tdst_Report m{};
  m.pst_A = b;
  m.pst_B = a;
  m.st_Point = r->st_Point;
  // A push of (0.2, 0, 0) on a becomes (-0.2, 0, 0) on b.
  MATH_NegVector(&m.st_Push, &r->st_Push);
  MATH_NegVector(&m.st_Normal, &r->st_Normal);
  // Copied before r is marked superseded below; in the other order the new report would start out
  // superseded too.
  m.ul_Flags = r->ul_Flags;
  m.l_Triangle = r->l_Triangle;
  m.l_Element = r->l_Element;
  m.f_Fraction = r->f_Fraction;
  COL_tdst_CobSet* cobs = COL_GetCobSet(a);
  COL_tdst_Cob* cob = cobs && cobs->uc_NbCobs && cobs->dpst_Cobs ? cobs->dpst_Cobs[0].get() : nullptr;
  // For b the touched object is a, so the surface comes from the first collision object of a. Only
  // a primitive can be asked without an element; for a mesh the surface stays null.
  if (cob && cob->uc_Type != COL_C_CobMesh && cob->pst_Surfaces) m.pst_Surface = COL_CobGetSurface(cob, nullptr);
  COL_tdst_Report* added = COL_AppendReport(ctx, &m);
  if (!added) return 0;
  r->ul_Flags |= COL_C_ReportSuperseded;
  const i32 addedIndex = static_cast<i32>(added - Reports(ctx));
  COL_tdst_Report* reports = Reports(ctx);
  // An earlier report of b against a competes with the new one, and the shorter push is
  // superseded. With squared lengths 0.01 for r and 0.09 for q, the new report loses; on a tie the
  // older one does. The search ends at the first match.
  for (i32 i = RangeStart(ctx); i < addedIndex; ++i) {
    COL_tdst_Report& q = reports[i];
    if ((q.ul_Flags & 0x800F3000) || q.pst_A.get() != b || q.pst_B.get() != a) continue;
    if (SqrLength(r->st_Push) < SqrLength(q.st_Push))
      added->ul_Flags |= COL_C_ReportSuperseded;
    else
      q.ul_Flags |= COL_C_ReportSuperseded;
    break;
  }
  return 1;
}

// The ground pass has to come first, because it supersedes wall and ceiling reports of the same
// object before the second pass chooses among them. The survivors are what COL_ResolveReports
// applies.
void COL_ReduceReports(COL_tdst_PassContext* ctx) {
  if (!ctx->pst_World || !ctx->pst_World->dst_Reports) return;
  COL_tdst_Report* reports = Reports(ctx);
  const i32 first = RangeStart(ctx);
  OBJ_tdst_GameObject* viewObject = FirstViewObject(ctx->pst_World);

  // Ground reports: one per object, the highest push.
  for (i32 i = first; i < Count(ctx); ++i) {
    COL_tdst_Report& s = reports[i];
    if (s.ul_Flags & 0x801F3080) continue;
    OBJ_tdst_GameObject* a = s.pst_A;
    OBJ_tdst_GameObject* b = s.pst_B;
    if (!a) continue;
    // After a successful mirror the contact is carried by the copy at the end of the array, so s
    // needs no further work and b is the object to note.
    if (MayMirror(a, b) && COL_AddReciprocalReport(&s, ctx)) {
      Note(ctx, b, 0x0100);
      continue;
    }
    COL_tdst_ZoneSet* set = COL_GetZoneSet(a);
    if (a == viewObject && set) set->uw_CollisionFlags |= COL_C_ZDE_KeptContact;
    bool dropped = false;
    for (i32 j = first; j < Count(ctx); ++j) {
      COL_tdst_Report& q = reports[j];
      // An object with a ground report gives up its wall and ceiling reports for this range,
      // except those with a bit of 0xF0000 set. The reason 0x0010 is noted once, however many were
      // dropped.
      if (j == i || q.pst_A.get() != a || !(q.ul_Flags & kWallOrCeiling) || (q.ul_Flags & 0xF0000)) continue;
      q.ul_Flags |= COL_C_ReportSuperseded;
      dropped = true;
    }
    if (dropped) Note(ctx, a, 0x0010);
    for (i32 j = i + 1; j < Count(ctx); ++j) {
      COL_tdst_Report& q = reports[j];
      if (q.pst_A.get() != a || (q.ul_Flags & 0x103080)) continue;
      // With upward pushes 0.1, 0.3 and 0.2, s ends with 0.3 and the other two are superseded. The
      // flags of q are copied before q is marked, so s does not inherit the mark.
      if (q.st_Push.z > s.st_Push.z) {
        s.st_Push = q.st_Push;
        s.st_Normal = q.st_Normal;
        s.pst_B = q.pst_B;
        s.ul_Flags = q.ul_Flags;
      }
      q.ul_Flags |= COL_C_ReportSuperseded;
    }
    if (set && (set->uw_CollisionFlags & COL_C_ZDE_KeptContact))
      Note(ctx, a, 0x0200);
    else if (!(s.ul_Flags & COL_C_ReportOverlap))
      Note(ctx, a, 0x0080);
  }

  // Wall and ceiling reports: one per object.
  enum Mode { kSwept, kMarkedMode, kStatic };
  // A static contact gives way to the first swept or marked report that follows, whatever its
  // length. Once the mode is swept or marked it stays so, and only a longer push of the same sort
  // takes over. Among static contacts alone the shortest push wins.
  for (i32 i = first; i < Count(ctx); ++i) {
    COL_tdst_Report& p = reports[i];
    if (p.ul_Flags & 0x800F3040) continue;
    OBJ_tdst_GameObject* a = p.pst_A;
    if (!a) continue;
    if (COL_tdst_ZoneSet* set = COL_GetZoneSet(a)) set->uw_CollisionFlags |= COL_C_ZDE_KeptContact;
    OBJ_tdst_GameObject* b = p.pst_B;
    if (MayMirror(a, b) && COL_AddReciprocalReport(&p, ctx)) {
      Note(ctx, b, 0x0100);
      continue;
    }
    if (p.ul_Flags & kNotMoved) continue;
    COL_tdst_Report* k = &p;
    Mode mode = !(k->ul_Flags & COL_C_ReportOverlap) ? kSwept : (k->ul_Flags & kMarked) ? kMarkedMode : kStatic;
    float e = SqrLength(k->st_Push);
    // f follows the shortest static push while e serves the longest-push comparison. A change of
    // mode sets e from the report that caused it, so the static lengths no longer matter.
    float f = e;
    for (i32 j = i + 1; j < Count(ctx); ++j) {
      COL_tdst_Report* q = &reports[j];
      if (q->pst_A.get() != a || (q->ul_Flags & 0x800F3040)) continue;
      const float o = SqrLength(q->st_Push);
      bool exchange = false;
      if (mode == kSwept) {
        exchange = !(q->ul_Flags & COL_C_ReportOverlap) && o > e;
      } else if (mode == kMarkedMode) {
        exchange = (q->ul_Flags & kMarked) && o > e;
      } else if (!(q->ul_Flags & COL_C_ReportOverlap)) {
        mode = kSwept;
        exchange = true;
      } else if (q->ul_Flags & kMarked) {
        mode = kMarkedMode;
        exchange = true;
      } else if (o < f) {
        f = o;
        // k keeps pointing at the same slot while the records change places, so after the swap q
        // holds the loser and is the one to mark.
        SwapReports(k, q);
        q->ul_Flags |= COL_C_ReportSuperseded;
        continue;
      }
      if (exchange) {
        e = o;
        SwapReports(k, q);
      }
      q->ul_Flags |= COL_C_ReportSuperseded;
    }
    Note(ctx, a, 0x0040);
  }
}

void COL_ResolveReports(COL_tdst_PassContext* ctx) {
  WOR_tdst_World* world = ctx->pst_World;
  if (!world || !world->dst_Reports) return;
  COL_tdst_Report* reports = world->dst_Reports;
  // Without new reports in this iteration nothing is reduced or pushed, but the final corrections
  // below can still run.
  if (ctx->l_NbReports != ctx->l_FirstReportOfIteration) {
    COL_ReduceReports(ctx);
    const i32 first = RangeStart(ctx);
    bool children = false;
    for (i32 i = first; i < Count(ctx); ++i) {
      COL_tdst_Report& r = reports[i];
      OBJ_tdst_GameObject* a = r.pst_A;
      if (!a || (r.ul_Flags & 0x800F3000)) continue;
      // Children wait for the second loop, so that their local matrices are recomputed after the
      // objects moved here have taken their pushes.
      if (IsChild(a)) {
        children = true;
        continue;
      }
      if (DYN_tdst_Dynamics* d = DynamicsOf(a)) {
        if (r.ul_Flags & COL_C_ReportGround) d->ul_DynFlags |= DYN_C_OnGround;
        if (r.ul_Flags & kWallOrCeiling) d->ul_DynFlags |= DYN_C_TouchedWall;
      }
      COL_TranslateObject(a, &r.st_Push);
    }
    for (i32 i = first; children && i < Count(ctx); ++i) {
      COL_tdst_Report& r = reports[i];
      OBJ_tdst_GameObject* a = r.pst_A;
      if (!a || (r.ul_Flags & 0x800F3000) || !IsChild(a)) continue;
      DYN_tdst_Dynamics* d = DynamicsOf(a);
      if (d) {
        // When both sides have dynamics, both are marked as having touched a wall, whatever the
        // kind of the report.
        if (DYN_tdst_Dynamics* db = DynamicsOf(r.pst_B)) {
          d->ul_DynFlags |= DYN_C_TouchedWall;
          db->ul_DynFlags |= DYN_C_TouchedWall;
        }
        if (r.ul_Flags & kWallOrCeiling) d->ul_DynFlags |= DYN_C_TouchedWall;
      }
      PushChild(a, r.st_Push);
    }
  }
  // While objects remain to be rechecked the corrections wait, unless this is the last iteration,
  // so they are applied to settled positions.
  if (ctx->uc_NbRecheck && !COL_gb_LastIteration) return;

  // Final corrections: a nudge towards touched walls, and resting objects
  // held at their reference position.
  OBJ_tdst_GameObject* viewObject = FirstViewObject(world);
  // Starts at 0 and not at the range start, so reports kept from earlier iterations are corrected
  // too.
  for (i32 i = 0; i < Count(ctx); ++i) {
    COL_tdst_Report& r = reports[i];
    OBJ_tdst_GameObject* a = r.pst_A;
    if (!a || a == viewObject || (r.ul_Flags & 0x80043850)) continue;
    COL_tdst_ZoneSet* set = COL_GetZoneSet(a);
    if (!set || !set->ul_Loaded || (set->uw_CollisionFlags & COL_C_ZDE_Resting)) continue;
    const bool movedBack = set->uw_CollisionFlags & COL_C_ZDE_MovedBack;
    // An object that was not moved back needs a report without kMarked; one that was moved back
    // needs a report with bit 0x10000.
    if (!((!movedBack && !(r.ul_Flags & kMarked)) || (movedBack && (r.ul_Flags & 0x10000)))) continue;
    // A wall normal of (1, 0, 0) gives a step of (-0.005, 0, 0). The z part is fixed at 0, so the
    // height does not change.
    const V d{-0.005f * r.st_Normal.x, -0.005f * r.st_Normal.y, 0.0f};
    OBJ_tdst_Hierarchy* h = a->pst_Body ? a->pst_Body->pst_Hierarchy.get() : nullptr;
    if (IsChild(a) && h)
      MATH_AddEqualVector(&h->st_LocalMatrix.T, &d);
    else if (a->pst_Matrix)
      MATH_AddEqualVector(&a->pst_Matrix->T, &d);
    OBJ_TranslateAnimation(a, &d, 3);
  }
  // Runs after the nudge loop, which relies on the resting bit still being set to leave these
  // objects alone.
  for (i32 i = 0; i < Count(ctx); ++i) {
    COL_tdst_Report& r = reports[i];
    OBJ_tdst_GameObject* a = r.pst_A;
    if (!a || (r.ul_Flags & 0x80043000) || !DynamicsOf(a)) continue;
    COL_tdst_ZoneSet* set = COL_GetZoneSet(a);
    if (!set || !(set->uw_CollisionFlags & COL_C_ZDE_Resting) || !set->pst_RefMatrix || !a->pst_Matrix) continue;
    V d;
    // The difference is taken before the translation is overwritten, so the animation moves by the
    // same amount as the object.
    MATH_SubVector(&d, &set->pst_RefMatrix->T, &a->pst_Matrix->T);
    a->pst_Matrix->T = set->pst_RefMatrix->T;
    OBJ_TranslateAnimation(a, &d, 3);
    // Clearing the bit lets only the first matching report of an object restore it; its later
    // reports fail the test above.
    set->uw_CollisionFlags &= static_cast<u16>(~COL_C_ZDE_Resting);
  }
}
