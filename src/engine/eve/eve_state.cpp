// Recorded object states: preallocation of the recorder's state events,
// recording from the object and restoring while the recorder rewinds.
#include "engine/eve/eve_state.h"

#include <cstring>

#include "ai/interp/ai_records.h"
#include "base/clock/engine_clock.h"
#include "base/log/log.h"
#include "base/memory/allocator.h"
#include "collision/dyn/dyn.h"
#include "engine/ani/ani.h"
#include "engine/ani/shape.h"
#include "engine/obj/obj.h"
#include "modifiers/mdf/mdf.h"
#include "modifiers/mdf/mdf_data.h"
#include "platform/p32.h"

// Copies parts of a game object (action, AI, dynamics, father, modifiers, track positions) into
// fixed-size records and writes them back when their events are played. EVE_PreallocStateEvents
// must run first: it cuts one block per track into equal slots, and the header in each slot tells
// EVE_RecordState and EVE_PlayStateEvent which helper to use. Playback takes its object and track
// from the EVE_gpst_Current globals, so these must be set beforehand. Blend weights are restored
// in two steps through g_blend: the weights event only remembers them, and the action restore that
// follows applies them.
float EVE_gf_RecorderUnitsPerSecond = 16.666666f;

// Defined by the animation player: 0 while a recorded action change replays.
extern i32 ACT_gb_UseTransitions;

namespace {

// These values are written whole into uw_Flags, so each one carries the event type as well as the
// run-once bit.
constexpr u16 kFlagsOnce = EVE_C_EventType_RecordedState | EVE_C_EventFlag_RunOnce;
constexpr u16 kFlagsPlain = EVE_C_EventType_RecordedState;
constexpr u16 kFlagsTrackStates = EVE_C_EventType_TrackStates | EVE_C_EventFlag_RunOnce;
// Records that must be applied once are restored only while the track time is at or below this
// value; later in the event they are left alone.
constexpr float kAtStart = 0.001f;
constexpr u32 kMaxBlock = 0xFFFFu;  // the header's size field

// The blend-weight record a subtype-7 event remembered for the action
// restore of the same step.
struct RememberedBlend {
  // Compared with the object being restored, so that weights remembered for one object are not
  // applied to another.
  OBJ_tdst_GameObject* object = nullptr;
  // Both pointers look into the track's slot block and own nothing, so they are valid only until
  // EVE_PreallocStateEvents replaces that block.
  const EVE_tdst_BlendState* self = nullptr;
  const EVE_tdst_BlendState* next = nullptr;
  // Share of self in the mix: 1 at the start of the event, falling to 0 at its end.
  float f = 0.0f;
};
// There is one slot for all objects, and each weights event overwrites it. The action restore
// therefore has to run before another object's weights event is played.
RememberedBlend g_blend;

AI_tdst_Instance* InstanceOf(OBJ_tdst_GameObject* o) {
  return o->pst_Behaviour ? o->pst_Behaviour->pst_AIInstance.get() : nullptr;
}

// A missing link anywhere in the chain gives 0, which callers treat as having no variables to
// copy.
u32 VarsSize(OBJ_tdst_GameObject* o) {
  AI_tdst_Instance* i = o ? InstanceOf(o) : nullptr;
  AI_tdst_Model* m = i ? i->pst_Model.get() : nullptr;
  AI_tdst_Vars* v = m ? m->pst_Vars.get() : nullptr;
  return v ? v->ul_InitSize : 0;
}

DYN_tdst_Dynamics* DynOf(OBJ_tdst_GameObject* o) {
  if (!(o->ul_IdentityFlags & OBJ_C_IdentityFlag_Dyna) || !o->pst_Body) return nullptr;
  return o->pst_Body->pst_Dyna.get();
}

EVE_tdst_ObjectEvents* OwnEvents(OBJ_tdst_GameObject* o) {
  return o && o->pst_Behaviour ? o->pst_Behaviour->pst_Events.get() : nullptr;
}

// The object's father word: like with like for the record and for the
// comparison that decides a new father sample.
u32 FatherWord(OBJ_tdst_GameObject* o) {
  // Three results are possible: EVE_C_NoFather without the hierarchy flag, 0 when the flag is set
  // but no hierarchy is found, and otherwise the father's own word.
  if (!(o->ul_IdentityFlags & OBJ_C_IdentityFlag_Hierarchy)) return EVE_C_NoFather;
  OBJ_tdst_Hierarchy* h = OBJ_pst_GetHierarchy(o);
  return h ? h->pst_Father.word() : 0;
}

// The event after the current one (event 0 after the last on a looping
// track, else the last itself).
EVE_tdst_Event* NextEvent(EVE_tdst_TrackState* state) {
  EVE_tdst_Track* track = EVE_gpst_CurrentTrack;
  if (!track || !state || !track->uw_NbEvents) return EVE_gpst_CurrentEvent;
  const u32 cur = state->uw_CurrentEvent;
  // With 5 events, current event 3 yields 4; current event 4 yields 0 on a looping track and 4
  // again on any other.
  if (cur + 1u < track->uw_NbEvents) return EVE_GetEvent(track, state, cur + 1u);
  return (track->uw_Flags & EVE_C_Track_Loop) ? EVE_GetEvent(track, state, 0) : EVE_GetEvent(track, state, cur);
}

// Returns the event's block as T only when both subtype and size fit, and null otherwise. T has to
// start with the state header for the cast to hold.
template <class T>
const T* SameKind(EVE_tdst_Event* event, u16 subtype) {
  EVE_tdst_StateHeader* h = EVE_GetStateBlock(event);
  if (!h || h->uw_Subtype != subtype || h->uw_Size < sizeof(T)) return nullptr;
  return reinterpret_cast<const T*>(h);
}

// Event length is counted in frames at 60 per second: 30 frames last 0.5, so t = 0.25 gives 0.5. A
// zero-length event gives 0, which keeps the blend on its own sample.
float Fraction(EVE_tdst_Event* event, float t) {
  const float d = static_cast<float>(event->uw_NumFrames) / 60.0f;
  return d != 0.0f ? t / d : 0.0f;
}

void ApplyRememberedWeights(OBJ_tdst_GameObject* object, ANI_tdst_Layer* l0) {
  if (g_blend.object != object || !g_blend.self || !l0 || !l0->st_Blend.dst_Entries) return;
  if (!object->pst_Behaviour || !(object->pst_Behaviour->uw_AIFlags & 0x0080)) return;
  // Without a following weights record the sample is mixed with itself, so the weights simply
  // hold.
  const EVE_tdst_BlendState* next = g_blend.next ? g_blend.next : g_blend.self;
  // A single blend gets a count of 1, so the loop below does not run. Entry 0 is not written in
  // either case.
  const u32 count = ANI_BlendIsMulti(&l0->st_Blend) ? ANI_C_BlendEntries : 1;
  for (u32 n = 1; n < count; ++n) {
    // With f = 0.75, an own weight of 0.8 and a next weight of 0.4, this gives 0.25 * 0.4 + 0.75 *
    // 0.8 = 0.7.
    const float w = (1.0f - g_blend.f) * next->af_Weights[n] + g_blend.f * g_blend.self->af_Weights[n];
    ANI_BlendSetEntryWeight(&l0->st_Blend, n, w);
  }
}

// ---------------------------------------------------------------------------
// Recording, one kind each.

void RecordAction(EVE_tdst_ActionState* r, OBJ_tdst_GameObject* o) {
  ANI_tdst_Anim* a = OBJ_pst_GetAnim(o);
  if (!a) {
    // All bits set marks a record without an action; EVE_RestoreAction returns early when it finds
    // this value in ul_Action.
    r->ul_Action = r->ul_Target = 0xFFFFFFFFu;
    std::memset(&r->st_Transition, 0xFF, sizeof(r->st_Transition));
    r->f_Frequency = -1.0f;
    return;
  }
  // Four bytes are taken starting at each action field, but the restore uses only the low 16 bits
  // of either word.
  std::memcpy(&r->ul_Action, &a->uw_CurrentAction, 4);
  std::memcpy(&r->ul_Target, &a->uw_TargetAction, 4);
  r->st_Transition = a->st_Transition;
  ANI_tdst_Layer* l0 = ANI_pst_GetLayer(a, 0);
  r->f_Frequency = l0 ? l0->st_Blend.f_Frequency : -1.0f;
}

// Besides the AI data, the record can embed a copy of the action record and the time within it.
// That copy shows whatever actionEvent holds right now, so the action has to be recorded before
// this call.
void RecordAI(EVE_tdst_AIState* r, OBJ_tdst_GameObject* o, EVE_tdst_Event* actionEvent, float seconds) {
  AI_tdst_Instance* i = InstanceOf(o);
  if (!i) return;
  for (u32 t = 0; t < 5; ++t) {
    r->al_NodeSlots[t] = i->al_NodeSlots[t];
    r->apst_Tracks[t] = i->apst_Tracks[t];
  }
  // Whatever the slot holds beyond the fixed struct is room for the variables. Taking the smaller
  // of room and current size keeps the copy inside the slot even if the buffer was cut at
  // preallocation or the model has changed since.
  const u32 room = r->st_Header.uw_Size - sizeof(EVE_tdst_AIState);
  const u32 size = VarsSize(o);
  if (r->pc_Vars && i->pc_VarsBuffer && size) std::memcpy(r->pc_Vars.get(), i->pc_VarsBuffer.get(), size < room ? size : room);
  if (actionEvent && (o->ul_IdentityFlags & OBJ_C_IdentityFlag_Anims)) {
    if (const auto* a = SameKind<EVE_tdst_ActionState>(actionEvent, EVE_C_State_Action)) {
      std::memcpy(r->aul_Action, a, sizeof(r->aul_Action));
      r->f_ActionSeconds = seconds;
    }
  }
}

// Values are copied as raw words, and RestoreDynamics reads them back from the same indices, so
// the two functions must be changed together.
void RecordDynamics(EVE_tdst_DynamicsState* r, OBJ_tdst_GameObject* o) {
  DYN_tdst_Dynamics* d = DynOf(o);
  if (!d) return;
  std::memcpy(&r->aul_State[0], &d->st_Momentum, 12);
  std::memcpy(&r->aul_State[3], &d->st_Force, 12);
  // Optional parts are stored only if the flag bit is set and the pointer exists. Otherwise these
  // fields keep what the slot held before, and ul_Flags tells the restore which bits were set.
  if ((d->ul_DynFlags & 0x4) && d->pst_Forces) {
    std::memcpy(&r->af_Forces[0], &d->pst_Forces->st_Gravity, 12);
    std::memcpy(&r->af_Forces[3], &d->pst_Forces->st_Force, 12);
  }
  if ((d->ul_DynFlags & 0x10000) && d->pst_RigidBody) {
    std::memcpy(r->af_Angular, &d->pst_RigidBody->st_AngularVector, 12);
    // Only the low byte of the rigid body flags is kept; the restore leaves the upper bits as they
    // are on the object.
    r->uc_RigidFlags = static_cast<u8>(d->pst_RigidBody->ul_Flags);
  }
  std::memcpy(&r->aul_More[0], &d->f_InvMass, 4);
  std::memcpy(&r->aul_More[1], &d->f_SpeedLimitHoriz, 4);
  std::memcpy(&r->aul_More[2], &d->f_SpeedLimitVert, 4);
  std::memcpy(&r->aul_More[3], &d->f_CollisionValue, 4);
  r->ul_Flags = d->ul_DynFlags;
}

void RecordFather(EVE_tdst_FatherState* r, OBJ_tdst_GameObject* o) {
  r->ul_Father = FatherWord(o);
  OBJ_tdst_Hierarchy* h = OBJ_pst_GetHierarchy(o);
  // The local matrix has meaning only relative to a father, so without one the record gets an
  // identity matrix in place of old slot contents.
  if (r->ul_Father != EVE_C_NoFather && h)
    r->st_Local = h->st_LocalMatrix;
  else
    MATH_SetIdentityMatrix(&r->st_Local);
}

void RecordBlend(EVE_tdst_BlendState* r, OBJ_tdst_GameObject* o) {
  ANI_tdst_Anim* a = OBJ_pst_GetAnim(o);
  ANI_tdst_Layer* l0 = a ? ANI_pst_GetLayer(a, 0) : nullptr;
  if (!l0 || !l0->st_Blend.dst_Entries) return;
  const u32 count = ANI_BlendIsMulti(&l0->st_Blend) ? ANI_C_BlendEntries : 1;
  // Counts down with an unsigned index: a count of 4 stores entries 3, 2 and 1, and a count of 1
  // starts at 0 and stores nothing. Entry 0 is left out, matching ApplyRememberedWeights.
  for (u32 n = count - 1; n >= 1 && n < count; --n) r->af_Weights[n] = l0->st_Blend.dst_Entries.get()[n].f_Weight;
}

void RecordSecondary(EVE_tdst_SecondaryState* r, OBJ_tdst_GameObject* o) {
  ANI_tdst_Anim* a = OBJ_pst_GetAnim(o);
  // -1 stands for no secondary action and makes RestoreSecondary stop whatever is playing.
  r->l_Action = -1;
  if (a && (a->uc_LayerFlags & ANI_C_Secondary) && a->pst_SecondaryLayer) r->l_Action = a->pst_SecondaryLayer->uw_Action;
}

void RecordPoints(EVE_tdst_PointsState* r, OBJ_tdst_GameObject* o) {
  u32 count = 0;
  MATH_tdst_Vector* points = MDF_GetType29Data(o, &count);
  // The slot was sized from the point count at preallocation, so the live count is limited to what
  // fits now.
  const u32 room = (r->st_Header.uw_Size - sizeof(EVE_tdst_PointsState)) / sizeof(MATH_tdst_Vector);
  if (!points || !r->pst_Points) return;
  std::memcpy(r->pst_Points.get(), points, (count < room ? count : room) * sizeof(MATH_tdst_Vector));
}

void RecordRope(EVE_tdst_RopeState* r, OBJ_tdst_GameObject* o) {
  if (MDF_tdst_Modifier* rope = MDF_FindModifier(o, 20, true, 0)) MDF_RopeGetState(rope, r->aul_Words, r->aul_Segments, 20);
}

void RecordType31(EVE_tdst_Type31State* r, OBJ_tdst_GameObject* o) {
  // Cleared before the lookup, so that an object without the modifier leaves an empty record even
  // in a reused slot.
  r->ul_Count = 0;
  MDF_tdst_Modifier* m = MDF_FindType31(o);
  if (!m) return;
  u32 n = MDF_Type31_GetCount(m);
  if (n > EVE_C_Type31Elements) n = EVE_C_Type31Elements;  // the record's room
  r->ul_Count = n;
  for (u32 i = 0; i < n; ++i)
    if (const void* e = MDF_Type31_GetElement(m, i)) std::memcpy(&r->ast_Elements[i], e, sizeof(EVE_tdst_Type31Element));
}

void RecordTrackStates(EVE_tdst_TrackStatesState* r, OBJ_tdst_GameObject* o) {
  EVE_tdst_ObjectEvents* own = OwnEvents(o);
  if (!own || !own->pst_States || !r->pst_States) return;
  const u32 room = (r->st_Header.uw_Size - sizeof(EVE_tdst_TrackStatesState)) / sizeof(EVE_tdst_SavedTrackState);
  const u32 n = own->uw_NbStates < room ? own->uw_NbStates : room;
  for (u32 i = 0; i < n; ++i) {
    const EVE_tdst_TrackState& s = own->pst_States.get()[i];
    // Only time, current event and flags are saved; the other fields of a live track state are not
    // part of a rewind.
    r->pst_States.get()[i] = EVE_tdst_SavedTrackState{s.f_Time, s.uw_CurrentEvent, s.uw_Flags};
  }
}

// ---------------------------------------------------------------------------
// Restoring.

void RestoreAI(const EVE_tdst_AIState* r, OBJ_tdst_GameObject* o) {
  AI_tdst_Instance* i = InstanceOf(o);
  if (!i) return;
  for (u32 t = 0; t < 5; ++t) {
    i->al_NodeSlots[t] = r->al_NodeSlots[t];
    i->apst_Tracks[t] = r->apst_Tracks[t];
  }
  // Same limit as in RecordAI, so only bytes that had room in the record are written back.
  const u32 room = r->st_Header.uw_Size - sizeof(EVE_tdst_AIState);
  const u32 size = VarsSize(o);
  if (r->pc_Vars && i->pc_VarsBuffer && size) std::memcpy(i->pc_VarsBuffer.get(), r->pc_Vars.get(), size < room ? size : room);
  // pst_Behaviour cannot be null here, because InstanceOf found the AI instance through it.
  o->pst_Behaviour->uw_BehaviourFlags &= ~0x4000;
}

void RestoreDynamics(const EVE_tdst_DynamicsState* r, OBJ_tdst_GameObject* o) {
  DYN_tdst_Dynamics* d = DynOf(o);
  if (!d) return;
  // Flags are switched before any value is written, since the bit tests below read the object's
  // flags and not the record's.
  if (d->ul_DynFlags != r->ul_Flags) DYN_SetDynamicsFlags(d, r->ul_Flags, d->ul_DynFlags);
  std::memcpy(&d->st_Momentum, &r->aul_State[0], 12);
  std::memcpy(&d->st_Force, &r->aul_State[3], 12);
  if ((d->ul_DynFlags & 0x4) && d->pst_Forces) {
    std::memcpy(&d->pst_Forces->st_Gravity, &r->af_Forces[0], 12);
    std::memcpy(&d->pst_Forces->st_Force, &r->af_Forces[3], 12);
  }
  if ((d->ul_DynFlags & 0x10000) && d->pst_RigidBody) {
    std::memcpy(&d->pst_RigidBody->st_AngularVector, r->af_Angular, 12);
    // Replaces the low byte only: object flags 0x1234 with a recorded 0x07 become 0x1207.
    d->pst_RigidBody->ul_Flags = (d->pst_RigidBody->ul_Flags & ~0xFFu) | r->uc_RigidFlags;
  }
  std::memcpy(&d->f_InvMass, &r->aul_More[0], 4);
  std::memcpy(&d->f_SpeedLimitHoriz, &r->aul_More[1], 4);
  std::memcpy(&d->f_SpeedLimitVert, &r->aul_More[2], 4);
  std::memcpy(&d->f_CollisionValue, &r->aul_More[3], 4);
}

void RestoreFather(const EVE_tdst_FatherState* r, OBJ_tdst_GameObject* o) {
  // Having had no father is restored by removing the hierarchy flag itself, through
  // OBJ_ChangeIdentityFlags and not by a plain write.
  if (r->ul_Father == EVE_C_NoFather) {
    if (o->ul_IdentityFlags & OBJ_C_IdentityFlag_Hierarchy)
      OBJ_ChangeIdentityFlags(o, o->ul_IdentityFlags & ~OBJ_C_IdentityFlag_Hierarchy, o->ul_IdentityFlags);
    return;
  }
  // The flag has to be set before the hierarchy is looked up below, as the object may have lost it
  // since the recording.
  if (!(o->ul_IdentityFlags & OBJ_C_IdentityFlag_Hierarchy))
    OBJ_ChangeIdentityFlags(o, o->ul_IdentityFlags | OBJ_C_IdentityFlag_Hierarchy, o->ul_IdentityFlags);
  OBJ_tdst_Hierarchy* h = OBJ_pst_GetHierarchy(o);
  if (!h) return;
  h->pst_Father = P32<OBJ_tdst_GameObject>::FromWord(r->ul_Father);
  h->st_LocalMatrix = r->st_Local;
}

void RestoreSecondary(const EVE_tdst_SecondaryState* r, OBJ_tdst_GameObject* o, float t) {
  ANI_tdst_Anim* a = OBJ_pst_GetAnim(o);
  if (!a) return;
  if (r->l_Action == -1) {
    ANI_StopSecondaryAction(o);
    return;
  }
  ANI_tdst_Layer* layer = a->pst_SecondaryLayer.get();
  if (!layer) return;
  ANI_PlaySecondaryAction(layer, o, r->l_Action, 1);
  // The global frame time is borrowed for the two calls below and put back afterwards, so the rest
  // of the frame sees the real step. A track time of 5 becomes 5 / 16.666666 = 0.3 seconds.
  const float saved = ENG_gf_FrameTime;
  ENG_gf_FrameTime = t / EVE_gf_RecorderUnitsPerSecond;
  ANI_SecondaryComputeWeight(layer);
  ANI_PlaySecondary(layer, o, a);
  ENG_gf_FrameTime = saved;
}

void RestorePoints(const EVE_tdst_PointsState* r, const EVE_tdst_PointsState* next, OBJ_tdst_GameObject* o, float f) {
  u32 count = 0;
  MATH_tdst_Vector* points = MDF_GetType29Data(o, &count);
  if (!points || !r->pst_Points) return;
  const u32 room = (r->st_Header.uw_Size - sizeof(EVE_tdst_PointsState)) / sizeof(MATH_tdst_Vector);
  const u32 n = count < room ? count : room;
  const MATH_tdst_Vector* a = r->pst_Points.get();
  // Without a next sample both ends of the blend are the same array, and the points stay at the
  // recorded positions.
  const MATH_tdst_Vector* b = next && next->pst_Points ? next->pst_Points.get() : a;
  for (u32 i = 0; i < n; ++i) MATH_BlendVector(&points[i], &a[i], &b[i], f);
}

void RestoreType31(const EVE_tdst_Type31State* r, const EVE_tdst_Type31State* next, OBJ_tdst_GameObject* o, float f) {
  MDF_tdst_Modifier* m = MDF_FindType31(o);
  if (!m) return;
  const u32 n = r->ul_Count < EVE_C_Type31Elements ? r->ul_Count : EVE_C_Type31Elements;
  // The recorded count is set on the modifier before its elements are fetched and filled.
  MDF_Type31_SetValue(m, static_cast<i32>(n));
  for (u32 i = 0; i < n; ++i) {
    auto* e = static_cast<EVE_tdst_Type31Element*>(MDF_Type31_GetElement(m, i));
    if (!e) continue;
    const EVE_tdst_Type31Element& a = r->ast_Elements[i];
    // An element that the next record lacks is blended with itself: if this record has 4 elements
    // and the next has 3, element 3 holds still.
    const EVE_tdst_Type31Element& b = next && i < next->ul_Count ? next->ast_Elements[i] : a;
    // The two words are copied from the current record because they are not blended; only the
    // matrix is, with rotation and translation handled separately.
    e->aul_Words[0] = a.aul_Words[0];
    e->aul_Words[1] = a.aul_Words[1];
    MATH_InterpolateRotation(&e->st_Matrix, &a.st_Matrix, &b.st_Matrix, f, 1);
    MATH_BlendVector(&e->st_Matrix.T, &a.st_Matrix.T, &b.st_Matrix.T, f);
  }
}

}  // namespace

EVE_tdst_StateHeader* EVE_GetStateBlock(EVE_tdst_Event* event) {
  // An odd p_Data is not treated as a pointer. Real slots pass this test because their sizes are
  // rounded to 4 bytes.
  if (!event || !event->p_Data || (event->p_Data & 1)) return nullptr;
  return plat::WordToPtr<EVE_tdst_StateHeader>(event->p_Data);
}

// Replaces the track's data with one zeroed block holding an equal slot per event, and points each
// event at its slot. Sizes that depend on the object (variables, points, track states) are
// measured now, so the object should already be in the shape that will be recorded.
void EVE_PreallocStateEvents(EVE_tdst_Track* track, EVE_tdst_TrackState* state, u16 type, u16 subtype,
                             OBJ_tdst_GameObject* object) {
  // A track with a state gets one slot per ring position; without a state it gets one per event.
  const u32 capacity = state ? state->uw_RingSize : track->uw_NbEvents;
  if (!capacity || !track->dst_Event) return;
  u32 size = 0;
  u16 flags = kFlagsOnce;
  if (type == EVE_C_EventType_TrackStates) {
    EVE_tdst_ObjectEvents* own = OwnEvents(object);
    size = sizeof(EVE_tdst_TrackStatesState) + (own ? own->uw_NbStates : 0u) * sizeof(EVE_tdst_SavedTrackState);
    flags = kFlagsTrackStates;
    // The caller's subtype is ignored here. The event type takes its place in the header, and
    // EVE_RecordState recognises the block by it.
    subtype = EVE_C_EventType_TrackStates;
  } else {
    switch (subtype) {
      case EVE_C_State_Action: size = sizeof(EVE_tdst_ActionState); flags = kFlagsPlain; break;
      case EVE_C_State_AIInstance: size = sizeof(EVE_tdst_AIState) + VarsSize(object); break;
      case EVE_C_State_Dynamics: size = sizeof(EVE_tdst_DynamicsState); break;
      case EVE_C_State_FatherSnapshot:
      case EVE_C_State_Father: size = sizeof(EVE_tdst_FatherState); break;
      case EVE_C_State_Rope: size = sizeof(EVE_tdst_RopeState); break;
      case EVE_C_State_Points: {
        u32 count = 0;
        MDF_GetType29Data(object, &count);
        size = sizeof(EVE_tdst_PointsState) + count * static_cast<u32>(sizeof(MATH_tdst_Vector));
        flags = kFlagsPlain;
        break;
      }
      case EVE_C_State_BlendWeights: size = sizeof(EVE_tdst_BlendState); break;
      case EVE_C_State_Secondary: size = sizeof(EVE_tdst_SecondaryState); flags = kFlagsPlain; break;
      case EVE_C_State_Type31: size = sizeof(EVE_tdst_Type31State); flags = kFlagsPlain; break;
      default:
        // Returns before the old block is freed, so an unknown subtype leaves the track unchanged.
        LOG_Printf("[Error] EVE_PreallocStateEvents() - unknown state subtype %u\n", subtype);
        return;
    }
  }
  // The limit is 65532 and not 65535, because rounding 65535 up to a multiple of 4 would give
  // 65536, which turns into 0 in the 16-bit size field. A request of 70000 thus ends as 65532.
  if (size > kMaxBlock) size = kMaxBlock & ~3u;  // a larger variable buffer is cut to the record's room
  size = (size + 3u) & ~3u;
  const u64 total = static_cast<u64>(capacity) * size;
  // From here on, pointers into the former block are dead, including any record still remembered
  // in g_blend.
  MEM_Free(track->p_Data.get());
  auto* block = static_cast<u8*>(Allocator::MallocOrThrow(MEM_GetDefaultAllocator(), static_cast<u32>(total)));
  // Zeroing gives slots that were never recorded defined contents, such as an element count of 0.
  std::memset(block, 0, static_cast<size_t>(total));
  track->p_Data = block;
  for (u32 i = 0; i < capacity; ++i) {
    u8* slot = block + static_cast<size_t>(i) * size;
    auto* h = reinterpret_cast<EVE_tdst_StateHeader*>(slot);
    h->uw_Size = static_cast<u16>(size);
    h->uw_Subtype = subtype;
    // Variable-length parts lie directly behind the fixed struct in the same slot. These pointers
    // own nothing and go away with the track's block.
    if (type == EVE_C_EventType_TrackStates)
      reinterpret_cast<EVE_tdst_TrackStatesState*>(slot)->pst_States =
          reinterpret_cast<EVE_tdst_SavedTrackState*>(slot + sizeof(EVE_tdst_TrackStatesState));
    else if (subtype == EVE_C_State_AIInstance)
      reinterpret_cast<EVE_tdst_AIState*>(slot)->pc_Vars = slot + sizeof(EVE_tdst_AIState);
    else if (subtype == EVE_C_State_Points)
      reinterpret_cast<EVE_tdst_PointsState*>(slot)->pst_Points =
          reinterpret_cast<MATH_tdst_Vector*>(slot + sizeof(EVE_tdst_PointsState));
    EVE_tdst_Event* e = track->dst_Event.get() + i;
    e->uw_Flags = flags;
    e->p_Data = plat::PtrToWord(slot);
  }
}

// Turns an already allocated action slot into the same blank record that RecordAction writes for
// an object without animation. The header stays intact, so the slot can be recorded again.
void EVE_BlankActionState(EVE_tdst_Event* event) {
  EVE_tdst_StateHeader* h = EVE_GetStateBlock(event);
  if (!h || h->uw_Subtype != EVE_C_State_Action) return;
  auto* r = reinterpret_cast<EVE_tdst_ActionState*>(h);
  r->ul_Action = r->ul_Target = 0xFFFFFFFFu;
  std::memset(&r->st_Transition, 0xFF, sizeof(r->st_Transition));
  r->f_Frequency = -1.0f;
}

void EVE_RecordState(EVE_tdst_Event* event, OBJ_tdst_GameObject* object, EVE_tdst_Event* actionEvent,
                     float actionSeconds) {
  EVE_tdst_StateHeader* h = EVE_GetStateBlock(event);
  if (!h || !object) return;
  // Tested ahead of the switch because this header holds an event type, not one of the EVE_C_State
  // subtypes.
  if (h->uw_Subtype == EVE_C_EventType_TrackStates && h->uw_Size >= sizeof(EVE_tdst_TrackStatesState)) {
    RecordTrackStates(reinterpret_cast<EVE_tdst_TrackStatesState*>(h), object);
    return;
  }
  switch (h->uw_Subtype) {
    case EVE_C_State_Action: RecordAction(reinterpret_cast<EVE_tdst_ActionState*>(h), object); break;
    case EVE_C_State_AIInstance:
      RecordAI(reinterpret_cast<EVE_tdst_AIState*>(h), object, actionEvent, actionSeconds);
      break;
    case EVE_C_State_Dynamics: RecordDynamics(reinterpret_cast<EVE_tdst_DynamicsState*>(h), object); break;
    case EVE_C_State_FatherSnapshot:
    case EVE_C_State_Father: RecordFather(reinterpret_cast<EVE_tdst_FatherState*>(h), object); break;
    case EVE_C_State_Rope: RecordRope(reinterpret_cast<EVE_tdst_RopeState*>(h), object); break;
    case EVE_C_State_Points: RecordPoints(reinterpret_cast<EVE_tdst_PointsState*>(h), object); break;
    case EVE_C_State_BlendWeights: RecordBlend(reinterpret_cast<EVE_tdst_BlendState*>(h), object); break;
    case EVE_C_State_Secondary: RecordSecondary(reinterpret_cast<EVE_tdst_SecondaryState*>(h), object); break;
    case EVE_C_State_Type31: RecordType31(reinterpret_cast<EVE_tdst_Type31State*>(h), object); break;
    default: break;
  }
}

u32 EVE_FatherWord(OBJ_tdst_GameObject* object) { return FatherWord(object); }

// Puts the current action at t seconds from its start by walking its items and subtracting each
// complete pass. If item 0 lasts 1 second with 2 repeats and item 1 lasts 2 seconds, t = 2.5 uses
// up both passes and lands 0.5 into item 1.
void EVE_SetActionTime(OBJ_tdst_GameObject* object, float t) {
  ANI_tdst_Anim* a = OBJ_pst_GetAnim(object);
  ACT_tdst_Action* action = a ? a->pst_CurrentAction.get() : nullptr;
  ANI_tdst_Layer* l0 = a ? ANI_pst_GetLayer(a, 0) : nullptr;
  if (!action || !action->uc_NbItems || !l0) return;
  u32 item = 0, r = 0, b = 0, n = 1;
  float L = 0.0f;
  // Bounded: an action whose loop never consumes the time stops on its item.
  for (u32 guard = 0; guard < 4096; ++guard) {
    ACT_tdst_ActionItem* it = &action->ast_Items[item];
    EVE_tdst_ListTracks* anim = it->apst_Anims[0].get();
    // Length in seconds is frames over frequency: 60 frames at 30 give 2. With no animation or no
    // positive frequency it is 0, so no pass is consumed and the walk stops on that item.
    L = (anim && it->f_Frequency > 0.0f) ? EVE_GetTrackFrameCount(anim, 0) / it->f_Frequency : 0.0f;
    n = it->uc_Repeat ? it->uc_Repeat : 1u;
    b = 0;
    if (L > 0.0f)
      while (t >= L && b < n) {
        t -= L;
        ++b;
      }
    // Fewer passes used than the item has means the time falls inside it, and t is now the offset
    // within the current pass.
    if (b < n) break;
    if (item + 1u < action->uc_NbItems) {
      ++item;
      continue;
    }
    // With no valid loop item the action has ended, so the position is pinned to the end of the
    // last item's final pass.
    if (action->uc_LoopItem == 255 || action->uc_LoopItem >= action->uc_NbItems) {
      b = n - 1;
      t = L;
      break;
    }
    item = action->uc_LoopItem;
    ++r;
  }
  ACT_tdst_ActionItem* it = &action->ast_Items[item];
  // Has to be worked out before uc_CurrentItem is overwritten below.
  const i32 same = item == a->uc_CurrentItem ? 1 : 0;
  ANI_BlendSetAnims(&l0->st_Blend, object, it->apst_Anims, 0, same, 0);
  // Weights go on after the item's animations are set and before the object is played, so that
  // this pose already uses them.
  ApplyRememberedWeights(object, l0);
  a->uc_CurrentItem = static_cast<u8>(item);
  ANI_SetShape(object, it->pst_Shape.get());
  // Held at 0 while ANI_PlayObject runs; the real count is written afterwards, so nothing the call
  // does to this field survives.
  a->uc_RepeatLeft = 0;
  ANI_PlayObject(object, a, t, nullptr);
  // Passes left in this item plus the loops taken: 3 repeats with 1 used and no loops leaves 2.
  a->uc_RepeatLeft = static_cast<u8>(n - b + r);
  // Bits 4 to 6 of uc_Mode go to bits 18 to 20 of the dynamics flags, and the low four bits go to
  // the layer below. A mode of 0x35 gives 3 here and 5 there.
  if (DYN_tdst_Dynamics* d = DynOf(object))
    d->ul_DynFlags = (d->ul_DynFlags & ~(7u << 18)) | (static_cast<u32>((it->uc_Mode >> 4) & 7) << 18);
  if ((l0 = ANI_pst_GetLayer(a, 0)))
    l0->uw_Flags = static_cast<u16>((l0->uw_Flags & ~(ANI_C_Layer_Finished | ANI_C_Layer_ModeMask)) | (it->uc_Mode & 0xF));
}

void EVE_RestoreAction(OBJ_tdst_GameObject* object, const EVE_tdst_ActionState* r, float t) {
  ANI_tdst_Anim* a = OBJ_pst_GetAnim(object);
  if (!a || r->ul_Action == 0xFFFFFFFFu || !ANI_pst_GetLayer(a, 0)) return;
  if (!a->pst_ActionKit) {
    ANI_PlayObject(object, a, ENG_gf_FrameTime, nullptr);
    return;
  }
  // Saved and put back right after ACT_SetAction, ahead of the next early return, so no path
  // leaves the setting changed.
  const i32 saved = ACT_gb_UseTransitions;
  ACT_gb_UseTransitions = 0;
  ACT_SetAction(object, static_cast<i32>(r->ul_Action & 0xFFFF), 1, nullptr);
  ACT_gb_UseTransitions = saved;
  // Fetched again, because the layer seen before the action change may no longer be the current
  // one.
  ANI_tdst_Layer* l0 = ANI_pst_GetLayer(a, 0);
  if (!l0) return;
  // A blend time of zero makes the recorded pose appear at once instead of fading in.
  ANI_SetBlendTime(&l0->st_Blend, 0.0f);
  if (r->f_Frequency != l0->st_Blend.f_Frequency) {
    l0->st_Blend.f_Frequency = r->f_Frequency;
    ANI_NormalizeBlendFrequencies(&l0->st_Blend);
  }
  EVE_SetActionTime(object, t);
  a->uc_Flags |= ANI_C_Flag_Synchronised;
  // Target and transition are written last, so the action change and the time placement above
  // cannot overwrite the recorded values.
  a->uw_TargetAction = static_cast<u16>(r->ul_Target & 0xFFFF);
  a->st_Transition = r->st_Transition;
}

void EVE_PlayStateEvent(EVE_tdst_Event* event, EVE_tdst_TrackState* state) {
  EVE_tdst_StateHeader* h = EVE_GetStateBlock(event);
  OBJ_tdst_GameObject* o = EVE_gpst_CurrentGO;
  if (!h || !o || !state) return;
  const float t = state->f_Time;
  switch (h->uw_Subtype) {
    case EVE_C_State_Action:
      if (h->uw_Size < sizeof(EVE_tdst_ActionState)) return;
      // Track time is converted to seconds here: 50 / 16.666666 is 3 seconds into the action.
      EVE_RestoreAction(o, reinterpret_cast<EVE_tdst_ActionState*>(h), t / EVE_gf_RecorderUnitsPerSecond);
      return;
    case EVE_C_State_AIInstance:
      if (t <= kAtStart && h->uw_Size >= sizeof(EVE_tdst_AIState)) RestoreAI(reinterpret_cast<EVE_tdst_AIState*>(h), o);
      return;
    case EVE_C_State_Dynamics:
      if (t <= kAtStart && h->uw_Size >= sizeof(EVE_tdst_DynamicsState))
        RestoreDynamics(reinterpret_cast<EVE_tdst_DynamicsState*>(h), o);
      return;
    case EVE_C_State_FatherSnapshot:
      if (t <= kAtStart && h->uw_Size >= sizeof(EVE_tdst_FatherState))
        RestoreFather(reinterpret_cast<EVE_tdst_FatherState*>(h), o);
      return;
    // Uses the same record as the snapshot case above, but is applied on every play of the event
    // and not only at its start.
    case EVE_C_State_Father:
      if (h->uw_Size >= sizeof(EVE_tdst_FatherState)) RestoreFather(reinterpret_cast<EVE_tdst_FatherState*>(h), o);
      return;
    case EVE_C_State_Rope:
      if (h->uw_Size >= sizeof(EVE_tdst_RopeState))
        if (MDF_tdst_Modifier* rope = MDF_FindModifier(o, 20, true, 0)) {
          const auto* r = reinterpret_cast<EVE_tdst_RopeState*>(h);
          MDF_RopeSetState(rope, r->aul_Words, r->aul_Segments, 20);
        }
      return;
    case EVE_C_State_Points:
      if (h->uw_Size >= sizeof(EVE_tdst_PointsState))
        RestorePoints(reinterpret_cast<EVE_tdst_PointsState*>(h),
                      SameKind<EVE_tdst_PointsState>(NextEvent(state), EVE_C_State_Points), o, Fraction(event, t));
      return;
    // Nothing on the object changes here. The weights wait in g_blend for EVE_SetActionTime, so
    // this event has to be played before the action event of the same step.
    case EVE_C_State_BlendWeights: {
      if (h->uw_Size < sizeof(EVE_tdst_BlendState)) return;
      const float d = static_cast<float>(event->uw_NumFrames) / 60.0f;
      g_blend.object = o;
      g_blend.self = reinterpret_cast<EVE_tdst_BlendState*>(h);
      g_blend.next = SameKind<EVE_tdst_BlendState>(NextEvent(state), EVE_C_State_BlendWeights);
      // Runs opposite to Fraction: with a length of 0.5 and t = 0.125 it gives 0.75, the share of
      // this sample. A zero length gives 0, which selects the next sample entirely.
      g_blend.f = d != 0.0f ? (d - t) / d : 0.0f;
      return;
    }
    case EVE_C_State_Secondary:
      if (h->uw_Size >= sizeof(EVE_tdst_SecondaryState))
        RestoreSecondary(reinterpret_cast<EVE_tdst_SecondaryState*>(h), o, t);
      return;
    case EVE_C_State_Type31:
      if (h->uw_Size >= sizeof(EVE_tdst_Type31State))
        RestoreType31(reinterpret_cast<EVE_tdst_Type31State*>(h),
                      SameKind<EVE_tdst_Type31State>(NextEvent(state), EVE_C_State_Type31), o, Fraction(event, t));
      return;
    default:
      LOG_Printf("[Warning] EVE_PlayStateEvent() - unknown state subtype %u skipped\n", h->uw_Subtype);
      return;
  }
}

void EVE_PlayTrackStatesEvent(EVE_tdst_Event* event) {
  EVE_tdst_StateHeader* h = EVE_GetStateBlock(event);
  OBJ_tdst_GameObject* o = EVE_gpst_CurrentGO;
  if (!h || !o || h->uw_Size < sizeof(EVE_tdst_TrackStatesState)) return;
  const auto* r = reinterpret_cast<EVE_tdst_TrackStatesState*>(h);
  EVE_tdst_ObjectEvents* own = OwnEvents(o);
  if (!own || !own->pst_States || !r->pst_States) return;
  // The saved count is not stored but derived from the slot size. Taking the smaller of it and the
  // live count covers objects whose number of states has changed.
  const u32 saved = (h->uw_Size - sizeof(EVE_tdst_TrackStatesState)) / sizeof(EVE_tdst_SavedTrackState);
  const u32 n = own->uw_NbStates < saved ? own->uw_NbStates : saved;
  for (u32 i = 0; i < n; ++i) {
    const EVE_tdst_SavedTrackState& s = r->pst_States.get()[i];
    EVE_tdst_TrackState& d = own->pst_States.get()[i];
    // States are matched by index alone, so the object's tracks must be in the same order as when
    // they were recorded.
    d.f_Time = s.f_Time;
    d.uw_CurrentEvent = s.uw_CurrentEvent;
    d.uw_Flags = s.uw_Flags;
  }
}
