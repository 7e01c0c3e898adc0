// The fly camera: stick 1 turns it, stick 2 moves it in its own axes,
// buttons 12 and 14 raise and lower it and 4 and 5 roll it; button 6 (without
// button 7) makes every step four times as large.
#include "models/camera/cam_flycam/cam_flycam.h"

#include <cmath>

#include "ai/library/ai_cam.h"
#include "ai/library/ai_control.h"
#include "ai/library/ai_ino.h"
#include "ai/library/ai_obj.h"
#include "ai/library/ai_time.h"

namespace {

using K = MOD_VarKind;
using V = MATH_tdst_Vector;

// Flies an object with a pad in two routines on one track. CAM_FlyCam_Init prepares the view and
// switches the track to CAM_FlyCam_Fly, which then does one step per run. Fly gathers turns and
// moves first and applies them at the end, so one speed factor covers them all. The offsets here
// must match CAM_FlyCam_tdst_Vars.
const MOD_tdst_VarLayout kLayout[] = {
    {0, K::Float, K::Float, {}, "mf_MoveSpeed"},   {4, K::Int, K::Int, {}, "mi_Pad"},
    {8, K::Float, K::Float, {}, "mf_TurnSpeed"},   {12, K::Float, K::Float, {}, "mf_FieldOfView"},
    {16, K::Int, K::Int, {}, "mi_View"},
};

// Dead zone of the sticks. Past it the raw axis value is used, so motion sets in at about 0.3 of
// full speed, not at zero.
constexpr float kRest = 0.3f;
constexpr i32 kButtonRollRight = 4, kButtonRollLeft = 5, kButtonFast = 6, kButtonShift = 7, kButtonUp = 12,
              kButtonDown = 14;
constexpr float kFast = 4.0f;

bool Out(float axis) { return std::fabs(axis) > kRest; }
bool Null(const V& v) { return v.x == 0.0f && v.y == 0.0f && v.z == 0.0f; }

}  // namespace

const MOD_tdst_Model CAM_gst_FlyCamModel = {"CAM_FlyCam", kLayout,
                                            static_cast<i32>(sizeof(kLayout) / sizeof(kLayout[0]))};

int CAM_FlyCam_Init() {
  static AI_tdst_Function* s_fly = nullptr;
  // The key is looked up again only when the runtime asks for it; otherwise the static pointer
  // from an earlier run is used.
  if (MOD_RoutineMustResolve()) s_fly = MOD_ResolveFunction(CAM_C_KeyFlyCamFly);
  OBJ_tdst_GameObject* object = AI_gpst_CurrentGameObject;
  CAM_FlyCam_tdst_Vars* v = CAM_FlyCam_Vars(AI_gpst_CurrentInstance);
  if (!v) return MOD_Return();
  // A NaN or infinite setting is skipped, and the view keeps the field of view it has.
  if (std::isfinite(v->mf_FieldOfView)) AI_EvalFunc_CAMSetFieldOfView_C(v->mi_View, v->mf_FieldOfView);
  AI_EvalFunc_CAMSetViewObject_C(object, v->mi_View);
  return MOD_SwitchCurrentTrack(s_fly);
}

int CAM_FlyCam_Fly() {
  OBJ_tdst_GameObject* object = AI_gpst_CurrentGameObject;
  CAM_FlyCam_tdst_Vars* v = CAM_FlyCam_Vars(AI_gpst_CurrentInstance);
  if (!v) return MOD_Return();
  const float dt = AI_EvalFunc_TIMEGetDt_C();
  const i32 pad = v->mi_Pad;
  V s1{0.0f, 0.0f, 0.0f}, s2{0.0f, 0.0f, 0.0f};
  AI_EvalFunc_INOGetStick_C(pad, &s1);
  AI_EvalFunc_INOGetStick2_C(pad, &s2);
  // Button 7 blocks the speed-up, the roll and the raising and lowering; the sticks keep working.
  const bool shift = AI_EvalFunc_INOButton_C(pad, kButtonShift) != 0;
  // 1. The speed factor.
  const float m = AI_EvalFunc_INOButton_C(pad, kButtonFast) && !shift ? kFast : 1.0f;
  // Steps are scaled by the frame time: speed 10 with dt 0.02 moves 0.2, or 0.8 with button 6
  // held.
  const float turn = dt * v->mf_TurnSpeed, move = dt * v->mf_MoveSpeed;
  // 2. The turns.
  float turnZ = 0.0f, turnX = 0.0f, turnY = 0.0f;
  if (Out(s1.x)) turnZ = turn * -s1.x;
  if (Out(s1.y)) turnX = -turn * -s1.y;
  if (!shift && AI_EvalFunc_INOButton_C(pad, kButtonRollLeft)) turnY = -turn;
  // With both roll buttons held this later assignment wins, whereas up and down below cancel out.
  if (!shift && AI_EvalFunc_INOButton_C(pad, kButtonRollRight)) turnY = turn;
  // 3. The moves.
  V local{0.0f, 0.0f, 0.0f}, world{0.0f, 0.0f, 0.0f};
  if (Out(s2.y)) local.y = move * -s2.y;
  if (Out(s2.x)) local.x = move * -s2.x;
  if (!shift && AI_EvalFunc_INOButton_C(pad, kButtonUp)) world.z += move;
  if (!shift && AI_EvalFunc_INOButton_C(pad, kButtonDown)) world.z -= move;
  // 4. Applied in order, each scaled by the speed factor.
  local = V{local.x * m, local.y * m, local.z * m};
  world = V{world.x * m, world.y * m, world.z * m};
  // The local move comes before the turns, so it follows the orientation the object had when the
  // step began.
  if (!Null(local)) AI_EvalFunc_OBJMoveLocal_C(object, &local);
  if (turnZ != 0.0f) AI_EvalFunc_OBJRotateGlobalZ_C(object, turnZ * m);
  if (turnX != 0.0f) AI_EvalFunc_OBJRotateLocalX_C(object, turnX * m);
  if (turnY != 0.0f) AI_EvalFunc_OBJRotateLocalY_C(object, turnY * m);
  if (!Null(world)) AI_EvalFunc_OBJMove_C(object, &world);
  return MOD_Return();
}
