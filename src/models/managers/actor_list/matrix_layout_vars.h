// The layout owner's variables seen through typed accessors; the indices are
// checked (a bad one reads and writes a scratch word, with an error line).
#pragma once
#include "models/managers/actor_list/actor_list.h"
#include "models/runtime/models.h"
#include "platform/p32.h"

namespace matrixlayout {

// Slots per target in the one layout.
constexpr i32 kSlots = MATRIXLAYOUT_C_NbSlots;

// Code 1 and 2 resolved; the object's word.
inline OBJ_tdst_GameObject* Resolve(u32 word) { return MOD_Object(word); }
// Goes through the word form so that a pointer gets the same resolution as a stored word, codes 1
// and 2 included.
inline OBJ_tdst_GameObject* Resolve(OBJ_tdst_GameObject* o) { return MOD_Object(plat::PtrToWord(o)); }

// A view that owns nothing: it keeps only the base pointer, so the block must outlive it and the
// base must not be null. The accessors that return references point straight into the block, so a
// write through them changes the model's variables.
class Vars {
 public:
  explicit Vars(u8* base) : base_(base) {}

  // Indexed tables start behind their header words: one for a plain array (+ 4), two where layout
  // 0 is a second dimension (+ 8), three for the slot tables (+ 12).
  u32& Target(i32 t) { return Word(MATRIXLAYOUT_C_Targets + 4, t, MATRIXLAYOUT_C_NbTargets); }
  u32& Actor(i32 i) { return Word(MATRIXLAYOUT_C_Actors + 4, i, MATRIXLAYOUT_C_NbActors); }
  // A scalar, so no header word is skipped.
  u32& Excluded() { return *reinterpret_cast<u32*>(base_ + MATRIXLAYOUT_C_ExcludedActor); }
  // Slots in use around a target, never more than the layout has.
  i32 SlotCount(i32 t) {
    // Returns a clamped copy, so loops over slots stay inside the layout; LayoutCount gives the
    // same word raw and writable.
    const i32 n = *reinterpret_cast<i32*>(&Word(MATRIXLAYOUT_C_SlotCount + 8, t, MATRIXLAYOUT_C_NbTargets));
    return n < 0 ? 0 : (n > kSlots ? kSlots : n);
  }
  u32& Holder(i32 s, i32 t) { return Slot(MATRIXLAYOUT_C_SlotActor, s, t); }
  i32& Use(i32 s, i32 t) { return *reinterpret_cast<i32*>(&Slot(MATRIXLAYOUT_C_SlotUse, s, t)); }
  i32& State(i32 s, i32 t) { return *reinterpret_cast<i32*>(&Slot(MATRIXLAYOUT_C_SlotState, s, t)); }
  float& Value(i32 s, i32 t) { return *reinterpret_cast<float*>(&Slot(MATRIXLAYOUT_C_SlotValue, s, t)); }
  float& SlotDistance(i32 t) {
    return *reinterpret_cast<float*>(&Word(MATRIXLAYOUT_C_SlotDistance + 8, t, MATRIXLAYOUT_C_NbTargets));
  }
  MATH_tdst_Vector& Direction(i32 s, i32 t) {
    if (s < 0 || s >= kSlots || t < 0 || t >= MATRIXLAYOUT_C_NbTargets)
      return *reinterpret_cast<MATH_tdst_Vector*>(MOD_BadIndex("layout slots", s));
    // Slots run fastest: with five slots, slot 2 of target 3 is vector 2 + 5 x 3 = 17, which is
    // 204 bytes past the header.
    return reinterpret_cast<MATH_tdst_Vector*>(base_ + MATRIXLAYOUT_C_SlotDirection + 12)[s + kSlots * t];
  }
  MATH_tdst_Vector& CellCentre(i32 t) {
    if (t < 0 || t >= MATRIXLAYOUT_C_NbTargets)
      return *reinterpret_cast<MATH_tdst_Vector*>(MOD_BadIndex("layout targets", t));
    return reinterpret_cast<MATH_tdst_Vector*>(base_ + MATRIXLAYOUT_C_TargetCellCentre + 4)[t];
  }
  i32& CellValue(i32 t) {
    return *reinterpret_cast<i32*>(&Word(MATRIXLAYOUT_C_TargetCellValue + 4, t, MATRIXLAYOUT_C_NbTargets));
  }

  // The slot layout's variables (layout 0).
  float& EngageTime(i32 t) { return F(Word(MATRIXLAYOUT_C_EngageTime + 4, t, MATRIXLAYOUT_C_NbTargets)); }
  float& SlotTime(i32 s, i32 t) { return F(Slot(MATRIXLAYOUT_C_SlotTime, s, t)); }
  // Takes no index: it is the first element behind the header word, the one for layout 0.
  float& BaseDepth() { return F(*reinterpret_cast<u32*>(base_ + MATRIXLAYOUT_C_BaseDepth + 4)); }
  float& BaseRadius() { return F(*reinterpret_cast<u32*>(base_ + MATRIXLAYOUT_C_BaseRadius + 4)); }
  u32& SlotPoint(i32 s, i32 t) {
    if (s < 0 || s >= MATRIXLAYOUT_C_NbSlotPoints || t < 0 || t >= MATRIXLAYOUT_C_NbTargets)
      return *reinterpret_cast<u32*>(MOD_BadIndex("layout slot points", s));
    // The row length here is NbSlotPoints, not kSlots, so this table cannot go through Slot().
    return reinterpret_cast<u32*>(base_ + MATRIXLAYOUT_C_SlotPoint + 8)[s + MATRIXLAYOUT_C_NbSlotPoints * t];
  }
  float& Phase(i32 t) { return F(Word(MATRIXLAYOUT_C_Phase + 8, t, MATRIXLAYOUT_C_NbTargets)); }
  float& TurnRate(i32 t) { return F(Word(MATRIXLAYOUT_C_TurnRate + 8, t, MATRIXLAYOUT_C_NbTargets)); }
  float& Depth(i32 t) { return F(Word(MATRIXLAYOUT_C_OuterDistance + 8, t, MATRIXLAYOUT_C_NbTargets)); }
  i32& LayoutCount(i32 t) {
    return *reinterpret_cast<i32*>(&Word(MATRIXLAYOUT_C_SlotCount + 8, t, MATRIXLAYOUT_C_NbTargets));
  }
  i32& RayHit(i32 r, i32 s, i32 t) { return *reinterpret_cast<i32*>(&Ray(MATRIXLAYOUT_C_RayHit, 4, r, s, t)); }
  MATH_tdst_Vector& RayPoint(i32 r, i32 s, i32 t) {
    return *reinterpret_cast<MATH_tdst_Vector*>(&Ray(MATRIXLAYOUT_C_RayPoint, 12, r, s, t));
  }
  MATH_tdst_Vector& RayNormal(i32 r, i32 s, i32 t) {
    return *reinterpret_cast<MATH_tdst_Vector*>(&Ray(MATRIXLAYOUT_C_RayNormal, 12, r, s, t));
  }
  // These three take a plain byte position and check nothing; the caller must add any header words
  // and element offset itself.
  i32& Int(u32 at) { return *reinterpret_cast<i32*>(base_ + at); }
  float& Float(u32 at) { return *reinterpret_cast<float*>(base_ + at); }
  MATH_tdst_Vector& Vector(u32 at) { return *reinterpret_cast<MATH_tdst_Vector*>(base_ + at); }

 private:
  // Reads the same four bytes as a float; no number is converted.
  static float& F(u32& w) { return *reinterpret_cast<float*>(&w); }
  // Element (ray, slot, target) of a probe-ray table.
  u32& Ray(u32 at, u32 size, i32 r, i32 s, i32 t) {
    if (r < 0 || r > 1 || s < 0 || s >= kSlots || t < 0 || t >= MATRIXLAYOUT_C_NbTargets)
      return *reinterpret_cast<u32*>(MOD_BadIndex("layout rays", s));
    // Ray runs fastest, then slot, then target: ray 1, slot 2, target 3 is element 1 + 2 x (2 + 5
    // x 3) = 35, so 420 bytes past the header when the element size is 12.
    return *reinterpret_cast<u32*>(base_ + at + 12 + size * static_cast<u32>(r + 2 * (s + kSlots * t)));
  }
  // The position passed in already includes the header, and n is the only bound, so it must be the
  // table's real length.
  u32& Word(u32 first, i32 i, i32 n) {
    if (i < 0 || i >= n) return *reinterpret_cast<u32*>(MOD_BadIndex("layout", i));
    return reinterpret_cast<u32*>(base_ + first)[i];
  }
  // Element (slot, layout 0, target) of a 3-D array: behind its three header
  // words, at slot + 5 x target.
  u32& Slot(u32 at, i32 s, i32 t) {
    // Either index can fail the test, but the error line carries only the slot.
    if (s < 0 || s >= kSlots || t < 0 || t >= MATRIXLAYOUT_C_NbTargets)
      return *reinterpret_cast<u32*>(MOD_BadIndex("layout slots", s));
    return reinterpret_cast<u32*>(base_ + at + 12)[s + kSlots * t];
  }

  u8* base_;
};

// The owner's variables inside a frame on it, null when they do not bind.
inline u8* OwnerVars(const MOD_ProcFrame& frame) {
  // Test the result for null before building a Vars on it, since the accessors add offsets to the
  // base unchecked.
  return MOD_VarsOf<u8>(MATRIXLAYOUT_gst_Model, frame.Instance());
}

}  // namespace matrixlayout
