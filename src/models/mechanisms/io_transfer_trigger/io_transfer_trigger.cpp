/*
 * Watches a zone until the assigned actors are all in it, then moves them to their placements and
 * sends messages to the targets, if wanted behind a screen fade. Restore puts the listener on
 * track 0, and a switch-on message or the auto-start setting puts the run routine on track 2. An
 * actor's state goes from 0 (waiting) through 1 (waiting for the fade) and 2 (due for placement)
 * to 3 (handled). The phase goes from 0 to 3 during a fade and stays 0 without one. After firing,
 * the trigger resets both for another round or marks itself done.
 */
#include "models/mechanisms/io_transfer_trigger/io_transfer_trigger.h"

#include <array>

#include "ai/library/ai_col.h"
#include "ai/library/ai_control.h"
#include "ai/library/ai_gfx.h"
#include "ai/library/ai_model.h"
#include "ai/library/ai_msg.h"
#include "ai/library/ai_obj.h"
#include "ai/library/ai_snd.h"
#include "ai/library/ai_time.h"
#include "models/runtime/call_log.h"
#include "models/mechanisms/io_listener_hub/io_listener_hub.h"
#include "models/hero/tarvek/tarvek.h"
#include "models/mechanisms/vcr_control/vcr_control.h"

namespace {

constexpr u32 kListen = 0x320028D9u, kRun = 0x320028DEu;
constexpr u32 kRewindControl = 0x0A000411u, kHeroKey = 0xCC000431u;
constexpr i32 kZone = 2;
constexpr i32 kSaveId = 7, kSaveType = 1, kRemoveType = 5, kOnId = 110, kSwitchId = 2, kOnType = 206,
              kHubType = 352, kArrivalId = 106, kAnswerId = 104;
constexpr float kFadeLock = 4.5f, kFireLock = 2.0f;
// The times belong together: 0.5 + 1.0 = 1.5 is the end of the hold, when actors are placed, and
// another 0.5 gives 2.0, when the targets are told. Change them together, or actors may move in
// plain view.
constexpr float kFadeIn = 0.5f, kFadeHold = 1.0f, kFadeOut = 0.5f, kPlaceAt = 1.5f, kFireAt = 2.0f;

using K = MOD_VarKind;
// The size is fixed at 19, so a row added needs a new count, and a row removed without one leaves
// an empty entry in the model.
constexpr std::array<MOD_tdst_VarLayout, 19> kLayout = {{
    {IOTRANSFER_C_ActorStates, K::Array1, K::Int, {IOTRANSFER_C_NbActors, 0, 0}, "ai_ActorStates"},
    {IOTRANSFER_C_Phase, K::Int, K::Int, {}, "mi_Phase"},
    {IOTRANSFER_C_PhaseTime, K::Float, K::Float, {}, "mf_PhaseTime"},
    {IOTRANSFER_C_Done, K::Int, K::Int, {}, "mi_Done"},
    {IOTRANSFER_C_CopySight, K::Int, K::Int, {}, "mi_CopySightAndBanking"},
    {IOTRANSFER_C_Targets, K::Array1, K::Object, {IOTRANSFER_C_NbTargets, 0, 0}, "ao_Targets"},
    {IOTRANSFER_C_ListenerValue, K::Int, K::Int, {}, "mi_ListenerValue"},
    {IOTRANSFER_C_TargetMode, K::Int, K::Int, {}, "mi_TargetMessageMode"},
    {IOTRANSFER_C_AutoStart, K::Int, K::Int, {}, "mi_AutoStart"},
    {IOTRANSFER_C_Actors, K::Array1, K::Object, {IOTRANSFER_C_NbActors, 0, 0}, "ao_Actors"},
    {IOTRANSFER_C_Repeatable, K::Int, K::Int, {}, "mi_Repeatable"},
    {IOTRANSFER_C_SendArrival, K::Int, K::Int, {}, "mi_SendArrival"},
    {IOTRANSFER_C_Sounds, K::Array1, K::Sound, {IOTRANSFER_C_NbSounds, 0, 0}, "ak_Sounds"},
    {IOTRANSFER_C_Owner, K::Int, K::Int, {}, "mk_owner"},
    {IOTRANSFER_C_FadeColour, K::Int, K::Int, {}, "mi_FadeColour"},
    {IOTRANSFER_C_UseFade, K::Int, K::Int, {}, "mi_UseFade"},
    {IOTRANSFER_C_PlaceActors, K::Int, K::Int, {}, "mi_PlaceActors"},
    {IOTRANSFER_C_Placements, K::Array1, K::Object, {IOTRANSFER_C_NbActors, 0, 0}, "ao_Placements"},
    {IOTRANSFER_C_SoundModes, K::Array1, K::Int, {IOTRANSFER_C_NbSounds, 0, 0}, "ai_SoundModes"},
}};

struct Refs {
  u32 hub = 0;
  u32 rewind = 0;
  u32 hero = 0;
  AI_tdst_Function* listen = nullptr;
  AI_tdst_Function* run = nullptr;
};
// Resolves the keys again whenever the stamp asks for it and otherwise returns the stored results.
// Call it at each use, as the code below does, rather than keeping a copy that could go stale.
const Refs& Resolved() {
  static MOD_tdst_ProcStamp s_stamp;
  static Refs s_refs;
  if (s_stamp.MustResolve()) {
    s_refs.hub = MOD_ResolveObject(IOHUB_C_ObjectKey);
    s_refs.rewind = MOD_ResolveObject(kRewindControl);
    s_refs.hero = MOD_ResolveObject(kHeroKey);
    s_refs.listen = MOD_ResolveFunction(kListen);
    s_refs.run = MOD_ResolveFunction(kRun);
  }
  return s_refs;
}

// The elements start 4 bytes into the array, so element 2 lies at array + 12. The index is not
// checked; callers loop within the array's own count.
u32 At(u32 array, i32 i) { return array + 4 + 4 * static_cast<u32>(i); }
i32 State(const u8* v, i32 i) { return MOD_GetInt(v, At(IOTRANSFER_C_ActorStates, i)); }
void SetState(u8* v, i32 i, i32 s) { MOD_SetInt(v, At(IOTRANSFER_C_ActorStates, i), s); }
// The result can be null for an empty slot, so callers test it before use.
OBJ_tdst_GameObject* Obj(const u8* v, u32 array, i32 i) { return MOD_Object(MOD_GetObjectWord(v, At(array, i))); }

MATH_tdst_Vector Position(OBJ_tdst_GameObject* o) {
  MATH_tdst_Vector p{};
  AI_EvalFunc_OBJGetPosition_C(o, &p);
  return p;
}

void RaiseAvailableTime(float seconds) {
  VCR_Control_RaiseAvailableTime(MOD_Object(Resolved().rewind), seconds);
}

// Step 1: every set actor among the first objects listed in zone 2, and at
// least one of them still waiting (or placement off).
bool ZoneFires(OBJ_tdst_GameObject* trigger, const u8* v) {
  std::array<u32, 1 + IOTRANSFER_C_NbListed> list{};
  // The first word tells the query how many entries fit, and the results are read from the second
  // word on.
  list[0] = IOTRANSFER_C_NbListed;
  i32 n = AI_EvalFunc_COLQueryObjectsByZDE_C(trigger, reinterpret_cast<u8*>(list.data()), kZone, -1, 0, 1);
  if (n > IOTRANSFER_C_NbListed) n = IOTRANSFER_C_NbListed;
  if (n <= 0) return false;
  const bool place = MOD_GetInt(v, IOTRANSFER_C_PlaceActors) != 0;
  bool fire = false;
  for (i32 i = 0; i < IOTRANSFER_C_NbActors; ++i) {
    const u32 actor = MOD_GetObjectWord(v, At(IOTRANSFER_C_Actors, i));
    if (!MOD_Object(actor)) continue;
    // One set actor missing from the list stops the firing, even if an earlier one had already set
    // fire. Empty slots are skipped, and with no actor set at all the result stays false.
    if (AI_ArrayFindValue(reinterpret_cast<const i32*>(list.data() + 1), n, static_cast<i32>(actor)) < 0) return false;
    // With placement on, actors in state 3 no longer count as waiting, so the same group does not
    // fire again until its states are reset.
    if (!place || State(v, i) == 0) fire = true;
  }
  return fire;
}

void PlaySounds(OBJ_tdst_GameObject* trigger, const u8* v) {
  for (i32 k = 0; k < IOTRANSFER_C_NbSounds; ++k) {
    const u32 sound = MOD_GetObjectWord(v, At(IOTRANSFER_C_Sounds, k));
    if (sound == 0) continue;
    const i32 mode = MOD_GetInt(v, At(IOTRANSFER_C_SoundModes, k));
    // Modes 1 and 2 play the sound on the trigger; other values are passed on as the first
    // argument of the music call.
    if (mode == 1 || mode == 2)
      AI_EvalFunc_SNDPlay_C(trigger, mode, sound);
    else
      AI_EvalFunc_SNDMusicSetTrack_C(mode, sound);
  }
}

// Step 4 for one actor in state 2.
void Place(OBJ_tdst_GameObject* trigger, const u8* v, i32 i, const AI_tdst_Message& told) {
  OBJ_tdst_GameObject* actor = Obj(v, IOTRANSFER_C_Actors, i);
  OBJ_tdst_GameObject* place = Obj(v, IOTRANSFER_C_Placements, i);
  // An actor without a placement stays where it is, yet the caller still moves it to state 3.
  if (!actor || !place) return;
  const MATH_tdst_Vector at = Position(place);
  MATH_tdst_Vector sight{}, banking{};
  AI_EvalFunc_OBJGetSight_C(place, &sight);
  AI_EvalFunc_OBJGetBanking_C(place, &banking);
  // The actor in slot 0 goes through its own teleport, and only this branch plays the sounds, so
  // they are heard once however many actors move.
  if (actor == AI_EvalFunc_AIGetActorSlot_C(0)) {
    Tarvek_Teleport(actor, &at, &sight);
    Tarvek_ResetTimeEffects(MOD_Object(Resolved().hero), 1);
    AI_EvalFunc_OBJJoinWorldOf_C(actor, place);
    PlaySounds(trigger, v);
  } else if (actor == AI_EvalFunc_AIGetActorSlot_C(1)) {
    AI_EvalFunc_OBJRefreshVisual_C(actor);
    AI_EvalFunc_OBJJoinWorldOf_C(actor, place);
  } else {
    AI_EvalFunc_OBJRefreshVisual_C(actor);
    // The whole matrix is copied first, and the position is then set on both the object and its
    // collision zones so that the two agree.
    AI_EvalFunc_OBJCopyMatrix_C(actor, place);
    AI_EvalFunc_OBJSetPosition_C(actor, &at);
    AI_EvalFunc_COLSetZDEMatrixPos_C(actor, &at);
    if (MOD_GetInt(v, IOTRANSFER_C_CopySight)) AI_EvalFunc_OBJSetSightAndBanking_C(actor, &sight, &banking);
    if (MOD_GetInt(v, IOTRANSFER_C_SendArrival)) {
      AI_tdst_Message m = MOD_NewMessage();
      m.i_Id = kArrivalId;
      // Type and value repeat the listener message only if it was sent in this same run. With a
      // fade the placement comes in a later run, and told then holds a new message's defaults.
      m.i_Type = told.i_Type;
      m.i_Value = told.i_Value;
      m.pst_Sender = trigger;
      AI_EvalFunc_MSGSend_C(actor, &m);
    }
  }
}

}  // namespace

const MOD_tdst_Model IOTRANSFER_gst_Model = {"IO_TransferTrigger", kLayout.data(), static_cast<i32>(kLayout.size())};

u8* IO_TransferTrigger_Vars(AI_tdst_Instance* instance) { return MOD_VarsOf<u8>(IOTRANSFER_gst_Model, instance); }

// ---------------------------------------------------------------------------
// Table routines

int IO_TransferTrigger_fn_Init() {
  OBJ_tdst_GameObject* trigger = AI_gpst_CurrentGameObject;
  AI_EvalFunc_MSGActivate_C(trigger);
  u8* v = IO_TransferTrigger_Vars(AI_gpst_CurrentInstance);
  if (!v) return MOD_C_Done;
  // Only resets the variables; the tracks are started by IO_TransferTrigger_fn_Restore.
  for (i32 i = 0; i < IOTRANSFER_C_NbActors; ++i) SetState(v, i, 0);
  MOD_SetInt(v, IOTRANSFER_C_Done, 0);
  MOD_SetInt(v, IOTRANSFER_C_Phase, 0);
  // The diagnostic carries the routine's name. The object's own key is not
  // known here: every set owner key differs.
  const i32 owner = MOD_GetInt(v, IOTRANSFER_C_Owner);
  if (owner == -1 || owner != ReturnMinusOne(trigger)) AIC_ReportError("IO_TransferTrigger_fn_Init", trigger);
  return MOD_C_Done;
}

int IO_TransferTrigger_fn_Restore() {
  OBJ_tdst_GameObject* trigger = AI_gpst_CurrentGameObject;
  u8* v = IO_TransferTrigger_Vars(AI_gpst_CurrentInstance);
  if (!v) return MOD_C_Done;
  i32 done = 0;
  IO_TransferTrigger_LoadState(trigger, &done);
  MOD_SetInt(v, IOTRANSFER_C_Done, done);
  AI_EvalFunc_AITrackChange_C(0, Resolved().listen);
  // Without auto-start track 2 stays untouched until the listener gets a switch-on message.
  if (MOD_GetInt(v, IOTRANSFER_C_AutoStart)) AI_EvalFunc_AITrackChange_C(2, Resolved().run);
  return MOD_C_Done;
}

int IO_TransferTrigger_fn_Listen() {
  OBJ_tdst_GameObject* trigger = AI_gpst_CurrentGameObject;
  const u8* v = IO_TransferTrigger_Vars(AI_gpst_CurrentInstance);
  if (!v) return AIC_DrainMessages();
  MOD_ForEachMessage(trigger, [&](const AI_tdst_Message& m) {
    if (m.i_Id == kOnId || (m.i_Id == kSwitchId && m.i_Type == kOnType)) {
      // A trigger that has fired and is not repeatable has its done flag set, so further switch-on
      // messages do nothing.
      if (MOD_GetInt(v, IOTRANSFER_C_Done) == 0) AI_EvalFunc_AITrackChange_C(2, Resolved().run);
    } else if (m.i_Id == kSaveId && m.i_Type == kSaveType) {
      IO_TransferTrigger_SaveState(trigger);
    } else if (m.i_Id == kSaveId && m.i_Type == kRemoveType) {
      AIC_ReportError("IO_TransferTrigger_fn_Listen", trigger);
    }
  });
  return MOD_C_Done;
}

int IO_TransferTrigger_fn_Run() {
  OBJ_tdst_GameObject* trigger = AI_gpst_CurrentGameObject;
  u8* v = IO_TransferTrigger_Vars(AI_gpst_CurrentInstance);
  if (!v) return MOD_C_Done;
  const float now = AI_EvalFunc_TIMEGet_C();
  const bool fade = MOD_GetInt(v, IOTRANSFER_C_UseFade) != 0;
  bool fire = false;
  AI_tdst_Message told = MOD_NewMessage();  // the listener message of this run, when sent
  // The zone is tested in phase 0 only, so leaving it during a fade does not cancel the transfer.
  if (MOD_GetInt(v, IOTRANSFER_C_Phase) == 0 && ZoneFires(trigger, v)) {
    fire = true;
    for (i32 i = 0; i < IOTRANSFER_C_NbActors; ++i)
      if (Obj(v, IOTRANSFER_C_Actors, i)) SetState(v, i, fade ? 1 : 2);
    const i32 value = MOD_GetInt(v, IOTRANSFER_C_ListenerValue);
    if (value != -1) {
      told.i_Id = kSwitchId;
      told.i_Type = kHubType;
      told.i_Value = value;
      told.pst_Sender = trigger;
      IO_ListenerHub_SendToListeners(MOD_Object(Resolved().hub), &told);
    }
    if (fade) {
      MOD_SetInt(v, IOTRANSFER_C_Phase, 1);
      MOD_SetFloat(v, IOTRANSFER_C_PhaseTime, now);
      // With a fade the targets are told at its end, so the firing is put off to phase 3.
      fire = false;
    }
  }
  if (fade) {
    // Phase 1 was set just above, so the fade starts in the same run. Begun at 10.0, it places the
    // actors from 11.5 and fires from 12.0; each run moves on by one phase at most.
    const float t = now - MOD_GetFloat(v, IOTRANSFER_C_PhaseTime);
    if (MOD_GetInt(v, IOTRANSFER_C_Phase) == 1) {
      RaiseAvailableTime(kFadeLock);
      AI_EvalFunc_GFXScreenFade_C(MOD_GetInt(v, IOTRANSFER_C_FadeColour), kFadeIn, kFadeHold, kFadeOut);
      MOD_SetInt(v, IOTRANSFER_C_Phase, 2);
    } else if (MOD_GetInt(v, IOTRANSFER_C_Phase) == 2 && t >= kPlaceAt) {
      for (i32 i = 0; i < IOTRANSFER_C_NbActors; ++i)
        if (Obj(v, IOTRANSFER_C_Actors, i) && State(v, i) == 1) SetState(v, i, 2);
      MOD_SetInt(v, IOTRANSFER_C_Phase, 3);
    } else if (MOD_GetInt(v, IOTRANSFER_C_Phase) == 3 && t >= kFireAt) {
      fire = true;
    }
  }
  // Comes after the phase code so that actors set to state 2 in this run are placed in this run,
  // before the targets get their message.
  for (i32 i = 0; i < IOTRANSFER_C_NbActors; ++i) {
    if (State(v, i) != 2) continue;
    if (MOD_GetInt(v, IOTRANSFER_C_PlaceActors)) Place(trigger, v, i, told);
    SetState(v, i, 3);
  }
  if (!fire) return MOD_C_Done;
  RaiseAvailableTime(kFireLock);
  for (i32 k = 0; k < IOTRANSFER_C_NbTargets; ++k) {
    OBJ_tdst_GameObject* target = Obj(v, IOTRANSFER_C_Targets, k);
    if (!target) continue;
    AI_tdst_Message m = MOD_NewMessage();
    m.pst_Object = trigger;
    // In the first mode the target receives message 104 with itself as the sender, otherwise 110
    // with the trigger as the sender. pst_Object is the trigger in both cases.
    if (MOD_GetInt(v, IOTRANSFER_C_TargetMode)) {
      m.i_Id = kAnswerId;
      m.pst_Sender = target;
    } else {
      m.i_Id = kOnId;
      m.pst_Sender = trigger;
    }
    AI_EvalFunc_MSGSend_C(target, &m);
  }
  // A repeatable trigger leaves track 2 running, so the zone is tested again on the next run;
  // otherwise the done flag and the stopped track end it.
  if (MOD_GetInt(v, IOTRANSFER_C_Repeatable)) {
    for (i32 i = 0; i < IOTRANSFER_C_NbActors; ++i)
      if (Obj(v, IOTRANSFER_C_Actors, i)) SetState(v, i, 0);
    MOD_SetInt(v, IOTRANSFER_C_Phase, 0);
  } else {
    MOD_SetInt(v, IOTRANSFER_C_Done, 1);
    AI_EvalFunc_AITrackStop_C(2);
  }
  return MOD_C_Done;
}

// ---------------------------------------------------------------------------
// Procedures

void IO_TransferTrigger_LoadState(OBJ_tdst_GameObject* trigger, i32* out) {
  MOD_LogCall("IO_TransferTrigger_LoadState %u", plat::PtrToWord(trigger));
  *out = 0;
  MOD_ProcFrame frame(trigger);
  // The variables are taken from the trigger's own frame, not from the current instance, so the
  // procedure works for the object it is given.
  const u8* v = IO_TransferTrigger_Vars(frame.Instance());
  if (!v || MOD_GetInt(v, IOTRANSFER_C_Owner) != -1) return;
  AIC_ReportError("IO_TransferTrigger_LoadState", trigger);
  AIC_ReportError("The owner key is not set for this object [IO_TrapezeTrigger]", trigger);
}

void IO_TransferTrigger_SaveState(OBJ_tdst_GameObject* trigger) {
  MOD_LogCall("IO_TransferTrigger_SaveState %u", plat::PtrToWord(trigger));
  MOD_ProcFrame frame(trigger);
  const u8* v = IO_TransferTrigger_Vars(frame.Instance());
  if (v && MOD_GetInt(v, IOTRANSFER_C_Owner) == -1)
    AIC_ReportError("The Direction & Current Stack Size is NOT Saved", trigger);
}
