// Play layers and their blends: one entry, or eight entries whose
// animations play side by side and whose bone poses and root motions are
// mixed by weight; the ease curves.
#include <cmath>
#include <cstring>

#include "base/clock/engine_clock.h"
#include "base/memory/allocator.h"
#include "base/tab/table.h"
#include "engine/ani/ani.h"
#include "engine/ani/ani_internal.h"
#include "engine/obj/gao_load.h"
#include "engine/obj/obj.h"

namespace ani {

// The event player reads its context from globals, and playing an entry overwrites them, the frame
// time included. Callers take this snapshot first and hand it to RestoreContext when done. The
// values are given by position, so their order has to follow the members of EveContext.
EveContext SaveContext() {
  return EveContext{EVE_gpst_CurrentOwner,  EVE_gpst_CurrentGO,    EVE_gpst_CurrentData, EVE_gpst_CurrentListTracks,
                    EVE_gpst_CurrentTrack,  EVE_gpst_CurrentState, EVE_gpst_CurrentEvent, EVE_gpst_RootMatrix,
                    EVE_gb_AnimDriven,      EVE_gpf_OutQuaternion, EVE_gpst_OutPosition, EVE_gb_CaptureRootMatrix,
                    ENG_gf_FrameTime};
}

void RestoreContext(const EveContext& c) {
  EVE_gpst_CurrentOwner = c.owner;
  EVE_gpst_CurrentGO = c.go;
  EVE_gpst_CurrentData = c.data;
  EVE_gpst_CurrentListTracks = c.list;
  EVE_gpst_CurrentTrack = c.track;
  EVE_gpst_CurrentState = c.state;
  EVE_gpst_CurrentEvent = c.event;
  EVE_gpst_RootMatrix = c.root;
  EVE_gb_AnimDriven = c.animDriven;
  EVE_gpf_OutQuaternion = c.outQuaternion;
  EVE_gpst_OutPosition = c.outPosition;
  EVE_gb_CaptureRootMatrix = c.capture;
  ENG_gf_FrameTime = c.frameTime;
}

// The length of the array is not stored anywhere: the Multi flag in entry 0 tells eight entries
// from one. That flag must therefore match the allocation, and a blend without entries counts 0,
// which turns the loops over it into no-ops.
u32 EntryCount(const ANI_tdst_Blend* b) {
  if (!b->dst_Entries) return 0;
  return (b->dst_Entries->uw_Flags & ANI_C_Entry_Multi) ? ANI_C_BlendEntries : 1;
}

// An entry takes part only with both a track list and track states; either one alone is treated as
// an empty entry.
bool Used(const ANI_tdst_BlendEntry* e) { return e->pst_ListTracks && e->pst_States; }

// Reads the four bytes that start at uw_RingSize as a float; memcpy avoids an aliased or
// misaligned access. In entry 0, state 0 carries the layer's blend factor this way and state 1 the
// remainder that waits for a blend-out.
float StateWord(const EVE_tdst_TrackState* s) {
  float f;
  std::memcpy(&f, &s->uw_RingSize, 4);
  return f;
}

void SetStateWord(EVE_tdst_TrackState* s, float f) { std::memcpy(&s->uw_RingSize, &f, 4); }

float TrackTime(ANI_tdst_BlendEntry* e, u32 track) {
  float c = 0.0f;
  EVE_GetTrackTime(e, track, &c, nullptr);
  return c;
}

float TimeFactor(OBJ_tdst_GameObject* o) {
  return (o && o->pst_Behaviour) ? o->pst_Behaviour->f_TimeFactor : 1.0f;
}

// An object with a father is placed by its local matrix, any other by its absolute one. The result
// points at the live matrix, so writing through it moves the object.
MATH_tdst_Matrix* ObjectMatrix(OBJ_tdst_GameObject* o) {
  OBJ_tdst_Hierarchy* h = OBJ_pst_GetHierarchy(o);
  return (h && h->pst_Father) ? &h->st_LocalMatrix : OBJ_pst_GetAbsoluteMatrix(o);
}

GRP_tdst_Group* Skeleton(ANI_tdst_Anim* a) { return a ? a->pst_Skeleton.get() : nullptr; }

// Counts table slots, empty ones included, so that an index stays tied to its bone; BoneAt returns
// null for the empty slots.
u32 BoneSlots(GRP_tdst_Group* g) {
  if (!g || !g->pst_AllObjects || !g->pst_AllObjects->pul_Base) return 0;
  return static_cast<u32>(TAB_pst_KeyNext(g->pst_AllObjects) - TAB_pst_KeyBase(g->pst_AllObjects));
}

OBJ_tdst_GameObject* BoneAt(GRP_tdst_Group* g, u32 i) {
  TAB_tdst_KeyElem* e = GRP_GetObjectByIndex(g, i);
  if (!e || TAB_IsEmptyEntry(e->ul_Key)) return nullptr;
  return plat::WordToPtr<OBJ_tdst_GameObject>(e->ul_Key);
}

u32 BoneMatrixCount(OBJ_tdst_GameObject* o) {
  if (!(o->ul_IdentityFlags & OBJ_C_IdentityFlag_ExtraMatrices) || !o->pst_Body || !o->pst_Body->pst_ExtraMatrices)
    return 0;
  return o->pst_Body->pst_ExtraMatrices->ul_Count;
}

// Sets the event player's context for one entry of the object.
void SetEntryContext(ANI_tdst_BlendEntry* e, OBJ_tdst_GameObject* o, MATH_tdst_Matrix* root) {
  EVE_gpst_CurrentOwner = o;
  EVE_gpst_CurrentData = e;
  EVE_gpst_CurrentListTracks = e->pst_ListTracks.get();
  EVE_gpst_RootMatrix = root;
  // ANI_BlendUpdateWeights keeps NotDominant set on the entries in play except the heaviest, so
  // one entry of a blend runs with this flag at 0.
  EVE_gb_AnimDriven = (e->uw_Flags & ANI_C_Entry_NotDominant) ? 1 : 0;
}

// The root tracks of an entry: track 0, and track 1 when it is a root
// track too.
u32 RootTrackCount(EVE_tdst_ListTracks* list) {
  if (!list || !list->dst_Track || !list->uw_NbTracks) return 0;
  if (list->uw_NbTracks >= 2 && list->dst_Track.get()[1].w_TrackNumber == -1) return 2;
  return 1;
}

// Plays just the root tracks, with the frame time scaled by the object's time factor. The leftover
// is divided by the same factor to get back to the caller's time: with factor 2, a frame time of
// 0.1 plays 0.2, and 0.05 left over is reported as 0.025.
i32 PlayRootTracks(ANI_tdst_BlendEntry* e, OBJ_tdst_GameObject* o, MATH_tdst_Matrix* root, float frameTime,
                   float* leftover) {
  EVE_tdst_ListTracks* list = e->pst_ListTracks.get();
  const u32 n = RootTrackCount(list);
  SetEntryContext(e, o, root);
  const float factor = TimeFactor(o);
  const float saved = ENG_gf_FrameTime;
  ENG_gf_FrameTime = frameTime * factor;
  i32 result = 0;
  float left = 0.0f;
  for (u32 i = 0; i < n && i < e->uw_NbStates; ++i) {
    EVE_tdst_Track* track = list->dst_Track.get() + i;
    EVE_tdst_TrackState* state = e->pst_States.get() + i;
    // Suspended or stopped tracks are passed over; if track 0 is one of them, the result and the
    // leftover stay 0.
    if (!(state->uw_Flags & EVE_C_State_Running) || (state->uw_Flags & EVE_C_State_Suspended)) continue;
    EVE_gpst_CurrentTrack = track;
    EVE_gpst_CurrentState = state;
    EVE_gpst_CurrentGO = track->pst_GO ? track->pst_GO.get() : o;
    EVE_gpst_RootMatrix = root;
    float l = 0.0f;
    // The call stands before the index test so that track 1 is played too, although only track 0
    // decides whether the entry ended and how much time is left.
    if (EVE_PlayTrack(track, state, 1, &l) && i == 0) {
      result = 1;
      left = l;
    }
  }
  ENG_gf_FrameTime = saved;
  EVE_gpst_CurrentTrack = nullptr;
  if (leftover) *leftover = result ? left / factor : 0.0f;
  return result;
}

i32 PlayWholeEntry(ANI_tdst_BlendEntry* e, OBJ_tdst_GameObject* o, MATH_tdst_Matrix* root, float t, float* leftover) {
  SetEntryContext(e, o, root);
  const float saved = ENG_gf_FrameTime;
  // Entry frequencies are relative to 60: an entry at 30 that gets 0.02 advances by 0.01. The
  // global is put back right after the call because later entries scale from their own time.
  ENG_gf_FrameTime = t * e->f_Frequency / 60.0f;
  float l = 0.0f;
  const i32 r = EVE_PlayObjectEvents(e, &l);
  ENG_gf_FrameTime = saved;
  *leftover = l;
  return r;
}

// Plays an entry with its first two track states stopped, so that root motion already taken by
// PlayRootTracks is not played twice. The Running bits are saved and put back at the end, which
// leaves a track that was stopped before still stopped.
void EntryPlayBones(ANI_tdst_BlendEntry* e, OBJ_tdst_GameObject* o, ANI_tdst_Layer* layer, MATH_tdst_Matrix* root,
                    float t, bool blendOut) {
  if (!Used(e)) return;
  EVE_tdst_TrackState* s = e->pst_States.get();
  const u32 n = e->uw_NbStates;
  u16 kept[4] = {0, 0, 0, 0};
  bool cleared3 = false;
  for (u32 i = 0; i < 2 && i < n; ++i) {
    kept[i] = s[i].uw_Flags & EVE_C_State_Running;
    s[i].uw_Flags &= ~EVE_C_State_Running;
  }
  // In a blend-out with transition flag 0x4 set and 0x8 clear, track 3 is held as well while track
  // 0 is more than 0.001 behind track 2.
  if (blendOut && layer && (layer->uc_TransitionFlags & 0x4) && !(layer->uc_TransitionFlags & 0x8) && n > 3 &&
      TrackTime(e, 0) + 0.001f < TrackTime(e, 2)) {
    kept[3] = s[3].uw_Flags & EVE_C_State_Running;
    s[3].uw_Flags &= ~EVE_C_State_Running;
    cleared3 = true;
  }
  SetEntryContext(e, o, root);
  const u8 savedDriven = EVE_gb_AnimDriven;
  EVE_gb_AnimDriven = 1;  // no events while only the bones play
  float left = 0.0f;
  PlayWholeEntry(e, o, root, t, &left);
  EVE_gb_AnimDriven = 1;
  // An outgoing animation plays out its remainder; a bounded number of
  // laps so that empty tracks cannot hold the frame.
  for (int lap = 0; blendOut && left != 0.0f && lap < 16; ++lap) {
    // Undoes the scaling in PlayWholeEntry, which will scale again: at frequency 30, 0.01 left
    // becomes 0.02 and plays as 0.01. A zero frequency falls back to 60 to avoid dividing by zero.
    const float again = left * 60.0f / (e->f_Frequency != 0.0f ? e->f_Frequency : 60.0f);
    left = 0.0f;
    PlayWholeEntry(e, o, root, again, &left);
  }
  EVE_gb_AnimDriven = savedDriven;
  for (u32 i = 0; i < 2 && i < n; ++i) s[i].uw_Flags |= kept[i];
  if (cleared3) s[3].uw_Flags |= kept[3];
}

// A blend-out's frame time for an entry: the waiting remainder, held at 0,
// or the gap between tracks 0 and 2.
float BlendOutTime(ANI_tdst_BlendEntry* e, ANI_tdst_Layer* layer, ANI_tdst_BlendEntry* e0, float t) {
  // An odd counter means a remainder is waiting in the word of entry 0's state 1; it replaces the
  // time passed in.
  if ((layer->uc_Counter & 1) && e0->pst_States && e0->uw_NbStates > 1) t = StateWord(e0->pst_States.get() + 1);
  if (layer->uc_TransitionFlags & 0x4) return 0.0f;
  // A nonzero time acts only as a switch here; its size is dropped for the gap. Tracks at 1.20 and
  // 1.15 give 0.05, while a gap that is negative or under 0.001 gives 0.
  if (t != 0.0f) {
    t = TrackTime(e, 0) - TrackTime(e, 2);
    if (t < 0.001f) t = 0.0f;
  }
  return t;
}

void SetEntryTime(ANI_tdst_BlendEntry* e, float seconds) { EVE_SetAllTracksTime(e, seconds); }

// The result is built in a local matrix because ANI_BlendBonePoseMasked passes the same matrix as
// destination and first source. The translation bit is kept if either source has it, so a bone
// that is moved in just one pose still mixes its position.
void MixPose(MATH_tdst_Matrix* dst, const MATH_tdst_Matrix* a, const MATH_tdst_Matrix* b, float t) {
  MATH_tdst_Matrix r;
  MATH_InterpolateRotation(&r, a, b, t, 1);
  MATH_BlendVector(&r.T, &a->T, &b->T, t);
  r.w = 1.0f;
  r.lType = (r.lType & ~MATH_Ci_Translation) | ((a->lType | b->lType) & MATH_Ci_Translation);
  *dst = r;
}

// PlayMulti gathers its mixed bone poses here from one entry to the next. The buffer is shared, so
// one blend has to finish mixing before another begins.
MATH_tdst_Matrix g_MixBuffer[ANI_C_PoseBufferSize];

}  // namespace ani

using namespace ani;

// ---------------------------------------------------------------------------
// Layers.

ANI_tdst_Layer* ANI_pst_GetLayer(ANI_tdst_Anim* anim, u32 i) {
  if (!anim || i >= 4) return nullptr;
  // A key of 0 and a key of all ones both mean an empty slot, so the pointer is read only after
  // both are ruled out.
  const u32 w = anim->apst_Layers[i].ul_Key;
  if (w == 0 || w == 0xFFFFFFFFu) return nullptr;
  return anim->apst_Layers[i].pst_Layer.get();
}

// The object's LayerExtension flag picks the eight-entry form; a null object gets a single entry.
// The memory is zeroed, so the entries start without animation or weight.
ANI_tdst_Layer* ANI_CreateLayer(OBJ_tdst_GameObject* object) {
  auto* layer = static_cast<ANI_tdst_Layer*>(MEM_AllocZeroed(sizeof(ANI_tdst_Layer)));
  const bool multi = object && (object->ul_IdentityFlags & OBJ_C_IdentityFlag_LayerExtension);
  const u32 n = multi ? ANI_C_BlendEntries : 1;
  auto* entries = static_cast<ANI_tdst_BlendEntry*>(MEM_AllocZeroed(n * sizeof(ANI_tdst_BlendEntry)));
  // EntryCount depends on this bit; without it the other seven entries would never be visited.
  if (multi) entries[0].uw_Flags = ANI_C_Entry_Multi;
  layer->st_Blend.dst_Entries = entries;
  return layer;
}

// The blend owns its entry array and goes first. bRelease is passed on and decides whether the
// references to the track lists are given up too.
void ANI_FreeLayer(ANI_tdst_Layer* layer, i32 bRelease) {
  if (!layer) return;
  ANI_BlendFree(&layer->st_Blend, bRelease);
  MEM_Free(layer);
}

float ANI_GetBlendFactor(ANI_tdst_Layer* layer) {
  ANI_tdst_BlendEntry* e0 = layer ? layer->st_Blend.dst_Entries.get() : nullptr;
  if (!e0 || !e0->pst_States || !e0->uw_NbStates) return 0.0f;
  return StateWord(e0->pst_States.get());
}

// The factor lives in a track state, so it can only be stored once entry 0 has states; before that
// the call does nothing and ANI_GetBlendFactor returns 0.
void ANI_SetBlendFactor(ANI_tdst_Layer* layer, float factor) {
  ANI_tdst_BlendEntry* e0 = layer ? layer->st_Blend.dst_Entries.get() : nullptr;
  if (!e0 || !e0->pst_States || !e0->uw_NbStates) return;
  SetStateWord(e0->pst_States.get(), factor);
}

// ---------------------------------------------------------------------------
// Entries and weights.

void ANI_BlendSetEntryAnim(ANI_tdst_BlendEntry* e, EVE_tdst_ListTracks* anim) {
  if (!anim) {
    // Clearing the list is enough to make the entry unused; its states array stays allocated until
    // ANI_BlendFree.
    e->pst_ListTracks = nullptr;
    e->uw_NbFrames = EVE_GetTrackFrameCount(nullptr, 0);
    return;
  }
  EVE_AllocStates(e, anim);
  for (u32 i = 0; anim->dst_Track && i < anim->uw_NbTracks; ++i) {
    EVE_tdst_Track* t = anim->dst_Track.get() + i;
    // These flags sit on the track list itself and not on the entry, so other entries that play
    // the same list see them too. The Running bit below belongs to this entry alone.
    t->uw_Flags |= EVE_C_Track_RunningInit | EVE_C_Track_Loop;
    if (i < e->uw_NbStates) e->pst_States.get()[i].uw_Flags |= EVE_C_State_Running;
    if (i == 0 && t->uw_NbEvents && t->dst_Event) t->dst_Event.get()[0].uw_Flags |= EVE_C_EventFlag_RootMatrix;
  }
  e->uw_NbFrames = EVE_GetTrackFrameCount(anim, 0);
  // Alignment and end marks refer to positions in the previous animation and would misplace the
  // new one.
  e->uw_Flags &= ~(ANI_C_Entry_NeedsAlign | ANI_C_Entry_AtEnd);
  e->f_Progress = 0.0f;
}

// The anims array must hold one pointer for each entry of the blend, eight in the Multi form; null
// pointers empty their entries. With bSkipIfSame the lists are left running only if every entry
// matches, since a single difference sets them all again.
void ANI_BlendSetAnims(ANI_tdst_Blend* blend, OBJ_tdst_GameObject*, P32<EVE_tdst_ListTracks>* anims, i32 bNewAction,
                       i32 bKeepWeights, i32 bSkipIfSame) {
  const u32 n = EntryCount(blend);
  if (!n) return;
  ANI_tdst_BlendEntry* e = blend->dst_Entries.get();
  bool same = bSkipIfSame != 0;
  for (u32 i = 0; same && i < n; ++i) same = e[i].pst_ListTracks.get() == anims[i].get();
  if (!same) {
    for (u32 i = 0; i < n; ++i) ANI_BlendSetEntryAnim(&e[i], anims[i].get());
    e[0].uw_Flags &= ~ANI_C_Entry_RootPoses;
  }
  if (!bKeepWeights) {
    // A kept weight survives this change; without 0x08 the keep bit goes
    // afterwards, so it lasts through one change only.
    for (u32 i = 1; i < n; ++i) {
      if (!(e[i].uw_Flags & ANI_C_Entry_KeepWeight)) e[i].f_Weight = 0.0f;
      if (bNewAction && !(e[i].uw_Flags & ANI_C_Entry_KeepKeepWeight)) e[i].uw_Flags &= ~ANI_C_Entry_KeepWeight;
    }
    ANI_BlendUpdateWeights(blend);
  }
  // Runs even when the weights were kept, because new animations may have other lengths.
  ANI_NormalizeBlendFrequencies(blend);
}

// Entry 0 takes whatever weight the other used entries leave: with 0.3 and 0.5 set it gets 0.2,
// and the entry with 0.5 becomes dominant. Weights that add up to more than 1 make entry 0
// negative here; PlayMulti raises it to 0 before mixing.
void ANI_BlendUpdateWeights(ANI_tdst_Blend* blend) {
  const u32 n = EntryCount(blend);
  if (!n) return;
  ANI_tdst_BlendEntry* e = blend->dst_Entries.get();
  float sum = 0.0f;
  for (u32 i = 1; i < n; ++i) {
    if (!Used(&e[i])) continue;
    e[i].uw_Flags |= ANI_C_Entry_NotDominant;
    sum += e[i].f_Weight;
  }
  e[0].f_Weight = 1.0f - sum;
  u32 dominant = 0;
  float best = e[0].f_Weight;
  for (u32 i = 1; i < n; ++i) {
    // The strict comparison gives a tie to the lower index, so entry 0 stays dominant at 0.5
    // against 0.5.
    if (Used(&e[i]) && e[i].f_Weight > best) {
      best = e[i].f_Weight;
      dominant = i;
    }
  }
  e[dominant].uw_Flags &= ~ANI_C_Entry_NotDominant;
  if (dominant != 0) e[0].uw_Flags |= ANI_C_Entry_NotDominant;
  // NeedsAlign marks an entry whose root tracks may have moved without its bones. When entry 0 has
  // weight, its other tracks are brought to the time of track 0, or to the end if the blend stands
  // there, before they are seen again.
  if (e[0].f_Weight != 0.0f && (e[0].uw_Flags & ANI_C_Entry_NeedsAlign) && e[0].pst_ListTracks && e[0].uw_NbFrames) {
    if (e[0].uw_Flags & ANI_C_Entry_AtEnd) {
      EVE_SetAllTracksToEnd(&e[0]);
    } else {
      EVE_SetAllTracksTime(&e[0], TrackTime(&e[0], 0));
    }
    e[0].uw_Flags &= ~ANI_C_Entry_NeedsAlign;
  }
}

// Scales each entry so that animations of different length finish together. With a blend frequency
// of 60 and entries of 30 and 60 frames at weight 0.5 each, s is 45 and the frequencies are 40 and
// 80; both then last 0.75 seconds. Call it after a change of weight, length or blend frequency.
void ANI_NormalizeBlendFrequencies(ANI_tdst_Blend* blend) {
  const u32 n = EntryCount(blend);
  if (!n) return;
  ANI_tdst_BlendEntry* e = blend->dst_Entries.get();
  if (n == 1) {
    e[0].f_Frequency = blend->f_Frequency;
    return;
  }
  float s = 0.0f;
  for (u32 i = 0; i < n; ++i) {
    if (Used(&e[i]) && e[i].f_Weight != 0.0f && e[i].uw_NbFrames) s += e[i].f_Weight * e[i].uw_NbFrames;
  }
  for (u32 i = 0; i < n; ++i) {
    if (!Used(&e[i]) || blend->f_Frequency == 0.0f) {
      e[i].f_Frequency = 0.0f;
    } else if (s == 0.0f) {
      // No entry carries weight and length: each plays at the blend's
      // frequency, which keeps playback finite.
      e[i].f_Frequency = blend->f_Frequency;
    } else {
      e[i].f_Frequency = blend->f_Frequency * e[i].uw_NbFrames / s;
    }
  }
}

void ANI_SetBlendFrequency(ANI_tdst_Blend* blend, float frequency) {
  if (blend->f_Frequency == frequency) return;
  blend->f_Frequency = frequency;
  ANI_NormalizeBlendFrequencies(blend);
}

// Frame counts turn into seconds at 60 per second: fraction 0.5 of 45 frames is 0.375 seconds. As
// all tracks are set together, the entry no longer needs aligning.
void ANI_EntrySetFraction(ANI_tdst_BlendEntry* e, float fraction) {
  EVE_SetAllTracksTime(e, fraction * e->uw_NbFrames / 60.0f);
  e->uw_Flags &= ~ANI_C_Entry_NeedsAlign;
}

// Changes one weight and brings the rest of the blend in line. A value given for index 0 does not
// last, because ANI_BlendUpdateWeights recomputes that weight from the others.
void ANI_BlendSetEntryWeight(ANI_tdst_Blend* blend, u32 index, float weight) {
  if (index >= EntryCount(blend)) return;
  ANI_tdst_BlendEntry* e = blend->dst_Entries.get();
  ANI_tdst_BlendEntry* x = &e[index];
  if (x->f_Weight == weight) return;
  // An entry that gains weight is first moved to entry 0's place in the cycle, or it would appear
  // at an old pose. With entry 0 at 0.25 seconds of 30 frames the fraction is 0.5, so an entry of
  // 60 frames goes to 0.5 seconds.
  if (weight != 0.0f && (x->uw_Flags & ANI_C_Entry_NeedsAlign) && Used(x) && e[0].uw_NbFrames) {
    if (e[0].uw_Flags & ANI_C_Entry_AtEnd) {
      EVE_SetAllTracksToEnd(x);
      x->uw_Flags &= ~ANI_C_Entry_NeedsAlign;
    } else {
      ANI_EntrySetFraction(x, TrackTime(&e[0], 0) * 60.0f / e[0].uw_NbFrames);
    }
  }
  x->f_Weight = weight;
  ANI_BlendUpdateWeights(blend);
  ANI_NormalizeBlendFrequencies(blend);
}

// The seconds apply to entry 0; the others go to the same fraction of their own length. If entry 0
// has no frames the fraction is 0 and they go to their start.
void ANI_SetBlendTime(ANI_tdst_Blend* blend, float seconds) {
  const u32 n = EntryCount(blend);
  if (!n) return;
  ANI_tdst_BlendEntry* e = blend->dst_Entries.get();
  SetEntryTime(&e[0], seconds);
  const float fraction = e[0].uw_NbFrames ? seconds * 60.0f / e[0].uw_NbFrames : 0.0f;
  for (u32 i = 1; i < n; ++i) {
    if (Used(&e[i])) SetEntryTime(&e[i], fraction * e[i].uw_NbFrames / 60.0f);
  }
}

// Gives the full weight to entry 0 without detaching any animation. Entry 0 can take the blend
// frequency as it is, since normalizing with weight 1 on it alone would give the same value.
void ANI_BlendReset(ANI_tdst_Blend* blend) {
  const u32 n = EntryCount(blend);
  if (!n) return;
  ANI_tdst_BlendEntry* e = blend->dst_Entries.get();
  e[0].f_Weight = 1.0f;
  e[0].uw_Flags &= ~(ANI_C_Entry_NotDominant | ANI_C_Entry_RootPoses);
  e[0].f_Frequency = blend->f_Frequency;
  for (u32 i = 1; i < n; ++i) {
    e[i].f_Weight = 0.0f;
    e[i].uw_Flags &= ~(ANI_C_Entry_KeepWeight | ANI_C_Entry_KeepKeepWeight);
    e[i].uw_Flags |= ANI_C_Entry_NotDominant;
  }
}

void ANI_BlendSetProgress(ANI_tdst_Blend* blend, float frames) {
  // Written as a negated comparison so that NaN is turned away along with zero and negative
  // counts.
  if (!(frames > 0.0f)) return;
  const u32 n = EntryCount(blend);
  ANI_tdst_BlendEntry* e = blend->dst_Entries.get();
  for (u32 i = 0; i < n; ++i) {
    // Shares the frames out by weight: 20 frames at weights 0.75 and 0.25 become 15 and 5.
    // ANI_BlendExtractRoot later compares the sum of these shares with entry 0's position.
    if (Used(&e[i])) e[i].f_Progress = frames * e[i].f_Weight;
  }
}

bool ANI_BlendHasEntry(ANI_tdst_Blend* blend, u32 index) {
  return index < EntryCount(blend) && Used(blend->dst_Entries.get() + index);
}

// The form of the array is not enough: eight entries with only entry 0 in use return false and are
// played by the simpler single-entry path.
bool ANI_BlendIsMulti(ANI_tdst_Blend* blend) {
  const u32 n = EntryCount(blend);
  for (u32 i = 1; i < n; ++i) {
    if (Used(blend->dst_Entries.get() + i)) return true;
  }
  return false;
}

void ANI_BlendSetAtEnd(ANI_tdst_Blend* blend) {
  const u32 n = EntryCount(blend);
  ANI_tdst_BlendEntry* e = blend->dst_Entries.get();
  for (u32 i = 0; i < n; ++i) {
    if (!Used(&e[i])) continue;
    EVE_SetAllTracksToEnd(&e[i]);
    e[i].uw_Flags &= ~ANI_C_Entry_NeedsAlign;
  }
}

// Puts another array in place of the current one. The old array is not freed here, so the caller
// has to keep its pointer beforehand.
void ANI_BlendSwapEntries(ANI_tdst_Blend* blend, ANI_tdst_BlendEntry* entries) {
  ANI_tdst_BlendEntry* old = blend->dst_Entries.get();
  if (old && entries && (old->uw_Flags & ANI_C_Entry_Multi)) {
    // The copied flags include Multi, so the new array must have room for eight entries as well.
    for (u32 i = 0; i < ANI_C_BlendEntries; ++i) {
      entries[i].f_Weight = old[i].f_Weight;
      entries[i].f_Progress = old[i].f_Progress;
      entries[i].uw_Flags = old[i].uw_Flags;
    }
  }
  blend->dst_Entries = entries;
  const u32 n = EntryCount(blend);
  // Without track lists the new entries count as unused until animations are set on them, while
  // the weights copied above are kept.
  for (u32 i = 0; i < n; ++i) entries[i].pst_ListTracks = nullptr;
}

void ANI_BlendCopy(ANI_tdst_Blend* dst, ANI_tdst_Blend* src) {
  dst->f_Frequency = src->f_Frequency;
  // The shorter array sets the limit: from eight entries into one, only entry 0 is copied.
  const u32 n = EntryCount(src) < EntryCount(dst) ? EntryCount(src) : EntryCount(dst);
  ANI_tdst_BlendEntry* d = dst->dst_Entries.get();
  ANI_tdst_BlendEntry* s = src->dst_Entries.get();
  for (u32 i = 0; i < n; ++i) {
    // Entry 0's form bit belongs to the destination's array.
    const u16 form = d[i].uw_Flags & (i == 0 ? ANI_C_Entry_Multi : 0);
    d[i].uw_Flags = static_cast<u16>((s[i].uw_Flags & ~ANI_C_Entry_Multi) | form);
    d[i].uw_NbFrames = s[i].uw_NbFrames;
    d[i].f_Frequency = s[i].f_Frequency;
    d[i].f_Weight = s[i].f_Weight;
    d[i].f_Progress = s[i].f_Progress;
    // ANI_BlendSetEntryAnim clears the alignment and end flags and the progress, so the flags are
    // kept aside and both are written again after it.
    const u16 flags = d[i].uw_Flags;
    ANI_BlendSetEntryAnim(&d[i], s[i].pst_ListTracks.get());
    d[i].uw_Flags = flags;
    d[i].f_Progress = s[i].f_Progress;
  }
}

// Takes one reference for each attached list, so a list used by two entries is counted twice. This
// pairs with ANI_BlendFree when bRelease is set, which releases entry by entry.
void ANI_BlendAddRef(ANI_tdst_Blend* blend) {
  const u32 n = EntryCount(blend);
  ANI_tdst_BlendEntry* e = blend->dst_Entries.get();
  for (u32 i = 0; i < n; ++i) {
    if (e[i].pst_ListTracks) e[i].pst_ListTracks->ul_RefCount++;
  }
  if (blend->f_Frequency != 60.0f) blend->f_Frequency = 60.0f;
}

void ANI_BlendFree(ANI_tdst_Blend* blend, i32 bRelease) {
  ANI_tdst_BlendEntry* e = blend->dst_Entries.get();
  if (!e) return;
  // The count has to be read before the array goes, because it depends on a flag inside entry 0.
  const u32 n = EntryCount(blend);
  for (u32 i = 0; i < n; ++i) {
    if (bRelease && e[i].pst_ListTracks) EVE_ReleaseListTracks(e[i].pst_ListTracks.get());
    e[i].pst_ListTracks = nullptr;
    MEM_Free(e[i].pst_States.get());
    e[i].pst_States = nullptr;
    e[i].uw_NbStates = 0;
  }
  MEM_Free(e);
  // With the pointer cleared, a second call returns at once.
  blend->dst_Entries = nullptr;
}

// ---------------------------------------------------------------------------
// Bone poses.

void ANI_BlendBonePoseMasked(OBJ_tdst_GameObject* object, GRP_tdst_Group* skeleton, MATH_tdst_Matrix* buffer,
                             float factor, i32* bMixed, const u32* mask) {
  if (!skeleton) return;
  u32 n = BoneSlots(skeleton);
  const u32 matrices = BoneMatrixCount(object);
  // The index has to be valid for the skeleton's slots, the object's matrices and the buffer at
  // once, so the smallest limit wins.
  if (n > matrices) n = matrices;
  if (n > ANI_C_PoseBufferSize - 1) n = ANI_C_PoseBufferSize - 1;
  const bool first = !*bMixed;
  bool any = false;
  for (u32 i = 0; i < n; ++i) {
    // One bit for each bone, 32 to a word: bone 37 is bit 5 of word 1. A null mask takes in every
    // bone.
    if (mask && !((mask[i >> 5] >> (i & 31)) & 1)) continue;
    OBJ_tdst_GameObject* bone = BoneAt(skeleton, i);
    OBJ_tdst_Hierarchy* h = bone ? OBJ_pst_GetHierarchy(bone) : nullptr;
    if (!h) continue;
    if (first) {
      buffer[i] = h->st_LocalMatrix;
    } else {
      MixPose(&buffer[i], &buffer[i], &h->st_LocalMatrix, factor);
      h->st_LocalMatrix = buffer[i];
    }
    any = true;
  }
  // A mask that reached no bone leaves the state as it was, so the next call still counts as the
  // first and fills the buffer.
  if (any || !mask) *bMixed = 1;
}

void ANI_BlendBonePose(OBJ_tdst_GameObject* object, GRP_tdst_Group* skeleton, MATH_tdst_Matrix* buffer, float factor,
                       i32* bMixed) {
  ANI_BlendBonePoseMasked(object, skeleton, buffer, factor, bMixed, nullptr);
}

// ---------------------------------------------------------------------------
// Playing a blend.

namespace {

// Adds one entry to a running mix held in q and t. The first entry replaces the start values,
// which would otherwise pull the result towards the identity.
void RootTransform(MATH_tdst_Quaternion* q, MATH_tdst_Vector* t, const MATH_tdst_Quaternion* eq,
                   const MATH_tdst_Vector* et, float factor, bool first) {
  if (first) {
    *q = *eq;
    *t = *et;
    return;
  }
  MATH_tdst_Quaternion r;
  MATH_QuaternionSlerp(&r, q, eq, factor, 1);
  *q = r;
  MATH_BlendVector(t, t, et, factor);
}

// Plays an eight-entry blend in two stages: the root tracks through ANI_BlendExtractRoot, unless
// this is a blend-out, then the bones of each weighted entry, mixed one after another.
i32 PlayMulti(ANI_tdst_Blend* blend, ANI_tdst_PlayContext* ctx) {
  ANI_tdst_BlendEntry* e = blend->dst_Entries.get();
  OBJ_tdst_GameObject* o = ctx->pst_Object;
  ANI_tdst_Layer* layer = ctx->pst_Layer;
  const bool blendOut = ctx->b_BlendOut != 0;
  if (e[0].f_Weight < 0.0f) e[0].f_Weight = 0.0f;
  // Read early because ANI_BlendExtractRoot overwrites ctx->f_Time with the remainder, while the
  // bones need the full time.
  const float inTime = ctx->f_Time;
  i32 ended = 0;
  MATH_tdst_Matrix reference[ANI_C_BlendEntries];
  MATH_tdst_Matrix saved;
  bool measured = false;
  if (!blendOut) {
    measured = (e[0].uw_Flags & ANI_C_Entry_RootPoses) != 0;
    if (measured) saved = *ObjectMatrix(o);
    ended = ANI_BlendExtractRoot(blend, ctx, measured ? reference : nullptr);
  }
  MATH_tdst_Matrix* root = blendOut ? &layer->st_StartMatrix : OBJ_pst_GetAnimRootMatrix(o);
  float w = 0.0f;
  i32 mixed = 0;
  i32 firstMixed = -1;
  for (u32 i = 0; i < ANI_C_BlendEntries; ++i) {
    if (!Used(&e[i]) || !(e[i].f_Weight > 0.0f)) continue;
    e[i].uw_Flags &= ~ANI_C_Entry_NeedsAlign;
    float t = blendOut ? BlendOutTime(&e[i], layer, &e[0], inTime) : inTime;
    // Each entry's bones play with the object placed at the root pose measured for that same
    // entry.
    if (measured) *ObjectMatrix(o) = reference[i];
    EntryPlayBones(&e[i], o, layer, root, t, blendOut);
    if (firstMixed < 0) {
      firstMixed = static_cast<i32>(i);
      // When entry 0 has no weight in a blend-out, it is not played; moving it to the same
      // fraction as the first played entry keeps it in step.
      if (blendOut && i != 0 && e[i].uw_NbFrames) {
        ANI_EntrySetFraction(&e[0], TrackTime(&e[i], 0) * 60.0f / e[i].uw_NbFrames);
      }
    }
    w += e[i].f_Weight;
    // Dividing by the weight so far makes the chain of pairwise mixes a weighted mean. Weights
    // 0.5, 0.3 and 0.2 give factors 1, 0.375 and 0.2, and the last step scales the earlier poses
    // by 0.8, back to shares of 0.5 and 0.3.
    ANI_BlendBonePose(o, Skeleton(ctx->pst_Anim), g_MixBuffer, e[i].f_Weight / w, &mixed);
  }
  if (blendOut) {
    // Uses up the waiting remainder. This comes after the loop because BlendOutTime has to see the
    // odd counter for every entry.
    if (layer->uc_Counter & 1) layer->uc_Counter--;
  } else if (measured) {
    *ObjectMatrix(o) = saved;
  }
  if (ended || (e[0].uw_Flags & ANI_C_Entry_AtEnd)) {
    ANI_BlendSetAtEnd(blend);
    e[0].uw_Flags |= ANI_C_Entry_AtEnd;
  }
  return ended;
}

}  // namespace

// Plays root and bones for one frame, or the bones alone in a blend-out. ctx->f_Time carries the
// time in; outside a blend-out it also carries the leftover out, and the return value tells
// whether the animation ended.
i32 ANI_BlendPlay(ANI_tdst_Blend* blend, ANI_tdst_PlayContext* ctx) {
  ANI_tdst_BlendEntry* e = blend->dst_Entries.get();
  if (!Skeleton(ctx->pst_Anim) || !e || !Used(e)) {
    // With nothing to play, no time is left over for the caller to spend.
    ctx->f_Time = 0.0f;
    return 0;
  }
  const EveContext saved = SaveContext();
  i32 result = 0;
  OBJ_tdst_GameObject* o = ctx->pst_Object;
  ANI_tdst_Layer* layer = ctx->pst_Layer;
  if (ANI_BlendIsMulti(blend)) {
    result = PlayMulti(blend, ctx);
  } else if (ctx->b_BlendOut) {
    const float t = BlendOutTime(e, layer, e, ctx->f_Time);
    EntryPlayBones(e, o, layer, &layer->st_StartMatrix, t, true);
    if (layer->uc_Counter & 1) layer->uc_Counter--;
  } else {
    float left = 0.0f;
    result = PlayWholeEntry(e, o, OBJ_pst_GetAnimRootMatrix(o), ctx->f_Time, &left);
    ctx->f_Time = left;
  }
  RestoreContext(saved);
  return result;
}

// Counterpart of ANI_BlendPlay that moves only the root tracks. It also works in a blend-out,
// where layer->st_StartMatrix stands in for the object's root matrix.
i32 ANI_BlendPlayRoot(ANI_tdst_Blend* blend, ANI_tdst_PlayContext* ctx) {
  ANI_tdst_BlendEntry* e = blend->dst_Entries.get();
  if (!Skeleton(ctx->pst_Anim) || !e || !Used(e)) {
    ctx->f_Time = 0.0f;
    return 0;
  }
  const EveContext saved = SaveContext();
  i32 result;
  if (ANI_BlendIsMulti(blend)) {
    result = ANI_BlendExtractRoot(blend, ctx, nullptr);
  } else {
    MATH_tdst_Matrix* root =
        ctx->b_BlendOut ? &ctx->pst_Layer->st_StartMatrix : OBJ_pst_GetAnimRootMatrix(ctx->pst_Object);
    float left = 0.0f;
    result = PlayRootTracks(e, ctx->pst_Object, root, ctx->f_Time * e->f_Frequency / 60.0f, &left);
    ctx->f_Time = left;
  }
  RestoreContext(saved);
  return result;
}

// Plays each entry's root tracks from the same starting matrix, mixes the results and puts the
// object at the mix times its root. With reference given, the object's matrix after each entry is
// stored there and the mix goes by progress instead of weight. Entries are left marked NeedsAlign,
// since their bones have not followed.
i32 ANI_BlendExtractRoot(ANI_tdst_Blend* blend, ANI_tdst_PlayContext* ctx, MATH_tdst_Matrix* reference) {
  ANI_tdst_BlendEntry* e = blend->dst_Entries.get();
  const u32 n = EntryCount(blend);
  OBJ_tdst_GameObject* o = ctx->pst_Object;
  ANI_tdst_Layer* layer = ctx->pst_Layer;
  const bool blendOut = ctx->b_BlendOut != 0;
  float progressSum = 0.0f;
  // Leaving the end forwards begins a new lap, so the progress shares restart at 0. Any nonzero
  // time clears the end mark; a zero time keeps it.
  if (e[0].uw_Flags & ANI_C_Entry_AtEnd) {
    if (ctx->f_Time > 0.0f) {
      for (u32 i = 0; i < n; ++i) e[i].f_Progress = 0.0f;
    }
    if (ctx->f_Time != 0.0f) e[0].uw_Flags &= ~ANI_C_Entry_AtEnd;
  }
  if (reference) {
    for (u32 i = 0; i < n; ++i) {
      if (Used(&e[i])) progressSum += e[i].f_Progress;
    }
  }
  MATH_tdst_Matrix* om = ObjectMatrix(o);
  const MATH_tdst_Matrix saved = *om;
  MATH_tdst_Matrix* root = blendOut ? &layer->st_StartMatrix : OBJ_pst_GetAnimRootMatrix(o);

  const float inTime = ctx->f_Time;
  MATH_tdst_Quaternion q{0, 0, 0, 1}, eq;
  MATH_tdst_Vector t{0, 0, 0}, et;
  bool first = true;
  bool known = false;
  i32 result = 0;
  float remainder = 0.0f;
  float running = 0.0f;  // weight or progress sum
  float e0Time = 0.0f;
  for (u32 i = 0; i < n; ++i) {
    if (!Used(&e[i])) continue;
    e[i].uw_Flags |= ANI_C_Entry_NeedsAlign;
    const bool takes = e[i].f_Weight > 0.0f || (reference && e[i].f_Progress > 0.0f);
    if (!takes) continue;
    // Undoes the previous entry's motion, so that entries do not pile up on one another.
    if (!first) *om = saved;
    float ft = inTime;
    if (blendOut && (layer->uc_Counter & 1) && e[0].pst_States && e[0].uw_NbStates > 1)
      ft = StateWord(e[0].pst_States.get() + 1);
    eq = MATH_tdst_Quaternion{0, 0, 0, 1};
    et = MATH_tdst_Vector{0, 0, 0};
    // Sends the rotation and position of the tracks into these locals for mixing. The pointers are
    // reset right after the call, as they must not outlive the locals.
    EVE_gpf_OutQuaternion = &eq.x;
    EVE_gpst_OutPosition = &et;
    float left = 0.0f;
    const i32 end = PlayRootTracks(&e[i], o, root, ft * e[i].f_Frequency / 60.0f, &left);
    EVE_gpf_OutQuaternion = nullptr;
    EVE_gpst_OutPosition = nullptr;
    if (reference) reference[i] = *om;
    if (i == 0) e0Time = TrackTime(&e[0], 0);
    // The first entry played supplies the result and the remainder, until an entry reaches its
    // end; the first one to do so replaces them, and later ends are ignored.
    if (first || (end && !known)) {
      result = end;
      remainder = left;
      if (end) known = true;
      if (i != 0 && e[i].uw_NbFrames) {
        if (left == 0.0f) {
          ANI_EntrySetFraction(&e[0], TrackTime(&e[i], 0) * 60.0f / e[i].uw_NbFrames);
          e[i].uw_Flags &= ~ANI_C_Entry_NeedsAlign;
        } else {
          // Converts the remainder from this entry's speed to entry 0's: 0.01 left at frequency 80
          // is 0.005 for an entry 0 at 40.
          remainder = e[i].f_Frequency != 0.0f ? left * e[0].f_Frequency / e[i].f_Frequency : 0.0f;
          if (blendOut) EVE_SetAllTracksToEnd(&e[0]);
        }
      }
    }
    float factor;
    if (reference) {
      if (first) {
        // The frames by which entry 0's position is ahead of the summed progress, shared out by
        // weight. With entry 0 at 0.5 seconds and a sum of 28, E is 2, and weights of 0.75 and
        // 0.25 add 1.5 and 0.5.
        const float E = 60.0f * e0Time - progressSum;
        for (u32 k = 0; k < n; ++k) {
          if (!Used(&e[k])) continue;
          e[k].f_Progress += e[k].f_Weight * E;
          if (e[k].f_Progress < 0.0f) e[k].f_Progress = 0.0f;
        }
      }
      running += e[i].f_Progress;
      // An entry can have weight but no progress yet, so the sum may still be 0 and must not be
      // divided by. In the branch by weight below, each entry that gets here has a positive
      // weight.
      factor = first ? 1.0f : (running != 0.0f ? e[i].f_Progress / running : 0.0f);
    } else {
      running += e[i].f_Weight;
      factor = first ? 1.0f : e[i].f_Weight / running;
    }
    RootTransform(&q, &t, &eq, &et, factor, first);
    first = false;
  }
  // If no entry took part, the object's matrix stays untouched.
  if (!first) {
    MATH_tdst_Matrix m;
    MATH_SetIdentityMatrix(&m);
    MATH_QuaternionToMatrix(&m, &q);
    m.T = t;
    m.w = 1.0f;
    m.lType |= MATH_Ci_Translation;
    if (root) {
      MATH_MulMatrixMatrix(om, &m, root);
    } else {
      *om = m;
    }
  }
  ctx->f_Time = remainder;
  // Time left over means the animation ran past its end; the mark on entry 0 stands for the whole
  // blend and is read by the next call.
  if (remainder != 0.0f) e[0].uw_Flags |= ANI_C_Entry_AtEnd;
  return result;
}

// Evaluates the root tracks where they stand and leaves the pose in the object's matrix. The
// caller must save that matrix if it still needs it, as ANI_BlendComputeRootMatrix does.
void ANI_EntryRefreshPose(ANI_tdst_BlendEntry* e, OBJ_tdst_GameObject* o) {
  if (!Used(e)) return;
  const EveContext saved = SaveContext();
  MATH_tdst_Matrix* om = ObjectMatrix(o);
  om->Sx = om->Sy = om->Sz = 0.0f;
  om->lType &= ~MATH_Ci_Scale;
  EVE_gb_AnimDriven = 1;
  EVE_gb_CaptureRootMatrix = 0;
  // A frame time of 0 asks for the current pose without moving the tracks on, and the null root
  // leaves the pose relative to the animation.
  PlayRootTracks(e, o, nullptr, 0.0f, nullptr);
  RestoreContext(saved);
}

// Finds the root matrix that keeps the object where it is. Playback places the object at pose
// times root, so root has to be the inverse of the pose times the present matrix. The object's own
// matrix is borrowed to evaluate the poses and then put back; a blend without entries leaves out
// unchanged.
void ANI_BlendComputeRootMatrix(ANI_tdst_Blend* blend, OBJ_tdst_GameObject* o, MATH_tdst_Matrix* out) {
  ANI_tdst_BlendEntry* e = blend->dst_Entries.get();
  if (!e) return;
  MATH_tdst_Matrix* om = ObjectMatrix(o);
  const MATH_tdst_Matrix saved = *om;
  MATH_tdst_Matrix pose;
  if (ANI_BlendIsMulti(blend)) {
    // Must choose the same measure as playback, progress when RootPoses is set and weight
    // otherwise, or the object would jump on the next frame.
    const bool byProgress = (e[0].uw_Flags & ANI_C_Entry_RootPoses) != 0;
    MATH_tdst_Quaternion q{0, 0, 0, 1};
    MATH_tdst_Vector t{0, 0, 0};
    float running = 0.0f;
    bool first = true;
    for (u32 i = 0; i < ANI_C_BlendEntries; ++i) {
      const float w = byProgress ? e[i].f_Progress : e[i].f_Weight;
      if (!Used(&e[i]) || !(w > 0.0f)) continue;
      *om = saved;
      ANI_EntryRefreshPose(&e[i], o);
      MATH_tdst_Quaternion eq;
      MATH_MatrixToQuaternion(&eq, om);
      running += w;
      RootTransform(&q, &t, &eq, &om->T, first ? 1.0f : w / running, first);
      first = false;
    }
    MATH_SetIdentityMatrix(&pose);
    MATH_QuaternionToMatrix(&pose, &q);
    pose.T = t;
    pose.w = 1.0f;
    pose.lType |= MATH_Ci_Translation;
  } else {
    *om = saved;
    ANI_EntryRefreshPose(&e[0], o);
    pose = *om;
  }
  *om = saved;
  MATH_tdst_Matrix inverse;
  MATH_InvertMatrix(&inverse, &pose);
  MATH_MulMatrixMatrix(out, &inverse, om);
}

// Bit 1 of mask renews the object's animation root from layer 0, bit 2 the start matrix of the
// outgoing layer 1. Nothing happens without layer 0 or for an object without the AnimRoot flag.
void ANI_UpdateRootMatrices(OBJ_tdst_GameObject* object, u32 mask) {
  ANI_tdst_Anim* a = OBJ_pst_GetAnim(object);
  if (!a || !(object->ul_IdentityFlags & OBJ_C_IdentityFlag_AnimRoot)) return;
  ANI_tdst_Layer* l0 = ANI_pst_GetLayer(a, 0);
  if (!l0) return;
  const EveContext saved = SaveContext();
  if (mask & 1) ANI_BlendComputeRootMatrix(&l0->st_Blend, object, OBJ_pst_GetAnimRootMatrix(object));
  if ((mask & 2) && ANI_HasSecondLayerMatrix(a)) {
    ANI_tdst_Layer* l1 = ANI_pst_GetLayer(a, 1);
    ANI_BlendComputeRootMatrix(&l1->st_Blend, object, &l1->st_StartMatrix);
  }
  RestoreContext(saved);
}

// Moves the stored roots by v, with the same mask bits as ANI_UpdateRootMatrices. The translation
// bit is set each time because a matrix that had no translation before has one now.
void ANI_ShiftRootMatrices(OBJ_tdst_GameObject* object, const MATH_tdst_Vector* v, i32 mask) {
  ANI_tdst_Anim* a = OBJ_pst_GetAnim(object);
  if (!a) return;
  if (mask & 1) {
    if (MATH_tdst_Matrix* root = OBJ_pst_GetAnimRootMatrix(object)) {
      MATH_AddEqualVector(&root->T, v);
      root->lType |= MATH_Ci_Translation;
    }
  }
  if ((mask & 2) && ANI_HasSecondLayerMatrix(a)) {
    ANI_tdst_Layer* l1 = ANI_pst_GetLayer(a, 1);
    MATH_AddEqualVector(&l1->st_StartMatrix.T, v);
    l1->st_StartMatrix.lType |= MATH_Ci_Translation;
    // During a blend-out layer 0 also keeps two root positions, which have to move by the same
    // amount to stay consistent with the shifted start matrix.
    if (ANI_tdst_Layer* l0 = ANI_pst_GetLayer(a, 0)) {
      MATH_AddEqualVector(&l0->st_Root.st_Position1, v);
      MATH_AddEqualVector(&l0->st_Root.st_Position2, v);
    }
  }
}

// Bends a blend factor between 0 and 1 in place; with neither flag it stays linear. For an input
// of 0.5, easing in gives 0.25 and easing out 0.75.
void ANI_Ease(float* x, i32 bIn, i32 bOut) {
  const float v = *x;
  if (bIn && bOut) {
    // Two parabolas that meet at 0.5: 0.25 becomes 0.125 and 0.75 becomes 0.875. Values of 1 and
    // above pass through unchanged in this mode.
    if (v < 0.5f) {
      *x = 2.0f * v * v;
    } else if (v < 1.0f) {
      const float r = 1.0f - v;
      *x = 1.0f - 2.0f * r * r;
    }
  } else if (bIn) {
    *x = v * v;
  } else if (bOut) {
    const float r = 1.0f - v;
    *x = 1.0f - r * r;
  }
}

// True only if a blend-out is active, layer 1 exists and its transition flag 0x80 is clear.
// Callers use layer 1 without a null test of their own on the strength of this.
bool ANI_HasSecondLayerMatrix(ANI_tdst_Anim* a) {
  if (!a || !(a->uc_LayerFlags & ANI_C_BlendOut)) return false;
  ANI_tdst_Layer* l1 = ANI_pst_GetLayer(a, 1);
  return l1 && !(l1->uc_TransitionFlags & 0x80);
}
