// Putting an object back to its initial state: its father first, then its
// initial matrix, its visual's graphics and its modifiers; the full reset of
// a world reset; and the per-object set-up after a load.
#include <bit>

#include "ai/interp/ai.h"
#include "ai/library/ai_msg.h"
#include "base/memory/allocator.h"
#include "base/tab/table.h"
#include "collision/col/col.h"
#include "engine/act/act.h"
#include "engine/ani/ani.h"
#include "engine/eve/eve.h"
#include "engine/obj/obj.h"
#include "engine/obj/obj_services.h"
#include "engine/world/world.h"
#include "engine/world/world_manage.h"
#include "gfx/gro/gro.h"
#include "modifiers/mdf/mdf.h"

namespace {

// A null object, a missing type record or a type without a Reinit hook each mean there is nothing
// to do, so callers pass their pointers unchecked.
void ReinitGraphics(GRO_tdst_Object* object) {
  if (object && object->pst_Type && object->pst_Type->Reinit) object->pst_Type->Reinit(object);
}

// Seven steps below the largest finite float (0x7F7FFFFF), so it is still a finite number and not
// infinity.
const float kNoLimit = std::bit_cast<float>(0x7F7FFFF8u);

// The tables are keyed by the object's pointer word. The lookup comes first, so an object that is
// not listed, or a table without storage, leaves everything as it was.
void RemoveFrom(TAB_tdst_Table* table, OBJ_tdst_GameObject* o) {
  const u32 word = plat::PtrToWord(o);
  if (table->pul_Base && TAB_KeyTable_Find(table, word)) TAB_KeyTable_Remove(table, word);
}

// With an action kit, the track lists of all its actions are resolved, not just those of the
// action being played, and layer 0 is then not looked at. Empty action slots are skipped.
void ResolveAnimTracks(ANI_tdst_Anim* anim) {
  if (ACT_tdst_ActionKit* kit = anim->pst_ActionKit.get()) {
    for (u32 a = 0; a < kit->uw_NbActions; ++a) {
      ACT_tdst_Action* action = kit->apst_Actions[a].get();
      if (!action) continue;
      for (u32 i = 0; i < action->uc_NbItems; ++i)
        for (const auto& list : action->ast_Items[i].apst_Anims) EVE_ResolveListTracks(list.get());
    }
    return;
  }
  // Without a kit: the animations of the single set that layer 0 plays.
  ANI_tdst_Layer* layer = ANI_pst_GetLayer(anim, 0);
  ANI_tdst_BlendEntry* e = layer ? layer->st_Blend.dst_Entries.get() : nullptr;
  if (!e) return;
  // The flag of the first entry decides for the whole array: with Multi set, ANI_C_BlendEntries
  // entries are read, otherwise entry 0 alone.
  const u32 n = (e[0].uw_Flags & ANI_C_Entry_Multi) ? ANI_C_BlendEntries : 1;
  for (u32 i = 0; i < n; ++i) EVE_ResolveListTracks(e[i].pst_ListTracks.get());
}

}  // namespace

// Recurses up the father chain before touching the object itself, so fathers are back in place
// when their children are restored. Bones skip this climb and reset only themselves.
void OBJ_ResetToInitial(OBJ_tdst_GameObject* object) {
  if (!object) return;
  if (!(object->ul_IdentityFlags & OBJ_C_IdentityFlag_Bone)) {
    OBJ_tdst_Hierarchy* h = OBJ_pst_GetHierarchy(object);
    // A father chain of the data never loops back; the depth bound keeps a
    // bad one from recursing without end.
    if (h && h->pst_Father && h->pst_Father.get() != object && OBJ_gi_ResetDepth < 64) {
      ++OBJ_gi_ResetDepth;
      OBJ_ResetToInitial(h->pst_Father.get());
      --OBJ_gi_ResetDepth;
    }
  }
  // Must be set after the recursion: the father's own call ends by clearing this pointer, so
  // setting it earlier would leave it null during the steps below.
  OBJ_gpst_Resetting = object;
  OBJ_RestoreInitialPosition(object);
  if (object->pst_Body) object->pst_Body->ul_DisplayParam = 0;
  if (OBJ_tdst_Visual* visual = OBJ_pst_GetVisual(object)) {
    ReinitGraphics(visual->pst_GraphicObject.get());
    ReinitGraphics(visual->pst_Material.get());
    visual->uc_VisualFlags |= 0x08;
  }
  MDF_ReinitObjectModifiers(object);
  OBJ_gpst_Resetting = nullptr;
}

// Set-up of one loaded object. The AI instance is initialised before it is reinitialised, and each
// part is touched only if both its identity bit and its data are there.
void OBJ_InitObject(OBJ_tdst_GameObject* object) {
  if (!object) return;
  const u32 identity = object->ul_IdentityFlags;
  OBJ_tdst_BehaviourParts* beh = object->pst_Behaviour.get();
  if ((identity & OBJ_C_IdentityFlag_AI) && beh && beh->pst_AIInstance) {
    AI_InitLoadedInstance(beh->pst_AIInstance.get());
    AI_ReinitInstance(beh->pst_AIInstance.get(), 0);
  }
  // The object's own track list, attached once: a list shared by several
  // objects counts each of them.
  if ((identity & OBJ_C_IdentityFlag_Events) && beh && beh->pst_Events && !beh->pst_Events->pst_States)
    EVE_AttachListTracks(object, 1);
  if (identity & OBJ_C_IdentityFlag_Anims)
    if (ANI_tdst_Anim* anim = OBJ_pst_GetAnim(object)) ResolveAnimTracks(anim);
}

// Full reset of one object. Without a current world the object's own state is still reset, and
// only the steps on the world's passes and tables are left out.
void OBJ_Reinit(OBJ_tdst_GameObject* object, i32 reason) {
  if (!object) return;
  WOR_tdst_World* world = WOR_gpst_CurrentWorld;
  // Reason 13 skips just this restore of father, matrix, graphics and modifiers; all the steps
  // below still run.
  if (reason != 13) OBJ_ResetToInitial(object);

  // The running passes take the object as not yet processed.
  if (world) {
    OBJ_SetMarkBits(object, world->ul_AIPassCounter, OBJ_C_Mark_AIPass);
    OBJ_SetMarkBits(object, world->ul_DynaPassCounter, OBJ_C_Mark_DynaPass);
    OBJ_SetMarkBits(object, world->ul_HierarchyPassCounter, OBJ_C_Mark_HierarchyPass);
  }

  // A copy taken before the hierarchy step below may clear a bit in the object's own word, so the
  // later tests see the identity as it was here.
  const u32 identity = object->ul_IdentityFlags;
  OBJ_tdst_BehaviourParts* beh = object->pst_Behaviour.get();
  if (beh) {
    if ((identity & OBJ_C_IdentityFlag_AI) && beh->pst_AIInstance) AI_ReinitInstance(beh->pst_AIInstance.get(), 0);
    if ((identity & OBJ_C_IdentityFlag_ExtraData) && beh->pst_ExtraData)
      beh->pst_ExtraData->aul_Tail[7] = beh->pst_ExtraData->aul_Tail[8];
    if ((identity & OBJ_C_IdentityFlag_Events) && beh->pst_Events) EVE_ResetAllTracks(beh->pst_Events.get());
    if (identity & OBJ_C_IdentityFlag_Links) OBJ_ResetNetworkLinks(beh->pst_NetworkLinks.get());
    // Empties the message list by its count alone; the list itself stays allocated.
    if ((identity & OBJ_C_IdentityFlag_Msg) && beh->pst_Messages) beh->pst_Messages->i_Count = 0;
  }

  OBJ_ComputeBV(object, 1, OBJ_C_BV_KeepType);
  COL_ResetCollision(object);

  if (OBJ_tdst_Hierarchy* h = OBJ_pst_GetHierarchy(object)) {
    if (h->pst_InitialFather) {
      h->pst_Father = h->pst_InitialFather;
    } else {
      // A father given at run time is dropped.
      object->ul_IdentityFlags &= ~OBJ_C_IdentityFlag_Hierarchy;
      // The record is gone after this, so the body's pointer to it is cleared and the object
      // leaves both world tables. RemoveFrom copes with an object that is in only one of them.
      MEM_Free(h);
      object->pst_Body->pst_Hierarchy = nullptr;
      if (world) {
        RemoveFrom(&world->st_HierarchyObjects, object);
        RemoveFrom(&world->st_BoneChildren, object);
      }
    }
  }

  if (identity & OBJ_C_IdentityFlag_Anims) {
    if (ANI_tdst_Anim* anim = OBJ_pst_GetAnim(object)) {
      ANI_Reinit(object);
      if (anim->pst_ActionKit) ACT_SetAction(object, 0, 0, nullptr);
    }
  }
  // Comes after the restore above, because the dynamics start from the translation of the object's
  // current absolute matrix.
  if ((identity & OBJ_C_IdentityFlag_Dyna) && object->pst_Body && object->pst_Body->pst_Dyna)
    DYN_InitDynamics(object->pst_Body->pst_Dyna.get(), 0x80000041u, 1.0f, kNoLimit, kNoLimit, &MATH_gst_ZeroVector,
                     &OBJ_pst_GetAbsoluteMatrix(object)->T);

  // A reference, not a copy: each test below sees the bits as the earlier steps and the world
  // calls left them.
  u32& status = object->ul_StatusFlags;
  if (status & OBJ_C_StatusFlag_TempDeactivated) {
    status &= ~OBJ_C_StatusFlag_TempDeactivated;
    if (world) WOR_ActivateObject(object, world);
  }

  // Copies bits 2-3 over bits 0-1 and keeps the rest: 0x09 gives 0x08 | 0x02 = 0x0A.
  object->uc_Marks = static_cast<u8>((object->uc_Marks & ~0x03u) | ((object->uc_Marks >> 2) & 0x03u));
  if (beh) {
    beh->uw_AIFlags &= static_cast<u16>(~0x0008u);
    beh->w_LinkIndex1 = -1;
    beh->w_LinkIndex2 = -1;
  }
  object->uc_Kind &= static_cast<u8>(~0x01u);
  status &= ~(0x80000000u | OBJ_C_StatusFlag_PortalHidden);

  // The Init bit decides. Without it, a hidden object is shown and put back in the world's
  // display, while one already shown is left alone and so is not added twice. The Disabled pair
  // below follows the same pattern.
  if (status & OBJ_C_StatusFlag_InitNotDisplayed) {
    status |= OBJ_C_StatusFlag_NotDisplayed;
  } else if (status & OBJ_C_StatusFlag_NotDisplayed) {
    status &= ~OBJ_C_StatusFlag_NotDisplayed;
    if (world) WOR_AddObjectToDisplay(object, world);
  }
  if (status & OBJ_C_StatusFlag_InitDisabled) {
    status |= OBJ_C_StatusFlag_Disabled;
  } else if (status & OBJ_C_StatusFlag_Disabled) {
    status &= ~OBJ_C_StatusFlag_Disabled;
    if (world) WOR_ActivateObject(object, world);
  }

  // Copied last, so any change the earlier steps made to these flags is overwritten.
  if (beh) beh->uw_BehaviourFlags = beh->uw_InitBehaviourFlags;
}
