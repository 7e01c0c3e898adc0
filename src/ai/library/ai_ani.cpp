/*
 * Gives scripts access to an object's animation: the time, frequency, mode and flags of its
 * layers, the visuals of its bones, the blend entries of layer 0 and the secondary action player.
 * Small lookup helpers lead from the object to its animation, then to a layer, a blend or an
 * entry, and give null as soon as a step is missing. The plain functions build on them, so a
 * missing part gives a neutral value or no change. The handlers at the end take arguments off the
 * interpreter's stack last first, then the applied object, and push the result. Frames are counted
 * at 60 per second, while the engine calls take seconds.
 */
#include "ai/library/ai_ani.h"

#include "ai/library/ai_frame.h"
#include "engine/ani/ani.h"
#include "engine/ani/shape.h"
#include "engine/eve/eve.h"
#include "engine/obj/gao_load.h"
#include "engine/obj/obj.h"
#include "sound/sndi/sndi.h"

using namespace ailib;

namespace {

// One past the highest slot number accepted as music, and also the starting value that means none
// was reported.
constexpr i32 kNoMusicSlot = 7;

ANI_tdst_Anim* AnimOf(OBJ_tdst_GameObject* o) {
  // Besides the flag, the object must have a body before its animation part is asked for.
  if (!o || !(o->ul_IdentityFlags & OBJ_C_IdentityFlag_Anims) || !o->pst_Body) return nullptr;
  return OBJ_pst_GetAnim(o);
}

// Layer 0 or 1 of the object, or null (other numbers, no layer).
ANI_tdst_Layer* LayerOf(OBJ_tdst_GameObject* o, i32 layer) {
  ANI_tdst_Anim* a = AnimOf(o);
  // The layer number is checked before the cast, so negative numbers are refused instead of
  // turning into large ones.
  if (!a || layer < 0 || layer > 1) return nullptr;
  return ANI_pst_GetLayer(a, static_cast<u32>(layer));
}

ANI_tdst_Blend* BlendOf(OBJ_tdst_GameObject* o) {
  ANI_tdst_Layer* l = LayerOf(o, 0);
  // A blend without entries counts as no blend, so callers may read the first entry once they have
  // a result.
  return l && l->st_Blend.dst_Entries ? &l->st_Blend : nullptr;
}

// The first entry's flag decides: with it the blend has ANI_C_BlendEntries entries, without it
// just the one. A null blend gives 0.
u32 EntryCount(const ANI_tdst_Blend* b) {
  if (!b || !b->dst_Entries) return 0;
  return (b->dst_Entries->uw_Flags & ANI_C_Entry_Multi) ? ANI_C_BlendEntries : 1;
}

// Entry index (taken as a byte) of layer 0's blend, or null.
ANI_tdst_BlendEntry* EntryOf(OBJ_tdst_GameObject* o, i32 entry) {
  ANI_tdst_Blend* b = BlendOf(o);
  // The cast wraps: 256 means entry 0, and -1 means entry 255.
  const u32 i = static_cast<u8>(entry);
  // Also covers a missing blend, whose count is 0, so the pointer below is not null.
  if (i >= EntryCount(b)) return nullptr;
  return b->dst_Entries.get() + i;
}

// The layer counts only while the ANI_C_Secondary flag is set. The pointer alone does not show
// that the player is active.
ANI_tdst_Layer* SecondaryOf(OBJ_tdst_GameObject* o) {
  ANI_tdst_Anim* a = AnimOf(o);
  if (!a || !(a->uc_LayerFlags & ANI_C_Secondary)) return nullptr;
  return a->pst_SecondaryLayer.get();
}

// Item 0 of the action the active secondary player plays, or null.
const ACT_tdst_ActionItem* SecondaryItem0(OBJ_tdst_GameObject* o) {
  ANI_tdst_Layer* l = SecondaryOf(o);
  // AnimOf cannot be null here, since SecondaryOf has just found the layer through it. Without a
  // layer the kit stays null, which keeps the next line from reading the layer.
  ACT_tdst_ActionKit* kit = l ? AnimOf(o)->pst_ActionKit.get() : nullptr;
  if (!kit || l->uw_Action >= kit->uw_NbActions) return nullptr;
  const ACT_tdst_Action* act = kit->apst_Actions[l->uw_Action].get();
  return act && act->uc_NbItems ? &act->ast_Items[0] : nullptr;
}

// The music's play position in seconds, or -1 without music.
float MusicTime() {
  // The starting values already mean no music, so the test below fails if the call leaves them as
  // they are.
  i32 slot = kNoMusicSlot, playId = -1;
  CMusicManager::GetInstance()->GetCurrentMusic(&slot, &playId);
  if (slot >= 0 && slot < kNoMusicSlot && playId != -1 && SNDI_IsPlaying(playId)) return SND_fn_rGetPlayTime(playId);
  return -1.0f;
}

}  // namespace

// ---------------------------------------------------------------------------
// Layers.

float AI_EvalFunc_ANIGetLayerWeight_C(OBJ_tdst_GameObject* object, i32 layer) {
  ANI_tdst_Layer* l = LayerOf(object, layer);
  // The value is the blend's frequency, the same field that the setter below changes.
  return l ? l->st_Blend.f_Frequency : 0.0f;
}

void AI_EvalFunc_ANISetLayerWeight_C(OBJ_tdst_GameObject* object, i32 layer, float frequency) {
  if (ANI_tdst_Layer* l = LayerOf(object, layer)) ANI_SetBlendFrequency(&l->st_Blend, frequency);
}

float AI_EvalFunc_ANIGetLayerFrame_C(OBJ_tdst_GameObject* object, i32 layer) {
  ANI_tdst_Layer* l = LayerOf(object, layer);
  float current = 0.0f;
  if (l) EVE_GetTrackTime(l->st_Blend.dst_Entries.get(), 0, &current, nullptr);
  // Seconds to frames at 60 per second: 0.5 becomes 30. Without a layer the time stays 0.
  return current * 60.0f;
}

void AI_EvalFunc_ANISetLayerFrame_C(OBJ_tdst_GameObject* object, i32 layer, float frame, i32 refresh) {
  ANI_tdst_Layer* l = LayerOf(object, layer);
  if (!l) return;
  // The factor is 1/60, so frame 30 is set as 0.5 seconds.
  ANI_SetBlendTime(&l->st_Blend, frame * 0.016666668f);
  // Either of the two low bits asks for the update, which gets 3 in both cases. Without it the new
  // time is set but the root matrices are not updated here.
  if (refresh & 3) ANI_UpdateRootMatrices(object, 3);
}

i32 AI_EvalFunc_ANIGetLayerFrameCount_C(OBJ_tdst_GameObject* object, i32 layer) {
  ANI_tdst_Layer* l = LayerOf(object, layer);
  ANI_tdst_BlendEntry* e = l ? l->st_Blend.dst_Entries.get() : nullptr;
  // Measures track 0 of the first blend entry. Other entries and tracks do not count.
  return e ? EVE_GetTrackFrameCount(e->pst_ListTracks.get(), 0) : 0;
}

i32 AI_EvalFunc_ANIGetLayerMode_C(OBJ_tdst_GameObject* object, i32 layer) {
  ANI_tdst_Layer* l = LayerOf(object, layer);
  // The mode sits in bits 1 to 3: flags 0x000A give mode 5.
  return l ? (l->uw_Flags >> 1) & 7 : 0;
}

// Replaces the low four bits of the flags: the mode goes to bits 1 to 3 and bit 0 is cleared.
// Flags 0x0031 with mode 5 become 0x003A. The mode is not masked, so it must be 0 to 7 to leave
// the higher bits alone.
void AI_EvalFunc_ANISetLayerMode_C(OBJ_tdst_GameObject* object, i32 layer, i32 mode) {
  if (ANI_tdst_Layer* l = LayerOf(object, layer))
    l->uw_Flags = static_cast<u16>((l->uw_Flags & 0xFFF0) | static_cast<u32>(mode) * 2);
}

void AI_EvalFunc_ANISetChannelVisual_C(OBJ_tdst_GameObject* object, i32 channel, i32 variant) {
  if (!AnimOf(object)) return;
  // The variant is passed as a signed byte, so 255 arrives as -1. The channel keeps its low eight
  // bits.
  ANI_SetBoneVisual(object, static_cast<u8>(channel), static_cast<i8>(variant), 1);
}

OBJ_tdst_GameObject* AI_EvalFunc_ANIGetBoneByChannel_C(OBJ_tdst_GameObject* object, i32 channel) {
  ANI_tdst_Anim* a = AnimOf(object);
  // Channels outside one byte are refused here, not wrapped as in
  // AI_EvalFunc_ANISetChannelVisual_C.
  if (!a || !a->st_Shape.pst_Shape || channel < 0 || channel > 255) return nullptr;
  return ANI_GetBoneByChannel(object, static_cast<u8>(channel));
}

i32 AI_EvalFunc_ANIIsCrossFading_C(OBJ_tdst_GameObject* object) {
  ANI_tdst_Anim* a = AnimOf(object);
  return a && (a->uc_LayerFlags & ANI_C_BlendOut) ? 1 : 0;
}

// Moves every track of layer 0's first blend entry that has events to its last event. The track
// states are changed directly, and the pose is not refreshed here.
void AI_AnimGoToEnd(OBJ_tdst_GameObject* object) {
  ANI_tdst_Layer* l = LayerOf(object, 0);
  ANI_tdst_BlendEntry* e = l ? l->st_Blend.dst_Entries.get() : nullptr;
  if (!e || !e->pst_ListTracks || !e->pst_States) return;
  EVE_tdst_ListTracks* list = e->pst_ListTracks.get();
  // Track i and state i belong together, so the loop stops at the shorter of the two lists.
  for (u32 i = 0; i < list->uw_NbTracks && i < e->uw_NbStates; ++i) {
    EVE_tdst_Track* t = list->dst_Track.get() + i;
    // A track without events keeps its state. The test also keeps the event count minus 1 from
    // going below zero.
    if (!t->dst_Event || !t->uw_NbEvents) continue;
    EVE_tdst_TrackState* s = e->pst_States.get() + i;
    s->uw_CurrentEvent = static_cast<u16>(t->uw_NbEvents - 1);
    // The state already names the last event at this point, as it is passed along with the index.
    const EVE_tdst_Event* last = EVE_GetEvent(t, s, s->uw_CurrentEvent);
    // The time is the length of the last event alone, not of the whole track: 30 frames give 0.5
    // seconds.
    s->f_Time = last ? last->uw_NumFrames / 60.0f : 0.0f;
  }
}

namespace {
// Variant of the bone with channel in the current map; -1 when none.
i32 ChannelVariant(OBJ_tdst_GameObject* o, i32 channel) {
  ANI_tdst_Anim* a = AnimOf(o);
  if (!a || !a->st_Shape.pst_Shape || channel < 0 || channel > 255) return -1;
  const u8 index = ANI_GetBoneIndexByChannel(o, static_cast<u8>(channel));
  const ANI_tdst_Shape* s = a->st_Shape.pst_Shape.get();
  // 0xFF means that no bone has the channel. The index must also lie within both the used entries
  // and the fixed size of the array.
  if (index == 0xFF || index >= s->uw_NbEntries || index >= ANI_kShapeEntries) return -1;
  // Through an unsigned byte the result is 0 to 255, so a stored value can never look like the -1
  // that means none.
  return static_cast<u8>(s->auc_Visual[index]);
}
}  // namespace

OBJ_tdst_GameObject* AI_EvalFunc_ANIGetChannelVisualObject_C(OBJ_tdst_GameObject* object, i32 channel, i32 variant) {
  ANI_tdst_Anim* a = AnimOf(object);
  if (!a || !a->st_Shape.pst_Shape) return nullptr;
  OBJ_tdst_GameObject* bone = AI_EvalFunc_ANIGetBoneByChannel_C(object, channel);
  if (!bone) return nullptr;
  u32 v = static_cast<u8>(variant);
  // 255, or -1 cut to a byte, asks for the variant that the bone shows now.
  if (v == 255) {
    const i32 stored = ChannelVariant(object, channel);
    // A missing bone gives -1, and stored values above 240 are not used as an index. Both give no
    // object.
    if (stored < 0 || stored > 240) return nullptr;
    v = static_cast<u32>(stored);
  }
  // The variants are the members of a group held by the bone, so the bone must be a group and have
  // its behaviour part.
  if (!(bone->ul_IdentityFlags & OBJ_C_IdentityFlag_Group) || !bone->pst_Behaviour) return nullptr;
  auto* group = static_cast<GRP_tdst_Group*>(bone->pst_Behaviour->pst_Group.get());
  if (!group) return nullptr;
  // A group keeps its objects as the keys of its table; a hole is no object.
  TAB_tdst_KeyElem* elem = GRP_GetObjectByIndex(group, v);
  return elem && !TAB_IsEmptyEntry(elem->ul_Key) ? plat::WordToPtr<OBJ_tdst_GameObject>(elem->ul_Key) : nullptr;
}

// Sets layer 0 of each object to the place that matches the music's position plus the offset, in
// seconds.
void AI_EvalFunc_ANISyncToMusic_C(OBJ_tdst_GameObject** array, i32 count, float offset) {
  const float t = MusicTime() + offset;
  // A negative position changes nothing. That covers missing music, reported as -1, for offsets
  // below 1.
  if (t < 0.0f || !array) return;
  for (i32 i = 0; i < count; ++i) {
    ANI_tdst_Layer* l = LayerOf(array[i], 0);
    // Elapsed seconds times frequency give the frame, and dividing by 60 turns it into layer time:
    // 2 seconds at frequency 30 is frame 60, set as 1.0. Objects without the layer are skipped.
    if (l) ANI_SetBlendTime(&l->st_Blend, t * l->st_Blend.f_Frequency / 60.0f);
  }
}

// ---------------------------------------------------------------------------
// The blend of layer 0.

i32 AI_EvalFunc_ANIBlendIsEnabled_C(OBJ_tdst_GameObject* object) {
  ANI_tdst_Blend* b = BlendOf(object);
  // Reading the first entry needs no further test, because BlendOf refuses a blend without
  // entries.
  return b && (b->dst_Entries->uw_Flags & ANI_C_Entry_Multi) ? 1 : 0;
}

i32 AI_EvalFunc_ANIBlendHasEntry_C(OBJ_tdst_GameObject* object, i32 entry) {
  ANI_tdst_Blend* b = BlendOf(object);
  // The entry number is cut to a byte, and whether it exists is left to ANI_BlendHasEntry.
  return b && ANI_BlendHasEntry(b, static_cast<u8>(entry)) ? 1 : 0;
}

void AI_EvalFunc_ANIBlendReset_C(OBJ_tdst_GameObject* object) {
  if (ANI_tdst_Blend* b = BlendOf(object)) ANI_BlendReset(b);
}

void AI_EvalFunc_ANIBlendSetWeight_C(OBJ_tdst_GameObject* object, i32 entry, float weight) {
  if (!EntryOf(object, entry)) return;
  // Weights are held between 0 and 1: 1.5 is set as 1.
  if (weight < 0.0f) weight = 0.0f;
  else if (weight > 1.0f) weight = 1.0f;
  // The blend cannot be null here, since EntryOf found an entry in it.
  ANI_BlendSetEntryWeight(BlendOf(object), static_cast<u8>(entry), weight);
}

float AI_EvalFunc_ANIBlendGetWeight_C(OBJ_tdst_GameObject* object, i32 entry) {
  const ANI_tdst_BlendEntry* e = EntryOf(object, entry);
  return e ? e->f_Weight : 0.0f;
}

// Sets both flags on every call, so neither argument can be left out to keep the old state.
void AI_EvalFunc_ANIBlendSetEntryFlags_C(OBJ_tdst_GameObject* object, i32 entry, i32 keep, i32 once) {
  ANI_tdst_BlendEntry* e = EntryOf(object, entry);
  if (!e) return;
  if (keep) e->uw_Flags |= ANI_C_Entry_KeepWeight;
  else e->uw_Flags &= ~ANI_C_Entry_KeepWeight;
  // The second flag is stored the other way round: asking for once clears
  // ANI_C_Entry_KeepKeepWeight. With keep and once both 1, the entry has ANI_C_Entry_KeepWeight
  // alone of the two.
  if (once) e->uw_Flags &= ~ANI_C_Entry_KeepKeepWeight;
  else e->uw_Flags |= ANI_C_Entry_KeepKeepWeight;
}

i32 AI_EvalFunc_ANIBlendTestKeepWeight_C(OBJ_tdst_GameObject* object, i32 entry) {
  const ANI_tdst_BlendEntry* e = EntryOf(object, entry);
  // Gives the flag bit itself, so test for nonzero rather than for 1.
  return e ? e->uw_Flags & ANI_C_Entry_KeepWeight : 0;
}

void AI_EvalFunc_ANIRefreshPose_C(OBJ_tdst_GameObject* object) {
  if (AnimOf(object)) ANI_RefreshPose(object);
}

// Acts on the first entry alone, whatever the number of entries in the blend.
void AI_EvalFunc_ANIBlendSetFlag2_C(OBJ_tdst_GameObject* object, i32 on) {
  ANI_tdst_BlendEntry* e = EntryOf(object, 0);
  if (!e) return;
  if (on) e->uw_Flags |= ANI_C_Entry_RootPoses;
  else e->uw_Flags &= ~ANI_C_Entry_RootPoses;
}

// ---------------------------------------------------------------------------
// The secondary action player.

i32 AI_EvalFunc_ANIGetSecondaryAction_C(OBJ_tdst_GameObject* object) {
  ANI_tdst_Layer* l = SecondaryOf(object);
  // -1 while the player is idle, since 0 is a valid action number.
  return l ? l->uw_Action : -1;
}

void AI_EvalFunc_ANIPlaySecondaryAction_C(OBJ_tdst_GameObject* object, i32 action) {
  ANI_tdst_Anim* a = AnimOf(object);
  // Tests the pointer and not the active flag, unlike SecondaryOf, so that an idle player can be
  // started.
  if (!a || !a->pst_SecondaryLayer) return;
  ANI_PlaySecondaryAction(a->pst_SecondaryLayer.get(), object, action, 0);
}

// An object without animation or without the player also counts as idle.
i32 AI_EvalFunc_ANIIsSecondaryIdle_C(OBJ_tdst_GameObject* object) { return SecondaryOf(object) ? 0 : 1; }

void AI_EvalFunc_ANIStopSecondaryAction_C(OBJ_tdst_GameObject* object) {
  if (SecondaryOf(object)) ANI_StopSecondaryAction(object);
}

// ---------------------------------------------------------------------------
// Handlers.

#define H(name) AI_tdst_Node* AI_EvalFunc_##name(AI_tdst_Node* node)

H(ANIGetLayerWeight) {
  const i32 layer = AI_TakeInt();
  AI_PushFloat(AI_EvalFunc_ANIGetLayerWeight_C(TakeApplied(), layer));
  return Next(node);
}
H(ANISetLayerWeight) {
  // The last argument comes off first, and as a float; the layer number lies below it.
  const float f = AI_TakeFloat();
  const i32 layer = AI_TakeInt();
  AI_EvalFunc_ANISetLayerWeight_C(TakeApplied(), layer, f);
  return Next(node);
}
H(ANIGetLayerFrame) {
  const i32 layer = AI_TakeInt();
  AI_PushFloat(AI_EvalFunc_ANIGetLayerFrame_C(TakeApplied(), layer));
  return Next(node);
}
H(ANISetLayerFrame) {
  // Order on the stack from the top: refresh, frame, layer, then the object.
  const i32 refresh = AI_TakeInt();
  const float frame = AI_TakeFloat();
  const i32 layer = AI_TakeInt();
  AI_EvalFunc_ANISetLayerFrame_C(TakeApplied(), layer, frame, refresh);
  return Next(node);
}
H(ANIGetLayerFrameCount) {
  const i32 layer = AI_TakeInt();
  AI_PushInt(AI_EvalFunc_ANIGetLayerFrameCount_C(TakeApplied(), layer));
  return Next(node);
}
// Does no work on the object, but removes one argument and the object and pushes -1, so the stack
// ends up as after a real query.
H(ANILayerStub) {
  AI_PopEntry();
  TakeApplied();
  AI_PushInt(-1);
  return Next(node);
}
H(ANIGetLayerFlags) {
  const i32 layer = AI_TakeInt();
  ANI_tdst_Layer* l = LayerOf(TakeApplied(), layer);
  // Gives the whole flag word, including the mode bits that ANIGetLayerMode takes out.
  AI_PushInt(l ? l->uw_Flags : 0);
  return Next(node);
}
H(ANISetLayerFlags) {
  // The clear mask lies on top and is applied after the set mask, so a bit in both ends up clear:
  // flags 1 with set 6 and clear 2 give 5.
  const i32 clear = AI_TakeInt();
  const i32 set = AI_TakeInt();
  const i32 layer = AI_TakeInt();
  if (ANI_tdst_Layer* l = LayerOf(TakeApplied(), layer))
    l->uw_Flags = static_cast<u16>((l->uw_Flags | static_cast<u32>(set)) & ~static_cast<u32>(clear));
  return Next(node);
}
H(ANITestLayerFlags) {
  const i32 mask = AI_TakeInt();
  const i32 layer = AI_TakeInt();
  ANI_tdst_Layer* l = LayerOf(TakeApplied(), layer);
  // The result is the masked bits, or 0 without the layer.
  AI_PushInt(l ? l->uw_Flags & mask : 0);
  return Next(node);
}
H(ANIGetLayerMode) {
  const i32 layer = AI_TakeInt();
  AI_PushInt(AI_EvalFunc_ANIGetLayerMode_C(TakeApplied(), layer));
  return Next(node);
}
H(ANISetLayerMode) {
  const i32 mode = AI_TakeInt();
  const i32 layer = AI_TakeInt();
  AI_EvalFunc_ANISetLayerMode_C(TakeApplied(), layer, mode);
  return Next(node);
}
H(ANISetChannelVisual) {
  const i32 variant = AI_TakeInt();
  const i32 channel = AI_TakeInt();
  AI_EvalFunc_ANISetChannelVisual_C(TakeApplied(), channel, variant);
  return Next(node);
}
H(ANIGetBoneByChannel) {
  const i32 channel = AI_TakeInt();
  // The result is pushed as an object and may be null.
  PushObject(AI_EvalFunc_ANIGetBoneByChannel_C(TakeApplied(), channel));
  return Next(node);
}
H(ANIIsCrossFading) {
  AI_PushInt(AI_EvalFunc_ANIIsCrossFading_C(TakeApplied()));
  return Next(node);
}
H(ANIGoToEnd) {
  AI_AnimGoToEnd(TakeApplied());
  return Next(node);
}
H(ANIBorrowSkeleton) {
  OBJ_tdst_GameObject* source = TakeObject();
  OBJ_tdst_GameObject* o = TakeApplied();
  // Both objects must have an animation and a body, or nothing happens. Both have left the stack
  // by then.
  if (AnimOf(o) && AnimOf(source)) ANI_BorrowSkeleton(o, source);
  return Next(node);
}
H(ANIRestoreSkeleton) {
  OBJ_tdst_GameObject* source = TakeObject();
  OBJ_tdst_GameObject* o = TakeApplied();
  // The same two conditions as for borrowing, with the objects in the same order.
  if (AnimOf(o) && AnimOf(source)) ANI_ReturnSkeleton(o, source);
  return Next(node);
}
H(ANICopyAnimation) {
  const i32 action = AI_TakeInt();
  OBJ_tdst_GameObject* source = TakeObject();
  OBJ_tdst_GameObject* o = TakeApplied();
  // An object without an animation part gets one: the copy checks the rest.
  if (o && AnimOf(source)) ANI_AttachFromModel(o, source, action);
  return Next(node);
}
H(ANIGetChannelVisual) {
  const i32 channel = AI_TakeInt();
  // Pushes -1 when the channel has no bone, else a variant from 0 to 255.
  AI_PushInt(ChannelVariant(TakeApplied(), channel));
  return Next(node);
}
H(ANIGetChannelVisualObject) {
  const i32 variant = AI_TakeInt();
  const i32 channel = AI_TakeInt();
  PushObject(AI_EvalFunc_ANIGetChannelVisualObject_C(TakeApplied(), channel, variant));
  return Next(node);
}
H(ANIIsChainedCrossFade) {
  // Kept in a variable because both tests need the object and it can be taken from the stack just
  // once.
  OBJ_tdst_GameObject* o = TakeApplied();
  ANI_tdst_Layer* l1 = LayerOf(o, 1);
  // Needs the cross-fade and bit 0x80 in layer 1's transition flags together; a missing layer 1
  // gives 0.
  AI_PushInt(AI_EvalFunc_ANIIsCrossFading_C(o) && l1 && (l1->uc_TransitionFlags & 0x80) ? 1 : 0);
  return Next(node);
}
// The array's entries follow its dimension word; at most that many (and
// 1,024) are read, whatever count the script passes.
H(ANISyncToMusic) {
  const float offset = AI_TakeFloat();
  i32 count = AI_TakeInt();
  u8* array = TakeRef();
  // The object is not used, but it must come off the stack.
  TakeApplied();
  // Static, so the 1,024 pointers take no stack space. The calls share it, and entries from n on
  // may be left from an earlier call.
  static OBJ_tdst_GameObject* objects[1024];
  i32 n = 0;
  if (array && count > 0) {
    i32 dimension;
    // The array is plain bytes, so its words are read with memcpy, which asks for no alignment.
    std::memcpy(&dimension, array, 4);
    // A dimension of 0 or less also ends here: the loop does not run and n stays 0.
    if (count > dimension) count = dimension;
    if (count > 1024) count = 1024;
    for (; n < count; ++n) {
      u32 w;
      // The 4 skips the dimension word, so entry 2 is read at byte 12.
      std::memcpy(&w, array + 4 + 4 * n, 4);
      objects[n] = plat::WordToPtr<OBJ_tdst_GameObject>(w);
    }
  }
  // Passes the number of entries really read, not the count that the script gave.
  AI_EvalFunc_ANISyncToMusic_C(objects, n, offset);
  return Next(node);
}
H(ANIBlendIsEnabled) {
  AI_PushInt(AI_EvalFunc_ANIBlendIsEnabled_C(TakeApplied()));
  return Next(node);
}
H(ANIBlendHasEntry) {
  const i32 entry = AI_TakeInt();
  AI_PushInt(AI_EvalFunc_ANIBlendHasEntry_C(TakeApplied(), entry));
  return Next(node);
}
H(ANIBlendReset) {
  AI_EvalFunc_ANIBlendReset_C(TakeApplied());
  return Next(node);
}
H(ANIBlendSetWeight) {
  const float w = AI_TakeFloat();
  const i32 entry = AI_TakeInt();
  AI_EvalFunc_ANIBlendSetWeight_C(TakeApplied(), entry, w);
  return Next(node);
}
H(ANIBlendGetWeight) {
  const i32 entry = AI_TakeInt();
  AI_PushFloat(AI_EvalFunc_ANIBlendGetWeight_C(TakeApplied(), entry));
  return Next(node);
}
H(ANIBlendSetEntryFlags) {
  // From the top of the stack: once, keep, entry.
  const i32 once = AI_TakeInt();
  const i32 keep = AI_TakeInt();
  const i32 entry = AI_TakeInt();
  AI_EvalFunc_ANIBlendSetEntryFlags_C(TakeApplied(), entry, keep, once);
  return Next(node);
}
H(ANIBlendTestKeepWeight) {
  const i32 entry = AI_TakeInt();
  AI_PushInt(AI_EvalFunc_ANIBlendTestKeepWeight_C(TakeApplied(), entry));
  return Next(node);
}
H(ANIBlendTestKeepOnce) {
  const i32 entry = AI_TakeInt();
  const ANI_tdst_BlendEntry* e = EntryOf(TakeApplied(), entry);
  // The flag means the opposite of the question, so a clear bit gives 1. A missing entry gives 0,
  // not 1.
  AI_PushInt(e && !(e->uw_Flags & ANI_C_Entry_KeepKeepWeight) ? 1 : 0);
  return Next(node);
}
H(ANIRefreshPose) {
  AI_EvalFunc_ANIRefreshPose_C(TakeApplied());
  return Next(node);
}
H(ANIBlendSetFlag2) {
  const i32 on = AI_TakeInt();
  AI_EvalFunc_ANIBlendSetFlag2_C(TakeApplied(), on);
  return Next(node);
}
H(ANIBlendGetFlag2) {
  const ANI_tdst_BlendEntry* e = EntryOf(TakeApplied(), 0);
  // Reads the bit that ANIBlendSetFlag2 writes, from the first entry, and pushes it unshifted.
  AI_PushInt(e ? e->uw_Flags & ANI_C_Entry_RootPoses : 0);
  return Next(node);
}
H(ANIGetSecondaryAction) {
  AI_PushInt(AI_EvalFunc_ANIGetSecondaryAction_C(TakeApplied()));
  return Next(node);
}
H(ANIPlaySecondaryAction) {
  const i32 action = AI_TakeInt();
  AI_EvalFunc_ANIPlaySecondaryAction_C(TakeApplied(), action);
  return Next(node);
}
H(ANIIsSecondaryIdle) {
  AI_PushInt(AI_EvalFunc_ANIIsSecondaryIdle_C(TakeApplied()));
  return Next(node);
}
H(ANIGetSecondaryItem) {
  ANI_tdst_Layer* l = SecondaryOf(TakeApplied());
  // -1 means idle, as 0 is the number of the first item.
  AI_PushInt(l ? l->uc_Item : -1);
  return Next(node);
}
H(ANIStopSecondaryAction) {
  // One argument lies above the object and is dropped unread; without this, TakeApplied would meet
  // the wrong entry.
  AI_PopEntry();
  AI_EvalFunc_ANIStopSecondaryAction_C(TakeApplied());
  return Next(node);
}
H(ANIGetSecondaryItemFlags) {
  // The flags come from item 0 of the action, not from the item that ANIGetSecondaryItem reports.
  const ACT_tdst_ActionItem* item = SecondaryItem0(TakeApplied());
  AI_PushInt(item ? item->uc_CustomFlags : 0);
  return Next(node);
}
H(ANITestSecondaryItemFlags) {
  const i32 mask = AI_TakeInt();
  const ACT_tdst_ActionItem* item = SecondaryItem0(TakeApplied());
  // Pushes the bits of uc_CustomFlags that lie in the mask, or 0 while the player is idle.
  AI_PushInt(item ? mask & item->uc_CustomFlags : 0);
  return Next(node);
}
H(ANIGetSecondaryItemFlags2) {
  const ACT_tdst_ActionItem* item = SecondaryItem0(TakeApplied());
  // Same item as in ANIGetSecondaryItemFlags, but the uw_CustomFlags field.
  AI_PushInt(item ? item->uw_CustomFlags : 0);
  return Next(node);
}
H(ANITestSecondaryItemFlags2) {
  // The mask is taken before the object, and it is taken even when the player is idle.
  const i32 mask = AI_TakeInt();
  const ACT_tdst_ActionItem* item = SecondaryItem0(TakeApplied());
  AI_PushInt(item ? mask & item->uw_CustomFlags : 0);
  return Next(node);
}
