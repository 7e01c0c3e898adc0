// The sand lizard (model SandKomodo) and its column node manager (model
// ColumnNodeManager).
//
// A lizard lives on a climbable column or ladder: a spawner sends it to a
// node of a waypoint network standing on a column; it snaps onto the
// element, idles, climbs toward the hero when he is on its column, jumps
// from node to node to reach him, bites him within reach and drops to the
// ground when its health is gone. On the ground it counts as an enemy for a
// few seconds, then gets up and reappears where it was killed with 30
// health, unless the hero retrieves it first.
//
// The manager knows the columns of an area and their two nodes each, keeps
// the nodes beside the hero while he climbs and records which lizard holds
// which node.
//
// Procedures take the object first and run inside a procedure frame on it;
// an object whose variables do not bind to the layout changes nothing.
#pragma once
#include <cstddef>

#include "models/runtime/models.h"

struct OBJ_tdst_GameObject;
struct WOR_tdst_Network;

struct SandKomodo_tdst_Vars {
  MATH_tdst_Vector v_RespawnPoint;   // +0 where it reappears (its position at death)
  float f_JumpStartTime;             // +12 game time of the last jump to a node
  MOD_tdst_ObjRef o_ColumnManager;   // +16 the column node manager (level data)
  i32 i_Facing;                      // +20 +1 head up, -1 head down
  i32 i_State;                       // +24 0 placed, 1 idle, 2 climbing, 3 biting, 5 jumping, 6 falling,
                                     //     7 on the ground, 8 retrieved, 9 gone
  float f_StateTime;                 // +28 game time of landing or of vanishing
  MOD_tdst_ObjRef o_Node;            // +32 the network node it holds
  u32 ul_Unused36;                   // +36
  float f_IdleStart;                 // +40 start of the current idle choice
  float f_IdleTargetHeight;          // +44 height the idle choice climbs to
  float f_IdleDuration;              // +48 seconds until the next idle choice
  float f_ClimbMin;                  // +52 lowest climbing height
  i32 i_HitCount;                    // +56 victims of the current bite
  u32 ul_Unused60;                   // +60
  MOD_tdst_Table<MOD_tdst_ObjRef, 3> a_HitObjects;  // +64 victims of the current bite
  MOD_tdst_ObjRef o_Spawner;         // +76 sender of the spawn order; told when it is gone
  i32 i_Flags;                       // +80 bit 0 hurt pending, 1 solid, 2 retrieve requested, 3 getting up,
                                     //     4 retrieved (set by another model)
  float f_ClimbMax;                  // +84 highest climbing height
  i32 i_ActionSpecialIdle;           // +88
  MATH_tdst_Vector v_Position;       // +92 its position, stored each frame
  float f_PendingDamage;             // +104 damage of the last hurt message
  i32 b_OnLadder;                    // +108 1 ladder, 0 column
  MOD_tdst_ObjRef o_BiteBone;        // +112 bone of animation channel 1: centre of the bite zone
  u32 p_Network;                     // +116 waypoint network of the nodes (level data)
  float f_Health;                    // +120
  MATH_tdst_Vector v_Sight;          // +124 its sight, stored each frame
  i32 i_ActionHit;                   // +136
  float f_BiteDamage;                // +140 damage of its bites (level data)
  i32 i_ActionClimb;                 // +144
  i32 i_ActionTurn;                  // +148
  i32 i_ActionIdle;                  // +152
};
static_assert(sizeof(SandKomodo_tdst_Vars) == 156);
static_assert(offsetof(SandKomodo_tdst_Vars, a_HitObjects) == 64);
static_assert(offsetof(SandKomodo_tdst_Vars, v_Position) == 92);
static_assert(offsetof(SandKomodo_tdst_Vars, v_Sight) == 124);

constexpr i32 COLUMNNODEMANAGER_C_Columns = 10, COLUMNNODEMANAGER_C_NodesPerColumn = 2;

struct ColumnNodeManager_tdst_Vars {
  // Element (column i, node j).
  MOD_tdst_Array2<MOD_tdst_ObjRef, 2, 10> a_NodeActors;          // +0 lizard on node j of column i; 0 free
  i32 i_ColumnCount;                                              // +88 columns found
  MOD_tdst_Array2<MOD_tdst_ObjRef, 2, 10> a_Nodes;               // +92 node j of column i (level data)
  MOD_tdst_Array1<float, 10> a_ColumnBottom;                      // +180 bottom height of each column
  u32 ul_Unused224;                                                // +224
  MOD_tdst_Table<MOD_tdst_ObjRef, 10> a_Columns;  // +228 the column objects (level data), ending at the first 0
  u32 ul_Unused268;                               // +268
  MOD_tdst_Table<i32, 10> a_NodeCount;                            // +272 nodes per column (0-2)
  u32 p_Network;                                                  // +312 the network of its own links
  MOD_tdst_Array1<float, 10> a_ColumnTop;                         // +316 top height of each column
};
static_assert(sizeof(ColumnNodeManager_tdst_Vars) == 360);
static_assert(offsetof(ColumnNodeManager_tdst_Vars, i_ColumnCount) == 88);
static_assert(offsetof(ColumnNodeManager_tdst_Vars, a_Nodes) == 92);
static_assert(offsetof(ColumnNodeManager_tdst_Vars, a_ColumnBottom) == 180);
static_assert(offsetof(ColumnNodeManager_tdst_Vars, a_Columns) == 228);
static_assert(offsetof(ColumnNodeManager_tdst_Vars, a_NodeCount) == 272);
static_assert(offsetof(ColumnNodeManager_tdst_Vars, p_Network) == 312);
static_assert(offsetof(ColumnNodeManager_tdst_Vars, a_ColumnTop) == 316);

extern const MOD_tdst_Model SANDKOMODO_gst_Model;
extern const MOD_tdst_Model COLUMNNODEMANAGER_gst_Model;
inline SandKomodo_tdst_Vars* SandKomodo_Vars(AI_tdst_Instance* instance) {
  return MOD_VarsOf<SandKomodo_tdst_Vars>(SANDKOMODO_gst_Model, instance);
}
inline ColumnNodeManager_tdst_Vars* ColumnNodeManager_Vars(AI_tdst_Instance* instance) {
  return MOD_VarsOf<ColumnNodeManager_tdst_Vars>(COLUMNNODEMANAGER_gst_Model, instance);
}

// i_Flags bits.
constexpr i32 SANDKOMODO_C_HurtPending = 0x1, SANDKOMODO_C_Solid = 0x2, SANDKOMODO_C_RetrieveRequested = 0x4,
              SANDKOMODO_C_GettingUp = 0x8, SANDKOMODO_C_Retrieved = 0x10;
// The health it reappears with.
constexpr float SANDKOMODO_C_RespawnHealth = 30.0f;
// Its bites' hurt type words, facing up and facing down.
constexpr i32 SANDKOMODO_C_BiteUp = 0x4014, SANDKOMODO_C_BiteDown = 0x3014;
constexpr i32 SANDKOMODO_C_HitObjects = 3;

// Keys of the functions.
constexpr u32 COLUMNNODEMANAGER_C_KeyInit = 0x0a00071eu;
constexpr u32 COLUMNNODEMANAGER_C_KeyPlaceNodes = 0x0a000722u;
constexpr u32 SANDKOMODO_C_KeyInit = 0x33000a8au;
constexpr u32 SANDKOMODO_C_KeyClimbToHero = 0x0a0006afu;
constexpr u32 SANDKOMODO_C_KeyUpdate = 0x0a0006b2u;
constexpr u32 SANDKOMODO_C_KeyReadMessages = 0x0a0006b3u;
constexpr u32 SANDKOMODO_C_KeyBite = 0x0a0006bcu;
constexpr u32 SANDKOMODO_C_KeyFall = 0x0a0006c4u;
constexpr u32 SANDKOMODO_C_KeyExpire = 0x0a0006c5u;
constexpr u32 SANDKOMODO_C_KeyDestroyLater = 0x0a0006c6u;
constexpr u32 SANDKOMODO_C_KeyJump = 0x0a0006f9u;
constexpr u32 SANDKOMODO_C_KeyIdle = 0x0a000709u;
constexpr u32 SANDKOMODO_C_KeyNothing = 0x0a00073au;
constexpr u32 SANDKOMODO_C_KeyOnGround = 0x0a00076du;
constexpr u32 SANDKOMODO_C_KeyVanish = 0x0a000773u;
// The lizard's model key.
constexpr u32 SANDKOMODO_C_Model = 0x33000a8du;

// Table routines.
int ColumnNodeManager_Init();
int ColumnNodeManager_PlaceNodes();
int SandKomodo_Init();
int SandKomodo_bhv_ClimbToHero();
int SandKomodo_Update();
int SandKomodo_ReadMessages();
int SandKomodo_bhv_Bite();
int SandKomodo_bhv_Fall();
int SandKomodo_bhv_Expire();
int SandKomodo_bhv_DestroyLater();
int SandKomodo_bhv_Jump();
int SandKomodo_bhv_Idle();
int SandKomodo_Nothing();
int SandKomodo_bhv_OnGround();
int SandKomodo_bhv_Vanish();

// Its messages: orders (id 2: 550 spawn on the message's node, 213 and 214
// bite zone on and off) and hurts (id 1: the damage waits for the next
// behaviour frame). out = 0.
void SandKomodo_fn_HandleOrder(OBJ_tdst_GameObject* lizard, i32* out, const AI_tdst_Message* message);
void SandKomodo_fn_HandleHurt(OBJ_tdst_GameObject* lizard, i32* out, const AI_tdst_Message* message);
// The pending hurt taken: the hit reaction, or at health 0 the fall (the
// current track switches to the fall; the behaviour that called it plays
// nothing more this frame).
void SandKomodo_fn_ApplyHurt(OBJ_tdst_GameObject* lizard);
// Whether the hero stands by its node, or by a node the network finds near
// him, within its climbing band.
void SandKomodo_fn_IsHeroReachable(OBJ_tdst_GameObject* lizard, i32* out);
// Solid while the hero is in behaviour 9, else not.
void SandKomodo_fn_UpdateSolidity(OBJ_tdst_GameObject* lizard);
// Onto the column or ladder found within 1 unit: its climbing band, its
// place and orientation on the element, its speed along it. out 0 when none.
void SandKomodo_fn_SnapToClimbable(OBJ_tdst_GameObject* lizard, i32* out);
// The action set of the element found within 0.7 units.
void SandKomodo_fn_DetectClimbable(OBJ_tdst_GameObject* lizard);
// The bite's weapon test (zone 3 around the bite bone): three victims at
// most per bite, each hurt once. out = the victims so far.
void SandKomodo_fn_CheckForWeaponCollision(OBJ_tdst_GameObject* lizard, i32* out);
void SandKomodo_fn_ClearHits(OBJ_tdst_GameObject* lizard);
void SandKomodo_fn_SetBiteAction(OBJ_tdst_GameObject* lizard, i32 action);
// The hero's actor interactions: out 1 for the ones it takes.
void SandKomodo_fn_Interaction(OBJ_tdst_GameObject* lizard, i32* out, i32 type);
// Its actor interaction state: 2 on the ground (128 while getting up), 4
// retrieved, 64 gone, else 0.
void SandKomodo_fn_GetInteractionState(OBJ_tdst_GameObject* lizard, i32* out);

// The node's occupancy: its type flag 0x1 and bit 0x1 of the links leading
// to it; the manager's table records the lizard (0 when freed). A manager
// without the manager's variables keeps no table.
void ColumnNodeManager_SetNodeOccupant(OBJ_tdst_GameObject* manager, WOR_tdst_Network* network,
                                       OBJ_tdst_GameObject* node, i32 occupied, OBJ_tdst_GameObject* lizard);
