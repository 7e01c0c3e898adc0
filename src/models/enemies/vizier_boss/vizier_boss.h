// The vizier's sword creatures (model Vizier_Boss): the vizier calls them up
// one after another; each fights the hero at close range, guards, counters
// and strikes back by chance, walks to attack positions over the grid, is
// wounded in stages and dies in a scripted sequence, telling the vizier
// about its fight.
//
// Tracks: 0 perception, 1 message reader, 2 decision, 3 the current
// behaviour, 4 start-up. Procedures take the creature first and run inside a
// procedure frame on it; out arguments keep their neutral value when the
// creature's variables do not bind.
#pragma once
#include "base/math/math.h"
#include "models/runtime/models.h"

struct AI_tdst_Message;
struct OBJ_tdst_GameObject;

namespace VizierBossVar {

constexpr u32 b_WeaponActive = 0;        // int: the weapon's hit zone is on
constexpr u32 i_CounterChance = 4;       // int: percent
constexpr u32 b_PathStarted = 8;         // int
constexpr u32 f_PathPointDist = 12;      // float: squared distance to the current point; 1e9 none
constexpr u32 msg_Self = 16;             // message: the last own message
constexpr u32 msg_SelfType = 56;         // int inside msg_Self
constexpr u32 msg_SelfId = 64;           // int inside msg_Self
constexpr u32 v_Sight = 68;              // vector
constexpr u32 i_ReactionTime = 80;       // int: whole seconds
constexpr u32 b_HeroRetreating = 84;     // int
constexpr u32 i_State = 88;              // int: 0, 1, 16, 32, 64, 512
constexpr u32 i_Life = 92;               // int
constexpr u32 i_DodgeChance = 96;        // int
constexpr u32 i_Behaviour = 100;         // int
constexpr u32 f_TimeoutDelay = 104;      // float
constexpr u32 b_IsHeroTarget = 108;      // int
constexpr u32 i_DodgeCount = 112;        // int
constexpr u32 i_FreezeChance = 116;      // int
constexpr u32 i_HeroActionRating = 120;  // int
constexpr u32 b_HeroApproaching = 124;   // int
constexpr u32 i_PathResult = 128;        // int
constexpr u32 v_HeroPrevSight = 132;     // vector
constexpr u32 f_ExhaustDelay = 144;      // float
constexpr u32 f_ExhaustStart = 148;      // float
constexpr u32 i_GuardCount = 152;        // int
constexpr u32 b_HeroAttacking = 156;     // int
constexpr u32 b_CanReact = 160;          // int
constexpr u32 f_FreeDirTime = 164;       // float
constexpr u32 v_MoveDir = 168;           // vector
constexpr u32 f_HurtTime = 180;          // float
constexpr u32 f_BehaviourStart = 184;    // float
constexpr u32 i_PathPoint = 192;         // int: -1 none
constexpr u32 f_HurtWeight = 196;        // float
constexpr u32 i_RefusedCount = 200;      // int
constexpr u32 i_SpawnIndex = 204;        // int
constexpr u32 b_InteractionUsed = 208;   // int
constexpr u32 b_HeroEngaging = 212;      // int
constexpr u32 v_MoveTarget = 216;        // vector
constexpr u32 b_HurtThisFrame = 228;     // int
constexpr u32 msg_Order = 232;           // message: the last order
constexpr u32 msg_OrderType = 272;       // int inside msg_Order
constexpr u32 msg_OrderId = 280;         // int inside msg_Order
constexpr u32 f_HeroAttackStart = 284;   // float
constexpr u32 i_FreezeCountStrike = 288; // int
constexpr u32 v_HeroSight = 292;         // vector
constexpr u32 v_HeroPos = 304;           // vector
constexpr u32 v_Pos = 316;               // vector
constexpr u32 i_FreezeChanceStrike = 328;  // int
constexpr u32 b_MsgReceived = 332;       // int
constexpr u32 b_OrderReceived = 336;     // int
constexpr u32 i_FreeDirs = 348;          // int
constexpr u32 a_PathKeep = 356;          // int[49]: marks of the simplification
constexpr u32 i_HeroInteraction = 556;   // int
constexpr u32 i_FreezeCount = 560;       // int
constexpr u32 b_FreezeNext = 564;        // int
constexpr u32 b_HeroCirclingLeft = 568;  // int
constexpr u32 b_HeroCirclingRight = 572; // int
constexpr u32 i_PathFlags = 580;         // int: 1 straight, 2 goal on a 32 cell, 4 turn
constexpr u32 v_HeroMove = 584;          // vector
constexpr u32 v_HeroPrevPos = 596;       // vector
constexpr u32 i_HurtAction = 608;        // int
constexpr u32 i_CounterCount = 612;      // int
constexpr u32 i_AttackAction = 616;      // int
constexpr u32 b_HeroNotReady = 620;      // int
constexpr u32 a_Path = 624;              // vector[50]
constexpr u32 i_GuardChanceStrike = 1232;  // int
constexpr u32 v_PathGoal = 1236;         // vector
constexpr u32 i_Step = 1248;             // int
constexpr u32 f_HurtAdd = 1252;          // float
constexpr u32 o_Bone3 = 1256;            // object
constexpr u32 o_Weapon = 1260;           // object
constexpr u32 i_StrikeChanceDrop = 1264;   // int
constexpr u32 i_CounterChanceDrop = 1272;  // int
constexpr u32 i_WallChanceDrop = 1280;   // int
constexpr u32 o_WeaponBone = 1284;       // object
constexpr u32 o_Prop = 1288;             // object
constexpr u32 o_Vizier = 1296;           // object
constexpr u32 i_DodgeChanceDrop = 1300;  // int
constexpr u32 f_HurtAccum = 1304;        // float
constexpr u32 f_GuardHurtAdd = 1308;     // float
constexpr u32 i_MaxLife = 1312;          // int
constexpr u32 b_StartActive = 1316;      // int
constexpr u32 o_Target = 1324;           // object
constexpr u32 o_CombatManager = 1328;    // object
constexpr u32 o_PropBone = 1336;         // object

constexpr i32 kPathCapacity = 50;
constexpr i32 kKeepCapacity = 49;  // the marks' array ends where i_HeroInteraction begins

}  // namespace VizierBossVar

extern const MOD_tdst_Model VIZIERBOSS_gst_Model;
u8* Vizier_Boss_Vars(AI_tdst_Instance* instance);

// Keys of the creature's functions.
constexpr u32 VIZIERBOSS_C_ReadMessagesKey = 0x70000457u, VIZIERBOSS_C_InitBodyKey = 0x7000045au,
              VIZIERBOSS_C_RegisterKey = 0x7000045bu, VIZIERBOSS_C_OnRemoveKey = 0x7000045cu,
              VIZIERBOSS_C_DoWatchKey = 0x7000045du, VIZIERBOSS_C_DoAttackKey = 0x7000045eu,
              VIZIERBOSS_C_DoActionChainKey = 0x7000045fu, VIZIERBOSS_C_DoGuardKey = 0x70000460u,
              VIZIERBOSS_C_DoDieKey = 0x70000461u, VIZIERBOSS_C_DoNavToAttackCloseKey = 0x70000462u,
              VIZIERBOSS_C_DoRestKey = 0x70000463u, VIZIERBOSS_C_DoRepositionKey = 0x70000464u,
              VIZIERBOSS_C_DoCounterKey = 0x70000465u, VIZIERBOSS_C_DoHoldKey = 0x70000466u,
              VIZIERBOSS_C_DoHurtKey = 0x7000046cu, VIZIERBOSS_C_DecideKey = 0x7000046eu,
              VIZIERBOSS_C_DoCircleKey = 0x70000486u, VIZIERBOSS_C_PerceiveKey = 0x7000048au,
              VIZIERBOSS_C_DoApproachKey = 0x70000531u, VIZIERBOSS_C_DoBlockRecoilKey = 0x700005b8u,
              VIZIERBOSS_C_DoFollowUpKey = 0x700006b0u, VIZIERBOSS_C_SetUpKey = 0x70001376u,
              VIZIERBOSS_C_DoWaitHeroKey = 0x70001379u, VIZIERBOSS_C_DoStrikeBackKey = 0x7000137au,
              VIZIERBOSS_C_DoExhaustedKey = 0x700013aeu;

// ---------------------------------------------------------------------------
// Table routines (rows 474-498).

int Vizier_Boss_ReadMessages();
int Vizier_Boss_InitBody();
int Vizier_Boss_Register();
int Vizier_Boss_OnRemove();
int Vizier_Boss_DoWatch();
int Vizier_Boss_DoAttack();
int Vizier_Boss_DoActionChain();
int Vizier_Boss_DoGuard();
int Vizier_Boss_DoDie();
int Vizier_Boss_DoNavToAttackClose();
int Vizier_Boss_DoRest();
int Vizier_Boss_DoReposition();
int Vizier_Boss_DoCounter();
int Vizier_Boss_DoHold();
int Vizier_Boss_DoHurt();
int Vizier_Boss_Decide();
int Vizier_Boss_DoCircle();
int Vizier_Boss_Perceive();
int Vizier_Boss_DoApproach();
int Vizier_Boss_DoBlockRecoil();
int Vizier_Boss_DoFollowUp();
int Vizier_Boss_SetUp();
int Vizier_Boss_DoWaitHero();
int Vizier_Boss_DoStrikeBack();
int Vizier_Boss_DoExhausted();

// ---------------------------------------------------------------------------
// The frame and the answers to other models.

// o_Target = the main actor, behaviour 0, perception and decision tracks on,
// the samples of the hero and of itself taken.
void Vizier_Boss_StartFight(OBJ_tdst_GameObject* boss);
// i_Step = 1, track 3 = the behaviour's routine, i_Behaviour = n (an unknown
// number changes nothing).
void Vizier_Boss_EnterBehaviour(OBJ_tdst_GameObject* boss, i32 behaviour);
void Vizier_Boss_ResetStep(OBJ_tdst_GameObject* boss);
void Vizier_Boss_AllowReactions(OBJ_tdst_GameObject* boss);
// A cleared message from the creature to itself with the id and type mask.
void Vizier_Boss_SendSelf(OBJ_tdst_GameObject* boss, i32 id, i32 type);
// Result 0 ignored, 1 wounded or killed, 2 blocked or answered, 4 struck back.
void Vizier_Boss_OnHurt(OBJ_tdst_GameObject* boss, i32* out, const AI_tdst_Message* message);
void Vizier_Boss_fni_Action_ActionInterraction(OBJ_tdst_GameObject* boss, i32* out, i32 kind);
void Vizier_Boss_GetState(OBJ_tdst_GameObject* boss, i32* out);
void Vizier_Boss_IsHeroTarget(OBJ_tdst_GameObject* boss, i32* out);
void Vizier_Boss_fn_SetOwner(OBJ_tdst_GameObject* boss, OBJ_tdst_GameObject* vizier);
void Vizier_Boss_fn_SetSpawnIndex(OBJ_tdst_GameObject* boss, i32 index);
void Vizier_Boss_fn_GetProp(OBJ_tdst_GameObject* boss, OBJ_tdst_GameObject** out);
// The names the actor-model dispatch calls: the state and the blow.
void Vizier_Boss_GetActionState(OBJ_tdst_GameObject* boss, i32* out);
void Vizier_Boss_HandleMessage(OBJ_tdst_GameObject* boss, const AI_tdst_Message* message, i32* out);

// ---------------------------------------------------------------------------
// Decision and reactions.

// 1 when k + 2 < c / 10 and a draw in 0..99 is below c.
bool Vizier_Boss_ChanceTest(i32 count, i32 chance);
void Vizier_Boss_ChooseReaction(OBJ_tdst_GameObject* boss, i32* out);
void Vizier_Boss_bhv_Attack(OBJ_tdst_GameObject* boss);
void Vizier_Boss_bhv_BlockRecoil(OBJ_tdst_GameObject* boss);
void Vizier_Boss_bhv_FollowUp(OBJ_tdst_GameObject* boss);
void Vizier_Boss_bhv_Counter(OBJ_tdst_GameObject* boss);
void Vizier_Boss_bhv_StrikeBack(OBJ_tdst_GameObject* boss);
void Vizier_Boss_bhv_Guard(OBJ_tdst_GameObject* boss);
void Vizier_Boss_bhv_Hurt(OBJ_tdst_GameObject* boss);
void Vizier_Boss_bhv_Exhausted(OBJ_tdst_GameObject* boss);
void Vizier_Boss_bhv_Watch(OBJ_tdst_GameObject* boss);
void Vizier_Boss_bhv_Circle(OBJ_tdst_GameObject* boss);
void Vizier_Boss_bhv_Approach(OBJ_tdst_GameObject* boss);
void Vizier_Boss_bhv_Nav_To_Attack_Close(OBJ_tdst_GameObject* boss);
void Vizier_Boss_bhv_Reposition(OBJ_tdst_GameObject* boss);
void Vizier_Boss_bhv_WaitHero(OBJ_tdst_GameObject* boss);
// The attack action chosen in step 2 of the attack (d2 the squared distance).
void Vizier_Boss_ChooseAttackAction(OBJ_tdst_GameObject* boss, i32* out);

// ---------------------------------------------------------------------------
// Turning, walking, navigation and the weapon.

void Vizier_Boss_SqDistXY(OBJ_tdst_GameObject* boss, float* out, const MATH_tdst_Vector* a,
                          const MATH_tdst_Vector* b);
void Vizier_Boss_DistXY(OBJ_tdst_GameObject* boss, float* out, const MATH_tdst_Vector* a, const MATH_tdst_Vector* b);
void Vizier_Boss_RayCast(OBJ_tdst_GameObject* boss, OBJ_tdst_GameObject** out, const MATH_tdst_Vector* origin,
                         const MATH_tdst_Vector* vector);
void Vizier_Boss_RayBetween(OBJ_tdst_GameObject* boss, OBJ_tdst_GameObject** out, const MATH_tdst_Vector* a,
                            const MATH_tdst_Vector* b, float height);
void Vizier_Boss_TurnToPoint(OBJ_tdst_GameObject* boss, const MATH_tdst_Vector* point, float speed, i32* facing);
void Vizier_Boss_TurnToPointSmooth(OBJ_tdst_GameObject* boss, const MATH_tdst_Vector* point, i32* facing);
void Vizier_Boss_WalkBlend(OBJ_tdst_GameObject* boss, float factor);
void Vizier_Boss_ChooseMoveTarget(OBJ_tdst_GameObject* boss, i32 mode, MATH_tdst_Vector* out);
void Vizier_Boss_GetFreeDirs(OBJ_tdst_GameObject* boss, i32* out);
void Vizier_Boss_FindPath(OBJ_tdst_GameObject* boss, i32* out, const MATH_tdst_Vector* goal);
void Vizier_Boss_SimplifyPath(OBJ_tdst_GameObject* boss, i32* out, i32 count, OBJ_tdst_GameObject* ignored);
void Vizier_Boss_IsCorridorClear(OBJ_tdst_GameObject* boss, i32* out, const MATH_tdst_Vector* from,
                                 const MATH_tdst_Vector* to, OBJ_tdst_GameObject* ignored);
void Vizier_Boss_StartPathWalk(OBJ_tdst_GameObject* boss);
void Vizier_Boss_FollowPath(OBJ_tdst_GameObject* boss, i32* arrived);
void Vizier_Boss_FinalApproach(OBJ_tdst_GameObject* boss, i32* arrived, float squaredRadius);
void Vizier_Boss_CheckGoalMoved(OBJ_tdst_GameObject* boss);
void Vizier_Boss_CheckStraightWay(OBJ_tdst_GameObject* boss);
void Vizier_Boss_GetNavGoal(OBJ_tdst_GameObject* boss, MATH_tdst_Vector* out);
void Vizier_Boss_CheckWeaponHit(OBJ_tdst_GameObject* boss, i32* hit);
void Vizier_Boss_BuildHurtMessage(OBJ_tdst_GameObject* boss, AI_tdst_Message* out);
// The walk target of the walking behaviours: the combat manager's position
// when it has more than one creature (and gives one), else the free-direction
// choice in the mode.
void Vizier_Boss_PickMoveTarget(OBJ_tdst_GameObject* boss, i32 mode);
