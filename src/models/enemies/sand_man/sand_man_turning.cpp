// The soldier's turning: the turn of each frame with its accelerating turn
// speed, the turn speed limits of the current action, the wanted sight
// (towards a direction or a point) and the instant turn towards an object.
#include <algorithm>
#include <cmath>

#include "ai/library/ai_dyn.h"
#include "ai/library/ai_math.h"
#include "ai/library/ai_msg.h"
#include "ai/library/ai_obj.h"
#include "ai/library/ai_time.h"
#include "models/enemies/sand_man/sand_man.h"
#include "models/enemies/sand_man/sand_man_refs.h"
#include "models/enemies/sand_man/sand_man_vars.h"
#include "platform/p32.h"

using namespace SandManVar;
using sandman::Soldier;
using V = MATH_tdst_Vector;

namespace {

// Turns the soldier a little each frame towards a wanted direction or the point of a move order.
// The setters store the goal in v_WantedSight and the drive in f_TurnTime and f_TurnSpeed; Turn
// reads them, changes the speed, blends the sight and hands it to Orient.
// SandMan_fn_UpdateTurnSpeeds supplies the limits Turn works with, chosen by the current action.
// SandMan_fn_SetSight goes around the gradual path: it orients at once and clears the drive.
constexpr V kUp{0.0f, 0.0f, 1.0f};

bool IsZero(const V& a) { return a.x == 0.0f && a.y == 0.0f && a.z == 0.0f; }
float Dot(const V& a, const V& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
bool NearlyEqual(const V& a, const V& b) {
  return std::fabs(a.x - b.x) <= 0.01f && std::fabs(a.y - b.y) <= 0.01f && std::fabs(a.z - b.z) <= 0.01f;
}
// The sign is dropped, so f_WantedSightAngle tells how far the soldier has to turn but not to
// which side.
float AbsAngle(const V& from, const V& to) { return std::fabs(AI_EvalFunc_MATHVecAngleSigned_C(&from, &to, &kUp)); }

// Orients the soldier by the sight s (flattened), keeping its speed in its
// own frame; v_Sight follows. A sight without horizontal length leaves the
// orientation as it is.
void Orient(const Soldier& s, V sight) {
  if (sight.z < 0.0f) sandman::Report("AI Error: Worst Error - The Z Should always be Positive, otherwise we can get a bad sight");
  sight.z = 0.0f;
  if (sight.x == 0.0f && sight.y == 0.0f) return;
  AI_EvalFunc_MATHVecNormalizeXY_C(&sight);
  V speed{0.0f, 0.0f, 0.0f}, local{0.0f, 0.0f, 0.0f}, back{0.0f, 0.0f, 0.0f};
  AI_EvalFunc_DYNGetSpeed_C(s.o, &speed);
  // The local speed has to be taken before the orientation changes. Turned back afterwards, it
  // makes a soldier running forward at 3 still run forward at 3 instead of sliding along its old
  // heading.
  AI_EvalFunc_MATHGlobalToLocal_C(s.o, &speed, &local);
  AI_EvalFunc_OBJSetSightAndBanking_C(s.o, &sight, &kUp);
  AI_EvalFunc_MATHLocalToGlobal_C(s.o, &local, &back);
  AI_EvalFunc_DYNSetSpeed_C(s.o, &back);
  V now{0.0f, 0.0f, 0.0f};
  AI_EvalFunc_OBJGetSight_C(s.o, &now);
  s.SetVec(v_Sight, now);
}

void WantSight(const Soldier& s, const V& direction, bool onlyWhenChanged) {
  if (onlyWhenChanged && NearlyEqual(direction, s.Vec(v_WantedSight))) return;
  s.SetVec(v_WantedSight, direction);
  // A zero direction is stored but has no angle; the old angle stays until Turn next computes it
  // and writes 0.
  if (!IsZero(direction)) s.SetFloat(f_WantedSightAngle, AbsAngle(s.Vec(v_Sight), direction));
}

bool Yes(void (*query)(OBJ_tdst_GameObject*, i32*), OBJ_tdst_GameObject* o) {
  i32 r = 0;
  query(o, &r);
  return r != 0;
}

// A control message (id 7) of type 10 or 2 waits in the box.
bool ControlWaits(OBJ_tdst_GameObject* o) {
  const AI_tdst_MessageBox* box = AI_MessageBoxOf(o);
  if (!box) return false;
  // The count is clamped to the slots of the box, so a bad count cannot lead the loop outside the
  // array.
  const i32 n = std::clamp(box->i_Count, 0, AI_C_BoxSlots);
  for (i32 i = 0; i < n; ++i) {
    const AI_tdst_Message& m = box->ast_Messages[i];
    if (m.i_Id == 7 && (m.i_Type == 10 || m.i_Type == 2)) return true;
  }
  return false;
}

// The factor of this frame's turn: by the action, the approach and the run
// on a direct link, larger near an obstacle.
float TurnFactor(const Soldier& s) {
  const bool near = Yes(SandMan_fn_IsNearObstacle, s.o);
  i32 attack = 0, approach = 0;
  SandMan_fn_IsAttackAction(s.o, &attack, s.Int(i_Action) & 0xFFFF);
  if (attack) return 2.0f;
  SandMan_fn_MayApproach(s.o, &approach, s.Obj(o_Target), s.Int(i_LayoutSlot));
  // Only the answer 1 counts as an approach; other answers fall through to the cases below.
  if (approach == 1) return near ? 1.5f : 1.1f;
  if (!near) return 1.0f;
  return s.Int(b_LinkDirect) != 0 && (s.Int(i_Properties) & 0x1000000) != 0 ? 1.2f : 1.3f;
}

void Turn(const Soldier& s) {
  // Nothing advances on such a frame: f_TurnTime does not count down and the speed neither grows
  // nor decays.
  if (sandman::SceneLocked() || ControlWaits(s.o) || Yes(SandMan_fn_IsTimeScaleActive, s.o)) return;
  const float h = TurnFactor(s);
  s.SetFloat(f_TurnFactor, h);
  // Both values already contain the factor 1 or 1.5 from SandMan_fn_UpdateTurnSpeeds, so the two
  // factors multiply: an attack begun near an obstacle turns with 1.5 x 2 = 3 times the data
  // value.
  const float max = s.Float(f_TurnSpeedMax) * h, accel = s.Float(f_TurnAccel) * h;
  const float dt = AI_EvalFunc_TIMEGetDt_C();
  s.SetFloat(f_TurnTime, std::max(s.Float(f_TurnTime) - dt, 0.0f));
  float speed = s.Float(f_TurnSpeed);
  V sight = s.Vec(v_Sight);
  bool turn = true;
  // The comparison with 0 is exact because the countdown above is clamped to 0.
  if (s.Int(b_TurnDuringAction) != 0 || s.Float(f_TurnTime) != 0.0f) {
    speed = std::min(speed + dt * accel, max);
  } else if (speed > 0.0f) {
    // Without a drive the speed fades by 90 per second, so 9 is gone after 0.1 seconds. The
    // soldier goes on turning by the shrinking speed meanwhile.
    speed = std::max(speed - 90.0f * dt, 0.0f);
  } else if (s.Int(b_GotoActive) != 1) {
    turn = false;
  }
  s.SetFloat(f_TurnSpeed, speed);
  if (turn) {
    // A fraction of the remaining way, not an angle: dt 0.02 and speed 10 give 0.2, so the turn
    // slows as it nears its goal. The cap at 1 prevents overshooting.
    const float e = std::min(dt * speed, 1.0f);
    s.SetFloat(f_TurnBlend, e);
    V goal = s.Vec(v_WantedSight);
    // A move order replaces the goal for this blend only; the angle stored at the end is still
    // measured against v_WantedSight.
    if (s.Int(b_GotoActive) == 1) {
      const V to = s.Vec(v_GotoPoint), here = s.Vec(v_Position);
      goal = V{to.x - here.x, to.y - here.y, 0.0f};
      AI_EvalFunc_MATHVecNormalizeXY_C(&goal);
    }
    V next{0.0f, 0.0f, 0.0f};
    AI_EvalFunc_MATHVecSlerp_C(&sight, &goal, e, &next);
    sight = next;
    if (!IsZero(sight)) Orient(s, sight);
  }
  const V wanted = s.Vec(v_WantedSight);
  s.SetFloat(f_WantedSightAngle, !IsZero(sight) && !IsZero(wanted) ? AbsAngle(sight, wanted) : 0.0f);
}

}  // namespace

void SandMan_fn_UpdateTurning(OBJ_tdst_GameObject* soldier) {
  MOD_ProcFrame frame(soldier);
  const Soldier s{soldier, sandman::SoldierVars(frame)};
  if (s.v) Turn(s);
}

void SandMan_fn_UpdateTurnSpeeds(OBJ_tdst_GameObject* soldier, i32 turnDuringAction) {
  MOD_ProcFrame frame(soldier);
  const Soldier s{soldier, sandman::SoldierVars(frame)};
  if (!s.v) return;
  i32 near = 0;
  SandMan_fn_IsNearObstacle(soldier, &near);
  const float f = near != 0 ? 1.5f : 1.0f;
  s.SetFloat(f_TurnFactor, f);
  // If the action word equals the previous one, only f_TurnFactor is refreshed; the limits and
  // b_TurnDuringAction stay as they are.
  if (s.Int(i_Action) == s.Int(i_PrevAction)) return;
  s.SetInt(b_TurnDuringAction, turnDuringAction);
  i32 attack = 0;
  SandMan_fn_IsAttackAction(soldier, &attack, s.Int(i_Action) & 0xFFFF);
  i32 approach = 0;
  if (attack == 0) SandMan_fn_MayApproach(soldier, &approach, s.Obj(o_Target), s.Int(i_LayoutSlot));
  float max = 0.0f, accel = 0.0f;
  // The first matching case wins, in the same order as in TurnFactor: attack, approach, run on a
  // direct link, then normal. Near an obstacle a maximum of 8 becomes 12.
  if (attack != 0) {
    max = s.Float(f_TurnMaxAttack), accel = s.Float(f_TurnAccelAttack);
  } else if (approach == 1) {
    max = s.Float(f_TurnMaxRange), accel = s.Float(f_TurnAccelRange);
  } else if (s.Int(b_LinkDirect) != 0 && (s.Int(i_Properties) & 0x1000000) != 0) {
    max = s.Float(f_TurnMaxRun), accel = s.Float(f_TurnAccelRun);
  } else {
    max = s.Float(f_TurnMaxNormal), accel = s.Float(f_TurnAccelNormal);
  }
  s.SetFloat(f_TurnSpeedMax, max * f);
  s.SetFloat(f_TurnAccel, accel * f);
}

void SandMan_fn_SetWantedSight(OBJ_tdst_GameObject* soldier, const MATH_tdst_Vector* direction,
                               i32 onlyWhenChanged) {
  MOD_ProcFrame frame(soldier);
  const Soldier s{soldier, sandman::SoldierVars(frame)};
  // The direction is read without a test, so callers must pass a valid pointer.
  if (s.v) WantSight(s, *direction, onlyWhenChanged != 0);
}

void SandMan_fn_LookAtPoint(OBJ_tdst_GameObject* soldier, const MATH_tdst_Vector* point) {
  MOD_ProcFrame frame(soldier);
  const Soldier s{soldier, sandman::SoldierVars(frame)};
  if (!s.v) return;
  s.SetVec(v_LookPoint, *point);
  const V here = s.Vec(v_Position);
  V d{point->x - here.x, point->y - here.y, 0.0f};
  if (!IsZero(d)) {
    const V sight = s.Vec(v_Sight);
    s.SetFloat(f_WantedSightAngle, AbsAngle(sight, d));
    AI_EvalFunc_MATHVecNormalizeXY_C(&d);
    s.SetVec(v_WantedSight, d);
  } else {
    // At the point's own horizontal position there is no direction to it, so a stored one is used:
    // own position minus target position if there is a target, else the current sight.
    s.SetVec(v_WantedSight, s.Word(o_Target) != 0 ? s.Vec(v_FromTarget) : s.Vec(v_Sight));
  }
}

void SandMan_fn_SetSight(OBJ_tdst_GameObject* soldier, OBJ_tdst_GameObject* target, float blend, i32 eitherSide) {
  MOD_ProcFrame frame(soldier);
  const Soldier s{soldier, sandman::SoldierVars(frame)};
  if (!s.v) return;
  if (s.Int(b_Debug)) sandman::Report("Set Sight: Force Instant = Actor");
  const V sight = s.Vec(v_Sight);
  V d{0.0f, 0.0f, 0.0f};
  if (OBJ_tdst_GameObject* o = MOD_Object(plat::PtrToWord(target))) {
    V p{0.0f, 0.0f, 0.0f};
    AI_EvalFunc_OBJGetPosition_C(o, &p);
    const V here = s.Vec(v_Position);
    d = V{p.x - here.x, p.y - here.y, p.z - here.z};
    // Directly above or below the target no horizontal direction exists, so the current sight is
    // kept.
    if (d.x == 0.0f && d.y == 0.0f)
      d = sight;
    else
      AI_EvalFunc_MATHVecNormalizeXY_C(&d);
  }
  // A negative product means more than 90 degrees away. Reversing the direction lets the soldier
  // line up with its back instead: sight (1, 0, 0) and direction (-0.8, 0.6, 0) give -0.8, hence
  // (0.8, -0.6, 0).
  if (eitherSide != 0 && Dot(d, sight) < 0.0f) d = V{-d.x, -d.y, -d.z};
  if (blend != 1.0f) {
    V blended{0.0f, 0.0f, 0.0f};
    AI_EvalFunc_MATHVecSlerp_C(&d, &sight, blend, &blended);
    d = blended;
  }
  Orient(s, d);
  WantSight(s, d, false);
  // Clearing both keeps a turn that was under way from carrying on after the instant one.
  s.SetFloat(f_TurnTime, 0.0f);
  s.SetFloat(f_TurnSpeed, 0.0f);
}

void SandMan_fn_SetTurnTime(OBJ_tdst_GameObject* soldier, float seconds) {
  MOD_ProcFrame frame(soldier);
  const Soldier s{soldier, sandman::SoldierVars(frame)};
  if (s.v) s.SetFloat(f_TurnTime, seconds);
}

void SandMan_fn_SetTurnSpeed(OBJ_tdst_GameObject* soldier, float speed) {
  MOD_ProcFrame frame(soldier);
  const Soldier s{soldier, sandman::SoldierVars(frame)};
  // Turn takes this as its starting speed on its next run: it accelerates from it while turning is
  // driven and lets it fade otherwise.
  if (s.v) s.SetFloat(f_TurnSpeed, speed);
}
