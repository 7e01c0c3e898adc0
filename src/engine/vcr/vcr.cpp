// The time recorder: registration of objects, sampling while recording,
// and the rewind that plays the samples backwards.
#include "engine/vcr/vcr.h"

#include <cstring>

#include "ai/interp/ai.h"
#include "ai/interp/ai_exec.h"
#include "base/clock/engine_clock.h"
#include "base/memory/allocator.h"
#include "collision/col/broad_phase.h"
#include "collision/col/col.h"
#include "collision/dyn/dyn.h"
#include "engine/ani/ani.h"
#include "engine/eve/eve_state.h"
#include "engine/obj/obj.h"
#include "engine/world/world.h"
#include "engine/world/world_manage.h"
#include "modifiers/mdf/mdf.h"
#include "collision/col/col_pass.h"
#include "collision/col/col_res.h"
#include "sound/sndi/sndi.h"

// Keeps one record per registered object, holding ring tracks of timed events, and plays them
// backwards on a rewind. A sample gives a track's open event its length and appends a new open
// one, so a length is settled at the next sample. VCR_Update takes the periodic samples.
// VCR_StartRewind moves the tracks to their end, VCR_PlaybackStep steps them back frame by frame,
// and EndRewind cuts what was undone and sets the game clock to the point reached. The functions
// share the recorder in VCR_gpst_Recorder, which VCR_Create returns but does not store there.
VCR_tdst_Recorder* VCR_gpst_Recorder = nullptr;

// A kind's place in this table is its index in ac_Track and kRules, and kIndexOfBit holds the
// inverse mapping. A change of order has to be made in all of them, and the first kFirstGroup
// places must stay the kinds that are not tied to the global sample.
const u32 VCR_gaul_KindOrder[VCR_C_NbKinds] = {
    VCR_C_Kind_Action,   VCR_C_Kind_Blend,          VCR_C_Kind_Layer,       VCR_C_Kind_Father, VCR_C_Kind_Position,
    VCR_C_Kind_Rotation, VCR_C_Kind_Points,         VCR_C_Kind_AI,          VCR_C_Kind_Dynamics,
    VCR_C_Kind_FatherSnapshot, VCR_C_Kind_TrackStates, VCR_C_Kind_Rope, VCR_C_Kind_Type31,
};

namespace {

constexpr u32 kFirstGroup = 7;  // kinds of the 151-event group, at the head of the order
// Sampling periods in microseconds: 0.5 s for a global sample, 0.1 s for an object sample, and 30
// s and 5 s as the longest age of an open secondary-action or father event.
constexpr i64 kGlobalPeriod = 500000;
constexpr i64 kObjectPeriod = 100000;
constexpr i64 kLayerPeriod = 30000000;
constexpr i64 kFatherPeriod = 5000000;
// At 1000 microseconds per unit this is 65000 units, just under the 65535 that a 16-bit event
// length can hold.
constexpr i64 kMaxDuration = 65000000;
constexpr u32 kClearedRing = 18;
constexpr u32 kInitialCapacity = 20;

// An object gets the kind when its uw_AIFlags share a bit with custom; type and subtype then
// choose the events preallocated for the track. Rope and Type31 share bit 0x0020, so VCR_AddObject
// tells them apart by the object's modifiers.
struct KindRule {
  u16 custom;
  u32 kind;
  u16 type;
  u16 subtype;
};
// Indexed like VCR_gaul_KindOrder.
constexpr KindRule kRules[VCR_C_NbKinds] = {
    {0x0400, VCR_C_Kind_Action, EVE_C_EventType_RecordedState, EVE_C_State_Action},
    {0x0080, VCR_C_Kind_Blend, EVE_C_EventType_RecordedState, EVE_C_State_BlendWeights},
    {0x0002, VCR_C_Kind_Layer, EVE_C_EventType_RecordedState, EVE_C_State_Secondary},
    {0x0001, VCR_C_Kind_Father, EVE_C_EventType_RecordedState, EVE_C_State_Father},
    {0x0100, VCR_C_Kind_Position, EVE_C_EventType_InterpolationKey, 0x0001},
    {0x0200, VCR_C_Kind_Rotation, EVE_C_EventType_InterpolationKey, EVE_C_Key_Quaternion},
    {0x0040, VCR_C_Kind_Points, EVE_C_EventType_RecordedState, EVE_C_State_Points},
    {0x1000, VCR_C_Kind_AI, EVE_C_EventType_RecordedState, EVE_C_State_AIInstance},
    {0x2000, VCR_C_Kind_Dynamics, EVE_C_EventType_RecordedState, EVE_C_State_Dynamics},
    {0x4000, VCR_C_Kind_FatherSnapshot, EVE_C_EventType_RecordedState, EVE_C_State_FatherSnapshot},
    {0x8000, VCR_C_Kind_TrackStates, EVE_C_EventType_TrackStates, 0},
    {0x0020, VCR_C_Kind_Rope, EVE_C_EventType_RecordedState, EVE_C_State_Rope},
    {0x0020, VCR_C_Kind_Type31, EVE_C_EventType_RecordedState, EVE_C_State_Type31},
};

VCR_tdst_Recorder* Rec() { return VCR_gpst_Recorder; }
i64 Now() { return ENG_gll_TimeMicro; }
u32 Count() { return Rec() ? Rec()->ul_NbRecords : 0; }
VCR_tdst_ObjectRecord* At(u32 i) { return Rec()->dpst_Records.get()[i].get(); }
i32* Ring() { return Rec()->pl_SampleRing.get(); }

// Any operation that finds no entry turns the recorder off.
bool NoEntry() {
  VCR_tdst_Recorder* r = Rec();
  // A missing recorder counts as having no entry, so a caller that returns on true may use Rec()
  // unchecked afterwards.
  if (!r) return true;
  if (r->ul_NbRecords == 0) {
    r->l_State = VCR_C_Off;
    return true;
  }
  return false;
}

// False for entries marked NotRecorded, which are registered without events; code that walks the
// tracks has to test this first.
bool Recorded(const VCR_tdst_ObjectRecord* e) { return !(e->ul_Kinds & VCR_C_Kind_NotRecorded) && e->pst_Events; }

// The place of each kind bit (0-13) in the creation order.
constexpr u8 kIndexOfBit[14] = {4, 5, 0, 7, 8, 9, 10, 13, 11, 6, 1, 2, 3, 12};
// Expects exactly one kind bit. Zero or several bits give VCR_C_NbKinds, which is not a valid
// index into ac_Track. For example, kind 4 is bit 2, whose place is 0, the action track.
constexpr u32 KindIndex(u32 kind) {
  if (!kind || (kind & (kind - 1))) return VCR_C_NbKinds;
  const u32 bit = static_cast<u32>(__builtin_ctz(kind));
  return bit < 14 ? kIndexOfBit[bit] : VCR_C_NbKinds;
}

// A duration in the recorder's units (ms), as the 16-bit event length.
u16 Units(i64 micro) {
  // The division drops the part below one unit: 230999 microseconds at 1000 per unit give 230.
  // Negative spans become 0 and long ones stop at 65535 instead of wrapping round.
  const i64 v = micro / Rec()->l_MicroPerUnit;
  if (v <= 0) return 0;
  return v > 0xFFFF ? 0xFFFF : static_cast<u16>(v);
}
i64 Capped(i64 micro) { return micro > kMaxDuration ? kMaxDuration : micro; }

// A track and its playback state, which sit at the same index in two parallel arrays. The default
// value has null pointers and tests false, meaning that the object has no such track.
struct Track {
  EVE_tdst_Track* t = nullptr;
  EVE_tdst_TrackState* s = nullptr;
  explicit operator bool() const { return t != nullptr; }
};

// The track of the kind at place i of the creation order, or none.
Track TrackAt(const VCR_tdst_ObjectRecord* e, u32 i) {
  const i32 t = e->ac_Track[i];
  // Registration fills ac_Track with -1, so a negative number means the kind was not chosen for
  // this object.
  if (t < 0) return {};
  return {e->pst_Tracks.get() + t, e->pst_TrackStates.get() + t};
}

Track KindOf(const VCR_tdst_ObjectRecord* e, u32 kind) { return TrackAt(e, KindIndex(kind)); }

EVE_tdst_Event* Last(const Track& k) {
  // Null for a missing track and also for an empty one, which is why the first sample after
  // registration or a reset can go through Close without harm.
  if (!k || !k.t->uw_NbEvents) return nullptr;
  return EVE_GetEvent(k.t, k.s, k.t->uw_NbEvents - 1u);
}

void Close(const Track& k, u16 units) {
  if (EVE_tdst_Event* e = Last(k)) e->uw_NumFrames = units;
}

// Unlike Close, this needs an existing track, so callers test k first. The returned event still
// has to be filled by the caller.
EVE_tdst_Event* Append(const Track& k, u16 units) {
  EVE_tdst_Event* e = EVE_AppendRingEvent(k.t, k.s);
  e->uw_NumFrames = units;
  return e;
}

// Position and rotation keys of the object's global matrix. The recorder's
// key tracks hold plain keys of one type each (a point, or a quaternion of
// four floats), made at registration: the value goes right after the header
// of the slot's own block.
u8* KeyValue(EVE_tdst_Event* e) { return plat::WordToPtr<u8>(e->p_Data) + 4; }

void RecordKey(u32 kind, const MATH_tdst_Matrix* m, EVE_tdst_Event* e) {
  // Without a matrix the event keeps the value already in its slot; its length has been set by the
  // caller either way.
  if (!m) return;
  if (kind == VCR_C_Kind_Position) {
    std::memcpy(KeyValue(e), &m->T, sizeof m->T);
  } else {
    MATH_tdst_Quaternion q;
    MATH_MatrixToQuaternion(&q, m);
    std::memcpy(KeyValue(e), &q, sizeof q);
  }
}

// A copy of the last key (duration 0) in front of a forced sample.
void CopyLastKey(const Track& k, u32 kind) {
  EVE_tdst_Event* last = Last(k);
  if (!last) return;
  // The old value is read into locals before Append, so the copy does not depend on the last
  // event's slot staying untouched.
  MATH_tdst_Vector p{};
  MATH_tdst_Quaternion q{0, 0, 0, 1};
  if (kind == VCR_C_Kind_Position) {
    if (MATH_tdst_Vector* lp = EVE_GetKeyPosition(last)) p = *lp;
  } else {
    EVE_GetKeyQuaternion(&q, last);
  }
  EVE_tdst_Event* e = Append(k, 0);
  if (kind == VCR_C_Kind_Position) {
    if (MATH_tdst_Vector* np = EVE_GetKeyPosition(e)) *np = p;
  } else {
    EVE_SetKeyQuaternion(e, &q);
  }
}

// Closes the last event of a ring track with E and appends one of length
// 1, the two slots found with one walk of the ring (Close, then Append).
EVE_tdst_Event* CloseAndAppend(const Track& k, u16 E) {
  EVE_tdst_Track* t = k.t;
  EVE_tdst_TrackState* s = k.s;
  const u32 n = t->uw_NbEvents, size = s->uw_RingSize;
  // Tracks that are not rings, or have no slots, take the general two-call path, as the index
  // arithmetic below holds for rings alone.
  if (size == 0 || !(t->uw_Flags & EVE_C_Track_Ring)) {
    Close(k, E);
    return Append(k, 1);
  }
  EVE_tdst_Event* events = t->dst_Event.get();
  // With a full ring of 8 starting at slot 3, next is 3, the oldest event. The last event is in
  // slot 2 and gets its length, slot 3 is reused, and the start moves to 4. With free slots the
  // count grows instead and the start stays.
  const u32 next = EVE_Wrap(n + s->uw_RingStart, size);
  if (n) events[next == 0 ? size - 1 : next - 1].uw_NumFrames = E;
  if (n < size) {
    t->uw_NbEvents = static_cast<u16>(n + 1);
  } else {
    s->uw_RingStart = static_cast<u16>(EVE_Wrap(s->uw_RingStart + 1u, size));
  }
  events[next].uw_NumFrames = 1;
  return events + next;
}

// The position key, then the rotation key, of an object sample.
void SampleKeys(VCR_tdst_ObjectRecord* e, u16 E) {
  const MATH_tdst_Matrix* m = OBJ_pst_GetAbsoluteMatrix(e->pst_GO.get());
  for (u32 kind : {VCR_C_Kind_Position, VCR_C_Kind_Rotation}) {
    const Track k = KindOf(e, kind);
    if (!k) continue;
    // On a forced sample the elapsed E units lie between two equal keys, and the copy's length of
    // 0 puts the new key directly after it. The change of value is thus a step, where the normal
    // path leaves it spread over E.
    if (e->b_ForceSample) {
      Close(k, E);
      CopyLastKey(k, kind);
      RecordKey(kind, m, Append(k, 1));
    } else {
      RecordKey(kind, m, CloseAndAppend(k, E));
    }
  }
}

// VCR_RecordAction and VCR_RecordLayer: close with the time since the clock
// less the offset, restart the clock, append a zero-length sample.
void RecordTimed(VCR_tdst_ObjectRecord* e, u32 kind, i64* clock, float offset) {
  Track k = KindOf(e, kind);
  if (!k) return;
  const i64 now = Now();
  const i64 o = static_cast<i64>(offset * 1e6f);
  // Example: with the clock at 2.0 s, now at 2.5 s and an offset of 0.1 s, the old event is closed
  // with 400 units and the clock restarts at 2.4 s, so the new event counts as begun 0.1 s ago.
  Close(k, Units(Capped(now - *clock - o)));
  *clock = now - o;
  EVE_RecordState(Append(k, 0), e->pst_GO.get());
  // Makes the next VCR_Update key position and rotation even if 0.1 s has not passed, and as a
  // step.
  e->b_ForceSample = 1;
}

void RecordAction(VCR_tdst_ObjectRecord* e, float offset) { RecordTimed(e, VCR_C_Kind_Action, &e->ll_ActionTime, offset); }
void RecordLayer(VCR_tdst_ObjectRecord* e, float offset) { RecordTimed(e, VCR_C_Kind_Layer, &e->ll_LayerTime, offset); }

void RecordFather(VCR_tdst_ObjectRecord* e) {
  // Leaves ll_FatherTime as it is; both callers have set it to the current time beforehand.
  Track k = KindOf(e, VCR_C_Kind_Father);
  if (!k) return;
  Close(k, Units(Capped(Now() - e->ll_FatherTime)));
  EVE_RecordState(Append(k, 1), e->pst_GO.get());
  e->b_ForceSample = 1;
}

// The father word recorded in the last father event.
u32 LastFatherWord(const Track& k) {
  EVE_tdst_StateHeader* h = EVE_GetStateBlock(Last(k));
  // The value returned here differs from EVE_C_NoFather, so a track without a readable father
  // state is not mistaken for one that recorded an object with no father.
  if (!h || h->uw_Subtype != EVE_C_State_Father) return ~EVE_C_NoFather;
  return reinterpret_cast<EVE_tdst_FatherState*>(h)->ul_Father;
}

// The record owns its events, but the game object is merely referred to and is left alone.
void FreeRecord(VCR_tdst_ObjectRecord* e) {
  EVE_FreeRecorderEvents(e->pst_Events.get());
  *e = VCR_tdst_ObjectRecord{};
  MEM_Free(e);
}

void RemoveAt(u32 i) {
  VCR_tdst_Recorder* r = Rec();
  FreeRecord(At(i));
  P32<VCR_tdst_ObjectRecord>* a = r->dpst_Records.get();
  // The last record fills the gap, so order is not kept, and a loop that removes at i has to look
  // at i again. When i is the last place, the record is moved onto itself and then cleared.
  a[i] = a[r->ul_NbRecords - 1];
  a[r->ul_NbRecords - 1] = nullptr;
  r->ul_NbRecords--;
}

// Removes from the end, so no record has to move. With the capacity back at 0, a later Push
// allocates a new array of kInitialCapacity slots.
void RemoveAll() {
  VCR_tdst_Recorder* r = Rec();
  while (r->ul_NbRecords) RemoveAt(r->ul_NbRecords - 1);
  r->l_State = VCR_C_Off;
  MEM_Free(r->dpst_Records.get());
  r->dpst_Records = nullptr;
  r->ul_Capacity = 0;
}

void Push(VCR_tdst_ObjectRecord* e) {
  VCR_tdst_Recorder* r = Rec();
  // A full array doubles, from 20 to 40 slots for example. The records stay where they are, but a
  // pointer into the old array is dangling after this.
  if (r->ul_NbRecords == r->ul_Capacity) {
    const u32 cap = r->ul_Capacity ? r->ul_Capacity * 2 : kInitialCapacity;
    auto* a = static_cast<P32<VCR_tdst_ObjectRecord>*>(MEM_AllocZeroed(cap * sizeof(P32<VCR_tdst_ObjectRecord>)));
    if (r->dpst_Records) std::memcpy(a, r->dpst_Records.get(), r->ul_NbRecords * sizeof(*a));
    MEM_Free(r->dpst_Records.get());
    r->dpst_Records = a;
    r->ul_Capacity = cap;
  }
  r->dpst_Records.get()[r->ul_NbRecords++] = e;
}

void ClearRing(u32 n) {
  for (u32 i = 0; i < n; ++i) Ring()[i] = 0;
}

// VCR_CloseSamples: the open samples get their lengths.
void CloseSamples() {
  // Used when recording stops and when a rewind starts from it. A gap of 230000 microseconds since
  // the last global sample gives 230 both as G and in the current ring slot. The ring index is not
  // advanced, because VCR_StartRewind reads that same slot.
  VCR_tdst_Recorder* r = Rec();
  const i64 now = Now();
  const u16 G = Units(now - r->ll_LastSampleTime);
  Ring()[r->l_RingIndex] = static_cast<i32>((now - r->ll_LastSampleTime) / 1000);
  r->ll_LastSampleTime = now;
  for (u32 i = 0; i < Count(); ++i) {
    VCR_tdst_ObjectRecord* e = At(i);
    if (!Recorded(e)) continue;
    const u16 E = Units(now - e->ll_SampleTime);
    if (e->ul_Kinds & VCR_C_Kind_Action) {
      // The action, secondary-action and father clocks are not restarted here, so a later Close of
      // the same event overwrites this length with the whole time since the event began.
      Close(KindOf(e, VCR_C_Kind_Action), Units(now - e->ll_ActionTime));
      Close(KindOf(e, VCR_C_Kind_Blend), E);
      Close(KindOf(e, VCR_C_Kind_Layer), Units(now - e->ll_LayerTime));
    }
    e->ll_SampleTime = now;
    e->b_ForceSample = 0;
    Close(KindOf(e, VCR_C_Kind_Father), Units(now - e->ll_FatherTime));
    for (u32 kind : {VCR_C_Kind_Position, VCR_C_Kind_Rotation}) {
      Track k = KindOf(e, kind);
      if (!k) continue;
      // Adds a last key at the current moment, so the recorded motion reaches the pose from which
      // the rewind starts.
      RecordKey(kind, OBJ_pst_GetAbsoluteMatrix(e->pst_GO.get()), CloseAndAppend(k, E));
    }
    Close(KindOf(e, VCR_C_Kind_Points), E);
    for (u32 j = kFirstGroup; j < VCR_C_NbKinds; ++j) Close(TrackAt(e, j), G);
  }
}

// VCR_RewindEntryTracks: every track cut after its current event, the
// clocks moved back to the start of the current events.
void RewindEntryTracks(VCR_tdst_ObjectRecord* e) {
  EVE_tdst_ObjectEvents* d = e->pst_Events.get();
  EVE_tdst_ListTracks* list = d ? d->pst_ListTracks.get() : nullptr;
  if (!list) return;
  for (u32 i = 0; i < list->uw_NbTracks && i < d->uw_NbStates; ++i) {
    EVE_tdst_Track* t = list->dst_Track.get() + i;
    EVE_tdst_TrackState* s = d->pst_States.get() + i;
    // uw_CurrentEvent is where playback stopped. Keeping that many events plus one drops the later
    // ones, which describe time that has been undone, and new samples continue from there.
    if (t->uw_NbEvents) t->uw_NbEvents = static_cast<u16>(s->uw_CurrentEvent + 1u);
  }
  const i64 now = Now();
  const float ups = Rec()->f_UnitsPerSecond;
  auto back = [&](u32 kind, i64* clock) {
    Track k = KindOf(e, kind);
    // f_Time is how far playback stands inside the current event. At 1000 units per second, a time
    // of 250 puts the clock 0.25 s before now. EndRewind must therefore set the game clock before
    // calling this.
    if (k) *clock = now - static_cast<i64>(k.s->f_Time / ups * 1e6f);
    return static_cast<bool>(k);
  };
  back(VCR_C_Kind_Action, &e->ll_ActionTime);
  back(VCR_C_Kind_Layer, &e->ll_LayerTime);
  back(VCR_C_Kind_Father, &e->ll_FatherTime);
  // The object-sample clock from the blend track, else the position or the
  // rotation track.
  if (!back(VCR_C_Kind_Blend, &e->ll_SampleTime) && !back(VCR_C_Kind_Position, &e->ll_SampleTime))
    back(VCR_C_Kind_Rotation, &e->ll_SampleTime);
}

void EndRewind() {
  VCR_tdst_Recorder* r = Rec();
  // Sound was disallowed by VCR_StartRewind, so it has to be allowed again even when every entry
  // went away during the rewind.
  if (NoEntry()) {
    SNDI_gb_PlayAllowed = 1;
    return;
  }
  // ll_LastSampleTime followed every playback step back, so it now holds the moment reached. It is
  // set first because the loop below computes the entry clocks from Now().
  ENG_gll_TimeMicro = r->ll_LastSampleTime;
  for (u32 i = 0; i < Count(); ++i) {
    VCR_tdst_ObjectRecord* e = At(i);
    if (Recorded(e)) RewindEntryTracks(e);
  }
  for (u32 i = 0; i < Count(); ++i) {
    VCR_tdst_ObjectRecord* e = At(i);
    OBJ_tdst_GameObject* o = e->pst_GO.get();
    if (!o) continue;
    if (o->ul_IdentityFlags & 0x4000000u) ANI_UpdateRootMatrices(o, 3);
    if ((o->ul_IdentityFlags & OBJ_C_IdentityFlag_Dyna) && o->pst_Body && o->pst_Body->pst_Dyna)
      o->pst_Body->pst_Dyna->ul_DynFlags |= 0x800000u;
    if (o->ul_IdentityFlags & OBJ_C_IdentityFlag_ZDM)
      if (COL_tdst_ZoneSet* zones = COL_GetZoneSet(o); zones && zones->pst_RefMatrix)
        *zones->pst_RefMatrix = *OBJ_pst_GetAbsoluteMatrix(o);
    // Comes after RewindEntryTracks has run for the recorded entries, since that needs the current
    // event and time that playback left in the track states.
    if (Recorded(e)) EVE_ResetAllTracks(e->pst_Events.get());
  }
  if (WOR_gpst_CurrentWorld) {
    // The collision passes run once the loop above has updated the objects, so they work on the
    // restored poses and not on a mix of old and new ones.
    COL_WorldCollisionPass(WOR_gpst_CurrentWorld);
    COL_WorldSweptCollision(WOR_gpst_CurrentWorld);
  }
  if (SNDI_gb_SoundOn && !SNDI_gb_SoundDisabled) SNDI_RewindTo(Now());
  r->l_State = VCR_C_Off;
  // Recording resumes if it was running or paused before the rewind, or if the rewind went back to
  // the stop time or earlier: stopped at 10 s and rewound to 8 s, it records again.
  if (r->l_PrevState != VCR_C_Off || Now() <= r->ll_StopTime) {
    r->l_State = VCR_C_Recording;
    // With no recorded time left, this makes the next VCR_Update skip its addition for one frame
    // and set the flag again.
    if (r->ll_RecordedTime <= 0) r->b_Accumulate = 0;
  }
  SNDI_gb_PlayAllowed = 1;
}

void PlayEntryTrack(VCR_tdst_ObjectRecord* e, u32 kind, float T) {
  Track k = KindOf(e, kind);
  if (!k) return;
  EVE_tdst_ObjectEvents* d = e->pst_Events.get();
  // These globals may still refer to the object played before, so they are set anew for each
  // track. T is in recorder units and negative when playing backwards.
  EVE_gpst_CurrentData = d;
  EVE_gpst_RootMatrix = OBJ_pst_GetAnimRootMatrix(e->pst_GO.get());
  EVE_PlayRecordedTrack(e->pst_GO.get(), d->pst_ListTracks.get(), k.s, k.t, T);
}

// VCR_PlayBack: every entry's tracks played t seconds (t < 0).
void PlayBack(float t) {
  VCR_tdst_Recorder* r = Rec();
  // Microseconds, negative like t, so adding it shortens the recorded time, which is held at 0.
  const float s = t * 1e6f;
  r->ll_RecordedTime += static_cast<i64>(s);
  if (r->ll_RecordedTime < 0) r->ll_RecordedTime = 0;
  if (WOR_gpst_CurrentWorld) WOR_gpst_CurrentWorld->l_NbReports = 0;
  const bool rewinding = r->l_State >= VCR_C_Rewinding && r->l_State <= VCR_C_RewindEnd;
  for (u32 i = 0; i < Count(); ++i) {
    VCR_tdst_ObjectRecord* e = At(i);
    OBJ_tdst_GameObject* o = e->pst_GO.get();
    if (e->ul_Kinds & VCR_C_Kind_NotRecorded) {
      AI_tdst_Instance* ai = o && o->pst_Behaviour ? o->pst_Behaviour->pst_AIInstance.get() : nullptr;
      if (ai && (o->ul_StatusFlags & 0x40000u)) {
        AI_gpst_CurrentGameObject = AI_gpst_ApplyGameObject = o;
        if (!(o->ul_StatusFlags & 0x400000u) && AI_RunInstance(ai) == 0) break;
        if (rewinding) AI_RunReflex(o, 7);
      }
      continue;
    }
    float T = 0.0f;
    // ll_Remaining is the time this entry can still be played back; VCR_Update adds each frame to
    // it. For a step of -17000, an entry with 50000 left plays -17 units at 1000 per second and
    // keeps 33000. One with 5000 left plays -5 units and is then used up.
    if (e->ll_Remaining >= static_cast<i64>(-s)) {
      e->ll_Remaining += static_cast<i64>(s);
      T = t * r->f_UnitsPerSecond;
    } else if (e->ll_Remaining > 0) {
      T = -(static_cast<float>(e->ll_Remaining) * 1e-6f) * r->f_UnitsPerSecond;
      e->ll_Remaining = 0;
    } else {
      if (o && (o->ul_IdentityFlags & OBJ_C_IdentityFlag_Generated)) {
        // A generated object whose recorded time is used up goes; its
        // removal removes the entry, so this index is visited again.
        WOR_tdst_World* container = WOR_GetContainerWorld();
        if (o->pst_World) WOR_DetachObject(o->pst_World.get(), o);
        if (container && container != o->pst_World.get()) WOR_DetachObject(container, o);
        if (container) COL_BroadPhaseRemoveObject(o, container);
        const u32 before = Count();
        OBJ_GameObject_Remove(o, 0);
        // At index 0 the unsigned decrement wraps, and the loop's increment brings it back to 0,
        // so the record moved into this place is not skipped.
        if (Count() < before) --i;
      }
      continue;
    }
    if (!o || !e->pst_Events) continue;
    if (e->ul_Kinds & VCR_C_Kind_Action) {
      PlayEntryTrack(e, VCR_C_Kind_Blend, T);
      Track ai = KindOf(e, VCR_C_Kind_AI);
      // In the final step the action is not played from its own track but restored from the copy
      // inside an AI event, together with the seconds it had run. The event is the one stored
      // during the previous step, because pst_LastAIEvent is updated further down.
      if (r->l_State == VCR_C_RewindEnd && ai && e->pst_LastAIEvent) {
        const EVE_tdst_StateHeader* h = EVE_GetStateBlock(e->pst_LastAIEvent.get());
        if (h && h->uw_Subtype == EVE_C_State_AIInstance) {
          const auto* rec = reinterpret_cast<const EVE_tdst_AIState*>(h);
          EVE_tdst_ActionState action;
          std::memcpy(&action, rec->aul_Action, sizeof(action));
          if (action.st_Header.uw_Subtype == EVE_C_State_Action)
            EVE_RestoreAction(o, &action, rec->f_ActionSeconds);
        }
      } else {
        PlayEntryTrack(e, VCR_C_Kind_Action, T);
      }
      PlayEntryTrack(e, VCR_C_Kind_Layer, T);
    }
    EVE_gb_WriteBoneLocal = 0;
    PlayEntryTrack(e, VCR_C_Kind_Father, T);
    PlayEntryTrack(e, VCR_C_Kind_Position, T);
    PlayEntryTrack(e, VCR_C_Kind_Rotation, T);
    PlayEntryTrack(e, VCR_C_Kind_Points, T);
    if (o == OBJ_gpst_MainActor) OBJ_ComputeLocalFromGlobal(o);
    EVE_gb_WriteBoneLocal = 1;
    // Stored before the AI track is played, as playing can move the track to an earlier event.
    if (Track ai = KindOf(e, VCR_C_Kind_AI)) e->pst_LastAIEvent = EVE_GetEvent(ai.t, ai.s, ai.s->uw_CurrentEvent);
    PlayEntryTrack(e, VCR_C_Kind_AI, T);
    PlayEntryTrack(e, VCR_C_Kind_Dynamics, T);
    PlayEntryTrack(e, VCR_C_Kind_FatherSnapshot, T);
    PlayEntryTrack(e, VCR_C_Kind_TrackStates, T);
    PlayEntryTrack(e, VCR_C_Kind_Rope, T);
    PlayEntryTrack(e, VCR_C_Kind_Type31, T);
  }
  // A second pass, so local matrices are computed after the first loop has played the global keys.
  // Entries with a father track are left out.
  for (u32 i = 0; i < Count(); ++i) {
    VCR_tdst_ObjectRecord* e = At(i);
    OBJ_tdst_GameObject* o = e->pst_GO.get();
    if (!o || (e->ul_Kinds & VCR_C_Kind_Father)) continue;
    OBJ_ComputeLocalFromGlobal(o);
    if (rewinding) AI_RunReflex(o, 7);
  }
}

}  // namespace

// ---------------------------------------------------------------------------

VCR_tdst_ObjectRecord* VCR_FindRecord(OBJ_tdst_GameObject* object) {
  // VCR_AddObject refuses an object that already has a record, so the first match is the one.
  // Without a recorder Count() is 0 and the result is null.
  for (u32 i = 0; i < Count(); ++i)
    if (At(i)->pst_GO.get() == object) return At(i);
  return nullptr;
}

// Tolerates a null record and a kind that is not a single bit, unlike KindOf. Both outputs are
// written in every case, with null when the track does not exist.
bool VCR_KindTrack(VCR_tdst_ObjectRecord* e, u32 kind, EVE_tdst_Track** track, EVE_tdst_TrackState** state) {
  const u32 k = KindIndex(kind);
  const Track t = e && k < VCR_C_NbKinds ? TrackAt(e, k) : Track{};
  *track = t.t;
  *state = t.s;
  return static_cast<bool>(t);
}

VCR_tdst_Recorder* VCR_Create() {
  // The zeroed block leaves every field not set below at 0. l_MicroPerUnit must never be 0, since
  // Units divides by it; 1000 makes one unit a millisecond.
  auto* r = static_cast<VCR_tdst_Recorder*>(MEM_AllocZeroed(sizeof(VCR_tdst_Recorder)));
  r->pl_SampleRing = static_cast<i32*>(MEM_AllocZeroed(VCR_C_RingSize * sizeof(i32)));
  r->f_RewindSpeed = 1.0f;
  r->ll_PlayStep = 16666;
  r->f_UnitsPerSecond = EVE_gf_RecorderUnitsPerSecond;
  r->l_MicroPerUnit = 1000;
  r->dpst_Records = static_cast<P32<VCR_tdst_ObjectRecord>*>(
      MEM_AllocZeroed(kInitialCapacity * sizeof(P32<VCR_tdst_ObjectRecord>)));
  r->ul_Capacity = kInitialCapacity;
  return r;
}

void VCR_Destroy(VCR_tdst_Recorder* recorder) {
  if (!recorder) return;
  VCR_tdst_Recorder* saved = VCR_gpst_Recorder;
  // RemoveAll works on the global recorder, so the one being destroyed is put there for the call.
  // Afterwards the former recorder comes back, or null if it was this one.
  VCR_gpst_Recorder = recorder;
  MEM_Free(recorder->pl_SampleRing.get());
  recorder->pl_SampleRing = nullptr;
  RemoveAll();
  VCR_gpst_Recorder = saved == recorder ? nullptr : saved;
  MEM_Free(recorder);
}

bool VCR_IsRecording() { return Rec() && Rec()->l_State == VCR_C_Recording; }
bool VCR_IsPaused() { return Rec() && Rec()->l_State == VCR_C_Paused; }
bool VCR_IsRewinding() {
  // Relies on the order of the state values: VCR_C_StopRequested has to lie between these two, or
  // VCR_PlaybackStep would return before it could carry out the stop.
  return Rec() && Rec()->l_State >= VCR_C_Rewinding && Rec()->l_State <= VCR_C_RewindEnd;
}

void VCR_MovePlaybackClock(i64 microseconds) {
  if (Rec()) Rec()->ll_LastSampleTime += microseconds;
}

void VCR_StartRecording() {
  if (NoEntry()) return;
  VCR_tdst_Recorder* r = Rec();
  const i64 now = Now();
  r->l_State = VCR_C_Recording;
  r->ll_LastSampleTime = now;
  for (u32 i = 0; i < Count(); ++i) {
    VCR_tdst_ObjectRecord* e = At(i);
    e->ll_SampleTime = e->ll_ActionTime = e->ll_FatherTime = now;
    if (!Recorded(e)) continue;
    RecordAction(e, 0.0f);
    RecordLayer(e, 0.0f);
  }
}

void VCR_StopRecording() {
  if (NoEntry()) return;
  // The open samples are closed before the state changes, so the tracks are complete up to the
  // stop time that EndRewind later compares with.
  CloseSamples();
  Rec()->ll_StopTime = Now();
  Rec()->l_State = VCR_C_Off;
}

void VCR_Pause() {
  if (NoEntry()) return;
  // Samples stay open during a pause; VCR_Resume uses this time to shift the clocks.
  Rec()->ll_StopTime = Now();
  Rec()->l_State = VCR_C_Paused;
}

void VCR_Resume() {
  if (NoEntry()) return;
  VCR_tdst_Recorder* r = Rec();
  r->l_State = VCR_C_Recording;
  // The length of the pause, added to the clocks so that it does not count as recorded time.
  // Paused at 10.0 s and resumed at 12.5 s, a sample clock of 9.8 s becomes 12.3 s and is still
  // 0.2 s old.
  const i64 P = Now() - r->ll_StopTime;
  r->ll_LastSampleTime += P;
  for (u32 i = 0; i < Count(); ++i) {
    VCR_tdst_ObjectRecord* e = At(i);
    e->ll_SampleTime += P;
    e->ll_ActionTime += P;
    e->ll_FatherTime += P;
  }
}

void VCR_Reset() {
  if (NoEntry()) return;
  VCR_tdst_Recorder* r = Rec();
  // A paused recorder is resumed first, so a reset also ends the pause.
  if (r->l_State == VCR_C_Paused) VCR_Resume();
  const i64 now = Now();
  ClearRing(kClearedRing);
  r->ll_RecordedTime = 0;
  r->f_ActionOffset = 0.0f;
  r->ll_LastSampleTime = now;
  // A clock of 0 makes an entry due for its next object sample; those with an action track get the
  // current time below instead.
  for (u32 i = 0; i < Count(); ++i) At(i)->ll_SampleTime = 0;
  for (u32 i = 0; i < Count(); ++i) {
    VCR_tdst_ObjectRecord* e = At(i);
    OBJ_tdst_GameObject* o = e->pst_GO.get();
    if (!Recorded(e) || !o || !o->pst_Behaviour || (o->pst_Behaviour->uw_AIFlags & 0x0800)) continue;
    if (Track k = KindOf(e, VCR_C_Kind_Action)) {
      // Goes through every slot of the ring, not just the events in use, so no old action state
      // stays behind in a slot.
      for (u32 j = 0; j < k.s->uw_RingSize; ++j) EVE_BlankActionState(k.t->dst_Event.get() + j);
      e->ll_SampleTime = e->ll_ActionTime = e->ll_LayerTime = now;
    }
    EVE_tdst_ObjectEvents* d = e->pst_Events.get();
    for (u32 j = 0; j < d->pst_ListTracks->uw_NbTracks; ++j) {
      // Count and start at 0 empty the track but keep its slots. The records made below then find
      // nothing to close and open the first events again.
      d->pst_ListTracks->dst_Track.get()[j].uw_NbEvents = 0;
      d->pst_States.get()[j].uw_RingStart = 0;
    }
    RecordAction(e, 0.0f);
    RecordLayer(e, 0.0f);
    e->ll_FatherTime = now;
    RecordFather(e);
  }
}

void VCR_StartRewind() {
  VCR_tdst_Recorder* r = Rec();
  // r is read after NoEntry has ruled out a null recorder. With no recorded time, or a negative
  // length in the current slot, the rewind does not start and the state stays as it was.
  if (NoEntry() || Ring()[r->l_RingIndex] < 0 || r->ll_RecordedTime <= 0) return;
  SNDI_gb_PlayAllowed = 0;
  if (r->l_State == VCR_C_Recording) CloseSamples();
  r->l_PrevState = r->l_State;
  r->l_State = VCR_C_Rewinding;
  if (r->ll_RecordedTime >= VCR_C_MaxRecordedTime)
    r->ll_RecordedTime = static_cast<i64>(9000000.0 - (500000.0 - Ring()[r->l_RingIndex] / 60.0));
  // Distance back to the last global sample: a slot of 230 gives 230000 microseconds. The slot is
  // then zeroed, as its interval is being consumed.
  r->ll_PlayPos = static_cast<i64>(r->l_MicroPerUnit) * Ring()[r->l_RingIndex];
  Ring()[r->l_RingIndex] = 0;
  for (u32 i = 0; i < Count(); ++i) {
    VCR_tdst_ObjectRecord* e = At(i);
    if (!Recorded(e)) continue;
    EVE_ActivateAllTracks(e->pst_Events.get(), 1);
    // Playback runs backwards, so every track begins at its last event.
    EVE_SetAllTracksToEnd(e->pst_Events.get());
  }
}

void VCR_RequestStopRewind() {
  // The rewind goes on until VCR_PlaybackStep reaches the next global sample boundary, which is
  // where this state is acted on.
  if (Rec() && Rec()->l_State == VCR_C_Rewinding) Rec()->l_State = VCR_C_StopRequested;
}

void VCR_ClearRecordedTime() {
  if (!Rec()) return;
  VCR_tdst_Recorder* r = Rec();
  r->ll_RecordedTime = 0;
  // Together with a recorded time of 0, the pending force makes the next VCR_Update leave that
  // frame out of the recorded time.
  r->b_ForceSample = 1;
  r->ll_LastSampleTime = Now() + r->l_MicroPerUnit;
  ClearRing(kClearedRing);
}

i32 VCR_ConsumeRecordedTime(i64 microseconds) {
  if (!Rec()) return 1;
  VCR_tdst_Recorder* r = Rec();
  r->ll_RecordedTime -= microseconds;
  if (r->ll_RecordedTime < 0) r->ll_RecordedTime = 0;
  // The forced global sample starts a new interval at the next update. The return value is 1 in
  // every case, also without a recorder.
  if (r->l_State == VCR_C_Recording) r->b_ForceSample = 1;
  return 1;
}

void VCR_SampleObjectNow(OBJ_tdst_GameObject* object) {
  // Takes no sample itself: the flag is honoured by the next VCR_Update, and an unregistered
  // object is ignored.
  if (VCR_tdst_ObjectRecord* e = VCR_FindRecord(object)) e->b_ForceSample = 1;
}

void VCR_AddObject(OBJ_tdst_GameObject* object) {
  VCR_tdst_Recorder* r = Rec();
  if (!r || !object || !object->pst_Behaviour) return;
  u16 custom = object->pst_Behaviour->uw_AIFlags;
  // Objects whose flags have nothing outside bits 0x001C are not registered.
  if (!(custom & 0xFFE3)) return;
  // Both bits must be set for the object to be refused; one alone does not stop it.
  if ((object->ul_StatusFlags & 0x600000u) == 0x600000u) return;
  if (VCR_FindRecord(object)) return;

  Allocator* alloc = MEM_GetDefaultAllocator();
  alloc->PushTag("VCR");
  alloc->Lock();
  auto* e = static_cast<VCR_tdst_ObjectRecord*>(MEM_AllocZeroed(sizeof(VCR_tdst_ObjectRecord)));
  const i64 now = Now();
  e->ll_SampleTime = e->ll_ActionTime = e->ll_LayerTime = e->ll_FatherTime = now;
  e->pst_GO = object;
  std::memset(e->ac_Track, -1, sizeof(e->ac_Track));
  // 0x0800 counts only when no other bit of the mask is set. Flags 0x0C00 become 0x0400, also on
  // the object itself, and the action is recorded; 0x0800 alone gives a NotRecorded entry without
  // events.
  if ((custom & 0x0800) && (custom & 0xF7E3)) {
    custom &= ~0x0800;
    object->pst_Behaviour->uw_AIFlags = custom;
  }
  if (custom & 0x0800) {
    e->ul_Kinds = VCR_C_Kind_NotRecorded;
  } else {
    MDF_tdst_Modifier* rope = MDF_FindModifier(object, 20, true, 0);
    u32 n1 = 0, n2 = 0;
    for (u32 i = 0; i < VCR_C_NbKinds; ++i) {
      const KindRule& rule = kRules[i];
      if (!(custom & rule.custom)) continue;
      // Blend weights and the secondary action go with the action track.
      if ((rule.kind == VCR_C_Kind_Blend || rule.kind == VCR_C_Kind_Layer) && !(custom & 0x0400)) continue;
      if (rule.kind == VCR_C_Kind_Rope && !rope) continue;
      if (rule.kind == VCR_C_Kind_Type31 && (rope || !MDF_FindType31(object))) continue;
      e->ul_Kinds |= rule.kind;
      // The loop follows the creation order, so the first group's tracks are numbered before the
      // second's, matching the two counts passed to EVE_CreateRingTracks. Flags 0x1500 give action
      // track 0, position track 1 and AI track 2, with n1 = 2 and n2 = 1.
      e->ac_Track[i] = static_cast<i8>(n1 + n2);
      (i < kFirstGroup ? n1 : n2)++;
    }
    if (e->ul_Kinds) {
      EVE_tdst_ObjectEvents* d = EVE_CreateRingTracks(n1, EVE_C_RingCapacityLong, n2, EVE_C_RingCapacityShort);
      e->pst_Events = d;
      e->pst_Tracks = d->pst_ListTracks->dst_Track.get();
      e->pst_TrackStates = d->pst_States.get();
      for (u32 i = 0; i < VCR_C_NbKinds; ++i) {
        if (e->ac_Track[i] < 0) continue;
        const u32 t = static_cast<u32>(e->ac_Track[i]);
        EVE_PreallocTrackEvent(d->pst_ListTracks->dst_Track.get() + t, d->pst_States.get() + t, kRules[i].type,
                               kRules[i].subtype, object);
      }
    }
  }
  // Reached for flags such as 0x0080 alone, blend weights without an action. This exit has to
  // release the lock and the tag just as the normal one does.
  if (!e->ul_Kinds) {
    MEM_Free(e);
    alloc->Unlock();
    alloc->PopTag();
    return;
  }
  Push(e);
  alloc->Unlock();
  alloc->PopTag();
  // Opens the first events, so the later closes have something to give a length to. For a
  // NotRecorded entry these calls find no track and do nothing.
  RecordAction(e, 0.0f);
  RecordLayer(e, 0.0f);
  RecordFather(e);
  r->b_ForceSample = 1;
}

void VCR_RemoveObject(OBJ_tdst_GameObject* object) {
  for (u32 i = 0; i < Count(); ++i) {
    if (At(i)->pst_GO.get() == object) {
      RemoveAt(i);
      return;
    }
  }
}

void VCR_SampleAction(OBJ_tdst_GameObject* object) {
  VCR_tdst_Recorder* r = Rec();
  if (!r) return;
  if (VCR_tdst_ObjectRecord* e = VCR_FindRecord(object)) RecordAction(e, r->f_ActionOffset);
  // The offset serves one call and is cleared even if the object has no record, so it cannot leak
  // into another object's action.
  r->f_ActionOffset = 0.0f;
}

void VCR_SampleLayer(OBJ_tdst_GameObject* object) {
  if (VCR_tdst_ObjectRecord* e = VCR_FindRecord(object)) RecordLayer(e, 0.0f);
}

namespace {

bool WillSampleKeys(const VCR_tdst_ObjectRecord* e, i64 now, bool global) {
  return now >= e->ll_SampleTime + kObjectPeriod || e->b_ForceSample || global;
}

}  // namespace

void VCR_Update() {
  VCR_tdst_Recorder* r = Rec();
  if (!r) return;
  const i64 now = Now();
  // 1. Recorded time.
  if (r->b_Accumulate && (r->ll_RecordedTime > 0 || !r->b_ForceSample)) {
    r->ll_RecordedTime += ENG_gll_FrameMicro;
    if (r->ll_RecordedTime > VCR_C_MaxRecordedTime) r->ll_RecordedTime = VCR_C_MaxRecordedTime;
  } else {
    r->b_Accumulate = 1;
  }
  // 2. Global sample.
  bool global = false;
  u16 G = 0;
  if (now >= r->ll_LastSampleTime + kGlobalPeriod || r->b_ForceSample) {
    // Stores the length of the interval that just ended, in milliseconds, before the index moves
    // on. The slot at l_RingIndex thus belongs to the interval still in progress.
    Ring()[r->l_RingIndex] = static_cast<i32>((now - r->ll_LastSampleTime) / 1000);
    G = Units(now - r->ll_LastSampleTime);
    r->ll_LastSampleTime = now;
    r->b_ForceSample = 0;
    r->l_RingIndex = (r->l_RingIndex + 1) % static_cast<i32>(VCR_C_RingSize);
    global = true;
  }
  // 3-4. Every entry (sampling neither adds nor removes one).
  const P32<VCR_tdst_ObjectRecord>* records = r->dpst_Records.get();
  const u32 n = r->ul_NbRecords;
  const i64 frame = ENG_gll_FrameMicro;
  for (u32 i = 0; i < n; ++i) {
    VCR_tdst_ObjectRecord* e = records[i].get();
    e->ll_Remaining += frame;
    if (!Recorded(e)) continue;
    const bool tick = WillSampleKeys(e, now, global);
    // Between object samples only the secondary-action and father tracks may
    // take a sample (and the entry's own force flag is already clear).
    if (!tick && !(e->ul_Kinds & (VCR_C_Kind_Layer | VCR_C_Kind_Father))) continue;
    OBJ_tdst_GameObject* o = e->pst_GO.get();
    u16 E = 0;
    if (tick) {
      // The elapsed time has to be taken before the clock restarts on the next line.
      E = Units(now - e->ll_SampleTime);
      e->ll_SampleTime = now;
    }
    EVE_tdst_Event* lastAction = nullptr;
    if (e->ul_Kinds & VCR_C_Kind_Action) {
      lastAction = Last(KindOf(e, VCR_C_Kind_Action));
      if (Track k = KindOf(e, VCR_C_Kind_Blend); k && tick) EVE_RecordState(CloseAndAppend(k, E), o);
      // Renewing the event after 30 s keeps its length, about 30000 units, far from the 16-bit
      // limit.
      if (KindOf(e, VCR_C_Kind_Layer) && now - e->ll_LayerTime > kLayerPeriod) RecordLayer(e, 0.0f);
    }
    bool fatherSampled = false;
    if (Track k = KindOf(e, VCR_C_Kind_Father)) {
      // A new sample is taken when the father changes, and otherwise after 5 s, so that the open
      // event does not grow too long.
      if (EVE_FatherWord(o) != LastFatherWord(k) || now - e->ll_FatherTime > kFatherPeriod) {
        EVE_RecordState(CloseAndAppend(k, Units(now - e->ll_FatherTime)), o);
        e->ll_FatherTime = now;
        fatherSampled = true;
      }
    }
    if (fatherSampled && !tick) {
      // The keys close at the father sample and their clock restarts there,
      // so that the next tick does not count this time twice.
      E = Units(now - e->ll_SampleTime);
      e->ll_SampleTime = now;
    }
    if (tick || fatherSampled) SampleKeys(e, E);
    // Cleared after SampleKeys, which reads it to choose between a step and a normal key.
    e->b_ForceSample = 0;
    if (Track k = KindOf(e, VCR_C_Kind_Points); k && tick) EVE_RecordState(CloseAndAppend(k, E), o);
    if (global) {
      for (u32 j = kFirstGroup; j < VCR_C_NbKinds; ++j) {
        Track k = TrackAt(e, j);
        if (!k) continue;
        EVE_tdst_Event* ev = CloseAndAppend(k, G);
        if (VCR_gaul_KindOrder[j] == VCR_C_Kind_AI)
          EVE_RecordState(ev, o, lastAction, static_cast<float>(now - e->ll_ActionTime) * 1e-6f);
        else
          EVE_RecordState(ev, o);
      }
    }
  }
}

void VCR_PlaybackStep() {
  VCR_tdst_Recorder* r = Rec();
  if (!VCR_IsRewinding()) return;
  i64 step = -static_cast<i64>(static_cast<double>(ENG_gll_FrameMicro) * r->f_RewindSpeed);
  // Rounds to whole milliseconds, and to at least one: -16666 gives -17000, -16400 gives -16000,
  // and a zero step becomes -1000, so a rewind keeps moving.
  step = ((step + 500) / 1000) * 1000 - 1000;
  r->ll_PlayPos += step;
  if (r->ll_PlayPos <= 0) {
    r->l_RingIndex = (r->l_RingIndex + static_cast<i32>(VCR_C_RingSize) - 1) % static_cast<i32>(VCR_C_RingSize);
    if (r->l_State == VCR_C_StopRequested || r->ll_RecordedTime <= 0) {
      // PlayPos is the overshoot past the boundary, so this ends the step exactly on it. With 5000
      // left and a step of -17000, PlayPos is -12000 and the step becomes -5000.
      step -= r->ll_PlayPos;
      r->l_State = VCR_C_RewindEnd;
      // Goes forward again to the slot already emptied, where recording will store its next
      // interval.
      r->l_RingIndex = (r->l_RingIndex + 1) % static_cast<i32>(VCR_C_RingSize);
    } else {
      // Carries the overshoot into the next older interval: -12000 plus a slot of 500 gives
      // 488000.
      r->ll_PlayPos += static_cast<i64>(r->l_MicroPerUnit) * Ring()[r->l_RingIndex];
      Ring()[r->l_RingIndex] = 0;
    }
  }
  r->ll_LastSampleTime += step;
  r->ll_PlayStep = step;
  if (step < 0) PlayBack(static_cast<float>(step) * 1e-6f);
  // Comes after the last PlayBack, which depends on the RewindEnd state that EndRewind replaces.
  if (r->l_State == VCR_C_RewindEnd) EndRewind();
}
