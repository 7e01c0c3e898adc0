// The sand bird (model SandBird): a flying sand creature that lives in
// groups on perches. Its owner (a spawner) places it on a perch, wakes it or
// engages it; it idles and shuffles with its neighbours, flies a waypoint
// network and, engaged, closes in on the hero and attacks him with dives,
// hovering attacks, attacks on a wall-running hero and chases. Hits slow it,
// knock it down or kill it; a finished bird hands its death to a double.
//
// Every procedure takes the bird first and runs inside a procedure frame on
// it. A bird whose variables do not bind to the layout below answers 0 and
// changes nothing.
#pragma once
#include "models/runtime/models.h"

struct MATH_tdst_Vector;
struct OBJ_tdst_GameObject;

namespace SandBirdVar {
constexpr u32 a_SpotTimes = 0;           // float[6]: header word at 0; start times of the damage spots
constexpr u32 f_WaitDuration = 28;       // float
constexpr u32 v_PrevSpeed = 36;          // vector: speed of the previous frame
constexpr u32 i_ActStepBack = 48;        // int
constexpr u32 o_Owner = 52;              // object: its spawner
constexpr u32 b_RetrieveRequested = 56;  // int: the hero asked to retrieve it
constexpr u32 i_ActPeck = 60;            // int
constexpr u32 f_WaitStart = 64;          // float
constexpr u32 f_SlowStart = 68;          // float: last slowing hit, also the death
constexpr u32 i_State = 72;              // int: 1 perched, 2 flying, 3 attacking, 4 dying, 6 removed
constexpr u32 f_Life = 76;               // float
constexpr u32 o_Waypoint = 84;           // object
constexpr u32 v_Speed = 96;              // vector
constexpr u32 f_DiveSpeed = 108;         // float
constexpr u32 i_ActStepAside = 112;      // int
constexpr u32 a_SpotStates = 120;        // int[6]: header word at 120; states of the damage spots
constexpr u32 f_TimeFactor = 148;        // float: 1 normal, down to 0.05 slowed
constexpr u32 f_AttackStart = 156;       // float
constexpr u32 v_Destination = 160;       // vector
constexpr u32 f_Bank = 172;              // float: smoothed bank angle
constexpr u32 i_Interaction = 176;       // int: its interaction state
constexpr u32 i_StateCode = 180;         // int
constexpr u32 i_StepCount = 232;         // int: side steps made on the perch
constexpr u32 i_PerchSide = 236;         // int: 1 or 2
constexpr u32 i_HitCount = 244;          // int: victims of the running attack
constexpr u32 a_HitObjects = 248;        // object[3]: header word at 248, entries from 252
constexpr u32 f_FlapWeight = 264;        // float
constexpr u32 i_Flags = 268;             // int: 2 slowed, bit 31 activated
constexpr u32 f_DeathTime = 272;         // float
constexpr u32 o_Network = 284;           // network of its perch
constexpr u32 o_HitEffect = 292;         // object
constexpr u32 o_RepulseEffect = 300;     // object
constexpr u32 f_WaitMin = 304;           // float
constexpr u32 o_Neighbour = 308;         // object
constexpr u32 v_Position = 312;          // vector: its position as its frame keeps it
constexpr u32 f_WaitMax = 324;           // float
constexpr u32 b_InActorList = 328;       // int
constexpr u32 f_MinFlySpeed = 332;       // float
constexpr u32 f_LieDuration = 336;       // float
constexpr u32 f_MaxFlySpeed = 340;       // float
constexpr u32 o_DoubleTemplate = 344;    // object
constexpr u32 v_Sight = 348;             // vector
constexpr u32 o_Pelvis = 360;            // object: carries the damage spots and the disintegration
constexpr u32 f_MaxSpeed = 368;          // float
constexpr u32 f_BrakeDistance = 372;     // float
constexpr u32 b_Engaged = 376;           // int
constexpr u32 f_Damage = 384;            // float
constexpr u32 b_FallOnRelease = 388;     // int
constexpr u32 f_MaxLife = 392;           // float
constexpr u32 f_MinSpeed = 400;          // float
constexpr u32 o_PathProvider = 404;      // object: hands it attack and hover points
}  // namespace SandBirdVar

constexpr i32 SANDBIRD_C_Spots = 6;
constexpr i32 SANDBIRD_C_HitObjects = 3;
extern const MOD_tdst_Model SANDBIRD_gst_Model;

// Keys of the bird's functions.
constexpr u32 SANDBIRD_C_KeyInit = 0x33000905u;
constexpr u32 SANDBIRD_C_KeyJoinActorList = 0x33000906u;
constexpr u32 SANDBIRD_C_KeyLeaveActorLists = 0x3300090au;
constexpr u32 SANDBIRD_C_KeyFlyToWaypoint = 0x0a0005a3u;
constexpr u32 SANDBIRD_C_KeyPerchIdle = 0x0a0005a4u;
constexpr u32 SANDBIRD_C_KeyUpdate = 0x0a0005a8u;
constexpr u32 SANDBIRD_C_KeyFallDead = 0x0a0005aeu;
constexpr u32 SANDBIRD_C_KeyEndDeath = 0x0a0005b7u;
constexpr u32 SANDBIRD_C_KeyReadMessages = 0x0a0005b9u;
constexpr u32 SANDBIRD_C_KeyCloseIn = 0x3300091cu;
constexpr u32 SANDBIRD_C_KeyDive = 0x3300091eu;
constexpr u32 SANDBIRD_C_KeyApproach = 0x3300092au;
constexpr u32 SANDBIRD_C_KeyDestroyLater = 0x0a000652u;
constexpr u32 SANDBIRD_C_KeyTakeOffDelay = 0x6c000226u;
constexpr u32 SANDBIRD_C_KeyReportOnly = 0x330051d1u;
constexpr u32 SANDBIRD_C_KeyHoverAttack = 0x6c000184u;
constexpr u32 SANDBIRD_C_KeyDiveMissed = 0x6c000186u;
constexpr u32 SANDBIRD_C_KeyHurtReaction = 0x6c000196u;
constexpr u32 SANDBIRD_C_KeyGetUp = 0x6c0001b3u;
constexpr u32 SANDBIRD_C_KeyLieOnGround = 0x6c0001b6u;
constexpr u32 SANDBIRD_C_KeyRetrieved = 0x6c0001b8u;
constexpr u32 SANDBIRD_C_KeyKnockedDown = 0x6c0001beu;
constexpr u32 SANDBIRD_C_KeyRepulsed = 0x6c0001c1u;
constexpr u32 SANDBIRD_C_KeyRetrievedStanding = 0x6c0001c7u;
constexpr u32 SANDBIRD_C_KeyWallingAttackEnd = 0x6c0001cdu;
constexpr u32 SANDBIRD_C_KeyDeadOnGround = 0x6c000220u;
constexpr u32 SANDBIRD_C_KeySpawnDeathDouble = 0x6c0002ccu;
constexpr u32 SANDBIRD_C_KeyChase = 0x6c00031eu;
constexpr u32 SANDBIRD_C_KeyWallAttack = 0x6c000320u;
constexpr u32 SANDBIRD_C_KeyPerchProbe = 0x6c000351u;
constexpr u32 SANDBIRD_C_KeyPerchPoke = 0x6c000353u;
constexpr u32 SANDBIRD_C_KeyStepBack = 0x6c000355u;
constexpr u32 SANDBIRD_C_KeyPoked = 0x6c00038cu;

// Table routines (on the current object).
int SandBird_Init();
int SandBird_JoinActorList();
int SandBird_LeaveActorLists();
int SandBird_bhv_FlyToWaypoint();
int SandBird_bhv_PerchIdle();
int SandBird_Update();
int SandBird_bhv_FallDead();
int SandBird_bhv_EndDeath();
int SandBird_ReadMessages();
int SandBird_bhv_CloseIn();
int SandBird_bhv_Dive();
int SandBird_bhv_Approach();
int SandBird_bhv_DestroyLater();
int SandBird_bhv_TakeOffDelay();
int SandBird_ReportOnly();
int SandBird_bhv_HoverAttack();
int SandBird_bhv_DiveMissed();
int SandBird_bhv_HurtReaction();
int SandBird_bhv_GetUp();
int SandBird_bhv_LieOnGround();
int SandBird_bhv_Retrieved();
int SandBird_bhv_RetrievedStanding();  // the same routine as the one above
int SandBird_bhv_KnockedDown();
int SandBird_bhv_Repulsed();
int SandBird_bhv_WallingAttackEnd();
int SandBird_bhv_DeadOnGround();
int SandBird_bhv_SpawnDeathDouble();
int SandBird_bhv_Chase();
int SandBird_bhv_WallAttack();
int SandBird_bhv_PerchProbe();
int SandBird_bhv_PerchPoke();
int SandBird_bhv_StepBack();
int SandBird_bhv_Poked();

// The hero's interaction of the type (1 to 8) with the bird, started;
// out 1 when the bird takes it, 0 for any other type.
void SandBird_fn_HeroInteraction(OBJ_tdst_GameObject* bird, i32* out, i32 type);
// f_Life rounded to the nearest integer.
void SandBird_fn_GetLife(OBJ_tdst_GameObject* bird, i32* out);
void SandBird_fn_GetInteraction(OBJ_tdst_GameObject* bird, i32* out);
// The path provider's approach answer; 0 without a provider.
void SandBird_fn_MayApproachTarget(OBJ_tdst_GameObject* bird, i32* out);

// Messages: a hurt (out 1 when it took a reaction that ends the reading of
// the hurt), a control order (out always 0).
void SandBird_fn_ProcessHurtMessage(OBJ_tdst_GameObject* bird, i32* out, const AI_tdst_Message* message);
void SandBird_fn_ProcessControlMessage(OBJ_tdst_GameObject* bird, i32* out, const AI_tdst_Message* message);

// Life cycle.
void SandBird_fn_Activate(OBJ_tdst_GameObject* bird);
void SandBird_fn_Remove(OBJ_tdst_GameObject* bird);
// The owner (a spawner) told that the bird leaves it; o_Owner = 0.
void SandBird_fn_ReleaseFromOwner(OBJ_tdst_GameObject* bird);
// For spawners: the owner's link flag cleared, the owner and provider
// forgotten, the fall of a released bird.
void SandBird_fn_ReleaseOwnerLink(OBJ_tdst_GameObject* bird);
void SandBird_fn_ForgetOwner(OBJ_tdst_GameObject* bird, OBJ_tdst_GameObject* object);
void SandBird_fn_FallOnRelease(OBJ_tdst_GameObject* bird, i32 raiseRewindTime);

// Flight.
void SandBird_fn_SteerStep(OBJ_tdst_GameObject* bird, MATH_tdst_Vector* out, const MATH_tdst_Vector* destination);
void SandBird_fn_Steer(OBJ_tdst_GameObject* bird, MATH_tdst_Vector* out, const MATH_tdst_Vector* destination,
                       MATH_tdst_Vector* speed);
void SandBird_fn_AnimateFlight(OBJ_tdst_GameObject* bird);
void SandBird_fn_TakeOff(OBJ_tdst_GameObject* bird);
void SandBird_fn_ScheduleTakeOff(OBJ_tdst_GameObject* bird);
void SandBird_fn_StartCloseIn(OBJ_tdst_GameObject* bird);
void SandBird_fn_GetAttackPoint(OBJ_tdst_GameObject* bird, MATH_tdst_Vector* out);
// The squared horizontal distance from the bird to the point while the
// hero's behaviour is 7, 8, 9 or 15, else 999.
void SandBird_fn_GetHeroDistanceXY(OBJ_tdst_GameObject* bird, float* out, const MATH_tdst_Vector* point);

// Attacks.
void SandBird_fn_StartApproach(OBJ_tdst_GameObject* bird);
void SandBird_fn_StartHoverAttack(OBJ_tdst_GameObject* bird);
void SandBird_fn_StartWallAttack(OBJ_tdst_GameObject* bird);
void SandBird_fn_StartChase(OBJ_tdst_GameObject* bird);
// The repulsion from the hero.
void SandBird_fn_Repulse(OBJ_tdst_GameObject* bird);
// The weapon test of the running attack: zone 3's touching objects get the
// hurt once each, three victims at most per attack. out = the victims so far.
void SandBird_fn_CheckForWeaponCollision(OBJ_tdst_GameObject* bird, i32* out);
void SandBird_fn_ClearHitList(OBJ_tdst_GameObject* bird);

// The damage visuals of the pelvis object.
void SandBird_fn_InitVisuals(OBJ_tdst_GameObject* bird);
void SandBird_fn_ShowDamage(OBJ_tdst_GameObject* bird, i32 direction);
void SandBird_fn_UpdateDamageGlow(OBJ_tdst_GameObject* bird);
void SandBird_fn_SpawnHitEffects(OBJ_tdst_GameObject* bird, i32 direction);

