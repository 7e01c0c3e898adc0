/*
 * Lets scripts drive the event tracks of the applied game object and read their state. A handler
 * takes its arguments from the script stack, then the applied object, and returns the next node.
 * EventsOf finds the object's track data, and StateOf turns a script's index into a checked state
 * pointer for the single-track calls. Some handlers work through a _C function that takes the
 * object directly, so both ways in give the same result.
 */
#include "ai/library/ai_eve.h"

#include "ai/library/ai_frame.h"
#include "engine/eve/eve.h"
#include "engine/obj/obj.h"
#include "sound/sndi/sndi.h"

using namespace ailib;

namespace {

// Slot value that stands for no music: EVESyncToMusic accepts only slots 0 to 6.
constexpr i32 kNoMusicSlot = 7;

// Null when there is no object, no behaviour or no events. The whole-object calls pass that null
// straight on to the EVE functions.
EVE_tdst_ObjectEvents* EventsOf(OBJ_tdst_GameObject* o) {
  if (!o || !o->pst_Behaviour) return nullptr;
  return o->pst_Behaviour->pst_Events.get();
}

// The state of track index, or null when the object has no such track.
EVE_tdst_TrackState* StateOf(OBJ_tdst_GameObject* o, i32 index) {
  EVE_tdst_ObjectEvents* d = EventsOf(o);
  if (!d || !d->pst_ListTracks || !d->pst_States || index < 0) return nullptr;
  const u32 i = static_cast<u32>(index);
  // The index must fit both counts: with 4 tracks but 3 states, index 3 gives null.
  if (i >= d->pst_ListTracks->uw_NbTracks || i >= d->uw_NbStates) return nullptr;
  return d->pst_States.get() + i;
}

EVE_tdst_Track* TrackOf(OBJ_tdst_GameObject* o, i32 index) {
  // StateOf has already proved that the list exists and that the index lies inside it.
  if (!StateOf(o, index)) return nullptr;
  return EventsOf(o)->pst_ListTracks->dst_Track.get() + index;
}

}  // namespace

void AI_EvalFunc_EVEStartAllTracks_C(OBJ_tdst_GameObject* object) { EVE_ActivateAllTracks(EventsOf(object), 1); }

void AI_EvalFunc_EVEStopAllTracks_C(OBJ_tdst_GameObject* object) { EVE_ActivateAllTracks(EventsOf(object), 0); }

void AI_EvalFunc_EVEStartTrack_C(OBJ_tdst_GameObject* object, i32 index) {
  EVE_ActivateTrack(StateOf(object, index), 1);
}

void AI_EvalFunc_EVEResetAllTracks_C(OBJ_tdst_GameObject* object) { EVE_ResetAllTracks(EventsOf(object)); }

i32 AI_EvalFunc_EVETrackStopped_C(OBJ_tdst_GameObject* object, i32 index) {
  const EVE_tdst_TrackState* s = StateOf(object, index);
  // A track that does not exist counts as stopped, so a bad index gives 1.
  return s && (s->uw_Flags & EVE_C_State_Running) ? 0 : 1;
}

i32 AI_EvalFunc_EVEAllTracksStopped_C(OBJ_tdst_GameObject* object) {
  EVE_tdst_ObjectEvents* d = EventsOf(object);
  if (!d || !d->pst_ListTracks || !d->pst_States) return 1;
  const EVE_tdst_ListTracks* list = d->pst_ListTracks.get();
  for (u32 i = 0; i < list->uw_NbTracks && i < d->uw_NbStates; ++i) {
    // A track without events is passed over, even if its running flag is set.
    if (list->dst_Track.get()[i].dst_Event && (d->pst_States.get()[i].uw_Flags & EVE_C_State_Running)) return 0;
  }
  return 1;
}

float AI_EvalFunc_EVEGetTime_C(OBJ_tdst_GameObject* object) {
  float current = 0.0f;
  // Track 0 speaks for the whole object; the result stays 0 if nothing is written to it.
  EVE_GetTrackTime(EventsOf(object), 0, &current, nullptr);
  return current;
}

#define H(name) AI_tdst_Node* AI_EvalFunc_##name(AI_tdst_Node* node)

H(EVEStartAllTracks) {
  AI_EvalFunc_EVEStartAllTracks_C(TakeApplied());
  return Next(node);
}
H(EVEStopAllTracks) {
  AI_EvalFunc_EVEStopAllTracks_C(TakeApplied());
  return Next(node);
}
H(EVEPauseAllTracks) {
  EVE_SuspendAllTracks(EventsOf(TakeApplied()), 1);
  return Next(node);
}
H(EVEResumeAllTracks) {
  EVE_SuspendAllTracks(EventsOf(TakeApplied()), 0);
  return Next(node);
}
H(EVEStartTrack) {
  const i32 index = AI_TakeInt();
  AI_EvalFunc_EVEStartTrack_C(TakeApplied(), index);
  return Next(node);
}
H(EVEStopTrack) {
  const i32 index = AI_TakeInt();
  EVE_ActivateTrack(StateOf(TakeApplied(), index), 0);
  return Next(node);
}
H(EVEPauseTrack) {
  const i32 index = AI_TakeInt();
  EVE_SuspendTrack(StateOf(TakeApplied(), index), 1);
  return Next(node);
}
H(EVEResumeTrack) {
  const i32 index = AI_TakeInt();
  EVE_SuspendTrack(StateOf(TakeApplied(), index), 0);
  return Next(node);
}
H(EVEResetAllTracks) {
  AI_EvalFunc_EVEResetAllTracks_C(TakeApplied());
  return Next(node);
}
H(EVEResetTrack) {
  const i32 index = AI_TakeInt();
  OBJ_tdst_GameObject* o = TakeApplied();
  // EVE_ResetTrack takes the index itself, so StateOf serves here only as the range check.
  if (StateOf(o, index)) EVE_ResetTrack(EventsOf(o), static_cast<u32>(index));
  return Next(node);
}
H(EVETrackStopped) {
  const i32 index = AI_TakeInt();
  AI_PushInt(AI_EvalFunc_EVETrackStopped_C(TakeApplied(), index));
  return Next(node);
}
H(EVEAllTracksStopped) {
  AI_PushInt(AI_EvalFunc_EVEAllTracksStopped_C(TakeApplied()));
  return Next(node);
}
H(EVETrackGoToEnd) {
  const i32 index = AI_TakeInt();
  OBJ_tdst_GameObject* o = TakeApplied();
  EVE_tdst_Track* t = TrackOf(o, index);
  // A zero event count must stop here, since 0 - 1 cast to u16 would give event 65535.
  if (t && t->dst_Event && t->uw_NbEvents) {
    EVE_tdst_TrackState* s = StateOf(o, index);
    const u16 last = static_cast<u16>(t->uw_NbEvents - 1);
    s->uw_CurrentEvent = last;
    const EVE_tdst_Event* e = EVE_GetEvent(t, s, last);
    // Frames become seconds at 60 per second: an event of 90 frames sets the time to 1.5.
    s->f_Time = e ? static_cast<float>(e->uw_NumFrames) / 60.0f : 0.0f;
  }
  return Next(node);
}
H(EVESetTime) {
  const float t = AI_TakeFloat();
  EVE_SetAllTracksTime(EventsOf(TakeApplied()), t);
  return Next(node);
}
H(EVEGetDuration) {
  float total = 0.0f;
  EVE_GetTrackTime(EventsOf(TakeApplied()), 0, nullptr, &total);
  AI_PushFloat(total);
  return Next(node);
}
H(EVEGetTime) {
  AI_PushFloat(AI_EvalFunc_EVEGetTime_C(TakeApplied()));
  return Next(node);
}
H(EVESyncToMusic) {
  const float offset = AI_TakeFloat();
  OBJ_tdst_GameObject* o = TakeApplied();
  i32 slot = kNoMusicSlot, playId = -1;
  CMusicManager::GetInstance()->GetCurrentMusic(&slot, &playId);
  float t = -1.0f;
  // The play time is asked for only while a real slot and play id are reported and the sound is
  // still playing.
  if (slot >= 0 && slot < kNoMusicSlot && playId != -1 && SNDI_IsPlaying(playId)) t = SND_fn_rGetPlayTime(playId);
  const float at = t + offset;
  // A negative sum moves nothing: play time 0.25 with offset -0.5 gives -0.25, and the tracks keep
  // their time.
  if (at >= 0.0f) EVE_SetAllTracksTime(EventsOf(o), at);
  return Next(node);
}
