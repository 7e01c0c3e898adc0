// The hero's reading of walls and edges for its acrobatics: whether a wall
// in front or beside the running hero can be run on (and the orient steps
// onto it), the first graspable edge above a point, and how the next edge
// segment goes on from the current one.
#include "ai/library/ai_col.h"
#include "ai/library/ai_dyn.h"
#include "ai/library/ai_math.h"
#include "ai/library/ai_obj.h"
#include "ai/library/ai_time.h"
#include "models/runtime/models.h"
#include "models/hero/tarvek/tarvek.h"
#include "models/hero/tarvek/tarvek_grab_common.h"
#include "models/hero/tarvek/tarvek_vars.h"

using namespace tarvek_grab;

namespace {

// Tests the surroundings with rays and edge lists and turns the result into wall-run, hang or
// corner decisions. Tarvek_fn_GotoWallingEntry casts for a steep wall, chooses between running up
// and along, refuses a low edge or too little wall, then queues orient steps that end in the wall
// run. Its edge check is Tarvek_FindHangPoint, which refills detection list 0 and leaves the hang
// type of the edge it accepts in the hero's variables. Tarvek_ClassifyEdgeCorner compares two
// entries of a list and moves the corner markers to their ends.
constexpr i32 kReportWall = 128;
constexpr i32 kLastRayHit = 0xffff;
constexpr u32 kNoRunUp = 0x10000u, kNoRunAlong = 0x20000u;
// 70 degrees in radians: level ground at 0 and slopes below that angle are refused, an upright
// wall at 1.5708 passes.
constexpr float kSteep = 1.22171f;
constexpr u32 kTwoSided = 0x4c1400u;

struct Refs {
  u32 rayOwner = 0, heroObject = 0, marker = 0;
  u32 corner[4] = {0, 0, 0, 0};
  AI_tdst_Function* wallRun = nullptr;
};
const Refs& Resolve() {
  static MOD_tdst_ProcStamp stamp;
  static Refs r;
  if (stamp.MustResolve()) {
    r.rayOwner = MOD_ResolveObject(0x330057fdu);
    r.heroObject = MOD_ResolveObject(0xcc000431u);
    r.marker = MOD_ResolveObject(0xbb0000ddu);
    const u32 keys[4] = {0xbb0000d9u, 0xbb0000dau, 0xbb0000dbu, 0xbb0000dcu};
    for (i32 i = 0; i < 4; ++i) r.corner[i] = MOD_ResolveObject(keys[i]);
    r.wallRun = MOD_ResolveFunction(0xbb00001cu);
  }
  return r;
}

bool ExtendedRay(OBJ_tdst_GameObject* hero, const Refs& r, const V& from, const V& ray) {
  return AI_EvalFunc_COLRayCastEx_C(MOD_Object(r.rayOwner), &from, &ray, -1, 0, 0, 1,
                                    AI_EvalFunc_COLGetZDEFlags_C(hero), MOD_Object(r.heroObject)) != nullptr;
}

V ToWorld(OBJ_tdst_GameObject* hero, const V& local) {
  V out;
  AI_EvalFunc_MATHLocalToGlobal_C(hero, &local, &out);
  return out;
}

bool WallRunEntry(OBJ_tdst_GameObject* hero, Tarvek_tdst_Vars* v, const Refs& r) {
  if (v->f_StickRatio < 0.9f) return false;
  if (AI_EvalFunc_COLHasReport_C(hero, kReportWall) &&
      (static_cast<u32>(AI_EvalFunc_COLGetReportSurfaceFlags_C(hero, kReportWall)) & kNoRunUp))
    return false;
  const V s = SightOf(hero), p = PositionOf(hero);
  v->v_WallRunSight = s;
  const V a = Add(p, kUp), b = Add(a, Scale(s, 2.0f));
  const V back = Sub(a, b);
  // The side rays start at the tip of the forward one and lead back past the hero, to find walls
  // beside it. The chain stops at the first hit, so the flags, normal and point read below belong
  // to that ray.
  if (!ExtendedRay(hero, r, a, Scale(s, 2.0f)) &&
      !ExtendedRay(hero, r, b, Add(ToWorld(hero, V{1.2f, -1.3f, 0.0f}), back)) &&
      !ExtendedRay(hero, r, b, Add(ToWorld(hero, V{-1.2f, -1.3f, 0.0f}), back)))
    return false;
  const u32 f = static_cast<u32>(AI_EvalFunc_COLGetReportSurfaceFlags_C(hero, kLastRayHit));
  V normal, hit;
  AI_EvalFunc_COLGetRayHitNormal_C(hero, &normal);
  if (AI_EvalFunc_MATHVecAngle_C(&normal, &kUp) < kSteep) return false;
  const V n = Unit(Flat(normal));
  if (AI_EvalFunc_MATHVecAngle_C(&n, &s) < kSteep) return false;
  AI_EvalFunc_COLGetRayHitPoint_C(hero, &hit);
  v->b_Descending = 1;
  v->v_JumpStartPos = p;
  v->f_FallStartZ = p.z;
  v->v_WallRunMarkPoint = kNoPoint;
  const V l = Add(p, V{0.0f, 0.0f, 0.5f});
  const float c = Dot(Neg(s), n);
  i32 action;
  V target, facing;
  // The split at 30 degrees is the one Contact applies again at the wall.
  if (c > 0.866025f) {
    if (f & kNoRunUp) return false;
    v->b_WallRunUp = 1;
    action = 76;
    // With the hero at z 10 and a level ray from z 11, the target is at 10.5, the height of l, so
    // the travel measured later is horizontal.
    target = Sub(Add(hit, Scale(n, 0.49f)), V{0.0f, 0.0f, 0.5f});
    facing = Neg(n);
  } else {
    if (f & kNoRunAlong) return false;
    v->b_WallRunUp = 0;
    const V away = Neg(s);
    action = AI_EvalFunc_MATHVecAngleSigned_C(&n, &away, &kUp) >= 0.0f ? 91 : 92;
    facing = Unit(Sub(s, Scale(n, Dot(n, s))));
    // Drops l straight onto the wall plane: 1.5 away from it the dot is -1.5. The target then
    // stands 0.49 off the wall and one unit further along it.
    const V onWall = Add(l, Scale(n, Dot(Sub(hit, l), n)));
    target = Add(Add(onWall, Scale(n, 0.49f)), facing);
    v->f_SideWallRunTime = AI_EvalFunc_TIMEGet_C();
  }
  if (!v->b_KeepFather && AI_EvalFunc_OBJGetFather_C(hero)) AI_EvalFunc_OBJDetachFather_C(hero);
  const V from = Add(hit, Scale(n, 0.5f));
  V down = Neg(n), k;
  Tarvek_FindHangPoint(hero, &from, &down, 5.0f, &k);
  const bool found = !IsNoPoint(k);
  if (found) {
    if (k.z - p.z <= 0.0f)
      MOD_Report("Tarvek->fn_GotoWallingEntry : HangPoint found is lower than current position. Bad detection. "
                 "Position : ",
                 k.x, k.y, k.z);
    // An edge less than 2.5 above the hero leaves too little wall to run on.
    if (k.z - p.z < 2.5f) return false;
  }
  if (v->b_WallRunUp == 1 && !found) {
    V q = from;
    // Without an edge the wall must be seen to continue: rays 0.5, 1.0 and 1.5 higher, reaching
    // 1.0, 1.3 and 1.6, all have to hit.
    for (i32 i = 0; i < 3; ++i) {
      q.z += 0.5f;
      const V ray = Scale(n, -(1.0f + 0.3f * static_cast<float>(i)));
      const bool hitWall =
          i < 2 ? ExtendedRay(hero, r, q, ray) : AI_EvalFunc_COLRayCast_C(hero, &q, &ray, -1, 0, 0, 1) != nullptr;
      if (!hitWall) return false;
    }
  }
  float t = 0.0f;
  Tarvek_fn_fGetTimeToTravelAtSpeed(hero, Length(Sub(target, l)), 7.0f, &t);
  MoveMarker(r.marker, target);
  V speed;
  AI_EvalFunc_DYNGetSpeed_C(hero, &speed);
  // A nearly still hero gets an extra first step of 0.1 with action 47 and no target, so the
  // transition count is 2 here and 1 below.
  if (Length(Flat(speed)) < 2.0f) {
    Tarvek_fn_StartFootPlacementBlend(hero, 0, 10.0f, 0.0f);
    Tarvek_fn_SetNbBhv_OrientToObjectTransitions(hero, 2);
    Tarvek_fn_TransitionToBhv_OrientToObject(hero, 0, &kNoPoint, &kNoPoint, &kUp, 0.1f, 47, 1, r.wallRun,
                                             kNoEndAction);
    Tarvek_fn_TransitionToBhv_OrientToObject(hero, 1, &target, &facing, &kUp, t, action, 1, r.wallRun,
                                             kNoEndAction);
  } else {
    Tarvek_fn_StartFootPlacementBlend(hero, 0, -1.0f, 0.0f);
    Tarvek_fn_SetNbBhv_OrientToObjectTransitions(hero, 1);
    Tarvek_fn_TransitionToBhv_OrientToObject(hero, 0, &target, &facing, &kUp, t, action, 1, r.wallRun,
                                             kNoEndAction);
  }
  AI_EvalFunc_DYNSetFlags_C(hero, kSweptCollision, 0);
  const V out = Neg(n);
  AI_EvalFunc_DYNSetExtraVector_C(hero, &out);
  AI_EvalFunc_DYNSetExtraWord_C(hero, 0.1f);
  Tarvek_fn_StartBhv_OrientToObject(hero, 0, 0);
  v->i_Behaviour = 5;
  v->i_SubState = 1051;
  Tarvek_fn_PlayReaction(hero, 0, 2.0f);
  return true;
}

}  // namespace

void Tarvek_fn_GotoWallingEntry(OBJ_tdst_GameObject* hero, i32* out) {
  const Refs& r = Resolve();
  MOD_ProcFrame frame(hero);
  Tarvek_tdst_Vars* v = Tarvek_Vars(frame.Instance());
  *out = v && WallRunEntry(hero, v, r) ? 1 : 0;
}

void Tarvek_FindHangPoint(OBJ_tdst_GameObject* hero, const V* position, V* direction, float height, V* out) {
  const Refs& r = Resolve();
  MOD_ProcFrame frame(hero);
  Tarvek_tdst_Vars* v = Tarvek_Vars(frame.Instance());
  *out = kNoPoint;
  // The caller's vector itself is normalized, so one that is still needed as it was must be passed
  // as a copy.
  AI_EvalFunc_MATHVecNormalize_C(direction, direction);
  const V p = *position, d = *direction;
  const V origin = Sub(p, Scale(d, 0.2f)), tall{0.0f, 0.0f, height};
  AI_EvalFunc_COLDetectAxesBox_C(hero, 0, &origin, &d, &tall);
  if (!v) return;
  const V sight = SightOf(hero);
  V normal;
  // The plane is upright and holds both p and d: d (0, 1, 0) gives the normal (1, 0, 0). An edge
  // is then met straight ahead of p.
  MATH_CrossProduct(&normal, &d, &kUp);
  const i32 count = AI_EvalFunc_COLDetectGetCount_C(0);
  for (i32 e = 0; e < count; ++e) {
    const tarvek_grab::Entry entry{0, e};
    if (!entry.IsSegment() || !entry.Finite()) continue;
    const u32 flags = entry.Flags();
    if (!(flags & kTwoSided) && !(Dot(entry.Direction(), sight) < 0.0f)) continue;
    // -2 marks an edge whose flags matched no hang type. The first two tests need the exact value:
    // 0x402 fails both, then matches 0x2003 and gives type 1.
    v->i_HangIdleAction = -2;
    if (flags == 0x40000u)
      Tarvek_fn_SetupHangType(hero, 32);
    else if (flags == 0x400u)
      Tarvek_fn_SetupHangType(hero, 4);
    else if (flags & 0x2003u)
      Tarvek_fn_SetupHangType(hero, 1);
    else if (flags & 0x400cu)
      Tarvek_fn_SetupHangType(hero, 2);
    if (v->i_HangIdleAction == -2) continue;
    const V e0 = entry.End(0), e1 = entry.End(1);
    V x;
    Tarvek_fn_vIntersectSegmentWithPlane(hero, &p, &normal, &e0, &e1, &x);
    // The first entry that passes is taken, in list order and not by distance.
    if (IsNoPoint(x) || !(x.z - p.z < height) || !(Length(Flat(Sub(x, p))) < 3.0f)) continue;
    MoveMarker(r.marker, x);
    *out = x;
    return;
  }
}

void Tarvek_ClassifyEdgeCorner(OBJ_tdst_GameObject* hero, i32 list, i32 entry, i32 next, i32* out) {
  const Refs& r = Resolve();
  MOD_ProcFrame frame(hero);
  *out = 0;
  if (next == -1) return;
  const tarvek_grab::Entry b{list, entry}, c{list, next};
  const V b0 = b.End(0), b1 = b.End(1), c0 = c.End(0), c1 = c.End(1);
  const V ends[4] = {b0, b1, c0, c1};
  for (i32 i = 0; i < 4; ++i) MoveMarker(r.corner[i], ends[i]);
  const V u = Flat(Sub(b1, b0)), w = Sub(c1, c0), wh = Flat(w);
  // A next segment without horizontal extent (vertical or of no length) is
  // refused before its slope is measured: the angle to its null flat part
  // would otherwise class it as a corner.
  V wp;
  Tarvek_fn_vProjectOnPlaneAlong(hero, &w, &kUp, &kUp, &wp);
  const V tiny{0.0001f, 0.0001f, 0.0001f};
  i32 flat = 0;
  Tarvek_fn_bIsWithinBox(hero, &wp, &kZero, &tiny, &flat);
  if (flat) {
    MOD_Report("Detected a fully vertical edge. This is not alowed");
    return;
  }
  // A rise of 1 over a run of 1 is 45 degrees, above this limit of 30, and gives 1.
  if (AI_EvalFunc_MATHVecAngle_C(&w, &wh) > 0.52369905f) {
    *out = 1;
    return;
  }
  // Under 45 degrees gives 3 and up to about 90.6 gives 2, so an exact right angle is still 2 and
  // sharper turns give 1.
  const float a = std::fabs(AI_EvalFunc_MATHVecAngleSigned_C(&u, &wp, &kUp));
  *out = a > 1.580796f ? 1 : a < 0.785398f ? 3 : 2;
}
