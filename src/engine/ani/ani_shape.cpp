// Shapes: which animation channel each bone answers to and which candidate
// visual of its own group it shows; the bone visuals of an object file.
#include <cstring>

#include "base/bigfile/bigfile.h"
#include "base/loader/loader.h"
#include "base/log/log.h"
#include "base/memory/allocator.h"
#include "base/tab/table.h"
#include "engine/ani/ani.h"
#include "engine/ani/shape.h"
#include "engine/obj/gao_load.h"
#include "engine/obj/obj.h"
#include "engine/world/world.h"
#include "gfx/gro/gro.h"
#include "modifiers/mdf/mdf.h"

namespace {

// Gives each bone of an animated object its animation channel and the visual it shows. A shape is
// parsed from a resource into two tables indexed by bone, set on an object, then applied bone by
// bone through ANI_SetBoneVisual, which copies the chosen member of the bone's own group onto the
// bone. That method also writes the choice into the current shape, which the channel lookups read
// as well. ANI_ApplyBoneVisuals works apart from shapes: it hands a list of visual records over to
// the bones that show the same thing.
constexpr u32 kHidden = OBJ_C_StatusFlag_NotDisplayed | OBJ_C_StatusFlag_InitNotDisplayed;

ANI_tdst_Anim* Anim(OBJ_tdst_GameObject* o) { return OBJ_pst_GetAnim(o); }

ANI_tdst_Shape* CurrentShape(ANI_tdst_Anim* a) { return a->st_Shape.pst_Shape.get(); }

GRP_tdst_Group* BoneGroup(OBJ_tdst_GameObject* bone) {
  if (!(bone->ul_IdentityFlags & OBJ_C_IdentityFlag_Group) || !bone->pst_Behaviour) return nullptr;
  return static_cast<GRP_tdst_Group*>(bone->pst_Behaviour->pst_Group.get());
}

// The used elements of a group's table, holes counted.
u32 UsedCount(GRP_tdst_Group* g) {
  // A null group or a table without storage counts as 0, so callers can loop over a missing
  // skeleton without a test of their own.
  if (!g || !g->pst_AllObjects || !g->pst_AllObjects->pul_Base) return 0;
  return static_cast<u32>(TAB_pst_KeyNext(g->pst_AllObjects) - TAB_pst_KeyBase(g->pst_AllObjects));
}

// The live object of element i, or null for a hole.
OBJ_tdst_GameObject* Member(GRP_tdst_Group* g, u32 i) {
  TAB_tdst_KeyElem* e = GRP_GetObjectByIndex(g, i);
  if (!e || TAB_IsEmptyEntry(e->ul_Key)) return nullptr;
  return plat::WordToPtr<OBJ_tdst_GameObject>(e->ul_Key);
}

void Show(OBJ_tdst_GameObject* bone) {
  bone->ul_StatusFlags &= ~OBJ_C_StatusFlag_NotDisplayed;
  WOR_AddObjectToDisplay(bone, bone->pst_World.get());
  bone->ul_StatusFlags &= ~OBJ_C_StatusFlag_InitNotDisplayed;
}

bool IsSkinVisual(OBJ_tdst_Visual* v) {
  if (!v || !v->pst_GraphicObject) return false;
  const i32 type = GRO_GetTypeOf(v->pst_GraphicObject.get());
  return (type == GRO_Cl_Geometry || type == GRO_Cl_LODSwitch) && !(v->ul_DrawMask & 0x40);
}

// Frees a visual record whose graphic object and material went to another
// record or were never counted.
void FreeVisualRecord(OBJ_tdst_Visual* v) {
  if (!v) return;
  OBJ_VisualFreeExtras(v);
  MEM_Free(v);
}

void StoreVisual(ANI_tdst_Anim* a, u32 index, i8 visual, bool both) {
  // An index past the tables is dropped. With both set the shape model changes too, so the choice
  // outlasts a later return to the model.
  if (index >= ANI_kShapeEntries) return;
  if (both && a->pst_ShapeModel) a->pst_ShapeModel->auc_Visual[index] = visual;
  if (ANI_tdst_Shape* s = CurrentShape(a)) s->auc_Visual[index] = visual;
}

}  // namespace

ANI_tdst_Shape* ANI_CreateShape() {
  auto* s = static_cast<ANI_tdst_Shape*>(MEM_AllocZeroed(sizeof(ANI_tdst_Shape)));
  // Fills every byte with 0xFF, so bones start on channel 255 and visual -1 until an entry names
  // them. uw_NbEntries starts at 65535 and is left for the caller to set; the reference count has
  // to be put back to 0.
  std::memset(s, 0xFF, sizeof *s);
  s->uw_RefCount = 0;
  return s;
}

// Layout: a count byte, then three bytes per entry giving bone, channel and visual. The count is
// cut to the table size before the length test, and a buffer too short for it gives null before
// anything is allocated. Two entries need 7 bytes: with 6, 2 * 3 exceeds 5 and the parse fails.
ANI_tdst_Shape* ANI_ParseShape(const u8* data, u32 size) {
  if (!data || size < 1) return nullptr;
  u32 n = data[0];
  if (n > ANI_kShapeEntries) n = ANI_kShapeEntries;
  if (static_cast<u64>(n) * 3 > size - 1) return nullptr;
  ANI_tdst_Shape* s = ANI_CreateShape();
  s->uw_NbEntries = static_cast<u16>(n);
  for (u32 i = 0; i < n; ++i) {
    const u8* e = data + 1 + i * 3;
    // A bone index past the tables has no slot: the entry is dropped.
    if (e[0] >= ANI_kShapeEntries) continue;
    s->auc_Channel[e[0]] = e[1];
    s->auc_Visual[e[0]] = static_cast<i8>(e[2]);
  }
  return s;
}

void* ANI_LoadShape(u32 position) {
  u32 length = 0;
  const u8* data = BIG_ReadFile(position, &length, 1);
  ANI_tdst_Shape* s = ANI_ParseShape(data, data ? length : 0);
  if (!s) LOG_Printf("[Error] ANI_LoadShape() - truncated shape file (%08x)\n", position);
  return s;
}

void ANI_ReleaseShape(P32<ANI_tdst_Shape>* slot) {
  ANI_tdst_Shape* s = slot ? slot->get() : nullptr;
  if (!s) return;
  // A shape nobody counted is freed at its first release, just like one with a count of 1. With a
  // count of 2 it drops to 1 and only the slot is cleared.
  if (s->uw_RefCount) s->uw_RefCount--;
  if (!s->uw_RefCount) {
    LOA_DeleteAddress(s);
    MEM_Free(s);
  }
  *slot = nullptr;
}

void ANI_SetShape(OBJ_tdst_GameObject* object, ANI_tdst_Shape* shape) {
  ANI_tdst_Anim* a = Anim(object);
  if (!a) return;
  // Null means back to the model. Setting the shape that is already current stops below without
  // applying it again, so edits made in its tables need a direct call to ANI_ApplyShape.
  if (!shape) shape = a->pst_ShapeModel;
  if (!shape) return;
  if (shape == CurrentShape(a)) return;
  a->st_Shape.pst_Shape = shape;
  ANI_ApplyShape(object);
}

void ANI_ApplyShape(OBJ_tdst_GameObject* object) {
  ANI_tdst_Anim* a = Anim(object);
  if (!a || !a->pst_Skeleton || !CurrentShape(a)) return;
  GRP_tdst_Group* skeleton = a->pst_Skeleton;
  // The skin bit is built afresh: cleared here, then set once a bone has a skin visual. The test
  // in the loop has to follow ANI_SetBoneVisual, which can replace that visual.
  a->uc_SkinFlags &= ~1u;
  const u32 n = UsedCount(skeleton);
  for (u32 i = 0; i < n && i < ANI_kShapeEntries; ++i) {
    OBJ_tdst_GameObject* bone = Member(skeleton, i);
    if (!bone) continue;
    ANI_SetBoneVisual(object, static_cast<u8>(i), CurrentShape(a)->auc_Visual[i], 0);
    if (IsSkinVisual(OBJ_pst_GetVisual(bone))) a->uc_SkinFlags |= 1;
  }
}

void ANI_UpdateSkinFlag(OBJ_tdst_GameObject* object) {
  ANI_tdst_Anim* a = Anim(object);
  if (!a) return;
  a->uc_SkinFlags &= ~1u;
  GRP_tdst_Group* skeleton = a->pst_Skeleton;
  const u32 n = UsedCount(skeleton);
  for (u32 i = 0; i < n; ++i) {
    OBJ_tdst_GameObject* bone = Member(skeleton, i);
    if (bone && IsSkinVisual(OBJ_pst_GetVisual(bone))) {
      a->uc_SkinFlags |= 1;
      return;
    }
  }
}

// Takes position as a channel or, with bByChannel 0, as a bone index. The choice is stored before
// the bone is tested, so it is remembered even for a hole in the skeleton. Leave returns before
// that and keeps the stored choice.
void ANI_SetBoneVisual(OBJ_tdst_GameObject* object, u8 position, i8 visual, i32 bByChannel) {
  if (visual == ANI_C_Visual_Leave) return;
  ANI_tdst_Anim* a = Anim(object);
  if (!a || !a->pst_Skeleton) return;
  OBJ_tdst_GameObject* bone;
  u32 index;
  if (bByChannel) {
    bone = ANI_GetBoneByChannel(object, position);
    index = ANI_GetBoneIndexByChannel(object, position);
    StoreVisual(a, index, visual, true);
  } else {
    index = position;
    if (index >= UsedCount(a->pst_Skeleton)) return;
    bone = Member(a->pst_Skeleton, index);
    StoreVisual(a, index, visual, false);
  }
  if (!bone) return;

  // Turns the request into a concrete index: the group member with the same graphic object as the
  // bone replaces the stored special value. With no match that value stays in the table.
  if (visual == ANI_C_Visual_ShowCurrent) {
    Show(bone);
    GRP_tdst_Group* g = BoneGroup(bone);
    OBJ_tdst_Visual* current = OBJ_pst_GetVisual(bone);
    if (!g || !current) return;
    const u32 n = UsedCount(g);
    for (u32 i = 0; i < n; ++i) {
      OBJ_tdst_GameObject* m = Member(g, i);
      GRO_tdst_Object* go = m ? OBJ_GetGraphicObject(m) : nullptr;
      if (go && go == current->pst_GraphicObject.get()) {
        StoreVisual(a, index, static_cast<i8>(i), bByChannel != 0);
        return;
      }
    }
    return;
  }
  if (visual == ANI_C_Visual_Hide) {
    bone->ul_StatusFlags |= kHidden;
    return;
  }

  GRP_tdst_Group* g = BoneGroup(bone);
  if (!g) return;
  OBJ_tdst_Visual* own = OBJ_pst_GetVisual(bone);
  // The references and the words after them survive the change of visual.
  P32<OBJ_tdst_GameObject> keptRef1, keptRef2;
  u8 keptTail[sizeof(OBJ_tdst_Visual) - offsetof(OBJ_tdst_Visual, p_TypeExtra)] = {};
  // Has to be saved before the release and the copy below, which both work on this same record.
  if (own) {
    keptRef1 = own->pst_RefObject1;
    keptRef2 = own->pst_RefObject2;
    std::memcpy(keptTail, &own->p_TypeExtra, sizeof keptTail);
    OBJ_VisualReleaseGraphics(own);
  }
  // The signed table value is read as unsigned so that members above 127 can be named: -100 stands
  // for member 156.
  const u32 candidateIndex = static_cast<u8>(visual);
  if (candidateIndex >= UsedCount(g)) return;
  OBJ_tdst_GameObject* candidate = Member(g, candidateIndex);
  if (!candidate) return;

  if (!(bone->ul_IdentityFlags & OBJ_C_IdentityFlag_Visu)) {
    OBJ_ChangeIdentityFlags(bone, bone->ul_IdentityFlags | OBJ_C_IdentityFlag_Visu, bone->ul_IdentityFlags);
  }
  // Matrix references: the candidate's, pointed at the owner's bone matrices.
  OBJ_tdst_ExtraMatrices* cextra =
      (candidate->ul_IdentityFlags & OBJ_C_IdentityFlag_MatrixRefs) && candidate->pst_Body
          ? candidate->pst_Body->pst_ExtraMatrices.get()
          : nullptr;
  const u32 refs = cextra ? cextra->ul_Count : 0;
  if (refs) {
    OBJ_SetExtraMatrixCount(bone, refs, true);
    OBJ_tdst_ExtraMatrices* extra = bone->pst_Body ? bone->pst_Body->pst_ExtraMatrices.get() : nullptr;
    if (extra && extra->p_Array) {
      auto* dst = static_cast<OBJ_tdst_MatrixRef*>(extra->p_Array.get());
      const auto* src = static_cast<const OBJ_tdst_MatrixRef*>(cextra->p_Array.get());
      OBJ_tdst_ExtraMatrices* oextra = object->pst_Body ? object->pst_Body->pst_ExtraMatrices.get() : nullptr;
      // The owner's array may be indexed as matrices only when it doesn't hold references itself.
      // With 4 matrices an l_Index of 3 gives the last one, while 4 or -1 gives null.
      const bool plain = oextra && oextra->p_Array && !(object->ul_IdentityFlags & OBJ_C_IdentityFlag_MatrixRefs);
      for (u32 k = 0; k < refs; ++k) {
        dst[k] = src[k];
        dst[k].pst_Object = object;
        const i32 at = dst[k].l_Index;
        dst[k].pst_Matrix = (plain && at >= 0 && static_cast<u32>(at) < oextra->ul_Count)
                                ? static_cast<MATH_tdst_Matrix*>(oextra->p_Array.get()) + at
                                : nullptr;
      }
    }
  } else if (bone->ul_IdentityFlags & OBJ_C_IdentityFlag_ExtraMatrices) {
    OBJ_ChangeIdentityFlags(bone,
                            bone->ul_IdentityFlags & ~(OBJ_C_IdentityFlag_ExtraMatrices | OBJ_C_IdentityFlag_MatrixRefs),
                            bone->ul_IdentityFlags);
  }
  OBJ_tdst_Visual* mine = OBJ_pst_GetVisual(bone);
  OBJ_tdst_Visual* theirs = OBJ_pst_GetVisual(candidate);
  if (mine && theirs) {
    // The bone's visual holds its own references and its own colour block.
    OBJ_VisualCopy(theirs, mine);
    if (!mine->pst_RefObject1) mine->pst_RefObject1 = keptRef1;
    if (!mine->pst_RefObject2) mine->pst_RefObject2 = keptRef2;
    u8 empty[sizeof keptTail] = {};
    // The saved tail returns only as a whole, and only if the copied one is all zero; a single
    // non-zero byte keeps the candidate's.
    if (std::memcmp(&mine->p_TypeExtra, empty, sizeof keptTail) == 0)
      std::memcpy(&mine->p_TypeExtra, keptTail, sizeof keptTail);
  }
  if (candidate->pst_Behaviour) MDF_DuplicateModifiers(bone, candidate->pst_Behaviour->pst_Modifiers.get());
  Show(bone);
  OBJ_ComputeBV(bone, 0, OBJ_C_BV_KeepType);
}

// Channels needn't be unique: the lowest live bone on the channel wins, and holes are passed over.
OBJ_tdst_GameObject* ANI_GetBoneByChannel(OBJ_tdst_GameObject* object, u8 channel) {
  ANI_tdst_Anim* a = Anim(object);
  if (!a || !a->pst_Skeleton || !CurrentShape(a)) return nullptr;
  const u32 n = UsedCount(a->pst_Skeleton);
  for (u32 i = 0; i < n && i < ANI_kShapeEntries; ++i) {
    OBJ_tdst_GameObject* bone = Member(a->pst_Skeleton, i);
    if (bone && CurrentShape(a)->auc_Channel[i] == channel) return bone;
  }
  return nullptr;
}

// 255 means no entry has the channel, while 0 is returned both for bone 0 and when the skeleton or
// the shape is missing.
u8 ANI_GetBoneIndexByChannel(OBJ_tdst_GameObject* object, u8 channel) {
  ANI_tdst_Anim* a = Anim(object);
  if (!a || !a->pst_Skeleton || !CurrentShape(a)) return 0;
  const u32 n = UsedCount(a->pst_Skeleton);
  for (u32 i = 0; i < n && i < ANI_kShapeEntries; ++i) {
    if (CurrentShape(a)->auc_Channel[i] == channel) return static_cast<u8>(i);
  }
  return 255;
}

// Each record ends with one owner: it becomes the bone's visual when graphic object and material
// both match, otherwise it is freed. The list is then released, so a second call finds none and
// only refreshes the skin bit.
void ANI_ApplyBoneVisuals(ANI_tdst_Anim* a, OBJ_tdst_GameObject* owner) {
  if (!a) return;
  P32<OBJ_tdst_Visual>* records = a->apst_BoneVisuals.get();
  if (!records) {
    ANI_UpdateSkinFlag(owner);
    return;
  }
  GRP_tdst_Group* skeleton = a->pst_Skeleton;
  const u32 bones = UsedCount(skeleton);
  for (u32 i = 0; i < a->ul_NbBoneVisuals; ++i) {
    OBJ_tdst_Visual* record = records[i].get();
    if (!record) continue;
    OBJ_tdst_GameObject* bone = i < bones ? Member(skeleton, i) : nullptr;
    OBJ_tdst_Visual* own = bone ? OBJ_pst_GetVisual(bone) : nullptr;
    if (own && own->pst_GraphicObject.get() == record->pst_GraphicObject.get() &&
        own->pst_Material.get() == record->pst_Material.get()) {
      if (GRO_GetTypeOf(record->pst_GraphicObject.get()) == GRO_Cl_ParticleGenerator)
        record->p_TypeExtra = own->p_TypeExtra;
      // The same graphic object and material: the record takes over the
      // references the bone's visual held (or did not hold yet).
      record->uc_VisualFlags = static_cast<u8>((record->uc_VisualFlags & ~OBJ_C_VisualFlag_Uncounted) |
                                               (own->uc_VisualFlags & OBJ_C_VisualFlag_Uncounted));
      FreeVisualRecord(own);
      bone->pst_Body->pst_VisualOrAnim = record;
      if (record->pst_RefObject1) a->pst_RefObject1 = record->pst_RefObject1;
      if (record->pst_RefObject2) a->pst_RefObject2 = record->pst_RefObject2;
      if (!(record->ul_DrawMask & 0x40)) a->uc_SkinFlags |= 1;
      if (GRO_GetTypeOf(record->pst_GraphicObject.get()) == GRO_Cl_Geometry) {
        u32 vertices = 0;
        GEO_GetVertices(record->pst_GraphicObject.get(), &vertices);
        u32* colours = record->pul_VertexColors.get();
        // Element 0 holds the number of colours. A block of 3 for a geometry of 5 vertices becomes
        // 24 zeroed bytes: the count 5, the 3 old colours, then two zeros. A longer block is cut
        // to the vertex count.
        if (colours && colours[0] != vertices) {
          auto* fresh = static_cast<u32*>(MEM_AllocZeroed((vertices + 1) * 4));
          fresh[0] = vertices;
          std::memcpy(fresh + 1, colours + 1, 4 * (colours[0] < vertices ? colours[0] : vertices));
          MEM_Free(colours);
          record->pul_VertexColors = fresh;
        }
      }
    } else {
      FreeVisualRecord(record);
    }
    records[i] = nullptr;
  }
  MEM_Free(records);
  a->apst_BoneVisuals = nullptr;
  a->ul_NbBoneVisuals = 0;
}
