// The power source: an object the hero draws a resource from. It registers
// with the interactive-object hub as type 12; the hero finds the nearest one,
// reads its kind and draws from its amount. Kind 1 is endless, kind 3 holds
// one unit, kind 0 is a data error holding 50; kind 2 is a single pick-up
// that hovers and pulses, carries four effect copies and a particle copy,
// fades away over 2.5 s once taken and removes its effects two seconds
// after that. A taken kind-2 source stays taken under its owner key.
#pragma once
#include "models/runtime/models.h"

struct OBJ_tdst_GameObject;

// Byte positions of the source's variables.
constexpr u32 IOPOWER_C_LayerIndex = 0;       // int: texture layer 0-3 shown (kinds other than 2)
constexpr u32 IOPOWER_C_Claimed = 4;          // int: set by the hero when it starts taking a kind-2 source
constexpr u32 IOPOWER_C_GlowTime = 8;         // float: set-up time (kind 2) or time of the last layer change
constexpr u32 IOPOWER_C_Removed = 12;         // int: 1 after the off message
constexpr u32 IOPOWER_C_TakenTime = 16;       // float: game time taken, 0 = not taken
constexpr u32 IOPOWER_C_HoverClock = 20;      // float: seconds of hovering
constexpr u32 IOPOWER_C_EmptyListener = 24;   // object: told when the source is gone
constexpr u32 IOPOWER_C_PulsePhase = 28;      // float: progress 0..1 of the scale pulse
constexpr u32 IOPOWER_C_PulseScaleB = 32;     // float: scale at the end of the pulse
constexpr u32 IOPOWER_C_PulseScaleA = 36;     // float: scale at the start of the pulse
constexpr u32 IOPOWER_C_Relay = 40;           // object: receives the on and off messages
constexpr u32 IOPOWER_C_Kind = 48;            // int: 0 error, 1 endless, 2 single pick-up, 3 one unit
constexpr u32 IOPOWER_C_ClearedAtSetup = 52;  // int
constexpr u32 IOPOWER_C_ModifierObject = 60;  // object: carries the type-23 modifier (first effect slot)
constexpr u32 IOPOWER_C_FadeEffect1 = 64;     // object
constexpr u32 IOPOWER_C_FadeEffect2 = 68;     // object
constexpr u32 IOPOWER_C_FadeEffect3 = 72;     // object
constexpr u32 IOPOWER_C_BurstObject = 76;     // object: particle object (last effect slot)
constexpr u32 IOPOWER_C_PulseTime = 80;       // float: seconds of one scale pulse
constexpr u32 IOPOWER_C_Amount = 84;          // float: amount left, -1 endless
constexpr u32 IOPOWER_C_HoverDivisor = 88;    // float: the hover offsets are divided by it
constexpr u32 IOPOWER_C_Owner = 92;           // key: factory key, -1 none
constexpr u32 IOPOWER_C_BasePosition = 96;    // vector: centre of the hovering
constexpr u32 IOPOWER_C_FadePhase = 108;      // int: bit 0x1 fade start applied, bit 0x2 burst started

// The five effect slots, in order.
constexpr u32 IOPOWER_C_EffectSlots[5] = {IOPOWER_C_ModifierObject, IOPOWER_C_FadeEffect1, IOPOWER_C_FadeEffect2,
                                          IOPOWER_C_FadeEffect3, IOPOWER_C_BurstObject};
// The effect templates copied into the five slots.
constexpr u32 IOPOWER_C_EffectTemplates[5] = {0x2E00520Bu, 0x2E0069AFu, 0x2E0069AEu, 0x2E004BF6u, 0x24017B06u};

// The hub's type number of power sources.
constexpr i32 IOPOWER_C_HubType = 12;
// The data id of the glow's type-23 modifier.
constexpr i32 IOPOWER_C_GlowModifier = -3;

// Keys of the model's functions.
constexpr u32 IOPOWER_C_InitKey = 0x320000D8u, IOPOWER_C_SetupKey = 0x320000D9u, IOPOWER_C_RestoreKey = 0x320000D7u,
              IOPOWER_C_ListenKey = 0x320000DAu, IOPOWER_C_HoverKey = 0x3300012Cu, IOPOWER_C_GlowKey = 0x330007A0u,
              IOPOWER_C_ExpireKey = 0x3300012Eu, IOPOWER_C_CleanupKey = 0x32001167u,
              IOPOWER_C_FadeOutKey = 0x24017AF8u, IOPOWER_C_SaveKey = 0x3203FB35u;

extern const MOD_tdst_Model IOPOWER_gst_Model;
u8* IO_PowerSource_Vars(AI_tdst_Instance* instance);

// Table routines.
int IO_PowerSource_fn_Init();
int IO_PowerSource_fn_Setup();
int IO_PowerSource_fn_Restore();
int IO_PowerSource_fn_Listen();
int IO_PowerSource_fn_Hover();
int IO_PowerSource_fn_Glow();
int IO_PowerSource_fn_Expire();
int IO_PowerSource_fn_Cleanup();
int IO_PowerSource_FadeOut();
int IO_PowerSource_Save();

// Queries of the hero.
void IO_PowerSource_IsClaimed(OBJ_tdst_GameObject* source, i32* out);
// Sets or clears the hero's claim without switching the context to the source.
void IoObject_SetUseFlag(OBJ_tdst_GameObject* source, i32 flag);
void IO_PowerSource_GetAmount(OBJ_tdst_GameObject* source, float* out);
// The kind as a float.
void IO_PowerSource_GetKind(OBJ_tdst_GameObject* source, float* out);
// Takes up to `wanted` from the amount: out = what was taken. An endless
// source (-1) gives -1 once and is then empty.
void IO_PowerSource_Draw(OBJ_tdst_GameObject* source, float* taken, float wanted);
// The taken state of a kind-2 source under the owner key (generated objects
// store nothing).
void IO_PowerSource_SaveState(OBJ_tdst_GameObject* source);
void IO_PowerSource_LoadState(OBJ_tdst_GameObject* source);
