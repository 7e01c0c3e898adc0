// What the particle effect types share: their slot arrays sized from script
// counts, the effect being drawn and its owner, the camera axes, and the
// quads they write into the shared drawing object.
#pragma once
#include "base/math/math.h"
#include "base/memory/allocator.h"
#include "effects/gfx/gfx.h"
#include "effects/gfx/gfx_screen_draw.h"
#include "gfx/geo/geo.h"
#include "platform/types.h"

struct OBJ_tdst_GameObject;

namespace gfx_particles {

// Drawing flags of the display around a particle draw.
constexpr u32 kDF_Cleared = 0x20u | 0x100u;
constexpr u32 kDF_Set = 0x800u;
// Effect flag: the emitter position is relative to the owner.
constexpr u16 kFlag_OwnerRelative = 0x100;

// A zeroed array of count slots of size bytes; null for a count of 0 or
// less. The array and the quads of a full array are sized in 64 bits: a
// count whose bytes do not fit 32 bits is memory that cannot be had.
void* AllocSlots(i32 count, u32 size);
// The array grown or shrunk to count slots keeping the first ones (new slots
// zeroed); freed (null) for a count of 0 or less.
void* ResizeSlots(void* block, i32 oldCount, i32 count, u32 size);

// An array of count slots, zeroed and every one marked free (uw_Dead = 1),
// in place of the old one; *capacity is its count (0 without slots).
template <class T>
T* NewDeadSlots(T* old, i32 count, i32* capacity) {
  MEM_Free(old);
  *capacity = 0;
  T* slots = static_cast<T*>(AllocSlots(count, sizeof(T)));
  if (slots) *capacity = count;
  for (i32 i = 0; i < *capacity; ++i) slots[i].uw_Dead = 1;
  return slots;
}
// The array made to hold count slots keeping its first ones (or freed for a
// count of 0 or less); the capacity follows and the live count is cut to it.
template <class T>
void SetSlotCount(T*& slots, i32& capacity, i32& live, i32 count) {
  if (count > 0 && count == capacity) return;
  slots = static_cast<T*>(ResizeSlots(slots, capacity, count, sizeof(T)));
  capacity = slots ? count : 0;
  if (live > capacity) live = capacity;
}

// The frame time in simulation steps of at most 0.02 s, the last one the
// rest (0 or negative for such a frame).
template <class Step>
void SubSteps(float frame, Step step) {
  constexpr float kStep = 0.02f;
  float t = frame;
  while (t > kStep) {
    step(kStep);
    t -= kStep;
  }
  step(t);
}

// The owner and the flags of the effect being drawn (the manager's current
// effect); null and 0 outside a draw pass.
OBJ_tdst_GameObject* DrawnOwner();
u16 DrawnFlags();
// An owner faded out (uc_Fade 0) hides its particles; without an owner they
// are drawn.
bool OwnerShown(const OBJ_tdst_GameObject* owner);
// The translation of the owner's global matrix, or zero without one.
MATH_tdst_Vector OwnerPosition(OBJ_tdst_GameObject* owner);
// Where the emitter of the effect being drawn releases particles: its own
// position, relative to the owner with the effect flag 0x100.
MATH_tdst_Vector EmitOrigin(const MATH_tdst_Vector& position);

// Right and up axes and position of the current display's camera (rows 0, 1
// and 3 of its matrix); false without a display.
bool CameraAxes(MATH_tdst_Vector* right, MATH_tdst_Vector* up);
bool CameraPosition(MATH_tdst_Vector* position);

// The shared geometry made ready for n quads: 4n points, 4 UVs (0,0),
// (1,0), (1,1), (0,1), one element of 2n triangles with the material index,
// and point colours.
void PrepareQuads(u32 n, i32 material);
inline MATH_tdst_Vector* Points() { return GFX_gpst_SharedGeometry->dst_Point.get(); }
inline u32* Colors() { return GFX_gpul_SharedColors + 1; }  // one per point
inline GRO_tdst_Element* Element() { return gfx_screen::ElementOf(0); }
// Triangles 2q and 2q + 1 of quad q (points 4q to 4q + 3) of the element:
// fan order (0,1,2)(0,2,3) or strip order (0,1,2)(2,3,0), with the same UV
// indices.
inline void FanQuad(GRO_tdst_Element* e, u32 q) {
  const auto b = static_cast<u16>(4 * q);
  gfx_screen::SetTriangle(e, 2 * q, b, static_cast<u16>(b + 1), static_cast<u16>(b + 2), 0, 1, 2);
  gfx_screen::SetTriangle(e, 2 * q + 1, b, static_cast<u16>(b + 2), static_cast<u16>(b + 3), 0, 2, 3);
}
inline void StripQuad(GRO_tdst_Element* e, u32 q) {
  const auto b = static_cast<u16>(4 * q);
  gfx_screen::SetTriangle(e, 2 * q, b, static_cast<u16>(b + 1), static_cast<u16>(b + 2), 0, 1, 2);
  gfx_screen::SetTriangle(e, 2 * q + 1, static_cast<u16>(b + 2), static_cast<u16>(b + 3), b, 2, 3, 0);
}

// Vector arithmetic of the per-particle loops, inline and in the math
// library's order of operations (the same results as MATH_AddScaleVector,
// MATH_CrossProduct and the others).
inline MATH_tdst_Vector Add(const MATH_tdst_Vector& a, const MATH_tdst_Vector& b) {
  return {a.x + b.x, a.y + b.y, a.z + b.z};
}
inline MATH_tdst_Vector Sub(const MATH_tdst_Vector& a, const MATH_tdst_Vector& b) {
  return {a.x - b.x, a.y - b.y, a.z - b.z};
}
inline MATH_tdst_Vector Scale(const MATH_tdst_Vector& a, float f) { return {a.x * f, a.y * f, a.z * f}; }
// a + b * f.
inline MATH_tdst_Vector AddScale(const MATH_tdst_Vector& a, const MATH_tdst_Vector& b, float f) {
  return {a.x + b.x * f, a.y + b.y * f, a.z + b.z * f};
}
inline MATH_tdst_Vector Cross(const MATH_tdst_Vector& a, const MATH_tdst_Vector& b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
inline float SqrNorm(const MATH_tdst_Vector& v) { return v.x * v.x + v.y * v.y + v.z * v.z; }

// One draw of the shared drawing object with the display's drawing flags
// cleared and set as given, then restored.
void DrawShared(u32 cleared, u32 set);

}  // namespace gfx_particles
