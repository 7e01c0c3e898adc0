// The movable mechanism: an object that moves in one of several movement
// kinds. After its start delay the state routine begins the current kind
// once, then steps it every frame until the step reports done.
//
// Procedures take the mechanism first and act on its own variables; out
// arguments are written only when the variables bind.
#pragma once
#include "base/math/math.h"
#include "models/runtime/models.h"

struct OBJ_tdst_GameObject;

// Byte positions of the mechanism's variables.
constexpr u32 MOVMECH_C_Armed = 0;          // int: set by the zone arming
constexpr u32 MOVMECH_C_StartTime = 4;      // float: game time of the start (kind 1)
constexpr u32 MOVMECH_C_Position = 12;      // vector: where the step puts the object
constexpr u32 MOVMECH_C_TargetOffset = 68;  // float: offset along the start sight to move to
constexpr u32 MOVMECH_C_Offset = 72;        // float: offset reached so far
constexpr u32 MOVMECH_C_StopAtStart = 76;   // int: the movement ends back at the start (else out again)
constexpr u32 MOVMECH_C_Watched = 96;       // object: whose side the kind-6 begin classifies
constexpr u32 MOVMECH_C_StartSight = 100;   // vector
constexpr u32 MOVMECH_C_SoundState = 112;   // int: cleared by kinds 5 and 9
constexpr u32 MOVMECH_C_StartPosition = 116;  // vector
constexpr u32 MOVMECH_C_Kind3Started = 128;   // int: set by kind 3
constexpr u32 MOVMECH_C_Rate = 132;           // float: offset units per second
constexpr u32 MOVMECH_C_ZoneObjects = 148;    // object[3]: armed with the mechanism, 0 none
constexpr u32 MOVMECH_C_Emitter = 176;        // object: particle generator of kind 9, 0 none
constexpr u32 MOVMECH_C_StepState = 188;      // int: cleared by kinds 5 and 9
constexpr u32 MOVMECH_C_BehindSide = 220;     // int: 1 when the watched object stood behind at the last check
constexpr u32 MOVMECH_C_ZonesArmed = 232;     // int: set by the zone arming
constexpr u32 MOVMECH_C_Travel = 248;         // float: travel distance
constexpr u32 MOVMECH_C_FrontSide = 252;      // int: 1 when the watched object stood in front at the last check
constexpr i32 MOVMECH_C_NbZoneObjects = 3;

extern const MOD_tdst_Model MOVMECH_gst_Model;
u8* Movable_Mechanism_Vars(AI_tdst_Instance* instance);

// The begin procedures of the movement kinds: each takes the object's
// position and sight as the new start with the offset at 0 and the target at
// the travel distance, then sets its kind up.
void Movable_Mechanism_BeginKind1(OBJ_tdst_GameObject* mechanism);
void Movable_Mechanism_BeginKind3(OBJ_tdst_GameObject* mechanism);
void Movable_Mechanism_BeginKind4(OBJ_tdst_GameObject* mechanism);
void Movable_Mechanism_BeginKind5(OBJ_tdst_GameObject* mechanism);
void Movable_Mechanism_BeginKind6(OBJ_tdst_GameObject* mechanism);
void Movable_Mechanism_BeginKind8(OBJ_tdst_GameObject* mechanism);
void Movable_Mechanism_BeginKind9(OBJ_tdst_GameObject* mechanism);

// The step of kinds 5, 8 and 9: moves the offset one frame toward the target
// and places the object; at the far end it turns back; back at the start it
// is done (out = 1) when the mechanism stops there, else it goes out again.
void Movable_Mechanism_StepMove(OBJ_tdst_GameObject* mechanism, i32* done);
// The offset one frame (rate x frame time) toward the target, clamped at the
// target when rising and at 0 when falling; the position follows it along
// the start sight's frame.
void Movable_Mechanism_UpdateOffset(OBJ_tdst_GameObject* mechanism);
// 1 when the offset equals the target.
void Movable_Mechanism_OffsetReached(OBJ_tdst_GameObject* mechanism, i32* out);
// Zone bit 8 on for the mechanism and its listed objects; marks it armed.
void Movable_Mechanism_ArmZones(OBJ_tdst_GameObject* mechanism);
// Which side of the mechanism its watched object stands on: in front (along
// its sight, or level with it) sets the front flag and clears the behind
// flag, behind the other way round. No watched object is reported and
// changes nothing; a check with neither flag set before is reported too.
void Movable_Mechanism_CheckSide(OBJ_tdst_GameObject* mechanism);
