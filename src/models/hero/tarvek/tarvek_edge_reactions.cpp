// The hero's reactions to what it stands on or runs into: stopping at an
// edge (standing, moving, on a sliding surface), falling off when no ground
// is left under it, being pushed away from a blocker, and climbing onto an
// edge above a wall it faces. Each answers 1 when it acted.
#include <cmath>
#include <initializer_list>

#include "ai/library/ai_act.h"
#include "ai/library/ai_ani.h"
#include "ai/library/ai_col.h"
#include "ai/library/ai_control.h"
#include "ai/library/ai_dyn.h"
#include "ai/library/ai_math.h"
#include "ai/library/ai_obj.h"
#include "ai/library/ai_snd.h"
#include "ai/library/ai_time.h"
#include "models/mechanisms/io_listener_hub/io_listener_hub.h"
#include "models/runtime/models.h"
#include "models/hero/tarvek/tarvek.h"
#include "models/hero/tarvek/tarvek_math.h"
#include "models/hero/tarvek/tarvek_vars.h"

namespace {

using tarvek::Add;
using tarvek::Dot;
using tarvek::Scale;
using tarvek::Sub;
using V = MATH_tdst_Vector;

// Turns collision reports, detection lists and ray hits into changes of the hero's speed, sight,
// action and shared variables. The three stop functions settle a direction first and then end in
// Stopped, two of them by way of StopMoving. The fall check probes for ground before it pushes the
// hero off, the blocker push adds speed and sets no action, and the climb puts one edge through a
// chain of tests before it hands over to another track function. Functions that need a keyed
// object, sound or function call Get on the shared Refs before they read its fields.
constexpr i32 kReportGround = 64;
constexpr i32 kReportWall = 128;
constexpr i32 kSegment = 1;
constexpr i32 kSweptCollision = static_cast<i32>(0x40000000u);
constexpr i32 kForced = static_cast<i32>(0x80000000u);
constexpr i32 kStopAction = 399;
constexpr u32 kGraspable = 0x4ff40fu;
constexpr u32 kNoWallCheck = 0x1000au;
constexpr u32 kBlocker = 0x40000u;
constexpr V kZero{0, 0, 0};
constexpr V kUp{0, 0, 1};

struct Refs {
  MOD_tdst_ProcStamp stamp;
  u32 stopSound = 0, heroObject = 0, rayOwner = 0, ioManager = 0, marker = 0;
  AI_tdst_Function* wallApproach = nullptr;
  AI_tdst_Function* climb = nullptr;

  // Looks the keys up again only when the stamp asks for it. Objects are kept as handles and
  // turned into pointers at each use, so callers must cope with a null from MOD_Object.
  const Refs& Get() {
    if (stamp.MustResolve()) {
      stopSound = MOD_ResolveSound(0xf00f0011u);
      heroObject = MOD_ResolveObject(0xcc000431u);
      rayOwner = MOD_ResolveObject(0x330057fdu);
      ioManager = MOD_ResolveObject(0xb60024a9u);
      marker = MOD_ResolveObject(0xbb0000ddu);
      wallApproach = MOD_ResolveFunction(0x33000f20u);
      climb = MOD_ResolveFunction(0x0a0001fau);
    }
    return *this;
  }
};
Refs g_Refs;

V Position(OBJ_tdst_GameObject* o) {
  V p;
  AI_EvalFunc_OBJGetPosition_C(o, &p);
  return p;
}
V Sight(OBJ_tdst_GameObject* o) {
  V s;
  AI_EvalFunc_OBJGetSight_C(o, &s);
  return s;
}
V Negated(const V& v) { return V{-v.x, -v.y, -v.z}; }
bool Finite(const V& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }
// Flattened and made a unit vector; false (and v untouched) when nothing of
// it lies in the horizontal plane.
bool FlatUnit(V* v) {
  V f{v->x, v->y, 0.0f};
  const float n = std::sqrt(f.x * f.x + f.y * f.y);
  // The negated comparison also rejects a NaN length, and the second test an infinite one, so the
  // division below has a finite positive divisor. For example (3, 4, 7) has the flat length 5 and
  // becomes (0.6, 0.8, 0).
  if (!(n > 0.0f) || !std::isfinite(n)) return false;
  *v = Scale(f, 1.0f / n);
  return true;
}
V TurnAboutZ(const V& v, float angle) {
  V axis = kUp, out;
  AI_EvalFunc_MATHVecRotate_C(&v, &axis, angle, &out);
  return out;
}

// A wall report whose normal agrees with the direction within 0.5.
bool WallAgrees(OBJ_tdst_GameObject* hero, const V& direction) {
  V n;
  return AI_EvalFunc_COLFindReportNormal_C(hero, kReportWall, &direction, 0.5f, &n) != 0;
}

// The stop transition: 73 after actions 391 and 394, or when the next item
// has no flag 0x1000; else 74.
i32 StopTransition(OBJ_tdst_GameObject* hero, const Tarvek_tdst_Vars* v) {
  // Both callers evaluate this as an argument, so it looks at the action and the next item as they
  // were before the stop action is requested.
  const i32 a = v->i_CurrentAction;
  if (a == 394 || a == 391 || !AI_EvalFunc_ACTTestNextItemFlags_C(hero, 0x1000)) return 73;
  return 74;
}

// The end of every stop: no speed, the back to the edge, the time noted.
void Stopped(OBJ_tdst_GameObject* hero, Tarvek_tdst_Vars* v, const V& dir) {
  AI_EvalFunc_DYNSetSpeed_C(hero, &kZero);
  const V back = Negated(dir);
  // A direction that is not finite leaves the old sight in place, while the speed is still zeroed
  // and the time still noted.
  if (Finite(back)) AI_EvalFunc_OBJSetSightAndBanking_C(hero, &back, &kUp);
  v->f_EdgeStopTime = AI_EvalFunc_TIMEGet_C();
}

// The moving stop once its direction is known (also the slip stop's end).
void StopMoving(OBJ_tdst_GameObject* hero, Tarvek_tdst_Vars* v, const Refs& r, const V& dir) {
  v->v_TurnToSight = kZero;
  Tarvek_fn_TransitionToFall(hero, kStopAction | kForced, 0, 0, StopTransition(hero, v), 16, 4, 1);
  AI_EvalFunc_SNDPlay_C(hero, 2, r.stopSound);
  Stopped(hero, v, dir);
}

// The nearest graspable edge within 0.5 m that the hero may stop at: its
// direction in *dir.
bool EdgeToStopAt(OBJ_tdst_GameObject* hero, V* dir) {
  const V pos = Position(hero);
  if (AI_EvalFunc_COLDetectSphere_C(hero, 0, &pos, 0.5f) <= 0) return false;
  // The sphere query above filled list 0 and this index points into it, so the direction and flags
  // must be read before anything refills that list.
  const i32 e = AI_EvalFunc_COLDetectFindNearest_C(0, &pos, kSegment, static_cast<i32>(kGraspable));
  if (e < 0) return false;
  AI_EvalFunc_COLDetectGetDirection_C(0, e, dir);
  const u32 flags = static_cast<u32>(AI_EvalFunc_COLDetectGetFlags_C(0, e));
  // An edge with one of the kNoWallCheck bits is accepted outright. Others are refused when a wall
  // report agrees with their direction: flag 0x2 passes at once, while 0x400 still depends on
  // WallAgrees.
  return (flags & kNoWallCheck) != 0 || !WallAgrees(hero, *dir);
}

// A ray of the probe object on behalf of the hero, filtered by its zone
// flags; the object hit, or null.
OBJ_tdst_GameObject* Ray(OBJ_tdst_GameObject* hero, const Refs& r, const V& origin, const V& ray) {
  OBJ_tdst_GameObject* owner = MOD_Object(r.rayOwner);
  // The hero stands in as the caster when the probe object cannot be found, so the ray is cast
  // either way.
  return AI_EvalFunc_COLRayCastEx_C(owner ? owner : hero, &origin, &ray, -1, 0, 0, 1,
                                    AI_EvalFunc_COLGetZDEFlags_C(hero), MOD_Object(r.heroObject));
}

}  // namespace

void Tarvek_TryStopAtEdge(OBJ_tdst_GameObject* hero, i32* out) {
  const Refs& r = g_Refs.Get();
  MOD_ProcFrame frame(hero);
  *out = 0;
  Tarvek_tdst_Vars* v = Tarvek_Vars(frame.Instance());
  V dir;
  if (!v || !EdgeToStopAt(hero, &dir)) return;
  v->v_TurnToSight = kZero;
  // The standing stop sets the action directly, where the moving one goes through
  // Tarvek_fn_TransitionToFall. Both use the same action and the same choice between 73 and 74.
  AI_EvalFunc_ACTSetActionWithTransition_C(hero, kStopAction | kForced, static_cast<u16>(StopTransition(hero, v)), 16,
                                           4);
  AI_EvalFunc_SNDPlay_C(hero, 2, r.stopSound);
  AI_EvalFunc_DYNSetFlags_C(hero, 0, kSweptCollision);
  Stopped(hero, v, dir);
  *out = 1;
}

void Tarvek_TryStopAtEdgeMoving(OBJ_tdst_GameObject* hero, i32* out) {
  const Refs& r = g_Refs.Get();
  MOD_ProcFrame frame(hero);
  *out = 0;
  Tarvek_tdst_Vars* v = Tarvek_Vars(frame.Instance());
  V dir;
  if (!v || !EdgeToStopAt(hero, &dir)) return;
  v->b_FallCryPlayed = 0;
  StopMoving(hero, v, r, dir);
  *out = 1;
}

void Tarvek_TryStopAtSlipEdge(OBJ_tdst_GameObject* hero, i32* out) {
  const Refs& r = g_Refs.Get();
  MOD_ProcFrame frame(hero);
  *out = 0;
  Tarvek_tdst_Vars* v = Tarvek_Vars(frame.Instance());
  if (!v || AI_EvalFunc_COLFindReportBySurface_C(hero, kReportGround, 0x80000) == -1) return;
  // Picks a direction opposite to the sight, turned at random by up to 45 degrees either way.
  // Stopped negates it again, so the hero ends up facing within 45 degrees of his old sight; an
  // angle of 0 leaves him facing as before.
  const V d = Negated(TurnAboutZ(Sight(hero), AI_EvalFunc_MATHRandFloat_C(-0.785398f, 0.785398f)));
  if (WallAgrees(hero, d)) return;
  StopMoving(hero, v, r, d);
  *out = 1;
}

// Works in two phases: rays look for ground close by and return early if they find it, then the
// fall is carried out without any further way back. Speed, collision flags and weapons are dealt
// with before the action is chosen.
void Tarvek_CheckFallOff(OBJ_tdst_GameObject* hero, i32 chosen, i32* out) {
  const Refs& r = g_Refs.Get();
  MOD_ProcFrame frame(hero);
  *out = 0;
  Tarvek_tdst_Vars* v = Tarvek_Vars(frame.Instance());
  if (!v) return;
  const V pos = Position(hero);
  const bool ground = AI_EvalFunc_COLHasReport_C(hero, kReportGround) != 0;
  OBJ_tdst_GameObject* under = ground ? AI_EvalFunc_COLGetReportOther_C(hero, kReportGround) : nullptr;
  // Standing on an object with type flag 8 skips the rays, so the hero falls even with a surface
  // right under him.
  const bool atOnce = under && AI_EvalFunc_OBJTestTypeFlags_C(under, 8);
  // Each pass overwrites this, so after a full loop it tells whether the last ray, the one behind
  // the hero, hit something. The action choice at the end reads it.
  bool lastHit = false;
  if (!atOnce) {
    const V sight = Sight(hero);
    V side;
    AI_EvalFunc_OBJGetHorizontal_C(hero, &side);
    const V offsets[4] = {sight, side, Negated(side), Negated(sight)};
    const V down{0, 0, -2.0f};
    for (const V& o : offsets) {
      // Each ray starts 0.5 m above the hero's position and reaches 1.5 m below it. With pos.z at
      // 10, a hit at 9.9 is 0.1 m down and keeps him standing, while one at 9.7 is too deep and
      // the next point is tried.
      const V origin = Add(Add(pos, Scale(o, 0.2f)), V{0, 0, 0.5f});
      lastHit = Ray(hero, r, origin, down) != nullptr;
      if (!lastHit) continue;
      V hit;
      AI_EvalFunc_COLGetRayHitPoint_C(hero, &hit);
      if (pos.z - hit.z < 0.2f) return;  // ground close enough under this point
    }
  }

  AI_EvalFunc_OBJDetachFather_C(hero);
  AI_EvalFunc_OBJSetBanking_C(hero, &kUp);
  V push = Sight(hero);
  if (ground) {
    V contact;
    AI_EvalFunc_COLGetReportPoint_C(hero, kReportGround, &contact);
    const V away = Sub(pos, contact);
    // The push leads away from the ground contact only if that lies more than 1 cm to the side in
    // x or y. With the contact straight below, the difference has no useful heading and the sight
    // is used instead.
    if (std::fabs(away.x) > 0.01f || std::fabs(away.y) > 0.01f) push = away;
  }
  V speed;
  AI_EvalFunc_DYNGetSpeed_C(hero, &speed);
  if (FlatUnit(&push)) speed = Add(speed, Scale(push, 0.2f));
  const float length = std::sqrt(Dot(speed, speed));
  // The limits work in this order: total length, upward part, damping. A speed of (6, 0, 8) has
  // length 10 and is scaled to (3, 0, 4), then cut to (3, 0, 1), and with damping ends as (2.1, 0,
  // 0.7).
  if (length > 5.0f) speed = Scale(speed, 5.0f / length);
  if (speed.z > 1.0f) speed.z = 1.0f;
  const bool damp = v->i_MoveSpeed == 2 || AI_EvalFunc_ACTTestNextItemFlags_C(hero, 0x1000);
  if (damp) speed = Scale(speed, 0.7f);
  if (Finite(speed)) AI_EvalFunc_DYNSetSpeed_C(hero, &speed);
  if (damp) {
    AI_EvalFunc_DYNSetFlags_C(hero, 0, kSweptCollision);
    const V forces{3, 3, 0};
    AI_EvalFunc_DYNSetForcesVector_C(hero, &forces);
  }
  Tarvek_SetWeaponZonesActive(hero, -1, 0);
  Tarvek_SetWeaponTrailsEnabled(hero, -1, 0);
  Tarvek_fn_StartFootPlacementBlend(hero, 0, 10.0f, 0.0f);
  v->v_TurnToSight = kZero;
  // Behaviour 4 keeps its own action; the detaching, the push and the weapon changes above have
  // still been applied, and the answer is still 1.
  if (v->i_Behaviour != 4) {
    // Action 396 passes -2 on. Otherwise 70 needs both a nonzero chosen and either the type flag 8
    // or a hit behind the hero: with chosen 1 and a surface 1 m down behind him it is 70, with
    // chosen 0 it is 69.
    const i32 action = v->i_CurrentAction == 396 ? -2 : (chosen && (atOnce || lastHit) ? 70 : 69);
    Tarvek_fn_TransitionToFall(hero, action, 0, 0, -2, 0, 0, 0);
  }
  *out = 1;
}

void Tarvek_PushAwayFromBlocker(OBJ_tdst_GameObject* hero, i32* out) {
  MOD_ProcFrame frame(hero);
  *out = 0;
  const V pos = Position(hero);
  // Uses list 1, while the stop and climb functions fill list 0, so the two kinds of query do not
  // share entries.
  AI_EvalFunc_COLDetectSphereLocal_C(hero, 1, &kZero, 0.4f);
  const i32 e = AI_EvalFunc_COLDetectFindNearest_C(1, &pos, kSegment, static_cast<i32>(kBlocker));
  if (e < 0) return;
  V nearest;
  AI_EvalFunc_COLDetectGetNearestPointTo_C(1, e, &pos, &nearest);
  V push = Sub(pos, nearest);
  push.z = 0.0f;
  // With the nearest point exactly above or below the hero there is no horizontal way out, so the
  // reverse of the segment's own direction serves instead.
  if (push.x == 0.0f && push.y == 0.0f) {
    AI_EvalFunc_COLDetectGetDirection_C(1, e, &push);
    push = Negated(push);
  }
  const float length = std::sqrt(Dot(push, push));
  if (!(length > 0.0f) || !std::isfinite(length)) return;  // no way to push: nothing done
  V speed;
  AI_EvalFunc_DYNGetSpeed_C(hero, &speed);
  // Dividing by the length makes the added speed 2.0 whatever the distance: a push of (0.12, 0.16,
  // 0) has length 0.2 and adds (1.2, 1.6, 0). It comes on top of the present speed, so repeated
  // calls add up.
  speed = Add(speed, Scale(push, 2.0f / length));
  AI_EvalFunc_DYNSetSpeed_C(hero, &speed);
  *out = 1;
}

void Tarvek_TryClimbOntoEdge(OBJ_tdst_GameObject* hero, i32 flagMask, i32* out) {
  const Refs& r = g_Refs.Get();
  MOD_ProcFrame frame(hero);
  *out = 0;
  Tarvek_tdst_Vars* v = Tarvek_Vars(frame.Instance());
  if (!v || !AI_EvalFunc_COLHasReport_C(hero, kReportWall) ||
      AI_EvalFunc_COLFindReportBySurface_C(hero, kReportWall, 0x220) != -1)
    return;
  const V pos = Position(hero);
  const V sight = Sight(hero);
  V normal;
  AI_EvalFunc_COLGetReportNormal_C(hero, kReportWall, &normal);
  // The wall must face the hero: a flat normal exactly against a level unit sight gives -1 and
  // passes, while anything more than 45 degrees off is refused.
  if (!FlatUnit(&normal) || Dot(normal, sight) > -0.707107f) return;
  if (v->i_CurrentAction == 42 || v->i_CurrentAction == 45) return;

  AI_EvalFunc_COLDetectOrientedBox_C(hero, 0, &kZero, 0.8f, 2.5f);
  const i32 e = AI_EvalFunc_COLDetectFindNearest_C(0, &pos, kSegment, flagMask);
  if (e < 0) return;
  OBJ_tdst_GameObject* edge = AI_EvalFunc_COLDetectGetObject_C(0, e);
  i32 type = 0;
  IO_ListenerHub_GetObjectType(MOD_Object(r.ioManager), &type, edge);
  if (type == 9) return;
  const bool approaching = r.wallApproach && AI_EvalFunc_AITrackIs_C(2, r.wallApproach);
  // Three ways lead on: track 2 is already running the wall approach, the edge's object has type
  // 0, or the hero is pushing the wall and the 0.4 test on the push time holds.
  if (!approaching && type != 0 &&
      !(v->b_PushingWall && AI_EvalFunc_TIMEElapsed_C(v->f_WallPushTime, 0.4f)))
    return;

  V dir;
  AI_EvalFunc_COLDetectGetDirection_C(0, e, &dir);
  // From here on dir points the way the hero looks, into the wall. The probe rays and the reversed
  // v_RefSight further down rely on that.
  if (Dot(dir, sight) < 0.0f) dir = Negated(dir);
  // The absolute values accept either sense of the two stored sights. A zero v_TurnToSight gives 0
  // and is refused, so after a stop, a fall or a climb has cleared it, no climb starts until it is
  // set again.
  if (std::fabs(Dot(dir, v->v_RefSight)) < 0.707107f || std::fabs(Dot(dir, v->v_TurnToSight)) < 0.707107f) return;

  V a, b, horizontal, x;
  AI_EvalFunc_COLDetectGetSegmentEnd_C(0, e, 0, &a);
  AI_EvalFunc_COLDetectGetSegmentEnd_C(0, e, 1, &b);
  AI_EvalFunc_OBJGetHorizontal_C(hero, &horizontal);
  // Finds where the edge's line crosses the upright plane through the hero that contains his
  // sight, which is the point of the edge he is heading for.
  AI_EvalFunc_MATHLinePlaneIntersection_C(&pos, &horizontal, &a, &b, &x);
  if (!Finite(x)) return;
  if (OBJ_tdst_GameObject* marker = MOD_Object(r.marker)) AI_EvalFunc_OBJSetPosition_C(marker, &x);
  const float rise = x.z - pos.z;

  const u32 flags = static_cast<u32>(AI_EvalFunc_COLDetectGetFlags_C(0, e));
  // Compares the whole flag word, so an edge with kBlocker and further bits skips this room test.
  if (flags == kBlocker) {
    // Room on top: four rays across the edge, each from a point moved onto
    // the plane of the edge line and dir, 0.5 m back and 0.2 m up.
    const V side = TurnAboutZ(dir, 1.5707964f);
    const V line = Sub(b, a);
    V planeNormal;
    MATH_CrossProduct(&planeNormal, &line, &dir);
    const V ray = Scale(dir, 1.2f);
    for (float offset : {0.55f, -0.55f, 0.18f, -0.18f}) {
      V start = Add(x, Scale(side, offset));
      // Keeps the start level with a sloping edge. For an edge climbing 1 m per metre, the start
      // at 0.55 m towards the higher end is raised by 0.55 m; with a zero planeNormal.z there is
      // no such height and the start stays as it is.
      if (planeNormal.z != 0.0f) start.z += Dot(Sub(x, start), planeNormal) / planeNormal.z;
      start = Add(Sub(start, Scale(dir, 0.5f)), V{0, 0, 0.2f});
      // The ray begins 0.5 m before the edge and is 1.2 times dir long, so with a unit dir it
      // checks 0.7 m beyond the edge. One hit is enough to give up the climb.
      if (Ray(hero, r, start, ray)) return;
    }
    const V d = Dot(dir, sight) < 0.0f ? dir : Negated(dir);
    const float dd = Dot(d, d);
    // Moves the hero's position along d until it is level with x; the length of that move is his
    // distance from the wall. The target is then set that same distance out from x, at the height
    // of t, so he stands squarely in front of the edge point.
    const V t = dd > 0.0f ? Add(pos, Scale(d, Dot(Sub(x, pos), d) / dd)) : pos;
    const V reach = Sub(t, pos);
    const float distance = std::sqrt(Dot(reach, reach));
    v->v_ClimbTarget = Add(V{x.x, x.y, t.z}, Scale(d, distance));
    Tarvek_fn_SheatheWithAction(hero, 437);
    v->b_ClimbHasTarget = 1;
  } else if (flags == 2) {
    v->b_ClimbFlag2 = 1;
  }

  i32 action;
  float weight;
  if (rise > 2.5f || rise <= 0.7f) return;
  // Splits the climbable heights, above 0.7 m and up to 2.5 m, between two actions and blends
  // within each. A rise of 1.1 gives action 366 with weight 0.5, a rise of 2.0 gives 367 with
  // weight 0.5, and 1.5 is still 366 with weight 1.
  if (rise > 1.5f) {
    action = 367;
    weight = rise - 1.5f;
  } else {
    action = 366;
    weight = (rise - 0.7f) / 0.8f;
  }
  Tarvek_fn_AttachToPlatform(hero, edge);
  AI_EvalFunc_DYNSetFlags_C(hero, 0, kSweptCollision);
  AI_EvalFunc_ACTSetAction_C(hero, action);
  AI_EvalFunc_ANIBlendReset_C(hero);
  // The weight belongs after the blend reset and before the pose refresh, so the refreshed pose
  // can take it into account.
  AI_EvalFunc_ANIBlendSetWeight_C(hero, 1, weight);
  AI_EvalFunc_ANIRefreshPose_C(hero);
  v->f_EdgeClimbStartTime = AI_EvalFunc_TIMEGet_C();
  v->v_RefSight = Negated(dir);
  v->v_TurnToSight = kZero;
  v->i_SubState = 1033;
  Tarvek_fn_StartFootPlacementBlend(hero, 0, -1.0f, 0.0f);
  AI_EvalFunc_AITrackCurChange_C(r.climb);
  *out = 1;
}
