// The companion's walk along her grid path: arrival at the goal, a fresh
// search now and then, and the step from one way point to the next with the
// edge and crossing checks on the grid cells between them.
#include <cmath>

#include "ai/library/ai_col.h"
#include "ai/library/ai_control.h"
#include "ai/library/ai_grid.h"
#include "models/companion/selun/selun.h"
#include "models/companion/selun/selun_access.h"

using namespace SelunVar;
using namespace selun;

namespace {

constexpr i32 kWallReport = 128;
constexpr i32 kCellBitA = 2, kCellBitB = 4;

V WayPoint(const u8* v, i32 i) {
  V p;
  MOD_GetVector(v, mv_Path + 4 + 12 * static_cast<u32>(i), &p);
  return p;
}
float Length(const V& a) { return std::sqrt(a.x * a.x + a.y * a.y + a.z * a.z); }
// One of the two cells has bit 2 and the other bit 4.
bool Crossing(i32 a, i32 b) { return ((a & kCellBitA) && (b & kCellBitB)) || ((a & kCellBitB) && (b & kCellBitA)); }
i32 CellUnder(OBJ_tdst_GameObject* companion, const u8* v, i32 i) {
  const V p = WayPoint(v, i);
  return AI_EvalFunc_GRIDGetCellValue_C(companion, &p);
}

void Arrived(u8* v) {
  SetInt(v, mi_Flags, static_cast<i32>(static_cast<u32>(Int(v, mi_Flags)) | SELUN_C_FlagArrived));
  SetInt(v, mi_WayPoint, -1);
  SetInt(v, mi_NoPath, 0);
}

void NewPath(OBJ_tdst_GameObject* companion, const u8* v) {
  const V to = PositionOf(Obj(v, mo_Leader));
  float ignored = 0.0f;
  Selun_ComputePathTo(companion, &ignored, &to);
}

}  // namespace

void Selun_fn_FollowPath(OBJ_tdst_GameObject* companion, i32 refresh) {
  MOD_ProcFrame frame(companion);
  u8* v = Vars(frame);
  if (!v || Int(v, mi_NoPath)) return;
  const i32 m = Int(v, mi_WayPoint);
  if (m == -1) {
    SetInt(v, mi_Flags, static_cast<i32>(static_cast<u32>(Int(v, mi_Flags)) | SELUN_C_FlagArrived));
    return;
  }
  // An index outside her path has nothing left to walk.
  if (m < 0 || m >= SELUN_C_PathPoints) {
    Arrived(v);
    return;
  }
  V here;
  MOD_GetVector(v, mv_Position, &here);
  const V q{here.x, here.y, WayPoint(v, m).z};
  if (Length(Sub(q, WayPoint(v, 0))) < Float(v, mf_ArriveDistance) || !MOD_GetObjectWord(v, mo_Leader)) {
    Arrived(v);
    return;
  }
  if ((refresh && AI_EvalFunc_AIEvery11Frames_C(companion) && AI_EvalFunc_AIEvery5Frames_C(companion)) ||
      AI_EvalFunc_COLHasReport_C(companion, kWallReport)) {
    NewPath(companion, v);
    return;
  }
  const float d = Length(Sub(q, WayPoint(v, m)));
  if (!(m > 0 ? d < 1.0f : d < 0.5f)) return;
  bool crossingAhead = false;
  if (m > 1) {
    const i32 c0 = CellUnder(companion, v, m), c1 = CellUnder(companion, v, m - 1), c2 = CellUnder(companion, v, m - 2);
    if (Crossing(c0, c1)) {
      SetInt(v, mi_LadderRequest, 1);
      i32 ignored = 0;
      Selun_fn_DetectEdge(companion, &ignored);
    } else {
      SetInt(v, mi_LadderRequest, 0);
    }
    crossingAhead = Crossing(c1, c2);
  }
  if ((static_cast<u32>(Int(v, mi_Flags)) & SELUN_C_FlagFollow) && !crossingAhead) {
    NewPath(companion, v);
    return;
  }
  const i32 next = m - 1;
  if (next < 0) {
    SetInt(v, mi_WayPoint, -1);
    SetInt(v, mi_NoPath, 0);
  } else {
    SetInt(v, mi_WayPoint, next);
    const V p = WayPoint(v, next);
    MOD_SetVector(v, mv_NextWayPoint, &p);
  }
}
