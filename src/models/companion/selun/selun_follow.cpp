// The companion's following (state 1, track 2): ground probe, ladder and
// order waits, her path to the leader and its obstacles, the choice between
// standing, walking and running, her facing and her look at the hero, the
// run layer weight, her linked object's mood, and joining combat.
#include <algorithm>
#include <cmath>

#include "ai/library/ai_act.h"
#include "ai/library/ai_ani.h"
#include "ai/library/ai_col.h"
#include "ai/library/ai_control.h"
#include "ai/library/ai_dyn.h"
#include "ai/library/ai_grid.h"
#include "ai/library/ai_ino.h"
#include "ai/library/ai_math.h"
#include "ai/library/ai_obj.h"
#include "ai/library/ai_snd.h"
#include "ai/library/ai_time.h"
#include "models/runtime/call_log.h"
#include "models/companion/selun/selun.h"
#include "models/companion/selun/selun_access.h"

using namespace SelunVar;
using namespace selun;

namespace {

constexpr float kPi = 3.14159265358979f;
const V kUp{0.0f, 0.0f, 1.0f}, kDown{0.0f, 0.0f, -1.0f};

float Dot(const V& a, const V& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
V Add(const V& a, const V& b) { return V{a.x + b.x, a.y + b.y, a.z + b.z}; }
V Scale(const V& a, float s) { return V{a.x * s, a.y * s, a.z * s}; }
V Unit(const V& a) {
  V out{0.0f, 0.0f, 0.0f};
  if (!AI_EvalFunc_MATHVecIsNull_C(&a)) AI_EvalFunc_MATHVecNormalize_C(&a, &out);
  return out;
}
u32 Flags(const u8* v) { return static_cast<u32>(Int(v, mi_Flags)); }
bool TurnInPlace(i32 action) { return action == 102 || action == 103 || action == 107 || action == 108; }
i32 Action(OBJ_tdst_GameObject* o) { return AI_EvalFunc_ACTGetAction_C(o); }

// The current order object's variable at the byte, or false.
bool OrderInt(const u8* v, u32 at, i32* out) {
  const i32 slot = Int(v, mi_CurrentOrder);
  if (slot < 0 || slot >= SELUN_C_OrderSlots) return false;
  const u32 order = AIC_ResolveSpecialActor(MOD_GetObjectWord(v, SlotAt(mo_Orders, slot)));
  return order && MOD_ReadOtherVar(order, at, out, 4);
}
bool OrderFloat(const u8* v, u32 at, float* out) { return OrderInt(v, at, reinterpret_cast<i32*>(out)); }
void SetOrderVar(const u8* v, u32 at, const void* value) {
  const i32 slot = Int(v, mi_CurrentOrder);
  if (slot < 0 || slot >= SELUN_C_OrderSlots) return;
  if (const u32 order = AIC_ResolveSpecialActor(MOD_GetObjectWord(v, SlotAt(mo_Orders, slot))))
    MOD_WriteOtherVar(order, at, value, 4);
}

i32 IdleAction(OBJ_tdst_GameObject* companion) {
  i32 a = 1;
  Selun_GetIdleAction(companion, &a);
  return a;
}
i32 WalkAction(OBJ_tdst_GameObject* companion) {
  i32 a = 3;
  Selun_GetWalkAction(companion, &a);
  return a;
}

void PathToLeader(OBJ_tdst_GameObject* companion, const u8* v) {
  if (OBJ_tdst_GameObject* leader = Obj(v, mo_Leader)) {
    const V p = PositionOf(leader);
    float ignored = 0.0f;
    Selun_ComputePathTo(companion, &ignored, &p);
  }
}

// Order and path handling; true when the frame ends here, `held` when she
// is kept in place this frame.
bool OrdersAndPath(OBJ_tdst_GameObject* companion, u8* v, float dt, bool* held) {
  float wait = 0.0f;
  if (OrderFloat(v, SelunOrderVar::f_OrderWaitTime, &wait) && wait > 0.0f) {
    const i32 idle = IdleAction(companion);
    SetInt(v, mi_MoveAction, idle);
    AI_EvalFunc_ACTSetAction_C(companion, idle);
    wait -= dt;
    SetOrderVar(v, SelunOrderVar::f_OrderWaitTime, &wait);
    *held = true;
    return false;
  }
  i32 started = 0;
  if (Flags(v) & SELUN_C_FlagArrived) {
    if (Int(v, mi_OrderHold) == 1) {
      SetInt(v, mi_OrderHold, 0);
    } else {
      i32 kind = -1;
      float action = -1.0f;
      if (OrderInt(v, SelunOrderVar::i_OrderKind, &kind) && kind == 0 &&
          OrderFloat(v, SelunOrderVar::f_OrderAction, &action) && action != -1.0f) {
        if (action < 0.0f) {
          const i32 done = 1;
          SetOrderVar(v, SelunOrderVar::b_OrderDone, &done);
        } else {
          action -= dt;
          SetOrderVar(v, SelunOrderVar::f_OrderAction, &action);
        }
      }
    }
    Selun_UseTarget(companion, &started);
    if (started) return true;
    Selun_UseLadder(companion, &started);
    if (started) return true;
    OBJ_tdst_GameObject* leader = Obj(v, mo_Leader);
    if ((Flags(v) & SELUN_C_FlagFollow) && leader) {
      V a = PositionOf(companion), b = PositionOf(leader);
      AI_EvalFunc_GRIDGetCellCenter_C(companion, &a, &a);
      AI_EvalFunc_GRIDGetCellCenter_C(companion, &b, &b);
      const V d = Sub(a, b);
      if (std::sqrt(Dot(d, d)) > 1.5f * Float(v, mf_ArriveDistance)) {
        SetInt(v, mi_Flags, static_cast<i32>((Flags(v) & ~SELUN_C_FlagArrived) | SELUN_C_FlagFollow));
        SetFloat(v, mf_ArriveDistance, 1.0f);
        SetObj(v, mo_InteractionTarget, nullptr);
        PathToLeader(companion, v);
      }
    }
    return false;
  }
  if (Int(v, mi_WayPoint) == -1) {
    if (AI_EvalFunc_AIEvery11Frames_C(companion) && AI_EvalFunc_AIEvery5Frames_C(companion) && Obj(v, mo_Leader)) {
      PathToLeader(companion, v);
      Selun_fn_FollowPath(companion, 0);
    }
    return false;
  }
  Selun_fn_FollowPath(companion, 0);
  if (Obj(v, mo_InteractionTarget)) {
    OBJ_tdst_GameObject *way = nullptr, *lead = nullptr;
    Selun_RayToWayPoint(companion, &way);
    AI_tdst_Model* blocker = MOD_ResolveModel(0xb6002471u);
    if (way && blocker && AI_EvalFunc_AIHasModel_C(way, blocker)) {
      Selun_RayToLeader(companion, &lead);
      if (lead) {
        Selun_fn_FollowPath(companion, 1);
        const i32 idle = IdleAction(companion);
        SetInt(v, mi_MoveAction, idle);
        if (!TurnInPlace(Action(companion))) AI_EvalFunc_ACTSetAction_C(companion, idle);
        *held = true;
      }
    }
  }
  Selun_TryJumpGap(companion, &started);
  return started != 0;
}

// Returns true when the frame ends here.
bool Locomotion(OBJ_tdst_GameObject* companion, u8* v) {
  const i32 action = Action(companion);
  i32 variation = 0;
  Selun_IsIdleVariation(companion, &variation, action);
  if (AI_EvalFunc_ACTTestItemFlags_C(companion, 1) && !AI_EvalFunc_ACTIsActionFinished_C(companion) && !variation &&
      action != 89 && action != 104)
    return false;
  if (Int(v, mi_WayPoint) == -1) {
    const i32 idle = IdleAction(companion);
    SetInt(v, mi_MoveAction, idle);
    SetInt(v, mi_FarRemarkDone, 0);
    if (idle == 1) Selun_UpdateNearHero(companion);
    i32 pick = -1;
    Selun_PickIdleVariation(companion, &pick);
    if (pick != -1 && !Int(v, mi_KeepAction)) SetInt(v, mi_MoveAction, pick);
  } else {
    V facing, wanted;
    MOD_GetVector(v, mv_Facing, &facing);
    MOD_GetVector(v, mv_WantedDirection, &wanted);
    const i32 move = Int(v, mi_MoveAction);
    if (Dot(facing, wanted) < -0.707107f) {
      if (move == 5) {
        SetFloat(v, mf_AlertTime, 1.0f);
      } else {
        AI_EvalFunc_ACTSetAction_C(companion, move == 2 || move == 4 ? 7 : 6);
        return true;
      }
    } else {
      V start;
      MOD_GetVector(v, mv_PathStart, &start);
      V dest;
      MOD_GetVector(v, mv_Path + 4, &dest);
      const V d = Sub(dest, start);
      const float w = std::sqrt(Dot(d, d));
      OBJ_tdst_GameObject* main = AI_EvalFunc_AIGetActorSlot_C(0);
      const float h = main ? std::fabs(PositionOf(main).z - PositionOf(companion).z) : 0.0f;
      if (move == 5) {
        SetFloat(v, mf_AlertTime, 1.0f);
        if (w < 6.0f) {
          i32 kind = -1, other = -1;
          if (OrderInt(v, SelunOrderVar::i_OrderKind, &kind) && OrderInt(v, 48, &other) && kind == 0 && other == 0) {
            AI_EvalFunc_ACTSetAction_C(companion, 5);
          } else {
            SetInt(v, mi_MoveAction, WalkAction(companion));
            SetInt(v, mi_FarRemarkDone, 0);
          }
        }
      } else if (w > 6.0f) {
        SetInt(v, mi_MoveAction, 5);
        SetFloat(v, mf_AlertTime, 1.0f);
      } else {
        SetInt(v, mi_MoveAction, WalkAction(companion));
        SetInt(v, mi_FarRemarkDone, 0);
      }
      if (Int(v, mi_MoveAction) == 5 && (Flags(v) & SELUN_C_FlagFollow) && w > 20.0f && !Int(v, mi_FarRemarkDone) &&
          h < 2.0f) {
        i32 recent = 0;
        Selun_JoinedRecently(companion, &recent);
        if (!recent) {
          if (AI_EvalFunc_SNDVoiceQueueEmpty_C()) Say(companion, v, 6, 0, 0.0f, 1.5f);
          SetInt(v, mi_FarRemarkDone, 1);
        }
      }
    }
  }
  if (!(Action(companion) == 95 && !AI_EvalFunc_ACTIsActionFinished_C(companion)))
    AI_EvalFunc_ACTSetAction_C(companion, Int(v, mi_MoveAction));
  return false;
}

void RunLayer(OBJ_tdst_GameObject* companion, u8* v, float dt) {
  if (Action(companion) == 5 && (Flags(v) & SELUN_C_FlagFollow)) {
    i32 ladder = 0, quiet = 0;
    Selun_PathCrossesLadder(companion, &ladder);
    float weight;
    if ((OrderInt(v, 76, &quiet) && quiet == 1) || ladder || Int(v, mi_LadderRequest))
      weight = 15.0f;
    else
      weight = std::clamp(Float(v, mf_RunLayerWeight) + 5.0f * dt, 15.0f, 20.0f);
    SetFloat(v, mf_RunLayerWeight, weight);
    AI_EvalFunc_ANISetLayerWeight_C(companion, 0, weight);
  } else {
    SetFloat(v, mf_RunLayerWeight, 15.0f);
  }
}

void LookAtHero(OBJ_tdst_GameObject* companion, u8* v, bool held) {
  const i32 move = Int(v, mi_MoveAction), action = Action(companion);
  if ((move != 1 && move != 2) || Int(v, mi_KeepAction) || TurnInPlace(action) || action == 95 || action == 89) return;
  if (Int(v, mi_WayPoint) != -1 && !held) return;
  OBJ_tdst_GameObject* main = AI_EvalFunc_AIGetActorSlot_C(0);
  if (!main) return;
  const V d = Unit(Sub(PositionOf(main), PositionOf(companion)));
  const V j = Unit(V{d.x, d.y, 0.0f});
  float h = d.z - 0.25f;
  V sight;
  AI_EvalFunc_OBJGetSight_C(companion, &sight);
  const float turn = AI_EvalFunc_MATHVecAngle_C(&sight, &j);
  if (turn > 1.309f) {
    V c;
    AI_EvalFunc_MATHVecCross_C(&j, &sight, &c);
    const bool alert = action != 1;
    AI_EvalFunc_ACTSetAction_C(companion, c.z < 0.0f ? (alert ? 107 : 102) : (alert ? 108 : 103));
    AI_EvalFunc_ANIBlendReset_C(companion);
    AI_EvalFunc_ANIBlendSetWeight_C(companion, 1, std::min(turn / kPi, 1.0f));
    AI_EvalFunc_ANIRefreshPose_C(companion);
  }
  const V up{sight.x, sight.y, h};
  const float a = AI_EvalFunc_MATHVecAngle_C(&sight, &up);
  if (a > kPi / 4.0f) h = h / std::tan(a);
  const V look{j.x, j.y, h};
  MOD_SetVector(v, mv_LookTarget, &look);
}

void Facing(OBJ_tdst_GameObject* companion, u8* v, float dt) {
  const i32 action = Action(companion);
  if (!Int(v, mi_KeepAction) && (AI_EvalFunc_ACTTestItemFlags_C(companion, 2) || action == 1 || action == 2)) return;
  float rate = action >= 1 && action <= 4 ? 2.5f : 10.0f;
  if (Int(v, mi_WayPoint) < 3) rate *= 2.0f;
  V wanted, facing;
  MOD_GetVector(v, mv_WantedDirection, &wanted);
  if (AI_EvalFunc_MATHVecIsNull_C(&wanted)) return;
  MOD_GetVector(v, mv_Facing, &facing);
  AI_EvalFunc_MATHVecSlerp_C(&facing, &wanted, dt * rate, &facing);
  MOD_SetVector(v, mv_Facing, &facing);
  AI_EvalFunc_OBJOrientBySight_C(companion, &facing, &kUp);
}

void SideStepTurn(OBJ_tdst_GameObject* companion, u8* v) {
  if (Action(companion) != 95 || !Int(v, mi_StepAsideTurning)) return;
  const float t = (AI_EvalFunc_TIMEGet_C() - Float(v, mf_StepAsideStart)) / 0.333f;
  V wanted, saved;
  MOD_GetVector(v, mv_WantedDirection, &wanted);
  MOD_GetVector(v, mv_SavedSight, &saved);
  if (t > 1.0f && !AI_EvalFunc_MATHVecIsNull_C(&wanted)) {
    AI_EvalFunc_OBJOrientBySight_C(companion, &wanted, &kUp);
    SetInt(v, mi_StepAsideTurning, 0);
  } else if (!AI_EvalFunc_MATHVecIsNull_C(&wanted) && !AI_EvalFunc_MATHVecIsNull_C(&saved)) {
    V s;
    AI_EvalFunc_MATHVecSlerp_C(&saved, &wanted, t, &s);
    AI_EvalFunc_OBJOrientBySight_C(companion, &s, &kUp);
  }
}

}  // namespace

void Selun_IsIdleAction(OBJ_tdst_GameObject* companion, i32* out) {
  MOD_ProcFrame frame(companion);
  const i32 a = Action(companion);
  *out = a == 1 || a == 2 ? 1 : 0;
}

void Selun_IsWalkAction(OBJ_tdst_GameObject* companion, i32* out) {
  MOD_ProcFrame frame(companion);
  const i32 a = Action(companion);
  *out = a == 3 || a == 4 ? 1 : 0;
}

void Selun_IsIdleVariation(OBJ_tdst_GameObject*, i32* out, i32 action) {
  *out = action == 91 || action == 92 || action == 93 || action == 94 || action == 105 ? 1 : 0;
}

void Selun_GetIdleAction(OBJ_tdst_GameObject* companion, i32* out) {
  MOD_ProcFrame frame(companion);
  const u8* v = Vars(frame);
  *out = v && Float(v, mf_AlertTime) > 0.0f ? 2 : 1;
}

void Selun_JoinedRecently(OBJ_tdst_GameObject* companion, i32* out) {
  MOD_ProcFrame frame(companion);
  const u8* v = Vars(frame);
  *out = v && !AI_EvalFunc_TIMEElapsed_C(Float(v, mf_JoinTime), 5.0f) ? 1 : 0;
}

void Selun_PickIdleVariation(OBJ_tdst_GameObject* companion, i32* out) {
  MOD_ProcFrame frame(companion);
  *out = -1;
  u8* v = Vars(frame);
  if (!v) return;
  const i32 action = Action(companion);
  i32 variation = 0;
  Selun_IsIdleVariation(companion, &variation, action);
  if (variation) {
    *out = AI_EvalFunc_ACTIsActionFinished_C(companion) ? -1 : action;
    return;
  }
  if (Float(v, mf_IdleTime) <= 20.0f) return;
  const float r = AI_EvalFunc_MATHRandFloat_C(0.0f, 1.0f);
  *out = r < 0.2f ? 91 : r < 0.4f ? 92 : r < 0.6f ? 93 : r < 0.8f ? 94 : 105;
  SetFloat(v, mf_IdleTime, 0.0f);
}

void Selun_IsGroundMissing(OBJ_tdst_GameObject* companion, i32* out) {
  MOD_ProcFrame frame(companion);
  *out = 1;
  const V here = PositionOf(companion);
  V sight, side;
  AI_EvalFunc_OBJGetSight_C(companion, &sight);
  AI_EvalFunc_OBJGetHorizontal_C(companion, &side);
  const V probes[4] = {Scale(sight, 0.2f), Scale(side, 0.2f), Scale(side, -0.2f), Scale(sight, -0.2f)};
  const V ray{0.0f, 0.0f, -2.0f};
  for (const V& probe : probes) {
    V origin = Add(here, probe);
    origin.z = here.z + 0.5f;
    if (!AI_EvalFunc_COLRayCast_C(companion, &origin, &ray, -1, 0, 0, 1)) continue;
    V hit;
    AI_EvalFunc_COLGetRayHitPoint_C(companion, &hit);
    if (here.z - hit.z < 0.75f) {
      *out = 0;
      return;
    }
  }
}

int Selun_Bhv_Follow() {
  OBJ_tdst_GameObject* self = AI_gpst_CurrentGameObject;
  MOD_ProcFrame frame(self);
  u8* v = Vars(frame);
  if (!v) return MOD_C_Done;
  if (OBJ_tdst_GameObject* bow = AI_EvalFunc_ANIGetBoneByChannel_C(self, 2)) {
    AI_EvalFunc_OBJHide_C(bow, 1);
    AI_EvalFunc_OBJDeactivate_C(bow, 1);
  }
  if (OBJ_tdst_GameObject* arrow = MOD_Object(References().hidden)) AI_EvalFunc_OBJHide_C(arrow, 1);
  if (Int(v, mi_SkipFrame)) {
    SetInt(v, mi_SkipFrame, 0);
    return MOD_C_Done;
  }
  if (!(static_cast<u32>(AI_EvalFunc_DYNGetFlags_C(self)) & 0x40000000u)) AIC_ReportError("Selun : dynamics off");
  V extra;
  AI_EvalFunc_DYNGetExtraVector_C(self, &extra);
  if (extra.x != kDown.x || extra.y != kDown.y || extra.z != kDown.z) {
    AIC_ReportError("Selun : bad extra vector");
    AI_EvalFunc_DYNSetExtraVector_C(self, &kDown);
  }
  const float dt = Float(v, mf_FrameTime);
  const i32 action = Action(self);
  if (action == 5 || action == 3 || action == 4 || action == 95 || (Flags(v) & SELUN_C_FlagFollow) ||
      Obj(v, mo_InteractionTarget)) {
    i32 missing = 0;
    Selun_IsGroundMissing(self, &missing);
    if (missing) {
      Selun_StartFall(self, 20, 0, 0, -1, 0, 0);
      return MOD_C_Done;
    }
  }
  i32 started = 0;
  if (Int(v, mi_LadderRequest)) {
    Selun_UseLadder(self, &started);
    if (started) return MOD_C_Done;
  }
  bool held = false;
  if (OrdersAndPath(self, v, dt, &held)) return MOD_C_Done;
  if (!held && Locomotion(self, v)) return MOD_C_Done;
  RunLayer(self, v, dt);
  LookAtHero(self, v, held);
  Facing(self, v, dt);
  Selun_TryClimbDown(self, &started);
  if (started) return MOD_C_Done;
  Selun_TryStepUp(self, &started, 0x101);
  if (started) return MOD_C_Done;
  SideStepTurn(self, v);
  const i32 now = Action(self);
  Selun_SetLinkedObjectAction(self, now == 5 ? 9 : now == 4 ? 10 : 0);
  if (!AI_EvalFunc_INOButton_C(0, 5) && Int(v, mi_HoldBack)) return MOD_C_Done;
  i32 priority = 0;
  const bool urgentOrder = OrderInt(v, SelunOrderVar::i_OrderPriority, &priority) && priority >= 200;
  if (!urgentOrder && !Int(v, mi_OrderHold) && Int(v, mi_CombatEnabled) && !Int(v, mi_TooFar) &&
      Obj(v, mo_CombatTarget))
    Selun_JoinCombat(self, 79);
  return MOD_C_Done;
}
