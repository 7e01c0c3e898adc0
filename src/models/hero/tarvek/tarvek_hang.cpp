// The hero hanging from an edge (behaviour 7): holding on, shimmying with
// the stick, corners, hops, climbing up, the back jump, letting go, and the
// sword attack from the hang.
#include <cmath>

#include "ai/interp/ai_exec.h"
#include "ai/library/ai_act.h"
#include "ai/library/ai_ani.h"
#include "ai/library/ai_col.h"
#include "ai/library/ai_dyn.h"
#include "ai/library/ai_math.h"
#include "ai/library/ai_obj.h"
#include "ai/library/ai_time.h"
#include "models/runtime/models.h"
#include "models/hero/tarvek/tarvek.h"
#include "models/hero/tarvek/tarvek_hang_common.h"
#include "models/hero/tarvek/tarvek_vars.h"

using namespace tarvek_hang;

namespace {

// Resolved references shared by Tarvek_Hang and Tarvek_HangAttack. Resolve fills the whole set
// whenever MOD_RoutineMustResolve says so, and both routines ask that before they use any of it.
struct HangRefs {
  AI_tdst_Model* carrierModel = nullptr;
  AI_tdst_Function* edgeSwing = nullptr;
  AI_tdst_Function* inAir = nullptr;
  AI_tdst_Function* hangAttack = nullptr;
  AI_tdst_Function* hang = nullptr;
  AI_tdst_Function* beamWalk = nullptr;
  OBJ_tdst_GameObject* marker = nullptr;
};

void Resolve(HangRefs* r) {
  r->carrierModel = MOD_ResolveModel(0x33000f88u);
  r->edgeSwing = MOD_ResolveFunction(0x057ccadbu);
  r->inAir = MOD_ResolveFunction(0xbb000016u);
  r->hangAttack = MOD_ResolveFunction(0x33000d26u);
  r->hang = MOD_ResolveFunction(0xbb000019u);
  r->beamWalk = MOD_ResolveFunction(0x057cca46u);
  r->marker = MOD_Object(MOD_ResolveObject(0xbb0000ddu));
}

HangRefs g_Refs;

// An early end of the frame: -1 into the node slot, and the body visual's
// position is not stored.
constexpr int kEarly = -1;
// The value has to travel up unchanged through every caller, because the two public routines
// compare it with kEarly. It is also non-zero, which lets HopChain's caller tell an ended frame
// from 0.
int End() {
  MOD_Return();
  return kEarly;
}
// Replaces the running track directly, so the caller must have written the action and the state
// variables for the next routine beforehand.
int Switch(AI_tdst_Function* next) {
  MOD_SwitchCurrentTrack(next);
  return kEarly;
}

// One frame's state of the hang.
struct Frame {
  OBJ_tdst_GameObject* hero = nullptr;
  Tarvek_tdst_Vars* v = nullptr;
  // Sampled once in Tarvek_Hang. It keeps naming the action the frame began with even after a step
  // has set another one.
  i32 action = -1;
  bool corner = false;  // P: a corner action plays
  // While set, HoldEdge is skipped, so haveEdge stays false, the edge flags count as 0 and button
  // input is ignored.
  bool forced = false;  // Q: the edge is not looked at this frame
  // Becomes true only when HoldEdge has passed all its distance checks.
  bool haveEdge = false;
  Edge edge;
  // Computed before HoldEdge moves the hero and not refreshed afterwards, so later steps measure
  // from where the point was at the start of the frame.
  V r{};  // the hang reference point
};

float Now() { return AI_EvalFunc_TIMEGet_C(); }
float Dt() { return AI_EvalFunc_TIMEGetDt_C(); }

int LetGo(OBJ_tdst_GameObject* hero, i32 action) {
  Tarvek_LetGoAndFall(hero, action);
  return End();
}

// The hang hop: the edge swing takes over with the action.
int StartHop(Frame& f, i32 action) {
  Tarvek_fn_SetExpression(f.hero, 2, 0, 2.0f);
  Tarvek_fn_PlayReaction(f.hero, 0, 0.5f);
  Tarvek_fn_StartHandPlacementBlend(f.hero, 0, 10.0f);
  Tarvek_fn_ChangeBehaviour(f.hero, g_Refs.edgeSwing, action, 7, 1074);
  // The edge's owner is kept as the interaction object only if it has type flag 16. Without an
  // edge or without that flag the reference is cleared, so no earlier object lingers.
  OBJ_tdst_GameObject* owner = f.haveEdge ? AI_EvalFunc_COLDetectGetObject_C(0, f.edge.entry) : nullptr;
  f.v->o_InteractionObject.Set(owner && AI_EvalFunc_OBJTestTypeFlags_C(owner, 16) ? owner : nullptr);
  // Marks the hop as boosted, so HopChain can start the next hop as long as button 5 stays down;
  // Hanging clears it once the button is up.
  f.v->b_SwingBoost = 1;
  f.v->i_HangCornerPending = 1;
  AI_EvalFunc_ANIBlendReset_C(f.hero);
  return End();
}

// Step 7: the hands stay on the nearest edge. False when the hero lets go.
bool HoldEdge(Frame& f) {
  Tarvek_tdst_Vars* v = f.v;
  OBJ_tdst_GameObject* hero = f.hero;
  if (!NearestEdge(hero, v, f.r, &f.edge)) return false;
  // The idle action is not snapped to the edge below, so the hero could drift from it. A second,
  // tighter search therefore demands at least one edge within 0.2 of the hang point.
  if (f.action == v->i_HangIdleAction) {
    // Both arrays are passed as raw bytes, so their size, their stored count and the last argument
    // of the call must all stay at 5.
    MOD_tdst_Array1<i32, 5> entries{5, {}};
    MOD_tdst_Array1<V, 5> points{5, {}};
    if (AI_EvalFunc_COLDetectSphereHits_C(0, &f.r, 0.2f, 1, static_cast<i32>(kHangKinds),
                                          reinterpret_cast<u8*>(&entries), reinterpret_cast<u8*>(&points), 5) <= 0)
      return false;
  }
  OBJ_tdst_GameObject* owner = AI_EvalFunc_COLDetectGetObject_C(0, f.edge.entry);
  // For owners with type flag 32 the hang point must lie within 0.2 of the edge, compared squared:
  // at a distance of 0.3, 0.09 exceeds 0.04 and the hero lets go.
  if (owner && AI_EvalFunc_OBJTestTypeFlags_C(owner, 32)) {
    V nearest;
    AI_EvalFunc_COLDetectGetNearestPointTo_C(0, f.edge.entry, &f.r, &nearest);
    const V d = Sub(nearest, f.r);
    if (Dot(d, d) > 0.04f) return false;
  }
  f.haveEdge = true;
  const V offset = HangOffsetWorld(hero, v);
  // Here only the height follows the edge, and the action keeps its own horizontal motion. With
  // the edge at z 5.0 and an offset of 2.4 the hero's origin goes to 2.6.
  if (Item(hero, 8)) {
    V p = Position(hero);
    p.z = f.edge.onLine.z - offset.z;
    SetPosition(hero, p);
  } else if (f.action != v->i_HangIdleAction) {
    // Subtracting the offset puts the hang point, not the hero's origin, on the edge line. The
    // facing then eases toward the reverse of the edge direction; a frame of 0.02 s gives a weight
    // of 0.2.
    SetPosition(hero, Sub(f.edge.onLine, offset));
    V sight;
    const V target = Neg(f.edge.direction);
    const V from = Sight(hero);
    AI_EvalFunc_MATHVecLerp_C(&from, &target, 10.0f * Dt(), &sight);
    Face(hero, sight);
  }
  // The ground probe starts half a unit above the hang point. For edges without the bits in
  // 0x480400 it also moves a quarter unit forward, to look at the surface past the edge.
  V probe = Add(f.r, V{0.0f, 0.0f, 0.5f});
  if (!(f.edge.flags & 0x480400u)) probe = Add(probe, Mul(Sight(hero), 0.25f));
  Tarvek_fn_ProbeGroundSurface(hero, &probe, 0);
  if (f.edge.flags & 0x442403u) {
    const V along = Neg(f.edge.direction);
    Tarvek_fn_ProbeSurfaceAlongRay(hero, &f.r, &along, 0);
  }
  return true;
}

// Step 8.4, climbing: 1 when the frame ends, 2 when the attack test decides.
int TryClimb(Frame& f, int* result) {
  // Room is tried ahead first, for edges with a bit of 0x1000a, and then as standing room; either
  // is enough. The caller ends the frame only on 1, so 0 and 2 both go on to the attack test and
  // differ only in whether the failed climb is played.
  Tarvek_tdst_Vars* v = f.v;
  OBJ_tdst_GameObject* hero = f.hero;
  const u32 flags = f.haveEdge ? f.edge.flags : 0u;
  i32 room = 0;
  if ((flags & 0x1000au) && f.haveEdge) Tarvek_fn_bHasRoomAhead(hero, &f.r, &f.edge.direction, &room);
  if (!room) Tarvek_fn_bHasStandingRoom(hero, &f.r, &room);
  // Edges with 0x40000 take no climb action. Sub-state 1072 waits one second from f_TurnStartTime
  // and then makes the hero fall, so the time must be stored here.
  if (room && (flags & 0x40000u)) {
    v->f_TurnStartTime = Now();
    v->i_SubState = 1072;
    AI_EvalFunc_ACTSetActionWithTransition_C(hero, 59, 147, 16, 6);
    Tarvek_fn_StartZdeCentreBlend(hero, &kZero, 0.5f);
    *result = End();
    return 1;
  }
  if (room && !(flags & 0x426000u)) {
    // An edge whose flags are exactly 4096 is neither climbed nor answered with the failed climb.
    if (flags == 4096u) return 2;
    Tarvek_fn_StartZdeCentreBlend(hero, &kZero, 0.5f);
    AI_EvalFunc_ACTSetAction_C(hero, v->i_HangClimbAction);
    // From the next frame on Tarvek_Hang runs ClimbedUp, which waits for the action set above to
    // finish.
    v->i_SubState = 1071;
    *result = End();
    return 1;
  }
  // No room, or an edge kind that cannot be climbed: the attempt is played but the hero keeps
  // hanging.
  if (!Item(hero, 8)) AI_EvalFunc_ACTSetAction_C(hero, v->i_HangClimbFailAction);
  return 0;
}

// Reached with the stick pulled back during action 123. The hero is moved 0.01 away from the wall,
// turned round to face outward and handed to the in-air behaviour.
void BackJump(Frame& f) {
  OBJ_tdst_GameObject* hero = f.hero;
  Tarvek_tdst_Vars* v = f.v;
  AI_EvalFunc_DYNSetFlags_C(hero, 0, 0x40000000);
  const V sight = Sight(hero);
  SetPosition(hero, Sub(Position(hero), Mul(sight, 0.01f)));
  V outward{-sight.x, -sight.y, 0.0f};
  // A sight that points straight up or down has no horizontal part, so the old facing is kept
  // instead of using a zero vector.
  if (HorizontalLength(outward) > 0.0f) Face(hero, outward);
  Tarvek_fn_ChangeBehaviour(hero, g_Refs.inAir, 146, 4, 1043);
  // Taken after the small step back, so the jump is recorded from the position it really starts
  // at.
  v->v_JumpStartPos = Position(hero);
  v->f_FallStartZ = v->v_JumpStartPos.z;
  v->b_Descending = 0;
  AI_EvalFunc_COLSetZDEActivation_C(hero, 19, 0);
  Tarvek_fn_StartZdeCentreBlend(hero, &kZero, 0.15f);
  Tarvek_fn_StartHandPlacementBlend(hero, 0, 10.0f);
}

// Step 9's chain of hop actions at the end of a hop item; 0 when it goes on.
int HopChain(Frame& f, i32* chosen) {
  Tarvek_tdst_Vars* v = f.v;
  // Boosted, each case hands a new hop to the edge swing and ends the frame: 351 leads to 350, and
  // 350 to 348. Unboosted, the actions wind down in place, 351 to 352 to 353 to idle. Any other
  // action leaves the caller's choice alone.
  if (v->b_SwingBoost) {
    switch (f.action) {
      case 350: return StartHop(f, 348);
      case 351: return StartHop(f, 350);
      case 352:
      case 353: return StartHop(f, 349);
      default: break;
    }
  } else {
    switch (f.action) {
      case 351: *chosen = 352; break;
      case 352: *chosen = 353; break;
      case 353: *chosen = v->i_HangIdleAction; break;
      default: break;
    }
  }
  return 0;
}

// Step 10: shimmy along the edge toward its far end and the corners there.
// 1 when the frame ends.
int Shimmy(Frame& f, i32 side, i32* chosen, int* result, i32* cornerClass, float* cornerDistance) {
  OBJ_tdst_GameObject* hero = f.hero;
  Tarvek_tdst_Vars* v = f.v;
  V xAxis;
  const V localX{1.0f, 0.0f, 0.0f};
  AI_EvalFunc_MATHLocalToGlobal_C(hero, &localX, &xAxis);
  // Side 1 moves along the hero's negative local x axis and side -1 along the positive one.
  // Orienting the segment by this vector makes end 1 the end he is heading for.
  const V along = Mul(xAxis, static_cast<float>(-side));
  AI_EvalFunc_COLDetectOrientSegment_C(0, f.edge.entry, &along);
  V a, b;
  AI_EvalFunc_COLDetectGetSegmentEnd_C(0, f.edge.entry, 0, &a);
  AI_EvalFunc_COLDetectGetSegmentEnd_C(0, f.edge.entry, 1, &b);
  i32 next = -1;
  Tarvek_FindNextEdgeAtEnd(hero, 0, f.edge.entry, &next);
  // An index past the detected edges counts as no next edge; the flags then read 0 and the corner
  // point stays at this edge's own end.
  if (next >= AI_EvalFunc_COLDetectGetCount_C(0)) next = -1;
  const u32 nflags = next >= 0 ? static_cast<u32>(AI_EvalFunc_COLDetectGetFlags_C(0, next)) : 0u;
  V c = b;
  V na{}, nb{}, nd{};
  if (next >= 0) {
    AI_EvalFunc_COLDetectGetSegmentEnd_C(0, next, 0, &na);
    AI_EvalFunc_COLDetectGetSegmentEnd_C(0, next, 1, &nb);
    AI_EvalFunc_COLDetectGetDirection_C(0, next, &nd);
    // The margin handed to the corner calculation depends on both edges. From 0x400 to 0x80000, or
    // back, it is 0; between two edges of the same one of these kinds it is 0.15.
    float margin = 0.0f;
    const u32 beam = 0x80400u;
    if (nflags & 0x400000u) {
      margin = 0.15f;
    } else if ((nflags & beam) && (f.edge.flags & beam)) {
      const bool pair = ((nflags & 1024u) && (f.edge.flags & 0x80000u)) || ((nflags & 0x80000u) && (f.edge.flags & 1024u));
      margin = pair ? 0.0f : 0.15f;
    } else if (nflags & beam) {
      margin = 0.15f;
    } else if (nflags & 4096u) {
      margin = 0.05f;
    }
    Tarvek_GetCornerPoint(hero, &a, &b, &na, &nb, &f.r, &f.edge.direction, margin, &c);
  }
  const V toCorner = Sub(c, f.r);
  const float e = HorizontalLength(toCorner);
  *cornerDistance = e;
  // The turn from this edge to the next, horizontally.
  const V run = Sub(b, a);
  const V nrun = Sub(nb, na);
  float turn = 0.0f;
  i32 k = 0;
  // Class 0 is no usable corner, 1 too steep (over about 30 degrees) or too sharp (over about 90),
  // 2 a real corner, 3 a bend of up to about 45 degrees. A turn of 1.2 rad gives 2, one of 0.5
  // gives 3.
  if (next >= 0 && e < 1.2f) {
    const float nh = HorizontalLength(nrun);
    const float steep = std::atan2(std::fabs(nrun.z), nh);
    // Cross and dot product of the horizontal runs give a signed angle, positive for a
    // counterclockwise turn seen from above.
    turn = std::atan2(run.x * nrun.y - run.y * nrun.x, run.x * nrun.x + run.y * nrun.y);
    if (steep > 0.52369905f || std::fabs(turn) > 1.580796f)
      k = 1;
    else if (std::fabs(turn) <= 0.795398f)
      k = 3;
    else
      k = 2;
    // Turns with the same sign as the side need free space. The ray runs from half a unit behind
    // the hang point to half a unit ahead, and room is tested half a unit along the next edge; a
    // hit or a lack of room drops the corner to class 0.
    if (k != 1 && ((side < 0 && turn < 0.0f) || (side > 0 && turn > 0.0f))) {
      const V behind = Sub(f.r, Mul(along, 0.5f));
      const V ray = Mul(along, 1.0f);
      OBJ_tdst_GameObject* hit = AI_EvalFunc_COLRayCast_C(hero, &behind, &ray, -1, 0, 0, 1);
      V nunit = nrun;
      // A next edge with no length keeps its zero vector rather than being divided by zero.
      if (Length(nunit) > 0.0f) nunit = Mul(nunit, 1.0f / Length(nunit));
      const V ahead = Add(c, Mul(nunit, 0.5f));
      i32 room = 0;
      Tarvek_CheckRoomAhead(hero, &ahead, &nunit, 1.5f, &room);
      if (hit || !room) k = 0;
    }
  }
  *cornerClass = k;
  // Farther out no corner action starts, but class and distance are already stored, and Blends
  // uses them to slow the shimmy from 1.2 on.
  if (e >= 0.52f) return 0;
  if (k == 2) {
    // Halves the remaining distance in each frame spent here: from 0.4 to 0.2, and so on. This
    // happens even if the stick is not pushed toward the corner.
    const V mid = Add(c, Mul(Sub(f.r, c), 0.5f));
    SetPosition(hero, Sub(mid, HangOffsetWorld(hero, v)));
    const float held = v->f_HangHeldStickAngle;
    if (v->f_StickRatio > 0.25f && ((held > 0.0f && side > 0) || (held < 0.0f && side < 0))) {
      // The offset is set for the next edge, since that is where the corner action leads. The
      // first two tests compare the whole flag value, so an edge with extra bits falls through to
      // the mask tests.
      if (nflags == 0x80000u)
        v->v_HangOffset = V{0.0f, -0.15f, 2.4f};
      else if (nflags == 4096u)
        v->v_HangOffset = V{0.0f, -0.05f, 2.4f};
      else if (nflags & 0x400400u)
        v->v_HangOffset = V{0.0f, -0.65f, 1.4f};
      else if (nflags & 0x42003u)
        v->v_HangOffset = V{0.0f, -0.5f, 1.4f};
      else
        v->v_HangOffset = V{0.0f, 0.0f, 2.4f};
      i32 action;
      // The sign of the turn picks between the A and B variants, and the comparison is mirrored
      // for the right side.
      if (side < 0)
        action = turn > 0.0f ? v->i_CornerOuterLeftA : v->i_CornerOuterLeftB;
      else
        action = turn < 0.0f ? v->i_CornerOuterRightA : v->i_CornerOuterRightB;
      AI_EvalFunc_ACTSetAction_C(hero, action);
      AI_EvalFunc_COLSetZDEActivation_C(hero, 19, 0);
      // Maps 45 to 90 degrees onto 0 to 1: a 60 degree corner gives 0.33. The class limits are
      // slightly wider, so the weight can pass 1 by about 0.01.
      AI_EvalFunc_ANIBlendSetWeight_C(hero, 1, (std::fabs(turn) - 0.785398f) / 0.785398f);
      *result = End();
      return 1;
    }
    if (!Item(hero, 16)) *chosen = v->i_HangIdleAction;
    return 0;
  }
  // The edge ends here or the corner cannot be taken, so the shimmy stops in idle, except during
  // Item 16, which keeps its action.
  if (k == 0 || k == 1) {
    if (!Item(hero, 16)) *chosen = v->i_HangIdleAction;
    return 0;
  }
  // An inner corner: this edge of the first group and the next of the
  // second takes the first family of actions, the reverse the second.
  const bool firstGroup = (f.edge.flags & 0xbc00cu) && (nflags & 0x2403u);
  const bool secondGroup = (f.edge.flags & 0x2403u) && (nflags & 0xbc00cu);
  const float held = v->f_HangHeldStickAngle;
  if ((firstGroup || secondGroup) && v->f_StickRatio > 0.25f &&
      ((held > 0.0f && side > 0) || (held < 0.0f && side < 0))) {
    // The four corner actions chosen below are the ones Hanging tests to set f.corner; a new one
    // has to be added there as well. The hang type is set up for the next edge before the action
    // starts.
    i32 action;
    if (firstGroup) {
      Tarvek_fn_SetupHangType(hero, (nflags & 0x400400u) ? 1 : 4);
      action = side < 0 ? 155 : 156;
    } else {
      Tarvek_fn_SetupHangType(hero, nflags == 0x80000u ? 2 : 8);
      action = side < 0 ? 126 : 127;
    }
    AI_EvalFunc_ACTSetAction_C(hero, action);
    *result = End();
    return 1;
  }
  // For bends without a corner action. Close to the joint, and with a turn of more than 5 degrees,
  // the hero is moved onto the corner point and turned to the next edge; a smaller bend needs no
  // such step.
  const float nearEnd = (f.edge.flags & 0x80400u) ? 0.2f : 0.1f;
  if (e < nearEnd && std::fabs(turn) > 0.087266f) {
    V normal = nd;
    // A zero direction cannot give a facing, so the current edge's direction stands in.
    if (Dot(normal, normal) == 0.0f) normal = f.edge.direction;
    const V sight = Neg(normal);
    Tarvek_fn_SetNbBhv_OrientToObjectTransitions(hero, 1);
    const V at = Sub(c, HangOffsetWorld(hero, v));
    Tarvek_fn_TransitionToBhv_OrientToObject(hero, 0, &at, &sight, &kUp, 0.15f, -2, 0, g_Refs.hang, -2);
    Tarvek_fn_StartBhv_OrientToObject(hero, 0, 0);
    *result = End();
    return 1;
  }
  return 0;
}

// Step 13: the shimmy blend and the hop blend.
void Blends(Frame& f, i32 side, i32 cornerClass, float cornerDistance) {
  OBJ_tdst_GameObject* hero = f.hero;
  Tarvek_tdst_Vars* v = f.v;
  const float held = v->f_HangHeldStickAngle;
  const bool sameSide = side != 0 && ((held > 0.0f && side > 0) || (held < 0.0f && side < 0));
  const float dt = Dt();
  // Class 3 bends do not slow the hero. When Shimmy did not run, the distance is still 1000 and
  // this is false.
  const bool nearCorner = cornerClass != 3 && cornerDistance < 1.2f;
  // Rescales the stick beyond its dead zone: 0.25 gives 0, 1.0 gives 1, and a released stick gives
  // about -0.33, which the clamp below cuts to 0.
  const float stick = (v->f_MoveStickRatio - 0.25f) / 0.75f;
  if ((f.action == v->i_ShimmyLeftAction || f.action == v->i_ShimmyRightAction) && sameSide) {
    float target, k;
    if (nearCorner && v->f_MoveBlend > 0.2f) {
      target = 0.2f;
      k = 10.0f * dt;
    } else {
      target = stick;
      // With the stick pushed the blend builds up slowly; once it is released the blend falls off
      // at the faster rate of 10.
      k = v->f_StickRatio > 0.25f ? 1.5f * dt : 10.0f * dt;
    }
    // The Item 16 branch below stores a signed blend in the same variable, hence the absolute
    // value.
    v->f_MoveBlend = AI_EvalFunc_MATHLerp_C(std::fabs(v->f_MoveBlend), target, k);
    AI_EvalFunc_ANIBlendSetWeight_C(hero, 1, AI_EvalFunc_MATHClamp_C(v->f_MoveBlend, 0.0f, 1.0f));
  }
  if (Item(hero, 16)) {
    const float target = nearCorner ? 0.2f * static_cast<float>(side) : stick * static_cast<float>(side);
    v->f_MoveBlend = AI_EvalFunc_MATHLerp_C(v->f_MoveBlend, target, 10.0f * dt);
    const float b = v->f_MoveBlend;
    // The signed blend is split over two channels, 1 for negative and 2 for positive. At -0.4
    // channel 1 gets 0.4, channel 2 gets 0, and the layer value is 34.
    AI_EvalFunc_ANISetLayerWeight_C(hero, 0, std::fabs(b) * 10.0f + 30.0f);
    AI_EvalFunc_ANIBlendSetWeight_C(hero, 1, b < 0.0f ? -b : 0.0f);
    AI_EvalFunc_ANIBlendSetWeight_C(hero, 2, b > 0.0f ? b : 0.0f);
    const i32 item = AI_EvalFunc_ACTGetActionItem_C(hero);
    // The pose is refreshed only when the item or the action has changed, not on every frame of
    // the blend.
    if (item != v->i_HangBlendItem || f.action != v->i_PreviousAction) AI_EvalFunc_ANIRefreshPose_C(hero);
    v->i_HangBlendItem = item;
  }
}

// Step 14: the hands on the nearest edges.
void PlaceHands(Frame& f) {
  Tarvek_tdst_Vars* v = f.v;
  // The pointers lead into the hero's variables, so the writes in the loop store straight into
  // them.
  struct Hand {
    OBJ_tdst_GameObject* object;
    V* facing;
    V* grip;
  } hands[2] = {{v->o_Hand1.Get(), &v->v_Hand1Facing, &v->v_Hand1Grip},
                {v->o_Hand2.Get(), &v->v_Hand2Facing, &v->v_Hand2Grip}};
  for (Hand& h : hands) {
    if (!h.object) continue;
    const V at = Position(h.object);
    const i32 e = AI_EvalFunc_COLDetectFindNearest_C(0, &at, 1, static_cast<i32>(kHangKinds));
    if (e < 0) {
      // No edge near this hand: its facing and grip keep their last values, and the gate, which
      // both hands share, is pushed far into the past.
      v->f_HandPlacementGate = -100000.0f;
      continue;
    }
    V d;
    AI_EvalFunc_COLDetectGetDirection_C(0, e, &d);
    // Keeps the hand's direction in line with the body's edge when that one was taken reversed.
    if (f.edge.reversed) d = Neg(d);
    *h.facing = d;
    AI_EvalFunc_COLDetectGetNearestPointTo_C(0, e, &at, h.grip);
  }
}

// The order matters: the edge search has to be filled before HoldEdge, and HoldEdge must have run
// before input and shimmy read the edge flags. Every step that ends the frame returns at once.
int Hanging(Frame& f) {
  OBJ_tdst_GameObject* hero = f.hero;
  Tarvek_tdst_Vars* v = f.v;
  const i32 a = f.action;
  f.corner = a == 126 || a == 127 || a == 155 || a == 156;
  if (!Item(hero, 2)) HoldStickAngle(v);

  const float now = Now();
  // A ground contact ends the hang, but only 0.5 s and 0.8 s after the two stored times, so that a
  // hang that has just begun is not broken off by the ground he came from.
  if (AI_EvalFunc_COLHasReport_C(hero, 64) && a != 372 && now - v->f_HangEnterTime >= 0.5f &&
      now - v->f_HangEntryTime >= 0.8f)
    return LetGo(hero, -1);

  if (a != v->i_HangIdleAction)
    if (OBJ_tdst_GameObject* carrier = Carrier(v, g_Refs.carrierModel)) FollowCarrier(hero, v, carrier);

  const float frame = AI_EvalFunc_ANIGetLayerFrame_C(hero, 0);
  f.forced = (a == 372 && frame > 12.0f) || (a == 132 && frame > 6.0f);

  AI_EvalFunc_COLSetZDEActivation_C(hero, 1, 18);
  // Fills detection set 0 with everything within 1.3 of the hang offset. HoldEdge, Shimmy and
  // PlaceHands all read this set by index, so it must not be refilled between them.
  AI_EvalFunc_COLDetectSphereLocal_C(hero, 0, &v->v_HangOffset, 1.3f);

  if (!Item(hero, 4) && !f.forced && !HoldEdge(f)) return LetGo(hero, -2);
  const u32 flags = f.haveEdge ? f.edge.flags : 0u;

  if (!Item(hero, 2) && !f.forced) {
    if ((a == 353 || (!Item(hero, 24) && flags == 4096u)) && Down(hero, v, 5)) return StartHop(f, 349);
    OBJ_tdst_GameObject* father = AI_EvalFunc_OBJGetFather_C(hero);
    // Something other than the parent touches the hero while the platform moves. Above 0.1 units
    // per second he is pushed off: 0.004 in a frame of 0.02 s is 0.2. The check on dt avoids a
    // division by zero.
    if (AI_EvalFunc_COLHasReport_C(hero, 128) && father && AI_EvalFunc_OBJTestTypeFlags_C(father, 1) &&
        father != AI_EvalFunc_COLGetReportOther_C(hero, 128)) {
      const float dt = Dt();
      if (dt > 0.0f && HorizontalLength(Sub(v->v_PlatformPrevPos, v->v_PlatformPos)) / dt > 0.1f)
        return LetGo(hero, -2);
    }
    // On an edge of exactly 4096 holding button 1 is not enough; it takes a fresh press.
    if ((Down(hero, v, 1) && flags != 4096u) || JustPressed(hero, v, 1)) return LetGo(hero, -2);
    if (Down(hero, v, 0) && !f.corner) {
      // A stick more than 120 degrees off forward means away from the wall. Then only the back
      // jump is possible and no climb is tried, even if the jump's other conditions fail.
      if (std::fabs(v->f_MoveStickAngle) > 2.094396f) {
        if (!Item(hero, 8) && a == 123 && PressedWithin(hero, v, 0, 0.2f)) {
          BackJump(f);
          return End();
        }
      } else {
        int result = MOD_C_Done;
        if (TryClimb(f, &result) == 1) return result;
      }
    }
    if (!Item(hero, 8) && !f.corner && PressedWithin(hero, v, 2, 0.5f)) {
      // Prepares the state for Attacking: the pending attack makes it swing without a second
      // press, and the cleared return flag keeps it from going straight back. Blend and side are
      // zeroed so the hang resumes at rest.
      v->i_HangCornerPending = 0;
      v->b_SwordDrawn = 1;
      v->b_SwordAttackPending = 1;
      v->f_MoveBlend = 0.0f;
      v->i_HangSide = 0;
      AI_EvalFunc_ACTSetAction_C(hero, v->i_HangAttackAction);
      return Switch(g_Refs.hangAttack);
    }
  }

  // Step 9: which way to shimmy.
  v->b_HangSettled = 1;
  std::memcpy(v->uc_Unused1800, &v->v_MoveStickInput, sizeof(V));
  // Releasing button 5 clears the boost and a new press sets it; merely holding the button leaves
  // it as it was, so a hop chain carries on.
  if (!Down(hero, v, 5))
    v->b_SwingBoost = 0;
  else if (JustPressed(hero, v, 5))
    v->b_SwingBoost = 1;
  // Only at these moments may the direction change; otherwise the side of the previous frame stays
  // in force and no new action is chosen.
  const bool free = Finished(hero) || !Item(hero, 1) || a == v->i_HangIdleAction || Item(hero, 16);
  i32 side = v->i_HangSide;
  i32 chosen = -1;
  if (free) {
    const float held = v->f_HangHeldStickAngle;
    // About 29 to 149 degrees to either side counts as sideways. Straight ahead, straight back and
    // the limits themselves give idle.
    if (held > 0.5f && held < 2.6f) {
      side = 1;
      chosen = v->i_ShimmyRightAction;
    } else if (held < -0.5f && held > -2.6f) {
      side = -1;
      chosen = v->i_ShimmyLeftAction;
    } else {
      side = 0;
      chosen = v->i_HangIdleAction;
    }
    // Comes after the stick's choice so that the chain can replace it, or end the frame with a new
    // hop.
    if (Item(hero, 16) && Finished(hero)) {
      if (const int end = HopChain(f, &chosen)) return end;
    }
    // Without a held edge there is nothing to move along, whatever the stick says.
    if (!f.haveEdge) {
      side = 0;
      chosen = v->i_HangIdleAction;
    } else if (side == 0 && a != 351 && a != 352 && v->f_StickRatio > 0.25f &&
               (std::fabs(held) < 0.5f || std::fabs(held) > 2.6f)) {
      if (flags == 4096u)
        chosen = 354;
      else if (flags == 0x80000u)
        chosen = 345;
    }
    v->i_HangSide = side;
  }

  i32 cornerClass = 0;
  // Large enough that Blends sees no corner when Shimmy is skipped.
  float cornerDistance = 1000.0f;
  if (!Item(hero, 4) && !Item(hero, 8) && side != 0 && f.haveEdge) {
    int result = MOD_C_Done;
    if (Shimmy(f, side, &chosen, &result, &cornerClass, &cornerDistance)) return result;
  }

  if (v->f_StickRatio > 0.25f && side != 0) {
    i32 grabbed = 0;
    Tarvek_TryGrabHangPointInBox(hero, &grabbed);
    if (grabbed) {
      Tarvek_fn_StartHandPlacementBlend(hero, 0, 10.0f);
      Tarvek_fn_StartZdeCentreBlend(hero, &kZero, 0.2f);
      return End();
    }
  }
  if (side != 0 && AI_EvalFunc_COLHasReport_C(hero, 128)) {
    V normal;
    AI_EvalFunc_COLGetReportNormal_C(hero, 128, &normal);
    V xAxis;
    const V localX{1.0f, 0.0f, 0.0f};
    AI_EvalFunc_MATHLocalToGlobal_C(hero, &localX, &xAxis);
    const V toward = Mul(xAxis, static_cast<float>(-side));
    // The contact normal is compared with the direction of travel. An obstacle met head on has a
    // normal about 180 degrees from it, far over the 45 degree limit, so the shimmy stops.
    if (AI_EvalFunc_MATHVecAngle_C(&normal, &toward) > 0.785398f) chosen = v->i_HangIdleAction;
  }

  // The action may have changed this frame: the playing one decides.
  if (chosen >= 0 &&
      (Finished(hero) || !Item(hero, 1) || AI_EvalFunc_ACTGetAction_C(hero) == v->i_HangIdleAction))
    AI_EvalFunc_ACTSetAction_C(hero, chosen);

  Blends(f, side, cornerClass, cornerDistance);
  if (v->i_HandPlacementMode) PlaceHands(f);
  return MOD_C_Done;
}

// Sub-state 1071: the climb action has finished; the hero stands on top.
int ClimbedUp(Frame& f) {
  OBJ_tdst_GameObject* hero = f.hero;
  Tarvek_tdst_Vars* v = f.v;
  if (!Finished(hero)) return MOD_C_Done;
  v->v_RefSight = Sight(hero);
  v->f_HorizontalSpeed = 0.0f;
  AI_EvalFunc_DYNSetFlags_C(hero, 0x40000000, 0);
  const V down{0.0f, 0.0f, -1.0f};
  AI_EvalFunc_DYNSetExtraVector_C(hero, &down);
  Tarvek_fn_StartFootPlacementBlend(hero, 1, -1.0f, 0.5f);
  // The hero now stands on top, so detection set 0 is filled afresh around his own origin instead
  // of the hang offset, and the nearest edge decides what follows.
  AI_EvalFunc_COLDetectSphereLocal_C(hero, 0, &kZero, 1.0f);
  const V at = Position(hero);
  const i32 e = AI_EvalFunc_COLDetectFindNearest_C(0, &at, 1, static_cast<i32>(kHangKinds));
  if (e < 0) {
    Tarvek_fn_TransitionToFall(hero, 59, 0, 0, -2, 0, 0, 0);
    return End();
  }
  const u32 flags = static_cast<u32>(AI_EvalFunc_COLDetectGetFlags_C(0, e));
  if (flags & 0x80400u) {
    AI_EvalFunc_ACTSetAction_C(hero, v->f_StickAngle < 0.0f ? 117 : 118);
    v->i_MoveSpeed = 0;
    v->f_BalanceValue = 0.0f;
    Tarvek_fn_StartHandPlacementBlend(hero, 0, 3.0f);
    Tarvek_fn_SetExpression(hero, 3, 0, 3.0f);
    // The track is switched directly here, so behaviour and sub-state for the beam walk are
    // written by hand first.
    v->i_Behaviour = 15;
    v->i_SubState = 1501;
    AI_EvalFunc_COLSetZDEFlags_C(hero, 32, 0);
    return Switch(g_Refs.beamWalk);
  }
  if (flags & 0xau) {
    i32 grabbed = 0;
    Tarvek_TryGrabPole(hero, &grabbed);
    // If no pole could be grabbed the hero falls; the frame ends in both cases.
    if (!grabbed) Tarvek_fn_TransitionToFall(hero, 59, 0, 0, 59, 16, 10, 0);
    return End();
  }
  if (flags & 0x40000u) {
    v->f_TurnStartTime = Now();
    v->i_SubState = 1072;
    AI_EvalFunc_ACTSetActionWithTransition_C(hero, 59, 371, 24, 4);
    return End();
  }
  // Any other edge kind counts as ordinary ground, and normal movement takes over.
  AI_EvalFunc_COLSetZDEActivation_C(hero, 19, 0);
  Tarvek_fn_TransitionToMovement(hero, -1, -2, 0, 0);
  return End();
}

}  // namespace

int Tarvek_Hang() {
  OBJ_tdst_GameObject* hero = AI_gpst_CurrentGameObject;
  Tarvek_tdst_Vars* v = Tarvek_Vars(AI_gpst_CurrentInstance);
  if (!hero || !v) return MOD_C_Done;
  if (MOD_RoutineMustResolve()) Resolve(&g_Refs);
  Frame f;
  f.hero = hero;
  f.v = v;
  f.action = v->i_CurrentAction;
  // Must come before the sub-state runs, because Hanging works from this point while it moves the
  // hero.
  f.r = HangPoint(hero, v);
  if (g_Refs.marker) SetPosition(g_Refs.marker, f.r);
  int result = MOD_C_Done;
  switch (v->i_SubState) {
    case 1073: result = Hanging(f); break;
    case 1071: result = ClimbedUp(f); break;
    case 1072:
      // Both places that enter 1072 store the start time first; after one second the hero drops.
      if (AI_EvalFunc_TIMEElapsed_C(v->f_TurnStartTime, 1.0f)) {
        Tarvek_fn_TransitionToFall(hero, -2, 0, 0, -2, 0, 0, 0);
        result = End();
      }
      break;
    default: break;
  }
  // The early value is used only inside this routine; the caller gets MOD_C_Done either way.
  if (result != kEarly) StoreBodyVisual(v);
  return MOD_C_Done;
}

namespace {

// Runs while the sword is out. Unlike Hanging it does not search for the edge or correct the
// hero's position; it only decides between another swing, going back to the hang, waiting and
// letting go.
int Attacking(OBJ_tdst_GameObject* hero, Tarvek_tdst_Vars* v) {
  i32 command = 0, event3 = 0, event4 = 0;
  // Each test runs only if the ones before found nothing. Any success is remembered in
  // i_HangCornerPending, so a return asked for early still counts when the decision below opens.
  Tarvek_fn_bIsQueuedCommand(hero, 0, &command);
  if (!command) Tarvek_fn_bIsButtonEventRecent(hero, 0.02f, 3, &event3);
  if (!command && !event3) Tarvek_fn_bIsButtonEventRecent(hero, 0.02f, 4, &event4);
  if (command || event3 || event4) v->i_HangCornerPending = 1;

  const i32 a = v->i_CurrentAction;
  const bool finished = Finished(hero);
  // The decision opens when the action has finished, when Item 1 is off, or once the attack action
  // is past frame 8, which allows a follow-up before its end.
  if (finished || !Item(hero, 1) || (a == v->i_HangAttackAction && AI_EvalFunc_ANIGetLayerFrame_C(hero, 0) > 8.0f)) {
    if (v->b_SwordAttackPending || PressedWithin(hero, v, 2, 0.2f)) {
      // Clearing the flag makes one request give one swing; the next needs a new press of button
      // 2.
      v->b_SwordAttackPending = 0;
      v->i_ComboCount = 0;
      Tarvek_ClearAttackQueue(hero);
      AI_EvalFunc_ACTSetAction_C(hero, static_cast<i32>(static_cast<u32>(v->i_HangAttackEndAction) | 0x80000000u));
      return End();
    }
    i32 back = 0;
    // A queued command 3 or 4 leads back to the hang only together with the remembered request; a
    // press of button 1 or 0 within 0.2 s does so alone.
    if (v->i_HangCornerPending) {
      i32 q3 = 0, q4 = 0;
      Tarvek_fn_bIsQueuedCommand(hero, 3, &q3);
      if (!q3) Tarvek_fn_bIsQueuedCommand(hero, 4, &q4);
      back = q3 || q4;
    }
    if (back || PressedWithin(hero, v, 1, 0.2f) || PressedWithin(hero, v, 0, 0.2f)) {
      v->b_SwordAttackPending = 0;
      v->b_SwordDrawn = 0;
      AI_EvalFunc_ACTSetActionWithTransition_C(hero, v->i_HangIdleAction,
                                               static_cast<u16>(v->i_HangReturnTransition), 16, 4);
      return Switch(g_Refs.hang);
    }
    // Finished with no input: the hero waits with the sword ready. If the action is still playing
    // it is left alone.
    if (finished) AI_EvalFunc_ACTSetAction_C(hero, v->i_HangAttackWaitAction);
  }

  const float now = Now();
  OBJ_tdst_GameObject* father = AI_EvalFunc_OBJGetFather_C(hero);
  // Similar to the checks in Hanging, but without the 0.8 s condition and, for the push, without
  // asking how fast the platform moves.
  const bool standing = AI_EvalFunc_COLHasReport_C(hero, 64) && now - v->f_HangEnterTime >= 0.5f && a != 372;
  const bool pushed = AI_EvalFunc_COLHasReport_C(hero, 128) && father && AI_EvalFunc_OBJTestTypeFlags_C(father, 1) &&
                      AI_EvalFunc_COLGetReportOther_C(hero, 128) != father;
  if (standing || pushed) return LetGo(hero, -2);
  return MOD_C_Done;
}

}  // namespace

int Tarvek_HangAttack() {
  OBJ_tdst_GameObject* hero = AI_gpst_CurrentGameObject;
  Tarvek_tdst_Vars* v = Tarvek_Vars(AI_gpst_CurrentInstance);
  if (!hero || !v) return MOD_C_Done;
  if (MOD_RoutineMustResolve()) Resolve(&g_Refs);
  if (Attacking(hero, v) != kEarly) StoreBodyVisual(v);
  return MOD_C_Done;
}
