// The hero on a wall (behaviour 5): at the contact it bounces off, runs up
// or runs along; running up it grabs a hang point, drops from the top or
// flips back; running along it swings the sword, grabs edges and columns,
// and ends at corners, drops, the ground or a jump off.
#include "ai/library/ai_ani.h"
#include "ai/library/ai_col.h"
#include "ai/library/ai_control.h"
#include "models/camera/camera/camera.h"
#include "models/hero/tarvek/tarvek_support_common.h"

using namespace tarvek_support;

namespace {

// Steps the wall run as a state machine on i_SubState, one handler per call of Frame. Contact
// (1051) decides the course and leads to RunUp (1052), RunAlong (1056), a hang or a fall; RunUp
// can pass to DropFromTop (1054). Contact stores the wall normal and velocity that RunAlong
// corrects on later calls, and v_JumpStartPos is the base for the height limits. A handler returns
// Done() while the wall run goes on and Restart() or SwitchTo() once another behaviour takes over.
constexpr i32 kWall = 128, kGround = 64, kStopContact = 0x100000, kLastRayHit = 0xffff;
// 0x30000 holds both 0x10000 and 0x20000, so the bit that ends a run up ends a run along as well.
constexpr u32 kNoWallRun = 0x40000u, kBreaksAlong = 0x30000u, kBreaksUp = 0x10000u;
constexpr i32 kZoneHanging = 32;

struct Refs {
  u32 rayOwner = 0, heroObject = 0, camera = 0;
  AI_tdst_Function* hang = nullptr;
  AI_tdst_Function* inAir = nullptr;
};
Refs g_Refs;

void Resolve() {
  g_Refs.rayOwner = MOD_ResolveObject(0x330057fdu);
  g_Refs.heroObject = MOD_ResolveObject(0xcc000431u);
  g_Refs.camera = MOD_ResolveObject(0xcc000403u);
  g_Refs.hang = MOD_ResolveFunction(0xbb000019u);
  g_Refs.inAir = MOD_ResolveFunction(0xbb000016u);
}

struct Run {
  OBJ_tdst_GameObject* hero;
  Tarvek_tdst_Vars* v;
};

bool RecentSurface53(const Tarvek_tdst_Vars* v) { return Now() - v->f_Surface53Time < 2.0f; }
u32 WallFlags(OBJ_tdst_GameObject* hero) { return static_cast<u32>(AI_EvalFunc_COLGetReportSurfaceFlags_C(hero, kWall)); }

// Leaving the run: the latch off; along the wall also the sword swing
// stopped and put back.
void Leave(const Run& r) {
  // i_SubState must still be that of the run when this is called. From Contact it is 1051, so only
  // the latch is cleared.
  r.v->b_WallRunAllowed = 0;
  if (r.v->i_SubState == 1056) {
    AI_EvalFunc_ANIStopSecondaryAction_C(r.hero);
    Tarvek_fn_SnapSword(r.hero, 0, 3);
    Tarvek_SetWeaponZonesActive(r.hero, 0, 0);
  }
}

// Unlike Leave, this does not look at i_SubState, so it also works after a grab that may have
// changed the state.
void SwordAway(OBJ_tdst_GameObject* hero) {
  AI_EvalFunc_ANIStopSecondaryAction_C(hero);
  Tarvek_fn_SnapSword(hero, 0, 3);
  Tarvek_SetWeaponZonesActive(hero, 0, 0);
}

// One orient step onto the hang point k, facing `facing`, then the hang.
int HangAt(const Run& r, const V& k, const V& facing) {
  SweptOff(r.hero);
  AI_EvalFunc_COLSetZDEFlags_C(r.hero, kZoneHanging, 0);
  const V at = Sub(k, HangOffsetWorld(r.hero, r.v));
  // The edge search sets i_HangIdleAction for the edge it accepted, so no other search may come
  // between it and this read.
  const i32 idle = r.v->i_HangIdleAction;
  Tarvek_fn_SetNbBhv_OrientToObjectTransitions(r.hero, 1);
  Tarvek_fn_TransitionToBhv_OrientToObject(r.hero, 0, &at, &facing, &kUp, 0.4f, idle, 0, g_Refs.hang, idle);
  Tarvek_fn_StartBhv_OrientToObject(r.hero, 1, 1);
  const V centre{0.0f, 0.3f, 0.0f};
  Tarvek_fn_StartZdeCentreBlend(r.hero, &centre, 0.5f);
  r.v->b_WallRunAllowed = 0;
  r.v->i_HangSide = 0;
  r.v->b_HangSettled = 0;
  r.v->i_Behaviour = 7;
  r.v->i_SubState = 1073;
  return Restart();
}

V FindHangPoint(OBJ_tdst_GameObject* hero, const V& direction, float height) {
  const V from = Add(Position(hero), kUp);
  // Tarvek_FindHangPoint normalizes the direction it is given in place, hence the copy.
  V d = direction, k;
  Tarvek_FindHangPoint(hero, &from, &d, height, &k);
  return k;
}
bool IsPoint(const V& k) { return !(k.x == 100000.0f && k.y == 100000.0f && k.z == 100000.0f); }

void StartJump(const Run& r) {
  const V p = Position(r.hero);
  r.v->i_Behaviour = 4;
  r.v->i_SubState = 1043;
  // Replaces the start recorded at the entry to the wall, so that heights are counted from the
  // jump-off point.
  r.v->v_JumpStartPos = p;
  r.v->f_FallStartZ = p.z;
  r.v->b_Descending = 0;
  AI_EvalFunc_AITrackCurChange_C(g_Refs.inAir);
}

int Contact(const Run& r) {
  OBJ_tdst_GameObject* hero = r.hero;
  Tarvek_tdst_Vars* v = r.v;
  if (!AI_EvalFunc_COLHasReport_C(hero, kWall)) {
    SweptOff(hero);
    v->b_WallRunAllowed = 0;
    Fall(hero, 59);
    return Restart();
  }
  v->i_WallSurfaceType = AI_EvalFunc_COLGetReportSurfaceType_C(hero, kWall);
  const V sight = Sight(hero);
  if ((WallFlags(hero) & kNoWallRun) || RecentSurface53(v)) {
    Leave(r);
    SweptOff(hero);
    V n;
    AI_EvalFunc_COLGetReportNormal_C(hero, kWall, &n);
    // The angle is measured from the straight line into the wall: within 30 degrees (0.523599)
    // action 88 is used, otherwise 101 or 102 by side, so 0.7 gives 102.
    const float a = SignedAngle(sight, Neg(Flat(n)), kUp);
    Fall(hero, 59, 0, a < -0.523599f ? 101 : (a > 0.523599f ? 102 : 88), 16, 0);
    return Restart();
  }
  Tarvek_fn_AttachToPlatform(hero, AI_EvalFunc_COLGetReportOther_C(hero, kWall));
  AI_EvalFunc_DYNSetSpeed_C(hero, &kZero);
  v->f_WallContactTime = Now();
  V n;
  if (v->b_WallRunUp) {
    if (!AI_EvalFunc_COLFindReportNormal_C(hero, kWall, &sight, 0.707107f, &n)) {
      v->b_WallRunAllowed = 0;
      MOD_Report("Tarvek->WallRun : no wall report in front of the hero");
      Fall(hero, 59);
      return Restart();
    }
  } else {
    AI_EvalFunc_COLGetReportsMeanNormal_C(hero, kWall, &n);
  }
  n = FlatUnit(n);
  v->v_WallNormal = n;
  // Zero marks the first call of RunAlong, which then sets up its direction before comparing
  // normals.
  v->v_WallNormalLast = kZero;
  SweptOn(hero);
  const V press = Neg(n);
  AI_EvalFunc_DYNSetExtraVector_C(hero, &press);
  AI_EvalFunc_DYNSetExtraWord_C(hero, 0.3f);

  // 0.866025 is the cosine of 30 degrees. A hero 40 degrees off the wall's normal gives 0.766 and
  // runs along; one at 20 degrees gives 0.940 and goes on to the climb or hang.
  if (Dot(Neg(sight), n) <= 0.866025f) {
    // Removing the normal part of the sight leaves the direction in the wall's plane. Turning
    // about n then tilts it without leaving that plane, and 6.0 scales it to a velocity.
    const V onWall = Sub(sight, Mul(n, Dot(sight, n)));
    const float turn = SignedAngle(Flat(sight), Flat(onWall), kUp);
    V vel = Rotate(sight, kUp, turn);
    vel = Rotate(vel, n, -Sign(turn) * 0.707107f);
    v->v_WallRunVelocity = Mul(vel, 6.0f);
    Play(hero, SignedAngle(n, Neg(sight), kUp) > 0.0f ? 93 : 94);
    v->i_SubState = 1056;
    return Done();
  }
  if (v->i_CurrentAction == 82) {
    SweptOff(hero);
    AI_EvalFunc_COLSetZDEFlags_C(hero, kZoneHanging, 0);
    Orient(hero, press, kUp);
    Play(hero, 83);
    v->b_WallRunAllowed = 0;
    v->i_Behaviour = 7;
    v->i_SubState = 1071;
    v->i_HangSide = 0;
    v->b_HangSettled = 0;
    return SwitchTo(g_Refs.hang);
  }
  // An edge within 2.0 above the search start is grabbed at once; RunUp looks for higher ones as
  // the hero rises.
  const V k = FindHangPoint(hero, press, 2.0f);
  if (!IsPoint(k)) {
    Orient(hero, press, kUp);
    Play(hero, 77);
    v->i_SubState = 1052;
    return Done();
  }
  return HangAt(r, k, press);
}

int RunUp(const Run& r) {
  OBJ_tdst_GameObject* hero = r.hero;
  Tarvek_tdst_Vars* v = r.v;
  const V centre{0.0f, -0.2f, 1.0f};
  // Fills detection list 0 for the grab attempt below. That attempt comes before FindHangPoint,
  // which writes its own box into list 0.
  AI_EvalFunc_COLDetectSphereLocal_C(hero, 0, &centre, 0.5f);
  i32 grabbed = 0;
  Tarvek_TryGrabHangPoint(hero, 0, &grabbed);
  if (grabbed) {
    v->b_WallRunAllowed = 0;
    return Restart();
  }
  const V sight = Sight(hero);
  const V k = FindHangPoint(hero, sight, 2.1f);
  if (IsPoint(k)) {
    // With the start at z 10, an edge at 14.8 is 4.8 up and is grabbed. One at 16 is too high, and
    // the hero drops once it is less than 1.2 below it.
    if (k.z - v->v_JumpStartPos.z < 5.1f) return HangAt(r, k, sight);
    if (k.z - Position(hero).z < 1.2f) {
      SweptOff(hero);
      Play(hero, 78);
      v->f_WallDropTime = Now();
      v->i_SubState = 1054;
    }
  }
  const V from = Add(Position(hero), kUp);
  // The ray has to be cast before the test below, because kLastRayHit reads the surface flags of
  // the latest ray.
  const bool hit = AI_EvalFunc_COLRayCastEx_C(MOD_Object(g_Refs.rayOwner), &from, &sight, -1, 0, 0, 1,
                                              AI_EvalFunc_COLGetZDEFlags_C(hero), MOD_Object(g_Refs.heroObject)) != nullptr;
  if (!Down(hero, v, 5) || !hit || AI_EvalFunc_COLHasReport_C(hero, kStopContact) ||
      (static_cast<u32>(AI_EvalFunc_COLGetReportSurfaceFlags_C(hero, kLastRayHit)) & kBreaksUp)) {
    v->b_WallRunAllowed = 0;
    Fall(hero, 89);
    return Restart();
  }
  if (JustPressed(hero, v, 0)) {
    SweptOff(hero);
    v->i_JumpOffSide = 0;
    Play(hero, 219);
    CAM_Main_SetRequestFlag(MOD_Object(g_Refs.camera), 2);
    v->b_WallRunAllowed = 0;
    StartJump(r);
    return Restart();
  }
  if (Finished(hero)) {
    SweptOff(hero);
    Play(hero, 78);
    v->f_WallDropTime = Now();
    v->i_SubState = 1054;
  }
  return Done();
}

int DropFromTop(const Run& r) {
  if (Now() - r.v->f_WallDropTime >= 0.2f) {
    r.v->b_WallRunAllowed = 0;
    Fall(r.hero, 78);
    return Restart();
  }
  return Done();
}

int RunAlong(const Run& r) {
  OBJ_tdst_GameObject* hero = r.hero;
  Tarvek_tdst_Vars* v = r.v;
  if (AI_EvalFunc_ANIIsSecondaryIdle_C(hero)) SwordAway(hero);
  i32 grabbed = 0;
  Tarvek_TryGrabHangPoint(hero, -1, &grabbed);
  if (grabbed) {
    SwordAway(hero);
    return Restart();
  }
  const i32 act = v->i_CurrentAction;
  if (JustPressed(hero, v, 2)) {
    if (act == 93 || act == 95) AI_EvalFunc_ANIPlaySecondaryAction_C(hero, 99);
    if (act == 94 || act == 96) AI_EvalFunc_ANIPlaySecondaryAction_C(hero, 100);
  }
  grabbed = 0;
  Tarvek_TryCatchInAir(hero, &grabbed);
  if (grabbed) {
    SwordAway(hero);
    SweptOff(hero);
    return Restart();
  }
  if (!AI_EvalFunc_COLHasReport_C(hero, kWall)) {
    Leave(r);
    Orient(hero, v->v_WallRunPrevSight, kUp);
    SweptOff(hero);
    Fall(hero, 59, 1);
    return Restart();
  }
  V m;
  AI_EvalFunc_COLGetReportsMeanNormal_C(hero, kWall, &m);
  m = FlatUnit(m);
  // First call only: the run takes its side from the sight at contact, and v_WallNormalLast
  // becomes nonzero so this is not repeated.
  if (v->v_WallNormalLast.x == 0.0f && v->v_WallNormalLast.y == 0.0f && v->v_WallNormalLast.z == 0.0f) {
    const float s = Sign(SignedAngle(m, Neg(Sight(hero)), kUp));
    Orient(hero, Cross(m, V{0.0f, 0.0f, s}), kUp);
    const V side = Mul(SideAxis(hero), s);
    v->v_WallNormalLast = side;
    v->v_WallNormal = side;
    v->v_WallRunPrevSight = Sight(hero);
  }
  const u32 flags = WallFlags(hero);
  if ((flags & kNoWallRun) || RecentSurface53(v)) {
    Leave(r);
    SweptOff(hero);
    Fall(hero, 59, 1, 101, 16, 0);
    return Restart();
  }
  if (flags & kBreaksAlong) {
    Leave(r);
    SweptOff(hero);
    Fall(hero, 59, 1);
    return Restart();
  }
  // v_WallNormal is the last settled normal, while the sight already follows the newest one. A
  // sight more than 5 degrees against it (sine 0.087156) means the wall has turned away, so the
  // hero is set parallel to the old wall and falls.
  if (Dot(Sight(hero), v->v_WallNormal) < -0.087156f) {
    Leave(r);
    Orient(hero, Rotate(v->v_WallNormal, kUp, Item(hero, 2) ? -1.570796f : 1.570796f), kUp);
    SweptOff(hero);
    const V forces{1.0f, 1.0f, 0.0f};
    AI_EvalFunc_DYNSetForcesVector_C(hero, &forces);
    Fall(hero, 59, 1);
    return Restart();
  }
  // A normal counts as settled only when two calls in a row report the same one, which keeps a
  // passing blend of normals at a corner out of v_WallNormal.
  if (m.x == v->v_WallNormalLast.x && m.y == v->v_WallNormalLast.y && m.z == v->v_WallNormalLast.z) {
    v->v_WallRunPrevSight = Sight(hero);
    v->v_WallNormal = m;
  }
  v->v_WallNormalLast = m;
  const V press = Neg(m);
  AI_EvalFunc_DYNSetExtraVector_C(hero, &press);
  // c runs along the wall and g picks the way the hero is moving: with m (1, 0, 0), c is (0, 1,
  // 0), and a velocity of (0, -6, 0) gives g -1 and a facing of (0, -1, 0).
  const V c = Cross(kUp, m);
  const float g = Sign(Dot(Flat(v->v_WallRunVelocity), c));
  const V axis{0.0f, 0.0f, g};
  Orient(hero, Mul(c, g), kUp);
  const V sight = Sight(hero);
  v->v_WallRunVelocity = Rotate(v->v_WallRunVelocity, axis, SignedAngle(Flat(v->v_WallRunVelocity), sight, axis));
  // A wall turning toward the hero by over 60 degrees since the settled sight, such as a
  // right-angled inner corner at 1.570796, ends in a jump off.
  if (SignedAngle(sight, v->v_WallRunPrevSight, axis) > 1.047198f) {
    Leave(r);
    SweptOff(hero);
    Orient(hero, press, kUp);
    v->i_JumpOffSide = 1;
    Tarvek_fn_ChangeBehaviour(hero, g_Refs.inAir, 217, 4, 1043);
    return Restart();
  }
  const bool starting = act == 93 || act == 94;
  // A starting action gives way to its running one when it ends, or 0.1 seconds after the contact
  // if the latch is off.
  if (starting && ((!v->b_WallRunAllowed && Now() - v->f_WallContactTime >= 0.1f) || Finished(hero)))
    Play(hero, act == 93 ? 95 : 96);
  if (Position(hero).z < v->v_JumpStartPos.z - 1.0f || ((act == 95 || act == 96) && Finished(hero))) {
    const bool flag2 = Item(hero, 2);
    Leave(r);
    SweptOff(hero);
    Fall(hero, 59, 1, flag2 ? 97 : 98, 16, 4);
    return Restart();
  }
  if (AI_EvalFunc_COLHasReport_C(hero, kGround)) {
    Leave(r);
    Tarvek_fn_StartFootPlacementBlend(hero, 1, 10.0f, 0.0f);
    grabbed = 0;
    Tarvek_TryGrabPole(hero, &grabbed);
    if (!grabbed) Tarvek_fn_TransitionToMovement(hero, -1, kNoTransition, 0, 0);
    return Restart();
  }
  if (JustPressed(hero, v, 0)) {
    const bool flag2 = Item(hero, 2), flag4 = Item(hero, 4);
    Leave(r);
    CAM_Main_SetRequestFlag(MOD_Object(g_Refs.camera), 1);
    SweptOff(hero);
    if (flag2) {
      Play(hero, 107);
      v->i_JumpOffSide = 1;
    } else if (flag4) {
      Play(hero, 108);
      v->i_JumpOffSide = 0;
    } else {
      MOD_Report("Tarvek->WallRun : jump off the wall without a side");
    }
    StartJump(r);
    return Restart();
  }
  return Done();
}

int Frame(OBJ_tdst_GameObject* hero, Tarvek_tdst_Vars* v) {
  const Run r{hero, v};
  switch (v->i_SubState) {
    case 1051: return Contact(r);
    case 1052: return RunUp(r);
    case 1054: return DropFromTop(r);
    case 1056: return RunAlong(r);
    default: return Done();
  }
}

}  // namespace

int Tarvek_WallRun() { return RunRoutine<Resolve, Frame>(); }
