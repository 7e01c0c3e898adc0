// Changing what an object is: the identity word and the parts that go with
// it, created, freed or converted so that the two always agree.
#include <cstring>

#include <bit>

#include "ai/interp/ai.h"
#include "base/memory/allocator.h"
#include "base/tab/table.h"
#include "collision/col/col.h"
#include "engine/ani/ani.h"
#include "engine/eve/eve.h"
#include "engine/obj/gao_load.h"
#include "engine/obj/obj.h"
#include "engine/world/world.h"
#include "gfx/gro/gro.h"
#include "sound/sndi/sndi.h"

namespace {

// A finite float, seven representable steps below the largest one (0x7F7FFFFF), so comparisons
// against it behave as with an ordinary number, not infinity.
const float kNoLimit = std::bit_cast<float>(0x7F7FFFF8u);

// Nonzero when the bit is in the new word and not in the old one. OBJ_ChangeIdentityFlags edits n
// as it goes, so the answer depends on where the test stands: a bit stripped from n earlier no
// longer counts as added.
u32 Added(u32 n, u32 o, u32 bit) { return (n & bit) && !(o & bit); }
u32 Removed(u32 n, u32 o, u32 bit) { return !(n & bit) && (o & bit); }

template <class T>
T* New() {
  // The memory is zeroed and no constructor runs, so T must be a plain record for which zero is a
  // valid start: null references and counts of 0.
  return static_cast<T*>(MEM_AllocZeroed(sizeof(T)));
}

// Call it after the part has been freed and its pointer cleared. A null world is ignored, and each
// step is skipped when its table has no storage.
void RefreshTable(WOR_tdst_World* world, TAB_tdst_Table* table, u32 mask) {
  if (!world) return;
  if (world->st_ActiveObjects.pul_Base) WOR_RefreshTableCache(&world->st_ActiveObjects);
  if (table->pul_Base) WOR_RemoveChangedEntries(table, mask);
}

void RemoveFrom(TAB_tdst_Table* table, OBJ_tdst_GameObject* o) {
  const u32 word = plat::PtrToWord(o);
  // The key is the object's 4-byte word. The lookup comes first, so an object that was not entered
  // leaves the table as it is.
  if (table->pul_Base && TAB_KeyTable_Find(table, word)) TAB_KeyTable_Remove(table, word);
}

// The matrix block: global, initial (0x10000), animation root (0x4000000).
// It is reserved at its largest size when the object is created, so that
// adding a matrix never moves the block under the references other objects
// hold to it; here the kept matrices move to their new places.
void ReshapeMatrices(OBJ_tdst_GameObject* o, u32 n, u32 old) {
  MATH_tdst_Matrix* m = o->pst_Matrix.get();
  const bool hadInit = old & OBJ_C_IdentityFlag_HasInitialPos;
  const bool hadRoot = old & OBJ_C_IdentityFlag_AnimRoot;
  const bool init = n & OBJ_C_IdentityFlag_HasInitialPos;
  const bool root = n & OBJ_C_IdentityFlag_AnimRoot;
  MATH_tdst_Matrix keptRoot;
  // Both matrices are copied out before any slot is written, because slot 1 changes meaning. With
  // the root alone it sits in m[1]; when the initial matrix is added, m[1] is overwritten and the
  // root must reappear in m[2].
  if (hadRoot) keptRoot = m[hadInit ? 2 : 1];
  MATH_tdst_Matrix keptInit;
  if (hadInit) keptInit = m[1];
  u32 at = 1;
  if (init) {
    if (hadInit) {
      m[1] = keptInit;
    } else {
      // Set from the global matrix as the initial-matrix setter would.
      m[1] = m[0];
      // With an initial father the initial matrix is kept relative to him: the left operand
      // applies first, so global times his inverse leads into his space. A hierarchy added by the
      // same call does not exist yet here, and the plain global copy stays.
      OBJ_tdst_Hierarchy* h = OBJ_pst_GetHierarchy(o);
      if (h && h->pst_InitialFather) {
        MATH_tdst_Matrix inverse, r;
        MATH_InvertMatrix(&inverse, OBJ_pst_GetAbsoluteMatrix(h->pst_InitialFather));
        MATH_MulMatrixMatrix(&r, &m[1], &inverse);
        m[1] = r;
      }
    }
    // The root follows the initial matrix when there is one and otherwise takes slot 1, the same
    // rule OBJ_pst_GetAnimRootMatrix uses to find it.
    at = 2;
  }
  if (root) {
    if (hadRoot) {
      m[at] = keptRoot;
    } else {
      MATH_SetIdentityMatrix(&m[at]);
    }
  }
}

void FreeExtraMatrices(OBJ_tdst_BodyParts* body) {
  if (OBJ_tdst_ExtraMatrices* extra = body->pst_ExtraMatrices) {
    MEM_Free(extra->p_Array.get());
    MEM_Free(extra);
    body->pst_ExtraMatrices = nullptr;
  }
}

}  // namespace

void OBJ_SetAnimLayersExtended(ANI_tdst_Blend* blend, bool bExtended, bool bFreeEvents) {
  if (!blend) return;
  ANI_tdst_BlendEntry* e = blend->dst_Entries.get();
  // The flag on entry 0 is the record of which form the array has; a blend without entries counts
  // as the one-entry form. Asking for the form already in place changes nothing.
  const bool multi = e && (e->uw_Flags & ANI_C_Entry_Multi);
  if (bExtended && !multi) {
    auto* fresh = static_cast<ANI_tdst_BlendEntry*>(MEM_AllocZeroed(ANI_C_BlendEntries * sizeof(ANI_tdst_BlendEntry)));
    // A plain copy hands over whatever entry 0 points to, so the old array is freed without
    // releasing its tracks or states. The remaining entries stay zeroed.
    if (e) fresh[0] = *e;
    fresh[0].uw_Flags |= ANI_C_Entry_Multi;
    MEM_Free(e);
    blend->dst_Entries = fresh;
  } else if (!bExtended && multi) {
    // Starts at 1 because entry 0 lives on in the single-entry array. The states of the dropped
    // entries are freed in either case, their event tracks only when the caller asks for it.
    for (u32 i = 1; i < ANI_C_BlendEntries; ++i) {
      if (bFreeEvents && e[i].pst_ListTracks) EVE_ReleaseListTracks(e[i].pst_ListTracks.get());
      if (bFreeEvents) e[i].pst_ListTracks = nullptr;
      MEM_Free(e[i].pst_States.get());
      e[i].pst_States = nullptr;
      e[i].uw_NbStates = 0;
    }
    auto* one = static_cast<ANI_tdst_BlendEntry*>(MEM_AllocZeroed(sizeof(ANI_tdst_BlendEntry)));
    *one = e[0];
    one->uw_Flags &= ~ANI_C_Entry_Multi;
    MEM_Free(e);
    blend->dst_Entries = one;
  }
}

// Works in a fixed order: complete the new word with the flags it implies, make sure the
// containers and matrix block exist, then create, convert or free each part by comparing n with o.
// Some sections strip bits from n, and the result is stored only near the end. Until then the
// object's own word still holds the old identity, which is what helpers reading it see.
u32 OBJ_ChangeIdentityFlags(OBJ_tdst_GameObject* object, u32 n, u32 o) {
  if (!object) return 0;
  if (o == 0xFFFFFFFFu) o = object->ul_IdentityFlags;
  WOR_tdst_World* world = WOR_gpst_CurrentWorld;
  // Must come before the next test, since one implied flag brings another: 0x01000000 becomes
  // 0x01200000 here and 0x01201000 after the base-object rule.
  if (n & OBJ_C_IdentityFlag_MatrixRefs) n |= OBJ_C_IdentityFlag_ExtraMatrices;
  if (n & (OBJ_C_IdentityFlag_MatrixRefs | OBJ_C_IdentityFlag_Hierarchy | OBJ_C_IdentityFlag_ExtraMatrices |
           OBJ_C_IdentityFlag_Visu | OBJ_C_IdentityFlag_Anims | OBJ_C_IdentityFlag_Dyna))
    n |= OBJ_C_IdentityFlag_BaseObject;
  // The second half covers a word that already had the flag while the record itself is absent.
  if (Added(n, o, OBJ_C_IdentityFlag_BaseObject) || (n & OBJ_C_IdentityFlag_BaseObject && !object->pst_Body))
    object->pst_Body = New<OBJ_tdst_BodyParts>();
  if (n & (OBJ_C_IdentityFlag_Lights | OBJ_C_IdentityFlag_AI | OBJ_C_IdentityFlag_ExtraData | OBJ_C_IdentityFlag_Sound |
           OBJ_C_IdentityFlag_Reserved27 | OBJ_C_IdentityFlag_Events | OBJ_C_IdentityFlag_Links |
           OBJ_C_IdentityFlag_Msg | OBJ_C_IdentityFlag_ZDE | OBJ_C_IdentityFlag_ZDM | OBJ_C_IdentityFlag_Cobs))
    n |= OBJ_C_IdentityFlag_ExtendedObject;
  // Runs before beh is read below, so a behaviour part added by this call is seen by the sections
  // that fill it.
  if ((n & OBJ_C_IdentityFlag_ExtendedObject) && !object->pst_Behaviour) OBJ_AllocBehaviourParts(object);

  // ReshapeMatrices writes through this block without a null test, so it has to exist first.
  if (!object->pst_Matrix) {
    auto* m = static_cast<MATH_tdst_Matrix*>(MEM_AllocZeroed(3 * sizeof(MATH_tdst_Matrix)));
    for (u32 i = 0; i < 3; ++i) {
      MATH_SetIdentityMatrix(&m[i]);
      m[i].lType &= ~MATH_Ci_Translation;
    }
    object->pst_Matrix = m;
  }
  // The XOR keeps the flags that differ, so the block is touched only when the initial or root
  // matrix comes or goes.
  if ((n ^ o) & (OBJ_C_IdentityFlag_HasInitialPos | OBJ_C_IdentityFlag_AnimRoot)) ReshapeMatrices(object, n, o);

  OBJ_tdst_BodyParts* body = object->pst_Body;
  OBJ_tdst_BehaviourParts* beh = object->pst_Behaviour;

  // Visual.
  if (body && Added(n, o, OBJ_C_IdentityFlag_Visu) && !(n & OBJ_C_IdentityFlag_Anims) && !body->pst_VisualOrAnim) {
    // Visual and animation share one pointer. A plain visual is made only if the new identity has
    // no animation and the slot is empty; likewise it is released below only if the old identity
    // had no animation, as the slot would then hold an animation part.
    auto* v = New<OBJ_tdst_Visual>();
    v->ul_DrawMask = OBJ_C_DefaultDrawMask;
    v->uc_VisualFlags |= 0x08;
    body->pst_VisualOrAnim = v;
  } else if (body && Removed(n, o, OBJ_C_IdentityFlag_Visu) && !(o & OBJ_C_IdentityFlag_Anims)) {
    WOR_ReleaseVisual(static_cast<OBJ_tdst_Visual*>(body->pst_VisualOrAnim.get()));
    body->pst_VisualOrAnim = nullptr;
  }

  // Animation.
  if (body && (n & o & OBJ_C_IdentityFlag_Anims) && ((n ^ o) & OBJ_C_IdentityFlag_LayerExtension)) {
    // Only a part that exists before and after the change is converted; one being created or freed
    // in this call is left to the code below.
    auto* a = static_cast<ANI_tdst_Anim*>(body->pst_VisualOrAnim.get());
    for (u32 i = 0; a && i < 4; ++i) {
      if (ANI_tdst_Layer* l = ANI_pst_GetLayer(a, i))
        OBJ_SetAnimLayersExtended(&l->st_Blend, (n & OBJ_C_IdentityFlag_LayerExtension) != 0, !a->pst_ActionKit);
    }
  }
  if (body && Added(n, o, OBJ_C_IdentityFlag_Anims)) {
    // If the visual flag was dropped in this same call, the visual was released above and the slot
    // is already null, so it is not released twice. If the flag stays, the visual is released here
    // before the animation takes its slot.
    if (OBJ_tdst_Visual* v = (o & OBJ_C_IdentityFlag_Visu) ? static_cast<OBJ_tdst_Visual*>(body->pst_VisualOrAnim.get())
                                                           : nullptr)
      WOR_ReleaseVisual(v);
    // A part made at run time has no file keys to turn into records.
    ANI_tdst_Anim* a = ANI_Create();
    a->uc_Flags |= ANI_C_Flag_Initialised;
    a->apst_Layers[0].ul_Key = 0;
    a->st_Shape.ul_Key = 0;
    a->st_SkeletonModel.ul_Key = 0;
    body->pst_VisualOrAnim = a;
  } else if (body && Removed(n, o, OBJ_C_IdentityFlag_Anims)) {
    ANI_Free(static_cast<ANI_tdst_Anim*>(body->pst_VisualOrAnim.get()), 0);
    body->pst_VisualOrAnim = nullptr;
  }
  if (body && (n & OBJ_C_IdentityFlag_Anims)) {
    auto* a = static_cast<ANI_tdst_Anim*>(body->pst_VisualOrAnim.get());
    if (a && (n & OBJ_C_IdentityFlag_AnimSecondary) && !a->pst_SecondaryLayer) {
      // ANI_LayerInit gets nothing but the object, so the new word is lent to it for the call. The
      // old one is put back because later steps, such as the initial-matrix lookup, still rely on
      // it.
      const u32 keep = object->ul_IdentityFlags;
      object->ul_IdentityFlags = n;
      ANI_LayerInit(object);
      object->ul_IdentityFlags = keep;
    } else if (a && Removed(n, o, OBJ_C_IdentityFlag_AnimSecondary) && a->pst_SecondaryLayer) {
      ANI_FreeLayer(a->pst_SecondaryLayer.get(), 0);
      a->pst_SecondaryLayer = nullptr;
      a->uc_LayerFlags &= static_cast<u8>(~ANI_C_Secondary);
    }
  }

  // Dynamics.
  if (body && Added(n, o, OBJ_C_IdentityFlag_Dyna)) {
    DYN_tdst_Dynamics* dyna = DYN_CreateDynamics();
    body->pst_Dyna = dyna;
    if (dyna)
      DYN_InitDynamics(dyna, 0x80000041u, 1.0f, kNoLimit, kNoLimit, &MATH_gst_ZeroVector,
                       &OBJ_pst_GetAbsoluteMatrix(object)->T);
    if (world) OBJ_SetMarkBits(object, world->ul_DynaPassCounter, OBJ_C_Mark_DynaPass);
  } else if (body && Removed(n, o, OBJ_C_IdentityFlag_Dyna)) {
    if (body->pst_Dyna) DYN_FreeDynamics(body->pst_Dyna.get());
    body->pst_Dyna = nullptr;
    if (world) RefreshTable(world, &world->st_DynaObjects, OBJ_C_IdentityFlag_Dyna);
  }

  // Bone.
  if (Added(n, o, OBJ_C_IdentityFlag_Bone)) WOR_RemoveObjectFromDisplay(object, object->pst_World.get());
  else if (Removed(n, o, OBJ_C_IdentityFlag_Bone)) WOR_AddObjectToDisplay(object, object->pst_World.get());

  // Hierarchy.
  if (body && Added(n, o, OBJ_C_IdentityFlag_Hierarchy)) {
    auto* h = New<OBJ_tdst_Hierarchy>();
    // A zeroed matrix would collapse whatever it is applied to, so the local matrix starts as
    // identity. Both fathers stay null from the zeroed allocation.
    MATH_SetIdentityMatrix(&h->st_LocalMatrix);
    body->pst_Hierarchy = h;
    // Only active objects are entered in the world's table; the removal below makes the same test.
    if (world && (object->ul_StatusFlags & OBJ_C_StatusFlag_Active) && world->st_HierarchyObjects.pul_Base)
      TAB_KeyTable_Add(&world->st_HierarchyObjects, plat::PtrToWord(object), n);
  } else if (body && Removed(n, o, OBJ_C_IdentityFlag_Hierarchy)) {
    OBJ_tdst_Hierarchy* h = body->pst_Hierarchy;
    if (world && (object->ul_StatusFlags & OBJ_C_StatusFlag_Active)) {
      RemoveFrom(&world->st_HierarchyObjects, object);
      RemoveFrom(&world->st_BoneChildren, object);
    }
    // Found through the old identity word, so this is null for an object that had no initial
    // matrix before the call.
    MATH_tdst_Matrix* initial = OBJ_pst_GetInitialMatrix(object);
    if (h && initial && (n & OBJ_C_IdentityFlag_HasInitialPos)) {
      OBJ_tdst_GameObject* f = h->pst_InitialFather.get();
      // Without a hierarchy the initial matrix can no longer be relative to a father, so it is
      // multiplied up the chain: for A under B under C it becomes A*B, then A*B*C. The step limit
      // ends a chain that closes on itself, and words up to 2 are not followed as objects.
      for (u32 steps = 0; f && plat::PtrToWord(f) > 2 && OBJ_pst_GetInitialMatrix(f) && steps < 1024; ++steps) {
        MATH_tdst_Matrix r;
        MATH_MulMatrixMatrix(&r, initial, OBJ_pst_GetInitialMatrix(f));
        *initial = r;
        const u32 need = OBJ_C_IdentityFlag_HasInitialPos | OBJ_C_IdentityFlag_Hierarchy;
        OBJ_tdst_Hierarchy* fh = OBJ_pst_GetHierarchy(f);
        // The walk goes on only while this father's initial matrix is itself relative to another
        // father that has one; otherwise the product is complete.
        if ((f->ul_IdentityFlags & need) != need || !fh || !fh->pst_InitialFather ||
            !(fh->pst_InitialFather->ul_IdentityFlags & OBJ_C_IdentityFlag_HasInitialPos))
          break;
        f = fh->pst_InitialFather.get();
      }
    }
    // Freed after the walk, which took its first father from this record.
    MEM_Free(h);
    body->pst_Hierarchy = nullptr;
  }

  // Extra matrices and references.
  if (body && Added(n, o, OBJ_C_IdentityFlag_ExtraMatrices)) {
    if (!body->pst_ExtraMatrices) body->pst_ExtraMatrices = New<OBJ_tdst_ExtraMatrices>();
  } else if (body && Removed(n, o, OBJ_C_IdentityFlag_ExtraMatrices)) {
    FreeExtraMatrices(body);
  }
  if (body && body->pst_ExtraMatrices && (n & OBJ_C_IdentityFlag_ExtraMatrices)) {
    OBJ_tdst_ExtraMatrices* extra = body->pst_ExtraMatrices;
    // The count survives a change of form, but the contents do not: the array is freed and rebuilt
    // for the other element type. Four entries take 48 bytes as references and 272 as matrices.
    const u32 k = extra->ul_Count;
    if (Added(n, o, OBJ_C_IdentityFlag_MatrixRefs) && extra->p_Array) {
      MEM_Free(extra->p_Array.get());
      extra->p_Array = k ? MEM_AllocZeroed(k * sizeof(OBJ_tdst_MatrixRef)) : nullptr;
    } else if (Removed(n, o, OBJ_C_IdentityFlag_MatrixRefs) && extra->p_Array) {
      MEM_Free(extra->p_Array.get());
      auto* m = k ? static_cast<MATH_tdst_Matrix*>(MEM_AllocZeroed(k * sizeof(MATH_tdst_Matrix))) : nullptr;
      // With a count of 0 the array is null and this loop does not run.
      for (u32 i = 0; i < k; ++i) {
        MATH_SetIdentityMatrix(&m[i]);
        m[i].lType &= ~MATH_Ci_RotationOrScale;
      }
      extra->p_Array = m;
    }
  }

  if (beh) {
    if (Added(n, o, OBJ_C_IdentityFlag_ExtraData)) {
      if (!beh->pst_ExtraData) beh->pst_ExtraData = New<OBJ_tdst_ExtraData>();
    } else if (Removed(n, o, OBJ_C_IdentityFlag_ExtraData)) {
      MEM_Free(beh->pst_ExtraData.get());
      beh->pst_ExtraData = nullptr;
    }
    if (Added(n, o, OBJ_C_IdentityFlag_Msg)) {
      if (!beh->pst_Messages) beh->pst_Messages = AI_CreateMessageBox();
    } else if (Removed(n, o, OBJ_C_IdentityFlag_Msg)) {
      // Done while the message box still exists; the box is freed and its pointer cleared
      // afterwards.
      AI_PurgeDelayedMessages(object);
      if (beh->pst_Messages) AI_FreeMessageBox(beh->pst_Messages.get());
      beh->pst_Messages = nullptr;
    }
    if (Added(n, o, OBJ_C_IdentityFlag_Cobs)) {
      if (n & OBJ_C_IdentityFlag_Visu) {
        COL_CreateCobSet(object);
        object->ul_StatusFlags |= OBJ_C_StatusFlag_HasCobs;
        if (world) world->b_BroadPhaseDirty = 1;
      } else {
        object->ul_StatusFlags &= ~OBJ_C_StatusFlag_HasCobs;
        // Without the visual flag no set is created, so the bit is taken back out and the stored
        // identity does not claim one.
        n &= ~OBJ_C_IdentityFlag_Cobs;
      }
    } else if (Removed(n, o, OBJ_C_IdentityFlag_Cobs) && beh->pst_Collision) {
      COL_FreeCobSet(beh->pst_Collision.get());
    }
    // Zones cannot be gained through this function: bits absent from the old word are stripped.
    // With n = 0x600 and o = 0x200 the mask is 0x400, leaving n = 0x200.
    n &= ~((OBJ_C_IdentityFlag_ZDM | OBJ_C_IdentityFlag_ZDE) & ~o);
    if ((Removed(n, o, OBJ_C_IdentityFlag_ZDM) || Removed(n, o, OBJ_C_IdentityFlag_ZDE))) {
      if (beh->pst_Collision) COL_FreeZoneSet(beh->pst_Collision.get());
      // Both flags stand for one zone set, so losing either drops both: going from 0x600 to 0x200
      // frees the set and leaves neither bit.
      n &= ~(OBJ_C_IdentityFlag_ZDM | OBJ_C_IdentityFlag_ZDE);
    }
    if (Added(n, o, OBJ_C_IdentityFlag_AI)) {
      COL_CreateDetectionList(object);
      object->ul_StatusFlags |= OBJ_C_StatusFlag_Detection;
      // Asking for AI prepares detection only. No instance is made here, so the bit is not stored,
      // and the same request in a later call counts as added again.
      n &= ~OBJ_C_IdentityFlag_AI;
    } else if (Removed(n, o, OBJ_C_IdentityFlag_AI)) {
      // An object with the keep flag holds on to its detection list and status bit; its AI
      // instance is freed all the same.
      if (!(object->ul_StatusFlags & OBJ_C_StatusFlag_KeepDetection)) {
        if (beh->pst_Collision) COL_FreeDetectionList(beh->pst_Collision.get());
        object->ul_StatusFlags &= ~OBJ_C_StatusFlag_Detection;
      }
      if (beh->pst_AIInstance) AI_FreeInstance(beh->pst_AIInstance.get(), 0);
      beh->pst_AIInstance = nullptr;
      if (world) RefreshTable(world, &world->st_AIObjects, OBJ_C_IdentityFlag_AI);
    }
    // As with the zones, a group can be left through this function but not joined: the bit is
    // stripped unless the object already had it.
    n &= ~(OBJ_C_IdentityFlag_Group & ~o);
    if (Removed(n, o, OBJ_C_IdentityFlag_Group)) GRP_ObjDetachGroup(object, 0);
    if (Added(n, o, OBJ_C_IdentityFlag_Events)) {
      if (!beh->pst_Events) EVE_CreateObjectEvents(object);
    } else if (Removed(n, o, OBJ_C_IdentityFlag_Events)) {
      if (beh->pst_Events) EVE_FreeObjectEvents(object);
      if (world) RefreshTable(world, &world->st_EventObjects, OBJ_C_IdentityFlag_Events);
    }
    n &= ~(OBJ_C_IdentityFlag_Reserved27 & ~o);
    if (Removed(n, o, OBJ_C_IdentityFlag_Reserved27)) object->ul_IdentityFlags &= ~OBJ_C_IdentityFlag_Reserved27;
    if (Added(n, o, OBJ_C_IdentityFlag_Sound)) {
      if (!beh->pst_Sound) OBJ_SoundData_Create(&beh->pst_Sound);
    } else if (Removed(n, o, OBJ_C_IdentityFlag_Sound)) {
      if (beh->pst_Sound) {
        // The sound call takes the address of an ordinary pointer, while the field is a 4-byte
        // reference, so the value goes through a local and whatever the call leaves there is
        // written back.
        OBJ_tdst_SoundData* s = beh->pst_Sound.get();
        SNDI_FreeSoundParam(&s);
        beh->pst_Sound = s;
      }
      object->ul_IdentityFlags &= ~OBJ_C_IdentityFlag_Sound;
    }
    if (Added(n, o, OBJ_C_IdentityFlag_Links)) {
      if (!beh->pst_NetworkLinks) beh->pst_NetworkLinks = New<OBJ_tdst_NetworkLinks>();
    } else if (Removed(n, o, OBJ_C_IdentityFlag_Links) && beh->pst_NetworkLinks) {
      OBJ_FreeNetworkLinks(beh->pst_NetworkLinks.get());
      beh->pst_NetworkLinks = nullptr;
    }
    if (Added(n, o, OBJ_C_IdentityFlag_Lights)) {
      // If no light object could be created, the field is left alone although the flag stays in n.
      // Code using the light must therefore test the pointer.
      if (GRO_tdst_Object* light = GRO_CreateEmpty(GRO_Cl_Light)) beh->pst_Light = GRO_AddRef(light);
    } else if (Removed(n, o, OBJ_C_IdentityFlag_Lights)) {
      // The reference taken at creation is given back, and the object leaves the world's light
      // table.
      if (beh->pst_Light) GRO_Release(beh->pst_Light.get());
      beh->pst_Light = nullptr;
      if (world) RemoveFrom(&world->st_Lights, object);
    }
  }

  u32 result = 0;
  // Tested this late because n is final only now, after the sections above have removed the bits
  // they refuse.
  const bool resized = ((n ^ o) & OBJ_C_IdentityFlag_GeoBV) != 0;
  if (resized) {
    const u32 size = (n & OBJ_C_IdentityFlag_GeoBV) ? OBJ_C_BVLongSize : OBJ_C_BVShortSize;
    auto* bv = static_cast<OBJ_tdst_BV*>(MEM_AllocZeroed(size));
    // The short form, 48 bytes, is the common start of both, so that much is copied whichever way
    // the change goes. Growing to 72 bytes leaves the geometry box zeroed; shrinking drops it.
    if (object->pst_BV) std::memcpy(bv, object->pst_BV.get(), OBJ_C_BVShortSize);
    MEM_Free(object->pst_BV.get());
    object->pst_BV = bv;
  }
  // Stored after the new volume is in place and before it is recomputed, so that code reading the
  // identity during the recomputation finds the form the buffer really has.
  object->ul_IdentityFlags = n;
  if (resized) {
    // The 0 asks for a recomputation even when the copied volume is not empty, and the type
    // argument keeps it a box, sphere or cylinder as before.
    OBJ_ComputeBV(object, 0, OBJ_C_BV_KeepType);
    result = 1;
  }
  return result;
}
