// The event player: the per-world and per-object update, the track step and
// the track operations that scripts, the recorder and animation code call.
#include <cmath>
#include <cstring>

#include "ai/interp/ai.h"
#include "ai/interp/ai_records.h"
#include "base/clock/engine_clock.h"
#include "base/log/log.h"
#include "collision/col/col.h"
#include "engine/ani/ani.h"
#include "engine/eve/eve.h"
#include "engine/obj/obj.h"
#include "engine/vcr/vcr.h"
#include "base/tab/table.h"
#include "engine/world/world.h"

// Plays the event tracks attached to game objects by moving each track through its timed events by
// one frame's worth of time. EVE_UpdateWorld picks the objects, EVE_PlayObjectEvents scales the
// frame time and steps each running track, and EVE_PlayTrack spends that time and carries out the
// events it reaches. Context passes through the EVE_gpst_Current globals and ENG_gf_FrameTime, so
// owner, list, track and state must be set before a track is stepped. Progress lives in one track
// state per track, which the reset, activate, suspend and set-time functions change directly.
OBJ_tdst_GameObject* EVE_gpst_CurrentOwner = nullptr;
OBJ_tdst_GameObject* EVE_gpst_CurrentGO = nullptr;
EVE_tdst_ObjectEvents* EVE_gpst_CurrentData = nullptr;
EVE_tdst_ListTracks* EVE_gpst_CurrentListTracks = nullptr;
EVE_tdst_Track* EVE_gpst_CurrentTrack = nullptr;
EVE_tdst_TrackState* EVE_gpst_CurrentState = nullptr;
EVE_tdst_Event* EVE_gpst_CurrentEvent = nullptr;
MATH_tdst_Matrix* EVE_gpst_RootMatrix = nullptr;
// Signed time spent inside the current event on this pass; it is negative when the track plays
// backwards.
float EVE_gf_TimeInEvent = 0.0f;
// Part of the frame time already used up by earlier events in the same step.
float EVE_gf_TimeBefore = 0.0f;
// Raised by EVE_PlayTrack when a restarting goto has moved all tracks; EVE_PlayObjectEvents reads
// and clears it.
u8 EVE_gb_Restart = 0;
u8 EVE_gb_RecorderPlayback = 0;
u8 EVE_gb_AnimDriven = 0;
float* EVE_gpf_OutQuaternion = nullptr;
MATH_tdst_Vector* EVE_gpst_OutPosition = nullptr;
// Two 32-bit words, one bit for each track number from 0 to 63. Null means no track is masked.
u32* EVE_gpul_TrackSkipMask = nullptr;
u8 EVE_gb_CaptureRootMatrix = 1;
u8 EVE_gb_WriteBoneLocal = 1;
u8 EVE_gb_WorldUpdate = 0;

namespace {

// A go-to-label-and-restart whose label lies within one frame replays every
// track again and again; one frame allows this many restarts.
constexpr i32 kMaxRestartsPerCall = 64;

constexpr float kFrame = 0.016666668f;

// Event lengths are stored in frames at 60 per second, so 30 frames give 0.5 seconds.
inline float Duration(const EVE_tdst_Event* e) { return static_cast<float>(e->uw_NumFrames) / 60.0f; }

// A track without an object of its own acts on the current owner, so EVE_gpst_CurrentOwner has to
// be set before this is called.
OBJ_tdst_GameObject* Target(EVE_tdst_Track* track) {
  return track->pst_GO ? track->pst_GO.get() : EVE_gpst_CurrentOwner;
}

float TimeFactor(OBJ_tdst_GameObject* owner) {
  if (owner && owner->pst_Behaviour) return owner->pst_Behaviour->f_TimeFactor;
  return 1.0f;
}

// Track 37, for example, is bit 5 of word 1. Numbers outside 0 to 63 have no bit and are not
// masked. A masked track still advances in time; just its actions are left out.
bool Skipped(const EVE_tdst_Track* track) {
  if (!EVE_gpul_TrackSkipMask) return false;
  if (track->w_TrackNumber < 0 || track->w_TrackNumber >= 64) return false;
  const u32 n = static_cast<u32>(track->w_TrackNumber);
  return (EVE_gpul_TrackSkipMask[n >> 5] >> (n & 31)) & 1;
}

// Keeps a track state's current event inside the track.
inline void ClampCurrent(EVE_tdst_Track* track, EVE_tdst_TrackState* state) {
  // The track must have at least one event, or the subtraction would go below zero; EVE_PlayTrack
  // returns early for empty tracks.
  if (state->uw_CurrentEvent >= track->uw_NbEvents) state->uw_CurrentEvent = track->uw_NbEvents - 1;
}

void CaptureRootMatrix(OBJ_tdst_GameObject* target) {
  OBJ_tdst_Hierarchy* h = OBJ_pst_GetHierarchy(target);
  // An object with a hierarchy gives its local matrix, any other its absolute one.
  const MATH_tdst_Matrix* source = h ? &h->st_LocalMatrix : OBJ_pst_GetAbsoluteMatrix(target);
  if (EVE_gpst_RootMatrix) {
    *EVE_gpst_RootMatrix = *source;
  } else {
    const MATH_tdst_Matrix copy = *source;  // the block moves when it grows
    OBJ_SetAnimRootMatrix(target, &copy);
    // Fetched again after the set call, so that the next capture for this object can write
    // straight into the block.
    EVE_gpst_RootMatrix = OBJ_pst_GetAnimRootMatrix(target);
  }
}

}  // namespace

// ---------------------------------------------------------------------------
// Per-world and per-object update.

void EVE_UpdateWorld(WOR_tdst_World* world) {
  TAB_tdst_Table* table = &world->st_EventObjects;
  if (table->pul_Base) {
    // Key-table elements {object word, cached identity}; empty slots and
    // holes are skipped.
    for (u32* e = TAB_pul_Base(table); e < TAB_pul_Next(table); e += 2) {
      if (TAB_IsEmptyEntry(e[0])) continue;
      OBJ_tdst_GameObject* o = plat::WordToPtr<OBJ_tdst_GameObject>(e[0]);
      if (!(o->ul_StatusFlags & OBJ_C_StatusFlag_Ready)) continue;
      OBJ_tdst_BehaviourParts* beh = o->pst_Behaviour.get();
      if (!beh || !beh->pst_Events) continue;
      if (o->ul_StatusFlags & OBJ_C_StatusFlag_Disabled) continue;
      // With this AI flag set, an object whose fade value is 0 does not play its events.
      if ((beh->uw_AIFlags & 0x4) && o->uc_Fade == 0) continue;
      EVE_tdst_ObjectEvents* data = beh->pst_Events.get();
      // EVE_PlayObjectEvents takes the owner from the global for the time factor and for tracks
      // without an object, so these are set before the call.
      EVE_gpst_CurrentOwner = o;
      EVE_gpst_CurrentData = data;
      EVE_gpst_CurrentListTracks = data->pst_ListTracks.get();
      EVE_gpst_RootMatrix = OBJ_pst_GetAnimRootMatrix(o);
      EVE_PlayObjectEvents(data, nullptr);
    }
  }
  // EVE_RunAICall returns at once while there is no current track, so no call can act on a track
  // left over from this walk.
  EVE_gpst_CurrentTrack = nullptr;
}

// Returns 1 when at least one track reported the end of its animation. The leftover time handed
// back is that of track 0 alone, in unscaled seconds, and 0 if track 0 did not end.
i32 EVE_PlayObjectEvents(EVE_tdst_ObjectEvents* data, float* leftover) {
  if (!data || !data->pst_ListTracks || !data->pst_States) return 0;
  EVE_tdst_ListTracks* list = data->pst_ListTracks.get();
  EVE_tdst_TrackState* states = data->pst_States.get();

  OBJ_tdst_GameObject* savedGO = EVE_gpst_CurrentGO;
  EVE_tdst_Track* savedTrack = EVE_gpst_CurrentTrack;
  EVE_tdst_TrackState* savedState = EVE_gpst_CurrentState;

  const float savedFrameTime = ENG_gf_FrameTime;
  const float factor = TimeFactor(EVE_gpst_CurrentOwner);
  // EVE_PlayTrack reads its step from this global, so the owner's time factor is applied here and
  // undone after the loop. A factor of 0.5 turns a step of 1/60 second into 1/120.
  ENG_gf_FrameTime = savedFrameTime * factor;

  i32 result = 0;
  i32 track0Ended = 0;
  float track0Leftover = 0.0f;
  OBJ_tdst_GameObject* lastTarget = savedGO;
  i32 restarts = 0;
  // The smaller count bounds the loop, so neither the track array nor the state array is read past
  // its end.
  const u32 count = list->uw_NbTracks < data->uw_NbStates ? list->uw_NbTracks : data->uw_NbStates;

  for (u32 i = 0; i < count; ++i) {
    EVE_tdst_Track* track = list->dst_Track.get() + i;
    EVE_tdst_TrackState* state = states + i;
    OBJ_tdst_GameObject* target = Target(track);

    // Outside the world update, tracks from the third on that begin with an interpolation key are
    // passed over while the object is not being drawn. The object tested is the target of the last
    // track played, not that of this track, and on the first pass it is the caller's current
    // object.
    if (!EVE_gb_WorldUpdate && i >= 2 && lastTarget &&
        ((lastTarget->ul_StatusFlags & OBJ_C_StatusFlag_NotDrawnYet) ||
         !(lastTarget->ul_StatusFlags & OBJ_C_StatusFlag_InDisplayList)) &&
        track->uw_NbEvents && EVE_w_EventType(EVE_GetEvent(track, state, 0)) == EVE_C_EventType_InterpolationKey) {
      ANI_ClearAnimFlags(lastTarget, 0x1);
      continue;
    }
    if (!(state->uw_Flags & EVE_C_State_Running) || (state->uw_Flags & EVE_C_State_Suspended)) continue;

    EVE_gpst_CurrentTrack = track;
    EVE_gpst_CurrentState = state;
    EVE_gpst_CurrentGO = target;
    lastTarget = target;
    // Each track may have a different target, so the root matrix is switched for the step and put
    // back afterwards.
    MATH_tdst_Matrix* savedRoot = EVE_gpst_RootMatrix;
    EVE_gpst_RootMatrix = target ? OBJ_pst_GetAnimRootMatrix(target) : nullptr;
    // Cleared before each track so that the check at the end of the loop body sees a request from
    // this track alone.
    EVE_gb_Restart = 0;
    float trackLeftover = 0.0f;
    if (EVE_PlayTrack(track, state, 1, &trackLeftover)) {
      result = 1;
      if (i == 0) {
        track0Ended = 1;
        track0Leftover = trackLeftover;
      }
    }
    EVE_gpst_RootMatrix = savedRoot;

    if (EVE_gb_WorldUpdate && target) {
      if (target->ul_IdentityFlags & OBJ_C_IdentityFlag_AnimRoot) {
        // The flag is down during this call, so code that tests it does not take the call for part
        // of the world update.
        EVE_gb_WorldUpdate = 0;
        ANI_UpdateRootMatrices(target, 3);
        EVE_gb_WorldUpdate = 1;
      }
      if ((target->ul_IdentityFlags & OBJ_C_IdentityFlag_Dyna) && target->pst_Body && target->pst_Body->pst_Dyna) {
        DYN_tdst_Dynamics* dyna = target->pst_Body->pst_Dyna.get();
        const u32 flags = DYN_GetDynamicsFlags(dyna);
        DYN_SetDynamicsFlags(dyna, flags | 0x800000, flags);
      }
    }
    // When the restarts are used up the request is ignored and the loop goes on with the next
    // track, so the frame still ends.
    if (EVE_gb_Restart && restarts < kMaxRestartsPerCall) {
      ++restarts;
      EVE_gb_Restart = 0;
      // The loop's increment wraps this value round to 0, which is well defined for an unsigned
      // index.
      i = static_cast<u32>(-1);  // every track plays again in this frame
    }
  }

  ENG_gf_FrameTime = savedFrameTime;
  EVE_gpst_CurrentGO = savedGO;
  EVE_gpst_CurrentTrack = savedTrack;
  EVE_gpst_CurrentState = savedState;
  // Dividing by the factor turns scaled time back into the caller's time: 0.004 left at factor 0.5
  // is 0.008. A factor of 0 does not reach the division, because a zero step cannot report an end.
  if (leftover) *leftover = track0Ended ? track0Leftover / factor : 0.0f;
  return result;
}

// Steps one track by a given time, which may be negative and is not scaled by the owner's time
// factor. With bAnimStep at 0 the step cannot report an animation end, so the result is 0.
i32 EVE_PlayRecordedTrack(OBJ_tdst_GameObject* owner, EVE_tdst_ListTracks* list, EVE_tdst_TrackState* state,
                          EVE_tdst_Track* track, float frameTime) {
  EVE_gpst_CurrentOwner = owner;
  EVE_gpst_CurrentListTracks = list;
  EVE_gpst_CurrentTrack = track;
  EVE_gpst_CurrentState = state;
  EVE_gpst_CurrentGO = Target(track);
  const float saved = ENG_gf_FrameTime;
  ENG_gf_FrameTime = frameTime;
  EVE_gb_Restart = 0;
  EVE_gb_RecorderPlayback = 1;
  const i32 r = EVE_PlayTrack(track, state, 0, nullptr);
  ENG_gf_FrameTime = saved;
  EVE_gb_RecorderPlayback = 0;
  EVE_gpst_CurrentTrack = nullptr;
  return r;
}

// ---------------------------------------------------------------------------
// The track step.

i32 EVE_PlayTrack(EVE_tdst_Track* track, EVE_tdst_TrackState* state, i32 bAnimStep, float* leftover) {
  if (!track->uw_NbEvents || !track->dst_Event) return 0;
  const float frameTime = ENG_gf_FrameTime;
  float remaining = frameTime;
  const u16 last = track->uw_NbEvents - 1;
  OBJ_tdst_GameObject* target = EVE_gpst_CurrentGO;
  ClampCurrent(track, state);
  auto store = [&](float v) {
    if (leftover) *leftover = v;
  };

  // An animation step that reached the end parks the track at the end of its last event; the wrap
  // to the start happens here, on the next forward step. The exact comparison works because the
  // parked time came from the same Duration calculation.
  if (bAnimStep && frameTime > 0.0f && state->uw_CurrentEvent == last &&
      state->f_Time == Duration(EVE_GetEvent(track, state, last)) && (track->uw_Flags & EVE_C_Track_Loop)) {
    state->uw_CurrentEvent = 0;
    state->uw_Flags &= ~EVE_C_State_Done;
  }

  // Events that take no time (zero-length events round a looping track, a
  // goto onto itself or into a ring of gotos) could hold the step forever:
  // once every event has been passed twice without time going by, the step
  // ends where it stands.
  float lastRemaining = remaining;
  // With 3 events the limit is 8 passes without progress; the ninth ends the step.
  u32 idle = 0;
  for (;;) {
    if (remaining != lastRemaining) {
      lastRemaining = remaining;
      idle = 0;
    } else if (++idle > 2u * track->uw_NbEvents + 2u) {
      store(remaining);
      return 0;
    }
    EVE_tdst_Event* ev = EVE_GetEvent(track, state, state->uw_CurrentEvent);
    EVE_gpst_CurrentEvent = ev;
    EVE_gf_TimeBefore = frameTime - remaining;
    const float d = Duration(ev);

    // Advance inside the event.
    const float sum = remaining + state->f_Time;
    // Going backwards past the start of the event: at 0.01 with -0.03 to spend, -0.01 is used here
    // and -0.02 is left for the event before.
    if (sum < 0.0f) {
      EVE_gf_TimeInEvent = -state->f_Time;
      state->f_Time = 0.0f;
      remaining -= EVE_gf_TimeInEvent;
      // Rounding can leave a tiny remainder; it is set to exactly zero because the tests below
      // compare with zero.
      if (std::fabs(remaining) < 1e-6f) remaining = 0.0f;
    } else if (sum > d) {
      // Going forwards past the end: only the time up to the end is used, and the rest goes on to
      // the following event.
      EVE_gf_TimeInEvent = d - state->f_Time;
      remaining -= EVE_gf_TimeInEvent;
      state->f_Time = d;
    } else {
      EVE_gf_TimeInEvent = remaining;
      state->f_Time += remaining;
      remaining = 0.0f;
    }

    // Root-matrix capture on entering the event.
    if ((ev->uw_Flags & EVE_C_EventFlag_RootMatrix) && !(state->uw_Flags & EVE_C_State_Done) &&
        EVE_gpst_CurrentListTracks && !(EVE_gpst_CurrentListTracks->uw_Flags & EVE_C_List_NoRootMatrix) &&
        frameTime >= 0.0f && EVE_gb_CaptureRootMatrix && target) {
      CaptureRootMatrix(target);
    }

    // The action.
    const u16 type = EVE_w_EventType(ev);
    // A run-once event acts until Done is set; other events act on each step that touches them.
    if (!(ev->uw_Flags & EVE_C_EventFlag_RunOnce) || !(state->uw_Flags & EVE_C_State_Done)) {
      if (!Skipped(track)) {
        switch (type) {
          case EVE_C_EventType_AICall:
            // Script calls are not repeated while the recorder rewinds.
            if (!VCR_IsRewinding()) EVE_RunAICall(ev);
            if (ev->uw_Flags & EVE_C_EventFlag_WaitFalse)
              ERR_AssertFailed(1, "EVEplay", 741, "!(pst_Current->uw_Flags & 0x0008)",
                               "EVE_C_EventFlag_WaitFalse no longer supported", nullptr, 1);
            if (ev->uw_Flags & EVE_C_EventFlag_WaitTrue)
              ERR_AssertFailed(1, "EVEplay", 742, "!(pst_Current->uw_Flags & 0x0010)",
                               "EVE_C_EventFlag_WaitTrue no longer supported", nullptr, 1);
            break;
          case EVE_C_EventType_InterpolationKey:
            // A key that is merely passed over in mid-step is not played; only the one where the
            // step comes to rest, or the last one of the track, is.
            if (remaining == 0.0f || state->uw_CurrentEvent == last) EVE_PlayKey(ev);
            break;
          case EVE_C_EventType_TrackStates:
            EVE_PlayTrackStatesEvent(ev);
            break;
          case EVE_C_EventType_GotoLabel: {
            const i32 index = EVE_FindLabel(track, ev->uw_Flags & EVE_C_EventLabelMask, nullptr);
            if (index >= 0) {
              state->uw_CurrentEvent = static_cast<u16>(index);
              state->f_Time = 0.0f;
              // Goes back to the top of the event loop without marking Done, so the labelled event
              // gets its pass in this same step even when no time is left.
              continue;
            }
            break;
          }
          case EVE_C_EventType_GotoLabelRestart: {
            float before = 0.0f;
            const i32 index = EVE_FindLabel(track, ev->uw_Flags & EVE_C_EventLabelMask, &before);
            if (index >= 0) {
              EVE_SetAllTracksToLabelTime(before);
              EVE_gb_Restart = 1;
              // This track's own state has just been moved with the others, so the step must not
              // go on with its old position; EVE_PlayObjectEvents starts again from track 0.
              return 0;
            }
            break;
          }
          case EVE_C_EventType_RecordedState:
            EVE_PlayStateEvent(ev, state);
            break;
          default:
            break;
        }
      }
    }

    // Recorded-state events of subtype 4 keep playing on every step.
    bool setDone = true;
    if (type == EVE_C_EventType_RecordedState && ev->p_Data && !(ev->p_Data & 1)) {
      const u8* block = plat::WordToPtr<const u8>(ev->p_Data);
      // The subtype is a 16-bit little-endian value, so bytes 04 00 read as 4. Leaving Done clear
      // lets even a run-once event act again.
      if ((block[2] | (block[3] << 8)) == 4) setDone = false;
    }
    if (setDone) state->uw_Flags |= EVE_C_State_Done;
    // When a rewind comes to rest on a run-once event, the event is made ready to act again.
    if (VCR_IsRewinding() && (ev->uw_Flags & EVE_C_EventFlag_RunOnce) && std::fabs(remaining) < 1e-6f)
      state->uw_Flags &= ~EVE_C_State_Done;

    // A zero frame time gives the current event exactly one pass and does not move the track,
    // apart from gotos.
    if (remaining == 0.0f || frameTime == 0.0f) {
      store(remaining);
      return 0;
    }

    // Only an interpolation key that drives the owner itself, not another object, can end an
    // animation step.
    const bool animEnd = bAnimStep && target == EVE_gpst_CurrentOwner && EVE_gpst_CurrentOwner &&
                         (EVE_gpst_CurrentOwner->ul_IdentityFlags & OBJ_C_IdentityFlag_Anims) &&
                         type == EVE_C_EventType_InterpolationKey;
    if (frameTime > 0.0f) {
      if (state->uw_CurrentEvent >= last) {
        if (track->uw_Flags & EVE_C_Track_StopOnLast) {
          state->f_Time = d;
          // EVE_PlayObjectEvents passes over tracks that are not running. This test comes before
          // the loop test, so a track with both flags stops.
          state->uw_Flags &= ~EVE_C_State_Running;
          store(remaining);
          return 0;
        }
        const bool loops = track->uw_Flags & EVE_C_Track_Loop;
        if (loops) {
          state->uw_Flags &= ~EVE_C_State_Done;
          state->uw_CurrentEvent = 0;
          state->f_Time = 0.0f;
        }
        // Overrides the loop reset just above: the track is parked at its end and the unspent time
        // goes to the caller instead of into a new round.
        if (animEnd) {
          store(remaining);
          state->f_Time = d;
          state->uw_CurrentEvent = last;
          return 1;
        }
        if (!loops) {
          // Past the end of a track that neither loops nor stops: the step
          // ends there and the track stays on its last event.
          state->f_Time = d;
          store(remaining);
          return 0;
        }
      } else {
        state->uw_Flags &= ~EVE_C_State_Done;
        state->uw_CurrentEvent++;
        state->f_Time = 0.0f;
      }
    } else {
      if (state->uw_CurrentEvent == 0) {
        // Playing backwards without looping, the track stays at time 0 of its first event.
        if (!(track->uw_Flags & EVE_C_Track_Loop)) {
          store(remaining);
          return 0;
        }
        state->uw_Flags &= ~EVE_C_State_Done;
        state->uw_CurrentEvent = last;
        // Entering an event backwards starts at its end, so the remaining negative time counts
        // down from there.
        state->f_Time = Duration(EVE_GetEvent(track, state, last));
        if (animEnd) {
          store(remaining);
          return 1;
        }
      } else {
        state->uw_Flags &= ~EVE_C_State_Done;
        state->uw_CurrentEvent--;
        state->f_Time = Duration(EVE_GetEvent(track, state, state->uw_CurrentEvent));
      }
    }
  }
}

// ---------------------------------------------------------------------------
// Labels.

i32 EVE_FindLabel(EVE_tdst_Track* track, u16 label, float* timeBefore) {
  float t = 0.0f;
  // The state belongs to the current track only, so a lookup in another track passes none.
  EVE_tdst_TrackState* state = (track == EVE_gpst_CurrentTrack) ? EVE_gpst_CurrentState : nullptr;
  for (u32 i = 0; i < track->uw_NbEvents; ++i) {
    EVE_tdst_Event* e = EVE_GetEvent(track, state, i);
    // A goto keeps its destination label in the same bits, so without the second test it could
    // find itself.
    if ((e->uw_Flags & EVE_C_EventLabelMask) == label &&
        !(e->uw_Flags & (EVE_C_EventType_GotoLabel | EVE_C_EventType_GotoLabelRestart))) {
      if (timeBefore) *timeBefore = t;
      return static_cast<i32>(i);
    }
    t += Duration(e);
  }
  return -1;
}

// Turns a track time into an event and a time inside it; the track needs at least one event. With
// events of 30 and 60 frames, 0.75 gives event 1 at 0.25, while 0.49 is less than a frame from the
// end of event 0 and gives event 1 at 0. Times past the end give the end of the last event.
void EVE_FindEventAtTime(EVE_tdst_Track* track, EVE_tdst_TrackState* state, float t, u16* index, float* time) {
  const u16 n = track->uw_NbEvents;
  for (u16 i = 0; i < n; ++i) {
    const float d = Duration(EVE_GetEvent(track, state, i));
    if (t <= d) {
      if (d - t < kFrame) {
        if (i + 1 < n) {
          *index = i + 1;
          *time = 0.0f;
        } else {
          // Within a frame of the end of the last event: the end of that event.
          *index = i;
          *time = d;
        }
      } else {
        *index = i;
        *time = t;
      }
      return;
    }
    t -= d;
  }
  *index = n - 1;
  *time = Duration(EVE_GetEvent(track, state, n - 1));
}

// Moves all tracks of the current object to the same moment, so they stay in step after a
// restarting goto. Whether a track is running or suspended does not change.
void EVE_SetAllTracksToLabelTime(float t) {
  EVE_tdst_ListTracks* list = EVE_gpst_CurrentListTracks;
  EVE_tdst_ObjectEvents* data = EVE_gpst_CurrentData;
  if (!list || !data || !data->pst_States) return;
  for (u32 i = 0; i < list->uw_NbTracks && i < data->uw_NbStates; ++i) {
    EVE_tdst_Track* track = list->dst_Track.get() + i;
    if (!track->uw_NbEvents) continue;
    EVE_tdst_TrackState* state = data->pst_States.get() + i;
    u16 index = 0;
    float time = 0.0f;
    EVE_FindEventAtTime(track, state, t, &index, &time);
    // The events landed on count as newly entered, so run-once actions can happen again.
    state->uw_Flags &= ~EVE_C_State_Done;
    state->uw_CurrentEvent = index;
    state->f_Time = time;
  }
}

// ---------------------------------------------------------------------------
// AI calls.

namespace {
// A node list runs only when an end node closes it inside its bytes; the
// interpreter walks the nodes until it meets one.
bool AICallIsClosed(const u8* d) {
  u32 bytes;
  std::memcpy(&bytes, d, 4);
  // The size includes its own 4 bytes and each node takes 8, with the category in its last byte. A
  // size of 28 means 3 nodes, checked at bytes 11, 19 and 27; a size below 4 means none.
  const u32 n = bytes >= 4 ? (bytes - 4) / 8 : 0;
  for (u32 k = 0; k < n; ++k)
    if (d[4 + 8 * k + 7] == AI_C_Category_End) return true;
  return false;
}
}  // namespace

// Runs the event's node list on the object or bone that the current track drives. An odd p_Data is
// not treated as an address.
void EVE_RunAICall(EVE_tdst_Event* event) {
  EVE_tdst_Track* track = EVE_gpst_CurrentTrack;
  if (!track) return;
  if (EVE_gb_AnimDriven && !(track->uw_Flags & EVE_C_Track_AIEvenAnimDriven)) return;
  if (!event->p_Data || (event->p_Data & 1)) return;
  if (!AICallIsClosed(plat::WordToPtr<u8>(event->p_Data))) {
    LOG_Printf("[Error] EVE_RunAICall() - node list without an end node, the call is skipped\n");
    return;
  }

  OBJ_tdst_GameObject* savedCurrent = AI_gpst_CurrentGameObject;
  OBJ_tdst_GameObject* savedApply = AI_gpst_ApplyGameObject;
  AI_tdst_Function* savedFunction = AI_gpst_CurrentFunction;
  AI_tdst_Instance* savedInstance = AI_gpst_CurrentInstance;
  const i32 savedOffset = AI_gi_StackOffset;
  const i32 savedLevel = AI_gi_StackLevel;

  AI_gpst_CurrentFunction = nullptr;
  AI_gpst_CurrentInstance = nullptr;
  AI_gpst_ApplyInstance = nullptr;

  OBJ_tdst_GameObject* go = track->pst_GO ? track->pst_GO.get() : EVE_gpst_CurrentOwner;
  OBJ_tdst_GameObject* target = nullptr;
  // Track number -1 means the object itself; other numbers are bone indices on an animated object.
  // If neither fits, the nodes are not run.
  if (track->w_TrackNumber == -1) {
    target = go;
  } else if (go && (go->ul_IdentityFlags & OBJ_C_IdentityFlag_Anims) && track->w_TrackNumber >= 0 &&
             static_cast<u32>(track->w_TrackNumber) < ANI_GetBoneCount(go)) {
    target = ANI_GetBone(go, static_cast<u32>(track->w_TrackNumber));
  }
  if (target) {
    AI_gpst_ApplyGameObject = target;
    AI_gpst_CurrentGameObject = target;
    AI_gi_StackOffset += 128;
    AI_gi_StackLevel += 128;
    // The node list: {u32 byte size, nodes}.
    AI_InterpretNodes(reinterpret_cast<AI_tdst_Node*>(plat::WordToPtr<u8>(event->p_Data) + 4));
    if (AI_gi_StackOffset != 0 && AI_gpuc_Stack && EVE_gpst_CurrentState) {
      u32 value;
      std::memcpy(&value, AI_gpuc_Stack, 4);
      // The first four bytes of the stack are split into two halves: 0x00050010 gives a ring size
      // of 16 and a ring start of 5.
      EVE_gpst_CurrentState->uw_RingSize = static_cast<u16>(value);
      EVE_gpst_CurrentState->uw_RingStart = static_cast<u16>(value >> 16);
    }
    AI_gpst_CurrentGameObject = savedCurrent;
    AI_gpst_ApplyGameObject = savedApply;
    AI_gpst_CurrentFunction = savedFunction;
    AI_gpst_CurrentInstance = savedInstance;
    // The saved values are put back rather than 128 subtracted, so anything the nodes left on the
    // stack is dropped.
    AI_gi_StackOffset = savedOffset;
    AI_gi_StackLevel = savedLevel;
    AI_gpst_ApplyInstance = savedInstance;
  }
}

// ---------------------------------------------------------------------------
// Track operations.

void EVE_ResetTrack(EVE_tdst_ObjectEvents* data, u32 index) {
  // An index outside either array is ignored, which lets EVE_ResetAllTracks loop over the track
  // count alone.
  if (!data || !data->pst_ListTracks || !data->pst_States || index >= data->uw_NbStates ||
      index >= data->pst_ListTracks->uw_NbTracks)
    return;
  EVE_tdst_TrackState* s = data->pst_States.get() + index;
  const EVE_tdst_Track* t = data->pst_ListTracks->dst_Track.get() + index;
  s->f_Time = 0.0f;
  s->uw_CurrentEvent = 0;
  s->uw_Flags &= ~(EVE_C_State_Running | EVE_C_State_Suspended | EVE_C_State_Done);
  // After a reset, only tracks marked to run from the beginning are running.
  if (t->uw_Flags & EVE_C_Track_RunningInit) s->uw_Flags |= EVE_C_State_Running;
}

void EVE_ResetAllTracks(EVE_tdst_ObjectEvents* data) {
  if (!data || !data->pst_ListTracks) return;
  for (u32 i = 0; i < data->pst_ListTracks->uw_NbTracks; ++i) EVE_ResetTrack(data, i);
}

void EVE_ActivateTrack(EVE_tdst_TrackState* state, i32 bActive) {
  if (!state) return;
  if (bActive) {
    // Activating a running track changes nothing: it does not rewind, and if suspended it stays
    // suspended.
    if (state->uw_Flags & EVE_C_State_Running) return;
    state->f_Time = 0.0f;
    state->uw_CurrentEvent = 0;
    state->uw_Flags = (state->uw_Flags | EVE_C_State_Running) & ~(EVE_C_State_Suspended | EVE_C_State_Done);
  } else {
    // The position is kept for now, but the next activation starts from the first event.
    state->uw_Flags &= ~EVE_C_State_Running;
  }
}

void EVE_ActivateAllTracks(EVE_tdst_ObjectEvents* data, i32 bActive) {
  if (!data || !data->pst_States) return;
  for (u32 i = 0; i < data->uw_NbStates; ++i) EVE_ActivateTrack(data->pst_States.get() + i, bActive);
}

// Unlike deactivation followed by activation, suspending keeps the position, so the track later
// goes on where it stopped.
void EVE_SuspendTrack(EVE_tdst_TrackState* state, i32 bSuspend) {
  if (!state) return;
  if (bSuspend)
    state->uw_Flags |= EVE_C_State_Suspended;
  else
    state->uw_Flags &= ~EVE_C_State_Suspended;
}

void EVE_SuspendAllTracks(EVE_tdst_ObjectEvents* data, i32 bSuspend) {
  if (!data || !data->pst_States) return;
  for (u32 i = 0; i < data->uw_NbStates; ++i) EVE_SuspendTrack(data->pst_States.get() + i, bSuspend);
}

u16 EVE_GetTrackFrameCount(EVE_tdst_ListTracks* list, u32 index) {
  if (!list || !list->dst_Track || index >= list->uw_NbTracks) return 0;
  EVE_tdst_Track* t = list->dst_Track.get() + index;
  if (!t->dst_Event) return 0;
  // The sum is held in 16 bits and wraps at 65536 frames, a little over 18 minutes.
  u16 sum = 0;
  for (u32 i = 0; i < t->uw_NbEvents; ++i) sum = static_cast<u16>(sum + t->dst_Event.get()[i].uw_NumFrames);
  return sum;
}

// Gives position and length in seconds, both 0 for a bad index or an empty track. With events of
// 30 and 60 frames, 0.25 into the second gives 0.75 of 1.5. Either output pointer may be null.
void EVE_GetTrackTime(EVE_tdst_ObjectEvents* data, u32 index, float* current, float* total) {
  float c = 0.0f, tot = 0.0f;
  if (data && data->pst_ListTracks && data->pst_States && index < data->pst_ListTracks->uw_NbTracks &&
      index < data->uw_NbStates) {
    EVE_tdst_Track* t = data->pst_ListTracks->dst_Track.get() + index;
    EVE_tdst_TrackState* s = data->pst_States.get() + index;
    if (t->dst_Event && t->uw_NbEvents) {
      for (u32 i = 0; i < t->uw_NbEvents; ++i) {
        const float d = Duration(EVE_GetEvent(t, s, i));
        if (i < s->uw_CurrentEvent) c += d;
        tot += d;
      }
      c += s->f_Time;
    }
  }
  if (current) *current = c;
  if (total) *total = tot;
}

void EVE_SetAllTracksTime(EVE_tdst_ObjectEvents* data, float t) {
  if (!data || !data->pst_ListTracks || !data->pst_States) return;
  EVE_tdst_ListTracks* list = data->pst_ListTracks.get();
  for (u32 i = 0; i < list->uw_NbTracks && i < data->uw_NbStates; ++i) {
    EVE_tdst_Track* track = list->dst_Track.get() + i;
    EVE_tdst_TrackState* s = data->pst_States.get() + i;
    if (!track->uw_NbEvents || !track->dst_Event) continue;
    float left = t;
    s->uw_CurrentEvent = 0;
    s->f_Time = 0.0f;
    bool inside = false;
    while (s->uw_CurrentEvent < track->uw_NbEvents) {
      const float d = Duration(EVE_GetEvent(track, s, s->uw_CurrentEvent));
      // A time exactly on a boundary belongs to the next event: with events of 30 and 60 frames,
      // 0.5 gives event 1 at 0. There is no one-frame snapping as in EVE_FindEventAtTime.
      if (left < d) {
        inside = true;
        break;
      }
      left -= d;
      s->uw_Flags |= EVE_C_State_Done;
      // Stops on the last event so that the index stays inside the track.
      if (s->uw_CurrentEvent + 1 >= track->uw_NbEvents) break;
      s->uw_CurrentEvent++;
    }
    s->f_Time = inside ? left : 0.0f;
  }
}

void EVE_SetAllTracksToEnd(EVE_tdst_ObjectEvents* data) {
  if (!data || !data->pst_ListTracks || !data->pst_States) return;
  EVE_tdst_ListTracks* list = data->pst_ListTracks.get();
  for (u32 i = 0; i < list->uw_NbTracks && i < data->uw_NbStates; ++i) {
    EVE_tdst_Track* track = list->dst_Track.get() + i;
    if (!track->uw_NbEvents || !track->dst_Event) continue;
    EVE_tdst_TrackState* s = data->pst_States.get() + i;
    s->uw_CurrentEvent = track->uw_NbEvents - 1;
    // This is the same parked position that EVE_PlayTrack looks for, so a looping track wraps to
    // its start on the next forward animation step. The state flags are left as they are.
    s->f_Time = Duration(EVE_GetEvent(track, s, s->uw_CurrentEvent));
  }
}
