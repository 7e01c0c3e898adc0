// Action playback: action changes through transition tables, item
// sequencing, the per-frame play of layer 0, the blend-out of the outgoing
// action, the secondary action and root motion.
#include <cmath>
#include <cstring>

#include "ai/interp/ai.h"
#include "base/clock/engine_clock.h"
#include "base/tab/table.h"
#include "collision/col/col.h"
#include "engine/ani/ani.h"
#include "engine/ani/ani_internal.h"
#include "engine/ani/shape.h"
#include "engine/eng/eng.h"
#include "engine/obj/obj.h"
#include "engine/vcr/vcr.h"
#include "engine/world/world.h"
#include "modifiers/mdf/mdf.h"

using namespace ani;

// While this is nonzero, ACT_SetAction looks for a transition, which may crossfade into the new
// action or play another action on the way to it. At zero the requested action starts directly, no
// new blend-out is set up, and a running one is dropped.
i32 ACT_gb_UseTransitions = 1;
// Where the object stood before this frame's play: the local position for a child, the absolute
// one otherwise. ANI_PlayObject sets it before layer 0 moves anything, NextBlendOutItem replaces
// it when the outgoing animation runs out, and ANI_PlayBlendOutLayer measures from it.
MATH_tdst_Vector ANI_gst_StartPosition = {0, 0, 0};

namespace {

// The bone pose captured while a frozen blend-out crossfades.
MATH_tdst_Matrix g_FrozenPose[ANI_C_PoseBufferSize];

// An item's animations can end on every lap; a zero-length animation
// would hand the whole frame back again and again.
constexpr int kMaxLaps = 64;

OBJ_tdst_GameObject* Father(OBJ_tdst_GameObject* o) {
  OBJ_tdst_Hierarchy* h = OBJ_pst_GetHierarchy(o);
  return h ? h->pst_Father.get() : nullptr;
}

ACT_tdst_Action* KitAction(ANI_tdst_Anim* a, u32 index) {
  ACT_tdst_ActionKit* kit = a->pst_ActionKit.get();
  if (!kit || index >= kit->uw_NbActions) return nullptr;
  return kit->apst_Actions[index].get();
}

// Splits uc_Mode between two owners: bits 4 to 6 go to dynamics flags 18 to 20, and the bits under
// the mode mask go to the layer. For 0x52 the upper part is 5, so 0x140000 is set. Clearing
// Finished here is what lets a layer that had stopped play the new item.
void ApplyItem(OBJ_tdst_GameObject* object, ANI_tdst_Layer* layer, const ACT_tdst_ActionItem* item) {
  if ((object->ul_IdentityFlags & OBJ_C_IdentityFlag_Dyna) && object->pst_Body && object->pst_Body->pst_Dyna) {
    DYN_tdst_Dynamics* dyna = object->pst_Body->pst_Dyna.get();
    const u32 flags = DYN_GetDynamicsFlags(dyna);
    const u32 bits = static_cast<u32>((item->uc_Mode >> 4) & 0x7) << 18;
    DYN_SetDynamicsFlags(dyna, (flags & ~(0x7u << 18)) | bits, flags);
  }
  layer->uw_Flags = static_cast<u16>((layer->uw_Flags & ~(ANI_C_Layer_ModeMask | ANI_C_Layer_Finished)) |
                                     (item->uc_Mode & ANI_C_Layer_ModeMask));
  ANI_SetBlendFrequency(&layer->st_Blend, item->f_Frequency);
}

// Reads the part of a frame left over after an action change, which is kept in the second track
// state of the first entry. With fewer than two states there is nowhere to keep it and the result
// is 0.
float WaitingRemainder(ANI_tdst_Layer* l) {
  ANI_tdst_BlendEntry* e0 = l->st_Blend.dst_Entries.get();
  if (!e0 || !e0->pst_States || e0->uw_NbStates < 2) return 0.0f;
  return StateWord(e0->pst_States.get() + 1);
}

void SetWaitingRemainder(ANI_tdst_Layer* l, float t) {
  ANI_tdst_BlendEntry* e0 = l->st_Blend.dst_Entries.get();
  if (!e0 || !e0->pst_States || e0->uw_NbStates < 2) return;
  SetStateWord(e0->pst_States.get() + 1, t);
  // Bit 0 of the counter tells the blend-out code to use the stored time instead of the full frame
  // time.
  l->uc_Counter |= 1;
}

// The low six bits plus one give the length in 60ths of a second, so it runs from 1/60 to 64/60
// and can be divided by. Code 0x4E gives 14 + 1 = 15 frames, or 0.25 s; its bit 0x40 is an easing
// flag and does not count.
float BlendDuration(u8 code) { return static_cast<float>((code & 0x3F) + 1) / 60.0f; }

void Record(OBJ_tdst_GameObject* object, u16 aiFlag, bool layer) {
  if (!object->pst_Behaviour || !(object->pst_Behaviour->uw_AIFlags & aiFlag) || !VCR_IsRecording()) return;
  if (layer)
    VCR_SampleLayer(object);
  else
    VCR_SampleAction(object);
}

bool OnLastEventEnd(ANI_tdst_BlendEntry* e) {
  if (!Used(e) || !e->uw_NbStates) return false;
  EVE_tdst_Track* t = e->pst_ListTracks->dst_Track.get();
  if (!t || !t->uw_NbEvents || !t->dst_Event) return false;
  const EVE_tdst_TrackState* s = e->pst_States.get();
  const u16 last = t->uw_NbEvents - 1;
  // The comparison is exact, so it holds only when the first track's time sits precisely on the
  // end of its last event: 0.5 s for an event of 30 frames. ACT_SetAction uses it to recognise an
  // outgoing animation that has nothing left to play.
  return s->uw_CurrentEvent == last && s->f_Time == t->dst_Event.get()[last].uw_NumFrames / 60.0f;
}

}  // namespace

// ---------------------------------------------------------------------------
// Action changes.

i32 ACT_SetAction(OBJ_tdst_GameObject* object, i32 action, i32 bForce, ACT_tdst_Transition* transition) {
  // The result is 1 once the current action has been replaced, even by an empty one. It is 0 when
  // nothing changed yet, which includes a change put off until the running events are done.
  ANI_tdst_Anim* a = OBJ_pst_GetAnim(object);
  if (!a) return 0;
  bool restart = false;
  ANI_tdst_Layer* l0 = ANI_pst_GetLayer(a, 0);
  // The sign bit asks for a restart: 0x80000005 means action 5, forced, even if 5 is already
  // playing.
  if (action < 0) {
    action &= 0x7FFFFFFF;
    restart = true;
    bForce = 1;
  } else if (!bForce && static_cast<u32>(action) == a->uw_CurrentAction && l0) {
    // Asking again for the action that is playing does nothing, so a caller may repeat its request
    // every frame. Once the layer has finished, the same request replays it by force.
    if (!(l0->uw_Flags & ANI_C_Layer_Finished)) return 0;
    bForce = 1;
  }
  // Events are being played, and replacing the tracks now would pull them from under the player.
  // Only the target and the time are noted, not the force flag or the transition; ANI_PlayLayer
  // makes the change when the play call returns. The value 255 marks a change that brings no
  // frequency of its own.
  if (EVE_gb_WorldUpdate) {
    a->uc_PendingFrequency = 255;
    a->f_PendingTime = EVE_gf_TimeBefore;
    a->uw_TargetAction = static_cast<u16>(action);
    return 0;
  }
  ACT_tdst_ActionKit* kit = a->pst_ActionKit.get();
  if (!kit || static_cast<u32>(action) >= kit->uw_NbActions) return 0;

  // A transition already on its way.
  ACT_tdst_Transition pending{0xFFFF, 0, 0};
  const bool hasPending = ACT_gb_UseTransitions && a->st_Transition.uw_Action != 0xFFFF;
  if (hasPending) {
    pending = a->st_Transition;
    // The transition under way already leads to this action, so it is left to finish. ACT_NextItem
    // and ANI_PlayLayer clear the target before they call, or this test would turn them away too.
    if (a->uw_TargetAction == static_cast<u32>(action)) return 0;
  }
  a->st_Transition.uw_Action = 0xFFFF;

  ACT_tdst_Transition* t = nullptr;
  if (ACT_gb_UseTransitions && a->pst_CurrentAction) {
    if (transition)
      t = transition->uw_Action == static_cast<u32>(action) ? nullptr : transition;
    else
      t = ACT_GetTransition(kit, a->uw_CurrentAction, a->uc_CurrentItem, static_cast<u16>(action));
    // An entry with flag 0x10 is not taken here when the action leads back to itself. The lookup
    // below may still pick it, but then only for a restart or with flag 0x40.
    if (t && static_cast<u32>(action) == a->uw_CurrentAction && (t->uc_Flags & 0x10)) t = nullptr;
  }
  // Without a specific transition, the action's own entry, stored from the action to itself, may
  // serve. It is passed over when a pending transition has just run out into its target, unless
  // that transition carried flag 0x40 or a different target is now wanted.
  if (!t && ACT_gb_UseTransitions &&
      (!hasPending || (pending.uc_Flags & 0x40) ||
       (a->uw_TargetAction != 0xFFFF && static_cast<u32>(action) != a->uw_TargetAction))) {
    ACT_tdst_Transition* entry =
        transition ? transition : ACT_GetTransition(kit, static_cast<u16>(action), 0, static_cast<u16>(action));
    if (entry && (entry->uc_Flags & 0x10) &&
        (restart || static_cast<u32>(action) != a->uw_CurrentAction || (entry->uc_Flags & 0x40)))
      t = entry;
  }

  u32 start = static_cast<u32>(action);
  float oldCurrent = 0.0f, oldTotal = 0.0f;
  if (t) {
    ANI_tdst_BlendEntry* e0 = l0 ? l0->st_Blend.dst_Entries.get() : nullptr;
    // The outgoing position must be read now, because the entries are swapped or refilled below.
    // It is used again once the new animation is in place.
    if ((t->uc_Flags & 0x3) && e0) EVE_GetTrackTime(e0, 0, &oldCurrent, &oldTotal);
    if ((t->uc_BlendFrames & 0x3F) && l0) {
      // If a blend-out is already running, flag 0x80 is set on the new one. The old mix is then
      // held as a captured pose and faded, as layer 1 has room for only one outgoing animation.
      const bool running = (a->uc_LayerFlags & ANI_C_BlendOut) != 0;
      ANI_tdst_Layer* l1 = ANI_pst_GetLayer(a, 1);
      if (!l1) {
        l1 = ANI_CreateLayer(object);
        a->apst_Layers[1].pst_Layer = l1;
      }
      if (ANI_HasSecondLayerMatrix(a)) {
        ANI_BlendLayers(object);
        a->ul_SkeletonEvents = 2;
      }
      a->uc_LayerFlags |= ANI_C_BlendOut;
      // Layer 1's own entry array is kept aside before the copy overwrites the pointer, then
      // handed to layer 0. Without the exchange both layers would refer to the same entries and
      // filling layer 0 would destroy the outgoing animation.
      ANI_tdst_BlendEntry* spare = l1->st_Blend.dst_Entries.get();
      *l1 = *l0;
      ANI_BlendSwapEntries(&l0->st_Blend, spare);
      ANI_tdst_BlendEntry* o0 = l1->st_Blend.dst_Entries.get();
      if (ANI_BlendIsMulti(&l1->st_Blend) && (o0->uw_Flags & ANI_C_Entry_RootPoses)) {
        o0->uw_Flags &= ~ANI_C_Entry_RootPoses;
        ANI_BlendComputeRootMatrix(&l1->st_Blend, object, &l1->st_StartMatrix);
      } else if (MATH_tdst_Matrix* root = OBJ_pst_GetAnimRootMatrix(object)) {
        l1->st_StartMatrix = *root;
      } else {
        l1->st_StartMatrix = *ObjectMatrix(object);
      }
      l1->uc_BlendFrames = t->uc_BlendFrames;
      // The blend-out layer keeps its own action and item, since those in the anim soon describe
      // the new action. NextBlendOutItem carries on from these.
      l1->uw_Action = a->uw_CurrentAction;
      l1->uc_Item = a->uc_CurrentItem;
      l1->uc_TransitionFlags = static_cast<u8>(t->uc_Flags | (running ? 0x80 : 0));
      l1->uw_Elapsed = 0;
      l1->uc_Counter = 0;
      if ((l1->uw_Flags & ANI_C_Layer_Finished) || OnLastEventEnd(o0)) {
        l1->uc_TransitionFlags |= 0x4;
        // The value 2 makes ANI_PlayBlendOutLayer skip playing the root and go straight to taking
        // its final velocity.
        l1->uc_Counter = 2;
      }
    }
    // The wanted action is remembered while the transition's action plays first. Going from 3 to 7
    // through 12 stores target 7 and starts 12; when 12 runs out, ACT_NextItem asks for 7.
    a->uw_TargetAction = static_cast<u16>(action);
    a->st_Transition = *t;
    start = a->st_Transition.uw_Action;
  } else {
    a->uc_LayerFlags &= static_cast<u8>(~ANI_C_BlendOut);
  }

  // Start the action.
  ACT_tdst_Action* act = KitAction(a, start);
  a->pst_CurrentAction = act;
  a->uw_CurrentAction = static_cast<u16>(start);
  if (!act || !act->uc_NbItems) {
    a->uc_LayerFlags &= static_cast<u8>(~(ANI_C_Layer0 | ANI_C_BlendOut));
  } else {
    if (!l0) {
      l0 = ANI_CreateLayer(object);
      a->apst_Layers[0].pst_Layer = l0;
    }
    ACT_tdst_ActionItem* item = &act->ast_Items[0];
    ANI_BlendSetAnims(&l0->st_Blend, object, item->apst_Anims, 1, 0, bForce ? 0 : 1);
    ANI_SetShape(object, item->pst_Shape.get());
    a->uc_LayerFlags |= ANI_C_Layer0;
    a->uc_CurrentItem = 0;
    a->uc_RepeatLeft = item->uc_Repeat;
    ApplyItem(object, l0, item);
    if (t) {
      if (t->uc_Flags & 0x3) {
        // Carries the relative position over. At 0.3 s of 1.2 s the fraction is 0.25, so a new
        // animation of 0.8 s starts at 0.2 s, which is progress 12. With flag 0x2 alone the
        // fraction is mirrored to 0.75, giving 0.6 s. An outgoing length of zero counts as
        // fraction 0 before mirroring.
        float fraction = oldTotal != 0.0f ? oldCurrent / oldTotal : 0.0f;
        if (!(t->uc_Flags & 0x1)) fraction = 1.0f - fraction;
        float newTotal = 0.0f;
        EVE_GetTrackTime(l0->st_Blend.dst_Entries.get(), 0, nullptr, &newTotal);
        const float time = fraction * newTotal;
        ANI_SetBlendTime(&l0->st_Blend, time);
        ANI_BlendSetProgress(&l0->st_Blend, time * 60.0f);
        ANI_UpdateRootMatrices(object, 1);
      }
      // The transition led straight to the target, so there is no second change to wait for.
      if (a->uw_TargetAction == a->uw_CurrentAction) {
        a->uw_TargetAction = 0xFFFF;
        a->st_Transition.uw_Action = 0xFFFF;
      }
    }
    if (ENG_gb_AIPass && a->uw_StartFrame) ANI_SetBlendTime(&l0->st_Blend, a->uw_StartFrame * 0.016666668f);
    // Plays zero time so that the object takes the new action's pose at once instead of at its
    // next update.
    if (!ANI_BlendIsMulti(&l0->st_Blend)) ANI_RefreshPose(object);
  }
  Record(object, 0x400, false);
  return 1;
}

// Called when the item's animation reaches its end. uc_Repeat counts plays, not extra laps: 3 goes
// to 2, then 1, and the third end moves on. Values 0 and 1 both mean a single play.
void ACT_NextItem(OBJ_tdst_GameObject* object, ANI_tdst_Anim* a) {
  if (a->uc_RepeatLeft > 1) {
    a->uc_RepeatLeft--;
    return;
  }
  a->uc_RepeatLeft = 0;
  ANI_tdst_Layer* l0 = ANI_pst_GetLayer(a, 0);
  ACT_tdst_Action* act = a->pst_CurrentAction.get();
  if (!l0) return;
  if (!act || !act->uc_NbItems) {
    l0->uw_Flags |= ANI_C_Layer_Finished;
    return;
  }
  const bool forward = ENG_gf_FrameTime >= 0.0f;
  const u32 item = a->uc_CurrentItem;
  u32 next;
  bool pastEnd;
  if (forward) {
    next = item + 1;
    pastEnd = next >= act->uc_NbItems;
  } else {
    pastEnd = item == 0;
    // At item 0 this wraps to a huge index, but pastEnd is then true and the loop item replaces it
    // below.
    next = item - 1;
  }
  if (pastEnd) {
    if (forward && a->st_Transition.uw_Action != 0xFFFF) {
      const u16 target = a->uw_TargetAction;
      // Cleared first so that ACT_SetAction does not take its own target for a transition still
      // under way and return early.
      a->uw_TargetAction = 0xFFFF;
      ACT_SetAction(object, target, 0, nullptr);
      return;
    }
    if (act->uc_LoopItem == 255) {
      l0->uw_Flags |= ANI_C_Layer_Finished;
      return;
    }
    // A loop index beyond the last item falls back to the last one: with 4 items, a value of 9
    // gives 3. The value 255 has already ended the layer above.
    next = act->uc_LoopItem < act->uc_NbItems ? act->uc_LoopItem : act->uc_NbItems - 1u;
  }
  if (next >= act->uc_NbItems) {
    l0->uw_Flags |= ANI_C_Layer_Finished;
    return;
  }
  ACT_tdst_ActionItem* it = &act->ast_Items[next];
  ANI_BlendSetAnims(&l0->st_Blend, object, it->apst_Anims, 0, next == item ? 1 : 0, 0);
  a->uc_CurrentItem = static_cast<u8>(next);
  ANI_SetShape(object, it->pst_Shape.get());
  a->uc_RepeatLeft = it->uc_Repeat;
  // When time runs backwards, the previous item has to be entered from its end.
  if (!forward) ANI_BlendSetAtEnd(&l0->st_Blend);
  ApplyItem(object, l0, it);
}

void ANI_StopBlendOut(OBJ_tdst_GameObject* object) {
  if (ANI_tdst_Anim* a = OBJ_pst_GetAnim(object)) a->uc_LayerFlags &= static_cast<u8>(~ANI_C_BlendOut);
}

// ---------------------------------------------------------------------------
// Playing layer 0.

void ANI_PlayLayer(OBJ_tdst_GameObject* object, ANI_tdst_Anim* a, ANI_tdst_Layer* l0) {
  // Layer 0 leaves the secondary action's channels alone while that action has full weight or is
  // fading from the current pose. The mask is a global shared by the event player, so the old one
  // is put back at the end.
  u32* const savedSkip = EVE_gpul_TrackSkipMask;
  ANI_tdst_Layer* sec = a->pst_SecondaryLayer.get();
  if ((a->uc_LayerFlags & ANI_C_Secondary) && sec &&
      (sec->st_Secondary.f_Weight >= 1.0f || (sec->uc_TransitionFlags & 0x80)))
    EVE_gpul_TrackSkipMask = sec->st_Secondary.ul_ChannelMask;
  GRP_tdst_Group* skeleton = a->pst_Skeleton.get();
  auto frozen = [&]() {
    ANI_tdst_Layer* l1 = ANI_pst_GetLayer(a, 1);
    return (a->uc_LayerFlags & ANI_C_BlendOut) && l1 && (l1->uc_TransitionFlags & 0x80);
  };
  bool captured = false;
  // Takes the pose at most once per call, and only for a frozen blend-out. It is tried before
  // layer 0 plays and again after each action change, because a change in the middle of the frame
  // can be what starts the frozen blend.
  auto capture = [&]() {
    if (captured || !skeleton || !frozen()) return;
    i32 mixed = 0;
    ANI_BlendBonePose(object, skeleton, g_FrozenPose, 1.0f, &mixed);
    captured = true;
  };
  capture();

  float rem = ENG_gf_FrameTime;
  for (int lap = 0; lap < kMaxLaps; ++lap) {
    // Fetched again on each lap, since an action change can alter the layer.
    l0 = ANI_pst_GetLayer(a, 0);
    if (!l0) break;
    if (!(l0->uw_Flags & ANI_C_Layer_Finished)) {
      // With a change pending, play goes only as far as the moment of the request. What the call
      // leaves in f_Time is the time still to be spent.
      ANI_tdst_PlayContext ctx{object, a, l0, a->uc_PendingFrequency ? a->f_PendingTime : rem, 0};
      const i32 ended = ANI_BlendPlay(&l0->st_Blend, &ctx);
      rem = ctx.f_Time;
      if (ended) {
        // The leftover is in animation time, scaled by the frequency, and is turned back into real
        // time: 0.02 at frequency 120 becomes 0.01 s. The frequency must be read before
        // ACT_NextItem installs the next item's. At frequency 0 the remainder becomes 0, which
        // ends the loop.
        const float f0 = l0->st_Blend.dst_Entries->f_Frequency;
        rem = f0 != 0.0f ? rem * 60.0f / f0 : 0.0f;
        // The recorder starts an action sample taken by the next item this
        // much earlier.
        if (VCR_gpst_Recorder) VCR_gpst_Recorder->f_ActionOffset = rem;
        ACT_NextItem(object, a);
        if (VCR_gpst_Recorder) VCR_gpst_Recorder->f_ActionOffset = 0.0f;
      }
      ANI_tdst_Layer* l1 = ANI_pst_GetLayer(a, 1);
      // Gives layer 1 the leftover, so that a blend begun within this frame advances only by the
      // time after the change.
      if (l1 && rem != 0.0f) SetWaitingRemainder(l1, rem);
      capture();
    }
    if (a->uc_PendingFrequency) {
      const u8 pf = a->uc_PendingFrequency;
      a->uc_PendingFrequency = 0;
      const u16 target = a->uw_TargetAction;
      a->uw_TargetAction = 0xFFFF;
      // ACT_SetAction may refresh the pose and move the object, so its matrix is kept and put
      // back. The root matrices are then brought in line with the restored place.
      const MATH_tdst_Matrix saved = *OBJ_pst_GetAbsoluteMatrix(object);
      ACT_SetAction(object, target, 0, nullptr);
      l0 = ANI_pst_GetLayer(a, 0);
      if (l0 && a->uw_StartFrame) ANI_SetBlendTime(&l0->st_Blend, a->uw_StartFrame / 60.0f);
      if (l0 && pf != 255) ANI_SetBlendFrequency(&l0->st_Blend, static_cast<float>(pf));
      *OBJ_pst_GetAbsoluteMatrix(object) = saved;
      ANI_UpdateRootMatrices(object, 3);
      capture();
      // Adds back the part of the frame after the request: with a frame of 0.033 s and a request
      // at 0.010 s, 0.023 s remain for the new action, plus whatever the play call left.
      rem = (ENG_gf_FrameTime - a->f_PendingTime) + rem;
      a->f_PendingTime = 0.0f;
    }
    l0 = ANI_pst_GetLayer(a, 0);
    if (rem == 0.0f || !l0 || (l0->uw_Flags & ANI_C_Layer_Finished)) break;
  }

  ANI_tdst_Layer* l1 = ANI_pst_GetLayer(a, 1);
  if (frozen() && captured) {
    if (!(a->ul_SkeletonEvents & 2)) {
      MDF_IKChain_SaveMatrices(object, skeleton);
      AI_RunReflex(object, 3);
      a->ul_SkeletonEvents |= 1;
    }
    float ft = ENG_gf_FrameTime;
    if (l1->uc_Counter & 1) {
      ft = WaitingRemainder(l1);
      // Bit 0 is known to be set, so the decrement clears just that bit and the stored time is
      // used once.
      l1->uc_Counter--;
    }
    const float step = ft * TimeFactor(object);
    const float d = BlendDuration(l1->uc_BlendFrames);
    // uw_Elapsed holds 15360ths of a second, 256 to a 60th. The longest blend, 64/60 s, is 16384
    // units and fits in 16 bits.
    const float elapsed = l1->uw_Elapsed / 15360.0f + step;
    if (elapsed < d) {
      // The captured pose is last frame's mixture, so each step covers its share of what is left,
      // not of the whole. A blend of 4 frames uses 1/4, 1/3 and 1/2, then ends on the fourth,
      // which gives even progress.
      const float f = step / (step + (d - elapsed));
      i32 mixed = 1;
      ANI_BlendBonePose(object, skeleton, g_FrozenPose, f, &mixed);
      l1->uw_Elapsed = static_cast<u16>(elapsed * 15360.0f);
    } else {
      a->uc_LayerFlags &= static_cast<u8>(~ANI_C_BlendOut);
    }
  }
  EVE_gpul_TrackSkipMask = savedSkip;
}

// Sets the frequency to speed divided by displacement. As callers pass velocity times the time
// step, a step of 1/30 s gives 30. The result is capped at 255, and a zero displacement gives 1
// and avoids the division.
void ANI_AdaptFrequency(ANI_tdst_Layer* layer, const MATH_tdst_Vector* displacement,
                        const MATH_tdst_Vector* velocity) {
  const float d2 = MATH_SqrNormVector(displacement);
  float f = 1.0f;
  if (d2 != 0.0f) {
    f = std::sqrt(MATH_SqrNormVector(velocity) / d2);
    if (f > 255.0f) f = 255.0f;
  }
  ANI_SetBlendFrequency(&layer->st_Blend, f);
}

// ---------------------------------------------------------------------------
// The blend-out layer's root.

namespace {

void NextBlendOutItem(OBJ_tdst_GameObject* object, ANI_tdst_Anim* a, ANI_tdst_Layer* l1) {
  ACT_tdst_Action* act = KitAction(a, l1->uw_Action);
  u32 next = static_cast<u32>(l1->uc_Item) + 1;
  // Repeat counts are not consulted here, and a loop index outside the action ends the layer
  // instead of being clamped as in ACT_NextItem. That covers 255 too, since an item count held in
  // a byte cannot exceed it.
  if (act && next >= act->uc_NbItems) next = act->uc_LoopItem;
  if (!act || next >= act->uc_NbItems) {
    l1->uw_Flags |= ANI_C_Layer_Finished;
    l1->uc_Counter |= 2;
    l1->uc_TransitionFlags |= 0x4;
    OBJ_tdst_Hierarchy* h = OBJ_pst_GetHierarchy(object);
    // The object is where the outgoing root left it, and from here it coasts in a straight line.
    ANI_gst_StartPosition = (h && h->pst_Father) ? h->st_LocalMatrix.T : OBJ_pst_GetAbsoluteMatrix(object)->T;
    return;
  }
  ANI_BlendSetAnims(&l1->st_Blend, object, act->ast_Items[next].apst_Anims, 0, 0, 0);
  l1->uc_Item = static_cast<u8>(next);
}

// The velocity of the outgoing animation's root at its end.
void CaptureVelocity(ANI_tdst_Anim* a, ANI_tdst_Layer* l1) {
  ANI_tdst_Layer* l0 = ANI_pst_GetLayer(a, 0);
  ANI_tdst_BlendEntry* e0 = l1->st_Blend.dst_Entries.get();
  MATH_tdst_Vector v{0, 0, 0};
  if (e0 && e0->pst_ListTracks && e0->pst_ListTracks->dst_Track) {
    EVE_tdst_ListTracks* list = e0->pst_ListTracks.get();
    for (u32 i = 0; i < list->uw_NbTracks; ++i) {
      EVE_tdst_Track* t = list->dst_Track.get() + i;
      // Looks for the root track, number -1, which needs two keys to yield a speed. If no track
      // qualifies, the velocity stays zero and the outgoing root simply stops.
      if (t->w_TrackNumber != -1 || t->uw_NbEvents < 2 || !t->dst_Event) continue;
      EVE_tdst_Event* last = t->dst_Event.get() + (t->uw_NbEvents - 1);
      EVE_tdst_Event* prev = last - 1;
      if (EVE_w_EventType(last) != EVE_C_EventType_InterpolationKey ||
          EVE_w_EventType(prev) != EVE_C_EventType_InterpolationKey || !last->p_Data || !prev->p_Data)
        continue;
      const u16 lt = EVE_GetKeyType(last), pt = EVE_GetKeyType(prev);
      if (lt == EVE_C_Key_Invalid || pt == EVE_C_Key_Invalid || !(lt & EVE_C_Key_PointMask) ||
          !(pt & EVE_C_Key_PointMask) || !prev->uw_NumFrames)
        continue;
      MATH_tdst_Vector d;
      MATH_SubVector(&d, EVE_GetKeyPosition(last), EVE_GetKeyPosition(prev));
      // The last stretch of movement, divided by its frames and multiplied by the frequency: 0.5
      // units over 10 frames at 60 gives 3 units per second.
      MATH_ScaleVector(&v, &d, l1->st_Blend.f_Frequency / prev->uw_NumFrames);
      break;
    }
  }
  MATH_tdst_Vector turned;
  MATH_TransformVectorNoScale(&turned, &l1->st_StartMatrix, &v);
  if (l0) l0->st_Root.st_Velocity = turned;
  // Swaps bit 2 for bit 4, so the velocity is taken once and later frames only coast on it.
  l1->uc_Counter = static_cast<u8>((l1->uc_Counter & ~2u) | 4u);
}

}  // namespace

void ANI_PlayBlendOutLayer(OBJ_tdst_GameObject* object, ANI_tdst_Anim* a, ANI_tdst_Layer* l1) {
  MATH_tdst_Matrix* om = ObjectMatrix(object);
  // Here the outgoing root is not played. If a second layer matrix exists, the stored start matrix
  // and layer 0's root positions are just shifted by the distance the object moved this frame.
  if ((l1->uc_TransitionFlags & 0x8) || (l1->uw_Flags & 0x6)) {
    if (ANI_HasSecondLayerMatrix(a)) {
      MATH_tdst_Vector d;
      MATH_SubVector(&d, &om->T, &ANI_gst_StartPosition);
      MATH_AddEqualVector(&l1->st_StartMatrix.T, &d);
      if (ANI_tdst_Layer* l0 = ANI_pst_GetLayer(a, 0)) {
        MATH_AddEqualVector(&l0->st_Root.st_Position1, &d);
        MATH_AddEqualVector(&l0->st_Root.st_Position2, &d);
      }
    }
    return;
  }
  // The object's matrix serves as scratch space: it holds layer 0's result now, is moved to the
  // outgoing root's place below, and gets its old value back at the end.
  const MATH_tdst_Matrix saved = *om;
  const MATH_tdst_Vector incoming = om->T;
  if (!(l1->uc_Counter & 6)) {
    float ft = ENG_gf_FrameTime;
    if (l1->uc_Counter & 1) ft = WaitingRemainder(l1);
    ANI_tdst_PlayContext ctx{object, a, l1, ft, 1};
    if (ANI_BlendPlayRoot(&l1->st_Blend, &ctx)) NextBlendOutItem(object, a, l1);
  }
  if (l1->uc_Counter & 2) CaptureVelocity(a, l1);
  if (l1->uc_Counter & 4) {
    ANI_tdst_Layer* l0 = ANI_pst_GetLayer(a, 0);
    MATH_tdst_Vector v = l0 ? l0->st_Root.st_Velocity : MATH_tdst_Vector{0, 0, 0};
    MATH_tdst_Vector at;
    // An outgoing animation that has ended keeps moving at its last speed, so the blend does not
    // pull against a root that suddenly stands still.
    MATH_AddScaleVector(&at, &ANI_gst_StartPosition, &v, ENG_gf_FrameTime);
    MATH_tdst_Vector moved;
    MATH_SubVector(&moved, &at, &om->T);
    om->T = at;
    om->lType |= MATH_Ci_Translation;
    MATH_AddEqualVector(&l1->st_StartMatrix.T, &moved);
  }
  const MATH_tdst_Vector outgoing = om->T;
  MATH_tdst_Vector blended;
  MATH_BlendVector(&blended, &outgoing, &incoming, ANI_GetBlendFactor(l1));
  MATH_tdst_Vector d;
  // Both roots are brought to the blended place. With incoming at 10, outgoing at 14 and a blend
  // of 11, the animation root moves by +1 and the outgoing start matrix by -3, so the next frame
  // continues from 11.
  MATH_SubVector(&d, &blended, &incoming);
  if (MATH_tdst_Matrix* root = OBJ_pst_GetAnimRootMatrix(object)) MATH_AddEqualVector(&root->T, &d);
  MATH_SubVector(&d, &blended, &outgoing);
  MATH_AddEqualVector(&l1->st_StartMatrix.T, &d);
  *om = saved;
}

// ---------------------------------------------------------------------------
// The object's animation update.

void ANI_PlayObject(OBJ_tdst_GameObject* object, ANI_tdst_Anim* a, float dt, const MATH_tdst_Vector* velocity) {
  const MATH_tdst_Vector savedT = OBJ_pst_GetAbsoluteMatrix(object)->T;
  const bool child = Father(object) != nullptr;
  ANI_gst_StartPosition = child ? ObjectMatrix(object)->T : savedT;
  const float savedFT = ENG_gf_FrameTime;
  // The playing code reads the global frame time, so dt is put there for the length of the call.
  // Each way out must restore it.
  ENG_gf_FrameTime = dt;
  ANI_tdst_Layer* sec = a->pst_SecondaryLayer.get();
  // The weight has to be known before layer 0 plays, because ANI_PlayLayer decides from it which
  // channels to skip.
  if ((a->uc_LayerFlags & ANI_C_Secondary) && sec) ANI_SecondaryComputeWeight(sec);
  ANI_tdst_Layer* l0 = ANI_pst_GetLayer(a, 0);
  if (!l0) {
    ENG_gf_FrameTime = savedFT;
    return;
  }
  if (!(l0->uw_Flags & ANI_C_Layer_Finished) && velocity && (l0->uw_Flags & ANI_C_Layer_ModeMask) == 2) {
    MATH_tdst_Vector disp;
    MATH_ScaleVector(&disp, velocity, dt);
    ANI_AdaptFrequency(l0, &disp, velocity);
  }
  // A finished layer is still entered when a change is pending, since that change is carried out
  // inside ANI_PlayLayer.
  if (!(l0->uw_Flags & ANI_C_Layer_Finished) || a->uc_PendingFrequency) ANI_PlayLayer(object, a, l0);

  ANI_tdst_Layer* l1 = ANI_pst_GetLayer(a, 1);
  // Frozen blend-outs, those with flag 0x80, were already advanced in ANI_PlayLayer; this handles
  // only those whose outgoing animation still runs.
  const bool liveBlendOut = (a->uc_LayerFlags & ANI_C_BlendOut) && l1 && !(l1->uc_TransitionFlags & 0x80);
  if (liveBlendOut) {
    float ft = ENG_gf_FrameTime;
    if (l1->uc_Counter & 1) ft = WaitingRemainder(l1);
    const float step = ft * TimeFactor(object);
    const float d = BlendDuration(l1->uc_BlendFrames);
    const float elapsed = l1->uw_Elapsed / 15360.0f + step;
    if (elapsed < d) {
      float f = elapsed / d;
      ANI_Ease(&f, l1->uc_BlendFrames & 0x40, l1->uc_BlendFrames & 0x80);
      ANI_SetBlendFactor(l1, f);
      l1->uw_Elapsed = static_cast<u16>(elapsed * 15360.0f);
      if (velocity && (l1->uw_Flags & ANI_C_Layer_ModeMask) == 2) {
        MATH_tdst_Vector disp;
        MATH_ScaleVector(&disp, velocity, step);
        ANI_AdaptFrequency(l1, &disp, velocity);
      }
      ANI_PlayBlendOutLayer(object, a, l1);
    } else {
      a->uc_LayerFlags &= static_cast<u8>(~ANI_C_BlendOut);
    }
  }
  l1 = ANI_pst_GetLayer(a, 1);
  const bool stillLive = (a->uc_LayerFlags & ANI_C_BlendOut) && l1 && !(l1->uc_TransitionFlags & 0x80);
  if ((a->uc_LayerFlags & ANI_C_Secondary) && sec && !stillLive) {
    // A weight between 0 and 1 needs the layers mixed, while at 0 or 1 the secondary action can
    // play directly. During a rewind that direct play is left out.
    const float w = sec->st_Secondary.f_Weight;
    if (w > 0.0f && w < 1.0f)
      ANI_BlendLayers(object);
    else if (!VCR_IsRewinding())
      ANI_PlaySecondary(sec, object, a);
  }
  if (child) OBJ_ComputeGlobalFromLocal(object);

  MATH_tdst_Matrix* global = OBJ_pst_GetAbsoluteMatrix(object);
  MATH_tdst_Vector delta;
  MATH_SubVector(&delta, &global->T, &savedT);
  l0 = ANI_pst_GetLayer(a, 0);
  const u32 mode = l0 ? (l0->uw_Flags & ANI_C_Layer_ModeMask) : 0;
  // In mode 6 the object stays put whatever the animation does. In mode 0, with dynamics and a
  // nonzero dt, it also goes back, but the movement is turned into speed: 0.05 units in 0.02 s
  // gives 2.5. The dt test guards that division.
  const bool keepPlace = mode == 6 || (mode == 0 && velocity && dt != 0.0f);
  if (l0 && keepPlace) {
    const MATH_tdst_Vector worldDelta = delta;
    global->T = savedT;
    MATH_tdst_Vector shift = delta;
    if (child) {
      OBJ_ComputeLocalFromGlobal(object);
      MATH_InvTransformVectorNoScale(&shift, OBJ_pst_GetAbsoluteMatrix(Father(object)), &delta);
    }
    MATH_tdst_Vector negative;
    MATH_NegVector(&negative, &shift);
    // The root matrices are moved back by the same amount as the object, in the father's space for
    // a child. Otherwise the next frame would count the movement again.
    ANI_ShiftRootMatrices(object, &negative, 3);
    if (mode == 0 && object->pst_Body && object->pst_Body->pst_Dyna) {
      MATH_tdst_Vector v;
      MATH_ScaleVector(&v, &worldDelta, 1.0f / dt);
      DYN_SetSpeedVector(object->pst_Body->pst_Dyna.get(), &v);
    }
  }
  ENG_gf_FrameTime = savedFT;
}

void ANI_RefreshPose(OBJ_tdst_GameObject* object) {
  ANI_tdst_Anim* a = OBJ_pst_GetAnim(object);
  if (!a) return;
  // A refresh can be requested from within another object's event play, so the event globals are
  // saved around it.
  const EveContext saved = SaveContext();
  ANI_PlayObject(object, a, 0.0f, nullptr);
  RestoreContext(saved);
}

void ANI_UpdateObject(OBJ_tdst_GameObject* object) {
  ANI_tdst_Anim* a = OBJ_pst_GetAnim(object);
  if (!a) return;
  MATH_tdst_Vector v{0, 0, 0};
  DYN_tdst_Dynamics* dyna = (object->ul_IdentityFlags & OBJ_C_IdentityFlag_Dyna) && object->pst_Body
                                ? object->pst_Body->pst_Dyna.get()
                                : nullptr;
  if (dyna) DYN_GetSpeedVector(dyna, &v);
  ANI_tdst_Layer* l0 = ANI_pst_GetLayer(a, 0);
  // Runs once when the object is first drawn, until the flag is cleared elsewhere: the blend time
  // is matched to the track time and any blend-out is dropped.
  if ((object->ul_StatusFlags & OBJ_C_StatusFlag_InDisplayList) &&
      !(object->ul_StatusFlags & OBJ_C_StatusFlag_NotDrawnYet) && l0 && !(a->uc_Flags & ANI_C_Flag_Synchronised)) {
    ANI_SetBlendTime(&l0->st_Blend, TrackTime(l0->st_Blend.dst_Entries.get(), 0));
    a->uc_LayerFlags &= static_cast<u8>(~ANI_C_BlendOut);
    a->uc_Flags |= ANI_C_Flag_Synchronised;
    if (l0->uw_Flags & ANI_C_Layer_Finished) {
      // ANI_PlayLayer passes over a finished layer, so the flag is lifted for one play of zero
      // time, which poses the object, and then set again.
      l0->uw_Flags &= ~ANI_C_Layer_Finished;
      const float saved = ENG_gf_FrameTime;
      ENG_gf_FrameTime = 0.0f;
      ANI_PlayLayer(object, a, l0);
      ENG_gf_FrameTime = saved;
      l0->uw_Flags |= ANI_C_Layer_Finished;
    }
  }
  ANI_PlayObject(object, a, ENG_gf_FrameTime, dyna ? &v : nullptr);
}

void ANI_UpdateWorldActions(WOR_tdst_World* world) {
  TAB_tdst_Table* table = &world->st_AnimObjects;
  if (!table->pul_Base) return;
  // Each entry takes two words, the object's address first, hence the step of 2.
  for (u32* e = TAB_pul_Base(table); e < TAB_pul_Next(table); e += 2) {
    if (TAB_IsEmptyEntry(e[0])) continue;
    OBJ_tdst_GameObject* o = plat::WordToPtr<OBJ_tdst_GameObject>(e[0]);
    if (!o->pst_Body || !OBJ_pst_GetAnim(o) || !(o->ul_StatusFlags & OBJ_C_StatusFlag_Ready)) continue;
    ANI_UpdateObject(o);
  }
}

// ---------------------------------------------------------------------------
// The secondary action.

void ANI_PlaySecondaryAction(ANI_tdst_Layer* layer, OBJ_tdst_GameObject* object, i32 action, i32 bForce) {
  ANI_tdst_Anim* a = OBJ_pst_GetAnim(object);
  if (!a || !layer) return;
  if (action < 0) {
    action &= 0x7FFFFFFF;
    bForce = 1;
  }
  const bool active = (a->uc_LayerFlags & ANI_C_Secondary) != 0;
  if (!bForce && layer->uw_Action == static_cast<u32>(action) && !(layer->uw_Flags & ANI_C_Layer_Finished) && active)
    return;
  ACT_tdst_ActionKit* kit = a->pst_ActionKit.get();
  if (!kit || static_cast<u32>(action) >= kit->uw_NbActions) return;
  layer->uw_Action = static_cast<u16>(action);
  ACT_tdst_Action* act = kit->apst_Actions[action].get();
  if (act && act->uc_NbItems) {
    ACT_tdst_ActionItem* item = &act->ast_Items[0];
    // If a secondary action was already active, 0x80 makes the new one fade in from the pose now
    // shown instead of from layer 0.
    layer->uc_TransitionFlags = active ? 0x80 : 0;
    ANI_BlendSetAnims(&layer->st_Blend, object, item->apst_Anims, 1, 0, 0);
    u32 mask[2] = {0, 0};
    if (EVE_tdst_ListTracks* list = layer->st_Blend.dst_Entries->pst_ListTracks.get()) {
      for (u32 i = 0; list->dst_Track && i < list->uw_NbTracks; ++i) {
        const i16 n = list->dst_Track.get()[i].w_TrackNumber;
        // One bit for each channel the animation drives: track 37 sets bit 5 of word 1. The root
        // track, -1, and numbers from 64 up are left out.
        if (n >= 0 && n < 64) mask[n >> 5] |= 1u << (n & 31);
      }
    }
    layer->st_Secondary.ul_ChannelMask[0] = mask[0];
    layer->st_Secondary.ul_ChannelMask[1] = mask[1];
    layer->uw_Elapsed = 0;
    const ACT_tdst_Transition* in = ACT_GetTransition(kit, static_cast<u16>(action), 0, ACT_C_TransitionBlendIn);
    const ACT_tdst_Transition* out = ACT_GetTransition(kit, static_cast<u16>(action), 0, ACT_C_TransitionBlendOut);
    // Without an entry the code is 0, which BlendDuration turns into a fade of one 60th of a
    // second.
    layer->st_Secondary.uc_BlendInFrames = in ? in->uc_BlendFrames : 0;
    layer->st_Secondary.uc_BlendOutFrames = out ? out->uc_BlendFrames : 0;
    a->uc_LayerFlags |= ANI_C_Secondary;
    layer->uc_Item = 0;
    layer->st_Secondary.uc_Repeat = item->uc_Repeat;
    layer->uw_Flags = static_cast<u16>((layer->uw_Flags & ~(ANI_C_Layer_ModeMask | ANI_C_Layer_Finished)) |
                                       (item->uc_Mode & ANI_C_Layer_ModeMask));
    ANI_SetBlendFrequency(&layer->st_Blend, item->f_Frequency);
    if (!ANI_HasSecondLayerMatrix(a)) ANI_RefreshPose(object);
  } else {
    a->uc_LayerFlags &= static_cast<u8>(~ANI_C_Secondary);
  }
  Record(object, 0x2, true);
}

void ANI_StopSecondaryAction(OBJ_tdst_GameObject* object) {
  ANI_tdst_Anim* a = OBJ_pst_GetAnim(object);
  if (!a) return;
  // Stops at once, without playing the blend-out.
  a->uc_LayerFlags &= static_cast<u8>(~ANI_C_Secondary);
  Record(object, 0x2, true);
}

void ANI_SecondaryComputeWeight(ANI_tdst_Layer* layer) {
  ANI_tdst_BlendEntry* e0 = layer->st_Blend.dst_Entries.get();
  float w = 0.0f;
  if (e0 && Used(e0)) {
    float cur = 0.0f, tot = 0.0f;
    EVE_GetTrackTime(e0, 0, &cur, &tot);
    if (e0->f_Frequency != 0.0f) {
      // Converts animation time to real seconds so that it can be compared with the fade lengths:
      // at frequency 30, a length of 1.0 lasts 2.0 s.
      cur *= 60.0f / e0->f_Frequency;
      tot *= 60.0f / e0->f_Frequency;
    }
    const float dt = ENG_gf_FrameTime;
    const float c = cur + dt;
    const u8 bin = layer->st_Secondary.uc_BlendInFrames;
    const u8 bout = layer->st_Secondary.uc_BlendOutFrames;
    if (c > 0.0f) {
      const float in = BlendDuration(bin);
      // The fade-in is tested first and wins if the fades overlap. With a fade of 0.25 s, a time
      // of 0.1 s gives 0.4 before easing, or with flag 0x80 a share of the remaining way. Past the
      // end the weight stays 0.
      if (c < in) {
        if (layer->uc_TransitionFlags & 0x80) {
          w = dt / (dt + (in - c));
        } else {
          w = c / in;
          ANI_Ease(&w, bin & 0x40, bin & 0x80);
        }
      } else {
        const float rem = tot - c;
        if (rem > 0.0f) {
          const float out = BlendDuration(bout);
          if (rem >= out) {
            w = 1.0f;
            layer->uc_TransitionFlags &= static_cast<u8>(~0x80);
          } else {
            w = rem / out;
            // The easing flags go in the opposite order from the fade-in, as the weight now runs
            // from 1 down to 0.
            ANI_Ease(&w, bout & 0x80, bout & 0x40);
          }
        }
      }
    }
  }
  layer->st_Secondary.f_Weight = w;
}

void ANI_PlaySecondary(ANI_tdst_Layer* layer, OBJ_tdst_GameObject* object, ANI_tdst_Anim* a) {
  ANI_tdst_BlendEntry* e0 = layer->st_Blend.dst_Entries.get();
  if (!e0 || !Used(e0)) return;
  u32* const savedSkip = EVE_gpul_TrackSkipMask;
  // At weight 0 the action's own channels are skipped, so its time still advances and its end is
  // noticed without those channels being played.
  if (layer->st_Secondary.f_Weight <= 0.0f) EVE_gpul_TrackSkipMask = layer->st_Secondary.ul_ChannelMask;
  const EveContext saved = SaveContext();
  EVE_gpst_CurrentOwner = object;
  EVE_gpst_CurrentData = e0;
  EVE_gpst_CurrentListTracks = e0->pst_ListTracks.get();
  EVE_gpst_RootMatrix = OBJ_pst_GetAnimRootMatrix(object);
  EVE_gb_AnimDriven = 1;
  EVE_gb_CaptureRootMatrix = 0;
  // The event player works in animation time, so the frame is scaled by the frequency: 0.02 s at
  // 30 becomes 0.01.
  ENG_gf_FrameTime = e0->f_Frequency * saved.frameTime / 60.0f;
  float left = 0.0f;
  const i32 ended = EVE_PlayObjectEvents(e0, &left);
  RestoreContext(saved);
  EVE_gpul_TrackSkipMask = savedSkip;
  if (ended) {
    layer->uw_Flags |= ANI_C_Layer_Finished;
    a->uc_LayerFlags &= static_cast<u8>(~ANI_C_Secondary);
    Record(object, 0x2, true);
  }
}
