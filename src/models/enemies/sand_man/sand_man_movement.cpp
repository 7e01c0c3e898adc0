// How the soldier keeps to free ground and to its place: pushed out of a
// blocked cell, a side step or a path round an obstacle in front, its slot
// in the layout around the target, and the five-sample averages of the
// direction to the target and of the target's speed.
#include "ai/library/ai_col.h"
#include "ai/library/ai_control.h"
#include "ai/library/ai_math.h"
#include "ai/library/ai_obj.h"
#include "base/math/math.h"
#include "models/managers/actor_list/actor_list.h"
#include "models/runtime/call_log.h"
#include "models/enemies/sand_man/sand_man.h"
#include "models/enemies/sand_man/sand_man_space.h"
#include "platform/p32.h"

using namespace SandManVar;
using namespace sandman;

namespace {

constexpr i32 kSamples = 5;
constexpr float kOverBorder = 0.50005f;

// An array starts with a header word and a sample takes three floats, so sample 4 lies at array +
// 4 + 48 = array + 52.
u32 SampleAt(u32 array, i32 i) { return array + 4 + 12 * static_cast<u32>(i); }

// Shifts the history by one, the new sample last; the mean of the five.
Vec Smooth(const Soldier &s, u32 array, const Vec &v) {
  // Runs upwards so that a sample is read before it is overwritten; running down would spread the
  // last sample over the whole history.
  for (i32 i = 0; i < kSamples - 1; ++i)
    s.SetVec(SampleAt(array, i), s.Vec(SampleAt(array, i + 1)));
  s.SetVec(SampleAt(array, kSamples - 1), v);
  Vec sum = kNull;
  for (i32 i = 0; i < kSamples; ++i)
    sum = Add(sum, s.Vec(SampleAt(array, i)));
  // The factor is one over kSamples written out, so the two have to change together.
  return Scale(sum, 0.2f);
}
void Fill(const Soldier &s, u32 array, const Vec &v) {
  for (i32 i = 0; i < kSamples; ++i)
    s.SetVec(SampleAt(array, i), v);
}

float Sign(float x) { return AI_EvalFunc_MATHSign_C(x); }
bool Blocked(OBJ_tdst_GameObject *o, const Vec &at) {
  return (CellAt(o, at) & kBlockedBit) != 0;
}

// The point just over the border of the cell centred at c, on the side of
// the offset d (from the point to the centre); along -sight when d is none.
Vec OverBorder(const Soldier &s, const Vec &c, Vec d, float z) {
  d.z = 0.0f;
  // Dividing by the larger component puts that one 0.50005 from the centre, so the point leaves
  // through the border nearest to it. With c = (10.5, 4.5) and a soldier at (10.7, 4.6), d is
  // (-0.2, -0.1) and m is 0.2; the result is (11.00005, 4.750025), just past x = 11.
  float m = MATH_Max2(std::fabs(d.x), std::fabs(d.y));
  // A point exactly on the centre has no side to leave by and would divide by zero. The flat sight
  // stands in for d, and the x axis for a sight with no flat part.
  if (m == 0.0f) {
    const Vec sight = s.Vec(v_Sight);
    d = Vec{sight.x, sight.y, 0.0f};
    m = MATH_Max2(std::fabs(d.x), std::fabs(d.y));
    if (m == 0.0f)
      d = Vec{1.0f, 0.0f, 0.0f}, m = 1.0f;
  }
  Vec q = Sub(c, Scale(d, kOverBorder / m));
  q.z = z;
  return q;
}

void SetPosition(OBJ_tdst_GameObject *o, const Vec &at) {
  AI_EvalFunc_OBJSetPosition_C(o, &at);
}

void PushOut(const Soldier &s) {
  OBJ_tdst_GameObject *o = s.o;
  // The soldier's mark is given up before cells are read, and both ways out of the method put one
  // back through SandMan_fn_MarkCell, at the place where the soldier then stands.
  SandMan_fn_ReleaseCell(o);
  const Vec p = PositionOf(o);
  const i32 behavior = s.Int(i_Behavior);
  if (behavior == 13 || behavior == 14 || s.Int(b_LinkDirect) ||
      !Blocked(o, p)) {
    SandMan_fn_MarkCell(o);
    return;
  }
  const Vec c = CellCentreAt(o, p);
  const Vec q = OverBorder(s, c, Sub(c, p), p.z);
  SetPosition(o, q);
  if (!Blocked(o, q)) {
    s.SetVec(v_LastFreePos, q);
  } else {
    // The second try uses the point half way between the two centres. From the numbers at
    // OverBorder, q = (11.00005, 4.750025), c2 = (11.5, 4.5) and h = (11, 4.5), so r comes out
    // near (10.5001, 5.00005): over the next nearest border instead of the first.
    const Vec c2 = CellCentreAt(o, q);
    const Vec h = Scale(Add(c, c2), 0.5f);
    const Vec r = OverBorder(s, c, Sub(h, q), q.z);
    SetPosition(o, r);
    if (!Blocked(o, r)) {
      s.SetVec(v_LastFreePos, r);
    } else {
      Vec e = Sub(r, c);
      e.z = 0.0f;
      bool found = false;
      // The probes go on from r, away from the old centre, in steps of 0.01 up to 0.70, since step
      // 71 would pass 0.7073. A point passes when its cell differs from kMarkValue, which is
      // another test than Blocked, and it is not kept as v_LastFreePos.
      for (i32 i = 1; 0.01f * static_cast<float>(i) < 0.7073f; ++i) {
        Vec step = e;
        AI_EvalFunc_MATHVecSetNorm_C(&step, 0.01f * static_cast<float>(i));
        const Vec probe = Add(r, step);
        if (CellAt(o, probe) != kMarkValue) {
          SetPosition(o, probe);
          found = true;
          break;
        }
      }
      // Nowhere free and no free place known: the soldier stays.
      if (!found && !IsNull(s.Vec(v_LastFreePos)))
        SetPosition(o, s.Vec(v_LastFreePos));
    }
  }
  // Read after the move, so that the stored surroundings belong to the new place, and before the
  // soldier marks its own cell.
  SandMan_fn_ReadSurroundings(o);
  SandMan_fn_MarkCell(o);
}

bool Query(void (*q)(OBJ_tdst_GameObject *, i32 *, i32), OBJ_tdst_GameObject *o,
           i32 value) {
  i32 r = 0;
  q(o, &r, value);
  return r != 0;
}

// The rays behind the soldier: an obstacle within 4 units (every fifth
// frame) and the ground under the point 2 units behind (every tenth).
void LookBehind(const Soldier &s) {
  OBJ_tdst_GameObject *o = s.o;
  if (!AI_EvalFunc_AIEvery5Frames_C(o))
    return;
  const Vec pos = s.Vec(v_Position), sight = s.Vec(v_Sight);
  const Vec origin{pos.x, pos.y, pos.z + 0.2f}, back = Scale(sight, -4.0f);
  const bool hit =
      AI_EvalFunc_COLRayCast_C(o, &origin, &back, -1, 0, 0, 1) != nullptr;
  // The point and distance are written on a hit alone and go stale otherwise, so a reader must
  // test the flag first, as Dodge does. On skipped frames all of them keep the values of an
  // earlier look.
  s.SetInt(b_ObstacleBehind, hit ? 1 : 0);
  if (hit) {
    Vec at = kNull;
    AI_EvalFunc_COLGetRayHitPoint_C(o, &at);
    s.SetVec(v_ObstacleBehind, at);
    s.SetFloat(f_ObstacleBehindDist, Length(Sub(at, origin)));
  }
  if (!AI_EvalFunc_AIEvery2Frames_C(o))
    return;
  const Vec from = Sub(pos, Scale(sight, 2.0f)), down{0.0f, 0.0f, -4.0f};
  const bool ground =
      AI_EvalFunc_COLRayCast_C(o, &from, &down, -1, 0, 0, 1) != nullptr;
  s.SetInt(b_GroundBehind, ground ? 1 : 0);
  if (ground) {
    Vec at = kNull;
    AI_EvalFunc_COLGetRayHitPoint_C(o, &at);
    s.SetVec(v_GroundBehind, at);
    s.SetFloat(f_GroundBehindDist, Length(Sub(at, from)));
  }
}

void Dodge(const Soldier &s) {
  OBJ_tdst_GameObject *o = s.o;
  const i32 action = s.Int(i_Action) & 0xFFFF;
  // These cases leave before the cell is released, so the mark needs no restoring. Past the
  // release below, a return has to go through SandMan_fn_MarkCell first.
  if (SceneLocked() || s.Int(b_LinkDirect) == 1 || s.Int(i_SpecialState) != 0 ||
      !s.Obj(o_Target) || Query(SandMan_fn_IsCloseAttack, o, action) ||
      Query(SandMan_fn_IsAttackAction, o, action)) {
    s.SetInt(b_DodgeMove, 0);
    return;
  }
  SandMan_fn_ReleaseCell(o);
  i32 side = 0;
  bool plan = false;
  Vec w = kNull;
  const Vec pos = s.Vec(v_Position), sight = s.Vec(v_Sight);
  // b_DodgeMove holds off new decisions while a dodge is under way. When no path index is left the
  // flag drops, but side and plan stay empty in this call, so the next choice falls to a later
  // one.
  if (s.Int(b_DodgeMove)) {
    if (s.Int(i_PathIndex) == -1)
      s.SetInt(b_DodgeMove, 0);
  } else if ((s.Int(i_CellFront) & kBlockedBit) ||
             (s.Int(i_CellHere) & kBlockedBit)) {
    const float h = s.Vec(v_TargetPos).z - pos.z;
    Vec cross = kNull;
    const Vec fromTarget = s.Vec(v_FromTarget);
    AI_EvalFunc_MATHVecCross_C(&sight, &fromTarget, &cross);
    // A positive z means the second vector lies to the left of the sight, seen from above. Sight
    // (1, 0) and v_FromTarget (-0.8, -0.6) give -0.6, which further down picks side 2 when both
    // side cells are free.
    const float sideOfTarget = cross.z;
    Vec toFront = Sub(CellCentreAt(o, Add(pos, sight)), pos);
    AI_EvalFunc_MATHVecNormalizeXY_C(&toFront);
    AI_EvalFunc_MATHVecCross_C(&sight, &toFront, &cross);
    const float f = cross.z;
    const i32 k2 = CellAt(o, Add(pos, Scale(sight, 2.0f))),
              k3 = CellAt(o, Add(pos, Scale(sight, 3.0f)));
    SandMan_fn_GetBestTargetPos(o, &w, s.Obj(o_Target));
    LookBehind(s);
    i32 band = 0;
    SandMan_fn_IsInFightBand(o, &band, 0);
    const bool sees = (s.Int(i_StateFlags) & 0x1000) != 0;
    if (Length(Sub(w, pos)) > 3.0f) {
      plan = true;
    } else if (band == 1 && sees) {
      if (h < -0.3f) {
        // A marked cell 2 units ahead raises the room wanted behind from 2 to 3 units. The request
        // ends the call without setting b_DodgeMove, so the next call weighs the case anew.
        const float room = k2 == kMarkValue ? 3.0f : 2.0f;
        if (s.Int(b_GroundBehind) && k3 != kMarkValue &&
            (!s.Int(b_ObstacleBehind) ||
             s.Float(f_ObstacleBehindDist) > room)) {
          Report("AI Action Request: Jump Foward");
          SandMan_fn_MarkCell(o);
          return;
        }
        plan = true;
      } else if (h > 0.3f) {
        plan = true;
      }
    } else if (band == 0 || sees) {
      const i32 index = s.Int(i_PathIndex);
      if (index == -1) {
        plan = true;
      } else if (InPath(index)) {
        // The path in hand is kept while its current point lies on the same side of the sight as
        // the centre of the cell in front: f = 0.2 against cross.z = -0.4 asks for a new one. A
        // point right at the soldier has no side and changes nothing.
        Vec to = Sub(s.Vec(PathAt(index)), pos);
        AI_EvalFunc_MATHVecNormalizeXY_C(&to);
        if (!IsNull(to)) {
          AI_EvalFunc_MATHVecCross_C(&sight, &to, &cross);
          if (Sign(cross.z) != Sign(f))
            plan = true;
        }
      }
    } else {
      const bool leftFree = s.Int(i_CellLeft) != kMarkValue,
                 rightFree = s.Int(i_CellRight) != kMarkValue;
      if (leftFree && rightFree)
        side = sideOfTarget < 0.0f ? 2 : 3;
      else if (rightFree)
        side = 3;
      else if (leftFree)
        side = 2;
      else
        plan = true;
    }
  } else {
    SandMan_fn_MarkCell(o);
    return;
  }
  if (!s.Int(b_DodgeMove) && (side == 2 || side == 3)) {
    Report(side == 2 ? "AI Action Request: Strafe Left"
                     : "AI Action Request: Strafe Right");
    const Vec local{side == 2 ? 1.0f : -1.0f, 0.0f, 0.0f};
    Vec world = kNull;
    AI_EvalFunc_MATHLocalToGlobal_C(o, &local, &world);
    const Vec goal = Add(pos, world);
    ActorList_SendVectorMessage(References().actorList, s.Obj(o_Self), &goal,
                                &sight);
    s.SetInt(b_DodgeMove, 1);
  } else if (plan && AI_EvalFunc_AIEvery5Frames_C(o) && PathTurnFree()) {
    // The flag goes up when a path index was obtained; a failed request leaves it down, so a later
    // frame can try again.
    SandMan_fn_RequestPath(o, &w);
    if (s.Int(i_PathIndex) != -1)
      s.SetInt(b_DodgeMove, 1);
  }
  SandMan_fn_MarkCell(o);
}

void Bands(const Soldier &s) {
  // -1 stays when no band fits. The limits are strict, so an offset of exactly 0.2 falls in the
  // 0.35 band. With f_LayoutRadial at -0.25 the move threshold is 0.35; a fraction of 0.1 then
  // leaves the side threshold at -1, and one of 0.3 gives 0.35 or -1 by chance.
  float move = -1.0f, side = -1.0f;
  const float r = std::fabs(s.Float(f_LayoutRadial));
  if (r < 0.2f)
    move = 0.2f;
  else if (r < 0.35f)
    move = 0.35f;
  else if (r < 9999.0f)
    move = 9999.0f;
  const float a = std::fabs(s.Float(f_LayoutFraction));
  if (a < 0.2f) {
    if (move == 0.2f && AI_EvalFunc_MATHRandInt_C(0, 2) == 1)
      side = 0.2f;
  } else if (a < 0.35f) {
    if (move == 0.2f || (move == 0.35f && AI_EvalFunc_MATHRandInt_C(0, 2) == 1))
      side = 0.35f;
  } else if (a < 9999.0f) {
    side = 9999.0f;
  }
  s.SetFloat(f_MoveThreshold, move);
  s.SetFloat(f_SideThreshold, side);
}

void Placement(const Soldier &s) {
  OBJ_tdst_GameObject *target = s.Obj(o_Target);
  if (!target)
    return;
  // The call leaves its results in the actor list's variables, which the lines below read, so
  // nothing that takes another slot may come between.
  MatrixLayout_TakeSlot(References().actorList, target, s.Obj(o_Self), 63);
  s.SetInt(i_LayoutSlot, ListInt(MATRIXLAYOUT_C_ChosenLayout));
  const Vec pos = s.Vec(v_Position);
  if (s.Int(i_LayoutSlot) == -1) {
    // With no slot the soldier's own place serves, shifted a hair along v_FromTarget so that the
    // difference to it can still carry a direction. The other layout values and the bands keep
    // what they had.
    s.SetVec(v_LayoutSlotPos, Add(pos, Scale(s.Vec(v_FromTarget), 0.0001f)));
    return;
  }
  const Vec slot = Scale(Add(ListVector(MATRIXLAYOUT_C_ChosenSlotPos),
                             ListVector(MATRIXLAYOUT_C_ChosenSlotPos2)),
                         0.5f);
  s.SetVec(v_LayoutSlotPos, slot);
  s.SetFloat(f_LayoutFraction, ListFloat(MATRIXLAYOUT_C_SlotFraction));
  const float radial = ListFloat(MATRIXLAYOUT_C_RadialOffset) - 0.5f;
  s.SetFloat(f_LayoutRadial, radial);
  // The distance takes the sign of the radial offset: a stored 0.3 gives radial -0.2, and a slot
  // 1.5 away then gives -1.5.
  s.SetFloat(f_LayoutDistance, Sign(radial) * Length(Sub(slot, pos)));
  s.SetFloat(f_LayoutSide, ListFloat(MATRIXLAYOUT_C_SlotAngleOffset));
  // Has to follow the stores above, because Bands reads f_LayoutRadial and f_LayoutFraction.
  SandMan_fn_UpdateOffsetBands(s.o);
}

} // namespace

// Declares frame and s in the calling method, so it fits void methods, as a statement of its own.
// frame lives to the end of the method, and the caller's semicolon closes the return.
#define SOLDIER_OR_RETURN                                                      \
  MOD_ProcFrame frame(soldier);                                                \
  const Soldier s{soldier, SoldierVars(frame)};                                \
  if (!s.v)                                                                    \
  return

void SandMan_fn_SmoothMoveDir(OBJ_tdst_GameObject *soldier,
                              const MATH_tdst_Vector *direction) {
  MOD_LogCall("SandMan_fn_SmoothMoveDir %u %.9g %.9g %.9g",
              plat::PtrToWord(soldier), direction->x, direction->y,
              direction->z);
  SOLDIER_OR_RETURN;
  const Vec avg =
      Smooth(s, a_ToTargetHistory, Vec{direction->x, direction->y, 0.0f});
  s.SetVec(v_TargetDirAvg, avg);
  // This is the length of the mean, not the mean of the lengths: four samples of (5, 0) and one of
  // (-5, 0) give 3, not 5.
  s.SetFloat(f_TargetDistAvg, MATH_NormVector(&avg));
}

void SandMan_fn_ResetToTargetHistory(OBJ_tdst_GameObject *soldier,
                                     const MATH_tdst_Vector *v) {
  MOD_LogCall("SandMan_fn_ResetToTargetHistory %u %.9g %.9g %.9g",
              plat::PtrToWord(soldier), v->x, v->y, v->z);
  SOLDIER_OR_RETURN;
  Fill(s, a_ToTargetHistory, *v);
  s.SetFloat(f_TargetDistAvg, MATH_NormVector(v));
  s.SetVec(v_TargetDirAvg, *v);
}

void SandMan_fn_SmoothSpeed(OBJ_tdst_GameObject *soldier,
                            const MATH_tdst_Vector *speed) {
  MOD_LogCall("SandMan_fn_SmoothSpeed %u %.9g %.9g %.9g",
              plat::PtrToWord(soldier), speed->x, speed->y, speed->z);
  SOLDIER_OR_RETURN;
  s.SetVec(v_TargetSpeedAvg, Smooth(s, a_SpeedHistory, *speed));
}

void SandMan_fn_ResetSpeedHistory(OBJ_tdst_GameObject *soldier,
                                  const MATH_tdst_Vector *speed) {
  MOD_LogCall("SandMan_fn_ResetSpeedHistory %u %.9g %.9g %.9g",
              plat::PtrToWord(soldier), speed->x, speed->y, speed->z);
  SOLDIER_OR_RETURN;
  Fill(s, a_SpeedHistory, *speed);
  s.SetVec(v_TargetSpeedAvg, *speed);
}

void SandMan_fn_GetAverageSpeed(OBJ_tdst_GameObject *soldier,
                                MATH_tdst_Vector *out) {
  MOD_LogCall("SandMan_fn_GetAverageSpeed %u", plat::PtrToWord(soldier));
  *out = kNull;
  SOLDIER_OR_RETURN;
  *out = s.Vec(v_TargetSpeedAvg);
}

void SandMan_fn_UpdateLayoutPlacement(OBJ_tdst_GameObject *soldier) {
  MOD_LogCall("SandMan_fn_UpdateLayoutPlacement %u", plat::PtrToWord(soldier));
  SOLDIER_OR_RETURN;
  Placement(s);
}

void SandMan_fn_UpdateOffsetBands(OBJ_tdst_GameObject *soldier) {
  MOD_LogCall("SandMan_fn_UpdateOffsetBands %u", plat::PtrToWord(soldier));
  SOLDIER_OR_RETURN;
  Bands(s);
}

void SandMan_fn_PushOutOfBlockedCell(OBJ_tdst_GameObject *soldier) {
  MOD_LogCall("SandMan_fn_PushOutOfBlockedCell %u", plat::PtrToWord(soldier));
  SOLDIER_OR_RETURN;
  PushOut(s);
}

void SandMan_fn_UpdateDodge(OBJ_tdst_GameObject *soldier) {
  MOD_LogCall("SandMan_fn_UpdateDodge %u", plat::PtrToWord(soldier));
  SOLDIER_OR_RETURN;
  Dodge(s);
}
