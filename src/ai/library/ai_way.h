// Waypoint networks for scripts: the next, nearest and previous waypoint,
// every waypoint of a network, the cheapest path between two waypoints, and
// the flags, user bits and cost of single links.
#pragma once
#include "base/loader/sorted_array.h"
#include "engine/obj/obj_collection.h"
#include "platform/types.h"

// Forward declarations suffice because the declarations below pass these types only by pointer.
// Code that looks inside a node, object or network needs the full headers itself.
struct AI_tdst_Node;
struct OBJ_tdst_GameObject;
struct WOR_tdst_Network;

// The visited set of the network walks is OBJ_gst_NetworkVisited
// (engine/obj/obj_collection.h).
// The running best of the nearest-waypoint walk.
extern OBJ_tdst_GameObject* AI_gpst_NearestWaypoint;
// Belongs with AI_gpst_NearestWaypoint: distance and object describe the same candidate, so code
// that replaces one must replace the other. Both are globals, so a second walk started inside a
// running one would share and overwrite them.
extern float AI_gf_NearestWaypointDist;

OBJ_tdst_GameObject* AI_EvalFunc_TABNetworkChooseNext_C(OBJ_tdst_GameObject* applied, WOR_tdst_Network* network,
                                                        OBJ_tdst_GameObject* waypoint, i32 mode, i32 mask);
// array: the array variable of objects (dimension word first).
i32 AI_TABNetworkCollect(WOR_tdst_Network* network, OBJ_tdst_GameObject* waypoint, u8* array);
// Two separate u32 masks come before the criterion. They have the same type, so swapping include
// and exclude still compiles.
OBJ_tdst_GameObject* AI_EvalFunc_TABNetworkFindNearest_C(OBJ_tdst_GameObject* object, WOR_tdst_Network* network,
                                                         u32 include, u32 exclude, i32 criterion);
// The array arrives as plain bytes, so the compiler checks neither its element type nor its room.
// The i32 result is separate from what the array holds.
i32 AI_EvalFunc_TABNetworkFindPath_C(OBJ_tdst_GameObject* applied, WOR_tdst_Network* network, u8* array,
                                     OBJ_tdst_GameObject* start, OBJ_tdst_GameObject* goal);
// A link is named by its network and two waypoints. The waypoints share one type, so the compiler
// does not notice from and to exchanged; the same holds for the other link functions below.
void AI_EvalFunc_TABSetLinkFlags_C(WOR_tdst_Network* network, OBJ_tdst_GameObject* from, OBJ_tdst_GameObject* to,
                                   i32 bits, i32 mask);
i32 AI_EvalFunc_TABGetLinkFlags_C(WOR_tdst_Network* network, OBJ_tdst_GameObject* from, OBJ_tdst_GameObject* to);
WOR_tdst_Network* AI_EvalFunc_TABGetObjectNetwork_C(OBJ_tdst_GameObject* object);
OBJ_tdst_GameObject* AI_EvalFunc_TABNetworkGetFirst_C(WOR_tdst_Network* network);
i32 AI_EvalFunc_TABGetLinkCount_C(WOR_tdst_Network* network, OBJ_tdst_GameObject* waypoint);
// The cost is a float with its own pair of functions, apart from the integer flags of
// AI_EvalFunc_TABSetLinkFlags_C.
void AI_TABSetLinkCost(WOR_tdst_Network* network, OBJ_tdst_GameObject* from, OBJ_tdst_GameObject* to, float cost);
float AI_TABGetLinkCost(WOR_tdst_Network* network, OBJ_tdst_GameObject* from, OBJ_tdst_GameObject* to);
// Takes the same first three arguments as AI_EvalFunc_TABNetworkChooseNext_C, but no mode or mask.
OBJ_tdst_GameObject* AI_EvalFunc_TABGetPrevious_C(OBJ_tdst_GameObject* applied, WOR_tdst_Network* network,
                                                  OBJ_tdst_GameObject* waypoint);
i32 AI_EvalFunc_TABHasLink_C(WOR_tdst_Network* network, OBJ_tdst_GameObject* from, OBJ_tdst_GameObject* to);

// The interpreter side: each handler takes a node and returns a node, the signature the handlers
// in ai_world.cpp also have. FindNearestExcept and the two UserBits handlers have no C routine of
// their own name in this header.
AI_tdst_Node* AI_EvalFunc_TABNetworkChooseNext(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_TABNetworkCollect(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_TABNetworkFindNearest(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_TABNetworkFindPath(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_TABSetLinkFlags(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_TABGetLinkFlags(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_TABNetworkFindNearestExcept(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_TABGetObjectNetwork(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_TABSetLinkUserBits(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_TABGetLinkUserBits(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_TABNetworkGetFirst(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_TABGetLinkCount(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_TABSetLinkCost(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_TABGetLinkCost(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_TABGetPrevious(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_TABHasLink(AI_tdst_Node* node);
