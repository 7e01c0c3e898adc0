// Layer 0 of a test hero staged by hand: a blend of eight entries with
// entries 0-2 in use, entry 0 playing a track of `frames` frames at `frame`,
// so that the blend weights, the layer frame and its frame count can be
// read and set as the animation player would. Eight entries are the form of
// an object with the layer extension: the object gets it, so that the layers
// the player makes later (the outgoing layer of a blended action change)
// take eight entries too.
#pragma once
#include "base/memory/allocator.h"
#include "engine/act/act.h"
#include "engine/ani/ani.h"
#include "engine/eve/eve.h"
#include "engine/obj/obj.h"

namespace modtest {

inline void StageLayer0(OBJ_tdst_GameObject* o, u16 frames = 0, float frame = 0.0f) {
  o->ul_IdentityFlags |= OBJ_C_IdentityFlag_LayerExtension;
  ANI_tdst_Layer* l = ANI_pst_GetLayer(OBJ_pst_GetAnim(o), 0);
  auto* e = static_cast<ANI_tdst_BlendEntry*>(MEM_AllocZeroed(ANI_C_BlendEntries * sizeof(ANI_tdst_BlendEntry)));
  for (int i = 0; i < 3; ++i) {
    auto* list = static_cast<EVE_tdst_ListTracks*>(MEM_AllocZeroed(sizeof(EVE_tdst_ListTracks)));
    e[i].pst_ListTracks = list;
    e[i].pst_States = static_cast<EVE_tdst_TrackState*>(MEM_AllocZeroed(sizeof(EVE_tdst_TrackState)));
  }
  if (frames) {
    auto* track = static_cast<EVE_tdst_Track*>(MEM_AllocZeroed(sizeof(EVE_tdst_Track)));
    auto* event = static_cast<EVE_tdst_Event*>(MEM_AllocZeroed(sizeof(EVE_tdst_Event)));
    event->uw_NumFrames = frames;
    track->dst_Event = event;
    track->uw_NbEvents = 1;
    e[0].pst_ListTracks->dst_Track = track;
    e[0].pst_ListTracks->uw_NbTracks = 1;
    e[0].uw_NbStates = 1;
    e[0].pst_States->f_Time = frame / 60.0f;
  }
  e[0].uw_Flags = ANI_C_Entry_Multi;
  e[0].f_Weight = 1.0f;
  l->st_Blend.dst_Entries = e;
}

// Kit slot `action` of an object that has a kit: one item played once, with
// its own flags and the next item's.
inline void KitOneItemAction(OBJ_tdst_GameObject* o, i32 action, u32 flags = 0, u16 next = 0) {
  auto* act = static_cast<ACT_tdst_Action*>(MEM_AllocZeroed(4 + sizeof(ACT_tdst_ActionItem)));
  act->uc_NbItems = 1;
  act->uc_LoopItem = 255;
  act->uw_RefCount = 1;
  act->ast_Items[0].uc_CustomFlags = static_cast<u8>(flags);
  act->ast_Items[0].uw_CustomFlags = next;
  act->ast_Items[0].uc_Repeat = 1;
  OBJ_pst_GetAnim(o)->pst_ActionKit->apst_Actions[action] = act;
}

// An animated object with a kit of `count` one-item actions and layer 0
// staged as above.
inline void StageKit(OBJ_tdst_GameObject* o, u16 count) {
  o->ul_IdentityFlags |= OBJ_C_IdentityFlag_Anims;
  if (!o->pst_Body->pst_VisualOrAnim) o->pst_Body->pst_VisualOrAnim = ANI_Create();
  auto* kit = static_cast<ACT_tdst_ActionKit*>(MEM_AllocZeroed(8 + 4 * static_cast<u32>(count)));
  kit->uw_NbActions = count;
  kit->uw_RefCount = 1;
  ANI_tdst_Anim* anim = OBJ_pst_GetAnim(o);
  anim->pst_ActionKit = kit;
  anim->apst_Layers[0].pst_Layer = ANI_CreateLayer(o);
  for (i32 a = 0; a < count; ++a) KitOneItemAction(o, a);
  StageLayer0(o);
}

}  // namespace modtest
