// What the soldier knows of itself and of its target: its position, sight
// and the grid cells around it, the target and its geometry, and the
// re-target transition on track 4 that takes the next target and hands
// track 2 back to the fight decision.
#include <initializer_list>

#include "ai/library/ai_act.h"
#include "ai/library/ai_col.h"
#include "ai/library/ai_control.h"
#include "ai/library/ai_dyn.h"
#include "ai/library/ai_grid.h"
#include "ai/library/ai_math.h"
#include "ai/library/ai_obj.h"
#include "models/managers/actor_list/actor_list.h"
#include "models/runtime/call_log.h"
#include "models/enemies/sand_man/sand_man.h"
#include "models/enemies/sand_man/sand_man_refs.h"
#include "models/enemies/sand_man/sand_man_vars.h"
#include "platform/p32.h"

using namespace SandManVar;
using sandman::Soldier;
using V = MATH_tdst_Vector;

namespace {

constexpr u32 kDecision3Key = 0x320007c0u;
constexpr V kZero{0.0f, 0.0f, 0.0f};
constexpr V kGravity{0.0f, 0.0f, -25.0f};

V Sub(const V& a, const V& b) { return V{a.x - b.x, a.y - b.y, a.z - b.z}; }
bool IsZero(const V& a) { return a.x == 0.0f && a.y == 0.0f && a.z == 0.0f; }
V Normalised(const V& a) {
  V out = kZero;
  AI_EvalFunc_MATHVecNormalize_C(&a, &out);
  return out;
}
V NormalisedXY(V a) {
  AI_EvalFunc_MATHVecNormalizeXY_C(&a);
  return a;
}
u32 Wd(const void* p) { return plat::PtrToWord(p); }

// Looked up again only when the stamp asks for it, otherwise served from the static.
AI_tdst_Function* Decision3() {
  static MOD_tdst_ProcStamp s_stamp;
  static AI_tdst_Function* s_function = nullptr;
  if (s_stamp.MustResolve()) s_function = MOD_ResolveFunction(kDecision3Key);
  return s_function;
}

// The centre of the grid cell at the point; the point itself without a grid.
V CellCentre(OBJ_tdst_GameObject* o, const V& at) {
  V centre = at;
  AI_EvalFunc_GRIDGetCellCenter_C(o, &at, &centre);
  return centre;
}

// Works out the target geometry that SetTarget stores. It measures from v_Position, so
// ReadSurroundings must have refreshed that first.
void Aim(const Soldier& s, OBJ_tdst_GameObject* t) {
  V pos = kZero, sight = kZero;
  AI_EvalFunc_OBJGetPosition_C(t, &pos);
  AI_EvalFunc_OBJGetSight_C(t, &sight);
  s.SetVec(v_TargetPos, pos);
  s.SetVec(v_TargetSight, sight);
  // Both directions are kept: to points from soldier to target, from is its exact opposite.
  const V to = Sub(pos, s.Vec(v_Position)), from{-to.x, -to.y, -to.z};
  s.SetVec(v_ToTarget, to);
  s.SetVec(v_ToTargetDirXY, NormalisedXY(to));
  s.SetVec(v_ToTargetDir, Normalised(to));
  s.SetVec(v_FromTarget, from);
  s.SetVec(v_FromTargetDirXY, NormalisedXY(from));
  s.SetVec(v_FromTargetDir, Normalised(from));
  const V fromXY = s.Vec(v_FromTargetDirXY);
  i32 side = 0;
  // The side is judged from the target's sight and the level direction in which the soldier stands
  // from it.
  SandMan_fn_GetAttackSide(s.o, &side, &sight, &fromXY);
  s.SetInt(i_AttackSide, side);
}

// Keeps o_Target and everything derived from it in step. o_Target is written last, so the old
// target can still be compared and taken off its list before that.
void SetTarget(const Soldier& s, u32 word) {
  OBJ_tdst_GameObject* t = MOD_Object(word);
  const u32 old = s.Word(o_Target);
  if (t) {
    Aim(s, t);
    // The layout slot belongs to the old target. Setting the same target again keeps the slot and
    // only refreshes the geometry.
    if (word != old) {
      s.SetVec(v_LayoutSlotPos, kZero);
      s.SetInt(i_LayoutSlot, -1);
    }
    // The order matters: the old cell is saved before it is overwritten. On a change of target the
    // saved cell is still that of the old one.
    s.SetVec(v_PrevTargetCell, s.Vec(v_TargetCell));
    s.SetVec(v_TargetCell, CellCentre(s.o, s.Vec(v_TargetPos)));
  } else {
    const sandman::Refs& r = sandman::References();
    // Only a soldier that had a target, in a game state that reports to the list, is taken off it.
    if (old && sandman::ReadOtherInt(r.gameState, sandman::kGameStateReportsToList))
      MatrixLayout_RemoveActorFromTarget(r.actorList, MOD_Object(old), s.Obj(o_Self));
    for (u32 at : {v_TargetPos, v_TargetSight, v_ToTarget, v_ToTargetDirXY, v_ToTargetDir, v_FromTarget,
                   v_FromTargetDirXY, v_FromTargetDir, v_TargetCell, v_PrevTargetCell})
      s.SetVec(at, kZero);
    s.SetInt(i_AttackSide, 0);
  }
  // A word that names no object is stored as 0, like no target at all.
  s.SetInt(o_Target, static_cast<i32>(t ? word : 0u));
}

bool IsAction(const Soldier& s, i32 number) {
  // Only the low 16 bits of i_Action carry the number: 0x1005E is compared as 0x5E, which is 94.
  i32 r = 0;
  SandMan_fn_IsActionNumber(s.o, &r, s.Int(i_Action) & 0xFFFF, number);
  return r != 0;
}

// The re-target may go on: the jump has landed, or the soldier fights, the
// scene is free and the current action may be replaced.
bool MayGoOn(const Soldier& s) {
  // For these two actions the mode and the scene lock are not asked; the done flag alone decides.
  if (IsAction(s, 4) || IsAction(s, 5)) return s.Int(b_ActionDone) != 0;
  if (s.Int(i_Mode) != 2 || sandman::SceneLocked()) return false;
  // This flag hands the question to the engine's own test for a finished action in place of
  // b_ActionDone.
  if (s.Int(i_ActionFlags) & 0x4000000) return AI_EvalFunc_ACTIsActionFinished_C(s.o) != 0;
  return s.Int(b_ActionDone) != 0;
}

V SpeedOf(OBJ_tdst_GameObject* o) {
  V v = kZero;
  if (o) AI_EvalFunc_DYNGetSpeed_C(o, &v);
  return v;
}

// Nothing past the MayGoOn test happens until it passes; then the new target, goal and aim are set
// in one go and the tracks are switched last.
void Retarget(const Soldier& s) {
  OBJ_tdst_GameObject* o = s.o;
  // Actions 94, the teleport, and 98 are left to run without a switch to combat mode.
  if (s.Int(i_Mode) != 2 && !IsAction(s, 94) && !IsAction(s, 98)) SandMan_fn_EnterCombatMode(o);
  if (!MayGoOn(s)) return;
  if (!s.Int(b_WeaponsDrawn)) {
    SandMan_fn_DrawWeapons(o);
    s.SetInt(b_WeaponsDrawn, 1);
  }
  SandMan_fn_CheckFastForwardRange(o);
  i32 stored = 0;
  SandMan_fn_HasStoredOrder(o, &stored);
  // A stored order ends what the soldier was doing: the dodge, the pending teleport and any
  // changed gravity. The order's object becomes the next target only if none was chosen already.
  if (stored) {
    AI_EvalFunc_COLSetZDEActivation_C(o, 4, 0);
    AI_EvalFunc_DYNSetGravity_C(o, &kGravity);
    s.SetInt(b_DodgeMove, 0);
    SandMan_fn_CancelTeleport(o);
    s.SetInt(i_Properties, s.Int(i_Properties) & ~0x10000000);
    if (!s.Word(o_NextTarget)) {
      s.SetInt(o_NextTarget, s.Int(o_OrderObject));
      if (!s.Obj(o_NextTarget)) sandman::Report("AI Error: The order names no object");
    }
    SandMan_fn_ExpireStanceTimer(o);
  }
  // Read after the order block, which may just have filled in o_NextTarget.
  const u32 target = s.Word(o_Target), next = s.Word(o_NextTarget);
  if (target) {
    if (next && next != target) {
      s.SetInt(o_PrevTarget, static_cast<i32>(target));
      SetTarget(s, next);
      const V speed = SpeedOf(s.Obj(o_Target));
      // The speed history starts over from the new target's speed, so averages do not mix two
      // targets.
      SandMan_fn_ResetSpeedHistory(o, &speed);
      s.SetInt(o_NextTarget, 0);
    }
  } else {
    // Called even when next is 0, which then clears all target geometry.
    SetTarget(s, next);
    s.SetInt(o_NextTarget, 0);
    if (OBJ_tdst_GameObject* now = s.Obj(o_Target)) {
      const V speed = SpeedOf(now);
      SandMan_fn_ResetSpeedHistory(o, &speed);
    }
  }
  // Goal, cells and aim are set afresh only when the order type has changed.
  if (s.Int(i_OrderType) != s.Int(i_PrevOrderType)) {
    const i32 nav = s.Int(i_NavFlags);
    // Bits 0x3 switch together; 0x2 is the one HasPathWhenNeeded looks at.
    s.SetInt(i_NavFlags, s.Int(b_OrderClearsNavBits) ? nav & ~0x3 : nav | 0x3);
    const V goal = s.Vec(v_TargetPos);
    if (IsZero(goal)) sandman::Report("AI Error: No target position");
    s.SetVec(v_GoalPos, goal);
    const V cell = CellCentre(o, goal);
    s.SetVec(v_TargetCell, cell);
    // Both cells get the same value, replacing the old target's cell that SetTarget left as the
    // previous one.
    s.SetVec(v_PrevTargetCell, cell);
    const V to = Sub(goal, s.Vec(v_Position));
    SandMan_fn_ResetToTargetHistory(o, &to);
    const V aim = NormalisedXY(Normalised(to));
    s.SetVec(v_AimDir, aim);
    SandMan_fn_SetWantedSight(o, &aim, 1);
  }
  // Also covers the case where the next target was already the current one, which neither branch
  // above clears.
  s.SetInt(o_NextTarget, 0);
  SandMan_fn_ClearHitList(o);
  SandMan_fn_FollowPath(o);
  s.SetInt(b_WatchTarget, 1);
  if (!(s.Int(i_ActionFlags) & 0x2000000)) s.SetInt(b_ActionDone, 1);
  // Track 2 gets its function before track 4 is stopped.
  AI_EvalFunc_AITrackChange_C(2, Decision3());
  AI_EvalFunc_AITrackStop_C(4);
}

}  // namespace

void SandMan_fn_ReadSurroundings(OBJ_tdst_GameObject* soldier) {
  MOD_LogCall("SandMan_fn_ReadSurroundings %u", Wd(soldier));
  MOD_ProcFrame frame(soldier);
  const Soldier s{soldier, sandman::SoldierVars(frame)};
  if (!s.v) return;
  V pos = kZero, sight = kZero;
  AI_EvalFunc_OBJGetPosition_C(soldier, &pos);
  AI_EvalFunc_OBJGetSight_C(soldier, &sight);
  s.SetVec(v_Position, pos);
  s.SetVec(v_Sight, sight);
  // Position and sight are stored even without a grid; the five cell values then keep what they
  // had.
  if (AI_EvalFunc_GRIDGetGridCount_C() <= 0) return;
  // Released before the five reads and marked again after them, so the soldier's own mark does not
  // show up in its cell values.
  SandMan_fn_ReleaseCell(soldier);
  // Level vector to the right: a sight of (0, 1, 0) gives (1, 0, 0).
  const V r{sight.y, -sight.x, 0.0f};  // sight x (0, 0, 1)
  auto cell = [&](const V& at) { return AI_EvalFunc_GRIDGetCellValue_C(soldier, &at); };
  s.SetInt(i_CellHere, cell(pos));
  s.SetInt(i_CellRight, cell(V{pos.x + r.x, pos.y + r.y, pos.z + r.z}));
  s.SetInt(i_CellLeft, cell(V{pos.x - r.x, pos.y - r.y, pos.z - r.z}));
  s.SetInt(i_CellFront, cell(V{pos.x + sight.x, pos.y + sight.y, pos.z + sight.z}));
  s.SetInt(i_CellBack, cell(V{pos.x - sight.x, pos.y - sight.y, pos.z - sight.z}));
  SandMan_fn_MarkCell(soldier);
}

void SandMan_fn_SetTarget(OBJ_tdst_GameObject* soldier, OBJ_tdst_GameObject* target) {
  MOD_LogCall("SandMan_fn_SetTarget %u %u", Wd(soldier), Wd(target));
  MOD_ProcFrame frame(soldier);
  const Soldier s{soldier, sandman::SoldierVars(frame)};
  if (s.v) SetTarget(s, Wd(target));
}

// Shaped as a message handler, but the message itself is not used.
void SandMan_fn_ClearTarget(OBJ_tdst_GameObject* soldier, const AI_tdst_Message*) {
  SandMan_fn_SetTarget(soldier, nullptr);
}

int SandMan_bhv_Retarget() {
  OBJ_tdst_GameObject* soldier = AI_gpst_CurrentGameObject;
  MOD_ProcFrame frame(soldier);
  const Soldier s{soldier, sandman::SoldierVars(frame)};
  if (s.v) Retarget(s);
  return MOD_C_Done;
}
