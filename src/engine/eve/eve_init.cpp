// Events data lifetime: creation, state arrays, release of shared track
// lists, the recorder's ring tracks and their preallocated event data.
#include <cstring>

#include "base/loader/loader.h"
#include "base/log/log.h"
#include "base/memory/allocator.h"
#include "engine/eve/eve.h"
#include "engine/obj/obj.h"

namespace {


template <class T>
T* NewZeroed(u32 count = 1) {
  return static_cast<T*>(MEM_AllocZeroed(count * static_cast<u32>(sizeof(T))));
}

[[noreturn]] void PreallocStop(const char* message) {
  ERR_AssertFailed(1, "EVEinit", __LINE__, "0", message, nullptr, 1);
}

}  // namespace

// The animation root matrix sits last in the object's matrix block; the
// block grows by one matrix the first time the object gets one.
void OBJ_SetAnimRootMatrix(OBJ_tdst_GameObject* object, const MATH_tdst_Matrix* matrix) {
  // The matrix block is reserved at its largest size when the object is
  // made, and the root matrix is its last used slot: creating it moves
  // nothing, so every reference to the block stays valid.
  const MATH_tdst_Matrix copy = *matrix;
  object->ul_IdentityFlags |= OBJ_C_IdentityFlag_AnimRoot;
  *OBJ_pst_GetAnimRootMatrix(object) = copy;
}

EVE_tdst_ObjectEvents* EVE_CreateObjectEvents(OBJ_tdst_GameObject* object) {
  OBJ_tdst_BehaviourParts* beh = OBJ_EnsureBehaviourParts(object);
  auto* data = NewZeroed<EVE_tdst_ObjectEvents>();
  auto* list = NewZeroed<EVE_tdst_ListTracks>();
  list->ul_RefCount = 1;
  data->pst_ListTracks = list;
  beh->pst_Events = data;
  return data;
}

void EVE_AllocStates(EVE_tdst_ObjectEvents* holder, EVE_tdst_ListTracks* list) {
  const u32 n = list ? list->uw_NbTracks : 0;
  const u32 bytes = n * static_cast<u32>(sizeof(EVE_tdst_TrackState));
  if (!holder->pst_States || holder->uw_NbStates == 0) {
    MEM_Free(holder->pst_States.get());
    holder->pst_States = static_cast<EVE_tdst_TrackState*>(MEM_AllocZeroed(bytes));
  } else if (holder->uw_NbStates < n) {
    holder->pst_States = static_cast<EVE_tdst_TrackState*>(
        Allocator::ReallocOrThrow(MEM_GetDefaultAllocator(), holder->pst_States.get(), bytes));
  }
  if (holder->uw_NbStates < n) holder->uw_NbStates = static_cast<u16>(n);
  std::memset(holder->pst_States.get(), 0, holder->uw_NbStates * sizeof(EVE_tdst_TrackState));
  holder->pst_ListTracks = list;
}

void EVE_ReleaseListTracks(EVE_tdst_ListTracks* list) {
  if (!list) return;
  if (list->ul_RefCount) list->ul_RefCount--;
  if (list->ul_RefCount) return;
  for (u32 i = 0; list->dst_Track && i < list->uw_NbTracks; ++i) {
    EVE_tdst_Track* t = list->dst_Track.get() + i;
    // Loaded tracks keep their events at the end of the data block; ring
    // tracks and tracks without data have an event array of their own.
    const bool ownEvents = !t->p_Data || (t->uw_Flags & EVE_C_Track_Ring);
    MEM_Free(t->p_Data.get());
    if (ownEvents) MEM_Free(t->dst_Event.get());
  }
  MEM_Free(list->dst_Track.get());
  LOA_DeleteAddress(list);
  MEM_Free(list);
}

void EVE_FreeObjectEvents(OBJ_tdst_GameObject* object) {
  OBJ_tdst_BehaviourParts* beh = object->pst_Behaviour.get();
  if (!beh || !beh->pst_Events) return;
  EVE_tdst_ObjectEvents* data = beh->pst_Events.get();
  MEM_Free(data->pst_States.get());
  EVE_ReleaseListTracks(data->pst_ListTracks.get());
  MEM_Free(data);
  beh->pst_Events = nullptr;
}

EVE_tdst_ObjectEvents* EVE_CreateRingTracks(u32 countA, u16 capacityA, u32 countB, u16 capacityB) {
  const u32 n = countA + countB;
  auto* data = NewZeroed<EVE_tdst_ObjectEvents>();
  auto* list = NewZeroed<EVE_tdst_ListTracks>();
  data->pst_ListTracks = list;
  list->ul_RefCount = 1;
  list->uw_NbTracks = static_cast<u16>(n);
  list->dst_Track = NewZeroed<EVE_tdst_Track>(n);
  data->pst_States = NewZeroed<EVE_tdst_TrackState>(n);
  data->uw_NbStates = static_cast<u16>(n);
  for (u32 i = 0; i < n; ++i) {
    const u16 capacity = i < countA ? capacityA : capacityB;
    EVE_tdst_Track* t = list->dst_Track.get() + i;
    t->uw_Flags = EVE_C_Track_Ring;
    t->w_TrackNumber = -1;
    t->dst_Event = NewZeroed<EVE_tdst_Event>(capacity);
    EVE_tdst_TrackState* s = data->pst_States.get() + i;
    s->uw_RingSize = capacity;
    s->uw_RingStart = 0;
  }
  return data;
}

void EVE_FreeRecorderEvents(EVE_tdst_ObjectEvents* data) {
  if (!data) return;
  EVE_tdst_ListTracks* list = data->pst_ListTracks.get();
  if (list) {
    for (u32 i = 0; list->dst_Track && i < list->uw_NbTracks; ++i) {
      EVE_tdst_Track* t = list->dst_Track.get() + i;
      MEM_Free(t->p_Data.get());
      MEM_Free(t->dst_Event.get());
    }
    MEM_Free(list->dst_Track.get());
    MEM_Free(list);
  }
  MEM_Free(data->pst_States.get());
  MEM_Free(data);
}

void EVE_PreallocTrackEvent(EVE_tdst_Track* track, EVE_tdst_TrackState* state, u16 type, u16 flags,
                            OBJ_tdst_GameObject* object) {
  switch (type) {
    case EVE_C_EventType_Plain:
      break;
    case EVE_C_EventType_InterpolationKey:
      EVE_PreallocKeyEvents(track, state, type, flags);
      break;
    case EVE_C_EventType_TrackStates:
    case EVE_C_EventType_RecordedState:
      EVE_PreallocStateEvents(track, state, type, flags, object);
      break;
    case EVE_C_EventType_AICall:
    case EVE_C_EventType_GotoLabel:
    case EVE_C_EventType_GotoLabelRestart:
      PreallocStop("Unsupported event type in EVE_PreallocTrackEvent");
    default:
      PreallocStop("Unknown Event type in EVE_PreallocTrackEvent");
  }
}
