// What the particle effect types share: their slot arrays sized from script
// counts, the effect being drawn and its owner, the camera axes, and the
// quads they write into the shared drawing object.
#pragma once
#include "base/math/math.h"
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

// The owner and the flags of the effect being drawn (the manager's current
// effect); null and 0 outside a draw pass.
OBJ_tdst_GameObject* DrawnOwner();
u16 DrawnFlags();
// An owner faded out (uc_Fade 0) hides its particles; without an owner they
// are drawn.
bool OwnerShown(const OBJ_tdst_GameObject* owner);
// The translation of the owner's global matrix, or zero without one.
MATH_tdst_Vector OwnerPosition(OBJ_tdst_GameObject* owner);

// Right and up axes and position of the current display's camera (rows 0, 1
// and 3 of its matrix); false without a display.
bool CameraAxes(MATH_tdst_Vector* right, MATH_tdst_Vector* up);
bool CameraPosition(MATH_tdst_Vector* position);

// The shared geometry made ready for n quads: 4n points, 4 UVs (0,0),
// (1,0), (1,1), (0,1), one element of 2n triangles with the material index,
// and point colours.
void PrepareQuads(u32 n, i32 material);
MATH_tdst_Vector* Points();
u32* Colors();  // one per point
// Triangles 2q and 2q + 1 of quad q (points 4q to 4q + 3): fan order
// (0,1,2)(0,2,3) or strip order (0,1,2)(2,3,0), with the same UV indices.
void FanQuad(u32 q);
void StripQuad(u32 q);

// One draw of the shared drawing object with the display's drawing flags
// cleared and set as given, then restored.
void DrawShared(u32 cleared, u32 set);

}  // namespace gfx_particles
