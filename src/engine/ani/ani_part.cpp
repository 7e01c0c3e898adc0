// The animation part of an object: creation, initialisation at world load,
// duplication, re-initialisation and release; skeleton instances and the
// groups they live in; the per-world skeleton refresh.
#include <algorithm>
#include <cstring>
#include <vector>

#include "base/clock/engine_clock.h"
#include "base/loader/loa_read.h"
#include "base/loader/loader.h"
#include "base/log/log.h"
#include "base/memory/allocator.h"
#include "base/tab/table.h"
#include "engine/ani/ani.h"
#include "engine/ani/ani_internal.h"
#include "engine/ani/shape.h"
#include "gfx/gro/gro.h"
#include "engine/eng/eng.h"
#include "engine/loading/loader_thread.h"
#include "engine/obj/gao_load.h"
#include "engine/obj/obj.h"
#include "engine/world/world.h"
#include "gfx/light/light.h"
#include "modifiers/mdf/mdf.h"

using namespace ani;

namespace {

// Keeps an object's animation part and the bones it drives from load to release. A part starts
// with file keys in the slots that later hold its layer, shape and skeleton model; initialisation
// swaps them for records once, and the Initialised flag tells which form the slots have. A
// skeleton model is a counted group, and each object using it gets its own instance, whose copied
// bones are then fathered to the object and tied to its extra matrices. Releases go by the groups'
// counts, with file-level lists guarding nested ones. The world pass updates outer skeletons
// before those hanging from their bones.
constexpr u32 kNone = 0xFFFFFFFFu;

// Longest father chain walked through bones; a skeleton holds at most 64
// bones that the animation drives, and far fewer in practice.
constexpr u32 kMaxChain = 1024;

void Yield(i32 bYield, const char* label, i32 step) {
  if (bYield) cLoader::YieldToLoader(label, step, 0);
}

// Gives null both for an object without a hierarchy and for one without a father, so callers need
// one test only.
OBJ_tdst_GameObject* Father(OBJ_tdst_GameObject* o) {
  OBJ_tdst_Hierarchy* h = OBJ_pst_GetHierarchy(o);
  return h ? h->pst_Father.get() : nullptr;
}

bool IsBone(OBJ_tdst_GameObject* o) { return o && (o->ul_IdentityFlags & OBJ_C_IdentityFlag_Bone); }

bool InWorld(WOR_tdst_World* world, OBJ_tdst_GameObject* o) {
  const u32 n = WOR_World_ObjectCount(world);
  for (u32 i = 0; i < n; ++i) {
    if (WOR_World_GetObject(world, i) == o) return true;
  }
  return false;
}

// The flag and the pointer must agree: the pointer is read only while the flag is set, which is
// why GRP_ObjSetGroup and GRP_ObjDetachGroup change both together.
GRP_tdst_Group* ObjectGroup(OBJ_tdst_GameObject* o) {
  if (!(o->ul_IdentityFlags & OBJ_C_IdentityFlag_Group) || !o->pst_Behaviour) return nullptr;
  return static_cast<GRP_tdst_Group*>(o->pst_Behaviour->pst_Group.get());
}

// A father chain of a skeleton that never leaves the bones, or that comes
// back on itself, is damaged data: such a skeleton is refused.
bool SkeletonLoops(GRP_tdst_Group* g) {
  const u32 n = BoneSlots(g);
  for (u32 i = 0; i < n; ++i) {
    OBJ_tdst_GameObject* o = BoneAt(g, i);
    u32 steps = 0;
    // A chain through n distinct bones needs fewer than n steps, so the walk stops as soon as it
    // passes n + 1. With 3 slots, a loop is reported on reaching the fifth step, while a sound
    // chain ends long before that.
    while (o && steps <= n + 1) {
      OBJ_tdst_GameObject* f = Father(o);
      // The words 1 and 2 in a father slot are markers, not addresses (GRP_DuplicateObjects copies
      // them as they are), so they end the chain and must not be followed.
      if (!f || plat::PtrToWord(f) <= 2) break;
      o = f;
      ++steps;
    }
    if (steps > n + 1) return true;
  }
  return false;
}

// A member about to be freed leaves every slot of the group that names it
// (a damaged table may list an object twice).
void Forget(GRP_tdst_Group* g, OBJ_tdst_GameObject* o) {
  const u32 n = BoneSlots(g);
  const u32 word = plat::PtrToWord(o);
  for (u32 i = 0; i < n; ++i) {
    TAB_tdst_KeyElem* e = GRP_GetObjectByIndex(g, i);
    // Key 0 turns the slot into a hole instead of closing the gap, so the other bones keep their
    // indices.
    if (e->ul_Key == word) e->ul_Key = 0;
  }
}

void FreeBoneVisuals(ANI_tdst_Anim* a) {
  P32<OBJ_tdst_Visual>* records = a->apst_BoneVisuals.get();
  // The part owns both the array and the visuals in it, so both are freed here. Pointer and count
  // are then cleared together, which makes a second call do nothing.
  if (!records) return;
  for (u32 i = 0; i < a->ul_NbBoneVisuals; ++i) {
    if (OBJ_tdst_Visual* v = records[i].get()) {
      OBJ_VisualFreeExtras(v);  // never counted its graphic object and material
      MEM_Free(v);
    }
  }
  MEM_Free(records);
  a->apst_BoneVisuals = nullptr;
  a->ul_NbBoneVisuals = 0;
}

// Instances the skeleton model for the object and attaches it.
GRP_tdst_Group* Instance(GRP_tdst_Group* model, OBJ_tdst_GameObject* object, WOR_tdst_World* world) {
  GRP_tdst_Group* instance = GRP_Create();
  GRP_DuplicateObjects(world, model, instance);
  ANI_NotifySkeletonModifiers(object, instance);
  // The new instance goes from 0 to 1 user, so a single GRP_Release frees it with its bones. The
  // model gains one user per instance and must be released separately. The bones still lack their
  // link to the object: the callers make it afterwards with ANI_AttachSkeleton.
  instance->ul_NbObjectsUsingMe++;
  model->ul_NbObjectsUsingMe++;
  return instance;
}

void SizeBoneMatrices(OBJ_tdst_GameObject* object, GRP_tdst_Group* skeleton) {
  const u32 bones = BoneSlots(skeleton);
  const bool has = (object->ul_IdentityFlags & OBJ_C_IdentityFlag_ExtraMatrices) &&
                   !(object->ul_IdentityFlags & OBJ_C_IdentityFlag_MatrixRefs);
  // Half the matrix count has to cover the bones: 40 matrices are enough for 20 bones, but 21
  // bones ask for a new count. An array that is large enough is left alone, and an array of matrix
  // references does not count as having matrices.
  if (!has || (BoneMatrixCount(object) >> 1) < bones) OBJ_SetExtraMatrixCount(object, bones, false);
}

}  // namespace

// ---------------------------------------------------------------------------
// Small accessors.

GRP_tdst_Group* ANI_pst_GetSkeleton(OBJ_tdst_GameObject* object) { return Skeleton(OBJ_pst_GetAnim(object)); }

u32 ANI_GetBoneCount(OBJ_tdst_GameObject* owner) { return BoneSlots(ANI_pst_GetSkeleton(owner)); }

OBJ_tdst_GameObject* ANI_GetBone(OBJ_tdst_GameObject* owner, u32 index) {
  return BoneAt(ANI_pst_GetSkeleton(owner), index);
}

u8* ANI_GetClipFlags(ANI_tdst_Anim* anim) { return anim ? &anim->uc_ClipFlags : nullptr; }

void ANI_ClearAnimFlags(OBJ_tdst_GameObject* object, u8 mask) {
  if (ANI_tdst_Anim* a = OBJ_pst_GetAnim(object)) a->uc_Flags &= static_cast<u8>(~mask);
}

// The keys are written over the slots that hold records once the part is initialised. Clearing the
// flag makes ANI_InitAtWorldLoad read them, and keeps ANI_Free from taking them for pointers.
void ANI_SetLoadKeys(ANI_tdst_Anim* anim, u32 animKey, u32 shapeKey, u32 skeletonKey) {
  if (!anim) return;
  anim->apst_Layers[0].ul_Key = animKey;
  anim->st_Shape.ul_Key = shapeKey;
  anim->st_SkeletonModel.ul_Key = skeletonKey;
  anim->uc_Flags &= static_cast<u8>(~ANI_C_Flag_Initialised);
}

// The part takes over the array and its visuals and later frees them with MEM_Free. What it held
// before is freed first, so the same array must not be passed again. A null array gives a count of
// 0 whatever the count argument says.
void ANI_SetBoneVisuals(ANI_tdst_Anim* anim, u32 count, P32<OBJ_tdst_Visual>* array) {
  if (!anim) return;
  FreeBoneVisuals(anim);
  anim->apst_BoneVisuals = array;
  anim->ul_NbBoneVisuals = array ? count : 0;
}

P32<void>* ANI_GetActionKitSlot(ANI_tdst_Anim* anim) { return anim ? LOA_Slot(&anim->pst_ActionKit) : nullptr; }

// ---------------------------------------------------------------------------
// Lifetime.

ANI_tdst_Anim* ANI_Create() {
  auto* a = static_cast<ANI_tdst_Anim*>(MEM_AllocZeroed(sizeof(ANI_tdst_Anim)));
  // 0xFFFF stands for no action and 255 for no item; zeroed memory alone would name action 0 and
  // item 0.
  a->st_Transition.uw_Action = 0xFFFF;
  a->uw_CurrentAction = 0xFFFF;
  a->uw_TargetAction = 0xFFFF;
  a->uc_CurrentItem = 255;
  a->uc_DisplayFlags = 0x08;
  // Nothing is to be read from the object file until it says so.
  a->apst_Layers[0].ul_Key = kNone;
  a->st_Shape.ul_Key = kNone;
  a->st_SkeletonModel.ul_Key = kNone;
  return a;
}

void ANI_LayerInit(OBJ_tdst_GameObject* object) {
  ANI_tdst_Anim* a = OBJ_pst_GetAnim(object);
  // An existing secondary layer is kept, so repeated calls neither leak nor reset it. A new one
  // has room for a single blend entry.
  if (!a || a->pst_SecondaryLayer) return;
  auto* layer = static_cast<ANI_tdst_Layer*>(MEM_AllocZeroed(sizeof(ANI_tdst_Layer)));
  layer->st_Blend.dst_Entries = static_cast<ANI_tdst_BlendEntry*>(MEM_AllocZeroed(sizeof(ANI_tdst_BlendEntry)));
  layer->uw_Action = 0xFFFF;
  layer->uc_Item = 255;
  a->pst_SecondaryLayer = layer;
}

void ANI_Free(ANI_tdst_Anim* a, i32 bYield) {
  if (!a) return;
  // Before world initialisation the model, shape and layer-0 slots hold
  // file keys, not records.
  const bool initialised = (a->uc_Flags & ANI_C_Flag_Initialised) != 0;
  if (a->h_Handle) LOA_ReleaseHandle(a->h_Handle.get());
  a->h_Handle = nullptr;
  LIGHT_CacheFree(static_cast<LIGHT_tdst_Cache*>(a->pst_Lighting.get()));
  a->pst_Lighting = nullptr;
  Yield(bYield, "ANI_Free", 0);
  // Noted before the kit is freed, because the layer loop below still needs the answer. Without a
  // kit the part holds its own references to the tracks of its layers and passes 1 to release
  // them; with a kit it passes 0.
  const bool kit = a->pst_ActionKit.get() != nullptr;
  if (kit) ACT_FreeActionKit(&a->pst_ActionKit, bYield);
  for (u32 i = 0; i < 4; ++i) {
    // An uninitialised layer 0 is a file key, and following it as a layer would read a wild
    // address.
    if (i == 0 && !initialised) continue;
    if (ANI_tdst_Layer* l = ANI_pst_GetLayer(a, i)) ANI_FreeLayer(l, kit ? 0 : 1);
    a->apst_Layers[i].ul_Key = 0;
  }
  if (a->pst_SecondaryLayer) ANI_FreeLayer(a->pst_SecondaryLayer.get(), 0);
  a->pst_SecondaryLayer = nullptr;
  Yield(bYield, "ANI_Free", 1);
  // A saved skeleton means that pst_Skeleton is borrowed from another object without a count. Only
  // the saved one belongs to this part, so releasing the current one would take a user away from
  // the lender.
  if (a->pst_SavedSkeleton) {
    GRP_Release(a->pst_SavedSkeleton.get(), bYield);
  } else if (a->pst_Skeleton) {
    GRP_Release(a->pst_Skeleton.get(), bYield);
  }
  a->pst_SavedSkeleton = nullptr;
  a->pst_Skeleton = nullptr;
  if (initialised && a->st_SkeletonModel.ul_Key != kNone && a->st_SkeletonModel.pst_Group)
    GRP_Release(a->st_SkeletonModel.pst_Group.get(), bYield);
  a->st_SkeletonModel.ul_Key = 0;
  Yield(bYield, "ANI_Free", 2);
  ANI_ReleaseShape(&a->pst_ShapeModel);
  FreeBoneVisuals(a);
  Yield(bYield, "ANI_Free", 3);
  MEM_Free(a);
}

// Copies the whole part, then replaces whatever the two objects can't share. Both objects must
// already have an animation part. The copy keeps its own secondary layer, drops the lighting
// cache, handle and bone visuals, which stay with the source, and starts with no current action.
void ANI_Duplicate(WOR_tdst_World* world, OBJ_tdst_GameObject* dst, OBJ_tdst_GameObject* src) {
  ANI_tdst_Anim* s = OBJ_pst_GetAnim(src);
  ANI_tdst_Anim* d = OBJ_pst_GetAnim(dst);
  if (!s || !d) return;
  if (s->pst_ActionKit) ACT_ActionRestoreInit(s->pst_ActionKit.get(), 0);
  P32<ANI_tdst_Layer> ownSecondary = d->pst_SecondaryLayer;
  *d = *s;
  d->pst_SecondaryLayer = ownSecondary;
  d->pst_Lighting = nullptr;
  d->pst_RefObject1 = nullptr;
  d->h_Handle = nullptr;
  d->apst_BoneVisuals = nullptr;
  d->ul_NbBoneVisuals = 0;
  // After the plain copy these slots point at the source's layers. They are cleared before
  // anything can free them through the copy; only layer 0 is built again below.
  for (u32 i = 0; i < 4; ++i) d->apst_Layers[i].ul_Key = 0;
  d->uc_LayerFlags &= static_cast<u8>(~(ANI_C_BlendOut | ANI_C_Secondary));
  d->uw_CurrentAction = 0xFFFF;
  d->uc_CurrentItem = 255;
  // The copy holds its own references: the kit, the skeleton and the shape.
  if (d->pst_ActionKit) ACT_ActionKitAddRef(d->pst_ActionKit.get());
  d->pst_Skeleton = nullptr;
  d->pst_SavedSkeleton = nullptr;
  const bool initialised = (s->uc_Flags & ANI_C_Flag_Initialised) != 0;
  // The shape and skeleton keys came over with the plain copy, but the layer 0 key was cleared by
  // the loop above and has to be put back. The shape model pointer is dropped since no reference
  // is taken for it on this path.
  if (!initialised) {
    // Still keys: the copy initialises from the same keys.
    d->apst_Layers[0].ul_Key = s->apst_Layers[0].ul_Key;
    d->pst_ShapeModel = nullptr;
    return;
  }
  ANI_tdst_Layer* l0 = ANI_pst_GetLayer(s, 0);
  if (d->uc_LayerFlags && l0) {
    ANI_tdst_Layer* copy = ANI_CreateLayer(dst);
    ANI_BlendCopy(&copy->st_Blend, &l0->st_Blend);
    copy->uw_Flags = l0->uw_Flags;
    d->apst_Layers[0].pst_Layer = copy;
  }
  // The model is shared but the bones are not: the copy gets an instance of its own. Its matrices
  // are sized before the attach, because ANI_AttachSkeleton stores pointers into that array.
  if (GRP_tdst_Group* model = d->st_SkeletonModel.pst_Group.get()) {
    GRP_tdst_Group* instance = Instance(model, dst, world);
    d->pst_Skeleton = instance;
    SizeBoneMatrices(dst, instance);
    ANI_AttachSkeleton(instance, dst);
  }
  if (d->pst_ShapeModel) d->pst_ShapeModel->uw_RefCount++;
}

// Puts an initialised part back to its start state without loading anything. Layers other than 0
// lose their flags first, so the loop skips them. Tracks are reset before the blend that holds
// them.
void ANI_Reinit(OBJ_tdst_GameObject* object) {
  ANI_tdst_Anim* a = OBJ_pst_GetAnim(object);
  if (!a || !(a->uc_Flags & ANI_C_Flag_Initialised)) return;
  a->st_Transition.uw_Action = 0xFFFF;
  a->uw_CurrentAction = 0xFFFF;
  a->uw_TargetAction = 0xFFFF;
  a->uc_CurrentItem = 0;
  a->uc_RepeatLeft = 0;
  a->uc_LayerFlags &= ANI_C_Layer0;
  for (u32 i = 0; i < 4; ++i) {
    if (!(a->uc_LayerFlags & (1u << i))) continue;
    ANI_tdst_Layer* l = ANI_pst_GetLayer(a, i);
    if (!l) continue;
    const u32 n = EntryCount(&l->st_Blend);
    for (u32 k = 0; k < n; ++k) EVE_ResetAllTracks(l->st_Blend.dst_Entries.get() + k);
    ANI_BlendReset(&l->st_Blend);
  }
  if (a->pst_ActionKit) ACT_ActionRestoreInit(a->pst_ActionKit.get(), 0);
  if (a->pst_ShapeModel) {
    a->st_Shape.pst_Shape = a->pst_ShapeModel;
    ANI_ApplyShape(object);
  }
  // Ends a borrow by putting the object's own skeleton back. No count changes, as
  // ANI_BorrowSkeleton took none.
  if (a->pst_SavedSkeleton) {
    a->pst_Skeleton = a->pst_SavedSkeleton;
    a->pst_SavedSkeleton = nullptr;
  }
  a->uc_DisplayFlags |= 0x08;
  if (a->uc_DisplayFlags & 0x10) a->pst_RefObject1 = nullptr;
}

// ---------------------------------------------------------------------------
// World load.

void ANI_ResolveMatrixRefs(OBJ_tdst_GameObject* object) {
  const u32 both = OBJ_C_IdentityFlag_ExtraMatrices | OBJ_C_IdentityFlag_MatrixRefs;
  if ((object->ul_IdentityFlags & both) != both || !object->pst_Body || !object->pst_Body->pst_ExtraMatrices) return;
  OBJ_tdst_ExtraMatrices* extra = object->pst_Body->pst_ExtraMatrices;
  auto* refs = static_cast<OBJ_tdst_MatrixRef*>(extra->p_Array.get());
  for (u32 i = 0; refs && i < extra->ul_Count; ++i) {
    refs[i].pst_Matrix = nullptr;
    OBJ_tdst_GameObject* o = refs[i].pst_Object;
    if (!o) continue;
    // Index -1 means the object's own absolute matrix; other indices pick one of its extra
    // matrices. With 4 extra matrices, index 3 gives the last one and index 4 leaves the reference
    // null. An object whose own array holds references is refused too, since its elements are not
    // matrices.
    if (refs[i].l_Index == -1) {
      refs[i].pst_Matrix = OBJ_pst_GetAbsoluteMatrix(o);
      continue;
    }
    const bool plain = (o->ul_IdentityFlags & OBJ_C_IdentityFlag_ExtraMatrices) &&
                       !(o->ul_IdentityFlags & OBJ_C_IdentityFlag_MatrixRefs) && o->pst_Body &&
                       o->pst_Body->pst_ExtraMatrices;
    if (plain && refs[i].l_Index >= 0 && static_cast<u32>(refs[i].l_Index) < o->pst_Body->pst_ExtraMatrices->ul_Count)
      refs[i].pst_Matrix = static_cast<MATH_tdst_Matrix*>(o->pst_Body->pst_ExtraMatrices->p_Array.get()) +
                           refs[i].l_Index;
  }
}

void ANI_InitAtWorldLoad(OBJ_tdst_GameObject* object) {
  ANI_tdst_Anim* a = OBJ_pst_GetAnim(object);
  if (!a || (a->uc_Flags & ANI_C_Flag_Initialised)) return;
  // The keys are passed by value because ANI_InitFromKeys clears the slots they come from before
  // it uses them.
  ANI_InitFromKeys(a->apst_Layers[0].ul_Key, a->st_Shape.ul_Key, a->st_SkeletonModel.ul_Key, object,
                   WOR_gpst_CurrentWorld);
  // Set only after the call, as ANI_InitFromKeys assigns the whole flag byte and would wipe it.
  // From here on the slots are read as records, and a second call returns early.
  a->uc_Flags |= ANI_C_Flag_Initialised;
}

// Builds the part in a fixed order: shape and skeleton model are loaded together, the model is
// instanced, the shape is applied, layer 0 is made from the tracks, and the bones are attached
// last. A key of 0xFFFFFFFF means there is nothing to load, and for the tracks so does 0. The keys
// may have come from this part's own slots, which are emptied first.
void ANI_InitFromKeys(u32 animKey, u32 shapeKey, u32 skeletonKey, OBJ_tdst_GameObject* object,
                      WOR_tdst_World* world) {
  ANI_tdst_Anim* a = OBJ_pst_GetAnim(object);
  if (!a) return;
  a->uc_Flags = ANI_C_Flag_Synchronised;
  a->st_Shape.ul_Key = 0;
  a->pst_Skeleton = nullptr;
  a->st_SkeletonModel.ul_Key = 0;
  a->pst_SavedSkeleton = nullptr;
  a->apst_Layers[0].ul_Key = 0;

  P32<ANI_tdst_Shape> shape;
  P32<GRP_tdst_Group> model;
  if (shapeKey != kNone) LOA_AddRequest(shapeKey, LOA_Slot(&shape), ANI_LoadShape, LOA_kMustExist);
  if (skeletonKey != kNone) LOA_AddRequest(skeletonKey, LOA_Slot(&model), GRP_LoadGroup, LOA_kMustExist);
  LOA_Resolve();

  if (model && world) {
    // The model's members are flagged as bones and prepared in the world before they are
    // duplicated.
    GRP_AddToWorld(model, world);
    GRP_tdst_Group* instance = Instance(model, object, world);
    a->st_SkeletonModel.pst_Group = model;
    a->pst_Skeleton = instance;
    // Only the instance is given up here. The model stays in its slot with the user that Instance
    // added, and ANI_Free releases it later. With pst_Skeleton null, the sizing and the attach
    // below are skipped.
    if (SkeletonLoops(instance)) {
      LOG_Printf("[Error] ANI_InitFromKeys() - skeleton bones form a loop (%08x)\n", skeletonKey);
      GRP_Release(instance, 0);
      a->pst_Skeleton = nullptr;
    }
  }
  if (shape) {
    shape->uw_RefCount++;
    a->pst_ShapeModel = shape.get();
    a->st_Shape.pst_Shape = shape.get();
    ANI_ApplyShape(object);
  }
  ANI_ApplyBoneVisuals(a, object);
  // With an action kit the tracks come from its actions, so the part's own track list isn't loaded
  // and layer 0 stays empty.
  if (animKey != kNone && animKey != 0 && !a->pst_ActionKit) {
    P32<EVE_tdst_ListTracks> anim;
    LOA_AddRequest(animKey, LOA_Slot(&anim), EVE_LoadListTracks, LOA_kMustExist);
    LOA_Resolve();
    ANI_tdst_Layer* l0 = ANI_CreateLayer(object);
    a->apst_Layers[0].pst_Layer = l0;
    if (anim) {
      // The part's own reference, matched when ANI_Free releases the layers of a part that has no
      // kit.
      anim->ul_RefCount++;
      ANI_BlendSetEntryAnim(l0->st_Blend.dst_Entries.get(), anim.get());
    }
    l0->st_Blend.f_Frequency = 60.0f;
    ANI_NormalizeBlendFrequencies(&l0->st_Blend);
    a->uc_LayerFlags = ANI_C_Layer0;
  } else {
    a->apst_Layers[0].ul_Key = 0;
  }
  // Sizing has to come before ANI_AttachSkeleton, which stores addresses of the owner's extra
  // matrices in the bones; changing the array afterwards could leave them pointing at old memory.
  if (a->pst_Skeleton) SizeBoneMatrices(object, a->pst_Skeleton);
  OBJ_SetAnimRootMatrix(object, OBJ_pst_GetAbsoluteMatrix(object));
  if (a->pst_Skeleton) ANI_AttachSkeleton(a->pst_Skeleton, object);
}

void ANI_ActivateLoaded(OBJ_tdst_GameObject* object) {
  ANI_tdst_Anim* a = OBJ_pst_GetAnim(object);
  if (!a) return;
  // A part with a kit starts its action 0. One without a kit has only the tracks of layer 0, which
  // are rewound before the pose is refreshed from them.
  if (ACT_tdst_ActionKit* kit = a->pst_ActionKit.get()) {
    ACT_ActionKitAddRef(kit);
    ACT_SetAction(object, 0, 0, nullptr);
  } else if (ANI_tdst_Layer* l0 = ANI_pst_GetLayer(a, 0)) {
    const u32 n = EntryCount(&l0->st_Blend);
    for (u32 k = 0; k < n; ++k) EVE_ResetAllTracks(l0->st_Blend.dst_Entries.get() + k);
    ANI_RefreshPose(object);
  }
  ANI_UpdateSkinFlag(object);
}

void ANI_RootChangeFather(OBJ_tdst_GameObject* object, OBJ_tdst_GameObject* newFather) {
  ANI_tdst_Anim* a = OBJ_pst_GetAnim(object);
  OBJ_tdst_Hierarchy* h = OBJ_pst_GetHierarchy(object);
  // Nothing is done without a layer 0 or when the father would stay the same. The hierarchy is
  // only read here, never written; setting the new father is left to the caller.
  if (!a || !h || !ANI_pst_GetLayer(a, 0) || h->pst_Father.get() == newFather) return;
  MATH_tdst_Matrix m;
  MATH_SetIdentityMatrix(&m);
  if (OBJ_tdst_GameObject* old = h->pst_Father.get()) {
    MATH_InvertMatrix(&m, OBJ_pst_GetAbsoluteMatrix(old));
  }
  if (newFather) {
    // The product is written to m, so the factor already in m is copied out first. The local r
    // below serves the same purpose for the root and start matrices.
    MATH_tdst_Matrix inverse = m;
    MATH_MulMatrixMatrix(&m, OBJ_pst_GetAbsoluteMatrix(newFather), &inverse);
  }
  MATH_tdst_Matrix r;
  if (MATH_tdst_Matrix* root = OBJ_pst_GetAnimRootMatrix(object)) {
    MATH_MulMatrixMatrix(&r, root, &m);
    *root = r;
  }
  if (ANI_tdst_Layer* l1 = ANI_pst_GetLayer(a, 1)) {
    MATH_MulMatrixMatrix(&r, &l1->st_StartMatrix, &m);
    l1->st_StartMatrix = r;
  }
}

// Multiplies the root matrix by the father's absolute matrix, which takes it from the father's
// space to the world's. The start matrix of layer 1 gets the same change so that both stay in one
// space. Without a father there is nothing to convert.
void ANI_RootToWorld(OBJ_tdst_GameObject* object) {
  OBJ_tdst_GameObject* father = Father(object);
  if (!father) return;
  const MATH_tdst_Matrix* fm = OBJ_pst_GetAbsoluteMatrix(father);
  MATH_tdst_Matrix r;
  if (MATH_tdst_Matrix* root = OBJ_pst_GetAnimRootMatrix(object)) {
    MATH_MulMatrixMatrix(&r, root, fm);
    *root = r;
  }
  if (ANI_tdst_Layer* l1 = ANI_pst_GetLayer(OBJ_pst_GetAnim(object), 1)) {
    MATH_MulMatrixMatrix(&r, &l1->st_StartMatrix, fm);
    l1->st_StartMatrix = r;
  }
}

// ---------------------------------------------------------------------------
// Groups.

GRP_tdst_Group* GRP_Create() {
  auto* g = static_cast<GRP_tdst_Group*>(MEM_AllocZeroed(sizeof(GRP_tdst_Group)));
  auto* table = static_cast<TAB_tdst_Table*>(MEM_AllocZeroed(sizeof(TAB_tdst_Table)));
  TAB_KeyTable_Create(table, 0, 0.1f);
  g->pst_AllObjects = table;
  return g;
}

// Works in two passes, because a bone's father may stand later in the table than the bone and has
// no copy yet during the first. The instance must come in empty, or its indices would not match
// the model's.
void GRP_DuplicateObjects(WOR_tdst_World* world, GRP_tdst_Group* model, GRP_tdst_Group* instance) {
  if (!model || !instance) return;
  instance->ul_Flags = model->ul_Flags;
  const u32 n = BoneSlots(model);
  for (u32 i = 0; i < n; ++i) {
    OBJ_tdst_GameObject* m = BoneAt(model, i);
    if (!m) {
      // A hole keeps its place, so that bone indices stay those of the model.
      TAB_KeyTable_Add(instance->pst_AllObjects, 0, 0);
      continue;
    }
    OBJ_tdst_GameObject* copy = OBJ_GameObject_Duplicate(world, m, world != nullptr, false, nullptr);
    copy->ul_IdentityFlags &= ~OBJ_C_IdentityFlag_Generated;
    GRP_AddObject(instance, copy);
  }
  for (u32 i = 0; i < n; ++i) {
    OBJ_tdst_GameObject* m = BoneAt(model, i);
    OBJ_tdst_Hierarchy* mh = m ? OBJ_pst_GetHierarchy(m) : nullptr;
    if (!mh || !mh->pst_InitialFather) continue;
    OBJ_tdst_GameObject* copy = BoneAt(instance, i);
    OBJ_tdst_Hierarchy* ch = copy ? OBJ_pst_GetHierarchy(copy) : nullptr;
    if (!ch) continue;
    const u32 word = mh->pst_InitialFather.word();
    P32<OBJ_tdst_GameObject> father;
    // These two words are markers rather than addresses, so they are copied unchanged.
    if (word == 1 || word == 2) {
      father = P32<OBJ_tdst_GameObject>::FromWord(word);
    } else {
      // The father is found by its index in the model and replaced by the copy at the same index:
      // if model bone 5 hangs from model bone 2, copy 5 hangs from copy 2. A father outside the
      // model matches nothing and leaves the copy fatherless, for ANI_AttachSkeleton to hang it
      // from the owner.
      for (u32 j = 0; j < n; ++j) {
        if (BoneAt(model, j) == mh->pst_InitialFather.get()) {
          father = BoneAt(instance, j);
          break;
        }
      }
    }
    ch->pst_InitialFather = father;
    ch->pst_Father = father;
  }
}

namespace {
// Groups within groups are followed down to depth 4, counting the outermost as 0, which also ends
// a group that contains itself. A member already in the world is skipped along with its own group.
void AddMembersToWorld(GRP_tdst_Group* group, WOR_tdst_World* world, u32 depth) {
  if (!group || !world || depth > 4) return;
  const u32 n = BoneSlots(group);
  for (u32 i = 0; i < n; ++i) {
    OBJ_tdst_GameObject* m = BoneAt(group, i);
    if (!m || InWorld(world, m)) continue;
    m->ul_IdentityFlags |= OBJ_C_IdentityFlag_Bone;
    WOR_PrepareObject(world, m, true, true);
    if (GRP_tdst_Group* sub = ObjectGroup(m)) AddMembersToWorld(sub, world, depth + 1);
  }
}
}  // namespace

void GRP_AddToWorld(GRP_tdst_Group* group, WOR_tdst_World* world) { AddMembersToWorld(group, world, 0); }

namespace {
// The groups whose members are being removed, innermost last, and the
// members removed since the outermost of them began. A member removed with
// its group may own an animation whose skeleton is that same group, or one
// being released further out, or one listing members already removed (a
// damaged object table can list the skeleton's owner among its bones): a
// nested release leaves a group to the release already walking it, which
// frees it once, after its walk, and skips the members already gone.
// Releases nest one level per group, so the list is short.
constexpr u32 kMaxNestedReleases = 16;
GRP_tdst_Group* g_releasing[kMaxNestedReleases];
u32 g_releasingCount = 0;
std::vector<OBJ_tdst_GameObject*> g_removedMembers;

bool BeingReleased(const GRP_tdst_Group* group) {
  for (u32 i = 0; i < g_releasingCount; ++i)
    if (g_releasing[i] == group) return true;
  return false;
}

bool RemovedMember(const OBJ_tdst_GameObject* o) {
  return std::find(g_removedMembers.begin(), g_removedMembers.end(), o) != g_removedMembers.end();
}

// Removes the group's bones (all but `keep`) and frees the group. Returns
// false, freeing nothing, where the releases nest too deep.
bool ReleaseMembers(GRP_tdst_Group* group, OBJ_tdst_GameObject* keep, u32 n, i32 bYield, const char* label) {
  // The list has a fixed size, so this test must come before the write below it.
  if (g_releasingCount == kMaxNestedReleases) return false;
  g_releasing[g_releasingCount++] = group;
  for (u32 i = 0; i < n; ++i) {
    OBJ_tdst_GameObject* m = BoneAt(group, i);
    if (!m || m == keep || RemovedMember(m)) continue;
    if (!IsBone(m)) break;
    // The slot is emptied before the object goes, so code that runs during the removal can't reach
    // it through this table.
    Forget(group, m);
    if (WOR_gpst_CurrentWorld) WOR_DetachObject(WOR_gpst_CurrentWorld, m);
    // Recorded before the removal, because that call can start a nested release that lists the
    // same member.
    g_removedMembers.push_back(m);
    OBJ_GameObject_Remove(m, bYield);
    if (label) Yield(bYield, label, 1);
  }
  // The list is emptied as soon as the outermost release is done. Freed addresses can be given to
  // new objects, and a stale entry would make a later release skip a living one.
  if (--g_releasingCount == 0) g_removedMembers.clear();
  GRP_FreeGroupTable(group);
  return true;
}
}  // namespace

// Frees the group when its last user goes: a count of 2 drops to 1 and keeps it, while 1 drops to
// 0 and frees bones and table. A group whose count is already 0 is freed as well. One that is
// being walked further out is left alone, its count included.
void GRP_Release(GRP_tdst_Group* group, i32 bYield) {
  if (!group || BeingReleased(group)) return;
  if (group->ul_NbObjectsUsingMe) group->ul_NbObjectsUsingMe--;
  if (group->ul_NbObjectsUsingMe) return;
  ReleaseMembers(group, nullptr, BoneSlots(group), bYield, nullptr);
}

void GRP_ObjDetachGroup(OBJ_tdst_GameObject* object, i32 bYield) {
  Yield(bYield, "GRP_ObjDetachGroup", 0);
  GRP_tdst_Group* group = object->pst_Behaviour ? static_cast<GRP_tdst_Group*>(object->pst_Behaviour->pst_Group.get())
                                                : nullptr;
  if (!group) return;
  // The link is cut before anything is freed, so a nested call on the same object finds no group
  // and returns.
  object->pst_Behaviour->pst_Group = nullptr;
  object->ul_IdentityFlags &= ~OBJ_C_IdentityFlag_Group;
  if (BeingReleased(group)) return;
  if (group->ul_NbObjectsUsingMe) group->ul_NbObjectsUsingMe--;
  if (group->ul_NbObjectsUsingMe) return;
  // The object may be a member of its own group, so it is passed as the one to keep. For an object
  // that isn't a bone the walk covers 0 slots: the table is freed, but the members stay in the
  // world.
  ReleaseMembers(group, object, IsBone(object) ? BoneSlots(group) : 0, bYield, "GRP_ObjDetachGroup");
}

// Lets go of the old group before taking the new one. A null group only detaches, though an object
// without behaviour parts still gets them.
GRP_tdst_Group* GRP_ObjSetGroup(OBJ_tdst_GameObject* object, GRP_tdst_Group* group) {
  if (object->pst_Behaviour)
    GRP_ObjDetachGroup(object, 0);
  else
    OBJ_EnsureBehaviourParts(object);
  if (group) {
    object->ul_IdentityFlags |= OBJ_C_IdentityFlag_Group;
    object->pst_Behaviour->pst_Group = group;
    group->ul_NbObjectsUsingMe++;
  }
  return group;
}

// ---------------------------------------------------------------------------
// Skeletons.

void ANI_AttachSkeleton(GRP_tdst_Group* instance, OBJ_tdst_GameObject* owner) {
  const u32 n = BoneSlots(instance);
  OBJ_tdst_ExtraMatrices* oextra = owner->pst_Body ? owner->pst_Body->pst_ExtraMatrices.get() : nullptr;
  const bool plain = oextra && !(owner->ul_IdentityFlags & OBJ_C_IdentityFlag_MatrixRefs);
  for (u32 i = 0; i < n; ++i) {
    OBJ_tdst_GameObject* bone = BoneAt(instance, i);
    if (!bone) continue;
    if (!OBJ_pst_GetHierarchy(bone))
      OBJ_ChangeIdentityFlags(bone, bone->ul_IdentityFlags | OBJ_C_IdentityFlag_Hierarchy, bone->ul_IdentityFlags);
    OBJ_tdst_Hierarchy* h = OBJ_pst_GetHierarchy(bone);
    // A bone without a father is a root of the skeleton and hangs from the owner; the others reach
    // the owner through it.
    if (h && !h->pst_Father) {
      h->pst_InitialFather = owner;
      h->pst_Father = owner;
    }
    if (!(bone->ul_IdentityFlags & OBJ_C_IdentityFlag_HasInitialPos)) {
      OBJ_ChangeIdentityFlags(bone, bone->ul_IdentityFlags | OBJ_C_IdentityFlag_HasInitialPos,
                              bone->ul_IdentityFlags);
      if (MATH_tdst_Matrix* initial = OBJ_pst_GetInitialMatrix(bone)) {
        MATH_SetIdentityMatrix(initial);
        initial->T = MATH_tdst_Vector{0, 0, 0};
        initial->lType &= ~MATH_Ci_Translation;
        if (h) h->st_LocalMatrix = *initial;
      }
    }
    bone->ul_IdentityFlags |= OBJ_C_IdentityFlag_Bone;
    WOR_RemoveObjectFromDisplay(bone, bone->pst_World.get());
    const u32 both = OBJ_C_IdentityFlag_ExtraMatrices | OBJ_C_IdentityFlag_MatrixRefs;
    if ((bone->ul_IdentityFlags & both) == both && bone->pst_Body && bone->pst_Body->pst_ExtraMatrices) {
      OBJ_tdst_ExtraMatrices* extra = bone->pst_Body->pst_ExtraMatrices;
      auto* refs = static_cast<OBJ_tdst_MatrixRef*>(extra->p_Array.get());
      for (u32 k = 0; refs && k < extra->ul_Count; ++k) {
        refs[k].pst_Object = owner;
        const i32 at = refs[k].l_Index;
        // The address of the owner's matrix is stored, not its value. An index outside the array
        // gives null, and so does -1, which ANI_ResolveMatrixRefs would take as the object's
        // absolute matrix.
        refs[k].pst_Matrix = (plain && oextra->p_Array && at >= 0 && static_cast<u32>(at) < oextra->ul_Count)
                                 ? static_cast<MATH_tdst_Matrix*>(oextra->p_Array.get()) + at
                                 : nullptr;
      }
    }
  }
}

void ANI_BorrowSkeleton(OBJ_tdst_GameObject* object, OBJ_tdst_GameObject* lender) {
  ANI_tdst_Anim* a = OBJ_pst_GetAnim(object);
  ANI_tdst_Anim* l = OBJ_pst_GetAnim(lender);
  if (!a || !l || !a->pst_Skeleton || !l->pst_Skeleton) return;
  // Saved on the first borrow only. Borrowing again from another lender must not overwrite the
  // object's own skeleton with a borrowed one.
  if (!a->pst_SavedSkeleton) a->pst_SavedSkeleton = a->pst_Skeleton;
  a->pst_Skeleton = l->pst_Skeleton;
  ANI_AttachSkeleton(l->pst_Skeleton, object);
  const u32 n = BoneSlots(l->pst_Skeleton);
  for (u32 i = 0; i < n; ++i) {
    OBJ_tdst_Hierarchy* h = OBJ_pst_GetHierarchy(BoneAt(l->pst_Skeleton, i));
    // ANI_AttachSkeleton leaves bones that have a father as they are, so those hanging from the
    // lender are moved here. Deeper bones follow through their chain. No user is counted for the
    // loan, so the lender's skeleton has to outlive it.
    if (h && h->pst_Father.get() == lender) {
      h->pst_Father = object;
      h->pst_InitialFather = object;
    }
  }
}

void ANI_ReturnSkeleton(OBJ_tdst_GameObject* object, OBJ_tdst_GameObject* lender) {
  ANI_tdst_Anim* a = OBJ_pst_GetAnim(object);
  ANI_tdst_Anim* l = OBJ_pst_GetAnim(lender);
  if (!a || !a->pst_SavedSkeleton) return;
  // The object gets its own skeleton back even if the lender has no skeleton left; only the
  // refathering of the bones needs the lender.
  a->pst_Skeleton = a->pst_SavedSkeleton;
  a->pst_SavedSkeleton = nullptr;
  if (!l || !l->pst_Skeleton) return;
  const u32 n = BoneSlots(l->pst_Skeleton);
  for (u32 i = 0; i < n; ++i) {
    OBJ_tdst_Hierarchy* h = OBJ_pst_GetHierarchy(BoneAt(l->pst_Skeleton, i));
    if (h && h->pst_Father.get() == object) {
      h->pst_Father = lender;
      h->pst_InitialFather = lender;
    }
  }
}

// Climbs the fathers to the first object that isn't a bone. An object that is no bone is returned
// itself, and a bone chain without an owner gives its topmost bone. The step limit ends a chain
// that loops.
OBJ_tdst_GameObject* ANI_GetSkeletonOwner(OBJ_tdst_GameObject* object) {
  OBJ_tdst_GameObject* o = object;
  for (u32 steps = 0; IsBone(o) && steps < kMaxChain; ++steps) {
    OBJ_tdst_GameObject* f = Father(o);
    if (!f) return o;
    o = f;
  }
  return o;
}

// Gives an object without a visual the model's skeleton and shape, and poses it by one of the
// model's actions. An action of -1 stops after the skeleton and shape. Whatever skeleton and shape
// the object had are released first.
void ANI_AttachFromModel(OBJ_tdst_GameObject* object, OBJ_tdst_GameObject* model, i32 action) {
  if (OBJ_pst_GetVisual(object)) return;
  ANI_tdst_Anim* m = OBJ_pst_GetAnim(model);
  if (!m || !m->pst_Skeleton || !(m->uc_Flags & ANI_C_Flag_Initialised) || !WOR_gpst_CurrentWorld) return;
  GRP_tdst_Group* skeletonModel = m->st_SkeletonModel.pst_Group.get();
  if (!skeletonModel) return;
  ANI_tdst_Anim* a = OBJ_pst_GetAnim(object);
  if (a) {
    if (a->pst_SavedSkeleton) {
      GRP_Release(a->pst_SavedSkeleton.get(), 0);
    } else if (a->pst_Skeleton) {
      GRP_Release(a->pst_Skeleton.get(), 0);
    }
    a->pst_SavedSkeleton = nullptr;
    a->pst_Skeleton = nullptr;
    if ((a->uc_Flags & ANI_C_Flag_Initialised) && a->st_SkeletonModel.pst_Group)
      GRP_Release(a->st_SkeletonModel.pst_Group.get(), 0);
    a->st_SkeletonModel.ul_Key = 0;
    ANI_ReleaseShape(&a->pst_ShapeModel);
  } else {
    OBJ_ChangeIdentityFlags(object, object->ul_IdentityFlags | OBJ_C_IdentityFlag_Anims, object->ul_IdentityFlags);
    a = OBJ_pst_GetAnim(object);
    if (!a) return;
  }
  // Until now this slot could hold a file key. It is cleared before the flag below declares it a
  // layer, as ANI_pst_GetLayer is called on it further down.
  if (!(a->uc_Flags & ANI_C_Flag_Initialised)) a->apst_Layers[0].ul_Key = 0;
  a->uc_Flags |= ANI_C_Flag_Initialised | ANI_C_Flag_Synchronised;
  GRP_tdst_Group* instance = Instance(skeletonModel, object, WOR_gpst_CurrentWorld);
  a->st_SkeletonModel.pst_Group = skeletonModel;
  a->pst_Skeleton = instance;
  SizeBoneMatrices(object, instance);
  ANI_AttachSkeleton(instance, object);
  if (m->pst_ShapeModel) {
    a->pst_ShapeModel = m->pst_ShapeModel;
    a->pst_ShapeModel->uw_RefCount++;
    a->st_Shape.pst_Shape = m->st_Shape.pst_Shape;
    ANI_ApplyShape(object);
  }
  if (action == -1 || !m->pst_ActionKit) return;
  ACT_tdst_ActionKit* kit = m->pst_ActionKit;
  if (action < 0 || static_cast<u32>(action) >= kit->uw_NbActions) return;
  // The initial actions are preferred where the kit has them; otherwise the current ones are used.
  ACT_tdst_Action* act = kit->dpst_InitActions ? kit->dpst_InitActions.get()[action].get()
                                               : kit->apst_Actions[action].get();
  if (!act || !act->uc_NbItems || !act->ast_Items[0].apst_Anims[0]) return;
  ANI_tdst_Layer* l0 = ANI_pst_GetLayer(a, 0);
  if (!l0) {
    l0 = ANI_CreateLayer(object);
    a->apst_Layers[0].pst_Layer = l0;
  }
  ANI_BlendSetAnims(&l0->st_Blend, object, act->ast_Items[0].apst_Anims, 1, 0, 0);
  // An animation part without an action kit releases its layers' tracks when
  // it goes; the pose's tracks are the model's, so the copy holds a reference
  // of its own.
  ANI_tdst_BlendEntry* posed = l0->st_Blend.dst_Entries.get();
  if (!a->pst_ActionKit && posed && posed->pst_ListTracks) posed->pst_ListTracks->ul_RefCount++;
  a->uc_LayerFlags = ANI_C_Layer0;
  OBJ_SetAnimRootMatrix(object, OBJ_pst_GetAbsoluteMatrix(object));
  ANI_SetBlendFrequency(&l0->st_Blend, 60.0f);
  ANI_tdst_PlayContext ctx{object, a, l0, 0.0f, 0};
  const float saved = ENG_gf_FrameTime;
  // The blend is played once with a frame time of 0, which sets the pose without moving time on.
  // The global is put back right after, and the frequency of 0 then holds the pose.
  ENG_gf_FrameTime = 0.0f;
  ANI_BlendPlay(&l0->st_Blend, &ctx);
  ENG_gf_FrameTime = saved;
  ANI_SetBlendFrequency(&l0->st_Blend, 0.0f);
}

void ANI_NotifySkeletonModifiers(OBJ_tdst_GameObject* object, GRP_tdst_Group* group) {
  MDF_SetSkeletonGroup(object, group);
  const u32 n = BoneSlots(group);
  for (u32 i = 0; i < n; ++i) {
    if (OBJ_tdst_GameObject* bone = BoneAt(group, i)) MDF_SetSkeletonGroup(bone, group);
  }
}

// ---------------------------------------------------------------------------
// Skeleton refresh pass.

void ANI_RefreshWorldSkeletons(WOR_tdst_World* world) {
  TAB_tdst_Table* table = &world->st_AnimObjects;
  if (!table->pul_Base) return;
  // A table entry is two words with the object in the first, hence the step of 2. The flag is
  // cleared on all objects before any is updated, because updating one can refresh others that
  // come later in the table.
  for (u32* e = TAB_pul_Base(table); e < TAB_pul_Next(table); e += 2) {
    if (TAB_IsEmptyEntry(e[0])) continue;
    if (ANI_tdst_Anim* a = OBJ_pst_GetAnim(plat::WordToPtr<OBJ_tdst_GameObject>(e[0])))
      a->uc_Flags &= static_cast<u8>(~ANI_C_Flag_Refreshed);
  }
  for (u32* e = TAB_pul_Base(table); e < TAB_pul_Next(table); e += 2) {
    if (TAB_IsEmptyEntry(e[0])) continue;
    OBJ_tdst_GameObject* o = plat::WordToPtr<OBJ_tdst_GameObject>(e[0]);
    // Such objects are passed over here, yet RefreshChain may still update them when another
    // object hangs from their bones.
    if (o->ul_StatusFlags & OBJ_C_StatusFlag_NotDrawnYet) continue;
    ANI_tdst_Anim* a = OBJ_pst_GetAnim(o);
    if (!a || (a->uc_Flags & ANI_C_Flag_Refreshed)) continue;
    if (IsBone(Father(o))) ANI_RefreshSkeletonChain(o);
    ANI_UpdateSkeleton(o);
  }
}

namespace {
// Updates from the outside in. If A hangs from a bone of B, and B from a bone of C, the order is:
// C's skeleton, B's global matrix, B's skeleton, A's global matrix. The caller then updates A's
// own skeleton. The other order would place A by last frame's bones.
void RefreshChain(OBJ_tdst_GameObject* object, u32 depth) {
  OBJ_tdst_GameObject* owner = Father(object);
  for (u32 steps = 0; IsBone(owner) && steps < kMaxChain; ++steps) {
    OBJ_tdst_GameObject* f = Father(owner);
    if (!f) break;
    owner = f;
  }
  ANI_tdst_Anim* a = OBJ_pst_GetAnim(owner);
  // An owner that is already refreshed is not updated twice, and the depth limit ends owners that
  // hang from each other in a circle. The object's own matrix is recomputed below in either case.
  if (a && !(a->uc_Flags & ANI_C_Flag_Refreshed) && depth < 16) {
    if (IsBone(Father(owner))) RefreshChain(owner, depth + 1);
    ANI_UpdateSkeleton(owner);
  }
  OBJ_ComputeGlobalFromLocal(object);
}
}  // namespace

void ANI_RefreshSkeletonChain(OBJ_tdst_GameObject* object) { RefreshChain(object, 0); }
