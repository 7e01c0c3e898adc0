// The four object-attached sound slots: sounds that follow an object, kept
// with their position in the object's space.
#include "base/memory/allocator.h"
#include "engine/obj/obj.h"
#include "sound/sndi/sndi.h"

// Null before creation, after destruction or when the allocation failed; the functions that use
// the slots check for this. A slot is free when its pst_Object is null.
OBJ_tdst_SoundSlot* OBJ_gpst_AttachedSoundSlots = nullptr;

namespace {

// Only forgets the sound; it does not stop one that is still playing.
void FreeSlot(OBJ_tdst_SoundSlot* slot) {
  slot->pst_Object = nullptr;
  slot->l_PlayId = -1;
  slot->st_Offset = MATH_gst_ZeroVector;
}

}  // namespace

void OBJ_SoundSlots_Create() {
  auto* slots = static_cast<OBJ_tdst_SoundSlot*>(
      MEM_GetDefaultAllocator()->Malloc(OBJ_C_SoundSlotCount * sizeof(OBJ_tdst_SoundSlot)));
  OBJ_gpst_AttachedSoundSlots = slots;
  if (!slots) return;
  // The memory comes raw from the allocator, so each slot must be put in the free state before its
  // first use.
  for (u32 i = 0; i < OBJ_C_SoundSlotCount; ++i) FreeSlot(&slots[i]);
}

void OBJ_SoundSlots_Destroy() {
  MEM_Free(OBJ_gpst_AttachedSoundSlots);
  OBJ_gpst_AttachedSoundSlots = nullptr;
}

OBJ_tdst_SoundSlot* OBJ_GetAttachedSoundSlots() { return OBJ_gpst_AttachedSoundSlots; }

void OBJ_SoundSlots_Reset() {
  if (!OBJ_gpst_AttachedSoundSlots) return;
  for (u32 i = 0; i < OBJ_C_SoundSlotCount; ++i) FreeSlot(&OBJ_gpst_AttachedSoundSlots[i]);
}

void OBJ_SoundSlots_Purge() {
  if (!OBJ_gpst_AttachedSoundSlots) return;
  for (u32 i = 0; i < OBJ_C_SoundSlotCount; ++i) {
    OBJ_tdst_SoundSlot* slot = &OBJ_gpst_AttachedSoundSlots[i];
    if (slot->pst_Object && !SNDI_IsPlaying(slot->l_PlayId)) FreeSlot(slot);
  }
}

bool OBJ_SoundSlots_PlayAt(u32 soundId, OBJ_tdst_GameObject* object, const MATH_tdst_Vector* worldPosition) {
  if (!OBJ_gpst_AttachedSoundSlots || !object) return false;
  // Ended sounds are cleared first; otherwise an object whose sound is over would still count as
  // busy in the scan below.
  OBJ_SoundSlots_Purge();
  OBJ_tdst_SoundSlot* free = nullptr;
  for (u32 i = 0; i < OBJ_C_SoundSlotCount; ++i) {
    OBJ_tdst_SoundSlot* slot = &OBJ_gpst_AttachedSoundSlots[i];
    // One sound per object. The scan runs on past a free slot because a later one may hold this
    // object; with slots 1 and 3 free, 3 is taken.
    if (slot->pst_Object.get() == object) return false;
    if (!slot->pst_Object) free = slot;
  }
  if (!free) return false;
  free->l_PlayId = SNDI_PlayEditorEventAt(object, 2, 2, soundId, 0);
  free->pst_Object = object;
  MATH_tdst_Matrix inverse;
  // The inverse matrix brings the world position into the object's space: for an unrotated,
  // unscaled object at (10,0,0), a sound at (12,0,0) is stored as (2,0,0).
  MATH_InvertMatrix(&inverse, OBJ_pst_GetAbsoluteMatrix(object));
  MATH_TransformVertex(&free->st_Offset, &inverse, worldPosition);
  return true;
}

// The result is zero when the object has no slot, which a caller cannot tell from a sound at the
// object's origin.
void OBJ_SoundSlots_GetOffset(OBJ_tdst_GameObject* object, MATH_tdst_Vector* out) {
  *out = MATH_gst_ZeroVector;
  if (!OBJ_gpst_AttachedSoundSlots || !object) return;
  for (u32 i = 0; i < OBJ_C_SoundSlotCount; ++i) {
    if (OBJ_gpst_AttachedSoundSlots[i].pst_Object.get() == object) {
      *out = OBJ_gpst_AttachedSoundSlots[i].st_Offset;
      return;
    }
  }
}
