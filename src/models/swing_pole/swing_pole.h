// The swinging carrier model the hero hangs from: its services.
#pragma once
#include "base/math/math.h"
#include "models/models.h"

struct OBJ_tdst_GameObject;

// The carrier follows the hanging hero's body at position.
void SwingPole_UpdateHang(OBJ_tdst_GameObject* carrier, const MATH_tdst_Vector* position);
// The hero lets go of the carrier.
void SwingPole_Release(OBJ_tdst_GameObject* carrier);

// Byte positions of the pole's grab variables.
constexpr u32 SWINGPOLE_C_Bend = 0;       // float: 0.0 or 1.0
constexpr u32 SWINGPOLE_C_Amplitude = 4;  // float: 0.0 or 1.0
constexpr u32 SWINGPOLE_C_Phase = 20;     // cleared on every grab
extern const MOD_tdst_Model SWINGPOLE_gst_GrabModel;

// The hero grabs the pole: types 0 and 1 at rest, 2 full swing (any other
// type is reported and changes nothing); the grip puff follows in any case.
void SwingPole_SetGrabType(OBJ_tdst_GameObject* pole, i32 type);
// One element of the grip emitter's particles just ahead of the pole.
void SwingPole_EmitAtGrip(OBJ_tdst_GameObject* pole);
