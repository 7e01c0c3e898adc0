/*
 * Breaks an obstacle in three steps as its points fall from 90 to 0, each step firing timed
 * effects from its own set of emitters. Init sets defaults, lets a saved record override them and
 * starts Listen, which turns messages into lower points and starts Stages on track 2. Stages is a
 * state machine that compares the points with 60, 30 and 0, waits for a step's effects and ends in
 * Destroy. The whole or broken look of the parts is a separate switch, set by its own message and
 * saved along with the points.
 */
#include "models/mechanisms/io_staged_breakable/io_staged_breakable.h"

#include <cmath>

#include "ai/library/ai_col.h"
#include "ai/library/ai_control.h"
#include "ai/library/ai_fact.h"
#include "ai/library/ai_gro.h"
#include "ai/library/ai_model.h"
#include "ai/library/ai_msg.h"
#include "ai/library/ai_obj.h"
#include "ai/library/ai_snd.h"
#include "ai/library/ai_time.h"
#include "ai/library/ai_vcr.h"
#include "base/math/math.h"
#include "engine/obj/obj.h"
#include "models/runtime/call_log.h"
#include "models/camera/camera/camera.h"
#include "models/mechanisms/io_listener_hub/io_listener_hub.h"
#include "models/hero/tarvek/tarvek.h"
#include "models/level/timed_queue/timed_queue.h"

namespace {

constexpr u32 kQueueKey = 0x320031FAu, kHeroKey = 0xCC000431u, kCameraKey = 0xCC000403u;
constexpr u32 kListen = 0x32002A3Au, kStages = 0x32002A3Du;
constexpr i32 kFactInteger = 0x20, kFactPosition = 0x08;
constexpr u32 kTypeFlag = 0x4000, kRecorded = 0x1000;
constexpr i32 kHitId = 1, kBreakId = 110, kBrokenLookId = 104, kSaveId = 7;
constexpr i32 kStagesTrack = 2;
constexpr float kHitPoints = 30.0f;

// The size {3, 10, 0} stands for three stages of ten emitters; elements are reached through
// IOSTAGED_At with the emitter first and the stage second.
const MOD_tdst_VarLayout kLayout[] = {
    {IOSTAGED_C_EmitTimes, MOD_VarKind::Array2, MOD_VarKind::Float, {3, 10, 0}, "af_EmitTimes"},
    {IOSTAGED_C_BrokenLook, MOD_VarKind::Int, MOD_VarKind::Int, {}, "mi_BrokenLook"},
    {IOSTAGED_C_Points, MOD_VarKind::Float, MOD_VarKind::Float, {}, "mf_Points"},
    {IOSTAGED_C_Stage, MOD_VarKind::Int, MOD_VarKind::Int, {}, "mi_Stage"},
    {IOSTAGED_C_Emitted, MOD_VarKind::Array2, MOD_VarKind::Int, {3, 10, 0}, "ai_Emitted"},
    {IOSTAGED_C_EmitDelays, MOD_VarKind::Array2, MOD_VarKind::Float, {3, 10, 0}, "af_EmitDelays"},
    {IOSTAGED_C_StageSound, MOD_VarKind::Sound, MOD_VarKind::Sound, {}, "mk_StageSound"},
    {IOSTAGED_C_FinalMusic, MOD_VarKind::Sound, MOD_VarKind::Sound, {}, "mk_FinalMusic"},
    {IOSTAGED_C_ListenerValue, MOD_VarKind::Int, MOD_VarKind::Int, {}, "mi_ListenerValue"},
    {IOSTAGED_C_BrokenParts, MOD_VarKind::Array1, MOD_VarKind::Object, {3, 0, 0}, "ao_BrokenParts"},
    {IOSTAGED_C_HeroProgressIndex, MOD_VarKind::Int, MOD_VarKind::Int, {}, "mi_HeroProgressIndex"},
    {IOSTAGED_C_EffectOwners, MOD_VarKind::Array2, MOD_VarKind::Object, {3, 10, 0}, "ao_EffectOwners"},
    {IOSTAGED_C_Emitters, MOD_VarKind::Array2, MOD_VarKind::Object, {3, 10, 0}, "ao_Emitters"},
    {IOSTAGED_C_WholeParts, MOD_VarKind::Array1, MOD_VarKind::Object, {3, 0, 0}, "ao_WholeParts"},
    {IOSTAGED_C_Owner, MOD_VarKind::Int, MOD_VarKind::Int, {}, "mk_owner"},
    {IOSTAGED_C_FinalSound, MOD_VarKind::Sound, MOD_VarKind::Sound, {}, "mk_FinalSound"},
    {IOSTAGED_C_HitThreshold, MOD_VarKind::Int, MOD_VarKind::Int, {}, "mi_HitThreshold"},
};

struct Refs {
  u32 queue = 0, hero = 0, camera = 0, hub = 0;
  AI_tdst_Function* listen = nullptr;
  AI_tdst_Function* stages = nullptr;
};
const Refs& Resolved() {
  static MOD_tdst_ProcStamp s_stamp;
  static Refs s_refs;
  if (s_stamp.MustResolve()) {
    s_refs.queue = MOD_ResolveObject(kQueueKey);
    s_refs.hero = MOD_ResolveObject(kHeroKey);
    s_refs.camera = MOD_ResolveObject(kCameraKey);
    s_refs.hub = MOD_ResolveObject(IOHUB_C_ObjectKey);
    s_refs.listen = MOD_ResolveFunction(kListen);
    s_refs.stages = MOD_ResolveFunction(kStages);
  }
  return s_refs;
}

OBJ_tdst_GameObject* Emitter(const u8* v, i32 i, i32 stage) {
  return MOD_Object(MOD_GetObjectWord(v, IOSTAGED_At(IOSTAGED_C_Emitters, i, stage)));
}
// Steps over the table's header word: part 2 lies at table + 4 + 8 = table + 12. The result can be
// null, and callers test for that.
OBJ_tdst_GameObject* Part(const u8* v, u32 table, i32 k) {
  return MOD_Object(MOD_GetObjectWord(v, table + 4 + 4 * static_cast<u32>(k)));
}

// The flag call takes the bits to set and then the bits to clear, so on sets the low eight bits
// and off clears them.
void SetCollision(OBJ_tdst_GameObject* o, bool on) {
  if (on) AI_EvalFunc_COLSetCobFlags_C(o, 255, 0);
  else AI_EvalFunc_COLSetCobFlags_C(o, 0, 255);
}

// Stage 0 or 1 starts: elements timed from now, the stage sound, a short
// queue entry.
void StartMiddleStage(OBJ_tdst_GameObject* object, const u8* v, i32 stage) {
  IO_StagedBreakable_StartStage(object, stage);
  const i32 sound = MOD_GetInt(v, IOSTAGED_C_StageSound);
  if (sound != 0) AI_EvalFunc_SNDPlay_C(object, 2, static_cast<u32>(sound));
  TimedQueue_AddEntry(MOD_Object(Resolved().queue), 1, 0.1f, 180.0f, 180.0f);
}

// Differs from a middle stage by its own sound, the music, the hero's flag bit and a queue entry
// of 0.3 in place of 0.1. A sound or music of 0 and an index of -1 mean none. The hero's bit is
// set as the stage starts, not when its effects have ended.
void StartLastStage(OBJ_tdst_GameObject* object, const u8* v) {
  IO_StagedBreakable_StartStage(object, 2);
  const i32 sound = MOD_GetInt(v, IOSTAGED_C_FinalSound);
  if (sound != 0) AI_EvalFunc_SNDPlay_C(object, 2, static_cast<u32>(sound));
  const i32 music = MOD_GetInt(v, IOSTAGED_C_FinalMusic);
  if (music != 0) AI_EvalFunc_SNDMusicSetTrack_C(6, static_cast<u32>(music));
  const i32 index = MOD_GetInt(v, IOSTAGED_C_HeroProgressIndex);
  if (index != -1) Tarvek_SetGameFlagBit(MOD_Object(Resolved().hero), index);
  TimedQueue_AddEntry(MOD_Object(Resolved().queue), 1, 0.3f, 180.0f, 180.0f);
}

// Runs once per destruction: it stops the track that called it, and in the destroyed state Listen
// does not start that track again. The collision is off before the listeners hear of it; a
// listener value of -1 means that nobody is told.
void Destroy(OBJ_tdst_GameObject* object, const u8* v) {
  IO_StagedBreakable_DisableCollision(object);
  AI_EvalFunc_OBJSetTypeFlags_C(object, kTypeFlag, 0);
  AI_EvalFunc_AITrackStop_C(kStagesTrack);
  const i32 value = MOD_GetInt(v, IOSTAGED_C_ListenerValue);
  if (value == -1) return;
  AI_tdst_Message m = MOD_NewMessage();
  m.i_Id = 2;
  m.i_Type = 352;
  m.i_Value = value;
  m.pst_Sender = object;
  IO_ListenerHub_SendToListeners(MOD_Object(Resolved().hub), &m);
}

// Leaves a running track alone: a hit during a stage only lowers the points, and the walk picks
// them up at its next test.
void StartStages() {
  if (!AI_EvalFunc_AITrackIs_C(kStagesTrack, Resolved().stages))
    AI_EvalFunc_AITrackChange_C(kStagesTrack, Resolved().stages);
}

}  // namespace

const MOD_tdst_Model IOSTAGED_gst_Model = {"IO_StagedBreakable", kLayout,
                                           static_cast<i32>(sizeof(kLayout) / sizeof(kLayout[0]))};

u8* IO_StagedBreakable_Vars(AI_tdst_Instance* instance) { return MOD_VarsOf<u8>(IOSTAGED_gst_Model, instance); }

// ---------------------------------------------------------------------------
// Table routines

int IO_StagedBreakable_fn_Init() {
  OBJ_tdst_GameObject* object = AI_gpst_CurrentGameObject;
  AI_EvalFunc_MSGActivate_C(object);
  u8* v = IO_StagedBreakable_Vars(AI_gpst_CurrentInstance);
  if (!v) return MOD_C_Done;
  if (MOD_GetInt(v, IOSTAGED_C_Owner) == -1)
    AIC_ReportError("IO_StagedBreakable : the owner's key is not set", object);
  AI_EvalFunc_OBJSetCustomFlags_C(object, kRecorded, 0);
  if (!AI_EvalFunc_COLZDEExists_C(object, 2)) AIC_ReportError("IO_StagedBreakable : no zone 2", object);
  MOD_SetFloat(v, IOSTAGED_C_Points, IOSTAGED_C_FullPoints);
  MOD_SetInt(v, IOSTAGED_C_Stage, 0);
  for (i32 s = 0; s < IOSTAGED_C_NbStages; ++s) IO_StagedBreakable_ResetStage(object, s);
  AI_EvalFunc_COLZDESetTag_C(object, 2, 2);
  AI_EvalFunc_OBJHide_C(object, 0);
  AI_EvalFunc_OBJSetUserFlags_C(object, 2, 0);
  AI_EvalFunc_OBJSetTypeFlags_C(object, kTypeFlag, 0);
  IO_StagedBreakable_EnableCollision(object);
  // Must follow the defaults and EnableCollision: the load overwrites only what the record holds,
  // and a record with 0 points switches the collision off and hides the object again.
  IO_StagedBreakable_LoadState(object);
  // With 0 points loaded nothing is left to break, so Listen is not started and no message can set
  // the stages going.
  if (MOD_GetFloat(v, IOSTAGED_C_Points) > 0.0f) AI_EvalFunc_AITrackChange_C(0, Resolved().listen);
  return MOD_C_Done;
}

int IO_StagedBreakable_fn_Listen() {
  OBJ_tdst_GameObject* object = AI_gpst_CurrentGameObject;
  u8* v = IO_StagedBreakable_Vars(AI_gpst_CurrentInstance);
  if (!v) return AIC_DrainMessages();
  MOD_ForEachMessage(object, [&](const AI_tdst_Message& m) {
    // Read again for each message, because an earlier one in the same batch may have lowered the
    // points: two hits of kind 1 take 90 to 60 and then to 30.
    const bool destroyed = MOD_GetInt(v, IOSTAGED_C_Stage) == IOSTAGED_C_Destroyed;
    const float points = MOD_GetFloat(v, IOSTAGED_C_Points);
    switch (m.i_Id) {
      case kHitId: {
        if (destroyed || !(points > 0.0f)) break;
        // The kind decides the damage: 0 does nothing, 1 takes 30 points but stops at exactly 0,
        // which the equality tests in Stages rely on, and any other kind takes all that is left.
        const u32 kind = AI_BitsExtract(static_cast<u32>(m.i_Value), 4, 4);
        if (kind == 0) break;
        float left = 0.0f;
        if (kind == 1) {
          left = points - kHitPoints;
          if (left < 0.0f) left = 0.0f;
        }
        MOD_SetFloat(v, IOSTAGED_C_Points, left);
        StartStages();
        break;
      }
      case kBreakId:
        if (destroyed) break;
        if (points > 0.0f) {
          // With no points left, Stages goes from state 0 or 4 straight to the last stage and
          // skips the middle stages not yet begun. A stage already emitting still finishes first.
          MOD_SetFloat(v, IOSTAGED_C_Points, 0.0f);
          StartStages();
        } else {
          AI_EvalFunc_OBJSetTypeFlags_C(object, kTypeFlag, 0);
        }
        break;
      case kBrokenLookId: IO_StagedBreakable_SetBroken(object); break;
      case kSaveId:
        if (m.i_Type == 1) IO_StagedBreakable_SaveState(object);
        if (!AI_EvalFunc_AITrackIs_C(kStagesTrack, Resolved().stages))
          AI_EvalFunc_OBJSetTypeFlags_C(object, kTypeFlag, 0);
        break;
      default: break;
    }
  });
  return MOD_C_Done;
}

// A middle stage has a threshold state, a start state and an emitting state. After a first hit the
// points are 60: state 0 passes (60 is not above 60), 1 starts stage 0, 2 waits for its effects
// and 4 holds, because 60 is above 30. The next hit gives 30 and leads through 4, 5 and 6 until 8
// holds; a third gives 0 and leads through 9 and 10 to the end.
int IO_StagedBreakable_fn_Stages() {
  OBJ_tdst_GameObject* object = AI_gpst_CurrentGameObject;
  u8* v = IO_StagedBreakable_Vars(AI_gpst_CurrentInstance);
  if (!v) return MOD_C_Done;
  // The states follow each other in one run until one waits; every state
  // moves on or waits, so the walk ends within the twelve.
  for (i32 guard = 0; guard < 16; ++guard) {
    const float points = MOD_GetFloat(v, IOSTAGED_C_Points);
    const i32 state = MOD_GetInt(v, IOSTAGED_C_Stage);
    i32 next = state;
    i32 done = 1;
    switch (state) {
      case 0:
        // The state is not saved, so after a load with points left it is 0 whatever their number.
        // A record with 60 points and one more hit (30) therefore plays both middle stages in
        // turn.
        if (points > 60.0f) return MOD_C_Done;
        next = points == 0.0f ? 9 : 1;
        break;
      case 1: StartMiddleStage(object, v, 0); next = 2; break;
      case 2:
        IO_StagedBreakable_EmitStage(object, &done, 0);
        if (!done) return MOD_C_Done;
        next = 4;
        break;
      case 4:
        if (points > 30.0f) return MOD_C_Done;
        next = points == 0.0f ? 9 : 5;
        break;
      case 5: StartMiddleStage(object, v, 1); next = 6; break;
      case 6:
        IO_StagedBreakable_EmitStage(object, &done, 1);
        if (!done) return MOD_C_Done;
        next = 8;
        break;
      case 8:
        if (points > 0.0f) return MOD_C_Done;
        next = 9;
        break;
      case 9: StartLastStage(object, v); next = 10; break;
      case 10:
        IO_StagedBreakable_EmitStage(object, &done, 2);
        if (!done) return MOD_C_Done;
        MOD_LogCall("CAM_Main_StartShake %u", Resolved().camera);
        CAM_Main_StartShake(MOD_Object(Resolved().camera), 0.5f, 0.2f, 0.4f, 0, 0.0f, 0.0f);
        next = IOSTAGED_C_Destroyed;
        break;
      case IOSTAGED_C_Destroyed:
        Destroy(object, v);
        return MOD_C_Done;
      default:
        // The passing states (3, 7, 11) and anything else a save left.
        next = state == 3 ? 4 : state == 7 ? 8 : state == 11 ? IOSTAGED_C_Destroyed : 0;
        break;
    }
    // Stored on each turn, so a wait resumes in the waiting state. Resuming in a start state would
    // play its sound and stamp its times again.
    MOD_SetInt(v, IOSTAGED_C_Stage, next);
  }
  return MOD_C_Done;
}

int IO_StagedBreakable_fn_Save() {
  IO_StagedBreakable_SaveState(AI_gpst_CurrentGameObject);
  return MOD_C_Done;
}

// Puts the collision and the whole parts back but changes neither points nor stage, so a damaged
// obstacle keeps its damage. A destroyed one is left as it is.
int IO_StagedBreakable_fn_Restore() {
  OBJ_tdst_GameObject* object = AI_gpst_CurrentGameObject;
  const u8* v = IO_StagedBreakable_Vars(AI_gpst_CurrentInstance);
  if (!v || MOD_GetInt(v, IOSTAGED_C_Stage) == IOSTAGED_C_Destroyed) return MOD_C_Done;
  IO_StagedBreakable_EnableCollision(object);
  IO_StagedBreakable_ShowWhole(object);
  return MOD_C_Done;
}

// ---------------------------------------------------------------------------
// Procedures

void IO_StagedBreakable_SetBroken(OBJ_tdst_GameObject* breakable) {
  MOD_LogCall("IO_StagedBreakable_SetBroken %u", plat::PtrToWord(breakable));
  MOD_ProcFrame frame(breakable);
  u8* v = IO_StagedBreakable_Vars(frame.Instance());
  if (!v) return;
  for (i32 k = 0; k < IOSTAGED_C_NbParts; ++k) {
    OBJ_tdst_GameObject* o = Part(v, IOSTAGED_C_BrokenParts, k);
    if (!o || o == breakable) continue;
    AI_EvalFunc_OBJHide_C(o, 0);
    if (o->ul_IdentityFlags & OBJ_C_IdentityFlag_Cobs) SetCollision(o, true);
  }
  for (i32 k = 0; k < IOSTAGED_C_NbParts; ++k) {
    OBJ_tdst_GameObject* o = Part(v, IOSTAGED_C_WholeParts, k);
    if (!o || o == breakable) continue;
    AI_EvalFunc_OBJHide_C(o, 1);
    SetCollision(o, false);
  }
  // Remembered so that a save writes it and a later load comes back to this look; the points are
  // not touched.
  MOD_SetInt(v, IOSTAGED_C_BrokenLook, 1);
  AI_EvalFunc_VCRRemoveObject_C(breakable);
  AI_EvalFunc_OBJSetCustomFlags_C(breakable, 0, kRecorded);
}

// Swaps the parts only. BrokenLook stays as it was, so a caller that wants the whole look saved
// must clear it, as LoadState does.
void IO_StagedBreakable_ShowWhole(OBJ_tdst_GameObject* breakable) {
  MOD_ProcFrame frame(breakable);
  const u8* v = IO_StagedBreakable_Vars(frame.Instance());
  if (!v) return;
  for (i32 k = 0; k < IOSTAGED_C_NbParts; ++k) {
    OBJ_tdst_GameObject* o = Part(v, IOSTAGED_C_BrokenParts, k);
    if (!o) continue;
    AI_EvalFunc_OBJHide_C(o, 1);
    SetCollision(o, false);
  }
  for (i32 k = 0; k < IOSTAGED_C_NbParts; ++k) {
    OBJ_tdst_GameObject* o = Part(v, IOSTAGED_C_WholeParts, k);
    if (!o || o == breakable) continue;
    AI_EvalFunc_OBJHide_C(o, 0);
    SetCollision(o, true);
  }
}

void IO_StagedBreakable_SaveState(OBJ_tdst_GameObject* breakable) {
  MOD_ProcFrame frame(breakable);
  const u8* v = IO_StagedBreakable_Vars(frame.Instance());
  if (!v) return;
  const i32 owner = MOD_GetInt(v, IOSTAGED_C_Owner);
  if (owner == -1) return;
  // The calls below name no key and work on the record found or attached here, so this has to come
  // first.
  if (!AI_EvalFunc_FACTFind_C(static_cast<u32>(owner))) AI_EvalFunc_FACTAttach_C(static_cast<u32>(owner));
  // The points travel in the x of the record's position, where LoadState reads them back.
  const MATH_tdst_Vector saved{MOD_GetFloat(v, IOSTAGED_C_Points), 0.0f, 0.0f};
  AI_EvalFunc_FACTSetPosition_C(&saved);
  AI_EvalFunc_FACTSetInteger_C(MOD_GetInt(v, IOSTAGED_C_BrokenLook));
}

void IO_StagedBreakable_LoadState(OBJ_tdst_GameObject* breakable) {
  MOD_ProcFrame frame(breakable);
  u8* v = IO_StagedBreakable_Vars(frame.Instance());
  if (!v) return;
  const i32 owner = MOD_GetInt(v, IOSTAGED_C_Owner);
  if (owner == -1 || !AI_EvalFunc_FACTFind_C(static_cast<u32>(owner))) {
    IO_StagedBreakable_ShowWhole(breakable);
    return;
  }
  if (AI_EvalFunc_FACTHas_C(kFactPosition)) {
    MATH_tdst_Vector saved{0.0f, 0.0f, 0.0f};
    AI_EvalFunc_FACTGetPosition_C(&saved);
    // Saved points outside 0-90 are brought inside; a value that is not a
    // number leaves the obstacle whole.
    float points = saved.x;
    // Catches infinities as well, before the clamps. After it, 120 becomes 90, while -5 becomes 0
    // and so loads as destroyed.
    if (!std::isfinite(points)) points = IOSTAGED_C_FullPoints;
    if (points < 0.0f) points = 0.0f;
    if (points > IOSTAGED_C_FullPoints) points = IOSTAGED_C_FullPoints;
    MOD_SetFloat(v, IOSTAGED_C_Points, points);
    // Sets the end state directly, without the last stage's sounds and effects or the message to
    // the listeners.
    if (points == 0.0f) {
      IO_StagedBreakable_DisableCollision(breakable);
      AI_EvalFunc_VCRRemoveObject_C(breakable);
      AI_EvalFunc_OBJSetCustomFlags_C(breakable, 0, kRecorded);
      MOD_SetInt(v, IOSTAGED_C_Stage, IOSTAGED_C_Destroyed);
    }
  }
  if (!AI_EvalFunc_FACTHas_C(kFactInteger)) {
    IO_StagedBreakable_ShowWhole(breakable);
  } else if (AI_EvalFunc_FACTGetInteger_C() == 1) {
    IO_StagedBreakable_SetBroken(breakable);
  } else {
    MOD_SetInt(v, IOSTAGED_C_BrokenLook, 0);
    IO_StagedBreakable_ShowWhole(breakable);
  }
}

// Fires each emitter whose delay has run out and reports through done whether one is still
// waiting. done starts at 1, so an instance without variables, a stage out of range or a stage
// without emitters counts as finished and cannot hold up the stage walk.
void IO_StagedBreakable_EmitStage(OBJ_tdst_GameObject* breakable, i32* done, i32 stage) {
  *done = 1;
  MOD_ProcFrame frame(breakable);
  u8* v = IO_StagedBreakable_Vars(frame.Instance());
  if (!v || stage < 0 || stage >= IOSTAGED_C_NbStages) return;
  static const MATH_tdst_Vector kZero{0.0f, 0.0f, 0.0f}, kX{1.0f, 0.0f, 0.0f}, kY{0.0f, 1.0f, 0.0f},
      kZ{0.0f, 0.0f, 1.0f};
  for (i32 i = 0; i < IOSTAGED_C_NbEmitters; ++i) {
    OBJ_tdst_GameObject* emitter = Emitter(v, i, stage);
    if (!emitter || MOD_GetInt(v, IOSTAGED_At(IOSTAGED_C_Emitted, i, stage)) != 0) continue;
    // With a stage started at time 100 and a delay of 2, the element is due at about 102. Until
    // then done is 0, and the remaining emitters are still looked at.
    if (!AI_EvalFunc_TIMEElapsed_C(MOD_GetFloat(v, IOSTAGED_At(IOSTAGED_C_EmitTimes, i, stage)),
                                   MOD_GetFloat(v, IOSTAGED_At(IOSTAGED_C_EmitDelays, i, stage)))) {
      *done = 0;
      continue;
    }
    MATH_tdst_Vector at{0.0f, 0.0f, 0.0f};
    AI_EvalFunc_OBJGetPosition_C(emitter, &at);
    if (at.x == 0.0f && at.y == 0.0f && at.z == 0.0f) AIC_ReportError("AI Error: Invalid Vector", breakable);
    // An emitter without an effect owner has nothing to receive its element.
    if (OBJ_tdst_GameObject* owner =
            MOD_Object(MOD_GetObjectWord(v, IOSTAGED_At(IOSTAGED_C_EffectOwners, i, stage))))
      AI_EvalFunc_GROAddElement_C(owner, &kZero, &kX, &kY, &kZ, emitter);
    // Without this mark the element would be added again on each run while the stage waits for a
    // later emitter.
    MOD_SetInt(v, IOSTAGED_At(IOSTAGED_C_Emitted, i, stage), 1);
  }
}

// Clears the emitted marks, which StartStage leaves alone. Init calls this for each stage, so an
// emitter fires once between two resets.
void IO_StagedBreakable_ResetStage(OBJ_tdst_GameObject* breakable, i32 stage) {
  MOD_ProcFrame frame(breakable);
  u8* v = IO_StagedBreakable_Vars(frame.Instance());
  if (!v || stage < 0 || stage >= IOSTAGED_C_NbStages) return;
  for (i32 i = 0; i < IOSTAGED_C_NbEmitters; ++i) {
    if (!Emitter(v, i, stage)) continue;
    if (MOD_GetFloat(v, IOSTAGED_At(IOSTAGED_C_EmitDelays, i, stage)) > 0.0f)
      MOD_SetFloat(v, IOSTAGED_At(IOSTAGED_C_EmitTimes, i, stage), 0.0f);
    MOD_SetInt(v, IOSTAGED_At(IOSTAGED_C_Emitted, i, stage), 0);
  }
}

// Gives all present emitters of the stage the same start time, so their delays count from one
// moment and not from each other.
void IO_StagedBreakable_StartStage(OBJ_tdst_GameObject* breakable, i32 stage) {
  MOD_LogCall("IO_StagedBreakable_StartStage %u %d", plat::PtrToWord(breakable), stage);
  MOD_ProcFrame frame(breakable);
  u8* v = IO_StagedBreakable_Vars(frame.Instance());
  if (!v || stage < 0 || stage >= IOSTAGED_C_NbStages) return;
  const float now = AI_EvalFunc_TIMEGet_C();
  for (i32 i = 0; i < IOSTAGED_C_NbEmitters; ++i)
    if (Emitter(v, i, stage)) MOD_SetFloat(v, IOSTAGED_At(IOSTAGED_C_EmitTimes, i, stage), now);
}

// Also shows the object, which would bring a destroyed one back into sight; Restore checks the
// stage before calling it.
void IO_StagedBreakable_EnableCollision(OBJ_tdst_GameObject* breakable) {
  AI_EvalFunc_COLSetCobFlags_C(breakable, 255, 0);
  AI_EvalFunc_COLSetZDEActivation_C(breakable, -1, 0);
  AI_EvalFunc_OBJHide_C(breakable, 0);
}

void IO_StagedBreakable_DisableCollision(OBJ_tdst_GameObject* breakable) {
  AI_EvalFunc_COLSetCobFlags_C(breakable, 0, 255);
  AI_EvalFunc_COLSetZDEActivation_C(breakable, 0, -1);
  AI_EvalFunc_OBJHide_C(breakable, 1);
}

// The answer is 0 for an object without variables. out is written in either case and must not be
// null.
void IO_StagedBreakable_GetHitThreshold(OBJ_tdst_GameObject* breakable, i32* out) {
  MOD_ProcFrame frame(breakable);
  const u8* v = IO_StagedBreakable_Vars(frame.Instance());
  *out = v ? MOD_GetInt(v, IOSTAGED_C_HitThreshold) : 0;
}
