/*
 * Runs trigger zones that answer an object entering or leaving by messaging their targets or
 * storing a checkpoint, depending on the zone's mode. At start a zone restores its saved state,
 * registers with the sector manager and puts its message handler on track 0. Enter and leave
 * messages from the manager start the matching action on track 4, while the same messages from
 * other senders switch the registration on or off. The registered value and its copy must agree,
 * since a difference makes the resync routine call the manager. State outlives the zone in the
 * factory under its owner key, and a key of -1 means nothing is kept.
 */
#include "models/managers/sector/sector.h"

#include <algorithm>
#include <array>

#include "ai/interp/ai_tables.h"
#include "ai/library/ai_col.h"
#include "ai/library/ai_control.h"
#include "ai/library/ai_fact.h"
#include "ai/library/ai_msg.h"
#include "ai/library/ai_obj.h"
#include "ai/library/ai_time.h"
#include "ai/library/ai_vcr.h"
#include "engine/obj/obj.h"
#include "models/runtime/call_log.h"
#include "models/managers/global/global.h"
#include "models/managers/sector_manager/sector_manager.h"
#include "models/runtime/model_reports.h"

namespace {

constexpr u32 kManagerKey = SECTORMANAGER_C_ObjectKey;
constexpr u32 kHandleMessages = 0x080003ebu, kOnEnter = 0x080003f6u, kOnLeave = 0x080003f7u,
              kOnRemoved = 0x32000f9cu;
constexpr i32 kRemovalEvent = 6;
constexpr i32 kPriority = 50;
// Sector_Init puts tag 4 on the zone's own collision zone 2, and Sector_FindActivator passes over
// objects carrying 4 or 8 there, so a sector is not taken for an activator.
constexpr i32 kZoneTag = 4, kOtherTag = 8, kTaggedZone = 2;
constexpr u32 kTypeFlagQuiet = 0x4000;
// The most one turn may take off the repeat time, so a single long frame cannot use up the whole
// repeat.
constexpr float kTurnCap = 0.05f;
constexpr i32 kQueryRoom = 5;
constexpr i32 kCustomBitOneShot = 4096;
constexpr i32 kSavedMask = 0x20;  // the factory data holds an integer
constexpr i32 kActionTrack = 4;
// Used for incoming and outgoing messages alike: a zone that sends 110 to another sector registers
// that sector, because the sender is not the manager.
constexpr i32 kEnterId = 110, kLeaveId = 111;

// Plain tables are declared one row per element.
constexpr i32 kNbLayout = 17 + 3 * SECTOR_C_NbTargets + 1 + 13 + SECTOR_C_NbRestartSounds;
// Built at compile time. The 31 single rows are the 17, 1 and 13 of the count; the three target
// tables and the sound modes add one row per element, while the delays and restart sounds are one
// array row each.
constexpr std::array<MOD_tdst_VarLayout, kNbLayout> MakeLayout() {
  std::array<MOD_tdst_VarLayout, kNbLayout> out{};
  i32 n = 0;
  auto one = [&](u32 at, MOD_VarKind kind, const char* name) { out[n++] = {at, kind, kind, {}, name}; };
  auto table = [&](u32 at, MOD_VarKind kind, const char* name) {
    for (i32 i = 0; i < SECTOR_C_NbTargets; ++i) one(at + 4 * static_cast<u32>(i), kind, name);
  };
  one(SECTOR_C_RepeatTime, MOD_VarKind::Float, "f_RepeatTime");
  one(SECTOR_C_Mode4Cond, MOD_VarKind::Int, "i_Mode4Cond");
  one(SECTOR_C_Activator, MOD_VarKind::Object, "o_Activator");
  one(SECTOR_C_Registered, MOD_VarKind::Int, "b_Registered");
  one(SECTOR_C_Flags, MOD_VarKind::Int, "ul_Flags");
  one(SECTOR_C_Mode4OnEnter, MOD_VarKind::Int, "b_Mode4OnEnter");
  one(SECTOR_C_QueryActivator, MOD_VarKind::Int, "b_QueryActivator");
  one(SECTOR_C_SectorId, MOD_VarKind::Int, "i_SectorId");
  one(SECTOR_C_Active, MOD_VarKind::Int, "b_Active");
  table(SECTOR_C_EnterKinds, MOD_VarKind::Int, "i_EnterKinds");
  one(SECTOR_C_Mode, MOD_VarKind::Int, "i_Mode");
  out[n++] = {SECTOR_C_Delays, MOD_VarKind::Array1, MOD_VarKind::Float, {SECTOR_C_NbTargets, 0, 0}, "f_Delays"};
  one(SECTOR_C_Mode4Count, MOD_VarKind::Int, "i_Mode4Count");
  one(SECTOR_C_OneShot, MOD_VarKind::Int, "b_OneShot");
  table(SECTOR_C_LeaveKinds, MOD_VarKind::Int, "i_LeaveKinds");
  one(SECTOR_C_OwnerKey, MOD_VarKind::Int, "ul_OwnerKey");
  one(SECTOR_C_IgnoreMask, MOD_VarKind::Int, "i_IgnoreMask");
  one(SECTOR_C_StartActive, MOD_VarKind::Int, "b_StartActive");
  one(SECTOR_C_RegisteredCopy, MOD_VarKind::Int, "b_RegisteredCopy");
  one(SECTOR_C_LeaveActions, MOD_VarKind::Int, "b_LeaveActions");
  table(SECTOR_C_Targets, MOD_VarKind::Object, "o_Targets");
  one(SECTOR_C_WorldListKey, MOD_VarKind::Int, "ul_WorldListKey");
  one(SECTOR_C_CompanionSpot, MOD_VarKind::Object, "o_CompanionSpot");
  one(SECTOR_C_VisualSource, MOD_VarKind::Object, "o_VisualSource");
  one(SECTOR_C_RespawnSpot, MOD_VarKind::Object, "o_RespawnSpot");
  one(SECTOR_C_ResetFactory, MOD_VarKind::Int, "b_ResetFactory");
  one(SECTOR_C_HeroStage, MOD_VarKind::Int, "i_HeroStage");
  one(SECTOR_C_CompanionOff, MOD_VarKind::Int, "b_CompanionOff");
  one(SECTOR_C_CheckpointId, MOD_VarKind::Int, "i_CheckpointId");
  out[n++] = {SECTOR_C_RestartSounds, MOD_VarKind::Array1, MOD_VarKind::Sound, {SECTOR_C_NbRestartSounds, 0, 0},
              "snd_Restart"};
  one(SECTOR_C_DefaultCheckpoint, MOD_VarKind::Int, "b_DefaultCheckpoint");
  one(SECTOR_C_VisualVariant, MOD_VarKind::Int, "i_VisualVariant");
  one(SECTOR_C_WorldKey, MOD_VarKind::Int, "ul_WorldKey");
  for (i32 i = 0; i < SECTOR_C_NbRestartSounds; ++i)
    one(SECTOR_C_SoundModes + 4 * static_cast<u32>(i), MOD_VarKind::Int, "i_SoundModes");
  one(SECTOR_C_RestartValue, MOD_VarKind::Int, "i_RestartValue");
  // In a constant evaluation a throw that is reached stops the build, so adding a row without
  // correcting kNbLayout fails to compile.
  if (n != kNbLayout) throw "layout rows miscounted";
  return out;
}
constexpr std::array<MOD_tdst_VarLayout, kNbLayout> kLayout = MakeLayout();

// The model's keys, resolved again after every world load.
struct Refs {
  u32 manager = 0;
  u32 gameState = 0;
  AI_tdst_Function* handleMessages = nullptr;
  AI_tdst_Function* onEnter = nullptr;
  AI_tdst_Function* onLeave = nullptr;
  AI_tdst_Function* onRemoved = nullptr;
};
// Callers fetch the keys through here each time instead of keeping them, because a world load
// makes the earlier ones stale.
const Refs& Resolved() {
  static MOD_tdst_ProcStamp s_stamp;
  static Refs s_refs;
  if (s_stamp.MustResolve()) {
    s_refs.manager = MOD_ResolveObject(kManagerKey);
    s_refs.handleMessages = MOD_ResolveFunction(kHandleMessages);
    s_refs.onEnter = MOD_ResolveFunction(kOnEnter);
    s_refs.onLeave = MOD_ResolveFunction(kOnLeave);
    s_refs.onRemoved = MOD_ResolveFunction(kOnRemoved);
    s_refs.gameState = MOD_ResolveObject(GLOBAL_C_GameStateKey);
  }
  return s_refs;
}
OBJ_tdst_GameObject* Manager() { return MOD_Object(Resolved().manager); }

i32 Get(const u8* v, u32 at) { return MOD_GetInt(v, at); }
void Put(u8* v, u32 at, i32 value) { MOD_SetInt(v, at, value); }
bool Has(const u8* v, u32 at) { return MOD_GetInt(v, at) != 0; }

// A registration change told to the manager.
void Register(OBJ_tdst_GameObject* zone) { Sector_Manager_AddZone(Manager(), zone); }
void Unregister(OBJ_tdst_GameObject* zone) { Sector_Manager_RemoveZone(Manager(), zone); }

// For changes the manager is told about directly: writing both values keeps Sector_Resync from
// telling it a second time.
void SetRegistered(u8* v, i32 on) {
  Put(v, SECTOR_C_Registered, on);
  Put(v, SECTOR_C_RegisteredCopy, on);
}

void Quiet(OBJ_tdst_GameObject* zone) { AI_EvalFunc_OBJSetTypeFlags_C(zone, kTypeFlagQuiet, 0); }

// Disabled for good: inactive, the flag set.
void DisableForGood(u8* v) {
  // Clearing Active alone would not be enough: the message handler and the start test the flag.
  // Sector_Trigger is able to lift it again.
  Put(v, SECTOR_C_Active, 0);
  Put(v, SECTOR_C_Flags, Get(v, SECTOR_C_Flags) | SECTOR_C_FlagDisabled);
}

OBJ_tdst_GameObject* Target(const u8* v, i32 i) {
  return MOD_Object(MOD_GetObjectWord(v, SECTOR_C_Targets + 4 * static_cast<u32>(i)));
}

// The delays form one array variable and are reached through the element routine, unlike the
// targets, which are separate four-byte rows.
float Delay(u8* v, i32 i) { return MOD_GetFloat(MOD_Element1D(AI_C_TypeRow_Float, v + SECTOR_C_Delays, i), 0); }

// A message to a target: delayed by the slot's delay when it is above 0.
void SendToSlot(u8* v, i32 i, OBJ_tdst_GameObject* target, AI_tdst_Message* m) {
  const float delay = Delay(v, i);
  if (delay > 0.0f)
    AI_EvalFunc_MSGSendDelayed_C(target, m, delay);
  else
    AI_EvalFunc_MSGSend_C(target, m);
}

// The same message to every non-empty target, delayed or at once.
void SendToTargets(OBJ_tdst_GameObject* zone, u8* v, i32 id, i32 type, OBJ_tdst_GameObject* about, bool delayed) {
  for (i32 i = 0; i < SECTOR_C_NbTargets; ++i) {
    OBJ_tdst_GameObject* target = Target(v, i);
    if (!target) continue;
    // A new message for each target, so nothing set for one slot carries over to the next, unlike
    // in SendKinds.
    AI_tdst_Message m = MOD_NewMessage();
    m.pst_Sender = zone;
    m.pst_Object = about;
    m.i_Id = id;
    m.i_Type = type;
    if (delayed)
      SendToSlot(v, i, target, &m);
    else
      AI_EvalFunc_MSGSend_C(target, &m);
  }
}

// Mode 1: one message for every slot, its id by the slot's kind; kinds
// other than 0 to 3 are id 2 with the kind as type, and the type stays for
// later slots of kinds 0 to 3.
void SendKinds(OBJ_tdst_GameObject* zone, u8* v, u32 kinds, OBJ_tdst_GameObject* activator) {
  static constexpr i32 kIds[] = {110, 111, 107, 108};
  // Shared by the whole loop. With kinds 0, 7 and 1 the slots get id 110, then id 2 type 7, then
  // id 111 still carrying type 7, so receivers of ids 110 and 111 should not rely on the type.
  AI_tdst_Message m = MOD_NewMessage();
  m.pst_Sender = zone;
  m.pst_Object = activator;
  for (i32 i = 0; i < SECTOR_C_NbTargets; ++i) {
    OBJ_tdst_GameObject* target = Target(v, i);
    if (!target) continue;
    const i32 kind = Get(v, kinds + 4 * static_cast<u32>(i));
    if (kind >= 0 && kind <= 3) {
      m.i_Id = kIds[kind];
    } else {
      m.i_Id = 2;
      m.i_Type = kind;
    }
    SendToSlot(v, i, target, &m);
  }
}

// Mode 6: id 2 with the type to the activator first, then to the targets.
void SendToActivatorAndTargets(OBJ_tdst_GameObject* zone, u8* v, i32 type, OBJ_tdst_GameObject* activator) {
  if (activator) {
    AI_tdst_Message m = MOD_NewMessage();
    m.pst_Sender = zone;
    m.i_Id = 2;
    m.i_Type = type;
    AI_EvalFunc_MSGSend_C(activator, &m);
  }
  SendToTargets(zone, v, 2, type, nullptr, false);
}

// Mode 4's condition on its two counts.
bool CountedCondition(const u8* v) {
  const i32 count = Get(v, SECTOR_C_Mode4Count);
  return count == 0 || (Get(v, SECTOR_C_Mode4Cond) == 0 && count == 1);
}

// True when the action must run again next turn (a checkpoint waiting for
// the hero).
bool EnterAction(OBJ_tdst_GameObject* zone, u8* v) {
  OBJ_tdst_GameObject* activator = MOD_Object(MOD_GetObjectWord(v, SECTOR_C_Activator));
  switch (Get(v, SECTOR_C_Mode)) {
    case SECTOR_C_ModeKinds: SendKinds(zone, v, SECTOR_C_EnterKinds, activator); break;
    case SECTOR_C_ModeCounted:
      // Mode4OnEnter picks the one side on which this mode speaks: 1 for entering, with the
      // activator named in the message, 0 for leaving, with no object.
      if (Get(v, SECTOR_C_Mode4OnEnter) == 1 && CountedCondition(v))
        SendToTargets(zone, v, kEnterId, 0, activator, false);
      break;
    // The only mode that can ask for another run; its answer keeps Sector_OnEnter on the track.
    case SECTOR_C_ModeCheckpoint: return Sector_StoreCheckpoint(zone);
    case SECTOR_C_ModeActivator: SendToActivatorAndTargets(zone, v, 200, activator); break;
    case SECTOR_C_ModeReport: AIC_ReportError("Sector: entered", zone); break;
    case SECTOR_C_ModeEnter: SendToTargets(zone, v, kEnterId, 0, activator, true); break;
    case SECTOR_C_ModeLeave: SendToTargets(zone, v, kLeaveId, 0, activator, true); break;
    default: break;
  }
  return false;
}

void LeaveAction(OBJ_tdst_GameObject* zone, u8* v) {
  OBJ_tdst_GameObject* activator = MOD_Object(MOD_GetObjectWord(v, SECTOR_C_Activator));
  switch (Get(v, SECTOR_C_Mode)) {
    case SECTOR_C_ModeKinds: SendKinds(zone, v, SECTOR_C_LeaveKinds, activator); break;
    case SECTOR_C_ModeCounted:
      if (Get(v, SECTOR_C_Mode4OnEnter) == 0 && CountedCondition(v))
        SendToTargets(zone, v, kLeaveId, 0, nullptr, false);
      break;
    case SECTOR_C_ModeActivator: SendToActivatorAndTargets(zone, v, 201, activator); break;
    // In these two modes the mode fixes the id and not the moment, so the same message goes out on
    // leaving as on entering.
    case SECTOR_C_ModeEnter: SendToTargets(zone, v, kEnterId, 0, activator, true); break;
    case SECTOR_C_ModeLeave: SendToTargets(zone, v, kLeaveId, 0, activator, true); break;
    default: break;  // modes 5 and 7 and unknown modes do nothing on leave
  }
}

// Two spellings of one event are accepted. A mode 1 slot of kind 206 arrives as id 2 type 206 and
// so counts as an enter here.
bool IsEnter(const AI_tdst_Message& m) { return m.i_Id == kEnterId || (m.i_Id == 2 && m.i_Type == 206); }
bool IsLeave(const AI_tdst_Message& m) { return m.i_Id == kLeaveId || (m.i_Id == 2 && m.i_Type == 207); }

// The start's checks that only report.
void ReportInconsistencies(OBJ_tdst_GameObject* zone, const u8* v) {
  const bool oneShot = Has(v, SECTOR_C_OneShot);
  const bool checkpoint = Get(v, SECTOR_C_Mode) == SECTOR_C_ModeCheckpoint;
  const bool custom = AI_EvalFunc_VCRObjectHasCustomBits_C(zone, kCustomBitOneShot) != 0;
  // The two kinds of one-shot follow opposite rules: a checkpoint must not have the recorder's
  // custom bit, any other one-shot zone must have it.
  if (oneShot && checkpoint && custom) AIC_ReportError("Sector: a one-shot checkpoint is kept by the recorder", zone);
  if (oneShot && !checkpoint && !custom) AIC_ReportError("Sector: a one-shot zone is not kept by the recorder", zone);
  const i32 key = Get(v, SECTOR_C_OwnerKey);
  if (key != -1) {
    // A key of -1 is reported only for one-shot or inactive zones, whose state would be lost
    // because Sector_Save skips zones without a key.
    if (!MOD_IsOwnKey(zone, key)) AIC_ReportError("Sector: the owner's key is not the object's key", zone);
  } else if (oneShot || !Has(v, SECTOR_C_Active)) {
    AIC_ReportError("Sector: a one-shot or inactive zone has no owner's key", zone);
  }
}

}  // namespace

const MOD_tdst_Model SECTOR_gst_Model = {"Sector", kLayout.data(), kNbLayout};

u8* Sector_Vars(AI_tdst_Instance* instance) { return MOD_VarsOf<u8>(SECTOR_gst_Model, instance); }

// ---------------------------------------------------------------------------
// Table routines

int Sector_HandleMessages() {
  OBJ_tdst_GameObject* zone = AI_gpst_CurrentGameObject;
  u8* v = Sector_Vars(AI_gpst_CurrentInstance);
  if (!v) return AIC_DrainMessages();
  const Refs& refs = Resolved();
  MOD_ForEachMessage(zone, [&](const AI_tdst_Message& m) {
    // Tested before the disabled flag, so a zone disabled for good still writes its state.
    if (m.i_Id == 7 && m.i_Type == 1) {
      Sector_Save(zone);
      Quiet(zone);
      return;
    }
    if (Get(v, SECTOR_C_Flags) & SECTOR_C_FlagDisabled) return;
    // The key is tested first, so that with an unresolved manager no sender is taken for it.
    const bool fromManager = refs.manager && m.pst_Sender.get() == MOD_Object(refs.manager);
    if (IsEnter(m)) {
      if (fromManager) {
        OBJ_tdst_GameObject* activator = m.pst_Object.get();
        // The zone can prefer its own collision query to the object named in the message. The
        // query may find nothing, which leaves the activator null.
        if (Get(v, SECTOR_C_QueryActivator) == 1) Sector_FindActivator(zone, &activator);
        // Stored because the action runs later on its own track, when this message is gone. The
        // leave branch does not write it, so the leave action sees the activator of the last
        // enter.
        MOD_SetObjectWord(v, SECTOR_C_Activator, plat::PtrToWord(activator));
        AI_EvalFunc_AITrackChange_C(kActionTrack, refs.onEnter);
      } else if (Get(v, SECTOR_C_Registered) == 0) {
        Put(v, SECTOR_C_Active, 1);
        SetRegistered(v, 1);
        Register(zone);
      }
    } else if (IsLeave(m)) {
      if (fromManager) {
        AI_EvalFunc_AITrackChange_C(kActionTrack, refs.onLeave);
      } else if (Get(v, SECTOR_C_Registered) == 1) {
        Put(v, SECTOR_C_Active, 0);
        SetRegistered(v, 0);
        Unregister(zone);
      }
    }
  });
  return MOD_C_Done;
}

// Runs on track 4 once, or again each turn while repeat time is left or the action asks for it.
// The registration is settled first, then the clock, then the action.
int Sector_OnEnter() {
  OBJ_tdst_GameObject* zone = AI_gpst_CurrentGameObject;
  u8* v = Sector_Vars(AI_gpst_CurrentInstance);
  if (!v) return MOD_C_Done;
  // Guards the bookkeeping only. A one-shot checkpoint that has just been disabled still reaches
  // its action on the following turns while it waits.
  if (!(Get(v, SECTOR_C_Flags) & SECTOR_C_FlagDisabled)) {
    if (Has(v, SECTOR_C_OneShot)) {
      if (Has(v, SECTOR_C_Registered)) {
        Unregister(zone);
        SetRegistered(v, 0);
      }
      // With repeat time left, disabling is put off until the clock runs out below.
      if (MOD_GetFloat(v, SECTOR_C_RepeatTime) == 0.0f) DisableForGood(v);
    }
    Put(v, SECTOR_C_Flags, Get(v, SECTOR_C_Flags) | SECTOR_C_FlagFired);
  }
  float left = MOD_GetFloat(v, SECTOR_C_RepeatTime);
  if (left > 0.0f) {
    // With a repeat time of 0.1 and frames of 0.2 seconds, each turn takes off 0.05, so the clock
    // reaches 0 on the second turn and the action runs twice.
    left -= std::min(AI_EvalFunc_TIMEGetDt_C(), kTurnCap);
    MOD_SetFloat(v, SECTOR_C_RepeatTime, left);
    if (left <= 0.0f) {
      if (Has(v, SECTOR_C_OneShot)) DisableForGood(v);
      MOD_SetFloat(v, SECTOR_C_RepeatTime, 0.0f);
      Quiet(zone);
      // Stopping the track does not leave this function, so the action below still runs on this
      // last turn.
      AI_EvalFunc_AITrackStop_C(kActionTrack);
    }
  }
  // Returns ahead of the stop below, so the track stays on this routine and the action is tried
  // again.
  if (EnterAction(zone, v)) return MOD_C_Done;
  if (MOD_GetFloat(v, SECTOR_C_RepeatTime) > 0.0f) return MOD_C_Done;
  Quiet(zone);
  AI_EvalFunc_AITrackStop_C(kActionTrack);
  return MOD_C_Done;
}

// Takes over the track from Sector_OnEnter, so leaving cuts a repeating enter short and what is
// left of the repeat time stays stored. The track stops even when leave actions are off.
int Sector_OnLeave() {
  OBJ_tdst_GameObject* zone = AI_gpst_CurrentGameObject;
  u8* v = Sector_Vars(AI_gpst_CurrentInstance);
  if (!v) return MOD_C_Done;
  if (Get(v, SECTOR_C_LeaveActions) == 1) LeaveAction(zone, v);
  Quiet(zone);
  AI_EvalFunc_AITrackStop_C(kActionTrack);
  return MOD_C_Done;
}

int Sector_Resync() {
  OBJ_tdst_GameObject* zone = AI_gpst_CurrentGameObject;
  u8* v = Sector_Vars(AI_gpst_CurrentInstance);
  if (!v) return MOD_C_Done;
  // A mismatch means the registration value changed without the manager being told. With
  // registered 1 and copy 0 the zone is added; with 0 and 1 it is removed.
  const i32 registered = Get(v, SECTOR_C_Registered);
  if (registered != Get(v, SECTOR_C_RegisteredCopy)) {
    if (registered)
      Register(zone);
    else
      Unregister(zone);
  }
  Put(v, SECTOR_C_RegisteredCopy, registered);
  return MOD_C_Done;
}

int Sector_Init() {
  OBJ_tdst_GameObject* zone = AI_gpst_CurrentGameObject;
  AI_EvalFunc_MSGActivate_C(zone);
  AI_EvalFunc_AISetPriority_C(zone, kPriority);
  // Cleared here so that Sector_Start can then bring back the saved bits.
  if (u8* v = Sector_Vars(AI_gpst_CurrentInstance)) Put(v, SECTOR_C_Flags, 0);
  AI_EvalFunc_COLZDESetTag_C(zone, kTaggedZone, kZoneTag);
  return MOD_C_Done;
}

int Sector_Start() {
  OBJ_tdst_GameObject* zone = AI_gpst_CurrentGameObject;
  u8* v = Sector_Vars(AI_gpst_CurrentInstance);
  if (!v) return MOD_C_Done;
  const Refs& refs = Resolved();
  // Must come before the tests below, since it can replace both the active value and the disabled
  // flag they read.
  Sector_Restore(zone);
  if (!(Get(v, SECTOR_C_Flags) & SECTOR_C_FlagDisabled)) {
    if (Has(v, SECTOR_C_Active)) {
      Register(zone);
      Put(v, SECTOR_C_Registered, 1);
    } else if (Has(v, SECTOR_C_Registered)) {
      Unregister(zone);
      Put(v, SECTOR_C_Registered, 0);
    }
  }
  // The manager is up to date at this point, so the copy is levelled to keep a resync from
  // repeating the call.
  Put(v, SECTOR_C_RegisteredCopy, Get(v, SECTOR_C_Registered));
  if (Get(v, SECTOR_C_Mode) == SECTOR_C_ModeCheckpoint) {
    if (Has(v, SECTOR_C_StartActive)) AIC_ReportError("Sector: a checkpoint does not start active", zone);
    // Cleared so that the test near the end of this routine does not start the enter action of a
    // checkpoint.
    Put(v, SECTOR_C_StartActive, 0);
    Sector_RestartAtCheckpoint(zone);
  }
  ReportInconsistencies(zone, v);
  AI_EvalFunc_AIReflexAdd_C(zone, zone, kRemovalEvent, refs.onRemoved);
  AI_EvalFunc_AITrackChange_C(0, refs.handleMessages);
  // Runs the enter action without any message from the manager, so it uses whatever activator the
  // variables already hold.
  if (Has(v, SECTOR_C_Active) && Has(v, SECTOR_C_StartActive)) AI_EvalFunc_AITrackChange_C(kActionTrack, refs.onEnter);
  Quiet(zone);
  return MOD_C_Done;
}

int Sector_OnRemoved() {
  OBJ_tdst_GameObject* zone = AI_gpst_CurrentGameObject;
  // Saved before the zone leaves the manager. The registered value is not cleared here, so the
  // next start can register the zone again.
  Sector_Save(zone);
  u8* v = Sector_Vars(AI_gpst_CurrentInstance);
  // Starts at 0, so if the read writes nothing the manager is not called.
  i32 present = 0;
  MOD_ReadOtherVar(Resolved().gameState, SECTORMANAGER_C_GsPresent, &present, 4);
  if (v && present && Has(v, SECTOR_C_Registered)) Unregister(zone);
  return MOD_C_Done;
}

int Sector_OnSave() {
  Sector_Save(AI_gpst_CurrentGameObject);
  return MOD_C_Done;
}

// ---------------------------------------------------------------------------
// Procedures

void Sector_GetId(OBJ_tdst_GameObject* zone, i32* out) {
  MOD_ProcFrame frame(zone);
  // Without variables the output is left untouched, so callers should give it a value beforehand.
  if (const u8* v = Sector_Vars(frame.Instance())) *out = Get(v, SECTOR_C_SectorId);
}

void Sector_GetIgnoreMask(OBJ_tdst_GameObject* zone, i32* out) {
  MOD_ProcFrame frame(zone);
  const u8* v = Sector_Vars(frame.Instance());
  if (!v) return;
  // Only masks 1 to 3 are passed on; a stored 4 or -1 comes out as 0.
  const i32 mask = Get(v, SECTOR_C_IgnoreMask);
  *out = mask >= 1 && mask <= 3 ? mask : 0;
}

void Sector_IsActive(OBJ_tdst_GameObject* zone, i32* out) {
  MOD_ProcFrame frame(zone);
  if (const u8* v = Sector_Vars(frame.Instance())) *out = Get(v, SECTOR_C_Active);
}

void Sector_Save(OBJ_tdst_GameObject* zone) {
  MOD_ProcFrame frame(zone);
  const u8* v = Sector_Vars(frame.Instance());
  if (!v) return;
  const i32 key = Get(v, SECTOR_C_OwnerKey);
  if (key == -1) return;
  // Finding or attaching also selects the factory entry that the integer is written to at the end,
  // so no other factory call may come in between.
  if (!AI_EvalFunc_FACTFind_C(static_cast<u32>(key))) AI_EvalFunc_FACTAttach_C(static_cast<u32>(key));
  const i32 flags = Get(v, SECTOR_C_Flags);
  // These bits are copied from the flags without shifting, and Sector_Restore puts them back the
  // same way, so the saved and live constants must stay on the same bits.
  i32 word = flags & (SECTOR_C_SavedFired | SECTOR_C_SavedDisabled);
  if (Has(v, SECTOR_C_Active)) word |= SECTOR_C_SavedActive;
  if (Has(v, SECTOR_C_Registered)) word |= SECTOR_C_SavedRegistered;
  AI_EvalFunc_FACTSetInteger_C(word);
}

void Sector_Restore(OBJ_tdst_GameObject* zone) {
  MOD_ProcFrame frame(zone);
  u8* v = Sector_Vars(frame.Instance());
  if (!v) return;
  const i32 key = Get(v, SECTOR_C_OwnerKey);
  if (key == -1) {
    AIC_ReportError("Sector: The Owner's Key is not set. The sector status will act as if it was the first time",
                    zone);
    return;
  }
  // The find has to come first because the second test looks at the entry it selected. With no
  // entry or no integer the level's own values stand.
  if (!AI_EvalFunc_FACTFind_C(static_cast<u32>(key)) || !AI_EvalFunc_FACTHas_C(kSavedMask)) return;
  const i32 word = AI_EvalFunc_FACTGetInteger_C();
  Put(v, SECTOR_C_Active, (word & SECTOR_C_SavedActive) ? 1 : 0);
  if (word & SECTOR_C_SavedRegistered) {
    Put(v, SECTOR_C_Registered, 1);
    // Restoring a registered zone tells the manager at once, instead of leaving it to a resync.
    Register(zone);
  } else {
    Put(v, SECTOR_C_Registered, 0);
  }
  Put(v, SECTOR_C_RegisteredCopy, Get(v, SECTOR_C_Registered));
  constexpr i32 kKept = SECTOR_C_FlagDisabled | SECTOR_C_FlagFired;
  // Replaces just the disabled and fired bits; the others keep their current values.
  Put(v, SECTOR_C_Flags, (Get(v, SECTOR_C_Flags) & ~kKept) | (word & kKept));
}

void Sector_FindActivator(OBJ_tdst_GameObject* zone, OBJ_tdst_GameObject** out) {
  MOD_ProcFrame frame(zone);
  // An AI array of five objects: its count word, then the objects.
  u32 found[1 + kQueryRoom] = {kQueryRoom};
  i32 n = AI_EvalFunc_COLQueryObjects_C(zone, reinterpret_cast<u8*>(found), 2, 2, -1, 0, 0);
  // The count can exceed the room given: with seven objects, five are looked at and the overflow
  // is reported.
  if (n > kQueryRoom) {
    AIC_ReportError("Array out of bound", zone);
    n = kQueryRoom;
  }
  *out = nullptr;
  for (i32 i = 0; i < n; ++i) {
    OBJ_tdst_GameObject* o = plat::WordToPtr<OBJ_tdst_GameObject>(found[1 + i]);
    if (!o) continue;
    const i32 tag = AI_EvalFunc_COLZDEGetTag_C(o, kTaggedZone);
    // The first object that is not tagged as a zone wins, so the query's order decides when
    // several stand inside.
    if (tag == kOtherTag || tag == kZoneTag) continue;
    *out = o;
    return;
  }
}

// Fires the zone from outside without the manager, whether or not it is registered, and with the
// last stored activator. The frame matters because the track change names no object and acts on
// the current one.
void Sector_Trigger(OBJ_tdst_GameObject* zone) {
  MOD_LogCall("Sector_Trigger %u", plat::PtrToWord(zone));
  MOD_ProcFrame frame(zone);
  u8* v = Sector_Vars(frame.Instance());
  if (!v) return;
  // Clearing the disabled flag lets a one-shot zone that has been used fire again.
  Put(v, SECTOR_C_Flags, Get(v, SECTOR_C_Flags) & ~(SECTOR_C_FlagDisabled | SECTOR_C_FlagFired));
  AI_EvalFunc_AITrackChange_C(kActionTrack, Resolved().onEnter);
  // Swaps the arguments Quiet passes, undoing the flag so that the action just put on the track
  // can run.
  AI_EvalFunc_OBJSetTypeFlags_C(zone, 0, kTypeFlagQuiet);
}
