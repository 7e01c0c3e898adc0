// The companion's falls (state 2) and ledges (state 3): the start of a fall
// or jump, the take-off turn, the fall with its ledge catch and its landing,
// the slide off an edge, the step-up actions and the hang, climb and drop
// sub-states on a ledge.
#include <algorithm>
#include <cmath>

#include "ai/library/ai_act.h"
#include "ai/library/ai_ani.h"
#include "ai/library/ai_col.h"
#include "ai/library/ai_control.h"
#include "ai/library/ai_dyn.h"
#include "ai/library/ai_ino.h"
#include "ai/library/ai_math.h"
#include "ai/library/ai_model.h"
#include "ai/library/ai_obj.h"
#include "ai/library/ai_time.h"
#include "models/runtime/call_log.h"
#include "models/managers/global/global.h"
#include "models/companion/selun/selun.h"
#include "models/companion/selun/selun_access.h"

using namespace SelunVar;
using namespace selun;

namespace {

constexpr u32 kJumpStartKey = 0x3300074eu, kFallKey = 0x33000750u, kLedgeKey = 0x33000756u;
constexpr u32 kFollowKey = 0x3300068cu, kGlobalKey = 0x4e000254u, kMarkerKey = 0xbb0000ddu;
// Selun_StartFall and Selun_Bhv_JumpStart clear this flag, Land and BackOnTop set it again;
// Selun_Bhv_Fall reports an error if it is set in the air.
constexpr i32 kDynamicsOn = 0x40000000;
constexpr i32 kGroundReport = 64, kCeilingReport = 128;
constexpr i32 kSegment = 1, kLedgeFlags = 0x4ff40f;
constexpr float kOutOfWorld = -200.0f, kFatalFall = 9.1f;
const V kUp{0.0f, 0.0f, 1.0f}, kNull{0.0f, 0.0f, 0.0f};

u32 W(const OBJ_tdst_GameObject* o) { return plat::PtrToWord(o); }
V Add(const V& a, const V& b) { return V{a.x + b.x, a.y + b.y, a.z + b.z}; }
V Scale(const V& a, float s) { return V{a.x * s, a.y * s, a.z * s}; }
bool IsNull(const V& a) { return AI_EvalFunc_MATHVecIsNull_C(&a) != 0; }
V Vec(const u8* v, u32 at) {
  V out;
  MOD_GetVector(v, at, &out);
  return out;
}
u32 Flags(const u8* v) { return static_cast<u32>(Int(v, mi_Flags)); }
void SetFlags(u8* v, u32 set, u32 clear) { SetInt(v, mi_Flags, static_cast<i32>((Flags(v) & ~clear) | set)); }
bool Finished(OBJ_tdst_GameObject* o) { return AI_EvalFunc_ACTIsActionFinished_C(o) != 0; }
i32 IdleAction(OBJ_tdst_GameObject* o) {
  i32 idle = 1;
  Selun_GetIdleAction(o, &idle);
  return idle;
}
void MoveMarker(const V& p) {
  if (OBJ_tdst_GameObject* marker = MOD_Object(MOD_ResolveObject(kMarkerKey))) AI_EvalFunc_OBJSetPosition_C(marker, &p);
}
void Detach(OBJ_tdst_GameObject* o) {
  if (AI_EvalFunc_OBJGetFather_C(o)) AI_EvalFunc_OBJDetachFather_C(o);
}

// The landing: on ground that holds her she stands, dies of a fall over
// 9.1 m or lands with the action of its height and walks on to her leader.
int Land(OBJ_tdst_GameObject* self, u8* v) {
  // Height is measured from where she began to sink, which Selun_Bhv_Fall records, not from the
  // take-off: jumping up 1 m and landing 2 m below the start gives 3.
  const float fall = Float(v, mf_FallStartZ) - PositionOf(self).z;
  i32 missing = 0;
  Selun_IsGroundMissing(self, &missing);
  // She slides instead of landing and the fall behaviour goes on, so a later ground contact tries
  // the landing again.
  if (missing == 1) {
    Selun_SlideOff(self);
    return MOD_C_Done;
  }
  AI_EvalFunc_DYNSetFlags_C(self, kDynamicsOn, 0);
  const V down{0.0f, 0.0f, -1.0f};
  AI_EvalFunc_DYNSetExtraVector_C(self, &down);
  AI_EvalFunc_DYNSetForcesVector_C(self, &kNull);
  SetInt(v, mi_MoveAction, IdleAction(self));
  Selun_StandOn(self, AI_EvalFunc_COLGetReportOther_C(self, kGroundReport));
  if (fall > kFatalFall) {
    Selun_Die(self, 23);
    return MOD_C_Done;
  }
  // -1 keeps the running action. A fall of 3 m gives 21, one of 1 m gives 109 and one of 0.9 m or
  // less nothing, except that action 18 at item 0 takes 109 at any height that is not fatal.
  i32 landing = -1;
  if (AI_EvalFunc_ACTGetAction_C(self) == 18 && AI_EvalFunc_ACTGetActionItem_C(self) == 0)
    landing = 109;
  else if (fall > 5.0f)
    landing = 22;
  else if (fall > 2.5f)
    landing = 21;
  else if (fall > 0.9f)
    landing = 109;
  if (landing != -1) AI_EvalFunc_ACTSetAction_C(self, landing);
  SetInt(v, mi_LandingMark, -1);
  if (OBJ_tdst_GameObject* leader = Obj(v, mo_Leader)) {
    const V p = PositionOf(leader);
    float ignored = 0.0f;
    Selun_ComputePathTo(self, &ignored, &p);
    AI_EvalFunc_AITrackCurChange_C(MOD_FunctionOfKey<kFollowKey>());
    return MOD_C_Done;
  }
  return AI_EvalFunc_AITrackCurEnd_C();
}

// Sub-state 3001 / 3002 end: she stands up towards her leader.
void StandUp(OBJ_tdst_GameObject* self, u8* v) {
  // Without a leader the distance stays 0, which leads to action 58 and later to the idle action.
  float distance = 0.0f;
  if (OBJ_tdst_GameObject* leader = Obj(v, mo_Leader)) {
    const V d = Sub(Vec(v, mv_Position), PositionOf(leader));
    distance = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
  }
  // Kept for BackOnTop, which picks her move from this value and does not measure again, so both
  // choices agree.
  SetFloat(v, mf_LeaderDistance, distance);
  AI_EvalFunc_ACTSetAction_C(self, distance > 6.0f ? 59 : 58);
  SetInt(v, mi_SubState, 3010);
}

// Sub-state 3010 end: back on her feet and following.
void BackOnTop(OBJ_tdst_GameObject* self, u8* v) {
  if (OBJ_tdst_GameObject* leader = Obj(v, mo_Leader)) {
    const V p = PositionOf(leader);
    float ignored = 0.0f;
    Selun_ComputePathTo(self, &ignored, &p);
  }
  SetInt(v, mi_State, SELUN_C_StateFollow);
  // 8 m gives action 5, 4 m the walk action, and exactly 3 m the idle one.
  const float distance = Float(v, mf_LeaderDistance);
  i32 move;
  if (distance > 6.0f) {
    move = 5;
  } else if (distance > 3.0f) {
    move = 3;
    Selun_GetWalkAction(self, &move);
  } else {
    move = IdleAction(self);
  }
  SetInt(v, mi_MoveAction, move);
  AI_EvalFunc_ACTSetAction_C(self, move);
  AI_EvalFunc_DYNSetFlags_C(self, kDynamicsOn, 0);
  AI_EvalFunc_AITrackCurChange_C(MOD_FunctionOfKey<kFollowKey>());
}

}  // namespace

// There are two ways into state 2. With onTrack set, Selun_Bhv_JumpStart first turns her, then
// detaches her and takes off once the transition is over; without it she is let go here and
// Selun_Bhv_Fall comes next. a and b count only with a transition other than -1.
void Selun_StartFall(OBJ_tdst_GameObject* companion, i32 action, i32 onTrack, i32 ballistic, i32 transition, i32 a,
                     i32 b) {
  MOD_LogCall("Selun_StartFall %u %d %d %d %d %d %d", W(companion), action, onTrack, ballistic, transition, a, b);
  MOD_ProcFrame frame(companion);
  u8* v = Vars(frame);
  if (!v) return;
  AI_EvalFunc_COLSetZDEActivation_C(companion, 1, 0);
  // With the falling flag cleared, Selun_Bhv_Fall records a new start height at the first sinking
  // frame; the 0 stored below only holds until then.
  SetFlags(v, ballistic ? SELUN_C_FlagBallistic : 0u, SELUN_C_FlagFalling);
  const V here = PositionOf(companion);
  MOD_SetVector(v, mv_FallStartPos, &here);
  SetFloat(v, mf_FallStartZ, 0.0f);
  SetFloat(v, mf_FallStartTime, AI_EvalFunc_TIMEGet_C());
  SetInt(v, mi_State, SELUN_C_StateFall);
  if (onTrack) {
    AI_EvalFunc_AITrackCurChange_C(MOD_FunctionOfKey<kJumpStartKey>());
  } else {
    Detach(companion);
    AI_EvalFunc_DYNSetFlags_C(companion, 0, kDynamicsOn);
    AI_EvalFunc_AITrackCurChange_C(MOD_FunctionOfKey<kFallKey>());
  }
  if (transition == -1)
    AI_EvalFunc_ACTSetAction_C(companion, action);
  else
    AI_EvalFunc_ACTSetActionWithTransition_C(companion, action, transition, a, b);
  if (AI_EvalFunc_ACTIsInTransition_C(companion)) SetFloat(v, mf_StepTime + 4, 0.1f);
}

int Selun_Bhv_JumpStart() {
  OBJ_tdst_GameObject* self = AI_gpst_CurrentGameObject;
  MOD_ProcFrame frame(self);
  u8* v = Vars(frame);
  if (!v) return MOD_C_Done;
  const V wanted = Vec(v, mv_WantedDirection);
  if (!IsNull(wanted)) {
    const float time = Float(v, mf_StepTime + 4);
    // A length of zero counts as a finished turn, which avoids the division; 0.05 seconds into 0.1
    // gives 0.5.
    const float t = time > 0.0f ? std::min((AI_EvalFunc_TIMEGet_C() - Float(v, mf_StepStartTime)) / time, 1.0f) : 1.0f;
    const V facing = Vec(v, mv_Facing);
    V sight;
    AI_EvalFunc_MATHVecLerp_C(&facing, &wanted, t, &sight);
    if (!IsNull(sight)) AI_EvalFunc_OBJOrientBySight_C(self, &sight, &kUp);
  }
  // Take-off waits for the transition: until it is over only the turn above goes on, frame by
  // frame.
  if (AI_EvalFunc_ACTIsInTransition_C(self)) return MOD_C_Done;
  AI_EvalFunc_DYNSetFlags_C(self, 0, kDynamicsOn);
  Detach(self);
  const V here = PositionOf(self);
  MOD_SetVector(v, mv_FallStartPos, &here);
  if (Flags(v) & SELUN_C_FlagBallistic) {
    const V target = Vec(v, mv_JumpTarget);
    AI_EvalFunc_DYNSetBallisticSpeed_C(self, &target, Float(v, mf_JumpHeight));
  }
  SetInt(v, mi_State, SELUN_C_StateFall);
  AI_EvalFunc_AITrackCurChange_C(MOD_FunctionOfKey<kFallKey>());
  return MOD_C_Done;
}

// The order within the frame matters: first the exit below the world, then the start of the
// descent, the end of the rise, the ledge catch and last the landing. The later steps read flags
// that the earlier ones have just updated, and a catch wins over a landing in the same frame.
int Selun_Bhv_Fall() {
  OBJ_tdst_GameObject* self = AI_gpst_CurrentGameObject;
  MOD_ProcFrame frame(self);
  u8* v = Vars(frame);
  if (!v) return MOD_C_Done;
  SetFloat(v, mf_AlertTime, 1.0f);
  if (Int(v, mi_State) != SELUN_C_StateDead && Vec(v, mv_Position).z < kOutOfWorld) {
    if (OBJ_tdst_GameObject* global = MOD_Object(MOD_ResolveObject(kGlobalKey))) Global_OpenInterfaceMenu(global);
    return AI_EvalFunc_AITrackCurEnd_C();
  }
  if (AI_EvalFunc_DYNGetFlags_C(self) & kDynamicsOn) AI_ModelErrorReport("Selun : dynamics on while falling");
  V speed{0.0f, 0.0f, 0.0f};
  AI_EvalFunc_DYNGetSpeed_C(self, &speed);
  if (speed.z < 0.0f && !(Flags(v) & SELUN_C_FlagFalling)) {
    SetFlags(v, SELUN_C_FlagFalling, 0);
    SetFloat(v, mf_FallStartZ, PositionOf(self).z);
  }
  if ((Flags(v) & SELUN_C_FlagRising) && (speed.z < 0.0f || AI_EvalFunc_COLHasReport_C(self, kCeilingReport)))
    SetFlags(v, 0, SELUN_C_FlagRising);
  // No ledge is tried in the first 0.3 seconds, otherwise the edge she has just left could be
  // caught.
  if (!(Flags(v) & SELUN_C_FlagRising) && AI_EvalFunc_TIMEElapsed_C(Float(v, mf_FallStartTime), 0.3f)) {
    i32 caught = 0;
    Selun_TryCatchLedge(self, &caught);
    if (caught) return MOD_C_Done;
  }
  // Ground she still touches at take-off does not count, because the flag is set only once she
  // moves down.
  if (AI_EvalFunc_COLHasReport_C(self, kGroundReport) && (Flags(v) & SELUN_C_FlagFalling)) return Land(self, v);
  return MOD_C_Done;
}

// Detaches her and pushes her sideways from the contact point; Land calls it when the ground does
// not hold her. With action 3 only the push is applied. Otherwise her speed is also cut to 70
// percent, so 1.0 becomes 0.7, and dynamics go off with sideways forces that Land nulls later.
void Selun_SlideOff(OBJ_tdst_GameObject* companion) {
  MOD_LogCall("Selun_SlideOff %u", W(companion));
  MOD_ProcFrame frame(companion);
  u8* v = Vars(frame);
  if (!v) return;
  Detach(companion);
  V contact{0.0f, 0.0f, 0.0f};
  AI_EvalFunc_COLGetReportPoint_C(companion, kGroundReport, &contact);
  V d = Sub(Vec(v, mv_Position), contact);
  // With the contact straight below her there is no direction away from it, so her sight stands
  // in.
  if (std::fabs(d.x) < 0.01f && std::fabs(d.y) < 0.01f) AI_EvalFunc_OBJGetSight_C(companion, &d);
  d.z = 0.0f;
  if (!IsNull(d)) AI_EvalFunc_MATHVecNormalize_C(&d, &d);
  V speed{0.0f, 0.0f, 0.0f};
  AI_EvalFunc_DYNGetSpeed_C(companion, &speed);
  speed = Add(speed, Scale(d, 0.2f));
  AI_EvalFunc_DYNSetSpeed_C(companion, &speed);
  if (AI_EvalFunc_ACTGetAction_C(companion) == 3) return;
  speed = Scale(speed, 0.7f);
  AI_EvalFunc_DYNSetSpeed_C(companion, &speed);
  AI_EvalFunc_DYNSetFlags_C(companion, 0, kDynamicsOn);
  const V forces{3.0f, 3.0f, 0.0f};
  AI_EvalFunc_DYNSetForcesVector_C(companion, &forces);
}

// Looks for an edge in a box around her, chooses the place, the actions and the ledge sub-state
// from its height and flags, and hands her to the orient behaviour. out is 1 only when her state
// has changed; a refusal leaves it 0 and the fall goes on.
void Selun_TryCatchLedge(OBJ_tdst_GameObject* companion, i32* out) {
  MOD_ProcFrame frame(companion);
  *out = 0;
  u8* v = Vars(frame);
  if (!v) return;
  const V lo{-0.3f, -0.4f, 0.0f}, hi{0.3f, 0.1f, 2.5f};
  if (AI_EvalFunc_COLDetectBox_C(companion, 0, &lo, &hi) <= 0) return;
  const V position = Vec(v, mv_Position);
  const i32 e = AI_EvalFunc_COLDetectFindNearest_C(0, &position, kSegment, kLedgeFlags);
  if (e < 0) return;
  const i32 k = AI_EvalFunc_COLDetectGetFlags_C(0, e);
  V a{0, 0, 0}, b{0, 0, 0}, d{0, 0, 0}, p{0, 0, 0};
  AI_EvalFunc_COLDetectGetSegmentEnd_C(0, e, 0, &a);
  AI_EvalFunc_COLDetectGetSegmentEnd_C(0, e, 1, &b);
  AI_EvalFunc_COLDetectGetDirection_C(0, e, &d);
  AI_EvalFunc_MATHSegmentClosestPointMargin_C(&position, &a, &b, 0.5f, &p);
  MoveMarker(p);
  SetInt(v, mi_LedgeKind, 1);
  const float h = p.z - position.z;
  if (h < 0.0f) return;
  i32 start, end = -1, sub = 3003;
  if (h < 0.2f) {
    // Less than 0.2 above her there is nothing to hang from: 3002 leads straight to StandUp.
    p = Add(Add(p, Scale(d, 0.4f)), V{0.0f, 0.0f, 0.1f});
    start = 49;
    end = 50;
    sub = 3002;
  } else if (k & 3) {
    SetInt(v, mi_LedgeKind, 1);
    // The place is taken from the edge: with its point at height 10, kind 1 hangs her at 8.25 and
    // kind 2 at 7.84. The kind then selects the actions in Selun_Bhv_Ledge.
    p = Sub(Add(p, Scale(d, 0.4f)), V{0.0f, 0.0f, 1.75f});
    start = 51;
    end = 52;
  } else if (k & 0x1800c) {
    SetInt(v, mi_LedgeKind, 2);
    p = Sub(p, V{0.0f, 0.0f, 2.16f});
    start = 53;
  } else {
    return;
  }
  SetInt(v, mi_SubState, sub);
  const V sight = Scale(d, -1.0f);
  Selun_fn_SetNbBhv_OrientToObjectTransitions(companion, 1);
  Selun_fn_TransitionToBhv_OrientToObject(companion, 0, &p, &sight, &kUp, 0.05f, start, 1,
                                          MOD_FunctionOfKey<kLedgeKey>(), end);
  Selun_StartOrientStep(companion, 1, 1);
  SetInt(v, mi_State, SELUN_C_StateLedge);
  AI_EvalFunc_AITrackCurEnd_C();
  *out = 1;
}

// Turns her opposite to the stored direction while the action plays, then leaves by that action:
// 86 puts her on the ledge at 3003, any other sends her back to following with action 5.
int Selun_Bhv_TurnAction() {
  OBJ_tdst_GameObject* self = AI_gpst_CurrentGameObject;
  MOD_ProcFrame frame(self);
  u8* v = Vars(frame);
  if (!v) return MOD_C_Done;
  const V turn = Vec(v, mv_TurnDirection);
  if (!IsNull(turn)) {
    V sight{0.0f, 1.0f, 0.0f};
    AI_EvalFunc_OBJGetSight_C(self, &sight);
    const V away = Scale(turn, -1.0f);
    AI_EvalFunc_MATHVecLerp_C(&sight, &away, AI_EvalFunc_TIMEGetDt_C() * 10.0f, &sight);
    if (!IsNull(sight)) AI_EvalFunc_OBJOrientBySight_C(self, &sight, &kUp);
  }
  SetFloat(v, mf_AlertTime, 1.0f);
  const i32 action = AI_EvalFunc_ACTGetAction_C(self);
  if (action == 85 && AI_EvalFunc_ANIBlendHasEntry_C(self, 1)) {
    AI_EvalFunc_ANIBlendReset_C(self);
    AI_EvalFunc_ANIBlendSetWeight_C(self, 1, Float(v, mf_EntryBlendWeight));
    AI_EvalFunc_ANIRefreshPose_C(self);
  }
  if (!Finished(self)) return MOD_C_Done;
  AI_EvalFunc_COLSetZDEActivation_C(self, 0x13, 0);
  if (action == 86) {
    SetInt(v, mi_State, SELUN_C_StateLedge);
    SetInt(v, mi_SubState, 3003);
    AI_EvalFunc_AITrackCurChange_C(MOD_FunctionOfKey<kLedgeKey>());
  } else {
    Selun_ReturnToFollow(self, 5);
  }
  return MOD_C_Done;
}

// Most sub-states wait for their action to finish, then start the next action and name the next
// sub-state. Climbing runs 3003, 3001, 3010 and back to following; holding on runs 3003, 3005,
// 3004 and repeats 3004 until she may go.
int Selun_Bhv_Ledge() {
  OBJ_tdst_GameObject* self = AI_gpst_CurrentGameObject;
  MOD_ProcFrame frame(self);
  u8* v = Vars(frame);
  if (!v) return MOD_C_Done;
  SetFloat(v, mf_AlertTime, 1.0f);
  // Without hold-back she goes at once; with it the button is needed.
  const bool go = AI_EvalFunc_INOButton_C(0, 5) || Int(v, mi_HoldBack) == 0;
  const bool k1 = Int(v, mi_LedgeKind) == 1;
  const bool finished = Finished(self);
  auto act = [self](i32 a) { AI_EvalFunc_ACTSetAction_C(self, a); };
  auto to = [v](i32 s) { SetInt(v, mi_SubState, s); };
  switch (Int(v, mi_SubState)) {
    case 3000:
      if (AI_EvalFunc_ACTTestItemFlags_C(self, 1) && !finished) break;
      if (Flags(v) & SELUN_C_FlagLedgeDrop)
        Selun_StartFall(self, 20, 0, 0, 82, 0, 10);
      else
        to(3001);
      break;
    case 3001:
    case 3002:
      if (finished) StandUp(self, v);
      break;
    case 3003:
      if (!finished) break;
      act(go ? (k1 ? 56 : 64) : (k1 ? 55 : 63));
      to(go ? 3001 : 3005);
      break;
    case 3004:
      if (!finished) break;
      // She stays in 3004 and sets the same action again with the top bit added, so button and
      // hold-back are tested after every run.
      if (!go)
        AI_EvalFunc_ACTSetAction_C(self, AI_EvalFunc_ACTGetAction_C(self) | static_cast<i32>(0x80000000u));
      else if (k1)
        act(54), to(3003);
      else
        act(57), to(3001);
      break;
    case 3005:
      if (finished) act(k1 ? 45 : 46), to(3004);
      break;
    case 3006:
      if (finished) act(k1 ? 61 : 62), to(3008);
      break;
    case 3007:
      if (finished) to(3009);
      break;
    case 3008:
      // In 3008 and 3009 go lets her fall instead of climbing, with a transition chosen by the
      // kind.
      if (!finished) break;
      if (!go)
        act(k1 ? 55 : 47), to(3007);
      else
        Selun_StartFall(self, 20, 0, 0, k1 ? 80 : 82, 0, 6);
      break;
    case 3009:
      // The drop flag is tested before go, so she drops by way of 3011 even without the button.
      if (Flags(v) & SELUN_C_FlagLedgeDrop) {
        SetFloat(v, mf_LedgeDropTime, AI_EvalFunc_TIMEGet_C());
        act(47);
        to(3011);
      } else if (go) {
        Selun_StartFall(self, 20, 0, 0, k1 ? 81 : 82, 0, 10);
      } else {
        act(k1 ? 45 : 46);
      }
      break;
    case 3010:
      if (finished) BackOnTop(self, v);
      break;
    case 3011:
      if (finished) Selun_StartFall(self, 20, 0, 0, 82, 0, 10);
      break;
    default:
      break;
  }
  return MOD_C_Done;
}
