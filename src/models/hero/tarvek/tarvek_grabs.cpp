// The hero taking hold of what is near it: a column, a pole held from one
// side or a rope; the edge under its feet (drop to hang, or a stop before a
// big drop); a hold or a beam in front; and the object of the edge through
// the stored grab point.
#include "ai/library/ai_act.h"
#include "ai/library/ai_ani.h"
#include "ai/library/ai_col.h"
#include "ai/library/ai_dyn.h"
#include "ai/library/ai_math.h"
#include "ai/library/ai_mdf.h"
#include "ai/library/ai_obj.h"
#include "ai/library/ai_time.h"
#include "models/runtime/models.h"
#include "models/hero/tarvek/tarvek.h"
#include "models/hero/tarvek/tarvek_grab_common.h"
#include "models/hero/tarvek/tarvek_vars.h"
#include "models/level/timed_queue/timed_queue.h"
#include "sound/sndi/sndi.h"

using namespace tarvek_grab;

namespace {

constexpr u32 kColumn = 16u;
// kClimbable is the column, pole and rope bits together: 16 + 32 + 64 = 0x70.
constexpr u32 kPoleOrRope = 0x60u, kPole = 32u, kRope = 64u, kClimbable = 0x70u;
constexpr u32 kDropEdge = 0x43e00fu;
constexpr u32 kLowerEdge = 0x1000au;
constexpr u32 kHoldOrBeam = 0x8040au, kBeam = 0x80400u;
constexpr u32 kCatchable = 0x4ff40fu;
constexpr i32 kReportGround = 0x40, kReportWall = 0x80;
// Used in place of a contact mask to ask for the surface flags of the last ray's hit, so it has to
// follow that ray directly.
constexpr i32 kLastRayHit = 0xffff;
constexpr i32 kSheathe = 437;
constexpr float kHalfPi = 1.570796f;

// Object handles are turned into pointers with MOD_Object at each use; the functions are the ones
// the hero goes on to after each kind of grab.
struct Refs {
  u32 marker = 0, queue = 0, heroObject = 0, rayOwner = 0;
  AI_tdst_Function *column = nullptr, *poleOrRope = nullptr, *hang = nullptr, *hold = nullptr, *beam = nullptr;
};
const Refs& Resolve() {
  static MOD_tdst_ProcStamp stamp;
  static Refs r;
  if (stamp.MustResolve()) {
    r.marker = MOD_ResolveObject(0xbb0000ddu);
    r.queue = MOD_ResolveObject(0x320031fau);
    r.heroObject = MOD_ResolveObject(0xcc000431u);
    r.rayOwner = MOD_ResolveObject(0x330057fdu);
    r.column = MOD_ResolveFunction(0x057cc848u);
    r.poleOrRope = MOD_ResolveFunction(0xbb000024u);
    r.hang = MOD_ResolveFunction(0xbb000019u);
    r.hold = MOD_ResolveFunction(0x4e000910u);
    r.beam = MOD_ResolveFunction(0x057cca46u);
  }
  return r;
}

void Queue(const Refs& r) { TimedQueue_AddEntry(MOD_Object(r.queue), 1, 0.1f, 140.0f, 140.0f); }
bool InAir(const Tarvek_tdst_Vars* v) { return v->i_Behaviour == 4 || v->i_Behaviour == 5; }

// A wall or ground report on a surface with the flag.
bool OnSurfaceWith(OBJ_tdst_GameObject* hero, i32 flag) {
  // The flags of a report are read just when that report exists. The wall is asked before the
  // ground, but either one is enough.
  for (i32 mask : {kReportWall, kReportGround})
    if (AI_EvalFunc_COLHasReport_C(hero, mask) && (AI_EvalFunc_COLGetReportSurfaceFlags_C(hero, mask) & flag))
      return true;
  return false;
}

// A ray of the probe object, filtered by the hero's zone flags, never
// hitting the hero.
bool ProbeHits(OBJ_tdst_GameObject* hero, const Refs& r, const V& from, const V& ray) {
  return AI_EvalFunc_COLRayCastEx_C(MOD_Object(r.rayOwner), &from, &ray, -1, 0, 0, 2, AI_EvalFunc_COLGetZDEFlags_C(hero),
                                    MOD_Object(r.heroObject)) != nullptr;
}

float FirstItemDuration(OBJ_tdst_GameObject* hero, i32 action) {
  return AI_EvalFunc_ACTGetItemDuration_C(hero, action, 0);
}

// side is taken by value because the search rescales and may reverse its argument. A zero result
// means both ways are blocked.
V FreeDirection(OBJ_tdst_GameObject* hero, const V& at, V side, const V& up) {
  V out;
  Tarvek_fn_vFindFreeDirection(hero, &at, &side, &up, &out);
  return out;
}

// The segment a grab takes, oriented upward.
struct Held {
  Entry entry;
  OBJ_tdst_GameObject* object = nullptr;
  V e0{}, e1{}, nearest{}, u{};
  float length = 0.0f;
};
// Orienting comes before the ends are read, since it decides which one is e0, the lower end from
// which heights are measured. f_ColumnLength is written here, so it changes even if the grab is
// refused afterwards.
Held Measure(OBJ_tdst_GameObject* hero, Tarvek_tdst_Vars* v, i32 list, i32 e, const V& pos) {
  Held s{Entry{list, e}};
  s.object = s.entry.Object();
  AI_EvalFunc_COLDetectOrientSegment_C(list, e, &kUp);
  s.e0 = s.entry.End(0);
  s.e1 = s.entry.End(1);
  s.nearest = s.entry.NearestTo(pos);
  const V d = Sub(s.e1, s.e0);
  s.length = Length(d);
  s.u = Unit(d);
  v->f_ColumnLength = s.length;
  (void)hero;
  return s;
}

// The commit of a column, pole or rope grab.
void Commit(OBJ_tdst_GameObject* hero, Tarvek_tdst_Vars* v, const Refs& r, const Held& s,
            OBJ_tdst_GameObject* object, const V& at, const V& facing, float time, i32 action,
            AI_tdst_Function* next) {
  // Reached after the last test, so nothing here is undone. The object becomes both the
  // interaction object, which later grabs compare with, and the hero's father, so that he moves
  // along with it.
  v->o_InteractionObject.Set(object);
  v->o_ClimbSupport.Set(nullptr);
  v->i_ClimbSurfaceKind = 0;
  v->i_Behaviour = 9;
  AI_EvalFunc_OBJSetFather_C(hero, object);
  // Reads the segment through its list entry again, so that list must not be refilled between
  // measuring and committing.
  SNDI_SetSoundParamValue(hero, AI_EvalFunc_COLDetectGetSegmentData_C(s.entry.list, s.entry.e));
  MoveMarker(r.marker, at);
  Tarvek_fn_StopSecondaryAction222(hero);
  // One transition is announced, filled in at index 0 and then started. The edge, hold and beam
  // moves below keep the same order.
  Tarvek_fn_SetNbBhv_OrientToObjectTransitions(hero, 1);
  Tarvek_fn_TransitionToBhv_OrientToObject(hero, 0, &at, &facing, &kUp, time, action, 0, next, kNoEndAction);
  Tarvek_fn_StartBhv_OrientToObject(hero, 1, 1);
  Tarvek_fn_StartFootPlacementBlend(hero, 0, 10.0f, 0.0f);
  AI_EvalFunc_DYNSetFlags_C(hero, 0, kSweptCollision);
}

// The list a column, pole or rope grab looks in: refilled when the surface
// asks for it; -1 when there is none.
i32 GrabList(OBJ_tdst_GameObject* hero, i32 list, bool refill, float radius) {
  // A refill overwrites list 0, whichever list the caller handed in, and the search then goes on
  // in list 0.
  if (refill) {
    const V centre{0.0f, 0.0f, 0.8f};
    AI_EvalFunc_COLDetectSphereLocal_C(hero, 0, &centre, radius);
    return 0;
  }
  return list;
}

// Finds the nearest column segment and works out a height h along it, a side to hold it from, a
// facing and an action. The choice depends on whether the hero comes from a hang (behaviour 7),
// from the air (4 or 5) or from elsewhere. Most refusals come before any state is changed.
bool GrabColumn(OBJ_tdst_GameObject* hero, Tarvek_tdst_Vars* v, const Refs& r, i32 list) {
  list = GrabList(hero, list, OnSurfaceWith(hero, 8), 1.2f);
  if (list < 0 || AI_EvalFunc_COLDetectGetCount_C(list) == 0) return false;
  const V pos = PositionOf(hero), sight = SightOf(hero);
  const i32 e = AI_EvalFunc_COLDetectFindNearest_C(list, &pos, kSegment, static_cast<i32>(kColumn));
  if (e < 0 || !Entry{list, e}.Finite()) return false;
  // In behaviour 4 the column still stored as the interaction object is not taken again.
  if (v->i_Behaviour == 4 && Entry{list, e}.Object() == v->o_InteractionObject.Get()) return false;
  Held s = Measure(hero, v, list, e, pos);
  // From 1 above the hero's position to just above the nearest point. The column itself may be
  // hit, but something else in between refuses the grab.
  const V from = Add(pos, kUp), ray = Sub(Add(s.nearest, V{0.0f, 0.0f, 0.2f}), from);
  OBJ_tdst_GameObject* hit = AI_EvalFunc_COLRayCast_C(hero, &from, &ray, -1, 0, 0, 1);
  if (hit && hit != s.object) return false;
  const float length = s.length;
  // Height above the lower end, in steps of 0.5.
  float h = AI_EvalFunc_MATHSnap_C(Length(Sub(s.e0, s.nearest)), 0.5f);
  const V toN = Unit(Flat(Sub(s.nearest, pos)));
  V side = s.entry.Direction();
  // side is made to point from the column towards the hero, and facing from the hero towards the
  // column.
  if (Dot(Flat(side), toN) > 0.0f) side = Neg(side);
  V facing = Neg(side);
  const bool inFront = Dot(toN, sight) >= 0.0f;
  // True within the last 2 units of the segment: with a length of 6, a height of 4.5 counts and
  // 4.0 does not.
  const bool nearTop = length - 2.0f < h;
  i32 action = 306;
  float time = 0.1f;
  // From a hang the stick must be pushed past a quarter and not away from the column, the hero
  // must look roughly along or against facing, and the nearest point must be less than 1 away.
  if (v->i_Behaviour == 7) {
    if (!(v->f_StickRatio > 0.25f)) return false;
    V stick, axis = kUp;
    AI_EvalFunc_MATHVecRotate_C(&sight, &axis, -v->f_StickAngle, &stick);
    if (Dot(stick, toN) < 0.0f) return false;
    const float a = AI_EvalFunc_MATHVecAngle_C(&sight, &facing);
    if (a > 0.785398f && a < 2.356194f) return false;
    if (!(Length(Sub(s.nearest, pos)) < 1.0f)) return false;
    // The product is negative when the hero looks the other way, which reverses facing so that he
    // keeps looking the way he does. Angles between 45 and 135 degrees were refused just above.
    facing = Scale(facing, Dot(sight, facing));
    side = Neg(facing);
    if (v->i_HangIdleAction == 152) h += 0.5f;
  } else if (InAir(v)) {
    if (h > 0.5f && nearTop) {
      // Near the top, two rays run 2 units down along the column, 0.5 off its axis, one on the
      // hero's side and one on the far side, to see where his body would fit.
      const V down = Scale(s.u, -2.0f);
      const bool nearBlocked = ProbeHits(hero, r, Add(s.e1, Scale(side, 0.5f)), down);
      const bool farBlocked = ProbeHits(hero, r, Sub(s.e1, Scale(side, 0.5f)), down);
      if (nearBlocked && farBlocked) {
        MOD_Report("No room in front or in back... panicking!!!");
        return false;
      }
      // In front with the near side free he takes hold 2 below the top. In front with it blocked
      // he goes to the far side, and from behind with it free he turns round; both of these use
      // action 295 at 0.5 below the top. From behind with it blocked there is no grab.
      if (inFront && !nearBlocked) {
        h = length - 2.0f;
        time = 0.2f;
      } else if (inFront) {
        h = length - 0.5f;
        side = Neg(side);
        action = 295;
      } else if (!nearBlocked) {
        h = length - 0.5f;
        facing = Neg(facing);
        action = 295;
      } else {
        return false;
      }
      if (action == 295) time = FirstItemDuration(hero, 295);
    } else {
      if (h <= 0.5f) {
        // The ray reaches 1 below the lower end. If there is no ground and the hero is in
        // behaviour 4 or at the very bottom, h = -1 places him below the end of the column with
        // action 310.
        const V from2 = Add(s.e0, V{0.0f, 0.0f, 0.5f}), down{0.0f, 0.0f, -1.5f};
        const bool ground = AI_EvalFunc_COLRayCast_C(hero, &from2, &down, -1, 0, 0, 2) != nullptr;
        if (!ground && (v->i_Behaviour == 4 || h <= 0.1f)) {
          h = -1.0f;
          action = 310;
        }
      }
      // The side may come back reversed, or zero when neither way has room; the zero case is
      // refused further down.
      side = FreeDirection(hero, s.nearest, side, s.u);
      facing = Neg(side);
    }
    Queue(r);
  } else {
    i32 pressed = 0;
    Tarvek_fn_bIsButtonJustPressed(hero, v->i_PadIndex, 0, &pressed);
    const float toward = Dot(sight, toN);
    // Without a button press the hero must push the stick at least a quarter and within 45 degrees
    // of straight ahead, and look within 45 degrees of the column (cosine 0.707107). A press
    // loosens this to 80 degrees (0.173648).
    if (!pressed) {
      if (!(v->f_MoveStickRatio >= 0.25f) || !(toward >= 0.707107f) ||
          !(std::fabs(v->f_MoveStickAngle) <= 0.785398f))
        return false;
    } else if (!(toward >= 0.173648f)) {
      return false;
    }
    // Below the top region he takes hold at his own height on a side with room. Near the top he
    // goes over to the far side, 0.5 below the end.
    if (!nearTop) {
      action = 305;
      MoveMarker(r.marker, s.nearest);
      side = FreeDirection(hero, s.nearest, side, s.u);
      facing = Neg(side);
    } else {
      h = length - 0.5f;
      side = Neg(side);
      action = 295;
    }
    // The move lasts as long as the first item of its action, so position and animation finish
    // together.
    time = FirstItemDuration(hero, action);
  }
  // Catches the zero direction from the search for a free side. This is the last refusal, so the
  // lasting changes to collision, camera and sub-state come after it.
  if (facing.x == 0.0f && facing.y == 0.0f && facing.z == 0.0f) return false;
  const float radius = AI_EvalFunc_COLDetectGetRadius_C(list, e);
  // The target lies h along the segment and 0.5 outside the column's surface: a radius of 0.1 puts
  // it 0.6 from the axis when side is unit length.
  const V at = Add(Add(s.e0, Scale(s.u, h)), Scale(side, radius + 0.5f));
  v->i_SubState = 1093;
  AI_EvalFunc_COLSetZDEFlags_C(hero, 12, 512);
  Tarvek_fn_SetCameraFocusPoint(hero, &s.nearest);
  Commit(hero, v, r, s, s.object, at, facing, time, action, r.column);
  return true;
}

bool GrabPoleOrRope(OBJ_tdst_GameObject* hero, Tarvek_tdst_Vars* v, const Refs& r, i32 list) {
  const V centre{0.0f, 0.0f, 0.8f};
  if (OnSurfaceWith(hero, 2)) {
    AI_EvalFunc_COLDetectSphereLocal_C(hero, 0, &centre, 1.2f);
    // The second surface kind widens the search from 1.2 to 3.0, but its flags must equal 4
    // exactly, not just contain it.
    list = 0;
  } else if (AI_EvalFunc_COLHasReport_C(hero, 0x2000) && AI_EvalFunc_COLGetReportSurfaceFlags_C(hero, 0x2000) == 4) {
    AI_EvalFunc_COLDetectSphereLocal_C(hero, 0, &centre, 3.0f);
    list = 0;
  }
  if (list < 0 || AI_EvalFunc_COLDetectGetCount_C(list) == 0) return false;
  const V pos = PositionOf(hero), sight = SightOf(hero);
  const i32 e = AI_EvalFunc_COLDetectFindNearest_C(list, &pos, kSegment, static_cast<i32>(kPoleOrRope));
  if (e < 0 || !Entry{list, e}.Finite()) return false;
  const Entry entry{list, e};
  OBJ_tdst_GameObject* object = entry.Object();
  OBJ_tdst_GameObject* current = v->o_InteractionObject.Get();
  if (object == current) return false;
  // An exact comparison: a segment with further flags beside the rope bit is handled as a pole.
  const bool rope = entry.Flags() == kRope;
  if (rope) {
    // For a rope the object to hold is the one attached to it. That is what gets stored as the
    // interaction object, so the comparison with the current one has to be made again after the
    // swap.
    object = object ? AI_EvalFunc_MDFRopeGetAttached_C(object) : nullptr;
    if (!object || object == current) return false;
  }
  Held s = Measure(hero, v, list, e, pos);
  const float length = s.length;
  const float d0 = Length(Sub(s.e0, s.nearest));
  V facing = Unit(Sub(s.nearest, pos));
  // An end counts as top or bottom just when no other climbable segment joins on there; across a
  // joint the hero can simply climb on.
  const bool nearTop =
      length - 2.0f < d0 && AI_EvalFunc_COLDetectFindConnected_C(list, e, kSegment, kClimbable, 1) < 0;
  const bool nearBottom = d0 <= 0.5f && AI_EvalFunc_COLDetectFindConnected_C(list, e, kSegment, kClimbable, 0) < 0;
  float h = d0, time = 0.1f;
  i32 action;
  // From the air the bottom is tested before the top, so a segment short enough to be both puts
  // him at its lower end. Away from both ends he keeps the height he arrived at.
  if (v->i_Behaviour == 4) {
    if (nearBottom) {
      h = 0.0f;
    } else if (nearTop) {
      h = length - 2.0f;
      time = 0.2f;
    }
    action = rope ? 263 : 248;
    Queue(r);
  } else {
    // From other behaviours he must look within 45 degrees of it. Away from the top a pole is
    // taken 0.5 above the nearest point with action 226, a rope at that point with action 251.
    if (!(Dot(sight, Unit(Flat(Sub(s.nearest, pos)))) >= 0.707107f)) return false;
    if (nearTop) {
      h = length - 0.5f;
      action = 226;
    } else if (!rope) {
      h = d0 + 0.5f;
      action = 226;
    } else {
      action = 251;
    }
    time = FirstItemDuration(hero, action);
  }
  v->i_SubState = rope ? 1092 : 1091;
  // A rope has no side to face, so the hero's own sight is snapped to the attached object's axes;
  // for a pole it is the direction towards it.
  if (rope) facing = sight;
  Tarvek_fn_vSnapDirToObjectAxes(hero, object, &facing, &v->v_ClimbFacing);
  facing = v->v_ClimbFacing;
  V at = Add(s.e0, Scale(s.u, h));
  V speed;
  AI_EvalFunc_DYNGetSpeed_C(hero, &speed);
  v->v_GrabSpeed = speed;
  v->b_GrabWithSwing = 0;
  if (!rope) {
    Tarvek_SetupZde(hero, 3);
    Tarvek_fn_SetCameraFocusPoint(hero, &s.nearest);
    // A pole is held from 0.5 outside its surface, while on a rope the hero's target stays on the
    // line itself.
    at = Add(at, Scale(Neg(facing), AI_EvalFunc_COLDetectGetRadius_C(list, e) + 0.5f));
    AI_EvalFunc_COLSetZDEFlags_C(hero, 6, 640);
  } else {
    // Just the level part of the speed counts: (0.8, 0.8, -5) has a level length of about 1.13 and
    // starts a swing, a straight fall does not.
    if (Length(Flat(speed)) > 1.0f) v->b_GrabWithSwing = 1;
    AI_EvalFunc_COLSetZDEActivation_C(hero, 0, 19);
  }
  AI_EvalFunc_COLSetZDEFlags_C(hero, 0, 512);
  Tarvek_fn_SetupClimbType(hero, rope ? static_cast<i32>(kRope) : static_cast<i32>(kPole));
  Tarvek_fn_SnapSword(hero, 0, 3);
  Tarvek_fn_SetExpression(hero, 2, 0, 2.0f);
  Tarvek_fn_PlayReaction(hero, 0, 0.5f);
  Commit(hero, v, r, s, object, at, facing, time, action, r.poleOrRope);
  return true;
}

// The drop under a point beyond the edge: 100 with nothing below, 10 on a
// steep or sliding surface or over a lower edge, else the height.
float DropBelow(OBJ_tdst_GameObject* hero, const V& edge, const V& dir, const V& pos) {
  // Starts 0.3 beyond the edge and 0.5 above it and ends 10 below it, so a hit gives at most about
  // 10 and 100 stands out as no ground at all.
  const V from = Add(Add(edge, Scale(dir, 0.3f)), V{0.0f, 0.0f, 0.5f}), ray{0.0f, 0.0f, -10.5f};
  if (!AI_EvalFunc_COLRayCast_C(hero, &from, &ray, -1, 0, 0, 1)) return 100.0f;
  V hit, normal;
  AI_EvalFunc_COLGetRayHitPoint_C(hero, &hit);
  AI_EvalFunc_COLGetRayHitNormal_C(hero, &normal);
  // Slopes steeper than 45 degrees, or a surface with flag 0x100, count as a drop of 10, which
  // passes each of the limits used by the caller.
  if (normal.z < 0.707107f || (AI_EvalFunc_COLGetReportSurfaceFlags_C(hero, kLastRayHit) & 0x100)) return 10.0f;
  const float drop = edge.z - hit.z;
  if (drop > 2.5f) {
    const float hz = hit.z - pos.z;
    const V a{-0.4f, -1.0f, hz - 0.5f}, b{0.4f, 0.0f, hz + 0.5f};
    // The box goes into list 1 because list 0 still holds the edge being judged, which is read
    // again if the hero drops. Its corners are relative to the hero: a hit 3 below him gives z
    // from -3.5 to -2.5.
    AI_EvalFunc_COLDetectBox_C(hero, 1, &a, &b);
    if (AI_EvalFunc_COLDetectFindNearest_C(1, &hit, kSegment, static_cast<i32>(kLowerEdge)) >= 0) return 10.0f;
  }
  return drop;
}

// kNone refuses the edge, kStop halts the hero on it, and kHang and kDeep both lower him over it,
// kDeep with its own action, time and end pose.
enum class Drop { kNone, kStop, kHang, kDeep };

void DropToHang(OBJ_tdst_GameObject* hero, Tarvek_tdst_Vars* v, const Refs& r, const Entry& edge, const V& at,
                const V& dir, i32 action, bool deep) {
  const u32 flags = edge.Flags();
  v->b_SwordDrawn = 0;
  AI_EvalFunc_ANIStopSecondaryAction_C(hero);
  Tarvek_fn_SnapSword(hero, 0, 3);
  Tarvek_fn_StartFootPlacementBlend(hero, 0, 0.0f, 0.0f);
  OBJ_tdst_GameObject* father = AI_EvalFunc_OBJGetFather_C(hero);
  if (father && AI_EvalFunc_OBJTestTypeFlags_C(father, 32)) AI_EvalFunc_OBJDetachFather_C(hero);
  AI_EvalFunc_COLSetZDEFlags_C(hero, 32, 0);
  AI_EvalFunc_DYNSetFlags_C(hero, 0, kSweptCollision);
  // Coming from walking, the hero looks out over the drop and is turned round at once so that the
  // move starts facing the edge. From behaviour 8 his sight is left alone. The test needs the old
  // behaviour, so it has to come before i_Behaviour is set to 7.
  if (v->i_Behaviour != 8) {
    const V back = Neg(SightOf(hero));
    AI_EvalFunc_OBJSetSightAndBanking_C(hero, &back, &kUp);
  }
  Tarvek_fn_SetupHangType(hero, (flags & 3) ? 1 : 2);
  const V e0 = edge.End(0), e1 = edge.End(1);
  V point;
  // The point is kept 0.5 from the ends of the edge and then moved 0.5 outward, which leaves the
  // body beside the edge and not inside it.
  AI_EvalFunc_MATHSegmentClosestPointMargin_C(&at, &e0, &e1, 0.5f, &point);
  point = Add(point, Scale(dir, 0.5f));
  float time;
  i32 end;
  if (deep) {
    Tarvek_fn_NotifySpecialActor(hero, 353, nullptr);
    time = 0.266f;
    // The end pose follows the edge's flags, with the 0x38000 group going before bit 1. For a
    // normal drop the move instead lasts as long as its action and ends in the stored idle action.
    end = (flags & 0x38000u) ? 163 : (flags & 1u) ? 132 : 162;
  } else {
    time = AI_EvalFunc_ACTGetActionDuration_C(hero, action);
    end = v->i_HangIdleAction;
  }
  const V facing = Neg(dir);
  Tarvek_fn_SetNbBhv_OrientToObjectTransitions(hero, 1);
  Tarvek_fn_TransitionToBhv_OrientToObject(hero, 0, &point, &facing, &kUp, time, action, 0, r.hang, end);
  Tarvek_fn_StartBhv_OrientToObject(hero, 1, 1);
  const V centre{0.0f, 0.3f, 0.0f};
  Tarvek_fn_StartZdeCentreBlend(hero, &centre, 0.5f);
  v->f_HangEntryTime = AI_EvalFunc_TIMEGet_C();
  v->i_HangSide = 0;
  v->b_HangSettled = 0;
  v->i_Behaviour = 7;
  v->i_SubState = 1073;
}

// Brings the hero to a halt looking out over the edge. The wanted sights are set along with the
// real one, so that he is not turned back towards an older direction.
void StopAtEdge(OBJ_tdst_GameObject* hero, Tarvek_tdst_Vars* v, const V& dir) {
  Tarvek_fn_NotifySpecialActor(hero, 353, nullptr);
  v->i_MoveSpeed = 0;
  v->i_PrevMoveMode = -2;
  v->v_RefSight = dir;
  v->v_TurnToSight = dir;
  AI_EvalFunc_ACTSetAction_C(hero, 20);
  AI_EvalFunc_DYNSetSpeed_C(hero, &kZero);
  AI_EvalFunc_OBJSetSightAndBanking_C(hero, &dir, &kUp);
}

// The edge under the feet: 1 committed, 0 refused, -1 when the hold and
// beam test follows.
i32 EdgeUnderFeet(OBJ_tdst_GameObject* hero, Tarvek_tdst_Vars* v, const Refs& r, i32 force, const V& pos) {
  const i32 e = AI_EvalFunc_COLDetectFindNearest_C(0, &pos, kSegment, static_cast<i32>(kDropEdge));
  if (e < 0) return -1;
  const Entry edge{0, e};
  // 0 ends the caller's search, while -1 lets it go on to holds and beams.
  if (!edge.Finite()) return 0;
  const V at = edge.NearestTo(pos);
  // The edge must pass within 0.15 of the feet unless the caller forces it, in which case the
  // whole search radius of 0.7 counts.
  if (!(Length(Sub(at, pos)) < 0.15f) && !force) return -1;
  const bool hold = v->i_Behaviour == 8;
  V dir = Unit(Flat(edge.Direction()));
  i32 action = 115;
  if (hold) {
    // From behaviour 8 the hero goes down on the opposite side of the edge, with action 201, and
    // the depth of the drop is not tested.
    dir = Neg(dir);
    action = 201;
  }
  const V sight = SightOf(hero);
  if (!(AI_EvalFunc_MATHVecAngle_C(&sight, &dir) < kHalfPi)) return -1;
  if (hold) {
    DropToHang(hero, v, r, edge, at, dir, action, false);
    return 1;
  }
  // A level ray at 0.5 height to 0.3 beyond the edge: if something stands in the way there is no
  // room to go over, and the edge is refused.
  const V from = Add(pos, V{0.0f, 0.0f, 0.5f});
  V to = Add(at, Scale(dir, 0.3f));
  to.z = from.z;
  const V ray = Sub(to, from);
  if (AI_EvalFunc_COLRayCast_C(hero, &from, &ray, -1, 0, 0, 1)) return 0;
  const float drop = DropBelow(hero, at, dir, pos);
  Drop choice;
  const i32 current = v->i_CurrentAction;
  // The limit depends on how the hero moves. A drop of 5 is deep in actions 42 and 60 (limit 3.1)
  // but ignored at move speed 2 (limit 8.75). Unless forced, speeds other than 1 and 2 stop at the
  // edge, or hang if something is close to a point just behind it; speed 1 or force hangs
  // directly. force does not affect the first two cases.
  if (current == 42 || current == 60) {
    choice = drop >= 3.1f ? Drop::kDeep : Drop::kNone;
  } else if (v->i_MoveSpeed == 2) {
    choice = drop >= 8.75f ? Drop::kDeep : Drop::kNone;
  } else if (!force && v->i_MoveSpeed != 1) {
    if (drop < 3.1f)
      choice = Drop::kNone;
    else
      choice = tarvek::CobNear(hero, Add(Sub(at, Scale(dir, 0.3f)), V{0.0f, 0.0f, 0.6f}), 0.4f) ? Drop::kHang
                                                                                                 : Drop::kStop;
  } else {
    choice = drop < 3.1f ? Drop::kNone : Drop::kHang;
  }
  switch (choice) {
    case Drop::kNone:
      return 0;
    case Drop::kStop:
      StopAtEdge(hero, v, dir);
      return 1;
    case Drop::kDeep:
      DropToHang(hero, v, r, edge, at, dir, 116, true);
      return 1;
    case Drop::kHang:
      DropToHang(hero, v, r, edge, at, dir, action, false);
      return 1;
  }
  return 0;
}

bool HoldOrBeam(OBJ_tdst_GameObject* hero, Tarvek_tdst_Vars* v, const Refs& r, const V& pos) {
  const i32 e = AI_EvalFunc_COLDetectFindNearest_C(0, &pos, kSegment, static_cast<i32>(kHoldOrBeam));
  if (e < 0 || !Entry{0, e}.Finite()) return false;
  const Entry s{0, e};
  // Oriented along the line from the hero to an end, the segment runs away from him, so e0 is the
  // near end.
  const V away = Sub(s.End(0), pos);
  AI_EvalFunc_COLDetectOrientSegment_C(0, e, &away);
  const V e0 = s.End(0), e1 = s.End(1);
  const V u = Unit(Sub(e1, e0));
  const V sight = SightOf(hero);
  // He must look within about 80 degrees of the segment's own direction, that is, along it.
  if (!(AI_EvalFunc_MATHVecAngle_C(&sight, &u) < 1.39624f)) return false;
  const u32 flags = s.Flags();
  // Tested first, so a segment with both kinds of flags is taken as a beam. He steps on at the
  // nearest point that stays 0.75 clear of the ends.
  if (flags & kBeam) {
    V point;
    AI_EvalFunc_MATHSegmentClosestPointMargin_C(&pos, &e0, &e1, 0.75f, &point);
    v->f_IdleTimerStart = AI_EvalFunc_TIMEGet_C();
    v->i_MoveSpeed = 323;
    AI_EvalFunc_COLSetZDEFlags_C(hero, 32, 0);
    Tarvek_fn_SheatheWithAction(hero, kSheathe);
    Tarvek_fn_SetNbBhv_OrientToObjectTransitions(hero, 1);
    Tarvek_fn_TransitionToBhv_OrientToObject(hero, 0, &point, &u, &kUp, 0.7f, 328, 0, r.beam, 323);
    Tarvek_fn_StartBhv_OrientToObject(hero, 1, 1);
    Tarvek_fn_SetExpression(hero, 3, 1, 3.0f);
    v->i_Behaviour = 15;
    v->i_SubState = 1501;
    return true;
  }
  V across, axis = kUp;
  const V direction = s.Direction();
  AI_EvalFunc_MATHVecRotate_C(&direction, &axis, kHalfPi, &across);
  // The hold's direction turned by a quarter tells which side the hero comes from and picks
  // between two action pairs, 202 with 198 and 203 with 197. The target is the near end itself.
  const bool left = Dot(across, sight) > 0.0f;
  const i32 action = left ? 202 : 203;
  v->i_MoveSpeed = left ? 198 : 197;
  v->f_IdleTimerStart = AI_EvalFunc_TIMEGet_C();
  v->i_Behaviour = 8;
  v->i_SubState = 1081;
  Tarvek_fn_SheatheWithAction(hero, kSheathe);
  Tarvek_fn_SetNbBhv_OrientToObjectTransitions(hero, 1);
  Tarvek_fn_TransitionToBhv_OrientToObject(hero, 0, &e0, &u, &kUp, 0.6f, action, 0, r.hold, kNoEndAction);
  Tarvek_fn_StartBhv_OrientToObject(hero, 0, 0);
  Tarvek_fn_SetExpression(hero, 4, 1, 3.0f);
  return true;
}

}  // namespace

// list is a detection list filled beforehand, or negative for none; the surface touched may cause
// a new search instead. out is 1 when the grab was started.
void Tarvek_TryGrabColumn(OBJ_tdst_GameObject* hero, i32 list, i32* out) {
  const Refs& r = Resolve();
  MOD_ProcFrame frame(hero);
  Tarvek_tdst_Vars* v = Tarvek_Vars(frame.Instance());
  *out = v && GrabColumn(hero, v, r, list) ? 1 : 0;
}

void Tarvek_TryGrabColumnOrRope(OBJ_tdst_GameObject* hero, i32 list, i32* out) {
  const Refs& r = Resolve();
  MOD_ProcFrame frame(hero);
  Tarvek_tdst_Vars* v = Tarvek_Vars(frame.Instance());
  *out = v && GrabPoleOrRope(hero, v, r, list) ? 1 : 0;
}

void Tarvek_TryDropToHangOrGrab(OBJ_tdst_GameObject* hero, i32 force, i32* out) {
  const Refs& r = Resolve();
  MOD_ProcFrame frame(hero);
  Tarvek_tdst_Vars* v = Tarvek_Vars(frame.Instance());
  *out = 0;
  if (!v) return;
  const V pos = PositionOf(hero);
  // Both tests below read list 0 as filled here round the hero's feet, so nothing between them may
  // refill it.
  AI_EvalFunc_COLDetectSphereLocal_C(hero, 0, &kZero, 0.7f);
  const i32 edge = EdgeUnderFeet(hero, v, r, force, pos);
  if (edge >= 0) {
    *out = edge;
    return;
  }
  // Holds and beams need the stick pushed at least a quarter, and are skipped when the hero is
  // already in behaviour 8.
  if (v->i_Behaviour != 8 && v->f_StickRatio >= 0.25f && HoldOrBeam(hero, v, r, pos)) *out = 1;
}

void Tarvek_GetEdgeObjectAtGrabPoint(OBJ_tdst_GameObject* hero, OBJ_tdst_GameObject** out) {
  MOD_ProcFrame frame(hero);
  Tarvek_tdst_Vars* v = Tarvek_Vars(frame.Instance());
  *out = nullptr;
  if (!v) return;
  const V at = v->v_EdgeGrabPoint;
  AI_EvalFunc_COLDetectSphere_C(hero, 0, &at, 0.2f);
  const i32 e = AI_EvalFunc_COLDetectFindNearest_C(0, &at, kSegment, static_cast<i32>(kCatchable));
  if (e < 0) return;
  const Entry edge{0, e};
  const V n = edge.NearestTo(at);
  // Each axis is compared by itself, so a nearest point off by 0.08 on all three passes although
  // it is about 0.14 away. Otherwise out stays null.
  if (std::fabs(n.x - at.x) <= 0.1f && std::fabs(n.y - at.y) <= 0.1f && std::fabs(n.z - at.z) <= 0.1f)
    *out = edge.Object();
}
