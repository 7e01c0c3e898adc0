// The Global model: the always-present Global object (key 0x4E000254). It
// owns the game-wide services other models reach through short procedures
// (flags, the running-sequence counter, the game-state bits, the factory
// countdowns, the hero hold, the pad tables, environment particles, the
// interface menu) and, every frame, tracks both pads and plays the end fades.
#pragma once
#include <cstddef>

#include "base/math/math.h"
#include "models/runtime/models.h"
#include "platform/types.h"

struct OBJ_tdst_GameObject;

constexpr i32 GLOBAL_C_Pads = 2;
constexpr i32 GLOBAL_C_Buttons = 16;
constexpr i32 GLOBAL_C_FootStepKinds = 5;   // footstep indices 1..5
constexpr i32 GLOBAL_C_WeaponHitKinds = 6;  // weapon-hit indices 1..6

// The variable block (byte positions fixed by the model's variables file).
// The particle tables keep index n of the material in element n - 1.
struct Global_tdst_Vars {
  i32 i_Unused0;                                                  // +0
  MOD_tdst_Array1<float, 2> mf_PrevStick2Norm;                    // +4 right-stick length of the previous frame
  MOD_tdst_Array1<MATH_tdst_Vector, 2> mv_PrevStick2;             // +16 right stick of the previous frame
  MOD_tdst_Array1<MATH_tdst_Vector, 2> mv_StickSample;            // +44 latest settled left-stick sample
  MOD_tdst_Array1<float, 2> mf_StickSampleOldNorm;                // +72 length of the older sample
  MOD_tdst_Array2<float, 2, 16> mf_ButtonReleaseTime;             // +84 (button, pad): time of the last release
  MOD_tdst_Array1<MATH_tdst_Vector, 2> mv_StickSampleOld;         // +220 the sample before the latest
  MOD_tdst_Array1<float, 2> mf_StickChangeTime;                   // +248 when the left stick started to change
  i32 i_Unused260;                                                // +260
  i32 mi_WaitRelease;                                             // +264 swallow input until pad 0 is idle
  float mf_HeroHoldTime;                                          // +268 seconds the hero stays without control
  MOD_tdst_Array1<float, 2> mf_StickSampleNorm;                   // +272 length of the latest sample
  MOD_tdst_Array2<float, 2, 16> mf_ButtonPressTime;               // +284 (button, pad): time of the last press
  MOD_tdst_Array1<float, 2> mf_PrevStickNorm;                     // +420 left-stick length of the previous frame
  MOD_tdst_Array1<i32, 2> mi_StickChanging;                       // +432 1 while a left-stick change settles
  MOD_tdst_Array1<MATH_tdst_Vector, 2> mv_PrevStick;              // +444 left stick of the previous frame
  i32 mi_Type14EffectId;                                          // +472
  float mf_EndFadeTime;                                           // +476 start of the end's black fade, -1 none
  i32 mi_FrameReset;                                              // +480 0 at every run of the frame function
  MOD_tdst_Array1<MATH_tdst_Vector, 2> mv_Stick;                  // +484 left stick, negated, length at most 1
  i32 mi_EndActionMap;                                            // +512 map of end actions 1 and 2
  i32 mi_RestartCinematic;                                        // +516 cinematic of a restart changing map, -1 none
  i32 mi_EndAction;                                               // +520 0 none, 1..3, -1 done
  i32 mi_Trace;                                                   // +524 the frame function reports its name
  i32 mi_DebugMask;                                               // +528 debug bits 0x08, 0x10, 0x20
  i32 mi_FlashCountdown;                                          // +532 countdown of the end flash
  MOD_tdst_Array1<float, 2> mf_Stick2Norm;                        // +536 right-stick length
  i32 mi_SequenceCount;                                           // +548 running scripted sequences
  float mf_FlashTime;                                             // +552 start of the end flash, -1 none
  i32 i_Unused556;                                                // +556
  i32 mi_FactoryStoreDelay;                                       // +560 runs left before all factory data is stored
  MOD_tdst_Array1<MOD_tdst_ObjRef, 6> mo_WeaponHitParticles;      // +564 per weapon-hit index
  i32 mi_Type11EffectId;                                          // +592
  i32 mi_EndDone;                                                 // +596 end action 3 has faded out
  MOD_tdst_Array1<MATH_tdst_Vector, 2> mv_Stick2;                 // +600 right stick, negated
  MOD_tdst_Array1<MOD_tdst_ObjRef, 5> mo_Type2Particles;          // +628 per footstep index, particle type 2
  i32 mi_Flags;                                                   // +652 general flags word
  MOD_tdst_Array1<float, 2> mf_StickNorm;                         // +656 left-stick length
  i32 mi_FactoryResetDelay;                                       // +668 runs left before all factory data is dropped
  float mf_InputBlockTime;                                        // +672 non-zero: input reset until 0.4 s after it
  MOD_tdst_Array2<MOD_tdst_ObjRef, 5, 2> mo_FootStepParticles;    // +676 (slot, footstep index)
  MOD_tdst_Array2<MOD_tdst_ObjRef, 5, 2> mo_Type3Particles;       // +724 (slot, footstep index), particle type 3
  i32 mi_StageEdge;                                               // +772 0, 1 on the first run of a request, then 2
  float mf_MapChangeTime;                                         // +776 start of a map change, -1 none
  i32 mi_FlashEffectId;                                           // +780 the white flash fade, -1 none
  i32 mi_StageRequest;                                            // +784 read by Global_UpdateStageEdge
};
static_assert(offsetof(Global_tdst_Vars, mf_ButtonReleaseTime) == 84);
static_assert(offsetof(Global_tdst_Vars, mv_StickSampleOld) == 220);
static_assert(offsetof(Global_tdst_Vars, mi_WaitRelease) == 264);
static_assert(offsetof(Global_tdst_Vars, mf_ButtonPressTime) == 284);
static_assert(offsetof(Global_tdst_Vars, mv_PrevStick) == 444);
static_assert(offsetof(Global_tdst_Vars, mv_Stick) == 484);
static_assert(offsetof(Global_tdst_Vars, mi_SequenceCount) == 548);
static_assert(offsetof(Global_tdst_Vars, mo_WeaponHitParticles) == 564);
static_assert(offsetof(Global_tdst_Vars, mv_Stick2) == 600);
static_assert(offsetof(Global_tdst_Vars, mf_StickNorm) == 656);
static_assert(offsetof(Global_tdst_Vars, mo_FootStepParticles) == 676);
static_assert(offsetof(Global_tdst_Vars, mo_Type3Particles) == 724);
static_assert(offsetof(Global_tdst_Vars, mi_StageRequest) == 784);
static_assert(sizeof(Global_tdst_Vars) == 788);

extern const MOD_tdst_Model GLOBAL_gst_Model;
inline Global_tdst_Vars* Global_Vars(AI_tdst_Instance* instance) {
  return MOD_VarsOf<Global_tdst_Vars>(GLOBAL_gst_Model, instance);
}

// Game-state object variables the model reads or writes.
constexpr u32 GLOBAL_C_GameStateKey = 0xcc00008eu;
constexpr u32 GLOBAL_C_GsMapEntry = 0, GLOBAL_C_GsStateBits = 148, GLOBAL_C_GsDebugEnabled = 216,
              GLOBAL_C_GsRequestedMap = 240, GLOBAL_C_GsMapRequestState = 256, GLOBAL_C_GsTargetMap = 272,
              GLOBAL_C_GsReinitRequest = 276, GLOBAL_C_GsCurrentMap = 296;

// An integer of the game-state object, by byte offset; 0 (and no write)
// while the loaded worlds hold no game-state object.
i32 Global_GameStateInt(u32 at);
void Global_SetGameStateInt(u32 at, i32 value);

// Table routines (rows of the model link table).
int Global_fn_Init();
int Global_fn_UpdateInput();
int Global_fn_CreateType11Effect();
int Global_fn_CreateType14Effect();

// Procedures: the Global object first; out arguments are written only.
void Global_SetFlags(OBJ_tdst_GameObject* global, i32 set, i32 clear);
void Global_TestFlags(OBJ_tdst_GameObject* global, i32* out, i32 mask);
void Global_TestDebugMask(OBJ_tdst_GameObject* global, i32* out, i32 mask);
// The masked bit of the game-state object's bits itself (32 for bit 5).
void Global_GetGameStateBit(OBJ_tdst_GameObject* global, i32* out, i32 bit);
void Global_SetGameStateBit(OBJ_tdst_GameObject* global, i32 bit, i32 set);
void Global_IncSequenceCount(OBJ_tdst_GameObject* global);
void Global_DecSequenceCount(OBJ_tdst_GameObject* global);
// 1 while a scripted sequence runs (the hero's button codes wait).
void Global_IsSequenceRunning(OBJ_tdst_GameObject* global, i32* out);
void Global_SetFactoryStoreDelay(OBJ_tdst_GameObject* global, i32 runs);
void Global_IsFactoryStoreIdle(OBJ_tdst_GameObject* global, i32* out);
void Global_UpdateFactoryStore(OBJ_tdst_GameObject* global);
void Global_UpdateFactoryReset(OBJ_tdst_GameObject* global);
void Global_UpdateStageEdge(OBJ_tdst_GameObject* global);
void Global_HoldHeroFor(OBJ_tdst_GameObject* global, float seconds);
void Global_UpdateHeroHold(OBJ_tdst_GameObject* global);
void Global_fn_fGetButtonPressTime(OBJ_tdst_GameObject* global, float* out, i32 pad, i32 button);
void Global_ResetInput(OBJ_tdst_GameObject* global);
void Global_OpenInterfaceMenu(OBJ_tdst_GameObject* global);
void Global_SaveGameRequest(OBJ_tdst_GameObject* global);
// Particles of the touched material's particle word at the position (type
// 0 footsteps, 1 weapon hits, 2 and 3 further ground effects).
void Global_fn_GenerateEnvironmentParticles(OBJ_tdst_GameObject* global, i32 type, i32 word,
                                            const MATH_tdst_Vector* position, const MATH_tdst_Vector* normal);
// Map changes: the target map (a world-list key, -1 the current one) and
// entry recorded in the game-state object, input blocked, the screen black,
// the world frozen; half a second later the map-change function restarts
// the world in place or asks for the other map.
void Global_ChangeMap(OBJ_tdst_GameObject* global, i32 map, i32 entry);
void Global_ChangeMapTo(OBJ_tdst_GameObject* global, i32 map);
// The map and entry the game-state object holds again: the retry.
void Global_ReloadCurrentMap(OBJ_tdst_GameObject* global);
void Global_RestartFromCheckpoint(OBJ_tdst_GameObject* global);
int Global_fn_MapChange();
// End actions.
void Global_RunEndAction(OBJ_tdst_GameObject* global);
