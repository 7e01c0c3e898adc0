// The soldier on the navigation grid: the mark it keeps on the cell under
// its feet, the obstacle test around it, the search for a free place near a
// point and the choice of the point where it wants to stand.
#include "ai/library/ai_control.h"
#include "ai/library/ai_grid.h"
#include "ai/library/ai_math.h"
#include "ai/library/ai_model.h"
#include "ai/library/ai_obj.h"
#include "ai/library/ai_way.h"
#include "models/managers/actor_list/actor_list.h"
#include "models/managers/actor_list/actor_list_vars.h"
#include "models/runtime/call_log.h"
#include "models/enemies/sand_man/sand_man.h"
#include "models/enemies/sand_man/sand_man_space.h"
#include "models/managers/actor_list/actor_list_queries.h"
#include "platform/p32.h"

using namespace SandManVar;
using namespace sandman;

namespace sandman {

// Places the soldier on the navigation grid and finds points where it can stand. While it occupies
// an unblocked cell, that cell holds a mark and the cell's former value is kept in the soldier, so
// the value can be put back when it leaves, unregisters or searches. Searches sample the line
// between two points first and then fall back to rings around the end point. The choice of a
// standing point draws on the layout slot, the target or the goal object, and a null vector means
// that no point was found. The small readers at the top fetch values from the actor list and yield
// zeros when there is none.
i32 ListInt(u32 at) {
  i32 v = 0;
  if (OBJ_tdst_GameObject *l = References().actorList)
    MOD_ReadOtherVar(plat::PtrToWord(l), at, &v, 4);
  return v;
}
float ListFloat(u32 at) {
  float v = 0.0f;
  if (OBJ_tdst_GameObject *l = References().actorList)
    MOD_ReadOtherVar(plat::PtrToWord(l), at, &v, 4);
  return v;
}
Vec ListVector(u32 at) {
  Vec v = kNull;
  if (OBJ_tdst_GameObject *l = References().actorList)
    MOD_ReadOtherVar(plat::PtrToWord(l), at, &v, 12);
  return v;
}
// The answer starts at 0, so a query that writes nothing counts as no free turn.
bool PathTurnFree() {
  i32 free = 0;
  ActorList_IsQuietFrame(References().actorList, &free);
  return free != 0;
}
void TakePathTurn() {
  const i32 taken = 1;
  if (OBJ_tdst_GameObject *l = References().actorList)
    MOD_WriteOtherVar(plat::PtrToWord(l), ACTORLIST_C_FrameSignal, &taken, 4);
}
void ReportObject(OBJ_tdst_GameObject *o) { AI_ModelErrorReport(nullptr, o); }

} // namespace sandman

namespace {

constexpr u32 kNetworkModelKey = 0x08002881u;
constexpr float kSampleStep = 0.9f;
constexpr char kNullBest[] =
    "AI Error: Cannot have a NullVector as The Best Target Position";

// The model is looked up again only when the stamp asks for it. It may be null, and the caller
// tests for that before use.
AI_tdst_Model *NetworkModel() {
  static MOD_tdst_ProcStamp s_stamp;
  static AI_tdst_Model *s_model = nullptr;
  if (s_stamp.MustResolve())
    s_model = MOD_ResolveModel(kNetworkModelKey);
  return s_model;
}

// Marking needs both the soldier's own flag and at least one existing grid; otherwise the mark
// procedures leave the cells alone.
bool GridOn(const Soldier &s) {
  return s.Int(b_UseGrid) != 0 && AI_EvalFunc_GRIDGetGridCount_C() > 0;
}

// A place to stand: inside the grid, not blocked, no wall, not 16.
bool FreeCell(OBJ_tdst_GameObject *o, const Vec &at) {
  if (!AI_EvalFunc_GRIDIsInGrid_C(o, &at))
    return false;
  const i32 v = CellAt(o, at);
  // All of kWallBits must be set for a cell to count as wall, hence the comparison with the whole
  // mask and not with zero.
  return !(v & kBlockedBit) && (v & kWallBits) != kWallBits && v != 16;
}

Vec Lerp(const Vec &a, const Vec &b, float t) {
  if (t < 0.0f)
    t = 0.0f;
  if (t > 1.0f)
    t = 1.0f;
  return Add(a, Scale(Sub(b, a), t));
}

// The rings around B, ring r at r steps back from B along F and up to r
// steps to each side: in the first ring that holds a free cell, the free
// cell farthest from B.
Vec RingSearch(OBJ_tdst_GameObject *o, const Vec &b, Vec f, float maxRing,
               const Vec &sight) {
  f.z = 0.0f;
  AI_EvalFunc_MATHVecNormalizeXY_C(&f);
  if (IsNull(f)) {
    // No direction from A to B: the soldier's horizontal sight, else x.
    f = Vec{sight.x, sight.y, 0.0f};
    AI_EvalFunc_MATHVecNormalizeXY_C(&f);
    if (IsNull(f))
      f = Vec{1.0f, 0.0f, 0.0f};
  }
  const Vec r = CrossUp(f);
  Vec result = kNull;
  float best = 0.0f;
  // The limit is exclusive: a maxRing of 3 tries rings 0, 1 and 2. Ring 0 is B itself, at distance
  // 0, which can't beat the starting best, so the search never returns B.
  for (i32 ring = 0; static_cast<float>(ring) < maxRing && IsNull(result);
       ++ring) {
    for (i32 l = -ring; l <= ring; ++l) {
      const Vec q = Sub(b, Add(Scale(f, static_cast<float>(ring)),
                               Scale(r, static_cast<float>(l))));
      if (!FreeCell(o, q))
        continue;
      const float d = Length(Sub(q, b));
      // The strict comparison lets the first of equally distant cells win. In ring 2 both ends lie
      // about 2.83 from B, and if both are free the one at l = -2 is kept.
      if (d > best) {
        result = q;
        best = d;
      }
    }
    if (best != 0.0f)
      break;
  }
  return result;
}

// Walks from A towards B in steps of 0.9 and returns the last sampled point if every sample is
// free, so the result falls short of B. With a distance of 3 the step is 0.3, the samples lie at
// 0, 0.3, 0.6 and 0.9, and the result is 2.7 from A. A blocked sample, or A equal to B, leads to
// the ring search.
Vec FindFreeSpot(const Soldier &s, float maxRing, const Vec &a, const Vec &b) {
  const float d = Length(Sub(a, b));
  if (d > 0.0f) {
    const float step = kSampleStep / d;
    float t = 0.0f;
    for (;;) {
      if (!FreeCell(s.o, Lerp(a, b, t)))
        break;
      const float next = t + step;
      // Over a very long distance the step can be too small to change t, and without this exit the
      // loop would never end.
      if (!(next > t))
        break; // no progress left in single precision
      t = next;
      if (t < 1.0f)
        continue;
      const float last = t - step;
      return Lerp(a, b, last < 0.0f ? 0.0f : last);
    }
  }
  return RingSearch(s.o, b, Sub(b, a), maxRing, s.Vec(v_Sight));
}

} // namespace

// Puts the mark back after SandMan_fn_ReleaseCell. It doesn't read the cell again, so
// i_SavedCellValue keeps the value from before the first mark.
void SandMan_fn_MarkCell(OBJ_tdst_GameObject *soldier) {
  MOD_LogCall("SandMan_fn_MarkCell %u", plat::PtrToWord(soldier));
  MOD_ProcFrame frame(soldier);
  const Soldier s{soldier, SoldierVars(frame)};
  if (!s.v || !s.Int(b_CellMarked) || !GridOn(s))
    return;
  const Vec at = s.Vec(v_MarkedCell);
  AI_EvalFunc_GRIDSetCellValue_C(soldier, &at, kMarkValue);
}

// Writes the saved value back but leaves b_CellMarked set, which is what allows
// SandMan_fn_MarkCell to restore the mark afterwards.
void SandMan_fn_ReleaseCell(OBJ_tdst_GameObject *soldier) {
  MOD_LogCall("SandMan_fn_ReleaseCell %u", plat::PtrToWord(soldier));
  MOD_ProcFrame frame(soldier);
  const Soldier s{soldier, SoldierVars(frame)};
  if (!s.v || !s.Int(b_CellMarked) || !GridOn(s))
    return;
  const Vec at = s.Vec(v_MarkedCell);
  AI_EvalFunc_GRIDSetCellValue_C(soldier, &at, s.Int(i_SavedCellValue));
}

void SandMan_fn_UpdateCellMark(OBJ_tdst_GameObject *soldier) {
  MOD_LogCall("SandMan_fn_UpdateCellMark %u", plat::PtrToWord(soldier));
  MOD_ProcFrame frame(soldier);
  const Soldier s{soldier, SoldierVars(frame)};
  if (!s.v || !GridOn(s))
    return;
  const Vec pos = s.Vec(v_Position);
  const Vec c = CellCentreAt(soldier, pos);
  // Cells are compared by their centres, so moving about inside one cell changes nothing.
  if (Same(c, s.Vec(v_MarkedCell)))
    return;
  if (s.Int(b_CellMarked)) {
    const Vec old = s.Vec(v_MarkedCell);
    AI_EvalFunc_GRIDSetCellValue_C(soldier, &old, s.Int(i_SavedCellValue));
  }
  // The value has to be read before the mark is written, or the mark itself would be saved as the
  // cell's former value.
  const i32 v = CellAt(soldier, pos);
  if (v & kBlockedBit) {
    // A blocked cell is left unmarked, and the cleared flag stops release and mark from writing to
    // it.
    s.SetInt(b_CellMarked, 0);
  } else {
    AI_EvalFunc_GRIDSetCellValue_C(soldier, &pos, kMarkValue);
    s.SetInt(i_SavedCellValue, v);
    s.SetInt(b_CellMarked, 1);
  }
  // The centre is stored for a blocked cell too, so the cell isn't examined again until the
  // soldier enters another one.
  s.SetVec(v_MarkedCell, c);
}

// Any non-zero value in one of the four neighbouring cells counts as an obstacle, whereas the
// soldier's own cell counts only when blocked or fully wall.
void SandMan_fn_IsNearObstacle(OBJ_tdst_GameObject *soldier, i32 *out) {
  MOD_LogCall("SandMan_fn_IsNearObstacle %u", plat::PtrToWord(soldier));
  MOD_ProcFrame frame(soldier);
  const Soldier s{soldier, SoldierVars(frame)};
  *out = 0;
  if (!s.v)
    return;
  const i32 here = s.Int(i_CellHere);
  *out = (s.Int(i_CellFront) || s.Int(i_CellLeft) || s.Int(i_CellRight) ||
          s.Int(i_CellBack) || (here & kBlockedBit) ||
          (here & kWallBits) == kWallBits)
             ? 1
             : 0;
}

// Wraps the search in a release and a renewed mark. The result is cleared before the two points
// are read, so out must not be the same vector as from or to. The unnamed argument has no effect.
void SandMan_fn_FindFreeSpot(OBJ_tdst_GameObject *soldier,
                             MATH_tdst_Vector *out, float maxRing, i32,
                             const MATH_tdst_Vector *from,
                             const MATH_tdst_Vector *to) {
  MOD_LogCall("SandMan_fn_FindFreeSpot %u %.9g %.9g %.9g %.9g %.9g %.9g %.9g",
              plat::PtrToWord(soldier), maxRing, from->x, from->y, from->z,
              to->x, to->y, to->z);
  MOD_ProcFrame frame(soldier);
  const Soldier s{soldier, SoldierVars(frame)};
  *out = kNull;
  if (!s.v)
    return;
  const Vec a = *from, b = *to;
  // With the mark lifted, the search sees the cell's real value and doesn't take the soldier
  // itself for an obstacle.
  SandMan_fn_ReleaseCell(soldier);
  const Vec result = FindFreeSpot(s, maxRing, a, b);
  SandMan_fn_MarkCell(soldier);
  *out = result;
}

void SandMan_fn_GetBestTargetPos(OBJ_tdst_GameObject *soldier,
                                 MATH_tdst_Vector *out,
                                 OBJ_tdst_GameObject *goal) {
  MOD_LogCall("SandMan_fn_GetBestTargetPos %u %u", plat::PtrToWord(soldier),
              plat::PtrToWord(goal));
  MOD_ProcFrame frame(soldier);
  const Soldier s{soldier, SoldierVars(frame)};
  *out = kNull;
  if (!s.v)
    return;
  Vec p = kNull;
  // A target takes precedence over the goal object: first its layout slot, then a point chosen by
  // whether the target is locked. These points skip the blocked-cell test that goal points go
  // through.
  if (s.Word(o_Target)) {
    const Vec slot = s.Vec(v_LayoutSlotPos);
    if (!IsNull(slot)) {
      p = slot;
    } else {
      i32 locked = 0;
      MatrixLayout_IsTargetLocked(References().actorList, &locked,
                                  s.Obj(o_Target));
      // A locked target keeps the soldier practically where it is: a target vector of length 5
      // moves the point by 0.005.
      p = locked ? Add(s.Vec(v_Position), Scale(s.Vec(v_ToTarget), 0.001f))
                 : s.Vec(v_TargetPos);
    }
  } else if (goal) {
    AI_tdst_Model *networkModel = NetworkModel();
    // The goal object's own position serves only if it has neither a network nor the network
    // model; otherwise the stored v_GoalPos is used.
    if (!AI_EvalFunc_TABGetObjectNetwork_C(goal) &&
        !(networkModel && AI_EvalFunc_AIHasModel_C(goal, networkModel))) {
      p = PositionOf(goal);
    } else {
      p = s.Vec(v_GoalPos);
      if (IsNull(p)) {
        ReportObject(soldier);
        Report(kNullBest);
      }
    }
    // A blocked point moves to the first unblocked neighbour, straight ones before diagonals: from
    // (10, 5) it tries (10, 6), (10, 4), then (11, 5). If all eight are blocked, the point stays
    // and is returned after a report.
    if (CellAt(soldier, p) & kBlockedBit) {
      static constexpr float kAround[8][2] = {
          {0, 1}, {0, -1}, {1, 0}, {-1, 0}, {1, 1}, {-1, -1}, {-1, 1}, {1, -1}};
      bool placed = false;
      for (const auto &d : kAround) {
        const Vec q{p.x + d[0], p.y + d[1], p.z};
        if (!(CellAt(soldier, q) & kBlockedBit)) {
          p = q;
          placed = true;
          break;
        }
      }
      if (!placed)
        Report("AI Error: Cannot find anyplace Where to place the actor");
    }
  }
  if (IsNull(p)) {
    ReportObject(soldier);
    Report(kNullBest);
  }
  *out = p;
}
