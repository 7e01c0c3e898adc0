// Queries over a world's collision reports.
#include "collision/col/col_report.h"

#include <cmath>

#include "collision/col/col_pass.h"
#include "engine/obj/obj.h"
#include "engine/world/world.h"

namespace {

using V = MATH_tdst_Vector;

// Bit 31 has two readings: queries that test it take the low 16 bits as an index, while purely
// matching queries pass it to COL_ReportMatches, where it merely admits reports carrying that
// exclusive bit.
constexpr u32 kSelectByIndex = 0x80000000u;
constexpr u32 kRaySurface = 0xFFFF;

float Dot(const V& a, const V& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
bool IsNull(const V& v) { return v.x == 0.0f && v.y == 0.0f && v.z == 0.0f; }

// Gives every loop here a usable bound: a null world or array counts as empty, and the stored
// count is clamped to 0..COL_C_MaxReports. COL_CountReportNormals sizes its local buffer on that
// same limit.
i32 Count(WOR_tdst_World* world) {
  if (!world || !world->dst_Reports) return 0;
  const i32 n = world->l_NbReports;
  return n < 0 ? 0 : (n > static_cast<i32>(COL_C_MaxReports) ? static_cast<i32>(COL_C_MaxReports) : n);
}

bool Names(const COL_tdst_Report& r, const OBJ_tdst_GameObject* o) { return r.pst_A.get() == o || r.pst_B.get() == o; }

// The report a negative mask selects; null when out of range.
COL_tdst_Report* Selected(WOR_tdst_World* world, u32 mask) {
  // Masking to 16 bits keeps the index non-negative, so only the upper bound needs a test:
  // 0x80000003 selects report 3. Nobody checks that the selected report names the caller's object
  // or matches anything.
  const i32 i = static_cast<i32>(mask & 0xFFFF);
  return i < Count(world) ? &world->dst_Reports[i] : nullptr;
}

// The first report naming the object that matches the mask and passes the
// extra test.
template <class Pred>
COL_tdst_Report* FirstMatching(OBJ_tdst_GameObject* o, WOR_tdst_World* world, u32 mask, Pred pred) {
  const i32 n = Count(world);
  for (i32 i = 0; i < n; ++i) {
    COL_tdst_Report& r = world->dst_Reports[i];
    if (Names(r, o) && COL_ReportMatches(r.ul_Flags, mask) && pred(r)) return &r;
  }
  return nullptr;
}

COL_tdst_Report* SelectOrFirst(OBJ_tdst_GameObject* o, WOR_tdst_World* world, u32 mask,
                               bool (*pred)(const COL_tdst_Report&)) {
  if (mask & kSelectByIndex) return Selected(world, mask);
  return FirstMatching(o, world, mask, pred);
}

bool Any(const COL_tdst_Report&) { return true; }

// The surface of the selected or first matching report with a surface; the
// last ray hit's for 0xFFFF.
COL_tdst_Surface* ReportSurface(OBJ_tdst_GameObject* o, WOR_tdst_World* world, u32 mask) {
  if (!world) return nullptr;
  // Compared with the whole mask before bit 31 is looked at, so 0xFFFF means the ray hit while
  // 0x8000FFFF is still an index.
  if (mask == kRaySurface) return world->st_RayResult.pst_Surface;
  // The predicate passes over matching reports without a surface, but an index bypasses it, so the
  // selected report may still yield null.
  COL_tdst_Report* r =
      SelectOrFirst(o, world, mask, [](const COL_tdst_Report& x) { return x.pst_Surface.get() != nullptr; });
  return r ? r->pst_Surface.get() : nullptr;
}

// Normals are stored from pst_A's side, so the copy is negated when the object is only the second
// one; the report itself stays unchanged.
V NormalFor(const COL_tdst_Report& r, const OBJ_tdst_GameObject* o) {
  V n = r.st_Normal;
  if (r.pst_B.get() == o && r.pst_A.get() != o) MATH_NegVector(&n, &n);
  return n;
}

OBJ_tdst_GameObject* OtherOf(const COL_tdst_Report& r, const OBJ_tdst_GameObject* o) {
  // An object that is on neither side, possible with a report chosen by index, gets pst_B.
  return r.pst_B.get() == o ? r.pst_A.get() : r.pst_B.get();
}

// Two normals count as the same only when all three axes agree within 0.001: a 0.0005 difference
// on x is a duplicate, 0.002 on x alone is a new normal.
bool Distinct(const V* taken, i32 count, const V& n) {
  for (i32 i = 0; i < count; ++i)
    if (std::fabs(taken[i].x - n.x) <= 0.001f && std::fabs(taken[i].y - n.y) <= 0.001f &&
        std::fabs(taken[i].z - n.z) <= 0.001f)
      return false;
  return true;
}

// Finds the wall whose normal opposes the direction most, that is, has the lowest dot product.
// Only reports with the object as pst_A are considered, so the normals need no flipping.
OBJ_tdst_GameObject* WallAgainst(OBJ_tdst_GameObject* o, WOR_tdst_World* world, const V* direction, float tolerance,
                                 i32* index, u32 exclude) {
  // Index 0 is also a real report, so callers must test the returned object, not the index, to
  // know whether a wall was found.
  if (index) *index = 0;
  // Zero tolerance accepts any normal with a negative dot product; otherwise the threshold moves,
  // so 0.5 demands a dot product below -0.499.
  const float limit = tolerance == 0.0f ? 0.0f : 0.001f - tolerance;
  OBJ_tdst_GameObject* best = nullptr;
  float bestDot = 0.0f;
  const i32 n = Count(world);
  for (i32 i = 0; i < n; ++i) {
    const COL_tdst_Report& r = world->dst_Reports[i];
    if (r.pst_A.get() != o || !(r.ul_Flags & COL_C_ReportWall) || (r.ul_Flags & exclude) || !r.pst_B) continue;
    const float d = Dot(r.st_Normal, *direction);
    if (!(d < limit)) continue;
    // bestDot means nothing until a first wall is held, hence the test of best. The strict
    // comparison keeps the earlier report on a tie.
    if (best && !(d < bestDot)) continue;
    best = r.pst_B;
    bestDot = d;
    if (index) *index = i;
  }
  return best;
}

}  // namespace

i32 COL_ReportMatches(u32 flags, u32 mask) {
  // An exclusive bit in the flags vetoes the match unless the mask has it too; a report with 0x800
  // never matches mask 0x1, but can match 0x801.
  if (flags & COL_C_ReportExclusive & ~mask) return 0;
  // Drops the exclusive bits and 0x40000000 from the requirement: exclusive bits in the mask
  // permit, they do not demand. Mask 0x801 therefore also matches a report with 0x1 alone.
  const u32 need = mask & 0x3FF9C7FFu;
  return (flags & need) == need;
}

// Same veto, but one shared bit is enough: flags 0x1 pass mask 0x3 here and fail it in
// COL_ReportMatches. A mask with no ordinary bits accepts whatever survives the veto.
i32 COL_ReportMatchesAny(u32 flags, u32 mask) {
  if (flags & COL_C_ReportExclusive & ~mask) return 0;
  const u32 other = mask & 0x3FF9C7FFu;
  return !other || (flags & other);
}

i32 COL_HasReport(OBJ_tdst_GameObject* object, WOR_tdst_World* world, u32 mask) {
  // This bit turns the call into a question about the object's zone set; the reports and the rest
  // of the mask are ignored. The result is the raw flag bit, so test it against zero, not against
  // 1.
  if (mask & COL_C_ReportMovedBackQuery) {
    COL_tdst_ZoneSet* set = COL_GetZoneSet(object);
    return set ? set->uw_CollisionFlags & COL_C_ZDE_MovedBack : 0;
  }
  return FirstMatching(object, world, mask, Any) ? 1 : 0;
}

void COL_GetReportNormal(OBJ_tdst_GameObject* object, WOR_tdst_World* world, V* out, u32 mask) {
  *out = V{0.0f, 0.0f, 0.0f};
  if (mask & kSelectByIndex) {
    // A selected normal is returned as stored, whereas the matching path below turns it to the
    // object's side. With no report, out keeps the zero vector.
    if (COL_tdst_Report* r = Selected(world, mask)) *out = r->st_Normal;
    return;
  }
  if (COL_tdst_Report* r = FirstMatching(object, world, mask, Any)) *out = NormalFor(*r, object);
}

// The pointer leads into the world's report array, so it stops denoting the same report once
// COL_RemoveObjectReports reorders it. A zero point counts as missing when matching, but not when
// selected by index.
V* COL_GetReportPointPtr(OBJ_tdst_GameObject* object, WOR_tdst_World* world, u32 mask) {
  COL_tdst_Report* r = SelectOrFirst(object, world, mask, [](const COL_tdst_Report& x) { return !IsNull(x.st_Point); });
  return r ? &r->st_Point : nullptr;
}

OBJ_tdst_GameObject* COL_GetReportOther(OBJ_tdst_GameObject* object, WOR_tdst_World* world, u32 mask) {
  if (mask & kSelectByIndex) {
    COL_tdst_Report* r = Selected(world, mask);
    return r ? OtherOf(*r, object) : nullptr;
  }
  // Reports whose other side is null are passed over, so a later match can still supply an object.
  COL_tdst_Report* r =
      FirstMatching(object, world, mask, [object](const COL_tdst_Report& x) { return OtherOf(x, object) != nullptr; });
  return r ? OtherOf(*r, object) : nullptr;
}

u32 COL_GetReportSurfaceFlags(OBJ_tdst_GameObject* object, WOR_tdst_World* world, u32 mask) {
  COL_tdst_Surface* s = ReportSurface(object, world, mask);
  return s ? s->ul_Flags : 0;
}

float COL_GetReportSurfaceValue1(OBJ_tdst_GameObject* object, WOR_tdst_World* world, u32 mask) {
  COL_tdst_Surface* s = ReportSurface(object, world, mask);
  return s ? MATH_BitsFloat(s->ul_Value1) : 0.0f;
}

float COL_GetReportSurfaceValue2(OBJ_tdst_GameObject* object, WOR_tdst_World* world, u32 mask) {
  COL_tdst_Surface* s = ReportSurface(object, world, mask);
  return s ? MATH_BitsFloat(s->ul_Value2) : 0.0f;
}

u8 COL_GetContactSoundMaterial(OBJ_tdst_GameObject* object, WOR_tdst_World* world, u32 mask) {
  COL_tdst_Surface* s = ReportSurface(object, world, mask);
  return s ? s->uc_SoundMaterial : 0;
}

u8 COL_GetReportSurfaceType(OBJ_tdst_GameObject* object, WOR_tdst_World* world, u32 mask) {
  COL_tdst_Surface* s = ReportSurface(object, world, mask);
  return s ? s->uc_Type : 0;
}

i32 COL_GetReportSurfaceId(OBJ_tdst_GameObject* object, WOR_tdst_World* world, u32 mask) {
  COL_tdst_Surface* s = ReportSurface(object, world, mask);
  // Zero can be a real id, so absence is -1 here, unlike the other surface getters.
  return s ? s->uw_Id : -1;
}

i32 COL_FindReportNormal(OBJ_tdst_GameObject* object, WOR_tdst_World* world, u32 mask, const V* direction,
                         float tolerance, V* out) {
  if (mask & kSelectByIndex) {
    COL_tdst_Report* r = Selected(world, mask);
    if (!r) return 0;
    *out = r->st_Normal;
    return 1;
  }
  COL_tdst_Report* r = FirstMatching(object, world, mask, [&](const COL_tdst_Report& x) {
    // The absolute value accepts normals along or against the direction, so it does not matter
    // which side the object is on. On failure out is left untouched.
    return std::fabs(Dot(x.st_Normal, *direction)) > tolerance;
  });
  if (!r) return 0;
  *out = NormalFor(*r, object);
  return 1;
}

i32 COL_FindReportBySurfaceFlags(OBJ_tdst_GameObject* object, WOR_tdst_World* world, u32 mask, u32 bits) {
  COL_tdst_Report* r = FirstMatching(object, world, mask, [bits](const COL_tdst_Report& x) {
    return x.pst_Surface && (x.pst_Surface->ul_Flags & bits);
  });
  // The result can be passed as the mask of the index-selecting queries: report 3 comes back as
  // 0x80000003. As every found index is negative too, compare with -1 rather than testing the
  // sign.
  return r ? static_cast<i32>(kSelectByIndex | static_cast<u32>(r - world->dst_Reports)) : -1;
}

i32 COL_FindReportBySurfaceId(OBJ_tdst_GameObject* object, WOR_tdst_World* world, u32 mask, u32 id) {
  COL_tdst_Report* r = FirstMatching(object, world, mask, [id](const COL_tdst_Report& x) {
    return x.pst_Surface && x.pst_Surface->uw_Id == id;
  });
  return r ? static_cast<i32>(kSelectByIndex | static_cast<u32>(r - world->dst_Reports)) : -1;
}

V COL_FindReportPointBySurface(OBJ_tdst_GameObject* object, WOR_tdst_World* world, u32 bits, i32* index) {
  const i32 n = Count(world);
  for (i32 i = 0; i < n; ++i) {
    const COL_tdst_Report& r = world->dst_Reports[i];
    // Takes no mask: reports with any of the bits 0xF0000 are refused outright. The index written
    // is plain, without bit 31, and -1 tells a missing report from a point at the origin.
    if (!Names(r, object) || (r.ul_Flags & 0xF0000) || !r.pst_Surface || !(r.pst_Surface->ul_Flags & bits)) continue;
    if (index) *index = i;
    return r.st_Point;
  }
  if (index) *index = -1;
  return V{0.0f, 0.0f, 0.0f};
}

OBJ_tdst_GameObject* COL_FindWallReportAgainst(OBJ_tdst_GameObject* object, WOR_tdst_World* world, const V* direction,
                                               float tolerance, i32* index) {
  return WallAgainst(object, world, direction, tolerance, index, 0x80053800u);
}

OBJ_tdst_GameObject* COL_FindWallReportAgainstEx(OBJ_tdst_GameObject* object, WOR_tdst_World* world,
                                                 const V* direction, float tolerance, i32* index) {
  // Compared with the plain variant, this list lets 0x800 and 0x1000 through but refuses 0x20000.
  return WallAgainst(object, world, direction, tolerance, index, 0x80072000u);
}

OBJ_tdst_GameObject* COL_FindContactObject(OBJ_tdst_GameObject* object, WOR_tdst_World* world, u32 allOf,
                                           u32 fallback) {
  OBJ_tdst_GameObject* candidate = nullptr;
  const i32 n = Count(world);
  for (i32 i = 0; i < n; ++i) {
    const COL_tdst_Report& r = world->dst_Reports[i];
    if (r.ul_Flags & 0x80040000u) continue;
    // Reports with 0x1000 or 0x2000 take part only if the caller asks for 0x2000.
    if ((r.ul_Flags & 0x3000) && !(allOf & 0x2000)) continue;
    if (!Names(r, object)) continue;
    OBJ_tdst_GameObject* other = OtherOf(r, object);
    if ((r.ul_Flags & allOf) == allOf && other) return other;
    // A full match returns at once, while fallback matches overwrite each other, so the last one
    // in array order wins. A fallback of 0 accepts each report that gets this far.
    if ((r.ul_Flags & fallback) == fallback) candidate = other;
  }
  return candidate;
}

i32 COL_GetReportsMeanNormal(OBJ_tdst_GameObject* object, WOR_tdst_World* world, u32 mask, V* out) {
  V sum{0.0f, 0.0f, 0.0f};
  bool any = false;
  const i32 n = Count(world);
  for (i32 i = 0; i < n; ++i) {
    const COL_tdst_Report& r = world->dst_Reports[i];
    if (!Names(r, object) || !COL_ReportMatches(r.ul_Flags, mask)) continue;
    MATH_AddEqualVector(&sum, &r.st_Normal);
    any = true;
  }
  if (IsNull(sum)) {
    // Reached when nothing matched or the normals cancelled, as (1,0,0) and (-1,0,0) do. Clearing
    // the exclusive bits also clears bit 31, so the call matches instead of selecting an index.
    COL_GetReportNormal(object, world, out, mask & ~COL_C_ReportExclusive);
  } else {
    MATH_NormalizeNonNullVector(&sum);
    *out = sum;
  }
  return any;
}

i32 COL_GetReportsMeanPoint(OBJ_tdst_GameObject* object, WOR_tdst_World* world, u32 mask, V* out) {
  V sum{0.0f, 0.0f, 0.0f};
  i32 count = 0;
  const i32 n = Count(world);
  for (i32 i = 0; i < n; ++i) {
    const COL_tdst_Report& r = world->dst_Reports[i];
    if (!Names(r, object) || !COL_ReportMatches(r.ul_Flags, mask)) continue;
    MATH_AddEqualVector(&sum, &r.st_Point);
    ++count;
  }
  // Avoids dividing by zero and leaves out unwritten.
  if (!count) return 0;
  MATH_ScaleVector(out, &sum, 1.0f / static_cast<float>(count));
  return 1;
}

i32 COL_GetReportNormals(OBJ_tdst_GameObject* object, WOR_tdst_World* world, V* out, u32 mask, i32 capacity) {
  i32 count = 0;
  const i32 n = Count(world);
  for (i32 i = 0; i < n && count < capacity; ++i) {
    const COL_tdst_Report& r = world->dst_Reports[i];
    if (!Names(r, object) || !COL_ReportMatches(r.ul_Flags, mask)) continue;
    // The normals already written to out serve as the list to compare with, so capacity limits
    // distinct normals, not reports examined.
    if (Distinct(out, count, r.st_Normal)) out[count++] = r.st_Normal;
  }
  return count;
}

i32 COL_CountReportNormals(OBJ_tdst_GameObject* object, WOR_tdst_World* world, u32 mask) {
  V taken[COL_C_MaxReports];
  // The buffer holds as many normals as there can be reports, so the count is never cut short.
  return COL_GetReportNormals(object, world, taken, mask, static_cast<i32>(COL_C_MaxReports));
}

i32 COL_GetReportOthers(WOR_tdst_World* world, OBJ_tdst_GameObject* object, u32 mask, OBJ_tdst_GameObject** out,
                        i32 capacity) {
  i32 count = 0;
  const i32 n = Count(world);
  for (i32 i = 0; i < n && count < capacity; ++i) {
    const COL_tdst_Report& r = world->dst_Reports[i];
    if (!Names(r, object) || !COL_ReportMatchesAny(r.ul_Flags, mask)) continue;
    OBJ_tdst_GameObject* other = OtherOf(r, object);
    bool seen = false;
    // Each object is listed once however many reports it shares; a null other side is stored as an
    // entry too.
    for (i32 j = 0; j < count && !seen; ++j) seen = out[j] == other;
    if (!seen) out[count++] = other;
  }
  return count;
}

i32 COL_GetReportPointsAny(WOR_tdst_World* world, OBJ_tdst_GameObject* object, V* out, i32 capacity, u32 mask) {
  i32 count = 0;
  const i32 n = Count(world);
  for (i32 i = 0; i < n && count < capacity; ++i) {
    const COL_tdst_Report& r = world->dst_Reports[i];
    // Points are not compared, so equal ones are repeated.
    if (Names(r, object) && COL_ReportMatchesAny(r.ul_Flags, mask)) out[count++] = r.st_Point;
  }
  return count;
}

i32 COL_GetObjectsTouching(OBJ_tdst_GameObject* object, WOR_tdst_World* world, OBJ_tdst_GameObject** out,
                           const V* direction, u32 allOf, i32 capacity) {
  if (!object || !(object->ul_IdentityFlags & OBJ_C_IdentityFlag_Cobs)) return 0;
  i32 count = 0;
  const i32 n = Count(world);
  for (i32 i = 0; i < n && count < capacity; ++i) {
    const COL_tdst_Report& r = world->dst_Reports[i];
    // Only reports with the object as pst_B count, and the exclusive bits get no special
    // treatment: allOf is a plain all-bits test, and 0 accepts everything. An object with several
    // reports appears several times.
    if (r.pst_B.get() != object || (r.ul_Flags & allOf) != allOf) continue;
    if (direction && !(Dot(r.st_Normal, *direction) > 0.0f)) continue;
    out[count++] = r.pst_A;
  }
  return count;
}

void COL_RemoveObjectReports(OBJ_tdst_GameObject* object, WOR_tdst_World* world) {
  if (!object || !(object->ul_IdentityFlags & (OBJ_C_IdentityFlag_Cobs | OBJ_C_IdentityFlag_ZDM))) return;
  i32 n = Count(world);
  for (i32 i = 0; i < n;) {
    if (Names(world->dst_Reports[i], object)) {
      // The last report fills the gap and i stays put, because the moved report is still untested.
      // With four reports where 0 and 3 name the object, slot 0 receives 3, then 2, leaving 2 and
      // 1. Order is lost, so indices obtained earlier no longer hold.
      world->dst_Reports[i] = world->dst_Reports[n - 1];
      --n;
    } else {
      ++i;
    }
  }
  // Count gives 0 for a null world, so the loop is harmless then, but this store needs its own
  // check.
  if (world) world->l_NbReports = n;
}
