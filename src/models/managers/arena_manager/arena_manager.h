// The arena manager (model Arena_Manager): runs a fight in an arena. Enemies
// of the second enemy model join it when a spawner creates them; while the
// hero stands in one of its zones it lets a set number of members attack at
// a time and tells the others to stand by, and it gives members places near
// the hero laid out by what the hero is doing.
#pragma once
#include "base/math/math.h"
#include "models/runtime/models.h"

struct AI_tdst_Message;
struct OBJ_tdst_GameObject;

// Member slots the variables hold (the smallest of the three member
// arrays); the data's capacity is taken at most this.
constexpr i32 ARENA_C_NbSlots = 10;
constexpr i32 ARENA_C_NbPlaces = 4;
constexpr i32 ARENA_C_NbZones = 4;
constexpr u32 ARENA_C_MemberModel = 0x33000908u;
constexpr u32 ARENA_C_FightKey = 0x6c000171u, ARENA_C_IdleKey = 0x6c000172u, ARENA_C_OnRemovedKey = 0x03089b38u;

// Byte positions of the manager's variables (plain runs of words).
constexpr u32 ARENA_C_Enabled = 0;
constexpr u32 ARENA_C_Spawner = 128;
constexpr u32 ARENA_C_Engaged = 136;      // object[10]
constexpr u32 ARENA_C_EngagedCount = 176;
constexpr u32 ARENA_C_PlaceOffset = 180;  // vector
constexpr u32 ARENA_C_PlaceHolders = 196; // object[4]
constexpr u32 ARENA_C_Capacity = 212;
constexpr u32 ARENA_C_MaxEngaged = 216;
constexpr u32 ARENA_C_MemberCount = 220;
constexpr u32 ARENA_C_MemberFlag = 224;
constexpr u32 ARENA_C_Members = 232;      // object[10]
constexpr u32 ARENA_C_SlotValues = 276;   // int[10]
constexpr u32 ARENA_C_Hero = 316;
constexpr u32 ARENA_C_Zones = 324;        // object[4]

// A member's variables the manager uses.
constexpr u32 ARENA_C_MemberState = 72, ARENA_C_MemberLink = 52, ARENA_C_MemberSlotValue = 236,
              ARENA_C_MemberFlagAt = 388, ARENA_C_MemberFloatA = 392, ARENA_C_MemberFloatB = 76,
              ARENA_C_MemberManager = 404;
// The hero's behaviour.
constexpr u32 ARENA_C_HeroBehaviour = 1208;

extern const MOD_tdst_Model ARENA_gst_Model;
u8* Arena_Manager_Vars(AI_tdst_Instance* instance);

// Table routines.
int Arena_Manager_Setup();
int Arena_Manager_Fight();
int Arena_Manager_Idle();
int Arena_Manager_HandleMessages();
int Arena_Manager_OnRemoved();

// Procedures: the manager first.
void Arena_Manager_GiveOrders(OBJ_tdst_GameObject* manager, i32* out);
void Arena_Manager_StandDown(OBJ_tdst_GameObject* manager);
void Arena_Manager_IsHeroInArena(OBJ_tdst_GameObject* manager, i32* out);
void Arena_Manager_Join(OBJ_tdst_GameObject* manager, i32* out, const AI_tdst_Message* message);
void Arena_Manager_RemoveMember(OBJ_tdst_GameObject* manager, i32* out, OBJ_tdst_GameObject* member, i32 flag);
void Arena_Manager_ReleaseAll(OBJ_tdst_GameObject* manager);
void Arena_Manager_IsFightMessage(OBJ_tdst_GameObject* manager, i32* out, const AI_tdst_Message* message);
void Arena_Manager_GetSinglePlace(OBJ_tdst_GameObject* manager, MATH_tdst_Vector* out, OBJ_tdst_GameObject* member);
void Arena_Manager_GetFormationPlace(OBJ_tdst_GameObject* manager, MATH_tdst_Vector* out,
                                     OBJ_tdst_GameObject* member);

