// The navigation objects (model Navigation, key 0x08002881): level objects
// that answer path questions for the enemy and mechanism models. In network
// mode an object owns a waypoint network and tells which waypoint follows
// another and what the link between two allows; in combat mode it stands in
// the middle of a fighting area and finds free ground far enough from a
// target. It has no message box and does nothing per frame.
#pragma once
#include "base/math/math.h"
#include "models/runtime/models.h"

struct OBJ_tdst_GameObject;

constexpr u32 NAVIGATION_C_ModelKey = 0x08002881u;
constexpr i32 NAVIGATION_C_NetworkMode = 0, NAVIGATION_C_CombatMode = 2;

// Byte positions of the object's variables.
constexpr u32 NAVIGATION_C_Network = 0;      // network word
constexpr u32 NAVIGATION_C_Radius = 4;       // float: radius of the fighting area, at least 8
constexpr u32 NAVIGATION_C_IndexedOnly = 8;  // int: answer only the link chosen by index
constexpr u32 NAVIGATION_C_NavMode = 12;     // int: 0 network, 2 combat
constexpr u32 NAVIGATION_C_Debug = 16;       // int: reports while walking the grid

extern const MOD_tdst_Model NAVIGATION_gst_Model;
u8* Navigation_Vars(AI_tdst_Instance* instance);

// Table routines.
int Navigation_Init();
int Navigation_Park();

// Procedures: the navigation object first.
// The waypoint that follows `from` in the object's network.
void Navigation_GetNextNode(OBJ_tdst_GameObject* nav, OBJ_tdst_GameObject** out, OBJ_tdst_GameObject* from);
// The capability flags of the link from -> to (network mode only; 0 else).
void Navigation_GetLinkFlags(OBJ_tdst_GameObject* nav, i32* out, OBJ_tdst_GameObject* from, OBJ_tdst_GameObject* to);
// A free point of the fighting area far enough from the target position.
void Navigation_FindCombatPoint(OBJ_tdst_GameObject* nav, MATH_tdst_Vector* out, const MATH_tdst_Vector* target);
// The last free sample of the grid on the way from -> to; `to` moves by
// (5, 5, 0) when it equals `from`.
void Navigation_WalkGrid(OBJ_tdst_GameObject* nav, MATH_tdst_Vector* out, const MATH_tdst_Vector* from,
                         MATH_tdst_Vector* to);

// The kind of a network node (2: an area node).
void NetworkNode_GetKind(OBJ_tdst_GameObject* node, i32* out);
