// Collision reports of scripts: whether the applied object touched
// something this frame, with what, where, against which normal and on which
// surface; contact points and objects collected into arrays.
#include <vector>

#include "ai/library/ai_col.h"
#include "ai/library/ai_col_frame.h"
#include "collision/col/col_pass.h"
#include "collision/col/col_report.h"
#include "collision/col/col_res.h"
#include "engine/obj/obj.h"

using namespace ailib;
using namespace ailib::col;

namespace {

constexpr u16 kNoSurfaceId = 0xFFFF;
constexpr i32 kMaxReports = static_cast<i32>(COL_C_MaxReports);

// Scripts hold masks as signed integers; the cast keeps the bits, so -1 becomes 0xFFFFFFFF.
u32 M(i32 mask) { return static_cast<u32>(mask); }

}  // namespace

i32 AI_EvalFunc_COLHasReport_C(OBJ_tdst_GameObject* object, i32 mask) {
  return COL_HasReport(object, World(), M(mask));
}

void AI_EvalFunc_COLGetReportNormal_C(OBJ_tdst_GameObject* object, i32 mask, MATH_tdst_Vector* out) {
  COL_GetReportNormal(object, World(), out, M(mask));
}

// out is set to the null vector before the search, so it is defined whatever the search does. That
// matters because the COLFindReportNormal handler copies it to the script's variable without
// looking at the result.
i32 AI_EvalFunc_COLFindReportNormal_C(OBJ_tdst_GameObject* object, i32 mask, const MATH_tdst_Vector* direction,
                                      float tolerance, MATH_tdst_Vector* out) {
  *out = kNull;
  return COL_FindReportNormal(object, World(), M(mask), direction, tolerance, out);
}

// A missing report gives the null vector, which could also be a real contact point. Where the
// difference matters, ask AI_EvalFunc_COLHasReport_C with the same mask.
void AI_EvalFunc_COLGetReportPoint_C(OBJ_tdst_GameObject* object, i32 mask, MATH_tdst_Vector* out) {
  const MATH_tdst_Vector* p = COL_GetReportPointPtr(object, World(), M(mask));
  *out = p ? *p : kNull;
}

OBJ_tdst_GameObject* AI_EvalFunc_COLGetReportOther_C(OBJ_tdst_GameObject* object, i32 mask) {
  return COL_GetReportOther(object, World(), M(mask));
}

i32 AI_EvalFunc_COLGetReportSurfaceFlags_C(OBJ_tdst_GameObject* object, i32 mask) {
  return static_cast<i32>(COL_GetReportSurfaceFlags(object, World(), M(mask)));
}

i32 AI_EvalFunc_COLGetReportSurfaceType_C(OBJ_tdst_GameObject* object, i32 mask) {
  return COL_GetReportSurfaceType(object, World(), M(mask));
}

i32 AI_EvalFunc_COLGetReportSurfaceId_C(OBJ_tdst_GameObject* object, i32 mask) {
  const i32 id = COL_GetReportSurfaceId(object, World(), M(mask));
  // Scripts get -1 for the no-surface id; passed on unchanged, 0xFFFF would reach them as 65535
  // and look like an ordinary id.
  return id == kNoSurfaceId ? -1 : id;
}

i32 AI_EvalFunc_COLFindReportBySurface_C(OBJ_tdst_GameObject* object, i32 mask, i32 bits) {
  return COL_FindReportBySurfaceFlags(object, World(), M(mask), static_cast<u32>(bits));
}

i32 AI_EvalFunc_COLFindReportBySurfaceId_C(OBJ_tdst_GameObject* object, i32 mask, i32 id) {
  return COL_FindReportBySurfaceId(object, World(), M(mask), static_cast<u32>(id));
}

// The returned number and the vector are separate results; the COLGetReportsMeanNormal handler
// pushes only the vector.
i32 AI_EvalFunc_COLGetReportsMeanNormal_C(OBJ_tdst_GameObject* object, i32 mask, MATH_tdst_Vector* out) {
  *out = kNull;
  return COL_GetReportsMeanNormal(object, World(), M(mask), out);
}

i32 AI_EvalFunc_COLListReportPoints_C(OBJ_tdst_GameObject* object, u8* array, i32 count, i32 mask) {
  // The smallest of three limits counts: count, the array's own entries and kMaxReports. A count
  // of 50 on an array of 8 leaves room for at most 8; a negative count leaves none.
  const i32 room = std::min(Room(array, count), kMaxReports);
  if (room <= 0) return 0;
  // The points go through a typed buffer because the array variable is raw bytes: a 4-byte
  // dimension word, then 12 bytes for each vector.
  std::vector<MATH_tdst_Vector> points(static_cast<size_t>(room));
  const i32 n = COL_GetReportPointsAny(World(), object, points.data(), room, M(mask));
  // Entries from n on keep their old contents, so the script must go by the returned count.
  for (i32 i = 0; i < n; ++i) SetVector(array, i, points[static_cast<size_t>(i)]);
  return n;
}

i32 AI_EvalFunc_COLListReportObjects_C(OBJ_tdst_GameObject* object, u8* array, i32 count, i32 mask) {
  const i32 room = std::min(Room(array, count), kMaxReports);
  if (room <= 0) return 0;
  // Pointers can't be written straight into the array: its entries are 4-byte words, which
  // SetObject makes from each pointer.
  std::vector<OBJ_tdst_GameObject*> others(static_cast<size_t>(room));
  const i32 n = COL_GetReportOthers(World(), object, M(mask), others.data(), room);
  for (i32 i = 0; i < n; ++i) SetObject(array, i, others[static_cast<size_t>(i)]);
  return n;
}

// Same search as the COLGetReportAgainst handlers, but index goes through as given, with no
// starting value set here.
OBJ_tdst_GameObject* AI_EvalFunc_COLGetReportAgainst_C(OBJ_tdst_GameObject* object, const MATH_tdst_Vector* direction,
                                                       float tolerance, i32* index) {
  return COL_FindWallReportAgainst(object, World(), direction, tolerance, index);
}

// ---------------------------------------------------------------------------
// Handlers

namespace {

// (object, mask) -> int.
template <i32 (*F)(OBJ_tdst_GameObject*, i32)>
AI_tdst_Node* PushIntOf(AI_tdst_Node* node) {
  // The mask is the last argument, so it has to be taken before the applied object; the named
  // local fixes that order.
  const i32 mask = AI_TakeInt();
  AI_PushInt(F(TakeApplied(), mask));
  return Next(node);
}

// (object, mask) -> vector.
template <void (*F)(OBJ_tdst_GameObject*, i32, MATH_tdst_Vector*)>
AI_tdst_Node* PushVectorOf(AI_tdst_Node* node) {
  const i32 mask = AI_TakeInt();
  MATH_tdst_Vector v;
  F(TakeApplied(), mask, &v);
  PushVector(v);
  return Next(node);
}

// The facing searches: direction, then the tolerance when asked, then the
// index variable.
template <OBJ_tdst_GameObject* (*F)(OBJ_tdst_GameObject*, WOR_tdst_World*, const MATH_tdst_Vector*, float, i32*)>
AI_tdst_Node* Against(AI_tdst_Node* node, bool withTolerance) {
  u8* index = TakeRefOf(4);
  // The tolerance is taken only when the script passes one. Taking it regardless would eat into
  // the direction and shift the arguments after it.
  const float tolerance = withTolerance ? AI_TakeFloat() : 0.0f;
  const MATH_tdst_Vector direction = TakeVector();
  // Starting value for the script's index variable, which is written whether or not an object was
  // found. A script should therefore check the object before it uses the index; 0 alone doesn't
  // tell a miss.
  i32 found = 0;
  OBJ_tdst_GameObject* o = F(TakeApplied(), World(), &direction, tolerance, &found);
  WriteInt(index, found);
  PushObject(o);
  return Next(node);
}

}  // namespace

H(COLHasReport) { return PushIntOf<AI_EvalFunc_COLHasReport_C>(node); }
H(COLGetReportNormal) { return PushVectorOf<AI_EvalFunc_COLGetReportNormal_C>(node); }
H(COLGetReportPoint) { return PushVectorOf<AI_EvalFunc_COLGetReportPoint_C>(node); }
H(COLGetReportSurfaceFlags) { return PushIntOf<AI_EvalFunc_COLGetReportSurfaceFlags_C>(node); }
H(COLGetReportSurfaceType) { return PushIntOf<AI_EvalFunc_COLGetReportSurfaceType_C>(node); }
H(COLGetReportSurfaceId) { return PushIntOf<AI_EvalFunc_COLGetReportSurfaceId_C>(node); }
H(COLFindReportNormal) {
  u8* out = TakeRefOf(12);
  const float tolerance = AI_TakeFloat();
  const MATH_tdst_Vector direction = TakeVector();
  const i32 mask = AI_TakeInt();
  MATH_tdst_Vector v;
  const i32 r = AI_EvalFunc_COLFindReportNormal_C(TakeApplied(), mask, &direction, tolerance, &v);
  if (out) std::memcpy(out, &v, 12);
  AI_PushInt(r);
  return Next(node);
}
H(COLGetReportOther) {
  const i32 mask = AI_TakeInt();
  PushObject(AI_EvalFunc_COLGetReportOther_C(TakeApplied(), mask));
  return Next(node);
}
H(COLGetReportSurfaceFloatA) {
  const i32 mask = AI_TakeInt();
  // TakeApplied can stand inside the call because it is the only take there; the mask has to come
  // off before it.
  AI_PushFloat(COL_GetReportSurfaceValue1(TakeApplied(), World(), M(mask)));
  return Next(node);
}
H(COLGetReportSurfaceFloatB) {
  const i32 mask = AI_TakeInt();
  AI_PushFloat(COL_GetReportSurfaceValue2(TakeApplied(), World(), M(mask)));
  return Next(node);
}
H(COLGetReportSoundMaterial) {
  const i32 mask = AI_TakeInt();
  AI_PushInt(COL_GetContactSoundMaterial(TakeApplied(), World(), M(mask)));
  return Next(node);
}
H(COLFindReportBySurface) {
  // bits is taken before mask because the script passes it last; the C function below receives
  // them in the script's order.
  const i32 bits = AI_TakeInt();
  const i32 mask = AI_TakeInt();
  AI_PushInt(AI_EvalFunc_COLFindReportBySurface_C(TakeApplied(), mask, bits));
  return Next(node);
}
H(COLFindReportBySurfaceId) {
  const i32 id = AI_TakeInt();
  const i32 mask = AI_TakeInt();
  AI_PushInt(AI_EvalFunc_COLFindReportBySurfaceId_C(TakeApplied(), mask, id));
  return Next(node);
}
H(COLGetReportPointBySurface) {
  u8* index = TakeRefOf(4);
  const i32 bits = AI_TakeInt();
  // The script reads -1 from its index variable if the search leaves found untouched, unlike in
  // Against, where the start is 0.
  i32 found = -1;
  const MATH_tdst_Vector p = COL_FindReportPointBySurface(TakeApplied(), World(), static_cast<u32>(bits), &found);
  WriteInt(index, found);
  PushVector(p);
  return Next(node);
}
H(COLGetReportsMeanNormal) {
  const i32 mask = AI_TakeInt();
  MATH_tdst_Vector v;
  AI_EvalFunc_COLGetReportsMeanNormal_C(TakeApplied(), mask, &v);
  PushVector(v);
  return Next(node);
}
H(COLGetReportNormals) {
  const i32 mask = AI_TakeInt();
  u8* array = TakeRef(12);
  OBJ_tdst_GameObject* o = TakeApplied();
  // There is no count argument here, so the array's full size is the limit, up to kMaxReports. An
  // array without entries skips the search and pushes 0.
  const i32 room = std::min(Dim(array), kMaxReports);
  i32 n = 0;
  if (room > 0) {
    std::vector<MATH_tdst_Vector> normals(static_cast<size_t>(room));
    n = COL_GetReportNormals(o, World(), normals.data(), M(mask), room);
    for (i32 i = 0; i < n; ++i) SetVector(array, i, normals[static_cast<size_t>(i)]);
  }
  AI_PushInt(n);
  return Next(node);
}
H(COLCountReportNormals) {
  const i32 mask = AI_TakeInt();
  // Counts without an array, so no cap is applied here and the number can exceed what
  // COLGetReportNormals stores in a small array.
  AI_PushInt(COL_CountReportNormals(TakeApplied(), World(), M(mask)));
  return Next(node);
}
H(COLListReportPoints) {
  const i32 mask = AI_TakeInt();
  const i32 count = AI_TakeInt();
  u8* array = TakeRef(12);
  AI_PushInt(AI_EvalFunc_COLListReportPoints_C(TakeApplied(), array, count, mask));
  return Next(node);
}
H(COLListReportObjects) {
  const i32 mask = AI_TakeInt();
  const i32 count = AI_TakeInt();
  u8* array = TakeRef();
  AI_PushInt(AI_EvalFunc_COLListReportObjects_C(TakeApplied(), array, count, mask));
  return Next(node);
}
H(COLGetHittingObjects) {
  const i32 mask = AI_TakeInt();
  const MATH_tdst_Vector direction = TakeVector();
  u8* array = TakeRef();
  OBJ_tdst_GameObject* o = TakeApplied();
  const i32 room = std::min(Dim(array), kMaxReports);
  i32 n = 0;
  if (room > 0) {
    std::vector<OBJ_tdst_GameObject*> hitting(static_cast<size_t>(room));
    // A direction of exactly (0,0,0) stands for none and is passed as nullptr. The comparison has
    // no tolerance, so a tiny vector still counts as a direction.
    n = COL_GetObjectsTouching(o, World(), hitting.data(), IsNull(direction) ? nullptr : &direction, M(mask), room);
    for (i32 i = 0; i < n; ++i) SetObject(array, i, hitting[static_cast<size_t>(i)]);
  }
  AI_PushInt(n);
  return Next(node);
}
H(COLGetReportAgainst) { return Against<COL_FindWallReportAgainst>(node, false); }
H(COLGetReportAgainstTol) { return Against<COL_FindWallReportAgainst>(node, true); }
// Takes the same arguments as COLGetReportAgainst and also passes a tolerance of 0; only the
// search function differs.
H(COLGetReportAgainst2) { return Against<COL_FindWallReportAgainstEx>(node, false); }
