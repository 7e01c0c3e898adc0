// The hero model's variable block: every variable the compiled hero
// functions use, at the byte position its variables file gives it. The
// positions are part of the data format; the variables file must declare
// each with the type below (MOD_Bind refuses it otherwise).
//
// Plain tables are runs of words the compiled code indexes itself; arrays
// hold their header words first (MOD_tdst_Array1, MOD_tdst_Array2).
#pragma once
#include <cstddef>

#include "models/runtime/models.h"

struct Tarvek_tdst_Vars {
  float f_FadeTarget;  // +0 target of the fade level
  i32 i_ZdeMode;  // +4 current zone mode 0..5 (Tarvek_SetupZde)
  i32 i_GlowLayerState;  // +8 glow layer state (0 off, 1 fading in, 2 full, 3 fading out)
  float f_ZdeBlendStart;  // +12 game time at which the zone-centre blend began
  float f_LastStickAngle;  // +16 last answer of Tarvek_fn_fGetStickAngle (held across camera cuts)
  float f_ExertionTime;  // +20 game time of the last exertion action (42, 60, 460, 469, 474) made on ground of surface 53 (-15.0 at start)
  float f_SecondBlendWeight;  // +24 weight of the second animation blend entry (against a wall, in the fight moves); set to 15.0 on entering a fight, falls by 3 per second down to 5 in sub-state 1106
  i32 i_ActionItem;  // +28 index of the current action item, refreshed every frame
  i32 i_WallSurfaceType;  // +32 surface type of the wall met by a wall run
  MATH_tdst_Vector v_ClimbFacing;  // +36 facing chosen when a column or rope is grabbed, snapped to the held object's axes
  i32 i_ClimbCycleCount;  // +48 climb cycles in a row on the column (raised on each climb command while the action item flag 8 is set, else 0)
  i32 i_RopeSwingStep;  // +52 reset to 0 when a rope swing starts
  i32 i_SlideSoundHandle;  // +56 play handle of the looping slide sound (-2 = none)
  MOD_tdst_ObjRef o_InteractionObject;  // +60 object the current behaviour acts on (rotating object, walk-to target, edge object, held object)
  i32 i_SwingJump;  // +64 pending jump off the swing support (-1 none, 1 or 2 = action item that triggers it)
  float f_WallDropTime;  // +68 game time at which the drop from the top of a wall run began
  i32 b_WallRunUp;  // +72 the wall run goes straight up the wall (1) rather than along it (0)
  float f_InputResetTime;  // +76 game time of the last input reset
  float f_LastInputResetTime;  // +80 set to the game time by the input reset
  MOD_tdst_Array1<float, 2> af_InputEventTimes;  // +84 game time of the last input event ([0]) and of the one before ([1])
  float f_PrevAuxInputValue;  // +96 f_AuxInputValue of the previous frame
  float f_LastJumpTime;  // +100 game time of the last jump launch
  float f_TargetLostTime;  // +104 game time at which the fight stance lost its target
  i32 b_SwordDrawn;  // +108 the sword is in the hand
  i32 b_SwordAttackPending;  // +112 an attack was requested on entering the hang or beam attack
  i32 b_GrabWithSwing;  // +116 a rope was caught with a horizontal speed above 1 m/s
  MOD_tdst_ObjRef o_ClimbSupport;  // +120 rope or pole object the hero is attached to (0 = none)
  i32 i_SwingCount;  // +124 swings made in the boosted edge-swing cycle
  MATH_tdst_Vector v_PlatformPos;  // +128 position of the moving platform the hero is attached to ((0,0,0) when none)
  MATH_tdst_Vector v_FallLoopSpeed;  // +140 speed given when the fall loop action starts
  MATH_tdst_Vector v_VaultStartPos;  // +152 hero position when the vault began
  MOD_tdst_Array1<MATH_tdst_Vector, 2> av_StepUp;  // +164 up vector of each orient step
  float f_ModeChangeTime;  // +192 game time of the last change of movement mode
  i32 i_CurrentAction;  // +196 id of the hero's current action as recorded for the model (compared with action ids)
  float f_TurnRate;  // +200 factor applied to the stick angle when the hero turns by the stick (1.0)
  u8 uc_Unused204[4];
  i32 i_LastInputEvent;  // +208 kind of the last input event (0 none)
  i32 i_PrevInputEvent;  // +212 kind of the input event before the last one
  MATH_tdst_Vector v_BodyOffset;  // +216 body visual position minus hero position at the last frame
  MATH_tdst_Vector v_Foot2OffsetStart;  // +228 foot 2 offset at the last foot mode change
  MATH_tdst_Vector v_BodyOffsetStart;  // +240 body offset at the last foot mode change
  MATH_tdst_Vector v_WindVector;  // +252 constant wind push used in wind mode 1
  float f_OverlayTarget;  // +264 overlay target level (decays by 1 per second)
  MOD_tdst_Array1<float, 6> af_BodyMarks;  // +268 body mark levels 0..255 shown on materials 12..17 of the body visual
  float f_FaceActionStart;  // +296 game time at which the last face action was chosen
  i32 i_AttackPhase;  // +300 attack phase (-1 reset, 0 on a run-in attack)
  i32 b_AttackStarted;  // +304 an attack has started (1 on a run-in attack, 0 after a reset)
  MATH_tdst_Vector v_RopeSwayImpulse;  // +308 random sway impulse (x and y in -20..20, z 0) given to the rope every 11th frame while climbing
  float f_ClimbStartTime;  // +320 game time at which the wall-climb function was started
  i32 b_RopeSwinging;  // +324 0 when a new rope is caught, 1 when a rope swing starts
  float f_ColumnLength;  // +328 length of the column the hero holds (its top lies this far from the column object's origin along the column axis)
  i32 i_DeathLyingAction;  // +332 lying-dead action (430 or 65)
  float f_PushQueueLevel;  // +336 scales the values of the timed-queue entries added while pushing or pulling (1.0 at each start of motion, falls 0.05 per second)
  i32 i_HangAttackSide;  // +340 side of the hang attack
  MOD_tdst_Array1<float, 2> af_TurnDuration;  // +344 duration of the current timed turn or take-off blend (0.1 while a transition plays)
  MATH_tdst_Vector v_LastSight;  // +356 wanted sight of the previous frame
  MATH_tdst_Vector v_Hand2OffsetStart;  // +368 hand 2 offset at the last hand mode change
  float f_FootBlendRate;  // +380 foot placement blend speed per second
  i32 i_ExpressionVariant;  // +384 variant chosen for the expression
  i32 i_PerFrameFlag;  // +388 cleared at the start of every frame by Tarvek_FrameUpdate
  i32 mb_HitBlocked;  // +392 set after a blocked weapon hit
  i32 i_FightResetMark;  // +396 cleared on entering a fight
  float f_BlockBlend;  // +400 block direction blend -1..1 (negative: layer-0 blend entry 2, positive: entry 1)
  float f_GroundProbeTime;  // +404 game time of the last ground probe
  i32 i_ClimbSurfaceKind;  // +408 surface kind of the held column or pole (0 not probed yet, 1 plain, 2 a surface that throws particles while sliding)
  i32 i_Health;  // +412 health (below 1 = dead)
  MATH_tdst_Vector v_EdgeDirection;  // +416 direction of the edge segment chosen by the edge search in front
  float f_FallStartZ;  // +428 height at which the current fall began
  MATH_tdst_Vector v_WallRunVelocity;  // +432 run velocity along the wall: the sight projected on the wall, tilted 0.707107 rad about the wall normal, length 6; turned with the hero each frame
  float f_RunAnimRate;  // +444 value given to animation layer 0 while running (12..16)
  float f_InputEventAngle;  // +448 f_StickAngle at the last change of the stick direction class
  MATH_tdst_Vector v_Hand2Grip;  // +452 grip point of hand 2
  MATH_tdst_Vector v_Hand1Offset;  // +464 hand 1 minus hero position at the last frame
  float f_FootEmitTime;  // +476 game time of the last foot particle emission (after leaving surface 53)
  float f_FightEntryTime;  // +480 game time at which the hero entered the fight behaviour from a finishing move
  float f_DrainStartTime;  // +484 game time at which the finishing move began (-1.0 once its 0.3 s message was sent)
  i32 b_HealWithoutSource;  // +488 healing adds 30 without taking from the source object
  float f_RopeSwingStrength;  // +492 strength of the rope swing just started (2.0 after a caught swing, 1.0 from the swing button)
  float mf_LastTimeMark;  // +496 game time of the last time mark
  i32 i_PushPullMode;  // +500 push/pull mode (-1 none, 2 and 3 sideways, 4 push, 5 pull, 6 idle; 4 and 5 also for the rotating object)
  float f_KnockOffTime;  // +504 game time at which a hit knocked the hero off a hold
  MATH_tdst_Vector v_FrameStartPos;  // +508 the hero's position at the start of the frame
  i32 b_FightLanding;  // +520 the jump came from a fight move (landing actions 506, 507)
  u8 uc_Unused524[4];
  MOD_tdst_Table<i32, 2> ai_StepEndAction;  // +528 action set when orient step i ends (-1 by the stick, -2 none)
  i32 i_WalkToFlags;  // +536 what to do on reaching the walk-to target (1 orient, 2 end the track, 8 snap position and sight, 0x10 put the sword away)
  float f_RunLean;  // +540 lean blend while running (entry 1 left, entry 2 right)
  MATH_tdst_Vector v_Hand1Grip;  // +544 grip point of hand 1
  float f_HandBlendRate;  // +556 hand placement blend speed per second
  float f_FootBlend;  // +560 foot placement blend 0..1 (1 = done)
  float f_FadeLevel;  // +564 fade level 0..255 (moved at 1000 per second)
  u8 uc_Unused568[4];
  float f_ReactionDuration;  // +572 length of the reaction (-1.0 until the face action ends)
  MOD_tdst_Array1<MATH_tdst_Vector, 3> av_ZdeBlendTo;  // +576 local target centres of zones 0, 1, 4
  float f_ZdeBlend;  // +616 progress 0..1 of the zone-centre blend (1 = done)
  i32 b_DrainStrikeSeen;  // +620 set to 1 every frame of the finishing move once its first action item has played
  i32 mi_AttackFlagC;  // +624 attack bookkeeping flag, cleared with the attack state
  float mf_FightInputTime;  // +628 game time of the last fighting input
  i32 b_EdgeJumpDone;  // +632 cleared with b_OrientAfterTakeOff when the edge catch is tried
  i32 b_AirTargetPending;  // +636 an air target is pending (fall loop waits)
  float f_JumpHeight;  // +640 height passed to the ballistic jump
  MATH_tdst_Vector v_TurnToSight;  // +644 sight the hero is turning to (zero vector when no turn is pending); also the walking direction on the beam
  i32 i_IdleRepeat;  // +656 repetitions of the current idle step so far
  i32 i_IdleRow;  // +660 idle sequence row in use (1..10 set by Tarvek_fn_SetIdleSequence; 0 the first row)
  i32 i_LastCommand;  // +664 kind of the last command (0 none; kind 5 in tests = any)
  u8 uc_Unused668[8];
  MOD_tdst_Array1<MATH_tdst_Vector, 3> av_ZdeBlendFrom;  // +676 local centres of zones 0, 1, 4 at the start of the blend
  u8 uc_Unused716[4];
  union {
    // Queued attack presses (2 or 3; -1 free); their times are ma_ButtonTimes.
    MOD_tdst_Table<i32, 2> ai_QueuedAttackKind;
    struct {
      i32 i_QueuedAttackKind0;
      i32 i_FightLandingKind;  // kind of the fight jump (2 or 3)
    };
  };
  float mf_KnockDownHold;  // +728 hold time of the knock-down
  i32 i_ComboStep;  // +732 combo step (-1 on entering a fight, 0 on a run-in attack)
  i32 i_StanceItemMark;  // +736 while 0 an action item with flag 0x40 in the fight stance plays action 577
  float f_GrabDistance;  // +740 distance from the rotating object at which the hero holds it
  float f_DeathMenuDelay;  // +744 seconds to wait before the game-over menu (1 or 2)
  i32 b_WalkToTarget;  // +748 the hero walks to o_InteractionObject instead of following the stick
  i32 b_FallCryPlayed;  // +752 the fall cry was played in the current fall; cleared at every take-off and fall start
  i32 b_AirReachDone;  // +756 the mid-air reach test was done for this jump
  i32 b_KnockedOff;  // +760 set when a hit knocks the hero off a hold; cleared by the air behaviour when it catches an edge or lands
  i32 mb_WallJumpPressed;  // +764 the jump button was pressed during the wall move
  MOD_tdst_Array1<P32<AI_tdst_Function>, 2> ao_StepFunction;  // +768 track function installed after the last orient step
  MOD_tdst_Array1<MATH_tdst_Vector, 2> av_StepSight;  // +780 sight reached at the end of each orient step
  float f_TurnStartTime;  // +808 game time at which a timed turn or take-off began
  i32 b_PushingWall;  // +812 the hero pushes into a wall (timer running)
  MATH_tdst_Vector v_RefSight;  // +816 reference sight: start of timed turns, sight kept while walking on the beam
  float f_HandBlend;  // +828 hand placement blend 0..1 (1 = done)
  MATH_tdst_Vector v_CameraFocusPoint;  // +832 point the camera object is asked to look at (zero vector: none)
  float f_ExpressionHold;  // +844 hold time of the expression (-1.0 until the face action ends)
  MATH_tdst_Vector v_CamAxisX;  // +848 camera X axis seen by the last stick computation
  MOD_tdst_ObjRef o_FightTarget;  // +860 the opponent chosen when a fight starts
  float f_RopeSwingStartTime;  // +864 game time at which the rope swing started
  MATH_tdst_Vector v_GrabSpeed;  // +868 the hero's speed at the moment a column or rope is grabbed
  float f_DeathMenuTime;  // +880 game time from which the death menu delay runs
  i32 b_BallisticJump;  // +884 the jump is ballistic toward v_JumpTarget
  float f_WallContactTime;  // +888 game time of the wall contact of a wall run
  MATH_tdst_Vector v_OrientStartPos;  // +892 hero position at the start of an orient step (relative to the father when it has one)
  i32 i_MoveSet;  // +904 movement set (0 unarmed, 1 sword drawn, 2 special set)
  i32 i_MoveSpeed;  // +908 movement speed index (0 wait, 1 walk, 2 run)
  float f_MoveBlend;  // +912 walk blend (0..0.5 on the ground, 0..1 on the beam) driving blend entry 1
  u8 uc_Unused916[4];
  i32 i_Expression;  // +920 current expression row of the face object
  MATH_tdst_Vector v_CamSight;  // +924 camera sight seen by the last stick computation
  u8 uc_Unused936[4];
  MOD_tdst_Table<i32, 3> ai_WeaponZoneActive;  // +940 last state set by Tarvek_SetWeaponZonesActive
  float f_RayProbeTime;  // +952 game time of the last directed probe
  i32 i_RopeSwingState;  // +956 reset to 0 when a rope swing starts
  i32 i_RopeSwingSide;  // +960 side of the rope swing (1 or -1), from the sign of the rope's swing blend
  i32 i_ClimbType;  // +964 current climb type (32 pole, 64 rope)
  float f_BalanceTarget;  // +968 random balance target -0.5..0.5 of the current period
  i32 b_HoldLandAlt;  // +972 selects landing action 208 instead of 207 on a hold
  i32 b_Descending;  // +976 the apex of the jump or fall has been passed (cleared by a back jump from the hang)
  MATH_tdst_Vector v_OrientFatherSight;  // +980 the father's sight at the start of an orient step
  i32 i_IdleStep;  // +992 step within the idle row
  i32 i_PreviousAction;  // +996 the hero's action of the previous frame (copy of i_CurrentAction before it is refreshed)
  u8 uc_Unused1000[4];
  MATH_tdst_Vector v_Hand2Facing;  // +1004 hand 2 turns to face minus this direction
  MATH_tdst_Vector v_Hand2Offset;  // +1016 hand 2 minus hero position at the last frame
  MATH_tdst_Vector v_Foot1Offset;  // +1028 foot target 1 minus hero position at the last frame
  float f_FootModeTime;  // +1040 game time of the last foot placement mode change
  u8 uc_Unused1044[4];
  i32 b_ClimbHasTarget;  // +1048 a climb onto an edge has a target position in v_ClimbTarget
  i32 i_AirLandingMark;  // +1052 cleared when the air behaviour catches an edge or lands
  float f_AirStartTime;  // +1056 game time at the launch of a jump
  MATH_tdst_Vector v_WallRunSight;  // +1060 the hero's sight when the wall-run entry was tested
  u8 uc_Unused1072[12];
  i32 b_DebugFlyStarted;  // +1084 set when the debug flight starts; the exit button is ignored while it is set
  MATH_tdst_Vector v_BodyDrop;  // +1088 current lowering of the body visual by foot placement
  i32 i_ReactionVariant;  // +1100 variant chosen for the reaction
  float f_WeaponFxTime;  // +1104 game time of the last weapon flash
  i32 i_FightHoldMark;  // +1108 cleared on entering a fight
  i32 mi_AttackPresses;  // +1112 attack presses counted
  i32 i_GroundSurface;  // +1116 surface type under the hero from the ground probe (-1 none)
  i32 i_PushPullSound;  // +1120 play id of the held object's loop sound (-2 stopped)
  MATH_tdst_Vector v_PlatformPrevPos;  // +1124 v_PlatformPos of the previous frame
  i32 i_HangSide;  // +1136 direction of the current shimmy (-1 left, 0 none, 1 right)
  MATH_tdst_Vector v_EdgeGrabPoint;  // +1140 grab point of the edge chosen for a jump
  u8 uc_Unused1152[4];
  i32 b_OrientAfterTakeOff;  // +1156 after the take-off the hero orients to the edge point instead of entering the air behaviour
  MATH_tdst_Vector v_JumpTarget;  // +1160 target point of a ballistic jump
  MATH_tdst_Vector v_WallNormalLast;  // +1172 wall normal seen at the last frame of a run along a wall ((0,0,0) at the contact)
  u8 uc_Unused1184[4];
  MOD_tdst_Table<i32, 2> ai_StepAction;  // +1188 action set when orient step i starts (-2 none)
  float f_HorizontalSpeed;  // +1196 horizontal speed, rising at once and decaying toward the current speed at 10 per second
  float f_WallPushTime;  // +1200 game time at which pushing into a wall began
  i32 i_SubState;  // +1204 sub-state id of the current behaviour (1031, 1041-1043, 1071-1074, 1081, 1143, 1501, 1502, 1804, 2101-2104)
  i32 i_Behaviour;  // +1208 behaviour id (3 movement, 4 in the air, 7 hang, 8 beam end, 10, 15 beam, 18, 21 dead)
  u8 uc_Unused1212[4];
  float f_OverlayLevel;  // +1216 overlay level 0..1
  i32 i_VisualVariant;  // +1220 variant of the visual set-up in use (switches the bones on channels 50..57 and the extra object)
  float f_Surface53Time;  // +1224 game time at which the hero last stood on ground of surface id 53 (set every frame there by the control function; foot particles run for 10 s after it; a wall run needs 2 s after it)
  i32 b_RunInAttack;  // +1228 the fight started with a run-in attack
  float f_GuardReactTime;  // +1232 game time of the last guard reaction in the fight stance
  i32 b_DrainStrikeDone;  // +1236 set to 1 every frame of the finishing move once its first action item has played
  i32 i_WeaponsInHand;  // +1240 bit 0 main weapon in hand, bit 1 second weapon in hand
  float f_PowerStrikeTime;  // +1244 game time at which the charged strike started or struck
  i32 b_GuardEntry;  // +1248 the fight started with action 451
  i32 i_DeathAction;  // +1252 death action played at the end of a fall (429 or 64)
  float f_PushResistance;  // +1256 answered by the held object; the walk blend is capped at 1 - it
  i32 i_PushPullType;  // +1260 type under which the held object is registered with the interactive-object manager (1, 2, 9, 14)
  float f_HangHeldStickAngle;  // +1264 stick angle held while hanging as long as the world stick direction stays within 10 degrees
  MATH_tdst_Vector v_SideLandingPoint;  // +1268 ground point found by Tarvek_ProbeSideLanding this frame ((0, 0, 0) when none)
  i32 i_PrevMoveMode;  // +1280 movement mode of the previous frame (-2 forces a new action)
  MATH_tdst_Vector v_PrevAuxInput;  // +1284 v_AuxInput of the previous frame
  MATH_tdst_Vector v_Hand1Facing;  // +1296 hand 1 turns to face minus this direction
  i32 i_ComboCount;  // +1308 fight combo count, cleared with the combo state when an attack starts from a column or pole
  float f_ComboTime;  // +1312 game time of the last combo step; 0.5 s later the combo step is reset
  float f_GuardStartTime;  // +1316 game time at which the guard stance began
  MATH_tdst_Vector v_StrafeDir;  // +1320 smoothed stick direction in the world that drives the strafe blend
  i32 i_HealEndAction;  // +1332 healing end action (380 or 377)
  i32 i_HealStartAction;  // +1336 healing start action (378 or 375)
  float f_RopeSwingTimer;  // +1340 set to -1.0 when a rope swing starts
  i32 i_EdgeSwingJump;  // +1344 a jump off the edge was requested during the edge swing (0/1)
  float f_HangEnterTime;  // +1348 game time at which the hang or the beam walk began (0.5 s guards)
  i32 b_HangSettled;  // +1352 set every frame the hang behaviour runs its main state; cleared when a hang is entered
  float mf_WallRiseGoal;  // +1356 height the wall move rises to
  i32 i_CurrentStep;  // +1360 orient-to-object step being played (0 first)
  float f_MoveRatio;  // +1364 stick ratio given to the mode choice (0.7 while walking to a target)
  float f_IdleTimerStart;  // +1368 game time from which the idle timer runs
  float f_StickWorldAngle;  // +1372 world angle of the stick direction
  float f_FootModeDelay;  // +1376 seconds after a foot mode change before the placement runs
  i32 i_FootPlacementMode;  // +1380 foot placement mode (0 off)
  float f_GlowLayerLevel;  // +1384 glow layer level 0..255
  i32 b_StickHold;  // +1388 after a camera cut the stick angle is held until the stick moves
  MOD_tdst_Array1<float, 2> ma_ButtonTimes;  // +1392 game times of the queued attack presses
  float f_VaultTurn;  // +1404 the sight is turned by minus this angle about (0, 0, 1) to place the vault's landing point
  i32 b_GuardTargetLock;  // +1408 cleared when the hero leaves the guard stance
  i32 i_HealLoopAction;  // +1412 healing loop action (379 or 376)
  i32 b_SwingBoost;  // +1416 swing boost held (button 3); also set by the hang code
  float f_HangEntryTime;  // +1420 game time at which a drop to hang from standing began
  float f_EdgeClimbStartTime;  // +1424 game time at which a climb onto an edge began
  float mf_WallRisen;  // +1428 height risen by the wall move
  i32 b_WallRunAllowed;  // +1432 the jump button may start a wall run
  MATH_tdst_Vector v_WallRunPrevSight;  // +1436 the hero's sight at the last frame on which the wall normal had not changed
  MATH_tdst_Vector v_WallRunMarkPoint;  // +1448 set to (100000, 100000, 100000) when a wall run starts; no reader in the hero model
  MATH_tdst_Vector v_OrientStartSight;  // +1460 hero sight at the start of an orient step
  i32 i_HangCornerPending;  // +1472 a stick press toward the wall was seen during the hang attack or beam attack
  float f_HandPlacementGate;  // +1476 -100000.0 switches the hand placement off entirely
  MATH_tdst_Vector v_Foot2Offset;  // +1480 foot target 2 minus hero position at the last frame
  float f_WindStrength;  // +1492 factor of the wind push
  float f_GlowLayerStart;  // +1496 game time at which the glow layer was switched on
  float f_ExertionEmitTime;  // +1500 game time of the last exertion particle emission
  float f_FightBlend;  // +1504 set to 0.3 on entering the fight behaviour
  float f_SwordToggleTime;  // +1508 game time of the last sword draw or sheathe
  i32 mi_AttackQueueCount;  // +1512 entries in the attack queue
  u8 uc_Unused1516[4];
  MOD_tdst_Table<i32, 10> ma_AttackQueue;  // +1520 the attack queue (ten words)
  float f_SlideParticleTime;  // +1560 game time of the last particle burst while sliding down a column or pole
  i32 i_DebugFlyMark;  // +1564 cleared by the debug flight entry
  MATH_tdst_Vector v_BodyVisualLastPos;  // +1568 position of the body visual (o_BodyVisual) at the previous frame, stored every frame by the hang behaviours
  float f_BalanceTime;  // +1580 game time at which the balance period began
  i32 i_HangEdgeFlags;  // +1584 flags of the edge segment the hero hangs from
  i32 i_StillFrameCount;  // +1588 count of frames without moving; cleared at every take-off and fall start
  float f_EdgeStopTime;  // +1592 game time of the last stop at an edge (action 399)
  float f_SideWallRunTime;  // +1596 game time at which a wall run along the wall started
  MOD_tdst_Array1<MATH_tdst_Vector, 2> av_StepPosition;  // +1600 target position of each orient step (relative to the father when the hero has one; (100000,100000,100000) = none)
  i32 b_KeepFather;  // +1628 the hero stays attached to its father object when a jump starts
  float f_IdleTimerLength;  // +1632 length of the idle timer in seconds
  i32 i_QueuedCommand;  // +1636 kind of the queued command (0 none)
  MATH_tdst_Vector v_Foot1OffsetStart;  // +1640 foot 1 offset at the last foot mode change
  i32 i_QuickJumpCount;  // +1652 jumps launched within 2 s of each other (the fifth notifies the special actor with message 333)
  i32 b_OverlayEnabled;  // +1656 the overlay of the overlay object may be shown
  MATH_tdst_Vector v_HeldStick;  // +1660 stick vector at the moment of a camera cut
  i32 i_VaultVariant;  // +1672 column of the vault action table
  float f_GuardTargetTime;  // +1676 game time from which b_GuardTargetLock lasts 0.5 s
  float f_PushPullModeTime;  // +1680 game time of the last push/pull mode change
  MATH_tdst_Vector v_PushPullHeroPos;  // +1684 hero position when the push/pull started and at every frame of it
  float f_BalanceValue;  // +1696 balance on the beam -1..1 (layer weights 1 left, 2 right)
  float f_LetGoTime;  // +1700 game time of the last let-go from a hold (let-go or knock-off)
  MATH_tdst_Vector v_ClimbTarget;  // +1704 target position of a climb onto a blocker-type edge (set with b_ClimbHasTarget)
  i32 b_ClimbFlag2;  // +1716 the edge climbed onto has flags exactly 2
  i32 i_EdgeKind;  // +1720 kind of the chosen edge (bits 1 and 4 select jump action 121, else 150)
  MATH_tdst_Vector v_JumpStartPos;  // +1724 position at the launch of a jump
  MATH_tdst_Vector v_WallNormal;  // +1736 flattened wall normal of the wall run (the run direction at the first frame along the wall)
  u8 uc_Unused1748[4];
  MOD_tdst_Table<i32, 2> ai_StepFitFrequency;  // +1752 non-zero: fit the action's frequency to the step time
  MATH_tdst_Vector v_OrientStartUp;  // +1760 hero Z axis at the start of an orient step
  i32 i_NbTransitions;  // +1772 number of steps of the orient-to-object sequence (1..C_MaxTransitionSteps = 2)
  MATH_tdst_Vector v_WalkToSight;  // +1776 sight to take at the walk-to target
  i32 b_InteractionDone;  // +1788 the walk-to (interaction approach) has ended
  i32 b_IdleHealthChecked;  // +1792 the low-health check after idle step 0 was done
  i32 b_InputEnabled;  // +1796 pad input on; every input test of the hero answers 0 while it is 0
  u8 uc_Unused1800[12];
  float f_RunTurnTime;  // +1812 game time of the last turn-around from running
  MATH_tdst_Vector v_Hand1OffsetStart;  // +1816 hand 1 offset at the last hand mode change
  i32 i_HandPlacementMode;  // +1828 hand placement mode (0 off)
  i32 i_WindMode;  // +1832 wind push on the hero (0 none, 1 the constant v_WindVector, 2 the wind modifiers at the hero)
  float f_GlowLayerDuration;  // +1836 time at full before the glow layer fades out (-1 none)
  i32 i_Reaction;  // +1840 current reaction row of the face object
  float f_ZdeBlendDuration;  // +1844 length of the zone-centre blend in seconds
  float mf_MultiBlockTime;  // +1848 game time of the last multiple block
  i32 i_WeaponIndex;  // +1852 kind 0..3 of the main weapon (the sword display object shows it)
  float mf_AttackTimer;  // +1856 attack timer (-1.0 after a reset)
  float f_GrabbedFaceValue;  // +1860 value the type-1 object answers for the grabbed face (compared with 1.1 and 2.9)
  i32 i_HangBlendItem;  // +1864 action item of the last hop blend
  float f_BalancePeriod;  // +1868 length of the balance period, random 0.2..1.5 s
  float f_HangStickWorldAngle;  // +1872 world stick angle when the held hang angle was taken (-1000 none)
  MATH_tdst_Vector v_HangOffset;  // +1876 offset of the hero from the edge point while hanging (set per edge kind)
  float f_NotFallingTime;  // +1888 last game time at which the hero's action was neither 59 nor 399 (15 s later the game-over menu opens)
  i32 i_JumpOffSide;  // +1892 1 when the last jump off a support used the first jump action, 0 with the second
  i32 b_ClearModeOnTurn;  // +1896 the next turn-around resets the movement mode to wait
  i32 b_OrientHoldStill;  // +1900 the hero's speed is zeroed every frame of the orient sequence
  float f_LastCommandTime;  // +1904 game time of the last command
  MOD_tdst_ObjRef o_GlowPart4;  // +1908 fourth object with a power-glow modifier (particle target of hand 2)
  i32 b_TimeEffectFlag;  // +1912 time-effect flag cleared by the reset
  i32 b_TimePowersEnabled;  // +1916 time powers available (rewind offer at death, button 3 uses)
  MOD_tdst_Array2<float, 3, 2> af_RangeTableB;  // +1920 filled by Tarvek_Init ([0][k] = 0; [1][k] = 0.8, 0.5, 0.3)
  float f_MoveStickRatio;  // +1952 stick deflection 0..1 used by movement, edges and beams (0.25 dead zone)
  float f_StickAngle;  // +1956 signed angle between the stick's world direction and the hero's facing
  i32 i_PoleLandAction;  // +1960 landing action on which a pole grab is tried
  i32 i_RewindTanks;  // +1964 number of filled time-rewind tanks
  MOD_tdst_Array2<i32, 5, 3> ai_ReactionActions;  // +1968 face actions of each reaction (-2 none)
  MOD_tdst_ObjRef o_FootTarget2;  // +2036 target object (type-25 modifier) of the second leg
  MATH_tdst_Vector v_StickInput;  // +2040 stick vector in the camera's frame
  float f_MoveStickAngle;  // +2052 signed stick angle used by movement, edges and beams
  i32 i_PowerUnitCount;  // +2056 power units counted toward the next capacity raise (16)
  i32 i_ClimbTurnAction2;  // +2060 climb set: turn action for a stick push to the other side (230 pole, 255 rope)
  i32 i_ClimbLandAction;  // +2064 climb set: action when the hero lets go onto the ground (235; set by the pole set only)
  i32 i_ClimbAttackAction;  // +2068 climb set: attack action (241 pole, 274 rope)
  MOD_tdst_Array1<MATH_tdst_Vector, 6> av_ZdeModeSize;  // +2072 size of collision zone 2 for each zone mode
  float f_JumpMinDist;  // +2148 distance of the shortest running jump (blend 0)
  MATH_tdst_Vector v_MoveStickInput;  // +2152 stick vector of the second stick reading (edges, beams)
  u8 uc_Unused2164[4];
  MOD_tdst_Table<i32, 11> ai_IdleLoopStep;  // +2168 idle step to loop back to after the end marker
  i32 i_HangIdleAction;  // +2212 hang idle action (also the return action after an attack)
  i32 i_HangAttackAction;  // +2216 action id of the hang or beam attack start
  i32 i_CodeEffect3Flag;  // +2220 cleared by button-code effect 3
  i32 b_SwordEnabled;  // +2224 button 2 draws the sword
  u8 uc_Unused2228[4];
  MOD_tdst_Table<MOD_tdst_ObjRef, 6> ao_WeaponObjects;  // +2232 the four main weapons (by i_WeaponIndex), the second weapon and one more weapon object
  i32 b_HoldLanding;  // +2256 while set a landing is not processed
  u8 uc_Unused2260[4];
  MOD_tdst_Table<i32, 6> ai_VisualChannels;  // +2264 animation channel of each replaceable body part
  i32 mi_SequenceEndAction;  // +2288 action at the end of a sequence
  float f_JumpMaxDist;  // +2292 distance of the longest running jump (blend 1)
  MOD_tdst_ObjRef o_FlashObject;  // +2296 object whose material 1 layer 0 flashes
  MOD_tdst_ObjRef o_FxPoint3;  // +2300 third particle source point of the body
  i32 i_HangAction2304;  // +2304 hang set action (130 for edge kinds 1, 4, 32; 159 for 2, 8, 16)
  i32 i_CornerOuterLeftB;  // +2308 outer-corner action, side -1, negative turn
  i32 i_ClimbAttackWaitAction;  // +2312 climb set: attack stance loop on the support (239 pole, 273 rope)
  float f_ClimbSegmentRadius;  // +2316 radius of the held segment (a pole's must lie in 0.1..0.4)
  float f_FlashLevel;  // +2320 flash level 0..1
  i32 i_InputLockCount;  // +2324 nesting count of control messages that took the pad away
  MOD_tdst_Array1<MATH_tdst_Vector, 6> av_ZdeModeCentre;  // +2328 centre of collision zone 2 for each zone mode
  float mf_EdgeScanRange;  // +2404 range of the edge scans
  MOD_tdst_ObjRef o_Hand2;  // +2408 second hand (holds the main weapon; hand placement target 2)
  i32 b_OddFrame;  // +2412 toggled every frame by the movement behaviour
  i32 i_CornerOuterRightB;  // +2416 outer-corner action, side +1, positive turn
  i32 b_ActionsEnabled;  // +2420 jumps, wall runs, push-pull, healing and the sword are allowed
  MOD_tdst_Array2<i32, 3, 3> ai_MoveActions;  // +2424 movement action ids
  MOD_tdst_ObjRef o_Foot1;  // +2468 first foot object (foot collision object, foot particles)
  MATH_tdst_Vector v_AuxInput;  // +2472 an input reading cleared by Tarvek_fn_ResetInputState (copied each frame to v_PrevAuxInput)
  MOD_tdst_Array2<i32, 11, 15> ai_IdleActions;  // +2484 idle action of each step (-1 ends the row)
  MOD_tdst_Array2<i32, 4, 2> ai_ActionGridB;  // +3152 actions 512 + 4 i + j
  i32 i_HangClimbAction;  // +3192 climb-up action from the hang (sub-state 1071)
  i32 i_HangAttackEndAction;  // +3196 action of the attack strike from the hang
  i32 i_ClimbTurnAction1;  // +3200 climb set: turn action for a stick push to one side (229 pole, 254 rope)
  u8 uc_Unused3204[4];
  MOD_tdst_Table<MOD_tdst_ObjRef, 3> ao_WeaponTrailSlots;  // +3208 objects whose type-9 trail modifiers Tarvek_SetWeaponTrailsEnabled switches; slot 0 = main weapon
  i32 b_DebugTrace;  // +3220 the debug trace of DebugTrace_Tick reports every tenth frame (reports only)
  u8 uc_Unused3224[4];
  MOD_tdst_ObjRef o_HeadPoint;  // +3228 the hero's head point (the face object hangs on it; other models aim at it)
  float f_StickRatio;  // +3232 left-stick deflection 0..1 (0.25 is the dead zone everywhere)
  i32 i_CornerOuterRightA;  // +3236 outer-corner action, side +1, negative turn
  i32 i_PowerGauge;  // +3240 power gauge level
  float f_RegenTime;  // +3244 game time of the last health regeneration step
  i32 b_NoHealthLoss;  // +3248 a hit still knocks the hero off but takes no health; cleared at every healing step
  i32 i_ClimbSlideAction;  // +3252 climb set: slide-down loop (232 pole, 257 rope)
  MOD_tdst_ObjRef mo_SavedVisualSource;  // +3256 source of the visual set-up copied last
  float f_CodeTime;  // +3260 game time of the last correct button-code press (progress resets after 0.5 s)
  float f_AuxInputValue;  // +3264 an input value cleared by Tarvek_fn_ResetInputState (copied each frame to f_PrevAuxInputValue)
  float f_TimeEffectStart;  // +3268 game time at which slow motion began
  i32 i_TimeEffectKind;  // +3272 kind of the running time effect (0 none)
  float f_SlowMotionTime;  // +3276 seconds of slow motion used so far (grows by the real time, capped at 10); cleared by the reset
  i32 i_LayerSpeedFactor;  // +3280 above 1 it sets the weight of animation layer 0 to 15 times its value every frame
  float f_JumpHeightDefault;  // +3284 height of a running jump toward a scanned target
  i32 i_PadIndex;  // +3288 pad index passed to every input test of the hero
  u8 uc_Unused3292[4];
  MOD_tdst_Table<i32, 6> ai_ActionSetB;  // +3296 actions 598 to 603
  float f_TimeEffectScale;  // +3320 hero time scale of the running effect (1.0 none)
  u8 uc_Unused3324[4];
  MOD_tdst_Table<i32, 5> ai_CodeProgress;  // +3328 progress of each button-code sequence (-1 broken)
  MOD_tdst_ObjRef o_GlowPart3;  // +3348 third object with a power-glow modifier (particle target of hand 1)
  u8 uc_Unused3352[4];
  i32 i_PowerStartTime;  // +3356 game time (whole seconds, rounded) at which the power state started
  i32 i_HangClimbFailAction;  // +3360 action when climbing up is refused for lack of room
  i32 i_RewindTankMax;  // +3364 number of time-rewind tanks
  i32 i_ClimbFallAction;  // +3368 climb set: fall action (236 pole, 59 rope)
  i32 i_FlashState;  // +3372 flash state (0 off, 1 fading in, 2 holding, 3 fading out)
  MOD_tdst_Array2<i32, 5, 9> ai_SequenceTable;  // +3376 five columns of indices 0..3 each ended by -1
  i32 i_DebugFrameCount;  // +3564 frames counted by DebugTrace_Tick (raised every frame by the control track)
  i32 i_OwnerKey;  // +3568 owner key of the hero's factory data (-1 none)
  MOD_tdst_Array1<float, 3> af_MoveSpeedThresholds;  // +3572 stick ratios from which wait, walk and run are chosen
  i32 b_FootPlacementOn;  // +3588 foot placement mode changes are accepted only while set
  MOD_tdst_ObjRef o_FootTarget1;  // +3592 target object (type-25 modifier) of the first leg
  MOD_tdst_ObjRef o_FxPoint4;  // +3596 fourth particle source point of the body
  i32 i_ShimmyLeftAction;  // +3600 shimmy action to the left
  i32 i_CornerOuterLeftA;  // +3604 outer-corner action, side -1, positive turn
  i32 b_Dead;  // +3608 set when a fall kills the hero
  i32 i_ClimbAttackStartAction;  // +3612 climb set: first action of an attack from the support (238 pole, 272 rope)
  MOD_tdst_Array2<float, 3, 2> af_RangeTableA;  // +3616 filled by Tarvek_Init ([0][k] = -0.7; [1][k] = 1.4, 1.2, 0.5)
  MOD_tdst_ObjRef o_SecondWeapon;  // +3648 the second weapon held in the first hand or resting on the hero's bone 18
  i32 b_OnSurface53;  // +3652 the hero stands on ground of surface id 53 (set every frame by the track-0 function); selects stance 2, and a roll there leaves a copy of object 0x33000d47 and lowers the body marks
  i32 i_TimeEffectGfx;  // +3656 graphic effect of the running time effect (-1 none)
  i32 i_PowerEffectId;  // +3660 graphic effect (type 26) of the power state
  float f_PrevStickRatio;  // +3664 stick deflection of the previous frame
  MOD_tdst_Array2<i32, 11, 15> ai_IdleRepeats;  // +3668 repetitions of each idle step
  MATH_tdst_Vector v_PowerStartPos;  // +4336 hero position when the power state started
  i32 i_ShimmyRightAction;  // +4348 shimmy action to the right
  MOD_tdst_Array2<i32, 4, 4> ai_LevelTable;  // +4352 values 20/25/25/30, 30/38/38/45, 40/50/50/60, 1000 by column
  i32 mi_SequenceEndFlags;  // +4424 flags at the end of a sequence
  u8 uc_Unused4428[4];
  MOD_tdst_Table<i32, 3> ai_TurnActions;  // +4432 turn-around action ids
  MOD_tdst_Array2<i32, 4, 4> ai_VaultActions;  // +4444 vault actions (phase 1 start, 2 over the target, 3 landing)
  i32 i_ClimbMoveAction;  // +4516 climb set: climb loop whose blend entry 1 carries the climbing (231 pole, 256 rope)
  u8 uc_Unused4520[4];
  MOD_tdst_Table<i32, 3> ai_ActionSetA;  // +4524 actions 593, 594, 595
  MOD_tdst_ObjRef o_MainWeapon;  // +4536 the main weapon (sword) held in the second hand or resting on the sword display object
  i32 mi_SequenceStartFlags;  // +4540 flags at the start of a sequence
  i32 i_FootprintFlags;  // +4544 bit 0 footprint under foot 1, bit 1 under foot 2
  i32 b_HandPlacementOn;  // +4548 hand placement mode changes are accepted only while set
  MOD_tdst_ObjRef o_BodyVisual;  // +4552 the hero's body visual (lowered by foot placement; body-mark layers on its materials 12-17; first of the four power-glow objects)
  MOD_tdst_ObjRef o_Hand1;  // +4556 first hand (holds the second weapon; hand placement target 1)
  MOD_tdst_ObjRef o_Foot2;  // +4560 second foot object
  u8 uc_Unused4564[12];
  float f_PowerGlow;  // +4576 power-glow level written to parameter 10 of the type-23 glow modifiers
  i32 i_HangReturnTransition;  // +4580 transition action back to the hang
  i32 i_ClimbIdleAction;  // +4584 climb set: idle on the support (228 pole, 253 rope)
  float f_UpgradeStartTime;  // +4588 game time at the start of a life upgrade
  MOD_tdst_ObjRef o_GlowPart2;  // +4592 second object with a power-glow modifier
  i32 i_HangAttackWaitAction;  // +4596 hang attack waiting action
  i32 i_MaxHealth;  // +4600 maximum health (raised by 15 per life upgrade up to 250)
  i32 i_ClimbLandFastAction;  // +4604 climb set: action when the hero lets go onto the ground while moving up faster than 8 (234; set by the pole set only)
  u8 uc_Unused4608[4];
  MOD_tdst_Table<MOD_tdst_ObjRef, 3> ao_WeaponZoneSlots;  // +4612 objects whose collision zone 3 Tarvek_SetWeaponZonesActive switches; slot 0 = main weapon
  MOD_tdst_Array1<float, 5> af_StepValues;  // +4624 0, 1, 2, 3, 11
  i32 i_PowerHitCount;  // +4648 count kept during the power state (cleared at its start; above 2 the special actor is told at its end)
  i32 i_PowerGaugeMax;  // +4652 power gauge capacity
  i32 i_ClimbReturnSecondaryAction;  // +4656 climb set: secondary action played when an attack ends back on the support (243 pole, 275 rope)
  MOD_tdst_Array2<i32, 9, 4> ai_ExpressionActions;  // +4660 face actions of each expression (-2 none)
  float f_FlashHoldStart;  // +4812 game time at which the flash reached full
  i32 b_DebugDisplay;  // +4816 run the debug display function and debug reports
};

static_assert(sizeof(Tarvek_tdst_Vars) == 4820);
static_assert(offsetof(Tarvek_tdst_Vars, f_FadeTarget) == 0);
static_assert(offsetof(Tarvek_tdst_Vars, i_ZdeMode) == 4);
static_assert(offsetof(Tarvek_tdst_Vars, i_GlowLayerState) == 8);
static_assert(offsetof(Tarvek_tdst_Vars, f_ZdeBlendStart) == 12);
static_assert(offsetof(Tarvek_tdst_Vars, f_LastStickAngle) == 16);
static_assert(offsetof(Tarvek_tdst_Vars, f_ExertionTime) == 20);
static_assert(offsetof(Tarvek_tdst_Vars, f_SecondBlendWeight) == 24);
static_assert(offsetof(Tarvek_tdst_Vars, i_ActionItem) == 28);
static_assert(offsetof(Tarvek_tdst_Vars, i_WallSurfaceType) == 32);
static_assert(offsetof(Tarvek_tdst_Vars, v_ClimbFacing) == 36);
static_assert(offsetof(Tarvek_tdst_Vars, i_ClimbCycleCount) == 48);
static_assert(offsetof(Tarvek_tdst_Vars, i_RopeSwingStep) == 52);
static_assert(offsetof(Tarvek_tdst_Vars, i_SlideSoundHandle) == 56);
static_assert(offsetof(Tarvek_tdst_Vars, o_InteractionObject) == 60);
static_assert(offsetof(Tarvek_tdst_Vars, i_SwingJump) == 64);
static_assert(offsetof(Tarvek_tdst_Vars, f_WallDropTime) == 68);
static_assert(offsetof(Tarvek_tdst_Vars, b_WallRunUp) == 72);
static_assert(offsetof(Tarvek_tdst_Vars, f_InputResetTime) == 76);
static_assert(offsetof(Tarvek_tdst_Vars, f_LastInputResetTime) == 80);
static_assert(offsetof(Tarvek_tdst_Vars, af_InputEventTimes) == 84);
static_assert(offsetof(Tarvek_tdst_Vars, f_PrevAuxInputValue) == 96);
static_assert(offsetof(Tarvek_tdst_Vars, f_LastJumpTime) == 100);
static_assert(offsetof(Tarvek_tdst_Vars, f_TargetLostTime) == 104);
static_assert(offsetof(Tarvek_tdst_Vars, b_SwordDrawn) == 108);
static_assert(offsetof(Tarvek_tdst_Vars, b_SwordAttackPending) == 112);
static_assert(offsetof(Tarvek_tdst_Vars, b_GrabWithSwing) == 116);
static_assert(offsetof(Tarvek_tdst_Vars, o_ClimbSupport) == 120);
static_assert(offsetof(Tarvek_tdst_Vars, i_SwingCount) == 124);
static_assert(offsetof(Tarvek_tdst_Vars, v_PlatformPos) == 128);
static_assert(offsetof(Tarvek_tdst_Vars, v_FallLoopSpeed) == 140);
static_assert(offsetof(Tarvek_tdst_Vars, v_VaultStartPos) == 152);
static_assert(offsetof(Tarvek_tdst_Vars, av_StepUp) == 164);
static_assert(offsetof(Tarvek_tdst_Vars, f_ModeChangeTime) == 192);
static_assert(offsetof(Tarvek_tdst_Vars, i_CurrentAction) == 196);
static_assert(offsetof(Tarvek_tdst_Vars, f_TurnRate) == 200);
static_assert(offsetof(Tarvek_tdst_Vars, i_LastInputEvent) == 208);
static_assert(offsetof(Tarvek_tdst_Vars, i_PrevInputEvent) == 212);
static_assert(offsetof(Tarvek_tdst_Vars, v_BodyOffset) == 216);
static_assert(offsetof(Tarvek_tdst_Vars, v_Foot2OffsetStart) == 228);
static_assert(offsetof(Tarvek_tdst_Vars, v_BodyOffsetStart) == 240);
static_assert(offsetof(Tarvek_tdst_Vars, v_WindVector) == 252);
static_assert(offsetof(Tarvek_tdst_Vars, f_OverlayTarget) == 264);
static_assert(offsetof(Tarvek_tdst_Vars, af_BodyMarks) == 268);
static_assert(offsetof(Tarvek_tdst_Vars, f_FaceActionStart) == 296);
static_assert(offsetof(Tarvek_tdst_Vars, i_AttackPhase) == 300);
static_assert(offsetof(Tarvek_tdst_Vars, b_AttackStarted) == 304);
static_assert(offsetof(Tarvek_tdst_Vars, v_RopeSwayImpulse) == 308);
static_assert(offsetof(Tarvek_tdst_Vars, f_ClimbStartTime) == 320);
static_assert(offsetof(Tarvek_tdst_Vars, b_RopeSwinging) == 324);
static_assert(offsetof(Tarvek_tdst_Vars, f_ColumnLength) == 328);
static_assert(offsetof(Tarvek_tdst_Vars, i_DeathLyingAction) == 332);
static_assert(offsetof(Tarvek_tdst_Vars, f_PushQueueLevel) == 336);
static_assert(offsetof(Tarvek_tdst_Vars, i_HangAttackSide) == 340);
static_assert(offsetof(Tarvek_tdst_Vars, af_TurnDuration) == 344);
static_assert(offsetof(Tarvek_tdst_Vars, v_LastSight) == 356);
static_assert(offsetof(Tarvek_tdst_Vars, v_Hand2OffsetStart) == 368);
static_assert(offsetof(Tarvek_tdst_Vars, f_FootBlendRate) == 380);
static_assert(offsetof(Tarvek_tdst_Vars, i_ExpressionVariant) == 384);
static_assert(offsetof(Tarvek_tdst_Vars, i_PerFrameFlag) == 388);
static_assert(offsetof(Tarvek_tdst_Vars, mb_HitBlocked) == 392);
static_assert(offsetof(Tarvek_tdst_Vars, i_FightResetMark) == 396);
static_assert(offsetof(Tarvek_tdst_Vars, f_BlockBlend) == 400);
static_assert(offsetof(Tarvek_tdst_Vars, f_GroundProbeTime) == 404);
static_assert(offsetof(Tarvek_tdst_Vars, i_ClimbSurfaceKind) == 408);
static_assert(offsetof(Tarvek_tdst_Vars, i_Health) == 412);
static_assert(offsetof(Tarvek_tdst_Vars, v_EdgeDirection) == 416);
static_assert(offsetof(Tarvek_tdst_Vars, f_FallStartZ) == 428);
static_assert(offsetof(Tarvek_tdst_Vars, v_WallRunVelocity) == 432);
static_assert(offsetof(Tarvek_tdst_Vars, f_RunAnimRate) == 444);
static_assert(offsetof(Tarvek_tdst_Vars, f_InputEventAngle) == 448);
static_assert(offsetof(Tarvek_tdst_Vars, v_Hand2Grip) == 452);
static_assert(offsetof(Tarvek_tdst_Vars, v_Hand1Offset) == 464);
static_assert(offsetof(Tarvek_tdst_Vars, f_FootEmitTime) == 476);
static_assert(offsetof(Tarvek_tdst_Vars, f_FightEntryTime) == 480);
static_assert(offsetof(Tarvek_tdst_Vars, f_DrainStartTime) == 484);
static_assert(offsetof(Tarvek_tdst_Vars, b_HealWithoutSource) == 488);
static_assert(offsetof(Tarvek_tdst_Vars, f_RopeSwingStrength) == 492);
static_assert(offsetof(Tarvek_tdst_Vars, mf_LastTimeMark) == 496);
static_assert(offsetof(Tarvek_tdst_Vars, i_PushPullMode) == 500);
static_assert(offsetof(Tarvek_tdst_Vars, f_KnockOffTime) == 504);
static_assert(offsetof(Tarvek_tdst_Vars, v_FrameStartPos) == 508);
static_assert(offsetof(Tarvek_tdst_Vars, b_FightLanding) == 520);
static_assert(offsetof(Tarvek_tdst_Vars, ai_StepEndAction) == 528);
static_assert(offsetof(Tarvek_tdst_Vars, i_WalkToFlags) == 536);
static_assert(offsetof(Tarvek_tdst_Vars, f_RunLean) == 540);
static_assert(offsetof(Tarvek_tdst_Vars, v_Hand1Grip) == 544);
static_assert(offsetof(Tarvek_tdst_Vars, f_HandBlendRate) == 556);
static_assert(offsetof(Tarvek_tdst_Vars, f_FootBlend) == 560);
static_assert(offsetof(Tarvek_tdst_Vars, f_FadeLevel) == 564);
static_assert(offsetof(Tarvek_tdst_Vars, f_ReactionDuration) == 572);
static_assert(offsetof(Tarvek_tdst_Vars, av_ZdeBlendTo) == 576);
static_assert(offsetof(Tarvek_tdst_Vars, f_ZdeBlend) == 616);
static_assert(offsetof(Tarvek_tdst_Vars, b_DrainStrikeSeen) == 620);
static_assert(offsetof(Tarvek_tdst_Vars, mi_AttackFlagC) == 624);
static_assert(offsetof(Tarvek_tdst_Vars, mf_FightInputTime) == 628);
static_assert(offsetof(Tarvek_tdst_Vars, b_EdgeJumpDone) == 632);
static_assert(offsetof(Tarvek_tdst_Vars, b_AirTargetPending) == 636);
static_assert(offsetof(Tarvek_tdst_Vars, f_JumpHeight) == 640);
static_assert(offsetof(Tarvek_tdst_Vars, v_TurnToSight) == 644);
static_assert(offsetof(Tarvek_tdst_Vars, i_IdleRepeat) == 656);
static_assert(offsetof(Tarvek_tdst_Vars, i_IdleRow) == 660);
static_assert(offsetof(Tarvek_tdst_Vars, i_LastCommand) == 664);
static_assert(offsetof(Tarvek_tdst_Vars, av_ZdeBlendFrom) == 676);
static_assert(offsetof(Tarvek_tdst_Vars, ai_QueuedAttackKind) == 720);
static_assert(offsetof(Tarvek_tdst_Vars, i_FightLandingKind) == 724);
static_assert(offsetof(Tarvek_tdst_Vars, mf_KnockDownHold) == 728);
static_assert(offsetof(Tarvek_tdst_Vars, i_ComboStep) == 732);
static_assert(offsetof(Tarvek_tdst_Vars, i_StanceItemMark) == 736);
static_assert(offsetof(Tarvek_tdst_Vars, f_GrabDistance) == 740);
static_assert(offsetof(Tarvek_tdst_Vars, f_DeathMenuDelay) == 744);
static_assert(offsetof(Tarvek_tdst_Vars, b_WalkToTarget) == 748);
static_assert(offsetof(Tarvek_tdst_Vars, b_FallCryPlayed) == 752);
static_assert(offsetof(Tarvek_tdst_Vars, b_AirReachDone) == 756);
static_assert(offsetof(Tarvek_tdst_Vars, b_KnockedOff) == 760);
static_assert(offsetof(Tarvek_tdst_Vars, mb_WallJumpPressed) == 764);
static_assert(offsetof(Tarvek_tdst_Vars, ao_StepFunction) == 768);
static_assert(offsetof(Tarvek_tdst_Vars, av_StepSight) == 780);
static_assert(offsetof(Tarvek_tdst_Vars, f_TurnStartTime) == 808);
static_assert(offsetof(Tarvek_tdst_Vars, b_PushingWall) == 812);
static_assert(offsetof(Tarvek_tdst_Vars, v_RefSight) == 816);
static_assert(offsetof(Tarvek_tdst_Vars, f_HandBlend) == 828);
static_assert(offsetof(Tarvek_tdst_Vars, v_CameraFocusPoint) == 832);
static_assert(offsetof(Tarvek_tdst_Vars, f_ExpressionHold) == 844);
static_assert(offsetof(Tarvek_tdst_Vars, v_CamAxisX) == 848);
static_assert(offsetof(Tarvek_tdst_Vars, o_FightTarget) == 860);
static_assert(offsetof(Tarvek_tdst_Vars, f_RopeSwingStartTime) == 864);
static_assert(offsetof(Tarvek_tdst_Vars, v_GrabSpeed) == 868);
static_assert(offsetof(Tarvek_tdst_Vars, f_DeathMenuTime) == 880);
static_assert(offsetof(Tarvek_tdst_Vars, b_BallisticJump) == 884);
static_assert(offsetof(Tarvek_tdst_Vars, f_WallContactTime) == 888);
static_assert(offsetof(Tarvek_tdst_Vars, v_OrientStartPos) == 892);
static_assert(offsetof(Tarvek_tdst_Vars, i_MoveSet) == 904);
static_assert(offsetof(Tarvek_tdst_Vars, i_MoveSpeed) == 908);
static_assert(offsetof(Tarvek_tdst_Vars, f_MoveBlend) == 912);
static_assert(offsetof(Tarvek_tdst_Vars, i_Expression) == 920);
static_assert(offsetof(Tarvek_tdst_Vars, v_CamSight) == 924);
static_assert(offsetof(Tarvek_tdst_Vars, ai_WeaponZoneActive) == 940);
static_assert(offsetof(Tarvek_tdst_Vars, f_RayProbeTime) == 952);
static_assert(offsetof(Tarvek_tdst_Vars, i_RopeSwingState) == 956);
static_assert(offsetof(Tarvek_tdst_Vars, i_RopeSwingSide) == 960);
static_assert(offsetof(Tarvek_tdst_Vars, i_ClimbType) == 964);
static_assert(offsetof(Tarvek_tdst_Vars, f_BalanceTarget) == 968);
static_assert(offsetof(Tarvek_tdst_Vars, b_HoldLandAlt) == 972);
static_assert(offsetof(Tarvek_tdst_Vars, b_Descending) == 976);
static_assert(offsetof(Tarvek_tdst_Vars, v_OrientFatherSight) == 980);
static_assert(offsetof(Tarvek_tdst_Vars, i_IdleStep) == 992);
static_assert(offsetof(Tarvek_tdst_Vars, i_PreviousAction) == 996);
static_assert(offsetof(Tarvek_tdst_Vars, v_Hand2Facing) == 1004);
static_assert(offsetof(Tarvek_tdst_Vars, v_Hand2Offset) == 1016);
static_assert(offsetof(Tarvek_tdst_Vars, v_Foot1Offset) == 1028);
static_assert(offsetof(Tarvek_tdst_Vars, f_FootModeTime) == 1040);
static_assert(offsetof(Tarvek_tdst_Vars, b_ClimbHasTarget) == 1048);
static_assert(offsetof(Tarvek_tdst_Vars, i_AirLandingMark) == 1052);
static_assert(offsetof(Tarvek_tdst_Vars, f_AirStartTime) == 1056);
static_assert(offsetof(Tarvek_tdst_Vars, v_WallRunSight) == 1060);
static_assert(offsetof(Tarvek_tdst_Vars, b_DebugFlyStarted) == 1084);
static_assert(offsetof(Tarvek_tdst_Vars, v_BodyDrop) == 1088);
static_assert(offsetof(Tarvek_tdst_Vars, i_ReactionVariant) == 1100);
static_assert(offsetof(Tarvek_tdst_Vars, f_WeaponFxTime) == 1104);
static_assert(offsetof(Tarvek_tdst_Vars, i_FightHoldMark) == 1108);
static_assert(offsetof(Tarvek_tdst_Vars, mi_AttackPresses) == 1112);
static_assert(offsetof(Tarvek_tdst_Vars, i_GroundSurface) == 1116);
static_assert(offsetof(Tarvek_tdst_Vars, i_PushPullSound) == 1120);
static_assert(offsetof(Tarvek_tdst_Vars, v_PlatformPrevPos) == 1124);
static_assert(offsetof(Tarvek_tdst_Vars, i_HangSide) == 1136);
static_assert(offsetof(Tarvek_tdst_Vars, v_EdgeGrabPoint) == 1140);
static_assert(offsetof(Tarvek_tdst_Vars, b_OrientAfterTakeOff) == 1156);
static_assert(offsetof(Tarvek_tdst_Vars, v_JumpTarget) == 1160);
static_assert(offsetof(Tarvek_tdst_Vars, v_WallNormalLast) == 1172);
static_assert(offsetof(Tarvek_tdst_Vars, ai_StepAction) == 1188);
static_assert(offsetof(Tarvek_tdst_Vars, f_HorizontalSpeed) == 1196);
static_assert(offsetof(Tarvek_tdst_Vars, f_WallPushTime) == 1200);
static_assert(offsetof(Tarvek_tdst_Vars, i_SubState) == 1204);
static_assert(offsetof(Tarvek_tdst_Vars, i_Behaviour) == 1208);
static_assert(offsetof(Tarvek_tdst_Vars, f_OverlayLevel) == 1216);
static_assert(offsetof(Tarvek_tdst_Vars, i_VisualVariant) == 1220);
static_assert(offsetof(Tarvek_tdst_Vars, f_Surface53Time) == 1224);
static_assert(offsetof(Tarvek_tdst_Vars, b_RunInAttack) == 1228);
static_assert(offsetof(Tarvek_tdst_Vars, f_GuardReactTime) == 1232);
static_assert(offsetof(Tarvek_tdst_Vars, b_DrainStrikeDone) == 1236);
static_assert(offsetof(Tarvek_tdst_Vars, i_WeaponsInHand) == 1240);
static_assert(offsetof(Tarvek_tdst_Vars, f_PowerStrikeTime) == 1244);
static_assert(offsetof(Tarvek_tdst_Vars, b_GuardEntry) == 1248);
static_assert(offsetof(Tarvek_tdst_Vars, i_DeathAction) == 1252);
static_assert(offsetof(Tarvek_tdst_Vars, f_PushResistance) == 1256);
static_assert(offsetof(Tarvek_tdst_Vars, i_PushPullType) == 1260);
static_assert(offsetof(Tarvek_tdst_Vars, f_HangHeldStickAngle) == 1264);
static_assert(offsetof(Tarvek_tdst_Vars, v_SideLandingPoint) == 1268);
static_assert(offsetof(Tarvek_tdst_Vars, i_PrevMoveMode) == 1280);
static_assert(offsetof(Tarvek_tdst_Vars, v_PrevAuxInput) == 1284);
static_assert(offsetof(Tarvek_tdst_Vars, v_Hand1Facing) == 1296);
static_assert(offsetof(Tarvek_tdst_Vars, i_ComboCount) == 1308);
static_assert(offsetof(Tarvek_tdst_Vars, f_ComboTime) == 1312);
static_assert(offsetof(Tarvek_tdst_Vars, f_GuardStartTime) == 1316);
static_assert(offsetof(Tarvek_tdst_Vars, v_StrafeDir) == 1320);
static_assert(offsetof(Tarvek_tdst_Vars, i_HealEndAction) == 1332);
static_assert(offsetof(Tarvek_tdst_Vars, i_HealStartAction) == 1336);
static_assert(offsetof(Tarvek_tdst_Vars, f_RopeSwingTimer) == 1340);
static_assert(offsetof(Tarvek_tdst_Vars, i_EdgeSwingJump) == 1344);
static_assert(offsetof(Tarvek_tdst_Vars, f_HangEnterTime) == 1348);
static_assert(offsetof(Tarvek_tdst_Vars, b_HangSettled) == 1352);
static_assert(offsetof(Tarvek_tdst_Vars, mf_WallRiseGoal) == 1356);
static_assert(offsetof(Tarvek_tdst_Vars, i_CurrentStep) == 1360);
static_assert(offsetof(Tarvek_tdst_Vars, f_MoveRatio) == 1364);
static_assert(offsetof(Tarvek_tdst_Vars, f_IdleTimerStart) == 1368);
static_assert(offsetof(Tarvek_tdst_Vars, f_StickWorldAngle) == 1372);
static_assert(offsetof(Tarvek_tdst_Vars, f_FootModeDelay) == 1376);
static_assert(offsetof(Tarvek_tdst_Vars, i_FootPlacementMode) == 1380);
static_assert(offsetof(Tarvek_tdst_Vars, f_GlowLayerLevel) == 1384);
static_assert(offsetof(Tarvek_tdst_Vars, b_StickHold) == 1388);
static_assert(offsetof(Tarvek_tdst_Vars, ma_ButtonTimes) == 1392);
static_assert(offsetof(Tarvek_tdst_Vars, f_VaultTurn) == 1404);
static_assert(offsetof(Tarvek_tdst_Vars, b_GuardTargetLock) == 1408);
static_assert(offsetof(Tarvek_tdst_Vars, i_HealLoopAction) == 1412);
static_assert(offsetof(Tarvek_tdst_Vars, b_SwingBoost) == 1416);
static_assert(offsetof(Tarvek_tdst_Vars, f_HangEntryTime) == 1420);
static_assert(offsetof(Tarvek_tdst_Vars, f_EdgeClimbStartTime) == 1424);
static_assert(offsetof(Tarvek_tdst_Vars, mf_WallRisen) == 1428);
static_assert(offsetof(Tarvek_tdst_Vars, b_WallRunAllowed) == 1432);
static_assert(offsetof(Tarvek_tdst_Vars, v_WallRunPrevSight) == 1436);
static_assert(offsetof(Tarvek_tdst_Vars, v_WallRunMarkPoint) == 1448);
static_assert(offsetof(Tarvek_tdst_Vars, v_OrientStartSight) == 1460);
static_assert(offsetof(Tarvek_tdst_Vars, i_HangCornerPending) == 1472);
static_assert(offsetof(Tarvek_tdst_Vars, f_HandPlacementGate) == 1476);
static_assert(offsetof(Tarvek_tdst_Vars, v_Foot2Offset) == 1480);
static_assert(offsetof(Tarvek_tdst_Vars, f_WindStrength) == 1492);
static_assert(offsetof(Tarvek_tdst_Vars, f_GlowLayerStart) == 1496);
static_assert(offsetof(Tarvek_tdst_Vars, f_ExertionEmitTime) == 1500);
static_assert(offsetof(Tarvek_tdst_Vars, f_FightBlend) == 1504);
static_assert(offsetof(Tarvek_tdst_Vars, f_SwordToggleTime) == 1508);
static_assert(offsetof(Tarvek_tdst_Vars, mi_AttackQueueCount) == 1512);
static_assert(offsetof(Tarvek_tdst_Vars, ma_AttackQueue) == 1520);
static_assert(offsetof(Tarvek_tdst_Vars, f_SlideParticleTime) == 1560);
static_assert(offsetof(Tarvek_tdst_Vars, i_DebugFlyMark) == 1564);
static_assert(offsetof(Tarvek_tdst_Vars, v_BodyVisualLastPos) == 1568);
static_assert(offsetof(Tarvek_tdst_Vars, f_BalanceTime) == 1580);
static_assert(offsetof(Tarvek_tdst_Vars, i_HangEdgeFlags) == 1584);
static_assert(offsetof(Tarvek_tdst_Vars, i_StillFrameCount) == 1588);
static_assert(offsetof(Tarvek_tdst_Vars, f_EdgeStopTime) == 1592);
static_assert(offsetof(Tarvek_tdst_Vars, f_SideWallRunTime) == 1596);
static_assert(offsetof(Tarvek_tdst_Vars, av_StepPosition) == 1600);
static_assert(offsetof(Tarvek_tdst_Vars, b_KeepFather) == 1628);
static_assert(offsetof(Tarvek_tdst_Vars, f_IdleTimerLength) == 1632);
static_assert(offsetof(Tarvek_tdst_Vars, i_QueuedCommand) == 1636);
static_assert(offsetof(Tarvek_tdst_Vars, v_Foot1OffsetStart) == 1640);
static_assert(offsetof(Tarvek_tdst_Vars, i_QuickJumpCount) == 1652);
static_assert(offsetof(Tarvek_tdst_Vars, b_OverlayEnabled) == 1656);
static_assert(offsetof(Tarvek_tdst_Vars, v_HeldStick) == 1660);
static_assert(offsetof(Tarvek_tdst_Vars, i_VaultVariant) == 1672);
static_assert(offsetof(Tarvek_tdst_Vars, f_GuardTargetTime) == 1676);
static_assert(offsetof(Tarvek_tdst_Vars, f_PushPullModeTime) == 1680);
static_assert(offsetof(Tarvek_tdst_Vars, v_PushPullHeroPos) == 1684);
static_assert(offsetof(Tarvek_tdst_Vars, f_BalanceValue) == 1696);
static_assert(offsetof(Tarvek_tdst_Vars, f_LetGoTime) == 1700);
static_assert(offsetof(Tarvek_tdst_Vars, v_ClimbTarget) == 1704);
static_assert(offsetof(Tarvek_tdst_Vars, b_ClimbFlag2) == 1716);
static_assert(offsetof(Tarvek_tdst_Vars, i_EdgeKind) == 1720);
static_assert(offsetof(Tarvek_tdst_Vars, v_JumpStartPos) == 1724);
static_assert(offsetof(Tarvek_tdst_Vars, v_WallNormal) == 1736);
static_assert(offsetof(Tarvek_tdst_Vars, ai_StepFitFrequency) == 1752);
static_assert(offsetof(Tarvek_tdst_Vars, v_OrientStartUp) == 1760);
static_assert(offsetof(Tarvek_tdst_Vars, i_NbTransitions) == 1772);
static_assert(offsetof(Tarvek_tdst_Vars, v_WalkToSight) == 1776);
static_assert(offsetof(Tarvek_tdst_Vars, b_InteractionDone) == 1788);
static_assert(offsetof(Tarvek_tdst_Vars, b_IdleHealthChecked) == 1792);
static_assert(offsetof(Tarvek_tdst_Vars, b_InputEnabled) == 1796);
static_assert(offsetof(Tarvek_tdst_Vars, f_RunTurnTime) == 1812);
static_assert(offsetof(Tarvek_tdst_Vars, v_Hand1OffsetStart) == 1816);
static_assert(offsetof(Tarvek_tdst_Vars, i_HandPlacementMode) == 1828);
static_assert(offsetof(Tarvek_tdst_Vars, i_WindMode) == 1832);
static_assert(offsetof(Tarvek_tdst_Vars, f_GlowLayerDuration) == 1836);
static_assert(offsetof(Tarvek_tdst_Vars, i_Reaction) == 1840);
static_assert(offsetof(Tarvek_tdst_Vars, f_ZdeBlendDuration) == 1844);
static_assert(offsetof(Tarvek_tdst_Vars, mf_MultiBlockTime) == 1848);
static_assert(offsetof(Tarvek_tdst_Vars, i_WeaponIndex) == 1852);
static_assert(offsetof(Tarvek_tdst_Vars, mf_AttackTimer) == 1856);
static_assert(offsetof(Tarvek_tdst_Vars, f_GrabbedFaceValue) == 1860);
static_assert(offsetof(Tarvek_tdst_Vars, i_HangBlendItem) == 1864);
static_assert(offsetof(Tarvek_tdst_Vars, f_BalancePeriod) == 1868);
static_assert(offsetof(Tarvek_tdst_Vars, f_HangStickWorldAngle) == 1872);
static_assert(offsetof(Tarvek_tdst_Vars, v_HangOffset) == 1876);
static_assert(offsetof(Tarvek_tdst_Vars, f_NotFallingTime) == 1888);
static_assert(offsetof(Tarvek_tdst_Vars, i_JumpOffSide) == 1892);
static_assert(offsetof(Tarvek_tdst_Vars, b_ClearModeOnTurn) == 1896);
static_assert(offsetof(Tarvek_tdst_Vars, b_OrientHoldStill) == 1900);
static_assert(offsetof(Tarvek_tdst_Vars, f_LastCommandTime) == 1904);
static_assert(offsetof(Tarvek_tdst_Vars, o_GlowPart4) == 1908);
static_assert(offsetof(Tarvek_tdst_Vars, b_TimeEffectFlag) == 1912);
static_assert(offsetof(Tarvek_tdst_Vars, b_TimePowersEnabled) == 1916);
static_assert(offsetof(Tarvek_tdst_Vars, af_RangeTableB) == 1920);
static_assert(offsetof(Tarvek_tdst_Vars, f_MoveStickRatio) == 1952);
static_assert(offsetof(Tarvek_tdst_Vars, f_StickAngle) == 1956);
static_assert(offsetof(Tarvek_tdst_Vars, i_PoleLandAction) == 1960);
static_assert(offsetof(Tarvek_tdst_Vars, i_RewindTanks) == 1964);
static_assert(offsetof(Tarvek_tdst_Vars, ai_ReactionActions) == 1968);
static_assert(offsetof(Tarvek_tdst_Vars, o_FootTarget2) == 2036);
static_assert(offsetof(Tarvek_tdst_Vars, v_StickInput) == 2040);
static_assert(offsetof(Tarvek_tdst_Vars, f_MoveStickAngle) == 2052);
static_assert(offsetof(Tarvek_tdst_Vars, i_PowerUnitCount) == 2056);
static_assert(offsetof(Tarvek_tdst_Vars, i_ClimbTurnAction2) == 2060);
static_assert(offsetof(Tarvek_tdst_Vars, i_ClimbLandAction) == 2064);
static_assert(offsetof(Tarvek_tdst_Vars, i_ClimbAttackAction) == 2068);
static_assert(offsetof(Tarvek_tdst_Vars, av_ZdeModeSize) == 2072);
static_assert(offsetof(Tarvek_tdst_Vars, f_JumpMinDist) == 2148);
static_assert(offsetof(Tarvek_tdst_Vars, v_MoveStickInput) == 2152);
static_assert(offsetof(Tarvek_tdst_Vars, ai_IdleLoopStep) == 2168);
static_assert(offsetof(Tarvek_tdst_Vars, i_HangIdleAction) == 2212);
static_assert(offsetof(Tarvek_tdst_Vars, i_HangAttackAction) == 2216);
static_assert(offsetof(Tarvek_tdst_Vars, i_CodeEffect3Flag) == 2220);
static_assert(offsetof(Tarvek_tdst_Vars, b_SwordEnabled) == 2224);
static_assert(offsetof(Tarvek_tdst_Vars, ao_WeaponObjects) == 2232);
static_assert(offsetof(Tarvek_tdst_Vars, b_HoldLanding) == 2256);
static_assert(offsetof(Tarvek_tdst_Vars, ai_VisualChannels) == 2264);
static_assert(offsetof(Tarvek_tdst_Vars, mi_SequenceEndAction) == 2288);
static_assert(offsetof(Tarvek_tdst_Vars, f_JumpMaxDist) == 2292);
static_assert(offsetof(Tarvek_tdst_Vars, o_FlashObject) == 2296);
static_assert(offsetof(Tarvek_tdst_Vars, o_FxPoint3) == 2300);
static_assert(offsetof(Tarvek_tdst_Vars, i_HangAction2304) == 2304);
static_assert(offsetof(Tarvek_tdst_Vars, i_CornerOuterLeftB) == 2308);
static_assert(offsetof(Tarvek_tdst_Vars, i_ClimbAttackWaitAction) == 2312);
static_assert(offsetof(Tarvek_tdst_Vars, f_ClimbSegmentRadius) == 2316);
static_assert(offsetof(Tarvek_tdst_Vars, f_FlashLevel) == 2320);
static_assert(offsetof(Tarvek_tdst_Vars, i_InputLockCount) == 2324);
static_assert(offsetof(Tarvek_tdst_Vars, av_ZdeModeCentre) == 2328);
static_assert(offsetof(Tarvek_tdst_Vars, mf_EdgeScanRange) == 2404);
static_assert(offsetof(Tarvek_tdst_Vars, o_Hand2) == 2408);
static_assert(offsetof(Tarvek_tdst_Vars, b_OddFrame) == 2412);
static_assert(offsetof(Tarvek_tdst_Vars, i_CornerOuterRightB) == 2416);
static_assert(offsetof(Tarvek_tdst_Vars, b_ActionsEnabled) == 2420);
static_assert(offsetof(Tarvek_tdst_Vars, ai_MoveActions) == 2424);
static_assert(offsetof(Tarvek_tdst_Vars, o_Foot1) == 2468);
static_assert(offsetof(Tarvek_tdst_Vars, v_AuxInput) == 2472);
static_assert(offsetof(Tarvek_tdst_Vars, ai_IdleActions) == 2484);
static_assert(offsetof(Tarvek_tdst_Vars, ai_ActionGridB) == 3152);
static_assert(offsetof(Tarvek_tdst_Vars, i_HangClimbAction) == 3192);
static_assert(offsetof(Tarvek_tdst_Vars, i_HangAttackEndAction) == 3196);
static_assert(offsetof(Tarvek_tdst_Vars, i_ClimbTurnAction1) == 3200);
static_assert(offsetof(Tarvek_tdst_Vars, ao_WeaponTrailSlots) == 3208);
static_assert(offsetof(Tarvek_tdst_Vars, b_DebugTrace) == 3220);
static_assert(offsetof(Tarvek_tdst_Vars, o_HeadPoint) == 3228);
static_assert(offsetof(Tarvek_tdst_Vars, f_StickRatio) == 3232);
static_assert(offsetof(Tarvek_tdst_Vars, i_CornerOuterRightA) == 3236);
static_assert(offsetof(Tarvek_tdst_Vars, i_PowerGauge) == 3240);
static_assert(offsetof(Tarvek_tdst_Vars, f_RegenTime) == 3244);
static_assert(offsetof(Tarvek_tdst_Vars, b_NoHealthLoss) == 3248);
static_assert(offsetof(Tarvek_tdst_Vars, i_ClimbSlideAction) == 3252);
static_assert(offsetof(Tarvek_tdst_Vars, mo_SavedVisualSource) == 3256);
static_assert(offsetof(Tarvek_tdst_Vars, f_CodeTime) == 3260);
static_assert(offsetof(Tarvek_tdst_Vars, f_AuxInputValue) == 3264);
static_assert(offsetof(Tarvek_tdst_Vars, f_TimeEffectStart) == 3268);
static_assert(offsetof(Tarvek_tdst_Vars, i_TimeEffectKind) == 3272);
static_assert(offsetof(Tarvek_tdst_Vars, f_SlowMotionTime) == 3276);
static_assert(offsetof(Tarvek_tdst_Vars, i_LayerSpeedFactor) == 3280);
static_assert(offsetof(Tarvek_tdst_Vars, f_JumpHeightDefault) == 3284);
static_assert(offsetof(Tarvek_tdst_Vars, i_PadIndex) == 3288);
static_assert(offsetof(Tarvek_tdst_Vars, ai_ActionSetB) == 3296);
static_assert(offsetof(Tarvek_tdst_Vars, f_TimeEffectScale) == 3320);
static_assert(offsetof(Tarvek_tdst_Vars, ai_CodeProgress) == 3328);
static_assert(offsetof(Tarvek_tdst_Vars, o_GlowPart3) == 3348);
static_assert(offsetof(Tarvek_tdst_Vars, i_PowerStartTime) == 3356);
static_assert(offsetof(Tarvek_tdst_Vars, i_HangClimbFailAction) == 3360);
static_assert(offsetof(Tarvek_tdst_Vars, i_RewindTankMax) == 3364);
static_assert(offsetof(Tarvek_tdst_Vars, i_ClimbFallAction) == 3368);
static_assert(offsetof(Tarvek_tdst_Vars, i_FlashState) == 3372);
static_assert(offsetof(Tarvek_tdst_Vars, ai_SequenceTable) == 3376);
static_assert(offsetof(Tarvek_tdst_Vars, i_DebugFrameCount) == 3564);
static_assert(offsetof(Tarvek_tdst_Vars, i_OwnerKey) == 3568);
static_assert(offsetof(Tarvek_tdst_Vars, af_MoveSpeedThresholds) == 3572);
static_assert(offsetof(Tarvek_tdst_Vars, b_FootPlacementOn) == 3588);
static_assert(offsetof(Tarvek_tdst_Vars, o_FootTarget1) == 3592);
static_assert(offsetof(Tarvek_tdst_Vars, o_FxPoint4) == 3596);
static_assert(offsetof(Tarvek_tdst_Vars, i_ShimmyLeftAction) == 3600);
static_assert(offsetof(Tarvek_tdst_Vars, i_CornerOuterLeftA) == 3604);
static_assert(offsetof(Tarvek_tdst_Vars, b_Dead) == 3608);
static_assert(offsetof(Tarvek_tdst_Vars, i_ClimbAttackStartAction) == 3612);
static_assert(offsetof(Tarvek_tdst_Vars, af_RangeTableA) == 3616);
static_assert(offsetof(Tarvek_tdst_Vars, o_SecondWeapon) == 3648);
static_assert(offsetof(Tarvek_tdst_Vars, b_OnSurface53) == 3652);
static_assert(offsetof(Tarvek_tdst_Vars, i_TimeEffectGfx) == 3656);
static_assert(offsetof(Tarvek_tdst_Vars, i_PowerEffectId) == 3660);
static_assert(offsetof(Tarvek_tdst_Vars, f_PrevStickRatio) == 3664);
static_assert(offsetof(Tarvek_tdst_Vars, ai_IdleRepeats) == 3668);
static_assert(offsetof(Tarvek_tdst_Vars, v_PowerStartPos) == 4336);
static_assert(offsetof(Tarvek_tdst_Vars, i_ShimmyRightAction) == 4348);
static_assert(offsetof(Tarvek_tdst_Vars, ai_LevelTable) == 4352);
static_assert(offsetof(Tarvek_tdst_Vars, mi_SequenceEndFlags) == 4424);
static_assert(offsetof(Tarvek_tdst_Vars, ai_TurnActions) == 4432);
static_assert(offsetof(Tarvek_tdst_Vars, ai_VaultActions) == 4444);
static_assert(offsetof(Tarvek_tdst_Vars, i_ClimbMoveAction) == 4516);
static_assert(offsetof(Tarvek_tdst_Vars, ai_ActionSetA) == 4524);
static_assert(offsetof(Tarvek_tdst_Vars, o_MainWeapon) == 4536);
static_assert(offsetof(Tarvek_tdst_Vars, mi_SequenceStartFlags) == 4540);
static_assert(offsetof(Tarvek_tdst_Vars, i_FootprintFlags) == 4544);
static_assert(offsetof(Tarvek_tdst_Vars, b_HandPlacementOn) == 4548);
static_assert(offsetof(Tarvek_tdst_Vars, o_BodyVisual) == 4552);
static_assert(offsetof(Tarvek_tdst_Vars, o_Hand1) == 4556);
static_assert(offsetof(Tarvek_tdst_Vars, o_Foot2) == 4560);
static_assert(offsetof(Tarvek_tdst_Vars, f_PowerGlow) == 4576);
static_assert(offsetof(Tarvek_tdst_Vars, i_HangReturnTransition) == 4580);
static_assert(offsetof(Tarvek_tdst_Vars, i_ClimbIdleAction) == 4584);
static_assert(offsetof(Tarvek_tdst_Vars, f_UpgradeStartTime) == 4588);
static_assert(offsetof(Tarvek_tdst_Vars, o_GlowPart2) == 4592);
static_assert(offsetof(Tarvek_tdst_Vars, i_HangAttackWaitAction) == 4596);
static_assert(offsetof(Tarvek_tdst_Vars, i_MaxHealth) == 4600);
static_assert(offsetof(Tarvek_tdst_Vars, i_ClimbLandFastAction) == 4604);
static_assert(offsetof(Tarvek_tdst_Vars, ao_WeaponZoneSlots) == 4612);
static_assert(offsetof(Tarvek_tdst_Vars, af_StepValues) == 4624);
static_assert(offsetof(Tarvek_tdst_Vars, i_PowerHitCount) == 4648);
static_assert(offsetof(Tarvek_tdst_Vars, i_PowerGaugeMax) == 4652);
static_assert(offsetof(Tarvek_tdst_Vars, i_ClimbReturnSecondaryAction) == 4656);
static_assert(offsetof(Tarvek_tdst_Vars, ai_ExpressionActions) == 4660);
static_assert(offsetof(Tarvek_tdst_Vars, f_FlashHoldStart) == 4812);
static_assert(offsetof(Tarvek_tdst_Vars, b_DebugDisplay) == 4816);

// The layout as the binding check reads it.
extern const MOD_tdst_VarLayout TARVEK_gast_VarLayout[];
extern const i32 TARVEK_gi_NbVarLayout;
extern const MOD_tdst_Model TARVEK_gst_Model;

// The hero's variables on an instance (null when they do not bind).
inline Tarvek_tdst_Vars* Tarvek_Vars(AI_tdst_Instance* instance) {
  return MOD_VarsOf<Tarvek_tdst_Vars>(TARVEK_gst_Model, instance);
}
