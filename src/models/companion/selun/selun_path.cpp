// The companion's grid paths: the search to a point, the small queries on
// the way points (jump cells, ladder crossings, rays to the next point and to
// her leader), and the three moves she tries where the path meets an
// obstacle: a gap jump, a climb down an edge and a step up onto a ledge.
#include <algorithm>
#include <cmath>

#include "ai/library/ai_act.h"
#include "ai/library/ai_ani.h"
#include "ai/library/ai_col.h"
#include "ai/library/ai_control.h"
#include "ai/library/ai_dyn.h"
#include "ai/library/ai_grid.h"
#include "ai/library/ai_math.h"
#include "ai/library/ai_obj.h"
#include "models/runtime/call_log.h"
#include "models/companion/selun/selun.h"
#include "models/companion/selun/selun_access.h"

using namespace SelunVar;
using namespace selun;

namespace {

// Path indices run backwards in this code: point 0 lies at the goal end and the highest index at
// her start, so moving forward means counting mi_WayPoint down. A value of -1 means there is no
// path to walk.
constexpr u32 kBlockerModel = 0xb6002471u, kLedgeKey = 0x33000756u, kTurnActionKey = 0x0a000511u;
constexpr i32 kSegment = 1, kEdgeFlags = 0x43e00f, kLandingFlags = 0x4ff40f;
constexpr i32 kWallReport = 128;
constexpr float kMargin = 0.4f;
const V kUp{0.0f, 0.0f, 1.0f};

u32 W(const OBJ_tdst_GameObject* o) { return plat::PtrToWord(o); }
V Add(const V& a, const V& b) { return V{a.x + b.x, a.y + b.y, a.z + b.z}; }
V Scale(const V& a, float s) { return V{a.x * s, a.y * s, a.z * s}; }
float Dot(const V& a, const V& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
// A null vector gives zero instead of being normalized, and its dot products are then 0, which
// fails the facing test in Selun_TryClimbDown.
V Unit(const V& a) {
  V out{0.0f, 0.0f, 0.0f};
  if (!AI_EvalFunc_MATHVecIsNull_C(&a)) AI_EvalFunc_MATHVecNormalize_C(&a, &out);
  return out;
}
V Horizontal(const V& a) { return V{a.x, a.y, 0.0f}; }

// Way point i of the last search.
V PathPoint(const u8* v, i32 i) {
  V p;
  // The points follow a 4-byte header, 12 bytes each, so point 2 starts at offset 28. The index
  // isn't checked here; callers keep it from 0 to SELUN_C_PathPoints - 1.
  MOD_GetVector(v, mv_Path + 4 + 12 * static_cast<u32>(i), &p);
  return p;
}
i32 CellValue(OBJ_tdst_GameObject* companion, const V& p) { return AI_EvalFunc_GRIDGetCellValue_C(companion, &p); }
V CellCentre(OBJ_tdst_GameObject* companion, const V& p) {
  // Starting from p leaves the point itself as the answer if the grid call writes nothing.
  V c = p;
  AI_EvalFunc_GRIDGetCellCenter_C(companion, &p, &c);
  return c;
}

// The ray is an offset from the origin, so its length limits the reach. Null means nothing was
// hit.
OBJ_tdst_GameObject* Ray(OBJ_tdst_GameObject* companion, const V& origin, const V& ray, i32 mode = 1) {
  return AI_EvalFunc_COLRayCast_C(companion, &origin, &ray, -1, 0, 0, mode);
}

bool RunsBlocker(OBJ_tdst_GameObject* o) {
  AI_tdst_Model* m = MOD_ResolveModel(kBlockerModel);
  return o && m && AI_EvalFunc_AIHasModel_C(o, m);
}

// The point of segment e nearest to p, kept the margin away from its ends.
V SegmentPoint(i32 e, const V& p) {
  // The segment number refers to detection list 0, so this must be called before another detection
  // refills that list.
  V a{0, 0, 0}, b{0, 0, 0}, out{0, 0, 0};
  AI_EvalFunc_COLDetectGetSegmentEnd_C(0, e, 0, &a);
  AI_EvalFunc_COLDetectGetSegmentEnd_C(0, e, 1, &b);
  AI_EvalFunc_MATHSegmentClosestPointMargin_C(&p, &a, &b, kMargin, &out);
  return out;
}

}  // namespace

void Selun_ComputePathTo(OBJ_tdst_GameObject* companion, float* out, const MATH_tdst_Vector* position) {
  // The position is read here, before any check, so it must not be null.
  MOD_LogCall("Selun_ComputePathTo %u %.9g %.9g %.9g", W(companion), position->x, position->y, position->z);
  MOD_ProcFrame frame(companion);
  *out = 0.0f;
  u8* v = Vars(frame);
  if (!v) return;
  AI_EvalFunc_GRIDSetPathParam_C(0);
  AI_EvalFunc_GRIDSetPathParamOnce_C(0);
  // Both ends are snapped to cell centres before the search, so the path starts and ends on the
  // grid even when she or the target stands off centre.
  const V start = CellCentre(companion, PositionOf(companion));
  const V goal = CellCentre(companion, *position);
  MOD_SetVector(v, mv_PathStart, &start);
  // The goal serves as next way point until a path of two or more points replaces it.
  MOD_SetVector(v, mv_NextWayPoint, &goal);
  i32 count = AI_EvalFunc_GRIDShortWay_C(companion, v + mv_Path, &start, &goal, 0, 2, 99.0f, 99, 99);
  // The path holds 99 way points; a longer answer is cut.
  count = std::clamp(count, 0, SELUN_C_PathPoints);
  SetInt(v, mi_PathCount, count);
  const V first = PathPoint(v, 0);
  const float dx = goal.x - first.x, dy = goal.y - first.y;
  const bool follow = (static_cast<u32>(Int(v, mi_Flags)) & SELUN_C_FlagFollow) != 0;
  // While following, she may stop 2.5 away if the path ends within a squared distance of 2 from
  // the goal. An offset of (1, 0.5) gives 1.25 and so 2.5; an offset of (1, 1) gives exactly 2 and
  // so 0.5.
  SetFloat(v, mf_ArriveDistance, follow && dx * dx + dy * dy < 2.0f ? 2.5f : 0.5f);
  if (count == 0) {
    SetInt(v, mi_WayPoint, -1);
    SetInt(v, mi_NoPath, 1);
    return;
  }
  SetInt(v, mi_NoPath, 0);
  if (count >= 2) {
    // The ladder query looks at the current way point and the one after it, so the index is first
    // put on the start point and only then moved on. With 5 points it tests 4 and 3, then she
    // heads for 3.
    SetInt(v, mi_WayPoint, count - 1);
    i32 crosses = 0;
    Selun_PathCrossesLadder(companion, &crosses);
    if (crosses) SetInt(v, mi_LadderRequest, 1);
    const i32 next = std::max(count - 2, 0);
    SetInt(v, mi_WayPoint, next);
    const V p = PathPoint(v, next);
    MOD_SetVector(v, mv_NextWayPoint, &p);
  }
}

// Walks from the point after index towards the goal and gives the first whose cell value is not
// 16. If 4 and 3 are jump cells and 2 is not, index 5 gives 2. If there is none the answer is 0,
// the goal end.
void Selun_FindPathJumpEnd(OBJ_tdst_GameObject* companion, i32* out, i32 index) {
  MOD_ProcFrame frame(companion);
  *out = 0;
  const u8* v = Vars(frame);
  if (!v) return;
  const i32 count = std::clamp(Int(v, mi_PathCount), 0, SELUN_C_PathPoints);
  for (i32 n = std::min(index, count) - 1; n >= 0; --n)
    if (CellValue(companion, PathPoint(v, n)) != 16) {
      *out = n;
      return;
    }
}

void Selun_PathNearJumpCell(OBJ_tdst_GameObject* companion, i32* out) {
  MOD_ProcFrame frame(companion);
  *out = 0;
  const u8* v = Vars(frame);
  if (!v) return;
  const i32 w = Int(v, mi_WayPoint);
  // The query also needs point w - 1, so index 0 is refused along with -1. The test that follows
  // checks one bit, so unlike the exact comparison with 16 it also accepts cells that carry other
  // bits.
  if (w <= 0 || w >= SELUN_C_PathPoints) return;
  *out = ((CellValue(companion, PathPoint(v, w)) | CellValue(companion, PathPoint(v, w - 1))) & 0x10) ? 1 : 0;
}

// A crossing needs bit 2 in one cell and bit 4 in the other, in either direction: values 2 and 4
// give 1, while 2 and 2 give 0.
void Selun_PathCrossesLadder(OBJ_tdst_GameObject* companion, i32* out) {
  MOD_ProcFrame frame(companion);
  *out = 0;
  const u8* v = Vars(frame);
  if (!v) return;
  const i32 w = Int(v, mi_WayPoint);
  if (w <= 0 || w >= SELUN_C_PathPoints) return;
  const i32 a = CellValue(companion, PathPoint(v, w)), b = CellValue(companion, PathPoint(v, w - 1));
  *out = ((a & 2) && (b & 4)) || ((a & 4) && (b & 2)) ? 1 : 0;
}

void Selun_RayToWayPoint(OBJ_tdst_GameObject* companion, OBJ_tdst_GameObject** out) {
  MOD_ProcFrame frame(companion);
  *out = nullptr;
  const u8* v = Vars(frame);
  if (!v || Int(v, mi_WayPoint) == -1) return;
  V next;
  MOD_GetVector(v, mv_NextWayPoint, &next);
  // The ray runs level, 0.75 above her position, and is as long as the horizontal distance, so it
  // ends above the way point. A null result can mean a clear way or no path.
  const V here = PositionOf(companion);
  *out = Ray(companion, Add(here, V{0, 0, 0.75f}), Horizontal(Sub(next, here)));
}

void Selun_RayToLeader(OBJ_tdst_GameObject* companion, OBJ_tdst_GameObject** out) {
  MOD_ProcFrame frame(companion);
  *out = nullptr;
  const u8* v = Vars(frame);
  OBJ_tdst_GameObject* leader = v ? Obj(v, mo_Leader) : nullptr;
  // The ray doesn't use the way point, but without a path the query still gives null.
  if (!leader || Int(v, mi_WayPoint) == -1) return;
  const V here = PositionOf(companion);
  *out = Ray(companion, Add(here, V{0, 0, 0.75f}), Horizontal(Sub(PositionOf(leader), here)));
}

// Jumps when the next way point is a jump cell and an edge is close enough to take off from. The
// path start, way point copy and wanted direction are stored before these tests, so they change
// even when the answer is 0.
void Selun_TryJumpGap(OBJ_tdst_GameObject* companion, i32* out) {
  MOD_ProcFrame frame(companion);
  *out = 0;
  u8* v = Vars(frame);
  if (!v) return;
  const V here = PositionOf(companion);
  const V start = CellCentre(companion, here);
  MOD_SetVector(v, mv_PathStart, &start);
  V next;
  MOD_GetVector(v, mv_NextWayPoint, &next);
  MOD_SetVector(v, mv_WayPointCopy, &next);
  const V wanted = Unit(Horizontal(Sub(next, here)));
  MOD_SetVector(v, mv_WantedDirection, &wanted);
  const i32 w = Int(v, mi_WayPoint);
  if (w == -1 || w >= SELUN_C_PathPoints || CellValue(companion, next) != 16) return;
  // The last jump cell of the run that starts at the next way point.
  i32 last = w;
  while (last > 0 && CellValue(companion, PathPoint(v, last - 1)) == 16) --last;
  // Searching from the last jump cell gives the first point beyond the run: with w = 6 and jump
  // cells 6, 5 and 4, last is 4 and the landing is point 3.
  i32 landing = 0;
  Selun_FindPathJumpEnd(companion, &landing, last);
  const V land = PathPoint(v, landing);
  const V toLand = Horizontal(Sub(land, here));
  float jump = std::sqrt(Dot(toLand, toLand));

  const V a{-0.3f, -1.0f, -0.5f}, b{0.3f, 1.0f, 0.5f};
  AI_EvalFunc_COLDetectBox_C(companion, 0, &a, &b);
  const i32 e = AI_EvalFunc_COLDetectFindNearest_C(0, &here, kSegment, kEdgeFlags);
  if (e < 0) return;
  const V edge = SegmentPoint(e, here);
  const V off = Sub(edge, here);
  // The edge must lie within 0.75 of her, compared as squares and including height.
  if (Dot(off, off) > 0.75f * 0.75f) return;

  V turn = Horizontal(Sub(CellCentre(companion, land), here));
  // For landings more than 5 away only the larger axis is kept, so she turns along a grid axis:
  // (6, 2) has squared length 40 and becomes (6, 0).
  if (Dot(turn, turn) > 25.0f) {
    if (std::fabs(turn.x) < std::fabs(turn.y))
      turn.x = 0.0f;
    else
      turn.y = 0.0f;
  }
  if (!AI_EvalFunc_MATHVecIsNull_C(&turn)) AI_EvalFunc_OBJOrientBySight_C(companion, &turn, &kUp);
  Selun_StartFall(companion, 18, 0, 0, 17, 0, 2);
  // The jump length is held between 3 and 5 so that the blend stays between 0 and 1: a length of 4
  // gives 0.5, and 7 is cut to 5 and gives 1.
  jump = std::clamp(jump, 3.0f, 5.0f);
  SetFloat(v, mf_GapLength, jump);
  const float blend = (jump - 3.0f) / 2.0f;
  SetFloat(v, mf_GapBlend, blend);
  AI_EvalFunc_ANIBlendSetEntryFlags_C(companion, 1, 1, 0);
  AI_EvalFunc_ANIBlendSetWeight_C(companion, 1, blend);
  AI_EvalFunc_ANIRefreshPose_C(companion);
  *out = 1;
}

// Starts a climb down only after a chain of tests has passed: an edge ahead, free space over it, a
// long enough drop and ground below. Each failure returns 0 before any of her variables are
// changed.
void Selun_TryClimbDown(OBJ_tdst_GameObject* companion, i32* out) {
  MOD_ProcFrame frame(companion);
  *out = 0;
  u8* v = Vars(frame);
  if (!v || Int(v, mi_WayPoint) == -1) return;
  i32 nearJump = 0;
  Selun_PathNearJumpCell(companion, &nearJump);
  // Near a jump cell the gap jump takes precedence over climbing.
  if (nearJump) return;
  const V zero{0, 0, 0};
  AI_EvalFunc_COLDetectSphereLocal_C(companion, 0, &zero, 0.7f);
  V position;
  MOD_GetVector(v, mv_Position, &position);
  const i32 e = AI_EvalFunc_COLDetectFindNearest_C(0, &position, kSegment, kEdgeFlags);
  if (e < 0) return;
  const V here = PositionOf(companion);
  V p{0, 0, 0}, d{0, 0, 0}, sight;
  AI_EvalFunc_COLDetectGetNearestPointTo_C(0, e, &here, &p);
  AI_EvalFunc_COLDetectGetDirection_C(0, e, &d);
  AI_EvalFunc_OBJGetSight_C(companion, &sight);
  const V off = Sub(p, here);
  // The edge direction has to point away from her, so an edge that faces back towards her is
  // refused.
  if (Dot(d, off) < 0.0f) return;
  const V unit = Unit(off);
  // With a unit sight this refuses edges more than 60 degrees off her facing, and also the case
  // where she stands exactly on the nearest point, since unit is then zero.
  if (Dot(unit, sight) < 0.5f) return;
  const V head = Add(here, V{0, 0, 1.0f});
  if (Ray(companion, head, Scale(unit, 0.8f), 2)) return;
  const V beyond = Add(p, Scale(d, 0.3f));
  // This ray starts 0.5 above the point beyond the edge and ends 3.2 below it. A hit means there
  // is no open drop to hang in.
  if (Ray(companion, Add(beyond, V{0, 0, 0.5f}), V{0, 0, -3.7f}, 2)) return;
  // The hang point is taken from the edge now: the landing search below
  // fills the same detection list.
  const V hang = Sub(SegmentPoint(e, p), Scale(d, 0.5f));
  if (!Ray(companion, beyond, V{0, 0, -10.0f}, 2)) return;
  if (AI_EvalFunc_COLGetReportSurfaceFlags_C(companion, 0xFFFF) & 0x100) return;
  V hit, normal;
  AI_EvalFunc_COLGetRayHitPoint_C(companion, &hit);
  AI_EvalFunc_COLGetRayHitNormal_C(companion, &normal);
  // The height only feeds the minimum test further down, so 10 acts as high enough. It stays when
  // the ground is steeper than about 30 degrees, and it is put back when another edge lies near
  // the landing point.
  float height = 10.0f;
  if (normal.z >= 0.866025f) {
    height = p.z - hit.z;
    if (height > 2.5f) {
      const V lo = Sub(hit, V{0.5f, 0.5f, 0.5f}), hi = Add(hit, V{0.5f, 0.5f, 0.5f});
      AI_EvalFunc_COLDetectWorldBox_C(companion, 0, &lo, &hi);
      if (AI_EvalFunc_COLDetectFindNearest_C(0, &hit, kSegment, kLandingFlags) >= 0) height = 10.0f;
    }
  }
  const bool running = AI_EvalFunc_ACTGetAction_C(companion) == 5;
  // Action 5 lowers the least drop from 1.5 to 0.5.
  if (height < (running ? 0.5f : 1.5f)) return;
  Selun_fn_SetNbBhv_OrientToObjectTransitions(companion, 1);
  Selun_fn_TransitionToBhv_OrientToObject(companion, 0, &hang, &d, &kUp, 0.05f, -1, 0, nullptr, 48);
  Selun_StartOrientStep(companion, 1, 1);
  SetInt(v, mi_State, SELUN_C_StateLedge);
  SetInt(v, mi_SubState, 3006);
  AI_EvalFunc_AITrackChange_C(2, MOD_FunctionOfKey<kLedgeKey>());
  *out = 1;
}

// Picks one of three step actions by the height of the edge she is pressed against. The position
// and facing are those stored in her variables, not fresh readings from the object.
void Selun_TryStepUp(OBJ_tdst_GameObject* companion, i32* out, i32 mask) {
  MOD_ProcFrame frame(companion);
  *out = 0;
  u8* v = Vars(frame);
  if (!v || !AI_EvalFunc_COLHasReport_C(companion, kWallReport) || Int(v, mi_WayPoint) == -1) return;
  const V zero{0, 0, 0};
  AI_EvalFunc_COLDetectOrientedBox_C(companion, 0, &zero, 1.5f, 3.1f);
  V position, facing;
  MOD_GetVector(v, mv_Position, &position);
  MOD_GetVector(v, mv_Facing, &facing);
  const i32 e = AI_EvalFunc_COLDetectFindNearest_C(0, &position, kSegment, mask);
  if (e < 0 || RunsBlocker(AI_EvalFunc_COLDetectGetObject_C(0, e))) return;
  V d{0, 0, 0};
  AI_EvalFunc_COLDetectGetDirection_C(0, e, &d);
  // The absolute value accepts an edge direction pointing either way, as long as it is within
  // about 45 degrees of her facing line.
  if (std::fabs(Dot(d, facing)) < 0.707107f) return;
  // These three are written before the height is checked, so a refused step can still leave them
  // changed.
  SetFloat(v, mf_EntryBlendWeight, 0.0f);
  SetInt(v, mi_LedgeKind, 1);
  MOD_SetVector(v, mv_TurnDirection, &d);
  V p{0, 0, 0};
  AI_EvalFunc_COLDetectGetNearestPointTo_C(0, e, &position, &p);
  // The height picks the action and the weight says how far it lies within that action's range:
  // 0.6 gives action 84 with 0.6, 1.4 gives 85 with 0.5, and 2.4 gives 86 with 0.5. Near 3.1 the
  // last formula passes 1 and is capped.
  const float h = p.z - position.z;
  i32 action;
  float weight;
  if (h < 0.1f) return;
  if (h < 1.0f) {
    action = 84;
    weight = h;
  } else if (h < 1.8f) {
    action = 85;
    weight = (h - 1.0f) / 0.8f;
  } else if (h <= 3.1f) {
    action = 86;
    weight = std::min((h - 1.8f) / 1.2f, 1.0f);
  } else {
    return;
  }
  SetFloat(v, mf_EntryBlendWeight, weight);
  // Action 85 is not started here; its weight is only stored in mf_EntryBlendWeight before the
  // track function takes over.
  if (action != 85) {
    AI_EvalFunc_ACTSetAction_C(companion, action);
    AI_EvalFunc_ANIBlendReset_C(companion);
    AI_EvalFunc_ANIBlendSetWeight_C(companion, 1, weight);
    AI_EvalFunc_ANIRefreshPose_C(companion);
  }
  AI_EvalFunc_DYNSetFlags_C(companion, 0, 0x40000000);
  AI_EvalFunc_AITrackChange_C(2, MOD_FunctionOfKey<kTurnActionKey>());
  *out = 1;
}
