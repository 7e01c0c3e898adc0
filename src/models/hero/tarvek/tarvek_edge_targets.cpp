// The two track functions that keep the target of a jump or a drop up to
// date: the best facing edge in front of the hero (or a point straight
// ahead), and the target of a drop over an edge behind or under the hero.
#include "ai/interp/ai.h"
#include "ai/library/ai_col.h"
#include "ai/library/ai_math.h"
#include "ai/library/ai_obj.h"
#include "models/runtime/models.h"
#include "models/hero/tarvek/tarvek.h"
#include "models/hero/tarvek/tarvek_grab_common.h"
#include "models/hero/tarvek/tarvek_vars.h"

using namespace tarvek_grab;

namespace {

constexpr u32 kCatchable = 0x4ff40fu;
constexpr u32 kSpecial = 0x4c1400u;
constexpr u32 kOwnHangEdge = 0x1000u;

struct Refs {
  u32 target = 0, facing = 0, back = 0;
};
Refs g_refs;

// What one scan found.
struct Scan {
  V pos{}, sight{};
  float bestFacing = 100.0f, bestBack = 100.0f;
  V facingPoint{0.0f, 0.0f, -100000.0f};
};

// One candidate of the scan: its crossing with the hero's side plane.
struct Candidate {
  Entry entry;
  V n{}, q{};
  bool facing = true;
  float d = 0.0f;
};

// Fills list 0 and calls keep(candidate) for every catchable segment that
// crosses the vertical plane through the hero normal to its side axis.
template <class F>
void ForEachCandidate(OBJ_tdst_GameObject* hero, const Tarvek_tdst_Vars* v, Scan* s, F&& keep) {
  s->pos = PositionOf(hero);
  s->sight = SightOf(hero);
  const V up{0.0f, 0.0f, 3.2f};
  AI_EvalFunc_COLDetectOrientedBox_C(hero, 0, &up, v->mf_EdgeScanRange, -6.4f);
  V side;
  AI_EvalFunc_OBJGetHorizontal_C(hero, &side);
  const i32 count = AI_EvalFunc_COLDetectGetCount_C(0);
  for (i32 e = 0; e < count; ++e) {
    Candidate c{Entry{0, e}};
    if (!c.entry.IsSegment() || !(c.entry.Flags() & kCatchable) || !c.entry.Finite()) continue;
    c.n = c.entry.Direction();
    if (Dot(s->sight, c.n) > 0.0f) {
      if (c.entry.Flags() & kSpecial)
        c.n = Neg(c.n);
      else
        c.facing = false;
    }
    const V e0 = c.entry.End(0), e1 = c.entry.End(1);
    AI_EvalFunc_MATHSegmentPlaneIntersection_C(&s->pos, &side, &e0, &e1, &c.q);
    MoveMarker(g_refs.target, c.q);
    if (c.q.x == 0.0f && c.q.y == 0.0f && c.q.z == 0.0f) continue;
    c.d = Length(Flat(Sub(c.q, s->pos)));
    keep(c);
  }
}

bool StandRoom(OBJ_tdst_GameObject* hero, const V& at, const V& n) {
  i32 ok = 0;
  Tarvek_CheckRoomAhead(hero, &at, &n, 1.5f, &ok);
  return ok != 0;
}
// Nothing under the point half a metre beyond the edge.
bool EmptyBeyond(OBJ_tdst_GameObject* hero, const Candidate& c) {
  const V from = Add(Add(c.q, Scale(c.n, 0.5f)), V{0.0f, 0.0f, 0.5f}), ray{0.0f, 0.0f, -1.5f};
  return AI_EvalFunc_COLRayCast_C(hero, &from, &ray, -1, 0, 0, 1) == nullptr;
}

void Resolve() {
  g_refs.target = MOD_ResolveObject(0xbb0000ddu);
  g_refs.facing = MOD_ResolveObject(0xbb0000d9u);
  g_refs.back = MOD_ResolveObject(0xbb0000dau);
}

}  // namespace

int Tarvek_ScanEdgeTarget() {
  OBJ_tdst_GameObject* hero = AI_gpst_CurrentGameObject;
  Tarvek_tdst_Vars* v = Tarvek_Vars(AI_gpst_CurrentInstance);
  if (!hero || !v) return MOD_C_Done;
  if (MOD_RoutineMustResolve()) Resolve();
  Scan s;
  ForEachCandidate(hero, v, &s, [&](const Candidate& c) {
    if (c.q.z < s.facingPoint.z - 1.0f) return;
    if (!c.facing) {
      if (c.d < s.bestBack && c.d > v->f_JumpMinDist) {
        s.bestBack = c.d;
        MoveMarker(g_refs.back, c.q);
      }
      return;
    }
    if (c.q.z - s.pos.z >= 0.5f && !(c.entry.Flags() == kOwnHangEdge && c.d > 0.5f && c.d < 5.0f)) return;
    if (c.d < s.bestFacing && StandRoom(hero, c.q, c.n)) {
      s.bestFacing = c.d;
      s.facingPoint = c.q;
      MoveMarker(g_refs.facing, c.q);
    }
  });
  if (s.bestBack <= v->f_JumpMinDist || s.bestFacing >= v->mf_EdgeScanRange)
    v->v_JumpTarget = Add(s.pos, Scale(s.sight, v->f_JumpMaxDist));
  else
    v->v_JumpTarget = s.facingPoint;
  MoveMarker(g_refs.target, v->v_JumpTarget);
  return MOD_C_Done;
}

int Tarvek_ScanEdgeTargetAtDrop() {
  OBJ_tdst_GameObject* hero = AI_gpst_CurrentGameObject;
  Tarvek_tdst_Vars* v = Tarvek_Vars(AI_gpst_CurrentInstance);
  if (!hero || !v) return MOD_C_Done;
  if (MOD_RoutineMustResolve()) Resolve();
  Scan s;
  v->v_JumpTarget = kNoPoint;
  ForEachCandidate(hero, v, &s, [&](const Candidate& c) {
    if (c.facing) {
      if (c.q.z < s.facingPoint.z - 1.0f) return;
      if (c.d < s.bestFacing && StandRoom(hero, c.q, c.n) && EmptyBeyond(hero, c)) {
        s.bestFacing = c.d;
        s.facingPoint = c.q;
        MoveMarker(g_refs.facing, c.q);
      }
      return;
    }
    if (c.d < s.bestBack && c.q.z - s.pos.z < 0.5f && EmptyBeyond(hero, c)) {
      s.bestBack = c.d;
      MoveMarker(g_refs.back, c.q);
    }
  });
  if (s.bestBack < 2.0f)
    v->v_JumpTarget =
        s.bestFacing < v->mf_EdgeScanRange ? s.facingPoint : Add(s.pos, Scale(s.sight, v->f_JumpMaxDist));
  MoveMarker(g_refs.target, v->v_JumpTarget);
  return MOD_C_Done;
}
