// The event track player: switched on, it plays the event tracks of up to
// five objects once and waits until they have all stopped. A played player
// stays played over saves (its state under the owner key) and no longer
// listens once loaded as played.
#pragma once
#include "models/runtime/models.h"

// Byte positions of the variables.
constexpr u32 IOEVEPLAYER_C_PlayState = 0;    // int: 6 ready, 16 tracks running, 8 done
constexpr u32 IOEVEPLAYER_C_SavedState = 4;   // int: 6 not played, 8 played
constexpr u32 IOEVEPLAYER_C_EndSlots = 8;     // int array of 2: a set slot sends one end message
constexpr u32 IOEVEPLAYER_C_TwoTracks = 20;   // 2-D int array 1 x 5: element (0, i) at 28 + 4 i
constexpr u32 IOEVEPLAYER_C_Animated = 68;    // object array of 5
constexpr u32 IOEVEPLAYER_C_Owner = 92;       // int: factory key, -1 none
constexpr i32 IOEVEPLAYER_C_NbObjects = 5, IOEVEPLAYER_C_NbEndSlots = 2;
constexpr i32 IOEVEPLAYER_C_Ready = 6, IOEVEPLAYER_C_Running = 16, IOEVEPLAYER_C_Played = 8;
// The model's function run by a removal request; it has no native routine.
constexpr u32 IOEVEPLAYER_C_RemovalFunction = 0x0100000Fu;

extern const MOD_tdst_Model IOEVEPLAYER_gst_Model;
u8* IO_EventTrackPlayer_Vars(AI_tdst_Instance* instance);

// Table routines.
int IO_EventTrackPlayer_fn_Init();
int IO_EventTrackPlayer_fn_Restore();
int IO_EventTrackPlayer_fn_Listen();
int IO_EventTrackPlayer_fn_Play();
