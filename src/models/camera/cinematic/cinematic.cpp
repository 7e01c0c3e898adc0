// The procedures the spawner calls on a cinematic object, on its variables
// by byte position.
#include "models/camera/cinematic/cinematic.h"

#include "ai/library/ai_obj.h"
#include "models/runtime/models.h"

namespace {

constexpr u32 kPreparedFlags = 12;     // int[10]: 1 once the slot's animation is prepared
constexpr u32 kSlotObjects = 132;      // object[10]: the object of each slot
constexpr u32 kSpawnerDone = 336;      // int: the spawner the cinematic waits for is done
constexpr u32 kAnimationValues = 584;  // int[10]: the value each slot's animation is prepared with
constexpr i32 kNbSlots = 10;

// Byte position of element `index` of the array variable at `array` (one
// header word before the elements).
constexpr u32 Element(u32 array, i32 index) { return array + 4 + 4 * static_cast<u32>(index); }

// A slot index outside the arrays is reported and acts on nothing.
bool SlotIndexOk(OBJ_tdst_GameObject* cinematic, i32 index) {
  if (index >= 0 && index < kNbSlots) return true;
  AIC_ReportError("", cinematic);
  return false;
}

}  // namespace

void Cinematic_SetSpawnerDone(OBJ_tdst_GameObject* cinematic) {
  const i32 done = 1;
  MOD_WriteOtherVar(plat::PtrToWord(cinematic), kSpawnerDone, &done, 4);
}

void Cinematic_PrepareAnimation(OBJ_tdst_GameObject* cinematic, i32 value, i32 index) {
  if (!SlotIndexOk(cinematic, index)) return;
  const u32 word = plat::PtrToWord(cinematic);
  const i32 prepared = 1;
  MOD_WriteOtherVar(word, Element(kAnimationValues, index), &value, 4);
  MOD_WriteOtherVar(word, Element(kPreparedFlags, index), &prepared, 4);
}

void Cinematic_GetSlotPosition(OBJ_tdst_GameObject* cinematic, MATH_tdst_Vector* out, i32 index) {
  if (!SlotIndexOk(cinematic, index)) return;
  u32 slot = 0;
  if (!MOD_ReadOtherVar(plat::PtrToWord(cinematic), Element(kSlotObjects, index), &slot, 4)) return;
  if (OBJ_tdst_GameObject* o = MOD_Object(slot)) AI_EvalFunc_OBJGetPosition_C(o, out);
}
