// The hero catching something from the air: the nearest catchable volume in
// front (a ledge to hang from or climb onto, a wall edge, a bar to swing on,
// an edge with its own hang set) or the crash after too high a fall, and the
// hang points (columns, poles, ropes) around the hero.
#include "ai/library/ai_act.h"
#include "ai/library/ai_ani.h"
#include "ai/library/ai_col.h"
#include "ai/library/ai_control.h"
#include "ai/library/ai_dyn.h"
#include "ai/library/ai_math.h"
#include "ai/library/ai_obj.h"
#include "ai/library/ai_snd.h"
#include "ai/library/ai_time.h"
#include "models/runtime/models.h"
#include "models/mechanisms/swing_pole/swing_pole.h"
#include "models/hero/tarvek/tarvek.h"
#include "models/hero/tarvek/tarvek_grab_common.h"
#include "models/hero/tarvek/tarvek_vars.h"
#include "models/level/timed_queue/timed_queue.h"

using namespace tarvek_grab;

namespace {

// An edge may carry several of these bits and the masks overlap, so the order of the tests in
// TryCatch decides how it is caught. Bit 0x400, for example, lies in kBar, kSpecial and
// kWallGroup: such an edge is tried as a bar first and handled as a wall if the swing does not
// apply.
constexpr u32 kCatchable = 0x4ff40fu;
constexpr u32 kSpecial = 0x4c1400u;
constexpr u32 kBar = 0x80400u;
constexpr u32 kWallGroup = 0x442403u;
constexpr u32 kOwnHangEdge = 0x1000u;
constexpr u32 kFromBehind = 0x1000au;
// On a ledge just the bits 0x80000, 0x20000, 0x10000 and 0x8000 of this mask can choose the
// action, because edges with its other bits have already gone to the wall branch or to
// OwnHangEdge.
constexpr u32 kSecondAction = 0x4f9400u;
constexpr u32 kWallNoLowPoint = 0x442000u;
constexpr u32 kWallBackOffset = 0x400400u;
constexpr u32 kBackOffsetEdge = 0x80000u;
constexpr u32 kHangPoint = 0x10u;
constexpr i32 kZoneHanging = 0x20, kZoneDescending = 0x200;

struct Refs {
  u32 marker = 0, queue = 0, crashSound = 0;
  AI_tdst_Model *movable = nullptr, *swingPole = nullptr;
  AI_tdst_Function *hang = nullptr, *hangOnTheMove = nullptr, *bar = nullptr;
};
const Refs& Resolve() {
  // The handles are kept in statics between calls and looked up again when the stamp asks for it,
  // so the returned reference stays valid for the whole catch.
  static MOD_tdst_ProcStamp stamp;
  static Refs r;
  if (stamp.MustResolve()) {
    r.marker = MOD_ResolveObject(0xbb0000ddu);
    r.queue = MOD_ResolveObject(0x320031fau);
    r.crashSound = MOD_ResolveSound(0xf00f0043u);
    r.movable = MOD_ResolveModel(0xb6002471u);
    r.swingPole = MOD_ResolveModel(0x33000f88u);
    r.hang = MOD_ResolveFunction(0xbb000019u);
    r.hangOnTheMove = MOD_ResolveFunction(0x057ccadbu);
    r.bar = MOD_ResolveFunction(0x057cca46u);
  }
  return r;
}

void Queue(const Refs& r, float duration, float value) {
  TimedQueue_AddEntry(MOD_Object(r.queue), 1, duration, value, value);
}
bool HasModel(OBJ_tdst_GameObject* o, AI_tdst_Model* m) { return o && m && AI_EvalFunc_AIHasModel_C(o, m); }
bool StandRoom(OBJ_tdst_GameObject* hero, const V& at, const V& n, float height) {
  // Starts at 0, so a probe that leaves the result unwritten counts as no room; the two helpers
  // below do the same.
  i32 ok = 0;
  Tarvek_CheckRoomAhead(hero, &at, &n, height, &ok);
  return ok != 0;
}
bool HandRoom(OBJ_tdst_GameObject* hero, const V& at, const V& n) {
  i32 ok = 0;
  Tarvek_fn_bHasRoomAhead(hero, &at, &n, &ok);
  return ok != 0;
}
bool HeadRoom(OBJ_tdst_GameObject* hero, const V& at) {
  i32 ok = 0;
  Tarvek_fn_bHasStandingRoom(hero, &at, &ok);
  return ok != 0;
}
void OneOrientStep(OBJ_tdst_GameObject* hero, const V& at, const V& sight, float time, i32 action, i32 fit,
                   AI_tdst_Function* next, i32 endAction) {
  // The number of steps is set to one before slot 0 is filled. This only prepares the move: the
  // caller still has to call Tarvek_fn_StartBhv_OrientToObject.
  Tarvek_fn_SetNbBhv_OrientToObjectTransitions(hero, 1);
  Tarvek_fn_TransitionToBhv_OrientToObject(hero, 0, &at, &sight, &kUp, time, action, fit, next, endAction);
}

// One catch attempt: what the steps measure and decide.
struct Catch {
  OBJ_tdst_GameObject* hero;
  Tarvek_tdst_Vars* v;
  const Refs& refs;
  Entry entry;
  // Copied out of the detection entry, like the fields below, because EndHang refills list 0 and
  // the entry index then no longer belongs to this edge.
  OBJ_tdst_GameObject* owner = nullptr;
  V pos{}, sight{}, n{}, c{}, e0{}, e1{};
  u32 f = 0;
  // fall is the drop since the fall began, h the height of the caught point above the hero's
  // position, and speed is raised to at least 2 before use.
  float fall = 0, speed = 0, vz = 0, h = 0, reach = 1.5f;
  // mustFace means the sight does not point along the edge normal, or the edge is special. across
  // means the edge runs within 20 degrees of the sight line, in either direction. behind is reused
  // by OwnHangEdge to mean a hang on the move.
  bool special = false, mustFace = true, behind = false, across = false, quick = false;
  i32 action = 0;
};

// The hang set in front of the caught volume: the action, the hang offset,
// the sub-state and the zone targets.
void Set1073(Catch& k, i32 action, const V& offset) {
  k.action = action;
  // Overwrites the whole offset, so the extra 0.15 that TryCatch takes off y has to come after
  // DecideHang.
  k.v->v_HangOffset = offset;
  k.v->i_SubState = 1073;
  const V target{0.0f, 0.3f, 0.0f};
  Tarvek_fn_StartZdeCentreBlend(k.hero, &target, 0.5f);
}

// The ledge and wall decisions: false when the catch is refused.
bool DecideHang(Catch& k, bool wall) {
  const u32 kk = k.f & kFromBehind;
  const float room = wall ? k.reach : 2.5f;
  const V high = wall ? V{0.0f, -0.5f, 1.4f} : V{0.0f, 0.0f, 2.4f};
  // With a kFromBehind bit the answer is simply mustFace. Without one, a point behind the hero
  // still counts as in front during the first 0.4 s in the air.
  const bool inFront = (kk == 0 || k.mustFace) &&
                       (kk != 0 || !k.behind || !AI_EvalFunc_TIMEElapsed_C(k.v->f_AirStartTime, 0.4f));
  if (!inFront) {
    V n2 = k.n;
    // Turns the normal to the sight's side, so the room is tested in the direction the hero is
    // looking.
    if (Dot(k.sight, k.n) < 0.0f) n2 = Neg(n2);
    if (k.special ? !k.behind : k.mustFace) return false;
    if (!StandRoom(k.hero, k.c, n2, room)) return false;
    Set1073(k, wall ? 186 : ((k.f & kSecondAction) ? 188 : 187), high);
    return true;
  }
  auto upper = [&](bool higher) {
    if (!k.mustFace || !StandRoom(k.hero, k.c, k.n, room)) return false;
    if (wall)
      Set1073(k, higher ? 179 : 182, high);
    else
      Set1073(k, higher ? ((k.f & kSecondAction) ? 181 : 180) : 183, high);
    return true;
  };
  // Walls with a kWallNoLowPoint bit skip the low catch: at h = 0.1 they go on to upper(false) and
  // hang with action 182.
  const bool lowTest = !(wall && (k.f & kWallNoLowPoint));
  if (k.h < 0.2f && lowTest) {
    if (!HandRoom(k.hero, k.c, k.n) || !k.mustFace) return false;
    // A low point normally gives sub-state 1071 with no offset. After a drop of more than 3.1,
    // during action 396 or without head room, the hero hangs below it instead, and for a ledge the
    // move is marked quick.
    if (k.fall > 3.1f || k.v->i_CurrentAction == 396 || !HeadRoom(k.hero, k.c)) {
      k.quick = !wall;
      return upper(false);
    }
    if (k.behind && kk == 0 && !(k.f & kBar)) return false;
    k.action = kk ? 185 : 184;
    k.v->v_HangOffset = kZero;
    k.v->i_SubState = 1071;
    return true;
  }
  // A point at h = 1.6 takes the higher action (179 for a wall, 180 or 181 for a ledge); one at h
  // = 0.5 takes 182 or 183.
  return upper(k.h >= 1.4f);
}

// The common end of a ledge or wall catch.
void EndHang(Catch& k) {
  OBJ_tdst_GameObject* hero = k.hero;
  Tarvek_tdst_Vars* v = k.v;
  AI_EvalFunc_COLDetectSphere_C(hero, 0, &k.c, 0.7f);
  // A hang point within 0.7 of the caught point takes precedence over the edge. The grab has its
  // own 0.4 s knock-off delay against 0.35 s in TryCatch, so shortly after a knock-off the edge is
  // still used.
  if (AI_EvalFunc_COLDetectFindNearest_C(0, &k.c, kSegment, static_cast<i32>(kHangPoint)) >= 0) {
    i32 grabbed = 0;
    Tarvek_TryGrabHangPoint(hero, 0, &grabbed);
    if (grabbed) {
      Tarvek_fn_SnapSword(hero, 0, 3);
      Tarvek_SetWeaponZonesActive(hero, 0, 0);
      // Sends the zone centre back to zero, replacing the target that Set1073 may have started.
      Tarvek_fn_StartZdeCentreBlend(hero, &kZero, 0.5f);
      return;
    }
  }
  if (!(k.owner && AI_EvalFunc_OBJTestTypeFlags_C(k.owner, 0x20))) Tarvek_fn_AttachToPlatform(hero, k.owner);
  AI_EvalFunc_COLSetZDEFlags_C(hero, kZoneHanging, kZoneDescending);
  const float d = Length(Sub(Add(k.pos, v->v_HangOffset), k.c));
  float t = 0.0f;
  if (k.quick || v->i_CurrentAction == 268) {
    t = 0.2f;
    if (k.quick) AI_EvalFunc_COLSetZDEActivation_C(hero, 0, 0x13);
  } else {
    // The travel speed passed is twice the hero's, so at least 4, because TryCatch keeps k.speed
    // at 2 or more.
    Tarvek_fn_fGetTimeToTravelAtSpeed(hero, d, 2.0f * k.speed, &t);
  }
  // Written as a negated comparison so that a time that is not a number also becomes 0.05.
  if (!(t >= 0.05f)) t = 0.05f;
  const V hand = Sub(Add(k.c, V{0.0f, 0.0f, 0.5f}), Scale(k.n, 0.1f));
  Tarvek_fn_ProbeGroundSurface(hero, &hand, 1);
  Tarvek_fn_SpawnLandingParticles(hero, &k.c, k.fall);
  // Starts 1 below the edge and 0.5 out along the normal and looks back against it, to find the
  // surface under the edge.
  const V wallFrom = Add(Add(k.c, V{0.0f, 0.0f, -1.0f}), Scale(k.n, 0.5f)), wallRay = Neg(k.n);
  Tarvek_fn_ProbeSurfaceAlongRay(hero, &wallFrom, &wallRay, 1);
  V n = k.n, c = k.c;
  i32 fit = 1;
  // These three actions come from the not-in-front branch of DecideHang. The hero keeps his
  // direction of sight and ends beyond the edge: for 186 with y = -0.5, back is 0.5 and the target
  // lies 0.5 past the point along -n. Height is left alone and the time is fixed at 0.1.
  if (k.action == 186 || k.action == 187 || k.action == 188) {
    if (Dot(k.sight, n) >= 0.0f) n = Neg(n);
    fit = 0;
    const float back = k.action == 186 ? -v->v_HangOffset.y : 0.5f - v->v_HangOffset.y;
    c = Sub(c, Scale(n, back));
    t = 0.1f;
  } else {
    // The offset is undone along the normal and in height: with (0, -0.5, 1.4) and an edge at z =
    // 5, the hero is placed 0.5 out on the normal's side at z = 3.6.
    c = Sub(c, Scale(n, v->v_HangOffset.y));
    c.z -= v->v_HangOffset.z;
  }
  Tarvek_fn_StopSecondaryAction222(hero);
  Tarvek_fn_SnapSword(hero, 0, 3);
  OneOrientStep(hero, c, Neg(n), t, k.action, fit, k.refs.hang, kNoEndAction);
  Tarvek_fn_StartBhv_OrientToObject(hero, 1, 1);
  Queue(k.refs, 0.1f, 140.0f);
  Tarvek_fn_NotifySpecialActor(hero, 354, nullptr);
  v->o_InteractionObject.Set(nullptr);
  v->i_HangSide = 0;
  v->b_HangSettled = 0;
  v->i_Behaviour = 7;
}

// An edge that brings its own hang set (a swinging carrier, a moving edge).
bool OwnHangEdge(Catch& k) {
  OBJ_tdst_GameObject* hero = k.hero;
  Tarvek_tdst_Vars* v = k.v;
  if (AI_EvalFunc_ACTTestItemFlags_C(hero, 8)) return false;
  Tarvek_fn_AttachToPlatform(hero, k.owner);
  Tarvek_fn_SetupHangType(hero, 0x10);
  // Read after Tarvek_fn_SetupHangType, so an idle action set there is the one used here.
  const i32 start = v->i_HangIdleAction;
  if (v->i_CurrentAction == 150 || v->i_CurrentAction == 48) {
    k.action = start;
    v->i_HangSide = 0;
    v->b_HangSettled = 0;
    k.behind = false;
  } else {
    k.action = 359;
    k.behind = true;
  }
  V n = k.entry.Direction();
  if (Dot(k.sight, n) < 0.0f) n = Neg(n);
  if (k.action != start) {
    V r, axis = kUp;
    AI_EvalFunc_MATHVecRotate_C(&n, &axis, 1.570796f, &r);
    V speed;
    AI_EvalFunc_DYNGetSpeed_C(hero, &speed);
    // Takes the sideways part, along r, out of the flat speed and keeps the part along the edge
    // normal. With n along y and a flat speed of (3, 4), 4 remains, which is above 1 and gives the
    // hang on the move. The rr test avoids dividing by zero when the normal has no horizontal
    // part.
    const V flat = Flat(speed);
    const float rr = Dot(r, r);
    const V g = rr > 0.0f ? Sub(flat, Scale(r, Dot(flat, r) / rr)) : flat;
    const float gl = Length(g);
    if (gl > 1.0f) {
      k.action = 359;
      k.behind = true;
    } else {
      k.behind = false;
      k.action = gl > 0.5f ? 181 : 180;
    }
  }
  v->v_HangOffset = V{0.0f, -0.05f, 2.4f};
  v->i_SubState = 1073;
  AI_EvalFunc_COLSetZDEActivation_C(hero, 0, 0x13);
  AI_EvalFunc_COLSetZDEFlags_C(hero, kZoneHanging, kZoneDescending);
  // The offset is turned with the hero's present orientation, so the target is the place where his
  // hands meet the point as he faces now.
  V offset;
  AI_EvalFunc_MATHLocalToGlobal_C(hero, &v->v_HangOffset, &offset);
  const V c = Sub(k.c, offset);
  v->i_SwingJump = -1;
  v->b_SwingBoost = 1;
  v->i_HangBlendItem = 0;
  v->i_EdgeSwingJump = 0;
  v->i_SwingCount = 0;
  v->f_MoveBlend = 0.0f;
  AI_EvalFunc_ANIBlendReset_C(hero);
  Tarvek_fn_StopSecondaryAction222(hero);
  // On the move, control passes to hangOnTheMove with 348 as end action; otherwise it passes to
  // the ordinary hang with no end action.
  if (k.behind) {
    v->i_HangCornerPending = 0;
    OneOrientStep(hero, c, n, 0.1f, k.action, 1, k.refs.hangOnTheMove, 348);
  } else {
    OneOrientStep(hero, c, n, 0.1f, k.action, 0, k.refs.hang, kNoEndAction);
  }
  Tarvek_fn_StartBhv_OrientToObject(hero, 1, 1);
  if (k.action == start)
    AI_EvalFunc_ACTSetActionWithTransition_C(hero, static_cast<i32>(static_cast<u32>(start) | 0x80000000u), 151, 16,
                                             4);
  if (HasModel(k.owner, k.refs.swingPole)) {
    v->o_InteractionObject.Set(k.owner);
    SwingPole_SetGrabType(k.owner, k.behind ? 1 : 2);
  } else {
    v->o_InteractionObject.Set(nullptr);
  }
  Queue(k.refs, 0.1f, 140.0f);
  if (k.fall > 3.0f) Tarvek_fn_NotifySpecialActor(hero, 354, nullptr);
  v->i_Behaviour = 7;
  return true;
}

// A bar caught across: the swing.
void BarSwing(Catch& k) {
  OBJ_tdst_GameObject* hero = k.hero;
  Tarvek_tdst_Vars* v = k.v;
  const V hand = Add(k.c, V{0.0f, 0.0f, 0.5f});
  Tarvek_fn_ProbeGroundSurface(hero, &hand, 1);
  Tarvek_fn_SpawnLandingParticles(hero, &k.c, k.fall);
  Tarvek_fn_StopSecondaryAction222(hero);
  Tarvek_fn_AttachToPlatform(hero, k.owner);
  // The hero is turned along the bar, towards the end he is already looking at.
  V d = Unit(Flat(Sub(k.e1, k.e0)));
  if (Dot(k.sight, d) < 0.0f) d = Neg(d);
  // 335 is the hard catch after a fall of 3 or more, and the one case here that notifies the
  // special actor. Coming from action 333 gives 323 whatever the fall.
  i32 action = 335;
  if (v->i_CurrentAction == 333)
    action = 323;
  else if (k.fall < 3.0f)
    action = 334;
  else
    Tarvek_fn_NotifySpecialActor(hero, 354, nullptr);
  Queue(k.refs, 0.1f, 140.0f);
  OneOrientStep(hero, k.c, d, 0.1f, action, 0, k.refs.bar, kNoEndAction);
  Tarvek_fn_StartBhv_OrientToObject(hero, 1, 1);
  Tarvek_fn_StartFootPlacementBlend(hero, 1, 10.0f, 0.0f);
  Tarvek_fn_SetExpression(hero, 3, 0, 1.0f);
  Tarvek_fn_PlayReaction(hero, 0, 1.0f);
  AI_EvalFunc_COLSetZDEFlags_C(hero, kZoneHanging, kZoneDescending);
  AI_EvalFunc_DYNSetFlags_C(hero, kSweptCollision, 0);
  const V down{0.0f, 0.0f, -1.0f};
  AI_EvalFunc_DYNSetExtraVector_C(hero, &down);
  v->i_Behaviour = 15;
  v->i_SubState = 1501;
  v->o_InteractionObject.Set(nullptr);
  v->f_BalanceValue = 0.0f;
}

// Finds the nearest edge in a box round the hero, measures it into a Catch, then refuses it or
// hands it to one of the crash, bar, wall, own-hang or ledge cases. A refusal is not free of side
// effects: the marker, v_EdgeDirection and the hang type may already have been set.
bool TryCatch(OBJ_tdst_GameObject* hero, Tarvek_tdst_Vars* v, const Refs& refs) {
  if (!AI_EvalFunc_TIMEElapsed_C(v->f_KnockOffTime, 0.35f)) return false;
  const V boxA{-0.3f, -0.7f, -0.1f}, boxB{0.3f, 0.5f, 2.5f};
  if (!AI_EvalFunc_COLDetectBox_C(hero, 0, &boxA, &boxB) || AI_EvalFunc_COLDetectGetCount_C(0) == 0) return false;
  Catch k{hero, v, refs, Entry{0, -1}};
  k.pos = PositionOf(hero);
  k.sight = SightOf(hero);
  k.entry.e = AI_EvalFunc_COLDetectFindNearest_C(0, &k.pos, kSegment, static_cast<i32>(kCatchable));
  if (k.entry.e < 0 || !k.entry.Finite()) return false;
  // While the hero is not descending the fall counts as 0, so the crash cannot happen on the way
  // up.
  k.fall = v->b_Descending ? v->f_FallStartZ - k.pos.z : 0.0f;
  k.n = k.entry.Direction();
  k.f = k.entry.Flags();
  k.owner = k.entry.Object();
  k.special = (k.f & kSpecial) != 0;
  k.mustFace = k.special || !(Dot(k.sight, k.n) > 0.0f);
  k.c = k.entry.NearestTo(Add(k.pos, kUp));
  MoveMarker(refs.marker, k.c);
  const V rel = Sub(k.c, k.pos);
  V local;
  AI_EvalFunc_MATHGlobalToLocal_C(hero, &rel, &local);
  if (k.f == kOwnHangEdge && (v->i_CurrentAction == 356 || v->i_CurrentAction == 357) &&
      AI_EvalFunc_ACTGetActionItem_C(hero) == 0 && AI_EvalFunc_ANIGetLayerFrame_C(hero, 0) < 3.0f)
    return false;
  // Forward is negative y here. A point at y = -0.1 already counts as behind for most edges but
  // not for a pure own-hang edge, whose limit is 0.1. Points behind are accepted only up to 0.2
  // above the hero.
  if (local.y > (k.f == kOwnHangEdge ? 0.1f : -0.2f)) {
    k.behind = true;
    if (local.z > 0.2f) return false;
  }
  if (k.special) {
    V u = Flat(rel);
    if (std::fabs(u.x) < 0.0001f && std::fabs(u.y) < 0.0001f && std::fabs(u.z) < 0.0001f)
      u = k.sight;
    else
      u = Unit(u);
    // The normal of a special edge is turned to face the hero, whichever side he comes from. The
    // sight stands in for the direction when the point is straight above or below him.
    if (Dot(u, k.n) > 0.0f) k.n = Neg(k.n);
  }
  k.e0 = k.entry.End(0);
  k.e1 = k.entry.End(1);
  const V run = Sub(k.e1, k.e0);
  const float angle = AI_EvalFunc_MATHVecAngle_C(&run, &k.sight);
  k.across = angle < 0.349066f || angle > 2.792527f;
  V onSegment;
  AI_EvalFunc_MATHSegmentClosestPointMargin_C(&k.c, &k.e0, &k.e1, 0.5f, &onSegment);
  // From here on c is the point found with a margin of 0.5 to the ends of the edge; the height and
  // the hang position use it, while the behind test used the earlier one.
  k.c = onSegment;
  MoveMarker(refs.marker, k.c);
  v->v_EdgeDirection = k.n;
  V speed;
  AI_EvalFunc_DYNGetSpeed_C(hero, &speed);
  k.speed = Length(speed);
  if (!(k.speed >= 2.0f)) k.speed = 2.0f;
  k.vz = speed.z;
  k.h = k.c.z - k.pos.z;
  // The crash comes before the height and owner refusals, so a fall of more than 7 ends here on
  // edges those would reject. It reports success although the hero does not hang.
  if (k.fall > 7.0f) {
    AI_EvalFunc_SNDPlay_C(hero, 2, refs.crashSound);
    v->b_FallCryPlayed = 0;
    v->f_EdgeStopTime = AI_EvalFunc_TIMEGet_C();
    Queue(refs, 0.15f, 180.0f);
    AI_EvalFunc_ACTSetActionWithTransition_C(hero, 399, 73, 16, 4);
    AI_EvalFunc_DYNSetSpeed_C(hero, &kZero);
    const V back = Neg(k.n);
    AI_EvalFunc_OBJSetSightAndBanking_C(hero, &back, &kUp);
    return true;
  }
  if (k.h > 2.0f && v->i_CurrentAction != 150) return false;
  if (k.h < 0.1f && v->i_CurrentAction == v->i_PoleLandAction) return false;
  // While still rising, the hero does not catch an edge near his feet, so a jump is not cut short
  // at its start.
  if (k.h < 0.2f && k.vz > 0.0f) return false;
  if (k.h > 1.2f && !AI_EvalFunc_TIMEElapsed_C(v->f_LetGoTime, 0.3f)) return false;
  if (k.owner && AI_EvalFunc_OBJTestTypeFlags_C(k.owner, 8)) return false;
  k.reach = HasModel(k.owner, refs.movable) ? 2.0f : 1.5f;
  if (k.f & kBar) {
    if (AI_EvalFunc_ACTTestItemFlags_C(hero, 8)) return false;
    // A bar that fails this test is not refused: it goes on as a wall if it has a kWallGroup bit
    // and as a ledge otherwise.
    if (k.across && k.h < 0.02f) {
      BarSwing(k);
      return true;
    }
  }
  if (k.f & kWallGroup) {
    Tarvek_fn_SetupHangType(hero, 1);
    if (!DecideHang(k, true)) return false;
    // Applied to the offset DecideHang has just stored: y = -0.5 becomes -0.65.
    if (k.f & kWallBackOffset) v->v_HangOffset.y -= 0.15f;
  } else if (k.f & kOwnHangEdge) {
    return OwnHangEdge(k);
  } else {
    Tarvek_fn_SetupHangType(hero, 2);
    if (!DecideHang(k, false)) return false;
    // Compared for equality, so a ledge with further bits beside 0x80000 keeps its offset.
    if (k.f == kBackOffsetEdge) v->v_HangOffset.y -= 0.15f;
    AI_EvalFunc_COLSetZDEActivation_C(hero, 0, 0x12);
  }
  EndHang(k);
  return true;
}

// The column, pole or rope grabs on a detection list.
void GrabOnList(OBJ_tdst_GameObject* hero, i32 list, i32* out) {
  Tarvek_TryGrabColumn(hero, list, out);
  if (!*out) Tarvek_TryGrabColumnOrRope(hero, list, out);
}

}  // namespace

// Gives 1 when the catch, or the crash, has taken over the hero, and 0 when he simply goes on
// falling.
void Tarvek_TryCatchInAir(OBJ_tdst_GameObject* hero, i32* out) {
  const Refs& refs = Resolve();
  MOD_ProcFrame frame(hero);
  Tarvek_tdst_Vars* v = Tarvek_Vars(frame.Instance());
  *out = v && TryCatch(hero, v, refs) ? 1 : 0;
}

void Tarvek_TryGrabHangPoint(OBJ_tdst_GameObject* hero, i32 list, i32* out) {
  MOD_ProcFrame frame(hero);
  Tarvek_tdst_Vars* v = Tarvek_Vars(frame.Instance());
  *out = 0;
  if (!v || !AI_EvalFunc_TIMEElapsed_C(v->f_KnockOffTime, 0.4f)) return;
  // -2 asks for a fresh search within 2 of a point 0.8 above the hero, which overwrites list 0.
  // With another value the caller must have filled that list.
  if (list == -2) {
    const V centre{0.0f, 0.0f, 0.8f};
    AI_EvalFunc_COLDetectSphereLocal_C(hero, 0, &centre, 2.0f);
    list = 0;
  }
  GrabOnList(hero, list, out);
}

// Searches into list 1, leaving list 0 as it was, and tries the column grab alone, without the
// knock-off delay of Tarvek_TryGrabHangPoint.
void Tarvek_TryGrabHangPointInBox(OBJ_tdst_GameObject* hero, i32* out) {
  MOD_ProcFrame frame(hero);
  const V a{-0.6f, -0.7f, 0.0f}, b{0.6f, 0.0f, 2.0f};
  AI_EvalFunc_COLDetectBox_C(hero, 1, &a, &b);
  Tarvek_TryGrabColumn(hero, 1, out);
}
