// Lifetimes of the collision parts of an object's behaviour part: detection
// list, cob set creation, activation after a load, duplication.
#include <cstring>

#include "base/loader/loa_read.h"
#include "base/memory/allocator.h"
#include "collision/col/box_tree.h"
#include "collision/col/col_res.h"
#include "engine/obj/obj.h"
#include "engine/world/world.h"

namespace {


// The memory comes zeroed and no constructor runs, so T must be valid with all bits zero. A count
// of 0 gives null, not an empty block.
template <class T>
T* NewArray(u32 n) {
  if (!n) return nullptr;
  return static_cast<T*>(MEM_AllocZeroed(static_cast<u32>(n * sizeof(T))));
}

// Creates whatever is missing on the way down, unlike Collision, which only looks and answers
// null.
COL_tdst_CollisionParts* EnsureCollision(OBJ_tdst_GameObject* object) {
  OBJ_tdst_BehaviourParts* beh = OBJ_EnsureBehaviourParts(object);
  if (!beh->pst_Collision) beh->pst_Collision = NewArray<COL_tdst_CollisionParts>(1);
  return beh->pst_Collision;
}

COL_tdst_CollisionParts* Collision(OBJ_tdst_GameObject* object) {
  if (!object || !object->pst_Behaviour) return nullptr;
  return object->pst_Behaviour->pst_Collision;
}

// Box geometry takes 24 bytes, sphere geometry 16. Other kinds give null, so a caller that wants
// to go on sharing such geometry must test the kind before it stores the result.
void* CopyGeometry(const void* geometry, u8 kind) {
  u32 size = kind == COL_C_ZoneBox ? 24 : kind == COL_C_ZoneSphere ? 16 : 0;
  if (!geometry || !size) return nullptr;
  void* copy = MEM_AllocZeroed(size);
  std::memcpy(copy, geometry, size);
  return copy;
}

// Counts this object as a user of each cob in its set. An absent or empty set is replaced by a new
// one with a mesh cob, which does not go through the loop below.
void ActivateCobs(OBJ_tdst_GameObject* object, COL_tdst_CollisionParts* parts) {
  COL_tdst_CobSet* set = parts->pst_Cobs;
  if (!set || !set->uc_NbCobs) {
    COL_CreateCobSet(object);
    COL_CreateCob(object, COL_C_CobMesh, nullptr, nullptr);
    return;
  }
  for (u32 i = 0; i < set->uc_NbCobs; ++i) {
    COL_tdst_Cob* cob = set->dpst_Cobs ? set->dpst_Cobs[i].get() : nullptr;
    if (!cob) {
      // One missing cob makes the whole set unusable.
      object->ul_IdentityFlags &= ~OBJ_C_IdentityFlag_Cobs;
      COL_FreeCobSet(parts);
      return;
    }
    // The surfaces are counted once per cob, not once per object: only the step of uw_Refs from 0
    // to 1 adds a reference. Two objects on one cob leave the cob at 2 and add 1 to its surfaces.
    // The test must therefore come before the increment.
    if (cob->pst_Surfaces && !cob->uw_Refs) ++cob->pst_Surfaces->ul_Refs;
    ++cob->uw_Refs;
    if (cob->uc_Type == COL_C_CobMesh) {
      if (!LOA_IsSpeedMode()) COL_CobComputeAdjacency(cob);
      COL_BuildBoxTree(object, true, false);
    }
  }
}

// Turns the slots from zone indices into zone addresses and takes a reference on the shared model.
// A loaded set must pass here once: an address left by an earlier run would be read as an index,
// fail the range check and drop the zones.
void ActivateZones(OBJ_tdst_GameObject* object, COL_tdst_CollisionParts* parts) {
  constexpr u32 kZones = OBJ_C_IdentityFlag_ZDM | OBJ_C_IdentityFlag_ZDE;
  COL_tdst_ZoneSet* set = parts ? parts->pst_Zones.get() : nullptr;
  COL_tdst_ZoneModel* list = set ? set->pst_Model.get() : nullptr;
  if (!list) {
    object->ul_IdentityFlags &= ~kZones;
    return;
  }
  if (set->pst_RefMatrix) *set->pst_RefMatrix = *OBJ_pst_GetAbsoluteMatrix(object);
  // When the counts disagree, the private zones go and slot i gets index i, the model's zone at
  // the same position. The own mask must be cleared too: a bit left set would select the emptied
  // private array, whose limit is 0.
  if (list->uc_NbZones != set->uc_NbZones) {
    set->uc_NbZones = list->uc_NbZones;
    set->uc_NbModelSlots = list->uc_NbZones;
    for (u32 i = 0; i < set->uc_NbOwn; ++i) MEM_Free(set->dst_Own[i].p_Geometry.get());
    MEM_Free(set->dst_Own.get());
    set->dst_Own = nullptr;
    set->uc_NbOwn = 0;
    MEM_Free(set->p_Slots.get());
    set->p_Slots = NewArray<u32>(set->uc_NbZones);
    for (u32 i = 0; i < set->uc_NbZones; ++i) set->p_Slots[i] = i;
    set->uw_OwnMask = 0;
  }
  for (u32 i = 0; i < set->uc_NbZones; ++i) {
    u32 index = set->p_Slots[i];
    // The own mask has 16 bits, so only slots 0 to 15 can be private. With mask 0x4, slot 2
    // holding 0 selects dst_Own[0], while slot 3 holding 0 selects the model's zone 0.
    bool isPrivate = i < 16 && (set->uw_OwnMask & (1u << i));
    u32 limit = isPrivate ? set->uc_NbOwn : list->uc_NbZones;
    // Indices past 16, or past the array they select, drop the zones.
    if (index > 16 || index >= limit) {
      object->ul_IdentityFlags &= ~kZones;
      return;
    }
    COL_tdst_Zone* zone = isPrivate ? &set->dst_Own[index] : &list->dst_Zones[index];
    set->p_Slots[i] = plat::PtrToWord(zone);
  }
  ++list->uw_Refs;
}

}  // namespace

// Replaces the list the object had. The new one counts as empty because its memory is zeroed.
void COL_CreateDetectionList(OBJ_tdst_GameObject* object) {
  if (!object) return;
  COL_tdst_CollisionParts* parts = EnsureCollision(object);
  COL_FreeDetectionList(parts);
  auto* list = NewArray<COL_tdst_OverlapList>(1);
  list->dpst_Objects = NewArray<P32<OBJ_tdst_GameObject>>(COL_C_OverlapListRoom);
  parts->pst_OverlapList = list;
}

void COL_FreeDetectionList(COL_tdst_CollisionParts* parts) {
  if (!parts || !parts->pst_OverlapList) return;
  MEM_Free(parts->pst_OverlapList->dpst_Objects.get());
  MEM_Free(parts->pst_OverlapList.get());
  parts->pst_OverlapList = nullptr;
}

// Frees the former set first. The new one has all eight activity bits on but no cobs; the caller
// adds those.
COL_tdst_CobSet* COL_CreateCobSet(OBJ_tdst_GameObject* object) {
  if (!object) return nullptr;
  COL_tdst_CollisionParts* parts = EnsureCollision(object);
  COL_FreeCobSet(parts);
  auto* set = NewArray<COL_tdst_CobSet>(1);
  set->uc_ActivityMask = 255;
  parts->pst_Cobs = set;
  return set;
}

// With the cob flag set but no parts, the parts are created here, and ActivateCobs then finds no
// set and builds one. Zone flags without zones to back them are cleared instead.
void COL_ActivateCollision(OBJ_tdst_GameObject* object) {
  if (!object) return;
  if (object->ul_IdentityFlags & OBJ_C_IdentityFlag_Cobs) {
    COL_tdst_CollisionParts* parts = Collision(object);
    if (parts)
      ActivateCobs(object, parts);
    else
      ActivateCobs(object, EnsureCollision(object));
  }
  if (object->ul_IdentityFlags & (OBJ_C_IdentityFlag_ZDM | OBJ_C_IdentityFlag_ZDE)) ActivateZones(object, Collision(object));
}

// The copy gets its own slots, private zones and reference matrix, while the model stays shared.
// The source must have been activated, since its slots are read as addresses.
void COL_DuplicateZoneSet(OBJ_tdst_GameObject* copy, OBJ_tdst_GameObject* source) {
  COL_tdst_CollisionParts* from = Collision(source);
  COL_tdst_ZoneSet* src = from ? from->pst_Zones.get() : nullptr;
  if (!copy || !src) return;
  COL_tdst_CollisionParts* parts = EnsureCollision(copy);
  auto* set = NewArray<COL_tdst_ZoneSet>(1);
  set->pst_RefMatrix = NewArray<MATH_tdst_Matrix>(1);
  MATH_SetIdentityMatrix(set->pst_RefMatrix);
  COL_tdst_ZoneModel* list = src->pst_Model;
  set->pst_Model = list;
  set->uc_NbZones = src->uc_NbZones;
  set->uc_NbModelSlots = src->uc_NbModelSlots;
  set->uc_NbOwn = src->uc_NbOwn;
  set->uw_OwnMask = src->uw_OwnMask;
  set->uw_ActivationMask = src->uw_ActivationMask;
  set->uc_Byte4 = src->uc_Byte4;
  set->uc_Byte5 = src->uc_Byte5;
  u32 count = list ? list->uc_NbZones : 0;
  set->p_Slots = NewArray<u32>(count);
  set->dst_Own = NewArray<COL_tdst_Zone>(src->uc_NbOwn);
  for (u32 i = 0; i < src->uc_NbOwn; ++i) {
    const COL_tdst_Zone& z = src->dst_Own[i];
    COL_tdst_Zone& d = set->dst_Own[i];
    d = z;
    // Cylinders share the source's geometry.
    if (z.uc_Type == COL_C_ZoneBox || z.uc_Type == COL_C_ZoneSphere) d.p_Geometry = CopyGeometry(z.p_Geometry, z.uc_Type);
  }
  // Pointers: the private zone at the same position as in the source, else
  // the shared zone.
  for (u32 i = 0; i < count && i < src->uc_NbZones; ++i) {
    COL_tdst_Zone* zone = plat::WordToPtr<COL_tdst_Zone>(src->p_Slots[i]);
    if (i < 16 && (set->uw_OwnMask & (1u << i)) && src->dst_Own) {
      // Rebases by position: a slot on the source's private zone 1 gives 1 and moves to the copy's
      // zone 1. An address below the array becomes a huge unsigned value, fails the test and is
      // kept.
      u32 at = static_cast<u32>(zone - src->dst_Own.get());
      if (at < set->uc_NbOwn) zone = &set->dst_Own[at];
    }
    set->p_Slots[i] = plat::PtrToWord(zone);
  }
  // The new set takes its reference before the copy's old set is freed, which matters when both
  // use the same model.
  if (list) ++list->uw_Refs;
  COL_FreeZoneSet(parts);
  parts->pst_Zones = set;
}

// Only the set and its pointer array are new. The cobs are shared, with one more reference each,
// so a change to a cob's shape or line events shows in both objects.
void COL_DuplicateCobSet(OBJ_tdst_GameObject* copy, OBJ_tdst_GameObject* source) {
  COL_tdst_CollisionParts* from = Collision(source);
  COL_tdst_CobSet* src = from ? from->pst_Cobs.get() : nullptr;
  if (!copy || !src) return;
  COL_tdst_CobSet* set = COL_CreateCobSet(copy);
  set->uc_NbCobs = src->uc_NbCobs;
  set->uc_ActivityMask = src->uc_ActivityMask;
  set->uc_Byte2 = src->uc_Byte2;
  set->uc_Byte3 = src->uc_Byte3;
  set->dpst_Cobs = NewArray<P32<COL_tdst_Cob>>(src->uc_NbCobs);
  for (u32 i = 0; i < src->uc_NbCobs; ++i) {
    set->dpst_Cobs[i] = src->dpst_Cobs ? src->dpst_Cobs[i].get() : nullptr;
    if (set->dpst_Cobs[i]) ++set->dpst_Cobs[i]->uw_Refs;
  }
}

// Puts run-time state back without reallocating the parts: the overlap list is emptied through its
// count alone. Flags whose data is missing are cleared.
void COL_ResetCollision(OBJ_tdst_GameObject* object) {
  if (!object) return;
  if (WOR_gpst_CurrentWorld)
    COL_BroadPhaseRemoveObject(object, WOR_gpst_CurrentWorld);
  else
    object->w_BroadPhaseSlot = -1;
  COL_tdst_CollisionParts* parts = Collision(object);
  if ((object->ul_StatusFlags & OBJ_C_StatusFlag_Detection) && parts && parts->pst_OverlapList)
    parts->pst_OverlapList->ul_Count = 0;

  constexpr u32 kZones = OBJ_C_IdentityFlag_ZDM | OBJ_C_IdentityFlag_ZDE;
  if (object->ul_IdentityFlags & kZones) {
    COL_tdst_ZoneSet* set = parts ? parts->pst_Zones.get() : nullptr;
    if (set) {
      set->uw_ActivationMask = 0xFFFF;  // every zone active
      set->uw_CrossingBits = 0;
      if (set->pst_RefMatrix) *set->pst_RefMatrix = *OBJ_pst_GetAbsoluteMatrix(object);
    } else {
      object->ul_IdentityFlags &= ~kZones;
    }
  }

  if (object->ul_IdentityFlags & OBJ_C_IdentityFlag_Cobs) {
    COL_tdst_CobSet* set = parts ? parts->pst_Cobs.get() : nullptr;
    if (!set) {
      object->ul_IdentityFlags &= ~OBJ_C_IdentityFlag_Cobs;
      return;
    }
    set->uc_ActivityMask = 255;
    for (u32 i = 0; set->dpst_Cobs && i < set->uc_NbCobs; ++i) {
      COL_tdst_Cob* cob = set->dpst_Cobs[i].get();
      if (!cob || cob->uc_Type != COL_C_CobMesh || !cob->p_Shape) continue;
      auto* mesh = static_cast<COL_tdst_CobMesh*>(cob->p_Shape.get());
      // Vertices moved at run time go back to their saved copy.
      if (mesh->dst_SavedVertices && mesh->dst_Vertices)
        std::memcpy(mesh->dst_Vertices.get(), mesh->dst_SavedVertices.get(),
                    static_cast<size_t>(mesh->ul_NbVertices) * sizeof(MATH_tdst_Vector));
      // Must follow the vertex copy, so that the refresh sees the restored positions. It also runs
      // for meshes without a saved copy.
      COL_RefreshMeshData(cob);
    }
  }
}
