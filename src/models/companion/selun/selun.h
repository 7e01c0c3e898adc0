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
#include "models/runtime/models.h"

struct OBJ_tdst_GameObject;
struct AI_tdst_Message;

// The companion's variables (byte positions of her variables file).
namespace SelunVar {
constexpr u32 mf_ScriptedActionStart = 0;  // float: game time at which the current order's scripted action started
constexpr u32 mi_SkipFrame = 4;  // int: when non-zero the follow behaviour clears it and does nothing that frame (set by the ...
constexpr u32 mf_LastIdleRemarkTime = 8;  // float: time of the last remark of message kind 341
constexpr u32 mv_ClimbPoint = 12;  // vector: grab point found for a climb onto the interaction target (sentinel when none)
constexpr u32 mo_InteractionTarget = 24;  // object: object the companion is sent to use (message kind 300); 0 none
constexpr u32 mv_WantedDirection = 28;  // vector: direction the companion must face; the facing vector turns towards it
constexpr u32 mi_VoiceBank = 40;  // int: voice bank id of her lines (data-initialised)
constexpr u32 mi_HeroHitCount = 44;  // int: hits received from the main actor; -1 every 30 s while life regenerates, never below 0
constexpr u32 mv_StepBanking = 48;  // array of 1 vector: orientation step: target banking
constexpr u32 mi_LinkedRestoreAction = 64;  // int: action the linked object resumes after its timed action 22
constexpr u32 mf_ScriptedActionDuration = 68;  // float: duration of the current scripted action
constexpr u32 mi_SuspendedAction = 72;  // int: action she had when suspended
constexpr u32 mi_Awake = 76;  // int: 1 while she is in play; cleared by the suspend procedure
constexpr u32 i_ChatState = 80;  // int: banter state 0 to 3
constexpr u32 mf_LadderLength = 84;  // float: length of the ladder segment in use
constexpr u32 mf_StepTime = 88;  // array of 1 float: orientation step: duration in seconds (> 0)
constexpr u32 mi_MoveAction = 96;  // int: locomotion action currently chosen (1 to 5)
constexpr u32 mi_StepAsideTurning = 100;  // int: 1 while the side step's turn is blended
constexpr u32 mf_FallStartZ = 104;  // float: height at which the fall started
constexpr u32 mi_WayPoint = 108;  // int: index of the next way point in mv_Path; -1 when there is no path
constexpr u32 mf_RunLayerWeight = 112;  // float: weight of animation layer 0 while running (15 to 20)
constexpr u32 mk_SuspendedTrack2 = 116;  // AI function: track-2 function saved on suspension
constexpr u32 mi_CombatEnabled = 120;  // int: 1 when she may join combat (set by other models through Selun_SetCombatEnabled)
constexpr u32 mi_Life = 124;  // int: life steps, 0 to 5; 5 when she joins the hero
constexpr u32 mi_StepEndAction = 132;  // int: orientation step: action set when the step ends (-1 none)
constexpr u32 mi_NoPath = 136;  // int: 1 when the last path search found no way
constexpr u32 mv_AimPoint = 140;  // vector: smoothed aiming offset of the combat behaviour
constexpr u32 mf_JumpHeight = 152;  // float: height parameter of a ballistic jump
constexpr u32 mv_PathStart = 156;  // vector: grid-cell centre of her position at the last path search
constexpr u32 mi_State = 168;  // int: behaviour state (SELUN_C_State*)
constexpr u32 mi_CurrentOrder = 172;  // int: index (0 to 4) of the order in mo_Orders she carries out; -1 none
constexpr u32 f_ApartTime = 176;  // float: seconds away from the hero
constexpr u32 mv_AimOffset = 180;  // vector: offset added to the target's position when aiming ((0, 0, 0.5) or (0, 0, 1.0))
constexpr u32 mf_AimBlend = 192;  // float: horizontal aim blend, -1 to 1
constexpr u32 mf_LedgeDropTime = 196;  // float: time at which the ledge drop action 47 started
constexpr u32 mf_GapLength = 200;  // float: horizontal length of the gap jump, clamped to 3..5
constexpr u32 mi_OrderStarted = 204;  // int: cleared when an order's wait ends
constexpr u32 mk_StepEndFunction = 208;  // array of 1 AI function: orientation step: function put on track 2 after the last step (0 none)
constexpr u32 mv_StepSight = 216;  // array of 1 vector: orientation step: target sight
constexpr u32 mf_StepStartTime = 232;  // float: start time of the current orientation step
constexpr u32 mf_AimStartTime = 236;  // float: time the aim turn of a shot started
constexpr u32 mf_LastTauntTime = 240;  // float: time of the last remark of message kinds 353/354
constexpr u32 mo_CombatTarget = 244;  // object: her combat target; 0 none
constexpr u32 mf_LifeChangeTime = 248;  // float: time of the last life loss or regeneration
constexpr u32 mi_DeadFlag = 252;  // int: cleared when she dies
constexpr u32 mv_TurnDirection = 256;  // vector: direction the entry-action turn aims at
constexpr u32 mv_StepStartPos = 268;  // vector: orientation step: start position (relative to the father when she stands on a moving ...
constexpr u32 mf_StepAsideStart = 280;  // float: start time of a side step
constexpr u32 mv_StepFatherSight = 284;  // vector: orientation step: the father's sight at the step start
constexpr u32 mi_FarRemarkDone = 296;  // int: 1 after the remark made when the hero is far away; cleared when she walks
constexpr u32 mf_CombatIdleTimer = 300;  // float: combat idle timer; -1.0 unset
constexpr u32 mf_UrgentOrderTime = 304;  // float: time an urgent order (value 1000) arrived
constexpr u32 mf_LifeTimer = 308;  // float: time of the next life loss while in danger; -1.0 when not in danger
constexpr u32 mf_FallStartTime = 312;  // float: time the jump or fall started
constexpr u32 mf_RemarkTimes = 316;  // array of 2 floats: times of the last two remarks of message kind 338
constexpr u32 mi_OrderHold = 328;  // int: when 1 the next order countdown step is skipped (and the flag cleared); non-zero ...
constexpr u32 mf_GapBlend = 332;  // float: blend weight of the gap jump, (length - 3) / 2
constexpr u32 mf_EntryBlendWeight = 336;  // float: blend weight of entry 1 during the entry action 85
constexpr u32 mv_StandPoint = 340;  // vector: point below her feet used to find the object she stands on
constexpr u32 mv_JumpTarget = 352;  // vector: landing point of a ballistic jump
constexpr u32 mi_StepStartAction = 368;  // int: orientation step: action set when the step starts (-1 none)
constexpr u32 mi_KeepAction = 372;  // int: non-zero: the follow behaviour keeps her idle action (no idle variation, no look-at ...
constexpr u32 mf_ArriveDistance = 376;  // float: distance to the path's destination at which she counts as arrived: 0.5, 1.0 or 2.5
constexpr u32 mi_PathCount = 380;  // int: number of way points found by the last search
constexpr u32 mv_Path = 384;  // array of 99 vectors: way points of the last search; element 0 is the destination, the highest index the start
constexpr u32 mi_HoldBack = 1588;  // int: when non-zero and pad button 5 is not held, she does not join combat and stays hanging ...
constexpr u32 mv_WayPointCopy = 1592;  // vector: copy of mv_NextWayPoint taken by the gap test
constexpr u32 mi_CanDodge = 1604;  // int: 1 when she may side-step and dodge
constexpr u32 mi_SubState = 1608;  // int: sub-state of the running behaviour (1000 follow; 3000-3011 ledge; 5001-5006 combat; ...
constexpr u32 mf_Remark330Time = 1612;  // float: remark timer of message kind 330
constexpr u32 mi_ReselectOrder = 1616;  // int: 1 forces the next order selection even for the same index
constexpr u32 mf_LastCheerTime = 1620;  // float: time of the last remark of message kind 336
constexpr u32 f_NearTime = 1624;  // float: seconds near the hero
constexpr u32 mf_CombatStartTime = 1628;  // float: time she entered combat or drew the bow
constexpr u32 b_CompanionFlag = 1632;  // int: set and cleared by a level object
constexpr u32 mi_StepIndex = 1636;  // int: current orientation step
constexpr u32 mi_Flags = 1640;  // int: flag word (SELUN_C_Flag*)
constexpr u32 mv_SavedSight = 1644;  // vector: sight at the start of a side step or a shot turn
constexpr u32 mv_StepStartSight = 1656;  // vector: orientation step: start sight
constexpr u32 mo_Ladder = 1668;  // object: ladder object in use
constexpr u32 mi_LandingMark = 1672;  // int: set to -1 on every landing
constexpr u32 mf_LinkedActionEnd = 1676;  // float: end time of the linked object's timed action 22; 0 none
constexpr u32 mf_LastGreetTime = 1680;  // float: time of the last greeting remark
constexpr u32 mf_Remark330Start = 1684;  // float: second remark timer of message kind 330
constexpr u32 mo_Orders = 1692;  // 5 objects: order objects given to her (slots 0 to 4); 0 empty
constexpr u32 mf_LeaderDistance = 1712;  // float: distance to the leader measured when a ledge climb ends
constexpr u32 mv_StepTarget = 1716;  // array of 1 vector: orientation step: target position (relative to the father when she has one)
constexpr u32 mi_LadderRequest = 1732;  // int: 1 when the current path crosses a ladder
constexpr u32 mf_AlertTime = 1736;  // float: seconds of alert stance left; > 0 selects the alert idle (2) and walk (4) actions
constexpr u32 mi_AimTurning = 1740;  // int: 1 while a shot's aim turn runs
constexpr u32 b_WasNear = 1744;  // int: near the hero at the last banter update
constexpr u32 mv_ClimbSight = 1748;  // vector: direction of the climbable edge found by the climb point search (sentinel when none)
constexpr u32 mi_LedgeKind = 1760;  // int: 1 or 2: kind of ledge caught
constexpr u32 mv_FallStartPos = 1764;  // vector: position where the jump or fall started
constexpr u32 mi_StepFitTime = 1780;  // int: orientation step: 1 = stretch the start action to the step time
constexpr u32 mv_StepStartBanking = 1784;  // vector: orientation step: start banking
constexpr u32 mi_StepCount = 1796;  // int: number of orientation steps (1)
constexpr u32 mv_NextWayPoint = 1800;  // vector: next way point to walk to
constexpr u32 mf_IdleTime = 1812;  // float: seconds spent in idle action 1
constexpr u32 mf_LastHurtLineTime = 1816;  // float: time of the last pain or danger line
constexpr u32 mf_OrderWaitStart = 1820;  // float: time an order's wait started
constexpr u32 mi_StepFreeze = 1824;  // int: 1 = hold her speed at zero during the orientation steps
constexpr u32 mo_Leader = 1828;  // object: object she follows or walks to; 0 none
constexpr u32 mv_Position = 1832;  // vector: her position this frame
constexpr u32 mo_FootObjectB = 1844;  // object: object whose position spawns the particles of message kind 219
constexpr u32 mf_LookWeight = 1848;  // float: weight of her own head orientation in the look-at blend (1.0 while idle)
constexpr u32 mf_RemarkArmed = 1852;  // float: one-shot remark armed
constexpr u32 mi_CarryCount = 1856;  // int: count of message-7 kinds 2 minus kinds 3
constexpr u32 mo_LinkedObject = 1860;  // object: object whose action follows her talking and moods
constexpr u32 mv_Facing = 1864;  // vector: smoothed facing direction she is oriented by
constexpr u32 mo_LookObject = 1876;  // object: object oriented by the look-at (her head)
constexpr u32 mo_SavedOrders = 1884;  // 5 objects: order slots restored at start-up
constexpr u32 mv_LookTarget = 1904;  // vector: look direction wanted by the follow behaviour
constexpr u32 mo_FootObjectA = 1916;  // object: object whose position spawns the particles of message kind 218
constexpr u32 mf_RemarkArmTime = 1920;  // float: time the one-shot remark was armed
constexpr u32 mk_SaveOwner = 1924;  // int: owner key of her saved data in the factory; -1 none
constexpr u32 mf_DeathTime = 1932;  // float: time she died
constexpr u32 mf_FrameTime = 1940;  // float: frame time of the current frame
constexpr u32 mv_LookSight = 1944;  // vector: smoothed look sight
constexpr u32 mf_JoinTime = 1956;  // float: time she was registered with the managers
constexpr u32 mi_TooFar = 1960;  // int: 1 while she is too far from the main actor
constexpr u32 mv_LookBanking = 1964;  // vector: smoothed look banking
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
constexpr i32 SELUN_C_PathPoints = 99;
// Her behaviour states.
constexpr i32 SELUN_C_StateFollow = 1, SELUN_C_StateFall = 2, SELUN_C_StateLedge = 3, SELUN_C_StateDead = 4,
              SELUN_C_StateCombat = 5, SELUN_C_StateHeld = 6;
// Bits of her flag word.
constexpr u32 SELUN_C_FlagFollow = 0x1u, SELUN_C_FlagArrived = 0x2u, SELUN_C_FlagSteps = 0x4u,
              SELUN_C_FlagBallistic = 0x8u, SELUN_C_FlagRising = 0x10u, SELUN_C_FlagFalling = 0x20u,
              SELUN_C_FlagLedgeDrop = 0x40u, SELUN_C_FlagUrgent = 0x80u, SELUN_C_FlagLadderBottom = 0x100u;
constexpr u32 SELUN_C_HeroKey = 0xcc000431u;
extern const MOD_tdst_Model SELUN_gst_Model;

// Row 686: her start-up (on the current object).
int Selun_Init686();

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
void Selun_SelectOrder(OBJ_tdst_GameObject* companion, i32 slot);
void Selun_RestoreOrders(OBJ_tdst_GameObject* companion);
void Selun_Suspend(OBJ_tdst_GameObject* companion);
// The offset above an interaction point: (0, 0, 0.5) while she is linked to
// a sand bird, else (0, 0, 1); (0, 0, 1) for no object.
void Selun_GetInteractionOffset(OBJ_tdst_GameObject* companion, MATH_tdst_Vector* out, OBJ_tdst_GameObject* object);
void Selun_StoreCheckpoint(OBJ_tdst_GameObject* companion);
void Selun_HasCheckpoint(OBJ_tdst_GameObject* companion, i32* out);

// Her target and interaction object forget the object; what she carries.
void Selun_ForgetTarget(OBJ_tdst_GameObject* companion, OBJ_tdst_GameObject* object);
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
void Selun_GetWalkAction(OBJ_tdst_GameObject* companion, i32* out);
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
// Forgets the object, and clears her combat target when it names it.
void Selun_DropObject(OBJ_tdst_GameObject* companion, OBJ_tdst_GameObject* object);

// Her own model's procedures.
// Her grid path to the position; sets the path tolerance and way point.
void Selun_ComputePathTo(OBJ_tdst_GameObject* companion, float* out, const MATH_tdst_Vector* position);
// One step of her walk along the path (refresh: search again on the frames
// that are both eleventh and fifth frames for her).
void Selun_fn_FollowPath(OBJ_tdst_GameObject* companion, i32 refresh);
// Her check for a ledge near her position (pending.cpp).
void Selun_fn_DetectEdge(OBJ_tdst_GameObject* companion, i32* out);
void Selun_JoinHero(OBJ_tdst_GameObject* companion);
// Steps aside when the hero stands on her or right under her.
void Selun_fn_StandOff(OBJ_tdst_GameObject* companion, float* out);
void Selun_fn_TurnHeadForLine(OBJ_tdst_GameObject* companion, float value);

// p moved along direction onto the plane through planePoint with normal.
void Selun_ComputeAvoidance(OBJ_tdst_GameObject* companion, const MATH_tdst_Vector* p,
                            const MATH_tdst_Vector* planePoint, const MATH_tdst_Vector* normal,
                            const MATH_tdst_Vector* direction, MATH_tdst_Vector* out);
// The switch at byte 120; the danger timer on or off (returns on).
void Selun_SetCombatEnabled(OBJ_tdst_GameObject* companion, i32 value);
i32 Selun_SetTimerActive(OBJ_tdst_GameObject* companion, i32 on);

// Table routines of her model (rows 687 to 707).
int Selun_Remove();
int Selun_Init688();
int Selun_Bhv_Follow();
int Selun_Bhv_TurnAction();
int Selun_Supervisor();
int Selun_Bhv_OrderDoneWait();
int Selun_Bhv_OrderDone();
int Selun_ReadMessages();
int Selun_Bhv_OrientToObject();
int Selun_Bhv_OrderSnap();
int Selun_Bhv_JumpStart();
int Selun_Bhv_Fall();
int Selun_Bhv_Ledge();
int Selun_Bhv_Combat();
int Selun_Bhv_Look();
int Selun_Bhv_ScriptedAction();
int Selun_Bhv_LadderStart();
int Selun_Bhv_LadderEnd();
int Selun_ArmRemark();
int Selun_Bhv_Dead();
int Selun_Bhv_Climb();

// Coming into play and leaving it.
void Selun_ReturnToFollow(OBJ_tdst_GameObject* companion, i32 action);
// State 4 and the game-over wait; action -1 none, -2 none and a flag in the
// message the view object gets.
void Selun_Die(OBJ_tdst_GameObject* companion, i32 action);
void Selun_LeaveManagers(OBJ_tdst_GameObject* companion);
// Bit 0 follow, bit 1 combat enabled, bit 2 may dodge.
void Selun_PackSaveFlags(OBJ_tdst_GameObject* companion, i32* out);
void Selun_UnpackSaveFlags(OBJ_tdst_GameObject* companion, i32 flags);
void Selun_RestoreSavedState(OBJ_tdst_GameObject* companion);

// She becomes the child of what she stands on when it carries actors, else
// leaves any father.
void Selun_StandOn(OBJ_tdst_GameObject* companion, OBJ_tdst_GameObject* ground);
// The linked object's talk action for the seconds, its mood action, and its
// return from talking.
void Selun_PlayTalkAction(OBJ_tdst_GameObject* companion, float seconds);
void Selun_SetLinkedObjectAction(OBJ_tdst_GameObject* companion, i32 action);
void Selun_UpdateLinkedObjectAction(OBJ_tdst_GameObject* companion);

// Messages.
void Selun_ProcessOrderMessages(OBJ_tdst_GameObject* companion, i32* handled, const AI_tdst_Message* message);
void Selun_ProcessHurtMessages(OBJ_tdst_GameObject* companion, i32* handled, const AI_tdst_Message* message);
void Selun_ProcessHoldMessages(OBJ_tdst_GameObject* companion, i32* handled, const AI_tdst_Message* message);
void Selun_ReactToHit(OBJ_tdst_GameObject* companion, const AI_tdst_Message* message);
void Selun_ResetChannel8Pose(OBJ_tdst_GameObject* companion);
void Selun_ResetChannel7Pose(OBJ_tdst_GameObject* companion);

// Following.
void Selun_IsIdleAction(OBJ_tdst_GameObject* companion, i32* out);
void Selun_IsWalkAction(OBJ_tdst_GameObject* companion, i32* out);
void Selun_IsIdleVariation(OBJ_tdst_GameObject* companion, i32* out, i32 action);
void Selun_GetIdleAction(OBJ_tdst_GameObject* companion, i32* out);
void Selun_JoinedRecently(OBJ_tdst_GameObject* companion, i32* out);
void Selun_PickIdleVariation(OBJ_tdst_GameObject* companion, i32* out);
void Selun_IsGroundMissing(OBJ_tdst_GameObject* companion, i32* out);

// Path queries and the moves over path obstacles.
void Selun_FindPathJumpEnd(OBJ_tdst_GameObject* companion, i32* out, i32 index);
void Selun_PathNearJumpCell(OBJ_tdst_GameObject* companion, i32* out);
void Selun_PathCrossesLadder(OBJ_tdst_GameObject* companion, i32* out);
void Selun_RayToWayPoint(OBJ_tdst_GameObject* companion, OBJ_tdst_GameObject** out);
void Selun_RayToLeader(OBJ_tdst_GameObject* companion, OBJ_tdst_GameObject** out);
void Selun_TryJumpGap(OBJ_tdst_GameObject* companion, i32* out);
void Selun_TryClimbDown(OBJ_tdst_GameObject* companion, i32* out);
void Selun_TryStepUp(OBJ_tdst_GameObject* companion, i32* out, i32 mask);

// Combat, falls, ladders, using her target, orientation steps, the side
// step.
void Selun_JoinCombat(OBJ_tdst_GameObject* companion, i32 action);
void Selun_StartFall(OBJ_tdst_GameObject* companion, i32 action, i32 onTrack, i32 ballistic, i32 transition, i32 a,
                     i32 b);
void Selun_UseLadder(OBJ_tdst_GameObject* companion, i32* out);
void Selun_UseTarget(OBJ_tdst_GameObject* companion, i32* out);
void Selun_fn_SetNbBhv_OrientToObjectTransitions(OBJ_tdst_GameObject* companion, i32 count);
void Selun_fn_TransitionToBhv_OrientToObject(OBJ_tdst_GameObject* companion, i32 step, const MATH_tdst_Vector* target,
                                             const MATH_tdst_Vector* sight, const MATH_tdst_Vector* banking,
                                             float seconds, i32 startAction, i32 fitTime, AI_tdst_Function* endFunction,
                                             i32 endAction);
void Selun_StartOrientStep(OBJ_tdst_GameObject* companion, i32 stopSpeed, i32 freeze);
void Selun_StepAside(OBJ_tdst_GameObject* companion, i32* out);

// Her life (0 to 5), her dodge (actions 71 to 73) and her look object.
void Selun_GetLife(OBJ_tdst_GameObject* companion, i32* out);
void Selun_IsDodging(OBJ_tdst_GameObject* companion, i32* out);
void Selun_GetLookObject(OBJ_tdst_GameObject* companion, OBJ_tdst_GameObject** out);

// The orders of kinds 1 (go to and use the order's object) and 2 (follow the
// order's place) for slot 0..4.
void Selun_ApproachInteractionTarget(OBJ_tdst_GameObject* companion, i32 slot);
void Selun_ApproachInteraction(OBJ_tdst_GameObject* companion, i32 slot);

// Combat: back to following with the action; the point where an arrow of
// the speed from the shooter meets the target moving with the velocity (the
// shooter when it never does).
void Selun_LeaveCombat(OBJ_tdst_GameObject* companion, i32 action);
void Selun_ComputeIntercept(OBJ_tdst_GameObject* companion, MATH_tdst_Vector* out, const MATH_tdst_Vector* shooter,
                            const MATH_tdst_Vector* target, float speed, const MATH_tdst_Vector* velocity);

// Falls: pushed off an edge; a ledge caught in front of her (out 1).
void Selun_SlideOff(OBJ_tdst_GameObject* companion);
void Selun_TryCatchLedge(OBJ_tdst_GameObject* companion, i32* out);

// The grab point on the interaction target in the box before her (near and
// far along her sight, low and high above her feet), the sentinel when none;
// the object right under her stand point.
void Selun_FindClimbPoint(OBJ_tdst_GameObject* companion, MATH_tdst_Vector* out, float nearest, float farthest,
                          float low, float high, i32 onlyTarget);
void Selun_FindSupport(OBJ_tdst_GameObject* companion, OBJ_tdst_GameObject** out);
