// The sand soldier (model SandMan): its table routines, the procedures of
// its frame (death, unregistering) and the procedures other models call on
// a soldier. Every procedure takes the soldier first and runs inside a
// procedure frame on it.
#pragma once
#include "models/runtime/models.h"

struct AI_tdst_Message;
struct OBJ_tdst_GameObject;

// Table routines (act on the current object and instance; answer 1000 or a
// result of the AI pass).
int SandMan_bhv_Init();             // the first routine of track 1
int SandMan_bhv_MessageLoop();      // track 1 for the rest of the soldier's life
int SandMan_bhv_Register();         // joins the managers, starts the first action
int SandMan_bhv_Dead();             // track 2 after death: waits, then destroys the soldier
int SandMan_bhv_DeadVisibility();   // physics, collision and visibility by life state

// The soldier's death: at once (its world goes) or played.
void SandMan_fn_Die(OBJ_tdst_GameObject* soldier, i32 atOnce);
// The soldier leaves its owner, the grid, the layout, the actor list and the
// actor registry.
void SandMan_fn_Unregister(OBJ_tdst_GameObject* soldier, i32 atOnce);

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
// 1 when the second life counter holds at least 1.
void ActorModels_HasReserve(OBJ_tdst_GameObject* actor, i32* out);
// The fall backwards (125) when the hit comes against the facing, else the
// fall forwards (124), as the action table gives it (-1 unregistered).
void ActorModels_ChooseFrontBackHurt(OBJ_tdst_GameObject* actor, i32* out);

// ---------------------------------------------------------------------------
// Action words (number in bits 0-15, priority in bits 16-19, handling flags
// in bits 24-27; bit 31 asks the action setter for a restart).

void SandMan_fn_RegisterActions(OBJ_tdst_GameObject* soldier);
void SandMan_fn_RegisterActionWord(OBJ_tdst_GameObject* soldier, i32 word);
// The first registered word of the action number, -1 (reported) for none.
void SandMan_fn_GetActionWord(OBJ_tdst_GameObject* soldier, i32* out, i32 action);
// Classification of an action number (the second bank's offset taken off).
void SandMan_fn_IsAttackAction(OBJ_tdst_GameObject* soldier, i32* out, i32 action);
void SandMan_fn_IsIdleAction(OBJ_tdst_GameObject* soldier, i32* out, i32 action);
void SandMan_fn_IsCloseAttack(OBJ_tdst_GameObject* soldier, i32* out, i32 action);
void SandMan_fn_IsReactionAction(OBJ_tdst_GameObject* soldier, i32* out, i32 action);
// Parameters of the attack slot that holds the action number.
void SandMan_fn_GetAttackFlags(OBJ_tdst_GameObject* soldier, i32* out, i32 action);
void SandMan_fn_GetAttackFollowUp(OBJ_tdst_GameObject* soldier, i32* out, i32 action);
void SandMan_fn_GetAttackDelay(OBJ_tdst_GameObject* soldier, float* out, i32 action);
// Report-only checks of a candidate: the attack slot index found, -1 none.
void SandMan_fn_CheckAttackTarget(OBJ_tdst_GameObject* soldier, i32* out, i32 value);
void SandMan_fn_CheckAttackNotWanted(OBJ_tdst_GameObject* soldier, i32* out, i32 value);
// Starts the action on the animation (bit 31: restart).
void SandMan_fn_SetAction(OBJ_tdst_GameObject* soldier, i32 action);
// The animation frequency that follows the soldier's speed.
void SandMan_fn_InitAnimFrequency(OBJ_tdst_GameObject* soldier);
void SandMan_fn_UpdateAnimFrequency(OBJ_tdst_GameObject* soldier);
// The two stances and their timer (mode 0 second stance, 1 first, 2 chosen).
void SandMan_fn_GetStanceDuration(OBJ_tdst_GameObject* soldier, float* out);
void SandMan_fn_StampStanceTime(OBJ_tdst_GameObject* soldier);
void SandMan_fn_ExpireStanceTimer(OBJ_tdst_GameObject* soldier);
void SandMan_fn_RestartStanceTimer(OBJ_tdst_GameObject* soldier);
void SandMan_fn_UpdateStance(OBJ_tdst_GameObject* soldier, i32 play, i32 mode);

// The behaviour of an action word: number, class, track-3 routine and entry
// steps; out = the word now in force.
void SandMan_fn_SetBehaviorForAction(OBJ_tdst_GameObject* soldier, i32* out, i32 word);
// How strongly a candidate may cut in: 20 not now, 5 when the action allows
// it, 2 at once.
void SandMan_fn_GetInterruptLevel(OBJ_tdst_GameObject* soldier, i32* out, i32 candidate);

// ---------------------------------------------------------------------------
// Queries of the action choice (answers 0 or 1 unless said otherwise).

void SandMan_fn_IsOrderedAttackStarted(OBJ_tdst_GameObject* soldier, i32* out);
void SandMan_fn_MayRunOnLink(OBJ_tdst_GameObject* soldier, i32* out);
void SandMan_fn_IsStandFamily(OBJ_tdst_GameObject* soldier, i32* out, i32 ignored);
void SandMan_fn_TestChance(OBJ_tdst_GameObject* soldier, i32* out, float roll);
void SandMan_fn_IsRetreatLimitReached(OBJ_tdst_GameObject* soldier, i32* out);
void SandMan_fn_IsAction51Playing(OBJ_tdst_GameObject* soldier, i32* out);
void SandMan_fn_IsFaceContactRecent(OBJ_tdst_GameObject* soldier, i32* out);
void SandMan_fn_IsDead(OBJ_tdst_GameObject* soldier, i32* out);
void SandMan_fn_Always(OBJ_tdst_GameObject* ignored, i32* out);
void SandMan_fn_IsActionNumber(OBJ_tdst_GameObject* soldier, i32* out, i32 action, i32 number);
void SandMan_fn_ShouldGuard(OBJ_tdst_GameObject* soldier, i32* out);
void SandMan_fn_HasSpawnerQueue(OBJ_tdst_GameObject* soldier, i32* out);
void SandMan_fn_IsFacingTargetAttack(OBJ_tdst_GameObject* soldier, i32* out);
void SandMan_fn_IsWaitingOnLink(OBJ_tdst_GameObject* soldier, i32* out);
void SandMan_fn_MayTeleportTo(OBJ_tdst_GameObject* soldier, i32* out, const MATH_tdst_Vector* point, float value);
void SandMan_fn_MayUseAction7(OBJ_tdst_GameObject* soldier, i32* out, i32 ignored);
void SandMan_fn_MayParry(OBJ_tdst_GameObject* soldier, i32* out);
void SandMan_fn_MayJump(OBJ_tdst_GameObject* soldier, i32* out, i32 ignored);
void SandMan_fn_TryCooldown(OBJ_tdst_GameObject* soldier, i32* out, float value);
void SandMan_fn_MayRush(OBJ_tdst_GameObject* soldier, i32* out, float value);
void SandMan_fn_IsDeadlyHit(OBJ_tdst_GameObject* soldier, i32* out, float damage);
void SandMan_fn_MayFightInZone(OBJ_tdst_GameObject* soldier, i32* out);
void SandMan_fn_CanAttackNow(OBJ_tdst_GameObject* soldier, i32* out, float distance, float heightDiff, float threshold);
void SandMan_fn_MayApproach(OBJ_tdst_GameObject* soldier, i32* out, OBJ_tdst_GameObject* who, i32 busy);
void SandMan_fn_IsInFightBand(OBJ_tdst_GameObject* soldier, i32* out, i32 wide);
void SandMan_fn_MayChaseTarget(OBJ_tdst_GameObject* soldier, i32* out);
void SandMan_fn_MayBlock(OBJ_tdst_GameObject* soldier, i32* out);
void SandMan_fn_CanWalkOn(OBJ_tdst_GameObject* soldier, i32* out);
void SandMan_fn_CanAttackOnLevelSignal(OBJ_tdst_GameObject* soldier, i32* out, float distance, float heightDiff,
                                       float threshold);
void SandMan_fn_IsReadyForOrderedAttack(OBJ_tdst_GameObject* soldier, i32* out);
void SandMan_fn_ShouldMoveToSlot(OBJ_tdst_GameObject* soldier, i32* out, i32 ignoredA, i32 ignoredB);
void SandMan_fn_GetSpawnMoveVector(OBJ_tdst_GameObject* soldier, MATH_tdst_Vector* out);
void SandMan_fn_GetSpawnModeFlags(OBJ_tdst_GameObject* soldier, i32* out);
// 16 for the first object around with zone-2 tag 2, 8 for tag 1, else 0.
void SandMan_fn_GetNeighbourTag(OBJ_tdst_GameObject* soldier, i32* out);
void SandMan_fn_CanSeeTarget(OBJ_tdst_GameObject* soldier, i32* out);
// Settings.
void SandMan_fn_EndOrderedAttackByHit(OBJ_tdst_GameObject* soldier);
void SandMan_fn_EndOrderedAttack(OBJ_tdst_GameObject* soldier);
void SandMan_fn_SetBlockPause(OBJ_tdst_GameObject* soldier, float seconds);
void SandMan_fn_ResetMark2156(OBJ_tdst_GameObject* soldier);
// Track-3 routines of actions 34/35 and of the stop on a block.
int SandMan_bhv_Action34();
int SandMan_bhv_StopOnBlock();

// ---------------------------------------------------------------------------
// The action choice: each answers an action word (-1 none).

// Decision category 0, 20, 50, 51, 70, 90 or 210 (percent drawn by the caller).
void SandMan_fn_ChooseDecision(OBJ_tdst_GameObject* actor, i32* out, i32 ignored, float percent);
void SandMan_fn_ChooseIdleAction(OBJ_tdst_GameObject* actor, i32* out);
// The attack whose distance fits best, among the slots whose flags hold all
// bits of the mask.
void SandMan_fn_ChooseAttackAction(OBJ_tdst_GameObject* actor, i32* out, i32 ignored, i32 depth, i32 mask);
void SandMan_fn_ChooseMoveAction(OBJ_tdst_GameObject* actor, i32* out, i32 ignored);
// Sector of b seen along a (1 side L, 2 side R, 3 ahead); both are left
// flattened and normalised.
void SandMan_fn_GetDirectionSector(OBJ_tdst_GameObject* actor, i32* out, MATH_tdst_Vector* a, MATH_tdst_Vector* b,
                                   i32 twoSided);
void SandMan_fn_ChooseTurnAction(OBJ_tdst_GameObject* actor, i32* out);
void SandMan_fn_ChooseApproachAction(OBJ_tdst_GameObject* actor, i32* out, i32 ignored);
void SandMan_fn_GetBestActionAtPoint(OBJ_tdst_GameObject* actor, i32* out, i32 current, i32 ignored);
void SandMan_fn_GetAttackMask(OBJ_tdst_GameObject* actor, i32* out);
void SandMan_fn_KeepAction(OBJ_tdst_GameObject* actor, i32* out, i32 value);
void SandMan_fn_GetStandAction(OBJ_tdst_GameObject* actor, i32* out);
void SandMan_fn_GetJumpAction(OBJ_tdst_GameObject* actor, i32* out);
void SandMan_fn_GetBlockAction(OBJ_tdst_GameObject* actor, i32* out);
void SandMan_fn_GetAction41(OBJ_tdst_GameObject* actor, i32* out);
void SandMan_fn_GetAction51(OBJ_tdst_GameObject* actor, i32* out);
void SandMan_fn_GetAction94(OBJ_tdst_GameObject* actor, i32* out);
void SandMan_fn_GetFallAction(OBJ_tdst_GameObject* actor, i32* out);
// The quick turn to the target (39) while one is pending, else -1.
void SandMan_fn_GetFaceAction(OBJ_tdst_GameObject* actor, i32* out);

// Track-2 decision routines and the track-4 transition of the fight.
int SandMan_bhv_Decision3();
int SandMan_bhv_Decision2();
int SandMan_bhv_Transition1();

// ---------------------------------------------------------------------------
// Small track routines and shared helpers.

int SandMan_bhv_AwaitOrder();  // track 2: waits on the ground for the order
int SandMan_bhv_Jump();        // track 3: actions 4 and 5
int SandMan_bhv_LockedMove();  // track 3: action 3
int SandMan_bhv_FreeMove();    // track 3: actions 1 and 51
int SandMan_bhv_Frozen();      // track 3: action 130
// Starts an action (look up: the registered word of the number; force:
// restart).
void SandMan_fn_StartAction(OBJ_tdst_GameObject* soldier, i32 action, i32 force, i32 lookUp);
// Starts an end action and empties both life counters.
void SandMan_fn_StartEndAction(OBJ_tdst_GameObject* soldier, i32 action);
void SandMan_fn_Appear(OBJ_tdst_GameObject* soldier);
// Takes the last hurt off the life counters (an ordinary hit heals when hits
// cost no life).
void SandMan_fn_ApplyHurtDamage(OBJ_tdst_GameObject* soldier);
void SandMan_fn_ClearHurt(OBJ_tdst_GameObject* soldier);
void SandMan_fn_StopOtherTracks(OBJ_tdst_GameObject* soldier);
void SandMan_fn_FallDeath(OBJ_tdst_GameObject* soldier);
void SandMan_fn_StartTimedFastForward(OBJ_tdst_GameObject* soldier, float seconds);

// ---------------------------------------------------------------------------
// Turning settings.

// Turns the soldier for this frame towards its wanted sight (or the move
// order's point) with its accelerating turn speed.
void SandMan_fn_UpdateTurning(OBJ_tdst_GameObject* soldier);
// The turn speed limits of the current action (set again when the action
// changed) and the factor near an obstacle.
void SandMan_fn_UpdateTurnSpeeds(OBJ_tdst_GameObject* soldier, i32 turnDuringAction);
// The direction the soldier turns towards (kept when it equals the old one
// within 0.01 and only a change was asked for).
void SandMan_fn_SetWantedSight(OBJ_tdst_GameObject* soldier, const MATH_tdst_Vector* direction,
                               i32 onlyWhenChanged);
void SandMan_fn_LookAtPoint(OBJ_tdst_GameObject* soldier, const MATH_tdst_Vector* point);
// Turns the soldier at once towards the object (blend 1: fully; either side:
// the nearer of the two directions) and stops its turning.
void SandMan_fn_SetSight(OBJ_tdst_GameObject* soldier, OBJ_tdst_GameObject* target, float blend, i32 eitherSide);
void SandMan_fn_SetTurnTime(OBJ_tdst_GameObject* soldier, float seconds);
void SandMan_fn_SetTurnSpeed(OBJ_tdst_GameObject* soldier, float speed);

// ---------------------------------------------------------------------------
// Perception and target tracking.

// Own position and sight, and the grid cells here, in front, behind and to
// both sides.
void SandMan_fn_ReadSurroundings(OBJ_tdst_GameObject* soldier);
// The target (0 none) and its geometry; another target drops the layout slot.
void SandMan_fn_SetTarget(OBJ_tdst_GameObject* soldier, OBJ_tdst_GameObject* target);
void SandMan_fn_ClearTarget(OBJ_tdst_GameObject* soldier, const AI_tdst_Message* ignored);
// Track 4: takes the next target, then hands track 2 to the fight decision.
int SandMan_bhv_Retarget();
// The per-frame update of a living soldier.
int SandMan_bhv_Update();

// ---------------------------------------------------------------------------
// Hurts taken and given, weapons, the action routines of track 3 and the
// behaviour functions.

// Unpacks a received hurt into the soldier's hurt variables.
void SandMan_fn_ReadAttackMessage(OBJ_tdst_GameObject* soldier, const AI_tdst_Message* message);
void SandMan_fn_CanBlock(OBJ_tdst_GameObject* soldier, i32* out);
// Block action 59 (direction 1), 58 (direction 2) or 60.
void SandMan_fn_GetBlockDirAction(OBJ_tdst_GameObject* soldier, i32* out, i32 direction);
// Knock-down 125 with the target behind the soldier's sight, else 124.
void SandMan_fn_GetKnockDownAction(OBJ_tdst_GameObject* soldier, i32* out);
void SandMan_fn_ResolveAttacker(OBJ_tdst_GameObject* soldier, OBJ_tdst_GameObject** out, OBJ_tdst_GameObject* attacker);
// The order naming a new target (id 2048), or the cleared message.
void SandMan_fn_BuildAllyMessage(OBJ_tdst_GameObject* soldier, AI_tdst_Message* out, OBJ_tdst_GameObject* attacker);
void SandMan_fn_HitVictim(OBJ_tdst_GameObject* soldier, OBJ_tdst_GameObject* victim);
// Packs and sends a hurt (through the delayed list when the delay is not 0).
void SandMan_fn_SendHurt(OBJ_tdst_GameObject* soldier, OBJ_tdst_GameObject* victim, i32 a, i32 b, i32 c, i32 d, i32 e,
                         i32 power, float damage, const MATH_tdst_Vector* vector, float delay);
void SandMan_fn_FilterHitKind(OBJ_tdst_GameObject* soldier, i32* out, i32 kind);
void SandMan_fn_CheckAttackKind(OBJ_tdst_GameObject* soldier, i32* out, i32 kind);
// Weapons.
void SandMan_fn_SetWeaponGlow(OBJ_tdst_GameObject* soldier, i32 in);
void SandMan_fn_CheckForWeaponCollision(OBJ_tdst_GameObject* soldier, i32* out, OBJ_tdst_GameObject* weapon,
                                        const MATH_tdst_Vector* local);
void SandMan_fn_OnWeaponHit(OBJ_tdst_GameObject* soldier, OBJ_tdst_GameObject* victim);
void SandMan_fn_ClearReactingAllies(OBJ_tdst_GameObject* soldier);
void SandMan_fn_AddImpactElement(OBJ_tdst_GameObject* soldier);
void SandMan_fn_HitBodyContacts(OBJ_tdst_GameObject* soldier, i32* out, OBJ_tdst_GameObject* body);
// Track-3 action routines.
int SandMan_bhv_AttackAction();
int SandMan_bhv_BlockAction();
int SandMan_bhv_MoveAction();
int SandMan_bhv_GuardAction();
int SandMan_bhv_PlainAction();
int SandMan_bhv_ActionDone();
int SandMan_bhv_StandAction();
int SandMan_bhv_Sway();
int SandMan_bhv_KnockDownAction();
int SandMan_bhv_RecoverAction();
// Behaviour functions and the removal reflex.
int SandMan_bhv_PlayAction();
int SandMan_bhv_Idle();
int SandMan_bhv_Fall();
int SandMan_bhv_PlayOnce();
int SandMan_OnRemove();
int SandMan_bhv_DeathStart();
int SandMan_bhv_DeathEnd();
int SandMan_bhv_Teleport();

// Body visuals: the bones that hide parts of the body, the weapons dimmed
// at a death as sand, and the re-activation routine.
void SandMan_fn_HideShapeChannels(OBJ_tdst_GameObject* soldier, i32 shape, OBJ_tdst_GameObject* source);
void SandMan_fn_DimWeapons(OBJ_tdst_GameObject* soldier);
int SandMan_bhv_Reactivate();
// The collapse into the sand and the soldier's effects.
int SandMan_bhv_Collapse();
// The death of a soldier cut in two (track 3 of actions 74 and 76).
int SandMan_bhv_CutInTwo();
void SandMan_fn_StartMound(OBJ_tdst_GameObject* soldier);
void SandMan_fn_StartSliceBeam(OBJ_tdst_GameObject* soldier, i32 kind);
// The actor list's ordered attacks.
void SandMan_fn_IsOrderedAttackDone(OBJ_tdst_GameObject* actor, i32* out);
void SandMan_fn_StartOrderedAttack(OBJ_tdst_GameObject* actor, i32 mask);
void SandMan_fn_ResetOrderedAttack(OBJ_tdst_GameObject* actor);
void SandMan_fn_ClearRetreatCount(OBJ_tdst_GameObject* actor);

// Procedures of other areas that the hurts, weapons and routines call.
void SandMan_fn_AdvanceHitSequence(OBJ_tdst_GameObject* soldier, i32 step);
void SandMan_fn_RewindBlockTimer(OBJ_tdst_GameObject* soldier);
void SandMan_fn_SetFastForwardDelay(OBJ_tdst_GameObject* soldier, const MATH_tdst_Vector* from);
void SandMan_fn_SetDisintegrationEnvelope(OBJ_tdst_GameObject* soldier, OBJ_tdst_GameObject* shape, float seconds);
void SandMan_fn_SetDisintegrationEnvelopeMin0(OBJ_tdst_GameObject* soldier, OBJ_tdst_GameObject* shape,
                                              float seconds);
void SandMan_fn_AddSlashElement(OBJ_tdst_GameObject* soldier, i32 direction);
// The slash element on the solid soldier's holder, or on both sand holders.
void SandMan_fn_AddSlashElementSolid(OBJ_tdst_GameObject* soldier, i32 kind);
void SandMan_fn_AddSlashElementSand(OBJ_tdst_GameObject* soldier, i32 kind);
void SandMan_fn_ArmWound(OBJ_tdst_GameObject* soldier);
void SandMan_fn_HideStanceFx(OBJ_tdst_GameObject* soldier);
void SandMan_fn_PlayHitSound(OBJ_tdst_GameObject* soldier, OBJ_tdst_GameObject* victim, i32 bladeKind);
void SandMan_fn_ClearRetrieveFlags(OBJ_tdst_GameObject* soldier);
void SandMan_fn_StartScreenPulse(OBJ_tdst_GameObject* soldier);
void SandMan_fn_Teleport(OBJ_tdst_GameObject* soldier);
void SandMan_fn_ClearTimeScales(OBJ_tdst_GameObject* soldier);
void SandMan_fn_ResetWoundSlots(OBJ_tdst_GameObject* soldier);
void SandMan_fn_RestartTransition(OBJ_tdst_GameObject* soldier);
void SandMan_fn_UpdateSway(OBJ_tdst_GameObject* soldier);
void SandMan_fn_NotifyOwnerGone(OBJ_tdst_GameObject* soldier);

// Procedures of the soldier's sides, cells, chances and speeds.
void SandMan_fn_GetAttackSide(OBJ_tdst_GameObject* soldier, i32* out, const MATH_tdst_Vector* targetSight,
                              const MATH_tdst_Vector* fromTarget);
void SandMan_fn_ResetSpeedHistory(OBJ_tdst_GameObject* soldier, const MATH_tdst_Vector* speed);
void SandMan_fn_MarkCell(OBJ_tdst_GameObject* soldier);
void SandMan_fn_ReleaseCell(OBJ_tdst_GameObject* soldier);
void SandMan_fn_SetAttackChance(OBJ_tdst_GameObject* soldier);
void SandMan_fn_SetBlockChance(OBJ_tdst_GameObject* soldier);
void SandMan_fn_ShareChannelGraphics(OBJ_tdst_GameObject* soldier, OBJ_tdst_GameObject* shape,
                                     OBJ_tdst_GameObject* source);
void SandMan_fn_InitBuriedDuration(OBJ_tdst_GameObject* soldier);
void SandMan_fn_OnHurt(OBJ_tdst_GameObject* soldier, i32* out, const AI_tdst_Message* message);
void SandMan_fn_ClearHitList(OBJ_tdst_GameObject* soldier);
void SandMan_fn_UpdateWeaponActivation(OBJ_tdst_GameObject* soldier);
void SandMan_fn_DeactivateWeapons(OBJ_tdst_GameObject* soldier);
void SandMan_fn_GetWeaponIndex(OBJ_tdst_GameObject* soldier, i32* out, i32 channel);
void SandMan_fn_SetWeaponFade(OBJ_tdst_GameObject* soldier, i32 weapon, i32 kind);
void SandMan_fn_OnZoneEnter(OBJ_tdst_GameObject* soldier, i32 zoneKey);
void SandMan_fn_OnZoneLeave(OBJ_tdst_GameObject* soldier, i32 zoneKey);
void SandMan_fn_OnSpawn(OBJ_tdst_GameObject* soldier, const AI_tdst_Message* message);
void SandMan_fn_OnGotoOrder(OBJ_tdst_GameObject* soldier, const AI_tdst_Message* message);
void SandMan_fn_CheckStopMessage(OBJ_tdst_GameObject* soldier, const AI_tdst_Message* message);
void SandMan_fn_SetFreezeOrder(OBJ_tdst_GameObject* soldier, const AI_tdst_Message* message);
void SandMan_fn_Freeze(OBJ_tdst_GameObject* soldier);
void SandMan_fn_FreezeNow(OBJ_tdst_GameObject* soldier);
void SandMan_fn_IsNotFrozen(OBJ_tdst_GameObject* soldier, i32* out);
void SandMan_fn_Unfreeze(OBJ_tdst_GameObject* soldier);
void SandMan_fn_EnterCombatMode(OBJ_tdst_GameObject* soldier);
void SandMan_fn_QueueOrder(OBJ_tdst_GameObject* soldier, const AI_tdst_Message* order);
void SandMan_fn_PickOrder(OBJ_tdst_GameObject* soldier, i32 keep, i32 byKind);
void SandMan_fn_HasStoredOrder(OBJ_tdst_GameObject* soldier, i32* out);
void SandMan_fn_StartDisintegration(OBJ_tdst_GameObject* soldier, OBJ_tdst_GameObject* shape);
void SandMan_fn_ShowStanceFx(OBJ_tdst_GameObject* soldier);
void SandMan_fn_ReleaseOwnerSlot(OBJ_tdst_GameObject* soldier, OBJ_tdst_GameObject* owner);
void SandMan_fn_HideWeapons(OBJ_tdst_GameObject* soldier, i32 destroy);
void SandMan_fn_DestroyEffects(OBJ_tdst_GameObject* soldier, i32 ignored);
void SandMan_fn_ResetTimeScale(OBJ_tdst_GameObject* soldier);
void SandMan_fn_StopTeleportFx(OBJ_tdst_GameObject* soldier);
void SandMan_fn_StopScreenPulse(OBJ_tdst_GameObject* soldier);
void SandMan_fn_EndMound(OBJ_tdst_GameObject* soldier);
void SandMan_fn_StopSliceBeam(OBJ_tdst_GameObject* soldier);
void SandMan_fn_StopWounds(OBJ_tdst_GameObject* soldier);
void SandMan_fn_IsNearObstacle(OBJ_tdst_GameObject* soldier, i32* out);
void SandMan_fn_MarkWound(OBJ_tdst_GameObject* soldier, i32 kind);
void SandMan_fn_SkipMoundHold(OBJ_tdst_GameObject* soldier);
void SandMan_fn_IsTeleportBlocked(OBJ_tdst_GameObject* soldier, i32* out);
void SandMan_fn_CancelTeleport(OBJ_tdst_GameObject* soldier);
void SandMan_fn_IsAtPathEnd(OBJ_tdst_GameObject* soldier, i32* out);
void SandMan_fn_GetTotalLife(OBJ_tdst_GameObject* soldier, i32* out);
void SandMan_fn_SetCollapseState(OBJ_tdst_GameObject* soldier, i32 quiet);
void SandMan_fn_ClearAttackHistory(OBJ_tdst_GameObject* soldier);
void SandMan_fn_AddToAttackHistory(OBJ_tdst_GameObject* soldier, i32 action);
void SandMan_fn_CountAction(OBJ_tdst_GameObject* soldier, i32 kind);
void SandMan_fn_TestHitSequence(OBJ_tdst_GameObject* soldier, i32* out, i32 mask);
void SandMan_fn_PushTimeScale(OBJ_tdst_GameObject* soldier, float duration, float target);
void SandMan_fn_SetTimeScale(OBJ_tdst_GameObject* soldier, i32 index, float duration, float target);
void SandMan_fn_ShortenTimeScale(OBJ_tdst_GameObject* soldier, i32 index, float seconds);
void SandMan_fn_IsTimeScaleActive(OBJ_tdst_GameObject* soldier, i32* out);
void SandMan_fn_GetBestTargetPos(OBJ_tdst_GameObject* soldier, MATH_tdst_Vector* out, OBJ_tdst_GameObject* of);
void SandMan_fn_RequestPath(OBJ_tdst_GameObject* soldier, const MATH_tdst_Vector* to);
void SandMan_fn_FollowPath(OBJ_tdst_GameObject* soldier);
void SandMan_fn_UpdateGoalPos(OBJ_tdst_GameObject* soldier);
void SandMan_fn_HasPendingOrder(OBJ_tdst_GameObject* soldier, i32* out);
void SandMan_fn_ProcessOrder(OBJ_tdst_GameObject* soldier);
void SandMan_fn_ResetToTargetHistory(OBJ_tdst_GameObject* soldier, const MATH_tdst_Vector* v);
void SandMan_fn_IsTargetAlive(OBJ_tdst_GameObject* soldier, i32* out);
void SandMan_fn_AcquireNearestHeroSide(OBJ_tdst_GameObject* soldier, i32* out, OBJ_tdst_GameObject* excluded);
void SandMan_fn_HasPathWhenNeeded(OBJ_tdst_GameObject* soldier, i32* out);
void SandMan_fn_NavigateNetwork(OBJ_tdst_GameObject* soldier, OBJ_tdst_GameObject* from, OBJ_tdst_GameObject* to);
void SandMan_fn_DrawWeapons(OBJ_tdst_GameObject* soldier);
void SandMan_fn_CheckFastForwardRange(OBJ_tdst_GameObject* soldier);
void SandMan_fn_CancelGoto(OBJ_tdst_GameObject* soldier);
void SandMan_fn_GroundParticles(OBJ_tdst_GameObject* soldier, float size, float amount);
void SandMan_fn_DieAsSand(OBJ_tdst_GameObject* soldier);
void SandMan_fn_DieAsSandTowardsHero(OBJ_tdst_GameObject* soldier);
void SandMan_fn_PushOutOfBlockedCell(OBJ_tdst_GameObject* soldier);
void SandMan_fn_CheckAllowedZone(OBJ_tdst_GameObject* soldier);
void SandMan_fn_UpdateMoveFlags(OBJ_tdst_GameObject* soldier);
void SandMan_fn_UpdateTeleportRequest(OBJ_tdst_GameObject* soldier);
void SandMan_fn_UpdateFastForwardDelay(OBJ_tdst_GameObject* soldier);
void SandMan_fn_UpdateTimeScale(OBJ_tdst_GameObject* soldier);
void SandMan_fn_UpdateTeleportFx(OBJ_tdst_GameObject* soldier);
void SandMan_fn_UpdateScreenPulse(OBJ_tdst_GameObject* soldier);
void SandMan_fn_UpdateMound(OBJ_tdst_GameObject* soldier);
void SandMan_fn_UpdateSliceBeam(OBJ_tdst_GameObject* soldier);
void SandMan_fn_UpdateWeaponFade(OBJ_tdst_GameObject* soldier);
void SandMan_fn_UpdatePush(OBJ_tdst_GameObject* soldier);
void SandMan_fn_UpdateWounds(OBJ_tdst_GameObject* soldier);
void SandMan_fn_CheckGotoReached(OBJ_tdst_GameObject* soldier);
void SandMan_fn_UpdateBlockWish(OBJ_tdst_GameObject* soldier);
void SandMan_fn_UpdateAttackWish(OBJ_tdst_GameObject* soldier);
void SandMan_fn_CheckHitSequenceTimeout(OBJ_tdst_GameObject* soldier);
void SandMan_fn_UpdateCellMark(OBJ_tdst_GameObject* soldier);
void SandMan_fn_ScanAllies(OBJ_tdst_GameObject* soldier);
void SandMan_fn_UpdateDodge(OBJ_tdst_GameObject* soldier);
void SandMan_fn_UpdateLayoutPlacement(OBJ_tdst_GameObject* soldier);
void SandMan_fn_StartPush(OBJ_tdst_GameObject* soldier, const MATH_tdst_Vector* direction, float seconds,
                         float speed);
void SandMan_fn_SmoothSpeed(OBJ_tdst_GameObject* soldier, const MATH_tdst_Vector* speed);
void SandMan_fn_SmoothMoveDir(OBJ_tdst_GameObject* soldier, const MATH_tdst_Vector* direction);
// The spawner's flag (its int at byte 36) written without a procedure frame.
void Spawner_SetFlag(OBJ_tdst_GameObject* spawner, i32 value);

// ---------------------------------------------------------------------------
// The grid, paths, teleport, navigation, movement and goal.

// A free place near `to` as seen from `from` (the zero vector when none
// within the rings below maxRing).
void SandMan_fn_FindFreeSpot(OBJ_tdst_GameObject* soldier, MATH_tdst_Vector* out, float maxRing, i32 ignored,
                             const MATH_tdst_Vector* from, const MATH_tdst_Vector* to);
// Thins the path of `count` points; out = the last index used.
void SandMan_fn_SimplifyPath(OBJ_tdst_GameObject* soldier, i32* out, i32 count);
void SandMan_fn_RequestTeleport(OBJ_tdst_GameObject* soldier);
// Puts the hidden soldier next to its target or goal.
void SandMan_fn_Teleport(OBJ_tdst_GameObject* soldier);
// Sets the object on the ground under the point (out 0 when there is none
// within the depth).
void SandMan_fn_LandAt(OBJ_tdst_GameObject* soldier, i32* out, OBJ_tdst_GameObject* object,
                       const MATH_tdst_Vector* point, float depth);
// A ray from the height above the feet through the offset point, scaled.
void SandMan_fn_ProbeRay(OBJ_tdst_GameObject* soldier, i32* out, const MATH_tdst_Vector* offset, float height,
                         float scale);
void SandMan_fn_UpdateOffsetBands(OBJ_tdst_GameObject* soldier);
void SandMan_fn_GetAverageSpeed(OBJ_tdst_GameObject* soldier, MATH_tdst_Vector* out);
// Track 2 while walking to the goal; the switch to fighting.
int SandMan_bhv_Navigate();
int SandMan_bhv_Engage();
// The sweep of one weapon (its local tip point): 1 on contact.
void SandMan_fn_CheckForWeaponCollision(OBJ_tdst_GameObject* soldier, i32* out, OBJ_tdst_GameObject* weapon,
                                        const MATH_tdst_Vector* local);
// ---------------------------------------------------------------------------
// The soldier's answers to the hero's interactions and to the actor-model
// questions.

// The hero's interaction of the kind (1 counter, 2 walling attack, 3-5
// ground retrieve, request and cancel, 6 frozen state, 7 and 8 standing
// retrieve and cancel, 9 push-back, 10 and 11 ends of the retrieves, 12 the
// sand taken) by the other object: 1 handled, 0 refused (kind 6: the frozen
// state).
void SandMan_fn_HeroInteraction(OBJ_tdst_GameObject* soldier, i32* out, OBJ_tdst_GameObject* other, i32 kind);
// The interaction state: 64 not available, 2 stunned, 512 teleporting, else
// the behaviour class.
void SandMan_fn_GetInteractionState(OBJ_tdst_GameObject* soldier, i32* out);
void SandMan_fn_GetSpecialMode(OBJ_tdst_GameObject* soldier, i32* out);
void SandMan_fn_GetActorType(OBJ_tdst_GameObject* soldier, i32* out);
void SandMan_fn_GetLife(OBJ_tdst_GameObject* soldier, i32* out);
void SandMan_fn_IsSlowed(OBJ_tdst_GameObject* soldier, i32* out);
// The position of the reference bone ((0, 0, 0) without one).
void SandMan_fn_GetRefPoint(OBJ_tdst_GameObject* soldier, MATH_tdst_Vector* out);
// 0 for a dead soldier, else whether it may approach its target.
void SandMan_fn_MayApproachTarget(OBJ_tdst_GameObject* soldier, i32* out);
// The reactions of the interactions and the retrieve bits.
void SandMan_fn_CounterReaction(OBJ_tdst_GameObject* soldier);
void SandMan_fn_WallingAttackReaction(OBJ_tdst_GameObject* soldier, i32* out);
void SandMan_fn_PushBackReaction(OBJ_tdst_GameObject* soldier, i32* out);
void SandMan_fn_StartGroundRetrieve(OBJ_tdst_GameObject* soldier);
void SandMan_fn_StartStandingRetrieve(OBJ_tdst_GameObject* soldier);
void SandMan_fn_SetRetrieveFlag(OBJ_tdst_GameObject* soldier);
void SandMan_fn_ClearRetrieveFlag(OBJ_tdst_GameObject* soldier);
// The block started on the soldier's own account.
void SandMan_fn_Block(OBJ_tdst_GameObject* soldier);

// 1 when the soldier's owner is busy and not ready.
void SandMan_fn_IsOwnerBusy(OBJ_tdst_GameObject* soldier, i32* out);
