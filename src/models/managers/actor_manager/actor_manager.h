// The actor registry (model Actor_Manager): the level object every combat
// actor registers with, in group 0 (the hero and the companion), 1 (the
// enemies) or 2. It answers nearest-actor, target, cone, multi-target and
// companion-target queries, pushes enemies away from a point, and keeps a
// flag word that survives saves in the factory data.
//
// Every procedure takes the registry object first and runs inside a
// procedure frame on it.
#pragma once
#include "models/runtime/models.h"

struct MATH_tdst_Vector;
struct OBJ_tdst_GameObject;

// The registry's variable block (byte positions of its variables file).
namespace ActorManagerVar {
constexpr u32 f_WaitStart = 208;        // float: start of the timed wait
constexpr u32 i_Flags = 212;            // int: the flag word
constexpr u32 a_ActorCount = 220;       // int[3]: registered actors per group
constexpr u32 f_WaitDelay = 236;        // float: length of the timed wait
constexpr u32 a_InactiveActors = 240;   // object[3][50]: inactive actors per group
constexpr u32 k_FactoryKey = 848;       // int: owner key of the factory data, -1 none
constexpr u32 a_Actors = 856;           // object[3][50]: registered actors per group
constexpr u32 a_InactiveCount = 1468;   // int[3]: inactive actors per group
}  // namespace ActorManagerVar

constexpr i32 ACTORMANAGER_C_Groups = 3;
constexpr i32 ACTORMANAGER_C_Slots = 50;
extern const MOD_tdst_Model ACTORMANAGER_gst_Model;

// Table routines (on the current object).
int Actor_Manager_ReadMessages();
int Actor_Manager_StartWait();
int Actor_Manager_Wait();
int Actor_Manager_Init();
int Actor_Manager_Start();
int Actor_Manager_OnRemove();

void Actor_Manager_AddActor(OBJ_tdst_GameObject* manager, i32 group, OBJ_tdst_GameObject* actor);
// Takes the actor out of the group.
void Actor_Manager_RemoveActor(OBJ_tdst_GameObject* manager, i32 group, OBJ_tdst_GameObject* actor);
// Bit n (modulo 32) of the flag word; the test gives the masked value.
void Actor_Manager_SetFlag(OBJ_tdst_GameObject* manager, i32 bit, i32 on);
void Actor_Manager_TestFlag(OBJ_tdst_GameObject* manager, i32* out, i32 bit);
void Actor_Manager_GetNearestActor(OBJ_tdst_GameObject* manager, OBJ_tdst_GameObject** out, i32 group,
                                   OBJ_tdst_GameObject* actor);
void Actor_Manager_GetNearestTarget(OBJ_tdst_GameObject* manager, OBJ_tdst_GameObject** out, i32 group,
                                    OBJ_tdst_GameObject* actor, float maxDistance);
void Actor_Manager_GetNearestVisibleInCone(OBJ_tdst_GameObject* manager, OBJ_tdst_GameObject** out, i32 group,
                                           OBJ_tdst_GameObject* actor, const MATH_tdst_Vector* direction,
                                           float maxAngle, float maxDistance);
// The next actor of a multi-target attack: the visible eligible actor of
// the group nearest in angle to the direction, inside the angle and the
// distance, the excluded actor (its word) left out; the context (1 to 6)
// says which actors are eligible. The answer comes last.
void Actor_Manager_fno_GetBestActorForMultiTarget(OBJ_tdst_GameObject* manager, i32 group,
                                                  OBJ_tdst_GameObject* attacker, i32 excluded,
                                                  const MATH_tdst_Vector* direction, float maxAngle,
                                                  float maxDistance, i32 context, OBJ_tdst_GameObject** out);
// Pushes the enemies around the point away from it (callers pass 1.3, 0.1,
// 100, -3, 3).
void Actor_Manager_fn_Repulse_At(OBJ_tdst_GameObject* manager, OBJ_tdst_GameObject* actor,
                                 const MATH_tdst_Vector* point, float radius, float a, float b, float c, float d);
void Actor_Manager_SendToActorsInVolume(OBJ_tdst_GameObject* manager, i32* out, OBJ_tdst_GameObject* object);
void Actor_Manager_GetCompanionTarget(OBJ_tdst_GameObject* manager, OBJ_tdst_GameObject** out);
// Every registered actor standing in the zone's bounding volume gets the hit
// message the hurt zone builds for it; out = the number of messages sent.
void Actor_Manager_HitActorsInZone(OBJ_tdst_GameObject* manager, i32* out, OBJ_tdst_GameObject* zone);
// The manager's ints at bytes 300 and 1800 (0 when it has none there).
void Actor_Manager_GetFlag300(OBJ_tdst_GameObject* manager, i32* out);
void Actor_Manager_GetVar1800(OBJ_tdst_GameObject* manager, i32* out);
// Bit n of the manager's flag word: set or cleared; out = the bit.
void Actor_Manager_SetFlag(OBJ_tdst_GameObject* manager, i32 bit, i32 on);
void Actor_Manager_TestFlag(OBJ_tdst_GameObject* manager, i32* out, i32 bit);
