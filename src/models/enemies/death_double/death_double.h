// The death double (model DeathDouble): a copy of a dying creature that
// plays the end of its death. The creature duplicates a template, places
// the copy where it stands with its pose and animation frame, and sends it
// the death hand-over (id 2, type 554: vector 1 x the action, y the start
// time or 0 for now, z an optional argument; float 1 an argument; float 2
// the time factor; the sender the creature). The double plays the action at
// the creature's time factor (a soldier's f_TimeScale, a bird's
// f_TimeFactor), hides unless it stays visible, and destroys itself 15 s
// after the action ended.
//
// Also here: the one-routine model that only ends the track running it.
//
// Every procedure takes the double first and runs inside a procedure frame
// on it; a double whose variables do not bind changes nothing.
#pragma once
#include "models/runtime/models.h"

struct OBJ_tdst_GameObject;

namespace DeathDoubleVar {
constexpr u32 f_Arg1 = 0;            // float: float 1 of the hand-over
constexpr u32 f_TimeFactor = 4;      // float: its base factor
constexpr u32 f_StartTime = 8;       // float: the hand-over's start time (now for 0)
constexpr u32 f_EndTime = 12;        // float: game time at which the action finished
constexpr u32 f_Arg3 = 20;           // float: z of the hand-over's vector 1, when not 0
constexpr u32 i_Frame = 24;          // int: layer-0 frame kept across the action change
constexpr u32 o_Pelvis = 28;         // object: its object on bone channel 3
constexpr u32 i_FactorCount = 32;    // int: entries of the time-factor stack (0-4)
constexpr u32 b_StayVisible = 36;    // int: not hidden at the end; pelvis modifier started
constexpr u32 a_FactorDuration = 40;  // float[4]: header word at 40, entries from 44
constexpr u32 a_FactorStart = 60;     // float[4]: header word at 60, entries from 64
constexpr u32 o_Link = 80;            // object: given by a type-551 message
constexpr u32 a_FactorTarget = 84;    // float[4]: header word at 84, entries from 88
}  // namespace DeathDoubleVar

// Entries of the time-factor stack (its tables' size).
constexpr i32 DEATHDOUBLE_C_FactorEntries = 4;
// Seconds the double waits after its action before it destroys itself.
constexpr float DEATHDOUBLE_C_DestroyDelay = 15.0f;
// The hand-over message's type.
constexpr i32 DEATHDOUBLE_C_HandOver = 554;

extern const MOD_tdst_Model DEATHDOUBLE_gst_Model;

// Keys of its functions.
constexpr u32 DEATHDOUBLE_C_KeyEndCurrentTrack = 0x70005da8u;
constexpr u32 DEATHDOUBLE_C_KeyReadMessages = 0x3200180bu;
constexpr u32 DEATHDOUBLE_C_KeyInit = 0x3200180cu;
constexpr u32 DEATHDOUBLE_C_KeyStart = 0x3200180du;
constexpr u32 DEATHDOUBLE_C_KeyDestroyLater = 0x32001f83u;
constexpr u32 DEATHDOUBLE_C_KeyPlayDeath = 0x32001812u;

// Table routines.
int EndCurrentTrack();
int DeathDouble_ReadMessages();
int DeathDouble_Init();
int DeathDouble_Start();
int DeathDouble_bhv_DestroyLater();
int DeathDouble_bhv_PlayDeath();

// f_TimeFactor = the value (the base factor follows at the hand-over or the
// next stack step).
void DeathDouble_fn_SetTimeFactor(OBJ_tdst_GameObject* dbl, float value);
// One step of the time-factor stack: finished top entries pop (their target
// becomes the factor), then the factor moves toward the top entry's target.
void DeathDouble_fn_UpdateTimeFactor(OBJ_tdst_GameObject* dbl);
