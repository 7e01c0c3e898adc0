// The hero model (Tarvek): its table routines and procedures.
#pragma once
#include "base/math/math.h"
#include "platform/types.h"

struct AI_tdst_Function;
struct AI_tdst_Message;
struct OBJ_tdst_GameObject;

// Table routines (rows of the model link table): no argument, MOD_C_Done or a
// result to pass on.
int Tarvek_InitTracks();
int Tarvek_Movement();
int Tarvek_OrientToObject();
int Tarvek_Airborne();
int Tarvek_InAir();
int Tarvek_Death();
int Tarvek_Hang();
int Tarvek_HoldRotatingObject();
int Tarvek_WallRun();
int Tarvek_ProcessMessages();
int Tarvek_DebugFly();
int Tarvek_EdgeSwing();
int Tarvek_DebugDisplay();
int Tarvek_ClimbPoleOrRope();
int Tarvek_SwingHangOnBone();
int Tarvek_JumpTakeOff();
int Tarvek_ProbeSideLanding();
int Tarvek_Control();
int Tarvek_FrameUpdate();
int Tarvek_Bhv_LedgeHang();
int Tarvek_PushPullObject();
int Tarvek_PowerStrike();
int Tarvek_ColumnClimb();
int Tarvek_BeamAttack();
int Tarvek_ScanForPoleOrBeam();
int Tarvek_EndTurnAround();
int Tarvek_ScanEdgeTarget();
int Tarvek_HangAttack();
int Tarvek_BeamWalk();
int Tarvek_CircleAroundPivot();
int Tarvek_ClimbOntoEdge();
int Tarvek_FightStance();
int Tarvek_Healing();
int Tarvek_Bhv_LifeUpgrade();
int Tarvek_Init();
int Tarvek_VaultOverEnemy();
int Tarvek_UpdateBodyEffects();
int Tarvek_PlaceHandObjects();
int Tarvek_ColumnSwingAround();
int Tarvek_RopeSwing();
int Tarvek_DrainEnemy();
int Tarvek_LandOnHold();
int Tarvek_Bhv_KnockDownEnd();
int Tarvek_GuardStance();
int Tarvek_PoleOrRopeAttack();
int Tarvek_ColumnAttack();
int Tarvek_FinishSlideAction();
int Tarvek_SwingHang();
int Tarvek_Bhv_LedgeHangAttack();
int Tarvek_PushRotatingObject();
int Tarvek_ScanEdgeTargetAtDrop();
int Tarvek_Bhv_CarryOnSupport();
int Tarvek_ApproachWallForClimb();
int Tarvek_Bhv_Walling();
int Tarvek_PowerState();
int Tarvek_WalkToArrived();
int Tarvek_ReapplySetup();
int Tarvek_StopRunEffect();

// ---------------------------------------------------------------------------
// Procedures: the object first, then the parameters, then the out-parameters.

// Pad input, gated by b_InputEnabled (0 while it is off), and the stick.
// 1 when the hero is in a mode of the kind.
void Tarvek_IsInModeKind(OBJ_tdst_GameObject* hero, i32* out, i32 kind);
void Tarvek_fn_bIsButtonJustPressed(OBJ_tdst_GameObject* hero, i32 pad, i32 button, i32* out);
void Tarvek_fn_bIsButtonJustReleased(OBJ_tdst_GameObject* hero, i32 pad, i32 button, i32* out);
void Tarvek_fn_iIsButtonDown(OBJ_tdst_GameObject* hero, i32 pad, i32 button, i32* out);
void Tarvek_fn_bWasButtonPressedWithin(OBJ_tdst_GameObject* hero, i32 pad, i32 button, float seconds, i32* out);
void Tarvek_fn_bIsButtonEventRecent(OBJ_tdst_GameObject* hero, float seconds, i32 kind, i32* out);
void Tarvek_fn_bIsDoubleButtonEvent(OBJ_tdst_GameObject* hero, float maxGap, float maxAge, i32 kind, i32* out);
void Tarvek_fn_bIsCommand(OBJ_tdst_GameObject* hero, i32 kind, i32* out);
void Tarvek_fn_bIsCommandRecent(OBJ_tdst_GameObject* hero, float seconds, i32 kind, i32* out);
void Tarvek_fn_bIsQueuedCommand(OBJ_tdst_GameObject* hero, i32 kind, i32* out);
void Tarvek_fn_bIsStickInCone(OBJ_tdst_GameObject* hero, float maxAngle, float minRatio, i32 reading, i32* out);
void Tarvek_fn_fGetStickAngle(OBJ_tdst_GameObject* hero, i32 reading, float* out);
void Tarvek_fn_vGetStickWorldDirection(OBJ_tdst_GameObject* hero, MATH_tdst_Vector* out);
void Tarvek_fn_ResetInputState(OBJ_tdst_GameObject* hero);

// Collision zones.
void Tarvek_SetupZde(OBJ_tdst_GameObject* hero, i32 mode);
void Tarvek_fn_ResetZdeCentres(OBJ_tdst_GameObject* hero);
void Tarvek_fn_StartZdeCentreBlend(OBJ_tdst_GameObject* hero, const MATH_tdst_Vector* offset, float duration);
void Tarvek_fn_UpdateZdeCentreBlend(OBJ_tdst_GameObject* hero);
void Tarvek_fn_ApplyZdeCentreBlend(OBJ_tdst_GameObject* hero);
void Tarvek_fn_SnapFootZDE(OBJ_tdst_GameObject* hero, i32 foot);

// Queries other models ask, contacts, interaction sounds.
void Tarvek_GetActionRating(OBJ_tdst_GameObject* hero, i32* out);
void Tarvek_GetActionRatingByAction(OBJ_tdst_GameObject* hero, i32* out);
void Tarvek_fn_bIsReadyToFight(OBJ_tdst_GameObject* hero, i32* out);
void Tarvek_fn_bIsGroundedAndFree(OBJ_tdst_GameObject* hero, i32* out);
void Tarvek_fn_bIsNotInAction89(OBJ_tdst_GameObject* hero, i32* out);
void Tarvek_fn_bIsFreeForInteraction(OBJ_tdst_GameObject* hero, i32* out);
void Tarvek_fn_bIsInteractionDone(OBJ_tdst_GameObject* hero, i32* out);
void Tarvek_fn_iGetTrapState(OBJ_tdst_GameObject* hero, i32* out);
void Tarvek_fn_vGetHeadPosition(OBJ_tdst_GameObject* hero, MATH_tdst_Vector* out);
void Tarvek_fn_bCheckFacingMechanism(OBJ_tdst_GameObject* hero, i32* out);
void Tarvek_fn_SetCameraFocusPoint(OBJ_tdst_GameObject* hero, const MATH_tdst_Vector* point);
void Tarvek_fn_vGetCameraFocusPoint(OBJ_tdst_GameObject* hero, MATH_tdst_Vector* out);
void Tarvek_fn_bPushTouchedObjects(OBJ_tdst_GameObject* hero, i32 mask, i32* out);
void Tarvek_fn_bHitTouchedObjects(OBJ_tdst_GameObject* hero, i32 mask, i32 needTwo, i32* out);
void Tarvek_fn_NotifySpecialActor(OBJ_tdst_GameObject* hero, i32 value, OBJ_tdst_GameObject* object);
void Tarvek_fn_UpdateInteractionLoopSound(OBJ_tdst_GameObject* hero);
void Tarvek_fn_PlayInteractionEndSound(OBJ_tdst_GameObject* hero);
void Tarvek_fn_FitAnimFrequencyToTime(OBJ_tdst_GameObject* hero, i32 layer, float seconds);
void Tarvek_fn_TraceGameState(OBJ_tdst_GameObject* hero);

// Orient-to-object steps (at most two).
void Tarvek_fn_SetNbBhv_OrientToObjectTransitions(OBJ_tdst_GameObject* hero, i32 count);
void Tarvek_fn_TransitionToBhv_OrientToObject(OBJ_tdst_GameObject* hero, i32 step, const MATH_tdst_Vector* position,
                                              const MATH_tdst_Vector* sight, const MATH_tdst_Vector* up, float time,
                                              i32 action, i32 fitFrequency, AI_tdst_Function* function,
                                              i32 endAction);
void Tarvek_fn_StartBhv_OrientToObject(OBJ_tdst_GameObject* hero, i32 zeroSpeedNow, i32 holdStill);

// Geometry, guarded arithmetic, room probes and movement helpers.
void Tarvek_fn_vIntersectSegmentWithPlane(OBJ_tdst_GameObject* hero, const MATH_tdst_Vector* p,
                                          const MATH_tdst_Vector* n, const MATH_tdst_Vector* a,
                                          const MATH_tdst_Vector* b, MATH_tdst_Vector* out);
void Tarvek_fn_vIntersectLineWithPlane(OBJ_tdst_GameObject* hero, const MATH_tdst_Vector* p,
                                       const MATH_tdst_Vector* n, const MATH_tdst_Vector* a,
                                       const MATH_tdst_Vector* b, MATH_tdst_Vector* out);
void Tarvek_fn_vProjectOnPlaneAlong(OBJ_tdst_GameObject* hero, const MATH_tdst_Vector* p, const MATH_tdst_Vector* n,
                                    const MATH_tdst_Vector* d, MATH_tdst_Vector* out);
void Tarvek_fn_vGetHorizontalPerpendicular(OBJ_tdst_GameObject* hero, MATH_tdst_Vector* a, MATH_tdst_Vector* b,
                                           MATH_tdst_Vector* out);
void Tarvek_fn_vSnapDirToObjectAxes(OBJ_tdst_GameObject* hero, OBJ_tdst_GameObject* object,
                                    MATH_tdst_Vector* direction, MATH_tdst_Vector* out);
void Tarvek_fn_bIsWithinBox(OBJ_tdst_GameObject* hero, const MATH_tdst_Vector* a, const MATH_tdst_Vector* b,
                            const MATH_tdst_Vector* halfSize, i32* out);
void Tarvek_fn_fGetCoefNormWithBoundary(OBJ_tdst_GameObject* hero, float coef, float min, float max, float* out);
void Tarvek_fn_fGetTimeToTravelAtSpeed(OBJ_tdst_GameObject* hero, float distance, float speed, float* out);
void Tarvek_fn_fGetProximityCoef(OBJ_tdst_GameObject* hero, OBJ_tdst_GameObject* object, float* out);
void Tarvek_fn_vFindFreeDirection(OBJ_tdst_GameObject* hero, const MATH_tdst_Vector* position,
                                  MATH_tdst_Vector* direction, const MATH_tdst_Vector* up, MATH_tdst_Vector* out);
void Tarvek_fn_bHasStandingRoom(OBJ_tdst_GameObject* hero, const MATH_tdst_Vector* position, i32* out);
void Tarvek_fn_bHasShoulderRoom(OBJ_tdst_GameObject* hero, const MATH_tdst_Vector* position,
                                const MATH_tdst_Vector* direction, i32* out);
void Tarvek_fn_bHasRoomAhead(OBJ_tdst_GameObject* hero, const MATH_tdst_Vector* position,
                             const MATH_tdst_Vector* direction, i32* out);
void Tarvek_fn_SlideToTarget(OBJ_tdst_GameObject* hero, float rate);
void Tarvek_fn_SetRandomHorizontalSpeed(OBJ_tdst_GameObject* hero, float verticalSpeed, float horizontalSpeed);
void Tarvek_fn_AttachToPlatform(OBJ_tdst_GameObject* hero, OBJ_tdst_GameObject* object);
void Tarvek_fn_SnapHeightToInteractionObject(OBJ_tdst_GameObject* hero);

// Hang and climb action sets.
void Tarvek_fn_SetupHangType(OBJ_tdst_GameObject* hero, i32 edgeKind);
void Tarvek_fn_SetupClimbType(OBJ_tdst_GameObject* hero, i32 climbType);
void Tarvek_fn_iGetLeanAction(OBJ_tdst_GameObject* hero, OBJ_tdst_GameObject* object, i32* out);

// Edge scans and room tests: segments around the hero (the marker
// (100000, 100000, 100000) means no point).
void Tarvek_fn_vScanForNearbyAutoOrientObject(OBJ_tdst_GameObject* hero, const MATH_tdst_Vector* scanDirection,
                                              float halfWidth, float distance, float maxAngle, i32 mask,
                                              MATH_tdst_Vector* out);
void Tarvek_FindEdgeInFront(OBJ_tdst_GameObject* hero, float nearest, float farthest, float low, float high,
                            MATH_tdst_Vector* out);
void Tarvek_FindEdgeBelow(OBJ_tdst_GameObject* hero, i32* out);
void Tarvek_FindNextEdgeAtEnd(OBJ_tdst_GameObject* hero, i32 list, i32 entry, i32* out);
void Tarvek_GetEdgeBelowPoint(OBJ_tdst_GameObject* hero, float length, MATH_tdst_Vector* out);
// Scans, edge finding, reactions, placement blends and behaviour changes.
void Tarvek_fn_vScanForNearbyAutoOrientObject(OBJ_tdst_GameObject* hero, const MATH_tdst_Vector* direction,
                                              float halfWidth, float distance, float maxAngle, i32 mask,
                                              MATH_tdst_Vector* out);
void Tarvek_FindNextEdgeAtEnd(OBJ_tdst_GameObject* hero, i32 list, i32 entry, i32* out);
void Tarvek_CheckRoomAhead(OBJ_tdst_GameObject* hero, const MATH_tdst_Vector* position,
                           const MATH_tdst_Vector* direction, float height, i32* out);
void Tarvek_GetCornerPoint(OBJ_tdst_GameObject* hero, const MATH_tdst_Vector* a, const MATH_tdst_Vector* b,
                           const MATH_tdst_Vector* c, const MATH_tdst_Vector* d, const MATH_tdst_Vector* p,
                           const MATH_tdst_Vector* direction, float offset, MATH_tdst_Vector* out);

// Body visual layers: overlay, glow layer, flash, fade, body marks, power glow.
void Tarvek_fn_SetOverlayLevel(OBJ_tdst_GameObject* hero, float level);
void Tarvek_fn_UpdateOverlay(OBJ_tdst_GameObject* hero);
void Tarvek_fn_RaiseOverlayTarget(OBJ_tdst_GameObject* hero, float level);
void Tarvek_fn_EnableOverlay(OBJ_tdst_GameObject* hero, i32 enable);
void Tarvek_fn_SetGlowLayer(OBJ_tdst_GameObject* hero, i32 on, float duration);
void Tarvek_fn_ClearGlowLayer(OBJ_tdst_GameObject* hero);
void Tarvek_fn_UpdateFlashLayer(OBJ_tdst_GameObject* hero);
void Tarvek_fn_StepFadeLevel(OBJ_tdst_GameObject* hero);
void Tarvek_fn_ChangeBodyMarks(OBJ_tdst_GameObject* hero, i32 add);
void Tarvek_fn_ReduceBodyMark(OBJ_tdst_GameObject* hero, i32 mark, float amount);
void Tarvek_fn_ClearBodyMarks(OBJ_tdst_GameObject* hero);
void Tarvek_fn_bHasStrongBodyMark(OBJ_tdst_GameObject* hero, i32* out);
void Tarvek_fn_FadePowerGlow(OBJ_tdst_GameObject* hero);
void Tarvek_fn_StopPowerGlow(OBJ_tdst_GameObject* hero);

// Idle sequences and the face object's expressions and reactions.
void Tarvek_fn_InitIdleSequences(OBJ_tdst_GameObject* hero);
void Tarvek_fn_SetIdleSequence(OBJ_tdst_GameObject* object, i32 row);
void Tarvek_fn_RestartIdleSequence(OBJ_tdst_GameObject* hero);
void Tarvek_fn_UpdateIdleSequence(OBJ_tdst_GameObject* hero);
void Tarvek_fn_InitExpressionTables(OBJ_tdst_GameObject* hero);
void Tarvek_fn_SetExpression(OBJ_tdst_GameObject* hero, i32 row, i32 applyNow, float hold);
void Tarvek_fn_PlayReaction(OBJ_tdst_GameObject* hero, i32 row, float duration);

// Surface probes and particles.
void Tarvek_fn_ProbeGroundSurface(OBJ_tdst_GameObject* hero, const MATH_tdst_Vector* position, i32 force);
void Tarvek_fn_ProbeSurfaceAlongRay(OBJ_tdst_GameObject* hero, const MATH_tdst_Vector* origin,
                                    const MATH_tdst_Vector* ray, i32 force);
void Tarvek_fn_SpawnLandingParticles(OBJ_tdst_GameObject* hero, const MATH_tdst_Vector* position, float speed);
void Tarvek_fn_SpawnImpactParticles(OBJ_tdst_GameObject* hero, float speed);
void Tarvek_fn_EmitBodyParticles(OBJ_tdst_GameObject* hero);
void Tarvek_fn_EmitFootParticles(OBJ_tdst_GameObject* hero);

// Takes on the visual set-up of the source object's model, or gives it back
// without a source (variant -1 or the one in use).
void Tarvek_CopyVisualSetup(OBJ_tdst_GameObject* hero, OBJ_tdst_GameObject* source, i32 variant);
// For a restart: the hero joins the world of the restart anchor object,
// detached from any father, alive again in plain movement, his glow layer
// off.
void Tarvek_ResetForRestart(OBJ_tdst_GameObject* hero);
// The hero lets go of the object he holds (a box that tips away): the
// drop of what he pushes or carries.
void Tarvek_ReleaseGrabbedObject(OBJ_tdst_GameObject* hero);
// The hero's view frame re-based on the camera (after a camera cut).
void Tarvek_ResetViewFrame(OBJ_tdst_GameObject* hero);
// The hero's control flag: 0 takes the control from the player, any other
// value gives it back and re-bases the hero's view frame.
void Tarvek_SetControlEnabled(OBJ_tdst_GameObject* hero, i32 enabled);
// out = 1 unless the hero's current action is the one that keeps him from
// pressing a plate (89).
void Tarvek_IsPressingAllowed(OBJ_tdst_GameObject* hero, i32* out);
void Tarvek_FindEdgeInFront(OBJ_tdst_GameObject* hero, float nearDistance, float farDistance, float low, float high,
                            MATH_tdst_Vector* out);
void Tarvek_fn_SetExpression(OBJ_tdst_GameObject* hero, i32 row, i32 applyNow, float hold);
void Tarvek_fn_PlayReaction(OBJ_tdst_GameObject* hero, i32 row, float duration);
void Tarvek_fn_ProbeGroundSurface(OBJ_tdst_GameObject* hero, const MATH_tdst_Vector* position, i32 force);
void Tarvek_fn_ProbeSurfaceAlongRay(OBJ_tdst_GameObject* hero, const MATH_tdst_Vector* origin,
                                    const MATH_tdst_Vector* ray, i32 force);
void Tarvek_fn_StartHandPlacementBlend(OBJ_tdst_GameObject* hero, i32 mode, float rate);
void Tarvek_fn_StartFootPlacementBlend(OBJ_tdst_GameObject* hero, i32 mode, float rate, float delay);
void Tarvek_ClearAttackQueue(OBJ_tdst_GameObject* hero);
void Tarvek_fn_SetWeaponActivation(OBJ_tdst_GameObject* hero, i32 which, i32 on);
void Tarvek_fn_ChangeBehaviour(OBJ_tdst_GameObject* hero, AI_tdst_Function* function, i32 action, i32 behaviour,
                               i32 subState);
void Tarvek_fn_TransitionToFall(OBJ_tdst_GameObject* hero, i32 action, i32 jump, i32 ballistic, i32 transition,
                                i32 transitionFlags, i32 transitionBlend, i32 flags);
void Tarvek_fn_TransitionToMovement(OBJ_tdst_GameObject* hero, i32 speed, i32 transition, i32 transitionFlags,
                                    i32 transitionBlend);
void Tarvek_TryGrabHangPoint(OBJ_tdst_GameObject* hero, i32 list, i32* out);
void Tarvek_TryDropToHangOrGrab(OBJ_tdst_GameObject* hero, i32 force, i32* out);
void Tarvek_ClassifyEdgeCorner(OBJ_tdst_GameObject* hero, i32 list, i32 entry, i32 next, i32* out);
void Tarvek_LetGoAndFall(OBJ_tdst_GameObject* hero, i32 action);
void Tarvek_TryGrabPole(OBJ_tdst_GameObject* hero, i32* out);

// Ground movement, control, start-up and the frame's helpers.
void Tarvek_CheckFallOff(OBJ_tdst_GameObject* hero, i32 chosen, i32* out);
void Tarvek_TryClimbOntoEdge(OBJ_tdst_GameObject* hero, i32 flagMask, i32* out);
void Tarvek_TryGrabColumn(OBJ_tdst_GameObject* hero, i32 list, i32* out);
void Tarvek_fn_iGetMovementActionBasedOnJoy(OBJ_tdst_GameObject* hero, float ratio, i32* out);
void Tarvek_fn_UpdateIdleSequence(OBJ_tdst_GameObject* hero);
void Tarvek_fn_GotoWallingEntry(OBJ_tdst_GameObject* hero, i32* out);
void Tarvek_TryStartPushPull(OBJ_tdst_GameObject* hero, i32* out);
void Tarvek_fn_bBeginHealing(OBJ_tdst_GameObject* hero, i32* out);
void Tarvek_fn_TransitionToFight(OBJ_tdst_GameObject* hero, i32 action);
void Tarvek_TryUseNearbyObject(OBJ_tdst_GameObject* hero, i32* out);
void Tarvek_fn_ReduceBodyMark(OBJ_tdst_GameObject* hero, i32 mark, float amount);
void Tarvek_fn_ChangeBodyMarks(OBJ_tdst_GameObject* hero, i32 add);
void Tarvek_fn_ClearBodyMarks(OBJ_tdst_GameObject* hero);
void Tarvek_HierarchyDiagnostic(OBJ_tdst_GameObject* hero);
void Tarvek_CheckDebugKeys(OBJ_tdst_GameObject* hero, i32* out);
void Tarvek_CheckButtonCodes(OBJ_tdst_GameObject* hero);
void Tarvek_fn_SnapSword(OBJ_tdst_GameObject* hero, i32 draw, i32 which);
void Tarvek_SetWeaponZonesActive(OBJ_tdst_GameObject* hero, i32 slot, i32 on);
void Tarvek_SetWeaponTrailsEnabled(OBJ_tdst_GameObject* hero, i32 slot, i32 on);
void Tarvek_fn_UpdateFootPlacement(OBJ_tdst_GameObject* hero);
void Tarvek_fn_UpdateHandPlacement(OBJ_tdst_GameObject* hero);
void Tarvek_fn_InitExpressionTables(OBJ_tdst_GameObject* hero);
void Tarvek_fn_InitIdleSequences(OBJ_tdst_GameObject* hero);
void Tarvek_RestoreProgress(OBJ_tdst_GameObject* hero);
void Tarvek_fn_EquipWeapon(OBJ_tdst_GameObject* hero, OBJ_tdst_GameObject* sword, i32 index);
void Tarvek_UpdateGlowLayer(OBJ_tdst_GameObject* hero);
void Tarvek_fn_UpdateFlashLayer(OBJ_tdst_GameObject* hero);
void Tarvek_fn_StepFadeLevel(OBJ_tdst_GameObject* hero);
void Tarvek_fn_RegenerateHealth(OBJ_tdst_GameObject* hero);
void Tarvek_UpdateExpression(OBJ_tdst_GameObject* hero);
void Tarvek_fn_UpdateOverlay(OBJ_tdst_GameObject* hero);
void Tarvek_fn_EmitFootParticles(OBJ_tdst_GameObject* hero);
void Tarvek_fn_EmitBodyParticles(OBJ_tdst_GameObject* hero);
void Tarvek_fn_ClearGlowLayer(OBJ_tdst_GameObject* hero);

// Take-off, air and landing helpers.
void Tarvek_PushOffTouchingObjects(OBJ_tdst_GameObject* hero, i32 mask, i32* out);
void Tarvek_fn_SpawnLandingParticles(OBJ_tdst_GameObject* hero, const MATH_tdst_Vector* position, float speed);
void Tarvek_fn_SpawnImpactParticles(OBJ_tdst_GameObject* hero, float speed);
void Tarvek_StartDeath(OBJ_tdst_GameObject* hero, i32 action, i32 transition, i32 transitionFlags,
                       i32 transitionFrames, float value, i32 force);
void Tarvek_fn_StopSecondaryAction222(OBJ_tdst_GameObject* hero);
void Tarvek_TryStopAtSlipEdge(OBJ_tdst_GameObject* hero, i32* out);
void Tarvek_TryStopAtEdgeMoving(OBJ_tdst_GameObject* hero, i32* out);
void Tarvek_PushAwayFromBlocker(OBJ_tdst_GameObject* hero, i32* out);
void Tarvek_GetEdgeObjectAtGrabPoint(OBJ_tdst_GameObject* hero, OBJ_tdst_GameObject** out);
void Tarvek_TryCatchInAir(OBJ_tdst_GameObject* hero, i32* out);
// Grabs and catches: a column, pole or rope on a detection list (-1 none, -2
// for the hang points, list 0 refilled around the hero), the hang points in
// a box in front, and the first graspable edge above a point (the direction
// is made unit in place; (100000, 100000, 100000) when none).
void Tarvek_TryGrabColumnOrRope(OBJ_tdst_GameObject* hero, i32 list, i32* out);
void Tarvek_TryGrabHangPointInBox(OBJ_tdst_GameObject* hero, i32* out);
void Tarvek_FindHangPoint(OBJ_tdst_GameObject* hero, const MATH_tdst_Vector* position, MATH_tdst_Vector* direction,
                          float height, MATH_tdst_Vector* out);
void Tarvek_BufferAttackButton(OBJ_tdst_GameObject* hero);

// Holds: leaving a column or pole (-2: the action from the sub-state), a hit
// that knocks the hero off its hold; the sheathing secondary action.
void Tarvek_fn_ReleaseFromColumn(OBJ_tdst_GameObject* hero, i32 action);
void Tarvek_TakeHitAndFall(OBJ_tdst_GameObject* hero, float damage);
void Tarvek_fn_SheatheWithAction(OBJ_tdst_GameObject* hero, i32 action);

// Push and pull: the free room at a grab point d facing g (1 free), letting
// go of a rotating object, and dropping a held block or guided object.
void Tarvek_CheckPushPullRoom(OBJ_tdst_GameObject* hero, const MATH_tdst_Vector* d, const MATH_tdst_Vector* g,
                              i32* out);
void Tarvek_LetGoOfIoObject(OBJ_tdst_GameObject* hero);
void Tarvek_DropHeldObject(OBJ_tdst_GameObject* hero);
void Tarvek_ResetAttackState(OBJ_tdst_GameObject* hero);
// One healing step; out 1 when the source is now empty.
void Tarvek_fn_bTakeHealthFromObject(OBJ_tdst_GameObject* hero, i32* out);

// Behaviour changes: a generic switch, the life upgrade, the turn in place a
// camera hand-back asks for (1 when the hero stood in ground movement).
void Tarvek_fn_StartLifeUpgrade(OBJ_tdst_GameObject* hero);
void Tarvek_fn_bFaceDirection(OBJ_tdst_GameObject* hero, i32* out, const MATH_tdst_Vector* direction);
// The stop at an edge of the death sequence (the moving stop's twin without
// the fall transition).
void Tarvek_TryStopAtEdge(OBJ_tdst_GameObject* hero, i32* out);
// Starts healing at a spot of surface 53 or at a healing source in front.
// Weapons: zone and trail switches of the weapon slots (-1 all, 0..2 one),
// the sword's place, equipping, and the second weapon's trail element.
void Tarvek_fn_SetWeaponModifierActivation(OBJ_tdst_GameObject* hero, i32 which, i32 on);
void Tarvek_fn_iGetWeaponIndex(OBJ_tdst_GameObject* hero, i32* out);
void Tarvek_fn_SheatheWithAction(OBJ_tdst_GameObject* hero, i32 action);
// The id of the last element added, 0 when none was.
void Tarvek_fn_AddSecondWeaponTrail(OBJ_tdst_GameObject* hero, i32* out);

// Attack bookkeeping and the targeted strike.
void Tarvek_ResetAttackState(OBJ_tdst_GameObject* hero);
void Tarvek_IsTargetInFront(OBJ_tdst_GameObject* hero, i32* out);
void Tarvek_StrikeTarget(OBJ_tdst_GameObject* hero, i32* out);

// Actors leaving, waypoint posts (the actor's position is not used).
void Tarvek_OnActorRemoved(OBJ_tdst_GameObject* hero, OBJ_tdst_GameObject* actor);
// Stores the value in the hero's flag at byte 1796 (a non-zero value also
// resets the hero's motion state).
void Tarvek_fn_SetFlag1796(OBJ_tdst_GameObject* hero, i32 value);
void Tarvek_GetNetworkPost(OBJ_tdst_GameObject* object, OBJ_tdst_GameObject* actor, OBJ_tdst_GameObject* node,
                           const MATH_tdst_Vector* actorPosition, OBJ_tdst_GameObject** out);

// Health, tanks, power gauge and the end of the time effects.
void Tarvek_fn_bTakeHealthFromObject(OBJ_tdst_GameObject* hero, i32* out);
void Tarvek_fn_CollectPowerUnit(OBJ_tdst_GameObject* hero);
void Tarvek_fn_bApplyCodeEffect(OBJ_tdst_GameObject* hero, i32 effect, i32* out);
void Tarvek_ResetTimeEffects(OBJ_tdst_GameObject* hero, i32 keepVolume);
// Hands the hero the weapon object as his weapon of the kind (0-3).
void Tarvek_EquipWeapon(OBJ_tdst_GameObject* hero, OBJ_tdst_GameObject* weapon, i32 kind);
// The kind (0-3) of the weapon the hero holds, as the equipping set it.
void Tarvek_GetWeaponKind(OBJ_tdst_GameObject* hero, i32* out);
// The hero's camera focus point (v_CameraFocusPoint), which the camera
// takes as the hero point in its special mode; an object without the hero's
// variables gives the null vector.
void Tarvek_GetSpecialPoint(OBJ_tdst_GameObject* hero, MATH_tdst_Vector* out);
void Tarvek_fn_iGetHealth(OBJ_tdst_GameObject* hero, i32* out);
void Tarvek_IsAvailable(OBJ_tdst_GameObject* hero, i32* out);
void Tarvek_TryStartHealing(OBJ_tdst_GameObject* hero, i32* out);

// Hurts: the filter of hurt messages and the trap hits (out 1 when the
// message was handled), the damage of a trap hit (out 1 when it killed), the
// melee blow's outcome, its damage and the hit taken stepping onto a beam.
// Hurt actions may carry the force-restart bit 0x80000000; -2 is none.
void Tarvek_fn_bProcessHurtMessages(OBJ_tdst_GameObject* hero, const AI_tdst_Message* message, i32* out);
void Tarvek_fn_bProcessTrapMessages(OBJ_tdst_GameObject* hero, const AI_tdst_Message* message, i32* out);
void Tarvek_TakeDamage(OBJ_tdst_GameObject* hero, float damage, i32 hurtAction, i32 deathAction, i32* dead);
void Tarvek_fn_ProcessMeeleeWeaponHits(OBJ_tdst_GameObject* hero, const AI_tdst_Message* message);
void Tarvek_TakeMeleeHit(OBJ_tdst_GameObject* hero, float damage, i32 hurtAction, i32 deathAction);
void Tarvek_BeamHitReaction(OBJ_tdst_GameObject* hero, float attackerAngle, float damage);
// Takes the pending weapon-on events out of the hero's message box.
void Tarvek_RemoveWeaponOnEvents(OBJ_tdst_GameObject* hero);

// Messages, saved state and transfers: the event and game-flow processors
// (handled 1 when the message was used), the state written into the owner
// key's factory data, a teleport (a zero vector leaves that part as it is),
// the return from an object's control, and the small switches of the button
// codes and debug keys.
void Tarvek_ProcessEventMessages(OBJ_tdst_GameObject* hero, i32* handled, const AI_tdst_Message* message);
void Tarvek_ProcessGameFlowMessages(OBJ_tdst_GameObject* hero, i32* handled, const AI_tdst_Message* message);
void Tarvek_SaveStateToFactory(OBJ_tdst_GameObject* hero);
void Tarvek_Teleport(OBJ_tdst_GameObject* hero, const MATH_tdst_Vector* position, const MATH_tdst_Vector* sight);
void Tarvek_LeaveIoControl(OBJ_tdst_GameObject* hero);
void Tarvek_CycleSword(OBJ_tdst_GameObject* hero);
void Tarvek_FatherHasTypeFlag(OBJ_tdst_GameObject* hero, i32* out);
// Takes the pad from the player (0) or gives it back (non-zero, the input
// state reset and the camera's axes taken again).
void Tarvek_SetInputEnabled(OBJ_tdst_GameObject* hero, i32 on);
void Tarvek_SetGameFlagBit(OBJ_tdst_GameObject* hero, i32 type);

// The fight: targeted attacks (out 1 when one started), the walling attack
// at the target (quarter 1..4: front, back, positive side, negative side),
// the fighting input of the weapon-ready stance, the wall move in the
// stick's direction, the weapon hits of the frame, and the end of the power
// state from outside (with the return to the fight when asked).
void Tarvek_TryStartTargetedAttack(OBJ_tdst_GameObject* hero, i32* out);
void Tarvek_StartWallingAttack(OBJ_tdst_GameObject* hero, i32 quarter);
void Tarvek_TryStartButton5Attack(OBJ_tdst_GameObject* hero, i32* out);
void Tarvek_ProcessFightInput(OBJ_tdst_GameObject* hero, i32* out, float stickAmount, float absStickAngle);
void Tarvek_TryStartWalling(OBJ_tdst_GameObject* hero, i32* out);
void Tarvek_CheckWeaponCollision(OBJ_tdst_GameObject* hero);
void Tarvek_EndPowerGlow(OBJ_tdst_GameObject* hero, i32 withFight);

// Sends the order message to the actor (an order whose id is not 2048 is
// reported).
void Tarvek_SendOrderMessage(OBJ_tdst_GameObject* actor, const AI_tdst_Message* order);

// For the sand vision: 0 while the hero is in the air (behaviour 4) or in
// action 523 or 524, else 1; and his flag at byte 1788 (the walk-to ended).
void Tarvek_CanBeInterrupted(OBJ_tdst_GameObject* hero, i32* out);
void Tarvek_GetFlag1788(OBJ_tdst_GameObject* hero, i32* out);
