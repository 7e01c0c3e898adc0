// The staged breakable: an obstacle with 90 points that breaks in three
// stages under hits (at 60, 30 and 0 points), each stage with its sound, a
// timed-queue entry and up to ten delayed effect elements; the last stage
// also plays a music, shakes the camera, hides the obstacle and tells the
// hub's listeners. A separate set of part objects gives the whole or the
// broken look. Points and look are saved under the owner key.
#pragma once
#include "models/runtime/models.h"

struct OBJ_tdst_GameObject;

// Byte positions of the variables. 2-D arrays are 10 emitters x 3 stages,
// element (i, s) at offset + 8 + 4 (i + 10 s).
constexpr u32 IOSTAGED_C_EmitTimes = 0;          // float[10 x 3]
constexpr u32 IOSTAGED_C_BrokenLook = 128;       // int
constexpr u32 IOSTAGED_C_Points = 132;           // float
constexpr u32 IOSTAGED_C_Stage = 136;            // int: 0-12, 12 destroyed
constexpr u32 IOSTAGED_C_Emitted = 140;          // int[10 x 3]
constexpr u32 IOSTAGED_C_EmitDelays = 268;       // float[10 x 3]
constexpr u32 IOSTAGED_C_StageSound = 396;       // sound event
constexpr u32 IOSTAGED_C_FinalMusic = 400;       // sound event
constexpr u32 IOSTAGED_C_ListenerValue = 404;    // int: -1 none
constexpr u32 IOSTAGED_C_BrokenParts = 408;      // object[3]
constexpr u32 IOSTAGED_C_HeroProgressIndex = 424;// int: -1 none
constexpr u32 IOSTAGED_C_EffectOwners = 428;     // object[10 x 3]
constexpr u32 IOSTAGED_C_Emitters = 556;         // object[10 x 3]
constexpr u32 IOSTAGED_C_WholeParts = 684;       // object[3]
constexpr u32 IOSTAGED_C_Owner = 700;            // int: factory key, -1 none
constexpr u32 IOSTAGED_C_FinalSound = 704;       // sound event
constexpr u32 IOSTAGED_C_HitThreshold = 708;     // int

constexpr i32 IOSTAGED_C_NbEmitters = 10, IOSTAGED_C_NbStages = 3, IOSTAGED_C_NbParts = 3;
constexpr i32 IOSTAGED_C_Destroyed = 12;
constexpr float IOSTAGED_C_FullPoints = 90.0f;

extern const MOD_tdst_Model IOSTAGED_gst_Model;
u8* IO_StagedBreakable_Vars(AI_tdst_Instance* instance);

// Byte position of element (emitter, stage) of a 2-D array variable.
constexpr u32 IOSTAGED_At(u32 array, i32 emitter, i32 stage) {
  return array + 8 + 4 * static_cast<u32>(emitter + IOSTAGED_C_NbEmitters * stage);
}

int IO_StagedBreakable_fn_Init();
int IO_StagedBreakable_fn_Listen();
int IO_StagedBreakable_fn_Stages();
int IO_StagedBreakable_fn_Save();
int IO_StagedBreakable_fn_Restore();

// The broken look: broken parts shown, whole parts hidden.
void IO_StagedBreakable_SetBroken(OBJ_tdst_GameObject* breakable);
// The whole look.
void IO_StagedBreakable_ShowWhole(OBJ_tdst_GameObject* breakable);
void IO_StagedBreakable_SaveState(OBJ_tdst_GameObject* breakable);
void IO_StagedBreakable_LoadState(OBJ_tdst_GameObject* breakable);
// Adds the stage's due elements; done is 0 while one still waits.
void IO_StagedBreakable_EmitStage(OBJ_tdst_GameObject* breakable, i32* done, i32 stage);
void IO_StagedBreakable_ResetStage(OBJ_tdst_GameObject* breakable, i32 stage);
void IO_StagedBreakable_StartStage(OBJ_tdst_GameObject* breakable, i32 stage);
void IO_StagedBreakable_EnableCollision(OBJ_tdst_GameObject* breakable);
void IO_StagedBreakable_DisableCollision(OBJ_tdst_GameObject* breakable);
void IO_StagedBreakable_GetHitThreshold(OBJ_tdst_GameObject* breakable, i32* out);
