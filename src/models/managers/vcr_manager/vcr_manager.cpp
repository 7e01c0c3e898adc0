// The rewind manager: set-up, the effect messages, the lock-out countdown
// and the player's steering of a rewind.
#include "models/managers/vcr_manager/vcr_manager.h"

#include <cmath>
#include <initializer_list>

#include "ai/interp/ai.h"
#include "ai/library/ai_control.h"
#include "ai/library/ai_gfx.h"
#include "ai/library/ai_ino.h"
#include "ai/library/ai_math.h"
#include "ai/library/ai_msg.h"
#include "ai/library/ai_obj.h"
#include "ai/library/ai_snd.h"
#include "ai/library/ai_time.h"
#include "ai/library/ai_vcr.h"
#include "models/runtime/call_log.h"
#include "models/managers/game_interface/game_interface.h"

namespace {

using K = MOD_VarKind;
using V = VCR_Manager_tdst_Vars;

// Runs a rewind's on-screen effect, speed and ending, and counts down a lock-out during which
// rewinding is refused. Set-up puts the countdown on track 4 and the message routine on track 0.
// The control routine eases the speed at each step until the rewind ends, then closes everything
// and stops its own track. The routines share the manager's variables: the effect id links
// creation, speed updates and switch-off, so an effect must exist before control runs.
const MOD_tdst_VarLayout kLayout[] = {
    {8, K::Float, K::Float, {}, "mf_EndTime"},         {12, K::Float, K::Float, {}, "mf_RewindSpeed"},
    {16, K::Int, K::Int, {}, "mi_Done"},               {20, K::Int, K::Int, {}, "mi_EffectId"},
    {24, K::Float, K::Float, {}, "mf_StartTime"},      {28, K::Int, K::Int, {}, "mi_PlayerControlled"},
    {32, K::Float, K::Float, {}, "mf_RewindBlockTime"}, {36, K::Int, K::Int, {}, "mi_ResetRecording"},
    {40, K::Float, K::Float, {}, "mf_EndTime2"},       {44, K::Float, K::Float, {}, "mf_MaxTime"},
};

constexpr i32 kEffectType = 26;
constexpr i32 kParamMode = 26100, kParamFlag = 26101, kParamSpeed = 26000, kParamObject = 26301;
constexpr i32 kModeOn = 1, kModeOff = 2;
constexpr u32 kTypeFlagPaused = 0x4000u;
// Byte position in the actor manager's variables, not in this manager's own.
constexpr u32 kActorManagerBlocked = 688;

struct Refs {
  MOD_tdst_ProcStamp stamp;
  u32 self = 0, gameState = 0, screen = 0, effectObject = 0, actorManager = 0, end1 = 0, end2 = 0;
  AI_tdst_Function* countdown = nullptr;
  AI_tdst_Function* messages = nullptr;
  void Resolve() {
    // Keys are looked up again only when the stamp asks for it, so callers go through R() instead
    // of reading g_refs directly.
    if (!stamp.MustResolve()) return;
    self = MOD_ResolveObject(VCRMGR_C_ObjectKey);
    gameState = MOD_ResolveObject(0xCC00008Eu);
    screen = MOD_ResolveObject(0x0E00027Fu);
    effectObject = MOD_ResolveObject(0x2E004D9Du);
    actorManager = MOD_ResolveObject(0x08002717u);
    end1 = MOD_ResolveSound(VCRMGR_C_EndSound1);
    end2 = MOD_ResolveSound(VCRMGR_C_EndSound2);
    countdown = MOD_ResolveFunction(VCRMGR_C_KeyBlockCountdown);
    messages = MOD_ResolveFunction(VCRMGR_C_KeyMessages);
  }
} g_refs;

Refs& R() {
  g_refs.Resolve();
  return g_refs;
}

void SetRewindPresent(i32 value) { MOD_WriteOtherVar(R().gameState, VCRMGR_C_GsRewindPresent, &value, 4); }

// The effect without its object parameter.
void CreateEffect(OBJ_tdst_GameObject* o, V* v) {
  // The id has to be stored first, because the parameter calls below address the effect through
  // it.
  v->mi_EffectId = AI_EvalFunc_GFXCreate_C(o, kEffectType);
  AI_EvalFunc_GFXSetInt_C(o, v->mi_EffectId, kParamFlag, 0);
  AI_EvalFunc_GFXSetInt_C(o, v->mi_EffectId, kParamMode, kModeOn);
  AI_EvalFunc_GFXSetFloat_C(o, v->mi_EffectId, kParamSpeed, v->mf_RewindSpeed);
}

void EffectOff(OBJ_tdst_GameObject* o, V* v) {
  AI_EvalFunc_GFXSetInt_C(o, v->mi_EffectId, kParamMode, kModeOff);
  // -1 means no effect is active; the message routine tests for it, so a second stop message does
  // nothing.
  v->mi_EffectId = -1;
}

}  // namespace

const MOD_tdst_Model VCR_gst_ManagerModel = {"VCR_Manager", kLayout, static_cast<i32>(sizeof(kLayout) / sizeof(kLayout[0]))};

void VCR_Manager_Create(OBJ_tdst_GameObject* manager) {
  MOD_ProcFrame frame(manager);
  V* v = VCR_Manager_Vars(frame.Instance());
  if (!v) return;
  CreateEffect(frame.Object(), v);
  // Only this path gives the effect its object; message 150 creates one without it.
  AI_EvalFunc_GFXSetObject_C(frame.Object(), v->mi_EffectId, kParamObject, MOD_Object(R().effectObject));
}

void VCR_Manager_IsRewindBlocked(OBJ_tdst_GameObject* manager, i32* out) {
  MOD_ProcFrame frame(manager);
  const V* v = VCR_Manager_Vars(frame.Instance());
  // The last 0.2 of the lock-out no longer blocks by itself: 0.5 left answers 1 at once, while 0.1
  // left leaves the answer to the actor manager's flag.
  if (v && v->mf_RewindBlockTime > 0.2f) {
    *out = 1;
    return;
  }
  i32 blocked = 0;
  MOD_ReadOtherVar(R().actorManager, kActorManagerBlocked, &blocked, 4);
  *out = blocked ? 1 : 0;
}

int VCR_Manager_fn_Init() {
  OBJ_tdst_GameObject* o = AI_gpst_CurrentGameObject;
  Refs& r = R();
  AI_EvalFunc_MSGActivate_C(o);
  AI_EvalFunc_AISetPriority_C(o, 2);
  // A mismatch is only reported; set-up still goes on with the running object.
  if (MOD_Object(r.self) != o) AIC_ReportError("VCR_Manager_fn_Init", o);
  SetRewindPresent(1);
  AI_EvalFunc_AITrackChange_C(4, r.countdown);
  return MOD_SwitchTrack(0, r.messages);
}

int VCR_Manager_fn_Clear() {
  SetRewindPresent(0);
  return MOD_C_Done;
}

int VCR_Manager_fn_Messages() {
  OBJ_tdst_GameObject* o = AI_gpst_CurrentGameObject;
  V* v = VCR_Manager_Vars(AI_gpst_CurrentInstance);
  if (!v) return AIC_DrainMessages();
  MOD_ForEachMessage(o, [&](const AI_tdst_Message& m) {
    // 150 creates the effect; 3 and 151 both switch it off.
    if (m.i_Id == 150) {
      CreateEffect(o, v);
    } else if ((m.i_Id == 3 || m.i_Id == 151) && v->mi_EffectId != -1) {
      EffectOff(o, v);
    }
  });
  return MOD_C_Done;
}

int VCR_Manager_fn_BlockCountdown() {
  V* v = VCR_Manager_Vars(AI_gpst_CurrentInstance);
  if (!v || !(v->mf_RewindBlockTime > 0.0f)) return MOD_C_Done;
  v->mf_RewindBlockTime -= AI_EvalFunc_TIMEGetDt_C();
  // A step can overshoot: 0.01 left minus a step of 0.03 gives -0.02, which becomes 0.
  if (v->mf_RewindBlockTime < 0.0f) v->mf_RewindBlockTime = 0.0f;
  // Recorded time is used up only while the lock-out is still running, so the step that reaches 0
  // consumes none.
  if (v->mf_RewindBlockTime > 0.0f) AI_EvalFunc_VCRConsumeRecordedTime_C(15.0f);
  return MOD_C_Done;
}

int VCR_Manager_fn_Control() {
  OBJ_tdst_GameObject* o = AI_gpst_CurrentGameObject;
  V* v = VCR_Manager_Vars(AI_gpst_CurrentInstance);
  if (!v || v->mi_Done) return MOD_C_Done;
  Refs& r = R();
  MATH_tdst_Vector stick{0.0f, 0.0f, 0.0f};
  // Without player control the stick stays at zero, so after the first second the target is the
  // resting speed of 0.5.
  if (v->mi_PlayerControlled) AI_EvalFunc_INOGetStick_C(0, &stick);
  float length = std::sqrt(stick.x * stick.x + stick.y * stick.y + stick.z * stick.z);
  if (length > 1.0f) length = 1.0f;
  const float now = AI_EvalFunc_TIMEGet_C();
  const float dt = AI_EvalFunc_TIMEGetDt_C();
  float target = 0.5f, rate = 5.0f * dt;
  // During the first second the target is fixed at 0.7 and the stick has no influence.
  if (now - v->mf_StartTime < 1.0f) {
    target = 0.7f;
    rate = 2.0f * dt;
  } else if (length > 0.3f) {
    // Maps the stick beyond its 0.3 dead zone to 0.5 up to 2.0 without a jump at the edge: 0.65
    // gives 0.35 / 0.7 * 1.5 + 0.5 = 1.25, and full tilt gives 2.0.
    target = (length - 0.3f) / 0.7f * 1.5f + 0.5f;
    rate = 2.0f * dt;
  }
  v->mf_RewindSpeed = AI_EvalFunc_MATHLerp_C(v->mf_RewindSpeed, target, rate);
  AI_EvalFunc_GFXSetFloat_C(o, v->mi_EffectId, kParamSpeed, v->mf_RewindSpeed);
  AI_EvalFunc_VCRSetRewindSpeed_C(v->mf_RewindSpeed);
  // Ends when the rewind itself has stopped or, under player control, when the button is no longer
  // reported. The flag also makes later calls return early.
  if (!AI_EvalFunc_VCRIsRewinding_C() || (v->mi_PlayerControlled && !AI_EvalFunc_INOButton_C(0, 4))) v->mi_Done = 1;
  if (!v->mi_Done) return MOD_C_Done;
  AI_EvalFunc_VCRAdvanceRewindState_C();
  EffectOff(o, v);
  // Both end times take the time read at the start of this step.
  v->mf_EndTime2 = v->mf_EndTime = now;
  for (u32 sound : {r.end1, r.end2}) {
    MOD_LogCall("AI_EvalFunc_SNDPlayForced_C %u 2 %u", plat::PtrToWord(o), sound);
    AI_EvalFunc_SNDPlayForced_C(o, 2, sound);
  }
  // The recording is reset only on request, after the rewind state has been advanced.
  if (v->mi_ResetRecording) AI_EvalFunc_VCRReset_C();
  GameInterfaceManager_SetGaugeMode(MOD_Object(r.screen), 0);
  AI_EvalFunc_OBJSetTypeFlags_C(o, kTypeFlagPaused, 0);
  AI_EvalFunc_AITrackStop_C(AI_gi_CurrentTrack);
  return MOD_C_Done;
}
