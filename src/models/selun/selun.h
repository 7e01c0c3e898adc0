// The companion model (Selun): the order procedures level objects steer her
// with, her five order slots and her checkpoint in the factory, her start-up,
// the small procedures through which other models set and read her state,
// show her props and run her banter with the hero, and the services the
// hero calls.
//
// Every procedure takes the companion (or the object it acts on) first and
// runs inside a procedure frame on it. A companion whose variables do not
// bind to the layout below is left as it is.
#pragma once
#include "base/math/math.h"
#include "models/models.h"

struct OBJ_tdst_GameObject;

// The companion's variables (byte positions of her variables file).
namespace SelunVar {
constexpr u32 b_Placed = 4;                  // int: an order has just put her at an object
constexpr u32 o_InteractionObject = 24;      // object: what she interacts with on arrival
constexpr u32 i_ChatTopic = 40;              // int: banter topic (bank), 1 to 6
constexpr u32 i_SavedAction = 72;            // int: action playing when she was suspended
constexpr u32 b_Active = 76;                 // int: 1 while she accompanies the hero
constexpr u32 i_ChatState = 80;              // int: banter state 0 to 3
constexpr u32 i_PathPoint = 108;             // int: next way point of her path, -1 none
constexpr u32 k_SavedTrack2 = 116;           // AI function: her track 2 when suspended
constexpr u32 i_Switch120 = 120;             // int: switch level objects set next to their orders
constexpr u32 i_Mode = 124;                  // int: her mode, 5 not available
constexpr u32 i_Posture = 168;               // int: her posture
constexpr u32 i_CurrentOrder = 172;          // int: order slot being carried out, -1 none
constexpr u32 f_ApartTime = 176;             // float: seconds away from the hero
constexpr u32 o_LinkedActor = 244;           // object: actor she is linked to
constexpr u32 f_Timer = 308;                 // float: her timer, -1 stopped
constexpr u32 f_PathTolerance = 376;         // float: distance setting of her path following
constexpr u32 b_LevelFollow = 1604;          // int: a level object made her follow the hero
constexpr u32 b_OrdersChanged = 1616;        // int: the current order was freed
constexpr u32 f_NearTime = 1624;             // float: seconds near the hero
constexpr u32 b_CompanionFlag = 1632;        // int: set and cleared by a level object
constexpr u32 i_OrderFlags = 1640;           // int: bit 0 follow mode, bit 1 cleared by orders
constexpr u32 f_CommentTime = 1680;          // float: time of her last comment line
constexpr u32 a_Orders = 1692;               // object[5]: the order slots, 0 empty
constexpr u32 f_MoveBoostTime = 1736;        // float: countdown of her movement variant
constexpr u32 b_WasNear = 1744;              // int: near the hero at the last banter update
constexpr u32 o_Target = 1828;               // object: what she heads for or follows
constexpr u32 v_TargetPosition = 1832;       // vector: her position after a placing order
constexpr u32 o_Bone5 = 1844;                // object: bone of animation channel 5
constexpr u32 b_CommentPending = 1852;       // int: a comment line waits
constexpr u32 o_RefPoint = 1860;             // object: what she carries, her reference point
constexpr u32 o_HandBone = 1876;             // object: bone of animation channel 3
constexpr u32 a_SavedOrders = 1884;          // object[5]: slots restored at start-up
constexpr u32 o_Bone4 = 1916;                // object: bone of animation channel 4
constexpr u32 f_CommentRequestTime = 1920;   // float: when the comment was asked for
constexpr u32 k_FactoryKey = 1924;           // int: owner key of her factory data, -1 none
constexpr u32 f_InitTime = 1956;             // float: game time of her start-up
}  // namespace SelunVar

// The variables of an order object that the companion reads and writes.
namespace SelunOrderVar {
constexpr u32 f_OrderWaitTime = 8;
constexpr u32 f_OrderAction = 12;
constexpr u32 i_OrderPriority = 28;
constexpr u32 i_OrderKind = 60;
constexpr u32 o_OrderObject = 64;
constexpr u32 o_OrderPlace = 80;
constexpr u32 b_OrderDone = 88;
}  // namespace SelunOrderVar

constexpr i32 SELUN_C_OrderSlots = 5;
constexpr u32 SELUN_C_HeroKey = 0xcc000431u;
extern const MOD_tdst_Model SELUN_gst_Model;

// Row 686: her start-up (on the current object).
int Selun_Init();

// Orders of the level objects.
void Selun_ProcessInteraction(OBJ_tdst_GameObject* companion, OBJ_tdst_GameObject* object);
void Selun_GoToObject(OBJ_tdst_GameObject* companion, OBJ_tdst_GameObject* target);
void Selun_FollowHero(OBJ_tdst_GameObject* companion);
void Selun_GoToPosition(OBJ_tdst_GameObject* companion, OBJ_tdst_GameObject* place);
// Gives up every order; the second argument is not used.
void Selun_ReleaseInteraction(OBJ_tdst_GameObject* companion, OBJ_tdst_GameObject* unused);
// The order in slot 0..4: walk to its place / be put there at once.
void Selun_GoToOrder(OBJ_tdst_GameObject* companion, i32 slot);
void Selun_PlaceAtOrder(OBJ_tdst_GameObject* companion, i32 slot);
// Puts her at the position (none: where she is), turned along the sight, and
// returns her to following.
void Selun_PlaceAt(OBJ_tdst_GameObject* companion, const MATH_tdst_Vector* position, const MATH_tdst_Vector* sight);
void Selun_StartOrderWait(OBJ_tdst_GameObject* companion);
// The pending order of highest priority (lower slot on a tie), -1 none.
void Selun_GetBestOrderSlot(OBJ_tdst_GameObject* companion, i32* out);
void Selun_RemoveOrder(OBJ_tdst_GameObject* companion, OBJ_tdst_GameObject* object);
// Frees the slots whose order is done; out 1 when any was freed.
void Selun_FreeDoneOrders(OBJ_tdst_GameObject* companion, i32* out);
// Frees the finished orders until none is left, then applies the order
// slot of highest priority.
void Selun_fn_RefreshOrders(OBJ_tdst_GameObject* companion);
// Applies the order slot (-1 none); nothing when it is the current one and
// no refresh is pending.
void Selun_ApplyOrderSlot(OBJ_tdst_GameObject* companion, i32 slot);
void Selun_RestoreOrders(OBJ_tdst_GameObject* companion);
void Selun_Suspend(OBJ_tdst_GameObject* companion);
// The offset above an interaction point: (0, 0, 0.5) while she is linked to
// a sand bird, else (0, 0, 1); (0, 0, 1) for no object.
void Selun_GetInteractionOffset(OBJ_tdst_GameObject* companion, MATH_tdst_Vector* out, OBJ_tdst_GameObject* object);
void Selun_StoreCheckpoint(OBJ_tdst_GameObject* companion);
void Selun_HasCheckpoint(OBJ_tdst_GameObject* companion, i32* out);

// Her target and interaction object forget the object; her hand bone; what
// she carries.
void Selun_ForgetTarget(OBJ_tdst_GameObject* companion, OBJ_tdst_GameObject* object);
void Selun_GetHandBone(OBJ_tdst_GameObject* companion, OBJ_tdst_GameObject** out);
void Selun_SetCarriedObject(OBJ_tdst_GameObject* companion, OBJ_tdst_GameObject* object);

// State that other models set and read.
void Selun_SetLevelFollow(OBJ_tdst_GameObject* companion, i32 value);
void Selun_SetChatTopic(OBJ_tdst_GameObject* companion, i32 value);
void Selun_SetCompanionFlag(OBJ_tdst_GameObject* companion, i32 value);
// Animation layer 0 plays the current action item in the seconds (weight at
// most 255); seconds not above 0 leave the weight.
void Selun_FitItemTime(OBJ_tdst_GameObject* object, float seconds);
// The value with bit n (modulo 32) set or cleared; the value and bit n.
void Selun_SetBit(OBJ_tdst_GameObject* object, i32 unused, i32* out, i32 value, i32 bit, i32 on);
void Selun_TestBit(OBJ_tdst_GameObject* object, i32 unused, i32* out, i32 value, i32 bit);
void Selun_GetMoveVariant(OBJ_tdst_GameObject* companion, i32* out);
void Selun_IsHeroInSight(OBJ_tdst_GameObject* companion, i32* out, float range, i32 testSight, float height);
void Selun_ShowBone10Object(OBJ_tdst_GameObject* object, i32 show);
void Selun_ShowBoneObjects(OBJ_tdst_GameObject* object, i32 show);
void Selun_IsBusy(OBJ_tdst_GameObject* companion, i32* out);
void Selun_GetRefPoint(OBJ_tdst_GameObject* companion, MATH_tdst_Vector* out);
void Selun_UpdateBanter(OBJ_tdst_GameObject* companion);
void Selun_IsInPosture4(OBJ_tdst_GameObject* companion, i32* out);
void Selun_ForgetLinkedActor(OBJ_tdst_GameObject* companion, OBJ_tdst_GameObject* object);
void Selun_UpdateNearHero(OBJ_tdst_GameObject* companion);
void Selun_GetActionRating(OBJ_tdst_GameObject* companion, i32* out);
void Selun_ForgetObject(OBJ_tdst_GameObject* companion, OBJ_tdst_GameObject* object);

// Her own model's procedures.
// Her grid path to the position; sets the path tolerance and way point.
void Selun_ComputePathTo(OBJ_tdst_GameObject* companion, float* out, const MATH_tdst_Vector* position);
void Selun_JoinHero(OBJ_tdst_GameObject* companion);
void Selun_Unregister(OBJ_tdst_GameObject* companion);
void Selun_GetCheckpointValue(OBJ_tdst_GameObject* companion, i32* out);
// Steps aside when the hero stands on her or right under her.
void Selun_fn_StandOff(OBJ_tdst_GameObject* companion, float* out);
void Selun_fn_TurnHeadForLine(OBJ_tdst_GameObject* companion, float value);

// p moved along direction onto the plane through planePoint with normal.
void Selun_ComputeAvoidance(OBJ_tdst_GameObject* companion, const MATH_tdst_Vector* p,
                            const MATH_tdst_Vector* planePoint, const MATH_tdst_Vector* normal,
                            const MATH_tdst_Vector* direction, MATH_tdst_Vector* out);
// The companion's answer to a fatal trap that took the hero.
void Selun_OnHeroFatalTrap(OBJ_tdst_GameObject* companion);
// The switch at byte 120; the danger timer on or off (returns on); her mode.
void Selun_SetVar120(OBJ_tdst_GameObject* companion, i32 value);
i32 Selun_SetTimerActive(OBJ_tdst_GameObject* companion, i32 on);
void Selun_GetVar124(OBJ_tdst_GameObject* companion, i32* out);
// The companion forgets an actor the combat hub removed.
void Selun_OnActorRemoved(OBJ_tdst_GameObject* companion, OBJ_tdst_GameObject* actor);
