// The hero turning a rotating object in quarter turns, the free debug flight
// with the sticks, and the debug display.
#include <cmath>

#include "ai/library/ai_cam.h"
#include "ai/library/ai_col.h"
#include "ai/library/ai_control.h"
#include "ai/library/ai_dyn.h"
#include "ai/library/ai_ino.h"
#include "ai/library/ai_math.h"
#include "ai/library/ai_msg.h"
#include "ai/library/ai_obj.h"
#include "models/managers/actor_manager/actor_manager.h"
#include "models/runtime/models.h"
#include "models/mechanisms/io_rotating_lever/io_rotating_lever.h"
#include "models/hero/tarvek/tarvek.h"
#include "models/hero/tarvek/tarvek_hero.h"
#include "models/hero/tarvek/tarvek_vars.h"

using namespace tarvek;

namespace {

// Three routines act on the current game object, and each returns at once if the hero or its
// variables are missing. The lever routine turns the object by the step it reports, moves the hero
// along and hands over to another function once the turn is done. The flight rebuilds the hero's
// speed from the sticks on each call until the exit button leads to EndFlight, which restores
// collision, forces and behaviour. These two get their functions and objects through g_refs.
constexpr float kLeverReach = 0.6f;
constexpr i32 kNoMode = -1, kPushMode = 4, kPullMode = 5;
constexpr float kDeadZone = 0.25f;
constexpr float kFlySpeed = 5.0f;
constexpr i32 kFastButton = 5, kFasterButton = 7, kExitButton = 10;
constexpr i32 kCameraMessageId = 114, kCameraMessageType = 1;
constexpr i32 kSweptCollision = static_cast<i32>(0x40000000u);
constexpr MATH_tdst_Vector kZero{0, 0, 0};
constexpr MATH_tdst_Vector kDown{0, 0, -1};
constexpr MATH_tdst_Vector kUp{0, 0, 1};

struct Refs {
  MOD_tdst_ProcStamp stamp;
  AI_tdst_Function *holdRotating = nullptr, *movement = nullptr;
  u32 cameraManager = 0, actorManager = 0;
  // Use the references through this call, not from the fields directly, since it renews them when
  // the stamp asks.
  const Refs& Get() {
    if (stamp.MustResolve()) {
      holdRotating = MOD_ResolveFunction(0xbb00001au);
      movement = MOD_ResolveFunction(0xbb000013u);
      cameraManager = MOD_ResolveObject(0xcc000403u);
      actorManager = MOD_ResolveObject(0x080003b6u);
    }
    return *this;
  }
};
Refs g_refs;

// The flight's end: the hero back on its feet in the movement behaviour,
// the camera manager told, the hero an actor again.
void EndFlight(OBJ_tdst_GameObject* hero, Tarvek_tdst_Vars* v, const Refs& r) {
  v->i_PrevMoveMode = -2;
  v->i_MoveSpeed = 0;
  AI_EvalFunc_COLSetZDEActivation_C(hero, 23, 0);
  AI_EvalFunc_COLSetCobFlags_C(hero, 255, 0);
  AI_EvalFunc_COLSetZDEFlags_C(hero, 68, 512);
  // Forces and speed are cleared so that the flight's last speed does not carry over into walking.
  AI_EvalFunc_DYNSetForcesVector_C(hero, &kZero);
  AI_EvalFunc_DYNSetSpeed_C(hero, &kZero);
  AI_EvalFunc_DYNSetFlags_C(hero, kSweptCollision, 0);
  AI_EvalFunc_DYNSetExtraVector_C(hero, &kDown);
  OBJ_tdst_GameObject* camera = Obj(r.cameraManager);
  AI_tdst_Message m = MOD_NewMessage();
  // The camera manager is both sender and receiver; the hero travels as the message's object.
  m.pst_Sender = camera;
  m.pst_Object = hero;
  m.i_Type = kCameraMessageType;
  m.i_Id = kCameraMessageId;
  AI_EvalFunc_MSGSend_C(camera, &m);
  Actor_Manager_AddActor(Obj(r.actorManager), 0, hero);
  // Comes last, so the movement behaviour starts with collision, speed and the actor list already
  // restored.
  Tarvek_fn_ChangeBehaviour(hero, r.movement, 1, 3, 1031);
}

}  // namespace

int Tarvek_PushRotatingObject() {
  const Refs& r = g_refs.Get();
  OBJ_tdst_GameObject* hero = AI_gpst_CurrentGameObject;
  Tarvek_tdst_Vars* v = Tarvek_Vars(AI_gpst_CurrentInstance);
  if (!hero || !v) return MOD_C_Done;
  OBJ_tdst_GameObject* o = v->o_InteractionObject.Get();
  float step = 0.0f;
  IO_RotatingLever_GetTurnStep(o, &step, hero, kLeverReach, 1);
  // Pushing and pulling ask for the same step with opposite signs; in any other mode the step
  // requested above stands.
  if (v->i_PushPullMode == kPushMode)
    IO_RotatingLever_GetTurnStep(o, &step, hero, kLeverReach, 1);
  else if (v->i_PushPullMode == kPullMode)
    IO_RotatingLever_GetTurnStep(o, &step, hero, kLeverReach, -1);
  float left = 0.0f;
  // A zero step leaves the lever alone, but the hero is still placed below.
  if (step != 0.0f) IO_RotatingLever_Rotate(o, &left, step, 1);
  // Placed after the rotation, so the hero follows the lever's new angle.
  IO_RotatingLever_PlaceActor(o, hero, v->f_GrabDistance, kLeverReach);
  // The lever decides the position, so the hero's own speed must not add to it.
  AI_EvalFunc_DYNSetSpeed_C(hero, &kZero);
  i32 done = 0;
  IO_RotatingLever_IsFlag4Set(o, &done);
  // The mode is cleared along with the handover, so no push or pull remains set once the turn is
  // complete.
  if (done) {
    v->i_PushPullMode = kNoMode;
    AI_EvalFunc_AITrackChange_C(2, r.holdRotating);
  }
  return MOD_Return();
}

int Tarvek_DebugFly() {
  const Refs& r = g_refs.Get();
  OBJ_tdst_GameObject* hero = AI_gpst_CurrentGameObject;
  Tarvek_tdst_Vars* v = Tarvek_Vars(AI_gpst_CurrentInstance);
  if (!hero || !v) return MOD_C_Done;
  // Starts from zero on each call, so letting go of both sticks stops the hero in the air.
  MATH_tdst_Vector speed = kZero;
  float up = 0.0f;
  if (v->b_InputEnabled) {
    MATH_tdst_Vector stick;
    AI_EvalFunc_INOGetStick2_C(v->i_PadIndex, &stick);
    up = stick.y;
  }
  if (v->f_StickRatio > kDeadZone) {
    // Without a view object the stick is taken in the world's frame.
    MATH_tdst_Vector d = v->v_StickInput;
    if (OBJ_tdst_GameObject* view = AI_EvalFunc_CAMGetViewObject_C(0))
      AI_EvalFunc_MATHLocalToGlobal_C(view, &v->v_StickInput, &d);
    // Flattened before normalizing, so a tilted view neither slows the flight nor makes it climb.
    d.z = 0.0f;
    // A stick straight along the view's up axis gives no direction: no
    // horizontal flight rather than a speed that is not a number.
    if (d.x != 0.0f || d.y != 0.0f) {
      MATH_NormalizeEqualVector(&d);
      AI_EvalFunc_OBJOrientBySight_C(hero, &d, &kUp);
      // Rescaled so that speed grows from 0 at the edge of the dead zone: a ratio of 0.625 gives
      // 2.5, a full stick 5.
      speed = Scale(d, kFlySpeed * (v->f_StickRatio - kDeadZone) / 0.75f);
    }
  }
  // Height is not rescaled: a value of 0.3 gives 1.5 at once, and a negative one descends.
  if (std::fabs(up) > kDeadZone) speed.z = kFlySpeed * up;
  if (Down(hero, v, kFastButton)) speed = Scale(speed, 3.0f);
  // The factors multiply, for height as well: with both buttons held, a full stick flies at 150
  // instead of 5.
  if (Down(hero, v, kFasterButton)) speed = Scale(speed, 10.0f);
  AI_EvalFunc_DYNSetSpeed_C(hero, &speed);
  // While b_DebugFlyStarted is set, an exit press is ignored; the flag is cleared below, so the
  // button works from the next call on.
  if (!v->b_DebugFlyStarted && Pressed(hero, v, kExitButton)) {
    EndFlight(hero, v, r);
    return MOD_C_Done;
  }
  v->b_DebugFlyStarted = 0;
  return MOD_C_Done;
}

// Only reads the hero's state, so it can run beside any behaviour without changing it.
int Tarvek_DebugDisplay() {
  OBJ_tdst_GameObject* hero = AI_gpst_CurrentGameObject;
  Tarvek_tdst_Vars* v = Tarvek_Vars(AI_gpst_CurrentInstance);
  if (!hero || !v) return MOD_C_Done;
  // The radius at +3224 is a word the hero's other functions do not use.
  const float unusedRadius = MOD_GetFloat(reinterpret_cast<const u8*>(v), 3224);
  const MATH_tdst_Vector at = Position(hero), sight = Sight(hero);
  MOD_Report(&at, &sight, v->f_JumpMinDist, v->f_JumpMaxDist, unusedRadius, v->mf_EdgeScanRange);
  return MOD_C_Done;
}
