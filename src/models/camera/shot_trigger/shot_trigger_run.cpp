// The shot trigger at work: it waits for its trigger message, hands the
// camera a zone, a scripted path or a viewpoint shot (after a delay, a flash
// or a slow-motion moment when asked), optionally freezes the rest of the
// world meanwhile, and gives everything back at the end, counting one use.
// The uses are saved under the owner key whenever the game saves.
#include <cstddef>

#include <initializer_list>

#include "ai/interp/ai.h"
#include "ai/library/ai_control.h"
#include "ai/library/ai_fact.h"
#include "ai/library/ai_gfx.h"
#include "ai/library/ai_msg.h"
#include "ai/library/ai_obj.h"
#include "ai/library/ai_snd.h"
#include "ai/library/ai_time.h"
#include "ai/library/ai_world.h"
#include "models/runtime/call_log.h"
#include "models/camera/camera/camera.h"
#include "models/camera/camera_manager/camera_manager.h"
#include "models/camera/camera_zone/camera_zone.h"
#include "models/level/scripted_path/scripted_path.h"
#include "models/camera/shot_trigger/shot_trigger.h"
#include "models/hero/tarvek/tarvek.h"
#include "models/mechanisms/vcr_control/vcr_control.h"

namespace {

// Runs a shot from trigger to release as a state machine spread over two tracks.
// CAM_ShotTrigger_Run handles states 0 and 1, which wait for messages; CAM_ShotTrigger_Sequence
// handles 2 to 7, which wait for time or a camera event. They share the variable block: mi_State
// must be set before a track switch, because the next routine picks its branch from it.
// mf_StartTime and mf_StateTime hold the moment the current wait is measured from. A finished shot
// goes back through CAM_ShotTrigger_Start, which ends the track once no uses are left.
constexpr u32 kRewindKey = 0x0a000411u, kFlashSound = 0xf006009cu;
constexpr u32 kIgnoredSenderModelKey = 0x057ccbb2u, kObjectTriggerModelKey = 0x32000854u;
constexpr i32 kFlashColour = 0xffffff;
constexpr i32 kStage2Id = 2, kThresholdId = 213, kSaveId = 7, kSaveType = 1, kSlowMotionEndId = 118;
constexpr i32 kNoOwner = -1;
constexpr i32 kIdentityFlagA = 32, kIdentityFlagB = 2;
constexpr float kBars = 0.13964f;
constexpr float kRewindLockOut = 0.25f;
constexpr i32 kBoxSlots = 5;

// The keys resolved to objects, models and functions, kept between calls. Objects are held as
// words and turned into pointers by MOD_Object at each use, where the callers test for null.
struct Refs {
  MOD_tdst_ProcStamp stamp;
  u32 camera = 0, manager = 0, rewind = 0;
  AI_tdst_Model *zoneModel = nullptr, *ignoredSender = nullptr, *objectTrigger = nullptr;
  AI_tdst_Function *start = nullptr, *run = nullptr, *sequence = nullptr;
  void Resolve() {
    // The stamp decides when the kept results are out of date; otherwise the lookups below are
    // skipped, which lets R() be called freely.
    if (!stamp.MustResolve()) return;
    camera = MOD_ResolveObject(CAM_C_MainCameraKey);
    manager = MOD_ResolveObject(CAM_C_ManagerKey);
    rewind = MOD_ResolveObject(kRewindKey);
    zoneModel = MOD_ResolveModel(CAM_C_ZoneModelKey);
    ignoredSender = MOD_ResolveModel(kIgnoredSenderModelKey);
    objectTrigger = MOD_ResolveModel(kObjectTriggerModelKey);
    start = MOD_ResolveFunction(CAM_C_KeyShotTriggerStart);
    run = MOD_ResolveFunction(CAM_C_KeyShotTriggerRun);
    sequence = MOD_ResolveFunction(CAM_C_KeyShotTriggerSequence);
  }
};

Refs& R() {
  static Refs s_refs;
  s_refs.Resolve();
  return s_refs;
}

using Vars = CAM_ShotTrigger_tdst_Vars;

float Now() { return AI_EvalFunc_TIMEGet_C(); }
OBJ_tdst_GameObject* Camera() { return MOD_Object(R().camera); }
// Accepts a null object or an unresolved model and answers false, so callers can pass
// mo_ShotObject unchecked.
bool Runs(OBJ_tdst_GameObject* o, AI_tdst_Model* model) {
  return o && model && AI_EvalFunc_AIHasModel_C(o, model) != 0;
}
bool IsZone(OBJ_tdst_GameObject* shot) { return Runs(shot, R().zoneModel); }

template <class T>
T CameraVar(u32 at) {
  // Starts at zero, which is the answer when the read writes nothing.
  T value{};
  MOD_ReadOtherVar(R().camera, at, &value, sizeof(T));
  return value;
}
void SetFreeReset() {
  const i32 one = 1;
  MOD_WriteOtherVar(R().camera, offsetof(CAM_Main_tdst_Vars, mi_FreeReset), &one, 4);
}
bool CameraHasPreviousZone() {
  return MOD_Object(CameraVar<u32>(offsetof(CAM_Main_tdst_Vars, mo_PreviousZone))) != nullptr;
}
bool CameraInCombat() {
  i32 combat = 0;
  if (OBJ_tdst_GameObject* camera = Camera()) CAM_Main_IsInCombat(camera, &combat);
  return combat != 0;
}

void ControlEnabled(i32 enabled) {
  if (OBJ_tdst_GameObject* player = AI_EvalFunc_AIGetActorSlot_C(0)) Tarvek_SetControlEnabled(player, enabled);
}

// Whatever does not run the zone model is started as a scripted path; noEnter matters for zones
// only.
void Activate(OBJ_tdst_GameObject* trigger, Vars* v, i32 noEnter) {
  OBJ_tdst_GameObject* shot = v->mo_ShotObject.Get();
  if (!shot) return;
  if (IsZone(shot))
    CAM_Zone_ActivateForActor(shot, trigger, noEnter);
  else
    IO_ScriptedPath_Start(shot, trigger);
}

// Releases the shot object; true when it was a path.
bool Release(OBJ_tdst_GameObject* trigger, Vars* v, i32 flag, i32 noEnter) {
  OBJ_tdst_GameObject* shot = v->mo_ShotObject.Get();
  if (!shot) return false;
  if (IsZone(shot)) {
    CAM_Zone_ReleaseForActor(shot, trigger, flag, noEnter);
    return false;
  }
  IO_ScriptedPath_Disable(shot);
  return true;
}

void StartViewpointShot(Vars* v) {
  OBJ_tdst_GameObject* shot = v->mo_ShotObject.Get();
  if (OBJ_tdst_GameObject* camera = Camera())
    CAM_Main_StartViewpointShot(camera, shot, v->mf_ShotDuration, v->mi_ViewpointFlag, IsZone(shot) ? 1 : 0);
}

// Looks at the camera's combat state alone; mi_FreezeInCombat is tested only in Wait.
void FreezeWhenInCombat(OBJ_tdst_GameObject* trigger, Vars* v) {
  if (!CameraInCombat()) return;
  v->mi_WorldFrozen = 1;
  CAM_ShotTrigger_FreezeWorld(trigger);
}

void CountUse(Vars* v) {
  // With 1 use left this gives 0, and the next CAM_ShotTrigger_Start ends the track. A count of -1
  // stays -1, so such a trigger can be used without limit.
  if (v->mi_UsesLeft > 0) --v->mi_UsesLeft;
}

void RaiseRewindLockOut() {
  if (OBJ_tdst_GameObject* rewind = MOD_Object(R().rewind)) VCR_Control_RaiseAvailableTime(rewind, kRewindLockOut);
}

int SwitchTo(AI_tdst_Function* f) { return MOD_SwitchCurrentTrack(f); }

// The box activated and emptied: the run waits for the second stage.
int BackToRun(OBJ_tdst_GameObject* trigger, Vars* v) {
  AI_EvalFunc_MSGActivate_C(trigger);
  // Drops what arrived during the timed states, so that an old message is not taken for the
  // second-stage trigger.
  AI_EvalFunc_MSGClearAll_C(trigger);
  v->mi_State = 1;
  // Goes straight to the run track, without the check of uses and shot object that
  // CAM_ShotTrigger_Start makes.
  return SwitchTo(R().run);
}

// The end of the timed states 3 and 6.
int SequenceEnd(OBJ_tdst_GameObject* trigger, Vars* v) {
  AI_EvalFunc_WORSetDisplayFloat_C(0.0f);
  // Set before the switch to the start track, so that the run which follows waits for a
  // first-stage trigger again.
  v->mi_State = 0;
  CountUse(v);
  CAM_ShotTrigger_ReactivateWorld(trigger);
  if (v->mi_LockHeroView) ControlEnabled(1);
  const int r = SwitchTo(R().start);
  RaiseRewindLockOut();
  return r;
}

// State 0: the first-stage trigger (after its delay) starts the shot.
int Wait(OBJ_tdst_GameObject* trigger, Vars* v) {
  i32 t = 0;
  if (v->mi_Delay1State == 0) {
    CAM_ShotTrigger_WaitForTrigger(trigger, &t, v->mi_Stage1Key);
    // With a delay the trigger is held back: t returns to 0 and later passes watch the clock
    // instead of the box. With mf_Delay1 at 1.5 and a trigger at time 10, the shot starts on the
    // first pass after 11.5.
    if (t && v->mf_Delay1 != 0.0f) {
      t = 0;
      v->mf_StartTime = Now();
      v->mi_DelayRunning = 1;
      v->mi_Delay1State = 1;
    }
  } else if (v->mi_Delay1State == 1) {
    CAM_ShotTrigger_IsDelayOver(trigger, &t, v->mf_Delay1);
    if (t && v->mi_DelayRunning) {
      v->mi_DelayRunning = 0;
      v->mi_Delay1State = 0;
    }
  }
  // Forgets an id-2 value picked up while waiting for the first stage, so that ShotRunning sees
  // only one sent for the second stage.
  v->mi_Stage2Value = 0;
  if (!t) return MOD_Return();
  OBJ_tdst_GameObject* camera = Camera();
  if (camera && v->mo_TriggerSender.Get() == camera) CAM_Main_SetTimeFactor(camera, 1.0f, 1);
  if (v->mi_FreezeInCombat && CameraInCombat()) v->mi_WorldFrozen = 1;
  if (v->mi_WorldFrozen) CAM_ShotTrigger_FreezeWorld(trigger);
  if (v->mi_LockHeroView) ControlEnabled(0);
  // Comes before the choice of shot: states 7 and 5 first wait for the camera's event and then
  // make that choice themselves.
  if (v->mi_TriggerFromObject) {
    v->mi_State = 7;
    return SwitchTo(R().sequence);
  }
  if (CameraVar<i32>(offsetof(CAM_Main_tdst_Vars, mi_ViewMode)) == CAM_C_ViewLook) {
    AI_EvalFunc_GFXScreenFade_C(kFlashColour, 0.0f, 0.2f, 0.3f);
    MOD_LogCall("CAM_ShotTrigger_Sound %u %08x", plat::PtrToWord(trigger), kFlashSound);
    if (const u32 event = MOD_ResolveSound(kFlashSound)) AI_EvalFunc_SNDPlay_C(trigger, 2, event);
    // Turns the delayed path off for this shot, and for later ones too, since the variable itself
    // is overwritten.
    v->mf_DelayedStart = 0.0f;
  }
  if (camera) CAM_Main_EndSequenceNow(camera);
  // Read after the camera's sequence has been ended, so the choices below rest on the state that
  // leaves behind.
  const bool previous = CameraHasPreviousZone();
  if (previous && v->mf_DelayedStart > 0.0f) {
    AI_EvalFunc_WORSetDisplayFloat_C(v->mi_BarsOnDelay ? kBars : 0.0f);
    v->mi_State = 2;
    v->mf_StateTime = Now();
    return SwitchTo(R().sequence);
  }
  // A viewpoint shot needs a previous zone on the camera; without one, type 1 is handled like type
  // 0 and the shot object is activated directly.
  if (v->mi_ShotType == 0 || (v->mi_ShotType == 1 && !previous)) {
    Activate(trigger, v, 0);
    // State 1 survives the pass through CAM_ShotTrigger_Start, which empties the box and notes the
    // time, so the run resumes in ShotRunning.
    v->mi_State = 1;
    return SwitchTo(R().start);
  }
  if (v->mi_ShotType == 1) {
    StartViewpointShot(v);
    v->mf_StartTime = Now();
    v->mi_State = 4;
    return SwitchTo(R().sequence);
  }
  return MOD_Return();
}

// State 1: the second-stage trigger (after its delay) ends the shot or
// starts the second-stage shot.
int ShotRunning(OBJ_tdst_GameObject* trigger, Vars* v) {
  if (v->mi_Delay2State == 0) {
    i32 t = 0;
    CAM_ShotTrigger_WaitForTrigger(trigger, &t, v->mi_Stage2Key);
    if (!t) return MOD_Return();
    // The second trigger only arms the delay here; the box is not read again until it is over, and
    // then the code below ends the shot.
    if (v->mf_Delay2 != 0.0f) {
      v->mi_DelayRunning = 1;
      v->mi_Delay2State = 1;
      v->mf_StartTime = Now();
      return MOD_Return();
    }
  } else {
    i32 over = 0;
    CAM_ShotTrigger_IsDelayOver(trigger, &over, v->mf_Delay2);
    if (!over) return MOD_Return();
    v->mi_DelayRunning = 0;
    v->mi_Delay2State = 0;
  }
  OBJ_tdst_GameObject* camera = Camera();
  // A nonzero mi_Stage2Value, sent in an id-2 message of the second-stage key, skips both this
  // shot and the release delay, so the shot object is released at once.
  if (v->mi_Stage2Shot == 1 && v->mi_Stage2Value == 0) {
    if (v->mi_LockHeroView) ControlEnabled(0);
    if (camera)
      CAM_Main_StartShot(camera, v->mf_Stage2ShotDuration, v->mi_Stage2Flag, 11, IsZone(v->mo_ShotObject.Get()) ? 1 : 2);
    if (v->mi_Bars) AI_EvalFunc_WORSetDisplayFloat_C(kBars);
    v->mf_StartTime = Now();
    FreezeWhenInCombat(trigger, v);
    v->mi_State = 6;
    return SwitchTo(R().sequence);
  }
  if (v->mf_ReleaseDelay > 0.001f && v->mi_Stage2Value == 0) {
    // The shot object is let go at the start of the delay; state 3 then holds the bars and the
    // player's control until mf_ReleaseDelay has passed.
    Release(trigger, v, 1, 0);
    FreezeWhenInCombat(trigger, v);
    v->mi_State = 3;
    v->mf_StateTime = Now();
    SetFreeReset();
    return SwitchTo(R().sequence);
  }
  // Release answers true for a scripted path only, so the camera snaps to its zone after a path
  // and not after a zone.
  if (Release(trigger, v, 0, 0) && camera) CAM_Main_SnapToZone(camera);
  v->mi_State = 0;
  CountUse(v);
  if (v->mi_WorldFrozen) CAM_ShotTrigger_ReactivateWorld(trigger);
  if (v->mi_LockHeroView) ControlEnabled(1);
  if (v->mi_Bars) AI_EvalFunc_WORSetDisplayFloat_C(0.0f);
  SetFreeReset();
  const int r = SwitchTo(R().start);
  RaiseRewindLockOut();
  return r;
}

}  // namespace

int CAM_ShotTrigger_Run() {
  OBJ_tdst_GameObject* trigger = AI_gpst_CurrentGameObject;
  Vars* v = CAM_ShotTrigger_Vars(AI_gpst_CurrentInstance);
  if (!v) return MOD_Return();
  // Looked for before the states run, because WaitForTrigger takes messages out of the box and
  // would drop a save request.
  if (AI_EvalFunc_MSGFindIndex_C(trigger, kSaveId, kSaveType) >= 0) CAM_ShotTrigger_SaveUses(trigger);
  if (v->mi_State == 0) return Wait(trigger, v);
  if (v->mi_State == 1) return ShotRunning(trigger, v);
  // The timed states belong to the sequence track, so this one ends if it meets them.
  AI_EvalFunc_AITrackCurEnd_C();
  return MOD_C_Done;
}

int CAM_ShotTrigger_Sequence() {
  OBJ_tdst_GameObject* trigger = AI_gpst_CurrentGameObject;
  Vars* v = CAM_ShotTrigger_Vars(AI_gpst_CurrentInstance);
  if (!v) return MOD_Return();
  // Taken once for the comparisons below; new start times call Now() again, after the camera
  // calls.
  const float now = Now();
  switch (v->mi_State) {
    case 2:
      if (now - v->mf_StateTime < v->mf_DelayedStart) return MOD_Return();
      if (v->mi_ShotType == 0) {
        Activate(trigger, v, 0);
        v->mf_StartTime = Now();
        return BackToRun(trigger, v);
      }
      if (v->mi_ShotType == 1) {
        StartViewpointShot(v);
        // Only 1 and 3 pass; 2 does not, although it shares a bit with 3.
        if (v->mi_ZoneFlags == 1 || v->mi_ZoneFlags == 3) {
          const i32 one = 1;
          if (OBJ_tdst_GameObject* shot = v->mo_ShotObject.Get())
            MOD_WriteOtherVar(plat::PtrToWord(shot), offsetof(CAM_Zone_tdst_Vars, mi_CutDisplayEffect), &one, 4);
        }
        v->mf_StartTime = Now();
        // Stays on this track: the next pass enters case 4 and measures mf_ShotDuration from the
        // time just noted.
        v->mi_State = 4;
      }
      return MOD_Return();
    case 3:
      if (now - v->mf_StateTime < v->mf_ReleaseDelay) {
        // Applied again on every pass of the delay, as is the control lock.
        if (v->mi_Bars) AI_EvalFunc_WORSetDisplayFloat_C(kBars);
        if (v->mi_LockHeroView) ControlEnabled(0);
        return MOD_Return();
      }
      return SequenceEnd(trigger, v);
    case 4: {
      if (now - v->mf_StartTime < v->mf_ShotDuration) return MOD_Return();
      OBJ_tdst_GameObject* shot = v->mo_ShotObject.Get();
      if (IsZone(shot)) {
        // The viewpoint shot is over and the zone takes the camera, with noEnter set, unlike the
        // direct start in Wait.
        CAM_Zone_ActivateForActor(shot, trigger, 1);
      } else if (shot) {
        AI_EvalFunc_WORSetDisplayFloat_C(kBars);
        IO_ScriptedPath_Start(shot, trigger);
      }
      v->mf_StartTime = Now();
      return BackToRun(trigger, v);
    }
    case 5: {
      if (now - v->mf_StateTime < 2.0f) return MOD_Return();
      if (OBJ_tdst_GameObject* camera = Camera()) AI_EvalFunc_MSGSendId_C(camera, kSlowMotionEndId, 0);
      // The same choice as in Wait, made here for triggers that came through state 7, but without
      // the test for a previous zone.
      if (v->mf_DelayedStart > 0.0f) {
        AI_EvalFunc_WORSetDisplayFloat_C(v->mi_BarsOnDelay ? kBars : 0.0f);
        v->mi_State = 2;
        v->mf_StateTime = Now();
        return SwitchTo(R().sequence);
      }
      if (v->mi_ShotType == 0) {
        Activate(trigger, v, 0);
        v->mi_State = 1;
        return SwitchTo(R().start);
      }
      if (v->mi_ShotType == 1) {
        StartViewpointShot(v);
        // Activated along with the viewpoint shot, so state 4 is skipped and the run waits for the
        // second stage at once.
        Activate(trigger, v, 1);
        v->mf_StartTime = Now() + v->mf_ShotDuration;
        return BackToRun(trigger, v);
      }
      return MOD_Return();
    }
    case 6:
      if (now - v->mf_StartTime < v->mf_Stage2ShotDuration) {
        if (v->mi_LockHeroView) ControlEnabled(0);
        AI_EvalFunc_WORSetDisplayFloat_C(kBars);
        return MOD_Return();
      }
      // With a release delay the object is released first and state 3 finishes the job; without
      // one both happen in this pass.
      if (v->mf_ReleaseDelay > 0.0f) {
        Release(trigger, v, 1, 1);
        v->mi_State = 3;
        v->mf_StateTime = Now();
        return MOD_Return();
      }
      Release(trigger, v, 0, 1);
      return SequenceEnd(trigger, v);
    case 7: {
      i32 notEvent8 = 0;
      // Without a camera the answer stays 0 and the trigger remains in state 7.
      if (OBJ_tdst_GameObject* camera = Camera()) CAM_Main_IsNotEvent8(camera, &notEvent8);
      if (notEvent8) {
        if (v->mi_LockHeroView) ControlEnabled(0);
        v->mi_State = 5;
        // Set 3 seconds back, so the 2 second wait of state 5 is already over on the next pass.
        v->mf_StateTime = Now() - 3.0f;
      }
      return MOD_Return();
    }
    default:
      return MOD_Return();
  }
}

int CAM_ShotTrigger_OnSaveMessage() {
  OBJ_tdst_GameObject* trigger = AI_gpst_CurrentGameObject;
  // Bounded by the box size, so messages arriving meanwhile cannot keep the loop going.
  for (i32 i = 0; i < kBoxSlots && AI_EvalFunc_MSGGetNumber_C(trigger) > 0; ++i) {
    const AI_tdst_Message* m = AI_EvalFunc_MSGGetNext_C(trigger);
    if (m->i_Id == kSaveId && m->i_Type == kSaveType) CAM_ShotTrigger_SaveUses(trigger);
  }
  return MOD_Return();
}

int CAM_ShotTrigger_Idle() {
  CAM_ShotTrigger_SaveUses(AI_gpst_CurrentGameObject);
  return MOD_Return();
}

int CAM_ShotTrigger_CheckOwnerKey() {
  OBJ_tdst_GameObject* trigger = AI_gpst_CurrentGameObject;
  // The engine's own-key query answers -1, so a set key differs from it and
  // is reported as well as a missing one.
  MOD_Report(trigger);
  MOD_Report("CAM_ShotTrigger_CheckOwnerKey");
  // Does not depend on the reports above; an owner key of -1 is passed over inside.
  CAM_ShotTrigger_RestoreSavedUses(trigger);
  return MOD_Return();
}

// Reads up to five messages and goes on after a match, so the last matching one decides the sender
// and mi_TriggerFromObject. The variables come from the frame opened for the trigger passed in,
// not from the current instance.
void CAM_ShotTrigger_WaitForTrigger(OBJ_tdst_GameObject* trigger, i32* out, i32 key) {
  *out = 0;
  MOD_ProcFrame frame(trigger);
  Vars* v = CAM_ShotTrigger_Vars(frame.Instance());
  if (!v) return;
  Refs& r = R();
  for (i32 i = 0; i < kBoxSlots && AI_EvalFunc_MSGGetNumber_C(trigger) > 0; ++i) {
    const AI_tdst_Message m = *AI_EvalFunc_MSGGetNext_C(trigger);
    OBJ_tdst_GameObject* sender = m.pst_Sender;
    // Stores the sender and value without raising out, so an id-2 message alone does not fire the
    // trigger. Its value counts when a real trigger follows.
    if (m.i_Id == kStage2Id && m.i_Type == key) {
      v->mo_TriggerSender.Set(sender);
      // The limit itself is enough: with a minimum of 0.5, a message carrying 0.5 fires and one
      // carrying 0.4 does not.
      v->mi_Stage2Value = m.i_Value;
    } else if (m.i_Id == kThresholdId && m.i_Type == key && m.f_Float1 >= v->mf_MinTriggerValue) {
      v->mo_TriggerSender.Set(sender);
      v->mi_TriggerFromObject = 0;
      *out = 1;
    } else if (m.i_Id == key) {
      v->mo_TriggerSender.Set(sender);
      // Stops reading at once: later messages stay in the box, and out keeps what earlier ones
      // gave it.
      if (Runs(sender, r.ignoredSender)) return;
      v->mi_TriggerFromObject = Runs(m.pst_Object, r.objectTrigger) ? 1 : 0;
      *out = 1;
    }
  }
}

void CAM_ShotTrigger_IsDelayOver(OBJ_tdst_GameObject* trigger, i32* out, float seconds) {
  *out = 0;
  MOD_ProcFrame frame(trigger);
  // Strictly more than the seconds must have passed; without a variable block the answer stays 0.
  if (Vars* v = CAM_ShotTrigger_Vars(frame.Instance())) *out = Now() - v->mf_StartTime > seconds ? 1 : 0;
}

void CAM_ShotTrigger_FreezeWorld(OBJ_tdst_GameObject* trigger) {
  MOD_LogCall("CAM_ShotTrigger_FreezeWorld %u", plat::PtrToWord(trigger));
  MOD_ProcFrame frame(trigger);
  Vars* v = CAM_ShotTrigger_Vars(frame.Instance());
  // Everything is stopped first and the shot's own objects are resumed afterwards. In the other
  // order the trigger and camera would be stopped again, and nothing would run the states that end
  // the freeze.
  for (const i32 flags : {kIdentityFlagA, kIdentityFlagB}) {
    MOD_LogCall("CAM_ShotTrigger_Deactivate %d", flags);
    AI_EvalFunc_WORDeactivateObjects_C(0, flags);
  }
  const auto resume = [](OBJ_tdst_GameObject* o) {
    if (o) AI_EvalFunc_OBJResume_C(o);
  };
  resume(trigger);
  if (v) resume(v->mo_ShotObject.Get());
  resume(MOD_Object(R().manager));
  resume(Camera());
  if (v)
    for (i32 i = 0; i < 10; ++i) resume(v->mo_ResumeObjects[i].Get());
  resume(AI_EvalFunc_AIGetActorSlot_C(1));
}

void CAM_ShotTrigger_ReactivateWorld(OBJ_tdst_GameObject* trigger) {
  MOD_LogCall("CAM_ShotTrigger_ReactivateWorld %u", plat::PtrToWord(trigger));
  // The value -1 has all bits set, so it includes both flags used for the freeze.
  AI_EvalFunc_WORReactivateObjects_C(0, -1);
}

void CAM_ShotTrigger_SaveUses(OBJ_tdst_GameObject* trigger) {
  MOD_ProcFrame frame(trigger);
  Vars* v = CAM_ShotTrigger_Vars(frame.Instance());
  if (!v || v->mk_owner == kNoOwner) return;
  const u32 key = static_cast<u32>(v->mk_owner);
  // FACTSetInteger takes no key, so the entry must be found, or attached when there is none, just
  // before the count is written.
  if (!AI_EvalFunc_FACTFind_C(key)) AI_EvalFunc_FACTAttach_C(key);
  AI_EvalFunc_FACTSetInteger_C(v->mi_UsesLeft);
}
