// The order message an enemy actor hands to its own order handler, its
// reaction when hurt, and the next action of an actor of the SandMan model:
// procedures the enemy models call on the actor itself.
#pragma once
#include "models/models.h"

struct AI_tdst_Message;
struct OBJ_tdst_GameObject;

// Byte positions in the actor's variable block.
constexpr u32 SANDMAN_C_Target = 408;            // object: the actor's target
constexpr u32 SANDMAN_C_StateBits = 436;         // int: bits 13 and 14 force code 39
constexpr u32 SANDMAN_C_ActionWord = 532;        // int: current action word (its code in the low 16 bits)
constexpr u32 SANDMAN_C_State = 732;             // int: 3, 6, 7 change the hurt reaction
constexpr u32 SANDMAN_C_Posture = 908;           // int: 0, 1, 2, 9 change the hurt reaction
constexpr u32 SANDMAN_C_HurtMode = 920;          // int: 1 makes code 42 the default reaction
constexpr u32 SANDMAN_C_HitPoints = 944;         // int
constexpr u32 SANDMAN_C_ReachA = 1052;           // float
constexpr u32 SANDMAN_C_Holder = 1164;           // object: who holds the actor
constexpr u32 SANDMAN_C_ReachB = 1196;           // float
constexpr u32 SANDMAN_C_LastResponse = 1232;     // int: last response category
constexpr u32 SANDMAN_C_HitSide = 1280;          // int: 1, 2 or other
constexpr u32 SANDMAN_C_HeldReaction = 1320;     // int: allows code 76
constexpr u32 SANDMAN_C_Damage = 1364;           // int: damage of the current hurt
constexpr u32 SANDMAN_C_NavNode = 1672;          // object: node of a kind-1 order
constexpr u32 SANDMAN_C_Held = 1956;             // int: the actor is held
constexpr u32 SANDMAN_C_DebugTrace = 1992;       // int
constexpr u32 SANDMAN_C_Self = 2612;             // object: the actor's own reference
constexpr u32 SANDMAN_C_SpecialMode = 2700;      // int: fixed codes 19, 20, 21
constexpr u32 SANDMAN_C_OrderValue = 3988;       // int: order value (kinds 1, 3)
constexpr u32 SANDMAN_C_OrderExtra = 4960;       // int: order extra (kind 3)
constexpr u32 SANDMAN_C_CanCounter = 5064;       // int: allows code 95
constexpr u32 SANDMAN_C_SpecialVariantB = 5068;  // int: code 21 in the special mode
constexpr u32 SANDMAN_C_ReactionTimer = 5364;    // float: must be 0.0 for code 121
constexpr u32 SANDMAN_C_SpecialVariantA = 5952;  // int: code 20 in the special mode
constexpr u32 SANDMAN_C_HitDirection = 5988;     // vector: direction of the hit
constexpr u32 SANDMAN_C_Facing = 6120;           // vector: facing compared with the hit

extern const MOD_tdst_Model SANDMAN_gst_Model;

// The order message of the requested kind (id 2048), or the cleared message
// when the kind is refused.
void SandMan_fn_BuildOwnOrder(OBJ_tdst_GameObject* actor, i32 requestedKind, AI_tdst_Message* out);
// The reaction action when hurt, -1 when none applies.
void SandMan_fn_ChooseHurtAction(OBJ_tdst_GameObject* actor, i32* out);
// The next action.
void SandMan_fn_GetBestAction(OBJ_tdst_GameObject* actor, i32* out);

// Reaction codes: the hurt ones (23, 24, 27, 28) and the locked ones (25, 46,
// 84, 96, 122).
void ActorModels_IsHurtReactionCode(OBJ_tdst_GameObject* actor, i32 code, i32* out);
void ActorModels_IsLockedReactionCode(OBJ_tdst_GameObject* actor, i32 code, i32* out);
