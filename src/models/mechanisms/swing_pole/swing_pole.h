// The swing pole the hero hangs from: it bends towards the hanging hero,
// wobbles with a damped oscillation after a grab or a release, and puffs an
// effect element at its tip.
#pragma once
#include "base/math/math.h"
#include "models/runtime/models.h"

struct OBJ_tdst_GameObject;

// Byte positions of the pole's variables.
constexpr u32 SWINGPOLE_C_Bend = 0;        // float: fraction 0..1 of the full bend
constexpr u32 SWINGPOLE_C_Amplitude = 4;   // float: wobble amplitude, falls by 2 a second to 0
constexpr u32 SWINGPOLE_C_BendSight = 8;   // vector: the sight when the wobble started
constexpr u32 SWINGPOLE_C_Phase = 20;      // float: wobble phase in [0, 2 pi)
constexpr u32 SWINGPOLE_C_RestSight = 24;  // vector: the sight at rest
extern const MOD_tdst_Model SWINGPOLE_gst_Model;

// The object whose graphic object receives the effect elements.
constexpr u32 SWINGPOLE_C_EmitterKey = 0x2E005B37u;
// The full bend away from the rest sight, in radians (5 degrees).
constexpr float SWINGPOLE_C_MaxBend = 0.087266f;

// Table routines.
int SwingPole_fn_Init();    // the rest sight, type flags 0x4010
int SwingPole_fn_Wobble();  // track 2: the damped wobble, ends itself at amplitude 0

// One frame of bending towards the hanging hero's body at position.
void SwingPole_BendTowards(OBJ_tdst_GameObject* pole, const MATH_tdst_Vector* position);
// The hero lets go: the puff, then a full wobble from the current sight on
// track 2.
void SwingPole_StartWobble(OBJ_tdst_GameObject* pole);

// The hero grabs the pole: types 0 and 1 at rest, 2 full swing (any other
// type is reported and changes nothing); the grip puff follows in any case.
void SwingPole_SetGrabType(OBJ_tdst_GameObject* pole, i32 type);
// One element of the emitter's graphic object just ahead of the pole.
void SwingPole_EmitEffect(OBJ_tdst_GameObject* pole);
