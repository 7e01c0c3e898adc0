// Where the soldier goes: its goal position (the slot near the target, or
// the point of its own order), the report of a soldier outside the height
// band around its goal, and the short horizontal push it is given.
#include "ai/library/ai_dyn.h"
#include "ai/library/ai_math.h"
#include "ai/library/ai_msg.h"
#include "ai/library/ai_time.h"
#include "models/runtime/call_log.h"
#include "models/enemies/sand_man/sand_man.h"
#include "models/enemies/sand_man/sand_man_space.h"
#include "platform/p32.h"

using namespace SandManVar;
using namespace sandman;

namespace {

// Keeps the soldier's goal position current and moves it by short pushes. With a target the goal
// follows the layout slot, which may lead to a new path request, and the soldier is then turned
// along its averaged target direction or towards the target; without one the goal comes from the
// soldier's own order. A push is armed once with direction, time and speed, and the update then
// has to run each frame to spend the time and set the speed. The height check only reports and
// moves nothing.
bool Is(void (*q)(OBJ_tdst_GameObject *, i32 *, i32), OBJ_tdst_GameObject *o,
        i32 action) {
  i32 r = 0;
  q(o, &r, action);
  return r != 0;
}

void UpdateGoal(const Soldier &s) {
  OBJ_tdst_GameObject *o = s.o;
  if (!s.Obj(o_Target)) {
    AI_tdst_Message m = MOD_NewMessage();
    SandMan_fn_BuildOwnOrder(o, 1, &m);
    const Vec goal = m.st_Vector1;
    // A null vector stands for no destination. It is reported but still stored, so readers of
    // v_GoalPos have to expect null.
    if (IsNull(goal)) {
      ReportObject(s.Obj(o_Goal));
      Report("AI Error: Bad Destination for actor. Check if the WP is not on a "
             "Grid Wall (32)");
    }
    s.SetVec(v_GoalPos, goal);
    return;
  }
  const Vec slot = s.Vec(v_LayoutSlotPos);
  // Without a slot there is nothing to follow, so the goal, the path and the sight all stay as
  // they were.
  if (IsNull(slot))
    return;
  const i32 nav = s.Int(i_NavFlags);
  const Vec goal = s.Vec(v_GoalPos);
  // The goal moves only when the slot has left the 4.5 tolerance around it, which keeps small
  // shifts of the slot from causing path requests.
  if (!AI_EvalFunc_MATHVecEqualTol_C(&goal, &slot, 4.5f)) {
    s.SetVec(v_GoalPos, slot);
    const i32 action = s.Int(i_Action) & 0xFFFF;
    // A path is requested only with bit 0x2 set, outside attacks and idling, and on a frame whose
    // path turn is free.
    if ((nav & 0x2) && !Is(SandMan_fn_IsAttackAction, o, action) &&
        !Is(SandMan_fn_IsCloseAttack, o, action) &&
        !Is(SandMan_fn_IsIdleAction, o, action) && PathTurnFree()) {
      Vec p = kNull;
      SandMan_fn_GetBestTargetPos(o, &p, s.Obj(o_Goal));
      SandMan_fn_RequestPath(o, &p);
    }
  }
  // Flags 0, 1 and 3 all aim along the averaged direction. Only bit 0x2 without bit 0x1 goes on to
  // the walkable test below, where the soldier looks at the target if it can't walk on.
  if ((nav & 0x1) || !(nav & 0x2)) {
    const Vec avg = s.Vec(v_TargetDirAvg);
    if (IsNull(avg))
      return;
    Vec aim = kNull;
    AI_EvalFunc_MATHVecNormalize_C(&avg, &aim);
    AI_EvalFunc_MATHVecNormalizeXY_C(&aim);
    s.SetVec(v_AimDir, aim);
    SandMan_fn_SetWantedSight(o, &aim, 1);
    return;
  }
  i32 walkable = 0;
  SandMan_fn_CanWalkOn(o, &walkable);
  if (!walkable) {
    const Vec at = s.Vec(v_TargetPos);
    SandMan_fn_LookAtPoint(o, &at);
  }
}

} // namespace

void SandMan_fn_UpdateGoalPos(OBJ_tdst_GameObject *soldier) {
  MOD_LogCall("SandMan_fn_UpdateGoalPos %u", plat::PtrToWord(soldier));
  MOD_ProcFrame frame(soldier);
  const Soldier s{soldier, SoldierVars(frame)};
  if (s.v)
    UpdateGoal(s);
}

void SandMan_fn_CheckAllowedZone(OBJ_tdst_GameObject *soldier) {
  MOD_LogCall("SandMan_fn_CheckAllowedZone %u", plat::PtrToWord(soldier));
  MOD_ProcFrame frame(soldier);
  const Soldier s{soldier, SoldierVars(frame)};
  if (!s.v)
    return;
  OBJ_tdst_GameObject *goal = s.Obj(o_Goal);
  if (!goal)
    return;
  const float g = PositionOf(goal).z, z = s.Vec(v_Position).z;
  // Both limits are offsets from the goal's height: with the goal at 10, a minimum of -2 and a
  // maximum of 3, heights from 8 to 13 pass.
  if (z > g + s.Float(f_HeightMax) || z < g + s.Float(f_HeightMin))
    Report("AI Error: Actor is outside of allowed zone");
}

void SandMan_fn_StartPush(OBJ_tdst_GameObject *soldier,
                          const MATH_tdst_Vector *direction, float seconds,
                          float speed) {
  MOD_LogCall("SandMan_fn_StartPush %u %.9g %.9g %.9g %.9g %.9g",
              plat::PtrToWord(soldier), direction->x, direction->y,
              direction->z, seconds, speed);
  MOD_ProcFrame frame(soldier);
  const Soldier s{soldier, SoldierVars(frame)};
  // A push under way is neither replaced nor prolonged by a second one, and any non-zero special
  // state refuses a push.
  if (!s.v || s.Int(b_PushActive) || s.Int(i_SpecialState))
    return;
  Vec d{direction->x, direction->y, 0.0f};
  Vec n = kNull;
  AI_EvalFunc_MATHVecNormalize_C(&d, &n);
  s.SetVec(v_PushDir, n);
  s.SetInt(b_PushActive, 1);
  s.SetFloat(f_PushTime, seconds);
  s.SetFloat(f_PushSpeed, speed);
  s.SetFloat(f_PushRamp, 0.0f);
}

void SandMan_fn_UpdatePush(OBJ_tdst_GameObject *soldier) {
  MOD_LogCall("SandMan_fn_UpdatePush %u", plat::PtrToWord(soldier));
  MOD_ProcFrame frame(soldier);
  const Soldier s{soldier, SoldierVars(frame)};
  if (!s.v || !s.Int(b_PushActive))
    return;
  const float dt = AI_EvalFunc_TIMEGetDt_C();
  float left = s.Float(f_PushTime) - dt;
  if (left < 0.0f)
    left = 0.0f;
  s.SetFloat(f_PushTime, left);
  // The exact comparison with zero is sound because the remaining time was clamped just above. The
  // run that ends the push sets no speed.
  if (left == 0.0f) {
    s.SetInt(b_PushActive, 0);
    return;
  }
  float ramp = s.Float(f_PushRamp);
  if (ramp < 1.0f) {
    // The ramp reaches full strength after 0.1 of push time: with dt at 0.04 it goes 0.4, 0.8,
    // then 1 by the clamp.
    ramp += 10.0f * dt;
    if (ramp > 1.0f)
      ramp = 1.0f;
    s.SetFloat(f_PushRamp, ramp);
  }
  Vec v = s.Vec(v_PushDir);
  AI_EvalFunc_MATHVecSetNorm_C(&v, dt * s.Float(f_PushSpeed) * ramp);
  AI_EvalFunc_DYNSetSpeed_C(soldier, &v);
}
