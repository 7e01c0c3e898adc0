// The hero hanging from a ledge by the hands (behaviour 8): shimmying along
// curved and joined ledges, stopping at ends and corners, dropping round an
// open end, climbing up, jumping off backwards, moving onto a support
// behind, and striking with the sword from the hang.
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
#include "sound/sndi/sndi.h"

using namespace tarvek_hang;

namespace {

// Masks over the flags of collision segments. kAnySupport contains all the bits of kLedge and
// kStopShort, plus 0x1, 0x4 and 0x8000, which are in neither. A neighbour found with it can thus
// be a ledge, a stop, or something that cannot be held. kSupportBehind shares no bit with it.
constexpr u32 kLedge = 0x1000au;
constexpr u32 kSupportBehind = 0x80400u;
constexpr u32 kStopShort = 0x426000u;
constexpr u32 kAnySupport = 0x43e00fu;
constexpr i32 kZones = 0x13;  // zones 0, 1 and 4
constexpr i32 kSwept = 0x40000000;
// A coordinate that stands for no value. An edge search that finds nothing gives it in all three
// components, and the orient transition takes it for a vector that should stay unchanged.
constexpr float kNone = 100000.0f;

// The key of a row of the hero's link table.
u32 KeyOfRow(i32 row) {
  // A linear search, acceptable because it runs only while references are resolved. An unknown row
  // gives key 0.
  for (i32 i = 0; i < MOD_gi_NbHeroLinks; ++i)
    if (MOD_gast_HeroLinks[i].i_Row == row) return MOD_gast_HeroLinks[i].ul_Key;
  return 0;
}

// Shared by the two behaviours of this file, but filled in two parts: ResolveLedge sets everything
// except hang, and ResolveLedgeAttack sets only hang. A behaviour must use only the members that
// its own resolver fills.
struct LedgeRefs {
  AI_tdst_Function* air = nullptr;       // row 363
  AI_tdst_Function* refused = nullptr;   // row 400
  AI_tdst_Function* onSupport = nullptr;  // row 387
  AI_tdst_Function* attack = nullptr;    // row 407
  AI_tdst_Function* fallback = nullptr;  // row 360
  AI_tdst_Function* hang = nullptr;      // row 378
  OBJ_tdst_GameObject* chordA = nullptr;
  OBJ_tdst_GameObject* chordB = nullptr;
  OBJ_tdst_GameObject* climbTarget = nullptr;
};
LedgeRefs g_Ledge;

void ResolveLedge() {
  g_Ledge.air = MOD_ResolveFunction(KeyOfRow(363));
  g_Ledge.refused = MOD_ResolveFunction(KeyOfRow(400));
  g_Ledge.onSupport = MOD_ResolveFunction(KeyOfRow(387));
  g_Ledge.attack = MOD_ResolveFunction(KeyOfRow(407));
  g_Ledge.fallback = MOD_ResolveFunction(KeyOfRow(360));
  g_Ledge.chordA = MOD_Object(MOD_ResolveObject(0xbb0000d9u));
  g_Ledge.chordB = MOD_Object(MOD_ResolveObject(0xbb0000dau));
  g_Ledge.climbTarget = MOD_Object(MOD_ResolveObject(0xbb0000ddu));
}

void ResolveLedgeAttack() { g_Ledge.hang = MOD_ResolveFunction(KeyOfRow(378)); }


// The hero's own X direction in world space. Its sign separates the two shimmy directions and
// orders the chord's ends.
V XAxis(OBJ_tdst_GameObject* hero) {
  const V local{1.0f, 0.0f, 0.0f};
  V x;
  AI_EvalFunc_MATHLocalToGlobal_C(hero, &local, &x);
  return x;
}

// The request stops: the shimmy becomes the idle of its side.
void Stop(Tarvek_tdst_Vars* v) {
  // i_MoveSpeed holds an action number during the hang, not a speed. Other values, such as the
  // turns 194 and 195, pass through unchanged.
  if (v->i_MoveSpeed == 199) v->i_MoveSpeed = 197;
  if (v->i_MoveSpeed == 200) v->i_MoveSpeed = 198;
}

// Step 6.2: button 0 held: jump off backwards or climb to a support above.
void JumpOrClimb(OBJ_tdst_GameObject* hero, Tarvek_tdst_Vars* v) {
  // Tries three outcomes in order: a stick pulled back jumps off, an edge found above starts a
  // climb, and otherwise the refused action 206 plays.
  Tarvek_fn_StartFootPlacementBlend(hero, 0, 10.0f, 0.0f);
  const V sight = Sight(hero);
  // About 120 degrees, so the stick has to point clearly away from the wall.
  if (std::fabs(v->f_StickAngle) > 2.0943961f) {
    AI_EvalFunc_DYNSetFlags_C(hero, 0, kSwept);
    // A small step away from the wall before the jump. The start position and the fall height are
    // read after it, so they include it.
    SetPosition(hero, Sub(Position(hero), Mul(sight, 0.01f)));
    const V flat{sight.x, sight.y, 0.0f};
    // A vertical sight leaves no horizontal part to face along, so the orientation is then kept.
    if (HorizontalLength(flat) > 0.0f) Face(hero, flat);
    v->i_JumpOffSide = 0;
    Tarvek_fn_ChangeBehaviour(hero, g_Ledge.air, 218, 4, 1043);
    v->v_JumpStartPos = Position(hero);
    v->f_FallStartZ = v->v_JumpStartPos.z;
    v->b_Descending = 0;
    // LedgeFrame switches these zones off at the start of each hanging frame, so each way out into
    // the air has to switch them on again itself.
    AI_EvalFunc_COLSetZDEActivation_C(hero, kZones, 0);
    return;
  }
  v->i_AirLandingMark = 1;
  V point;
  Tarvek_FindEdgeInFront(hero, -1.0f, 1.0f, 2.0f, 3.2f, &point);
  if (!(point.x == kNone && point.y == kNone && point.z == kNone)) {
    v->f_JumpHeight = 0.0f;
    v->b_OrientAfterTakeOff = 1;
    // Must come before v_HangOffset is read below, because the target depends on the hang type
    // just chosen.
    Tarvek_fn_SetupHangType(hero, v->i_EdgeKind);
    i32 action = 150;
    if (v->i_EdgeKind == 1) {
      action = 121;
      const V from = Add(Position(hero), V{0.0f, 0.0f, 1.0f});
      Tarvek_fn_ProbeSurfaceAlongRay(hero, &from, &sight, 1);
    }
    if (g_Ledge.climbTarget) SetPosition(g_Ledge.climbTarget, point);
    AI_EvalFunc_COLSetZDEActivation_C(hero, kZones, 0);
    // The target is where the hero's origin must be for the hands to meet the edge: back along the
    // edge direction by the offset's y and down by its z. With a point at z 5.0 and an offset z of
    // 1.5, the target z is 3.5.
    V target = Sub(point, Mul(v->v_EdgeDirection, v->v_HangOffset.y));
    target.z = point.z - v->v_HangOffset.z;
    v->v_JumpTarget = target;
    Tarvek_fn_TransitionToFall(hero, action, 1, 1, -2, 0, 0, 0);
    return;
  }
  v->b_HoldLandAlt = 0;
  AI_EvalFunc_DYNSetFlags_C(hero, 0, kSwept);
  AI_EvalFunc_ACTSetAction_C(hero, 206);
  Tarvek_fn_PlayReaction(hero, 0, 0.5f);
  MOD_SwitchCurrentTrack(g_Ledge.refused);
}

// Step 6.3: a support behind the hero within 0.3 takes it over.
bool TransferBehind(OBJ_tdst_GameObject* hero, Tarvek_tdst_Vars* v) {
  // Fills detection set 0 round the hero; e is an index into that set, so it means something only
  // until the next detection. A negative index means that no support was found.
  AI_EvalFunc_COLDetectSphereLocal_C(hero, 0, &kZero, 0.3f);
  const V at = Position(hero);
  const i32 e = AI_EvalFunc_COLDetectFindNearest_C(0, &at, 1, static_cast<i32>(kSupportBehind));
  if (e < 0) return false;
  const V sight = Sight(hero);
  // Turned to run away from the wall, the segment has its near end at index 0. That end, and not
  // just some point of the support, must lie within 0.3.
  const V against = Neg(sight);
  AI_EvalFunc_COLDetectOrientSegment_C(0, e, &against);
  V end;
  AI_EvalFunc_COLDetectGetSegmentEnd_C(0, e, 0, &end);
  if (Length(Sub(end, at)) >= 0.3f) return false;
  Tarvek_fn_SetNbBhv_OrientToObjectTransitions(hero, 1);
  // The hero ends half a unit behind the support's near end and keeps its sight. The move lasts as
  // long as action 329, so body and animation arrive together.
  const V to = Sub(end, Mul(sight, 0.5f));
  const V keep{kNone, kNone, kNone};
  Tarvek_fn_TransitionToBhv_OrientToObject(hero, 0, &to, &keep, &kUp, AI_EvalFunc_ACTGetActionDuration_C(hero, 329),
                                           329, 0, g_Ledge.onSupport, -2);
  Tarvek_fn_StartBhv_OrientToObject(hero, 0, 0);
  Tarvek_fn_SetExpression(hero, 3, 1, 1.0f);
  AI_EvalFunc_COLSetZDEFlags_C(hero, 0x20, 0);
  v->i_Behaviour = 15;
  v->i_SubState = 1501;
  return true;
}

// Step 6.5: the shimmy request from the held stick angle.
void Request(OBJ_tdst_GameObject* hero, Tarvek_tdst_Vars* v) {
  // Angles close to 0 or to half a turn point at or away from the wall and ask for no sideways
  // movement. The idle is then chosen by the item flags 0x08 and 0x10 of the current action; with
  // neither set, the former request stays.
  const float held = v->f_HangHeldStickAngle;
  i32& req = v->i_MoveSpeed;
  if (v->f_MoveStickRatio < 0.25f || std::fabs(held) <= 0.1f || std::fabs(held) >= 3.0f) {
    if (Item(hero, 0x08))
      req = 197;
    else if (Item(hero, 0x10))
      req = 198;
    v->f_MoveBlend = 0.0f;
  } else if (held > 0.1f) {
    // A change of side goes through a turn first. From idle 197 with a held angle of 1.2 the
    // request becomes 195; LedgeFrame then skips this method until the turn finishes, and the next
    // call finds 195 and asks for 200. The blend restarts at 0, so the shimmy picks up speed
    // again. The other branch mirrors this with 194 and 199.
    if (req == 194 || req == 199 || req == 197) {
      req = 195;
      v->f_MoveBlend = 0.0f;
    } else {
      req = 200;
    }
  } else {
    if (req == 195 || req == 200 || req == 198) {
      req = 194;
      v->f_MoveBlend = 0.0f;
    } else {
      req = 199;
    }
  }
}

// What ShimmyStep leaves for the frame to do: Play goes on to PlayRequest, Left sets the stopped
// action without touching the blend, and Return means another behaviour has taken over and nothing
// more may be set.
enum class Shimmy { Play, Return, Left };

// The chord of the ledges across a sphere round the hero: with exactly two
// points the hero moves toward their middle and faces away from the chord.
void FollowChord(OBJ_tdst_GameObject* hero) {
  const V at = Position(hero);
  MOD_tdst_Array1<i32, 3> entries{3, {}};
  MOD_tdst_Array1<V, 3> points{3, {}};
  // There is room for three hits although two are wanted, so a count of 3 shows that the sphere
  // meets more than a simple chord and the hero is left where it is.
  const i32 n = AI_EvalFunc_COLDetectSphereHits_C(0, &at, 0.5f, 1, static_cast<i32>(kLedge),
                                                  reinterpret_cast<u8*>(&entries), reinterpret_cast<u8*>(&points), 3);
  if (n != 2) return;
  V p = points.at[0], q = points.at[1];
  // Puts q on the hero's +X side. The perpendicular taken from p to q depends on this order and
  // would otherwise point the opposite way.
  if (Dot(Sub(q, at), XAxis(hero)) < 0.0f) std::swap(p, q);
  if (g_Ledge.chordA) SetPosition(g_Ledge.chordA, p);
  if (g_Ledge.chordB) SetPosition(g_Ledge.chordB, q);
  const V m = Add(p, Mul(Sub(q, p), 0.5f));
  V moved;
  // Moves x and y a share of the way each frame, 0.2 of it at a step of 0.05 seconds; the cap at 1
  // prevents overshoot on long frames. The height is taken from the chord at once.
  AI_EvalFunc_MATHVecLerp_C(&at, &m, std::min(4.0f * AI_EvalFunc_TIMEGetDt_C(), 1.0f), &moved);
  SetPosition(hero, V{moved.x, moved.y, m.z});
  V normal;
  Tarvek_fn_vGetHorizontalPerpendicular(hero, &p, &q, &normal);
  // Ends that lie on top of each other give no usable perpendicular, so the facing is kept.
  if (Dot(normal, normal) > 0.0f) Face(hero, normal);
}

// Step 7 for the shimmy requests 199 (along +X) and 200 (along -X).
Shimmy ShimmyStep(OBJ_tdst_GameObject* hero, Tarvek_tdst_Vars* v) {
  const float d = v->i_MoveSpeed == 199 ? 1.0f : -1.0f;
  AI_EvalFunc_COLDetectSphereLocal_C(hero, 0, &kZero, 1.44f);
  const V at = Position(hero);
  const i32 e = AI_EvalFunc_COLDetectFindNearest_C(0, &at, 1, static_cast<i32>(kLedge));
  // Passes on the data of the ledge under the hands, or 0 when there is none.
  SNDI_SetSoundParamValue(hero, e >= 0 ? AI_EvalFunc_COLDetectGetSegmentData_C(0, e) : 0);
  if (e < 0) return Shimmy::Play;
  const V along = Mul(XAxis(hero), d);
  // Orienting the segment along the movement makes end 1 the end ahead, which both the neighbour
  // search and the distance rely on.
  AI_EvalFunc_COLDetectOrientSegment_C(0, e, &along);
  const i32 next = AI_EvalFunc_COLDetectFindConnected_C(0, e, 1, static_cast<i32>(kAnySupport), 0);
  V a, b, c;
  AI_EvalFunc_COLDetectGetSegmentEnd_C(0, e, 0, &a);
  AI_EvalFunc_COLDetectGetSegmentEnd_C(0, e, 1, &b);
  AI_EvalFunc_MATHSegmentClosestPoint_C(&at, &a, &b, &c);
  // Distance left to the end, from the point of the ledge closest to the hero. On a ledge from x 0
  // to 3, moving toward +X at x 2.5, it is 0.5. It is measured from the position before
  // FollowChord moves the hero.
  const float ahead = Length(Sub(b, c));
  FollowChord(hero);

  if (next < 0) {
    // Nothing is joined to this end, so the hero stops 0.84 short of it. Joined ends that block
    // allow it as near as 0.6.
    if (ahead < 0.84f) {
      Stop(v);
      return Shimmy::Left;
    }
    return Shimmy::Play;
  }
  const u32 f = static_cast<u32>(AI_EvalFunc_COLDetectGetFlags_C(0, next));
  if ((f & kStopShort) && ahead < 0.6f) {
    Stop(v);
    return Shimmy::Left;
  }
  if (!(f & kLedge) && ahead < 0.6f) {
    // The ledge ends in something that cannot be held: with no wall ahead
    // the hero drops round the end.
    const V from = Add(Add(at, Mul(Sight(hero), 0.2f)), V{0.0f, 0.0f, 0.5f});
    const V ray = Mul(along, 0.8f);
    if (!AI_EvalFunc_COLRayCast_C(hero, &from, &ray, -1, 0, 0, 1)) {
      // Undoes the hang before the fall: zones on, swept movement on, downward direction restored
      // and forces cleared. The request also becomes 1, so that no shimmy number is left for the
      // next behaviour.
      AI_EvalFunc_COLSetZDEActivation_C(hero, kZones, 0);
      AI_EvalFunc_DYNSetFlags_C(hero, kSwept, 0);
      const V down{0.0f, 0.0f, -1.0f};
      AI_EvalFunc_DYNSetExtraVector_C(hero, &down);
      AI_EvalFunc_DYNSetForcesVector_C(hero, &kZero);
      v->v_RefSight = along;
      v->i_PrevMoveMode = -2;
      v->i_MoveSpeed = 1;
      v->f_HorizontalSpeed = 0.0f;
      AI_EvalFunc_ACTSetActionWithTransition_C(hero, 3, d > 0.0f ? 204 : 205, 0x50, 10);
      v->i_Behaviour = 3;
      v->i_SubState = 1031;
      MOD_SwitchCurrentTrack(g_Ledge.fallback);
      return Shimmy::Return;
    }
    // Blocked by a wall, the hero idles. The code runs on into the corner test, where both results
    // keep this idle.
    Stop(v);
    AI_EvalFunc_ACTSetAction_C(hero, v->i_MoveSpeed);
  }
  i32 joint = 0;
  // Corners are classified only within 1.2 of the end; farther away joint stays 0. Only a joint of
  // 1 stops the hero, and other joints let the shimmy pass onto the neighbour.
  if (ahead < 1.2f) Tarvek_ClassifyEdgeCorner(hero, 0, e, next, &joint);
  if (ahead >= 1.2f || joint != 1) return Shimmy::Play;
  Stop(v);
  return Shimmy::Left;
}

// Step 8: the requested action, and the shimmy speed on layer 0.
void PlayRequest(OBJ_tdst_GameObject* hero, Tarvek_tdst_Vars* v) {
  AI_EvalFunc_ACTSetAction_C(hero, v->i_MoveSpeed);
  if (v->i_MoveSpeed != 199 && v->i_MoveSpeed != 200) return;
  // Maps the stick from its dead zone to full tilt onto 0 to 1: 0.25 gives 0, 0.625 gives 0.5 and
  // 1 gives 1. The blend then eases toward that value instead of jumping.
  const float t = AI_EvalFunc_MATHClamp_C((v->f_MoveStickRatio - 0.25f) / 0.75f, 0.0f, 1.0f);
  v->f_MoveBlend = AI_EvalFunc_MATHLerp_C(v->f_MoveBlend, t, 2.0f * AI_EvalFunc_TIMEGetDt_C());
  float weight = 0.0f;
  Tarvek_fn_fGetCoefNormWithBoundary(hero, v->f_MoveBlend, 5.0f, 20.0f, &weight);
  AI_EvalFunc_ANISetLayerWeight_C(hero, 0, weight);
}

// One frame of the hang: hold or clear the stick angle, look for a way out while the action allows
// it, then update the request and carry out the shimmy. The exits are tested in a fixed order,
// drop, jump or climb, support behind, sword, and the first that applies ends the frame.
void LedgeFrame(OBJ_tdst_GameObject* hero, Tarvek_tdst_Vars* v) {
  AI_EvalFunc_COLSetZDEActivation_C(hero, 0, kZones);
  const V probe = Add(Add(Position(hero), V{0.0f, 0.0f, 0.5f}), Mul(Sight(hero), 0.25f));
  Tarvek_fn_ProbeGroundSurface(hero, &probe, 0);
  const i32 act = v->i_CurrentAction;
  const bool turning = act == 194 || act == 195;
  // Actions 202 and 203 ignore the stick. A held angle of 0 lies inside the neutral range of
  // Request, so letting go of the stick leads to an idle.
  if (v->f_StickRatio > 0.25f && act != 202 && act != 203) {
    HoldStickAngle(v);
  } else {
    v->f_HangHeldStickAngle = 0.0f;
    v->f_HangStickWorldAngle = -1000.0f;
  }

  const bool finished = Finished(hero);
  // Item flag 1 closes the window for decisions until the action finishes. The turns are let
  // through, so the hero can still leave the ledge in the middle of one.
  if (finished || !Item(hero, 1) || turning) {
    i32 transfer = 0;
    if (Down(hero, v, 1)) Tarvek_TryDropToHangOrGrab(hero, 0, &transfer);
    if (transfer) {
      const V sight = Sight(hero);
      const V from = Sub(Add(Position(hero), Mul(sight, 0.5f)), V{0.0f, 0.0f, 1.0f});
      Tarvek_fn_ProbeSurfaceAlongRay(hero, &from, &sight, 1);
      return;
    }
    if (Down(hero, v, 0)) {
      JumpOrClimb(hero, v);
      return;
    }
    // About 135 degrees, a narrower backward cone than the one for jumping off. It needs no
    // button, but goes on only if a support is really there.
    if (std::fabs(v->f_HangHeldStickAngle) > 2.3561549f && TransferBehind(hero, v)) return;
    if (JustPressed(hero, v, 2)) {
      // The side is saved now because the attack replaces the action whose flags tell it;
      // LedgeAttackFrame needs it to return to the right idle.
      v->i_HangAttackSide = AI_EvalFunc_ACTGetItemFlags_C(hero) & 0x18;
      v->i_HangCornerPending = 0;
      v->b_SwordDrawn = 1;
      // Makes the attack behaviour strike once its window opens, without needing a second press.
      v->b_SwordAttackPending = 1;
      v->f_MoveBlend = 0.0f;
      v->i_HangSide = 0;
      AI_EvalFunc_ACTSetAction_C(hero, Item(hero, 0x08) ? 209 : 210);
      Tarvek_fn_SetExpression(hero, 6, 1, 3.0f);
      v->i_SubState = 1082;
      MOD_SwitchCurrentTrack(g_Ledge.attack);
      return;
    }
    // A turn that is still playing keeps its request, otherwise its target side could change
    // halfway.
    if (!turning || finished) Request(hero, v);
  } else if (act == 202 || act == 203) {
    return;
  }

  if (v->i_MoveSpeed == 199 || v->i_MoveSpeed == 200) {
    const Shimmy s = ShimmyStep(hero, v);
    if (s == Shimmy::Return) return;
    if (s == Shimmy::Left) {
      AI_EvalFunc_ACTSetAction_C(hero, v->i_MoveSpeed);
      return;
    }
  }
  PlayRequest(hero, v);
}

void LedgeAttackFrame(OBJ_tdst_GameObject* hero, Tarvek_tdst_Vars* v) {
  // Runs the sword attack from the hang. Each frame first notes a queued command or a recent event
  // of kind 3 or 4, even while the action is closed to decisions, so that input during the swing
  // is not lost.
  i32 pushed = 0, gesture3 = 0, gesture4 = 0;
  Tarvek_fn_bIsQueuedCommand(hero, 0, &pushed);
  Tarvek_fn_bIsButtonEventRecent(hero, 0.01f, 3, &gesture3);
  if (!gesture3) Tarvek_fn_bIsButtonEventRecent(hero, 0.01f, 4, &gesture4);
  if (pushed || gesture3 || gesture4) v->i_HangCornerPending = 1;

  const bool finished = Finished(hero);
  if (!finished && Item(hero, 1)) return;
  // The first strike comes from the pending mark set by LedgeFrame, further ones from a press of
  // button 2 within the last 0.2 seconds. The mark is cleared here, so one press gives one strike.
  if (v->b_SwordAttackPending || PressedWithin(hero, v, 2, 0.2f)) {
    v->b_SwordAttackPending = 0;
    v->i_ComboCount = 0;
    Tarvek_ClearAttackQueue(hero);
    AI_EvalFunc_ACTSetAction_C(hero, static_cast<i32>(212u | 0x80000000u));
    Tarvek_fn_PlayReaction(hero, 1, 0.5f);
    return;
  }
  // Only button 0 or 1 leads back to the plain hang. Without them the hero stays in this behaviour
  // and falls into action 211 when a strike ends.
  if (!PressedWithin(hero, v, 1, 0.2f) && !PressedWithin(hero, v, 0, 0.2f)) {
    if (finished) AI_EvalFunc_ACTSetAction_C(hero, 211);
    return;
  }
  Tarvek_fn_SetWeaponActivation(hero, 0, 0);
  v->b_SwordAttackPending = 0;
  v->b_SwordDrawn = 0;
  // Uses the side saved when the attack began, since the attack actions have replaced the flags of
  // the hang: 0x08 returns to idle 197, otherwise to 198.
  const bool negativeSide = (v->i_HangAttackSide & 0x08) != 0;
  v->i_MoveSpeed = negativeSide ? 197 : 198;
  AI_EvalFunc_ACTSetActionWithTransition_C(hero, v->i_MoveSpeed, 213, negativeSide ? 0x50 : 0x10, 4);
  Tarvek_fn_SetExpression(hero, 4, 1, 3.0f);
  v->i_SubState = 1081;
  MOD_SwitchCurrentTrack(g_Ledge.hang);
}

}  // namespace

// The hang's track routine: it looks up its references when needed and then runs one frame. It is
// left only when LedgeFrame switches the track or starts another behaviour.
int Tarvek_Bhv_LedgeHang() {
  OBJ_tdst_GameObject* hero = AI_gpst_CurrentGameObject;
  Tarvek_tdst_Vars* v = Tarvek_Vars(AI_gpst_CurrentInstance);
  if (!hero || !v) return MOD_C_Done;
  if (MOD_RoutineMustResolve()) ResolveLedge();
  LedgeFrame(hero, v);
  return MOD_C_Done;
}

// The attack's track routine, entered from LedgeFrame on a sword press and left through the switch
// back to the hang.
int Tarvek_Bhv_LedgeHangAttack() {
  OBJ_tdst_GameObject* hero = AI_gpst_CurrentGameObject;
  Tarvek_tdst_Vars* v = Tarvek_Vars(AI_gpst_CurrentInstance);
  if (!hero || !v) return MOD_C_Done;
  if (MOD_RoutineMustResolve()) ResolveLedgeAttack();
  LedgeAttackFrame(hero, v);
  return MOD_C_Done;
}
