// The sand vision model.
#include "models/managers/sand_vision/sand_vision.h"

#include <algorithm>

#include "ai/interp/ai.h"
#include "ai/library/ai_col.h"
#include "ai/library/ai_control.h"
#include "ai/library/ai_fact.h"
#include "ai/library/ai_gfx.h"
#include "ai/library/ai_mdf.h"
#include "ai/library/ai_msg.h"
#include "ai/library/ai_obj.h"
#include "ai/library/ai_snd.h"
#include "ai/library/ai_time.h"
#include "ai/library/ai_vcr.h"
#include "ai/library/ai_video.h"
#include "engine/obj/obj.h"
#include "models/runtime/call_log.h"
#include "models/managers/global/global.h"
#include "models/mechanisms/io_listener_hub/io_listener_hub.h"
#include "models/managers/menus/menus.h"
#include "models/level/scripted_path/scripted_path.h"
#include "models/managers/sector/sector.h"
#include "models/hero/tarvek/tarvek.h"
#include "models/hero/tarvek/tarvek_vars.h"
#include "models/mechanisms/vcr_control/vcr_control.h"
#include "sound/sndi/sndi.h"

using namespace sandvision;

namespace {

using K = MOD_VarKind;

// Object arrays are listed one slot per row under a repeated name, while the float arrays are
// single rows with their element count. The positions must match those used through View.
const MOD_tdst_VarLayout kVars[] = {
    {kSpawners, K::Object, K::Object, {}, "o_Spawners"},
    {kSpawners + 4, K::Object, K::Object, {}, "o_Spawners"},
    {kSpawners + 8, K::Object, K::Object, {}, "o_Spawners"},
    {kProgress, K::Float, K::Float, {}, "f_Progress"},
    {kSpawnerProgress, K::Array1, K::Float, {kNbSpawners, 0, 0}, "f_SpawnerProgress"},
    {kSpawnerCount, K::Int, K::Int, {}, "i_SpawnerCount"},
    {kStageF2, K::Object, K::Object, {}, "o_StageF2"},
    {kSaveGroup, K::Int, K::Int, {}, "i_SaveGroup"},
    {kUseSpawners, K::Int, K::Int, {}, "b_UseSpawners"},
    {kEffectStart, K::Float, K::Float, {}, "f_EffectStart"},
    {kStageF3, K::Object, K::Object, {}, "o_StageF3"},
    {kSequenceTime, K::Float, K::Float, {}, "f_SequenceTime"},
    {kDoneValue, K::Int, K::Int, {}, "i_DoneValue"},
    {kPathsA, K::Object, K::Object, {}, "o_PathsA"},
    {kPathsA + 4, K::Object, K::Object, {}, "o_PathsA"},
    {kPathsA + 8, K::Object, K::Object, {}, "o_PathsA"},
    {kPathsA + 12, K::Object, K::Object, {}, "o_PathsA"},
    {kPathsB, K::Object, K::Object, {}, "o_PathsB"},
    {kPathsB + 4, K::Object, K::Object, {}, "o_PathsB"},
    {kPathsB + 8, K::Object, K::Object, {}, "o_PathsB"},
    {kPathsB + 12, K::Object, K::Object, {}, "o_PathsB"},
    {kStartValue, K::Int, K::Int, {}, "i_StartValue"},
    {kStarted, K::Int, K::Int, {}, "b_Started"},
    {kBuildStep, K::Int, K::Int, {}, "i_BuildStep"},
    {kPathDelays, K::Array1, K::Float, {kNbPaths, 0, 0}, "f_PathDelays"},
    {kStartAtOnce, K::Int, K::Int, {}, "b_StartAtOnce"},
    {kOptions, K::Int, K::Int, {}, "ul_Options"},
    {kSaveNumber, K::Int, K::Int, {}, "i_SaveNumber"},
    {kSequenceCount, K::Int, K::Int, {}, "i_SequenceCount"},
    {kVisionPlayed, K::Int, K::Int, {}, "b_VisionPlayed"},
    {kOwnerKey, K::Int, K::Int, {}, "ul_OwnerKey"},
    {kStep, K::Int, K::Int, {}, "i_Step"},
    {kJumpOnSequenceEnd, K::Int, K::Int, {}, "b_JumpOnSequenceEnd"},
    {kSandEffect, K::Object, K::Object, {}, "o_SandEffect"},
    {kStageB, K::Object, K::Object, {}, "o_StageB"},
    {kStageC, K::Object, K::Object, {}, "o_StageC"},
    {kNotifyOnComplete, K::Object, K::Object, {}, "o_NotifyOnComplete"},
    {kCheckpoint, K::Object, K::Object, {}, "o_Checkpoint"},
    {kStageD, K::Object, K::Object, {}, "o_StageD"},
    {kPathTime, K::Float, K::Float, {}, "f_PathTime"},
    {kPathStateA, K::Int, K::Int, {}, "i_PathStateA"},
    {kPathStateA + 4, K::Int, K::Int, {}, "i_PathStateA"},
    {kPathStateA + 8, K::Int, K::Int, {}, "i_PathStateA"},
    {kPathStateA + 12, K::Int, K::Int, {}, "i_PathStateA"},
    {kStageE, K::Object, K::Object, {}, "o_StageE"},
    {kStageF1, K::Object, K::Object, {}, "o_StageF1"},
    {kPathStateB, K::Int, K::Int, {}, "i_PathStateB"},
    {kPathStateB + 4, K::Int, K::Int, {}, "i_PathStateB"},
    {kPathStateB + 8, K::Int, K::Int, {}, "i_PathStateB"},
    {kPathStateB + 12, K::Int, K::Int, {}, "i_PathStateB"},
};

constexpr u32 kTriggerModel = 0x320036c9u, kPathModel = 0x3200026eu;
constexpr i32 kSavedMask = 0x20;  // the factory data holds an integer
// The same id is used both ways: received, it starts the sequence; sent, it starts a path or tells
// the object to notify that progress is complete.
constexpr i32 kStartId = 110;
constexpr i32 kMessageTrack = 0, kSequenceTrack = 2;
constexpr i32 kWhite = -1;
// A hold this long keeps the screen white until another fade replaces it, as step 9 does.
constexpr float kHold = 10000000.0f;
constexpr i32 kBusyBehaviour = 21;

// Objects, models and functions looked up by key, kept together so that the routines below need
// not resolve them on each use.
struct Refs {
  MOD_tdst_ProcStamp stamp;
  u32 hero = 0, hub = 0, global = 0, recorder = 0, menu = 0, sound = 0;
  u32 sources[8] = {};  // sand effect, B, C, D, E, F1, F2, F3
  AI_tdst_Model *triggerModel = nullptr, *pathModel = nullptr;
  AI_tdst_Function *messages = nullptr, *sequence = nullptr;
  void Resolve() {
    // The stamp decides when the stored results are stale; otherwise the call costs only this
    // test.
    if (!stamp.MustResolve()) return;
    hero = MOD_ResolveObject(0xcc000431u);
    hub = MOD_ResolveObject(0xb60024a9u);
    global = MOD_ResolveObject(0x4e000254u);
    recorder = MOD_ResolveObject(0x0a000411u);
    menu = MOD_ResolveObject(0x0e0001f6u);
    sound = MOD_ResolveSound(0xf00500f5u);
    // The order must follow the source numbers that the spawn procedures pass: index 0 is the sand
    // effect and 7 is stage F3.
    const u32 keys[8] = {0x2e004bd3u, 0x2e004bd4u, 0x2e005667u, 0x2e004bdau,
                         0x2e00566du, 0x2e0124aeu, 0x2e0056c3u, 0x2e0124b5u};
    for (i32 i = 0; i < 8; ++i) sources[i] = MOD_ResolveObject(keys[i]);
    triggerModel = MOD_ResolveModel(kTriggerModel);
    pathModel = MOD_ResolveModel(kPathModel);
    messages = MOD_ResolveFunction(SANDVISION_C_Messages);
    sequence = MOD_ResolveFunction(SANDVISION_C_Sequence);
  }
};

Refs& R() {
  // One set serves all sand vision objects. Go through R() rather than keeping the reference for
  // later turns, since the call is what refreshes it.
  static Refs s_refs;
  s_refs.Resolve();
  return s_refs;
}

// The variables of the object, seen by byte position.
struct View {
  // Borrowed and not checked here: each user tests the pointer for null before building a View.
  u8* v;
  i32 Int(u32 at) const { return MOD_GetInt(v, at); }
  void SetInt(u32 at, i32 x) const { MOD_SetInt(v, at, x); }
  float Float(u32 at) const { return MOD_GetFloat(v, at); }
  void SetFloat(u32 at, float x) const { MOD_SetFloat(v, at, x); }
  OBJ_tdst_GameObject* Obj(u32 at) const { return MOD_Object(MOD_GetObjectWord(v, at)); }
  // The raw word, used to tell whether a slot is taken; Obj turns the same word into an object
  // pointer.
  u32 Word(u32 at) const { return MOD_GetObjectWord(v, at); }
  void SetWord(u32 at, u32 w) const { MOD_SetObjectWord(v, at, w); }
  // The elements begin 4 bytes into the array variable, so element 0 is at +4 and element 2 at
  // +12. PathDelay follows the same rule.
  float SpawnerProgress(i32 i) const { return MOD_GetFloat(v, kSpawnerProgress + 4 + 4 * static_cast<u32>(i)); }
  void SetSpawnerProgress(i32 i, float x) const { MOD_SetFloat(v, kSpawnerProgress + 4 + 4 * static_cast<u32>(i), x); }
  float PathDelay(i32 i) const { return MOD_GetFloat(v, kPathDelays + 4 + 4 * static_cast<u32>(i)); }
  u32 Options() const { return static_cast<u32>(Int(kOptions)); }
  void AddOptions(u32 bits) const { SetInt(kOptions, static_cast<i32>(Options() | bits)); }
};

u8* VarsOf(OBJ_tdst_GameObject* o, MOD_ProcFrame& frame) {
  (void)o;
  return SandVision_Vars(frame.Instance());
}

// Track 2 runs the sequence.
void StartSequence(const View& s) {
  // The flag makes repeated start requests harmless to a sequence already under way: the track is
  // changed only on the first one.
  if (s.Int(kStarted) != 0) return;
  s.SetInt(kStarted, 1);
  AI_EvalFunc_AITrackChange_C(kSequenceTrack, R().sequence);
}

void Post(OBJ_tdst_GameObject* self, OBJ_tdst_GameObject* to, i32 id, i32 type, i32 value) {
  // A missing receiver is dropped here, so callers can pass an optional object or an empty actor
  // slot.
  if (!to) return;
  AI_tdst_Message m = MOD_NewMessage();
  m.pst_Sender = self;
  m.i_Id = id;
  m.i_Type = type;
  m.i_Value = value;
  AI_EvalFunc_MSGSend_C(to, &m);
}

void ToListeners(OBJ_tdst_GameObject* self, i32 value) {
  // -1 in the start or done value means that nothing is announced.
  if (value == -1) return;
  AI_tdst_Message m = MOD_NewMessage();
  m.pst_Sender = self;
  m.i_Id = 2;
  m.i_Type = 352;
  m.i_Value = value;
  IO_ListenerHub_SendToListeners(MOD_Object(R().hub), &m);
}

void SpawnerProgress(OBJ_tdst_GameObject* self, const View& s, const AI_tdst_Message& m) {
  // A progress message also starts the sequence, so the build-up can follow the progress from the
  // first report.
  StartSequence(s);
  if (s.Int(kUseSpawners) != 1) AIC_ReportError("SandVision: progress from a spawner while spawners are off", self);
  // Once progress is full, later reports are ignored and the completion message is not sent again.
  // The negated test also rejects a value that is not a number.
  if (s.Int(kUseSpawners) == 0 || !(s.Float(kProgress) < 1.0f)) return;
  // The lookup writes nothing for a missing sender, so this start value turns that case into the
  // error below.
  i32 slot = -1;
  SandVision_GetSpawnerIndex(self, &slot, m.pst_Sender.get());
  if (slot < 0 || slot >= kNbSpawners) {
    AIC_ReportError("SandVision: no room for another spawner", self);
    return;
  }
  // Keeps the highest value reported: 0.6 followed by 0.4 stays 0.6, so late or repeated messages
  // cannot undo progress.
  s.SetSpawnerProgress(slot, std::max(s.SpawnerProgress(slot), m.f_Float1));
  i32 done = 0;
  SandVision_AllSpawnersDone(self, &done);
  if (done) {
    Post(self, s.Obj(kNotifyOnComplete), kStartId, 0, 0);
    // Stored as exactly 1, because SandVision_Save compares with 1 to set the complete bit.
    s.SetFloat(kProgress, 1.0f);
  } else {
    float average = 0.0f;
    SandVision_GetAverageProgress(self, &average);
    s.SetFloat(kProgress, average);
  }
}

// One of the build-up's spawns: the source copied at the position into an
// empty slot, joining the source's world, then moved to the global world.
void Spawn(const View& s, u32 slot, u32 source, const MATH_tdst_Vector& at) {
  // A taken slot is left alone, so repeating a stage does not make a second copy or lose track of
  // the first.
  if (s.Word(slot) != 0) return;
  OBJ_tdst_GameObject* from = MOD_Object(source);
  if (!from) return;
  OBJ_tdst_GameObject* copy = AI_EvalFunc_OBJDuplicate_C(from, &at, from);
  if (!copy) return;
  AI_EvalFunc_OBJMoveToGlobalWorld_C(copy);
  // The slot is the record by which SandVision_DestroySpawned finds the copy at shutdown.
  s.SetWord(slot, plat::PtrToWord(copy));
}

MATH_tdst_Vector Above(MATH_tdst_Vector at, float dz) {
  at.z += dz;
  return at;
}

// A spawn procedure's one copy, of source number i into the slot.
void SpawnOne(OBJ_tdst_GameObject* self, u32 slot, i32 i, const MATH_tdst_Vector* at) {
  MOD_ProcFrame frame(self);
  if (u8* v = VarsOf(self, frame)) Spawn(View{v}, slot, R().sources[i], *at);
}

// The build-up's step: the thresholds of the spawns and the steps passed in
// the same turn.
struct BuildRow {
  i32 step;
  float threshold;
  i32 next;
};
// Rows must stay in chain order, each `next` being the step of the row below, because BuildUp goes
// through the table only once.
constexpr BuildRow kBuild[] = {{1, 0.15f, 21}, {21, 0.2f, 4}, {4, 0.4f, 7}, {7, 0.6f, 10}, {10, 0.8f, 13},
                               {13, 1.0f, 17}};
constexpr i32 kBuilt = 17;

void BuildStage(OBJ_tdst_GameObject* self, i32 step, const MATH_tdst_Vector& at) {
  switch (step) {
    case 1: SandVision_SpawnSandEffect(self, &at); break;
    case 21: SandVision_SpawnStageB(self, &at); break;
    case 4: SandVision_SpawnStageC(self, &at); break;
    case 7: SandVision_SpawnStageD(self, &at); break;
    case 10: SandVision_SpawnStageE(self, &at); break;
    case 13:
      SandVision_SpawnStageF(self, &at);
      // Played with the last stage. The step moves past 13 in the same pass, so the sound is not
      // repeated on later turns.
      AI_EvalFunc_SNDPlay_C(self, 2, R().sound);
      break;
    default: break;
  }
}

// The build-up as far as the progress allows; true once it is complete.
bool BuildUp(OBJ_tdst_GameObject* self, const View& s) {
  i32 step = s.Int(kBuildStep);
  // A fresh object holds 0, which stands for the first row.
  if (step == 0) step = 1;
  MATH_tdst_Vector at{};
  AI_EvalFunc_OBJGetPosition_C(self, &at);
  const float progress = s.Float(kProgress);
  for (const BuildRow& row : kBuild) {
    // Skips the rows already passed. With step 1 and progress 0.45 the stages of 1, 21 and 4 are
    // built, then row 7 stops the loop at its threshold of 0.6.
    if (step != row.step) continue;
    if (!(progress >= row.threshold)) break;
    BuildStage(self, step, at);
    step = row.next;
  }
  // Steps between the thresholds are passed in the same turn.
  s.SetInt(kBuildStep, step);
  // At step 1 the sand effect has not been spawned yet, so there is nothing to animate.
  if (step != 1) SandVision_UpdateSandEffect(self);
  return step == kBuilt;
}

bool HeroBusy() {
  OBJ_tdst_GameObject* hero = MOD_Object(R().hero);
  i32 behaviour = 0;
  // Reads the hero's behaviour from the hero's own variables by offset, so it depends on the
  // layout of Tarvek_tdst_Vars.
  MOD_ReadOtherVar(plat::PtrToWord(hero), offsetof(Tarvek_tdst_Vars, i_Behaviour), &behaviour, 4);
  i32 available = 0;
  Tarvek_IsAvailable(hero, &available);
  // Either condition is enough, and an availability answer that is not set counts as busy.
  return behaviour == kBusyBehaviour || available == 0;
}

void WhiteHold() { AI_EvalFunc_GFXScreenFade_C(kWhite, 0.0f, kHold, 0.0f); }

// The paths run again once the save is over.
void ResetPaths(const View& s) {
  for (i32 i = 0; i < kNbPaths; ++i) {
    // Set B needs only its states cleared, because its runner resets each path as it starts. Set A
    // runs without that restart, so its paths are put back here.
    if (s.Word(kPathsB + 4 * static_cast<u32>(i))) s.SetInt(kPathStateB + 4 * static_cast<u32>(i), 0);
    if (OBJ_tdst_GameObject* path = s.Obj(kPathsA + 4 * static_cast<u32>(i))) {
      s.SetInt(kPathStateA + 4 * static_cast<u32>(i), 0);
      IO_ScriptedPath_ResetToStart(path);
    }
  }
}

// The vision and save steps; true when the turn ends here.
bool VisionStep(OBJ_tdst_GameObject* self, const View& s) {
  const Refs& r = R();
  // The numbers do not give the order. A full run goes 5, 6, 7, 14, 15, 11, 12, 9, 8, 13 and back
  // to 5. Returning false lets the next step run in the same turn; messages may also enter at 14
  // or 9.
  switch (s.Int(kStep)) {
    case 0:
    case 1:
    case 2:
    case 3:
    case 4:
      s.SetFloat(kSequenceTime, AI_EvalFunc_TIMEGet_C());
      s.SetInt(kStep, 5);
      return false;
    case 5: {
      i32 inside = 0;
      SandVision_IsHeroInside(self, &inside);
      // Waits here, turn after turn, until no other sequence is counted and the hero is inside and
      // free.
      if (s.Int(kSequenceCount) > 0 || !inside || HeroBusy()) return true;
      if (OBJ_tdst_GameObject* hero = AI_EvalFunc_AIGetActorSlot_C(0)) {
        AI_tdst_Message m = MOD_NewMessage();
        m.pst_Sender = self;
        // The message carries this object with its position and sight direction, sent to the actor
        // in slot 0.
        m.pst_Object = self;
        AI_EvalFunc_OBJGetPosition_C(self, &m.st_Vector1);
        AI_EvalFunc_OBJGetSight_C(self, &m.st_Vector2);
        m.i_Id = 2;
        m.i_Type = 241;
        m.i_Value = 19;
        AI_EvalFunc_MSGSend_C(hero, &m);
      }
      ToListeners(self, s.Int(kStartValue));
      // Recording stays off through the whole vision and save, until step 13 starts it again.
      AI_EvalFunc_VCRStopRecording_C();
      AI_EvalFunc_VCRConsumeRecordedTime_C(10.0f);
      s.SetInt(kStep, 6);
      return false;
    }
    case 6: {
      // Another sequence began after step 5 had passed, so the start conditions must be checked
      // afresh.
      if (s.Int(kSequenceCount) > 0) {
        s.SetInt(kStep, 5);
        return true;
      }
      i32 ready = 0;
      Tarvek_GetFlag1788(AI_EvalFunc_AIGetActorSlot_C(0), &ready);
      // Holds until the hero raises the flag; an unset answer keeps waiting.
      if (!ready) return true;
      // Paired with the resume at the end of step 8. A change that leaves the steps between them
      // early must resume the category too.
      SNDI_PauseCategory(1);
      s.SetInt(kStep, 7);
      return false;
    }
    case 7: {
      i32 done = 0;
      SandVision_RunPathsB(self, &done);
      if (done != 1) return true;
      // Goes white in the turn the paths finish, with step 14 following at once.
      WhiteHold();
      s.SetInt(kStep, 14);
      return false;
    }
    // Also entered directly by a message from a path or at the end of another sequence, which is
    // why the white hold is set again here.
    case 14: {
      i32 pending = 0;
      SandVision_IsVisionPending(self, &pending);
      // The vision plays once per object, and the flag is saved. Later runs go on to the
      // checkpoint and the save without it.
      if (pending) SandVision_PlayVision(self);
      WhiteHold();
      SandVision_TriggerCheckpoint(self);
      s.SetInt(kStep, 15);
      return true;
    }
    // Steps 15, 11 and 12 do nothing but use up a turn each, so step 9 first runs four turns after
    // step 14.
    case 15: s.SetInt(kStep, 11); return true;
    case 11: s.SetInt(kStep, 12); return true;
    case 12: s.SetInt(kStep, 9); return true;
    case 9: {
      i32 idle = 0;
      Global_IsFactoryStoreIdle(MOD_Object(r.global), &idle);
      // The save box must not open while the factory store is still working, and the screen stays
      // white meanwhile.
      if (idle != 1) return true;
      // No hold this time, so this fade ends the long white one.
      AI_EvalFunc_GFXScreenFade_C(kWhite, 0.0f, 0.0f, 0.1f);
      SandVision_OpenSaveBox(self, 0);
      s.SetInt(kStep, 8);
      return true;
    }
    case 8: {
      i32 done = 0;
      SandVision_RunPathsA(self, &done);
      // Set A runs after the save box has been requested; sound category 1 stays paused until it
      // is through.
      if (done != 1) return true;
      SNDI_ResumeCategory(1);
      s.SetInt(kStep, 13);
      return false;
    }
    case 13: {
      // Undoes the stop of step 5 before the hero and the listeners are told that the sequence is
      // over.
      AI_EvalFunc_VCRStartRecording_C();
      VCR_Control_SetAvailableTime(MOD_Object(r.recorder), 2.0f);
      Post(self, AI_EvalFunc_AIGetActorSlot_C(0), 7, 3, 0);
      ToListeners(self, s.Int(kDoneValue));
      // Back to waiting: the sequence can run again once the conditions of step 5 hold.
      s.SetInt(kStep, 5);
      s.SetInt(kJumpOnSequenceEnd, 0);
      // With split paths, this bit makes the next run take the slots after the first one. It also
      // ends up in the save word.
      s.AddOptions(kOptionUsed);
      ResetPaths(s);
      return true;
    }
    default: return true;
  }
}

// The path runner over the slots [first, last] of one set.
i32 RunPaths(OBJ_tdst_GameObject* self, const View& s, u32 paths, u32 states, i32 first, i32 last, bool restart) {
  // Paths run strictly one after another: any path still waiting or moving returns 0, and those
  // behind it are not touched. States 4, 2, 0, 0 mean the first is done and the second is being
  // polled.
  for (i32 i = first; i <= last; ++i) {
    OBJ_tdst_GameObject* path = s.Obj(paths + 4 * static_cast<u32>(i));
    if (!path) continue;
    if (!AI_EvalFunc_AIHasModel_C(path, R().pathModel)) AIC_ReportError("AI Error: Object is NOT a scripted Path", self);
    const u32 at = states + 4 * static_cast<u32>(i);
    i32 state = s.Int(at);
    if (state > 4) return 1;
    if (state == 0) {
      if (restart) IO_ScriptedPath_ResetToStart(path);
      // One start time serves both sets, since just one path at a time is waiting for its delay.
      s.SetFloat(kPathTime, AI_EvalFunc_TIMEGet_C());
      state = 1;
      s.SetInt(at, state);
    }
    // The states are tested in turn without else, so a path with no delay left is started and
    // polled in the same turn.
    if (state == 1) {
      if (!AI_EvalFunc_TIMEElapsed_C(s.Float(kPathTime), s.PathDelay(i))) return 0;
      Post(self, path, kStartId, 0, 0);
      state = 2;
      s.SetInt(at, state);
    }
    if (state == 2) {
      i32 finished = 0;
      IO_ScriptedPath_IsFinished(path, &finished);
      if (finished == 0) return 0;
      state = 3;
    }
    if (state == 3) state = 4;
    // State 4 is kept, so a finished path falls through all the tests on later turns until
    // ResetPaths clears it.
    s.SetInt(at, state);
  }
  return 1;
}

}  // namespace

const MOD_tdst_Model SANDVISION_gst_Model = {"SandVision", kVars, static_cast<i32>(sizeof(kVars) / sizeof(kVars[0]))};

u8* SandVision_Vars(AI_tdst_Instance* instance) { return MOD_VarsOf<u8>(SANDVISION_gst_Model, instance); }

// ---------------------------------------------------------------------------
// Table routines

int SandVision_HandleMessages() {
  OBJ_tdst_GameObject* self = AI_gpst_CurrentGameObject;
  u8* v = SandVision_Vars(AI_gpst_CurrentInstance);
  // Without variables the messages are still drained, so they do not pile up in the box.
  if (!v) return AIC_DrainMessages();
  const View s{v};
  MOD_ForEachMessage(self, [&](const AI_tdst_Message& m) {
    if (m.i_Id == kStartId) {
      StartSequence(s);
      OBJ_tdst_GameObject* sender = m.pst_Sender.get();
      // The sender's model picks the entry: a trigger fires the checkpoint here and goes straight
      // to the save at step 9, while a scripted path enters at step 14, where the vision may still
      // play. Other senders only start the sequence.
      if (sender && R().triggerModel && AI_EvalFunc_AIHasModel_C(sender, R().triggerModel)) {
        SandVision_TriggerCheckpoint(self);
        s.SetInt(kStep, 9);
      } else if (sender && R().pathModel && AI_EvalFunc_AIHasModel_C(sender, R().pathModel)) {
        s.SetInt(kStep, 14);
      }
    } else if (m.i_Id == 2 && m.i_Type == 555) {
      SpawnerProgress(self, s, m);
    } else if (m.i_Id == 7 && m.i_Type == 1) {
      SandVision_Save(self);
    } else if (m.i_Id == 7 && m.i_Type == 2) {
      // Types 2 and 3 raise and lower a count of running sequences; while it is above 0, steps 5
      // and 6 hold back.
      s.SetInt(kSequenceCount, s.Int(kSequenceCount) + 1);
    } else if (m.i_Id == 7 && m.i_Type == 3) {
      // Clamped so that an end without its start cannot leave a negative count that would swallow
      // the next start.
      s.SetInt(kSequenceCount, std::max(s.Int(kSequenceCount) - 1, 0));
      i32 inside = 0;
      SandVision_IsHeroInside(self, &inside);
      // When the last counted sequence ends with the hero inside and the flag set, the steps
      // before 14 are skipped.
      if (inside && s.Int(kJumpOnSequenceEnd) && s.Int(kSequenceCount) == 0) s.SetInt(kStep, 14);
    }
  });
  return MOD_C_Done;
}

int SandVision_Init() {
  OBJ_tdst_GameObject* self = AI_gpst_CurrentGameObject;
  // The message box is opened first, ahead of any early return, so messages can be received from
  // here on.
  AI_EvalFunc_MSGActivate_C(self);
  AI_EvalFunc_OBJDeactivate_C(self, 0);
  u8* v = SandVision_Vars(AI_gpst_CurrentInstance);
  if (!v) return MOD_C_Done;
  const View s{v};
  // The object's own key is not known here (-1): a set key always differs.
  AIC_ReportError("SandVision: the owner's key is not the object's key", self);
  if (OBJ_tdst_GameObject* zone = s.Obj(kCheckpoint)) {
    i32 active = 0;
    Sector_IsActive(zone, &active);
    if (active) AIC_ReportError("SandVision: the checkpoint zone is already active", self);
  }
  s.SetInt(kStarted, 0);
  for (i32 i = 0; i < kNbPaths; ++i) {
    s.SetInt(kPathStateA + 4 * static_cast<u32>(i), 0);
    s.SetInt(kPathStateB + 4 * static_cast<u32>(i), 0);
  }
  // Spawner slots are filled as spawners report, so they start empty with no progress.
  for (i32 i = 0; i < kNbSpawners; ++i) {
    s.SetWord(kSpawners + 4 * static_cast<u32>(i), 0);
    s.SetSpawnerProgress(i, 0.0f);
  }
  // With spawners off nothing would report progress, so it starts full and the build-up passes all
  // its stages in the first sequence turn.
  if (s.Int(kUseSpawners) == 0) s.SetFloat(kProgress, 1.0f);
  return MOD_C_Done;
}

int SandVision_Start() {
  OBJ_tdst_GameObject* self = AI_gpst_CurrentGameObject;
  // The saved state is taken over before the message track starts, so incoming messages act on the
  // restored values.
  SandVision_Restore(self);
  AI_EvalFunc_AITrackChange_C(kMessageTrack, R().messages);
  u8* v = SandVision_Vars(AI_gpst_CurrentInstance);
  // Sets the flag together with the track, so that a later start message finds the sequence
  // running and does not restart it.
  if (v && MOD_GetInt(v, kStartAtOnce)) {
    MOD_SetInt(v, kStarted, 1);
    AI_EvalFunc_AITrackChange_C(kSequenceTrack, R().sequence);
  }
  return MOD_C_Done;
}

int SandVision_Sequence() {
  OBJ_tdst_GameObject* self = AI_gpst_CurrentGameObject;
  u8* v = SandVision_Vars(AI_gpst_CurrentInstance);
  if (!v) return MOD_C_Done;
  const View s{v};
  // The vision steps wait until the build-up is complete, then begin in that same turn.
  if (!BuildUp(self, s)) return MOD_C_Done;
  // Every step is passed at most once a turn: the walk is bounded.
  for (i32 guard = 0; guard < 16; ++guard)
    if (VisionStep(self, s)) break;
  return MOD_C_Done;
}

int SandVision_OnSave() {
  SandVision_Save(AI_gpst_CurrentGameObject);
  return MOD_C_Done;
}

int SandVision_Shutdown() {
  OBJ_tdst_GameObject* self = AI_gpst_CurrentGameObject;
  // Saved before anything is destroyed or stopped.
  SandVision_Save(self);
  // The answer of the destroy step is passed on, so a result other than done reaches the caller of
  // this routine.
  return static_cast<int>(SandVision_DestroySpawned(self));
}

// ---------------------------------------------------------------------------
// Procedures

void SandVision_GetSpawnerIndex(OBJ_tdst_GameObject* self, i32* out, OBJ_tdst_GameObject* spawner) {
  MOD_ProcFrame frame(self);
  u8* v = VarsOf(self, frame);
  // The answer is left untouched here, so the caller must give it a start value.
  if (!spawner) {
    AIC_ReportError("AI Error: invalid Spawner", self);
    return;
  }
  if (!v) return;
  const View s{v};
  const u32 word = plat::PtrToWord(spawner);
  // All slots are searched for the spawner before a free one is claimed; otherwise it could take a
  // second slot lying ahead of its own.
  for (i32 i = 0; i < kNbSpawners; ++i)
    if (s.Obj(kSpawners + 4 * static_cast<u32>(i)) == spawner) {
      *out = i;
      return;
    }
  // A new spawner is registered in the first empty slot by this query itself. With no slot left
  // the answer is -1.
  for (i32 i = 0; i < kNbSpawners; ++i)
    if (s.Word(kSpawners + 4 * static_cast<u32>(i)) == 0) {
      s.SetWord(kSpawners + 4 * static_cast<u32>(i), word);
      *out = i;
      return;
    }
  *out = -1;
}

void SandVision_AllSpawnersDone(OBJ_tdst_GameObject* self, i32* out) {
  MOD_ProcFrame frame(self);
  u8* v = VarsOf(self, frame);
  if (!v) return;
  const View s{v};
  *out = 1;
  // Empty slots do not count against completion, so with no spawner listed the answer is 1.
  for (i32 i = 0; i < kNbSpawners; ++i)
    if (s.Word(kSpawners + 4 * static_cast<u32>(i)) != 0 && !(s.SpawnerProgress(i) >= 1.0f)) *out = 0;
}

void SandVision_GetAverageProgress(OBJ_tdst_GameObject* self, float* out) {
  MOD_ProcFrame frame(self);
  u8* v = VarsOf(self, frame);
  if (!v) return;
  const View s{v};
  // Divides by the configured count rather than the spawners heard so far: with a count of 3 and
  // reports of 0.5 and 0.4, the average is 0.3.
  float sum = 0.0f;
  i32 listed = 0;
  for (i32 i = 0; i < kNbSpawners; ++i) {
    if (s.Word(kSpawners + 4 * static_cast<u32>(i)) == 0) continue;
    sum += s.SpawnerProgress(i);
    ++listed;
  }
  // A count below 1 from the data: the average of the listed spawners.
  const i32 count = s.Int(kSpawnerCount) >= 1 ? s.Int(kSpawnerCount) : listed;
  *out = count >= 1 ? sum / static_cast<float>(count) : 0.0f;
}

void SandVision_Save(OBJ_tdst_GameObject* self) {
  MOD_ProcFrame frame(self);
  u8* v = VarsOf(self, frame);
  if (!v) return;
  const View s{v};
  const i32 key = s.Int(kOwnerKey);
  // Key -1 marks an object without a record of its own, whose state is lost between loads.
  if (key == -1) {
    AIC_ReportError("SFX SandVision - Will NOT be saved", self);
    return;
  }
  // The record is looked up, and attached if it does not exist yet, before the word is written.
  if (!AI_EvalFunc_FACTFind_C(static_cast<u32>(key))) AI_EvalFunc_FACTAttach_C(static_cast<u32>(key));
  u32 word = 0;
  if (s.Int(kStarted)) word |= kSavedStarted;
  // An exact comparison, which works because full progress is stored as the constant 1.
  if (s.Float(kProgress) == 1.0f) word |= kSavedComplete;
  if (s.Int(kVisionPlayed)) word |= kSavedVision;
  const u32 options = s.Options();
  // The used bit is set after a finished run. With split paths it is also set when the build-up is
  // complete and the step is anything but 5, so a save made in the middle of a run counts as used.
  if ((options & kOptionUsed) ||
      ((options & kOptionSplitPaths) && s.Float(kProgress) == 1.0f && s.Int(kStep) != 5))
    word |= kSavedUsed;
  AI_EvalFunc_FACTSetInteger_C(static_cast<i32>(word));
}

void SandVision_Restore(OBJ_tdst_GameObject* self) {
  MOD_ProcFrame frame(self);
  u8* v = VarsOf(self, frame);
  if (!v) return;
  const View s{v};
  const i32 key = s.Int(kOwnerKey);
  // Nothing is restored unless the key is valid, its record is found and it holds an integer; the
  // order keeps the later calls from running without a record.
  if (key == -1 || !AI_EvalFunc_FACTFind_C(static_cast<u32>(key)) || !AI_EvalFunc_FACTHas_C(kSavedMask)) return;
  const u32 word = static_cast<u32>(AI_EvalFunc_FACTGetInteger_C());
  if (word & kSavedStarted) {
    // Must come before the complete bit is read, which puts progress back to 1. With only the
    // started bit set, progress begins again at 0.
    s.SetFloat(kProgress, 0.0f);
    s.SetInt(kStarted, 1);
    AI_EvalFunc_AITrackChange_C(kSequenceTrack, R().sequence);
  }
  if (word & kSavedComplete) {
    s.SetFloat(kProgress, 1.0f);
    // The slots are filled too, so that spawners reporting again start from full progress.
    for (i32 i = 0; i < kNbSpawners; ++i) s.SetSpawnerProgress(i, 1.0f);
  }
  if (word & kSavedVision) s.SetInt(kVisionPlayed, 1);
  if (word & kSavedUsed) {
    s.SetInt(kJumpOnSequenceEnd, 0);
    // The used option comes back only for split paths, where it selects the remaining slots of set
    // A.
    if (s.Options() & kOptionSplitPaths) s.AddOptions(kOptionUsed);
  }
}

void SandVision_IsHeroInside(OBJ_tdst_GameObject* self, i32* out) {
  MOD_ProcFrame frame(self);
  OBJ_tdst_GameObject* hero = MOD_Object(R().hero);
  i32 free = 0;
  // Being in the volume is not enough: the hero must also be open to interruption. Outside, that
  // question is not asked and the answer is 0.
  if (hero && AI_EvalFunc_COLIsInBV_C(self, hero)) Tarvek_CanBeInterrupted(hero, &free);
  *out = free == 1 ? 1 : 0;
}

void SandVision_SpawnSandEffect(OBJ_tdst_GameObject* self, const MATH_tdst_Vector* position) {
  MOD_ProcFrame frame(self);
  u8* v = VarsOf(self, frame);
  if (!v) return;
  const View s{v};
  // Must precede the spawn, which fills the slot tested here. A repeated call then keeps the first
  // start time and the animation does not begin again.
  if (s.Word(kSandEffect) == 0) s.SetFloat(kEffectStart, AI_EvalFunc_TIMEGet_C());
  Spawn(s, kSandEffect, R().sources[0], Above(*position, 0.1501f));
}
void SandVision_SpawnStageB(OBJ_tdst_GameObject* self, const MATH_tdst_Vector* position) {
  SpawnOne(self, kStageB, 1, position);
}
void SandVision_SpawnStageC(OBJ_tdst_GameObject* self, const MATH_tdst_Vector* position) {
  SpawnOne(self, kStageC, 2, position);
}
void SandVision_SpawnStageD(OBJ_tdst_GameObject* self, const MATH_tdst_Vector* position) {
  SpawnOne(self, kStageD, 3, position);
}
void SandVision_SpawnStageE(OBJ_tdst_GameObject* self, const MATH_tdst_Vector* position) {
  SpawnOne(self, kStageE, 4, position);
}
void SandVision_SpawnStageF(OBJ_tdst_GameObject* self, const MATH_tdst_Vector* position) {
  // The last stage makes three copies; the second stands 3 higher than the other two.
  const MATH_tdst_Vector above = Above(*position, 3.0f);
  SpawnOne(self, kStageF1, 5, position);
  SpawnOne(self, kStageF2, 6, &above);
  SpawnOne(self, kStageF3, 7, position);
}

void SandVision_TriggerCheckpoint(OBJ_tdst_GameObject* self) {
  MOD_ProcFrame frame(self);
  u8* v = VarsOf(self, frame);
  if (!v) return;
  // The checkpoint is optional: an empty slot triggers nothing.
  if (OBJ_tdst_GameObject* zone = View{v}.Obj(kCheckpoint)) Sector_Trigger(zone);
}

void SandVision_IsVisionPending(OBJ_tdst_GameObject* self, i32* out) {
  MOD_ProcFrame frame(self);
  // Without variables the answer is not written, so callers set it to 0 first and no vision is
  // played.
  if (u8* v = VarsOf(self, frame)) *out = MOD_GetInt(v, kVisionPlayed) == 0 ? 1 : 0;
}

void SandVision_PlayVision(OBJ_tdst_GameObject* self) {
  MOD_LogCall("SandVision_PlayVision %u", plat::PtrToWord(self));
  MOD_ProcFrame frame(self);
  u8* v = VarsOf(self, frame);
  if (!v) return;
  const View s{v};
  // Marked even when the group is 0 and no video follows, so the vision is not pending again.
  // Otherwise the video number is built from both values: group 2 with number 3 plays 23.
  s.SetInt(kVisionPlayed, 1);
  if (s.Int(kSaveGroup) != 0)
    AI_EvalFunc_MNUVideoPlay_C(0, s.Int(kSaveNumber) + 10 * s.Int(kSaveGroup), 1, 0);
}

void SandVision_OpenSaveBox(OBJ_tdst_GameObject* self, i32 flag) {
  MOD_ProcFrame frame(self);
  u8* v = VarsOf(self, frame);
  // Any flag other than 0 turns the call into nothing.
  if (!v || flag != 0) return;
  // The save is requested before its message box is shown.
  Global_SaveGameRequest(MOD_Object(R().global));
  Menus_SaveGameMessageBox(MOD_Object(R().menu), MOD_GetInt(v, kSaveGroup), MOD_GetInt(v, kSaveNumber));
}

void SandVision_RunPathsA(OBJ_tdst_GameObject* self, i32* out) {
  MOD_ProcFrame frame(self);
  u8* v = VarsOf(self, frame);
  if (!v) return;
  const View s{v};
  i32 first = 0, last = kNbPaths - 1;
  // With split paths the first run takes only slot 0 and later runs take the slots from 1 on;
  // without the option the whole set runs each time.
  if (s.Options() & kOptionSplitPaths) {
    if (s.Options() & kOptionUsed)
      first = 1;
    else
      last = 0;
  }
  *out = RunPaths(self, s, kPathsA, kPathStateA, first, last, false);
}

void SandVision_RunPathsB(OBJ_tdst_GameObject* self, i32* out) {
  MOD_ProcFrame frame(self);
  u8* v = VarsOf(self, frame);
  if (!v) return;
  *out = RunPaths(self, View{v}, kPathsB, kPathStateB, 0, kNbPaths - 1, true);
}

u32 SandVision_DestroySpawned(OBJ_tdst_GameObject* self) {
  MOD_ProcFrame frame(self);
  u8* v = VarsOf(self, frame);
  if (!v) return MOD_C_Done;
  const View s{v};
  for (u32 at : {kSandEffect, kStageB, kStageC, kStageD, kStageE, kStageF1, kStageF2, kStageF3}) {
    OBJ_tdst_GameObject* o = s.Obj(at);
    // Stages that were never built, or whose object is gone, are passed over.
    if (!o) continue;
    const u32 result = AI_EvalFunc_OBJDestroy_C(o);
    // Stops at the first destroy that is not done and hands its result back. The tracks below are
    // stopped only after the whole list has gone through.
    if (result != static_cast<u32>(MOD_C_Done)) return result;
  }
  AI_EvalFunc_AITrackStop_C(kMessageTrack);
  AI_EvalFunc_AITrackStop_C(kSequenceTrack);
  return MOD_C_Done;
}

void SandVision_UpdateSandEffect(OBJ_tdst_GameObject* self) {
  MOD_ProcFrame frame(self);
  u8* v = VarsOf(self, frame);
  if (!v) return;
  const View s{v};
  OBJ_tdst_GameObject* effect = s.Obj(kSandEffect);
  if (!effect) return;
  // Runs from 0 to 1 over 1.5 time units after the spawn. At 0.75 it is 0.5, which sets the four
  // parameters to about 2.94, 1.41, 0.1 and 0.25.
  const float x = (AI_EvalFunc_TIMEGet_C() - s.Float(kEffectStart)) / 1.5f;
  // Past the end nothing is written, so the effect keeps the values of the last turn within the
  // ramp.
  if (!(x <= 1.0f)) return;
  AI_EvalFunc_MDFType23SetParam_C(effect, 0, 10, 5.880313f * x);
  AI_EvalFunc_MDFType23SetParam_C(effect, 0, 0, 2.822687f * x);
  AI_EvalFunc_MDFType23SetParam_C(effect, 0, 3, 0.2f * x);
  AI_EvalFunc_MDFType23SetParam_C(effect, 0, 4, 0.5f * x);
}
