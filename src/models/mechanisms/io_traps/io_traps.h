// The mechanical traps: one model drives every trap, its kind choosing the
// weapon parts, the motion and the hits. A trigger (message, saved state or
// start) runs the activation cycle on track 2: start phase, armed rounds with
// reset pauses until a stop, end phase, idle. While armed the trap hits the
// actors in its zone or touching its weapon parts.
//
// Procedures take the trap first; out arguments are written only when the
// trap's variables bind.
#pragma once
#include "base/math/math.h"
#include "models/runtime/models.h"

struct AI_tdst_Message;
struct OBJ_tdst_GameObject;

// Byte positions of the trap's variables.
constexpr u32 IOTRAPS_C_Armed = 0;                // int: 1 while the hit zones are active
constexpr u32 IOTRAPS_C_ActivationTime = 4;       // float: game time a kind-1 activation began
constexpr u32 IOTRAPS_C_MovingPosition = 12;      // vector
constexpr u32 IOTRAPS_C_HitTimes = 24;            // float[2]: when each remembered actor was hit
constexpr u32 IOTRAPS_C_HitActors = 36;           // object[2]: actors hit recently
constexpr u32 IOTRAPS_C_State = 48;               // int: activation state 0-9
constexpr u32 IOTRAPS_C_PendingTriggers = 52;     // int
constexpr u32 IOTRAPS_C_StateTime = 56;           // float: game time the state began, 0 not stamped
constexpr u32 IOTRAPS_C_TravelTarget = 68;        // float
constexpr u32 IOTRAPS_C_Travel = 72;              // float
constexpr u32 IOTRAPS_C_StopRequested = 76;       // int
constexpr u32 IOTRAPS_C_StopCount = 80;           // int
constexpr u32 IOTRAPS_C_LayerFactor = 84;         // float
constexpr u32 IOTRAPS_C_LayerBaseWeight = 88;     // float
constexpr u32 IOTRAPS_C_LayerFactorTarget = 92;   // float
constexpr u32 IOTRAPS_C_TriggerActor = 96;        // object
constexpr u32 IOTRAPS_C_InitialSight = 100;       // vector
constexpr u32 IOTRAPS_C_EffectsOff = 112;         // int
constexpr u32 IOTRAPS_C_InitialPosition = 116;    // vector
constexpr u32 IOTRAPS_C_HitValue = 128;           // int
constexpr u32 IOTRAPS_C_TravelSpeed = 132;        // float: travel per second
constexpr u32 IOTRAPS_C_HitSide = 136;            // int
constexpr u32 IOTRAPS_C_HitType = 140;            // int
constexpr u32 IOTRAPS_C_Parts = 144;              // object[3]: weapon parts (0 channel 10, 2 channel 20)
constexpr u32 IOTRAPS_C_DebugReport = 160;        // int
constexpr u32 IOTRAPS_C_TrapKind = 164;           // int: 1-9 or 12
constexpr u32 IOTRAPS_C_GrabVictims = 168;        // int
constexpr u32 IOTRAPS_C_HitMemoryTime = 172;      // float
constexpr u32 IOTRAPS_C_Effect1 = 176;            // object
constexpr u32 IOTRAPS_C_EndDelay = 180;           // float
constexpr u32 IOTRAPS_C_Effect2 = 184;            // object
constexpr u32 IOTRAPS_C_EffectsOffApplied = 188;  // int
constexpr u32 IOTRAPS_C_StartTriggered = 192;     // int
constexpr u32 IOTRAPS_C_PlayStartAction = 196;    // int
constexpr u32 IOTRAPS_C_ActiveLayerFactor = 200;  // float
constexpr u32 IOTRAPS_C_Effect3 = 204;            // object
constexpr u32 IOTRAPS_C_ActiveDelay = 212;        // float
constexpr u32 IOTRAPS_C_StartDelay = 216;         // float
constexpr u32 IOTRAPS_C_DirectionA = 220;         // int
constexpr u32 IOTRAPS_C_RearmDelay = 224;         // float
constexpr u32 IOTRAPS_C_ArmedApplied = 232;       // int
constexpr u32 IOTRAPS_C_Owner = 236;              // int: factory key, -1 none
constexpr u32 IOTRAPS_C_FrameCount = 240;         // int
constexpr u32 IOTRAPS_C_PlayEndAction = 244;      // int
constexpr u32 IOTRAPS_C_TravelOut = 248;          // float
constexpr u32 IOTRAPS_C_DirectionB = 252;         // int
constexpr u32 IOTRAPS_C_ResetDelay = 256;         // float

constexpr i32 IOTRAPS_C_NbHitSlots = 2, IOTRAPS_C_NbParts = 3;
// Objects a query may find at most (the query list's capacity).
constexpr i32 IOTRAPS_C_QueryCapacity = 32;

// Keys of the trap's functions.
constexpr u32 IOTRAPS_C_HandleMessagesKey = 0x080000DDu, IOTRAPS_C_SetUpKindKey = 0x320029C5u,
              IOTRAPS_C_ActivePhaseKey = 0x080000DEu, IOTRAPS_C_DestroyKey = 0x32001FD2u,
              IOTRAPS_C_ResetKey = 0x32000009u, IOTRAPS_C_StartKey = 0x3200000Au,
              IOTRAPS_C_StartPhaseKey = 0x32001C0Cu, IOTRAPS_C_EndPhaseKey = 0x32001C0Du,
              IOTRAPS_C_SyncFrameKey = 0x330057CBu, IOTRAPS_C_SaveKey = 0x320389F6u;

extern const MOD_tdst_Model IOTRAPS_gst_Model;
u8* IO_Traps_Vars(AI_tdst_Instance* instance);

// Table routines.
int IO_Traps_HandleMessages();
int IO_Traps_SetUpKind();
int IO_Traps_ActivePhase();
int IO_Traps_Destroy();
int IO_Traps_Reset();
int IO_Traps_Start();
int IO_Traps_StartPhase();
int IO_Traps_EndPhase();
int IO_Traps_SyncFrame();
int IO_Traps_Save();

// Set-up, saving and animation.
void IO_Traps_fn_SaveState(OBJ_tdst_GameObject* trap);
void IO_Traps_fn_RestoreState(OBJ_tdst_GameObject* trap);
void IO_Traps_fn_AttachWeapon(OBJ_tdst_GameObject* trap, OBJ_tdst_GameObject** out, i32 channel,
                              OBJ_tdst_GameObject* weaponTemplate);
void IO_Traps_fn_SetLayerFactorTarget(OBJ_tdst_GameObject* trap, float target);
void IO_Traps_fn_PlayAction(OBJ_tdst_GameObject* trap, i32 action);
void IO_Traps_fn_UpdateLayerFactor(OBJ_tdst_GameObject* trap);
void IO_Traps_fn_ResetPosition(OBJ_tdst_GameObject* trap);

// The activation cycle.
void IO_Traps_fn_Trigger(OBJ_tdst_GameObject* trap, OBJ_tdst_GameObject* actor);
void IO_Traps_fn_RequestStop(OBJ_tdst_GameObject* trap);
void IO_Traps_fn_SetState(OBJ_tdst_GameObject* trap, i32 state);
void IO_Traps_fn_SetHitValue(OBJ_tdst_GameObject* trap, i32 value);
void IO_Traps_fn_SetBladeWallSide(OBJ_tdst_GameObject* trap);
// 2 beyond the line 4 m along +X, 1 beyond the one at -4 m, 0 between.
void IO_Traps_fn_GetSideOfPoint(OBJ_tdst_GameObject* trap, i32* out, const MATH_tdst_Vector* point);
void IO_Traps_fn_IsHeroCaught(OBJ_tdst_GameObject* trap, i32* out);
void IO_Traps_fn_IsKind1Done(OBJ_tdst_GameObject* trap, i32* out);
void IO_Traps_fn_SpawnKind1Effects(OBJ_tdst_GameObject* trap);
void IO_Traps_fn_SpawnKind8Effect(OBJ_tdst_GameObject* trap);
void IO_Traps_fn_EndKind5(OBJ_tdst_GameObject* trap);
void IO_Traps_fn_EndKind8(OBJ_tdst_GameObject* trap);
void IO_Traps_fn_EndKind9(OBJ_tdst_GameObject* trap);
void IO_Traps_fn_StartKind1(OBJ_tdst_GameObject* trap);
void IO_Traps_fn_StartKind3(OBJ_tdst_GameObject* trap);
void IO_Traps_fn_StartKind4(OBJ_tdst_GameObject* trap);
void IO_Traps_fn_StartKind5(OBJ_tdst_GameObject* trap);
void IO_Traps_fn_StartKind6(OBJ_tdst_GameObject* trap);
void IO_Traps_fn_StartKind8(OBJ_tdst_GameObject* trap);
void IO_Traps_fn_StartKind9(OBJ_tdst_GameObject* trap);
// Moves a kind-5, 8 or 9 trap along its travel; out 1 when it is back at 0
// with a stop pending.
void IO_Traps_fn_StepMovingKind(OBJ_tdst_GameObject* trap, i32* done);
// out = 0: the done test of the kinds that never end a round by themselves.
void AIC_ProcGetZero(OBJ_tdst_GameObject* object, i32* out);

// Hits.
void IO_Traps_fn_ArmHitZones(OBJ_tdst_GameObject* trap);
void IO_Traps_fn_DisarmHitZones(OBJ_tdst_GameObject* trap);
void IO_Traps_fn_DetectHits(OBJ_tdst_GameObject* trap);
void IO_Traps_fn_RememberHitActor(OBJ_tdst_GameObject* trap, i32* out, OBJ_tdst_GameObject* actor);
void IO_Traps_fn_ForgetHitActors(OBJ_tdst_GameObject* trap);
void IO_Traps_fn_ExpireHitActors(OBJ_tdst_GameObject* trap);
void IO_Traps_fn_SendHit(OBJ_tdst_GameObject* trap, OBJ_tdst_GameObject* victim, OBJ_tdst_GameObject* hitter);
void IO_Traps_fn_ReleaseHeldActors(OBJ_tdst_GameObject* trap);

// The sliding part's travel.
void IO_Traps_fn_SetTravelTarget(OBJ_tdst_GameObject* trap, float target);
void IO_Traps_fn_UpdateTravel(OBJ_tdst_GameObject* trap);
void IO_Traps_fn_IsTravelDone(OBJ_tdst_GameObject* trap, i32* out);

// The hurt message the trap gives an actor standing in it.
void Trap_fn_BuildHurtMessage(OBJ_tdst_GameObject* trap, AI_tdst_Message* out, OBJ_tdst_GameObject* actor);
