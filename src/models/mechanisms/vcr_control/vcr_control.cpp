// The rewind lock-out procedures and the VCR_Control model's teleport.
#include "models/mechanisms/vcr_control/vcr_control.h"

#include "ai/interp/ai.h"
#include "models/runtime/call_log.h"
#include "ai/library/ai_col.h"
#include "ai/library/ai_control.h"
#include "ai/library/ai_dyn.h"
#include "ai/library/ai_msg.h"
#include "ai/library/ai_obj.h"
#include "ai/library/ai_snd.h"
#include "ai/library/ai_time.h"
#include "ai/library/ai_vcr.h"
#include "models/mechanisms/io_listener_hub/io_listener_hub.h"
#include "models/mechanisms/io_staged_breakable/io_staged_breakable.h"
#include "models/level/scripted_path/scripted_path.h"
#include "models/hero/tarvek/tarvek.h"
#include "models/managers/vcr_manager/vcr_manager.h"

namespace {

using K = MOD_VarKind;
using V = VCR_Control_tdst_Vars;

// Sets how long rewinding is blocked, and runs a one-time teleport of the hero. The two time
// procedures work on the VCR_Manager variables of the object passed in, so they need the rewind
// manager object, not a VCR_Control one. For the teleport, VCR_Control_fn_Register adds the object
// as a listener of the path's end, and VCR_Control_fn_OnMessage answers message 110 by noting the
// time and starting track 2. VCR_Control_fn_Teleport waits there briefly, does all its work in one
// run and stops the track.
const MOD_tdst_VarLayout kLayout[] = {
    {0, K::Object, K::Object, {}, "mo_MessageObject"},
    {4, K::Object, K::Object, {}, "mo_NotifyObject"},
    {8, K::Int, K::Int, {}, "mi_HeroMessageValue"},
    {12, K::Float, K::Float, {}, "mf_TriggerTime"},
    {16, K::Int, K::Int, {}, "mi_HubMessageValue"},
    {20, K::Object, K::Object, {}, "mo_Breakable"},
    {24, K::Array1, K::Sound, {5, 0}, "ak_Sounds"},
    {48, K::Object, K::Object, {}, "mo_Destination"},
    {52, K::Int, K::Int, {}, "mi_DelayedMessageValue"},
    {60, K::Array1, K::Int, {5, 0}, "ai_SoundModes"},
};

constexpr i32 kTeleportTrack = 2;
constexpr u32 kDynFlagSuspended = 0x40000u;

// Holds the resolved objects and the teleport function for all instances. R() calls Resolve on
// each access, so code should go through it and not read g_refs directly.
struct Refs {
  MOD_tdst_ProcStamp stamp;
  u32 hero = 0, rewind = 0, delayedTarget = 0, hub = 0, path = 0;
  AI_tdst_Function* teleport = nullptr;
  void Resolve() {
    if (!stamp.MustResolve()) return;
    hero = MOD_ResolveObject(0xCC000431u);
    rewind = MOD_ResolveObject(VCRMGR_C_ObjectKey);
    delayedTarget = MOD_ResolveObject(VCRCTL_C_DelayedTargetKey);
    hub = MOD_ResolveObject(0xB60024A9u);
    path = MOD_ResolveObject(VCRCTL_C_PathKey);
    teleport = MOD_ResolveFunction(VCRCTL_C_KeyTeleport);
  }
} g_refs;

Refs& R() {
  g_refs.Resolve();
  return g_refs;
}

}  // namespace

const MOD_tdst_Model VCR_gst_ControlModel = {"VCR_Control", kLayout, static_cast<i32>(sizeof(kLayout) / sizeof(kLayout[0]))};

void VCR_Control_SetAvailableTime(OBJ_tdst_GameObject* controller, float seconds) {
  MOD_LogCall("VCR_Control_SetAvailableTime %u %.9g", plat::PtrToWord(controller), static_cast<double>(seconds));
  // Runs before the controller's variables are looked up, so the hero's time effects end even if
  // those do not bind.
  Tarvek_ResetTimeEffects(MOD_Object(R().hero), 0);
  MOD_ProcFrame frame(controller);
  VCR_Manager_tdst_Vars* v = VCR_Manager_Vars(frame.Instance());
  // Written as a negated test so that a NaN is reported too. The value is stored all the same.
  if (!(seconds >= 0.0f)) AIC_ReportError("AI VCR Error: NO Negative time available", frame.Object());
  if (v) v->mf_RewindBlockTime = seconds;
}

void VCR_Control_RaiseAvailableTime(OBJ_tdst_GameObject* controller, float seconds) {
  MOD_LogCall("VCR_Control_RaiseAvailableTime %u %.9g", plat::PtrToWord(controller), static_cast<double>(seconds));
  Tarvek_ResetTimeEffects(MOD_Object(R().hero), 0);
  MOD_ProcFrame frame(controller);
  VCR_Manager_tdst_Vars* v = VCR_Manager_Vars(frame.Instance());
  // With 8 stored, a call with 5 or 8 changes nothing and 12 is stored. The separate test for 0
  // matters when a negative time is stored, since 0 would otherwise count as longer.
  if (!v || seconds == 0.0f || !(seconds > v->mf_RewindBlockTime)) return;
  v->mf_RewindBlockTime = seconds;
  AI_EvalFunc_VCRConsumeRecordedTime_C(15.0f);
}

int VCR_Control_fn_OnMessage() {
  OBJ_tdst_GameObject* o = AI_gpst_CurrentGameObject;
  V* v = VCR_Control_Vars(AI_gpst_CurrentInstance);
  // Without variables the messages are still drained.
  if (!v) return AIC_DrainMessages();
  Refs& r = R();
  MOD_ForEachMessage(o, [&](const AI_tdst_Message& m) {
    if (m.i_Id != 110) return;
    // The time is noted before the track starts because the teleport measures its wait from it.
    // Another 110 restarts the wait.
    v->mf_TriggerTime = AI_EvalFunc_TIMEGet_C();
    AI_EvalFunc_AITrackChange_C(kTeleportTrack, r.teleport);
  });
  return MOD_C_Done;
}

int Shared_ActivateMessages() { return AIC_InitMessages(); }

int VCR_Control_fn_Register() {
  i32 added = 0;
  IO_ScriptedPath_AddEndListener(MOD_Object(R().path), &added, AI_gpst_CurrentGameObject);
  return MOD_C_Done;
}

int VCR_Control_fn_Teleport() {
  OBJ_tdst_GameObject* o = AI_gpst_CurrentGameObject;
  V* v = VCR_Control_Vars(AI_gpst_CurrentInstance);
  if (!v) return MOD_C_Done;
  OBJ_tdst_GameObject* destination = v->mo_Destination.Get();
  // Returning here does not stop the track, so a later run can go on once 0.1 s has passed since
  // the message.
  if (!destination || AI_EvalFunc_TIMEGet_C() - v->mf_TriggerTime < 0.1f) return MOD_C_Done;
  Refs& r = R();
  OBJ_tdst_GameObject* hero = MOD_Object(r.hero);
  AI_EvalFunc_DYNSetFlags_C(hero, static_cast<i32>(kDynFlagSuspended), 0);
  MATH_tdst_Vector at{0.0f, 0.0f, 0.0f};
  AI_EvalFunc_OBJGetPosition_C(destination, &at);
  AI_EvalFunc_OBJSetPosition_C(hero, &at);
  // The collision zones are placed along with the hero, so that they do not stay behind at the old
  // position.
  AI_EvalFunc_COLSetZDEMatrixPos_C(hero, &at);
  // Clearing the destination makes the teleport happen once: a later 110 finds none and goes no
  // further than the test above.
  v->mo_Destination.ul_Word = 0;
  AI_EvalFunc_OBJSuspend_C(hero);
  AI_EvalFunc_MSGSendIdValue_C(hero, 2, 254, v->mi_HeroMessageValue);
  // This replaces the stored time, so even a longer lock-out becomes 20 seconds.
  VCR_Control_SetAvailableTime(MOD_Object(r.rewind), 20.0f);
  if (OBJ_tdst_GameObject* breakable = v->mo_Breakable.Get()) IO_StagedBreakable_SetBroken(breakable);
  AI_tdst_Message delayed = MOD_NewMessage();
  delayed.pst_Sender = o;
  delayed.pst_Object = v->mo_MessageObject.Get();
  delayed.i_Id = 8;
  delayed.i_Type = 110;
  delayed.i_Value = v->mi_DelayedMessageValue;
  // Goes out 0.9 s from now, unlike the other messages here, which are sent without a delay.
  AI_EvalFunc_MSGSendDelayed_C(MOD_Object(r.delayedTarget), &delayed, 0.9f);
  if (OBJ_tdst_GameObject* notify = v->mo_NotifyObject.Get()) AI_EvalFunc_MSGSendId_C(notify, 110, 0);
  if (v->mi_HubMessageValue != -1) {
    AI_tdst_Message m = MOD_NewMessage();
    m.pst_Sender = o;
    m.i_Id = 2;
    m.i_Type = 352;
    m.i_Value = v->mi_HubMessageValue;
    IO_ListenerHub_SendToListeners(MOD_Object(r.hub), &m);
  }
  for (i32 i = 0; i < 5; ++i) {
    const u32 sound = v->ak_Sounds[i];
    if (!sound) continue;
    const i32 mode = v->ai_SoundModes[i];
    // The mode selects the call: 1 or 2 plays the entry as a sound, while a mode of 0, for
    // example, sets it as the track of music slot 0.
    if (mode == 1 || mode == 2)
      AI_EvalFunc_SNDPlay_C(o, mode, sound);
    else
      AI_EvalFunc_SNDMusicSetTrack_C(mode, sound);
  }
  AI_EvalFunc_AITrackStop_C(kTeleportTrack);
  return MOD_C_Done;
}
