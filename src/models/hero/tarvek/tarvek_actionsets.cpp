// The action sets of the hang and climb behaviours: the action ids of the
// kind of edge or support (and, for hangs, the hero's offset from the edge
// point) loaded into the variables those behaviours read, and the hang
// action chosen by how far the body visual leans.
#include "ai/library/ai_math.h"
#include "ai/library/ai_obj.h"
#include "models/runtime/models.h"
#include "models/hero/tarvek/tarvek.h"
#include "models/hero/tarvek/tarvek_vars.h"

namespace {

// One hang family: the actions in the order of the members below.
struct HangFamily {
  i32 idle, shimmyLeft, shimmyRight, climb, climbFail, action2304, poleLand, cornerOuterLeftA, cornerOuterLeftB,
      cornerOuterRightA, cornerOuterRightB, attack, returnTransition, attackWait, attackEnd;
};
constexpr HangFamily kWallHang{123, 124, 125, 128, 129, 130, 131, 134, 135, 136, 137, 138, 141, 139, 140};
constexpr HangFamily kEdgeHang{152, 153, 154, 157, 158, 159, 161, 166, 167, 168, 169, 170, 173, 171, 172};

void LoadHang(Tarvek_tdst_Vars* v, const HangFamily& f) {
  v->i_HangIdleAction = f.idle;
  v->i_ShimmyLeftAction = f.shimmyLeft;
  v->i_ShimmyRightAction = f.shimmyRight;
  v->i_HangClimbAction = f.climb;
  v->i_HangClimbFailAction = f.climbFail;
  v->i_HangAction2304 = f.action2304;
  v->i_PoleLandAction = f.poleLand;
  v->i_CornerOuterLeftA = f.cornerOuterLeftA;
  v->i_CornerOuterLeftB = f.cornerOuterLeftB;
  v->i_CornerOuterRightA = f.cornerOuterRightA;
  v->i_CornerOuterRightB = f.cornerOuterRightB;
  v->i_HangAttackAction = f.attack;
  v->i_HangReturnTransition = f.returnTransition;
  v->i_HangAttackWaitAction = f.attackWait;
  v->i_HangAttackEndAction = f.attackEnd;
}

// The hero's offset from the edge point for each exact edge kind.
struct HangOffset {
  i32 kind;
  MATH_tdst_Vector offset;
};
constexpr HangOffset kHangOffsets[] = {
    {1, {0.0f, -0.5f, 1.4f}}, {4, {0.0f, -0.65f, 1.4f}}, {32, {0.0f, -0.5f, 1.4f}},
    {2, {0.0f, 0.0f, 2.4f}},  {8, {0.0f, -0.15f, 2.4f}}, {16, {0.0f, -0.05f, 2.4f}},
};

constexpr i32 kWallKinds = 0x25, kEdgeKinds = 0x1a;
constexpr i32 kPoleClimb = 32, kRopeClimb = 64;

}  // namespace

void Tarvek_fn_SetupHangType(OBJ_tdst_GameObject* hero, i32 edgeKind) {
  MOD_ProcFrame frame(hero);
  Tarvek_tdst_Vars* v = Tarvek_Vars(frame.Instance());
  if (!v) return;
  if (edgeKind & kWallKinds)
    LoadHang(v, kWallHang);
  else if (edgeKind & kEdgeKinds)
    LoadHang(v, kEdgeHang);
  else
    MOD_Report("Invalid hang type");
  for (const HangOffset& h : kHangOffsets)
    if (h.kind == edgeKind) v->v_HangOffset = h.offset;
  v->i_EdgeKind = edgeKind;
}

void Tarvek_fn_SetupClimbType(OBJ_tdst_GameObject* hero, i32 climbType) {
  MOD_ProcFrame frame(hero);
  Tarvek_tdst_Vars* v = Tarvek_Vars(frame.Instance());
  if (!v) return;
  if (climbType == kPoleClimb) {
    v->i_ClimbIdleAction = 228;
    v->i_ClimbMoveAction = 231;
    v->i_ClimbSlideAction = 232;
    v->i_ClimbTurnAction1 = 229;
    v->i_ClimbTurnAction2 = 230;
    v->i_ClimbFallAction = 236;
    v->i_ClimbLandFastAction = 234;
    v->i_ClimbLandAction = 235;
    v->i_ClimbAttackStartAction = 238;
    v->i_ClimbAttackWaitAction = 239;
    v->i_ClimbAttackAction = 241;
    v->i_ClimbReturnSecondaryAction = 243;
  } else if (climbType == kRopeClimb) {
    // The rope keeps the landing actions of the set loaded before it.
    v->i_ClimbIdleAction = 253;
    v->i_ClimbMoveAction = 256;
    v->i_ClimbSlideAction = 257;
    v->i_ClimbTurnAction1 = 254;
    v->i_ClimbTurnAction2 = 255;
    v->i_ClimbFallAction = 59;
    v->i_ClimbAttackStartAction = 272;
    v->i_ClimbAttackWaitAction = 273;
    v->i_ClimbAttackAction = 274;
    v->i_ClimbReturnSecondaryAction = 275;
  } else {
    MOD_Report("Bad climb subtype");
  }
  v->i_ClimbType = climbType;
}

void Tarvek_fn_iGetLeanAction(OBJ_tdst_GameObject* hero, OBJ_tdst_GameObject*, i32* out) {
  MOD_ProcFrame frame(hero);
  Tarvek_tdst_Vars* v = Tarvek_Vars(frame.Instance());
  constexpr float kLean = 0.523599f;
  *out = 362;
  OBJ_tdst_GameObject* body = v ? v->o_BodyVisual.Get() : nullptr;
  if (!body) return;
  MATH_tdst_Vector bodyX, heroX;
  AI_EvalFunc_OBJGetHorizontal_C(body, &bodyX);
  AI_EvalFunc_OBJGetHorizontal_C(hero, &heroX);
  const MATH_tdst_Vector minusX{-bodyX.x, -bodyX.y, -bodyX.z}, down{0.0f, 0.0f, -1.0f};
  const float a = AI_EvalFunc_MATHVecAngleSigned_C(&minusX, &down, &heroX);
  *out = a > kLean ? 363 : a < -kLean ? 364 : 362;
}
